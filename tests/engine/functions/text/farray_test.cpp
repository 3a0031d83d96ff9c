// Tests of Rarray, Array and Vector through the command loop: counts,
// ranges and rulers, bit strings, conversions with qualifiers, matrix
// parts, reversal and the vector forms.
#include <gtest/gtest.h>

#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace farray_test {

using testscript::Script;
using testscript::ScriptTest;

class ArrayBuildTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    matrix("m3", 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_NE(csvTable("ar", "v,w\n5,a\n5,b\n7,c\n"), nullptr);
    matrix("m4", 4, 4, {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 1, 2, 3, 1});
  }
};

TEST_F(ArrayBuildTest, Rarray) {
  const Script scripts[] = {
      {"print Nof(Rarray()) Rarray(2) Rarray(2 7.)\n", "0 0. 0. 7. 7. \n", nullptr},
      {"print Rarray(3 0. 1.)\n", "0. 0.5 1. \n", nullptr},
      {"print Rarray(1 0. 1.) Nof(Rarray(0 0. 1.))\n", "0.5 0 \n", nullptr},
      // The ruler stops short of `to` when the step does not divide it.
      {"print Rarray(0. 1. 0.3)\n", "0. 0.3 0.6 0.9 \n", nullptr},
      {"print Rarray(10. 1. 0.)\n", "10. 9. 8. 7. 6. 5. 4. 3. 2. 1. \n", nullptr},
      {"print Rarray(0. 1. -1.)\n", "", "[1563] wrong arguments. Syntax:\n Rarray( [<i_n>=0"},
      // A step so small that the ruler would not fit is refused, not made.
      {"print Rarray(0. 1. 1e-12)\n", "", "[1563] wrong arguments."},
      {"print Rarray(\"_A_ b-\" translate)\n", "0. 1. 0. 0. 1. 0. \n", nullptr},
      {"print Rarray(\"_A_\" exact)\n", "", "[1563] wrong arguments."},
      {"print Rarray({3,-4}) Rarray({\"a\",\"b\",\"a\"} \"a\")\n", "3. -4. 1. 0. 1. \n", nullptr},
      {"print Tostring(Rarray({\"1.5\",\" <2 \",\"ND\"}))\n", "1.5 <2. ND \n", nullptr},
      {"print Rarray({\"1.5\",\" <2 \",\"x\"})\n", "",
       "[1556] element #3 (\"x\") of the sarray may not be converted to a real in function Rarray(S_)"},
      // The qualifier travels with its value.
      {"print Tostring(Rarray(Rarray({\"<1\",\"2\",\"3\"}) reverse))\n", "3. 2. <1. \n", nullptr},
      {"print Rarray(m3) Rarray(m3 2)\n", "1. 2. 3. 4. 5. 6. 7. 8. 9. 1. 4. 7. 2. 5. 8. 3. 6. 9. \n", nullptr},
      {"print Rarray(m3 6) Rarray(m3 7) Rarray(m3 5)\n", "2. 3. 6. 4. 7. 8. 1. 5. 9. \n", nullptr},
      {"print Rarray(m3 3) Rarray(m3 4)\n", "1. 2. 3. 5. 6. 9. 1. 4. 5. 7. 8. 9. \n", nullptr},
      {"print Rarray(m3 8)\n", "", "[1563] wrong arguments."},
      {"print Rarray(m3 {3,1,2})\n", "3. 4. 8. \n", nullptr},
      {"print Rarray(m3 {3,4,2})\n", "", " iarray contains index 4 out range 1:3 at position 2"},
      {"print Rarray(m3 {1,2})\n", "", " different matrix and iarray dimensions 3 != 2"},
  };
  CHECK_SCRIPTS(scripts);
}

// Conservation per column of an alignment of two sequences, and the
// residue comparison scores of two sequences of one length.
TEST_F(ArrayBuildTest, AlignmentsAndSequences) {
  testshell::writeFile(home + "/two.fa", ">s1\nACDEW\n>s2\nACDEF\n>s3\nAC\n");
  run(("read comp_matrix\nread sequence \"" + home + "/two.fa\"\nalign s1 s2 name=\"p\"\n").c_str());
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      // Simple conservation: the square root of the share of equal pairs.
      {"print Rarray(p simple)\n", "1. 1. 1. 1. 0. \n", nullptr},
      // Exact: the matrix values, those of the residue scores.
      {"print Rarray(p exact) == Rarray(s1 s2)\n", "yes \n", nullptr},
      // Normalised by the diagonals: 1 wherever the letters agree.
      {"R = Rarray(p)\nprint R[1] R[4] R[5] < 1.\n", "1. 1. yes \n", nullptr},
      {"print Rarray(s1 s3)\n", "", "sequences should have equal length"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ArrayBuildTest, ArrayAndVector) {
  const Script scripts[] = {
      {"print Nof(Array()) Nof(Array(2)) Nof(Array(-1))\n", "0 2 0 \n", nullptr},
      // One collection per row of the table's row selection.
      {"q = Array(ar)\nprint Nof(q) q[3]\n", "3 {\n \"v\": 7,\n \"w\": \"c\"\n} \n", nullptr},
      {"print Nof(Array(Unique(ar \"v\")))\n", "2 \n", nullptr},
      {"print Array(\"x\")\n", "", "[3941] wrong arguments. Syntax:\n  Array( [ <i_numberOfElements> (0)] )"},
      {"print Vector({1. 0. 0.} {0. 1. 0.}) Vector({0. 0. 2.} {0. 3. 0.})\n", "0. 0. 1. -6. 0. 0. \n", nullptr},
      {"print Vector({1. 0. 0. 0.} {0. 1. 0. 0.})\n", "", "Syntax:\n  Vector(<R_3xyz1>,<R_3xyz2>)"},
      // The translation column less the rotated point of the fourth row.
      {"print Vector(m4)\n", "1. 0. 0. 4. 0. 1. 0. 4. 0. 0. 1. 4. \n", nullptr},
      {"print Vector(m3)\n", "",
       "[1751] 4x4 matrix is converted to transformation vector only in function NumVector(M)"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace farray_test
