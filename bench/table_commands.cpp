// Table commands on 1,000,000 rows, in one run against sqlite3 in memory
// (Python's sqlite3 module, the peer's own clock around each statement):
// build column of the generated column c = a*2+b against UPDATE t SET
// c=a*2+b, and find T filter="a > 500000" against CREATE TABLE s AS
// SELECT * FROM t WHERE a>500000. The heap allocations each command makes
// per row are counted (malloc, calloc and realloc, operator new included).
// Target: at least the peer's speed both ways.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"

// Times two table commands of the shell against the same work done by a Python sqlite3 script.
// main writes one CSV and the peer script, reads the CSV into table t, adds the generated column
// c, and only then runs the benchmarks, which rely on that table and both paths. The allocation
// functions are replaced for the whole program, but they count only while countedRun has the flag
// up. The closing ratios are peer time over ours, looked up by benchmark name.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

namespace {

// Constant-initialised, so the replaced malloc can read it even when called before main. Relaxed
// order is enough, since only a total is wanted.
std::atomic<bool> counting{false};
std::atomic<long long> allocations{0};

}  // namespace

// Must forward to glibc's own entry point: a call to malloc here would come back to itself.
extern "C" void* malloc(size_t n) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t m) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, m);
}
// Counts one per call, even when the block is resized in place.
extern "C" void* realloc(void* p, size_t n) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}

namespace {

const int kRows = 1000000;
std::string home, csv, peerScript;

// 7919 shares no factor with 1,000,000, so column a is a permutation of 1 to 1,000,000: i = 0
// gives 1, i = 1 gives 7920, i = 127 gives 1005713 % 1000000 + 1 = 5714. Hence a > 500000 keeps
// exactly 500,000 scattered rows. The LL matters, as the product nears 7.9e9 and would overflow an
// int.
void writeCsv() {
  csv = home + "/t.csv";
  FILE* f = std::fopen(csv.c_str(), "w");
  if (!f) std::abort();
  std::fprintf(f, "a,b\n");
  for (int i = 0; i < kRows; i++) std::fprintf(f, "%lld,%d\n", (i * 7919LL) % kRows + 1, i % 1000);
  std::fclose(f);
}

void writePeer() {
  peerScript = home + "/peer.py";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before Python is started.
  std::ofstream(peerScript) << "import sqlite3, sys, time, csv\n"
                               "db = sqlite3.connect(':memory:')\n"
                               "db.execute('create table t(a integer, b integer, c integer)')\n"
                               "with open(sys.argv[1]) as f:\n"
                               "    r = csv.reader(f); next(r)\n"
                               "    db.executemany('insert into t(a, b) values (?, ?)', ((int(a), int(b)) for a, b in r))\n"
                               "db.commit()\n"
                               "t0 = time.perf_counter(); db.execute('update t set c=a*2+b'); db.commit()\n"
                               "print('UPDATE %f' % (time.perf_counter() - t0))\n"
                               "t0 = time.perf_counter()\n"
                               "db.execute('create table s as select * from t where a>500000'); db.commit()\n"
                               "print('SELECT %f' % (time.perf_counter() - t0))\n"
                               "print('ROWS %d' % db.execute('select count(*) from s').fetchone()[0])\n";
}

// Gives -1 when the name is not that of a table; index is read only after fnimna has reported one.
int tableRows(const char* name) {
  int index = -1;
  return fnimna(name, &index) == WD_TABLE ? sh->vatb[index].nRow : -1;
}

// Runs the command with the allocations counted; the count per row goes to
// the counter.
bool countedRun(benchmark::State& state, const std::string& command) {
  // Reset on each call, and the counter below is overwritten, so the figure reported is that of
  // the last iteration, not a sum over the three.
  allocations = 0;
  counting = true;
  bool ok = vkbbench::run(command);
  counting = false;
  state.counters["allocs/row"] = static_cast<double>(allocations.load()) / kRows;
  return ok;
}

void OursBuildColumn(benchmark::State& state) {
  for (auto _ : state)
    if (!countedRun(state, "build column t")) state.SkipWithError("build column failed");
}
BENCHMARK(OursBuildColumn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The script does its load, update and select on each run; the pattern picks out the UPDATE time,
// leaving the load and Python's start-up out.
void PeerUpdate(benchmark::State& state) {
  vkbbench::timePeer(state, "/usr/bin/python3 " + peerScript + " " + csv, "the peer needs python3",
                     [](const char*) {}, "UPDATE %lf");
}
BENCHMARK(PeerUpdate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void OursFind(benchmark::State& state) {
  for (auto _ : state)
    if (!countedRun(state, "find t filter=\"a > 500000\" name=\"s\"")) state.SkipWithError("find failed");
  state.counters["rows"] = tableRows("s");
}
BENCHMARK(OursFind)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void PeerSelect(benchmark::State& state) {
  // Stays -1 unless a ROWS line arrives, as sscanf leaves it alone on lines that do not match.
  int rows = -1;
  vkbbench::timePeer(state, "/usr/bin/python3 " + peerScript + " " + csv, "the peer needs python3",
                     [&](const char* line) { std::sscanf(line, "ROWS %d", &rows); }, "SELECT %lf");
  state.counters["rows"] = rows;
}
BENCHMARK(PeerSelect)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("table_commands", &home)) return 1;
  vkbbench::silence(false);
  writeCsv();
  writePeer();
  // The column has to exist before the benchmarks start, because build column t computes it from
  // this function.
  if (!vkbbench::run("read table \"" + csv + "\" header name=\"t\"") ||
      !vkbbench::run("add column t function=\"a*2+b\" name=\"c\"")) {
    std::fprintf(stderr, "the table could not be made\n");
    return 1;
  }
  std::printf("table t: %d rows\n", tableRows("t"));
  benchmark::Initialize(&argc, argv);
  // False selects real time, in keeping with UseRealTime and UseManualTime above.
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPeer time / ours:\n");
  // These strings must equal the registered names with their suffixes: changing Iterations(3) or
  // the time mode above changes the name to look up.
  vkbbench::ratio(rep, "build column (UPDATE t SET c=a*2+b)", "PeerUpdate/iterations:3/manual_time",
                  "OursBuildColumn/iterations:3/real_time", ">= 1");
  vkbbench::ratio(rep, "find filter (CREATE TABLE AS SELECT)", "PeerSelect/iterations:3/manual_time",
                  "OursFind/iterations:3/real_time", ">= 1");
  return 0;
}
