// Copy and deletion of a large Cartesian object: a protein chain of 300
// residues and one molecule of N waters, copied with cpObject and its
// waters then deleted through the delete command's atom path. Prints the
// time of each step at N = 100,000 (target: at most 1 s) and the cost of
// ten times N against N measured in the same run (target: at most 12).
// Also 4JSV of python3-pdbfixer read and deleted by the commands in the
// same run (target: deleting at most half of reading).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/objects/model/objcopy.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"

namespace {

const int kSmall = 100000, kLarge = 1000000;

S_OB* base = nullptr;
int baseWaters = 0;

// The source object for n waters, built once per n.
S_OB* source(int n) {
  if (base && baseWaters == n) return base;
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  static const char* const protein[] = {"n", "ca", "c", "o", "cb", "cg", "cd", "ce"};
  seltree::Mol chain{"a", {}};
  for (int r = 1; r <= 300; r++) chain.residues.push_back(seltree::Res{"lys", r, {std::begin(protein), std::end(protein)}});
  seltree::Mol water{"w", {}};
  water.residues.reserve(static_cast<size_t>(n));
  for (int r = 1; r <= n; r++) water.residues.push_back(seltree::Res{"hoh", r % 30000, {"o", "h1", "h2"}, 11, 'W'});
  base = seltree::addObject("base", 1, {chain, water});
  // Read objects carry slot 0 at every level.
  base->selMask |= 1;
  for (S_ML* ml = base->firstMol; ml; ml = ml->next) {
    ml->selMask |= 1;
    for (S_RE* re = ml->firstRes; re; re = re->next) re->selMask |= 1;
  }
  for (S_RE* re = base->firstMol->next->firstRes; re; re = re->next) {
    S_AT* o = re->firstAtom;
    seltree::bond(o, o->next);
    seltree::bond(o, o->next->next);
  }
  baseWaters = n;
  return base;
}

void runCommand(const char* text) {
  if (!oecmbf(msncpy(text, -1), 0) || !vkEnterLoop(0)) std::abort();
}

void Copy(benchmark::State& state) {
  S_OB* src = source(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    S_OB* copy = cpObject(src, nullptr, 1, "w2", 0, 0);
    if (!copy) state.SkipWithError("copy failed");
    state.PauseTiming();
    dtObject(copy, KF_simple);
    state.ResumeTiming();
  }
}
BENCHMARK(Copy)->Arg(kSmall)->Arg(kLarge)->Iterations(2)->Unit(benchmark::kMillisecond);

void DeleteWaters(benchmark::State& state) {
  S_OB* src = source(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    S_OB* copy = cpObject(src, nullptr, 1, "w2", 0, 0);
    if (!copy) state.SkipWithError("copy failed");
    state.ResumeTiming();
    runCommand("delete a_w2.w/*/*\n");
    state.PauseTiming();
    if (!copy->firstMol || copy->firstMol->next) state.SkipWithError("waters left");
    dtObject(copy, KF_simple);
    state.ResumeTiming();
  }
}
BENCHMARK(DeleteWaters)->Arg(kSmall)->Arg(kLarge)->Iterations(2)->Unit(benchmark::kMillisecond);

// 4JSV read and deleted through the commands, each timed apart in the
// same run: deleting an object should cost no more than half its reading.
// The shell holds nothing else, so that both read the entry's cost alone.
void emptyShell() {
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  base = nullptr;
  baseWaters = 0;
}

bool haveBig() {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (std::string(ob->name) == "big") return true;
  return false;
}

void Read4JSV(benchmark::State& state) {
  const std::string read = std::string("read pdb \"") + vkbbench::k4jsv + "\" name=\"big\"\n";
  emptyShell();
  for (auto _ : state) {
    runCommand(read.c_str());
    state.PauseTiming();
    if (!haveBig()) state.SkipWithError("read failed");
    runCommand("delete a_big.\n");
    state.ResumeTiming();
  }
}
BENCHMARK(Read4JSV)->Iterations(5)->Unit(benchmark::kMillisecond);

void Delete4JSV(benchmark::State& state) {
  const std::string read = std::string("read pdb \"") + vkbbench::k4jsv + "\" name=\"big\"\n";
  emptyShell();
  for (auto _ : state) {
    state.PauseTiming();
    runCommand(read.c_str());
    state.ResumeTiming();
    runCommand("delete a_big.\n");
    state.PauseTiming();
    if (haveBig()) state.SkipWithError("object left");
    state.ResumeTiming();
  }
}
BENCHMARK(Delete4JSV)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string home;
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  if (!vkbbench::startShell("objects", &home)) return 1;
  vkbbench::silence(false);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nAt N = %d waters (target: each step at most 1000 ms):\n", kSmall);
  for (const char* name : {"Copy", "DeleteWaters"}) {
    std::string run = std::string(name) + "/" + std::to_string(kSmall) + "/iterations:2";
    std::printf("  %-24s %8.1f ms\n", name, rep.time(run) / 1e6);
  }
  std::printf("Deleting 4JSV against reading it (target: at most 0.5):\n");
  vkbbench::ratio(rep, "delete / read", "Delete4JSV/iterations:5", "Read4JSV/iterations:5", "<= 0.5");
  std::printf("Ten times N against N, the N run as the peer:\n");
  for (const char* name : {"Copy", "DeleteWaters"}) {
    std::string small = std::string(name) + "/" + std::to_string(kSmall) + "/iterations:2";
    std::string large = std::string(name) + "/" + std::to_string(kLarge) + "/iterations:2";
    vkbbench::ratio(rep, std::string(name) + " at 10 N / at N", large, small, "<= 12");
  }
  benchmark::Shutdown();
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
