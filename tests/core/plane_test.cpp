#include "core/plane.h"

#include <gtest/gtest.h>

#include "support/points.h"

#include <cmath>
#include <vector>

namespace {

using testsupport::Pt;

// A point list with one spare record after the count, filled with a marker
// so that tests can see whether a function wrote there.
struct PointList {
  std::vector<PointRecord> points;
  int count;

  PointList(std::initializer_list<PointRecord> pts)
      : points(pts), count(static_cast<int>(pts.size())) {
    points.push_back(Pt(-999, -999, -999, -999, 0xAB));
  }
  PointRecord* data() { return points.data(); }
  const PointRecord& spare() const { return points[count]; }
};

void ExpectPointNear(const PointRecord& expected, const PointRecord& actual,
                     double tol) {
  EXPECT_NEAR(expected.x, actual.x, tol);
  EXPECT_NEAR(expected.y, actual.y, tol);
  EXPECT_NEAR(expected.z, actual.z, tol);
}

// ---- angles and distances -----------------------------------------------

TEST(PlaneGeometry, VectorAngleUsesTheDecimalFullTurn) {
  struct Case {
    double dx, dy, expected;
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, 0, 0},
      {0, 1, std::atan2(1.0, 0.0)},
      {-1, 0, std::atan2(0.0, -1.0)},
      {0, -1, std::atan2(-1.0, 0.0) + 6.2831853071796},
      {1, -1, std::atan2(-1.0, 1.0) + 6.2831853071796},
      {-0.0, -0.0, 0},
  };
  for (const Case& c : cases) {
    double out = -1;
    EXPECT_EQ(VectorAngle(c.dx, c.dy, &out), c.expected) << c.dx << "," << c.dy;
    EXPECT_EQ(out, c.expected);
  }
}

TEST(PlaneGeometry, SweepAngle) {
  struct Case {
    double a, b, expected;
  };
  const double h = 3.1415926535898;
  const Case cases[] = {
      {1.5 * h, 0.5 * h, 0.5 * h - 1.5 * h + 6.2831853071796},
      {0.3, 0.3, 0},
      {0.25, 1.0, 0.75},
      {-1.0, 6.2831853071796, 6.2831853071796 + 1.0 - 6.2831853071796},
  };
  for (const Case& c : cases) {
    double out = -1;
    EXPECT_EQ(SweepAngle(c.a, c.b, &out), c.expected) << c.a << " -> " << c.b;
    EXPECT_EQ(out, c.expected);
  }
  EXPECT_NEAR(SweepAngle(1.5 * h, 0.5 * h, nullptr), h, 1e-12);
}

TEST(PlaneGeometry, Deltas) {
  double dx, dy, dz, d;
  EXPECT_EQ(Delta2D(1, 1, 4, 5, &dx, &dy, &d), &d);
  EXPECT_EQ(dx, 3);
  EXPECT_EQ(dy, 4);
  EXPECT_EQ(d, 5);
  Delta2D(2, 2, 2, 2, &dx, &dy, &d);
  EXPECT_EQ(d, 0);

  EXPECT_EQ(Delta3D(0, 0, 0, 2, 3, 6, &dx, &dy, &dz, &d), &d);
  EXPECT_EQ(d, 7);
  EXPECT_EQ(PointDelta3D(Pt(1, 1, 1), Pt(3, 4, 7), &dx, &dy, &dz, &d), &d);
  EXPECT_EQ(dx, 2);
  EXPECT_EQ(dy, 3);
  EXPECT_EQ(dz, 6);
  EXPECT_EQ(d, 7);
}

// ---- segment intersections ----------------------------------------------

struct LineCase {
  const char* name;
  double x1, y1, x2, y2, x3, y3, x4, y4;
  int overlap;
  int code;
  double x, y;  // expected point when code >= 0
};

TEST(PlaneGeometry, IntersectLines2DCodes) {
  const LineCase cases[] = {
      {"cross in the middle", 0, 0, 10, 0, 5, -5, 5, 5, 0, 1, 5, 0},
      {"at P2 and P3", 0, 0, 10, 0, 10, 0, 10, 5, 0, 13, 10, 0},
      {"at P1 and P4", 0, 0, 10, 10, 5, -5, 0, 0, 0, 1 + 2 + 16, 0, 0},
      {"within the 0.012 end tolerance", 0, 0, 10, 0, 10.011, -5, 10.011, 5, 0,
       5, 10.011, 0},
      {"outside segment 2", 0, 0, 10, 0, 20, -5, 20, 5, 0, 0, 20, 0},
      {"outside segment 1 beyond tolerance", 0, 0, 10, 0, 10.013, -5, 10.013, 5,
       0, 0, 10.013, 0},
      {"parallel", 0, 0, 10, 0, 0, 1, 10, 1, 0, -1, 0, 0},
      {"degenerate first segment", 0, 0, 5e-7, 4e-7, 0, -1, 0, 1, 0, -1, 0, 0},
      {"degenerate second segment", 0, -1, 0, 1, 3, 3, 3, 3 + 9e-7, 0, -1, 0, 0},
      {"vertical and diagonal", 2, -10, 2, 10, 0, 0, 4, 4, 0, 1, 2, 2},
      {"overlapping collinear", 0, 0, 10, 0, 5, 0, 15, 0, 1, -13, 0, 0},
      {"collinear apart", 0, 0, 10, 0, 20, 0, 30, 0, 1, -1, 0, 0},
      {"collinear vertical, compared in y", 3, 0, 3, 10, 3, 10, 3, 4, 1,
       -(1 + 4 + 8 + 16), 0, 0},
      {"collinear without the flag is parallel", 0, 0, 10, 0, 5, 0, 15, 0, 0, -1,
       0, 0},
      {"not collinear with the flag crosses as usual", 0, 0, 10, 0, 5, -5, 5, 5,
       1, 1, 5, 0},
  };
  for (const LineCase& c : cases) {
    double x = -77, y = -77;
    EXPECT_EQ(IntersectLines2D(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4,
                               &x, &y, c.overlap),
              c.code)
        << c.name;
    if (c.code >= 0) {
      EXPECT_NEAR(x, c.x, 1e-12) << c.name;
      EXPECT_NEAR(y, c.y, 1e-12) << c.name;
    }
  }
}

