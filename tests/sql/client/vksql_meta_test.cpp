// Tests of the chemical database's metadata on the recording fake: the
// texts and bound values of the column-kind and unique-constraint rows, the
// metadata tables made on demand in the described table's schema, the
// navigation-tree cleaning with its ids bound as integers, the format
// version statements and the text comparison of versions, and the
// refusals of page input.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/values/kivmap.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/vkshell.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlfield.h"
#include "tests/base/values/testvalues.h"
#include "tests/engine/testshell.h"
#include "tests/sql/client/sqlfake.h"

namespace vksql_meta_test {

using testvalues::variantVector;
using sqlfake::field;
using sqlfake::fields;
using sqlfake::rowsReply;

// One value bound to a statement.
struct Binding {
  std::string text;
  // Positions count from zero, so the value for the marker ?1 is recorded at position 0 and the
  // one for ?2 at position 1.
  int position;
  KivVariantType type;
  // The value is kept as its text form. The type beside it is what tells an integer 6 from a
  // string "6", which is why equality compares both.
  std::string value;
  bool operator==(const Binding& o) const {
    return text == o.text && position == o.position && type == o.type && value == o.value;
  }
};

// GoogleTest prints a failed comparison of binding lists through this operator. The position is
// printed as stored, so the marker ?1 of a statement shows up here as ?0.
std::ostream& operator<<(std::ostream& out, const Binding& b) {
  return out << b.text << " ?" << b.position << " (" << b.type << ") " << b.value;
}

// A query that records every value bound to it in the session's list.
class RecordingQuery : public sqlfake::FakeQuery {
 public:
  // The list is borrowed, not owned: it belongs to the session that makes the query and has to
  // outlive the query.
  RecordingQuery(sqlfake::FakeSession* session, bool bindParameters, std::vector<Binding>* all)
      : FakeQuery(session, bindParameters), all(all) {}
  // The value is noted before the base class sees it, so a binding that the base turns down is
  // still in the list. The base call must stay, because the fake keeps its own record of bindings
  // there.
  bool bindField(int position, const KivVariant& value) override {
    all->push_back({statement.sql.c_str(), position, value.type(), value.toString().c_str()});
    return FakeQuery::bindField(position, value);
  }
  std::vector<Binding>* all;
};

// A fake that knows which tables exist and records every binding.
class MetaFake : public sqlfake::FakeSession {
 public:
  // Changes are enabled from the start, since nearly all tests here write. The refusal tests
  // switch this off again to get error 4883.
  MetaFake() { writable = true; }
  // The name is matched as one whole text including its schema: "s.DRAVEX_COLUMNS" and
  // "DRAVEX_COLUMNS" are different tables. A create statement adds nothing to the set, so a test
  // that needs the table afterwards must insert the name itself.
  bool tableExists(const KivString& t) override { return existing.count(t.c_str()) > 0; }
  URefPointer<VekSqlQuery> createQuery(bool bindParameters) override {
    // Queries of one session share its one list, so the order of bindings across different
    // statements can be checked. The query holds a pointer into this object and must not outlive
    // it.
    return URefPointer<VekSqlQuery>(new RecordingQuery(this, bindParameters, &bindings));
  }
  // The values last bound to the statement, as texts.
  std::vector<std::string> bound(const std::string& text) {
    // A statement that was never bound gives an empty list, not an error, so a misspelt text in a
    // test appears as a missing value.
    std::vector<std::string> v;
    for (const auto& b : schemaBindings[text]) v.push_back(b.second.toString().c_str());
    return v;
  }
  std::set<std::string> existing;
  std::vector<Binding> bindings;  // in the order they were bound
};

// A session whose columns are escaped in double quotes.
class QuotingFake : public MetaFake {
 public:
  // Table names do not go through this method, so a statement from this session can mix double
  // quotes around columns with backquotes around tables.
  KivString escapedColumnName(const KivString& name) const override { return "\"" + name + "\""; }
};

class MetaTest : public testshell::ShellOutputTest {
 protected:
  // GoogleTest builds a new fixture for each test, so the log, replies and existing tables start
  // fresh. Loops inside a test have to clear them by hand.
  MetaFake fake;
};

// The expected text for a table described as "s.t": the metadata table is made in schema s, next
// to the table it describes. The comparison is exact, down to spaces and backquotes.
const char kColumnsDdl[] =
    "create table `s`.`DRAVEX_COLUMNS` ( `id` INTEGER primary key autoincrement, `schema_name` VARCHAR(200) default "
    "'', `table_name` VARCHAR(200), `column_name` VARCHAR(200), `variant_type` INTEGER, `master_column` "
    "VARCHAR(200), `preferred_unit` MEDIUMTEXT, `format` MEDIUMTEXT, unique "
    "(`schema_name`,`table_name`,`column_name`) )";
const char kColumnsLookup[] = "select id from `s`.`DRAVEX_COLUMNS` where table_name=?1 and column_name=?2";

TEST_F(MetaTest, ColumnKindsAreWrittenIntoTheTablesSchema) {
  // The kind is the number expected in the variant_type column. Null, string, integer and real
  // columns get no row, because their kind is not recorded.
  struct Case {
    const char* name;
    KivVariantType type;
    int kind;  // 0: no row
  };
  const Case cases[] = {
      {"n", KV_Null, 0},       {"s", KV_String, 0},   {"i", KV_Int, 0},
      {"r", KV_Real, 0},       {"m", KV_Chemical, 6}, {"l", KV_Logical, 10},
      {"d", KV_Date, KV_Date}, {"v", KV_RVector, 13}, {"q", KV_Sequence, 8},
  };
  for (const Case& c : cases) {
    // The log and the set of tables are emptied per case, so the metadata table counts as missing
    // each time and its create statement is expected again.
    fake.log.clear();
    fake.existing.clear();
    ASSERT_TRUE(fake.setDravexColumnTypes("s.t", fields({field(c.name, c.type)}))) << c.name;
    std::vector<std::string> w = fake.work();
    ASSERT_GE(w.size(), 1u);
    EXPECT_EQ(w[0], kColumnsDdl) << c.name;
    // Even when no column needs a row, the metadata table is still created; the lookup and the
    // insert are what is left out.
    if (c.kind == 0) {
      EXPECT_EQ(w.size(), 1u) << c.name;
      continue;
    }
    // Three statements are expected: create, lookup, insert. No reply is prepared for the lookup,
    // so it finds no id and the writer inserts a new row instead of updating one.
    ASSERT_EQ(w.size(), 3u) << c.name;
    EXPECT_EQ(w[1], kColumnsLookup);
    EXPECT_EQ(fake.bound(kColumnsLookup), (std::vector<std::string>{"t", c.name}));
    // The logged insert shows its values in place and without quotes. For the chemical column m
    // that reads values (t,m,6).
    EXPECT_EQ(w[2], "insert into `s`.`DRAVEX_COLUMNS` (`table_name`,`column_name`,`variant_type`) values (t," +
                        std::string(c.name) + "," + std::to_string(c.kind) + ")");
  }
}

TEST_F(MetaTest, AKindAlreadyRecordedIsUpdated) {
  // With the metadata table present no create statement is sent, so the lookup is the first
  // statement.
  fake.existing = {"DRAVEX_COLUMNS"};
  const std::string lookup = "select id from `DRAVEX_COLUMNS` where table_name=?1 and column_name=?2";
  // The id 5000000000 does not fit in 32 bits, so a narrowing anywhere between reading the key and
  // binding it again would change the number.
  fake.answer(lookup, rowsReply({variantVector({KivVariant(int64_t(5000000000LL))})}));
  // The fourth argument gives the column an SQL name that differs from its field name "mol". The
  // quote in it would break a statement that had the name pasted in; as a bound value it arrives
  // unchanged.
  ASSERT_TRUE(fake.setDravexColumnTypes("t", fields({field("mol", KV_Chemical, 0, "it's")})));
  const std::vector<std::string> w = fake.work();
  // The lookup found an id, so the row is changed by key. The kind is bound first and the id
  // second.
  const std::string update = "update `DRAVEX_COLUMNS` set `variant_type`=?1 where `id`=?2";
  EXPECT_EQ(w, (std::vector<std::string>{lookup, update}));
  // The SQL name is the column's name; the key keeps its 64 bits.
  const std::vector<Binding> bound = {{lookup, 0, KV_String, "t"},
                                      {lookup, 1, KV_String, "it's"},
                                      {update, 0, KV_Int, "6"},
                                      {update, 1, KV_Int, "5000000000"}};
  EXPECT_EQ(fake.bindings, bound);
  // The rows are written in one transaction.
  EXPECT_EQ(fake.log.back(), "commit");
}

TEST_F(MetaTest, ColumnKindsWritersFail) {
  struct Case {
    const char* name;
    bool connected;
    bool writable;
    bool page;
    const char* failing;  // a statement that fails
    const char* message;
  };
  const Case cases[] = {
      {"not connected", false, true, false, nullptr, ""},
      {"page input", true, true, true, nullptr, "[3252]"},
      {"no changes enabled", true, false, false, nullptr, "[4883]"},
      {"insert fails", true, true, false,
       "insert into `DRAVEX_COLUMNS` (`table_name`,`column_name`,`variant_type`) values (t,m,6)", "[1629]"},
  };
  // A new session per case keeps prepared failures and flags from reaching the next case.
  for (const Case& c : cases) {
    MetaFake f;
    f.existing = {"DRAVEX_COLUMNS"};
    f.connected = c.connected;
    f.writable = c.writable;
    if (c.failing) f.fail(c.failing);
    // A nonzero autoStartup is what makes the writer treat the call as page input. The shell is
    // shared by the cases, so the value is put back before the results are checked.
    sh->autoStartup = c.page ? 1 : 0;
    std::string e = errorsReported([&] {
      // Two columns are passed so that a failure at m can be told from one at n: once the insert
      // for m fails, no insert for n may follow.
      EXPECT_FALSE(f.setDravexColumnTypes("t", fields({field("m", KV_Chemical), field("n", KV_Logical)}))) << c.name;
    });
    sh->autoStartup = 0;
    // An empty expected message is found in any text, so the unconnected case puts no demand on
    // what is reported.
    EXPECT_NE(e.find(c.message), std::string::npos) << c.name << ": " << e;
    // Nothing after the failure.
    for (const std::string& s : f.work()) EXPECT_EQ(s.find("values (t,n,"), std::string::npos) << c.name;
    // These two refusals come before any statement is sent. With changes disabled the lookup may
    // still run, so that case is not held to an empty list.
    if (!c.connected || c.page) {
      EXPECT_TRUE(f.work().empty()) << c.name;
    }
  }
}

TEST_F(MetaTest, ColumnKindsReadBack) {
  // A metadata table without a schema does not serve a table in s, so the first read gives a null
  // map.
  fake.existing = {"DRAVEX_COLUMNS"};
  const std::string query = "select `column_name`,`variant_type` from `s`.`DRAVEX_COLUMNS` where table_name=?1";
  EXPECT_TRUE(fake.getDravexColumnTypes("s.t").isNull());  // no such metadata table in s
  fake.existing = {"s.DRAVEX_COLUMNS"};
  // The four rows leave two entries: kind 31 lies outside the known types and is dropped, and the
  // second "mol" row replaces the first, turning kind 6 into 7.
  fake.answer(query, rowsReply({variantVector({KivVariant("mol"), KivVariant(int64_t(6))}),
                                variantVector({KivVariant("big"), KivVariant(int64_t(31))}),
                                variantVector({KivVariant("seq"), KivVariant(int64_t(8))}),
                                variantVector({KivVariant("mol"), KivVariant(int64_t(7))})}));
  KivMap<KivString, KivVariantType> kinds = fake.getDravexColumnTypes("s.t");
  EXPECT_EQ(fake.bound(query), std::vector<std::string>{"t"});
  EXPECT_EQ(kinds.count(), 2);
  EXPECT_FALSE(kinds.contains("big"));
  EXPECT_EQ(kinds["mol"], KV_Reaction);  // the later row
  EXPECT_EQ(kinds["seq"], KV_Sequence);
  fake.log.clear();
  // An empty table name gives a null map and sends nothing to the back end.
  EXPECT_TRUE(fake.getDravexColumnTypes("").isNull());
  EXPECT_TRUE(fake.log.empty());
  // The columns are named in the session's escaped form.
  QuotingFake quoting;
  quoting.existing = {"DRAVEX_COLUMNS"};
  quoting.getDravexColumnTypes("t");
  // Just the two result columns are escaped by the session. The table keeps its backquotes, and
  // table_name in the condition stays bare.
  EXPECT_EQ(quoting.work(), std::vector<std::string>{
                                "select \"column_name\",\"variant_type\" from `DRAVEX_COLUMNS` where table_name=?1"});
}

TEST_F(MetaTest, UniqueConstraints) {
  const std::string ddl =
      "create table `DRAVEX_CONSTRAINTS` ( `id` INTEGER primary key autoincrement, `schema_name` VARCHAR(200) "
      "default '', `table_name` VARCHAR(200), `constraint_type` VARCHAR(200), `constraint_name` VARCHAR(1000) )";
  const std::string lookup =
      "select id from `DRAVEX_CONSTRAINTS` where table_name=?1 and constraint_type='unique' and "
      "`constraint_name`=?2";
  // Without unique fields nothing runs, not even the table's creation.
  ASSERT_TRUE(fake.setDravexUniqueConstraints("t", fields({field("a", KV_String), field("b", KV_Chemical)})));
  // The empty log shows that the unique fields are gathered before the metadata table is touched.
  EXPECT_TRUE(fake.log.empty());
  // Here a and o'b are unique and b is not, so two constraints with one name each are expected.
  ASSERT_TRUE(fake.setDravexUniqueConstraints(
      "t", fields({field("a", KV_String, FIELD_UNIQUE), field("b", KV_Int), field("o'b", KV_Int, FIELD_UNIQUE)})));
  const std::vector<std::string> w = fake.work();
  // The five are the create statement, then a lookup and an insert for each of the two
  // constraints.
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[0], ddl);
  EXPECT_EQ(w[1], lookup);
  EXPECT_EQ(w[2],
            "insert into `DRAVEX_CONSTRAINTS` (`table_name`,`constraint_type`,`constraint_name`) values "
            "(t,unique,a)");
  EXPECT_EQ(w[3], lookup);
  // Both constraints use the same lookup text, and bound() keeps the last values, so these belong
  // to the second one.
  EXPECT_EQ(fake.bound(lookup), (std::vector<std::string>{"t", "o'b"}));
  // Reading back: each row's names split at ",".
  const std::string read =
      "select `constraint_name` from `DRAVEX_CONSTRAINTS` where table_name=?1 and constraint_type='unique'";
  // The table has to be declared by hand, since the create statement logged above did not make the
  // fake know it.
  fake.existing = {"DRAVEX_CONSTRAINTS"};
  // A stored row may hold several names: "a,b" comes back as one constraint over two columns,
  // while "o'b" stays a constraint over one.
  fake.answer(read, rowsReply({variantVector({KivVariant("a,b")}), variantVector({KivVariant("o'b")})}));
  GVector<KivStringVector> c = fake.getDravexUniqueConstraints("x.t");
  EXPECT_EQ(c.size(), 0);  // x has no constraints table
  c = fake.getDravexUniqueConstraints("t");
  ASSERT_EQ(c.size(), 2);
  ASSERT_EQ(c[0].size(), 2);
  EXPECT_STREQ(c[0][0].c_str(), "a");
  EXPECT_STREQ(c[0][1].c_str(), "b");
  ASSERT_EQ(c[1].size(), 1);
  EXPECT_STREQ(c[1][0].c_str(), "o'b");
  EXPECT_EQ(fake.bound(read), std::vector<std::string>{"t"});
}

