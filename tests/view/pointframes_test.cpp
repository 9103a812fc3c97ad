// Point frames: normals of point lists, the rotation between two vectors,
// the collinearity test, the completion of short frames and the handle
// transform of the drag box.

#include "view/pointframes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/halvdoc.h"
#include "support/appfixture.h"

namespace {

// The last two fields of PointRecord are always zero here, and ExpectNear never looks at them, so
// a test passes or fails on x, y and z alone.
PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

constexpr double kTol = 1e-6;

void ExpectNear(const PointRecord& got, const PointRecord& want, const std::string& what, double tol = kTol) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

class PointFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { doc.ResetDocument(); }
  // Only the count and the given entries are written; points past the count keep their earlier
  // contents.
  void SetSelectionHandles(std::vector<PointRecord> handles) {
    CHALVDoc::SelectionHandles& h = doc.Handles();
    h.count = static_cast<std::int32_t>(handles.size());
    for (std::size_t i = 0; i < handles.size(); ++i) h.points[i] = handles[i];
  }
  // The box and its handles are set independently: the handles need not be corners of the box, as
  // the test with handles (1,1), (6,1), (6,6) in a 10 x 10 box shows.
  void SetDragBox(PointRecord minimum, PointRecord maximum, std::vector<PointRecord> handles) {
    doc.m_dragPick.box.minimum = minimum;
    doc.m_dragPick.box.maximum = maximum;
    doc.m_dragPick.box.handleCount = static_cast<std::int32_t>(handles.size());
    for (std::size_t i = 0; i < handles.size(); ++i) doc.m_dragPick.box.handles[i] = handles[i];
  }
  // Members are built in this order and destroyed in reverse, so the application object exists for
  // the whole life of the document. Keep it declared first.
  testsupport::ScopedApp app;
  CHALVDoc doc;
};

// ---- Normals -----------------------------------------------------------------------------

TEST_F(PointFrameTest, PolylineNormalOfGivenPoints) {
  struct Case {
    const char* name;
    std::vector<PointRecord> points;
    int twoD;
    int want;
    PointRecord normal;
  };
  // In 2-D the normal is the segment turned a quarter turn to the left, (-dy, dx): (0,1) gives
  // (-1,0). Z is ignored, so (3,3,0) and (3,3,5) count as one point. In 3-D the triangle's cross
  // product (0,1,0) x (1,0,0) is (0,0,-1) and gets flipped, while the upright square yields
  // (0,-16,0), which has no z part to flip and keeps its sign.
  const Case cases[] = {
      {"2-D segment along x", {P(0, 0), P(1, 0)}, 1, 1, P(0, 1, 0)},
      {"2-D skips a degenerate first segment", {P(0, 0), P(0, 0), P(0, 1)}, 1, 1, P(-1, 0, 0)},
      {"2-D every segment degenerate", {P(3, 3), P(3, 3, 5)}, 1, 0, P(0, 0, 0)},
      {"clockwise triangle turned to +z", {P(0, 0, 0), P(0, 1, 0), P(1, 0, 0)}, 0, 1, P(0, 0, 1)},
      {"upright square", {P(0, 0, 0), P(4, 0, 0), P(4, 0, 4), P(0, 0, 4)}, 0, 1, P(0, -1, 0)},
      {"two points give no plane", {P(0, 0), P(1, 1)}, 0, 0, P(0, 0, 0)},
      {"collinear points give no normal", {P(0, 0), P(1, 1), P(2, 2)}, 0, 0, P(0, 0, 0)},
  };
  for (const Case& c : cases) {
    double n[3] = {0, 0, 0};
    EXPECT_EQ(PolylineNormal(doc, c.points.data(), static_cast<int>(c.points.size()), n, c.twoD), c.want) << c.name;
    // A case that returns 0 has no normal to compare, so its last column is only a filler.
    if (c.want) ExpectNear(P(n[0], n[1], n[2]), c.normal, c.name);
  }
}

TEST_F(PointFrameTest, PolylineNormalPrefersTheSelectionHandles) {
  const PointRecord clockwise[3] = {P(0, 0, 0), P(0, 1, 0), P(1, 0, 0)};
  SetSelectionHandles({clockwise[0], clockwise[1], clockwise[2]});
  double n[3] = {0, 0, 0};
  // These points span the y-z plane, so their own 3-D normal lies along x. A result along z can
  // therefore only come from the selection handles.
  const PointRecord other[3] = {P(0, 0, 0), P(0, 0, 5), P(0, 5, 0)};
  ASSERT_EQ(PolylineNormal(doc, other, 3, n, 0), 1);
  ExpectNear(P(n[0], n[1], n[2]), P(0, 0, -1), "handle normal is not turned to +z");
  ASSERT_EQ(PolylineNormal(doc, other, 3, n, 1), 1);
  ExpectNear(P(n[0], n[1], n[2]), P(-1, 0, 0), "2-D normal of the first two handles");
}

