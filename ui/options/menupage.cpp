/*
 * Edits the frame's menu bar in place through two dialogs: the page changes the items inside one
 * menu, the Menu Bar dialog the top-level menus themselves. The menu tree is flattened into list
 * rows, and each row keeps the position and the road of popup indices that lead back to its item.
 * After an edit the rows are rebuilt, since their positions no longer fit, and the frame is told
 * through MenuBarChanged. m_nFileBase divides the category list into command groups and file
 * categories, so it must be set before a choice is read or the buttons are updated. Edits reach
 * the bar at once, which leaves OnOK nothing to apply.
 */
#include "ui/options/menupage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/commandnames.h"
#include "frame/mainframe.h"
#include "platform/dialogs/messagebox.h"
#include "platform/system/paths.h"
#include "platform/system/profile.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/folders/dirdialog.h"
#include "ui/options/keyfiles.h"
#include "ui/options/menuscript.h"

namespace {

using platform::MenuItem;

constexpr char kAutoText[] = "< Auto >";
constexpr char kPopupText[] = "< Popup Menu >";
constexpr char kSeparatorText[] = "> --- Separator --- <";
constexpr char kSeparatorLine[] = "----- Separator -----";
constexpr char kEndMenuLine[] = "------- End Menu -------";
constexpr char kRemoveQuestion[] =
    "Are you sure you want to delete this menu?\nThis action will remove all menu items assigned to this menu.";
constexpr char kGroupsSection[] = "Halvorine Command Group";
constexpr int kMaxGroups = 100;

// The casts to unsigned char matter: std::tolower is undefined for a negative char, which accented
// letters can be.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

std::string Indent(int depth) { return std::string(static_cast<std::size_t>(depth) * 3, ' '); }

// Walks the tree depth first and turns it into rows. `road` holds the indices of the popups to go
// through, and a row's position counts within the list at the end of that road. For the items Open
// and a popup Tools holding Cut, Tools gets position 1 with an empty road, Cut position 0 with
// road {1}, and the End Popup row position 1 with road {1}.
void AddEntries(const std::vector<MenuItem>& items, int depth, const std::vector<int>& road,
                std::vector<MenuPositionEntry>& out) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    // One row below the limit is left free for the End Menu row that MenuPositionEntries adds.
    if (out.size() >= static_cast<std::size_t>(CMenuPage::kMaxPositions - 1)) return;
    const MenuItem& item = items[i];
    // The index counts items that get no row as well, so it is a true index into the menu and not
    // a row number.
    const int at = static_cast<int>(i);
    if (item.popup) {
      out.push_back({depth, kMenuPopupId, at, item.text, Indent(depth) + "< " + item.text + " >", road});
      std::vector<int> inner = road;
      inner.push_back(at);
      AddEntries(item.items, depth + 1, inner, out);
      // When the limit was reached inside the popup, its End Popup row is left out as well.
      if (out.size() >= static_cast<std::size_t>(CMenuPage::kMaxPositions - 1)) return;
      // The position is one past the popup's last item and the road leads into the popup, so
      // adding at this row appends inside it. The line is indented like the popup's own line,
      // though the depth is one more.
      out.push_back({depth + 1, kPositionEndPopup, static_cast<int>(item.items.size()), std::string(),
                     Indent(depth) + "--- < End Popup > ---", inner});
    } else if (item.separator) {
      out.push_back({depth, 0, at, kSeparatorLine, Indent(depth) + kSeparatorLine, road});
    } else if (item.id == kFirstRecentFileId) {
      out.push_back({depth, item.id, at, "Recent File", Indent(depth) + "Recent File", road});
    } else if (IsCustomisableCommandItem(item.id)) {
      // The line shows the text up to the tab, while the entry's text keeps the part after it.
      // Without a tab find gives npos and the whole text is shown.
      out.push_back({depth, item.id, at, item.text, Indent(depth) + item.text.substr(0, item.text.find('\t')), road});
    }
  }
}

