/*
 * Lets the user bind keys to menu commands and to files of several categories. The frame's
 * accelerator table is edited directly by each Assign, Remove and Reset, so closing the page has
 * only the menu texts left to bring up to date. A file is bound through a command id, with two
 * sections of an ini file linking name to id and id to path. The category list holds menu titles,
 * a rule and then the file categories, and the chosen row decides whether the second list shows
 * commands or files. After an edit the table is rebuilt before the key lists and the new key's
 * text are refreshed.
 */
#include "ui/options/keyboardpage.h"

#include <algorithm>
#include <filesystem>

#include "app/commandnames.h"
#include "frame/mainframe.h"
#include "platform/system/paths.h"
#include "ui/dialogs/folders/dirdialog.h"
#include "ui/options/keyfiles.h"
#include "ui/options/menuscript.h"

namespace {

using platform::AcceleratorEntry;

std::string WithoutAmpersands(std::string text) {
  std::erase(text, '&');
  return text;
}

// The path is empty when there is no application object.
std::string KeyIniPath() {
  const CHALVApp* app = HalvApp();
  return app ? app->GetSettingsFilePath(kKeyFile) : std::string();
}

// Flattens a menu with its submenus, depth first, into two lists that stay parallel: row n of the
// texts belongs to id n. The limit is tested at every level, so once it is reached in a submenu
// the outer loops stop as well.
void AddCommandItems(const std::vector<platform::MenuItem>& items, std::vector<std::uint16_t>& ids,
                     std::vector<std::string>& texts) {
  for (const platform::MenuItem& item : items) {
    if (ids.size() >= static_cast<std::size_t>(CKeyboardPage::kMaxCommands)) return;
    if (item.popup) {
      AddCommandItems(item.items, ids, texts);
      continue;
    }
    // The page leaves every recent file out.
    if (item.separator || !IsCustomisableCommandItem(item.id) || item.id == kFirstRecentFileId) continue;
    ids.push_back(item.id);
    // The part from the tab on is dropped, so "&Open\tCtrl+O" is listed as "Open". Without a tab
    // the search yields npos and the whole text is taken.
    texts.push_back(WithoutAmpersands(CutMenuText(item.text.substr(0, item.text.find('\t')))));
  }
}

}  // namespace

// The order is that of the rows in the new key list, and m_newKeyTexts is built to match it. The
// size is 26 + 12 + 10 + 18 + 32 = 98 and has to be changed along with the lists, since the index
// is not checked. Some codes occur twice, such as 33, once as a virtual key and once as a
// character; the flag keeps them apart.
const std::array<CKeyboardPage::NewKey, 98> CKeyboardPage::kNewKeys = [] {
  std::array<NewKey, 98> keys{};
  std::size_t at = 0;
  for (std::uint16_t k = 'A'; k <= 'Z'; ++k) keys[at++] = {k, true};
  for (std::uint16_t k = 112; k <= 123; ++k) keys[at++] = {k, true};
  for (std::uint16_t k = '0'; k <= '9'; ++k) keys[at++] = {k, true};
  for (std::uint16_t k : {46, 106, 107, 109, 110, 111, 8, 27, 45, 32, 33, 34, 35, 36, 37, 39, 38, 40})
    keys[at++] = {k, true};
  for (std::uint16_t c : {96, 126, 33, 64, 35, 36, 37, 94, 38, 42, 40, 41, 45, 95, 61, 43, 92, 124, 91, 93, 123, 125,
                          59, 39, 58, 34, 44, 46, 60, 62, 47, 63})
    keys[at++] = {c, false};
  return keys;
}();

CKeyboardPage::CKeyboardPage(platform::MessageLoop& loop, CMainFrame& frame) : COptionsPage(loop, frame, kPageKeyboard) {}

// Gives the file category of the chosen row, or -1 for a menu or the rule. With seven menu titles
// the rule is row 7 and m_nFileBase is 8, so row 9 gives category 1 if there are that many.
int CKeyboardPage::FileCategory() const {
  const int file = m_nCategory - m_nFileBase;
  return file >= 0 && file < kFileCategoryCount ? file : -1;
}

void CKeyboardPage::Fill(int id, const std::vector<std::string>& texts) {
  if (platform::ListBoxSink* list = ListBox(id)) {
    list->ResetContent();
    for (const std::string& t : texts) list->AddString(t);
  }
}

