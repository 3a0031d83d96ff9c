// Tests of the set table, set factor and set comp_matrix forms run as
// console scripts.
#include "engine/objects/commands/settable.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/setscript.h"
#include "tests/engine/testscript.h"

namespace settable_test {

using testscript::Script;

// Resizes small tables and edits the residue comparison matrix, mostly through console scripts,
// then reads the shell's own structures to check the result. Tables come from CSV text, and their
// columns are untyped pointers whose real type is given by tbty, hence the casting helpers. The
// resizing tests compare nRow with the size of every column, because the two must agree after a
// refusal or a failed allocation as well as after success. The matrix tests use a second fixture
// that loads the matrix before each test.
class SetTableTest : public setscript::SetScriptTest {
protected:
  // t: an integer, a real and a string column of three rows.
  S_VATB* three() { return csvTable("t", "a,b,c\n1,1.5,x\n2,2.5,y\n3,3.5,z\n"); }
  // Every column is read as an integer array here, whatever its type, which works only while the
  // integer, real and string arrays keep size at the same place.
  static int size(const S_VATB* t, int k) { return static_cast<const S_VAIIAY*>(t->tb[k])->size; }
  static const S_VAIIAY* ints(const S_VATB* t, int k) { return static_cast<const S_VAIIAY*>(t->tb[k]); }
  static const S_VASTAY* texts(const S_VATB* t, int k) { return static_cast<const S_VASTAY*>(t->tb[k]); }
};

TEST_F(SetTableTest, LengthensAndCutsEveryColumn) {
  S_VATB* t = three();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->nCol, 3);
  // The lowest bit is set before comparing, so a type code matches with that bit on or off.
  ASSERT_EQ(t->tbty[0] | 1, WD_IARRAY);
  ASSERT_EQ(t->tbty[1] | 1, WD_RARRAY);
  ASSERT_EQ(t->tbty[2] | 1, WD_SARRAY);
  run("set table t 5\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(t->nRow, 5);
  for (int k = 0; k < 3; k++) EXPECT_EQ(size(t, k), 5) << k;
  EXPECT_EQ(ints(t, 0)->pt[2], 3);
  EXPECT_EQ(ints(t, 0)->pt[4], 0);
  EXPECT_EQ(static_cast<const S_VADBAY*>(t->tb[1])->pt[3], 0.0);
  EXPECT_STREQ(texts(t, 2)->pt[2], "z");
  // EXPECT_STREQ tells a null pointer from an empty text, so the new string cells must point to
  // real texts.
  EXPECT_STREQ(texts(t, 2)->pt[4], "");
  // A new cell is a text of its own: replacing it frees it.
  run("t.c[4] = \"w\"\n");
  EXPECT_EQ(reported, "");
  // Script indices start at 1, so t.c[4] is element 3 here, the first of the added rows.
  EXPECT_STREQ(texts(t, 2)->pt[3], "w");
  run("set table t 2\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(t->nRow, 2);
  for (int k = 0; k < 3; k++) EXPECT_EQ(size(t, k), 2) << k;
  EXPECT_STREQ(texts(t, 2)->pt[1], "y");
  run("set table t 0\n");
  EXPECT_EQ(t->nRow, 0);
  EXPECT_EQ(size(t, 2), 0);
}

TEST_F(SetTableTest, AutoTakesTheLongestColumn) {
  S_VATB* t = csvTable("t", "a,b,c\n1,1,a\n2,2,b\n3,3,c\n4,4,d\n5,5,e\n6,6,f\n7,7,g\n");
  ASSERT_NE(t, nullptr);
  // The first column cut to four elements behind the table's back.
  static_cast<S_VAIIAY*>(t->tb[0])->size = 4;
  // The row count now agrees with the shortened column, so auto can reach 7 only by looking at the
  // sizes of the other columns.
  t->nRow = 4;
  run("set table t auto\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(t->nRow, 7);
  EXPECT_EQ(size(t, 0), 7);
  EXPECT_EQ(ints(t, 0)->pt[3], 4);
  // The buffer held 5 and 7 in these places before the cut. Growing must clear them instead of
  // bringing the old values back.
  EXPECT_EQ(ints(t, 0)->pt[4], 0);
  EXPECT_EQ(ints(t, 0)->pt[6], 0);
}

// A column that cannot be resized refuses the form before any column
// changes: the columns stay of equal length.
TEST_F(SetTableTest, ForeignColumnChangesNothing) {
  S_VATB* t = three();
  ASSERT_NE(t, nullptr);
  int saved = t->tbty[2];
  // The last column is the bad one, so a resize that checked types as it went would already have
  // changed the first two. The true type is put back right after the run, before any check and
  // before the table is deleted.
  t->tbty[2] = WD_TABLE;
  run("set table t 5\n");
  t->tbty[2] = saved;
  EXPECT_NE(reported.find("assertion failed: wrong column type"), std::string::npos) << reported;
  EXPECT_EQ(t->nRow, 3);
  for (int k = 0; k < 3; k++) EXPECT_EQ(size(t, k), 3) << k;
}

// An allocation that fails on the way leaves every column as it was.
TEST_F(SetTableTest, FailedGrowthChangesNothing) {
  S_VATB* t = three();
  ASSERT_NE(t, nullptr);
  // The same table goes through all six failures, so damage left by one would also show in the
  // next.
  for (int fail = 1; fail <= 6; fail++) {
    int r = 1;
    vkAllocFailAfter(fail);
    // The function is called directly, so that allocations made by running a script do not shift
    // the count.
    std::string e = testshell::errorsOf([&] { r = vkSetTable(t, false, 1000); });
    // The forced failure is switched off before the checks, which allocate memory themselves.
    vkAllocFailAfter(0);
    EXPECT_EQ(r, 0) << fail;
    // Entry fail - 1 is the name that the error message must contain when that allocation fails.
    const char* names[] = {"ptb->ms", "piiay->pt", "pdbay->pt", "pstay->pt", "msnew", "msnew"};
    const char* named = names[fail - 1];
    EXPECT_NE(e.find(named), std::string::npos) << fail << ": " << e;
    EXPECT_EQ(t->nRow, 3) << fail;
    for (int k = 0; k < 3; k++) EXPECT_EQ(size(t, k), 3) << fail << " " << k;
  }
  EXPECT_STREQ(texts(t, 2)->pt[2], "z");
}

TEST_F(SetTableTest, CurrentAndFactorTables) {
  S_VATB* t = three();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(csvTable("u", "a\n1\n"), nullptr);
  int type = 0;
  // The table is looked up again by name, so t does not depend on the first pointer surviving the
  // creation of u.
  t = static_cast<S_VATB*>(fnimnaValue("t", &type));
  ASSERT_EQ(type, WD_TABLE);
  const Script scripts[] = {
      {"set table\n", "", "[2613] no table selected"},
      {"set factor\n", "", "[2613] no table selected"},
      {"set factor t\n", "", "[2614] cannot set current factor to t , which is not a factor table"},
      {"set table t -3\n", "", "[2570] wrong arguments of  set  command"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(currentFactorTable(), nullptr);
  // Naming t in a refused command must not make it the current table either.
  EXPECT_NE(sh->currentTable, t);
  run("set table t\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->currentTable, t);
  // With this flag bit set, the set factor t that was refused above is accepted.
  t->flags |= 0x1000;
  run("set factor t\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(currentFactorTable(), t);
  // Deleting the table leaves no current factor table behind.
  run("delete t\n");
  // After the deletion t points to a table that is gone, so only the lookup is checked.
  EXPECT_EQ(currentFactorTable(), nullptr);
}

// Each test starts with a freshly read matrix, because the commands change it in place.
class CompMatrixTest : public setscript::SetScriptTest {
protected:
  void SetUp() override {
    SetScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(rd_aacmmt(nullptr, 0), 1);
    // Drops what loading printed, so that the first check of printed sees the command's output
    // alone.
    testshell::drain(out);
  }
  // Takes capital letters only, since the index is the distance from A in a 26 by 26 matrix.
  float at(char a, char b) { return sh->cmmt[0]->m[a - 'A'][b - 'A']; }
};

TEST_F(CompMatrixTest, SetsPairsMatchingEitherWay) {
  float aa = at('A', 'A');
  setLogical("l_info", 1);
  run("set comp_matrix \"[DE]?\" 2.0\n");
  // Pairs are counted once whatever their order: D with 26 letters and E with 26, less the pair DE
  // found twice, gives 51.
  EXPECT_EQ(printed, " Info> 51 matrix elements set to the new value\n");
  EXPECT_EQ(reported, "");
  // AD and WE match only when read backwards, so both orders of a pair must have been written.
  for (const char* p : {"DA", "AD", "EE", "DE", "ED", "WE"}) EXPECT_EQ(at(p[0], p[1]), 2.0f) << p;
  EXPECT_EQ(at('A', 'A'), aa);
  float kr = at('K', 'R');
  run("set comp_matrix add \"KR\" 0.5\n");
  // One pair is counted, though both K,R and R,K are raised below.
  EXPECT_EQ(printed, " Info> 1 matrix elements incremented\n");
  EXPECT_FLOAT_EQ(at('K', 'R'), kr + 0.5f);
  EXPECT_FLOAT_EQ(at('R', 'K'), kr + 0.5f);
  // The average trace follows the diagonal.
  double trace = 0;
  // The diagonal is weighted by the residue frequencies, leaving out the ambiguous codes B, X and
  // Z. The first command set D,D and E,E to 2, so a trace kept from loading would no longer match.
  for (int a = 0; a < 26; a++)
    if (a != 'B' - 'A' && a != 'X' - 'A' && a != 'Z' - 'A') trace += sh->fqaa[a] * sh->cmmt[0]->m[a][a];
  EXPECT_DOUBLE_EQ(sh->cmIdentity, trace);
}

TEST_F(CompMatrixTest, ErrorsChangeNothing) {
  float dk = at('D', 'K');
  // A bracket group counts as one symbol, so [DE]?K has three and K has one, while two are
  // required. The last script has a good pattern but no value.
  const Script scripts[] = {
      {"set comp_matrix \"[DE]?K\" 2.0\n", "",
       "[2653] pattern '[DE]?K' has invalid length (must be 2 symbols, as in \"KR\" or \"[DE]?\")"},
      {"set comp_matrix \"K\" 2.0\n", "", "[2653] pattern 'K' has invalid length"},
      {"set comp_matrix \"DK\"\n", "", "[2654] increment not defined"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(at('D', 'K'), dk);
}

TEST_F(CompMatrixTest, ZeroTraceFallsBackToOne) {
  // Without a pattern the value goes to the whole matrix, which makes the diagonal and so the
  // trace zero. The zeros stay in the matrix, and only the stored trace is replaced by 1.
  run("set comp_matrix 0.\n");
  EXPECT_NE(reported.find("[2655] zero average trace in residue comparison matrix from file "), std::string::npos)
      << reported;
  EXPECT_EQ(at('A', 'A'), 0.0f);
  EXPECT_EQ(sh->cmIdentity, 1.0);
}

TEST_F(CompMatrixTest, NoMatrixFails) {
  // Undoes the loading done by SetUp, so the command finds no matrix to change.
  freeCompMatrices();
  run("set comp_matrix \"KR\" 1.\n");
  EXPECT_NE(reported.find("residue comparison matrix is not loaded"), std::string::npos) << reported;
}

}  // namespace settable_test
