// The object snaps built on picking: Intersect-1 and -2, Midpoint, Line
// Plane, the line snap of a click, the centre of gravity, the vertex snap's
// two ways of measuring, and the grid residual kept by the main frame.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../clickfixture.h"
#include "../viewcmd_fixture.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "view/lbuttonsteps.h"
#include "view/pick/snapgrid.h"
#include "view/pick/snaps.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;

// Absolute, in drawing units. It leaves room for the rounding of square roots and of trips between
// view and world.
constexpr double kTolerance = 1e-6;

// The new entity goes to the end of the store, so its index is the entity count less one. The
// points come in by value because the buffer is grown before the store writes into it.
std::int32_t Add(Drawing& d, unsigned type, std::vector<PointRecord> points) {
  // The count has to be read before the resize. Taken after it, the entity would be stored with
  // the buffer's full capacity of points.
  const auto count = static_cast<std::int32_t>(points.size());
  points.resize(PointWorkBuffer::kCapacity);  // the store writes the extents after the points
  EXPECT_EQ(d.doc.AddEntity(type, points.data(), count, std::string(), 0), 1);
  return d.doc.GetEntityCount() - 1;
}

void ExpectAt(const PointRecord& p, double x, double y, double z, const std::string& what) {
  EXPECT_NEAR(p.x, x, kTolerance) << what;
  EXPECT_NEAR(p.y, y, kTolerance) << what;
  EXPECT_NEAR(p.z, z, kTolerance) << what;
}

// The intersect snap sets this mark on a partner it has turned down, so that the next search
// passes over it. A mark left behind would keep the entity out of later searches that skip marked
// ones.
bool AnyMarked(const CHALVDoc& doc) {
  for (std::int32_t k = 0; k < doc.GetEntityCount(); ++k)
    if (doc.GetEntityFlags(k) & kMarkSkipDraw) return true;
  return false;
}

// Points in the order the store expects. For a circle or arc that is centre, start, end, with the
// sweep running counterclockwise; a start equal to the end makes a full circle.
struct Shape {
  unsigned type;
  std::vector<PointRecord> points;
};

