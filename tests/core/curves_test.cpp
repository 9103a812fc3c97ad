#include "core/curves.h"

#include <gtest/gtest.h>

#include "support/guardedbuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "core/plane.h"
#include "core/pointbuffer.h"
#include "platform/memory/memory.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using testsupport::Dist;
using testsupport::P;
using testsupport::SameRecord;

using CurveBuffer = testsupport::GuardedPointBuffer;

// The continuation state and the spline's seven work arrays, as the main
// frame hands them in. missingArray: the index of an array left out (-1:
// none).
class OwnedCurveWork {
 public:
  explicit OwnedCurveWork(int missingArray = -1) {
    work.state = &state;
    for (int i = 0; i < kSplineWorkArrays; ++i) {
      if (i == missingArray) continue;
      work.splineArrays[static_cast<std::size_t>(i)] =
          platform::MemAlloc(platform::kMemMoveable, kSplineWorkDoubles * sizeof(double));
    }
  }
  ~OwnedCurveWork() {
    for (platform::MemHandle h : work.splineArrays) platform::MemFree(h);
  }
  OwnedCurveWork(const OwnedCurveWork&) = delete;
  OwnedCurveWork& operator=(const OwnedCurveWork&) = delete;
  bool NoneLocked() const {
    for (platform::MemHandle h : work.splineArrays)
      if (h && platform::MemLockCount(h) != 0) return false;
    return true;
  }
  CurveExpansionState state;
  CurveWork work;
};

class CurveFixture : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(buf.GuardIntact()) << "an expander wrote past its 5000-point buffer";
    EXPECT_TRUE(owned.NoneLocked()) << "a work array stayed locked";
  }
  OwnedCurveWork owned;
  const CurveWork& work = owned.work;
  CurveBuffer buf;
};

// ---- ellipse generator --------------------------------------------------------

using CurveEllipsePoints = CurveFixture;

TEST_F(CurveEllipsePoints, FullTurnGivesTwoNPlusOnePointsClosedOnTheFirst) {
  const PlaneRotation identity{1, 0, 1, 0};
  for (int n : {1, 2, 18, 180, 2499}) {
    SCOPED_TRACE(n);
    int count = 0;
    GenerateEllipsePoints(10.0, 0, 1.0, 0.0, 0.0, 5.0, -3.0, 2.0, 1.0, 0.0, identity, buf.data(), count, n);
    ASSERT_EQ(count, 2 * n + 1);
    EXPECT_TRUE(SameRecord(buf[count - 1], buf[0]));
    EXPECT_POINT_NEAR(buf[0], 15.0, -3.0, 2.0, 1e-12);
    for (int i = 0; i < count; ++i) {
      ASSERT_NEAR(Dist(buf[i], P(5.0, -3.0, 2.0)), 10.0, 1e-9);
      ASSERT_EQ(buf[i].w, 42.0) << "w of generated points is not touched";
      ASSERT_EQ(buf[i].flag, 7);
    }
    // Counter-clockwise: the quarter step of an 18-step turn lies at +y.
    if (n == 18) EXPECT_POINT_NEAR(buf[9], 5.0, 7.0, 2.0, 1e-9);
  }
}

TEST_F(CurveEllipsePoints, SweepsWrapByDirection) {
  const PlaneRotation identity{1, 0, 1, 0};
  struct Case {
    int direction;
    double start, end;
    int expected;
    double viaAngle;  // an angle the sweep must pass through
  } cases[] = {
      {0, 1.5 * kPi, 0.5 * kPi, 19, 0.0},   // ccw, end below start: through 0
      {1, 0.5 * kPi, 1.5 * kPi, 19, 0.0},   // cw, end above start: through 0
      {0, 0.0, 0.5 * kPi, 10, 4 * kPi / 18},  // plain ccw quarter
      {1, 0.0, 0.5 * kPi, 28, kPi},         // cw the long way round
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction * 100 + c.expected);
    int count = 0;
    GenerateEllipsePoints(10.0, c.direction, 1.0, c.start, c.end, 0, 0, 0, 1, 0, identity, buf.data(), count, 18);
    ASSERT_EQ(count, c.expected);
    EXPECT_POINT_NEAR(buf[0], 10 * std::cos(c.start), 10 * std::sin(c.start), 0.0, 1e-9);
    EXPECT_POINT_NEAR(buf[count - 1], 10 * std::cos(c.end), 10 * std::sin(c.end), 0.0, 1e-9);
    bool passed = false;
    for (int i = 0; i < count; ++i) passed |= Dist(buf[i], P(10 * std::cos(c.viaAngle), 10 * std::sin(c.viaAngle))) < 1e-6;
    EXPECT_TRUE(passed);
  }
}

TEST_F(CurveEllipsePoints, EndPointCloseToThePreviousReplacesIt) {
  const PlaneRotation identity{1, 0, 1, 0};
  const double end = kPi + 0.0005;  // 0.005 beyond the step point at pi for a = 10
  int count = 0;
  GenerateEllipsePoints(10.0, 0, 1.0, 0.0, end, 0, 0, 0, 1, 0, identity, buf.data(), count, 18);
  ASSERT_EQ(count, 19);
  EXPECT_POINT_NEAR(buf[18], 10 * std::cos(end), 10 * std::sin(end), 0.0, 1e-12);
  EXPECT_POINT_NEAR(buf[17], 10 * std::cos(17 * kPi / 18), 10 * std::sin(17 * kPi / 18), 0.0, 1e-6);
}

TEST_F(CurveEllipsePoints, AxisTurnRatioAndPlaneRotation) {
  // Ellipse 10 x 4 with its major axis at 30 degrees, in the plane x = -3
  // (normal along -X): the generator works in the plane's frame.
  PlaneRotation r{};
  PlaneRotationFromNormal(-1.0, 0.0, 0.0, &r, 0);
  const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
  int count = 0;
  GenerateEllipsePoints(10.0, 0, 0.4, 0.0, 0.0, 1.0, 2.0, -3.0, c30, s30, r, buf.data(), count, 18);
  ASSERT_EQ(count, 37);
  for (int i = 0; i < count; ++i) {
    PointRecord q = buf[i];
    RotatePointToPlane(&q, r);
    ASSERT_NEAR(q.z, -3.0, 1e-9);
    const double dx = q.x - 1.0, dy = q.y - 2.0;
    const double u = dx * c30 + dy * s30, v = dy * c30 - dx * s30;
    ASSERT_NEAR(u * u / 100 + v * v / 16, 1.0, 1e-9);
  }
  PointRecord first = buf[0];
  RotatePointToPlane(&first, r);
  EXPECT_POINT_NEAR(first, 1.0 + 10 * c30, 2.0 + 10 * s30, -3.0, 1e-9);
}

