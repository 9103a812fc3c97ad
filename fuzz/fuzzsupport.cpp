/*
 * Ends a run at the first failed check and gives the fuzz targets one application that works in a
 * temporary folder. A failed condition or byte comparison ends in Fail, which prints and aborts.
 * Application makes the single FuzzApp on its first call, and the constructor points the settings
 * paths into the scratch folder and has message boxes answered without a user. Inputs of one run
 * share that object, so its state and files carry over from one input to the next.
 */
#include "fuzzsupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fuzzsupport {

void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

void CheckSameBytes(std::span<const std::uint8_t> expected, std::span<const std::uint8_t> actual,
                    const char* file, int line, const char* what) {
  const std::size_t common = std::min(expected.size(), actual.size());
  std::size_t at = 0;
  while (at < common && expected[at] == actual[at]) ++at;
  // Equal common bytes are not enough: with sizes 5 and 8 and the same first five bytes, the
  // offset stops at 5 and the check still fails.
  if (at == common && expected.size() == actual.size()) return;
  std::fprintf(stderr, "sizes %zu and %zu, first difference at offset %zu:\n", expected.size(), actual.size(), at);
  for (const auto bytes : {expected, actual}) {
    for (std::size_t i = at < 8 ? 0 : at - 8; i < std::min(bytes.size(), at + 24); ++i) std::fprintf(stderr, " %02x", bytes[i]);
    std::fprintf(stderr, "\n");
  }
  Fail(file, line, what);
}

ScratchDir::ScratchDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "halv-fuzz-XXXXXX").string();
  // mkdtemp replaces the X characters in this buffer, so the path is taken from it only after the
  // call.
  if (!::mkdtemp(templ.data())) Fail(__FILE__, __LINE__, "mkdtemp");
  path_ = templ;
}

ScratchDir::~ScratchDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::File(std::string_view name) const { return path_ + "/" + std::string(name); }

std::string ScratchDir::Write(std::string_view name, std::span<const std::uint8_t> data) const {
  const std::string p = File(name);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return p;
}

int QuietMessageBox::Show(std::string_view, std::string_view, unsigned style) {
  ++shown;
  return platform::DefaultAnswer(style);
}

FuzzApp::FuzzApp() {
  app.m_pMainWnd = &frame;
  app.BuildSettingsFilePaths(dir.Path());
  app.SetMessageBoxPresenter(&boxes);
}

FuzzApp::~FuzzApp() {
  // Members are destroyed in reverse order, boxes and frame before app, so app must let go of both
  // first.
  app.SetMessageBoxPresenter(nullptr);
  app.m_pMainWnd = nullptr;
}

FuzzApp& Application() {
  // Left alive to the end of the process: libFuzzer exits from its own
  // threads' view of the world, and the scratch folder is removed by atexit.
  static FuzzApp* app = [] {
    auto* made = new FuzzApp;
    // The object is never deleted, so the ScratchDir destructor does not run for it.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Application().dir.Path(), ec);
    });
    return made;
  }();
  return *app;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace fuzzsupport

#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"

namespace fuzzsupport {

void AddLines(CHALVDoc& doc, int count) {
  std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
  for (int i = 0; i < count; ++i) {
    points[0] = PointRecord{0.0, i * 10.0, 0.0, 0.0, 0};
    points[1] = PointRecord{100.0, i * 10.0, 0.0, 0.0, 0};
    doc.AddEntity(kEntVector, points.data(), 2, std::string(), 0);
  }
}

}  // namespace fuzzsupport
