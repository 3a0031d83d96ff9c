// Map through the command loop: a P1 map cut to its cell, repeated over a
// box twice its size, and cut to a smaller box; a P-1 half cell expanded by
// the inversion (means where the box and its image meet, sums with
// simple); boxes far beyond the source; the new map's statistics words;
// the messages of wrong limits and headers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace fmap_test {

using testscript::Script;

class MapFunctionTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  // A map variable of nc x nr x ns points from 0 with cell sampling 10 on
  // every axis, group word g and value(c, r, s) at each point.
  template <class F>
  S_VAMP* makeMap(const char* name, int nc, int nr, int ns, int g, F value) {
    S_VAMP* m = &sh->vamp[variable(name, WD_MAP)];
    long long n = 1024 + 4LL * nc * nr * ns;
    m->fi = std::calloc(static_cast<size_t>(n), 1);
    m->bytes = n;
    m->layers = 1;
    m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
    int32_t* w = static_cast<int32_t*>(m->fi);
    w[0] = nc, w[1] = nr, w[2] = ns, w[3] = 2;
    w[7] = w[8] = w[9] = 10;
    float* f = reinterpret_cast<float*>(w);
    f[10] = f[11] = f[12] = 10;
    f[13] = f[14] = f[15] = 90;
    w[16] = 1, w[17] = 2, w[18] = 3;
    w[22] = g;
    for (int s = 0; s < ns; s++)
      for (int r = 0; r < nr; r++)
        for (int c = 0; c < nc; c++) m->grid[(s * nr + r) * nc + c] = value(c, r, s);
    return m;
  }
  const S_VAMP* map(const char* name) { return static_cast<const S_VAMP*>(settingRecord(name, WD_MAP)); }
  static int32_t word(const S_VAMP* m, int i) { return static_cast<const int32_t*>(m->fi)[i]; }
  static float at(const S_VAMP* m, int c, int r, int s) { return m->grid[(s * word(m, 1) + r) * word(m, 0) + c]; }
};

float distinct(int c, int r, int s) { return static_cast<float>(100 * s + 10 * r + c); }

TEST_F(MapFunctionTest, P1CellsAndBoxes) {
  makeMap("m", 10, 10, 10, 0, distinct);
  run("n = Map(m cell)\nb = Map(m {0, 0, 0, 20, 20, 20})\nf = Map(m {5, 5, 5})\nz = Map(m {95, 95, 95, 3, 3, 3})\n");
  ASSERT_EQ(reported, "");
  const S_VAMP* n = map("n");
  const S_VAMP* b = map("b");
  const S_VAMP* f = map("f");
  const S_VAMP* z = map("z");
  ASSERT_TRUE(n && b && f && z);
  EXPECT_EQ(std::memcmp(n->grid, map("m")->grid, 4000), 0);
  ASSERT_EQ(word(b, 0), 20);
  ASSERT_EQ(word(b, 2), 20);
  for (int s : {0, 9, 10, 19})
    for (int c : {0, 3, 13, 19}) EXPECT_EQ(at(b, c, 7, s), distinct(c % 10, 7, s % 10)) << c << " " << s;
  EXPECT_EQ(word(f, 0), 5);
  EXPECT_EQ(word(f, 4), 0);
  EXPECT_EQ(at(f, 4, 3, 2), distinct(4, 3, 2));
  // Far beyond the source the remainders stay inside it.
  EXPECT_EQ(word(z, 6), 95);
  EXPECT_EQ(at(z, 0, 0, 0), distinct(5, 5, 5));
  EXPECT_EQ(at(z, 2, 2, 2), distinct(7, 7, 7));
  // The statistics words describe the new values: 0 .. 444 in f.
  const float* h = reinterpret_cast<const float*>(f->fi);
  EXPECT_FLOAT_EQ(h[19], 0);
  EXPECT_FLOAT_EQ(h[20], 444);
}

// Sections 0 to 4 of a P-1 cell: the inversion maps section s to 10 - s.
TEST_F(MapFunctionTest, P1BarHalfCell) {
  makeMap("h", 10, 10, 5, 2, distinct);
  run("n = Map(h cell)\ns = Map(h {0, 0, 0, 10, 10, 10} simple)\n");
  ASSERT_EQ(reported, "");
  const S_VAMP* n = map("n");
  const S_VAMP* s = map("s");
  ASSERT_TRUE(n && s);
  ASSERT_EQ(word(n, 2), 10);
  EXPECT_EQ(at(n, 3, 4, 7), distinct(7, 6, 3));  // only the image
  EXPECT_EQ(at(n, 3, 4, 2), distinct(3, 4, 2));  // only the box
  EXPECT_EQ(at(n, 3, 4, 5), 0);                  // neither
  // Section 0 is its own image: the mean of both, or their sum.
  EXPECT_FLOAT_EQ(at(n, 3, 4, 0), (distinct(3, 4, 0) + distinct(7, 6, 0)) / 2);
  EXPECT_FLOAT_EQ(at(s, 3, 4, 0), distinct(3, 4, 0) + distinct(7, 6, 0));
}

TEST_F(MapFunctionTest, WrongArguments) {
  makeMap("m", 4, 4, 4, 1, distinct);
  S_VAMP* bad = makeMap("bad", 4, 4, 4, 1, distinct);
  static_cast<int32_t*>(bad->fi)[16] = 2;  // two axes named Y
  makeMap("three", 4, 4, 4, 146, distinct);  // R3: a three-fold axis
  const Script scripts[] = {
      {"n = Map(m {0, 0, 0, 4})\n", "", "[1517] wrong arguments in Map. Syntax: \n Map(<map> <I_3_6_iLimits>"},
      {"n = Map(m {1, 2, 3, 4, 5})\n", "", "[1517] wrong arguments in Map."},
      {"n = Map(m reverse)\n", "", "[1517] wrong arguments in Map."},
      {"n = Map(bad cell)\n", "", "[1514] Map(..): bad sectioning info in the map bad"},
      {"n = Map(three {2, 2, 2})\n", "", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  setLogical("l_warn", 1);
  run("n = Map(three {2, 2, 2})\n");
  EXPECT_NE(reported.find("[1515] Map(..): cannot expand map in sym.group #146"), std::string::npos) << reported;
}

}  // namespace fmap_test
