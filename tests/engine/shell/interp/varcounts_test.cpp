// Tests of the variable counts by kind and flags, the table made from
// column arrays (with and without rows, muted), appending to s_out and the
// symmetry and distance-matrix checks.
#include "engine/shell/interp/varcounts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"
#include "tests/engine/util/rowmatrix.h"

namespace varcounts_test {

// Gives the script fixture a reader for the string variable s_out, where mkSortTable leaves the
// new table's name and append2sout collects its text.
class VarCountsTest : public testscript::ScriptTest {
protected:
  std::string sout() {
    int type = 0;
    const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("s_out", &type));
    // A missing record or a null text comes back as "(null)", so a comparison fails with a
    // readable value rather than dereferencing null.
    return s && s->vu ? s->vu : "(null)";
  }
};

TEST_F(VarCountsTest, CountsByKindAndFlags) {
  // The shell may already hold integer arrays, so the unfiltered counts are relative to this one.
  // The selected counts are absolute and rely on no earlier array being selected.
  int base = n_slshva(cm_iarray, 0, 0);
  sh->vaiiay[variable("ia", WD_IARRAY)].flags |= VA_SELECTED;
  variable("ib", WD_IARRAY);
  // This array carries both flags and so separates mask from exclusion: selected counts ia and ic
  // (2), excluding modified leaves ia (1), and excluding selected leaves ib plus the base.
  sh->vaiiay[variable("ic", WD_IARRAY)].flags |= VA_SELECTED | VA_MODIFIED;
  struct {
    int keyword;
    unsigned int mask, excluded;
    int count;
  } cases[] = {
      {cm_iarray, 0, 0, base + 3},
      {cm_iarray, VA_SELECTED, 0, 2},
      {cm_iarray, VA_SELECTED, VA_MODIFIED, 1},
      {cm_iarray, 0, VA_SELECTED, base + 1},
      {cm_integer, 0, 0, 0},  // not a kind it counts
  };
  for (const auto& c : cases) EXPECT_EQ(n_slshva(c.keyword, c.mask, c.excluded), c.count) << c.keyword;
  int seqs = n_slshva(cm_sequence, 0, 0);
  variable("sq", WD_SEQUENCE);
  EXPECT_EQ(n_slshva(cm_sequence, 0, 0), seqs + 1);

  // These baselines must be read before the variables below are made, or the +1 expectations would
  // be off.
  int models = n_shva(cm_model), html = n_shva(cm_html), tables = n_shva(cm_table);
  // The two parrays differ in itemKind alone, and that decides the keyword they count under: 3 as
  // a model, 24 as a collection.
  sh->vaptay[variable("pm", WD_PARRAY)].itemKind = 3;
  sh->vaptay[variable("pc", WD_PARRAY)].itemKind = 24;
  sh->vast[variable("htmltext", WD_STRING)].flags |= VA_HTML_TEXT;
  variable("t1", WD_TABLE);
  // A table with this bit is left out: two tables are made here, yet the count rises by one.
  sh->vatb[variable("t2", WD_TABLE)].flags |= 0x2000;
  EXPECT_EQ(n_shva(cm_model), models + 1);
  EXPECT_EQ(n_shva(cm_collection), 1);
  EXPECT_EQ(n_shva(cm_html), html + 1);
  EXPECT_EQ(n_shva(cm_table), tables + 1);
  EXPECT_EQ(n_shva(cm_mol), 0);
  EXPECT_EQ(n_shva(cm_grob), 0);
}

TEST_F(VarCountsTest, SortTables) {
  setLogical("l_info", 1);
  // mkSortTable finds its columns by name, as table name, dot, column name, so the arrays must
  // exist first. Their size matches the three rows asked for.
  for (const char* name : {"st.A", "st.B"}) {
    S_VAIIAY* a = &sh->vaiiay[variable(name, WD_IARRAY)];
    a->pt = static_cast<int*>(calloc(3, sizeof(int)));
    a->size = 3;
  }
  const char* columns[2] = {"A", "B"};
  S_VATB* t = nullptr;
  ASSERT_EQ(mkSortTable(3, 2, columns, "st", &t, 0), 1);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->name, "st");
  EXPECT_EQ(t->nRow, 3);
  EXPECT_EQ(t->nCol, 2);
  ASSERT_NE(t->ms, nullptr);
  // Checks the row mask through its sum: three rows with 1 each give 3.
  EXPECT_EQ(t->ms[0] + t->ms[1] + t->ms[2], 3);
  EXPECT_EQ(sout(), "st");
  EXPECT_EQ(testshell::drain(out), " Info> table 'st' ( 0 headers, 2 arrays[3]) created\n");

  // No rows: no row mask. Muted, it and its columns get the mute bits.
  setLogical("l_info", 0);
  for (const char* name : {"nt.A", "nt.B"}) variable(name, WD_IARRAY);
  ASSERT_EQ(mkSortTable(0, 2, columns, "nt", &t, KF_mute | (1ULL << 52)), 1);
  EXPECT_EQ(t->ms, nullptr);
  EXPECT_EQ(t->nRow, 0);
  // Comparing the masked value with the whole mask requires each of its bits to be set, while
  // other flags stay free.
  EXPECT_EQ(t->flags & 0x40041u, 0x40041u);
  EXPECT_EQ(static_cast<S_VAANY*>(t->tb[0])->flags & 0x40000u, 0x40000u);
  EXPECT_EQ(sout(), "nt");
  EXPECT_EQ(testshell::drain(out), "");

  // Without its column arrays the table cannot be assembled.
  testing::internal::CaptureStderr();
  EXPECT_EQ(mkSortTable(1, 2, columns, "bad", nullptr, 0), 0);
  // Both error channels are joined, so the message is found whether it went to the process's
  // standard error or to the shell's own stream.
  std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(e.find("[2784] can not create table  bad"), std::string::npos) << e;
}

