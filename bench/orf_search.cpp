// The six-frame search for open reading frames (frames of at least 30
// residues from ATG to a stop, DnaTranslate2 with 30) on a random sequence
// of 10,000,000 bases (a fixed seed), against EMBOSS getorf -find 1
// -minsize 90 on the same FASTA file.
//
// getorf is a child whose CPU time comes from wait4 (its start, reading of
// the file and writing of its frames to a file included); ours is this
// process's CPU time over the search and its result table, the sequence
// read before. The frames of both are counted as a check (getorf also
// lists frames that run off the sequence's ends). Prints getorf's time
// over ours (goal at least 1).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/functions/objects/dnatrans.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace {

const char* const kGetorf = "/usr/bin/getorf";
constexpr int kBases = 10000000;
constexpr unsigned kSeed = 20270101;

std::string home;
const S_VASE* dna = nullptr;
int ourFrames = -1;

using vkbbench::cpuSeconds;

// argv as a child with its standard output and errors on /dev/null.
vkbbench::PeerChild quietChild(const std::vector<std::string>& argv) { return vkbbench::spawnPeer(argv, true); }

// The random sequence as a FASTA file of 60 bases a line.
bool writeSequence(const std::string& path) {
  std::mt19937 random(kSeed);
  const char bases[4] = {'A', 'C', 'G', 'T'};
  std::ofstream f(path);
  f << ">random10m\n";
  std::string line;
  for (int i = 0; i < kBases; i++) {
    line += bases[random() & 3];
    if (line.size() == 60 || i == kBases - 1) {
      f << line << '\n';
      line.clear();
    }
  }
  return static_cast<bool>(f);
}

void OursSixFrames(benchmark::State& state) {
  for (auto _ : state) {
    char* top = sh->scratchTop;
    const int chunks = sh->nScratchChunks;
    S_VATB* t = nullptr;
    const double start = cpuSeconds();
    const int ok = DnaTranslate2(dna, &t, 30, nullptr);
    const double seconds = cpuSeconds() - start;
    if (!ok || !t) {
      state.SkipWithError("the six-frame search failed");
      return;
    }
    ourFrames = t->nRow;
    sh->scratchTop = top;
    freeScratchChunks(chunks);
    state.SetIterationTime(seconds);
  }
}

void PeerGetorf(benchmark::State& state) {
  for (auto _ : state) {
    vkbbench::PeerChild c = quietChild({kGetorf, "-auto", "-sequence", home + "/random10m.fa", "-find", "1",
                                        "-minsize", "90", "-outseq", home + "/getorf.fa"});
    if (!c.ok) {
      state.SkipWithError("getorf failed (scripts/setup installs it with emboss)");
      return;
    }
    state.SetIterationTime(c.seconds);
  }
}

BENCHMARK(OursSixFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PeerGetorf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int getorfFrames() {
  std::ifstream f(home + "/getorf.fa");
  std::string line;
  int n = 0;
  while (std::getline(f, line)) n += !line.empty() && line[0] == '>';
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireProgram(kGetorf, "emboss");
  if (!vkbbench::startShell("orf_search", &home)) return 1;
  vkbbench::silence(false);
  if (!writeSequence(home + "/random10m.fa")) {
    std::fprintf(stderr, "could not write %s/random10m.fa\n", home.c_str());
    return 1;
  }
  vkbbench::run("read sequence \"" + home + "/random10m.fa\"\n");
  for (int i = sh->nSysSequences; i < sh->nSequences && !dna; i++)
    if (sh->vase[i].length == kBases) dna = &sh->vase[i];
  if (!dna) {
    std::fprintf(stderr, "could not read the sequence of %s/random10m.fa\n", home.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\n  frames: ours %d (ending in a stop), getorf %d (also those open at an end)\n", ourFrames,
              getorfFrames());
  vkbbench::ratio(rep, "getorf over the six-frame search, 10 Mb", "PeerGetorf/iterations:3/manual_time",
                  "OursSixFrames/iterations:5/manual_time", ">= 1");
  benchmark::Shutdown();
  deleteShell();
  return 0;
}
