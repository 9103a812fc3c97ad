#pragma once
// A property sheet: pages built from dialog templates, each on a tab named
// by its template's caption, with OK, Cancel, Apply and Help buttons.
//
// A page's window joins the sheet and is initialised (OnInitDialog) only
// when the page is first shown; a page never shown is never initialised
// and never applied. Changing pages asks the page being left
// (OnKillActive), which may refuse, and tells the page shown
// (OnSetActive). Apply and OK ask the active page to let go, then apply
// every page that was shown (OnApply); OK then ends the sheet. Cancel
// tells the shown pages (OnCancel) and ends the sheet. Apply is enabled
// only while a page has marked itself modified.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "platform/window/messages.h"

namespace platform {

class PropertySheet;

// The sheet's own buttons, as control ids.
inline constexpr int kIdApplyButton = 0x3021;
inline constexpr int kIdHelpButton = 9;

class PropertyPage : public Dialog {
 public:
  PropertyPage(MessageLoop& loop, const DialogTemplate& dialogTemplate);

  // The sheet the page is on (null before AddPage).
  PropertySheet* Sheet() const { return sheet_; }
  // Whether the page's window has been shown in its running sheet (and so
  // initialised).
  bool IsCreated() const { return created_; }
  // Marks the page changed (the sheet's Apply button follows) or not.
  void SetModified(bool changed = true);
  bool IsModified() const { return modified_; }

  // The sheet's notifications. OnSetActive: the page is shown (after its
  // initialisation on the first time); false asks the sheet to stay where
  // it was. OnKillActive: the page is left, or the sheet applies; false
  // keeps the page (a value failed its check). OnApply: apply the page's
  // values; false keeps the sheet open on this page. The default OnApply
  // runs OnOK and answers true.
  virtual bool OnSetActive() { return true; }
  virtual bool OnKillActive() { return true; }
  virtual bool OnApply();
  virtual void OnOK() {}
  virtual void OnCancel() {}

  // Enter and Esc in the page (the commands of controls 1 and 2) press the
  // sheet's OK and Cancel; the page itself never ends.
  LResult WindowProc(MsgId message, WParam wParam, LParam lParam) override;

 private:
  friend class PropertySheet;
  PropertySheet* sheet_ = nullptr;
  bool created_ = false;
  bool modified_ = false;
};

class PropertySheet {
 public:
  PropertySheet(MessageLoop& loop, std::string_view caption, const FrameWindow* owner = nullptr);
  ~PropertySheet();
  PropertySheet(const PropertySheet&) = delete;
  PropertySheet& operator=(const PropertySheet&) = delete;

  // The page is shown on its own tab (the page must outlive the sheet).
  void AddPage(PropertyPage& page);
  // The page shown first by DoModal (0 when out of range).
  void SetStartPage(int index) { startPage_ = index; }
  // Runs the sheet modally: kIdOkButton after OK (or End), kIdCancelButton
  // after Cancel or the window's close, kNoEventLoop without a window.
  int DoModal();
  // Ends a running sheet with the result, applying nothing.
  void End(int result = kIdOkButton);
  // The innermost sheet whose DoModal runs now; null when none does.
  static PropertySheet* Running();
  int PageCount() const { return static_cast<int>(pages_.size()); }
  PropertyPage* Page(int index) const;

  // Shows the page of that index; false when the page being left refused
  // (or the index is out of range). The active index, -1 before the first.
  bool SetActivePage(int index);
  int ActiveIndex() const { return active_; }
  // Presses one of the sheet's buttons (kIdOkButton, kIdCancelButton,
  // kIdApplyButton, kIdHelpButton) as a click does; false when it is
  // missing or disabled.
  bool PressButton(int id);
  bool IsButtonEnabled(int id) const;
  // What the Help button does (it is disabled without one).
  void SetHelpHandler(std::function<void()> help);
  // Applies as the Apply button does; false when a page refused.
  bool Apply();
  // Follows the pages' modified marks (pages call it through SetModified).
  void UpdateApplyButton();

  // The caption shown and the tab texts (tests).
  std::string Caption() const;
  std::vector<std::string> TabTexts() const;

 private:
  struct Impl;
  void ShowPage(int index);
  void Cancel();
  MessageLoop& loop_;
  std::vector<PropertyPage*> pages_;
  Impl* impl_;
  int active_ = -1;
  int startPage_ = 0;
  bool running_ = false;
  int result_ = kIdOkButton;
  std::function<void()> help_;
};

}  // namespace platform
