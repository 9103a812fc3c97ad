// What the previews of the line-like commands hand to the device context.

#include "view/preview/previews.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/halvapp.h"
#include "view/preview/previewfixture.h"

namespace previewtest {
namespace {

constexpr std::uint16_t kCmdCircleCenterOutside = 10030;
constexpr std::uint16_t kCmdArcByAngle = 10068;
constexpr std::uint16_t kCmdCircleDiameter = 10074;
constexpr std::uint16_t kCmdCircle3Point = 10075;
constexpr std::uint16_t kCmdArcCenterBeginEnd = 10220;
constexpr std::uint16_t kCmdCircleCenterRadius = 10474;
constexpr std::uint16_t kCmdEllipse = 10468;
constexpr std::uint16_t kCmdEllipticalArc = 10469;
constexpr int kStepsPerPi = 18;
// Points of one spline span in the preview.
constexpr int kSpanPoints = 6;

// ---- Curve ----------------------------------------------------------------------

TEST_F(PreviewTest, CurveOfTwoPointsIsTheStraightLine) {
  const int n = Load({Pt(-100, 0), Pt(100, 50)});
  DrawCurvePreview(&dc, &view, buffer.data(), n);
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 2u);
  EXPECT_EQ(lines[0][0], Client(Pt(-100, 0)));
  EXPECT_EQ(lines[0][1], Client(Pt(100, 50)));
}

TEST_F(PreviewTest, OpenCurvePassesThroughItsKnotsInSixStepsPerSpan) {
  const std::vector<PointRecord> knots = {Pt(-150, 0), Pt(-50, 80), Pt(50, -60), Pt(150, 20)};
  DrawCurvePreview(&dc, &view, buffer.data(), Load(knots));
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), static_cast<std::size_t>(3 * kSpanPoints + 1));
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(Near(lines[0][static_cast<std::size_t>(k * kSpanPoints)], Client(knots[static_cast<std::size_t>(k)]))) << k;
}

TEST_F(PreviewTest, ClosedCurveIsASmoothLoop) {
  // Start and end coincide: the loop closes without a corner there, which
  // the open spline through the same points would have.
  const std::vector<PointRecord> knots = {Pt(-100, 0), Pt(0, 100), Pt(100, 0), Pt(0, -100), Pt(-100, 0)};
  DrawCurvePreview(&dc, &view, buffer.data(), Load(knots));
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  const auto& loop = lines[0];
  ASSERT_EQ(loop.size(), static_cast<std::size_t>(4 * kSpanPoints + 1));
  EXPECT_EQ(loop.front(), loop.back());
  // Through (-100, 0) the loop runs straight up: both neighbours of the
  // joint lie level with each other.
  const IntPoint after = loop[1];
  const IntPoint before = loop[loop.size() - 2];
  EXPECT_NEAR(after.x, before.x, 1);
  EXPECT_NEAR(after.y - loop[0].y, -(before.y - loop[0].y), 1);
}

TEST_F(PreviewTest, CoincidentKnotsKeepTheCurveFinite) {
  // The zero-length span is given a small length: every point stays on the
  // screen and the repeated knot is passed.
  const std::vector<PointRecord> knots = {Pt(-100, 0), Pt(0, 50), Pt(0, 50), Pt(100, 0)};
  DrawCurvePreview(&dc, &view, buffer.data(), Load(knots));
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), static_cast<std::size_t>(3 * kSpanPoints + 1));
  for (const IntPoint& p : lines[0]) {
    EXPECT_GE(p.x, 0);
    EXPECT_LT(p.x, kWidth);
    EXPECT_GE(p.y, 0);
    EXPECT_LT(p.y, kHeight);
  }
  EXPECT_TRUE(Near(lines[0][kSpanPoints], Client(Pt(0, 50))));
}

