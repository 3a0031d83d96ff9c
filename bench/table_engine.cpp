// The table engine on two 1,000,000-row shell tables (a: a shuffled unique
// id, a key of 1000 values, a real; b: the ids and a real): group with
// count, sum, mean, min and max, and the inner join on id, each through the
// command loop, against sqlite3 in memory running the same GROUP BY and
// JOIN into temporary tables (loading untimed). Prints the times and their
// ratios (target <= 1.0), the join's extra peak memory against its output's
// bytes (target <= 4), and a split of 0.5M and 1M "a,b,c" cells as time
// per output row (target: the larger within 1.3x of the smaller). Nothing
// here fails a build.
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/benchshell.h"
#include "engine/shell/cmfile.h"
#include "engine/shell/cmloop.h"
#include "engine/shell/tablevariant.h"
#include "engine/shell/vektable.h"
#include "engine/util/vkalloc.h"

namespace {

const int kRows = 1000000;
const int kKeys = 1000;

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double peakBytes() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) * 1024.0;
}

// Wall time of one command line through the command loop.
double run(const std::string& line) {
  double a = now();
  if (oecmbf(msncpy((line + "\n").c_str(), -1), 0) != 1) return -1;
  vkEnterLoop(0);
  return now() - a;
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

double sqliteTime(sqlite3* db, const char* sql) {
  double a = now();
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::printf("sqlite3: %s\n", error ? error : "?");
    sqlite3_free(error);
    return -1;
  }
  return now() - a;
}

void sqliteLoad(sqlite3* db, const Data& d) {
  sqlite3_exec(db, "CREATE TABLE a(id INTEGER, k INTEGER, v REAL); CREATE TABLE b(id INTEGER, w REAL);"
                   "BEGIN",
               nullptr, nullptr, nullptr);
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
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

int rowsOf(const char* name) {
  int index = -1;
  return fnimna(name, &index) == WD_TABLE ? sh->vatb[index].nRow : -1;
}

// Split of n cells "a,b,c": seconds per output row.
double splitPerRow(int n) {
  VekTable t;
  t.makeInShell(KivString("s"), n, false);
  S_VASTAY* c = t.addSarrayColumn(KivString("c"), -1);
  for (int i = 0; i < n; i++) c->pt[i] = cellTextCopy("a,b,c", false, "bench");
  double seconds = run("split s.c");
  int rows = rowsOf("s");
  run("delete s");
  return rows > 0 ? seconds / rows : -1;
}

}  // namespace

int main() {
  std::string home;
  if (!vkbbench::startShell("table_engine", &home)) return 1;
  vkbbench::silence(false);
  Data d = makeData();
  shellTables(d);
  double beforeJoin = peakBytes();
  double join = run("join a.id b.id name=\"J\"");
  double joinPeak = peakBytes() - beforeJoin;
  int joinRows = rowsOf("J");
  double group = run("group a.k a.v \"count,n\" a.v \"sum,s\" a.v \"mean,m\" a.v \"min,lo\" "
                     "a.v \"max,hi\" name=\"G\"");
  int groups = rowsOf("G");

  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) return 1;
  sqliteLoad(db, d);
  double sqlGroup = sqliteTime(db, "CREATE TEMP TABLE g AS SELECT k, count(*), sum(v), avg(v), "
                                   "min(v), max(v) FROM a GROUP BY k");
  double sqlJoin = sqliteTime(db, "CREATE TEMP TABLE j AS SELECT a.id, a.k, a.v, b.w FROM a JOIN b "
                                  "ON a.id = b.id");
  sqlite3_close(db);

  // The output: two integer and two real columns per row, and a row word.
  double outputBytes = static_cast<double>(joinRows) * (4 + 4 + 8 + 8 + 4);
  std::printf("group (count, sum, mean, min, max) of %d rows into %d groups: %.3f s\n", kRows, groups, group);
  std::printf("sqlite3 GROUP BY: %.3f s, ratio %.3f (target <= 1.0)\n", sqlGroup, group / sqlGroup);
  std::printf("inner join of %d rows on id: %.3f s\n", joinRows, join);
  std::printf("sqlite3 JOIN: %.3f s, ratio %.3f (target <= 1.0)\n", sqlJoin, join / sqlJoin);
  std::printf("join extra peak memory: %.1f MB = %.2f x its output (target <= 4)\n", joinPeak / 1e6,
              joinPeak / outputBytes);
  run("delete a");
  run("delete b");
  run("delete J");
  run("delete G");
  double half = splitPerRow(kRows / 2), whole = splitPerRow(kRows);
  std::printf("split of \"a,b,c\" cells: %.3g s per output row at 0.5M, %.3g at 1M, ratio %.3f "
              "(target <= 1.3)\n",
              half, whole, whole / half);
  deleteShell();
  return std::system(("rm -rf '" + home + "'").c_str()) == 0 ? 0 : 1;
}
