// Macro programs from outside: the input is a program's text, loaded and
// run on the headless host (a small drawing, answers for the input box and
// the keys, a folder of its own with two data files, the only folder it may
// write in), with a cap on the statements it executes and the commands
// answered. It runs twice, once keeping each line's prepared form and once
// re-reading every line: both runs must show, post and write the same.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "macro/headlesshost.h"
#include "macro/runner.h"
#include "platform/window/messages.h"

namespace {

constexpr std::uint64_t kStatementCap = 3000;
constexpr int kCommandCap = 200;
constexpr std::uintmax_t kLargestFileKept = 1 << 20;

struct Outcome {
  bool loaded = false;
  bool stopped = false;
  std::vector<std::string> trace;
  std::map<std::string, std::string> files;
};

// The folder as every run starts with it.
void ResetFolder(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry.path(), ec);
  std::ofstream(folder + "/DATA.TXT", std::ios::binary) << "1,2\r\nHELLO, \"QUOTED\"\r\n3.5\r\n\x1A";
  std::ofstream(folder + "/REC.DAT", std::ios::binary) << std::string(64, 'R') << std::string(8, '\0');
}

macro::HeadlessMacroHost::Entity MakeEntity(std::uint8_t type, std::vector<PointRecord> points, std::string text) {
  macro::HeadlessMacroHost::Entity e;
  e.record.entityType = type;
  e.record.layer = 1;
  e.record.color = 0x020000FF;
  e.points = std::move(points);
  e.record.pointCount = static_cast<std::uint16_t>(e.points.size());
  e.text = std::move(text);
  return e;
}

Outcome RunOnce(const std::string& text, bool prepared, const std::string& folder) {
  ResetFolder(folder);
  Outcome out;
  {
    platform::MessageLoop loop;
    macro::HeadlessMacroHost host(loop);
    host.programFolder = folder;
    host.writableFolder = folder;
    host.answers = {std::string("3"), std::string("HELLO"), std::nullopt, std::string("1, 2, 3")};
    host.keys = {13, 27, 65};
    host.clicks = {{1.0, 2.0, 0.0, 1.0, 0}, {4.0, 5.0, 6.0, 1.0, 0}};
    host.entities.push_back(MakeEntity(1, {{0, 0, 0, 1, 0}, {10, 5, 0, 1, 0}}, ""));
    host.entities.push_back(MakeEntity(2, {{3, 3, 0, 1, 0}}, "NOTE"));
    host.entities.push_back(MakeEntity(6, {{0, 0, 0, 1, 0}, {4, 0, 0, 1, 0}, {4, 3, 0, 1, 0}}, ""));
    host.layers[1] = 15;
    // Command files name their commands and values by these.
    host.commandNames = {{"Line", 10025}, {"Circle", 10030}, {"SetBeginningPoint", 10373}, {"SaveAs", 10020}};
    host.parameterNames = {{"Points", 41000}, {"Color", 41001}, {"Layer", 41002}, {"LineStyle", 41036},
                           {"FileName", 41037}, {"Text", 41018}, {"RelativePoint", 41046}};
    {
      macro::CMacroRunner runner(host);
      runner.SetPreparedLines(prepared);
      runner.SetStatementLimit(kStatementCap);
      out.loaded = runner.LoadProgramText(text, folder);
      if (out.loaded) {
        runner.SetState(macro::CMacroRunner::State::kRunning);
        runner.Run();
      }
      host.AnswerCommands(runner, kCommandCap);
      out.stopped = runner.IsStopped();
    }
    out.trace = std::move(host.trace);
  }
  // What the program left in its folder, its open files closed.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && entry.file_size(ec) <= kLargestFileKept)
      out.files[name] = fuzzsupport::ReadWholeFile(entry.path().string());
    else
      out.files[name] = "(not a small file)";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzsupport::ScratchDir dir;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Outcome kept = RunOnce(text, true, dir.Path());
  const Outcome reread = RunOnce(text, false, dir.Path());
  FUZZ_CHECK(kept.loaded == reread.loaded);
  FUZZ_CHECK(kept.stopped == reread.stopped);
  FUZZ_CHECK(kept.trace == reread.trace);
  FUZZ_CHECK(kept.files == reread.files);
  return 0;
}
