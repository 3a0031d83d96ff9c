// Structural alignment of chains A and B of 4JSV (python3-pdbfixer, 1,058
// residues each), the entry read twice as objects x and y: the default
// align (3D-guided alignment and the alignment-guided superposition)
// against Debian's TMalign (package tm-align) on the same two chains
// written to their own files, run as a child whose CPU time comes from
// wait4 (its start, file reading and a shell that sends its listing to a
// file included); and align heavy, the
// window method. All times are CPU seconds. Prints the peer's time over
// ours (goal at least 1) and the heavy run's seconds (goal at most 2).
#include <benchmark/benchmark.h>
#include <time.h>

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

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The ATOM records of one chain as a file of their own.
bool writeChain(char chain, const std::string& path) {
  std::ifstream in(k4jsv);
  std::ofstream out(path);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, 4, "ATOM") == 0 && line.size() > 21 && line[21] == chain) out << line << "\n";
  out << "END\n";
  return static_cast<bool>(out);
}

void timeCommand(benchmark::State& state, const char* command) {
  for (auto _ : state) {
    const double start = cpuSeconds();
    if (!vkbbench::run(command)) {
      state.SkipWithError("align failed");
      return;
    }
    state.SetIterationTime(cpuSeconds() - start);
  }
}

void OursAlign(benchmark::State& state) { timeCommand(state, "align a_x.a a_y.b\n"); }
void OursHeavy(benchmark::State& state) { timeCommand(state, "align a_x.a a_y.b heavy\n"); }

void Peer(benchmark::State& state) {
  for (auto _ : state) {
    const vkbbench::PeerChild c = vkbbench::spawnPeer(
        {"/bin/sh", "-c", "TMalign \"$0/chainA.pdb\" \"$0/chainB.pdb\" > \"$0/tmalign.txt\"", home});
    if (!c.ok) {
      state.SkipWithError("TMalign failed (install tm-align)");
      return;
    }
    state.SetIterationTime(c.seconds);
  }
}

BENCHMARK(OursAlign)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OursHeavy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Peer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(k4jsv, vkbbench::k4jsvPackage);
  vkbbench::requireProgram("/usr/bin/TMalign", "tm-align");
  if (!vkbbench::startShell("align3d", &home)) return 1;
  vkbbench::silence(false);
  if (vknolb(1, 0)) return 1;
  if (!writeChain('A', home + "/chainA.pdb") || !writeChain('B', home + "/chainB.pdb")) return 1;
  std::ifstream entry(k4jsv);
  std::stringstream text;
  text << entry.rdbuf();
  for (const char* name : {"x", "y"}) std::ofstream(home + "/" + name + ".pdb") << text.str();
  const std::string read = "read pdb \"" + home + "/x.pdb\" mute\nread pdb \"" + home +
                           "/y.pdb\" mute\nl_info=no\nl_warn=no\n";
  if (!vkbbench::run(read) || !vkbbench::objectNamed("x") || !vkbbench::objectNamed("y")) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "4JSV A on B, default align", "Peer/iterations:2/manual_time",
                  "OursAlign/iterations:3/manual_time", ">= 1");
  if (double t = rep.time("OursHeavy/iterations:3/manual_time"); t > 0)
    std::printf("  %-44s %8.2f s (target <= 2)\n", "4JSV A on B, align heavy", t / 1e9);
  benchmark::Shutdown();
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple | KF_all);
  deleteShell();
  return 0;
}
