// Vector-set rows and the dense inverse: fillDissRow over every row of a
// 20,000 x 50 real vector set against the peer's squared Euclidean cdist
// (python3-scipy) over the same values in the same run, target at least
// the peer's speed; and inverseM of a 400 x 400 matrix, whose unblocked LU
// in extended precision is held to a limit of 0.2 s with the peer's
// (numpy) time printed beside it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "learn/data/matrixroutines.h"
#include "bench/ratio.h"
#include "learn/data/vectorset.h"

namespace {

const int kRows = 20000, kDim = 50, kInv = 400;

// The values both sides build: a fixed linear congruential sequence.
double value(long i) { return static_cast<double>((i * 2654435761L) % 1000) / 100.0; }

std::unique_ptr<CArrayPatternSet<NumVector<double> > > set;

void build() {
  set.reset(new CArrayPatternSet<NumVector<double> >(kRows));
  for (int i = 0; i < kRows; ++i) {
    NumVector<double> v(kDim, 0.0);
    double* p = v.refData();
    for (int k = 0; k < kDim; ++k) p[k] = value(static_cast<long>(i) * kDim + k);
    set->refVector(i) = v;
  }
  set->calculateNormSquares(true);
}

void BM_FillDissRows(benchmark::State& state) {
  std::vector<float> row(kRows);
  for (auto _ : state)
    for (int i = 0; i < kRows; ++i) {
      set->fillDissRow(i, row.data(), 0, kRows);
      benchmark::DoNotOptimize(row.data());
    }
}
BENCHMARK(BM_FillDissRows)->Unit(benchmark::kMillisecond);

void BM_InverseM(benchmark::State& state) {
  double** a = kiv_allocMtmp(kInv, kInv);
  double** inv = kiv_allocMtmp(kInv, kInv);
  for (int i = 0; i < kInv; ++i)
    for (int j = 0; j < kInv; ++j) a[i][j] = value(static_cast<long>(i) * kInv + j) + (i == j ? kInv : 0);
  for (auto _ : state) benchmark::DoNotOptimize(inverseM(a, inv, kInv));
  kiv_freeMtmp(a);
  kiv_freeMtmp(inv);
}
BENCHMARK(BM_InverseM)->Unit(benchmark::kMillisecond);

// Seconds per pass of the peer, or -1 when python3 with scipy is missing.
double peer(const char* what) {
  std::string script =
      "import time, numpy as np\n"
      "from scipy.spatial.distance import cdist\n"
      "v=lambda i:(i*2654435761 % 1000)/100.0\n"
      "def m(r,c,d=0):\n"
      " i=np.arange(r*c,dtype=np.int64).reshape(r,c); a=((i*2654435761)%1000)/100.0\n"
      " return a+d*np.eye(r) if d else a\n"
      "w='" + std::string(what) + "'\n"
      "if w=='cdist':\n"
      " x=m(20000,50); t=time.perf_counter()\n"
      " for s in range(0,20000,2000): cdist(x[s:s+2000],x,'sqeuclidean').astype(np.float32)\n"
      " print(time.perf_counter()-t)\n"
      "else:\n"
      " a=m(400,400,400); t=time.perf_counter(); np.linalg.inv(a); print(time.perf_counter()-t)\n";
  std::string command = "env PATH=/usr/bin:/bin OMP_NUM_THREADS=1 /usr/bin/python3 -c \"" + script + "\" 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  double seconds = -1;
  if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
  if (pclose(p) != 0) seconds = -1;
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  build();
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  double rows = rep.time("BM_FillDissRows") / 1e9, inv = rep.time("BM_InverseM") / 1e9;
  double peerRows = peer("cdist"), peerInv = peer("inv");
  std::printf("\n");
  if (rows > 0 && peerRows > 0)
    std::printf("  %-44s %8.2f   (target >= 1)\n", "rows per second against the peer's cdist", peerRows / rows);
  if (inv > 0)
    std::printf("  %-44s %8.3f s (limit 0.2 s; peer %.3f s)\n", "inverse of 400 x 400", inv, peerInv);
  return 0;
}
