// Tests of the access-rights model: access codes and their texts, the
// push-down of general rights when one level is replaced, the rights a
// content answers by name and as text lines, the table-privilege ladder
// with its GRANT and REVOKE statements on the recording fake, and the
// privilege lines of a server database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/values/kivstringvector.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlaccess.h"
#include "sql/client/vksqlfield.h"
#include "tests/base/values/testvalues.h"
#include "tests/sql/client/sqlfake.h"

namespace vksql_access_test {

using testvalues::joined;
using testvalues::stringVector;
using sqlfake::codeOf;
using sqlfake::FakeSession;

// Rights over n tables, each with a table element of its own.
SqlDatabaseAccessInfo rightsOver(int n) {
  // A new object counts as unknown and the table and column setters do not change that, so the
  // flag is cleared by hand. The codes all start at 0.
  SqlDatabaseAccessInfo a;
  a.unknown = false;
  a.tableInfo = GVector<SqlTableAccessInfo>(n);
  return a;
}

// "code/partial" of every table, joined by blanks.
std::string tables(const SqlDatabaseAccessInfo& a) {
  // The codes are bytes; to_string turns them into numbers, so 3/3 reads as code 3 and partial 3.
  // Without tables the text is empty.
  std::string s;
  for (int t = 0; t < a.tableInfo.size(); ++t)
    s += (t ? " " : "") + std::to_string(a.tableInfo[t].code) + "/" + std::to_string(a.tableInfo[t].partial);
  return s;
}

TEST(AccessCodeTest, TextsBothWays) {
  // Code 2 is modify without read and has no text, just as values above 3 have none; both give the
  // null string rather than \"none\".
  struct Case {
    unsigned char code;
    const char* text;  // null: the null string
  } cases[] = {{0, "none"}, {1, "read"}, {3, "modify"}, {2, nullptr}, {7, nullptr}};
  for (const Case& c : cases) {
    const KivString s = dravexAccessCodeAsString(c.code);
    if (c.text)
      EXPECT_EQ(std::string(s.c_str()), c.text) << int(c.code);
    else
      EXPECT_TRUE(s.isNull()) << int(c.code);
  }
  // The text must match exactly: other capitals or a blank at either end give 0. A text that is
  // not recognised can therefore not be told apart from \"none\".
  struct Back {
    KivString text;
    unsigned char code;
  } back[] = {{"read", 1}, {"modify", 3}, {"none", 0}, {"Read", 0}, {" read", 0},
              {"read ", 0}, {"", 0},       {KivString(), 0}, {"MODIFY", 0}};
  for (const Back& b : back) EXPECT_EQ(dravexAccessCodeFromString(b.text), b.code) << b.text.c_str();
}

// Database read on four tables, then table 2 replaced.
TEST(AccessInfoTest, ReplacingATablePushesTheDatabaseCodeDown) {
  // tables is in the form of the helper above. databasePartial is the union of what the tables
  // hold: 1 with 3 gives 3 after the modify case, and three tables with 1 still give 1 after the
  // none case.
  struct Case {
    unsigned char code;
    const char* tables;
    unsigned char databasePartial;
  } cases[] = {
      {AccessModify, "1/1 1/1 3/3 1/1", 3},
      {AccessNone, "1/1 1/1 0/0 1/1", 1},  // recomputed: the others keep read
      {AccessRead, "1/1 1/1 1/1 1/1", 1},
  };
  for (const Case& c : cases) {
    SqlDatabaseAccessInfo a = rightsOver(4);
    // Added at database level, the code is not yet written into the tables.
    a.setDatabaseAccess(AccessRead, AccessAdd);
    // One table can only differ from the rest if the general code is first written into each table
    // and then cleared; otherwise table 2 would still get read from the database in the AccessNone
    // case.
    a.setTableAccess(2, c.code, AccessReplace);
    // This holds for the AccessRead case too: the push-down happens even if the new code equals
    // the general one.
    EXPECT_EQ(a.databaseCode, 0) << int(c.code);
    EXPECT_EQ(tables(a), c.tables) << int(c.code);
    EXPECT_EQ(a.databasePartial, c.databasePartial) << int(c.code);
    EXPECT_EQ(a.tableAccess(0), AccessRead);
    EXPECT_EQ(a.tablePartialAccess(0), AccessRead);
    EXPECT_EQ(a.tableAccess(2), c.code);
  }
}

TEST(AccessInfoTest, ReplacingAColumnPushesTheTableCodeDown) {
  SqlDatabaseAccessInfo a = rightsOver(2);
  // Column codes exist only where a vector was attached; r() gives the element for writing. Table
  // 0 stays without columns.
  a.tableInfo.r(1).columnCodes = GVector<unsigned char>(3, 0);
  a.setTableAccess(1, AccessRead, AccessAdd);
  // The read code of table 1 moves into its three columns, the table code becomes 0, and then
  // column 1 is cleared, which gives 1, 0, 1. The partial code stays read because two columns
  // still have it.
  a.setColumnAccess(1, 1, AccessNone, AccessReplace);
  const SqlTableAccessInfo& t = a.tableInfo[1];
  EXPECT_EQ(t.code, 0);
  EXPECT_EQ(t.partial, AccessRead);
  EXPECT_EQ(t.columnCodes[0], AccessRead);
  EXPECT_EQ(t.columnCodes[1], AccessNone);
  EXPECT_EQ(t.columnCodes[2], AccessRead);
  EXPECT_EQ(a.columnAccess(1, 0), AccessRead);
  EXPECT_EQ(a.columnAccess(1, 1), AccessNone);
  EXPECT_EQ(a.databasePartial, AccessRead);

  // A database code goes to the tables first, then to the columns.
  SqlDatabaseAccessInfo b = rightsOver(2);
  b.tableInfo.r(0).columnCodes = GVector<unsigned char>(2, 0);
  b.setDatabaseAccess(AccessRead, AccessAdd);
  // Two push-downs in one call: the database read goes to both tables, then table 0 hands its
  // share to its columns before column 0 gets modify. Table 1 keeps 1/1, and the partial codes
  // above column 0 rise to 3.
  b.setColumnAccess(0, 0, AccessModify, AccessReplace);
  EXPECT_EQ(b.databaseCode, 0);
  EXPECT_EQ(tables(b), "0/3 1/1");
  EXPECT_EQ(b.tableInfo[0].columnCodes[0], AccessModify);
  EXPECT_EQ(b.tableInfo[0].columnCodes[1], AccessRead);
  EXPECT_EQ(b.databasePartial, AccessModify);
}

// Adding joins bits to a code that is already there, so a repeated call has nothing new to set,
// and no code is pushed down as it is when replacing.
TEST(AccessInfoTest, AddingTwiceChangesNothingMore) {
  SqlDatabaseAccessInfo once = rightsOver(2), twice = rightsOver(2);
  for (SqlDatabaseAccessInfo* a : {&once, &twice}) {
    a->tableInfo.r(0).columnCodes = GVector<unsigned char>(2, 0);
    // The loop runs over addresses, so comparing them tells which of the two objects gets its
    // rights only once.
    const int times = a == &once ? 1 : 2;
    for (int i = 0; i < times; ++i) {
      a->setDatabaseAccess(AccessRead, AccessAdd);
      a->setTableAccess(1, AccessModify, AccessAdd);
      a->setColumnAccess(0, 1, AccessModify, AccessAdd);
    }
  }
  EXPECT_EQ(tables(once), tables(twice));
  // The code of table 0 stays 0 although the database has read; its partial 3 comes from column 1
  // alone.
  EXPECT_EQ(tables(once), "0/3 3/3");
  EXPECT_EQ(once.databaseCode, twice.databaseCode);
  EXPECT_EQ(once.databasePartial, twice.databasePartial);
  EXPECT_EQ(twice.tableInfo[0].columnCodes[1], AccessModify);
}

TEST(AccessInfoTest, ReplacingTheDatabaseDropsTablesAndColumns) {
  SqlDatabaseAccessInfo a;
  EXPECT_TRUE(a.unknown);
  // Index 5 is not out of range here: without table elements the index is not used.
  EXPECT_EQ(a.tableAccess(5), 0);  // no tables: the database code alone
  a.tableInfo = GVector<SqlTableAccessInfo>(2);
  a.setTableAccess(0, AccessRead, AccessAdd);
  EXPECT_TRUE(a.unknown);  // table and column setters leave it
  // Replacing at the top makes finer entries pointless, so the table vector is dropped and the
  // read of table 0 goes with it. Later questions about any table or column get the database code.
  a.setDatabaseAccess(AccessModify, AccessReplace);
  EXPECT_FALSE(a.unknown);
  EXPECT_TRUE(a.tableInfo.isNull());
  EXPECT_EQ(a.databaseCode, AccessModify);
  EXPECT_EQ(a.databasePartial, AccessModify);
  EXPECT_EQ(a.columnAccess(1, 1), AccessModify);
}

// A content named chem over tables a and b.
SqlDatabaseContent chem() {
  // The access part is left as constructed, that is unknown; each test sets the rights it needs.
  SqlDatabaseContent c(KivString("chem"));
  c.tableNames = stringVector({"a", "b"});
  // Called after the names are set, because tableAccess by name finds a table through the index
  // over them.
  c.buildTableSearch();
  return c;
}

TEST(ContentRightsTest, ListAccessCommands) {
  SqlDatabaseContent c = chem();
  // Unknown rights give no lines at all, not lines that say none.
  EXPECT_EQ(joined(c.listAccessCommands(true)), "");  // unknown
  c.access.setDatabaseAccess(AccessRead, AccessReplace);
  // Attached after the replacing call, which would have dropped it.
  c.access.tableInfo = GVector<SqlTableAccessInfo>(2);
  // The tables have code 0 of their own; their lines show read because the database code counts
  // for them too. The argument decides whether the content name leads each line.
  EXPECT_EQ(joined(c.listAccessCommands(true)), "chem.*.*,read|chem.a.*,read|chem.b.*,read");
  EXPECT_EQ(joined(c.listAccessCommands(false)), "*.*,read|a.*,read|b.*,read");

  // Column lines follow their table's line, named by the fields' SQL names.
  SqlDatabaseContent d = chem();
  d.access.unknown = false;
  d.access.tableInfo = GVector<SqlTableAccessInfo>(2);
  // One field vector per table, in the order of tableInfo; the column codes below follow the order
  // of the fields in the same way.
  d.fields = GVector<SqlFieldVector>(2);
  SqlFieldVector fields(0);
  fields.append(SqlField("mol wt", KV_Real, 0));
  // Set apart from the field name \"mol wt\" so that the expected line shows which of the two
  // names is used.
  fields.r(0).sqlName_ = "mol_wt";
  fields.append(SqlField("id", KV_Int, 0));
  d.fields.r(1) = fields;
  d.access.tableInfo.r(1).columnCodes = GVector<unsigned char>(2, 0);
  d.access.setTableAccess(0, AccessModify, AccessAdd);
  d.access.setColumnAccess(1, 0, AccessRead, AccessAdd);
  d.access.setColumnAccess(1, 1, 2, AccessAdd);  // a code without a text
  // Levels with code 0 have no line, so neither the database nor table b shows up as a whole. Code
  // 2 is not 0 and does get a line, but with nothing after the comma.
  EXPECT_EQ(joined(d.listAccessCommands(true)), "chem.a.*,modify|chem.b.mol_wt,read|chem.b.id,");
}

TEST(ContentRightsTest, TableAccessByName) {
  SqlDatabaseContent c = chem();
  c.access.setDatabaseAccess(AccessRead, AccessReplace);
  // Even a name that is not in the content gets the database code as long as there are no table
  // elements.
  EXPECT_EQ(c.tableAccess("zz"), AccessRead);  // no tables: the database code
  c.access.tableInfo = GVector<SqlTableAccessInfo>(2);
  // Pushes read down to table a and clears the database code, so from here on an unknown name gets
  // 0 instead of read.
  c.access.setTableAccess(1, AccessModify, AccessReplace);
  struct Case {
    const char* table;
    // Names are matched with their capitals, so \"B\" is not table b.
    unsigned char code;
  } cases[] = {{"a", AccessRead}, {"b", AccessModify}, {"B", 0}, {"zz", 0}};
  for (const Case& k : cases) EXPECT_EQ(c.tableAccess(k.table), k.code) << k.table;
  // An empty index finds no name, and table a loses its answer although its code is still there.
  c.tableIndex = KivUniqueIndex<KivString>();
  EXPECT_EQ(c.tableAccess("a"), 0);  // no name index
  c.access.unknown = true;
  EXPECT_EQ(c.tableAccess("a"), 0);  // the database code, 0 after the push-down
}

TEST(TablePrivilegeTest, NamesAndWords) {
  // One row per step of the ladder; the word is the SQL privilege that the step adds to the one
  // before it. PrivilegeNone has an empty word, which is accepted on the way back as well.
  struct Case {
    VekSql::TablePrivilege p;
    const char* name;
    const char* word;
  } cases[] = {{VekSql::PrivilegeNone, "No access", ""},
               {VekSql::PrivilegeView, "View", "SELECT"},
               {VekSql::PrivilegeViewRefer, "View & Refer", "REFERENCES"},
               {VekSql::PrivilegeUpdate, "Update", "UPDATE"},
               {VekSql::PrivilegeInsert, "Insert", "INSERT"},
               {VekSql::PrivilegeEdit, "Edit", "DELETE"},
               {VekSql::PrivilegeCreateIndex, "Create Index", "INDEX"},
               {VekSql::PrivilegeRedesign, "Redesign", "ALTER"},
               {VekSql::PrivilegeDesign, "Design", "DROP"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(VekSql::tablePrivilege2name(c.p).c_str(), c.name);
    EXPECT_STREQ(VekSql::tablePrivilege2sql(c.p).c_str(), c.word);
    EXPECT_EQ(VekSql::name2tablePrivilege(c.name), c.p);
    EXPECT_EQ(VekSql::sql2tablePrivilege(c.word, true), c.p);
  }
  std::string text;
  // codeOf runs the call and returns the code of the error it raised, with the message put into
  // text. Names and words are matched with their capitals.
  EXPECT_EQ(codeOf([] { VekSql::name2tablePrivilege("view"); }, &text), 5099);
  EXPECT_EQ(text, "Wrong table privilege \"view\"");
  EXPECT_EQ(codeOf([] { VekSql::sql2tablePrivilege("select", true); }, &text), 4620);
  EXPECT_EQ(text, "Wrong table privilege \"select\"");
  // With false as the second argument a word that is not recognised gives PrivilegeNone instead of
  // an error.
  EXPECT_EQ(VekSql::sql2tablePrivilege("select", false), VekSql::PrivilegeNone);
}

TEST(TablePrivilegeTest, LadderOfWords) {
  FakeSession s;
  // step is the highest one reached from the bottom without a gap. SELECT with UPDATE stops at 1
  // because REFERENCES is missing between them, and UPDATE without SELECT gives 0. A word that is
  // not a privilege is passed over without an error.
  struct Case {
    std::vector<const char*> words;
    int step;
  } cases[] = {
      {{"SELECT", "UPDATE"}, 1},
      {{"SELECT", "REFERENCES", "UPDATE", "INSERT"}, 4},
      {{"SELECT", "REFERENCES", "UPDATE", "INSERT", "DELETE", "INDEX", "ALTER", "DROP"}, 8},
      {{}, 0},
      {{"UPDATE", "bogus"}, 0},
  };
  for (const Case& c : cases) {
    KivStringVector words(0);
    for (const char* w : c.words) words.append(w);
    EXPECT_EQ(s.vec2priv(words), c.step) << c.step;
  }
  // The words above the first step up to and including the second: from View to Insert this leaves
  // out SELECT. If the second step is below the first, the list is empty.
  EXPECT_EQ(joined(s.getTablePrivileges(VekSql::PrivilegeView, VekSql::PrivilegeInsert)), "REFERENCES|UPDATE|INSERT");
  EXPECT_EQ(joined(s.getTablePrivileges(VekSql::PrivilegeInsert, VekSql::PrivilegeView)), "");
  EXPECT_EQ(joined(s.getTablePrivileges(VekSql::PrivilegeEdit, VekSql::PrivilegeDesign)), "INDEX|ALTER|DROP");

  // A dialect without a REFERENCES privilege and without DROP on tables.
  sqlfake::FakePlatform plain;
  plain.noReferencesPrivilege = true;
  plain.dropPrivilege = false;
  // The session gets the address of plain, which is declared first and is therefore destroyed
  // after it.
  FakeSession p(true, &plain);
  EXPECT_EQ(p.vec2priv(stringVector({"SELECT", "UPDATE"})), VekSql::PrivilegeViewRefer);
  // DROP is left out of the list because the dialect has no such privilege, although the target
  // step is still Design.
  EXPECT_EQ(joined(p.getTablePrivileges(VekSql::PrivilegeEdit, VekSql::PrivilegeDesign)), "INDEX|ALTER");
}

TEST(TablePrivilegeTest, GrantAndRevokeStatements) {
  // Going down the ladder gives a revoke with the words between the steps, going up gives a grant.
  // With equal steps nothing runs, even if the grant option is asked for.
  struct Case {
    VekSql::TablePrivilege from, to;
    bool grantOption;
    const char* text;  // "" when nothing runs
  } cases[] = {
      {VekSql::PrivilegeInsert, VekSql::PrivilegeView, false, "revoke REFERENCES, UPDATE, INSERT on `s`.`t` from u"},
      {VekSql::PrivilegeNone, VekSql::PrivilegeViewRefer, true,
       "grant SELECT, REFERENCES on `s`.`t` to u with grant option"},
      {VekSql::PrivilegeNone, VekSql::PrivilegeView, false, "grant SELECT on `s`.`t` to u"},
      {VekSql::PrivilegeEdit, VekSql::PrivilegeEdit, true, ""},
  };
  for (const Case& c : cases) {
    // A session per case, so that the log holds the statement of this case only.
    FakeSession s;
    // The user of the session has to differ from the grantee \"u\", or grantTable refuses the call
    // as shown below.
    s.connectParams.user = "me";
    s.grantTable("u", "s", "t", c.from, c.to, c.grantOption);
    EXPECT_EQ(s.logText(), c.text);
  }
  FakeSession s;
  s.connectParams.user = "me";
  std::string text;
  EXPECT_EQ(codeOf([&] { s.grantTable("me", "s", "t", VekSql::PrivilegeNone, VekSql::PrivilegeView, false); }, &text),
            4433);
  EXPECT_EQ(text, "Cannot grant/revoke a privilege to myself (user \"me\")");
  // The refusal comes before any statement is sent.
  EXPECT_EQ(s.logText(), "");
  // The fake fails on exactly this statement text, so it must match what grantTable builds, quotes
  // included.
  s.fail("grant SELECT on `s`.`t` to u");
  // The failure also writes to standard output. Capturing starts just before the call and ends
  // with the check below, so that only this text is searched.
  testing::internal::CaptureStdout();
  EXPECT_EQ(codeOf([&] { s.grantTable("u", "s", "t", VekSql::PrivilegeNone, VekSql::PrivilegeView, false); }), 4234);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("[1629]"), std::string::npos);
}

TEST(GrantLineTest, FromString) {
  // Words map to bits that are joined: UPDATE, DELETE, CREATE, ALTER and DROP give 0x4, 0x8, 0x10,
  // 0x40 and 0x80 together, that is 0xDC. SELECT and INSERT are 0x1 and 0x2.
  struct Case {
    const char* line;
    bool ok;
    int32_t privileges;
    const char* schema;
    const char* table;
  } cases[] = {
      {"GRANT ALL PRIVILEGES ON *.* TO x", true, 0xFF, "*", "*"},
      {"GRANT SELECT, INSERT ON chem.mols TO reader", true, 0x3, "chem", "mols"},
      {"GRANT SELECT, INSERT ON `chem`.`mols` TO reader", true, 0x3, "chem", "mols"},
      {"GRANT UPDATE,DELETE,DROP,ALTER,CREATE ON a.b", true, 0xDC, "a", "b"},
      {"GRANT SELECT ON chem TO x", false, 0x1, "old", "old"},
      {"GRANT SELECT", false, 0x1, "old", "old"},
      {"GRANT select ON a.b TO x", true, 0, "a", "b"},
      {"GRANT SELECT ON  a.b TO x", false, 0x1, "old", "old"},  // an empty token after ON
      {"GRANT SELECT ON a.b.c TO x", false, 0x1, "old", "old"},
  };
  for (const Case& c : cases) {
    S_SQL_GRANT g;
    // Filled beforehand to show that a line that fails leaves schema and table alone. The
    // privileges are already stored by then, so after a false result the object is only partly
    // set.
    g.schema = "old";
    g.table = "old";
    // An unrecognised word such as \"select\" in small letters sets no bit but does not make the
    // line fail; a target that is not of the form schema.table does.
    EXPECT_EQ(g.fromString(c.line), c.ok) << c.line;
    EXPECT_EQ(g.privileges, c.privileges) << c.line;
    EXPECT_STREQ(g.schema.c_str(), c.schema) << c.line;
    EXPECT_STREQ(g.table.c_str(), c.table) << c.line;
  }
}

TEST(GrantLineTest, ToStringAndAccess) {
  // Bit 0x20 has no word, so alone it gives the null string like 0 does. In the last column 0x3 is
  // only read, as INSERT alone does not make modify, while 0x4E gives modify although SELECT is
  // missing.
  struct Case {
    int32_t privileges;
    const char* schema;
    const char* table;
    const char* text;  // null: the null string
    unsigned char access;
  } cases[] = {
      {0x20, "chem", "mols", nullptr, 0},
      {0, "chem", "mols", nullptr, 0},
      {0xFF, "chem", "mols", "ALL PRIVILEGES ON chem.mols", 3},
      {0x3, "chem", "", "SELECT, INSERT ON chem.*", 1},
      {0xC0, "", nullptr, "DROP, ALTER ON *.*", 0},
      {0x4E, "a", "b", "INSERT, UPDATE, DELETE, ALTER ON a.b", 3},
  };
  for (const Case& c : cases) {
    S_SQL_GRANT g;
    g.privileges = c.privileges;
    g.schema = c.schema;
    // Keeps a null pointer from being used as text. A null and an empty name both come out as
    // \"*\".
    g.table = c.table ? KivString(c.table) : KivString();
    const KivString s = g.toString();
    if (c.text)
      EXPECT_STREQ(s.c_str(), c.text);
    else
      EXPECT_TRUE(s.isNull()) << c.privileges;
    EXPECT_EQ(g.access(), c.access) << c.privileges;
  }
}

TEST(GrantLineTest, PrivilegesOverAList) {
  auto grant = [](int32_t p, const char* schema, const char* table) {
    S_SQL_GRANT g;
    g.privileges = p;
    g.schema = schema;
    g.table = table;
    return g;
  };
  // Three widths of grant: over everything, over one schema, and over one table.
  GVector<S_SQL_GRANT> grants(0);
  grants.append(grant(0x1, "*", "*"));
  grants.append(grant(0x6, "chem", "*"));
  grants.append(grant(0x8, "chem", "mols"));
  // The wanted bits must all come from a single grant. For chem.t the first two grants together
  // hold 0x1 and 0x6, yet 0x7 is not covered.
  struct Case {
    int32_t wanted;
    const char* schema;
    const char* table;
    bool covered;
  } cases[] = {{0x1, "x", "y", true},        {0x6, "chem", "t", true},   {0x7, "chem", "t", false},
               {0x8, "chem", "mols", true},  {0x8, "chem", "t", false},  {0x2, "other", "mols", false}};
  for (const Case& c : cases)
    EXPECT_EQ(S_SQL_GRANT::checkPrivilege(grants, grant(c.wanted, c.schema, c.table)), c.covered) << c.wanted;
  // With no grants even a request for no bits at all is refused.
  EXPECT_FALSE(S_SQL_GRANT::checkPrivilege(GVector<S_SQL_GRANT>(), grant(0, "a", "b")));
  // Unlike checkPrivilege, this joins the bits of all matching grants: 0x1, 0x6 and 0x8 give 0xF.
  // The result carries the table asked for, not the \"*\" of a grant.
  const S_SQL_GRANT all = S_SQL_GRANT::tablePrivileges(grants, "chem", "mols");
  EXPECT_EQ(all.privileges, 0xF);
  EXPECT_STREQ(all.table.c_str(), "mols");
  // Only the grant over everything matches here, so the bits given for chem do not leak into
  // another schema.
  EXPECT_EQ(S_SQL_GRANT::tablePrivileges(grants, "other", "t").privileges, 0x1);
}

}  // namespace vksql_access_test
