// Full perception of chemicals read from SMILES: the 4,999 molecules of
// rdkit-data's first_5K.smi parsed and run through the whole perception
// pipeline (rings, aromaticity, Kekule forms, hybridisation, types,
// bounds), against the peer library's SmilesToMol with sanitisation in the
// same run (target: molecules per second at least those of the peer).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <GraphMol/GraphMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include "bench/benchdata.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"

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
  return 0;
}
