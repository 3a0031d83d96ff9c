// Tests of the chemical database's metadata and key tables on an SQLite
// copy of a real database, rows checked with Python's sqlite3: column kinds
// written, read back and taken by describeTable, unique constraints, the
// navigation-tree cleaning against a crafted id, the format version, and
// companion key tables filled by the connection's chemistry functions.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "base/values/kivmap.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/vkshell.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlkeys.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "tests/sql/client/sqlfake.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace sqlite_meta_test {

using sqlfake::field;
using sqlfake::fields;
using sqlitecopy::peerInteger;
using sqlitecopy::pythonRows;

// A stand-in of the format version only: the versions the key builders
// compare against.
void versionStandIn(sqlite3_context* c, int, sqlite3_value**) {
  // The user data is the address of the fixture's version string, read anew at each call, so a
  // test changes the answer just by assigning to version.
  const std::string& s = *static_cast<std::string*>(sqlite3_user_data(c));
  // SQLITE_TRANSIENT makes SQLite copy the text at once, as a test may assign a new version while
  // the connection lives on.
  sqlite3_result_text(c, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// The parentheses of the call let a braced list with commas stand inside the test macros, which
// would otherwise split it into several arguments.
std::vector<std::string> strings(std::initializer_list<const char*> list) {
  return std::vector<std::string>(list.begin(), list.end());
}

// Tests change the copy through session and check it in two ways: count and pythonRows read the
// file from outside, while ours runs on the session's connection, where fp, uniquekey and the
// other chemistry functions exist.
class SqliteMetaTest : public sqlitecopy::OpenCopyTest {
 protected:
  void SetUp() override {
    SqliteCopyTest::SetUp();
    if (HasFatalFailure()) return;
    openCopy(true, false);
    // Registering the same name, argument count and encoding again replaces the connection's
    // earlier function, so key builders on this session see the fixture's version. Other
    // connections keep their own.
    ASSERT_EQ(sqlite3_create_function(session->handle, "dravex_version", 0, SQLITE_UTF8, &version, versionStandIn,
                                      nullptr, nullptr),
              SQLITE_OK);
  }
  // The chemical table t: molid 1 to n, the molecule column structure
  // holding the SMILES of an alcohol of 0 to 9 carbons (blobs: the
  // chemical blobs of those).
  void chemicalTable(int n, bool blobs = false) {
    ASSERT_TRUE(session->execQuery("create table t (molid integer primary key, structure blob)"));
    // The recursive part counts 1 to n and i % 10 sets the chain length: row 1 gives OC, row 12
    // gives OCC, row 10 gives O alone. Ten structures therefore repeat through the table, so keys
    // are compared row by row and never expected to differ between rows.
    ASSERT_TRUE(session->execQuery(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + itoa(n) +
        ") insert into t select i, " +
        (blobs ? "mol2bin('O' || substr('CCCCCCCCC', 1, i % 10), 'smiles')" : "'O' || substr('CCCCCCCCC', 1, i % 10)") +
        " from n"));
  }
  // Being a separate reader, the peer sees only committed rows and has no chemistry functions;
  // statements that call those must go through ours.
  long long count(const std::string& sql) { return peerInteger(file, sql.c_str()); }
  // One integer read through the session, whose connection has the
  // chemistry functions; -1 when the statement fails.
  long long ours(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    long long value = -1;
    // A failed prepare leaves st null and finalizing null does nothing, so the one cleanup below
    // serves both outcomes. A null result would read as 0, not -1.
    if (sqlite3_prepare_v2(session->handle, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return value;
  }

  std::string version = "1.9.81";
};

TEST_F(SqliteMetaTest, ColumnKindsWrittenAndReadBack) {
  // Only the chemical column is recorded; smiles is plain text and leaves no row, as the single
  // expected row shows.
  ASSERT_TRUE(
      session->setDravexColumnTypes("molecules", fields({field("molpkl", KV_Chemical), field("smiles", KV_String)})));
  const char* rows = "select schema_name, table_name, column_name, variant_type from DRAVEX_COLUMNS order by id";
  ASSERT_EQ(pythonRows(file, rows, false), strings({"|molecules|molpkl|6"})) << "python3 with sqlite3 is needed";
  // One unique index over the three names.
  EXPECT_EQ(pythonRows(file,
                       "select name from pragma_index_info((select name from pragma_index_list('DRAVEX_COLUMNS') "
                       "where [unique] = 1)) order by seqno",
                       false),
            strings({"schema_name", "table_name", "column_name"}));
  // The kinds were written for the bare name and are read with the main schema in front: both mean
  // the same table.
  KivMap<KivString, KivVariantType> kinds = session->getDravexColumnTypes("main.molecules");
  EXPECT_EQ(kinds.count(), 1);
  EXPECT_EQ(kinds["molpkl"], KV_Chemical);
  // Written again: the row changes, no row is added; a quoted name is kept.
  ASSERT_TRUE(
      session->setDravexColumnTypes("molecules", fields({field("molpkl", KV_Sequence), field("it's", KV_Logical)})));
  // The first row keeps its place in id order and goes from 6 to 8, which shows an update instead
  // of a second row; it's follows as a new one.
  EXPECT_EQ(pythonRows(file, rows, false), strings({"|molecules|molpkl|8", "|molecules|it's|10"}));
  kinds = session->getDravexColumnTypes("molecules");
  EXPECT_EQ(kinds["it's"], KV_Logical);
  EXPECT_TRUE(session->getDravexColumnTypes("nothing").count() == 0);
  // Kinds beyond the engine's are another program's rows.
  ASSERT_TRUE(
      session->execQuery("insert into DRAVEX_COLUMNS (table_name, column_name, variant_type) values "
                         "('molecules', 'later', 31)"));
  // The row with 31 is skipped while reading, not turned into some kind and not reported as a
  // failure.
  EXPECT_FALSE(session->getDravexColumnTypes("molecules").contains("later"));
}

TEST_F(SqliteMetaTest, PlainKindsWriteNoRowsButMakeTheTable) {
  // Integer, text, real and null kinds need no record, yet the call still creates the empty table.
  ASSERT_TRUE(session->setDravexColumnTypes("molecules", fields({field("guid", KV_Int), field("smiles", KV_String),
                                                                 field("w", KV_Real), field("n", KV_Null)})));
  EXPECT_EQ(count("select count(*) from sqlite_master where name = 'DRAVEX_COLUMNS'"), 1);
  EXPECT_EQ(count("select count(*) from DRAVEX_COLUMNS"), 0);
}

TEST_F(SqliteMetaTest, DescribedTablesTakeRecordedKinds) {
  ASSERT_TRUE(session->execQuery("create table b (x blob, y blob, z)"));
  // Smiles is recorded as chemical on purpose: it is not a blob column, so describeTable is
  // expected to keep its text kind in the cases below.
  ASSERT_TRUE(
      session->setDravexColumnTypes("molecules", fields({field("molpkl", KV_Chemical), field("smiles", KV_Chemical)})));
  // Of table b, y is a blob with a record, x a blob without one, and z has a record but no
  // declared type.
  ASSERT_TRUE(session->setDravexColumnTypes("b", fields({field("y", KV_Sequence), field("z", KV_Chemical)})));
  struct Case {
    const char* table;
    unsigned request;
    std::vector<KivVariantType> types;
  };
  // Request bit 2 asks for the types; with request 1 alone each field comes back as KV_Null. In b
  // the unrecorded blob x is KV_Variant, y takes its recorded kind, and z stays KV_Null in spite
  // of its record.
  const Case cases[] = {
      {"molecules", 0xffff, {KV_Int, KV_Chemical, KV_String, KV_String}},
      {"molecules", 2, {KV_Int, KV_Chemical, KV_String, KV_String}},
      {"molecules", 1, {KV_Null, KV_Null, KV_Null, KV_Null}},
      {"b", 0xffff, {KV_Variant, KV_Sequence, KV_Null}},
  };
  for (const Case& c : cases) {
    SqlFieldVector f = session->describeTable(c.table, c.request, nullptr);
    // The fatal size check keeps c.types[i] within range in the loop.
    ASSERT_EQ(f.size(), int(c.types.size())) << c.table;
    for (int i = 0; i < f.size(); ++i) EXPECT_EQ(f[i].type, c.types[i]) << c.table << " " << c.request << " " << i;
  }
}

int recordStatement(unsigned, void* context, void*, void* text) {
  // For statement events SQLite passes the SQL text as the last argument; it is copied into a
  // string because the pointer need not outlive the callback.
  static_cast<std::vector<std::string>*>(context)->push_back(static_cast<const char*>(text));
  return 0;
}

// The recorded kinds are read only for a table with a blob column.
TEST_F(SqliteMetaTest, RecordedKindsAreReadForBlobColumnsOnly) {
  ASSERT_TRUE(session->execQuery("create table plain (a integer, b text)"));
  ASSERT_TRUE(session->execQuery("create table b (x integer, y blob)"));
  // Recording a kind for b also creates DRAVEX_COLUMNS, so its absence cannot be the reason why
  // describing plain does not read it.
  ASSERT_TRUE(session->setDravexColumnTypes("b", fields({field("y", KV_Sequence)})));
  struct Case {
    const char* table;
    bool reads;
    std::vector<KivVariantType> types;
  };
  const Case cases[] = {{"plain", false, {KV_Int, KV_String}}, {"b", true, {KV_Int, KV_Sequence}}};
  for (const Case& c : cases) {
    std::vector<std::string> statements;
    // The trace is on only around describeTable, so the setup statements are not collected. It
    // must be off again before statements goes out of scope, as the callback writes into that
    // vector.
    sqlite3_trace_v2(session->handle, SQLITE_TRACE_STMT, recordStatement, &statements);
    const SqlFieldVector f = session->describeTable(c.table, 0xffff, nullptr);
    sqlite3_trace_v2(session->handle, 0, nullptr, nullptr);
    bool read = false;
    for (const std::string& text : statements) read = read || text.find("DRAVEX_COLUMNS") != std::string::npos;
    EXPECT_EQ(read, c.reads) << c.table;
    ASSERT_EQ(f.size(), int(c.types.size())) << c.table;
    for (int i = 0; i < f.size(); ++i) EXPECT_EQ(f[i].type, c.types[i]) << c.table << " " << i;
  }
}

TEST_F(SqliteMetaTest, UniqueConstraintsRoundTrip) {
  const SqlFieldVector f = fields({field("compound_id", KV_String, FIELD_UNIQUE), field("smiles", KV_String),
                                   field("o'brien", KV_Int, FIELD_UNIQUE)});
  ASSERT_TRUE(session->setDravexUniqueConstraints("molecules", f));
  // The second identical call must add nothing: the check below still finds two rows, with none
  // for smiles, which carries no unique flag.
  ASSERT_TRUE(session->setDravexUniqueConstraints("molecules", f));
  const char* rows =
      "select schema_name, table_name, constraint_type, constraint_name from DRAVEX_CONSTRAINTS order by id";
  ASSERT_EQ(pythonRows(file, rows, false), strings({"|molecules|unique|compound_id", "|molecules|unique|o'brien"}))
      << "python3 with sqlite3 is needed";
  // One constraint over two columns, one of another type and one of another table are added by
  // hand; only the first belongs in the answer.
  ASSERT_TRUE(
      session->execQuery("insert into DRAVEX_CONSTRAINTS (table_name, constraint_type, constraint_name) "
                         "values ('molecules', 'unique', 'a,b'), ('molecules', 'check', 'x'), ('o', 'unique', 'y')"));
  GVector<KivStringVector> c = session->getDravexUniqueConstraints("molecules");
  // The three are compound_id, o'brien and the pair a,b, which comes back split at the comma into
  // two names.
  ASSERT_EQ(c.size(), 3);
  EXPECT_STREQ(c[1][0].c_str(), "o'brien");
  ASSERT_EQ(c[2].size(), 2);
  EXPECT_STREQ(c[2][0].c_str(), "a");
  EXPECT_STREQ(c[2][1].c_str(), "b");
}

TEST_F(SqliteMetaTest, DropTableRemovesItsMetadataRows) {
  const SqlFieldVector k = fields({SqlField::primary("id"), field("m", KV_Chemical, FIELD_UNIQUE)});
  // Creating the table already records the chemical kind of m, which the count before the drop
  // confirms; the unique constraint is written by a separate call.
  ASSERT_TRUE(session->createDravexTable("k", k, 0));
  ASSERT_TRUE(session->setDravexUniqueConstraints("k", k));
  // The rows of molecules are the control: dropping k must remove rows by table name and leave
  // these in place.
  ASSERT_TRUE(
      session->setDravexUniqueConstraints("molecules", fields({field("compound_id", KV_String, FIELD_UNIQUE)})));
  ASSERT_TRUE(session->setDravexColumnTypes("molecules", fields({field("molpkl", KV_Chemical)})));
  EXPECT_EQ(count("select count(*) from DRAVEX_COLUMNS where table_name = 'k' and variant_type = 6"), 1);
  ASSERT_TRUE(session->dropTable("k", 0));
  EXPECT_EQ(count("select count(*) from DRAVEX_COLUMNS where table_name = 'k'"), 0);
  EXPECT_EQ(count("select count(*) from DRAVEX_CONSTRAINTS where table_name = 'k'"), 0);
  EXPECT_EQ(count("select count(*) from DRAVEX_COLUMNS where table_name = 'molecules'"), 1);
  EXPECT_EQ(count("select count(*) from DRAVEX_CONSTRAINTS where table_name = 'molecules'"), 1);
}

// A crafted id read back from the tree is no integer: it is not an id and
// cannot widen the delete.
TEST_F(SqliteMetaTest, HiveNodesOfATableGo) {
  // The id column has no declared type, so SQLite stores the text id below as text instead of
  // converting it.
  ASSERT_TRUE(
      session->execQuery("create table DRAVEX_HIVE (id, parent_id integer, node_type text, schema_name text, "
                         "table_name text)"));
  // Node 5 is the table and 6 its column; 7 hangs below 6 but carries no table name, 8 is another
  // table, and 9 has the same name in schema s. Placed inside a parenthesised condition, the text
  // id would make it true for each row.
  ASSERT_TRUE(
      session->execQuery("insert into DRAVEX_HIVE values (1, 0, 'database', '', ''), (5, 1, 'table', '', 'molecules'), "
                         "(6, 5, 'column', '', 'molecules'), (7, 6, 'column', '', ''), (8, 1, 'table', '', 'other'), "
                         "('0) or (1=1', 1, 'table', '', 'molecules'), (9, 1, 'table', 's', 'molecules')"));
  EXPECT_TRUE(session->deleteTableFromHive("molecules"));
  // Only 5 and 6 are gone. The order is by rowid, the order of insertion, since the ids mix
  // integers and text.
  EXPECT_EQ(pythonRows(file, "select id from DRAVEX_HIVE order by rowid", false),
            strings({"1", "7", "8", "0) or (1=1", "9"}))
      << "python3 with sqlite3 is needed";
  // Nothing left to find: false, nothing deleted.
  EXPECT_FALSE(session->deleteTableFromHive("molecules"));
  EXPECT_FALSE(session->deleteTableFromHive("none"));
  EXPECT_EQ(count("select count(*) from DRAVEX_HIVE"), 5);
}

// A session without changes enabled: the one message, without the
// back-end's last text, and the rows stay.
TEST_F(SqliteMetaTest, SessionWithoutChangesRefuses) {
  ASSERT_TRUE(session->execQuery("create table DRAVEX_HIVE (id integer, parent_id integer, node_type text, "
                                 "schema_name text, table_name text)"));
  ASSERT_TRUE(session->execQuery("insert into DRAVEX_HIVE values (5, 0, 'table', '', 'molecules')"));
  ASSERT_TRUE(session->setDravexColumnTypes("molecules", fields({field("molpkl", KV_Chemical)})));
  // Writing is switched off only now, because the tables and rows above had to be made through the
  // same session.
  session->writable = false;
  std::string e = errorsReported([&] {
    EXPECT_FALSE(session->deleteTableFromHive("molecules"));
    EXPECT_FALSE(session->setDravexColumnTypes("molecules", fields({field("molpkl", KV_Sequence)})));
  });
  // The whole text is compared: one line for each of the two refused calls and nothing after it.
  EXPECT_EQ(e, " Error> [4883] No changes enabled in the session\n Error> [4883] No changes enabled in the session\n");
  EXPECT_EQ(count("select count(*) from DRAVEX_HIVE"), 1);
  // The chemical kind is still there, so the refused call did not store KV_Sequence.
  EXPECT_EQ(count("select variant_type from DRAVEX_COLUMNS"), KV_Chemical);
}

TEST_F(SqliteMetaTest, FormatVersion) {
  struct Case {
    const char* version;
    bool atLeast1981;
  };
  // The expected answers agree with comparing the versions as text, character by character: 1.9.9
  // ranks above 1.9.81 because 9 follows 8, and 1.10.0 ranks below it because 1 comes before 9.
  const Case cases[] = {{"1.9.9", true}, {"1.10.0", false}, {"1.9.81", true}, {"1.9.5", false}};
  for (const Case& c : cases) {
    version = c.version;
    EXPECT_STREQ(session->getDravexVersion().c_str(), c.version);
    EXPECT_STREQ(session->dravexVersion().c_str(), c.version);
    // An older version is answered with false alone; no error is reported in either case.
    std::string e = errorsReported([&] { EXPECT_EQ(session->checkDravexVersion("1.9.81", true), c.atLeast1981); });
    EXPECT_EQ(e, "") << c.version;
  }
  // Every connection carries the function: the engine's own version.
  URefPointer<VekSqlite> plain = open(file);
  ASSERT_TRUE(plain);
  EXPECT_EQ(errorsReported([&] { EXPECT_STREQ(plain->getDravexVersion().c_str(), "2.0.01"); }), "");
}

TEST_F(SqliteMetaTest, FullRebuildFillsEveryKind) {
  chemicalTable(2500);
  // Each bit names one kind: 0x1 fills t_key, 0x2 t_keysim, 0x20 t_keytr, 0x4 t_ukey, and 0x400
  // makes t_conf. The start id 0 and the empty id list ask for the whole table.
  ASSERT_TRUE(session->rebuildDravexKeys("t", "structure", 0x1 | 0x2 | 0x20 | 0x4 | 0x400, 0, NumVector<int>()));
  // The condition recomputes each key from the structure it belongs to. All 2500 joined rows must
  // meet it, so a key stored under the wrong molid shows up as a lower count.
  struct Case {
    const char* table;
    const char* condition;
  };
  const Case cases[] = {
      {"t_key", "k.molkey = fp(t.structure, 'sss')"},
      {"t_keysim", "k.molkey = fp(t.structure, 'sim')"},
      {"t_keytr", "k.molkey = fp(t.structure, 'triplet')"},
      {"t_ukey",
       "k.molkey = uniquekey(t.structure) and k.molkeyns = uniquekey(t.structure, 'nostereo') and "
       "k.molkeyct = uniquekey(t.structure, 'cistrans')"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(count(std::string("select count(*) from ") + c.table), 2500) << c.table;
    EXPECT_EQ(
        ours(std::string("select count(*) from ") + c.table + " k join t on k.molid = t.molid where " + c.condition),
        2500)
        << c.table;
  }
  EXPECT_EQ(pythonRows(file, "select name from pragma_index_list('t_ukey') order by name", false),
            strings({"t_ukey_idx1", "t_ukey_idx2", "t_ukey_idx3"}))
      << "python3 with sqlite3 is needed";
  EXPECT_EQ(pythonRows(file, "select name from pragma_table_info('t_conf')", false),
            strings({"id", "molid", "confid", "conf", "energy"}));
  // The conformation table is created but stays empty; a rebuild does not compute conformations.
  EXPECT_EQ(count("select count(*) from t_conf"), 0);
  // The key columns' kinds are recorded.
  EXPECT_EQ(count("select variant_type from DRAVEX_COLUMNS where table_name = 't_key' and column_name = 'molkey'"),
            KV_LVector);
  // 0x427 is the sum of the five bits requested above, found again from the tables that now exist.
  EXPECT_EQ(session->availableDravexKeysFor("t"), 0x427u);
  KivStringVector chemical = session->dravexChemTableList("", 0);
  ASSERT_EQ(chemical.size(), 1);
  EXPECT_STREQ(chemical[0].c_str(), "t");
  EXPECT_EQ(session->dravexChemTableList("", 0x20000000).size(), 1);
  // Incremental runs refill what is missing.
  ASSERT_TRUE(session->execQuery("delete from t_key where molid > 2000 or molid in (5, 6)"));
  ASSERT_TRUE(session->rebuildDravexKeys("t", "structure", 0x1, 2001, NumVector<int>()));
  NumVector<int> ids(2);
  ids.r(0) = 5;
  ids.r(1) = 6;
  ASSERT_TRUE(session->rebuildDravexKeys("t", "structure", 0x1, 0, ids));
  // The join gives 2500 only if no key is missing and none was inserted twice.
  EXPECT_EQ(
      ours("select count(*) from t_key k join t on k.molid = t.molid where k.molkey = fp(t.structure, 'sss')"),
      2500);
  // A missing companion stops the run at its kind, after the kinds before it.
  ASSERT_TRUE(session->dropKeyTables("t", 0x2));
  ASSERT_TRUE(session->execQuery("delete from t_key where molid in (5, 6)"));
  // 0x3 asks for t_key and then t_keysim. Ids 5 and 6 get their t_key rows back before the missing
  // t_keysim ends the run, and that finished work is kept.
  std::string e = errorsReported([&] { EXPECT_FALSE(session->rebuildDravexKeys("t", "structure", 0x3, 0, ids)); });
  EXPECT_NE(e.find("Dravex key table t_keysim does not exist"), std::string::npos) << e;
  EXPECT_EQ(count("select count(*) from t_key"), 2500);
}

// An interrupt asked for during a rebuild ends the walk after its slice
// and the kinds after it: the rebuild answers false.
TEST_F(SqliteMetaTest, InterruptEndsTheSlices) {
  chemicalTable(2500);
  // The flag is set before the call, so the walk finds it after its first slice; the rebuild also
  // clears it, which the check for 0 confirms.
  sh->userInterrupt = 1;
  // 0xc is 0x4 for the unique keys and 0x8 for the 3D keys, run in that order, so the second kind
  // shows whether the interrupt ended the whole rebuild.
  EXPECT_FALSE(session->rebuildDravexKeys("t", "structure", 0xc, 0, NumVector<int>()));
  EXPECT_EQ(sh->userInterrupt, 0);
  EXPECT_EQ(count("select count(*) from t_ukey"), 999);  // ids 0 to 999: the full range starts at 0
  EXPECT_EQ(count("select max(molid) from t_ukey"), 999);
  // The new table has its indexes; the 3D keys after it are not made.
  EXPECT_EQ(count("select count(*) from pragma_index_list('t_ukey')"), 3);
  EXPECT_EQ(count("select count(*) from sqlite_master where name = 't_key3d'"), 0);
}

TEST_F(SqliteMetaTest, ThreeDimensionalKeysOfAnyMoleculeColumn) {
  chemicalTable(1200, true);
  // There is no t_conf yet, so each molecule gets one 3D key whose id equals its molid.
  ASSERT_TRUE(session->rebuildDravexKeys("t", "structure", 0x8, 0, NumVector<int>()));
  const char* plain =
      "select count(*) from t_key3d k join t on k.molid = t.molid where k.id = k.molid and k.molkey = "
      "fp3d(t.structure)";
  EXPECT_EQ(ours(plain), 1200);
  EXPECT_EQ(count("select count(*) from pragma_index_list('t_key3d') where name = 't_key3d_molid'"), 1);
  // With conformations: one key per conformation, keyed by its id.
  ASSERT_TRUE(
      session->execQuery("create table t_conf (id integer primary key, molid integer, confid integer, conf "
                         "blob, energy real)"));
  // Molecule 1 gets conformations 10 and 11 and molecule 1100 gets 12; the last lies beyond the
  // first thousand ids, so a walk that stops early would miss it.
  ASSERT_TRUE(
      session->execQuery("insert into t_conf select v.id, v.molid, v.confid, mol2conf(bin2bin(t.structure, NULL)), 0 "
                         "from (select 10 id, 1 molid, 1 confid union all select 11, 1, 2 union all "
                         "select 12, 1100, 1) v join t on t.molid = v.molid"));
  ASSERT_TRUE(session->rebuildDravexKeys("t", "structure", 0x8, 0, NumVector<int>()));
  // The 1200 earlier keys are replaced by three: once t_conf has rows, a molecule without a
  // conformation gets no key.
  EXPECT_EQ(pythonRows(file, "select id, molid from t_key3d order by id", false), strings({"10|1", "11|1", "12|1100"}))
      << "python3 with sqlite3 is needed";
  EXPECT_EQ(ours("select count(*) from t_key3d k join t_conf c on c.id = k.id join t on t.molid = k.molid where "
                 "k.molkey = fp3d(t.structure, c.conf, t.molid)"),
            3);
  // Conformations made anew in the same run: none to join, one key a row.
  ASSERT_TRUE(session->rebuildDravexKeys("t", "structure", 0x408, 0, NumVector<int>()));
  EXPECT_EQ(count("select count(*) from t_conf"), 0);
  EXPECT_EQ(ours(plain), 1200);
}

// The prepared statements of the 3D kinds: a new row gets one key per
// conformation, keyed by the conformation's id; a removed row takes its
// own conformations and keys, whatever their ids.
TEST_F(SqliteMetaTest, PreparedStatementsOfConformations) {
  chemicalTable(12, true);
  ASSERT_TRUE(session->rebuildDravexKeys("t", "structure", 0x400, 0, NumVector<int>()));
  // The ids are crossed on purpose: conformation 11 belongs to molecule 1, while molecule 11 owns
  // 2 and 3. A statement that mixed up id and molid would touch the wrong rows.
  ASSERT_TRUE(
      session->execQuery("insert into t_conf select v.id, v.molid, v.confid, mol2conf(bin2bin(t.structure, NULL)), 0 "
                         "from (select 11 id, 1 molid, 1 confid union all select 2, 11, 1 union all select 3, 11, 2) "
                         "v join t on t.molid = v.molid"));
  ASSERT_TRUE(session->rebuildDravexKeys("t", "structure", 0x8, 0, NumVector<int>()));
  // Only key 11 of molecule 1 remains, so the insert statement has to bring back exactly 2 and 3.
  ASSERT_TRUE(session->execQuery("delete from t_key3d where molid = 11"));
  GVector<URefPointer<VekSqlQuery>> queries(0);
  ASSERT_TRUE(session->makeInsertKeyPreparedQueries(queries, "t", 0x408, "molid", "structure"));
  // Two kinds are requested but one statement comes out: a new row gets 3D keys from its
  // conformations, and nothing inserts the conformations themselves.
  ASSERT_EQ(queries.size(), 1);
  ASSERT_TRUE(session->executePraparedQueriesForId(queries, 11));
  const char* keys = "select id, molid from t_key3d order by id";
  EXPECT_EQ(pythonRows(file, keys, false), strings({"2|11", "3|11", "11|1"})) << "python3 with sqlite3 is needed";
  EXPECT_EQ(ours("select count(*) from t_key3d k join t_conf c on c.id = k.id join t on t.molid = k.molid where "
                 "k.molkey = fp3d(t.structure, c.conf, t.molid)"),
            3);
  // Starting from an empty vector lets the size check below count the delete statements alone.
  queries = GVector<URefPointer<VekSqlQuery>>(0);
  ASSERT_TRUE(session->makeDeleteKeyPreparedQueries(queries, "t", 0x408));
  // Removing a row needs two statements, as both its conformations and its 3D keys must go.
  ASSERT_EQ(queries.size(), 2);
  ASSERT_TRUE(session->executePraparedQueriesForId(queries, 11));
  EXPECT_EQ(pythonRows(file, "select id, molid from t_conf order by id", false), strings({"11|1"}));
  // Molecule 1 keeps conformation 11 and its key although 11 was the id passed to the delete
  // statements.
  EXPECT_EQ(pythonRows(file, keys, false), strings({"11|1"}));
}

// From format 1.8.0 on, the rebuild rewrites the molecule column in the
// binary form; before, it leaves the SMILES texts as they are.
TEST_F(SqliteMetaTest, BinaryFormFromVersionOneEight) {
  struct Case {
    const char* version;
    const char* kind;
  };
  const Case cases[] = {{"1.7.9", "text"}, {"1.8.0", "blob"}};
  for (const Case& c : cases) {
    // The second round needs fresh SMILES texts, since chemicalTable creates t anew.
    ASSERT_TRUE(session->execQuery("drop table if exists t"));
    chemicalTable(250);
    version = c.version;
    ASSERT_TRUE(session->rebuildDravexKeys("t", "structure", 0x100, 0, NumVector<int>()));
    // The distinct query returns a single line only if all 250 rows have the same storage type.
    EXPECT_EQ(pythonRows(file, "select distinct typeof(structure) from t", false), strings({c.kind})) << c.version;
  }
  // After the loop t holds the 1.8.0 result. Each molecule has one oxygen and molid % 10 carbons,
  // so row 12 must count 3 atoms: the rewriting kept the structures.
  EXPECT_EQ(ours("select count(*) from t where MolAtomCount(structure) = 1 + molid % 10"), 250);
}

TEST_F(SqliteMetaTest, PreparedKeyStatementsFollowOneRow) {
  chemicalTable(10);
  ASSERT_TRUE(session->rebuildDravexKeys("t", "structure", 0x7, 0, NumVector<int>()));
  // Inserting the row by plain SQL makes no keys, so those found later come from the prepared
  // statements.
  ASSERT_TRUE(session->execQuery("insert into t values (11, 'N')"));
  // The three tables are joined on the one molid, so the count is 1 only if each holds exactly one
  // right key for row 11; a missing one gives 0.
  const char* key = "select count(*) from t_key k, t_keysim s, t_ukey u where k.molid = 11 and s.molid = 11 and "
                    "u.molid = 11 and k.molkey = fp('N', 'sss') and s.molkey = fp('N', 'sim') and u.molkey = 'N'";
  GVector<URefPointer<VekSqlQuery>> queries(0);
  ASSERT_TRUE(session->makeInsertKeyPreparedQueries(queries, "t", 0x207, "molid", "structure"));
  // One statement comes out for each of the three key tables of 0x7; the added bit 0x200 brings
  // none of its own.
  ASSERT_EQ(queries.size(), 3);
  ASSERT_TRUE(session->executePraparedQueriesForId(queries, 11));
  EXPECT_EQ(ours(key), 1);
  queries = GVector<URefPointer<VekSqlQuery>>(0);
  ASSERT_TRUE(session->makeDeleteKeyPreparedQueries(queries, "t", 0x7));
  ASSERT_TRUE(session->executePraparedQueriesForId(queries, 11));
  // Ten keys in each of three tables make 30, so only those of row 11 were deleted.
  EXPECT_EQ(count("select (select count(*) from t_key) + (select count(*) from t_keysim) + "
                  "(select count(*) from t_ukey)"),
            30);
}

TEST_F(SqliteMetaTest, PageInputChangesNoKindsAndNoKeys) {
  chemicalTable(10);
  ASSERT_TRUE(session->rebuildDravexKeys("t", "structure", 0x1, 0, NumVector<int>()));
  // The gap at molid 3 makes a forbidden rebuild visible: it would bring the count back to 10.
  ASSERT_TRUE(session->execQuery("delete from t_key where molid = 3"));
  {
    // The page object lives only within these braces, so the counts after them are taken once it
    // is gone.
    sqlitecopy::PageInput page;
    std::string e = errorsReported([&] {
      EXPECT_FALSE(session->rebuildDravexKeys("t", "structure", 0x1, 0, NumVector<int>()));
      EXPECT_FALSE(session->setDravexColumnTypes("molecules", fields({field("molpkl", KV_Chemical)})));
      EXPECT_FALSE(session->deleteDravexColumnsOfTable("t_key"));
    });
    EXPECT_NE(e.find("[3252]"), std::string::npos) << e;
    // Reading stays open.
    EXPECT_EQ(session->getDravexColumnTypes("t_key").count(), 1);
  }
  // Nine keys mean that the refused rebuild neither refilled the gap nor emptied the table first.
  EXPECT_EQ(count("select count(*) from t_key"), 9);
  EXPECT_EQ(count("select count(*) from DRAVEX_COLUMNS where table_name = 'molecules'"), 0);
}

}  // namespace sqlite_meta_test
