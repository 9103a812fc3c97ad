// The curve, circle, ellipse and Bezier drawers, checked through what they
// hand to a recording device context.

#include "view/draw/curvedraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

using platform::IntPoint;

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

struct Segment {
  IntPoint a;
  IntPoint b;
};

// A 2-D drawing with one 800 x 600 view at one pixel per unit.
class CurveDrawTest : public ::testing::Test {
 protected:
  CurveDrawTest() {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(800, 600);
    view.InitialiseViewParameters();
    *GetEntityDrawState() = EntityDrawState{};
  }

  // Every drawn segment of non-zero length, in drawing order.
  std::vector<Segment> Segments() const {
    std::vector<Segment> out;
    for (const platform::DcCall& call : dc.CallsNamed("Polyline"))
      for (std::size_t i = 0; i + 1 < call.points.size(); ++i)
        if (!(call.points[i] == call.points[i + 1])) out.push_back({call.points[i], call.points[i + 1]});
    return out;
  }

  IntPoint Client(const PointRecord& world) const {
    IntPoint out;
    view.WorldToClient(world, out);
    return out;
  }

  static bool Near(IntPoint a, IntPoint b, int tolerance = 1) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
  platform::RecordingDC dc{800, 600};
  PointWorkBuffer buffer;
};

TEST_F(CurveDrawTest, FullCircleSegmentsFollowTheResolution) {
  struct Case {
    int stepsPerPi;
    std::size_t segments;
  };
  for (const Case c : {Case{48, 96}, Case{90, 180}}) {
    dc.Clear();
    buffer[0] = P(0, 0);
    buffer[1] = P(200, 0);
    DrawCircleEntity(&dc, &view, buffer.data(), 2, c.stepsPerPi);
    const std::vector<Segment> s = Segments();
    ASSERT_EQ(s.size(), c.segments) << c.stepsPerPi;
    EXPECT_TRUE(Near(s.front().a, Client(P(200, 0))));
    EXPECT_EQ(s.front().a, s.back().b);
  }
}

