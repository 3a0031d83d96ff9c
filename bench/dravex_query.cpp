// query dravex through the command loop on an SQLite database file in a
// temporary folder, against Python's sqlite3 doing the same work (the
// peer's own clock around its call), in one run: a 1,000,000-row,
// 4-column select stored into a shell table with the progress line on,
// against cursor.execute(...).fetchall(). The row counts are checked on
// both sides. Target: at least the peer's speed.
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
std::string home, dbFile, peerScript;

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
  return session->execQuery("create table big(id integer primary key, name text, weight real, n integer)") &&
         session->execQuery(fill);
}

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

int main(int argc, char** argv) {
  if (!vkbbench::startShell("dravex_query", &home)) return 1;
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
  vkbbench::run("connect dravex off local");
  return 0;
}
