// The commands that cut the drawing along planes and boxes through the
// dispatch: Slice, Section Cutoff and Section Delete, Cut Plane, Plane
// Subtract and Surface Intersection; each result, and undo and redo after.

#include <gtest/gtest.h>

#include <cmath>

#include "commandfixture.h"

namespace solidtest {
namespace {

constexpr std::uint16_t kSlice = 10305;
constexpr std::uint16_t kSliceSelected = 10306;
constexpr std::uint16_t kSurfaceIntersection = 10309;
constexpr std::uint16_t kCutPlane = 10310;
constexpr std::uint16_t kPlaneSubtract = 10311;
constexpr std::uint16_t kSectionCutoff = 10312;
constexpr std::uint16_t kSectionDelete = 10313;

class CutCommands : public SolidCommandFixture {
 protected:
  std::vector<std::int32_t> OfType(unsigned type) const {
    std::vector<std::int32_t> found;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityType(e) == type) found.push_back(e);
    return found;
  }
  // The x extents of the drawing's lines, sorted.
  std::vector<std::pair<double, double>> LineSpans() const {
    std::vector<std::pair<double, double>> spans;
    for (std::int32_t e : OfType(kEntVector)) {
      const std::vector<PointRecord> pts = PointsOf(e);
      double lo = pts.front().x, hi = lo;
      for (const PointRecord& p : pts) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
      spans.push_back({lo, hi});
    }
    std::sort(spans.begin(), spans.end());
    return spans;
  }
  double PlaneArea(std::int32_t e) const {
    std::vector<PointRecord> pts = PointsOf(e);
    pts.push_back(pts.front());
    return std::fabs(PolygonArea(pts.data(), static_cast<std::int32_t>(pts.size()) - 1));
  }
};

// The plane x = 4 through a box of 10: the side point chooses the side that
// goes; with three points the side below the plane in its frame goes (here
// x > 4, the frame's normal pointing to -x). A line across the plane is cut
// too.
TEST_F(CutCommands, SliceErasesOneSideOfThePlane) {
  struct Case {
    const char* name;
    std::vector<PointRecord> points;
    double volume;
    std::pair<double, double> line;
  };
  const PointRecord p1 = P(4, 0, 0), p2 = P(4, 10, 0), p3 = P(4, 0, 10);
  const Case cases[] = {
      {"the side of x > 4 named", {p1, p2, p3, P(9, 5, 5)}, 400.0, {-5.0, 4.0}},
      {"the side of x < 4 named", {p1, p2, p3, P(1, 5, 5)}, 600.0, {4.0, 15.0}},
      {"three points: below the plane's frame", {p1, p2, p3}, 400.0, {-5.0, 4.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
    Box(P(0, 0, 0), P(10, 10, 10));
    Line(P(-5, 20, 0), P(15, 20, 0));
    const std::vector<std::string> before = Snapshot();
    ASSERT_EQ(RunPoints(kSlice, c.points), 1);
    EXPECT_TRUE(TakeMessages().empty());
    const std::vector<std::int16_t> solids = Solids();
    ASSERT_EQ(solids.size(), 2u) << "the line and the box";
    EXPECT_NEAR(VolumeOf(solids[1]), c.volume, 1e-9);
    const auto spans = LineSpans();
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].first, c.line.first, 1e-9);
    EXPECT_NEAR(spans[0].second, c.line.second, 1e-9);
    EXPECT_TRUE(Leftovers(doc).empty());
    ExpectUndoAndRedo(before);
  }
}

// Slice of the selection cuts only what is selected.
TEST_F(CutCommands, SliceOfTheSelectionLeavesTheRest) {
  Box(P(0, 0, 0), P(10, 10, 10));
  const std::int16_t other = Box(P(20, 0, 0), P(30, 10, 10));
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
    if (doc.GetEntitySolid(e) != other) doc.SetEntityFlags(e, kMarkSelected);
  doc.RebuildSelectionList();
  const std::vector<std::string> before = Snapshot();
  ASSERT_EQ(RunPoints(kSliceSelected, {P(4, 0, 0), P(4, 10, 0), P(4, 0, 10), P(29, 5, 5)}), 1);
  const std::vector<std::int16_t> solids = Solids();
  ASSERT_EQ(solids.size(), 2u);
  for (std::int16_t s : solids) EXPECT_NEAR(VolumeOf(s), s == other ? 1000.0 : 400.0, 1e-9) << s;
  ExpectUndoAndRedo(before);
}

TEST_F(CutCommands, SlicePlaneOfPointsOnALineFails) {
  Box(P(0, 0, 0), P(10, 10, 10));
  const std::vector<std::string> before = Snapshot();
  EXPECT_EQ(RunPoints(kSlice, {P(0, 0, 0), P(1, 1, 1), P(2, 2, 2)}), 0);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Command failed!\nCan not find the slice plane from the input points"});
  EXPECT_EQ(Snapshot(), before);
}

// Section Delete removes what the box holds: the top half of the box and
// the middle of a line through it.
TEST_F(CutCommands, SectionDeleteRemovesWhatTheBoxHolds) {
  Box(P(0, 0, 0), P(10, 10, 10));
  Line(P(-5, 5, 8), P(15, 5, 8));
  const std::vector<std::string> before = Snapshot();
  ASSERT_EQ(RunPoints(kSectionDelete, {P(-1, -1, 5), P(11, 11, 11)}), 1);
  EXPECT_TRUE(TakeMessages().empty());
  std::vector<std::int16_t> solids = Solids();
  ASSERT_EQ(solids.size(), 2u);
  EXPECT_NEAR(VolumeOf(solids[1]), 500.0, 1e-9);
  const auto spans = LineSpans();
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_NEAR(spans[0].second, -1.0, 1e-9);
  EXPECT_NEAR(spans[1].first, 11.0, 1e-9);
  EXPECT_TRUE(Leftovers(doc).empty());
  ExpectUndoAndRedo(before);
}

// Section Cutoff cuts along the box and keeps both sides: the pieces inside
// become one solid of their own.
TEST_F(CutCommands, SectionCutoffKeepsBothSidesAndTheInsideAsOneSolid) {
  Box(P(0, 0, 0), P(10, 10, 10));
  Line(P(-5, 5, 8), P(15, 5, 8));
  const std::vector<std::string> before = Snapshot();
  ASSERT_EQ(RunPoints(kSectionCutoff, {P(-1, -1, 5), P(11, 11, 11)}), 1);
  EXPECT_TRUE(TakeMessages().empty());
  const std::vector<std::int16_t> solids = Solids();
  ASSERT_EQ(solids.size(), 3u) << "loose lines, the part below, the part inside";
  EXPECT_NEAR(VolumeOf(solids[1]), 500.0, 1e-9);
  EXPECT_NEAR(VolumeOf(solids[2]), 500.0, 1e-9);
  EXPECT_EQ(LineSpans().size(), 3u);
  EXPECT_TRUE(Leftovers(doc).empty());
  ExpectUndoAndRedo(before);
}

// Cut Plane splits a plane along a line across it (both go, the halves
// stay); Plane Subtract cuts one plane out of another.
TEST_F(CutCommands, CutPlaneAndPlaneSubtract) {
  const std::int32_t square = Face({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0)});
  Line(P(4, -5, 0), P(4, 15, 0));
  std::vector<std::string> before = Snapshot();
  ASSERT_EQ(RunPoints(kCutPlane, {P(4, -5, 0), P(0, 0, 0)}), 1);
  EXPECT_TRUE(OfType(kEntVector).empty()) << "the cutting line goes";
  std::vector<double> areas;
  for (std::int32_t e : OfType(kEntPlane)) areas.push_back(PlaneArea(e));
  std::sort(areas.begin(), areas.end());
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_NEAR(areas[0], 40.0, 1e-9);
  EXPECT_NEAR(areas[1], 60.0, 1e-9);
  ExpectUndoAndRedo(before);
  EXPECT_GE(square, 0);

