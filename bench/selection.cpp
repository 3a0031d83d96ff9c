// The selection language and the slot operations behind the negation and
// the index-array subset of a selection, on a synthetic tree of one million
// atoms (100 molecules x 1000 residues x 10 atoms), against a plain loop
// that only visits every atom. Prints each time and its ratio to that
// loop; the targets are absolute (at most 100 ms each) and nothing here
// fails a build.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/objects/model/select.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/model/seltree.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"

namespace {

const int kNamed = 10;  // the slot standing for a named selection

void buildTree() {
  static const char* const names[] = {"n", "ca", "c", "o", "cb", "cg", "cd", "ce", "nz", "h"};
  std::vector<seltree::Mol> mols;
  for (int m = 0; m < 100; m++) {
    seltree::Mol mol{"m", {}};
    for (int r = 1; r <= 1000; r++) mol.residues.push_back(seltree::Res{"lys", r, {std::begin(names), std::end(names)}});
    mols.push_back(mol);
  }
  seltree::addObject("big", 3, mols);
}

// Each iteration is one command line: temporary slots start at 29.
void resetSlots() { sh->tmpAtomSlot = sh->tmpVarSlot = VK_TMP_SLOT_START; }

void VisitEveryAtom(benchmark::State& state) {
  for (auto _ : state) {
    unsigned long sum = 0;
    for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) sum += a->selMask;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(VisitEveryAtom)->Unit(benchmark::kMillisecond);

void SelectRangeAndNames(benchmark::State& state) {
  for (auto _ : state) {
    resetSlots();
    char text[] = "a_*.*/10:900/ca,cb";
    int slot = 0;
    if (!vkSelect(text, &slot)) state.SkipWithError("selection failed");
    benchmark::DoNotOptimize(slot);
  }
}
BENCHMARK(SelectRangeAndNames)->Unit(benchmark::kMillisecond);

// !as: the named selection copied into a temporary slot and inverted there.
void NegateNamedSelection(benchmark::State& state) {
  for (auto _ : state) {
    resetSlots();
    int slot = sh->tmpAtomSlot--;
    a_copy(slot, kNamed);
    invSlat(slot);
    benchmark::DoNotOptimize(slot);
  }
}
BENCHMARK(NegateNamedSelection)->Unit(benchmark::kMillisecond);

// as[{...}]: a fresh slot marked with the members' elements (atoms in
// order, one ascending pass) and their ancestors, then propagated.
void IndexArrayOfSelection(benchmark::State& state) {
  std::vector<int> members;
  for (int k = 1; k <= 180000; k += 7) members.push_back(k);
  for (auto _ : state) {
    resetSlots();
    int slot = sh->tmpAtomSlot--;
    zcslat(slot);
    unsigned bit = 1u << slot;
    size_t m = 0;
    int e = 0;
    for (S_AT* a = fnNextAtom(nullptr, kNamed); a && m < members.size(); a = fnNextAtom(a, kNamed)) {
      if (++e != members[m]) continue;
      a->selMask |= bit;
      a->re->selMask |= bit;
      a->re->ml->selMask |= bit;
      a->re->ml->ob->selMask |= bit;
      m++;
    }
    sh->slotLevel[slot] = sh->slotLevel[kNamed];
    a_propagate(sh->slotLevel[slot], slot);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(IndexArrayOfSelection)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string home;
  if (!vkbbench::startShell("selection", &home)) return 1;
  buildTree();
  // The named selection: residues 10 to 900 of every molecule, atoms ca and cb.
  char text[] = "a_*.*/10:900/ca,cb";
  int slot = 0;
  if (!vkSelect(text, &slot)) return 1;
  a_copy(kNamed, slot);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  double peer = rep.time("VisitEveryAtom") / 1e6;
  std::printf("\nOn %d atoms, against a loop that visits every atom (%.2f ms):\n", n_slat_up(4, kNamed) ? 1000000 : 0, peer);
  for (const char* name : {"SelectRangeAndNames", "NegateNamedSelection", "IndexArrayOfSelection"}) {
    double t = rep.time(name) / 1e6;
    std::printf("  %-24s %8.2f ms  %6.1f x the loop   (target <= 100 ms)\n", name, t, peer > 0 ? t / peer : 0);
  }
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
