// Reactions over reactant arrays: an amide coupling ([R1]C(=O)O.[R2]N) of
// the first 100 acids by 100 primary amines of rdkit-data's NCI
// first_5K.smi (single-fragment molecules with one carboxylic acid and no
// nitrogen, or one nitrogen that is a primary non-amide amine and no acid
// or ester group; chosen by our SMARTS matching), every product kept in
// memory, against the peer's RunReactants over the same pairs, its
// products sanitized, in the same run: the peer is its own program under
// /usr/bin/python3 that parses the molecules before its clock starts and
// times its own CPU around the 10,000 runs. Our time is the CPU time of
// makeReaction (the one scan of both arrays included). Target: products
// per second at least the peer's. Our products carry a 2D depiction,
// which the peer's RunReactants does not make: a second peer row adds its
// Compute2DCoords to every product, for reading the first. The reaction is
// read with 2D coordinates, as a drawn reaction comes.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"
#include "chem/shell/reactarrays.h"
#include "engine/shell/vars/vkvars.h"

namespace {

const int kPerSide = 100;
const char* kOurs = "[R1]C(=O)O.[R2]N>>[R1]C(=O)N[R2]";
const char* kPeer = "[C:1](=O)[OX2H1].[N;!H0:2]>>[C:1](=O)[N:2]";

std::vector<std::string> acids, amines;
std::vector<void*> acidItems, amineItems;
S_VAPTAY acidArray{}, amineArray{};
Reaction ourReaction;
long long ourProducts = 0, peerProducts = -1;
double peerSeconds = -1;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

int matches(ChemicalData* c, ChemicalData* pattern) { return chemical_match(c, pattern, true, false, 0); }

void choose(const std::vector<std::string>& smiles) {
  ChemicalData* acid = chemical_from_smarts("[CX3](=O)[OX2;H1]", nullptr, 0);
  ChemicalData* carbonylO = chemical_from_smarts("[#6](=O)[#8]", nullptr, 0);
  ChemicalData* amine = chemical_from_smarts("[NX3;H2;!$(NC=O)]", nullptr, 0);
  ChemicalData* nitrogen = chemical_from_smarts("[#7]", nullptr, 0);
  for (const std::string& s : smiles) {
    if (int(acids.size()) >= kPerSide && int(amines.size()) >= kPerSide) break;
    if (s.find('.') != std::string::npos) continue;
    ChemicalData* c = chemical_from_smiles(s.c_str(), nullptr, 0);
    if (!c) continue;
    const int nN = matches(c, nitrogen), nCO = matches(c, carbonylO);
    if (int(acids.size()) < kPerSide && nN == 0 && nCO == 1 && matches(c, acid) == 1) {
      acids.push_back(s);
      acidItems.push_back(c);
    } else if (int(amines.size()) < kPerSide && nN == 1 && nCO == 0 && matches(c, amine) == 1) {
      amines.push_back(s);
      amineItems.push_back(c);
    } else {
      free_chemical(c);
    }
  }
  for (ChemicalData* p : {acid, carbonylO, amine, nitrogen}) free_chemical(p);
  acidArray.pt = acidItems.data();
  acidArray.size = int(acidItems.size());
  amineArray.pt = amineItems.data();
  amineArray.size = int(amineItems.size());
}

const char* kPeerProgram = R"(
import sys, time
from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem, rdDepictor
RDLogger.DisableLog('rdApp.*')
lines = open(sys.argv[1]).read().split('\n')
n = int(lines[0])
acids = [Chem.MolFromSmiles(s) for s in lines[1:1 + n]]
amines = [Chem.MolFromSmiles(s) for s in lines[1 + n:1 + 2 * n] if s]
rxn = AllChem.ReactionFromSmarts(sys.argv[2])
depict = len(sys.argv) > 3 and sys.argv[3] == '2d'
rxn.Initialize()
t = time.process_time()
made = 0
for b in amines:
    for a in acids:
        for ps in rxn.RunReactants((a, b)):
            for p in ps:
                Chem.SanitizeMol(p)
                if depict:
                    rdDepictor.Compute2DCoords(p)
                made += 1
print('PRODUCTS %d SECONDS %.6f' % (made, time.process_time() - t))
)";

