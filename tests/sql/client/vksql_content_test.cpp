// Tests of the database content descriptions on the recording fake: the
// name indexes, the refresh against the back-end's table list with its
// descriptions and main tables, the cache by schema, the shell tables
// that browse a table of the session, and recorded row operations applied
// in one transaction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlaccess.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/kivdbtable.h"
#include "tables/shell/vektable.h"
#include "tests/base/values/testvalues.h"
#include "tests/engine/testshell.h"
#include "tests/sql/client/sqlfake.h"

namespace vksql_content_test {

using testvalues::joined;
using testvalues::stringVector;
using testvalues::variantVector;
using sqlfake::FakeSession;

// A fake that records the names of the tables it describes.
class DescribingFake : public FakeSession {
public:
  // The name is noted before the base fake answers, so describedNames holds the calls in order,
  // repeats included. A refresh that describes nothing leaves its size unchanged.
  SqlFieldVector describeTable(const KivString& table, unsigned request, int* keyPosition) override {
    describedNames.push_back(table.c_str());
    return FakeSession::describeTable(table, request, keyPosition);
  }
  // Not cleared between refreshes of one session, so expected sizes are running totals: two tables
  // described twice count as 4.
  std::vector<std::string> describedNames;
};

// Two fields make a described table (size 2) easy to tell from one whose description came back
// empty (size 0).
SqlFieldVector twoFields() {
  SqlFieldVector f(0);
  f.append(SqlField("id", KV_Int, 0));
  f.append(SqlField("name", KV_String, 20));
  return f;
}

// With a, b, a, c the names at 0 and 1 are entered and the repeat at 2 ends the building. That is
// why c, though listed at 3, answers -1 and the count is 2. The "A" case shows that case matters
// in the lookup.
TEST(ContentIndexTest, TableSearchStopsAtTheFirstRepeatedName) {
  SqlDatabaseContent c(KivString("s"));
  c.tableNames = stringVector({"a", "b", "a", "c"});
  c.buildTableSearch();
  EXPECT_EQ(c.tableIndex.count(), 2);
  struct Case {
    const char* name;
    int position;
  } cases[] = {{"a", 0}, {"b", 1}, {"c", -1}, {"A", -1}};
  for (const Case& k : cases) EXPECT_EQ(c.findTable(k.name), k.position) << k.name;
  // A rebuild starts from an empty index.
  c.tableNames = stringVector({"c"});
  c.buildTableSearch();
  // Had the old entries survived, "a" would still answer 0 although the list now holds nothing but
  // "c".
  EXPECT_EQ(c.findTable("a"), -1);
  EXPECT_EQ(c.findTable("c"), 0);
}

// Three steps have to come in this order: reserve a field slot per table name, fill the slot of
// the wanted table, then build its column index. Both builds tried too early answer false.
TEST(ContentIndexTest, ColumnSearchOfOneTable) {
  SqlDatabaseContent c(KivString("s"));
  c.tableNames = stringVector({"a", "b", "c"});
  EXPECT_FALSE(c.buildColumnNameSearch(1));  // no field lists
  // A refused build does not allocate the vector of indexes either.
  EXPECT_TRUE(c.columnIndexes.isNull());
  c.reserveTableFields();
  EXPECT_EQ(c.fields.size(), 3);
  EXPECT_FALSE(c.buildColumnNameSearch(1));  // a null list
  c.fields.r(1) = twoFields();
  ASSERT_TRUE(c.buildColumnNameSearch(1));
  ASSERT_EQ(c.columnIndexes.size(), 3);
  // The vector gets a place for each of the three tables, but building position 1 leaves its
  // neighbours null.
  EXPECT_TRUE(c.columnIndexes[0].isNull());
  EXPECT_TRUE(c.columnIndexes[2].isNull());
  EXPECT_EQ(c.columnIndexes[1].count(), 2);
  EXPECT_TRUE(c.columnIndexes[1].contains("name"));
  // Position 7 lies beyond the three tables and is answered with false instead of being used as an
  // index.
  EXPECT_FALSE(c.buildColumnNameSearch(7));
}

// Four refreshes of one content with an unchanged table list. The total of describe calls goes 2,
// 2, 4, 4: it grows on the first fill and when the first argument forces a new description,
// provided the describe flags are not 0.
TEST(ContentRefreshTest, SameListKeepsDescriptionsAndRights) {
  DescribingFake s;
  s.tables = stringVector({"a", "b"});
  s.described = twoFields();
  SqlDatabaseContent c(KivString("chem"));
  // The fourth argument holds the describe flags, which are handed on to describeTable; a nonzero
  // fifth one asks for the main tables, so mainTable stays null here.
  s.getDatabaseContent(false, c, "chem", 3, 0);
  EXPECT_EQ(joined(s.describedNames), "chem.a|chem.b");
  ASSERT_EQ(c.fields.size(), 2);
  EXPECT_EQ(c.fields[1].size(), 2);
  EXPECT_TRUE(c.mainTable.isNull());
  // Rights set by hand serve as a marker: if a later refresh reset them, unknown would turn true
  // and databaseCode would go back to 0.
  c.access.setDatabaseAccess(AccessRead, AccessReplace);

  s.getDatabaseContent(false, c, "chem", 3, 0);
  EXPECT_EQ(s.describedNames.size(), 2u);  // nothing described again
  EXPECT_FALSE(c.access.unknown);

  s.getDatabaseContent(true, c, "chem", 3, 0);
  EXPECT_EQ(s.describedNames.size(), 4u);
  EXPECT_EQ(s.describeRequests.back(), 3u);
  // Forcing new descriptions does not touch the rights; what resets them is a changed table list.
  EXPECT_FALSE(c.access.unknown);
  EXPECT_EQ(c.access.databaseCode, AccessRead);

  s.getDatabaseContent(true, c, "chem", 0, 0);  // no descriptions asked for
  EXPECT_EQ(s.describedNames.size(), 4u);
}

// Rights worked out for one table list do not carry over to another. The list grows from two names
// to three, and the reset happens whether or not descriptions are asked for.
TEST(ContentRefreshTest, ChangedListResetsRights) {
  struct Case {
    unsigned describeFlags;
    size_t described;  // describeTable calls after the change
  } cases[] = {{0, 0}, {1, 3}};
  for (const Case& k : cases) {
    DescribingFake s;
    s.tables = stringVector({"a", "b"});
    SqlDatabaseContent c{KivString()};
    // Flags 0 describe nothing, so the calls counted below come from the refresh after the change:
    // none for flags 0, three for flags 1.
    s.getDatabaseContent(false, c, KivString(), 0, 0);
    c.access.setDatabaseAccess(AccessModify, AccessReplace);
    c.buildTableSearch();
    s.tables = stringVector({"a", "b", "new"});
    s.getDatabaseContent(false, c, KivString(), k.describeFlags, 0);
    EXPECT_TRUE(c.access.unknown) << k.describeFlags;
    EXPECT_EQ(c.access.databaseCode, 0);
    EXPECT_EQ(c.tableNames.size(), 3);
    EXPECT_EQ(s.describedNames.size(), k.described);
    // The field lists come into being only when descriptions are requested; otherwise fields stays
    // null, not merely empty.
    EXPECT_EQ(c.fields.isNull(), k.describeFlags == 0);
    // An empty schema names the bare tables.
    if (k.described) {
      EXPECT_EQ(joined(s.describedNames), "a|b|new");
    }
  }
}

// The main table is given as a position in tableNames. t_key and t_fullts_content both belong to t
// at position 1. A table standing alone gets -1, as does gone_key, because no table "gone" is
// listed. Names starting with dravex_, in upper or lower case, get -2.
TEST(ContentRefreshTest, MainTables) {
  FakeSession s;
  s.tables = stringVector({"DRAVEX_USERS", "t", "t_key", "dravex_hive", "gone_key", "t_fullts_content"});
  SqlDatabaseContent c(KivString("x"));
  s.getDatabaseContent(false, c, "x", 0, 1);
  ASSERT_EQ(c.mainTable.size(), 6);
  const int expected[] = {-2, -1, 1, -2, -1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c.mainTable[i], expected[i]) << c.tableNames[i].c_str();
  EXPECT_TRUE(c.fields.isNull());
  // Asking for the main tables leaves the name index built, although the test never calls
  // buildTableSearch.
  EXPECT_FALSE(c.tableIndex.isNull());
}

TEST(ContentCacheTest, EntriesBySchema) {
  DescribingFake s;
  s.tables = stringVector({"a", "b"});
  s.described = twoFields();
  // The result is kept as a reference into the cache and used after other schemas have been added,
  // so an entry must stay at its address while the cache grows.
  const SqlDatabaseContent& first = s.requestCachedDatabaseContent(false, "chem", 1, 1);
  EXPECT_STREQ(first.name.c_str(), "chem");
  EXPECT_EQ(first.tableNames.size(), 2);
  EXPECT_EQ(first.fields.size(), 2);
  EXPECT_EQ(first.mainTable.size(), 2);
  s.requestCachedDatabaseContent(false, "other", 0, 0);
  EXPECT_EQ(s.contentCache.count(), 2);
  // The same schema gives the same object, and the total of two describe calls shows that nothing
  // was described again.
  EXPECT_EQ(&s.requestCachedDatabaseContent(false, "chem", 1, 1), &first);
  EXPECT_EQ(s.describedNames.size(), 2u);

  // One table described again; its list is not refreshed.
  s.tables = stringVector({"a", "b", "c"});
  // An empty description makes the update visible: the slot of "b" drops from 2 fields to 0 while
  // the slot of "a" keeps its 2.
  s.described = SqlFieldVector(0);
  // Position 1 refers to the cached list, which gives the name "chem.b". The new table "c" goes
  // unnoticed because that list is not read again.
  s.updateCachedDatabaseContentForTable("chem", 1, 5);
  EXPECT_EQ(s.describedNames.back(), "chem.b");
  EXPECT_EQ(first.tableNames.size(), 2);
  EXPECT_EQ(first.fields[1].size(), 0);
  EXPECT_EQ(first.fields[0].size(), 2);
  const size_t before = s.describedNames.size();
  // Neither call describes anything: the first passes no describe flags, the second a position
  // beyond the two cached names.
  s.updateCachedDatabaseContentForTable("chem", 1, 0);
  s.updateCachedDatabaseContentForTable("chem", 9, 5);  // no such table
  EXPECT_EQ(s.describedNames.size(), before);
  // A new entry gets its field slots on the first update.
  s.updateCachedDatabaseContentForTable("fresh", 0, 5);
  // Updating a schema not yet cached adds its entry, so chem, other and fresh make three.
  EXPECT_EQ(s.contentCache.count(), 3);
}

// Shell tables browsing database tables.
class BrowseTableTest : public testshell::ShellOutputTest {
protected:
  // A table variable flagged as a view of source through connection.
  S_VATB* browse(const char* name, const char* connection, const char* source, bool flagged = true) {
    VekTable t;
    t.makeInShell(name, 0, false);
    if (t.isNull()) return nullptr;
    if (connection) t.addSHeader("queryConnection", connection, -1, 0);
    if (source) t.addSHeader("querySource", source, -1, 0);
    if (flagged) t.record()->flags |= TB_SQL_LINKED;
    return t.record();
  }
  // Starting at nSysTables skips the system tables; the rest come in slot order, which the tests
  // compare as one joined string.
  std::vector<std::string> userTables() const {
    std::vector<std::string> v;
    for (int i = sh->nSysTables; i < sh->nTables; ++i) v.push_back(sh->vatb[i].name);
    return v;
  }
};

TEST_F(BrowseTableTest, FoundByConnectionAndSource) {
  FakeSession s;
  s.connectParams.fileName = "/d/c.db";
  s.connectParams.database = "main";
  // Both headers match but the flag is missing. Being made before "mine", this table would be
  // found first if the search ignored the flag.
  ASSERT_TRUE(browse("plain", "filename=/d/c.db", "main.mols", false));
  ASSERT_TRUE(browse("other", "filename=/d/x.db", "main.mols"));
  ASSERT_TRUE(browse("mine", "filename=/d/c.db", "main.mols"));
  ASSERT_TRUE(browse("bare", "filename=/d/c.db", "mols"));
  ASSERT_TRUE(browse("dotted", "filename=/d/c.db", "x.y"));
  struct Case {
    const char* table;
    // "mols" is completed with the session's database to "main.mols" and so finds "mine", not
    // "bare". "x.y" already has a prefix and is looked up as it stands, while "y" becomes
    // "main.y", which no table has as its source.
    const char* found;  // null: none
  } cases[] = {{"mols", "mine"}, {"main.mols", "mine"}, {"x.y", "dotted"}, {"y", nullptr}, {"main.y", nullptr}};
  for (const Case& c : cases) {
    VekTable t = s.findBrowseTableFor(c.table);
    if (c.found) {
      ASSERT_FALSE(t.isNull()) << c.table;
      EXPECT_STREQ(t.record()->name, c.found) << c.table;
    } else {
      EXPECT_TRUE(t.isNull()) << c.table;
    }
  }
  // Without a database name the bare table name is the source.
  s.connectParams.database = KivString();
  VekTable t = s.findBrowseTableFor("mols");
  ASSERT_FALSE(t.isNull());
  EXPECT_STREQ(t.record()->name, "bare");
}

// The flag and the connection decide, not the source: go3 has no source and still goes. keep1
// lacks the flag, keep2 belongs to another file and keep3 names no connection.
TEST_F(BrowseTableTest, DeletedTogetherOnDisconnect) {
  FakeSession s;
  s.connectParams.fileName = "/d/c.db";
  ASSERT_TRUE(browse("keep1", "filename=/d/c.db", "a", false));
  ASSERT_TRUE(browse("go1", "filename=/d/c.db", "a"));
  ASSERT_TRUE(browse("go2", "filename=/d/c.db", "b"));
  ASSERT_TRUE(browse("keep2", "filename=/d/x.db", "a"));
  ASSERT_TRUE(browse("keep3", nullptr, "a"));
  ASSERT_TRUE(browse("go3", "filename=/d/c.db", nullptr));
  // Disconnecting deletes the browse tables of a registered session; without this line they would
  // all stay.
  s.registered = true;
  s.disconnect();
  EXPECT_EQ(joined(userTables()), "keep1|keep2|keep3");
  EXPECT_FALSE(s.connected);
}

// A browse table the store keeps (protected) is stepped over instead of
// being examined again and again.
TEST_F(BrowseTableTest, KeptTableEndsTheWalk) {
  FakeSession s;
  s.connectParams.fileName = "/d/c.db";
  S_VATB* kept = browse("kept", "filename=/d/c.db", "a");
  ASSERT_TRUE(kept);
  kept->flags |= VA_PROTECTED;
  // This table comes after the kept one, so its deletion proves that the walk moved on and did not
  // simply stop there.
  ASSERT_TRUE(browse("go", "filename=/d/c.db", "b"));
  s.deleteBrowseTables();
  EXPECT_EQ(joined(userTables()), "kept");
  // The protection is taken off again so that it does not outlast the test.
  for (int i = sh->nSysTables; i < sh->nTables; ++i) sh->vatb[i].flags &= ~VA_PROTECTED;
}

// The flag registered is left alone here, and disconnecting then spares a table that matches in
// flag and connection.
TEST_F(BrowseTableTest, UnregisteredSessionKeepsThem) {
  FakeSession s;
  s.connectParams.fileName = "/d/c.db";
  ASSERT_TRUE(browse("go", "filename=/d/c.db", "b"));
  s.disconnect();
  EXPECT_EQ(joined(userTables()), "go");
}

// The insert writes its values into the text and puts the key column last, giving (x,7). The
// update binds the value as ?1 and the key as ?2. The delete writes the key into the text and is
// true only if a row went. Kinds 0 and 9 run no statement and count as success.
TEST(OperationTest, EachKindRunsItsStatement) {
  struct Case {
    int kind;
    const char* log;
    bool answer;
  } cases[] = {
      {1, "insert into `t` (`a`,`id`) values (x,7)", true},
      {2, "update `t` set `a`=?1 where `id`=?2", true},
      {3, "delete from `t` where `id`=7", false},  // the fake changed no row
      {0, "", true},
      {9, "", true},
  };
  for (const Case& c : cases) {
    FakeSession s;
    const KivTableOperation op(KivTableOperationType(c.kind), "t", "id", 7, stringVector({"a"}), variantVector({KivVariant(KivString("x"))}));
    EXPECT_EQ(s.applyOperation(op), c.answer) << c.kind;
    EXPECT_EQ(s.logText(), c.log) << c.kind;
  }
}

TEST(OperationTest, StackRunsInOneTransaction) {
  KivTableOperationStack stack;
  stack.operations = GVector<KivTableOperation>(0);
  for (int key : {1, 2, 3})
    stack.operations.append(KivTableOperation(OpUpdate, "t", "id", key, stringVector({"a"}), variantVector({1})));
  stack.position = 2;  // the third was undone
  // inEffect is the number of operations applied from the bottom of the stack: 2 of 3 gives two
  // updates. With 3 in effect and a failing update the log shows one update, since the first
  // failure ends the run with a rollback. A failed begin or commit is followed by a rollback as
  // well, and 0 in effect still opens and commits an empty transaction.
  struct Case {
    const char* failing;  // null: nothing fails
    int inEffect;
    bool answer;
    const char* log;
  } cases[] = {
      {nullptr, 2, true, "begin|update `t` set `a`=?1 where `id`=?2|update `t` set `a`=?1 where `id`=?2|commit"},
      {"update `t` set `a`=?1 where `id`=?2", 3, false, "begin|update `t` set `a`=?1 where `id`=?2|rollback"},
      {"begin", 3, false, "begin|rollback"},
      {"commit", 1, false, "begin|update `t` set `a`=?1 where `id`=?2|commit|rollback"},
      {nullptr, 0, true, "begin|commit"},
  };
  for (const Case& c : cases) {
    // The guard holds the session by a counted pointer.
    FakeSession* s = new FakeSession;
    // This second reference keeps the session alive when the guard lets go of its own, so the log
    // can still be read afterwards.
    URefPointer<VekSql> keep(s);
    if (c.failing) s->fail(c.failing);
    stack.position = c.inEffect;
    // Printed output is captured and dropped; the answer and the log are what the test compares.
    testing::internal::CaptureStdout();
    EXPECT_EQ(s->applyOperations(stack), c.answer) << c.log;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(s->logText(), c.log);
  }
}

}  // namespace vksql_content_test
