// The folder chooser: folders by its own path, the process's current
// folder untouched.
#include "ui/dialogs/folders/pathbrowse.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/halvapp.h"
#include "platform/dialogs/messagebox.h"
#include "platform/system/paths.h"
#include "platform/system/stringtable.h"

namespace {

namespace fs = std::filesystem;

const platform::DialogTemplate& PathTemplate() {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* t = platform::FindDialogTemplate(CPathBrowseDialog::kTemplateId);
  return t ? *t : kEmpty;
}

constexpr char kRoot[] = "/";
constexpr char kParentEntry[] = "[..]";

// Makes paths comparable, which FolderListEntries needs for its root test. Links and ".." are
// resolved where possible, otherwise the path is tidied as text. The loop stops at one character
// so that "/" survives.
std::string Normal(const fs::path& path) {
  std::error_code error;
  fs::path normal = fs::weakly_canonical(path, error);
  if (error) normal = path.lexically_normal();
  std::string text = normal.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// A line break in a folder's name would split the line of the settings
// file that keeps it.
bool HoldsLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// Without an application object there is nowhere to show the message, and the refusal is silent.
void RefuseLineBreak() {
  if (CHALVApp* app = HalvApp())
    app->ShowMessageBox(platform::ResString(CPathBrowseDialog::kLineBreakRefused,
                                            "A folder whose name holds a line break cannot be chosen."),
                        platform::kMbOk | platform::kMbIconExclamation);
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

}  // namespace

// Gives the subfolders in brackets, sorted, for both folder dialogs. They build their lists from
// it and call it again to turn a selected index into a name, so its order must be repeatable.
std::vector<std::string> FolderListEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const platform::DirEntry& entry : platform::ListFolder(folder, "*")) {
    if (!(entry.attributes & platform::kAttrDirectory) || entry.name == "." || entry.name == "..") continue;
    names.push_back("[" + entry.name + "]");
  }
  std::sort(names.begin(), names.end());
  // Added after sorting so that it stays first whatever the names are; the root has no parent and
  // gets none.
  if (Normal(folder) != kRoot) names.insert(names.begin(), kParentEntry);
  return names;
}

CPathBrowseDialog::CPathBrowseDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : Dialog(loop, PathTemplate(), owner) {}

void CPathBrowseDialog::OnInitDialog() {
  m_bChanged = false;
  SetControlNotifications(true);
  // A start folder that cannot be entered shows the current folder.
  std::error_code error;
  const std::string start =
      IsFolder(m_strPath) && !HoldsLineBreak(m_strPath) ? m_strPath : fs::current_path(error).string();
  if (platform::ListBoxSink* roots = ListBox(kRootList)) roots->AddString(kRoot);
  SetCurSel(kRootList, 0);
  ShowFolder(start);
}

// Leaves m_bChanged alone: callers set it after a user's move, so showing the start folder does
// not count as a change.
void CPathBrowseDialog::ShowFolder(const std::string& folder) {
  m_strPath = Normal(folder);
  // The list is built anew for each folder shown.
  const std::vector<std::string> entries = FolderListEntries(m_strPath);
  DeleteAllListViewItems(kFolderList);
  if (platform::ListBoxSink* list = ListBox(kFolderList))
    for (const std::string& e : entries) list->AddString(e);
  SetDlgItemText(kPathField, m_strPath);
}

void CPathBrowseDialog::OnFolderDoubleClick() {
  const int index = GetCurSel(kFolderList);
  const std::vector<std::string> entries = FolderListEntries(m_strPath);
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
  const std::string& entry = entries[static_cast<std::size_t>(index)];
  // "[docs]" becomes "docs", and "[..]" becomes "..", which ShowFolder resolves to the parent.
  const std::string name = entry.substr(1, entry.size() - 2);
  // Tested before moving, so a refused folder leaves the path and the list as they were.
  if (HoldsLineBreak(name)) return RefuseLineBreak();
  ShowFolder((fs::path(m_strPath) / name).string());
  m_bChanged = true;
}