// The probe chooses both the first entity and which crossing is returned. In the parallel case the
// probe (30, 1) is 1 from y = 0 and 4 from y = 5. Those two never cross, so the search goes on to
// x = 60, 30 away, and returns (60, 0).
TEST(Intersect1, FindsTheCrossingNearestTheProbe) {
  struct Case {
    const char* name;
    std::vector<Shape> shapes;
    PointRecord probe;
    bool found;
    PointRecord expected;
  };
  // Half the chord that y = 10 cuts from the circle of radius 50: sqrt(2500 - 100), about 48.99.
  // The two crossings lie at plus and minus this x, and the probe's side decides between them.
  const double chordX = std::sqrt(50.0 * 50.0 - 10.0 * 10.0);
  // The two circles have radius 50 and centres 60 apart, so they cross at x = 30 and y = plus or
  // minus sqrt(2500 - 900) = 40. Rows that find nothing repeat the probe as the expected point,
  // because a failed snap must leave it alone.
  const std::vector<Case> cases = {
      {"two crossing lines", {{kEntVector, {P(0, 0), P(100, 0)}}, {kEntVector, {P(50, -50), P(50, 50)}}},
       P(48, 3), true, P(50, 0)},
      {"lines that do not reach each other cross where their lines do",
       {{kEntVector, {P(0, 0), P(40, 0)}}, {kEntVector, {P(50, 10), P(50, 60)}}}, P(44, 4), true, P(50, 0)},
      {"a parallel partner is passed over for the next line",
       {{kEntVector, {P(0, 0), P(100, 0)}}, {kEntVector, {P(0, 5), P(100, 5)}}, {kEntVector, {P(60, -50), P(60, 50)}}},
       P(30, 1), true, P(60, 0)},
      {"a circle and a line",
       {{kEntCircleArc, {P(0, 0), P(50, 0), P(50, 0), P(0, 50)}}, {kEntVector, {P(-100, 10), P(100, 10)}}}, P(47, 12), true,
       P(chordX, 10)},
      {"a line and a circle",
       {{kEntCircleArc, {P(0, 0), P(50, 0), P(50, 0), P(0, 50)}}, {kEntVector, {P(-100, 10), P(100, 10)}}}, P(-chordX + 1, 10.5), true,
       P(-chordX, 10)},
      {"two circles", {{kEntCircleArc, {P(0, 0), P(50, 0), P(50, 0), P(0, 50)}}, {kEntCircleArc, {P(60, 0), P(110, 0), P(110, 0), P(60, 50)}}}, P(31, 38),
       true, P(30, 40)},
      {"two circles, the lower crossing", {{kEntCircleArc, {P(0, 0), P(50, 0), P(50, 0), P(0, 50)}}, {kEntCircleArc, {P(60, 0), P(110, 0), P(110, 0), P(60, 50)}}},
       P(31, -38), true, P(30, -40)},
      {"one circle cannot meet itself", {{kEntCircleArc, {P(0, 0), P(50, 0), P(50, 0), P(0, 50)}}}, P(49, 1), false, P(49, 1)},
      {"concentric circles never meet", {{kEntCircleArc, {P(0, 0), P(50, 0), P(50, 0), P(0, 50)}}, {kEntCircleArc, {P(0, 0), P(20, 0), P(20, 0), P(0, 20)}}},
       P(49, 1), false, P(49, 1)},
      {"an empty drawing", {}, P(5, 5), false, P(5, 5)},
  };
  // Each case gets its own drawing, so no entity, mark or pick list entry carries over from the
  // case before.
  for (const Case& c : cases) {
    Drawing d;
    for (const Shape& s : c.shapes) Add(d, s.type, s.points);
    PointRecord p = c.probe;
    EXPECT_EQ(SnapToIntersection(&d.view(), p), c.found ? 1 : 0) << c.name;
    ExpectAt(p, c.expected.x, c.expected.y, c.expected.z, c.name);
    // This must hold after a failure too. The two-click snaps tell a first click from a second by
    // the length of this list, so one entry left here would turn the next first click into a
    // second.
    EXPECT_EQ(d.doc.GetPickListCount(), 0) << c.name << ": the pick list is left empty";
    EXPECT_FALSE(AnyMarked(d.doc)) << c.name << ": no rejected partner stays marked";
  }
}

// Two things carry over between the clicks: the one entry in the pick list, which says that a
// second click is due, and the first pick, which the main frame keeps.
TEST(Intersect2, TwoClicksIntersectTheirLines) {
  Drawing d;
  const std::int32_t first = Add(d, kEntVector, {P(0, 0), P(100, 0)});
  Add(d, kEntVector, {P(70, -50), P(70, 50)});
  Add(d, kEntVector, {P(30, 10), P(30, 60)});

  // First click: the line is taken, the point stays.
  PointRecord p = P(10, 1);
  ASSERT_EQ(SnapToIntersectionOfTwoLines(&d.view(), p), 1);
  ExpectAt(p, 10, 1, 0, "the first click does not move the point");
  EXPECT_EQ(d.doc.GetPickListCount(), 1);
  EXPECT_EQ(d.app.frame.m_intersect2Snap.first.entity, first);

  // Second click, on the first line again: it is left out, and of the
  // others the nearer one (x = 30, not reaching y = 0) is taken.
  p = P(12, 0);
  // From (12, 0) the line x = 30 is nearest at its end (30, 10), about 20.6 away, while x = 70 is
  // 58 away. The line x = 30 is then extended down to y = 0, which gives (30, 0).
  ASSERT_EQ(SnapToIntersectionOfTwoLines(&d.view(), p), 1);
  ExpectAt(p, 30, 0, 0, "the second click on the first line");
  EXPECT_EQ(d.doc.GetPickListCount(), 0);

  // A third click is a first one again.
  p = P(69, 20);
  // The order of the clicks does not matter: here the vertical line x = 70 is taken first and the
  // low line second, and they meet at (70, 0).
  ASSERT_EQ(SnapToIntersectionOfTwoLines(&d.view(), p), 1);
  ExpectAt(p, 69, 20, 0, "a new first click");
  p = P(90, 1);
  ASSERT_EQ(SnapToIntersectionOfTwoLines(&d.view(), p), 1);
  ExpectAt(p, 70, 0, 0, "the vertical line with the low line");
}

