// The convenience queries on an SQLite database file in a temporary folder,
// each against Python's sqlite3 doing the same work (the peer's own clock
// around its loop), in one run:
// - a 1,000,000-row, 4-column select copied into a shell table with
//   fillTable, against cursor.execute(...).fetchall();
// - 100,000 primary-key lookups through simpleIntQuery, a text for each
//   key, against a loop of execute(text).fetchone() with the same texts
//   (each compiled on both sides), and, shown as well, against an
//   execute(..., (key,)).fetchone() loop (the peer compiles one statement
//   and binds the key: unlike work, no target);
// - 100,000 lookups of one text with the key bound through the session's
//   queries (prepareQuery, bindField, getOneRow: the session keeps the
//   compiled statement), against the bound execute loop;
// - insertIntoTable of a 200,000-row KivTable in one transaction, against
//   executemany and commit; each iteration starts from an empty table.
// The lookups' sums are checked on both sides.
// Target: at least the peer's speed for each.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "base/eval/kivtable.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "tables/shell/vektable.h"

namespace {

const int kRows = 1000000;
const int kLookups = 100000;
const int kInserts = 200000;
const char kSelect[] = "select id, name, weight, n from big";
const char kLookup[] = "select n from big where id = ?1";
std::string home, dbFile, peerScript;
URefPointer<VekSqlite> session;
KivTable insertRows;

// The 1,000,000-row table, made once by one statement.
bool makeDatabase() {
  dbFile = home + "/queries.dxvt";
  unlink(dbFile.c_str());
  session = URefPointer<VekSqlite>(new VekSqlite());
  if (!session->connectLocation(dbFile.c_str(), KivString())) return false;
  session->writable = true;
  char fill[400];
  std::snprintf(fill, sizeof fill,
                "with recursive c(i) as (select 1 union all select i + 1 from c where i < %d) "
                "insert into big select i, 'compound ' || i, i * 0.25, i %% 977 from c",
                kRows);
  return session->execQuery("create table big(id integer primary key, name text, weight real, n integer)") &&
         session->execQuery(fill) &&
         session->execQuery("create table ins(id integer primary key, name text, weight real, n integer)");
}

void makeInsertRows() {
  KivStringVector names(0);
  for (const char* n : {"id", "name", "weight", "n"}) names.append(n);
  GVector<KivVariantType> types(0);
  types.append(KV_Int);
  types.append(KV_String);
  types.append(KV_Real);
  types.append(KV_Int);
  insertRows.setColumns(names, types);
  const NumVector<int> noMap;
  KivVariantVector row(4);
  for (int i = 1; i <= kInserts; i++) {
    row.r(0) = KivVariant(i);
    row.r(1) = KivVariant(KivString::printf("compound %d", i));
    row.r(2) = KivVariant(i * 0.25);
    row.r(3) = KivVariant(i % 977);
    insertRows.appendRow(row, noMap);
  }
}

void writePeer() {
  peerScript = home + "/peer.py";
  std::ofstream(peerScript) << "import sqlite3, sys, time\n"
                               "path, mode = sys.argv[1], sys.argv[2]\n"
                               "db = sqlite3.connect(path)\n"
                               "if mode == 'select':\n"
                               "    t0 = time.perf_counter()\n"
                               "    rows = db.execute('"
                            << kSelect
                            << "').fetchall()\n"
                               "    print('SECONDS %f' % (time.perf_counter() - t0))\n"
                               "    print('ROWS %d' % len(rows))\n"
                               "elif mode == 'lookup-text':\n"
                               "    cur = db.cursor()\n"
                               "    t0 = time.perf_counter()\n"
                               "    s = 0\n"
                               "    for k in range(1, "
                            << kLookups
                            << " + 1): s += cur.execute('select n from big where id = %d' % (k * 7 % "
                            << kRows
                            << " + 1)).fetchone()[0]\n"
                               "    print('SECONDS %f' % (time.perf_counter() - t0))\n"
                               "    print('ROWS %d' % s)\n"
                               "elif mode == 'lookup':\n"
                               "    cur = db.cursor()\n"
                               "    t0 = time.perf_counter()\n"
                               "    s = 0\n"
                               "    for k in range(1, "
                            << kLookups
                            << " + 1): s += cur.execute('select n from big where id = ?', (k * 7 % "
                            << kRows
                            << " + 1,)).fetchone()[0]\n"
                               "    print('SECONDS %f' % (time.perf_counter() - t0))\n"
                               "    print('ROWS %d' % s)\n"
                               "else:\n"
                               "    db.execute('delete from ins')\n"
                               "    db.commit()\n"
                               "    rows = [(i, 'compound %d' % i, i * 0.25, i % 977) for i in range(1, "
                            << kInserts
                            << " + 1)]\n"
                               "    t0 = time.perf_counter()\n"
                               "    db.executemany('insert into ins (id, name, weight, n) values (?, ?, ?, ?)', rows)\n"
                               "    db.commit()\n"
                               "    print('SECONDS %f' % (time.perf_counter() - t0))\n"
                               "    print('ROWS %d' % db.execute('select count(*) from ins').fetchone()[0])\n";
}

std::string peerCommand(const char* mode) { return "/usr/bin/python3 " + peerScript + " " + dbFile + " " + mode; }

// The key of lookup k, the same on both sides.
int lookupKey(int k) { return (k * 7) % kRows + 1; }

// The sum of n over the lookups: n is id % 977.
long long lookupSum() {
  long long sum = 0;
  for (int k = 1; k <= kLookups; k++) sum += lookupKey(k) % 977;
  return sum;
}

// One mode of the peer, timed by its own clock; the rows it counted (the
// lookups' sum, which must be lookupSum, when expected is not -1).
void timePeerMode(benchmark::State& state, const char* mode, long long expected = -1) {
  long long rows = -1;
  vkbbench::timePeer(state, peerCommand(mode), "the peer needs python3",
                     [&](const char* line) { std::sscanf(line, "ROWS %lld", &rows); });
  state.counters["rows"] = static_cast<double>(rows);
  if (expected != -1 && rows != expected) state.SkipWithError("the peer's lookups summed to another value");
}

void OursFillTable(benchmark::State& state) {
  int rows = -1;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    URefPointer<VekSqlQuery> q = session->prepareQuery(kSelect, 4);
    q->execute(false);
    VekTable shell;
    shell.makeInShell(KivString("T"), 0, false);
    shell.addIarrayColumn("id", -1);
    shell.addSarrayColumn("name", -1);
    shell.addRarrayColumn("weight", -1);
    shell.addIarrayColumn("n", -1);
    const bool ok = q->fillTable(shell, 0) && q->finalize();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (!ok) {
      state.SkipWithError("the select failed");
      return;
    }
    rows = shell.record()->nRow;
  }
  state.counters["rows"] = rows;
}
BENCHMARK(OursFillTable)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PeerFetchall(benchmark::State& state) { timePeerMode(state, "select"); }
BENCHMARK(PeerFetchall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The timing frame of the lookup benchmarks: each iteration sums lookup(key)
// over the keys; a lookup that answers false stops the run with its error,
// and a sum other than lookupSum() stops it too.
template <class Lookup>
void timeLookups(benchmark::State& state, Lookup lookup) {
  long long sum = -1;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    sum = 0;
    for (int k = 1; k <= kLookups; k++)
      if (!lookup(lookupKey(k), sum)) return;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (sum != lookupSum()) {
      state.SkipWithError("the lookups summed to another value");
      return;
    }
  }
  state.counters["rows"] = static_cast<double>(sum);
}

