// Tests of Norm and Normalize through the command loop: the five norms by
// any-case name against the sample statistics, scaling, re-centring,
// interval mapping, matrices and real-vector parrays.
#include <gtest/gtest.h>

#include "tests/engine/testscript.h"

namespace fnorm_test {

using testscript::Script;
using testscript::ScriptTest;

class NormTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    matrix("m", 2, 2, {1, 3, 5, 9});
    matrix("evenm", 1, 2, {4, 4});
  }
};

// Expected values from the python statistics module (sample deviation).
TEST_F(NormTest, Norm) {
  const Script scripts[] = {
      {"print Norm({3. 4.} \"l2\") Norm({3. 4.} \"L1\") Norm({3. 4.} \"linf\") Norm({3. 4.} \"range\")\n",
       "5. 7. 4. 1. \n", nullptr},
      {"print Norm({3. 4.} \"rmsd\") Norm({3. 4.} \"Euclidean\") Norm({3. 4.} \"Manhattan\")\n",
       "0.707107 5. 7. \n", nullptr},
      {"print Norm({1.,-2.,2.,0.5} \"rmsd\") Norm({1.,-2.,2.,0.5} \"cityblock\") Norm({5.} \"rmsd\")\n",
       "1.701715 5.5 0. \n", nullptr},
      // An unknown name is reported, and the call goes on with 0.
      {"print Norm({3. 4.} \"l3\")\n", "0. \n", "wrong norm type"},
      {"p = Toreal(Parray(iarray {\"3 4\" \"0 0\" \"1 1 1 1\"}))\nprint Norm(p \"l2\") Norm(p \"linf\")\n",
       "5. 0. 2. 4. 0. 1. \n", nullptr},
      {"p = Toreal(Parray(iarray {\"3 4\"}))\nprint Norm(p \"l3\")\n", "", "wrong norm type.\n"},
      {"print Norm(\"l2\")\n", "", "[4045] wrong arguments. Syntax:\n Norm( <R>,"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(NormTest, Normalize) {
  const Script scripts[] = {
      {"print Normalize({3. 4.}) Normalize({3. 4.} \"l1\")\n", "0.6 0.8 0.428571 0.571429 \n", nullptr},
      {"print Normalize({3. 4.} \"range\") Normalize({3. 4.} \"range\" 0.)\n", "3. 4. -0.5 0.5 \n", nullptr},
      {"print Normalize({1.,-2.,2.,0.5} \"rmsd\" 0.)\n", "0.367277 -1.395651 0.954919 0.073455 \n", nullptr},
      {"print Normalize({1.,-2.,2.,0.5} \"linf\") Normalize({5.} \"rmsd\") Normalize({0. 0.})\n",
       "0.5 -1. 1. 0.25 5. 0. 0. \n", nullptr},
      {"print Normalize({3. 4.} \"l3\")\n", "", "wrong norm type"},
      {"print Normalize({2. 4. 6.} 2. 6.)\n", "0. 0.5 1. \n", nullptr},
      {"print Normalize({2. 4. 6.} 1. 1.)\n", "", "[1732] zero range for normalization"},
      {"print Tostring(Normalize(Toreal({\"<2\",\"4\"}) 2. 6.))\n", "<0. 0.5 \n", nullptr},
      {"print Rarray(Normalize(m))\n", "0. 0.25 0.5 1. \n", nullptr},
      {"print Normalize(evenm)\n", "", "[1734] min = max in function Norm( Matrix )"},
      // Each vector in its own copy; the zero vector keeps factor 1 and the
      // argument is unchanged.
      {"p = Toreal(Parray(iarray {\"3 4\" \"0 0\"}))\nq = Normalize(p \"l1\")\nprint Norm(q \"l1\") Norm(p \"l1\")\n",
       "1. 0. 7. 0. \n", nullptr},
      {"print Normalize(\"l2\")\n", "", " wrong arguments. Syntax:\n Normalize( <R>,"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fnorm_test
