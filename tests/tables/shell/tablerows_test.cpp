// Tests of shell-table cells, columns and rows in code: the four mappings
// between word types and variant types, cells set from variants and read
// as texts, the column adder's rules, rows inserted, moved, deleted and
// truncated in every home, rows copied between tables with their
// conversions, cell comparison, sort order, ranges and collapsed groups,
// and the table row of the result-buffer copy.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "base/values/kivbitset.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "base/eval/typedesc.h"
#include "base/values/kivabstractvector.h"
#include "base/values/kivpointer.h"
#include "base/values/kivvariantvector.h"
#include "base/values/umatrix.h"
#include "chem/model/chemical.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/copybuffer.h"
#include "engine/shell/interp/nametable.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tableeval.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/tempvals.h"
#include "tables/shell/tablevariant.h"
#include "tables/shell/vektable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "tests/engine/testshell.h"
#include "tests/tables/shell/tablescript.h"

namespace tablerows_test {

using Cells = std::vector<std::string>;

// The tests call the table functions directly instead of running scripts. They begin with a small
// table of known integers, reals and texts, change it through VekTable or the free functions, and
// compare whole columns as joined texts.
class TableRowsTest : public testshell::ShellOutputTest {
protected:
  // Empties the captured error stream, so a second call reports just what was written after the
  // first.
  std::string errors() { return testshell::drain(err); }
  // Shell table T with an integer column i, a real column r and a string
  // column s holding the given rows.
  VekTable table(const char* name, const std::vector<int>& ints, const std::vector<double>& reals,
                 const std::vector<std::string>& texts, int home = 0) {
    // The length of ints sets the number of rows; reals and texts must be at least as long, since
    // the loop below indexes them without a check.
    VekTable t;
    int n = static_cast<int>(ints.size());
    // Home 1 makes the table in the result buffer, where the name is not used. The other value
    // used here, 0, makes a named table in the shell.
    if (home == 1) t.makeInBuffer(n);
    else t.makeInShell(KivString(name), n, false);
    EXPECT_FALSE(t.isNull());
    // Position -1 appends, so i, r and s become the columns 0, 1 and 2. The tests address them by
    // these numbers.
    S_VAIIAY* i = t.addIarrayColumn(KivString("i"), -1);
    S_VADBAY* r = t.addRarrayColumn(KivString("r"), -1);
    S_VASTAY* s = t.addSarrayColumn(KivString("s"), -1);
    EXPECT_TRUE(i && r && s);
    for (int k = 0; k < n; k++) {
      i->pt[k] = ints[k];
      r->pt[k] = reals[k];
      // Numbers are written straight into the column, but a text goes through the setter, which is
      // told whether the table lives in the buffer.
      VekTable::setVariantElement(WD_SARRAYCONST, s, k, KivVariant(KivString(texts[k].c_str())),
                                  t.isInBuffer());
    }
    return t;
  }
  // Column col as texts joined by "|".
  static std::string column(const VekTable& t, int col) { return tablescript::cellTexts(t.record(), col, "%g"); }
};

// The four mappings look alike but answer different questions and disagree on purpose. KV_Null,
// for example, becomes WD_REALCONST in the second and a PT_VARIANT array in the third, so one must
// not be used in place of another.
TEST_F(TableRowsTest, FourMappingsDiffer) {
  struct {
    int type, kind, a;
  } mappingA[] = {{WD_INTCONST, 0, KV_Int},           {WD_INTEGER, 0, KV_Null},
                  {WD_LOGCONST, 0, KV_Logical},       {WD_PREFCONST, 0, KV_Enum},
                  {WD_PARRAYCONST, PT_DATE, KV_DateVector}, {WD_PARRAYCONST, PT_RVECTOR, KV_Collection},
                  {WD_MATRIXCONST, 0, KV_RMatrix},    {WD_TABLECONST, 0, KV_Null}};
  for (const auto& c : mappingA) EXPECT_EQ(itemVariantType(c.type, c.kind), c.a) << c.type;
  struct {
    int variant, type, kind;
  } mappingB[] = {{KV_Null, WD_REALCONST, -1},      {KV_Variant, WD_STRCONST, -1},
                  {KV_Sequence, WD_UNKNOWN, -1},    {KV_Vector, WD_PARRAYCONST, -1},
                  {KV_Map, WD_PARRAYCONST, PT_COLLECTION}, {KV_LVector, WD_IARRAYCONST, -1},
                  {KV_Collection, WD_PARRAYCONST, PT_VARIANT}, {KV_Date, WD_PARRAYCONST, PT_DATE},
                  {KV_NullVector, WD_SARRAYCONST, -1}, {KV_Image, WD_UNKNOWN, -1}};
  for (const auto& c : mappingB) {
    // The kind starts at -1 and some cases expect -1 back: this mapping gives an item kind for
    // some of its variants and otherwise leaves the caller's value alone, even for the
    // WD_PARRAYCONST of KV_Vector.
    int kind = -1;
    EXPECT_EQ(variantVekType(c.variant, &kind), c.type) << c.variant;
    EXPECT_EQ(kind, c.kind) << c.variant;
  }
  struct {
    int variant, type, kind;
  } mappingC[] = {{KV_Logical, WD_IARRAYCONST, 0},    {KV_Null, WD_PARRAYCONST, PT_VARIANT},
                  {KV_Collection, WD_PARRAYCONST, PT_VARIANT}, {KV_Sequence, WD_PARRAYCONST, PT_SEQUENCE},
                  {KV_RVector, WD_PARRAYCONST, PT_RVECTOR}, {KV_String, WD_SARRAYCONST, 0},
                  {KV_Date, WD_PARRAYCONST, PT_DATE}, {KV_Map, WD_PARRAYCONST, PT_VARIANT}};
  for (const auto& c : mappingC) {
    // Here the kind is expected to be 0 for plain integer and string columns, so the -1 set
    // beforehand shows that this mapping writes the kind for these types too.
    int kind = -1;
    EXPECT_EQ(VekTable::columnVekType(c.variant, &kind), c.type) << c.variant;
    EXPECT_EQ(kind, c.kind) << c.variant;
  }
  struct {
    int type, kind, element;
  } mappingD[] = {{WD_IARRAY, 0, KV_Int},          {WD_RARRAYCONST, 0, KV_Real},
                  {WD_PARRAYCONST, PT_SEQUENCE, KV_Sequence}, {WD_PARRAYCONST, PT_BITVECTOR, KV_LVector},
                  {WD_PARRAYCONST, PT_COLLECTION, KV_Null},   {WD_PARRAYCONST, PT_VARIANT, KV_Variant},
                  {WD_LOGCONST, 0, KV_Null}};
  for (const auto& c : mappingD)
    EXPECT_EQ(VekTable::columnElementVariantType(c.type, c.kind), c.element) << c.type << " " << c.kind;
}

// The cases run in order on the same four cells of one row, so a refused store must show what the
// case before it left. The 7 of column 0 first becomes 0 through a null value, and that 0 then
// survives the two refused values.
TEST_F(TableRowsTest, CellsSetFromVariants) {
  VekTable t = table("TV", {7}, {1.0}, {"old"});
  S_VATB* r = t.record();
  S_VAPTAY* p = t.addParrayColumn(KivString("p"), PT_RVECTOR, -1);
  ASSERT_NE(p, nullptr);
  // The qualifier belongs to the value and must pass into the real cell with it: 2.5 with DB_ABOVE
  // reads back as ">2.5".
  KivVariant qualified(2.5);
  qualified.setQualifier(DB_ABOVE);
  struct {
    int col;
    KivVariant value;
    bool stored;
    const char* text;
  } cases[] = {
      {0, KivVariant(), true, "0"},
      {0, KivVariant("abc"), false, "0"},                        // unchanged
      {0, KivVariant(static_cast<int64_t>(12345678901LL)), false, "0"},  // never wrapped
      {0, KivVariant("-12"), true, "-12"},
      {1, KivVariant(), true, "ND"},
      {1, KivVariant("<5"), true, "<5"},
      {1, KivVariant("abc"), true, "ND"},                         // atodspec: no number
      {1, qualified, true, ">2.5"},
      {1, KivVariant(static_cast<int64_t>(4)), true, "4"},
      {2, KivVariant(static_cast<int64_t>(5)), true, "5"},
      {2, KivVariant(), true, ""},
      {3, KivVariant("x"), false, ""},                            // the failed item is kept
      {3, KivVariant(NumVector<double>(2, 1.5)), true, "1.5,1.5"},
  };
  for (const auto& c : cases) {
    // The result tells whether the value was stored. A text that is no number is refused by an
    // integer cell but accepted by a real one, which becomes ND.
    EXPECT_EQ(VekTable::setVariantElement(r->tbty[c.col], r->tb[c.col], 0, c.value, false), c.stored)
        << c.col << " " << c.value.toString().c_str();
    EXPECT_STREQ(VekTable::elementAsString(r->tbty[c.col], r->tb[c.col], 0, "%g").c_str(), c.text)
        << c.col << " " << c.value.toString().c_str();
  }
  EXPECT_NE(p->pt[0], nullptr);
  // The table has one row, so index 1 is out of range: the setter refuses it and the reader on the
  // next line gives a null text.
  EXPECT_FALSE(VekTable::setVariantElement(WD_IARRAYCONST, r->tb[0], 1, KivVariant(1), false));
  EXPECT_TRUE(VekTable::elementAsString(WD_IARRAYCONST, r->tb[0], 1, nullptr).isNull());
  // An index before the first descriptor gives a null variant instead of an error, while a valid
  // integer column comes back as an integer vector.
  EXPECT_EQ(t.descAsVariant(-1).type(), KV_Null);
  EXPECT_EQ(t.descAsVariant(0).type(), KV_IVector);
}

// Chemical cells: a value stored shares the chemical's record, a null one
// leaves the cell empty, and both read back as they were stored.
TEST_F(TableRowsTest, ChemicalCellsAsVariants) {
  VekTable t = table("TC", {1, 2}, {0.5, 1.5}, {"a", "b"});
  S_VAPTAY* p = t.addParrayColumn(KivString("mol"), PT_MOL, -1);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->size, 2);
  // The variant parses the text "CCO" as a chemical. The test stops here if that fails, because
  // the pointer comparisons below would mean nothing for a null chemical.
  const Chemical ethanol = KivVariant(KivString("CCO")).toChemical();
  ASSERT_FALSE(ethanol.isNull());
  EXPECT_TRUE(VekTable::setVariantElement(WD_PARRAYCONST, p, 0, KivVariant(ethanol), false));
  EXPECT_EQ(p->pt[0], ethanol.data());
  const KivVariant back = VekTable::elementAsVariant(WD_PARRAYCONST, p, 0);
  ASSERT_EQ(back.type(), KV_Chemical);
  EXPECT_EQ(back.toChemical().data(), ethanol.data());
  // A text is read as a chemical of its own.
  EXPECT_TRUE(VekTable::setVariantElement(WD_PARRAYCONST, p, 1, KivVariant(KivString("CCN")), false));
  EXPECT_NE(p->pt[1], nullptr);
  EXPECT_EQ(VekTable::elementAsVariant(WD_PARRAYCONST, p, 1).type(), KV_Chemical);
  // Storing a null variant over a filled cell must reset its pointer, not leave an empty chemical
  // behind.
  EXPECT_TRUE(VekTable::setVariantElement(WD_PARRAYCONST, p, 1, KivVariant(), false));
  EXPECT_EQ(p->pt[1], nullptr);
  EXPECT_EQ(VekTable::elementAsVariant(WD_PARRAYCONST, p, 1).type(), KV_Null);
}

