// The pairing and the fit of superimpose on two copies of 4JSV
// (python3-pdbfixer, 22,194 atom pairs): calcRmsd's pairing alone (the
// measuring form, goal at most 50 ms) and superd on the paired lists
// against the peer numpy SVD fit (tools/forcefield/peer_superpose.py
// --time, run once as a child; goal: ours at most 1.5 times its time).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/forcefield/surface/superpair.h"
#include "engine/forcefield/surface/superpose.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/sourcedir.h"

namespace {

using vkbbench::k4jsv;

const int kSlot1 = 20, kSlot2 = 21;
// Each entry points at an atom's x and is read as three consecutive doubles, so the atoms must
// outlive both lists. Entry i of one list pairs with entry i of the other. main fills them before
// the benchmarks run.
std::vector<double*> first, second;

// slcuob takes no object and works on the current one, so sh->cuob is switched for the call and
// then put back.
void markObject(S_OB* ob, int slot) {
  S_OB* keep = sh->cuob;
  sh->cuob = ob;
  slcuob(slot);
  sh->cuob = keep;
}

void OursPairing(benchmark::State& state) {
  double rmsd = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calcRmsd(kSlot1, kSlot2, -1, nullptr, nullptr, nullptr, nullptr, 0,
                                      SP_STATIC | SP_NUMBER, nullptr, &rmsd, nullptr));
  }
}
BENCHMARK(OursPairing)->Unit(benchmark::kMillisecond);

void OursFit(benchmark::State& state) {
  double rm[16], dev;
  for (auto _ : state) {
    benchmark::DoNotOptimize(superd(first.data(), second.data(), nullptr, static_cast<int>(first.size()), rm, &dev));
    // The matrix is an output as well, so reading one element keeps its computation from being
    // optimised away.
    benchmark::DoNotOptimize(rm[0]);
  }
}
BENCHMARK(OursFit)->Unit(benchmark::kMicrosecond);

void writePoints(const std::string& path, const std::vector<double*>& p) {
  std::ofstream f(path);
  char line[96];
  for (const double* q : p) {
    std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", q[0], q[1], q[2]);
    f << line;
  }
}

// The peer's median seconds per fit; negative when it did not run.
double peerSeconds(const std::string& home) {
  // The first copy goes out as the fixed set and the second as the moved one, one point per line
  // in list order, so the pairing survives in the line numbers.
  writePoints(home + "/fixed.xyz", first);
  writePoints(home + "/moved.xyz", second);
  const std::string cmd = "cd '" + home + "' && /usr/bin/python3 '" + testsource::sourceDir() +
                          "/tools/forcefield/peer_superpose.py' --time 51 fixed.xyz moved.xyz";
  double t = -1;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    // Output that does not start with a number, such as an error text from the shell, leaves the
    // time at -1, as does a failed popen.
    if (std::fscanf(p, "%lf", &t) != 1) t = -1;
    pclose(p);
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  std::string home;
  if (!vkbbench::startShell("superimpose", &home)) return 1;
  vkbbench::silence(true);
  if (!rd_pdb(k4jsv, 0, "s1", 0, nullptr) || !rd_pdb(k4jsv, 0, "s2", 0, nullptr) || !sh->firstObject ||
      !sh->firstObject->next) {
    std::fprintf(stderr, "cannot read %s twice\n", k4jsv);
    return 1;
  }
  markObject(sh->firstObject, kSlot1);
  markObject(sh->firstObject->next, kSlot2);
  double rmsd = -1;
  const int n = calcRmsd(kSlot1, kSlot2, -1, nullptr, nullptr, nullptr, nullptr, 0, SP_STATIC | SP_NUMBER, nullptr,
                         &rmsd, nullptr);
  // The slots are looked up after calcRmsd has run, and their bits pick the atoms for the fit.
  // Both loops walk in atom order, which lines the pairs up because the two objects come from the
  // same file.
  const uint32_t b1 = slotBit(sh->vaslat[0].slot), b2 = slotBit(sh->vaslat[1].slot);
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next)
    if (a->selMask & b1) first.push_back(&a->x);
  for (S_AT* a = obFirstAtom(sh->firstObject->next); a; a = a->next)
    if (a->selMask & b2) second.push_back(&a->x);
  std::printf("pairs: %d (rmsd %.3g)\n", n, rmsd);
  // superd gets its count from first.size() alone, so a shorter second list would be read past its
  // end.
  if (n < 20000 || first.size() != second.size()) {
    std::fprintf(stderr, "the pairing missed the copy\n");
    return 1;
  }
  const double peer = peerSeconds(home);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  // Nanoseconds become milliseconds for the pairing but seconds for the fit, the peer's unit:
  // 2,000,000 ns is 0.002 s and prints as 2.000 ms.
  const double pairing = rep.ns["OursPairing"] / 1e6, fit = rep.ns["OursFit"] / 1e9;
  std::printf("\npairing: %.2f ms (goal: at most 50 ms) %s\n", pairing, pairing <= 50 ? "met" : "NOT met");
  // This also keeps -1 and zero out of the division.
  if (peer > 0)
    std::printf("fit: ours %.3f ms, numpy SVD %.3f ms, ours over peer %.2f (goal: at most 1.5) %s\n", fit * 1e3,
                peer * 1e3, fit / peer, fit / peer <= 1.5 ? "met" : "NOT met");
  else
    std::printf("fit: the peer did not run (install python3-numpy)\n");
  benchmark::Shutdown();
  deleteShell();
  return 0;
}
