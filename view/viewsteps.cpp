// Viewpoint and distance steps of the active view, and the scroll steps.

#include <algorithm>
#include <cmath>

#include "app/halvapp.h"
#include "core/plane.h"
#include "document/halvdoc.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

// The drawing's unit, or 1.0 without a document, so the limits and steps that use it grow with the
// drawing's scale.
double UnitScale(const CHALVDoc* doc) { return doc ? doc->m_dDrawingUnit : 1.0; }

// Length of viewPRP over x, y and z, its w left out. The steps below take it as the eye's distance
// and scale it.
double ViewerLength(const CHALVView& view) {
  const double* p = view.currentView.viewPRP;
  return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
}

// Set View and the viewer steps show the eye; the feedback of every view of
// the document goes with it.
void SetFeedback(CHALVDoc* doc, std::int32_t on) {
  for (CHALVView* v : DocumentViews(doc)) v->cursorFeedback = on;
}

}  // namespace

// Shared tail of the viewpoint steps, run after the view's parameters have changed: the transform
// must be rebuilt before the redraw that uses it, and the step draw mode holds for that one redraw
// only.
void CHALVZoom::FinishViewpointStep(CHALVView& view) {
  view.SyncProjectionCombo();
  view.BuildViewTransform();
  SetDrawMode(kDrawModeViewpointStep);
  view.RedrawView();
  SetDrawMode(kDrawModeNormal);
}

// One wrap at most: an increase above a full turn loses one turn, a
// decrease below minus a full turn gains one.
void CHALVZoom::StepAngle(double& angle, double step) {
  angle += step;
  // The comparisons are strict, so an angle of exactly kFullTurn stays as it is. The sign of the
  // step picks the limit: a decrease never wraps at the upper one.
  if (step > 0.0 && angle > kFullTurn) angle -= kFullTurn;
  if (step < 0.0 && angle < -kFullTurn) angle += kFullTurn;
}

// The member pointer picks which of the three view angles turns, so the six angle commands differ
// only in field and sign.
void CHALVZoom::AngleStep(double ViewParameters::*field, double step) {
  CHALVView* view = StepView();
  if (!view) return;
  StepAngle(view->currentView.*field, step);
  FinishViewpointStep(*view);
}

void CHALVZoom::MoveViewpointLeft() { AngleStep(&ViewParameters::viewYAngle, kViewAngleStep); }
void CHALVZoom::MoveViewpointRight() { AngleStep(&ViewParameters::viewYAngle, -kViewAngleStep); }
void CHALVZoom::MoveViewpointUp() { AngleStep(&ViewParameters::viewXAngle, kViewAngleStep); }
void CHALVZoom::MoveViewpointDown() { AngleStep(&ViewParameters::viewXAngle, -kViewAngleStep); }
void CHALVZoom::RotateViewerClockwise() { AngleStep(&ViewParameters::viewZAngle, kViewAngleStep); }
void CHALVZoom::RotateViewerCounterClockwise() { AngleStep(&ViewParameters::viewZAngle, -kViewAngleStep); }

void CHALVZoom::IncreaseViewDistance() {
  CHALVView* view = StepView();
  if (!view) return;
  // Not the exact inverse of the decrease: 100 goes to 110, and a decrease then gives 99.
  view->SetViewerDistance(ViewerLength(*view) * 1.1);
  FinishViewpointStep(*view);
}

void CHALVZoom::DecreaseViewDistance() {
  CHALVView* view = StepView();
  if (!view) return;
  // One drawing unit is the floor. With a unit of 1, a length of 1.05 would shrink to 0.945 and is
  // set to 1 instead.
  view->SetViewerDistance(std::max(ViewerLength(*view) * 0.9, UnitScale(m_pDocument)));
  FinishViewpointStep(*view);
}

void CHALVZoom::OrbitStep(int direction) {
  CHALVView* view = StepView();
  if (!view) return;
  view->RotateViewer(direction);
  FinishViewpointStep(*view);
}

void CHALVZoom::RotateViewerLeft() { OrbitStep(4); }
void CHALVZoom::RotateViewerRight() { OrbitStep(3); }
void CHALVZoom::RotateViewerUp() { OrbitStep(2); }
void CHALVZoom::RotateViewerDown() { OrbitStep(1); }

// x, y and z of the viewer vector times factor; w stays.
void CHALVZoom::ScaleViewerBy(CHALVView& view, double factor) {
  for (int i = 0; i < 3; ++i) view.currentView.viewPRP[i] *= factor;
}

void CHALVZoom::MoveForward() {
  CHALVView* view = StepView();
  if (!view) return;
  const double d = ViewerLength(*view);
  // The new length is divided by d to get a factor that keeps the direction. With a unit of 1, d =
  // 100 gives 0.95, while d = 1.02 is held at length 1. A zero length is skipped, as it would
  // divide by zero.
  if (d > 0.0) ScaleViewerBy(*view, std::max(0.95 * d, UnitScale(m_pDocument)) / d);
  FinishViewpointStep(*view);
}

