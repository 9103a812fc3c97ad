#pragma once
// The first timed repetition of a benchmark in the process, kept apart:
// it runs on memory the process has not touched yet, as a user's one open
// or import does, while the later repetitions reuse pages the allocator
// kept and so hide the kernel's page faults. Google Benchmark calls a
// benchmark several times (to size its run, then for each repetition); the
// first of all those calls is recorded once per benchmark (its function and
// argument) and shown in every run as the counter first_ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace benchfirst {

class FirstRepetition {
 public:
  explicit FirstRepetition(const char* benchmark) : m_name(benchmark) {}
  FirstRepetition(const char* benchmark, std::int64_t argument)
      : m_name(std::string(benchmark) + "/" + std::to_string(argument)) {}

  // Around one repetition's timed work (Begin before it, End after it).
  void Begin() {
    if (!Recorded().contains(m_name)) m_start = Clock::now();
  }
  void End() {
    if (Recorded().contains(m_name)) return;
    Recorded()[m_name] = std::chrono::duration<double, std::milli>(Clock::now() - m_start).count();
  }
  void Report(benchmark::State& state) const {
    const auto found = Recorded().find(m_name);
    if (found != Recorded().end()) state.counters["first_ms"] = found->second;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static std::map<std::string, double>& Recorded() {
    static std::map<std::string, double> recorded;
    return recorded;
  }
  std::string m_name;
  Clock::time_point m_start{};
};

}  // namespace benchfirst