TEST(Intersect2, FailuresAndOtherListCounts) {
  Drawing d;
  PointRecord p = P(1, 1);
  EXPECT_EQ(SnapToIntersectionOfTwoLines(&d.view(), p), 0) << "nothing to pick";
  Add(d, kEntVector, {P(0, 0), P(100, 0)});
  // The failed call before this one left the list empty, so this call still counts as a first
  // click. It succeeds without moving the point.
  ASSERT_EQ(SnapToIntersectionOfTwoLines(&d.view(), p), 1);
  // The only line is the first click's: the second finds no partner and
  // empties the list.
  EXPECT_EQ(SnapToIntersectionOfTwoLines(&d.view(), p), 0);
  // Emptying the list after a failed second click lets the user start again with a fresh first
  // click.
  EXPECT_EQ(d.doc.GetPickListCount(), 0);
  ExpectAt(p, 1, 1, 0, "a failed second click leaves the point");
  // Two entries: neither a first nor a second click.
  d.doc.AppendPickList({0, 0, 0});
  d.doc.AppendPickList({0, 0, 0});
  EXPECT_EQ(SnapToIntersectionOfTwoLines(&d.view(), p), 0);
}

// The middle is taken along the picked piece, not along the whole entity. For the polyline, (98,
// 30) is 2 from the segment (100, 0)-(100, 40), so the answer is (100, 20).
TEST(Midpoint, OfSegmentsAndArcs) {
  struct Case {
    const char* name;
    Shape shape;
    PointRecord probe;
    PointRecord expected;
  };
  // Coordinate of a point on the radius 50 at 45 degrees to the axes, about 35.36. The last arc
  // starts at 90 degrees and ends at 0, a sweep of 270, so its middle is at 90 + 135 = 225 degrees
  // and both coordinates are negative.
  const double diagonal = 50.0 / std::sqrt(2.0);
  // A circle of two points holds its centre and its start. With centre (10, 10) and start (10, 40)
  // the start angle is 90 degrees, so the opposite point is (10, -20).
  const Case cases[] = {
      {"a segment", {kEntVector, {P(0, 0), P(100, 0)}}, P(30, 2), P(50, 0)},
      {"the picked segment of a polyline", {kEntVector, {P(0, 0), P(100, 0), P(100, 40)}}, P(98, 30), P(100, 20)},
      {"a full circle: opposite its start", {kEntCircleArc, {P(0, 0), P(50, 0), P(50, 0)}}, P(1, 49), P(-50, 0)},
      {"a circle stored with two points", {kEntCircleArc, {P(10, 10), P(10, 40)}}, P(39, 10), P(10, -20)},
      {"a half circle from 0 to pi", {kEntCircleArc, {P(0, 0), P(50, 0), P(-50, 0)}}, P(40, 20), P(0, 50)},
      {"an arc across 0 takes the mid angle of its sweep",
       {kEntCircleArc, {P(0, 0), P(0, 50), P(50, 0)}}, P(-49, 1), P(-diagonal, -diagonal)},
  };
  for (const Case& c : cases) {
    Drawing d;
    Add(d, c.shape.type, c.shape.points);
    PointRecord p = c.probe;
    ASSERT_EQ(SnapToMidpoint(&d.view(), p), 1) << c.name;
    ExpectAt(p, c.expected.x, c.expected.y, c.expected.z, c.name);
  }
  Drawing empty;
  PointRecord p = P(3, 3);
  EXPECT_EQ(SnapToMidpoint(&empty.view(), p), 0);
  ExpectAt(p, 3, 3, 0, "nothing picked");
}

