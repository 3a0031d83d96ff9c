// The model density map of 4JSV (22k atoms, P 2 21 21, the whole cell at
// 0.5 A): make map against gemmi's DensityCalculator on the same grid with
// the same space group, timed inside python around the density computation
// alone (put_model_density_on_grid: clearing the grid, the atoms and the
// symmetry sum), in the same run. Prints gemmi's time over ours (target: at
// least 0.5).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace {

std::string home, object;
int grid[3];

void OursMakeMap(benchmark::State& state) {
  const std::string command = "make map a_" + object + ". 0.5 name=\"m_bench\"";
  for (auto _ : state)
    if (!vkbbench::run(command)) state.SkipWithError("make map");
}
BENCHMARK(OursMakeMap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One python process per iteration; only the density call is timed.
void GemmiDensity(benchmark::State& state) {
  const std::string script = home + "/peer.py";
  FILE* f = std::fopen(script.c_str(), "w");
  if (!f) {
    state.SkipWithError("peer script");
    return;
  }
  std::fprintf(f,
               "import time, gemmi\n"
               "st = gemmi.read_structure('%s')\n"
               "dc = gemmi.DensityCalculatorX()\n"
               "dc.grid.set_unit_cell(st.cell)\n"
               "dc.grid.spacegroup = st.find_spacegroup()\n"
               "dc.grid.set_size(%d, %d, %d)\n"
               "t = time.perf_counter()\n"
               "dc.put_model_density_on_grid(st[0])\n"
               "print('SECONDS %%.9f' %% (time.perf_counter() - t))\n",
               vkbbench::k4jsv, grid[0], grid[1], grid[2]);
  std::fclose(f);
  const std::string command = "/usr/bin/python3 '" + script + "'";
  vkbbench::timePeer(state, command, "gemmi failed (python3-gemmi)");
}
BENCHMARK(GemmiDensity)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  if (!vkbbench::startShell("modelmap", &home)) return 1;
  vkbbench::silence(true);
  if (!vkbbench::run(std::string("read pdb \"") + vkbbench::k4jsv + "\" mute") || !sh->cuob) return 1;
  object = sh->cuob->name;
  // The grid make map chooses, for gemmi's calculator.
  if (!vkbbench::run("make map a_" + object + ". 0.5 name=\"m_bench\"")) return 1;
  int index = -1;
  if (fnimna("m_bench", &index) != WD_MAP || index < 0) return 1;
  const S_VAMP* m = &sh->vamp[index];
  std::memcpy(grid, static_cast<const int32_t*>(m->fi) + 7, sizeof grid);
  std::printf("4JSV: %d atoms, grid %d x %d x %d, space group #%d\n", vkbbench::atomsOf(sh->cuob), grid[0], grid[1],
              grid[2], static_cast<const int32_t*>(m->fi)[22]);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\ngemmi's time over ours (goal: at least 0.5):\n");
  vkbbench::ratio(rep, "DensityCalculator over make map", "GemmiDensity/iterations:3/manual_time",
                  "OursMakeMap/iterations:5/real_time", ">= 0.5");
  benchmark::Shutdown();
  deleteShell();
  return 0;
}
