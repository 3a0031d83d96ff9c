// Tests of Trim through the command loop: the soft trim and its secondary
// results, an integer third argument taken as the mode, clamps with bounds
// in either order, blanks, cut texts, tags, kept characters and maps
// clamped in place or cropped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/engine/testscript.h"

namespace ftrim_test {

using testscript::Script;
using testscript::ScriptTest;

class TrimTest : public ScriptTest {
protected:
  // Map name of n x n x n grid points 1 A apart, values 0, 1, 2, ...
  S_VAMP* makeMap(const char* name, int n) {
    S_VAMP* m = &sh->vamp[variable(name, WD_MAP)];
    const long long bytes = 1024 + 4LL * n * n * n;
    m->fi = std::calloc(static_cast<size_t>(bytes), 1);
    m->bytes = bytes;
    m->layers = 1;
    m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
    int* h = static_cast<int*>(m->fi);
    float* hf = static_cast<float*>(m->fi);
    h[0] = h[1] = h[2] = n;
    h[3] = 2;
    h[7] = h[8] = h[9] = n;
    hf[10] = hf[11] = hf[12] = static_cast<float>(n);
    hf[13] = hf[14] = hf[15] = 90.f;
    h[16] = 1, h[17] = 2, h[18] = 3;
    hf[25] = hf[29] = hf[33] = 1.f;  // grid steps of 1 A
    for (int k = 0; k < n * n * n; k++) m->grid[k] = static_cast<float>(k);
    return m;
  }
};

TEST_F(TrimTest, NumbersAndArrays) {
  const Script scripts[] = {
      // The soft trim pulls the outlier in and reports count and limits.
      {"R = {1. 2. 3. 4. 5. 6. 7. 8. 9. 100.}\nT = Trim(R)\nprint T i_out r_2out\n",
       "1. 2. 3. 4. 5. 6. 7. 8. 9. 10.929375 1 10.929375 \n", nullptr},
      // An integer third argument is a mode (log pull), reals clamp.
      {"R = {1. 2. 3. 4. 5. 6. 7. 8. 9. 100.}\nprint Trim(R 0 10)\n",
       "1. 2. 3. 4. 5. 6. 7. 8. 9. 34.554967 \n", nullptr},
      {"R = {1. 2. 3. 4. 5. 6. 7. 8. 9. 100.}\nprint Trim(R 0. 10.) Trim(R 5. 1.) == Trim(R 1. 5.)\n",
       "1. 2. 3. 4. 5. 6. 7. 8. 9. 10. yes \n", nullptr},
      {"print Trim(7 1 5) Trim(-2. 0. 1.) Trim({1 5 9} 6 2)\n", "5 0. 2 5 6 \n", nullptr},
      {"print Trim(yes)\n", "", "[1687] wrong arguments in function Trim.  Syntax:\n Trim( <R>,[<r_perc>]"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TrimTest, Texts) {
  const Script scripts[] = {
      {"print \"[\" + Trim(\"  ab  \" all) + \"]\" \"[\" + Trim(\"  ab \\n\") + \"]\"\n", "[ab] [  ab] \n", nullptr},
      {"print Trim(\"abcdef\" 4) Trim(\"abcdef\" 4 \"..\") Trim(\"abcdef\" 2 \"....\") Trim(\"abc\" 5 \"..\")\n",
       "abcd ab.. .. abc \n", nullptr},
      {"print Trim(\"abcdef\" (-1))\n", "", "negative string size requested"},
      {"print Trim({\" a \", \"b  \"} all) Trim(\"abcabc\" \"ac\") Trim(\"xxHHHHHHyy\" {\"H+\"})\n", "a b acac xxyy \n",
       nullptr},
      {"print Trim(\"hello world of tags\" \"world\" 9 \"..\")\n", "hello w.. \n", nullptr},
      {"print Trim(\"ab\" window)\n", "", "[1687] wrong arguments in function Trim."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TrimTest, Maps) {
  makeMap("m_a", 3);
  run("m_b = Trim(m_a 2. 5.)\nm_c = Trim(m_a 1. 0.)\nm_d = Trim(m_a {0. 0. 0. 1. 1. 1.})\n"
      "m_e = Trim(m_a {10. 10. 10. 20. 20. 20.})\n");
  EXPECT_EQ(reported, "");
  int type = 0;
  const S_VAMP* b = static_cast<const S_VAMP*>(fnimnaValue("m_b", &type));
  ASSERT_TRUE(b && b->grid);
  EXPECT_FLOAT_EQ(b->grid[0], 2.f);
  EXPECT_FLOAT_EQ(b->grid[4], 4.f);
  EXPECT_FLOAT_EQ(b->grid[26], 5.f);
  // Bounds out of order: every value becomes the minimum.
  const S_VAMP* c = static_cast<const S_VAMP*>(fnimnaValue("m_c", &type));
  EXPECT_FLOAT_EQ(c->grid[0], 1.f);
  EXPECT_FLOAT_EQ(c->grid[26], 1.f);
  // The box keeps grid points 0..1 on each axis, the rest are 0.
  const S_VAMP* d = static_cast<const S_VAMP*>(fnimnaValue("m_d", &type));
  EXPECT_FLOAT_EQ(d->grid[13], 13.f);
  EXPECT_FLOAT_EQ(d->grid[1], 1.f);
  EXPECT_FLOAT_EQ(d->grid[2], 0.f);
  EXPECT_FLOAT_EQ(d->grid[26], 0.f);
  const S_VAMP* e = static_cast<const S_VAMP*>(fnimnaValue("m_e", &type));
  for (int k = 0; k < 27; k++) EXPECT_FLOAT_EQ(e->grid[k], 0.f) << k;
}

}  // namespace ftrim_test
