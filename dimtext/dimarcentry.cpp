// Arc dimensions while their points are entered (a point on the measured
// arc, the dimension location): the preview, the eleven defining points,
// the settings string and the new entity. The layout is shared with the
// point moves, which rebuild it from the measured arc and a through point.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "core/curves.h"
#include "core/plane.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "view/draw/clip.h"
#include "view/pick.h"

namespace {

constexpr int kArcPoints = 11;
constexpr int kPreviewArcSteps = 18;
constexpr double kDimPickAperture = 20.0;
constexpr double kLeastSweepDegrees = 1.0;
constexpr double kDegreesPerRadian = 180.0 / kHalfTurn;
// A point move's least offset of the dimension arc from its chord.
constexpr double kRebuildLeastOffset = 3.0;

bool SameXY(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y; }
bool SameXYZ(const PointRecord& a, const PointRecord& b) { return SameXY(a, b) && a.z == b.z; }

PointRecord Plus(const PointRecord& p, double x, double y) {
  PointRecord r = p;
  r.x += x;
  r.y += y;
  return r;
}

}  // namespace

bool CHVDim::PickDimensioned(const PointRecord& at, std::int32_t flags, unsigned wantA, unsigned wantB,
                             std::vector<PointRecord>& points, std::int32_t& segment) {
  if (!m_pDoc || !m_pView) return false;
  PointRecord probe = at;
  std::int32_t entity = -1;
  segment = 0;
  if (!PickEntity(PickRequest{*m_pView, &probe, &entity, &segment, nullptr, flags, kDimPickAperture, nullptr, -1}) ||
      entity < 0)
    return false;
  const unsigned type = m_pDoc->GetEntityType(entity);
  if (type != wantA && type != wantB) return false;
  const int n = m_pDoc->GetEntityPointCount(entity);
  if (n < 2) return false;
  points.assign(static_cast<std::size_t>(n), PointRecord{});
  std::int32_t got = 0;
  m_pDoc->GetEntityPoints(entity, points.data(), got, n);
  points.resize(static_cast<std::size_t>(std::max(got, 0)));
  return got >= 2;
}

CHVDim::TextMeasure CHVDim::PreviewMeasure() {
  return [this](const std::string& value) {
    MeasuredText m;
    std::string stacked;
    m.text = PreviewValueText(value, &stacked);
    m.width = MeasureText(m.text, m_dTextHeight);
    m.stackWidth = stacked.empty() ? 0.0 : MeasureText(stacked, m_dTextHeight * m_dToleranceSize);
    return m;
  };
}

CHVDim::TextMeasure CHVDim::StoredMeasure(double h, double k) {
  return [this, h, k](const std::string& value) {
    const DimTextParts parts = ComposeDimensionText(value, false, false, h * k);
    MeasuredText m;
    m.text = parts.visible;
    m.width = StoredTextWidth(parts.visible, h);
    m.stackWidth = parts.stacked ? parts.stackWidth : 0.0;
    return m;
  };
}

