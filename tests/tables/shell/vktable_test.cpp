// Tests of the table engine in code: automatic and prefixed column names,
// table names, numbers found in string columns, row copies and shrinking,
// the order of created columns and rows, the comparisons with NaN, and the
// key order of group and join against the comparison sort it replaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vktable.h"
#include "tests/tables/shell/tablescript.h"

namespace vktable_test {

using tablescript::Columns;

// Drives the table engine directly from C++: a test fills the column buffers of a VKTable, calls
// create or append, and reads the shell table back through columns and order. The later tests
// compare the sorted key order and its searches with a plain comparison sort on the same cells.
class EngineTest : public tablescript::TableScriptTest {
protected:
  // An engine of n rows named T with string columns of the given names.
  static void addColumns(VKTable& e, std::initializer_list<const char*> names) {
    // A failed ASSERT leaves only this helper, which has to return void for that; the calling test
    // runs on.
    for (const char* n : names) ASSERT_TRUE(e.createColumn(KivString(n), WD_SARRAYCONST, 0, -1));
  }
  // Makes a malloc copy, one byte longer for the terminator, because a column cell takes a pointer
  // to writable text. The tests store the result in a column and do not free it themselves.
  static char* text(const char* s) {
    char* t = static_cast<char*>(malloc(strlen(s) + 1));
    strcpy(t, s);
    return t;
  }
};

// A taken name without a prefix gives way to a free automatic letter: with A and C present, C
// becomes B. With a prefix, x first becomes T2_x silently; only when that is taken too does a
// warning come. A blank turns into an underscore without a warning.
TEST_F(EngineTest, ColumnNames) {
  struct {
    std::initializer_list<const char*> existing;
    const char* requested;
    const char* prefix;
    const char* chosen;
    bool warned;
  } cases[] = {
      {{"A", "B"}, "A", "", "C", true},
      {{"A", "C"}, "C", "", "B", true},
      {{"x"}, "x", "T2", "T2_x", false},
      {{"x", "T2_x"}, "x", "T2", "Ax", true},
      {{"x"}, "x y", "", "x_y", false},
      {{}, "free", "", "free", false},
  };
  for (const auto& c : cases) {
    VKTable e(1);
    e.name = KivString("T");
    addColumns(e, c.existing);
    std::string said = testshell::errorsOf([&] {
      EXPECT_STREQ(e.columnName(KivString(c.requested), KivString(c.prefix)).c_str(), c.chosen);
    });
    said += testshell::drain(err);
    // Comparing with warned checks both directions, so an unexpected warning fails as well as a
    // missing one.
    EXPECT_EQ(said.find("[3815]") != std::string::npos, c.warned) << c.chosen << "|" << said << "|";
  }
  VKTable e(1);
  addColumns(e, {"A", "B"});
  // Clearing l_warn silences the message but must not change the chosen name. It is set back to 1
  // below.
  setLogical("l_warn", 0);
  std::string quiet = testshell::errorsOf([&] {
    EXPECT_STREQ(e.columnName(KivString("A"), KivString("")).c_str(), "C");
  });
  quiet += testshell::drain(err);
  EXPECT_EQ(quiet, "");
  setLogical("l_warn", 1);
  // The numbers count from 0: 0 to 25 are single letters, the 676 pairs fill 26 to 701, and 702
  // starts the triples.
  EXPECT_STREQ(e.autoColumnName(26, false).c_str(), "AA");
  EXPECT_STREQ(e.autoColumnName(701, false).c_str(), "ZZ");
  EXPECT_STREQ(e.autoColumnName(702, false).c_str(), "AAA");
}

// A refused name still leaves a usable one in the engine: the text is cut at the blank, and 123
// gets a trailing s. The name of an existing table is accepted.
TEST_F(EngineTest, TableNames) {
  table("old", "a\n1\n");
  struct {
    const char* text;
    bool ok;
    const char* name;
    const char* message;
  } cases[] = {
      {"fine", true, "fine", nullptr},
      {"two words", false, "two", "[3860] invalid table name 'two words'"},
      {"123", false, "123s", "[3860] invalid table name '123'"},
      {"old", true, "old", nullptr},
  };
  for (const auto& c : cases) {
    VKTable e(0);
    std::string said = testshell::errorsOf([&] { EXPECT_EQ(e.setName(KivString(c.text)), c.ok) << c.text; });
    said += testshell::drain(err);
    EXPECT_STREQ(e.name.c_str(), c.name);
    if (c.message) {
      EXPECT_NE(said.find(c.message), std::string::npos) << said;
    }
  }
  EXPECT_FALSE(exists("old"));  // naming after a table deletes it
  VKTable e(0);
  std::string longName(127, 'n');
  std::string said = testshell::errorsOf([&] { EXPECT_FALSE(e.setName(KivString(longName.c_str()))); });
  EXPECT_NE(said.find("[3813] table name"), std::string::npos);
}

// The whole column converts or none of it does: one x keeps 1 a string, and one 2.5 makes 1 a
// real. An empty cell counts as 0 unless strictEmpty is set, and then the text, leading blank
// included, stays as it was. 3000000000 exceeds the largest 32-bit integer, 2147483647, so that
// column becomes real.
TEST_F(EngineTest, NumbersInStringColumns) {
  struct {
    std::initializer_list<const char*> cells;
    int strictEmpty;
    const char* result;
  } cases[] = {
      {{" 1", "2", ""}, 0, "i=1|2|0"},
      {{" 1", "2", ""}, 1, "s= 1|2|"},
      {{"1", "2.5"}, 0, "r=1|2.5"},
      {{"1", "x"}, 0, "s=1|x"},
      {{"ND", "3"}, 0, "s=ND|3"},
      {{"INF", "3"}, 0, "r=+INF|3"},
      {{"3000000000", "1"}, 0, "r=3000000000|1"},
  };
  int k = 0;
  for (const auto& c : cases) {
    VKTable e(static_cast<int>(c.cells.size()));
    std::string name = "C" + std::to_string(k++);
    e.name = KivString(name.c_str());
    ASSERT_TRUE(e.createColumn(KivString("c"), WD_SARRAYCONST, 0, -1));
    int i = 0;
    for (const char* s : c.cells) e.columns[0]->texts()[i++] = text(s);
    e.convertColumns(c.strictEmpty);
    ASSERT_TRUE(e.create(NumVector<int>()));
    EXPECT_EQ(columns(name.c_str())["c"], c.result) << name;
  }
}

TEST_F(EngineTest, RowCopiesAndShrinking) {
  VKTable none(3);
  // Without columns there are no cells to copy, yet the row count still grows from 3 to 4.
  EXPECT_EQ(none.cloneRow(0), 0);
  EXPECT_EQ(none.nRow, 4);
  VKTable e(2);
  e.name = KivString("R");
  ASSERT_TRUE(e.createColumn(KivString("i"), WD_IARRAYCONST, 0, -1));
  ASSERT_TRUE(e.createColumn(KivString("s"), WD_SARRAYCONST, 0, -1));
  e.columns[0]->ints()[0] = 7;
  e.columns[1]->texts()[0] = text("x");
  // The return value is the index of the new row. Starting from two rows, the copies take 2 to
  // 1001, enough to make the buffers grow many times over their first size.
  for (int k = 0; k < 1000; k++) ASSERT_EQ(e.cloneRow(0), 2 + k);
  EXPECT_EQ(e.columns[0]->ints()[1001], 7);
  EXPECT_STREQ(e.columns[1]->texts()[1001], "x");
  EXPECT_EQ(e.columns[1]->texts()[1], nullptr);  // a null text stays null
  // The column now counts 1002 cells: resizing to the same count or fewer succeeds, and asking for
  // one more is refused.
  EXPECT_TRUE(e.columns[0]->resize(1002));
  EXPECT_FALSE(e.columns[0]->resize(1003));
  EXPECT_TRUE(e.columns[0]->resize(3));
  EXPECT_EQ(e.columns[0]->count, 3);
}

TEST_F(EngineTest, CreatedColumnsByPositionRowsByList) {
  VKTable e(3);
  e.name = KivString("W");
  // The last argument sets the place in the finished table, while e.columns keeps the order of
  // creation. So columns[0] below is second, but tb[0] of the created table is first.
  ASSERT_TRUE(e.createColumn(KivString("second"), WD_IARRAYCONST, 0, 1));
  ASSERT_TRUE(e.createColumn(KivString("first"), WD_RARRAYCONST, 0, 0));
  ASSERT_TRUE(e.createColumn(KivString("plain"), WD_RARRAYCONST, 0, 2));
  for (int i = 0; i < 3; i++) {
    e.columns[0]->ints()[i] = 10 * i;
    e.columns[1]->setReal(i, i + 0.5, i == 1 ? 2 : 0);
    e.columns[2]->setReal(i, i, 0);
  }
  NumVector<int> rows(3);
  // Entry i names the old row that becomes row i. With 2, 0, 1 the qualified 1.5 of old row 1 ends
  // up last, and its qualifier has to move with it.
  rows.r(0) = 2;
  rows.r(1) = 0;
  rows.r(2) = 1;
  ASSERT_TRUE(e.create(rows));
  EXPECT_EQ(order("W"), "first,second,plain");
  EXPECT_EQ(columns("W"), (Columns{{"first", "r=2.5|0.5|<1.5"}, {"second", "i=20|0|10"}, {"plain", "r=2|0|1"}}));
  int index = -1;
  ASSERT_EQ(fnimna("W", &index), WD_TABLE);
  const S_VATB* t = &sh->vatb[index];
  EXPECT_NE(static_cast<const S_VADBAY*>(t->tb[0])->spec, nullptr);
  EXPECT_EQ(static_cast<const S_VADBAY*>(t->tb[2])->spec, nullptr);  // all plain: no qualifiers
  // Without rows the buffers themselves become the arrays, qualifiers
  // only where a cell has one.
  VKTable f(2);
  f.name = KivString("F");
  ASSERT_TRUE(f.createColumn(KivString("q"), WD_RARRAYCONST, 0, -1));
  ASSERT_TRUE(f.createColumn(KivString("plain"), WD_RARRAYCONST, 0, -1));
  for (int i = 0; i < 2; i++) {
    f.columns[0]->setReal(i, i + 0.5, i == 1 ? 3 : 0);
    f.columns[1]->setReal(i, i, 0);
  }
  ASSERT_TRUE(f.create(NumVector<int>()));
  EXPECT_EQ(columns("F"), (Columns{{"q", "r=0.5|>1.5"}, {"plain", "r=0|1"}}));
  ASSERT_EQ(fnimna("F", &index), WD_TABLE);
  t = &sh->vatb[index];
  EXPECT_NE(static_cast<const S_VADBAY*>(t->tb[0])->spec, nullptr);
  EXPECT_EQ(static_cast<const S_VADBAY*>(t->tb[1])->spec, nullptr);
}

TEST_F(EngineTest, WrappingConsumesTheTableAndAppendAddsRows) {
  table("src", "i,s\n1,a\n2,b\n");
  int index = -1;
  ASSERT_EQ(fnimna("src", &index), WD_TABLE);
  {
    // Wrapping with these flags takes the table out of the shell at once; it comes back only
    // through create, under the name the engine kept.
    VKTable e(&sh->vatb[index], true, false);
    EXPECT_FALSE(exists("src"));
    ASSERT_EQ(e.columns.size(), 2u);
    EXPECT_TRUE(e.create(NumVector<int>()));
  }
  EXPECT_EQ(columns("src"), (Columns{{"i", "i=1|2"}, {"s", "s=a|b"}}));
  // The index is fetched again because the table was removed and created anew.
  ASSERT_EQ(fnimna("src", &index), WD_TABLE);
  VKTable a(&sh->vatb[index], false, true);
  EXPECT_EQ(a.flags, 6u);
  // The row count describes the rows to be added, not those already in src, and is set before the
  // columns are created.
  a.nRow = 1;
  ASSERT_TRUE(a.createColumn(KivString("i"), WD_IARRAYCONST, 0, -1));
  ASSERT_TRUE(a.createColumn(KivString("s"), WD_SARRAYCONST, 0, -1));
  a.columns[0]->ints()[0] = 3;
  a.columns[1]->texts()[0] = text("c");
  EXPECT_TRUE(a.append(NumVector<int>()));
  EXPECT_EQ(columns("src"), (Columns{{"i", "i=1|2|3"}, {"s", "s=a|b|c"}}));
  // Sharing the name of an existing table is not enough: append fails on an engine that was not
  // constructed for appending.
  VKTable wrong(0);
  wrong.name = KivString("src");
  EXPECT_FALSE(wrong.append(NumVector<int>()));
}

TEST_F(EngineTest, NaNOrdersAfterNumbersAndEqualsNothing) {
  table("n", "r\n1\n");
  int index = -1;
  ASSERT_EQ(fnimna("n", &index), WD_TABLE);
  S_VADBAY a{};
  double cells[] = {NAN, 2, NAN, 1};
  a.pt = cells;
  a.size = 4;
  // The comparison function receives just two row numbers from qsort, so the column and its type
  // reach it through these globals, which must be set before the sort.
  VKTableCompareColunmType = WD_RARRAYCONST;
  VKTableCompareColunmPtr = &a;
  VKTableCompareColunmOrder = nullptr;
  int order[] = {0, 1, 2, 3};
  qsort(order, 4, sizeof(int), VKTableCompareIdx);
  EXPECT_EQ(order[0], 3);
  EXPECT_EQ(order[1], 1);
  // qsort does not promise an order among ties, so the two NaN rows may come out either way.
  EXPECT_TRUE(std::isnan(cells[order[2]]) && std::isnan(cells[order[3]]));
  double two = 2, nan = NAN, three = 3;
  EXPECT_EQ(vkTableSearch(&two, order, 4), 1);
  // NaN is not found although positions 2 and 3 hold it. The search for 3 has to turn back from
  // those positions, since NaN orders after 3, and ends without a match.
  EXPECT_EQ(vkTableSearch(&nan, order, 4), -1);
  EXPECT_EQ(vkTableSearch(&three, order, 4), -1);
}

// The rows of the key column in the order of VKTableCompareIdx, ties by
// row: what the key order must give, whichever way it sorts.
std::vector<int> referenceOrder(const void* array, int type, int n) {
  VKTableCompareColunmType = type;
  VKTableCompareColunmPtr = array;
  VKTableCompareColunmOrder = nullptr;
  std::vector<int> rows(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) rows[static_cast<size_t>(i)] = i;
  // The strict less-than leaves equal keys alone, and the stable sort then keeps them by row
  // number.
  std::stable_sort(rows.begin(), rows.end(), [](int a, int b) { return VKTableCompareIdx(&a, &b) < 0; });
  return rows;
}

// Rows, runs of equal keys and searches of the key order against the
// comparison sort, for n keys drawn by pick (above and below the size at
// which the radix sort takes over).
template <class Array, class Cell, class Pick>
void checkKeyOrder(int type, int n, Pick pick, const std::vector<Cell>& probes) {
  // A fixed seed gives the same cells in each run, so a failure can be repeated.
  std::mt19937 rng(11);
  std::vector<Cell> cells(static_cast<size_t>(n));
  for (Cell& c : cells) c = pick(rng);
  Array a{};
  a.pt = cells.data();
  a.size = n;
  std::vector<int> want = referenceOrder(&a, type, n);
  VKTableKeyOrder keys(&a, type, n);
  ASSERT_EQ(keys.rows, want) << n;
  for (int p = 0; p + 1 < n; p++) {
    Cell x = cells[static_cast<size_t>(want[static_cast<size_t>(p)])];
    Cell y = cells[static_cast<size_t>(want[static_cast<size_t>(p) + 1])];
    // The C++ comparison is the rule here: neighbouring NaNs do not count as the same key, while
    // 0.0 and -0.0 do.
    ASSERT_EQ(keys.sameAsNext(p), x == y) << n << " at " << p;
  }
  std::vector<Cell> all = probes;
  // Keys drawn from the cells themselves make sure of hits, where the fixed probes may all miss.
  for (int i = 0; i < 50; i++) all.push_back(cells[rng() % static_cast<size_t>(n)]);
  for (Cell k : all) {
    VKTableCompareColunmType = type;
    VKTableCompareColunmPtr = &a;
    // The results must be equal, not just both hits: among duplicates the two searches have to
    // choose the same one, since this decides which row a join takes.
    EXPECT_EQ(keys.search(&k), vkTableSearch(&k, want.data(), n)) << n << " key " << k;
  }
  // The searches of a whole key column at once, row by row as one by one.
  std::vector<Cell> drive(static_cast<size_t>(n / 2 + 3));
  // The driving column has a different length, 2503 for n = 5000 and 153 for 300, so a mix-up of
  // the two row counts would show.
  for (Cell& c : drive) c = pick(rng);
  Array d{};
  d.pt = drive.data();
  d.size = static_cast<int>(drive.size());
  // The driving keys go in sorted, but the results are indexed by driving row, as the comparison
  // with drive[i] below requires.
  std::vector<int> found = keys.searchAll(VKTableKeyOrder(&d, type, d.size));
  ASSERT_EQ(found.size(), drive.size());
  for (size_t i = 0; i < drive.size(); i++) ASSERT_EQ(found[i], keys.search(&drive[i])) << n << " row " << i;
}

TEST_F(EngineTest, KeyOrderOfIntegersMatchesTheComparisonSort) {
  // A few distinct keys (one digit of the radix sort), the whole range
  // with its ends, and a table too small for the radix sort.
  auto few = [](std::mt19937& r) { return static_cast<int>(r() % 7) - 3; };
  // One key in four is an end of the integer range on average, where comparing by subtraction
  // would overflow.
  auto wide = [](std::mt19937& r) {
    switch (r() % 8) {
      case 0: return INT_MIN;
      case 1: return INT_MAX;
      default: return static_cast<int>(r());
    }
  };
  // With a single key the whole table is one run, and the sorted rows must be 0 to n-1.
  auto one = [](std::mt19937&) { return -7; };
  // -3 and 3 are the ends of the small range, and 4 lies just past it.
  std::vector<int> probes = {INT_MIN, INT_MAX, 0, -3, 3, 4, 12345};
  for (int n : {5000, 300}) {
    // The array type appears in no parameter of the template, so it has to be named here; the type
    // of the pick function is deduced.
    checkKeyOrder<S_VAIIAY, int>(WD_IARRAYCONST, n, few, probes);
    checkKeyOrder<S_VAIIAY, int>(WD_IARRAYCONST, n, wide, probes);
    checkKeyOrder<S_VAIIAY, int>(WD_IARRAYCONST, n, one, probes);
  }
}

TEST_F(EngineTest, KeyOrderOfRealsMatchesTheComparisonSort) {
  // Signed zeros tie, NaNs order last and equal nothing, infinities and
  // tiny numbers keep their places.
  const double special[] = {NAN, -0.0, 0.0, INFINITY, -INFINITY, 1e-310, -1e-310, 2.5, -2.5};
  // A third of the draws are special values. The others are eighths from -125 to 125, only 2001
  // different values, so 5000 rows are bound to hold duplicates.
  auto pick = [&](std::mt19937& r) {
    if (r() % 3 == 0) return special[r() % 9];
    return (static_cast<double>(r() % 2001) - 1000) / 8;
  };
  // Zeros of both signs only: one key, rows in table order.
  auto zeros = [](std::mt19937& r) { return r() % 2 ? -0.0 : 0.0; };
  std::vector<double> probes(special, special + 9);
  // 1e300 is never drawn: it lies above the other finite keys and below infinity, so its search
  // must miss between them.
  probes.push_back(1e300);
  for (int n : {5000, 300}) {
    checkKeyOrder<S_VADBAY, double>(WD_RARRAYCONST, n, pick, probes);
    checkKeyOrder<S_VADBAY, double>(WD_RARRAYCONST, n, zeros, probes);
  }
}

}  // namespace vktable_test
