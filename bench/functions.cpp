// Built-in function calls through the command loop: for loops of 100,000
// lines calling Sin, Nof, Name, Count and Max against the same loop with a multiplication
// (the peer). The figure is each loop's time over the peer's, in one run;
// the target is at most 3.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "bench/ratio.h"

namespace {

// One started shell for the whole run, its output discarded.
void startShell() {
  if (sh) return;
  char pattern[] = "/tmp/bench_functions_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  setenv("HOME", pattern, 1);
  setenv("TMPDIR", pattern, 1);
  if (!createShell() || !vkit()) std::abort();
  sh->fpou = std::fopen("/dev/null", "w");
}

void runLoop(benchmark::State& state, const char* body) {
  startShell();
  std::string script = std::string("t = \"  a-b  c! d\"\nfor i = 1 100000\n") + body + "\nendfor\n";
  for (auto _ : state) {
    if (oecmbf(msncpy(script.c_str(), -1), 0) != 1) std::abort();
    int errors = sh->errorCount;
    vkEnterLoop(0);
    if (sh->errorCount != errors) state.SkipWithError("the loop reported an error");
  }
}

void BM_Peer_Multiply(benchmark::State& state) { runLoop(state, "xm = i * 2"); }
void BM_Sin(benchmark::State& state) { runLoop(state, "xs = Sin(i)"); }
void BM_NofFunction(benchmark::State& state) { runLoop(state, "n = Nof(function)"); }
void BM_NameSimple(benchmark::State& state) { runLoop(state, "ns = Name(t simple)"); }
void BM_Count(benchmark::State& state) { runLoop(state, "C = Count(10)"); }
void BM_Max(benchmark::State& state) { runLoop(state, "xx = Max(2 3)"); }

BENCHMARK(BM_Peer_Multiply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NofFunction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameSimple)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Count)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Max)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nEach loop of 100,000 lines against the same loop of x = i * 2:\n");
  for (const char* name : {"BM_Sin", "BM_NofFunction", "BM_NameSimple", "BM_Count", "BM_Max"})
    vkbbench::ratio(rep, std::string(name) + " / multiplication", name, "BM_Peer_Multiply", "<= 3");
  benchmark::Shutdown();
  return 0;
}
