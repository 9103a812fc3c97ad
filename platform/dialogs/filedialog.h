#pragma once
// The open and save dialogs for files. The dialog runs as a Qt file dialog
// of the program's own (not the desktop's), so it looks the same everywhere
// and tests can drive it; the caller may also hand in a presenter that
// answers in place of the dialog.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dialogs/dialog.h"

namespace platform {

class FrameWindow;

// Dialog flags (the numbers callers and automation pass around).
enum FileDialogFlag : std::uint32_t {
  kOfnHideReadOnly = 0x4,
  kOfnEnableTemplate = 0x40,
  kOfnAllowMultiSelect = 0x200,
  kOfnPathMustExist = 0x800,
  kOfnFileMustExist = 0x1000,
  kOfnExplorer = 0x80000,
};

// One file type of a dialog: its text and its patterns ("*.hv;*.hw3").
struct FileFilter {
  std::string description;
  std::string pattern;
};

// Splits a filter text of description and pattern pairs, each part closed
// by "|" ("Halvorine file|*.hv|All File|*.*|"); a description without its
// pattern is dropped.
std::vector<FileFilter> ParseFilterText(std::string_view text);

struct FileDialogRequest {
  bool save = false;
  std::string title;
  std::uint32_t flags = 0;
  std::vector<FileFilter> filters;
  int initialFilter = 0;        // zero-based position in filters
  std::string startFolder;      // empty: the current folder
  std::string initialName;      // name box text (a pattern selects that type's files)
  std::string defaultExtension;  // without the dot; added to a typed name without one (save)
  // The child template placed around the file dialog ("OPENFILEPREVIEW");
  // empty for the plain dialog.
  std::string templateName;
};

struct FileDialogResult {
  bool confirmed = false;
  // Full paths of the chosen files (several only with kOfnAllowMultiSelect).
  std::vector<std::string> paths;
  int filterIndex = 0;  // zero-based position of the type chosen last
  // A presenter's answer to the child template's option boxes: each check
  // box (by id) set to the state, as a click sets it, before the dialog
  // ends, in this order.
  std::vector<std::pair<int, bool>> optionBoxes = {};
};

// Answers a request in place of the dialog (tests); unset runs the dialog.
using FileDialogPresenter = std::function<FileDialogResult(const FileDialogRequest&)>;

// Runs the request: through the presenter when it is set, else the dialog
// (modal on owner; a dialog needs a widget application, without one the
// answer is cancelled).
FileDialogResult RunFileDialog(const FileDialogRequest& request, const FrameWindow* owner,
                               const FileDialogPresenter& presenter = {});

// ---- The file dialog inside a child template ----------------------------------------------

// Control ids: the place of the file dialog's own controls in a child
// template, and those controls as the dialog reaches them.
inline constexpr int kFileDialogPlaceId = 1119;
inline constexpr int kFileNameFieldId = 1152;
inline constexpr int kFileTypeComboId = 1136;
inline constexpr int kFileListId = 1120;

// The file dialog tells its window of a change as WM_NOTIFY (dialog.h)
// with wParam kFileDialogPlaceId and lParam the code.
inline constexpr LParam kCdnSelChange = -602;   // another entry (file or folder) is current
inline constexpr LParam kCdnTypeChange = -607;  // another file type is chosen

// The window of a child template with the file dialog in place of static
// 1119; the controls right of it and below it move by as much as the file
// dialog is larger. Classes above derive from it and take the
// notifications, timers, clicks and owner-drawn paints in WindowProc.
class FileDialogWindow : public Dialog {
 public:
  // The template named by the request, or an empty one when it names none.
  FileDialogWindow(MessageLoop& loop, const FileDialogRequest& request, const FrameWindow* owner);
  ~FileDialogWindow() override;

  // Runs it: modally, or through the presenter when it is set (the option
  // boxes then take the presenter's states). The window is initialised
  // either way.
  FileDialogResult Run(const FileDialogPresenter& presenter);

  // The current entry's full path (file or folder); empty when none is.
  std::string CurrentPath() const;
  // Makes the entry current (selects it), as a click in the list does.
  bool SelectPath(const std::string& path);
  // The filters as the type list shows them.
  const FileDialogRequest& Request() const { return request_; }

 private:
  struct Impl;
  FileDialogRequest request_;
  std::unique_ptr<Impl> impl_;
  static const DialogTemplate& TemplateFor(const FileDialogRequest& request);
};

// The Qt form of a filter ("Halvorine file (*.hv)"; ";" between patterns
// becomes a blank).
std::string QtFilterText(const FileFilter& filter);

}  // namespace platform
