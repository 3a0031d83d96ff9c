// Two SD readers over one record holding many data items, each of its own
// name: the SD table reader's scan (the two passes that count the records
// and collect every item's cell under its column) of 100,000 and 200,000
// items, and the chemistry layer's Molfile reader, which collects the item
// names, of 40,000 and 80,000 items. Every item's name is looked up among
// those met before, so the time should grow with the items alone; the
// ratio of the two times of each is printed against a goal of at most 2.5.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "chem/model/chemdata.h"
#include "chem/model/molreader.h"
#include "engine/io/read/rdsdtable.h"

namespace {

const char kMolfile[] =
    "item\n  bench\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n";

// One record with n items <Item k> of the value k.
std::string recordOf(int n) {
  std::string text = kMolfile;
  for (int k = 0; k < n; k++) text += "> <Item" + std::to_string(k) + ">\n" + std::to_string(k) + "\n\n";
  return text + "$$$$\n";
}

void Items(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string record = recordOf(n);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<char> text(record.begin(), record.end());
    text.push_back(0);
    state.ResumeTiming();
    S_TBMOLRD r{};
    r.tableName = "bench";
    char* header = nullptr;
    int ok = sdScan(text.data(), static_cast<long long>(record.size()), &r, 0, &header);
    bool right = ok && r.rows == 1 && r.columns == n + 1;
    rdTableMol_finish(&r);
    if (!right) state.SkipWithError("the scan did not find every item");
  }
}
BENCHMARK(Items)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The chemistry layer's Molfile reader over the same record, its item
// names collected.
void Chemistry(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const KivString record(recordOf(n).c_str());
  for (auto _ : state) {
    Chemical c;
    KivStringVector names;
    if (!String2Chemical(record, c, &names) || names.size() != n) state.SkipWithError("the reader did not keep every item");
  }
}
BENCHMARK(Chemistry)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("sd_items")) return 1;
  vkbbench::silence(true);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nTwice the items (linear: about 2):\n");
  vkbbench::ratio(rep, "table scan, 200,000 over 100,000 items", "Items/200000/iterations:3/real_time",
                  "Items/100000/iterations:3/real_time", "<= 2.5");
  vkbbench::ratio(rep, "Molfile reader, 80,000 over 40,000 items", "Chemistry/80000/iterations:3/real_time",
                  "Chemistry/40000/iterations:3/real_time", "<= 2.5");
  return 0;
}
