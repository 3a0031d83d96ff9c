// The table engine on two 1,000,000-row shell tables (a: a shuffled unique
// id, a key of 1000 values, a real; b: the ids and a real): group with
// count, sum, mean, min and max, and the inner join on id, each through the
// command loop, against sqlite3 in memory running the same GROUP BY and
// JOIN into temporary tables (loading untimed), and against pandas'
// groupby(sort=False) and merge when Debian's python3-pandas is there.
// Every run is repeated (--benchmark_repetitions, default 5; the sqlite3
// join, which takes seconds, 3 times) and read in CPU time, since the
// machine may be shared; the ratios are of medians (target <= 1.0). The
// allocator keeps freed memory, so that no run pays for pages an earlier
// one gave back. Also
// the join's extra peak memory against its output's bytes (target <= 4),
// and splits of 0.5M and 1M "a,b,c" cells, run in alternating pairs after
// a warm-up, as time per output row (target: the larger within 1.3x of
// the smaller).
// Nothing here fails a build.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/tablevariant.h"
#include "tables/shell/vektable.h"

namespace {

const int kRows = 1000000;
const int kKeys = 1000;
const char kGroup[] = "group a.k a.v \"count,n\" a.v \"sum,s\" a.v \"mean,m\" a.v \"min,lo\" "
                      "a.v \"max,hi\" name=\"G\"";
const char kJoin[] = "join a.id b.id name=\"J\"";

double peakBytes() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) * 1024.0;
}

// One command line through the command loop; false when it fails.
bool run(const std::string& line) {
  if (oecmbf(msncpy((line + "\n").c_str(), -1), 0) != 1) return false;
  vkEnterLoop(0);
  return true;
}

struct Data {
  std::vector<int> id, key, bid;
  std::vector<double> v, w;
};

Data makeData() {
  Data d;
  std::mt19937 rng(7);
  d.id.resize(kRows);
  for (int i = 0; i < kRows; i++) d.id[static_cast<size_t>(i)] = i + 1;
  std::shuffle(d.id.begin(), d.id.end(), rng);
  d.bid = d.id;
  std::shuffle(d.bid.begin(), d.bid.end(), rng);
  d.key.resize(kRows);
  d.v.resize(kRows);
  d.w.resize(kRows);
  for (int i = 0; i < kRows; i++) {
    d.key[static_cast<size_t>(i)] = static_cast<int>(rng() % kKeys);
    d.v[static_cast<size_t>(i)] = (rng() % 100000) / 100.0;
    d.w[static_cast<size_t>(i)] = (rng() % 1000) / 10.0;
  }
  return d;
}

void shellTables(const Data& d) {
  VekTable a;
  a.makeInShell(KivString("a"), kRows, false);
  S_VAIIAY* id = a.addIarrayColumn(KivString("id"), -1);
  S_VAIIAY* k = a.addIarrayColumn(KivString("k"), -1);
  S_VADBAY* v = a.addRarrayColumn(KivString("v"), -1);
  VekTable b;
  b.makeInShell(KivString("b"), kRows, false);
  S_VAIIAY* bid = b.addIarrayColumn(KivString("id"), -1);
  S_VADBAY* w = b.addRarrayColumn(KivString("w"), -1);
  for (int i = 0; i < kRows; i++) {
    id->pt[i] = d.id[static_cast<size_t>(i)];
    k->pt[i] = d.key[static_cast<size_t>(i)];
    v->pt[i] = d.v[static_cast<size_t>(i)];
    bid->pt[i] = d.bid[static_cast<size_t>(i)];
    w->pt[i] = d.w[static_cast<size_t>(i)];
  }
}

sqlite3* db = nullptr;

bool sqliteExec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  std::printf("sqlite3: %s\n", error ? error : "?");
  sqlite3_free(error);
  return false;
}

