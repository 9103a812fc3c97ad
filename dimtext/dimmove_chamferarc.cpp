// Dragging a defining point of a stored chamfer or arc dimension: the move
// turns the dimension back into the inputs its entry would take (the
// chamfer line and the leader; the measured arc and a through point),
// applies the drag to them and lays the whole dimension out again.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "core/plane.h"
#include "dimtext/dimmovematch.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"

// Tells whether points 3 and 4 lie on the same side of the line through points 1 and 2: 0 for the
// same side, 1 for opposite sides, -1 when point 3 is on the line, -2 when only point 4 is, 27
// when the line is too short to have a direction. For the line (0,0)-(10,0) with points (5,3) and
// (5,-2), s3 is -3 and s4 is 2, so the result is 1.
int CompareSidesOfLine(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  constexpr double kLeast = 0.001;
  const double dx = x1 - x2, dy = y1 - y2;
  double s3 = 0.0, s4 = 0.0;
  // Dividing by the larger of the two differences keeps the slope within 1 and the divisor away
  // from zero. The offsets are measured along y here and along x below; just their signs count.
  if (std::fabs(dx) > kLeast && std::fabs(dx) >= std::fabs(dy)) {
    s3 = y2 + (x3 - x2) * dy / dx - y3;
    s4 = y2 + (x4 - x2) * dy / dx - y4;
  } else if (std::fabs(dy) > kLeast) {
    s3 = x2 + (y3 - y2) * dx / dy - x3;
    s4 = x2 + (y4 - y2) * dx / dy - x4;
  } else {
    return 27;
  }
  if ((s3 > 0.0 && s4 > 0.0) || (s3 < 0.0 && s4 < 0.0)) return 0;
  if ((s3 > 0.0 && s4 < 0.0) || (s3 < 0.0 && s4 > 0.0)) return 1;
  return s3 == 0.0 ? -1 : -2;
}

namespace {

constexpr int kChamferLeastPoints = 6;
// As the move uses them: 0 the centre, 1 a point of the dimension arc, 7 and 8 the measured ends,
// 9 and 10 the text pair, whose distance is the text height.
constexpr int kArcPoints = 11;
constexpr double kEndOnCentre = 1e-5;       // a dragged arc end on the centre
constexpr double kRebuildEndOnCentre = 0.0001;
constexpr double kRebuildSameRadius = 0.01;
constexpr double kRebuildLeastRadius = 3.0;

bool SameXY(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y; }

void Shift(PointRecord& p, double dx, double dy) {
  p.x += dx;
  p.y += dy;
}

}  // namespace

// Works on a copy, so the member text stays as it was. A text without the alignment field comes
// back unchanged.
std::string CHVDim::TextWithAlignmentLetter() const {
  std::string text = m_strEntityText;
  const std::size_t at = text.find(kDimFieldAlign);
  if (at != std::string::npos && at + 1 < text.size())
    text[at + 1] = m_nTextAlignment == 0 ? 'L' : m_nTextAlignment == 1 ? 'C' : 'R';
  return text;
}

// ---- chamfer ------------------------------------------------------------------

int CHVDim::RebuildChamfer(platform::DeviceContext* dc, const std::vector<PointRecord>& leader, const PointRecord& a,
                           const PointRecord& b, double length, const PointRecord* keptText,
                           const PlaneRotation& rotation, int preview, std::vector<PointRecord>& out) {
  // Repeats are dropped before this call, so a leader whose points all coincide arrives as one
  // point and is refused.
  if (leader.size() < 2) return 0;
  // A missing document or a zero unit counts as 1, so the division is always defined. With a unit
  // of 10, a length of 50 is formatted as 5.
  const double unit = m_pDoc && m_pDoc->m_dDrawingUnit != 0.0 ? m_pDoc->m_dDrawingUnit : 1.0;
  std::string value;
  FormatLength(length / unit, m_nTextFormat, m_nPrecision, value);
  return LayOutChamfer(dc, leader, a, b, value, true, keptText, StoredMeasure(m_dTextHeight, m_dToleranceSize),
                       rotation, preview, out);
}

void CHVDim::ReadMovedTextSettings(double textHeight) {
  m_dToleranceSize = DimToleranceSizeAt(m_szText, kDimDigitsMiddle, 0.5);
  m_dTextHeight = textHeight;
  m_nPrecision = DimSettingValue(m_szText, 0, 3);
  m_nTextFormat = DimSettingValue(m_szText, 2, 0);
  m_nTextLocation = DimSettingValue(m_szText, 3, 0);
  m_nTextOrientation = DimSettingValue(m_szText, 4, 0);
  CutOptionalFields();
}

