// Tests of the SQLite session's catalogue and DDL on copies of real
// databases of rdkit-data and on new files: existence, sizes, table and
// column lists against Python's sqlite3, the pragma readers, plain and
// full-text indexes, and every statement text the session builds run once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "sql/client/vkcommon.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlschema.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "tests/base/values/testvalues.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace sqlite_schema_test {

using testvalues::joined;
using testvalues::strOrNull;
using testvalues::stringVector;
using testvalues::variantVector;
using sqlitecopy::peerInteger;

// Both databases are installed files that the tests only read: copyOf puts a copy under the test's
// home, and sessions open that copy.
const char kDescriptors[] = "/usr/share/RDKit/Projects/DbCLI/testData/bzr/Descriptors.sqlt";
const char kRdTests[] = "/usr/share/RDKit/Data/RDTests.sqlt";

// The first column of every row as Python's sqlite3 reads it, joined by ",".
std::string peerColumn(const std::string& file, const std::string& sql) {
  std::string out;
  // The separator is added only once something has been written, so the rows id, * and b give
  // "id,*,b" and a result without rows gives an empty string. Row order is kept, so comparisons
  // with this text also check the order.
  for (const std::string& row : sqlitecopy::pythonRows(file, sql, false)) out += (out.empty() ? "" : ",") + row;
  return out;
}

// Runs a statement on a plain read-write connection to the file.
bool peerExec(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  // SQLITE_OPEN_CREATE is left out, so a wrong path fails here instead of producing a new empty
  // database. The && keeps the statement from running on a connection that did not open.
  bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  // SQLite can hand back a handle even when the open fails, and closing a null handle does
  // nothing, so the close is made on every path.
  sqlite3_close(db);
  return ok;
}

// Gives each test its own copy of the database, with db as the session under test and file as the
// path to the same data. Changes go through db, while count and peerColumn are given the path and
// so check what reached the file rather than what the session believes. A statement left
// uncommitted by the session would not show there.
class SqliteSchemaTest : public sqlitecopy::SqliteCopyTest {
protected:
  void SetUp() override {
    SqliteCopyTest::SetUp();
    // A fatal assertion inside the base SetUp returns only from that function, so without this
    // check the copy would be attempted on a half-prepared fixture.
    if (HasFatalFailure()) return;
    file = copy();
    db = open(file);
    // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use db
    // without testing it again.
    ASSERT_TRUE(db);
  }
  // A copy of a database of rdkit-data under the home.
  std::string copyOf(const char* source, const char* name) {
    // ASSERT macros return without a value and cannot be used in a function returning a string, so
    // a missing source is recorded as a non-fatal failure and the caller carries on.
    EXPECT_EQ(access(source, R_OK), 0) << source << " is missing: install rdkit-data";
    std::string path = home + "/" + name;
    testshell::writeFile(path, testshell::readFile(source));
    return path;
  }
  // Runs the statement through the session under test; peerExec is the counterpart for changes
  // made behind its back.
  bool exec(const char* sql) { return db->execQuery(sql); }
  // Serves for any query that yields a single integer, such as a docid or a maximum, not only for
  // row counts.
  long long count(const std::string& sql) { return peerInteger(file, sql.c_str()); }
  std::string file;
  URefPointer<VekSqlite> db;
};

TEST_F(SqliteSchemaTest, SizeLargestKeyAndExistence) {
  EXPECT_EQ(db->tableSize("molecules"), 20);
  EXPECT_EQ(db->tableSize("main.molecules"), 20);
  // A missing table answers -1, which keeps it apart from an existing table with no rows.
  EXPECT_EQ(db->tableSize("nothing"), -1);
  // The first check compares the session with an independent reading of the file, the second pins
  // the number itself, so the two readings cannot agree on a wrong value unnoticed.
  EXPECT_EQ(db->maxPkey("molecules", "guid"), count("select max(guid) from molecules"));
  EXPECT_EQ(db->maxPkey("molecules", "guid"), 20);
  // The key is larger than 32 bits can hold: cut to 32 bits, 5000000000 would come back as
  // 705032704.
  ASSERT_TRUE(exec("insert into molecules(guid, compound_id, smiles) values (5000000000, 'big', 'C')"));
  EXPECT_EQ(db->maxPkey("molecules", "guid"), int64_t(5000000000));
  ASSERT_TRUE(exec("create view v as select guid from molecules"));
  ASSERT_TRUE(exec("create table `it's` (a)"));
  struct Case {
    const char* name;
    bool exists;
  };
  // The lookup is stricter than SQLite's own name resolution, which ignores case: "Molecules" does
  // not count as existing. A view is not a table, and the quote in "it's" has to survive being put
  // into the catalogue query.
  const Case cases[] = {{"molecules", true}, {"main.molecules", true}, {"Molecules", false},
                        {"v", false},        {"nothing", false},       {"it's", true}};
  for (const Case& c : cases) EXPECT_EQ(db->tableExists(c.name), c.exists) << c.name;
}