// A 3-D drawing measured in world space (no 2-D select mode).
struct WorldDrawing {
  // With the flag at 0 depth counts in the distance, so probes off the plane z = 0 pick by where
  // they really lie and not by what they cover on screen.
  WorldDrawing() : d(false) { d.app.app.m_n2DSelect = 0; }
  Drawing d;
};

// The first click takes a line and the second a face. Unlike the intersect snaps, the line is not
// extended: the crossing has to lie within both the segment and the face.
TEST(LinePlane, TheLineCrossesTheFaceItPicksSecond) {
  struct Case {
    const char* name;
    PointRecord lineStart, lineEnd;
    bool found;
    PointRecord expected;
  };
  // The slanted line runs from z = -10 to z = 10 and meets z = 0 halfway, at (10, 10, 0). A
  // crossing exactly on the face's edge counts as a hit. The last line starts at z = 5 and never
  // reaches the face.
  const Case cases[] = {
      {"through the face", P(10, 10, -20), P(10, 10, 20), true, P(10, 10, 0)},
      {"slanted through the face", P(0, 0, -10), P(20, 20, 10), true, P(10, 10, 0)},
      {"through its edge", P(50, 0, -20), P(50, 0, 20), true, P(50, 0, 0)},
      {"beside the face", P(80, 80, -20), P(80, 80, 20), false, P(0, 0, 0)},
      {"short of the face", P(10, 10, 5), P(10, 10, 20), false, P(0, 0, 0)},
  };
  for (const Case& c : cases) {
    WorldDrawing w;
    Add(w.d, kEntPlane, {P(-50, -50), P(50, -50), P(50, 50), P(-50, 50), P(-50, -50)});
    Add(w.d, kEntVector, {c.lineStart, c.lineEnd});
    PointRecord p = c.lineEnd;
    ASSERT_EQ(SnapToLinePlane(&w.d.view(), p), 1) << c.name << ": the first click takes the line";
    EXPECT_EQ(w.d.doc.GetPickListCount(), 1) << c.name;
    // A point in the face, 1 from its left edge and well away from the lines, so a result equal to
    // the probe cannot be mistaken for a crossing.
    const PointRecord probe = P(-49, 0, 0);
    p = probe;
    EXPECT_EQ(SnapToLinePlane(&w.d.view(), p), c.found ? 1 : 0) << c.name;
    // The zero points in the rows without a hit are never compared; there the probe itself must
    // come back.
    const PointRecord expected = c.found ? c.expected : probe;
    ExpectAt(p, expected.x, expected.y, expected.z, c.name);
    EXPECT_EQ(w.d.doc.GetPickListCount(), 0) << c.name;
  }
}

// The second click lies right on the line, the nearest entity of all, yet it fails because a line
// is no face. The list is emptied all the same, so the next click is a first one.
TEST(LinePlane, TheSecondClickFindsOnlyFaces) {
  WorldDrawing w;
  Add(w.d, kEntVector, {P(10, 10, -20), P(10, 10, 20)});
  PointRecord p = P(10, 10, 0);
  ASSERT_EQ(SnapToLinePlane(&w.d.view(), p), 1);
  EXPECT_EQ(SnapToLinePlane(&w.d.view(), p), 0) << "no plane to pick";
  EXPECT_EQ(w.d.doc.GetPickListCount(), 0);
}

