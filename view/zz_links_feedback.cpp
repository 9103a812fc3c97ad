// Least definitions of the input routines that other work provides, so the
// feedback and the window routing link and can be driven in tests.

#include <cmath>

#include "app/halvapp.h"
#include "core/plane.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/viewwidget.h"
#include "view/halvview.h"
#include "view/pick/snapgrid.h"
#include "view/pointlocks.h"
#include "view/preview/previews.h"

namespace {

// Handles mouse presses and moves while a command collects points, and bends a candidate point to
// the active constraints. A move turns the window position into a world point, shifts the cross
// cursor and rubber band, and stores the point in cursorPoint. A press enters that stored point,
// or injectedPoint when inputMode is not 4, and executes the command once enough points are in.
// The handlers set inputMode back to 4, so an injected point serves one event.
bool InputActive() {
  const CHALVApp* app = HalvApp();
  return app && app->m_pMainWnd && app->m_pMainWnd->IsInputActive();
}

bool SelectionMode(std::uint16_t id) { return id == kCmdSelect2D || id == kCmdSelect3D; }

}  // namespace

void CHALVView::OnLButtonDown(std::uintptr_t keyFlags, platform::IntPoint client) {
  (void)keyFlags;
  CHALVDoc* doc = GetDocument();
  CHALVApp* app = HalvApp();
  if (!viewInitialised || !doc || !app || !InputActive()) return;
  PointRecord point = cursorPoint;
  if (inputMode != 4) {
    inputMode = 4;
    point = injectedPoint;
  }
  lastClickedPoint = point;
  const std::uint16_t running = doc->m_wRunningCommand;
  // The last clicked point is already recorded here, even though no point is entered without a
  // command or during a selection.
  if (running == 0 || SelectionMode(running)) return;
  SetCursorPointInViews(point);
  std::uint16_t effective = running;
  std::int32_t wanted = 0;
  std::uint16_t finish = 0;
  const int ok = app->ReadCommandOptions(doc, running, &effective, &wanted, 1, &finish, nullptr);
  // A failed option read stops the click just when it would supply the last point. With 3 wanted,
  // the first two points still go in, and the third is refused because 2 >= 2.
  if (!ok && doc->m_nEnteredPoints >= wanted - 1) return;
  doc->AddCommandPoint(point);
  if (doc->m_nEnteredPoints < wanted) {
    lastClickPos = client;
    return;
  }
  DrawRubberBand(running, cursorPoint, -1);
  doc->ExecuteCommand(effective, finish, 0, nullptr);
}

void CHALVView::OnLButtonUp(std::uintptr_t, platform::IntPoint) {
  if (inputMode != 4) inputMode = 4;
}

void CHALVView::OnMButtonDown(std::uintptr_t, platform::IntPoint) {}
void CHALVView::OnLButtonDblClk(std::uintptr_t, platform::IntPoint) {}
void CHALVView::OnRButtonDown(std::uintptr_t, platform::IntPoint) {}
bool CHALVView::OnSysKeyUp(std::uint32_t, std::uint32_t, std::uint32_t) { return false; }
void CHALVView::OnKeyDown(std::uint32_t, std::uint32_t, std::uint32_t) {}
void CHALVView::OnKillFocus() { lostFocus = 1; }
// lostFocus survives only if another window lost the focus, the cursor is inside this view and a
// selection command is running.
void CHALVView::OnSetFocus(bool losingWindowExists) {
  if (!losingWindowExists) lostFocus = 0;
  const CHALVDoc* doc = GetDocument();
  if (lostFocus && !(IsScreenCursorInside() && doc && SelectionMode(doc->m_wRunningCommand))) lostFocus = 0;
}
bool CHALVView::OnSetCursor(bool, int, std::uint32_t) { return false; }
void CHALVView::OnFocusOptionBox() { TakeKeyboardFocus(); }

void CHALVView::OnMouseMove(std::uintptr_t, platform::IntPoint client) {
  CHALVDoc* doc = GetDocument();
  if (!viewInitialised || !doc) return;
  if (!InputActive()) {
    // A position no ordinary move reports, so the first move after input resumes is not dropped as
    // a repeat.
    lastMovePos = {-1000, -1000};
    return;
  }
  PointRecord w;
  if (inputMode == 4) {
    if (client == lastMovePos) return;
    lastMovePos = client;
    const platform::IntRect logical = LogicalClientRect();
    // Adding the corner of the logical rectangle turns window coordinates into logical ones: 30
    // with a left edge of 100 gives 130.
    ClientToWorldOnPlane(platform::IntPoint{client.x + logical.left, client.y + logical.top}, w);
  } else {
    inputMode = 4;
    w = injectedPoint;
    lastMovePos = client;
  }
  doc->m_input.clickedView = this;
  // The old cursorPoint is needed to move the cross and the rubber band away from it, so it is
  // overwritten last.
  MoveCrossCursor(w);
  if (doc->m_nEnteredPoints > 0) UpdateRubberBand(cursorPoint, w, 0);
  SetCursorPointInViews(w);
}

