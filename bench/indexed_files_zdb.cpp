// find zdb filter= over a ZDB file of 1,000,000 rows (a int, b real, c
// string; written once by essence_write, its layout and row index cached
// by make zdb index beforehand) against Python's sqlite3 fetching the same
// rows with the same condition from a SQLite file of the same rows (the
// peer's own clock around execute and fetchall), in one run. About a tenth
// of the rows match; the same scan with no match shows the share of the
// scan, and make zdb index the time of the row index. Target: at least the
// peer's speed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "tables/indexed/zdbcmds.h"

namespace {

const int kRows = 1000000;
const char kFilter[] = "b > 899";
std::string home, csv, zdb, sqliteFile, peerScript;

void writeCsv() {
  csv = home + "/t.csv";
  FILE* f = std::fopen(csv.c_str(), "w");
  if (!f) std::abort();
  std::fprintf(f, "a,b,c\n");
  for (int i = 0; i < kRows; i++) std::fprintf(f, "%d,%lld.25,row%d\n", i + 1, (i * 7919LL) % 1000, i);
  std::fclose(f);
}

// The SQLite file is filled from the CSV once, before any timing; each
// peer run then times the query alone.
void writePeer() {
  sqliteFile = home + "/t.sqlite";
  peerScript = home + "/peer.py";
  std::ofstream(peerScript) << "import csv, os, sqlite3, sys, time\n"
                               "path, source, condition = sys.argv[1], sys.argv[2], sys.argv[3]\n"
                               "if not os.path.exists(path):\n"
                               "    db = sqlite3.connect(path)\n"
                               "    db.execute('create table t(a integer, b real, c text)')\n"
                               "    with open(source) as f:\n"
                               "        r = csv.reader(f); next(r)\n"
                               "        db.executemany('insert into t values (?, ?, ?)',\n"
                               "                       ((int(a), float(b), c) for a, b, c in r))\n"
                               "    db.commit(); db.close()\n"
                               "db = sqlite3.connect(path)\n"
                               "t0 = time.perf_counter()\n"
                               "rows = db.execute('select a, b, c from t where ' + condition).fetchall()\n"
                               "print('SECONDS %f' % (time.perf_counter() - t0))\n"
                               "print('ROWS %d' % len(rows))\n";
}

std::string peerCommand() {
  return "/usr/bin/python3 " + peerScript + " " + sqliteFile + " " + csv + " \"" + kFilter + "\"";
}

int tableRows(const char* name) {
  int index = -1;
  return fnimna(name, &index) == WD_TABLE ? sh->vatb[index].nRow : -1;
}

// find zdb with the filter into table s; the rows found as a counter.
void findRows(benchmark::State& state, const std::string& filter) {
  const std::string command = "find zdb \"" + zdb + "\" filter=\"" + filter + "\" name=\"s\"";
  for (auto _ : state)
    if (!vkbbench::run(command)) state.SkipWithError("find zdb failed");
  state.counters["rows"] = tableRows("s");
}

void OursFindZdb(benchmark::State& state) { findRows(state, kFilter); }
BENCHMARK(OursFindZdb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The scan alone: a condition no row meets, so no row is copied.
void OursFindZdbScanOnly(benchmark::State& state) { findRows(state, "b > 2000"); }
BENCHMARK(OursFindZdbScanOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The row index alone, as make zdb index builds it into the cache.
void OursMakeZdbIndex(benchmark::State& state) {
  const std::string command = "make zdb index \"" + zdb + "\"";
  for (auto _ : state)
    if (!vkbbench::run(command)) state.SkipWithError("make zdb index failed");
}
BENCHMARK(OursMakeZdbIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void PeerFetchall(benchmark::State& state) {
  int rows = -1;
  vkbbench::timePeer(state, peerCommand(), "the peer needs python3",
                     [&](const char* line) { std::sscanf(line, "ROWS %d", &rows); });
  state.counters["rows"] = rows;
}
BENCHMARK(PeerFetchall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("indexed_files_zdb", &home)) return 1;
  vkbbench::silence(false);
  writeCsv();
  writePeer();
  zdb = home + "/t.zdb";
  if (!vkbbench::run("read table \"" + csv + "\" header name=\"t\"")) {
    std::fprintf(stderr, "the table could not be made\n");
    return 1;
  }
  int index = -1;
  FILE* f = fnimna("t", &index) == WD_TABLE ? std::fopen(zdb.c_str(), "wb") : nullptr;
  long written = 0;
  const bool ok = f && essence_write(&sh->vatb[index], f, &written, 0);
  if (f) std::fclose(f);
  if (!ok || !vkbbench::run("make zdb index \"" + zdb + "\"") ||
      std::system((peerCommand() + " > /dev/null").c_str()) != 0) {
    std::fprintf(stderr, "the ZDB file, its index or the SQLite file could not be made\n");
    return 1;
  }
  std::printf("t.zdb: %ld rows\n", written);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPeer time / ours:\n");
  vkbbench::ratio(rep, "find zdb filter (sqlite3 select ... fetchall)", "PeerFetchall/iterations:5/manual_time",
                  "OursFindZdb/iterations:5/real_time", ">= 1");
  return 0;
}
