/*
 * Draws a dimension command's preview by handing the entered points to the matching method of a
 * CHVDim built for that one call. The same command list that answers callers also guards the
 * drawing, so an unlisted command draws nothing. A new command therefore needs an entry in the
 * list, a branch in the dispatch and, if two points are too few, a place in the three-point test.
 */
#include "view/preview/dimpreviews.h"

#include <string>

#include "dimtext/hvdim.h"
#include "view/halvview.h"

bool IsDimensionPreviewCommand(std::uint16_t commandId) {
  return commandId == kCmdDimLinear || commandId == kCmdDimDistance || commandId == kCmdDimBaseline ||
         commandId == kCmdDimExtended || commandId == kCmdDimAngular || commandId == kCmdDimCoordinate ||
         commandId == kCmdDimArc || commandId == kCmdDimChamfer || commandId == kCmdDimDiameter ||
         commandId == kCmdDimRadius ||
         commandId == kCmdDimProgressive || commandId == kCmdDimRadiusProgressive || commandId == kCmdDimPullout ||
         commandId == kCmdDimBalloon;
}

void DrawDimensionPreview(platform::DeviceContext* dc, CHALVView* view, std::uint16_t commandId, PointRecord* points,
                          int count) {
  if (!dc || !view || !points || !IsDimensionPreviewCommand(commandId)) return;
  // These four commands wait for a third point: with two points an angular dimension draws
  // nothing, while a radius is already shown.
  const bool threePoints =
      commandId == kCmdDimBaseline || commandId == kCmdDimExtended || commandId == kCmdDimAngular ||
      commandId == kCmdDimCoordinate;
  if (count < (threePoints ? 3 : 2)) return;
  CHVDim dim(view->GetDocument(), view, std::string(), nullptr);
  // Linear and distance dimensions have no branch of their own and share the final PreviewLinear.
  // A command added to the list alone would end up there too.
  if (commandId == kCmdDimBaseline) dim.PreviewBaseline(dc, points, count, 1);
  else if (commandId == kCmdDimExtended) dim.PreviewExtended(dc, points, count, 1);
  else if (commandId == kCmdDimAngular) dim.PreviewAngular(dc, points, count, 1);
  else if (commandId == kCmdDimCoordinate) dim.PreviewCoordinate(dc, points, count, 1);
  else if (commandId == kCmdDimArc) dim.PreviewArc(dc, points, count, 1);
  else if (commandId == kCmdDimChamfer) dim.PreviewChamfer(dc, points, count, 1);
  else if (commandId == kCmdDimDiameter) dim.PreviewDiameter(dc, points, count, 1);
  else if (commandId == kCmdDimRadius) dim.PreviewRadius(dc, points, count, 1);
  else if (commandId == kCmdDimProgressive) dim.PreviewProgressive(dc, points, count, 1);
  else if (commandId == kCmdDimRadiusProgressive) dim.PreviewRadiusProgressive(dc, points, count, 1);
  else if (commandId == kCmdDimPullout) dim.PreviewPullout(dc, points, count, 1);
  else if (commandId == kCmdDimBalloon) dim.PreviewBalloon(dc, points, count, 1);
  else dim.PreviewLinear(dc, points, count, 1);
}
