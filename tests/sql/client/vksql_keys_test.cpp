// Tests of the chemical key tables on the recording fake: the catalogue,
// the texts that fill and empty companion tables, the prepared statements
// per kind, index names, the slices of a rebuild, the 3D key statements,
// the refusals, and the list of chemical tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/vkshell.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlkeys.h"
#include "sql/client/vksqlquery.h"
#include "sql/client/vksqlschema.h"
#include "tests/base/values/testvalues.h"
#include "tests/engine/testshell.h"
#include "tests/sql/client/sqlfake.h"

namespace vksql_keys_test {

using testvalues::strOrNull;
using sqlfake::rowsReply;

// A fake that knows which tables exist and answers the format version.
class KeysFake : public sqlfake::FakeSession {
 public:
  // The tests below run statements that make, fill and drop tables, so the session starts out
  // writable.
  KeysFake() { writable = true; }
  // Answers from the set `existing` without sending a statement, so the check leaves no trace in
  // the log. Creating or dropping a table through the session does not change the set: a test
  // states beforehand which tables are there, and they stay there for the whole run.
  bool tableExists(const KivString& t) override { return existing.count(t.c_str()) > 0; }
  // Registers the reply to the version query. A later call for the same text takes the place of
  // the earlier one, which the loops that set one version after another rely on. Without a call,
  // or after `replies.clear()`, the session has no version to go by.
  void setVersion(const char* v) { answer("select dravex_version()", rowsReply({row(v)})); }
  // One result row with a single column, the shape of the answers to the version, Max and Min
  // queries.
  static KivVariantVector row(const KivVariant& v) {
    KivVariantVector r(0);
    r.append(v);
    return r;
  }
  // The statements that reached the session without the transaction
  // statements around them and the version query.
  std::vector<std::string> work() const {
    // The version query is taken out so that the expected lists do not depend on when the version
    // is asked. A test that counts those queries has to read `log` instead.
    std::vector<std::string> w = FakeSession::work();
    w.erase(std::remove(w.begin(), w.end(), "select dravex_version()"), w.end());
    return w;
  }
  // Full table names as the session asks for them, companion suffix included, such as `t_key`. The
  // match is exact.
  std::set<std::string> existing;
};

// Finds the catalogue row of one key bit by walking to the end row, whose bit is 0. Asking for 0
// or for a bit without a row gives a stand-alone row with no suffix, which the tests use to see
// how the session treats a kind that has no companion table.
const S_DRAVEX_KEY_TABLE& rowOf(unsigned bit) {
  for (const S_DRAVEX_KEY_TABLE* r = DraVexKeyTables; r->bit; ++r)
    if (r->bit == bit) return *r;
  // Static because the function returns a reference, which must stay valid after the call.
  static const S_DRAVEX_KEY_TABLE none = {static_cast<DravexKeyBit>(0), nullptr, nullptr, nullptr, 0};
  return none;
}

// Each test gets a fresh fake, but inside one test its log, replies and existing tables carry over
// from case to case. The loops therefore clear or replace whatever would spill into the next case.
class KeysTest : public testshell::ShellOutputTest {
 protected:
  KeysFake fake;
};

// The order of the rows is part of the contract, since statements for a mask are made in this
// order and not by the value of the bits: 0x20 stands before 0x4, and 0x8 before 0x200. A row
// inserted or moved changes the expected texts of the tests further down.
TEST_F(KeysTest, CatalogueInOrder) {
  const unsigned bits[] = {0x1, 0x2, 0x20, 0x4, 0x8, 0x200, 0x400};
  const char* suffixes[] = {"_key", "_keysim", "_keytr", "_ukey", "_key3d", "_fullts", "_conf"};
  int i = 0;
  for (const S_DRAVEX_KEY_TABLE* r = DraVexKeyTables; r->bit; ++r, ++i) {
    // Stops before `bits` and `suffixes` are read past their end when the catalogue grows. The
    // check of `i` after the loop catches a catalogue that became shorter.
    ASSERT_LT(i, 7);
    EXPECT_EQ(r->bit, bits[i]);
    EXPECT_STREQ(r->suffix, suffixes[i]);
    EXPECT_EQ(r->fullText != 0, r->bit == 0x200) << r->suffix;
  }
  EXPECT_EQ(i, 7);
  EXPECT_STREQ(rowOf(0x200).idColumn, "docid");
  EXPECT_STREQ(rowOf(0x400).idColumn, "id");
  EXPECT_STREQ(rowOf(0x8).title, "3D keys");
}

// The base text has no condition. Its users append one: a range of ids, a list of ids, or `=?` in
// a prepared statement. A table name with a schema is quoted in two parts, and a backtick inside a
// column name is doubled. Where the id column is not called as the companion table's, an alias is
// added, as in `guid` as `molid`.
TEST_F(KeysTest, KeyQueryBaseTexts) {
  struct Case {
    unsigned bit;
    const char* version;  // null: no version function
    const char* table;
    const char* id;
    const char* mol;
    const char* expected;
  };
  const Case cases[] = {
      {0x1, nullptr, "t", "molid", "mol", "insert into `t_key` select `molid`, fp(`mol`,'sss') as molkey from `t`"},
      {0x2, nullptr, "s.t", "molid", "m`x",
       "insert into `s`.`t_keysim` select `molid`, fp(`m``x`,'sim') as molkey "
       "from `s`.`t`"},
      {0x20, nullptr, "t", "guid", "mol",
       "insert into `t_keytr` select `guid` as `molid`, fp(`mol`,'triplet') as "
       "molkey from `t`"},
      {0x4, "1.9.4", "t", "molid", "mol", "insert into `t_ukey` select `molid`, uniquekey(`mol`) as molkey from `t`"},
      {0x4, "1.9.5", "t", "molid", "mol",
       "insert into `t_ukey` select `molid`, uniquekey(`mol`) as molkey, "
       "uniquekey(`mol`,'nostereo') as molkeyns from `t`"},
      {0x4, "1.9.9", "t", "molid", "mol",
       "insert into `t_ukey` select `molid`, uniquekey(`mol`) as molkey, "
       "uniquekey(`mol`,'nostereo') as molkeyns, uniquekey(`mol`,'cistrans') as "
       "molkeyct from `t`"},
      // Compared as texts: 1.10 is below 1.9.5.
      {0x4, "1.10.0", "t", "molid", "mol", "insert into `t_ukey` select `molid`, uniquekey(`mol`) as molkey from `t`"},
      // The 3D table's molid column takes the id; the key its generator.
      {0x8, nullptr, "t", "molid", "mol",
       "insert into `t_key3d` select `molid`, `molid`, fp3d(`mol`) as molkey "
       "from `t`"},
      {0x400, nullptr, "t", "molid", "mol", "insert into `t_conf` select `molid` as `id` from `t`"},
      {0x200, nullptr, "t", "molid", "mol", "insert into `t_fullts` select `molid` as `docid` from `t`"},
      // The catalogue's end names no companion table.
      {0, nullptr, "t", "molid", "mol", "<null>"},
  };
  for (const Case& c : cases) {
    // Drops the version of the case before, so that a case with a null version really runs without
    // one.
    fake.replies.clear();
    if (c.version) fake.setVersion(c.version);
    EXPECT_EQ(strOrNull(fake.makeKeyQueryBase(c.table, rowOf(c.bit), c.id, c.mol)), c.expected)
        << c.bit << " " << (c.version ? c.version : "-");
  }
}

// Checks that columns, generators and indexes of the unique keys grow together with the format
// version. They are parallel lists: entry i of each belongs to the same column, so a new column
// needs an entry in all three.
TEST_F(KeysTest, KeyKindsFollowTheFormatVersion) {
  struct Case {
    const char* version;
    std::vector<std::string> columns;
  };
  // Versions are compared as texts, character by character. 1.9.80 is above 1.9.5 because '8' is
  // above '5', but just below 1.9.81, where the third column starts. By the same rule 1.9.9 in the
  // test above is past 1.9.81 and has all three columns.
  const Case cases[] = {
      {"1.9.4", {"molkey"}},
      {"1.9.5", {"molkey", "molkeyns"}},
      {"1.9.80", {"molkey", "molkeyns"}},
      {"1.9.81", {"molkey", "molkeyns", "molkeyct"}},
  };
  for (const Case& c : cases) {
    fake.setVersion(c.version);
    SqlFieldVector fields = fake.dravexKeyFields(DravexKeyUnique);
    GVector<SqlIndex> indexes = fake.dravexKeyIndexes(DravexKeyUnique);
    // Fatal on a mismatch, because the loop below indexes both vectors by the expected count.
    ASSERT_EQ(fields.size(), int(c.columns.size())) << c.version;
    ASSERT_EQ(indexes.size(), int(c.columns.size())) << c.version;
    EXPECT_EQ(fake.dravexKeyFieldGenerators(DravexKeyUnique).size(), int(c.columns.size())) << c.version;
    for (size_t i = 0; i < c.columns.size(); ++i) {
      EXPECT_EQ(strOrNull(fields[i].name), c.columns[i]) << c.version;
      EXPECT_EQ(fields[i].type, KV_String);
      EXPECT_EQ(fields[i].flags, FIELD_FIXED_BINARY | FIELD_BINARY);
      EXPECT_EQ(indexes[i].type, IndexPlain);
      EXPECT_EQ(strOrNull(indexes[i].columns[0]), c.columns[i]);
      // The index descriptions leave name and table open, since they are the same for every
      // chemical table. `createKeyIndexes` supplies both from the companion table it works on.
      EXPECT_TRUE(indexes[i].name.isNull());
      EXPECT_TRUE(indexes[i].table.isEmpty());
    }
  }
  // The fingerprint kinds: one fixed 192-byte bit vector; no indexes.
  for (DravexKeyBit bit : {DravexKeySss, DravexKeySim, DravexKeyTriplet}) {
    SqlFieldVector f = fake.dravexKeyFields(bit);
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0].type, KV_LVector);
    EXPECT_EQ(f[0].length, 192);
    EXPECT_EQ(f[0].flags, FIELD_FIXED_BINARY);
    EXPECT_TRUE(fake.dravexKeyIndexes(bit).isEmpty());
  }
  for (DravexKeyBit bit : {DravexKeyFulltext, DravexKeyConf, DravexKeyBinary}) {
    EXPECT_TRUE(fake.dravexKeyFields(bit).isEmpty()) << bit;
    EXPECT_TRUE(fake.dravexKeyFieldGenerators(bit).isEmpty()) << bit;
  }
}

