/*
 * Holds the values of the sweep, hatch and angle boxes in numbered slots and moves them to and
 * from the controls. In each class the exchange method works both ways: it fills the fields from
 * the slots, or reads the fields back and reports whether the entries were accepted.
 * Initialization runs the base first and then clears the modified flags, so nothing that happens
 * during setup counts as an edit. Control events return true when handled, and edits in the fields
 * go to one shared handler together with the flags that belong to them. The hatch box also opens a
 * chooser that writes its result back into the box.
 */
#include "ui/dialogs/command/sweephatchdialogs.h"

#include <string>

#include "app/commandids.h"
#include "app/docaccess.h"
#include "app/halvapp.h"
#include "commands/create/hatchentity.h"
#include "document/halvdoc.h"
#include "frame/dialogservices.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "platform/dialogs/dialog.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/command/optionfields.h"

namespace {

// Templates: the floating form (the strips are the box table's).
constexpr std::uint16_t kSweepTemplate = 8245;
constexpr std::uint16_t kHatchTemplate = 8214;
constexpr std::uint16_t kAngleLineTemplate = 8222;

// Sweep controls.
constexpr int kXAxisRadio = 3408;  // then Y, Z, About 2-Points, About a Line
// The buttons have consecutive ids, 3408 to 3412, so an id minus 3408 is the axis index; 3411
// gives 3.
constexpr int kAxisButtons = 5;
constexpr std::int32_t kAbout2PointsAxis = 3;
constexpr int kCopiesField = 3027;
constexpr int kSpanField = 3031;
constexpr int kOffsetField = 3032;
constexpr int kOffsetLabel = 4343;
constexpr int kAxisFrame = 4344;
constexpr int kAxisLabel = 4345;
constexpr int kPerpendicularCheck = 3506;
constexpr unsigned kCircularArrayCaption = 64423;  // "Circular Array"

// Hatch controls.
constexpr int kHatchScaleField = 4113;
constexpr int kHatchAngleField = 4114;
constexpr int kPatternName = 4115;
constexpr int kPatternButton = 4116;
constexpr int kPatternButtonBevel = 2;

// Angle Line control.
constexpr int kAwayAngleField = 3026;

constexpr double kMaxLength = 1e10;
constexpr double kFullTurn = 360.0;
constexpr int kThreeDecimals = 3;
// An angle read as angle forms (not compass bearings).
constexpr unsigned kFieldAngle = kEntryShowRange | kEntryWriteWindow | kEntryAngle;

// Each entry gives the control, the lowest and highest value, the decimals and the entry flags.
constexpr NumericField kCopies{kCopiesField, 1.0, 198.0, 0, kFieldNumber};
constexpr NumericField kOffset{kOffsetField, -kMaxLength, kMaxLength, kEntryCoordPrecision, kFieldLength};
constexpr NumericField kSpan{kSpanField, -kMaxLength, kMaxLength, kEntryAnglePrecision, kFieldBearing};
constexpr NumericField kHatchAngle{kHatchAngleField, -kFullTurn, kFullTurn, kEntryAnglePrecision, kFieldAngle};
// The lower limit is above zero, so a scale of 0 is out of range.
constexpr NumericField kHatchScale{kHatchScaleField, 0.0001, 100000.0, kEntryCoordPrecision, kFieldNumber};
constexpr NumericField kAwayAngle{kAwayAngleField, -kFullTurn, kFullTurn, kThreeDecimals, kFieldBearing};

// The box's own document comes first, then the program's current one. The result is null when
// neither exists.
CHALVDoc* BoxDocument(const CCommandOptionDialog& box) {
  if (box.document) return box.document;
  CHALVApp* app = HalvApp();
  return app ? app->GetCurrentDocument() : nullptr;
}

}  // namespace

// ---- Sweep and Circular Array ---------------------------------------------------

CSweepDialog::CSweepDialog(CMainFrame* parent) : CCommandOptionDialog(kSweepTemplate, parent) {
  choice[0] = 8;
  // No button has the offset -1, so the box starts without a chosen axis.
  choice[1] = -1;
  check[0] = true;
}

