#include "ui/dialogs/command/editdialogs.h"

#include <cmath>

#include "app/commandids.h"
#include "app/docaccess.h"
#include "app/halvapp.h"
#include "core/scopedvalue.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "ui/dialogs/command/optionfields.h"
#include "view/halvview.h"
#include "view/preview/rotatepreview.h"

namespace {

// Templates: the floating form (the strips are the box table's).
constexpr std::uint16_t kChamferTemplate = 8228;
constexpr std::uint16_t kFilletTemplate = 8239;
constexpr std::uint16_t kRotateTemplate = 8234;

// Controls.
constexpr int kChamferDepthField = 3048;
constexpr int kFilletRadiusField = 3049;
constexpr int kLeaveOriginalCheck = 3422;
constexpr int kAxisFirstRadio = 3408;  // X, Y, Z, 2 points, line, plane
constexpr int kAxisRadios = 6;
constexpr int kRotateAngleField = 3035;
constexpr int kIncrementLabel = 4343;
constexpr int kIncrementField = 4152;
constexpr int kDragModeButton = 4368;
constexpr std::int32_t kNoAxis = -1;
// A typed angle smaller than this previews no turn.
constexpr double kLeastPreviewAngle = 0.00001;

constexpr double kMaxLength = 1e10;
constexpr NumericField kChamferDepth{kChamferDepthField, 1e-5, kMaxLength, kEntryCoordPrecision, kFieldLength};
constexpr NumericField kFilletRadius{kFilletRadiusField, 1e-5, kMaxLength, kEntryCoordPrecision, kFieldLength};
// Both angles wrap into their range instead of being refused.
constexpr NumericField kRotateAngle{kRotateAngleField, -360.0, 360.0, kEntryAnglePrecision, kFieldBearing};
constexpr NumericField kRotateIncrement{kIncrementField, -90.0, 90.0, kEntryAnglePrecision, kFieldBearing};

// Drag mode on: the band of the Y-axis command is toggled once in the
// active view at its cursor with no axis and no angle, which are then put
// back.
void ToggleRotateDragBand(CHALVApp& app, CHALVDoc* doc) {
  app.m_inputSettings.rotateDragMode = true;
  CHALVView* view = doc ? doc->ActiveDrawingView() : nullptr;
  if (!view) return;
  const std::int32_t axis = app.m_inputSettings.rotationAxis;
  const float angle = app.m_cmdOptions.rotateAngle;
  app.m_inputSettings.rotationAxis = kNoAxis;
  app.m_cmdOptions.rotateAngle = 0.0f;
  view->DrawRubberBand(kCmdRotateAboutY, view->cursorPoint, 0);
  app.m_inputSettings.rotationAxis = axis;
  app.m_cmdOptions.rotateAngle = angle;
}

}  // namespace

// ---- Chamfer -----------------------------------------------------------------------

CChamferDialog::CChamferDialog(CMainFrame* parent) : CCommandOptionDialog(kChamferTemplate, parent) {
  number[0] = 1.0;
}

bool CChamferDialog::DoDataExchange(bool save) {
  const bool accepted = ExchangeNumber(Window(), save, kChamferDepth, number[0], &depthModified);
  ExchangeCheck(Window(), save, kLeaveOriginalCheck, check[0]);
  return accepted;
}

bool CChamferDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId != kChamferDepthField) return false;
  if (code == platform::kEnSetFocus) {
    SelectFocusedEditText();
  } else if (code == platform::kEnChange) {
    depthModified = true;
  } else if (code == platform::kEnKillFocus) {
    UpdateData(true);
  } else {
    return false;
  }
  return true;
}

// ---- Fillet ------------------------------------------------------------------------

CFilletDialog::CFilletDialog(CMainFrame* parent) : CCommandOptionDialog(kFilletTemplate, parent) {
  number[0] = 1.0;
}

bool CFilletDialog::DoDataExchange(bool save) {
  const bool accepted = ExchangeNumber(Window(), save, kFilletRadius, number[0]);
  ExchangeCheck(Window(), save, kLeaveOriginalCheck, check[0]);
  return accepted;
}

bool CFilletDialog::OnControlCommand(int controlId, std::uint16_t code) {
  // The radius is read with the rest of the box; its focus selects it.
  if (controlId != kFilletRadiusField || code != platform::kEnSetFocus) return false;
  SelectFocusedEditText();
  return true;
}

// ---- Selection Rotate --------------------------------------------------------------

CRotateDialog::CRotateDialog(CMainFrame* parent) : CCommandOptionDialog(kRotateTemplate, parent) {
  number[0] = 0.0;
  choice[0] = -1;
  number[1] = 10.0;
  check[0] = true;
}

CHALVDoc* CRotateDialog::Document() const {
  if (document) return document;
  CHALVApp* app = HalvApp();
  return app ? app->GetCurrentDocument() : nullptr;
}

