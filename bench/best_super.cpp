// The best superposition by chemistry: chemical_best_super over 200
// conformer pairs of symmetric molecules of rdkit-data's first_5K.smi
// (heavy atoms; two ETKDG conformations each, embedded by the peer library
// here and written as SD records that ours reads), against the peer's
// getBestRMS on the same pairs in the same run. Goal: peer time / ours at
// least 1. Also prints the largest difference of the two RMSDs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <GraphMol/DistGeomHelpers/Embedder.h>
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/MolAlign/AlignMolecules.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/new_canon.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/Substruct/SubstructMatch.h>
#include <RDGeneral/RDLog.h>

#include "base/io/kivfd.h"
#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"
#include "chem/shell/bestsuper.h"

namespace {

const int kPairs = 200;
const int kMinAtoms = 8, kMaxAtoms = 40;
// The mappings ours tries are capped at 1000; molecules with more are left
// out so that both sides judge the same set.
const unsigned kMaxMappings = 1000;

std::vector<Chemical> ours;                    // conformation pairs, 2i and 2i + 1
std::vector<std::unique_ptr<RDKit::RWMol>> peer;  // one molecule with two conformations per pair
std::vector<double> ourRmsd, peerRmsd;
std::vector<std::string> names;  // the SMILES of each pair

// Heavy atoms in ties of the peer's unbroken canonical ranks, and at most
// kMaxMappings automorphisms.
bool symmetric(const RDKit::ROMol& m) {
  std::vector<unsigned> ranks;
  RDKit::Canon::rankMolAtoms(m, ranks, false);
  std::vector<unsigned> sorted = ranks;
  std::sort(sorted.begin(), sorted.end());
  if (std::unique(sorted.begin(), sorted.end()) == sorted.end()) return false;
  std::vector<RDKit::MatchVectType> maps;
  RDKit::SubstructMatch(m, m, maps, false, true, false, false, kMaxMappings + 1);
  return maps.size() >= 2 && maps.size() <= kMaxMappings;
}

// Two ETKDG conformations of the SMILES, hydrogens removed after the
// embedding; null when it does not qualify or embed.
std::unique_ptr<RDKit::RWMol> conformers(const std::string& smiles, int seed) {
  std::unique_ptr<RDKit::RWMol> m;
  try {
    m.reset(RDKit::SmilesToMol(smiles));
  } catch (...) {
    return nullptr;
  }
  if (!m) return nullptr;
  const int n = int(m->getNumAtoms());
  std::vector<int> frags;
  if (n < kMinAtoms || n > kMaxAtoms || RDKit::MolOps::getMolFrags(*m, frags) != 1 || !symmetric(*m)) return nullptr;
  RDKit::MolOps::addHs(*m);
  RDKit::DGeomHelpers::EmbedParameters p = RDKit::DGeomHelpers::ETKDGv3;
  p.randomSeed = seed;
  if (RDKit::DGeomHelpers::EmbedMultipleConfs(*m, 2, p).size() != 2) return nullptr;
  RDKit::MolOps::removeHs(*m);
  return m;
}

void Ours(benchmark::State& state) {
  for (auto _ : state)
    for (int i = 0; i < int(ourRmsd.size()); i++) {
      double d = 0;
      chemical_best_super(-1, -1, -1, nullptr, nullptr, ours[2 * i].data(), ours[2 * i + 1].data(), &d, nullptr, 0,
                          nullptr, nullptr, -1);
      ourRmsd[i] = d;
    }
}

void Peer(benchmark::State& state) {
  for (auto _ : state)
    for (int i = 0; i < int(peerRmsd.size()); i++) peerRmsd[i] = RDKit::MolAlign::getBestRMS(*peer[i], *peer[i], 1, 0);
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  std::string home;
  if (!vkbbench::startShell("best_super", &home)) return 1;
  vkbbench::quiet("l_info");
  vkbbench::quiet("l_warn");

  // The pairs, written as SD records for ours.
  const std::string sd = home + "/pairs.sdf";
  {
    std::ifstream in(kFirst5K);
    std::ofstream out(sd);
    std::string line;
    int seed = 1;
    while (int(peer.size()) < kPairs && std::getline(in, line)) {
      const std::string smiles = line.substr(0, line.find_first_of(" \t"));
      std::unique_ptr<RDKit::RWMol> m = conformers(smiles, seed++);
      if (!m) continue;
      for (int c = 0; c < 2; c++) out << RDKit::MolToMolBlock(*m, true, c) << "$$$$\n";
      peer.push_back(std::move(m));
      names.push_back(smiles);
    }
  }
  {
    KivIn in(sd.c_str(), 0, false);
    GVector<Chemical> read;
    Chemical::readSDF(in, read, nullptr, nullptr);
    for (int k = 0; k < read.size(); k++) ours.push_back(read[k]);
  }
  if (ours.size() != 2 * peer.size() || peer.empty()) {
    std::fprintf(stderr, "pairs.sdf: %zu records read by ours for %zu pairs\n", ours.size(), peer.size());
    return 1;
  }
  ourRmsd.assign(peer.size(), 0);
  peerRmsd.assign(peer.size(), 0);
  benchmark::RegisterBenchmark("Ours/chemical_best_super", Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Peer/getBestRMS", Peer)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);

  double worst = 0;
  int worstAt = -1, agree = 0;
  for (size_t i = 0; i < peer.size(); i++) {
    const double e = std::fabs(ourRmsd[i] - peerRmsd[i]);
    if (e < 1e-3) agree++;
    if (e > worst) worst = e, worstAt = int(i);
  }
  std::printf("\n%zu pairs (%d-%d heavy atoms): RMSDs agree within 0.001 on %d; largest difference %.4f", peer.size(),
              kMinAtoms, kMaxAtoms, agree, worst);
  if (worstAt >= 0)
    std::printf(" (pair %d, %s: ours %.4f, peer %.4f)", worstAt, names[worstAt].c_str(), ourRmsd[worstAt],
                peerRmsd[worstAt]);
  std::printf("\n");
  vkbbench::ratio(rep, "getBestRMS / chemical_best_super", "Peer/getBestRMS", "Ours/chemical_best_super",
                  "goal >= 1");
  return 0;
}
