// Tests of columns and headers that arrive with their values: filled and
// replaced columns, guessed column types, long names kept for display,
// tables from variants and generic tables, headers added and set by name,
// column selections and the removal of every column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/eval/kivtable.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/values/umatrix.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"  // mkbfva
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tablevariant.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testshell.h"
#include "tests/tables/shell/tablescript.h"

namespace tablefill_test {

// Shell fixture whose helpers build small tables and vectors and turn a table back into one string
// to compare. Only a table made with home 0 gets a name; one made with home 2 is killed by the
// test that asked for it.
class TableFillTest : public testshell::ShellOutputTest {
protected:
  std::string errors() { return testshell::drain(err); }
  // Table T of n rows with nothing in it: in the shell (home 0), the result
  // buffer (1) or on the heap (2).
  VekTable empty(int n, int home = 0, const char* name = "T") {
    // The name is used for home 0 alone, so tests with a buffer or heap table can pass any name.
    VekTable t;
    if (home == 0) t.makeInShell(KivString(name), n, false);
    else if (home == 1) t.makeInBuffer(n);
    else t.make(n);
    // An ASSERT macro returns void and cannot stand in a function that returns a table, so a
    // failure here is recorded and the test runs on.
    EXPECT_FALSE(t.isNull());
    return t;
  }
  // Columns come first in a table's descriptors and headers follow them, so one loop to nCol +
  // nHeader reads both: columns a and b with a header h give "a,b,h".
  static std::string names(const VekTable& t) {
    const S_VATB* r = t.record();
    std::string s;
    for (int i = 0; i < r->nCol + r->nHeader; i++) {
      if (i) s += ",";
      s += t.descName(i).c_str();
    }
    return s;
  }
  // Cells are joined by "|" and reals go through %g, so 12345678901 reads 1.23457e+10 and an empty
  // string leaves nothing between two bars.
  static std::string cells(const VekTable& t, int col) { return tablescript::cellTexts(t.record(), col, "%g"); }
  static NumVector<int> ints(std::initializer_list<int> v) {
    // The vector gets its full length first because the loop writes into existing elements; the
    // string version below starts at length 0 and appends instead.
    NumVector<int> x(static_cast<int>(v.size()));
    int i = 0;
    for (int e : v) x.r(i++) = e;
    return x;
  }
  static KivStringVector texts(std::initializer_list<const char*> v) {
    KivStringVector x(0);
    for (const char* e : v) x.append(KivString(e));
    return x;
  }
};

TEST_F(TableFillTest, FilledColumnsCheckTheirLengthAfterAdding) {
  VekTable t = empty(4);
  // Three values for four rows: the empty column stays, the answer is null.
  EXPECT_EQ(t.addIarrayColumn(KivString("a"), ints({1, 2, 3}), -1, 0), nullptr);
  ASSERT_EQ(t.record()->nCol, 1);
  EXPECT_EQ(cells(t, 0), "0|0|0|0");
  // Position 0 puts b ahead of the column a left by the failed call, and -1 appends. That is why
  // s, added last, is read at index 2.
  S_VAIIAY* b = t.addIarrayColumn(KivString("b"), ints({4, 5, 6, 7}), 0, 0x8000);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(names(t), "b,a");
  EXPECT_EQ(cells(t, 0), "4|5|6|7");
  // The last argument ends up in the flags of the new column.
  EXPECT_TRUE(b->flags & 0x8000);
  S_VASTAY* s = t.addSarrayColumn(KivString("s"), texts({"x", "", "z", "w"}), -1, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(cells(t, 2), "x||z|w");
}

class ChemicalColumnTest : public tablescript::ChemicalTableTest {};

// A chemical column brings the owner its cells are let go through: the
// chemicals' records lose the table's reference with the table.
TEST_F(ChemicalColumnTest, ChemicalColumnsInstallTheOwnerOfTheirCells) {
  // With no owner set beforehand, the non-null owner found after the column is added can only have
  // been installed by adding it.
  pitem_set_owner(PT_MOL, nullptr);
  std::vector<Chemical> m = {Chemical(KivString("CC"), nullptr), Chemical(KivString("CO"), nullptr)};
  ASSERT_FALSE(m[0].isNull());
  VekTable t;
  t.makeInShell(KivString("C"), 2, false);
  ASSERT_NE(t.addParrayColumn(KivString("m"), m, -1), nullptr);
  EXPECT_NE(pitem_owner(PT_MOL), nullptr);
  // One reference is the handle in m, the other the table's cell. Killing the table must bring the
  // count back to 1.
  EXPECT_EQ(m[0].data()->refCount, 2);
  VekTable::killInShell(t);
  EXPECT_EQ(m[0].data()->refCount, 1);
}

// A table filled from a generic table of chemicals shares each record
// once per cell and lets go of them with the table; an empty handle among
// them fails the fill.
TEST_F(ChemicalColumnTest, FillFromAGenericTableSharesTheChemicals) {
  std::vector<Chemical> m = {Chemical(KivString("CC"), nullptr), Chemical(KivString("c1ccccc1O"), nullptr)};
  ASSERT_FALSE(m[1].isNull());
  // Builds a one-column generic table with one row per chemical in m and, when asked, a last row
  // whose chemical holds no record.
  auto generic = [&](bool withEmpty) {
    KivStringVector names(0);
    names.append(KivString("m"));
    KivTable g;
    g.setColumns(names, GVector<KivVariantType>(1, KV_Chemical));
    for (const Chemical& c : m) {
      KivVariantVector row(0);
      row.append(KivVariant(c));
      g.appendRow(row, NumVector<int>());
    }
    if (withEmpty) {
      KivVariantVector row(0);
      row.append(KivVariant(Chemical()));
      g.appendRow(row, NumVector<int>());
    }
    return g;
  };
  VekTable t;
  // The table starts with no rows; setFromTable gives it the row count of its source, here 2.
  t.makeInShell(KivString("G"), 0, false);
  ASSERT_TRUE(t.setFromTable(generic(false)));
  ASSERT_EQ(t.record()->nRow, 2);
  const S_VAPTAY* p = static_cast<const S_VAPTAY*>(t.record()->tb[0]);
  ASSERT_EQ(t.record()->tbty[0], WD_PARRAYCONST);
  EXPECT_EQ(p->pt[0], m[0].data());
  EXPECT_EQ(p->pt[1], m[1].data());
  // The generic table was a temporary that ended with the call, so its references are gone and the
  // count is the handle in m plus one cell.
  EXPECT_EQ(m[1].data()->refCount, 2);
  VekTable::killInShell(t);
  EXPECT_EQ(m[1].data()->refCount, 1);
  VekTable u;
  u.makeInShell(KivString("H"), 0, false);
  // The two good rows come before the empty handle, so the fill fails after valid chemicals have
  // been offered. The count of 1 checked at the end shows that no reference to the first one is
  // left over.
  EXPECT_FALSE(u.setFromTable(generic(true)));
  VekTable::killInShell(u);
  EXPECT_EQ(m[0].data()->refCount, 1);
}

TEST_F(TableFillTest, AddOrReplaceOverwritesOnlyWithTheRightLength) {
  VekTable t = empty(3);
  NumVector<double> three(3);
  for (int i = 0; i < 3; i++) three.r(i) = i + 0.5;
  // Two values for three rows are refused before anything is added, unlike addIarrayColumn, which
  // leaves its empty column behind.
  EXPECT_EQ(t.addOrReplaceRarrayColumn(KivString("r"), NumVector<double>(2), -1, 0), nullptr);
  EXPECT_EQ(t.record()->nCol, 0);
  S_VADBAY* r = t.addOrReplaceRarrayColumn(KivString("r"), three, -1, 0x40000000);
  ASSERT_NE(r, nullptr);
  // The minus acts on an int, so the first value is plain 0 and not a negative zero, and the cells
  // read "0|-1|-2".
  for (int i = 0; i < 3; i++) three.r(i) = -i;
  // Replacing writes into the existing array and answers the same pointer, so a pointer held by a
  // caller stays good. The flag of the first call survives although this call passes 0.
  EXPECT_EQ(t.addOrReplaceRarrayColumn(KivString("r"), three, -1, 0), r);
  EXPECT_EQ(t.record()->nCol, 1);
  EXPECT_EQ(cells(t, 0), "0|-1|-2");
  EXPECT_TRUE(r->flags & 0x40000000);
  // An integer column of the name is another kind: a new column is added.
  EXPECT_NE(t.addOrReplaceIarrayColumn(KivString("i"), ints({1, 2, 3}), -1, 0), nullptr);
  // The second call finds the integer column i and overwrites it, so the table still has two
  // columns.
  EXPECT_NE(t.addOrReplaceIarrayColumn(KivString("i"), ints({7, 8, 9}), -1, 0), nullptr);
  EXPECT_EQ(names(t), "r,i");
  EXPECT_EQ(cells(t, 1), "7|8|9");
}

TEST_F(TableFillTest, GuessedColumnTypes) {
  // The result is what addColumnGuessType answers: 2 for integers, 3 for reals, 1 for strings. One
  // text that is no number makes the whole column strings, one fraction makes it real, and an
  // empty list falls to strings.
  struct {
    std::vector<const char*> texts;
    int result, type;
    const char* cells;
  } cases[] = {
      {{"1", "2", "3"}, 2, WD_IARRAYCONST, "1|2|3"},
      {{"1", "2.5"}, 3, WD_RARRAYCONST, "1|2.5"},
      {{"1", "a"}, 1, WD_SARRAYCONST, "1|a"},
      {{}, 1, WD_SARRAYCONST, ""},
      // A number beyond 32 bits is never stored wrapped.
      {{"12345678901", "2"}, 3, WD_RARRAYCONST, "1.23457e+10|2"},
  };
  int k = 0;
  for (const auto& c : cases) {
    // The row count follows the number of texts, so the empty list meets a table of no rows. Each
    // case has a table name of its own, G0 to G4.
    VekTable t = empty(static_cast<int>(c.texts.size()), 0, ("G" + std::to_string(k++)).c_str());
    KivStringVector x(0);
    for (const char* e : c.texts) x.append(KivString(e));
    EXPECT_EQ(t.addColumnGuessType(KivString("g"), x, -1, 0x2000), c.result) << c.cells;
    ASSERT_EQ(t.record()->nCol, 1);
    EXPECT_EQ(t.record()->tbty[0], c.type) << c.cells;
    EXPECT_EQ(cells(t, 0), c.cells);
    EXPECT_TRUE(static_cast<S_VAAY*>(t.record()->tb[0])->flags & 0x2000);
  }
  VekTable t = empty(2, 0, "G9");
  // One text for two rows answers 0, and no column is left behind.
  EXPECT_EQ(t.addColumnGuessType(KivString("g"), texts({"1"}), -1, 0), 0);
  EXPECT_EQ(t.record()->nCol, 0);
}

TEST_F(TableFillTest, LongNamesStayAsDisplayNames) {
  VekTable t = empty(2);
  KivVariantVector values(0);
  values.append(KivVariant(ints({1, 2})));
  values.append(KivVariant(ints({3, 4})));
  EXPECT_TRUE(t.addVariantColumnsKeepLongNames(texts({"Mol Weight (g/mol)", "plain"}), values, -1,
                                               nullptr));
  // Characters that cannot stand in a name become underscores, and the blank and bracket before
  // "g" give a single one: "Mol Weight (g/mol)" turns into Mol_Weight_g_mol_.
  EXPECT_EQ(names(t), "Mol_Weight_g_mol_,plain");
  const S_VAAY* a = static_cast<const S_VAAY*>(t.record()->tb[0]);
  // The extra record exists only where the name had to change. The column "plain" keeps a null
  // extra, so code reading display names must expect null.
  ASSERT_NE(a->extra, nullptr);
  EXPECT_STREQ(static_cast<const ArrayExtra*>(a->extra)->displayName.c_str(), "Mol Weight (g/mol)");
  EXPECT_EQ(static_cast<const S_VAAY*>(t.record()->tb[1])->extra, nullptr);
  EXPECT_EQ(cells(t, 0), "1|2");
}

TEST_F(TableFillTest, TablesFromVariantsAndGenericTables) {
  KivVariantVector values(0);
  values.append(KivVariant(ints({1, 2})));
  values.append(KivVariant(texts({"a", "b"})));
  NumVector<double> reals(2);
  reals.r(0) = 0.5;
  reals.r(1) = 1.5;
  values.append(KivVariant(reals));
  for (bool inBuffer : {true, false}) {
    VekTable t;
    // With an empty name list the columns are named A, B, C in order, and the row count comes from
    // the values.
    t.make(values, KivStringVector(), inBuffer);
    ASSERT_FALSE(t.isNull());
    EXPECT_EQ(t.isInBuffer(), inBuffer);
    EXPECT_EQ(t.record()->nRow, 2);
    EXPECT_EQ(names(t), "A,B,C");
    EXPECT_EQ(cells(t, 1), "a|b");
    EXPECT_EQ(cells(t, 2), "0.5|1.5");
    // Only the heap table is killed here; the other one belongs to the result buffer.
    if (!inBuffer) t.kill();
  }

  KivTable g;
  // The first line gives the column names and is not counted as a row, so four lines make three
  // rows.
  g.readFromCsvInputString(KivString("n,w\n1,x\n2,y\n3,z\n"), KivString(","), TableHeaderNames,
                           GVector<KivVariantType>());
  ASSERT_EQ(g.rowCount(), 3);
  VekTable s = empty(0, 0, "S");
  EXPECT_TRUE(s.setFromTable(g));
  EXPECT_EQ(s.record()->nRow, 3);
  EXPECT_EQ(names(s), "n,w");
  EXPECT_EQ(cells(s, 1), "x|y|z");
  // More columns need the same row count.
  VekTable u = empty(2, 0, "U");
  // The table u has 2 rows and g has 3, so the call fails before any column is added.
  EXPECT_FALSE(u.addTableColumns(g, -1, nullptr));
  EXPECT_EQ(u.record()->nCol, 0);
  // Position 0 puts the new columns in front in their own order. The names n and w are taken by
  // then, so the new ones get the suffix _1.
  EXPECT_TRUE(s.addTableColumns(g, 0, nullptr));
  EXPECT_EQ(names(s), "n_1,w_1,n,w");
}

TEST_F(TableFillTest, HeadersAddedAndSetByName) {
  VekTable t = empty(1);
  EXPECT_TRUE(t.setIHeader(KivString("n"), 5));
  // Setting a header that exists overwrites its value, so the count stays at one.
  EXPECT_TRUE(t.setIHeader(KivString("n"), 7));
  ASSERT_EQ(t.record()->nHeader, 1);
  // Without columns the first header sits at tb[0]; in general header i is at nCol + i.
  EXPECT_EQ(static_cast<S_VAII*>(t.record()->tb[0])->value, 7);
  int index = -1;
  // This makes a shell variable whose name has the form of a header of T without adding a header
  // to the record.
  ASSERT_EQ(mkshva("T.x", WD_REAL, &index), 1);
  EXPECT_FALSE(t.setIHeader(KivString("x"), 1));  // a real variable, not an integer
  // The real setter accepts the existing real variable T.x, and the header count shows that no
  // second x was added to the table.
  EXPECT_TRUE(t.setRHeader(KivString("x"), 2.5));
  EXPECT_EQ(t.record()->nHeader, 1);

  EXPECT_TRUE(t.setSHeader(KivString("s"), KivString("one")));
  EXPECT_TRUE(t.setSHeader(KivString("s"), KivString("two")));
  NumVector<double> r(2);
  r.r(0) = 1;
  r.r(1) = 2;
  EXPECT_TRUE(t.setRarrayHeader(KivString("ra"), r));
  UMatrix<double> m(2, 3);
  m.setAt(1, 2, 4);
  EXPECT_TRUE(t.setMatrixHeader(KivString("m"), m));
  UMatrix<double> m2(1, 1);
  m2.setAt(0, 0, 9);
  // The 1 by 1 matrix replaces the 2 by 3 one with its shape, not just its cells, so rows must
  // read 1 afterwards.
  EXPECT_TRUE(t.setMatrixHeader(KivString("m"), m2));
  EXPECT_EQ(names(t), "n,s,ra,m");
  EXPECT_STREQ(static_cast<S_VAST*>(t.record()->tb[1])->vu, "two");
  EXPECT_EQ(static_cast<S_VADBAY*>(t.record()->tb[2])->size, 2);
  const S_VAMT* mt = static_cast<S_VAMT*>(t.record()->tb[3]);
  EXPECT_EQ(mt->rows, 1);
  EXPECT_EQ(mt->mt[0][0], 9.0f);
  // The errors have not been drained before in this test, so the empty text also shows that the
  // refused setIHeader on x was silent.
  EXPECT_EQ(errors(), "");
}

TEST_F(TableFillTest, RenamedHeadersStayEmptyAndFail) {
  VekTable t = empty(1);
  int index = -1;
  ASSERT_EQ(mkshva("T.h", WD_STRING, &index), 1);  // the name is taken
  // A null answer does not mean that nothing was added: the header is there under the free name
  // h_1, with value 0 instead of 3.
  EXPECT_EQ(t.addIHeader(KivString("h"), 3, -1, 0), nullptr);
  ASSERT_EQ(t.record()->nHeader, 1);
  EXPECT_STREQ(t.descName(0).c_str(), "h_1");
  EXPECT_EQ(static_cast<S_VAII*>(t.record()->tb[0])->value, 0);

  // A buffer table of no rows can still take headers, here a string, a string array and a matrix.
  VekTable b = empty(0, 1);
  S_VAST* s = b.addSHeader(KivString("s"), KivString("text"), -1, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->vu, "text");
  EXPECT_TRUE(b.addSarrayHeader(KivString("sa"), texts({"p", "q"}), -1, 0));
  EXPECT_NE(b.addMatrixHeader(KivString("m"), 2, 2, -1), nullptr);
  EXPECT_EQ(names(b), "s,sa,m");
}

TEST_F(TableFillTest, EveryColumnRemovedHeadersKept) {
  // The removal has to work the same for a table in the shell, in the buffer and on the heap.
  for (int home = 0; home < 3; home++) {
    VekTable t = empty(2, home, "D");
    ASSERT_NE(t.addIarrayColumn(KivString("a"), -1), nullptr);
    ASSERT_NE(t.addSarrayColumn(KivString("b"), texts({"x", "y"}), -1, 0), nullptr);
    ASSERT_NE(t.addIHeader(KivString("h1"), 1, -1, 0), nullptr);
    ASSERT_NE(t.addSHeader(KivString("h2"), KivString("v"), -1, 0), nullptr);
    EXPECT_TRUE(t.deleteAllColumns());
    const S_VATB* r = t.record();
    EXPECT_EQ(r->nCol, 0) << home;
    // Without columns there are no rows either, so the count of 2 falls to 0.
    EXPECT_EQ(r->nRow, 0);
    EXPECT_EQ(r->ms, nullptr);
    // The headers have moved up to the first descriptors, the places that a and b held.
    EXPECT_EQ(names(t), "h1,h2") << home;
    // Only the table of home 0 was given the name D, so only there can its parts be looked up by
    // name.
    if (home == 0) {
      EXPECT_EQ(fnimna("D.a", nullptr), 42);
      EXPECT_EQ(fnimna("D.h1", nullptr), WD_INTEGER);
    }
    if (home == 2) t.kill();
  }
}

TEST_F(TableFillTest, ColumnSelectionsCopyTheNamedColumns) {
  VekTable t = empty(2);
  ASSERT_NE(t.addIarrayColumn(KivString("a"), ints({1, 2}), -1, 0), nullptr);
  ASSERT_NE(t.addSarrayColumn(KivString("b"), texts({"x", "y"}), -1, 0), nullptr);
  ASSERT_NE(t.addIHeader(KivString("h"), 4, -1, 0), nullptr);
  // The table has no column zz. An unknown name is passed over and does not fail the selection,
  // which then holds b alone, without the header h.
  const char* wanted[] = {"b", "zz"};
  VekTable s = t.columnSelection(wanted, 2);
  ASSERT_FALSE(s.isNull());
  EXPECT_TRUE(s.isInBuffer());
  EXPECT_EQ(names(s), "b");
  EXPECT_EQ(s.record()->nRow, 2);
  EXPECT_EQ(cells(s, 0), "x|y");

  S_VASTAY* list = static_cast<S_VASTAY*>(mkbfva(WD_SARRAYCONST, 0));
  ASSERT_TRUE(copyVariant2Item(KivVariant(texts({"b", "a"})), WD_SARRAYCONST, list, true));
  struct {
    unsigned flags;
    const char* names;
  } cases[] = {{0, "b,a"}, {0x4000, "b,a,h"}};
  // The order of the list decides, not that of the table, so b comes before a. The second case
  // also carries the header h over, after the columns.
  for (const auto& c : cases) {
    VekTable u(tbColumnSelection(t.record(), list, c.flags));
    EXPECT_EQ(names(u), c.names);
  }
}

TEST_F(TableFillTest, AddColumnsAnswersTrueEvenWhenTheAdderRefuses) {
  VekTable t = empty(1);
  GVector<int> types(1, WD_IARRAYCONST);
  // Position 5 lies outside a table without columns. The adder reports it and adds nothing, yet
  // addColumns answers true, so callers cannot take true as proof that the columns exist.
  std::string e = testshell::errorsOf([&] { EXPECT_TRUE(t.addColumns(types, texts({"a"}), 5)); });
  EXPECT_NE(e.find("Wrong argument for pos in addNewCol"), std::string::npos);
  EXPECT_EQ(t.record()->nCol, 0);
  // One type for two names is a mismatch that addColumns itself refuses.
  EXPECT_FALSE(t.addColumns(types, texts({"a", "b"}), -1));
  EXPECT_TRUE(t.addColumns(types, texts({"a"}), -1));
  EXPECT_EQ(t.record()->nCol, 1);
  // A null name numbers "A" like other new columns.
  EXPECT_NE(t.addColumn(KivString(), WD_RARRAYCONST, 0), nullptr);
  EXPECT_NE(t.addColumn(KivString(), WD_PARRAYCONST, 25), nullptr);
  // A matrix is not accepted as a column type: the answer is null, and the names below show no
  // column x.
  EXPECT_EQ(t.addColumn(KivString("x"), WD_MATRIXCONST, 0), nullptr);
  EXPECT_EQ(names(t), "a,A,A_1");
}

}  // namespace tablefill_test
