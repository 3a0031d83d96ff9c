// Dissimilarity rows of fingerprint pattern sets: the default fingerprints
// of the 4,999 molecules of rdkit-data's first_5K.smi as a ChemFP_PS with
// the bit-count cache, whole rows of fillDissRow against the peer's
// Tanimoto similarity over the same bit vectors (the loop of its
// BulkTanimotoSimilarity) in the same run; target: pairs per second at
// least those of the peer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <DataStructs/BitOps.h>
#include <DataStructs/ExplicitBitVect.h>

#include "base/values/gvector.h"
#include "bench/benchdata.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/fingerprints/chemfpset.h"
#include "chem/model/chemdata.h"

namespace {

const int kRows = 100;  // rows per iteration, each over every pattern

std::unique_ptr<ChemFP_PS> fps;
std::vector<std::unique_ptr<ExplicitBitVect>> peerFps;

bool build(const std::vector<std::string>& smiles) {
  std::vector<Chemical> keep;
  GVector<ChemicalData*> list;
  for (const std::string& s : smiles) {
    KivString error;
    Chemical c{KivString(s.c_str()), &error};
    if (c.isNull()) continue;
    keep.push_back(c);
    list.append(c.data());
  }
  fps.reset(new ChemFP_PS(list.size(), 0));
  if (!fps->init(&list, nullptr)) return false;
  fps->accelerateDiss(true);
  for (int i = 0; i < fps->nofVectors; ++i) {
    const KivBitSet& p = *fps->getVector(i);
    peerFps.emplace_back(new ExplicitBitVect(p.size()));
    for (int b = 0; b < p.size(); ++b)
      if (p[b]) peerFps.back()->setBit(b);
  }
  return fps->nofVectors > 0;
}

void OursRows(benchmark::State& state) {
  const int n = fps->nofVectors;
  std::vector<double> row(n);
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i) {
      fps->fillDissRow(i, row.data(), 0, n);
      benchmark::DoNotOptimize(row.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kRows) * n);
}
BENCHMARK(OursRows)->Unit(benchmark::kMillisecond);

void PeerRows(benchmark::State& state) {
  const int n = int(peerFps.size());
  std::vector<double> row(n);
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i) {
      for (int k = 0; k < n; ++k) row[k] = TanimotoSimilarity(*peerFps[i], *peerFps[k]);
      benchmark::DoNotOptimize(row.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kRows) * n);
}
BENCHMARK(PeerRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  if (!build(readSmilesColumn(kFirst5K))) {
    std::fprintf(stderr, "the fingerprints of %s were not made\n", kFirst5K);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPairs per second against the peer (%d fingerprints):\n", fps->nofVectors);
  vkbbench::ratio(rep, "dissimilarity rows", "PeerRows", "OursRows", ">= 1");
  return 0;
}
