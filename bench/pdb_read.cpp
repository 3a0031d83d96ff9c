// Reading PDB entries against the peer gemmi (read_pdb_file): 4JSV of
// python3-pdbfixer (22,194 atoms) into one object (and, alone, the bond
// repair the read gives its hetero groups), and the ten models of
// 1s40 of theseus-examples (decompressed here first) as one object with a
// stack, against the peer reading all models. Prints the peer's CPU time
// over ours for both (goal: at least 1); --benchmark_repetitions=N takes
// medians. Then generated files of 2,000 to 100,000 small models read with
// "all" (one object per model) and "all stack": the time per model should
// stay flat as the count grows (the deletion of the objects between runs
// is not timed: each object deleted looks for links into it in all others).
// End to end: the console vkb (beside the bench folder) run as a child on
// a script that reads 4JSV and ends, against the peer as its users run it,
// bench_gemmi_peer (a program of its own over gemmi's headers, none of our
// code, beside this one) reading 4JSV and exiting; the children's wall and
// CPU times and peak resident sizes are compared. A script that reads 4JSV
// ten times under one name, each read replacing the object of the one
// before, runs against the peer reading it ten times in one process.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gemmi/pdb.hpp>

#include "bench/benchdata.h"
#include "bench/childruns.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "chem/shell/bondrepair.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace {

using vkbbench::Child;
using vkbbench::median;
using vkbbench::runChild;
using vkbbench::Samples;
using vkbbench::startLauncher;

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

// The same read replacing the object of the last one: its deletion is
// part of the time.
void OursReplace4JSV(benchmark::State& state) {
  if (!rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr)) state.SkipWithError("read failed");
  for (auto _ : state)
    if (!rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr) || sh->firstObject != sh->lastObject)
      state.SkipWithError("read failed");
  clearObjects();
}
BENCHMARK(OursReplace4JSV)->Unit(benchmark::kMillisecond);

// The bond-order repair the read gives 4JSV's hetero groups (ADP and the
// MgF3 groups: bonds from the geometry, then the Kekule form), over the
// object one read made (goal: well under the read itself, and below 1 s).
void OursHetRepair4JSV(benchmark::State& state) {
  if (!rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr)) state.SkipWithError("read failed");
  std::vector<S_ML*> het;
  for (S_ML* ml = sh->lastObject ? sh->lastObject->firstMol : nullptr; ml; ml = ml->next)
    if (ml->firstRes && ml->firstRes->marks >= 16) het.push_back(ml);
  if (het.empty()) state.SkipWithError("no hetero group bonded by distance");
  for (auto _ : state)
    for (S_ML* ml : het) {
      chemical_fixBonds(ml, 1, FB_AMBIGUOUS | FB_TYPES | FB_RESIDUES);
      chemical_arom2keckule(ml);
    }
  state.counters["groups"] = static_cast<double>(het.size());
  clearObjects();
}
BENCHMARK(OursHetRepair4JSV)->Unit(benchmark::kMillisecond);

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

// The end-to-end row.
std::string peerProgram;  // bench_gemmi_peer beside this program, or empty
std::string console;      // the console program, or empty when it is missing
std::string scripts[3];   // the console's scripts: nothing, one read, ten reads
// Reads in the last script: each after the first replaces the one before.
const int kReads = 10;

Samples peerOne, peerTen, quitRuns, readRuns, tenRuns;

