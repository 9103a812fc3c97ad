#pragma once
// The modeless window a print job shows while it runs (template 8017):
// what is printed, on which printer and port, the panel and the pass, the
// progress bar on control 3613, and Cancel. Cancel asks the main frame to
// stop (its break flag); the job sees it at its next message pump. Making
// the window clears a request left from an earlier job, and registers it
// as the application's print progress window until it goes.

#include <string_view>

#include "platform/dialogs/dialog.h"

#include <string>

class CHALVApp;

// The name of the PDF a job to a file writes, asked by the save dialog
// (the application's print-file presenter answers it in tests); empty
// when the user cancels.
std::string AskPrintFileName(CHALVApp& app, const std::string& title);

class CPrintingDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8017;
  static constexpr int kWhatText = 3607;
  static constexpr int kDeviceText = 3608;
  static constexpr int kPortText = 3609;
  static constexpr int kPanelText = 3611;
  static constexpr int kPassText = 3612;

  // Shown at once over the main frame (without a frame, over nothing).
  explicit CPrintingDialog(CHALVApp& app);
  ~CPrintingDialog() override;
  CPrintingDialog(const CPrintingDialog&) = delete;
  CPrintingDialog& operator=(const CPrintingDialog&) = delete;

  // The three lines of what, where and on which port.
  void SetJobTexts(std::string_view what, std::string_view device, std::string_view port);

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  CHALVApp& app_;
};
