// Progressive (kind 'O') and radius progressive (kind 'N') dimensions drawn
// or exploded from their stored points. Each stored entity is one step of a
// chain: its line runs from the previous point, its value is measured from
// the chain's base point.
#include <cmath>
#include <cstring>
#include <string>

#include "app/coresettings.h"
#include "core/plane.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"

namespace {

bool SameXY(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

void CHVDim::RenderProgressive(platform::DeviceContext* dc, PointRecord* points, int count) {
  if (count < 9 || points == nullptr || (dc == nullptr && m_nEmitEntities == 0)) return;
  PlaneRotation rotation{};
  if (PolygonPlaneRotation(points, 9, &rotation, 1) == 0) return;
  PointRecord p[9];
  std::memcpy(p, points, sizeof(p));
  RotatePointsToPlane(p, 9, rotation, -1, 0.0);
  const double h = std::hypot(p[8].x - p[7].x, p[8].y - p[7].y);
  const double arrowSize = DimbChainArrowSize(h);
  const DimbStored stored = DimbReadStored(kDimDigitsProgressive);

  // The first step of a chain marks the base point.
  if (SameXY(p[0], p[1]) && DimbBasePointMark(dc, p[0], arrowSize / 2.0, 18, rotation) == 0) return;
  for (int first : {3, 5}) {
    if (SameXY(p[first], p[first + 1])) continue;
    if (PieceLine(dc, p[first], p[first + 1], rotation) == 0) return;
  }
  m_nArrowType = stored.arrowType;
  if (DimbArrow(dc, p[1], p[2], arrowSize, rotation) == 0) return;

  std::string value;
  FormatLength(std::hypot(p[2].x - p[0].x, p[2].y - p[0].y) / DimbUnitScale(), stored.format, stored.precision,
               value);
  DimbValueText(dc, value, false, p[7], p[8], stored.toleranceSize, rotation);
}

void CHVDim::RenderRadiusProgressive(platform::DeviceContext* dc, PointRecord* points, int count) {
  if (count < 7 || points == nullptr || (dc == nullptr && m_nEmitEntities == 0)) return;
  PlaneRotation rotation{};
  if (PolygonPlaneRotation(points, 3, &rotation, 1) == 0) return;
  PointRecord p[7];
  std::memcpy(p, points, sizeof(p));
  RotatePointsToPlane(p, 7, rotation, -1, 0.0);
  // An arc of no radius dimensions nothing.
  const double radius = std::hypot(p[4].x - p[0].x, p[4].y - p[0].y);
  if (!(radius > 0.0)) return;
  const double h = std::hypot(p[6].x - p[5].x, p[6].y - p[5].y);
  const double arrowSize = DimbChainArrowSize(h);
  const DimbStored stored = DimbReadStored(kDimDigitsProgressive);

  if (PieceArc(dc, p[0], p[1], p[2], 64, rotation) == 0) return;
  if (SameXY(p[0], p[3]) && DimbBasePointMark(dc, p[0], arrowSize / 2.0, 24, rotation) == 0) return;
  m_nArrowType = stored.arrowType;
  if (DimbArrow(dc, p[3], p[4], arrowSize, rotation) == 0) return;

  std::string value;
  FormatLength(radius / DimbUnitScale(), stored.format, stored.precision, value);
  DimbValueText(dc, value, true, p[5], p[6], stored.toleranceSize, rotation);
}
