// set bfactor, set occupancy and set charge with a real array of one value
// per atom over an object of a million atoms (333,334 three-atom waters),
// each against a plain loop writing the same floats into the atom records
// in the same run (target: the command at most twice the loop).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/model/seltree.h"

namespace {

const int kWaters = 333334;  // 1,000,002 atoms

S_OB* big = nullptr;
int nAtoms = 0;
S_VADBAY* values = nullptr;

void buildObject() {
  seltree::Mol water{"w", {}};
  water.residues.reserve(static_cast<size_t>(kWaters));
  for (int r = 1; r <= kWaters; r++)
    water.residues.push_back(seltree::Res{"hoh", r % 30000, {"o", "h1", "h2"}, 11, 'W'});
  big = seltree::addObject("big", 1, {water});
  nAtoms = vkbbench::atomsOf(big);
}

// The real array R_v of one value per atom, filled outside the engine.
bool makeArray() {
  int index = -1;
  if (!mkshva("R_v", WD_RARRAY, &index) || index < 0) return false;
  values = &sh->vadbay[index];
  free(values->pt);
  values->pt = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(nAtoms)));
  if (!values->pt) return false;
  values->size = nAtoms;
  for (int k = 0; k < nAtoms; k++) values->pt[k] = (k % 1000) / 1000.0;
  return true;
}

// The selection variable of all atoms, made once so that the commands
// timed do not parse the selection text.
bool makeSelection() { return vkbbench::run("as_all = a_big.*\n"); }

void Command(benchmark::State& state, const char* line) {
  for (auto _ : state)
    if (!vkbbench::run(line)) state.SkipWithError(line);
}

void SetBfactor(benchmark::State& state) { Command(state, "set bfactor as_all R_v\n"); }
void SetOccupancy(benchmark::State& state) { Command(state, "set occupancy as_all R_v\n"); }
void SetCharge(benchmark::State& state) { Command(state, "set charge as_all R_v\n"); }

// The peer: the same floats written into the same field of every atom.
template <typename Field>
void Loop(benchmark::State& state, Field field) {
  for (auto _ : state) {
    int k = 0;
    for (S_AT* a = obFirstAtom(big); a; a = a->next) field(a) = static_cast<float>(values->pt[k++]);
    benchmark::DoNotOptimize(k);
    benchmark::ClobberMemory();
  }
}

void LoopBfactor(benchmark::State& state) { Loop(state, [](S_AT* a) -> float& { return a->bfac; }); }
void LoopOccupancy(benchmark::State& state) { Loop(state, [](S_AT* a) -> float& { return a->occ; }); }
void LoopCharge(benchmark::State& state) { Loop(state, [](S_AT* a) -> float& { return a->charge; }); }

BENCHMARK(SetBfactor)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(LoopBfactor)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(SetOccupancy)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(LoopOccupancy)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(SetCharge)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(LoopCharge)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string home;
  if (!vkbbench::startShell("setvalues", &home)) return 1;
  vkbbench::silence(false);
  buildObject();
  if (!makeArray() || !makeSelection()) {
    std::fprintf(stderr, "could not make the array or the selection\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe command against the plain loop over %d atoms (target: at most 2):\n", nAtoms);
  for (const char* f : {"Bfactor", "Occupancy", "Charge"}) {
    const std::string set = std::string("Set") + f + "/iterations:20";
    const std::string loop = std::string("Loop") + f + "/iterations:20";
    vkbbench::ratio(rep, std::string("set ") + f + " / loop", set, loop, "<= 2");
  }
  benchmark::Shutdown();
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
