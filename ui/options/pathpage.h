#pragma once
// The File Locations page (template 8170): the folder each kind of file's
// dialogs start in, thirteen rows in the order of their labels, each
// changed through the Path folder chooser. OK and Apply give them to the
// application's path table (the symbol library's as its first tab's);
// Save as Default also writes "Path Options".
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "ui/options/optionspage.h"

class CPathPage : public COptionsPage {
 public:
  static constexpr int kList = 4148;
  static constexpr int kChange = 4147;
  static constexpr int kItemHeight = 18;
  static constexpr int kRows = 13;
  // What a row stands for: a path-table entry, or (-1) the first symbol
  // library tab.
  struct Location {
    const char* label;
    int pathEntry;
  };
  // The rows, in their list order.
  static const std::array<Location, kRows> kLocations;

  CPathPage(platform::MessageLoop& loop, CMainFrame& frame);

  void OnOK() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  // The folder of each row.
  std::array<std::string, kRows> m_strLocations;
  // The folder chooser's answer for a start folder (tests answer it; unset
  // runs the dialog): the folder taken, nullopt after Cancel or no change.
  std::function<std::optional<std::string>(const std::string& start)> m_askFolder;

  // What a row shows as its folder: its own, or the current folder when empty.
  std::string ShownFolder(int row) const;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool /*save*/) override {}
  bool OnDrawItem(const platform::DrawItem& item) override;

 private:
  void OnChange();
  void OnSaveAsDefault();
  void Fill(int selected);
};