TEST_F(CurveEllipsePoints, DegenerateAndHostileInputsStayInsideTheBuffer) {
  const PlaneRotation identity{1, 0, 1, 0};
  // Not positive or NaN semi-axis: nothing written, count kept.
  for (double a : {0.0, -5.0, kNaN}) {
    int count = 7;
    GenerateEllipsePoints(a, 0, 1.0, 0.0, 1.0, 0, 0, 0, 1, 0, identity, buf.data(), count, 18);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(buf[0].x, 0.0);
  }
  struct Case {
    double a, start, end;
    int steps;
  } cases[] = {
      {10.0, 0.0, 0.0, 100000},   // density beyond the buffer
      {10.0, 0.0, 0.0, 2500},     // 5001 points asked for
      {10.0, 0.0, 1e300, 18},     // absurd sweep
      {10.0, 1e17, 2e17, 18},     // angles beyond the precision of the step
      {10.0, kNaN, 1.0, 18},
      {10.0, 0.0, std::numeric_limits<double>::infinity(), 18},
      {1e300, 0.0, 0.0, 18},
      {10.0, 0.0, 0.0, 0},        // no steps per half turn
      {10.0, 0.0, 0.0, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    for (int direction : {0, 1}) {
      int count = -1;
      GenerateEllipsePoints(c.a, direction, 1.0, c.start, c.end, 0, 0, 0, 1, 0, identity, buf.data(), count,
                            c.steps);
      EXPECT_GE(count, 1);
      EXPECT_LE(count, kCurveBufferPoints);
    }
  }
  // A widened step still closes the whole turn.
  int count = 0;
  GenerateEllipsePoints(10.0, 0, 1.0, 0.0, 0.0, 0, 0, 0, 1, 0, identity, buf.data(), count, 100000);
  EXPECT_LE(count, kCurveBufferPoints);
  EXPECT_GT(count, 4000);
  EXPECT_TRUE(SameRecord(buf[count - 1], buf[0]));
  EXPECT_NEAR(buf[count / 2].x, -10.0, 1e-3);
  // Zero or negative density counts as one step per half turn.
  GenerateEllipsePoints(10.0, 0, 1.0, 0.0, 0.0, 0, 0, 0, 1, 0, identity, buf.data(), count, 0);
  EXPECT_EQ(count, 3);
}

// The generator as it computed every angle's cosine and sine anew; the
// generator keeps the values of recent sweeps, and must give every bit of
// every point as this does.
void FreshEllipsePoints(double a, int direction, double ratio, double startAngle, double endAngle, double cx,
                        double cy, double depth, double cosR, double sinR, PlaneRotation rotation,
                        PointRecord* buffer, int& count, int stepsPerPi) {
  if (!(a > 0.0)) return;
  const bool closed = startAngle == endAngle;
  const bool clockwise = direction != 0;
  double sweep;
  if (!clockwise) {
    if (endAngle <= startAngle) endAngle += kFullTurn;
    sweep = endAngle - startAngle;
  } else {
    if (startAngle <= endAngle) endAngle -= kFullTurn;
    sweep = startAngle - endAngle;
  }
  double step = kHalfTurn / std::max(stepsPerPi, 1);
  if (sweep / step > kCurveBufferPoints - 2) step = sweep / (kCurveBufferPoints - 2);
  int n = 0;
  auto emit = [&](double t) {
    buffer[n].x = a * std::cos(t);
    buffer[n].y = a * ratio * std::sin(t);
    ++n;
  };
  const int limit = kCurveBufferPoints - 1;
  double t = startAngle;
  if (!clockwise) {
    for (; t < endAngle && n < limit; t += step) emit(t);
  } else {
    for (; t > endAngle && n < limit; t -= step) emit(t);
  }
  emit(endAngle);
  if (n >= 2) {
    PointRecord& last = buffer[n - 1];
    PointRecord& before = buffer[n - 2];
    if (std::hypot(last.x - before.x, last.y - before.y) < 0.01) {
      before.x = last.x;
      before.y = last.y;
      --n;
    }
  }
  for (int i = 0; i < n; ++i) {
    PointRecord& p = buffer[i];
    const double x = p.x, y = p.y;
    p.x = cosR * x - sinR * y + cx;
    p.y = sinR * x + cosR * y + cy;
    p.z = depth;
    RotatePointFromPlane(&p, rotation);
  }
  if (closed) buffer[n - 1] = buffer[0];
  count = n;
}

TEST_F(CurveEllipsePoints, KeptSweepsGiveEveryBitOfThePointsComputedAnew) {
  const double c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
  const PlaneRotation tilted{std::cos(0.3), std::sin(0.3), std::cos(1.1), std::sin(1.1)};
  struct Sweep {
    double a, ratio, start, end;
    int steps;
  };
  const Sweep sweeps[] = {
      {1.5, 1.0, 0.0, 0.0, 18},          // the circles of a drawing
      {1.5, 1.0, 0.0, 0.0, 48},          // the same drawn on screen
      {0.25, 0.4, 0.7, 2.9, 18},         // an elliptical arc
      {7.0, 1.0, 5.5, 0.2, 24},          // across angle 0
      {1e-3, 1.0, 1.0, 1.0 + 1e-9, 18},  // a sliver
      {10.0, 1.0, 0.0, 0.0, 2500},       // the step widened to fit the buffer
      {10.0, 1.0, 1e17, 2e17, 18},       // angles beyond the step's precision
      {10.0, 1.0, kNaN, 1.0, 18},
  };
  const auto sameXyz = [](const PointRecord& p, const PointRecord& q) {
    return std::memcmp(&p.x, &q.x, sizeof p.x) == 0 && std::memcmp(&p.y, &q.y, sizeof p.y) == 0 &&
           std::memcmp(&p.z, &q.z, sizeof p.z) == 0;
  };
  std::vector<PointRecord> fresh(kCurveBufferPoints);
  // Each sweep at several centres and frames, twice over, with other sweeps
  // between: the kept values are reused and replaced.
  for (int round = 0; round < 2; ++round) {
    for (const Sweep& c : sweeps) {
      for (int direction : {0, 1}) {
        for (const double centre : {0.0, 123.456, -9e5}) {
          SCOPED_TRACE(testing::Message() << "start " << c.start << " end " << c.end << " steps " << c.steps
                                          << " direction " << direction << " centre " << centre);
          int expected = -1, got = -1;
          FreshEllipsePoints(c.a, direction, c.ratio, c.start, c.end, centre, -centre, 2.0, c30, s30, tilted,
                             fresh.data(), expected, c.steps);
          GenerateEllipsePoints(c.a, direction, c.ratio, c.start, c.end, centre, -centre, 2.0, c30, s30, tilted,
                                buf.data(), got, c.steps);
          ASSERT_EQ(got, expected);
          for (int i = 0; i < got; ++i) ASSERT_TRUE(sameXyz(buf[i], fresh[static_cast<std::size_t>(i)])) << i;
        }
      }
    }
  }
}

// ---- circles and arcs ---------------------------------------------------------

using CurveArc = CurveFixture;

TEST_F(CurveArc, TwoPointsMakeAFullCircleInThePlanPlane) {
  buf.Set({P(1, 2, 5), P(11, 2, 5)});
  int count = 2;
  ExpandArc(buf.data(), count, 18);
  ASSERT_EQ(count, 37);
  EXPECT_TRUE(SameRecord(buf[36], buf[0]));
  EXPECT_POINT_NEAR(buf[0], 11, 2, 5, 1e-9);
  EXPECT_POINT_NEAR(buf[9], 1, 12, 5, 1e-9);  // counter-clockwise seen from above
  for (int i = 0; i < count; ++i) {
    ASSERT_NEAR(buf[i].z, 5.0, 1e-9);
    ASSERT_NEAR(Dist(buf[i], P(1, 2, 5)), 10.0, 1e-9);
  }
}

TEST_F(CurveArc, ThreePointArcsAndHalfCircles) {
  // Quarter arc: the plane comes from the chord's midpoint.
  buf.Set({P(0, 0, 0), P(10, 0, 0), P(0, 10, 0)});
  int count = 3;
  ExpandArc(buf.data(), count, 18);
  ASSERT_EQ(count, 10);
  EXPECT_POINT_NEAR(buf[0], 10, 0, 0, 1e-9);
  EXPECT_POINT_NEAR(buf[9], 0, 10, 0, 1e-9);

  // Half circle: centre on the midpoint, the plan view fixes the plane.
  buf.Set({P(0, 0, 3), P(10, 0, 3), P(-10, 0, 3)});
  count = 3;
  ExpandArc(buf.data(), count, 18);
  ASSERT_EQ(count, 19);
  EXPECT_POINT_NEAR(buf[9], 0, 10, 3, 1e-9);
  EXPECT_POINT_NEAR(buf[18], -10, 0, 3, 1e-9);

  // Three points with P2 = P1: a full circle.
  buf.Set({P(0, 0, 0), P(0, 4, 0), P(0, 4, 0)});
  count = 3;
  ExpandArc(buf.data(), count, 18);
  EXPECT_EQ(count, 37);
  for (int i = 0; i < count; ++i) ASSERT_NEAR(buf[i].z, 0.0, 1e-9);
}

TEST_F(CurveArc, ArcInAVerticalPlane) {
  // Centre, start, end and plane point in the plane y = 2.
  buf.Set({P(0, 2, 0), P(10, 2, 0), P(0, 2, 10), P(5, 2, 5)});
  int count = 4;
  ExpandArc(buf.data(), count, 18);
  ASSERT_GE(count, 10);
  EXPECT_POINT_NEAR(buf[0], 10, 2, 0, 1e-9);
  EXPECT_POINT_NEAR(buf[count - 1], 0, 2, 10, 1e-9);
  for (int i = 0; i < count; ++i) {
    ASSERT_NEAR(buf[i].y, 2.0, 1e-9);
    ASSERT_NEAR(Dist(buf[i], P(0, 2, 0)), 10.0, 1e-9);
  }
}

// The completed definition's plane tells the sense the expansion runs in:
// its +Z is the axis the expanded points turn about, for definitions of
// every length and orientation (the plan view's half circles included).
TEST_F(CurveArc, CompletedDefinitionsPlaneGivesTheExpansionsSense) {
  const std::vector<std::vector<PointRecord>> definitions = {
      {P(1, 2, 5), P(11, 2, 5)},
      {P(0, 0, 0), P(0, 0, 7)},
      {P(0, 0, 0), P(10, 0, 0), P(0, 10, 0)},
      {P(0, 0, 0), P(10, 0, 0), P(0, -10, 0)},
      {P(0, 0, 3), P(10, 0, 3), P(-10, 0, 3)},
      {P(0, 0, 0), P(0, 10, 0), P(0, -10, 0)},
      {P(0, 2, 0), P(10, 2, 0), P(0, 2, 10), P(5, 2, 5)},
      {P(0, 2, 0), P(10, 2, 0), P(0, 2, 10), P(5, 2, -5)},
      {P(1, 1, 1), P(4, 2, 3), P(2, 5, -1), P(3, 3, 0)},
  };
  auto load = [&](const std::vector<PointRecord>& definition) {
    for (std::size_t i = 0; i < definition.size(); ++i) buf[static_cast<int>(i)] = definition[i];
  };
  for (const std::vector<PointRecord>& definition : definitions) {
    load(definition);
    int count = static_cast<int>(definition.size());
    PlaneRotation rotation{};
    ASSERT_TRUE(CompleteArcDefinition(buf.data(), count, rotation));
    double nx = 0.0, ny = 0.0, nz = 1.0;
    RotateXYZFromPlane(&nx, &ny, &nz, rotation);

    load(definition);
    count = static_cast<int>(definition.size());
    ExpandArc(buf.data(), count, 18);
    ASSERT_GE(count, 3);
    const double ax = buf[1].x - buf[0].x, ay = buf[1].y - buf[0].y, az = buf[1].z - buf[0].z;
    const double bx = buf[2].x - buf[1].x, by = buf[2].y - buf[1].y, bz = buf[2].z - buf[1].z;
    const double turnAlongNormal = (ay * bz - az * by) * nx + (az * bx - ax * bz) * ny + (ax * by - ay * bx) * nz;
    EXPECT_GT(turnAlongNormal, 0.0) << "definition starting at " << definition[0].x << "," << definition[0].y;
  }
  buf.Set({P(2, 2, 2), P(2, 2, 2), P(5, 2, 2)});
  int count = 3;
  PlaneRotation rotation{};
  EXPECT_FALSE(CompleteArcDefinition(buf.data(), count, rotation)) << "centre on the start";
}

TEST_F(CurveArc, DegenerateDefinitions) {
  // Centre equal to start: nothing.
  buf.Set({P(1, 1, 1), P(1, 1, 1), P(4, 4, 4), P(0, 0, 0)});
  int count = 4;
  ExpandArc(buf.data(), count, 18);
  EXPECT_EQ(count, 4);
  EXPECT_POINT_NEAR(buf[2], 4, 4, 4, 0.0);

  // Fewer than two points: nothing (nothing to read P1 from).
  for (int n : {0, 1}) {
    count = n;
    ExpandArc(buf.data(), count, 18);
    EXPECT_EQ(count, n);
  }

  // No plane to be had (centre and start closer than the plane search
  // resolves): the definition becomes the line P2, P1.
  buf.Set({P(0, 0, 0), P(1e-50, 0, 0), P(3, 3, 3), P(7, 0, 1)});
  count = 3;
  ExpandArc(buf.data(), count, 18);
  ASSERT_EQ(count, 2);
  EXPECT_POINT_NEAR(buf[0], 3, 3, 3, 0.0);
  EXPECT_EQ(buf[1].x, 1e-50);
}

TEST_F(CurveArc, HugeRadiiAndDensityStayBounded) {
  buf.Set({P(0, 0, 0), P(1e200, 0, 0)});
  int count = 2;
  ExpandArc(buf.data(), count, 18);
  EXPECT_EQ(count, 37);
  buf.Set({P(0, 0, 0), P(10, 0, 0)});
  count = 2;
  ExpandArc(buf.data(), count, 1 << 30);
  EXPECT_LE(count, kCurveBufferPoints);
  EXPECT_TRUE(SameRecord(buf[count - 1], buf[0]));
}

// ---- ellipses and elliptical arcs ----------------------------------------------

using CurveEllipse = CurveFixture;

// Checks that every point lies on the ellipse with centre c, semi-axes a, b
// and the first axis at angle phi (in the XY plane at depth z).
void ExpectOnEllipse(CurveBuffer& buf, int count, PointRecord c, double a, double b, double phi) {
  const double cr = std::cos(phi), sr = std::sin(phi);
  for (int i = 0; i < count; ++i) {
    const double dx = buf[i].x - c.x, dy = buf[i].y - c.y;
    const double u = dx * cr + dy * sr, v = dy * cr - dx * sr;
    ASSERT_NEAR(u * u / (a * a) + v * v / (b * b), 1.0, 1e-6) << "point " << i;
    ASSERT_NEAR(buf[i].z, c.z, 1e-9);
  }
}

TEST_F(CurveEllipse, FullEllipseFromEachDefinitionLength) {
  const double phi = kPi / 6, cr = std::cos(phi), sr = std::sin(phi);
  const PointRecord c = P(2, 3, 1);
  // A point of the ellipse (a 10, b 5) at parametric angle t.
  auto on = [&](double t) {
    const double u = 10 * std::cos(t), v = 5 * std::sin(t);
    return P(c.x + u * cr - v * sr, c.y + u * sr + v * cr, c.z);
  };
  const PointRecord axis = on(0.0), second = on(kPi / 2), other = on(2.0);
  struct Case {
    const char* name;
    std::vector<PointRecord> pts;
  } cases[] = {
      {"3 points", {c, axis, other}},
      {"5 points", {c, axis, other, P(99, 99, 1), P(-99, 9, 1)}},
      {"4 points", {c, on(1.0), other, axis}},
      {"6 points", {c, on(1.0), other, P(0, 0, 1), P(0, 0, 1), axis}},
      {"7 points", {c, on(1.0), on(1.0), P(0, 0, 1), P(0, 0, 1), axis, second}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    for (std::size_t i = 0; i < k.pts.size(); ++i) buf[static_cast<int>(i)] = k.pts[i];
    int count = static_cast<int>(k.pts.size());
    ExpandEllipse(kEntEllipse, buf.data(), count, 18);
    ASSERT_EQ(count, 37);
    ExpectOnEllipse(buf, count, c, 10, 5, phi);
    EXPECT_TRUE(SameRecord(buf[36], buf[0]));
    // Short lists start at the axis end, full definitions at P1.
    const PointRecord start = k.pts.size() < 6 && k.pts.size() != 4 ? axis : on(1.0);
    EXPECT_POINT_NEAR(buf[0], start.x, start.y, start.z, 1e-9);
  }
}

TEST_F(CurveEllipse, AxisAlignedShortDefinitions) {
  // Horizontal and vertical first axes take the plain coordinate differences.
  struct Case {
    PointRecord axis, onIt;
    double phi;
  } cases[] = {
      {P(10, 0), P(6, 4), 0.0},
      {P(0, 10), P(4, 6), kPi / 2},
      {P(-10, 0), P(-6, -4), kPi},
      {P(0, -10), P(4, -6), 1.5 * kPi},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.phi);
    buf.Set({P(0, 0), k.axis, k.onIt});
    int count = 3;
    ExpandEllipse(kEntEllipse, buf.data(), count, 18);
    ASSERT_EQ(count, 37);
    ExpectOnEllipse(buf, count, P(0, 0), 10, 5, k.phi);
  }
}

TEST_F(CurveEllipse, ArcDirectionsByType) {
  // Ellipse 10 x 5; arc from parametric 30 to 120 degrees; 4-point list.
  auto on = [](double deg) { return P(10 * std::cos(deg * kPi / 180), 5 * std::sin(deg * kPi / 180)); };
  struct Case {
    int type;
    int expected;
    double viaDeg;
  } cases[] = {{kEntEllipseArc, 10, 90}, {kEntEllipseArc5, 28, 270}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.type);
    buf.Set({P(0, 0), on(30), on(120), P(10, 0)});
    int count = 4;
    ExpandEllipse(k.type, buf.data(), count, 18);
    ASSERT_EQ(count, k.expected);
    EXPECT_POINT_NEAR(buf[0], on(30).x, on(30).y, 0, 1e-9);
    EXPECT_POINT_NEAR(buf[count - 1], on(120).x, on(120).y, 0, 1e-9);
    bool via = false;
    for (int i = 0; i < count; ++i) via |= Dist(buf[i], on(k.viaDeg)) < 1e-6;
    EXPECT_TRUE(via);
    ExpectOnEllipse(buf, count, P(0, 0), 10, 5, 0);
  }
}

