/*
 * Lets the user walk the folder tree and hands back the folder reached. m_strFolder holds the
 * position: ShowFolder normalises it, refills the list and writes the text above it, and both the
 * double click and the root choice go through ShowFolder. OK reads the folder back from that text
 * and ends the dialog.
 */
#include "ui/dialogs/folders/dirdialog.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/halvapp.h"
#include "frame/mainframe.h"
#include "ui/dialogs/folders/pathbrowse.h"

namespace {

namespace fs = std::filesystem;

constexpr char kRoot[] = "/";

const platform::DialogTemplate& DirectoryTemplate() {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* t = platform::FindDialogTemplate("DIRECTORY");
  return t ? *t : kEmpty;
}

// The error_code form of is_directory gives false instead of throwing when the folder cannot be
// examined.
bool Enterable(const std::string& folder) {
  std::error_code error;
  return !folder.empty() && folder.find_first_of("\r\n") == std::string::npos && fs::is_directory(folder, error);
}

// Resolves ".." and links, so "/a/b/.." becomes "/a"; if that fails, the path is tidied by its
// text alone. Trailing slashes go, but the root keeps its one.
std::string Normal(const fs::path& path) {
  std::error_code error;
  fs::path normal = fs::weakly_canonical(path, error);
  if (error) normal = path.lexically_normal();
  std::string text = normal.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

CHVDirDialog::CHVDirDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : Dialog(loop, DirectoryTemplate(), owner) {}

void CHVDirDialog::OnInitDialog() {
  SetControlNotifications(true);
  if (CMainFrame* frame = AppMainFrame()) frame->CenterOverFrame(*this);
  if (platform::ListBoxSink* drives = ListBox(kDriveList)) drives->AddString(kRoot);
  SetCurSel(kDriveList, 0);
  std::error_code error;
  ShowFolder(Enterable(m_strFolder) ? m_strFolder : fs::current_path(error).string());
}

void CHVDirDialog::ShowFolder(const std::string& folder) {
  m_strFolder = Normal(folder);
  DeleteAllListViewItems(kFolderList);
  if (platform::ListBoxSink* list = ListBox(kFolderList))
    for (const std::string& entry : FolderListEntries(m_strFolder)) list->AddString(entry);
  SetDlgItemText(kFolderText, m_strFolder);
}

void CHVDirDialog::OnFolderDoubleClick() {
  const int index = GetCurSel(kFolderList);
  // The entries are read again and indexed by the list selection, so they must come in the order
  // ShowFolder added them.
  const std::vector<std::string> entries = FolderListEntries(m_strFolder);
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
  const std::string& entry = entries[static_cast<std::size_t>(index)];
  // Takes off the brackets: "[docs]" has 6 characters, and 4 from position 1 give "docs". "[..]"
  // gives "..", which Normal turns into the parent.
  const std::string target = (fs::path(m_strFolder) / entry.substr(1, entry.size() - 2)).string();
  if (Enterable(target)) ShowFolder(target);
}

platform::LResult CHVDirDialog::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (id == kFolderList && code == platform::kLbnDblClk) return OnFolderDoubleClick(), 0;
    if (id == kDriveList && code == platform::kCbnSelChange) return ShowFolder(kRoot), 0;
    if (code == 0 && id == platform::kIdOkButton) {
      // The folder shown above the list, whatever the hidden file list holds.
      m_strFolder = GetDlgItemText(kFolderText);
      EndDialog(platform::kIdOkButton);
      return 0;
    }
  }
  return Dialog::WindowProc(message, wParam, lParam);
}