TEST_F(CurveDrawTest, DegenerateCircleDefinitionsDrawNothing) {
  buffer[0] = P(5, 5);
  buffer[1] = P(5, 5);
  DrawCircleEntity(&dc, &view, buffer.data(), 2, 48);
  buffer[0] = P(5, 5);
  DrawCircleEntity(&dc, &view, buffer.data(), 1, 48);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

TEST_F(CurveDrawTest, HalfCircleTakesItsPlaneFromTheView) {
  // Start and end opposite through the centre: the plane point comes from a
  // point 10 pixels off the start in the view, so the arc lies in the
  // drawing plane and runs counter-clockwise through (0, 100).
  buffer[0] = P(0, 0);
  buffer[1] = P(100, 0);
  buffer[2] = P(-100, 0);
  DrawCircleEntity(&dc, &view, buffer.data(), 3, 48);
  const std::vector<Segment> s = Segments();
  ASSERT_EQ(s.size(), 48u);
  EXPECT_TRUE(Near(s.front().a, Client(P(100, 0))));
  EXPECT_TRUE(Near(s.back().b, Client(P(-100, 0))));
  EXPECT_TRUE(Near(s[23].b, Client(P(0, 100)), 2));
}

TEST_F(CurveDrawTest, HalfCircleInAFrontViewLiesInThatViewsWorkPlane) {
  // Looking along Y the work plane is XZ: the half circle stands upright in
  // it and shows as a half circle, not as the edge-on line it would be in XY.
  doc.m_n2DDrawing = 0;
  view.currentView.viewProj = 1;
  view.currentView.viewXAngle = M_PI / 2;
  view.ComputeViewVectors();
  view.BuildViewTransform();
  ASSERT_EQ(view.cursorPlaneAxis, 1);
  buffer[0] = P(0, 0);
  buffer[1] = P(100, 0);
  buffer[2] = P(-100, 0);
  DrawCircleEntity(&dc, &view, buffer.data(), 3, 48);
  const std::vector<Segment> s = Segments();
  ASSERT_EQ(s.size(), 48u);
  const IntPoint centre = Client(P(0, 0));
  const IntPoint top = s[23].b;
  EXPECT_NEAR(std::hypot(top.x - centre.x, top.y - centre.y), 100.0, 2.0);
  EXPECT_NEAR(top.x, centre.x, 2);
}

TEST_F(CurveDrawTest, ArcThroughAChordUsesItsMidpointForThePlane) {
  buffer[0] = P(0, 0);
  buffer[1] = P(100, 0);
  buffer[2] = P(0, 100);
  DrawCircleEntity(&dc, &view, buffer.data(), 3, 48);
  const std::vector<Segment> s = Segments();
  ASSERT_EQ(s.size(), 24u);  // a quarter turn
  EXPECT_TRUE(Near(s.back().b, Client(P(0, 100))));
}

TEST_F(CurveDrawTest, EllipseDrawers) {
  // Two points: drawn as a circle.
  buffer[0] = P(0, 0);
  buffer[1] = P(150, 0);
  DrawEllipseEntity(ProgramDrawContext(), &dc, &view, kEntEllipse, buffer.data(), 2, 48);
  EXPECT_EQ(Segments().size(), 96u);

  dc.Clear();
  buffer[0] = P(0, 0);
  buffer[1] = P(200, 0);
  buffer[2] = P(0, 100);
  DrawEllipseEntity(ProgramDrawContext(), &dc, &view, kEntEllipse, buffer.data(), 3, 48);
  const std::vector<Segment> s = Segments();
  ASSERT_EQ(s.size(), 96u);
  EXPECT_TRUE(Near(s.front().a, Client(P(200, 0))));
  EXPECT_TRUE(Near(s[23].b, Client(P(0, 100)), 2));

  // The second axis point on the first axis: no ellipse at all.
  dc.Clear();
  buffer[0] = P(0, 0);
  buffer[1] = P(200, 0);
  buffer[2] = P(100, 0);
  DrawEllipseEntity(ProgramDrawContext(), &dc, &view, kEntEllipse, buffer.data(), 3, 48);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

TEST_F(CurveDrawTest, BezierPointsOnScreenAndPrinter) {
  struct Case {
    bool printing;
    std::size_t segments;
  };
  for (const Case c : {Case{false, kBezierStepsScreen - 1u}, Case{true, kBezierStepsPrinter - 1u}}) {
    platform::RecordingDC target(4000, 4000);
    target.SetPrinting(c.printing);
    buffer[0] = P(-300, 0);
    buffer[1] = P(-300, 250);
    buffer[2] = P(300, 250);
    buffer[3] = P(300, 0);
    EXPECT_NE(DrawBezierEntity(ProgramDrawContext(), &target, &view, buffer.data(), 4), 0);
    std::vector<Segment> s;
    for (const platform::DcCall& call : target.CallsNamed("Polyline"))
      for (std::size_t i = 0; i + 1 < call.points.size(); ++i)
        if (!(call.points[i] == call.points[i + 1])) s.push_back({call.points[i], call.points[i + 1]});
    ASSERT_EQ(s.size(), c.segments);
    EXPECT_TRUE(Near(s.front().a, Client(P(-300, 0))));
    EXPECT_TRUE(Near(s.back().b, Client(P(300, 0))));
  }
  // All control points in one place: the expansion refuses, nothing drawn.
  dc.Clear();
  for (int i = 0; i < 4; ++i) buffer[i] = P(1, 1);
  EXPECT_EQ(DrawBezierEntity(ProgramDrawContext(), &dc, &view, buffer.data(), 4), 0);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

TEST_F(CurveDrawTest, SplineStepsPerSpan) {
  EXPECT_EQ(CurveStepsPerSpan(3, false), 48);
  EXPECT_EQ(CurveStepsPerSpan(3, true), 1666);
  EXPECT_EQ(CurveStepsPerSpan(200, false), 25);
  EXPECT_EQ(CurveStepsPerSpan(5000, true), 1);
}

TEST_F(CurveDrawTest, OpenSplineOnScreenPassesThroughItsPoints) {
  buffer[0] = P(-300, 0);
  buffer[1] = P(0, 200);
  buffer[2] = P(300, 0);
  DrawCurveEntity(ProgramDrawContext(), &dc, &view, buffer.data(), 3);
  const std::vector<Segment> s = Segments();
  ASSERT_EQ(s.size(), 96u);  // two spans of 48 steps
  EXPECT_EQ(dc.CountOf("Polyline"), 1);
  EXPECT_TRUE(Near(s.front().a, Client(P(-300, 0))));
  EXPECT_TRUE(Near(s[47].b, Client(P(0, 200))));
  EXPECT_TRUE(Near(s.back().b, Client(P(300, 0))));
}

TEST_F(CurveDrawTest, PrintedSplineGoesInBatchesThatJoin) {
  // 1666 steps per span: 3333 points in batches of 200 that share their
  // end points.
  platform::RecordingDC printer(4000, 4000);
  printer.SetPrinting(true);
  buffer[0] = P(-300, 0);
  buffer[1] = P(0, 200);
  buffer[2] = P(300, 0);
  DrawCurveEntity(ProgramDrawContext(), &printer, &view, buffer.data(), 3);
  const std::vector<platform::DcCall> calls = printer.CallsNamed("Polyline");
  ASSERT_EQ(calls.size(), 17u);
  for (std::size_t i = 0; i + 1 < calls.size(); ++i)
    EXPECT_EQ(calls[i].points.back(), calls[i + 1].points.front()) << i;
  EXPECT_TRUE(Near(calls.front().points.front(), Client(P(-300, 0))));
  EXPECT_TRUE(Near(calls.back().points.back(), Client(P(300, 0))));
}

TEST_F(CurveDrawTest, ClosedSplineIsSmoothAcrossItsClosingPoint) {
  // The turn between two chords of five segments across the closing point
  // against the same turn in the middle of the curve.
  auto turns = [&](bool closed) {
    dc.Clear();
    buffer[0] = P(250, 0);
    buffer[1] = P(0, 250);
    buffer[2] = P(-250, 0);
    buffer[3] = P(0, -250);
    buffer[4] = closed ? P(250, 0) : P(250, 1);
    DrawCurveEntity(ProgramDrawContext(), &dc, &view, buffer.data(), 5);
    const std::vector<Segment> s = Segments();
    auto angle = [&](std::size_t from) {
      const IntPoint a = s[from].a, b = s[from + 4].b;
      return std::atan2(b.y - a.y, b.x - a.x);
    };
    auto turn = [](double a, double b) { return std::fabs(std::remainder(b - a, 2 * M_PI)); };
    const std::size_t n = s.size();
    return std::make_pair(turn(angle(n - 5), angle(0)), turn(angle(n / 2 - 5), angle(n / 2)));
  };
  const auto [acrossClosed, middleClosed] = turns(true);
  EXPECT_LT(acrossClosed, middleClosed + 0.1);
  const auto [acrossOpen, middleOpen] = turns(false);
  EXPECT_GT(acrossOpen, middleOpen + 0.5);  // an open curve ends naturally, with a kink
}

TEST_F(CurveDrawTest, CoincidentSplinePointsStayFinite) {
  buffer[0] = P(-200, 0);
  buffer[1] = P(0, 100);
  buffer[2] = P(0, 100);
  buffer[3] = P(200, 0);
  DrawCurveEntity(ProgramDrawContext(), &dc, &view, buffer.data(), 4);
  const std::vector<Segment> s = Segments();
  ASSERT_FALSE(s.empty());
  for (const Segment& seg : s) {
    EXPECT_TRUE(seg.a.x >= 0 && seg.a.x <= 800 && seg.a.y >= 0 && seg.a.y <= 600);
    EXPECT_TRUE(seg.b.x >= 0 && seg.b.x <= 800 && seg.b.y >= 0 && seg.b.y <= 600);
  }
  EXPECT_TRUE(Near(s.back().b, Client(P(200, 0))));
}

// Far from the origin a span's step is smaller than the spacing of doubles
// there: a parameter that is only ever increased stopped moving and the
// window was never painted. The steps are counted now.
TEST_F(CurveDrawTest, ACurveFarFromTheOriginIsDrawnInItsSteps) {
  buffer[0] = P(0, 0);
  buffer[1] = P(1e20, 0);
  buffer[2] = P(1e20, 1e5);
  buffer[3] = P(1e20, 2e5);
  DrawCurveEntity(ProgramDrawContext(), &dc, &view, buffer.data(), 4);
  std::size_t points = 0;
  const std::vector<platform::DcCall> calls = dc.CallsNamed("Polyline");
  for (const platform::DcCall& call : calls) points += call.points.size();
  // What the clipping keeps of three spans of counted steps (and no more).
  EXPECT_LE(points, static_cast<std::size_t>(3 * CurveStepsPerSpan(4, false)) + calls.size());
}

TEST_F(CurveDrawTest, ShortSplinesAreDrawnAsTheyAre) {
  buffer[0] = P(-100, 0);
  buffer[1] = P(100, 50);
  DrawCurveEntity(ProgramDrawContext(), &dc, &view, buffer.data(), 2);
  const std::vector<Segment> s = Segments();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(Near(s[0].a, Client(P(-100, 0))));
}

// A wide outline line draws its caps as separate two-point polylines.
class CurveDrawBezierChainTest : public CurveDrawTest {
 protected:
  int DrawChain(bool closed) {
    EntityDrawState& state = *GetEntityDrawState();
    state.lineWidth = 20.0;
    state.filled = 0;
    // Anchors and handles alternate: three segments need eight points.
    const PointRecord open[8] = {P(-300, 0), P(-250, 100), P(-100, 0), P(-50, 100),
                                 P(100, 0),  P(150, 100),  P(300, 0),  P(350, 100)};
    const PointRecord ring[8] = {P(-200, 0), P(-200, 150), P(0, 200),  P(150, 200),
                                 P(200, 0),  P(200, -150), P(-200, 0), P(-200, 150)};
    const PointRecord* src = closed ? ring : open;
    for (int i = 0; i < 8; ++i) buffer[i] = src[i];
    DrawBezierCurveEntity(ProgramDrawContext(), &dc, &view, buffer.data(), 8);
    int caps = 0;
    for (const platform::DcCall& call : dc.CallsNamed("Polyline"))
      if (call.points.size() == 2) ++caps;
    return caps;
  }
};

TEST_F(CurveDrawBezierChainTest, OpenChainHasCapsOnlyAtItsEnds) {
  EXPECT_EQ(DrawChain(false), 2);
  EXPECT_EQ(GetEntityDrawState()->endCaps, kCapBoth);
  // Three segments, each with two outlines.
  EXPECT_EQ(dc.CountOf("Polyline") - 2, 6);
}

TEST_F(CurveDrawBezierChainTest, ClosedChainHasNoCaps) {
  EXPECT_EQ(DrawChain(true), 0);
  EXPECT_EQ(GetEntityDrawState()->endCaps, kCapBoth);
}

}  // namespace
