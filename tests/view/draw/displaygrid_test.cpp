/*
 * Checks the drawing of the display grid, the cursor shapes and the placement of a command dialog.
 * A recording context is used where calls, pens and mix modes matter, and an image context where
 * pixels do. The grid fixture sets up document, application colours and view, and the two cursor
 * fixtures build on it, so their tests start from Prepare and then alter fields. After a change of
 * view angles the vectors are computed before the transform is built. Several tests draw twice,
 * since in the inverting mix mode the second pass must erase the first.
 */
#include "view/draw/displaygrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/draw/image.h"

#include "document/halvdoc.h"
#include "platform/draw/bitmap.h"
#include "platform/memory/memory.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

using namespace platform;

// White as the image contexts report it, without the 0x02 top byte that the application's colour
// settings carry.
constexpr ColorRef kPaper = 0xFFFFFF;

// z defaults to 0, so the 2-D tests can name a point by x and y alone.
PointRecord W(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 1.0, 0}; }

// Returns coordinates rather than a count, so a test can check both the exact number of painted
// pixels and single positions. Pixels are converted to ColorRef order before the comparison, which
// matters for a background whose red and blue differ.
std::set<std::pair<int, int>> Painted(const platform::Image& img, ColorRef background = kPaper) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x)
      if (Rgb32ToColorRef(img.Pixel(x, y) & 0xFFFFFF) != background) out.insert({x, y});
  return out;
}

