// SD records read and written: the 610 records of rdkit-data's cdk2.sdf,
// pubchem.200.sdf, first_200.props.sdf and bzr.sdf, each record's text
// read with full perception (the Molfile reader builds and perceives every
// chemical) against the peer library's sanitised MolBlockToMol, and the
// chemicals read written as Molfile records against the peer's
// MolToMolBlock, all in the same run (target: at least the peer's records
// per second, both ways).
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
#include <RDGeneral/RDLog.h>

#include "bench/benchdata.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"
#include "chem/model/molreader.h"
#include "chem/model/molwriter.h"

namespace {

struct File {
  const char* path;
  size_t records;
};
const File files[] = {
    {"/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf", 47},
    {"/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf", 200},
    {"/usr/share/RDKit/Data/NCI/first_200.props.sdf", 200},
    {vkbbench::kBzrSdf, 163},
};

std::vector<std::string> records;  // each record's lines up to its "$$$$"
std::vector<KivString> ourTexts;   // the same texts for our reader
std::vector<Chemical> ours;        // read once, for the writers
std::vector<std::unique_ptr<RDKit::ROMol>> peers;

void OursReadSd(benchmark::State& state) {
  for (auto _ : state) {
    for (const KivString& t : ourTexts) {
      GVector<Chemical> out;
      if (!String2ChemVector(t, out, nullptr) || out.size() != 1) {
        state.SkipWithError("a record does not read");
        return;
      }
      benchmark::DoNotOptimize(out[0]->atom(0).hyb);
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(records.size()));
}
BENCHMARK(OursReadSd)->Unit(benchmark::kMillisecond);

void PeerReadSd(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& t : records) {
      // Sanitisation throws for a record it refuses; it counts as read.
      try {
        std::unique_ptr<RDKit::RWMol> m(RDKit::MolBlockToMol(t, true, true));
        if (m) benchmark::DoNotOptimize(m->getNumAtoms());
      } catch (const std::exception&) {
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(records.size()));
}
BENCHMARK(PeerReadSd)->Unit(benchmark::kMillisecond);

void OursWriteSd(benchmark::State& state) {
  for (auto _ : state) {
    for (Chemical& c : ours) {
      // Header, full atom and bond lines with parities, no data items: what
      // the peer's writer gives.
      KivString t = chemAsString(c.data(), MOL_HEADER | MOL_PARITIES, nullptr);
      benchmark::DoNotOptimize(t.length());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(ours.size()));
}
BENCHMARK(OursWriteSd)->Unit(benchmark::kMillisecond);

void PeerWriteSd(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& m : peers) {
      std::string t = RDKit::MolToMolBlock(*m);
      benchmark::DoNotOptimize(t.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(peers.size()));
}
BENCHMARK(PeerWriteSd)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  for (const File& f : files) {
    vkbbench::requireData(f.path, "rdkit-data");
    std::vector<std::string> r = splitSdRecords(f.path);
    if (r.size() != f.records) {
      std::fprintf(stderr, "%s: %zu records, not %zu\n", f.path, r.size(), f.records);
      return 1;
    }
    records.insert(records.end(), r.begin(), r.end());
  }
  for (const std::string& t : records) {
    ourTexts.push_back(KivString(t.c_str()));
    GVector<Chemical> out;
    if (String2ChemVector(ourTexts.back(), out, nullptr) && out.size() == 1) ours.push_back(out[0]);
    try {
      std::unique_ptr<RDKit::RWMol> m(RDKit::MolBlockToMol(t, true, true));
      if (m) peers.emplace_back(m.release());
    } catch (const std::exception&) {
    }
  }
  std::printf("%zu records; ours read %zu, the peer %zu\n", records.size(), ours.size(),
              peers.size());
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nSD records per second against the peer (peer time / ours):\n");
  vkbbench::ratio(rep, "read with full perception", "PeerReadSd", "OursReadSd", ">= 1");
  vkbbench::ratio(rep, "written as Molfile records", "PeerWriteSd", "OursWriteSd", ">= 1");
  return 0;
}
