// The kernel density model's prediction: the densities of 10,000 points
// under 100,000 training values of one dimension (Epanechnikov kernel, the
// bandwidth of the sample rule) against scikit-learn's KernelDensity
// score_samples (python3-sklearn, exact: rtol 0) over the same values and
// bandwidth in the same run, target at least the peer's speed. Learning
// (the sorted index) is timed on its own; the peer's fit (its tree) is not
// counted against it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "bench/ratio.h"
#include "learn/models/naivedensity.h"

namespace {

using namespace SVM;

const int kTrain = 100000, kQuery = 10000;

// The values both sides build: sums of two fixed congruential sequences,
// a peaked spread over 0 .. 200.
double value(long i) {
  return static_cast<double>((i * 2654435761L) % 100000) / 1000.0 +
         static_cast<double>((i * 40503L + 12345L) % 100000) / 1000.0;
}

URefPointer<VectorSet> column(int n, long offset) {
  CArrayPatternSet<NumVector<double> >* s = new CArrayPatternSet<NumVector<double> >(n);
  URefPointer<VectorSet> keep(s);
  for (int i = 0; i < n; ++i) s->refVector(i) = NumVector<double>(1, value(offset + i));
  return keep;
}

URefPointer<VectorSet> train, query;
NaiveDensity model;
double checksum = 0;

void BM_Learn(benchmark::State& state) {
  for (auto _ : state) {
    NaiveDensity m;
    if (!m.learn(train.get(), NumVector<double>())) state.SkipWithError("no model");
  }
}
BENCHMARK(BM_Learn)->Unit(benchmark::kMillisecond);

void BM_Predict(benchmark::State& state) {
  URefPointer<LabelSet> out(new RegressionLabelSet(kQuery));
  for (auto _ : state) {
    if (!model.predict(query, out)) state.SkipWithError("no prediction");
    benchmark::DoNotOptimize(out.get());
  }
  const NumVector<double>& p = static_cast<RegressionLabelSet*>(out.get())->predicted;
  checksum = 0;
  for (int i = 0; i < p.size(); ++i) checksum += p[i];
}
BENCHMARK(BM_Predict)->Unit(benchmark::kMillisecond);

// Seconds of the peer's score_samples and its sum of densities, or -1
// when python3 with scikit-learn is missing.
double peer(double h, double& sum) {
  char bw[64];
  std::snprintf(bw, sizeof bw, "%.17g", h);
  std::string script =
      "import time, numpy as np\n"
      "from sklearn.neighbors import KernelDensity\n"
      "def v(i):\n"
      " i=np.asarray(i,dtype=np.int64)\n"
      " return ((i*2654435761)%100000)/1000.0+((i*40503+12345)%100000)/1000.0\n"
      "x=v(np.arange(100000)).reshape(-1,1); q=v(np.arange(10000)+100000).reshape(-1,1)\n"
      "k=KernelDensity(kernel='epanechnikov',bandwidth=" + std::string(bw) + ",rtol=0).fit(x)\n"
      "t=time.perf_counter(); d=np.exp(k.score_samples(q)); t=time.perf_counter()-t\n"
      "print(t, d.sum())\n";
  std::string command = "env PATH=/usr/bin:/bin OMP_NUM_THREADS=1 /usr/bin/python3 -c \"" + script + "\" 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  double seconds = -1;
  if (std::fscanf(p, "%lf %lf", &seconds, &sum) != 2) seconds = -1;
  if (pclose(p) != 0) seconds = -1;
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  train = column(kTrain, 0);
  query = column(kQuery, kTrain);
  if (!model.learn(train.get(), NumVector<double>())) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  double ours = rep.time("BM_Predict") / 1e9, peerSum = 0;
  double theirs = peer(model.bandWidths[0], peerSum);
  std::printf("\n  bandwidth %.6g; sum of densities: ours %.12g, peer %.12g\n", model.bandWidths[0], checksum, peerSum);
  if (ours > 0 && theirs > 0)
    std::printf("  %-44s %8.2f   (target >= 1; ours %.4f s, peer %.4f s)\n",
                "10,000 densities, the peer's time over ours", theirs / ours, ours, theirs);
  else
    std::printf("  peer missing: python3-sklearn\n");
  return 0;
}
