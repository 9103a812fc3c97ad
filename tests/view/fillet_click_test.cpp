// Two lines filleted by two clicks on them, as the user does it: the arc appears, the corner is gone, and Undo brings the
// two lines back.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "clickfixture.h"
#include "core/pointbuffer.h"
#include "document/undostore.h"

namespace {

using clicktest::ClickDrawing;
using viewcmdtest::P;

constexpr std::uint16_t kCmdFillet = 10325;
constexpr std::uint16_t kCmdUndo = 57643;
constexpr std::size_t kFilletRadiusSlot = 1;
constexpr double kTolerance = 1e-6;

std::vector<PointRecord> PointsOf(CHALVDoc& doc, std::int32_t e) {
  std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
  std::int32_t n = 0;
  doc.GetEntityPoints(e, pts.data(), n);
  pts.resize(static_cast<std::size_t>(n));
  return pts;
}

TEST(FilletByClicks, TwoClicksRoundTheCornerOfTwoDrawnLines) {
  ClickDrawing c;
  c.app().m_cmdOptions.filletSize[kFilletRadiusSlot] = 20.0;
  c.d.AddLine(P(-100, 0), P(60, 0));
  c.d.AddLine(P(-100, 0), P(-100, 120));
  // As drawn by a finished command: in the history's newest step.
  FinishDrawingStep(c.doc(), 0, true);

  c.Start(kCmdFillet);
  c.Click(P(-20, 0));
  c.Click(P(-100, 60));
  ASSERT_EQ(c.doc().GetEntityCount(), 3);
  std::int32_t arcs = 0;
  for (std::int32_t e = 0; e < 3; ++e) {
    for (const PointRecord& p : PointsOf(c.doc(), e)) {
      if (c.doc().GetEntityType(e) == kEntCircleArc) continue;
      EXPECT_GT(std::hypot(p.x + 100, p.y), 20.0 - kTolerance) << "no line reaches the corner";
    }
    if (c.doc().GetEntityType(e) == kEntCircleArc) {
      ++arcs;
      const PointRecord centre = PointsOf(c.doc(), e)[0];
      EXPECT_NEAR(centre.x, -80, kTolerance);
      EXPECT_NEAR(centre.y, 20, kTolerance);
    }
  }
  EXPECT_EQ(arcs, 1);

  ASSERT_EQ(c.doc().DispatchCommand(kCmdUndo, 0), 1);
  ASSERT_EQ(c.doc().GetEntityCount(), 2);
  for (std::int32_t e = 0; e < 2; ++e) {
    EXPECT_EQ(c.doc().GetEntityType(e), kEntVector);
    const auto pts = PointsOf(c.doc(), e);
    EXPECT_NEAR(pts[0].x, -100, kTolerance) << "both lines start at the corner again";
    EXPECT_NEAR(pts[0].y, 0, kTolerance);
  }
}

}  // namespace