// The ids of the tree are read back from the file: each is bound as an
// integer, a cell that is no integer is no id.
TEST_F(MetaTest, HiveNodesDeletedByBoundIds) {
  // The node type is a literal in the text, while schema and table name are bound, so a name
  // containing quotes cannot alter the condition.
  const std::string select =
      "select id from `s`.`DRAVEX_HIVE` where node_type='table' and schema_name=?1 and "
      "table_name=?2";
  EXPECT_FALSE(fake.deleteTableFromHive("s.t"));  // no tree
  EXPECT_TRUE(fake.log.empty());
  fake.existing = {"s.DRAVEX_HIVE"};
  // The tree exists but the query has no prepared reply and yields no rows. The select is still
  // sent, unlike in the call before.
  EXPECT_FALSE(fake.deleteTableFromHive("s.t"));  // no rows
  EXPECT_EQ(fake.work(), std::vector<std::string>{select});
  EXPECT_EQ(fake.bound(select), (std::vector<std::string>{"s", "t"}));
  fake.log.clear();
  // A text cell and a null cell both give no id, so the result is false and no delete follows the
  // select.
  fake.answer(select, rowsReply({variantVector({KivVariant("0) or (1=1")}), variantVector({KivVariant()})}));
  EXPECT_FALSE(fake.deleteTableFromHive("s.t"));  // no ids
  EXPECT_EQ(fake.work(), std::vector<std::string>{select});
  fake.log.clear();
  fake.bindings.clear();
  // The text cell stands between two good ids to show that it is skipped without ending the read.
  fake.answer(select, rowsReply({variantVector({KivVariant(int64_t(5000000000LL))}),
                                 variantVector({KivVariant("0) or (1=1")}), variantVector({KivVariant(int64_t(7))})}));
  EXPECT_TRUE(fake.deleteTableFromHive("s.t"));
  const std::string byId = "delete from `s`.`DRAVEX_HIVE` where id=?1";
  const std::string byParent = "delete from `s`.`DRAVEX_HIVE` where parent_id=?1";
  // The nodes themselves go first, for all ids, then the rows whose parent they were. Two ids
  // therefore make four deletes.
  EXPECT_EQ(fake.work(), (std::vector<std::string>{select, byId, byId, byParent, byParent}));
  // Every value in order; the ids as 64-bit integers.
  const std::vector<Binding> bound = {{select, 0, KV_String, "s"},          {select, 1, KV_String, "t"},
                                      {byId, 0, KV_Int, "5000000000"},      {byId, 0, KV_Int, "7"},
                                      {byParent, 0, KV_Int, "5000000000"}, {byParent, 0, KV_Int, "7"}};
  EXPECT_EQ(fake.bindings, bound);
  // A bare name's schema is the empty text.
  fake.existing = {"DRAVEX_HIVE"};
  // Both the tree's name and the bound schema depend on the qualifier: without one, the tree is
  // DRAVEX_HIVE and the schema value is an empty text, not a null.
  fake.deleteTableFromHive("t");
  EXPECT_EQ(fake.bound("select id from `DRAVEX_HIVE` where node_type='table' and schema_name=?1 and table_name=?2"),
            (std::vector<std::string>{"", "t"}));
}

