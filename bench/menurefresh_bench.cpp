// Refreshing every item of the main menu at 10,000 and 400,000 entities:
// the cost must not grow with the drawing.
//   - through the frame's routing, as the menu is refreshed: the save
//     handler, the drawing's command map (blocked test first, then the
//     rule) and the blocked test for the ids outside the map;
//   - every update rule of the menu's ids itself, with nothing blocked, so
//     that the rules that read the drawing (selection, entities, points,
//     solid ids, the command stack) all run.
// The drawing is 3-D with a selection and a solid, so the rules read real
// state rather than stopping at an empty answer.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "bench/benchdrawing.h"
#include "document/halvdoc_commandmap.h"
#include "frame/doccommands.h"
#include "frame/mainframe.h"
#include "platform/window/window.h"

namespace {

constexpr std::int32_t kSelected = 50;
constexpr int kSolidId = 1;

void CollectIds(const std::vector<platform::MenuItem>& items, std::vector<std::uint16_t>& out) {
  for (const platform::MenuItem& item : items) {
    if (item.popup) CollectIds(item.items, out);
    else if (item.id != 0) out.push_back(item.id);
  }
}

std::vector<std::uint16_t> MainMenuIds() {
  std::vector<std::uint16_t> ids;
  if (const platform::MenuResource* menu = platform::FindMenuResource("IDR_MAINFRAME")) CollectIds(menu->items, ids);
  return ids;
}

CHALVDoc& MenuDrawing(std::int64_t size) {
  static std::map<std::int64_t, std::unique_ptr<CHALVDoc>> drawings;
  benchdrawing::RunApp();
  std::unique_ptr<CHALVDoc>& doc = drawings[size];
  if (!doc) {
    doc = std::make_unique<CHALVDoc>();
    benchdrawing::BuildMixedDrawing(*doc, static_cast<std::int32_t>(size));
    doc->m_n2DDrawing = 0;
    for (std::int32_t i = 0; i < kSelected; ++i) {
      doc->SetEntityFlags(i, kMarkSelected);
      doc->SetSelectionListMember(i, 1);
    }
    doc->UseSolidId(kSolidId);
    doc->SetEntitySolid(0, static_cast<std::int16_t>(kSolidId));
  }
  return *doc;
}

// The application's start-up counts as complete for a scope, so that the
// blocked test reads the drawing.
class StartupCompleteScope {
 public:
  explicit StartupCompleteScope(CHALVApp& app) : app_(app), before_(app.m_startup.complete) {
    app_.m_startup.complete = true;
  }
  ~StartupCompleteScope() { app_.m_startup.complete = before_; }
  StartupCompleteScope(const StartupCompleteScope&) = delete;
  StartupCompleteScope& operator=(const StartupCompleteScope&) = delete;

 private:
  CHALVApp& app_;
  bool before_;
};

void BM_RefreshEveryMainMenuItem(benchmark::State& state) {
  CHALVDoc& doc = MenuDrawing(state.range(0));
  CHALVApp& app = benchdrawing::RunApp();
  CMainFrame& frame = *app.m_pMainWnd;
  StartupCompleteScope startup(app);
  benchdrawing::ActiveDocumentScope active(doc);
  DrawingCommandMapHandler map(frame);
  const std::vector<std::uint16_t> ids = MainMenuIds();
  int enabled = 0;
  for (auto _ : state) {
    enabled = 0;
    for (std::uint16_t id : ids) {
      CommandUpdateState item;
      item.id = id;
      if (!frame.RouteCommandUpdate(item)) item.enabled = app.IsCommandBlocked(id, 1, nullptr) == 0;
      enabled += item.enabled ? 1 : 0;
    }
    benchmark::DoNotOptimize(enabled);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ids.size()));
  state.counters["items"] = static_cast<double>(ids.size());
  state.counters["enabled"] = enabled;
}
BENCHMARK(BM_RefreshEveryMainMenuItem)->Arg(10000)->Arg(400000)->Unit(benchmark::kMicrosecond);

void BM_EveryMainMenuUpdateRule(benchmark::State& state) {
  CHALVDoc& doc = MenuDrawing(state.range(0));
  const std::vector<std::uint16_t> ids = MainMenuIds();
  const DocUpdateFacts nothingBlocked;
  int ruled = 0;
  for (auto _ : state) {
    ruled = 0;
    for (std::uint16_t id : ids) {
      DocCommandUpdate item;
      item.id = id;
      ruled += UpdateDocCommand(doc, nothingBlocked, item) ? 1 : 0;
      benchmark::DoNotOptimize(item.enabled);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ids.size()));
  state.counters["rules"] = ruled;
}
BENCHMARK(BM_EveryMainMenuUpdateRule)->Arg(10000)->Arg(400000)->Unit(benchmark::kMicrosecond);

}  // namespace
