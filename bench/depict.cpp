// The molecular descriptors of the 4,999 molecules of rdkit-data's
// first_5K.smi against the peer's nearest set in the same run: its exact
// mass, Chi0n and Chi1n, the three kappa indices and the topological
// distance matrix (recomputed, not taken from its cache), over molecules
// both sides parsed beforehand; target: molecules per second at least
// those of the peer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <GraphMol/Descriptors/ConnectivityDescriptors.h>
#include <GraphMol/Descriptors/MolDescriptors.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/SmilesParse/SmilesParse.h>

#include "bench/benchdata.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"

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
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nMolecules per second against the peer (%zu molecules):\n", ours.size());
  vkbbench::ratio(rep, "descriptors", "PeerDescriptors", "OursDescriptors", ">= 1");
  return 0;
}
