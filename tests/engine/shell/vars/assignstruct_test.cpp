// Tests of assignments to matrices, sequences, alignments, profiles, maps
// and graphics objects through the command loop, on records the tests
// build: whole values copied, blocks, rows, columns and elements, residue
// runs, grid values, map layers appended, graphics objects appended, and
// the refusals with the target unchanged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace assignstruct_test {

using testscript::Script;
using testscript::ScriptTest;
namespace ev = exprvalues;

class AssignStructTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  void TearDown() override {
    ev::freeSequenceTexts();
    ScriptTest::TearDown();
  }
  template <class A>
  A* named(const char* name, int type) {
    int t = WD_UNKNOWN;
    void* r = fnimnaValue(name, &t);
    EXPECT_EQ(t, type) << name;
    return t == type ? static_cast<A*>(r) : nullptr;
  }
  std::vector<float> elements(const S_VAMT* m) {
    std::vector<float> v;
    for (int i = 0; m && i < m->rows; i++)
      for (int j = 0; j < m->cols; j++) v.push_back(m->mt[i][j]);
    return v;
  }
  // A grob of n points (x = 1..n), with normals and colours when asked,
  // and one triangle (0, 1, 2) when it has three points or more.
  S_VAGROB* grob(const char* name, int n, bool normals, bool colors, unsigned char code = 6) {
    S_VAGROB* g = ev::newVariable<S_VAGROB>(name, WD_GROB);
    g->npoints = n;
    g->points = NNEW0(float, 3 * n);
    for (int i = 0; i < n; i++) g->points[3 * i] = static_cast<float>(i + 1);
    if (normals) {
      g->norm = NNEW0(float, 3 * n);
      for (int i = 0; i < n; i++) g->norm[3 * i + 2] = 1;
    }
    if (colors) {
      g->kr = NNEW0(float, 3 * n);
      for (int i = 0; i < 3 * n; i++) g->kr[i] = 0.25f;
    }
    if (n >= 3) {
      g->ntr = 1;
      g->tr = NNEW0(int, 3);
      g->tr[1] = 1, g->tr[2] = 2;
    }
    g->krsolid = g->krwire = g->krdot = code;
    return g;
  }
};

// Appended lines: the colour codes stay when every line of the result has
// one (a side without lines has none to miss), else the lines are pairs.
TEST_F(AssignStructTest, GrobAppendKeepsLineCodesOnlyWhenEveryLineHasOne) {
  // Lines (0, 1) and (1, 2); with codes 4 and 7.
  auto lines = [](S_VAGROB* g, bool codes, bool any) {
    if (!any) return;
    const int w = codes ? 3 : 2;
    g->nll = 2;
    g->ll = NNEW0(int, 2 * w);
    const int v[6] = {0, 1, 4, 1, 2, 7};
    for (int i = 0; i < 2; i++)
      for (int k = 0; k < w; k++) g->ll[w * i + k] = v[3 * i + k];
    g->lineCodes = codes ? 1 : 0;
  };
  const struct {
    bool targetCodes, targetLines, valueCodes, valueLines;
    int lineCodes;
    std::vector<int> ll;
  } cases[] = {
      {true, true, true, true, 1, {0, 1, 4, 1, 2, 7, 3, 4, 4, 4, 5, 7}},
      {true, true, false, true, 0, {0, 1, 1, 2, 3, 4, 4, 5}},
      {false, true, true, true, 0, {0, 1, 1, 2, 3, 4, 4, 5}},
      {false, false, true, true, 1, {3, 4, 4, 4, 5, 7}},
      {true, true, false, false, 1, {0, 1, 4, 1, 2, 7}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.targetCodes << c.targetLines << c.valueCodes << c.valueLines);
    const std::string tn = "gt" + std::to_string(n), vn = "gv" + std::to_string(n++);
    S_VAGROB* t = grob(tn.c_str(), 3, false, false);
    S_VAGROB* v = grob(vn.c_str(), 3, false, false);
    lines(t, c.targetCodes, c.targetLines);
    lines(v, c.valueCodes, c.valueLines);
    run((tn + " //= " + vn + "\n").c_str());
    EXPECT_EQ(reported, "");
    EXPECT_EQ(t->lineCodes, c.lineCodes);
    ASSERT_EQ(static_cast<size_t>(t->nll) * (c.lineCodes ? 3 : 2), c.ll.size());
    EXPECT_EQ(std::vector<int>(t->ll, t->ll + c.ll.size()), c.ll);
  }
}

