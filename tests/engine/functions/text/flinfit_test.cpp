// Tests of LinearFit through the command loop: exact lines, degenerate
// spreads, weighted fits (expected values from the normal equations, as a
// weighted polynomial fit gives them), residuals in R_out, messages.
#include <gtest/gtest.h>

#include "tests/engine/testscript.h"

namespace flinfit_test {

using testscript::Script;
using testscript::ScriptTest;

class LinearFitTest : public ScriptTest {};

TEST_F(LinearFitTest, Fits) {
  const Script scripts[] = {
      {"print LinearFit({0. 1. 2. 3.} {1. 3. 5. 7.}) R_out\n", "2. 1. 0. 1. 0. 0. 0. 0. \n", nullptr},
      // One point and equal x: no slope, the mean, correlation 9.
      {"print LinearFit({4.} {5.}) R_out\n", "0. 5. 0. 9. 0. \n", nullptr},
      {"print LinearFit({2. 2. 2.} {1. 2. 6.})\n", "0. 3. 2.160247 9. \n", nullptr},
      // slope 1.742857, intercept 1.2 (least squares of these four points).
      {"print LinearFit({0. 1. 2. 4.} {1. 3. 5. 8.}) R_out\n",
       "1.742857 1.2 0.20702 0.996791 -0.2 0.057143 0.314286 -0.171429 \n", nullptr},
      // Weights 1/s^2: slope 1.71123, intercept 1.203209; residuals over s.
      {"print LinearFit({0. 1. 2. 4.} {1. 3. 5. 8.} {1. 2. 1. 0.5}) R_out\n",
       "1.71123 1.203209 0.175505 0.997722 -0.203209 0.042781 0.374332 -0.096257 \n", nullptr},
      // A fit of another length replaces the residuals.
      {"print LinearFit({0. 1. 2.} {1. 3. 5.}) Nof(R_out) LinearFit({0. 1.} {1. 3.}) Nof(R_out)\n",
       "2. 1. 0. 1. 3 2. 1. 0. 1. 2 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(LinearFitTest, Messages) {
  const Script scripts[] = {
      // A zero error is named and the fit still answers.
      {"sig = {1. 0. 1. 1.}\nprint Nof(LinearFit({0. 1. 2. 3.} {1. 3. 5. 7.} sig))\n", "4 \n",
       "[1505]  LinearFit(X Y W): zero weight sig[1] (in the 3rd rarray -- errors)"},
      {"print Nof(LinearFit({0. 1. 2. 3.} {1. 3. 5. 7.} {1. 0. 1. 1.}))\n", "4 \n",
       "[1505]  LinearFit(X Y W): zero weight w[1] (in the 3rd rarray -- errors)"},
      {"print LinearFit({0. 1. 2.} {1. 3. 5. 7.})\n", "",
       "[1499] LinearFit(R R): different number of elements in two arrays: 3 != 4"},
      {"print LinearFit({0. 1.} {1. 3. 5.} {1. 1.})\n", "",
       "[1502] LinearFit(X Y W): different number of elements in arrays: 2 != 3"},
      {"print LinearFit({0. 1.} {1. 3.} {1. 1. 1.})\n", "",
       "[1503] LinearFit(X Y W): different number of elements in the 3rd array (errors): 3 != 2"},
      {"print LinearFit({1 2} {1. 2.})\n", "", "wrong arguments. Syntax:\n LinearFit( <R_X> <R_Y> [<R_weights>] )"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace flinfit_test
