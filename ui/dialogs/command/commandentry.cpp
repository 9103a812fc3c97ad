// The command-entry strip and the history of typed lines.

#include "ui/dialogs/command/commandentry.h"

#include <algorithm>
#include <cctype>

#include "app/halvapp.h"
#include "document/commandentry.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "view/draw/displaygrid.h"

namespace {

// The casts matter: std::tolower is undefined for a negative char, which characters above 127 can
// be.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The empty template is static because a reference to it is returned and must outlive the call.
const platform::DialogTemplate& EntryTemplate() {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* found = platform::FindDialogTemplate(CCommandEntryDialog::kTemplateId);
  return found ? *found : kEmpty;
}

}  // namespace

// The line must not be a reference into the history itself, since erasing moves the elements
// before the line is appended.
void AddToCommandHistory(std::vector<std::string>& history, const std::string& line) {
  const auto same = std::ranges::find_if(history, [&](const std::string& kept) { return SameIgnoringCase(kept, line); });
  // Removing an equal line already makes room, so the oldest lines go only for a new one. With 20
  // kept, 20 - 20 + 1 = 1 is erased; an overlong history of 23 loses 4, and the append brings it
  // back to 20.
  if (same != history.end()) history.erase(same);
  else if (history.size() >= CCommandEntryDialog::kMaxLines)
    history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(history.size() - CCommandEntryDialog::kMaxLines + 1));
  history.push_back(line);
}

CCommandEntryDialog::CCommandEntryDialog(platform::MessageLoop& loop, std::vector<std::string>& history,
                                         const platform::FrameWindow* owner)
    : platform::Dialog(loop, EntryTemplate(), owner), history_(history) {}

void CCommandEntryDialog::OnInitDialog() {
  if (const CHALVApp* app = HalvApp(); app && app->m_pMainWnd) PlaceStripDialog(*app->m_pMainWnd, *this);
  if (const std::optional<platform::Rect> combo = DlgItemRect(kCommandCombo)) {
    platform::Rect wide = *combo;
    // A strip narrower than the margin gives a combo box of zero width, not a negative one.
    wide.right = std::max(wide.left, ClientWidth() - kRightMargin);
    MoveDlgItem(kCommandCombo, wide);
  }
  SetComboBoxEditable(kCommandCombo, true);
  // The history runs oldest first, so walking it backwards puts the newest line at the top.
  if (platform::ListBoxSink* list = ListBox(kCommandCombo))
    for (auto it = history_.rbegin(); it != history_.rend(); ++it) list->AddString(*it);
  line = history_.empty() ? std::string() : history_.back();
  SetDlgItemText(kCommandCombo, line);
  SetFocusToDlgItem(kCommandCombo);
  SelectDlgItemText(kCommandCombo);
}

void CCommandEntryDialog::OnOK() {
  std::string typed = GetDlgItemText(kCommandCombo);
  // A line of 259 characters passes; one of 260 brings the message and keeps the strip open with
  // the text selected for correction.
  if (typed.size() > kMaxLineChars) {
    std::string text = platform::ResString(kTooLongMessage, "Please enter no more than %1 characters.");
    if (const std::size_t at = text.find("%1"); at != std::string::npos)
      text.replace(at, 2, std::to_string(kMaxLineChars));
    if (CHALVApp* app = HalvApp()) app->ShowMessageBox(text);
    SetFocusToDlgItem(kCommandCombo);
    SelectDlgItemText(kCommandCombo);
    return;
  }
  line = std::move(typed);
  // An empty line ends with the Cancel id, so the prompter reports that nothing was entered and
  // the history stays as it was.
  if (line.empty()) {
    EndDialog(platform::kIdCancelButton);
    return;
  }
  AddToCommandHistory(history_, line);
  EndDialog(platform::kIdOkButton);
}

platform::LResult CCommandEntryDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                  platform::LParam lParam) {
  // An OK command with origin 0 is taken here, so that OnOK decides whether the strip may close;
  // everything else goes to the base.
  if (message == platform::kWmCommand && platform::CommandIdOf(wParam) == platform::kIdOkButton &&
      platform::CommandOriginOf(wParam) == 0) {
    OnOK();
    return 0;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

// ---- The program's prompter -------------------------------------------------------------

namespace {

class StripPrompter final : public CommandLinePrompter {
 public:
  bool AskCommandLine(CHALVDoc&, std::string& line) override {
    const CHALVApp* app = HalvApp();
    CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
    if (!frame || !frame->Loop()) return false;
    // The dialog edits this copy through a reference, so the copy is declared first and outlives
    // it. The frame gets it back only after OK.
    std::vector<std::string> history = frame->CommandLineHistory();
    CCommandEntryDialog dialog(*frame->Loop(), history, frame->Window());
    const bool ok = dialog.DoModal() == platform::kIdOkButton;
    if (ok) {
      frame->SetCommandLineHistory(history);
      line = dialog.line;
    }
    return ok;
  }
};

}  // namespace

CommandLinePrompter& ProgramCommandLinePrompter() {
  static StripPrompter prompter;
  return prompter;
}
