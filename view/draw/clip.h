#pragma once
// Clipping and projected polylines: the bottom layer of all entity drawing.
// A list of world points is projected through a view, each segment clipped
// to the clip box of the context's EntityDrawState, and the visible pieces
// drawn as polylines into the target and, when registered in the state, into
// the back buffer and the second target (shifted by the state's origin).
// The pen and raster mode are whatever the caller selected into each device
// context. Not reentrant: user-interface thread only.

#include <cstdint>
#include <vector>

#include "core/records.h"
#include "view/draw/drawcontext.h"
#include "view/draw/entitydrawstate.h"

namespace platform {
class DeviceContext;
struct IntPoint;
}
class CHALVView;

// Clips the segment first-second (each x, y) to the box, changing the
// points in place to the visible piece. 0 when a piece lies in the box, -1
// when none does. The points may come back exchanged (the outside end is
// always the one moved).
int ClipSegment(double* first, double* second, double minX, double minY, double maxX, double maxY);

// Draws count - 1 thin segments. skipHidden: the segment starting at a point
// whose flag byte is 1 is left out. trimOverlap: stretches that retrace an
// earlier segment of the same list are cut away (for inverting previews).
// Sets every point's w to 1. Returns the number of polylines drawn into the
// target.
int DrawProjectedPolyline(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                          int count, int skipHidden, int trimOverlap);

// A world point projected for drawing: its view x and y truncated toward
// zero as client coordinates are (doubles, so that far-away points cannot
// overflow), its homogeneous product for the near cut of a perspective view
// (0, 0, 0, 1 in a parallel view, which has no near cut), whether it lies in
// front of that cut, and its flag byte.
struct ProjectedPoint {
  double x;
  double y;
  double h[4];
  bool front;
  std::uint8_t flag;
};

// Projects points for DrawProjectedPoints, so that a drawer that draws a
// point in several polylines projects it once. Sets every point's w to 1.
void ProjectForDrawing(const CHALVView& view, PointRecord* points, int count, ProjectedPoint* out);
// Draws projected points as DrawProjectedPolyline draws the world points
// they were projected from (without trimming), into the same view.
int DrawProjectedPoints(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view,
                        const ProjectedPoint* points, int count, int skipHidden);

// The device-point runs of thin polylines, made away from the drawing pass
// (on other threads: it only reads the view, which must not change
// meanwhile) and drawn by the pass later: the runs DrawProjectedPolyline
// draws for the same points (without its options), view and clip box.
class ThinLineRunMaker {
 public:
  ThinLineRunMaker(const CHALVView& view, const DrawClipBox& box);
  // Appends the runs of points[0, count) to runPoints and their lengths to
  // runLengths; sets every point's w to 1. Returns the number of runs.
  int Make(PointRecord* points, int count, std::vector<platform::IntPoint>& runPoints,
           std::vector<std::int32_t>& runLengths) const;

 private:
  const CHALVView& view_;
  DrawClipBox box_;
  bool clipping_;
  bool perspective_ = false;
  double nearW_ = 0.0;
  double targetW_ = 0.0;
};

// Draws runs made by a ThinLineRunMaker (runs of them, their points one after
// another) into the targets of the context's state, as DrawProjectedPolyline
// draws them. Returns runs.
int DrawThinLineRuns(const DrawContext& context, platform::DeviceContext* dc, const platform::IntPoint* runPoints,
                     const std::int32_t* runLengths, int runs);

// One dash of a line pattern: as DrawProjectedPolyline without its options;
// a dash that lands on a single pixel sets that pixel in the state's colour.
int DrawPatternDash(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                    int count);

// The one operation by which drawers draw world points: a patterned line
// when the state has a line style, a thin line when the line is at most 2
// pixels wide at the view's scale, else a wide line. Returns the result of
// the routine chosen.
int DrawPolyline(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                 int count, int trimOverlap);
// The same in the program's context, for callers that are not entity
// drawers and hold no context (dimension pieces, offset previews).
int DrawPolyline(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count,
                 int trimOverlap);

// Independent segments as point pairs (0,1), (2,3), ...; a pair that repeats
// an already drawn pair (ends within 0.1 in view x and y, either order) is
// left out. The buffer must hold 2 * count records: the projected copies are
// kept behind the points. Returns count / 2.
int DrawSegmentList(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                    int count);
