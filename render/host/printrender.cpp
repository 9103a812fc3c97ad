#include "render/host/printrender.h"

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "render/host/scenefromdrawing.h"
#include "render/host/viewrender.h"
#include "render/renderhost.h"
#include "render/shade.h"
#include "view/halvview.h"

namespace renderhost {

namespace {

std::uint16_t ModeOf(int format) {
  switch (format) {
    case kPrintQuickShade: return render::kModeQuickShade;
    case kPrintSmoothShade: return render::kModeShade;
    default: return render::kModeHiddenLines;
  }
}

}  // namespace

bool PrintRendered(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, const double* clip, int format) {
  CHALVApp* app = HalvApp();
  if (!app || !clip) return true;
  const std::uint16_t mode = ModeOf(format);
  // The renderer's switches for the page: the running command names the
  // render, the smoothing links are on for Smooth Shade only. Both are put
  // back afterwards.
  const std::uint16_t running = doc.m_wRunningCommand;
  const std::int32_t links = doc.m_nSectionRender;
  doc.SetCurrentCommandId(mode);
  doc.m_nSectionRender = format == kPrintSmoothShade ? 1 : 0;

  // The print routine repaints every view when the job ends, so no
  // Regenerate is posted after a failure (the frame takes no command while
  // it prints).
  ProgramRenderHost host(*app, doc, &view);
  host.HoldRegenerate();
  int result = 0;
  render::RenderScene scene;
  if (!TakeSceneFromDrawing(doc, &view, scene)) {
    host.Message(render::kMsgNoMemory);
  } else {
    ViewTransformMapping mapping(view);
    render::CHALVShade shade(scene, mapping, host, SettingsFromApplication(*app, doc), mode);
    result = shade.PrintShaded(dc, clip);
  }
  doc.m_nSectionRender = links;
  doc.SetCurrentCommandId(running);
  return result != 0;
}

}  // namespace renderhost