// A column format ends up as a printf format with one double argument, so a format is used just
// when it has one floating conversion. "%g%g" would read an argument that was not passed and "%n"
// would write through a pointer; both fall back to the plain text 0.5.
TEST_F(TableRowsTest, RealTextsUseOnlySafeFormats) {
  VekTable t = table("TF", {1}, {0.5}, {""});
  const S_VATB* r = t.record();
  struct {
    const char* format;
    const char* text;
  } cases[] = {{"", "0.5"},           {nullptr, "0.5"},   {"%.2f", "0.50"},  {"%n", "0.5"},
               {"%s", "0.5"},         {"%g%g", "0.5"},    {"%*g", "0.5"},    {"x=%5.1e%%", "x=5.0e-01%"},
               {"%d", "0.5"}};
  for (const auto& c : cases)
    EXPECT_STREQ(VekTable::elementAsString(WD_RARRAYCONST, r->tb[1], 0, c.format).c_str(), c.text)
        << (c.format ? c.format : "null");
  // Integer cells apply the same rule with integer conversions: "%n" is ignored, while "%03d"
  // turns 1 into 001.
  EXPECT_STREQ(VekTable::elementAsString(WD_IARRAYCONST, r->tb[0], 0, "%n").c_str(), "1");
  EXPECT_STREQ(VekTable::elementAsString(WD_IARRAYCONST, r->tb[0], 0, "%03d").c_str(), "001");
  // The function counts as well as checks the kind of conversion. An escaped percent sign is no
  // conversion, so "100%%" gives 0.
  EXPECT_EQ(isSingleConversionFormat("%5.2lf", "f"), 1);
  EXPECT_EQ(isSingleConversionFormat("100%%", "f"), 0);
}

TEST_F(TableRowsTest, OneColumnAddedAtTheEndOrRefusedBeyondIt) {
  VekTable t = table("TC", {1, 2}, {1, 2}, {"a", "b"});
  S_VATB* r = t.record();
  ASSERT_EQ(r->nCol, 3);
  // The call returns the new column record itself, the same pointer that is then found in the
  // descriptor array at index 3.
  void* added = addNewColumn(r, WD_IARRAY, KivString("n"), -1, nullptr);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(r->nCol, 4);
  EXPECT_EQ(r->tb[3], added);
  EXPECT_STREQ(t.getColumnName(3, true), "n");
  // Preset to a value that is not null, so the check below proves that the refused call returned
  // null.
  void* beyond = reinterpret_cast<void*>(1);
  std::string e = testshell::errorsOf([&] { beyond = addNewColumn(r, WD_IARRAY, KivString("m"), 9, nullptr); });
  // The message may arrive through either of two captures, so both are joined before the search.
  e += errors();
  EXPECT_EQ(beyond, nullptr);
  EXPECT_NE(e.find("Wrong argument for pos in addNewCol"), std::string::npos) << e;
  EXPECT_EQ(r->nCol, 4);
  // The first header entry follows the columns.
  GVector<int> type(0);
  type.append(WD_INTEGER);
  KivStringVector name(0);
  name.append(KivString("h"));
  // With four columns the header lands at index 4. The desc functions accept that index, but
  // getColumnName gives null for it because it is no column, and index 5 is past the last
  // descriptor.
  ASSERT_EQ(addNewColHdr(r, type, name, -1, true, nullptr).size(), 1);
  EXPECT_STREQ(t.descFullName(r->nCol).c_str(), "TC.h");
  EXPECT_STREQ(t.descName(r->nCol).c_str(), "h");
  EXPECT_EQ(t.getColumnName(r->nCol, true), nullptr);
  EXPECT_TRUE(t.descFullName(r->nCol + r->nHeader).isNull());
}

