// Keyboard and menu customisation: reading a 1,000-entry HV97KEY.SYS and a
// whole-bar HV97MENU.SYS into the list and the model (ids looked up), each
// beside the real limit of the same work, a loop that reads the same bytes
// from the page cache and splits their lines; the key texts of the whole
// bar in one pass with 1,000 entries; an Assign's table and texts rebuilt.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/commandnames.h"
#include "bench/benchdrawing.h"
#include "frame/mainframe.h"
#include "platform/storage/filebytes.h"
#include "platform/window/window.h"
#include "ui/options/keyfile.h"
#include "ui/options/menuscript.h"

namespace {

using platform::AcceleratorEntry;
using platform::MenuItem;

std::vector<AcceleratorEntry> ThousandEntries() {
  std::vector<AcceleratorEntry> entries;
  for (int i = 0; i < 1000; ++i)
    entries.push_back({static_cast<std::uint16_t>(platform::kKeyVirtual | platform::kKeyNoInvert | ((i % 8) << 2)),
                       static_cast<std::uint16_t>(65 + i % 26 + (i / 208) * 47), static_cast<std::uint16_t>(10000 + i)});
  return entries;
}

// A bar of about 600 items: the built-in bar, its menus repeated.
std::vector<MenuItem> WholeBar() {
  std::vector<MenuItem> bar = platform::FindMenuResource("IDR_MAINFRAME")->items;
  const std::vector<MenuItem> once = bar;
  while (true) {
    int count = 0;
    std::function<void(const std::vector<MenuItem>&)> walk = [&](const std::vector<MenuItem>& items) {
      for (const MenuItem& m : items) {
        ++count;
        if (m.popup) walk(m.items);
      }
    };
    walk(bar);
    if (count >= 600) break;
    bar.insert(bar.end(), once.begin(), once.end());
  }
  return bar;
}

std::string NameOf(std::uint16_t id) { return "Command" + std::to_string(id); }
std::uint16_t IdOf(std::string_view name) {
  if (name.substr(0, 7) != "Command") return 0;
  unsigned id = 0;
  for (char c : name.substr(7)) id = id * 10 + static_cast<unsigned>(c - '0');
  return static_cast<std::uint16_t>(id);
}

// The two files in a folder of their own, gone at the end of the run.
struct Files {
  Files() {
    char pattern[] = "/tmp/halv-customize-XXXXXX";
    folder = ::mkdtemp(pattern) ? pattern : "/tmp";
    std::ofstream(File("HV97KEY.SYS"), std::ios::binary) << FormatKeyboardFile(ThousandEntries());
    std::ofstream(File("HV97MENU.SYS"), std::ios::binary) << FormatMenuScript(WholeBar(), NameOf);
  }
  ~Files() {
    std::error_code error;
    if (folder != "/tmp") std::filesystem::remove_all(folder, error);
  }
  std::string File(const char* name) const { return folder + "/" + name; }
  std::string folder;
};
Files& TheFiles() {
  static Files files;
  return files;
}

// The limit: the bytes read from the page cache and split into lines.
void ReadAndSplit(benchmark::State& state, const std::string& path) {
  std::vector<char> buffer(1 << 17);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    std::vector<std::string_view> lines;
    std::string_view text(buffer.data(), static_cast<std::size_t>(n));
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end == std::string_view::npos ? text.size() : end + 1;
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::ifstream(path).seekg(0, std::ios::end).tellg()));
}

void BM_KeyFileLimit(benchmark::State& state) { ReadAndSplit(state, TheFiles().File("HV97KEY.SYS")); }
BENCHMARK(BM_KeyFileLimit);

void BM_KeyFileRead(benchmark::State& state) {
  const std::string path = TheFiles().File("HV97KEY.SYS");
  for (auto _ : state) {
    platform::FileBytes bytes;
    bytes.Read(path);
    auto read = ParseKeyboardFile(bytes.View());
    benchmark::DoNotOptimize(read->entries.data());
  }
}
BENCHMARK(BM_KeyFileRead);

void BM_MenuScriptLimit(benchmark::State& state) { ReadAndSplit(state, TheFiles().File("HV97MENU.SYS")); }
BENCHMARK(BM_MenuScriptLimit);

void BM_MenuScriptRead(benchmark::State& state) {
  const std::string path = TheFiles().File("HV97MENU.SYS");
  for (auto _ : state) {
    platform::FileBytes bytes;
    bytes.Read(path);
    auto read = ParseMenuScript(bytes.View(), IdOf);
    auto model = RecordMenuModel(read->menus);
    benchmark::DoNotOptimize(model.data());
  }
}
BENCHMARK(BM_MenuScriptRead);

