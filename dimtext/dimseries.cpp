// Baseline and extended dimensions: a series of linear dimensions in one
// step, each from three points (two measured points and a text location)
// through the in-plane linear routines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dimtext/hvdim.h"

namespace {

constexpr std::uint16_t kAlongX = 10446;
constexpr std::uint16_t kAlongY = 10448;
constexpr std::uint16_t kNoFirstExtension = 1;  // state flag bit 0

}  // namespace

// Loads the three points into the caller's array, then previews them or, with draw at 0, lets
// CreateLinear expand them in place. A count of 12 afterwards is taken as success, so points needs
// room for 12 records, not just the three written here. A preview whose alignment is neither axis
// draws nothing and returns 0.
int CHVDim::SeriesDimension(platform::DeviceContext* dc, const PointRecord& a, const PointRecord& b,
                            const PointRecord& text, PointRecord* points, int draw) {
  points[0] = a;
  points[1] = b;
  points[2] = text;
  if (draw) {
    if (m_wAlignmentType == kAlongX) return PreviewLinearAlongX(dc, points, 3, 1);
    if (m_wAlignmentType == kAlongY) return PreviewLinearAlongY(dc, points, 3, 1);
    return 0;
  }
  int count = 3;
  CreateLinear(dc, points, count);
  return count == 12 ? 1 : 0;
}

int CHVDim::PreviewBaseline(platform::DeviceContext* dc, PointRecord* points, int count, int draw) {
  if (count < 3 || !points) return 0;
  PlaneRotation rot{};
  if (!PolygonPlaneRotation(points, count, &rot, 1)) return 0;
  // The work list is sized from the entered count.
  std::vector<PointRecord> work(points, points + count);
  RotatePointsToPlane(work.data(), count, rot, -1, 0.0);
  const PointRecord& text = work[static_cast<std::size_t>(count - 1)];
  const bool alongX = m_wAlignmentType == kAlongX;
  auto across = [alongX](const PointRecord& p) { return alongX ? p.y : p.x; };
  // The sign comes from the first two measured points: positive when the text is level with or
  // beyond both, otherwise negative. An offset factor of 2 and a text height of 3.5 give a step of
  // 7 or -7.
  const double step = m_dLineOffset * m_dTextHeight *
                      ((across(text) >= across(work[0]) && across(text) >= across(work[1])) ? 1.0 : -1.0);
  const std::uint16_t keptFlags = m_wStateFlags;
  // Runs from the last measured point back to the first. With count 5, r is 3, 2, 1 and the text
  // moves by 2, 1 and 0 steps, so the dimension from point 0 to point 1 keeps the entered text
  // position.
  for (int r = count - 2; r >= 1; --r) {
    PointRecord three[3] = {work[0], work[static_cast<std::size_t>(r)], text};
    (alongX ? three[2].y : three[2].x) += (r - 1) * step;
    RotatePointsFromPlane(three, 3, rot, 1, 0.0);
    // Every dimension here starts at point 0, so from the second pass on the flag marks that
    // point's extension as already dealt with.
    if (r < count - 2) m_wStateFlags = static_cast<std::uint16_t>(m_wStateFlags | kNoFirstExtension);
    SeriesDimension(dc, three[0], three[1], three[2], points, draw);
  }
  m_wStateFlags = static_cast<std::uint16_t>(keptFlags & ~kNoFirstExtension);
  return 1;
}

int CHVDim::PreviewExtended(platform::DeviceContext* dc, PointRecord* points, int count, int draw) {
  if (count < 3 || !points) return 0;
  PlaneRotation rot{};
  if (!PolygonPlaneRotation(points, count, &rot, 1)) return 0;
  // SeriesDimension overwrites the start of points on every pass, so the entered points have to
  // live in a copy.
  std::vector<PointRecord> work(points, points + count);
  RotatePointsToPlane(work.data(), count, rot, -1, 0.0);
  PointRecord& text = work[static_cast<std::size_t>(count - 1)];
  if (m_nExtensionType == 2 && (m_wAlignmentType == kAlongX || m_wAlignmentType == kAlongY)) {
    const bool alongX = m_wAlignmentType == kAlongX;
    auto across = [alongX](PointRecord& p) -> double& { return alongX ? p.y : p.x; };
    double low = across(work[0]);
    double high = low;
    for (int i = 1; i <= count - 2; ++i) {
      low = std::min(low, across(work[static_cast<std::size_t>(i)]));
      high = std::max(high, across(work[static_cast<std::size_t>(i)]));
    }
    // A text closer than this to the measured points is pushed out to exactly this distance. With
    // low 0, high 10 and reach 9, a text at 12 moves to 19 and one at -4 moves to -9, while one at
    // 5 or 25 stays.
    const double reach = (m_dExtensionGap + m_dExtensionLength) * m_dTextHeight;
    double& t = across(text);
    if (t < low && std::fabs(t - low) < reach) t = low - reach;
    else if (t >= low && t >= high && std::fabs(t - high) < reach) t = high + reach;
  }
  RotatePointsFromPlane(work.data(), count, rot, 1, 0.0);
  const std::uint16_t keptFlags = m_wStateFlags;
  // Chains neighbours: with count 5 the pairs are 0-1, 1-2 and 2-3, all using the last point as
  // text location. From the second pair on, the first point is the one where the previous
  // dimension ended.
  for (int i = 0; i <= count - 3; ++i) {
    if (i > 0) m_wStateFlags = static_cast<std::uint16_t>(m_wStateFlags | kNoFirstExtension);
    SeriesDimension(dc, work[static_cast<std::size_t>(i)], work[static_cast<std::size_t>(i + 1)],
                    work[static_cast<std::size_t>(count - 1)], points, draw);
  }
  m_wStateFlags = keptFlags;
  return 1;
}

void CHVDim::CreateBaseline(platform::DeviceContext* dc, PointRecord* points, int& count) {
  if (count >= 3) PreviewBaseline(dc, points, count, 0);
}

void CHVDim::CreateExtended(platform::DeviceContext* dc, PointRecord* points, int& count) {
  if (count >= 3) PreviewExtended(dc, points, count, 0);
}
