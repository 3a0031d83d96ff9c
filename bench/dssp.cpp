// Secondary structure from backbone hydrogen bonds on 4JSV of
// python3-pdbfixer (2,757 residues): rd_pdb and mkdssp together against
// Debian's mkdssp (package dssp) on the same file, run as a child whose
// CPU time comes from wait4 (its start and file reading included, as ours
// include the read); and mkdssp alone. All times are CPU seconds. Prints
// the peer's time over ours (goal at least 5) and the assignment's
// milliseconds (goal at most 50).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/sequence/analysis/dssp.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"

namespace {

using vkbbench::k4jsv;
std::string home;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

void clearObjects() {
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple | KF_all);
  countObject();
}

void OursReadAssign(benchmark::State& state) {
  for (auto _ : state) {
    const double start = cpuSeconds();
    if (!rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr) || !sh->lastObject || !mkdssp(sh->lastObject, 1, 0)) {
      state.SkipWithError("read or assignment failed");
      return;
    }
    state.SetIterationTime(cpuSeconds() - start);
    clearObjects();
  }
}

void OursAssign(benchmark::State& state) {
  if (!rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr) || !sh->lastObject) {
    state.SkipWithError("read failed");
    return;
  }
  S_OB* ob = sh->lastObject;
  for (auto _ : state) {
    const double start = cpuSeconds();
    if (!mkdssp(ob, 1, 0)) {
      state.SkipWithError("assignment failed");
      return;
    }
    state.SetIterationTime(cpuSeconds() - start);
  }
  clearObjects();
}

void Peer(benchmark::State& state) {
  const std::string out = home + "/4JSV.dssp";
  for (auto _ : state) {
    const vkbbench::PeerChild c = vkbbench::spawnPeer({"mkdssp", "--output-format", "dssp", k4jsv, out});
    if (!c.ok) {
      state.SkipWithError("mkdssp failed (scripts/setup installs it with dssp)");
      return;
    }
    state.SetIterationTime(c.seconds);
  }
}

BENCHMARK(OursReadAssign)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(OursAssign)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Peer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(k4jsv, vkbbench::k4jsvPackage);
  vkbbench::requireProgram("/usr/bin/mkdssp", "dssp");
  if (!vkbbench::startShell("dssp", &home)) return 1;
  vkbbench::silence(false);
  // The residue library loads once per shell: not part of any read.
  if (vknolb(1, 0)) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours (goal: at least 5):\n");
  vkbbench::ratio(rep, "4JSV read and assigned", "Peer/iterations:3/manual_time", "OursReadAssign/iterations:10/manual_time", ">= 5");
  if (double t = rep.time("OursAssign/iterations:20/manual_time"); t > 0)
    std::printf("  %-44s %8.2f ms (target <= 50)\n", "4JSV assignment alone", t / 1e6);
  benchmark::Shutdown();
  clearObjects();
  deleteShell();
  return 0;
}
