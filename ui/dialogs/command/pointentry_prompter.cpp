// The program's point entry dialogs, run modally over the main frame.

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "ui/dialogs/command/pointentry.h"
#include "view/keypointentry.h"

namespace {

// Each question builds its own dialog, so nothing is kept between calls.
class DialogPrompter final : public PointEntryPrompter {
 public:
  bool AskPointXyz(PointXyzEntry& entry) override { return Run<CPointXyzDialog>(entry); }
  bool AskPointRelative(PointRelativeEntry& entry) override { return Run<CPointRelativeDialog>(entry); }
  bool AskPointPolar(PointPolarEntry& entry) override { return Run<CPointPolarDialog>(entry); }

 private:
  template <typename Dialog, typename Entry>
  static bool Run(Entry& entry) {
    const CHALVApp* app = HalvApp();
    CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
    // Without a main frame and its message loop no dialog is run, and the caller gets the same
    // false as for any ending other than OK.
    if (!frame || !frame->Loop()) return false;
    Dialog dialog(*frame->Loop(), entry, frame->Window());
    if (dialog.DoModal() != platform::kIdOkButton) return false;
    // The dialog edited its own copy; the caller's entry changes only here, after OK.
    entry = dialog.entry;
    return true;
  }
};

}  // namespace

// The one prompter is made on the first call and lives until the program ends.
PointEntryPrompter& ProgramPointEntryPrompter() {
  static DialogPrompter prompter;
  return prompter;
}
