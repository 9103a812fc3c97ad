// View Open... and View Save...: choosing the file, writing and reading it.

#include "view/viewfiles.h"

#include <memory>
#include <string>

#include "app/halvapp.h"
#include "app/waitcursorscope.h"
#include "core/inifile.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/dialogs/filedialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/system/paths.h"
#include "platform/system/stringtable.h"
#include "view/hiddenentities.h"
#include "view/viewlayout.h"
#include "view/zoom.h"

namespace {

// Tells the user about the file: the string with "%s" replaced by the path.
void TellAboutFile(unsigned stringId, const char* fallback, const std::string& path) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  std::string text = platform::ResString(stringId, fallback);
  // Plain replacement of the first "%s", not formatting, so percent signs in the path come out as
  // they are. A string without "%s" is shown without the path.
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
  app->ShowMessageBox(text, platform::kMbOk | platform::kMbIconExclamation);
}

// The file of the command: its text argument (".HVV" added when it has no
// extension) or the one chosen in the dialog. False when the user cancels
// or a named file to open is missing (both told, the failure quiet).
bool ChooseViewFile(CHALVDoc& doc, bool save, std::string& path) {
  CHALVApp* app = HalvApp();
  std::string named;
  // A command that carries text runs without the dialog: "plan" becomes "plan.HVV". This way
  // leaves the remembered view folder alone.
  if (doc.GetCommandText(named)) {
    AppendDefaultExtension(named, platform::ResString(kViewFileExtensionString, ".HVV"));
    // Only opening needs the file to exist; a save may name a new one.
    if (!save && !platform::FileExists(named)) {
      TellAboutFile(kViewFileNotFoundString, "%s was not found!", named);
      doc.m_engine.quietFailure = true;
      return false;
    }
    path = named;
    return true;
  }
  platform::FileDialogRequest request;
  request.save = save;
  request.title = save ? platform::ResString(kViewFileSaveTitleString, "Save View File")
                       : platform::ResString(kViewFileOpenTitleString, "Open View File");
  request.flags = save ? platform::kOfnHideReadOnly : platform::kOfnFileMustExist | platform::kOfnHideReadOnly;
  request.filters = platform::ParseFilterText(
      platform::ResString(kViewFileFilterString, "View Data File (*.hvv)|*.hvv|All Files (*.*)|*.*||"));
  request.defaultExtension = platform::ResString(kViewFileDefaultExtString, "HVV");
  if (app) request.startFolder = app->m_strPathDir[kViewDir];
  CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  platform::FileDialogResult result;
  {
    // The modal state lasts just as long as the dialog and ends before the result is looked at.
    // The frame may be null here, as without an application.
    ModalScope modal(frame);
    result = platform::RunFileDialog(request, frame ? frame->Window() : nullptr,
                                     app ? app->m_fileDialogPresenter : platform::FileDialogPresenter{});
  }
  // A cancelled dialog shows no message; the quiet flag marks the failure as one that needs none.
  if (!result.confirmed || result.paths.empty()) {
    doc.m_engine.quietFailure = true;
    return false;
  }
  path = result.paths.front();
  if (app) {
    // Keeps the folder of the chosen file, which is where the next view file dialog starts.
    CHALVApp::GetPathDirectory(path, app->m_strPathDir[kViewDir]);
    // A recorded command repeats with the file chosen now.
    if (app->m_macro.recording && !app->m_macro.runnerWindow) doc.SetCommandText(path);
  }
  return true;
}

std::unique_ptr<DrawingWindowHost> FrameHost(CHALVDoc* doc) { return doc ? MakeFrameWindowHost(*doc) : nullptr; }

}  // namespace

int CHALVZoom::SaveViewFile() {
  auto host = FrameHost(m_pDocument);
  return host ? SaveViewFile(*host) : 0;
}

int CHALVZoom::SaveViewFile(DrawingWindowHost& host) {
  CHALVDoc& doc = host.Document();
  std::string path;
  if (!ChooseViewFile(doc, true, path)) return 0;
  bool written = false;
  {
    // The block ends the wait cursor before any message box can open.
    AnimatedWaitCursorScope wait(HalvApp());
    written = SaveLayoutFile(host, path);
  }
  if (!written) {
    TellAboutFile(kViewFileNotWrittenString, "The view file %s could not be written.", path);
    doc.m_engine.quietFailure = true;
    return 0;
  }
  return 1;
}

int CHALVZoom::LoadViewFile() {
  auto host = FrameHost(m_pDocument);
  return host ? LoadViewFile(*host) : 0;
}

int CHALVZoom::LoadViewFile(DrawingWindowHost& host) {
  CHALVDoc& doc = host.Document();
  std::string path;
  // The path is settled before anything changes, so cancelling leaves the windows as they are.
  if (!ChooseViewFile(doc, false, path)) return 0;
  LayoutFileResult read = LayoutFileResult::kCannotOpen;
  {
    AnimatedWaitCursorScope wait(HalvApp());
    {
      // This inner scope ends before RegenerateAll, while the wait cursor spans both the reading
      // and the regeneration.
      HiddenEntitiesScope hidden(&doc);
      read = LoadLayoutFile(host, path);
    }
    // A partly read file has changed windows too, so it needs the regeneration as much as a whole
    // one. The other two results come back before any window is touched.
    if (read == LayoutFileResult::kRead || read == LayoutFileResult::kTruncated) RegenerateAll();
  }
  switch (read) {
    // A file that exists but cannot be read also ends here, because the loader gives one result
    // for both cases.
    case LayoutFileResult::kCannotOpen:
      TellAboutFile(kViewFileNotFoundString, "%s was not found!", path);
      doc.m_engine.quietFailure = true;
      return 0;
    case LayoutFileResult::kNotLayout:
      TellAboutFile(kViewFileNotLayoutString, "%s is not a view file.", path);
      doc.m_engine.quietFailure = true;
      return 0;
    case LayoutFileResult::kTruncated:
      // What was read before the damage stays.
      TellAboutFile(kViewFileCutString, "%s was read only in part: the view file is damaged.", path);
      // Counts as success: the user is told, but the command goes on to the rulers and returns 1,
      // as the windows have already changed.
      break;
    case LayoutFileResult::kRead: break;
  }
  // Reached only after a whole or partial read, when window sizes and views may be new.
  RefreshAllRulers();
  return 1;
}