TEST_F(SqliteSchemaTest, ColumnListsMatchTheTableInfoOfPython) {
  std::string descriptors = copyOf(kDescriptors, "bzr_Descriptors.sqlt");
  URefPointer<VekSqlite> d = open(descriptors);
  ASSERT_TRUE(d);
  KivStringVector columns = d->tableColumnList("descriptors_v1");
  EXPECT_EQ(columns.size(), 65);
  // Names are compared as one joined text, so a column out of its declared order fails as well as
  // a missing one.
  EXPECT_EQ(joined(columns, ","), peerColumn(descriptors, "select name from pragma_table_info('descriptors_v1')"));
  // For an unknown table the list is null, not merely empty.
  EXPECT_TRUE(d->tableColumnList("nothing").isNull());
}

TEST_F(SqliteSchemaTest, TableListsLeaveOutSqliteTablesViewsAndMetadata) {
  std::string rd = copyOf(kRdTests, "RDTests.sqlt");
  URefPointer<VekSqlite> d = open(rd);
  ASSERT_TRUE(d);
  const std::string peer = peerColumn(rd, "select name from sqlite_master where type='table'");
  EXPECT_EQ(joined(d->tableList("main"), ","), peer);
  KivStringVector tables = d->nonSystemTableList("main");
  EXPECT_EQ(tables.size(), 15);
  EXPECT_EQ(joined(tables, ","), peer);
  // Commas are put around the list and the name so that only a whole entry can match, the first
  // and last entries included; a longer name containing this one would not count.
  EXPECT_EQ(("," + joined(tables, ",") + ",").find(",simple_combined,"), std::string::npos);

  // Of the three tables added here, DRAVEX_COLUMNS and molecules_key must be left out of the list,
  // while t_data stays: an underscore and a suffix alone do not make a table a system one. The
  // call below also passes a null schema name instead of "main".
  ASSERT_TRUE(exec("create table DRAVEX_COLUMNS (table_name, column_name, kind)"));
  ASSERT_TRUE(exec("create table molecules_key (molid)"));
  ASSERT_TRUE(exec("create table t_data (x)"));
  EXPECT_EQ(joined(db->nonSystemTableList(KivString()), ","), "molecules,t_data");
}