void CHALVView::UpdateCoordinateDisplay(CHALVDoc*, PointRecord) {}
void CHALVView::UpdateRelativeDisplay(PointRecord) {}
void CHALVView::TrackRulers(int, int) {}

int SnapToGrid(CHALVView*, PointRecord&) { return 0; }

bool ApplyPointConstraints(const PointLockSettings& settings, const PointRecord* entered, int enteredCount,
                           PointRecord& point) {
  // The last entered point anchors the constraint; without one the point stays as it is. A mode
  // with no branch below also leaves it alone, and z is not changed in any branch.
  if (enteredCount < 1) return false;
  const PointRecord& last = entered[enteredCount - 1];
  const std::uint32_t mode = settings.constraintWord & ~kConstraintFixedDistanceBit;
  const bool fixed = (settings.constraintWord & kConstraintFixedDistanceBit) != 0;
  const double d = settings.fixedDistance * settings.unitScale;
  const PointRecord before = point;
  if (mode == kConstraintHorizontal) {
    point.y = last.y;
    // The cursor chooses just the side. With last.x 10 and d 5, x 7 becomes 5 and x 12 becomes 15;
    // an equal x goes to the plus side.
    if (fixed) point.x = point.x < last.x ? last.x - d : last.x + d;
  } else if (mode == kConstraintVertical) {
    point.x = last.x;
    if (fixed) point.y = point.y < last.y ? last.y - d : last.y + d;
  } else if (mode == kConstraint30 || mode == kConstraint45 || mode == kConstraint60 || mode == kConstraint120 ||
             mode == kConstraint135 || mode == kConstraint150) {
    double a = mode == kConstraint30    ? 0.5235987755983
               : mode == kConstraint45  ? 0.78539816339745
               : mode == kConstraint60  ? 1.0471975511966
               : mode == kConstraint120 ? 2.0943951023932
               : mode == kConstraint135 ? 2.35619449019235
                                        : 2.6179938779915;
    // Geographic angles count from the y axis, so 30 degrees becomes 60 from the x axis.
    if (settings.geographicAngle) a = 1.5707963267949 - a;
    const double ux = std::cos(a), uy = std::sin(a);
    // t is the signed length of the cursor offset along the direction. At 45 degrees an offset of
    // (4, 0) gives about 2.83 and lands on (2, 2); a negative t lies behind the last point.
    const double t = (point.x - last.x) * ux + (point.y - last.y) * uy;
    point.x = last.x + t * ux;
    point.y = last.y + t * uy;
    if (fixed) {
      const double s = t > 0.0 ? d : -d;
      point.x = last.x + s * ux;
      point.y = last.y + s * uy;
    }
  } else if (mode == 0 && fixed) {
    double dx = 0.0, dy = 0.0, dz = 0.0, t = 0.0;
    PointDelta3D(last, point, &dx, &dy, &dz, &t);
    // With the cursor on the last point there is no direction to follow, so the previous segment
    // supplies it. With a single entered point nothing moves.
    if (t < 0.0001 && enteredCount >= 2) PointDelta3D(entered[enteredCount - 2], last, &dx, &dy, &dz, &t);
    if (t >= 0.0001) {
      // Scales the offset to the fixed length: (3, 4) has length 5, so a distance of 10 gives (6,
      // 8).
      point.x = last.x + dx / t * d;
      point.y = last.y + dy / t * d;
    }
  }
  return point.x != before.x || point.y != before.y;
}

int DrawScreenRectangle(platform::DeviceContext*, CHALVView*, PointRecord*, int) { return 0; }
void DrawPanPreview(platform::DeviceContext*, CHALVView*, PointRecord*, int) {}
void DrawCurvePreview(platform::DeviceContext*, CHALVView*, PointRecord*, int) {}
void DrawBezierPreview(platform::DeviceContext*, CHALVView*, PointRecord*, int) {}
void DrawArcPreview(platform::DeviceContext*, CHALVView*, std::uint16_t, PointRecord*, int, int) {}
void DrawEllipsePreview(platform::DeviceContext*, CHALVView*, std::uint16_t, PointRecord*, int, int) {}
void DrawParallelPreview(platform::DeviceContext*, CHALVView*, std::uint16_t, PointRecord*, int, int) {}
void DrawPerpendicularPlanePreview(std::uint16_t, platform::DeviceContext*, CHALVView*, PointRecord*, int) {}
void DrawWallPreview(platform::DeviceContext*, CHALVView*, PointRecord*, int, double) {}
