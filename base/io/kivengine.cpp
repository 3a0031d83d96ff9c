// Weak stand-ins for the engine services of kivengine.h, used only when the
// engine is not linked in: output on standard output, no progress line,
// informational messages on.
#include "base/io/kivengine.h"

#include <cstdarg>  // for va_list
#include <cstdio>   // for vprintf

__attribute__((weak)) int wrou(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vprintf(format, args);
  va_end(args);
  return n < 0 ? 1 : 0;
}

__attribute__((weak)) int rdots(const char*, int) { return 0; }

__attribute__((weak)) bool kivInfoMessagesOn() { return true; }

__attribute__((weak)) const char* kivHomeDirectory() { return ""; }