TEST_F(CurveEllipse, EllipseInATiltedPlane) {
  // The ellipse of the 3-point list (0,0)-(10,0)-(6,4) in the plane z = y.
  auto tilt = [](double x, double y) { return P(x, y / std::sqrt(2.0), y / std::sqrt(2.0)); };
  buf.Set({tilt(0, 0), tilt(10, 0), tilt(6, 4)});
  int count = 3;
  ExpandEllipse(kEntEllipse, buf.data(), count, 18);
  ASSERT_EQ(count, 37);
  for (int i = 0; i < count; ++i) {
    ASSERT_NEAR(buf[i].y, buf[i].z, 1e-9);
    const double v = std::sqrt(2.0) * buf[i].y;
    ASSERT_NEAR(buf[i].x * buf[i].x / 100 + v * v / 25, 1.0, 1e-9);
  }
}

TEST_F(CurveEllipse, DegenerateListsProduceNothing) {
  struct Case {
    const char* name;
    int type;
    std::vector<PointRecord> pts;
  } cases[] = {
      {"two points", kEntEllipse, {P(0, 0), P(10, 0)}},
      {"arc without its end", kEntEllipseArc, {P(0, 0), P(10, 0), P(10, 0), P(3, 7)}},
      {"beyond the axis end", kEntEllipse, {P(0, 0), P(10, 0), P(12, 1)}},
      {"on the axis line", kEntEllipse, {P(0, 0), P(10, 0), P(5, 0)}},
      {"zero second semi-axis", kEntEllipse, {P(0, 0), P(10, 0), P(10, 0), P(1, 1), P(2, 2), P(10, 0), P(0, 0)}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    for (std::size_t i = 0; i < k.pts.size(); ++i) buf[static_cast<int>(i)] = k.pts[i];
    int count = static_cast<int>(k.pts.size());
    ExpandEllipse(k.type, buf.data(), count, 18);
    EXPECT_EQ(count, static_cast<int>(k.pts.size()));
  }
}

TEST_F(CurveEllipse, ZeroAndHostileAxesStayBounded) {
  // Centre equal to the axis end: nudged by 0.01, a tiny ellipse results.
  buf.Set({P(0, 0), P(0, 0), P(0.005, 0.001)});
  int count = 3;
  ExpandEllipse(kEntEllipse, buf.data(), count, 18);
  EXPECT_GE(count, 2);
  EXPECT_LE(count, 37);
  const std::vector<std::vector<PointRecord>> lists = {
      {P(0, 0), P(1e300, 0), P(1e299, 1e299)},
      {P(kNaN, 0), P(10, 0), P(6, 4)},
      {P(0, 0), P(10, 0), P(6, kNaN), P(1, 1), P(1, 2), P(kNaN, 1), P(3, kNaN)},
      {P(1, 1), P(1, 1), P(1, 1), P(1, 1), P(1, 1), P(1, 1), P(1, 1)},
  };
  for (const auto& pts : lists) {
    for (int type : {kEntEllipse, kEntEllipseArc5, kEntEllipseArc}) {
      for (std::size_t i = 0; i < pts.size(); ++i) buf[static_cast<int>(i)] = pts[i];
      count = static_cast<int>(pts.size());
      ExpandEllipse(type, buf.data(), count, 1 << 20);
      EXPECT_LE(count, kCurveBufferPoints);
    }
  }
}

// ---- cubic splines ----------------------------------------------------------------

using CurveSpline = CurveFixture;

TEST_F(CurveSpline, NaturalSplineSecondDerivatives) {
  struct Case {
    std::vector<double> t, y, m;
  } cases[] = {
      {{0, 1, 2}, {0, 1, 0}, {0, -3, 0}},
      {{0, 1, 2, 3}, {0, 1, 0, 1}, {0, -4, 4, 0}},
      {{0, 1, 3}, {0, 1, 0}, {0, -1.5, 0}},
      {{0, 2, 4, 7}, {1, 5, 9, 15}, {0, 0, 0, 0}},  // a straight line
      {{0, 1}, {3, 4}, {0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<double> m(c.t.size(), 99.0);
    ASSERT_TRUE(SolveSplineCoefficients(c.t.data(), c.y.data(), m.data(), static_cast<int>(c.t.size())));
    for (std::size_t i = 0; i < m.size(); ++i) EXPECT_NEAR(m[i], c.m[i], 1e-12) << i;
  }
  // Interpolates the knots and bends between them.
  const double t[] = {0, 1, 2}, y[] = {0, 1, 0}, m[] = {0, -3, 0};
  EXPECT_DOUBLE_EQ(EvaluateSpline(1.0, t, y, m, 0), 1.0);
  EXPECT_DOUBLE_EQ(EvaluateSpline(1.0, t, y, m, 1), 1.0);
  EXPECT_DOUBLE_EQ(EvaluateSpline(0.5, t, y, m, 0), 0.6875);
  EXPECT_DOUBLE_EQ(EvaluateSpline(1.5, t, y, m, 1), 0.6875);
}

TEST_F(CurveSpline, SolveFailsSafelyWithoutMemoryOrRoom) {
  const std::size_t blocks = platform::MemLiveBlocks();
  const double t[] = {0, 1, 2}, y[] = {0, 1, 0};
  double m[3] = {9, 9, 9};
  {
    platform::ScopedAllocFailure fail;
    EXPECT_FALSE(SolveSplineCoefficients(t, y, m, 3));
    EXPECT_GE(fail.failures(), 1);
  }
  EXPECT_EQ(m[1], 0.0);
  std::vector<double> big(5001, 1.0), mb(5001, 9.0);
  EXPECT_FALSE(SolveSplineCoefficients(big.data(), big.data(), mb.data(), 5001));
  EXPECT_EQ(platform::MemLiveBlocks(), blocks);
}

// Fills the buffer with n points of a wave and returns them.
std::vector<PointRecord> Wave(CurveBuffer& buf, int n) {
  std::vector<PointRecord> pts;
  for (int i = 0; i < n; ++i) pts.push_back(P(i * 3.0, 5.0 * std::sin(i * 0.7), 0.5 * i));
  for (int i = 0; i < n; ++i) buf[i] = pts[static_cast<std::size_t>(i)];
  return pts;
}

TEST_F(CurveSpline, OpenCurvePassesThroughItsPoints) {
  const auto pts = Wave(buf, 10);
  int count = 10;
  ExpandSplineCurve(work, buf.data(), count, nullptr, 200);
  ASSERT_EQ(count, 9 * 12 + 1);
  for (int i = 0; i < 10; ++i) {
    const auto& p = pts[static_cast<std::size_t>(i)];
    EXPECT_POINT_NEAR(buf[12 * i], p.x, p.y, p.z, 1e-9);
  }
  // Generated points keep the w of the record they land on.
  for (int i = 0; i < count; ++i) ASSERT_EQ(buf[i].w, i < 10 ? 0.0 : 42.0) << i;

  // The budget sets the steps per span: 30 / 10 = 3.
  Wave(buf, 10);
  count = 10;
  ExpandSplineCurve(work, buf.data(), count, nullptr, 30);
  EXPECT_EQ(count, 9 * 3 + 1);
  // A budget below the point count still gives one step per span.
  Wave(buf, 10);
  count = 10;
  ExpandSplineCurve(work, buf.data(), count, nullptr, 0);
  EXPECT_EQ(count, 10);
}

TEST_F(CurveSpline, ClosedCurveRunsSmoothlyThroughItsClosingPoint) {
  const PointRecord diamond[] = {P(10, 0), P(0, 10), P(-10, 0), P(0, -10), P(10, 0)};
  for (int i = 0; i < 5; ++i) buf[i] = diamond[i];
  int count = 5;
  ExpandSplineCurve(work, buf.data(), count, nullptr, 200);
  ASSERT_EQ(count, 4 * 12 + 1);
  for (int i = 0; i < 5; ++i) EXPECT_POINT_NEAR(buf[12 * i], diamond[i].x, diamond[i].y, 0, 1e-9);
  // The directions into and out of the closing point agree (no kink).
  const double inX = buf[48].x - buf[47].x, inY = buf[48].y - buf[47].y;
  const double outX = buf[1].x - buf[0].x, outY = buf[1].y - buf[0].y;
  const double cosine = (inX * outX + inY * outY) / std::hypot(inX, inY) / std::hypot(outX, outY);
  EXPECT_GT(cosine, 0.99);
  // A rounded diamond: the span midpoints bulge outside the chords, and
  // the padding at both ends makes the first and last spans mirror images.
  auto radius = [&](int span) { return std::hypot(buf[12 * span + 6].x, buf[12 * span + 6].y); };
  for (int span = 0; span < 4; ++span) EXPECT_GT(radius(span), 10 / std::sqrt(2.0) + 0.5);
  EXPECT_NEAR(radius(0), radius(3), 1e-9);
  EXPECT_NEAR(radius(1), radius(2), 1e-9);
}

TEST_F(CurveSpline, ShortCurvesAndTheFlag) {
  // One point without a flag: two equal points.
  buf.Set({P(4, 5, 6)});
  int count = 1;
  ExpandSplineCurve(work, buf.data(), count, nullptr, 200);
  ASSERT_EQ(count, 2);
  EXPECT_POINT_NEAR(buf[1], 4, 5, 6, 0.0);
  // Two points: a straight segment.
  buf.Set({P(0, 0), P(12, 0)});
  count = 2;
  ExpandSplineCurve(work, buf.data(), count, nullptr, 200);
  ASSERT_EQ(count, 13);
  EXPECT_POINT_NEAR(buf[6], 6, 0, 0, 1e-12);
  // With a flag fewer than three points give nothing.
  buf.Set({P(0, 0), P(12, 0)});
  count = 2;
  int flag = 0;
  ExpandSplineCurve(work, buf.data(), count, &flag, 200);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(flag, 0);
  // No points at all: nothing.
  count = 0;
  ExpandSplineCurve(work, buf.data(), count, nullptr, 200);
  EXPECT_EQ(count, 0);
  // A flag at 1 with nothing to go on with: nothing, and the flag drops.
  Wave(buf, 5);
  count = 5;
  flag = 1;
  ExpandSplineCurve(work, buf.data(), count, &flag, 200);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(flag, 0);
  // Coincident points count a chord of 0.1 and stay finite.
  buf.Set({P(1, 1), P(1, 1), P(1, 1), P(5, 1)});
  count = 4;
  ExpandSplineCurve(work, buf.data(), count, nullptr, 200);
  ASSERT_EQ(count, 3 * 12 + 1);
  for (int i = 0; i < count; ++i) ASSERT_TRUE(std::isfinite(buf[i].x) && std::isfinite(buf[i].y));
}

TEST_F(CurveSpline, ContinuationDeliversTheCurveInPieces) {
  struct Case {
    int points, budget, steps;
    std::vector<int> pieces;
  } cases[] = {
      {1000, 200, 6, {5000, 996}},          // 999 * 6 + 1 = 5995 points
      {2000, 200, 6, {5000, 5000, 1997}},   // 1999 * 6 + 1 = 11995 points
      {834, 200, 6, {4999}},                // 833 * 6 + 1: one piece
      {626, 626 * 8, 8, {5000, 2}},         // 625 * 8 + 1 = 5001: the last knot comes alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.points);
    const auto pts = Wave(buf, c.points);
    std::vector<PointRecord> all;
    int count = c.points;
    int flag = 0;
    std::vector<int> pieces;
    do {
      ExpandSplineCurve(work, buf.data(), count, &flag, c.budget);
      pieces.push_back(count);
      if (!all.empty()) {
        EXPECT_TRUE(SameRecord(buf[0], all.back())) << "a piece starts with the last point of the one before";
        all.pop_back();
      }
      all.insert(all.end(), buf.data(), buf.data() + count);
    } while (flag == 1 && pieces.size() < 10);
    EXPECT_EQ(pieces, c.pieces);
    ASSERT_EQ(all.size(), static_cast<std::size_t>((c.points - 1) * c.steps + 1));
    for (int i = 0; i < c.points; i += 97) {
      const auto& p = pts[static_cast<std::size_t>(i)];
      SCOPED_TRACE(i);
      EXPECT_POINT_NEAR(all[static_cast<std::size_t>(c.steps * i)], p.x, p.y, p.z, 1e-9);
    }
    EXPECT_POINT_NEAR(all.back(), pts.back().x, pts.back().y, pts.back().z, 1e-9);
  }
}

TEST_F(CurveSpline, WithoutAFlagTheOutputIsCutAtTheBuffer) {
  Wave(buf, 1000);
  int count = 1000;
  ExpandSplineCurve(work, buf.data(), count, nullptr, 12000);  // 999 * 12 + 1 points wanted
  EXPECT_EQ(count, kCurveBufferPoints);
  // A fresh call without a flag is not a continuation.
  const auto pts = Wave(buf, 10);
  count = 10;
  ExpandSplineCurve(work, buf.data(), count, nullptr, 200);
  EXPECT_EQ(count, 109);
  EXPECT_POINT_NEAR(buf[0], pts[0].x, pts[0].y, pts[0].z, 1e-12);
}

TEST_F(CurveSpline, ClosedCurvesAtTheBufferLimit) {
  // Closed lists whose padding would not fit the work arrays are expanded
  // open, through all their points, inside the buffer.
  for (int n : {4996, 4997, 5000}) {
    SCOPED_TRACE(n);
    for (int i = 0; i < n - 1; ++i) {
      const double a = 2 * kPi * i / (n - 1);
      buf[i] = P(100 * std::cos(a), 100 * std::sin(a));
    }
    buf[n - 1] = buf[0];
    int count = n;
    ExpandSplineCurve(work, buf.data(), count, nullptr, 200);
    EXPECT_EQ(count, n);
    EXPECT_POINT_NEAR(buf[count - 1], 100, 0, 0, 1e-9);
    EXPECT_NEAR(std::hypot(buf[n / 2].x, buf[n / 2].y), 100.0, 1e-6);
  }
  // More points than the buffer holds are read only up to its end.
  Wave(buf, kCurveBufferPoints);
  int count = 7000;
  ExpandSplineCurve(work, buf.data(), count, nullptr, 200);
  EXPECT_EQ(count, kCurveBufferPoints);
}

TEST_F(CurveSpline, HostileCoordinatesStayBounded) {
  const std::vector<std::vector<PointRecord>> lists = {
      {P(0, 0), P(1e300, 0), P(-1e300, 1e300), P(5, 5)},
      {P(0, 0), P(kNaN, 0), P(3, 3), P(4, 4)},
      {P(0, 0), P(1e17, 0), P(1e17, 16), P(1e17, 32)},  // spans of one ulp of the knot
  };
  for (const auto& pts : lists) {
    for (std::size_t i = 0; i < pts.size(); ++i) buf[static_cast<int>(i)] = pts[i];
    int count = static_cast<int>(pts.size());
    int flag = 0;
    ExpandSplineCurve(work, buf.data(), count, &flag, 1 << 30);
    EXPECT_LE(count, kCurveBufferPoints);
    EXPECT_EQ(flag, 0);
  }
}

TEST(CurveSplineFailure, WithoutStateOrWorkArraysPointsStay) {
  const PointRecord pts[] = {P(0, 0), P(1, 2), P(3, 1), P(4, 4)};
  auto check = [&](const CurveWork& work, const char* what) {
    SCOPED_TRACE(what);
    PointRecord buffer[kCurveBufferPoints];
    std::memcpy(buffer, pts, sizeof pts);
    int count = 4, flag = 1;
    ExpandSplineCurve(work, buffer, count, &flag, 200);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(flag, 0);
    count = 4;
    ExpandSplineCurve(work, buffer, count, nullptr, 200);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::memcmp(buffer, pts, sizeof pts), 0);
    if (work.state) return;  // the Bezier chain needs no work arrays
    int more = 1;
    EXPECT_EQ(ExpandNextBezierSegment(work, buffer, count, more, 36), 0);
    EXPECT_EQ(more, 0);
    EXPECT_EQ(ExpandBezierChain(work, buffer, count, 36), 0);
    EXPECT_EQ(count, 4);
  };
  check(CurveWork{}, "no state");
  constexpr int kSecondArray = 1;
  const OwnedCurveWork missing(kSecondArray);
  check(missing.work, "a work array missing");
  EXPECT_TRUE(missing.NoneLocked());
}

TEST_F(CurveSpline, SolveFailureLeavesThePoints) {
  const auto pts = Wave(buf, 6);
  int count = 6, flag = 0;
  {
    platform::ScopedAllocFailure fail;
    ExpandSplineCurve(work, buf.data(), count, &flag, 200);
  }
  EXPECT_EQ(count, 6);
  EXPECT_EQ(flag, 0);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(SameRecord(buf[i], pts[static_cast<std::size_t>(i)]));
}

// ---- Bezier curves ------------------------------------------------------------------

using CurveBezier = CurveFixture;

TEST_F(CurveBezier, CubicSegmentPoints) {
  const PointRecord ctrl[] = {P(0, 0, 0), P(1, 4, 2), P(5, 4, -2), P(6, 0, 1)};
  for (int i = 0; i < 4; ++i) buf[i] = ctrl[i];
  int count = 4;
  ASSERT_EQ(ExpandBezierPoints(buf.data(), count, 5), 1);
  ASSERT_EQ(count, 5);
  EXPECT_POINT_NEAR(buf[0], 0, 0, 0, 0.0);
  EXPECT_POINT_NEAR(buf[4], 6, 0, 1, 0.0);  // t = 1 exactly
  EXPECT_POINT_NEAR(buf[2], (0 + 3 + 15 + 6) / 8.0, (0 + 12 + 12 + 0) / 8.0, (0 + 6 - 6 + 1) / 8.0, 1e-12);
  EXPECT_POINT_NEAR(buf[1], 27 / 64.0 * 0 + 27 / 64.0 * 1 + 9 / 64.0 * 5 + 1 / 64.0 * 6,
                    27 / 64.0 * 4 + 9 / 64.0 * 4, 27 / 64.0 * 2 - 9 / 64.0 * 2 + 1 / 64.0, 1e-12);
  EXPECT_EQ(buf[3].w, 0.0);
  EXPECT_EQ(buf[4].w, 42.0);
}

TEST_F(CurveBezier, PointCountsAreBounded) {
  struct Case {
    int n, expected;
  } cases[] = {{3, 5}, {-7, 5}, {5, 5}, {36, 36}, {4999, 4999}, {10000, 4999}};
  for (const auto& c : cases) {
    buf.Set({P(0, 0), P(1, 1), P(2, 1), P(3, 0)});
    int count = 4;
    ASSERT_EQ(ExpandBezierPoints(buf.data(), count, c.n), 1);
    EXPECT_EQ(count, c.expected) << c.n;
    EXPECT_POINT_NEAR(buf[count - 1], 3, 0, 0, 0.0);
  }
}

TEST_F(CurveBezier, DegenerateBeziersDoNothing) {
  buf.Set({P(0, 0), P(1, 1), P(2, 1)});
  int count = 3;
  EXPECT_EQ(ExpandBezierPoints(buf.data(), count, 36), 0);
  EXPECT_EQ(count, 3);
  buf.Set({P(2, 2, 2), P(2, 2, 2), P(2, 2, 2), P(2, 2, 2)});
  count = 4;
  EXPECT_EQ(ExpandBezierPoints(buf.data(), count, 36), 0);
  EXPECT_EQ(count, 4);
}

// Four anchors with their handles.
const PointRecord kChain[] = {P(0, 0),  P(2, 3),  P(10, 0), P(12, 3),
                              P(20, 0), P(22, -3), P(30, 0), P(33, 3), P(99, 99)};

TEST_F(CurveBezier, ChainSegmentsOneByOne) {
  int more = 0;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    for (int i = 0; i < 8; ++i) buf[i] = kChain[i];
    int count = 8;
    ASSERT_EQ(ExpandNextBezierSegment(work, buf.data(), count, more, 5), 1);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(more, k < 2 ? 1 : 0);
    const PointRecord& a0 = kChain[2 * k];
    const PointRecord& h0 = kChain[2 * k + 1];
    const PointRecord& a1 = kChain[2 * k + 2];
    const PointRecord& h1 = kChain[2 * k + 3];
    const double mx = 2 * a1.x - h1.x, my = 2 * a1.y - h1.y;  // mirrored handle
    EXPECT_POINT_NEAR(buf[0], a0.x, a0.y, 0, 0.0);
    EXPECT_POINT_NEAR(buf[2], (a0.x + 3 * h0.x + 3 * mx + a1.x) / 8, (a0.y + 3 * h0.y + 3 * my + a1.y) / 8, 0,
                      1e-12);
    EXPECT_POINT_NEAR(buf[4], a1.x, a1.y, 0, 0.0);
  }
  // A 9-point chain has the same three segments; a fourth call gives nothing.
  more = 0;
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 9; ++i) buf[i] = kChain[i];
    int count = 9;
    EXPECT_EQ(ExpandNextBezierSegment(work, buf.data(), count, more, 5), k < 3 ? 1 : 0);
    EXPECT_EQ(more, k < 3 ? 1 : 0);
  }
  // A flag of 0 restarts at the first segment.
  for (int i = 0; i < 8; ++i) buf[i] = kChain[i];
  int count = 8;
  more = 0;
  ASSERT_EQ(ExpandNextBezierSegment(work, buf.data(), count, more, 5), 1);
  EXPECT_POINT_NEAR(buf[4], 10, 0, 0, 0.0);
}