// Columns in which every row is painted.
std::set<int> FullColumns(const platform::Image& img) {
  std::set<int> cols;
  for (int x = 0; x < img.Width(); ++x) {
    int n = 0;
    // White reads the same in either byte order, so no colour conversion is needed here.
    for (int y = 0; y < img.Height(); ++y) n += (img.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    // One unpainted row is tolerated: at a height of 100, 99 painted rows are enough. Horizontal
    // grid lines alone give a column far fewer, 3 of 100 at a spacing of 40 pixels, so they do not
    // make it count as a line.
    if (n >= img.Height() - 1) cols.insert(x);
  }
  return cols;
}

class DisplayGridTest : public ::testing::Test {
 protected:
  // Puts document, application and view into a known state; tests change fields after this call,
  // since it overwrites them. The grid is centred on the origin with a spacing of 40.
  void Prepare(bool twoD, int width, int height, double zoom = 1.0) {
    doc.m_n2DDrawing = twoD ? 1 : 0;
    doc.m_bShowGrid = true;
    doc.m_nGridType = kGridPlaneXY;
    doc.m_dDisplayGridSize = 40.0;
    // Two spacings to either side of the centre: the 3-D grid runs from -80 to 80, which is five
    // lines in each direction.
    doc.m_nDisplayGridExtent = 2;
    doc.m_nDisplayGridType2 = kGridSolidLines;
    doc.m_displayGridCenter = W(0, 0, 0);
    env.app.m_crGridColor = 0x02000000;  // black grid on white paper
    env.app.m_crPaperColor = 0x02FFFFFF;
    view.SetClientSize(width, height);
    view.InitialiseViewParameters();
    // A 2-D view at zoom 1 keeps what InitialiseViewParameters gave it. A 3-D view, or another
    // zoom, gets its projection, angles and zoom set by hand, and the transform has to be rebuilt
    // to match.
    if (zoom != 1.0 || !twoD) {
      view.currentView.viewZoom = zoom;
      view.currentView.viewProj = 1;  // parallel, facing -Z
      view.currentView.viewXAngle = view.currentView.viewYAngle = 0.0;
      view.ComputeViewVectors();
      view.BuildViewTransform();
    }
  }

  // Declared first, so the application exists before the document and view are constructed and is
  // destroyed after them. The view holds a pointer to the document and is likewise destroyed
  // before it.
  testsupport::ScopedApp env;
  CHALVDoc doc;
  CHALVView view{&doc};
};

// ---- 3-D grids --------------------------------------------------------------

TEST_F(DisplayGridTest, DisplayGridPlaneDrawsTwoSegmentsPerStepInTheFlagsMode) {
  Prepare(false, 400, 300, 1.5);
  RecordingDC dc(400, 300);
  DrawDisplayGrid(kGridPlaneXY, &dc, &view, nullptr);
  // Extent 2 gives lines at -80, -40, 0, 40 and 80, five in each of two directions, so ten
  // polylines.
  EXPECT_EQ(dc.CountOf("Polyline"), 2 * (2 * 2 + 1));
  ASSERT_GE(dc.CountOf("SetROP2"), 1);
  // Without the copy flag the grid is drawn inverting, which is what lets a second call remove it.
  EXPECT_EQ(dc.CallsNamed("Polyline")[0].rop2, kR2NotXorPen);
  EXPECT_EQ(dc.GetROP2(), kR2CopyPen);  // restored
  EXPECT_EQ(dc.GetPen(), Pen{});

  dc.Clear();
  // The copy flag is combined with the plane number in one argument. It replaces the inverting
  // mode, and the pen then carries the grid colour itself.
  DrawDisplayGrid(kGridPlaneXY | kGridCopyMode, &dc, &view, nullptr);
  EXPECT_EQ(dc.CallsNamed("Polyline")[0].rop2, kR2CopyPen);
  EXPECT_EQ(dc.CallsNamed("Polyline")[0].pen, SolidPen(0x02000000, 1));

  // The first vertical line of the X-Y plane runs at x = -2s from +2s to -2s in y.
  const DcCall first = dc.CallsNamed("Polyline")[0];
  IntPoint top, bottom;
  view.WorldToClient(W(-80, 80), top);
  view.WorldToClient(W(-80, -80), bottom);
  ASSERT_EQ(first.points.size(), 2u);
  // One pixel of slack allows for rounding between the drawer's projection and WorldToClient.
  EXPECT_NEAR(first.points[0].x, top.x, 1);
  EXPECT_NEAR(first.points[0].y, top.y, 1);
  EXPECT_NEAR(first.points[1].y, bottom.y, 1);
}

// Inverting the same pixels a second time must give back the exact image, for each of the three
// planes. The check in between makes sure that the first call painted something, since two empty
// drawings would also compare equal.
TEST_F(DisplayGridTest, DisplayGridNotXorTwiceRestoresTheImage) {
  for (int plane : {kGridPlaneXY, kGridPlaneZY, kGridPlaneXZ}) {
    Prepare(false, 300, 200, 1.5);
    // Facing -Z, the ZY and XZ planes would be seen edge-on and shrink to a line; the tilt opens
    // them up.
    view.currentView.viewXAngle = 0.4;
    view.currentView.viewYAngle = 0.3;
    view.ComputeViewVectors();
    view.BuildViewTransform();
    ImageDC dc(300, 200);
    const platform::Image before = dc.Image();
    DrawDisplayGrid(plane, &dc, &view, nullptr);
    EXPECT_NE(dc.Image(), before) << plane;
    DrawDisplayGrid(plane, &dc, &view, nullptr);
    EXPECT_EQ(dc.Image(), before) << plane;
  }
}

// For the plane without a grid, polylines are what is ruled out, so set-up calls are tolerated.
// With the grid switched off in the document, the context must not be touched at all.
TEST_F(DisplayGridTest, NothingIsDrawnWithoutGridOrForPlaneFour) {
  Prepare(false, 200, 100, 1.0);
  RecordingDC dc(200, 100);
  DrawDisplayGrid(kGridPlaneNone, &dc, &view, nullptr);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
  dc.Clear();
  doc.m_bShowGrid = false;
  DrawDisplayGrid(kGridPlaneXY, &dc, &view, nullptr);
  EXPECT_TRUE(dc.Calls().empty());
  // A 2-D drawing with plane 4 draws nothing either.
  Prepare(true, 200, 100);
  DrawDisplayGrid(kGridPlaneNone, &dc, &view, nullptr);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

// A clip box passed in is stored as it is, 10 to 40 without widening. With a null box the
// context's own 200 pixel width becomes -1 to 201. The preview switch starts at 1 so that a call
// that leaves it cleared is noticed.
TEST_F(DisplayGridTest, GivenClipBoxIsUsedAndNoClipSwitchRestored) {
  Prepare(false, 200, 100, 1.0);
  doc.m_nPreviewRendering = 1;
  RecordingDC dc(200, 100);
  const double clip[4] = {10, 20, 30, 40};
  DrawDisplayGrid(kGridPlaneXY, &dc, &view, clip);
  EXPECT_EQ(doc.m_nPreviewRendering, 1);
  // The same state object is read again after the second call, so the pointer is fetched once.
  const EntityDrawState* state = GetEntityDrawState();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->clipBox.minX, 10);
  EXPECT_EQ(state->clipBox.maxY, 40);
  EXPECT_EQ(state->backBufferDC, nullptr);
  DrawDisplayGrid(kGridPlaneXY, &dc, &view, nullptr);  // the context's box grown by one
  EXPECT_EQ(state->clipBox.minX, -1);
  EXPECT_EQ(state->clipBox.maxX, 201);
}

TEST_F(DisplayGridTest, FailedBufferDrawsNothingAndRestoresTheContext) {
  Prepare(false, 200, 100, 1.0);
  RecordingDC dc(200, 100);
  {
    // The inner block confines the forced allocation failure to the drawing call; it has ended
    // before the checks run.
    ScopedAllocFailure fail;
    DrawDisplayGrid(kGridPlaneXY, &dc, &view, nullptr);
  }
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
  EXPECT_EQ(dc.GetROP2(), kR2CopyPen);
  EXPECT_EQ(dc.GetPen(), Pen{});
}

// ---- 2-D screen grid --------------------------------------------------------

TEST_F(DisplayGridTest, ScreenGridLinesPassThroughTheCentreAtTheSpacing) {
  // The copy flag matters here. In the inverting mode the crossings with the three horizontal
  // lines would turn back to paper, leaving 97 of 100 rows painted, and FullColumns would reject
  // the line.
  Prepare(true, 200, 100);
  ImageDC dc(200, 100);
  DrawDisplayGrid(kGridPlaneXY | kGridCopyMode, &dc, &view, nullptr);
  std::set<int> expect;
  // Steps from -5 to 5 reach 200 pixels to either side of the centre, more than the window shows;
  // the range test drops those outside.
  for (int k = -5; k <= 5; ++k) {
    IntPoint p;
    view.WorldToClient(W(k * 40.0, 0), p);
    if (p.x >= 0 && p.x < 200) expect.insert(p.x);
  }
  EXPECT_EQ(FullColumns(dc.Image()), expect);
  EXPECT_EQ(expect.size(), 5u);  // 20, 60, 100, 140, 180
  IntPoint centre;
  view.WorldToClient(W(0, 0), centre);
  EXPECT_TRUE(expect.count(centre.x));
  // Horizontal lines at the centre and 40 pixels above and below.
  for (int dy : {-40, 0, 40}) {
    // Column 7 lies left of the first vertical line at 20, so a painted pixel there belongs to a
    // horizontal line. The row 20 pixels below the centre is halfway between two lines and must
    // stay paper.
    EXPECT_EQ(dc.GetPixel(7, centre.y + dy), 0u) << dy;
  }
  EXPECT_EQ(dc.GetPixel(7, centre.y + 20), kPaper);
}

TEST_F(DisplayGridTest, ScreenGridIgnoresPlaneOtherThanFour) {
  Prepare(true, 120, 80);
  ImageDC a(120, 80), b(120, 80);
  DrawDisplayGrid(kGridPlaneXY, &a, &view, nullptr);
  DrawDisplayGrid(kGridPlaneZY, &b, &view, nullptr);
  EXPECT_EQ(a.Image(), b.Image());
  // Two blank images would be equal as well, so the grid must have left something.
  EXPECT_FALSE(Painted(a.Image()).empty());
}

TEST_F(DisplayGridTest, ZoomedOutSpacingDoublesButKeepsTheCentreLine) {
  Prepare(true, 200, 100, 0.05);  // 40 units = 2 pixels: doubled to 80 = 4 pixels
  ImageDC dc(200, 100);
  DrawDisplayGrid(kGridPlaneXY | kGridCopyMode, &dc, &view, nullptr);
  const std::set<int> cols = FullColumns(dc.Image());
  // At 4 pixels apart, a width of 200 holds about 50 lines; 40 leaves some slack. The horizontal
  // lines are as dense but fill about 25 rows of 100, too few to make a column count as full.
  ASSERT_GE(cols.size(), 40u);
  IntPoint centre;
  view.WorldToClient(W(0, 0), centre);
  EXPECT_TRUE(cols.count(centre.x));
  // Doubling the spacing must keep the lines anchored at the centre, so their distance from it
  // stays a multiple of 4 pixels.
  for (int c : cols) EXPECT_EQ(std::abs(c - centre.x) % 4, 0) << c;
}

// NaN is listed because it compares false with everything, so a check for zero or less would not
// catch it. One recorder serves the three values, and its count must still be zero at the end.
TEST_F(DisplayGridTest, DegenerateSpacingDrawsNothing) {
  Prepare(true, 100, 100);
  RecordingDC dc(100, 100);
  for (double s : {0.0, -5.0, std::nan("")}) {
    doc.m_dDisplayGridSize = s;
    DrawDisplayGrid(kGridPlaneXY, &dc, &view, nullptr);
  }
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

TEST_F(DisplayGridTest, FarCentreDrawsOnlyTheVisibleLines) {
  Prepare(true, 200, 100);
  // The offset is a whole number of spacings, so lines fall where they would with the centre at
  // the origin: five columns and three rows. The extent of 2 does not limit the screen grid, or
  // none would be in sight, and stepping from the centre would take 10^8 steps.
  doc.m_displayGridCenter = W(4.0e9, -4.0e9, 0);  // 10^8 spacings away
  RecordingDC dc(200, 100);
  DrawDisplayGrid(kGridPlaneXY, &dc, &view, nullptr);
  EXPECT_EQ(dc.CountOf("Polyline"), 5 + 3);
}

TEST_F(DisplayGridTest, BorderStyleDrawsFivePixelTicksAtTheEdges) {
  Prepare(true, 200, 100);
  doc.m_nDisplayGridType2 = kGridBorderLines;
  ImageDC dc(200, 100);
  DrawDisplayGrid(kGridPlaneXY | kGridCopyMode, &dc, &view, nullptr);
  IntPoint c;
  view.WorldToClient(W(0, 0), c);
  int top = 0;
  // The column through the centre carries a 5 pixel tick at the top and another at the bottom,
  // about 10 pixels together; the bounds of 8 and 12 allow for one pixel at either end.
  for (int y = 0; y < 100; ++y) top += dc.GetPixel(c.x, y) == 0;
  EXPECT_GE(top, 8);
  EXPECT_LE(top, 12);
  EXPECT_EQ(dc.GetPixel(c.x, 2), 0u);
  EXPECT_EQ(dc.GetPixel(c.x, 50), kPaper);
  EXPECT_EQ(dc.GetPixel(c.x, 97), 0u);
  EXPECT_EQ(dc.GetPixel(2, c.y), 0u);
  EXPECT_EQ(dc.GetPixel(c.x + 10, c.y), kPaper);
}

// The exact total rules out line remnants between the crossings, and the last check ties the
// pattern to the grid centre.
TEST_F(DisplayGridTest, DotStyleSetsOnePixelPerCrossing) {
  Prepare(true, 200, 100);
  doc.m_nDisplayGridType2 = kGridDots;
  ImageDC dc(200, 100);
  DrawDisplayGrid(kGridPlaneXY, &dc, &view, nullptr);
  const auto painted = Painted(dc.Image());
  EXPECT_EQ(painted.size(), 5u * 3u);  // 5 columns by 3 rows (y = -40, 0, 40)
  IntPoint c;
  view.WorldToClient(W(0, 0), c);
  EXPECT_TRUE(painted.count({c.x, c.y}));
}

// ---- All views --------------------------------------------------------------

TEST_F(DisplayGridTest, EraseThenRedrawAfterPlaneChangeLeavesOnlyNewGrid) {
  Prepare(false, 300, 200, 1.5);
  view.currentView.viewXAngle = 0.5;
  view.ComputeViewVectors();
  view.BuildViewTransform();
  ImageDC dc(300, 200);
  const GridViewTarget targets[] = {{&view, &dc}};
  DrawGridInViews(&doc, 1, targets);
  doc.m_nGridType = kGridPlaneXY;
  DrawGridInViews(&doc, -1, targets);
  EXPECT_EQ(env.app.m_crGridColor, 0x02000000);  // restored after the erase
  EXPECT_TRUE(Painted(dc.Image()).empty());
  doc.m_nGridType = kGridPlaneXZ;
  DrawGridInViews(&doc, 1, targets);

  ImageDC fresh(300, 200);
  DrawDisplayGrid(kGridPlaneXZ | kGridCopyMode, &fresh, &view, nullptr);
  // Equality with a grid drawn on fresh paper shows that neither the old plane nor the erase left
  // pixels behind.
  EXPECT_EQ(dc.Image(), fresh.Image());
  EXPECT_FALSE(Painted(fresh.Image()).empty());
}

// Mode 0 inverts, so the first call shows the grid and the second removes it, in the window and in
// the back buffer alike.
TEST_F(DisplayGridTest, AllViewsDrawIntoTheBackBufferToo) {
  Prepare(false, 120, 80, 1.0);
  Bitmap back(120, 80, kPaper);
  view.backBufferOn = 1;
  view.backBufferBitmap = &back;
  view.backBufferOrigin = IntPoint{0, 0};
  ImageDC dc(120, 80);
  const GridViewTarget targets[] = {{&view, &dc}};
  // The switch starts at 0 although the bitmap still receives the grid. Afterwards the switch must
  // be 0 again and the view must hold no back buffer context.
  doc.m_nBackBufferDrawing = 0;
  DrawGridInViews(&doc, 0, targets);
  EXPECT_EQ(doc.m_nBackBufferDrawing, 0);
  EXPECT_EQ(view.backBufferContext, nullptr);
  EXPECT_FALSE(Painted(dc.Image()).empty());
  EXPECT_EQ(back.Image(), dc.Image());
  // The second call erases in both.
  DrawGridInViews(&doc, 0, targets);
  EXPECT_TRUE(Painted(back.Image()).empty());
}

TEST_F(DisplayGridTest, AllViewsOfTheDocumentGetTheGridInTheirWindows) {
  Prepare(false, 120, 80, 1.0);
  CHALVView second{&doc};
  second.SetClientSize(120, 80);
  second.InitialiseViewParameters();
  // Both windows get the same size and view parameters, so one expected image serves for the two.
  second.currentView = view.currentView;
  second.BuildViewTransform();
  doc.AddView(&view);
  doc.AddView(&second);
  DrawGridInAllViews(&doc, 1);
  ImageDC expected(120, 80);
  DrawDisplayGrid(kGridPlaneXY | kGridCopyMode, &expected, &view, nullptr);
  ASSERT_FALSE(Painted(expected.Image()).empty());
  for (const CHALVView* v : {&view, &second}) {
    Bitmap shown;
    ASSERT_TRUE(v->GrabClientImage(shown));
    EXPECT_EQ(shown.Image(), expected.Image());
  }
  // The document outlives the local view, so the views are taken off its list before that one goes
  // out of scope.
  doc.RemoveView(&second);
  doc.RemoveView(&view);
}

// ---- Cursor forms -----------------------------------------------------------

TEST(DisplayGridCursorColor, NotXorOnPaperShowsTheWantedColour) {
  // The inverting mode shows NOT (pen XOR paper), so the pen has to be NOT (wanted XOR paper). For
  // 0x123456 on 0xABCDEF the XOR is 0xB9F9B9 and the pen 0x460646; drawing with it gives 0x123456
  // again.
  for (const auto& [wanted, paper] : {std::pair<ColorRef, ColorRef>{0x02000000, 0x02FFFFFF},
                                      {0x020000FF, 0x02FFFFFF},
                                      {0x02FFFFFF, 0x02000000},
                                      {0x02123456, 0x02ABCDEF}}) {
    const ColorRef pen = CursorPenColor(wanted, paper);
    // The top byte is no part of the XOR sum; it has to come out as the palette-relative mark
    // whatever the inputs carry.
    EXPECT_EQ(pen & 0xFF000000u, kPaletteRelative);
    ImageDC dc(2, 2, paper & 0xFFFFFF);
    dc.SetROP2(kR2NotXorPen);
    dc.SetPixel(0, 0, pen);
    EXPECT_EQ(dc.GetPixel(0, 0), wanted & 0xFFFFFF);
  }
}

class DisplayGridCursorTest : public DisplayGridTest {
 protected:
  void SetUp() override {
    Prepare(true, 100, 80);
    env.app.m_cr2dCursorColor = 0x02000000;
    env.app.m_nCrosshair = 0;
    env.app.m_nFixedCursor = 0;
    // With this command running the cursors are drawn in their normal form; other commands
    // suppress or replace them, as later tests show.
    doc.m_wRunningCommand = 10025;
  }
  // The world point at client position (x, y).
  PointRecord At(int x, int y) {
    PointRecord p{};
    view.ClientToWorldAtDepth(IntPoint{x, y}, p);
    return p;
  }
};

TEST_F(DisplayGridCursorTest, CrossCursorArmsAndDrawingTwiceErases) {
  ImageDC dc(100, 80);
  dc.SetROP2(kR2NotXorPen);
  DrawCrossCursorInView(&dc, &view, At(40, 30));
  const auto painted = Painted(dc.Image());
  // Two 15-pixel arms; the shared centre is inverted twice.
  EXPECT_EQ(painted.size(), 28u);
  // Each arm reaches 7 pixels to either side of the centre, from 33 to 47 across and 23 to 37
  // down. Of the 30 pixels set, the centre is hit twice and turns back to paper, which leaves 28.
  EXPECT_TRUE(painted.count({33, 30}));
  EXPECT_TRUE(painted.count({47, 30}));
  EXPECT_FALSE(painted.count({48, 30}));
  EXPECT_TRUE(painted.count({40, 23}));
  EXPECT_FALSE(painted.count({40, 30}));
  EXPECT_EQ(dc.GetPixel(33, 30), 0u);  // shows the cursor colour
  EXPECT_EQ(dc.GetPen(), Pen{});
  DrawCrossCursorInView(&dc, &view, At(40, 30));
  EXPECT_TRUE(Painted(dc.Image()).empty());
}

TEST_F(DisplayGridCursorTest, CrosshairSpansTheWholeClientArea) {
  env.app.m_nCrosshair = 1;
  ImageDC dc(100, 80);
  DrawCrossCursorInView(&dc, &view, At(40, 30));
  EXPECT_EQ(dc.GetPixel(0, 30), 0u);
  EXPECT_EQ(dc.GetPixel(99, 30), 0u);
  EXPECT_EQ(dc.GetPixel(40, 0), 0u);
  EXPECT_EQ(dc.GetPixel(40, 79), 0u);
  // No mix mode is selected here, so the context stays in copy mode and the shared centre remains
  // painted: 100 + 80 - 1 = 179. The cursor drawers leave the choice of mode to their caller.
  EXPECT_EQ(Painted(dc.Image()).size(), 100u + 80u - 1u);
}

TEST_F(DisplayGridCursorTest, DiagonalCursorLeavesTheCentreOpen) {
  ImageDC dc(100, 80);
  dc.SetROP2(kR2NotXorPen);
  DrawDiagonalCursorInView(&dc, &view, At(40, 30));
  const auto painted = Painted(dc.Image());
  // Four strokes of four pixels, running from 5 pixels out to 2 pixels out along the diagonals, so
  // the centre and its nearest neighbours stay visible.
  EXPECT_EQ(painted.size(), 16u);
  EXPECT_TRUE(painted.count({35, 25}));
  EXPECT_TRUE(painted.count({45, 35}));
  EXPECT_FALSE(painted.count({41, 31}));
  EXPECT_FALSE(painted.count({40, 30}));
  DrawDiagonalCursorInView(&dc, &view, At(40, 30));
  EXPECT_TRUE(Painted(dc.Image()).empty());
}

TEST_F(DisplayGridCursorTest, PointOnTheEdgeIsDrawnOneUnitOutsideIsNot) {
  struct Case {
    int x, y;
    bool drawn;
  };
  // The bounds are inclusive: 100 and 80 still count as inside although the last pixels are 99 and
  // 79. One further, or -1, draws nothing.
  for (const Case c : {Case{0, 0, true}, Case{100, 80, true}, Case{101, 40, false}, Case{-1, 40, false},
                       Case{50, 81, false}}) {
    RecordingDC dc(100, 80);
    DrawCrossCursorInView(&dc, &view, At(c.x, c.y));
    EXPECT_EQ(dc.CountOf("LineTo") > 0, c.drawn) << c.x << "," << c.y;
  }
}

TEST_F(DisplayGridCursorTest, SuppressedWhileTracingOrWithoutFeedback) {
  RecordingDC dc(100, 80);
  doc.m_wRunningCommand = kCmdDigitizerTracing;
  DrawCrossCursorInView(&dc, &view, At(40, 30));
  DrawDiagonalCursorInView(&dc, &view, At(40, 30));
  DrawAxisCursorInView(&dc, &view, At(40, 30));
  EXPECT_TRUE(dc.Calls().empty());
  doc.m_wRunningCommand = 10025;
  // The command is back to one that shows the cursor, so here the conditions alone must suppress
  // it, in both combinations.
  DrawCrossCursorInView(&dc, &view, At(40, 30), CursorConditions{false, false});
  DrawCrossCursorInView(&dc, &view, At(40, 30), CursorConditions{true, true});
  EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(DisplayGridCursorTest, AxisCursorInTwoDimensionsIsTheDiagonalForm) {
  ImageDC a(100, 80), b(100, 80);
  DrawAxisCursorInView(&a, &view, At(40, 30));
  DrawDiagonalCursorInView(&b, &view, At(40, 30));
  EXPECT_EQ(a.Image(), b.Image());
  EXPECT_EQ(Painted(a.Image()).size(), 16u);
}

TEST_F(DisplayGridCursorTest, PointCrossPaintsItsCentreOnce) {
  ImageDC dc(100, 80);
  dc.SetROP2(kR2NotXorPen);
  dc.SelectPen(SolidPen(0));
  DrawPointCross(&dc, &view, At(40, 30));
  const auto painted = Painted(dc.Image());
  // Two arms of 7 pixels sharing the centre: 7 + 7 - 1 = 13. If the arms simply crossed, the
  // inverting mode would leave a hole there and the count would be 12. Pen and mix mode are the
  // caller's.
  EXPECT_EQ(painted.size(), 13u);
  EXPECT_TRUE(painted.count({40, 30}));
  EXPECT_TRUE(painted.count({37, 30}));
  EXPECT_TRUE(painted.count({43, 30}));
  EXPECT_TRUE(painted.count({40, 27}));
  EXPECT_TRUE(painted.count({40, 33}));
  DrawPointCross(&dc, &view, At(40, 30));
  EXPECT_TRUE(Painted(dc.Image()).empty());
}

// The 3-D axis cursor in a parallel front view, `pixelsPer4Units` pixels
// for four drawing units.
class DisplayGridAxisCursorTest : public DisplayGridTest {
 protected:
  void Build(double pixelsPer4Units) {
    // Turns the wanted pixel length of four drawing units into a zoom factor, dividing by the
    // world length of those four units.
    Prepare(false, 1000, 800, pixelsPer4Units / (4.0 * doc.m_dDrawingUnit));
    env.app.m_nCrosshair = 0;
    env.app.m_nFixedCursor = 0;
    doc.m_wRunningCommand = 10025;
  }
  // Length in pixels of the first drawn axis line (x).
  int XAxisPixels() {
    RecordingDC dc(1000, 800);
    PointRecord centre{};
    view.ClientToWorldAtDepth(IntPoint{500, 400}, centre);
    DrawAxisCursorInView(&dc, &view, centre);
    const auto lines = dc.CallsNamed("Polyline");
    // No line at all gives -1, which none of the expected lengths can match.
    if (lines.empty()) return -1;
    // Measures from first to last point along x, which is the full length because the axis lies
    // horizontal in the front view.
    return std::abs(lines[0].points.back().x - lines[0].points.front().x);
  }
};

TEST_F(DisplayGridAxisCursorTest, HalfLengthIsClampedBetween20And200Pixels) {
  struct Case {
    double pixelsPer4Units;
    int expectTotal;
  };
  // The half-length is four drawing units in pixels, held between 20 and 200. So 500 becomes 200
  // and a total of 400, 5 becomes 20 and a total of 40, and 100 passes unchanged for a total of
  // 200.
  for (const Case c : {Case{500.0, 400}, Case{5.0, 40}, Case{100.0, 200}}) {
    Build(c.pixelsPer4Units);
    EXPECT_NEAR(XAxisPixels(), c.expectTotal, 1) << c.pixelsPer4Units;
  }
}

TEST_F(DisplayGridAxisCursorTest, FixedSizeAndCrosshairLengths) {
  Build(100.0);
  env.app.m_nFixedCursor = 1;
  env.app.m_dFixedCursorSize = 60.0;
  // The fixed size is a half-length too, so 60 gives 120 pixels in total.
  EXPECT_NEAR(XAxisPixels(), 120, 1);
  // The fixed size stays switched on, so this also shows that the crosshair takes precedence over
  // it.
  env.app.m_nCrosshair = 1;  // clipped to the client area grown by one
  EXPECT_GE(XAxisPixels(), 999);
}

TEST_F(DisplayGridAxisCursorTest, DrawsThreeAxesInTheirColoursAndRestoresTheSwitch) {
  Build(100.0);
  env.app.m_cr3dCursorXColor = 0x020000FF;
  env.app.m_cr3dCursorYColor = 0x0200FF00;
  env.app.m_cr3dCursorZColor = 0x02FF0000;
  // Tilted, so that the z axis is seen as a line and not end-on as a point.
  view.currentView.viewXAngle = 0.3;
  view.currentView.viewYAngle = 0.2;
  view.ComputeViewVectors();
  view.BuildViewTransform();
  doc.m_nBackBufferDrawing = 1;
  RecordingDC dc(1000, 800);
  PointRecord centre{};
  view.ClientToWorldAtDepth(IntPoint{500, 400}, centre);
  DrawAxisCursorInView(&dc, &view, centre);
  const auto lines = dc.CallsNamed("Polyline");
  ASSERT_EQ(lines.size(), 3u);
  const ColorRef paper = 0x02FFFFFF;
  // Lines come in the order x, y, z. On white paper the pen for a wanted colour has the same RGB
  // value as that colour: 0x0000FF XOR 0xFFFFFF is 0xFFFF00, inverted 0x0000FF.
  EXPECT_EQ(lines[0].pen.color, CursorPenColor(0x020000FF, paper));
  EXPECT_EQ(lines[1].pen.color, CursorPenColor(0x0200FF00, paper));
  EXPECT_EQ(lines[2].pen.color, CursorPenColor(0x02FF0000, paper));
  EXPECT_EQ(doc.m_nBackBufferDrawing, 1);
  EXPECT_EQ(dc.GetPen(), Pen{});

  ImageDC img(1000, 800);
  img.SetROP2(kR2NotXorPen);
  DrawAxisCursorInView(&img, &view, centre);
  EXPECT_FALSE(Painted(img.Image()).empty());
  DrawAxisCursorInView(&img, &view, centre);
  EXPECT_TRUE(Painted(img.Image()).empty());
}

TEST_F(DisplayGridAxisCursorTest, SelectionAndImageCommandsUseTheDiagonalForm) {
  Build(100.0);
  for (std::uint16_t cmd : {std::uint16_t{10000}, kCmdCopyImage, kCmdSaveImageFile, kCmdLoadImageFile,
                            std::uint16_t{10296}}) {
    doc.m_wRunningCommand = cmd;
    RecordingDC dc(1000, 800);
    DrawAxisCursorInView(&dc, &view, W(0, 0, 0));
    EXPECT_EQ(dc.CountOf("Polyline"), 0) << cmd;
    // The diagonal form consists of four LineTo strokes, while the axis form uses polylines, so
    // the two counts tell them apart.
    EXPECT_EQ(dc.CountOf("LineTo"), 4) << cmd;
  }
  // Stretch with its join switch at 0 is the counter-example: it keeps the three axes.
  doc.m_wRunningCommand = kCmdStretch;
  env.app.m_cmdOptions.joinStretchSwitch = 0;
  RecordingDC dc(1000, 800);
  DrawAxisCursorInView(&dc, &view, W(0, 0, 0));
  EXPECT_EQ(dc.CountOf("Polyline"), 3);
}

// ---- Option dialog placement ------------------------------------------------

TEST(DisplayGridDialog, PlacementUnderABarOrAtTheDialogsHeight) {
  const IntRect client{100, 50, 900, 650};
  const IntRect bar{0, 0, 800, 28};
  // With a bar the dialog starts 2 pixels left of the client area and 2 below its top, 98 and 52,
  // is 4 wider than 800 and takes the bar's height of 28. Without one it takes the client area's
  // corner and width and the height passed in.
  const DialogPlacement withBar = ComputeCommandDialogPlacement(client, &bar, 120);
  EXPECT_EQ(withBar.left, 98);
  EXPECT_EQ(withBar.top, 52);
  EXPECT_EQ(withBar.width, 804);
  EXPECT_EQ(withBar.height, 28);
  const DialogPlacement plain = ComputeCommandDialogPlacement(client, nullptr, 120);
  EXPECT_EQ(plain.left, 100);
  EXPECT_EQ(plain.top, 50);
  EXPECT_EQ(plain.width, 800);
  EXPECT_EQ(plain.height, 120);
}

}  // namespace
