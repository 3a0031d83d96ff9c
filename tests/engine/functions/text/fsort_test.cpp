// Tests of Sort and Shuffle through the command loop: numeric, byte-wise
// and reverse orders, NaNs last, plain results from qualified arrays, and
// the permutations under a fixed seed.
#include <gtest/gtest.h>

#include "engine/util/random.h"
#include "tests/engine/testscript.h"

namespace fsort_test {

using testscript::Script;
using testscript::ScriptTest;

class SortTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    seedRandom(12345);
  }
};

TEST_F(SortTest, Sort) {
  const Script scripts[] = {
      {"print Sort({3,-1,2}) Sort({3,-1,2} reverse)\n", "-1 2 3 3 2 -1 \n", nullptr},
      // A difference beyond 32 bits must not flip the order.
      {"print Sort({2147483647,-2147483648,0})\n", "-2147483648 0 2147483647 \n", nullptr},
      {"print Sort({\"b\",\"B\",\"a\"}) Sort({\"b\",\"B\",\"a\"} reverse)\n", "B a b b a B \n", nullptr},
      {"print Tostring(Sort(Toreal({\"<3\",\"1\"})))\n", "1. 3. \n", nullptr},
      {"print Sort(Rarray({\"3\",\"nan\",\"1\",\"nan\",\"2\"})) Sort(Rarray({\"3\",\"nan\",\"1\"}) reverse)\n",
       "1. 2. 3. nan. nan. 3. 1. nan. \n", nullptr},
      {"print Nof(Sort(Rarray(0)))\n", "0 \n", nullptr},
      {"print Sort(yes)\n", "", "[3941] wrong arguments. Syntax:\n Sort( <I|R|S>  [reverse] )"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SortTest, Shuffle) {
  const Script scripts[] = {
      {"print Shuffle({1,2,3,4,5,6,7,8,9,10})\n", "5 8 9 10 4 6 1 2 3 7 \n", nullptr},
      {"print Shuffle({5}) Shuffle({2.5}) Shuffle(\"\") Nof(Shuffle(\"x\" -1)) Nof(Shuffle(\"abc\" 3))\n",
       "5 2.5  0 3 \n", nullptr},
      {"print Shuffle(Rarray(0))\n", "", "wrong arguments. Syntax:\n Shuffle(R|I|S)"},
      {"print Shuffle(yes)\n", "", "wrong function arguments. Syntax:\n Shuffle(R|I|S)"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fsort_test
