// make map potential of the 1ejg model density (written by the map reader
// tests' corpus script; P21, 90 x 40 x 48) onto a 0.5 A Cartesian box
// larger than its cell, by interpolation, against gemmi's trilinear
// interpolate_values of the map expanded to its full cell at the same
// points (a /usr/bin/python3 child timing its own call) in the same run;
// the smoothing form on the same box beside it. Both sums of the box are
// printed, and the peer's time over ours (no goal is set: the peer
// interpolates once per point, ours once per operator, twice in P21).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/sourcedir.h"

namespace {

std::string home;
const char* const kBox = "{-4.,-3.,-5.,44.,21.,27.} 0.5";

const char* const kPeer =
    "import sys, time\n"
    "import numpy as np\n"
    "import gemmi\n"
    "m = gemmi.read_ccp4_map(sys.argv[1])\n"
    "m.setup(float('nan'))\n"
    "f = [int(v) for v in sys.argv[2:5]]\n"
    "n = [int(v) for v in sys.argv[5:8]]\n"
    "s = float(sys.argv[8])\n"
    "a = np.zeros((n[0], n[1], n[2]), dtype=np.float32)\n"
    "tr = gemmi.Transform(gemmi.Mat33([[s, 0, 0], [0, s, 0], [0, 0, s]]), gemmi.Vec3(f[0] * s, f[1] * s, f[2] * s))\n"
    "t = time.perf_counter()\n"
    "m.grid.interpolate_values(a, tr, order=2)\n"
    "print('SECONDS %.9f' % (time.perf_counter() - t))\n"
    "print('SUM %.9g' % a.astype(np.float64).sum())\n";

S_VAMP* mapNamed(const char* name) {
  int type = 0;
  void* v = fnimnaValue(name, &type);
  return type == WD_MAP ? static_cast<S_VAMP*>(v) : nullptr;
}

int32_t word(const S_VAMP* m, int w) {
  int32_t v;
  std::memcpy(&v, static_cast<const char*>(m->fi) + 4 * w, 4);
  return v;
}

double sumOf(const char* name) {
  const S_VAMP* m = mapNamed(name);
  if (!m) return 0;
  const long long n = 1LL * word(m, 0) * word(m, 1) * word(m, 2);
  double s = 0;
  for (long long i = 0; i < n; i++) s += m->grid[i];
  return s;
}

void ours(benchmark::State& state, const char* option, const char* name) {
  const std::string command =
      std::string("make map potential m_1ejg_calc ") + kBox + " " + option + " name=\"" + name + "\"";
  for (auto _ : state)
    if (!vkbbench::run(command) || !mapNamed(name)) state.SkipWithError(command.c_str());
}
void OursInterpolated(benchmark::State& s) { ours(s, "", "m_box"); }
void OursSmoothed(benchmark::State& s) { ours(s, "smooth", "m_smooth"); }
BENCHMARK(OursInterpolated)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursSmoothed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

double peerSum = 0;

// One python process per iteration; the time is taken inside it around
// the interpolation alone.
void PeerGemmi(benchmark::State& state) {
  const S_VAMP* m = mapNamed("m_box");
  if (!m) {
    state.SkipWithError("no box to match");
    return;
  }
  float step;
  std::memcpy(&step, static_cast<const char*>(m->fi) + 4 * 25, 4);
  char args[256];
  std::snprintf(args, sizeof args, " %d %d %d %d %d %d %.9g", word(m, 4), word(m, 5), word(m, 6), word(m, 0),
                word(m, 1), word(m, 2), step);
  const std::string command = "/usr/bin/python3 " + home + "/peer.py " + home + "/1ejg_calc.ccp4" + args;
  vkbbench::timePeer(state, command, "the peer needs python3-gemmi",
                     [](const char* line) { std::sscanf(line, "SUM %lf", &peerSum); });
}
BENCHMARK(PeerGemmi)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

bool prepare() {
  const std::string corpus =
      "/usr/bin/python3 '" + testsource::sourceDir() + "/tests/engine/maps/ccp4corpus.py' '" + home + "'";
  if (std::system(corpus.c_str()) != 0) {
    std::fprintf(stderr, "the 1ejg map needs python3-gemmi and python3-prody-tests\n");
    return false;
  }
  FILE* f = std::fopen((home + "/peer.py").c_str(), "w");
  if (!f) return false;
  std::fputs(kPeer, f);
  std::fclose(f);
  return vkbbench::run("read map \"" + home + "/1ejg_calc.ccp4\"") && mapNamed("m_1ejg_calc");
}

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("mapresample", &home)) return 1;
  vkbbench::silence(true);
  if (!prepare()) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nsum of the box: ours %.6g, gemmi %.6g\n", sumOf("m_box"), peerSum);
  std::printf("The peer's time over ours:\n");
  vkbbench::ratio(rep, "gemmi interpolate_values over ours", "PeerGemmi/iterations:5/manual_time",
                  "OursInterpolated/real_time", "none");
  return 0;
}
