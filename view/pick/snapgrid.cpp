/*
 * Moves a point onto the document's grid or onto the nearest vertex. The grid snap measures the
 * move from the view's cursor point and keeps in the main frame a residual of moves too small to
 * leave that point, so successive calls depend on each other. The vertex snap keeps nothing
 * between calls: it offers entity vertices, entered points and selection handles to one running
 * minimum, and uses the extents boxes to skip entities that cannot improve it.
 */
#include "view/pick/snapgrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/entitytypes.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pick/reach.h"

namespace {

// Entity types at or above this carry no vertices of their own.
constexpr unsigned kFirstNonDrawingType = 128;

// Any axis other than 0 or 1 reads z. The second overload returns a reference, so the loops below
// can write through it.
double Coordinate(const PointRecord& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
double& Coordinate(PointRecord& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

}  // namespace

int SnapToGrid(CHALVView* view, PointRecord& point) {
  // The residual is the main frame's; without a frame nothing is held back.
  CMainFrame* frame = AppMainFrame();
  std::array<double, 3> noFrameResidual{0.0, 0.0, 0.0};
  // All later writes go through this reference, so they reach the frame when there is one and a
  // discarded local otherwise.
  std::array<double, 3>& residual = frame ? frame->m_snapResidual : noFrameResidual;
  if (!view) {
    residual = {0.0, 0.0, 0.0};
    return 1;
  }
  CHALVDoc* doc = view->GetDocument();
  if (!doc) return 0;
  // Leaves before the residual is touched, so a selection command neither uses nor clears it.
  if (doc->m_wRunningCommand == kCmdSelect2D || doc->m_wRunningCommand == kCmdSelect3D) return 0;
  const double g = doc->m_dSnapGridSpacing;
  // A grid without spacing has no points to round onto.
  if (!(g > 0.0)) return 0;
  const double s = doc->m_dSCursorStepSize;
  const PointRecord incoming = point;
  // Adds what earlier calls held back. With spacing 10, a step size of at least 10 and the cursor
  // and centre at 0, a diagonal move of (3, 3) rounds to (0, 0) and leaves a residual of (3, 3).
  // The same move again becomes (6, 6) and rounds to (10, 10).
  for (int axis = 0; axis < 3; ++axis) Coordinate(point, axis) += residual[static_cast<std::size_t>(axis)];

  const PointRecord cursor = view->cursorPoint;
  const PointRecord& centre = doc->m_displayGridCenter;
  double distance = 0.0;
  for (int axis = 0; axis < 3; ++axis) {
    const double delta = Coordinate(point, axis) - Coordinate(cursor, axis);
    distance += delta * delta;
  }
  // This is the size an axis must reach to be stepped. Uncapped it is the whole length of the
  // move, which one axis alone attains only when the others are still; the caps let several axes
  // step in a longer move.
  distance = std::min({std::sqrt(distance), g, s});

  // A move along one axis shorter than a grid step still advances the point
  // one step from the cursor's grid point (z only for a move beyond d).
  const bool moved = distance > s * 0.001;
  for (int axis = 0; axis < 3; ++axis) {
    const double delta = Coordinate(point, axis) - Coordinate(cursor, axis);
    const double relativeCursor = Coordinate(cursor, axis) - Coordinate(centre, axis);
    double& v = Coordinate(point, axis);
    // Rounding is done relative to the grid centre, which is added back afterwards, so grid points
    // lie at the centre plus multiples of g.
    v -= Coordinate(centre, axis);
    const double size = std::fabs(delta);
    // The strict test for z means that a pure z move below both caps, whose size equals distance,
    // is only rounded and not stepped.
    const bool reaches = axis == 2 ? size > distance : size >= distance;
    if (moved && reaches && size < g) v = relativeCursor + (delta < 0.0 ? -g : g);
    // Halves round upward on both sides of zero: with g at 10, 5 goes to 10 and -5 goes to 0.
    v = std::floor(v / g + 0.5) * g + Coordinate(centre, axis);
  }

  // The comparison is exact: the move counts as held back only if rounding lands on the cursor's
  // very coordinates.
  if (point.x == cursor.x && point.y == cursor.y && point.z == cursor.z) {
    for (int axis = 0; axis < 3; ++axis) {
      double& r = residual[static_cast<std::size_t>(axis)];
      // incoming is the point before the residual was added, so the old residual is not counted
      // twice.
      r += Coordinate(incoming, axis) - Coordinate(point, axis);
      // A remainder beyond one spacing is dropped, so that it cannot throw a later move several
      // cells.
      if (std::fabs(r) > g) r = 0.0;
    }
  } else {
    residual = {0.0, 0.0, 0.0};
  }
  return 1;
}

int SnapToNearestPoint(CHALVView* view, PointRecord& point) {
  if (!view) return 0;
  CHALVDoc* doc = view->GetDocument();
  if (!doc) return 0;
  std::vector<PointRecord> entered;
  std::int32_t enteredCount = 0;
  doc->CopyCommandPointsToList(entered, enteredCount);
  const bool selection = doc->HasSelection() != 0;
  if (doc->GetEntityCount() == 0 && enteredCount == 0 && !selection) return 0;

  const CHALVApp* app = HalvApp();
  // Either the application's 2-D selection or the document's 2-D drawing makes depth irrelevant,
  // and distances are then taken in view x and y.
  const bool viewMode = (app && app->m_n2DSelect) || doc->m_n2DDrawing;
  PointRecord probeView{};
  if (viewMode) view->WorldToViewRaw(point, probeView);
  const auto distanceTo = [&](const PointRecord& candidate) {
    if (viewMode) {
      PointRecord v;
      view->WorldToViewRaw(candidate, v);
      return std::hypot(v.x - probeView.x, v.y - probeView.y);
    }
    return std::sqrt((candidate.x - point.x) * (candidate.x - point.x) +
                     (candidate.y - point.y) * (candidate.y - point.y) +
                     (candidate.z - point.z) * (candidate.z - point.z));
  };

  double best = 1e30;
  bool found = false;
  PointRecord nearest{};
  const auto offer = [&](const PointRecord& candidate) {
    found = true;
    const double d = distanceTo(candidate);
    // The strict comparison keeps the earlier candidate on a tie, so entities win over entered
    // points and those over handles.
    if (d < best) {
      best = d;
      nearest = candidate;
    }
  };

  PointWorkBuffer work;
  // An entity whose extents box lies farther than the nearest vertex so far
  // offers none nearer: its vertices are not measured.
  ReachBound reach(*view, point, viewMode);
  const std::int32_t count = doc->GetEntityCount();
  RecordRun records(*doc);
  const LayerStatusSnapshot layers(*doc);
  for (std::int32_t k = 0; k < count; ++k) {
    const EntityRecord& r = records.At(k);
    if (r.entityType == kEntGridHeader || r.entityType >= kFirstNonDrawingType) continue;
    if (!PassesPickFilter(*doc, r, 0, layers)) continue;
    bool withBox = false;
    const int n = PickVertexPoints(*doc, *view, k, r, 0, work.data(), &withBox);
    // Without a candidate so far there is nothing to beat, so the box is not consulted.
    if (n > 0 && found) {
      // When the box came with the points it sits right behind them in the buffer; otherwise it is
      // read from the document.
      const bool box = withBox ? reach.Load(work[r.pointCount], work[r.pointCount + 1]) : reach.Load(*doc, r);
      // The bound speaks only for points inside the box, so both tests must pass before the entity
      // is skipped. CannotBeat comes first because its cost does not grow with the number of
      // vertices.
      if (box && reach.CannotBeat(best) && reach.Holds(work.data(), n)) continue;
    }
    for (int i = 0; i < n; ++i) offer(work[i]);
  }
  for (std::int32_t i = 0; i < enteredCount; ++i) offer(entered[static_cast<std::size_t>(i)]);
  if (selection) {
    const CHALVDoc::SelectionHandles& handles = doc->Handles();
    for (std::int32_t i = 0; i < handles.count && i < 3; ++i) offer(handles.points[i]);
  }
  if (!found) return 0;
  // The whole record is copied here, not just the three coordinates.
  point = nearest;
  return 1;
}