TEST_F(PreviewTest, LongCurveIsDrawnInFullBuffersThatShareTheirEnds) {
  // 1000 knots give 5995 points: one full buffer, then the rest starting
  // where the first ended.
  constexpr int kKnots = 1000;
  std::vector<PointRecord> knots;
  for (int i = 0; i < kKnots; ++i) knots.push_back(Pt(-250 + 0.5 * i, 100 * std::sin(i * 0.05)));
  DrawCurvePreview(&dc, &view, buffer.data(), Load(knots));
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), static_cast<std::size_t>(kPreviewBufferPoints));
  EXPECT_EQ(lines[0].size() + lines[1].size(), static_cast<std::size_t>((kKnots - 1) * kSpanPoints + 1 + 1));
  EXPECT_EQ(lines[1].front(), lines[0].back());
  EXPECT_EQ(lines[1].back(), Client(knots.back()));
}

TEST_F(PreviewTest, ClosedCurveOfAFullBufferStaysInsideIt) {
  // A closed list of 5000 points has no room for the repeated end knots; it
  // is drawn as the open curve instead of reading past the arrays.
  std::vector<PointRecord> knots;
  for (int i = 0; i < kPreviewBufferPoints - 1; ++i) {
    const double a = i * 2.0 * M_PI / (kPreviewBufferPoints - 1);
    knots.push_back(Pt(150 * std::cos(a), 150 * std::sin(a)));
  }
  knots.push_back(knots.front());
  DrawCurvePreview(&dc, &view, buffer.data(), Load(knots));
  const auto lines = Polylines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().back(), Client(knots.front()));
}

// ---- Bezier -----------------------------------------------------------------------

TEST_F(PreviewTest, BezierDrawsTheHandlesOfTheLastTwoKnotsDashed) {
  app.app.m_crPointColor = 0x020000C0;
  struct Case {
    int count;
  };
  // Knot, handle pairs; with 5 points the fifth is a new knot under the
  // cursor and the handles are still those of knots 0 and 2.
  const std::vector<PointRecord> points = {Pt(-150, 0), Pt(-100, 80), Pt(50, 0), Pt(100, 60), Pt(150, -50)};
  for (const Case c : {Case{4}, Case{5}}) {
    dc.Clear();
    DrawBezierPreview(&dc, &view, buffer.data(), Load(std::vector<PointRecord>(points.begin(), points.begin() + c.count)));
    const auto calls = dc.CallsNamed("Polyline");
    ASSERT_GE(calls.size(), 3u) << c.count;
    for (int h = 0; h < 2; ++h) {
      const platform::DcCall& handle = calls[static_cast<std::size_t>(h)];
      EXPECT_EQ(handle.pen.style, platform::kPenDash) << c.count;
      EXPECT_EQ(handle.pen.color & 0xFFFFFF, 0x0000C0u) << c.count;
      ASSERT_EQ(handle.points.size(), 2u);
      const PointRecord knot = points[static_cast<std::size_t>(2 * h)];
      const PointRecord grip = points[static_cast<std::size_t>(2 * h + 1)];
      EXPECT_EQ(handle.points[0], Client(grip)) << c.count << " " << h;
      EXPECT_EQ(handle.points[1], Client(Pt(2 * knot.x - grip.x, 2 * knot.y - grip.y))) << c.count << " " << h;
    }
    // The curve follows with the caller's pen, which is back in place.
    EXPECT_EQ(calls[2].pen.style, platform::kPenSolid) << c.count;
    EXPECT_EQ(dc.GetPen().style, platform::kPenSolid) << c.count;
    EXPECT_EQ(calls[2].points.front(), Client(points[0])) << c.count;
  }
}