TEST_F(CurveBezier, ChainExpansionAndThinning) {
  struct Case {
    int n;
    int expected;
  } cases[] = {
      {36, 108},   // three segments of 36, not thinned
      {3, 15},     // each segment at least 5 points
      {67, 101},   // 201 points, groups of 2
      {100, 151},  // 300 points, groups of 2
      {4999, 201},  // 14997 points, groups of 75
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    for (int i = 0; i < 8; ++i) buf[i] = kChain[i];
    int count = 8;
    ASSERT_EQ(ExpandBezierChain(work, buf.data(), count, c.n), 1);
    ASSERT_EQ(count, c.expected);
    EXPECT_POINT_NEAR(buf[0], 0, 0, 0, 0.0);
    EXPECT_POINT_NEAR(buf[count - 1], 30, 0, 0, 0.0);
    for (int i = 0; i < count; ++i) ASSERT_TRUE(buf[i].x >= -1 && buf[i].x <= 31) << i;
  }
  // Unthinned: the shared anchors occur twice.
  for (int i = 0; i < 8; ++i) buf[i] = kChain[i];
  int count = 8;
  ASSERT_EQ(ExpandBezierChain(work, buf.data(), count, 36), 1);
  EXPECT_TRUE(SameRecord(buf[35], buf[36]));
  EXPECT_POINT_NEAR(buf[36], 10, 0, 0, 0.0);
  std::vector<PointRecord> eight(buf.data(), buf.data() + count);

  // A trailing unpaired point changes nothing.
  for (int i = 0; i < 9; ++i) buf[i] = kChain[i];
  count = 9;
  ASSERT_EQ(ExpandBezierChain(work, buf.data(), count, 36), 1);
  ASSERT_EQ(count, 108);
  for (int i = 0; i < count; ++i) EXPECT_POINT_NEAR(buf[i], eight[static_cast<std::size_t>(i)].x, eight[static_cast<std::size_t>(i)].y, 0, 0.0);
}