TEST(PlaneGeometry, IntersectLines2DRejectsFarCrossingOfNearlyParallelLines) {
  // det is above 1e-10 but the crossing lies some 1e13 away.
  double x, y;
  EXPECT_EQ(IntersectLines2D(0, 0, 1e4, 0, 0, 1, 1e4, 1 + 1e-9, &x, &y, 0), -1);
}

TEST(PlaneGeometry, IntersectLines2DPreciseCodes) {
  const LineCase cases[] = {
      {"cross in the middle", 0, 0, 10, 0, 5, -5, 5, 5, 0, 1, 5, 0},
      {"at the larger end of 1 and the smaller of 2", 0, 0, 10, 0, 10, 0, 20,
       -5, 0, 1 + 4 + 8, 10, 0},
      {"reversed second segment: bit 8 names its smaller end", 0, 0, 10, 0, 20,
       -5, 10, 0, 0, 1 + 4 + 8, 10, 0},
      {"reversed first segment touching at a shared end", 10, 0, 0, 0, 0, 0, -3,
       4, 0, 1 + 4 + 8, 0, 0},
      {"outside segment 2", 0, 0, 10, 0, 20, -5, 21, 5, 0, 0, 20.5, 0},
      {"diagonals", 0, 0, 10, 10, 0, 10, 10, 0, 0, 1, 5, 5},
      {"first vertical: segment 2 is the reference", 5, -5, 5, 5, 0, 0, 10, 0,
       0, 1, 5, 0},
      {"parallel", 0, 0, 10, 0, 0, 1, 10, 1, 0, -1, 0, 0},
      {"both vertical apart", 0, 0, 0, 10, 1, 0, 1, 10, 1, -1, 0, 0},
      {"both vertical collinear", 0, 0, 0, 10, 0, 5, 0, 15, 1, -(1 + 4 + 8), 0,
       0},
      {"collinear overlap", 0, 0, 10, 0, 5, 0, 15, 0, 1, -13, 0, 0},
      {"collinear touching ends count", 0, 0, 10, 0, 10, 0, 20, 0, 1,
       -(1 + 4 + 8), 0, 0},
      {"collinear apart", 0, 0, 10, 0, 20, 0, 30, 0, 1, -1, 0, 0},
      {"tiny but non-zero segment is used", 0, 0, 1e-7, 0, 5e-8, -1, 5e-8, 1, 0,
       1, 5e-8, 0},
      {"zero segment", 1, 1, 1, 1, 0, -1, 0, 1, 0, -1, 0, 0},
  };
  for (const LineCase& c : cases) {
    double x = -77, y = -77;
    EXPECT_EQ(IntersectLines2DPrecise(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4,
                                      c.y4, &x, &y, c.overlap),
              c.code)
        << c.name;
    if (c.code >= 0) {
      EXPECT_NEAR(x, c.x, 1e-12) << c.name;
      EXPECT_NEAR(y, c.y, 1e-12) << c.name;
    }
  }
}

TEST(PlaneGeometry, IntersectLines2DPreciseSnapsToAxisLines) {
  // A vertical first segment at an awkward x and a horizontal second one:
  // the crossing takes their exact coordinates.
  double x, y;
  EXPECT_EQ(IntersectLines2DPrecise(0.1, -3, 0.1, 7.3, -2.7, 0.3, 9.1, 0.3, &x,
                                    &y, 0),
            1);
  EXPECT_EQ(x, 0.1);
  EXPECT_EQ(y, 0.3);
}

TEST(PlaneGeometry, IntersectLines2DPreciseSegmentAcrossButShortOfTheOther) {
  // Segment 2 stands across segment 1 but ends before reaching it: the lines
  // cross at (5, 0), outside segment 2.
  double x, y;
  EXPECT_EQ(IntersectLines2DPrecise(0, 0, 10, 0, 5, 5, 5, 10, &x, &y, 0), 0);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 0);
  // The same seen from a vertical first segment.
  EXPECT_EQ(IntersectLines2DPrecise(5, 5, 5, 10, 0, 0, 10, 0, &x, &y, 0), 0);
  // Touching at the end of the standing segment counts, with its end bit
  // (the lower end along y of segment 2: bit 8).
  EXPECT_EQ(IntersectLines2DPrecise(0, 0, 10, 0, 5, 0, 5, 10, &x, &y, 0),
            1 + 8);
}

// ---- projection and offset ----------------------------------------------

TEST(PlaneGeometry, ProjectPointOnSegment2D) {
  struct Case {
    double x1, y1, x2, y2, px, py;
    int code;
    double fx, fy;
  };
  const Case cases[] = {
      {0, 0, 10, 0, 5, 3, 1, 5, 0},
      {0, 0, 10, 0, -2, 3, 0, -2, 0},
      {0, 0, 10, 0, 0, 7, 2, 0, 0},
      {0, 0, 10, 0, 10, -7, 3, 10, 0},
      {0, 0, 10, 0, 12, 1, 0, 12, 0},
      {10, 0, 0, 0, 5, 3, 1, 5, 0},    // reversed direction
      {1, 0, 1, 10, 4, 3, 1, 1, 3},    // vertical
      {1, 10, 1, 0, 4, -3, 0, 1, -3},  // vertical, below both ends
      {0, 0, 4, 4, 0, 4, 1, 2, 2},     // diagonal
      {0, 0, 4, 4, 6, 6, 0, 6, 6},
      {3, 3, 3, 3, 9, 9, 1, 3, 3},     // zero segment
  };
  for (const Case& c : cases) {
    double fx = -77, fy = -77;
    EXPECT_EQ(ProjectPointOnSegment2D(c.x1, c.y1, c.x2, c.y2, c.px, c.py, &fx,
                                      &fy),
              c.code)
        << c.px << "," << c.py << " on " << c.x1 << "," << c.y1 << "-" << c.x2
        << "," << c.y2;
    EXPECT_NEAR(fx, c.fx, 1e-12);
    EXPECT_NEAR(fy, c.fy, 1e-12);
  }
}