int CHVDim::LayOutArc(platform::DeviceContext* dc, PointRecord c, PointRecord a1, PointRecord a2,
                      PointRecord through, bool rebuild, const PointRecord* keptText, const TextMeasure& measure,
                      const PlaneRotation& rotation, int draw, PointRecord* out) {
  const double h = m_dTextHeight;
  const double r = std::hypot(a1.x - c.x, a1.y - c.y);
  if (!(r > 0.0)) return 0;
  // A measured arc whose ends coincide (a full circle) has no sweep that a
  // stored dimension could show.
  if (SameXY(a1, a2)) return 0;
  const double angle1 = VectorAngle(a1.x - c.x, a1.y - c.y, nullptr);
  const double angle2 = VectorAngle(a2.x - c.x, a2.y - c.y, nullptr);
  double sweep = SweepAngle(angle1, angle2, nullptr) * kDegreesPerRadian;
  if (sweep >= 360.0) sweep -= 360.0;
  if (std::fabs(sweep) < kLeastSweepDegrees) return 0;
  const double unit = m_pDoc && m_pDoc->m_dDrawingUnit != 0.0 ? m_pDoc->m_dDrawingUnit : 1.0;
  std::string value;
  FormatLength(r * sweep / kDegreesPerRadian / unit, m_nTextFormat, m_nPrecision, value);

  // The location must lie outside the chord's half length from the centre.
  const double reach = std::hypot(through.x - c.x, through.y - c.y);
  const double chord = std::hypot(a2.x - a1.x, a2.y - a1.y);
  if (2.0 * reach < chord) return 0;
  const MeasuredText text = measure(value);

  // The offset of the dimension arc, square to the chord.
  double fx = 0.0, fy = 0.0;
  ProjectPointOnSegment2D(a1.x, a1.y, a2.x, a2.y, through.x, through.y, &fx, &fy);
  double vx = through.x - fx, vy = through.y - fy;
  double d = std::hypot(vx, vy);
  const double g = m_dExtensionGap * h;
  const double f = m_dExtensionLength * h;
  const double o = m_dExtensionOvershoot * h;
  const bool fixed = m_nExtensionType == 2;
  if (rebuild) {
    if (d < kRebuildLeastOffset) return 0;
    if (!fixed && d < g) return 0;
    if (fixed && d < g + f) {
      vx *= (g + f) / d;
      vy *= (g + f) / d;
      d = g + f;
    }
  } else if (!(d > 0.0) || d < (fixed ? f + g : g)) {
    return 0;
  }
  const double ex = vx / d, ey = vy / d;
  const PointRecord s1 = Plus(a1, vx, vy);
  const PointRecord s2 = Plus(a2, vx, vy);
  // Extension lines: a point move keeps them from a gap off the measured
  // arc whatever their type.
  const bool fromEnd = rebuild || !fixed;
  const PointRecord e1s = fromEnd ? Plus(a1, ex * g, ey * g) : Plus(s1, -ex * f, -ey * f);
  const PointRecord e2s = fromEnd ? Plus(a2, ex * g, ey * g) : Plus(s2, -ex * f, -ey * f);
  const PointRecord e1e = Plus(s1, ex * o, ey * o);
  const PointRecord e2e = Plus(s2, ex * o, ey * o);

  // The text beside the middle of the dimension arc, on its long side.
  PointRecord q = s1;
  q.x = (s1.x + s2.x) / 2.0;
  q.y = (s1.y + s2.y) / 2.0;
  const double b1 = VectorAngle(s1.x - c.x, s1.y - c.y, nullptr);
  const double b2 = VectorAngle(s2.x - c.x, s2.y - c.y, nullptr);
  if (SweepAngle(b1, b2, nullptr) > kHalfTurn) {
    q.x = 2.0 * c.x - q.x;
    q.y = 2.0 * c.y - q.y;
  }
  const double radius = std::hypot(s1.x - c.x, s1.y - c.y);
  const double ql = std::hypot(q.x - c.x, q.y - c.y);
  if (!(ql > 0.0)) return 0;
  const double ux = (q.x - c.x) / ql, uy = (q.y - c.y) / ql;
  const PointRecord mid = Plus(c, ux * radius, uy * radius);
  const double m = VectorAngle(ux, uy, nullptr);
  const bool lower = m > kHalfTurn;
  const bool above = m_nTextLocation == 0;
  const int orientation = ((m_nTextOrientation % 4) + 4) % 4;
  PointRecord b = mid, t = mid;
  int alignment = 1;
  const auto along = [&](double k) { return Plus(mid, ux * k * h, uy * k * h); };
  if (orientation % 2 == 0) {
    // Aligned with the arc: on the side away from the centre, or toward it.
    const double sign = (above != lower) ? 1.0 : -1.0;
    b = along(sign * (above ? 0.5 : 1.5));
    t = along(sign * (above ? 1.5 : 0.5));
  } else {
    const double turn = lower ? 1.5 * kHalfTurn : 0.5 * kHalfTurn;
    if (above) {
      b = along(lower ? -0.5 : 0.5);
      t = Plus(b, 0.0, h);
      alignment = m <= turn ? 0 : 2;
    } else {
      t = along(lower ? 0.5 : -0.5);
      b = Plus(t, 0.0, -h);
      alignment = lower ? (m <= turn ? 2 : 0) : (m <= turn ? 0 : 2);
    }
  }
  if (orientation >= 2) {
    std::swap(b, t);
    if (alignment != 1) alignment = 2 - alignment;
  }
  if (keptText) {
    b = keptText[0];
    t = keptText[1];
  }
  m_nTextAlignment = alignment;

  const auto toWorld = [&rotation](PointRecord* pts, int n) { RotatePointsFromPlane(pts, n, rotation, 1, 0.0); };
  if (!draw) {
    const PointRecord layout[kArcPoints] = {c, s1, s2, e1s, e1e, e2s, e2e, a1, a2, b, t};
    std::copy(layout, layout + kArcPoints, out);
    return 1;
  }
  if (!dc || !m_pView) return 1;
  PieceArc(dc, c, s1, s2, kPreviewArcSteps, rotation);
  for (const auto& [from, to] : {std::pair{e1s, e1e}, std::pair{e2s, e2e}}) {
    PointRecord seg[2] = {from, to};
    toWorld(seg, 2);
    DrawPolyline(dc, m_pView, seg, 2, 0);
  }
  DrawTextFrame(dc, b, t, text.width, text.stackWidth, toWorld);
  return 1;
}