void sqliteLoad(const Data& d) {
  sqliteExec("CREATE TABLE a(id INTEGER, k INTEGER, v REAL); CREATE TABLE b(id INTEGER, w REAL); BEGIN");
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO a VALUES(?,?,?)", -1, &s, nullptr);
  for (int i = 0; i < kRows; i++) {
    sqlite3_bind_int(s, 1, d.id[static_cast<size_t>(i)]);
    sqlite3_bind_int(s, 2, d.key[static_cast<size_t>(i)]);
    sqlite3_bind_double(s, 3, d.v[static_cast<size_t>(i)]);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_prepare_v2(db, "INSERT INTO b VALUES(?,?)", -1, &s, nullptr);
  for (int i = 0; i < kRows; i++) {
    sqlite3_bind_int(s, 1, d.bid[static_cast<size_t>(i)]);
    sqlite3_bind_double(s, 2, d.w[static_cast<size_t>(i)]);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqliteExec("COMMIT");
}

int rowsOf(const char* name) {
  int index = -1;
  return fnimna(name, &index) == WD_TABLE ? sh->vatb[index].nRow : -1;
}

// A command timed, the table it makes deleted untimed.
void timedCommand(benchmark::State& state, const char* line, const char* made) {
  for (auto _ : state) {
    if (!run(line)) state.SkipWithError("command failed");
    state.PauseTiming();
    run(std::string("delete ") + made);
    state.ResumeTiming();
  }
}

void EngineGroup(benchmark::State& state) { timedCommand(state, kGroup, "G"); }
BENCHMARK(EngineGroup)->Unit(benchmark::kMillisecond)->Iterations(1);

void EngineJoin(benchmark::State& state) { timedCommand(state, kJoin, "J"); }
BENCHMARK(EngineJoin)->Unit(benchmark::kMillisecond)->Iterations(1);

void sqliteQuery(benchmark::State& state, const char* sql, const char* drop) {
  for (auto _ : state) {
    if (!sqliteExec(sql)) state.SkipWithError("query failed");
    state.PauseTiming();
    sqliteExec(drop);
    state.ResumeTiming();
  }
}

void SqliteGroup(benchmark::State& state) {
  sqliteQuery(state, "CREATE TEMP TABLE g AS SELECT k, count(*), sum(v), avg(v), min(v), max(v) FROM a GROUP BY k",
              "DROP TABLE g");
}
BENCHMARK(SqliteGroup)->Unit(benchmark::kMillisecond)->Iterations(1);

void SqliteJoin(benchmark::State& state) {
  sqliteQuery(state, "CREATE TEMP TABLE j AS SELECT a.id, a.k, a.v, b.w FROM a JOIN b ON a.id = b.id",
              "DROP TABLE j");
}
BENCHMARK(SqliteJoin)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

double cpuSeconds() {
  struct timespec t {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// CPU seconds of a split of n cells "a,b,c" (made untimed) into 3n rows,
// or -1 when it fails.
double splitSeconds(int n) {
  VekTable t;
  t.makeInShell(KivString("s"), n, false);
  S_VASTAY* c = t.addSarrayColumn(KivString("c"), -1);
  for (int i = 0; i < n; i++) c->pt[i] = cellTextCopy("a,b,c", false, "bench");
  double a = cpuSeconds();
  bool ok = run("split s.c") && rowsOf("s") == 3 * n;
  double seconds = cpuSeconds() - a;
  run("delete s");
  return ok ? seconds : -1;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// Splits of 0.5M and 1M cells in pairs, the order alternating, so that a
// change of load on a shared machine meets both sizes alike: the medians
// of both times and of the pairs' ratios of time per output row.
void splitPairs(int repetitions, double* half, double* whole, double* ratio) {
  // One untimed split of the larger size first: the pages of its working
  // set are then the process's (see main), and neither size pays for the
  // first touch of fresh memory.
  splitSeconds(kRows);
  std::vector<double> h, w, r;
  for (int i = 0; i < repetitions; i++) {
    double a = -1, b = -1;
    if (i % 2) {
      b = splitSeconds(kRows);
      a = splitSeconds(kRows / 2);
    } else {
      a = splitSeconds(kRows / 2);
      b = splitSeconds(kRows);
    }
    if (a <= 0 || b <= 0) continue;
    h.push_back(a);
    w.push_back(b);
    r.push_back(b / (2 * a));
  }
  *half = median(h);
  *whole = median(w);
  *ratio = median(r);
}

void writeRaw(const std::string& path, const void* data, size_t bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(data, 1, bytes, f);
  std::fclose(f);
}

// pandas on the same columns, in a child of Debian's Python, its own
// median CPU seconds of each query over the repetitions; false when
// pandas is missing.
bool pandasTimes(const Data& d, const std::string& home, int repetitions, double* group, double* join) {
  writeRaw(home + "/a_id", d.id.data(), d.id.size() * sizeof(int));
  writeRaw(home + "/a_k", d.key.data(), d.key.size() * sizeof(int));
  writeRaw(home + "/a_v", d.v.data(), d.v.size() * sizeof(double));
  writeRaw(home + "/b_id", d.bid.data(), d.bid.size() * sizeof(int));
  writeRaw(home + "/b_w", d.w.data(), d.w.size() * sizeof(double));
  std::string script = home + "/peer.py";
  FILE* f = std::fopen(script.c_str(), "w");
  if (!f) return false;
  std::fprintf(f,
               "import statistics, sys, time\n"
               "import numpy as np, pandas as pd\n"
               "d, n = sys.argv[1], int(sys.argv[2])\n"
               "col = lambda name, t: np.fromfile(d + '/' + name, dtype=t)\n"
               "a = pd.DataFrame({'id': col('a_id', np.int32), 'k': col('a_k', np.int32), "
               "'v': col('a_v', np.float64)})\n"
               "b = pd.DataFrame({'id': col('b_id', np.int32), 'w': col('b_w', np.float64)})\n"
               "def median(f):\n"
               "    t = []\n"
               "    for i in range(n):\n"
               "        s = time.process_time(); f(); t.append(time.process_time() - s)\n"
               "    return statistics.median(t)\n"
               "g = median(lambda: a.groupby('k', sort=False)['v'].agg(['count', 'sum', 'mean', 'min', "
               "'max']))\n"
               "j = median(lambda: a.merge(b, on='id', how='inner'))\n"
               "print(g, j)\n");
  std::fclose(f);
  std::string command = "/usr/bin/python3 '" + script + "' '" + home + "' " + std::to_string(repetitions) +
                        " 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  int got = std::fscanf(p, "%lf %lf", group, join);
  return pclose(p) == 0 && got == 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Medians of five runs unless the command line asks otherwise.
  std::vector<char*> args(argv, argv + argc);
  int repetitions = 5;
  bool given = false;
  for (int i = 1; i < argc; i++)
    if (std::strncmp(argv[i], "--benchmark_repetitions=", 24) == 0) {
      given = true;
      repetitions = std::max(1, std::atoi(argv[i] + 24));
    }
  std::string defaults = "--benchmark_repetitions=5", only = "--benchmark_report_aggregates_only=true";
  if (!given) args.push_back(&defaults[0]);
  args.push_back(&only[0]);
  int n = static_cast<int>(args.size());

  // Freed memory stays with the process: a first touch of a page costs
  // tens of microseconds in a VM, and the allocator's trimming would
  // decide by size which runs pay them again (every 1M split, no 0.5M
  // one), for the engine and sqlite3 alike.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  std::string home;
  if (!vkbbench::startShell("table_engine", &home)) return 1;
  vkbbench::silence(false);
  Data d = makeData();
  shellTables(d);
  // The join's memory from its first run, before anything else has raised
  // the high-water mark.
  double beforeJoin = peakBytes();
  run(kJoin);
  double joinPeak = peakBytes() - beforeJoin;
  int joinRows = rowsOf("J");
  run("delete J");
  run(kGroup);
  int groups = rowsOf("G");
  run("delete G");
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) return 1;
  sqliteLoad(d);
  double pandasGroup = 0, pandasJoin = 0;
  bool pandas = pandasTimes(d, home, repetitions, &pandasGroup, &pandasJoin);

  // The splits run in pairs after the benchmarks, unless a filter is given
  // that does not name them.
  bool splits = true;
  for (int i = 1; i < argc; i++)
    if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0)
      splits = std::strstr(argv[i], "Split") != nullptr || std::strcmp(argv[i] + 19, ".") == 0;
  benchmark::Initialize(&n, args.data());
  vkbbench::RatioReporter rep(true);  // CPU time: the machine may be shared
  benchmark::RunSpecifiedBenchmarks(&rep);
  sqlite3_close(db);

  std::printf("\ngroup: %d rows into %d groups; inner join: %d rows\n", kRows, groups, joinRows);
  std::printf("Medians, engine over peer:\n");
  vkbbench::ratio(rep, "group / sqlite3 GROUP BY", "EngineGroup/iterations:1", "SqliteGroup/iterations:1",
                  "<= 1.0");
  vkbbench::ratio(rep, "join / sqlite3 JOIN", "EngineJoin/iterations:1",
                  "SqliteJoin/iterations:1/repeats:3", "<= 1.0");
  double eg = rep.time("EngineGroup/iterations:1"), ej = rep.time("EngineJoin/iterations:1");
  if (pandas && eg > 0)
    std::printf("  %-44s %8.2f   (pandas %.1f ms, no target)\n", "group / pandas groupby(sort=False)",
                eg / (pandasGroup * 1e9), pandasGroup * 1e3);
  if (pandas && ej > 0)
    std::printf("  %-44s %8.2f   (pandas %.1f ms, no target)\n", "join / pandas merge", ej / (pandasJoin * 1e9),
                pandasJoin * 1e3);
  if (!pandas) std::printf("  pandas: not run (Debian's python3-pandas missing)\n");
  // The output: two integer and two real columns per row, and a row word.
  double outputBytes = static_cast<double>(joinRows) * (4 + 4 + 8 + 8 + 4);
  std::printf("  %-44s %8.2f   (target <= 4; %.1f MB)\n", "join extra peak memory / output bytes",
              joinPeak / outputBytes, joinPeak / 1e6);
  if (splits) {
    double half = 0, whole = 0, pairs = 0;
    splitPairs(repetitions, &half, &whole, &pairs);
    if (half > 0 && whole > 0)
      std::printf("  %-44s %8.2f   (target <= 1.3; %.0f ms and %.0f ms, median of %d pairs)\n",
                  "split per output row, 1M cells / 0.5M", pairs, half * 1e3, whole * 1e3, repetitions);
  }
  benchmark::Shutdown();
  deleteShell();
  return std::system(("rm -rf '" + home + "'").c_str()) == 0 ? 0 : 1;
}