// A session without changes enabled refuses with the one message, no
// back-end text after it, and changes nothing.
TEST_F(MetaTest, WritersRefusedByTheSession) {
  struct Case {
    const char* name;
    std::function<bool(MetaFake&)> run;
  };
  const std::string hive = "select id from `DRAVEX_HIVE` where node_type='table' and schema_name=?1 and table_name=?2";
  const Case cases[] = {
      {"deleteTableFromHive", [](MetaFake& f) { return f.deleteTableFromHive("t"); }},
      {"setDravexColumnTypes",
       [](MetaFake& f) { return f.setDravexColumnTypes("t", fields({field("m", KV_Chemical)})); }},
      {"setDravexUniqueConstraints",
       [](MetaFake& f) { return f.setDravexUniqueConstraints("t", fields({field("u", KV_String, FIELD_UNIQUE)})); }},
  };
  for (const Case& c : cases) {
    MetaFake f;
    f.writable = false;
    // A leftover back-end text is planted here; if the refusal appended it to its message, the
    // exact comparison below would fail.
    f.lastErrorText = "not an error";
    f.existing = {"DRAVEX_HIVE", "DRAVEX_COLUMNS", "DRAVEX_CONSTRAINTS"};
    // The tree needs one matching row. Without an id, deleteTableFromHive would return false
    // before reaching a delete, and no refusal would be reported.
    f.answer(hive, rowsReply({variantVector({KivVariant(int64_t(4))})}));
    std::string e = errorsReported([&] { EXPECT_FALSE(c.run(f)) << c.name; });
    // The whole output is compared, so a second message or any added text fails the test as well.
    EXPECT_EQ(e, " Error> [4883] No changes enabled in the session\n") << c.name;
    // Lookups are allowed in a session without changes enabled; statements that begin with
    // anything but select are not.
    for (const std::string& s : f.work())
      EXPECT_TRUE(s.rfind("select", 0) == 0) << c.name << ": " << s;
  }
}

