// The chemistry SQL functions on a database of first_5K.smi stored 20
// times (the molecules both sides read), against the peer library's C++
// API in the same run:
// - ten screened substructure counts (fpmatch_def on the key table, then
//   molmatch_def on the stored chemical) against a substructure library of
//   the peer that keeps molecule pickles decoded per access, as our blobs
//   are, with its pattern fingerprints as the screen (one thread); the
//   counts are printed for both;
// - the key tables' keys of build dravex (substructure and similarity
//   fingerprints, unique keys) from the stored blobs, against the peer's
//   pattern fingerprint, path fingerprint and canonical SMILES from the
//   same pickles;
// - a sorted top 100 of fpdist over 1,000,000 keys (target: 1.5 s).
// Target: at least the peer's speed in the first two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/Fingerprints/Fingerprints.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/MolPickler.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>
#include <GraphMol/SubstructLibrary/SubstructLibrary.h>
#include <RDGeneral/RDLog.h>
#include <sqlite3.h>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemical.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"

namespace {

const int kCopies = 20;
const char* const kQueries[] = {"c1ccccc1", "C(=O)O",    "[#7;R]",   "[OH]", "c1ccncc1",
                                "C=O",      "[Cl,Br,I]", "C1CCCCC1", "S",    "[N+](=O)[O-]"};
constexpr int kNQueries = int(sizeof kQueries / sizeof kQueries[0]);

std::vector<std::string> smiles;
URefPointer<VekSqlite> session;
std::unique_ptr<RDKit::SubstructLibrary> library;
std::vector<std::string> pickles;
long ourCounts[kNQueries], peerCounts[kNQueries];

long long scalar(const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  long long v = -1;
  if (sqlite3_prepare_v2(session->handle, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return v;
}

bool exec(const std::string& sql) {
  return sqlite3_exec(session->handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Our table nci of the molecules both sides read, kCopies times, and its
// substructure keys; the peer's library of the same molecules.
bool makeData(const std::string& home) {
  session = URefPointer<VekSqlite>(new VekSqlite());
  if (!session->connectLocation((home + "/nci.dxvt").c_str(), KivString())) return false;
  session->writable = true;
  if (!exec("create table one (smiles text)") || !exec("begin")) return false;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(session->handle, "insert into one values (?1)", -1, &st, nullptr) != SQLITE_OK) return false;
  auto mols = boost::make_shared<RDKit::CachedMolHolder>();
  auto fps = boost::make_shared<RDKit::PatternHolder>();
  library.reset(new RDKit::SubstructLibrary(mols, fps));
  int kept = 0;
  for (const std::string& s : smiles) {
    std::unique_ptr<RDKit::ROMol> m;
    try {
      m.reset(RDKit::SmilesToMol(s));
    } catch (const std::exception&) {
    }
    if (!m) continue;
    Chemical ours(KivString(s.c_str()), nullptr);
    if (ours.isNull()) continue;
    sqlite3_bind_text(st, 1, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
    std::string pickle;
    RDKit::MolPickler::pickleMol(*m, pickle);
    for (int c = 0; c < kCopies; ++c) {
      library->addMol(*m);
      pickles.push_back(pickle);
    }
    ++kept;
  }
  sqlite3_finalize(st);
  std::printf("%d molecules read by both, stored %d times\n", kept, kCopies);
  return exec("commit") && exec("create table nci (molid integer primary key, mol blob)") &&
         exec(
             "insert into nci (mol) select mol2bin(o.smiles, 'smiles') from one o, "
             "(with recursive r(i) as (select 1 union all select i + 1 from r where i < 20) select i from r)") &&
         exec("create table nci_key as select molid, fp(mol, 'sss') molkey from nci");
}

void OursScreenedCounts(benchmark::State& state) {
  for (auto _ : state)
    for (int q = 0; q < kNQueries; ++q) {
      const std::string p = kQueries[q];
      exec("select fpmatch_set_def('" + p + "', 'smarts', 'sss'), molmatch_set_def('" + p + "', 'smarts', '')");
      ourCounts[q] =
          long(scalar("select count(*) from nci_key tk, nci t where tk.molid = t.molid and fpmatch_def(tk.molkey) and "
                      "molmatch_def(t.mol) > 0"));
      exec("select fpmatch_clear_def(), molmatch_clear_def()");
    }
}
BENCHMARK(OursScreenedCounts)->Unit(benchmark::kSecond)->Iterations(1);

void PeerScreenedCounts(benchmark::State& state) {
  std::vector<std::unique_ptr<RDKit::ROMol>> queries;
  for (const char* q : kQueries) queries.emplace_back(RDKit::SmartsToMol(q));
  for (auto _ : state)
    for (int q = 0; q < kNQueries; ++q) peerCounts[q] = long(library->countMatches(*queries[q], true, true, false, 1));
}
BENCHMARK(PeerScreenedCounts)->Unit(benchmark::kSecond)->Iterations(1);

void OursKeys(benchmark::State& state) {
  for (auto _ : state) {
    exec("drop table if exists k");
    exec("create table k as select molid, fp(mol, 'sss') a, fp(mol, 'sim') b, uniquekey(mol) c from nci");
  }
  state.SetItemsProcessed(state.iterations() * scalar("select count(*) from k"));
}
BENCHMARK(OursKeys)->Unit(benchmark::kSecond)->Iterations(1);

void PeerKeys(benchmark::State& state) {
  for (auto _ : state) {
    long bits = 0;
    for (const std::string& p : pickles) {
      RDKit::ROMol m(p);
      std::unique_ptr<ExplicitBitVect> a(RDKit::PatternFingerprintMol(m, 2048));
      std::unique_ptr<ExplicitBitVect> b(RDKit::RDKFingerprintMol(m));
      bits += a->getNumOnBits() + b->getNumOnBits() + long(RDKit::MolToSmiles(m).size());
    }
    benchmark::DoNotOptimize(bits);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(pickles.size()));
}
BENCHMARK(PeerKeys)->Unit(benchmark::kSecond)->Iterations(1);

// 1,000,000 stored keys, copies of those of the table.
void OursTopDistances(benchmark::State& state) {
  exec("create table if not exists big (molid integer primary key, molkey blob)");
  if (scalar("select count(*) from big") == 0)
    exec(
        "insert into big (molkey) select molkey from nci_key, (with recursive r(i) as (select 1 union all "
        "select i + 1 from r where i < 11) select i from r) limit 1000000");
  for (auto _ : state)
    benchmark::DoNotOptimize(
        scalar("select count(*) from (select molid, fpdist(molkey, (select molkey from "
               "nci_key where molid = 7)) d from big order by d limit 100)"));
  state.SetItemsProcessed(state.iterations() * scalar("select count(*) from big"));
}
BENCHMARK(OursTopDistances)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  std::string home;
  if (!vkbbench::startShell("sql_chemfunctions", &home)) return 1;
  smiles = readSmilesColumn(kFirst5K);
  if (smiles.empty()) {
    std::fprintf(stderr, "%s is missing: install rdkit-data\n", kFirst5K);
    return 1;
  }
  if (!makeData(home)) {
    std::fprintf(stderr, "cannot make the database\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nScreened counts (ours / peer):\n");
  for (int q = 0; q < kNQueries; ++q) std::printf("  %-16s %8ld %8ld\n", kQueries[q], ourCounts[q], peerCounts[q]);
  std::printf("Speed against the peer (peer time / ours):\n");
  vkbbench::ratio(rep, "ten screened substructure counts", "PeerScreenedCounts/iterations:1",
                  "OursScreenedCounts/iterations:1", ">= 1");
  vkbbench::ratio(rep, "key-table keys (sss, sim, unique)", "PeerKeys/iterations:1", "OursKeys/iterations:1", ">= 1");
  std::printf("Sorted fpdist top 100 over 1,000,000 keys: %.2f s (target <= 1.5 s)\n",
              rep.time("OursTopDistances/iterations:3") / 1e9);
  return 0;
}
