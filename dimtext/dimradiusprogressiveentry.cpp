// Radius progressive dimensions while their points are entered (base
// point, measured points, a text point giving the axis): each measured
// point swung about the base onto the axis, its preview, its seven stored
// points and the new entities.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "core/plane.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "view/draw/clip.h"

namespace {

// Builds one dimension for each usable measured point between the base and the final text point.
// The chain is rotated into its plane and turned so that the axis lies along +x;
// RadiusProgressiveMember then works out the arc, axis piece and text ends, and the result is
// turned back. From there it is either drawn or stored as a seven-point entity. The members depend
// on their order, since each passes its axis point to the next through prev.
constexpr int kMemberPoints = 7;
constexpr double kLeastRadius = 0.001;
constexpr double kFullTurnValue = 6.2831853071796;
constexpr int kPreviewArcSteps = 18;

PointRecord At(double x, double y, double z) {
  PointRecord p{};
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

PointRecord OnCircle(const PointRecord& c, double r, double angle) {
  return At(c.x + r * std::cos(angle), c.y + r * std::sin(angle), c.z);
}

// Turns the points by angle about the plane origin (x and y).
void Turn(PointRecord* points, int count, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  for (int i = 0; i < count; ++i) {
    const double x = points[i].x;
    const double y = points[i].y;
    points[i].x = x * c - y * s;
    points[i].y = x * s + y * c;
  }
}

// Text base and top exchange: the text reads the other way in its box.
void ExchangeText(PointRecord* out) { std::swap(out[5], out[6]); }

// Exchanged, and the alignment reads from the other end.
void TurnText(PointRecord* out, int& alignment) {
  ExchangeText(out);
  if (alignment != 1) alignment = 2 - alignment;
}

}  // namespace

// Expects the axis along +x from b. A point too close to the base returns false before out or prev
// is touched, so the chain goes on from the last good member. In out, 1 to 2 is the arc taken
// counterclockwise, 3 to 4 the axis piece, and 5 and 6 the text base and top.
bool CHVDim::RadiusProgressiveMember(const PointRecord& b, const PointRecord& p, PointRecord& prev, int sx, int sy,
                                     PointRecord* out) {
  const double h = m_dTextHeight;
  const double r = std::hypot(p.x - b.x, p.y - b.y);
  if (r < kLeastRadius) return false;
  out[0] = b;
  const double t = m_dExtensionOvershoot * h / r;  // the overshoot as an angle
  const double a = VectorAngle(p.x - b.x, p.y - b.y, nullptr);
  const bool up = p.y >= b.y;
  bool gapForm = m_nExtensionType == 1;
  if (!gapForm) {
    // Lengths become angles by dividing by the radius: a length of 3 heights with h = 2 and r = 10
    // gives 0.6. A point at angle 0.4 would be overrun by that arc, so the gap form takes over and
    // stops short of it.
    const double l = m_dExtensionLength * h / r;
    if (up && l > a) gapForm = true;
    else if (!up && kFullTurnValue - l < a) gapForm = true;
    else if (up) {
      out[1] = OnCircle(b, r, -t);
      out[2] = OnCircle(b, r, l);
    } else {
      out[2] = OnCircle(b, r, t);
      out[1] = OnCircle(b, r, kFullTurnValue - l);
    }
  }
  if (gapForm) {
    const double g = m_dExtensionGap * h / r;
    if (up) {
      out[1] = OnCircle(b, r, -t);
      // A point nearer to the axis than the gap would put the arc's end past the axis, so the arc
      // ends on the axis and just the overshoot remains.
      out[2] = OnCircle(b, r, a > g ? a - g : 0.0);
    } else {
      out[2] = OnCircle(b, r, t);
      double u = a + g;
      if (u > kFullTurnValue) u = 0.0;
      out[1] = OnCircle(b, r, u);
    }
  }
  const PointRecord k = up ? out[1] : out[2];
  // Growing radii chain their axis pieces, and a smaller one starts again at the base: radii 10,
  // 25 and 15 give pieces 0 to 10, 10 to 25 and 0 to 15.
  out[3] = k.x > prev.x ? prev : b;
  const PointRecord q = At(b.x + r, b.y, b.z);
  out[4] = q;
  prev = q;

  int alignment = 0;
  if (m_nTextOrientation == 0 || m_nTextOrientation == 2) {
    // The text goes on the side of the axis away from the arc, half a height clear of both the
    // axis and the arc's foot. With h = 2 and q at (10,0), a point above gives a top at (9,-1) and
    // a base at (9,-3).
    if (up) {
      out[6] = At(q.x - h / 2.0, q.y - h / 2.0, b.z);
      out[5] = At(out[6].x, out[6].y - h, b.z);
    } else {
      out[5] = At(q.x - h / 2.0, q.y + h / 2.0, b.z);
      out[6] = At(out[5].x, out[5].y + h, b.z);
    }
    // An axis to the left reads left to right from the other end.
    alignment = sx == 1 ? 2 : 0;
    if (sx != 1) ExchangeText(out);
    if (m_nTextOrientation == 2) TurnText(out, alignment);
  } else {
    // Here the text stands across the axis, beginning half a height beyond the overshoot end k and
    // running away from the axis. The two turns below can cancel each other when the axis points
    // down and the orientation is 3.
    out[5] = At(k.x, up ? k.y - h / 2.0 : k.y + h / 2.0, b.z);
    out[6] = At(out[5].x - h, out[5].y, b.z);
    if (up) alignment = sx == -1 ? 2 : 0;
    else alignment = sx == -1 ? 0 : 2;
    if (sx != -1) ExchangeText(out);
    if (sy == -1) TurnText(out, alignment);
    if (m_nTextOrientation == 3) TurnText(out, alignment);
  }
  m_nTextAlignment = alignment;
  return true;
}

int CHVDim::PreviewRadiusProgressive(platform::DeviceContext* dc, PointRecord* points, int count, int draw) {
  if (count < 2 || !points) return 0;
  PlaneRotation rot{};
  if (!PolygonPlaneRotation(points, count, &rot, 1)) return 0;
  std::vector<PointRecord> chain(points, points + count);
  RotatePointsToPlane(chain.data(), count, rot, -1, 0.0);
  const double z0 = chain.front().z;
  const PointRecord base = chain.front();
  const double dx = chain.back().x - base.x;
  const double dy = chain.back().y - base.y;
  const int sx = dx >= 0.0 ? 1 : -1;
  const int sy = dy >= 0.0 ? 1 : -1;
  const double phi = VectorAngle(dx, dy, nullptr);
  // The axis runs along +x from the base.
  Turn(chain.data(), count, -phi);
  const PointRecord b = chain.front();
  PointRecord prev = b;
  for (int i = 1; i + 1 < count; ++i) {
    PointRecord member[kMemberPoints];
    if (!RadiusProgressiveMember(b, chain[static_cast<std::size_t>(i)], prev, sx, sy, member)) continue;
    Turn(member, kMemberPoints, phi);
    if (draw) {
      DrawRadiusProgressivePreview(dc, member, kMemberPoints, rot, z0);
      continue;
    }
    // Encoded anew for each member, after its layout has set m_nTextAlignment, which can differ
    // between points above and below the axis.
    const std::string encoded = EncodeProgressiveSettings(SettingValues(), m_szPlusMinus);
    RotatePointsFromPlane(member, kMemberPoints, rot, 0, z0);
    if (!AddDimension(encoded, member, kMemberPoints,
                      [this](PointRecord* p, int n) { RenderRadiusProgressive(nullptr, p, n); }))
      break;
  }
  return 1;
}

int CHVDim::DrawRadiusProgressivePreview(platform::DeviceContext* dc, PointRecord* points, int count,
                                         const PlaneRotation& rotation, double depth) {
  if (count < kMemberPoints || !points) return 0;
  if (!dc || !m_pView) return 1;
  PointRecord p[kMemberPoints];
  std::copy(points, points + kMemberPoints, p);
  for (PointRecord& q : p) q.z = depth;
  PieceArc(dc, p[0], p[1], p[2], kPreviewArcSteps, rotation);
  PointRecord axis[2] = {p[3], p[4]};
  RotatePointsFromPlane(axis, 2, rotation, 0, depth);
  DrawPolyline(dc, m_pView, axis, 2, 0);
  std::string value;
  // The distance from the base to the axis point equals the measured radius, since the member was
  // swung onto the axis at that radius.
  FormatLength(std::hypot(p[4].x - p[0].x, p[4].y - p[0].y) / DimbUnitScale(), m_nTextFormat, m_nPrecision, value);
  std::string stacked;
  const std::string text = PreviewValueText(value, &stacked);
  const double w1 = MeasureText(text, m_dTextHeight);
  const double w2 = stacked.empty() ? 0.0 : MeasureText(stacked, m_dTextHeight * m_dToleranceSize);
  PointRecord frame[5];
  BuildToleranceTextBox(p[5].x, p[5].y, p[6].x, p[6].y, frame, text, m_nTextAlignment, w1, w2, &rotation, &depth);
  RotatePointsFromPlane(frame, 5, rotation, 0, depth);
  DrawPolyline(dc, m_pView, frame, 5, 0);
  return 1;
}

// Creation is the preview path with draw 0, where the entities are added inside the loop; points
// and count stay as entered.
void CHVDim::CreateRadiusProgressive(platform::DeviceContext* dc, PointRecord* points, int& count) {
  if (count < 2 || !points || !m_pDoc) return;
  m_nEmitEntities = 1;
  m_record.lineThickness = 0.0f;
  PreviewRadiusProgressive(dc, points, count, 0);
}
