#include "platform/system/process.h"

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
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::access(path.c_str(), X_OK) == 0;
}

namespace {

ProgramStartResult Spawn(const ProgramStartRequest& request, pid_t& pid) {
  if (!IsRegularExecutable(request.path)) {
    Trace("program start refused, not a regular executable: %s\n", request.path.c_str());
    return ProgramStartResult::kNotExecutable;
  }
  if (request.pathFromOutside && (!request.confirm || !request.confirm(request.path))) {
    Trace("program start not confirmed: %s\n", request.path.c_str());
    return ProgramStartResult::kNotConfirmed;
  }
  std::vector<char*> argv;
  argv.reserve(request.arguments.size() + 2);
  argv.push_back(const_cast<char*>(request.path.c_str()));
  for (const std::string& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const int error = ::posix_spawn(&pid, request.path.c_str(), nullptr, nullptr, argv.data(), environ);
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
    got = ::waitpid(static_cast<pid_t>(processId), &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  int code = -1;
  if (got > 0 && WIFEXITED(status)) code = WEXITSTATUS(status);
  if (got > 0 && WIFSIGNALED(status)) code = 128 + WTERMSIG(status);
  if (exitStatus) *exitStatus = code;
  return true;
}

}  // namespace platform
