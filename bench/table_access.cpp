// Rows of an SD file of 100,000 records (rdkit-data's bzr.sdf repeated,
// written in the benchmark's home): the column guess fieldsFromFile (100
// records indexed and read) and every row through KivFindexTableAccess
// (the index built, each record read into its chemical and its ACTIVITY
// value), against the peer library's ForwardSDMolSupplier without
// sanitising, reading the same records and collecting their properties,
// all in the same run (target: at least the peer's speed, both).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <GraphMol/FileParsers/MolSupplier.h>
#include <GraphMol/GraphMol.h>
#include <RDGeneral/RDLog.h>

#include "base/values/kivvariantvector.h"
#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "tables/indexed/vektableaccess.h"

namespace {

const int kRecords = 100000;
const int kSample = 100;  // what fieldsFromFile reads

std::string big;  // the 100,000-record file

// The peer over the first n records (all when n < 0): every property of
// every molecule read as text, as the guess and the rows collect them.
size_t peerRead(int n) {
  std::ifstream in(big);
  RDKit::ForwardSDMolSupplier supplier(&in, false, false, false);
  size_t values = 0;
  int read = 0;
  while ((n < 0 || read < n) && !supplier.atEnd()) {
    std::unique_ptr<RDKit::ROMol> m(supplier.next());
    ++read;
    if (!m) continue;
    for (const std::string& name : m->getPropList(false, false)) {
      std::string value;
      if (m->getPropIfPresent(name, value)) values += value.size() + 1;
    }
    benchmark::DoNotOptimize(m->getNumAtoms());
  }
  return values;
}

void OursFieldsFromFile(benchmark::State& state) {
  for (auto _ : state) {
    SqlFieldVector fields = fieldsFromFile(KivString(big.c_str()), FileFormatSdf);
    if (fields.size() != 2) {
      state.SkipWithError("the fields of bzr.sdf are not mol and ACTIVITY");
      return;
    }
    benchmark::DoNotOptimize(fields[1].type);
  }
  state.SetItemsProcessed(state.iterations() * kSample);
}
BENCHMARK(OursFieldsFromFile)->Unit(benchmark::kMillisecond);

void PeerFieldsFromFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(peerRead(kSample));
  state.SetItemsProcessed(state.iterations() * kSample);
}
BENCHMARK(PeerFieldsFromFile)->Unit(benchmark::kMillisecond);

void OursAllRows(benchmark::State& state) {
  for (auto _ : state) {
    KivFindexTableAccess reader;
    if (!reader.openFile(KivString(big.c_str())) || !reader.buildIndex(FileFormatSdf) ||
        !reader.guessColumnsFromFile()) {
      state.SkipWithError("the file does not index");
      return;
    }
    reader.beginRows();
    KivVariantVector row;
    int rows = 0;
    while (reader.loadNextRow())
      if (reader.getRow(row)) ++rows;
    if (rows != kRecords) {
      state.SkipWithError("a record does not read");
      return;
    }
    benchmark::DoNotOptimize(row.size());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(OursAllRows)->Unit(benchmark::kMillisecond);

void PeerAllRows(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(peerRead(-1));
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(PeerAllRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  vkbbench::requireData(vkbbench::kBzrSdf, "rdkit-data");
  std::string home;
  if (!vkbbench::startShell("table_access", &home)) return 1;
  vkbbench::silence(true);
  std::vector<std::string> records = splitSdRecords(vkbbench::kBzrSdf);
  if (records.size() != 163) {
    std::fprintf(stderr, "%s: %zu records, not 163\n", vkbbench::kBzrSdf, records.size());
    return 1;
  }
  big = home + "/big.sdf";
  std::ofstream out(big);
  for (int i = 0; i < kRecords; ++i) out << records[static_cast<size_t>(i) % records.size()];
  out.close();
  std::printf("%d records of bzr.sdf in %s\n", kRecords, big.c_str());
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nSD records per second against the peer (peer time / ours):\n");
  vkbbench::ratio(rep, "fieldsFromFile (100 records)", "PeerFieldsFromFile", "OursFieldsFromFile", ">= 1");
  vkbbench::ratio(rep, "all rows of 100,000 records", "PeerAllRows", "OursAllRows", ">= 1");
  return 0;
}
