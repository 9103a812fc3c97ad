#pragma once
// The "Directory" folder chooser (template DIRECTORY): the folder shown
// above its folder list, entered by a double click ("[..]" goes up), and
// the roots to start from. OK returns the folder shown. It browses by its
// own path and never changes the process's current folder.
#include <string>

#include "platform/dialogs/dialog.h"

class CHVDirDialog : public platform::Dialog {
 public:
  static constexpr int kFolderText = 1088;
  static constexpr int kFolderList = 1121;
  static constexpr int kDrivesLabel = 1091;
  static constexpr int kDriveList = 1137;
  static constexpr int kFileList = 1120;

  explicit CHVDirDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);

  // In: the folder to start in (the current folder when it cannot be
  // entered); out after OK: the folder chosen.
  std::string m_strFolder;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void ShowFolder(const std::string& folder);
  void OnFolderDoubleClick();
};
