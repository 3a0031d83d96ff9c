// Compression of a conformation stack: cmcfak (compareMethod "variables")
// on 5,000 conformations of the peptide ACDEFGHIKLMNPQRSTVWY built from its
// sequence, its free own torsions compared and drawn at random (fixed
// seed) within 85 degrees of the built ones, energies at random, against
// the same vicinity test in numpy/scipy (tools/forcefield/peer_stack_vicinity.py:
// sort by energy, pdist of the torsion rows, the nearest lower conformation
// of each) run as a child process in the same run (the peer times its own
// work, the median of three). With every difference below 180 degrees the
// shortest arc is the plain difference, so both find the same
// conformations to keep (both counts printed). Goal: the peer's time over
// ours at least 1.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/stackrules.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"
#include "tests/sourcedir.h"

namespace {

const int kConfs = 5000;
const double kVicinity = 62.0;  // degrees; keeps about a third of the stack
const double kSpread = 85.0;    // degrees around the built torsion
const double kDegree = 3.141592653589793 / 180;

std::string home, dataFile;
int compared = 0;
std::vector<unsigned char> savedStack;
int ourKept = -1, peerKept = -1;

using vkbbench::run;

// The peptide, its free own torsions the compared set (variable slot 1),
// and the stack of random conformations; the peer's file holds the
// energies and the compared torsions row by row.
bool makeStack() {
  if (!run("build string \"ACDEFGHIKLMNPQRSTVWY\" name=\"pep\"\n") || !sh->cuob) return false;
  if (!run("vicinity = " + std::to_string(kVicinity) + "\n")) return false;
  std::vector<S_VK*> torsions;
  std::vector<double> built;
  for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) {
        if (!a->vk) continue;
        a->vk->tMask &= ~2u, a->vk->aMask &= ~2u, a->vk->bMask &= ~2u;
        if (a->vk->tKind == 1 && (a->vk->tMask & 1u)) {
          a->vk->tMask |= 2u;
          torsions.push_back(a->vk);
          built.push_back(a->vk->torsion);
        }
      }
  compared = static_cast<int>(torsions.size());
  std::mt19937_64 random(20261220);
  std::uniform_real_distribution<double> spread(-kSpread * kDegree, kSpread * kDegree), energy(0, 50);
  std::vector<double> energies, rows;
  for (int c = 0; c < kConfs; c++) {
    for (size_t t = 0; t < torsions.size(); t++) {
      torsions[t]->torsion = built[t] + spread(random);
      rows.push_back(torsions[t]->torsion);
    }
    sh->terms[TM_FUNC].val = energy(random);
    energies.push_back(sh->terms[TM_FUNC].val);
    if (!storeConf(sh->ak, -1, 0)) return false;
  }
  const size_t bytes = static_cast<size_t>(sh->ak->count) * sh->ak->blocks * CF_BLOCK;
  savedStack.assign(static_cast<unsigned char*>(sh->ak->data), static_cast<unsigned char*>(sh->ak->data) + bytes);
  dataFile = home + "/stack.bin";
  FILE* f = std::fopen(dataFile.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(energies.data(), sizeof(double), energies.size(), f) == energies.size() &&
            std::fwrite(rows.data(), sizeof(double), rows.size(), f) == rows.size();
  return std::fclose(f) == 0 && ok;
}

void restoreStack() {
  std::memcpy(sh->ak->data, savedStack.data(), savedStack.size());
  sh->ak->count = kConfs;
}

void OursCompress(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    restoreStack();
    state.ResumeTiming();
    if (!cmcfak(3.4028234663852886e38, 0, kConfs)) {
      state.SkipWithError("cmcfak failed");
      return;
    }
  }
  ourKept = sh->ak->count;
  state.counters["kept"] = ourKept;
}
BENCHMARK(OursCompress)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void PeerCompress(benchmark::State& state) {
  const std::string command = "env PATH=/usr/bin:/bin /usr/bin/python3 '" + testsource::sourceDir() +
                              "/tools/forcefield/peer_stack_vicinity.py' '" + dataFile + "' " + std::to_string(kConfs) +
                              " " + std::to_string(compared) + " " + std::to_string(kVicinity) + " 3 2>&1";
  vkbbench::timePeer(
      state, command, "no numpy/scipy peer (scripts/setup --bench)",
      [](const char* line) { std::sscanf(line, "peer-compress %*f %d", &peerKept); }, "peer-compress %lf");
  state.counters["kept"] = peerKept;
}
BENCHMARK(PeerCompress)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  if (std::system("/usr/bin/python3 -c 'import numpy, scipy.spatial' > /dev/null 2>&1") != 0) {
    std::fprintf(stderr, "python3 cannot import numpy and scipy: scripts/setup --bench installs them\n");
    return 1;
  }
  if (!vkbbench::startShell("stack_compress", &home)) return 1;
  vkbbench::silence(true);
  if (!makeStack()) {
    std::fprintf(stderr, "the stack of %d conformations could not be made\n", kConfs);
    return 1;
  }
  std::printf("%d conformations, %d compared torsions, vicinity %.1f degrees\n", kConfs, compared, kVicinity);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nkept: ours %d, the peer's %d\n", ourKept, peerKept);
  std::printf("The peer's time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "numpy/scipy over cmcfak, 5,000 conformations", "PeerCompress/iterations:1/manual_time",
                  "OursCompress/iterations:3/real_time", ">= 1");
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