TEST(PlaneGeometry, OffsetPointFromLine) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2, px, py, rx, ry, d;
    double x, y;
  };
  const double s = 2.0 / std::sqrt(2.0);
  const Case cases[] = {
      {"horizontal, reference below", 0, 0, 10, 0, 5, 0, 3, -1, 2, 5, -2},
      {"horizontal, reference on the line goes down", 0, 0, 10, 0, 5, 0, 3, 0,
       2, 5, -2},
      {"horizontal, reference above", 0, 0, 10, 0, 5, 0, 3, 1, 2, 5, 2},
      {"vertical, reference left", 4, 0, 4, 10, 4, 5, 0, 0, 3, 1, 5},
      {"vertical, reference right", 4, 0, 4, 10, 4, 5, 9, 0, 3, 7, 5},
      {"diagonal, reference upper left", 0, 0, 10, 10, 5, 5, 0, 10, 2, 5 - s,
       5 + s},
      {"diagonal, reference lower right", 0, 0, 10, 10, 5, 5, 10, 0, 2, 5 + s,
       5 - s},
  };
  for (const Case& c : cases) {
    double x, y;
    OffsetPointFromLine(c.x1, c.y1, c.x2, c.y2, c.px, c.py, c.rx, c.ry, c.d, &x,
                        &y);
    EXPECT_NEAR(x, c.x, 1e-12) << c.name;
    EXPECT_NEAR(y, c.y, 1e-12) << c.name;
  }
}

TEST(PlaneGeometry, RotatePoints2DAndTriangleArea) {
  PointRecord pts[2] = {Pt(2, 1, 7, 0, 3), Pt(1, 1, -1)};
  EXPECT_EQ(RotatePoints2D(pts, 2, std::atan2(1.0, 0.0), 1, 1), 2);
  ExpectPointNear(Pt(1, 2, 7), pts[0], 1e-15);
  ExpectPointNear(Pt(1, 1, -1), pts[1], 1e-15);
  EXPECT_EQ(pts[0].flag, 3);
  EXPECT_EQ(RotatePoints2DAboutOrigin(pts, 1, std::atan2(0.0, -1.0)), 1);
  ExpectPointNear(Pt(-1, -2, 7), pts[0], 1e-15);

  EXPECT_EQ(TriangleArea2D(0, 0, 4, 0, 0, 3), 6);
  EXPECT_EQ(TriangleArea2D(0, 0, 0, 3, 4, 0), 6);
  EXPECT_EQ(TriangleArea2D(0, 0, 1, 1, 2, 2), 0);
}

// ---- normals and rotations -----------------------------------------------

TEST(PlaneGeometry, PlaneNormalFrom3Points) {
  struct Case {
    const char* name;
    PointRecord p1, p2, p3;
    int orient;
    int code;
    double nx, ny, nz;
  };
  const double q = 1.0 / std::sqrt(2.0);
  const Case cases[] = {
      {"xy plane", Pt(0, 0), Pt(1, 0), Pt(0, 1), 0, 0, 0, 0, -1},
      {"xy plane oriented up", Pt(0, 0), Pt(1, 0), Pt(0, 1), 1, 0, 0, 0, 1},
      {"vertical plane along x oriented to -y", Pt(0, 0, 0), Pt(1, 0, 0),
       Pt(0, 0, 1), 1, 0, 0, -1, 0},
      {"plane x = const oriented to -x", Pt(0, 0, 0), Pt(0, 1, 0), Pt(0, 0, 1),
       1, 0, -1, 0, 0},
      {"tilted", Pt(0, 0, 0), Pt(1, 0, 1), Pt(1, 1, 1), 0, 0, q, 0, -q},
      {"tilted oriented", Pt(0, 0, 0), Pt(1, 0, 1), Pt(1, 1, 1), 1, 0, -q, 0, q},
      // Coincident points: a zero difference has axis x (ties to the lower
      // index), the other difference its dominant axis.
      {"first two coincide: axes x and y", Pt(1, 1, 1), Pt(1, 1, 1),
       Pt(1, 5, 1), 0, 12, 0, 0, 1},
      {"first two coincide: axes x and z", Pt(0, 0, 0), Pt(0, 0, 0),
       Pt(0, 0, 2), 0, 12, 0, 1, 0},
      {"last two coincide: axes z and x", Pt(0, 3, -4), Pt(0, 4, 0),
       Pt(0, 4, 0), 0, 23, 0, 1, 0},
      {"last two coincide, oriented to -y", Pt(0, 3, -4), Pt(0, 4, 0),
       Pt(0, 4, 0), 1, 23, 0, -1, 0},
      {"tiny first difference: axes y and z", Pt(0, 1e-50, 0), Pt(0, 0, 0),
       Pt(0, 0, 2), 0, 12, 1, 0, 0},
      {"tiny first difference, oriented to -x", Pt(0, 1e-50, 0), Pt(0, 0, 0),
       Pt(0, 0, 2), 1, 12, -1, 0, 0},
  };
  for (const Case& c : cases) {
    double nx = 9, ny = 9, nz = 9;
    EXPECT_EQ(PlaneNormalFrom3Points(c.p1, c.p2, c.p3, &nx, &ny, &nz, c.orient),
              c.code)
        << c.name;
    EXPECT_NEAR(nx, c.nx, 1e-15) << c.name;
    EXPECT_NEAR(ny, c.ny, 1e-15) << c.name;
    EXPECT_NEAR(nz, c.nz, 1e-15) << c.name;
  }
}

