// The 2D depiction and the molecular descriptors against the peer in the
// same run, over the 4,999 molecules of rdkit-data's first_5K.smi parsed
// beforehand by both sides: (1) layouts from zero coordinates against the
// peer's compute2DCoords, molecules per second (goal at least the peer's);
// the layout of ubiquitin (1ubi of tests/data/pdb, 602 heavy atoms, the
// peer's SMILES of it) is timed beside it (goal at most 2 s); (2) the 42
// descriptors against the peer's exact mass, Chi0n and Chi1n, the three
// kappa indices and the topological distance matrix (recomputed, not taken
// from its cache), molecules per second (goal at least the peer's).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/Descriptors/ConnectivityDescriptors.h>
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>
#include <GraphMol/Descriptors/MolDescriptors.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/SmilesParse/SmilesParse.h>

#include "bench/benchdata.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"
#include "tests/sourcedir.h"

namespace {

std::vector<Chemical> ours;
std::vector<std::unique_ptr<RDKit::ROMol>> peer;

void build(const std::vector<std::string>& smiles) {
  for (const std::string& s : smiles) {
    KivString error;
    Chemical c{KivString(s.c_str()), &error};
    std::unique_ptr<RDKit::ROMol> m;
    try {
      m.reset(RDKit::SmilesToMol(s));
    } catch (...) {
    }
    if (c.isNull() || !m) continue;  // both sides work on the same molecules
    ours.push_back(c);
    peer.push_back(std::move(m));
  }
}

void zeroed(ChemicalData* c) {
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).x = c->atom(i).y = c->atom(i).z = 0;
}

void OursLayout(benchmark::State& state) {
  for (auto _ : state)
    for (Chemical& c : ours) {
      zeroed(c.data());
      c->nice_form(0, nullptr);
    }
  state.SetItemsProcessed(state.iterations() * int64_t(ours.size()));
}
BENCHMARK(OursLayout)->Unit(benchmark::kMillisecond);

void PeerLayout(benchmark::State& state) {
  for (auto _ : state)
    for (auto& m : peer) benchmark::DoNotOptimize(RDDepict::compute2DCoords(*m));
  state.SetItemsProcessed(state.iterations() * int64_t(peer.size()));
}
BENCHMARK(PeerLayout)->Unit(benchmark::kMillisecond);

Chemical ubiquitin;
std::unique_ptr<RDKit::ROMol> peerUbiquitin;

void OursUbiquitin(benchmark::State& state) {
  for (auto _ : state) {
    zeroed(ubiquitin.data());
    ubiquitin->nice_form(0, nullptr);
  }
}
BENCHMARK(OursUbiquitin)->Unit(benchmark::kMillisecond);

void PeerUbiquitin(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RDDepict::compute2DCoords(*peerUbiquitin));
}
BENCHMARK(PeerUbiquitin)->Unit(benchmark::kMillisecond);

// Ubiquitin's protein atoms as the peer writes them in SMILES, read by both.
bool buildUbiquitin() {
  std::string path = testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb";
  std::unique_ptr<RDKit::ROMol> pdb(RDKit::PDBFileToMol(path, true, true));
  if (!pdb) return false;
  std::vector<std::unique_ptr<RDKit::ROMol>> pieces;
  std::unique_ptr<RDKit::ROMol> protein;
  for (auto& frag : RDKit::MolOps::getMolFrags(*pdb))
    if (!protein || frag->getNumAtoms() > protein->getNumAtoms()) protein.reset(new RDKit::ROMol(*frag));
  if (!protein) return false;
  std::string text = RDKit::MolToSmiles(*protein);
  KivString error;
  ubiquitin = Chemical{KivString(text.c_str()), &error};
  peerUbiquitin.reset(RDKit::SmilesToMol(text));
  return !ubiquitin.isNull() && peerUbiquitin;
}

void OursDescriptors(benchmark::State& state) {
  for (auto _ : state)
    for (Chemical& c : ours) {
      NumVector<double> v = ChemicalData::calcDescriptors(c.data());
      benchmark::DoNotOptimize(v.size());
    }
  state.SetItemsProcessed(state.iterations() * int64_t(ours.size()));
}
BENCHMARK(OursDescriptors)->Unit(benchmark::kMillisecond);

void PeerDescriptors(benchmark::State& state) {
  for (auto _ : state)
    for (auto& m : peer) {
      double s = RDKit::Descriptors::calcExactMW(*m) + RDKit::Descriptors::calcChi0n(*m, true) +
                 RDKit::Descriptors::calcChi1n(*m, true) + RDKit::Descriptors::calcKappa1(*m) +
                 RDKit::Descriptors::calcKappa2(*m) + RDKit::Descriptors::calcKappa3(*m);
      double* d = RDKit::MolOps::getDistanceMat(*m, false, false, true);
      benchmark::DoNotOptimize(s);
      benchmark::DoNotOptimize(d);
    }
  state.SetItemsProcessed(state.iterations() * int64_t(peer.size()));
}
BENCHMARK(PeerDescriptors)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  build(readSmilesColumn(kFirst5K));
  if (ours.empty()) {
    std::fprintf(stderr, "no molecule of %s was read\n", kFirst5K);
    return 1;
  }
  if (!buildUbiquitin()) {
    std::fprintf(stderr, "ubiquitin was not read from tests/data/pdb/1ubi.pdb\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nMolecules per second against the peer (%zu molecules):\n", ours.size());
  vkbbench::ratio(rep, "2D layout", "PeerLayout", "OursLayout", ">= 1");
  vkbbench::ratio(rep, "descriptors", "PeerDescriptors", "OursDescriptors", ">= 1");
  std::printf("Ubiquitin (%d atoms): the layout takes the time of OursUbiquitin above (goal at most 2 s)\n",
              ubiquitin->nAtoms());
  return 0;
}