TEST_F(TableRowsTest, ANewEvaluatorStartsWithNoColumnsUsed) {
  VekTable t;
  t.makeInShell(KivString("TW"), 1, false);
  // Seventy columns are more than one 64-bit word can flag, so the check covers bits past the
  // first word too. All are asked for under the same name.
  for (int c = 0; c < 70; c++) ASSERT_NE(t.addIarrayColumn(KivString("c"), -1), nullptr) << c;
  ASSERT_EQ(t.record()->nCol, 70);
  VekTableEval e(t, 5);
  ASSERT_EQ(e.dependencies.bits.size(), 70);
  for (int c = 0; c < 70; c++) EXPECT_FALSE(e.dependencies.bits[c]) << c;
  EXPECT_EQ(e.dependencies.indexes.size(), 0);
  // The row mask is the constructor's second argument. Current row and own column start at -1
  // because row 0 and column 0 are valid indexes.
  EXPECT_EQ(e.rowMask, 5u);
  EXPECT_EQ(e.currentRow, -1);
  EXPECT_EQ(e.selfColumn, -1);
}

TEST_F(TableRowsTest, TheAdderNamesAndPlacesDescriptors) {
  VekTable t = table("TA", {1, 2}, {1, 2}, {"a", "b"});
  S_VATB* r = t.record();
  // The level is changed after the table was made, so the check below shows that a new column
  // takes its level from the table and not from a default.
  r->level = 3;
  bool kept = true;
  GVector<int> types(0);
  types.append(WD_RARRAY);
  KivStringVector names(0);
  names.append(KivString("r"));
  // The name r is taken, so the column is called r_1, and the last argument reports through false
  // that the name asked for was not kept.
  GVector<void*> made = addNewColHdr(r, types, names, 0, false, &kept);
  ASSERT_EQ(made.size(), 1);
  EXPECT_FALSE(kept);
  EXPECT_STREQ(t.getColumnName(0, false), "TA.r_1");
  EXPECT_EQ(static_cast<S_VAANY*>(made[0])->level, 3);
  EXPECT_EQ(static_cast<S_VADBAY*>(made[0])->size, 2);
  EXPECT_EQ(fnimna("TA.r_1", nullptr), WD_RARRAY);
  // With 4 columns, a column may go to 0 through 4 or to -1 for the end, so 5 and -2 are refused.
  // A header may not go to 0, which lies among the columns, but 4 puts it in front of the first
  // header.
  struct {
    int pos;
    bool header;
    bool added;
  } cases[] = {{5, false, false}, {-2, false, false}, {0, true, false}, {-1, true, true},
               {4, true, true},   {4, false, true}};
  for (const auto& c : cases) {
    KivStringVector one(0);
    one.append(KivString("h"));
    GVector<int> ty(0);
    ty.append(c.header ? WD_INTEGER : WD_IARRAY);
    bool ok = false;
    std::string e = testshell::errorsOf([&] { ok = addNewColHdr(r, ty, one, c.pos, c.header, nullptr).size() == 1; });
    e += errors();
    EXPECT_EQ(ok, c.added) << c.pos << " " << c.header;
    EXPECT_EQ(e.find("Wrong argument for pos in addNewCol") != std::string::npos, !c.added) << e;
  }
  // The last case appends a column at index 4, which moves the headers up by one: h_1 is now at 5
  // and h at 6.
  EXPECT_EQ(r->nCol, 5);
  EXPECT_EQ(r->nHeader, 2);
  EXPECT_EQ(t.descName(r->nCol).c_str(), std::string("h_1"));  // added before h
  EXPECT_EQ(t.getColumnName(r->nCol, true), nullptr);
  // The r_1 inserted in front moved s from index 2 to index 3.
  EXPECT_EQ(t.columnIndex(KivString("s")), 3);
  EXPECT_EQ(t.getHeader(KivString("h"), KivVariant("none")).type(), KV_Int);
  // The header h exists but holds an integer, so the text getter returns its default instead of
  // converting.
  EXPECT_STREQ(t.getSHeader(KivString("h"), KivString("dflt")).c_str(), "dflt");
  // The target is the final index of the column: r_1 goes from 0 to 3 and the columns between move
  // down by one.
  EXPECT_TRUE(t.moveColumn(0, 3));
  EXPECT_STREQ(t.getColumnName(3, true), "r_1");
  // The index nCol is that of the first header, so a column cannot be moved there.
  EXPECT_FALSE(t.moveColumn(0, r->nCol));
  // Different list lengths add nothing.
  EXPECT_EQ(addNewColHdr(r, types, KivStringVector(0), -1, false, nullptr).size(), 0);
  EXPECT_TRUE(t.deleteHeader(KivString("h")));
  EXPECT_EQ(r->nHeader, 1);
  // Deleting a header must remove its shell variable as well as its descriptor, or the name would
  // still be found.
  EXPECT_EQ(fnimna("TA.h", nullptr), WD_UNKNOWN);
  EXPECT_FALSE(t.deleteHeader(KivString("zz")));
  // Two descriptors from the middle of a buffer table.
  VekTable b = table("", {1}, {1}, {"x"}, 1);
  // Starting at index 0, two descriptors go and just s is left. Asking for two again is more than
  // the table has and is refused.
  ASSERT_TRUE(b.deleteDesc(0, 2));
  EXPECT_EQ(b.record()->nCol, 1);
  EXPECT_EQ(b.record()->tbty[0], WD_SARRAYCONST);
  EXPECT_FALSE(b.deleteDesc(0, 2));
}

// Runs the same insertion on a shell table and on a buffer table, since their arrays grow in
// different memory.
TEST_F(TableRowsTest, RowsInsertedInEveryHome) {
  for (int home = 0; home < 2; home++) {
    VekTable t = table("TI", {3, 7}, {1.5, 2.5}, {"a", "b"}, home);
    S_VATB* r = t.record();
    // With this flag, new rows continue after the highest number present: 3 and 7 are followed by
    // 8 and 9.
    static_cast<S_VAANY*>(r->tb[0])->flags |= 0x8000;  // numbered automatically
    ASSERT_NE(t.addParrayColumn(KivString("v"), PT_RVECTOR, -1), nullptr);
    ASSERT_NE(t.addParrayColumn(KivString("m"), PT_MOL, -1), nullptr);
    // The extra data of the rows is allocated before the insertion, so it must grow along with the
    // columns, and new rows must start there with a zero mask.
    ASSERT_TRUE(t.allocRowex());
    // The last argument chooses the value of new real cells: true gives ND, as here, and false
    // gives 0, as in the table TN below.
    ASSERT_TRUE(t.insertRows(r->nRow, 2, true)) << home;
    EXPECT_EQ(r->nRow, 4);
    EXPECT_EQ(column(t, 0), "3|7|8|9");
    EXPECT_EQ(column(t, 1), "1.5|2.5|ND|ND");
    EXPECT_EQ(column(t, 2), "a|b||");
    const S_VAPTAY* v = static_cast<const S_VAPTAY*>(r->tb[3]);
    const S_VAPTAY* m = static_cast<const S_VAPTAY*>(r->tb[4]);
    // A new vector cell gets an item of its own at once, unlike a chemical cell.
    EXPECT_NE(v->pt[2], nullptr);
    EXPECT_EQ(m->pt[2], nullptr);  // chemical cells stay absent
    EXPECT_EQ(r->ms[3], 1);
    EXPECT_EQ(static_cast<S_ROW_EX*>(r->rowex)[3].mask, 0u);
    EXPECT_TRUE(t.assertCorrectness());
    // Position 5 lies past the end of 4 rows and is refused, while inserting no rows at a valid
    // position counts as success.
    EXPECT_FALSE(t.insertRows(5, 1, false));
    EXPECT_TRUE(t.insertRows(0, 0, false));
  }
  VekTable n = table("TN", {-5}, {0}, {""});
  static_cast<S_VAANY*>(n.record()->tb[0])->flags |= 0x8000;
  ASSERT_TRUE(n.insertRows(0, 2, false));
  // The numbering does not go on from a negative number: with -5 as the sole value, the new rows
  // get 1 and 2, not -4 and -3.
  EXPECT_EQ(column(n, 0), "1|2|-5");
  EXPECT_EQ(column(n, 1), "0|0|0");  // defined without undefinedReals
}

