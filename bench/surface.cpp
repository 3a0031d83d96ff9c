// Accessible surface of ubiquitin (1ubi of python3-prody-tests, its 602
// protein atoms, probe 1.4 A): vksfac against freesasa's Shrake-Rupley
// (Debian freesasa, its library on one thread) with the same spheres (our
// hydration radii) and the same number of points per atom, at our default
// accuracy (234 points) and at 988 points, in the same run. Ours includes
// its neighbour grid and writes the atoms' and residues' areas and the sf
// and en terms; the peer's call gets coordinates and radii ready-made.
// Goal: the peer's time over ours at least 1.
#include <benchmark/benchmark.h>

#include <freesasa.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/nbtypes.h"
#include "engine/forcefield/energy/surface.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknolb
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM

namespace {

const char* const kUbiquitin = "/usr/lib/python3/dist-packages/prody/tests/datafiles/pdb1ubi.pdb";
const char* const kUbiquitinPackage = "python3-prody-tests";
const int kSlot = 20;
const double kProbe = 1.4;

std::vector<double> xyz, radii;  // the protein atoms for the peer
double ours[9], peers[9];        // totals by accuracy

// The entry read with its protein atoms in kSlot and their spheres copied
// for the peer; false when it cannot be read.
bool readEntry() {
  if (vknolb(1, 0) || !rd_pdb(kUbiquitin, 0, "ubi", PDB_DELETE, nullptr) || !sh->cuob) return false;
  zcslat(kSlot);
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (!std::strcmp(a->re->name, "hoh") || !sfType(a)) continue;
    a->selMask |= 1u << kSlot;
    xyz.insert(xyz.end(), {a->x, a->y, a->z});
    radii.push_back(sh->hdty[sfType(a)].radius);
  }
  for (S_TERM* t = sh->terms; t->code && t->code[0]; t++)
    if (!std::strcmp(t->code, "sf") || !std::strcmp(t->code, "en")) t->active = 1;
  return radii.size() == 602;
}

void Ours(benchmark::State& state) {
  const int accuracy = static_cast<int>(state.range(0));
  setSettingInteger("surfaceAccuracy", accuracy);
  double total = 0;
  for (auto _ : state) {
    if (!vksfac(kSlot, kSlot, &total, 0)) {
      state.SkipWithError("vksfac failed");
      return;
    }
    benchmark::DoNotOptimize(total);
  }
  ours[accuracy] = total;
  state.counters["area"] = total;
}
BENCHMARK(Ours)->Arg(3)->Arg(6)->Unit(benchmark::kMicrosecond);

void Peer(benchmark::State& state) {
  const int accuracy = static_cast<int>(state.range(0));
  freesasa_parameters p = freesasa_default_parameters;
  p.alg = FREESASA_SHRAKE_RUPLEY;
  p.probe_radius = kProbe;
  p.shrake_rupley_n_points = accuracy == 3 ? 234 : 988;
  p.n_threads = 1;
  freesasa_set_verbosity(FREESASA_V_SILENT);
  double total = 0;
  for (auto _ : state) {
    freesasa_result* r = freesasa_calc_coord(xyz.data(), radii.data(), static_cast<int>(radii.size()), &p);
    if (!r) {
      state.SkipWithError("freesasa failed");
      return;
    }
    total = r->total;
    freesasa_result_free(r);
    benchmark::DoNotOptimize(total);
  }
  peers[accuracy] = total;
  state.counters["area"] = total;
}
BENCHMARK(Peer)->Arg(3)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kUbiquitin, kUbiquitinPackage);
  std::string home;
  if (!vkbbench::startShell("surface", &home)) return 1;
  vkbbench::silence(true);
  if (!readEntry()) {
    std::fprintf(stderr, "%s: cannot read its protein atoms\n", kUbiquitin);
    return 1;
  }
  setSettingReal("waterRadius", kProbe);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "1ubi, 234 points per atom", "Peer/3", "Ours/3", ">= 1");
  vkbbench::ratio(rep, "1ubi, 988 points per atom", "Peer/6", "Ours/6", ">= 1");
  for (int k : {3, 6})
    if (ours[k] > 0 && peers[k] > 0)
      std::printf("total area at %d points: ours %.2f, the peer's %.2f\n", k == 3 ? 234 : 988, ours[k], peers[k]);
  benchmark::Shutdown();
  const std::string rm = "rm -rf '" + home + "'";
  return std::system(rm.c_str()) != 0;
}