bool runPeer(bool depict) {
  const std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  const std::string data = dir + "/vkb_bench_reactions_" + std::to_string(getpid()) + ".txt";
  const std::string program = dir + "/vkb_bench_reactions_" + std::to_string(getpid()) + ".py";
  {
    std::ofstream d(data), p(program);
    d << acids.size() << "\n";
    for (const std::string& s : acids) d << s << "\n";
    for (const std::string& s : amines) d << s << "\n";
    p << kPeerProgram;
  }
  const std::string command =
      "env PATH=/usr/bin:/bin /usr/bin/python3 '" + program + "' '" + data + "' '" + kPeer + "'" + (depict ? " 2d" : "") + " 2>&1";
  FILE* f = popen(command.c_str(), "r");
  bool ok = false;
  if (f) {
    char line[512];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "PRODUCTS %lld SECONDS %lf", &peerProducts, &peerSeconds) == 2) ok = true;
    pclose(f);
  }
  std::remove(data.c_str());
  std::remove(program.c_str());
  return ok;
}

void OursMakeReaction(benchmark::State& state) {
  GVector<S_VAPTAY*> arrays;
  arrays.append(&acidArray);
  arrays.append(&amineArray);
  for (auto _ : state) {
    const double start = cpuSeconds();
    GVector<ChemicalData*> products;
    GVector<GVector<int>> index;
    makeReaction(&ourReaction, arrays, nullptr, products, index, nullptr, 0, nullptr, nullptr);
    ourProducts = products.size();
    for (int i = 0; i < products.size(); ++i) free_chemical(products[i]);
    state.SetIterationTime(cpuSeconds() - start);
  }
  state.SetItemsProcessed(state.iterations() * ourProducts);
}
BENCHMARK(OursMakeReaction)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void peerRuns(benchmark::State& state, bool depict) {
  for (auto _ : state) {
    if (!runPeer(depict)) {
      state.SkipWithError("no RDKit peer (python3-rdkit)");
      return;
    }
    state.SetIterationTime(peerSeconds);
  }
  state.SetItemsProcessed(state.iterations() * peerProducts);
}

void PeerRunReactants(benchmark::State& state) { peerRuns(state, false); }
BENCHMARK(PeerRunReactants)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Our products come with a 2D depiction, the peer's without: this row
// gives the peer's products coordinates too, for reading the target row.
void PeerRunReactants2D(benchmark::State& state) { peerRuns(state, true); }
BENCHMARK(PeerRunReactants2D)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  choose(readSmilesColumn(kFirst5K));
  KivString error;
  if (int(acids.size()) < kPerSide || int(amines.size()) < kPerSide ||
      !ourReaction.fromSmiles(KivString(kOurs), &error, true)) {
    std::fprintf(stderr, "only %d acids and %d amines in %s\n", int(acids.size()), int(amines.size()), kFirst5K);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nProducts: ours %lld, the peer's %lld (%d x %d reactants)\n", ourProducts, peerProducts,
              int(acids.size()), int(amines.size()));
  const double ours = rep.time("OursMakeReaction/iterations:3/manual_time");
  const double peer = rep.time("PeerRunReactants/iterations:3/manual_time");
  const double peer2D = rep.time("PeerRunReactants2D/iterations:3/manual_time");
  // Both peer rows make the same products.
  if (ours > 0 && peer > 0 && ourProducts > 0 && peerProducts > 0)
    std::printf("Products per second, ours over the peer's RunReactants: %.2f (target >= 1)\n",
                (ourProducts / ours) / (peerProducts / peer));
  if (ours > 0 && peer2D > 0 && ourProducts > 0 && peerProducts > 0)
    std::printf("Products per second, ours over the peer's RunReactants with 2D coordinates: %.2f\n",
                (ourProducts / ours) / (peerProducts / peer2D));
  for (void* c : acidItems) free_chemical(static_cast<ChemicalData*>(c));
  for (void* c : amineItems) free_chemical(static_cast<ChemicalData*>(c));
  return 0;
}
