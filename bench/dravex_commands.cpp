// The chemical database's commands through the command loop on an SQLite
// database file in a temporary folder, against Python's sqlite3 doing the
// same work (the peer's own clock around its call), in one run:
// - query dravex: a 1,000,000-row, 4-column select stored into a shell
//   table with the progress line on, against execute(...).fetchall(); the
//   row counts are checked on both sides;
// - set dravex column: one assignment over 1,000,000 keys (500 batches of
//   2000 in one transaction), against one UPDATE and its commit; the
//   values written are checked on both sides.
// Target: at least the peer's speed in each.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/shell/interp/nametable.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"

namespace {

const int kRows = 1000000;
const char kSelect[] = "select id, name, weight, n from big";
std::string home, dbFile, peerScript, updateScript;

// The 1,000,000-row table, made once by one statement, then closed.
bool makeDatabase() {
  dbFile = home + "/query.dxvt";
  unlink(dbFile.c_str());
  URefPointer<VekSqlite> session(new VekSqlite());
  if (!session->connectLocation(dbFile.c_str(), KivString())) return false;
  session->writable = true;
  char fill[400];
  std::snprintf(fill, sizeof fill,
                "with recursive c(i) as (select 1 union all select i + 1 from c where i < %d) "
                "insert into big select i, 'compound ' || i, i * 0.25, i %% 977 from c",
                kRows);
  char keys[400];
  std::snprintf(keys, sizeof keys,
                "with recursive c(i) as (select 1 union all select i + 1 from c where i < %d) "
                "insert into upd select i, 0 from c",
                kRows);
  return session->execQuery("create table big(id integer primary key, name text, weight real, n integer)") &&
         session->execQuery(fill) && session->execQuery("create table upd(id integer primary key, v integer)") &&
         session->execQuery(keys);
}

// The sum of upd.v read by a plain session: each side writes id * k with
// its own k, so the sum tells whose values are in every row.
long long updateSum() {
  URefPointer<VekSqlite> session(new VekSqlite());
  if (!session->connectLocation(dbFile.c_str(), KivString())) return -1;
  int64_t sum = -1;
  if (!session->simpleIntQuery(KivString("select sum(v) from upd"), &sum)) return -1;
  return sum;
}

long long expectedSum(long long k) { return k * (static_cast<long long>(kRows) * (kRows + 1) / 2); }

void writePeer() {
  peerScript = home + "/peer.py";
  std::ofstream(peerScript) << "import sqlite3, sys, time\n"
                               "db = sqlite3.connect(sys.argv[1])\n"
                               "t0 = time.perf_counter()\n"
                               "rows = db.execute('"
                            << kSelect
                            << "').fetchall()\n"
                               "print('SECONDS %f' % (time.perf_counter() - t0))\n"
                               "print('ROWS %d' % len(rows))\n";
  updateScript = home + "/update.py";
  std::ofstream(updateScript) << "import sqlite3, sys, time\n"
                                 "db = sqlite3.connect(sys.argv[1])\n"
                                 // Off the clock: every row starts at 0,
                                 // as it does for ours, so that both sides
                                 // widen every record (a value written
                                 // over one of its own size is cheaper).
                                 "db.execute('update upd set v = 0')\n"
                                 "db.commit()\n"
                                 "t0 = time.perf_counter()\n"
                                 "db.execute('update upd set v = id * 3')\n"
                                 "db.commit()\n"
                                 "print('SECONDS %f' % (time.perf_counter() - t0))\n"
                                 "print('SUM %d' % db.execute('select sum(v) from upd').fetchone()[0])\n";
}

void OursQueryDravex(benchmark::State& state) {
  long long rows = -1;
  const std::string command = std::string("query dravex \"") + kSelect + "\" name=\"T\"";
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const bool ok = vkbbench::run(command);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    rows = settingInteger("i_out", -1);
    if (!ok || rows != kRows) {
      state.SkipWithError("the query did not store every row");
      return;
    }
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(OursQueryDravex)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PeerFetchall(benchmark::State& state) {
  long long rows = -1;
  vkbbench::timePeer(state, "/usr/bin/python3 " + peerScript + " " + dbFile, "the peer needs python3",
                     [&](const char* line) { std::sscanf(line, "ROWS %lld", &rows); });
  state.counters["rows"] = static_cast<double>(rows);
  if (rows != kRows) state.SkipWithError("the peer read another number of rows");
}
BENCHMARK(PeerFetchall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

void OursSetDravexColumn(benchmark::State& state) {
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const bool ok = vkbbench::run("set dravex column {\"v = id * 2\"} table=\"upd\"");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (!ok) {
      state.SkipWithError("set dravex column failed");
      return;
    }
    const bool written = updateSum() == expectedSum(2);
    // Another value, so that the next round changes every row again.
    vkbbench::run("set dravex column {\"v = 0\"} table=\"upd\"");
    if (!written) {
      state.SkipWithError("set dravex column did not write every row");
      return;
    }
  }
}
BENCHMARK(OursSetDravexColumn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PeerUpdate(benchmark::State& state) {
  long long sum = -1;
  vkbbench::timePeer(state, "/usr/bin/python3 " + updateScript + " " + dbFile, "the peer needs python3",
                     [&](const char* line) { std::sscanf(line, "SUM %lld", &sum); });
  if (sum != expectedSum(3)) state.SkipWithError("the peer did not write every row");
}
BENCHMARK(PeerUpdate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv) {
  if (!vkbbench::startShell("dravex_commands", &home)) return 1;
  vkbbench::silence(false);
  if (!makeDatabase()) {
    std::fprintf(stderr, "the database could not be made\n");
    return 1;
  }
  writePeer();
  // The progress line is part of the work measured: l_info on, its
  // output still silenced.
  setSettingLogical("l_info", 1);
  if (!vkbbench::run("connect dravex filename=\"" + dbFile + "\"")) {
    std::fprintf(stderr, "the database could not be connected\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPeer time / ours:\n");
  vkbbench::ratio(rep, "query dravex of a 1,000,000 x 4 select into a shell table, progress on (fetchall)",
                  "PeerFetchall/iterations:3/manual_time", "OursQueryDravex/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "set dravex column over 1,000,000 keys in 500 batches (one UPDATE)",
                  "PeerUpdate/iterations:3/manual_time", "OursSetDravexColumn/iterations:3/manual_time", ">= 1");
  vkbbench::run("connect dravex off local");
  return 0;
}