TEST(PlaneGeometry, PlaneNormalFrom3PointsCollinear) {
  double nx = 9, ny = 9, nz = 9;
  // Collinear: the zero cross product is written, not normalised.
  EXPECT_EQ(PlaneNormalFrom3Points(Pt(0, 0), Pt(1, 1), Pt(2, 2), &nx, &ny, &nz,
                                   1),
            27);
  EXPECT_EQ(nx, 0);
  EXPECT_EQ(ny, 0);
  EXPECT_EQ(nz, 0);
  // Coincident points whose other difference lies on the same axis: no axis
  // normal, outputs untouched. (a = 0 has axis x by the tie rule.)
  nx = ny = nz = 9;
  EXPECT_EQ(PlaneNormalFrom3Points(Pt(0, 0), Pt(0, 0), Pt(3, 0), &nx, &ny, &nz,
                                   0),
            27);
  EXPECT_EQ(nx, 9);
  EXPECT_EQ(ny, 9);
  EXPECT_EQ(nz, 9);
}

TEST(PlaneGeometry, PlaneRotationFromNormal) {
  struct Case {
    double nx, ny, nz;
    int orient;
    PlaneRotation expected;
  };
  const double q = 1.0 / std::sqrt(2.0);
  const Case cases[] = {
      {0, 1, 0, 0, {1, 0, 0, 1}},
      {0, 1, 0, 1, {1, 0, 0, -1}},
      {0, 0, 1, 0, {1, 0, 1, 0}},
      {0, 0, -1, 1, {1, 0, 1, 0}},
      {q, 0, q, 0, {q, q, 1, 0}},
      {-0.6, 0, -0.8, 0, {-0.8, -0.6, 1, 0}},
  };
  for (const Case& c : cases) {
    PlaneRotation r;
    PlaneRotationFromNormal(c.nx, c.ny, c.nz, &r, c.orient);
    EXPECT_NEAR(r.cosA, c.expected.cosA, 1e-15);
    EXPECT_NEAR(r.sinA, c.expected.sinA, 1e-15);
    EXPECT_NEAR(r.cosB, c.expected.cosB, 1e-15);
    EXPECT_NEAR(r.sinB, c.expected.sinB, 1e-15);
  }
}

TEST(PlaneGeometry, RotationCarriesNormalOntoZAndBack) {
  const double normals[][3] = {
      {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0.36, 0.48, 0.8}, {-0.6, 0.0, -0.8}};
  for (const auto& n : normals) {
    PlaneRotation r;
    PlaneRotationFromNormal(n[0], n[1], n[2], &r, 0);
    double x = n[0], y = n[1], z = n[2];
    RotateXYZToPlane(&x, &y, &z, r);
    EXPECT_NEAR(x, 0, 1e-15);
    EXPECT_NEAR(y, 0, 1e-15);
    EXPECT_NEAR(z, 1, 1e-15);

    PointRecord p = Pt(3, -2, 5, 0.5, 9);
    EXPECT_EQ(RotatePointFromPlane(RotatePointToPlane(&p, r), r), &p);
    ExpectPointNear(Pt(3, -2, 5), p, 1e-14);
    EXPECT_EQ(p.w, 0.5);
    EXPECT_EQ(p.flag, 9);
  }
}

TEST(PlaneGeometry, PlaneRotationFromPoints) {
  // Orient 1: the same as from the unit direction with orientation.
  PlaneRotation a, b;
  PlaneRotationFromPoints(Pt(1, 1, 1), Pt(1, 3, 1), &a, 1);
  PlaneRotationFromNormal(0, 1, 0, &b, 1);
  EXPECT_EQ(a.cosA, b.cosA);
  EXPECT_EQ(a.sinB, b.sinB);
  EXPECT_EQ(a.sinB, -1);

  // Orient 0 keeps the direction: first -> second goes onto +Z.
  PointRecord first = Pt(1, 2, 3), second = Pt(4, -2, 15);
  PlaneRotationFromPoints(first, second, &a, 0);
  double x = 3, y = -4, z = 12;
  RotateXYZToPlane(&x, &y, &z, a);
  EXPECT_NEAR(x, 0, 1e-14);
  EXPECT_NEAR(y, 0, 1e-14);
  EXPECT_NEAR(z, 13, 1e-14);

  // Coincident points: the identity.
  PlaneRotationFromPoints(first, first, &a, 0);
  EXPECT_EQ(a.cosA, 1);
  EXPECT_EQ(a.sinA, 0);
  EXPECT_EQ(a.cosB, 1);
  EXPECT_EQ(a.sinB, 0);
  // Straight up along y without orientation: r = 0.
  PlaneRotationFromPoints(Pt(0, 0, 0), Pt(0, 2, 0), &a, 0);
  EXPECT_EQ(a.cosA, 1);
  EXPECT_EQ(a.sinA, 0);
  EXPECT_EQ(a.cosB, 0);
  EXPECT_EQ(a.sinB, 1);
}

