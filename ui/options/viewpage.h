#pragma once
// The View page (template 8108): one check list that shows and hides the
// bars, the ruler, the scroll bars and the custom toolboxes; the size and
// colour of the command buttons; the zoom step; New, Delete and Edit
// Toolbox; and the Ruler Settings dialog. New and Delete Toolbox act at
// once (Cancel keeps them); the rest waits for OK or Apply, after which the
// bars' toggles run and the bars take the button look before the next
// command.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/options/optionspage.h"

class CMainFrame;

// The custom toolbox the Toolbox page shows first (set by Edit Toolbox).
std::string& ToolboxToEdit();

class CViewPage : public COptionsPage {
 public:
  static constexpr int kList = 3737;
  static constexpr int kColorIcons = 3430;
  static constexpr int kLargeIcons = 3431;
  static constexpr int kZoom = 3263;
  static constexpr int kNewToolbox = 3738;
  static constexpr int kDeleteToolbox = 3739;
  static constexpr int kEditToolbox = 3740;
  static constexpr int kRulerSettings = 3503;
  static constexpr int kItemHeight = 18;
  static constexpr int kFixedRows = 9;
  static constexpr int kHotSlots = 40;
  static constexpr unsigned kMsgNoSlot = 64164;
  static constexpr unsigned kMsgExists = 64165;
  static constexpr unsigned kMsgNoneSelected = 64166;
  static constexpr unsigned kMsgOnlyCustom = 64167;
  static constexpr unsigned kMsgDeleteQuestion = 64320;

  // What a row of the list stands for.
  enum class Row { kBar, kRuler, kScrollBar, kHotToolbox };
  struct ListRow {
    Row kind = Row::kBar;
    std::uint16_t command = 0;  // the bar's show-or-hide command
    std::string text;
    int slot = -1;  // a custom toolbox's slot
    bool checked = false;
  };

  CViewPage(platform::MessageLoop& loop, CMainFrame& frame);

  void OnOK() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;
  // The page's initialisation run again (the Toolbox page changed the
  // custom toolboxes).
  void Refill();

  const std::vector<ListRow>& Rows() const { return rows_; }
  // The slot of the custom toolbox whose name is the row's text, else -1.
  int FindHotToolbox(int row) const;

  PageNumber m_zoom;
  bool m_bColorIcons = false;
  bool m_bLargeIcons = false;
  std::int32_t m_nDivision = 4;
  // The answers of the New Custom Toolbox dialog and of Ruler Settings
  // (tests answer them; unset runs the dialogs).
  std::function<std::optional<std::string>()> m_askToolboxName;
  std::function<std::optional<int>(int division)> m_askDivision;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;
  bool OnDrawItem(const platform::DrawItem& item) override;

 private:
  void FillRows();
  void Toggle(int row);
  void OnNewToolbox();
  void OnDeleteToolbox();
  void OnEditToolbox();
  void OnRulerSettings();
  void RefillToolboxPage();
  void Message(unsigned id, const char* fallback, const std::string& argument = {});
  std::vector<ListRow> rows_;
  std::array<bool, kHotSlots> reserved_{};
  int singleRow_ = -1;
};
