// Fuzz harness of the chemistry SQL functions: up to four calls on one
// connection, each a byte that picks the statement (every function with
// its argument counts, set functions before their readers included), then
// per argument a kind byte (NULL, integer, real, text, raw blob, blob in
// the stored value form with byte 220 and a type) and its value. Blobs
// come from database files: every call must end with a result or an SQL
// error, and read no byte past a value. Seeds hold the engine's own
// chemical, key, 3D key and conformation blobs.
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/fuzzsqlite.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"

namespace {

const char* const kCalls[] = {
    "select regexp(?1, ?2)",
    "select mol2bin(?1, ?2)",
    "select bin2bin(?1), bin2bin(?1, ?2)",
    "select mol2conf(?1)",
    "select fp(?1, ?2)",
    "select fp3d(?1), fp3d(?1, ?2, ?3)",
    "select uniquekey(?1), uniquekey(?1, ?2)",
    "select fpmatch_set_def(?1, ?2, ?3)",
    "select fpmatch_def(?1)",
    "select fpmatch(?1, ?2), fpdist(?1, ?2)",
    "select fpmatch(?1, ?2, ?3, ?4), fpdist(?1, ?2, ?3, ?4)",
    "select fpmatch3d_set_def(?1)",
    "select fpmatch3d_def(?1)",
    "select molmatch3d_set_def(?1, ?2)",
    "select molmatch3d_def(?1, ?2)",
    "select group_molmatch3d_def(?1, ?2), molrmsd_def(), superimpose_def(?3) from (select 1 union all select 2)",
    "select molrmsd(?1, ?2), superimpose(?1, ?2, ?3)",
    "select molmatch_set_def(?1, ?2, ?3)",
    "select molmatch_def(?1)",
    "select molmatch(?1, ?2, ?3), molmatch(?1, ?2, ?3, ?4)",
    "select fpdist_set_def(?1, ?2, ?3)",
    "select fpdist_def(?1)",
    ("select MolWeight(?1), MolFormula(?1), MolSmiles(?1), MolHBA(?1), MolHBD(?1), MolRotB(?1), MolNofMol(?1), "
     "MolNofRings(?1), MolMinRingSize(?1), MolMaxRingSize(?1), MolMaxFusedRings(?1), MolAtomCount(?1), "
     "MolAtomCount(?1, ?2)"),
    "select MolLogP(?1)",
    "select fpmatch_clear_def(), molmatch_clear_def(), fpdist_clear_def(), fpmatch3d_clear_def(), "
    "molmatch3d_clear_def()",
};
constexpr int kNCalls = int(sizeof kCalls / sizeof kCalls[0]);
constexpr int kMaxValue = 2048;

VekSqlite* session = nullptr;

sqlite3* connection() {
  if (vkbfuzz::startQuietShell()) {
    session = new VekSqlite();
    DBConnectParams params;
    params.fileName = KivString("");
    if (!session->connect(params)) abort();
  }
  return session->handle;
}

// One argument from the input, bound at position k.
void bindArgument(sqlite3_stmt* st, int k, vkbfuzz::Reader& in) {
  int kind = in.byte() % 6;
  switch (kind) {
    case 0:
      sqlite3_bind_null(st, k);
      return;
    case 1:
      sqlite3_bind_int64(st, k, in.wide());
      return;
    case 2:
      sqlite3_bind_double(st, k, in.real());
      return;
    default:
      break;
  }
  const std::string bytes = vkbfuzz::valueBytes(in, kMaxValue, kind == 5);
  vkbfuzz::bindBytes(st, k, bytes, kind == 3);
}

// A blob the session's own function gives for the statement.
std::string ownBlob(const char* sql) { return vkbfuzz::ownBlob(connection(), sql); }

// The arguments of the input format: a raw blob, a text.
std::string blobArgument(const std::string& b) { return vkbfuzz::lengthCell(4, b); }
std::string textArgument(const std::string& t) { return vkbfuzz::lengthCell(3, t); }

const char kMolfile[] =
    "m\n  t\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.0000    1.2000    0.3000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\n  2  3  1  0\nM  END\n";

}  // namespace

VKB_FUZZ_SEEDS(out) {
  std::string mol = ownBlob("select mol2bin('c1ccccc1CC(=O)O', 'smiles')");
  std::string key = ownBlob("select fp('c1ccccc1CC(=O)O', 'sss')");
  std::string mol3d = ownBlob((std::string("select mol2bin('") + kMolfile + "', 'mol')").c_str());
  std::string key3d = ownBlob((std::string("select fp3d('") + kMolfile + "')").c_str());
  std::string conf = ownBlob((std::string("select mol2conf('") + kMolfile + "')").c_str());
  out.add("fp", std::string(1, char(4)) + blobArgument(mol) + textArgument("sss"));
  out.add("screen", std::string(1, char(7)) + textArgument("c1ccccc1") + textArgument("smarts") + textArgument("sss") +
                        std::string(1, char(8)) + blobArgument(key));
  out.add("match", std::string(1, char(19)) + blobArgument(mol) + textArgument("C(=O)O") + textArgument("smarts") +
                       textArgument("all"));
  out.add("match3d", std::string(1, char(13)) + textArgument(kMolfile) + textArgument("0.5") +
                         std::string(1, char(15)) + blobArgument(mol3d) + blobArgument(conf) + textArgument("linker"));
  out.add("key3d", std::string(1, char(11)) + textArgument(kMolfile) + std::string(1, char(12)) + blobArgument(key3d));
  out.add("props", std::string(1, char(22)) + blobArgument(mol) + textArgument("O"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sqlite3* db = connection();
  vkbfuzz::Reader in{data, size};
  for (int call = 0; call < 4 && in.n; ++call) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kCalls[in.byte() % kNCalls], -1, &st, nullptr) != SQLITE_OK) abort();
    for (int k = 1; k <= sqlite3_bind_parameter_count(st); ++k) bindArgument(st, k, in);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    // A result or an SQL error; nothing else (no misuse, no corruption).
    if (rc != SQLITE_DONE && rc != SQLITE_ERROR && rc != SQLITE_NOMEM && rc != SQLITE_TOOBIG) abort();
    sqlite3_finalize(st);
  }
  // Each input starts with empty defaults.
  session->releaseFunctionDefaults();
  return 0;
}
