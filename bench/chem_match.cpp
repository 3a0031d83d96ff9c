// Substructure screening: rdkit-data's functional-group patterns and six
// common patterns searched (one match each) in the 4,999 molecules of
// first_5K.smi, against the peer library's SubstructMatch in the same run,
// patterns and molecules parsed once on both sides (target: screens per
// second at least those of the peer); and one pattern in a chain of 500
// and 5,000 atoms, with the heap the match state takes per atom (linear in
// the atoms: neighbour lists above the table size); and patterns of two and
// three pieces, one of them a ring the chain does not have, over chains of
// 500 and 2,000 atoms with a hydroxyl on every seventh carbon (once and
// counting all), where every placement of the other pieces would be tried
// again before the ring is found nowhere (three pieces over 2,000 atoms
// for ours only).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/RWMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/Substruct/SubstructMatch.h>
#include <RDGeneral/RDLog.h>

#include "bench/benchdata.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"
#include "chem/smiles/matcher.h"

namespace {

const char* kGroups = "/usr/share/RDKit/Data/FunctionalGroups.txt";
const char* const kCommon[] = {"[nH]", "*@*", "c1ccccc1", "[F,Cl,Br,I]", "[NX3;H2,H1;!$(NC=O)]",
                               "[#6]-!@[#6]"};

std::vector<std::string> patternTexts;
std::vector<Chemical> ourTargets, ourPatterns;
std::vector<std::unique_ptr<RDKit::ROMol>> peerTargets, peerPatterns;
long ourHits = 0, peerHits = 0;

void readPatterns() {
  std::ifstream in(kGroups);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("//", 0) == 0) continue;
    std::istringstream fields(line);
    std::string label, smarts;
    if (fields >> label >> smarts) patternTexts.push_back(smarts);
  }
  for (const char* p : kCommon) patternTexts.push_back(p);
}

void OursScreen(benchmark::State& state) {
  for (auto _ : state) {
    long hits = 0;
    for (const Chemical& q : ourPatterns)
      for (const Chemical& t : ourTargets) hits += t->match(0, q.data(), 0, nullptr, nullptr);
    ourHits = hits;
  }
  state.SetItemsProcessed(state.iterations() * int64_t(ourPatterns.size() * ourTargets.size()));
}
BENCHMARK(OursScreen)->Unit(benchmark::kMillisecond);

void PeerScreen(benchmark::State& state) {
  for (auto _ : state) {
    long hits = 0;
    RDKit::MatchVectType match;
    for (const auto& q : peerPatterns)
      for (const auto& t : peerTargets) hits += RDKit::SubstructMatch(*t, *q, match) ? 1 : 0;
    peerHits = hits;
  }
  state.SetItemsProcessed(state.iterations() * int64_t(peerPatterns.size() * peerTargets.size()));
}
BENCHMARK(PeerScreen)->Unit(benchmark::kMillisecond);

// A chain of n carbons ending in a carboxylic acid.
std::string acidChain(int n) { return std::string(size_t(n - 1), 'C') + "C(=O)O"; }

