// The common flow of the imports and exports of foreign formats.
#include "exchange/exchangeflow.h"

#include <fstream>

#include "app/halvapp.h"
#include "core/inifile.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "frame/mainframe.h"
#include "frame/progress.h"
#include "platform/dialogs/filedialog.h"
#include "platform/system/stringtable.h"
#include "platform/window/messages.h"

namespace {

constexpr unsigned kMsgNotFound = 64009;
constexpr unsigned kMsgCannotWrite = 64012;
constexpr unsigned kImportingString = 64059;
constexpr unsigned kExportingString = 64072;
constexpr unsigned kDrawingAsString = 64073;

void ShowMessage(const std::string& text) {
  CHALVApp* app = HalvApp();
  if (!app || text.empty()) return;
  ModalScope modal(AppMainFrame());
  app->ShowMessageBox(text);
}

// Whether the command's text names the file, or the dialog asks for it:
// under automation the caller may let dialogs show even with a name.
bool AskForName(const CHALVDoc& doc, const std::string& name) {
  // With no name there is nothing to work on, so the dialog is needed; a given name is asked about
  // again only when both the start flag and the document's permission are set.
  if (name.empty()) return true;
  return doc.GetStartFlag4000() != 0 && doc.m_bDialogsAllowed;
}

bool Readable(const std::string& path) { return static_cast<bool>(std::ifstream(path, std::ios::binary)); }

// The document's title up to its first '.' or ':'.
std::string TitleStem(const CHALVDoc& doc) {
  std::string title = doc.GetTitle();
  // The cut is at the first mark, not the last: "Plan.v2.dwg" gives "Plan".
  if (const std::size_t cut = title.find_first_of(".:"); cut != std::string::npos) title.resize(cut);
  return title;
}

std::string DotExtension(const ExchangeFormat& format) {
  // An id of 0 means the format has no dotted text of its own, so the dot is put before the plain
  // extension.
  return format.dotExtension.id != 0 ? format.dotExtension.Get() : "." + format.extension.Get();
}

// Runs the dialog of the request; the chosen path, or nothing (cancelled).
// The remembered folder becomes the chosen file's.
std::optional<std::string> RunDialog(platform::FileDialogRequest& request, const ExchangeFormat& format) {
  CHALVApp* app = HalvApp();
  // Points at the stored folder itself, so the assignment after the dialog updates the remembered
  // value. A format without a folder function gets no start folder and remembers none.
  std::string* folder = format.folder ? format.folder() : nullptr;
  if (folder) request.startFolder = *folder;
  platform::FileDialogResult result;
  {
    CMainFrame* frame = AppMainFrame();
    ModalScope modal(frame);
    result = platform::RunFileDialog(request, frame ? frame->Window() : nullptr,
                                     app ? app->m_fileDialogPresenter : platform::FileDialogPresenter{});
  }
  // A cancelled dialog keeps the folder it had.
  if (!result.confirmed || result.paths.empty()) return std::nullopt;
  if (folder) CHALVApp::GetPathDirectory(result.paths.front(), *folder);
  return result.paths.front();
}

}  // namespace

// An id of 0 marks a text without a resource; its fallback is then the text itself.
std::string ExchangeText::Get() const { return id != 0 ? platform::ResString(id, fallback) : std::string(fallback); }

