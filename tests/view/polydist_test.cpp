// The two distance measures and the inside test against hand-computed cases.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "view/halvview.h"
#include "view/polydist.h"

namespace {

// Checks NearestPointOnPolyline3D, NearestPointOnPolylineView and PointInViewPolygon on shapes
// small enough to work out by hand. The two nearest-point functions return a segment number, or -1
// when nothing beats the running best, and hand back the distance in best and the foot in out[0].
// A caller carries best and out from one polyline to the next and starts with a negative best,
// which stands for no distance yet. The plain tests need world points alone; the fixture adds a
// document and a view for projection and the pick list.
PointRecord P(double x, double y, double z = 0.0) {
  PointRecord p{};
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

struct Case3D {
  const char* name;
  std::vector<PointRecord> line;
  PointRecord probe;
  int segment;       // expected result
  double distance;   // expected best
  PointRecord foot;  // expected point
};

// The foot is held to the ends of a segment: for the probe (13, 4) it stays at (10, 0), hypot(3,
// 4) = 5 away. A skipped zero-length segment still keeps its number, so the hit after it is
// segment 1.
TEST(PolylineDistance, WorldMeasureHandComputedCases) {
  const Case3D cases[] = {
      {"first point nearest", {P(0, 0), P(10, 0)}, P(-3, 4), 0, 5.0, P(0, 0)},
      {"foot inside a segment", {P(0, 0), P(10, 0), P(10, 10)}, P(5, 2, 0), 0, 2.0, P(5, 0)},
      {"foot in 3-D", {P(0, 0, 0), P(0, 0, 10)}, P(3, 4, 5), 0, 5.0, P(0, 0, 5)},
      {"second segment", {P(0, 0), P(10, 0), P(10, 10)}, P(12, 6), 1, 2.0, P(10, 6)},
      {"beyond the last segment", {P(0, 0), P(10, 0)}, P(13, 4), 0, 5.0, P(10, 0)},
      {"probe on the line", {P(0, 0, 0), P(10, 10, 10)}, P(4, 4, 4), 0, 0.0, P(4, 4, 4)},
      {"zero-length segments skipped", {P(0, 0), P(0, 0), P(10, 0)}, P(6, 1), 1, 1.0, P(6, 0)},
      {"single point", {P(1, 1, 1)}, P(1, 1, 4), 0, 3.0, P(1, 1, 1)},
  };
  for (const Case3D& c : cases) {
    SCOPED_TRACE(c.name);
    // Must start afresh for each case: with the 2.0 of the second case left in place, the third,
    // at 5.0, would be refused with -1.
    double best = -1.0;
    PointRecord out[3]{};
    const int s = NearestPointOnPolyline3D(c.line.data(), static_cast<int>(c.line.size()), c.probe, out, best,
                                           false, PolylineOwner{});
    EXPECT_EQ(s, c.segment);
    EXPECT_NEAR(best, c.distance, 1e-12);
    EXPECT_NEAR(out[0].x, c.foot.x, 1e-12);
    EXPECT_NEAR(out[0].y, c.foot.y, 1e-12);
    EXPECT_NEAR(out[0].z, c.foot.z, 1e-12);
  }
}

TEST(PolylineDistance, RunningBestOnlyImprovesStrictlyAndEndsFollowThePoint) {
  const PointRecord a[] = {P(0, 0), P(10, 0)};
  const PointRecord b[] = {P(0, 4), P(10, 4)};  // as near to the probe as a
  double best = -1.0;
  PointRecord out[3]{};
  ASSERT_EQ(NearestPointOnPolyline3D(a, 2, P(5, 2), out, best, true, PolylineOwner{}), 0);
  // Line b is also 2 from the probe, so the call must leave out as line a filled it: y stays 0,
  // not 4.
  EXPECT_EQ(NearestPointOnPolyline3D(b, 2, P(5, 2), out, best, true, PolylineOwner{}), -1) << "a tie keeps the first";
  EXPECT_DOUBLE_EQ(out[0].y, 0.0);
  EXPECT_DOUBLE_EQ(out[1].x, 0.0);
  EXPECT_DOUBLE_EQ(out[2].x, 10.0);
  // Two equally near segments of one polyline: the earlier one.
  const PointRecord vee[] = {P(0, 10), P(5, 0), P(10, 10)};
  // Both arms lie 50 / sqrt(125), about 4.47, from the probe; the 2.0 left by line a would refuse
  // them both.
  best = -1.0;
  EXPECT_EQ(NearestPointOnPolyline3D(vee, 3, P(5, 10), out, best, false, PolylineOwner{}), 0);
}

class PolylineDistanceView : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
  }
  PointRecord V(const PointRecord& w) const {
    PointRecord v;
    view.WorldToView(w, v);
    return v;
  }
  // Members are built in this order and destroyed in reverse, so app outlives doc and view, and
  // doc exists before view takes its address.
  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

TEST_F(PolylineDistanceView, MeasuresInTheViewPlaneAndKeepsDepth) {
  // A segment rising in z: its view depth is interpolated at the foot.
  PointRecord line[] = {P(0, 0, 0), P(100, 0, 40)};
  // The ends are projected before the call because the call overwrites line with view coordinates.
  const PointRecord va = V(line[0]), vb = V(line[1]);
  const PointRecord probe = V(P(25, 10, 0));
  double best = -1.0;
  PointRecord out[3]{};
  ASSERT_EQ(NearestPointOnPolylineView(view, line, 2, probe.x, probe.y, out, best, true, PolylineOwner{}), 0);
  EXPECT_NEAR(best, std::fabs(probe.y - va.y), 1e-9);
  EXPECT_NEAR(out[0].x, probe.x, 1e-9);
  // The foot is 25 of 100 units along, hence the factor 0.25.
  EXPECT_NEAR(out[0].z, va.z + 0.25 * (vb.z - va.z), 1e-9);
  EXPECT_NEAR(line[1].x, vb.x, 1e-12) << "points are projected in place";
  EXPECT_NEAR(out[2].x, vb.x, 1e-12);
}

TEST_F(PolylineDistanceView, PickListRefusesEarlierPicks) {
  // The count before the entity is added is the index it will get.
  const std::int32_t e = doc.GetEntityCount();
  PointRecord pts[] = {P(0, 0), P(100, 0), P(100, 100)};
  ASSERT_EQ(doc.AddEntity(kEntVector, pts, 3, {}, 0), 1);
  doc.ClearPickList();
  ASSERT_EQ(doc.AppendPickList({e, 0, 0}), 1);
  PointRecord line[] = {P(0, 0), P(100, 0), P(100, 100)};
  double best = -1.0;
  PointRecord out[3]{};
  // Nearest to segment 0, which the list holds: segment 1 is taken instead.
  EXPECT_EQ(NearestPointOnPolyline3D(line, 3, P(50, 1), out, best, false, PolylineOwner{&doc, e, 0}), 1);
  // The foot on segment 1 is (100, 1), 50 units away, although the refused segment 0 is only 1
  // away.
  EXPECT_NEAR(out[0].x, 100.0, 1e-12);
}

TEST_F(PolylineDistanceView, InsideTestCountsCrossingsAndRefusesTheEdgeBand) {
  const PointRecord square[] = {P(0, 0), P(100, 0), P(100, 100), P(0, 100)};  // open: closed implicitly
  struct {
    PointRecord probe;
    int inside;
  } cases[] = {{P(50, 50), 1}, {P(150, 50), 0}, {P(-1, 50), 0}, {P(99, 99), 1}};
  for (const auto& c : cases) {
    const PointRecord v = V(c.probe);
    EXPECT_EQ(PointInViewPolygon(view, square, 4, v.x, v.y), c.inside) << c.probe.x << "," << c.probe.y;
  }
  // Within 0.05 view units of an edge (in view y) counts as outside.
  const PointRecord top = V(P(50, 100));
  const PointRecord bottom = V(P(50, 0));
  // View y may run either way, so the step from the top edge into the square takes its sign from
  // the bottom edge.
  const double inward = bottom.y > top.y ? 1.0 : -1.0;
  EXPECT_EQ(PointInViewPolygon(view, square, 4, top.x, top.y + inward * 0.04), 0);
  EXPECT_EQ(PointInViewPolygon(view, square, 4, top.x, top.y + inward * 0.5), 1);
}

}  // namespace
