#pragma once
// The "Path" folder chooser (template 8171): a path field, the subfolders
// of the folder shown and the roots to start from; a typed folder that does
// not exist can be made on the spot. It browses by its own path and never
// changes the process's current folder; a FIFO or a device is no folder,
// and a folder whose name holds a line break is refused with a message.
#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"

// The entries of the folder list for a folder: "[..]" unless it is the
// root, then each subfolder as "[name]", sorted.
std::vector<std::string> FolderListEntries(const std::string& folder);

class CPathBrowseDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8171;
  static constexpr int kFolderList = 4149;
  static constexpr int kPathField = 4150;
  static constexpr int kRootList = 4151;
  static constexpr unsigned kCreateQuestion = 64371;
  static constexpr unsigned kCreateFailed = 64372;
  static constexpr unsigned kLineBreakRefused = 64398;

  explicit CPathBrowseDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);

  void SetPath(const std::string& path) { m_strPath = path; }
  const std::string& GetPath() const { return m_strPath; }
  // A navigation or a validation took a folder (callers take the path only then).
  bool m_bChanged = false;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  // Takes the typed text as the folder; true when it names one (made when
  // missing and the user agrees).
  bool ValidateTypedPath(const std::string& typed);

 protected:
  void OnInitDialog() override;

 private:
  std::string m_strPath;
  bool m_bClosing = false;
  void ShowFolder(const std::string& folder);
  void OnFolderDoubleClick();
};
