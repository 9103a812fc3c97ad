/*
 * Implements the option boxes of the drawing commands, from loading an image and zooming to
 * circles, polygons, arcs, curves and hammers. Each box keeps its values in the base's number,
 * choice and check slots, and DoDataExchange moves them to or from the controls, answering whether
 * the numbers were accepted. Where the controls depend on the running command, OnInitDialog shows,
 * hides or enables them by commandId before calling the base. Events of the entry fields mostly go
 * to HandleFieldEvent, along with the flags that record a modified field.
 */
#include "ui/dialogs/command/drawingdialogs.h"

#include <algorithm>
#include <cstdio>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "platform/dialogs/dialog.h"
#include "ui/dialogs/command/optionfields.h"

namespace {

// Templates: the floating form (the strips are the box table's).
constexpr std::uint16_t kZoomTemplate = 8254;
constexpr std::uint16_t kLoadImageTemplate = 8201;
constexpr int kKeepRatioCheck = 3535;
constexpr std::uint16_t kCircleTemplate = 8207;
constexpr std::uint16_t kPolygonTemplate = 8219;
constexpr std::uint16_t kArcTemplate = 8224;
constexpr std::uint16_t kTangentArcTemplate = 8223;
constexpr std::uint16_t kCurveTemplate = 8231;
constexpr std::uint16_t kHammerTemplate = 8242;

// Controls.
constexpr int kZoomFactorField = 3007;
constexpr int kZoomResetCheck = 3909;
constexpr int kDrawAsFirstRadio = 3400;
constexpr int kDrawAsRadios = 3;
constexpr int kRadiusLabel = 3702;
constexpr int kRadiusField = 3043;
constexpr int kAngleLabel = 3703;
constexpr int kAngleField = 3031;
constexpr int kSelectedOnlyCheck = 3689;
constexpr int kSameAsButton = 3224;
constexpr int kAsLineCheck = 3402;
constexpr int kSidesField = 3011;
constexpr int kTypeList = 3201;
constexpr int kLengthField = 3880;
constexpr int kProfileFirstRadio = 3418;  // Rounded, then Sharp
constexpr int kProfileRadios = 2;
constexpr int kFreeEdgesCheck = 3697;

// Commands.
constexpr std::uint16_t kCmdArc = 10068;
constexpr std::uint16_t kCmdArcRadius = 10219;
constexpr std::uint16_t kCmdRegularPolygon = 10078;
constexpr std::uint16_t kCmdCircleTangent = 10202;
constexpr std::uint16_t kCmdCircleCenterRadius = 10474;
constexpr std::uint16_t kCmdCircleRadiusSameAs = 10475;
constexpr std::uint16_t kCmdCircleTangent3Lines = 10487;

constexpr double kMaxLength = 1e10;
// Circumference of a circle of radius 1; it turns the tangent arc's radius into its greatest
// length.
constexpr double kTwoPi = 3.1415926535898 * 2;
constexpr int kThreeDecimals = 3;

// Each entry names the control, the lowest and highest value, the decimals and the kind of number.
constexpr NumericField kZoomFactor{kZoomFactorField, -1.0, kMaxLength, kEntryCoordPrecision, kFieldNumber};
// Four boxes use the same radius control number, each with its own entry: the circle goes down to
// 1e-10, the others stop at 1e-5.
constexpr NumericField kCircleRadius{kRadiusField, 1e-10, kMaxLength, kEntryCoordPrecision, kFieldLength};
// A polygon has 3 to 100 sides, with no decimals because the value is a count.
constexpr NumericField kPolygonSides{kSidesField, 3.0, 100.0, 0, kFieldNumber};
constexpr NumericField kArcRadius{kRadiusField, 1e-5, kMaxLength, kEntryCoordPrecision, kFieldLength};
constexpr NumericField kArcAngle{kAngleField, -360.0, 360.0, kEntryAnglePrecision, kFieldBearing};
constexpr NumericField kHammerRadius{kRadiusField, 1e-5, kMaxLength, kEntryCoordPrecision, kFieldLength};
constexpr NumericField kTangentArcRadius{kRadiusField, 1e-5, kMaxLength, kThreeDecimals, kFieldLength};

}  // namespace