TEST_F(TableRowsTest, RowsMovedAndDeleted) {
  // The value to is the index the row has after the move. Row 0 moved to 2 gives B|C|A|D, and from
  // 3 to 1 gives A|D|B|C. A move onto itself succeeds, and to = 4 is past the last of 4 rows.
  struct {
    int from, to;
    bool ok;
    const char* order;
  } cases[] = {{0, 2, true, "B|C|A|D"}, {3, 1, true, "A|D|B|C"}, {1, 1, true, "A|B|C|D"},
               {0, 4, false, "A|B|C|D"}, {-1, 0, false, "A|B|C|D"}};
  for (const auto& c : cases) {
    VekTable t = table("TM", {1, 2, 3, 4}, {1, 2, 3, 4}, {"A", "B", "C", "D"});
    S_VATB* r = t.record();
    // Marks the row to be moved. An invalid from marks row 0 instead, so that the array is not
    // indexed out of range.
    r->ms[c.from >= 0 && c.from < 4 ? c.from : 0] |= 4;
    EXPECT_EQ(t.moveRow(c.from, c.to), c.ok) << c.from << " " << c.to;
    EXPECT_EQ(column(t, 2), c.order) << c.from << " " << c.to;
    EXPECT_EQ(column(t, 0), std::string(c.order) == "B|C|A|D" ? "2|3|1|4" : column(t, 0));
    if (c.ok && c.from != c.to) {
      // The mask must travel with the row: the bit 1 of a normal row and the added 4 make 5.
      EXPECT_EQ(r->ms[c.to], 5);
    }
  }
  VekTable t = table("TD", {1, 2, 3}, {1, 2, 3}, {"A", "B", "C"});
  EXPECT_TRUE(t.deleteRow(1));
  // After the first deletion two rows are left, so index 2 no longer exists.
  EXPECT_FALSE(t.deleteRow(2));
  EXPECT_EQ(column(t, 2), "A|C");
  EXPECT_EQ(column(t, 1), "1|3");
  // A virtual column (count -1) is never indexed.
  S_VAAY* a = static_cast<S_VAAY*>(t.record()->tb[0]);
  int size = a->size;
  // A count of -1 stands for a column without stored cells. Deleting, moving and inserting rows
  // must all refuse such a table, because each would index the missing array. The true count is
  // put back at the end.
  a->size = -1;
  EXPECT_FALSE(t.deleteRow(0));
  EXPECT_FALSE(t.moveRow(0, 1));
  EXPECT_FALSE(t.insertRows(0, 1, false));
  a->size = size;
}

TEST_F(TableRowsTest, RowsTruncatedInOneCut) {
  struct {
    int rows;
    bool ok;
    const char* texts;
  } cases[] = {{1, true, "A"}, {0, true, ""}, {3, true, "A||"}, {5, true, "A||"}, {-1, false, "A||"}};
  for (int home = 0; home < 2; home++) {
    for (const auto& c : cases) {
      // Rows 1 and 2 made by insertRows: texts and vector items to let go.
      VekTable t = table("TC", {1}, {1}, {"A"}, home);
      ASSERT_NE(t.addParrayColumn(KivString("v"), PT_RVECTOR, -1), nullptr);
      // Rows 1 and 2 come from insertRows with reals defined as 0, and their text cells are empty,
      // which is why three rows read as "A||".
      ASSERT_TRUE(t.insertRows(1, 2, false));
      EXPECT_EQ(t.truncateRows(c.rows), c.ok) << home << " " << c.rows;
      const S_VATB* r = t.record();
      // The count can only shrink: asking for 3 or 5 rows of a table of 3 succeeds and changes
      // nothing, and -1 is refused. In all those cases 3 rows remain.
      const int kept = c.ok && c.rows < 3 ? c.rows : 3;
      EXPECT_EQ(r->nRow, kept) << home << " " << c.rows;
      EXPECT_EQ(column(t, 2), c.texts) << home << " " << c.rows;
      // The length of each column must follow the row count of the table, not just the count
      // itself.
      for (int i = 0; i < r->nCol; i++) EXPECT_EQ(static_cast<const S_VAAY*>(r->tb[i])->size, kept) << i;
      EXPECT_TRUE(t.assertCorrectness());
    }
    // A growth that fails at a virtual last column leaves the columns
    // before it longer than the table: the cut takes them back.
    VekTable t = table("TG", {1, 2, 3}, {1, 2, 3}, {"A", "B", "C"}, home);
    S_VAIIAY* last = t.addIarrayColumn(KivString("x"), -1);
    ASSERT_NE(last, nullptr);
    last->size = -1;
    EXPECT_FALSE(t.insertRows(3, 2, false));
    const S_VATB* r = t.record();
    // The growth got as far as the string column, 3 + 2 = 5 cells, before the last column failed,
    // while the table still counts 3 rows.
    EXPECT_EQ(static_cast<const S_VAAY*>(r->tb[2])->size, 5) << home;
    // Truncating to the present row count is therefore not an empty step: it brings the longer
    // columns back in line with the table.
    EXPECT_TRUE(t.truncateRows(r->nRow));
    for (int i = 0; i < 3; i++) EXPECT_EQ(static_cast<const S_VAAY*>(r->tb[i])->size, 3) << home << " " << i;
    EXPECT_EQ(column(t, 2), "A|B|C");
    // The column really has 3 cells, so its count is put back before the consistency check.
    last->size = 3;
    EXPECT_TRUE(t.assertCorrectness());
  }
  EXPECT_FALSE(VekTable().truncateRows(0));
}

