#pragma once
// The open and save dialogs for files. The dialog runs as a Qt file dialog
// of the program's own (not the desktop's), so it looks the same everywhere
// and tests can drive it; the caller may also hand in a presenter that
// answers in place of the dialog.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FrameWindow;
class FileDialogExtras;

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
  FileDialogExtras* extras = nullptr;  // check boxes and a type-change answer (filedialogextras.h)
};

struct FileDialogResult {
  bool confirmed = false;
  // Full paths of the chosen files (several only with kOfnAllowMultiSelect).
  std::vector<std::string> paths;
  int filterIndex = 0;  // zero-based position of the type chosen last
};

// Answers a request in place of the dialog (tests); unset runs the dialog.
using FileDialogPresenter = std::function<FileDialogResult(const FileDialogRequest&)>;

// Runs the request: through the presenter when it is set, else the dialog
// (modal on owner; a dialog needs a widget application, without one the
// answer is cancelled).
FileDialogResult RunFileDialog(const FileDialogRequest& request, const FrameWindow* owner,
                               const FileDialogPresenter& presenter = {});

// The Qt form of a filter ("Halvorine file (*.hv)"; ";" between patterns
// becomes a blank).
std::string QtFilterText(const FileFilter& filter);

}  // namespace platform
