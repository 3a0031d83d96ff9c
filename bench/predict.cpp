// The predictor's profiles of one sequence against a full-size training
// file written here (1000 chains of 250 residues, 78,125 reliability
// lines, values from a fixed generator): the file read alone, and the read
// with the seven profiles of a 300-residue query (the nearest-neighbour
// search is their cost). CPU milliseconds; goal: read and profiles within
// 2000 ms.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/sequence/predict/prddriver.h"
#include "engine/sequence/predict/prdmem.h"
#include "engine/sequence/predict/prdprofile.h"
#include "engine/sequence/predict/prdrecords.h"
#include "engine/sequence/predict/prdtrain.h"

namespace {

// Times the read of a generated training file, and that read followed by the profiles of one
// query, in process CPU time. main starts the shell, which yields home, then writes the file and
// draws query from the same generator, all before a benchmark runs. Both benchmarks go through
// call, which sets up and releases its own PrdCall, so the file is parsed again in every
// iteration. The cost of the profiles alone is taken as the difference of the two results.
std::string home, trainFile, query;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

struct Lcg {
  uint32_t x;
  // The state wraps modulo 2^32 and its upper 24 bits are divided by 2^24, so results lie in [0,
  // 1) and repeat exactly for the same seed.
  double next() {
    x = x * 1664525u + 1013904223u;
    return static_cast<double>(x >> 8) / 16777216.0;
  }
  std::string text(int n, const char* letters, int k) {
    std::string s;
    for (int i = 0; i < n; i++) s += letters[static_cast<int>(next() * k) % k];
    return s;
  }
};

void numbers(FILE* f, Lcg& g, int n, double low, double high) {
  for (int i = 0; i < n; i++) std::fprintf(f, "%s%.6f", i ? " " : "", low + (high - low) * g.next());
  std::fputc('\n', f);
}

bool writeTrainFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  Lcg g{12345};
  const char* aa = "ACDEFGHIKLMNPQRSTVWY";
  for (int k = 0; k < 1000; k++)
    std::fprintf(f, "NM chain%d\nSQ %s\nSS %s\n", k, g.text(250, aa, 20).c_str(), g.text(250, "HEC", 3).c_str());
  std::fputs("END\n", f);
  for (int m = 0; m < 4; m++)
    for (int r = 0; r < 20; r++) numbers(f, g, 20, 0.0005, 0.1);
  for (int r = 0; r < 260; r++) numbers(f, g, 20, 0.0, 1.0);
  numbers(f, g, 14, 0.0, 1.0);
  numbers(f, g, 14, 0.0, 1.0);
  // 78,125 is 5 to the 7th power; each line holds 18 numbers after its tag.
  for (int r = 0; r < 78125; r++) {
    std::fputs("RS ", f);
    numbers(f, g, 18, 0.0, 1.0);
  }
  // Drawn after the file's values, so changing the number of draws above changes the query too.
  query = g.text(300, aa, 20);
  return std::fclose(f) == 0;
}

// One call's read and, when profiles is set, the query's profiles.
bool call(bool profiles) {
  PrdCall c;
  MainAlloc(&c);
  DefaultCmd(c.cmd, 0);
  c.cmd->singleSeq = 1;
  std::snprintf(c.cmd->trainPath, PRD_PATH, "%s", trainFile.c_str());
  bool ok = ReadTrainData(&c) == 1;
  if (ok && profiles) {
    PrdSequence* s = Init1Seq("query");
    s->residues = prdStrdup(query.c_str(), -1);
    s->length = static_cast<int>(query.size());
    Init2Seq(s);
    c.seqs[c.nseq++] = s;
    ok = PredictSS(s, 0, s->length, "query", &c) == 1;
  }
  // Reached after a failed read or prediction as well, so both outcomes release the call.
  MainDealloc(&c);
  return ok;
}

void Read(benchmark::State& state) {
  for (auto _ : state) {
    const double start = cpuSeconds();
    if (!call(false)) {
      state.SkipWithError("training file not read");
      // SkipWithError does not leave a range-based loop by itself, hence the return.
      return;
    }
    state.SetIterationTime(cpuSeconds() - start);
  }
}

void ReadAndProfiles(benchmark::State& state) {
  for (auto _ : state) {
    const double start = cpuSeconds();
    if (!call(true)) {
      state.SkipWithError("profiles failed");
      return;
    }
    state.SetIterationTime(cpuSeconds() - start);
  }
}

BENCHMARK(Read)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ReadAndProfiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("predict", &home)) return 1;
  vkbbench::silence(false);
  trainFile = home + "/train.dat";
  if (!writeTrainFile(trainFile)) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  // The name carries the iteration count and the manual_time suffix, so it must follow the
  // registration above. Times are in nanoseconds: dividing by 1e6 gives milliseconds.
  double read = rep.time("Read/iterations:5/manual_time");
  double all = rep.time("ReadAndProfiles/iterations:5/manual_time");
  std::printf("\nCPU milliseconds:\n");
  std::printf("  %-44s %8.1f ms\n", "training file read", read / 1e6);
  std::printf("  %-44s %8.1f ms (target <= 2000)\n", "read and profiles of 300 residues", all / 1e6);
  std::printf("  %-44s %8.1f ms\n", "profiles alone", (all - read) / 1e6);
  benchmark::Shutdown();
  deleteShell();
  return 0;
}
