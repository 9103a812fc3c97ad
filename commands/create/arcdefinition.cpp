/*
 * Supplies the circle and arc commands with their option values and turns their entered points
 * into a stored definition. A caller takes the values from CurrentArcCommandValues and hands them
 * to DefineArcOfCommand, which picks one core routine by command id. That routine rewrites the
 * points and count in place, so the caller's entered points are gone afterwards.
 */
#include "commands/create/arcdefinition.h"

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "core/arcdefs.h"

namespace {
constexpr double kPi = 3.1415926535898;
}  // namespace

ArcCommandValues CurrentArcCommandValues() {
  const CHALVApp* app = HalvApp();
  // Without an application object the values come from a default CommandOptionValues.
  const CommandOptionValues o = app ? app->m_cmdOptions : CommandOptionValues{};
  return ArcCommandValues{o.circle[kArcAngleSlot], o.circle[kArcRadiusSlot], o.circle[kCircleRadiusSlot]};
}

int DefineArcOfCommand(std::uint16_t commandId, PointRecord* points, int& count, const ArcCommandValues& values) {
  switch (commandId) {
    case kCmdCircleCenterOutside:
      return DefineCircleCenterOutside(points, count);
    case kCmdCircleDiameter:
      // The centre is the middle of the two points.
      if (count < 2) return 0;
      // Only points[0] changes, and points[1] stays as the outside point: (0,0) and (10,0) give
      // centre (5,0) and radius 5.
      points[0].x = (points[0].x + points[1].x) / 2.0;
      points[0].y = (points[0].y + points[1].y) / 2.0;
      points[0].z = (points[0].z + points[1].z) / 2.0;
      return DefineCircleCenterOutside(points, count);
    case kCmdCircle3Point:
    case kCmdArc3Point:
      return DefineCircle3Point(commandId, points, count);
    case kCmdArcByAngle:
      // The option is kept in degrees while the routine takes radians: 90 becomes about 1.5708.
      return DefineArcByAngle(points, count, values.arcAngleDegrees * kPi / 180.0);
    case kCmdArcRadiusBeginEnd:
      return DefineArcRadiusBeginEnd(points, count, values.arcRadius);
    case kCmdArcCenterBeginEnd:
      return DefineArcCenterBeginEnd(points, count);
    case kCmdCircleCenterRadius:
      return DefineCircleCenterRadius(points, count, values.circleRadius);
    case kCmdArcEndsAndRadius:
      return DefineArcEndsAndRadius(points, count);
    case kCmdQuarterCircle:
      return DefineQuarterCircle(points, count);
    case kCmdSemiCircle:
      return DefineSemiCircle(points, count);
    case kCmdTangentArcThrough:
      return DefineTangentArc(points, count);
    default:
      return 0;
  }
}
