#pragma once
// The two questions of building a digitizer menu: how a new menu is laid
// out (from the tablet or from points of the drawing), and, cell by cell,
// which command a cell sends.

#include <string>

#include "platform/dialogs/dialog.h"

// "Digitizer Menu" (template 8127): From Digitizer is checked whenever it
// opens; OK leaves the choice in createMode.
class CDigitizerMenuDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8127;
  static constexpr int kFromDigitizer = 3423;
  static constexpr int kFromDrawing = 3424;

  explicit CDigitizerMenuDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);
  int createMode = kFromDigitizer;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;
};

// The command word of what was typed: the first word of the text without
// its surrounding blanks (at most 259 characters read), when it names a
// command; empty otherwise.
std::string DigitizerCommandWord(const std::string& typed);

// "Digitizer Menu Command" (template 8126): Continue takes a known command
// name (the first word only) and ends with IDOK; an unknown or empty one
// is refused with a message and the dialog stays; Done ends with IDCANCEL.
class CDigitizerMenuCommandDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8126;
  static constexpr int kCommandField = 3425;
  static constexpr int kContinueButton = 3426;
  static constexpr int kDoneButton = 3427;

  explicit CDigitizerMenuCommandDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);
  // The command word taken by Continue.
  std::string command;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 private:
  void Continue();
};
