// The assertion trap and the back-trace: message on standard error, to the
// engine's callback and into the crash file, then a KivError that lets the
// caller abandon the failing command instead of freezing the host.
#include "base/io/debug_env.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/io/kiverror.h"
#include "base/values/kivdate.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringrep.h"

void (*KIV_errorStream)(const void*) = nullptr;
char KIV_homeDir[1024] = "";

namespace {

constexpr size_t kMaxHomeDir = 900;
constexpr int kCallbackBuffer = 1025;
constexpr int kMaxFrames = 10;
constexpr int kSkippedFrames = 2;  // backtraceStack and TraceAssertionFailed

void writeCrashFile(const char* format, va_list args) {
  KivString path = KivString(KIV_homeDir) + "/assertioncrash";
  FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) {
    std::fprintf(stderr, "Cannot write to %s\n", path.c_str());
    return;
  }
  std::fprintf(f, "%s :", KivDate::system().toString().c_str());
  std::vfprintf(f, format, args);
  std::fclose(f);
}

}  // namespace

extern "C" void debug_env_SetErrorStream(void (*stream)(const void*)) { KIV_errorStream = stream; }

extern "C" int debug_env_SetExecHome(const char* dir) {
  if (!dir || std::strlen(dir) > kMaxHomeDir) return 0;
  std::strcpy(KIV_homeDir, dir);
  return 1;
}

extern "C" void TraceAssertionFailed(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list use;

  va_copy(use, args);
  std::vfprintf(stderr, format, use);
  va_end(use);

  char message[kCallbackBuffer];
  va_copy(use, args);
  std::vsnprintf(message, sizeof message, format, use);
  va_end(use);
  if (KIV_errorStream) KIV_errorStream(message);

  if (KIV_homeDir[0]) {
    va_copy(use, args);
    writeCrashFile(format, use);
    va_end(use);
  } else {
    std::fprintf(stderr, "Kiv_homeDir is empty\n");
  }
  va_end(args);

  std::fprintf(stderr, "%s\n", backtraceStack(0).c_str());
  std::fprintf(stderr, "Use: 'gdb -p %d' to attach\n", static_cast<int>(getpid()));
  // Waiting here for a debugger would freeze the host's main thread: the
  // error unwinds to the command that hit the inconsistency instead.
  throw KivError(kAssertionErrorCode, "Assertion failed", message);
}

__attribute__((noinline)) KivString backtraceStack(int) {
  void* frames[kMaxFrames];
  const int n = backtrace(frames, kMaxFrames);
  if (n <= kSkippedFrames) return KivString();
  char** symbols = backtrace_symbols(frames, n);
  if (!symbols) return KivString();
  KivString out("");
  for (int i = n - 1; i >= kSkippedFrames; --i)
    out += KivStringRep("#%1: %2\n").arg(i - kSkippedFrames).arg(KivString(symbols[i])).s();
  std::free(symbols);
  return out;
}
