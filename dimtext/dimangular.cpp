// Angular dimensions (kind 'J') drawn or exploded from their stored points,
// and the small helpers that the angular, coordinate, radial and
// progressive renderers share on top of the builder's pieces.
#include <cmath>
#include <cstring>
#include <string>

#include "app/docaccess.h"
#include "app/coresettings.h"
#include "core/pointbuffer.h"
#include "core/plane.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "view/draw/curvedraw.h"

namespace {

// The comparison is exact, with no tolerance, so points that merely lie close together pass as
// different and are left to the plane test in RenderAngular.
bool SameXYZ(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

PointRecord PlanePoint(double x, double y, double z) {
  PointRecord p{};
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

}  // namespace

// ---- shared by this file's siblings ------------------------------------------

CHVDim::DimbStored CHVDim::DimbReadStored(std::size_t digitsAt) {
  // The four settings are read from m_szText as it stood on entry. CutOptionalFields runs after
  // them, so keep it last.
  DimbStored s;
  s.precision = DimSettingValue(m_szText, 0);
  s.arrowType = DimSettingValue(m_szText, 1);
  s.format = DimSettingValue(m_szText, 2);
  s.toleranceSize = DimToleranceSizeAt(m_szText, digitsAt);
  s.alignLetter = CutOptionalFields();
  return s;
}

int CHVDim::DimbBasePointMark(platform::DeviceContext* dc, const PointRecord& centre, double radius,
                              int stepsPerPi, const PlaneRotation& rotation) {
  // Start and end coincide, which makes the arc a full circle. Centre, start and start again span
  // no plane, so the fourth point, a quarter turn on, supplies it. Centre (10, 5) with radius 2
  // gives (10, 5), (12, 5), (12, 5) and (10, 7).
  PointRecord ring[4] = {centre, PlanePoint(centre.x + radius, centre.y, centre.z),
                         PlanePoint(centre.x + radius, centre.y, centre.z),
                         PlanePoint(centre.x, centre.y + radius, centre.z)};
  RotatePointsFromPlane(ring, 4, rotation, 1, 0.0);
  if (m_nEmitEntities != 0) {
    // The fields are changed on a copy, so m_record keeps its own values for the pieces that
    // follow.
    EntityRecord record = m_record;
    record.entityType = kEntCircleArc;
    record.lineType = 0;
    record.lineThickness = 0.0F;
    record.lineScale = 1.0F;
    record.mark = 0;
    record.stringId = 0;
    return m_pDoc != nullptr && m_pDoc->AppendEntityWithPoints(record, nullptr, ring, 4, 0, 1) ? 1 : 0;
  }
  // The circle drawer expands the definition in place.
  PointWorkBuffer work;
  // A missing device or work buffer still returns 1. Only the storing branch can return 0, when
  // there is no document or the append fails.
  if (dc == nullptr || !work.IsValid()) return 1;
  std::memcpy(work.data(), ring, sizeof(ring));
  DrawCircleEntity(dc, m_pView, work.data(), 4, stepsPerPi);
  return 1;
}

int CHVDim::DimbArrow(platform::DeviceContext* dc, const PointRecord& tail, const PointRecord& head, double size,
                      const PlaneRotation& rotation) {
  // The size travels as the distance between the last two points: a size of 2.5 becomes (0, 0) and
  // (2.5, 0) at the tail's depth.
  const PointRecord arrow[4] = {tail, head, PlanePoint(0.0, 0.0, tail.z), PlanePoint(size, 0.0, tail.z)};
  return PieceArrow(dc, arrow, 4, rotation);
}

void CHVDim::DimbValueText(platform::DeviceContext* dc, const std::string& value, bool blankBeforeSymmetric,
                           const PointRecord& b, const PointRecord& t, double toleranceSize,
                           const PlaneRotation& rotation) {
  // The text height is the distance from base to top, and the tolerance height is a fraction of
  // it: 4 units with a toleranceSize of 0.5 give 2.
  const double h = std::hypot(t.x - b.x, t.y - b.y);
  const DimTextParts parts = ComposeDimensionText(value, blankBeforeSymmetric, false, h * toleranceSize);
  PieceDimensionText(dc, b, t, parts, h, toleranceSize, rotation);
}

double CHVDim::DimbChainArrowSize(double storedHeight) const {
  // New entities take their size from the current settings, while a stored dimension keeps its
  // factor in lineScale: 0.8 with a stored height of 2.5 gives 2.
  return m_nEmitEntities != 0 ? m_dArrowSize * m_dTextHeight : m_record.lineScale * storedHeight;
}

double CHVDim::DimbUnitScale() const { return m_pDoc != nullptr ? DocumentUnitScale(*m_pDoc) : 1.0; }

// ---- the angular renderer -----------------------------------------------------

void CHVDim::RenderAngular(platform::DeviceContext* dc, PointRecord* points, int count) {
  // The nine points are the vertex (0), the arc's ends (1, 2), the extension lines (3-4 and 5-6)
  // and the text's base and top (7, 8). A null device is accepted only while entities are emitted,
  // which is how CreateAngular calls this.
  if (count < 9 || points == nullptr || (dc == nullptr && m_nEmitEntities == 0)) return;
  if (SameXYZ(points[1], points[2]) || SameXYZ(points[1], points[0]) || SameXYZ(points[2], points[0])) return;
  PlaneRotation rotation{};
  if (PolygonPlaneRotation(points, 3, &rotation, 1) == 0) return;
  // The work is done on a copy turned into the plane, so the caller's points stay as stored.
  PointRecord p[9];
  std::memcpy(p, points, sizeof(p));
  RotatePointsToPlane(p, 9, rotation, -1, 0.0);
  const double depth = p[0].z;
  const DimbStored stored = DimbReadStored(kDimDigitsMiddle);
  const double h = std::hypot(p[8].x - p[7].x, p[8].y - p[7].y);
  const double arrowSize = (m_nEmitEntities != 0 ? m_dArrowSize : m_record.lineScale) * h;

  if (PieceArc(dc, p[0], p[1], p[2], 64, rotation) == 0) return;
  for (int first : {3, 5}) {
    // A pair with equal ends stands for an extension line that was left out, as PreviewAngular
    // writes it.
    if (p[first].x == p[first + 1].x && p[first].y == p[first + 1].y) continue;
    if (PieceLine(dc, p[first], p[first + 1], rotation) == 0) return;
  }
  // Both heads stand on the arc's radius; a shaft of one unit along the arc
  // gives each head its direction.
  const double r = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
  // (qx, qy) is the unit vector from the vertex to the arc's start. Turned a quarter
  // counter-clockwise it points into the arc, so the tail lies inside and the head points outward:
  // for a start at (5, 0) about the origin the tail is at (5, 1).
  const double qx = (p[1].x - p[0].x) / r;
  const double qy = (p[1].y - p[0].y) / r;
  // DimbArrow has no parameter for the type, so the stored one goes into the member before the
  // first head.
  m_nArrowType = stored.arrowType;
  if (DimbArrow(dc, PlanePoint(p[1].x - qy, p[1].y + qx, depth), p[1], arrowSize, rotation) == 0) return;
  const double r2 = std::hypot(p[2].x - p[0].x, p[2].y - p[0].y);
  const double sx = (p[2].x - p[0].x) / r2;
  const double sy = (p[2].y - p[0].y) / r2;
  // The direction comes from the second end but the radius from the first, so both heads share one
  // circle. With r = 5 and an end at (0, 5.2) the head is at (0, 5), and its tail, turned the
  // other way, at (1, 5).
  const PointRecord head2 = PlanePoint(p[0].x + sx * r, p[0].y + sy * r, depth);
  if (DimbArrow(dc, PlanePoint(head2.x + sy, head2.y - sx, depth), head2, arrowSize, rotation) == 0) return;

  const double a1 = VectorAngle(p[1].x - p[0].x, p[1].y - p[0].y, nullptr);
  const double a2 = VectorAngle(p[2].x - p[0].x, p[2].y - p[0].y, nullptr);
  double sweep = SweepAngle(a1, a2, nullptr) * 180.0 / kHalfTurn;
  // A full turn is written as 0 degrees.
  if (sweep >= 360.0) sweep -= 360.0;
  std::string value;
  // The complement keeps the angle out of the azimuth and bearing forms.
  FormatAngle(value, sweep, ~stored.format, stored.precision);
  DimbValueText(dc, value, true, p[7], p[8], stored.toleranceSize, rotation);
}
