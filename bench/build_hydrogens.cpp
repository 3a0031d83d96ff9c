// Hydrogens of a large protein entry: 4JSV of python3-pdbfixer (22,194
// atoms) given its hydrogens by mkHydrogens after the read, and read and
// given them as one step, against the peer's whole command, Open Babel's
// "obabel -h" on the same file (read, hydrogens, write), timed in the same
// run. Prints the peer's time over ours (target: at least 5).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/build/mkhydrogens.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"

namespace {

const char* const kEntry = vkbbench::k4jsv;
std::string peerOut;

bool readEntry() {
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  return rd_pdb(kEntry, 0, "b", PDB_DELETE, nullptr) && sh->firstObject;
}

int buildHydrogens() {
  int n = 0;
  mkHydrogens(sh->firstObject, 0, &n, -1, 0);
  return n;
}

void OursBuild(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    if (!readEntry()) state.SkipWithError("read failed");
    state.ResumeTiming();
    benchmark::DoNotOptimize(buildHydrogens());
  }
}
BENCHMARK(OursBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void OursReadAndBuild(benchmark::State& state) {
  for (auto _ : state) {
    if (!readEntry()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(buildHydrogens());
  }
}
BENCHMARK(OursReadAndBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void PeerObabel(benchmark::State& state) {
  const std::string command =
      std::string("obabel -ipdb '") + kEntry + "' -h -opdb -O '" + peerOut + "' > /dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("obabel failed");
}
BENCHMARK(PeerObabel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kEntry, vkbbench::k4jsvPackage);
  vkbbench::requireProgram("/usr/bin/obabel", "openbabel");
  std::string home;
  if (!vkbbench::startShell("build_hydrogens", &home)) return 1;
  vkbbench::silence(true);
  peerOut = home + "/peer.pdb";
  if (!readEntry()) {
    std::fprintf(stderr, "cannot read %s\n", kEntry);
    return 1;
  }
  int atoms = 0;
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) atoms++;
  std::printf("atoms: %d, hydrogens built: %d\n", atoms, buildHydrogens());
  benchmark::Initialize(&argc, argv);
  // Wall time: the peer runs as a child process.
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours (goal: at least 5):\n");
  vkbbench::ratio(rep, "obabel -h over mkHydrogens after the read", "PeerObabel/real_time", "OursBuild/real_time", ">= 5");
  vkbbench::ratio(rep, "obabel -h over read and mkHydrogens", "PeerObabel/real_time", "OursReadAndBuild/real_time", ">= 5");
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
