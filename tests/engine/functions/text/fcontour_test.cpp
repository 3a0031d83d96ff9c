// Tests of Contour: the CONREC cases of a 2 x 2 step, a constant matrix
// tracing every side, matrices without cells, coordinate arrays, the
// fall-back of a tiny step and the messages.
#include <gtest/gtest.h>

#include <vector>

#include "engine/functions/text/fcontour.h"
#include "engine/util/vkalloc.h"  // new_mt
#include "tests/engine/testscript.h"

namespace fcontour_test {

using testscript::Script;
using testscript::ScriptTest;

class ContourTest : public ScriptTest {
protected:
  void makeMatrix(const char* name, int rows, int cols, const std::vector<float>& v) {
    S_VAMT* m = &sh->vamt[variable(name, WD_MATRIX)];
    m->mt = reinterpret_cast<float**>(new_mt(rows, cols, sizeof(float)));
    ASSERT_TRUE(m->mt);
    m->rows = rows;
    m->cols = cols;
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < cols; c++) m->mt[r][c] = v[static_cast<size_t>(r * cols + c)];
  }
};

TEST_F(ContourTest, StepAndMessages) {
  makeMatrix("M_s", 2, 2, {0.f, 0.f, 1.f, 1.f});
  makeMatrix("M_r", 1, 3, {1.f, 2.f, 3.f});
  const Script scripts[] = {
      // One level 0.5: from the centre to the two side crossings.
      {"T = Contour(M_s 1.)\nprint T.X T.Y T.conn T.Z\n",
       "1. 0.5 1. 1.5 1. 1. 1. 1. 0 0 2 2 0.5 0.5 0.5 0.5 \n", nullptr},
      {"T = Contour(M_s {0. 2.} {0. 4.} 1.)\nprint T.X T.Y\n", "1. 0. 1. 2. 2. 2. 2. 2. \n", nullptr},
      {"T = Contour(M_r)\nprint Nof(T.X)\n", "0 \n", nullptr},
      {"T = Contour(M_s {0. 1. 2.} {0. 1.} 1.)\n", "", "X xoordinate dimension mesmatch 2 expected, 3 provided"},
      {"T = Contour(M_s 0.000000001)\nprint Nof(T.X) > 0\n", "yes \n",
       " Warning> incorrect step, setting number of contours to 10"},
      {"T = Contour(M_s (-2))\n", "", "Syntax:\n                               Contour( <M_,"},
      {"T = Contour({1.})\n", "", "Syntax:\n"},
  };
  CHECK_SCRIPTS(scripts);
}

// Every h is 0: each of the four triangles gives its outer side, once per
// level, so ten levels give 4 x 10 segments of 2 rows.
TEST_F(ContourTest, ConstantMatrix) {
  makeMatrix("M_c", 2, 2, {3.f, 3.f, 3.f, 3.f});
  const Script scripts[] = {
      {"T = Contour(M_c)\nprint Nof(T.X) T.Z[1] T.Z[80]\n", "80 3. 3. \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

struct Count : LineCallBack {
  int n = 0;
  void operator()(double, double, double, double, double, int) override { n++; }
};

TEST(Conrec, CellsWithoutLevelAreSkipped) {
  float row0[2] = {0.f, 1.f}, row1[2] = {0.f, 1.f};
  const float* d[2] = {row0, row1};
  const double xc[2] = {0., 1.}, yr[2] = {0., 1.};
  const float above[1] = {5.f};
  Count c;
  conrec(d, 2, 2, xc, yr, above, 1, c);
  EXPECT_EQ(c.n, 0);
  const float mid[1] = {0.5f};
  conrec(d, 2, 2, xc, yr, mid, 1, c);
  EXPECT_EQ(c.n, 2);
}

}  // namespace fcontour_test