  doc.ResetDocument();
  doc.m_dDrawingUnit = 1.0;
  Face({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0)});
  Face({P(6, -5, 0), P(15, -5, 0), P(15, 15, 0), P(6, 15, 0)});
  before = Snapshot();
  ASSERT_EQ(RunPoints(kPlaneSubtract, {P(15, 15, 0), P(0, 0, 0)}), 1);
  const std::vector<std::int32_t> planes = OfType(kEntPlane);
  ASSERT_EQ(planes.size(), 1u) << "the subtracted plane goes with the piece it covered";
  EXPECT_NEAR(PlaneArea(planes[0]), 60.0, 1e-9);
  ExpectUndoAndRedo(before);
}

TEST_F(CutCommands, CutPlaneWithoutALineOrPlaneFails) {
  Face({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0)});
  const std::vector<std::string> before = Snapshot();
  EXPECT_EQ(RunPoints(kCutPlane, {P(50, 50, 0), P(0, 0, 0)}), 0);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Command failed!\nA line must be selected to cut a plane"});
  EXPECT_EQ(Snapshot(), before);
}

// Two planes crossing: the line where they meet is added, once.
TEST_F(CutCommands, SurfaceIntersectionAddsTheLineWhereTwoPlanesMeet) {
  Face({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0)});
  Face({P(5, -5, -5), P(5, 15, -5), P(5, 15, 5), P(5, -5, 5)});
  const std::vector<std::string> before = Snapshot();
  ASSERT_EQ(RunPoints(kSurfaceIntersection, {P(0, 0, 0), P(5, -5, 5)}), 1);
  const std::vector<std::int32_t> lines = OfType(kEntVector);
  ASSERT_EQ(lines.size(), 1u);
  std::vector<PointRecord> ends = PointsOf(lines[0]);
  ASSERT_EQ(ends.size(), 2u);
  if (ends[0].y > ends[1].y) std::swap(ends[0], ends[1]);
  dispatchtest::ExpectNear(ends[0], P(5, 0, 0));
  dispatchtest::ExpectNear(ends[1], P(5, 10, 0));
  EXPECT_TRUE(Leftovers(doc).empty());
  ExpectUndoAndRedo(before);
}

}  // namespace
}  // namespace solidtest
