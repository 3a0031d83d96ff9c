// Tests of the function Matrix: the residue contact form with one and two
// selections on a three-residue object built in code, the forms of numbers,
// arrays, matrices and tables, and arguments that fit no form.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/forcefield/energy/compmatrix.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace fmatrix_test {

using testscript::Script;

class MatrixFunctionTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 0);
    // Residues 1 and 2 touch, 3 lies far from both.
    S_OB* ob = seltree::addObject(
        "t", 1,
        {seltree::Mol{"m",
                      {seltree::Res{"res", 1, {"c"}}, seltree::Res{"res", 2, {"o"}}, seltree::Res{"res", 3, {"n"}}}}});
    S_AT* a = obFirstAtom(ob);
    const double x[3] = {0, 4, 30};
    for (int i = 0; i < 3; i++, a = a->next) a->x = x[i], a->y = a->z = 0;
    matrix("M_sq", 2, 2, {1, 2, 3, 4});
    matrix("M_rect", 2, 3, {1, 2, 3, 4, 5, 6});
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  const S_VAMT* result(const char* name) { return static_cast<const S_VAMT*>(settingRecord(name, WD_MATRIX)); }
};

// One selection: square, symmetric, zero diagonal, the far residue without
// contacts; two selections: rows of the first, columns of the second; one
// residue: 1 x 1 zero.
TEST_F(MatrixFunctionTest, ContactForm) {
  run("M_a = Matrix(a_t.)\nM_b = Matrix(a_t.m/1:2 a_t.m/2:3)\nM_c = Matrix(a_t.m/3)\n");
  ASSERT_EQ(reported, "");
  const S_VAMT* a = result("M_a");
  ASSERT_TRUE(a && a->rows == 3 && a->cols == 3);
  EXPECT_GT(a->mt[0][1], 5);
  EXPECT_EQ(a->mt[0][1], a->mt[1][0]);
  for (int i = 0; i < 3; i++) EXPECT_EQ(a->mt[i][i], 0);
  for (int i = 0; i < 2; i++) EXPECT_EQ(a->mt[i][2], 0);
  const S_VAMT* b = result("M_b");
  ASSERT_TRUE(b && b->rows == 2 && b->cols == 2);
  EXPECT_FLOAT_EQ(b->mt[0][0], a->mt[0][1]);
  EXPECT_EQ(b->mt[1][0], 0) << "residue 2 is in both selections";
  EXPECT_EQ(b->mt[0][1], 0);
  EXPECT_EQ(b->mt[1][1], 0);
  const S_VAMT* c = result("M_c");
  ASSERT_TRUE(c && c->rows == 1 && c->cols == 1);
  EXPECT_EQ(c->mt[0][0], 0);
  // An empty selection makes the function fail.
  run("M_d = Matrix(a_t.zz)\n");
  EXPECT_EQ(result("M_d"), nullptr);
}