void CKeyboardPage::OnInitDialog() {
  SetControlNotifications(true);
  // The frame keeps a key table of its own from now on.
  if (!frame_.AcceleratorList()) {
    frame_.MutableAcceleratorList();
    frame_.RebuildAccelerators();
  }
  FillCategories();
  SetCurSel(kCategories, 0);
  m_nCategory = 0;
  // Without any menu title, -1 makes FillCommandList clear the list.
  FillCommandList(menuOfCategory_.empty() ? -1 : menuOfCategory_[0]);
  SetCurSel(kCommands, 0);
  ShowCommandKeys(0);
  m_newKeyTexts.clear();
  // Characters get no virtual flag, so the name is formed from the character and not from a key
  // code of the same number.
  for (const NewKey& k : kNewKeys)
    m_newKeyTexts.push_back(platform::AcceleratorKeyName(
        {static_cast<std::uint16_t>(k.isVirtual ? platform::kKeyVirtual : 0), k.key, 0}, true));
  Fill(kNewKey, m_newKeyTexts);
  // No key is selected at first, and Assign therefore starts disabled.
  SetCurSel(kNewKey, -1);
  EnableDlgItem(kAssign, false);
  EnableDlgItem(kRemove, false);
  ShowDlgItem(kDirectoryLabel, false);
  ShowDlgItem(kDirectoryText, false);
}

void CKeyboardPage::FillCategories() {
  m_categories.clear();
  menuOfCategory_.clear();
  const std::vector<platform::MenuItem>& bar = frame_.MenuBar();
  for (std::size_t i = 0; i < bar.size(); ++i) {
    std::string title = WithoutAmpersands(CutMenuText(bar[i].text, 39));
    // Untitled menus get no row, so rows and menu positions can drift apart; menuOfCategory_ keeps
    // the link. If the second of three menus is untitled, row 1 leads to position 2.
    if (title.empty()) continue;
    m_categories.push_back(std::move(title));
    menuOfCategory_.push_back(static_cast<int>(i));
  }
  // One is added for the rule, which takes the row right after the titles.
  m_nFileBase = static_cast<int>(m_categories.size()) + 1;
  m_categories.push_back(kCategoryRule);
  for (int c = 0; c < kFileCategoryCount; ++c) m_categories.push_back(FileCategoryAt(c).name);
  Fill(kCategories, m_categories);
}

// Clears the files too, so that only the list now on show has entries. A position outside the menu
// bar leaves the list empty.
void CKeyboardPage::FillCommandList(int menuPosition) {
  m_commandIds.clear();
  m_commandTexts.clear();
  m_files.clear();
  const std::vector<platform::MenuItem>& bar = frame_.MenuBar();
  if (menuPosition >= 0 && menuPosition < static_cast<int>(bar.size()))
    AddCommandItems(bar[static_cast<std::size_t>(menuPosition)].items, m_commandIds, m_commandTexts);
  Fill(kCommands, m_commandTexts);
}

std::string CKeyboardPage::CategoryFolder() const {
  const int file = FileCategory();
  const CHALVApp* app = HalvApp();
  if (file < 0 || !app) return {};
  return app->m_strPathDir[static_cast<std::size_t>(FileCategoryAt(file).folderSetting)];
}

// Needs a file category to be chosen, since FileCategory's result is used without a test for -1.
// The command lists are emptied because the same list box now shows files.
void CKeyboardPage::FillFiles() {
  m_commandIds.clear();
  m_commandTexts.clear();
  m_files = ListCategoryFiles(FileCategoryAt(FileCategory()), CategoryFolder());
  Fill(kCommands, m_files);
}

void CKeyboardPage::ChooseCategory(int index) {
  if (index < 0 || index >= static_cast<int>(m_categories.size())) return;
  if (index == m_nFileBase - 1) return;  // the rule: nothing changes
  // Set before anything is filled, because FileCategory, CategoryFolder and FillFiles all work
  // from this member.
  m_nCategory = index;
  if (index < m_nFileBase - 1) {
    FillCommandList(menuOfCategory_[static_cast<std::size_t>(index)]);
    SetCurSel(kCommands, 0);
    ShowCommandKeys(0);
    EnableDlgItem(kAssign, false);
    EnableDlgItem(kRemove, false);
    EnableDlgItem(kDirectory, false);
    SetDlgItemText(kCommandsCaption, "Commands:");
    ShowDlgItem(kDirectoryLabel, false);
    ShowDlgItem(kDirectoryText, false);
    return;
  }
  ShowDlgItem(kDirectoryLabel, true);
  ShowDlgItem(kDirectoryText, true);
  SetDlgItemText(kDirectoryText, CategoryFolder());
  EnableDlgItem(kAssign, false);
  EnableDlgItem(kRemove, false);
  EnableDlgItem(kDirectory, true);
  FillFiles();
  // No file is selected after the switch, so ShowFileKeys below finds no id and empties the key
  // list.
  SetCurSel(kCommands, -1);
  SetDlgItemText(kCommandsCaption, "Files:");
  ShowFileKeys();
}

