// learn and predict through the command loop. learn t.y type="pls" on a
// table of 10,000 rows and 20 descriptors (five-group cross-validation, the
// PLS fast path) against scikit-learn's five-fold cross-validation of
// PLSRegression for 1 to 15 latent vectors on the same table, timed by the
// peer itself in the same run (goal: ours at least as fast); predict of
// 100,000 rows with the linear model (goal: under 1 s); reading a project
// that holds a kernel model of 4,000 support vectors of 1,024 reals (goal:
// under 0.5 s).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchshell.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/projread.h"
#include "engine/projectfile/projwrite.h"
#include "learn/models/kernel.h"
#include "learn/models/svmmodels.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"

namespace {

const int kTrainRows = 10000, kPredictRows = 100000, kDims = 20;
const int kSupportVectors = 4000, kKernelDims = 1024;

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

// The project file of one model variable: a radial-kernel classifier of
// kSupportVectors vectors of kKernelDims reals.
bool writeKernelProject(const std::string& path) {
  Random r;
  auto* sv = new CArrayPatternSet<NumVector<double> >(kSupportVectors);
  URefPointer<VectorSet> vectors(sv);
  NumVector<double> c(kSupportVectors);
  for (int i = 0; i < kSupportVectors; ++i) {
    NumVector<double> v(kKernelDims);
    for (int k = 0; k < kKernelDims; ++k) v.r(k) = r.normal();
    sv->refVector(i) = v;
    c.r(i) = r.uniform() - 0.5;
  }
  URefPointer<SVM::PredictionModel> body(new SVM::SVMCModel(
      SVM::KernelClassifier, kKernelDims, SVM::Kernel::createFromString(KivString("radial")), 0.1, vectors, c));
  VekPredModel* m = new VekPredModel(body, KivString("km"));
  m->columns = KivStringVector(0);
  m->columns.append(KivString("x,RVector,1024,"));
  if (makeShellParray1(m, PT_MODEL, KivString("km"), 0) == static_cast<unsigned int>(-1)) return false;
  S_VKBNFILE f;
  if (binopen(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, &f) != 1) return false;
  int count = 0;
  bool ok = wrBinaryAll(&f, 0, WB_ALL, &count) == 1;
  binclose(&f, 1);
  return ok && vkbbench::run("delete km");
}

void OursReadKernelProject(benchmark::State& state) {
  const std::string path = home + "/kernel.vkb";
  for (auto _ : state) {
    if (rdBinaryAll(path.c_str(), RA_NAME_GIVEN, nullptr, nullptr) != 1) state.SkipWithError("read");
    state.PauseTiming();
    int type = 0;
    const S_VAPTAY* km = static_cast<const S_VAPTAY*>(fnimnaValue("km", &type));
    if (type != WD_PARRAY || !km || km->size != 1 || !km->pt[0]) state.SkipWithError("no model read");
    vkbbench::run("delete km");
    state.ResumeTiming();
  }
}
BENCHMARK(OursReadKernelProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
  if (!writeKernelProject(home + "/kernel.vkb")) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  double ours = oursSeconds(), peer = peerSeconds();
  std::printf("\nlearn t.y type=\"pls\", %d x %d, 5 groups: ours %.3f s, scikit-learn (5-fold CV of PLS for 1-15 "
              "latent vectors) %.3f s, peer/ours %.2f (goal >= 1)\n",
              kTrainRows, kDims, ours, peer, peer > 0 && ours > 0 ? peer / ours : 0.0);
  std::printf("goal: predict of %d rows with the linear model under 1 s a run\n", kPredictRows);
  std::printf("goal: a project with a kernel model of %d x %d read in under 0.5 s\n", kSupportVectors, kKernelDims);
  benchmark::Shutdown();
  deleteShell();
  return 0;
}
