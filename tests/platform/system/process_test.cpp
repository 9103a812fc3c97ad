/*
 * Starts real programs and checks what reaches them and when a start is refused. The tests write a
 * small shell script into a temporary folder, start it through a request, and wait for the file it
 * writes, because StartProgram returns while the program may still be running. The script takes
 * its first argument as the output path, so each request that should run must put that path first.
 */
#include "platform/system/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/tempdir.h"

using platform::ProgramStartRequest;
using platform::ProgramStartResult;
using platform::StartProgram;
using testsupport::TempDir;

namespace {

// A program that writes each of its arguments on a line of its own into
// the file named by its first argument.
constexpr char kEchoProgram[] =
    "#!/bin/sh\n"
    "out=\"$1\"; shift\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
    "mv \"$out.part\" \"$out\"\n";

// The mode decides whether the script may be started: 0755 can run, 0644 cannot, with the same
// text.
std::string WriteProgram(const TempDir& dir, const std::string& name, const std::string& text, mode_t mode) {
  const std::string path = dir.Write(name, text);
  ::chmod(path.c_str(), mode);
  return path;
}

// The started program's output once it has written it (it runs on its own).
std::string AwaitOutput(const std::string& path) {
  // A thousand tries 10 ms apart wait about ten seconds, so a program that never writes gives a
  // failed comparison and not a hang.
  for (int tries = 0; tries < 1000; ++tries) {
    const std::string text = testsupport::ReadFile(path);
    // The script fills a ".part" file and renames it at the end, so the first text seen is the
    // whole output.
    if (!text.empty()) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

}  // namespace

TEST(StartProgram, ArgumentsReachTheProgramAsGivenWithNoShell) {
  TempDir dir;
  const std::string program = WriteProgram(dir, "echo-args", kEchoProgram, 0755);
  const std::string out = dir.File("out.txt");
  const std::string marker = dir.File("shell-ran");
  ProgramStartRequest request;
  request.path = program;
  // Without this the request would need a confirmation, as PathFromOutsideStartsOnlyWhenConfirmed
  // shows.
  request.pathFromOutside = false;
  // Words a shell would split, expand or run.
  request.arguments = {out, "two words", "$(touch " + marker + ")", "; touch " + marker, "*"};
  int pid = 0;
  ASSERT_EQ(StartProgram(request, &pid), ProgramStartResult::kStarted);
  EXPECT_GT(pid, 0);
  // Five arguments give four lines, as the script shifts the output path away before it prints the
  // rest.
  EXPECT_EQ(AwaitOutput(out), "two words\n$(touch " + marker + ")\n; touch " + marker + "\n*\n");
  EXPECT_TRUE(testsupport::ReadFile(marker).empty());
  // An empty read would also fit an empty file, which is what touch makes, so stat checks that the
  // marker is not there.
  struct stat st {};
  EXPECT_NE(::stat(marker.c_str(), &st), 0);
}

TEST(StartProgram, OnlyExistingRegularExecutablesStart) {
  TempDir dir;
  const std::string notExecutable = WriteProgram(dir, "plain", kEchoProgram, 0644);
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"missing", dir.File("none")},
      {"a folder", dir.path()},
      {"not executable", notExecutable},
      {"empty", ""},
      {"a bare name is not searched for in PATH", "sh"},
  };
  for (const Case& c : cases) {
    ProgramStartRequest request;
    request.path = c.path;
    request.pathFromOutside = false;
    // The check on its own and the start must agree on each case.
    EXPECT_FALSE(platform::IsRegularExecutable(c.path)) << c.what;
    EXPECT_EQ(StartProgram(request), ProgramStartResult::kNotExecutable) << c.what;
  }
}

TEST(StartProgram, PathFromOutsideStartsOnlyWhenConfirmed) {
  TempDir dir;
  const std::string program = WriteProgram(dir, "echo-args", kEchoProgram, 0755);
  const std::string out = dir.File("out.txt");
  std::string asked;
  ProgramStartRequest request;
  request.path = program;
  // pathFromOutside is left at its default here, which asks for confirmation.
  request.arguments = {out, "ran"};

  EXPECT_EQ(StartProgram(request), ProgramStartResult::kNotConfirmed);  // no confirmation at all
  request.confirm = [&](const std::string& path) {
    asked = path;
    return false;
  };
  EXPECT_EQ(StartProgram(request), ProgramStartResult::kNotConfirmed);
  // The user must be asked about the very path that would be started.
  EXPECT_EQ(asked, program);

  request.confirm = [](const std::string&) { return true; };
  ASSERT_EQ(StartProgram(request), ProgramStartResult::kStarted);
  EXPECT_EQ(AwaitOutput(out), "ran\n");
}
