// Dragging one defining point of a stored dimension: the dispatch by kind,
// the matching of the grabbed point, and the coordinate, angular and linear
// kinds, which patch their points by the role of the grabbed one. While
// dragging, the changed parts are drawn (twice in not-exclusive-or leaves
// the picture as it was); at the end the points are reworked for storing.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/plane.h"
#include "dimtext/dimexpand.h"
#include "dimtext/dimmove.h"
#include "dimtext/dimmovematch.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "document/pointrun.h"
#include "view/draw/clip.h"
#include "view/draw/curvedraw.h"

namespace {

// Two coordinates that differ by less than this count as equal when the direction of an ordinate
// or the axis of a dimension line is read off the stored points.
constexpr double kAxisTolerance = 0.0001;
constexpr double kInnerEndLength = 1e-6;  // a linear half with no length
constexpr double kLeastMeasured = 0.0001; // a measured point on its outer end
constexpr double kLeastAngle = 1.0;       // degrees
constexpr double kPlaneRaise = 10.0;
constexpr int kArcStepsPerPi = 10;
constexpr std::uint16_t kAutomaticAlignment = 10445;
constexpr double kDegreesPerRadian = 180.0 / kHalfTurn;
constexpr int kRadiusProgressivePoints = 7;

void Shift(PointRecord& p, double dx, double dy, double dz) {
  p.x += dx;
  p.y += dy;
  p.z += dz;
}

// The first point within reach of `at` on every axis, else 0.
int MatchPoint(const PointRecord* points, int count, const PointRecord& at) {
  return MatchDimensionPoint(points, count, at);
}

// A direction of length one. It stays all zero with valid false when the two points coincide, so
// callers test valid before they rely on it.
struct Unit {
  double x = 0.0, y = 0.0, z = 0.0;
  bool valid = false;
};

Unit UnitOf(const PointRecord& from, const PointRecord& to) {
  Unit u;
  const double d = Distance3(from, to);
  // Written as a negated comparison so that a distance that is not a number is turned away
  // together with zero.
  if (!(d > 0.0)) return u;
  u.x = (to.x - from.x) / d;
  u.y = (to.y - from.y) / d;
  u.z = (to.z - from.z) / d;
  u.valid = true;
  return u;
}

// The signed length of from-to measured along u; the sideways part drops out. With u = (1,0,0),
// from (2,0,0) and to (5,4,0) the result is 3.
double Along(const PointRecord& from, const PointRecord& to, const Unit& u) {
  return (to.x - from.x) * u.x + (to.y - from.y) * u.y + (to.z - from.z) * u.z;
}

void ShiftAlong(PointRecord& p, const Unit& u, double t) { Shift(p, u.x * t, u.y * t, u.z * t); }

// A plane point at distance r from c toward `through` (x and y).
void OnRay(PointRecord& p, const PointRecord& c, const PointRecord& through, double r) {
  // When through lies on c there is no ray and p stays as it is. p may be the same record as
  // through: d is taken first, and writing x does not disturb the y that is read after it. z is
  // left alone.
  const double d = Distance2(c, through);
  if (!(d > 0.0)) return;
  p.x = c.x + (through.x - c.x) * r / d;
  p.y = c.y + (through.y - c.y) * r / d;
}

void DrawLine(platform::DeviceContext* dc, CHALVView* view, const PointRecord& a, const PointRecord& b) {
  PointRecord pts[2] = {a, b};
  DrawPolyline(dc, view, pts, 2, 0);
}

}  // namespace

// Patches points in place and returns 1 when the move was taken, 0 when it was refused or the kind
// is not in the switch. count and text go by reference because a kind may change them. The two
// progressive kinds are not handled here; MoveDimensionPoint sends them elsewhere first.
int CHVDim::MoveDefiningPoint(platform::DeviceContext* dc, PointRecord* points, PointRecord oldPos,
                              PointRecord newPos, int preview, int& count, std::string& text) {
  if (!points) return 0;
  switch (m_record.entityType) {
    case kDimCoordinateType: return MoveCoordinatePoint(dc, points, oldPos, newPos, preview, count, text);
    case kDimLinearType: return MoveLinearPoint(dc, points, oldPos, newPos, preview, count, text);
    case kDimAngularType: return MoveAngularPoint(dc, points, oldPos, newPos, preview, count, text);
    case kDimChamferType: return MoveChamferPoint(dc, points, oldPos, newPos, preview, count, text);
    case kDimArcType: return MoveArcPoint(dc, points, oldPos, newPos, preview, count, text);
    case kDimRadialType: return MoveRadialPoint(dc, points, oldPos, newPos, preview, count, text);
    default: return 0;
  }
}

