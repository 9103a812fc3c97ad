// Immediate commands with steps of their own: select previous, the handle
// points, the display grid and its centre, the ruler and the drawing origin.

#include <algorithm>
#include <cstdio>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "app/waitcursorscope.h"
#include "commands/edit/cmdexec.h"
#include "document/dispatchcall.h"
#include "frame/childframe.h"
#include "platform/window/window.h"
#include "view/draw/displaygrid.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

// The first-origin shift reads this in every coordinate until it is set.
constexpr double kUnsetOriginShift = -100000.0;


// The selection is added to (flag 4) and keeps its handle points.
constexpr std::int32_t kAddToSelection = 4;

// The handle points are set anew unless the pick adds to a selection.
bool SetsHandles(const DispatchCall& call) { return !((call.argument & kAddToSelection) && call.doc.HasSelection()); }

// After a pick: the entered point becomes the one handle point (when the
// handles are set anew), or there are none without a selection.
void HandlesAfterPick(DispatchCall& call, bool setHandles) {
  if (!call.doc.HasSelection()) {
    call.doc.Handles().count = 0;
    return;
  }
  if (!setHandles) return;
  call.CopyPointsAgain();
  call.doc.SetHandlePoints(call.points(), 1);
}

}  // namespace

namespace dispatchcases {

int SelectByPick(DispatchCall& call) {
  AnimatedWaitCursorScope wait(&call.app);
  const bool setHandles = SetsHandles(call);
  call.doc.DrawSelectionHandles(2);
  call.doc.RestoreSelection(0);
  CHALVCmdExec(&call.doc).SelectMatchingEntities(call.argument);
  HandlesAfterPick(call, setHandles);
  if (call.doc.HasSelection()) call.doc.DrawSelectionHandles(1);
  return 1;
}

int SelectByPickForAutomation(DispatchCall& call) {
  call.argument = call.app.GetAutomationSelectMode();
  return SelectByPick(call);
}

// The box: in point-select mode the points of the selection inside it are
// marked; otherwise what it takes is selected, and a new selection gets the
// box's centre as its one handle point.
int SelectByBox(DispatchCall& call) {
  AnimatedWaitCursorScope wait(&call.app);
  CHALVDoc& doc = call.doc;
  doc.DrawSelectionHandles(2);
  if (call.app.m_nPointSelect) {
    CHALVCmdExec(&doc).PointSelectInBox(call.points(), call.count, call.argument);
    doc.DrawSelectionHandles(1);
    return 1;
  }
  const bool setHandles = SetsHandles(call);
  doc.RestoreSelection(0);
  CHALVCmdExec(&doc).SelectInBox(call.points(), call.count, call.argument);
  if (!doc.HasSelection()) {
    doc.Handles().count = 0;
  } else if (setHandles) {
    call.CopyPointsAgain();
    const PointRecord& a = call.points()[0];
    const PointRecord& b = call.points()[call.count >= 2 ? 1 : 0];
    const PointRecord centre{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0, 0.0, 0};
    doc.SetHandlePoints(&centre, 1);
  }
  doc.DrawSelectionHandles(1);
  return 1;
}

int SelectByBoxForAutomation(DispatchCall& call) {
  call.argument = call.app.GetAutomationSelectMode();
  return SelectByBox(call);
}

// The pick chooses the template; the selection from before the pick then
// takes its attributes. The attribute step saves its own undo step, so a
// stop part-way is rolled back by the frame.
int SameAs(DispatchCall& call) {
  CHALVDoc& doc = call.doc;
  const bool setHandles = SetsHandles(call);
  doc.RestoreSelection(0);
  CHALVCmdExec(&doc).SelectMatchingEntities(call.argument);
  HandlesAfterPick(call, setHandles);
  const bool picked = doc.HasSelection() && doc.TakeFirstSelectedAttributes();
  doc.RestoreSelection(1);
  if (!picked) return 1;
  int saved = 0;
  const int result = doc.ApplyStyleToSelection(&saved, nullptr);
  if (saved) call.undoSaved = 1;
  return result;
}

// The animation mode's selection display (hidden lines, shaded) and the
// Info box that the selection commands refresh are not built; there is
// nothing of them to refresh here yet.
int SelectPrevious(DispatchCall& call) {
  AnimatedWaitCursorScope wait(&call.app);
  call.doc.DrawSelectionHandles(2);
  call.doc.RestoreSelection(1);
  call.doc.DrawSelectionHandles(1);
  return 1;
}

int SetSelectionHandles(DispatchCall& call) {
  call.doc.DrawSelectionHandles(2);
  call.doc.SetHandlePoints(call.points(), call.count);
  call.doc.DrawSelectionHandles(1);
  return 1;
}

int SetDrawingHandles(DispatchCall& call) {
  CHALVDoc::DrawingHandleList& list = call.doc.DrawingHandles();
  list.count = std::clamp<std::int32_t>(call.count, 0, 3);
  std::copy_n(call.points(), list.count, list.points);
  return 1;
}

int ClearDrawingHandles(DispatchCall& call) {
  call.doc.DrawingHandles().count = 0;
  return 1;
}

int DisplayGrid(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  zoom.UpdateAllViewsNow();
  // Drawing the grid as it is a second time erases it.
  if (call.doc.m_bShowGrid) DrawGridInAllViews(&call.doc, 0);
  call.doc.m_bShowGrid = !call.doc.m_bShowGrid;
  DrawGridInAllViews(&call.doc, 0);
  return 1;
}

int GridCentre(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  zoom.UpdateAllViewsNow();
  DrawGridInAllViews(&call.doc, -1);
  const PointRecord& p = call.points()[0];
  call.doc.m_displayGridCenter = p;
  char text[96];
  std::snprintf(text, sizeof text, "%e %e %e", p.x, p.y, p.z);
  WriteIniString("Grid Options", "DisplayGridCenter", text);
  DrawGridInAllViews(&call.doc, 1);
  return 1;
}

int Ruler(DispatchCall& call) {
  CHALVView* view = call.view;
  if (!view) {
    call.doc.m_engine.quietFailure = true;
    return 0;
  }
  view->rulersShown = view->rulersShown ? 0 : 1;
  WriteIniInt("Ruler", "Show", view->rulersShown);
  call.app.m_nRulerShow = view->rulersShown;
  const bool show = call.doc.m_n2DDrawing && view->rulersShown;
  if (CHALVFrame* frame = view->ParentFrame()) {
    for (platform::ControlBarWindow* bar : {frame->HorizontalRuler(), frame->VerticalRuler()})
      if (bar) bar->Show(show);
  }
  return 1;
}

// The coordinate display and the Info box that show the origin are not
// built; the rulers are refreshed.
int Origin(DispatchCall& call) {
  CHALVDoc& doc = call.doc;
  const PointRecord& p = call.points()[0];
  double* shift = doc.m_engine.referencePoint;
  const double* origin = doc.GetOrigin();
  if (shift[0] == kUnsetOriginShift && shift[1] == kUnsetOriginShift && shift[2] == kUnsetOriginShift) {
    shift[0] = p.x - origin[0];
    shift[1] = p.y - origin[1];
    shift[2] = p.z - origin[2];
  }
  doc.SetOrigin(p.x, p.y, p.z);
  CHALVZoom zoom(&doc);
  zoom.RefreshAllRulers();
  return 1;
}

}  // namespace dispatchcases
