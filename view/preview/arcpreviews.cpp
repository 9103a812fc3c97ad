// The circle, arc and ellipse previews: the entered points turned into the
// definition the command stores, expanded and drawn.

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/arcdefs.h"
#include "core/curves.h"
#include "view/draw/clip.h"
#include "view/draw/curvedraw.h"
#include "view/draw/drawcontext.h"
#include "view/preview/previews.h"

namespace {

constexpr double kDegreesToRadians = 3.1415926535898 / 180.0;

// The circle and arc commands.
constexpr std::uint16_t kCmdCircleCenterOutside = 10030;
constexpr std::uint16_t kCmdArcByAngle = 10068;
constexpr std::uint16_t kCmdCircleDiameter = 10074;
constexpr std::uint16_t kCmdArcRadiusBeginEnd = 10219;
constexpr std::uint16_t kCmdArcCenterBeginEnd = 10220;
constexpr std::uint16_t kCmdCircleCenterRadius = 10474;
constexpr std::uint16_t kCmdArcEndsAndRadius = 10476;
constexpr std::uint16_t kCmdQuarterCircle = 10600;
constexpr std::uint16_t kCmdSemiCircle = 10602;
constexpr std::uint16_t kCmdTangentArc = 10603;

// The entity types the ellipse preview draws.
constexpr int kTypeEllipse = 2;
constexpr int kTypeEllipticalArc = 7;

CommandOptionValues CurrentOptions() {
  const CHALVApp* app = HalvApp();
  return app ? app->m_cmdOptions : CommandOptionValues{};
}

// The command's four-point arc definition in place; 0 when the points
// define none (or the command has no arc).
int DefineArcOfCommand(std::uint16_t commandId, PointRecord* points, int& count) {
  const CommandOptionValues options = CurrentOptions();
  switch (commandId) {
    case kCmdArcByAngle:
      return DefineArcByAngle(points, count, options.circle[kArcAngleSlot] * kDegreesToRadians);
    case kCmdCircleDiameter: {
      PointRecord centre = points[0];
      const PointRecord other = points[1];
      centre.x = (centre.x + other.x) / 2.0;
      centre.y = (centre.y + other.y) / 2.0;
      centre.z = (centre.z + other.z) / 2.0;
      points[0] = centre;
      return DefineCircleCenterOutside(points, count);
    }
    case kCmdCircleCenterOutside:
      return DefineCircleCenterOutside(points, count);
    case kCmdCircle3Point:
    case kCmdArc3Point:
      return DefineCircle3Point(commandId, points, count);
    case kCmdArcRadiusBeginEnd:
      return DefineArcRadiusBeginEnd(points, count, options.circle[kArcRadiusSlot]);
    case kCmdArcCenterBeginEnd:
      return DefineArcCenterBeginEnd(points, count);
    case kCmdCircleCenterRadius:
      return DefineCircleCenterRadius(points, count, options.circle[kCircleRadiusSlot]);
    case kCmdArcEndsAndRadius:
      return DefineArcEndsAndRadius(points, count);
    case kCmdQuarterCircle:
      return DefineQuarterCircle(points, count);
    case kCmdSemiCircle:
      return DefineSemiCircle(points, count);
    case kCmdTangentArc:
      return DefineTangentArc(points, count);
    default:
      return 0;
  }
}

}  // namespace

void DrawArcPreview(platform::DeviceContext* dc, CHALVView* view, std::uint16_t commandId, PointRecord* points,
                    int count, int steps) {
  const int fewest = commandId == kCmdCircleCenterRadius ? 1 : 2;
  if (count < fewest) return;
  if (!DefineArcOfCommand(commandId, points, count)) return;
  ExpandArc(points, count, steps);
  DrawPolyline(dc, view, points, count, 0);
}

void DrawEllipsePreview(platform::DeviceContext* dc, CHALVView* view, std::uint16_t commandId, PointRecord* points,
                        int count, int steps) {
  if (count < 2) return;
  if (count == 2) {
    // Centre and first axis end: the ellipse starts as that circle.
    if (commandId == kCmdEllipse) DrawCircleEntity(dc, view, points, 2, steps);
    return;
  }
  if (!DefineEllipse(commandId, points, count)) return;
  const int type = commandId == kCmdEllipse ? kTypeEllipse : kTypeEllipticalArc;
  DrawEllipseEntity(ProgramDrawContext(), dc, view, type, points, count, steps);
}
