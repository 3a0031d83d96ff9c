// read mol2 of tests/data/mol2/1ubi_protein.mol2 (ubiquitin and its 81
// waters as one PROTEIN molecule, 683 atoms in 157 residues), twenty passes,
// into an object, against Open Babel's MOL2 reader (OBConversion into an
// OBMol) over the same file in the same process and run: the CPU clock
// around the reads, the object's deletion between passes excluded. Prints
// the peer's time over ours (target: at least 1).
#include <benchmark/benchmark.h>
#include <time.h>

#include <openbabel/mol.h>
#include <openbabel/obconversion.h>
#include <openbabel/oberror.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/sourcedir.h"

namespace {

const int kPasses = 20;
const int kAtoms = 683;

std::string& mol2Path() {
  static std::string path = testsource::sourceDir() + "/tests/data/mol2/1ubi_protein.mol2";
  return path;
}

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

void OursReadMol2Protein(benchmark::State& state) {
  const std::string command = "read mol2 \"" + mol2Path() + "\"\n";
  for (auto _ : state) {
    double seconds = 0;
    for (int pass = 0; pass < kPasses; pass++) {
      const double start = cpuSeconds();
      if (!vkbbench::run(command)) {
        state.SkipWithError("read mol2 failed");
        return;
      }
      seconds += cpuSeconds() - start;
      S_OB* ob = vkbbench::objectNamed("1ubi");
      if (!ob || vkbbench::atomsOf(ob) != kAtoms) {
        state.SkipWithError("no object 1ubi of 683 atoms");
        return;
      }
      while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * kAtoms * kPasses);
}
BENCHMARK(OursReadMol2Protein)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void PeerReadMol2Protein(benchmark::State& state) {
  // The peer warns on every pass that it cannot kekulize the file's
  // aromatic bonds; writing that out is no part of reading.
  OpenBabel::obErrorLog.StopLogging();
  OpenBabel::OBConversion conv;
  if (!conv.SetInFormat("mol2")) {
    state.SkipWithError("no MOL2 format in Open Babel (libopenbabel-dev)");
    return;
  }
  for (auto _ : state) {
    double seconds = 0;
    for (int pass = 0; pass < kPasses; pass++) {
      const double start = cpuSeconds();
      OpenBabel::OBMol mol;
      std::ifstream in(mol2Path());
      const bool ok = conv.Read(&mol, &in);
      const int atoms = static_cast<int>(mol.NumAtoms());
      seconds += cpuSeconds() - start;
      if (!ok || atoms != kAtoms) {
        state.SkipWithError("Open Babel did not read 683 atoms");
        return;
      }
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * kAtoms * kPasses);
}
BENCHMARK(PeerReadMol2Protein)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (std::FILE* f = std::fopen(mol2Path().c_str(), "r"))
    std::fclose(f);
  else {
    std::fprintf(stderr, "%s is missing\n", mol2Path().c_str());
    return 1;
  }
  if (!vkbbench::startShell("mol2protein")) return 1;
  vkbbench::silence(true);
  benchmark::Initialize(&argc, argv);
  // Both runs give their CPU seconds as manual time.
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nread mol2 of 1ubi_protein.mol2 x %d against Open Babel (peer time / ours):\n", kPasses);
  vkbbench::ratio(rep, "protein MOL2 into an object", "PeerReadMol2Protein/iterations:5/manual_time",
                  "OursReadMol2Protein/iterations:5/manual_time", ">= 1");
  return 0;
}
