// Array copies and their preview.
//
// BM_ArrayPreview draws the 999 boxes of a 10 x 10 x 10 Array into a
// 1920 x 1080 view with the rubber band's pen: it must draw within one
// frame at 60 Hz.
//
// BM_CircularArrayHundred adds 100 revolved copies of a 100-entity
// selection (mixed, in five groups) to a drawing that already holds
// `prior` copies: with prior 0 it is the first hundred of a 1,000-copy
// array, with prior 900 the last. The cost per copy of the two may differ
// by at most 20 %: the array's cost is linear in its copies.

#include <benchmark/benchmark.h>

#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "commands/create/cmdsave.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"
#include "view/preview/arraypreviews.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::int32_t kRubberColour = 0x0200C800;
constexpr std::int32_t kDirectionCopies = 10;
constexpr std::int32_t kSelection = 100;
constexpr std::int32_t kSelectionGroups = 5;
constexpr std::int32_t kCopiesTimed = 100;
constexpr std::int32_t kLastHundredStart = 900;
constexpr std::int16_t kGroupIdBits = 0x3FFF;
const PointRecord kHandle = {0.0, 0.0, 0.0, 0.0, 0};

void BM_ArrayPreview(benchmark::State& state) {
  CHALVApp& app = benchdrawing::RunApp();
  app.m_cmdOptions.arrayCopy = {kDirectionCopies, kDirectionCopies, kDirectionCopies};
  app.m_inputSettings.arrayAlongCurve = false;
  CHALVDoc doc;
  doc.ResetDocument();
  doc.m_n2DDrawing = 0;
  DragBoxBlock& box = doc.m_dragPick.box;
  box.minimum = PointRecord{0.0, 0.0, 0.0, 0.0, 0};
  box.maximum = PointRecord{20.0, 15.0, 10.0, 0.0, 0};
  box.handles[0] = kHandle;
  CHALVView view(&doc);
  view.SetClientSize(kWidth, kHeight);
  view.InitialiseViewParameters();
  *GetEntityDrawState() = EntityDrawState{};
  platform::ImageDC dc(kWidth, kHeight, 0xFFFFFF);
  dc.SelectPen(platform::SolidPen(static_cast<platform::ColorRef>(kRubberColour)));
  dc.SetROP2(platform::kR2NotXorPen);
  const PointRecord entered[3] = {{30.0, 0.0, 0.0, 0.0, 0}, {0.0, 25.0, 0.0, 0.0, 0}, {0.0, 0.0, 20.0, 0.0, 0}};
  PointWorkBuffer buffer;
  for (auto _ : state) {
    std::copy(entered, entered + 3, buffer.data());
    DrawArrayPreview(&dc, &view, buffer.data(), 3);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (kDirectionCopies * kDirectionCopies * kDirectionCopies - 1));
}
BENCHMARK(BM_ArrayPreview)->Unit(benchmark::kMillisecond);

void BM_CircularArrayHundred(benchmark::State& state) {
  CHALVApp& app = benchdrawing::RunApp();
  const auto prior = static_cast<std::int32_t>(state.range(0));
  app.m_inputSettings.circularArrayAxis = kArrayAxisZ;
  app.m_cmdOptions.circularArrayAngle = 360.0f;
  app.m_staged.circularArrayOffset = 0.0f;
  app.m_staged.circularArrayPerpendicular = 1;
  CHALVDoc doc;
  doc.ResetDocument();
  doc.m_n2DDrawing = 1;
  benchdrawing::BuildMixedDrawing(doc, kSelection);
  for (std::int32_t e = 0; e < kSelection; ++e) {
    doc.SetEntityFlags(e, kMarkSelected);
    const int group = 1 + e % kSelectionGroups;
    doc.SetEntityGroup(e, static_cast<std::int16_t>(group));
    doc.UseGroupId(group);
  }
  doc.RebuildSelectionList();
  doc.SetHandlePoints(&kHandle, 1);
  // Axis at (-500, 0): copies round a circle well away from the selection.
  const PointRecord axis[4] = {kHandle, kHandle, {-500.0, 0.0, 0.0, 0.0, 0}, {-500.0, 0.0, 10.0, 0.0, 0}};
  CHALVCmdSave save(&doc);
  if (prior > 0) {
    app.m_cmdOptions.circularArrayCount = prior + 1;
    if (!save.RevolveCopies(axis)) {
      state.SkipWithError("the earlier copies could not be made");
      return;
    }
  }
  const std::int32_t entities = doc.GetEntityCount();
  const std::int32_t points = doc.GetPointCount();
  const std::int32_t strings = doc.Strings().GetLastUsedByte();
  app.m_cmdOptions.circularArrayCount = kCopiesTimed + 1;
  for (auto _ : state) {
    if (!save.RevolveCopies(axis)) {
      state.SkipWithError("the copies could not be made");
      break;
    }
    state.PauseTiming();
    // The copies' group ids go back with them, so every round starts alike.
    for (std::int32_t e = entities; e < doc.GetEntityCount(); ++e) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      if (r.group & kGroupIdBits) doc.FreeGroupId(r.group & kGroupIdBits, 0);
    }
    doc.DropEntitiesFrom(entities, points, strings);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCopiesTimed);
}
BENCHMARK(BM_CircularArrayHundred)->Arg(0)->Arg(kLastHundredStart)->Unit(benchmark::kMillisecond);

}  // namespace
