// The Time Line's geometry: its size for a number of frames, which region
// and cell a point falls in, the user's sizing snapped to cells and rows,
// the scroll steps, and what the rows paint.

#include "ui/dialogs/animation/timelinelayout.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/dialogs/dialog.h"
#include "platform/draw/bitmap.h"
#include "platform/window/viewwidget.h"

namespace {

constexpr int kNoExtra = 0;
// A window frame of 8 pixels each side and a caption of 22.
constexpr int kWidthExtra = 16;
constexpr int kHeightExtra = 30;
constexpr std::int32_t kFortyFiveFrames = 45;

TimeLineLayout LaidOut(std::int32_t frames, int widthExtra = kNoExtra, int heightExtra = kNoExtra) {
  TimeLineLayout layout;
  layout.Initialise(frames, widthExtra, heightExtra);
  return layout;
}

}  // namespace

TEST(TimeLineLayout, SizeAndScrollingFollowTheNumberOfFrames) {
  struct Case {
    std::int32_t frames;
    TimeLineSize size;  // with the extras of a framed window
    bool scrolling;
    int cells;
    std::int32_t scrollMaximum;
  };
  const Case cases[] = {
      {0, {16 + 70, 30 + 54}, false, 0, 0},
      {1, {16 + 80, 30 + 54}, false, 1, 0},
      {30, {16 + 370, 30 + 54}, false, 30, 0},
      {40, {16 + 470, 30 + 54}, false, 40, 0},
      {41, {16 + 470, 30 + 70}, true, 40, 1},
      {kFortyFiveFrames, {16 + 470, 30 + 70}, true, 40, 5},
  };
  for (const Case& c : cases) {
    TimeLineLayout layout;
    EXPECT_EQ(layout.Initialise(c.frames, kWidthExtra, kHeightExtra), c.size) << c.frames;
    EXPECT_EQ(layout.scrolling, c.scrolling) << c.frames;
    EXPECT_EQ(layout.KeysCells(), c.cells) << c.frames;
    EXPECT_EQ(layout.ScrollMaximum(c.frames), c.scrollMaximum) << c.frames;
    EXPECT_EQ(layout.labels, (platform::Rect{10, 10, 60, 44})) << c.frames;
    EXPECT_EQ(layout.keys, (platform::Rect{60, 10, 60 + 10 * c.cells, 27})) << c.frames;
    EXPECT_EQ(layout.marker, (platform::Rect{60, 0, 60 + 10 * c.cells, 10})) << c.frames;
    EXPECT_EQ(layout.scale, (platform::Rect{60, 27, 60 + 10 * c.cells, 44})) << c.frames;
  }
}

TEST(TimeLineLayout, ALayoutAgainForFewerFramesDropsTheScrollBar) {
  TimeLineLayout layout;
  layout.Initialise(kFortyFiveFrames, kNoExtra, kNoExtra);
  layout.firstFrame = 5;
  ASSERT_TRUE(layout.scrolling);
  // Left as it was, the bar would stay and frames 0 to 4 be out of reach.
  EXPECT_EQ(layout.Initialise(30, kNoExtra, kNoExtra), (TimeLineSize{370, 54}));
  EXPECT_FALSE(layout.scrolling);
  EXPECT_EQ(layout.firstFrame, 0);
  // Still scrolling: the position stays.
  layout.Initialise(kFortyFiveFrames, kNoExtra, kNoExtra);
  layout.firstFrame = 3;
  layout.Initialise(50, kNoExtra, kNoExtra);
  EXPECT_EQ(layout.firstFrame, 3);
}

