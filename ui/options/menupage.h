#pragma once
// The Menu page (template 8131) and the Menu Bar dialog (template 8130):
// they edit the frame's menu bar at once: items renamed, command items,
// popups, separators and file items (programs, macros, symbols) put in,
// items and menus taken out. Save As Default writes HV97MENU.SYS, Reset
// returns to the bar recorded before the script and deletes the file.
//
// Map: MenuPositionEntry and FillPositionList (the edited menu as the
// position list shows it, with each entry's road from the edited menu),
// the command groups of HV97CMD.INI (FillGroupList, FillCommandList),
// UpdateButtons, OnChange, OnAdd, OnRemove, OnReset, OnDirectory,
// OnMenuBar; CMenuBarDialog (the bar's own menus).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "platform/window/window.h"
#include "ui/options/optionspage.h"

inline constexpr std::uint16_t kPositionEndPopup = 0xFFFD;
inline constexpr std::uint16_t kPositionEndMenu = 0xFFFC;
inline constexpr std::uint16_t kCommandAuto = 0xFFFE;

// One line of the position list.
struct MenuPositionEntry {
  std::int32_t depth = 0;
  std::uint16_t id = 0;     // kMenuPopupId, 0 separator, the End markers, else the command
  std::int32_t position = 0;  // within its parent; the parent's count for the End markers
  std::string text;
  std::string line;         // as the list shows it
  std::vector<int> road;    // the popups' positions from the edited menu down to its parent
};

// The menus of the bar the pages list: their titles (empty ones left out)
// and where they stand.
struct ListedMenus {
  std::vector<std::string> titles;
  std::vector<int> positions;
};
ListedMenus ListMenus(const std::vector<platform::MenuItem>& bar);
// The Position list of a menu (its items walked, the markers added).
std::vector<MenuPositionEntry> MenuPositionEntries(const platform::MenuItem& menu);
// The command groups of HV97CMD.INI: their names, and the commands of one.
std::vector<std::string> CommandGroupNames();
std::vector<std::string> CommandGroupCommands(int group);

class CMenuPage : public COptionsPage {
 public:
  static constexpr int kCategories = 3282;
  static constexpr int kCommandsCaption = 3300;
  static constexpr int kCommands = 3287;
  static constexpr int kMenuToChange = 3297;
  static constexpr int kPosition = 3298;
  static constexpr int kName = 3286;
  static constexpr int kDescription = 3283;
  static constexpr int kChange = 3278;
  static constexpr int kAdd = 3284;
  static constexpr int kRemove = 3279;
  static constexpr int kReset = 3277;
  static constexpr int kDirectory = 3299;
  static constexpr int kMenuBar = 3288;
  static constexpr int kSave = 3281;
  static constexpr int kMaxPositions = 200;
  static constexpr int kMaxCommands = 500;

  CMenuPage(platform::MessageLoop& loop, CMainFrame& frame);

  void OnOK() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  std::vector<std::string> m_categories;
  std::vector<std::string> m_commandTexts;  // sorted as the list shows them
  std::vector<std::uint16_t> m_commandIds;  // of the groups' entries; empty for files
  std::vector<std::string> m_files;
  ListedMenus m_menus;
  std::vector<MenuPositionEntry> m_positions;
  int m_nMenuIndex = 0;
  int m_nCategory = 0;
  int m_nFileBase = 0;
  // Answers in place of the folder chooser, the question before a menu
  // goes and the Menu Bar dialog (tests set them; unset shows the real ones).
  std::function<std::optional<std::string>(const std::string& start)> m_askFolder;
  std::function<bool()> m_confirmRemoveMenu;
  std::function<void(platform::Dialog& menuBar)> m_runMenuBar;

  int FileCategory() const;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool /*save*/) override {}

 private:
  void FillMenuList(int keep);
  void FillPositionList(int keep);
  void FillCategories();
  void FillCommandList(int group);
  void ChooseCategory(int index, int previous);
  void OnCommandChosen();
  void UpdateButtons();
  std::vector<platform::MenuItem>* EditedMenuItems();
  std::vector<platform::MenuItem>* ParentOf(const MenuPositionEntry& entry);
  std::string NameText() const;
  std::uint16_t ChosenCommand() const;  // of a group; 0xFFFF none
  void MenuEdited();
  void OnChange();
  void OnAdd();
  void OnRemove();
  void OnReset();
  void OnDirectory();
  void OnMenuBar();
  std::string CategoryFolder() const;
};

class CMenuBarDialog : public platform::Dialog {
 public:
  static constexpr int kName = 3286;
  static constexpr int kList = 3298;
  static constexpr int kAdd = 3284;
  static constexpr int kRemove = 3279;
  static constexpr int kRename = 3289;

  CMenuBarDialog(platform::MessageLoop& loop, CMainFrame& frame, std::function<bool()> confirmRemove);

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;
  std::vector<std::string> m_texts;  // the list as shown

 protected:
  void OnInitDialog() override;

 private:
  void FillMenuBarList(int keep);
  void UpdateButtons();
  void OnAdd();
  void OnRemove();
  void OnRename();
  CMainFrame& frame_;
  std::function<bool()> confirmRemove_;
  ListedMenus menus_;
};
