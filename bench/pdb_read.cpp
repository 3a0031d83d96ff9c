// Reading PDB entries against the peer gemmi (read_pdb_file): 4JSV of
// python3-pdbfixer (22,194 atoms) into one object, and the ten models of
// 1s40 of theseus-examples (decompressed here first) as one object with a
// stack, against the peer reading all models. Prints the peer's CPU time
// over ours for both (goal: at least 1); --benchmark_repetitions=N takes
// medians.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include <gemmi/pdb.hpp>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/io/rdpdb.h"
#include "engine/objects/objtree.h"
#include "engine/shell/cmfile.h"
#include "engine/shell/cmloop.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/nametable.h"
#include "engine/shell/objloops.h"
#include "engine/shell/vkit.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/util/vkalloc.h"

namespace {

using vkbbench::k4jsv;
using vkbbench::k1s40gz;
std::string models;  // the decompressed 1s40

void clearObjects() {
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
}

void Ours4JSV(benchmark::State& state) {
  for (auto _ : state) {
    if (!rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr)) state.SkipWithError("read failed");
    state.PauseTiming();
    clearObjects();
    state.ResumeTiming();
  }
}
BENCHMARK(Ours4JSV)->Unit(benchmark::kMillisecond);

void Peer4JSV(benchmark::State& state) {
  for (auto _ : state) {
    gemmi::Structure st = gemmi::read_pdb_file(k4jsv);
    benchmark::DoNotOptimize(st.models.size());
  }
}
BENCHMARK(Peer4JSV)->Unit(benchmark::kMillisecond);

void OursStack1s40(benchmark::State& state) {
  std::string command = "read pdb \"" + models + "\" all stack delete\n";
  for (auto _ : state) {
    if (!oecmbf(msncpy(command.c_str(), -1), 0) || !vkEnterLoop(0) || !sh->cuob || !sh->cuob->storedStack)
      state.SkipWithError("read failed");
    state.PauseTiming();
    clearObjects();
    state.ResumeTiming();
  }
}
BENCHMARK(OursStack1s40)->Unit(benchmark::kMillisecond);

void Peer1s40(benchmark::State& state) {
  for (auto _ : state) {
    gemmi::Structure st = gemmi::read_pdb_file(models);
    benchmark::DoNotOptimize(st.models.size());
  }
}
BENCHMARK(Peer1s40)->Unit(benchmark::kMillisecond);

// 1s40 decompressed into the private home; false when it is missing.
bool unpack(const std::string& home) {
  gzFile in = gzopen(k1s40gz, "rb");
  if (!in) return false;
  models = home + "/1s40.pdb";
  FILE* out = std::fopen(models.c_str(), "wb");
  char buffer[65536];
  int n = 0;
  while (out && (n = gzread(in, buffer, sizeof buffer)) > 0) std::fwrite(buffer, 1, static_cast<size_t>(n), out);
  gzclose(in);
  return out && std::fclose(out) == 0 && n == 0;
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  vkbbench::requireData(vkbbench::k1s40gz, vkbbench::k1s40gzPackage);
  std::string home;
  if (!vkbbench::startShell("pdb_read", &home) || !unpack(home)) return 1;
  vkbbench::silence(true);
  // The residue library loads once per shell: not part of any read.
  if (vknolb(1, 0)) return 1;
  benchmark::Initialize(&argc, argv);
  // Both sides read on one thread: CPU time, which other programs on the
  // machine disturb less than wall time.
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "4JSV (22,194 atoms)", "Peer4JSV", "Ours4JSV", ">= 1");
  vkbbench::ratio(rep, "1s40, ten models as a stack", "Peer1s40", "OursStack1s40", ">= 1");
  benchmark::Shutdown();
  clearObjects();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
