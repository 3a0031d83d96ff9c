// The engine console: vkb [FILE] starts a shell and runs the command file
// FILE, or without one the standard input, through the command loop. The
// exit status is 1 when the last command read failed, else 0.
#include <cstdio>

#include "engine/shell/cmfile.h"
#include "engine/shell/cmloop.h"
#include "engine/shell/vkit.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkwords.h"

namespace {

// The last history entry, or null when no line was read.
const S_HISTORY* lastEntry() {
  const S_HISTORY* h = sh->historyCurrent ? sh->historyCurrent : sh->historyFirst;
  while (h && h->next) h = h->next;
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: vkb [FILE]\n");
    return 2;
  }
  if (!createShell()) return 1;
  if (!vkit()) {
    deleteShell();
    return 1;
  }
  int pushed = argc == 2 ? oecmfi(argv[1], 0) : oecmfif(stdin, 0, "stdin");
  int status = 1;
  if (pushed && vkEnterLoop(0)) {
    const S_HISTORY* last = lastEntry();
    status = last && last->failed ? 1 : 0;
  }
  std::fflush(nullptr);
  deleteShell();
  return status;
}
