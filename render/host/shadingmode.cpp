#include "render/host/shadingmode.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <memory>
#include <unordered_map>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "core/scopedvalue.h"
#include "core/vecmath.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "render/host/scenefromdrawing.h"
#include "render/host/viewrender.h"
#include "render/shade.h"
#include "view/draw/drawentity.h"
#include "view/draw/symbol.h"
#include "view/halvview.h"

namespace renderhost {

namespace {

constexpr std::string_view kMsgNoBackgroundBuffer = "Not Enough memory for background Z-Buffer";
constexpr std::string_view kMsgNoImageBuffer = "Not Enough memory for image Z Buffer";

// Single entities are drawn in one go: nothing is pumped or shown.
class EntityHost final : public render::RenderHost {
 public:
  bool PumpMessages() override { return true; }
  bool TakeEscape() override { return false; }
  bool HasOptionBox() const override { return false; }
  bool PumpOptionBox() override { return true; }
  void Message(std::string_view) override {}
  void PostRegenerate() override {}
  void RedrawView() override {}
};

// What the snapshot was taken for: the drawing, its state, the view's
// transform (four points through it) and size, the shading method.
struct Key {
  const CHALVDoc* doc = nullptr;
  std::uint64_t stamp = 0;
  std::array<double, 12> transform{};
  platform::IntRect client{};
  int method = -1;
  // The animation drawing modes: the selection and the entity matrices the
  // buffers were filled for.
  bool animation = false;
  std::uint64_t selection = 0;
  std::uint64_t matrices = 0;
  bool operator==(const Key&) const = default;
};

struct ViewShading {
  explicit ViewShading(const CHALVView& view) : mapping(view) {}
  Key key;
  render::RenderScene scene;
  ViewTransformMapping mapping;
  EntityHost host;
  render::ViewDepthBuffers buffers;
  std::unique_ptr<render::CHALVShade> shade;
  bool ready = false;
  // The scene's pieces of each symbol the snapshot exploded: first, end.
  std::unordered_map<std::int32_t, std::pair<std::int32_t, std::int32_t>> pieces;
};

std::unordered_map<const CHALVView*, std::unique_ptr<ViewShading>>& States() {
  static std::unordered_map<const CHALVView*, std::unique_ptr<ViewShading>> states;
  return states;
}

Key KeyOf(const CHALVDoc& doc, const CHALVView& view, const CHALVApp& app, bool animation) {
  Key k;
  k.animation = animation;
  if (animation) {
    k.selection = doc.SelectionStamp();
    // Not a digest of every matrix: the key is taken for each entity drawn.
    k.matrices = doc.m_entityMatrices.Version();
  }
  k.doc = &doc;
  k.stamp = doc.ExtentsStamp();
  const PointRecord probes[4] = {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 1, 0}, {0, 0, 1, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    PointRecord p{};
    view.WorldToView(probes[i], p);
    k.transform[static_cast<std::size_t>(3 * i)] = p.x;
    k.transform[static_cast<std::size_t>(3 * i + 1)] = p.y;
    k.transform[static_cast<std::size_t>(3 * i + 2)] = p.z;
  }
  k.client = view.LogicalClientRect();
  k.method = app.m_nShadeMethod;
  return k;
}

// The drawing entity whose animation matrix moves scene entity i: a piece
// its symbol's, a grid row its header's (header then the key of the rows
// that follow it).
struct MatrixKeys {
  std::int32_t header = -1;
  std::int32_t rowsLeft = 0;
  std::int32_t Next(const render::RenderScene& scene, std::int32_t i) {
    const render::SceneEntity& e = scene.Entity(i);
    std::int32_t key = e.source >= 0 ? e.source : i;
    if (e.type == render::kTypeGridRow && rowsLeft > 0) {
      --rowsLeft;
      if (e.source < 0) key = header;
    } else if (e.type == render::kTypeGridHeader) {
      header = key;
      rowsLeft = e.pointCount;
    }
    return key;
  }
};

// The animation's view of the scene: every entity the document's matrix
// list keys (a symbol's pieces by the symbol's key, rows by their header's)
// moved by its matrix, and the pieces of a symbol selected with it.
void AnimateScene(const CHALVDoc& doc, render::RenderScene& scene) {
  MatrixKeys keys;
  const EntityMatrixList& list = doc.m_entityMatrices;
  const EntityMatrixLock held(list);
  for (std::int32_t i = 0; i < scene.Count(); ++i) {
    const std::int32_t key = keys.Next(scene, i);
    render::SceneEntity& e = scene.Entity(i);
    if (e.source >= 0 && e.source < scene.Count())
      e.mark = static_cast<std::uint8_t>((e.mark & ~render::kMarkSelectedBit) |
                                         (scene.Entity(e.source).mark & render::kMarkSelectedBit));
    const std::int32_t slot = list.Count() > 0 ? list.Find(key) : -1;
    if (slot < 0 || e.firstPoint < 0 || e.pointCount <= 0) continue;
    double m[16];
    list.MatrixAt(slot, m);
    PointRecord* p = &scene.world[static_cast<std::size_t>(e.firstPoint)];
    TransformPoints(m, p, p, e.pointCount);
    for (std::int32_t k = 0; k < e.pointCount; ++k) p[k].w = 0.0;
  }
}

// The client rectangle of the selected surfaces and lines of the scene,
// projected (the image buffer's, ImageBufferRect); empty without any.
render::PixelRect SelectionRect(const render::RenderScene& scene, const render::ViewMapping& mapping) {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  MatrixKeys keys;
  std::vector<PointRecord> projected;
  for (std::int32_t i = 0; i < scene.Count(); ++i) {
    const std::int32_t key = keys.Next(scene, i);
    const render::SceneEntity& e = scene.Entity(i);
    const bool selected = key >= 0 && key < scene.Count() && (scene.Entity(key).mark & render::kMarkSelectedBit);
    if (!selected || !e.layerVisible || e.firstPoint < 0 || e.pointCount <= 0) continue;
    if (!render::IsSurfaceType(e.type) && e.type != render::kTypeGridRow && !render::IsLineLikeType(e.type)) continue;
    projected.resize(static_cast<std::size_t>(e.pointCount));
    mapping.WorldToView(&scene.world[static_cast<std::size_t>(e.firstPoint)], projected.data(), e.pointCount);
    for (const PointRecord& p : projected) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  }
  if (minX > maxX) return {};
  return render::ImageBufferRect(minX, minY, maxX, maxY);
}

// The view's snapshot, taken again when it no longer fits; null when it
// cannot be had (the shading mode, or the animation drawing modes, are
// switched off then). In the animation drawing modes the background buffer
// holds the unselected surfaces and the image buffer the selected ones at
// their animated positions.
ViewShading* Prepared(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, CHALVApp& app, bool animation) {
  std::unique_ptr<ViewShading>& slot = States()[&view];
  const Key wanted = KeyOf(doc, view, app, animation);
  if (slot && slot->key == wanted && (animation || doc.IsBackgroundZBufferValid()))
    return slot->ready ? slot.get() : nullptr;
  // The depth buffers of the last snapshot are filled again when their
  // sizes still fit (every played frame takes a new snapshot).
  render::ViewDepthBuffers kept;
  if (slot) kept.Swap(slot->buffers);
  slot = std::make_unique<ViewShading>(view);
  ViewShading& s = *slot;
  s.buffers.Swap(kept);
  bool ok = TakeSceneFromDrawing(doc, &view, s.scene);
  if (ok && animation) AnimateScene(doc, s.scene);
  s.shade = std::make_unique<render::CHALVShade>(s.scene, s.mapping, s.host, SettingsFromApplication(app, doc),
                                                 render::kModeShade);
  const platform::IntRect c = wanted.client;
  // One pixel more than the client area either way, as the views keep it.
  const render::PixelRect rect{c.left, c.top, c.right, c.bottom};
  ok = ok && s.shade->FillBackgroundZBuffer(s.buffers, rect, animation);
  if (!ok) {
    ProgramRenderHost(app, doc, &view).Message(kMsgNoBackgroundBuffer);
    if (animation) {
      doc.m_animationKeys.hiddenLineDisplay = doc.m_animationKeys.shadedDisplay = false;
    } else {
      app.m_nShadingMode = 0;
    }
    States().erase(&view);
    return nullptr;
  }
  if (animation && !s.shade->FillImageZBuffer(s.buffers, SelectionRect(s.scene, s.mapping))) {
    ProgramRenderHost(app, doc, &view).Message(kMsgNoImageBuffer);
    doc.m_animationKeys.hiddenLineDisplay = doc.m_animationKeys.shadedDisplay = false;
    States().erase(&view);
    return nullptr;
  }
  for (std::int32_t i = s.scene.drawingEntityCount; i < s.scene.Count(); ++i) {
    const std::int32_t source = s.scene.Entity(i).source;
    if (source < 0) continue;
    auto [at, made] = s.pieces.try_emplace(source, i, i + 1);
    if (!made) at->second.second = i + 1;
  }
  s.ready = s.shade->BeginEntityDrawing(dc);
  // The snapshot's own explosion moved the stamp: the key is taken after it.
  s.key = KeyOf(doc, view, app, animation);
  if (!animation) doc.SetBackgroundZBufferValid(true);
  return s.ready ? &s : nullptr;
}

bool IsRoutedType(std::uint8_t type) {
  return type == render::kTypePlane || type == render::kTypeGridHeader || render::IsLineLikeType(type) ||
         type == kEntSymbol;
}

bool IsSurface(std::uint8_t type) { return type == render::kTypePlane || type == render::kTypeGridHeader; }

// Where single entities go: the back buffer when the view draws there (its
// part then shown on the window), else straight onto the device.
struct Target {
  render::EntityTarget entity;
  bool buffered = false;
};
Target TargetOf(const CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc) {
  Target t;
  t.buffered = doc.m_nBackBufferDrawing != 0 && view.backBufferOn != 0 && view.backBufferContext &&
               view.backBufferBitmap;
  if (t.buffered) {
    t.entity.picture = &view.backBufferBitmap->Image();
    t.entity.dc = view.backBufferContext;
    t.entity.origin = view.backBufferOrigin;
  } else {
    t.entity.dc = &dc;
  }
  return t;
}

// Grows the rectangle by the part the last call drew on.
void Unite(render::PixelRect& all, const render::PixelRect& d) {
  if (d.Width() <= 0 || d.Height() <= 0) return;
  if (all.Width() <= 0 || all.Height() <= 0) {
    all = d;
    return;
  }
  all = {std::min(all.left, d.left), std::min(all.top, d.top), std::max(all.right, d.right),
         std::max(all.bottom, d.bottom)};
}

void Show(CHALVView& view, platform::DeviceContext& dc, const Target& t, const render::PixelRect& d) {
  if (t.buffered && d.Width() > 0 && d.Height() > 0)
    dc.BitBlt(d.left, d.top, d.Width() + 1, d.Height() + 1, view.backBufferContext, d.left - t.entity.origin.x,
              d.top - t.entity.origin.y, platform::kSrcCopy);
}

// The symbol's pieces that are neither surfaces nor lines (texts, hatches,
// marks): the symbol alone is exploded into the drawing for the call (in
// the animation drawing modes moved by the symbol's matrix), those pieces
// drawn by their ordinary drawers, and the pieces taken out again.
void DrawOtherSymbolPieces(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, std::int32_t symbol,
                           const EntityRecord& record, bool animation) {
  PointWorkBuffer points(PointWorkBuffer::Fill::kUnfilled);
  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  if (!points.IsValid() || !work.IsValid()) return;
  int count = 0;
  doc.GetEntityPoints(symbol, points.data(), count, PointWorkBuffer::kCapacity);
  std::string name;
  doc.GetEntityTextCString(symbol, name);
  CHALVApp* app = HalvApp();
  const TemporaryEntitiesScope scope(doc);
  ExplodeSymbol(doc, &view, points.data(), count, record, name, 0, 0, 0);
  const std::int32_t slot = animation ? doc.m_entityMatrices.Find(symbol) : -1;
  double matrix[16];
  if (slot >= 0) doc.m_entityMatrices.MatrixAt(slot, matrix);
  // The pieces are drawn plainly: shading mode would take them for entities
  // of the drawing's own.
  const ScopedValue<std::int32_t> plain(app->m_nShadingMode, 0);
  const ScopedValue<bool> still(doc.m_bAnimationMode, false);
  for (std::int32_t i = scope.First(); i < doc.GetEntityCount(); ++i) {
    const std::uint8_t type = static_cast<std::uint8_t>(doc.GetEntityType(i));
    if (IsSurface(type) || type == render::kTypeGridRow || render::IsLineLikeType(type)) continue;
    if (slot >= 0) {
      EntityRecord r;
      doc.GetEntityRecord(i, r);
      if (r.firstPoint >= 0 && r.pointCount > 0 && r.pointCount <= PointWorkBuffer::kCapacity) {
        doc.GetPoints(work.data(), r.pointCount, r.firstPoint);
        TransformPoints(matrix, work.data(), work.data(), r.pointCount);
        doc.PutPoints(work.data(), r.pointCount, r.firstPoint, 0);
      }
    }
    DrawEntity(&dc, &view, i, 0, 0, &work);
  }
}

// How a surface is drawn: shaded, or (the animation's hidden-line drawing)
// as its outline with the hidden parts left out.
bool ShadesSurfaces(const CHALVDoc& doc, bool animation) {
  return !animation || doc.m_animationKeys.shadedDisplay;
}

// A symbol: its pieces from the snapshot, surfaces shaded and lines
// depth-tested; false when the snapshot holds none of its pieces (the
// plain drawer shows what it can).
bool DrawSymbolPieces(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, ViewShading& s,
                      std::int32_t entity, const EntityRecord& record, bool animation) {
  const auto found = s.pieces.find(entity);
  if (found == s.pieces.end()) return false;
  Target t = TargetOf(doc, view, dc);
  render::PixelRect shown;
  bool others = false;
  const bool shaded = ShadesSurfaces(doc, animation);
  for (std::int32_t i = found->second.first; i < found->second.second; ++i) {
    const std::uint8_t type = s.scene.Entity(i).type;
    if (type == render::kTypeGridRow) continue;
    if (IsSurface(type) && shaded) {
      if (!s.shade->DrawSurfaceEntityShaded(t.entity, s.buffers, i, animation)) continue;
    } else if (IsSurface(type) || render::IsLineLikeType(type)) {
      s.shade->DrawLineEntityWithDepth(t.entity, s.buffers, i, animation);
    } else {
      others = true;
      continue;
    }
    Unite(shown, t.entity.drawn);
  }
  Show(view, dc, t, shown);
  if (others) {
    DrawOtherSymbolPieces(doc, view, dc, entity, record, animation);
    // The drawing holds what the snapshot was taken of: it stays.
    s.key = KeyOf(doc, view, *HalvApp(), animation);
  }
  return true;
}

// The one route of both modes: the entity drawn (or erased) against the
// view's buffers; false when the caller draws it plainly.
bool DrawRouted(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, std::int32_t entity,
                const EntityRecord& record, bool erase, bool animation) {
  CHALVApp* app = HalvApp();
  if (!app || !IsRoutedType(record.entityType) || dc.IsPrinting()) return false;
  const bool surface = IsSurface(record.entityType) || record.entityType == kEntSymbol;
  if (erase && surface) {
    // The next paint draws what lay under it.
    view.Invalidate(true);
    return true;
  }
  ViewShading* s = Prepared(doc, view, dc, *app, animation);
  if (!s) return false;
  if (entity >= s->scene.Count() || s->scene.Entity(entity).type != record.entityType) return false;
  if (record.entityType == kEntSymbol) return DrawSymbolPieces(doc, view, dc, *s, entity, record, animation);

  render::PixelRect rect;
  if (erase) {
    if (s->shade->EntityRect(s->buffers, entity, animation, &rect))
      view.InvalidateRect({rect.left, rect.top, rect.right + 1, rect.bottom + 1}, true);
    return true;
  }
  Target t = TargetOf(doc, view, dc);
  if (surface && ShadesSurfaces(doc, animation)) {
    if (!s->shade->DrawSurfaceEntityShaded(t.entity, s->buffers, entity, animation)) return true;
  } else {
    s->shade->DrawLineEntityWithDepth(t.entity, s->buffers, entity, animation);
  }
  Show(view, dc, t, t.entity.drawn);
  return true;
}

}  // namespace

bool DrawInShadingMode(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, std::int32_t entity,
                       const EntityRecord& record, bool erase) {
  return DrawRouted(doc, view, dc, entity, record, erase, false);
}

bool AnimationDrawsSelection(const CHALVDoc& doc) {
  return doc.m_bAnimationMode && (doc.m_animationKeys.hiddenLineDisplay || doc.m_animationKeys.shadedDisplay);
}

bool DrawInAnimationMode(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, std::int32_t entity,
                         const EntityRecord& record) {
  if (!AnimationDrawsSelection(doc) || !(record.mark & kMarkSelected)) return false;
  return DrawRouted(doc, view, dc, entity, record, false, true);
}

void ForgetViewShading(const CHALVView* view) { States().erase(view); }

}  // namespace renderhost