void CHALVZoom::MoveBackward() {
  CHALVView* view = StepView();
  if (!view) return;
  ScaleViewerBy(*view, 1.05);
  FinishViewpointStep(*view);
}

// Changes the eye's distance by five percent first, then shifts the target along the line from the
// eye, so the eye point used below comes from the scaled viewPRP.
void CHALVZoom::StepTargetDistance(bool increase) {
  CHALVView* view = StepView();
  if (!view) return;
  const double u = UnitScale(m_pDocument);
  const double d = ViewerLength(*view);
  if (increase) ScaleViewerBy(*view, 1.05);
  else if (d > 0.0) ScaleViewerBy(*view, std::max(0.95 * d, u) / d);
  // Along the line of sight: the increase moves the target away from the
  // eye, the decrease toward it. (Taken from the eye itself, so it does
  // not depend on which way view depth counts.)
  double* vrp = view->currentView.viewVRP;
  const double* prp = view->currentView.viewPRP;
  PointRecord eye;
  view->ReferenceToWorld(PointRecord{prp[0], prp[1], prp[2], 1.0, 0}, eye);
  const double sight[3] = {vrp[0] - eye.x, vrp[1] - eye.y, vrp[2] - eye.z};
  const double dist = std::sqrt(sight[0] * sight[0] + sight[1] * sight[1] + sight[2] * sight[2]);
  // With the eye on the target, or a distance that is not finite, there is no usable direction:
  // the target stays and the view is still redrawn.
  if (dist > 0.0 && std::isfinite(dist)) {
    // sight is dist long, so sight times k is ten drawing units long at any distance. With u = 2
    // and dist = 50, k is 0.4 and the target moves 20.
    const double k = (increase ? 10.0 : -10.0) * u / dist;
    for (int i = 0; i < 3; ++i) vrp[i] += sight[i] * k;
  }
  FinishViewpointStep(*view);
}

void CHALVZoom::IncreaseTargetDistance() { StepTargetDistance(true); }
void CHALVZoom::DecreaseTargetDistance() { StepTargetDistance(false); }

void CHALVZoom::ScrollViewStep(CHALVView& view, std::uint16_t commandId) {
  view.NoteViewChanged(0);
  // The projection subtracts panOffset from each projected point, so a larger pan[0] draws the
  // picture at smaller x. It is applied after the matrix, which is why no transform is rebuilt
  // here.
  double* pan = view.currentView.panOffset;
  switch (commandId) {
    case kCmdScrollStepRight:
      pan[0] += kScrollStepUnits;
      break;
    case kCmdScrollStepLeft:
      pan[0] -= kScrollStepUnits;
      break;
    case kCmdScrollStepDown:
      pan[1] += kScrollStepUnits;
      break;
    case kCmdScrollStepUp:
      pan[1] -= kScrollStepUnits;
      break;
    default:
      return;
  }
  if (m_pDocument) m_pDocument->SetBackgroundZBufferValid(false);
  SetDrawMode(kDrawModeScrollStep);
  view.RedrawView();
  SetDrawMode(kDrawModeNormal);
  view.RepaintRulers();
}

// The first point becomes the target and the second, if there is one, the eye; otherwise the
// present viewPRP serves as the eye. Returns 0, with nothing changed, without a view or points.
int CHALVZoom::SetViewerPoints(const PointRecord* points, int count) {
  CHALVView* view = StepView();
  if (!view || !points || count < 1) return 0;
  // Two points less than 0.01 apart on every axis count as one, since they give no direction to
  // look along. A gap of 0.005 in x alone drops the second point; 0.02 keeps it.
  if (count >= 2 && std::fabs(points[0].x - points[1].x) < 0.01 && std::fabs(points[0].y - points[1].y) < 0.01 &&
      std::fabs(points[0].z - points[1].z) < 0.01)
    count = 1;
  double* vrp = view->currentView.viewVRP;
  vrp[0] = points[0].x, vrp[1] = points[0].y, vrp[2] = points[0].z;
  const double* prp = view->currentView.viewPRP;
  const PointRecord eye = count > 1 ? points[1] : PointRecord{prp[0], prp[1], prp[2], 1.0, 0};
  SetFeedback(m_pDocument, 0);
  {
    CHALVApp* app = HalvApp();
    if (app) app->BeginAnimatedWaitCursor();
    view->SetViewerPosition(eye);
    // Raised only around the transform build and cleared straight after, so later builds do not
    // run with it set.
    view->forcePerspective = 1;
    view->projectionIndex = 0;
    view->BuildViewTransform();
    view->forcePerspective = 0;
    view->SyncProjectionCombo();
    view->RedrawView();
    if (app) app->EndAnimatedWaitCursor();
  }
  SetFeedback(m_pDocument, 1);
  return 1;
}