// The same read with the program's own command names, written and looked
// up as the frame does it (HV97CMD.INI's names, each name a look-up of its
// own), beside the benchmark's names above.
void BM_MenuScriptReadCommandNames(benchmark::State& state) {
  benchdrawing::RunApp();
  const auto nameOf = [](std::uint16_t id) {
    char name[64] = {};
    return CommandNameFromId(id, name, 1) ? std::string(name) : std::string();
  };
  const auto idOf = [](std::string_view name) -> std::uint16_t {
    return name.empty() ? 0 : CommandIdFromName(std::string(name).c_str(), 1);
  };
  const std::string path = TheFiles().File("HV97MENU-NAMES.SYS");
  std::ofstream(path, std::ios::binary) << FormatMenuScript(WholeBar(), nameOf);
  std::size_t items = 0;
  for (auto _ : state) {
    platform::FileBytes bytes;
    bytes.Read(path);
    auto read = ParseMenuScript(bytes.View(), idOf);
    auto model = RecordMenuModel(read->menus);
    items = model.size();
    benchmark::DoNotOptimize(model.data());
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_MenuScriptReadCommandNames);

// The parts of BM_MenuScriptRead that no faster reading of the lines
// changes: the file's bytes alone, the model recorded from a bar read
// before, and a copy of that bar (its lists and items made and freed, as
// any read into this tree makes and frees them).
void BM_MenuScriptFileBytes(benchmark::State& state) {
  const std::string path = TheFiles().File("HV97MENU.SYS");
  for (auto _ : state) {
    platform::FileBytes bytes;
    bytes.Read(path);
    benchmark::DoNotOptimize(bytes.View().data());
  }
}
BENCHMARK(BM_MenuScriptFileBytes);

std::vector<MenuItem> ReadBar() {
  platform::FileBytes bytes;
  bytes.Read(TheFiles().File("HV97MENU.SYS"));
  return ParseMenuScript(bytes.View(), IdOf)->menus;
}

void BM_MenuModelRecord(benchmark::State& state) {
  const std::vector<MenuItem> bar = ReadBar();
  for (auto _ : state) {
    auto model = RecordMenuModel(bar);
    benchmark::DoNotOptimize(model.data());
  }
}
BENCHMARK(BM_MenuModelRecord);

void BM_MenuTreeCopy(benchmark::State& state) {
  const std::vector<MenuItem> bar = ReadBar();
  for (auto _ : state) {
    std::vector<MenuItem> copy = bar;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_MenuTreeCopy);

// The key texts of every command item of the bar from 1,000 entries.
void BM_MenuKeyTexts(benchmark::State& state) {
  const std::vector<AcceleratorEntry> entries = ThousandEntries();
  const std::vector<MenuItem> bar = WholeBar();
  for (auto _ : state) {
    std::vector<MenuItem> work = bar;
    std::function<void(std::vector<MenuItem>&)> walk = [&](std::vector<MenuItem>& items) {
      for (MenuItem& m : items) {
        if (m.popup) {
          walk(m.items);
          continue;
        }
        if (m.separator || !IsCustomisableCommandItem(m.id)) continue;
        const std::string keys = ShortestCommandKeyText(entries, m.id);
        const std::size_t tab = m.text.find('\t');
        m.text = keys.empty() ? m.text.substr(0, tab) : m.text.substr(0, tab) + "\t" + keys;
      }
    };
    walk(work);
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(BM_MenuKeyTexts)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// An Assign on the frame: one entry's command changed, the window's tables
// built again, the key texts written behind the items and (with a window)
// the Qt bar built again; and the Qt bar's build alone.
// A frame with a window of its own, on an offscreen window system.
CMainFrame* WindowFrame() {
  static std::unique_ptr<CMainFrame> frame;
  if (!frame) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchdrawing::RunApp();
    if (!benchdrawing::EnsureWindowSystem()) return nullptr;
    frame = std::make_unique<CMainFrame>();
    if (!frame->LoadFrame()) frame.reset();
    benchdrawing::AtEndOfRun([] { frame.reset(); });
  }
  return frame.get();
}

void BM_AssignOnTheFrame(benchmark::State& state) {
  CHALVApp& app = benchdrawing::RunApp();
  const bool window = state.range(0) != 0;
  CMainFrame* chosen = window ? WindowFrame() : app.m_pMainWnd;
  if (chosen == nullptr) {
    state.SkipWithError("no window system");
    return;
  }
  CMainFrame& frame = *chosen;
  std::vector<AcceleratorEntry>& list = frame.MutableAcceleratorList();
  list = ThousandEntries();
  std::uint16_t command = 10025;
  for (auto _ : state) {
    frame.MutableAcceleratorList()[999].command = command;
    command = command == 10025 ? 10026 : 10025;
    frame.RebuildAccelerators();
    frame.UpdateMenuAcceleratorTexts();
  }
}
BENCHMARK(BM_AssignOnTheFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_QtMenuBarBuild(benchmark::State& state) {
  CMainFrame* frame = WindowFrame();
  if (frame == nullptr) {
    state.SkipWithError("no window system");
    return;
  }
  for (auto _ : state) frame->MenuBarChanged();
}
BENCHMARK(BM_QtMenuBarBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