// ---- Load Image -----------------------------------------------------------------------

// The switch starts off; the box shows the setting when it opens.
CLoadImageOptionDialog::CLoadImageOptionDialog(CMainFrame* parent) : CCommandOptionDialog(kLoadImageTemplate, parent) {
  check[0] = false;
}

bool CLoadImageOptionDialog::DoDataExchange(bool save) {
  ExchangeCheck(Window(), save, kKeepRatioCheck, check[0]);
  return true;
}

// ---- Zoom ---------------------------------------------------------------------------

CZoomDialog::CZoomDialog(CMainFrame* parent) : CCommandOptionDialog(kZoomTemplate, parent) { number[0] = 1.0; }

bool CZoomDialog::DoDataExchange(bool save) {
  // The result is held back until the check box has been exchanged too, so a refused factor does
  // not skip the switch.
  const bool accepted = ExchangeNumber(Window(), save, kZoomFactor, number[0], &factorModified);
  ExchangeCheck(Window(), save, kZoomResetCheck, check[0]);
  return accepted;
}

bool CZoomDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId != kZoomFactorField) return false;
  // Leaving the factor only takes it into the box.
  if (code == platform::kEnKillFocus) {
    // The answer is ignored here: the event counts as handled even when the factor is refused.
    UpdateData(true);
    return true;
  }
  return HandleFieldEvent(*this, controlId, code, {{kZoomFactorField, &factorModified}}, {});
}

// ---- Circles ------------------------------------------------------------------------

CCircleDialog::CCircleDialog(CMainFrame* parent) : CCommandOptionDialog(kCircleTemplate, parent) {
  // The group has three buttons, so -1 stands for none of them.
  choice[0] = -1;
  number[0] = 160.0;
}

// With the radius field disabled or no window, the radius slot keeps its value and cannot cause a
// refusal; the other controls are still exchanged.
bool CCircleDialog::DoDataExchange(bool save) {
  platform::Dialog* window = Window();
  bool accepted = true;
  // The radius counts only where the command has one.
  if (window && window->IsDlgItemEnabled(kRadiusField))
    accepted = ExchangeNumber(window, save, kCircleRadius, number[0], &radiusModified);
  ExchangeRadio(window, save, kDrawAsFirstRadio, kDrawAsRadios, choice[0]);
  ExchangeCheck(window, save, kSelectedOnlyCheck, check[0]);
  return accepted;
}

// Enabling the radius here has an effect beyond its looks, because DoDataExchange skips the radius
// while its field is disabled. Only the center-radius command turns it on.
int CCircleDialog::OnInitDialog() {
  if (platform::Dialog* window = Window()) {
    // The radius shows disabled in the floating form, not at all in the
    // strip; Selected Entities Only the other way round; Same As waits.
    window->ShowDlgItem(kRadiusLabel, !stripForm);
    window->ShowDlgItem(kRadiusField, !stripForm);
    window->EnableDlgItem(kRadiusLabel, false);
    window->EnableDlgItem(kRadiusField, false);
    window->ShowDlgItem(kSelectedOnlyCheck, stripForm);
    window->EnableDlgItem(kSelectedOnlyCheck, false);
    Reveal(*window, kSameAsButton, false);
    const CHALVApp* app = HalvApp();
    // The box's own document comes first, then the application's current one; with neither, the
    // selection switch stays disabled.
    const CHALVDoc* doc = document ? document : app ? app->GetCurrentDocument() : nullptr;
    if ((commandId == kCmdCircleTangent || commandId == kCmdCircleTangent3Lines) && doc && doc->HasSelection())
      Reveal(*window, kSelectedOnlyCheck, true);
    if (commandId == kCmdCircleCenterRadius) {
      Reveal(*window, kRadiusLabel, true);
      Reveal(*window, kRadiusField, true);
      Reveal(*window, kSameAsButton, true);
    }
  }
  CCommandOptionDialog::OnInitDialog();
  // Cleared after the base's set-up, so that anything written to the field there does not count as
  // the user's change.
  radiusModified = false;
  return 0;
}

