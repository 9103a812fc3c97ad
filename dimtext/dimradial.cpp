// Diameter and radius dimensions (kind 'L') drawn or exploded from their
// stored points: two arrows, a centre or diameter line, the leader and the
// value of the measured pair with its tolerances.
#include <cmath>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "core/plane.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"

namespace {

bool SameXY(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

void CHVDim::RenderRadial(platform::DeviceContext* dc, PointRecord* points, int count) {
  if (count < 12 || points == nullptr || (dc == nullptr && m_nEmitEntities == 0)) return;
  PlaneRotation rotation{};
  if (PolygonPlaneRotation(points, count, &rotation, 1) == 0) return;
  std::vector<PointRecord> p(points, points + count);
  RotatePointsToPlane(p.data(), count, rotation, -1, 0.0);
  // A measured pair that coincides dimensions no circle.
  const double measured = std::hypot(p[5].x - p[4].x, p[5].y - p[4].y);
  if (!(measured > 0.0)) return;
  const DimbStored stored = DimbReadStored(kDimDigitsMiddle);
  const PointRecord& base = p[count - 2];
  const PointRecord& top = p[count - 1];
  const double g = std::hypot(top.x - base.x, top.y - base.y);
  const double arrowSize = m_nEmitEntities != 0 ? m_dArrowSize * m_dTextHeight : m_record.lineScale * g;

  m_nArrowType = stored.arrowType;
  for (int tail : {0, 2}) {
    if (SameXY(p[tail], p[tail + 1])) continue;
    if (DimbArrow(dc, p[tail], p[tail + 1], arrowSize, rotation) == 0) return;
  }
  if (!SameXY(p[6], p[7]) && PieceLine(dc, p[6], p[7], rotation) == 0) return;
  // The leader: one line per leg, legs of no length left out.
  for (int i = 8; i + 1 <= count - 3; ++i) {
    if (SameXY(p[i], p[i + 1])) continue;
    if (PieceLine(dc, p[i], p[i + 1], rotation) == 0) return;
  }

  std::string value;
  FormatLength(measured / DimbUnitScale(), stored.format, stored.precision, value);
  DimbValueText(dc, value, false, base, top, stored.toleranceSize, rotation);
}
