// The cases of the working plane, the 2-D/3-D switch, the point
// constraints, Save Current View and the display toggles: each runs its
// view command inside a CHALVZoom guard.

#include "app/halvapp.h"
#include "document/dispatchcall.h"
#include "view/viewoptionprompt.h"
#include "view/zoom.h"

namespace {

// Null stands for the program's own prompter, which Prompter() looks up anew at each use, so a
// replacement takes effect from the next command that asks.
ViewOptionPrompter* g_prompter = nullptr;
ModeSwitchWindows* g_windows = nullptr;

ViewOptionPrompter& Prompter() { return g_prompter ? *g_prompter : ProgramViewOptionPrompter(); }
ModeSwitchWindows& Windows() { return g_windows ? *g_windows : ProgramModeSwitchWindows(); }

// The points a case reads: the entered ones, else the cursor.
const PointRecord& PointAt(DispatchCall& call, int index) {
  // Decided per index: with one entered point, index 0 gives that point and index 1 the cursor;
  // with none, both give the cursor.
  return call.count > index ? call.points()[index] : call.cursor;
}

}  // namespace

// Only the pointer is kept, so the object must outlive its use here; null brings back the
// program's own.
void SetViewOptionPrompter(ViewOptionPrompter* prompter) { g_prompter = prompter; }
void SetModeSwitchWindows(ModeSwitchWindows* windows) { g_windows = windows; }

namespace dispatchcases {

// The entered points go on as they are, with no cursor point in place of a missing one, unlike the
// angle cases below.
int SetWorkingPlane(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  return zoom.SetWorkingPlane(call.points(), call.count);
}

int ResetWorkingPlane(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  zoom.ResetWorkingPlane();
  return 1;
}

int SwitchDrawingMode(DispatchCall& call) {
  int result = 0;
  {
    // The inner block ends the guard's life before the mode is copied to the application; result
    // is declared outside to outlast it.
    CHALVZoom zoom(&call.doc);
    result = zoom.SwitchDrawingMode(0, Windows());
  }
  // The engine's mode follows the drawing's.
  call.app.m_n2DMode = call.doc.m_n2DDrawing ? 1 : 0;
  // Only -1 becomes 0; a result of 0 still returns 1. The mode above is copied in either case.
  return result == -1 ? 0 : 1;
}

int CustomAngle(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  return zoom.CustomAngle(Prompter());
}

int SameAngleAsLine(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  return zoom.SameAngleAsLine(PointAt(call, 0));
}

int SameAngleAsTwoPoints(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  return zoom.SameAngleAsTwoPoints(PointAt(call, 0), PointAt(call, 1));
}

int AngleAwayFromLine(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  return zoom.AngleAwayFromLine(PointAt(call, 0));
}

int AngleAwayFromTwoPoints(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  return zoom.AngleAwayFromTwoPoints(PointAt(call, 0), PointAt(call, 1));
}

int CustomDistance(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  return zoom.CustomDistance(Prompter());
}

int SaveCurrentView(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  return zoom.SaveCurrentView(Prompter());
}

// The toggles read no points and return 1 unconditionally.
int ToggleCrosshair(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  zoom.ToggleCrosshair();
  return 1;
}

int ToggleAttributeDisplay(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  zoom.ToggleAttributeDisplay();
  return 1;
}

int ToggleTextOutline(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  zoom.ToggleTextOutline();
  return 1;
}

}  // namespace dispatchcases
