#pragma once
// The Toolbox page of the options sheet (CToolboxPage): the user builds his
// custom toolboxes from a category of tools (commands, or the files of a
// category's folder), adds tools to the chosen toolbox or deletes its
// buttons, makes a new toolbox or loads one from a custom toolbox file.
// Every change acts on the frame's live toolboxes at once. Map:
//   ToolboxCategory      the seven categories, their folders, patterns and id bases
//   CToolboxPage         the page's lists as data (what the controls show)
//                        and its handlers; the dialogs it asks (Assign
//                        Button, New Custom Toolbox, file and folder
//                        choosers) come in as callbacks
//   ShortenFolderText    a long folder shown as its start, "..." and its end

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/image.h"

class CMainFrame;

enum ToolboxCategory : int {
  kCategoryCommand = 0,
  kCategoryMacro,
  kCategoryExecutable,
  kCategoryMergeDrawing,
  kCategoryLoadSymbol,
  kCategoryLoadBitmap,
  kCategoryImport,
  kToolboxCategoryCount,
};

// The page's messages.
inline constexpr unsigned kMsgNoCustomToolbox = 64161;
inline constexpr unsigned kMsgNoSourceSelected = 64162;
inline constexpr unsigned kMsgNoContentSelected = 64163;
inline constexpr unsigned kMsgNoFreeToolboxSlot = 64164;
inline constexpr unsigned kMsgToolboxExists = 64165;

// The category's user-tool id base (0 for commands), whether adding asks
// the Assign Button dialog, and the folder setting it lists (-1 none).
std::int32_t CategoryIdBase(int category);
bool CategoryAsksForImage(int category);
int CategoryFolder(int category);
// The file patterns the category lists (string-table patterns first where
// the table has them).
std::vector<std::string> CategoryPatterns(int category);

// A folder text of more than 45 characters: its first 21, "..." and its last 20.
std::string ShortenFolderText(std::string_view path);

// A command's name: its string after the first line break, else all of it.
std::string CommandName(std::int32_t command);

class CToolboxPage {
 public:
  // The Assign Button dialog's choice: image kind 1 (library image index),
  // 2 (text) or 3 (the external bitmap's path); nullopt when cancelled.
  struct ImageChoice {
    std::int32_t kind = 1;
    std::int32_t imageIndex = 0;
    std::string text;
    std::string imagePath;
  };
  std::function<std::optional<ImageChoice>(const std::string& tool)> m_assignButton;
  // The New Custom Toolbox dialog: the name, or nullopt when cancelled.
  std::function<std::optional<std::string>()> m_askToolboxName;
  // The open-file dialog for a custom toolbox file: the path, or nullopt.
  std::function<std::optional<std::string>(const std::string& initialFolder)> m_askToolboxFile;
  // Shows a message box (the page's messages with their text filled in).
  std::function<void(const std::string&)> m_showMessage;

  explicit CToolboxPage(CMainFrame& frame);

  // Fills the lists; the toolbox named `preselect` (else the first) is chosen.
  void OnInitDialog(const std::string& preselect = {});
  void OnCategorySelEndOk(int category);
  // The toolbox list's entry `index` (names in slot order) becomes the chosen one.
  void OnToolboxSelEndOk(int index);
  // Adds the chosen available tools after the content's selected entry (at
  // the end when -1).
  void OnAddTool(const std::vector<int>& selectedTools, int selectedContent);
  void OnDeleteTool(std::vector<int> selectedContent);
  void OnNewToolbox();
  void OnLoadToolbox();

  // What the controls show.
  int Category() const { return category_; }
  const std::vector<std::string>& AvailableTools() const { return available_; }
  const std::vector<std::string>& ToolboxNames() const { return toolboxNames_; }
  int SelectedToolbox() const { return selectedToolbox_; }
  const std::vector<std::string>& Content() const { return content_; }
  int SelectedContent() const { return selectedContent_; }
  const std::string& FolderText() const { return folderText_; }
  bool Modified() const { return modified_; }
  bool SlotModified(int slot) const;

  // The slot of the toolbox list's entry; -1 when none has that name.
  int FindSelectedToolbox(int index) const;
  bool ToolboxNameExists(std::string_view name) const;
  // The first command of the frame's toolbox lists whose name is the text; 0 none.
  std::int32_t FindCommandByName(std::string_view name) const;
  // The button images the preview shows: of available tool `index` (a
  // command's own, a symbol file's drawing; the other file categories show
  // none), and of the chosen
  // toolbox's button `index`. Null when there is none.
  platform::Image AvailableToolImage(int index) const;
  platform::Image ContentToolImage(int index) const;

 private:
  void FillToolboxNames(const std::string& select);
  void FillContent();
  void ListCategoryFiles();
  std::string CategoryFolderPath() const;
  void Message(unsigned id, const std::string& argument = {});
  int ChosenSlot() const;

  CMainFrame& frame_;
  int category_ = kCategoryCommand;
  std::vector<std::string> available_;
  std::vector<std::string> toolboxNames_;
  int selectedToolbox_ = -1;
  std::vector<std::string> content_;
  int selectedContent_ = -1;
  std::string folderText_;
  std::array<bool, 40> slotModified_{};
  bool modified_ = false;
};
