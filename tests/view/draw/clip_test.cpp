// Clipping of segments and the projected polylines drawn through a view.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/halvdoc.h"
#include "platform/draw/image.h"

#include "platform/draw/dc.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "support/points.h"
#include "view/draw/clip.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

using platform::IntPoint;
using testsupport::Pt;
// Fields of the packed records are compared through a copy (+field): the
// assertions bind references, which a packed field cannot take aligned.

// ---- ClipSegment ----------------------------------------------------------

struct ClipCase {
  const char* name;
  double a[2], b[2];
  // 0 when at least one point of the segment lies in the box, -1 when none does; the expected ends
  // stay empty for -1 because the loop skips them.
  int result;
  double ea[2], eb[2];  // expected ends (either order) when visible
};

// The edges belong to the box, so a segment touching just a corner is visible as a single point.
// Cut points follow the line: from (-10, 0) to (20, 6) the slope is 0.2, which gives y = 2 at x =
// 0 and y = 4 at x = 10.
TEST(ClipSegment, TableOfSegmentsAgainstTheBox) {
  // The box is [0, 10] x [0, 10].
  const ClipCase cases[] = {
      {"inside", {1, 1}, {9, 8}, 0, {1, 1}, {9, 8}},
      {"on the edges", {0, 0}, {10, 10}, 0, {0, 0}, {10, 10}},
      {"left of the box", {-5, 1}, {-1, 9}, -1, {}, {}},
      {"right of the box", {11, 1}, {15, 9}, -1, {}, {}},
      {"above the box", {1, 11}, {9, 15}, -1, {}, {}},
      {"below the box", {1, -1}, {9, -15}, -1, {}, {}},
      {"crosses the left edge", {-5, 5}, {5, 5}, 0, {0, 5}, {5, 5}},
      {"crosses the right edge", {5, 5}, {15, 5}, 0, {10, 5}, {5, 5}},
      {"crosses the top edge", {5, 5}, {7, 15}, 0, {6, 10}, {5, 5}},
      {"crosses the bottom edge", {4, -6}, {4.5, 4}, 0, {4.3, 0}, {4.5, 4}},
      {"crosses both sides", {-10, 0}, {20, 6}, 0, {0, 2}, {10, 4}},
      {"vertical past both ends", {3, -20}, {3, 30}, 0, {3, 0}, {3, 10}},
      {"diagonal through two corners", {-5, -5}, {15, 15}, 0, {0, 0}, {10, 10}},
      {"passes inside a corner", {-1, 5}, {5, -1}, 0, {0, 4}, {4, 0}},
      {"misses a corner", {-2, 1}, {1, -2}, -1, {}, {}},
      {"touches a corner only", {-1, 1}, {1, -1}, 0, {0, 0}, {0, 0}},
      {"a point inside", {4, 4}, {4, 4}, 0, {4, 4}, {4, 4}},
      {"a point outside", {14, 4}, {14, 4}, -1, {}, {}},
      // Both ends outside, on different sides: clipped at both ends.
      {"outside on two sides", {-5, 12}, {12, -5}, 0, {0, 7}, {7, 0}},
  };
  for (const ClipCase& c : cases) {
    // ClipSegment moves the ends in place, so it works on copies and the table keeps the original
    // values.
    double a[2] = {c.a[0], c.a[1]};
    double b[2] = {c.b[0], c.b[1]};
    const int result = ClipSegment(a, b, 0, 0, 10, 10);
    ASSERT_EQ(result, c.result) << c.name;
    if (result != 0) continue;
    // The ends may come back exchanged, so either order is accepted here; the next test pins down
    // the order for a start inside the box.
    const bool same = std::fabs(a[0] - c.ea[0]) < 1e-9 && std::fabs(a[1] - c.ea[1]) < 1e-9 &&
                      std::fabs(b[0] - c.eb[0]) < 1e-9 && std::fabs(b[1] - c.eb[1]) < 1e-9;
    const bool swapped = std::fabs(b[0] - c.ea[0]) < 1e-9 && std::fabs(b[1] - c.ea[1]) < 1e-9 &&
                         std::fabs(a[0] - c.eb[0]) < 1e-9 && std::fabs(a[1] - c.eb[1]) < 1e-9;
    EXPECT_TRUE(same || swapped) << c.name << ": got (" << a[0] << ", " << a[1] << ") (" << b[0] << ", "
                                 << b[1] << ")";
  }
}

