#pragma once
// Where the copies of an array go: the steps of a revolved array, the frame
// its copies revolve in, and the targets of a line of copies. The array
// commands and their previews both place copies through these, so a preview
// shows exactly the points the command makes.

#include <cstdint>
#include <vector>

#include "core/plane.h"
#include "core/records.h"

// Axis choices of the revolved array.
enum CircularArrayAxis : std::int32_t {
  kArrayAxisX = 0,
  kArrayAxisY = 1,
  kArrayAxisZ = 2,
  kArrayAbout2Points = 3,
  kArrayAboutLine = 4,
};

// The settings of a revolved array as the command and its preview read them.
struct CircularArraySettings {
  std::int32_t copies = 3;  // the source included
  float spanDegrees = 360.0f;
  float verticalOffset = 0.0f;  // drawing units: the climb of the last copy
  std::int32_t axis = kArrayAxisX;
  bool keepPerpendicular = false;
  // The drawing's z runs downwards ("CoordSystem" 1): a climb along the Z
  // axis is reversed.
  bool zDownwards = false;
};

// How the span is divided: steps of angleStep radians, each rising by
// riseStep along the axis.
struct CircularArrayStepping {
  std::int32_t steps = 1;
  double angleStep = 0.0;
  double riseStep = 0.0;
};
CircularArrayStepping CircularArraySteps(const CircularArraySettings& settings);

// The axis of the X, Y, Z and two-point choices through the first entered
// point: 10 along the axis, or to the second entered point (10 along y when
// both are at one place). False for another choice or without the points.
bool CircularArrayAxisPoints(std::int32_t axis, const PointRecord* entered, std::int32_t count, PointRecord& start,
                             PointRecord& end);

// The frame the copies revolve in: the axis turned onto +z, with the handle
// point and the axis start in that frame.
class RevolveFrame {
 public:
  RevolveFrame(const PointRecord& handle, const PointRecord& axisStart, const PointRecord& axisEnd,
               const CircularArrayStepping& stepping);

  const PlaneRotation& Rotation() const { return rotation_; }
  // The handle point in the frame.
  const PointRecord& Handle() const { return handle_; }
  // Where copy k puts the handle point, in the frame.
  PointRecord Target(std::int32_t k) const;
  // The turn of copy k: its own angle with keepPerpendicular, none without.
  void Turn(std::int32_t k, bool keepPerpendicular, double& sine, double& cosine) const;

 private:
  PlaneRotation rotation_{};
  PointRecord handle_{};
  PointRecord axisStart_{};
  double radius_ = 0.0;
  double startAngle_ = 0.0;
  CircularArrayStepping stepping_;
};

// A world point moved as a revolved copy moves it: into the frame, turned
// about the handle, put at the target, and back.
void MoveRevolvedPoint(PointRecord& p, const PointRecord& handle, const PointRecord& target, double sine,
                       double cosine, const PlaneRotation& rotation);

// The targets of n copies in a line from A through B along C - B: the copy
// at T is the source moved by T - A. When B is A the source is the first
// item, so the copies start at C and are n - 1.
std::vector<PointRecord> LinearCopyTargets(const PointRecord& a, const PointRecord& b, const PointRecord& c,
                                           std::int32_t n);

// Adds (to - from) to the x, y and z of every point.
void TranslatePointList(PointRecord* points, std::int32_t count, const PointRecord& from, const PointRecord& to);
