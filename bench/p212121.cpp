// The structure factors of a P212121 cell two ways in the same run: the
// P212121 analysis of the quarter map (NZ/4 + 1 sections) against the P1
// analysis of the whole cell, 128^3 grid points, maxHKL {40,40,40}, both
// maps in "yxz" order (and the quarter once more in "zyx", which the
// driver reorders). Each iteration puts the map's values back first (not
// timed). Prints the P1 time over the P212121 time (target: at least 1.5).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/maps/sftransforms.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace {

const int kGrid = 128, kMax = 40;

S_VAMP* mapNamed(const char* name) {
  int index = -1;
  return fnimna(name, &index) == WD_MAP && index >= 0 ? &sh->vamp[index] : nullptr;
}

// The values of the map's first layer, random but fixed.
std::vector<float> valuesOf(const S_VAMP* m, unsigned seed) {
  const int32_t* w = static_cast<const int32_t*>(m->fi);
  std::vector<float> v(static_cast<size_t>(w[0]) * w[1] * w[2]);
  std::mt19937 rng(seed);
  std::normal_distribution<float> d;
  for (float& e : v) e = d(rng);
  return v;
}

template <class F>
void analysis(benchmark::State& state, const char* name, F transform) {
  S_VAMP* m = mapNamed(name);
  if (!m) {
    state.SkipWithError("no map");
    return;
  }
  const std::vector<float> values = valuesOf(m, 5);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(m->grid, values.data(), values.size() * 4);
    state.ResumeTiming();
    if (!transform(m)) state.SkipWithError("transform failed");
  }
}

void P212121Quarter(benchmark::State& state) {
  analysis(state, "m_q", [](S_VAMP* m) { return map2factor019(m, kMax, kMax, kMax); });
}
BENCHMARK(P212121Quarter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void P212121QuarterZyx(benchmark::State& state) {
  analysis(state, "m_qz", [](S_VAMP* m) { return map2factor019(m, kMax, kMax, kMax); });
}
BENCHMARK(P212121QuarterZyx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void P1Whole(benchmark::State& state) {
  analysis(state, "m_p", [](S_VAMP* m) { return map2factor001(m, kMax, kMax, kMax); });
}
BENCHMARK(P1Whole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("p212121")) return 1;
  vkbbench::silence(true);
  char line[160];
  std::snprintf(line, sizeof line, "defSymGroup = 19\nmake map {80. 80. 80.} {%d %d %d} name=\"m_q\"", kGrid, kGrid,
                kGrid);
  if (!vkbbench::run(line)) return 1;
  std::snprintf(line, sizeof line, "make map {80. 80. 80.} {%d %d %d} \"zyx\" name=\"m_qz\"", kGrid, kGrid, kGrid);
  if (!vkbbench::run(line)) return 1;
  std::snprintf(line, sizeof line, "defSymGroup = 1\nmake map {80. 80. 80.} {%d %d %d} \"yxz\" name=\"m_p\"", kGrid,
                kGrid, kGrid);
  if (!vkbbench::run(line) || !mapNamed("m_q") || !mapNamed("m_qz") || !mapNamed("m_p")) return 1;
  for (const char* name : {"m_q", "m_qz", "m_p"}) {
    const int32_t* w = static_cast<const int32_t*>(mapNamed(name)->fi);
    std::printf("%-5s %d x %d x %d stored (columns, rows, sections) of the %d x %d x %d grid\n", name, w[0], w[1], w[2],
                w[7], w[8], w[9]);
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nP1 whole-cell analysis over P212121 quarter analysis (goal: at least 1.5):\n");
  vkbbench::ratio(rep, "map2factor001 over map2factor019", "P1Whole/iterations:20/real_time",
                  "P212121Quarter/iterations:20/real_time", ">= 1.5");
  benchmark::Shutdown();
  deleteShell();
  return 0;
}