TEST_F(PreviewTest, BezierOfThreePointsDrawsNothing) {
  DrawBezierPreview(&dc, &view, buffer.data(), Load({Pt(0, 0), Pt(10, 10), Pt(20, 0)}));
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

// ---- Arcs and circles ------------------------------------------------------------

TEST_F(PreviewTest, CircleCenterRadiusNeedsOnlyTheCentre) {
  constexpr double kRadius = 90.0;
  app.app.m_cmdOptions.circle[kCircleRadiusSlot] = kRadius;
  DrawArcPreview(&dc, &view, kCmdCircleCenterRadius, buffer.data(), Load({Pt(20, 10)}), kStepsPerPi);
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), static_cast<std::size_t>(2 * kStepsPerPi + 1));
  for (const IntPoint& p : lines[0]) EXPECT_NEAR(Distance(p, Client(Pt(20, 10))), kRadius, 2.0);

  // The other circles wait for their second point.
  dc.Clear();
  DrawArcPreview(&dc, &view, kCmdCircleCenterOutside, buffer.data(), Load({Pt(20, 10)}), kStepsPerPi);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

TEST_F(PreviewTest, CircleByDiameterIsCentredBetweenItsPoints) {
  DrawArcPreview(&dc, &view, kCmdCircleDiameter, buffer.data(), Load({Pt(-60, 0), Pt(100, 120)}), kStepsPerPi);
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  const IntPoint centre = Client(Pt(20, 60));
  for (const IntPoint& p : lines[0]) EXPECT_NEAR(Distance(p, centre), 100.0, 2.0);
  bool throughFirst = false;
  for (const IntPoint& p : lines[0]) throughFirst = throughFirst || Near(p, Client(Pt(-60, 0)));
  EXPECT_TRUE(throughFirst);
}

TEST_F(PreviewTest, ArcByAngleSweepsTheSetAngle) {
  app.app.m_cmdOptions.circle[kArcAngleSlot] = 90.0;
  DrawArcPreview(&dc, &view, kCmdArcByAngle, buffer.data(), Load({Pt(0, 0), Pt(100, 0)}), kStepsPerPi);
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(Near(lines[0].front(), Client(Pt(100, 0))));
  EXPECT_TRUE(Near(lines[0].back(), Client(Pt(0, 100))));
}

TEST_F(PreviewTest, DegenerateArcDefinitionsDrawNothing) {
  struct Case {
    std::uint16_t command;
    std::vector<PointRecord> points;
  };
  const Case cases[] = {
      {kCmdCircle3Point, {Pt(0, 0), Pt(50, 0), Pt(100, 0)}},         // collinear
      {kCmdCircleCenterOutside, {Pt(10, 10), Pt(10, 10)}},            // no radius
      {kCmdArcCenterBeginEnd, {Pt(0, 0), Pt(0, 0), Pt(50, 0)}},       // start on the centre
      {10099, {Pt(0, 0), Pt(50, 0), Pt(0, 50)}},                      // no arc command
  };
  for (const Case& c : cases) {
    dc.Clear();
    DrawArcPreview(&dc, &view, c.command, buffer.data(), Load(c.points), kStepsPerPi);
    EXPECT_EQ(dc.CountOf("Polyline"), 0) << c.command;
  }
}

// ---- Ellipses ----------------------------------------------------------------------

