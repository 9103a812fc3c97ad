#pragma once
// Diagnostic trace texts. They cost nothing unless HALV_TRACE is set in the
// environment, in which case they go to standard error.

namespace platform {
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
}