// Turns the two text points into the plane of planeOf, builds the four frame corners there and
// repeats the first one to close the outline. m_nTextAlignment must already be set by the caller,
// since the frame is laid out from it.
void CHVDim::DrawMovedTextFrame(platform::DeviceContext* dc, const PointRecord* planeOf, int planeCount,
                                const PointRecord& base, const PointRecord& top, double width) {
  if (!dc) return;
  PlaneRotation rotation{};
  PolygonPlaneRotation(planeOf, planeCount, &rotation, 1);
  PointRecord anchors[2] = {base, top};
  RotatePointsToPlane(anchors, 2, rotation, -1, 0.0);
  PointRecord frame[5];
  StoredTextFrame(anchors[0], anchors[1], width, m_nTextAlignment, rotation, anchors[0].z, frame);
  frame[4] = frame[0];
  DrawPolyline(dc, m_pView, frame, 5, 0);
}

// ---- coordinate ---------------------------------------------------------------

int CHVDim::MoveCoordinatePoint(platform::DeviceContext* dc, PointRecord* p, PointRecord oldPos, PointRecord newPos,
                                int preview, int& count, std::string&) {
  // Roles of the six points: 0 and 1 are the ends of the leader, 2 the origin and 3 the measured
  // point of the ordinate, 4 and 5 the base and top of the text.
  constexpr int kPoints = 6;
  if (count < kPoints) return 0;
  const int m = MatchPoint(p, kPoints, oldPos);
  const bool zOrdinate = m_szText.size() > 5 && m_szText[5] == ',';
  // Without the comma mark the kind is read from the geometry: a leader that runs in y belongs to
  // an x ordinate. With point 0 at (5,2) and point 1 at (5,9) the y values differ by 7, so x is
  // measured; with equal y values throughout it is a y ordinate.
  const bool xOrdinate = !zOrdinate && (std::fabs(p[0].y - p[1].y) >= kAxisTolerance ||
                                        std::fabs(p[0].y - p[3].y) >= kAxisTolerance);
  // The leader runs along y for the x and z ordinates, along x for y.
  const auto leader = [&](PointRecord& q) -> double& { return (xOrdinate || zOrdinate) ? q.y : q.x; };
  switch (m) {
    // Moving the origin changes only the value; the leader and the text stay where they are.
    case 2: p[2] = newPos; break;
    case 3: {
      const double dx = newPos.x - p[3].x, dy = newPos.y - p[3].y, dz = newPos.z - p[3].z;
      // The measured point carries the leader and the text with it, so the figure keeps its shape,
      // while origin 2 stays and the value changes.
      for (int i : {0, 1, 3, 4, 5}) Shift(p[i], dx, dy, dz);
      break;
    }
    case 4:
    case 5: {
      // Both text points take the same shift, whichever was grabbed, which keeps the height and
      // the direction of the text.
      const double dx = newPos.x - p[m].x, dy = newPos.y - p[m].y, dz = newPos.z - p[m].z;
      Shift(p[4], dx, dy, dz);
      Shift(p[5], dx, dy, dz);
      break;
    }
    case 0: {
      const double v = leader(newPos);
      const double a = leader(p[1]), b = leader(p[3]);
      // The start of the leader may only move strictly between the leader's end and the measured
      // point. Elsewhere it keeps its place, and the call still counts as taken.
      if ((v > a && v < b) || (v > b && v < a)) leader(p[0]) = v;
      break;
    }
    default: {
      const double v = leader(newPos);
      const double start = leader(p[0]);
      const double end = leader(p[1]);
      // The end of the leader must stay on its old side of the start, and the text travels with
      // it. With start 2 and end 9, a drag to 12 moves the text by 3; a drag to 1 changes nothing.
      if ((end > start && v > start) || (end < start && v < start)) {
        leader(p[4]) += v - end;
        leader(p[5]) += v - end;
        leader(p[1]) = v;
      }
      break;
    }
  }
  if (!preview) return 1;

  const double unit = m_pDoc && m_pDoc->m_dDrawingUnit != 0.0 ? m_pDoc->m_dDrawingUnit : 1.0;
  const double value = zOrdinate ? p[3].z - p[2].z : xOrdinate ? p[3].x - p[2].x : p[3].y - p[2].y;
  m_nPrecision = DimSettingValue(m_szText, kLinPrecision, 3);
  m_nTextFormat = DimSettingValue(m_szText, kLinFormat, 0);
  const char letter = CutOptionalFields();
  // An ordinate falls back to 2 when the letter is neither L nor C; the angular and linear kinds
  // fall back to 0.
  m_nTextAlignment = letter == 'L' ? 0 : letter == 'C' ? 1 : 2;
  m_bHasUpper = false;  // no tolerance on an ordinate
  std::string printed;
  FormatLength(value / unit, m_nTextFormat, m_nPrecision, printed);
  const double h = Distance3(p[4], p[5]);
  const double width = StoredTextWidth(ComposeStoredText(printed).visible, h);
  DrawLine(dc, m_pView, p[0], p[1]);
  const PointRecord plane[4] = {p[0], p[1], p[4], p[5]};
  DrawMovedTextFrame(dc, plane, 4, p[4], p[5], width);
  return 1;
}

