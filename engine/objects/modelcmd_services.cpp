// What the interpreter needs of the modelling commands until that subsystem
// is built.
#include "engine/objects/modelcmd_services.h"

static_assert(sizeof(S_AK) == 40, "conformation stack head is 40 bytes");

// ---- pipe reader ------------------------------------------------------------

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

// ---- model building stand-ins -----------------------------------------------

#include <cctype>   // for isdigit, isalpha
#include <cstring>  // for strlen

#include "engine/objects/objtree.h"
#include "engine/objects/selection_services.h"  // for renu

namespace {

int modelBuildingMissing() { return wrer("[2796] not supported in this configuration"); }

// The molecule-name escape: a backslash before a name that
// begins with a digit whose second character is not a letter.
bool escapeMoleculeName(const char* name) {
  unsigned char c0 = static_cast<unsigned char>(name[0]);
  unsigned char c1 = static_cast<unsigned char>(name[1]);
  return c0 && std::isdigit(c0) && !std::isalpha(c1);
}

char restBuffers[2][128];
int restTurn = 0;

char* nextRestBuffer() {
  restTurn ^= 1;
  return restBuffers[restTurn];
}

}  // namespace

int vkge() { return modelBuildingMissing(); }
void vkcoat() { modelBuildingMissing(); }
S_AT* rdResidue(const char*, S_AT**, S_RE*) {
  modelBuildingMissing();
  return nullptr;
}
S_AT* rdVtResidue(S_AT**, S_RE*) {
  modelBuildingMissing();
  return nullptr;
}
int vkzzob(S_OB*, unsigned long long) { return modelBuildingMissing(); }
int mkhali(S_OB*) { return modelBuildingMissing(); }
int freeBond(S_OB*) { return 1; }
int dtssboli(S_AT**) { return modelBuildingMissing(); }

const char* rest(const S_RE* re) {
  if (!re) return "a_/<nil>";
  char* b = nextRestBuffer();
  if (!re->ml) {
    snprintf(b, 128, "a_<nil>/%s", renu(re));
  } else if (!re->ml->ob) {
    snprintf(b, 128, "a_<nil>.%s/%s", re->ml->name, renu(re));
  } else {
    snprintf(b, 128, escapeMoleculeName(re->ml->name) ? "a_%s.\\%s/%s" : "a_%s.%s/%s",
             re->ml->ob->name, re->ml->name, renu(re));
  }
  return b;
}

const char* atst_op(const S_AT* at, unsigned long long options) {
  if (!at || !at->re) return "a_//<nil>";
  char* b = const_cast<char*>(rest(at->re));
  size_t n = std::strlen(b);
  auto put = [&](char c) {
    if (n + 1 < 128) b[n++] = c;
  };
  put('/');
  for (int i = 0; i < 5 && at->name[i]; i++) {
    if (at->name[i] == '*') {
      put('[');
      put('*');
      put(']');
    } else {
      put(at->name[i]);
    }
  }
  if (at->altLoc != ' ' && at->altLoc && !(options & (1ULL << 34))) {
    put(':');
    put(at->altLoc);
  }
  b[n] = 0;
  return b;
}

const char* atst(const S_AT* at) { return atst_op(at, 0); }

const char* mlst(const S_ML* ml) {
  static char buffers[2][128];
  static int turn = 0;
  if (!ml) return "a_<nil>";
  turn ^= 1;
  snprintf(buffers[turn], 128, escapeMoleculeName(ml->name) ? "a_%s.\\%s" : "a_%s.%s",
           ml->ob ? ml->ob->name : "<nil>", ml->name);
  return buffers[turn];
}

const char* obst(const S_OB* ob) {
  static char buffers[2][128];
  static int turn = 0;
  if (!ob) return "a_<nil>.";
  turn ^= 1;
  snprintf(buffers[turn], 128, "a_%s.", ob->name);
  return buffers[turn];
}
// ---- links of sequences to molecules ----------------------------------------

int autoLink(void*, int) { return 1; }
