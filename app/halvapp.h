#pragma once
// The application object: one for the whole run, reached through HalvApp().

#include <memory>
#include <string>
#include <string_view>

#include "platform/messagebox.h"

class CMainFrame;

class CHALVApp {
 public:
  CHALVApp();
  ~CHALVApp();
  CHALVApp(const CHALVApp&) = delete;
  CHALVApp& operator=(const CHALVApp&) = delete;

  // The main frame (null before start-up creates it and in headless use).
  CMainFrame* m_pMainWnd = nullptr;

  // Shows a message box with the main frame's modal flag raised for its time.
  // The caption is the application title.
  int ShowMessageBox(std::string_view text, unsigned style = platform::kMbOk);
  // The same for a string of the string table.
  int ShowMessageBox(unsigned stringId, unsigned style = platform::kMbOk);

  // Replaces the presenter of message boxes (tests record them); null
  // restores the standard one.
  void SetMessageBoxPresenter(platform::MessageBoxPresenter* presenter);

  // The application title (string 57344).
  std::string GetAppTitle() const;

 private:
  platform::StandardMessageBoxPresenter m_standardPresenter;
  platform::MessageBoxPresenter* m_pPresenter = &m_standardPresenter;
};

// The running application object; null when none exists.
CHALVApp* HalvApp();
