// Tests of the shell-table column helpers: lookups by name, flag and kind,
// parray and string headers, the plot header after a rename, the row
// assignment's checks, qualified reals made sortable and back, and small
// conversions.
#include "engine/shell/interp/tablecols.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/shell/chemhandles.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testshell.h"

namespace tablecols_test {

// Each test builds records in a live shell, calls a helper, then reads the same records back.
// Tables come from table(), whose entries are shell variables made by variable(); columns and
// headers share the parallel arrays tb and tbty, columns first, so an index of nCol or more names
// a header. The tests fill in row counts, data arrays, flags and item kinds by hand before the
// call that depends on them. Calls that may report something run inside errors(), which lets a
// test check the result and the message together.
class TableColsTest : public testshell::ShellOutputTest {
protected:
  template <class F>
  std::string errors(F f) {
    // This stays a statement of its own: in one expression with the drain, C++ would leave the
    // order of the two calls open, and err could be emptied before f has run.
    std::string e = testshell::errorsOf(f);
    return e + testshell::drain(err);
  }
  void* variable(const std::string& name, int type) {
    int index = -1;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so work only
    // in void functions.
    EXPECT_EQ(mkshva(name.c_str(), type, &index), 1) << name;
    return getVarByType(index, type, nullptr);
  }
  // A shell table of the descriptors (own name, variable kind), the first
  // nCol of them columns.
  S_VATB* table(const char* name, const std::vector<std::pair<const char*, int>>& entries, int nCol) {
    VekTable t;
    t.makeInShell(name, 0, false);
    S_VATB* r = t.record();
    int n = static_cast<int>(entries.size());
    // At least one slot is allocated, so that a table without entries still has both arrays.
    r->tb = NNEW0(void*, n > 0 ? n : 1);
    r->tbty = NNEW0(int, n > 0 ? n : 1);
    for (int i = 0; i < n; i++) {
      // The variable carries the table's name as a prefix: entry "x" of table "T" becomes "T.x".
      r->tb[i] = variable(std::string(name) + "." + entries[i].first, entries[i].second);
      // Descriptors hold the constant kind, which is one below the variable kind: WD_IARRAY is
      // stored as WD_IARRAYCONST.
      r->tbty[i] = entries[i].second - 1;
    }
    r->nCol = nCol;
    r->nHeader = n - nCol;
    return r;
  }
};

TEST_F(TableColsTest, ColumnsAndHeadersByName) {
  // Positions are x = 0, xyz = 1 and the header x2 = 2. A header's index counts from the start of
  // tb, so "x2" among the headers gives 2 and not 0. The prefix search for "xy" passes over the
  // shorter name x and gives 1, and "x" as a prefix among headers skips both columns and gives 2.
  // "U.xyz" is found in table T, so the part before the dot need not be the table's name.
  S_VATB* t = table("T", {{"x", WD_IARRAY}, {"xyz", WD_RARRAY}, {"x2", WD_STRING}}, 2);
  struct {
    const char* name;
    bool headers, caseSensitive, prefix;
    int index;
  } cases[] = {
      {"x", false, true, false, 0},    {"T.x", false, true, false, 0},
      {"U.xyz", false, true, false, 1}, {"X", false, true, false, -1},
      {"X", false, false, false, 0},   {"xy", false, true, true, 1},
      {"x", true, true, false, -1},    {"x2", true, true, false, 2},
      {"x", true, true, true, 2},      {"x2", false, true, false, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(columnIndexByName(t, c.name, c.headers, c.caseSensitive, c.prefix), c.index)
        << c.name << (c.headers ? " header" : "") << (c.prefix ? " prefix" : "");
  EXPECT_EQ(columnIndexByName(nullptr, "x", false, true, false), -1);
  EXPECT_EQ(columnIndexByName(t, nullptr, false, true, false), -1);
  EXPECT_EQ(fntbay(t, "xyz", false, true, false), 1);
  // A free-standing table has an empty name: its columns are named ".x".
  S_VATB* free = newTable(false, 1, 0, 0);
  // The column is a record on the stack, lent to the table for the one lookup.
  S_VAIIAY column{};
  std::strcpy(column.name, ".mw");
  free->tb[0] = &column;
  free->tbty[0] = WD_IARRAYCONST;
  EXPECT_EQ(columnIndexByName(free, "mw", false, true, false), 0);
  // The stack record is taken out first, so that kill() cannot reach memory it does not own.
  free->tb[0] = nullptr;
  VekTable(free).kill();
}

TEST_F(TableColsTest, ColumnsByFlagAndKind) {
  // Five columns at 0 to 4, and "h" as the only header at 5.
  S_VATB* t = table("C", {{"first", WD_PARRAY}, {"s", WD_SARRAY}, {"mol", WD_PARRAY},
                          {"images", WD_PARRAY}, {"label", WD_SARRAY}, {"h", WD_PARRAY}},
                    5);
  static_cast<S_VAPTAY*>(t->tb[0])->itemKind = PT_MOL;
  static_cast<S_VAPTAY*>(t->tb[2])->itemKind = PT_MOL;
  static_cast<S_VAPTAY*>(t->tb[3])->itemKind = PT_IMAGE;
  static_cast<S_VAPTAY*>(t->tb[5])->itemKind = PT_IMAGE;
  static_cast<S_VAANY*>(t->tb[4])->flags |= 0x400000;
  EXPECT_EQ(findParrayColumn(t, PT_MOL), 2);  // the column named mol first
  EXPECT_EQ(findParrayColumn(t, PT_IMAGE), 3);
  // Item kind 0 accepts a parray of whatever kind, so the first parray column is the answer even
  // though it holds PT_MOL; the preference for the name mol does not apply here.
  EXPECT_EQ(findParrayColumn(t, 0), 0);
  EXPECT_EQ(findParrayColumn(t, PT_DATE), -1);
  EXPECT_EQ(findColumnByMask(t, 0x400000, WD_SARRAYCONST), 4);
  // WD_UNKNOWN drops the test of the kind and leaves only the flag; with a definite kind both must
  // fit, which is why the integer kind below finds nothing.
  EXPECT_EQ(findColumnByMask(t, 0x400000, WD_UNKNOWN), 4);
  EXPECT_EQ(findColumnByMask(t, 0x400000, WD_IARRAYCONST), -1);
  EXPECT_EQ(VekEnv::getTableParray(t, 3, PT_IMAGE, false), t->tb[3]);
  // The last argument says whether the position must be a header: column 3 fails when a header is
  // wanted, while position 5 passes.
  EXPECT_EQ(VekEnv::getTableParray(t, 3, PT_IMAGE, true), nullptr);  // not a header
  EXPECT_EQ(VekEnv::getTableParray(t, 5, PT_IMAGE, true), t->tb[5]);
  EXPECT_EQ(VekEnv::getTableParray(t, 1, PT_IMAGE, false), nullptr);
  // Both start at values other than the expected ones, so the checks below show that the call
  // wrote them.
  int chem = -1, label = -2;
  EXPECT_EQ(isChemPatternsTable(t, &chem, &label), 1);
  EXPECT_EQ(chem, 2);
  EXPECT_EQ(label, 4);
  S_VATB* plain = table("D", {{"a", WD_IARRAY}}, 1);
  EXPECT_EQ(isChemPatternsTable(plain, &chem, &label), 0);
}

TEST_F(TableColsTest, ParrayAndStringHeaders) {
  S_VATB* t = table("H", {{"a", WD_IARRAY}}, 1);
  NumVector<int>* first = new NumVector<int>(1, 1);
  // The result is the index of the parray in the shell's own sh->vaptay, not its position in the
  // table. In the table the new header lands at tb[1], right after the single column.
  int index = VekEnv::appendToParrayHeader(t, "vecs", PT_IVECTOR, first, 0x40, false);
  ASSERT_GE(index, 0);
  EXPECT_EQ(t->nHeader, 1);
  EXPECT_EQ(t->tb[1], &sh->vaptay[index]);
  EXPECT_EQ(t->tbty[1], WD_PARRAYCONST);
  EXPECT_TRUE(sh->vaptay[index].flags & 0x40);
  // The same name and item kind add to the existing header: the index stays the same and the size
  // goes from 1 to 2.
  EXPECT_EQ(VekEnv::appendToParrayHeader(t, "vecs", PT_IVECTOR, new NumVector<int>(1, 2), 0, false),
            index);
  EXPECT_EQ(sh->vaptay[index].size, 2);
  NumVector<double>* other = new NumVector<double>(1, 0.5);
  // Another item kind without the replace argument is refused with -2. The vector then still
  // belongs to the caller, which is why the next call can pass it again.
  EXPECT_EQ(VekEnv::appendToParrayHeader(t, "vecs", PT_RVECTOR, other, 0, false), -2);
  // Replacing frees the old items first.
  EXPECT_EQ(VekEnv::appendToParrayHeader(t, "vecs", PT_RVECTOR, other, 0, true), index);
  // The two integer vectors are gone and only the real one is left; the header keeps its place, so
  // nHeader does not grow.
  EXPECT_EQ(sh->vaptay[index].size, 1);
  EXPECT_EQ(sh->vaptay[index].itemKind, PT_RVECTOR);
  EXPECT_EQ(t->nHeader, 1);

  ASSERT_EQ(VekEnv::setStringHeader(t, "note", "first", 0), 1);
  ASSERT_EQ(t->nHeader, 2);
  // Null text under an existing name empties that header's string; it neither removes the header
  // nor adds another.
  ASSERT_EQ(VekEnv::setStringHeader(t, "note", nullptr, 0), 1);
  EXPECT_EQ(t->nHeader, 2);
  EXPECT_STREQ(static_cast<S_VAST*>(t->tb[2])->vu, "");
}

TEST_F(TableColsTest, PlotHeaderFollowsARenamedColumn) {
  S_VATB* t = table("P", {{"mw", WD_RARRAY}, {"plot", WD_SARRAY}}, 1);
  S_VASTAY* plot = static_cast<S_VASTAY*>(t->tb[1]);
  plot->pt = NNEW0(char*, 3);
  plot->size = 3;
  // The cells are heap copies and not literals, because a rename can lengthen the text: "mw"
  // becomes "weight", which does not fit in the old buffer.
  plot->pt[0] = msncpy("x=mw y=logp", -1);
  plot->pt[1] = msncpy("x=logp", -1);
  plot->pt[2] = msncpy("x=mw color=mw", -1);
  // The old name is given bare and the new one with its table prefix, which is dropped in the
  // text. The result counts changed cells, not replacements: cells 0 and 2 make 2, although cell 2
  // holds the name twice.
  EXPECT_EQ(correctTableHeaders(t, "mw", "P.weight"), 2);
  EXPECT_STREQ(plot->pt[0], "x=weight y=logp");
  EXPECT_STREQ(plot->pt[1], "x=logp");
  EXPECT_STREQ(plot->pt[2], "x=weight color=weight");
  // A table without a plot header has nothing to correct and gives 0.
  EXPECT_EQ(correctTableHeaders(table("Q", {{"a", WD_IARRAY}}, 1), "a", "b"), 0);
}

TEST_F(TableColsTest, RowAssignmentChecks) {
  S_VATB* t = table("R", {{"a", WD_IARRAY}}, 1);
  t->nRow = 2;
  S_VAIIAY* a = static_cast<S_VAIIAY*>(t->tb[0]);
  // The column's array must have as many elements as nRow says, since the assignment writes into
  // it by row.
  a->pt = NNEW0(int, 2);
  a->size = 2;
  // One slot, still null, which stands for an empty collection until a row is put there below.
  S_VAPTAY* collections = mkbfptay(1, PT_COLLECTION);
  S_CMWD value{};
  value.type = WD_PARRAYCONST;
  value.value = collections;
  S_CMWD index{};
  index.type = WD_INTCONST;
  // Rows count from 1, so 0 is just below the valid range of 1 to 2.
  index.code = 0;
  std::string e = errors([&] { EXPECT_EQ(tableAssign(t, &index, &value), 0); });
  EXPECT_NE(e.find("row index is 0 out of range [1:2]"), std::string::npos) << e;
  // The code is still 0, yet the message is about the type: the range is not reported for an index
  // that is no integer.
  index.type = WD_REALCONST;
  e = errors([&] { EXPECT_EQ(tableAssign(t, &index, &value), 0); });
  EXPECT_NE(e.find("wrong type of index is used in the 'table[index] = value' assignment"),
            std::string::npos)
      << e;
  VekTable buffer;
  buffer.makeInBuffer(2);
  index.type = WD_INTCONST;
  index.code = 1;
  // Index 1 was chosen to be in range, so the refusal comes from the table being in the buffer and
  // not from the index.
  e = errors([&] { EXPECT_EQ(tableAssign(buffer.record(), &index, &value), 0); });
  EXPECT_NE(e.find("cannot assign to constant table expression"), std::string::npos) << e;
  // A valid assignment sets the row's cells named by the collection's keys;
  // an empty collection sets nothing.
  e = errors([&] { EXPECT_EQ(tableAssign(t, &index, &value), 1); });
  EXPECT_EQ(e, "");
  KivVariantMap* row = new KivVariantMap();
  (*row)[KivString("a")] = KivVariant(5);
  (*row)[KivString("R.a")] = KivVariant(7);  // the prefixed name is no column's key
  // From here the temporary parray holds the map, so the test does not delete it.
  collections->pt[0] = row;
  // Row 2 is element 1 of the column's array; element 0 must stay 0.
  index.code = 2;
  e = errors([&] { EXPECT_EQ(tableAssign(t, &index, &value), 1); });
  EXPECT_EQ(e, "");
  EXPECT_EQ(static_cast<S_VAIIAY*>(t->tb[0])->pt[1], 5);
  EXPECT_EQ(static_cast<S_VAIIAY*>(t->tb[0])->pt[0], 0);
  // A value that is not a parray of collections does nothing.
  value.value = mkbfptay(1, PT_VARIANT);
  e = errors([&] { EXPECT_EQ(tableAssign(t, &index, &value), 0); });
  EXPECT_EQ(e, "");
}

TEST_F(TableColsTest, QualifiedRealsSortByWhatTheyStandFor) {
  const double values[] = {-4.0, 0.0, 7.5, 3.0, 0.0, 0.0, 2.0};
  const unsigned char quals[] = {DB_BELOW, DB_BELOW, DB_ABOVE, DB_ND, DB_MINF, DB_PINF, DB_PLAIN};
  const int n = 7;
  S_VADBAY* a = mkbfdbay(n);
  // mkbfdbay makes no qualifier array, so the test allocates one with a byte for each value.
  a->spec = static_cast<unsigned char*>(malloc(n));
  for (int i = 0; i < n; i++) {
    a->pt[i] = values[i];
    a->spec[i] = quals[i];
  }
  rarraySortPrepare(a, false);
  // Below x lies below x and above x above it, for every sign and for 0.
  EXPECT_LT(a->pt[0], -4.0);
  // Zero is a case of its own, because scaling a value by a factor would leave 0 where it is.
  EXPECT_LT(a->pt[1], 0.0);
  EXPECT_GT(a->pt[2], 7.5);
  EXPECT_EQ(a->pt[3], 0.4 * DBL_MAX);  // undetermined last
  EXPECT_EQ(a->pt[4], -0.39 * DBL_MAX);
  EXPECT_EQ(a->pt[5], 0.39 * DBL_MAX);
  EXPECT_LT(a->pt[4], a->pt[0]);
  EXPECT_LT(a->pt[5], a->pt[3]);
  rarraySortPost(a);
  EXPECT_EQ(a->pt[0], -4.0);
  EXPECT_EQ(a->pt[1], 0.0);
  EXPECT_EQ(a->pt[2], 7.5);
  // The 3.0 was overwritten by the preparation and cannot come back, so an undetermined element
  // ends as 0. Below and above values return exactly.
  EXPECT_EQ(a->pt[3], 0.0);
  EXPECT_EQ(a->pt[4], -0.39 * DBL_MAX);  // infinities keep their stand-ins
  EXPECT_EQ(a->pt[6], 2.0);
  a->spec[3] = DB_ND;
  rarraySortPrepare(a, true);
  // In descending order the smallest value comes last, so the sign flips: -0.4 lies below the
  // -0.39 for minus infinity.
  EXPECT_EQ(a->pt[3], -0.4 * DBL_MAX);  // last in a descending sort too
  // The test allocated this array itself, so it frees it and clears the pointer, leaving none
  // dangling in the scratch record.
  free(a->spec);
  a->spec = nullptr;
}

TEST_F(TableColsTest, SmallConversions) {
  NumVector<int> v(0);
  for (int x : {1, 2, 3, 5, 7, 8}) v.append(x);
  // Consecutive values join into first:last, even when there are only two of them, as in 7:8.
  EXPECT_STREQ(ivectorToRangeString(v).c_str(), "1:3,5,7:8");
  EXPECT_STREQ(ivectorToRangeString(NumVector<int>(0)).c_str(), "");
  NumVector<int> edge(0);
  edge.append(2147483647);
  // The smallest int follows the largest: a check by last + 1 would overflow and could take the
  // two for a run. It is written as a subtraction because 2147483648 does not fit in an int.
  edge.append(-2147483647 - 1);
  EXPECT_STREQ(ivectorToRangeString(edge).c_str(), "2147483647,-2147483648");

  S_VASTAY* a = static_cast<S_VASTAY*>(variable("S_v", WD_SARRAY));
  KivStringVector texts(0);
  texts.append("p");
  texts.append("q");
  ASSERT_EQ(vector2stay(a, texts), 1);
  ASSERT_EQ(a->size, 2);
  EXPECT_STREQ(a->pt[1], "q");

  for (int type : {WD_INTCONST, WD_REALCONST, WD_STRCONST, WD_IARRAYCONST, WD_RARRAYCONST,
                   WD_SARRAYCONST, WD_LOGCONST, WD_MATRIXCONST})
    EXPECT_NE(mkbfva(type, 0), nullptr) << type;
  // For a parray the second argument becomes the item kind; the kinds in the loop above are made
  // with 0.
  S_VAPTAY* p = static_cast<S_VAPTAY*>(mkbfva(WD_PARRAYCONST, PT_DATE));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->itemKind, PT_DATE);
  // Tables, and variable kinds such as WD_INTEGER, get no buffer record and give null.
  EXPECT_EQ(mkbfva(WD_TABLECONST, 0), nullptr);
  EXPECT_EQ(mkbfva(WD_INTEGER, 0), nullptr);
}

TEST_F(TableColsTest, ChemicalNameColumnsFollowTheChemicals) {
  S_VATB* t = table("M", {{"mol", WD_PARRAY}}, 1);
  t->nRow = 3;
  S_VAPTAY* chemicals = static_cast<S_VAPTAY*>(t->tb[0]);
  chemicals->itemKind = PT_MOL;
  chemicals->size = 3;
  chemicals->pt = NNEW0(void*, 4);
  // Slot 1 stays null on purpose, to stand for a row without a chemical.
  chemicals->pt[0] = chemical_from_smiles("CCO", nullptr, 0);
  chemicals->pt[2] = chemical_from_smiles("CC", nullptr, 0);
  chemical_set_name(static_cast<ChemicalData*>(chemicals->pt[0]), "ethanol");
  chemical_set_name(static_cast<ChemicalData*>(chemicals->pt[2]), "ethane");
  // Without a name column nothing is made unless asked.
  setChemNameFromParray(chemicals, -1, false);
  EXPECT_EQ(t->nCol, 1);
  setChemNameFromParray(chemicals, -1, true);
  ASSERT_EQ(t->nCol, 2);
  S_VASTAY* names = static_cast<S_VASTAY*>(t->tb[1]);
  EXPECT_STREQ(names->name, "M.NAME_");
  // This is the same flag by which findColumnByMask finds the label column in the test above.
  EXPECT_TRUE(names->flags & 0x400000);
  ASSERT_EQ(names->size, 3);
  EXPECT_STREQ(names->pt[0], "ethanol");
  EXPECT_STREQ(names->pt[2], "ethane");
  // The other way: a changed name reaches its chemical; an empty slot gets
  // a chemical to carry its name.
  free(names->pt[1]);
  names->pt[1] = msncpy("none yet", -1);
  setChemNameFromSarray(names, 1);
  ASSERT_NE(chemicals->pt[1], nullptr);
  EXPECT_STREQ(chemical_name(static_cast<ChemicalData*>(chemicals->pt[1])), "none yet");
  EXPECT_STREQ(chemical_name(static_cast<ChemicalData*>(chemicals->pt[0])), "ethanol");
  // Atom-label features by their letters: added, cleared or replacing the
  // table's; letters of no feature are passed over.
  t->chemicalViewOptions = 0;
  // The steps build on each other. H sets 0x100000, T adds 0x200000 while "?" is skipped, and H
  // with 0x100 clears its bit again, leaving 0x200000. With 0x400000 the letters replace the whole
  // set, so SA gives 0x2400000 without the T bit. Empty letters change nothing when adding, but
  // clear everything when replacing.
  const struct {
    const char* letters;
    unsigned flags;
    unsigned after;
  } steps[] = {
      {"H", 0, 0x100000},           {"T?", 0, 0x300000},         {"H", 0x100, 0x200000},
      {"SA", 0x400000, 0x2400000},  {"", 0, 0x2400000},          {"", 0x400000, 0},
  };
  std::string e;
  for (const auto& s : steps) {
    e = errors([&] { EXPECT_EQ(setChemicalViewOptions(chemicals, s.letters, s.flags), 1) << s.letters; });
    EXPECT_EQ(e, "") << s.letters;
    EXPECT_EQ(t->chemicalViewOptions, s.after) << s.letters << " " << s.flags;
  }
  // A parray of no table is left alone.
  S_VAPTAY* loose = mkbfptay(0, PT_MOL);
  // Having no table counts as success: the result is 1 and no message appears.
  e = errors([&] { EXPECT_EQ(setChemicalViewOptions(loose, "H", 0), 1); });
  EXPECT_EQ(e, "");
}

}  // namespace tablecols_test
