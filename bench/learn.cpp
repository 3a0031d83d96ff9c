// learn and predict through the command loop. learn t.y type="pls" on a
// table of 10,000 rows and 20 descriptors (five-group cross-validation, the
// PLS fast path) against scikit-learn's five-fold cross-validation of
// PLSRegression for 1 to 15 latent vectors on the same table, timed by the
// peer itself in the same run (goal: ours at least as fast); predict of
// 100,000 rows with the linear model (goal: under 1 s).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchshell.h"

namespace {

const int kTrainRows = 10000, kPredictRows = 100000, kDims = 20;

struct Random {
  uint64_t state = 0x2545f4914f6cdd1dULL;
  double uniform() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
  }
  double normal() { return std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform()); }
};

// rows of x1..x20 (five latent factors mixed) and y, a linear response with
// noise; the same generator state gives the same table.
bool writeTable(const std::string& path, int rows, uint64_t seed) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  Random r;
  r.state ^= seed;
  Random mix;
  double load[5][kDims];
  for (auto& row : load)
    for (double& v : row) v = mix.normal();
  for (int k = 1; k <= kDims; ++k) std::fprintf(f, "x%d,", k);
  std::fprintf(f, "y\n");
  for (int i = 0; i < rows; ++i) {
    double t[5], y = 0;
    for (int j = 0; j < 5; ++j) {
      t[j] = r.normal();
      y += (j + 1) * 0.5 * t[j];
    }
    for (int k = 0; k < kDims; ++k) {
      double x = 0.3 * r.normal();
      for (int j = 0; j < 5; ++j) x += load[j][k] * t[j];
      std::fprintf(f, "%.6f,", x);
    }
    std::fprintf(f, "%.6f\n", y + 0.2 * r.normal());
  }
  return std::fclose(f) == 0;
}

std::string home;

void OursLearnPls(benchmark::State& state) {
  for (auto _ : state)
    if (!vkbbench::run("learn t.y type=\"pls\"")) state.SkipWithError("learn");
  state.SetItemsProcessed(state.iterations() * kTrainRows);
}
BENCHMARK(OursLearnPls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void OursPredictLinear(benchmark::State& state) {
  int k = 0;
  for (auto _ : state)
    if (!vkbbench::run("predict p ypred name=\"r" + std::to_string(k++) + "\"")) state.SkipWithError("predict");
  state.SetItemsProcessed(state.iterations() * kPredictRows);
}
BENCHMARK(OursPredictLinear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The peer's seconds per cross-validated search (median of five), or -1.
double peerSeconds() {
  const std::string script = home + "/peer.py";
  FILE* f = std::fopen(script.c_str(), "w");
  if (!f) return -1;
  std::fprintf(f,
               "import sys, time, numpy as np\n"
               "from sklearn.cross_decomposition import PLSRegression\n"
               "from sklearn.model_selection import KFold, cross_val_predict\n"
               "d = np.loadtxt(sys.argv[1], delimiter=',', skiprows=1)\n"
               "X, y = d[:, :-1], d[:, -1]\n"
               "times = []\n"
               "for rep in range(5):\n"
               "    t0 = time.perf_counter()\n"
               "    folds = KFold(5, shuffle=True, random_state=rep)\n"
               "    for a in range(1, 16):\n"
               "        cross_val_predict(PLSRegression(a, scale=False), X, y, cv=folds)\n"
               "    PLSRegression(15, scale=False).fit(X, y)\n"
               "    times.append(time.perf_counter() - t0)\n"
               "print(sorted(times)[2])\n");
  std::fclose(f);
  const std::string command = "/usr/bin/python3 " + script + " " + home + "/t.csv";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  double s = -1;
  if (std::fscanf(p, "%lf", &s) != 1) s = -1;
  pclose(p);
  return s;
}

// Ours the same way: the median of five runs of the command.
double oursSeconds() {
  std::vector<double> t;
  for (int i = 0; i < 5; ++i) {
    timespec a{}, b{};
    clock_gettime(CLOCK_MONOTONIC, &a);
    vkbbench::run("learn t.y type=\"pls\"");
    clock_gettime(CLOCK_MONOTONIC, &b);
    t.push_back(double(b.tv_sec - a.tv_sec) + 1e-9 * double(b.tv_nsec - a.tv_nsec));
  }
  std::sort(t.begin(), t.end());
  return t[2];
}

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("learn", &home)) return 1;
  vkbbench::silence(true);
  if (!writeTable(home + "/t.csv", kTrainRows, 0) || !writeTable(home + "/p.csv", kPredictRows, 7)) return 1;
  if (!vkbbench::run("read table \"" + home + "/t.csv\" header mute")) return 1;
  if (!vkbbench::run("read table \"" + home + "/p.csv\" header mute")) return 1;
  if (!vkbbench::run("learn t.y type=\"pls\"")) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  double ours = oursSeconds(), peer = peerSeconds();
  std::printf("\nlearn t.y type=\"pls\", %d x %d, 5 groups: ours %.3f s, scikit-learn (5-fold CV of PLS for 1-15 "
              "latent vectors) %.3f s, peer/ours %.2f (goal >= 1)\n",
              kTrainRows, kDims, ours, peer, peer > 0 && ours > 0 ? peer / ours : 0.0);
  std::printf("goal: predict of %d rows with the linear model under 1 s a run\n", kPredictRows);
  benchmark::Shutdown();
  deleteShell();
  return 0;
}
