// The dot surface's accessible area: show area surface of 2hhb without its
// waters (emboss-test) at surfaceAccuracy 3 (234 points on the largest
// atom) against freesasa's Shrake-Rupley (Debian freesasa, its library on
// one thread) with the same spheres (our van der Waals type radii, probe
// 1.4) and 234 points per atom, in the same run. Ours runs the whole
// command; the peer's call gets coordinates and radii ready-made.
// Goal: the peer's time over ours at least 0.5.
#include <benchmark/benchmark.h>

#include <freesasa.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace {

std::string home;
std::vector<double> xyz, radii;  // the typed atoms for the peer
double oursArea = 0, peerArea = 0;

void Ours(benchmark::State& state) {
  for (auto _ : state) {
    if (!vkbbench::run("show area surface a_2hhb. a_2hhb. mute\n")) {
      state.SkipWithError("show area surface failed");
      return;
    }
    oursArea = settingReal("r_out", 0);
  }
  state.counters["area"] = oursArea;
}
BENCHMARK(Ours)->Unit(benchmark::kMillisecond);

void Peer(benchmark::State& state) {
  freesasa_parameters p = freesasa_default_parameters;
  p.alg = FREESASA_SHRAKE_RUPLEY;
  p.probe_radius = 1.4;
  p.shrake_rupley_n_points = 234;
  p.n_threads = 1;
  freesasa_set_verbosity(FREESASA_V_SILENT);
  for (auto _ : state) {
    freesasa_result* r = freesasa_calc_coord(xyz.data(), radii.data(), static_cast<int>(radii.size()), &p);
    if (!r) {
      state.SkipWithError("freesasa failed");
      return;
    }
    peerArea = r->total;
    freesasa_result_free(r);
  }
  state.counters["area"] = peerArea;
}
BENCHMARK(Peer)->Unit(benchmark::kMillisecond);

// Reads 2hhb without waters and copies the spheres of its typed atoms.
bool load() {
  const std::string file = home + "/2hhb.pdb";
  if (!vkbbench::withoutWaters(vkbbench::k2hhb, file)) return false;
  if (!vkbbench::run("read pdb \"" + file + "\" mute\n")) return false;
  S_OB* ob = vkbbench::objectNamed("2hhb");
  if (!ob) return false;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    const int t = a->code ? a->code->vdwType : 0;
    if (t <= 0 || t >= sh->nvwty || !(a->selMask & 1u)) continue;
    xyz.insert(xyz.end(), {a->x, a->y, a->z});
    radii.push_back(sh->vwty[t].rvw);
  }
  return !radii.empty();
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k2hhb, vkbbench::k2hhbPackage);
  if (!vkbbench::startShell("dots", &home)) return 1;
  vkbbench::silence(true);
  setSettingReal("vwExpand", 1.4);
  setSettingInteger("surfaceAccuracy", 3);
  if (!load()) {
    std::fprintf(stderr, "cannot read 2hhb without waters\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\n2hhb: %zu atoms, ours %.1f A^2, the peer's %.1f A^2\n", radii.size(), oursArea, peerArea);
  vkbbench::ratio(rep, "2hhb dot surface area: the peer's time over ours", "Peer", "Ours", "at least 0.5");
  benchmark::Shutdown();
  const std::string rm = "rm -rf '" + home + "'";
  return std::system(rm.c_str()) != 0;
}