// ---- angular ------------------------------------------------------------------

int CHVDim::MoveAngularPoint(platform::DeviceContext* dc, PointRecord* p, PointRecord oldPos, PointRecord newPos,
                             int preview, int& count, std::string&) {
  // Roles of the nine points: 0 is the apex, 1 and 2 the arc ends, 3-4 and 5-6 the extension lines
  // of the first and second leg, 7 and 8 the base and top of the text. The work is done in plane
  // coordinates, so each way out after the rotation has to pass through undo.
  constexpr int kPoints = 9;
  if (count < kPoints) return 0;
  const int m = MatchPoint(p, kPoints, oldPos);
  const double k = DimToleranceSizeAt(m_szText, kDimDigitsMiddle, 0.5);
  m_nPrecision = DimSettingValue(m_szText, kLinPrecision, 0);
  m_nTextFormat = DimSettingValue(m_szText, kLinFormat, 0);
  const char letter = CutOptionalFields();
  m_nTextAlignment = letter == 'C' ? 1 : letter == 'R' ? 2 : 0;

  PlaneRotation rotation{};
  if (!PolygonPlaneRotation(p, kPoints, &rotation, 1)) return 0;
  RotatePointsToPlane(p, kPoints, rotation, -1, 0.0);
  const double depth = p[0].z;
  RotatePointToPlane(&newPos, rotation);
  // The target is pressed onto the depth of the dimension's plane, so a drag out of that plane
  // counts only by its part within it.
  newPos.z = depth;
  // This copy is taken after the rotation and so holds plane coordinates; that is why refuse
  // copies it back first and then turns the points out of the plane.
  std::vector<PointRecord> before(p, p + kPoints);
  const auto old = [&](int i) { return before[static_cast<std::size_t>(i)]; };
  const double r = Distance2(old(1), old(0));
  const auto dot = [](const PointRecord& a0, const PointRecord& a1, const PointRecord& b0, const PointRecord& b1) {
    return (a1.x - a0.x) * (b1.x - b0.x) + (a1.y - a0.y) * (b1.y - b0.y);
  };
  // An extension line (first, second) of the leg ending at arc end `end`,
  // kept at its old distances from that end and on its old side.
  const auto replaceExtension = [&](int end, int first, int second) {
    // The sign of the product tells on which side of the arc end the point lay. With the apex at
    // 0, the end at 10 and the point at 8 it is 10 * -2, so the side is -1 and the distance 2; on
    // the new leg the point again lands 2 short of the end.
    const double sideFirst = dot(old(0), old(end), old(end), old(first)) < 0.0 ? -1.0 : 1.0;
    const double sideSecond = dot(old(0), old(end), old(end), old(second)) < 0.0 ? -1.0 : 1.0;
    const double dFirst = Distance2(old(end), old(first));
    const double dSecond = Distance2(old(end), old(second));
    const double leg = Distance2(p[0], p[end]);
    if (!(leg > 0.0)) return;
    const double ux = (p[end].x - p[0].x) / leg, uy = (p[end].y - p[0].y) / leg;
    p[first].x = p[end].x + ux * dFirst * sideFirst;
    p[first].y = p[end].y + uy * dFirst * sideFirst;
    p[second].x = p[end].x + ux * dSecond * sideSecond;
    p[second].y = p[end].y + uy * dSecond * sideSecond;
  };
  const auto undo = [&] { RotatePointsFromPlane(p, kPoints, rotation, 1, 0.0); };
  const auto refuse = [&] {
    std::copy(before.begin(), before.end(), p);
    undo();
    return 0;
  };
  // Moves two points along their own lines away from their arc ends.
  const auto slide = [&](int a, int endA, int b, int endB, double t) {
    // Both legs get the same t, each along its own direction, so their extension lines change
    // alike. A point lying on its arc end has no direction and stays.
    const Unit ua = UnitOf(p[endA], p[a]);
    const Unit ub = UnitOf(p[endB], p[b]);
    if (ua.valid) ShiftAlong(p[a], ua, t);
    if (ub.valid) ShiftAlong(p[b], ub, t);
  };
  switch (m) {
    case 0:
      // The apex has to be moved first, because the rays are drawn from it. The arc ends go onto
      // the rays through their old places at the old radius, so the angle changes and the radius
      // does not.
      TakePlace(p[0], newPos);
      OnRay(p[1], p[0], old(1), r);
      OnRay(p[2], p[0], old(2), r);
      replaceExtension(1, 3, 4);
      replaceExtension(2, 5, 6);
      break;
    case 1:
    case 2:
      TakePlace(p[m], newPos);
      // Only the direction of the target counts: with a radius of 10, a target 25 away from the
      // apex still puts the arc end at 10.
      OnRay(p[m], p[0], newPos, r);
      if (m == 1) replaceExtension(1, 3, 4);
      else replaceExtension(2, 5, 6);
      break;
    case 3:
    case 4:
    case 5:
    case 6: {
      const int end = (m == 3 || m == 4) ? 1 : 2;
      const Unit u = UnitOf(p[end], p[m]);
      if (!u.valid) return refuse();
      // The drag is measured along the grabbed extension line, positive away from the arc end.
      // Points 3 and 5 slide as one pair, 4 and 6 as the other.
      const double t = Along(p[m], newPos, u);
      if (m == 3 || m == 5) slide(3, 1, 5, 2, t);
      else slide(4, 1, 6, 2, t);
      break;
    }
    case 7: {
      const double dx = newPos.x - p[7].x, dy = newPos.y - p[7].y;
      Shift(p[7], dx, dy, 0.0);
      Shift(p[8], dx, dy, 0.0);
      break;
    }
    case 8: {
      // Grabbing the text top changes the radius: the drag along the ray from the apex through
      // point 8 is added to both arc ends. A point lying on the apex gives no ray, so the move is
      // refused before anything changes.
      if (Distance2(p[8], p[0]) == 0.0 || Distance2(p[1], p[0]) == 0.0 || Distance2(p[2], p[0]) == 0.0)
        return refuse();
      const Unit u = UnitOf(p[0], p[8]);
      const double t = Along(p[8], newPos, u);
      OnRay(p[1], p[0], p[1], Distance2(p[1], p[0]) + t);
      OnRay(p[2], p[0], p[2], Distance2(p[2], p[0]) + t);
      break;
    }
    default: return refuse();
  }
  const double a1 = VectorAngle(p[1].x - p[0].x, p[1].y - p[0].y, nullptr);
  const double a2 = VectorAngle(p[2].x - p[0].x, p[2].y - p[0].y, nullptr);
  double sweep = SweepAngle(a1, a2, nullptr) * kDegreesPerRadian;
  // A full turn folds to 0 and is then refused by the least-angle test below.
  if (sweep >= 360.0) sweep -= 360.0;
  if (std::fabs(sweep) < kLeastAngle) return refuse();
  // A grab of point 7 has already placed the text by hand, so the correction is left out for it.
  if (m != 7) {
    // The text keeps its place beside the middle of the dimension arc.
    const auto middleOf = [](const PointRecord& c, const PointRecord& e1, const PointRecord& e2) {
      const double b1 = VectorAngle(e1.x - c.x, e1.y - c.y, nullptr);
      const double b2 = VectorAngle(e2.x - c.x, e2.y - c.y, nullptr);
      // Half the sweep is added to the first angle, rather than averaging the two angles, which
      // would go wrong where the arc crosses the zero direction. With radius 10, a first angle of
      // 0 and a sweep of 90 degrees the middle is at about (7.07, 7.07).
      const double mid = b1 + SweepAngle(b1, b2, nullptr) / 2.0;
      const double radius = Distance2(c, e1);
      PointRecord at = c;
      at.x += radius * std::cos(mid);
      at.y += radius * std::sin(mid);
      return at;
    };
    const PointRecord was = middleOf(old(0), old(1), old(2));
    const PointRecord now = middleOf(p[0], p[1], p[2]);
    Shift(p[7], now.x - was.x, now.y - was.y, 0.0);
    Shift(p[8], now.x - was.x, now.y - was.y, 0.0);
  }
  if (!preview) {
    undo();
    return 1;
  }
  std::string printed;
  FormatAngle(printed, sweep, ~m_nTextFormat, m_nPrecision);
  const double h = Distance3(p[7], p[8]);
  const double width = StoredTextWidths(ComposeStoredText(printed), h, k);
  // The points leave the plane coordinates before drawing, because the lines, the arc and the
  // frame are drawn from drawing coordinates.
  undo();
  DrawLine(dc, m_pView, p[3], p[4]);
  DrawLine(dc, m_pView, p[5], p[6]);
  PointRecord arc[64] = {p[0], p[1], p[2]};
  DrawCircleEntity(dc, m_pView, arc, 3, kArcStepsPerPi);
  DrawMovedTextFrame(dc, p, kPoints, p[7], p[8], width);
  return 1;
}

