// The arithmetic of typed points.

#include "view/keypointentry.h"

#include <cmath>

namespace {
// The program's degree conversion, kept to its digits so that typed points
// land exactly where they always have.
constexpr double kPi = 3.1415926535898;
constexpr std::int32_t kCoordSystemReversed = 1;
}  // namespace

double TypedZ(double z, std::int32_t coordSystem) { return coordSystem == kCoordSystemReversed ? -z : z; }

// Offsets are scaled before they are added: base x 10, dx 2 and scale 25.4 give 60.8.
PointRecord OffsetPoint(PointRecord base, double dx, double dy, double dz, double unitScale,
                        std::int32_t coordSystem, bool withZ) {
  base.x += dx * unitScale;
  base.y += dy * unitScale;
  if (withZ) base.z += TypedZ(dz * unitScale, coordSystem);
  return base;
}

PointRecord PolarPoint(PointRecord base, double distance, double angleDegrees, std::int32_t plane,
                       double unitScale) {
  const double d = distance * unitScale;
  const double t = angleDegrees * kPi / 180.0;
  const double along = d * std::cos(t);
  const double across = d * std::sin(t);
  switch (plane) {
    // Here the angle starts at the Z axis: 0 degrees moves along z, 90 degrees along y.
    case kPolarPlaneYZ:
      base.y += across;
      base.z += along;
      break;
    case kPolarPlaneXZ:
      base.x += along;
      base.z += across;
      break;
    default:
      base.x += along;
      base.y += across;
      break;
  }
  return base;
}

// The same formula converts both ways: bearing 90 gives 0, and bearing 270 gives -180.
double BearingToMathAngle(double bearing) { return 90.0 - bearing; }

double MathAngleToShownBearing(double angle) {
  // 450 is 90 plus a full turn, which keeps the usual angles positive: 0 gives 450, shown as 90,
  // and 180 gives 270. Only one turn is taken off, so the result stays within 0 to 360 just for
  // angles above -270 and up to 450.
  double shown = 450.0 - angle;
  if (shown >= 360.0) shown -= 360.0;
  return shown;
}
