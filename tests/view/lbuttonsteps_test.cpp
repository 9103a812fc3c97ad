// The rules of the buttons that need no view: the drag test of a release,
// the Ortho Line axis and the step each command's click takes.

#include <gtest/gtest.h>

#include "view/lbuttonsteps.h"

namespace {

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 1.0, 0}; }

TEST(ButtonRules, DragTestOfARelease) {
  struct Case {
    int dx, dy;
    bool recent;
    bool drag;
  };
  const Case cases[] = {
      {2, 2, false, false},   // under 3 on both axes
      {2, 0, true, false},
      {10, 1, false, false},  // both offsets must reach 3
      {3, 3, false, true},
      {-3, -3, false, true},  // either direction
      {3, 2, false, false},
      {40, 40, true, false},  // within the click window 51 are needed
      {50, 0, true, false},
      {51, 0, true, true},    // on either axis
      {0, -60, true, true},
      {60, 60, true, true},
      {3, 3, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsButtonDrag(100, 100, 100 + c.dx, 100 + c.dy, c.recent), c.drag)
        << c.dx << "," << c.dy << " recent " << c.recent;
  }
  // A move is a drag on either axis: a handle pulled straight up or along
  // a row moves (a box needs both, as above); a click stays a click.
  const Case moves[] = {
      {10, 1, false, true}, {0, 100, false, true}, {-3, 0, false, true}, {2, 2, false, false},
      {50, 0, true, false}, {0, 51, true, true},
  };
  for (const Case& c : moves) {
    EXPECT_EQ(IsButtonDrag(100, 100, 100 + c.dx, 100 + c.dy, c.recent, DragKind::kMove), c.drag)
        << c.dx << "," << c.dy << " recent " << c.recent;
  }
}

TEST(ButtonRules, OrthoLineKeepsTheAxisOfTheLargestMove) {
  const PointRecord last = P(1, 2, 3);
  struct Case {
    PointRecord point;
    PointRecord expected;
  };
  const Case cases[] = {
      {P(5, 3, 3), P(5, 2, 3)},    // x
      {P(2, 9, 4), P(1, 9, 3)},    // y
      {P(2, 3, 10), P(1, 2, 10)},  // z
      {P(4, 5, 3), P(4, 2, 3)},    // |dx| = |dy|: x
      {P(1, 6, 7), P(1, 2, 3)},    // |dy| = |dz|, neither beats both: x
      {P(1, 2, 3), P(1, 2, 3)},    // no move
  };
  for (const Case& c : cases) {
    const PointRecord out = OrthoLinePoint(last, c.point);
    EXPECT_EQ(out.x, c.expected.x) << c.point.x << "," << c.point.y << "," << c.point.z;
    EXPECT_EQ(out.y, c.expected.y) << c.point.x << "," << c.point.y << "," << c.point.z;
    EXPECT_EQ(out.z, c.expected.z) << c.point.x << "," << c.point.y << "," << c.point.z;
  }
}

TEST(ButtonRules, StepOfEachCommandsClick) {
  struct Case {
    std::uint16_t id;
    ClickStep step;
  };
  const Case cases[] = {
      {10000, ClickStep::kSelection},   {10001, ClickStep::kSelection},  {10002, ClickStep::kNone},
      {10009, ClickStep::kNone},        {10010, ClickStep::kGeneric},    {10025, ClickStep::kGeneric},
      {10026, ClickStep::kCurve},       {10027, ClickStep::kNone},       {10028, ClickStep::kGeneric},
      {10030, ClickStep::kGeneric},     {10031, ClickStep::kNone},       {10044, ClickStep::kNone},
      {10071, ClickStep::kNone},        {10074, ClickStep::kGeneric},    {10080, ClickStep::kGeneric},
      {10170, ClickStep::kGeneric},     {10171, ClickStep::kRotation},   {10177, ClickStep::kRotation},
      {10178, ClickStep::kGeneric},     {10211, ClickStep::kOrthoLine},  {10230, ClickStep::kNone},
      {10294, ClickStep::kNone},        {10295, ClickStep::kGeneric},    {10301, ClickStep::kViewDrag},
      {10317, ClickStep::kViewDrag},    {10657, ClickStep::kViewDrag},   {10426, ClickStep::kEnterOnly},
      {10427, ClickStep::kTracePoints}, {10443, ClickStep::kGeneric},    {10459, ClickStep::kNone},
      {10604, ClickStep::kSketch},      {10618, ClickStep::kNone},       {10619, ClickStep::kGeneric},
      {10623, ClickStep::kNone},        {10707, ClickStep::kAutoTracePick}, {10708, ClickStep::kGeneric},
      {10729, ClickStep::kGeneric},     {10730, ClickStep::kNone},       {57637, ClickStep::kGeneric},
      {57636, ClickStep::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(ClickStepOf(c.id), c.step) << c.id;
}

TEST(ButtonRules, PressDragReleaseGroup) {
  for (std::uint16_t id : {10029, 10041, 10080, 10196, 10341, 10342, 10634, 10729})
    EXPECT_TRUE(IsPressDragReleaseCommand(id)) << id;
  for (std::uint16_t id : {10025, 10030, 10078, 10197, 10340, 10730}) EXPECT_FALSE(IsPressDragReleaseCommand(id)) << id;
  EXPECT_TRUE(IsHandleDragCommand(10634));
  EXPECT_FALSE(IsHandleDragCommand(10196)) << "Stretch waits for its one point";
}

TEST(ButtonRules, PendingSnapKinds) {
  ASSERT_NE(FindPendingSnap(10071), nullptr);
  EXPECT_EQ(FindPendingSnap(10071), FindPendingSnap(10374)) << "Gravity and Gravity Move";
  EXPECT_TRUE(FindPendingSnap(10377)->twoClicks);
  EXPECT_TRUE(FindPendingSnap(10319)->twoClicks);
  EXPECT_EQ(FindPendingSnap(0), nullptr);
  EXPECT_EQ(FindPendingSnap(10212), nullptr) << "the snap grid is no pending snap";
}

}  // namespace