TEST_F(AssignStructTest, MatrixBlocksRowsColumnsAndElements) {
  struct Case {
    const char* script;
    std::vector<float> after;  // m, 3 x 3, row by row
    const char* reported;
  } cases[] = {
      {"m[2,3] = 1.5\n", {11, 12, 13, 21, 22, 1.5f, 31, 32, 33}, nullptr},
      {"m[1:2,?] = n\n", {11, 12, 13, 21, 22, 23, 31, 32, 33}, nullptr},
      {"m[2:3,1:2] = q\n", {11, 12, 13, 11, 12, 23, 21, 22, 33}, nullptr},
      {"m[?,2] = {1.,2.,3.}\n", {11, 1, 13, 21, 2, 23, 31, 3, 33}, nullptr},
      {"m[3,1:2] = {7,8}\n", {11, 12, 13, 21, 22, 23, 7, 8, 33}, nullptr},
      {"m[4,1] = 1\n", {}, "[730] index of matrix m out of range [1:3,1:3]"},
      {"m[1:2,?] = q\n", {}, "[728] at least one of indices 1:2,1:3 of matrix q out of range [1:2,1:2]"},
      {"m[1:2,2] = q\n", {}, "[729] wrong matrix assignment"},
      {"m[?,2] = {1.,2.}\n", {}, "[732] index of matrix m out of range [1:3,1:3]"},
      {"m[2,?] = {1.,2.}\n", {}, "[731] index of matrix m out of range [1:3,1:3]"},
      {"m[2,?] = {1,2}\n", {}, "[733] index of matrix m out of range [1:3,1:3]"},
      {"m[1:2,3] = {1,2,3}\n", {}, "[734] index of matrix m out of range [1:3,1:3]"},
      {"m = 5\n", {}, "[735] wrong matrix assignment or name conflict"},
      {"e[1,1] = 2\n", {}, "[736] wrong matrix initialization"},
  };
  for (const Case& c : cases) {
    sh->errorCount = 0;
    for (const char* name : {"m", "n", "q"}) {
      int t = WD_UNKNOWN;
      if (void* r = fnimnaValue(name, &t)) dtAll(r, t);
    }
    ev::matrix("m", 3, 3);
    ev::matrix("n", 2, 3);
    ev::matrix("q", 2, 2);
    int e = WD_UNKNOWN;
    if (!fnimnaValue("e", &e)) ev::newVariable<S_VAMT>("e", WD_MATRIX);
    run(c.script);
    const S_VAMT* m = named<S_VAMT>("m", WD_MATRIX);
    if (c.reported) {
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.script << reported;
      EXPECT_EQ(elements(m), (std::vector<float>{11, 12, 13, 21, 22, 23, 31, 32, 33})) << c.script;
    } else {
      EXPECT_EQ(reported, "") << c.script;
      EXPECT_EQ(elements(m), c.after) << c.script;
    }
  }
  // A whole matrix replaces the target's with a copy of its own.
  run("m = n\n");
  const S_VAMT* m = named<S_VAMT>("m", WD_MATRIX);
  const S_VAMT* n = named<S_VAMT>("n", WD_MATRIX);
  ASSERT_EQ(m->rows, 2);
  EXPECT_NE(m->mt, n->mt);
  EXPECT_EQ(elements(m), elements(n));
  run("fresh = n\n");
  EXPECT_EQ(elements(named<S_VAMT>("fresh", WD_MATRIX)), elements(n));
}

