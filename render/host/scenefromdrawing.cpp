/*
 * Copies a drawing into the tables a render reads, so that the run works from a snapshot and not
 * from the document. TakeSceneFromDrawing has symbols and hatches exploded into temporary entities
 * behind the drawing's own, ReadEntities walks both in one pass, and TemporaryEntitiesScope takes
 * the pieces out again before lights and materials are read. Scene indexes match document indexes
 * throughout, which is why entities with nothing to draw are added too. A table that cannot grow
 * ends the copying and comes back as false, while a texture that does not load does not.
 */
#include "render/host/scenefromdrawing.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/curves.h"
#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/doctypes.h"
#include "document/explode.h"
#include "document/halvdoc.h"
#include "document/materialtable.h"
#include "frame/curvework.h"
#include "platform/draw/rasterimage.h"
#include "render/texmap.h"
#include "view/halvview.h"

namespace renderhost {

namespace {

// The compound types a render takes apart: symbols and hatches.
constexpr char kExplodedTypes[] = {static_cast<char>(kEntSymbol), static_cast<char>(kEntHatch), 0};
// The type lists end in 0, as a string does; this one leaves hatches whole.
constexpr char kExplodedSymbols[] = {static_cast<char>(kEntSymbol), 0};
// The curve expanders' steps, as the hidden-line drawers take them.
constexpr int kArcStepsPerPi = 18;
constexpr int kCurvePoints = 200;
constexpr int kBezierPoints = 36;

// Has to name the same types as ExpandCurve: one listed here but not there would enter the scene
// with its defining points alone.
bool IsCurveType(std::uint8_t type) {
  switch (type) {
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
    case kEntCurve:
    case kEntBezier:
    case kEntBezierCurve:
    case kEntCircleArc: return true;
    default: return false;
  }
}

// The polyline of a curve in `work` (its defining points on entry).
void ExpandCurve(std::uint8_t type, PointRecord* work, int& n) {
  // The expanders work in place: n goes in as the number of defining points and comes out as the
  // number of polyline points.
  switch (type) {
    case kEntCurve: ExpandSplineCurve(work, n, nullptr, kCurvePoints); break;
    case kEntBezier: ExpandBezierPoints(work, n, kBezierPoints); break;
    case kEntBezierCurve: ExpandBezierChain(work, n, kBezierPoints); break;
    case kEntCircleArc: ExpandArc(work, n, kArcStepsPerPi); break;
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc: ExpandEllipse(type, work, n, kArcStepsPerPi); break;
    default: break;
  }
}

// A loaded picture as the texture lookups read it (0x00bbggrr), turned
// into that order once.
class RasterTexture final : public render::TextureImage {
 public:
  explicit RasterTexture(const platform::RasterImage& image) : width_(image.Width()), height_(image.Height()) {
    pixels_.reserve(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    // Row by row, the order Pixel counts on when it computes its index.
    for (int row = 0; row < height_; ++row)
      for (int column = 0; column < width_; ++column) {
        const std::uint32_t c = image.Image().Pixel(column, row);
        // Swaps the outer two colour bytes and drops the top one: 0x00112233 becomes 0x00332211.
        pixels_.push_back(((c >> 16) & 0xFFu) | (c & 0xFF00u) | ((c & 0xFFu) << 16));
      }
  }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::uint32_t Pixel(int column, int row) const override {
    // Column and row must lie inside the picture. With a width of 4, column 1 of row 2 is element
    // 9.
    return pixels_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column)];
  }
  const std::uint32_t* Pixels() const override { return pixels_.data(); }