TEST_F(MetaTest, CreatedTableRecordsItsKinds) {
  fake.existing = {"DRAVEX_COLUMNS"};
  // The last argument selects "if not exists": 1 adds it to the create statement, and 0 in the
  // second call below leaves it out.
  ASSERT_TRUE(fake.createDravexTable("t", fields({SqlField::primary("molid"), field("mol", KV_Chemical)}), 1));
  std::vector<std::string> w = fake.work();
  // The statements are the create, the lookup and one insert for mol. The primary key molid is a
  // plain integer and gets no kind row.
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0], "create table if not exists `t` ( `molid` INTEGER primary key autoincrement, `mol` MEDIUMBLOB )");
  EXPECT_EQ(w[2], "insert into `DRAVEX_COLUMNS` (`table_name`,`column_name`,`variant_type`) values (t,mol,6)");
  fake.log.clear();
  fake.fail("create table `u` ( `mol` MEDIUMBLOB )");
  errorsReported([&] { EXPECT_FALSE(fake.createDravexTable("u", fields({field("mol", KV_Chemical)}), 0)); });
  // The failed create is the single statement sent: kinds are not recorded for a table that was
  // not made.
  EXPECT_EQ(fake.work().size(), 1u);
}

TEST_F(MetaTest, VersionStatements) {
  // The platform is declared before the session that points to it, so it is destroyed after it.
  sqlfake::FakePlatform withVersion;
  withVersion.hasVersionFunction = true;
  MetaFake v;
  v.platform = &withVersion;
  const std::string text = "select dravex_version () from (select null) T";
  v.answer(text, rowsReply({variantVector({KivVariant("1.9.81")})}));
  EXPECT_STREQ(v.getDravexVersion().c_str(), "1.9.81");
  EXPECT_EQ(v.log, std::vector<std::string>{text});
  // The same statement now fails, and the failure is answered with a null version instead of the
  // earlier one.
  v.fail(text);
  errorsReported([&] { EXPECT_TRUE(v.getDravexVersion().isNull()); });
  // A platform without the function sends nothing.
  EXPECT_TRUE(fake.getDravexVersion().isNull());
  EXPECT_TRUE(fake.log.empty());
  // dravexVersion() sends a shorter statement than getDravexVersion() and does so even on this
  // platform, which is not marked as having the function.
  fake.answer("select dravex_version()", rowsReply({variantVector({KivVariant("1.9.9")})}));
  EXPECT_STREQ(fake.dravexVersion().c_str(), "1.9.9");
}