// Each selected kind gives one statement with a single `?` for the id of the chemical row. The
// mask 0x207 is 0x200 + 0x4 + 0x2 + 0x1, so three kinds remain once the full-text row is skipped.
// No version is set here, which is why the unique keys have the one column `molkey`.
TEST_F(KeysTest, PreparedInsertsAndDeletesPerKind) {
  struct Case {
    const char* name;
    unsigned mask;
    bool conformations;  // the table has a conformation table
    std::vector<std::string> inserts;
    std::vector<std::string> deletes;
  };
  const std::string where = " from `t` where `molid`=?";
  const std::string key = "insert into `t_key` select `molid`, fp(`mol`,'sss') as molkey" + where;
  const std::string key3d = "insert into `t_key3d` select `molid`, `molid`, fp3d(`mol`) as molkey" + where;
  // With conformations a chemical row has one 3D key per conformation. The key row takes its id
  // from the conformation, `tc.id`, and keeps the chemical row's id in `molid`. Columns are
  // qualified because both joined tables have a `molid`.
  const std::string key3dConf =
      "insert into `t_key3d` (id,molid,molkey) select tc.id,t.molid,fp3d(t.`mol`,tc.conf,t.molid) as molkey from "
      "`t` as t inner join `t_conf` as tc on (t.molid=tc.molid)  where t.`molid`=?";
  const Case cases[] = {
      // The full-text row is skipped; the rest in catalogue order.
      {"0x207",
       0x207,
       false,
       {key, "insert into `t_keysim` select `molid`, fp(`mol`,'sim') as molkey" + where,
        "insert into `t_ukey` select `molid`, uniquekey(`mol`) as molkey" + where},
       {"delete from `t_key` where `molid`=?", "delete from `t_keysim` where `molid`=?",
        "delete from `t_ukey` where `molid`=?"}},
      // Conformations have no generated keys to insert; their rows go by
      // the chemical row's id in their molid column.
      {"conformations",
       0x401,
       false,
       {key},
       {"delete from `t_key` where `molid`=?", "delete from `t_conf` where `molid`=?"}},
      {"3D keys without conformations", 0x8, false, {key3d}, {"delete from `t_key3d` where `molid`=?"}},
      {"3D keys of conformations",
       0x408,
       true,
       {key3dConf},
       {"delete from `t_key3d` where `molid`=?", "delete from `t_conf` where `molid`=?"}},
  };
  for (const Case& c : cases) {
    fake.log.clear();
    // The set is replaced as a whole, so the conformation table of one case is not still there in
    // the next.
    fake.existing = c.conformations ? std::set<std::string>{"t_conf"} : std::set<std::string>{};
    GVector<URefPointer<VekSqlQuery>> queries(0);
    ASSERT_TRUE(fake.makeInsertKeyPreparedQueries(queries, "t", c.mask, "molid", "mol")) << c.name;
    EXPECT_EQ(queries.size(), int(c.inserts.size())) << c.name;
    EXPECT_EQ(fake.work(), c.inserts) << c.name;
    fake.log.clear();
    // The vector still holds the insert queries at this point. The size expected afterwards is
    // that of the deletes alone, so the method has to replace the contents and not append to them.
    ASSERT_TRUE(fake.makeDeleteKeyPreparedQueries(queries, "t", c.mask)) << c.name;
    EXPECT_EQ(queries.size(), int(c.deletes.size())) << c.name;
    EXPECT_EQ(fake.work(), c.deletes) << c.name;
  }
  // A failing prepare stops the loop; the queries made so far stay.
  fake.log.clear();
  GVector<URefPointer<VekSqlQuery>> queries(0);
  fake.fail("delete from `t_keysim` where `molid`=?");
  // The mask asks for three kinds and the second one fails. The failing statement is in the log
  // because it did reach the session, but it adds no query, and the delete for `t_ukey` is not
  // tried.
  errorsReported([&] { EXPECT_FALSE(fake.makeDeleteKeyPreparedQueries(queries, "t", 0x7)); });
  EXPECT_EQ(queries.size(), 1);
  EXPECT_EQ(fake.work(), (std::vector<std::string>{"delete from `t_key` where `molid`=?",
                                                    "delete from `t_keysim` where `molid`=?"}));
}

