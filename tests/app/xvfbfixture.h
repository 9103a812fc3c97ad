#pragma once
// Helpers of the tests that run the built program on a real X server: the
// tools on the PATH, the program beside the tests, shell quoting and the
// key=value result files the driving scripts write.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "support/golden.h"

namespace xvfbtest {

// The executable of that name on the PATH; empty when there is none.
inline std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// The program built beside the test executables (<build>/halvorine).
inline std::string BuiltProgram() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path program = self.parent_path().parent_path().parent_path() / "halvorine";
  return fs::exists(program) ? program.string() : std::string();
}

// key=value lines.
inline std::map<std::string, std::string> ReadResults(const std::string& file) {
  std::map<std::string, std::string> values;
  std::stringstream in(testsupport::ReadFile(file));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

// One shell word.
inline std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace xvfbtest
