// Perpendicular Plane: the square across the picked line.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/arcdefs.h"
#include "view/preview/previewfixture.h"

namespace previewtest {
namespace {

// Calls ComputePerpendicularPlane directly on the point buffer and reads the result back from it,
// with no completion in between. A test adds the entities to pick, Compute loads the entered
// points and runs a fresh builder, and the checks then look at buffer and count. The document must
// hold its entities before Compute, because the points are picked against them.
constexpr std::uint16_t kCmdPerpendicularPlane = 10323;

class PerpendicularPlaneTest : public PreviewTest {
 protected:
  int Compute(std::vector<PointRecord> entered, std::int32_t& count) {
    // The builder gets count by reference: two entered points become the five of a closed ring on
    // success, and a refusal leaves the number as loaded.
    count = Load(entered);
    CHALVCmdSave builder(&doc);
    return builder.ComputePerpendicularPlane(kCmdPerpendicularPlane, buffer.data(), count);
  }
};

TEST_F(PerpendicularPlaneTest, SquareOfTheSetWidthIsCentredOnThePickedPoint) {
  app.app.m_cmdOptions.perpendicularPlaneWidth = 10.0;
  AddEntity(kEntVector, {Pt(-100, 0), Pt(100, 0)});
  std::int32_t count = 0;
  // The second point is moved onto the line.
  ASSERT_EQ(Compute({Pt(0, 0), Pt(40, 3)}, count), 1);
  ASSERT_EQ(count, 5);
  EXPECT_TRUE(SamePointXYZ(buffer[0], buffer[4]));
  for (int i = 0; i < 4; ++i) {
    const PointRecord p = buffer[i];
    const PointRecord q = buffer[i + 1];
    EXPECT_NEAR(p.x, 40.0, 1e-9) << i;  // across the line
    // A corner is half a diagonal from the centre (40, 0, 0): for side 10 that is 5 * sqrt(2),
    // about 7.07.
    EXPECT_NEAR(std::hypot(p.y, p.z), 5.0 * std::sqrt(2.0), 1e-9) << i;
    EXPECT_NEAR(std::hypot(q.y - p.y, q.z - p.z), 10.0, 1e-9) << i;
  }
}

TEST_F(PerpendicularPlaneTest, OnACircleItStandsAcrossTheSegmentThere) {
  // A circle of radius 100: at its top the segment runs along x, so the
  // square is upright across x, to the circle's segment resolution.
  AddEntity(kEntCircleArc, {Pt(0, 0), Pt(100, 0), Pt(100, 0)});
  std::int32_t count = 0;
  ASSERT_EQ(Compute({Pt(100, 0), Pt(0, 100)}, count), 1);
  double minX = 1e9, maxX = -1e9;
  for (int i = 0; i < 5; ++i) {
    minX = std::min(minX, buffer[i].x);
    maxX = std::max(maxX, buffer[i].x);
  }
  const double width = app.app.m_cmdOptions.perpendicularPlaneWidth;
  // A square exactly across x has no extent in x; a tenth of the width allows for the slight tilt
  // of the segment.
  EXPECT_LT(maxX - minX, width * 0.1);
  EXPECT_NEAR((minX + maxX) / 2.0, 0.0, 5.0);
}

TEST_F(PerpendicularPlaneTest, FailsWithoutTheSameEntityUnderBothPoints) {
  AddEntity(kEntVector, {Pt(-100, 0), Pt(100, 0)});
  AddEntity(kEntVector, {Pt(-100, 100), Pt(100, 100)});
  struct Case {
    const char* name;
    std::vector<PointRecord> entered;
  };
  // The height 50 lies midway between the two lines, so that point touches neither.
  const Case cases[] = {
      {"one point", {Pt(0, 0)}},
      {"nothing under the first", {Pt(0, 50), Pt(40, 0)}},
      {"second on another line", {Pt(0, 0), Pt(40, 100)}},
  };
  for (const Case& c : cases) {
    std::int32_t count = 0;
    EXPECT_EQ(Compute(c.entered, count), 0) << c.name;
    EXPECT_EQ(count, static_cast<std::int32_t>(c.entered.size())) << c.name;
  }
}

}  // namespace
}  // namespace previewtest
