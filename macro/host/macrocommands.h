#pragma once
// The commands that start and stop macro programs, and the one that hands
// the runner the points its SETPOINT asked for:
//   10123 Macro Execute: a program file (TQS, TQX) or a command file (H3M)
//         from the command text or an open dialog, loaded into a new runner
//   10125 Stop Macro (10187 the menu item): ends and deletes the runner
//   10370 the points entered for SETPOINT
//   10529 a program that started an executable and went on: its drawing's
//         window comes to the top again when the program is left
// The runner lives in a MacroSession that the application holds.

#include <cstdint>
#include <string>

#include "macro/host/appmacrohost.h"
#include "macro/runner.h"

class CHALVApp;
class CHALVDoc;
class DocCommandEngine;
struct DispatchCall;

namespace macro {

class MacroSession {
 public:
  explicit MacroSession(CHALVApp& app) : host(app), runner(host) {}
  AppMacroHost host;
  CMacroRunner runner;
};

// The application's runner (null when no program runs).
CMacroRunner* RunningMacro(CHALVApp& app);
AppMacroHost* RunningMacroHost(CHALVApp& app);
// A new runner for the application (none may exist); its window is the
// one the command engine answers.
CMacroRunner& CreateMacroSession(CHALVApp& app);
// Stops and deletes the application's runner, when there is one.
void DestroyMacroSession(CHALVApp& app);

// The drawing's handlers of 10123, 10125, 10187 and 10529; false for
// another id.
bool RunMacroCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine);

// Loads the program into a new runner as Macro Execute does and makes
// `followUp` start it (10361) or end it (10125). True when it loaded. The
// caller delivers the follow-up past the interface lock the program holds:
// 10361 to the runner (CMainFrame::PostToMacroRunner), 10125 with the macro
// origin.
bool StartMacroProgram(CHALVApp& app, CHALVDoc& doc, const std::string& path, std::uint16_t* followUp);

// Loads the file into the new runner and starts it: Macro Execute's and
// Run Command File's last steps. 1 when it loaded.
int StartLoadedProgram(DispatchCall& call, CMacroRunner& runner, const std::string& path);

}  // namespace macro

namespace dispatchcases {
int RunMacro(DispatchCall& call);
int StopMacro(DispatchCall& call);
int GiveProgramPoints(DispatchCall& call);
}  // namespace dispatchcases
