/*
 * Hands the variable arguments to vfprintf once TraceOn has let the call through.
 */
#include "platform/system/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace platform {

void Trace(const char* format, ...) {
  if (!TraceOn()) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stderr, format, ap);
  va_end(ap);
}

}  // namespace platform