TEST_F(AssignStructTest, SequenceResiduesAndRuns) {
  ev::sequence("s", "ACDEFGHIKL");
  ev::sequence("t", "WWWWW");
  const Script scripts[] = {
      {"s[3] = \"Y\"\nprint s\n", "ACYEFGHIKL \n", nullptr},
      {"s[2:4] = t\nprint s\n", "AWWWFGHIKL \n", nullptr},
      {"s[11] = \"Y\"\n", "", "[739] index of sequence out of  range [1,10]"},
      {"s[9:12] = t\n", "", "[737] index of sequence s out of range [1:10]"},
      {"s = 5\n", "", "[740] wrong sequence assignment or name conflict"},
      {"s[2] = \"YY\"\n", "", "[740] wrong sequence assignment or name conflict"},
  };
  CHECK_SCRIPTS(scripts);
  run("s = t\n");
  const S_VASE* s = named<S_VASE>("s", WD_SEQUENCE);
  const S_VASE* t = named<S_VASE>("t", WD_SEQUENCE);
  EXPECT_STREQ(s->se, "WWWWW");
  EXPECT_EQ(s->length, 5);
  EXPECT_NE(s->se, t->se);
}

TEST_F(AssignStructTest, AlignmentsShareTheirMembersAndProfilesCopyPositions) {
  S_VASE* a = ev::sequence("sa", "ACD");
  S_VASE* b = ev::sequence("sb", "ACE");
  S_VAAL* al = ev::alignment("al", {a, b}, {{0, 1, 2}, {0, -1, 1}});
  al->de = msncpy("pair", -1);
  ev::profile("pf", 4, true);
  ev::profile("pg", 2, false);
  run("ca = al\nal2 = al\n");
  EXPECT_EQ(reported, "");
  S_VAAL* c = named<S_VAAL>("ca", WD_ALIGNMENT);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->nseq, 2);
  EXPECT_EQ(c->se[0], a);
  EXPECT_EQ(c->se[1], b);
  EXPECT_NE(c->al, al->al);
  EXPECT_EQ(c->al[1][1], -1);
  EXPECT_STREQ(c->de, "pair");
  EXPECT_NE(c->de, al->de);
  const Script refusals[] = {
      {"ca = 3\n", "", "[744] wrong alignment assignment or name conflict"},
      {"pf = 3\n", "", "[752] wrong profile assignment or name conflict"},
  };
  CHECK_SCRIPTS(refusals);
  run("pf = pg\n");
  const S_VAPF* p = named<S_VAPF>("pf", WD_PROFILE);
  const S_VAPF* q = named<S_VAPF>("pg", WD_PROFILE);
  ASSERT_EQ(p->length, 2);
  EXPECT_NE(p->mx, q->mx);
  EXPECT_EQ(p->mx[1][28], 228);
  // Values are made even when the source has none.
  ASSERT_NE(p->values, nullptr);
  EXPECT_EQ(p->values[1], 0);
}

