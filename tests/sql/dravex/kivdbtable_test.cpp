// Tests of the editable table copy: the name and id indexes (stopping at a
// repeat), inserts that grow the copy or update an existing id, updates
// that stop at a name they cannot write, deletes that keep the row, and the
// sharing with the table the copy was made from.
#include <gtest/gtest.h>

#include <string>

#include "base/eval/kivtable.h"
#include "base/values/kivvariantvector.h"
#include "sql/dravex/kivdbtable.h"
#include "tests/base/values/testvalues.h"

namespace kivdbtable_test {

using testvalues::str;
using testvalues::stringVector;
using testvalues::variantVector;

// Columns id (Int), a and b (String), one row per id.
KivTable table(std::initializer_list<int> ids, const char* names = "id,a,b") {
  KivTable t;
  KivStringVector n(0);
  for (const KivString& s : KivString(names).split(',')) n.append(s);
  t.setColumns(n, GVector<KivVariantType>());
  int r = 0;
  for (int id : ids) {
    t.growToSize(r + 1);
    t.columns.r(0).values.setElementAt(r, KivVariant(id));
    for (int c = 1; c < t.columnCount(); ++c)
      t.columns.r(c).values.setElementAt(r, KivVariant(KivString((std::string(1, char('a' + c - 1)) + std::to_string(id)).c_str())));
    ++r;
  }
  return t;
}

std::string cellText(const KivTable& t, int row, int column) { return str(t.cell(row, column).toString()); }

TEST(KivDBTableTest, IndexesStopAtTheFirstRepeat) {
  struct Case {
    const char* names;
    std::initializer_list<int> ids;
    const char* key;
    int keyColumn;
    int columns;  // addressable by name
    int rows;     // findable by id
    long long maxRowId;
  } cases[] = {
      {"id,a,b", {3, 1, 7}, "id", 0, 3, 3, 7},
      {"id,a,b", {3, 1, 7}, "ID", -1, 3, 0, 0},  // names are exact
      {"id,a,a", {3, 1}, "id", 0, 2, 2, 3},      // the second a and after: no name
      {"id,a,b", {4, 9, 4, 12}, "id", 0, 3, 2, 9},  // the repeated 4 and the 12 after it
  };
  for (const Case& c : cases) {
    KivDBTable t(table(c.ids, c.names), c.key);
    EXPECT_EQ(t.keyColumn, c.keyColumn) << c.names << " " << c.key;
    EXPECT_EQ(t.columnIndex.count(), c.columns) << c.names;
    EXPECT_EQ(t.rowIdIndex.count(), c.rows) << c.names;
    EXPECT_EQ(t.maxRowId, c.maxRowId) << c.names;
  }
  KivDBTable repeated(table({4, 9, 4, 12}), "id");
  EXPECT_EQ(repeated.findRowById(9), 1);
  EXPECT_EQ(repeated.findRowById(12), -1);
  KivDBTable empty(KivTable(), "id");
  EXPECT_EQ(empty.keyColumn, -1);
  EXPECT_EQ(empty.maxRowId, 0);
}

TEST(KivDBTableTest, InsertGrowsOrUpdatesAndSharesUntilWritten) {
  const KivTable source = table({1, 2});
  KivDBTable t(source, "id");
  int row = -1;
  ASSERT_TRUE(t.insertRow(row, 5, stringVector({"a"}), variantVector({KivVariant("new")})));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(t.rowCount(), 3);
  EXPECT_EQ(t.findRowById(5), 2);
  EXPECT_EQ(t.maxRowId, 5);
  EXPECT_EQ(cellText(t, 2, 0), "5");
  EXPECT_EQ(cellText(t, 2, 1), "new");
  // The table the copy came from never changes.
  EXPECT_EQ(source.rowCount(), 2);
  EXPECT_EQ(cellText(source, 1, 1), "a2");
  // An id already there is an update of its row.
  row = -1;
  EXPECT_TRUE(t.insertRow(row, 2, stringVector({"b"}), variantVector({KivVariant("upd")})));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(t.rowCount(), 3);
  EXPECT_EQ(cellText(t, 1, 2), "upd");
  // A deleted row so updated stays deleted.
  row = -1;
  ASSERT_TRUE(t.deleteRow(row, 1));
  row = -1;
  EXPECT_TRUE(t.insertRow(row, 1, stringVector({"a"}), variantVector({KivVariant("back")})));
  EXPECT_EQ(cellText(t, 0, 0), "0");
  EXPECT_EQ(cellText(t, 0, 1), "back");
  struct Bad {
    int64_t id;
    KivStringVector names;
    KivVariantVector values;
  } bad[] = {
      {0, stringVector({"a"}), variantVector({KivVariant("x")})},
      {8, stringVector({"a", "b"}), variantVector({KivVariant("x")})},
  };
  for (const Bad& b : bad) {
    row = -1;
    EXPECT_FALSE(t.insertRow(row, b.id, b.names, b.values)) << b.id;
    EXPECT_EQ(t.rowCount(), 3) << b.id;
  }
  // Without a key column nothing can be inserted by id.
  KivDBTable keyless(table({1}), "nokey");
  row = -1;
  EXPECT_FALSE(keyless.insertRow(row, 4, stringVector({"a"}), variantVector({KivVariant("x")})));
  EXPECT_EQ(keyless.rowCount(), 1);
}

// An id inserted after the filling stopped at a repeat is found at its own
// row, not at the ordinal the index had reached.
TEST(KivDBTableTest, InsertAfterARepeatedIdFindsItsOwnRow) {
  KivDBTable t(table({4, 9, 4, 12}), "id");
  int row = -1;
  ASSERT_TRUE(t.insertRow(row, 20, stringVector({"a"}), variantVector({KivVariant("z")})));
  EXPECT_EQ(row, 4);
  EXPECT_EQ(t.findRowById(20), 4);
  row = -1;
  ASSERT_TRUE(t.updateRow(row, 20, stringVector({"b"}), variantVector({KivVariant("y")})));
  EXPECT_EQ(cellText(t, 4, 2), "y");
  EXPECT_EQ(cellText(t, 2, 2), "b4");
}

TEST(KivDBTableTest, UpdateStopsAtANameItCannotWrite) {
  struct Case {
    KivStringVector names;
    bool answer;
    const char* a;
    const char* b;
  } cases[] = {
      {stringVector({"a", "b"}), true, "x0", "x1"},
      {stringVector({"a", "id", "b"}), false, "x0", "b1"},  // the key is never written
      {stringVector({"a", "nope", "b"}), false, "x0", "b1"},
      {stringVector({}), true, "a1", "b1"},
  };
  for (const Case& c : cases) {
    KivDBTable t(table({1}), "id");
    KivVariantVector values(0);
    for (int i = 0; i < c.names.size(); ++i) values.append(KivVariant(KivString(("x" + std::to_string(i)).c_str())));
    if (c.names.size() == 3) values.r(2) = KivVariant("x1");
    int row = -1;
    EXPECT_EQ(t.updateRow(row, 1, c.names, values), c.answer) << testvalues::joined(c.names);
    EXPECT_EQ(cellText(t, 0, 0), "1");
    EXPECT_EQ(cellText(t, 0, 1), c.a) << testvalues::joined(c.names);
    EXPECT_EQ(cellText(t, 0, 2), c.b) << testvalues::joined(c.names);
  }
  KivDBTable t(table({1}), "id");
  int row = -1;
  EXPECT_FALSE(t.updateRow(row, 2, stringVector({"a"}), variantVector({KivVariant("x")})));
  EXPECT_EQ(row, -1);
  row = 5;  // outside the copy
  EXPECT_FALSE(t.updateRow(row, 1, stringVector({"a"}), variantVector({KivVariant("x")})));
}

TEST(KivDBTableTest, DeleteKeepsTheRowAndUndeleteBringsItsIdBack) {
  KivDBTable t(table({1, 2}), "id");
  int row = -1;
  ASSERT_TRUE(t.deleteRow(row, 2));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(t.rowCount(), 2);
  EXPECT_EQ(cellText(t, 1, 0), "0");
  EXPECT_EQ(cellText(t, 1, 1), "a2");
  EXPECT_EQ(t.findRowById(2), 1);  // the index entry stays
  EXPECT_TRUE(t.undeleteRow(1, 2));
  EXPECT_EQ(cellText(t, 1, 0), "2");
  row = -1;
  EXPECT_FALSE(t.deleteRow(row, 7));
  EXPECT_EQ(row, -1);
  row = -1;
  EXPECT_FALSE(t.deleteRow(row, 0));
  EXPECT_FALSE(t.undeleteRow(-1, 2));
  KivDBTable keyless(table({1}), "nokey");
  row = 0;
  EXPECT_FALSE(keyless.deleteRow(row, 1));
  EXPECT_FALSE(keyless.undeleteRow(0, 1));
}

TEST(KivDBTableTest, SubrowIsEmptyForAnUnknownName) {
  KivDBTable t(table({1}), "id");
  const KivVariantVector cells = t.subrowAsVariantVector(0, stringVector({"b", "a"}));
  ASSERT_EQ(cells.size(), 2);
  EXPECT_EQ(str(cells[0].toString()), "b1");
  EXPECT_EQ(str(cells[1].toString()), "a1");
  const KivVariantVector none = t.subrowAsVariantVector(0, stringVector({"a", "zz"}));
  EXPECT_FALSE(none.isNull());
  EXPECT_EQ(none.size(), 0);
}

}  // namespace kivdbtable_test
