// One radial two-class fit and its prediction against libsvm's svm-train
// and svm-predict (package libsvm-tools), each peer run as its users run
// it: a child on a data file in libsvm's text form.
//
// Data: 5,000 items of 20 components, two seeded Gaussian classes of
// 2,500 items (unit spread, centres +0.25 and -0.25 in every component),
// interleaved. Both sides fit with C = 1, gamma = ln(10) / 20 (our
// automatic gamma for 20 components) and termination 1e-3; the peer keeps
// its default working-set heuristics. Our fit is the whole of a learn: the
// full kernel cache (5,000 rows fit the default 400 MB), the first-order
// working set without shrinking, and the model. The peer's child times
// include its start and the reading of the file, which at this size are a
// few milliseconds. Times are CPU seconds on both sides.
//
// Goals: svm-train's time over ours at least 0.2 (our first-order working
// set needs more iterations than the peer's), a fit under 5 s; prediction
// of the 5,000 items: svm-predict's time over ours at least 1.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/childruns.h"
#include "bench/ratio.h"
#include "learn/data/vectorset.h"
#include "learn/models/svmmachines.h"
#include "learn/models/svmmodels.h"

namespace {

using namespace SVM;

constexpr const char* kTrain = "/usr/bin/svm-train";
constexpr const char* kPredict = "/usr/bin/svm-predict";
constexpr int kItems = 5000, kDim = 20;

std::string dir, dataFile, modelFile, outFile, gammaText;
URefPointer<VectorSet> vectors;
URefPointer<LabelSet> labels;
int ourSupportVectors = 0, ourIterations = 0;

bool makeData() {
  std::mt19937 gen(20270101);
  std::normal_distribution<double> unit(0.0, 1.0);
  CArrayPatternSet<NumVector<double> >* s = new CArrayPatternSet<NumVector<double> >(kItems);
  ClassifierLabelSet* l = new ClassifierLabelSet(kItems);
  NumVector<int> y(kItems);
  std::ofstream out(dataFile);
  out.precision(17);
  for (int i = 0; i < kItems; ++i) {
    int c = i % 2 ? 1 : -1;
    y.r(i) = c;
    NumVector<double> v(kDim);
    out << (c > 0 ? "+1" : "-1");
    for (int k = 0; k < kDim; ++k) {
      v.r(k) = 0.25 * c + unit(gen);
      out << ' ' << k + 1 << ':' << v[k];
    }
    out << '\n';
    s->refVector(i) = v;
  }
  l->observed = y;
  vectors = s;
  labels = l;
  char g[64];
  std::snprintf(g, sizeof g, "%.17g", std::log(10.0) / kDim);
  gammaText = g;
  return static_cast<bool>(out);
}

URefPointer<PredictionModel> fit() {
  URefPointer<PredictionData> d(new PredictionData(vectors, labels, nullptr));
  SVMCMachine m(Kernel::createFromString(KivString("radial")));
  m.setC(1);
  m.setTerminationError(1e-3);
  URefPointer<PredictionModel> model = m.bareLearn(d, true);
  if (m.stats) ourIterations = m.stats->nofIterations;
  return model;
}

void OursFit(benchmark::State& state) {
  for (auto _ : state) {
    URefPointer<PredictionModel> model = fit();
    if (!model) state.SkipWithError("no model");
    ourSupportVectors = static_cast<SVMCModel*>(model.get())->supportVectors->nofVectors;
  }
}
BENCHMARK(OursFit)->Unit(benchmark::kMillisecond)->Iterations(3);

void OursPredict(benchmark::State& state) {
  URefPointer<PredictionModel> model = fit();
  URefPointer<LabelSet> out(new ClassifierLabelSet(kItems));
  for (auto _ : state)
    if (!model || !model->predict(vectors, out)) state.SkipWithError("no prediction");
}
BENCHMARK(OursPredict)->Unit(benchmark::kMillisecond)->Iterations(5);

int peerSupportVectors() {
  std::ifstream in(modelFile);
  std::string word;
  while (in >> word)
    if (word == "total_sv") {
      int n = 0;
      in >> n;
      return n;
    }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // First, while this process is small (see childruns.h).
  if (!vkbbench::startLauncher()) return 1;
  vkbbench::requireProgram(kTrain, "libsvm-tools");
  vkbbench::requireProgram(kPredict, "libsvm-tools");
  char tmpl[] = "/tmp/vkb-kernelmachine-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  dir = tmpl;
  dataFile = dir + "/data.svm";
  modelFile = dir + "/data.model";
  outFile = dir + "/out.txt";
  if (!makeData()) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  vkbbench::Samples train, predict;
  for (int r = 0; r < 3; ++r) {
    train.add(vkbbench::runChild({kTrain, "-c", "1", "-g", gammaText, "-e", "0.001", dataFile, modelFile}));
    predict.add(vkbbench::runChild({kPredict, dataFile, modelFile, outFile}));
  }
  std::printf("\nPeers (children, median of 3):\n");
  vkbbench::printSampleHeading(34);
  vkbbench::printSampleRow(34, "svm-train, 5,000 x 20", train);
  vkbbench::printSampleRow(34, "svm-predict, 5,000 x 20", predict);
  std::printf("\n  support vectors: ours %d, peer %d; our iterations %d\n", ourSupportVectors,
              peerSupportVectors(), ourIterations);
  const double oursFit = rep.time("OursFit/iterations:3") / 1e9, oursPredict = rep.time("OursPredict/iterations:5") / 1e9;
  const double peerFit = vkbbench::median(train.cpu), peerPredict = vkbbench::median(predict.cpu);
  std::printf("\nThe peer's time over ours (CPU):\n");
  if (oursFit > 0 && peerFit > 0)
    std::printf("  %-44s %8.2f   (target >= 0.2; ours %.2f s, target < 5)\n", "fit, svm-train over ours", peerFit / oursFit,
                oursFit);
  if (oursPredict > 0 && peerPredict > 0)
    std::printf("  %-44s %8.2f   (target >= 1)\n", "predict, svm-predict over ours", peerPredict / oursPredict);
  benchmark::Shutdown();
  vkbbench::stopLauncher();
  unlink(dataFile.c_str());
  unlink(modelFile.c_str());
  unlink(outFile.c_str());
  rmdir(dir.c_str());
  return 0;
}