TEST(PlaneGeometry, RotatePointsModes) {
  PlaneRotation r;
  PlaneRotationFromNormal(0.36, 0.48, 0.8, &r, 0);
  const PointRecord original[3] = {Pt(1, 2, 3), Pt(-4, 5, 6), Pt(7, -8, 9)};

  // Mode 1: the same as one point at a time.
  PointRecord full[3] = {original[0], original[1], original[2]};
  EXPECT_EQ(RotatePointsToPlane(full, 3, r, 1, 0), 3);
  for (int i = 0; i < 3; ++i) {
    PointRecord one = original[i];
    RotatePointToPlane(&one, r);
    ExpectPointNear(one, full[i], 0);
  }

  // Mode -1: x and y as mode 1, every z the first record's rotated z.
  PointRecord firstDepth[3] = {original[0], original[1], original[2]};
  RotatePointsToPlane(firstDepth, 3, r, -1, 0);
  // Other modes: every z the given depth.
  PointRecord given[3] = {original[0], original[1], original[2]};
  RotatePointsToPlane(given, 3, r, 0, 42.0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(firstDepth[i].x, full[i].x);
    EXPECT_EQ(firstDepth[i].y, full[i].y);
    EXPECT_EQ(firstDepth[i].z, full[0].z);
    EXPECT_EQ(given[i].x, full[i].x);
    EXPECT_EQ(given[i].z, 42.0);
  }

  // Back with mode 1 restores the points.
  EXPECT_EQ(RotatePointsFromPlane(full, 3, r, 1, 0), 3);
  for (int i = 0; i < 3; ++i) ExpectPointNear(original[i], full[i], 1e-14);

  // Back with mode -1 and a given depth: the z used before rotating back.
  PointRecord back1[2] = {Pt(0, 0, 2), Pt(1, 1, 7)};
  RotatePointsFromPlane(back1, 2, r, -1, 0);
  PointRecord expected = Pt(1, 1, 2);
  RotatePointFromPlane(&expected, r);
  ExpectPointNear(expected, back1[1], 0);
  PointRecord backDepth[1] = {Pt(1, 1, 7)};
  RotatePointsFromPlane(backDepth, 1, r, 5, -3.0);
  expected = Pt(1, 1, -3);
  RotatePointFromPlane(&expected, r);
  ExpectPointNear(expected, backDepth[0], 0);
}

// ---- polygon planes ------------------------------------------------------

TEST(PlaneGeometry, PolygonNormalOfCommonLists) {
  struct Case {
    const char* name;
    std::vector<PointRecord> points;
    int orient;
    int result;
    double nx, ny, nz;
  };
  const double q = 1.0 / std::sqrt(2.0);
  const Case cases[] = {
      {"open square, counter-clockwise", {Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 1)},
       0, 1, 0, 0, -1},
      {"closed square, oriented",
       {Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 1), Pt(0, 0)}, 1, 1, 0, 0, 1},
      {"triangle in the plane x = 2",
       {Pt(2, 0, 0), Pt(2, 5, 0), Pt(2, 0, 5)}, 1, 1, -1, 0, 0},
      {"tilted square",
       {Pt(0, 0, 0), Pt(1, 0, 1), Pt(1, 1, 1), Pt(0, 1, 0)}, 1, 1, -q, 0, q},
      {"square starting with three collinear points",
       {Pt(0, 0), Pt(1, 0), Pt(2, 0), Pt(2, 2), Pt(0, 2)}, 1, 1, 0, 0, 1},
      // Two points: the third point is made in the plane through the segment.
      {"horizontal segment", {Pt(0, 0, 0), Pt(5, 0, 0)}, 1, 1, 0, 0, 1},
      // Along z the made point repeats the second one: an axis normal only.
      {"segment along z", {Pt(0, 0, 0), Pt(0, 0, 5)}, 1, 0, 0, -1, 0},
      {"segment in the plane x = 0", {Pt(0, 0, 0), Pt(0, 3, 4)}, 1, 1, -1, 0, 0},
      {"segment along y", {Pt(0, 0, 0), Pt(0, 5, 0)}, 1, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    double nx = 9, ny = 9, nz = 9;
    EXPECT_EQ(PolygonNormal(c.points.data(), static_cast<int>(c.points.size()),
                            &nx, &ny, &nz, c.orient),
              c.result)
        << c.name;
    EXPECT_NEAR(nx, c.nx, 1e-9) << c.name;
    EXPECT_NEAR(ny, c.ny, 1e-9) << c.name;
    EXPECT_NEAR(nz, c.nz, 1e-9) << c.name;
  }
}

TEST(PlaneGeometry, PolygonPlaneRotationPutsPointsAtOneDepth) {
  // A regular hexagon in a tilted plane through (10, 20, 30).
  PlaneRotation tilt;
  PlaneRotationFromNormal(0.36, 0.48, 0.8, &tilt, 0);
  std::vector<PointRecord> pts;
  for (int i = 0; i < 6; ++i) {
    PointRecord p = Pt(4 * std::cos(i * 1.0471975511965976),
                       4 * std::sin(i * 1.0471975511965976), 0);
    RotatePointFromPlane(&p, tilt);
    p.x += 10;
    p.y += 20;
    p.z += 30;
    pts.push_back(p);
  }
  PlaneRotation r;
  ASSERT_EQ(PolygonPlaneRotation(pts.data(), 6, &r, 1), 1);
  RotatePointsToPlane(pts.data(), 6, r, 1, 0);
  for (const PointRecord& p : pts) EXPECT_NEAR(p.z, pts[0].z, 1e-12);
}

TEST(PlaneGeometry, PolygonWithoutPlaneGivesIdentityRotation) {
  // Collinear points: no plane, and the rotation written must not collapse
  // the points when used to rotate there and back.
  PointList line{Pt(0, 0, 0), Pt(1, 1, 1), Pt(2, 2, 2), Pt(3, 3, 3)};
  PlaneRotation r{9, 9, 9, 9};
  EXPECT_EQ(PolygonPlaneRotation(line.data(), line.count, &r, 1), 0);
  EXPECT_EQ(r.cosA, 1);
  EXPECT_EQ(r.sinA, 0);
  EXPECT_EQ(r.cosB, 1);
  EXPECT_EQ(r.sinB, 0);

  // The planarity test rotates in place and back: the points survive.
  EXPECT_EQ(IsPolygonPlanar(line.data(), line.count, 1), 0);
  for (int i = 0; i < line.count; ++i)
    ExpectPointNear(Pt(i, i, i), line.points[i], 1e-15);
}

