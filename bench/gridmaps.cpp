// The grid potential maps against the peer autogrid4 (Debian autogrid,
// run as a child by tools/forcefield/peer_gridmaps.py, which times it):
// make map potential "gh,gc,ge" (the maps m_gh, m_gc, m_gl in one pass and
// m_ge) over the receptor of 1hpv (pymol-data's tutorial file, the protein
// without the ligand and the waters) on the ligand's box widened by 2 A at
// 0.375 A, against autogrid4 making its C, S, H and electrostatic maps
// (and the desolvation map it always writes with them) on the same atoms
// and nodes. Prints the time per node and map of both and the peer's time
// over ours; goal at least 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "tests/sourcedir.h"

namespace {

const char kPdb[] = "/usr/share/pymol/data/tut/1hpv.pdb";
const int kMaps = 4;

std::string home, peerDir, command;
long long nodes = 0;
double peerSeconds = 0;

// The first line of what command printed, or "".
std::string firstLine(const std::string& shellCommand) {
  FILE* p = popen(shellCommand.c_str(), "r");
  if (!p) return "";
  char line[512] = "";
  if (!std::fgets(line, sizeof line, p)) line[0] = 0;
  pclose(p);
  return line;
}

// The least and largest value of the map variable name, into lo and hi.
bool range(const char* name, double* lo, double* hi) {
  int type = 0;
  const S_VAMP* m = static_cast<const S_VAMP*>(fnimnaValue(name, &type));
  if (type != WD_MAP || !m || !m->grid || nodes <= 0) return false;
  *lo = *hi = m->grid[0];
  for (long long i = 0; i < nodes; ++i) *lo = std::min<double>(*lo, m->grid[i]), *hi = std::max<double>(*hi, m->grid[i]);
  return true;
}

std::string script() { return "python3 '" + testsource::sourceDir() + "/tools/forcefield/peer_gridmaps.py'"; }

// The receptor, the PDBQT and the GPF of the peer, and our command on the
// same box; false when the data or the peer's script is missing.
bool prepare() {
  peerDir = home + "/peer";
  const std::string box = firstLine(script() + " prepare '" + kPdb + "' '" + peerDir + "'");
  double b[6], step = 0;
  int n[3];
  if (std::sscanf(box.c_str(), "box %lf %lf %lf %lf %lf %lf %lf %d %d %d", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5],
                  &step, &n[0], &n[1], &n[2]) != 10)
    return false;
  nodes = 1LL * n[0] * n[1] * n[2];
  char words[256];
  std::snprintf(words, sizeof words, "make map potential \"gh,gc,ge\" {%.4f,%.4f,%.4f,%.4f,%.4f,%.4f} %.3f\n", b[0],
                b[1], b[2], b[3], b[4], b[5], step);
  command = words;
  // The peer's nominal charges by element.
  return vkbbench::run("read pdb \"" + peerDir + "/receptor.pdb\" mute\n") && sh->cuob &&
         vkbbench::run("set charge a_*.//c* 0.1\nset charge a_*.//n* -0.3\nset charge a_*.//o* -0.4\n"
                       "set charge a_*.//s* -0.1\n");
}

void OursGridMaps(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!vkbbench::run(command)) state.SkipWithError("make map potential failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(OursGridMaps)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void PeerAutogrid(benchmark::State& state) {
  for (auto _ : state) {
    long long peerNodes = 0;
    int maps = 0;
    const std::string line = firstLine(script() + " run '" + peerDir + "' 3");
    if (std::sscanf(line.c_str(), "peer-autogrid %lf %lld %d", &peerSeconds, &peerNodes, &maps) != 3 ||
        peerNodes != nodes) {
      state.SkipWithError("no peer (autogrid4)");
      return;
    }
    state.SetIterationTime(peerSeconds);
  }
}
BENCHMARK(PeerAutogrid)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!vkbbench::startShell("gridmaps", &home)) return 1;
  vkbbench::silence(false);
  if (!prepare()) {
    std::fprintf(stderr, "missing %s (pymol-data) or the peer's script\n", kPdb);
    return 1;
  }
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  const double ours = rep.time("OursGridMaps/iterations:3/manual_time");
  const double peer = rep.time("PeerAutogrid/iterations:1/manual_time");
  const double per = static_cast<double>(nodes) * kMaps;
  if (ours > 0) std::printf("\nours: %.1f ns per node and map (%lld nodes, %d maps)\n", ours / per, nodes, kMaps);
  if (peer > 0) std::printf("peer: %.1f ns per node and map\n", peer / per);
  std::printf("receptor atoms: %d\n", vkbbench::atomsOf(sh->cuob));
  for (const char* name : {"m_gh", "m_gc", "m_gl", "m_ge"}) {
    double lo = 0, hi = 0;
    if (range(name, &lo, &hi)) std::printf("%s: %.3f to %.3f\n", name, lo, hi);
  }
  std::printf("The peer's time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "make map potential \"gh,gc,ge\" / autogrid4 C, S, H, e", "PeerAutogrid/iterations:1/manual_time",
                  "OursGridMaps/iterations:3/manual_time", ">= 1");
  benchmark::Shutdown();
  return 0;
}
