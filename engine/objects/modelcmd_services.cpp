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

int mkboli(S_OB*, int, void*) { return modelBuildingMissing(); }
int freeBond(S_OB*) { return 1; }
int dtssboli(S_AT**) { return modelBuildingMissing(); }

namespace modelcmd_services {

// Removes b (and its 4-bit code) from a's bond list; false when absent.
bool dropBond(S_AT* a, const S_AT* b) {
  if (!a->nb) return false;
  int k = 0;
  while (a->nb[k] && a->nb[k] != b) k++;
  if (!a->nb[k]) return false;
  for (int j = k; a->nb[j]; j++) a->nb[j] = a->nb[j + 1];
  // Codes above entry k move down one nibble; the top nibble empties.
  uint32_t low = k ? a->bondCodes & ((1u << (4 * k)) - 1u) : 0u;
  uint32_t high = k < 7 ? a->bondCodes >> (4 * (k + 1)) : 0u;
  a->bondCodes = low | (high << (4 * k));
  return true;
}

}  // namespace modelcmd_services

int mkDtBond(S_AT* a, S_AT* b, int, void*, unsigned long long options) {
  if (!(options & 0x100)) return modelBuildingMissing();
  if (!a || !b || a == b) return 0;
  bool one = modelcmd_services::dropBond(a, b);
  bool two = modelcmd_services::dropBond(b, a);
  return one || two ? 1 : 0;
}

// ---- bond codes (least form) ------------------------------------------------

namespace {

// Applies the code change at every position of b in a's bond list.
void setCodeTowards(S_AT* a, const S_AT* b, int type, bool addAromatic) {
  for (int i = 0; a->nb && a->nb[i] && i < 8; i++) {
    if (a->nb[i] != b) continue;
    uint32_t shift = 4u * static_cast<uint32_t>(i);
    uint32_t code = (a->bondCodes >> shift) & 0xFu;
    code = addAromatic ? (code | 4u) : (static_cast<uint32_t>(type) & 0xFu);
    a->bondCodes = (a->bondCodes & ~(0xFu << shift)) | (code << shift);
  }
}

}  // namespace

void setBondType(int type, S_AT* a, S_AT* b, int flags) {
  if (!a || !b || type < 0) return;
  bool addAromatic = type == 4 && !(flags & SETBOND_REPLACE);
  setCodeTowards(a, b, type, addAromatic);
  setCodeTowards(b, a, type, addAromatic);
}

// autoLink: engine/objects/autolink.cpp.