TEST(PlaneGeometry, CosAngleAndPointWithinBox) {
  EXPECT_NEAR(CosAngleAtPoint(Pt(0, 0), Pt(1, 0), Pt(0, 1)), 0, 1e-15);
  EXPECT_NEAR(CosAngleAtPoint(Pt(1, 1, 1), Pt(2, 1, 1), Pt(3, 1, 1)), 1, 1e-15);
  EXPECT_NEAR(CosAngleAtPoint(Pt(0, 0), Pt(1, 0), Pt(-2, 0)), -1, 1e-15);
  EXPECT_NEAR(CosAngleAtPoint(Pt(0, 0), Pt(1, 0), Pt(1, 1)), std::sqrt(0.5),
              1e-15);
  // A squared length of 1e-16 or less counts as no direction.
  EXPECT_EQ(CosAngleAtPoint(Pt(0, 0), Pt(5e-9, 0), Pt(1, 1)), 1.0);
  EXPECT_NEAR(CosAngleAtPoint(Pt(0, 0), Pt(2e-8, 0), Pt(1, 1)), std::sqrt(0.5),
              1e-15);

  struct Case {
    double px, py, pz;
    int inside;
  };
  const Case cases[] = {{1, 1, 1, 1}, {0, 2, 3, 1}, {2, 0, 0, 1},
                        {-0.1, 1, 1, 0}, {1, 2.1, 1, 0}, {1, 1, 3.5, 0}};
  for (const Case& c : cases) {
    // Corners given in mixed order.
    EXPECT_EQ(PointWithinBox(2, 0, 3, 0, 2, 0, c.px, c.py, c.pz), c.inside)
        << c.px << "," << c.py << "," << c.pz;
  }
}

// ---- point in polygon ----------------------------------------------------

TEST(PlaneGeometry, PointInPolygon2DUnitSquare) {
  struct Case {
    double px, py;
    int code;
  };
  const Case cases[] = {
      {0.5, 0.5, 1},      {2, 0.5, -1},      {-1, 0.5, -1},   {0.5, 2, -1},
      {1, 0.5, 0},        {0, 0, 0},         {0.5, 0, 0},     {0.5, 1, 0},
      {0, 0.5, 0},        {1 + 1e-9, 0.5, 0}, {1 + 1e-8, 0.5, -1},
      {1, 1.5, -1},  // on the line of an edge, beyond its end
  };
  for (const Case& c : cases) {
    PointList open{Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 1)};
    EXPECT_EQ(PointInPolygon2D(open.data(), open.count, c.px, c.py), c.code)
        << "open " << c.px << "," << c.py;
    // The open list got its first point's x and y appended; nothing else of
    // the spare record changes.
    EXPECT_EQ(open.spare().x, 0);
    EXPECT_EQ(open.spare().y, 0);
    EXPECT_EQ(open.spare().z, -999);
    EXPECT_EQ(open.spare().flag, 0xAB);

    PointList closed{Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 1), Pt(0, 0)};
    EXPECT_EQ(PointInPolygon2D(closed.data(), closed.count, c.px, c.py), c.code)
        << "closed " << c.px << "," << c.py;
    EXPECT_EQ(closed.spare().x, -999);  // already closed: nothing appended
  }
}

