#pragma once
// A message box presenter for tests: records every box and gives set answers.

#include <deque>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "platform/dialogs/messagebox.h"

namespace testsupport {

struct ShownBox {
  std::string text;
  std::string caption;
  unsigned style = 0;
  int modalFlagWhileShown = -1;  // the main frame's modal flag during the box
  platform::MessageBoxButtonTexts buttons;  // the texts asked for in place of the buttons' own
};

class RecordingMessageBox : public platform::MessageBoxPresenter {
 public:
  // Installs itself in the running application object, if any.
  RecordingMessageBox() {
    if (HalvApp()) HalvApp()->SetMessageBoxPresenter(this);
  }
  ~RecordingMessageBox() override {
    if (HalvApp()) HalvApp()->SetMessageBoxPresenter(nullptr);
  }
  int Show(std::string_view text, std::string_view caption, unsigned style) override {
    CMainFrame* f = HalvApp() ? HalvApp()->m_pMainWnd : nullptr;
    boxes.push_back({std::string(text), std::string(caption), style, f ? f->m_nModal : -1, {}});
    if (!answers.empty()) {
      int a = answers.front();
      answers.pop_front();
      return a;
    }
    return platform::DefaultAnswer(style);
  }
  int ShowWithButtonTexts(std::string_view text, std::string_view caption, unsigned style,
                          const platform::MessageBoxButtonTexts& texts) override {
    const int answer = Show(text, caption, style);
    boxes.back().buttons = texts;
    return answer;
  }
  std::vector<ShownBox> boxes;
  std::deque<int> answers;
};

}  // namespace testsupport