// When the first point is inside and the second outside, the two are exchanged: a returns as the
// cut end (10, 5) and b as the untouched start. A caller that needs the drawing direction has to
// put them back in order.
TEST(ClipSegment, InsideStartComesBackAsTheSecondPoint) {
  double a[2] = {5, 5};
  double b[2] = {15, 5};
  ASSERT_EQ(ClipSegment(a, b, 0, 0, 10, 10), 0);
  EXPECT_EQ(a[0], 10.0);  // the moved outside end
  EXPECT_EQ(b[0], 5.0);
}

TEST(ClipSegment, SteepSlopes) {
  // Slope above +1e20: clipped as vertical, x kept exactly.
  double a[2] = {5, -10};
  double b[2] = {5 + 3e-20, 20};
  ASSERT_EQ(ClipSegment(a, b, 0, 0, 10, 10), 0);
  EXPECT_EQ(a[0], 5.0);
  // Which of the two ends lands on which edge is not fixed, so the lower and the upper y are
  // compared.
  EXPECT_EQ(std::fmin(a[1], b[1]), 0.0);
  EXPECT_EQ(std::fmax(a[1], b[1]), 10.0);

  // Slope below -1e20: the general rule moves the end onto the left edge.
  double c[2] = {-1e-20, 14};
  // The slope is -10 / 1e-20 = -1e21. Moving c right by 1e-20 to x = 0 lowers its y by 10, from 14
  // to 4, so the visible part shrinks to the point (0, 4).
  double d[2] = {0, 4};
  ASSERT_EQ(ClipSegment(c, d, 0, 0, 10, 10), 0);
  EXPECT_EQ(c[0], 0.0);
  EXPECT_NEAR(c[1], 4.0, 1e-9);

  // A vertical-treated segment whose outside end lies beside the box ends
  // (instead of moving its y for ever).
  double e[2] = {-1e-20, 4};
  double f[2] = {0, 14};
  // Here the slope is +1e21, so x is held fixed. The end e is left of the box by 1e-20 while its y
  // is already in range, so no change of y can bring it in and the segment must be rejected.
  EXPECT_EQ(ClipSegment(e, f, 0, 0, 10, 10), -1);
}

// ---- Projected polylines --------------------------------------------------

// A plan view in which world (x, -y) is view (x, y); the clip box is
// [-1, 101] in both directions.
class ClipDrawTest : public ::testing::Test {
 protected:
  // The client size and the 2-D flag are set before the view parameters are initialised, and the
  // transform is rebuilt once the origin has been moved to zero; otherwise world points would not
  // land on the pixel numbers the tests use.
  void SetUp() override {
    view.SetClientSize(100, 100);
    doc.m_n2DDrawing = 1;
    view.InitialiseViewParameters();
    view.viewOrigin[0] = view.viewOrigin[1] = 0.0;
    view.BuildViewTransform();
    state = GetEntityDrawState();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use state
    // without checking it.
    ASSERT_NE(state, nullptr);
    // One pixel wider than the 100 x 100 client area on each side, so a cut line ends at -1 or
    // 101, just out of sight.
    state->clipBox = DrawClipBox{-1, -1, 101, 101};
    state->lineWidth = 0.0;
    state->lineStyle = 0;
  }

  // The world point shown at view (x, y).
  static PointRecord V(double x, double y, std::uint8_t flag = 0) { return Pt(x, -y, 0, 0, flag); }

  // Keeps one entry per Polyline call, in call order, so comparing the result checks how the line
  // was split as well as its points.
  std::vector<std::vector<IntPoint>> Polylines(const platform::RecordingDC& dc) const {
    std::vector<std::vector<IntPoint>> out;
    for (const platform::DcCall& call : dc.CallsNamed("Polyline")) out.push_back(call.points);
    return out;
  }

  // Declaration order matters: members are built from top to bottom, and the view takes the
  // address of a document that must outlive it.
  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
  // Not owned; it points at the drawing state the drawers read, so a test that changes it affects
  // the calls that follow.
  EntityDrawState* state = nullptr;
  platform::RecordingDC dc{200, 200};
};

using PixelRun = std::vector<IntPoint>;