TEST_F(MetaTest, VersionsCompareAsTexts) {
  struct Case {
    const char* version;  // null: the function answers nothing
    const char* required;
    bool ok;
  };
  // Characters are compared from the left. "1.9.9" passes against "1.9.81" because 9 is above 8 at
  // the fifth character; "1.10.0" fails because 1 is below 9 at the third; "1.9.8" fails as a
  // shorter beginning of the required text.
  const Case cases[] = {
      {"1.9.9", "1.9.81", true}, {"1.10.0", "1.9.81", false}, {"1.9.81", "1.9.81", true}, {"1.9.8", "1.9.81", false},
      {"2", "1.9.81", true},     {"1.9.81a", "1.9.81", true}, {nullptr, "1.8.0", false},
  };
  for (const Case& c : cases) {
    // Replies last between cases, so without this the case with a null version would receive the
    // version of the case before it.
    fake.replies.clear();
    if (c.version) fake.answer("select dravex_version()", rowsReply({variantVector({KivVariant(c.version)})}));
    // The second argument silences the message but not the verdict: both calls must give the same
    // answer.
    std::string quiet = errorsReported([&] { EXPECT_EQ(fake.checkDravexVersion(c.required, true), c.ok); });
    EXPECT_EQ(quiet, "") << c.required;
    std::string loud = errorsReported([&] { EXPECT_EQ(fake.checkDravexVersion(c.required, false), c.ok); });
    // A missing version appears in the message as an empty pair of quotes.
    const std::string message = std::string("You're running '") + (c.version ? c.version : "") + "' Dravex version. '" +
                                c.required + "' or higher is required for this operation";
    EXPECT_EQ(loud, c.ok ? std::string() : " Error> " + message + "\n") << c.required;
  }
}

}  // namespace vksql_meta_test
