/*
 * Asks the two questions needed while a digitizer menu is built: where its points come from, and
 * which command a cell holds. Each dialog handles its buttons in WindowProc and leaves the answer
 * in a public member, which the caller reads after an OK result.
 */
#include "ui/dialogs/tools/digitizerdialogs.h"

#include "app/commandnames.h"
#include "app/halvapp.h"
#include "frame/mainframe.h"

namespace {

// The same limit as kDigitizerCommandMax, the longest command a menu file keeps.
constexpr std::size_t kTypedMax = 259;

const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

CDigitizerMenuDialog::CDigitizerMenuDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner) {}

void CDigitizerMenuDialog::OnInitDialog() {
  CheckDlgButton(kFromDigitizer, true);
  CheckDlgButton(kFromDrawing, false);
}

platform::LResult CDigitizerMenuDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                   platform::LParam lParam) {
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0 &&
      platform::CommandIdOf(wParam) == platform::kIdOkButton) {
    // The buttons are read before the message goes on to the base class, while the dialog is still
    // up. On Cancel createMode keeps its earlier value.
    createMode = IsDlgButtonChecked(kFromDrawing) ? kFromDrawing : kFromDigitizer;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

std::string DigitizerCommandWord(const std::string& typed) {
  std::string text = typed.substr(0, kTypedMax);
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  std::size_t end = first;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  std::string word = text.substr(first, end - first);
  if (word.empty() || CommandIdFromName(word.c_str(), 1) == 0) return {};
  return word;
}

CDigitizerMenuCommandDialog::CDigitizerMenuCommandDialog(platform::MessageLoop& loop,
                                                         const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner) {}

// The member is set before the dialog ends. A refused word does not end it, so the user can
// correct the text and try again.
void CDigitizerMenuCommandDialog::Continue() {
  const std::string word = DigitizerCommandWord(GetDlgItemText(kCommandField));
  if (!word.empty()) {
    command = word;
    EndDialog(platform::kIdOkButton);
    return;
  }
  CHALVApp* app = HalvApp();
  if (!app) return;
  ModalScope modal(app->m_pMainWnd);
  app->ShowMessageBox("Given command not valid. Try again or press DONE to finish adding commands.");
}

platform::LResult CDigitizerMenuCommandDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                          platform::LParam lParam) {
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0) {
    switch (platform::CommandIdOf(wParam)) {
      // Enter acts as Continue and Esc as Done.
      case kContinueButton:
      case platform::kIdOkButton: Continue(); return 0;
      case kDoneButton:
      case platform::kIdCancelButton: EndDialog(platform::kIdCancelButton); return 0;
      default: break;
    }
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
