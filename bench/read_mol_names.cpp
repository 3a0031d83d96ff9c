// read mol of SD files of 20,000 and 40,000 records into objects, each
// record of rdkit-data's bzr.sdf in turn with a title of its own (M0, M1,
// ...), so that every record makes an object of a new name. Each read
// starts from an empty chain (the objects' deletion is not timed). The
// name of each record is settled against the objects read before it, so
// the read should cost time in proportion to the file: the ratio of the
// two times is printed against a goal of at most 2.5.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"

namespace {

std::string home;

std::string fileOf(int n) { return home + "/named" + std::to_string(n) + ".sdf"; }

// The records of bzr.sdf, each with its "$$$$" line.
std::vector<std::string> bzrRecords() {
  std::ifstream in(vkbbench::kBzrSdf);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  std::vector<std::string> records;
  for (size_t at = 0, end; (end = text.find("$$$$\n", at)) != std::string::npos; at = end + 5)
    records.push_back(text.substr(at, end + 5 - at));
  return records;
}

bool generate(const std::vector<std::string>& records, int n) {
  FILE* f = std::fopen(fileOf(n).c_str(), "w");
  if (!f || records.empty()) return false;
  for (int i = 0; i < n; i++) {
    const std::string& r = records[static_cast<size_t>(i) % records.size()];
    std::fprintf(f, "M%d%s", i, r.substr(r.find('\n')).c_str());
  }
  return std::fclose(f) == 0;
}

int objectCount() {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) n++;
  return n;
}

void clearChain() {
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
}

void Named(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    clearChain();
    state.ResumeTiming();
    if (!vkbbench::run("read mol \"" + fileOf(n) + "\"") || objectCount() != n) {
      state.SkipWithError("read mol failed");
      return;
    }
  }
}
BENCHMARK(Named)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::kBzrSdf, "rdkit-data");
  if (!vkbbench::startShell("read_mol_names", &home)) return 1;
  vkbbench::silence(true);
  const std::vector<std::string> records = bzrRecords();
  if (!generate(records, 20000) || !generate(records, 40000)) {
    std::fprintf(stderr, "the SD files could not be made\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nTwice the records (linear: about 2):\n");
  vkbbench::ratio(rep, "SD records of new names, 40,000 over 20,000", "Named/40000/iterations:3/real_time",
                  "Named/20000/iterations:3/real_time", "<= 2.5");
  std::remove(fileOf(20000).c_str());
  std::remove(fileOf(40000).c_str());
  return 0;
}
