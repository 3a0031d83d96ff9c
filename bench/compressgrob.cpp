// Speed of the decimation of graphics objects: the compression with a
// minimum edge of 1.5 of a flat grid of unit squares of about a million
// triangles against the same on a grid of about 100,000 triangles in the
// same run; the time per triangle of the large grid over that of the small
// one is the figure (target: at most 1.3, the work stays linear).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/objects/commands/compresscmd.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace {

// A grid of n x n unit squares, each cut into two triangles, and the
// object the compression works on (refilled before every pass).
struct Grid {
  std::vector<float> points;
  std::vector<int> tr;
  S_VAGROB* g = nullptr;

  explicit Grid(int n) {
    for (int j = 0; j <= n; j++)
      for (int i = 0; i <= n; i++) points.insert(points.end(), {static_cast<float>(i), static_cast<float>(j), 0});
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++)
        tr.insert(tr.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    g = static_cast<S_VAGROB*>(std::calloc(1, sizeof(S_VAGROB)));
    std::strcpy(g->name, "grid");
    g->points = static_cast<float*>(std::malloc(points.size() * sizeof(float)));
    g->tr = static_cast<int*>(std::malloc(tr.size() * sizeof(int)));
  }
  // The compaction works in place: the arrays keep their size.
  void refill() {
    std::memcpy(g->points, points.data(), points.size() * sizeof(float));
    std::memcpy(g->tr, tr.data(), tr.size() * sizeof(int));
    g->npoints = static_cast<int>(points.size() / 3);
    g->ntr = static_cast<int>(tr.size() / 3);
  }
  int triangles() const { return static_cast<int>(tr.size() / 3); }
};

Grid* large = nullptr;
Grid* small = nullptr;

void Compress(benchmark::State& state, Grid* grid) {
  int left = 0;
  for (auto _ : state) {
    state.PauseTiming();
    grid->refill();
    state.ResumeTiming();
    if (!vkCompressGrob(grid->g, 1.5)) state.SkipWithError("compression failed");
    left = grid->g->ntr;
  }
  state.counters["triangles"] = grid->triangles();
  state.counters["left"] = left;
}

void CompressMillion(benchmark::State& state) { Compress(state, large); }
void CompressHundredThousand(benchmark::State& state) { Compress(state, small); }

BENCHMARK(CompressMillion)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(CompressHundredThousand)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string home;
  if (!vkbbench::startShell("compressgrob", &home)) return 1;
  vkbbench::quiet("l_info");
  vkbbench::quiet("l_warn");
  Grid big(707), little(224);  // 999,698 and 100,352 triangles
  large = &big, small = &little;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  const double perLarge = rep.time("CompressMillion/iterations:5") / big.triangles();
  const double perSmall = rep.time("CompressHundredThousand/iterations:20") / little.triangles();
  if (perLarge > 0 && perSmall > 0)
    std::printf("\nTime per triangle: %.1f ns over %.1f ns  %8.2f   (target <= 1.3)\n", perLarge, perSmall,
                perLarge / perSmall);
  benchmark::Shutdown();
  for (Grid* grid : {large, small}) {
    std::free(grid->g->points), std::free(grid->g->tr), std::free(grid->g);
  }
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
