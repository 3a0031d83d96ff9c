// The maximum common substructure over the consecutive pairs of
// rdkit-data's cdk2.sdf ligands, hydrogens removed. First the whole job as
// users run it, both sides child processes of one launcher in the same
// run: the console reading the SD file as a table of chemicals, removing
// the hydrogens and running find sstructure on each pair (default mode,
// each result shown), against python3 with the peer's FindMCS at its
// default comparisons on each pair, each result printed
// (tools/chem/peer_mcs.py); goal: the peer's CPU time over ours at least
// 1.5. Then ChemicalData::MCES (edge mode, mode 0 as find sstructure uses
// it, minimum piece 3, time limit 100 s) against the peer library's
// findMCS on the same pairs in the same process (target: at least the
// peer's pace on every pair). Per pair the time ratio and the common
// part's atoms and bonds of both sides; then the least and the median
// ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <GraphMol/FMCS/FMCS.h>
#include <GraphMol/FileParsers/MolSupplier.h>
#include <GraphMol/GraphMol.h>
#include <RDGeneral/RDLog.h>

#include "base/io/kivfd.h"
#include "bench/benchdata.h"
#include "bench/childruns.h"
#include "bench/ratio.h"
#include "chem/model/chemdata.h"
#include "tests/sourcedir.h"

namespace {

const char* kCdk2 = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";

std::vector<Chemical> ours;
std::vector<RDKit::ROMOL_SPTR> peer;

struct Size {
  int atoms = 0, bonds = 0;
  int allAtoms = 0, pieces = 0;  // over every piece kept (ours only)
};
std::vector<Size> ourSize, peerSize;

// The largest piece of the common substructure of pair i.
Size oursOnce(int i) {
  GVector<Chemical> pieces;
  ours[i]->MCES(ours[i + 1].data(), &pieces, nullptr, nullptr, true, 0, false, nullptr, 3, 100);
  Size s;
  if (pieces.size() > 0 && !pieces[0].isNull()) s = {pieces[0]->nAtoms(), pieces[0]->nBonds(), 0, 0};
  for (int k = 0; k < pieces.size(); k++)
    if (!pieces[k].isNull()) s.allAtoms += pieces[k]->nAtoms(), s.pieces++;
  return s;
}

Size peerOnce(int i) {
  std::vector<RDKit::ROMOL_SPTR> pair{peer[i], peer[i + 1]};
  RDKit::MCSResult r = RDKit::findMCS(pair);
  return {int(r.NumAtoms), int(r.NumBonds), 0, 0};
}

// Our atom test of mode 0 without collapsed ring systems (both chemicals
// of more than 15 atoms): one element, both aromatic or neither, both in a
// ring or neither, the same size when each lies in exactly one ring.
bool ourAtoms(const RDKit::MCSAtomCompareParameters&, const RDKit::ROMol& m1, unsigned i1, const RDKit::ROMol& m2,
              unsigned i2, void*) {
  const RDKit::Atom *a = m1.getAtomWithIdx(i1), *b = m2.getAtomWithIdx(i2);
  if (a->getAtomicNum() != b->getAtomicNum() || a->getIsAromatic() != b->getIsAromatic()) return false;
  const RDKit::RingInfo *ra = m1.getRingInfo(), *rb = m2.getRingInfo();
  const unsigned na = ra->numAtomRings(i1), nb = rb->numAtomRings(i2);
  if ((na > 0) != (nb > 0)) return false;
  return !(na == 1 && nb == 1 && ra->atomRingSizes(i1)[0] != rb->atomRingSizes(i2)[0]);
}

// The peer under our rules (bonds of one order, aromatic with aromatic):
// the size its largest connected common part has when it compares as we do.
Size peerByOurRules(int i) {
  std::vector<RDKit::ROMOL_SPTR> pair{peer[i], peer[i + 1]};
  RDKit::MCSParameters p;
  p.AtomTyper = ourAtoms;
  p.BondTyper = RDKit::MCSBondCompareOrderExact;
  p.Timeout = 100;
  RDKit::MCSResult r = RDKit::findMCS(pair, &p);
  return {int(r.NumAtoms), int(r.NumBonds), 0, 0};
}

// The whole job in child processes.
std::string console, jobScript, peerScript;
vkbbench::Samples oursJob, peerJob;

// The console's script: the table of chemicals, its hydrogens removed,
// then find sstructure and a listing of its result for every pair.
bool writeJob(const std::string& path, int pairs) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "l_info = no\nread table mol \"%s\" name=\"t\"\ndelete hydrogen t.mol\n", kCdk2);
  for (int i = 1; i <= pairs; i++)
    std::fprintf(f, "find sstructure t.mol[%d:%d] name=\"c%d\"\nshow c%d\n", i, i + 1, i, i);
  return std::fclose(f) == 0;
}

void timeChild(benchmark::State& state, const std::vector<std::string>& argv, vkbbench::Samples& samples) {
  for (auto _ : state) {
    const vkbbench::Child c = vkbbench::runChild(argv);
    if (c.cpu < 0) {
      state.SkipWithError("the child failed");
      return;
    }
    samples.add(c);
    state.SetIterationTime(c.wall);
  }
}

void OursJob(benchmark::State& state) { timeChild(state, {console, jobScript}, oursJob); }
void PeerJob(benchmark::State& state) { timeChild(state, {"/usr/bin/python3", peerScript, kCdk2}, peerJob); }

