// Selecting, splitting and pharmacophore screening through the command
// loop: select chemical with a ring SMARTS over the 4,999 molecules of
// rdkit-data's first_5K.smi against the peer library's SubstructMatch
// (first match of each molecule, pattern and molecules parsed once on both
// sides; goal: at least the peer's pace); split group on the CHEMBL2321810
// series and its three-label scaffold against the peer's
// RGroupDecomposition (add every compound, then process; goal: at least
// the peer's pace); and a 3D find pharmacophore of a ligand's two oxygens
// and amino nitrogen over the 47 cdk2 ligands, every match, with no peer
// (limit 2 s).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/RGroupDecomposition/RGroupDecomp.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/Substruct/SubstructMatch.h>
#include <RDGeneral/RDLog.h>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"

namespace {

const char* kRing = "c1ccc2ccccc2c1";
const char* kSeries = "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810.smi";
const char* kScaffold = "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810_scaffold.mol";
const char* kCdk2 = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";

std::vector<std::unique_ptr<RDKit::ROMol>> peerTargets, peerSeries;
std::unique_ptr<RDKit::ROMol> peerRing, peerCore;
long peerHits = 0;
int peerUnmatched = 0;

void OursSelect(benchmark::State& state) {
  const std::string command = std::string("select chemical n.mol \"") + kRing + "\"\n";
  for (auto _ : state)
    if (!vkbbench::run(command)) state.SkipWithError("select chemical failed");
}

void PeerSelect(benchmark::State& state) {
  for (auto _ : state) {
    long hits = 0;
    RDKit::MatchVectType match;
    for (const auto& m : peerTargets) hits += RDKit::SubstructMatch(*m, *peerRing, match) ? 1 : 0;
    peerHits = hits;
  }
}

void OursSplit(benchmark::State& state) {
  for (auto _ : state)
    if (!vkbbench::run("split group c.mol S.mol\n")) state.SkipWithError("split group failed");
}

void PeerSplit(benchmark::State& state) {
  for (auto _ : state) {
    RDKit::RGroupDecomposition decomp(*peerCore);
    int unmatched = 0;
    for (const auto& m : peerSeries)
      if (decomp.add(*m) < 0) unmatched++;
    decomp.process();
    peerUnmatched = unmatched;
  }
}

void OursPharmacophore(benchmark::State& state) {
  for (auto _ : state)
    if (!vkbbench::run("find pharmacophore a_ZINC03814457.*/*/o1,o2,n5 k.mol all name=\"ph\"\n"))
      state.SkipWithError("find pharmacophore failed");
}

// The peer's molecule of a SMILES text; null for one it refuses.
RDKit::ROMol* peerMol(const std::string& smiles) {
  try {
    return RDKit::SmilesToMol(smiles);
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool readPeer() {
  for (const std::string& s : readSmilesColumn(kFirst5K))
    if (RDKit::ROMol* m = peerMol(s)) peerTargets.emplace_back(m);
  peerRing.reset(RDKit::SmartsToMol(kRing));
  std::ifstream in(kSeries);
  for (std::string line; std::getline(in, line);)
    if (RDKit::ROMol* m = peerMol(line.substr(0, line.find(' ')))) peerSeries.emplace_back(m);
  peerCore.reset(RDKit::MolFileToMol(kScaffold));
  return peerRing && peerCore && !peerTargets.empty() && !peerSeries.empty();
}

// The first cdk2 ligand as a molecular object, the 47 as table k.
bool readLigands(const std::string& home) {
  std::ifstream in(kCdk2);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  std::ofstream(home + "/k1.sdf") << text.substr(0, text.find("$$$$") + 5);
  return vkbbench::run("read mol \"" + home + "/k1.sdf\"\n") &&
         vkbbench::run(std::string("read table mol \"") + kCdk2 + "\" name=\"k\"\n");
}

// The rows of the chemical array with a marked atom.
int markedRows(const char* name) {
  int type = 0;
  const S_VAPTAY* p = static_cast<const S_VAPTAY*>(fnimnaValue(name, &type));
  int n = 0;
  for (int r = 0; p && r < p->size; r++) {
    const ChemicalData* c = static_cast<const ChemicalData*>(p->pt[r]);
    for (int i = 0; c && i < c->nAtoms(); i++)
      if (c->atom(i).flags & AT_MARKED) {
        n++;
        break;
      }
  }
  return n;
}

int rows(const char* name) {
  int type = 0;
  const S_VATB* t = static_cast<const S_VATB*>(fnimnaValue(name, &type));
  return type == WD_TABLE && t ? t->nRow : -1;
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* path : {kFirst5K, kSeries, kScaffold, kCdk2}) vkbbench::requireData(path, "rdkit-data");
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  if (!readPeer()) {
    std::fprintf(stderr, "the peer could not read its data\n");
    return 1;
  }
  std::string home;
  if (!vkbbench::startShell("chemselect", &home)) return 1;
  vkbbench::silence(true);
  // The SMILES column alone: the file's second column is tab-separated.
  const std::string smilesFile = home + "/first5k.smi";
  {
    std::ofstream out(smilesFile);
    for (const std::string& s : readSmilesColumn(kFirst5K)) out << s << "\n";
  }
  if (!vkbbench::run("read smiles \"" + smilesFile + "\" name=\"n\"\n") ||
      !vkbbench::run(std::string("read smiles \"") + kSeries + "\" name=\"c\"\n") ||
      !vkbbench::run(std::string("read table mol \"") + kScaffold + "\" name=\"S\"\n") || !readLigands(home)) {
    std::fprintf(stderr, "the data could not be read\n");
    return 1;
  }
  benchmark::RegisterBenchmark("Ours/select_chemical", OursSelect)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Peer/SubstructMatch", PeerSelect)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Ours/split_group", OursSplit)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Peer/RGroupDecomposition", PeerSplit)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Ours/find_pharmacophore", OursPharmacophore)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  const double os = rep.time("Ours/select_chemical"), ps = rep.time("Peer/SubstructMatch");
  const double og = rep.time("Ours/split_group"), pg = rep.time("Peer/RGroupDecomposition");
  const double oph = rep.time("Ours/find_pharmacophore");
  std::printf("\nselect chemical over %zu molecules: peer time / ours %.2f (goal >= 1); matched: ours %d, peer %ld\n",
              peerTargets.size(), os > 0 ? ps / os : 0.0, markedRows("n.mol"), peerHits);
  std::printf("split group over %zu compounds: peer time / ours %.2f (goal >= 1); the peer left %d unmatched; "
              "R_R1 %d rows\n",
              peerSeries.size(), og > 0 ? pg / og : 0.0, peerUnmatched, rows("R_R1"));
  std::printf("find pharmacophore over 47 ligands: %.1f ms (limit 2000 ms), %d rows\n", oph / 1e6, rows("ph"));
  return 0;
}
