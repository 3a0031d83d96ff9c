// Fuzz harness of database rows read back by the import commands: up to
// eight rows of a table (molid, a chemical blob cell, a text cell) whose
// cells are any bytes, each a kind byte (NULL, text, raw blob, blob in the
// stored value form with byte 220 and a type) and its value. The rows are
// read through the database row reader with stored values decoded, checked
// against a unique chemical constraint and stored again through the
// session's row insertion: every row must come back with the reader's
// width, no more rows than were written, and nothing may read past a cell.
// Seeds hold the engine's own chemical blobs.
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/values/kivvariantvector.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/fuzzsqlite.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "sql/dravex/vksql_tableaccess.h"
#include "sql/dravex/vksql_unique.h"

namespace {

constexpr int kMaxRows = 8;
constexpr int kMaxValue = 4096;

// Held for the whole run: the readers' references never free it.
URefPointer<VekSqlite> session;

void check(bool ok) {
  if (!ok) abort();
}

VekSqlite* connection() {
  if (vkbfuzz::startQuietShell()) {
    session = URefPointer<VekSqlite>(new VekSqlite());
    DBConnectParams params;
    params.fileName = KivString("");
    if (!session->connect(params)) abort();
    session->writable = true;
  }
  return session.get();
}

void exec(const char* sql) { check(sqlite3_exec(connection()->handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK); }

// One cell from the input, bound at position k.
void bindCell(sqlite3_stmt* st, int k, vkbfuzz::Reader& in) {
  const int kind = in.byte() % 4;
  if (kind == 0) {
    sqlite3_bind_null(st, k);
    return;
  }
  const std::string bytes = vkbfuzz::valueBytes(in, kMaxValue, kind == 3);
  vkbfuzz::bindBytes(st, k, bytes, kind == 1);
}

std::string ownBlob(const char* sql) { return vkbfuzz::ownBlob(connection()->handle, sql); }

// The cells of the input format.
std::string blobCell(const std::string& b) { return vkbfuzz::lengthCell(2, b); }
std::string textCell(const std::string& t) { return vkbfuzz::lengthCell(1, t); }

}  // namespace

VKB_FUZZ_SEEDS(out) {
  const std::string mol = ownBlob("select mol2bin('c1ccccc1CC(=O)O', 'smiles')");
  const std::string other = ownBlob("select mol2bin('OCC', 'smiles')");
  out.add("rows", std::string(1, char(3)) + blobCell(mol) + textCell("acid") + blobCell(other) + textCell("x") +
                      blobCell(mol) + std::string(1, char(0)));
  out.add("cut", std::string(1, char(1)) + blobCell(mol.substr(0, mol.size() / 2)) + textCell(""));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VekSqlite* s = connection();
  vkbfuzz::Reader in{data, size};
  exec("drop table if exists src; drop table if exists dst; drop table if exists dst_ukey;"
       "create table src (molid integer primary key autoincrement, mol blob, t text);"
       "create table dst (molid integer primary key autoincrement, mol blob, t text);"
       "create table dst_ukey (molid integer primary key autoincrement, molkey text)");
  const int rows = in.byte() % (kMaxRows + 1);
  sqlite3_stmt* st = nullptr;
  check(sqlite3_prepare_v2(s->handle, "insert into src (mol, t) values (?1, ?2)", -1, &st, nullptr) == SQLITE_OK);
  for (int r = 0; r < rows; ++r) {
    bindCell(st, 1, in);
    bindCell(st, 2, in);
    check(sqlite3_step(st) == SQLITE_DONE);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);

  URefPointer<VekSql> ref(s);
  VekSqlTableAccess reader;
  check(reader.setDatabaseSource(ref, KivString("src")));
  check(reader.countRows() == rows);
  KivStringVector specs(0);
  specs.append(KivString("mol chemical"));
  specs.append(KivString("t string"));
  reader.setFieldSubset(specs);
  const SqlFieldVector fields = reader.fields();
  check(fields.size() == 2);
  GVector<KivStringVector> keys(0);
  keys.append(KivStringVector(1, KivString("mol")));
  GVector<DravexUniqueConstraint> constraints;
  check(prepareUniqueConstraints(constraints, keys, ref, KivString("dst"), fields, KivString("molid")));
  const KivStringVector columns = fields.listColumnSqlNames(false);
  for (int pass = 0; pass < 2; ++pass) {
    reader.beginRows();
    KivVariantVector row;
    int n = 0;
    while (reader.loadNextRow()) {
      check(reader.getRow(row));
      check(row.size() == 2);
      check(++n <= rows);
      int64_t conflict = 0;
      findUniqueConstraintsViolation(constraints, ref, fields, row, &conflict, 0);
      int64_t id = 0;
      if (!conflict) s->insertIntoTable(KivString("dst"), columns, row, &id);
    }
  }
  return 0;
}
