// Exact self-comparison of a chemical array: the molecules of rdkit-data's
// first_5K.smi compared with one another by cmp_chemarrays (a unique
// SMILES key per element, then sort and merge) against the peer's
// canonical SMILES of every molecule put into a dictionary, duplicates
// collected, in the same run: the peer's library in this process (a hash
// map) and its python3 binding as a child (a python dictionary,
// tools/chem/peer_duplicates.py, the least CPU time of its passes). All
// sides start from molecules parsed and perceived once; target: molecules
// per second at least those of the peer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <GraphMol/GraphMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>
#include <RDGeneral/RDLog.h>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemcompare.h"
#include "tests/sourcedir.h"

namespace {

std::vector<Chemical> ours;                        // parsed and perceived once
std::vector<ChemicalData*> handles;                // their array, nulls kept
std::vector<std::unique_ptr<RDKit::ROMol>> peers;  // the peer's, sanitised
int ourDuplicates = 0, peerDuplicates = 0;

void OursExactSelf(benchmark::State& state) {
  std::vector<int> out(handles.size());
  for (auto _ : state) {
    ourDuplicates = cmp_chemarrays(handles.data(), int(handles.size()), nullptr, 0, out.data(), CMP_EXACT, 0,
                                   nullptr, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(handles.size()));
}
BENCHMARK(OursExactSelf)->Unit(benchmark::kMillisecond);

// The peer's way to find duplicates: canonical SMILES without stereo into
// a dictionary; every molecule whose key is already there is one.
void PeerExactSelf(benchmark::State& state) {
  std::vector<int> out;
  for (auto _ : state) {
    std::unordered_map<std::string, int> seen;
    out.clear();
    for (size_t i = 0; i < peers.size(); ++i) {
      std::string key = peers[i] ? RDKit::MolToSmiles(*peers[i], false) : std::string();
      if (!seen.emplace(std::move(key), int(i)).second) out.push_back(int(i) + 1);
    }
    peerDuplicates = int(out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(peers.size()));
}
BENCHMARK(PeerExactSelf)->Unit(benchmark::kMillisecond);

// The python peer's CPU seconds for one pass and its duplicates; seconds
// -1 when it did not answer.
double pythonPeer(int passes, int* duplicates) {
  const std::string command = "env PATH=/usr/bin:/bin /usr/bin/python3 '" + testsource::sourceDir() +
                              "/tools/chem/peer_duplicates.py' --time " + std::to_string(passes) + " '" +
                              kFirst5K + "' 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  double seconds = -1;
  if (std::fscanf(p, "%lf %d", &seconds, duplicates) != 2) seconds = -1;
  if (pclose(p) != 0) seconds = -1;
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  if (!vkbbench::startShell("chem_arrays")) {
    std::fprintf(stderr, "the shell did not start\n");
    return 1;
  }
  vkbbench::silence(true);
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");  // the refusals' messages
  for (const std::string& s : readSmilesColumn(kFirst5K)) {
    ours.push_back(Chemical(KivString(s.c_str()), nullptr));
    handles.push_back(ours.back().data());
    try {
      peers.emplace_back(RDKit::SmilesToMol(s));
    } catch (const std::exception&) {
      peers.emplace_back();  // refused by the peer's sanitisation
    }
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  // The peer keys whole molecules; ours compares main fragments unless
  // salt is given, which makes the two counts comparable.
  const int wholeDuplicates = cmp_chemarrays(handles.data(), int(handles.size()), nullptr, 0, nullptr,
                                             CMP_EXACT | CMP_SALT, 0, nullptr, nullptr);
  std::printf("\nDuplicates: ours %d (main fragments), %d (whole molecules); peer %d (whole molecules)\n",
              ourDuplicates, wholeDuplicates, peerDuplicates);
  std::printf("Molecules per second against the peer (%zu molecules):\n", handles.size());
  vkbbench::ratio(rep, "exact self-comparison (canonical SMILES into a hash map)", "PeerExactSelf",
                  "OursExactSelf", ">= 1");
  int pythonDuplicates = 0;
  const double python = pythonPeer(5, &pythonDuplicates), ours = rep.time("OursExactSelf") * 1e-9;
  if (python > 0 && ours > 0)
    std::printf("  exact self-comparison (python dictionary, %d duplicates)     %.2f   (target >= 1)\n",
                pythonDuplicates, python / ours);
  else
    std::printf("  the python peer did not answer (python3-rdkit and the repository, VKB_SOURCE_DIR, are needed)\n");
  return 0;
}
