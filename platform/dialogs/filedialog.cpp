// The program's open and save dialogs on Qt's own (non-desktop) file dialog.

#include "platform/dialogs/filedialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

#include "platform/dialogs/dialog_qt.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"

namespace platform {

namespace {

QString ToQt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QFileDialog::FileMode ModeFor(const FileDialogRequest& request) {
  if (request.save) return QFileDialog::AnyFile;
  if (request.flags & kOfnAllowMultiSelect) return QFileDialog::ExistingFiles;
  if (request.flags & kOfnFileMustExist) return QFileDialog::ExistingFile;
  return QFileDialog::AnyFile;
}

}  // namespace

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
  // Descriptions and patterns alternate; an empty part where a description
  // belongs is a stray "|" (as in "*.wmf||All Files (*.*)|*.*||") or the
  // closing one, and is passed over so the pairs stay together.
  for (std::size_t i = 0; i + 1 < parts.size();) {
    if (parts[i].empty()) {
      ++i;
      continue;
    }
    out.push_back({parts[i], parts[i + 1]});
    i += 2;
  }
  return out;
}

std::string QtFilterText(const FileFilter& filter) {
  std::string patterns = filter.pattern;
  for (char& c : patterns)
    if (c == ';') c = ' ';
  return filter.description + " (" + patterns + ")";
}

namespace {

// The dialog's icons as Qt's, and the type of each entry by its name:
// Qt's own type is the description of the file's MIME type, whose first
// look-up loads the system's MIME database and may read the file's head,
// which costs more than listing the whole folder.
class NamedTypeIconProvider final : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QStringLiteral("Folder");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
  }
};

// One for every dialog, for the length of the program: a dialog only
// borrows its provider, and a Qt icon must not outlive the application's
// end, which a static object's destructor would pass.
QAbstractFileIconProvider& DialogIconProvider() {
  static auto* provider = new NamedTypeIconProvider;
  return *provider;
}

// Sets the Qt dialog up as the request asks; the Qt filters, in order.
QStringList ConfigureDialog(QFileDialog& dialog, const FileDialogRequest& request) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setIconProvider(&DialogIconProvider());
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(ModeFor(request));
  QStringList filters;
  for (const FileFilter& f : request.filters) filters << ToQt(QtFilterText(f));
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int initial = request.initialFilter >= 0 && request.initialFilter < filters.size() ? request.initialFilter : 0;
    dialog.selectNameFilter(filters[initial]);
  }
  if (!request.startFolder.empty()) dialog.setDirectory(ToQt(request.startFolder));
  if (!request.defaultExtension.empty() && request.save) dialog.setDefaultSuffix(ToQt(request.defaultExtension));
  // A pattern in the name box only chooses the files shown.
  if (!request.initialName.empty() && request.initialName.find('*') == std::string::npos)
    dialog.selectFile(ToQt(request.initialName));
  return filters;
}

// Qt reads the dialog's folder on a thread of its own and fills the list
// (and the name box's first choice) when it is done. Until then a short
// timer of the message layer runs, so that the program does not count as
// idle (the idle signal waits for short timers) before the dialog is ready
// for typing. The read of the folder shown stops it (the model reads the
// folders on the way there too); at each timer's end the wait goes on while
// that folder still shows no entry, for kMostFolderReadMs at most (a slow
// read on a loaded machine takes longer than one timer).
class FolderReadGuard {
 public:
  explicit FolderReadGuard(QFileDialog& dialog) : dialog_(dialog) {
    model_ = dialog.findChild<QFileSystemModel*>();
    if (!model_) return;
    QObject::connect(model_, &QFileSystemModel::directoryLoaded, &context_, [this](const QString& path) {
      if (QDir(path) == dialog_.directory()) timer_.Stop();
    });
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &context_, [this](const QString&) { Start(); });
    Start();
  }

 private:
  static constexpr qint64 kMostFolderReadMs = 8000;
  void Start() {
    since_.start();
    Arm();
  }
  void Arm() {
    timer_.Start(kShortTimerMilliseconds, [this] {
      const QModelIndex folder = model_->index(dialog_.directory().absolutePath());
      if (model_->rowCount(folder) == 0 && since_.elapsed() < kMostFolderReadMs) Arm();
    });
  }
  QFileDialog& dialog_;
  QFileSystemModel* model_ = nullptr;
  QElapsedTimer since_;
  QObject context_;  // the connections end with the guard
  SingleShotTimer timer_;
};

