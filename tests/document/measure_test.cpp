/*
 * Checks the measuring functions by storing entities in a document and comparing lengths, arc and
 * ellipse values, size values and the smooth state with figures worked out here. Points are in
 * internal units, while the measured lengths are divided by the document's drawing unit, so most
 * expectations divide by it too. Curves are measured as chains of chords, and the helpers build
 * the same chains, because a true arc length would miss the tight tolerances. Where a measurement
 * cannot be made, outputs start at -1 to show whether they were written.
 */
#include "document/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/halvdoc.h"
#include "platform/memory/memory.h"
#include "support/appfixture.h"

namespace {

using Polyline = std::vector<PointRecord>;

constexpr double kPi = 3.14159265358979323846;

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

// A packed field read by value: the assertion macros bind references, which
// must not point at the unaligned fields of the records.
template <typename T>
T Val(T v) {
  return v;
}

double Dist(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

PointRecord BezierPoint(const PointRecord* c, double t) {
  const double s = 1.0 - t;
  // The cubic Bernstein weights. They add up to 1 for each t, so the ends fall exactly on the
  // first and last control points.
  const double w[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
  PointRecord p = P(0, 0);
  for (int i = 0; i < 4; ++i) {
    p.x += w[i] * c[i].x;
    p.y += w[i] * c[i].y;
    p.z += w[i] * c[i].z;
  }
  return p;
}

// Length of the 36-point polyline of one cubic segment.
double BezierPolylineLength(const PointRecord* control) {
  double sum = 0.0;
  // Thirty-six points make 35 chords, hence t = i / 35. Another number of points would give a
  // slightly different sum and break the 1e-9 comparison.
  for (int i = 1; i < 36; ++i) sum += Dist(BezierPoint(control, (i - 1) / 35.0), BezierPoint(control, i / 35.0));
  return sum;
}

// Length of the polyline through the ellipse (a cos t, b sin t) at 10-degree
// steps of t from t0 over sweep (degrees, a multiple of 10).
double EllipsePolylineLength(double a, double b, double t0, double sweep, int direction) {
  double sum = 0.0;
  const int steps = static_cast<int>(std::lround(sweep / 10.0));
  for (int i = 1; i <= steps; ++i) {
    // The angle is the ellipse parameter, not the direction seen from the centre; the two differ
    // between the axes when a and b differ. A direction of -1 walks clockwise, and a sweep of 270
    // gives 27 chords.
    const double u = (t0 + direction * 10.0 * (i - 1)) * kPi / 180.0;
    const double v = (t0 + direction * 10.0 * i) * kPi / 180.0;
    sum += std::hypot(a * std::cos(v) - a * std::cos(u), b * std::sin(v) - b * std::sin(u));
  }
  return sum;
}

class Measures : public ::testing::Test {
 protected:
  EntityRecord Add(unsigned type, Polyline points, float lineScale = 0.0f, std::uint8_t mark = 0,
                   std::uint8_t smooth = 0) {
    EntityRecord r{};
    r.entityType = static_cast<std::uint8_t>(type);
    r.lineScale = lineScale;
    r.mark = mark;
    r.smooth = smooth;
    char text[260] = {};
    // An EXPECT because ASSERT macros return without a value and so cannot be used in a function
    // that returns a record.
    EXPECT_EQ(doc.AppendEntityWithPoints(r, text, points.data(), static_cast<int>(points.size()), 0, 0), 1);
    EntityRecord stored;
    // The record is read back because the measuring functions find the points through the fields
    // filled in on storing, such as firstPoint.
    doc.GetEntityRecord(doc.GetEntityCount() - 1, stored);
    return stored;
  }

  double Unit() const { return doc.m_dDrawingUnit; }

  CHALVDoc doc;
};

// ---- lengths ------------------------------------------------------------------

TEST_F(Measures, LengthAlongStoredPoints) {
  struct Case {
    const char* name;
    unsigned type;
    Polyline points;
    double internal;  // expected length in internal units
  };
  // The 3-D line adds 50 in the plane and 120 in height. The five-point arrow counts only its
  // first three points, 10 + 10. The hatch gives 5 + 4, so the side of 3 back to its start is not
  // added. The circle is measured along its definition points and not around its circumference.
  const std::vector<Case> cases = {
      {"polyline in 3-D", kEntVector, {P(0, 0, 0), P(30, 40, 0), P(30, 40, 120)}, 170.0},
      {"arrow of 5 points: its head is left out", kEntArrow, {P(0, 0), P(10, 0), P(10, 10), P(9, 8), P(11, 8)}, 20.0},
      {"arrow of 2 points has no shaft", kEntArrow, {P(0, 0), P(10, 0)}, 0.0},
      {"hatch: every point", kEntHatch, {P(0, 0), P(3, 4), P(3, 0)}, 9.0},
      {"circle along its definition points", kEntCircleArc, {P(0, 0), P(5, 0), P(5, 0), P(0, 5)}, 5.0 + 0.0 + Dist(P(5, 0), P(0, 5))},
      {"single point", kEntPointMark, {P(7, 7)}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EntityRecord e = Add(c.type, c.points);
    EXPECT_NEAR(GetEntityLength(doc, e), c.internal / Unit(), 1e-12);
  }
}

TEST_F(Measures, LengthsAreInDrawingUnits) {
  const EntityRecord line = Add(kEntVector, {P(0, 0), P(100, 0)});
  // The unit is changed after the line was stored, so the conversion has to happen on measuring:
  // 100 / 10 gives 10.
  doc.m_dDrawingUnit = 10.0;
  EXPECT_DOUBLE_EQ(doc.GetEntityLength(line), 10.0);
  // Two points, centre and start, stand for a full circle, so the length is 2 * pi * 5.
  const EntityRecord arc = Add(kEntCircleArc, {P(0, 0), P(50, 0)});
  double radius = 0, start = 0, sweep = 0, length = 0;
  GetArcMeasures(doc, arc, radius, start, sweep, length);
  EXPECT_DOUBLE_EQ(radius, 5.0);
  EXPECT_NEAR(length, 10.0 * kPi, 1e-9);
  // A unit that is not positive measures in internal units.
  doc.m_dDrawingUnit = 0.0;
  EXPECT_DOUBLE_EQ(GetEntityLength(doc, line), 100.0);
}

TEST_F(Measures, LengthOfCurvesAndBeziers) {
  testsupport::ScopedApp app;
  // A curve through collinear, evenly spaced points is the straight line.
  EXPECT_NEAR(GetEntityLength(doc, Add(kEntCurve, {P(0, 0), P(10, 0), P(20, 0), P(30, 0)})), 30.0 / Unit(), 1e-9);

  const Polyline control = {P(0, 0), P(10, 20), P(30, 20), P(40, 0)};
  EXPECT_NEAR(GetEntityLength(doc, Add(kEntBezier, control)), BezierPolylineLength(control.data()) / Unit(), 1e-9);

  // Four anchors with their handles: three segments, each with the mirror
  // of the next anchor's handle as its third control point.
  const Polyline chain = {P(0, 0), P(5, 10), P(20, 0), P(25, 10), P(40, 0), P(45, -5), P(60, 0), P(70, 10)};
  double expected = 0.0;
  for (int k = 0; k < 3; ++k) {
    const PointRecord& a0 = chain[2 * k];
    const PointRecord& h0 = chain[2 * k + 1];
    const PointRecord& a1 = chain[2 * k + 2];
    const PointRecord& h1 = chain[2 * k + 3];
    // For the first segment the next anchor is (20, 0) with its handle at (25, 10), so the third
    // control point is (15, -10). Using the handle itself would bend the segment the wrong way.
    const PointRecord c[4] = {a0, h0, P(2 * a1.x - h1.x, 2 * a1.y - h1.y), a1};
    expected += BezierPolylineLength(c);
  }
  const EntityRecord bezierCurve = Add(kEntBezierCurve, chain);
  EXPECT_NEAR(GetEntityLength(doc, bezierCurve), expected / Unit(), 1e-9);
  // The chain's own points are not changed by measuring.
  PointRecord stored[8];
  doc.GetPoints(stored, 8, bezierCurve.firstPoint);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Val(stored[i].x), Val(chain[static_cast<std::size_t>(i)].x));
}

TEST_F(Measures, LengthWithoutPointsOrMemoryIsZero) {
  EntityRecord header{};
  header.entityType = kEntGridHeader;
  // The entity claims 12 points but has no first point, so the count alone must not lead to
  // reading any.
  header.firstPoint = -1;
  header.pointCount = 12;
  EXPECT_EQ(GetEntityLength(doc, header), 0.0);

  const EntityRecord line = Add(kEntVector, {P(0, 0), P(100, 0)});
  // Declared after the line is stored, since from here to the end of the test allocations fail.
  platform::ScopedAllocFailure failure;
  EXPECT_EQ(GetEntityLength(doc, line), 0.0);
}

// ---- arcs --------------------------------------------------------------------

TEST_F(Measures, ArcMeasures) {
  struct Case {
    const char* name;
    Polyline points;
    double radius;
    double start;
    double sweep;
  };
  const double tiny = 5e-8;  // radians
  // The radius comes from the centre and the second point; the third gives only the end direction,
  // so (0, 7) still ends a quarter arc of radius 5. The fourth case runs from 270 degrees across 0
  // to (4, 0). In the last case start and end almost coincide, and the arc counts as a full turn
  // instead of nearly nothing.
  const std::vector<Case> cases = {
      {"full circle", {P(1, 1), P(6, 1), P(6, 1), P(1, 6)}, 5.0, 0.0, 360.0},
      {"two-point circle", {P(1, 1), P(1, 6)}, 5.0, 90.0, 360.0},
      {"quarter arc", {P(0, 0), P(5, 0), P(0, 7), P(3, 3)}, 5.0, 0.0, 90.0},
      {"arc through 0 degrees", {P(0, 0), P(0, -4), P(4, 0), P(1, -1)}, 4.0, 270.0, 90.0},
      {"three points: the end point gives the plane", {P(0, 0), P(5, 0), P(0, 5)}, 5.0, 0.0, 90.0},
      {"sweep below 1e-7 is a full circle",
       {P(0, 0), P(5, 0), P(5 * std::cos(tiny), 5 * std::sin(tiny)), P(0, 5)},
       5.0,
       0.0,
       360.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EntityRecord e = Add(kEntCircleArc, c.points);
    double radius = -1, start = -1, sweep = -1, length = -1;
    GetArcMeasures(doc, e, radius, start, sweep, length);
    EXPECT_NEAR(radius, c.radius / Unit(), 1e-9);
    EXPECT_NEAR(start, c.start, 1e-6);
    EXPECT_NEAR(sweep, c.sweep, 1e-6);
    // Radius times the sweep in radians, so the length must agree with the two values returned
    // beside it.
    EXPECT_NEAR(length, c.radius / Unit() * c.sweep * kPi / 180.0, 1e-6);
  }
}

TEST_F(Measures, ArcInATiltedPlane) {
  // A quarter arc in the plane y = 2, radius 3.
  const EntityRecord e = Add(kEntCircleArc, {P(0, 2, 0), P(3, 2, 0), P(0, 2, 3), P(1, 2, 1)});
  double radius = 0, start = 0, sweep = 0, length = 0;
  GetArcMeasures(doc, e, radius, start, sweep, length);
  EXPECT_NEAR(radius, 3.0 / Unit(), 1e-9);
  // Accepts 90 or 270, since the sweep in a tilted plane depends on the side from which the plane
  // is seen.
  EXPECT_NEAR(std::fmin(sweep, 360.0 - sweep), 90.0, 1e-6);
}

TEST_F(Measures, ArcWithoutEnoughPointsWritesNothing) {
  // A centre alone defines no radius. The -1 values must survive, so a caller has to set its
  // variables beforehand.
  const EntityRecord e = Add(kEntCircleArc, {P(0, 0)});
  double radius = -1, start = -1, sweep = -1, length = -1;
  GetArcMeasures(doc, e, radius, start, sweep, length);
  EXPECT_EQ(radius, -1);
  EXPECT_EQ(length, -1);
}

// ---- ellipses -------------------------------------------------------------------

TEST_F(Measures, EllipseMeasures) {
  // Centre, start, end, the two entered axis points, then the two semi-axis
  // ends: a = 10 along x, b = 5 along y.
  const PointRecord centre = P(2, 3);
  // Start and end vary by case while both axes stay fixed, so the cases differ only in which part
  // of the ellipse they cover.
  auto def = [&](PointRecord start, PointRecord end) {
    return Polyline{centre, start, end, P(12, 3), P(2, 8), P(12, 3), P(2, 8)};
  };
  struct Case {
    const char* name;
    unsigned type;
    Polyline points;
    double start;
    double sweep;
    double perimeter;
  };
  // The last two cases share their points and differ only in type: from 0 degrees to 90 is a
  // quarter one way and 270 degrees the other.
  const std::vector<Case> cases = {
      {"whole ellipse", kEntEllipse, def(P(12, 3), P(12, 3)), 0.0, 360.0, EllipsePolylineLength(10, 5, 0, 360, 1)},
      {"counter-clockwise quarter", kEntEllipseArc, def(P(12, 3), P(2, 8)), 0.0, 90.0,
       EllipsePolylineLength(10, 5, 0, 90, 1)},
      {"clockwise arc between the same points", kEntEllipseArc5, def(P(12, 3), P(2, 8)), 0.0, 270.0,
       EllipsePolylineLength(10, 5, 0, 270, -1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EntityRecord e = Add(c.type, c.points);
    double a = -1, b = -1, start = -1, sweep = -1, perimeter = -1;
    GetEllipseMeasures(doc, e, a, b, start, sweep, perimeter);
    EXPECT_NEAR(a, 10.0 / Unit(), 1e-9);
    EXPECT_NEAR(b, 5.0 / Unit(), 1e-9);
    EXPECT_NEAR(start, c.start, 1e-6);
    EXPECT_NEAR(sweep, c.sweep, 1e-6);
    EXPECT_NEAR(perimeter, c.perimeter / Unit(), 1e-6);
  }
}

TEST_F(Measures, EllipseWithoutMemoryWritesNothing) {
  const EntityRecord e = Add(kEntEllipse, {P(0, 0), P(10, 0), P(10, 0), P(10, 0), P(0, 5), P(10, 0), P(0, 5)});
  double a = -1, b = -1, start = -1, sweep = -1, perimeter = -1;
  {
    platform::ScopedAllocFailure failure;
    GetEllipseMeasures(doc, e, a, b, start, sweep, perimeter);
  }
  EXPECT_EQ(a, -1);
  EXPECT_EQ(perimeter, -1);
}

// ---- size values ---------------------------------------------------------------

TEST_F(Measures, SizeParamsByType) {
  const double u = Unit();
  // Used to turn the text box by 30 degrees: its width runs 8 along that direction and its height
  // 2 at right angles to it.
  const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
  struct Case {
    const char* name;
    unsigned type;
    Polyline points;
    float lineScale;
    double a, b, c;
  };
  // What a, b and c mean depends on the type. The attribute takes its size from lineScale, the
  // bitmap ignores lineScale, and the plain line returns it as c. For the line, a is the distance
  // from the first point to the second, 5, and b from the first to the third, 12. The text arc
  // starts at 90 degrees and ends at 180, so its sweep is 90.
  const std::vector<Case> cases = {
      {"bitmap: width and height", kEntBitmap, {P(0, 0), P(4, 0), P(4, 3), P(0, 3)}, 0.5f, 4 / u, 3 / u, 0.0},
      {"text: width, height and angle",
       kEntText3D,
       {P(1, 1), P(1 + 8 * c30, 1 + 8 * s30), P(1 - 2 * s30, 1 + 2 * c30), P(0, 0), P(0, 0), P(0, 0), P(0, 0),
        P(0, 0)},
       0.0f,
       8 / u,
       2 / u,
       30.0},
      {"text arc: radius, start and sweep in degrees", kEntTextArc, {P(0, 0), P(0, 6), P(-6, 0)}, 0.0f, 6 / u, 90.0,
       90.0},
      {"attribute: its character size", kEntAttribute, {P(0, 0), P(9, 9)}, 24.0f, 0.0, 24.0 / u, 0.0},
      {"other: two distances and the line-type scale", kEntVector, {P(0, 0), P(3, 4), P(0, 0, 12)}, 2.5f, 5 / u,
       12 / u, 2.5},
      {"other with two points: the missing third adds nothing", kEntVector, {P(5, 5), P(8, 9)}, 1.0f, 5 / u, 0.0,
       1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EntityRecord e = Add(c.type, c.points, c.lineScale);
    double a = -1, b = -1, cc = -1;
    GetEntitySizeParams(doc, e, a, b, cc);
    EXPECT_NEAR(a, c.a, 1e-9);
    EXPECT_NEAR(b, c.b, 1e-9);
    // Wider than the tolerance for a and b because c can be an angle in degrees.
    EXPECT_NEAR(cc, c.c, 1e-6);
  }
}

TEST_F(Measures, SizeParamsWithoutMemoryWriteNothing) {
  const EntityRecord e = Add(kEntVector, {P(0, 0), P(3, 4)});
  double a = -1, b = -1, c = -1;
  // The entity is already stored, so only the measuring runs short of memory, and it must leave
  // all three outputs alone.
  platform::ScopedAllocFailure failure;
  GetEntitySizeParams(doc, e, a, b, c);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(c, -1);
}

// ---- smooth state ----------------------------------------------------------------

TEST_F(Measures, SelectionSmoothState) {
  EXPECT_EQ(GetSelectionSmoothState(doc), 0);  // empty drawing
  // Entity 0 stays unselected to the end, so its smooth flag must not affect any result below.
  Add(kEntVector, {P(0, 0), P(1, 0)}, 0, 0, 1);  // smooth but not selected
  EXPECT_EQ(GetSelectionSmoothState(doc), 0);
  Add(kEntVector, {P(0, 0), P(1, 0)}, 0, kMarkSelected, 0);
  EXPECT_EQ(GetSelectionSmoothState(doc), 0);  // selected, none smooth
  // Entity 1 is selected without being smooth and this one is both, which gives the mixed answer
  // 2.
  Add(kEntVector, {P(0, 0), P(1, 0)}, 0, kMarkSelected | kMarkPrevSelected, 1);
  EXPECT_EQ(GetSelectionSmoothState(doc), 2);  // some
  // Clears the mark of entity 1, leaving the smooth entity 2 as the only selected one, so the
  // answer changes from 2 to 1.
  doc.SetEntityFlags(1, 0);
  EXPECT_EQ(GetSelectionSmoothState(doc), 1);  // every selected one
}

}  // namespace
