// Old binary drawings merged at one, two and three target points: the
// placement by the extents or the handle points, the drawing unit, and the
// selection that Insert leaves.

#include <gtest/gtest.h>

#include <cmath>

#include "oldbinary_fixture.h"

using namespace oldbinfixture;

namespace {

constexpr double kTolerance = 1e-9;

void ExpectPoint(const PointRecord& p, double x, double y, double z, const char* what) {
  EXPECT_NEAR(p.x, x, kTolerance) << what;
  EXPECT_NEAR(p.y, y, kTolerance) << what;
  EXPECT_NEAR(p.z, z, kTolerance) << what;
}

class OldBinaryMerge : public OldBinaryTest {};

// merge_source.hw2: extents (5, 5) to (25, 15); an arc of thickness 1 and
// scale 2, then the line (5, 5) to (25, 15).
TEST_F(OldBinaryMerge, TargetPointsPlaceTheExtents) {
  struct Case {
    const char* name;
    std::vector<PointRecord> targets;
    PointRecord lineStart, lineEnd;
    float thickness, scale;
  };
  const Case cases[] = {
      // One target: moved so the lower left corner lands on it.
      {"one", {{100, 100, 0, 0, 0}}, {100, 100, 0, 0, 0}, {120, 110, 0, 0, 0}, 1.0f, 2.0f},
      // Two targets twice the width apart, upward: doubled and turned a
      // quarter turn, curve pens doubled too.
      {"two", {{0, 0, 0, 0, 0}, {0, 40, 0, 0, 0}}, {0, 0, 0, 0, 0}, {-20, 40, 0, 0, 0}, 2.0f, 4.0f},
      // Three targets: the drawing stands up in the x-z plane.
      {"three", {{0, 0, 0, 0, 0}, {20, 0, 0, 0, 0}, {20, 0, 10, 0, 0}}, {0, 0, 0, 0, 0}, {20, 0, 10, 0, 0}, 1.0f, 2.0f},
  };
  for (const Case& c : cases) {
    CHALVDoc& d = doc;
    d.ResetDocument();
    d.m_dDrawingUnit = 1.0;
    ASSERT_EQ(Read(d, Fixture("merge_source.hw2"), kCmdMerge, c.targets.data(), static_cast<int>(c.targets.size())),
              OldBinaryReadStatus::kComplete)
        << c.name;
    ASSERT_EQ(d.GetEntityCount(), 2) << c.name;
    const std::vector<PointRecord> line = Points(d, 1);
    ExpectPoint(line[0], c.lineStart.x, c.lineStart.y, c.lineStart.z, c.name);
    ExpectPoint(line[1], c.lineEnd.x, c.lineEnd.y, c.lineEnd.z, c.name);
    const EntityRecord arc = Entity(d, 0);
    EXPECT_FLOAT_EQ(arc.lineThickness, c.thickness) << c.name;
    EXPECT_FLOAT_EQ(arc.lineScale, c.scale) << c.name;
    EXPECT_EQ(arc.mark & kMarkSelected, 0) << "Merge leaves nothing selected";
    EXPECT_TRUE(d.IsModified()) << "a merge that added entities changed the drawing";
  }
}

TEST_F(OldBinaryMerge, HandlePointLandsOnTheTargetAtUnchangedSize) {
  const PointRecord target{0, 0, 0, 0, 0};
  ASSERT_EQ(Read(doc, Fixture("merge_handles.hw2"), kCmdInsertWithHandles, &target, 1),
            OldBinaryReadStatus::kComplete);
  ASSERT_EQ(doc.GetEntityCount(), 1);
  const std::vector<PointRecord> line = Points(doc, 0);
  ExpectPoint(line[0], -10, -5, 0, "start");
  ExpectPoint(line[1], 10, 5, 0, "end");
  EXPECT_EQ(Entity(doc, 0).mark & kMarkSelected, kMarkSelected) << "the insert leaves its entities selected";
}

TEST_F(OldBinaryMerge, DrawingUnitAfterTheExtentsScalesToTheDocumentsUnit) {
  const PointRecord target{100, 100, 0, 0, 0};
  ASSERT_EQ(Read(doc, Fixture("merge_unit.hw2"), kCmdMerge, &target, 1), OldBinaryReadStatus::kComplete);
  const std::vector<PointRecord> line = Points(doc, 0);
  ExpectPoint(line[0], 100, 100, 0, "corner on the target");
  ExpectPoint(line[1], 102, 101, 0, "a tenth of the size");
}

TEST_F(OldBinaryMerge, OpenWithoutTargetsKeepsCoordinatesAndTakesTheUnit) {
  ASSERT_EQ(Read(doc, Fixture("merge_unit.hw2")), OldBinaryReadStatus::kComplete);
  EXPECT_DOUBLE_EQ(doc.m_dDrawingUnit, 10.0);
  const std::vector<PointRecord> line = Points(doc, 0);
  ExpectPoint(line[0], 5, 5, 0, "start");
  ExpectPoint(line[1], 25, 15, 0, "end");
  EXPECT_FALSE(doc.IsModified());
}

}  // namespace

TEST_F(OldBinaryMerge, AnArcWhoseFittedEndOverflowsEndsTheRead) {
  // Extents 1e-10 wide merged onto targets 10 apart: the arc of radius
  // 1e150 comes to 1e161, whose square no double holds, so fitting its end
  // to the radius gave no number; the arc was taken with it. Now the read
  // stops there as at any point no drawer could place, keeping the line.
  Builder b;
  b.Header(1000, 4, 8).Head(1200, 32).Put(0.0).Put(0.0).Put(1e-10).Put(1e-10);
  b.Line(0, 0, 1, 1);
  b.Head(16, 30).Put<std::int16_t>(3).Put<std::int16_t>(1);
  for (int i = 0; i < 5; ++i) b.Put<std::int16_t>(0);
  b.Put(1.0).Put(2.0).Put(0.0).Put(1e150).Put(0.0).Put(0.0).Put(0.0).Put(1e150);
  b.End();
  const PointRecord targets[2] = {{1, 2, 0, 0, 0}, {11, 2, 0, 0, 0}};
  EXPECT_EQ(Read(doc, b.bytes, kCmdMerge, targets, 2), OldBinaryReadStatus::kIncomplete);
  ASSERT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(Entity(doc, 0).entityType, kEntVector);
  for (const PointRecord& p : Points(doc, 0)) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p.x;
}
