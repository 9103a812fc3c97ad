// Reading typed numbers: a mix of what users type into number fields.

#include <benchmark/benchmark.h>

#include <iterator>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "app/coresettings.h"
#include "frame/mainframe.h"
#include "platform/dialogs/textwindow.h"

namespace {

struct TypedEntry {
  const char* text;
  // Goes to ParseNumericEntry unchanged; the bits under 0x0C also choose the wrap argument in the
  // mix below.
  unsigned flags;
};

constexpr TypedEntry kEntries[] = {
    {"12.5", 0x52},          {"3/4", 0x52},           {"5'6\"", 0x52},      {"-5'6", 0x52},
    {"2*(3+4)", 0x52},       {"[2+3]*[4/5]", 0x52},   {"N45E", 0x54},       {"S30D15M20SW", 0x54},
    {"45D30M", 0x54},        {"100G", 0x54},          {"725", 0x54},        {"SQRT(2)*SIN(30)", 0x51},
    {"1.5D2", 0x51},         {"X: 12", 0x52},         {"abc", 0x12},        {"ANGLE(3,4)", 0x54},
};

void BM_ParseNumericEntryMix(benchmark::State& state) {
  benchdrawing::RunApp();  // the run's one application object
  platform::MemoryTextWindow field;
  std::size_t i = 0;
  for (auto _ : state) {
    // Cycles through the 16 entries, one per iteration, so i = 16 is back at "12.5"; the reported
    // time is an average over the mix.
    const TypedEntry& e = kEntries[i++ % std::size(kEntries)];
    // Runs inside the timed loop, so its cost counts towards each entry.
    field.SetText(e.text);
    double value = 0;
    // 0x54 & 0x0C is 0x04, giving wrap 1; 0x52, 0x51 and 0x12 leave 0.
    const int wrap = (e.flags & 0x0C) ? 1 : 0;
    benchmark::DoNotOptimize(ParseNumericEntry(&field, -1e10, 1e10, &value, 0, wrap, 1.0, 2, e.flags));
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseNumericEntryMix);

void BM_ParseNumericEntryPlainNumber(benchmark::State& state) {
  // Set once ahead of the loop, so unlike the mix the timing holds no SetText.
  platform::MemoryTextWindow field("12.5");
  for (auto _ : state) {
    double value = 0;
    benchmark::DoNotOptimize(ParseNumericEntry(&field, 0, 1e10, &value, 0, 0, 1.0, 2, 0x12));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_ParseNumericEntryPlainNumber);

}  // namespace