bool CSweepDialog::DoDataExchange(bool save) {
  platform::Dialog* window = Window();
  ExchangeRadio(window, save, kXAxisRadio, kAxisButtons, choice[1]);
  ExchangeCheck(window, save, kPerpendicularCheck, check[0]);
  bool valid = ExchangeCount(window, save, kCopies, choice[0]);
  // The exchange stands to the left of &&, so it runs even when an earlier field was refused.
  // Swapping the operands would skip the remaining fields after the first bad entry.
  valid = ExchangeNumber(window, save, kOffset, number[1], &offsetModified) && valid;
  return ExchangeNumber(window, save, kSpan, number[0], &spanModified) && valid;
}

int CSweepDialog::OnInitDialog() {
  const int result = CCommandOptionDialog::OnInitDialog();
  if (platform::Dialog* window = Window()) {
    const CHALVDoc* doc = BoxDocument(*this);
    // A flat drawing sweeps about Z only, without a vertical offset.
    if (doc && DocumentIs2D(*doc)) {
      // All five buttons are disabled, Z included. This changes the controls and leaves choice[1]
      // as it was.
      for (int i = 0; i < kAxisButtons; ++i) window->EnableDlgItem(kXAxisRadio + i, false);
      for (int id : {kOffsetField, kOffsetLabel, kAxisFrame, kAxisLabel}) window->EnableDlgItem(id, false);
    }
    const bool circularArray = commandId == kCmdCircularArray;
    window->ShowDlgItem(kPerpendicularCheck, circularArray);
    if (circularArray) window->SetCaption(platform::ResString(kCircularArrayCaption, "Circular Array"));
  }
  // Cleared last, after the base has set up the box.
  offsetModified = false;
  spanModified = false;
  return result;
}

bool CSweepDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (code == 0 && controlId >= kXAxisRadio && controlId < kXAxisRadio + kAxisButtons) {
    choice[1] = controlId - kXAxisRadio;
    CHALVDoc* doc = BoxDocument(*this);
    if (CHALVApp* app = HalvApp()) {
      // The running command decides which axis setting is written, not the box's commandId.
      // Without a document the choice goes to the sweep setting.
      const bool circularArray = doc && FoldUserCommand(doc->m_wRunningCommand) == kCmdCircularArray;
      (circularArray ? app->m_inputSettings.circularArrayAxis : app->m_inputSettings.sweepAxis) = choice[1];
    }
    // One point is all a fixed axis needs: the command goes on at once.
    if (choice[1] != kAbout2PointsAxis && doc && doc->m_nEnteredPoints == 1) {
      // About 2-Points is the one choice held back here, because its axis is still to be given by
      // points.
      FocusActiveView();
      PostCommand(kCmdEnter);
    }
    return true;
  }
  if ((controlId == kOffsetField || controlId == kSpanField) && code == platform::kEnKillFocus) {
    // Leaving either field reads the whole box at once, unlike the hatch and angle boxes, which
    // wait for the next point.
    UpdateData(true);
    return true;
  }
  if (controlId != kCopiesField && controlId != kOffsetField && controlId != kSpanField) return false;
  // The copies field is paired with null because the box has no modified flag for it.
  return HandleFieldEvent(*this, controlId, code, {{kOffsetField, &offsetModified}, {kSpanField, &spanModified}, {kCopiesField, nullptr}},
                          {});
}

// ---- Hatch ------------------------------------------------------------------------

CHatchDialog::CHatchDialog(CMainFrame* parent) : CCommandOptionDialog(kHatchTemplate, parent) {
  number[0] = 0.0;
  number[1] = 1.0;
  choice[0] = 0;
}

bool CHatchDialog::DoDataExchange(bool save) {
  platform::Dialog* window = Window();
  // The result is kept in its own variable so that the scale is exchanged even after a refused
  // angle.
  const bool angleValid = ExchangeNumber(window, save, kHatchAngle, number[0], &angleModified, true);
  return ExchangeNumber(window, save, kHatchScale, number[1], &scaleModified) && angleValid;
}

