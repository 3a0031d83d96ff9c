// What the interpreter needs of the modelling commands until that subsystem
// is built.
#include "engine/objects/modelcmd_services.h"

static_assert(sizeof(S_AK) == 40, "conformation stack head is 40 bytes");

// ---- pipe reader ------------------------------------------------------------

#include <cerrno>   // for errno
#include <cstdio>   // for popen, fread, pclose
#include <cstdlib>  // for malloc, realloc, free
#include <cstdint>  // for uint32_t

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

// ---- model building stand-ins -----------------------------------------------

#include "engine/objects/objtree.h"

namespace {

int modelBuildingMissing() { return wrer("[2796] not supported in this configuration"); }

}  // namespace

int dtssboli(S_AT**) { return modelBuildingMissing(); }

// autoLink: engine/objects/autolink.cpp.

// ---- secondary structure from hydrogen bonds ---------------------------------

#include "engine/shell/interp_pending.h"  // for notSupported

// Least form until the sequence analysis lands (replaced when the owner
// lands): the hydrogen-bond assignment is not built, so the residues keep
// their codes and the call says so.
int mkdssp(S_OB_* object, uint32_t mask, unsigned long long options) {
  (void)object, (void)mask, (void)options;
  return notSupported();
}
