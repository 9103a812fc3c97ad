// Macro Execute, Stop Macro, the program's points and the return from an
// executable.

#include "macro/host/macrocommands.h"


#include <filesystem>
#include <system_error>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/inifile.h"
#include "document/dispatchcall.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "document/usercmds.h"
#include "frame/mainframe.h"
#include "platform/dialogs/filedialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/system/stringtable.h"
#include "platform/system/trace.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

constexpr std::uint16_t kCmdStopMacroItem = 10187;
constexpr std::uint16_t kCmdBringDrawingToTop = 10529;
constexpr unsigned kStrCommandFileExtension = 519;  // ".H3M"
constexpr unsigned kStrSourceExtension = 508;       // ".TQS"
constexpr unsigned kStrCompiledExtension = 509;     // ".TQX"
constexpr unsigned kStrDialogExtension = 549;       // "H3M"
constexpr unsigned kStrNotFound = 64009;            // "%s was not found!"
constexpr unsigned kStrFilter = 64010;
constexpr unsigned kStrTitle = 64011;
constexpr unsigned kStrOpenError = 64012;

bool Readable(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

std::string WithExtension(std::string name, const std::string& extension) {
  AppendDefaultExtension(name, extension);
  return name;
}

}  // namespace

namespace macro {

CMacroRunner* RunningMacro(CHALVApp& app) { return app.m_macro.runner; }

AppMacroHost* RunningMacroHost(CHALVApp& app) {
  auto* session = static_cast<MacroSession*>(app.m_macro.session.get());
  return session ? &session->host : nullptr;
}

CMacroRunner& CreateMacroSession(CHALVApp& app) {
  DestroyMacroSession(app);
  auto session = std::make_shared<MacroSession>(app);
  CMacroRunner& runner = session->runner;
  app.m_macro.session = session;
  app.m_macro.runner = &runner;
  app.m_macro.runnerWindow = &runner;
  if (app.m_pMainWnd) app.m_pMainWnd->m_macroWait.runnerWindow = runner.Handle();
  return runner;
}

void DestroyMacroSession(CHALVApp& app) {
  if (!app.m_macro.session) return;
  // Cleared first: what Stop calls sees no runner any more.
  std::shared_ptr<void> session = std::move(app.m_macro.session);
  CMacroRunner* runner = app.m_macro.runner;
  app.m_macro.runner = nullptr;
  app.m_macro.runnerWindow = nullptr;
  if (app.m_pMainWnd) {
    app.m_pMainWnd->m_macroWait.runnerWindow = platform::kNoWindow;
    app.m_pMainWnd->m_macroWait.waitCode = 0;
  }
  if (runner) runner->Stop();
  session.reset();
}

bool StartMacroProgram(CHALVApp& app, CHALVDoc& doc, const std::string& path, std::uint16_t* followUp) {
  CMacroRunner& runner = CreateMacroSession(app);
  if (!runner.LoadProgramFile(path)) {
    *followUp = kCmdStopMacro;
    return false;
  }
  doc.SetCommandFileName(path);
  runner.SetState(CMacroRunner::State::kRunning);
  *followUp = kCmdProgramFinished;
  return true;
}

bool RunMacroCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  CHALVApp* app = HalvApp();
  if (!app) return false;
  CMainFrame* frame = app->m_pMainWnd;
  switch (id) {
    case kCmdMacroExecute: {
      if (!MacroProgramMayStart(*app)) return true;
      const std::uint16_t origin = frame ? frame->m_routing.inputOrigin : 0;
      if (origin != platform::kOriginAccelerator && engine.Start(doc, id, kStartEndRunning) == 0) return true;
      engine.Execute(doc, id, kFinishImmediate);
      return true;
    }
    case kCmdStopMacro:
    case kCmdStopMacroItem:
      if (CMacroRunner* runner = RunningMacro(*app); runner && runner->InRun()) {
        // The program stands inside one of its statements (a box is up):
        // it stops when that returns, and asks for 10125 again.
        runner->RequestStop();
        return true;
      }
      if (engine.Start(doc, kCmdStopMacro, kStartEndRunning) == 0) return true;
      DestroyMacroSession(*app);
      engine.Execute(doc, kCmdStopMacro, kFinishImmediate);
      return true;
    case kCmdBringDrawingToTop:
      if (frame && frame->Window()) frame->Window()->Activate();
      return true;
    default: return false;
  }
}

}  // namespace macro