// An index name is the companion table's name with the schema's dot turned into an underscore,
// then `_idx` and the column's position counted from 1. For `s.t` and the second column this gives
// `s_t_ukey_idx2`, while the table itself stays quoted as `s`.`t_ukey`.
TEST_F(KeysTest, IndexesAreNamedAfterTheCompanionTable) {
  fake.setVersion("1.9.81");
  ASSERT_TRUE(fake.createKeyIndexes("s.t", rowOf(0x4)));
  const std::vector<std::string> expected = {"create index `s_t_ukey_idx1` on `s`.`t_ukey` (`molkey`)",
                                             "create index `s_t_ukey_idx2` on `s`.`t_ukey` (`molkeyns`)",
                                             "create index `s_t_ukey_idx3` on `s`.`t_ukey` (`molkeyct`)"};
  EXPECT_EQ(fake.work(), expected);
  fake.log.clear();
  EXPECT_TRUE(fake.createKeyIndexes("t", rowOf(0x1)));  // no indexes
  EXPECT_TRUE(fake.work().empty());
  // The second of three indexes fails, so two statements are logged and the third index is not
  // attempted.
  fake.fail("create index `t_ukey_idx2` on `t_ukey` (`molkeyns`)");
  errorsReported([&] { EXPECT_FALSE(fake.createKeyIndexes("t", rowOf(0x4))); });
  EXPECT_EQ(fake.work().size(), 2u);
}