int CHVDim::PreviewArc(platform::DeviceContext* dc, PointRecord* points, int count, int draw) {
  if (count < 2 || !points) return 0;
  std::vector<PointRecord> arc;
  std::int32_t segment = 0;
  if (!PickDimensioned(points[0], kPickCircles, kEntCircleArc, kEntCircleArc, arc, segment)) return 0;
  const PointRecord c = arc[0];
  const PointRecord a1 = arc[1];
  PointRecord a2 = arc.size() >= 3 ? arc[2] : arc[1];
  if (SameXYZ(a1, c)) return 0;
  // The plane of the arc; a half circle's centre lies on its chord, so the
  // arc's own definition gives the plane then.
  PlaneRotation rotation{};
  const PointRecord trio[3] = {c, a1, a2};
  if (!PolygonPlaneRotation(trio, 3, &rotation, 1)) {
    std::vector<PointRecord> definition = arc;
    definition.resize(std::max<std::size_t>(definition.size(), 4));
    int n = std::min(static_cast<int>(arc.size()), 4);
    if (!CompleteArcDefinition(definition.data(), n, rotation)) return 0;
  }
  PointRecord q[4] = {c, a1, a2, points[1]};
  RotatePointsToPlane(q, 4, rotation, -1, 0.0);
  // The end may be a direction only: take it onto the circle.
  const double r = std::hypot(q[1].x - q[0].x, q[1].y - q[0].y);
  const double r2 = std::hypot(q[2].x - q[0].x, q[2].y - q[0].y);
  if (r2 > 0.0) {
    q[2].x = q[0].x + (q[2].x - q[0].x) * r / r2;
    q[2].y = q[0].y + (q[2].y - q[0].y) * r / r2;
  }
  PointRecord layout[kArcPoints];
  if (!LayOutArc(dc, q[0], q[1], q[2], q[3], false, nullptr, PreviewMeasure(), rotation, draw, layout)) return 0;
  if (!draw) {
    RotatePointsFromPlane(layout, kArcPoints, rotation, 1, 0.0);
    std::copy(layout, layout + kArcPoints, points);
  }
  return 1;
}

int CHVDim::EncodeArc(platform::DeviceContext* dc, PointRecord* points, int count, std::string& out) {
  if (!PreviewArc(dc, points, count, 0)) return 0;
  out = EncodeMiddleSettings(SettingValues(), DimFieldSet::kAll, m_szPlusMinus);
  return 1;
}

void CHVDim::CreateArc(platform::DeviceContext* dc, PointRecord* points, int& count) {
  if (count < 2 || !m_pDoc) return;
  m_nEmitEntities = 1;
  std::string encoded;
  if (!EncodeArc(dc, points, count, encoded)) return;
  count = kArcPoints;
  AddDimension(encoded, points, kArcPoints, [this](PointRecord* p, int n) { RenderArc(nullptr, p, n); });
}
