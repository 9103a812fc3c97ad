// Angular dimensions while their points are entered (vertex, the two leg
// points, optionally the text location): the preview, the nine defining
// points, the settings string and the new entity.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/coresettings.h"
#include "core/plane.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "view/draw/clip.h"

namespace {

constexpr int kAngularPoints = 9;
// Coarser than the 64 steps RenderAngular passes for the finished arc.
constexpr int kPreviewArcSteps = 18;
// In degrees, as the sweep is converted before the test.
constexpr double kNoSweep = 1e-30;

bool SameXYZ(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// (ux, uy) is a unit vector in the plane, so k is a distance and a negative k goes back. The depth
// and the record's other fields come from the starting point.
PointRecord Along(const PointRecord& from, double ux, double uy, double k) {
  PointRecord p = from;
  p.x += ux * k;
  p.y += uy * k;
  return p;
}

}  // namespace

// Returns 0 when the points define no dimension. With draw at 0 the nine defining points replace
// the entered ones, so the array needs room for nine even when count is 3. Otherwise the points
// stay untouched and the preview is drawn.
int CHVDim::PreviewAngular(platform::DeviceContext* dc, PointRecord* points, int count, int draw) {
  if (count < 3 || !points) return 0;
  if (SameXYZ(points[1], points[0]) || SameXYZ(points[2], points[0])) return 0;
  PlaneRotation rot{};
  if (!PolygonPlaneRotation(points, 3, &rot, 1)) return 0;
  // Until a text location is entered, the second leg point takes its place, and the arc passes
  // through that point.
  PointRecord q[4] = {points[0], points[1], points[2], count >= 4 ? points[3] : points[2]};
  RotatePointsToPlane(q, 4, rot, -1, 0.0);
  const PointRecord& p0 = q[0];
  const double h = m_dTextHeight;

  const double d1 = std::hypot(q[1].x - p0.x, q[1].y - p0.y);
  const double d2 = std::hypot(q[2].x - p0.x, q[2].y - p0.y);
  const double a1 = VectorAngle(q[1].x - p0.x, q[1].y - p0.y, nullptr);
  const double a2 = VectorAngle(q[2].x - p0.x, q[2].y - p0.y, nullptr);
  double m = (a1 + a2) / 2.0;
  // The plain mean points the wrong way when the arc crosses angle zero: 350 and 20 degrees
  // average 185, and less a half turn that is 5. The result may be negative, which cos and sin
  // accept.
  if (a2 < a1) m -= kHalfTurn;
  double sweep = SweepAngle(a1, a2, nullptr) * 180.0 / kHalfTurn;
  // A full turn becomes 0 here, so the next test rejects it together with an empty sweep.
  if (sweep >= 360.0) sweep -= 360.0;
  if (std::fabs(sweep) < kNoSweep) return 0;
  const double radius = std::hypot(q[3].x - p0.x, q[3].y - p0.y);
  // A text location on the vertex gives the arc no radius: no dimension.
  if (radius <= 0.0 || d1 <= 0.0 || d2 <= 0.0) return 0;

  std::string value;
  // The complement keeps the angle out of the azimuth and bearing forms.
  FormatAngle(value, sweep, ~m_nTextFormat, m_nPrecision);
  std::string stacked;
  const std::string text = PreviewValueText(value, &stacked);
  const double w = MeasureText(text, h);
  // Both widths serve the text frame of the drawn preview only; the defining points do not depend
  // on them.
  const double wt = stacked.empty() ? 0.0 : MeasureText(stacked, h * m_dToleranceSize);

  // Extension lines and the arc's ends on each ray.
  const double lmax = std::max(d1, d2);
  const double g = m_dExtensionGap * h;
  const double o = m_dExtensionOvershoot * h;
  const double f = m_dExtensionLength * h;
  const bool fixed = m_nExtensionType == 2;
  PointRecord out[kAngularPoints];
  out[0] = p0;
  double r = radius;
  for (int ray = 0; ray < 2; ++ray) {
    const PointRecord& entered = q[1 + ray];
    const double d = ray == 0 ? d1 : d2;
    const double ex = (entered.x - p0.x) / d;
    const double ey = (entered.y - p0.y) / d;
    const PointRecord e = Along(p0, ex, ey, lmax);
    PointRecord& start = out[3 + 2 * ray];
    PointRecord& end = out[4 + 2 * ray];
    PointRecord& arcEnd = out[1 + ray];
    // Equal ends mean no extension line, and this stays so unless a case below sets them.
    start = end = entered;
    arcEnd = Along(p0, ex, ey, r);
    if (!fixed) {
      if (std::fabs(r - d) > g) {
        // The line starts a gap away from the entered point and overshoots the arc. With d = 10, g
        // = 1 and o = 2, an arc at 15 gives 11 to 17 and an arc at 6 gives 9 to 4.
        start = Along(entered, ex, ey, r <= d ? -g : g);
        end = Along(p0, ex, ey, r <= d ? r - o : r + o);
      }
    } else if (std::fabs(r - lmax) >= g + f) {
      // There is room for the whole line, so it keeps its length f + o and sits at the arc: r =
      // 20, f = 3 and o = 2 give 17 to 22.
      start = Along(p0, ex, ey, r <= lmax ? r + f : r - f);
      end = Along(p0, ex, ey, r <= lmax ? r - o : r + o);
    } else if (r <= lmax && lmax <= g + f + o) {
      // A line towards the vertex would reach or pass it, so it is dropped and the arc's end moves
      // to the entered point.
      arcEnd = entered;
    } else {
      const double side = r <= lmax ? -1.0 : 1.0;
      // The arc is too close for a full line, so it is pushed out to fit one. With lmax = 10, r =
      // 11, g = 1, f = 3 and o = 2 the line runs from 11 to 16 and the arc moves to 14.
      start = Along(e, ex, ey, side * g);
      end = Along(e, ex, ey, side * (g + f + o));
      arcEnd = Along(e, ex, ey, side * (g + f));
    }
  }
  // The fixed cases may have moved the arc, so the radius is read back before the text is placed
  // on it.
  if (fixed) r = std::hypot(out[1].x - p0.x, out[1].y - p0.y);
  const double ux = std::cos(m);
  const double uy = std::sin(m);
  const PointRecord mid = Along(p0, ux, uy, r);

  // Text base B, top T and alignment.
  PointRecord b = mid;
  PointRecord t = mid;
  int alignment = 1;
  const bool outer = m_nTextLocation == 0;
  const bool onAxis = mid.y == p0.y;
  const bool leftOfVertex = mid.x <= p0.x;
  if (m_nTextOrientation % 2 == 0) {
    // Aligned with the arc: B or T half a height off the middle point.
    const bool baseFirst = outer ? (!onAxis || leftOfVertex) : (onAxis && !leftOfVertex);
    // For an arc middle at (0, 10) above the vertex and h = 2, outer text gets its base at 11 and
    // top at 13; inner text gets its top at 9 and base at 7.
    const double sign = outer ? ((onAxis && leftOfVertex) ? -1.0 : 1.0) : ((onAxis && leftOfVertex) ? 1.0 : -1.0);
    if (baseFirst) {
      b = Along(mid, ux, uy, sign * h / 2.0);
      t = Along(b, ux, uy, sign * h);
    } else {
      t = Along(mid, ux, uy, sign * h / 2.0);
      b = Along(t, ux, uy, sign * h);
    }
  } else {
    const double quarter = kHalfTurn / 2.0;
    const bool firstQuarter = m > 0.0 && m <= quarter;
    const bool secondQuarter = m > quarter && m < kHalfTurn;
    const bool thirdQuarter = m > kHalfTurn && m < 3.0 * quarter;
    if (m == 0.0 || m == kHalfTurn) {
      // On the axis the upright text stands beside the arc, centred on its height: outer text at a
      // middle of (10, 0) with h = 2 runs from (11, -1) to (11, 1).
      const bool right = (m == 0.0) == outer;
      b.x = mid.x + (right ? h / 2.0 : -h / 2.0);
      b.y = mid.y - h / 2.0;
      alignment = right ? 0 : 2;
    } else if (outer) {
      const bool away = firstQuarter || secondQuarter;
      b = Along(mid, ux, uy, away ? h / 2.0 : -h / 2.0);
      alignment = (firstQuarter || thirdQuarter) ? 0 : 2;
    } else {
      const bool towards = firstQuarter || secondQuarter;
      b = Along(mid, ux, uy, towards ? -h / 2.0 : h / 2.0);
      // The top is set one height above the base below, so this drop leaves the top at the point
      // just found.
      b.y -= h;
      alignment = (firstQuarter || thirdQuarter) ? 2 : 0;
    }
    t = b;
    t.y += h;
  }
  if (m_nTextOrientation == 2 || m_nTextOrientation == 3) {
    // Swapping base and top turns the text by half a turn, so left and right alignment (0 and 2)
    // trade places while 1 stays.
    std::swap(b, t);
    if (alignment != 1) alignment = 2 - alignment;
  }
  // Set whether or not anything is drawn, and before EncodeAngular asks for SettingValues.
  m_nTextAlignment = alignment;
  out[7] = b;
  out[8] = t;

  const auto toWorld = [&rot](PointRecord* pts, int n) { RotatePointsFromPlane(pts, n, rot, 1, 0.0); };
  if (!draw) {
    toWorld(out, kAngularPoints);
    std::copy(out, out + kAngularPoints, points);
    return 1;
  }
  if (!dc || !m_pView) return 1;
  for (int line : {3, 5}) {
    if (out[line].x == out[line + 1].x && out[line].y == out[line + 1].y) continue;
    PointRecord seg[2] = {out[line], out[line + 1]};
    toWorld(seg, 2);
    DrawPolyline(dc, m_pView, seg, 2, 0);
  }
  // PieceArc gets plane points together with the rotation, unlike DrawPolyline above, whose points
  // are turned back first.
  PieceArc(dc, out[0], out[1], out[2], kPreviewArcSteps, rot);
  DrawTextFrame(dc, out[7], out[8], w, wt, toWorld);
  return 1;
}

int CHVDim::EncodeAngular(platform::DeviceContext* dc, PointRecord* points, int count, std::string& out) {
  // This call must come first: it replaces the entered points with the nine defining ones and sets
  // the alignment.
  if (!PreviewAngular(dc, points, count, 0)) return 0;
  out = EncodeMiddleSettings(SettingValues(), DimFieldSet::kAll, m_szPlusMinus);
  return 1;
}

void CHVDim::CreateAngular(platform::DeviceContext* dc, PointRecord* points, int& count) {
  if (count < 3 || !m_pDoc) return;
  // Without this flag RenderAngular would return at once, as the callback below gives it no
  // device.
  m_nEmitEntities = 1;
  std::string encoded;
  if (!EncodeAngular(dc, points, count, encoded)) return;
  // Changed only after encoding succeeded, when the array really holds nine points; on failure the
  // caller's count stays.
  count = kAngularPoints;
  AddDimension(encoded, points, kAngularPoints,
               [this](PointRecord* p, int n) { RenderAngular(nullptr, p, n); });
}
