// The maximum common substructure: ChemicalData::MCES (edge mode, mode 0
// as the find sstructure command uses it, minimum piece 3, time limit 100
// s) over the consecutive pairs of rdkit-data's cdk2.sdf ligands, hydrogens
// removed, against the peer library's findMCS with its default comparisons
// on the same pairs in the same run (target: at least the peer's pace on
// every pair). Per pair the time ratio and the common part's atoms and
// bonds of both sides; then the least and the median ratio.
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
#include "bench/ratio.h"
#include "chem/model/chemdata.h"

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

void Ours(benchmark::State& state, int i) {
  for (auto _ : state) ourSize[i] = oursOnce(i);
}

void Peer(benchmark::State& state, int i) {
  for (auto _ : state) peerSize[i] = peerOnce(i);
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kCdk2, "rdkit-data");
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
  for (int i = 0; i < pairs; i++) {
    benchmark::RegisterBenchmark(("Ours/" + std::to_string(i)).c_str(), Ours, i)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Peer/" + std::to_string(i)).c_str(), Peer, i)->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);

  std::printf("\nPer pair (molecules i and i+1): peer time / ours (goal >= 1), common part atoms/bonds (ours:\n"
              "the largest piece, then the atoms and count of all pieces kept; the peer's part is connected)\n");
  std::vector<double> ratios;
  int agree = 0, compared = 0;
  for (int i = 0; i < pairs; i++) {
    const double to = rep.time("Ours/" + std::to_string(i)), tp = rep.time("Peer/" + std::to_string(i));
    if (to <= 0 || tp <= 0) continue;
    ratios.push_back(tp / to);
    compared++;
    const Size &a = ourSize[i], &b = peerSize[i];
    if (a.atoms == b.atoms && a.bonds == b.bonds) agree++;
    std::printf("  pair %2d (%2d, %2d atoms): %7.2f   ours %2d/%2d (%2d in %d)  peer %2d/%2d%s\n", i, ours[i]->nAtoms(),
                ours[i + 1]->nAtoms(), tp / to, a.atoms, a.bonds, a.allAtoms, a.pieces, b.atoms, b.bonds,
                a.atoms == b.atoms && a.bonds == b.bonds ? "" : "  differs");
  }
  if (ratios.empty()) return 0;
  std::sort(ratios.begin(), ratios.end());
  const double median = ratios.size() % 2 ? ratios[ratios.size() / 2]
                                          : (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]) / 2;
  std::printf("Pairs %d: least ratio %.2f, median %.2f, %d below 1; common parts agree on %d of %d\n", compared,
              ratios.front(), median, int(std::count_if(ratios.begin(), ratios.end(), [](double r) { return r < 1; })),
              agree, compared);
  return 0;
}