// Gives an empty string when there is no application object; the readers of the command groups
// take that as having no groups or commands.
std::string CommandIniPath() {
  const CHALVApp* app = HalvApp();
  return app ? app->GetSettingsFilePath(kCommandFile) : std::string();
}

std::string KeyIniPath() {
  const CHALVApp* app = HalvApp();
  return app ? app->GetSettingsFilePath(kKeyFile) : std::string();
}

// The rows take the order of `texts`, and the handlers use the selected row as an index into the
// vector it was filled from. The two must therefore be refilled together.
void FillList(platform::Dialog& dialog, int id, const std::vector<std::string>& texts) {
  if (platform::ListBoxSink* list = dialog.ListBox(id)) {
    list->ResetContent();
    for (const std::string& t : texts) list->AddString(t);
  }
}

// The name typed, cut to 79 bytes, its first "\t" a tab.
std::string TypedName(const platform::Dialog& dialog, int id) {
  // The cut comes before the replacement, so the limit counts the typed backslash and t as two
  // bytes. Typing Open\tCtrl+O gives Open, a tab and Ctrl+O; a second \t stays as typed.
  std::string name = CutMenuText(dialog.GetDlgItemText(id));
  if (const std::size_t at = name.find("\\t"); at != std::string::npos) name.replace(at, 2, "\t");
  return name;
}

MenuItem PopupItem(std::string text) {
  MenuItem m;
  m.popup = true;
  m.text = std::move(text);
  return m;
}

// A confirm function, when given, takes the place of the message box. Without it and without an
// application object the answer is no, so nothing is deleted unasked.
bool AskRemoveMenu(const std::function<bool()>& confirm) {
  if (confirm) return confirm();
  CHALVApp* app = HalvApp();
  return app && app->ShowMessageBox(kRemoveQuestion, platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes;
}

}  // namespace

// Builds two parallel vectors: row i of the list shows titles[i], and positions[i] is its index in
// the bar. Entries that are no popups or have no text are skipped, so a bar of File, a plain item
// and View gives the positions 0 and 2.
ListedMenus ListMenus(const std::vector<MenuItem>& bar) {
  ListedMenus out;
  for (std::size_t i = 0; i < bar.size(); ++i) {
    if (!bar[i].popup || bar[i].text.empty()) continue;
    out.titles.push_back(CutMenuText(bar[i].text));
    out.positions.push_back(static_cast<int>(i));
  }
  return out;
}

std::vector<MenuPositionEntry> MenuPositionEntries(const MenuItem& menu) {
  std::vector<MenuPositionEntry> out;
  AddEntries(menu.items, 0, {}, out);
  // Added even for an empty menu, so there is a row to add before. Its position is the item count
  // and its road is empty, which makes an addition there append to the menu itself.
  out.push_back({0, kPositionEndMenu, static_cast<int>(menu.items.size()), std::string(), kEndMenuLine, {}});
  return out;
}

// Reads the keys G00, G01 and so on up to G99 and stops at the first that is missing or empty, so
// the groups must be numbered without gaps: with G02 missing, G03 is not read.
std::vector<std::string> CommandGroupNames() {
  std::vector<std::string> names;
  const std::string file = CommandIniPath();
  for (int g = 0; g < kMaxGroups; ++g) {
    char key[8];
    std::snprintf(key, sizeof key, "G%02d", g);
    std::string name = file.empty() ? std::string() : platform::ProfileReadString(kGroupsSection, key, "", file);
    if (name.empty()) break;
    names.push_back(std::move(name));
  }
  return names;
}

// The commands are the keys of the section, not their values. Group 5 reads the section whose name
// ends in 05, so the index has to be the one from CommandGroupNames.
std::vector<std::string> CommandGroupCommands(int group) {
  char section[48];
  std::snprintf(section, sizeof section, "%s%02d", kGroupsSection, group);
  std::vector<std::string> out;
  const std::string file = CommandIniPath();
  if (file.empty()) return out;
  for (std::string& key : platform::ProfileReadKeys(section, file)) {
    // A key of two characters or fewer ends the list; the keys after it are not read.
    if (key.size() <= 2) break;
    out.push_back(std::move(key));
  }
  return out;
}