// Each visible segment adds both its ends to the run, which is why inner joints appear twice. A
// new run starts after a segment was dropped or cut at its end. In the re-entering case the way
// back from (200, 10) to (50, 50) meets x = 101 at y = 10 + 40 * 99 / 150 = 36.4, drawn as 36.
TEST_F(ClipDrawTest, ClipPolylinesAreJoinedAndSplitWhereSegmentsVanish) {
  struct Case {
    const char* name;
    std::vector<PointRecord> points;
    std::vector<PixelRun> runs;
  };
  const std::vector<Case> cases = {
      {"inside: one run, joints twice",
       {V(10, 10), V(50, 10), V(50, 50)},
       {{{10, 10}, {50, 10}, {50, 10}, {50, 50}}}},
      {"middle segment outside",
       {V(10, 10), V(50, 10), V(50, 300), V(60, 300), V(60, 50), V(80, 50)},
       {{{10, 10}, {50, 10}, {50, 10}, {50, 101}}, {{60, 101}, {60, 50}, {60, 50}, {80, 50}}}},
      {"leaving and re-entering keeps each run in order",
       {V(10, 10), V(50, 10), V(200, 10), V(50, 50)},
       {{{10, 10}, {50, 10}, {50, 10}, {101, 10}}, {{101, 36}, {50, 50}}}},
      {"clipped ends round half up", {V(0, 0), V(202, 51)}, {{{0, 0}, {101, 26}}}},
      {"wholly outside draws nothing", {V(200, 10), V(300, 10)}, {}},
      {"one point draws nothing", {V(10, 10)}, {}},
  };
  for (const Case& c : cases) {
    dc.Clear();
    // A copy, because the drawer writes to the points it is given.
    std::vector<PointRecord> pts = c.points;
    DrawProjectedPolyline(ProgramDrawContext(), &dc, &view, pts.data(), static_cast<int>(pts.size()), 0, 0);
    EXPECT_EQ(Polylines(dc), c.runs) << c.name;
    // A list too short to draw makes no promise about w; for longer ones it must be 1.0 in each
    // point, including points that were clipped away.
    if (pts.size() < 2) continue;
    for (const PointRecord& p : pts) EXPECT_EQ(+p.w, 1.0) << c.name;
  }
}

// The doubled joints of a run paint exactly what one plain polyline paints,
// and an inverting pen drawn twice restores the image.
TEST_F(ClipDrawTest, RunsPaintLikeAPlainPolylineAndInvertBack) {
  platform::ImageDC drawn(120, 120, 0xFFFFFF), plain(120, 120, 0xFFFFFF);
  // Both targets need the same pen and mode, or the comparison of the two images would say nothing
  // about the runs.
  for (platform::DeviceContext* dc : {static_cast<platform::DeviceContext*>(&drawn),
                                      static_cast<platform::DeviceContext*>(&plain)}) {
    dc->SelectPen(platform::SolidPen(0x000000));
    dc->SetROP2(platform::kR2NotXorPen);
  }
  PointRecord pts[5] = {V(10, 10), V(60, 15), V(55, 70), V(12, 50), V(10, 10)};
  DrawProjectedPolyline(ProgramDrawContext(), &drawn, &view, pts, 5, 0, 0);
  const IntPoint direct[5] = {{10, 10}, {60, 15}, {55, 70}, {12, 50}, {10, 10}};
  plain.Polyline(direct, 5);
  EXPECT_TRUE(drawn.Image() == plain.Image());
  // Rules out that the images matched merely because nothing was painted.
  EXPECT_FALSE(drawn.Image() == platform::ImageDC(120, 120, 0xFFFFFF).Image());

  // The points have been through one draw already; using them again must produce the same pixels,
  // or the inversion would not cancel.
  DrawProjectedPolyline(ProgramDrawContext(), &drawn, &view, pts, 5, 0, 0);
  EXPECT_TRUE(drawn.Image() == platform::ImageDC(120, 120, 0xFFFFFF).Image());
}

TEST_F(ClipDrawTest, LongListsAreDrawnWhole) {
  std::vector<PointRecord> pts;
  for (int i = 0; i < 600; ++i) pts.push_back(V(i % 2 ? 90 : 10, i / 8.0));
  DrawProjectedPolyline(ProgramDrawContext(), &dc, &view, pts.data(), 600, 0, 0);
  const std::vector<PixelRun> runs = Polylines(dc);
  ASSERT_EQ(runs.size(), 1u);
  // 599 segments with two points each, in a single call: a long list must not be cut into batches
  // here.
  EXPECT_EQ(runs[0].size(), 2u * 599u);
  // The last point has i = 599, so x = 90 and y = 599 / 8 = 74.875, truncated to 74.
  EXPECT_EQ(runs[0].back(), (IntPoint{90, 74}));
}

