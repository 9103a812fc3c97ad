// The recorder's commands, Run Command File, Run Executable, the user-menu
// ranges and the assigned command files.

#include "macro/host/recordercommands.h"

#include <filesystem>
#include <system_error>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/recorder.h"
#include "core/inifile.h"
#include "document/dispatchcall.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "document/usercmds.h"
#include "frame/bars/hottoolbox.h"
#include "frame/mainframe.h"
#include "macro/host/macrocommands.h"
#include "macro/runner.h"
#include "platform/dialogs/filedialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/system/process.h"
#include "platform/system/stringtable.h"
#include "platform/window/window.h"
#include "ui/dialogs/exchange/macrorecordoptions.h"
#include "view/zoom.h"

namespace {

constexpr std::uint16_t kCmdRunCommandFile = 10124;
constexpr std::uint16_t kCmdMacroRecord = 10362;
constexpr std::uint16_t kCmdStopRecording = 10363;
constexpr std::uint16_t kCmdContinueRecording = 10365;
constexpr std::uint16_t kCmdPauseRecording = 10366;
constexpr std::uint16_t kCmdRecordOptions = 10368;
constexpr std::uint16_t kCmdMacroToolbox = 10348;
constexpr std::uint16_t kCmdAssignedCommandFile = 25500;
constexpr std::uint16_t kFirstMenuMacro = 11000, kLastMenuMacro = 11499;
constexpr std::uint16_t kFirstMenuSymbol = 12000, kLastMenuSymbol = 12499;
// The assignedFileSource value that makes RunAssignedCommandFile look the file up as a menu
// item's. The tests for a direct start ask just whether the source is not zero.
constexpr std::int32_t kAssignedFromMenu = 99;

constexpr unsigned kStrCommandFileExtension = 519;  // ".H3M"
constexpr unsigned kStrDialogExtension = 549;       // "H3M"
constexpr unsigned kStrNotFound = 64009;            // "%s was not found!"
constexpr unsigned kStrOpenError = 64012;
constexpr unsigned kStrCommandFileFilter = 64014;
constexpr unsigned kStrCommandFileTitle = 64015;
constexpr unsigned kStrAddOnFilter = 523;
constexpr unsigned kStrAddOnTitle = 301;
constexpr unsigned kStrAskStart = 64096;   // "A program asks to start\n\n%s\n\nStart it?"
constexpr unsigned kStrNotStarted = 64601;  // "%s could not be started."
constexpr char kExecutableExtension[] = ".EXE";
constexpr char kExecutableDialogExtension[] = "EXE";
// Filters count from 0, so 1 is the second pair of the filter text. Run Command File passes 0 for
// its first pair.
constexpr int kAllFilesFilter = 1;

// The error_code form does not throw, so a missing path, a folder or a path that cannot be
// examined simply gives false.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Opens the file once to learn whether the rights allow it. The regular-file test goes first
// because some systems let fopen open a folder for reading.
bool Readable(const std::string& path) {
  if (!IsFile(path)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

std::string WithExtension(std::string name, const std::string& extension) {
  AppendDefaultExtension(name, extension);
  return name;
}

std::string Resolved(const CHALVApp& app, const std::string& name, PathFolder folder) {
  return macro::ResolveProgramPath(name, app.GetProgramFolder(), app.m_strPathDir[folder]);
}

// The open dialog of the file commands; empty when cancelled. The chosen
// file's folder becomes the dialog's folder setting.
std::string AskForFile(CHALVApp& app, PathFolder folder, unsigned filter, const char* filterText, unsigned title,
                       const char* titleText, const std::string& extension, int initialFilter) {
  CMainFrame* frame = app.m_pMainWnd;
  platform::FileDialogRequest request;
  request.title = platform::ResString(title, titleText);
  request.filters = platform::ParseFilterText(platform::ResString(filter, filterText));
  request.initialFilter = initialFilter;
  request.defaultExtension = extension;
  request.startFolder = app.m_strPathDir[folder];
  request.flags = platform::kOfnFileMustExist | platform::kOfnHideReadOnly;
  platform::FileDialogResult result;
  {
    // The scope ends with this block, as soon as the dialog has closed and before its result is
    // used.
    ModalScope modal(frame);
    result = platform::RunFileDialog(request, frame ? frame->Window() : nullptr, app.m_fileDialogPresenter);
  }
  // A cancelled dialog leaves here before the folder setting is touched. The empty string is the
  // callers' sign to give up.
  if (!result.confirmed || result.paths.empty()) return {};
  CHALVApp::GetPathDirectory(result.paths.front(), app.m_strPathDir[folder]);
  return result.paths.front();
}

// Looks at the command on top of the stack, so it must be asked while the command in question is
// still there.
bool FromProgram(CHALVDoc& doc) { return (doc.GetStartFlagsAt(doc.GetCommandStackTop()) & kStartMacro) != 0; }

void SetToolboxItemText(CMainFrame* frame) {
  if (frame && frame->Window())
    frame->Window()->SetMenuItemText(kCmdMacroToolbox, recorder::MacroToolboxItemText(frame));
}

// 10123 and 10124: nothing while recording or while a program runs; from
// an accelerator or an assigned file the command is not started again.
void RunProgramCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  CHALVApp* app = HalvApp();
  if (!app || !MacroProgramMayStart(*app)) return;
  const CMainFrame* frame = app->m_pMainWnd;
  // An accelerator or an assigned file marks a direct start. For the assigned file,
  // RunAssignedCommandFile has already called Start, and a second call would start the command
  // twice.
  const bool direct = frame && (frame->m_routing.inputOrigin == platform::kOriginAccelerator ||
                                frame->m_routing.assignedFileSource != 0);
  // A result of 0 from Start means the command was refused, and Execute must not follow.
  if (!direct && engine.Start(doc, id, kStartEndRunning) == 0) return;
  engine.Execute(doc, id, kFinishImmediate);
}

void RecordOptions(CHALVApp& app) {
  CMainFrame* frame = app.m_pMainWnd;
  // State 2 is shown while the options are open. The last line of this function puts back 1 for a
  // paused recorder and 0 otherwise.
  recorder::ShowRecorderState(frame, 2);
  auto& o = app.m_cmdOptions.recordOption;
  CMacroRecordOptionsDialog dialog(app.m_messageLoop, frame ? frame->Window() : nullptr);
  // Four choices are read through GetRecordOption, the other two straight from the array. On OK
  // all six go into the array; any other answer leaves it as it was.
  dialog.m_nStartingPoint = app.GetRecordOption(4, 0);
  dialog.m_nColor = app.GetRecordOption(1, 0);
  dialog.m_nLayer = app.GetRecordOption(2, 0);
  dialog.m_nLineStyle = app.GetRecordOption(3, 0);
  dialog.m_nPoints = o[kRecordPoints];
  dialog.m_nParameters = o[kRecordParameters];
  int answer = 0;
  {
    ModalScope modal(frame);
    answer = dialog.DoModal();
  }
  if (answer == platform::kIdOkButton) {
    o[kRecordStartingPoint] = dialog.m_nStartingPoint;
    o[kRecordColor] = dialog.m_nColor;
    o[kRecordLayer] = dialog.m_nLayer;
    o[kRecordLineStyle] = dialog.m_nLineStyle;
    o[kRecordPoints] = dialog.m_nPoints;
    o[kRecordParameters] = dialog.m_nParameters;
  }
  recorder::ShowRecorderState(frame, app.m_macro.recordPaused ? 1 : 0);
}

void ToggleMacroToolbox(CHALVApp& app) {
  CMainFrame* frame = app.m_pMainWnd;
  // The toolbox can be opened or closed just while a record file exists.
  if (!frame || !app.m_macro.recordFile) return;
  if (frame->m_pMacroToolbox) {
    frame->CloseMacroToolbox();
  } else {
    frame->CreateMacroToolbox();
    // A toolbox made in the middle of a recording has to be told the present state, and the frame
    // needs a new layout to make room for it.
    recorder::ShowRecorderState(frame, app.m_macro.recordPaused ? 1 : 0);
    if (frame->Window()) frame->Window()->RecalcLayout();
  }
  SetToolboxItemText(frame);
  if (frame->Window()) frame->Window()->Activate();
}

// 11000-12499: the file of a user-menu command; false when there is none
// or the command may not start (the routing then offers the id on).
bool RunUserMenuCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  CHALVApp* app = HalvApp();
  if (!app) return false;
  // Of the whole range just 11000 to 11499 must wait for a running program. 11020 is held back
  // then; 11600 is neither program nor symbol and goes on to Execute without that test.
  const bool program = id >= kFirstMenuMacro && id <= kLastMenuMacro;
  const bool symbol = id >= kFirstMenuSymbol && id <= kLastMenuSymbol;
  if (program && !MacroProgramMayStart(*app)) return false;
  // The file is looked up before Start, so an id without one goes back to the routing with no
  // command started for it.
  const std::string file = UserMenuFile(*app, id);
  if (file.empty()) return false;
  if (engine.Start(doc, id, kStartEndRunning) == 0) return false;
  doc.SetCommandPath(file);
  if (symbol) {
    // A symbol does not go through Execute: the input origin is set to the user menu first, then
    // Load Symbol takes the path set above.
    if (app->m_pMainWnd) app->m_pMainWnd->m_routing.inputOrigin = platform::kOriginUserMenu;
    doc.OnLoadSymbol();
    return true;
  }
  engine.Execute(doc, id, kFinishImmediate);
  return true;
}

// 25500: the command file assigned to the key or menu item, run as 10124.
void RunAssignedCommandFile(CHALVDoc& doc, DocCommandEngine& engine) {
  CHALVApp* app = HalvApp();
  if (!app || !app->m_pMainWnd) return;
  const CMainFrame& frame = *app->m_pMainWnd;
  // Starts under 10124, not 25500. RunProgramCommand below skips its own Start while
  // assignedFileSource is set, but still tests whether a program may start.
  if (engine.Start(doc, kCmdRunCommandFile, kStartEndRunning) == 0) return;
  const std::string file = AssignedCommandFile(*app, frame.m_routing.assignedFileCommand,
                                               frame.m_routing.assignedFileSource == kAssignedFromMenu);
  if (file.empty()) return;
  doc.SetCommandPath(file);
  RunProgramCommand(doc, kCmdRunCommandFile, engine);
}

}  // namespace