// True means that m_strPath now holds the typed folder, either found or just created; OK closes
// the dialog only then. Refusals leave m_strPath unchanged.
bool CPathBrowseDialog::ValidateTypedPath(const std::string& typedText) {
  // Trailing separators of both kinds go, so "/home/" is tested as "/home", while a lone "/"
  // stays.
  std::string typed = typedText;
  while (typed.size() > 1 && (typed.back() == '/' || typed.back() == '\\')) typed.pop_back();
  if (typed.empty()) {
    SetDlgItemText(kPathField, typedText);
    return false;
  }
  if (HoldsLineBreak(typed)) {
    RefuseLineBreak();
    return false;
  }
  // A relative path is taken from the folder shown.
  const fs::path target = fs::path(typed).is_absolute() ? fs::path(typed) : fs::path(m_strPath) / typed;
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (!fs::exists(status)) {
    CHALVApp* app = HalvApp();
    std::string question = platform::ResString(kCreateQuestion, "%s does not exist. Create it?");
    // Puts the typed name in place of the first "%s"; a text without the mark is shown as it is.
    if (const auto at = question.find("%s"); at != std::string::npos) question.replace(at, 2, typed);
    // Without an application nobody can be asked, so the answer is No and nothing is created.
    const int answer = app ? app->ShowMessageBox(question, platform::kMbYesNo) : platform::kIdNo;
    bool made = false;
    if (answer == platform::kIdYes) {
      std::error_code makeError;
      // create_directories makes missing parents too. It returns false when it created nothing, so
      // both its result and the error code must be right.
      made = fs::create_directories(target, makeError) && !makeError;
      if (!made) {
        if (app) app->ShowMessageBox(platform::ResString(kCreateFailed, "Error creating directory!"));
        m_bChanged = false;
      } else {
        m_strPath = Normal(target);
        m_bChanged = true;
      }
    }
    SetDlgItemText(kPathField, typedText);
    return made;
  }
  // The path exists but is no folder, such as a plain file: the text stays as typed and the choice
  // fails.
  if (!fs::is_directory(status)) {
    SetDlgItemText(kPathField, typedText);
    return false;
  }
  ShowFolder(target.string());
  m_bChanged = true;
  return true;
}

platform::LResult CPathBrowseDialog::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::HighWord(wParam);
    if (id == kFolderList && code == platform::kLbnDblClk) {
      OnFolderDoubleClick();
      return 0;
    }
    if (id == kRootList && code == platform::kCbnSelChange) {
      // This system has one root: choosing it goes there.
      ShowFolder(kRoot);
      m_bChanged = true;
      return 0;
    }
    if (id == kPathField && code == platform::kEnKillFocus) {
      // lParam is compared with the buttons' ids. Cancel must not raise a question about a
      // half-typed path, and OK validates for itself, so checking here as well could ask twice.
      // m_bClosing keeps out a focus loss that arrives while a button is being handled.
      if (!m_bClosing && static_cast<int>(lParam) != platform::kIdCancelButton &&
          static_cast<int>(lParam) != platform::kIdOkButton)
        ValidateTypedPath(GetDlgItemText(kPathField));
      return 0;
    }
    // Other notifications end here; only code 0 reaches the button tests below.
    if (code != 0) return 0;
    if (id == platform::kIdOkButton) {
      m_bClosing = true;
      // A path that fails validation keeps the dialog open, and m_bClosing is cleared afterwards
      // so that leaving the field is checked again.
      if (ValidateTypedPath(GetDlgItemText(kPathField))) EndDialog(platform::kIdOkButton);
      m_bClosing = false;
      return 0;
    }
    if (id == platform::kIdCancelButton) {
      m_bClosing = true;
      EndDialog(platform::kIdCancelButton);
      m_bClosing = false;
      return 0;
    }
  }
  return Dialog::WindowProc(message, wParam, lParam);
}
