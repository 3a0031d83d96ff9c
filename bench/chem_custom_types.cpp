// MMFF94 atom typing: the 47 records of rdkit-data's cdk2.sdf (explicit
// hydrogens kept, every atom typed) by the ordered SMARTS table of
// assignMMFF, against the peer library's MMFF property setup
// (MMFFMolProperties: its aromaticity model and atom types, as its force
// field helpers build them) on the same molecules in the same run, both
// read beforehand (target: at least the peer's molecules per second).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/ForceFieldHelpers/MMFF/AtomTyper.h>
#include <GraphMol/GraphMol.h>
#include <RDGeneral/RDLog.h>

#include "bench/benchdata.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"
#include "chem/model/molreader.h"

namespace {

const char* kCdk2 = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";

std::vector<Chemical> ours;
std::vector<std::unique_ptr<RDKit::RWMol>> peers;

void OursMmffTypes(benchmark::State& state) {
  NumVector<int> types;
  for (auto _ : state) {
    for (const Chemical& c : ours) {
      c->assignMMFF(types);
      benchmark::DoNotOptimize(types.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(ours.size()));
}
BENCHMARK(OursMmffTypes)->Unit(benchmark::kMillisecond);

void PeerMmffTypes(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& m : peers) {
      RDKit::MMFF::MMFFMolProperties props(*m);
      benchmark::DoNotOptimize(props.isValid());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(peers.size()));
}
BENCHMARK(PeerMmffTypes)->Unit(benchmark::kMillisecond);

// Atoms given the same type by both sides, and atoms our table types at
// all (rows without SMARTS leave some types to the peer alone).
void printAgreement() {
  size_t atoms = 0, typed = 0, same = 0;
  NumVector<int> types;
  for (size_t i = 0; i < ours.size() && i < peers.size(); ++i) {
    ours[i]->assignMMFF(types);
    RDKit::MMFF::MMFFMolProperties props(*peers[i]);
    if (!props.isValid() || int(peers[i]->getNumAtoms()) != types.size()) continue;
    for (int a = 0; a < types.size(); ++a) {
      ++atoms;
      if (types[a] >= 0) ++typed;
      if (types[a] == int(props.getMMFFAtomType(unsigned(a)))) ++same;
    }
  }
  std::printf("Atoms compared %zu, typed by ours %zu, same type as the peer's %zu\n", atoms, typed,
              same);
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kCdk2, "rdkit-data");
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  for (const std::string& t : splitSdRecords(kCdk2)) {
    GVector<Chemical> out;
    if (!String2ChemVector(KivString(t.c_str()), out, nullptr) || out.size() != 1) {
      std::fprintf(stderr, "a record of %s does not read\n", kCdk2);
      return 1;
    }
    ours.push_back(out[0]);
    // Sanitised, hydrogens kept: the same atoms as ours.
    peers.emplace_back(RDKit::MolBlockToMol(t, true, false));
    if (!peers.back()) {
      std::fprintf(stderr, "the peer does not read a record of %s\n", kCdk2);
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nMMFF94 typing of cdk2.sdf (%zu molecules) against the peer (peer time / ours):\n",
              ours.size());
  vkbbench::ratio(rep, "assignMMFF / MMFFMolProperties", "PeerMmffTypes", "OursMmffTypes", ">= 1");
  printAgreement();
  return 0;
}
