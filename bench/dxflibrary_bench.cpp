// Every drawing of the sample library of Debian's librecad-data (real
// files by other people, about 1,300 of them) imported in one process,
// beside ezdxf reading the same files in its own loop (Python, timed inside
// the interpreter, so its start is not counted) in the same run. Both skip
// with a reason when the library or ezdxf is not installed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchdrawing.h"
#include "document/halvdoc.h"
#include "exchange/import.h"

namespace {

const std::filesystem::path kLibrary = "/usr/share/librecad/library";

// The library's drawings, in a fixed order.
const std::vector<std::string>& LibraryFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> out;
    std::error_code ec;
    if (!std::filesystem::is_directory(kLibrary, ec)) return out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kLibrary, ec)) {
      std::string ext = entry.path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (entry.is_regular_file() && ext == ".dxf") out.push_back(entry.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }();
  return files;
}

benchdrawing::BenchApp& App() {
  static benchdrawing::BenchApp app;
  return app;
}

std::string DataFile() {
  static benchdrawing::BenchFolder folder;
  static const std::string path = [] {
    const std::string p = folder.File("adinit.dat");
    std::ofstream(p) << "LAYER.name = 0\n";
    return p;
  }();
  return path;
}

void BM_ImportSampleLibrary(benchmark::State& state) {
  const std::vector<std::string>& files = LibraryFiles();
  if (files.empty()) {
    state.SkipWithError("librecad-data is not installed (scripts/install-deps.sh)");
    return;
  }
  App().app.m_nCoordSystem = 1;
  const std::string data = DataFile();
  std::int64_t entities = 0;
  for (auto _ : state) {
    for (const std::string& file : files) {
      CHALVDoc doc;
      doc.m_dDrawingUnit = 1.0;
      CHVImport import(&doc);
      import.ImportDwgDxfFile(file, data);
      entities += doc.GetEntityCount();
    }
  }
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["entities"] = static_cast<double>(entities) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ImportSampleLibrary)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// The peer: ezdxf.readfile of every file in one Python loop, each
// iteration's time as the interpreter measures it.
void BM_EzdxfReadSampleLibrary(benchmark::State& state) {
  const std::vector<std::string>& files = LibraryFiles();
  if (files.empty()) {
    state.SkipWithError("librecad-data is not installed (scripts/install-deps.sh)");
    return;
  }
  benchdrawing::BenchFolder folder;
  const std::string list = folder.File("files.txt");
  {
    std::ofstream out(list);
    for (const std::string& f : files) out << f << "\n";
  }
  const std::string script = folder.File("read.py");
  std::ofstream(script) << "import sys, time, ezdxf\n"
                           "files = open(sys.argv[1]).read().split('\\n')[:-1]\n"
                           "start = time.perf_counter()\n"
                           "for f in files:\n"
                           "    try:\n"
                           "        ezdxf.readfile(f)\n"
                           "    except Exception:\n"
                           "        pass\n"
                           "print(time.perf_counter() - start)\n";
  for (auto _ : state) {
    FILE* pipe = popen(("/usr/bin/python3 '" + script + "' '" + list + "' 2>/dev/null").c_str(), "r");
    double seconds = -1.0;
    if (pipe) {
      if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1.0;
      pclose(pipe);
    }
    if (seconds < 0.0) {
      state.SkipWithError("python3-ezdxf is not installed (scripts/install-deps.sh)");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_EzdxfReadSampleLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
