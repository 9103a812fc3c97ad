// Where a dimension line and its text go between or beyond the two ends of
// a measured distance, and the preview of such a line with its text frame.
#include <algorithm>
#include <cmath>
#include <functional>

#include "dimtext/hvdim.h"
#include "view/draw/clip.h"

namespace {

struct Vec2 {
  double x = 0.0;
  double y = 0.0;
};

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator*(double k, Vec2 a) { return {k * a.x, k * a.y}; }

// The reference points and directions of a text placement.
enum Anchor : std::uint8_t { kMid, kFirst, kSecond, kLeg };
// The direction in which the top of the text points, seen from its base. U and N follow the
// dimension line, X and Y the axes of the plane.
enum Up : std::uint8_t { kUpN, kUpMinusU, kUpU, kUpY, kUpMinusX, kUpX };
// The first three values are the alignment as it is kept in m_nTextAlignment. The last two occur
// only in the table and become left or right by the slope of the line, so they must be resolved
// before the alignment is stored.
enum Align : std::uint8_t { kLeft = 0, kCentre = 1, kRight = 2, kByFall = 3, kByFallReversed = 4 };

// base = anchor + (u, n, X, Y) * H; up = H * the up direction.
struct TextPlace {
  Anchor anchor;
  // All four are multiples of the text height. The first two run along and across the line and
  // turn with it, while x and y stay on the axes of the plane.
  double u, n, x, y;
  Up up;
  Align align;
};

// [variant][column][orientation 0 to 3]. Variants: between, between
// outside, beyond the second end, beyond the second end outside, beyond the
// first end, beyond the first end outside.
constexpr TextPlace kPlaces[6][3][4] = {
    {  // between
        {{kMid, 0, -0.5, 0, 0, kUpN, kCentre}, {kMid, 0.5, 0, 0, 0, kUpMinusU, kCentre},
         {kMid, 0, 0, 0, -0.5, kUpY, kCentre}, {kMid, 0, 0, 0.5, 0, kUpMinusX, kCentre}},
        {{kMid, 0, 0.5, 0, 0, kUpN, kCentre}, {kMid, 0.5, 0.5, 0, 0, kUpMinusU, kLeft},
         {kMid, 0, 0.5, 0, 0, kUpY, kByFall}, {kMid, 0, 0.5, 0, 0, kUpMinusX, kLeft}},
        {{kMid, 0, -1.5, 0, 0, kUpN, kCentre}, {kMid, 0.5, -0.5, 0, 0, kUpMinusU, kRight},
         {kMid, 0, -0.5, 0, -1, kUpY, kByFallReversed}, {kMid, 0, -0.5, 1, 0, kUpMinusX, kRight}},
    },
    {  // between, outside
        {{kMid, 0, -0.5, 0, 0, kUpN, kCentre}, {kMid, 0.5, 0, 0, 0, kUpMinusU, kCentre},
         {kMid, 0, 0, 0, -0.5, kUpY, kCentre}, {kMid, 0, 0, 0.5, 0, kUpMinusX, kCentre}},
        {{kMid, 0, 0.5, 0, 0, kUpN, kCentre}, {kMid, 0.5, 0.5, 0, 0, kUpMinusU, kLeft},
         {kMid, 0, 0.5, 0, 0, kUpY, kRight}, {kMid, 0, 0.5, 0, 0, kUpMinusX, kLeft}},
        {{kMid, 0, -1.5, 0, 0, kUpN, kCentre}, {kMid, 0.5, -0.5, 0, 0, kUpMinusU, kRight},
         {kMid, 0, -0.5, 0, -1, kUpY, kLeft}, {kMid, 0, -0.5, 1, 0, kUpMinusX, kRight}},
    },
    {  // beyond the second end
        {{kSecond, 1, -0.5, 0, 0, kUpN, kLeft}, {kSecond, 2, 0, 0, 0, kUpMinusU, kCentre},
         {kSecond, 1, 0, 0, -0.5, kUpY, kLeft}, {kSecond, 1, 0, 1, 0, kUpMinusX, kCentre}},
        {{kSecond, 1, 0.5, 0, 0, kUpN, kLeft}, {kSecond, 1, 0.5, 0, 0, kUpU, kRight},
         {kSecond, 1, 0.5, 0, 0, kUpY, kLeft}, {kSecond, 1, 0.5, 1, 0, kUpMinusX, kLeft}},
        {{kSecond, 1, -1.5, 0, 0, kUpN, kLeft}, {kSecond, 1, -0.5, 0, 0, kUpU, kLeft},
         {kSecond, 1, -0.5, 0, -1, kUpY, kLeft}, {kSecond, 1, -0.5, 1, 0, kUpMinusX, kRight}},
    },
    {  // beyond the second end, outside
        {{kSecond, 4, -0.5, 0, 0, kUpN, kLeft}, {kSecond, 5, 0, 0, 0, kUpMinusU, kCentre},
         {kSecond, 4, 0, 0, -0.5, kUpY, kLeft}, {kSecond, 4, 0, 1, 0, kUpMinusX, kCentre}},
        {{kLeg, 0, 0.5, 0, 0, kUpN, kRight}, {kSecond, 3, 0.5, 0, 0, kUpMinusU, kLeft},
         {kSecond, 3, 0.5, 0, 0, kUpY, kLeft}, {kSecond, 3, 0.5, 0, 0, kUpMinusX, kLeft}},
        {{kLeg, 0, -1.5, 0, 0, kUpN, kRight}, {kSecond, 3, -0.5, 0, 0, kUpMinusU, kRight},
         {kSecond, 3, -0.5, 0, -1, kUpY, kLeft}, {kSecond, 3, -0.5, 0, 0, kUpMinusX, kRight}},
    },
    {  // beyond the first end
        {{kFirst, -1, -0.5, 0, 0, kUpN, kRight}, {kFirst, -1, 0, 0, 0, kUpMinusU, kCentre},
         {kFirst, -1, 0, 0, -0.5, kUpY, kRight}, {kFirst, -1, 0, 0, 0, kUpMinusX, kCentre}},
        {{kFirst, -1, 0.5, 0, 0, kUpN, kRight}, {kFirst, -1, 0.5, 0, 0, kUpMinusU, kLeft},
         {kFirst, -1, 0.5, 0, 0, kUpY, kRight}, {kFirst, -1, 0.5, 0, 0, kUpMinusX, kLeft}},
        {{kFirst, -1, -1.5, 0, 0, kUpN, kRight}, {kFirst, -1, -0.5, 0, 0, kUpMinusU, kRight},
         {kFirst, -1, -0.5, 0, -1, kUpY, kRight}, {kFirst, -1, -0.5, 0, 0, kUpMinusX, kRight}},
    },
    {  // beyond the first end, outside
        {{kFirst, -4, -0.5, 0, 0, kUpN, kRight}, {kFirst, -4, 0, 0, 0, kUpMinusU, kCentre},
         {kFirst, -4, 0, 0, -0.5, kUpY, kRight}, {kFirst, -4, 0, 0, 0, kUpMinusX, kCentre}},
        {{kLeg, 0, 0.5, 0, 0, kUpN, kLeft}, {kFirst, -3, 0.5, 0, 0, kUpU, kRight},
         {kFirst, -3, 0.5, 0, 0, kUpY, kRight}, {kFirst, -3, 0.5, 0, 0, kUpX, kRight}},
        {{kLeg, 0, -1.5, 0, 0, kUpN, kLeft}, {kFirst, -2, -0.5, 0, 0, kUpMinusU, kRight},
         {kFirst, -3, -0.5, 0, -1, kUpY, kRight}, {kFirst, -3, -0.5, 1, 0, kUpMinusX, kRight}},
    },
};

// The text orientation as the alignment type reads it, and whether the ends
// are exchanged.
bool OrderEnds(std::uint16_t alignmentType, const PointRecord& a, const PointRecord& b, int& orientation) {
  switch (alignmentType) {
    case 10445:
    // The left end comes first. On a vertical line the x values tie, and the lower end comes
    // first.
    case 10486: return a.x == b.x ? b.y < a.y : b.x < a.x;
    case 10446: {
      // Orientations 2 and 3 fold onto 0 and 1, and 6 and 7 onto 4 and 5, so the turned half (4
      // and up) is kept.
      static constexpr int kMap[8] = {0, 1, 0, 1, 4, 5, 4, 5};
      if (orientation >= 0 && orientation < 8) orientation = kMap[orientation];
      return b.x < a.x;
    }
    case 10448: {
      static constexpr int kMap[8] = {0, 1, 1, 0, 4, 5, 5, 4};
      if (orientation >= 0 && orientation < 8) orientation = kMap[orientation];
      // This tests the orientation after the mapping: an entered 3 has become 0 here, so the lower
      // end comes first. For 1 and 5 the upper end does.
      return (orientation == 0 || orientation == 4) ? b.y < a.y : a.y < b.y;
    }
    default: return false;
  }
}

void SwapPoints(PointRecord& a, PointRecord& b) {
  const PointRecord t = a;
  a = b;
  b = t;
}

// Length of the gap a text between the ends needs (column 0 of between).
double NeededGap(int orientation, double dx, double dy, double length, double h, double w) {
  switch (orientation % 4) {
    case 1: return 3.0 * h;
    // For level text on a sloping line, the second term is the stretch of line within a band of
    // height h, the first the clearance. With dx 30, dy 40 and h 5 the length is 50 and the gap 8
    // + 6.25 = 14.25. Below a dy of 0.1 the division would run away, so the line counts as level
    // and the text width decides.
    case 2: return std::fabs(dy) >= 0.1 ? std::fabs(2.0 * dy * h / length + length * h / dy) : w + 2.0 * h;
    case 3: return std::fabs(dx) >= 0.1 ? std::fabs(2.0 * dx * h / length + length * h / dx) : w + 2.0 * h;
    default: return w + 2.0 * h;
  }
}

}  // namespace