TEST_F(TableRowsTest, RowsCopiedWithConversions) {
  VekTable from = table("TS", {1, 2, 3}, {2.5, -2.5, 2.4999}, {"12abc", " 7", "abc"});
  VekTable into = table("TT", {0}, {0}, {"keep"});
  // Destination i from the source's reals, r from its texts, s from its ints.
  NumVector<int> map(3);
  // The map is indexed by destination column and holds the source column, and crossing the types
  // makes each of the three conversions happen once.
  map.r(0) = 1;
  map.r(1) = 2;
  map.r(2) = 0;
  NumVector<int> unconverted(0);
  // Position -1 appends behind the row already there, and the row bit 1, set in all rows of the
  // source, selects all three.
  ASSERT_TRUE(into.insertRowsFromTable(from, -1, 1, false, map, &unconverted));
  // Reals are rounded to the nearest integer with halves going up: 2.5 becomes 3, -2.5 becomes -2
  // and 2.4999 becomes 2.
  EXPECT_EQ(column(into, 0), "0|3|-2|2");
  // A text converts by its leading number, so "12abc" gives 12 without a report. "abc" has none,
  // becomes ND and makes the single entry in the list.
  EXPECT_EQ(column(into, 1), "0|12|7|ND");
  EXPECT_EQ(column(into, 2), "keep|1|2|3");
  ASSERT_EQ(unconverted.size(), 1);
  EXPECT_EQ(unconverted[0], 2);  // "abc" into a real column
  // An empty asInt means that the integer cell must keep its old 9: 12345678901 does not fit an
  // int, so it is reported instead of being stored. The text "3.9" is cut to 3, unlike a real
  // value, which is rounded.
  struct {
    const char* text;
    const char* asInt;
    const char* asReal;
    bool reported;
  } texts[] = {{"<5", "0", "<5", false},  {"ND", "0", "ND", false},     {"", "0", "ND", false},
               {"3.9", "3", "3.9", false}, {"12345678901", "", "1.23457e+10", true}};
  for (const auto& c : texts) {
    VekTable s = table("TX", {0}, {0}, {c.text});
    VekTable d = table("TY", {9}, {9}, {""});
    // Both maps begin with -1, which leaves a destination column alone, so each call below fills
    // one column.
    NumVector<int> toInt(3, -1), toReal(3, -1);
    toInt.r(0) = 2;
    toReal.r(1) = 2;
    NumVector<int> rows(1, 0);
    NumVector<int> bad(0);
    ASSERT_TRUE(d.assignValuesFromTable(s, 0, rows, toInt, &bad));
    EXPECT_EQ(column(d, 0), std::string(c.asInt).empty() ? "9" : c.asInt) << c.text;
    EXPECT_EQ(bad.size(), c.reported ? 1 : 0) << c.text;
    ASSERT_TRUE(d.assignValuesFromTable(s, 0, rows, toReal, nullptr));
    EXPECT_EQ(column(d, 1), c.asReal) << c.text;
  }
  // Rows of a table copied into itself at the front come first.
  VekTable self = table("TZ", {1, 2}, {1, 2}, {"a", "b"});
  ASSERT_TRUE(self.insertRowsFromTable(self, 0, 1, true, NumVector<int>(), nullptr));
  EXPECT_EQ(column(self, 2), "a|b|a|b");
  // No selected row: nothing changes.
  ASSERT_TRUE(self.insertRowsFromTable(from, 0, 2, true, NumVector<int>(), nullptr));
  // The row bit 2 is set in no row of the source, so the call succeeds with nothing to insert.
  EXPECT_EQ(self.record()->nRow, 4);
  // Two rows starting at row 3 would need 5 rows, but the table has 4, so the assignment is
  // refused as a whole.
  EXPECT_FALSE(self.assignValuesFromTable(from, 3, NumVector<int>(2, 0), NumVector<int>(), nullptr));
}

TEST_F(TableRowsTest, CellsCompareAndGroupsCollapse) {
  struct {
    std::vector<int> values;
    int order;
  } orders[] = {{{1, 1, 2}, 1}, {{3, 3, 1}, 2}, {{1, 3, 2}, 0}, {{2, 2}, 0}, {{5}, 0}};
  for (const auto& c : orders) {
    std::vector<double> reals(c.values.begin(), c.values.end());
    VekTable t = table("TO", c.values, reals, std::vector<std::string>(c.values.size(), ""));
    EXPECT_EQ(t.calcSortOrder(0), c.order) << c.values.size();
    EXPECT_EQ(t.calcSortOrder(1), c.order) << c.values.size();
  }
  VekTable e = table("TE", {2147483647, -2147483647 - 1}, {1.5, 2.5}, {"", "B"});
  // The difference of these two integers overflows an int, so a comparison by subtraction would
  // give the wrong sign here.
  EXPECT_GT(e.elementCompare(0, 0, 1), 0);
  EXPECT_EQ(e.elementCompare(1, 0, 1), -1);
  EXPECT_LT(e.elementCompare(2, 0, 1), 0);
  // A column that does not exist compares as equal instead of failing.
  EXPECT_EQ(e.elementCompare(7, 0, 1), 0);
  double lo = 0, hi = 0;
  // A text column has no numbers, so both limits keep their starting values. The lower limit then
  // exceeds the upper one, which a caller can use to recognise an empty range.
  e.getColumnRange(2, &lo, &hi);
  EXPECT_EQ(lo, DBL_MAX);
  EXPECT_EQ(hi, DBL_MIN);
  e.getColumnRange(1, &lo, &hi);
  EXPECT_EQ(lo, 1.5);
  EXPECT_EQ(hi, 2.5);
  EXPECT_TRUE(e.isNullValue(2, 0));
  VekTable g = table("TG", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {"a", "a", "b", "a", "a"});
  S_VATB* r = g.record();
  EXPECT_EQ(g.rotateElementInGroup(2, 0, 1), 0);  // not the grouping column yet
  // Groups are runs of equal neighbours, not all rows with the same value: the a rows at 3 and 4
  // form a group apart from those at 0 and 1. The first row of each group stays visible, which
  // gives vhvvh.
  g.pivotColumn(2, true);
  std::string hidden;
  for (int k = 0; k < 5; k++) hidden += (r->ms[k] & 0x08000000) ? "h" : "v";
  EXPECT_EQ(hidden, "vhvvh");
  VekTable three = table("T3", {0, 0, 0}, {0, 0, 0}, {"x", "x", "x"});
  three.pivotColumn(2, true);
  struct {
    int step;
    int visible;
  } steps[] = {{1, 1}, {1, 2}, {1, 0}, {-1, 2}, {5, 0}, {-3, 2}};
  // The steps build on one another. A step past either end lands on the opposite end and is not
  // taken modulo the size: from row 2, a step of 5 gives row 0, where a modulo of 3 would give row
  // 1.
  for (const auto& s : steps) {
    EXPECT_EQ(three.rotateElementInGroup(2, 0, s.step), 3);
    int offset = -9, start = -9;
    // Asked from the middle row 1, the function still finds the whole group: its size 3, its first
    // row 0 and, as offset, the row now visible.
    EXPECT_EQ(three.groupSizeAt(2, 1, &offset, &start), 3);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(offset, s.visible) << s.step;
  }
  three.setGroupHeight(2, 1, 40);
  // The height was set through row 1 and is checked on row 2, because it applies to the group and
  // not to the one row.
  EXPECT_EQ(static_cast<S_ROW_EX*>(three.record()->rowex)[2].height, 40);
  g.pivotColumn(2, false);
  // Switching the grouping off must clear the group bits of all rows, or rows would stay hidden
  // without a group column.
  for (int k = 0; k < 5; k++) EXPECT_EQ(r->ms[k] & 0x18000000, 0);
  KivBitSet nd = VekTable(r).columnNDMask(0);
  EXPECT_EQ(nd.size(), 5);
}

// Takes the signature of one table and builds the columns of another from it, so what the first
// writes and what the second reads have to agree.
TEST_F(TableRowsTest, SignaturesDescribeAndMakeColumns) {
  VekTable t = table("TSG", {1}, {1}, {"x"});
  ASSERT_NE(t.addParrayColumn(KivString("d"), PT_DATE, -1), nullptr);
  TableSignature s = t.signature();
  EXPECT_STREQ(s.name.c_str(), "TSG");
  ASSERT_EQ(s.nofArgs(), 4);
  const int elements[] = {KV_Int, KV_Real, KV_String, KV_Date};
  for (int i = 0; i < 4; i++) {
    // A column's type must allow its element type and also accept an array, since a column holds
    // many such elements.
    EXPECT_TRUE(s.types[i].allows(elements[i])) << i;
    EXPECT_TRUE(s.types[i].acceptsArray()) << i;
  }
  EXPECT_STREQ(s.argName(3).c_str(), "d");
  VekTable made;
  // The target has 2 rows while the source has 1: the signature carries names and types, not cells
  // or row counts.
  made.makeInBuffer(2);
  ASSERT_TRUE(made.addColumns(s, -1));
  EXPECT_FALSE(made.addColumns(s, 9));
  const S_VATB* r = made.record();
  ASSERT_EQ(r->nCol, 4);
  const int types[] = {WD_IARRAYCONST, WD_RARRAYCONST, WD_SARRAYCONST, WD_PARRAYCONST};
  for (int i = 0; i < 4; i++) EXPECT_EQ(r->tbty[i], types[i]) << i;
  // The item kind has to survive the round trip, because the word type alone does not tell a date
  // column from other pointer arrays.
  EXPECT_EQ(static_cast<const S_VAPTAY*>(r->tb[3])->itemKind, PT_DATE);
  EXPECT_EQ(made.columnElementVariantType(3), KV_Date);
  EXPECT_EQ(made.columnElementVariantType(4), KV_Null);
}

