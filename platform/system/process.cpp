#include "platform/system/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

ProgramStartResult StartProgram(const ProgramStartRequest& request, int* processId) {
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

  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, request.path.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    Trace("program start failed (%s): %s\n", std::strerror(error), request.path.c_str());
    return ProgramStartResult::kFailed;
  }
  Trace("program started (process %d): %s with %zu arguments\n", static_cast<int>(pid), request.path.c_str(),
        request.arguments.size());
  if (processId) *processId = static_cast<int>(pid);
  // Collects the program's end so that it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return ProgramStartResult::kStarted;
}

}  // namespace platform
