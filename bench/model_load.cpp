// Loading a stored kernel model: a two-class radial-kernel model of 4,000
// support vectors of 1,024 reals with its column statistics, read from its
// model record (as the item layer and copies read it) and from a project
// file through the command loop (read binary). An absolute goal: the
// project loads in at most 0.5 s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchshell.h"
#include "engine/projectfile/projwrite.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/evaluate.h"
#include "learn/data/vectorset.h"
#include "learn/models/kernel.h"
#include "learn/models/svmmodels.h"
#include "learn/models/vekpredmodel.h"

namespace {

// Times two ways of loading one large generated kernel model: parsing its binary record from
// memory, and running a read command on a project file. The model is built once, on first demand,
// and kept as a record string and a project file that both benchmarks share. That preparation
// starts the shell, writes the project and deletes the model's variable, all before a timing loop
// begins. If a step of it fails, both benchmarks report an error instead of a time.
const int kVectors = 4000;
const int kDim = 1024;

// A deterministic model: components from a small generator.
VekPredModel* kernelModel() {
  // The fixed start value gives the same vectors on every run; the unsigned state simply wraps
  // modulo 2^64.
  uint64_t state = 0x9e3779b97f4a7c15ULL;
  CArrayPatternSet<NumVector<double> >* sv = new CArrayPatternSet<NumVector<double> >(kVectors);
  for (int i = 0; i < kVectors; ++i) {
    NumVector<double> v(kDim);
    for (int k = 0; k < kDim; ++k) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      // The top 24 bits over 2^24 give a value in [0, 1): shifted bits of 4194304 become 0.25.
      v.r(k) = static_cast<double>(state >> 40) / 16777216.0;
    }
    sv->refVector(i) = v;
  }
  NumVector<double> c(kVectors, 0.5);
  SVM::Kernel_Radial* k = new SVM::Kernel_Radial;
  URefPointer<SVM::PredictionModel> body(new SVM::SVMCModel(SVM::KernelClassifier, kDim, URefPointer<SVM::Kernel>(k),
                                                            0.1, URefPointer<VectorSet>(sv), c));
  VekPredModel* m = new VekPredModel(body, KivString("big"));
  KivString column;
  column.sprintf("p,RVector,%d", kDim);
  m->columns.append(column);
  m->yNames.append(KivString("y"));
  m->colStats = GVector<NumVector<double> >(3);
  m->colStats.r(0) = NumVector<double>(kDim, 0.5);
  m->colStats.r(1) = NumVector<double>(kDim, 0.25);
  return m;
}

struct Stored {
  std::string record;
  std::string project;
  bool ok = false;
};

Stored& stored() {
  static Stored s;
  static bool made = false;
  if (made) return s;
  // Set before the work, so a failed preparation is not tried again: later calls get the same
  // Stored with ok still false.
  made = true;
  std::string home;
  if (!vkbbench::startShell("model_load", &home)) return s;
  vkbbench::silence(true);
  VekPredModel* m = kernelModel();
  int n = 0;
  char* bytes = predictor_as_bin(m, &n);
  if (!bytes) return s;
  // The explicit length keeps zero bytes within the record. The string holds its own copy, so the
  // buffer can be freed at once.
  s.record.assign(bytes, static_cast<size_t>(n));
  std::free(bytes);
  if (!m->makeShellVariable(KivString("P_big"))) return s;
  s.project = home + "/big.vkb";
  std::string line = "write binary all \"" + s.project + "\"";
  std::free(sh->rawLine);
  // The old line is freed before its replacement is stored, and command is pointed at the word
  // pool only after azcmll has succeeded.
  sh->rawLine = msncpy(line.c_str(), -1);
  if (!azcmll()) return s;
  sh->command = sh->wordCount ? sh->wordPool : nullptr;
  if (!vkpcll()) return s;
  gecmop(cm_binary);
  int wrote = vkWriteBinary(0, 0);
  sh->command = nullptr;
  s.ok = wrote == 1 && vkbbench::run("delete P_big\n");
  return s;
}

void OursModelRecord(benchmark::State& state) {
  const Stored& s = stored();
  if (!s.ok) return state.SkipWithError("model not stored");
  for (auto _ : state) {
    int used = 0;
    VekPredModel* m = predictor_from_bin(s.record.data(), static_cast<int>(s.record.size()), &used);
    if (!m) state.SkipWithError("record not read");
    // Freeing the model sits inside the loop, so its time counts too.
    predictor_free(m);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s.record.size()));
}
BENCHMARK(OursModelRecord)->Unit(benchmark::kMillisecond);

void OursProjectRead(benchmark::State& state) {
  const Stored& s = stored();
  if (!s.ok) return state.SkipWithError("model not stored");
  const std::string command = "read binary \"" + s.project + "\"\n";
  for (auto _ : state)
    if (!vkbbench::run(command)) state.SkipWithError("read binary");
}
BENCHMARK(OursProjectRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