void OursLookups(benchmark::State& state) {
  char text[80];
  timeLookups(state, [&](int key, long long& sum) {
    std::snprintf(text, sizeof text, "select n from big where id = %d", key);
    sum += session->simpleIntQuery(text);
    return true;
  });
}
BENCHMARK(OursLookups)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void OursBoundLookups(benchmark::State& state) {
  timeLookups(state, [&](int key, long long& sum) {
    URefPointer<VekSqlQuery> q = session->prepareQuery(kLookup, 4);
    if (!q->bindField(0, KivVariant(static_cast<int64_t>(key)))) {
      state.SkipWithError("the key could not be bound");
      return false;
    }
    // A key not found throws: the run stops with an error, not a crash.
    try {
      sum += q->getOneRow("n")[0].rawInt();
    } catch (...) {
      state.SkipWithError("a key was not found");
      return false;
    }
    return true;
  });
}
BENCHMARK(OursBoundLookups)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PeerLookups(benchmark::State& state) { timePeerMode(state, "lookup", lookupSum()); }
BENCHMARK(PeerLookups)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A text of its own for each key, as simpleIntQuery takes them: the
// peer's statement cache misses as well.
void PeerLookupsText(benchmark::State& state) { timePeerMode(state, "lookup-text", lookupSum()); }
BENCHMARK(PeerLookupsText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void OursInsertTable(benchmark::State& state) {
  long long rows = -1;
  for (auto _ : state) {
    if (!session->execQuery("delete from ins")) {
      state.SkipWithError("the table could not be emptied");
      return;
    }
    auto t0 = std::chrono::steady_clock::now();
    bool ok = false;
    {
      Transaction t(session.get(), true);
      ok = session->insertIntoTable("ins", insertRows);
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (!ok) {
      state.SkipWithError("an insert failed");
      return;
    }
    rows = session->simpleIntQuery("select count(*) from ins");
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(OursInsertTable)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PeerExecutemany(benchmark::State& state) { timePeerMode(state, "insert"); }
BENCHMARK(PeerExecutemany)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("sql_queries", &home)) return 1;
  vkbbench::silence(false);
  if (!makeDatabase()) {
    std::fprintf(stderr, "the database could not be made\n");
    return 1;
  }
  makeInsertRows();
  writePeer();
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPeer time / ours:\n");
  vkbbench::ratio(rep, "1,000,000 x 4 select into a shell table (fetchall)", "PeerFetchall/iterations:3/manual_time",
                  "OursFillTable/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "100,000 key lookups, a text for each key (execute loop)",
                  "PeerLookupsText/iterations:3/manual_time", "OursLookups/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "100,000 key lookups, ours a text for each key, the peer's key bound (bound execute loop)",
                  "PeerLookups/iterations:3/manual_time", "OursLookups/iterations:3/manual_time", "none");
  vkbbench::ratio(rep, "100,000 key lookups, the key bound (bound execute loop)",
                  "PeerLookups/iterations:3/manual_time", "OursBoundLookups/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "200,000-row table insert in one transaction (executemany)",
                  "PeerExecutemany/iterations:3/manual_time", "OursInsertTable/iterations:3/manual_time", ">= 1");
  session = URefPointer<VekSqlite>();
  return 0;
}
