// Units: a measured distance said to be so many drawing units sets the
// drawing's unit, and the dimensions show their numbers in the new unit.

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "core/entitytypes.h"
#include "core/plane.h"
#include "ui/dialogs/command/valuedialogs.h"
#include "view/zoom.h"

namespace {

constexpr int kUnitRefusedMessage = 64338;
// The dimensions (8 and 74 to 81), whose texts show lengths in the unit.
constexpr char kDimensionTypes[] = {8, 74, 75, 76, 77, 78, 79, 80, 81, 0};
constexpr int kRedrawDraw = 1;
constexpr int kRedrawErase = 2;

DrawingUnitAsker& Asker() {
  static DrawingUnitAsker asker;
  return asker;
}

bool AskDistance(double& distance) {
  if (const DrawingUnitAsker& ask = Asker()) return ask(distance);
  return AskDrawingUnitDistance(distance);
}

int Refuse() {
  if (CHALVApp* app = HalvApp()) app->m_nExtraMessageId = kUnitRefusedMessage;
  return 0;
}

}  // namespace

void SetDrawingUnitAsker(DrawingUnitAsker asker) { Asker() = std::move(asker); }

int CHALVCmdExec::SetDrawingUnits(PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  if (count < 2) return 0;
  double dx = 0, dy = 0, dz = 0, measured = 0;
  PointDelta3D(points[0], points[1], &dx, &dy, &dz, &measured);
  // Coincident points measure nothing a unit could be taken from.
  if (!(measured > 0.0) || !(doc.m_dDrawingUnit > 0.0)) return Refuse();
  const double old = measured / doc.m_dDrawingUnit;

  double value = old;
  std::string text;
  if (doc.GetCommandText(text)) {
    std::array<double, 1> read{};
    if (ParseDoubleListStrict(text, read) < 1 || read[0] == old) return 1;
    value = read[0];
  } else {
    CHALVApp* app = HalvApp();
    doc.m_wRunningCommand = 0;
    if (app) app->SetCommandCursor(0);
    if (!AskDistance(value)) return 1;
    if (app && app->m_macro.recording && !app->m_macro.recordPaused) {
      char recorded[64];
      std::snprintf(recorded, sizeof recorded, "%.4f", static_cast<double>(static_cast<float>(value)));
      doc.SetCommandText(recorded);
    }
    if (value == old) return 1;
  }
  // An answer of 0 (or below) would make the unit infinite or turn it over.
  if (!(value > 0.0) || !std::isfinite(measured / value)) return Refuse();

  CHALVZoom zoom(&doc);
  zoom.UpdateAllViewsNow();
  zoom.RedrawEntitiesOfTypes(kDimensionTypes, kRedrawErase);
  doc.m_dDrawingUnit = measured / value;
  zoom.RedrawEntitiesOfTypes(kDimensionTypes, kRedrawDraw);
  zoom.RefreshAllRulers();
  return 1;
}
