#pragma once
// Typed points: the values the Point XYZ, Point Relative and Point Polar
// commands collect, the arithmetic that makes world points of them, and the
// prompter that asks the user for them (the program's dialogs, or a test's).

#include <cstdint>

#include "core/records.h"

enum PolarPlane : std::int32_t { kPolarPlaneXY = 0, kPolarPlaneYZ = 1, kPolarPlaneXZ = 2 };
enum RelativeBase : std::int32_t { kRelativeToCursor = 0, kRelativeToLastPoint = 1 };

// Where a relative or polar point may start from: what the dialog offers.
struct PointBaseChoice {
  std::int32_t relativeTo = kRelativeToCursor;
  bool noCursorBase = false;  // no cursor position to start from
  bool noLastPoint = false;   // the command has no entered point
  bool originOnly = false;    // neither: the base is the drawing origin
};

// Lengths in drawing units, angles in degrees.
struct PointXyzEntry {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  bool moveOnly = false;
  bool twoD = false;  // Z is fixed (disabled)
};
struct PointRelativeEntry {
  double dx = 0.0;
  double dy = 0.0;
  double dz = 0.0;
  bool moveOnly = false;
  bool twoD = false;
  PointBaseChoice base;
};
struct PointPolarEntry {
  double angle = 0.0;
  double distance = 1.0;
  bool moveOnly = false;
  std::int32_t plane = kPolarPlaneXY;
  bool twoD = false;  // the plane is fixed to X-Y
  PointBaseChoice base;
};

class PointEntryPrompter {
 public:
  virtual ~PointEntryPrompter() = default;
  // Each shows its dialog over the values and leaves the user's values in
  // them; true when it was closed with OK.
  virtual bool AskPointXyz(PointXyzEntry& entry) = 0;
  virtual bool AskPointRelative(PointRelativeEntry& entry) = 0;
  virtual bool AskPointPolar(PointPolarEntry& entry) = 0;
};

// The program's dialogs, modal over the main frame.
PointEntryPrompter& ProgramPointEntryPrompter();

// A typed z in world direction: reversed exactly when the coordinate
// system setting is 1.
double TypedZ(double z, std::int32_t coordSystem);
// base + (dx, dy, dz) times the unit scale; z by TypedZ, and only when
// withZ (else the base's z stays). The base's w and flag are kept.
PointRecord OffsetPoint(PointRecord base, double dx, double dy, double dz, double unitScale,
                        std::int32_t coordSystem, bool withZ);
// The point at distance (drawing units) and angle (mathematical degrees)
// from the base, in the plane's two axes (X-Y: x cos, y sin; Y-Z: z cos,
// y sin; X-Z: x cos, z sin).
PointRecord PolarPoint(PointRecord base, double distance, double angleDegrees, std::int32_t plane,
                       double unitScale);
// Bearings (0 north, clockwise) and mathematical angles (0 east,
// counter-clockwise), in degrees.
double BearingToMathAngle(double bearing);
// The bearing shown for a mathematical angle, within 0 to 360 for angles
// of 90 or more and up to 450 below.
double MathAngleToShownBearing(double angle);