TEST_F(TableRowsTest, AFunctionResultKeepsOnlyTheSelectedRows) {
  VekTable t = table("TR", {1, 2, 3}, {0.5, 1.5, 2.5}, {"a", "b", "c"});
  S_VATB* r = t.record();
  // Sets bit number 2, with the value 4, in the rows 0 and 2. Row 1 is the one to be dropped.
  r->ms[0] |= 4;
  r->ms[2] |= 4;
  struct {
    int bit;
    int rows;
    const char* texts;
  } cases[] = {{2, 2, "a|c"}, {5, 0, ""}, {0, 3, "a|b|c"}};
  for (const auto& c : cases) {
    S_CMWD source{};
    source.type = WD_TABLECONST;
    source.value = r;
    // The code is the number of a bit and not a mask: 2 selects the rows with the value 4. Bit 5
    // is set in no row and gives a table with its three columns but no rows, while 0 keeps all
    // rows.
    source.code = c.bit;
    S_CMWD target{};
    ASSERT_EQ(copyToBuffer(&target, &source), 1) << c.bit;
    VekTable copy(static_cast<S_VATB*>(target.value));
    ASSERT_TRUE(copy.isInBuffer());
    EXPECT_EQ(copy.record()->nRow, c.rows) << c.bit;
    EXPECT_EQ(copy.record()->nCol, 3) << c.bit;
    EXPECT_EQ(column(copy, 2), c.texts) << c.bit;
    // The copy must be consistent in itself also when all rows were dropped.
    EXPECT_TRUE(copy.assertCorrectness());
  }
}

// Texts of the elements of an array record joined by "|".
std::string cells(int type, const void* array) {
  std::string s;
  KivStringVector v = VekTable::arrayAsSVector(type, array, "%g");
  for (int k = 0; k < v.size(); k++) s += (k ? "|" : "") + std::string(v[k].c_str());
  return s;
}

TEST_F(TableRowsTest, VariantsStoredIntoValueRecords) {
  KivStringVector bounds(0);
  bounds.append(KivString("<5"));
  bounds.append(KivString("ND"));
  KivVariantVector mixed(2);
  mixed.r(0) = KivVariant(1.5);
  mixed.r(1) = KivVariant(0.0);
  // The number itself is 0.0, so only the qualifier can produce the text ND. A conversion that
  // dropped it would show 0 instead.
  mixed.r(1).setQualifier(DB_ND);
  UMatrix<double> m23(2, 3);
  struct {
    int type;
    int size;  // elements or matrix rows the record starts with (3 x 2 for a matrix)
    KivVariant value;
    bool stored;
    const char* text;
  } cases[] = {
      {WD_RARRAYCONST, 3, KivVariant(NumVector<double>(3, 2.0)), true, "2|2|2"},
      {WD_RARRAYCONST, 2, KivVariant(NumVector<double>(3, 2.0)), true, "2|2|2"},
      {WD_RARRAYCONST, 2, KivVariant(bounds), true, "<5|ND"},
      {WD_RARRAYCONST, 1, KivVariant(mixed), true, "1.5|ND"},
      {WD_IARRAYCONST, 4, KivVariant(NumVector<int>(2, 7)), true, "7|7"},
      {WD_SARRAYCONST, 1, KivVariant(bounds), true, "<5|ND"},
      {WD_MATRIXCONST, 3, KivVariant(m23), false, ""},
      {WD_MATRIXCONST, 0, KivVariant(m23), true, ""},
      {WD_PARRAYCONST, 2, KivVariant(mixed), true, "1.5|ND"},
      {WD_PARRAYCONST, 3, KivVariant(mixed), false, "||"},  // count differs: unchanged
      {WD_TABLECONST, 0, KivVariant(1), false, ""},
  };
  for (const auto& c : cases) {
    // A pointer array needs its item kind and size when it is made, so it has its own constructor.
    // The table case borrows an integer record, since the store is expected to be refused.
    S_VAANY* r = c.type == WD_PARRAYCONST
                     ? mkbfptay(c.size, PT_VARIANT)
                     : static_cast<S_VAANY*>(mkbfva(c.type == WD_TABLECONST ? WD_INTCONST : c.type, 0));
    ASSERT_NE(r, nullptr);
    if (c.type == WD_RARRAYCONST) {  // every old element ND
      S_VADBAY* a = static_cast<S_VADBAY*>(r);
      a->pt = static_cast<double*>(banew0(sizeof(double) * c.size));
      a->size = c.size;
      a->spec = static_cast<unsigned char*>(banew0(c.size));
      // Every old element starts as ND, so the expected "2|2|2" also shows that storing plain
      // numbers clears the old qualifiers.
      for (int k = 0; k < c.size; k++) a->spec[k] = DB_ND;
    } else if (c.type == WD_IARRAYCONST) {
      static_cast<S_VAIIAY*>(r)->pt = static_cast<int*>(banew0(sizeof(int) * c.size));
      static_cast<S_VAIIAY*>(r)->size = c.size;
    } else if (c.type == WD_SARRAYCONST) {
      static_cast<S_VASTAY*>(r)->pt = static_cast<char**>(banew0(sizeof(char*) * c.size));
      static_cast<S_VASTAY*>(r)->size = c.size;
    } else if (c.type == WD_MATRIXCONST && c.size) {
      S_VAMT* mt = static_cast<S_VAMT*>(r);
      // Just the shape matters to the matrix cases, so the elements are not set. The size 0 case
      // skips this and leaves the record empty.
      mt->mt = reinterpret_cast<float**>(bmnew(3, 2, sizeof(float)));
      mt->rows = 3;
      mt->cols = 2;
    }
    // Kept so that the address of the elements can be compared after the store.
    double* before = c.type == WD_RARRAYCONST ? static_cast<S_VADBAY*>(r)->pt : nullptr;
    EXPECT_EQ(copyVariant2Item(c.value, c.type, r, true), c.stored) << c.type << " " << c.size;
    if (c.type == WD_MATRIXCONST) {
      // A matrix that already has a shape keeps it: 2 x 3 is refused by 3 x 2. An empty record
      // takes the shape of the value and gets 2 rows.
      EXPECT_EQ(static_cast<S_VAMT*>(r)->rows, c.size ? 3 : 2) << c.size;  // 2 x 3 made only when empty
      continue;
    }
    if (c.type == WD_TABLECONST) continue;
    EXPECT_EQ(cells(c.type, r), c.text) << c.type << " " << c.size;
    // When the number of elements is the same, the old array must be refilled and not replaced, so
    // pointers to it stay valid.
    if (before && c.size == 3) {
      EXPECT_EQ(static_cast<S_VADBAY*>(r)->pt, before);  // in place
    }
  }
  EXPECT_FALSE(copyVariant2Item(KivVariant(1), WD_INTCONST, nullptr, true));

  S_VADB* real = mkbfdb();
  ASSERT_TRUE(copyVariant2Item(KivVariant(), WD_REALCONST, real, true));
  // A real value has a way to say that it is undefined, so a null variant is stored as ND and
  // counts as success.
  EXPECT_EQ(real->qualifier, DB_ND);
  S_VAST* text = mkbfst(0);
  // With false as the last argument the text is allocated outside the buffer, so the test frees it
  // and clears the pointer that the buffer record still holds.
  ASSERT_TRUE(copyVariant2Item(KivVariant(2.5), WD_STRCONST, text, false));
  EXPECT_STREQ(text->vu, "2.5");
  std::free(text->vu);
  text->vu = nullptr;
  KivVariantMap map;
  map[KivString("k")] = KivVariant(3);
  S_VAPTAY* collection = mkbfptay(0, PT_COLLECTION);
  // A map becomes one item of a collection array, not one item per key, so the empty array grows
  // to size 1.
  ASSERT_TRUE(copyVariant2Item(KivVariant(map), WD_PARRAYCONST, collection, true));
  ASSERT_EQ(collection->size, 1);
  EXPECT_EQ(static_cast<KivVariantMap*>(collection->pt[0])->count(), 1);
}