bool CRotateDialog::DoDataExchange(bool save) {
  platform::Dialog* window = Window();
  ExchangeRadio(window, save, kAxisFirstRadio, kAxisRadios, choice[0]);
  angleValid = ExchangeNumber(window, save, kRotateAngle, number[0], &angleModified, true);
  incrementValid = ExchangeNumber(window, save, kRotateIncrement, number[1], &incrementModified, true);
  return angleValid && incrementValid;
}

void CRotateDialog::ShowDragMode() {
  platform::Dialog* window = Window();
  if (!window) return;
  window->EnableDlgItem(kIncrementLabel, check[0]);
  window->EnableDlgItem(kIncrementField, check[0]);
}

int CRotateDialog::OnInitDialog() {
  CCommandOptionDialog::OnInitDialog();
  // Showing the values is no edit of them.
  angleModified = false;
  incrementModified = false;
  CHALVDoc* doc = Document();
  platform::Dialog* window = Window();
  if (doc && doc->m_bDragging) {
    // Opened while the selection is dragged: the turn follows the drag.
    check[0] = true;
    if (CHALVApp* app = HalvApp()) app->m_inputSettings.rotateDragMode = true;
    if (window) window->EnableDlgItem(kDragModeButton, false);
  }
  ShowDragMode();
  // A flat drawing turns about Z only.
  if (window && doc && DocumentIs2D(*doc))
    for (int i = 0; i < kAxisRadios; ++i) window->EnableDlgItem(kAxisFirstRadio + i, false);
  // The command runs as the sub-command of its axis.
  if (doc && choice[0] >= 0 && choice[0] < kAxisRadios) {
    doc->m_wRunningCommand = static_cast<std::uint16_t>(kCmdRotateAboutX + choice[0]);
    if (CMainFrame* frame = ParentFrame()) frame->ShowCommandPrompt(doc->m_wRunningCommand);
  }
  return 0;
}

void CRotateDialog::PreviewTypedAngle() {
  CHALVApp* app = HalvApp();
  CHALVDoc* doc = Document();
  // Nothing to turn about before the pivot is picked.
  if (!app || !doc || doc->m_nEnteredPoints < 1) return;
  app->m_cmdOptions.rotateAngle = static_cast<float>(app->m_nGeographicAngle ? -number[0] : number[0]);
  app->m_inputSettings.rotationAxis = choice[0];
  CHALVView* view = doc->ActiveDrawingView();
  if (!view) return;
  // The band of a typed angle (axis + 10) shows the turned selection; no
  // turn shows it as it stands (-1).
  const std::int32_t previewAxis = std::abs(number[0]) >= kLeastPreviewAngle ? choice[0] + kRotateTypedAngleOffset : kNoAxis;
  const ScopedValue<std::int32_t> axis(app->m_inputSettings.rotationAxis, previewAxis);
  view->DrawCrossCursor(view->cursorPoint);
  view->DrawRubberBand(doc->m_wRunningCommand, view->cursorPoint, 0);
  view->DrawCrossCursor(view->cursorPoint);
}

bool CRotateDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (code == 0 && controlId >= kAxisFirstRadio && controlId < kAxisFirstRadio + kAxisRadios) {
    // A new axis starts the axis's command over, without its points.
    UpdateData(true);
    if (CHALVDoc* doc = Document()) {
      doc->m_wRunningCommand = static_cast<std::uint16_t>(kCmdRotateAboutX + (controlId - kAxisFirstRadio));
      doc->ClearCommandPoints();
      if (CMainFrame* frame = ParentFrame()) frame->ShowCommandPrompt(doc->m_wRunningCommand);
    }
    return true;
  }
  if (controlId == kDragModeButton && code == 0) {
    CHALVApp* app = HalvApp();
    if (app) ToggleRotateDragBand(*app, Document());
    check[0] = !check[0];
    if (app) app->m_inputSettings.rotateDragMode = check[0];
    ShowDragMode();
    return true;
  }
  if (controlId != kRotateAngleField && controlId != kIncrementField) return false;
  const bool isAngle = controlId == kRotateAngleField;
  if (code == platform::kEnSetFocus) {
    SelectFocusedEditText();
  } else if (code == platform::kEnChange) {
    (isAngle ? angleModified : incrementModified) = true;
  } else if (code == platform::kEnKillFocus) {
    // A refused entry keeps the focus in its field.
    UpdateData(true);
    const bool valid = isAngle ? angleValid : incrementValid;
    if (!valid) {
      if (platform::Dialog* window = Window()) window->SetFocusToDlgItem(controlId);
      SelectFocusedEditText();
    } else if (isAngle) {
      PreviewTypedAngle();
    }
  } else {
    return false;
  }
  return true;
}
