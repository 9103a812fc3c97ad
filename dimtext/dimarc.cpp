// Drawing (or adding the pieces of) a stored arc dimension from its eleven
// defining points: 0 centre, 1-2 the dimension arc, 3-4 and 5-6 extension
// lines, 7-8 the measured arc's ends, 9-10 text base and top.
#include <cmath>

#include "app/coresettings.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"

namespace {

constexpr int kArcPointCount = 11;
constexpr int kArcStepsPerPi = 64;

bool SameXY(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y; }
bool SameXYZ(const PointRecord& a, const PointRecord& b) { return SameXY(a, b) && a.z == b.z; }

}  // namespace

void CHVDim::RenderArc(platform::DeviceContext* dc, PointRecord* p, int count) {
  if (count < kArcPointCount || !p || (!dc && !m_nEmitEntities) || !m_pDoc) return;
  if (SameXYZ(p[1], p[2]) || SameXYZ(p[1], p[0]) || SameXYZ(p[2], p[0])) return;
  PlaneRotation rot{};
  // The centre and the dimension arc's ends of a half circle lie on one
  // line; the other points give the plane then.
  if (!PolygonPlaneRotation(p, 3, &rot, 1) && !PolygonPlaneRotation(p, kArcPointCount, &rot, 1)) return;
  RotatePointsToPlane(p, kArcPointCount, rot, 1, 0.0);
  const double keptArrowSize = m_dArrowSize;
  auto done = [&] { m_dArrowSize = keptArrowSize; };

  m_nPrecision = DimSettingValue(m_szText, 0, 3);
  m_nArrowType = DimSettingValue(m_szText, 1, 4);
  m_nTextFormat = DimSettingValue(m_szText, 2, 0);
  m_nTextLocation = DimSettingValue(m_szText, 3, 0);
  m_nTextOrientation = DimSettingValue(m_szText, 4, 0);
  const double k = DimToleranceSizeAt(m_szText, kDimDigitsMiddle, 0.5);
  const char letter = CutOptionalFields();
  const double h = std::hypot(p[10].x - p[9].x, p[10].y - p[9].y);
  m_dArrowSize = m_nEmitEntities ? m_dArrowSize * m_dTextHeight : m_record.lineScale * h;

  if (!PieceArc(dc, p[0], p[1], p[2], kArcStepsPerPi, rot)) return done();
  if (!SameXY(p[3], p[4]) && !PieceLine(dc, p[3], p[4], rot)) return done();
  if (!SameXY(p[5], p[6]) && !PieceLine(dc, p[5], p[6], rot)) return done();

  // Heads on the dimension arc's ends, shafts one unit along its tangents.
  const double r = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
  const double qx = (p[1].x - p[0].x) / r, qy = (p[1].y - p[0].y) / r;
  const double r2 = std::hypot(p[2].x - p[0].x, p[2].y - p[0].y);
  const double sx = (p[2].x - p[0].x) / r2, sy = (p[2].y - p[0].y) / r2;
  PointRecord first[4] = {p[1], p[1], p[1], p[1]};
  first[0].x += -qy;
  first[0].y += qx;
  PointRecord second[4] = {p[0], p[0], p[0], p[0]};
  second[1].x = p[0].x + sx * r;
  second[1].y = p[0].y + sy * r;
  second[0].x = second[1].x + sy;
  second[0].y = second[1].y - sx;
  for (PointRecord* a : {first, second}) {
    a[2].x = 0.0;
    a[2].y = 0.0;
    a[3].x = m_dArrowSize;
    a[3].y = 0.0;
    if (!PieceArrow(dc, a, 4, rot)) return done();
  }

  const double a1 = VectorAngle(p[7].x - p[0].x, p[7].y - p[0].y, nullptr);
  const double a2 = VectorAngle(p[8].x - p[0].x, p[8].y - p[0].y, nullptr);
  const double arcLength = SweepAngle(a1, a2, nullptr) * std::hypot(p[7].x - p[0].x, p[7].y - p[0].y);
  std::string value;
  FormatLength(arcLength / m_pDoc->m_dDrawingUnit, m_nTextFormat, m_nPrecision, value);
  DimTextParts parts = ComposeDimensionText(value, false, false, h * k);
  parts.alignLetter = letter;
  PieceDimensionText(dc, p[9], p[10], parts, h, k, rot);
  done();
}