TEST_F(SqliteSchemaTest, DescribeTableByRequest) {
  ASSERT_TRUE(exec("create table d (a INTEGER not null default 7, b TEXT default 'abc', c BLOB, "
                  "e REAL, f, primary key (a, e))"));
  // The starting value is one that neither outcome produces, so a call that forgets to set the key
  // position is noticed.
  int key = -7;
  SqlFieldVector all = db->describeTable("d", 0xffff, &key);
  ASSERT_EQ(all.size(), 5);
  // The position counts from zero and names the first key column: a is at 0, although e at 3
  // belongs to the key too.
  EXPECT_EQ(key, 0);
  struct Want {
    const char* name;
    KivVariantType type;
    const char* sqlType;
    int flags;
    const char* defaultText;
  };
  // The kind follows the declared type, and f, declared without one, gets KV_Null with a type text
  // that is empty but not null. Defaults are the SQL text of the expression, so 'abc' keeps its
  // quotes. Both columns of the composite key carry the key flags, but only a has FIELD_NOT_NULL,
  // because belonging to the key does not add it.
  const Want want[] = {
      {"a", KV_Int, "INTEGER", FIELD_NOT_NULL | FIELD_PKEY | FIELD_AUTOINC, "7"},
      {"b", KV_String, "TEXT", 0, "'abc'"},
      {"c", KV_Variant, "BLOB", 0, "<null>"},
      {"e", KV_Real, "REAL", FIELD_PKEY | FIELD_AUTOINC, "<null>"},
      {"f", KV_Null, "", 0, "<null>"},
  };
  for (int i = 0; i < 5; ++i) {
    const SqlField& f = all[i];
    EXPECT_EQ(strOrNull(f.name), want[i].name);
    EXPECT_EQ(f.type, want[i].type) << f.name.c_str();
    EXPECT_EQ(strOrNull(f.sqlType), want[i].sqlType);
    EXPECT_EQ(f.flags, want[i].flags) << f.name.c_str();
    EXPECT_EQ(f.defaultValue.isNull() ? "<null>" : strOrNull(f.defaultValue.toString()), want[i].defaultText);
  }
  // With a request of 1 only the names are filled in; type and type text stay at their null
  // values. A null pointer is accepted when the key position is not wanted.
  SqlFieldVector names = db->describeTable("d", 1, nullptr);
  EXPECT_EQ(strOrNull(names[1].name), "b");
  EXPECT_EQ(names[1].type, KV_Null);
  EXPECT_TRUE(names[1].sqlType.isNull());
  // For the composite key (a, e) the answer is its first column alone, so this result does not
  // tell a single key from a composite one.
  EXPECT_EQ(strOrNull(db->tablePrimaryKey("d")), "a");
  EXPECT_EQ(strOrNull(db->tablePrimaryKey("molecules")), "guid");
  ASSERT_TRUE(exec("create table nokey (x)"));
  EXPECT_EQ(strOrNull(db->tablePrimaryKey("nokey")), "<null>");
  // Set to something other than -1 first, so that the value checked below must have been written
  // by the call on the missing table.
  key = 3;
  EXPECT_TRUE(db->describeTable("nothing", 0xffff, &key).isEmpty());
  EXPECT_EQ(key, -1);
}

TEST_F(SqliteSchemaTest, IndexListsWithAutomaticAndFulltextIndexes) {
  GVector<SqlIndex> ix = db->tableIndexList("molecules");
  // The size check is fatal because the lines below index into the list.
  ASSERT_EQ(ix.size(), 2);
  for (int i = 0; i < ix.size(); ++i) {
    EXPECT_EQ(ix[i].type, IndexUnique);
    EXPECT_EQ(strOrNull(ix[i].table), "molecules");
    // rfind with position 0 can match only at the start, so this is a prefix test. The number
    // SQLite appends to its automatic index names is left open.
    EXPECT_EQ(strOrNull(ix[i].name).rfind("sqlite_autoindex_molecules_", 0), 0u);
  }
  EXPECT_EQ(joined(ix[0].columns, ",") + "|" + joined(ix[1].columns, ","), "smiles|compound_id");
  // A null name lets the session make one: "i_", the table, then the columns joined by "_", which
  // gives i_moleculessmiles_guid for these two columns.
  EXPECT_TRUE(db->createIndex(SqlIndex(IndexPlain, "molecules", stringVector({"smiles", "guid"}), KivString())));
  EXPECT_TRUE(
      db->createIndex(SqlIndex(IndexFulltext, "molecules", stringVector({"compound_id", "smiles"}), KivString())));
  // The new plain index comes first, the two automatic ones move to places 1 and 2, and the
  // full-text index is last. The full-text entry lists the indexed columns of the base table.
  ix = db->tableIndexList("molecules");
  ASSERT_EQ(ix.size(), 4);
  EXPECT_EQ(strOrNull(ix[0].name), "i_moleculessmiles_guid");
  EXPECT_EQ(ix[0].type, IndexPlain);
  EXPECT_EQ(joined(ix[0].columns, ","), "smiles,guid");
  EXPECT_EQ(ix[3].type, IndexFulltext);
  EXPECT_EQ(strOrNull(ix[3].name), "molecules_fullts");
  EXPECT_EQ(joined(ix[3].columns, ","), "compound_id,smiles");
  EXPECT_TRUE(db->tableIndexList("nothing").isEmpty());
}