// ---- linear -------------------------------------------------------------------

namespace {

// The plane of a linear dimension that is not free-form: that of points 6
// to 11, searched again with point 10 raised in y, then in x as well. The
// raise is on a copy: the stored text point never keeps it.
bool LinearPlane(const PointRecord* p, PlaneRotation* rotation) {
  PointRecord q[6] = {p[6], p[7], p[8], p[9], p[10], p[11]};
  if (PolygonPlaneRotation(q, 6, rotation, 1)) return true;
  // Points on one line span no plane. A line along y stays straight after the raise in y, and the
  // further raise in x then takes point 10 off it.
  q[4].y += kPlaneRaise;
  if (PolygonPlaneRotation(q, 6, rotation, 1)) return true;
  q[4].x += kPlaneRaise;
  return PolygonPlaneRotation(q, 6, rotation, 1) != 0;
}

}  // namespace

int CHVDim::MoveLinearPoint(platform::DeviceContext* dc, PointRecord* p, PointRecord oldPos, PointRecord newPos,
                            int preview, int& count, std::string&) {
  // Roles of the twelve points: 0 and 1 are measured, 2-3 and 4-5 are their extension lines, 6-7
  // and 8-9 the halves of the dimension line with the outer ends at 7 and 9, 10 and 11 the base
  // and top of the text.
  constexpr int kPoints = 12;
  if (count < kPoints) return 0;
  // Unlike the angular kind, the copy holds drawing coordinates, so refuse needs no turning back.
  // It must therefore not be called while the points are rotated.
  const std::vector<PointRecord> before(p, p + kPoints);
  const auto old = [&](int i) { return before[static_cast<std::size_t>(i)]; };
  const int m = MatchPoint(p, kPoints, oldPos);
  const double k = DimToleranceSizeAt(m_szText, kLinDigits, 0.5);
  const bool freeForm = m_szText.size() > kLinMode && m_szText[kLinMode] == '+';
  m_nPrecision = DimSettingValue(m_szText, kLinPrecision, 3);
  m_nTextFormat = DimSettingValue(m_szText, kLinFormat, 0);
  const int column = DimSettingValue(m_szText, kLinColumn, 0);
  const int linePosition = DimSettingValue(m_szText, kLinLinePosition, 0);
  const char letter = CutOptionalFields();
  m_nTextAlignment = letter == 'C' ? 1 : letter == 'R' ? 2 : 0;
  const double h = Distance3(p[10], p[11]);
  PlaneRotation rotation{};
  const auto findPlane = [&] {
    return freeForm ? PolygonPlaneRotation(p, kPoints, &rotation, 1) != 0 : LinearPlane(p, &rotation);
  };
  const auto refuse = [&] {
    std::copy(before.begin(), before.end(), p);
    return 0;
  };
  CHALVApp* app = HalvApp();
  bool lineRecomputed = false;  // the extension lines and halves moved
  bool measuredMoved = false;

  switch (m) {
    case 6:
    case 8: {
      const int outer = m == 6 ? 7 : 9;
      if (Distance3(old(m), old(outer)) < kInnerEndLength) return refuse();
      const Unit u = UnitOf(old(outer), old(m));
      // The inner end is set anew from its outer end along the old direction of the half. With the
      // outer end at x = 0, the inner at 4 and a target of (6,3), it goes to 6.
      const double t = Along(p[outer], newPos, u);
      p[m] = p[outer];
      ShiftAlong(p[m], u, t);
      break;
    }
    case 10:
    case 11: {
      if (!findPlane()) return refuse();
      RotatePointsToPlane(p + 6, 6, rotation, 1, 0.0);
      PointRecord to = newPos;
      RotatePointToPlane(&to, rotation);
      // The shift is taken in plane coordinates and only in x and y, so the text cannot be dragged
      // out of the dimension's plane.
      const double dx = to.x - p[m].x, dy = to.y - p[m].y;
      Shift(p[10], dx, dy, 0.0);
      Shift(p[11], dx, dy, 0.0);
      RotatePointsFromPlane(p + 6, 6, rotation, 1, 0.0);
      break;
    }
    case 2:
    case 4: {
      const Unit u2 = UnitOf(old(0), old(2));
      const Unit u4 = UnitOf(old(1), old(4));
      if (!u2.valid || !u4.valid) return refuse();
      // One distance serves both extension lines, so their gaps to the measured points change by
      // the same amount; a positive t widens them.
      const double t = Along(p[m], newPos, m == 2 ? u2 : u4);
      ShiftAlong(p[2], u2, t);
      ShiftAlong(p[4], u4, t);
      break;
    }
    case 3:
    case 5:
    case 7:
    case 9: {
      // This move does not use the rotation itself; it only requires that a plane can be found.
      if (!findPlane()) return refuse();
      const Unit u = UnitOf(old(0), old(7));
      if (!u.valid) return refuse();
      const double t = Along(p[m], newPos, u);
      // The dimension line, the text and the far ends of the extension lines move together along
      // the extension direction. Points 0, 1, 2 and 4 stay, so the measured length is unchanged.
      for (int i : {3, 5, 6, 7, 8, 9, 10, 11}) ShiftAlong(p[i], u, t);
      lineRecomputed = true;
      break;
    }
    default: {
      // A measured point (0 or 1; 0 also stands for a grab that matched none).
      const int measured = m == 1 ? 1 : 0;
      // These three pick the points on the grabbed side: the start and the far end of its
      // extension line, and the outer end of its half of the dimension line.
      const int gap = measured == 0 ? 2 : 4;
      const int over = measured == 0 ? 3 : 5;
      const int outer = measured == 0 ? 7 : 9;
      if (freeForm) {
        if (!PolygonPlaneRotation(p, kPoints, &rotation, 1)) return refuse();
        if (app) app->m_dimStyle.m_wDimLineType = kAutomaticAlignment;
        const double d2 = Distance3(old(0), old(2)), d7 = Distance3(old(0), old(7)), d3 = Distance3(old(0), old(3));
        const double d4 = Distance3(old(1), old(4)), d9 = Distance3(old(1), old(9)), d5 = Distance3(old(1), old(5));
        RotatePointsToPlane(p, kPoints, rotation, 1, 0.0);
        PointRecord to = newPos;
        RotatePointToPlane(&to, rotation);
        // The angle from the measured line to the extension lines has to be taken before the point
        // moves; added to the new direction, it keeps the dimension parallel to its points. If it
        // was 90 degrees and the measured line turns to 30, the extension lines run at 120.
        const double s = SweepAngle(VectorAngle(p[1].x - p[0].x, p[1].y - p[0].y, nullptr),
                                    VectorAngle(p[7].x - p[0].x, p[7].y - p[0].y, nullptr), nullptr);
        TakePlace(p[measured], to);
        const double a = VectorAngle(p[1].x - p[0].x, p[1].y - p[0].y, nullptr) + s;
        // Each dependent point goes back to its old distance from its measured point, along the
        // new extension direction and at that point's depth.
        const auto put = [&](int i, int from, double d) {
          p[i].x = p[from].x + d * std::cos(a);
          p[i].y = p[from].y + d * std::sin(a);
          p[i].z = p[from].z;
        };
        put(2, 0, d2);
        put(7, 0, d7);
        put(3, 0, d3);
        put(4, 1, d4);
        put(9, 1, d9);
        put(5, 1, d5);
        RotatePointsFromPlane(p, kPoints, rotation, 1, 0.0);
      } else {
        const double g = Distance3(old(measured), old(gap));
        const double o = Distance3(old(over), old(outer));
        const bool alongX = std::fabs(old(7).y - old(9).y) <= kAxisTolerance &&
                            std::fabs(old(7).z - old(9).z) <= kAxisTolerance;
        const bool alongY = !alongX && std::fabs(old(7).x - old(9).x) <= kAxisTolerance &&
                            std::fabs(old(7).z - old(9).z) <= kAxisTolerance;
        // Only the coordinate along the dimension line follows the target, so the line keeps its
        // place. For a line at y = 20 and a target of (60,5) the outer end becomes (60,20) and the
        // length below is 15; with a gap of 1 and an overshoot of 2 the extension line runs from y
        // = 6 to y = 22.
        if (alongX) p[outer].x = newPos.x;
        else if (alongY) p[outer].y = newPos.y;
        else p[outer].z = newPos.z;
        TakePlace(p[measured], newPos);
        const double len = Distance3(p[outer], p[measured]);
        // With the measured point on its outer end the extension line would have no direction to
        // be rebuilt along.
        if (!(len > kLeastMeasured)) return refuse();
        // The whole record is copied, w included; MoveDimensionPoint puts the stored w back before
        // the points are written.
        p[gap] = p[measured];
        p[over] = p[measured];
        const Unit u = UnitOf(p[measured], p[outer]);
        ShiftAlong(p[gap], u, g);
        ShiftAlong(p[over], u, o + len);
        if (!findPlane()) return refuse();
        // The style is touched only after the last refusal on this path, but in a preview too.
        if (app) app->m_dimStyle.m_wDimLineType = kAutomaticAlignment;
      }
      measuredMoved = true;
      lineRecomputed = true;
      break;
    }
  }

  const double unit = m_pDoc && m_pDoc->m_dDrawingUnit != 0.0 ? m_pDoc->m_dDrawingUnit : 1.0;
  // The printed value is the distance between the outer ends of the dimension line, not between
  // the measured points, which can differ when the extension direction is fixed.
  const double length = Distance3(p[7], p[9]);
  std::string printed;
  FormatLength(length / unit, m_nTextFormat, m_nPrecision, printed);
  const double width = StoredTextWidths(ComposeStoredText(printed), h, k);
  if (measuredMoved) {
    // The text goes with the middle of the dimension line; the inner ends
    // keep their share of the line, and a centred text on the line opens
    // its gap anew for the new value.
    const double oldLength = Distance3(old(7), old(9));
    // For example, a half of 40 on an old line of 100 has a share of 0.4 and becomes 60 on a line
    // of 150. An old line without length gives 0, which puts the inner ends on the outer ones.
    const double f6 = oldLength > 0.0 ? Distance3(old(6), old(7)) / oldLength : 0.0;
    const double f8 = oldLength > 0.0 ? Distance3(old(8), old(9)) / oldLength : 0.0;
    const Unit u = UnitOf(p[7], p[9]);
    p[6] = p[7];
    p[8] = p[9];
    if (u.valid) {
      ShiftAlong(p[6], u, f6 * length);
      ShiftAlong(p[8], u, -f8 * length);
    }
    const double dx = (p[7].x + p[9].x - old(7).x - old(9).x) / 2.0;
    const double dy = (p[7].y + p[9].y - old(7).y - old(9).y) / 2.0;
    const double dz = (p[7].z + p[9].z - old(7).z - old(9).z) / 2.0;
    Shift(p[10], dx, dy, dz);
    Shift(p[11], dx, dy, dz);
    if (letter == 'C' && column == 0 && linePosition == 0) {
      // The line opens only if the text and one text height on either side fit. With length 100,
      // height 3 and width 20, 100 exceeds 26 and each half becomes 40 - 3 = 37, leaving a gap of
      // 26. Otherwise both halves have no length, and a later grab of an inner end is refused.
      const bool open = length > 2.0 * h + width;
      p[6] = p[7];
      p[8] = p[9];
      if (open && u.valid) {
        const double e = (length - width) / 2.0 - h;
        ShiftAlong(p[6], u, e);
        ShiftAlong(p[8], u, -e);
      }
    }
  }
  if (!preview) return 1;
  // Only the lines touched by the grab are drawn; a grab of the text draws just its frame, which
  // follows in each case.
  if (lineRecomputed) {
    DrawLine(dc, m_pView, p[2], p[3]);
    DrawLine(dc, m_pView, p[4], p[5]);
    DrawLine(dc, m_pView, p[6], p[7]);
    DrawLine(dc, m_pView, p[8], p[9]);
  } else if (m == 6 || m == 8) {
    DrawLine(dc, m_pView, p[m], p[m == 6 ? 7 : 9]);
  } else if (m == 2 || m == 4) {
    DrawLine(dc, m_pView, p[2], p[3]);
    DrawLine(dc, m_pView, p[4], p[5]);
  }
  const PointRecord plane[4] = {p[7], p[9], p[10], p[11]};
  DrawMovedTextFrame(dc, plane, 4, p[10], p[11], width);
  return 1;
}