TEST_F(AssignStructTest, MapValuesAndLayers) {
  S_VAMP* m = ev::map("m", 10, 10, 10);
  m->layers = 1;
  ev::map("n", 10, 10, 10)->layers = 1;
  ev::map("odd", 10, 10, 11)->layers = 1;
  long long bytes = m->bytes;
  run("m[2,3,4] = 7.5\n");
  EXPECT_FLOAT_EQ(m->grid[1 + 10 * (2 + 10 * 3)], 7.5f);
  run("m //= n\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(m->layers, 2);
  EXPECT_EQ(m->bytes, bytes + 4000);
  EXPECT_EQ(m->grid, reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024));
  // The second layer is n's grid.
  EXPECT_FLOAT_EQ(m->grid[1000 + 1 + 10 * (2 + 10 * 3)], 234.f);
  // A map appended to itself doubles its layers.
  run("m //= m\n");
  EXPECT_EQ(m->layers, 4);
  EXPECT_FLOAT_EQ(m->grid[3000 + 1 + 10 * (2 + 10 * 3)], 234.f);
  EXPECT_FLOAT_EQ(m->grid[2000 + 1 + 10 * (2 + 10 * 3)], 7.5f);
  const Script refusals[] = {
      {"n //= odd\n", "", "[2156] non-matching maps dimensions"},
      {"n[11,1,1] = 1\n", "", "[2216] index in map out of range [1:10,1:10,1:10]"},
      {"n = 1\n", "", "[754] wrong map assignment or name conflict"},
  };
  CHECK_SCRIPTS(refusals);
  // A map of the same byte size is copied into the block it has.
  S_VAMP* n = named<S_VAMP>("n", WD_MAP);
  void* block = n->fi;
  run("n = odd\nn = m\n");
  EXPECT_EQ(n->bytes, m->bytes);
  S_VAMP* o = named<S_VAMP>("odd", WD_MAP);
  o->bytes = m->bytes;  // same byte size, another block
  o->fi = std::realloc(o->fi, static_cast<size_t>(o->bytes));
  block = o->fi;
  run("odd = m\n");
  EXPECT_EQ(o->fi, block);
  EXPECT_EQ(o->layers, 4);
  // A block too short for its grid is never read past its end.
  S_VAMP* bad = ev::map("bad", 10, 10, 10);
  bad->layers = 1;
  bad->bytes = 1024 + 40;
  run("n //= bad\n");
  EXPECT_NE(reported.find("[2156]"), std::string::npos) << reported;
  // Sizes whose product does not fit 64 bits are refused the same way.
  int* h = static_cast<int*>(bad->fi);
  h[0] = h[1] = h[2] = 0x7fffffff;
  bad->bytes = 1024 + 4000;
  run("bad //= bad\n");
  EXPECT_NE(reported.find("[2156]"), std::string::npos) << reported;
}

TEST_F(AssignStructTest, GrobAppends) {
  S_VAGROB* g = grob("g", 5, true, true);
  S_VAGROB* h = grob("gh", 3, false, false);
  run("g //= gh\n");
  EXPECT_EQ(reported, "");
  ASSERT_EQ(g->npoints, 8);
  EXPECT_FLOAT_EQ(g->points[3 * 7], 3);
  // Appended points without colours take the first point's colour.
  for (int k = 5; k < 8; k++) EXPECT_FLOAT_EQ(g->kr[3 * k + 1], 0.25f) << k;
  // The value's missing normals are zero vectors; its triangle follows.
  EXPECT_FLOAT_EQ(g->norm[3 * 6 + 2], 0);
  EXPECT_FLOAT_EQ(g->norm[3 * 4 + 2], 1);
  ASSERT_EQ(g->ntr, 2);
  EXPECT_EQ(g->tr[3], 5);
  EXPECT_EQ(g->tr[5], 7);
  // Two grobs without colours and of the same colour codes make none.
  S_VAGROB* p = grob("p", 2, false, false);
  grob("q", 2, false, false);
  grob("r", 2, false, false, 9);
  run("p //= q\n");
  EXPECT_EQ(p->npoints, 4);
  EXPECT_EQ(p->kr, nullptr);
  run("p //= r\n");
  ASSERT_NE(p->kr, nullptr);
  EXPECT_EQ(p->npoints, 6);
  // Anything else appended changes nothing; a grob appended to itself
  // fails without a message.
  run("p //= 3\n");
  EXPECT_EQ(p->npoints, 6);
  EXPECT_EQ(reported, "");
  run("g //= g\n");
  EXPECT_EQ(g->npoints, 8);
  // A whole grob is a copy the target owns.
  h->flags |= VA_PROTECTED | 0x1000;
  run("p = gh\n");
  EXPECT_EQ(p->flags & (VA_PROTECTED | 0x1000), 0x1000u);
  EXPECT_EQ(p->npoints, 3);
  EXPECT_NE(p->points, h->points);
  EXPECT_STREQ(p->name, "p");
  const Script refusals[] = {
      {"p = 1\n", "", "[756] wrong grob assignment or name conflict"},
  };
  CHECK_SCRIPTS(refusals);
  // Counts whose sum does not fit are refused before any block is read.
  S_VAGROB* big = grob("big", 1, false, false);
  big->npoints = 0x7fffffff / 3;
  run("big //= gh\n");
  EXPECT_NE(reported.find("[4045] joined array too long: 715827885 elements"), std::string::npos) << reported;
  big->npoints = 1;
}

}  // namespace assignstruct_test
