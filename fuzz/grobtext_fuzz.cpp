// Fuzz harness of the own grob text form and the older Wavefront-like
// text: the input is a .gro file of the private home read by read grob
// (a first data line with a letter goes to the older reader). A graphics
// object that reads must keep its indices inside its points; it is
// deleted again and the store must be empty. Seeds are files of both
// forms as the writers of their producers lay them out.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/shell/interp/nametable.h"  // fnimna
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzgrob.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() {
  if (vkbfuzz::startQuietShell()) vkbfuzz::runLine("l_confirm = no\nl_info = no\nl_warn = no\n");
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  out.add("own.gro", "# a path\n#triples ordered\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n1 2 3\n1 3 4\n1 2\n2 3\n3 4\n");
  out.add("own_bad.gro", "1 0 0 0\n2 1 0 0\n4 1 1 0\n1 2 5\n");
  out.add("older.gro",
          "#triples ordered\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 1 0 0\nvt 0 1 0\nvt 0 0 1\nvt 1 1 1\n"
          "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\nf 1 2 3 4\nf -1 -2 -3\nl 1 2 3 4\nf 1/1/1 2//2 9\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  FILE* f = std::fopen("f.gro", "wb");
  if (!f) abort();
  if (size && std::fwrite(data, 1, size, f) != size) abort();
  std::fclose(f);
  vkbfuzz::runLine("read grob \"f.gro\" name=\"g\"\n");
  vkbfuzz::checkGrob("g", true);
  vkbfuzz::runLine("delete g\n");
  if (sh->nGrobs != sh->nSysGrobs) abort();
  return 0;
}
