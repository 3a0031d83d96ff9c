// The latent-vector learners against scikit-learn (python3-sklearn) on the
// same values in the same run, the peer timed inside its own process (its
// start and imports left out) on one thread:
// - PLS with 10 latent vectors on 100,000 x 50 against
//   PLSRegression(10, scale=False), target at least the peer's speed;
// - the one-pass cross-validated PLS on 10,000 x 20, 5 folds, counts 1-15,
//   against cross_val_predict of PLSRegression for each count, target >= 1;
// - 3 principal components of 100,000 x 100 against
//   PCA(3, svd_solver='full'), target >= 1;
// - kernel PLS at n = 2,000 (radial kernel, 5 latent vectors): its time and
//   the peak resident memory, no peer (the n x n kernel matrix is the cost).
//
// Data: three latent factors of spread 3, 2 and 1 with independent loadings,
// plus a noise of spread 0.1 in every column (real descriptor tables have
// such structure; on pure noise neither NIPALS nor the power iteration
// has a leading direction to find). The response is a fixed combination
// of the columns plus noise. Values come from a fixed congruential
// sequence both sides compute.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "bench/ratio.h"
#include "learn/data/setsplit.h"
#include "learn/data/vectorset.h"
#include "learn/models/kplsmachine.h"
#include "learn/models/pcrmachine.h"
#include "learn/models/regressionmachine.h"

