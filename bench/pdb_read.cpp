// Reading PDB entries against the peer gemmi (read_pdb_file): 4JSV of
// python3-pdbfixer (22,194 atoms) into one object, and the ten models of
// 1s40 of theseus-examples (decompressed here first) as one object with a
// stack, against the peer reading all models. Prints the peer's CPU time
// over ours for both (goal: at least 1); --benchmark_repetitions=N takes
// medians. Then generated files of 2,000 to 100,000 small models read with
// "all" (one object per model) and "all stack": the time per model should
// stay flat as the count grows (the deletion of the objects between runs
// is not timed: each object deleted looks for links into it in all others).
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
std::string home;    // the shell's private home

// Every object deleted, the chain renumbered once at the end.
void clearObjects() {
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple | KF_all);
  countObject();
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

// A file of n models of one alanine (five atoms) each, made once per count.
std::string manyModels(int n) {
  std::string path = home + "/models" + std::to_string(n) + ".pdb";
  if (FILE* probe = std::fopen(path.c_str(), "r")) {
    std::fclose(probe);
    return path;
  }
  static const char* const atoms[] = {
      "ATOM      1  N   ALA A   1      11.104   6.134  -6.504  1.00  0.00           N\n",
      "ATOM      2  CA  ALA A   1      11.639   6.071  -5.147  1.00  0.00           C\n",
      "ATOM      3  C   ALA A   1      13.149   6.200  -5.195  1.00  0.00           C\n",
      "ATOM      4  O   ALA A   1      13.716   6.975  -5.961  1.00  0.00           O\n",
      "ATOM      5  CB  ALA A   1      11.227   4.778  -4.447  1.00  0.00           C\n"};
  FILE* f = std::fopen(path.c_str(), "w");
  for (int m = 1; f && m <= n; m++) {
    std::fprintf(f, "MODEL     %4d\n", m);
    for (const char* a : atoms) std::fputs(a, f);
    std::fputs("ENDMDL\n", f);
  }
  if (f) std::fputs("END\n", f);
  if (!f || std::fclose(f) != 0) return std::string();
  return path;
}

void readModels(benchmark::State& state, const char* how) {
  int n = static_cast<int>(state.range(0));
  std::string path = manyModels(n);
  std::string command = "read pdb \"" + path + "\" " + how + " delete\n";
  for (auto _ : state) {
    if (path.empty() || !oecmbf(msncpy(command.c_str(), -1), 0) || !vkEnterLoop(0) || !sh->lastObject)
      state.SkipWithError("read failed");
    state.PauseTiming();
    clearObjects();
    state.ResumeTiming();
  }
  state.counters["per_model"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

void OursModelsAll(benchmark::State& state) { readModels(state, "all"); }
BENCHMARK(OursModelsAll)->Arg(2000)->Arg(8000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void OursModelsStack(benchmark::State& state) { readModels(state, "all stack"); }
BENCHMARK(OursModelsStack)->Arg(2000)->Arg(8000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// 1s40 decompressed into the private home; false when it is missing.
bool unpack() {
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
  if (!vkbbench::startShell("pdb_read", &home) || !unpack()) return 1;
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
