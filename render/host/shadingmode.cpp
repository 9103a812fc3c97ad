#include "render/host/shadingmode.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "core/scopedvalue.h"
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

Key KeyOf(const CHALVDoc& doc, const CHALVView& view, const CHALVApp& app) {
  Key k;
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

// The view's snapshot, taken again when it no longer fits; null when it
// cannot be had (the shading mode is switched off then).
ViewShading* Prepared(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, CHALVApp& app) {
  std::unique_ptr<ViewShading>& slot = States()[&view];
  const Key wanted = KeyOf(doc, view, app);
  if (slot && slot->key == wanted && doc.IsBackgroundZBufferValid()) return slot->ready ? slot.get() : nullptr;
  slot = std::make_unique<ViewShading>(view);
  ViewShading& s = *slot;
  bool ok = TakeSceneFromDrawing(doc, &view, s.scene);
  s.shade = std::make_unique<render::CHALVShade>(s.scene, s.mapping, s.host, SettingsFromApplication(app, doc),
                                                 render::kModeShade);
  const platform::IntRect c = wanted.client;
  // One pixel more than the client area either way, as the views keep it.
  const render::PixelRect rect{c.left, c.top, c.right, c.bottom};
  ok = ok && s.shade->FillBackgroundZBuffer(s.buffers, rect, false);
  if (!ok) {
    ProgramRenderHost(app, doc, &view).Message(kMsgNoBackgroundBuffer);
    app.m_nShadingMode = 0;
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
  s.key = KeyOf(doc, view, app);
  doc.SetBackgroundZBufferValid(true);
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
// marks): the symbol alone is exploded into the drawing for the call, those
// pieces drawn by their ordinary drawers, and the pieces taken out again.
void DrawOtherSymbolPieces(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, std::int32_t symbol,
                           const EntityRecord& record) {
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
  // The pieces are drawn plainly: shading mode would take them for entities
  // of the drawing's own.
  const ScopedValue<std::int32_t> plain(app->m_nShadingMode, 0);
  for (std::int32_t i = scope.First(); i < doc.GetEntityCount(); ++i) {
    const std::uint8_t type = static_cast<std::uint8_t>(doc.GetEntityType(i));
    if (IsSurface(type) || type == render::kTypeGridRow || render::IsLineLikeType(type)) continue;
    DrawEntity(&dc, &view, i, 0, 0, &work);
  }
}

// A symbol in shading mode: its pieces from the snapshot, surfaces shaded
// and lines depth-tested; false when the snapshot holds none of its pieces
// (the plain drawer shows what it can).
bool DrawSymbolInShadingMode(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, ViewShading& s,
                             std::int32_t entity, const EntityRecord& record) {
  const auto found = s.pieces.find(entity);
  if (found == s.pieces.end()) return false;
  Target t = TargetOf(doc, view, dc);
  render::PixelRect shown;
  bool others = false;
  for (std::int32_t i = found->second.first; i < found->second.second; ++i) {
    const std::uint8_t type = s.scene.Entity(i).type;
    if (type == render::kTypeGridRow) continue;
    if (IsSurface(type)) {
      if (!s.shade->DrawSurfaceEntityShaded(t.entity, s.buffers, i, false)) continue;
    } else if (render::IsLineLikeType(type)) {
      s.shade->DrawLineEntityWithDepth(t.entity, s.buffers, i, false);
    } else {
      others = true;
      continue;
    }
    Unite(shown, t.entity.drawn);
  }
  Show(view, dc, t, shown);
  if (others) {
    DrawOtherSymbolPieces(doc, view, dc, entity, record);
    // The drawing holds what the snapshot was taken of: it stays.
    s.key = KeyOf(doc, view, *HalvApp());
  }
  return true;
}

}  // namespace

bool DrawInShadingMode(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, std::int32_t entity,
                       const EntityRecord& record, bool erase) {
  CHALVApp* app = HalvApp();
  if (!app || !IsRoutedType(record.entityType) || dc.IsPrinting()) return false;
  const bool surface = IsSurface(record.entityType) || record.entityType == kEntSymbol;
  if (erase && surface) {
    // The next paint draws what lay under it.
    view.Invalidate(true);
    return true;
  }
  ViewShading* s = Prepared(doc, view, dc, *app);
  if (!s) return false;
  if (entity >= s->scene.Count() || s->scene.Entity(entity).type != record.entityType) return false;
  if (record.entityType == kEntSymbol) return DrawSymbolInShadingMode(doc, view, dc, *s, entity, record);

  render::PixelRect rect;
  if (erase) {
    if (s->shade->EntityRect(s->buffers, entity, false, &rect))
      view.InvalidateRect({rect.left, rect.top, rect.right + 1, rect.bottom + 1}, true);
    return true;
  }
  Target t = TargetOf(doc, view, dc);
  if (surface) {
    if (!s->shade->DrawSurfaceEntityShaded(t.entity, s->buffers, entity, false)) return true;
  } else {
    s->shade->DrawLineEntityWithDepth(t.entity, s->buffers, entity, false);
  }
  Show(view, dc, t, t.entity.drawn);
  return true;
}

void ForgetViewShading(const CHALVView* view) { States().erase(view); }

}  // namespace renderhost