// The full-text table follows the base table through its three triggers,
// changes made through the session itself or another connection.
TEST_F(SqliteSchemaTest, FulltextIndexFollowsTheTable) {
  ASSERT_TRUE(
      db->createIndex(SqlIndex(IndexFulltext, "molecules", stringVector({"compound_id", "smiles"}), KivString())));
  EXPECT_TRUE(db->hasFulltextIndex("molecules"));
  EXPECT_TRUE(db->tableExists("molecules_fullts"));
  // Creating the index also takes in the rows that already exist, all 20 of them; the triggers
  // alone would cover only later changes.
  EXPECT_EQ(count("select count(*) from molecules_fullts"), 20);
  // Each docid is the base table's key, which is what lets a match be traced back to its row. Row
  // 1 is checked by its text as well as its number.
  EXPECT_EQ(count("select count(*) from molecules_fullts where docid=1 and compound_id="
                  "(select compound_id from molecules where guid=1)"),
            1);
  // SQLite's full-text module keeps its data in these helper tables, which are real entries of the
  // catalogue and have to be filtered from the table list.
  for (const char* t : {"molecules_fullts_content", "molecules_fullts_segments", "molecules_fullts_segdir"})
    EXPECT_NE(("," + joined(db->tableList("main"), ",") + ",").find("," + std::string(t) + ","), std::string::npos)
        << t;
  ASSERT_TRUE(exec("insert into molecules(guid, compound_id, smiles) values (100, 'zebra', 'CCO')"));
  EXPECT_EQ(count("select docid from molecules_fullts where molecules_fullts match 'zebra'"), 100);
  // An update must both remove the old words and add the new ones, hence the two checks: zebra no
  // longer matches and okapi finds the same docid 100.
  ASSERT_TRUE(exec("update molecules set compound_id='okapi' where guid=100"));
  EXPECT_EQ(count("select count(*) from molecules_fullts where molecules_fullts match 'zebra'"), 0);
  EXPECT_EQ(count("select docid from molecules_fullts where molecules_fullts match 'okapi'"), 100);
  ASSERT_TRUE(peerExec(file, "update molecules set guid=101 where guid=100"));
  EXPECT_EQ(count("select docid from molecules_fullts where molecules_fullts match 'okapi'"), 100);
  // Triggers are stored in the database file, so they also fire for a connection that knows
  // nothing of the session.
  ASSERT_TRUE(peerExec(file, "delete from molecules where guid=1"));
  EXPECT_EQ(count("select count(*) from molecules_fullts where docid=1"), 0);
  EXPECT_TRUE(db->dropIndex(SqlIndex(IndexFulltext, "molecules", stringVector({"compound_id"}), "molecules_fullts")));
  EXPECT_FALSE(db->hasFulltextIndex("molecules"));
}

// A column named "*" is that one column wherever columns are declared,
// indexed or inserted: its table is made, indexed (plainly and for
// full-text search) and filled, the full-text table following it.
TEST_F(SqliteSchemaTest, ColumnNamedStarIsOneColumn) {
  SqlFieldVector fields(0);
  fields.append(SqlField::primary("id"));
  fields.append(SqlField("*", KV_String, 0));
  fields.append(SqlField("b", KV_String, 0));
  GVector<SqlIndex> unique(0);
  // The constraint is given without a table name, since it is declared as part of the table being
  // created.
  unique.append(SqlIndex(IndexUnique, stringVector({"*", "b"})));
  ASSERT_TRUE(db->createTable("star", fields, 0, nullptr, unique));
  EXPECT_EQ(peerColumn(file, "select name from pragma_table_info('star')"), "id,*,b");
  EXPECT_TRUE(db->createIndex(SqlIndex(IndexPlain, "star", stringVector({"*"}), "star_ix")));
  // Had the name been read as a wildcard, the index would cover id, * and b rather than the one
  // column.
  EXPECT_EQ(peerColumn(file, "select name from pragma_index_info('star_ix')"), "*");
  const KivStringVector columns = stringVector({"*", "b"});
  int64_t id = 0;
  ASSERT_TRUE(db->insertIntoTable("star", columns, variantVector({KivVariant("sun"), KivVariant("x")}), &id));
  EXPECT_EQ(id, 1);
  ASSERT_TRUE(db->createIndex(SqlIndex(IndexFulltext, "star", stringVector({"*", "b"}), KivString())));
  // The row was inserted before the full-text index existed, so this match depends on the index
  // being filled from the table at creation.
  EXPECT_EQ(count("select docid from star_fullts where star_fullts match 'sun'"), 1);
  // Both inserts: the session's bound one and the base's of literals.
  ASSERT_TRUE(db->insertIntoTable("star", columns, variantVector({KivVariant("moon"), KivVariant("y")}), &id));
  EXPECT_EQ(id, 2);
  // Naming the base class bypasses virtual dispatch, so the base version runs on the same session
  // object.
  ASSERT_TRUE(db->VekSql::insertIntoTable("star", columns, variantVector({KivVariant("comet"), KivVariant("z")}), &id));
  EXPECT_EQ(id, 3);
  // In SQL the double quotes make "*" an identifier; the count of 3 shows that both ways of
  // inserting put the first value into that column.
  EXPECT_EQ(count("select count(*) from star where \"*\" in ('sun', 'moon', 'comet')"), 3);
  EXPECT_EQ(count("select docid from star_fullts where star_fullts match 'moon'"), 2);
  EXPECT_EQ(count("select docid from star_fullts where star_fullts match 'comet'"), 3);
  // Tests the update trigger on this column name: the old word sun must be gone from the index and
  // the new word found under the same id.
  ASSERT_TRUE(exec("update star set \"*\" = 'star' where id = 1"));
  EXPECT_EQ(count("select docid from star_fullts where star_fullts match 'star'"), 1);
  EXPECT_EQ(count("select count(*) from star_fullts where star_fullts match 'sun'"), 0);
}

