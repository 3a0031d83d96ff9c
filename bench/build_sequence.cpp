// Peptides from one-letter sequences: "build string" of 200 and 1,000
// residues (the twenty amino acids repeated) through the command loop,
// against the peer's builder, PyMOL's cmd.fab, run as a child process
// (tools/chem/peer_fab.py, the whole process timed) on the 200-mer in the
// same run. Prints the peer's time over ours (goal: at least 20) and the
// 1,000-mer's time over the 200-mer's (goal: at most 6).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "tests/sourcedir.h"

namespace {

std::string sequence(int n) {
  const std::string twenty = "ACDEFGHIKLMNPQRSTVWY";
  std::string s;
  while (static_cast<int>(s.size()) < n) s += twenty;
  s.resize(static_cast<size_t>(n));
  return s;
}

using vkbbench::run;

// The sequence goes into a string variable in pieces (a command line has
// a limited length), then build string takes the variable.
bool setSequence(int n) {
  const std::string s = sequence(n);
  std::string script = "s_seq = \"\"\n";
  for (size_t k = 0; k < s.size(); k += 200) script += "s_seq = s_seq + \"" + s.substr(k, 200) + "\"\n";
  return run(script);
}

bool build(int n) {
  if (!run("build string s_seq name=\"pep\" delete\n") || !sh->lastObject || !sh->lastObject->firstMol) return false;
  int residues = 0;
  for (S_RE* re = sh->lastObject->firstMol->firstRes; re; re = re->next) residues++;
  return residues == n;
}

void OursBuild(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!setSequence(n)) state.SkipWithError("sequence not set");
  for (auto _ : state)
    if (!build(n)) state.SkipWithError("build failed");
}
BENCHMARK(OursBuild)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string peerCommand;

void PeerFab(benchmark::State& state) {
  for (auto _ : state)
    if (std::system(peerCommand.c_str()) != 0) state.SkipWithError("peer_fab.py failed");
}
BENCHMARK(PeerFab)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (std::system("/usr/bin/python3 -c 'import pymol' > /dev/null 2>&1") != 0) {
    std::fprintf(stderr, "python3 cannot import pymol: scripts/setup --bench installs pymol\n");
    return 1;
  }
  std::string home;
  if (!vkbbench::startShell("build_sequence", &home)) return 1;
  vkbbench::silence(true);
  rd_cnty(nullptr, 0);
  peerCommand = "/usr/bin/python3 '" + testsource::sourceDir() + "/tools/chem/peer_fab.py' " + sequence(200) +
                " > /dev/null 2>&1";
  if (!setSequence(200) || !build(200)) {
    std::fprintf(stderr, "build string of 200 residues failed\n");
    return 1;
  }
  int atoms = 0;
  for (S_AT* a = obFirstAtom(sh->lastObject); a; a = a->next) atoms += !isVirtual(a);
  std::printf("200 residues: %d atoms built\n", atoms);
  benchmark::Initialize(&argc, argv);
  // Wall time: the peer runs as a child process.
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours (goal: at least 20), and 1,000 residues over 200 (goal: at most 6):\n");
  vkbbench::ratio(rep, "cmd.fab over build string, 200 residues", "PeerFab/200/real_time", "OursBuild/200/real_time",
                  ">= 20");
  vkbbench::ratio(rep, "build string, 1000 over 200 residues", "OursBuild/1000/real_time", "OursBuild/200/real_time",
                  "<= 6");
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
