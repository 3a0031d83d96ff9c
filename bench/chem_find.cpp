// find molecule in list mode with pre-screening: a few probes searched
// through the command loop in the SMILES of rdkit-data's first_5K.smi
// (a string array read once), against the peer program obabel's SMARTS
// filter "-s" over the same file, started as a child process in the same
// run (wall time on both sides; target: at least the peer's pace). The
// hits of both are printed: the engine compares element codes, bond codes
// as written (the file is in Kekule form) and topological distances, the
// peer SMARTS on its perceived aromaticity, so counts may differ.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/util/vkalloc.h"

namespace {

// Probes that read alike in both dialects: heteroatoms and chain carbons.
const char* const kProbes[] = {"S(=O)(=O)N", "C(=O)N", "C#N", "C1CCCCC1", "OCCO"};
const int kCount = int(sizeof kProbes / sizeof *kProbes);

std::string home, smilesFile;
long long ourHits[kCount], peerHits[kCount];

using vkbbench::run;

long long intOut() {
  int type = 0;
  S_VAII* v = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  return v && type == WD_INTEGER ? v->value : -1;
}

void Ours(benchmark::State& state, int k) {
  const std::string command = std::string("find molecule \"") + kProbes[k] + "\" S_first5k\n";
  for (auto _ : state) {
    if (!run(command)) state.SkipWithError("find molecule failed");
    ourHits[k] = intOut();
  }
}

// The peer as a user runs it: the file filtered by the SMARTS, the hits
// written as SMILES (counted here from its output).
void Peer(benchmark::State& state, int k) {
  const std::string command = "obabel \"" + smilesFile + "\" -s \"" + kProbes[k] + "\" -osmi 2>/dev/null";
  for (auto _ : state) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
      state.SkipWithError("obabel did not start");
      break;
    }
    long long lines = 0;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, p))
      if (std::strchr(buffer, '\n')) lines++;
    pclose(p);
    peerHits[k] = lines;
  }
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  vkbbench::requireData("/usr/bin/obabel", "openbabel");
  if (!vkbbench::startShell("chem_find", &home)) return 1;
  vkbbench::silence(true);
  // The SMILES column alone, for both sides.
  smilesFile = home + "/first5k.smi";
  {
    std::ofstream out(smilesFile);
    for (const std::string& s : readSmilesColumn(kFirst5K)) out << s << "\n";
  }
  if (!run("read sarray \"" + smilesFile + "\" name=\"S_first5k\"\nmnSolutions = 100000\n")) return 1;
  for (int k = 0; k < kCount; k++) {
    benchmark::RegisterBenchmark((std::string("Ours/") + kProbes[k]).c_str(), Ours, k)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("Peer/") + kProbes[k]).c_str(), Peer, k)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nfind molecule over first_5K.smi against obabel -s (peer time / ours, goal >= 1):\n");
  double ours = 0, peer = 0;
  for (int k = 0; k < kCount; k++) {
    // Runs timed in real time carry the suffix in their names.
    const std::string p = kProbes[k], a = "Ours/" + p + "/real_time", b = "Peer/" + p + "/real_time";
    vkbbench::ratio(rep, p, b, a, ">= 1");
    std::printf("    hits: ours %lld, peer %lld\n", ourHits[k], peerHits[k]);
    ours += rep.time(a);
    peer += rep.time(b);
  }
  if (ours > 0 && peer > 0) std::printf("All probes together: %.2f (goal >= 1)\n", peer / ours);
  return 0;
}