TEST(LineSnap, AClickTakesTheNearestLineAnywhere) {
  Drawing d;
  Add(d, kEntVector, {P(0, 0), P(100, 0)});
  // The probe is built in view units because apertures are measured in them. A distance given in
  // world units would depend on the scale of the view.
  const PointRecord lineView = d.ToView(P(50, 0));
  // A probe 150 view units above the line: far beyond any aperture.
  const PointRecord probe = d.ToWorld(lineView.x, lineView.y - 150.0);
  // The routine comes from the table that clicks use and is called without an aperture, so this
  // checks the reach that a click really gets.
  const PendingSnapKind* lineSnap = FindPendingSnap(10072);
  ASSERT_NE(lineSnap, nullptr);
  PointRecord p = probe;
  ASSERT_EQ(lineSnap->routine(&d.view(), p), 1);
  EXPECT_NEAR(p.y, 0.0, kTolerance);
  EXPECT_NEAR(p.x, probe.x, 1e-3);
  // With an aperture of 20 view units the same probe finds nothing.
  p = probe;
  EXPECT_EQ(SnapToLine(&d.view(), p, 20.0), 0);
  EXPECT_EQ(p.y, probe.y);
}

TEST(PendingSnaps, EveryKindHasItsRoutine) {
  for (const std::uint16_t id : {10071, 10072, 10163, 10164, 10207, 10221, 10315, 10319, 10374, 10375, 10376, 10377,
                                 10378, 10379, 10380, 10381}) {
    const PendingSnapKind* kind = FindPendingSnap(id);
    ASSERT_NE(kind, nullptr) << id;
    EXPECT_NE(kind->routine, nullptr) << id;
  }
  // These dereferences are reached only when the loop above found each id, because a failed
  // ASSERT_NE ends the test.
  EXPECT_TRUE(FindPendingSnap(10164)->twoClicks);
  EXPECT_TRUE(FindPendingSnap(10319)->twoClicks);
  EXPECT_FALSE(FindPendingSnap(10163)->twoClicks);
}

// The six faces of the box from lo to hi as planes of one solid.
void AddBoxSolid(Drawing& d, PointRecord lo, PointRecord hi, std::int16_t solid) {
  // The outline is closed by repeating its first point. Opposite faces run the same way round, so
  // one of each pair faces into the box, and the centre of gravity must come out right without a
  // consistent outward winding.
  const auto face = [&](PointRecord a, PointRecord b, PointRecord c, PointRecord e) {
    const std::int32_t k = Add(d, kEntPlane, {a, b, c, e, a});
    d.doc.SetEntitySolid(k, solid);
  };
  const double x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
  face(P(x0, y0, z0), P(x1, y0, z0), P(x1, y1, z0), P(x0, y1, z0));
  face(P(x0, y0, z1), P(x1, y0, z1), P(x1, y1, z1), P(x0, y1, z1));
  face(P(x0, y0, z0), P(x1, y0, z0), P(x1, y0, z1), P(x0, y0, z1));
  face(P(x0, y1, z0), P(x1, y1, z0), P(x1, y1, z1), P(x0, y1, z1));
  face(P(x0, y0, z0), P(x0, y1, z0), P(x0, y1, z1), P(x0, y0, z1));
  face(P(x1, y0, z0), P(x1, y1, z0), P(x1, y1, z1), P(x1, y0, z1));
}

