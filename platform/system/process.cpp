/*
 * Launches child processes through posix_spawn and collects their ends with waitpid. The three
 * start functions all go through Spawn, which checks the path, asks for confirmation where needed
 * and launches; they differ in who waits afterwards. StartProgram hands the wait to a detached
 * thread, while the watched and piped starts leave it to the caller. No state is kept here, so the
 * process id alone links a start to a later ProgramHasEnded or EndWatchedProgram.
 */
#include "platform/system/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/system/trace.h"

extern char** environ;

namespace platform {

bool IsRegularExecutable(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  // Folders usually carry the execute bit too, so the access test alone would let them through.
  // stat follows symbolic links, so a link to an executable file passes.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::access(path.c_str(), X_OK) == 0;
}

namespace {

// outputFd: the pipe end that becomes the program's standard output (-1:
// the program keeps ours).
ProgramStartResult Spawn(const ProgramStartRequest& request, pid_t& pid, int outputFd = -1) {
  if (!IsRegularExecutable(request.path)) {
    Trace("program start refused, not a regular executable: %s\n", request.path.c_str());
    return ProgramStartResult::kNotExecutable;
  }
  // Asked only after the file test, so nobody confirms a path that cannot start. pathFromOutside
  // defaults to true, so a request with neither field set is refused.
  if (request.pathFromOutside && (!request.confirm || !request.confirm(request.path))) {
    Trace("program start not confirmed: %s\n", request.path.c_str());
    return ProgramStartResult::kNotConfirmed;
  }
  std::vector<char*> argv;
  // Room for the program's own name and the closing null. The pointers borrow the request's
  // strings, which must stay unchanged until posix_spawn returns.
  argv.reserve(request.arguments.size() + 2);
  argv.push_back(const_cast<char*>(request.path.c_str()));
  for (const std::string& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_t* withActions = nullptr;
  if (outputFd >= 0) {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    withActions = &actions;
  }
  const int error = ::posix_spawn(&pid, request.path.c_str(), withActions, nullptr, argv.data(), environ);
  if (withActions) posix_spawn_file_actions_destroy(withActions);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (error != 0) {
    Trace("program start failed (%s): %s\n", std::strerror(error), request.path.c_str());
    return ProgramStartResult::kFailed;
  }
  Trace("program started (process %d): %s with %zu arguments\n", static_cast<int>(pid), request.path.c_str(),
        request.arguments.size());
  return ProgramStartResult::kStarted;
}

}  // namespace

ProgramStartResult StartProgram(const ProgramStartRequest& request, int* processId) {
  pid_t pid = 0;
  const ProgramStartResult started = Spawn(request, pid);
  if (started != ProgramStartResult::kStarted) return started;
  if (processId) *processId = static_cast<int>(pid);
  // Collects the program's end so that it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return ProgramStartResult::kStarted;
}

std::string FindProgramInPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  const char* path = std::getenv("PATH");
  if (!path) return {};
  const std::string folders(path);
  std::size_t at = 0;
  // With "/usr/bin:/bin" (13 characters) `at` goes 0, 9, 14, and 14 ends the loop.
  while (at <= folders.size()) {
    std::size_t end = folders.find(':', at);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(at, end - at);
    // An empty entry would mean the current folder: not looked in.
    if (!folder.empty() && folder.front() == '/') {
      const std::string candidate = folder + "/" + name;
      if (IsRegularExecutable(candidate)) return candidate;
    }
    at = end + 1;
  }
  return {};
}

ProgramStartResult StartWatchedProgram(const ProgramStartRequest& request, int* processId) {
  pid_t pid = 0;
  const ProgramStartResult started = Spawn(request, pid);
  if (started == ProgramStartResult::kStarted && processId) *processId = static_cast<int>(pid);
  return started;
}

bool ProgramHasEnded(int processId, int* exitStatus) {
  int status = 0;
  pid_t got = 0;
  do {
    // With WNOHANG, 0 means still running. A collected end is gone: asking again, or asking about
    // a StartProgram child its thread has already collected, gives true with -1.
    got = ::waitpid(static_cast<pid_t>(processId), &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  int code = -1;
  if (got > 0 && WIFEXITED(status)) code = WEXITSTATUS(status);
  // A program killed by SIGKILL (9) gives 137.
  if (got > 0 && WIFSIGNALED(status)) code = 128 + WTERMSIG(status);
  if (exitStatus) *exitStatus = code;
  return true;
}

ProgramStartResult StartPipedProgram(const ProgramStartRequest& request, int* processId, int* outputFd) {
  int ends[2] = {-1, -1};
  // Close-on-exec keeps both ends out of started programs; the dup2 copy made in Spawn loses the
  // flag and so survives as standard output.
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    Trace("program start failed (no pipe): %s\n", request.path.c_str());
    return ProgramStartResult::kFailed;
  }
  pid_t pid = 0;
  // Our writing end is closed after the spawn whatever its result; while it stayed open, a reader
  // would never see end of file.
  const ProgramStartResult started = Spawn(request, pid, ends[1]);
  ::close(ends[1]);
  if (started != ProgramStartResult::kStarted) {
    ::close(ends[0]);
    return started;
  }
  if (processId) *processId = static_cast<int>(pid);
  if (outputFd)
    *outputFd = ends[0];
  else
    ::close(ends[0]);
  return started;
}

void EndWatchedProgram(int processId) {
  // kill treats 0 and negative ids as process groups or every reachable process, so they must not
  // get that far.
  if (processId <= 0) return;
  ::kill(static_cast<pid_t>(processId), SIGKILL);
  int status = 0;
  while (::waitpid(static_cast<pid_t>(processId), &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace platform