TEST_F(CurveBezier, ChainPointsKeepTheFieldsTheBufferHeld) {
  // Generated points take x, y and z only, also where the chain's work block
  // held nothing written before.
  for (int n : {36, 4999}) {
    SCOPED_TRACE(n);
    for (int i = 0; i < 8; ++i) buf[i] = kChain[i];
    std::vector<PointRecord> before(buf.data(), buf.data() + kCurveBufferPoints);
    int count = 8;
    ASSERT_EQ(ExpandBezierChain(work, buf.data(), count, n), 1);
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(buf[i].w, before[static_cast<std::size_t>(i)].w) << i;
      ASSERT_EQ(buf[i].flag, before[static_cast<std::size_t>(i)].flag) << i;
    }
  }
}

TEST_F(CurveBezier, ChainThinningAveragesGroups) {
  // 201 points thinned in groups of 2: point m is the mean of points 2m-2
  // and 2m-1 of the full expansion.
  for (int i = 0; i < 8; ++i) buf[i] = kChain[i];
  std::vector<PointRecord> full;
  int more = 0;
  do {
    for (int i = 0; i < 8; ++i) buf[i] = kChain[i];
    int count = 8;
    if (ExpandNextBezierSegment(work, buf.data(), count, more, 67)) full.insert(full.end(), buf.data(), buf.data() + count);
  } while (more);
  ASSERT_EQ(full.size(), 201u);
  for (int i = 0; i < 8; ++i) buf[i] = kChain[i];
  int count = 8;
  ASSERT_EQ(ExpandBezierChain(work, buf.data(), count, 67), 1);
  ASSERT_EQ(count, 101);
  for (int m = 1; m < 100; ++m) {
    const auto& a = full[static_cast<std::size_t>(2 * m - 2)];
    const auto& b = full[static_cast<std::size_t>(2 * m - 1)];
    SCOPED_TRACE(m);
    EXPECT_POINT_NEAR(buf[m], (a.x + b.x) / 2, (a.y + b.y) / 2, 0, 1e-12);
  }
}