// Collects the keys bound to one command, with 0 standing for none. The entries are copied in the
// same order as their texts, so OnRemove can use the selected row as an index.
void CKeyboardPage::ShowKeysOf(std::uint16_t command) {
  m_currentKeys.clear();
  m_currentKeyTexts.clear();
  if (command != 0 && frame_.AcceleratorList())
    for (const AcceleratorEntry& e : *frame_.AcceleratorList()) {
      if (e.command != command) continue;
      if (m_currentKeys.size() >= static_cast<std::size_t>(kMaxCurrentKeys)) break;
      m_currentKeys.push_back(e);
      m_currentKeyTexts.push_back(platform::AcceleratorKeyName(e, true));
    }
  Fill(kCurrentKeys, m_currentKeyTexts);
}

void CKeyboardPage::ShowCommandKeys(int index) {
  ShowKeysOf(index >= 0 && index < static_cast<int>(m_commandIds.size()) ? m_commandIds[static_cast<std::size_t>(index)]
                                                                         : 0);
}

// A file is looked up by its bare name. One without an entry reads as empty text, which converts
// to 0 and shows no keys.
void CKeyboardPage::ShowFileKeys() {
  const int chosen = GetCurSel(kCommands);
  std::uint16_t id = 0;
  if (chosen >= 0 && chosen < static_cast<int>(m_files.size())) {
    const std::string value = KeyIniFile(KeyIniPath()).Read(kFileCommandSection, m_files[static_cast<std::size_t>(chosen)]);
    id = static_cast<std::uint16_t>(std::strtoul(value.c_str(), nullptr, 10));
  }
  ShowKeysOf(id);
}

void CKeyboardPage::RefreshCurrentKeys() {
  if (FileCategory() >= 0) ShowFileKeys();
  else ShowCommandKeys(GetCurSel(kCommands));
}

// Looks for the pending key, with its modifiers, in the frame's table. m_nChosenKey counts from 1,
// so 0 means that none was chosen and row 5 is held as 6.
std::optional<std::uint16_t> CKeyboardPage::FindKeyAssignment() const {
  if (m_nChosenKey < 1 || !frame_.AcceleratorList()) return std::nullopt;
  const AcceleratorEntry wanted{m_wNewFlags, kNewKeys[static_cast<std::size_t>(m_nChosenKey - 1)].key, 0};
  for (const AcceleratorEntry& e : *frame_.AcceleratorList())
    if (platform::SameAcceleratorKey(e, wanted)) return e.command;
  return std::nullopt;
}

// Rebuilds the pending key from the controls and describes it. The flags start afresh each time,
// so a modifier that was unchecked does not linger. With no row selected it returns early and
// leaves the earlier choice in place.
void CKeyboardPage::UpdateNewKey() {
  m_bAlt = IsDlgButtonChecked(kAlt);
  m_bCtrl = IsDlgButtonChecked(kCtrl);
  m_bShift = IsDlgButtonChecked(kShift);
  const int index = GetCurSel(kNewKey);
  if (index < 0 || index >= static_cast<int>(kNewKeys.size())) return;
  // Assign needs both a key and a command or file. This side checks the second list, and the
  // handler for that list checks the key.
  EnableDlgItem(kAssign, GetCurSel(kCommands) >= 0);
  m_nChosenKey = index + 1;
  m_wNewFlags = platform::kKeyNoInvert;
  if (!kNewKeys[static_cast<std::size_t>(index)].isVirtual) {
    // A character is typed as it is: no modifiers go with it.
    if (IsDlgItemEnabled(kAlt)) {
      m_bAlt = m_bCtrl = m_bShift = false;
      for (int id : {kAlt, kCtrl, kShift}) {
        CheckDlgButton(id, false);
        EnableDlgItem(id, false);
      }
    }
  } else {
    m_wNewFlags |= platform::kKeyVirtual;
    if (!IsDlgItemEnabled(kAlt))
      for (int id : {kAlt, kCtrl, kShift}) EnableDlgItem(id, true);
  }
  std::string text;
  if (m_bAlt) text += "Alt+", m_wNewFlags |= platform::kKeyAlt;
  if (m_bCtrl) text += "Ctrl+", m_wNewFlags |= platform::kKeyControl;
  if (m_bShift) text += "Shift+", m_wNewFlags |= platform::kKeyShift;
  text += m_newKeyTexts[static_cast<std::size_t>(index)];
  // The search compares m_wNewFlags, so it has to wait until the modifier flags above are in.
  if (const std::optional<std::uint16_t> bound = FindKeyAssignment()) {
    text += "      Currently: ";
    char name[64] = {};
    if (CommandNameFromId(*bound, name, 2)) text += name;
  }
  SetDlgItemText(kNewKeyText, text);
}