// ---- the callers' entry ---------------------------------------------------------

bool DimensionMovesPoints(unsigned type) {
  // A wider list than the switch in MoveDefiningPoint: it also takes in the two progressive kinds,
  // which MoveDimensionPoint handles by their own methods.
  return type == kDimAngularType || type == kDimLinearType || type == kDimCoordinateType || type == kDimChamferType ||
         type == kDimArcType || type == kDimRadialType || type == kDimProgressiveType ||
         type == kDimRadiusProgressiveType;
}

// Works on a copy of the entity's points and writes to the document only at the end, and only when
// not previewing; the two progressive kinds are handed over whole before that. A result of 0 means
// that the move was not carried out.
int MoveDimensionPoint(CHALVDoc& doc, CHALVView* view, std::int32_t entity, const PointRecord& from,
                       const PointRecord& to, platform::DeviceContext* dc, int preview) {
  if (entity < 0 || entity >= doc.GetEntityCount()) return 0;
  EntityRecord record{};
  doc.GetEntityRecord(entity, record);
  if (!DimensionMovesPoints(record.entityType) || record.firstPoint < 0) return 0;
  const std::int32_t stored = record.pointCount;
  // The room beyond the stored count is for kinds that rebuild the dimension with more points; the
  // count that comes back is checked against this size.
  std::vector<PointRecord> points(static_cast<std::size_t>(stored) + kDimExpansionRoom);
  std::int32_t n = 0;
  doc.GetEntityPoints(entity, points.data(), n, stored);
  if (n != stored) return 0;
  std::string text;
  doc.GetEntityTextCString(entity, text);
  std::vector<double> storedW(static_cast<std::size_t>(stored));
  // Kept aside because the moves overwrite whole records and may leave another point's w in them.
  for (std::int32_t i = 0; i < stored; ++i) storedW[static_cast<std::size_t>(i)] = points[static_cast<std::size_t>(i)].w;
  CHVDim dim(&doc, view, text, &record);
  // A progressive member rebuilds its whole chain in the document.
  if (record.entityType == kDimProgressiveType)
    return dim.MoveProgressivePoint(dc, entity, points.data(), from, to, preview, n, text);
  if (record.entityType == kDimRadiusProgressiveType)
    return n >= kRadiusProgressivePoints ? dim.MoveRadiusProgressivePoint(dc, entity, points.data(), from, to, preview)
                                         : 0;
  int count = n;
  const int moved = dim.MoveDefiningPoint(dc, points.data(), from, to, preview, count, text);
  if (!moved || preview) return moved;
  // A kind that rebuilds the whole dimension may come back with another
  // count: the entity gets a run of that length first, so that the points
  // never run into the next entity's.
  if (count < 1 || count > static_cast<int>(points.size())) return 0;
  if (count != stored && !ResizeEntityPointRun(doc, entity, count)) return 0;
  // Every point the entity had keeps its stored w (the point selection's mark).
  for (int i = 0; i < std::min<int>(count, stored); ++i)
    points[static_cast<std::size_t>(i)].w = storedW[static_cast<std::size_t>(i)];
  // The first point is asked for again, since the record was read before the run could be resized.
  if (!doc.PutPoints(points.data(), count, doc.GetEntityFirstPoint(entity), 1)) return 0;
  std::string storedText;
  doc.GetEntityTextCString(entity, storedText);
  // The string is written only if a kind changed it and the entity has one; the coordinate,
  // angular and linear kinds leave text alone.
  if (text != storedText && record.stringId > 0) doc.PutString(text, record.stringId);
  doc.UpdateEntityExtents(entity, 1);
  return 1;
}
