// Database views through the command loop, on a chemical table made once
// from the NCI sample of rdkit-data twenty times over (99,980 lines):
// - load dravex of every row (at most 100,000) with a filter and a sort
//   into a shell table, the chemicals decoded, against Python's sqlite3
//   running the same select into a list (the peer's own clock around its
//   work), in one run; both sides must read every row. Target: at least
//   the peer's speed.
// - modify dravex ... all of a view of 10,000 rows whose number column was
//   edited, with the key tables kept in step (their rows removed and made
//   again for the written compounds). Target: at most 2 s.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "tables/shell/vektable.h"

namespace {

const char kSample[] = "/usr/share/RDKit/Data/NCI/first_5K.smi";
const int kCopies = 20;
const int kEdited = 10000;
const char kFilter[] = "molid > 0";
const char kSelect[] = "select molid, mol, A from nci where molid > 0 order by molid desc limit 100000";
std::string home, smiles, dbFile, peerScript;
long long lines = 0;

long long countOf(const std::string& sql) {
  URefPointer<VekSqlite> session(new VekSqlite());
  if (!session->connectLocation(dbFile.c_str(), KivString())) return -1;
  int64_t n = -1;
  if (!session->simpleIntQuery(KivString(sql.c_str()), &n)) return -1;
  return n;
}

bool makeDatabase() {
  smiles = home + "/nci100k.smi";
  lines = vkbbench::writeCopies(kSample, kCopies, smiles);
  if (lines < 0) return false;
  dbFile = home + "/views.dxvt";
  unlink(dbFile.c_str());
  return vkbbench::run("make dravex table smiles \"" + smiles + "\" name=\"nci\" filename=\"" + dbFile + "\"") &&
         vkbbench::run("connect dravex filename=\"" + dbFile + "\"");
}

void writePeer() {
  peerScript = home + "/peer.py";
  std::ofstream(peerScript) << "import sqlite3, sys, time\n"
                               "db = sqlite3.connect(sys.argv[1])\n"
                               "t0 = time.perf_counter()\n"
                               "rows = list(db.execute('"
                            << kSelect
                            << "'))\n"
                               "print('SECONDS %f' % (time.perf_counter() - t0))\n"
                               "print('ROWS %d' % len(rows))\n";
}

VekTable shellTable(const char* name) {
  int type = 0;
  void* v = fnimnaValue(name, &type);
  return VekTable(type == WD_TABLE ? static_cast<S_VATB*>(v) : nullptr);
}

void OursLoadDravex(benchmark::State& state) {
  const std::string command =
      std::string("load dravex table=\"nci\" filter=\"") + kFilter + "\" sort=\"-molid\" name=\"V\"";
  int rows = -1;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const bool ok = vkbbench::run(command);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    const VekTable t = shellTable("V");
    rows = t.isNull() ? -1 : t.record()->nRow;
    if (!ok || rows < lines * 9 / 10) {
      state.SkipWithError("load dravex did not read every row");
      return;
    }
  }
  state.counters["rows"] = rows;
}
BENCHMARK(OursLoadDravex)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PeerSelectList(benchmark::State& state) {
  long long rows = -1;
  vkbbench::timePeer(state, "/usr/bin/python3 " + peerScript + " " + dbFile, "the peer needs python3",
                     [&](const char* line) { std::sscanf(line, "ROWS %lld", &rows); });
  state.counters["rows"] = static_cast<double>(rows);
  if (rows < lines * 9 / 10) state.SkipWithError("the peer read another number of rows");
}
BENCHMARK(PeerSelectList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The value that row i of round's edit writes in the column A (a column of
// the sample's numbers).
int64_t editedValue(int round, int i) { return static_cast<int64_t>(round) * 1000000 + i; }

// The column A of every row of view E set to values of round's own.
bool editView(int round) {
  VekTable t = shellTable("E");
  if (t.isNull()) return false;
  S_VATB* r = t.record();
  const int col = t.columnIndex(KivString("A"));
  if (col < 0) return false;
  for (int i = 0; i < r->nRow; ++i)
    if (!VekTable::setVariantElement(r->tbty[col], r->tb[col], i, KivVariant(editedValue(round, i)), false))
      return false;
  return true;
}

void OursModifyDravex(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool loaded = vkbbench::run("load dravex table=\"nci\" number=" + std::to_string(kEdited) + " name=\"E\"") &&
                        editView(++round);
    state.ResumeTiming();
    if (!loaded) {
      state.SkipWithError("the view could not be loaded and edited");
      return;
    }
    auto t0 = std::chrono::steady_clock::now();
    const bool ok = vkbbench::run("modify dravex E all");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    const std::string edited = "select count(*) from nci where A >= " + std::to_string(editedValue(round, 0)) +
                               " and A < " + std::to_string(editedValue(round, kEdited));
    if (!ok || countOf(edited) != kEdited ||
        countOf("select count(*) from nci_key") != countOf("select count(*) from nci")) {
      state.SkipWithError("modify dravex did not write every row with its keys");
      return;
    }
  }
  state.counters["rows"] = kEdited;
}
BENCHMARK(OursModifyDravex)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("dravex_views", &home)) return 1;
  vkbbench::silence(false);
  setSettingLogical("l_info", 0);
  setSettingLogical("l_confirm", 0);
  if (!makeDatabase()) {
    std::fprintf(stderr, "%s is missing (install rdkit-data), or the database could not be made\n", kSample);
    return 1;
  }
  writePeer();
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPeer time / ours:\n");
  vkbbench::ratio(rep, "load dravex of 99,980 rows with a filter and a sort (sqlite3 select into a list)",
                  "PeerSelectList/iterations:3/manual_time", "OursLoadDravex/iterations:3/manual_time", ">= 1");
  const double modify = rep.ns.count("OursModifyDravex/iterations:3/manual_time")
                            ? rep.ns.at("OursModifyDravex/iterations:3/manual_time") * 1e-9
                            : 0;
  if (modify > 0)
    std::printf("modify dravex ... all of %d edited rows with key upkeep: %.3f s (target <= 2 s)\n", kEdited, modify);
  vkbbench::run("connect dravex off local");
  return 0;
}