TEST_F(KeysTest, TablesPresentDroppedAndMade) {
  fake.existing = {"t_key", "t_conf", "u_key"};
  // The mask is gathered from the companion tables found: 0x1 for `t_key` plus 0x400 for `t_conf`.
  // `u_key` belongs to another table and adds nothing.
  EXPECT_EQ(fake.availableDravexKeysFor("t"), 0x401u);
  EXPECT_EQ(fake.availableDravexKeysFor("v"), 0u);
  EXPECT_TRUE(fake.dropKeyTables("t", 0));
  // Looks at the raw log: an empty mask does not even open a transaction.
  EXPECT_TRUE(fake.log.empty());
  fake.fail("drop table `t_keysim`");
  // The drops go by the mask and not by what exists: `t_keysim` is not in `existing`, yet its drop
  // is sent. After the failure the remaining kinds of the mask, 0x4 and 0x400, are left alone.
  errorsReported([&] { EXPECT_FALSE(fake.dropKeyTables("t", 0x407)); });
  const std::vector<std::string> dropped = {"drop table `t_key`", "drop table `t_keysim`"};
  EXPECT_EQ(fake.work(), dropped);
  // Kinds without key columns make no table and leave theirs alone.
  for (unsigned bit : {0x200u, 0x400u}) {
    fake.log.clear();
    EXPECT_FALSE(fake.createKeyTable("t", rowOf(bit))) << bit;
    EXPECT_TRUE(fake.work().empty()) << bit;
  }
  fake.log.clear();
  EXPECT_FALSE(fake.createKeyTable("t", rowOf(0)));
  EXPECT_TRUE(fake.createKeyTable("t", rowOf(0x1)));
  const std::vector<std::string> made = fake.work();
  // Only the first two statements are pinned down here. What may follow them is left to the
  // rebuild tests, which compare whole lists.
  ASSERT_GE(made.size(), 2u);
  EXPECT_EQ(made[0], "drop table if exists `t_key`");
  EXPECT_EQ(made[1], "create table `t_key` ( `molid` INTEGER primary key autoincrement, `molkey` VARBINARY(192) )");
  // The 3D kind keys its rows by id: its own columns hold molid.
  fake.log.clear();
  EXPECT_TRUE(fake.createKeyTable("t", rowOf(0x8)));
  ASSERT_GE(fake.work().size(), 2u);
  EXPECT_EQ(fake.work()[1],
            "create table `t_key3d` ( `id` INTEGER primary key autoincrement, `molid` INTEGER, `molkey` MEDIUMTEXT )");
}

TEST_F(KeysTest, RebuildOfAnIdListRunsSlicesOfAThousand) {
  NumVector<int> ids(2500);
  // Even ids with gaps, so that a range of ids could not pass for the list. Entry 999 is 2008 and
  // entry 1000 is 2010, which gives the bounds of the first two slices; the last entry, 2499, is
  // 5008.
  for (int i = 0; i < 2500; ++i) ids.r(i) = 10 + 2 * i;
  fake.existing = {"t_key"};
  // Given a list, the rebuild adds to the table that is there. Although the first id is 0, the
  // table is not dropped and made anew, and the largest id is not asked for: the three inserts are
  // all the work.
  ASSERT_TRUE(fake.rebuildDravexKeys("t", "mol", 0x1, 0, ids));
  const std::vector<std::string> w = fake.work();
  ASSERT_EQ(w.size(), 3u);
  const std::string head = "insert into `t_key` select `molid`, fp(`mol`,'sss') as molkey from `t` where `molid` in (";
  const int firsts[] = {10, 2010, 4010}, lasts[] = {2008, 4008, 5008}, sizes[] = {1000, 1000, 500};
  for (int s = 0; s < 3; ++s) {
    ASSERT_EQ(w[s].rfind(head, 0), 0u) << w[s].substr(0, 200);
    // What follows the head, without the closing parenthesis. The number of ids is then one more
    // than the number of commas.
    const std::string list = w[s].substr(head.size(), w[s].size() - head.size() - 1);
    EXPECT_EQ(std::count(list.begin(), list.end(), ',') + 1, sizes[s]) << s;
    EXPECT_EQ(list.substr(0, list.find(',')), std::to_string(firsts[s])) << s;
    EXPECT_EQ(list.substr(list.rfind(',') + 1), std::to_string(lasts[s])) << s;
  }
  // The slices run in one writable transaction.
  ASSERT_GE(fake.log.size(), 4u);
  // Read from the raw log, because `work()` leaves out the transaction statements. The commit
  // comes directly after the last slice.
  EXPECT_EQ(fake.log[fake.log.size() - 2].rfind("insert into", 0), 0u);
  EXPECT_EQ(fake.log.back(), "commit");
  EXPECT_NE(std::find(fake.log.begin(), fake.log.end(), "begin"), fake.log.end());
}

