// The frame's side of keyboard and menu customisation: the menu bar's tree,
// the user's key table with HV97KEY.SYS, the menu script HV97MENU.SYS and
// the recorded menu bar.

#include <algorithm>

#include "app/commandnames.h"
#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "platform/storage/filebytes.h"
#include "platform/storage/outputfile.h"
#include "platform/system/paths.h"
#include "platform/system/profile.h"
#include "ui/options/keyfile.h"
#include "ui/options/menuscript.h"

namespace {

constexpr char kBuiltInKeys[] = "IDR_ACCELERATOR1";
// The name the user's table carries among the window's tables.
constexpr char kUserKeys[] = "HV97KEY.SYS";
// LoadMenuScript refuses a script whose menus don't reach this command.
constexpr std::uint16_t kCmdOptions = 10300;
constexpr char kFileCommandSection[] = "File-Command";
constexpr char kCommandFileSection[] = "Command-File";

// Without an app object the path is empty, and ReplaceFile and LoadMenuScript both treat an empty
// path as no file.
std::string SettingsPath(int slot) {
  const CHALVApp* app = HalvApp();
  return app ? app->GetSettingsFilePath(slot) : std::string();
}

// Empties the key-to-file sections of HV97KEY.INI, which keeps them as
// empty sections (a new file is made with them, CR LF ended).
void EmptyKeyFileSections(const std::string& file) {
  if (!platform::FileExists(file)) {
    platform::OutputFile out;
    if (out.Open(file)) {
      out.Put(std::string("[") + kFileCommandSection + "]\r\n\r\n[" + kCommandFileSection + "]\r\n");
      out.Commit();
    }
    return;
  }
  // Passing no value, rather than an empty string, drops the key itself. The changes reach the
  // disk with Save.
  platform::ProfileFile keys(file);
  for (const char* section : {kFileCommandSection, kCommandFileSection})
    for (const std::string& key : keys.ReadKeys(section)) keys.WriteString(section, key, std::nullopt);
  keys.Save();
}

// Writes the text beside the file and renames it into place; false (the
// old file untouched) when that fails.
bool ReplaceFile(const std::string& path, const std::string& text) {
  if (path.empty()) return false;
  platform::OutputFile out;
  if (!out.Open(path)) return false;
  out.Put(text);
  return out.Commit();
}

// The promise that the file stays as it was rests on ReplaceFile, which puts the new text in place
// only through Commit.
void TellUnwritable(const std::string& path) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  app->ShowMessageBox("Could not write " + path + ".\nThe file stays as it was.",
                      platform::kMbOk | platform::kMbIconExclamation);
}

// The inverse of CommandOfName: SaveMenuScript writes names with this one and LoadMenuScript reads
// them back with the other, so both must pass the same last argument. An id without a name gives
// an empty string.
std::string NameOfCommand(std::uint16_t id) {
  char name[64] = {};
  return CommandNameFromId(id, name, 1) ? std::string(name) : std::string();
}

std::uint16_t CommandOfName(std::string_view name) {
  if (name.empty()) return 0;
  // A string_view need not end in a null, so the name is copied before it is passed as a C string.
  return CommandIdFromName(std::string(name).c_str(), 1);
}

// Writes each command item's key text after its tab; true when one changed.
bool UpdateKeyTexts(std::vector<platform::MenuItem>& items, const CMainFrame& frame) {
  bool changed = false;
  for (platform::MenuItem& item : items) {
    if (item.popup) {
      // The recursive call stands left of the ||, so a change found earlier can't short-circuit it
      // and leave later submenus with old key texts.
      changed = UpdateKeyTexts(item.items, frame) || changed;
      continue;
    }
    if (item.separator || !IsCustomisableCommandItem(item.id)) continue;
    const std::string text = CutMenuText(item.text);
    const std::size_t tab = text.find('\t');
    const std::string label = text.substr(0, tab);
    // "Save\tCtrl+S" splits into the label "Save" and the keys "Ctrl+S". If the command's key is
    // now F2 the item becomes "Save\tF2"; if it has none, just "Save". With no tab, substr(0,
    // npos) takes the whole text as label.
    std::string keys = tab == std::string::npos ? std::string() : text.substr(tab + 1);
    if (!frame.GetCommandKeyText(item.id, keys)) continue;
    item.text = CutMenuText(keys.empty() ? label : label + "\t" + keys);
    changed = true;
  }
  return changed;
}

}  // namespace

// Hands m_menuBar to the window, so callers alter m_menuBar first. Before the frame window exists
// this does nothing and the altered bar simply stays in the member.
void CMainFrame::MenuBarChanged() {
  if (m_pFrameWindow) {
    m_pFrameWindow->SetMenu(m_menuBar, true);
    m_pFrameWindow->UpdateMenuItems();
  }
}

// Edits made through this reference stay in m_accelList until RebuildAccelerators copies them to
// the window. The reference must not be kept across LoadKeyboardAccelerators, which resets the
// list.
std::vector<platform::AcceleratorEntry>& CMainFrame::MutableAcceleratorList() {
  // Customisation starts from the built-in keys.
  if (!m_accelList) {
    const platform::AcceleratorTable* builtIn = platform::FindAcceleratorTable(kBuiltInKeys);
    m_accelList = builtIn ? KeyEntriesOf(*builtIn) : std::vector<platform::AcceleratorEntry>();
  }
  return *m_accelList;
}

