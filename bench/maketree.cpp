// make tree on tables: full UPGMA clustering of 10,000 rows of 10 real
// columns through the command loop (distance matrix and merges), against
// the peer, scipy's linkage(pdist(X, 'sqeuclidean'), 'average') timed inside
// its own process (tools/learn/peer_linkage.py, python3-scipy), on the same
// rows in the same run; and compressed clustering of 50,000 rows (goal:
// under 60 s). Prints the peer's time over ours (goal: at least 1).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/sourcedir.h"

namespace {

using vkbbench::run;

std::string home;

// n rows of 10 uniform values in 0 .. 100 with three decimals, seeded.
std::string writeRows(int n) {
  std::string path = home + "/t" + std::to_string(n) + ".csv";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return "";
  std::mt19937 gen(183);
  std::uniform_real_distribution<double> u(0.0, 100.0);
  std::fprintf(f, "c0,c1,c2,c3,c4,c5,c6,c7,c8,c9\n");
  for (int r = 0; r < n; r++)
    for (int c = 0; c < 10; c++) std::fprintf(f, "%.3f%c", std::round(u(gen) * 1000) / 1000, c == 9 ? '\n' : ',');
  std::fclose(f);
  return path;
}

void OursUpgma(benchmark::State& state) {
  for (auto _ : state)
    if (!run("make tree T \"upgma\" exact\n")) state.SkipWithError("make tree failed");
}
BENCHMARK(OursUpgma)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

std::string peerCommand;

void PeerLinkage(benchmark::State& state) {
  for (auto _ : state) {
    FILE* p = popen(peerCommand.c_str(), "r");
    double seconds = -1, top = 0;
    if (!p || std::fscanf(p, "%lf %lf", &seconds, &top) != 2) state.SkipWithError("peer_linkage.py failed");
    if (p) pclose(p);
    state.SetIterationTime(seconds > 0 ? seconds : 0);
  }
}
BENCHMARK(PeerLinkage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void OursCompressed50000(benchmark::State& state) {
  for (auto _ : state)
    if (!run("make tree U compress exact\n")) state.SkipWithError("make tree compress failed");
}
BENCHMARK(OursCompressed50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (std::system("/usr/bin/python3 -c 'import scipy' > /dev/null 2>&1") != 0) {
    std::fprintf(stderr, "python3 cannot import scipy: install python3-scipy\n");
    return 1;
  }
  if (!vkbbench::startShell("maketree", &home)) return 1;
  vkbbench::silence(true);
  std::string small = writeRows(10000), large = writeRows(50000);
  if (small.empty() || large.empty() || !run("read table \"" + small + "\" header name=\"T\"\n") ||
      !run("read table \"" + large + "\" header name=\"U\"\n")) {
    std::fprintf(stderr, "the rows could not be read\n");
    return 1;
  }
  peerCommand = "/usr/bin/python3 '" + testsource::sourceDir() + "/tools/learn/peer_linkage.py' '" + small + "'";
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours (goal: at least 1), and compressed 50,000 rows (goal: under 60 s):\n");
  vkbbench::ratio(rep, "scipy average linkage over make tree upgma", "PeerLinkage/iterations:3/manual_time",
                  "OursUpgma/iterations:3/real_time", ">= 1");
  double compressed = rep.time("OursCompressed50000/iterations:1/real_time");
  if (compressed > 0) std::printf("  %-44s %8.2f s (target < 60 s)\n", "make tree compress, 50,000 rows", compressed * 1e-9);
  benchmark::Shutdown();
  deleteShell();
  return 0;
}