namespace macro {

int StartLoadedProgram(DispatchCall& call, CMacroRunner& runner, const std::string& path) {
  CHALVApp& app = call.app;
  CHALVDoc& doc = call.doc;
  CMainFrame* frame = app.m_pMainWnd;
  // What follows goes past the lock the new program holds on the
  // interface: a follow-up the engine posts to the frame would be held back
  // (the engine sends a macro command's own follow-up to the runner).
  const bool fromProgram = (doc.GetStartFlagsAt(doc.GetCommandStackTop()) & kStartMacro) != 0;
  if (!runner.LoadProgramFile(path)) {
    // A broken command block is reported as the command's failure, with
    // its message; any other reason the runner has told the user itself.
    if (const unsigned message = runner.LoadFailMessage())
      app.m_nExtraMessageId = message;
    else
      doc.m_engine.quietFailure = true;
    if (fromProgram)
      app.m_wFollowUpCommand = kCmdStopMacro;
    else if (frame)
      frame->PostFrameCommand(kCmdStopMacro, platform::kOriginMacro);
    return 0;
  }
  doc.SetCommandFileName(path);
  runner.SetState(CMacroRunner::State::kRunning);
  platform::Trace("macro: %s loaded, %zu lines\n", path.c_str(), runner.Lines().Count());
  // The keys typed while the program runs (Escape) reach the queue through
  // the drawing's view, wherever the dialog left the keyboard.
  if (CHALVView* view = doc.ActiveDrawingView()) view->TakeKeyboardFocus();
  if (fromProgram)
    app.m_wFollowUpCommand = kCmdProgramFinished;
  else if (frame)
    frame->PostToMacroRunner(kCmdProgramFinished);
  return 1;
}


}  // namespace macro

namespace dispatchcases {

int RunMacro(DispatchCall& call) {
  CHALVApp& app = call.app;
  CHALVDoc& doc = call.doc;
  CMainFrame* frame = app.m_pMainWnd;
  std::string text;
  std::string path;
  const std::string folder = app.m_strPathDir[kTarquellDir];
  // The program's path rules for what it is given: '\' and '/' both
  // separate, a relative name starts at the program folder setting, a name
  // that differs only in case is found.
  macro::CMacroRunner& runner = macro::CreateMacroSession(app);
  runner.SetStartFolder(folder);
  if (doc.GetCommandText(text)) {
    const std::string candidates[] = {
        WithExtension(text, platform::ResString(kStrCommandFileExtension, ".H3M")),
        WithExtension(text, platform::ResString(kStrSourceExtension, ".TQS")),
        WithExtension(text, platform::ResString(kStrCompiledExtension, ".TQX")),
    };
    for (const std::string& c : candidates) {
      const std::string resolved = runner.ResolvePath(c);
      std::error_code ec;
      if (std::filesystem::exists(resolved, ec)) {
        path = resolved;
        break;
      }
    }
    if (path.empty()) {
      app.ShowMessageBox(platform::ResStringWith(kStrNotFound, "%s was not found!", candidates[2]));
      macro::DestroyMacroSession(app);
      return 0;
    }
  } else {
    platform::FileDialogRequest request;
    request.title = platform::ResString(kStrTitle, "Run Tarquell");
    request.filters = platform::ParseFilterText(
        platform::ResString(kStrFilter, "Macro Files|*.h3m;*.tqs;*.tqx|All Files (*.*)|*.*||"));
    request.defaultExtension = platform::ResString(kStrDialogExtension, "H3M");
    request.startFolder = folder;
    request.flags = platform::kOfnFileMustExist | platform::kOfnHideReadOnly;
    platform::FileDialogResult result;
    {
      ModalScope modal(frame);
      result = platform::RunFileDialog(request, frame ? frame->Window() : nullptr, app.m_fileDialogPresenter);
    }
    if (!result.confirmed || result.paths.empty()) {
      doc.m_engine.quietFailure = true;
      macro::DestroyMacroSession(app);
      return 0;
    }
    const std::string chosen = result.paths.front();
    CHALVApp::GetPathDirectory(chosen, app.m_strPathDir[kTarquellDir]);
    path = chosen;
    if (!Readable(path)) {
      const std::size_t dot = chosen.find_last_of('.');
      const std::size_t slash = chosen.find_last_of('/');
      const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                   ? chosen.substr(0, dot)
                                   : chosen;
      path.clear();
      for (const char* ext : {".TQX", ".TQS"}) {
        const std::string c = runner.ResolvePath(base + ext);
        if (Readable(c)) {
          path = c;
          break;
        }
      }
      if (path.empty()) {
        app.ShowMessageBox(platform::ResStringWith(kStrOpenError,
                                                   "Error opening file %s.\nCheck the path and try it again.", chosen));
        // The message is the report: no "Command failed!" after it.
        doc.m_engine.quietFailure = true;
        macro::DestroyMacroSession(app);
        return 0;
      }
    }
    CHALVZoom(&doc).UpdateAllViewsNow();
  }
  return macro::StartLoadedProgram(call, runner, path);
}

int StopMacro(DispatchCall&) { return 1; }

int GiveProgramPoints(DispatchCall& call) {
  macro::CMacroRunner* runner = macro::RunningMacro(call.app);
  if (!runner) return 1;
  runner->SetProgramPoints(call.points(), call.count);
  return 1;
}

}  // namespace dispatchcases
