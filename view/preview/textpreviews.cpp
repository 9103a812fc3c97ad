// The feedback of the text commands: the box of the text being placed, or
// the band of a text along an arc, from the command's text.

#include <algorithm>
#include <string>

#include "dimtext/hvtext.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "view/draw/clip.h"
#include "view/halvview.h"
#include "view/preview/previews.h"

namespace {

// Commands whose feedback is drawn here.
enum : std::uint16_t {
  kIdText2D = 10110,
  kIdText3D = 10113,
  kIdAttribute = 10114,
  kIdTextArc = 10472,
  kIdTextBlock = 10539,
};
// The block's feedback takes the entered corner, direction and plane point.
constexpr int kBlockPoints = 3;
// The box the engine leaves: four corners and the first again.
constexpr int kClosedBoxPoints = 5;

}  // namespace

bool IsTextPreviewCommand(std::uint16_t commandId) {
  return commandId == kIdText2D || commandId == kIdText3D || commandId == kIdAttribute || commandId == kIdTextArc ||
         commandId == kIdTextBlock;
}

void DrawTextCommandPreview(platform::DeviceContext* dc, CHALVView* view, std::uint16_t commandId,
                            PointRecord* points, int count) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!dc || !doc || !points || count < 1 || !IsTextPreviewCommand(commandId)) return;
  if (commandId == kIdTextBlock) {
    // The block is measured from the application's text content.
    CHVText engine(doc, view, std::string(), nullptr);
    int n = std::min(count, kBlockPoints);
    engine.DrawTextPreview(dc, points, n);
    return;
  }
  std::string text;
  doc->GetCommandText(text);
  if (text.empty()) return;
  CHVText engine(doc, view, text, nullptr);
  int n = count;
  switch (commandId) {
    case kIdText2D:
    case kIdAttribute: {
      // The box faces the viewer: it comes back in view coordinates.
      engine.RenderText(dc, points, n, 0, 1);
      platform::IntPoint box[kClosedBoxPoints];
      for (int i = 0; i < kClosedBoxPoints; ++i) {
        box[i] = platform::IntPoint{static_cast<std::int32_t>(points[i].x), static_cast<std::int32_t>(points[i].y)};
      }
      dc->Polyline(box, kClosedBoxPoints);
      return;
    }
    case kIdText3D:
      engine.RenderText(dc, points, n, 0, 0);
      DrawPolyline(dc, view, points, kClosedBoxPoints, 0);
      return;
    default:
      engine.DrawArcTextPreview(dc, points, n);
      return;
  }
}