TEST(PointFrameRotation, RotationBetweenVectors) {
  struct Case {
    const char* name;
    double a[3];
    double b[3];
  };
  // Makes both slanted vectors unit length, 0.5 + 0.5 = 1, which an orthonormal matrix needs in
  // order to carry one exactly onto the other.
  const double s = std::sqrt(0.5);
  const Case cases[] = {
      {"same vector", {1, 0, 0}, {1, 0, 0}},
      {"opposite vectors", {0, 1, 0}, {0, -1, 0}},
      {"x onto y", {1, 0, 0}, {0, 1, 0}},
      {"slanted", {s, 0, s}, {0, s, -s}},
  };
  for (const Case& c : cases) {
    double r[3][3];
    RotationBetweenVectors(c.a, c.b, r);
    for (int i = 0; i < 3; ++i) {
      // The matrix is indexed row first and multiplies a column vector; swapping the indices would
      // test the inverse rotation.
      const double image = r[i][0] * c.a[0] + r[i][1] * c.a[1] + r[i][2] * c.a[2];
      EXPECT_NEAR(image, c.b[i], kTol) << c.name << " row " << i;
      // Dot products of columns i and j: 1 on the diagonal and 0 elsewhere means that the matrix
      // neither scales nor shears.
      for (int j = 0; j < 3; ++j) {
        const double dot = r[0][i] * r[0][j] + r[1][i] * r[1][j] + r[2][i] * r[2][j];
        EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, kTol) << c.name << " orthonormal";
      }
    }
  }
  // Opposite vectors have no unique rotation axis. The result is pinned down exactly, without
  // tolerance: every coordinate changes sign, which is orthonormal but has determinant -1.
  double r[3][3];
  const double a[3] = {0, 1, 0}, b[3] = {0, -1, 0};
  RotationBetweenVectors(a, b, r);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(r[i][j], i == j ? -1.0 : 0.0) << "negative identity";
}

// ---- Collinearity and completion -----------------------------------------------------------