std::vector<std::string> ChosenPaths(const QFileDialog& dialog) {
  std::vector<std::string> paths;
  for (const QString& path : dialog.selectedFiles()) paths.push_back(path.toStdString());
  return paths;
}

}  // namespace

FileDialogResult RunFileDialog(const FileDialogRequest& request, const FrameWindow* frame,
                               const FileDialogPresenter& presenter) {
  if (presenter) return presenter(request);
  FileDialogResult result;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return result;

  QFileDialog dialog(frame ? WindowAccess::Widget(*frame) : nullptr, ToQt(request.title));
  const QStringList filters = ConfigureDialog(dialog, request);
  FolderReadGuard folderRead(dialog);

  // A termination request closes the dialog as Cancel does.
  ModalWaitScope wait([&dialog] { dialog.reject(); });
  if (wait.Ended() || dialog.exec() != QDialog::Accepted || wait.Ended()) return result;
  result.paths = ChosenPaths(dialog);
  if (result.paths.empty()) return result;
  result.confirmed = true;
  result.filterIndex = std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()));
  return result;
}

// ---- The file dialog inside a child template ----------------------------------------------

namespace {

// The least room the file dialog's own controls take (pixels).
constexpr int kLeastFilesWidth = 520;
constexpr int kLeastFilesHeight = 320;

}  // namespace

struct FileDialogWindow::Impl {
  QPointer<QFileDialog> files;
  std::unique_ptr<FolderReadGuard> folderRead;
  QStringList filters;
  std::string current;
  std::vector<std::string> chosen;
  int chosenFilter = 0;
};

const DialogTemplate& FileDialogWindow::TemplateFor(const FileDialogRequest& request) {
  static const DialogTemplate kPlain = [] {
    DialogTemplate t;
    t.width = 1;
    t.height = 1;
    DialogControlTemplate place;
    place.id = kFileDialogPlaceId;
    place.rect = {0, 0, 1, 1};
    t.controls.push_back(place);
    return t;
  }();
  const DialogTemplate* named = request.templateName.empty() ? nullptr : FindDialogTemplate(request.templateName);
  return named ? *named : kPlain;
}