TEST(CenterOfGravity, OfABoxSolidAndOfSingleEntities) {
  struct Case {
    const char* name;
    PointRecord lo, hi;
  };
  // The origin lies outside the first box and inside the second. The expected centres are (11,
  // 21.5, 32) and (0, 0.5, 1).
  const Case boxes[] = {
      {"a box away from the origin", P(10, 20, 30), P(12, 23, 34)},
      {"a box around the origin", P(-1, -1, -1), P(1, 2, 3)},
  };
  for (const Case& c : boxes) {
    WorldDrawing w;
    // Something of another solid stays out of the sums.
    AddBoxSolid(w.d, P(100, 100, 100), P(110, 110, 110), 2);
    AddBoxSolid(w.d, c.lo, c.hi, 1);
    // Three faces share this corner. Whichever of them the pick takes, it leads to the same solid.
    PointRecord p = c.hi;  // a vertex of the box
    ASSERT_EQ(SnapToCenterOfGravity(&w.d.view(), p), 1) << c.name;
    ExpectAt(p, (c.lo.x + c.hi.x) / 2, (c.lo.y + c.hi.y) / 2, (c.lo.z + c.hi.z) / 2, c.name);
  }

  WorldDrawing w;
  Add(w.d, kEntVector, {P(0, 0, 0), P(10, 20, 30)});
  PointRecord p = P(10, 20, 30);
  ASSERT_EQ(SnapToCenterOfGravity(&w.d.view(), p), 1);
  ExpectAt(p, 5, 10, 15, "a two-point line alone: its middle");

  WorldDrawing circle;
  Add(circle.d, kEntCircleArc, {P(5, 5, 0), P(25, 5, 0), P(25, 5, 0)});
  p = P(25, 5, 0);
  ASSERT_EQ(SnapToCenterOfGravity(&circle.d.view(), p), 1);
  ExpectAt(p, 5, 5, 0, "a full circle alone: its centre");

  WorldDrawing plane;
  // The repeated first point must not weigh twice: a plain average of the five stored points would
  // give (16, 8) instead of (20, 10).
  Add(plane.d, kEntPlane, {P(0, 0, 0), P(40, 0, 0), P(40, 20, 0), P(0, 20, 0), P(0, 0, 0)});
  p = P(40, 20, 0);
  ASSERT_EQ(SnapToCenterOfGravity(&plane.d.view(), p), 1);
  ExpectAt(p, 20, 10, 0, "a plane of no solid: its centroid");

  WorldDrawing empty;
  p = P(1, 2, 3);
  EXPECT_EQ(SnapToCenterOfGravity(&empty.d.view(), p), 0);
  ExpectAt(p, 1, 2, 3, "nothing picked");
}

// The two vertices are placed so that each mode prefers a different one: one is 1 view unit aside
// but 400 deep, the other 30 aside at the probe's depth.
TEST(NearestVertex, MeasuresInTheViewOrInSpace) {
  // A 3-D drawing: with the 2-D select mode the vertices compare by where
  // they lie in the view, without it by their distance in space.
  Drawing d(false);
  const PointRecord probe = P(0, 0, 0);
  const PointRecord v = d.ToView(probe);
  const auto worldAt = [&](double vx, double vy, double vz) {
    const double in[3] = {vx, vy, vz};
    double out[3];
    d.view().ViewToWorld(in, out);
    return P(out[0], out[1], out[2]);
  };
  // Behind the probe in the view but far away in depth, and beside it.
  const PointRecord behind = worldAt(v.x + 1.0, v.y, v.z + 400.0);
  const PointRecord beside = worldAt(v.x + 30.0, v.y, v.z);
  // Measures from the origin, which serves as the distance to the probe only because the probe is
  // the origin.
  const auto distance = [&](const PointRecord& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); };
  // How far 400 view units of depth reach in space depends on the view, so the assumption is
  // checked before the snaps rely on it.
  ASSERT_GT(distance(behind), distance(beside)) << "the fixture needs the far vertex farther in space";
  // The other ends of both lines are put far off so that they win in neither mode.
  Add(d, kEntVector, {behind, P(1000, 1000, 1000)});
  Add(d, kEntVector, {beside, P(-1000, -1000, -1000)});

  d.app.app.m_n2DSelect = 1;
  PointRecord p = probe;
  ASSERT_EQ(SnapToNearestPoint(&d.view(), p), 1);
  ExpectAt(p, behind.x, behind.y, behind.z, "view mode");
  d.app.app.m_n2DSelect = 0;
  p = probe;
  ASSERT_EQ(SnapToNearestPoint(&d.view(), p), 1);
  ExpectAt(p, beside.x, beside.y, beside.z, "3-D distance");
}

