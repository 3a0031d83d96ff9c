// Fuzz harness of the potential-of-mean-force reader: the bytes are a
// ".pmf" file read into a started shell with 500 atom codes. Afterwards the
// reader's line buffer must be gone, a table must match its type count and
// every row pointer must lie inside the table's one allocation.
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/forcefield/energy/pmf.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/fuzzseeds.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string path;

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  path = std::string(vkbfuzz::privateHome()) + "/f.pmf";
  sh->natcd = 500;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("small", "# t\npmft 3 2\npmft 4 5\npmfh 1.5 0.5 3\npmf 2 5 1.0 2.0 3.5\npmf 1 1 -1 -2 -3\n");
  out.add("errors", "pmft 3 2\npmfh 1 1 2\npmf 0 1 1 x\n");
  out.add("late", "pmf 0 0 1\npmft 1 1\npmfh 0 1 1\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  rd_pmf(path.c_str());
  if (sh->nLineBufs != 0 || sh->gbfibf) abort();
  if (sh->pmf) {
    long long t = sh->npmfty;
    if (t < 1) abort();
    long long n = sh->npmfpt + 1;
    const char* lo = reinterpret_cast<const char*>(sh->pmf);
    const char* hi = lo + t * t * (sizeof(float*) + n * sizeof(float));
    for (long long k = 0; k < t * t; k++) {
      const char* row = reinterpret_cast<const char*>(sh->pmf[k]);
      if (row < lo || row + n * sizeof(float) > hi) abort();
    }
  }
  return 0;
}