FileDialogWindow::FileDialogWindow(MessageLoop& loop, const FileDialogRequest& request, const FrameWindow* owner)
    : Dialog(loop, TemplateFor(request), owner), request_(request), impl_(std::make_unique<Impl>()) {
  QDialog* window = DialogAccess::Widget(*this);
  if (!window) return;
  // A child template has no caption of its own: the window is the dialog's.
  window->setWindowFlags(Qt::Dialog);
  SetCaption(request.title);

  auto* files = new QFileDialog(window);
  files->setWindowFlags(Qt::Widget);
  files->setSizeGripEnabled(false);
  impl_->files = files;
  impl_->filters = ConfigureDialog(*files, request);
  impl_->folderRead = std::make_unique<FolderReadGuard>(*files);

  QWidget* place = DialogAccess::Item(*this, kFileDialogPlaceId);
  const QRect area = place ? place->geometry() : QRect(0, 0, 0, 0);
  if (place) place->hide();
  const QSize size = files->sizeHint().expandedTo(QSize(kLeastFilesWidth, kLeastFilesHeight)).expandedTo(area.size());
  const int dx = size.width() - area.width();
  const int dy = size.height() - area.height();
  for (QWidget* control : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (control == files || control == place) continue;
    QRect g = control->geometry();
    if (g.left() > area.right()) g.translate(dx, 0);
    if (g.top() > area.bottom()) g.translate(0, dy);
    control->setGeometry(g);
  }
  files->setGeometry(area.left(), area.top(), size.width(), size.height());
  window->setFixedSize(window->width() + dx, window->height() + dy);

  if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    DialogAccess::AddItem(*this, kFileNameFieldId, name);
  if (auto* types = files->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
    DialogAccess::AddItem(*this, kFileTypeComboId, types);
  if (auto* list = files->findChild<QListView*>(QStringLiteral("listView")))
    DialogAccess::AddItem(*this, kFileListId, list);

  const auto notify = [this](LParam code) {
    if (Loop()) Loop()->SendMessage(Handle(), kWmNotify, static_cast<WParam>(kFileDialogPlaceId), code);
  };
  // The selection of the file list (a click, the keys, a typed name the
  // dialog finds) is the current entry.
  if (auto* list = files->findChild<QListView*>(QStringLiteral("listView")); list && list->selectionModel())
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, window, [this, notify, list] {
      const QModelIndexList rows = list->selectionModel()->selectedRows();
      impl_->current = rows.isEmpty() ? std::string() : rows.first().data(QFileSystemModel::FilePathRole).toString().toStdString();
      notify(kCdnSelChange);
    });
  // A type the user picks (the program's own choice tells nobody).
  if (auto* types = files->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
    QObject::connect(types, &QComboBox::activated, window, [notify](int) { notify(kCdnTypeChange); });
  QObject::connect(files, &QDialog::finished, window, [this](int code) {
    const bool accepted = code == QDialog::Accepted && impl_->files;
    if (accepted) {
      impl_->chosen = ChosenPaths(*impl_->files);
      impl_->chosenFilter = std::max<qsizetype>(0, impl_->filters.indexOf(impl_->files->selectedNameFilter()));
    }
    // The window decides, as with its own OK and Cancel.
    if (Loop())
      Loop()->SendMessage(Handle(), kWmCommand,
                          MakeCommandWParam(static_cast<std::uint16_t>(accepted ? kIdOkButton : kIdCancelButton), 0), 0);
  });
}

FileDialogWindow::~FileDialogWindow() {
  if (impl_->files) impl_->files->disconnect();
}

FileDialogResult FileDialogWindow::Run(const FileDialogPresenter& presenter) {
  FileDialogResult result;
  if (presenter) {
    EnsureInitialized();
    result = presenter(request_);
    for (const auto& [id, checked] : result.optionBoxes)
      if (HasDlgItem(id) && IsDlgButtonChecked(id) != checked) ClickButton(id);
    return result;
  }
  if (!DialogAccess::Widget(*this)) return result;
  EnsureInitialized();
  // The name field has the keyboard when the window opens, as in the plain
  // dialog, whatever the child template's boxes.
  if (QWidget* name = DialogAccess::Item(*this, kFileNameFieldId)) name->setFocus(Qt::OtherFocusReason);
  impl_->chosen.clear();
  if (DoModal() != kIdOkButton || impl_->chosen.empty()) return result;
  result.confirmed = true;
  result.paths = impl_->chosen;
  result.filterIndex = impl_->chosenFilter;
  return result;
}

std::string FileDialogWindow::CurrentPath() const { return impl_->current; }

bool FileDialogWindow::SelectPath(const std::string& path) {
  if (!impl_->files) return false;
  impl_->files->selectFile(ToQt(path));
  // As a click in the list: the entry becomes selected and current there.
  auto* list = impl_->files->findChild<QListView*>(QStringLiteral("listView"));
  auto* model = list ? qobject_cast<QFileSystemModel*>(list->model()) : nullptr;
  const QModelIndex index = model ? model->index(ToQt(path)) : QModelIndex();
  if (index.isValid())
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  return true;
}

}  // namespace platform