void Ours(benchmark::State& state, int i) {
  for (auto _ : state) ourSize[i] = oursOnce(i);
}

void Peer(benchmark::State& state, int i) {
  for (auto _ : state) peerSize[i] = peerOnce(i);
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kCdk2, "rdkit-data");
  // The children's launcher first, while this process is small.
  if (!vkbbench::startLauncher()) return 1;
  console = vkbbench::besideBench("../vkb");
  if (console.empty()) {
    std::fprintf(stderr, "the console is not built beside the benchmarks\n");
    return 1;
  }
  peerScript = testsource::sourceDir() + "/tools/chem/peer_mcs.py";
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  {
    KivIn in(kCdk2, 0, false);
    GVector<Chemical> read;
    Chemical::readSDF(in, read, nullptr, nullptr);
    for (int k = 0; k < read.size(); k++) {
      Chemical c = read[k];
      c->dtHydrogens(true);
      ours.push_back(c);
    }
  }
  RDKit::SDMolSupplier supplier(kCdk2);
  while (!supplier.atEnd()) {
    RDKit::ROMol* m = supplier.next();
    if (m) peer.push_back(RDKit::ROMOL_SPTR(m));
  }
  if (ours.size() != peer.size() || ours.size() < 2) {
    std::fprintf(stderr, "cdk2.sdf: %zu molecules read by ours, %zu by the peer\n", ours.size(), peer.size());
    return 1;
  }
  const int pairs = int(ours.size()) - 1;
  ourSize.resize(size_t(pairs));
  peerSize.resize(size_t(pairs));
  char folder[] = "/tmp/bench_mcsXXXXXX";
  if (!mkdtemp(folder)) return 1;
  jobScript = std::string(folder) + "/pairs.vek";
  if (!writeJob(jobScript, pairs)) return 1;
  benchmark::RegisterBenchmark("OursJob", OursJob)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PeerJob", PeerJob)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
  for (int i = 0; i < pairs; i++) {
    benchmark::RegisterBenchmark(("Ours/" + std::to_string(i)).c_str(), Ours, i)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Peer/" + std::to_string(i)).c_str(), Peer, i)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  vkbbench::stopLauncher();
  std::remove(jobScript.c_str());
  rmdir(folder);

  if (!oursJob.cpu.empty() && !peerJob.cpu.empty()) {
    std::printf("\nThe whole job, %d pairs, child processes, medians of 5 runs\n", pairs);
    vkbbench::printSampleHeading(36);
    vkbbench::printSampleRow(36, "ours, find sstructure (console)", oursJob);
    vkbbench::printSampleRow(36, "peer, FindMCS (python3)", peerJob);
    const double cpu = vkbbench::median(oursJob.cpu);
    if (cpu > 0) std::printf("  the peer's CPU time over ours %.2f (goal >= 1.5)\n", vkbbench::median(peerJob.cpu) / cpu);
  }

  std::printf("\nPer pair (molecules i and i+1): peer time / ours (goal >= 1), common part atoms/bonds (ours:\n"
              "the largest piece, then the atoms and count of all pieces kept; the peer's part is connected,\n"
              "at its default comparisons and under our rules; pairs of more than 29 atoms on a side have\n"
              "their ring systems collapsed by ours, which the peer has no rule for)\n");
  std::vector<double> ratios;
  int agree = 0, compared = 0;
  int sumOurs = 0, sumAll = 0, sumPeer = 0, sumRules = 0;
  for (int i = 0; i < pairs; i++) {
    const double to = rep.time("Ours/" + std::to_string(i)), tp = rep.time("Peer/" + std::to_string(i));
    if (to <= 0 || tp <= 0) continue;
    ratios.push_back(tp / to);
    compared++;
    const Size &a = ourSize[i], &b = peerSize[i], c = peerByOurRules(i);
    if (a.atoms == b.atoms && a.bonds == b.bonds) agree++;
    sumOurs += a.atoms, sumAll += a.allAtoms, sumPeer += b.atoms, sumRules += c.atoms;
    const bool collapsed = ours[i]->nAtoms() > 29 || ours[i + 1]->nAtoms() > 29;
    std::printf("  pair %2d (%2d, %2d atoms): %7.2f   ours %2d/%2d (%2d in %d)  peer %2d/%2d, our rules %2d/%2d%s%s\n", i,
                ours[i]->nAtoms(), ours[i + 1]->nAtoms(), tp / to, a.atoms, a.bonds, a.allAtoms, a.pieces, b.atoms,
                b.bonds, c.atoms, c.bonds, a.atoms == b.atoms && a.bonds == b.bonds ? "" : "  differs",
                collapsed ? ", collapsed" : "");
  }
  std::printf("Common part atoms over the pairs: ours %d (all pieces %d), peer %d, peer under our rules %d\n", sumOurs,
              sumAll, sumPeer, sumRules);
  if (ratios.empty()) return 0;
  std::sort(ratios.begin(), ratios.end());
  const double median = ratios.size() % 2 ? ratios[ratios.size() / 2]
                                          : (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]) / 2;
  std::printf("Pairs %d: least ratio %.2f, median %.2f, %d below 1; common parts agree on %d of %d\n", compared,
              ratios.front(), median, int(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r < 1; })),
              agree, compared);
  return 0;
}
