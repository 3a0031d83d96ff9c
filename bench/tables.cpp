// Element-wise arithmetic of shell arrays through the command loop: the
// sum of two integer arrays of 10 million elements against the same sum as
// a plain loop over two vectors (the peer); and t = t[...], a table of one
// million rows and five columns compacted to every second row, against the
// same compaction of five vectors. The figures are the command's time over
// the peer's, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/vars/varstore.h"
#include "tables/shell/vektable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "bench/ratio.h"

namespace {

const int kElements = 10000000;

void startShell() {
  if (sh) return;
  char pattern[] = "/tmp/bench_tables_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  setenv("HOME", pattern, 1);
  setenv("TMPDIR", pattern, 1);
  if (!createShell() || !vkit()) std::abort();
  sh->fpou = std::fopen("/dev/null", "w");
}

// An integer array variable of kElements elements.
void integers(const char* name, int step) {
  int index = -1;
  if (!mkshva(name, WD_IARRAY, &index)) std::abort();
  S_VAIIAY* a = &sh->vaiiay[index];
  a->pt = static_cast<int*>(std::malloc(sizeof(int) * kElements));
  if (!a->pt) std::abort();
  for (int i = 0; i < kElements; i++) a->pt[i] = i * step;
  a->size = kElements;
}

void BM_Peer_VectorSum(benchmark::State& state) {
  std::vector<int> a(kElements), b(kElements), c(kElements);
  for (int i = 0; i < kElements; i++) a[i] = i, b[i] = 2 * i;
  for (auto _ : state) {
    for (int i = 0; i < kElements; i++) c[i] = a[i] + b[i];
    benchmark::DoNotOptimize(c.data());
  }
}

void BM_ArraySum(benchmark::State& state) {
  startShell();
  static bool made = false;
  if (!made) {
    integers("a", 1);
    integers("b", 2);
    made = true;
  }
  for (auto _ : state) {
    if (oecmbf(msncpy("c = a + b\n", -1), 0) != 1) std::abort();
    int errors = sh->errorCount;
    vkEnterLoop(0);
    if (sh->errorCount != errors) state.SkipWithError("the sum reported an error");
  }
}

const int kRows = 1000000, kColumns = 5;

// Table "t" of kRows rows: integer columns c0 to c4, row i holding i.
void fillTable() {
  VekTable h;
  h.makeInShell("t", kRows, false);
  S_VATB* t = h.record();
  if (!t) std::abort();
  free(t->tb);
  free(t->tbty);
  t->tb = static_cast<void**>(std::calloc(kColumns, sizeof(void*)));
  t->tbty = static_cast<int*>(std::calloc(kColumns, sizeof(int)));
  for (int k = 0; k < kColumns; k++) {
    std::string name = "t.c" + std::to_string(k);
    int index = -1;
    if (!mkshva(name.c_str(), WD_IARRAY, &index)) std::abort();
    S_VAIIAY* a = &sh->vaiiay[index];
    free(a->pt);
    a->pt = static_cast<int*>(std::malloc(sizeof(int) * kRows));
    for (int i = 0; i < kRows; i++) a->pt[i] = i;
    a->size = kRows;
    t->tb[k] = a;
    t->tbty[k] = WD_IARRAYCONST;
  }
  t->nCol = kColumns;
  t->nRow = kRows;
  for (int i = 0; i < kRows; i++) t->ms[i] = 1;
}

// The even row numbers 2, 4, ..., kRows as the index array "evens".
void evenRows() {
  int index = -1;
  if (!mkshva("evens", WD_IARRAY, &index)) std::abort();
  S_VAIIAY* a = &sh->vaiiay[index];
  free(a->pt);
  a->pt = static_cast<int*>(std::malloc(sizeof(int) * (kRows / 2)));
  for (int i = 0; i < kRows / 2; i++) a->pt[i] = 2 * (i + 1);
  a->size = kRows / 2;
}

void BM_Peer_Compaction(benchmark::State& state) {
  std::vector<std::vector<int>> columns(kColumns, std::vector<int>(kRows));
  std::vector<int> mask(kRows);
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& c : columns)
      for (int i = 0; i < kRows; i++) c[i] = i;
    for (int i = 0; i < kRows; i++) mask[i] = i % 2 ? 3 : 1;
    state.ResumeTiming();
    for (auto& c : columns) {
      int k = 0;
      for (int i = 0; i < kRows; i++)
        if (mask[i] & 2) c[k++] = c[i];
      c.resize(k);
      benchmark::DoNotOptimize(c.data());
    }
    for (auto& c : columns) c.resize(kRows);
  }
}

