// Sphere on 4JSV (python3-pdbfixer): the atoms within 5 A of the first 100
// residues of chain A (numbered 1385 to 1484 in the entry), searched inside their object (Sphere(as r)), against
// scipy's cKDTree.query_ball_point over the same atoms, timed inside
// python (tree and queries, not the start or the file reading); and the
// same selection through a target selection (Sphere(as as r)), the sphere
// search through its grid of cubes. Prints the peer's time over ours for
// both forms (goal at least 1) and the target form's milliseconds (goal at
// most 100); beside them the bond-angle table and the principal moments of
// the whole entry (goal at most 100 ms each).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"

namespace {

using vkbbench::k4jsv;
std::string home;

void ours(benchmark::State& state, const char* command) {
  for (auto _ : state)
    if (!vkbbench::run(command)) {
      state.SkipWithError("Sphere failed");
      return;
    }
}

void OursInObject(benchmark::State& s) { ours(s, "as_bench = Sphere(a_x.a/1385:1484 5.)\n"); }
void OursTarget(benchmark::State& s) { ours(s, "as_bench = Sphere(a_x.a/1385:1484 a_x.//* 5.)\n"); }
void AngleTable(benchmark::State& s) { ours(s, "T_bench = Angle(a_x. table)\n"); }
void Moments(benchmark::State& s) { ours(s, "R_bench = Moment(a_x.)\n"); }

void Peer(benchmark::State& state) {
  const std::string script = home + "/sphere.py";
  std::ofstream(script) << "import time, numpy as np\n"
                           "from scipy.spatial import cKDTree\n"
                           "xyz, src = [], []\n"
                           "for l in open('"
                        << k4jsv
                        << "'):\n"
                           "    if l.startswith(('ATOM', 'HETATM')):\n"
                           "        p = [float(l[30:38]), float(l[38:46]), float(l[46:54])]\n"
                           "        xyz.append(p)\n"
                           "        if l[21] == 'A' and 1385 <= int(l[22:26]) <= 1484: src.append(p)\n"
                           "x, s = np.array(xyz), np.array(src)\n"
                           "t = time.perf_counter()\n"
                           "hits = set()\n"
                           "for h in cKDTree(x).query_ball_point(s, 5.0): hits.update(h)\n"
                           "print('SECONDS %.9f' % (time.perf_counter() - t))\n"
                           "print('ATOMS', len(hits))\n";
  vkbbench::timePeer(state, "/usr/bin/python3 '" + script + "'", "the peer failed (python3-scipy)");
}

BENCHMARK(OursInObject)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursTarget)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Peer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(AngleTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Moments)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(k4jsv, vkbbench::k4jsvPackage);
  if (!vkbbench::startShell("sphere_functions", &home)) return 1;
  vkbbench::silence(false);
  if (vknolb(1, 0)) return 1;
  std::ifstream entry(k4jsv);
  std::stringstream text;
  text << entry.rdbuf();
  std::ofstream(home + "/x.pdb") << text.str();
  const std::string read = "read pdb \"" + home + "/x.pdb\" mute\nl_info=no\nl_warn=no\n";
  if (!vkbbench::run(read) || !vkbbench::objectNamed("x")) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "4JSV A/1385:1484 within 5 A, in its object", "Peer/iterations:5/manual_time",
                  "OursInObject/real_time", ">= 1");
  vkbbench::ratio(rep, "4JSV A/1385:1484 within 5 A, target form", "Peer/iterations:5/manual_time",
                  "OursTarget/real_time", ">= 1");
  if (double t = rep.time("OursTarget/real_time"); t > 0)
    std::printf("  %-44s %8.2f ms (target <= 100)\n", "4JSV A/1385:1484 within 5 A, target form", t / 1e6);
  if (double t = rep.time("AngleTable/real_time"); t > 0)
    std::printf("  %-44s %8.2f ms (target <= 100)\n", "Angle(a_4JSV. table)", t / 1e6);
  if (double t = rep.time("Moments/real_time"); t > 0)
    std::printf("  %-44s %8.2f ms (target <= 100)\n", "Moment(a_4JSV.)", t / 1e6);
  benchmark::Shutdown();
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple | KF_all);
  deleteShell();
  return 0;
}
