#include "render/host/shadingmode.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "render/host/scenefromdrawing.h"
#include "render/host/viewrender.h"
#include "render/shade.h"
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
  s.ready = s.shade->BeginEntityDrawing(dc);
  // The snapshot's own explosion moved the stamp: the key is taken after it.
  s.key = KeyOf(doc, view, app);
  doc.SetBackgroundZBufferValid(true);
  return s.ready ? &s : nullptr;
}

bool IsRoutedType(std::uint8_t type) {
  return type == render::kTypePlane || type == render::kTypeGridHeader || render::IsLineLikeType(type);
}

}  // namespace

bool DrawInShadingMode(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, std::int32_t entity,
                       const EntityRecord& record, bool erase) {
  CHALVApp* app = HalvApp();
  if (!app || !IsRoutedType(record.entityType) || dc.IsPrinting()) return false;
  const bool surface = record.entityType == render::kTypePlane || record.entityType == render::kTypeGridHeader;
  if (erase && surface) {
    // The next paint draws what lay under it.
    view.Invalidate(true);
    return true;
  }
  ViewShading* s = Prepared(doc, view, dc, *app);
  if (!s) return false;
  if (entity >= s->scene.Count() || s->scene.Entity(entity).type != record.entityType) return false;

  render::PixelRect rect;
  if (erase) {
    if (s->shade->EntityRect(s->buffers, entity, false, &rect))
      view.InvalidateRect({rect.left, rect.top, rect.right + 1, rect.bottom + 1}, true);
    return true;
  }
  // Into the back buffer when the view draws there, then its part onto the
  // window; else straight onto the device.
  render::EntityTarget target;
  const bool buffered = doc.m_nBackBufferDrawing != 0 && view.backBufferOn != 0 && view.backBufferContext &&
                        view.backBufferBitmap;
  if (buffered) {
    target.picture = &view.backBufferBitmap->Image();
    target.dc = view.backBufferContext;
    target.origin = view.backBufferOrigin;
  } else {
    target.dc = &dc;
  }
  if (surface) {
    if (!s->shade->DrawSurfaceEntityShaded(target, s->buffers, entity, false)) return true;
  } else {
    s->shade->DrawLineEntityWithDepth(target, s->buffers, entity, false);
  }
  const render::PixelRect& d = target.drawn;
  if (buffered && d.Width() > 0 && d.Height() > 0)
    dc.BitBlt(d.left, d.top, d.Width() + 1, d.Height() + 1, view.backBufferContext, d.left - target.origin.x,
              d.top - target.origin.y, platform::kSrcCopy);
  return true;
}

void ForgetViewShading(const CHALVView* view) { States().erase(view); }

}  // namespace renderhost
