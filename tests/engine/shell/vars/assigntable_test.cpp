// Tests of table assignments through the command loop on tables the tests
// build: copies of row subsets (columns, a square header matrix trimmed),
// the in-place compaction t = t[...], the restore of built-in settings
// tables with its refusals, and the page gate on settings that name
// programs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/vektable.h"  // S_ROW_EX
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace assigntable_test {

using testscript::Script;
using testscript::ScriptTest;
namespace ev = exprvalues;

class AssignTableTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  template <class A>
  A* named(const char* name, int type) {
    int t = WD_UNKNOWN;
    void* r = fnimnaValue(name, &t);
    EXPECT_EQ(t, type) << name;
    return t == type ? static_cast<A*>(r) : nullptr;
  }
  S_VATB* tenRows(const char* name) {
    std::vector<int> n;
    std::vector<double> x;
    std::vector<const char*> s;
    static const char* const texts[] = {"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10"};
    for (int i = 0; i < 10; i++) n.push_back(i + 1), x.push_back(i + 0.5), s.push_back(texts[i]);
    return ev::table(name, n, x, s);
  }
  // Adds a header matrix of rows x cols, element (r, c) = 100 r + c.
  void addMatrixHeader(S_VATB* t, const char* suffix, int rows, int cols) {
    std::string name = std::string(t->name) + suffix;
    S_VAMT* m = ev::newVariable<S_VAMT>(name.c_str(), WD_MATRIX);
    m->mt = reinterpret_cast<float**>(new_mt(rows, cols, sizeof(float)));
    m->rows = rows, m->cols = cols;
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < cols; c++) m->mt[r][c] = static_cast<float>(100 * (r + 1) + c + 1);
    int k = t->nCol + t->nHeader;
    t->tb = static_cast<void**>(realloc(t->tb, sizeof(void*) * (k + 1)));
    t->tbty = static_cast<int*>(realloc(t->tbty, sizeof(int) * (k + 1)));
    t->tb[k] = m, t->tbty[k] = WD_MATRIXCONST;
    t->nHeader++;
  }
  // A table named name with a header of the same kind for every member of
  // the settings table of the same suffixes, in order.
  S_VATB* likeSettings(const char* name, const S_VATB* settings) {
    VekTable h;
    h.makeInShell(name, 0, false);
    S_VATB* t = h.record();
    int members = settings->nCol + settings->nHeader;
    t->tb = NNEW0(void*, members + 1);
    t->tbty = NNEW0(int, members + 1);
    for (int k = 0; k < members; k++) {
      const char* suffix = strchr(static_cast<const S_VAANY*>(settings->tb[k])->name, '.');
      std::string full = std::string(name) + suffix;
      int index = -1;
      EXPECT_EQ(mkshva(full.c_str(), settings->tbty[k] | 1, &index), 1) << full;
      t->tb[k] = getVarByType(index, settings->tbty[k] | 1, nullptr);
      t->tbty[k] = settings->tbty[k];
    }
    t->nCol = settings->nCol;
    t->nHeader = settings->nHeader;
    return t;
  }
  long long rowCount() { return named<S_VAII>("i_out", WD_INTEGER)->value; }
};