// On entry p[6] and p[7] hold the two ends, and p needs room for twelve points. On success 6-7 and
// 8-9 are the line halves, each from its inner or outer tip to its end, and 10 and 11 the text
// base and top. The ends then sit at 7 and 9, so the result can't be passed in again. A return of
// 0 leaves the points and the alignment as they were.
int CHVDim::PlaceDimensionLine(PointRecord* p, double h, double w) {
  if (m_nTextLocation < 0 || m_nTextLocation > 8) return 0;
  int orientation = m_nTextOrientation;
  if (orientation < 0 || orientation > 7) orientation = 0;
  if (OrderEnds(m_wAlignmentType, p[6], p[7], orientation)) {
    // Whatever belongs to an end moves with it: 0 changes with 1, and the pair 2, 3 with the pair
    // 4, 5. From here on a is the first end in reading order.
    SwapPoints(p[6], p[7]);
    SwapPoints(p[0], p[1]);
    SwapPoints(p[2], p[4]);
    SwapPoints(p[3], p[5]);
  }
  const Vec2 a{p[6].x, p[6].y};
  const Vec2 b{p[7].x, p[7].y};
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  if (length <= 0.0) return 0;
  const Vec2 u{dx / length, dy / length};
  // u turned a quarter counterclockwise, so for a line running left to right n points up.
  const Vec2 n{-u.y, u.x};
  const Vec2 mid = 0.5 * (a + b);
  // The row says where the text goes: 0 between the ends, 1 beyond the second, 2 beyond the first.
  // The column says whether it sits in the line, above or below it. Location 5 gives row 1 and
  // column 2.
  const int row = m_nTextLocation / 3;
  const int column = m_nTextLocation % 3;
  const bool outside = m_nDimLinePosition != 0;
  const bool flat = orientation % 4 == 0;

  // The two halves 6-7 and 8-9.
  Vec2 inner1 = mid;
  Vec2 inner2 = mid;
  if (!outside && row == 0 && column == 0) {
    const double needed = NeededGap(orientation, dx, dy, length, h, w);
    // With length 100, h 5 and w 30 at orientation 0 the gap is 40, so each half is 30 long. If
    // the gap doesn't fit, both halves shrink to their ends and have no length.
    const double d = needed < length ? (length - needed) / 2.0 : 0.0;
    inner1 = needed < length ? a + d * u : a;
    inner2 = needed < length ? b + (-d) * u : b;
  } else if (outside) {
    // The leg on the text's side grows to w + h when the text runs along it above or below, so it
    // spans the text and one height more: 35 instead of 15 for h 5 and w 30.
    const double longLeg = (column != 0 && flat) ? std::max(3.0 * h, w + h) : 3.0 * h;
    inner1 = a + (-(row == 2 ? longLeg : 3.0 * h)) * u;
    inner2 = b + (row == 1 ? longLeg : 3.0 * h) * u;
  }

  const int variant = row * 2 + (outside ? 1 : 0);
  const TextPlace& place = kPlaces[variant][column][orientation % 4];
  Vec2 anchor = mid;
  if (place.anchor == kFirst) anchor = a;
  if (place.anchor == kSecond) anchor = b;
  // Leg places occur only in the two outside variants beyond an end, so row is 1 or 2 here.
  if (place.anchor == kLeg) anchor = row == 1 ? inner2 : inner1;
  const Vec2 axisX{1.0, 0.0};
  const Vec2 axisY{0.0, 1.0};
  const Vec2 base = anchor + (place.u * h) * u + (place.n * h) * n + (place.x * h) * axisX + (place.y * h) * axisY;
  Vec2 up = n;
  switch (place.up) {
    case kUpMinusU: up = -1.0 * u; break;
    case kUpU: up = u; break;
    case kUpY: up = axisY; break;
    case kUpMinusX: up = -1.0 * axisX; break;
    case kUpX: up = axisX; break;
    default: break;
  }
  // A line going down to the right. Level and vertical lines give 0 and count as not falling.
  const bool falls = dx * dy < 0.0;
  int alignment = place.align;
  if (place.align == kByFall) alignment = falls ? kLeft : kRight;
  if (place.align == kByFallReversed) alignment = falls ? kRight : kLeft;

  // Read before p[6] is overwritten. All six results lie at this depth, and their other fields are
  // cleared.
  const double z = p[6].z;
  auto at = [z](Vec2 v) {
    PointRecord r{};
    r.x = v.x;
    r.y = v.y;
    r.z = z;
    return r;
  };
  p[6] = at(inner1);
  p[7] = at(a);
  p[8] = at(inner2);
  p[9] = at(b);
  p[10] = at(base);
  // The distance from base to top is the text height h.
  p[11] = at(base + h * up);
  if (orientation >= 4) {
    // Turned upside down: base and top change places, and so do left and right.
    SwapPoints(p[10], p[11]);
    // Left 0 and right 2 trade values.
    if (alignment != kCentre) alignment = 2 - alignment;
  }
  // DrawTextFrame reads this, so the placement has to run before the preview is drawn.
  m_nTextAlignment = alignment;
  return 1;
}