// The expected texts fit a slice of a hundredth of the largest id, but at least 1000 ids. A
// maximum of 1200 gives slices of 1000 and one of 300050 gives 3000. For 2147484500 the slice is
// over 21 million, so the 1501 ids of the last case go in a single statement.
TEST_F(KeysTest, RebuildRanges) {
  struct Case {
    const char* name;
    unsigned mask;
    int firstId;
    bool list;  // an empty id list
    long long max;
    std::vector<std::string> work;
  };
  const std::string key = "insert into `t_key` select `molid`, fp(`mol`,'sss') as molkey from `t`";
  const std::string max = "select Max(`molid`) from `t`";
  std::vector<std::string> longRange = {max};
  // Builds 101 slices: 1 to 3000, 3001 to 6000 and so on. The last one starts at 300001 and is cut
  // at the maximum, 300050.
  for (int a = 1; a <= 300001; a += 3000)
    longRange.push_back(key + " where `molid` >= " + std::to_string(a) + " and `molid` <= " +
                        std::to_string(a == 300001 ? 300050 : a + 2999));
  const Case cases[] = {
      {"mask 0", 0, 0, false, 10, {}},
      {"empty list", 0x1, 0, true, 10, {}},
      {"incremental from 5",
       0x1,
       5,
       false,
       1200,
       {max, key + " where `molid` >= 5 and `molid` <= 1004", key + " where `molid` >= 1005 and `molid` <= 1200"}},
      // A hundredth of a long range is the slice; the last one is short.
      {"long range", 0x1, 1, false, 300050, longRange},
      // Ids beyond 32 bits are named as they are.
      {"beyond 32 bits",
       0x1,
       2147483000,
       false,
       2147484500,
       {max, key + " where `molid` >= 2147483000 and `molid` <= 2147484500"}},
  };
  for (const Case& c : cases) {
    fake.log.clear();
    fake.answer(max, rowsReply({KeysFake::row(KivVariant(int64_t(c.max)))}));
    // A first id above 0 means an incremental run, which needs its companion table to be there
    // already.
    fake.existing = {"t_key"};
    NumVector<int> ids;
    // A null vector and an empty one differ. Null means that no list was given and the range
    // applies; an empty list names no rows, so the rebuild succeeds without a single statement,
    // not even the one for the largest id.
    if (c.list) ids = NumVector<int>(0);
    EXPECT_TRUE(fake.rebuildDravexKeys("t", "mol", c.mask, c.firstId, ids)) << c.name;
    EXPECT_EQ(fake.work(), c.work) << c.name;
  }
}

// A rebuild asks the format version once, when a step needs it, however
// many columns of newer formats it builds; a version asked after it is
// read again.
TEST_F(KeysTest, RebuildAsksTheFormatVersionOnce) {
  struct Case {
    const char* name;
    unsigned mask;
    int asked;           // version queries of the rebuild
    const char* unique;  // the unique-key table made, "" when none
  };
  // In the last mask, 0x100 + 0x4 + 0x1, both the conversion and the unique keys depend on the
  // version, and still one query has to serve the two steps.
  const Case cases[] = {
      {"fingerprints only", 0x1, 0, ""},
      {"unique keys", 0x4, 1,
       "create table `t_ukey` ( `molid` INTEGER primary key autoincrement, `molkey` MEDIUMTEXT, `molkeyns` "
       "MEDIUMTEXT, `molkeyct` MEDIUMTEXT )"},
      {"binary conversion and unique keys", 0x105, 1,
       "create table `t_ukey` ( `molid` INTEGER primary key autoincrement, `molkey` MEDIUMTEXT, `molkeyns` "
       "MEDIUMTEXT, `molkeyct` MEDIUMTEXT )"},
  };
  const std::string version = "select dravex_version()";
  for (const Case& c : cases) {
    fake.log.clear();
    fake.replies.clear();
    fake.setVersion("1.9.81");
    fake.answer("select Max(`molid`) from `t`", rowsReply({KeysFake::row(KivVariant(int64_t(10)))}));
    ASSERT_TRUE(fake.rebuildDravexKeys("t", "mol", c.mask, 0, NumVector<int>())) << c.name;
    // Counted in the raw log, since `work()` removes exactly this query.
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), version), c.asked) << c.name;
    const std::vector<std::string> w = fake.work();
    // For the case without a unique-key table this counts empty statements, of which there must be
    // none.
    EXPECT_EQ(std::count(w.begin(), w.end(), std::string(c.unique)), *c.unique ? 1 : 0) << c.name;
    if (*c.unique) {
      // All three columns filled and indexed.
      EXPECT_NE(
          std::find(w.begin(), w.end(),
                    "insert into `t_ukey` select `molid`, uniquekey(`mol`) as molkey, uniquekey(`mol`,'nostereo') "
                    "as molkeyns, uniquekey(`mol`,'cistrans') as molkeyct from `t` where `molid` >= 0 and "
                    "`molid` <= 10"),
          w.end())
          << c.name;
      EXPECT_NE(std::find(w.begin(), w.end(), "create index `t_ukey_idx3` on `t_ukey` (`molkeyct`)"), w.end())
          << c.name;
    }
  }
  fake.log.clear();
  // The version is changed after the last rebuild. An answer kept beyond the rebuild would still
  // give 1.9.81 here.
  fake.setVersion("1.9.4");
  EXPECT_STREQ(fake.dravexVersion().c_str(), "1.9.4");
  // The whole raw log is compared, so this also shows that asking the version opens no
  // transaction.
  EXPECT_EQ(fake.log, std::vector<std::string>{version});
}