TEST_F(TableRowsTest, VariantsBecomeCommandWordValues) {
  // The code of a number word is its integer part, cut towards zero: -2.7 gives -2. For the other
  // types the code column is not checked.
  struct {
    KivVariant value;
    bool stored;
    int type;
    long code;
  } cases[] = {
      {KivVariant(static_cast<int64_t>(41)), true, WD_INTCONST, 41},
      {KivVariant(-2.7), true, WD_REALCONST, -2},
      {KivVariant("abc"), true, WD_STRCONST, 0},
      {KivVariant(NumVector<double>(2, 1.0)), true, WD_RARRAYCONST, 0},
      {KivVariant(NumVector<int>(1, 5)), true, WD_IARRAYCONST, 0},
  };
  for (const auto& c : cases) {
    S_CMWD w{};
    EXPECT_EQ(copyVariant2Item(c.value, &w), c.stored) << c.value.toString().c_str();
    EXPECT_EQ(w.type, c.type) << c.value.toString().c_str();
    if (c.type == WD_INTCONST || c.type == WD_REALCONST) {
      EXPECT_EQ(w.code, c.code);
    }
  }
  S_CMWD none{};
  // An integer matrix has no matching shell value: the call reports false and must leave the value
  // of the word null.
  EXPECT_FALSE(copyVariant2Item(KivVariant(UMatrix<int>(1, 1)), &none));  // no shell value holds it
  EXPECT_EQ(none.value, nullptr);
}

TEST_F(TableRowsTest, ColumnsFilledFromVariantsByRowMask) {
  VekTable t = table("TM", {1, 2, 3}, {0.5, 1.5, 2.5}, {"a", "b", "c"});
  S_VATB* r = t.record();
  // Rows 0 and 2 get the bit 4, so the mask 4 skips row 1 and the mask 1 reaches all three rows.
  r->ms[0] |= 4;
  r->ms[2] |= 4;
  // The cases share one table, so the refused stores into column 0 must still show the 9|2|9 of
  // the first case.
  struct {
    int col;
    KivVariant value;
    unsigned int mask;
    bool stored;
    const char* text;
  } cases[] = {
      {0, KivVariant(NumVector<int>(3, 9)), 4, true, "9|2|9"},
      {2, KivVariant(KivStringVector(3, KivString("z"))), 1, true, "z|z|z"},
      {0, KivVariant(NumVector<int>(2, 8)), 1, false, "9|2|9"},  // shorter than the table
      {0, KivVariant(KivStringVector(3, KivString("x"))), 1, false, "9|2|9"},
      {1, KivVariant(NumVector<double>(3, 7.0)), 4, true, "7|1.5|7"},
      {1, KivVariant(8.0), 4, false, "7|1.5|7"},                 // not a vector
      {5, KivVariant(NumVector<int>(3, 1)), 1, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.setVariantColumn(c.col, c.value, c.mask), c.stored) << c.col << " " << c.mask;
    // Column 5 does not exist; for it the refusal is checked, but there are no cells to read.
    if (c.col < r->nCol) {
      EXPECT_EQ(column(t, c.col), c.text) << c.col << " " << c.mask;
    }
  }
  EXPECT_EQ(r->rowex, nullptr);  // not linked to an SQL source: nothing recorded

  r->flags |= TB_SQL_LINKED;
  // With no row marked as changed, the list falls back to the names of all columns.
  EXPECT_EQ(t.columnNamesForSqlUpdate().size(), 3);  // nothing changed: every column
  ASSERT_TRUE(t.setVariantColumn(0, KivVariant(NumVector<int>(3, 1)), 4));
  const S_ROW_EX* rx = static_cast<const S_ROW_EX*>(r->rowex);
  ASSERT_NE(rx, nullptr);
  // Just the rows reached by the mask are marked. In them all column bits are set, not only that
  // of column 0, while row 1 keeps a zero mask.
  EXPECT_EQ(rx[0].mask, 2u);
  EXPECT_EQ(rx[1].mask, 0u);
  EXPECT_EQ(rx[2].updatedCols, ~0ULL);
}

TEST_F(TableRowsTest, SqlBookkeepingAndRowExtraMasks) {
  VekTable t = table("TQ", {1, 2, 3}, {0.5, 1.5, 2.5}, {"a", "b", "c"});
  S_VATB* r = t.record();
  // Preset to a value that is no result, so the -1 below shows that the search writes the index
  // even when it finds nothing.
  int index = 7;
  EXPECT_EQ(t.findSqlPKeyColumn(&index), nullptr);
  EXPECT_EQ(index, -1);
  // A key column must hold integers, so the real column is refused and the integer column
  // accepted.
  EXPECT_EQ(t.setSqlPKeyColumn(1), nullptr);  // a real column
  EXPECT_EQ(t.setSqlPKeyColumn(0), r->tb[0]);
  EXPECT_EQ(t.findSqlPKeyColumn(&index), r->tb[0]);
  EXPECT_EQ(index, 0);

  r->flags |= TB_SQL_LINKED;
  // The arguments are row and column. Row 0 changes s, and row 1 changes s and then r, which gives
  // s, r, s: row by row, and within a row in column order, not in the order of the calls.
  t.markRowUpdated(0, 2);
  t.markRowUpdated(1, 2);
  t.markRowUpdated(1, 1);
  KivStringVector names = t.columnNamesForSqlUpdate();
  ASSERT_EQ(names.size(), 3);  // once per changed row
  EXPECT_STREQ(names[0].c_str(), "s");
  EXPECT_STREQ(names[1].c_str(), "r");
  EXPECT_STREQ(names[2].c_str(), "s");
  // Column 70 does not fit into the 64 bits kept for a row, so the row counts as changed in all
  // columns and the list starts with i.
  t.markRowUpdated(2, 70);
  EXPECT_EQ(t.columnNamesForSqlUpdate().size(), 3);
  EXPECT_STREQ(t.columnNamesForSqlUpdate()[0].c_str(), "i");

  // The extra data exists by now because the rows were marked above. The masks are then
  // overwritten with known values for the checks below.
  S_ROW_EX* rx = static_cast<S_ROW_EX*>(r->rowex);
  rx[0].mask = 2;
  rx[1].mask = 6;
  rx[2].mask = 0;
  r->ms[0] |= 8;
  r->ms[1] |= 8;
  // For the row bit 8 the rows 0 and 1 count: 2 | 6 is 6, 2 & 6 is 2, and the bit 4 is found once.
  // The row bit 0 means all rows, where the zero mask of row 2 brings the AND down to 0.
  struct {
    unsigned int rowBits, orBits, andBits;
    int countOf4;
  } cases[] = {{8, 6, 2, 1}, {16, 0, 0, 0}, {0, 6, 0, 1}};
  for (const auto& c : cases) {
    // Preset to 99, so a result of 0 must have been written, also when no row is selected.
    unsigned int andBits = 99;
    EXPECT_EQ(t.selectionRowexMask(&andBits, c.rowBits), c.orBits) << c.rowBits;
    EXPECT_EQ(andBits, c.andBits) << c.rowBits;
    EXPECT_EQ(t.countSelectionRowexMaskBit(4, c.rowBits), c.countOf4) << c.rowBits;
  }
  // Sets the bit in the rows with the row bit 8: row 1 goes from 6 to 0x16, and row 2, which lacks
  // that bit, stays at 0.
  t.setSelectionRowexMask(0x10, true, 8);
  EXPECT_EQ(rx[1].mask, 0x16u);
  EXPECT_EQ(rx[2].mask, 0u);
  // Clears the bit 2 in all rows, so row 0 goes from 0x12 to 0x10.
  t.setSelectionRowexMask(0x2, false, 0);
  EXPECT_EQ(rx[0].mask, 0x10u);
  int count = 0;
  // With false the result marks the rows that lack the bit, here row 2 alone, and count gives
  // their number.
  KivBitSet unset = t.rowBitMask(8, false, &count);
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(unset[2]);
  EXPECT_FALSE(unset[0]);
}

