#pragma once
// The standard output of a shell command, for tests that read our files
// back through other programs (poppler, PIL, ImageMagick, OpenCV).

#include <stdio.h>

#include <cstdio>
#include <string>

namespace testsupport {

// The standard output of a shell command ("" when it cannot run).
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// True when the shell finds every program named (blank-separated).
inline bool HavePrograms(const std::string& names) {
  return CommandOutput("command -v " + names + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

}  // namespace testsupport
