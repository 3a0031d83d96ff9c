// The van der Waals interaction lists (mksfli) of 4JSV (python3-pdbfixer,
// 22,194 atoms) at the cut-off vwCutoff against gemmi's NeighborSearch with
// ContactSearch over the same atoms and cut-off: no symmetry mates, every
// pair once, bonded and 1-3 pairs left out on both sides by the same test
// on our bond lists, distances cut in double precision on both sides. Each atom gets an internal-coordinate record of its
// own here (the lists' heads live there; no tree, no bodies), so every pair
// is a candidate. Prints both pair counts and the peer's CPU time over
// ours (goal: at least 1, and equal counts).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include <gemmi/contact.hpp>
#include <gemmi/neighbor.hpp>
#include <gemmi/pdb.hpp>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/pairlists.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace {

using vkbbench::k4jsv;

double cutoff = 0;
const double kSlack = 0.001;  // A
std::vector<S_AT*> atoms;             // our atoms in chain order
std::vector<S_VK> records;            // their internal-coordinate records
std::vector<std::vector<S_AT*>> oneThree;  // null-terminated 1-3 partners
gemmi::Structure peer;
long long ourPairs = 0, peerPairs = 0;

bool bonded(const S_AT* a, const S_AT* b) {
  for (int i = 0; a->nb && a->nb[i]; ++i)
    if (a->nb[i] == b) return true;
  return false;
}
// The exclusion both sides apply: bonded or sharing a bonded atom.
bool excluded(const S_AT* a, const S_AT* b) {
  if (bonded(a, b)) return true;
  for (int i = 0; a->nb && a->nb[i]; ++i)
    if (bonded(a->nb[i], b)) return true;
  return false;
}

long long countOurs() {
  long long n = 0;
  for (S_AT* a : atoms)
    for (void** r = static_cast<void**>(a->vk->vwList); r && r[0]; r += 2)
      n += static_cast<S_AT*>(r[1])->vk->scratchIndex - static_cast<S_AT*>(r[0])->vk->scratchIndex + 1;
  return n;
}

void Ours4JSV(benchmark::State& state) {
  for (auto _ : state)
    if (!mksfli(0, 0, 0)) state.SkipWithError("mksfli failed");
  ourPairs = countOurs();
  state.counters["pairs"] = static_cast<double>(ourPairs);
}
BENCHMARK(Ours4JSV)->Unit(benchmark::kMillisecond);

void Peer4JSV(benchmark::State& state) {
  gemmi::Model& model = peer.models[0];
  long long n = 0;
  for (auto _ : state) {
    // The peer compares single-precision distances: it searches a little
    // wider and the pairs are cut at the cut-off in double precision, as
    // ours are.
    gemmi::NeighborSearch ns(model, gemmi::UnitCell(), cutoff + kSlack);
    ns.populate();
    gemmi::ContactSearch cs(static_cast<float>(cutoff + kSlack));
    cs.ignore = gemmi::ContactSearch::Ignore::Nothing;
    n = 0;
    const double cut2 = cutoff * cutoff;
    cs.for_each_contact(ns, [&](const gemmi::CRA& a, const gemmi::CRA& b, int, float) {
      if (a.atom->pos.dist_sq(b.atom->pos) < cut2 &&
          !excluded(atoms[static_cast<size_t>(a.atom->serial)], atoms[static_cast<size_t>(b.atom->serial)]))
        ++n;
    });
    benchmark::DoNotOptimize(n);
  }
  peerPairs = n;
  state.counters["pairs"] = static_cast<double>(n);
}
BENCHMARK(Peer4JSV)->Unit(benchmark::kMillisecond);

long long key(double x, double y, double z) {
  auto k = [](double v) { return static_cast<long long>(std::lround(v * 1000)) & 0x1FFFFF; };
  return k(x) << 42 | k(y) << 21 | k(z);
}

// Our records for every atom, and the peer's atoms numbered as ours (their
// serial field) through their coordinates; false when an atom has no twin.
bool prepare() {
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) atoms.push_back(a);
  records.assign(atoms.size(), S_VK{});
  oneThree.resize(atoms.size());
  std::unordered_map<long long, int> place;
  for (size_t i = 0; i < atoms.size(); ++i) {
    S_AT* a = atoms[i];
    a->vk = &records[i];
    a->vk->c2 = a->nb;  // bonded partners
    for (int k = 0; a->nb && a->nb[k]; ++k)
      for (int m = 0; a->nb[k]->nb && a->nb[k]->nb[m]; ++m)
        if (a->nb[k]->nb[m] != a) oneThree[i].push_back(a->nb[k]->nb[m]);
    oneThree[i].push_back(nullptr);
    a->vk->ex13 = oneThree[i].data();
    place[key(a->x, a->y, a->z)] = static_cast<int>(i);
  }
  peer = gemmi::read_pdb_file(k4jsv);
  gemmi::Model& model = peer.models[0];
  size_t matched = 0;
  for (gemmi::Chain& c : model.chains)
    for (gemmi::Residue& r : c.residues)
      for (gemmi::Atom& at : r.atoms) {
        auto it = place.find(key(at.pos.x, at.pos.y, at.pos.z));
        if (it == place.end()) return false;
        at.serial = it->second;
        ++matched;
      }
  return matched == atoms.size();
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  if (!vkbbench::startShell("pairlist")) return 1;
  vkbbench::silence(true);
  if (vknolb(1, 0) || !rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr)) return 1;
  if (!prepare()) {
    std::fprintf(stderr, "the peer's atoms are not ours\n");
    return 1;
  }
  setEnergyTerms("vw", TERMS_RESET);
  // The molecules are not mutually transparent (bit 0 of their flags), as
  // the energy commands leave them with l_intraMolVW off.
  for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next) ml->flags &= ~1u;
  int type = 0;
  const S_VADB* v = static_cast<const S_VADB*>(fnimnaValue("vwCutoff", &type));
  cutoff = v ? v->value : 7.5;
  benchmark::Initialize(&argc, argv);
  // Both sides run on one thread: CPU time.
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPairs within %.1f A, bonded and 1-3 pairs left out: ours %lld, the peer's %lld (goal: equal)\n", cutoff,
              ourPairs, peerPairs);
  std::printf("The peer's time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "4JSV van der Waals lists (22,194 atoms)", "Peer4JSV", "Ours4JSV", ">= 1");
  benchmark::Shutdown();
  freeSfli();
  return 0;
}