void CHVDim::DrawLinePreview(platform::DeviceContext* dc, PointRecord* p, const PlaneRotation& rotation, double w,
                             double t) {
  // The points are still in the plane of the dimension, and this mapping brings copies of them
  // back to the world.
  DrawLineFrame(dc, p, w, t, [&rotation](PointRecord* q, int n) { RotatePointsFromPlane(q, n, rotation, 1, 0.0); });
}

void CHVDim::DrawLineFrame(platform::DeviceContext* dc, const PointRecord* p, double w, double t,
                           const std::function<void(PointRecord*, int)>& toWorld) {
  if (!dc || !m_pView) return;
  for (int half : {6, 8}) {
    // Skips a half without length, as left when the text gap doesn't fit between the ends.
    if (p[half].x == p[half + 1].x && p[half].y == p[half + 1].y) continue;
    // toWorld changes its points in place, so it gets a copy and p stays in the plane.
    PointRecord line[2] = {p[half], p[half + 1]};
    toWorld(line, 2);
    DrawPolyline(dc, m_pView, line, 2, 0);
  }
  DrawTextFrame(dc, p[10], p[11], w, t, toWorld);
}

void CHVDim::DrawTextFrame(platform::DeviceContext* dc, const PointRecord& base, const PointRecord& top, double w,
                           double t, const std::function<void(PointRecord*, int)>& toWorld) {
  if (!dc || !m_pView) return;
  // The frame of the text and its tolerance: width w + t, placed by the
  // alignment as the widened box of the drawn text is.
  PointRecord box[5] = {base, top, base, base, base};
  // The third point lies the full width away from the base along x.
  box[2].x += w + t;
  const double depth = base.z;
  BuildTextBox(box, 3, std::string(), 8 + m_nTextAlignment, nullptr, &depth);
  // Taken while the box is still in the plane, because toWorld replaces these coordinates.
  const double direction = std::atan2(box[1].y - box[0].y, box[1].x - box[0].x);
  toWorld(box, 5);
  if (m_nTextPosition != 0) LayTextBoxInAxisPlane(box, direction);
  // Closes the frame last, since the steps above may have moved the first corner.
  box[4] = box[0];
  DrawPolyline(dc, m_pView, box, 5, 0);
}