// A move of 2 along z does not exceed the small step of 2, so the point stays at z = 0 and the 2
// is kept for the next move.
TEST(SnapGridResidual, LivesInTheMainFrame) {
  Drawing d(false);
  d.doc.m_dSnapGridSpacing = 10.0;
  d.doc.m_dSCursorStepSize = 2.0;
  // The grid snap does nothing while a selection mode is the current command, so another command
  // has to be running.
  d.doc.SetCurrentCommand(10025, 0, 0);
  PointRecord none{};
  // A call without a view empties the residual, which gives the test a known start.
  SnapToGrid(nullptr, none);
  d.view().cursorPoint = P(0, 0, 0);
  PointRecord p = P(0, 0, 2);
  SnapToGrid(&d.view(), p);
  EXPECT_EQ(p.z, 0.0);
  EXPECT_EQ(d.app.frame.m_snapResidual[2], 2.0) << "the held-back move";
  EXPECT_EQ(d.app.frame.m_snapResidual[0], 0.0);
  SnapToGrid(nullptr, none);
  EXPECT_EQ(d.app.frame.m_snapResidual[2], 0.0) << "a reset empties it";
}

}  // namespace

namespace {

using clicktest::ClickDrawing;

constexpr std::uint16_t kCmdLine = 10025;

// The pending snaps as the clicks of a running Line command apply them.
TEST(PendingSnapClicks, IntersectTwoTakesTwoClicksAndEntersTheCrossing) {
  ClickDrawing c;
  c.d.AddLine(P(0, 0), P(100, 0));
  c.d.AddLine(P(60, 10), P(60, 80));
  c.Start(kCmdLine);
  c.doc().m_engine.pendingSnap = 10164;

  c.Click(P(20, 1));
  EXPECT_TRUE(c.Entered().empty()) << "the first click only takes its line";
  EXPECT_EQ(c.doc().GetPickListCount(), 1);
  // The snap stays pending after its first click; otherwise the second click would be entered as a
  // plain point.
  EXPECT_EQ(c.doc().m_engine.pendingSnap, 10164);

  // This click is 1 from the vertical line, which ends at y = 10. The entered point is the
  // crossing of the extended line with the low line, not the place clicked.
  c.Click(P(61, 50));
  ASSERT_EQ(c.Entered().size(), 1u);
  EXPECT_NEAR(c.Entered()[0].x, 60.0, kTolerance);
  EXPECT_NEAR(c.Entered()[0].y, 0.0, kTolerance);
  EXPECT_EQ(c.doc().m_engine.pendingSnap, 0);
  EXPECT_EQ(c.doc().GetPickListCount(), 0);
}

// The snaps come in pairs that find the same point. One kind enters it into the command; the Move
// kind leaves the command's points alone and only places the cursor.
TEST(PendingSnapClicks, OneClickSnapsEnterOrOnlyMoveTheCursor) {
  struct Case {
    std::uint16_t pending;
    PointRecord click;
    bool enters;
    PointRecord expected;
  };
  const Case cases[] = {
      {10163, P(58, 3), true, P(60, 0)},     // Intersect-1
      {10207, P(20, 1), true, P(50, 0)},     // Midpoint
      {10376, P(58, 3), false, P(60, 0)},    // Intersect-1 Move
      {10379, P(20, 1), false, P(50, 0)},    // Midpoint Move
  };
  for (const Case& k : cases) {
    ClickDrawing c;
    c.d.AddLine(P(0, 0), P(100, 0));
    c.d.AddLine(P(60, 10), P(60, 80));
    c.Start(kCmdLine);
    c.doc().m_engine.pendingSnap = k.pending;
    c.Click(k.click);
    EXPECT_EQ(c.Entered().size(), k.enters ? 1u : 0u) << k.pending;
    // The cursor is checked for both kinds, since for the Move kinds it is the one place where the
    // result shows.
    EXPECT_NEAR(c.view().cursorPoint.x, k.expected.x, kTolerance) << k.pending;
    EXPECT_NEAR(c.view().cursorPoint.y, k.expected.y, kTolerance) << k.pending;
    // A one-click snap is used up by its click, whether or not it entered a point.
    EXPECT_EQ(c.doc().m_engine.pendingSnap, 0) << k.pending;
  }
}

}  // namespace
