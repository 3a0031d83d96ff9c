// The interaction lists (mksfli) of 4JSV (python3-pdbfixer, 22,194 atoms)
// and of 1ubi (python3-prody-tests, 683 atoms) with the terms at their
// start values (vw, 14, hb, el): the cost per atom of the large object
// over that of the small one (goal: at most 1.5). Each atom gets an
// internal-coordinate record of its own, as in the tests: bonded partners
// as extra bonds, 1-3 and 1-4 partners from the bonds, small charges and
// the residues as charge groups.
//
// Then the neighbour search alone on 4JSV, built on the cube grid against
// the counting-sort grid the lists used before: both sort the atoms into
// cells of edge vwCutoff, pack what the pair test reads and count the pairs
// within the cut-off over the 27 neighbouring cells (goal: the cube's time
// over the counting sort's not clearly above 1, else the lists should keep
// the counting sort).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/cube.h"
#include "engine/forcefield/energy/pairlists.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkshell.h"

namespace {

const char* k1ubi = "/usr/lib/python3/dist-packages/prody/tests/datafiles/pdb1ubi.pdb";
const char* k1ubiPackage = "python3-prody-tests";

struct Prepared {
  S_OB* ob = nullptr;
  long long atoms = 0;
  std::vector<S_VK> records;
  std::vector<std::vector<S_AT*>> near;
};
Prepared big, small;
double cutoff = 7.5;

bool inList(S_AT* const* list, const S_AT* a) {
  for (; list && *list; ++list)
    if (*list == a) return true;
  return false;
}

// Records for every atom of the object just read.
bool prepare(Prepared& p) {
  p.ob = sh->cuob;
  if (!p.ob) return false;
  std::vector<S_AT*> all;
  for (S_AT* a = obFirstAtom(p.ob); a; a = a->next) all.push_back(a);
  p.atoms = static_cast<long long>(all.size());
  p.records.assign(all.size(), S_VK{});
  p.near.assign(2 * all.size(), {});
  for (size_t k = 0; k < all.size(); ++k) {
    S_AT* a = all[k];
    a->vk = &p.records[k];
    a->vk->c2 = a->nb;
    std::set<S_AT*> one, two;
    for (int m = 0; a->nb && a->nb[m]; ++m)
      for (int t = 0; a->nb[m]->nb && a->nb[m]->nb[t]; ++t)
        if (a->nb[m]->nb[t] != a) one.insert(a->nb[m]->nb[t]);
    for (S_AT* o : one)
      for (int t = 0; o->nb && o->nb[t]; ++t)
        if (o->nb[t] != a && !one.count(o->nb[t]) && !inList(a->nb, o->nb[t])) two.insert(o->nb[t]);
    p.near[2 * k].assign(one.begin(), one.end());
    p.near[2 * k].push_back(nullptr);
    p.near[2 * k + 1].assign(two.begin(), two.end());
    p.near[2 * k + 1].push_back(nullptr);
    a->vk->ex13 = p.near[2 * k].data();
    a->vk->ex14 = p.near[2 * k + 1].data();
    a->vk->chargeCopy = static_cast<float>(static_cast<int>(k % 5) - 2) * 0.1f;
    a->vk->auxLink = a->re->firstAtom;
  }
  return true;
}

void lists(benchmark::State& state, Prepared& p) {
  sh->cuob = p.ob;
  for (auto _ : state)
    if (!mksfli(0, 0, 0)) state.SkipWithError("mksfli failed");
  state.counters["atoms"] = static_cast<double>(p.atoms);
}
void Lists4JSV(benchmark::State& state) { lists(state, big); }
void Lists1UBI(benchmark::State& state) { lists(state, small); }
BENCHMARK(Lists4JSV)->Unit(benchmark::kMillisecond);
BENCHMARK(Lists1UBI)->Unit(benchmark::kMicrosecond);

// What both searches read of an atom.
struct Slot {
  double x, y, z;
  int num;
};

// The pairs within the cut-off over the cells of the packed slots.
long long countPairs(const std::vector<Slot>& slot, const std::vector<int>& start, const int* n,
                     const std::vector<int>& cellOfAtom, const std::vector<S_AT*>& atoms) {
  const double c2 = cutoff * cutoff;
  long long pairs = 0;
  for (size_t i = 0; i < atoms.size(); ++i) {
    const int c = cellOfAtom[i];
    const int cx = c % n[0], cy = c / n[0] % n[1], cz = c / n[0] / n[1];
    const S_AT* a = atoms[i];
    for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, n[2] - 1); ++z)
      for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, n[1] - 1); ++y) {
        const int row = n[0] * (y + n[1] * z);
        const Slot* s = slot.data() + start[static_cast<size_t>(row + std::max(cx - 1, 0))];
        const Slot* e = slot.data() + start[static_cast<size_t>(row + std::min(cx + 1, n[0] - 1) + 1)];
        for (; s < e; ++s) {
          if (s->num >= static_cast<int>(i)) continue;
          const double dx = a->x - s->x, dy = a->y - s->y, dz = a->z - s->z;
          pairs += dx * dx + dy * dy + dz * dz < c2;
        }
      }
  }
  return pairs;
}

std::vector<S_AT*> chainOf(const S_OB* ob) {
  std::vector<S_AT*> atoms;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) atoms.push_back(a);
  return atoms;
}

long long cubePairs = 0, sortPairs = 0;

