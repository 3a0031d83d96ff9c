// Speed of the OFF reader: read grob of a generated 1,000,000-triangle OFF
// file (a 1001 x 501 grid of points, two triangles a cell, written by
// wrGrobOFF) through the command loop, goal at most 2 s, against the
// peer `assimp info` on the same file in the same run (its time over
// ours, goal at least 1). Nothing here fails a build.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/grob/offfile.h"

namespace {

constexpr int kColumns = 1001, kRows = 501;  // 2 x 1000 x 500 = 1,000,000 triangles

std::string home, file;

// The grid written as OFF; false when the file cannot be written.
bool writeGrid() {
  std::vector<float> points(3LL * kColumns * kRows);
  std::vector<int> tr;
  tr.reserve(6LL * (kColumns - 1) * (kRows - 1));
  for (int r = 0; r < kRows; r++)
    for (int c = 0; c < kColumns; c++) {
      float* p = &points[3LL * (r * kColumns + c)];
      p[0] = c * 0.01f, p[1] = r * 0.01f, p[2] = 0.001f * ((c * 7 + r * 3) % 11);
    }
  for (int r = 0; r + 1 < kRows; r++)
    for (int c = 0; c + 1 < kColumns; c++) {
      int a = r * kColumns + c, b = a + 1, d = a + kColumns, e = d + 1;
      tr.insert(tr.end(), {a, b, e, a, e, d});
    }
  S_VAGROB g{};
  g.points = points.data(), g.npoints = kColumns * kRows;
  g.tr = tr.data(), g.ntr = static_cast<int>(tr.size() / 3);
  file = home + "/grid1m.off";
  FILE* f = std::fopen(file.c_str(), "w");
  if (!f) return false;
  int ok = wrGrobOFF(&g, f);
  return std::fclose(f) == 0 && ok;
}

void OffRead1M(benchmark::State& state) {
  const std::string read = "read grob \"" + file + "\" name=\"g\"\n";
  for (auto _ : state) {
    if (!vkbbench::run(read)) state.SkipWithError("read grob failed");
    state.PauseTiming();
    vkbbench::run("delete g\n");
    state.ResumeTiming();
  }
}
BENCHMARK(OffRead1M)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void PeerAssimpInfo1M(benchmark::State& state) {
  const std::string command = "assimp info '" + file + "' > /dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("assimp info failed");
}
BENCHMARK(PeerAssimpInfo1M)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!vkbbench::startShell("grobfiles_off", &home)) return 1;
  vkbbench::silence(true);
  if (!writeGrid()) return 1;
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  const std::string ours = "OffRead1M/iterations:3/real_time", peer = "PeerAssimpInfo1M/iterations:3/real_time";
  vkbbench::ratio(rep, "assimp info over our OFF read", peer, ours, ">= 1");
  if (double t = rep.time(ours)) std::printf("  %-44s %8.2f s (target <= 2 s)\n", "OFF read of 1,000,000 triangles", t * 1e-9);
  benchmark::Shutdown();
  return 0;
}