// Starting at id 1 the rebuild may not make tables, as a new one would lack the keys of the rows
// before that id. The missing `t_keysim` is reported and the answer is false, yet the other kind
// in the mask is still filled, and no statement names the missing table.
TEST_F(KeysTest, IncrementalRebuildNeedsTheCompanionTables) {
  fake.existing = {"t_key"};
  fake.answer("select Max(`molid`) from `t`", rowsReply({KeysFake::row(KivVariant(int64_t(3)))}));
  std::string e = errorsReported([&] { EXPECT_FALSE(fake.rebuildDravexKeys("t", "mol", 0x3, 1, NumVector<int>())); });
  EXPECT_NE(e.find("Dravex error (Fake:): Dravex key table t_keysim does not exist"), std::string::npos) << e;
  for (const std::string& s : fake.work()) EXPECT_EQ(s.find("t_keysim"), std::string::npos) << s;
  EXPECT_EQ(fake.work().back(),
            "insert into `t_key` select `molid`, fp(`mol`,'sss') as molkey from `t` where "
            "`molid` >= 1 and `molid` <= 3");
}

TEST_F(KeysTest, BinaryConversionFromVersionOneEight) {
  struct Case {
    const char* version;
    bool converts;
  };
  // Again a comparison of texts: 1.10.0 counts as older than 1.8 because '1' is below '8'. An
  // unknown version does not convert either. In those cases the rebuild still succeeds, having
  // asked only for the largest id.
  const Case cases[] = {{"1.8.0", true}, {"1.9.81", true}, {"1.7.9", false}, {"1.10.0", false}, {nullptr, false}};
  for (const Case& c : cases) {
    fake.log.clear();
    fake.replies.clear();
    if (c.version) fake.setVersion(c.version);
    fake.answer("select Max(`molid`) from `t`", rowsReply({KeysFake::row(KivVariant(int64_t(150)))}));
    ASSERT_TRUE(fake.rebuildDravexKeys("t", "structure", 0x100, 0, NumVector<int>())) << c.version;
    std::vector<std::string> w = fake.work();
    std::vector<std::string> expected = {"select Max(`molid`) from `t`"};
    // The conversion walks in smaller steps than the key inserts, 100 ids at a time. With a
    // maximum of 150 the ranges are 0 to 99 and 100 to 150, the second cut at the maximum.
    if (c.converts) {
      expected.push_back("update `t` set `structure`=bin2bin(`structure`) where `molid` >= 0 and `molid` <= 99");
      expected.push_back("update `t` set `structure`=bin2bin(`structure`) where `molid` >= 100 and `molid` <= 150");
    }
    EXPECT_EQ(w, expected) << (c.version ? c.version : "none");
  }
}