TEST_F(ClipDrawTest, ViewCoordinatesAreTruncatedBeforeClipping) {
  // Truncation would give the same result as rounding for 30.2 but not for 10.9, 20.9 and 40.6.
  // Ends produced by clipping are rounded instead, as the 25.5 that becomes 26 in the table above.
  PointRecord pts[2] = {V(10.9, 20.9), V(30.2, 40.6)};
  DrawProjectedPolyline(ProgramDrawContext(), &dc, &view, pts, 2, 0, 0);
  EXPECT_EQ(Polylines(dc), (std::vector<PixelRun>{{{10, 20}, {30, 40}}}));
}

TEST_F(ClipDrawTest, HiddenFlagBreaksThePolylineAfterThatPoint) {
  // The flag on the second point removes the segment that starts there, from 20 to 30; the point
  // itself still ends the first run.
  PointRecord pts[4] = {V(10, 10), V(20, 10, 1), V(30, 10), V(40, 10)};
  DrawProjectedPolyline(ProgramDrawContext(), &dc, &view, pts, 4, 1, 0);
  EXPECT_EQ(Polylines(dc), (std::vector<PixelRun>{{{10, 10}, {20, 10}}, {{30, 10}, {40, 10}}}));
  // Without the option the flag means nothing.
  dc.Clear();
  DrawProjectedPolyline(ProgramDrawContext(), &dc, &view, pts, 4, 0, 0);
  EXPECT_EQ(dc.CountOf("Polyline"), 1);
}

TEST_F(ClipDrawTest, TrimOverlapLeavesOutRetracedStretches) {
  // An outline that retraces its first side collapses the retrace.
  PointRecord square[6] = {V(10, 10), V(50, 10), V(50, 50), V(10, 50), V(10, 10), V(50, 10)};
  DrawProjectedPolyline(ProgramDrawContext(), &dc, &view, square, 6, 0, 1);
  EXPECT_EQ(Polylines(dc), (std::vector<PixelRun>{{{10, 10},
                                               {50, 10},
                                               {50, 10},
                                               {50, 50},
                                               {50, 50},
                                               {10, 50},
                                               {10, 50},
                                               {10, 10},
                                               {10, 10},
                                               {10, 10}}}));

  // A partial retrace keeps only the new stretch, as a run of its own.
  dc.Clear();
  // The last segment covers x from 30 to 70 and the first side already covered 10 to 50, so only
  // 50 to 70 is new. It no longer starts where the previous segment ended, hence the separate run.
  PointRecord partial[5] = {V(10, 10), V(50, 10), V(50, 30), V(30, 10), V(70, 10)};
  DrawProjectedPolyline(ProgramDrawContext(), &dc, &view, partial, 5, 0, 1);
  EXPECT_EQ(Polylines(dc), (std::vector<PixelRun>{{{10, 10}, {50, 10}, {50, 10}, {50, 30}, {50, 30}, {30, 10}},
                                             {{50, 10}, {70, 10}}}));

  // Without the flag the retrace is drawn.
  dc.Clear();
  PointRecord again[6] = {V(10, 10), V(50, 10), V(50, 50), V(10, 50), V(10, 10), V(50, 10)};
  DrawProjectedPolyline(ProgramDrawContext(), &dc, &view, again, 6, 0, 0);
  ASSERT_EQ(dc.CountOf("Polyline"), 1);
  EXPECT_EQ(Polylines(dc)[0].back(), (IntPoint{50, 10}));
}

TEST_F(ClipDrawTest, PreviewPicturesAreNotClipped) {
  doc.m_nPreviewRendering = 1;
  // x = 5000 lies far beyond the clip box edge at 101 and still has to come through unchanged.
  PointRecord pts[2] = {V(10, 10), V(5000, 10)};
  DrawProjectedPolyline(ProgramDrawContext(), &dc, &view, pts, 2, 0, 0);
  EXPECT_EQ(Polylines(dc), (std::vector<PixelRun>{{{10, 10}, {5000, 10}}}));
}