namespace macro {

// Runs of blanks and tabs count as one gap, so "conv  in.dat -v" gives conv, in.dat and -v.
// Quotation marks are ordinary characters and do not hold words together. An empty or blank text
// gives no words.
std::vector<std::string> SplitCommandWords(const std::string& text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t') ++pos;
    if (pos > start) words.push_back(text.substr(start, pos - start));
  }
  return words;
}

bool RunRecorderCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  CHALVApp* app = HalvApp();
  if (!app) return false;
  CMainFrame* frame = app->m_pMainWnd;
  // One test covers the programs, executables and symbols because their ranges follow each other
  // from 11000 to 12499. It stands before the switch, which has no cases for them.
  if (id >= kFirstMenuMacro && id <= kLastMenuSymbol) return RunUserMenuCommand(doc, id, engine);
  switch (id) {
    case kCmdMacroRecord:
      // True says the id belongs here, even when Start refused it; false would make the routing
      // offer it on.
      if (engine.Start(doc, id, kStartEndRunning) == 0) return true;
      engine.Execute(doc, id, kFinishImmediate);
      // The item text is set after Execute, when the recording has begun or its start has failed.
      SetToolboxItemText(frame);
      return true;
    case kCmdStopRecording:
      if (engine.Start(doc, id, kStartEndRunning) == 0) return true;
      engine.Execute(doc, id, kFinishImmediate);
      SetToolboxItemText(frame);
      return true;
    case kCmdContinueRecording:
      // Without a record file there is nothing to continue or pause, yet the id still counts as
      // handled.
      if (app->m_macro.recordFile) recorder::ContinueRecording(*app, frame);
      return true;
    case kCmdPauseRecording:
      if (app->m_macro.recordFile) recorder::PauseRecording(*app, frame);
      return true;
    case kCmdRecordOptions: RecordOptions(*app); return true;
    case kCmdMacroToolbox: ToggleMacroToolbox(*app); return true;
    case kCmdRunCommandFile: RunProgramCommand(doc, id, engine); return true;
    case kCmdRunExecutable: {
      // The same rule for direct starts as in RunProgramCommand, but without its test for a
      // running program: an executable may be started while one runs.
      const bool direct = frame && (frame->m_routing.inputOrigin == platform::kOriginAccelerator ||
                                    frame->m_routing.assignedFileSource != 0);
      if (!direct && engine.Start(doc, id, kStartEndRunning) == 0) return true;
      engine.Execute(doc, id, kFinishImmediate);
      return true;
    }
    case kCmdAssignedCommandFile: RunAssignedCommandFile(doc, engine); return true;
    default: return false;
  }
}

}  // namespace macro