TEST_F(CurveBezier, ChainFailuresLeaveTheCount) {
  const std::size_t blocks = platform::MemLiveBlocks();
  struct Case {
    const char* name;
    int succeed;
    int n;
  } cases[] = {{"no block", 0, 36}, {"block cannot grow", 1, 4999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 8; ++i) buf[i] = kChain[i];
    int count = 8;
    platform::ScopedAllocFailure fail(c.succeed, 1);
    EXPECT_EQ(ExpandBezierChain(work, buf.data(), count, c.n), 0);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(fail.failures(), 1);
  }
  EXPECT_EQ(platform::MemLiveBlocks(), blocks);
  // Degenerate chains: too short, or every segment of zero length.
  buf.Set({P(0, 0), P(1, 1), P(2, 2)});
  int count = 3;
  EXPECT_EQ(ExpandBezierChain(work, buf.data(), count, 36), 0);
  EXPECT_EQ(count, 3);
  for (int i = 0; i < 6; ++i) buf[i] = P(5, 5, 5);
  count = 6;
  EXPECT_EQ(ExpandBezierChain(work, buf.data(), count, 36), 0);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(platform::MemLiveBlocks(), blocks);
}

TEST_F(CurveBezier, LongChainStaysInsideTheBuffer) {
  for (int i = 0; i < kCurveBufferPoints; ++i) buf[i] = P(i, (i % 2) ? 3.0 : 0.0);
  int count = 7000;  // more than the buffer holds: read up to its end
  ASSERT_EQ(ExpandBezierChain(work, buf.data(), count, 5), 1);
  EXPECT_GE(count, 101);
  EXPECT_LE(count, 201);
  EXPECT_POINT_NEAR(buf[count - 1], 4998, 0, 0, 1e-9);
}