std::string FormatExchangeMessage(unsigned id, const char* fallback, const std::string& value) {
  std::string text = platform::ResString(id, fallback);
  // Only the first %s is replaced, and the value is inserted rather than formatted, so percent
  // signs in a path come out unchanged.
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

namespace {
constexpr unsigned kMsgTablesFull = 64390;
constexpr char kTablesFullText[] = "The drawing is full: no more entities can be added.";
constexpr unsigned kMsgOutOfMemory = 64385;
constexpr char kOutOfMemoryText[] = "Insufficient memory";
}  // namespace

std::string DrawingFullMessage() { return platform::ResString(kMsgTablesFull, kTablesFullText); }

std::string EntityRefusedMessage(const CHALVDoc& doc) {
  return (doc.GetStoreStatus() & kStoreOutOfMemory) != 0 ? platform::ResString(kMsgOutOfMemory, kOutOfMemoryText)
                                                          : DrawingFullMessage();
}

// ---- Progress ----------------------------------------------------------------------------

ExchangeProgress::~ExchangeProgress() = default;

void ExchangeProgress::Close() { m_window.reset(); }

void ExchangeProgress::Show(const std::string& caption, const std::string (&lines)[5]) {
  CHALVApp* app = HalvApp();
  // Without an application or a window system no window is made; PollNow copes with that, so the
  // work runs on unseen.
  if (!app || !platform::HaveWindowSystem()) return;
  CMainFrame* frame = AppMainFrame();
  m_window = std::make_unique<CProgressDialog>(app->m_messageLoop, frame ? frame->Window() : nullptr);
  m_window->Create();
  m_window->SetCaption(caption);
  for (int i = 0; i < 5; ++i) m_window->SetDlgItemText(CProgressDialog::kFirstText + i, lines[i]);
  m_window->UpdateProgress(0, 100, 0, 100);
  m_lastPercent = 0;
  // Starting the clock here delays the first update by a full poll interval, so quick work hardly
  // spends time on the window.
  m_lastPoll = std::chrono::steady_clock::now();
}

// Tells the worker whether to go on. Once false it stays false, as the cancelled state is kept.
// The break check runs on each call until then, even without a window, while the window is served
// only once per poll interval.
bool ExchangeProgress::PollNow(std::uint64_t done, std::uint64_t total) {
  if (m_cancelled) return false;
  if (breakCheck && breakCheck()) {
    m_cancelled = true;
    return false;
  }
  if (!m_window) return true;
  const auto now = std::chrono::steady_clock::now();
  if (now - m_lastPoll < kPollInterval) return true;
  m_lastPoll = now;
  // The bar moves by whole hundredths.
  const int percent = total > 0 ? static_cast<int>(std::min<std::uint64_t>(100, done * 100 / total)) : 0;
  if (percent != m_lastPercent) {
    m_lastPercent = percent;
    m_window->UpdateProgress(percent, 100, 0, 100);
  }
  // A press of Cancel arrives as a message, so the flag is read only after the queue has been
  // pumped.
  m_window->PumpMessages();
  if (m_window->cancelFlag) m_cancelled = true;
  return !m_cancelled;
}

// ---- Imports -----------------------------------------------------------------------------

ImportTakeBack::ImportTakeBack(CHALVDoc* document) : m_document(document) {
  if (!document) return;
  // These sizes describe the drawing before the import; the destructor cuts it back to them, which
  // relies on new data being added behind the old.
  m_entitiesBefore = document->GetEntityCount();
  m_pointsBefore = document->GetPointCount();
  m_stringsBefore = document->Strings().GetLastUsedByte();
  m_modifiedBefore = document->IsModified();
}

// Undoes the import unless Keep was called, so an early return or an exception takes the additions
// back as well.
ImportTakeBack::~ImportTakeBack() {
  if (m_kept || !m_document) return;
  m_document->DropEntitiesFrom(m_entitiesBefore, m_pointsBefore, m_stringsBefore);
  // Restored last, so that dropping the entities cannot leave the drawing marked as changed.
  m_document->SetModifiedFlag(m_modifiedBefore);
}

ImportFlow::ImportFlow(CHVImport& import, const ExchangeFormat& format)
    : m_import(import), m_format(format), m_takeBack(import.document) {}

ImportFlow::~ImportFlow() = default;

// Settles the path before reading starts. A name taken without the dialog is checked for
// readability here; the dialog is asked to accept only existing files. False means the import must
// not go on.
bool ImportFlow::ChooseFile() {
  CHALVDoc* doc = m_import.document;
  if (!doc) return false;
  std::string name;
  doc->GetCommandText(name);
  if (AskForName(*doc, name)) {
    platform::FileDialogRequest request;
    request.title = m_format.title.Get();
    request.flags = platform::kOfnHideReadOnly | platform::kOfnFileMustExist;
    request.filters = platform::ParseFilterText(m_format.filter.Get());
    request.defaultExtension = m_format.extension.Get();
    const std::optional<std::string> chosen = RunDialog(request, m_format);
    if (!chosen) {
      doc->m_engine.quietFailure = true;
      return false;
    }
    name = *chosen;
  } else if (!Readable(name)) {
    ShowMessage(FormatExchangeMessage(kMsgNotFound, "%s was not found!", name));
    return false;
  }
  m_path = name;
  // Writes the path back, so the command's text names the file that was really chosen.
  doc->SetCommandText(name);
  return true;
}

ExchangeProgress& ImportFlow::Progress() { return m_import.progress; }

void ImportFlow::ShowProgress() {
  const std::string lines[5] = {platform::ResString(kImportingString, "Importing..."), m_path,
                                m_format.activity.id != 0 ? m_format.activity.Get() : std::string(), "", ""};
  m_import.progress.Show(m_format.caption.Get(), lines);
}

// A nonzero result keeps what was added. Otherwise a cancel is passed over in silence, even if an
// error text is set, and an error is shown once and then marked as reported. With neither,
// quietFailure is left alone.
int ImportFlow::Finish(int result) {
  CHALVDoc* doc = m_import.document;
  if (result != 0) {
    m_takeBack.Keep();
    return result;
  }
  // Whatever the import added goes again when the flow ends.
  if (!doc) return 0;
  if (m_import.progress.Cancelled()) {
    doc->m_engine.quietFailure = true;
  } else if (!m_import.LastError().empty()) {
    ShowMessage(m_import.LastError());
    doc->m_engine.quietFailure = true;
  }
  return 0;
}

// ---- Exports -----------------------------------------------------------------------------

ExportFlow::ExportFlow(CHVExport& exporter, const ExchangeFormat& format) : m_exporter(exporter), m_format(format) {}
ExportFlow::~ExportFlow() = default;

bool ExportFlow::ChooseFile() {
  CHALVDoc* doc = m_exporter.document;
  if (!doc) return false;
  std::string name;
  doc->GetCommandText(name);
  const std::string dot = DotExtension(m_format);
  if (AskForName(*doc, name)) {
    platform::FileDialogRequest request;
    request.save = true;
    request.title = m_format.title.Get();
    request.flags = platform::kOfnHideReadOnly;
    request.filters = platform::ParseFilterText(m_format.filter.Get());
    request.defaultExtension = m_format.extension.Get();
    // Suggests the document's title with the format's extension: a title "Plan.dwg" with ".dxf"
    // gives "Plan.dxf".
    request.initialName = TitleStem(*doc) + dot;
    const std::optional<std::string> chosen = RunDialog(request, m_format);
    if (!chosen) {
      doc->m_engine.quietFailure = true;
      return false;
    }
    name = *chosen;
  } else {
    // A name given without the dialog has had no default extension applied, so it is added here.
    // Unlike the import, nothing tests the file, since it is yet to be written.
    AppendDefaultExtension(name, dot);
  }
  m_path = name;
  // The exporter needs its own copy of the path for writing; the flow keeps m_path for the
  // progress and error texts.
  m_exporter.filePath = name;
  doc->SetCommandText(name);
  return true;
}

ExchangeProgress& ExportFlow::Progress() { return m_exporter.progress; }

void ExportFlow::ShowProgress() {
  const std::string lines[5] = {platform::ResString(kExportingString, "Exporting..."),
                                platform::ResString(kDrawingAsString, "current drawing as"), m_path, "", ""};
  m_exporter.progress.Show(m_format.caption.Get(), lines);
}

int ExportFlow::Finish(int result) {
  CHALVDoc* doc = m_exporter.document;
  if (!doc) return result;
  // The switch reports nothing of its own for an export: what went wrong is
  // said here.
  doc->m_engine.quietFailure = true;
  // Neither a success nor a cancel is an error, so both leave without a message.
  if (result != 0 || m_exporter.progress.Cancelled()) return result;
  std::string text = FormatExchangeMessage(kMsgCannotWrite, "Error opening file %s.\nCheck the path and try it again.",
                                           m_path);
  // The exporter's own reason, where there is one, follows the general message after a blank line.
  if (!m_exporter.LastError().empty()) text += "\n\n" + m_exporter.LastError();
  ShowMessage(text);
  return result;
}