// ---- The page -----------------------------------------------------------------------------

CMenuPage::CMenuPage(platform::MessageLoop& loop, CMainFrame& frame) : COptionsPage(loop, frame, kPageMenu) {}

// Turns the chosen row into a file category, or -1 for a command group or the rule. With 12 groups
// the rule is row 12 and m_nFileBase is 13, so row 13 gives 0 and row 3 gives -1.
int CMenuPage::FileCategory() const {
  const int file = m_nCategory - m_nFileBase;
  return file >= 0 && file < kFileCategoryCount ? file : -1;
}

// Empty for a command group or without an application object, so callers that need a folder test
// FileCategory first.
std::string CMenuPage::CategoryFolder() const {
  const int file = FileCategory();
  const CHALVApp* app = HalvApp();
  if (file < 0 || !app) return {};
  return app->m_strPathDir[static_cast<std::size_t>(FileCategoryAt(file).folderSetting)];
}

// The order matters: FillMenuList sets the menu index that FillPositionList reads, and
// FillCategories sets m_nFileBase, which UpdateButtons needs.
void CMenuPage::OnInitDialog() {
  SetControlNotifications(true);
  FillMenuList(0);
  FillPositionList(0);
  FillCategories();
  SetCurSel(kCategories, 0);
  m_nCategory = 0;
  FillCommandList(0);
  EnableDlgItem(kDirectory, false);
  UpdateButtons();
}

void CMenuPage::FillMenuList(int keep) {
  m_menus = ListMenus(frame_.MenuBar());
  FillList(*this, kMenuToChange, m_menus.titles);
  const int count = static_cast<int>(m_menus.titles.size());
  // The empty case is taken out first because std::clamp needs an upper bound not below the lower
  // one. No menu gives -1, which also clears the selection.
  m_nMenuIndex = count == 0 ? -1 : std::clamp(keep, 0, count - 1);
  SetCurSel(kMenuToChange, m_nMenuIndex);
}

// Points into the frame's live bar, so the pointer holds only until menus are added, removed or
// replaced; fetch it again after such a change. Null means no menu is chosen or the bar has become
// shorter than the list.
std::vector<MenuItem>* CMenuPage::EditedMenuItems() {
  if (m_nMenuIndex < 0 || m_nMenuIndex >= static_cast<int>(m_menus.positions.size())) return nullptr;
  std::vector<MenuItem>& bar = frame_.MenuBar();
  const int at = m_menus.positions[static_cast<std::size_t>(m_nMenuIndex)];
  return at < static_cast<int>(bar.size()) ? &bar[static_cast<std::size_t>(at)].items : nullptr;
}

// Gives the list in which the entry's position counts. Each step of the road is checked against
// the live menu, so a row that no longer fits the tree gives null instead of an index out of
// range. The position itself is left to the caller to check.
std::vector<MenuItem>* CMenuPage::ParentOf(const MenuPositionEntry& entry) {
  std::vector<MenuItem>* items = EditedMenuItems();
  for (int step : entry.road) {
    if (!items || step < 0 || step >= static_cast<int>(items->size()) || !(*items)[static_cast<std::size_t>(step)].popup)
      return nullptr;
    items = &(*items)[static_cast<std::size_t>(step)].items;
  }
  return items;
}

// Rebuilds the rows from the live menu and selects row `keep`. A row past the end, or -1, leaves
// nothing selected.
void CMenuPage::FillPositionList(int keep) {
  m_positions.clear();
  if (std::vector<MenuItem>* items = EditedMenuItems()) {
    MenuItem menu;
    menu.items = *items;
    m_positions = MenuPositionEntries(menu);
  }
  std::vector<std::string> lines;
  for (const MenuPositionEntry& e : m_positions) lines.push_back(e.line);
  FillList(*this, kPosition, lines);
  SetCurSel(kPosition, keep < static_cast<int>(m_positions.size()) ? keep : -1);
}

