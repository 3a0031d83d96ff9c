// Reading the whole output of an outside command through a pipe.
#include "engine/objects/pipes.h"

#include <cerrno>   // for errno
#include <cstdio>   // for popen, fread, pclose
#include <cstdlib>  // for malloc, realloc, free

#include "engine/shell/messages.h"
#include "engine/shell/pagegate.h"
#include "engine/shell/vkshell.h"

namespace {

// Grows buf to hold at least need bytes, doubling; false when memory is out.
bool growPipeBuffer(char** buf, size_t* capacity, size_t need) {
  if (need <= *capacity) return true;
  size_t grown = *capacity ? *capacity : 4096;
  while (grown < need) grown *= 2;
  char* p = static_cast<char*>(std::realloc(*buf, grown));
  if (!p) return false;
  *buf = p;
  *capacity = grown;
  return true;
}

}  // namespace

int rdPipe(const char* command, char** buffer, long long* length, int /*flags*/) {
  if (!command || !buffer || !length) return 0;
  // Running the command is the job here, so it goes through the shell; a
  // page's script starts no process at all.
  if (!pageMayRun(PAGE_RUN_PIPE, command)) return 0;
  if (sh && sh->nrfppi >= S_VKSHELL_::VK_FILTER_PIPES)
    return wrer("[941] too many pipes open (%d)", sh->nrfppi + 1);
  std::fflush(nullptr);  // the child must not repeat our buffered output
  FILE* pipe = popen(command, "r");
  if (!pipe) return wrer("[940] cannot open pipe \"%s\"", command);

  char* bytes = nullptr;
  size_t capacity = 0, n = 0;
  bool failed = false;
  for (;;) {
    if (!growPipeBuffer(&bytes, &capacity, n + 4096 + 1)) {
      failed = true;
      break;
    }
    size_t got = std::fread(bytes + n, 1, 4096, pipe);
    n += got;
    if (got < 4096) {
      if (std::ferror(pipe)) failed = true;
      break;
    }
  }
  pclose(pipe);
  if (failed) {
    std::free(bytes);
    return wrer("[942] after %lld data bytes read from pipe \"%s\"",
                static_cast<long long>(n), command);
  }
  bytes[n] = 0;
  std::free(*buffer);
  *buffer = bytes;
  *length = static_cast<long long>(n) + 1;
  return 1;
}
