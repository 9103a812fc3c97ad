// The document's handlers of the user files and macro commands, the repeat
// command, the symbol refresh and the calculator.

#include <string>

#include "app/commandids.h"
#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/entitytypes.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "document/readhost.h"
#include "document/usercmds.h"
#include "frame/mainframe.h"
#include "platform/window/messages.h"
#include "platform/system/process.h"
#include "platform/system/profile.h"
#include "platform/system/stringtable.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kCmdRepeat = 10402;
constexpr std::uint16_t kCmdRunCommandFile = 10124;
constexpr std::uint16_t kCmdInsertSymbolFile = 10711;  // repeated instead of a Merge or Load Symbol without a file
constexpr std::uint16_t kCmdRefreshSymbols = 10716;
constexpr std::uint16_t kCmdCalculatorProgram = 10717;  // the calculator program beside the executable

constexpr std::uint16_t kParamFileName = 41037;

constexpr char kCalculatorProgram[] = "ZUder.Exe";
constexpr int kLinkedSymbolLineType = 2;
constexpr int kRedrawEntityOnly = 0;

// User-menu ranges and the start-up programs of their last ids.
constexpr std::uint16_t kFirstMenuMacro = 11000;
constexpr std::uint16_t kStartupMacro = 11499;
constexpr std::uint16_t kStartupExecutable = 11999;
constexpr std::uint16_t kLastMenuSymbol = 12499;
// The string table holds a user-menu command's file at its id plus this.
constexpr unsigned kMenuFileStringOffset = 10000;

constexpr char kStartupSection[] = "Startup Program";
constexpr char kStartupMacroKey[] = "Tarquell";
constexpr char kStartupExecutableKey[] = "Executable";
constexpr std::size_t kStartupPathBuffer = 261;  // 260 characters
constexpr char kAssignedKeySection[] = "Command-File";
constexpr char kAssignedMenuSection[] = "Menu-Command-File";
constexpr std::size_t kAssignedPathBuffer = 257;  // 256 characters

bool TakesRepeatFile(std::uint16_t id) {
  return IsOneOf(id, {kCmdMerge, kCmdLoadSymbol, kCmdMacroExecute, kCmdRunCommandFile, kCmdRunExecutable});
}

}  // namespace

bool MacroProgramMayStart(const CHALVApp& app) {
  return app.m_macro.recordFile == nullptr && app.m_macro.runnerWindow == nullptr;
}

std::string UserMenuFile(const CHALVApp& app, std::uint16_t id) {
  if (id < kFirstMenuMacro || id > kLastMenuSymbol) return {};
  if (id == kStartupMacro || id == kStartupExecutable) {
    const char* key = id == kStartupMacro ? kStartupMacroKey : kStartupExecutableKey;
    const std::string& defaults = app.GetSettingsFilePath(kDefaultsFile);
    if (defaults.empty()) return {};
    return platform::ProfileReadString(kStartupSection, key, "", defaults, kStartupPathBuffer);
  }
  std::string text;
  if (!platform::LoadResString(id + kMenuFileStringOffset, text)) return {};
  return text;
}

std::string AssignedCommandFile(const CHALVApp& app, std::uint16_t assignedCommand, bool fromMenu) {
  const std::string& keys = app.GetSettingsFilePath(kKeyFile);
  if (keys.empty()) return {};
  return platform::ProfileReadString(fromMenu ? kAssignedMenuSection : kAssignedKeySection,
                                     std::to_string(assignedCommand), "", keys, kAssignedPathBuffer);
}

void CHALVDoc::OnRefreshSymbols() {
  ClearLoadingSymbolSet();
  CHALVView* view = ActiveDrawingView();
  for (std::int32_t entity = 0; entity < GetEntityCount(); ++entity) {
    if (GetEntityType(entity) != kEntSymbol || GetEntityLineType(entity) != kLinkedSymbolLineType) continue;
    if ((GetLayerStatus(GetEntityLayer(entity)) & kLayerVisible) == 0) continue;
    std::string name;
    GetEntityTextCString(entity, name);
    if (name.empty()) continue;
    // A symbol that cannot be found or read is left as it was, undrawn.
    if (!ReloadLinkedSymbol(*this, name) || !FindSymbol(std::string_view(name))) continue;
    UpdateSymbolExtents(entity);
    if (view) view->RedrawEntityInViews(entity, kRedrawEntityOnly);
  }
}

