// The previews of the tangent constructions: the circle touching two or
// three entities and the line touching a circle, computed by the same
// routines the commands use.

#include "commands/create/cmdsave.h"
#include "core/arcdefs.h"
#include "core/curves.h"
#include "view/draw/clip.h"
#include "view/halvview.h"
#include "view/preview/previews.h"

// The points are overwritten step by step: the entered picks become the circle's defining points
// and then the curve, so the array needs room for the expanded circle.
void DrawTangentCirclePreview(std::uint16_t commandId, platform::DeviceContext* dc, CHALVView* view,
                              PointRecord* points, int count, int steps) {
  if (!view || !view->GetDocument()) return;
  {
    CHALVCmdSave builder(view->GetDocument());
    const int found = commandId == kCmdCircleTangentTo2Lines ? builder.ComputeCircleTangentTo2Lines(points, count)
                                                             : builder.ComputeTangentCircleAlt(points, count);
    if (!found) return;
  }
  // From here three defining points count, not the number of entered ones. The expansion changes
  // it again to the number of curve points to draw.
  int n = 3;
  if (!DefineCircleCenterOutside(points, n)) return;
  ExpandArc(points, n, steps);
  DrawPolyline(dc, view, points, n, 0);
}

// The result replaces the entered points. An id that is none of the three leaves the found flag at
// 0 and draws nothing.
void DrawTangentLinePreview(std::uint16_t commandId, platform::DeviceContext* dc, CHALVView* view,
                            PointRecord* points, int count) {
  if (count < 2 || !view || !view->GetDocument()) return;
  {
    CHALVCmdSave builder(view->GetDocument());
    int found = 0;
    switch (commandId) {
      case kCmdTangentToCircle: found = builder.ComputeTangentToCircle(points, count); break;
      case kCmdTangentFromCircle: found = builder.ComputeTangentFromCircle(points, count); break;
      case kCmdTangentBetweenCircles: found = builder.ComputeTangentBetweenCircles(points, count); break;
      default: break;
    }
    if (!found) return;
  }
  // The tangent is the first two points, even when more were entered.
  DrawPolyline(dc, view, points, 2, 0);
}
