// Rot and Augment through the command loop: rotation matrices of
// transformation vectors and axes, the transformation of a rotation about
// an axis through a point, the homogeneous forms of 12-vectors, cells,
// points and coordinate matrices, and the message chain of each form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/functions/objects/valuefixture.h"

namespace frot_test {

using testscript::Script;

// The general syntax message, expected after the specific one in several scripts of RotMessages
// and absent in the three-argument form.
const char* const kRotWrong = "[1582] wrong arguments in function Rot. Syntax:\n  Rot( <R_12transformation> ) => M_3x3";

class RotTest : public valuefixture::ValueTest {
protected:
  // Evaluates expr through the fixture and compares it row by row. The row count is asserted
  // first, so got[i] is never read past its end; a failed assert leaves only this helper, and the
  // calling test goes on to its next line.
  void expectRows(const std::string& expr, const std::vector<std::vector<double>>& want, double tolerance) {
    const auto got = rows(expr);
    ASSERT_EQ(got.size(), want.size()) << expr;
    for (size_t i = 0; i < got.size(); i++) expectNear(got[i], want[i], tolerance, expr);
  }
};

TEST_F(RotTest, RotationMatrices) {
  expectRows("Rot({1. 0. 0. 0. 0. 1. 0. 0. 0. 0. 1. 0.})", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0);
  // The 12-vector holds three rows of four numbers with the translation last in each, so 4, 8 and
  // 12 are dropped.
  expectRows("Rot({1. 2. 3. 4. 5. 6. 7. 8. 9. 10. 11. 12.})", {{1, 2, 3}, {5, 6, 7}, {9, 10, 11}}, 0);
  // A quarter turn about z takes x to y, hence the first column 0, 1, 0.
  expectRows("Rot({0. 0. 1.} 90.)", {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, 1e-6);
  // The axis is normalised.
  expectRows("Rot({0. 0. 5.} 90.)", {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, 1e-6);
  expectRows("Rot({1. 0. 0.} 180.)", {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, 1e-6);
}

// In the first case R takes p = (1, 0, 0) to (-1, 0, 0), so t = (2, 0, 0), and the 2 is the fourth
// number of the first row.
TEST_F(RotTest, RotationAboutAnAxisThroughAPoint) {
  // The point stays: t = p - R p.
  expectNear(reals("Rot({1. 0. 0.} {0. 0. 1.} 180.)"), {-1, 0, 0, 2, 0, -1, 0, 0, 0, 0, 1, 0}, 1e-9, "180 about z");
  // An oblique axis of length other than 1, with a pivot off the origin.
  const std::vector<double> t = reals("Rot({1. 2. 3.} {1. 1. 0.} 30.)");
  ASSERT_EQ(t.size(), 12u);
  const double p[3] = {1, 2, 3};
  // Row i is t[4i] to t[4i+3], its translation last; applied to p, it must give back p[i].
  for (int i = 0; i < 3; i++)
    EXPECT_NEAR(t[4 * i] * p[0] + t[4 * i + 1] * p[1] + t[4 * i + 2] * p[2] + t[4 * i + 3], p[i], 1e-9) << i;
}

TEST_F(RotTest, RotMessages) {
  const std::string twice = std::string("[1576] 2 R_12transformation vectors provided instead of only ONE.");
  // An entry names one expected message, so a command that reports several is repeated: the 24
  // numbers, two 12-vectors, are checked for 1576, 1577 and 1582.
  const Script scripts[] = {
      {"print Rot({1. 0. 0. 0. 0. 1. 0. 0. 0. 0. 1. 0. 1. 0. 0. 0. 0. 1. 0. 0. 0. 0. 1. 0.})\n", "", twice.c_str()},
      {"print Rot({1. 0. 0. 0. 0. 1. 0. 0. 0. 0. 1. 0. 1. 0. 0. 0. 0. 1. 0. 0. 0. 0. 1. 0.})\n", "",
       "[1577] Wrong dimension of the transformation vector.\n Rot(R_12) returns 3x3 rotation matrix."},
      {"print Rot({1. 0. 0. 0. 0. 1. 0. 0. 0. 0. 1. 0. 1. 0. 0. 0. 0. 1. 0. 0. 0. 0. 1. 0.})\n", "", kRotWrong},
      {"print Rot({1. 2. 3. 4.})\n", "", "[1577] Wrong dimension"},
      {"print Rot({1. 2.} 90.)\n", "", "[1578] Rot(R_VEC,r_ANG) generates rotation matrix"},
      {"print Rot({0. 0. 0.} 90.)\n", "", "[1579] rotation axis undefined in Rot(): it has zero length"},
      {"print Rot({0. 0. 0.} 90.)\n", "", kRotWrong},
      {"print Rot({1. 0.} {0. 0. 1.} 90.)\n", "", "[1580] Rot(R_3pivot,R_3direction,r_angle) generates R_12"},
      {"print Rot(\"x\")\n", "", kRotWrong},
  };
  CHECK_SCRIPTS(scripts);
  // Form 3 has its own message alone.
  run("print Rot({1. 0. 0.} {0. 0. 0.} 90.)\n");
  EXPECT_NE(reported.find("[1581] rotation axis undefined in Rot(): it has zero length"), std::string::npos);
  // The two-argument form, by contrast, reports 1582 as well as 1579 for a zero axis.
  EXPECT_EQ(reported.find("[1582]"), std::string::npos) << reported;
  run("print Rot({1. 2. 3. 4.})\n");
  // Four numbers do not fill even one 12-vector, so the message that counts vectors must stay out.
  EXPECT_EQ(reported.find("[1576]"), std::string::npos) << reported;
}

TEST_F(RotTest, AugmentedForms) {
  expectRows("Augment({1. 2. 3. 4. 5. 6. 7. 8. 9. 10. 11. 12.})",
             {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {0, 0, 0, 1}}, 0);
  // cos 90 by the engine's conversion factor is about 2.65e-14.
  const auto cell = rows("Augment({10. 10. 10. 90. 90. 90.})");
  ASSERT_EQ(cell.size(), 4u);
  // Edge length 10 times that cosine; the tolerance is narrow enough that an exact 0 would fail.
  EXPECT_NEAR(cell[0][1], 2.65e-13, 0.01e-13);
  EXPECT_NEAR(cell[0][2], 2.65e-13, 0.01e-13);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(cell[i][i], 10, 1e-5);
  EXPECT_EQ(cell[3], (std::vector<double>{0, 0, 0, 1}));
  expectNear(reals("Augment({1. 2. 3.})"), {1, 2, 3, 1}, 0, "point");
  matrix("xyz", 2, 3, {1, 2, 3, 4, 5, 6});
  // Each row is a point and gains a trailing 1, so 2x3 becomes 2x4 with no row added.
  expectRows("Augment(xyz)", {{1, 2, 3, 1}, {4, 5, 6, 1}}, 0);
  matrix("r3", 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  // The translation has two numbers, and the third row gets 0.
  expectRows("Augment(r3 {5. 6.})", {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 0);
}

TEST_F(RotTest, AugmentMessages) {
  // Four columns fit neither the 3-column points nor the 3x3 rotation accepted above.
  matrix("wide", 2, 4, {1, 2, 3, 4, 5, 6, 7, 8});
  // With gamma 0 the first two axes are parallel, so the three span no volume.
  const Script scripts[] = {
      {"print Augment({10. 10. 10. 90. 90. 0.})\n", "", "[1410] 3 crystallographic axes in plane in function Augment"},
      {"print Augment({10. 10. 10. 0. 0. 0.})\n", "", "[1410] 3 crystallographic axes in plane in function Augment"},
      {"print Augment({1. 2.})\n", "", "[1411] transformation 12-vector => augmented 4x4 matrix or R_3 => R_4"},
      {"print Augment(wide)\n", "", "[1412] wrong arguments in function Augment.  retunrs 4 by 4"},
      {"print Augment(wide {1. 2. 3.})\n", "", "[1412] wrong arguments in function Augment."},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace frot_test
