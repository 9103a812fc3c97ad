// Cost of the break poll that long operations make between small steps (a
// drawing pass polls once per entity) and of one posted message's round trip.

#include <benchmark/benchmark.h>

#include "core/userbreak.h"
#include "platform/window/messages.h"

namespace {

void EnsureQtApp() { platform::EnsureEventLoopApplication(); }

class Sink : public platform::MessageTarget {
 public:
  using MessageTarget::MessageTarget;
  platform::LResult WindowProc(platform::MsgId, platform::WParam wParam, platform::LParam) override {
    return static_cast<platform::LResult>(wParam);
  }
};

// Esc and left-button poll with nothing typed, Qt's events looked at as well.
void BM_UserBreakPollIdle(benchmark::State& state) {
  EnsureQtApp();
  platform::MessageLoop loop;
  for (auto _ : state) benchmark::DoNotOptimize(PollUserBreak(loop, BreakState{}, kBreakOnEscape | kBreakOnLeftButton));
}
BENCHMARK(BM_UserBreakPollIdle);

// Post, take and dispatch one message.
void BM_MessagePostDispatch(benchmark::State& state) {
  EnsureQtApp();
  platform::MessageLoop loop;
  Sink sink(loop);
  platform::Message m;
  for (auto _ : state) {
    loop.PostMessage(sink.Handle(), platform::kWmUser, 1, 0);
    loop.PeekMessage(m, platform::kPmRemove);
    benchmark::DoNotOptimize(loop.DispatchMessage(m));
  }
}
BENCHMARK(BM_MessagePostDispatch);

}  // namespace
