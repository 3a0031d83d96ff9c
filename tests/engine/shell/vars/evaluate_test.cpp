// Tests of the in-place evaluation of command lines through the command
// loop: precedence by operator code, binary before unary readings, signs,
// parentheses, calls of function macros and built-in functions, indexed
// assignment targets, the final check and the per-line counters.
#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/optable.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace evaluate_test {

using testscript::Script;
using testscript::ScriptTest;

class EvaluateTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
};

TEST_F(EvaluateTest, PrecedenceIsTheOperatorCode) {
  const Script scripts[] = {
      // "/" binds tighter than "*": 2*(3/4).
      {"print 2*3/4\n", "0 \n", nullptr},
      {"print 2*3-1\n", "5 \n", nullptr},
      {"print 8-2-1\n", "5 \n", nullptr},
      {"print 1+2*3\n", "7 \n", nullptr},
      {"print 1-2*3\n", "-5 \n", nullptr},
      // "-" binds tighter than "+".
      {"print 1+2-3\n", "0 \n", nullptr},
      {"print 12/2/3\n", "2 \n", nullptr},
      {"print 1 + 2 == 3 & 2 < 1\n", "no \n", nullptr},
      {"print 1 + 2 == 3 | 2 < 1\n", "yes \n", nullptr},
      // print a+1 b*2 reaches the command as three words.
      {"x = 4\nprint x+1 x*2 x\n", "5 8 4 \n", nullptr},
      {"x = 2 + 3\nprint x\n", "5 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(EvaluateTest, SignsAreBinaryWhereverAdmitted) {
  const Script scripts[] = {
      {"print 3 -1\n", "2 \n", nullptr},
      {"print 2 - -1\n", "3 \n", nullptr},
      {"print -1\n", "-1 \n", nullptr},
      {"print -7/2\n", "-3 \n", nullptr},
      {"print 2*-3\n", "-6 \n", nullptr},
      {"print +4 - +1\n", "3 \n", nullptr},
      {"n = 5\nprint -n\nprint n*-1\n", "-5 \n-5 \n", nullptr},
      // Two values with a sign between them are a difference.
      {"n = 5\nprint 1 -n\n", "-4 \n", nullptr},
      {"print -2.5\n", "-2.5 \n", nullptr},
      {"print {1,-2}\n", "1 -2 \n", nullptr},
      {"print !yes !no\n", "no yes \n", nullptr},
      {"print !(1 == 1)\n", "no \n", nullptr},
      // A sign before a kind it does not apply to stays and is refused.
      {"print -\"a\"\n", "", "[2139] wrong syntax in print -\"a\""},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(EvaluateTest, ParenthesesAroundOneValue) {
  const Script scripts[] = {
      {"print (5)\n", "5 \n", nullptr},
      {"print ((5))\n", "5 \n", nullptr},
      {"print (2+3)*2\n", "10 \n", nullptr},
      {"print 12/(2*3)\n", "2 \n", nullptr},
      {"print -(2+3)\n", "-5 \n", nullptr},
      // Brackets around more than one value are no expression.
      {"print ( 1 2 )\n", "", "[2139] wrong syntax in print ( 1 2 )"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(EvaluateTest, FunctionMacrosRunInsideTheExpression) {
  run("function sq i_x\nreturn i_x*i_x\nendfunction\n");
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      {"print sq(3) + 1\n", "10 \n", nullptr},
      {"print sq(sq(2))\n", "16 \n", nullptr},
      // "(3)" after a function word stays the call's brackets.
      {"print sq((3))\n", "9 \n", nullptr},
      {"print 2 * sq(1+1) - 1\n", "7 \n", nullptr},
      {"y = sq(4)\nprint y\n", "16 \n", nullptr},
      {"print sq(2) sq(3)\n", "4 9 \n", nullptr},
      // After "(" a sign is unary.
      {"print sq(-2)\n", "4 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(EvaluateTest, BuiltInFunctionsFailLoudly) {
  const Script scripts[] = {
      {"print Audio(1)\n", "", "Page construction error"},
      {"print 1 + Audio(1)\n", "", "Page construction error"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(EvaluateTest, ConditionsOfFlowControlAreEvaluated) {
  const Script scripts[] = {
      {"i = 0\nwhile i < 3\ni += 1\nendwhile\nprint i\n", "3 \n", nullptr},
      {"for k = 1, 3\nprint k*k\nendfor\n", "1 \n4 \n9 \n", nullptr},
      {"j = 3\nif (j == 3) print \"three\"\n", "three \n", nullptr},
      {"j = 3\nif j > 2 then\nprint j-2\nelse\nprint 0\nendif\n", "1 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(EvaluateTest, IndexedAssignmentTargetsAreLeftToTheAssignment) {
  const Script scripts[] = {
      {"u = \"abc\"\nu[2:3] = \"XYZ\"\nprint u\n", "aXY \n", nullptr},
      {"u = \"abc\"\nu[1] = \"Q\"\nprint u u[1]\n", "Qbc Q \n", nullptr},
      // The index of a target is still evaluated.
      {"u = \"abc\"\nk = 1\nu[k+1] = \"Q\"\nprint u\n", "aQc \n", nullptr},
      {"u = \"abc\"\nv = u[2]\nprint v\n", "b \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(EvaluateTest, FailuresAndTheirMessages) {
  const Script scripts[] = {
      {"print 1/0\n", "", "[2149] Division by zero\n Error> [2134] impossible arithmetics"},
      {"print 1./0\n", "", "[2150] Division by zero\n Error> [2134] impossible arithmetics"},
      // Admitted, but integers have no rule for "^".
      {"print 5 ^ 3\n", "", "[2134] impossible arithmetics"},
      // Not admitted: the operator survives to the final check.
      {"print \"a\" * 2\n", "", "[2139] wrong syntax in print \"a\" * 2"},
      {"print 1 +\n", "", "[2139] wrong syntax in print 1 +"},
      {"print {1,2}[\n", "", "[2138] Unbalanced parenthesis"},
      {"print {1,2}[1\n", "", "[2138] Unbalanced parenthesis"},
      {"print 1 2\nprint 3\n", "1 2 \n3 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// With l_bug on every arithmetic walk lists the words it leaves.
TEST_F(EvaluateTest, DebugTraceOfTheArithmeticWalks) {
  setLogical("l_bug", 1);
  run("print 2*3\n");
  setLogical("l_bug", 0);
  size_t first = printed.find(" -wordType---ic--num--- arithmetics ---\n");
  ASSERT_NE(first, std::string::npos) << printed;
  // One walk applies the product, a second one finds nothing left.
  EXPECT_NE(printed.find(" -wordType---ic--num--- arithmetics ---\n", first + 1), std::string::npos) << printed;
  EXPECT_NE(printed.find("6 \n"), std::string::npos) << printed;
}

// The walks themselves, on word lists built by hand: the lexer refuses
// unbalanced parentheses before the evaluator could see them.
TEST_F(EvaluateTest, UnclosedCallBrackets) {
  run("function f i_x\nreturn i_x\nendfunction\n");
  int index = -1;
  ASSERT_EQ(fnimna("f", &index), WD_MACRO);
  S_CMWD w[3] = {};
  w[0].type = WD_MACRO;
  w[0].code = index;
  w[0].value = &sh->macros[index];
  w[1].type = WD_ARITH;
  w[1].code = AR_PAREN_OPEN;
  w[2].type = WD_INTCONST;
  w[2].code = 1;
  w[0].next = &w[1], w[1].prev = &w[0], w[1].next = &w[2], w[2].prev = &w[1];
  S_CMWD* saved = sh->command;
  sh->command = &w[0];
  std::string e = testshell::errorsOf([&] { EXPECT_EQ(vkpcll(), 0); });
  sh->command = saved;
  EXPECT_NE((e + testshell::drain(err)).find("[2137] Unbalanced parenthesis"), std::string::npos) << e;
}

TEST_F(EvaluateTest, OperatorTableAdmissions) {
  struct Case {
    int left, right, op;
    bool admitted;
  } cases[] = {
      {WD_INTCONST, WD_INTCONST, 29, true},
      {WD_INTCONST, WD_STRCONST, 26, false},
      {WD_STRCONST, WD_INTCONST, 26, true},
      // Undefined reals are compared with anything under == and !=.
      {WD_STRCONST, WD_REALCONST, 17, true},
      {WD_STRCONST, WD_REALCONST, 18, false},
      {WD_LOGCONST, WD_LOGCONST, 26, false},
  };
  for (const Case& c : cases) {
    S_CMWD w[3] = {};
    w[0].type = c.left;
    w[1].type = WD_ARITH;
    w[1].code = c.op;
    w[2].type = c.right;
    w[2].notDetermined = c.right == WD_REALCONST ? DB_ND : 0;
    w[0].next = &w[1], w[1].prev = &w[0], w[1].next = &w[2], w[2].prev = &w[1];
    EXPECT_EQ(ckbiop2(&w[1]), c.admitted) << c.left << " " << c.op << " " << c.right;
  }
  // The comparison outcomes by code.
  EXPECT_TRUE(check_op(0, 17));
  EXPECT_TRUE(check_op(1, 18));
  EXPECT_TRUE(check_op(0, 19));
  EXPECT_TRUE(check_op(-1, 20));
  EXPECT_FALSE(check_op(1, 21));
  EXPECT_TRUE(check_op(1, 22));
  EXPECT_FALSE(check_op(0, 26));
}

}  // namespace evaluate_test
