// Bond lists of read objects (mkboli) and bonding by distance (make bond
// a_obj., mkBondAuto) on synthetic one-molecule objects of 2,000 and
// 20,000 atoms (alanine residues on a lattice). The target: the time per
// atom of the larger object within 1.3 times that of the smaller.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/build/bondlists.h"
#include "engine/objects/model/select.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/commands/bondcmd.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"

namespace {

S_OB* objects[2];
int slots[2];
const int kAtoms[2] = {2000, 20000};

void installRadii() {
  free(sh->vwty);
  sh->vwty = NNEW0(S_VWTY, 4);
  sh->vwty[1].rvw = 1.7;
  sh->vwty[2].rvw = 1.5;
  sh->vwty[3].rvw = 1.5;
  sh->nvwty = 4;
  for (int i = 1; i < 4; i++) sh->atomCodes[i].vdwType = static_cast<int16_t>(i);
}

// One molecule of alanines n, ca, c, o, cb; residue r sits on a lattice,
// 4.2 A along the chain (the next "n" 2.2 A from the "c") and 6 A across,
// so every atom has the same neighbourhood in the small and the large
// object (the small one is one layer, the large one ten); atoms of one
// residue are about 1.45 A apart.
S_OB* build(const char* name, int atoms) {
  static const char* const names[] = {"n", "ca", "c", "o", "cb"};
  seltree::Mol mol{"m", {}};
  int residues = atoms / 5;
  for (int r = 1; r <= residues; r++) mol.residues.push_back(seltree::Res{"ala", r, {std::begin(names), std::end(names)}});
  S_OB* ob = seltree::addObject(name, 1, {mol});
  const double off[5][3] = {{0, 0, 0}, {1.45, 0, 0}, {2.0, 1.35, 0}, {1.45, 2.45, 0}, {1.9, -0.6, 1.3}};
  int k = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next, k++) {
    int r = k / 5, i = k % 5;
    a->x = (r % 20) * 4.2 + off[i][0];
    a->y = (r / 20 % 20) * 6.0 + off[i][1];
    a->z = (r / 400) * 6.0 + off[i][2];
    a->code = &sh->atomCodes[a->name[0] == 'n' ? 2 : a->name[0] == 'o' ? 3 : 1];
  }
  return ob;
}

// Every atom of the object without bonds, as a freshly read object.
void dropBonds(S_OB* ob) {
  static S_AT* none[1] = {nullptr};
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    a->nb = none;
    a->bondCodes = 0;
  }
}

void MkboliPerAtom(benchmark::State& state) {
  S_OB* ob = objects[state.range(0)];
  for (auto _ : state)
    if (!mkboli(ob, 4, nullptr)) state.SkipWithError("mkboli failed");
}
BENCHMARK(MkboliPerAtom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void MakeBondObjectPerAtom(benchmark::State& state) {
  int which = static_cast<int>(state.range(0));
  S_OB* ob = objects[which];
  for (auto _ : state) {
    state.PauseTiming();
    dropBonds(ob);
    state.ResumeTiming();
    benchmark::DoNotOptimize(mkBondAuto(slots[which], BF_ALL | BF_MUTE));
  }
}
BENCHMARK(MakeBondObjectPerAtom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("bonding")) return 1;
  installRadii();
  objects[0] = build("small", kAtoms[0]);
  objects[1] = build("large", kAtoms[1]);
  char small[] = "a_small.", large[] = "a_large.";
  if (!vkSelect(small, &slots[0])) return 1;
  if (!vkSelect(large, &slots[1])) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nTime per atom, %d against %d atoms:\n", kAtoms[1], kAtoms[0]);
  for (const char* name : {"MkboliPerAtom", "MakeBondObjectPerAtom"}) {
    double a = rep.time(std::string(name) + "/1") / kAtoms[1], b = rep.time(std::string(name) + "/0") / kAtoms[0];
    if (a > 0 && b > 0) std::printf("  %-28s %8.2f   (target <= 1.3)\n", name, a / b);
  }
  return 0;
}