// Turns the points and both drag positions in place into the dimension's plane. The positions take
// the depth of point 0, so a drag has no part across the plane. A false result comes before
// anything is turned.
bool CHVDim::IntoMovePlane(PointRecord* points, int count, PlaneRotation& rotation, PointRecord& oldPos,
                           PointRecord& newPos) {
  if (!PolygonPlaneRotation(points, count, &rotation, 1)) return false;
  RotatePointsToPlane(points, count, rotation, -1, 0.0);
  const double depth = points[0].z;
  RotatePointToPlane(&oldPos, rotation);
  RotatePointToPlane(&newPos, rotation);
  oldPos.z = newPos.z = depth;
  return true;
}

int CHVDim::MoveChamferPoint(platform::DeviceContext* dc, PointRecord* p, PointRecord oldPos, PointRecord newPos,
                             int preview, int& count, std::string& text) {
  const int n = count;
  if (n < kChamferLeastPoints) return 0;
  const std::vector<PointRecord> before(p, p + n);
  // Matched while the points and oldPos are both still in stored coordinates; the index stays
  // valid after the turn.
  const int m = MatchDimensionPoint(p, n, oldPos);
  // The text shows the length the line had before the drag.
  const double length = Distance3(p[0], p[1]);
  ReadMovedTextSettings(Distance3(p[n - 2], p[n - 1]));

  PlaneRotation rotation{};
  if (!IntoMovePlane(p, n, rotation, oldPos, newPos)) return 0;
  // The points are turned and dragged in place, so a refusal after the turn has to put the stored
  // ones back.
  const auto refuse = [&] {
    std::copy(before.begin(), before.end(), p);
    return 0;
  };
  // Depths are already equal here, so a drag straight across the plane also counts as no move.
  if (SameXY(oldPos, newPos)) return refuse();
  const bool textDragged = m == n - 2 || m == n - 1;
  if (m == n - 3) {
    // The line goes with the leader's start.
    Shift(p[0], newPos.x - oldPos.x, newPos.y - oldPos.y);
    Shift(p[1], newPos.x - oldPos.x, newPos.y - oldPos.y);
  } else if (textDragged) {
    // Measured from the grabbed point, not from oldPos, so that point lands on the cursor. Its
    // partner moves equally, which keeps the text height and direction.
    const double dx = newPos.x - p[m].x, dy = newPos.y - p[m].y;
    Shift(p[n - 2], dx, dy);
    Shift(p[n - 1], dx, dy);
  }
  TakePlace(p[m], newPos);

  // The leader from its start at the line to its end, repeats dropped.
  std::vector<PointRecord> leader = {p[n - 3]};
  // The leader is stored end first, so it is read backwards: with 8 points the order is 5, 4, 3,
  // 2.
  for (int i = n - 4; i >= 2; --i) {
    if (!SameXY(p[i], leader.back())) leader.push_back(p[i]);
  }
  const PointRecord kept[2] = {p[n - 2], p[n - 1]};
  std::vector<PointRecord> out;
  if (!RebuildChamfer(dc, leader, p[0], p[1], length, textDragged ? kept : nullptr, rotation, preview, out))
    return refuse();
  // After a preview, p still holds plane coordinates with the drag applied.
  if (preview) return 1;
  RotatePointsFromPlane(out.data(), static_cast<int>(out.size()), rotation, 1, 0.0);
  std::copy(out.begin(), out.end(), p);
  count = static_cast<int>(out.size());
  text = TextWithAlignmentLetter();
  return 1;
}

// ---- arc ----------------------------------------------------------------------

int CHVDim::RebuildArc(platform::DeviceContext* dc, PointRecord c, PointRecord a1, PointRecord a2,
                       const PointRecord& through, const PointRecord* keptText, const PlaneRotation& rotation,
                       int preview, PointRecord* out) {
  double r1 = Distance2(a1, c), r2 = Distance2(a2, c);
  if (r1 < kRebuildEndOnCentre || r2 < kRebuildEndOnCentre) return 0;
  // Ends at different radii: the farther one comes in to the nearer one's.
  if (std::fabs(r1 - r2) > kRebuildSameRadius) {
    // With radii 12 and 10, the first end moves along its ray to radius 10. r1 must follow,
    // because the least-radius test below reads it as the common radius.
    if (r1 > r2) {
      a1 = OnRay(c, a1, r2);
      r1 = r2;
    } else {
      a2 = OnRay(c, a2, r1);
    }
  }
  if (r1 < kRebuildLeastRadius) return 0;
  return LayOutArc(dc, c, a1, a2, through, true, keptText, StoredMeasure(m_dTextHeight, m_dToleranceSize), rotation,
                   preview, out);
}

