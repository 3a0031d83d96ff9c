// make dravex of a SMILES file through the command loop into a new
// database file, against Python's sqlite3 with RDKit doing the same work in
// one transaction (per molecule: parse, substructure and similarity
// fingerprints, unique SMILES, the pickled molecule, four inserts), the
// peer's own clock around its work, in one run. The source is the NCI
// sample of rdkit-data twenty times over (99,980 lines); both sides must
// store every molecule. The bytes per compound of both files are reported.
// Target: at least the peer's speed.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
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

// Times the making of a chemical table in two ways from the same copied SMILES file. main first
// writes that file and the peer's Python script, which the benchmarks find through the globals.
// Our side runs one shell command per round and then counts the stored rows through a separate
// database session; the peer runs as its own process and its printed lines are parsed. A side that
// stores fewer than nine tenths of the input lines is reported as an error.
const char kSample[] = "/usr/share/RDKit/Data/NCI/first_5K.smi";
const int kCopies = 20;
std::string home, smiles, ours, peerDb, peerScript;
long long lines = 0;

long long fileBytes(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Returns -1 if the file cannot be opened or the count fails, which is below the floor the caller
// checks against. The table name is pasted into the SQL, so it must be a plain identifier.
long long rowsOf(const std::string& file, const char* table) {
  URefPointer<VekSqlite> session(new VekSqlite());
  if (!session->connectLocation(file.c_str(), KivString())) return -1;
  int64_t n = -1;
  if (!session->simpleIntQuery(KivString("select count(*) from ") + table, &n)) return -1;
  return n;
}

bool writeInput() {
  smiles = home + "/nci100k.smi";
  lines = vkbbench::writeCopies(kSample, kCopies, smiles);
  return lines >= 0;
}

void writePeer() {
  peerDb = home + "/peer.db";
  peerScript = home + "/peer.py";
  // The temporary stream closes at the end of this statement, so the script is complete before
  // Python starts. Its arguments are the SMILES file and the database path. The clock starts after
  // the imports and the removal of an earlier database, which keeps both out of SECONDS, and
  // lastrowid gives the three key rows the molid of their compound.
  std::ofstream(peerScript)
      << "import sqlite3, sys, time, os\n"
         "from rdkit import Chem, RDLogger\n"
         "RDLogger.DisableLog('rdApp.*')\n"
         "if os.path.exists(sys.argv[2]): os.remove(sys.argv[2])\n"
         "t0 = time.perf_counter()\n"
         "db = sqlite3.connect(sys.argv[2])\n"
         "db.execute('create table nci (molid integer primary key autoincrement, mol blob, name text)')\n"
         "for t in ('key', 'keysim'): db.execute('create table nci_%s (molid integer primary key, molkey blob)' % t)\n"
         "db.execute('create table nci_ukey (molid integer primary key, molkey text)')\n"
         "n = 0\n"
         "for line in open(sys.argv[1]):\n"
         "    w = line.split()\n"
         "    if not w: continue\n"
         "    m = Chem.MolFromSmiles(w[0])\n"
         "    if m is None: continue\n"
         "    c = db.execute('insert into nci (mol, name) values (?, ?)', (m.ToBinary(), w[1] if len(w) > 1 else None))\n"
         "    i = c.lastrowid\n"
         "    db.execute('insert into nci_key values (?, ?)', (i, Chem.PatternFingerprint(m, 1536).ToBinary()))\n"
         "    db.execute('insert into nci_keysim values (?, ?)', (i, Chem.RDKFingerprint(m, fpSize=1536).ToBinary()))\n"
         "    db.execute('insert into nci_ukey values (?, ?)', (i, Chem.MolToSmiles(m)))\n"
         "    n += 1\n"
         "db.commit()\n"
         "print('SECONDS %f' % (time.perf_counter() - t0))\n"
         "print('ROWS %d' % n)\n";
}

void OursMakeDravex(benchmark::State& state) {
  long long rows = -1;
  for (auto _ : state) {
    ours = home + "/ours.dxvt";
    // Each round starts without the database file, and removing the last one stays off the clock.
    unlink(ours.c_str());
    auto t0 = std::chrono::steady_clock::now();
    const bool ok = vkbbench::run("make dravex table smiles \"" + smiles + "\" name=\"nci\" filename=\"" + ours + "\"");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    // Counting a key table instead of nci means that a compound without its nci_ukey row does not
    // count as stored.
    rows = rowsOf(ours, "nci_ukey");
    // The slack leaves room for lines that give no molecule. Multiplying first keeps the integer
    // division exact enough: 99,980 * 9 / 10 is 89,982, while 9 / 10 alone would be 0.
    if (!ok || rows < lines * 9 / 10) {
      state.SkipWithError("make dravex did not store the molecules");
      return;
    }
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["bytes/compound"] = static_cast<double>(fileBytes(ours)) / static_cast<double>(rows);
}
BENCHMARK(OursMakeDravex)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PeerRdkitSqlite(benchmark::State& state) {
  long long rows = -1;
  // sscanf changes rows only on a line that starts with ROWS, so the SECONDS line leaves it alone
  // and it stays -1 if no count is printed.
  vkbbench::timePeer(state, "/usr/bin/python3 " + peerScript + " " + smiles + " " + peerDb,
                     "the peer needs python3-rdkit", [&](const char* line) { std::sscanf(line, "ROWS %lld", &rows); });
  state.counters["rows"] = static_cast<double>(rows);
  // Without a positive count there is no meaningful size per compound, so the counter is left out.
  if (rows > 0) state.counters["bytes/compound"] = static_cast<double>(fileBytes(peerDb)) / static_cast<double>(rows);
  if (rows < lines * 9 / 10) state.SkipWithError("the peer did not store the molecules");
}
BENCHMARK(PeerRdkitSqlite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Fills home, from which writeInput, writePeer and the benchmarks build their paths, so it has
  // to come first.
  if (!vkbbench::startShell("dravex_make", &home)) return 1;
  vkbbench::silence(false);
  if (!writeInput()) {
    std::fprintf(stderr, "%s is missing: install rdkit-data\n", kSample);
    return 1;
  }
  writePeer();
  setSettingLogical("l_info", 0);
  setSettingLogical("l_confirm", 0);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPeer time / ours:\n");
  vkbbench::ratio(rep, "make dravex of 99,980 SMILES lines with three key tables (RDKit + sqlite3)",
                  "PeerRdkitSqlite/iterations:3/manual_time", "OursMakeDravex/iterations:3/manual_time", ">= 1");
  return 0;
}
