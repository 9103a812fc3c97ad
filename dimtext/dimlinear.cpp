// Drawing (or adding the pieces of) a stored linear dimension from its twelve
// defining points: 0, 1 measured points; 2-3, 4-5 extension lines; 6-7, 8-9
// the dimension-line halves (heads at 7 and 9); 10, 11 text base and top.
#include <cmath>

#include "app/coresettings.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"

namespace {

constexpr int kLinearPointCount = 12;

bool SameXY(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y; }
bool SameXYZ(const PointRecord& a, const PointRecord& b) { return SameXY(a, b) && a.z == b.z; }

// The plane of a non-free-form dimension: points 6 to 10, with point 9 moved
// off the line when 10 and 9 agree in two coordinates.
bool LinearPlane(const PointRecord* p, bool freeForm, PlaneRotation* rot) {
  if (freeForm) return PolygonPlaneRotation(p, kLinearPointCount, rot, 1) != 0;
  // The work is done on copies, so moving point 9 changes the plane but not the stored dimension.
  PointRecord q[5] = {p[6], p[7], p[8], p[9], p[10]};
  PointRecord& p9 = q[3];
  const PointRecord& p7 = q[1];
  const PointRecord& p10 = q[4];
  const int agree = (p10.x == p9.x) + (p10.y == p9.y) + (p10.z == p9.z);
  if (agree >= 2) {
    // A line along x from (0,0,0) to (50,0,0) with its text base at (60,0,0) has no plane of its
    // own. With point 0 also at z = 0, point 9 goes to y = 10 and the plane is X-Y; with another z
    // it is moved in z.
    if (p7.y == p9.y && p7.z == p9.z && p7.z == p[0].z) p9.y += 10.0;
    else if (p7.y == p9.y && p7.z == p9.z) p9.z += 10.0;
    else if (p7.x == p9.x && p7.y == p9.y) p9.y += 10.0;
    else if (p7.x == p9.x && p7.z == p9.z) p9.x += 10.0;
  }
  return PolygonPlaneRotation(q, 5, rot, 1) != 0;
}

}  // namespace

void CHVDim::RenderLinear(platform::DeviceContext* dc, PointRecord* p, int count) {
  if (count < kLinearPointCount || !p || (!dc && !m_nEmitEntities) || !m_pDoc) return;
  const double keptArrowSize = m_dArrowSize;
  m_nTextPosition = DimSettingValue(m_szText, kLinTextPosition, 0);
  const bool freeForm = m_szText.size() > kLinMode && m_szText[kLinMode] == '+';
  PlaneRotation rot{};
  if (!LinearPlane(p, freeForm, &rot)) return;
  // The caller's points are turned in place; from here on lengths are taken from x and y alone.
  RotatePointsToPlane(p, kLinearPointCount, rot, 1, 0.0);

  m_dWorkDx = p[11].x - p[10].x;
  m_dWorkDy = p[11].y - p[10].y;
  const double h = std::hypot(m_dWorkDx, m_dWorkDy);
  // The stored arrow size is a multiple of the text height: 0.5 at height 4 gives 2. The member is
  // overwritten for the pieces below, so each later exit goes through done() to restore it.
  m_dArrowSize = (m_nEmitEntities ? m_dArrowSize : m_record.lineScale) * h;
  // Read before CutOptionalFields runs, the same order ExpandGeometry keeps.
  const double k = DimToleranceSizeAt(m_szText, kLinDigits, 0.5);
  const char letter = CutOptionalFields();
  m_nPrecision = DimSettingValue(m_szText, kLinPrecision, 3);
  m_nArrowType = DimSettingValue(m_szText, kLinArrowType, 4);
  m_nTextFormat = DimSettingValue(m_szText, kLinFormat, 0);
  const int column = DimSettingValue(m_szText, kLinColumn, 0);
  m_nDimLink = DimSettingValue(m_szText, kLinLink, 0);

  // The printed value is the distance between the two heads, not between the measured points 0 and
  // 1.
  const double length = std::hypot(p[9].x - p[7].x, p[9].y - p[7].y);
  auto done = [&] { m_dArrowSize = keptArrowSize; };
  if (length == 0.0) return done();
  // Equal end points mark an extension line that is left out, which is how LinearInFrame stores a
  // suppressed one. A piece that fails ends the rendering.
  if (!SameXYZ(p[2], p[3]) && !PieceLine(dc, p[2], p[3], rot)) return done();
  if (!SameXYZ(p[4], p[5]) && !PieceLine(dc, p[4], p[5], rot)) return done();

  std::string value;
  FormatLength(length / m_pDoc->m_dDrawingUnit, m_nTextFormat, m_nPrecision, value);
  DimTextParts parts = ComposeDimensionText(value, true, false, h * k);
  parts.alignLetter = letter;

  auto arrow = [&](const PointRecord& start, const PointRecord& head) {
    PointRecord a[4] = {start, head, start, start};
    // The third and fourth records are no places on the drawing: they lie on the x axis, the arrow
    // size apart, and so carry the size to PieceArrow.
    a[2].x = 0.0;
    a[2].y = 0.0;
    a[3].x = m_dArrowSize;
    a[3].y = 0.0;
    return PieceArrow(dc, a, 4, rot);
  };
  if (!arrow(p[6], p[7]) || !arrow(p[8], p[9])) return done();
  if (column != 0 && m_nDimLink != 0 && !PieceLine(dc, p[7], p[8], rot)) return done();
  PieceDimensionText(dc, p[10], p[11], parts, h, k, rot);
  done();
}