// The list is laid out as groups, one rule, then file categories. That is why m_nFileBase is the
// group count plus one, taken before the rule is pushed.
void CMenuPage::FillCategories() {
  m_categories = CommandGroupNames();
  m_nFileBase = static_cast<int>(m_categories.size()) + 1;
  m_categories.push_back(kCategoryRule);
  for (int c = 0; c < kFileCategoryCount; ++c) m_categories.push_back(FileCategoryAt(c).name);
  FillList(*this, kCategories, m_categories);
}

// Fills the command list for a group; a negative group just empties it, together with the file
// list, for the file categories. m_commandTexts and m_commandIds stay parallel because the ids are
// looked up only after sorting.
void CMenuPage::FillCommandList(int group) {
  m_commandTexts.clear();
  m_commandIds.clear();
  m_files.clear();
  if (group >= 0) {
    m_commandTexts = CommandGroupCommands(group);
    // Three places are kept for the fixed entries inserted next, so the list stays within
    // kMaxCommands.
    if (m_commandTexts.size() > static_cast<std::size_t>(kMaxCommands - 3)) m_commandTexts.resize(kMaxCommands - 3);
    m_commandTexts.insert(m_commandTexts.end(), {kAutoText, kPopupText, kSeparatorText});
    std::stable_sort(m_commandTexts.begin(), m_commandTexts.end(), LessNoCase);
    for (const std::string& text : m_commandTexts) {
      // Sorting has mixed the three fixed entries with the commands, so they are found again by
      // their text. They get their ids here and not from the command name table.
      if (EqualNoCase(text, kPopupText)) m_commandIds.push_back(kMenuPopupId);
      else if (EqualNoCase(text, kSeparatorText)) m_commandIds.push_back(0);
      else if (EqualNoCase(text, kAutoText)) m_commandIds.push_back(kCommandAuto);
      else m_commandIds.push_back(CommandIdFromName(text.c_str(), 1));
    }
  }
  FillList(*this, kCommands, m_commandTexts);
  SetCurSel(kCommands, group >= 0 && !m_commandTexts.empty() ? 0 : -1);
}

// `previous` is the row chosen before and tells which way the selection is moving. The later steps
// read m_nCategory, so it is set before they run.
void CMenuPage::ChooseCategory(int index, int previous) {
  if (index == m_nFileBase - 1) {
    // The rule cannot stay chosen; the selection goes on in the direction it was moving. With the
    // rule at row 12, coming from 11 gives 13 and coming from 13 gives 11.
    index = index < previous ? index - 1 : index + 1;
    SetCurSel(kCategories, index);
  }
  if (index < 0 || index >= static_cast<int>(m_categories.size())) return;
  m_nCategory = index;
  if (index < m_nFileBase - 1) {
    FillCommandList(index);
    SetDlgItemText(kCommandsCaption, "Commands:");
    EnableDlgItem(kDirectory, false);
  } else {
    // Has to come before the listing, because it clears m_files as well as the commands.
    FillCommandList(-1);
    m_files = ListCategoryFiles(FileCategoryAt(FileCategory()), CategoryFolder());
    FillList(*this, kCommands, m_files);
    SetDlgItemText(kCommandsCaption, "Files:");
    EnableDlgItem(kDirectory, true);
  }
  UpdateButtons();
}

std::uint16_t CMenuPage::ChosenCommand() const {
  const int chosen = GetCurSel(kCommands);
  // 0xFFFB stands for no command and is kept apart from 0, which is a separator. A file category
  // gives it too, since its rows are files and have no command ids.
  if (FileCategory() >= 0 || chosen < 0 || chosen >= static_cast<int>(m_commandIds.size())) return 0xFFFB;
  return m_commandIds[static_cast<std::size_t>(chosen)];
}

