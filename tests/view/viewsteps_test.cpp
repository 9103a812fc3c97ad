// Viewpoint, viewer and distance steps of the active view, scroll steps and
// Set Viewer Points.

#include <gtest/gtest.h>

#include <cmath>

#include "viewcmd_fixture.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;

// Calls the CHALVZoom steps directly and checks the fields they change in the active view's
// currentView. Most tests are tables of start and expected values, with a new Drawing per case so
// that one step is measured at a time. Angles are in radians, and kStep is ten degrees. Distances
// are lengths of viewPRP, the viewer vector relative to the target viewVRP, and their limits scale
// with the document's drawing unit.
constexpr double kStep = 0.17453292519943334;

// Reads three elements, so the w in viewPRP[3] does not enter the length.
double Length3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

TEST(ViewStep, AnglesStepAndWrapOnce) {
  struct Case {
    void (CHALVZoom::*step)();
    double ViewParameters::*field;
    double start;
    double expected;
  };
  // One full turn is taken off or added when the step passes it in either direction: 6.2 + 0.1745
  // = 6.3745 becomes 0.0913. Negative angles within a turn are kept, so 0 stepped right stays at
  // -0.1745.
  const Case cases[] = {
      {&CHALVZoom::MoveViewpointLeft, &ViewParameters::viewYAngle, 6.2, 6.2 + kStep - 6.2831853071796},
      {&CHALVZoom::MoveViewpointLeft, &ViewParameters::viewYAngle, 6.0, 6.0 + kStep},
      {&CHALVZoom::MoveViewpointRight, &ViewParameters::viewYAngle, -6.2, -6.2 - kStep + 6.2831853071796},
      {&CHALVZoom::MoveViewpointRight, &ViewParameters::viewYAngle, 0.0, -kStep},
      {&CHALVZoom::MoveViewpointUp, &ViewParameters::viewXAngle, 6.2, 6.2 + kStep - 6.2831853071796},
      {&CHALVZoom::MoveViewpointDown, &ViewParameters::viewXAngle, -6.0, -6.0 - kStep},
      {&CHALVZoom::RotateViewerClockwise, &ViewParameters::viewZAngle, 1.0, 1.0 + kStep},
      {&CHALVZoom::RotateViewerCounterClockwise, &ViewParameters::viewZAngle, -6.2,
       -6.2 - kStep + 6.2831853071796},
  };
  for (const Case& c : cases) {
    Drawing d(false);
    CHALVView& v = d.view();
    v.currentView.*c.field = c.start;
    (CHALVZoom(&d.doc).*c.step)();
    EXPECT_NEAR(v.currentView.*c.field, c.expected, 1e-12) << c.start;
    EXPECT_EQ(v.viewHistoryCount, 0) << "angle steps keep no history";
    EXPECT_EQ(v.drawMode, kDrawModeNormal);
  }
  // Ties the formula used in the table to a plain number, so a wrong constant cannot cancel out on
  // both sides.
  EXPECT_NEAR(6.2 + kStep - 6.2831853071796, 0.0913476, 1e-7);
}

TEST(ViewStep, StepsActOnTheActiveView) {
  Drawing d(false, 2);
  d.app.frame.SetActiveChildView(&d.view(1));
  const double start = d.view(0).currentView.viewYAngle;
  CHALVZoom(&d.doc).MoveViewpointLeft();
  // The first view must stay untouched, because the step goes to the frame's active child view and
  // not to the document's first one.
  EXPECT_DOUBLE_EQ(d.view(0).currentView.viewYAngle, start);
  EXPECT_NEAR(d.view(1).currentView.viewYAngle, start + kStep, 1e-12);
}

TEST(ViewStep, ViewDistanceKeepsAboveTheUnit) {
  struct Case {
    void (CHALVZoom::*step)();
    double distance, unit, expected;
  };
  // The view distance steps change the length by a tenth, forward and backward by a twentieth. The
  // drawing unit is the floor: 1.05 would become 0.945 and is held at 1. A viewer already inside
  // the floor is pushed out to it, as with 3 and a unit of 8.
  const Case cases[] = {
      {&CHALVZoom::DecreaseViewDistance, 1.05, 1.0, 1.0},
      {&CHALVZoom::DecreaseViewDistance, 100.0, 1.0, 90.0},
      {&CHALVZoom::IncreaseViewDistance, 100.0, 1.0, 110.0},
      {&CHALVZoom::MoveForward, 100.0, 1.0, 95.0},
      {&CHALVZoom::MoveForward, 1.02, 1.0, 1.0},
      {&CHALVZoom::MoveForward, 3.0, 8.0, 8.0},
      {&CHALVZoom::MoveBackward, 1000.0, 1.0, 1050.0},
  };
  for (const Case& c : cases) {
    Drawing d(false);
    d.doc.m_dDrawingUnit = c.unit;
    CHALVView& v = d.view();
    // With x and y zero, the vector's length is the case's distance.
    v.currentView.viewPRP[0] = 0.0;
    v.currentView.viewPRP[1] = 0.0;
    v.currentView.viewPRP[2] = -c.distance;
    (CHALVZoom(&d.doc).*c.step)();
    EXPECT_NEAR(Length3(v.currentView.viewPRP), c.expected, 1e-9) << c.distance;
    EXPECT_DOUBLE_EQ(v.currentView.viewPRP[3], 1.0) << "w stays";
  }
}

