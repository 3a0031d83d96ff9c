// Tests of the join select built from the hive's links: the worked example
// of compounds with batches, vendors and assays, the suffixes of repeated
// output names, chains through inner tables, and names from the file that
// reach the statement only quoted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/eval/kivtable.h"
#include "base/values/kivbitset.h"
#include "sql/client/vksqlaccess.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/dravexhive.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "tests/base/values/testvalues.h"
#include "tests/sql/dravex/hivefixture.h"

namespace dravexjoins_test {

using testvalues::str;
using testvalues::stringVector;

SqlDatabaseContent content(std::initializer_list<hivefixture::Table> tables) {
  SqlDatabaseContent c = hivefixture::content(tables);
  c.tableIndex = KivUniqueIndex<KivString>();  // the join builder makes it
  return c;
}

struct Row {
  int id;
  const char* table;
  const char* column;
  int linked;
};

DravexHive hive(std::initializer_list<Row> rows) {
  DravexHive h = hivefixture::hive({});
  for (const Row& r : rows) {
    int row = -1;
    h.insertRow(row, r.id, stringVector({"node_type", "table_name", "column_name", "linked_id"}),
                testvalues::variantVector({KivVariant(r.column[0] ? "column" : "table"), KivVariant(r.table),
                                           KivVariant(r.column), KivVariant(r.linked)}));
  }
  return h;
}

SqlDatabaseContent example() {
  return content({{"compound", {"molid", "mol", "name"}, -1},
                  {"batch", {"id", "molid", "vendor_id"}, -1},
                  {"vendor", {"id", "name"}, -1},
                  {"assay", {"molid", "potency"}, -1}});
}

// Row 0 is compound's table node; rows 1 to 3 are the links in the order
// batch.molid -> compound.molid, batch.vendor_id -> vendor.id,
// assay.molid -> compound.molid, their targets after them.
DravexHive exampleHive() {
  return hive({{1, "compound", "", 0},
               {2, "batch", "molid", 5},
               {3, "batch", "vendor_id", 6},
               {4, "assay", "molid", 5},
               {5, "compound", "molid", 0},
               {6, "vendor", "id", 0}});
}

std::vector<int> usedBits(const KivBitSet& b) {
  std::vector<int> out;
  for (int i = 0; i < b.size(); ++i)
    if (b[i]) out.push_back(i);
  return out;
}

TEST(DravexJoinsTest, WorkedExample) {
  VekSqlite session;
  SqlDatabaseContent c = example();
  const DravexHive h = exampleHive();
  KivString joins, select;
  KivBitSet used;
  const KivString statement = session.detectJoinsByFields(
      h, c, 0, stringVector({"mol", "vendor.name", "assay.potency", "name"}), &joins, &select, &used);
  EXPECT_EQ(str(select), "t.`mol`,t2.`name`AS name2,t3.`potency`,t.`name`");
  const std::string vendorGroup =
      " LEFT JOIN (`batch` AS t11,`vendor` AS t2) ON (t11.`molid`=t.`molid` AND t11.`vendor_id`=t2.`id`) ";
  const std::string assayGroup = " LEFT JOIN (`assay` AS t3) ON (t3.`molid`=t.`molid`) ";
  EXPECT_EQ(str(joins), vendorGroup + assayGroup);
  EXPECT_EQ(str(statement), "select " + str(select) + " from `compound` AS t " + vendorGroup + assayGroup);
  EXPECT_EQ(usedBits(used), std::vector<int>({0, 2, 3}));
  // The content gained its table map and the column maps of the tables asked for.
  EXPECT_FALSE(c.tableIndex.isNull());
  ASSERT_GT(c.columnIndexes.size(), 3);
  EXPECT_FALSE(c.columnIndexes[2].isNull());
  EXPECT_FALSE(c.columnIndexes[3].isNull());
}

TEST(DravexJoinsTest, SelectItemsByCase) {
  VekSqlite session;
  const DravexHive h = exampleHive();
  struct Case {
    std::vector<const char*> fields;
    const char* select;
    std::vector<int> used;
  } cases[] = {
      {{"vendor.name", "vendor.name"}, "t2.`name`AS name2,t2.`name`AS name3", {2}},
      {{"name", "name"}, "t.`name`,t.`name`", {0}},
      {{"compound.MOL"}, "t.`mol`", {0}},
      {{"*"}, "t.*", {0}},
      {{"assay.*"}, "t3.`molid`AS molid2,t3.`potency`", {3}},
      {{"nosuch.x", "vendor.id"}, "t2.`id`", {2}},
      {{}, "", {}},
      {{"assay.x`y"}, "t3.`x``y`", {3}},
      {{"assay.molid", "assay.m o"}, "t3.`molid`AS molid2,t3.`m o`", {3}},
  };
  for (const Case& k : cases) {
    SqlDatabaseContent c = example();
    KivStringVector fields(0);
    for (const char* f : k.fields) fields.append(KivString(f));
    KivString select;
    KivBitSet used;
    const KivString statement = session.detectJoinsByFields(h, c, 0, fields, nullptr, &select, &used);
    EXPECT_EQ(str(select), k.select) << k.select;
    EXPECT_EQ(usedBits(used), k.used) << k.select;
    EXPECT_EQ(str(statement).find("select " + std::string(k.select) + " from `compound` AS t "), 0u) << str(statement);
  }
}

// Names in the output suffix that are not plain words are quoted.
TEST(DravexJoinsTest, RepeatedOddNamesAreQuotedInTheSuffix) {
  VekSqlite session;
  SqlDatabaseContent c = content({{"a", {"x y"}, -1}, {"b", {"id", "x y"}, -1}});
  c.fields.r(0).r(0).name = "id";
  const DravexHive h = hive({{1, "a", "", 0}, {2, "b", "id", 3}, {3, "a", "id", 0}});
  KivString select;
  session.detectJoinsByFields(h, c, 0, stringVector({"b.x y", "b.x y"}), nullptr, &select, nullptr);
  EXPECT_EQ(str(select), "t1.`x y`,t1.`x y`AS `x y2`");
}

TEST(DravexJoinsTest, ChainsThroughInnerTables) {
  VekSqlite session;
  const DravexHive h = exampleHive();
  SqlDatabaseContent c = example();
  KivString joins;
  // Two fields of one table share its group; a wanted table inside an
  // earlier chain is joined again under its own alias.
  session.detectJoinsByFields(h, c, 0, stringVector({"vendor.name", "vendor.id", "batch.id"}), &joins, nullptr, nullptr);
  EXPECT_EQ(str(joins),
            " LEFT JOIN (`batch` AS t01,`vendor` AS t2) ON (t01.`molid`=t.`molid` AND t01.`vendor_id`=t2.`id`) "
            " LEFT JOIN (`batch` AS t1) ON (t1.`molid`=t.`molid`) ");
  // From the vendor the links run the other way: the linking side first.
  const DravexHive fromVendor = hive({{1, "vendor", "", 0},
                                      {2, "batch", "molid", 5},
                                      {3, "batch", "vendor_id", 6},
                                      {4, "assay", "molid", 5},
                                      {5, "compound", "molid", 0},
                                      {6, "vendor", "id", 0}});
  c = example();
  session.detectJoinsByFields(fromVendor, c, 0, stringVector({"compound.mol"}), &joins, nullptr, nullptr);
  EXPECT_EQ(str(joins),
            " LEFT JOIN (`batch` AS t01,`compound` AS t0) ON (t01.`vendor_id`=t.`id` AND t01.`molid`=t0.`molid`) ");
}

TEST(DravexJoinsTest, UnknownOrUnreachableTables) {
  VekSqlite session;
  SqlDatabaseContent c = example();
  c.tableNames.append(KivString("island"));
  c.fields.append(SqlFieldVector(0));
  c.mainTable.append(-1);
  const DravexHive h = exampleHive();
  KivString joins("untouched"), select("untouched");
  KivBitSet used;
  KivString statement = session.detectJoinsByFields(h, c, 0, stringVector({"island.x", "mol"}), &joins, &select, &used);
  EXPECT_EQ(str(statement), "select t.`mol` from `compound` AS t ");
  EXPECT_EQ(usedBits(used), std::vector<int>({0}));
  // A start table the content does not know: null, the outputs untouched.
  const DravexHive stranger = hive({{1, "elsewhere", "", 0}});
  joins = "untouched";
  statement = session.detectJoinsByFields(stranger, c, 0, stringVector({"mol"}), &joins, &select, &used);
  EXPECT_TRUE(statement.isNull());
  EXPECT_EQ(str(joins), "untouched");
  EXPECT_EQ(used.size(), 5);
  EXPECT_TRUE(used.isEmptySet());
}

}  // namespace dravexjoins_test
