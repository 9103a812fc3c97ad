// The circle, arc and ellipse previews: the entered points turned into the
// definition the command stores, expanded and drawn.

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "commands/create/arcdefinition.h"
#include "core/arcdefs.h"
#include "core/curves.h"
#include "view/draw/clip.h"
#include "view/draw/curvedraw.h"
#include "view/draw/drawcontext.h"
#include "view/preview/previews.h"

namespace {

// The circle and arc commands.
constexpr std::uint16_t kCmdCircleCenterRadius = 10474;

// The entity types the ellipse preview draws.
constexpr int kTypeEllipse = 2;
constexpr int kTypeEllipticalArc = 7;

}  // namespace

void DrawArcPreview(platform::DeviceContext* dc, CHALVView* view, std::uint16_t commandId, PointRecord* points,
                    int count, int steps) {
  const int fewest = commandId == kCmdCircleCenterRadius ? 1 : 2;
  if (count < fewest) return;
  if (!DefineArcOfCommand(commandId, points, count, CurrentArcCommandValues())) return;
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