TEST(ViewStep, TargetMovesTenUnitsAlongTheLineOfSight) {
  struct Case {
    double zoom, unit;
    bool increase;
  };
  // The zoom varies to show that it does not affect the move. The length depends on the unit
  // alone, so a unit of 8 moves the target by 80.
  const Case cases[] = {{1.0, 1.0, true}, {7.5, 1.0, true}, {0.2, 2.0, false}, {3.0, 8.0, true}};
  for (const Case& c : cases) {
    Drawing d(false);
    d.doc.m_dDrawingUnit = c.unit;
    CHALVView& v = d.view();
    v.currentView.viewZoom = c.zoom;
    v.currentView.viewVRP[0] = 5.0;
    // Zoom and target were written straight into the fields, so the transform is rebuilt before
    // the eye is converted.
    v.BuildViewTransform();
    const double t0[3] = {v.currentView.viewVRP[0], v.currentView.viewVRP[1], v.currentView.viewVRP[2]};
    // The eye in world coordinates, before the step.
    PointRecord eye;
    v.ReferenceToWorld(P(v.currentView.viewPRP[0], v.currentView.viewPRP[1], v.currentView.viewPRP[2]), eye);
    // Both distances are measured from the eye as it was before the step, so the difference comes
    // from the target's movement alone.
    const double before = std::hypot(t0[0] - eye.x, t0[1] - eye.y, t0[2] - eye.z);
    CHALVZoom zoom(&d.doc);
    if (c.increase) zoom.IncreaseTargetDistance();
    else zoom.DecreaseTargetDistance();
    const double* t1 = v.currentView.viewVRP;
    EXPECT_NEAR(std::hypot(t1[0] - t0[0], t1[1] - t0[1], t1[2] - t0[2]), 10.0 * c.unit, 1e-6) << c.zoom;
    const double after = std::hypot(t1[0] - eye.x, t1[1] - eye.y, t1[2] - eye.z);
    if (c.increase) EXPECT_GT(after, before) << "away from the eye";
    else EXPECT_LT(after, before) << "toward the eye";
  }
}

TEST(ViewStep, SetViewerPointsTakesTargetAndEye) {
  Drawing d(true);
  CHALVView& v = d.view();
  // The first point is the target and the second the eye. They differ by 100 in z, which is the
  // viewer length expected below.
  const PointRecord pts[2] = {P(10, 20, 30), P(10, 20, 130)};
  EXPECT_EQ(CHALVZoom(&d.doc).SetViewerPoints(pts, 2), 1);
  EXPECT_DOUBLE_EQ(v.currentView.viewVRP[0], 10.0);
  EXPECT_DOUBLE_EQ(v.currentView.viewVRP[2], 30.0);
  EXPECT_NEAR(Length3(v.currentView.viewPRP), 100.0, 1e-9);
  EXPECT_EQ(v.currentView.viewProj, 0) << "perspective";
  EXPECT_EQ(v.forcePerspective, 0);
  EXPECT_EQ(v.cursorFeedback, 1);
}

TEST(ViewStep, SetViewerPointsWithEqualPointsKeepsTheViewerValues) {
  Drawing d(true);
  CHALVView& v = d.view();
  // Copied before the call, because the call replaces the viewer vector that the expected value is
  // built from.
  const double prp[3] = {v.currentView.viewPRP[0], v.currentView.viewPRP[1], v.currentView.viewPRP[2]};
  // The points differ by 0.005 on each axis and still count as equal, so the comparison has a
  // tolerance.
  const PointRecord pts[2] = {P(1, 2, 3), P(1.005, 2.005, 3.005)};
  EXPECT_EQ(CHALVZoom(&d.doc).SetViewerPoints(pts, 2), 1);
  EXPECT_DOUBLE_EQ(v.currentView.viewVRP[0], 1.0);
  // The old viewer vector's values, read as a world point, are the eye.
  const double expected = std::hypot(prp[0] - 1.0, prp[1] - 2.0, prp[2] - 3.0);
  EXPECT_NEAR(Length3(v.currentView.viewPRP), expected, 1e-9);
  EXPECT_EQ(v.currentView.viewProj, 0);
}

TEST(ViewStep, ScrollStepsPanByTwentyUnits) {
  struct Case {
    std::uint16_t id;
    int axis;
    double delta;
  };
  // Right and down add to the pan offset, left and up subtract. The test uses 1 - axis to check
  // that the other axis stays still.
  const Case cases[] = {{kCmdScrollStepDown, 1, 20.0},
                        {kCmdScrollStepUp, 1, -20.0},
                        {kCmdScrollStepRight, 0, 20.0},
                        {kCmdScrollStepLeft, 0, -20.0}};
  for (const Case& c : cases) {
    Drawing d;
    CHALVView& v = d.view();
    const ViewParameters before = v.currentView;
    CHALVZoom(&d.doc).ScrollViewStep(v, c.id);
    EXPECT_DOUBLE_EQ(v.currentView.panOffset[c.axis], before.panOffset[c.axis] + c.delta) << c.id;
    EXPECT_DOUBLE_EQ(v.currentView.panOffset[1 - c.axis], before.panOffset[1 - c.axis]) << c.id;
    EXPECT_EQ(v.drawMode, kDrawModeNormal);
  }
  Drawing d;
  const ViewParameters before = d.view().currentView;
  CHALVZoom(&d.doc).ScrollViewStep(d.view(), 10716);
  EXPECT_TRUE(viewcmdtest::SameParameters(before, d.view().currentView)) << "another id pans nothing";
  EXPECT_EQ(d.view().viewHistoryCount, 1) << "but the history push comes first";
}

}  // namespace