void CubeSearch4JSV(benchmark::State& state) {
  const std::vector<S_AT*> atoms = chainOf(big.ob);
  for (size_t k = 0; k < atoms.size(); ++k) atoms[k]->vk->scratchIndex = static_cast<intptr_t>(k);
  std::vector<Slot> slot;
  std::vector<int> start, cellOfAtom(atoms.size());
  for (auto _ : state) {
    S_CUBE g;
    if (!cubeGrid(big.ob, static_cast<float>(cutoff), &g)) {
      state.SkipWithError("cube failed");
      break;
    }
    const long long cells = static_cast<long long>(g.n[0]) * g.n[1] * g.n[2];
    start.assign(static_cast<size_t>(cells) + 1, 0);
    slot.clear();
    for (long long c = 0; c < cells; ++c) {
      void* const* cell = g.cells + c * g.natcb;
      start[static_cast<size_t>(c)] = static_cast<int>(slot.size());
      for (long long k = 1; k <= cubeCount(cell); ++k) {
        const S_AT* a = static_cast<const S_AT*>(cell[k]);
        const int num = static_cast<int>(a->vk->scratchIndex);
        slot.push_back({a->x, a->y, a->z, num});
        cellOfAtom[static_cast<size_t>(num)] = static_cast<int>(c);
      }
    }
    start[static_cast<size_t>(cells)] = static_cast<int>(slot.size());
    bfree(g.cells);
    cubePairs = countPairs(slot, start, g.n, cellOfAtom, atoms);
    benchmark::DoNotOptimize(cubePairs);
  }
  state.counters["pairs"] = static_cast<double>(cubePairs);
}
BENCHMARK(CubeSearch4JSV)->Unit(benchmark::kMillisecond);

// The counting sort: one pass to count the atoms of each cell, one to
// place them.
void CountingSort4JSV(benchmark::State& state) {
  const std::vector<S_AT*> atoms = chainOf(big.ob);
  std::vector<Slot> slot(atoms.size());
  std::vector<int> start, cellOfAtom(atoms.size()), fill;
  for (auto _ : state) {
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const S_AT* a : atoms) {
      const double p[3] = {a->x, a->y, a->z};
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    }
    int n[3];
    for (int k = 0; k < 3; ++k) n[k] = static_cast<int>(std::floor((hi[k] - lo[k]) / cutoff)) + 1;
    const long long cells = static_cast<long long>(n[0]) * n[1] * n[2];
    start.assign(static_cast<size_t>(cells) + 1, 0);
    for (size_t i = 0; i < atoms.size(); ++i) {
      const S_AT* a = atoms[i];
      const double p[3] = {a->x, a->y, a->z};
      int c[3];
      for (int k = 0; k < 3; ++k) c[k] = std::min(static_cast<int>((p[k] - lo[k]) / cutoff), n[k] - 1);
      cellOfAtom[i] = c[0] + n[0] * (c[1] + n[1] * c[2]);
      ++start[static_cast<size_t>(cellOfAtom[i]) + 1];
    }
    for (long long c = 0; c < cells; ++c) start[static_cast<size_t>(c) + 1] += start[static_cast<size_t>(c)];
    fill.assign(start.begin(), start.end() - 1);
    for (size_t i = 0; i < atoms.size(); ++i)
      slot[static_cast<size_t>(fill[static_cast<size_t>(cellOfAtom[i])]++)] = {atoms[i]->x, atoms[i]->y, atoms[i]->z,
                                                                              static_cast<int>(i)};
    sortPairs = countPairs(slot, start, n, cellOfAtom, atoms);
    benchmark::DoNotOptimize(sortPairs);
  }
  state.counters["pairs"] = static_cast<double>(sortPairs);
}
BENCHMARK(CountingSort4JSV)->Unit(benchmark::kMillisecond);

// The molecules are not mutually transparent (bit 0 of their flags), as
// the energy commands leave them with l_intraMolVW off.
bool readObject(const char* path, const char* name, Prepared& p) {
  if (!rd_pdb(path, 0, name, PDB_DELETE, nullptr) || !prepare(p)) return false;
  for (S_ML* ml = p.ob->firstMol; ml; ml = ml->next) ml->flags &= ~1u;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  vkbbench::requireData(k1ubi, k1ubiPackage);
  if (!vkbbench::startShell("interaction_lists")) return 1;
  vkbbench::silence(true);
  if (vknolb(1, 0) || !readObject(vkbbench::k4jsv, "big", big) || !readObject(k1ubi, "small", small)) return 1;
  setEnergyTerms("vw,14,hb,el,to,ss", TERMS_RESET);
  int type = 0;
  const S_VADB* v = static_cast<const S_VADB*>(fnimnaValue("vwCutoff", &type));
  cutoff = v ? v->value : 7.5;
  benchmark::Initialize(&argc, argv);
  // Single-threaded work on both sides: CPU time.
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  const double perBig = rep.time("Lists4JSV") / static_cast<double>(big.atoms);
  const double perSmall = rep.time("Lists1UBI") / static_cast<double>(small.atoms);
  if (perBig > 0 && perSmall > 0) {
    std::printf("\nmksfli per atom: 4JSV %.0f ns (%lld atoms), 1ubi %.0f ns (%lld atoms)\n", perBig, big.atoms, perSmall,
                small.atoms);
    std::printf("  %-44s %8.2f   (target <= 1.5)\n", "4JSV per atom over 1ubi per atom", perBig / perSmall);
  }
  if (cubePairs || sortPairs)
    std::printf("\nPairs within %.1f A: cube %lld, counting sort %lld (goal: equal)\n", cutoff, cubePairs, sortPairs);
  vkbbench::ratio(rep, "cube over counting sort (neighbour search)", "CubeSearch4JSV", "CountingSort4JSV",
                  "not clearly above 1");
  benchmark::Shutdown();
  sh->cuob = big.ob;
  freeSfli();
  for (Prepared* p : {&big, &small})
    for (S_AT* a = obFirstAtom(p->ob); a; a = a->next) a->vk = nullptr;
  return 0;
}
