/*
 * Puts a temporary sphere into the open drawing, has it rendered in a material, and paints or
 * saves the resulting picture. AddPreviewSphere notes where the entity and point tables ended
 * before the build, and the removal cuts them back to those places, so the PreviewSphere it fills
 * has to be kept unchanged until then. The sphere's entities also carry kPreviewMark, which lets
 * the removal and FindPreviewStart tell them from real ones. Painting takes a picture already
 * rendered when it has one and otherwise goes by the material's name.
 */
#include "ui/options/materialpreview.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "document/materialfile.h"
#include "files/recognise.h"
#include "frame/bars/materialbar.h"
#include "frame/dialogservices.h"
#include "render/host/materialpreview.h"
#include "view/halvview.h"

namespace {

constexpr int kSphereFaces = 16;
constexpr int kOutlineInset = 17;
constexpr int kPreviewFileBits = 24;

// Holds a value for the scope and puts the old one back.
template <typename T>
class Held {
 public:
  // The old value is copied in the initialiser list, before the body overwrites the slot; the slot
  // must outlive this object.
  Held(T& slot, T value) : slot_(slot), saved_(slot) { slot_ = value; }
  ~Held() { slot_ = saved_; }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  T& slot_;
  T saved_;
};

}  // namespace

// Resets `sphere` before anything can fail and fills it only at the end, so after a false return
// Exists() is false.
bool AddPreviewSphere(CHALVDoc& doc, CHALVView& view, int boxWidth, PreviewSphere& sphere) {
  sphere = PreviewSphere{};
  CHALVApp* app = HalvApp();
  if (!app) return false;
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return false;
  const platform::IntRect client = view.LogicalClientRect();
  const platform::IntPoint middle{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  PointRecord* points = buffer.data();
  view.ClientToWorldOnPlane(middle, points[0]);
  // With a box 120 wide this point lies 120 / 2 - 17 = 43 pixels right of the middle. Both points
  // are in world coordinates, so the sphere's size in the drawing follows the view's zoom.
  view.ClientToWorldOnPlane({middle.x + boxWidth / 2 - kOutlineInset, middle.y}, points[1]);
  const PointRecord centre = points[0];

  // New entities mark their layer as used; the sphere's must not.
  std::array<int, kLayerCount> layers{};
  for (int l = 0; l < kLayerCount; ++l) layers[static_cast<std::size_t>(l)] = doc.GetLayerStatus(l);
  const std::int32_t firstEntity = doc.GetEntityCount();
  const std::int32_t firstPoint = doc.GetPointCount();
  int built = 0;
  {
    // The inner block ends the holds right after the build, so the user's own segment counts and
    // smoothing are back on success and failure alike.
    Held<std::int32_t> faces1(app->m_cmdOptions.sphereSegments1, kSphereFaces);
    Held<std::int32_t> faces2(app->m_cmdOptions.sphereSegments2, kSphereFaces);
    Held<bool> smoothing(app->m_bSurfaceSmoothing, true);
    Held<bool> smooth(doc.m_bSmoothSurface, true);
    CHALVCmdSave save(&doc);
    built = save.Sphere(points, 2);
  }
  // Runs before the result is tested, so that a failed build gives the layers back their status
  // too.
  for (int l = 0; l < kLayerCount; ++l)
    if (doc.GetLayerStatus(l) != layers[static_cast<std::size_t>(l)]) doc.SetLayerStatus(l, layers[static_cast<std::size_t>(l)]);
  // Success means one object reported and the entity table grown. A build that failed half-way may
  // have left entities, which are dropped from the noted counts on.
  if (built != 1 || doc.GetEntityCount() == firstEntity) {
    if (doc.GetEntityCount() > firstEntity)
      doc.DropEntitiesFrom(firstEntity, firstPoint, std::numeric_limits<std::int32_t>::max());
    return false;
  }
  // The mark is or-ed in, which keeps the other flags of each entity.
  for (std::int32_t e = firstEntity; e < doc.GetEntityCount(); ++e)
    doc.SetEntityFlags(e, doc.GetEntityFlags(e) | kPreviewMark);
  sphere.firstEntity = firstEntity;
  sphere.firstPoint = firstPoint;
  sphere.centre = centre;
  return true;
}

void RemovePreviewEntities(CHALVDoc& doc, std::int32_t firstEntity, std::int32_t firstPoint) {
  const std::int32_t count = doc.GetEntityCount();
  // Covers the -1 of a missing sphere and an index past the end of a table that has since shrunk.
  if (firstEntity < 0 || firstEntity >= count) return;
  bool allMarked = true;
  for (std::int32_t e = firstEntity; e < count && allMarked; ++e) allMarked = (doc.GetEntityFlags(e) & kPreviewMark) != 0;
  if (allMarked) {
    // The sphere holds no texts: no string to drop.
    doc.DropEntitiesFrom(firstEntity, firstPoint, std::numeric_limits<std::int32_t>::max());
    return;
  }
  // Something else came after it: the marked ones of the range go, the
  // marks before it are kept aside meanwhile.
  std::vector<std::int32_t> kept;
  // The deletion below goes by the mark and not by an index, so marks on earlier entities are
  // taken off first or those entities would go too.
  for (std::int32_t e = 0; e < firstEntity; ++e) {
    const int flags = doc.GetEntityFlags(e);
    if (!(flags & kPreviewMark)) continue;
    kept.push_back(e);
    doc.SetEntityFlags(e, flags & ~kPreviewMark);
  }
  doc.DeleteMarkedEntities(kPreviewMark, 1);
  // The indices kept still fit, because no entity before firstEntity carried the mark during the
  // deletion.
  for (const std::int32_t e : kept) doc.SetEntityFlags(e, doc.GetEntityFlags(e) | kPreviewMark);
}

void RemovePreviewSphere(CHALVDoc& doc, PreviewSphere& sphere, bool modified) {
  if (!sphere.Exists()) return;
  RemovePreviewEntities(doc, sphere.firstEntity, sphere.firstPoint);
  sphere = PreviewSphere{};
  // Set last, so that it overrides whatever the removal did to the flag.
  doc.SetModifiedFlag(modified);
}

// Walks back from the end. Of ten entities with 7, 8 and 9 marked it gives 7; with 9 unmarked it
// gives 10, even if 7 and 8 are marked.
std::int32_t FindPreviewStart(const CHALVDoc& doc) {
  std::int32_t e = doc.GetEntityCount();
  while (e > 0 && (doc.GetEntityFlags(e - 1) & kPreviewMark)) --e;
  return e;
}

std::optional<platform::Bitmap> RenderSpherePreview(CHALVDoc& doc, const PointRecord& centre,
                                                    const MaterialRecord& material, std::int32_t colour, int width,
                                                    int height) {
  CHALVView* view = doc.ActiveDrawingView();
  if (!view || width <= 0 || height <= 0) return std::nullopt;
  platform::Bitmap picture;
  if (!renderhost::RenderDrawingPreview(doc, *view, material, colour, centre, width, height, kSysButtonFace, picture))
    return std::nullopt;
  return picture;
}

bool WriteMaterialPreviewFile(const platform::Bitmap& picture, std::string_view material) {
  const std::string folder = MaterialPreviewUserFolder();
  const std::string path = MaterialPreviewWritePath(folder, material);
  // A refused name ends here, before a folder is created for it.
  if (path.empty()) return false;
  std::error_code ec;
  // The error code keeps this call from throwing; a folder that could not be made shows in the
  // result of the write below.
  std::filesystem::create_directories(std::filesystem::u8path(folder), ec);
  return SaveBitmapFile(picture, kPreviewFileBits, nullptr, 0, path);
}

void PaintPreviewBox(const platform::DrawItem& item, std::string_view material, const platform::Bitmap* shown) {
  if (!item.dc) return;
  platform::DeviceContext& dc = *item.dc;
  const platform::Rect& r = item.rect;
  dc.FillRect({r.left, r.top, r.right, r.bottom}, platform::Brush{platform::kBrushSolid, kSysButtonFace});
  if (shown && !shown->IsNull()) {
    platform::MemoryDC memory;
    memory.SelectBitmap(const_cast<platform::Bitmap*>(shown));
    int sx = 0, sy = 0, dx = 0, dy = 0;
    // Each axis is placed by itself: sx and sy are offsets into the picture, dx and dy into the
    // box. The copy is limited to the smaller of the two sizes, so a large picture stays inside
    // the box.
    PreviewPlacement(shown->Width(), r.Width(), sx, dx);
    PreviewPlacement(shown->Height(), r.Height(), sy, dy);
    dc.BitBlt(r.left + dx, r.top + dy, std::min(shown->Width(), r.Width()), std::min(shown->Height(), r.Height()),
              &memory, sx, sy, platform::kSrcCopy);
    memory.SelectBitmap(nullptr);
  } else if (const std::string file = MaterialPreviewFileName(material); !file.empty()) {
    const CHALVApp* app = HalvApp();
    PaintMaterialPreviewFile(dc, r, file, app ? app->GetProgramFolder() : std::string());
  }
  // Drawn last, so that the picture cannot cover the frame.
  DrawPreviewFrame(dc, r);
}

platform::IntPoint PreviewBoxSize(const platform::Dialog& dialog) {
  const std::optional<platform::Rect> box = dialog.DlgItemClientRect(kPreviewBox);
  if (!box) return {0, 0};
  return {box->Width(), box->Height()};
}