TEST(TimeLineLayout, HitTestsAreStrictAndCountCellsFromTheFirstFrame) {
  TimeLineLayout layout = LaidOut(30);
  struct Case {
    int x, y;
    TimeLineHit hit;
  };
  using R = TimeLineRegion;
  const Case cases[] = {
      {11, 11, {R::kLabels, 0}},   // "Frame"
      {30, 30, {R::kLabels, 1}},   // the record and delete row
      {59, 43, {R::kLabels, 1}},
      {10, 20, {}},                // on the label column's edge
      {60, 20, {}},                // between the labels and the keys
      {61, 11, {R::kKeys, 0}},
      {69, 26, {R::kKeys, 0}},
      {70, 20, {R::kKeys, 1}},     // a grid line belongs to the right cell
      {215, 20, {R::kKeys, 15}},
      {359, 20, {R::kKeys, 29}},
      {360, 20, {}},               // the keys row's right edge
      {100, 27, {}},               // between keys and scale
      {100, 10, {}},               // the marker strip is no region
      {61, 28, {R::kScale, 0}},
      {215, 43, {R::kScale, 15}},
      {215, 44, {}},
      {-5, -5, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(layout.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
  // The cell is counted from the first cell whatever frame it shows.
  layout.firstFrame = 12;
  EXPECT_EQ(layout.HitTest(215, 20), (TimeLineHit{R::kKeys, 15}));
}

TEST(TimeLineLayout, AResizeStretchesTheRowsAndPlacesTheScrollBar) {
  TimeLineLayout layout = LaidOut(kFortyFiveFrames);
  layout.firstFrame = 4;
  layout.Resize(300, 70);
  EXPECT_EQ(layout.labels.bottom, 44);  // 70 - 26 with the bar
  EXPECT_EQ(layout.keys.right, 290);
  EXPECT_EQ(layout.marker.right, 290);
  EXPECT_EQ(layout.scale.right, 290);
  EXPECT_EQ(layout.KeysCells(), 23);
  EXPECT_EQ(layout.firstFrame, 0);
  EXPECT_EQ(layout.ScrollBarRect(), (platform::Rect{60, 45, 290, 61}));
  TimeLineLayout plain = LaidOut(10);
  plain.Resize(170, 54);
  EXPECT_EQ(plain.labels.bottom, 44);  // 54 - 10
}

TEST(TimeLineLayout, TheUsersSizingSnapsToCellsAndRowsAndGrowsForTheBar) {
  struct Case {
    const char* name;
    std::int32_t frames;
    bool scrollingBefore;
    platform::Rect proposed;
    platform::Rect adjusted;
    bool scrollingAfter;
  };
  // With 30 frames the full width is 16 + 370 = 386, the narrowest 136;
  // the plain height is 30 + 54 = 84.
  const Case cases[] = {
      {"only the height pulled: it stays", 30, false, {100, 100, 486, 300}, {100, 100, 486, 184}, false},
      {"only the height pulled while scrolling", kFortyFiveFrames, true, {0, 0, 486, 10}, {0, 0, 486, 100}, true},
      {"narrowed: snapped to whole cells, the bar added", 30, false, {0, 0, 300, 84}, {0, 0, 296, 100}, true},
      {"narrower than the narrowest", 30, false, {0, 0, 50, 84}, {0, 0, 136, 100}, true},
      {"wider than all frames", 30, false, {0, 0, 900, 84}, {0, 0, 386, 84}, false},
      {"while scrolling the edge moves 16 in first", 30, true, {0, 0, 300, 84}, {0, 0, 276, 100}, true},
      {"wider than all frames while scrolling drops the bar", 30, true, {0, 0, 390, 84}, {0, 0, 386, 84}, false},
      {"the full width when not scrolling", 30, false, {0, 0, 386, 84}, {0, 0, 386, 84}, false},
  };
  for (const Case& c : cases) {
    TimeLineLayout layout = LaidOut(c.frames, kWidthExtra, kHeightExtra);
    layout.scrolling = c.scrollingBefore;
    platform::Rect r = c.proposed;
    layout.AdjustSizing(r, c.frames);
    EXPECT_EQ(r, c.adjusted) << c.name;
    EXPECT_EQ(layout.scrolling, c.scrollingAfter) << c.name;
    // The height never changes but for the bar.
    EXPECT_TRUE(r.Height() == 84 || r.Height() == 100) << c.name;
  }
}

TEST(TimeLineLayout, ScrollStepsStopAtBothEnds) {
  TimeLineLayout layout = LaidOut(kFortyFiveFrames);
  const std::int32_t maximum = layout.ScrollMaximum(kFortyFiveFrames);
  ASSERT_EQ(maximum, 5);
  struct Step {
    int code;
    int position;
    std::int32_t first;  // afterwards
  };
  const Step steps[] = {
      {platform::kSbLineUp, 0, 0},       {platform::kSbLineDown, 0, 1},      {platform::kSbPageDown, 0, 5},
      {platform::kSbLineDown, 0, 5},     {platform::kSbPageUp, 0, 0},        {platform::kSbThumbTrack, 3, 3},
      {platform::kSbThumbPosition, 4, 4}, {platform::kSbLeftEnd, 0, 0},      {platform::kSbRightEnd, 0, 5},
      {platform::kSbLineUp, 0, 4},
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(layout.Scroll(s.code, s.position, maximum)) << s.code;
    EXPECT_EQ(layout.firstFrame, s.first) << s.code;
  }
  EXPECT_FALSE(layout.Scroll(platform::kSbEndScroll, 0, maximum));
  EXPECT_EQ(layout.firstFrame, 4);
}

namespace {

constexpr std::uint32_t kBlack = 0xff000000;
constexpr std::uint32_t kNavy = 0xff000080;
constexpr std::uint32_t kBackground = 0xff00ff00;
constexpr std::uint32_t kGridPixel = 0xff120000;  // the grid pen, red 18

struct PaintedRows {
  explicit PaintedRows(const TimeLineLayout& layout, const TimeLineShown& shown) {
    dc.SelectBitmap(&bitmap);
    PaintTimeLine(dc, layout, shown);
  }
  std::uint32_t At(int x, int y) const { return dc.Surface()->Pixel(x, y); }
  // The middle of frame cell c (counted from the first cell).
  std::uint32_t Cell(int c) const { return At(60 + 10 * c + 5, 18); }
  platform::Bitmap bitmap{600, 80, 0x00FF00};
  platform::MemoryDC dc;
};

}  // namespace

TEST(TimeLinePainting, KeyframesBlackTheCurrentFrameNavyWithItsMarker) {
  TimeLineLayout layout = LaidOut(30);
  TimeLineShown shown;
  shown.keyframes = {0, 15, 30};
  shown.currentFrame = 7;
  const PaintedRows rows(layout, shown);
  EXPECT_EQ(rows.Cell(0), kBlack);
  EXPECT_EQ(rows.Cell(15), kBlack);
  // Frame 30 lies just right of the 30 cells: it still shows there.
  EXPECT_EQ(rows.Cell(30), kBlack);
  EXPECT_EQ(rows.Cell(7), kNavy);
  EXPECT_NE(rows.Cell(8), kBlack);
  EXPECT_NE(rows.Cell(8), kNavy);
  // The marker's tip on the keys row's top, its base 9 pixels above.
  EXPECT_EQ(rows.At(135, 5), kBlack);
  EXPECT_EQ(rows.At(135, 2), kBlack);
  EXPECT_EQ(rows.At(125, 3), kBackground);
  // Two cells beyond the last: nothing.
  shown.keyframes = {31};
  shown.currentFrame = 32;
  const PaintedRows beyond(layout, shown);
  EXPECT_EQ(beyond.Cell(31), kBackground);
  EXPECT_EQ(beyond.Cell(32), kBackground);
}

TEST(TimeLinePainting, TheScaleMarksMultiplesOfFiveFromFrameZero) {
  TimeLineLayout layout = LaidOut(kFortyFiveFrames);
  // Lines cross the scale row (away from the numbers' text) at the cells
  // whose frame is a multiple of 5.
  const auto scaleLines = [](const TimeLineLayout& l) {
    const PaintedRows rows(l, {});
    std::vector<int> cells;
    for (int k = 0; k < l.KeysCells(); ++k)
      if (rows.At(60 + 10 * k, 43) == kGridPixel) cells.push_back(k);
    return cells;
  };
  EXPECT_EQ(scaleLines(layout), (std::vector<int>{0, 5, 10, 15, 20, 25, 30, 35}));
  layout.firstFrame = 3;
  EXPECT_EQ(scaleLines(layout), (std::vector<int>{2, 7, 12, 17, 22, 27, 32, 37}));
  // The current frame scrolled out of sight paints nothing.
  TimeLineShown shown;
  shown.currentFrame = 1;
  const PaintedRows rows(layout, shown);
  for (int k = 0; k <= layout.KeysCells(); ++k) EXPECT_NE(rows.Cell(k), kNavy) << k;
}

TEST(TimeLinePainting, TheDragHighlightFillsTheCellInsideItsGrid) {
  TimeLineLayout layout = LaidOut(30);
  const PaintedRows rows(layout, {});
  platform::MemoryDC& dc = const_cast<platform::MemoryDC&>(rows.dc);
  PaintDragHighlight(dc, layout, 4, true);
  EXPECT_EQ(rows.At(101, 11), kNavy);
  EXPECT_EQ(rows.At(108, 25), kNavy);
  EXPECT_NE(rows.At(100, 18), kNavy);  // the grid line stays
  EXPECT_NE(rows.At(109, 18), kNavy);
  PaintDragHighlight(dc, layout, 4, false);
  EXPECT_EQ(rows.At(104, 18), 0xffc0c0c0u);
}
