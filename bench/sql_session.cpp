// 100,000 INSERT statements, each a text of its own, run through the SQLite
// session's execQuery inside one writable Transaction on a new database
// file in a temporary folder, against Python's sqlite3 running the same
// texts with cursor.execute in one transaction (the peer's own clock
// around the loop and its commit), in one run. Each iteration starts from
// a new file with an empty table. The autocommit cost per row (1,000
// statements, each its own transaction and file sync) is shown as well.
// Target: at least the peer's speed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"

namespace {

const int kRows = 100000;
const int kAutocommitRows = 1000;
const char kCreate[] = "create table t(id integer primary key, name text, weight real)";
std::string home, textsFile, peerScript;
std::vector<KivString> texts;

void writeTexts() {
  textsFile = home + "/inserts.sql";
  std::ofstream out(textsFile);
  texts.reserve(kRows);
  for (int i = 0; i < kRows; i++) {
    KivString t = KivString::printf("insert into t values (%d, 'compound %d', %d.25)", i + 1, i * 7, i % 977);
    out << t.c_str() << "\n";
    texts.push_back(t);
  }
}

void writePeer() {
  peerScript = home + "/peer.py";
  std::ofstream(peerScript) << "import os, sqlite3, sys, time\n"
                               "path, source = sys.argv[1], sys.argv[2]\n"
                               "texts = open(source).read().splitlines()\n"
                               "if os.path.exists(path): os.remove(path)\n"
                               "db = sqlite3.connect(path)\n"
                               "db.execute('" << kCreate << "')\n"
                               "db.commit()\n"
                               "cur = db.cursor()\n"
                               "t0 = time.perf_counter()\n"
                               "for t in texts: cur.execute(t)\n"
                               "db.commit()\n"
                               "print('SECONDS %f' % (time.perf_counter() - t0))\n"
                               "print('ROWS %d' % db.execute('select count(*) from t').fetchone()[0])\n";
}

// A new database file with the empty table, as a writable session.
URefPointer<VekSqlite> freshSession(const std::string& file) {
  unlink(file.c_str());
  URefPointer<VekSqlite> s(new VekSqlite());
  if (!s->connectLocation(file.c_str(), KivString()) || !s->execQuery(kCreate)) return URefPointer<VekSqlite>();
  s->writable = true;
  return s;
}

int countRows(VekSqlite* s) {
  URefPointer<VekSqlQuery> q = s->prepareQuery("select count(*) from t", 4);
  if (q->fetchRow() != 1) return -1;
  q->setRow(4);
  return static_cast<int>(q->row[0].rawInt());
}

void OursOneTransaction(benchmark::State& state) {
  int rows = -1;
  for (auto _ : state) {
    URefPointer<VekSqlite> s = freshSession(home + "/ours.dxvt");
    if (!s) {
      state.SkipWithError("the database could not be made");
      return;
    }
    auto t0 = std::chrono::steady_clock::now();
    bool ok = true;
    {
      Transaction t(s, true);
      for (const KivString& text : texts) ok = s->execQuery(text) && ok;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (!ok) {
      state.SkipWithError("an insert failed");
      return;
    }
    rows = countRows(s);
  }
  state.counters["rows"] = rows;
}
BENCHMARK(OursOneTransaction)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void PeerOneTransaction(benchmark::State& state) {
  int rows = -1;
  vkbbench::timePeer(state, "/usr/bin/python3 " + peerScript + " " + home + "/peer.sqlite " + textsFile,
                     "the peer needs python3", [&](const char* line) { std::sscanf(line, "ROWS %d", &rows); });
  state.counters["rows"] = rows;
}
BENCHMARK(PeerOneTransaction)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Each statement its own transaction: the time per row.
void OursAutocommit(benchmark::State& state) {
  for (auto _ : state) {
    URefPointer<VekSqlite> s = freshSession(home + "/auto.dxvt");
    if (!s) {
      state.SkipWithError("the database could not be made");
      return;
    }
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kAutocommitRows; i++)
      if (!s->execQuery(texts[static_cast<size_t>(i)])) {
        state.SkipWithError("an insert failed");
        return;
      }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                           kAutocommitRows);
  }
}
BENCHMARK(OursAutocommit)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("sql_session", &home)) return 1;
  vkbbench::silence(false);
  writeTexts();
  writePeer();
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPeer time / ours:\n");
  vkbbench::ratio(rep, "100,000 inserts in one transaction (sqlite3)", "PeerOneTransaction/iterations:5/manual_time",
                  "OursOneTransaction/iterations:5/manual_time", ">= 1");
  const double perRow = rep.time("OursAutocommit/iterations:3/manual_time");
  const double perRowInTransaction = rep.time("OursOneTransaction/iterations:5/manual_time") / kRows;
  if (perRow > 0 && perRowInTransaction > 0)
    std::printf("  autocommit: %.1f us a row, %.0f times a row inside one transaction\n", perRow / 1e3,
                perRow / perRowInTransaction);
  return 0;
}
