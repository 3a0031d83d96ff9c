// The one engine shell of a harness's run: started once in a private home,
// with the engine's output and error channels and standard output discarded
// (the engine's messages are noise to a fuzzer).
#ifndef VKB_FUZZ_FUZZSHELL_H
#define VKB_FUZZ_FUZZSHELL_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/shell/vkit.h"
#include "engine/shell/vkshell.h"
#include "fuzz/fuzzhome.h"

namespace vkbfuzz {

// Starts the shell on the first call and returns true then (the caller's
// own set-up follows); false on every later call.
inline bool startQuietShell() {
  static bool done = false;
  if (done) return false;
  done = true;
  privateHome();
  if (!createShell() || !vkit()) abort();
  FILE* null = std::fopen("/dev/null", "w");
  if (!null) abort();
  sh->fpou = null;
  sh->fper = null;
  int fd = open("/dev/null", O_WRONLY);
  if (fd < 0) abort();
  dup2(fd, 1);
  close(fd);
  return true;
}

}  // namespace vkbfuzz

#endif