bool CCircleDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId == kSameAsButton && code == 0) {
    // The button changes no value itself; it posts the command that takes the radius from another
    // entity.
    PostCommand(kCmdCircleRadiusSameAs);
    return true;
  }
  if (controlId != kRadiusField) return false;
  return HandleFieldEvent(*this, controlId, code, {{kRadiusField, &radiusModified}}, {kRadiusField});
}

// ---- Polygon -----------------------------------------------------------------------

CPolygonDialog::CPolygonDialog(CMainFrame* parent) : CCommandOptionDialog(kPolygonTemplate, parent) {
  // Slot 0 is the number of sides and starts at the least allowed, 3; slot 1 is the type's list
  // index, where -1 is neither of the two entries.
  choice[0] = 3;
  choice[1] = -1;
}

bool CPolygonDialog::DoDataExchange(bool save) {
  ExchangeCheck(Window(), save, kAsLineCheck, check[0]);
  // The acceptance rests on the side count alone, and the type is exchanged even when the count is
  // refused.
  const bool accepted = ExchangeCount(Window(), save, kPolygonSides, choice[0]);
  ExchangeListIndex(Window(), save, kTypeList, choice[1]);
  return accepted;
}

// The list is filled before the base's set-up, so its entries exist by the time an index is to be
// selected: 0 is Vertex, 1 is Midpoint. A commandId of 0 leaves the type list showing unless
// typeListHidden is set.
int CPolygonDialog::OnInitDialog() {
  if (platform::Dialog* window = Window()) {
    if (platform::ListBoxSink* types = window->ListBox(kTypeList)) {
      types->AddString("Vertex");
      types->AddString("Midpoint");
    }
    // Only the center-vertex polygon has a type.
    if (typeListHidden || (commandId != 0 && commandId != kCmdRegularPolygon)) window->ShowDlgItem(kTypeList, false);
  }
  CCommandOptionDialog::OnInitDialog();
  return 1;
}

bool CPolygonDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId != kSidesField && controlId != kTypeList) return false;
  // This box keeps no modified flags, so the first list is empty.
  return HandleFieldEvent(*this, controlId, code, {}, {kSidesField, kTypeList});
}

// ---- Arcs --------------------------------------------------------------------------

CArcDialog::CArcDialog(CMainFrame* parent) : CCommandOptionDialog(kArcTemplate, parent) {
  number[0] = 1.0;
  number[1] = 0.0;
}

bool CArcDialog::DoDataExchange(bool save) {
  bool accepted = ExchangeNumber(Window(), save, kArcRadius, number[0], &radiusModified);
  // The exchange stands before "&& accepted" on purpose: the other way round, a refused radius
  // would skip the angle altogether.
  accepted = ExchangeNumber(Window(), save, kArcAngle, number[1], &angleModified) && accepted;
  ExchangeCheck(Window(), save, kAsLineCheck, check[0]);
  return accepted;
}

int CArcDialog::OnInitDialog() {
  if (platform::Dialog* window = Window()) {
    // The radius and angle pairs share one place: the radius shows
    // disabled, the angle waits hidden, until the command asks for one.
    window->EnableDlgItem(kRadiusLabel, false);
    window->EnableDlgItem(kRadiusField, false);
    Reveal(*window, kAngleLabel, false);
    Reveal(*window, kAngleField, false);
    // Any other command keeps the starting state, with a disabled radius and no angle.
    if (commandId == kCmdArcRadius) {
      Reveal(*window, kRadiusLabel, true);
      Reveal(*window, kRadiusField, true);
    } else if (commandId == kCmdArc) {
      Reveal(*window, kAngleLabel, true);
      Reveal(*window, kAngleField, true);
      window->ShowDlgItem(kRadiusLabel, false);
    }
  }
  CCommandOptionDialog::OnInitDialog();
  radiusModified = false;
  angleModified = false;
  // The radius command returns before the focus moves; for all others the main frame gets the
  // keyboard and the answer is 0.
  if (commandId == kCmdArcRadius) return 1;
  FocusMainFrame();
  return 0;
}