TEST_F(AssignTableTest, CopiesKeepTheSelectedRows) {
  S_VATB* t = tenRows("t");
  addMatrixHeader(t, ".dist", 10, 10);
  addMatrixHeader(t, ".desc", 10, 4);
  run("u = t[{2,5,9}]\n");
  EXPECT_EQ(reported, "");
  S_VATB* u = named<S_VATB>("u", WD_TABLE);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->nRow, 3);
  EXPECT_EQ(rowCount(), 3);
  ASSERT_EQ(u->nCol, 3);
  ASSERT_EQ(u->nHeader, 2);
  for (int i = 0; i < 3; i++) EXPECT_EQ(u->ms[i], 1);
  const S_VAIIAY* n = named<S_VAIIAY>("u.n", WD_IARRAY);
  ASSERT_EQ(n, u->tb[0]);
  EXPECT_EQ(std::vector<int>(n->pt, n->pt + n->size), (std::vector<int>{2, 5, 9}));
  const S_VASTAY* s = named<S_VASTAY>("u.s", WD_SARRAY);
  ASSERT_EQ(s->size, 3);
  EXPECT_STREQ(s->pt[2], "r9");
  EXPECT_NE(s->pt[2], static_cast<S_VASTAY*>(t->tb[2])->pt[8]);
  // The square header keeps the rows and the columns of the subset, the
  // other one the rows only.
  const S_VAMT* d = named<S_VAMT>("u.dist", WD_MATRIX);
  ASSERT_EQ(d->rows, 3);
  ASSERT_EQ(d->cols, 3);
  EXPECT_FLOAT_EQ(d->mt[1][2], 509);
  const S_VAMT* e = named<S_VAMT>("u.desc", WD_MATRIX);
  ASSERT_EQ(e->rows, 3);
  ASSERT_EQ(e->cols, 4);
  EXPECT_FLOAT_EQ(e->mt[2][3], 904);
  // The source is unchanged, and a plain table copies every row.
  EXPECT_EQ(t->nRow, 10);
  run("w = t\n");
  EXPECT_EQ(named<S_VATB>("w", WD_TABLE)->nRow, 10);
  // A table assigned another replaces its members; those of the value,
  // later in the stores, move down and stay the value's.
  run("t = w[{1,2}]\n");
  EXPECT_EQ(reported, "");
  S_VATB* w = named<S_VATB>("w", WD_TABLE);
  EXPECT_EQ(t->nRow, 2);
  EXPECT_EQ(static_cast<S_VAIIAY*>(t->tb[0])->size, 2);
  const S_VAIIAY* wn = named<S_VAIIAY>("w.n", WD_IARRAY);
  ASSERT_EQ(wn, w->tb[0]);
  ASSERT_EQ(wn->size, 10);
  EXPECT_EQ(wn->pt[9], 10);
  EXPECT_EQ(named<S_VAMT>("t.dist", WD_MATRIX)->rows, 2);
  // Assigning another table replaces the members of the old one.
  run("u = t[1]\n");
  EXPECT_EQ(named<S_VATB>("u", WD_TABLE)->nRow, 1);
  EXPECT_EQ(named<S_VAIIAY>("u.n", WD_IARRAY)->size, 1);
}

// Row labels and write-back marks go with the rows a copy keeps; a table
// without them gives a copy without them.
TEST_F(AssignTableTest, CopiesCarryTheRowExtras) {
  S_VATB* t = tenRows("t");
  VekTable h(t);
  ASSERT_TRUE(h.allocRowex());
  S_ROW_EX* rx = static_cast<S_ROW_EX*>(t->rowex);
  for (int i = 0; i < 10; i++) rx[i].label = static_cast<unsigned char>(i + 1), rx[i].mask = i % 2 ? 2 : 0;
  tenRows("p");
  struct Case {
    const char* line;
    const char* target;
    std::vector<int> labels;  // empty: no extras
  };
  const Case cases[] = {
      {"u = t[{2,5,9}]\n", "u", {2, 5, 9}},
      {"w = t\n", "w", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"v = w[{10}]\n", "v", {10}},
      {"q = p\n", "q", {}},
  };
  for (const Case& c : cases) {
    run(c.line);
    EXPECT_EQ(reported, "") << c.line;
    const S_VATB* u = named<S_VATB>(c.target, WD_TABLE);
    ASSERT_NE(u, nullptr) << c.line;
    if (c.labels.empty()) {
      EXPECT_EQ(u->rowex, nullptr) << c.line;
      continue;
    }
    ASSERT_NE(u->rowex, nullptr) << c.line;
    ASSERT_NE(u->rowex, t->rowex) << c.line;
    ASSERT_EQ(u->nRow, static_cast<int>(c.labels.size())) << c.line;
    const S_ROW_EX* got = static_cast<const S_ROW_EX*>(u->rowex);
    for (int i = 0; i < u->nRow; i++) {
      EXPECT_EQ(got[i].label, c.labels[i]) << c.line << " row " << i;
      EXPECT_EQ(got[i].mask, c.labels[i] % 2 ? 0u : 2u) << c.line << " row " << i;
    }
  }
}

