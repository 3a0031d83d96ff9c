// read table of an SD file of 100,000 records (bzr.sdf of rdkit-data, its
// 163 records repeated into a temporary file) against the peer library's
// ForwardSDMolSupplier without sanitising (python3-rdkit), collecting each
// record's properties, run as a child in the same run. Both sides are
// timed in CPU time around the read alone (the child times its own loop,
// without the interpreter's start and import); the row count and the sum
// of ACTIVITY must agree. Prints the peer's time over ours (goal: at least
// 1); --benchmark_repetitions=N takes medians.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace {

const int kRecords = 100000;

std::string home, sdf, script;
double expectedSum = 0;  // ACTIVITY summed over the file, from the records

// The file of kRecords records cycled from bzr.sdf; expectedSum set.
bool makeFile() {
  std::ifstream in(vkbbench::kBzrSdf);
  std::vector<std::string> records;
  std::vector<double> activity;
  std::string line, text;
  double value = 0;
  bool next = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += line + "\n";
    if (next) value = std::atof(line.c_str()), next = false;
    if (line[0] == '>' && line.find("<ACTIVITY>") != std::string::npos) next = true;
    if (line.compare(0, 4, "$$$$") == 0) {
      records.push_back(text);
      activity.push_back(value);
      text.clear();
      value = 0;
    }
  }
  if (records.size() != 163) return false;
  sdf = home + "/bzr100k.sdf";
  FILE* f = std::fopen(sdf.c_str(), "wb");
  if (!f) return false;
  for (int i = 0; i < kRecords; i++) {
    const std::string& r = records[static_cast<size_t>(i) % records.size()];
    std::fwrite(r.data(), 1, r.size(), f);
    expectedSum += activity[static_cast<size_t>(i) % records.size()];
  }
  return std::fclose(f) == 0;
}

// The peer child: records, the ACTIVITY sum and the CPU seconds of the
// read on one line.
bool writeScript() {
  script = home + "/peer.py";
  FILE* f = std::fopen(script.c_str(), "w");
  if (!f) return false;
  std::fprintf(f,
               "import sys, time\n"
               "from rdkit import Chem, RDLogger\n"
               "RDLogger.DisableLog('rdApp.*')\n"
               "t = time.process_time()\n"
               "props = []\n"
               "with open(sys.argv[1], 'rb') as f:\n"
               "    for m in Chem.ForwardSDMolSupplier(f, sanitize=False):\n"
               "        props.append(m.GetPropsAsDict() if m is not None else None)\n"
               "t = time.process_time() - t\n"
               "s = sum(float(p.get('ACTIVITY', 0)) for p in props if p)\n"
               "print(len(props), repr(s), t)\n");
  return std::fclose(f) == 0;
}

bool sameSum(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::fabs(b) + 1e-6; }

// Our table's rows and ACTIVITY sum, -1 rows when there is no table.
int ourTable(double* sum) {
  int index = -1;
  *sum = 0;
  if (fnimna("b", &index) != WD_TABLE) return -1;
  int col = -1;
  if (fnimna("b.ACTIVITY", &col) != WD_RARRAY) return -1;
  const S_VADBAY* a = &sh->vadbay[col];
  for (int i = 0; i < a->size; i++) *sum += a->pt[i];
  return sh->vatb[index].nRow;
}

void run(const char* line) {
  if (oecmbf(msncpy(line, -1), 0) == 1) vkEnterLoop(0);
}

void OursReadTable(benchmark::State& state) {
  std::string command = "read table \"" + sdf + "\" name=\"b\" mute\n";
  for (auto _ : state) {
    double t = vkbbench::cpuSeconds();
    run(command.c_str());
    t = vkbbench::cpuSeconds() - t;
    double sum = 0;
    int rows = ourTable(&sum);
    if (rows != kRecords || !sameSum(sum, expectedSum)) {
      std::fprintf(stderr, "ours: %d rows, ACTIVITY sum %.17g, expected %.17g\n", rows, sum, expectedSum);
      state.SkipWithError("the table is not the file's");
      return;
    }
    run("delete b\n");
    state.SetIterationTime(t);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(OursReadTable)->UseManualTime()->Unit(benchmark::kMillisecond);

void PeerReadTable(benchmark::State& state) {
  std::string command = "/usr/bin/python3 '" + script + "' '" + sdf + "'";
  for (auto _ : state) {
    FILE* p = popen(command.c_str(), "r");
    int rows = 0;
    double sum = 0, t = 0;
    int got = p ? std::fscanf(p, "%d %lf %lf", &rows, &sum, &t) : 0;
    int status = p ? pclose(p) : -1;
    if (status != 0 || got != 3 || rows != kRecords || !sameSum(sum, expectedSum)) {
      std::fprintf(stderr, "peer: status %d, %d values, %d rows, ACTIVITY sum %.17g\n", status, got, rows, sum);
      state.SkipWithError("the peer child failed or read other values");
      return;
    }
    state.SetIterationTime(t);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(PeerReadTable)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::kBzrSdf, "rdkit-data");
  if (!vkbbench::startShell("sd_table", &home) || !makeFile() || !writeScript()) return 1;
  vkbbench::silence(true);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "read table of 100,000 SD records", "PeerReadTable/manual_time", "OursReadTable/manual_time", ">= 1");
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