void BM_TableCompaction(benchmark::State& state) {
  startShell();
  for (auto _ : state) {
    state.PauseTiming();
    fillTable();
    evenRows();
    state.ResumeTiming();
    if (oecmbf(msncpy("t = t[evens]\n", -1), 0) != 1) std::abort();
    int errors = sh->errorCount;
    vkEnterLoop(0);
    if (sh->errorCount != errors || sh->vatb[sh->nTables - 1].nRow != kRows / 2)
      state.SkipWithError("the compaction failed");
  }
}

BENCHMARK(BM_Peer_VectorSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArraySum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Compaction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableCompaction)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe sum of two arrays of 10 million integers against a plain loop:\n");
  vkbbench::ratio(rep, "c = a + b / plain loop", "BM_ArraySum", "BM_Peer_VectorSum", "<= 5");
  std::printf("\nt = t[...] keeping every second of 1 million rows of 5 columns against compacting 5 vectors:\n");
  vkbbench::ratio(rep, "t = t[evens] / vectors", "BM_TableCompaction", "BM_Peer_Compaction",
                  "the command itself <= 100 ms");
  std::printf("  %-44s %8.2f ms\n", "t = t[evens]", rep.time("BM_TableCompaction") / 1e6);
  benchmark::Shutdown();
  return 0;
}

// ---- row selection by comparison: T.mass > 300 over a million rows
//
// The command's time against a plain loop that marks the same rows of the
// same column, both timed in each iteration; the ratio is the benchmark's
// "vs_loop" counter. The target, 20 ms for the command, is about 20 times
// the loop on the machines this runs on.
#include <chrono>

#include "tables/shell/vektable.h"

namespace tables_selection {

const int kRows = 1000000;

S_VATB* massTable() {
  if (!sh) {
    char pattern[] = "/tmp/bench_tables_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    setenv("HOME", pattern, 1);
    setenv("TMPDIR", pattern, 1);
    if (!createShell() || !vkit()) std::abort();
    sh->fpou = std::fopen("/dev/null", "w");
  }
  static S_VATB* t = nullptr;
  if (t) return t;
  VekTable table;
  table.makeInShell("T", kRows, false);
  t = table.record();
  int index = -1;
  if (!t || !mkshva("T.mass", WD_RARRAY, &index)) std::abort();
  S_VADBAY* mass = &sh->vadbay[index];
  mass->pt = static_cast<double*>(std::malloc(sizeof(double) * kRows));
  if (!mass->pt) std::abort();
  for (int i = 0; i < kRows; i++) mass->pt[i] = static_cast<double>((static_cast<long long>(i) * 7919) % 600);
  mass->size = kRows;
  t->tb = static_cast<void**>(std::calloc(1, sizeof(void*)));
  t->tbty = static_cast<int*>(std::calloc(1, sizeof(int)));
  t->tb[0] = mass;
  t->tbty[0] = WD_RARRAYCONST;
  t->nCol = 1;
  return t;
}

double seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_TableRowSelection(benchmark::State& state) {
  S_VATB* t = massTable();
  const S_VADBAY* mass = static_cast<const S_VADBAY*>(t->tb[0]);
  double command = 0, loop = 0;
  for (auto _ : state) {
    if (oecmbf(msncpy("r = Nof(T.mass > 300)\n", -1), 0) != 1) std::abort();
    int errors = sh->errorCount;
    double t0 = seconds();
    vkEnterLoop(0);
    double t1 = seconds();
    if (sh->errorCount != errors) state.SkipWithError("the selection reported an error");
    const unsigned bit = 1u << 7;
    for (int i = 0; i < kRows; i++) {
      if (mass->pt[i] > 300) t->ms[i] |= bit;
      else t->ms[i] &= ~bit;
    }
    benchmark::DoNotOptimize(t->ms);
    double t2 = seconds();
    command += t1 - t0;
    loop += t2 - t1;
  }
  state.counters["command_ms"] = benchmark::Counter(1e3 * command / state.iterations());
  state.counters["vs_loop"] = benchmark::Counter(loop > 0 ? command / loop : 0);
  state.SetLabel("target: command_ms <= 20 (vs_loop: the plain marking loop as the peer)");
}

BENCHMARK(BM_TableRowSelection)->Unit(benchmark::kMillisecond);

}  // namespace tables_selection