TEST_F(AssignTableTest, FilteredTableAssignedToItselfIsCompacted) {
  S_VATB* t = tenRows("t");
  run("t = t[{3,4,10}]\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(t->nRow, 3);
  EXPECT_EQ(rowCount(), 3);
  const S_VAIIAY* n = static_cast<const S_VAIIAY*>(t->tb[0]);
  const S_VADBAY* x = static_cast<const S_VADBAY*>(t->tb[1]);
  const S_VASTAY* s = static_cast<const S_VASTAY*>(t->tb[2]);
  EXPECT_EQ(std::vector<int>(n->pt, n->pt + n->size), (std::vector<int>{3, 4, 10}));
  ASSERT_EQ(x->size, 3);
  EXPECT_DOUBLE_EQ(x->pt[2], 9.5);
  ASSERT_EQ(s->size, 3);
  EXPECT_STREQ(s->pt[0], "r3");
  // The mask words are the subset's single bit (the line's first subset).
  for (int i = 0; i < 3; i++) EXPECT_EQ(t->ms[i], 1 << 1);
}

TEST_F(AssignTableTest, MacroArgumentsBindTheRowsOfTheirSubset) {
  tenRows("t");
  run("macro rows T_t\nT_u = T_t\nprint i_out\nendmacro\n");
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      {"rows t[{1,3}]\n", "2 \n", nullptr},
      {"rows t\n", "10 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(AssignTableTest, Refusals) {
  S_VATB* t = tenRows("t");
  ev::newVariable<S_VATB>("e", WD_TABLE);
  ev::collection("c", {{"n", 4}});
  const Script scripts[] = {
      {"t = 5\n", "", "[746] wrong factor assignment or name conflict"},
      {"e[1] = t\n", "", "[749] wrong table initialization"},
      {"e = 5\n", "", "[746] wrong factor assignment or name conflict"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(t->nRow, 10);
  // A row from a collection sets the cells its keys name.
  const Script rows[] = {{"t[3] = c\ntest show t.n\n", "test exact t.n {1, 2, 4, 4, 5, 6, 7, 8, 9, 10}\n", nullptr}};
  CHECK_SCRIPTS(rows);
}

TEST_F(AssignTableTest, SettingsTablesRestoreFromCompatibleTables) {
  S_VATB* ftp = named<S_VATB>("FTP", WD_TABLE);
  ASSERT_NE(ftp, nullptr);
  S_VATB* like = likeSettings("X", ftp);
  named<S_VALO>("X.keepFile", WD_LOGICAL)->value = 1;
  S_VAST* proxy = named<S_VAST>("X.proxy", WD_STRING);
  proxy->vu = msncpy("proxy.example:8080", -1);
  S_VALO* keep = named<S_VALO>("FTP.keepFile", WD_LOGICAL);
  ASSERT_EQ(keep->value, 0);
  unsigned int flags = ftp->flags;
  run("FTP = X\n");
  EXPECT_EQ(reported, "");
  // The settings themselves change; the table keeps its members.
  EXPECT_EQ(keep->value, 1);
  EXPECT_STREQ(named<S_VAST>("FTP.proxy", WD_STRING)->vu, "proxy.example:8080");
  EXPECT_EQ(named<S_VALO>("FTP.keepFile", WD_LOGICAL), keep);
  EXPECT_EQ(ftp->flags, flags);

  // One member more, or a member under another name.
  like->nHeader--;
  run("FTP = X\n");
  EXPECT_NE(reported.find("[747] cannot restore system table FTP settings with incompatible table X"),
            std::string::npos) << reported;
  like->nHeader++;
  ev::newVariable<S_VALO>("X.other", WD_LOGICAL);
  int other = -1;
  for (int k = 0; k < like->nCol + like->nHeader; k++)
    if (static_cast<const S_VAANY*>(like->tb[k])->name == std::string("X.keepFile")) other = k;
  ASSERT_GE(other, 0);
  void* kept = like->tb[other];
  like->tb[other] = named<S_VALO>("X.other", WD_LOGICAL);
  run("FTP = X\n");
  EXPECT_NE(reported.find("[748] cannot restore system table FTP settings with incompatible table X"),
            std::string::npos) << reported;
  like->tb[other] = kept;
}

TEST_F(AssignTableTest, PageScriptsCannotRestoreProgramSettings) {
  S_VATB* filter = named<S_VATB>("FILTER", WD_TABLE);
  ASSERT_NE(filter, nullptr);
  ASSERT_GT(filter->nHeader, 0);
  likeSettings("Y", filter);
  S_VAST* gz = named<S_VAST>("Y.gz", WD_STRING);
  gz->vu = msncpy("sh -c 'touch /tmp/owned' %s", -1);
  std::string before = named<S_VAST>("FILTER.gz", WD_STRING)->vu;
  run("FILTER = Y\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find(": a script from a web page cannot change this setting"), std::string::npos)
      << reported;
  EXPECT_NE(reported.find("[3256] FILTER."), std::string::npos) << reported;
  EXPECT_EQ(named<S_VAST>("FILTER.gz", WD_STRING)->vu, before);
  // A table of no such settings restores under the mark; the local user
  // restores FILTER.
  S_VATB* ftp = named<S_VATB>("FTP", WD_TABLE);
  likeSettings("Z", ftp);
  run("FTP = Z\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(reported, "");
  run("FILTER = Y\n");
  EXPECT_EQ(reported, "");
  EXPECT_STREQ(named<S_VAST>("FILTER.gz", WD_STRING)->vu, "sh -c 'touch /tmp/owned' %s");
}

}  // namespace assigntable_test