TEST_F(SqliteSchemaTest, FulltextIndexNeedsAPrimaryKey) {
  ASSERT_TRUE(exec("create table nokey (x TEXT)"));
  // Collects what is reported while the lambda runs, so the expected error can be checked by its
  // text.
  std::string errors = errorsReported([&] {
    EXPECT_FALSE(db->createIndex(SqlIndex(IndexFulltext, "nokey", stringVector({"x"}), KivString())));
  });
  EXPECT_NE(errors.find("unable to create fulltext search index for a table without a primary key"),
            std::string::npos)
      << errors;
  // The refusal must leave nothing behind, so no full-text table may exist afterwards.
  EXPECT_FALSE(db->tableExists("nokey_fullts"));
}

// Every statement the session builds, run on the file.
TEST_F(SqliteSchemaTest, DefinitionStatementsRunOnSqlite) {
  SqlFieldVector users(0);
  users.append(SqlField::primary("user_id"));
  SqlField role("role_id", KV_Int, 0);
  // The default is given as a typed value and not as SQL text, so the session has to write it as a
  // literal in the column's declaration.
  role.defaultValue = KivVariant(int64_t(0));
  users.append(role);
  SqlField name("user_name", KV_String, 200);
  name.flags = FIELD_UNIQUE;
  users.append(name);
  SqlField weight("weight", KV_Real, 0);
  weight.flags = FIELD_NOT_NULL;
  weight.defaultValue = KivVariant(1.5);
  users.append(weight);
  GVector<SqlIndex> unique(0);
  // This unique pair is declared for the whole table, in addition to the unique flag on user_name
  // itself.
  unique.append(SqlIndex(IndexUnique, stringVector({"role_id", "user_name"})));
  ASSERT_TRUE(db->createTable("DRAVEX_USERS", users, 1, nullptr, unique));
  EXPECT_TRUE(db->createTable("DRAVEX_USERS", users, 1, nullptr, unique));  // exists: nothing to do
  // Only user_name is supplied, so the checks below read what the declarations fill in: role_id 0,
  // weight 1.5 and the first user_id, 1.
  ASSERT_TRUE(exec("insert into DRAVEX_USERS(user_name) values ('ann')"));
  EXPECT_EQ(count("select role_id from DRAVEX_USERS where user_name='ann'"), 0);
  // count reads an integer, so the weight is multiplied first: 1.5 * 10 = 15 shows the fraction
  // was kept.
  EXPECT_EQ(count("select weight*10 from DRAVEX_USERS where user_name='ann'"), 15);
  EXPECT_EQ(count("select user_id from DRAVEX_USERS"), 1);
  // A second 'ann' also takes the default role_id 0, so it breaks both the column's own unique
  // rule and the pair (0, 'ann').
  EXPECT_FALSE(exec("insert into DRAVEX_USERS(user_name) values ('ann')"));

  SqlFieldVector more(0);
  more.append(SqlField("note", KV_String, 0));
  more.append(SqlField("mol", KV_Chemical, 0));
  EXPECT_TRUE(db->addColumnsToTable("DRAVEX_USERS", more));
  // Four columns from the creation and two added make 6.
  EXPECT_EQ(count("select count(*) from pragma_table_info('DRAVEX_USERS')"), 6);

  EXPECT_TRUE(db->createIndex(SqlIndex(IndexUnique, "DRAVEX_USERS", stringVector({"note"}), "ix_note")));
  EXPECT_EQ(count("select count(*) from sqlite_master where type='index' and name='ix_note'"), 1);
  // IndexNone describes no index at all, and the call must refuse it rather than build some
  // default kind.
  EXPECT_FALSE(db->createIndex(SqlIndex(IndexNone, "DRAVEX_USERS", stringVector({"note"}), "ix_none")));
  EXPECT_TRUE(db->dropIndex(SqlIndex(IndexUnique, "DRAVEX_USERS", stringVector({"note"}), "ix_note")));
  EXPECT_EQ(count("select count(*) from sqlite_master where type='index' and name='ix_note'"), 0);
  // SQLite qualifies the index name, not the table: the schema is left out.
  EXPECT_TRUE(db->execQuery(db->indexCreateQuery(KivString(), "DRAVEX_USERS", stringVector({"note"}), false, "ix_q")
                                .asReplaced("\"\".", "")));
  // Here the schema is named, and the drop statement runs as built.
  EXPECT_TRUE(db->execQuery(db->indexDropQuery("main", "DRAVEX_USERS", "ix_q")));

  // The copy is made from the table as it stands now, so the two columns added later, note and
  // mol, are expected in it.
  EXPECT_TRUE(db->createTableLike("copy", "DRAVEX_USERS", 0));
  EXPECT_EQ(peerColumn(file, "select name from pragma_table_info('copy')"),
            "user_id,role_id,user_name,weight,note,mol");
  EXPECT_FALSE(db->createTableLike("copy2", "nothing", 0));
  // A key that is not an integer cannot be declared autoincrement.
  ASSERT_TRUE(exec("create table textkey (k TEXT primary key)"));
  EXPECT_FALSE(db->createTableLike("copy3", "textkey", 0));

  // The last argument decides what a missing table means: with 1 the second drop succeeds with
  // nothing to do, with 0 the same call fails.
  EXPECT_TRUE(db->dropTable("copy", 1));
  EXPECT_TRUE(db->dropTable("copy", 1));
  EXPECT_FALSE(db->dropTable("copy", 0));
}

