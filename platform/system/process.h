#pragma once
// Starting other programs. A program starts only when its path names an
// existing regular file that may be executed; it is started directly with
// its arguments as separate words (no shell reads them) and without a
// search of the folders of PATH. Every start and every refusal is traced.
// A path that reached the program from outside (a command file, a macro, an
// automation call, a drop) starts only after the caller's confirmation.

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Asked before a path from outside is started; true lets it start.
using ProgramStartConfirmation = std::function<bool(const std::string& path)>;

struct ProgramStartRequest {
  std::string path;                    // the program file itself
  std::vector<std::string> arguments;  // after the program's own name, each one word as given
  // True when the path came from a command file, macro, automation call or
  // drop rather than from the program itself or the user's own choice.
  bool pathFromOutside = true;
  ProgramStartConfirmation confirm;  // needed when pathFromOutside; none refuses
};

enum class ProgramStartResult {
  kStarted,
  kNotExecutable,  // missing, not a regular file, or not executable
  kNotConfirmed,   // a path from outside that the confirmation refused (or none was given)
  kFailed,         // the system could not start it
};

// True when `path` names an existing regular file the user may execute.
bool IsRegularExecutable(const std::string& path);

// Starts the program and returns at once (the program runs on by itself;
// its end is collected in the background). `processId`, when given, gets
// the started program's process id.
ProgramStartResult StartProgram(const ProgramStartRequest& request, int* processId = nullptr);

// The path of an executable of that name (no separator in it) in the
// folders of the user's PATH, in order; empty when there is none.
std::string FindProgramInPath(const std::string& name);

// As StartProgram, but the program's end is left to ProgramHasEnded, which
// the caller asks until it answers true (no background wait).
ProgramStartResult StartWatchedProgram(const ProgramStartRequest& request, int* processId);
// True once the watched program has ended (or cannot be waited for), with
// its exit status: the program's exit code, 128 + the signal that ended
// it, or -1 when it cannot be waited for.
bool ProgramHasEnded(int processId, int* exitStatus);

// As StartWatchedProgram, with the program's standard output on a pipe
// whose reading end `outputFd` gets (closed on exec, the caller closes it);
// its standard input reads nothing. The caller ends it with
// EndWatchedProgram or waits for it with ProgramHasEnded.
ProgramStartResult StartPipedProgram(const ProgramStartRequest& request, int* processId, int* outputFd);
// Kills a watched program that still runs and collects its end, so that it
// leaves no zombie behind.
void EndWatchedProgram(int processId);

}  // namespace platform
