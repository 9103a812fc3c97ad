// The placement of array copies shared by the array commands and previews.

#include "core/arrayplacement.h"

#include <cmath>
#include <cstdlib>

namespace {

// A full turn in degrees, and the distance of the axis end along an axis.
constexpr double kFullTurnDegrees = 360.0;
constexpr double kAxisLength = 10.0;

}  // namespace

CircularArrayStepping CircularArraySteps(const CircularArraySettings& settings) {
  CircularArrayStepping s;
  const double span = static_cast<double>(settings.spanDegrees);
  // A full turn without a climb keeps N steps, so that the last step lands
  // on the source and the N - 1 copies fill the turn.
  s.steps = settings.copies;
  // For example, 4 copies over 360 degrees keep 4 steps of 90, while 4 copies over 180 degrees
  // take 3 steps of 60, so the last copy lands on the end of the span. A full turn with a climb
  // also takes 3 steps, and its last copy ends a climb away from the source.
  if (s.steps > 1 && (settings.verticalOffset != 0.0f || std::fabs(span) < kFullTurnDegrees)) --s.steps;
  // Settings of 0 or 1 copies still give one step, which keeps the two divisions below from
  // dividing by zero.
  if (s.steps < 1) s.steps = 1;
  s.angleStep = -(span * kHalfTurn / 180.0) / s.steps;
  double offset = settings.verticalOffset;
  // The Z axis turns the opposite way to the other choices and alone honours zDownwards.
  if (settings.axis == kArrayAxisZ) {
    s.angleStep = -s.angleStep;
    if (settings.zDownwards) offset = -offset;
  }
  s.riseStep = offset / s.steps;
  return s;
}

bool CircularArrayAxisPoints(std::int32_t axis, const PointRecord* entered, std::int32_t count, PointRecord& start,
                             PointRecord& end) {
  // The line choice (4) is refused here with start and end untouched; the refusal for a missing
  // second point comes after both were set.
  if (count < 1 || axis < kArrayAxisX || axis > kArrayAbout2Points) return false;
  start = entered[0];
  end = start;
  switch (axis) {
    case kArrayAxisX: end.x += kAxisLength; break;
    case kArrayAxisY: end.y += kAxisLength; break;
    case kArrayAxisZ: end.z += kAxisLength; break;
    default:
      if (count < 2) return false;
      end = entered[1];
      if (end.x == start.x && end.y == start.y && end.z == start.z) end.y += kAxisLength;
      break;
  }
  return true;
}

RevolveFrame::RevolveFrame(const PointRecord& handle, const PointRecord& axisStart, const PointRecord& axisEnd,
                           const CircularArrayStepping& stepping)
    : handle_(handle), axisStart_(axisStart), stepping_(stepping) {
  // The rotation has to be filled first, since the next two calls turn the member copies with it.
  // Radius and start angle are then measured square to the axis.
  PlaneRotationFromPoints(axisStart, axisEnd, &rotation_, 0);
  RotatePointToPlane(&handle_, rotation_);
  RotatePointToPlane(&axisStart_, rotation_);
  const double dx = handle_.x - axisStart_.x;
  const double dy = handle_.y - axisStart_.y;
  radius_ = std::sqrt(dx * dx + dy * dy);
  VectorAngle(dx, dy, &startAngle_);
}

PointRecord RevolveFrame::Target(std::int32_t k) const {
  const double angle = startAngle_ + k * stepping_.angleStep;
  PointRecord t = handle_;
  t.x = axisStart_.x + radius_ * std::cos(angle);
  t.y = axisStart_.y + radius_ * std::sin(angle);
  // Only the climb goes into z, not the handle's height, because MoveRevolvedPoint adds it to the
  // height each point already has.
  t.z = k * stepping_.riseStep;
  return t;
}

void RevolveFrame::Turn(std::int32_t k, bool keepPerpendicular, double& sine, double& cosine) const {
  // Sine 0 and cosine 1 make MoveRevolvedPoint a plain shift, so the copy keeps the source's
  // orientation.
  if (!keepPerpendicular) {
    sine = 0.0;
    cosine = 1.0;
    return;
  }
  sine = std::sin(k * stepping_.angleStep);
  cosine = std::cos(k * stepping_.angleStep);
}

void MoveRevolvedPoint(PointRecord& p, const PointRecord& handle, const PointRecord& target, double sine,
                       double cosine, const PlaneRotation& rotation) {
  RotatePointToPlane(&p, rotation);
  // Handle and target must already be in the frame. Both differences are taken before p.x is
  // overwritten; a quarter turn puts a point 1 along x from the handle 1 along y from the target.
  const double dx = p.x - handle.x;
  const double dy = p.y - handle.y;
  p.x = dx * cosine - dy * sine + target.x;
  p.y = dy * cosine + dx * sine + target.y;
  p.z = p.z + target.z;
  RotatePointFromPlane(&p, rotation);
}

std::vector<PointRecord> LinearCopyTargets(const PointRecord& a, const PointRecord& b, const PointRecord& c,
                                           std::int32_t n) {
  const double dx = c.x - b.x, dy = c.y - b.y, dz = c.z - b.z;
  PointRecord t = b;
  // With A = B = 0, C = 5 and n = 3 the targets are 5 and 10; with A = 0, B = 5 and C = 7 they are
  // 5, 7 and 9.
  if (b.x == a.x && b.y == a.y && b.z == a.z) {
    t = c;
    --n;
  }
  std::vector<PointRecord> targets;
  if (n > 0) targets.reserve(static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) {
    targets.push_back(t);
    t.x += dx;
    t.y += dy;
    t.z += dz;
  }
  return targets;
}

void TranslatePointList(PointRecord* points, std::int32_t count, const PointRecord& from, const PointRecord& to) {
  // The shift is fixed before the loop, so from or to may itself be one of the points.
  const double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
  for (std::int32_t i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
    points[i].z += dz;
  }
}
