#pragma once
// The symbol library (template 8200): the drawings of a symbol folder as
// 40 x 40 thumbnails of their stored symbol pictures, one tab for the
// folder itself and one per subfolder holding drawings, and the folder tab
// "..." to choose another folder. Double-click or Enter inserts the
// selected symbol through Load Symbol; a drag offers its path as text.
// Folder paths keep their case (file names are compared without it) and
// may be of any length.
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "platform/draw/dc.h"
#include "platform/draw/image.h"

// ---- The parts the dialog is built from (plain functions) ----

// Whether the upper-cased name ends in the upper-cased extension (".HV").
bool HasDrawingExtension(std::string_view name, std::string_view extension);
// The text after the last separator once a trailing one is removed.
std::string LastPathComponent(std::string_view path);
// The folder with one trailing separator.
std::string WithTrailingSeparator(std::string folder);

struct SymbolTabs {
  std::vector<std::string> names;
  int ownTab = -1;     // the folder's own tab (it holds drawings), -1 for none
  int folderTab = -1;  // the "..." tab
};
// The tabs of a library folder: its own (upper-cased last component) when a
// regular file in it ends in the extension, one per subfolder holding such
// a file, then "...". Regular files count as archived; others do not.
SymbolTabs BuildSymbolTabs(const std::string& folder, std::string_view extension);
// The drawings of a folder (regular files ending in the extension), in the
// order the folder lists them.
std::vector<std::string> SymbolFilesOf(const std::string& folder, std::string_view extension);
// The 40 x 40 thumbnail of a symbol file: its stored symbol picture
// stretched over the background; the background alone when it has none.
inline constexpr int kSymbolThumbnailSize = 40;
platform::Image MakeSymbolThumbnail(const std::string& path, platform::ColorRef background);

class CSymbolListDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8200;
  static constexpr int kList = 3532;
  static constexpr int kTabs = 3533;
  static constexpr int kFolderPicture = 5418;
  static constexpr std::uint16_t kCmdSymbolLibrary = 10690;

  // On the main frame's current symbol folder.
  CSymbolListDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);
  ~CSymbolListDialog() override;

  const std::string& Folder() const { return m_strFolder; }
  const SymbolTabs& Tabs() const { return m_tabs; }
  // The folder whose items the list shows.
  static const std::string& ShownFolder();
  // Whether a window place is remembered from an earlier library.
  static bool HasRememberedPlace() { return s_lastRect.Width() > 0; }

  // Fills the list from the folder; the number of items added.
  int FillSymbolList(const std::string& folder);
  // Inserts the selected symbol (Enter and double-click).
  void OnOK();
  // Runs the folder chooser; true when the library moves to another folder.
  bool BrowseFolder();

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  std::string m_strFolder;
  std::string m_strExtension;
  SymbolTabs m_tabs;
  int m_nCurrentTab = 0;

  // The window's last place and the tab shown last, for the whole run.
  static platform::Rect s_lastRect;
  static int s_lastTab;

  void OnTabChange();
  void ShowFolder(const std::string& folder);
  std::string FolderOfTab(int tab) const;
  std::string SelectedPath() const;
  void OnBeginDrag();
  void DrawTab(platform::DrawItem& item);
  void RememberPlace();
};
