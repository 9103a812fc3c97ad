// AREA and LENGTH of an entity: its defining points (every one of them),
// expanded by type where the entity is a curve, then the polygon's area or
// the path's length, in drawing units.

#include <cmath>
#include <vector>

#include "commands/solid/solid.h"
#include "commands/solid/solidcommands.h"
#include "core/curves.h"
#include "core/plane.h"
#include "document/halvdoc.h"
#include "frame/curvework.h"
#include "macro/host/appmacrohost.h"

namespace macro {

namespace {

constexpr int kArcSteps = 18;
constexpr int kSplinePoints = 200;
// Also a factor of the buffer size in MeasuredPoints, so a change here changes the room there.
constexpr int kBezierSteps = 36;
constexpr double kFullCircle = 6.2831853071796;
constexpr double kPi = 3.1415926535898;

// The entity's points, trimmed as the measures want them (an arrow drops
// its last two, a hatch its last one), with room for expanding.
std::vector<PointRecord> MeasuredPoints(const CHALVDoc& doc, int index, unsigned type, int& count) {
  count = std::max(doc.GetEntityPointCount(index), 0);
  // The expanders write into this same buffer and are not told its size, so the room must be there
  // beforehand: 4 points get 4 * 38 + 6000 = 6152 records. Check it when a step count goes up.
  const std::size_t room = static_cast<std::size_t>(count) * (kBezierSteps + 2) + 6000;
  std::vector<PointRecord> points(room);
  std::int32_t n = count;
  if (count > 0) doc.GetEntityPointRange(index, 0, count, points.data());
  if (type == kEntArrow) n = std::max(n - 2, 0);
  if (type == kEntHatch) n = std::max(n - 1, 0);
  count = n;
  return points;
}

// The points are centre, start and end. The test is exact, so start and end must be equal in all
// three coordinates; fewer than three points are no circle.
bool FullCircle(const PointRecord* p, int count) {
  return count >= 3 && p[1].x == p[2].x && p[1].y == p[2].y && p[1].z == p[2].z;
}

double Distance(const PointRecord& a, const PointRecord& b) {
  double dx = 0, dy = 0, dz = 0, d = 0;
  PointDelta3D(a, b, &dx, &dy, &dz, &d);
  return d;
}

// Expands a curve's points in place; false for a type that is no curve.
bool Expand(unsigned type, PointRecord* p, int& count) {
  // Both measures come here from their default case and give 0 when this returns false. The
  // expanders change count, and the callers go on with the new number.
  switch (type) {
    case kEntEllipse:
    case kEntEllipseArc: ExpandEllipse(static_cast<int>(type), p, count, kArcSteps); return true;
    case kEntCurve: ExpandSplineCurve(p, count, nullptr, kSplinePoints); return true;
    case kEntBezier: ExpandBezierPoints(p, count, kBezierSteps); return true;
    case kEntBezierCurve: ExpandBezierChain(p, count, kBezierSteps); return true;
    default: return false;
  }
}

}  // namespace

double AppMacroHost::EntityArea(int index) {
  CHALVDoc* doc = Document();
  if (!doc || index < 0 || index >= doc->GetEntityCount()) return 0.0;
  unsigned type = doc->GetEntityType(index);
  // A row stands for its whole grid: the walk back ends at the header, and index then names the
  // header for the surface measure below.
  if (type == kEntGridRow) {
    while (index > 0 && doc->GetEntityType(index) != kEntGridHeader) --index;
    type = doc->GetEntityType(index);
  }
  if (type == kEntGridHeader) {
    // The whole surface, every cell of the grid.
    CHALVSolid measure(doc);
    double area = 0.0;
    if (measure.SurfaceAreaAndVolume(solidcmd::kMacroGridArea, nullptr, 0, index, &area) != 1) return 0.0;
    return std::fabs(area);
  }
  int count = 0;
  std::vector<PointRecord> p = MeasuredPoints(*doc, index, type, count);
  double area = 0.0;
  switch (type) {
    case kEntVector:
    case kEntArrow:
    case kEntHatch:
    case kEntPlane: area = PolygonArea(p.data(), count); break;
    case kEntCircleArc:
      if (FullCircle(p.data(), count)) {
        const double r = Distance(p[0], p[1]);
        area = kPi * r * r;
      } else {
        // An arc that is not closed is turned into points first, then measured as a polygon like
        // the other curves.
        ExpandArc(p.data(), count, kArcSteps);
        area = PolygonArea(p.data(), count);
      }
      break;
    default:
      if (!Expand(type, p.data(), count)) return 0.0;
      area = PolygonArea(p.data(), count);
      break;
  }
  // An area shrinks by the unit twice: 500 in world units with a unit of 10 gives 5. A unit of 0
  // counts as 1, which keeps the division valid.
  const double unit = doc->m_dDrawingUnit != 0.0 ? doc->m_dDrawingUnit : 1.0;
  return std::fabs(area) / (unit * unit);
}

double AppMacroHost::EntityLength(int index) {
  CHALVDoc* doc = Document();
  if (!doc || index < 0 || index >= doc->GetEntityCount()) return 0.0;
  const unsigned type = doc->GetEntityType(index);
  if (type == kEntGridHeader) return 0.0;
  int count = 0;
  std::vector<PointRecord> p = MeasuredPoints(*doc, index, type, count);
  double length = 0.0;
  auto path = [&] {
    // Sums the straight steps between neighbours: (0,0), (3,4), (3,10) give 5 + 6 = 11. No point
    // or one point gives 0. It reads count by reference and so sees the number Expand left.
    for (int i = 1; i < count; ++i) length += Distance(p[static_cast<std::size_t>(i) - 1], p[static_cast<std::size_t>(i)]);
  };
  switch (type) {
    case kEntVector:
    case kEntArrow:
    case kEntHatch:
    case kEntPlane:
    case kEntGridRow: path(); break;
    case kEntCircleArc: {
      // Centre, start and end are all read below, so fewer points must leave here.
      if (count < 3) return 0.0;
      const double r = Distance(p[0], p[1]);
      if (FullCircle(p.data(), count)) {
        length = r * kFullCircle;
      } else {
        // The start and end directions as seen from the centre. Their sweep times the radius is
        // the length, so the sweep has to be in radians: a quarter circle of radius 10 gives
        // 1.5708 * 10 = 15.708.
        const double a = VectorAngle(p[1].x - p[0].x, p[1].y - p[0].y, nullptr);
        const double b = VectorAngle(p[2].x - p[0].x, p[2].y - p[0].y, nullptr);
        length = SweepAngle(a, b, nullptr) * r;
      }
      break;
    }
    default:
      if (!Expand(type, p.data(), count)) return 0.0;
      path();
      break;
  }
  const double unit = doc->m_dDrawingUnit != 0.0 ? doc->m_dDrawingUnit : 1.0;
  return length / unit;
}

}  // namespace macro