// A renamed table keeps its recorded column kinds and constraints.
TEST_F(SqliteSchemaTest, RenameTableMovesItsMetadataRows) {
  ASSERT_TRUE(exec("create table DRAVEX_COLUMNS (table_name, column_name, kind)"));
  ASSERT_TRUE(exec("create table DRAVEX_CONSTRAINTS (table_name, constraint_type, constraint_name)"));
  // The row of the table named other is a control: a rename or drop that touched every row, not
  // just those of its own table, would change its count.
  ASSERT_TRUE(exec("insert into DRAVEX_COLUMNS values ('molecules', 'molpkl', 6), ('other', 'x', 6)"));
  ASSERT_TRUE(exec("insert into DRAVEX_CONSTRAINTS values ('molecules', 'unique', 'smiles')"));
  ASSERT_TRUE(db->renameTable("molecules", "mols"));
  EXPECT_FALSE(db->tableExists("molecules"));
  EXPECT_EQ(db->tableSize("mols"), 20);
  EXPECT_EQ(count("select count(*) from DRAVEX_COLUMNS where table_name='mols'"), 1);
  EXPECT_EQ(count("select count(*) from DRAVEX_COLUMNS where table_name='other'"), 1);
  EXPECT_EQ(count("select count(*) from DRAVEX_CONSTRAINTS where table_name='mols'"), 1);
  // The old name no longer exists, so a second rename from it has to fail.
  EXPECT_FALSE(db->renameTable("molecules", "again"));
  // Dropping the table takes its metadata along: of the two column rows only that of the other
  // table is left, and no constraint row remains.
  ASSERT_TRUE(db->dropTable("mols", 0));
  EXPECT_EQ(count("select count(*) from DRAVEX_COLUMNS"), 1);
  EXPECT_EQ(count("select count(*) from DRAVEX_CONSTRAINTS"), 0);
}

