// The view's viewpoint and distance steps run through the command engine:
// in a 3-D drawing they do exactly what the step itself does, in a 2-D
// drawing nothing.

#include <gtest/gtest.h>

#include "app/halvapp.h"
#include "view/viewcommands.h"
#include "view/zoom.h"
#include "viewcmd_fixture.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;

// Checks that routing a viewpoint command id has the same effect as calling the matching CHALVZoom
// member directly. The kSteps table pairs ids with member pointers, and the tests walk it with new
// drawings for each id, so steps do not accumulate. Prepare puts a drawing into a known state, and
// ExpectSameView compares the result with a directly stepped drawing (3-D) or with a copy taken
// before routing (2-D). A ViewCommandHandler is built on the frame and stays in scope while
// RouteCommand runs.
struct StepCase {
  std::uint16_t id;
  void (CHALVZoom::*step)();
};

constexpr StepCase kSteps[] = {
    {kCmdMoveViewpointLeft, &CHALVZoom::MoveViewpointLeft},
    {kCmdMoveViewpointRight, &CHALVZoom::MoveViewpointRight},
    {kCmdMoveViewpointUp, &CHALVZoom::MoveViewpointUp},
    {kCmdMoveViewpointDown, &CHALVZoom::MoveViewpointDown},
    {kCmdIncreaseViewDistance, &CHALVZoom::IncreaseViewDistance},
    {kCmdDecreaseViewDistance, &CHALVZoom::DecreaseViewDistance},
    {kCmdRotateViewerLeft, &CHALVZoom::RotateViewerLeft},
    {kCmdRotateViewerRight, &CHALVZoom::RotateViewerRight},
    {kCmdRotateViewerUp, &CHALVZoom::RotateViewerUp},
    {kCmdRotateViewerDown, &CHALVZoom::RotateViewerDown},
    {kCmdRotateViewerClockwise, &CHALVZoom::RotateViewerClockwise},
    {kCmdRotateViewerCounterClockwise, &CHALVZoom::RotateViewerCounterClockwise},
    {kCmdIncreaseTargetDistance, &CHALVZoom::IncreaseTargetDistance},
    {kCmdDecreaseTargetDistance, &CHALVZoom::DecreaseTargetDistance},
    {kCmdMoveForward, &CHALVZoom::MoveForward},
    {kCmdMoveBackward, &CHALVZoom::MoveBackward},
};

// A view looking at a line from a point off every axis, so that every step
// changes something.
void Prepare(Drawing& d) {
  // ASSERT_EQ returns from this helper alone, which is why it must return void. On failure the
  // angles below stay unset and the calling test carries on.
  ASSERT_EQ(d.AddLine(P(0, 0, 0), P(100, 50, 20)), 1);
  ViewParameters& v = d.view().currentView;
  v.viewXAngle = 0.4;
  v.viewYAngle = 0.7;
  v.viewZAngle = 0.1;
  v.viewVRP[0] = 10.0;
  v.viewPRP[2] = -500.0;
}

// Exact equality is intended: both sides start from the same values and run the same arithmetic.
// The loop runs to 4 so that the w components are compared too.
void ExpectSameView(const ViewParameters& a, const ViewParameters& b, std::uint16_t id) {
  EXPECT_EQ(a.viewXAngle, b.viewXAngle) << id;
  EXPECT_EQ(a.viewYAngle, b.viewYAngle) << id;
  EXPECT_EQ(a.viewZAngle, b.viewZAngle) << id;
  EXPECT_EQ(a.viewZoom, b.viewZoom) << id;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.viewVRP[i], b.viewVRP[i]) << id << " target " << i;
    EXPECT_EQ(a.viewPRP[i], b.viewPRP[i]) << id << " viewer " << i;
  }
}

}  // namespace

TEST(ViewpointHandlers, ThreeDimensionalDrawingStepsThroughTheEngine) {
  for (const StepCase& c : kSteps) {
    EXPECT_TRUE(ViewCommandHandler::IsViewpointCommand(c.id)) << c.id;
    // The two id groups must stay disjoint, so a viewpoint id may not also be reported as a
    // general view command.
    EXPECT_FALSE(ViewCommandHandler::IsViewCommand(c.id)) << c.id;

    Drawing direct(false);
    Prepare(direct);
    (CHALVZoom(&direct.doc).*c.step)();

    Drawing routed(false);
    Prepare(routed);
    ViewCommandHandler handler(routed.app.frame);
    EXPECT_TRUE(routed.app.frame.RouteCommand(c.id, 0)) << c.id;
    // Exactly one step, as the step itself does it.
    ExpectSameView(routed.view().currentView, direct.view().currentView, c.id);
    // The running command is the idle one again afterwards.
    EXPECT_TRUE(routed.doc.m_wRunningCommand == kCmdSelect2D || routed.doc.m_wRunningCommand == kCmdSelect3D) << c.id;
  }
}

TEST(ViewpointHandlers, TwoDimensionalDrawingIsLeftAlone) {
  for (const StepCase& c : kSteps) {
    Drawing d(true);
    Prepare(d);
    const ViewParameters before = d.view().currentView;
    const std::uint16_t running = d.doc.m_wRunningCommand;
    ViewCommandHandler handler(d.app.frame);
    // The result is true although nothing changes: in a 2-D drawing the command is taken and
    // ignored, not passed on.
    EXPECT_TRUE(d.app.frame.RouteCommand(c.id, 0)) << c.id;
    ExpectSameView(d.view().currentView, before, c.id);
    EXPECT_EQ(d.doc.m_wRunningCommand, running) << "nothing was started for " << c.id;
  }
}

TEST(ViewpointHandlers, NoActiveViewLeavesTheStepToTheRouting) {
  Drawing d(false);
  // Without an active view the same handler declines, so RouteCommand reports false, unlike the
  // 2-D case above.
  d.app.frame.SetActiveChildView(nullptr);
  ViewCommandHandler handler(d.app.frame);
  EXPECT_FALSE(d.app.frame.RouteCommand(kCmdMoveViewpointLeft, 0));
}