void CHALVDoc::OnCalculator() {
  const CHALVApp* app = HalvApp();
  if (!app) return;
  platform::ProgramStartRequest request;
  request.path = app->GetProgramFolder() + "/" + kCalculatorProgram;
  request.pathFromOutside = false;  // the program's own file beside it
  if (!CheckFileExists(request.path, true)) return;
  platform::StartProgram(request);  // a failed start is traced, nothing more
}

void CHALVDoc::OnRepeatCommand() {
  CHALVApp* app = HalvApp();
  std::uint16_t command = m_engine.lastRepeatCommand;
  if (!app || !app->m_pMainWnd || command == 0) return;
  if (TakesRepeatFile(command)) {
    if (!m_strRepeatFileName.empty()) {
      app->AddPendingParameter(kParamFileName, m_strRepeatFileName);
      m_strRepeatFileName.clear();
    } else if (command == kCmdMerge || command == kCmdLoadSymbol) {
      command = kCmdInsertSymbolFile;
    }
  }
  // As a typed command: it takes the pending file name.
  app->m_pMainWnd->PostFrameCommand(command, platform::kOriginCommandLine);
}

namespace {

constexpr std::uint16_t kCmdAssignedExecutable = 25000;
constexpr std::uint16_t kCmdAssignedMacro = 25500;
constexpr std::uint16_t kCmdAssignedSymbol = 26000;
constexpr std::uint16_t kCmdLoadSymbolFile = 10471;
constexpr std::int32_t kAssignedFromMenu = 99;
constexpr unsigned kMsgStartAssigned = 64600;

// Whether the path lies inside the folder (or below it).
bool InsideFolder(const std::string& path, std::string folder) {
  if (folder.empty()) return false;
  if (folder.back() != '/') folder += '/';
  return path.compare(0, folder.size(), folder) == 0 && path.find("/../") == std::string::npos;
}

// The file commands of keys and menu items: the path kept under the
// remembered id runs as its kind's command. A program from outside the
// executable folder starts only when the user confirms it.
// The kind's command begins first: it ends the running command, and a
// command holding the input refuses it (nothing more happens then).
void RunAssignedFile(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  if (!frame) return;
  const std::uint16_t begun = id == kCmdAssignedExecutable ? kCmdAssignedExecutable
                              : id == kCmdAssignedMacro    ? kCmdRunCommandFile
                                                           : kCmdLoadSymbolFile;
  if (engine.Start(doc, begun, kStartEndRunning) == 0) return;
  const bool fromMenu = frame->m_routing.assignedFileSource == kAssignedFromMenu;
  std::string path = AssignedCommandFile(*app, frame->m_routing.assignedFileCommand, fromMenu);
  if (path.empty()) return;
  if (path.front() == '*') path = app->GetProgramFolder() + path.substr(1);
  if (id == kCmdAssignedExecutable) {
    platform::ProgramStartRequest request;
    request.path = path;
    request.pathFromOutside = !InsideFolder(path, app->m_strPathDir[kExecutableDir]);
    request.confirm = [app](const std::string& p) {
      const std::string question = platform::ResStringWith(kMsgStartAssigned, "Start the program\n\n%s?", p);
      return app->ShowMessageBox(question, platform::kMbYesNo | platform::kMbDefButton2 | platform::kMbIconQuestion) ==
             platform::kIdYes;
    };
    platform::StartProgram(request);  // a refused or failed start is traced
    engine.Execute(doc, kCmdAssignedExecutable, 0);
    return;
  }
  doc.SetCommandPath(path);
  // As a typed command: the command takes the file as its pending name.
  app->AddPendingParameter(kParamFileName, path);
  frame->PostFrameCommand(id == kCmdAssignedMacro ? kCmdRunCommandFile : kCmdLoadSymbolFile,
                          platform::kOriginCommandLine);
}

}  // namespace

bool RunUserCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  switch (id) {
    case kCmdAssignedExecutable:
    case kCmdAssignedMacro:
    case kCmdAssignedSymbol: RunAssignedFile(doc, id, engine); return true;
    case kCmdRefreshSymbols: doc.OnRefreshSymbols(); return true;
    case kCmdCalculatorProgram: doc.OnCalculator(); return true;
    case kCmdRepeat: doc.OnRepeatCommand(); return true;
    case kCmdMacroFinished:
      if (CHALVApp* app = HalvApp(); app && app->m_pMainWnd && app->m_pMainWnd->HasMacroRunner())
        app->m_pMainWnd->PostToMacroRunner(kCmdMacroFinished);
      return true;
    default: return false;
  }
}