TEST_F(TableRowsTest, ParraysAsVectorsAndValuesAsCollections) {
  S_VAPTAY* reals = mkbfptay(2, PT_RVECTOR);
  ASSERT_NE(reals, nullptr);
  // Just the first of the two items is filled. The second stays null to show how an absent item is
  // read.
  reals->pt[0] = new NumVector<double>(2, 1.5);
  demandArrayExtra(reals)->elementNames = KivStringVector(2, KivString("x"));
  URefPointer<KivAbstractVector> v = parrayAsAVector(reals);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->size(), 2);
  EXPECT_EQ(v->elementType, KV_RVector);
  EXPECT_EQ(v->at(0).toRVector().size(), 2);
  EXPECT_EQ(v->at(1).toRVector().size(), 0);  // absent item: the null vector
  EXPECT_EQ(item2variant(WD_PARRAYCONST, reals).type(), KV_Vector);

  S_VAPTAY* genomes = mkbfptay(1, PT_GENOME);
  // Genome items have no matching vector, so the function gives null and the variant made from the
  // same array is null too.
  EXPECT_FALSE(parrayAsAVector(genomes));
  EXPECT_TRUE(item2variant(WD_PARRAYCONST, genomes).isNull());

  struct {
    const S_VAPTAY* source;
    int kind;
    bool made;
  } cases[] = {{reals, PT_IVECTOR, true}, {reals, PT_OBJECT, false}, {genomes, PT_RVECTOR, false},
               {nullptr, PT_RVECTOR, false}};
  for (const auto& c : cases) {
    // The new array takes its size and element names from the source but has its own item kind and
    // no items yet. A null source, or a kind that has no vector on either side, gives null.
    S_VAPTAY* n = createVectorParray(c.source, c.kind, true);
    EXPECT_EQ(n != nullptr, c.made) << c.kind;
    if (!n) continue;
    EXPECT_EQ(n->itemKind, c.kind);
    EXPECT_EQ(n->size, 2);
    EXPECT_EQ(n->pt[0], nullptr);
    ASSERT_NE(n->extra, nullptr);
    EXPECT_EQ(static_cast<ArrayExtra*>(n->extra)->elementNames.size(), 2);
  }
  EXPECT_EQ(createVectorParray(reals, PT_IVECTOR, false), nullptr);

  S_VAIIAY* ints = mkbfiiay(2);
  ints->pt[0] = 4;
  ints->pt[1] = -1;
  // The two conversions differ for the same record: var2variant makes a collection with a variant
  // for each element, and item2variant further down makes a typed integer vector.
  KivVariant c = var2variant(WD_IARRAYCONST, ints);
  ASSERT_EQ(c.type(), KV_Collection);
  EXPECT_EQ(c.elementAt(1).type(), KV_Int);
  EXPECT_EQ(c.elementAt(1).toInt(), -1);
  EXPECT_EQ(var2variant(WD_INTEGER, ints).type(), KV_Null);
  EXPECT_EQ(item2variant(WD_IARRAYCONST, ints).type(), KV_IVector);
}

TEST_F(TableRowsTest, VariantColumnsAndHeaders) {
  VekTable t = table("TH", {1, 2}, {0.5, 1.5}, {"a", "b"});
  S_VATB* r = t.record();
  KivStringVector spaced(0);
  spaced.append(KivString("x y"));
  // The outer vector has one entry for each column to add, and the entry holds the cells of that
  // column.
  KivVariantVector ints(1, KivVariant(NumVector<int>(2, 3)));
  struct {
    bool fixNames;
    const char* name;
    KivVariant value;
    bool filled;
    const char* column;
    const char* text;
  } cases[] = {
      {false, "x y", KivVariant(NumVector<int>(2, 3)), false, "x_y", "0|0"},
      {true, "x y", KivVariant(NumVector<int>(2, 3)), true, "x_y_1", "3|3"},
      {false, "n", KivVariant(NumVector<int>(3, 3)), false, "n", "0|0"},   // not nRow long
      {false, "c", KivVariant(KivVariantVector(2, KivVariant(2.5))), true, "c", "2.5|2.5"},
      {false, "d", KivVariant(KivVariantVector(2, KivVariant("t"))), true, "d", "t|t"},
  };
  for (const auto& c : cases) {
    KivStringVector names(0);
    names.append(KivString(c.name));
    KivVariantVector values(1, c.value);
    // The number of columns before the call is also the index at which the new column will appear.
    int before = r->nCol;
    bool filled = c.fixNames ? t.addVariantColumnsFixNames(names, values, -1)
                             : t.addVariantColumns(names, values, -1);
    // The result tells whether the column was filled, not whether it was added. "x y" is renamed
    // to x_y and left at zeros by the plain call, while the name-fixing call fills x_y_1, as x_y
    // is already taken.
    EXPECT_EQ(filled, c.filled) << c.name;
    ASSERT_EQ(r->nCol, before + 1) << c.name;  // added even when left empty
    EXPECT_STREQ(t.getColumnName(before, true), c.column);
    EXPECT_EQ(column(t, before), c.text) << c.name;
  }
  // The column c is the last but one. Its values came as variants, yet since all are reals it is a
  // real column and not one of variants.
  EXPECT_EQ(r->tbty[r->nCol - 2], WD_RARRAYCONST);  // a Collection of reals
  EXPECT_TRUE(t.addVariantColumn(KV_Chemical, KivString("m"), -1));
  EXPECT_EQ(static_cast<S_VAPTAY*>(r->tb[r->nCol - 1])->itemKind, PT_MOL);
  int columns = r->nCol;
  // A single value or a null does not say how to fill the rows, so the call fails before a column
  // is made.
  EXPECT_FALSE(t.addVariantColumn(KivString("w"), KivVariant(KivString("scalar")), -1));
  EXPECT_FALSE(t.addVariantColumn(KivString("w"), KivVariant(), -1));
  EXPECT_EQ(r->nCol, columns);  // a scalar adds no column

  EXPECT_TRUE(t.setHeader(KivString("h"), KivVariant(static_cast<int64_t>(5))));
  EXPECT_EQ(r->nHeader, 1);
  // Setting a header that exists replaces its value and does not add a second one, so the number
  // of headers stays 1.
  EXPECT_TRUE(t.setHeader(KivString("h"), KivVariant(static_cast<int64_t>(6))));
  EXPECT_EQ(r->nHeader, 1);
  EXPECT_EQ(t.getHeader(KivString("h"), KivVariant()).toInt(), 6);
  // A header is not bound to the rows: a vector of 3 is accepted by a table of 2 rows, and the
  // loop below checks that the columns keep their length.
  EXPECT_TRUE(t.addVariantHeader(KivString("g"), KivVariant(NumVector<double>(3, 1.0)), -1));
  EXPECT_EQ(r->nHeader, 2);
  EXPECT_EQ(t.getHeader(KivString("g"), KivVariant()).toRVector().size(), 3);
  for (int i = 0; i < r->nCol; i++) EXPECT_EQ(static_cast<S_VAAY*>(r->tb[i])->size, 2) << i;
  EXPECT_TRUE(t.assertCorrectness());
}

}  // namespace tablerows_test
