#pragma once
// The Time Line's geometry, without a window: the label column, the keys
// row of one 10-pixel cell per frame, the marker strip above it and the
// scale row below it; which region and cell a client point falls in; the
// window size for a number of frames; the user's sizing snapped to whole
// cells and rows; the scroll position; and the painting of the rows from a
// snapshot of the keyframes (client coordinates, pixels).
//
//   TimeLineLayout::Initialise   sizes for the number of frames
//   TimeLineLayout::HitTest      region and cell or row of a point
//   TimeLineLayout::Resize       the rows follow a new client size
//   TimeLineLayout::AdjustSizing a proposed window rectangle, snapped
//   TimeLineLayout::Scroll       a scroll bar code moves the first frame
//   PaintTimeLine                the rows, keyframes and current frame

#include <cstdint>
#include <vector>

#include "platform/draw/dc.h"
#include "platform/window/window.h"

inline constexpr int kTimeLineCellWidth = 10;
inline constexpr int kTimeLineRowHeight = 17;
inline constexpr int kTimeLineMostCells = 40;
inline constexpr int kTimeLineScrollBarHeight = 16;
// The label column's cell of the record button (the rest of its row
// deletes).
inline constexpr int kTimeLineRecordCellWidth = 25;

enum class TimeLineRegion : int { kNone = -1, kLabels = 0, kKeys = 1, kScale = 2 };

struct TimeLineHit {
  TimeLineRegion region = TimeLineRegion::kNone;
  int index = 0;  // the label row, or the cell counted from the first frame
  friend bool operator==(const TimeLineHit&, const TimeLineHit&) = default;
};

struct TimeLineSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const TimeLineSize&, const TimeLineSize&) = default;
};

class TimeLineLayout {
 public:
  platform::Rect labels;
  platform::Rect keys;
  platform::Rect marker;
  platform::Rect scale;
  // Not every frame fits: the scroll bar shows.
  bool scrolling = false;
  // The frame shown in the first cell.
  std::int32_t firstFrame = 0;
  // Window size minus client size.
  int widthExtra = 0;
  int heightExtra = 0;

  // Lays the rows out for the number of frames (at most 40 cells) and
  // answers the window size. Scrolling follows whether the frames fit.
  TimeLineSize Initialise(std::int32_t frames, int windowWidthExtra, int windowHeightExtra);
  // Strict comparisons: a point on a region's edge is outside it.
  TimeLineHit HitTest(int x, int y) const;
  int KeysCells() const { return keys.Width() / kTimeLineCellWidth; }
  // The last first frame the scroll bar reaches.
  std::int32_t ScrollMaximum(std::int32_t frames) const;
  // The client area is now cx x cy: the rows stretch to it, the first
  // frame goes back to 0.
  void Resize(int cx, int cy);
  // Where the scroll bar stands while scrolling (below the label column,
  // as wide as the keys row).
  platform::Rect ScrollBarRect() const;
  // The user's sizing: the proposed window rectangle adjusted in place.
  void AdjustSizing(platform::Rect& proposed, std::int32_t frames);
  // A scroll bar code (kSbLineUp ... kSbRightEnd) with the thumb's
  // position; false for a code that moves nothing (the first frame stays).
  bool Scroll(int code, int position, std::int32_t maximum);
};

// What the rows show.
struct TimeLineShown {
  std::vector<std::int32_t> keyframes;  // their frame numbers
  std::int32_t currentFrame = 0;
};

// The client area's rows: labels, the grid of the keys row, the scale with
// a number at every multiple of 5, black keyframe cells, the current frame
// in navy with its marker. A cell just right of the last one still shows.
void PaintTimeLine(platform::DeviceContext& dc, const TimeLineLayout& layout, const TimeLineShown& shown);
// The record button's face: a black dot in a raised frame.
void PaintRecordButton(platform::DeviceContext& dc, const platform::Rect& item, unsigned itemState);
// The drag highlight inside a keys cell, drawn (navy) or removed (face).
void PaintDragHighlight(platform::DeviceContext& dc, const TimeLineLayout& layout, int cell, bool shown);
