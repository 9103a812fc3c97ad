// The program's open and save dialogs on Qt's own (non-desktop) file dialog.

#include "platform/filedialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QStringList>

#include "platform/filedialog_qt.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "platform/window_qt.h"

namespace platform {

namespace {

QString ToQt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The order of the tests decides. Saving comes first, so a save request may name a new file even
// with kOfnFileMustExist set; 0x1200 on an open request gives ExistingFiles, the multi-select test
// being ahead of the other.
QFileDialog::FileMode ModeFor(const FileDialogRequest& request) {
  if (request.save) return QFileDialog::AnyFile;
  if (request.flags & kOfnAllowMultiSelect) return QFileDialog::ExistingFiles;
  if (request.flags & kOfnFileMustExist) return QFileDialog::ExistingFile;
  return QFileDialog::AnyFile;
}

}  // namespace

// Cuts at each bar first and pairs the parts afterwards: "A|*.a|B|" gives three parts, and B,
// having no partner, is never reached by the second loop.
std::vector<FileFilter> ParseFilterText(std::string_view text) {
  std::vector<FileFilter> out;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) break;  // an unclosed part is not a part
    parts.emplace_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    // Only a pair empty on both sides is skipped; one with a single empty side is kept.
    if (parts[i].empty() && parts[i + 1].empty()) continue;  // the closing "|"
    out.push_back({parts[i], parts[i + 1]});
  }
  return out;
}

// Qt takes the patterns from the parentheses, parted by blanks. The change is made on a copy, so
// the filter later handed to TypeChanged still has its semicolons.
std::string QtFilterText(const FileFilter& filter) {
  std::string patterns = filter.pattern;
  for (char& c : patterns)
    if (c == ';') c = ' ';
  return filter.description + " (" + patterns + ")";
}

FileDialogResult RunFileDialog(const FileDialogRequest& request, const FrameWindow* frame,
                               const FileDialogPresenter& presenter) {
  // Asked before the application check, so a presenter also answers where no QApplication exists.
  if (presenter) return presenter(request);
  FileDialogResult result;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return result;

  QFileDialog dialog(frame ? WindowAccess::Widget(*frame) : nullptr, ToQt(request.title));
  // The extras depend on this: they look for a grid layout and a line edit, which exist as widgets
  // only in Qt's own dialog.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(ModeFor(request));
  QStringList filters;
  for (const FileFilter& f : request.filters) filters << ToQt(QtFilterText(f));
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // A position outside the list falls back to the first filter: 3 with three filters selects 0.
    const int initial = request.initialFilter >= 0 && request.initialFilter < filters.size() ? request.initialFilter : 0;
    dialog.selectNameFilter(filters[initial]);
  }
  if (!request.startFolder.empty()) dialog.setDirectory(ToQt(request.startFolder));
  if (!request.defaultExtension.empty() && request.save) dialog.setDefaultSuffix(ToQt(request.defaultExtension));
  // A pattern in the name box only chooses the files shown.
  if (!request.initialName.empty() && request.initialName.find('*') == std::string::npos)
    dialog.selectFile(ToQt(request.initialName));
  if (request.extras) AttachFileDialogExtras(dialog, *request.extras, request.filters, filters);

  // A termination request closes the dialog as Cancel does.
  ModalWaitScope wait([&dialog] { dialog.reject(); });
  // Ended() is asked on both sides of exec(): true before keeps the dialog from opening, true
  // after turns even an accepted dialog into the unconfirmed result.
  if (wait.Ended() || dialog.exec() != QDialog::Accepted || wait.Ended()) return result;
  for (const QString& path : dialog.selectedFiles()) result.paths.push_back(path.toStdString());
  if (result.paths.empty()) return result;
  result.confirmed = true;
  // indexOf gives -1 when there are no filters, which becomes 0; of two filters with the same text
  // the first position is reported.
  result.filterIndex = std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()));
  return result;
}

}  // namespace platform