TEST_F(PreviewTest, EllipseOfTwoPointsStartsAsTheirCircle) {
  DrawEllipsePreview(&dc, &view, kCmdEllipse, buffer.data(), Load({Pt(0, 0), Pt(80, 0)}), kStepsPerPi);
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  for (const IntPoint& p : lines[0]) EXPECT_NEAR(Distance(p, Client(Pt(0, 0))), 80.0, 2.0);

  dc.Clear();
  DrawEllipsePreview(&dc, &view, kCmdEllipticalArc, buffer.data(), Load({Pt(0, 0), Pt(80, 0)}), kStepsPerPi);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

TEST_F(PreviewTest, EllipseOfThreePointsHasBothSemiAxes) {
  DrawEllipsePreview(&dc, &view, kCmdEllipse, buffer.data(), Load({Pt(0, 0), Pt(120, 0), Pt(0, 50)}), kStepsPerPi);
  const auto lines = Polylines();
  ASSERT_FALSE(lines.empty());
  int maxX = -1, maxY = -1;
  const IntPoint centre = Client(Pt(0, 0));
  for (const auto& line : lines)
    for (const IntPoint& p : line) {
      maxX = std::max(maxX, std::abs(p.x - centre.x));
      maxY = std::max(maxY, std::abs(p.y - centre.y));
    }
  EXPECT_NEAR(maxX, 120, 1);
  EXPECT_NEAR(maxY, 50, 1);
}

// ---- Screen rectangle ------------------------------------------------------------

TEST_F(PreviewTest, ScreenRectangleIsTheSameInEitherOrder) {
  EXPECT_EQ(DrawScreenRectangle(&dc, &view, buffer.data(), Load({Pt(-40, 30)})), 0);
  EXPECT_TRUE(dc.Calls().empty());

  auto corners = [&](PointRecord a, PointRecord b) {
    dc.Clear();
    EXPECT_EQ(DrawScreenRectangle(&dc, &view, buffer.data(), Load({a, b})), 1);
    std::vector<IntPoint> out;
    for (const platform::DcCall& call : dc.Calls())
      if (call.name == "MoveTo" || call.name == "LineTo") out.push_back(call.points.back());
    return out;
  };
  const std::vector<IntPoint> forward = corners(Pt(-40, 30), Pt(60, -20));
  const std::vector<IntPoint> backward = corners(Pt(60, -20), Pt(-40, 30));
  const std::vector<IntPoint> crossed = corners(Pt(-40, -20), Pt(60, 30));
  ASSERT_EQ(forward.size(), 5u);
  EXPECT_EQ(forward, backward);
  EXPECT_EQ(forward, crossed);
  EXPECT_EQ(forward.front(), forward.back());
  // The first corner is the smallest x and y; the path goes round.
  EXPECT_LT(forward[0].x, forward[1].x);
  EXPECT_EQ(forward[0].y, forward[1].y);
  EXPECT_LT(forward[1].y, forward[2].y);
}

// ---- Wall --------------------------------------------------------------------------

TEST_F(PreviewTest, WallDrawsTwoFacesAndTheirFourEdges) {
  constexpr double kThickness = 20.0;
  // The corners differ in x and z: the front face stands in the upright
  // plane through them, and the back face lies the thickness behind it
  // along that plane's level normal, which a plan view shows as a shift in x
  // of thickness / sqrt(2).
  doc.m_n2DDrawing = 0;
  DrawWallPreview(&dc, &view, buffer.data(), Load({Pt(-50, -40, 0), Pt(50, 60, 100)}), kThickness);
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 6u);
  ASSERT_EQ(lines[0].size(), 5u);
  ASSERT_EQ(lines[1].size(), 5u);
  EXPECT_EQ(lines[0].front(), lines[0].back());
  EXPECT_EQ(lines[0][0], Client(Pt(-50, -40, 0)));
  EXPECT_EQ(lines[0][2], Client(Pt(50, 60, 100)));
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(std::abs(lines[1][i].x - lines[0][i].x), kThickness / std::sqrt(2.0), 1.0) << i;
    EXPECT_EQ(lines[1][i].y, lines[0][i].y) << i;
  }
  for (std::size_t e = 2; e < 6; ++e) EXPECT_EQ(lines[e].size(), 2u);
}

TEST_F(PreviewTest, WallOfAPurelyVerticalPairDrawsNothing) {
  DrawWallPreview(&dc, &view, buffer.data(), Load({Pt(30, -40, 5), Pt(30, 60, 5)}), 20.0);
  DrawWallPreview(&dc, &view, buffer.data(), Load({Pt(30, -40, 5)}), 20.0);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

// ---- Plane outline ---------------------------------------------------------------

TEST_F(PreviewTest, PlaneOutlineIsClosedFromThreePoints) {
  DrawPlanePreview(&dc, &view, buffer.data(), Load({Pt(0, 0), Pt(100, 0), Pt(50, 80)}));
  auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 4u);
  EXPECT_EQ(lines[0].front(), lines[0].back());

  // Two points are a line; one is nothing.
  dc.Clear();
  DrawPlanePreview(&dc, &view, buffer.data(), Load({Pt(0, 0), Pt(100, 0)}));
  DrawPlanePreview(&dc, &view, buffer.data(), Load({Pt(0, 0)}));
  lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 2u);
}


