// The outline of the drag box placed by the entered points, and the rubber
// box of the box-shaped commands.

#include <algorithm>
#include <cmath>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "view/draw/clip.h"
#include "view/draw/drawcontext.h"
#include "view/halvview.h"
#include "view/pointframes.h"
#include "view/preview/previews.h"

namespace {

// The drag box's corners: 0 to 3 round the bottom face, 4 to 7 above them.
constexpr int kCorners = 8;
constexpr int kBoxEdgeEnds[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Handle points the drag box can be placed by, plus the cursor.
constexpr int kMaxPlacingPoints = 4;
// Corners that project this close in every view coordinate draw nothing.
constexpr double kSameViewPoint = 0.01;
// World coordinates closer than this count as equal.
constexpr double kSameCoordinate = 1e-15;

void WriteEdges(const PointRecord* corners, PointRecord* out) {
  for (int e = 0; e < 12; ++e) {
    out[2 * e] = corners[kBoxEdgeEnds[e][0]];
    out[2 * e + 1] = corners[kBoxEdgeEnds[e][1]];
  }
}

double& Coordinate(PointRecord& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

}  // namespace

void DrawHandleBoxPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!dc || !doc || !points || count < 1) return;
  PointRecord corners[12]{};
  int n = std::min(count, kMaxPlacingPoints);
  std::copy(points, points + n, corners);
  const CHALVApp* app = HalvApp();
  const bool keepScale = app && doc->m_wRunningCommand == kCmdMerge && app->m_inputSettings.mergeOriginalScale;
  BuildHandleTransform(*doc, corners, n, 0, keepScale);
  if (n != kCorners) return;
  WriteEdges(corners, points);
  DrawSegmentList(ProgramDrawContext(), dc, view, points, 24);
}

void DrawBoxPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  if (!dc || !view || !points || count < 2) return;
  PointRecord a = points[0];
  PointRecord b = points[1];
  PointRecord projected[2] = {a, b};
  view->WorldToViewArray(projected, projected, 2, false);
  if (std::fabs(projected[0].x - projected[1].x) < kSameViewPoint &&
      std::fabs(projected[0].y - projected[1].y) < kSameViewPoint &&
      std::fabs(projected[0].z - projected[1].z) < kSameViewPoint)
    return;
  bool equal[3];
  int equalCount = 0;
  for (int axis = 0; axis < 3; ++axis) {
    equal[axis] = std::fabs(Coordinate(a, axis) - Coordinate(b, axis)) < kSameCoordinate;
    if (equal[axis]) ++equalCount;
  }
  if (equalCount >= 2) return;

  if (equalCount == 1) {
    // A flat box: the rectangle A, corner 1, B, corner 3 in the plane of
    // the equal coordinate.
    PointRecord c1 = a;
    PointRecord c3 = a;
    if (equal[2]) {
      c1.x = b.x;
      c3.y = b.y;
      b.z = a.z;
    } else if (equal[1]) {
      c1.x = b.x;
      c3.z = b.z;
      b.y = a.y;
    } else {
      c1.y = b.y;
      c3.z = b.z;
      b.x = a.x;
    }
    const PointRecord sides[8] = {a, c1, c1, b, b, c3, c3, a};
    std::copy(sides, sides + 8, points);
    DrawSegmentList(ProgramDrawContext(), dc, view, points, 8);
    return;
  }

  // The face through A across the view's work-plane axis (Z without one),
  // the face through B, and the edges joining them.
  const int k = view->cursorPlaneAxis >= 0 && view->cursorPlaneAxis <= 2 ? view->cursorPlaneAxis : 2;
  const int i = (k + 1) % 3;
  const int j = (k + 2) % 3;
  PointRecord corners[kCorners];
  for (int c = 0; c < kCorners; ++c) {
    PointRecord p = a;
    if (c % 4 == 1 || c % 4 == 2) Coordinate(p, i) = Coordinate(b, i);
    if (c % 4 == 2 || c % 4 == 3) Coordinate(p, j) = Coordinate(b, j);
    if (c >= 4) Coordinate(p, k) = Coordinate(b, k);
    corners[c] = p;
  }
  WriteEdges(corners, points);
  DrawSegmentList(ProgramDrawContext(), dc, view, points, 24);
}
