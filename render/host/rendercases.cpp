/*
 * Carries out the shading and hidden-line commands on a document and draws the chosen texts,
 * dimensions and arrows over the result. Render does the work for the whole view and for a
 * section: it saves the state it disturbs, starts the command, clears the selection, renders,
 * draws the overlay and puts the state back. The section box it works out in view coordinates
 * serves both the renderer and the overlay's clipping. The two dialog commands only hand a
 * prompter to CHALVZoom.
 */
#include "render/host/rendercases.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/halvapp.h"
#include "document/dispatchcall.h"
#include "document/drawall.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "render/host/renderoptions.h"
#include "render/host/viewrender.h"
#include "render/renderhost.h"
#include "render/saturate.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace dispatchcases {

namespace {

using renderhost::kCmdHiddenLines;
using renderhost::kCmdHiddenLinesSection;
using renderhost::kCmdQuickShade;
using renderhost::kCmdQuickShadeSection;
using renderhost::kCmdShade;
using renderhost::kCmdShadeSection;
using renderhost::kCmdShadeSwitchOn;

// The overlay's switches: the Hide Command's for hidden lines, else the
// Shading Options'.
struct OverlaySwitches {
  bool text = false, dimension = false, arrow = false;
};

OverlaySwitches OverlayFor(const CHALVApp& app, std::uint16_t id) {
  const bool hidden = id == kCmdHiddenLines || id == kCmdHiddenLinesSection;
  const CHALVApp::RenderOptions& o = hidden ? app.m_hideOptions : app.m_shadeOptions;
  return {o.text != 0, o.dimension != 0, o.arrow != 0};
}

// The drawing walk's filter of the overlay: own colours and the listed
// types only.
std::vector<std::uint8_t> OverlayFilter(const OverlaySwitches& s) {
  // The first byte holds the flags, the type numbers follow and a zero ends the list. Text and
  // arrow together give the flags, then 13, 3, 22, 15, 24, 0.
  std::vector<std::uint8_t> f{kFilterOwnColours | kFilterListedTypes};
  if (s.text) f.insert(f.end(), {13, 3, 22, 15});
  if (s.dimension)
    for (std::uint8_t t = 74; t <= 81; ++t) f.push_back(t);
  if (s.arrow) f.push_back(24);
  // The walk gets a bare pointer without a length, so the list must carry its own end.
  f.push_back(0);
  return f;
}

// Draws the texts, dimensions and arrows over the picture, in the window
// and in the view's back buffer; a section clips them to its box.
void DrawOverlay(CHALVDoc& doc, CHALVView& view, const CHALVApp& app, std::uint16_t id, const double* box) {
  const OverlaySwitches s = OverlayFor(app, id);
  // With no switch on, the function leaves before it takes a window context.
  if (!s.text && !s.dimension && !s.arrow) return;
  const std::vector<std::uint8_t> filter = OverlayFilter(s);
  std::unique_ptr<platform::MemoryDC> window = view.GetWindowDC();
  if (!window) return;
  view.OnPrepareDC(window.get());
  if (box) {
    window->IntersectClipRect(render::Trunc(box[0]), render::Trunc(box[1]), render::Trunc(box[2]),
                              render::Trunc(box[3]));
  }
  const bool backBuffer = view.backBufferBitmap && !view.backBufferBitmap->IsNull();
  if (backBuffer) {
    platform::MemoryDC memory(window.get());
    memory.SetBkMode(platform::kTransparent);
    platform::Bitmap* old = memory.SelectBitmap(view.backBufferBitmap);
    platform::DeviceContext* savedContext = view.backBufferContext;
    // The view now points at a context local to this block, so the old pointer must be back before
    // the block ends.
    view.backBufferContext = &memory;
    const std::int32_t savedDrawing = doc.m_nBackBufferDrawing;
    doc.m_nBackBufferDrawing = 1;
    doc.DrawAllEntities(window.get(), &view, nullptr, kDrawBreakOnEsc, filter.data());
    doc.m_nBackBufferDrawing = savedDrawing;
    view.backBufferContext = savedContext;
    // The view's bitmap is taken out of the memory context before that context is destroyed.
    memory.SelectBitmap(old);
  } else {
    doc.DrawAllEntities(window.get(), &view, nullptr, kDrawBreakOnEsc, filter.data());
  }
  view.ReleaseWindowDC(std::move(window));
}

// The render's kind: the switch-on shade shades the whole view.
std::uint16_t ModeOf(std::uint16_t id) { return id == kCmdShadeSwitchOn ? kCmdShade : id; }

int Render(DispatchCall& call, bool section) {
  CHALVDoc& doc = call.doc;
  CHALVApp& app = call.app;
  const std::uint16_t id = call.commandId;
  // Read before any other step, so that whatever the render sets, the flag can be put back at the
  // end.
  const bool modified = doc.IsModified();
  PointRecord corners[2]{};
  // Further points are ignored, and with fewer than two corners sectionBox stays null. The corners
  // are copied now and written back once the selection and handles are cleared, so those steps
  // cannot lose them.
  const int cornerCount = section ? std::min(call.count, 2) : 0;
  for (int i = 0; i < cornerCount; ++i) corners[i] = call.points()[i];

  if (!doc.m_bBusy) app.StartCommand(&doc, id, 0);
  // Hidden lines run without the smoothing links.
  if (id == kCmdHiddenLines || id == kCmdHiddenLinesSection) doc.m_nSectionRender = 0;
  doc.DrawSelectionHandles(2);
  doc.ClearSelection(1);
  doc.Handles().count = 0;
  for (int i = 0; i < cornerCount; ++i) call.points()[i] = corners[i];

  CHALVView* view = call.view;
  int result = 0;
  double box[4]{};
  const double* sectionBox = nullptr;
  if (view) {
    const bool silent = doc.m_bSilentMode;
    // Silent mode is off only while the view renders; the caller's setting returns straight
    // afterwards.
    doc.m_bSilentMode = false;
    if (section && cornerCount >= 2) {
      PointRecord v[2] = {corners[0], corners[1]};
      view->WorldToViewArray(v, v, 2, false);
      // The corners may come in any order and are sorted after the mapping to view coordinates, as
      // left, top, right, bottom. Mapped corners (300, 50) and (100, 200) give 100, 50, 300, 200.
      box[0] = std::min(v[0].x, v[1].x);
      box[1] = std::min(v[0].y, v[1].y);
      box[2] = std::max(v[0].x, v[1].x);
      box[3] = std::max(v[0].y, v[1].y);
      sectionBox = box;
    }
    result = renderhost::RenderView(doc, *view, ModeOf(id), sectionBox);
    doc.m_bSilentMode = silent;
  }
  if (doc.m_engine.optionBoxes[0]) doc.DestroyOptionBox(0);

  // Kept across the overlay, so the running command is the same afterwards whatever the drawing
  // walk sets.
  const std::uint16_t running = doc.m_wRunningCommand;
  if (view) DrawOverlay(doc, *view, app, id, sectionBox);
  doc.SetCurrentCommandId(running);
  doc.m_bBusy = false;
  doc.SetModifiedFlag(modified);
  // Nothing to render is no failure to report.
  if (result == 0) doc.m_engine.quietFailure = true;
  return result != 0 ? 1 : 0;
}

}  // namespace

int RenderWholeView(DispatchCall& call) { return Render(call, false); }

int RenderSection(DispatchCall& call) { return Render(call, true); }

int ShadingDialog(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  return zoom.Shade(renderhost::CurrentRenderOptionPrompter());
}

int HideDialog(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  return zoom.HideLines(renderhost::CurrentRenderOptionPrompter());
}

}  // namespace dispatchcases