bool CArcDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId != kRadiusField && controlId != kAngleField) return false;
  return HandleFieldEvent(*this, controlId, code, {{kRadiusField, &radiusModified}, {kAngleField, &angleModified}},
                          {kRadiusField, kAngleField});
}

// ---- Tangent Arc -------------------------------------------------------------------

CArc6Dialog::CArc6Dialog(CMainFrame* parent) : CCommandOptionDialog(kTangentArcTemplate, parent) {
  number[0] = 1.0;
  number[1] = 1.0;
}

// The radius is exchanged first because the length's upper limit comes from it. The length
// compared with the circle is the one stored earlier, as its field is read only afterwards.
bool CArc6Dialog::DoDataExchange(bool save) {
  platform::Dialog* window = Window();
  double& radius = number[0];
  double& length = number[1];
  bool accepted = ExchangeNumber(window, save, kTangentArcRadius, radius, &radiusModified);
  // A new radius can make the arc longer than its whole circle.
  const double circle = radius * kTwoPi;
  // If the radius drops from 2 to 1 while the stored length is 10, the circle is about 6.2832, so
  // the length is cut to that.
  if (save && length > circle) {
    length = circle;
    // The field must be rewritten as well, here as 6.283, or the exchange below would read the
    // old, longer text.
    if (platform::TextWindow* field = window ? window->EditField(kLengthField) : nullptr) {
      char shown[32];
      std::snprintf(shown, sizeof shown, "%.3f", length);
      field->SetText(shown);
    }
  }
  // Built anew at each exchange, unlike the constant entries above, because its upper limit
  // follows the current radius.
  const NumericField lengthField{kLengthField, 1e-5, circle, kThreeDecimals, kFieldLength};
  accepted = ExchangeNumber(window, save, lengthField, length, &lengthModified) && accepted;
  ExchangeCheck(window, save, kAsLineCheck, check[0]);
  return accepted;
}

int CArc6Dialog::OnInitDialog() {
  CCommandOptionDialog::OnInitDialog();
  // Both flags are cleared only after the base's set-up, so the box opens with neither value
  // marked as modified.
  radiusModified = false;
  lengthModified = false;
  FocusMainFrame();
  return 0;
}

bool CArc6Dialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId != kRadiusField && controlId != kLengthField) return false;
  return HandleFieldEvent(*this, controlId, code,
                          {{kRadiusField, &radiusModified}, {kLengthField, &lengthModified}},
                          {kRadiusField, kLengthField});
}

// ---- Curves ------------------------------------------------------------------------

CCurveDialog::CCurveDialog(CMainFrame* parent) : CCommandOptionDialog(kCurveTemplate, parent) {}

bool CCurveDialog::DoDataExchange(bool save) {
  ExchangeCheck(Window(), save, kAsLineCheck, check[0]);
  return true;
}

int CCurveDialog::OnInitDialog() {
  CCommandOptionDialog::OnInitDialog();
  // The box has only a switch, so the keyboard goes back to the main frame.
  FocusMainFrame();
  return 0;
}

// ---- Hammer ------------------------------------------------------------------------

CHammerDialog::CHammerDialog(CMainFrame* parent) : CCommandOptionDialog(kHammerTemplate, parent) {
  // Neither Rounded nor Sharp is chosen at first; they are indices 0 and 1.
  choice[0] = -1;
  check[0] = false;
  number[0] = 1.0;
}

bool CHammerDialog::DoDataExchange(bool save) {
  // The radius is read at every exchange.
  const bool accepted = ExchangeNumber(Window(), save, kHammerRadius, number[0]);
  ExchangeRadio(Window(), save, kProfileFirstRadio, kProfileRadios, choice[0]);
  ExchangeCheck(Window(), save, kFreeEdgesCheck, check[0]);
  return accepted;
}

// Entering the radius field selects its text, so typing replaces the value. Other events are left
// unhandled, and no modified flag is kept.
bool CHammerDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId != kRadiusField || code != platform::kEnSetFocus) return false;
  SelectFocusedEditText();
  return true;
}
