// The SAR table: make pirtal over rdkit-data's CHEMBL2321810 series (1,017
// compounds, its scaffold with three R labels) against the peer library's
// R-group decomposition (RGroupDecomposition with its default parameters:
// add every compound, then process) on the same compounds and scaffold in
// the same run (target: at least the peer's pace). Then the ratio, the
// compounds each side left unmatched and the rows of our table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/RGroupDecomposition/RGroupDecomp.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include <fstream>
#include <sstream>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"

namespace {

const char* kSmiles = "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810.smi";
const char* kScaffold = "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810_scaffold.mol";

std::vector<std::unique_ptr<RDKit::ROMol>> peerMols;
std::unique_ptr<RDKit::ROMol> peerCore;
int peerUnmatched = 0;

void Ours(benchmark::State& state) {
  for (auto _ : state)
    if (!vkbbench::run("make pirtal t S.mol name=\"sar\"\n")) state.SkipWithError("make pirtal failed");
}

void Peer(benchmark::State& state) {
  for (auto _ : state) {
    RDKit::RGroupDecomposition decomp(*peerCore);
    int unmatched = 0;
    for (const auto& m : peerMols)
      if (decomp.add(*m) < 0) unmatched++;
    decomp.process();
    peerUnmatched = unmatched;
  }
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kSmiles, "rdkit-data");
  vkbbench::requireData(kScaffold, "rdkit-data");
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  {
    std::ifstream in(kSmiles);
    for (std::string line; std::getline(in, line);) {
      std::string smi = line.substr(0, line.find(' '));
      RDKit::ROMol* m = RDKit::SmilesToMol(smi);
      if (m) peerMols.emplace_back(m);
    }
    peerCore.reset(RDKit::MolFileToMol(kScaffold));
  }
  if (!peerCore || peerMols.empty()) {
    std::fprintf(stderr, "the peer read no scaffold or no compounds\n");
    return 1;
  }
  if (!vkbbench::startShell("sar")) return 1;
  vkbbench::silence(true);
  if (!vkbbench::run(std::string("read smiles \"") + kSmiles + "\" name=\"t\"\n") ||
      !vkbbench::run(std::string("read table mol \"") + kScaffold + "\" name=\"S\"\n")) {
    std::fprintf(stderr, "the series could not be read\n");
    return 1;
  }
  benchmark::RegisterBenchmark("Ours/make_pirtal", Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Peer/RGroupDecomposition", Peer)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  const double to = rep.time("Ours/make_pirtal"), tp = rep.time("Peer/RGroupDecomposition");
  int type = 0;
  const S_VATB* t = static_cast<const S_VATB*>(fnimnaValue("sar", &type));
  std::printf("\n%zu compounds: peer time / ours %.2f (goal >= 1); the peer left %d unmatched; our table %d rows\n",
              peerMols.size(), to > 0 ? tp / to : 0.0, peerUnmatched, type == WD_TABLE && t ? t->nRow : -1);
  return 0;
}
