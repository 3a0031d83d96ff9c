// Element-wise arithmetic of shell arrays through the command loop: the
// sum of two integer arrays of 10 million elements against the same sum as
// a plain loop over two vectors (the peer). The figure is the command's
// time over the peer's, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/shell/cmfile.h"
#include "engine/shell/cmloop.h"
#include "engine/shell/varstore.h"
#include "engine/shell/vkit.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/util/vkalloc.h"
#include "bench/ratio.h"

namespace {

const int kElements = 10000000;

void startShell() {
  if (sh) return;
  char pattern[] = "/tmp/bench_tables_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  setenv("HOME", pattern, 1);
  setenv("TMPDIR", pattern, 1);
  if (!createShell() || !vkit()) std::abort();
  sh->fpou = std::fopen("/dev/null", "w");
}

// An integer array variable of kElements elements.
void integers(const char* name, int step) {
  int index = -1;
  if (!mkshva(name, WD_IARRAY, &index)) std::abort();
  S_VAIIAY* a = &sh->vaiiay[index];
  a->pt = static_cast<int*>(std::malloc(sizeof(int) * kElements));
  if (!a->pt) std::abort();
  for (int i = 0; i < kElements; i++) a->pt[i] = i * step;
  a->size = kElements;
}

void BM_Peer_VectorSum(benchmark::State& state) {
  std::vector<int> a(kElements), b(kElements), c(kElements);
  for (int i = 0; i < kElements; i++) a[i] = i, b[i] = 2 * i;
  for (auto _ : state) {
    for (int i = 0; i < kElements; i++) c[i] = a[i] + b[i];
    benchmark::DoNotOptimize(c.data());
  }
}

void BM_ArraySum(benchmark::State& state) {
  startShell();
  static bool made = false;
  if (!made) {
    integers("a", 1);
    integers("b", 2);
    made = true;
  }
  for (auto _ : state) {
    if (oecmbf(msncpy("c = a + b\n", -1), 0) != 1) std::abort();
    int errors = sh->errorCount;
    vkEnterLoop(0);
    if (sh->errorCount != errors) state.SkipWithError("the sum reported an error");
  }
}

BENCHMARK(BM_Peer_VectorSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArraySum)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe sum of two arrays of 10 million integers against a plain loop:\n");
  vkbbench::ratio(rep, "c = a + b / plain loop", "BM_ArraySum", "BM_Peer_VectorSum", "<= 5");
  benchmark::Shutdown();
  return 0;
}
