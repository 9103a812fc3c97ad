// Command files of 5,000 Line blocks, as the recorder writes them:
//   - loading (the block check and the line store) beside a plain loop that
//     reads the same bytes and splits them into lines (within 2x);
//   - playing on the headless host beside posting the same 5,000 commands
//     with their points handed to the pending list directly (within 1.25x);
//   - 5,000 Lines through the command engine with the recorder writing each
//     block beside the same Lines unrecorded (at most 10 % more).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "commands/edit/recorder.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "macro/headlesshost.h"
#include "macro/runner.h"
#include "platform/window/messages.h"

namespace {

constexpr int kBlocks = 5000;
constexpr std::uint16_t kLine = 10025;
constexpr std::uint16_t kPoints = 41000;

std::string PointText(int i, int k) {
  return std::to_string(i % 97) + "." + std::to_string(1000 + k) + "," + std::to_string(i % 89) + ".2500,0.0000";
}

std::string RecordedLines() {
  std::string text;
  for (int i = 0; i < kBlocks; ++i) {
    text += ">Line\n{\n  <Color 255,0,0\n  <Layer 1\n  <LineStyle 0,16.0000,0.0000\n";
    text += "  <Points " + PointText(i, 0) + "\n  <Points " + PointText(i, 1) + "\n  }\n\n";
  }
  return text;
}

void Names(macro::HeadlessMacroHost& host) {
  // The host's trace is the benchmark's record, not the work measured: its
  // room is made ahead.
  host.trace.reserve(8 * kBlocks + 16);
  host.commandNames = {{"Line", kLine}};
  host.parameterNames = {{"Points", kPoints}, {"Color", 41001}, {"Layer", 41002}, {"LineStyle", 41036}};
  host.traceBoxes = false;
}

void BM_CommandFileLoad(benchmark::State& state) {
  const std::string text = RecordedLines();
  platform::MessageLoop loop;
  macro::HeadlessMacroHost host(loop);
  Names(host);
  std::size_t lines = 0;
  // One runner loads the file again and again: the load alone is measured.
  macro::CMacroRunner runner(host);
  for (auto _ : state) {
    if (!runner.LoadProgramText(text, ".")) state.SkipWithError("the file did not load");
    lines = runner.Lines().Count();
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_CommandFileLoad)->Unit(benchmark::kMillisecond);

// The baseline: the same bytes split into stored lines, trimmed.
void BM_CommandFileSplitLines(benchmark::State& state) {
  const std::string text = RecordedLines();
  std::vector<std::string> lines;  // kept, as the runner keeps its store
  for (auto _ : state) {
    lines.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t end = text.find('\n', pos);
      std::size_t a = pos;
      const std::size_t b = end == std::string::npos ? text.size() : end;
      while (a < b && text[a] == ' ') ++a;
      if (b > a) lines.emplace_back(text, a, b - a);
      pos = b + 1;
    }
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_CommandFileSplitLines)->Unit(benchmark::kMillisecond);

void BM_CommandFilePlay(benchmark::State& state) {
  const std::string text = RecordedLines();
  platform::MessageLoop loop;
  for (auto _ : state) {
    state.PauseTiming();
    // Made and destroyed untimed: the play alone is measured.
    auto host = std::make_unique<macro::HeadlessMacroHost>(loop);
    Names(*host);
    auto runner = std::make_unique<macro::CMacroRunner>(*host);
    runner->LoadProgramText(text, ".");
    runner->SetState(macro::CMacroRunner::State::kRunning);
    state.ResumeTiming();
    runner->Run();
    host->AnswerCommands(*runner);
    state.PauseTiming();
    if (host->trace.size() < static_cast<std::size_t>(kBlocks)) state.SkipWithError("the blocks did not run");
    runner.reset();
    host.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CommandFilePlay)->Unit(benchmark::kMillisecond);

// The baseline: the same commands posted with the hand-shake, their values
// handed to the pending lists directly.
void BM_CommandsPostedDirectly(benchmark::State& state) {
  std::vector<std::string> values;
  for (int i = 0; i < kBlocks; ++i) {
    values.push_back(PointText(i, 0));
    values.push_back(PointText(i, 1));
  }
  platform::MessageLoop loop;
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<macro::HeadlessMacroHost>(loop);
    Names(*host);
    auto runner = std::make_unique<macro::CMacroRunner>(*host);
    runner->LoadProgramText("X=1\n", ".");
    runner->SetState(macro::CMacroRunner::State::kRunning);
    state.ResumeTiming();
    for (int i = 0; i < kBlocks; ++i) {
      host->FreePendingLists();
      host->AddPendingParameter(41001, "255,0,0");
      host->AddPendingParameter(41002, "1");
      host->AddPendingParameter(41036, "0,16.0000,0.0000");
      host->AddPendingPoint(kPoints, values[static_cast<std::size_t>(2 * i)]);
      host->AddPendingPoint(kPoints, values[static_cast<std::size_t>(2 * i + 1)]);
      runner->PostProgramCommand(kLine, "Line  ID:10025");
      runner->OnCommandTaken(kLine);
      host->posted.clear();
    }
    state.PauseTiming();
    runner.reset();
    host.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CommandsPostedDirectly)->Unit(benchmark::kMillisecond);

// 5,000 Lines through the engine, recorded or not; the drawing keeps its
// size (each Line goes again, untimed).
void LinesThroughTheEngine(benchmark::State& state, bool recorded) {
  CHALVApp& app = benchdrawing::RunApp();
  static CHALVDoc doc;
  benchdrawing::ActiveDocumentScope active(doc);
  benchdrawing::BenchFolder folder;
  std::uint16_t effective = kLine;
  std::int32_t wanted = 0;
  std::uint16_t finish = 0;
  app.GetCommandInputSpec(&doc, kLine, effective, wanted, kInputStageEnding, &finish, nullptr);
  SetCommandRecorder([](std::FILE* file, std::uint16_t id, int argument) {
    if (CHALVApp* a = HalvApp()) recorder::RecordBlock(*a, a->GetCurrentDocument(), file, id, argument);
  });
  app.m_cmdOptions.recordOption.fill(1);
  app.m_cmdOptions.recordOption[kRecordStartingPoint] = 0;
  for (auto _ : state) {
    if (recorded) {
      std::FILE* file = std::fopen(folder.File("bench.h3m").c_str(), "wb");
      recorder::BeginRecording(app, nullptr, file, folder.File("bench.h3m"));
    }
    const std::int32_t entities = doc.GetEntityCount();
    const std::int32_t points = doc.GetPointCount();
    const std::int32_t poolBytes = doc.Strings().GetLastUsedByte();
    double seconds = 0.0;
    for (int i = 0; i < kBlocks; ++i) {
      const auto start = std::chrono::steady_clock::now();
      app.StartCommand(&doc, kLine, kStartEndRunning);
      doc.AddCommandPoint(PointRecord{static_cast<double>(i % 97), 0.0, 0.0, 0.0, 0});
      doc.AddCommandPoint(PointRecord{5.0, static_cast<double>(i % 89), 0.0, 0.0, 0});
      doc.ExecuteCommand(effective, finish, 0, nullptr);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      doc.DropEntitiesFrom(entities, points, poolBytes);
    }
    if (recorded) recorder::StopRecording(app, nullptr);
    state.SetIterationTime(seconds);
  }
  SetCommandRecorder(nullptr);
}

void BM_LinesUnrecorded(benchmark::State& state) { LinesThroughTheEngine(state, false); }
void BM_LinesRecorded(benchmark::State& state) { LinesThroughTheEngine(state, true); }
BENCHMARK(BM_LinesUnrecorded)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_LinesRecorded)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
