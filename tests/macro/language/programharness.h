#pragma once
// Runs macro programs on the headless host for the language tests. A
// fixture program carries its set-up and its expected trace in comment
// lines, which the loader drops:
//   'answer TEXT     an answer of the input box ('cancel: Cancel)
//   'key N           a key ANYKEY gets
//   'click X Y Z     a point command 10370 gives
//   'cursor X Y Z    the cursor point ('noview: no view)
//   'unit U          the drawing unit ('origin X Y Z: the drawing origin)
//   'entity T L C P1 P2 ...  an entity: type, layer, colour 0xRRGGBB, points x,y,z
//   'selected N      entity N (from 1) is selected
//   'file NAME TEXT  a file in the program's folder (\n a line break, \0 a zero byte)
//   'exe             executables may start
//   '= LINE          the next expected line of the trace
//   '=file NAME TEXT the file's content after the run

#include <memory>
#include <string>
#include <vector>

#include "macro/headlesshost.h"
#include "macro/runner.h"
#include "platform/window/messages.h"

namespace macrotest {

struct Fixture {
  std::string name;
  std::string text;
  std::vector<std::string> expected;
  std::vector<std::pair<std::string, std::string>> expectedFiles;
};

// A host and a runner over one message loop.
class ProgramRun {
 public:
  ProgramRun();
  ~ProgramRun();
  macro::HeadlessMacroHost& host() { return *host_; }
  macro::CMacroRunner& runner() { return *runner_; }
  // Applies the set-up lines of a program text to the host.
  void Setup(const std::string& text, const std::string& folder);
  // Loads the file (or the text) and runs it to its end; the trace.
  std::vector<std::string> RunFile(const std::string& path, bool prepared);
  std::vector<std::string> RunText(const std::string& text, bool prepared, const std::string& folder = ".");

 private:
  std::vector<std::string> Finish(bool loaded, bool prepared);
  platform::MessageLoop loop_;
  std::unique_ptr<macro::HeadlessMacroHost> host_;
  std::unique_ptr<macro::CMacroRunner> runner_;
};

// Reads the fixture file and its expectations.
Fixture ReadFixture(const std::string& path);
// The text with each line break written as "|" (trace lines).
std::string OneLine(std::string text);

}  // namespace macrotest
