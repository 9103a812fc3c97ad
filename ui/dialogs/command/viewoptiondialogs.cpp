// The dialogs of the option-setting view commands and the prompter that
// runs them over the main frame.

#include "ui/dialogs/command/viewoptiondialogs.h"

#include <cstdio>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/numentry.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "view/viewoptionprompt.h"

namespace {

constexpr int kThreeDecimals = 3;
constexpr int kWrapIntoRange = 1;
constexpr unsigned kNameTooLongMessage = 61712;

// Falls back to a static empty template, so the base constructor has a valid reference even for an
// unknown id.
const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* found = platform::FindDialogTemplate(id);
  return found ? *found : kEmpty;
}

// The values follow the order of Field: template, edit field, check box, minimum, maximum, wrap,
// flags. The two dialogs differ only in these tables; the angle asks for wrapping, the distance
// passes 0 and does not.
constexpr CConstraintValueDialog::Field kAngleEntry{
    CAngleDialog::kTemplate, CAngleDialog::kAngleField, CAngleDialog::kReleaseCheck, -360.0, 360.0, kWrapIntoRange,
    kEntryAngleAlt | kEntryWriteWindow | kEntryShowRange};  // 0x58
constexpr CConstraintValueDialog::Field kDistanceEntry{
    CCustomDistanceDialog::kTemplate, CCustomDistanceDialog::kDistanceField, CCustomDistanceDialog::kReleaseCheck,
    0.0001, 1e10, 0, kEntryPlainNumber | kEntryWriteWindow | kEntryShowRange};  // 0x51

}  // namespace

// ---- The angle and distance dialogs -----------------------------------------------------

CConstraintValueDialog::CConstraintValueDialog(platform::MessageLoop& loop, const Field& field, double initial,
                                               bool releaseInitial, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(field.templateId), owner), value(initial), release(releaseInitial),
      field_(field) {
  SetControlNotifications(true);
}

// Filling the field can look like typing to WindowProc, so the flag is reset only after the
// controls are written. In the other order OK would parse the displayed text although the user
// changed nothing.
void CConstraintValueDialog::OnInitDialog() {
  UpdateData(false);
  modified_ = false;
}

// Writes value and release into the controls (false) or reads them back (true). The number is
// parsed only after typing, which protects its precision: 45.12345 is displayed with three
// decimals, yet an untouched field leaves value at 45.12345.
void CConstraintValueDialog::UpdateData(bool saveAndValidate) {
  platform::TextWindow* window = EditField(field_.editId);
  if (!saveAndValidate) {
    // The null target makes this a display call: value is formatted into the field and nothing is
    // stored.
    ParseNumericEntry(window, field_.minimum, field_.maximum, nullptr, value, field_.wrap, 1.0, kThreeDecimals,
                      field_.flags);
    CheckDlgButton(field_.checkId, release);
    return;
  }
  if (modified_) {
    // A rejected entry leaves the previous value (and shows the range).
    ParseNumericEntry(window, field_.minimum, field_.maximum, &value, value, field_.wrap, 1.0, kThreeDecimals,
                      field_.flags);
    // Cleared after the parse, since writing the accepted number back into the field may set it
    // again.
    modified_ = false;
  }
  // The check box is read whether or not the number was typed into, so changing the switch alone
  // takes effect.
  release = IsDlgButtonChecked(field_.checkId);
}

platform::LResult CConstraintValueDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                     platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (id == field_.editId && code == platform::kEnChange) {
      modified_ = true;
      return 0;
    }
    // Code 0 is the button's click. The controls are read before EndDialog; Cancel is left to the
    // base class and leaves value and release as they were.
    if (id == platform::kIdOkButton && code == 0) {
      UpdateData(true);
      EndDialog(platform::kIdOkButton);
      return 0;
    }
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

CAngleDialog::CAngleDialog(platform::MessageLoop& loop, double angle, bool releaseOnSet,
                           const platform::FrameWindow* owner)
    : CConstraintValueDialog(loop, kAngleEntry, angle, releaseOnSet, owner) {}