 private:
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

// The texture a drawing names, as the lookups read it; null when it does
// not load (the surface is shaded in its colour).
std::shared_ptr<const render::TextureImage> LoadTexture(const CHALVDoc& doc, const std::string& name) {
  platform::RasterImage image;
  if (!LoadTexturePicture(doc, name, image)) return nullptr;
  return std::make_shared<RasterTexture>(image);
}

bool ReadEntities(const CHALVDoc& doc, render::RenderScene& scene, std::int32_t count) {
  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  if (!work.IsValid()) return false;
  render::WorkArray<PointRecord> points;
  // Texture name to its index in scene.textures, or -1 for a name that did not load, so that a
  // missing file is looked for once and not for each entity naming it.
  std::map<std::string, std::int32_t> loaded;
  for (std::int32_t i = 0; i < count; ++i) {
    EntityRecord r;
    doc.GetEntityRecord(i, r);
    render::SceneEntity e;
    e.type = r.entityType;
    e.mark = r.mark;
    e.layerVisible = (doc.GetLayerStatus(r.layer) & kLayerVisible) != 0;
    e.smooth = r.smooth;
    // Keeps the low 14 bits only: 0x4005 gives 5.
    e.solid = static_cast<std::int16_t>(r.solid & 0x3FFF);
    e.material = r.material;
    e.colour = r.color;
    e.texture = r.texture;
    e.hasTextureName = r.stringId != 0;
    // Planes and grids take their textures (loaded once a name for the run).
    if ((r.entityType == kEntPlane || r.entityType == kEntGridHeader) && r.stringId != 0 &&
        render::DecodeTextureDescriptor(r.texture).textured) {
      std::string name;
      doc.GetStringCString(name, r.stringId);
      const auto found = loaded.find(name);
      if (found != loaded.end()) {
        e.textureImage = found->second;
      } else {
        std::int32_t index = -1;
        if (auto image = LoadTexture(doc, name)) {
          index = static_cast<std::int32_t>(scene.textures.size());
          scene.textures.push_back(std::move(image));
        }
        loaded.emplace(name, index);
        e.textureImage = index;
      }
    }
    const bool surface = r.entityType == kEntPlane || r.entityType == kEntGridRow;
    const bool lineLike = render::IsLineLikeType(r.entityType) || r.entityType == kEntArrow;
    // A negative firstPoint means the entity has no points, whatever its count says.
    const std::int32_t n = r.firstPoint < 0 ? 0 : r.pointCount;
    if (r.entityType == kEntGridHeader) {
      // A header's count is the number of grid rows that follow it, not of points of its own. The
      // shading mode reads it to tell which rows belong to the header.
      e.pointCount = r.pointCount;
      if (!scene.Add(e, nullptr, 0)) return false;
      continue;
    }
    // Added without points rather than skipped, since a gap would shift the index of every entity
    // after it.
    if ((!surface && !lineLike) || n <= 0) {
      if (!scene.Add(e, nullptr, 0)) return false;
      continue;
    }
    // The defining points have to fit the work buffer. A curve with kCapacity points or more falls
    // through and is added below with its points unexpanded.
    if (lineLike && IsCurveType(r.entityType) && n < PointWorkBuffer::kCapacity) {
      doc.GetPoints(work.data(), n, r.firstPoint);
      int expanded = n;
      ExpandCurve(r.entityType, work.data(), expanded);
      // Whatever count the expander leaves, no more than the buffer holds is read from it.
      expanded = std::clamp(expanded, 0, PointWorkBuffer::kCapacity);
      if (!scene.Add(e, work.data(), expanded)) return false;
      continue;
    }
    // Planes, grid rows and the remaining lines come through here; this array grows with the
    // entity and has no fixed capacity.
    if (!points.Resize(static_cast<std::size_t>(n))) return false;
    doc.GetPoints(points.data(), n, r.firstPoint);
    if (!scene.Add(e, points.data(), n)) return false;
  }
  return true;
}

}  // namespace

// The values are given by position, so they must stay in the order of RenderMaterial's members.
render::RenderMaterial FromRecord(const MaterialRecord& m) {
  return render::RenderMaterial{m.ambient, m.diffuse, m.contrast, m.specular, m.textureScale, m.textureType,
                                m.red,     m.green,   m.blue,     m.byte9,    m.byte10};
}

// Tries the name as it stands, then its bare file name in the drawing's folder: "maps/wood.bmp" in
// a drawing under "/jobs" is looked for as "/jobs/wood.bmp" too. A drawing without a path gets the
// first try only.
bool LoadTexturePicture(const CHALVDoc& doc, const std::string& name, platform::RasterImage& out) {
  if (name.empty()) return false;
  std::vector<std::string> tries{name};
  const std::filesystem::path drawing = std::filesystem::u8path(doc.GetPathName());
  const std::filesystem::path file = std::filesystem::u8path(name).filename();
  if (!doc.GetPathName().empty() && !file.empty()) tries.push_back((drawing.parent_path() / file).string());
  for (const std::string& path : tries) {
    // Each try loads into a picture of its own, so out changes only on success.
    platform::RasterImage image;
    if (platform::ImageLoadFile(image, path) && !image.IsNull()) {
      out = std::move(image);
      return true;
    }
  }
  return false;
}

// Must be made before the first piece is added: the counts taken here are the marks the destructor
// cuts back to.
TemporaryEntitiesScope::TemporaryEntitiesScope(CHALVDoc& doc)
    : doc_(doc),
      entities_(doc.GetEntityCount()),
      points_(doc.GetPointCount()),
      strings_(doc.Strings().GetLastUsedByte()),
      serial_(doc.GetSerialCounter()),
      modified_(doc.IsModified()),
      backgroundValid_(doc.IsBackgroundZBufferValid()),
      shadedValid_(doc.m_nShadedImageValid) {}

TemporaryEntitiesScope::~TemporaryEntitiesScope() {
  // Everything from the old count on is dropped, so an entity meant to stay must not be added
  // while the scope lives.
  if (doc_.GetEntityCount() > entities_) {
    doc_.DropEntitiesFrom(entities_, points_, strings_);
    doc_.RestoreSerialCounter(serial_);
  }
  // Put back last, and also when no piece was added, so that nothing done to these states during
  // the scope remains, the dropping included.
  doc_.SetModifiedFlag(modified_);
  doc_.SetBackgroundZBufferValid(backgroundValid_);
  doc_.m_nShadedImageValid = shadedValid_;
}

bool TakeSceneFromDrawing(CHALVDoc& doc, CHALVView* view, render::RenderScene& scene, SceneExplode explode) {
  bool ok = true;
  {
    // The pieces of symbols and hatches exist for the snapshot only.
    const TemporaryEntitiesScope pieceScope(doc);
    // The first piece will get this index. With 10 entities and 4 pieces, drawingEntityCount is
    // 10, the total 14, and the pieces are 10 to 13.
    const std::int32_t entitiesBefore = pieceScope.First();
    std::vector<ExplodedPieces> pieces;
    if (explode != SceneExplode::kNothing)
      ExplodeDocumentEntities(doc, explode == SceneExplode::kSymbols ? kExplodedSymbols : kExplodedTypes, 0, 0, view,
                              &pieces);
    // Counted after the explosion, so that the pieces are read as well.
    const std::int32_t total = doc.GetEntityCount();
    scene.drawingEntityCount = entitiesBefore;
    // A unit that is zero, negative, infinite or not a number counts as 1.
    scene.unitScale = doc.m_dDrawingUnit > 0 && std::isfinite(doc.m_dDrawingUnit) ? doc.m_dDrawingUnit : 1.0;
    ok = scene.entities.Reserve(static_cast<std::size_t>(std::max(total, 0))) && ReadEntities(doc, scene, total);
    // Each piece knows the drawing's entity it came from.
    for (const ExplodedPieces& p : pieces)
      for (std::int32_t i = p.first; ok && i < p.end && i < scene.Count(); ++i) scene.Entity(i).source = p.source;
  }

  for (int i = 0; i < render::kLightCount; ++i) {
    LightRecord light{};
    // A light the document does not give leaves its slot as the scene had it; the others keep
    // their numbers.
    if (!doc.GetLight(i, light)) continue;
    render::RenderLight& l = scene.lights[static_cast<std::size_t>(i)];
    l.on = light.on != 0;
    l.horizontalAngle = light.horizontalAngle;
    l.verticalAngle = light.verticalAngle;
    l.intensity = light.intensity;
  }
  const MaterialTable& materials = doc.Materials();
  ok = ok && scene.materials.Reserve(materials.GetCount());
  for (std::uint16_t m = 0; ok && m < materials.GetCount(); ++m) {
    MaterialRecord record{};
    // Stops instead of skipping, because a skipped material would move the later ones to other
    // indexes. The materials read so far stay and the result is still true.
    if (!materials.GetMaterial(m, record)) break;
    ok = scene.materials.PushBack(FromRecord(record));
  }
  return ok;
}

// Works on a copy with w set to 1, since the caller's points may hold another value: the animation
// leaves 0 in those it moves. The flag is carried over from the input, as the projected point
// starts blank. Each input point is read before its output is written, so in and out may be the
// same array.
void ViewTransformMapping::WorldToView(const PointRecord* in, PointRecord* out, int count) const {
  for (int i = 0; i < count; ++i) {
    PointRecord world = in[i];
    world.w = 1.0;
    PointRecord projected{};
    view_.WorldToView(world, projected);
    projected.flag = in[i].flag;
    out[i] = projected;
  }
}

void ViewTransformMapping::ViewToWorld(const double* viewPoint, double* world) const {
  view_.ViewToWorld(viewPoint, world);
}

}  // namespace renderhost
