// make merit of a structure-factor table of 200,000 reflections in 20
// resolution zones (P212121, so that the axial planes are centric; one
// reflection in ten a test reflection; Wilson amplitudes with a model error
// growing with resolution). An absolute goal: at most 0.5 s a run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/benchshell.h"

namespace {

const int kRows = 200000;

// A small deterministic generator: uniform in (0, 1) and normal deviates.
struct Random {
  uint64_t state = 0x9e3779b97f4a7c15ULL;
  double uniform() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
  }
  double normal() { return std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform()); }
};

// The table as a csv file: random indices of a 50 x 60 x 70 A cell.
bool writeTable(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "h,k,l,test,fo,fc,rz\n");
  Random r;
  for (int i = 0; i < kRows;) {
    const int h = static_cast<int>(r.uniform() * 41), k = static_cast<int>(r.uniform() * 51),
              l = static_cast<int>(r.uniform() * 61);
    if (h == 0 && k == 0 && l == 0) continue;
    const double s2 = h * h / 2500.0 + k * k / 3600.0 + l * l / 4900.0;
    const double sigma = 1000 * std::exp(-2 * s2), d = 0.95 * std::exp(-3 * s2), e = std::sqrt(1 - d * d);
    const bool centric = h == 0 || k == 0 || l == 0;
    double fc, fo;
    if (centric) {
      const double c = r.normal() * std::sqrt(sigma);
      fc = std::fabs(c);
      fo = std::fabs(d * c + e * r.normal() * std::sqrt(sigma));
    } else {
      const double a = r.normal() * std::sqrt(sigma / 2), b = r.normal() * std::sqrt(sigma / 2);
      fc = std::hypot(a, b);
      fo = std::hypot(d * a + e * r.normal() * std::sqrt(sigma / 2), d * b + e * r.normal() * std::sqrt(sigma / 2));
    }
    std::fprintf(f, "%d,%d,%d,%d,%.6f,%.6f,%.6f\n", h, k, l, r.uniform() < 0.1 ? 1 : 0, fo, fc, 1 / std::sqrt(s2));
    i++;
  }
  return std::fclose(f) == 0;
}

void OursMakeMerit(benchmark::State& state) {
  for (auto _ : state)
    if (!vkbbench::run("make merit g 20")) state.SkipWithError("make merit");
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(OursMakeMerit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  std::string home;
  if (!vkbbench::startShell("merit", &home)) return 1;
  vkbbench::silence(true);
  if (!writeTable(home + "/g.csv")) return 1;
  if (!vkbbench::run("read table \"" + home + "/g.csv\" header mute")) return 1;
  if (!vkbbench::run("defSymGroup = 19")) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\ngoal: make merit of %d rows in 20 zones in at most 500 ms a run\n", kRows);
  benchmark::Shutdown();
  deleteShell();
  return 0;
}
