#pragma once
// A property sheet: dialogs from templates shown as the pages of one
// window, each on a tab named by its template's caption, with an OK
// button that ends it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog.h"
#include "platform/messages.h"

namespace platform {

class PropertySheet {
 public:
  PropertySheet(MessageLoop& loop, std::string_view caption, const FrameWindow* owner = nullptr);
  ~PropertySheet();
  PropertySheet(const PropertySheet&) = delete;
  PropertySheet& operator=(const PropertySheet&) = delete;

  // The page is shown on its own tab (the page must outlive the sheet's run).
  void AddPage(Dialog& page);
  // Runs the sheet modally: kIdOkButton when OK or the window's close
  // ended it, kNoEventLoop without a window.
  int DoModal();
  // Ends a running sheet.
  void End();
  // The innermost sheet whose DoModal runs now; null when none does.
  static PropertySheet* Running();
  int PageCount() const { return static_cast<int>(pages_.size()); }
  // The caption shown and the tab texts (tests).
  std::string Caption() const;
  std::vector<std::string> TabTexts() const;

 private:
  struct Impl;
  MessageLoop& loop_;
  std::vector<Dialog*> pages_;
  Impl* impl_;
  bool running_ = false;
};

}  // namespace platform