TEST_F(SqliteSchemaTest, SchemaQueriesAreNotAnswered) {
  struct Case {
    // Each call is wrapped so that it runs inside the try block below and not while the table of
    // cases is being built.
    std::function<void()> call;
    int code;
  };
  VekSqlite& s = *db;
  const Case cases[] = {
      {[&] { s.tablesQuery(true); }, 4141},          {[&] { s.viewsQuery(); }, 5084},
      {[&] { s.tableCommentQuery(); }, 4143},        {[&] { s.columnCommentQuery(); }, 4145},
      {[&] { s.primaryKeyQuery(); }, 4146},          {[&] { s.alternateKeyQuery(); }, 4183},
      {[&] { s.foreignKeyFromQuery(); }, 4148},      {[&] { s.foreignKeyToQuery(); }, 4149},
      {[&] { s.indexExistsQuery(); }, 4150},         {[&] { s.indexQuery(); }, 4993},
      {[&] { s.constraintExistsQuery(); }, 4789},    {[&] { s.table2privilege("", "t", 2); }, 4142},
      {[&] { s.column2datatype(SqlColumn()); }, 4240}, {[&] { s.getIndexes("", "molecules"); }, 4993},
      {[&] { s.getNewObjectName("", "t", 30); }, 4141},
      {[&] { s.analyzeTableQuery("", "molecules"); }, 4151}, {[&] { s.describeColumn("molecules", "guid"); }, 4241},
      {[&] { s.getUpdatableColumns("", "molecules"); }, 4977},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached only when the call returns normally, which is itself a failure; the code in the
      // message tells which case it was. An exception of another type is not caught here and fails
      // the test through GoogleTest.
      ADD_FAILURE() << c.code;
    } catch (const Virova_ri::NotImplemented& e) {
      EXPECT_EQ(e.code(), c.code);
    }
  }
  // The one query here that answers false instead of throwing.
  EXPECT_FALSE(s.matViewsQuery());
  // After all the exceptions above, none of the calls may have left the session with a transaction
  // counted as open.
  EXPECT_EQ(s.transactionDepth, 0);
}

// Exist( <s_table_name> sql table ) asks the current connection.
TEST_F(SqliteSchemaTest, ExistOfAnSqlTableThroughTheCommandLoop) {
  setLogical("l_info", 0);
  ASSERT_TRUE(exec("create view v as select guid from molecules"));
  // The command loop makes its own connection to the same file, so it sees the view only because
  // the statement above was committed.
  ScriptTest::run(("connect dravex filename=\"" + file + "\"\n").c_str());
  // Fatal, because without a connection the answers below would mean nothing.
  ASSERT_EQ(reported, "");
  ScriptTest::run(
      "print Exist(\"molecules\" sql table) Exist(\"MOLECULES\" sql table) Exist(\"v\" sql table) "
      "Exist(\"x.molecules\" sql table) Exist(\"none\" sql table)\n");
  // The answers follow the order of the calls and match tableExists: a name in the wrong case and
  // a view both give no.
  EXPECT_EQ(printed, "yes no no yes no \n");
  EXPECT_EQ(reported, "");
}