namespace dispatchcases {

int StartMacroRecord(DispatchCall& call) {
  std::FILE* file = CHALVCmdExec(&call.doc).StartMacroRecord();
  // No file means no recording. The result is then 0 if quietFailure was set on the way and 1 if
  // not.
  if (!file) return call.doc.m_engine.quietFailure ? 0 : 1;
  // The open file passes to the recorder here; this function does not close it.
  recorder::BeginRecording(call.app, call.app.m_pMainWnd, file, call.app.m_macro.recordPath);
  return 1;
}

int StopRecording(DispatchCall& call) {
  recorder::StopRecording(call.app, call.app.m_pMainWnd);
  return 1;
}

int SetReferencePoint(DispatchCall& call) {
  // Takes the first point and ignores the others. Without a point the reference becomes the
  // default record's coordinates.
  const PointRecord p = call.count > 0 ? call.points()[0] : PointRecord{};
  call.app.m_referencePoint = {p.x, p.y, p.z};
  call.app.m_wInputLock[0] = 0;
  return 1;
}

int RunCommandFile(DispatchCall& call) {
  CHALVApp& app = call.app;
  CHALVDoc& doc = call.doc;
  std::string text;
  std::string path;
  // A command text names the file and no dialog opens; without a text the user is asked.
  if (doc.GetCommandText(text)) {
    const std::string name = WithExtension(text, platform::ResString(kStrCommandFileExtension, ".H3M"));
    path = Resolved(app, name, kMacroDir);
    if (!IsFile(path)) {
      app.ShowMessageBox(platform::ResStringWith(kStrNotFound, "%s was not found!", name));
      return 0;
    }
  } else {
    path = AskForFile(app, kMacroDir, kStrCommandFileFilter, "Halvorine Macro (*.h3m)|*.h3m|All Files (*.*)|*.*||",
                      kStrCommandFileTitle, "Macro Execute", platform::ResString(kStrDialogExtension, "H3M"), 0);
    if (path.empty()) {
      doc.m_engine.quietFailure = true;
      return 0;
    }
    CHALVZoom(&doc).UpdateAllViewsNow();
  }
  // Tested before a session exists, so a file that cannot be opened leaves no runner behind to be
  // deleted.
  if (!Readable(path)) {
    app.ShowMessageBox(
        platform::ResStringWith(kStrOpenError, "Error opening file %s.\nCheck the path and try it again.", path));
    doc.m_engine.quietFailure = true;
    return 0;
  }
  // No runner may exist at this point. RunProgramCommand sees to that with MacroProgramMayStart
  // before it executes the command.
  macro::CMacroRunner& runner = macro::CreateMacroSession(app);
  // Read after the dialog, which may have changed this setting: the program then starts in the
  // folder the user chose.
  runner.SetStartFolder(app.m_strPathDir[kMacroDir]);
  return macro::StartLoadedProgram(call, runner, path);
}

int RunExecutable(DispatchCall& call) {
  CHALVApp& app = call.app;
  CHALVDoc& doc = call.doc;
  std::string text;
  std::string path;
  std::vector<std::string> arguments;
  const bool fromOutside = FromProgram(doc);
  if (doc.GetCommandText(text)) {
    // The first word is the program and the rest are its arguments. A text of blanks alone has no
    // words and is used whole, which then fails as not found.
    std::vector<std::string> words = macro::SplitCommandWords(text);
    const std::string program = words.empty() ? text : words.front();
    if (!words.empty()) arguments.assign(words.begin() + 1, words.end());
    // The name with the extension is tried first, then the name as given: conv is looked for as
    // conv.EXE and after that as conv.
    path = Resolved(app, WithExtension(program, kExecutableExtension), kExecutableDir);
    if (!IsFile(path)) path = Resolved(app, program, kExecutableDir);
    if (!IsFile(path)) {
      app.ShowMessageBox(platform::ResStringWith(kStrNotFound, "%s was not found!", program));
      return 0;
    }
  } else {
    // Programs here carry no extension: the dialog opens on All Files.
    path = AskForFile(app, kExecutableDir, kStrAddOnFilter, "Halvorine Add-on (*.exe)|*.exe|All Files (*.*)|*.*||",
                      kStrAddOnTitle, "Run Add-on", kExecutableDialogExtension, kAllFilesFilter);
    if (path.empty()) {
      doc.m_engine.quietFailure = true;
      return 0;
    }
  }
  // Names from a command text have passed this test already; it matters for the path the dialog
  // returned.
  if (!IsFile(path)) {
    app.ShowMessageBox(
        platform::ResStringWith(kStrOpenError, "Error opening file %s.\nCheck the path and try it again.", path));
    doc.m_engine.quietFailure = true;
    return 0;
  }
  doc.SetCommandFileName(path);
  platform::ProgramStartRequest request;
  request.path = path;
  request.arguments = arguments;
  // A name that came with a program or a command file is from outside: the
  // user confirms it. The dialog's choice and the user's own files are not.
  request.pathFromOutside = fromOutside;
  // The captures are references, arguments being a local of this function, so the request must be
  // used up before the function returns.
  request.confirm = [&app, &arguments](const std::string& p) {
    std::string named = p;
    // The arguments are part of the question, so the user sees the whole command and not just the
    // program. No is the default button.
    for (const std::string& a : arguments) named += " " + a;
    const std::string question =
        platform::ResStringWith(kStrAskStart, "A program asks to start\n\n%s\n\nStart it?", named);
    return app.ShowMessageBox(question, platform::kMbYesNo | platform::kMbDefButton2 | platform::kMbIconQuestion) ==
           platform::kIdYes;
  };
  // Any result other than kStarted ends in the message below and a return of 0.
  if (platform::StartProgram(request) == platform::ProgramStartResult::kStarted) return 1;
  app.ShowMessageBox(platform::ResStringWith(kStrNotStarted, "%s could not be started.", path));
  doc.m_engine.quietFailure = true;
  return 0;
}

int LoadCustomToolbox(DispatchCall& call) { return CHALVCmdExec(&call.doc).LoadCustomToolboxFile(); }
int ShowNamedToolbox(DispatchCall& call) { return CHALVCmdExec(&call.doc).ShowNamedToolbox(); }
int DeleteNamedToolbox(DispatchCall& call) { return CHALVCmdExec(&call.doc).DeleteNamedToolbox(); }

}  // namespace dispatchcases
