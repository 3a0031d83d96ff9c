// The skin (solvent-excluded) surface area of 2hhb without its waters
// (4,558 atoms, emboss-test) through `show area skin`, against PyMOL's
// solvent-excluded surface (Debian pymol, `pymol -cq` running
// tools/forcefield/peer_ses.py, one thread) of the same spheres: our type
// radii, probe 1.4, surface quality 1, the peer's area summed over its
// triangles, in the same run. Goals: the peer's time over ours at least 1,
// ours at most 3 s; 4JSV without waters (python3-pdbfixer) at most 1.3
// times 2hhb's time per atom; the peak memory of a build at most 200 MB.
// Both areas are printed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/sourcedir.h"

namespace {

struct Entry {
  const char* name;  // object name, from the file name
  std::string file;  // the entry without its waters
  int atoms = 0;     // atoms with a van der Waals type
  double area = 0;
  int triangles = 0;
  double seconds = 0;   // one build, the last run
  double peakMb = 0;    // the process's peak resident size during the build
  double growthMb = 0;  // that peak above the size before the build
};

Entry hhb{"2hhb", "", 0, 0, 0, 0, 0, 0}, jsv{"4jsv", "", 0, 0, 0, 0, 0, 0};
std::string home;

// The skin base radius of the area mode (Rvw, no expansion), 0 without a
// type: such atoms take no part.
double typeRadius(const S_AT* a) {
  const int t = a->code ? a->code->vdwType : 0;
  if (t <= 0 || t >= sh->nvwty || !sh->vwty || !sh->vwty[t].defined) return 0;
  return sh->vwty[t].rvw;
}

// Writes "x y z r" of the object's typed atoms for the peer; their count.
int writeSpheres(const S_OB* ob, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return 0;
  int n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    const double r = typeRadius(a);
    if (r <= 0) continue;
    std::fprintf(f, "%.4f %.4f %.4f %.4f\n", a->x, a->y, a->z, r);
    n++;
  }
  std::fclose(f);
  return n;
}

// Resident sizes from /proc/self/status, in MB.
double statusMb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string k = std::string(key) + ":";
  while (std::getline(in, line))
    if (line.compare(0, k.size(), k) == 0) return std::atof(line.c_str() + k.size()) / 1024.0;
  return 0;
}

// Lets the kernel count the peak resident size afresh.
void resetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5\n";
}

void Ours(benchmark::State& state, Entry* e) {
  const std::string command = std::string("show area skin a_") + e->name + ". a_" + e->name + ".\n";
  for (auto _ : state) {
    const double before = statusMb("VmRSS");
    resetPeak();
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = vkbbench::run(command);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    e->peakMb = statusMb("VmHWM");
    e->growthMb = e->peakMb - before;
    e->area = settingReal("r_out", 0);
    e->triangles = static_cast<int>(settingInteger("i_out", 0));
    if (!ok || e->area <= 0) {
      e->area = e->peakMb = e->growthMb = 0;
      e->triangles = 0;
      state.SkipWithError("show area skin failed");
      return;
    }
    e->seconds = s;
    state.SetIterationTime(s);
  }
  state.counters["atoms"] = e->atoms;
  state.counters["area"] = e->area;
  state.counters["triangles"] = e->triangles;
  state.counters["peak_MB"] = e->peakMb;
}

void OursSkinArea2hhb(benchmark::State& state) { Ours(state, &hhb); }
BENCHMARK(OursSkinArea2hhb)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void OursSkinArea4jsv(benchmark::State& state) { Ours(state, &jsv); }
BENCHMARK(OursSkinArea4jsv)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

double peerArea = 0;
int peerTriangles = 0;

// The peer's build of the same spheres; its own clock around the surface.
void PeerSes2hhb(benchmark::State& state) {
  const std::string spheres = home + "/2hhb.xyzr";
  const std::string command = "cd '" + home + "' && env PATH=/usr/bin:/bin HOME='" + home +
                              "' OMP_NUM_THREADS=1 pymol -cq '" + testsource::sourceDir() +
                              "/tools/forcefield/peer_ses.py' -- '" + spheres + "' 1 1.4 2>&1";
  vkbbench::timePeer(
      state, command, "no peer (pymol)",
      [](const char* line) { std::sscanf(line, "peer-ses %*f %lf %d", &peerArea, &peerTriangles); }, "peer-ses %lf");
  state.counters["area"] = peerArea;
  state.counters["triangles"] = peerTriangles;
}
BENCHMARK(PeerSes2hhb)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Reads the entry without waters; false when it cannot.
bool load(Entry* e, const char* source) {
  e->file = home + "/" + e->name + ".pdb";
  if (!vkbbench::withoutWaters(source, e->file)) return false;
  if (!vkbbench::run("read pdb \"" + e->file + "\" mute\n")) return false;
  S_OB* ob = vkbbench::objectNamed(e->name);
  if (!ob) return false;
  e->atoms = writeSpheres(ob, home + "/" + e->name + ".xyzr");
  return e->atoms > 0;
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k2hhb, vkbbench::k2hhbPackage);
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  if (!vkbbench::startShell("skin", &home)) return 1;
  vkbbench::silence(true);
  setSettingReal("waterRadius", 1.4);
  if (!load(&hhb, vkbbench::k2hhb) || !load(&jsv, vkbbench::k4jsv)) {
    std::fprintf(stderr, "cannot read the entries without waters\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\n2hhb: %d atoms, ours %.1f A^2 (%d triangles), the peer %.1f A^2 (%d triangles)\n", hhb.atoms,
              hhb.area, hhb.triangles, peerArea, peerTriangles);
  std::printf("4JSV: %d atoms, ours %.1f A^2 (%d triangles)\n", jsv.atoms, jsv.area, jsv.triangles);
  vkbbench::ratio(rep, "2hhb skin area: the peer's time over ours", "PeerSes2hhb/iterations:1/manual_time",
                  "OursSkinArea2hhb/iterations:3/manual_time", "at least 1");
  if (hhb.seconds > 0)
    std::printf("  %-44s %8.2f   (target at most 3 s)\n", "2hhb skin area, seconds", hhb.seconds);
  if (hhb.seconds > 0 && jsv.seconds > 0)
    std::printf("  %-44s %8.2f   (target at most 1.3)\n", "4JSV time per atom over 2hhb's",
                (jsv.seconds / jsv.atoms) / (hhb.seconds / hhb.atoms));
  for (const Entry* e : {&hhb, &jsv})
    if (e->peakMb > 0)
      std::printf("  %-44s %8.1f   (target at most 200 MB; %.1f MB above the size before)\n",
                  (std::string(e->name) + " peak resident size, MB").c_str(), e->peakMb, e->growthMb);
  benchmark::Shutdown();
  return 0;
}