// The 3D step always starts from a new table: drop, create, fill, then index `molid`. It asks for
// the largest id a second time and for the smallest one, and walks from there. With 7 and 1500 the
// slices are 7 to 1006 and 1007 to 1500.
TEST_F(KeysTest, ThreeDimensionalKeys) {
  struct Case {
    const char* name;
    unsigned mask;
    bool conformations;  // the conformation table exists before the run
    std::vector<std::string> work;
  };
  const std::string max = "select Max(`molid`) from `t`";
  const std::string drop3d = "drop table if exists `t_key3d`";
  // A dropped table's recorded kinds go with it.
  const std::string kinds = "delete from `DRAVEX_COLUMNS` where table_name=?1";
  const std::string make3d =
      "create table `t_key3d` ( `id` INTEGER primary key autoincrement, `molid` INTEGER, `molkey` MEDIUMTEXT )";
  const std::string min = "select Min(`molid`) from `t`";
  const std::string joined =
      "insert into `t_key3d` (id,molid,molkey) select tc.id,t.molid,fp3d(t.`structure`,tc.conf,t.molid) as molkey "
      "from `t` as t inner join `t_conf` as tc on (t.molid=tc.molid)  where t.molid >= ";
  // Without conformations a chemical row has one 3D key, and its own id serves as the id of the
  // key row too.
  const std::string single =
      "insert into `t_key3d` (id,molid,molkey) select t.molid as id,t.molid,fp3d(t.`structure`) as molkey from `t` "
      "as t where t.molid >= ";
  const std::string index = "create index `t_key3d_molid` on `t_key3d` (`molid`)";
  const std::string conf[] = {
      "drop table if exists `t_conf`", kinds,
      "create table if not exists `t_conf` ( `id` INTEGER primary key autoincrement, `molid` INTEGER, `confid` "
      "INTEGER, `conf` MEDIUMTEXT, `energy` DOUBLE PRECISION )",
      "create index `i_t_confmolid` on `t_conf` (`molid`)"};
  const Case cases[] = {
      {"with conformations",
       0x8,
       true,
       {max, drop3d, kinds, make3d, max, min, joined + "7 and t.molid <= 1006", joined + "1007 and t.molid <= 1500",
        index}},
      {"without conformations",
       0x8,
       false,
       {max, drop3d, kinds, make3d, max, min, single + "7 and t.molid <= 1006", single + "1007 and t.molid <= 1500",
        index}},
      // The conformation step empties the table: no conformations to join.
      {"conformations made anew",
       0x408,
       true,
       {max, conf[0], conf[1], conf[2], conf[3], drop3d, kinds, make3d, max, min, single + "7 and t.molid <= 1006",
        single + "1007 and t.molid <= 1500", index}},
  };
  for (const Case& c : cases) {
    fake.log.clear();
    fake.existing = {"DRAVEX_COLUMNS"};
    // In the last case `t_conf` stays in the set even after its drop, as the fake does not follow
    // the statements. The plain form is expected there all the same, so the choice cannot rest on
    // `tableExists` alone.
    if (c.conformations) fake.existing.insert("t_conf");
    fake.answer(max, rowsReply({KeysFake::row(KivVariant(int64_t(1500)))}));
    fake.answer(min, rowsReply({KeysFake::row(KivVariant(int64_t(7)))}));
    // The first id does not apply: every row gets its keys.
    ASSERT_TRUE(fake.rebuildDravexKeys("t", "structure", c.mask, 300, NumVector<int>())) << c.name;
    EXPECT_EQ(fake.work(), c.work) << c.name;
  }
}

TEST_F(KeysTest, ConformationTableIsMadeEmpty) {
  fake.existing = {"DRAVEX_COLUMNS"};
  fake.answer("select Max(`molid`) from `t`", rowsReply({KeysFake::row(KivVariant(int64_t(5)))}));
  ASSERT_TRUE(fake.rebuildDravexKeys("t", "mol", 0x400, 0, NumVector<int>()));
  // No insert follows: the rebuild cannot compute conformations, it only provides the table for
  // them. The index name has its own form, `i_` plus table and column run together, and not the
  // `_idx1` of the key tables.
  const std::vector<std::string> expected = {
      "select Max(`molid`) from `t`", "drop table if exists `t_conf`",
      "delete from `DRAVEX_COLUMNS` where table_name=?1",
      "create table if not exists `t_conf` ( `id` INTEGER primary key autoincrement, `molid` INTEGER, `confid` "
      "INTEGER, `conf` MEDIUMTEXT, `energy` DOUBLE PRECISION )",
      "create index `i_t_confmolid` on `t_conf` (`molid`)"};
  EXPECT_EQ(fake.work(), expected);
}

// An interrupt ends the walk after its slice and every step after it; the
// rebuild answers false.
TEST_F(KeysTest, InterruptStopsTheRebuild) {
  struct Case {
    const char* name;
    unsigned mask;
    int firstId;
    std::vector<std::string> work;
  };
  const std::string max = "select Max(`molid`) from `t`";
  const std::string kinds = "delete from `DRAVEX_COLUMNS` where table_name=?1";
  // The largest id is 2500, so each walk would need several slices; the single slice in each list
  // shows where it stopped. In the second case the mask also asks for `t_keysim` and `t_ukey`, and
  // neither is touched.
  const Case cases[] = {
      {"binary conversion",
       0x101,
       1,
       {max, "update `t` set `mol`=bin2bin(`mol`) where `molid` >= 1 and `molid` <= 100"}},
      {"key kinds",
       0x7,
       1,
       {max, "insert into `t_key` select `molid`, fp(`mol`,'sss') as molkey from `t` where `molid` >= 1 and `molid` "
             "<= 1000"}},
      // A new table keeps its indexes: the run that completes it makes none.
      {"new key table",
       0x4,
       0,
       {max, "drop table if exists `t_ukey`", kinds,
        "create table `t_ukey` ( `molid` INTEGER primary key autoincrement, `molkey` MEDIUMTEXT )",
        "insert into `t_ukey` select `molid`, uniquekey(`mol`) as molkey from `t` where `molid` >= 0 and `molid` <= "
        "999",
        "create index `t_ukey_idx1` on `t_ukey` (`molkey`)"}},
      {"3D keys",
       0x8,
       0,
       {max, "drop table if exists `t_key3d`", kinds,
        "create table `t_key3d` ( `id` INTEGER primary key autoincrement, `molid` INTEGER, `molkey` MEDIUMTEXT )", max,
        "select Min(`molid`) from `t`",
        "insert into `t_key3d` (id,molid,molkey) select t.molid as id,t.molid,fp3d(t.`mol`) as molkey from `t` as t "
        "where t.molid >= 1 and t.molid <= 1000",
        "create index `t_key3d_molid` on `t_key3d` (`molid`)"}},
  };
  for (const Case& c : cases) {
    fake.log.clear();
    fake.replies.clear();
    // This version is new enough for the binary conversion and old enough to keep the unique keys
    // to one column.
    fake.setVersion("1.8.0");
    fake.existing = {"DRAVEX_COLUMNS", "t_key", "t_keysim", "t_ukey"};
    fake.answer(max, rowsReply({KeysFake::row(KivVariant(int64_t(2500)))}));
    fake.answer("select Min(`molid`) from `t`", rowsReply({KeysFake::row(KivVariant(int64_t(1)))}));
    // Set before the rebuild starts, and still the first slice runs, because the flag is looked at
    // after a slice and not before it. The rebuild then resets the flag itself, which is checked
    // below.
    sh->userInterrupt = 1;
    EXPECT_FALSE(fake.rebuildDravexKeys("t", "mol", c.mask, c.firstId, NumVector<int>())) << c.name;
    EXPECT_EQ(sh->userInterrupt, 0) << c.name;
    EXPECT_EQ(fake.work(), c.work) << c.name;
  }
}