void CMenuPage::OnCommandChosen() {
  const int chosen = GetCurSel(kCommands);
  if (chosen < 0) {
    EnableDlgItem(kAdd, false);
    return;
  }
  const int file = FileCategory();
  if (file >= 0) {
    SetDlgItemText(kDescription, FileCategoryAt(file).description);
    if (chosen < static_cast<int>(m_files.size())) {
      std::string title = m_files[static_cast<std::size_t>(chosen)];
      // The proposed name is the file's name without its last extension: plan.old.txt gives
      // plan.old. A dot in first place is no extension, so .setup stays whole.
      if (const std::size_t dot = title.rfind('.'); dot != std::string::npos && dot > 0) title.resize(dot);
      SetDlgItemText(kName, title);
    }
    EnableDlgItem(kName, true);
  } else {
    const std::uint16_t c = ChosenCommand();
    std::string description;
    if (c == 0) description = "Separator";
    else if (c == kMenuPopupId) description = "Popup Menu";
    else {
      std::uint16_t id = c;
      if (c == kCommandAuto) {
        const int p = GetCurSel(kPosition);
        // Auto takes over the command at the selected position, so that command's description is
        // shown; with no position selected the id is 0.
        id = p >= 0 && p < static_cast<int>(m_positions.size()) ? m_positions[static_cast<std::size_t>(p)].id : 0;
      }
      description = platform::ResString(id);
    }
    SetDlgItemText(kDescription, description);
    // A separator has no text, so the name field is closed for it and open for the others.
    EnableDlgItem(kName, c != 0);
  }
  UpdateButtons();
}

// Works the three buttons out afresh from the selected position, the chosen command or file and
// the name field. It has to be called after each change to one of these; with no position selected
// all three are off.
void CMenuPage::UpdateButtons() {
  const int p = GetCurSel(kPosition);
  bool change = false, add = false, remove = false;
  if (p >= 0 && p < static_cast<int>(m_positions.size())) {
    const MenuPositionEntry& e = m_positions[static_cast<std::size_t>(p)];
    // The end rows are places to insert before, not items, so they can be added at but not
    // removed.
    const bool end = e.id == kPositionEndPopup || e.id == kPositionEndMenu;
    const bool named = !GetDlgItemText(kName).empty();
    if (FileCategory() >= 0) {
      add = GetCurSel(kCommands) >= 0 && named;
      remove = !end;
    } else if (m_nCategory != m_nFileBase - 1) {
      const std::uint16_t c = ChosenCommand();
      const bool chosen = c != 0xFFFB;
      // A separator can be added without a name, the others need one. Auto also needs a real item
      // at the position, because an end row has no command to take over.
      add = chosen && (c == 0 || (named && c != kCommandAuto) || (named && c == kCommandAuto && !end));
      if (e.id == 0) remove = true;
      else if (end) remove = false;
      else if (e.id == kMenuPopupId) change = named && c == kMenuPopupId, remove = true;
      else change = named, remove = true;
    }
  }
  EnableDlgItem(kChange, change);
  EnableDlgItem(kAdd, add);
  EnableDlgItem(kRemove, remove);
}

void CMenuPage::MenuEdited() { frame_.MenuBarChanged(); }

// Replaces the item at the selected position by the chosen command under the typed name. It works
// for command groups only; a file needs an id of its own first, which OnAdd gives it.
void CMenuPage::OnChange() {
  const int p = GetCurSel(kPosition);
  if (p < 0 || p >= static_cast<int>(m_positions.size()) || FileCategory() >= 0) return;
  if (m_nCategory == m_nFileBase - 1) return;
  const MenuPositionEntry entry = m_positions[static_cast<std::size_t>(p)];
  const std::string name = TypedName(*this, kName);
  std::uint16_t id = ChosenCommand();
  // With Auto the item keeps its command and just the name changes.
  if (id == kCommandAuto) id = entry.id;
  std::vector<MenuItem>* parent = ParentOf(entry);
  if (name.empty() || id == kMenuPopupId || id == 0 || id >= kPositionEndMenu || !parent ||
      entry.position >= static_cast<int>(parent->size())) {
    platform::MessageBeep();
  } else {
    MenuItem& item = (*parent)[static_cast<std::size_t>(entry.position)];
    // Starting from a blank item makes sure that nothing of the old one is carried over besides
    // what is set here.
    item = MenuItem{};
    item.id = id;
    item.text = name;
    FillPositionList(p);
  }
  MenuEdited();
  UpdateButtons();
}

