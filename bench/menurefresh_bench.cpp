// Refreshing every item of the main menu through the frame's routing: the
// save handler and the drawing's command map with its update rules. The
// cost must not grow with the drawing (10,000 against 400,000 entities).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/benchdrawing.h"
#include "frame/doccommands.h"
#include "frame/mainframe.h"
#include "platform/window.h"

namespace {

void CollectIds(const std::vector<platform::MenuItem>& items, std::vector<std::uint16_t>& out) {
  for (const platform::MenuItem& item : items) {
    if (item.popup) CollectIds(item.items, out);
    else if (item.id != 0) out.push_back(item.id);
  }
}

void BM_RefreshEveryMainMenuItem(benchmark::State& state) {
  benchdrawing::BenchApp app;
  app.app.m_startup.complete = true;
  auto doc = std::make_unique<CHALVDoc>();
  benchdrawing::BuildMixedDrawing(*doc, static_cast<std::int32_t>(state.range(0)));
  app.frame.SetActiveChildDocument(doc.get());
  DrawingCommandMapHandler map(app.frame);
  std::vector<std::uint16_t> ids;
  if (const platform::MenuResource* menu = platform::FindMenuResource("IDR_MAINFRAME")) CollectIds(menu->items, ids);
  for (auto _ : state) {
    int enabled = 0;
    for (std::uint16_t id : ids) {
      CommandUpdateState item;
      item.id = id;
      if (!app.frame.RouteCommandUpdate(item)) item.enabled = app.app.IsCommandBlocked(id, 1, nullptr) == 0;
      enabled += item.enabled ? 1 : 0;
    }
    benchmark::DoNotOptimize(enabled);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ids.size()));
  state.counters["items"] = static_cast<double>(ids.size());
  app.frame.SetActiveChildDocument(nullptr);
}
BENCHMARK(BM_RefreshEveryMainMenuItem)->Arg(10000)->Arg(400000)->Unit(benchmark::kMicrosecond);

}  // namespace