TEST_F(ClipDrawTest, MirrorTargetsGetTheSameRunsShiftedByTheOrigin) {
  platform::RecordingDC back{200, 200}, second{200, 200};
  state->backBufferDC = &back;
  state->secondTargetDC = &second;
  state->originX = 5;
  state->originY = 7;
  PointRecord pts[3] = {V(10, 10), V(50, 10), V(50, 50)};
  DrawProjectedPolyline(ProgramDrawContext(), &dc, &view, pts, 3, 0, 0);
  // Each point minus the origin (5, 7): (10, 10) becomes (5, 3). The main target keeps its own
  // coordinates.
  const std::vector<PixelRun> shifted = {{{5, 3}, {45, 3}, {45, 3}, {45, 43}}};
  EXPECT_EQ(Polylines(dc), (std::vector<PixelRun>{{{10, 10}, {50, 10}, {50, 10}, {50, 50}}}));
  EXPECT_EQ(Polylines(back), shifted);
  EXPECT_EQ(Polylines(second), shifted);

  // Only the back buffer registered.
  back.Clear();
  // The mirror targets are independent: a null pointer leaves that one out and the other still
  // gets its runs.
  state->secondTargetDC = nullptr;
  second.Clear();
  DrawProjectedPolyline(ProgramDrawContext(), &dc, &view, pts, 3, 0, 0);
  EXPECT_EQ(Polylines(back), shifted);
  EXPECT_EQ(second.CountOf("Polyline"), 0);
  // The target is local to this test, so the state must not keep pointing at it.
  state->backBufferDC = nullptr;
}

TEST_F(ClipDrawTest, PatternDashOnOnePixelSetsThatPixel) {
  platform::RecordingDC back{200, 200};
  state->backBufferDC = &back;
  state->originX = 2;
  state->originY = 3;
  state->color = 0x020000FF;
  // Both ends truncate to pixel (10, 10). A line without length would be lost, so the dash becomes
  // a single pixel.
  PointRecord dot[2] = {V(10.2, 10), V(10.7, 10)};
  DrawPatternDash(ProgramDrawContext(), &dc, &view, dot, 2);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
  const std::vector<platform::DcCall> pixels = dc.CallsNamed("SetPixelV");
  ASSERT_EQ(pixels.size(), 1u);
  EXPECT_EQ(pixels[0].points, (std::vector<IntPoint>{{10, 10}}));
  // The pixel gets the state's colour value unchanged, high byte included.
  EXPECT_EQ(pixels[0].args, (std::vector<std::int64_t>{0x020000FF}));
  const std::vector<platform::DcCall> mirrored = back.CallsNamed("SetPixelV");
  ASSERT_EQ(mirrored.size(), 1u);
  // The mirror rule holds for pixels too: (10, 10) minus the origin (2, 3).
  EXPECT_EQ(mirrored[0].points, (std::vector<IntPoint>{{8, 7}}));

  // A longer dash is an ordinary polyline.
  dc.Clear();
  PointRecord dash[2] = {V(10, 10), V(14, 10)};
  DrawPatternDash(ProgramDrawContext(), &dc, &view, dash, 2);
  EXPECT_EQ(dc.CountOf("SetPixelV"), 0);
  EXPECT_EQ(dc.CountOf("Polyline"), 1);
  state->backBufferDC = nullptr;
}

// Perspective: the eye stands 1000 units before the target at the origin.
class ClipPerspectiveTest : public ClipDrawTest {
 protected:
  // Starts from the plan view and replaces what differs. The parameters are initialised again for
  // the new client size before single fields are overridden, and the transform is built last so
  // that it takes in all of them.
  void SetUp() override {
    ClipDrawTest::SetUp();
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
    view.currentView.viewProj = 0;
    view.currentView.viewXAngle = view.currentView.viewYAngle = 0.0;
    view.currentView.viewPRP[2] = -1000.0;
    // Half-pixel origin: truncation lands safely inside each pixel.
    view.viewOrigin[0] = 320.5;
    view.viewOrigin[1] = 240.5;
    view.BuildViewTransform();
    state->clipBox = DrawClipBox{-1, -1, 641, 481};
  }
};