// Inserts a command, popup, separator or file before the selected position. A file is first
// registered in the key file under a free id; from there on it is treated like a command with that
// id.
void CMenuPage::OnAdd() {
  const int p = GetCurSel(kPosition);
  if (p < 0 || p >= static_cast<int>(m_positions.size())) return;
  const MenuPositionEntry entry = m_positions[static_cast<std::size_t>(p)];
  const std::string name = TypedName(*this, kName);
  std::uint16_t id = 0;
  if (const int file = FileCategory(); file >= 0) {
    const int chosen = GetCurSel(kCommands);
    if (chosen < 0 || chosen >= static_cast<int>(m_files.size())) return;
    KeyIniFile ini(KeyIniPath());
    // The search starts from the category's own first id. With no id free, or when the entry
    // cannot be written, the method returns before the menu is touched, so no item is left whose
    // id leads to no file.
    const std::optional<std::uint16_t> free = ini.FreeId(kMenuCommandFileSection, FileCategoryAt(file).firstId);
    if (!free) return;
    if (!ini.Write(kMenuCommandFileSection, std::to_string(*free),
                   CategoryFilePath(CategoryFolder(), m_files[static_cast<std::size_t>(chosen)])))
      return;
    id = *free;
  } else {
    if (m_nCategory == m_nFileBase - 1) return;
    id = ChosenCommand();
    if (id == 0xFFFB) return;
    // On an end row this takes over the end row's id, which the test for a usable id below
    // refuses.
    if (id == kCommandAuto) id = entry.id;
  }
  std::vector<MenuItem>* parent = ParentOf(entry);
  const bool usable = id == 0 || (!name.empty() && id != kPositionEndMenu && id != kPositionEndPopup);
  if (!parent || !usable) {
    platform::MessageBeep();
  } else {
    MenuItem item;
    if (id == kMenuPopupId) {
      item = PopupItem(name);
    } else if (id == 0) {
      item.separator = true;
    } else {
      item.id = id;
      item.text = name;
    }
    // The position is held between 0 and the list's size. In a popup of three items the End Popup
    // row has position 3, so the new item becomes its fourth.
    const std::size_t at = std::min(static_cast<std::size_t>(std::max(entry.position, 0)), parent->size());
    parent->insert(parent->begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    // The new item pushes the selected one down a row, so keeping the row number selects the new
    // item if it is one that gets a row.
    FillPositionList(p);
  }
  MenuEdited();
  UpdateButtons();
}

// Erases the selected item; a popup goes with everything inside it, which is why it alone is asked
// about first.
void CMenuPage::OnRemove() {
  const int p = GetCurSel(kPosition);
  if (p < 0 || p >= static_cast<int>(m_positions.size())) return;
  const MenuPositionEntry entry = m_positions[static_cast<std::size_t>(p)];
  if (entry.id == kPositionEndMenu || entry.id == kPositionEndPopup) return;
  if (entry.id == kMenuPopupId && !AskRemoveMenu(m_confirmRemoveMenu)) return;
  std::vector<MenuItem>* parent = ParentOf(entry);
  if (!parent || entry.position >= static_cast<int>(parent->size())) return;
  parent->erase(parent->begin() + entry.position);
  // Nothing stays selected, so UpdateButtons turns Remove off and a second click cannot delete the
  // next item unseen.
  FillPositionList(-1);
  UpdateButtons();
  MenuEdited();
}

// The menu and position are noted before the restore because the refills overwrite both. Where the
// old choice no longer exists the last one is taken: position 9 in a list that now has 6 rows
// becomes row 5.
void CMenuPage::OnReset() {
  const int menu = m_nMenuIndex;
  const int position = GetCurSel(kPosition);
  frame_.RestoreDefaultMenu();
  const int menus = static_cast<int>(ListMenus(frame_.MenuBar()).titles.size());
  FillMenuList(menu >= 0 && menu < menus ? menu : menus - 1);
  FillPositionList(0);
  const int count = static_cast<int>(m_positions.size());
  SetCurSel(kPosition, position >= 0 && position < count ? position : count - 1);
  UpdateButtons();
  if (const CHALVApp* app = HalvApp()) {
    const std::string& script = app->GetSettingsFilePath(kMenuScriptFile);
    if (!script.empty() && platform::FileExists(script)) std::remove(script.c_str());
  }
}

// Lets the user choose the folder of the current file category. m_askFolder, when set, answers in
// place of the dialog, and an empty optional means that nothing was chosen and nothing changes.
void CMenuPage::OnDirectory() {
  const int file = FileCategory();
  if (file < 0) return;
  std::optional<std::string> chosen;
  if (m_askFolder) {
    chosen = m_askFolder(CategoryFolder());
  } else {
    CHVDirDialog dialog(*Loop(), frame_.Window());
    dialog.m_strFolder = CategoryFolder();
    ModalScope modal(&frame_);
    if (dialog.DoModal() == platform::kIdOkButton) chosen = dialog.m_strFolder;
  }
  if (!chosen) return;
  if (CHALVApp* app = HalvApp()) app->m_strPathDir[static_cast<std::size_t>(FileCategoryAt(file).folderSetting)] = *chosen;
  // Choosing the same category again lists the files of the new folder. The index is a file
  // category here, so the step over the rule does not come into play.
  ChooseCategory(m_nCategory, m_nCategory);
}

// The dialog edits the frame's bar directly, so the lists are refilled however it was closed. The
// first menu is then selected, since the old index may mean another menu by now.
void CMenuPage::OnMenuBar() {
  const int position = GetCurSel(kPosition);
  {
    CMenuBarDialog dialog(*Loop(), frame_, m_confirmRemoveMenu);
    ModalScope modal(&frame_);
    if (m_runMenuBar) m_runMenuBar(dialog);
    else dialog.DoModal();
  }
  FillMenuList(0);
  FillPositionList(0);
  const int count = static_cast<int>(m_positions.size());
  SetCurSel(kPosition, position >= 0 && position < count ? position : count - 1);
  UpdateButtons();
}

// The edits are already in the frame's menu bar and Save writes the script, so only the last page
// shown is recorded.
void CMenuPage::OnOK() { RecordLastPage(); }

// Sorts the notifications by control and code; what is not handled here goes on to COptionsPage.
// The comma returns run a void handler and then answer 0.
platform::LResult CMenuPage::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (id == kCategories && code == platform::kLbnSelChange) {
      ChooseCategory(GetCurSel(kCategories), m_nCategory);
      return 0;
    }
    if (id == kCommands && code == platform::kLbnSelChange) return OnCommandChosen(), 0;
    if (id == kMenuToChange && code == platform::kCbnSelChange) {
      // The index has to be set before the refill, which looks up the edited menu through it.
      m_nMenuIndex = GetCurSel(kMenuToChange);
      FillPositionList(0);
      UpdateButtons();
      return 0;
    }
    if (id == kPosition && code == platform::kCbnSelChange) return UpdateButtons(), 0;
    if (id == kName && code == platform::kEnChange) return UpdateButtons(), 0;
    // Code 0 is a button click. The test keeps other notifications from these controls from
    // starting an action.
    if (code == 0) {
      switch (id) {
        case kChange: OnChange(); return 0;
        case kAdd: OnAdd(); return 0;
        case kRemove: OnRemove(); return 0;
        case kReset: OnReset(); return 0;
        case kDirectory: OnDirectory(); return 0;
        case kMenuBar: OnMenuBar(); return 0;
        case kSave: frame_.SaveMenuScript(); return 0;
        default: break;
      }
    }
  }
  return COptionsPage::WindowProc(message, wParam, lParam);
}