TEST(PlaneGeometry, PointInPolygon2DConcaveAndVertexRays) {
  // A U shape; the test ray passes exactly through vertices.
  PointList u{Pt(0, 0), Pt(3, 0), Pt(3, 3), Pt(2, 3), Pt(2, 1), Pt(1, 1),
              Pt(1, 3), Pt(0, 3)};
  struct Case {
    double px, py;
    int code;
  };
  const Case cases[] = {{0.5, 2, 1},  {1.5, 2, -1}, {1.5, 0.5, 1}, {2.5, 2.5, 1},
                        {1, 2, 0},    {1.5, 1, 0},  {2, 0.5, 1},   {2, 3.5, -1},
                        {4, 1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(PointInPolygon2D(u.data(), u.count, c.px, c.py), c.code)
        << c.px << "," << c.py;
  }
}

TEST(PlaneGeometry, PointInPolygon2DLongListsAreNotClosed) {
  // An open outline: bottom edge (0,0)-(10,0) of many points, then (10,10),
  // (0,10) and (-5,5); the closing edge runs from (-5,5) back to the start.
  // Below the closing edge (-1, 0.5) is outside the closed outline, but an
  // outline of 5000 points is not closed and it seems inside.
  const int n = 5000;
  std::vector<PointRecord> pts(n + 1, Pt(-999, -999));
  for (int i = 0; i < n - 3; ++i) pts[i] = Pt(10.0 * i / (n - 4), 0);
  pts[n - 3] = Pt(10, 10);
  pts[n - 2] = Pt(0, 10);
  pts[n - 1] = Pt(-5, 5);
  EXPECT_EQ(PointInPolygon2D(pts.data(), n, -1, 0.5), 1);
  EXPECT_EQ(pts[n].x, -999);  // nothing written past the list

  // One point fewer: the function closes the list and gets it right.
  std::vector<PointRecord> shorter(pts.begin() + 1, pts.end());
  EXPECT_EQ(PointInPolygon2D(shorter.data(), n - 1, -1, 0.5), -1);
  EXPECT_EQ(shorter[n - 1].x, shorter[0].x);
  EXPECT_EQ(shorter[n - 1].y, shorter[0].y);
}

// ---- segment through polygon ---------------------------------------------

// The unit square lifted to z = 2.
PointList LiftedSquare() {
  return PointList{Pt(0, 0, 2), Pt(1, 0, 2), Pt(1, 1, 2), Pt(0, 1, 2)};
}

TEST(PlaneGeometry, IntersectSegmentPolygonCodes) {
  struct Case {
    const char* name;
    PointRecord start, end;
    int insideTest;
    int code;
    double x, y, z;  // expected output point
  };
  const Case cases[] = {
      {"through the middle", Pt(0.5, 0.5, 0), Pt(0.5, 0.5, 5), 1, 1, 0.5, 0.5, 2},
      {"downward", Pt(0.25, 0.75, 5), Pt(0.25, 0.75, -1), 1, 1, 0.25, 0.75, 2},
      {"starting on the plane", Pt(0.5, 0.5, 2), Pt(0.5, 0.5, 5), 1, 2, 0.5, 0.5,
       2},
      {"ending on the plane", Pt(0.5, 0.5, 0), Pt(0.5, 0.5, 2 + 4e-6), 1, 3, 0.5,
       0.5, 2},
      {"outside the polygon", Pt(3, 3, 0), Pt(3, 3, 5), 1, -1, 0, 0, 0},
      {"on the boundary", Pt(1, 0.5, 0), Pt(1, 0.5, 5), 1, 0, 1, 0.5, 2},
      {"not reaching the plane", Pt(0.5, 0.5, 3), Pt(0.5, 0.5, 5), 1, -1, 0, 0,
       0},
      {"parallel to the plane", Pt(0.5, 0.5, 0), Pt(0.7, 0.5, 0), 1, -1, 0, 0, 0},
      {"no inside test", Pt(3, 3, 0), Pt(3, 3, 5), 0, 100, 3, 3, 2},
      {"no inside test, slanted, beyond the end", Pt(0, 0, 0), Pt(1, 2, 1), 0,
       100, 2, 4, 2},
  };
  for (const Case& c : cases) {
    PointList square = LiftedSquare();
    double out[3] = {-7, -7, -7};
    EXPECT_EQ(IntersectSegmentPolygon(square.data(), square.count, c.start,
                                      c.end, out, 1, 1, c.insideTest),
              c.code)
        << c.name;
    if (c.code == -1) {
      // No crossing: the output is the segment's start.
      EXPECT_EQ(out[0], c.start.x) << c.name;
      EXPECT_EQ(out[1], c.start.y) << c.name;
      EXPECT_EQ(out[2], c.start.z) << c.name;
    } else {
      EXPECT_NEAR(out[0], c.x, 1e-12) << c.name;
      EXPECT_NEAR(out[1], c.y, 1e-12) << c.name;
      EXPECT_NEAR(out[2], c.z, 1e-12) << c.name;
    }
    // With restore the polygon is back in world coordinates.
    ExpectPointNear(Pt(1, 1, 2), square.points[2], 1e-12);
  }
}

TEST(PlaneGeometry, IntersectSegmentPolygonInTiltedPlane) {
  // A square in the plane x = 4 (normal along X), crossed by a segment
  // along X.
  PointList wall{Pt(4, 0, 0), Pt(4, 2, 0), Pt(4, 2, 2), Pt(4, 0, 2)};
  double out[3];
  EXPECT_EQ(IntersectSegmentPolygon(wall.data(), wall.count, Pt(0, 1, 1),
                                    Pt(10, 1, 1), out, 1, 1, 1),
            1);
  EXPECT_NEAR(out[0], 4, 1e-12);
  EXPECT_NEAR(out[1], 1, 1e-12);
  EXPECT_NEAR(out[2], 1, 1e-12);

  double x, y, z;
  PointList wall2{Pt(4, 0, 0), Pt(4, 2, 0), Pt(4, 2, 2), Pt(4, 0, 2)};
  EXPECT_EQ(IntersectSegmentPolygonXYZ(wall2.data(), wall2.count, Pt(0, 1, 1),
                                       Pt(10, 1, 1), &x, &y, &z, 1, 1),
            1);
  EXPECT_NEAR(x, 4, 1e-12);
  EXPECT_NEAR(y, 1, 1e-12);
  EXPECT_NEAR(z, 1, 1e-12);
  // Outside: code -1; the outputs are the rotated-back crossing of the plane.
  EXPECT_EQ(IntersectSegmentPolygonXYZ(wall2.data(), wall2.count, Pt(0, 5, 1),
                                       Pt(10, 5, 1), &x, &y, &z, 1, 1),
            -1);
}

TEST(PlaneGeometry, IntersectSegmentPolygonWithoutRestore) {
  // The polygon stays in plane coordinates, flattened, and the crossing is
  // given in plane coordinates.
  PointList square = LiftedSquare();
  PlaneRotation r;
  ASSERT_EQ(PolygonPlaneRotation(square.data(), square.count, &r, 1), 1);
  double out[3];
  EXPECT_EQ(IntersectSegmentPolygon(square.data(), square.count,
                                    Pt(0.5, 0.5, 0), Pt(0.5, 0.5, 5), out, 0, 1,
                                    1),
            1);
  double x = 0.5, y = 0.5, z = 2;
  RotateXYZToPlane(&x, &y, &z, r);
  EXPECT_NEAR(out[0], x, 1e-12);
  EXPECT_NEAR(out[1], y, 1e-12);
  EXPECT_NEAR(out[2], z, 1e-12);
  for (int i = 0; i < square.count; ++i)
    EXPECT_EQ(square.points[i].z, square.points[0].z);

  // No plane and no restore: 0, nothing rotated, output = start.
  PointList line{Pt(0, 0, 0), Pt(1, 1, 1), Pt(2, 2, 2)};
  EXPECT_EQ(IntersectSegmentPolygon(line.data(), line.count, Pt(5, 6, 7),
                                    Pt(1, 1, 0), out, 0, 1, 1),
            0);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], 6);
  EXPECT_EQ(out[2], 7);
  ExpectPointNear(Pt(1, 1, 1), line.points[1], 0);
  EXPECT_EQ(IntersectSegmentPolygonXYZ(line.data(), line.count, Pt(5, 6, 7),
                                       Pt(1, 1, 0), &x, &y, &z, 0, 1),
            0);
  EXPECT_EQ(x, 5);
}

TEST(PlaneGeometry, IntersectSegmentPolygonFlattensThePolygon) {
  // A slightly warped square: after the call (with restore) every point
  // lies in the plane found for the list.
  PointList warped{Pt(0, 0, 0), Pt(4, 0, 0.01), Pt(4, 4, 0), Pt(0, 4, -0.01)};
  double out[3];
  IntersectSegmentPolygon(warped.data(), warped.count, Pt(2, 2, -5),
                          Pt(2, 2, 5), out, 1, 1, 1);
  PlaneRotation r;
  PolygonPlaneRotation(warped.data(), warped.count, &r, 1);
  RotatePointsToPlane(warped.data(), warped.count, r, 1, 0);
  for (int i = 1; i < warped.count; ++i)
    EXPECT_NEAR(warped.points[i].z, warped.points[0].z, 1e-12);
}

