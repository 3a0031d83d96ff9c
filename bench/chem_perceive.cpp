// Full perception of chemicals read from SMILES: the 4,999 molecules of
// rdkit-data's first_5K.smi parsed and run through the whole perception
// pipeline (rings, aromaticity, Kekule forms, hybridisation, types,
// bounds), against the peer library's SmilesToMol with sanitisation in the
// same run (target: molecules per second at least those of the peer); and
// canonical ranks of a symmetric carbon chain of 2,000 and 20,000 atoms
// against the peer's canonical atom ranking in the same run (ties broken
// refine only the classes they touch: ten times the atoms takes about ten
// times as long, not a hundred).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <GraphMol/GraphMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/new_canon.h>
#include <RDGeneral/RDLog.h>

#include "bench/benchdata.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"
#include "chem/model/cipranks.h"

namespace {

std::vector<std::string> smiles;  // first column of every line

void OursFirst5K(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& s : smiles) {
      // The text constructor parses and runs the full pipeline.
      Chemical c(KivString(s.c_str()), nullptr);
      if (c.isNull()) {
        state.SkipWithError(("does not parse: " + s).c_str());
        return;
      }
      benchmark::DoNotOptimize(c->atom(0).hyb);
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(smiles.size()));
}
BENCHMARK(OursFirst5K)->Unit(benchmark::kMillisecond);

void PeerFirst5K(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& s : smiles) {
      // Sanitisation throws for the few molecules it refuses (valences
      // above its limits); they count as read, as ours are.
      try {
        std::unique_ptr<RDKit::RWMol> m(RDKit::SmilesToMol(s));
        if (m) benchmark::DoNotOptimize(m->getNumAtoms());
      } catch (const std::exception&) {
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(smiles.size()));
}
BENCHMARK(PeerFirst5K)->Unit(benchmark::kMillisecond);

// n carbons (n even): a chain of n - 1 with a methyl on its middle atom.
// Every atom but the middle one and its methyl has a mirror image, so
// refinement leaves about n / 2 classes of two and tie breaking has to
// split every one of them.
std::string symmetricChain(int n) {
  return std::string(size_t(n / 2), 'C') + "(C)" + std::string(size_t(n / 2 - 1), 'C');
}

void OursCanonicalRanks(benchmark::State& state) {
  int n = int(state.range(0));
  Chemical c(KivString(symmetricChain(n).c_str()), nullptr);
  if (c.isNull()) {
    state.SkipWithError("the chain does not parse");
    return;
  }
  for (auto _ : state) {
    c->assignCIP(CIP_CANONICAL, nullptr, 0);
    benchmark::DoNotOptimize(c->atom(0).cipRank);
  }
  // Ties broken to the end: ranks 10, 20, ... 10 n, all distinct.
  std::vector<uint32_t> r;
  for (int i = 0; i < c->nAtoms(); ++i) r.push_back(c->atom(i).cipRank);
  std::sort(r.begin(), r.end());
  for (size_t i = 0; i < r.size(); ++i)
    if (r[i] != uint32_t(10 * (i + 1))) {
      state.SkipWithError("ties left in the canonical ranks");
      return;
    }
}
BENCHMARK(OursCanonicalRanks)->Arg(2000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void PeerCanonicalRanks(benchmark::State& state) {
  int n = int(state.range(0));
  std::unique_ptr<RDKit::RWMol> m(RDKit::SmilesToMol(symmetricChain(n)));
  if (!m) {
    state.SkipWithError("the peer does not parse the chain");
    return;
  }
  std::vector<unsigned int> ranks;
  for (auto _ : state) {
    RDKit::Canon::rankMolAtoms(*m, ranks, true);
    benchmark::DoNotOptimize(ranks.data());
  }
}
// The peer's ranking of the 20,000-atom chain did not end within 590 CPU
// seconds (one call), so it is compared at 2,000 and 5,000 atoms only.
BENCHMARK(PeerCanonicalRanks)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  smiles = readSmilesColumn(kFirst5K);
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");  // the refusals' messages
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nMolecules per second against the peer (%zu molecules):\n", smiles.size());
  vkbbench::ratio(rep, "first_5K.smi parse + full perception", "PeerFirst5K", "OursFirst5K",
                  ">= 1");
  std::printf("\nCanonical ranks of a symmetric chain against the peer (peer time / ours):\n");
  vkbbench::ratio(rep, "2,000 atoms", "PeerCanonicalRanks/2000", "OursCanonicalRanks/2000",
                  ">= 1");
  vkbbench::ratio(rep, "5,000 atoms", "PeerCanonicalRanks/5000", "OursCanonicalRanks/5000",
                  ">= 1");
  std::printf("Growth from 2,000 to 20,000 atoms (time / time; linear 10, square 100):\n");
  vkbbench::ratio(rep, "ours", "OursCanonicalRanks/20000", "OursCanonicalRanks/2000", "< 100");
  std::printf("Growth from 2,000 to 5,000 atoms (linear 2.5, square 6.25):\n");
  vkbbench::ratio(rep, "ours", "OursCanonicalRanks/5000", "OursCanonicalRanks/2000", "none");
  vkbbench::ratio(rep, "peer", "PeerCanonicalRanks/5000", "PeerCanonicalRanks/2000", "none");
  return 0;
}