// ---- The Menu Bar dialog ------------------------------------------------------------------

namespace {
const platform::DialogTemplate& MenuBarTemplate() {
  // Static, so that the reference returned for a missing template stays valid after the call.
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* t = platform::FindDialogTemplate(8130);
  return t ? *t : kEmpty;
}
}  // namespace

CMenuBarDialog::CMenuBarDialog(platform::MessageLoop& loop, CMainFrame& frame, std::function<bool()> confirmRemove)
    : Dialog(loop, MenuBarTemplate(), frame.Window()), frame_(frame), confirmRemove_(std::move(confirmRemove)) {}

void CMenuBarDialog::OnInitDialog() {
  SetControlNotifications(true);
  FillMenuBarList(0);
}

// Shows the menus plus an end row that stands for the place after the last one. That row means the
// list is never empty, so the clamp always has a valid range and some row is selected.
void CMenuBarDialog::FillMenuBarList(int keep) {
  menus_ = ListMenus(frame_.MenuBar());
  m_texts = menus_.titles;
  m_texts.push_back(kEndMenuLine);
  FillList(*this, kList, m_texts);
  SetCurSel(kList, std::clamp(keep, 0, static_cast<int>(m_texts.size()) - 1));
  UpdateButtons();
}

void CMenuBarDialog::UpdateButtons() {
  const int s = GetCurSel(kList);
  const bool named = !GetDlgItemText(kName).empty();
  const bool menu = s >= 0 && s < static_cast<int>(menus_.titles.size());
  // The end row's index equals the number of menus. With two menus, rows 0 and 1 can be renamed
  // and removed, while row 2 only takes additions.
  const bool end = s == static_cast<int>(menus_.titles.size());
  EnableDlgItem(kRemove, menu);
  EnableDlgItem(kAdd, (menu || end) && named);
  EnableDlgItem(kRename, menu && named);
}