TEST_F(VarCountsTest, AppendToSout) {
  // Null clears s_out, so the appends below start from a known empty text. An empty string, by
  // contrast, appends nothing and clears nothing.
  ASSERT_EQ(append2sout(nullptr), 1);
  EXPECT_EQ(sout(), "");
  ASSERT_EQ(append2sout("abc"), 1);
  ASSERT_EQ(append2sout(" de"), 1);
  EXPECT_EQ(sout(), "abc de");
  ASSERT_EQ(append2sout(""), 1);
  EXPECT_EQ(sout(), "abc de");
  ASSERT_EQ(append2sout(nullptr), 1);
  ASSERT_EQ(append2sout("x"), 1);
  EXPECT_EQ(sout(), "x");
}

using rowmatrix::Rows;

// The messages the checks report, from the process's standard error.
class MatrixTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    // Each capture has to be ended before another can start, so the text still pending is taken
    // and dropped here.
    testing::internal::GetCapturedStderr();
    ShellOutputTest::TearDown();
  }
  // Returns what was reported since the previous call and starts a new capture, so each check sees
  // its own messages alone.
  std::string errors() {
    std::string e = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    return e;
  }
};

TEST_F(MatrixTest, SymmetryAndDistanceChecks) {
  struct Case {
    std::vector<std::vector<float>> m;
    int columns;  // -1: square
    int sym, dist, square;  // issymt, isdimt, isSymmetricalMatrix
    const char* symError;
    const char* distError;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {{{0, 1}, {1, 0}}, -1, 1, 0, 1, "", "[2751] matrix size too small"},
      {{{0, 1, 2}, {1, 0, 3}, {2, 3, 0}}, -1, 1, 1, 1, "", ""},
      {{{1, 1, 2}, {1, 0, 3}, {2, 3, 0}}, -1, 1, 0, 1, "",
       "[2752] non-zero diagonal elements in the distance matrix"},
      {{{0, 1, 2}, {1, 0, 3}, {2, 4, 0}}, -1, 0, 0, 0, "[2756] the specified matrix does not look symmetric",
       "[2753] the specified matrix does not look like a distance matrix"},
      {{{0, 1, 2}, {1, 0, 3}}, 3, 0, 0, 0, "[2754] non-square matrix", "[2750] non-square distance matrix"},
      // Too small to check, yet a 1 x 1 matrix is symmetric.
      {{{5}}, -1, 0, 0, 1, "[2755] matrix size too small", "[2751] matrix size too small"},
      // A NaN is never equal to itself.
      {{{0, nan}, {nan, 0}}, -1, 0, 0, 0, "[2756]", "[2751]"},
  };
  for (const Case& c : cases) {
    Rows r(c.m);
    int rows = static_cast<int>(c.m.size()), cols = c.columns < 0 ? rows : c.columns;
    EXPECT_EQ(issymt(r.p(), rows, cols), c.sym) << rows;
    std::string e = errors();
    // An empty expectation means that nothing at all may be reported; otherwise the given text
    // need only occur in the output.
    if (*c.symError) EXPECT_NE(e.find(c.symError), std::string::npos) << e;
    else EXPECT_EQ(e, "");
    EXPECT_EQ(isdimt(r.p(), rows, cols), c.dist) << rows;
    e = errors();
    if (*c.distError) EXPECT_NE(e.find(c.distError), std::string::npos) << e;
    else EXPECT_EQ(e, "");
    S_VAMT v{};
    v.mt = r.p();
    v.rows = rows;
    v.cols = cols;
    EXPECT_EQ(isSymmetricalMatrix(&v), c.square) << rows;
  }
  EXPECT_EQ(isSymmetricalMatrix(nullptr), 0);
  // Also shows that isSymmetricalMatrix stays silent, for null and for the last case of the loop.
  EXPECT_EQ(errors(), "");
}

}  // namespace varcounts_test
