// The wireframe previews of the eight solids of revolution: the profile the
// command will turn, drawn at a few angles about the axis, and the circles
// that chosen profile points trace.

#include <algorithm>
#include <vector>

#include "commands/create/cmdsave.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "core/primitives.h"
#include "view/draw/clip.h"
#include "view/halvview.h"
#include "view/preview/previews.h"

namespace {

// The preview draws at most this many facets and turns.
constexpr int kMostPreviewFacets = 8;
// Must stay below the spacing of 20 between traces: 16 turns fill 16 places and the closing point
// takes a 17th.
constexpr int kMostPreviewTurns = 16;
// Where the trace lists start in the trace block.
constexpr int kLastPointTrace = 50;
// Must leave at least 17 places after the last-point trace at 50, since one closing mode fills
// both lists.
constexpr int kFirstPointTrace = 100;
// Point i owns the places from 20 * i on, so point 3 starts at 60. These lists overlap the two
// above, which works because a closing mode fills either the end traces or the per-point ones.
constexpr int kPerPointTrace = 20;
// Profiles of more points than this have no trace of every point.
constexpr int kMostTracedPoints = PointWorkBuffer::kCapacity / kPerPointTrace;
constexpr int kAxisPoints = 4;

// Draws a copy of the points, so that the drawing cannot change them.
void DrawCopy(platform::DeviceContext* dc, CHALVView* view, const PointRecord* points, int count) {
  // One point makes no line, so nothing is drawn for it.
  if (count < 2) return;
  std::vector<PointRecord> copy(points, points + count);
  DrawPolyline(dc, view, copy.data(), count, 0);
}

}  // namespace

// The profile is turned in place and ends at the last drawn angle, and the first axis point is
// left in plane coordinates. A caller that needs the original points must keep a copy.
void DrawRevolvedProfile(platform::DeviceContext* dc, CHALVView* view, PointRecord* profile, int count,
                         PointRecord* axis, double sweepAngle, int closingMode, int steps) {
  if (!dc || !view || count < 1) return;
  PlaneRotation rotation{};
  PlaneRotationFromPoints(axis[0], axis[1], &rotation, 0);
  RotatePointToPlane(&axis[0], rotation);
  const double cx = axis[0].x;
  const double cy = axis[0].y;
  // With a sweep split into 8 turns, the given profile and seven more are drawn, each an eighth of
  // the sweep after the last. A ninth would fall on the first after a full turn.
  const int turns = std::min(steps, kMostPreviewTurns);
  if (turns < 1) return;
  const double step = sweepAngle / turns;

  DrawCopy(dc, view, profile, count);
  PointWorkBuffer trace(PointWorkBuffer::Fill::kZeroed);
  if (!trace.IsValid()) return;
  // Mode -1 draws the circle of the last profile point, 1 that of the first, 2 both and 4 those of
  // the profile points one by one. Other values draw the profiles alone.
  const bool ends = closingMode == -1 || closingMode == 1 || closingMode == 2;
  const bool every = closingMode == 4;
  const int traced = std::min(count, kMostTracedPoints);
  const auto record = [&](int k) {
    if (ends) {
      trace[kLastPointTrace + k] = profile[count - 1];
      trace[kFirstPointTrace + k] = profile[0];
    }
    if (every)
      for (int i = 0; i < traced; ++i) trace[kPerPointTrace * i + k] = profile[i];
  };
  record(0);
  int k = 0;
  for (int t = 1; t < turns; ++t) {
    // The turn is done in two dimensions: the points go into the plane of the axis, turn about its
    // centre and come back. Each round starts from the result of the one before, so the step is a
    // single one and not t times the step.
    RotatePointsToPlane(profile, count, rotation, 1, 0.0);
    RotatePoints2D(profile, count, step, cx, cy);
    RotatePointsFromPlane(profile, count, rotation, 1, 0.0);
    DrawCopy(dc, view, profile, count);
    ++k;
    record(k);
  }
  // After 8 turns k is 7: places 0 to 7 are filled, place 8 repeats the first, and k + 2 = 9
  // points are drawn. Without the repeat the circle would stay open.
  const auto closeAndDraw = [&](int start) {
    trace[start + k + 1] = trace[start];
    DrawCopy(dc, view, trace.data() + start, k + 2);
  };
  if (closingMode == -1 || closingMode == 2) closeAndDraw(kLastPointTrace);
  if (closingMode == 1 || closingMode == 2) closeAndDraw(kFirstPointTrace);
  // The last point of the profile gets no circle in this mode, and points beyond the traced limit
  // are skipped.
  if (every)
    for (int i = 0; i + 1 < count && i < traced; ++i) closeAndDraw(kPerPointTrace * i);
}

namespace {

// The common road of the eight previews; 0 when nothing was drawn.
int DrawPrimitivePreview(std::uint16_t id, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                         int count) {
  const SolidFacets facets = CurrentSolidFacets(id);
  // The limit keeps a finely divided solid from filling the screen with lines; 64 facets are
  // previewed as 8.
  const int first = std::min(facets.steps, kMostPreviewFacets);
  const int second = std::min(facets.second, kMostPreviewFacets);
  PointRecord axis[kAxisPoints]{};
  int n = count;
  int mode = 0;
  // The builder replaces the entered points with the profile, sets their number, the axis and the
  // mode. A facet count below one is refused before it is called.
  if (first < 1 || !BuildSolidPrimitive(points, n, axis, id, first, second, mode, facets.placeBy)) return 0;
  // Adjusts what the builder gave. The hemisphere keeps both values, and the cylinder and
  // truncated cone keep the builder's mode.
  switch (id) {
    case kCmdSphere: mode = 0; break;
    case kCmdTorus:
      if (n < 2) return 0;
      if (n > 2) mode = 4;
      break;
    case kCmdCylinder:
    case kCmdTruncatedCone: n = 2; break;
    // Two points give one slanted line per turn, and mode 1 adds the circle of the first point
    // only.
    case kCmdCone:
    case kCmdPyramid:
      n = 2;
      mode = 1;
      break;
    case kCmdTube:
      if (n > 3) mode = 4;
      break;
    default: break;
  }
  DrawRevolvedProfile(dc, view, points, n, axis, kFullTurn, mode, first);
  return 1;
}

}  // namespace

// Like the seven functions below, this passes its own command id to the shared routine, which
// overwrites the given points. The result is 1 once the profile has been handed to the drawing and
// 0 when no solid could be built.
int DrawSpherePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  return DrawPrimitivePreview(kCmdSphere, dc, view, points, count);
}
int DrawHemispherePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  return DrawPrimitivePreview(kCmdHemisphere, dc, view, points, count);
}
int DrawTorusPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  return DrawPrimitivePreview(kCmdTorus, dc, view, points, count);
}
int DrawCylinderPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  return DrawPrimitivePreview(kCmdCylinder, dc, view, points, count);
}
int DrawConePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  return DrawPrimitivePreview(kCmdCone, dc, view, points, count);
}
int DrawPyramidPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  return DrawPrimitivePreview(kCmdPyramid, dc, view, points, count);
}
int DrawTubePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  return DrawPrimitivePreview(kCmdTube, dc, view, points, count);
}
// Shares the cylinder's branch: two profile points, turned about the axis with the closing mode
// the builder chose.
int DrawTruncatedConePreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  return DrawPrimitivePreview(kCmdTruncatedCone, dc, view, points, count);
}
