/*
 * Works out the Time Line's rectangles, finds the cell under a point, does the arithmetic of
 * scrolling and resizing, and paints the rows. Initialise sets the rectangles from the number of
 * frames and has to run before the rest; Resize later stretches them to a new client size. Hit
 * testing and painting read the same rectangles, which keeps clicks and cells in agreement. The
 * first frame shown turns cells into frames, and the scrolling flag decides whether room is kept
 * for the bar.
 */
#include "ui/dialogs/animation/timelinelayout.h"

#include <algorithm>
#include <string>

#include "frame/dialogservices.h"
#include "platform/dialogs/dialog.h"
#include "platform/system/stringtable.h"
#include "platform/window/viewwidget.h"

namespace {

// Client layout: the label column and the rows start 10 pixels in; the
// marker strip is the 10 pixels above the keys row.
constexpr int kMargin = 10;
constexpr int kLabelRight = 60;
// The keys row runs from 10 to 27 and the scale from 27 to 44, each 17 pixels high.
constexpr int kKeysBottom = 27;
constexpr int kScaleBottom = 44;
// Client height without and with the scroll bar below the rows.
constexpr int kClientHeight = 54;
// The label column's width and both margins beside the rows.
constexpr int kClientWidthBeyondCells = 70;
// The narrowest window's client width.
constexpr int kNarrowestClient = 120;
// Label column bottom from the client bottom, with and without the bar.
constexpr int kLabelsToBottom = 10;
// 16 pixels more than without the bar, leaving room for it below the label column.
constexpr int kLabelsToBottomScrolling = 26;
// The user's sizing snaps from 20 pixels in.
constexpr int kSnapBase = 20;
constexpr int kPageFrames = 10;
constexpr int kScaleEvery = 5;

constexpr platform::ColorRef kBlack = 0x000000;
constexpr platform::ColorRef kNavy = 0x800000;      // red 0, green 0, blue 128
constexpr platform::ColorRef kGridPen = 0x000012;   // red 18
constexpr unsigned kFramedState = 8;
constexpr int kBevel = 2;
// The label font: face of string 102, drawn 13 pixels high and bold.
constexpr unsigned kLabelFaceString = 102;
constexpr int kLabelFontHeight = -13;
constexpr int kLabelFontWeight = 700;
// The record dot's inset in its cell.
constexpr int kDotInsetX = 5;
constexpr int kDotInsetY = 3;
// The current-frame marker: its base 9 pixels above the keys row, 6 wide.
constexpr int kMarkerHeight = 9;
constexpr int kMarkerHalfWidth = 3;

bool StrictlyInside(const platform::Rect& r, int x, int y) {
  return x > r.left && x < r.right && y > r.top && y < r.bottom;
}

platform::IntRect ToInt(const platform::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

void FillCell(platform::DeviceContext& dc, const platform::Rect& r, platform::ColorRef colour) {
  dc.FillRect(ToInt(r), platform::SolidBrush(colour));
}

void Line(platform::DeviceContext& dc, int x0, int y0, int x1, int y1) {
  dc.MoveTo(x0, y0);
  dc.LineTo(x1, y1);
}

void CentredText(platform::DeviceContext& dc, const platform::Rect& r, const std::string& text) {
  if (text.empty()) return;
  // The old alignment is put back after the text so that the change does not reach later drawing.
  const unsigned align = dc.SetTextAlign(platform::kTaCenter | platform::kTaTop);
  dc.TextOut((r.left + r.right) / 2, r.top + 1, text);
  dc.SetTextAlign(align);
}

// A framed face; with a dot for the record cell.
void FramedCell(platform::DeviceContext& dc, const platform::Rect& r, bool dot) {
  // Uses the pen and brush the caller selected. The black brush for the dot is confined to the
  // guard's block, so it is gone again before the border is drawn.
  dc.Rectangle(r.left, r.top, r.right, r.bottom);
  if (dot) {
    platform::DCStateGuard guard(&dc);
    guard.SelectBrush(platform::SolidBrush(kBlack));
    dc.Ellipse(r.left + kDotInsetX, r.top + kDotInsetY, r.right - kDotInsetX, r.bottom - kDotInsetY);
  }
  DrawButtonBorder(dc, r, kFramedState, kBevel);
}

void PaintLabels(platform::DeviceContext& dc, const platform::Rect& labels) {
  // Only whole rows are drawn. The column as first laid out is 34 pixels high and gives two:
  // "Frame" and the record and delete cells.
  const int rows = labels.Height() / kTimeLineRowHeight;
  for (int r = 0; r < rows; ++r) {
    const int top = labels.top + r * kTimeLineRowHeight;
    const platform::Rect row{labels.left, top, labels.right, top + kTimeLineRowHeight};
    if (r == 1) {
      const platform::Rect record{row.left, row.top, row.left + kTimeLineRecordCellWidth, row.bottom};
      FramedCell(dc, record, true);
      const platform::Rect erase{record.right, row.top, row.right, row.bottom};
      FramedCell(dc, erase, false);
      CentredText(dc, erase, "X");
      continue;
    }
    dc.Rectangle(row.left, row.top, row.right, row.bottom);
    if (r == 0) CentredText(dc, row, "Frame");
    // Rows 2 and 3 stay blank, and numbering begins at row 4 with 0, so row 5 shows 1.
    if (r >= 4) CentredText(dc, row, std::to_string(r - 4));
  }
}

void PaintKeysGrid(platform::DeviceContext& dc, const platform::Rect& keys) {
  // The bound is inclusive because n cells need n + 1 lines: a width of 30 draws lines at 0, 10,
  // 20 and 30.
  for (int k = 0; k <= keys.Width() / kTimeLineCellWidth; ++k) {
    const int x = keys.left + k * kTimeLineCellWidth;
    Line(dc, x, keys.top, x, keys.bottom);
  }
  Line(dc, keys.left, keys.top, keys.right, keys.top);
  Line(dc, keys.left, keys.bottom, keys.right, keys.bottom);
}

void PaintScale(platform::DeviceContext& dc, const platform::Rect& scale, std::int32_t firstFrame) {
  const unsigned align = dc.SetTextAlign(platform::kTaLeft | platform::kTaTop);
  for (int k = 0; k <= scale.Width() / kTimeLineCellWidth; ++k) {
    const std::int32_t f = firstFrame + k;
    const int x = scale.left + k * kTimeLineCellWidth;
    // Only multiples of 5 get a line and a number. With first frame 3 the first is frame 5, at k =
    // 2 and 20 pixels from the left. One falling on the right edge is left out, as its number
    // would stand outside the row.
    if (f % kScaleEvery != 0 || x >= scale.right) continue;
    Line(dc, x, scale.top, x, scale.bottom);
    dc.TextOut(x + 1, scale.top + 1, std::to_string(f));
  }
  dc.SetTextAlign(align);
  Line(dc, scale.left, scale.top, scale.right, scale.top);
  Line(dc, scale.left, scale.bottom, scale.right, scale.bottom);
}

// The cell of frame f when it shows, the one just right of the last
// included.
bool CellOf(const TimeLineLayout& layout, std::int32_t frame, platform::Rect& cell) {
  const std::int32_t c = frame - layout.firstFrame;
  // Cells are numbered from 0, so with n frames in n cells frame n itself falls just past the last
  // one; the inclusive limit lets it show there, in the right margin. With first frame 20, frame
  // 23 is cell 3 and starts at x = 60 + 30 = 90.
  if (c < 0 || c > layout.KeysCells()) return false;
  const int left = layout.keys.left + static_cast<int>(c) * kTimeLineCellWidth;
  cell = {left, layout.keys.top, left + kTimeLineCellWidth, layout.keys.top + kTimeLineRowHeight};
  return true;
}

}  // namespace

// Sets every rectangle and returns the window size. For 20 frames, if that is within
// kTimeLineMostCells, the rows end at 60 + 200 = 260 and the client is 270 wide. Beyond that limit
// the cells stop growing and the scroll bar's height is added.
TimeLineSize TimeLineLayout::Initialise(std::int32_t frames, int windowWidthExtra, int windowHeightExtra) {
  widthExtra = windowWidthExtra;
  heightExtra = windowHeightExtra;
  // Unlike a first opening, a refresh after fewer frames must drop the bar.
  scrolling = frames > kTimeLineMostCells;
  // A negative number of frames counts as no cells.
  const int cells = static_cast<int>(std::clamp<std::int32_t>(frames, 0, kTimeLineMostCells));
  const int right = kLabelRight + kTimeLineCellWidth * cells;
  labels = {kMargin, kMargin, kLabelRight, kScaleBottom};
  keys = {kLabelRight, kMargin, right, kKeysBottom};
  marker = {kLabelRight, 0, right, kMargin};
  scale = {kLabelRight, kKeysBottom, right, kScaleBottom};
  // Without a bar there is no way to scroll back, so the rows must start at frame 0. With one, the
  // first frame is kept across a refresh.
  if (!scrolling) firstFrame = 0;
  return {widthExtra + kTimeLineCellWidth * cells + kClientWidthBeyondCells,
          heightExtra + kClientHeight + (scrolling ? kTimeLineScrollBarHeight : 0)};
}

// Edges belong to no region: y = 27, the line between keys and scale, hits neither. Within a row a
// grid line counts for the cell to its right, so x = 69 is cell 0 and x = 70 cell 1. The index is
// a row for labels and a column for keys and scale.
TimeLineHit TimeLineLayout::HitTest(int x, int y) const {
  if (StrictlyInside(labels, x, y)) return {TimeLineRegion::kLabels, (y - labels.top) / kTimeLineRowHeight};
  if (StrictlyInside(keys, x, y)) return {TimeLineRegion::kKeys, (x - keys.left) / kTimeLineCellWidth};
  if (StrictlyInside(scale, x, y)) return {TimeLineRegion::kScale, (x - scale.left) / kTimeLineCellWidth};
  return {};
}

// The furthest first frame: 100 frames with 40 cells give 60. It is 0 when all the frames fit.
std::int32_t TimeLineLayout::ScrollMaximum(std::int32_t frames) const { return std::max(0, frames - KeysCells()); }

// The scrolling flag must already be right, since it decides how far the labels reach down. A
// client of 270 by 54 without a bar gives right edges of 260 and a label bottom of 44, the same as
// Initialise. The keys and scale rows change only in width.
void TimeLineLayout::Resize(int cx, int cy) {
  labels.bottom = cy - (scrolling ? kLabelsToBottomScrolling : kLabelsToBottom);
  keys.right = marker.right = scale.right = cx - kMargin;
  firstFrame = 0;
}

// The bar hangs one pixel below the label column, so this is right only after the column's bottom
// has been updated.
platform::Rect TimeLineLayout::ScrollBarRect() const {
  return {keys.left, labels.bottom + 1, keys.right, labels.bottom + 1 + kTimeLineScrollBarHeight};
}

// Fits the rectangle the user is pulling to whole cells, keeping its top left corner and fixing
// the height. With 30 frames, no extras and no bar yet, a pulled width of 257 becomes 20 + 10 * 23
// = 250. That is less than the full 370, so the bar comes on and its height is added.
void TimeLineLayout::AdjustSizing(platform::Rect& r, std::int32_t frames) {
  const int plainHeight = heightExtra + kClientHeight;
  const int bar = kTimeLineScrollBarHeight;
  if (r.Width() == widthExtra + labels.Width() + keys.Width() + 2 * kMargin) {
    // Only the height was pulled: it stays.
    r.bottom = r.top + plainHeight + (scrolling ? bar : 0);
    return;
  }
  const int full = widthExtra + kTimeLineCellWidth * frames + kClientWidthBeyondCells;
  const int narrowest = widthExtra + kNarrowestClient;
  if (r.Width() < narrowest) {
    r.right = r.left + narrowest;
    scrolling = true;
  } else if (r.Width() > full) {
    r.right = r.left + full;
  } else if (scrolling) {
    r.right -= bar;
  }
  r.bottom = r.top + plainHeight;
  r.right = r.left + kSnapBase + widthExtra + kTimeLineCellWidth * ((r.Width() - kSnapBase - widthExtra) / kTimeLineCellWidth);
  r.bottom = r.top + kSnapBase + heightExtra + kTimeLineRowHeight * ((r.Height() - kSnapBase - heightExtra) / kTimeLineRowHeight);
  // Decided from the snapped width and kept in the layout, where Resize reads it when the new size
  // arrives.
  scrolling = r.Width() < full;
  if (scrolling) r.bottom += bar;
}

// Line and page steps stop at 0 and at the maximum: from 55 with a maximum of 60, a page down
// gives 60, not 65. Thumb positions are taken as they come, relying on the range set on the bar.
// True means the code was recognised, even if the first frame did not change.
bool TimeLineLayout::Scroll(int code, int position, std::int32_t maximum) {
  std::int32_t f = firstFrame;
  switch (code) {
    case platform::kSbLineUp: f = std::max<std::int32_t>(f - 1, 0); break;
    case platform::kSbLineDown: f = std::min<std::int32_t>(f + 1, maximum); break;
    case platform::kSbPageUp: f = std::max<std::int32_t>(f - kPageFrames, 0); break;
    case platform::kSbPageDown: f = std::min<std::int32_t>(f + kPageFrames, maximum); break;
    case platform::kSbThumbPosition:
    case platform::kSbThumbTrack: f = position; break;
    case platform::kSbLeftEnd: f = 0; break;
    case platform::kSbRightEnd: f = maximum; break;
    default: return false;
  }
  firstFrame = f;
  return true;
}

void PaintTimeLine(platform::DeviceContext& dc, const TimeLineLayout& layout, const TimeLineShown& shown) {
  platform::DCStateGuard guard(&dc);
  guard.SelectPen(platform::SolidPen(kGridPen));
  guard.SelectBrush(platform::SolidBrush(kSysButtonFace));
  guard.SetBkMode(platform::kTransparent);
  guard.SetTextColor(kBlack);
  platform::FontDesc font;
  font.height = kLabelFontHeight;
  font.weight = kLabelFontWeight;
  font.faceName = platform::ResString(kLabelFaceString, "Arial CE");
  platform::FontScope labelFont(&dc, font);

  PaintLabels(dc, layout.labels);
  PaintKeysGrid(dc, layout.keys);
  PaintScale(dc, layout.scale, layout.firstFrame);
  platform::Rect cell;
  // Keyframes are filled over the grid, and the current frame after them, so a current frame that
  // holds a keyframe shows navy. Frames scrolled out of view are skipped by CellOf.
  for (const std::int32_t f : shown.keyframes)
    if (CellOf(layout, f, cell)) FillCell(dc, cell, kBlack);
  if (CellOf(layout, shown.currentFrame, cell)) {
    FillCell(dc, cell, kNavy);
    // The marker points down at the middle of the cell: for a cell starting at 90 the tip is at
    // (95, 10) and the base runs from 92 to 98 at y = 1, inside the marker strip.
    const int tip = (cell.left + cell.right) / 2;
    const platform::IntPoint triangle[3] = {{tip, layout.keys.top},
                                            {tip - kMarkerHalfWidth, layout.keys.top - kMarkerHeight},
                                            {tip + kMarkerHalfWidth, layout.keys.top - kMarkerHeight}};
    platform::DCStateGuard marker(&dc);
    marker.SelectPen(platform::SolidPen(kBlack));
    marker.SelectBrush(platform::SolidBrush(kBlack));
    dc.Polygon(triangle, 3);
  }
}

void PaintRecordButton(platform::DeviceContext& dc, const platform::Rect& item, unsigned itemState) {
  dc.FillRect(ToInt(item), platform::SolidBrush(kSysButtonFace));
  platform::DCStateGuard guard(&dc);
  guard.SelectPen(platform::SolidPen(kBlack));
  guard.SelectBrush(platform::SolidBrush(kBlack));
  // On a button of 25 by 17 pixels the insets leave a dot of 15 by 11.
  dc.Ellipse(item.left + kDotInsetX, item.top + kDotInsetY, item.right - kDotInsetX, item.bottom - kDotInsetY);
  DrawButtonBorder(dc, item, itemState, kBevel);
}

// The cell counts from the left of the keys row and is not checked here, so it must come from a
// hit test. Cell 3 fills x from 91 to 99, leaving the grid lines on both sides. With shown false
// the cell is filled in the button face colour instead.
void PaintDragHighlight(platform::DeviceContext& dc, const TimeLineLayout& layout, int cell, bool shown) {
  // Inside the grid lines: 8 of the cell's 10 pixels, 15 of its 17.
  const int left = layout.keys.left + cell * kTimeLineCellWidth + 1;
  const platform::IntRect inner{left, layout.keys.top + 1, left + kTimeLineCellWidth - 2,
                                layout.keys.top + 1 + kTimeLineRowHeight - 2};
  dc.FillRect(inner, platform::SolidBrush(shown ? kNavy : kSysButtonFace));
}
