#pragma once
// A monotonic clock read from the kernel's last tick: a few nanoseconds a
// read against some tens for the precise clock, at the tick's resolution
// (a few milliseconds). For checks that run often and only ask whether some
// milliseconds have gone by.

#include <time.h>

#include <chrono>

namespace platform {

struct CoarseClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<CoarseClock>;
  static constexpr bool is_steady = true;

  static time_point now() noexcept {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
  }
};

}  // namespace platform
