// The Import dialog: one open dialog for every format, the format chosen by
// the file's extension.
#include <cctype>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "exchange/import.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/exchange/exchangedialogs.h"

namespace {

// Settles which import command runs and on which file. ChooseImportFile takes the name from the
// document's command text, or asks with a dialog when that is empty, and ImportCommandFromName
// turns it into a command number. The name then goes back into the command text, where the import
// command looks for it, so a caller runs the returned command without passing the file along.
constexpr unsigned kImportTitleString = 64375;
constexpr unsigned kDefaultExtensionString = 556;
// The filter's parts: all drawing files, then each format.
constexpr unsigned kFilterStrings[] = {93, 87, 88, 89, 90, 91, 92, 60122};
// Paired by index with kFilterStrings, so both need the same length and order. The parts are
// joined as they stand: each ends in a bar, and the lone bar at the end closes the list.
constexpr const char* kFilterFallbacks[] = {
    "All Drawing Files|*.dwg;*.dxf;*.igs;*.wmf;*.hpg;*.hgl;*.hp;*.plt;*.xyz|",
    "DWG|*.dwg|", "DXF|*.dxf|", "IGES|*.igs|", "WMF|*.wmf|", "HPGL|*.hpg;*.hgl;*.hp;*.plt|", "XYZ|*.xyz|", "|"};
constexpr const char* kTypePatterns[] = {"*.dwg;*.dxf;*.igs;*.wmf;*.hpg;*.hgl;*.hp;*.plt;*.xyz",
                                         "*.dwg", "*.dxf", "*.igs", "*.wmf", "*.hpg;*.hgl;*.hp;*.plt", "*.xyz"};
// Indexed by the dialog's filter index, so the order must follow the filter's formats. Entry 0,
// all drawing files, names no format.
constexpr std::uint16_t kTypeCommands[] = {0, 10544, 10332, 10359, 10340, 10066, 10354};
constexpr int kImportDialogKind = 22;

}  // namespace

// Only what follows the last dot counts, in any case: "PLAN.DXF" gives 10332. A dot in a folder
// name does no harm, since "v1.2/plan" yields "2/plan", which matches no row and returns the
// fallback.
std::uint16_t CHVImport::ImportCommandFromName(const std::string& fileName, std::uint16_t fallback) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return fallback;
  std::string extension = fileName.substr(dot + 1);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // accented letters can have.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Row {
    const char* extension;
    std::uint16_t command;
  };
  static constexpr Row kRows[] = {{"dwg", 10544}, {"dxf", 10332}, {"igs", 10359}, {"wmf", 10340}, {"hpg", 10066},
                                  {"hgl", 10066}, {"hp", 10066},  {"plt", 10066}, {"xyz", 10354}};
  for (const Row& r : kRows)
    if (extension == r.extension) return r.command;
  return fallback;
}

std::uint16_t CHVImport::ChooseImportFile() {
  if (!document) return 0;
  CHALVApp* app = HalvApp();
  CMainFrame* frame = AppMainFrame();
  std::string name;
  document->GetCommandText(name);
  std::uint16_t fallback = 0;
  if (name.empty()) {
    COpenFilePreviewDialog dialog;
    std::string filter;
    for (std::size_t i = 0; i < std::size(kFilterStrings); ++i)
      filter += platform::ResString(kFilterStrings[i], kFilterFallbacks[i]);
    dialog.request.filters = platform::ParseFilterText(filter);
    dialog.request.title = platform::ResString(kImportTitleString, "Import File");
    dialog.request.flags = platform::kOfnHideReadOnly;
    dialog.request.defaultExtension = platform::ResString(kDefaultExtensionString, "DWG");
    if (app) dialog.request.startFolder = app->m_exchange.importFolder;
    dialog.request.initialName = kTypePatterns[0];
    bool confirmed = false;
    {
      ModalScope modal(frame);
      if (frame) frame->m_fileDialogs.openDialogKind = kImportDialogKind;
      confirmed = dialog.Run(frame ? frame->Window() : nullptr,
                             app ? app->m_fileDialogPresenter : platform::FileDialogPresenter{});
      if (frame) frame->m_fileDialogs.openDialogKind = -1;
    }
    // A cancelled dialog keeps the folder it had.
    if (!confirmed) {
      document->m_engine.quietFailure = true;
      return 0;
    }
    name = dialog.fileName;
    if (app) CHALVApp::GetPathDirectory(name, app->m_exchange.importFolder);
    // The filter counts only when the extension decides nothing: "part.txt" under filter 5 gives
    // 10066, while "part.dxf" there still gives 10332.
    if (dialog.filterIndex > 0 && dialog.filterIndex < static_cast<int>(std::size(kTypeCommands)))
      fallback = kTypeCommands[dialog.filterIndex];
  }
  const std::uint16_t command = ImportCommandFromName(name, fallback);
  if (command == 0) {
    document->m_engine.quietFailure = true;
    return 0;
  }
  document->SetCommandText(name);
  return command;
}
