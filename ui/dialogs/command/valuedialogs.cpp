/*
 * Lets a running command ask for one value, a length or a window name, in a modal dialog over the
 * main frame. Each dialog edits its own copy of the proposal, and the caller's variable is written
 * only after OK ended it. The length dialog tracks typing, so an untouched proposal comes back
 * exactly as given; the name dialog just reads its field on OK.
 */
#include "ui/dialogs/command/valuedialogs.h"

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/numentry.h"
#include "frame/mainframe.h"

namespace {

constexpr unsigned kLengthEntry = kEntryShowRange | kEntryWriteWindow | kEntryFeetInches;  // 0x52

// An id without a template yields the shared empty one, static so that the returned reference
// stays valid.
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

// Runs the dialog over the main frame; true with OK.
template <typename Dialog, typename... Args>
bool RunOverFrame(auto&& take, Args&&... args) {
  // Without a frame or its loop nothing is shown and the caller gets the same false as for Cancel.
  // The frame's window goes after the forwarded arguments, so a dialog run here takes the loop
  // first and the owner last.
  CMainFrame* frame = MainFrame();
  if (!frame || !frame->Loop()) return false;
  Dialog dialog(*frame->Loop(), std::forward<Args>(args)..., frame->Window());
  ModalScope modal(frame);
  if (dialog.DoModal() != platform::kIdOkButton) return false;
  take(dialog);
  return true;
}

}  // namespace

// ---- Drawing Unit -----------------------------------------------------------------------

CDrawingUnitDialog::CDrawingUnitDialog(platform::MessageLoop& loop, double measuredDistance,
                                       const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner), distance(measuredDistance) {
  SetControlNotifications(true);
}

// The flag is cleared last because filling the field can raise the same notification as typing.
// Left set, OK would parse the trimmed text and could replace the exact distance with the shown
// one.
void CDrawingUnitDialog::OnInitDialog() {
  std::string shown;
  FormatTrimmed(shown, distance, kPrecisionFromSettings);
  SetDlgItemText(kDistanceField, shown);
  SetFocusToDlgItem(kDistanceField);
  SelectDlgItemText(kDistanceField);
  if (CMainFrame* frame = MainFrame()) frame->CenterOverFrame(*this);
  modified_ = false;
}

bool CDrawingUnitDialog::ReadField() {
  // The range message moves the focus, and the field's lost focus would
  // read it again meanwhile.
  if (!modified_ || reading_) return true;
  reading_ = true;
  modified_ = false;
  const bool accepted = ParseNumericEntry(EditField(kDistanceField), kMinimum, kMaximum, &distance, distance, 0, 1.0,
                                          kEntryCoordPrecision, kLengthEntry) != 0;
  // Writing the value back is no typing.
  modified_ = false;
  reading_ = false;
  return accepted;
}

platform::LResult CDrawingUnitDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                 platform::LParam lParam) {
  if (IsCommand(message, wParam, kDistanceField, platform::kEnChange)) {
    if (!reading_) modified_ = true;
    return 0;
  }
  if (IsCommand(message, wParam, kDistanceField, platform::kEnKillFocus)) {
    // Leaving the field may already change the dialog's distance; after a later Cancel the
    // caller's variable still keeps its value.
    ReadField();
    return 0;
  }
  if (IsCommand(message, wParam, platform::kIdOkButton, 0)) {
    // After a refusal the command ends here without reaching the base class, so the dialog stays
    // open.
    if (ReadField()) EndDialog(platform::kIdOkButton);
    return 0;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

// ---- Window name ------------------------------------------------------------------------

CWindowNameDialog::CWindowNameDialog(platform::MessageLoop& loop, int viewCount, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner), name("New" + std::to_string(viewCount)) {}

// With a viewCount of 2 the field opens with New2, selected so that typing replaces it.
void CWindowNameDialog::OnInitDialog() {
  SetDlgItemText(kNameField, name);
  SelectDlgItemText(kNameField);
  SetFocusToDlgItem(kNameField);
}

platform::LResult CWindowNameDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                platform::LParam lParam) {
  // Read before the base class gets the command and can end the dialog.
  if (IsCommand(message, wParam, platform::kIdOkButton, 0)) name = GetDlgItemText(kNameField);
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

// ---- Running them -----------------------------------------------------------------------

bool AskDrawingUnitDistance(double& distance) {
  return RunOverFrame<CDrawingUnitDialog>([&](const CDrawingUnitDialog& d) { distance = d.distance; }, distance);
}

bool AskWindowName(int viewCount, std::string& name) {
  return RunOverFrame<CWindowNameDialog>([&](const CWindowNameDialog& d) { name = d.name; }, viewCount);
}