// Drops the ini entries of a file whose last key was given to something else. The caller must have
// replaced the table entry first, or the count below would still find the old command and keep
// them. An id without a stored path is an ordinary command and needs nothing.
void CKeyboardPage::ReleaseFileOf(std::uint16_t oldCommand) {
  KeyIniFile ini(KeyIniPath());
  const std::string id = std::to_string(oldCommand);
  const std::string path = ini.Read(kCommandFileSection, id);
  if (path.empty()) return;
  // Another key still running the file keeps its entries.
  const auto& list = *frame_.AcceleratorList();
  if (std::count_if(list.begin(), list.end(), [&](const AcceleratorEntry& e) { return e.command == oldCommand; }) > 0)
    return;
  // The reverse section is keyed by name alone, so "macros/box.txt" is looked up as "box.txt".
  // Both directions are written together to keep them in step.
  const std::size_t slash = path.find_last_of("/\\");
  ini.Write(kCommandFileSection, id, std::nullopt);
  ini.Write(kFileCommandSection, slash == std::string::npos ? path : path.substr(slash + 1), std::nullopt);
}

// Binds the pending key to the selected command or file. The checks and the search for an id come
// before the first change, so each early return leaves the table and the ini file as they were.
void CKeyboardPage::OnAssign() {
  const int chosen = GetCurSel(kCommands);
  if (chosen < 0 || m_nChosenKey < 1) return;
  const std::uint16_t key = kNewKeys[static_cast<std::size_t>(m_nChosenKey - 1)].key;
  std::uint16_t command = 0;
  std::string newFile;  // a file without an id yet: its name
  KeyIniFile ini(KeyIniPath());
  if (FileCategory() < 0) {
    if (chosen >= static_cast<int>(m_commandIds.size())) return;
    command = m_commandIds[static_cast<std::size_t>(chosen)];
  } else {
    if (chosen >= static_cast<int>(m_files.size())) return;
    const std::string& file = m_files[static_cast<std::size_t>(chosen)];
    command = static_cast<std::uint16_t>(std::strtoul(ini.Read(kFileCommandSection, file).c_str(), nullptr, 10));
    // Zero means the file has no id yet. A free one is sought from the category's first id, and
    // with none left nothing is assigned.
    if (command == 0) {
      const std::optional<std::uint16_t> free = ini.FreeId(kCommandFileSection, FileCategoryAt(FileCategory()).firstId);
      if (!free) return;
      command = *free;
      newFile = file;
    }
  }
  std::vector<AcceleratorEntry>& list = frame_.MutableAcceleratorList();
  // Only the flag bits that count in a comparison are taken over, along with the no-invert flag.
  const AcceleratorEntry wanted{static_cast<std::uint16_t>(platform::kKeyNoInvert | (m_wNewFlags & platform::kKeyCompareMask)),
                                key, command};
  const auto found = std::find_if(list.begin(), list.end(), [&](const AcceleratorEntry& e) {
    return platform::SameAcceleratorKey(e, wanted);
  });
  // A key already in the table is redirected instead of being added again, so one key does not run
  // two commands. Its former command is released only after the entry has changed, as
  // ReleaseFileOf requires.
  if (found != list.end()) {
    const std::uint16_t old = found->command;
    found->command = command;
    if (old != command) ReleaseFileOf(old);
  } else {
    frame_.ResizeAcceleratorList(list.size() + 1);
    // The list is fetched again after growing, and the new last place takes the entry.
    frame_.MutableAcceleratorList().back() = wanted;
  }
  if (!newFile.empty()) {
    const std::string id = std::to_string(command);
    // The id is linked to the path only if the link from name to id could be written.
    if (ini.Write(kFileCommandSection, newFile, id))
      ini.Write(kCommandFileSection, id, CategoryFilePath(CategoryFolder(), newFile));
  }
  // The table is complete at this point. The two refreshes that follow read it to show the new
  // binding and the "Currently:" text.
  frame_.RebuildAccelerators();
  RefreshCurrentKeys();
  UpdateNewKey();
}