int CHVDim::MoveArcPoint(platform::DeviceContext* dc, PointRecord* p, PointRecord oldPos, PointRecord newPos,
                         int preview, int& count, std::string&) {
  if (count < kArcPoints) return 0;
  const std::vector<PointRecord> before(p, p + kArcPoints);
  const int m = MatchDimensionPoint(p, kArcPoints, oldPos);
  const double h = Distance3(p[9], p[10]);
  // Looked up before ReadMovedTextSettings, which finishes by calling CutOptionalFields.
  m_nExtensionType = m_szText.find(kDimFieldFixedExt) != std::string::npos ? 2 : 1;
  ReadMovedTextSettings(h);

  PlaneRotation rotation{};
  if (!IntoMovePlane(p, kArcPoints, rotation, oldPos, newPos)) return 0;
  const auto refuse = [&] {
    std::copy(before.begin(), before.end(), p);
    return 0;
  };
  if (SameXY(oldPos, newPos)) return refuse();

  PointRecord c = p[0], a1 = p[7], a2 = p[8], through = p[1];
  const PointRecord* kept = nullptr;
  PointRecord keptText[2];
  // Projects a point onto the line from the centre to the cursor; the gap and overshoot cases
  // measure to that foot.
  const auto footOnRadius = [&](const PointRecord& on) {
    double fx = 0.0, fy = 0.0;
    ProjectPointOnSegment2D(on.x, on.y, c.x, c.y, newPos.x, newPos.y, &fx, &fy);
    PointRecord f = on;
    f.x = fx;
    f.y = fy;
    return f;
  };
  // An index without a case, such as 2, lays the dimension out again from unchanged inputs.
  switch (m) {
    case 1: TakePlace(through, newPos); break;
    case 9:
    case 10: {
      const double dx = newPos.x - p[m].x, dy = newPos.y - p[m].y;
      Shift(p[9], dx, dy);
      Shift(p[10], dx, dy);
      keptText[0] = p[9];
      keptText[1] = p[10];
      kept = keptText;
      break;
    }
    case 0:
    case 7:
    case 8: {
      // The dimension arc keeps its offset from the chord and its side.
      double fx = 0.0, fy = 0.0;
      ProjectPointOnSegment2D(a1.x, a1.y, a2.x, a2.y, through.x, through.y, &fx, &fy);
      // Offset and side have to be taken before the drag changes the centre or an end, since they
      // describe the old arc.
      const double offset = std::hypot(through.x - fx, through.y - fy);
      const bool outside = Distance2(a1, c) <= Distance2(through, c);
      TakePlace(m == 0 ? c : m == 7 ? a1 : a2, newPos);
      const double r1 = Distance2(a1, c), r2 = Distance2(a2, c);
      if (r1 < kEndOnCentre || r2 < kEndOnCentre) return refuse();
      // The dragged end sets the radius and the other end follows on its own ray. When the centre
      // is dragged, the first end sets it: new radii 8 and 11 bring the second end in to 8.
      if (m == 8) a1 = OnRay(c, a1, r2);
      else a2 = OnRay(c, a2, r1);
      double x = 0.0, y = 0.0;
      OffsetPointFromLine(a1.x, a1.y, a2.x, a2.y, a1.x, a1.y, through.x, through.y, offset, &x, &y);
      through.x = x;
      through.y = y;
      // The new through point stands off the first end, square to the chord. If that put it on the
      // other side of the radius, it is mirrored in that end: for an end at (10,0), (10,4) becomes
      // (10,-4).
      if ((Distance2(a1, c) <= Distance2(through, c)) != outside) {
        through.x = 2.0 * a1.x - through.x;
        through.y = 2.0 * a1.y - through.y;
      }
      break;
    }
    case 3:
    case 5:
      // The gap is kept as a multiple of the text height: a distance of 2 at height 4 gives 0.5. A
      // zero height leaves the current gap. The member is set in a preview too.
      if (h > 0.0) m_dExtensionGap = Distance2(m == 3 ? a1 : a2, footOnRadius(p[m])) / h;
      break;
    case 4:
    case 6:
      if (h > 0.0) m_dExtensionOvershoot = Distance2(m == 4 ? p[1] : p[2], footOnRadius(p[m])) / h;
      break;
    default: break;
  }
  PointRecord layout[kArcPoints];
  if (!RebuildArc(dc, c, a1, a2, through, kept, rotation, preview, layout)) return refuse();
  if (preview) return 1;
  RotatePointsFromPlane(layout, kArcPoints, rotation, 1, 0.0);
  std::copy(layout, layout + kArcPoints, p);
  return 1;
}
