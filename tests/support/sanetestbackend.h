#pragma once
// The scanner library's "test" backend in a configuration folder of the
// test's own (SANE_CONFIG_DIR, only that backend listed), so that the scan
// tests drive the real library through our helper and never reach a real
// device. Also: the processes this one has started and not yet collected.

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "support/tempdir.h"

namespace testsupport {

class SaneTestBackend {
 public:
  // The backend's settings; `changes` replace single ones. Grey mode: the
  // helper itself must ask for colour.
  explicit SaneTestBackend(std::initializer_list<std::pair<std::string, std::string>> changes = {}) {
    dir_.Write("dll.conf", "test\n");
    std::map<std::string, std::string> settings = {
        {"number_of_devices", "2"}, {"mode", "Gray"}, {"depth", "8"}, {"hand-scanner", "false"},
        {"three-pass", "false"}, {"three-pass-order", "RGB"}, {"resolution_min", "1.0"},
        {"resolution_max", "1200.0"}, {"resolution_quant", "1.0"}, {"resolution", "50.0"},
        {"test-picture", "\"Color pattern\""}, {"invert-endianess", "false"}, {"read-limit", "false"},
        {"read-limit-size", "1"}, {"read-delay", "false"}, {"read-delay-duration", "1000"},
        {"read-status-code", "\"Default\""}, {"fuzzy-parameters", "false"}, {"ppl-loss", "0"},
        {"non-blocking", "false"}, {"select-fd", "false"}, {"enable-test-options", "false"},
        {"geometry_min", "0.0"}, {"geometry_max", "200.0"}, {"geometry_quant", "1.0"}, {"tl_x", "0.0"},
        {"tl_y", "0.0"}, {"br_x", "80.0"}, {"br_y", "100.0"}};
    for (const auto& [key, value] : changes) settings[key] = value;
    std::string text;
    for (const auto& [key, value] : settings) text += key + " " + value + "\n";
    dir_.Write("test.conf", text);
    const char* old = std::getenv("SANE_CONFIG_DIR");
    if (old) saved_ = old;
    hadOld_ = old != nullptr;
    ::setenv("SANE_CONFIG_DIR", dir_.path().c_str(), 1);
  }
  ~SaneTestBackend() {
    if (hadOld_)
      ::setenv("SANE_CONFIG_DIR", saved_.c_str(), 1);
    else
      ::unsetenv("SANE_CONFIG_DIR");
  }
  SaneTestBackend(const SaneTestBackend&) = delete;
  SaneTestBackend& operator=(const SaneTestBackend&) = delete;

 private:
  TempDir dir_;
  std::string saved_;
  bool hadOld_ = false;
};

// Children of this process that still exist, running or not yet collected.
inline int ChildProcessCount() {
  int count = 0;
  DIR* proc = ::opendir("/proc");
  if (!proc) return -1;
  const std::string self = std::to_string(::getpid());
  while (const dirent* entry = ::readdir(proc)) {
    const std::string name = entry->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream status("/proc/" + name + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("PPid:", 0) != 0) continue;
      if (line.substr(line.find_first_not_of(" \t", 5)) == self) ++count;
      break;
    }
  }
  ::closedir(proc);
  return count;
}

}  // namespace testsupport