// ---- Parallel and perpendicular plane ------------------------------------------

constexpr std::uint16_t kCmdParallel = 10328;
constexpr std::uint16_t kCmdPerpendicularPlane = 10323;

TEST_F(PreviewTest, ParallelOfALineIsTheLineThroughThePoint) {
  AddEntity(kEntVector, {Pt(-100, 0), Pt(100, 0)});
  DrawParallelPreview(&dc, &view, kCmdParallel, buffer.data(), Load({Pt(0, 0), Pt(30, 40)}), 0);
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 2u);
  EXPECT_EQ(lines[0][0], Client(Pt(-100, 40)));
  EXPECT_EQ(lines[0][1], Client(Pt(100, 40)));
}

TEST_F(PreviewTest, ParallelOfACurveFollowsTheCurveAtTheDistance) {
  // A half circle drawn as a curve: its parallel through a point 20 inside
  // is a polyline of many points, all about 20 nearer the centre.
  std::vector<PointRecord> knots;
  for (int i = 0; i <= 8; ++i) knots.push_back(Pt(100 * std::cos(i * M_PI / 8), 100 * std::sin(i * M_PI / 8)));
  AddEntity(kEntCurve, knots);
  DrawParallelPreview(&dc, &view, kCmdParallel, buffer.data(), Load({Pt(0, 100), Pt(0, 80)}), 0);
  const auto lines = Polylines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GT(lines[0].size(), knots.size());
  const IntPoint centre = Client(Pt(0, 0));
  for (std::size_t i = 1; i + 1 < lines[0].size(); ++i) EXPECT_NEAR(Distance(lines[0][i], centre), 80.0, 2.0) << i;
}

TEST_F(PreviewTest, ParallelWithNothingUnderThePickDrawsNothing) {
  AddEntity(kEntVector, {Pt(-100, 0), Pt(100, 0)});
  DrawParallelPreview(&dc, &view, kCmdParallel, buffer.data(), Load({Pt(0, 150), Pt(30, 40)}), 0);
  DrawParallelPreview(&dc, &view, kCmdParallel, buffer.data(), Load({Pt(0, 0)}), 0);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

TEST_F(PreviewTest, PerpendicularPlaneDrawsItsClosedSquare) {
  AddEntity(kEntVector, {Pt(-100, 0), Pt(100, 0)});
  DrawPerpendicularPlanePreview(kCmdPerpendicularPlane, &dc, &view, buffer.data(), Load({Pt(0, 0), Pt(40, 0)}));
  // The square of the set width stands across the line: seen from above it
  // is an edge at x = 40 reaching half the width to either side.
  app.app.m_cmdOptions.perpendicularPlaneWidth = 100.0;
  dc.Clear();
  DrawPerpendicularPlanePreview(kCmdPerpendicularPlane, &dc, &view, buffer.data(), Load({Pt(0, 0), Pt(40, 0)}));
  const auto lines = Polylines();
  ASSERT_FALSE(lines.empty());
  int top = kHeight, bottom = 0;
  for (const auto& line : lines)
    for (const IntPoint& p : line) {
      EXPECT_EQ(p.x, Client(Pt(40, 0)).x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  EXPECT_EQ(top, Client(Pt(40, 50)).y);
  EXPECT_EQ(bottom, Client(Pt(40, -50)).y);

  dc.Clear();
  DrawPerpendicularPlanePreview(kCmdPerpendicularPlane, &dc, &view, buffer.data(), Load({Pt(0, 150), Pt(40, 0)}));
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

}  // namespace
}  // namespace previewtest