void CHatchDialog::ShowPatternName() {
  platform::Dialog* window = Window();
  const CMainFrame* frame = ParentFrame();
  if (!window) return;
  // The name is looked up from the index in choice[0]; without a main frame the label is emptied.
  window->SetDlgItemText(kPatternName, frame ? frame->m_patternTables.GetHatchPatternName(choice[0]) : std::string());
}

int CHatchDialog::OnInitDialog() {
  const int result = CCommandOptionDialog::OnInitDialog();
  ShowPatternName();
  angleModified = false;
  scaleModified = false;
  return result;
}

// The slots are set before UpdateData(false), which copies them into the fields. The button has no
// text to update: its picture comes from choice[0] and number[0], so it needs a redraw of its own.
void CHatchDialog::TakeHatchPattern(double angle, double scale, int patternIndex) {
  number[0] = angle;
  number[1] = scale;
  choice[0] = patternIndex;
  UpdateData(false);
  if (platform::Dialog* window = Window()) window->RedrawDlgItem(kPatternButton);
}

// Changes the label alone; choice[0] keeps its pattern until TakeHatchPattern sets a new one.
void CHatchDialog::ShowHatchPatternName(const std::string& name) {
  if (platform::Dialog* window = Window()) window->SetDlgItemText(kPatternName, name);
}

bool CHatchDialog::OnDrawItem(const platform::DrawItem& item) {
  if (item.controlId != kPatternButton || !item.dc) return false;
  // The pattern fitted to the button's height, at the box's angle.
  const platform::Rect& r = item.rect;
  // The sample is scaled to the button, so the scale typed in the box has no effect on the
  // picture.
  const double fit = HatchSampleScaleToFit(choice[0], r.Height());
  DrawHatchPatternSample(BoxDocument(*this), *item.dc, {r.left, r.top, r.right, r.bottom}, choice[0], number[0], fit);
  unsigned state = item.pressed ? kOdsSelected : 0;
  if (item.focused) state |= kOdsFocus;
  // The border is drawn after the pattern so that the sample can't cover it.
  DrawButtonBorder(*item.dc, r, state, kPatternButtonBevel);
  return true;
}

bool CHatchDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId == kPatternButton && code == 0) {
    // Reads the fields first, so the chooser starts from what has just been typed.
    UpdateData(true);
    double angle = number[0];
    double scale = number[1];
    int pattern = choice[0];
    // The chooser's OK writes the values back through TakeHatchPattern.
    RunHatchPatternDialog(this, angle, scale, pattern);
    // Sets the label from choice[0] again, which also undoes a name shown through
    // ShowHatchPatternName when no new pattern was taken.
    ShowPatternName();
    return true;
  }
  if (controlId != kHatchAngleField && controlId != kHatchScaleField) return false;
  // Leaving a field reads nothing: the next point does.
  if (code == platform::kEnKillFocus) return true;
  return HandleFieldEvent(*this, controlId, code,
                          {{kHatchAngleField, &angleModified}, {kHatchScaleField, &scaleModified}}, {});
}

// ---- Angle Line -------------------------------------------------------------------

CAngleLineDialog::CAngleLineDialog(CMainFrame* parent) : CCommandOptionDialog(kAngleLineTemplate, parent) {}

bool CAngleLineDialog::DoDataExchange(bool save) {
  // A single field, so its result is the result of the whole exchange.
  return ExchangeNumber(Window(), save, kAwayAngle, number[0], &angleModified, true);
}

int CAngleLineDialog::OnInitDialog() {
  const int result = CCommandOptionDialog::OnInitDialog();
  angleModified = false;
  return result;
}

bool CAngleLineDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId != kAwayAngleField) return false;
  // Reports the event as handled without reading the field, so a half-typed angle isn't checked on
  // leaving it.
  if (code == platform::kEnKillFocus) return true;
  return HandleFieldEvent(*this, controlId, code, {{kAwayAngleField, &angleModified}}, {});
}
