// The dispatch's cases of the solid commands: each runs the solid kernel on
// the document with the program's host (picks in the active view, messages,
// the wait cursor, the result dialogs).

#include <algorithm>

#include "app/halvapp.h"
#include "commands/solid/solid.h"
#include "commands/solid/solidcommands.h"
#include "commands/solid/solidhost.h"
#include "document/dispatchcall.h"
#include "view/halvview.h"

namespace {

// The kernel with the program's host for one command.
struct SolidRun {
  explicit SolidRun(CHALVDoc& doc) : host(MakeProgramSolidHost(doc)), solid(&doc, host.get()) {}
  std::unique_ptr<SolidHost> host;
  CHALVSolid solid;
};

}  // namespace

namespace dispatchcases {

int SolidBoolean(DispatchCall& call) {
  if (call.count < 2) return 0;
  SolidRun run(call.doc);
  return run.solid.SolidBoolean(call.commandId, call.points()[0], call.points()[1], 0);
}

int SolidSubtract(DispatchCall& call) {
  SolidRun run(call.doc);
  return run.solid.SolidSubtract(call.points(), call.count);
}

int MeasureArea(DispatchCall& call) {
  SolidRun run(call.doc);
  return run.solid.MeasureArea(call.points(), call.count);
}

int Slice(DispatchCall& call) {
  SolidRun run(call.doc);
  return run.solid.Slice(call.commandId, call.points(), call.count);
}

int SurfaceAreaAndVolume(DispatchCall& call) {
  SolidRun run(call.doc);
  SolidWaitScope wait(*run.host);
  return run.solid.SurfaceAreaAndVolume(call.commandId, call.points(), call.count, 0, nullptr);
}

int SurfaceIntersection(DispatchCall& call) {
  SolidRun run(call.doc);
  return run.solid.SurfaceIntersection(call.points(), call.count);
}

int CutPlane(DispatchCall& call) {
  SolidRun run(call.doc);
  return run.solid.CutPlane(call.commandId, call.points(), call.count);
}

int SectionCut(DispatchCall& call) {
  int result = 0;
  {
    SolidRun run(call.doc);
    result = run.solid.SectionCut(call.commandId, call.points(), call.count);
  }
  // With shading on, what Section Delete removed is drawn again as a box.
  if (result && call.commandId == solidcmd::kSectionDelete && call.app.m_nShadingMode && call.count >= 2 &&
      call.view) {
    const PointRecord a = call.points()[0], b = call.points()[1];
    PointRecord lo{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z), 0.0, 0};
    PointRecord hi{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z), 0.0, 0};
    call.doc.SetBackgroundZBufferValid(false);
    call.view->RedrawBoxInViews(lo, hi);
  }
  return result;
}

}  // namespace dispatchcases