// Each value's literal as the session writes it, and what SQLite stores
// when the literal is run: the value's type and text, a blob byte for byte.
TEST_F(SqliteSchemaTest, ValueLiteralsRunAsTheirValues) {
  NumVector<int> ints(0);
  ints.append(1);
  ints.append(-2);
  bool quotes = false;
  bool isBlob = false;
  // The expected hex is taken from the serializer itself, so this test checks how the bytes are
  // wrapped in a literal and stored, without fixing their format.
  const std::string blobHex = strOrNull(variantToSqlString(KivVariant(ints), quotes, isBlob).toHex());
  struct Case {
    KivVariant value;
    std::string literal;  // empty: only its prefix is checked below
    std::string stored;   // typeof(v) || ':' || v, a blob as hex
  } cases[] = {
      {KivVariant(), "NULL", "null:"},
      {KivVariant(static_cast<int64_t>(-3000000000LL)), "-3000000000", "integer:-3000000000"},
      {KivVariant(0.5), "0.5", "real:0.5"},
      {KivVariant(KivString("O'Neil")), "'O''Neil'", "text:O'Neil"},
      {KivVariant(ints), "X'" + blobHex + "'", "blob:" + blobHex},
  };
  // The column has no declared type, so SQLite applies no conversion and typeof reports the type
  // of the literal itself; a TEXT column would turn 0.5 into text.
  ASSERT_TRUE(exec("create table lit (v)"));
  for (const Case& c : cases) {
    // The text starts with "a," to show that the literal is appended to what is already there. The
    // prefix is cut off again with substr(2) before the insert.
    KivString out("a,");
    ASSERT_TRUE(db->printEscapedTo(out, c.value)) << c.literal;
    EXPECT_EQ(strOrNull(out), "a," + c.literal);
    ASSERT_TRUE(exec("delete from lit"));
    ASSERT_TRUE(db->execQuery(KivString("insert into lit values (") + strOrNull(out).substr(2).c_str() + ")"));
    // Joining anything to NULL gives NULL in SQL, so ifnull is needed for the null case to read
    // "null:". A blob goes through hex so that its bytes can be compared as text.
    EXPECT_EQ(sqlitecopy::pythonRows(file, "select typeof(v) || ':' || case typeof(v) when 'blob' then hex(v) "
                                           "else ifnull(v, '') end from lit", false),
              std::vector<std::string>{c.stored})
        << c.literal;
  }
  // A number that is not finite has no literal: the text is left alone.
  KivString out("x");
  EXPECT_FALSE(db->printEscapedTo(out, KivVariant(std::nan(""))));
  EXPECT_EQ(strOrNull(out), "x");
  EXPECT_TRUE(db->schemaWritable("main"));
}

// The keyword condition joins the full-text table by its docid; a quote in
// the pattern is doubled; without a full-text table nothing is written.
TEST_F(SqliteSchemaTest, FulltextConditionsFindTheRows) {
  // The marker text shows that a refused call leaves both outputs as they were, and later that a
  // successful one replaces the text instead of adding to it.
  KivString from("untouched");
  KivString where("untouched");
  EXPECT_FALSE(db->fulltextQueryConditions("molecules", "t", "guid", "x", &from, &where));
  EXPECT_EQ(strOrNull(from), "untouched");
  EXPECT_EQ(strOrNull(where), "untouched");
  ASSERT_TRUE(
      db->createIndex(SqlIndex(IndexFulltext, "molecules", stringVector({"compound_id", "smiles"}), KivString())));
  // The quote in Ro05'x would end the SQL string early, so it comes out as 'Ro05''x'. The table's
  // alias t, not its real name, qualifies the key column.
  ASSERT_TRUE(db->fulltextQueryConditions("molecules", "t", "guid", "Ro05'x", &from, &where));
  EXPECT_EQ(strOrNull(from), "`molecules_fullts`");
  EXPECT_EQ(strOrNull(where), "(`t`.`guid`=`molecules_fullts`.docid) and (`molecules_fullts` match 'Ro05''x')");
  // The table text may be skipped with a null pointer; from still holds the name written by the
  // call before, and where is overwritten with the new pattern.
  ASSERT_TRUE(db->fulltextQueryConditions("molecules", "t", "guid", "adinazolam", nullptr, &where));
  // Run by a second connection to the file.
  const std::string sql = "select t.compound_id from molecules t, " + strOrNull(from) + " where " + strOrNull(where);
  sqlite3* peer = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &peer, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // Preparing the statement on a plain connection shows that both fragments fit into an ordinary
  // query without help from the session.
  ASSERT_EQ(sqlite3_prepare_v2(peer, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
  std::vector<std::string> found;
  while (sqlite3_step(st) == SQLITE_ROW) found.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(peer);
  // The pattern was in lower case while the stored name is capitalized: the full-text tokenizer
  // folds case, so exactly this one row is found.
  EXPECT_EQ(found, std::vector<std::string>{"Adinazolam"});
}

}  // namespace sqlite_schema_test