// ---- angles in plane, planarity, flattening, area -------------------------

TEST(PlaneGeometry, FirstSegmentAngleInPlane) {
  // In the XY plane (oriented up) the rotation is the identity and the angle
  // is the plain direction of the first segment.
  PointRecord square[4] = {Pt(0, 0), Pt(0, 1), Pt(-1, 1), Pt(-1, 0)};
  PlaneRotation r;
  double angle = -1;
  const double a = FirstSegmentAngleInPlane(square, 4, &r, &angle, 1);
  EXPECT_EQ(a, angle);
  EXPECT_NEAR(angle, std::atan2(1.0, 0.0), 1e-15);
  EXPECT_EQ(r.cosA, 1);
  EXPECT_EQ(r.cosB, 1);

  // Collinear list: falls back to the plane of its first two points.
  PointRecord line[3] = {Pt(0, 0, 0), Pt(1, 0, 0), Pt(2, 0, 0)};
  FirstSegmentAngleInPlane(line, 3, &r, &angle, 1);
  PlaneRotation two;
  PolygonPlaneRotation(line, 2, &two, 1);
  EXPECT_EQ(r.cosA, two.cosA);
  EXPECT_EQ(r.sinB, two.sinB);
  EXPECT_NEAR(angle, 0, 1e-15);
}

TEST(PlaneGeometry, IsPolygonPlanar) {
  struct Case {
    double spread;
    int planar;
  };
  const Case cases[] = {{0, 1}, {0.05, 1}, {-0.05, 1}, {0.0500001, 0}, {1, 0}};
  for (const Case& c : cases) {
    PointRecord pts[4] = {Pt(0, 0, 0), Pt(1, 0, 0), Pt(1, 1, c.spread),
                          Pt(0, 1, 0)};
    EXPECT_EQ(IsPolygonPlanar(pts, 4, 0), c.planar) << c.spread;
  }
  // A tilted plane is planar only when measured in its own plane, and the
  // points come back where they were.
  PointRecord tilted[4] = {Pt(0, 0, 0), Pt(1, 0, 1), Pt(1, 1, 1), Pt(0, 1, 0)};
  EXPECT_EQ(IsPolygonPlanar(tilted, 4, 0), 0);
  EXPECT_EQ(IsPolygonPlanar(tilted, 4, 1), 1);
  ExpectPointNear(Pt(1, 0, 1), tilted[1], 1e-14);
  ExpectPointNear(Pt(0, 1, 0), tilted[3], 1e-14);
}

TEST(PlaneGeometry, FlattenPolygonToPlane) {
  // The plane of the first three points; the fourth is pulled onto it.
  PointRecord pts[4] = {Pt(0, 0, 1), Pt(2, 0, 1), Pt(2, 2, 1), Pt(0, 2, 1.5)};
  EXPECT_EQ(FlattenPolygonToPlane(pts, 4), 1);
  ExpectPointNear(Pt(0, 2, 1), pts[3], 1e-14);
  ExpectPointNear(Pt(2, 0, 1), pts[1], 1e-14);

  // First three collinear: the whole list gives the plane.
  PointRecord bent[4] = {Pt(0, 0, 0), Pt(1, 0, 0), Pt(2, 0, 0), Pt(2, 2, 0)};
  EXPECT_EQ(FlattenPolygonToPlane(bent, 4), 1);
  ExpectPointNear(Pt(2, 2, 0), bent[3], 1e-14);

  // All collinear: no plane, list unchanged.
  PointRecord line[3] = {Pt(0, 0, 0), Pt(1, 1, 1), Pt(2, 2, 2)};
  EXPECT_EQ(FlattenPolygonToPlane(line, 3), 0);
  ExpectPointNear(Pt(1, 1, 1), line[1], 0);
}

TEST(PlaneGeometry, PolygonArea) {
  struct Case {
    const char* name;
    std::vector<PointRecord> points;
    double area;
    bool appends;  // an open list gets its first record after the last
  };
  const Case cases[] = {
      {"unit square at z = 5", {Pt(0, 0, 5), Pt(1, 0, 5), Pt(1, 1, 5), Pt(0, 1, 5)},
       1, true},
      {"unit square clockwise", {Pt(0, 0, 5), Pt(0, 1, 5), Pt(1, 1, 5), Pt(1, 0, 5)},
       1, true},
      {"closed triangle",
       {Pt(0, 0), Pt(4, 0), Pt(0, 3), Pt(0, 0)}, 6, false},
      {"concave L", {Pt(0, 0), Pt(2, 0), Pt(2, 1), Pt(1, 1), Pt(1, 2), Pt(0, 2)},
       3, true},
      {"concave dart", {Pt(0, 0), Pt(2, 1), Pt(4, 0), Pt(2, 4)}, 6, true},
      {"tilted square", {Pt(0, 0, 0), Pt(3, 0, 4), Pt(3, 2, 4), Pt(0, 2, 0)},
       10, true},
      {"two points", {Pt(0, 0), Pt(1, 1)}, 0, false},
      {"collinear", {Pt(0, 0), Pt(1, 1), Pt(2, 2)}, 0, false},
  };
  for (const Case& c : cases) {
    std::vector<PointRecord> pts = c.points;
    const int count = static_cast<int>(pts.size());
    pts.push_back(Pt(-999, -999, -999, 0, 0xAB));
    EXPECT_NEAR(PolygonArea(pts.data(), count), c.area, 1e-12) << c.name;
    if (c.appends) {
      ExpectPointNear(c.points[0], pts[count], 1e-12);
      EXPECT_EQ(pts[count].flag, c.points[0].flag) << c.name;
    } else {
      EXPECT_EQ(pts[count].x, -999) << c.name;
    }
    // The list comes back to world coordinates.
    for (int i = 0; i < count; ++i) ExpectPointNear(c.points[i], pts[i], 1e-12);
  }
}

}  // namespace
