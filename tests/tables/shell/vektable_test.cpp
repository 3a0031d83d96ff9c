// Tests of the table record and its handle: the three homes and what each
// frees, emptying and resizing, lookups of columns and headers by name, and
// good column names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/values/kivcolor.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/pitem.h"
#include "tables/shell/shellarrays.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testshell.h"

namespace vektable_test {

// Builds shell tables descriptor by descriptor, which lets a test combine kinds, headers and row
// counts freely.
class VekTableTest : public testshell::ShellOutputTest {
protected:
  // A shell variable of the kind and name; its record.
  void* variable(const std::string& name, int type) {
    int index = -1;
    EXPECT_EQ(mkshva(name.c_str(), type, &index), 1) << name;
    return getVarByType(index, type, nullptr);
  }
  // A shell table of the given descriptors (own name, variable kind), the
  // first nCol of them columns of nRow elements.
  S_VATB* shellTable(const char* name, const std::vector<std::pair<const char*, int>>& entries,
                     int nCol, int nRow) {
    VekTable t;
    t.makeInShell(name, 0, false);
    S_VATB* r = t.record();
    EXPECT_NE(r, nullptr);
    int n = static_cast<int>(entries.size());
    // The two arrays run in parallel, descriptor and kind, with the columns first and the headers
    // after them. A position below nCol is therefore a column.
    r->tb = NNEW0(void*, n);
    r->tbty = NNEW0(int, n);
    for (int i = 0; i < n; i++) {
      // Each descriptor is a shell variable of its own, named table.column, and can be looked up
      // apart from the table, as with "T2.a".
      r->tb[i] = variable(std::string(name) + "." + entries[i].first, entries[i].second);
      // The table records the kind one below that of the variable: an entry made as WD_SARRAY is
      // later reported by columnTypes() as WD_SARRAYCONST.
      r->tbty[i] = entries[i].second - 1;
      // The or with 1 makes two kinds that differ only in the lowest bit compare alike. Only size
      // is set and no cells are allocated, so a caller passing a row count above 0 must supply
      // them. The tests here pass 0.
      if (i < nCol && (entries[i].second | 1) != WD_MATRIX) {
        S_VAAY* a = static_cast<S_VAAY*>(r->tb[i]);
        a->size = nRow;
      }
    }
    r->nCol = nCol;
    r->nHeader = n - nCol;
    r->nRow = nRow;
    return r;
  }
};

TEST_F(VekTableTest, EachHomeStartsWithItsFlagsAndRowWords) {
  VekTable heap, buffer;
  heap.make(3);
  buffer.makeInBuffer(3);
  ASSERT_FALSE(heap.isNull());
  ASSERT_FALSE(buffer.isNull());
  struct {
    VekTable t;
    unsigned flags, view;
    bool inBuffer;
  } cases[] = {{heap, TB_FREE_STANDING, 0, false}, {buffer, 0, TB_NO_EXPLICIT_H, true}};
  for (const auto& c : cases) {
    const S_VATB* r = c.t.record();
    EXPECT_EQ(r->flags, c.flags);
    EXPECT_EQ(r->chemicalViewOptions, c.view);
    EXPECT_EQ(c.t.isInBuffer(), c.inBuffer);
    EXPECT_STREQ(r->name, "");
    ASSERT_EQ(r->nRow, 3);
    for (int i = 0; i < 3; i++) EXPECT_EQ(r->ms[i], 1);
    EXPECT_EQ(r->rowex, nullptr);
  }
  VekTable shell;
  shell.makeInShell("T1", 2, false);
  ASSERT_FALSE(shell.isNull());
  // A table with a new name is appended, so its record is the last one in use.
  EXPECT_EQ(shell.record(), &sh->vatb[sh->nTables - 1]);
  EXPECT_EQ(shell.record()->chemicalViewOptions, static_cast<unsigned>(TB_NO_EXPLICIT_H));
  EXPECT_FALSE(shell.isInBuffer());
  EXPECT_EQ(shell.record()->nRow, 2);
  heap.kill();
  EXPECT_TRUE(heap.isNull());
  // kill leaves the other homes alone.
  buffer.kill();
  EXPECT_FALSE(buffer.isNull());
  shell.kill();
  // kill() leaves the shell variable in place. Deleting it takes killInShell().
  EXPECT_EQ(fnimna("T1", nullptr), WD_TABLE);
}

TEST_F(VekTableTest, KillFreesAFreeStandingTableWithItsColumns) {
  S_VATB* r = newTable(false, 3, 0, 2);
  ASSERT_NE(r, nullptr);
  NumVector<double> reals(2, 1.5);
  KivStringVector texts(2, KivString("x"));
  r->tb[0] = rarrayFromVec(reals, false);
  r->tbty[0] = WD_RARRAYCONST;
  r->tb[1] = sarrayFromVec(texts, false, NumVector<int>());
  r->tbty[1] = WD_SARRAYCONST;
  // The format hangs on the column's extras, a separate allocation that has to go when the column
  // is freed.
  demandArrayExtra(static_cast<S_VASTAY*>(r->tb[1]))->format = "%s";
  S_VAPTAY* p = static_cast<S_VAPTAY*>(calloc(1, sizeof(S_VAPTAY)));
  p->itemKind = PT_RVECTOR;
  p->size = 2;
  p->pt = static_cast<void**>(calloc(2, sizeof(void*)));
  // Only the first of the two items is made. The second pointer stays null from calloc, so freeing
  // the items has to cope with a gap.
  p->pt[0] = pitem_make_default(PT_RVECTOR);
  r->tb[2] = p;
  r->tbty[2] = WD_PARRAYCONST;
  r->sourceFile = msncpy("in.csv", -1);
  VekTable t(r);
  EXPECT_TRUE(t.assertCorrectness());
  t.kill();  // the sanitizer pass finds anything left behind
  EXPECT_TRUE(t.isNull());
}

TEST_F(VekTableTest, MakingAnExistingShellTableEmptiesIt) {
  S_VATB* r = shellTable("T2", {{"a", WD_IARRAY}, {"h", WD_STRING}}, 1, 0);
  int before = sh->nTables;
  VekTable t;
  t.makeInShell("T2", 4, false);
  // The existing record is reused, not replaced: its address and the number of tables stay the
  // same, while the columns, the headers and their shell variables go.
  ASSERT_EQ(t.record(), r);
  EXPECT_EQ(sh->nTables, before);
  EXPECT_EQ(r->nCol + r->nHeader, 0);
  EXPECT_EQ(r->nRow, 4);
  EXPECT_EQ(fnimna("T2.a", nullptr), WD_UNKNOWN);
  EXPECT_EQ(fnimna("T2.h", nullptr), WD_UNKNOWN);

  // Inside a macro a new table of the name is the macro's own: the outer
  // one keeps its descriptors.
  S_VATB* outer = shellTable("T8", {{"a", WD_IARRAY}}, 1, 0);
  sh->macroLevel = 3;
  VekTable inner;
  inner.makeInShell("T8", 1, false);
  // The level is restored before the checks, since a failing ASSERT_FALSE returns at once and
  // would leave it at 3. The lookup of "T8.a" below also needs the outer level.
  sh->macroLevel = 0;
  ASSERT_FALSE(inner.isNull());
  EXPECT_NE(inner.record(), outer);
  EXPECT_EQ(outer->nCol, 1);
  EXPECT_EQ(fnimna("T8.a", nullptr), WD_IARRAY);

  // Another kind's name and a system table are refused.
  variable("s2", WD_STRING);
  // The handle still refers to T2 at this point. A refused call must set it to null, so that the
  // caller does not go on with the earlier table.
  std::string e = errorsReported([&] { t.makeInShell("s2", 1, false); });
  EXPECT_TRUE(t.isNull());
  EXPECT_NE(e.find("is busy"), std::string::npos) << e;
  // Taken beforehand to show that a refused call does not empty the system table, as it would an
  // ordinary table of that name.
  int consensusColumns = sh->vatb[0].nCol;
  e = errorsReported([&] { t.makeInShell(sh->vatb[0].name, 1, false); });
  EXPECT_TRUE(t.isNull());
  EXPECT_NE(e.find("is busy"), std::string::npos) << e;
  EXPECT_EQ(sh->vatb[0].nCol, consensusColumns);
}

TEST_F(VekTableTest, KillInShellDeletesTheVariableAndItsDescriptors) {
  S_VATB* r = shellTable("T3", {{"a", WD_IARRAY}, {"b", WD_RARRAY}}, 2, 0);
  int tables = sh->nTables;
  // Unlike kill(), this removes the variable itself, and the descriptors' variables go with it.
  VekTable::killInShell(VekTable(r));
  EXPECT_EQ(sh->nTables, tables - 1);
  EXPECT_EQ(fnimna("T3", nullptr), WD_UNKNOWN);
  EXPECT_EQ(fnimna("T3.b", nullptr), WD_UNKNOWN);
  VekTable buffer;
  buffer.makeInBuffer(0);
  VekTable::killInShell(buffer);  // nothing to do
  EXPECT_EQ(sh->nTables, tables - 1);
}

TEST_F(VekTableTest, ResizeOnlyGivesAnEmptyTableItsRows) {
  // Headers do not stand in the way of resizing: without columns and rows the table still counts
  // as empty, and each new row gets the row word 1.
  S_VATB* headersOnly = shellTable("T4", {{"h", WD_STRING}}, 0, 0);
  VekTable t(headersOnly);
  ASSERT_TRUE(t.resizeEmptyTable(5));
  ASSERT_EQ(headersOnly->nRow, 5);
  for (int i = 0; i < 5; i++) EXPECT_EQ(headersOnly->ms[i], 1);
  EXPECT_FALSE(t.resizeEmptyTable(2));  // has rows now
  // One column is enough to refuse, even with no rows, because new rows would leave it shorter
  // than nRow.
  S_VATB* withColumn = shellTable("T5", {{"a", WD_IARRAY}}, 1, 0);
  EXPECT_FALSE(VekTable(withColumn).resizeEmptyTable(3));
  EXPECT_EQ(withColumn->nRow, 0);
  EXPECT_FALSE(VekTable().resizeEmptyTable(1));
}

TEST_F(VekTableTest, LookupsExamineOnlyTheFirstDescriptorOfTheName) {
  S_VATB* r = shellTable("T", {{"mw", WD_RARRAY}, {"name", WD_SARRAY}, {"name2", WD_IARRAY},
                               {"slides", WD_PARRAY}, {"r", WD_REAL}},
                         3, 0);
  static_cast<S_VAPTAY*>(r->tb[3])->itemKind = PT_SLIDE;
  VekTable t(r);
  // The odd start value shows whether a lookup wrote the index. A typed column lookup that fails
  // leaves it alone, whereas the parray lookups store the position even when the item kind does
  // not match.
  int index = -7;
  EXPECT_EQ(t.findRarrayColumnByName("T.mw", &index), r->tb[0]);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(t.findRarrayColumnByName("U.mw"), r->tb[0]);  // the table part is ignored
  // Exact lookups respect case. The lookup by the start of a name does not, as "SL" finds "slides"
  // below.
  EXPECT_EQ(t.findRarrayColumnByName("MW"), nullptr);
  index = -7;
  EXPECT_EQ(t.findRarrayColumnByName("name", &index), nullptr);  // a string column
  EXPECT_EQ(index, -7);
  EXPECT_EQ(t.findSarrayColumnByName("name"), r->tb[1]);
  EXPECT_EQ(t.findIarrayColumnByName("name2"), r->tb[2]);
  EXPECT_EQ(t.findRHeaderByName("r"), r->tb[4]);
  EXPECT_EQ(t.findRHeaderByName("mw"), nullptr);  // columns are not headers
  // The parray lookups say where the name stood even for another kind.
  index = -7;
  EXPECT_EQ(t.findParrayHeaderByName("slides", PT_IMAGE, &index), nullptr);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(t.findParrayHeaderByName("slides", PT_SLIDE), r->tb[3]);
  EXPECT_EQ(t.findParrayHeaderByNameStart("SL", PT_SLIDE), r->tb[3]);
  EXPECT_EQ(t.findParrayColumnByName("slides", PT_SLIDE), nullptr);
  EXPECT_EQ(VekTable().findSarrayColumnByName("name"), nullptr);

  EXPECT_EQ(t.findNameColumn(), 1);
  // The name column must be found both without this flag bit and with it.
  static_cast<S_VAANY*>(r->tb[1])->flags |= 0x200000;
  EXPECT_EQ(t.findNameColumn(), 1);
  // The longest column name is "name2" with 5 characters. The header "slides" has 6 but is not
  // counted.
  EXPECT_EQ(t.maxColLength(), 5);
  EXPECT_EQ(t.descIndex(static_cast<S_VAANY*>(r->tb[4])), 4);
  // The other table also has a column called mw, so the -1 shows that descIndex() goes by the
  // descriptor's address and not by its name.
  S_VATB* other = shellTable("U", {{"mw", WD_RARRAY}}, 1, 0);
  EXPECT_EQ(t.descIndex(static_cast<S_VAANY*>(other->tb[0])), -1);

  KivStringVector full = t.columnNames(false), own = t.columnNames(true);
  ASSERT_EQ(full.size(), 3);  // headers never appear
  EXPECT_STREQ(full[0].c_str(), "T.mw");
  EXPECT_STREQ(own[2].c_str(), "name2");
  GVector<int> types = t.columnTypes();
  ASSERT_EQ(types.size(), 3);
  EXPECT_EQ(types[1], WD_SARRAYCONST);
}

TEST_F(VekTableTest, EmptyStringColumnsAndRowCounts) {
  S_VATB* r = shellTable("T6", {{"s", WD_SARRAY}, {"i", WD_IARRAY}, {"h", WD_SARRAY}}, 2, 0);
  VekTable t(r);
  EXPECT_TRUE(t.isEmptySarrayColumn(0));   // no rows
  EXPECT_FALSE(t.isEmptySarrayColumn(1));  // not a string column
  EXPECT_FALSE(t.isEmptySarrayColumn(2));  // a header
  S_VASTAY* s = static_cast<S_VASTAY*>(r->tb[0]);
  // Entry 0 stays null and entry 1 becomes an empty text, so both forms of an empty cell are tried
  // at once.
  s->pt = NNEW0(char*, 2);
  s->size = 2;
  s->pt[1] = msncpy("", -1);
  EXPECT_TRUE(t.isEmptySarrayColumn(0));  // a missing text counts as empty
  // The old text is a heap copy and has to be freed before its pointer is overwritten.
  free(s->pt[1]);
  s->pt[1] = msncpy("x", -1);
  EXPECT_FALSE(t.isEmptySarrayColumn(0));
  // Now s has two elements and i none, so the check fails until i gets its two. The header h is
  // given none at all, so only columns have to match the row count.
  r->nRow = 2;
  EXPECT_FALSE(t.assertCorrectness());  // the integer column has no rows
  static_cast<S_VAIIAY*>(r->tb[1])->pt = NNEW0(int, 2);
  static_cast<S_VAIIAY*>(r->tb[1])->size = 2;
  EXPECT_TRUE(t.assertCorrectness());
}

TEST_F(VekTableTest, GoodColumnNames) {
  VekTable t;
  t.make(0);
  // The percent sign becomes "prc", plus "_p_" and ampersand "_n_". Other unfit characters turn
  // into underscores, with runs merged and leading ones dropped, so "2% (w/w)" gives "2prc_w_w_".
  // If nothing is left the name is "x", while an empty text gets a letter.
  struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"", "A"},           {"2% (w/w)", "2prc_w_w_"}, {"a+b&c", "a_p_b_n_c"},
      {"__id", "id"},      {"...", "x"},              {"7up", "7up"},
      {"a b  c", "a_b_c"}, {"x:y/z", "x_y_z"},        {"é", "x"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(t.validColumnName(c.text).c_str(), c.name) << c.text;
  // Unnamed columns are named after the descriptor count.
  t.record()->nHeader = 27;
  EXPECT_STREQ(t.validColumnName("").c_str(), "AB");
  t.record()->nHeader = 0;
  // The full name stays within 126 characters.
  std::string longName(120, 'n');
  std::strcpy(t.record()->name, longName.c_str());
  // The table name takes 120 characters and the dot one, which leaves 5 of the 126 for the column.
  EXPECT_STREQ(t.validColumnName("abcdefgh").c_str(), "abcde");
  t.record()->name[0] = '\0';
  t.kill();
}

TEST_F(VekTableTest, NewColumnNamesAvoidOtherKinds) {
  S_VATB* r = shellTable("T7", {{"x", WD_IARRAY}}, 1, 0);
  // This variable occupies the full name "T7.y" without being a column of the table, so the clash
  // can be found only among the shell's variables.
  variable("T7.y", WD_STRING);
  VekTable t(r);
  int index = 5;
  // A variable of the same name and kind is no obstacle: the name is kept and index tells where
  // that variable stands. If the kind differs, the name gets a suffix and index becomes -1.
  EXPECT_STREQ(t.validNewColumnName("x", WD_IARRAY, &index).c_str(), "x");
  EXPECT_EQ(index, sh->nIarrays - 1);
  EXPECT_STREQ(t.validNewColumnName("y", WD_RARRAY, &index).c_str(), "y_1");
  EXPECT_EQ(index, -1);
  EXPECT_STREQ(t.validNewColumnName("free", WD_RARRAY, &index).c_str(), "free");
}

TEST_F(VekTableTest, NameListsStayDistinct) {
  KivStringVector names(0);
  names.append("mw");
  EXPECT_STREQ(VekTable::addValidColumnName(1, names, "mw").c_str(), "mw1");
  EXPECT_STREQ(VekTable::addValidColumnName(1, names, "mw").c_str(), "mw2");
  // Each call also appends its result to names. Three are there already, so the empty text gets
  // the fourth letter.
  EXPECT_STREQ(VekTable::addValidColumnName(1, names, "").c_str(), "D");
  ASSERT_EQ(names.size(), 4);
  // A number that would push a name past the room gives a letter name.
  std::string full(124, 'q');
  names = KivStringVector(0);
  VekTable::addValidColumnName(1, names, full.c_str());
  EXPECT_EQ(names[0].length(), 124);
  // With the first argument 1, a name of 124 characters just fits. Its duplicate would need a
  // 125th for the number, so it takes a letter, B because one name is in the list.
  EXPECT_STREQ(VekTable::addValidColumnName(1, names, full.c_str()).c_str(), "B");

  KivStringVector texts(0);
  for (const char* s : {"a b", "a_b", "", "a b"}) texts.append(s);
  // The results keep the order of the texts. "a b" and "a_b" clash only after cleaning, and the
  // third text becomes C because two names precede it.
  KivStringVector made = VekTable::makeValidNames(10, texts);
  ASSERT_EQ(made.size(), 4);
  EXPECT_STREQ(made[0].c_str(), "a_b");
  EXPECT_STREQ(made[1].c_str(), "a_b1");
  EXPECT_STREQ(made[2].c_str(), "C");
  EXPECT_STREQ(made[3].c_str(), "a_b2");
}

TEST_F(VekTableTest, SmilesJudgementAsksTheChemistry) {
  S_VASTAY* a = mkbfstay(1);
  a->pt[0] = bstrdup("CCO");
  EXPECT_TRUE(VekTable::isSmiles(a));
  S_VASTAY* words = mkbfstay(1);
  words->pt[0] = bstrdup("not a molecule");
  EXPECT_FALSE(VekTable::isSmiles(words));
  // Without the chemistry installed the judgement cannot be made.
  const S_TABLE_CHEMISTRY* installed = tableChemistry();
  setTableChemistry(nullptr);
  std::string e = errorsReported([&] { EXPECT_FALSE(VekTable::isSmiles(a)); });
  EXPECT_NE(e.find("[2796] not supported in this configuration"), std::string::npos) << e;
  setTableChemistry(installed);
  a->size = 0;
  EXPECT_FALSE(VekTable::isSmiles(a));
}

namespace {

// Parses the first n strings that start with "C".
int startsWithC(const char* text) { return text[0] == 'C'; }

}  // namespace

TEST_F(VekTableTest, SmilesShareIsTakenOverTheWholeCount) {
  S_TABLE_CHEMISTRY chem = {};
  chem.parsesAsSmiles = startsWithC;
  setTableChemistry(&chem);
  // failed / count in single precision: 3/10 is just above 0.3.
  struct {
    int count, failing;
    bool smiles;
  } cases[] = {{10, 3, false}, {10, 4, false}, {10, 2, true}, {100, 20, true}, {67, 20, true}};
  for (const auto& c : cases) {
    S_VASTAY* a = mkbfstay(c.count);
    // The failing texts come first, so judging by the front alone would go wrong: of 100 texts the
    // first 20 fail, yet the share is 0.2. Likewise 20 of 67 is about 0.299, still under the
    // limit.
    for (int i = 0; i < c.count; i++) a->pt[i] = bstrdup(i < c.failing ? "xx" : "CC");
    EXPECT_EQ(VekTable::isSmiles(a), c.smiles) << c.count << " " << c.failing;
  }
  // chem is a local variable, so it is taken out again before the test returns.
  setTableChemistry(nullptr);
}

TEST_F(VekTableTest, RowMarkColours) {
  EXPECT_EQ(VekTable::labelColor(0).rgba(), 0x010101u);
  EXPECT_EQ(VekTable::labelColor(1).rgba(), KivColor::fromString("#ff4444").rgba());
  EXPECT_EQ(VekTable::labelColor(5).rgba(), KivColor::fromString("#ff44ff").rgba());
  // Mark 5 still has a colour of its own. Mark 6 lies past the palette and gets whatever
  // fromString() makes of an empty text.
  EXPECT_EQ(VekTable::labelColor(6).rgba(), KivColor::fromString("").rgba());
}

}  // namespace vektable_test
