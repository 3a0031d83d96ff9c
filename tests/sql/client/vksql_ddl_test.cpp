// Tests of the session's names and definitions on the recording fake and
// on an unconnected SQLite session (its platform quotes with the double
// quote): escaping, quoting, index names, type and column declarations,
// the CREATE, ALTER and DROP texts and the statements they run.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "sql/client/sqlstatement.h"
#include "sql/client/vkcommon.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlschema.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "tests/base/values/testvalues.h"
#include "tests/engine/testshell.h"
#include "tests/sql/client/sqlfake.h"

namespace vksql_ddl_test {

using testvalues::stringVector;
using sqlfake::FakeSession;

// A null string prints as "<null>", so an expected value can tell null from empty. Copying by
// length keeps any zero byte inside the string.
std::string text(const KivString& s) { return s.isNull() ? "<null>" : std::string(s.c_str(), s.length()); }

// A fake whose column types are the columns' own type texts.
class TypedFake : public FakeSession {
public:
  KivString column2datatype(const SqlColumn& c) const override { return c.type(); }
};

// GoogleTest builds a new fixture for each test, so the log, flags and connection parameters that
// one test changes on the fake do not reach the next. The temporary object registry is not a
// member here, and a test that fills it has to clear it.
class DdlTest : public testshell::ShellOutputTest {
protected:
  FakeSession fake;
  VekSqlite lite;  // unconnected: its texts only
};

TEST_F(DdlTest, NamesAreEscapedWithBackticksDoubledInside) {
  struct Case {
    const char* name;
    const char* table;
    const char* column;
  };
  // A table name is split at its dots and only the last two parts are kept, so "a.b.c" gives
  // `b`.`c`. A column name is never split. Backticks are doubled within each part after the split:
  // "x`.`y" becomes `x```.```y` as a table but `x``.``y` as a column.
  const Case cases[] = {
      {"s.t", "`s`.`t`", "`s.t`"},
      {"a.b.c", "`b`.`c`", "`a.b.c`"},
      {"t", "`t`", "`t`"},
      {"a`b", "`a``b`", "`a``b`"},
      {"x`.`y", "`x```.```y`", "`x``.``y`"},
      {"*", "`*`", "*"},
      {"", "``", "``"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(fake.escapedTableName(c.name)), c.table) << c.name;
    EXPECT_EQ(text(fake.escapedColumnName(c.name)), c.column) << c.name;
  }
  EXPECT_EQ(text(fake.escapedIndexName("i`x")), "`i``x`");
  EXPECT_EQ(text(fake.escapedTriggerName("t_tg")), "`t_tg`");
  // SQLite drops the schema: one file, one schema.
  EXPECT_EQ(text(lite.escapedTableName("main.items")), "`items`");
  // With the schema dropped, a name that ends in its dot leaves an empty table name, which is
  // still quoted.
  EXPECT_EQ(text(lite.escapedTableName("main.")), "``");
  EXPECT_EQ(text(lite.escapedTableName("a`b")), "`a``b`");
}

TEST_F(DdlTest, QuotedNamesConstantsAndNameLists) {
  // Unlike the backtick escaping, quoted() does not double the quote character inside a name but
  // puts an underscore in its place. A null name comes out as an empty quoted name.
  EXPECT_EQ(text(lite.quoted("a\"b")), "\"a_b\"");
  EXPECT_EQ(text(lite.quoted(KivString())), "\"\"");
  EXPECT_EQ(text(VekSql::sqlConstant("it's")), "'it''s'");
  EXPECT_EQ(text(VekSql::sqlConstant(KivString())), "''");
  EXPECT_EQ(text(lite.vec2names(stringVector({"a", "b\""}), true)), "(\"a\",\"b_\")");
  EXPECT_EQ(text(lite.vec2names(stringVector({"a", "b"}), false)), "\"a\",\"b\"");
  // An empty list in brackets still gives the brackets, while a default-constructed list without
  // brackets gives a null string rather than an empty one.
  EXPECT_EQ(text(lite.vec2names(KivStringVector(0), true)), "()");
  EXPECT_EQ(text(lite.vec2names(KivStringVector(), false)), "<null>");
  // The empty schema is written out as a quoted empty name here, whereas sqlFullTableName leaves
  // an empty schema and its dot away.
  EXPECT_EQ(text(lite.dbSchemaTableName("", "t")), "\"\".\"t\"");
  EXPECT_EQ(text(fake.escapedColumnList(stringVector({"a", "b"}), ", ", "s.t")), "`s`.`t`.`a`, `s`.`t`.`b`");
  KivString out;
  // The list is added to the string passed in and also returned, so both have to read the same. A
  // null table name leaves the columns unqualified.
  EXPECT_EQ(text(fake.addEscapedColumnList(out, stringVector({"x"}), ",", KivString())), "`x`");
  EXPECT_EQ(text(out), "`x`");
}

TEST_F(DdlTest, QualifiedNamesAndTheDefaultSchema) {
  // The two values differ so that the results below show which one was taken as the schema.
  fake.connectParams.database = "db";
  fake.connectParams.user = "u";
  EXPECT_EQ(text(sqlFullTableName("s", "t")), "s.t");
  EXPECT_EQ(text(sqlFullTableName("", "t")), "t");
  EXPECT_EQ(text(fake.ensureFullTableName("t")), "db.t");
  EXPECT_EQ(text(fake.ensureFullTableName("s.t")), "s.t");
  // The name is compared by its schema part: ".t" has a dot but an empty schema, so the database
  // is still put in front and both dots stay. makeFullTableName leaves the same name as it is.
  EXPECT_EQ(text(fake.ensureFullTableName(".t")), "db..t");
  EXPECT_EQ(text(fake.makeFullTableName(".t")), ".t");
  EXPECT_EQ(text(fake.defaultSchemaName()), "<null>");
  // The default schema follows the database type: none at first, the database name for type 1 and
  // the user name for type 2.
  fake.databaseType = 1;
  EXPECT_EQ(text(fake.defaultSchemaName()), "db");
  fake.databaseType = 2;
  EXPECT_EQ(text(fake.defaultSchemaName()), "u");
  fake.caseInsensitiveNames = true;
  EXPECT_EQ(text(fake.dbTableName("MyT", false)), "myt");
}

// The name is "i_", the table with its dots turned into underscores, then the columns joined by
// underscores, with no separator between table and columns. The limit counts the column part and
// drops whole columns: c1 to c7 joined are exactly 20 characters, so c8 is left out. A single
// column of 25 characters is kept whole.
TEST_F(DdlTest, IndexNamesJoinTheColumnsCutToTwentyCharacters) {
  EXPECT_EQ(text(VekSql::makeIndexName("s.t1", stringVector({"a", "b"}))), "i_s_t1a_b");
  EXPECT_EQ(text(VekSql::makeIndexName("t", stringVector({"id"}))), "i_tid");
  EXPECT_EQ(text(VekSql::makeIndexName("t", stringVector({"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"}))),
            "i_tc1_c2_c3_c4_c5_c6_c7");
  EXPECT_EQ(text(VekSql::makeIndexName("t", stringVector({"a.very.long.column.name.x"}))),
            "i_ta_very_long_column_name_x");
}

TEST_F(DdlTest, TypeDeclarations) {
  struct Case {
    KivVariantType type;
    int size;
    unsigned flags;
    const char* text;
    // Tells whether a column of this type may carry a default clause. The unsized text and the
    // binary types answer false, and the field declaration then leaves the default out.
    bool canDefault;
  };
  // Size 0 selects the unsized type, as with VARCHAR(40) against MEDIUMTEXT. The fixed flags do
  // not act alike on all binary types: FIELD_FIXED_BINARY turns the vector into BINARY(16) but
  // leaves the chemical at VARBINARY(100). Types without a declaration give null and still answer
  // true for the default.
  const Case cases[] = {
      {KV_Null, 0, 0, "NULL", true},
      {KV_String, 40, 0, "VARCHAR(40)", true},
      {KV_String, 40, FIELD_FIXED, "CHAR(40)", true},
      {KV_String, 0, 0, "MEDIUMTEXT", false},
      {KV_Int, 0, 0, "INTEGER", true},
      {KV_Real, 8, 0, "DOUBLE PRECISION", true},
      {KV_LVector, 16, 0, "VARBINARY(16)", false},
      {KV_LVector, 16, FIELD_FIXED_BINARY, "BINARY(16)", false},
      {KV_LVector, 0, 0, "MEDIUMBLOB", false},
      {KV_Chemical, 0, 0, "MEDIUMBLOB", false},
      {KV_Chemical, 100, FIELD_FIXED_BINARY, "VARBINARY(100)", false},
      {KV_Image, 10, FIELD_FIXED, "BINARY(10)", false},
      {KV_Regexp, 0, 0, "TEXT", true},
      {KV_Logical, 0, 0, "BOOLEAN", true},
      {KV_Color, 0, 0, "VARCHAR(80)", true},
      {KV_Date, 0, 0, "DATE", true},
      {KV_Collection, 0, 0, "<null>", true},
      {KV_DateVector, 0, 0, "<null>", true},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
    // fails the check below.
    bool canDefault = !c.canDefault;
    EXPECT_EQ(text(fake.sqlTypeDeclaration(c.type, c.size, c.flags, &canDefault)), c.text) << c.type;
    EXPECT_EQ(canDefault, c.canDefault) << c.type;
  }
  // The answer about defaults is optional, and a null pointer has to be accepted.
  EXPECT_EQ(text(fake.sqlTypeDeclaration(KV_Int, 0, 0, nullptr)), "INTEGER");
}

TEST_F(DdlTest, ColumnDeclarations) {
  SqlField withDefault("n", KV_Int, 0);
  // An autoincrement column gets its values from the database, so the default 5 set next does not
  // appear in the expected text.
  withDefault.flags = FIELD_AUTOINC;
  withDefault.defaultValue = KivVariant(int64_t(5));
  SqlField real("mw", KV_Real, 0);
  real.defaultValue = KivVariant(1.5);
  SqlField text0("memo", KV_String, 0);
  // With size 0 this becomes MEDIUMTEXT, which takes no default, so "x" is dropped from the
  // declaration.
  text0.defaultValue = KivVariant(KivString("x"));
  SqlField code("code", KV_String, 10);
  // FIELD_BINARY shows only in the dialect of database type 1. The same field is declared through
  // both sessions below, and the word "binary" is the only difference.
  code.flags = FIELD_NOT_NULL | FIELD_UNIQUE | FIELD_BINARY;
  code.defaultValue = KivVariant(KivString("it's"));
  SqlField named("Mol Wt", KV_Real, 0);
  // When an SQL name is set it is the one declared, and the field's own name "Mol Wt" does not
  // reach the text.
  named.sqlName_ = "mol_wt";
  struct Case {
    SqlField field;
    const char* text;
  };
  const Case cases[] = {
      {SqlField::primary("id"), "`id` INTEGER primary key autoincrement"},
      {withDefault, "`n` INTEGER autoincrement"},
      {real, "`mw` DOUBLE PRECISION default 1.5"},
      {text0, "`memo` MEDIUMTEXT"},
      {code, "`code` VARCHAR(10) not null unique default 'it''s'"},
      {named, "`mol_wt` DOUBLE PRECISION"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(lite.sqlFieldDeclaration(c.field)), c.text);
  fake.databaseType = 1;
  EXPECT_EQ(text(fake.sqlFieldDeclaration(code)), "`code` VARCHAR(10) not null unique binary default 'it''s'");
}

// On SQLite every default is a literal it reads as the value: a blob (its
// bytes hold a zero byte, which would end the text) as X'..'; a real that
// is not finite has no literal ("default" was left without one, or
// followed by -inf) and declares none.
TEST_F(DdlTest, DefaultsAreLiteralsSqliteReads) {
  // A connected session is needed here because the defaults are run by SQLite itself, and the
  // fixture's session is not connected.
  VekSqlite db;
  ASSERT_TRUE(db.connect(DBConnectParams()));  // a private temporary database
  const double inf = std::numeric_limits<double>::infinity();
  // The expected literal is built with the same conversion to a blob that a stored value uses, so
  // the declaration and the stored bytes are compared against one text.
  const std::string logical = "X'" + text(variantToSqlBlob(KivVariant(true)).toHex()) + "'";
  struct Case {
    KivVariantType type;
    KivVariant value;
    std::string declaration;
    // typeof shows the storage class and quote the literal, so a default that was stored as text
    // instead of a blob or a real would be noticed.
    std::string stored;  // typeof and quote of the default
  };
  const Case cases[] = {
      {KV_Real, KivVariant(inf), "`d` DOUBLE PRECISION", "null NULL"},
      {KV_Real, KivVariant(-inf), "`d` DOUBLE PRECISION", "null NULL"},
      {KV_Real, KivVariant(std::nan("")), "`d` DOUBLE PRECISION", "null NULL"},
      {KV_Real, KivVariant(-2.5e-300), "`d` DOUBLE PRECISION default -2.5e-300", "real -2.5e-300"},
      {KV_Logical, KivVariant(true), "`d` BOOLEAN default " + logical, "blob " + logical},
      {KV_String, KivVariant("it's"), "`d` VARCHAR(8) default 'it''s'", "text 'it''s'"},
  };
  for (const Case& c : cases) {
    SqlFieldVector fields(0);
    fields.append(SqlField("d", c.type, 8));
    // The default is set on the element inside the vector through r(), since the vector is what
    // createTable receives.
    fields.r(0).defaultValue = c.value;
    EXPECT_EQ(text(db.sqlFieldDeclaration(fields[0])), c.declaration);
    ASSERT_TRUE(db.createTable("t", fields, 0, nullptr, GVector<SqlIndex>())) << c.declaration;
    // Inserting only defaults makes the single row show what SQLite read from the declaration. A
    // column without a default clause gives null.
    ASSERT_TRUE(db.execQuery("insert into t default values"));
    KivStringVector row = db.simpleVectorQuery("select typeof(d) || ' ' || quote(d) from t", 0);
    // An assertion and not an expectation, because row[0] is read next.
    ASSERT_EQ(row.size(), 1) << c.declaration;
    EXPECT_EQ(text(row[0]), c.stored);
    // The next case creates "t" again without "if not exists", so the table has to be gone by
    // then.
    ASSERT_TRUE(db.dropTable("t", 0));
  }
  // Ten characters cover X' and the first four bytes. The fourth is the zero byte that would end
  // the text if the blob were written as a plain string.
  EXPECT_EQ(logical.compare(0, 10, "X'DC010A00"), 0) << logical;
}

// "*" stays bare in select lists only: where a column is declared or
// indexed it is quoted like any name, else SQLite could not read the text.
TEST_F(DdlTest, AColumnNamedStarIsQuotedWhereColumnsAreDeclared) {
  VekSqlite db;
  ASSERT_TRUE(db.connect(DBConnectParams()));
  SqlFieldVector fields(0);
  fields.append(SqlField("*", KV_Int, 0));
  fields.append(SqlField("a", KV_Int, 0));
  GVector<SqlIndex> unique(0);
  // The unique index becomes a constraint inside the create text, so this checks the quoting of
  // "*" in a constraint as well as in a column.
  unique.append(SqlIndex(IndexUnique, stringVector({"*", "a"})));
  EXPECT_EQ(text(db.sqlFieldDeclaration(fields[0])), "`*` INTEGER");
  EXPECT_TRUE(db.createTable("t", fields, 0, nullptr, unique));
  SqlFieldVector added(0);
  added.append(SqlField("b", KV_Real, 0));
  // The added column is declared by its SQL name, so the star has to be quoted on the path through
  // "alter table" too.
  added.r(0).sqlName_ = "*b";
  EXPECT_TRUE(db.addColumnsToTable("t", added));
  // The null name makes createIndex build one from table and column: "i_t" and "*", which is
  // looked for below.
  EXPECT_TRUE(db.createIndex(SqlIndex(IndexPlain, "t", stringVector({"*"}), KivString())));
  EXPECT_EQ(text(db.tableColumnList("t").join(",")), "*,a,*b");
  std::string indexed;
  for (const SqlIndex& x : db.tableIndexList("t"))
    indexed += " " + text(x.name) + "(" + text(x.columns.join(",")) + ")";
  EXPECT_NE(indexed.find(" i_t*(*)"), std::string::npos) << indexed;
  // SQLite chooses the name of the index behind a unique constraint, so only its column list is
  // checked.
  EXPECT_NE(indexed.find("(*,a)"), std::string::npos) << indexed;
}

TEST_F(DdlTest, CreateTableTexts) {
  SqlFieldVector fields(0);
  fields.append(SqlField::primary("user_id"));
  SqlField role("role_id", KV_Int, 0);
  role.defaultValue = KivVariant(int64_t(0));
  fields.append(role);
  SqlField name("user_name", KV_String, 200);
  name.flags = FIELD_UNIQUE;
  fields.append(name);
  // The fourth position after the fields aside, the 1 asks for "if not exists"; with 0, as in the
  // next call, the words are absent.
  EXPECT_TRUE(fake.createTable("DRAVEX_USERS", fields, 1, nullptr, GVector<SqlIndex>()));
  EXPECT_EQ(fake.logText(),
            "create table if not exists `DRAVEX_USERS` ( `user_id` INTEGER primary key autoincrement, `role_id` "
            "INTEGER default 0, `user_name` VARCHAR(200) unique )");

  fake.log.clear();
  GVector<SqlIndex> indexes(0);
  // Of these three only the two unique ones appear in the create text. The plain index on role_id
  // is left out, as a plain index is a statement of its own and not a table constraint.
  indexes.append(SqlIndex(IndexUnique, stringVector({"role_id", "user_name"})));
  indexes.append(SqlIndex(IndexPlain, stringVector({"role_id"})));
  indexes.append(SqlIndex(IndexUnique, stringVector({"user_name"})));
  EXPECT_TRUE(fake.createTable("s.u", fields, 0, nullptr, indexes));
  EXPECT_EQ(fake.logText(),
            "create table `s`.`u` ( `user_id` INTEGER primary key autoincrement, `role_id` INTEGER default 0, "
            "`user_name` VARCHAR(200) unique, unique (`role_id`,`user_name`), unique (`user_name`) )");

  // Indexes without fields: nothing is sent; neither: an empty list is.
  fake.log.clear();
  EXPECT_FALSE(fake.createTable("e", SqlFieldVector(0), 0, nullptr, indexes));
  EXPECT_EQ(fake.logText(), "");
  EXPECT_TRUE(fake.createTable("e", SqlFieldVector(0), 0, nullptr, GVector<SqlIndex>()));
  EXPECT_EQ(fake.logText(), "create table `e` (  )");

  fake.log.clear();
  EXPECT_TRUE(fake.createTableLike("n", "s.o", 1));
  EXPECT_EQ(fake.logText(), "create table if not exists `n` like `s`.`o`");
}

TEST_F(DdlTest, AddColumnsStopsAtTheFirstFailure) {
  SqlFieldVector fields(0);
  fields.append(SqlField("a", KV_String, 0));
  fields.append(SqlField("b", KV_Int, 0));
  fields.append(SqlField("c", KV_Real, 0));
  // The fake fails the statement with exactly this text. The failed statement is still logged, so
  // the log ends with column b and shows that c was never sent. Column a is not taken back.
  fake.fail("alter table `t` add column `b` INTEGER");
  EXPECT_FALSE(fake.addColumnsToTable("t", fields));
  EXPECT_EQ(fake.logText(), "alter table `t` add column `a` MEDIUMTEXT|alter table `t` add column `b` INTEGER");
  fake.log.clear();
  // With no columns there is nothing to do, which counts as success.
  EXPECT_TRUE(fake.addColumnsToTable("t", SqlFieldVector()));
  EXPECT_EQ(fake.logText(), "");
}

// The drop also deletes the table's rows of the metadata tables when they
// exist; a failure there makes the answer false although the table is gone.
TEST_F(DdlTest, DropTableCleansTheMetadataRows) {
  // At this point the fake does not report the metadata tables as existing, so the drop is the
  // only statement.
  EXPECT_TRUE(fake.dropTable("s.t", 1));
  EXPECT_EQ(fake.logText(), "drop table if exists `s`.`t`");
  fake.log.clear();
  fake.privilege = 1;  // every table exists
  EXPECT_TRUE(fake.dropTable("s.t", 0));
  // The table's name is bound, never written into the text.
  EXPECT_EQ(fake.logText(),
            "drop table `s`.`t`|delete from `s`.`DRAVEX_COLUMNS` where table_name=?1|delete from "
            "`s`.`DRAVEX_CONSTRAINTS` where table_name=?1");
  // The loop variable hides the helper text() here, so the bound value is compared as a C string.
  // The value is the bare table name, since the schema is already part of the statement's own
  // table name.
  for (const char* text : {"delete from `s`.`DRAVEX_COLUMNS` where table_name=?1",
                           "delete from `s`.`DRAVEX_CONSTRAINTS` where table_name=?1"}) {
    ASSERT_EQ(fake.schemaBindings[text].size(), 1u) << text;
    EXPECT_STREQ(fake.schemaBindings[text][0].second.toString().c_str(), "t") << text;
  }
  fake.log.clear();
  // The first delete fails, so the second one is not sent, and the log ends at the failure.
  fake.fail("delete from `DRAVEX_COLUMNS` where table_name=?1");
  EXPECT_FALSE(fake.dropTable("t", 0));
  EXPECT_EQ(fake.logText(), "drop table `t`|delete from `DRAVEX_COLUMNS` where table_name=?1");
}

// The names are bound: a name with a quote stays one value.
TEST_F(DdlTest, RenameTableMovesTheCatalogueRows) {
  fake.privilege = 1;
  // The new name is given without a schema and stays in the old table's schema. The table is
  // renamed first and the catalogue rows follow, so a failed rename leaves them alone.
  EXPECT_TRUE(fake.renameTable("s.o'ld", "new"));
  const char views[] = "update `s`.`DRAVEX_VIEWS` set table_name=?1 where schema_name=?2 and table_name=?3";
  const char columns[] = "update `s`.`DRAVEX_COLUMNS` set table_name=?1 where table_name=?2";
  const char constraints[] = "update `s`.`DRAVEX_CONSTRAINTS` set table_name=?1 where table_name=?2";
  EXPECT_EQ(fake.logText(),
            "alter table `s`.`o'ld` rename to `s`.`new`|" + std::string(views) + "|" + columns + "|" + constraints);
  struct Bound {
    const char* text;
    std::vector<std::string> values;
  } bound[] = {{views, {"new", "s", "o'ld"}}, {columns, {"new", "o'ld"}}, {constraints, {"new", "o'ld"}}};
  // The values are compared in binding order, which has to match ?1, ?2 and ?3 in the text. The
  // new name comes first and the old table name last.
  for (const Bound& b : bound) {
    std::vector<std::string> values;
    for (const auto& v : fake.schemaBindings[b.text]) values.push_back(v.second.toString().c_str());
    EXPECT_EQ(values, b.values) << b.text;
  }
  // Without a schema the views' schema is the empty name, never null.
  fake.log.clear();
  EXPECT_TRUE(fake.renameTable("old", "new"));
  const char bare[] = "update `DRAVEX_VIEWS` set table_name=?1 where schema_name=?2 and table_name=?3";
  // The three bindings have to exist before they are indexed below. Bindings are kept by statement
  // text, and this text has no schema prefix, so those of the first rename do not mix in.
  ASSERT_EQ(fake.schemaBindings[bare].size(), 3u);
  EXPECT_EQ(fake.schemaBindings[bare][1].second.type(), KV_String);
  // In SQL a comparison with null is never true, so a null schema would update no row of the views
  // table.
  EXPECT_FALSE(fake.schemaBindings[bare][1].second.stringRef().isNull());
  EXPECT_STREQ(fake.schemaBindings[bare][1].second.toString().c_str(), "");
  fake.log.clear();
  // The metadata tables still count as existing here, so the single logged statement shows that
  // the failure itself stopped the catalogue updates.
  fake.fail("alter table `o` rename to `n`");
  EXPECT_FALSE(fake.renameTable("o", "n"));
  EXPECT_EQ(fake.logText(), "alter table `o` rename to `n`");
}

TEST_F(DdlTest, IndexStatements) {
  SqlIndex none(IndexNone, "t", stringVector({"a"}), "x");
  EXPECT_FALSE(fake.createIndex(none));
  EXPECT_EQ(fake.logText(), "");
  // A null index name, and the empty one in the fulltext case below, are both replaced by the made
  // name, here "i_tid".
  EXPECT_TRUE(fake.createIndex(SqlIndex(IndexPlain, "t", stringVector({"id"}), KivString())));
  EXPECT_TRUE(fake.createIndex(SqlIndex(IndexUnique, "s.t", stringVector({"a", "b`"}), "ix")));
  EXPECT_TRUE(fake.createIndex(SqlIndex(IndexFulltext, "t", stringVector({"a"}), "")));
  EXPECT_TRUE(fake.dropIndex(SqlIndex(IndexPlain, "s.t", stringVector({"a"}), "ix")));
  EXPECT_EQ(fake.logText(),
            "create index `i_tid` on `t` (`id`)|create unique index `ix` on `s`.`t` (`a`,`b```)|"
            "create fulltext index `i_ta` on `t` (`a`)|drop index `ix` on `s`.`t`");

  // The query builders only return text and quote with the platform's double quote, whereas
  // createIndex sends its statement with backticks.
  EXPECT_EQ(text(lite.indexCreateQuery("s", "t", stringVector({"a", "b"}), true, "ix")),
            "create unique index \"ix\" on \"s\".\"t\" (\"a\",\"b\")");
  EXPECT_EQ(text(lite.indexCreateQuery("s", "t", stringVector({"a"}), false, "ix")),
            "create index \"ix\" on \"s\".\"t\" (\"a\")");
  // The drop text names the index by its schema only; the table argument does not appear in it.
  EXPECT_EQ(text(lite.indexDropQuery("s", "ignored", "ix")), "drop index \"s\".\"ix\"");
  // Caught by hand rather than with EXPECT_THROW, because the code and the message are both
  // checked. ADD_FAILURE reports a call that returns normally.
  try {
    lite.indexCreateQuery("s", "t", KivStringVector(0), false, "ix");
    ADD_FAILURE() << "no error";
  } catch (const VekSqlError& e) {
    EXPECT_EQ(e.code(), 4180);
    EXPECT_EQ(text(e.message()), "Table s.t: empty index ix");
  }
}

TEST_F(DdlTest, ForeignKeyTexts) {
  SqlForeignKey key;
  key.name = "fk";
  key.schema = "s";
  key.table = "t";
  key.columns = stringVector({"a", "b"});
  key.refSchema = "s";
  key.refTable = "r";
  key.refColumns = stringVector({"x", "y"});
  const std::string head =
      "alter table \"s\".\"t\" add constraint \"fk\" foreign key (\"a\",\"b\") references \"s\".\"r\"(\"x\",\"y\")";
  struct Case {
    int onDelete;
    std::string text;
  };
  // The on-delete option is a number: 0 adds nothing, 1 cascades and 2 sets null. Any spaces in
  // the expected text count, since whole strings are compared.
  const Case cases[] = {{0, head}, {1, head + " on delete cascade"}, {2, head + " on delete  set null"}};
  for (const Case& c : cases) {
    key.onDelete = c.onDelete;
    EXPECT_EQ(text(lite.foreignKeyCreateQuery(key)), c.text);
  }
  struct Bad {
    int onDelete;
    KivStringVector columns, refColumns;
    int code;
    const char* message;
  };
  // The last row has no columns but one referenced column, so the counts differ too. It expects
  // 4177, which fixes that the empty key is reported before the count mismatch. A
  // default-constructed list of referenced columns counts as having none.
  const Bad bad[] = {
      {3, stringVector({"a"}), stringVector({"x"}), 4179, "Bad on-delete option"},
      {0, stringVector({"a", "b"}), stringVector({"x"}), 4178,
       "Table s.t: foreign key column number is different from primary key column number"},
      {0, stringVector({"a"}), KivStringVector(), 4178,
       "Table s.t: foreign key column number is different from primary key column number"},
      {0, KivStringVector(0), stringVector({"x"}), 4177, "Table s.t: empty foreign key fk"},
  };
  for (const Bad& b : bad) {
    // The key is shared by all rows, so the option and both lists are set anew each time; its
    // names stay and appear in the messages.
    key.onDelete = b.onDelete;
    key.columns = b.columns;
    key.refColumns = b.refColumns;
    try {
      lite.foreignKeyCreateQuery(key);
      ADD_FAILURE() << b.code;
    } catch (const VekSqlError& e) {
      EXPECT_EQ(e.code(), b.code);
      EXPECT_EQ(text(e.message()), b.message);
    }
  }
}

TEST_F(DdlTest, ForeignKeysCompareEveryMember) {
  SqlForeignKey a;
  a.name = "fk";
  a.columns = stringVector({"c"});
  SqlForeignKey b = a;
  EXPECT_TRUE(a == b);
  b.refColumns = stringVector({"x"});
  EXPECT_FALSE(a == b);
  // Going back to a copy of a makes the next comparison differ in onDelete alone.
  b = a;
  b.onDelete = 1;
  EXPECT_FALSE(a == b);
  SqlForeignKey nullName, emptyName;
  emptyName.name = "";
  EXPECT_TRUE(nullName == SqlForeignKey());
  // Equality tells a null name from an empty one, although both have no characters.
  EXPECT_FALSE(nullName == emptyName);
}

TEST_F(DdlTest, TableCreateQueryOfColumnsAndTemporaryTables) {
  // The column types come from the columns themselves, so the expected text can be built from
  // type() and does not repeat the type names.
  TypedFake typed;
  GVector<SqlColumn> columns(0);
  // The third argument says whether nulls are allowed: false adds "not null", true adds nothing
  // but leaves the space before the line end.
  columns.append(SqlColumn("id", SqlColumn::Number(), false, 9, 0, KivString()));
  columns.append(SqlColumn("na\"me", SqlColumn::String(), true, 20, false, true, KivString()));
  const KivString q = typed.tableCreateQuery("s", "t", columns, false, false);
  EXPECT_EQ(text(q), "create table `s`.`t` (\n `id` " + text(columns[0].type()) + " not null\n,`na\"me` " +
                         text(columns[1].type()) + " \n) ");
  const char* tmp = "tmp_ddl_test";
  // Making the text of a temporary table also registers its schema and name, which is why the same
  // call fails the second time with 4220.
  EXPECT_EQ(text(typed.tableCreateQuery("s", tmp, columns, false, true)).rfind("create temporary table ", 0), 0u);
  try {
    typed.tableCreateQuery("s", tmp, columns, false, true);
    ADD_FAILURE() << "registered twice";
  } catch (const VekSqlError& e) {
    EXPECT_EQ(e.code(), 4220);
    EXPECT_EQ(text(e.message()), std::string("temporary table s.") + tmp + " already exists");
  }
  // The registry outlives the sessions of this test. Without this the name would still be taken
  // when the SQLite session uses it at the end.
  TempObjects::erase("s", tmp);
  try {
    typed.tableCreateQuery("s", "t", GVector<SqlColumn>(), false, false);
    ADD_FAILURE() << "no columns";
  } catch (const VekSqlError& e) {
    EXPECT_EQ(e.code(), 4176);
    EXPECT_EQ(text(e.message()), "Table s.t has no columns");
  }
  // The SQLite session gives no column type text.
  try {
    lite.column2datatype(columns[0]);
    ADD_FAILURE() << "no error";
  } catch (const Virova_ri::NotImplemented& e) {
    EXPECT_EQ(e.code(), 4240);
  }
  // A temporary table whose text cannot be made is not left registered.
  EXPECT_THROW(lite.tableCreateQuery("s", tmp, columns, false, true), Virova_ri::NotImplemented);
  EXPECT_FALSE(TempObjects::contains("s", tmp));
}

}  // namespace vksql_ddl_test