void OursLargeTarget(benchmark::State& state) {
  int n = int(state.range(0));
  Chemical t(KivString(acidChain(n).c_str()), nullptr);
  Chemical q(KivString("C(=O)[O;D1]"), nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(t->match(0, q.data(), 0, nullptr, nullptr));
}
BENCHMARK(OursLargeTarget)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same chain built atom by atom: the peer's SMILES reader recurses
// once per chain atom and overflows the stack at 5,000 atoms.
RDKit::RWMol* peerAcidChain(int n) {
  RDKit::RWMol* m = new RDKit::RWMol();
  for (int i = 0; i < n; ++i) m->addAtom(new RDKit::Atom(6), true, true);
  int o1 = int(m->addAtom(new RDKit::Atom(8), true, true));
  int o2 = int(m->addAtom(new RDKit::Atom(8), true, true));
  for (int i = 0; i + 1 < n; ++i) m->addBond(i, i + 1, RDKit::Bond::SINGLE);
  m->addBond(n - 1, o1, RDKit::Bond::DOUBLE);
  m->addBond(n - 1, o2, RDKit::Bond::SINGLE);
  RDKit::MolOps::sanitizeMol(*m);
  return m;
}

void PeerLargeTarget(benchmark::State& state) {
  int n = int(state.range(0));
  std::unique_ptr<RDKit::ROMol> t(peerAcidChain(n));
  std::unique_ptr<RDKit::ROMol> q(RDKit::SmartsToMol("C(=O)[O;D1]"));
  RDKit::MatchVectType match;
  for (auto _ : state) benchmark::DoNotOptimize(RDKit::SubstructMatch(*t, *q, match));
}
BENCHMARK(PeerLargeTarget)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// A chain of n carbons with a hydroxyl on every seventh one, and patterns
// of several pieces whose ring piece it does not hold.
std::string hydroxyChain(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += i % 7 == 3 ? "C(O)" : "C";
  return s;
}
const char* const kPieces[] = {"CC(O)C.C1CCCCC1", "CC(O)C.CC(O)C.C1CCCCC1"};

void OursPieces(benchmark::State& state) {
  Chemical t(KivString(hydroxyChain(int(state.range(0))).c_str()), nullptr);
  Chemical q(KivString(kPieces[state.range(1)]), nullptr);
  unsigned flags = state.range(2) ? unsigned{MT_COUNT_ALL} : 0u;
  for (auto _ : state) benchmark::DoNotOptimize(t->match(0, q.data(), flags, nullptr, nullptr));
}
BENCHMARK(OursPieces)
    ->ArgsProduct({{500, 2000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

RDKit::RWMol* peerHydroxyChain(int n) {
  RDKit::RWMol* m = new RDKit::RWMol();
  int previous = -1;
  for (int i = 0; i < n; ++i) {
    int c = int(m->addAtom(new RDKit::Atom(6), true, true));
    if (previous >= 0) m->addBond(previous, c, RDKit::Bond::SINGLE);
    if (i % 7 == 3) {
      int o = int(m->addAtom(new RDKit::Atom(8), true, true));
      m->addBond(c, o, RDKit::Bond::SINGLE);
    }
    previous = c;
  }
  RDKit::MolOps::sanitizeMol(*m);
  return m;
}

// The peer's count of all matches is that of its unique matches (a
// different count from bond-disjoint occurrences, the same work of
// finding none).
void PeerPieces(benchmark::State& state) {
  std::unique_ptr<RDKit::ROMol> t(peerHydroxyChain(int(state.range(0))));
  std::unique_ptr<RDKit::ROMol> q(RDKit::SmartsToMol(kPieces[state.range(1)]));
  for (auto _ : state) {
    if (state.range(2)) {
      std::vector<RDKit::MatchVectType> all;
      benchmark::DoNotOptimize(RDKit::SubstructMatch(*t, *q, all, true));
    } else {
      RDKit::MatchVectType match;
      benchmark::DoNotOptimize(RDKit::SubstructMatch(*t, *q, match));
    }
  }
}
// Three pieces over 2,000 atoms take the peer minutes: left out.
BENCHMARK(PeerPieces)
    ->ArgsProduct({{500, 2000}, {0}, {0, 1}})
    ->ArgsProduct({{500}, {1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Heap bytes a filled match state of the chain takes.
size_t stateBytes(int n) {
  Chemical t(KivString(acidChain(n).c_str()), nullptr);
  size_t before = mallinfo2().uordblks;
  mt_data_t m;
  if (!alloc_mt_data(&m, t->nAtoms())) return 0;
  fill_mt_data(&m, t.data(), 0);
  size_t used = mallinfo2().uordblks - before;
  free_mt_data(&m);
  return used;
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  vkbbench::requireData(kGroups, "rdkit-data");
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  readPatterns();
  for (const std::string& p : patternTexts) {
    Chemical ours(KivString(p.c_str()), nullptr);
    std::unique_ptr<RDKit::ROMol> peer(RDKit::SmartsToMol(p));
    if (ours.isNull() || !peer) continue;  // screened only when both read it
    ourPatterns.push_back(ours);
    peerPatterns.push_back(std::move(peer));
  }
  for (const std::string& s : readSmilesColumn(kFirst5K)) {
    std::unique_ptr<RDKit::ROMol> peer;
    try {
      peer.reset(RDKit::SmilesToMol(s));
    } catch (const std::exception&) {
    }
    Chemical ours(KivString(s.c_str()), nullptr);
    if (ours.isNull() || !peer) continue;
    ourTargets.push_back(ours);
    peerTargets.push_back(std::move(peer));
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\n%zu patterns x %zu molecules; matches found: ours %ld, peer %ld\n",
              ourPatterns.size(), ourTargets.size(), ourHits, peerHits);
  std::printf("Screens per second against the peer (peer time / ours):\n");
  vkbbench::ratio(rep, "functional groups over first_5K.smi", "PeerScreen", "OursScreen", ">= 1");
  vkbbench::ratio(rep, "one pattern, 500-atom chain", "PeerLargeTarget/500",
                  "OursLargeTarget/500", "none");
  vkbbench::ratio(rep, "one pattern, 5,000-atom chain", "PeerLargeTarget/5000",
                  "OursLargeTarget/5000", "none");
  std::printf("Growth from 500 to 5,000 atoms (time / time; linear 10, square 100):\n");
  vkbbench::ratio(rep, "ours", "OursLargeTarget/5000", "OursLargeTarget/500", "none");
  std::printf("Patterns of several pieces, a ring piece found nowhere (peer time / ours):\n");
  for (int n : {500, 2000})
    for (int p = 0; p < 2; ++p)
      for (int all = 0; all < 2; ++all) {
        std::string args = "/" + std::to_string(n) + "/" + std::to_string(p) + "/" +
                           std::to_string(all);
        std::string what = std::string(kPieces[p]) + ", " + std::to_string(n) + "-atom chain" +
                           (all ? ", counting all" : "");
        vkbbench::ratio(rep, what.c_str(), ("PeerPieces" + args).c_str(),
                        ("OursPieces" + args).c_str(), "none");
      }
  std::printf("Growth from 500 to 2,000 atoms (time / time; linear 4, square 16):\n");
  for (int p = 0; p < 2; ++p)
    for (int all = 0; all < 2; ++all) {
      std::string tail = "/" + std::to_string(p) + "/" + std::to_string(all);
      std::string what = std::string("ours, ") + kPieces[p] + (all ? ", counting all" : "");
      vkbbench::ratio(rep, what.c_str(), ("OursPieces/2000" + tail).c_str(),
                      ("OursPieces/500" + tail).c_str(), "none");
    }
  size_t small = stateBytes(500), large = stateBytes(5000);
  std::printf("Match state heap per atom: 500 atoms %.0f bytes, 5,000 atoms %.0f bytes\n",
              double(small) / 500, double(large) / 5000);
  return 0;
}
