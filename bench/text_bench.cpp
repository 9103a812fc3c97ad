// A screen pass over 10,000 3-D texts against the same drawing exploded
// into the plain polylines of their glyphs (the goal: at most twice as
// long), outlined and filled.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/benchdrawing.h"
#include "core/pointbuffer.h"
#include "dimtext/hvtext.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "platform/draw/recordingdc.h"
#include "view/halvview.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kTexts = 10000;
constexpr double kTextHeight = 12.0;
// Joined from two literals because a hex escape takes in every hex digit after it: written as one,
// the 4 that follows would become part of the \x14 escape.
const std::string kSans = std::string("\x14") + "4000000034Liberation Sans";

PointRecord P(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }

// Fills a document with the same texts either as text entities or as the output of the text
// engine. The fixed seed and the same order of draws give both forms identical positions, so their
// passes can be compared.
struct TextDrawing {
  explicit TextDrawing(bool exploded, bool filled) {
    benchdrawing::RunApp();
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_bFillText = filled;
    view.SetClientSize(kWidth, kHeight);
    view.InitialiseViewParameters();
    unsigned seed = 4711;
    auto next = [&seed](double range) {
      // Unsigned overflow wraps by definition, so the sequence is repeatable. Bits 8 to 23 are
      // scaled to -range/2..range/2.
      seed = seed * 1103515245u + 12345u;
      return (static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0 - 0.5) * range;
    };
    // Only the exploded branch uses this record: it hands the engine a text's attributes without a
    // text entity being stored, hence no valid first point.
    EntityRecord header{};
    header.entityType = kEntText3D;
    header.color = 0x02000000;
    header.layer = 1;
    header.firstPoint = -1;
    for (int i = 0; i < kTexts; ++i) {
      // Keeps each box within half the client size of the origin: x is at most 900 and the box
      // ends at 960; y is at most 520 and the box ends at 532.
      const double x = next(kWidth - 120), y = next(kHeight - 40);
      const std::string text = "Text " + std::to_string(i % 1000) + kSans;
      // The corners go row by row, lower left, lower right, upper left, upper right, not around
      // the box.
      std::vector<PointRecord> box = {P(x, y), P(x + 60, y), P(x, y + kTextHeight), P(x + 60, y + kTextHeight)};
      // Adds four zeroed entries behind the corners; the count passed on stays 4.
      box.resize(8);
      int count = 4;
      if (exploded) {
        CHVText engine(&doc, &view, text, &header);
        engine.RenderText(nullptr, box.data(), count, kTextRenderVector, 0);
      } else {
        doc.AddEntity(kEntText3D, box.data(), 4, text, 0);
      }
    }
  }
  CHALVDoc doc;
  // Declared after doc because it takes its address: it is built second and destroyed first.
  CHALVView view{&doc};
};

void RunPass(benchmark::State& state, bool exploded) {
  TextDrawing drawing(exploded, state.range(0) != 0);
  platform::ImageDC dc(kWidth, kHeight);
  dc.SelectBrush(platform::SolidBrush(0));
  for (auto _ : state) drawing.doc.DrawAllEntities(&dc, &drawing.view, nullptr, 0, nullptr);
  state.counters["entities"] = drawing.doc.GetEntityCount();
  // What one pass hands the device context.
  platform::RecordingDC recorder(kWidth, kHeight);
  // The same brush as on the timed context, so that the recorded pass matches the measured one. It
  // runs once, after the timing loop.
  recorder.SelectBrush(platform::SolidBrush(0));
  drawing.doc.DrawAllEntities(&recorder, &drawing.view, nullptr, 0, nullptr);
  double calls = 0, points = 0;
  for (const platform::DcCall& call : recorder.Calls()) {
    // Calls that carry no points are left out of both totals.
    if (call.points.empty()) continue;
    ++calls;
    points += static_cast<double>(call.points.size());
  }
  state.counters["drawCalls"] = calls;
  state.counters["drawnPoints"] = points;
}

void BM_RedrawTexts3D(benchmark::State& state) { RunPass(state, false); }
void BM_RedrawTexts3DExploded(benchmark::State& state) { RunPass(state, true); }

// Argument: 0 outlined, 1 filled.
BENCHMARK(BM_RedrawTexts3D)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawTexts3DExploded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