TEST(PointFrameCollinear, ThreePointsOnOneLineWithinATenth) {
  struct Case {
    const char* name;
    PointRecord a, b, c;
    int want;
  };
  // The third point may lie beyond the second, as (25,0) does, because the line is meant and not
  // the segment. (3,3,4) fits the diagonal in x-y and fails on z alone, where the line has 3. The
  // vertical cases have no extent in x or y to measure along.
  const Case cases[] = {
      {"on a line in x-y", P(0, 0), P(10, 0), P(25, 0), 1},
      {"off by less than 0.1", P(0, 0), P(10, 0), P(5, 0.05), 1},
      {"off by 0.5", P(0, 0), P(10, 0), P(5, 0.5), 0},
      {"space diagonal", P(0, 0, 0), P(1, 1, 1), P(3, 3, 3), 1},
      {"leaves the diagonal", P(0, 0, 0), P(1, 1, 1), P(3, 3, 4), 0},
      {"vertical line", P(0, 0, 0), P(0, 0, 5), P(0, 0, 9), 1},
      {"beside a vertical line", P(0, 0, 0), P(0, 0, 5), P(1, 0, 5), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameIsCollinear(c.a, c.b, c.c), c.want) << c.name;
}

TEST(PointFrameComplete, ShortFramesBecomeThreePoints) {
  struct Case {
    const char* name;
    std::vector<PointRecord> source;
    std::vector<PointRecord> destination;
    std::vector<PointRecord> wantSource;
    std::vector<PointRecord> wantDestination;
  };
  // A lone source gains points 10 off in x and in y. Two sources gain the corner (first x, second
  // y): (0,0) and (10,5) give (0,5). For a pair along x that corner would fall on the first point,
  // hence the separate rule. A single destination receives the source frame shifted; two
  // destinations 20 apart scale a 10 long side by 2 and turn it, taking (0,10) to (-20,0).
  const Case cases[] = {
      {"one source, one destination", {P(1, 2, 3)}, {P(0, 0, 0)},
       {P(1, 2, 3), P(11, 2, 3), P(1, 12, 3)}, {P(0, 0, 0), P(10, 0, 0), P(0, 10, 0)}},
      {"destinations within 0.001 are one", {P(0, 0), P(10, 0), P(0, 10)}, {P(5, 5), P(5.0005, 5, 0)},
       {P(0, 0), P(10, 0), P(0, 10)}, {P(5, 5), P(15, 5), P(5, 15)}},
      {"two destinations: scaled, turned triangle", {P(0, 0), P(10, 0), P(0, 10)}, {P(0, 0), P(0, 20)},
       {P(0, 0), P(10, 0), P(0, 10)}, {P(0, 0), P(0, 20), P(-20, 0)}},
      {"two sources in x-y gain a right angle", {P(0, 0), P(10, 5)}, {P(0, 0)},
       {P(0, 0), P(10, 5), P(0, 5)}, {P(0, 0), P(10, 5), P(0, 5)}},
      {"two sources along x gain a point 10 off in y", {P(0, 0), P(10, 0)}, {P(0, 0)},
       {P(0, 0), P(10, 0), P(0, 10)}, {P(0, 0), P(10, 0), P(0, 10)}},
      {"a vertical pair gains a point beside it", {P(0, 0, 0), P(0, 0, 10)}, {P(1, 1, 1)},
       {P(0, 0, 0), P(0, 0, 10), P(10, 0, 0)}, {P(1, 1, 1), P(1, 1, 11), P(11, 1, 1)}},
  };
  for (const Case& c : cases) {
    PointRecord s[3] = {}, d[3] = {};
    std::copy(c.source.begin(), c.source.end(), s);
    std::copy(c.destination.begin(), c.destination.end(), d);
    // Both counts are updated by the call, so they must be variables and are set afresh for each
    // case.
    int ns = static_cast<int>(c.source.size()), nd = static_cast<int>(c.destination.size());
    CompletePointFrames(s, ns, d, nd);
    EXPECT_EQ(ns, 3) << c.name;
    EXPECT_EQ(nd, 3) << c.name;
    for (int i = 0; i < 3; ++i) {
      ExpectNear(s[i], c.wantSource[static_cast<std::size_t>(i)], std::string(c.name) + " source");
      ExpectNear(d[i], c.wantDestination[static_cast<std::size_t>(i)], std::string(c.name) + " destination");
    }
  }
}

// ---- Handle transform --------------------------------------------------------------------

TEST_F(PointFrameTest, HandleTransformScalesByTheEnteredDistance) {
  struct Case {
    const char* name;
    bool keepScale;
    double wantLength;
  };
  const Case cases[] = {{"entered 5 apart halves the size", false, 5.0},
                        {"original scale keeps it", true, 10.0}};
  for (const Case& c : cases) {
    // Set again for each case because the transform writes a third handle into the document.
    SetDragBox(P(0, 0), P(10, 10), {P(0, 0), P(10, 0)});
    // The array is both input and output. It has eight places because the corner form of the call
    // fills them all.
    PointRecord p[8] = {P(20, 20), P(20, 25)};
    int n = 2;
    // With 1 as the fourth argument the transformed handles come back, with 0 the corners of the
    // box. Handles 10 apart and points 5 apart give a scale of 0.5; keeping the scale leaves the
    // direction of the entered points but moves the second one out to (20,30).
    BuildHandleTransform(doc, p, n, 1, c.keepScale);
    EXPECT_EQ(n, 2) << c.name;
    ExpectNear(p[0], P(20, 20), c.name);
    ExpectNear(p[1], P(20, 20 + c.wantLength), c.name);
    EXPECT_EQ(doc.m_dragPick.box.handleCount, 2) << "the count stays";
    ExpectNear(doc.m_dragPick.box.handles[2], P(0, 10), "the handles were completed");
  }
}

TEST_F(PointFrameTest, HandleTransformOfOnePointMovesTheFrame) {
  SetDragBox(P(0, 0), P(10, 10), {P(1, 1), P(6, 1), P(6, 6)});
  // Two entered points closer than 0.1 are one.
  PointRecord p[8] = {P(50, 50, 5), P(50.05, 50.02, 5.01)};
  int n = 2;
  BuildHandleTransform(doc, p, n, 1, false);
  // Two points went in and three come out, one for each handle. The frame moves by (49,49,5), from
  // handle (1,1,0) to the first entered point, so (6,1,0) lands on (55,50,5).
  ASSERT_EQ(n, 3);
  ExpectNear(p[1], P(55, 50, 5), "second handle");
  ExpectNear(p[2], P(55, 55, 5), "third handle");
}

TEST_F(PointFrameTest, HandleTransformGivesTheEightCornersOfTheDragBox) {
  SetDragBox(P(0, 0, 0), P(10, 4, 2), {P(0, 0, 0), P(10, 0, 0)});
  // The handle frame turned by a quarter turn and doubled.
  PointRecord p[8] = {P(100, 0, 0), P(100, 20, 0)};
  int n = 2;
  BuildHandleTransform(doc, p, n, 0, false);
  ASSERT_EQ(n, 8);
  // The lower face comes first, going round from the minimum corner, then the upper face in the
  // same order. The box's x edge of 10 becomes 20 along y, its y edge of 4 becomes 8 along -x and
  // its height of 2 becomes 4, so corner (10,4,2) ends at (92,20,4).
  const PointRecord want[8] = {P(100, 0, 0), P(100, 20, 0), P(92, 20, 0), P(92, 0, 0),
                               P(100, 0, 4), P(100, 20, 4), P(92, 20, 4), P(92, 0, 4)};
  for (int i = 0; i < 8; ++i) ExpectNear(p[i], want[i], "corner " + std::to_string(i));
}

}  // namespace
