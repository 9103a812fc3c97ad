#pragma once
// Diagnostic trace texts. They cost nothing unless HALV_TRACE is set in the
// environment, in which case they go to standard error.

#include <cstdlib>

namespace platform {

// Whether trace texts go anywhere; a caller on a hot path asks first and
// spares the call with its arguments.
inline bool TraceOn() {
  static const bool on = std::getenv("HALV_TRACE") != nullptr;
  return on;
}

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