// Each round runs the peer child and the three console scripts in turn,
// so load on the machine falls on all of them alike.
void EndToEnd4JSV(benchmark::State& state) {
  if (console.empty() || peerProgram.empty()) {
    state.SkipWithError("the console vkb or bench_gemmi_peer is not built");
    return;
  }
  // Single runs of a script move by a third between rounds on a shared
  // machine; 31 rounds keep the medians of a difference of two scripts
  // (the replacing read) within a few per cent.
  const int rounds = 31;
  for (auto _ : state) {
    double total = 0;
    for (int k = 0; k < rounds; k++) {
      Child peer = runChild({peerProgram, "pdb", k4jsv});
      Child peer10 = runChild({peerProgram, "pdb", k4jsv, std::to_string(kReads)});
      Child quit = runChild({console, scripts[0]});
      Child read = runChild({console, scripts[1]});
      Child ten = runChild({console, scripts[2]});
      if (peer.cpu < 0 || peer10.cpu < 0 || quit.cpu < 0 || read.cpu < 0 || ten.cpu < 0) {
        state.SkipWithError("a child failed");
        return;
      }
      peerOne.add(peer);
      peerTen.add(peer10);
      quitRuns.add(quit);
      readRuns.add(read);
      tenRuns.add(ten);
      total += read.cpu;
    }
    state.SetIterationTime(total / rounds);
  }
}
BENCHMARK(EndToEnd4JSV)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Prints the medians and ratios of the end-to-end row when it ran.
void endToEndLines() {
  if (readRuns.cpu.empty()) return;
  std::printf("\nEnd to end, medians of %zu rounds of child processes\n", readRuns.cpu.size());
  std::printf("  peer:  %s\n  input: %s\n", peerProgram.c_str(), k4jsv);
  vkbbench::printSampleHeading(34);
  auto row = [](const std::string& what, const Samples& s) { vkbbench::printSampleRow(34, what, s); };
  row("peer, one read and exit", peerOne);
  row("console, no read", quitRuns);
  row("console, one read and exit", readRuns);
  std::string tens = std::to_string(kReads) + " reads, peer";
  row(tens.c_str(), peerTen);
  tens = std::to_string(kReads) + " replacing reads, console";
  row(tens.c_str(), tenRuns);
  auto ratio = [](const char* what, double a, double b, const char* target) {
    if (a > 0 && b > 0) std::printf("  %-44s %8.2f   (target %s)\n", what, a / b, target);
  };
  ratio("4JSV read and exit, peer over ours (CPU)", median(peerOne.cpu), median(readRuns.cpu), ">= 1");
  ratio("4JSV read and exit, peer over ours (wall)", median(peerOne.wall), median(readRuns.wall), ">= 1");
  ratio("4JSV ten reads, peer over ours (CPU)", median(peerTen.cpu), median(tenRuns.cpu), ">= 1");
  ratio("4JSV ten reads, peer over ours (wall)", median(peerTen.wall), median(tenRuns.wall), ">= 1");
  ratio("4JSV peak memory, ours over peer", median(readRuns.peak), median(peerOne.peak), "<= 2");
  // What a read adds to a run against what replacing adds: a replacement
  // counts the deletion of the old object besides the read.
  double replacement = (median(tenRuns.cpu) - median(readRuns.cpu)) / (kReads - 1);
  if (replacement > 0)
    ratio("4JSV read over replacement (CPU)", median(readRuns.cpu) - median(quitRuns.cpu), replacement, "informative");
}

// The console beside the bench folder and the scripts it runs; the
// console is left empty when it is not built.
bool prepareEndToEnd() {
  console = vkbbench::besideBench("../vkb");
  peerProgram = vkbbench::besideBench("bench_gemmi_peer");
  const std::string read = std::string("read pdb \"") + k4jsv + "\" name=\"e2e\" delete\n";
  std::string reads;
  for (int k = 0; k < kReads; k++) reads += read;
  const std::string texts[3] = {"", read, reads};
  for (int k = 0; k < 3; k++) {
    scripts[k] = home + "/e2e" + std::to_string(k) + ".vek";
    FILE* f = std::fopen(scripts[k].c_str(), "w");
    if (!f) return false;
    std::fputs(texts[k].c_str(), f);
    if (std::fclose(f) != 0) return false;
  }
  return true;
}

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
  if (!startLauncher()) return 1;
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  vkbbench::requireData(vkbbench::k1s40gz, vkbbench::k1s40gzPackage);
  if (!vkbbench::startShell("pdb_read", &home) || !unpack() || !prepareEndToEnd()) return 1;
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
  // In one warm process both reads land in pages freed before them, so the
  // replacing read is the read plus the old object's deletion: the row shows
  // that share. What replacing costs a console run is the end-to-end row.
  vkbbench::ratio(rep, "4JSV read over replacing read, one process", "Ours4JSV", "OursReplace4JSV", "informative");
  vkbbench::ratio(rep, "1s40, ten models as a stack", "Peer1s40", "OursStack1s40", ">= 1");
  endToEndLines();
  benchmark::Shutdown();
  clearObjects();
  deleteShell();
  vkbbench::stopLauncher();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