// By the formula below, x = 10 at z = 0 gives 320.5 + 40 = 360.5, pixel 360. At z = -2000 the
// divisor turns negative and would give 280.5, on the wrong side of the centre, so the line is cut
// before the eye, where x is already past the right edge at 641. At z = -1000 the divisor is zero
// and nothing may be drawn.
TEST_F(ClipPerspectiveTest, PointsBehindTheEyeAreCutAtTheNearLimit) {
  struct Case {
    const char* name;
    PointRecord a, b;
    std::vector<PixelRun> runs;
  };
  const Case cases[] = {
      // In front: x = 320.5 + 4000 x / (1000 + z).
      {"both in front", Pt(10, 0, 0), Pt(10, 0, 1000), {{{360, 240}, {340, 240}}}},
      // The line runs towards the eye: it leaves the right edge of the view
      // and must not come back flipped to the left of the centre.
      {"one behind the eye", Pt(10, 0, 0), Pt(10, 0, -2000), {{{360, 240}, {641, 240}}}},
      {"one behind the eye, reversed", Pt(10, 0, -2000), Pt(10, 0, 0), {{{641, 240}, {360, 240}}}},
      {"both behind the eye", Pt(10, 0, -1500), Pt(-10, 5, -3000), {}},
      {"through the eye plane", Pt(10, 0, -1000), Pt(20, 0, -1000), {}},
  };
  for (const Case& c : cases) {
    dc.Clear();
    PointRecord pts[2] = {c.a, c.b};
    DrawProjectedPolyline(ProgramDrawContext(), &dc, &view, pts, 2, 0, 0);
    EXPECT_EQ(Polylines(dc), c.runs) << c.name;
  }
}

// ---- DrawPolyline and DrawSegmentList ----------------------------------------

TEST_F(ClipDrawTest, DrawPolylineIsThinUpToTwoPixels) {
  view.currentView.viewZoom = 2.0;
  // The zoom takes effect only once the transform has been rebuilt.
  view.BuildViewTransform();
  PointRecord pts[2] = {V(10, 10), V(50, 10)};
  state->lineWidth = 1.0;  // exactly 2 / scale
  ASSERT_EQ(DrawPolyline(&dc, &view, pts, 2, 0), 1);
  EXPECT_EQ(dc.CountOf("Polyline"), 1);
  EXPECT_EQ(dc.CountOf("Polygon"), 0);

  // Slightly wider is drawn as a band (filled here, one polygon).
  dc.Clear();
  // 1.0001 units at a scale of 2 are 2.0002 pixels, just over the limit, so the comparison must
  // let exactly 2 pixels through as thin.
  state->lineWidth = 1.0001;
  state->filled = 1;
  PointRecord wide[2] = {V(5, 5), V(25, 5)};
  DrawPolyline(&dc, &view, wide, 2, 0);
  EXPECT_EQ(dc.CountOf("Polygon"), 1);
  state->filled = 0;
  state->lineWidth = 0.0;
}

TEST_F(ClipDrawTest, DrawPolylineWalksTheLineStyle) {
  state->lineStyle = 1;
  state->lineScale = 20.0;
  // Starts the dash pattern from its beginning instead of where an earlier line may have left it.
  state->ResetDashWalk();
  PointRecord pts[2] = {V(0, 10), V(100, 10)};
  DrawPolyline(&dc, &view, pts, 2, 0);
  // A solid line would be exactly one call. Pixels are counted as well because a dash that falls
  // on one pixel is set with SetPixelV.
  EXPECT_GT(dc.CountOf("Polyline") + dc.CountOf("SetPixelV"), 1);
  state->lineStyle = 0;
}

TEST_F(ClipDrawTest, SegmentListLeavesOutRepeatedPairs) {
  std::vector<PointRecord> pts(16);
  const PointRecord pairs[8] = {V(10, 10), V(50, 10),  V(50, 10), V(10, 10),  // B-A repeats A-B
                                V(10, 20), V(50, 20),  V(10.05, 10), V(50.08, 10)};  // within 0.1
  for (int i = 0; i < 8; ++i) pts[static_cast<std::size_t>(i)] = pairs[i];
  // The result counts the pairs read, 8 / 2 = 4, not the two that are drawn. A pair is a repeat in
  // either direction and when its ends differ by less than the tolerance, as 10.05 and 50.08 do
  // here.
  EXPECT_EQ(DrawSegmentList(ProgramDrawContext(), &dc, &view, pts.data(), 8), 4);
  EXPECT_EQ(Polylines(dc), (std::vector<PixelRun>{{{10, 10}, {50, 10}}, {{10, 20}, {50, 20}}}));

  // An odd count leaves the last point out.
  dc.Clear();
  // Takes the pair at y = 20 and one loose point, so 3 / 2 gives one pair.
  for (int i = 0; i < 3; ++i) pts[static_cast<std::size_t>(i)] = pairs[4 + i];
  EXPECT_EQ(DrawSegmentList(ProgramDrawContext(), &dc, &view, pts.data(), 3), 1);
  EXPECT_EQ(dc.CountOf("Polyline"), 1);
}

}  // namespace