// ---- symbol frame -----------------------------------------------------------------------

using CurveSymbolFrame = CurveFixture;

TEST_F(CurveSymbolFrame, FourPointsBecomeTheBoxCorners) {
  // Frame turned by 30 degrees about the origin corner (2, 1, 0).
  const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
  auto at = [&](double u, double v, double w) { return P(2 + u * c - v * s, 1 + u * s + v * c, w); };
  buf.Set({at(0, 0, 0), at(10, 0, 0), at(3, 5, 0), at(1, 1, 7)});
  int count = 4;
  ExpandSymbolFrame(buf.data(), count);
  ASSERT_EQ(count, 8);
  const PointRecord expected[] = {at(0, 0, 0), at(10, 0, 0), at(3, 5, 0), at(1, 1, 7),
                                  at(10, 5, 7), at(10, 5, 0), at(3, 5, 7), at(10, 0, 7)};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_POINT_NEAR(buf[i], expected[i].x, expected[i].y, expected[i].z, 1e-9);
  }

  // Too few points: nothing.
  count = 3;
  ExpandSymbolFrame(buf.data(), count);
  EXPECT_EQ(count, 3);
}

// ---- the work buffer --------------------------------------------------------------------

TEST(CurvePointWorkBuffer, HoldsFiveThousandZeroedRecordsAndFreesThem) {
  const std::size_t blocks = platform::MemLiveBlocks();
  {
    PointWorkBuffer buffer;
    ASSERT_TRUE(buffer.IsValid());
    EXPECT_EQ(buffer.capacity(), 5000);
    EXPECT_EQ(PointWorkBuffer::kBytes, 165000u);
    EXPECT_EQ(buffer[4999].x, 0.0);
    EXPECT_EQ(platform::MemLiveBlocks(), blocks + 1);
  }
  EXPECT_EQ(platform::MemLiveBlocks(), blocks);
  {
    platform::ScopedAllocFailure fail(0, 1);  // the retry after compacting succeeds
    PointWorkBuffer buffer;
    EXPECT_TRUE(buffer.IsValid());
    EXPECT_EQ(fail.compactions(), 1);
  }
  {
    platform::ScopedAllocFailure fail;
    PointWorkBuffer buffer;
    EXPECT_FALSE(buffer.IsValid());
    EXPECT_EQ(buffer.capacity(), 0);
  }
  EXPECT_EQ(platform::MemLiveBlocks(), blocks);
}

}  // namespace