void CKeyboardPage::OnRemove() {
  const int selected = GetCurSel(kCurrentKeys);
  if (selected < 0 || selected >= static_cast<int>(m_currentKeys.size())) return;
  // A copy, because RefreshCurrentKeys below empties and refills m_currentKeys.
  const AcceleratorEntry gone = m_currentKeys[static_cast<std::size_t>(selected)];
  std::vector<AcceleratorEntry>& list = frame_.MutableAcceleratorList();
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const AcceleratorEntry& e) { return platform::SameAcceleratorKey(e, gone); });
  if (found != list.end()) {
    // Moves the entry to the end and keeps the others in order, so that shrinking by one drops
    // exactly it. Removing B from A, B, C, D gives A, C, D, B and then A, C, D.
    std::rotate(found, found + 1, list.end());
    frame_.ResizeAcceleratorList(list.size() - 1);
  }
  frame_.RebuildAccelerators();
  RefreshCurrentKeys();
  EnableDlgItem(kRemove, false);
  UpdateNewKey();
}

// Loads the key table anew and deletes the accelerator file if its path is set and it exists. The
// page's lists are refreshed last, from the reloaded table.
void CKeyboardPage::OnResetAll() {
  frame_.LoadKeyboardAccelerators(false);
  if (const CHALVApp* app = HalvApp()) {
    const std::string& file = app->GetSettingsFilePath(kAcceleratorFile);
    if (!file.empty() && platform::FileExists(file)) std::remove(file.c_str());
  }
  RefreshCurrentKeys();
  UpdateNewKey();
}

void CKeyboardPage::OnDirectory() {
  const int file = FileCategory();
  if (file < 0) return;
  const std::string start = CategoryFolder();
  std::optional<std::string> chosen;
  // When set, this callback takes the place of the folder dialog. Either way, an empty result
  // leaves the folder unchanged.
  if (m_askFolder) {
    chosen = m_askFolder(start);
  } else {
    CHVDirDialog dialog(*Loop(), frame_.Window());
    dialog.m_strFolder = start;
    ModalScope modal(&frame_);
    if (dialog.DoModal() == platform::kIdOkButton) chosen = dialog.m_strFolder;
  }
  if (!chosen) return;
  if (CHALVApp* app = HalvApp()) app->m_strPathDir[static_cast<std::size_t>(FileCategoryAt(file).folderSetting)] = *chosen;
  // Choosing the same category again shows the new folder and lists its files.
  ChooseCategory(m_nCategory);
}

void CKeyboardPage::OnSaveAsDefault() {
  frame_.UpdateMenuAcceleratorTexts();
  frame_.SaveKeyboardAccelerators();
}

void CKeyboardPage::OnOK() {
  frame_.UpdateMenuAcceleratorTexts();
  RecordLastPage();
}

// The bindings were changed as they were made and are not undone here, so the menus have to be
// brought in line with them just as after OK.
void CKeyboardPage::OnCancel() { frame_.UpdateMenuAcceleratorTexts(); }

platform::LResult CKeyboardPage::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (id == kCategories && code == platform::kLbnSelChange) return ChooseCategory(GetCurSel(kCategories)), 0;
    if (id == kCommands && code == platform::kLbnSelChange) {
      // A new selection shows other keys, which leaves none of them selected, so Remove is
      // disabled until one is picked.
      RefreshCurrentKeys();
      EnableDlgItem(kAssign, GetCurSel(kNewKey) >= 0);
      EnableDlgItem(kRemove, false);
      return 0;
    }
    if (id == kCurrentKeys && code == platform::kLbnSelChange) return EnableDlgItem(kRemove, GetCurSel(kCurrentKeys) >= 0), 0;
    if (id == kCurrentKeys && code == platform::kLbnSelCancel) return EnableDlgItem(kRemove, false), 0;
    if (id == kNewKey && code == platform::kCbnSelChange) return UpdateNewKey(), 0;
    if (code == 0) {
      switch (id) {
        // A changed modifier makes a different key, so its flags, text and present binding are
        // worked out again.
        case kAlt:
        case kCtrl:
        case kShift: UpdateNewKey(); return 0;
        case kAssign: OnAssign(); return 0;
        case kRemove: OnRemove(); return 0;
        case kResetAll: OnResetAll(); return 0;
        case kDirectory: OnDirectory(); return 0;
        case kSaveAsDefaultButton: OnSaveAsDefault(); return 0;
        default: break;
      }
    }
  }
  return COptionsPage::WindowProc(message, wParam, lParam);
}