// With useFiles false this goes back to the built-in keys and reads neither the key table nor the
// menu script. A key table that can't be read or parsed also falls back to the built-in keys.
void CMainFrame::LoadKeyboardAccelerators(bool useFiles) {
  std::optional<KeyboardFileContents> read;
  if (useFiles) {
    platform::FileBytes bytes;
    if (bytes.Read(SettingsPath(kAcceleratorFile))) read = ParseKeyboardFile(bytes.View());
  }
  // The reset comes first because MutableAcceleratorList fills only an absent list; without it the
  // fallback would keep the previous keys.
  m_accelList.reset();
  if (read) m_accelList = std::move(read->entries);
  else MutableAcceleratorList();
  RebuildAccelerators();
  // The script replaces the menu items, so it must load before UpdateMenuAcceleratorTexts below,
  // or the new items would miss their current key texts.
  if (useFiles) LoadMenuScript();
  const std::string keyFile = SettingsPath(kKeyFile);
  // When files are in use, only a missing key file is made and an existing one is left alone;
  // otherwise its sections are emptied as well.
  if (!keyFile.empty() && (!useFiles || !platform::FileExists(keyFile))) EmptyKeyFileSections(keyFile);
  UpdateMenuAcceleratorTexts();
}

void CMainFrame::RebuildAccelerators() {
  if (!m_pFrameWindow || !m_accelList) return;
  std::vector<platform::AcceleratorTable> tables = m_pFrameWindow->AcceleratorTables();
  // The user's list starts as a copy of the built-in table, so leaving that table in would keep
  // keys the user has removed. Dropping the earlier user table keeps repeated calls from piling up
  // copies.
  std::erase_if(tables, [](const platform::AcceleratorTable& t) { return t.name == kBuiltInKeys || t.name == kUserKeys; });
  platform::AcceleratorTable user;
  user.name = kUserKeys;
  user.keyEntries = *m_accelList;
  tables.insert(tables.begin(), std::move(user));
  m_pFrameWindow->SetAcceleratorTables(std::move(tables));
}

// Growing adds value-initialised entries at the end and shrinking drops the last ones.
void CMainFrame::ResizeAcceleratorList(std::size_t count) { MutableAcceleratorList().resize(count); }

bool CMainFrame::SaveKeyboardAccelerators() {
  // No list means no keys were loaded or edited, so there is nothing to write and that counts as
  // success.
  if (!m_accelList) return true;
  const std::string path = SettingsPath(kAcceleratorFile);
  if (ReplaceFile(path, FormatKeyboardFile(*m_accelList))) return true;
  TellUnwritable(path);
  return false;
}

void CMainFrame::UpdateMenuAcceleratorTexts() {
  // Without a list GetCommandKeyText would find no key for any command, and the menus would lose
  // their key texts.
  if (!m_accelList) return;
  if (UpdateKeyTexts(m_menuBar.items, *this)) MenuBarChanged();
}

// keyText goes in as the text now shown and comes out as the one to show. False means they already
// agree, which spares the caller a needless menu update.
bool CMainFrame::GetCommandKeyText(std::uint16_t command, std::string& keyText) const {
  const std::string shortest = m_accelList ? ShortestCommandKeyText(*m_accelList, command) : std::string();
  if (shortest == keyText) return false;
  keyText = shortest;
  return true;
}

void CMainFrame::LoadMenuScript() {
  // Recorded ahead of the early returns and before the script's menus go in, so RestoreDefaultMenu
  // has a bar to rebuild whether or not a script is taken.
  m_menuModel = RecordMenuModel(m_menuBar.items);
  const std::string path = SettingsPath(kMenuScriptFile);
  platform::FileBytes bytes;
  if (path.empty() || !bytes.Read(path)) return;
  std::optional<MenuScriptRead> read = ParseMenuScript(bytes.View(), CommandOfName);
  if (!read) return;
  if (!MenusReachCommand(read->menus, kCmdOptions)) {
    // Without Options the user could not undo the script: it is not taken.
    const std::string text = "The menu file " + path + " was not used: it holds no Options command.";
    ShowCommandPrompt(0, &text);
    return;
  }
  m_menuBar.items = std::move(read->menus);
  MenuBarChanged();
}

// Changes the bar in memory only; the script on disk stays until SaveMenuScript writes over it.
// Before LoadMenuScript has run there is no recording and the bar is left alone.
void CMainFrame::RestoreDefaultMenu() {
  if (!m_menuModel) return;
  m_menuBar.items = BuildMenusFromModel(*m_menuModel);
  MenuBarChanged();
}

bool CMainFrame::SaveMenuScript() {
  const std::string path = SettingsPath(kMenuScriptFile);
  if (ReplaceFile(path, FormatMenuScript(m_menuBar.items, NameOfCommand))) return true;
  TellUnwritable(path);
  return false;
}