CCustomDistanceDialog::CCustomDistanceDialog(platform::MessageLoop& loop, double distance, bool releaseOnSet,
                                             const platform::FrameWindow* owner)
    : CConstraintValueDialog(loop, kDistanceEntry, distance, releaseOnSet, owner) {}

// ---- Save Current View --------------------------------------------------------------------

CSaveCurrentViewDialog::CSaveCurrentViewDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner) {}

// The proposed name has to be in the member before DoModal, as AskViewName does it.
void CSaveCurrentViewDialog::OnInitDialog() {
  SetDlgItemText(kNameField, name);
  SetFocusToDlgItem(kNameField);
}

platform::LResult CSaveCurrentViewDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                     platform::LParam lParam) {
  if (message == platform::kWmCommand && platform::CommandIdOf(wParam) == platform::kIdOkButton &&
      platform::CommandOriginOf(wParam) == 0) {
    const std::string typed = GetDlgItemText(kNameField);
    // The limit itself passes: 21 chars are taken, 22 are refused. The count is of bytes in the
    // string, not of visible characters.
    if (typed.size() > kMaxNameLength) {
      // The resource text serves as the printf format, so a translation must keep exactly one
      // integer placeholder. Text beyond 127 characters is cut off by snprintf.
      const std::string format = platform::ResString(kNameTooLongMessage, "Please enter no more than %d characters.");
      char text[128];
      std::snprintf(text, sizeof text, format.c_str(), static_cast<int>(kMaxNameLength));
      // Without an application object the message is skipped, but the name is refused all the
      // same.
      if (CHALVApp* app = HalvApp()) app->ShowMessageBox(text);
      SetFocusToDlgItem(kNameField);
      SelectDlgItemText(kNameField);
      // Neither EndDialog nor the base class is reached, so the dialog stays open with the long
      // text selected for retyping, and the member keeps its earlier name.
      return 0;
    }
    name = typed;
    EndDialog(platform::kIdOkButton);
    return 0;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

// ---- The program's prompter ----------------------------------------------------------------

namespace {

// Connects the view commands to the dialogs through the prompter interface. The reference
// arguments carry the proposal in and the answer out; when a method returns false they are
// unchanged.
class DialogPrompter final : public ViewOptionPrompter {
 public:
  bool AskAngle(double& degrees, bool& releaseOnPointSet) override {
    return RunValue<CAngleDialog>(degrees, releaseOnPointSet);
  }
  bool AskDistance(double& distance, bool& releaseOnPointSet) override {
    return RunValue<CCustomDistanceDialog>(distance, releaseOnPointSet);
  }
  bool AskViewName(std::string& name) override {
    CMainFrame* frame = Frame();
    if (!frame || !frame->Loop()) return false;
    CSaveCurrentViewDialog dialog(*frame->Loop(), frame->Window());
    dialog.name = name;
    if (dialog.DoModal() != platform::kIdOkButton) return false;
    name = dialog.name;
    return true;
  }

 private:
  static CMainFrame* Frame() {
    const CHALVApp* app = HalvApp();
    return app ? app->m_pMainWnd : nullptr;
  }
  // Works for both value dialogs because they share the constructor's argument order and the value
  // and release members. The dialog gets copies, so Cancel needs no undoing. The ModalScope lasts
  // until the function returns, on either path.
  template <typename Dialog>
  static bool RunValue(double& value, bool& release) {
    CMainFrame* frame = Frame();
    if (!frame || !frame->Loop()) return false;
    Dialog dialog(*frame->Loop(), value, release, frame->Window());
    ModalScope modal(frame);
    if (dialog.DoModal() != platform::kIdOkButton) return false;
    value = dialog.value;
    release = dialog.release;
    return true;
  }
};

}  // namespace

// Built on the first call and kept until the program ends; callers get a reference and must not
// delete it. The prompter holds no state and looks up the main frame anew for each question.
ViewOptionPrompter& ProgramViewOptionPrompter() {
  static DialogPrompter prompter;
  return prompter;
}
