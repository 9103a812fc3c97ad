// The daemon is started without a shell, prints its address on a pipe and
// is ended by SIGTERM and waited for.

#include "support/busdaemon.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

// Brings up a private dbus-daemon and tears it down again. The constructor writes a configuration
// into a fresh folder, spawns the daemon on it and reads the pipe until a whole line has come,
// which becomes the address. A step that fails returns early with the address still empty, and
// that is how callers learn of it. The destructor can follow any of these exits, since it checks
// the process id and the folder separately.
extern char** environ;

namespace testsupport {

namespace {

constexpr int kStartTimeoutMs = 20000;

}  // namespace

BusDaemon::BusDaemon(const std::string& serviceFolder, BusUsers users) {
  char pattern[] = "/tmp/halv-bus-XXXXXX";
  if (!mkdtemp(pattern)) return;
  folder_ = pattern;
  // Other users reach the socket only through a folder they may enter.
  if (users != BusUsers::kOwn) chmod(pattern, 0755);
  const std::string config = folder_ + "/bus.conf";
  {
    // The inner scope closes the stream, so the whole configuration is on disk before the daemon
    // reads it.
    std::ofstream out(config);
    out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>session</type>\n  <listen>unix:dir="
        << folder_
        << "</listen>\n";
    out << (users == BusUsers::kAnonymous ? "  <auth>ANONYMOUS</auth>\n  <allow_anonymous/>\n" : "  <auth>EXTERNAL</auth>\n");
    if (!serviceFolder.empty()) out << "  <servicedir>" << serviceFolder << "</servicedir>\n";
    out << "  <policy context=\"default\">\n";
    if (users == BusUsers::kAny) out << "    <allow user=\"*\"/>\n";
    out << "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
  }
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on descriptor 1 survives the exec, while both pipe ends, opened with O_CLOEXEC, do
  // not.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  // Its notes (it cannot raise its file limit when not started as root) stay out of the log.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string configArg = "--config-file=" + config;
  std::vector<std::string> words = {"dbus-daemon", configArg, "--nofork", "--print-address=1", "--nopidfile"};
  std::vector<char*> argv;
  // These pointers lead into the strings of words, which must stay unchanged until the spawn.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, "dbus-daemon", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With our write end closed, a daemon that exits early gives end of file instead of a wait for
  // the full timeout.
  close(pipeFds[1]);
  if (started != 0) {
    close(pipeFds[0]);
    return;
  }
  processId_ = pid;
  std::string line;
  pollfd readable{pipeFds[0], POLLIN, 0};
  // The address may arrive in parts; the timeout applies to each wait, not to the sum.
  while (line.find('\n') == std::string::npos && poll(&readable, 1, kStartTimeoutMs) > 0) {
    char buffer[512];
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    line.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeFds[0]);
  const std::size_t end = line.find('\n');
  if (end == std::string::npos) {
    Stop();
    return;
  }
  address_ = line.substr(0, end);
}

void BusDaemon::Stop() {
  if (processId_ > 0) {
    kill(processId_, SIGTERM);
    int status = 0;
    waitpid(processId_, &status, 0);
    // Makes a second call, such as the destructor's after an explicit stop, do nothing.
    processId_ = -1;
  }
}

BusDaemon::~BusDaemon() {
  Stop();
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

}  // namespace testsupport
