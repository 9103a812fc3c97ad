// Progressive dimensions while their points are entered (base point,
// measured points, text point): the preview of the chain, the nine stored
// points of each segment, the settings string and the new entities.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/coresettings.h"
#include "core/plane.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "view/draw/clip.h"
#include "view/halvview.h"

namespace {

constexpr int kSegmentPoints = 9;
constexpr std::uint16_t kAlongX = 10446;
constexpr std::uint16_t kAlongY = 10448;
constexpr std::uint16_t kLaterSegment = 1;   // state bit 0: no extension line at the start
constexpr double kGeneratedOffset = 10.0;    // view units of a made-up third point

void SwapXY(PointRecord& p) { std::swap(p.x, p.y); }

PointRecord At(double x, double y, double z) {
  PointRecord p{};
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

}  // namespace

int CHVDim::BuildProgressiveAlongX(platform::DeviceContext* dc, PointRecord* points, int count, int draw) {
  return BuildProgressive(dc, points, count, draw, false);
}

int CHVDim::BuildProgressiveAlongY(platform::DeviceContext* dc, PointRecord* points, int count, int draw) {
  return BuildProgressive(dc, points, count, draw, true);
}

// Told for the x variant; the y variant exchanges x and y of every point it
// reads and writes, so its measuring axis is the plane's y.
int CHVDim::BuildProgressive(platform::DeviceContext* dc, PointRecord* points, int count, int draw, bool alongY) {
  if (count < 2 || !points) return 0;
  PointRecord q[3] = {points[0], points[1], count >= 3 ? points[2] : points[1]};
  const bool madeUp = count < 3;
  if (madeUp) {
    // A third point beside E spans the plane: up or to the right on the screen.
    if (!m_pView) return 0;
    PointRecord v0{}, v1{};
    m_pView->WorldToView(q[0], v0);
    m_pView->WorldToView(q[1], v1);
    if (std::fabs(v1.x - v0.x) >= std::fabs(v1.y - v0.y)) v1.y += kGeneratedOffset;
    else v1.x += kGeneratedOffset;
    m_pView->ViewPointToWorldAtDepth(v1, q[2]);
  }
  PlaneRotation rot{};
  if (!PolygonPlaneRotation(q, 3, &rot, 1)) return 0;
  RotatePointsToPlane(q, 3, rot, -1, 0.0);
  const double z0 = q[0].z;
  if (madeUp) q[2] = q[1];
  if (alongY) {
    for (PointRecord& p : q) SwapXY(p);
  }
  const PointRecord s = q[0];
  const PointRecord e = q[1];
  PointRecord t = q[2];
  const double h = m_dTextHeight;

  std::string value;
  FormatLength(std::fabs(e.x - t.x) / DimbUnitScale(), m_nTextFormat, m_nPrecision, value);
  std::string stacked;
  const std::string text = PreviewValueText(value, &stacked);
  const double w1 = MeasureText(text, h);
  const double w2 = stacked.empty() ? 0.0 : MeasureText(stacked, h * m_dToleranceSize);

  // Fixed-length extension lines keep the line gap plus length away from
  // both points of the segment.
  if (m_nExtensionType == 2) {
    const double m = (m_dExtensionGap + m_dExtensionLength) * h;
    if (std::fabs(t.y - e.y) < m) t.y = t.y >= e.y ? e.y + m : e.y - m;
    if (t.y >= e.y) t.y = std::max(t.y, s.y + m);
    else t.y = std::min(t.y, s.y - m);
  }
  PointRecord out[kSegmentPoints];
  out[0] = At(t.x, t.y, z0);
  out[1] = At(s.x, t.y, z0);
  out[2] = At(e.x, t.y, z0);
  const double g = m_dExtensionGap * h;
  const double o = m_dExtensionOvershoot * h;
  bool extension[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    const PointRecord& from = i == 0 ? s : e;
    PointRecord& start = out[3 + 2 * i];
    PointRecord& end = out[4 + 2 * i];
    start = end = out[1 + i];
    if (m_wStateFlags & (1u << i)) continue;
    const double d = std::fabs(t.y - from.y);
    if (!(d > 0.0) || !(d > g)) continue;
    const double offset = m_nExtensionType == 1 ? g : d - m_dExtensionLength * h;
    const double side = t.y > from.y ? 1.0 : -1.0;
    start = At(from.x, from.y + side * offset, z0);
    end = At(from.x, t.y + side * o, z0);
    extension[i] = true;
  }

  // Text anchors A (base) and B (top) beside the measured point's line.
  const bool forward = e.x - s.x > 0.0;
  const bool along = m_nTextOrientation == 0 || m_nTextOrientation == 2;
  PointRecord a{}, b{};
  int alignment = 0;
  if (m_nTextLocation == 0) {
    if (along) {
      a = At(forward ? e.x - h : e.x + h, t.y + h / 2.0, z0);
      b = At(a.x, a.y + h, z0);
      alignment = forward ? 2 : 0;
    } else if (forward) {
      a = At(e.x - h, t.y + h / 2.0, z0);
      b = At(a.x - h, a.y, z0);
      alignment = 0;
    } else {
      b = At(e.x + h, t.y + h / 2.0, z0);
      a = At(b.x + h, b.y, z0);
      alignment = 0;
    }
  } else if (along) {
    b = At(forward ? e.x - h : e.x + h, t.y - h / 2.0, z0);
    a = At(b.x, b.y - h, z0);
    alignment = forward ? 2 : 0;
  } else if (forward) {
    a = At(e.x - h, t.y - h / 2.0, z0);
    b = At(a.x - h, a.y, z0);
    alignment = 2;
  } else {
    b = At(e.x + h, t.y - h / 2.0, z0);
    a = At(b.x + h, b.y, z0);
    alignment = 2;
  }
  out[7] = a;
  out[8] = b;
  if (alongY) {
    for (PointRecord& p : out) SwapXY(p);
  }
  m_nTextAlignment = alignment;
  const auto toWorld = [&rot, z0](PointRecord* pts, int n) { RotatePointsFromPlane(pts, n, rot, 0, z0); };

  if (draw) {
    if (!dc || !m_pView) return 1;
    const auto line = [&](const PointRecord& from, const PointRecord& to) {
      PointRecord seg[2] = {from, to};
      toWorld(seg, 2);
      DrawPolyline(dc, m_pView, seg, 2, 0);
    };
    line(out[1], out[2]);
    for (int i = 0; i < 2; ++i) {
      if (extension[i]) line(out[3 + 2 * i], out[4 + 2 * i]);
    }
    PointRecord frame[5];
    BuildToleranceTextBox(out[7].x, out[7].y, out[8].x, out[8].y, frame, text, alignment, w1, w2, &rot, &z0);
    toWorld(frame, 5);
    DrawPolyline(dc, m_pView, frame, 5, 0);
    return 1;
  }
  // Turned orientations read the other way in the same box.
  if (m_nTextOrientation == 2 || m_nTextOrientation == 3) {
    std::swap(out[7], out[8]);
    if (m_nTextAlignment != 1) m_nTextAlignment = 2 - m_nTextAlignment;
  }
  toWorld(out, kSegmentPoints);
  std::copy(out, out + kSegmentPoints, points);
  return 1;
}

int CHVDim::EncodeProgressive(platform::DeviceContext* dc, PointRecord* points, int count, std::string& out) {
  int made = 0;
  if (m_wAlignmentType == kAlongX) made = BuildProgressiveAlongX(dc, points, count, 0);
  else if (m_wAlignmentType == kAlongY) made = BuildProgressiveAlongY(dc, points, count, 0);
  if (!made) return 0;
  m_nPointCount = kSegmentPoints;
  out = EncodeProgressiveSettings(SettingValues(), m_szPlusMinus);
  return 1;
}

int CHVDim::PreviewProgressive(platform::DeviceContext* dc, PointRecord* points, int count, int draw) {
  if (count < 2 || !points) return 0;
  PlaneRotation rot{};
  if (!PolygonPlaneRotation(points, count, &rot, 1)) return 0;
  // The chain's work list, sized from the entered count.
  std::vector<PointRecord> chain(points, points + count);
  RotatePointsToPlane(chain.data(), count, rot, -1, 0.0);
  PointRecord& text = chain.back();
  if (m_wAlignmentType == kAlongX) text.x = chain.front().x;
  else text.y = chain.front().y;
  const double z0 = chain.front().z;
  RotatePointsFromPlane(chain.data(), count, rot, 0, z0);
  const std::uint16_t keptFlags = m_wStateFlags;
  for (int i = 0; i + 2 < count; ++i) {
    m_wStateFlags = i > 0 ? kLaterSegment : 0;
    PointRecord segment[kSegmentPoints] = {chain[static_cast<std::size_t>(i)],
                                           chain[static_cast<std::size_t>(i + 1)], chain.back()};
    if (draw) {
      // A segment on one line with its text point draws nothing.
      if (m_wAlignmentType == kAlongX) BuildProgressiveAlongX(dc, segment, 3, 1);
      else if (m_wAlignmentType == kAlongY) BuildProgressiveAlongY(dc, segment, 3, 1);
      continue;
    }
    std::string encoded;
    if (!EncodeProgressive(dc, segment, 3, encoded)) break;
    if (!AddDimension(encoded, segment, kSegmentPoints,
                      [this](PointRecord* p, int n) { RenderProgressive(nullptr, p, n); }))
      break;
  }
  m_wStateFlags = static_cast<std::uint16_t>(keptFlags & ~kLaterSegment);
  return 1;
}

void CHVDim::CreateProgressive(platform::DeviceContext* dc, PointRecord* points, int& count) {
  if (count < 2 || !points || !m_pDoc) return;
  m_nEmitEntities = 1;
  m_record.lineThickness = 0.0f;
  PreviewProgressive(dc, points, count, 0);
}
