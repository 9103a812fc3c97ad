// The style dialogs' writes into the selection. The line style (type,
// scale and width ticked) into 100,000 selected lines of the 400,000-entity
// mixed drawing, beside the limit it is measured against: the plain pass of
// the same run that rewrites those records and nothing else. The style may
// cost at most twice the pass: its undo copies are made in the same walk
// and the changed box is repainted once. The text size of 1,000 and 10,000
// selected texts grows linearly with the count.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "commands/edit/styleapply.h"
#include "core/entitytypes.h"
#include "document/halvdoc.h"
#include "document/undostore.h"

namespace {

constexpr std::int32_t kDrawingEntities = 400000;
constexpr std::int32_t kStyled = 100000;

// The mixed drawing with kStyled of its line-like entities selected, spread
// evenly through the table.
struct StyleDrawing {
  StyleDrawing() {
    benchdrawing::RunApp();
    benchdrawing::BuildMixedDrawing(doc, kDrawingEntities);
    std::vector<std::int32_t> lines;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (IsCurveEntityType(static_cast<int>(doc.GetEntityType(e)))) lines.push_back(e);
    const double step = lines.size() > kStyled ? static_cast<double>(lines.size()) / kStyled : 1.0;
    for (double at = 0.0; static_cast<std::size_t>(at) < lines.size() && selected < kStyled; at += step, ++selected)
      doc.SetEntityFlags(lines[static_cast<std::size_t>(at)], kMarkSelected);
    doc.RebuildSelectionList();
    doc.ClearUndoHistory();
  }
  CHALVDoc doc;
  std::int32_t selected = 0;
};

StyleDrawing& Drawing() {
  static StyleDrawing drawing;
  return drawing;
}

LineStyleValues Style(int round) {
  LineStyleValues v;
  v.lineType = 1 + round % 5;
  v.scale = 2.0 + round % 3;
  v.width = 0.5 + round % 2;
  v.applyType = v.applyScale = v.applyWidth = true;
  return v;
}

// The undo store emptied but keeping its blocks, as a session's store
// keeps what earlier steps grew (firstStep: given back, so the copies
// touch fresh pages as the first step of a drawing does).
void ForgetHistory(CHALVDoc& doc, bool firstStep) {
  if (firstStep) {
    doc.ClearUndoHistory();
    return;
  }
  doc.Entities().ForEach(0, doc.GetEntityCount(), [](EntityRecord& r, std::int32_t) {
    r.undoMark = -1;
    return true;
  });
  StoreTables& undo = doc.UndoTables();
  undo.entityCount = 0;
  undo.pointCount = 0;
  undo.text.RemoveAllStrings();
  doc.m_nUndoSteps = 0;
}

void BM_LineStyleOfSelection(benchmark::State& state) {
  StyleDrawing& d = Drawing();
  const bool firstStep = state.range(0) != 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ForgetHistory(d.doc, firstStep);
    const LineStyleValues v = Style(++round);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ApplyLineStyle(d.doc, v).changed);
  }
  state.counters["lines"] = d.selected;
  state.SetItemsProcessed(state.iterations() * d.selected);
}
// Arg 0: a store with room from earlier steps; 1: the drawing's first step.
BENCHMARK(BM_LineStyleOfSelection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The limit: the same records rewritten through the document's setters,
// as the apply commands' pass writes them, without undo and redraw.
void BM_RewriteSelectedLinesPass(benchmark::State& state) {
  StyleDrawing& d = Drawing();
  int round = 0;
  for (auto _ : state) {
    const LineStyleValues v = Style(++round);
    const double unit = d.doc.m_dDrawingUnit;
    for (std::int32_t e = 0; e < d.doc.GetEntityCount(); ++e) {
      if (!(d.doc.GetEntityFlags(e) & kMarkSelected) || !IsCurveEntityType(static_cast<int>(d.doc.GetEntityType(e))))
        continue;
      d.doc.SetEntityLineType(e, v.lineType);
      d.doc.SetEntityLineScale(e, v.scale * unit);
      d.doc.SetEntityThickness(e, v.width * unit);
      d.doc.SetEntityFilled(e, 0);
    }
    benchmark::ClobberMemory();
  }
  state.counters["lines"] = d.selected;
  state.SetItemsProcessed(state.iterations() * d.selected);
}
BENCHMARK(BM_RewriteSelectedLinesPass)->Unit(benchmark::kMillisecond);

// For comparison: the records rewritten in place in one walk of the table.
void BM_RewriteSelectedLinesInPlace(benchmark::State& state) {
  StyleDrawing& d = Drawing();
  int round = 0;
  for (auto _ : state) {
    const LineStyleValues v = Style(++round);
    const double unit = d.doc.m_dDrawingUnit;
    d.doc.Entities().ForEach(0, d.doc.GetEntityCount(), [&](EntityRecord& r, std::int32_t) {
      if ((r.mark & kMarkSelected) && IsCurveEntityType(r.entityType)) {
        r.lineType = static_cast<std::int8_t>(v.lineType);
        r.lineScale = static_cast<float>(v.scale * unit);
        r.lineThickness = static_cast<float>(v.width * unit);
        r.filled = 0;
      }
      return true;
    });
    benchmark::ClobberMemory();
  }
  state.counters["lines"] = d.selected;
  state.SetItemsProcessed(state.iterations() * d.selected);
}
BENCHMARK(BM_RewriteSelectedLinesInPlace)->Unit(benchmark::kMillisecond);

// Text size on n selected 2-D texts (a drawing of texts only).
void BM_TextSizeOfSelection(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  benchdrawing::RunApp();
  CHALVDoc doc;
  std::vector<PointRecord> p(PointWorkBuffer::kCapacity);
  const std::string text = "Text" + FormatFontSuffix(400, 0, 0, 34, "DejaVu Sans");
  for (std::int32_t i = 0; i < n; ++i) {
    const double y = 3.0 * i;
    p[0] = {0.0, y, 0.0, 0.0, 0};
    p[1] = {8.0, y, 0.0, 0.0, 0};
    p[2] = {0.0, y + 2.0, 0.0, 0.0, 0};
    p[3] = {8.0, y + 2.0, 0.0, 0.0, 0};
    doc.AddEntity(kEntText2D, p.data(), 4, text, 0);
    doc.SetEntityFlags(i, kMarkSelected);
  }
  doc.RebuildSelectionList();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    doc.ClearUndoHistory();
    TextStyleValues v;
    v.height = 1.0 + (++round % 4);
    v.applySize = true;
    state.ResumeTiming();
    benchmark::DoNotOptimize(ApplyTextStyle(doc, v, std::string()).changed);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TextSizeOfSelection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
