// Fit, zoom and pan over the viewing parameters of windowless views.

#include <gtest/gtest.h>

#include <cmath>

#include "viewcmd_fixture.h"

namespace {

using viewcmdtest::AllFinite;
using viewcmdtest::Drawing;
using viewcmdtest::P;
using viewcmdtest::SameParameters;

// The middle of the logical client rectangle, halves as integers.
void IntCentre(const CHALVView& view, double& cx, double& cy) {
  const platform::IntRect r = view.LogicalClientRect();
  // The halving is done on integers before the cast, so edges 0 and 401 give 200 and not 200.5.
  cx = static_cast<double>((r.left + r.right) / 2);
  cy = static_cast<double>((r.top + r.bottom) / 2);
}

// A zoom object marks the document busy for its lifetime and puts back the earlier flag at the
// end. Starting from both values matters: a guard that simply cleared the flag would pass with
// false and fail with true.
TEST(ZoomGuard, RestoresTheBusyFlagItFoundAlsoWhenNested) {
  for (const bool before : {false, true}) {
    CHALVDoc doc;
    doc.m_bBusy = before;
    {
      CHALVZoom outer(&doc);
      EXPECT_TRUE(doc.m_bBusy);
      {
        CHALVZoom inner(&doc);
        EXPECT_TRUE(doc.m_bBusy);
      }
      EXPECT_TRUE(doc.m_bBusy) << "the inner guard restores what it saw: busy";
    }
    EXPECT_EQ(doc.m_bBusy, before);
  }
}

TEST(FitBox, FitsAndCentresAKnownBoxIn2D) {
  Drawing d;
  CHALVView& v = d.view();
  CHALVZoom zoom(&d.doc);
  // The box holds the lower corner's x, y, z and then the upper corner's, so this one is 100 wide,
  // 50 high and flat.
  const double box[6] = {0.0, 0.0, 0.0, 100.0, 50.0, 0.0};
  zoom.FitBoxInView(v, box);
  EXPECT_DOUBLE_EQ(v.currentView.viewZoom, 4.0 * 0.95) << "the smaller of 400/100 and 400/50, with the margin";
  const PointRecord a = d.ToView(P(0, 0)), b = d.ToView(P(100, 50));
  double cx, cy;
  IntCentre(v, cx, cy);
  EXPECT_NEAR((a.x + b.x) / 2.0, cx, 1e-9);
  EXPECT_NEAR((a.y + b.y) / 2.0, cy, 1e-9);
  // The zoom is 3.8, and 100 units times 3.8 gives 380, which is 95 % of the 400-wide window.
  EXPECT_NEAR(std::fabs(b.x - a.x), 380.0, 1e-9);
}

TEST(FitBox, EveryCornerOfA3DBoxLandsInsideTheWindow) {
  Drawing d(false);
  CHALVView& v = d.view();
  CHALVZoom zoom(&d.doc);
  const double box[6] = {-30.0, 10.0, -5.0, 70.0, 40.0, 25.0};
  zoom.FitBoxInView(v, box);
  // The rectangle comes back as left, top, right, bottom around the projected box, so these four
  // comparisons cover all eight corners.
  double r[4];
  v.BoxToViewRect(P(-30, 10, -5), P(70, 40, 25), r);
  const platform::IntRect c = v.LogicalClientRect();
  EXPECT_GE(r[0], c.left);
  EXPECT_GE(r[1], c.top);
  EXPECT_LE(r[2], c.right);
  EXPECT_LE(r[3], c.bottom);
  // One side fills 95 % of the window (a perspective box's projected size
  // changes slightly with the zoom, so loosely).
  const double fill = std::max((r[2] - r[0]) / c.Width(), (r[3] - r[1]) / c.Height());
  EXPECT_NEAR(fill, 0.95, 0.03);
}

// A box without width or height would put a zero under the window size in the zoom ratio. The
// cases cover both sides zero, one side zero, and an extent only along the axis that a 2-D view
// does not show.
TEST(FitBox, DegenerateBoxesKeepTheViewFinite) {
  struct Case {
    const char* what;
    double box[6];
  };
  const Case cases[] = {
      {"a point", {5, 5, 0, 5, 5, 0}},
      {"a horizontal line", {0, 5, 0, 80, 5, 0}},
      {"a depth-only box in a 2-D view", {5, 5, -10, 5, 5, 10}},
  };
  for (const Case& c : cases) {
    Drawing d;
    CHALVZoom zoom(&d.doc);
    zoom.FitBoxInView(d.view(), c.box);
    EXPECT_TRUE(AllFinite(d.view().currentView)) << c.what;
    EXPECT_GT(d.view().currentView.viewZoom, 0.0) << c.what;
  }
  Drawing d;
  CHALVZoom zoom(&d.doc);
  const double line[6] = {0, 5, 0, 80, 5, 0};
  zoom.FitBoxInView(d.view(), line);
  // Only the width counts here: 400 / 80 is 5, and the margin makes it 4.75. The zero height must
  // not take part in choosing the smaller ratio.
  EXPECT_DOUBLE_EQ(d.view().currentView.viewZoom, 400.0 / 80.0 * 0.95) << "a line fits by its length";
}

TEST(FitToWindow, ZoomFactorFromTheWidenedExtents) {
  struct Case {
    PointRecord a, b;
    int width, height;
    double factor;
  };
  // Extents are widened by 2 on each side: a 96 x 46 line has 100 x 50.
  // The line is scaled so that the widened extents fill 95 % of the window:
  // 96 f + 4 = 380 in a 400-wide window.
  const Case cases[] = {
      {P(0, 0), P(96, 46), 400, 400, (400 * 0.95 - 4) / 96},
      {P(-10, -10), P(86, 36), 400, 400, (400 * 0.95 - 4) / 96},
      {P(0, 0), P(46, 96), 400, 200, (200 * 0.95 - 4) / 96},
  };
  for (const Case& c : cases) {
    Drawing d(true, 1, c.width, c.height);
    d.AddLine(c.a, c.b);
    CHALVZoom zoom(&d.doc);
    zoom.FitToWindow(d.view(), 0);
    EXPECT_NEAR(d.view().currentView.viewZoom, c.factor, 1e-12);
    const PointRecord mid = d.ToView(P((c.a.x + c.b.x) / 2, (c.a.y + c.b.y) / 2));
    double cx, cy;
    IntCentre(d.view(), cx, cy);
    EXPECT_NEAR(mid.x, cx, 1e-6);
    EXPECT_NEAR(mid.y, cy, 1e-6);
    EXPECT_EQ(d.view().viewHistoryCount, 1) << "the view before the fit is kept";
  }
}

// The history count is checked as well as the view, because a fit with nothing to fit must not use
// up a history step.
TEST(FitToWindow, EmptyDrawingChangesNothing) {
  Drawing d;
  const ViewParameters before = d.view().currentView;
  CHALVZoom zoom(&d.doc);
  zoom.FitToWindow(d.view(), 1);
  EXPECT_TRUE(SameParameters(before, d.view().currentView));
  EXPECT_EQ(d.view().viewHistoryCount, 0);
}

TEST(FitToWindow, AZeroSizeDrawingGivesASaneView) {
  Drawing d;
  // Both ends coincide, so the drawing is not empty but its extents have no size. The factor
  // formula used for ordinary lines would divide by zero here, so the test asks only for a finite
  // view and a positive zoom.
  d.AddLine(P(7, 7), P(7, 7));
  CHALVZoom zoom(&d.doc);
  zoom.FitToWindow(d.view(), 1);
  EXPECT_TRUE(AllFinite(d.view().currentView));
  EXPECT_GT(d.view().currentView.viewZoom, 0.0);
}

TEST(FitToWindow, AllWindowsFitsEveryViewAndRestoresTheDrawMode) {
  Drawing d(true, 2);
  // The second window gets its own size before the fit, so the two zooms must differ: about 3.917
  // for 400 units and 1.9375 for 200. A factor worked out once and shared by both views would
  // fail.
  d.view(1).SetClientSize(200, 200);
  d.AddLine(P(0, 0), P(96, 46));
  CHALVZoom zoom(&d.doc);
  zoom.FitToAllWindows(1);
  EXPECT_NEAR(d.view(0).currentView.viewZoom, (400 * 0.95 - 4) / 96, 1e-12);
  EXPECT_NEAR(d.view(1).currentView.viewZoom, (200 * 0.95 - 4) / 96, 1e-12);
  // The draw mode is read after the call, so a mode switched during the fit and left that way
  // would show here.
  EXPECT_EQ(d.view(0).drawMode, kDrawModeNormal);
  EXPECT_EQ(d.view(1).drawMode, kDrawModeNormal);
}

TEST(ZoomInOut, FactorsFromTheZoomStep) {
  struct Case {
    std::uint16_t id;
    double step;  // "Zoom Setting" "InOut"
    double factor;
  };
  // Zooming in multiplies by 1 + step and zooming out divides by it, so one of each cancels out.
  // With step 0.25 the factors are 1.25 and 0.8. A step outside the accepted range counts as 0.25,
  // which is why 2.0 gives 1.25 and not 3.
  const Case cases[] = {
      {kCmdZoomIn, 0.25, 1.25},
      {kCmdZoomOut, 0.25, 1.0 / 1.25},
      {kCmdZoomIn, 0.5, 1.5},
      {kCmdZoomIn, 2.0, 1.25},   // out of range: the default step
      {kCmdZoomOut, 0.0, 0.8},   // below the range: the default step
  };
  for (const Case& c : cases) {
    Drawing d;
    d.app.app.m_dZoomInOut = c.step;
    d.view().currentView.viewZoom = 2.0;
    // The zoom was written straight into the parameters, so the transform has to be rebuilt to
    // match before the command uses it.
    d.view().BuildViewTransform();
    CHALVZoom zoom(&d.doc);
    zoom.Zoom(d.view(), c.id, nullptr, 0);
    EXPECT_NEAR(d.view().currentView.viewZoom, 2.0 * c.factor, 1e-12) << c.id << " step " << c.step;
  }
}

TEST(ZoomInOut, TheZoomPointEndsInTheMiddleOfTheWindow) {
  Drawing d;
  d.AddLine(P(-50, -50), P(50, 50));
  // The point lies off the middle, so the command has to pan as well as scale for the checks below
  // to hold.
  const PointRecord z = P(30, -20);
  CHALVZoom zoom(&d.doc);
  zoom.Zoom(d.view(), kCmdZoomIn, &z, 1);
  const platform::IntRect r = d.view().LogicalClientRect();
  const PointRecord v = d.ToView(z);
  EXPECT_NEAR(v.x, (r.left + r.right) / 2.0, 1e-6);
  EXPECT_NEAR(v.y, (r.top + r.bottom) / 2.0, 1e-6);
}

TEST(ZoomInOut, WithoutAPointTheCentreStaysPut) {
  Drawing d;
  // This is the drawing point under the middle of the window, taken before the zoom because the
  // same pixel maps through a changed transform afterwards.
  const PointRecord before = d.ToWorld(200, 200);
  CHALVZoom zoom(&d.doc);
  zoom.Zoom(d.view(), kCmdZoomOut, nullptr, 0);
  const platform::IntRect r = d.view().LogicalClientRect();
  const PointRecord v = d.ToView(before);
  EXPECT_NEAR(v.x, (r.left + r.right) / 2.0, 1e-6);
  EXPECT_NEAR(v.y, (r.top + r.bottom) / 2.0, 1e-6);
}

TEST(ZoomByFactor, FactorZeroFitsAndNegativeResetsToOne) {
  struct Case {
    double factor;
    double zoom;
  };
  // Factor 0 fits: the zoom before does not matter.
  const Case cases[] = {{0.0, (400 * 0.95 - 4) / 96}, {-3.0, 1.0}, {2.5, 5.0}};
  for (const Case& c : cases) {
    const double expected = c.zoom;
    Drawing d;
    d.AddLine(P(0, 0), P(96, 46));
    d.app.app.m_cmdOptions.zoomFactor = c.factor;
    d.view().currentView.viewZoom = 2.0;
    d.view().BuildViewTransform();
    CHALVZoom zoom(&d.doc);
    zoom.Zoom(d.view(), kCmdZoomByFactor, nullptr, 0);
    EXPECT_NEAR(d.view().currentView.viewZoom, expected, 1e-9) << c.factor;
  }
}

// Unlike the other factor command, this one changes the stored coordinates. With factor 2 the line
// from (1, 2, 3) to (3, 4, 5) becomes (2, 4, 6) to (6, 8, 10).
TEST(ZoomByFactor, RescaleMovesTheDrawingAndResetsTheZoom) {
  Drawing d;
  d.AddLine(P(1, 2, 3), P(3, 4, 5));
  d.app.app.m_cmdOptions.zoomFactor = 2.0;
  CHALVZoom zoom(&d.doc);
  zoom.Zoom(d.view(), kCmdRescaleDrawing, nullptr, 0);
  PointRecord pts[4];
  // The first two points are the line's ends and the next two the lower and upper corners of the
  // extents, so one call checks both.
  d.doc.GetPoints(pts, 4, 0);
  EXPECT_DOUBLE_EQ(pts[0].x, 2.0);
  EXPECT_DOUBLE_EQ(pts[0].y, 4.0);
  EXPECT_DOUBLE_EQ(pts[0].z, 6.0);
  EXPECT_DOUBLE_EQ(pts[1].x, 6.0);
  EXPECT_DOUBLE_EQ(pts[1].z, 10.0);
  EXPECT_DOUBLE_EQ(pts[2].x, 2.0) << "the extents go with the points";
  EXPECT_DOUBLE_EQ(pts[3].y, 8.0);
  EXPECT_DOUBLE_EQ(d.view().currentView.viewZoom, 1.0);
}

TEST(ZoomWindow, ZoomsOntoTheRectangleOfTwoPoints) {
  Drawing d;
  // Starting from view positions fixes the rectangle's size on screen whatever the initial zoom.
  // Both must be converted before the zoom changes the transform.
  const PointRecord p1 = d.ToWorld(100, 150), p2 = d.ToWorld(200, 350);  // 100 x 200 view units
  CHALVZoom zoom(&d.doc);
  zoom.ZoomWindow(d.view(), p1, p2);
  // No 95 % margin applies here, unlike in a fit: the tighter side of the rectangle fills the
  // window exactly.
  EXPECT_DOUBLE_EQ(d.view().currentView.viewZoom, 2.0) << "the smaller of 400/100 and 400/200";
  const PointRecord mid = d.ToView(P((p1.x + p2.x) / 2, (p1.y + p2.y) / 2));
  const platform::IntRect r = d.view().LogicalClientRect();
  EXPECT_NEAR(mid.x, (r.left + r.right) / 2.0, 1e-6);
  EXPECT_NEAR(mid.y, (r.top + r.bottom) / 2.0, 1e-6);
}

TEST(ZoomWindow, PointsWithoutAnAreaLeaveTheViewSane) {
  {
    Drawing d;
    const ViewParameters before = d.view().currentView;
    CHALVZoom(&d.doc).ZoomWindow(d.view(), P(10, 10), P(10, 10));
    EXPECT_TRUE(SameParameters(before, d.view().currentView)) << "equal points change nothing";
    EXPECT_EQ(d.view().viewHistoryCount, 0);
  }
  {
    // Only depth differs: in a 2-D view both land on one pixel.
    Drawing d;
    const double zoomBefore = d.view().currentView.viewZoom;
    // The points differ, so a test for equal points does not catch them, yet their rectangle on
    // screen is 0 by 0. The zoom must stay as it was instead of coming from a division by zero.
    CHALVZoom(&d.doc).ZoomWindow(d.view(), P(10, 10, 0), P(10, 10, 50));
    EXPECT_TRUE(AllFinite(d.view().currentView));
    EXPECT_DOUBLE_EQ(d.view().currentView.viewZoom, zoomBefore);
  }
}

TEST(Pan, MovesTheDrawingFromTheFirstPointToTheSecond) {
  Drawing d;
  // Both positions are turned into drawing points under the old transform, 20 view units apart
  // along x.
  const PointRecord from = d.ToWorld(10, 10), to = d.ToWorld(30, 10);
  const double panBefore = d.view().currentView.panOffset[0];
  CHALVZoom zoom(&d.doc);
  zoom.Pan(d.view(), from, to);
  // The offset runs against the drawing's movement: going from 10 to 30 moves the picture right by
  // 20 and lowers the offset by 20.
  EXPECT_NEAR(d.view().currentView.panOffset[0], panBefore - 20.0, 1e-9);
  const PointRecord now = d.ToView(from);
  EXPECT_NEAR(now.x, 30.0, 1e-9) << "the first point now sits where the second was";
  EXPECT_NEAR(now.y, 10.0, 1e-9);
  EXPECT_EQ(d.view().viewHistoryCount, 1);
}

TEST(Pan, EqualPointsChangeNothing) {
  Drawing d;
  const ViewParameters before = d.view().currentView;
  CHALVZoom(&d.doc).Pan(d.view(), P(4, 4), P(4, 4));
  EXPECT_TRUE(SameParameters(before, d.view().currentView));
}

TEST(ZoomViews, CountAndActiveNumber) {
  {
    Drawing one;
    EXPECT_EQ(CHALVZoom(&one.doc).CountViews(), 1);
    EXPECT_EQ(CHALVZoom(&one.doc).ActiveViewNumber(), 1);
  }
  Drawing three(true, 3);
  // Views are indexed from 0 but numbered from 1, so view(2) is number 3.
  three.app.frame.SetActiveChildView(&three.view(2));
  CHALVZoom zoom(&three.doc);
  EXPECT_EQ(zoom.CountViews(), 3);
  EXPECT_EQ(zoom.ActiveViewNumber(), 3);
  EXPECT_EQ(zoom.ActivateViewByNumber(3), 1) << "the active view's own number";
  // With three views there is no number 7, and the result 0 reports that nothing was activated.
  EXPECT_EQ(zoom.ActivateViewByNumber(7), 0);
}

}  // namespace
