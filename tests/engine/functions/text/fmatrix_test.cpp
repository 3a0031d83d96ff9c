// Tests of the function Matrix: the residue contact form with one and two
// selections on a three-residue object built in code, and the answers of
// the other forms (not supported here) and of arguments that fit no form.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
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

// The forms of numbers, arrays, matrices, alignments, keywords, graphics
// and stacks are not supported here; arguments that fit no form, or a form
// whose condition fails, get [1525] with the syntax.
TEST_F(MatrixFunctionTest, OtherForms) {
  const char* const unsupported = "[2796] not supported in this configuration";
  const char* const wrong = "[1525] wrong arguments in function Matrix\n Syntax:\n Matrix( <n> [<R_diagonal>] )";
  const Script scripts[] = {
      {"print Matrix(3)\n", "", unsupported},
      {"print Matrix(2, 3)\n", "", unsupported},
      {"print Matrix(2, 3, 1.5)\n", "", unsupported},
      {"print Matrix(3, {1., 2., 3.})\n", "", unsupported},
      {"print Matrix({1., 2., 3., 4.}, 2)\n", "", unsupported},
      {"print Matrix({1., 2.})\n", "", unsupported},
      {"print Matrix({1., 2.} {3., 4.})\n", "", unsupported},
      {"print Matrix(M_sq)\n", "", unsupported},
      {"print Matrix(M_sq 1 2 1 2)\n", "", unsupported},
      {"print Matrix(M_sq left)\n", "", unsupported},
      {"print Matrix(comp_matrix \"AC\")\n", "", unsupported},
      {"print Matrix(boundary)\n", "", unsupported},
      {"print Matrix(stack)\n", "", unsupported},
      {"print Matrix(a_t. energy)\n", "", unsupported},
      {"print Matrix(0, 3)\n", "", wrong},
      {"print Matrix(M_rect left)\n", "", wrong},
      {"print Matrix(energy)\n", "", wrong},
      {"print Matrix(\"AC\")\n", "", wrong},
      {"print Matrix(a_t. \"x\")\n", "", wrong},
      {"print Matrix(a_t. a_t. a_t.)\n", "", wrong},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fmatrix_test
