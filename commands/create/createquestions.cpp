// The questions of the creation commands as the program asks them: the
// "Make Plane" and unmatched-end-points dialogs, modal over the main frame.

#include "commands/create/createquestions.h"

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/window/messages.h"

namespace {

// "&Flat" ends the dialog with its own id; "&Continue" is OK and "Cancel"
// Cancel, which the dialog ends by itself.
class CMakePlaneDialog : public platform::Dialog {
 public:
  static constexpr int kFlatButton = 4090;
  using platform::Dialog::Dialog;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    if (message == platform::kWmCommand && platform::CommandIdOf(wParam) == kFlatButton) {
      EndDialog(kFlatButton);
      return 0;
    }
    return platform::Dialog::WindowProc(message, wParam, lParam);
  }
};

class CUnmatchedEndPointsDialog : public platform::Dialog {
 public:
  using platform::Dialog::Dialog;
};

// Runs the dialog of the template modally; Cancel when it cannot be shown.
template <typename DialogClass>
int RunModal(int templateId) {
  CHALVApp* app = HalvApp();
  const platform::DialogTemplate* dialogTemplate = platform::FindDialogTemplate(templateId);
  if (!app || !dialogTemplate) return platform::kIdCancelButton;
  CMainFrame* frame = app->m_pMainWnd;
  DialogClass dialog(app->m_messageLoop, *dialogTemplate, frame ? frame->Window() : nullptr);
  // Both questions open in the middle of the main frame.
  if (frame) frame->CenterOverFrame(dialog);
  ModalScope modal(frame);
  return dialog.DoModal();
}

class DialogQuestions : public CreationQuestions {
 public:
  MakePlaneAnswer AskMakePlane() override {
    switch (RunModal<CMakePlaneDialog>(kMakePlaneDialogTemplate)) {
      case CMakePlaneDialog::kFlatButton:
        return MakePlaneAnswer::kFlat;
      case platform::kIdOkButton:
        return MakePlaneAnswer::kContinue;
      default:
        return MakePlaneAnswer::kCancel;
    }
  }
  void TellUnmatchedEndPoints() override { RunModal<CUnmatchedEndPointsDialog>(kUnmatchedEndPointsDialogTemplate); }
};

DialogQuestions gDialogQuestions;
CreationQuestions* gCurrent = &gDialogQuestions;

}  // namespace

CreationQuestions& CurrentCreationQuestions() { return *gCurrent; }

CreationQuestionsScope::CreationQuestionsScope(CreationQuestions& questions) : previous_(gCurrent) {
  gCurrent = &questions;
}

CreationQuestionsScope::~CreationQuestionsScope() { gCurrent = previous_; }
