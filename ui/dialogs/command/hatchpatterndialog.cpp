/*
 * Lets the user pick a hatch pattern, angle and scale, and hands the result to a parent box or
 * back to the caller. The members hold the current choice; Exchange moves angle and scale between
 * them and the fields, and the list sets the pattern position directly. Spinner steps change the
 * members first and start a short timer, whose tick repaints the preview, so a held spinner does
 * not redraw it at each step. RunHatchPatternDialog wraps the modal run, and
 * RunHatchPanelPatternButton uses it without a parent to restyle one hatch of a drawing.
 */
#include "ui/dialogs/command/hatchpatterndialog.h"

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/infocmds.h"
#include "commands/create/hatchentity.h"
#include "frame/commandoptiondialog.h"
#include "frame/hatchpatterns.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "ui/dialogs/command/optionfields.h"

namespace {

constexpr double kTurnDegrees = 360.0;
constexpr double kMinScale = 0.0001;
constexpr double kMaxScale = 100000.0;
constexpr double kScaleStep = 0.5;
// The scale steps down only while it stays above the step.
constexpr double kLowestSteppedScale = 0.5001;
constexpr double kAngleStep = 2.0;
constexpr unsigned kAngleEntry = kEntryShowRange | kEntryWriteWindow | kEntryAngle;  // 0x54

constexpr NumericField kAngle{CHatchPatternDialog::kAngleField, -kTurnDegrees, kTurnDegrees, kEntryAnglePrecision,
                              kAngleEntry};
constexpr NumericField kScale{CHatchPatternDialog::kScaleField, kMinScale, kMaxScale, kEntryCoordPrecision,
                              kFieldNumber};

// The base class is constructed from a reference, so an unknown template id yields a shared empty
// template instead of a null.
const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* found = platform::FindDialogTemplate(id);
  return found ? *found : kEmpty;
}

CMainFrame* MainFrame() {
  CHALVApp* app = HalvApp();
  return app ? app->m_pMainWnd : nullptr;
}

bool IsCommand(platform::MsgId message, platform::WParam wParam, int id, std::uint16_t code) {
  return message == platform::kWmCommand && platform::CommandIdOf(wParam) == id &&
         platform::CommandOriginOf(wParam) == code;
}

}  // namespace

CHatchPatternDialog::CHatchPatternDialog(platform::MessageLoop& loop, HatchPatternParent* parent,
                                         const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner), parent_(parent) {
  SetControlNotifications(true);
}

CHatchPatternDialog::~CHatchPatternDialog() { StopTimer(); }

bool CHatchPatternDialog::Exchange(bool save) {
  // The angle's outcome is kept and combined last, so the scale is still exchanged when the angle
  // entry is refused.
  const OptionExchangeScope exchange;
  const bool angleValid = ExchangeNumber(this, save, kAngle, angle, &angleEdited, true);
  return ExchangeNumber(this, save, kScale, scale, &scaleEdited) && angleValid;
}

void CHatchPatternDialog::OnInitDialog() {
  Exchange(false);
  const CMainFrame* frame = MainFrame();
  const PatternTables* tables = frame ? &frame->m_patternTables : nullptr;
  platform::ListBoxSink* list = ListBox(kPatternList);
  const int filePatterns = tables ? tables->HatchPatternCount() : 0;
  if (filePatterns != 0) SetDlgItemText(kNameField, tables->GetHatchPatternName(patternIndex));
  // The file's patterns, then the system styles: a list position is the
  // table position of the same pattern.
  for (int i = 0; list && tables && i < filePatterns + kSystemHatchStyleCount; ++i)
    list->AddString(tables->GetHatchPatternName(i));
  // Selecting by patternIndex works only because the list was filled in table order; sorting the
  // list would break this and the lookup in WindowProc.
  SetCurSel(kPatternList, patternIndex);
  previewedAngle = angle;
  previewedScale = scale;
  timerRunning = false;
  // The edited flags are cleared after the fields are filled, so that showing the starting values
  // does not count as typing.
  angleEdited = false;
  scaleEdited = false;
}

void CHatchPatternDialog::FollowValues() {
  // Exact comparison is enough, since the previewed values are plain copies of the members. A new
  // pattern does not pass through here; the list's handler repaints the preview itself.
  if (angle == previewedAngle && scale == previewedScale) return;
  previewedAngle = angle;
  previewedScale = scale;
  RedrawDlgItem(kPreview);
}

// Does nothing when no timer runs, so the tick, the closing paths and the destructor can each call
// it without checking first.
void CHatchPatternDialog::StopTimer() {
  if (!timerRunning) return;
  if (Loop()) Loop()->KillTimer(Handle(), kPreviewTimer);
  timerRunning = false;
}

void CHatchPatternDialog::Step(int spinner, int code) {
  const bool up = code == platform::kSpinnerUp;
  bool changed = false;
  if (code == platform::kSpinnerUp || code == platform::kSpinnerDown) {
    changed = true;
    if (spinner == kScaleSpinner) {
      if (up && scale < kMaxScale) scale += kScaleStep;
      // The lowest scale that still steps down lies just above 0.5001, so the result stays above
      // kMinScale. From 1.0 one step gives 0.5, and the next is ignored.
      if (!up && scale > kLowestSteppedScale) scale -= kScaleStep;
    } else {
      angle += up ? kAngleStep : -kAngleStep;
      // A full turn in either direction becomes 0, and anything beyond it wraps: 358 steps up to
      // 0, 359 to 1, and -359 steps down to -1.
      if (angle == kTurnDegrees || angle == -kTurnDegrees) angle = 0.0;
      if (angle > kTurnDegrees) angle -= kTurnDegrees;
      if (angle < -kTurnDegrees) angle += kTurnDegrees;
    }
  }
  if (changed) {
    // A running timer is not restarted by further steps. Restarting it would put the repaint off
    // for as long as the spinner is held.
    if (!timerRunning && Loop()) timerRunning = Loop()->SetTimer(Handle(), kPreviewTimer, kPreviewMilliseconds);
    Exchange(false);
  }
  const int field = spinner == kScaleSpinner ? kScaleField : kAngleField;
  // The stepped field gets the focus with its text selected, even when the spinner code was
  // neither up nor down, so typing replaces the number.
  SetFocusToDlgItem(field);
  SelectDlgItemText(field);
}