namespace {

using namespace SVM;

// u(i) in [-0.5, 0.5): the sequence both sides compute.
double u(long long i) { return static_cast<double>((i * 2654435761LL) % 1000) / 1000.0 - 0.5; }

double element(long long i, long long j, int cols) {
  double x = 0.1 * u(i * cols + j + 5000000);
  for (int k = 0; k < 3; ++k) x += (3 - k) * u(i * 7 + k) * 2 * u(1000003 + k * 1000 + j);
  return x;
}

double response(const NumVector<double>& row, long long i) {
  double y = 0.1 * u(i + 77777777);
  for (int j = 0; j < row.size(); ++j) y += row[j] * ((j % 5) - 2) / 10.0;
  return y;
}

struct Data {
  URefPointer<VectorSet> x;
  URefPointer<LabelSet> y;
};

Data make(int rows, int cols) {
  CArrayPatternSet<NumVector<double> >* s = new CArrayPatternSet<NumVector<double> >(rows);
  RegressionLabelSet* l = new RegressionLabelSet(rows);
  NumVector<double> y(rows, 0.0);
  for (int i = 0; i < rows; ++i) {
    NumVector<double> v(cols, 0.0);
    for (int j = 0; j < cols; ++j) v.r(j) = element(i, j, cols);
    y.r(i) = response(v, i);
    s->refVector(i) = v;
  }
  l->observed = y;
  Data d;
  d.x = s;
  d.y = l;
  return d;
}

long kernelPlsPeakMB = 0;

void BM_KernelPls2000(benchmark::State& state) {
  Data d = make(2000, 20);
  for (auto _ : state) {
    KPLSRMachine m(Kernel::createFromString(KivString("radial 0.05")));
    m.setMaxNofLatVecs(5);
    URefPointer<PredictionModel> model = m.bareLearn(new PredictionData(d.x, d.y, nullptr), true);
    if (!model) state.SkipWithError("no model");
  }
  // Registered first, so the high-water mark is this learn's own.
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  kernelPlsPeakMB = ru.ru_maxrss / 1024;
}
BENCHMARK(BM_KernelPls2000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Pls10(benchmark::State& state) {
  Data d = make(100000, 50);
  for (auto _ : state) {
    PLSRMachine m;
    m.setMaxNofLatVecs(10);
    URefPointer<PredictionModel> model = m.bareLearn(new PredictionData(d.x, d.y, nullptr), true);
    if (m.nofLatentVectors() != 10) state.SkipWithError("fewer latent vectors");
  }
}
BENCHMARK(BM_Pls10)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlsCV(benchmark::State& state) {
  Data d = make(10000, 20);
  NumVector<int> counts(15, 0);
  for (int k = 0; k < 15; ++k) counts.r(k) = k + 1;
  SetSplit split = SetSplit::kGroups(10000, 5, false);
  for (auto _ : state) {
    PLSRMachine m;
    URefPointer<LabelSet> cv(new RegressionLabelSet(10000));
    URefPointer<PredictionModel> model =
        m.learnCV(new PredictionData(d.x, d.y, nullptr), cv, split, counts, nullptr);
    if (!model) state.SkipWithError("no model");
  }
}
BENCHMARK(BM_PlsCV)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Pca3(benchmark::State& state) {
  UMatrix<double> x(100000, 100, 0.0);
  for (int i = 0; i < 100000; ++i)
    for (int j = 0; j < 100; ++j) x.q(i, j) = element(i, j, 100);
  for (auto _ : state) {
    state.PauseTiming();
    UMatrix<double> work = UMatrix<double>::copy(x.rows(), x.cols(), x.getVectors());
    state.ResumeTiming();
    NumVector<double> ratios;
    if (PCRMachine::calcPC(work, 3, 0, &ratios, nullptr, nullptr).size() != 3) state.SkipWithError("no components");
  }
}
BENCHMARK(BM_Pca3)->Unit(benchmark::kMillisecond)->Iterations(3);

// Seconds per pass of the peer, or -1 when python3 with scikit-learn is missing.
double peer(const char* what) {
  std::string script =
      "import time, warnings, numpy as np\n"
      "warnings.simplefilter('ignore')\n"
      "from sklearn.cross_decomposition import PLSRegression\n"
      "from sklearn.decomposition import PCA\n"
      "from sklearn.model_selection import KFold, cross_val_predict\n"
      "def u(i): return ((i*2654435761)%1000)/1000.0-0.5\n"
      "def data(r,c):\n"
      " i=np.arange(r,dtype=np.int64)[:,None]; j=np.arange(c,dtype=np.int64)[None,:]\n"
      " x=0.1*u(i*c+j+5000000)\n"
      " for k in range(3): x=x+(3-k)*u(i*7+k)*2*u(1000003+k*1000+j)\n"
      " w=((np.arange(c)%5)-2)/10.0\n"
      " y=x.dot(w)+0.1*u(np.arange(r,dtype=np.int64)+77777777)\n"
      " return x,y\n"
      "w='" + std::string(what) + "'\n"
      "if w=='pls':\n"
      " x,y=data(100000,50); t=time.process_time(); PLSRegression(10,scale=False).fit(x,y)\n"
      "elif w=='cv':\n"
      " x,y=data(10000,20); t=time.process_time()\n"
      " for k in range(1,16): cross_val_predict(PLSRegression(k,scale=False),x,y,cv=KFold(5))\n"
      "else:\n"
      " x,y=data(100000,100); t=time.process_time(); PCA(3,svd_solver='full').fit(x)\n"
      "print(time.process_time()-t)\n";
  std::string command = "env PATH=/usr/bin:/bin OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 /usr/bin/python3 -c \"" +
                        script + "\" 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  double seconds = -1;
  if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
  if (pclose(p) != 0) seconds = -1;
  return seconds;
}

void line(const char* what, double ours, double theirs) {
  if (ours > 0 && theirs > 0)
    std::printf("  %-44s %8.2f   (target >= 1; ours %.3f s, peer %.3f s)\n", what, theirs / ours, ours, theirs);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours (CPU, one thread):\n");
  line("PLS(10), 100,000 x 50", rep.time("BM_Pls10/iterations:3") / 1e9, peer("pls"));
  line("cross-validated PLS 1-15, 10,000 x 20", rep.time("BM_PlsCV/iterations:3") / 1e9, peer("cv"));
  line("PCA(3), 100,000 x 100", rep.time("BM_Pca3/iterations:3") / 1e9, peer("pca"));
  double k = rep.time("BM_KernelPls2000/iterations:3") / 1e9;
  if (k > 0)
    std::printf("  %-44s %8.3f s (peak resident memory %ld MB)\n", "kernel PLS, n = 2,000", k, kernelPlsPeakMB);
  benchmark::Shutdown();
  return 0;
}
