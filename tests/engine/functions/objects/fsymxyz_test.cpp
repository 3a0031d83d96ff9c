// The symmetry form of Xyz through the command loop: operators of P212121
// and P21 applied to rows in Cartesian and fractional coordinates, with and
// without keeping the reference's image in its cell, the cell's angles in
// degrees, and the refusals.
#include <gtest/gtest.h>

#include "tests/engine/testscript.h"

namespace fsymxyz_test {

using testscript::Script;
using testscript::ScriptTest;

class SymmetryXyzTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
  }
};

// (10, 12, 14) in the 50 x 60 x 70 cell is fractional (0.2, 0.2, 0.2); the
// second operator of P212121, (-x+1/2, -y, z+1/2), sends it to (0.3, -0.2,
// 0.7), one cell down in y unless the image is kept in the reference's cell.
TEST_F(SymmetryXyzTest, OperatorsOnRows) {
  const Script scripts[] = {
      {"print Xyz(Xyz({10. 12. 14.}) 1 \"P212121\" {50. 60. 70.})\n", "10. 12. 14. \n", nullptr},
      {"print Xyz(Xyz({10. 12. 14.}) 0 \"P212121\" {50. 60. 70.})\n", "10. 12. 14. \n", nullptr},
      {"print Xyz(Xyz({10. 12. 14.}) 2 \"P212121\" {50. 60. 70.})\n", "15. -12. 49. \n", nullptr},
      {"print Xyz(Xyz({10. 12. 14.}) 2 \"P 21 21 21\" {50. 60. 70. 90. 90. 90.} translate)\n", "15. 48. 49. \n",
       nullptr},
      {"print Xyz(Xyz({10. 12. 14.  10. 12. 24.}) 2 \"P212121\" {50. 60. 70. 90. 90. 90. 10. 12. 14.})\n",
       "15. 48. 49. \n15. 48. 59. \n", nullptr},
      // Fractional rows: (0.25, 0.5, 0.75) to (0.25, -0.5, 1.25).
      {"print Xyz(Xyz({0.25 0.5 0.75}) 2 \"P212121\" {50. 60. 70.} cell)\n", "0.25 -0.5 1.25 \n", nullptr},
      // P21 (-x, y+1/2, -z) on the tip of c with beta 120 degrees: c is
      // (-5, 0, 8.66); its image -c + b/2 is (5, 5, -8.66).
      {"m = Xyz(Xyz(Xyz({0. 0. 1.}) {10. 10. 10. 90. 120. 90.} cell) 2 \"P21\" {10. 10. 10. 90. 120. 90.})\n"
       "printf \"%.3f %.3f %.3f\\n\" m[1,1] m[1,2] m[1,3]\n",
       "5.000 5.000 -8.660\n", nullptr},
      {"print Xyz(Xyz({1. 2. 3.}) 1 \"xyz\" {10. 10. 10.})\n", "",
       " Xyz(M i_trans s_group R_cell): can not find symmetry group xyz\n Syntax:\n Xyz("},
      {"print Xyz(Xyz({1. 2. 3.}) 1 \"P1\" {10. 10. 10. 90. 90. 0.})\n", "",
       "[3830] 3 crystallographic axes in plane"},
      {"print Xyz(Xyz({1. 2. 3.}) 1 \"P1\" {10. 10. 10.} reverse)\n", "", " Syntax:\n Xyz( [<as_|grob_|chem_>] )"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fsymxyz_test