void CHatchPatternDialog::PassResultsToParent() {
  if (resultsKeptHere || !parent_) return;
  parent_->TakeHatchPattern(angle, scale, patternIndex);
}

platform::LResult CHatchPatternDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                  platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (id == kPatternList && code == platform::kLbnSelChange) {
      const int chosen = GetCurSel(kPatternList);
      // With nothing selected the previous pattern stays in force.
      if (chosen < 0) return 0;
      patternIndex = chosen;
      const CMainFrame* frame = MainFrame();
      const std::string name = frame ? frame->m_patternTables.GetHatchPatternName(chosen) : std::string();
      SetDlgItemText(kNameField, name);
      if (!resultsKeptHere && parent_) parent_->ShowHatchPatternName(name);
      RedrawDlgItem(kPreview);
      return 0;
    }
    if ((id == kAngleField || id == kScaleField) && code == platform::kEnChange) {
      (id == kAngleField ? angleEdited : scaleEdited) = true;
      return 0;
    }
    if ((id == kAngleField || id == kScaleField) && code == platform::kEnKillFocus) {
      // Leaving a field reads both values, and the preview is repaired at once without waiting for
      // the timer.
      Exchange(true);
      FollowValues();
      return 0;
    }
    if (IsCommand(message, wParam, platform::kIdOkButton, 0)) {
      // A value typed and confirmed with Enter is read before it is passed on.
      if (!Exchange(true)) return 0;
      PassResultsToParent();
      StopTimer();
      EndDialog(platform::kIdOkButton);
      return 0;
    }
    if (IsCommand(message, wParam, platform::kIdCancelButton, 0)) {
      StopTimer();
      EndDialog(platform::kIdCancelButton);
      return 0;
    }
    // Other commands stop here and do not reach the base class, so OK and Cancel end the dialog
    // only through the branches above.
    return 0;
  }
  if (message == platform::kWmClose) {
    // The caption's close keeps the choice in the parent, but the dialog
    // ends as cancelled.
    PassResultsToParent();
    StopTimer();
    EndDialog(platform::kIdCancelButton);
    return 0;
  }
  if (message == platform::kWmSpinnerScroll) {
    const auto spinner = static_cast<int>(lParam);
    if (spinner == kScaleSpinner || spinner == kAngleSpinner) Step(spinner, static_cast<int>(wParam & 0xFFFF));
    return 0;
  }
  if (message == platform::kWmTimer && wParam == kPreviewTimer) {
    // Stopping the timer on its first tick makes it one-shot; the next spinner step starts a new
    // one.
    StopTimer();
    Exchange(true);
    FollowValues();
    return 0;
  }
  if (message == platform::kWmDrawItem && static_cast<int>(wParam) == kPreview) {
    const auto* item = reinterpret_cast<const platform::DrawItem*>(lParam);
    if (!item || !item->dc) return 0;
    CHALVApp* app = HalvApp();
    const platform::Rect& r = item->rect;
    // The sample is drawn from the live members, not the previewed copies, which serve only to
    // decide when a repaint is due.
    DrawHatchPatternSample(app ? app->GetCurrentDocument() : nullptr, *item->dc, {r.left, r.top, r.right, r.bottom},
                           patternIndex, angle, scale);
    return 1;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

bool RunHatchPatternDialog(HatchPatternParent* parent, double& angle, double& scale, int& patternIndex) {
  CMainFrame* frame = MainFrame();
  if (!frame || !frame->Loop()) return false;
  CHatchPatternDialog dialog(*frame->Loop(), parent, frame->Window());
  dialog.angle = angle;
  dialog.scale = scale;
  dialog.patternIndex = patternIndex;
  // Without a parent the caller's three values are the only way out for the result.
  dialog.resultsKeptHere = parent == nullptr;
  const ModalScope modal(frame);
  // The caller's values are written only on OK. After the caption's close this returns false
  // although a parent has already received the choice.
  if (dialog.DoModal() != platform::kIdOkButton) return false;
  angle = dialog.angle;
  scale = dialog.scale;
  patternIndex = dialog.patternIndex;
  return true;
}

bool RunHatchPanelPatternButton(CHALVDoc& doc, std::int32_t hatch) {
  const CHALVApp* app = HalvApp();
  const CMainFrame* frame = MainFrame();
  // The entity is checked before the chooser opens, so a stale index or an entity that is not a
  // hatch changes nothing.
  if (!app || !frame || hatch < 0 || hatch >= doc.GetEntityCount() || doc.GetEntityType(hatch) != kEntHatch)
    return false;
  const PatternTables& tables = frame->m_patternTables;
  const std::vector<std::string> names = tables.HatchPatternNames();
  const bool geographic = app->m_nGeographicAngle != 0;
  // The same geographic flag goes into reading the hatch and into writing the choice back, so both
  // treat the angle under one convention.
  HatchStyleRequest request = HatchStyleRequestOf(doc, hatch, names, geographic);
  if (!RunHatchPatternDialog(nullptr, request.angleDegrees, request.scale, request.patternIndex)) return false;
  return ApplyHatchPatternChoice(doc, hatch, request.angleDegrees, request.scale,
                                 tables.GetHatchPatternName(request.patternIndex), geographic);
}
