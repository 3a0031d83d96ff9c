// read mol of the 610 records of rdkit-data's cdk2.sdf, pubchem.200.sdf,
// first_200.props.sdf and bzr.sdf, ten passes, into objects (split, rings
// aromatised, chirality from the chemical model), against the peer
// library's ForwardSDMolSupplier (sanitising, hydrogens kept) over the same
// files in the same run: the peer's own CPU clock around its ten passes
// (tools/chem/peer_sdread.py; interpreter start and import excluded)
// against ours around the reads (the objects' deletion between passes
// excluded). Prints the peer's time over ours (target: at least 1).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/sourcedir.h"

namespace {

struct File {
  const char* path;
  int records;
};
const File kFiles[] = {
    {"/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf", 47},
    {"/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf", 200},
    {"/usr/share/RDKit/Data/NCI/first_200.props.sdf", 200},
    {vkbbench::kBzrSdf, 163},
};
const int kPasses = 10;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

int objectCount() {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) n++;
  return n;
}

void OursReadMol(benchmark::State& state) {
  for (auto _ : state) {
    double seconds = 0;
    for (int pass = 0; pass < kPasses; pass++) {
      const double start = cpuSeconds();
      for (const File& f : kFiles)
        if (!vkbbench::run(std::string("read mol \"") + f.path + "\" auto\n")) {
          state.SkipWithError("read mol failed");
          return;
        }
      seconds += cpuSeconds() - start;
      if (objectCount() != 610) {
        state.SkipWithError("not 610 objects");
        return;
      }
      while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    }
    state.SetIterationTime(seconds);
  }
  state.SetItemsProcessed(state.iterations() * 610 * kPasses);
}
BENCHMARK(OursReadMol)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void PeerReadMol(benchmark::State& state) {
  std::string command = "env PATH=/usr/bin:/bin /usr/bin/python3 '" + testsource::sourceDir() +
                        "/tools/chem/peer_sdread.py' " + std::to_string(kPasses);
  for (const File& f : kFiles) command += std::string(" '") + f.path + "'";
  command += " 2>&1";
  int records = 0;
  vkbbench::timePeer(state, command, "no RDKit peer (python3-rdkit)",
                     [&](const char* line) { std::sscanf(line, "SECONDS %*f RECORDS %d", &records); });
  state.counters["records"] = records;
  state.SetItemsProcessed(state.iterations() * 610 * kPasses);
}
BENCHMARK(PeerReadMol)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  for (const File& f : kFiles) vkbbench::requireData(f.path, "rdkit-data");
  if (!vkbbench::startShell("read_mol")) return 1;
  vkbbench::silence(true);
  benchmark::Initialize(&argc, argv);
  // Both runs give their CPU seconds as manual time.
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nread mol of 610 SD records x %d against the peer (peer time / ours):\n", kPasses);
  vkbbench::ratio(rep, "records into objects", "PeerReadMol/iterations:3/manual_time",
                  "OursReadMol/iterations:3/manual_time", ">= 1");
  return 0;
}