// Page input changes no file: every writer refuses before any statement;
// reading stays open.
TEST_F(KeysTest, PageInputChangesNothing) {
  struct Case {
    const char* name;
    std::function<bool()> run;
  };
  // The captures are by reference, so the queries and the field list must outlive the loop that
  // runs the cases.
  GVector<URefPointer<VekSqlQuery>> queries(0);
  SqlFieldVector unique(0);
  SqlField u("u", KV_String, 0);
  u.flags = FIELD_UNIQUE;
  unique.append(u);
  const Case cases[] = {
      {"rebuildDravexKeys", [&] { return fake.rebuildDravexKeys("t", "mol", 0x1, 0, NumVector<int>()); }},
      {"createKeyTable", [&] { return fake.createKeyTable("t", rowOf(0x1)); }},
      {"dropKeyTables", [&] { return fake.dropKeyTables("t", 0x1); }},
      {"createKeyIndexes", [&] { return fake.createKeyIndexes("t", rowOf(0x4)); }},
      {"makeInsertKeyPreparedQueries",
       [&] { return fake.makeInsertKeyPreparedQueries(queries, "t", 0x1, "molid", "mol"); }},
      {"makeDeleteKeyPreparedQueries", [&] { return fake.makeDeleteKeyPreparedQueries(queries, "t", 0x1); }},
      {"deleteTableFromHive", [&] { return fake.deleteTableFromHive("t"); }},
      {"setDravexUniqueConstraints", [&] { return fake.setDravexUniqueConstraints("t", unique); }},
      {"createDravexTable", [&] { return fake.createDravexTable("u", unique, 0); }},
  };
  // Tables and a hive row are provided so that the writers would find something to work on. An
  // empty list of statements then comes from the refusal and not from a missing table.
  fake.existing = {"t_key", "DRAVEX_HIVE", "DRAVEX_CONSTRAINTS", "DRAVEX_COLUMNS"};
  fake.answer("select id from `DRAVEX_HIVE` where node_type='table' and schema_name=?1 and table_name=?2",
              rowsReply({KeysFake::row(KivVariant(int64_t(4)))}));
  for (const Case& c : cases) {
    fake.log.clear();
    // Switched on only around the call and off again before the checks, so that a failed
    // expectation cannot leave it set for the next case.
    sh->autoStartup = 1;
    std::string e = errorsReported([&] { EXPECT_FALSE(c.run()) << c.name; });
    sh->autoStartup = 0;
    EXPECT_NE(e.find("[3252]"), std::string::npos) << c.name << ": " << e;
    EXPECT_TRUE(fake.work().empty()) << c.name << ": " << fake.logText();
  }
  // Reading is not changing.
  sh->autoStartup = 1;
  EXPECT_EQ(fake.availableDravexKeysFor("t"), 0x1u);
  sh->autoStartup = 0;
}

TEST_F(KeysTest, ChemicalTableList) {
  fake.tables = KivStringVector(0);
  // A table is listed when its `_key` companion is there as well. `c` has only conformations and
  // stays out, and `e_key` has no table `e` to go with it. The companion tables themselves are not
  // listed.
  for (const char* t : {"a", "b", "a_key", "b_key", "b_key3d", "c", "c_conf", "d", "d_key", "d_conf", "e_key"})
    fake.tables.append(t);
  struct Case {
    long flags;
    std::vector<std::string> expected;
  };
  // The flag narrows the list to tables that also have 3D keys or conformations: `b` has `b_key3d`
  // and `d` has `d_conf`, while `a` has neither. `c` is still missing, since its conformations do
  // not make up for the absent `c_key`.
  const Case cases[] = {{0, {"a", "b", "d"}}, {0x20000000, {"b", "d"}}};
  for (const Case& c : cases) {
    KivStringVector list = fake.dravexChemTableList("", c.flags);
    std::vector<std::string> got;
    for (int i = 0; i < list.size(); ++i) got.push_back(list[i].c_str());
    EXPECT_EQ(got, c.expected) << c.flags;
  }
}

}  // namespace vksql_keys_test
