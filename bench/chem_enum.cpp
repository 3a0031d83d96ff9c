// Library enumeration: a benzene scaffold with R1 and R2 para to each other
// over 100 x 100 substituents (10,000 products, each perceived), against
// the peer library's EnumerateLibrary over the same substituents in the
// same run (its products sanitized, as they must be before use). Both
// sides parse the substituents once; ours with and without new 2D
// coordinates for the products (target: products per second at least
// the peer's).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <GraphMol/ChemReactions/Enumerate/Enumerate.h>
#include <GraphMol/ChemReactions/Reaction.h>
#include <GraphMol/ChemReactions/ReactionParser.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include "bench/ratio.h"
#include "chem/model/chemdata.h"
#include "chem/model/enumeration.h"

namespace {

// 100 substituents, each attached through its first atom: ten heads
// joined to ten tails.
const char* const kHeads[] = {"C", "CC", "CCC", "OCC", "NCC", "CC(C)", "C(=O)", "CC(=O)", "SCC",
                              "C#C"};
const char* const kTails[] = {"C", "O", "N", "F", "Cl", "c1ccccc1", "C1CC1", "C(=O)N", "OC",
                              "C#N"};

std::vector<std::string> substituents() {
  std::vector<std::string> out;
  for (const char* h : kHeads)
    for (const char* t : kTails) out.push_back(std::string(h) + t);
  return out;
}

GVector<GVector<Chemical>> ourLists;
Chemical ourScaffold;
std::unique_ptr<RDKit::ChemicalReaction> peerReaction;
RDKit::EnumerationTypes::BBS peerBlocks;
size_t ourCount = 0, peerCount = 0;

void setUp() {
  GVector<Chemical> subs;
  RDKit::MOL_SPTR_VECT peerSubs;
  for (const std::string& s : substituents()) {
    Chemical c(KivString(s.c_str()), nullptr);
    c->atom(0).flags |= AT_APO;
    subs.append(c);
    peerSubs.push_back(RDKit::ROMOL_SPTR(RDKit::SmilesToMol("*" + s)));
  }
  ourLists.append(subs);
  ourLists.append(subs);
  ourScaffold = Chemical(KivString("[R1]c1ccc([R2])cc1"), nullptr);
  peerReaction.reset(
      RDKit::RxnSmartsToChemicalReaction("[*:1]-[#0].[*:2]-[#0]>>[*:1]c1ccc([*:2])cc1"));
  peerBlocks.push_back(peerSubs);
  peerBlocks.push_back(peerSubs);
}

void OursEnumerate(benchmark::State& state) {
  bool layout = state.range(0) != 0;
  for (auto _ : state) {
    GVector<Chemical> out;
    ourScaffold->enumerate(out, ourLists, NumVector<int>(), layout);
    ourCount = size_t(out.size());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(ourCount));
}
BENCHMARK(OursEnumerate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PeerEnumerate(benchmark::State& state) {
  for (auto _ : state) {
    size_t n = 0;
    RDKit::EnumerateLibrary library(*peerReaction, peerBlocks);
    while (library) {
      std::vector<RDKit::MOL_SPTR_VECT> sets = library.next();
      for (RDKit::MOL_SPTR_VECT& set : sets)
        for (RDKit::ROMOL_SPTR& p : set) {
          RDKit::MolOps::sanitizeMol(static_cast<RDKit::RWMol&>(*p));
          ++n;
        }
    }
    peerCount = n;
  }
  state.SetItemsProcessed(state.iterations() * int64_t(peerCount));
}
BENCHMARK(PeerEnumerate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  setUp();
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nProducts: ours %zu, peer %zu\n", ourCount, peerCount);
  std::printf("Products per second against the peer (peer time / ours):\n");
  vkbbench::ratio(rep, "100 x 100 library, perceived", "PeerEnumerate", "OursEnumerate/0",
                  ">= 1");
  vkbbench::ratio(rep, "100 x 100 library, perceived and laid out", "PeerEnumerate",
                  "OursEnumerate/1", "none");
  return 0;
}