// The forms of numbers, arrays and matrices in their order, against what
// numpy gives for the same construction (zeros, full, diag, reshape in C
// and Fortran order, outer, slices, tril/triu mirrored); arguments that
// fit no form, or a form whose condition fails, get [1525] with the
// syntax.
TEST_F(MatrixFunctionTest, NumberAndArrayForms) {
  const char* const wrong = "[1525] wrong arguments in function Matrix\n Syntax:\n Matrix( <n> [<R_diagonal>] )";
  const Script scripts[] = {
      {"print Matrix(2, 3)\n", "0. 0. 0. \n0. 0. 0. \n", nullptr},
      {"print Matrix(2, 3, 1.5)\n", "1.5 1.5 1.5 \n1.5 1.5 1.5 \n", nullptr},
      {"print Matrix(2)\n", "1. 0. \n0. 1. \n", nullptr},
      {"print Matrix(3, {1., 2., 3.})\n", "1. 0. 0. \n0. 2. 0. \n0. 0. 3. \n", nullptr},
      {"print Matrix(2, {1., 2., 3.})\n", "1. 2. 3. \n1. 2. 3. \n", nullptr},
      {"print Matrix({1., 2., 3., 4., 5., 6.}, 2)\n", "1. 2. \n3. 4. \n5. 6. \n", nullptr},
      {"print Matrix({1., 2., 3., 4., 5., 6.}, -2)\n", "1. 3. 5. \n2. 4. 6. \n", nullptr},
      {"print Matrix({1., 2., 3., 4., 5., 6.}, 4)\n", "",
       "[3828] Matrx(R i): non-matching dimension [4] and vector size [6]"},
      {"print Matrix({1., 2.}, 0)\n", "", wrong},
      {"print Matrix({1., 2.})\n", "1. 2. \n", nullptr},
      {"print Matrix(M_sq)\n", "1. 2. \n3. 4. \n", nullptr},
      {"print Matrix({1., 2.} {3., 4.})\n", "3. 4. \n6. 8. \n", nullptr},
      // Bounds outside the matrix: first 1, last the count.
      {"print Matrix(M_rect 0 0 2 0)\n", "2. 3. \n5. 6. \n", nullptr},
      {"print Matrix(M_rect 9 1 0 9)\n", "1. 2. 3. \n", nullptr},
      {"print Nof(Matrix(M_rect 2 1 1 1))\n", "0 \n", nullptr},
      {"print Matrix(M_sq left)\n", "1. 3. \n3. 4. \n", nullptr},
      {"print Matrix(M_sq right)\n", "1. 2. \n2. 4. \n", nullptr},
      {"print Matrix(M_sq simple)\n", "", "[1519] unknown option simple in Matrix(M_sq simple)"},
      // Later triples overwrite; triples outside imax x jmax are left out.
      {"print Matrix({1, 2, 1} {2, 1, 2} {5., 7., 9.})\n", "0. 9. \n7. 0. \n", nullptr},
      {"print Matrix({1, 2} {2, 1} {5., 7.} 1 1)\n", "0. \n", nullptr},
      {"print Matrix({1, 2} {2} {5., 7.})\n", "", wrong},
      {"print Matrix(0, 3)\n", "", wrong},
      {"print Matrix(M_rect left)\n", "", wrong},
      {"print Matrix(energy)\n", "", wrong},
      {"print Matrix(\"AC\")\n", "", wrong},
      {"print Matrix(comp_matrix \"Ac\")\n", "", wrong},
      {"print Matrix(comp_matrix \"\")\n", "", wrong},
      {"print Matrix(a_t. \"x\")\n", "", wrong},
      {"print Matrix(a_t. a_t. a_t.)\n", "", wrong},
      {"print Matrix(boundary)\n", "", "[1520] boundary is not calculated in function Matrix(boundary)"},
      // Rows from a parray of real vectors.
      {"print Matrix(Parray(M_rect))\n", "1. 2. 3. \n4. 5. 6. \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// The deprecated histogram: a point's row from its y cell, its column from
// its x cell, each cut to the other axis's count; the ruler in R_out.
TEST_F(MatrixFunctionTest, Histogram) {
  run("M_h = Matrix({1., 1.5, 3.9} {0.5, 0.5, 2.5} {0., 4., 0., 3., 1., 1.})\n");
  ASSERT_EQ(reported, "");
  const S_VAMT* h = result("M_h");
  ASSERT_TRUE(h && h->rows == 4 && h->cols == 3);
  EXPECT_EQ(h->mt[0][1], 2);
  EXPECT_EQ(h->mt[2][2], 1);
  run("print R_out\n");
  EXPECT_EQ(printed, "0. 4. 0. 3. 1. 1. \n");
  const Script scripts[] = {
      {"print Matrix({1.} {1., 2.} {0., 1., 0., 1.})\n", "",
       "[1521] Matrix(X,Y,Ruler): X and Y must have the same length"},
      {"print Matrix({1.} {1.} {0., 1., 0.})\n", "", "[1522] wrong ruler size 3."},
      {"print Matrix({1.} {1.} {1., 0., 0., 1.})\n", "", "[1523] wrong range argument."},
      {"print Matrix({1.} {1.} {0., 1., 0., 1., 0., 1.})\n", "", "[1524]  wrong cell increment."},
  };
  CHECK_SCRIPTS(scripts);
}

// Numeric columns of a table: by default every integer and real column in
// table order; by name, a text column is refused and a missing one named.
TEST_F(MatrixFunctionTest, TableColumns) {
  ASSERT_TRUE(csvTable("tm", "a,name,b\n1,x,0.5\n2,y,1.5\n"));
  const Script scripts[] = {
      {"print Matrix(tm)\n", "1. 0.5 \n2. 1.5 \n", nullptr},
      {"print Matrix(tm {\"b\"})\n", "0.5 \n1.5 \n", nullptr},
      {"print Matrix(tm {\"name\"})\n", "", "[3999] column name is not numerical."},
      {"print Matrix(tm {\"zz\"})\n", "", "[3998] column 'zz' not found in tm."},
  };
  CHECK_SCRIPTS(scripts);
}

// The elastic network of two consecutive atoms of one molecule: the
// spring 350 along their unit vector u, 350 u u^T on the diagonal blocks
// and its negative off them, so every row sums to 0. The forms of the
// stack and of internal-coordinate objects refuse other objects and an
// empty stack.
TEST_F(MatrixFunctionTest, ElasticNetworkAndStack) {
  const Script refusals[] = {
      {"print Matrix(a_t. energy)\n", "", "[2765] Current object is NOT a true VEK-object"},
  };
  CHECK_SCRIPTS(refusals);
  S_OB* ob = seltree::addObject("k", 0, {seltree::Mol{"m", {seltree::Res{"res", 1, {"c1", "c2"}}}}});
  S_AT* a = obFirstAtom(ob);
  a->x = a->y = a->z = 0;
  a->next->x = 3, a->next->y = 4, a->next->z = 0;
  run("M_e = Matrix(a_k. energy)\n");
  ASSERT_EQ(reported, "");
  const S_VAMT* e = result("M_e");
  ASSERT_TRUE(e && e->rows == 6 && e->cols == 6);
  const double u[3] = {-0.6, -0.8, 0};
  for (int p = 0; p < 3; p++)
    for (int q = 0; q < 3; q++) {
      EXPECT_NEAR(e->mt[p][q], 350 * u[p] * u[q], 1e-4);
      EXPECT_NEAR(e->mt[3 + p][3 + q], 350 * u[p] * u[q], 1e-4);
      EXPECT_NEAR(e->mt[p][3 + q], -350 * u[p] * u[q], 1e-4);
      EXPECT_NEAR(e->mt[3 + p][q], -350 * u[p] * u[q], 1e-4);
    }
  for (int i = 0; i < 6; i++) {
    double sum = 0;
    for (int j = 0; j < 6; j++) sum += e->mt[i][j];
    EXPECT_NEAR(sum, 0, 1e-4) << "row " << i;
  }
  const Script scripts[] = {
      {"print Matrix(stack)\n", "", "[2742] sorry, the stack is empty"},
  };
  CHECK_SCRIPTS(scripts);
}

// The comparison matrix for a letter string: its block in the string's
// order.
TEST_F(MatrixFunctionTest, ComparisonMatrixBlock) {
  setLogical("l_info", 0);
  run("read comp_matrix\nM_c = Matrix(comp_matrix \"CA\")\n");
  ASSERT_EQ(reported, "");
  const S_VAMT* c = result("M_c");
  ASSERT_TRUE(c && c->rows == 2 && c->cols == 2 && sh->ncmmt > 0);
  EXPECT_EQ(c->mt[0][0], sh->cmmt[0]->m[2][2]);
  EXPECT_EQ(c->mt[0][1], sh->cmmt[0]->m[2][0]);
  EXPECT_EQ(c->mt[1][1], sh->cmmt[0]->m[0][0]);
}

}  // namespace fmatrix_test