void CMenuBarDialog::OnAdd() {
  const std::string name = TypedName(*this, kName);
  const int s = GetCurSel(kList);
  if (name.empty() || s < 0) return platform::MessageBeep();
  std::vector<MenuItem>& bar = frame_.MenuBar();
  // Rows are translated through positions, because the bar may hold entries that have no row. The
  // end row has no position and stands for the end of the bar.
  const std::size_t at = s < static_cast<int>(menus_.positions.size())
                             ? static_cast<std::size_t>(menus_.positions[static_cast<std::size_t>(s)])
                             : bar.size();
  bar.insert(bar.begin() + static_cast<std::ptrdiff_t>(at), PopupItem(name));
  // The new menu was inserted before row s, so it now has that row itself and is shown selected.
  FillMenuBarList(s);
  frame_.MenuBarChanged();
}

void CMenuBarDialog::OnRemove() {
  const int s = GetCurSel(kList);
  if (s < 0 || s >= static_cast<int>(menus_.positions.size())) return;
  if (!AskRemoveMenu(confirmRemove_)) return;
  std::vector<MenuItem>& bar = frame_.MenuBar();
  bar.erase(bar.begin() + menus_.positions[static_cast<std::size_t>(s)]);
  // The row number stays, which selects the menu that followed. After the last of three menus is
  // removed, row 2 is the end row.
  FillMenuBarList(s);
  frame_.MenuBarChanged();
}

void CMenuBarDialog::OnRename() {
  const std::string name = TypedName(*this, kName);
  const int s = GetCurSel(kList);
  if (name.empty()) return platform::MessageBeep();
  if (s < 0 || s >= static_cast<int>(menus_.positions.size())) return;
  // Just the text is replaced, so the menu keeps its items.
  frame_.MenuBar()[static_cast<std::size_t>(menus_.positions[static_cast<std::size_t>(s)])].text = name;
  FillMenuBarList(s);
  frame_.MenuBarChanged();
}

platform::LResult CMenuBarDialog::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    // Both the selected row and the typed name decide which buttons are on, so a change to either
    // updates them.
    if ((id == kList && code == platform::kLbnSelChange) || (id == kName && code == platform::kEnChange))
      return UpdateButtons(), 0;
    if (code == 0) {
      if (id == kAdd) return OnAdd(), 0;
      if (id == kRemove) return OnRemove(), 0;
      if (id == kRename) return OnRename(), 0;
    }
  }
  return Dialog::WindowProc(message, wParam, lParam);
}
