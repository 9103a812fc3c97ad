/*
 * Moves a point that follows the entered points onto the line or distance locked in the main
 * frame. CurrentPointLockSettings gathers the frame's word and values, the drawing unit and the
 * angle convention into one struct; ApplyPointConstraints reads that struct and the last one or
 * two entered points and changes x and y in place. Horizontal and vertical are handled first, then
 * the angle modes through OntoAngle, then a bare fixed distance. Nothing is kept between calls, so
 * equal settings and points give equal results.
 */
#include "view/pointlocks.h"

#include <cmath>

#include "app/halvapp.h"
#include "core/plane.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"

namespace {

constexpr double kPi = 3.1415926535898;
constexpr double kQuarterTurn = 1.5707963267949;
// Below this a fixed distance has no direction to go in.
constexpr double kShortestDirection = 0.0001;

// The fixed angles of the word's angle modes, in radians; 0 for the others.
double FixedAngle(std::uint32_t mode) {
  switch (mode) {
    case kConstraint30: return 0.5235987755983;
    case kConstraint45: return 0.78539816339745;
    case kConstraint60: return 1.0471975511966;
    case kConstraint120: return 2.0943951023932;
    case kConstraint135: return 2.35619449019235;
    case kConstraint150: return 2.6179938779915;
    default: return 0.0;
  }
}

bool IsFixedAngleMode(std::uint32_t mode) {
  return mode == kConstraint30 || mode == kConstraint45 || mode == kConstraint60 || mode == kConstraint120 ||
         mode == kConstraint135 || mode == kConstraint150;
}

bool IsPreviousSegmentMode(std::uint32_t mode) {
  return mode == kConstraintPreviousPlusOffset || mode == kConstraintPreviousMinusOffset ||
         mode == kConstraintPreviousAngle;
}

double Distance3D(const PointRecord& a, const PointRecord& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The point onto the line through last at the angle; with a fixed distance
// onto the point of that line at the distance, on the side of the foot.
void OntoAngle(const PointRecord& last, double angle, double length, bool fixed, double distance,
               PointRecord& point) {
  const double c = std::cos(angle), s = std::sin(angle);
  double footX = last.x, footY = last.y;
  // The segment only gives the line its direction. The returned status is not used, and because
  // the foot starts at last, the point ends there if the projection writes no foot.
  ProjectPointOnSegment2D(last.x, last.y, last.x + length * c, last.y + length * s, point.x, point.y, &footX,
                          &footY);
  point.x = footX;
  point.y = footY;
  if (!fixed) return;
  // The sign of the dot product tells on which side of last the foot lies, so the line can be
  // followed both ways. With distance 10 at 30 degrees, a foot behind last gives last minus (8.66,
  // 5).
  const bool ahead = (footX - last.x) * c + (footY - last.y) * s > 0.0;
  const double sign = ahead ? 1.0 : -1.0;
  point.x = last.x + sign * distance * c;
  point.y = last.y + sign * distance * s;
}

}  // namespace

bool ApplyPointConstraints(const PointLockSettings& settings, const PointRecord* entered, int enteredCount,
                           PointRecord& point) {
  if (!entered || enteredCount < 1) return false;
  const PointRecord& last = entered[enteredCount - 1];
  const PointRecord* previous = enteredCount >= 2 ? &entered[enteredCount - 2] : nullptr;
  // With the distance bit removed, the rest must equal exactly one mode: 0x8001 is horizontal with
  // a fixed distance. Two mode bits together match no branch and return false further down.
  const std::uint32_t mode = settings.constraintWord & ~kConstraintFixedDistanceBit;
  const bool fixed = (settings.constraintWord & kConstraintFixedDistanceBit) != 0;
  const double d = settings.fixedDistance * settings.unitScale;

  if (mode == kConstraintHorizontal) {
    // Only the side of last counts, not how far away the point is: with last.x 5 and d 10, a point
    // at x 3 goes to -5. A point level with last goes to the plus side.
    if (fixed) point.x = point.x < last.x ? last.x - d : last.x + d;
    point.y = last.y;
    return true;
  }
  if (mode == kConstraintVertical) {
    if (fixed) point.y = point.y < last.y ? last.y - d : last.y + d;
    point.x = last.x;
    return true;
  }
  if (IsFixedAngleMode(mode) || mode == kConstraintCustomAngle || IsPreviousSegmentMode(mode)) {
    if (IsPreviousSegmentMode(mode) && !previous) return false;
    const double length = fixed ? d : Distance3D(last, point);
    double offset = settings.offsetAngleDegrees * kPi / 180.0;
    // Geographic angles grow clockwise, so an offset changes its sign.
    if (settings.geographicAngle) offset = -offset;
    double angle = 0.0;
    if (IsPreviousSegmentMode(mode)) {
      // Taken from last back towards previous, so an offset of 0 gives the line of the previous
      // segment itself.
      angle = VectorAngle(previous->x - last.x, previous->y - last.y, nullptr);
      if (mode == kConstraintPreviousPlusOffset) angle += offset;
      if (mode == kConstraintPreviousMinusOffset) angle -= offset;
    } else {
      angle = mode == kConstraintCustomAngle ? settings.customAngleDegrees * kPi / 180.0 : FixedAngle(mode);
      // Turns a clockwise angle from +y into a counterclockwise one from +x: 30 degrees becomes
      // 60. Previous-segment angles come from coordinates and need no such step.
      if (settings.geographicAngle) angle = kQuarterTurn - angle;
    }
    OntoAngle(last, angle, length, fixed, d, point);
    return true;
  }
  if (mode != 0 || !fixed) return false;
  double dx = point.x - last.x, dy = point.y - last.y, dz = point.z - last.z;
  double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // A point still on last has no direction of its own, so the previous segment is continued:
  // previous (0, 0), last (3, 4) and d 10 give (9, 12).
  if (length < kShortestDirection && previous) {
    dx = last.x - previous->x;
    dy = last.y - previous->y;
    dz = last.z - previous->z;
    length = std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  if (length < kShortestDirection) return false;
  point.x = last.x + dx / length * d;
  point.y = last.y + dy / length * d;
  return true;
}

PointLockSettings CurrentPointLockSettings(const CHALVDoc& document) {
  PointLockSettings settings;
  settings.unitScale = document.m_dDrawingUnit;
  // Without a main frame the word stays 0, and ApplyPointConstraints then leaves the point alone.
  if (const CMainFrame* frame = AppMainFrame()) {
    const CMainFrame::PointConstraints& c = frame->m_pointConstraints;
    settings.constraintWord = c.modes;
    settings.customAngleDegrees = c.fixedAngle;
    settings.offsetAngleDegrees = c.angleOffset;
    settings.fixedDistance = c.fixedDistance;
  }
  if (const CHALVApp* app = HalvApp()) settings.geographicAngle = app->m_nGeographicAngle != 0;
  return settings;
}
