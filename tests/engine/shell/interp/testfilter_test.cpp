// Tests of "test filter" through the command loop: the value's text of an
// expression, its refusals with the evaluator's messages, and that a
// message of one failing built-in call is not reported again by the next.
#include <gtest/gtest.h>

#include "tests/engine/testscript.h"

namespace testfilter_test {

using testscript::Script;

class TestFilter : public testscript::ScriptTest {};

TEST_F(TestFilter, PrintsTheValue) {
  const Script scripts[] = {
      {"test filter \"2 ** 3 ** 2\"\n", "64\n", nullptr},
      {"test filter \"-2 ** 2\"\n", "4\n", nullptr},
      {"test filter \"7 / 2\"\n", "3\n", nullptr},
      {"test filter \"-7 % 3\"\n", "-1\n", nullptr},
      {"test filter \"'a' + 1\"\n", "a1\n", nullptr},
      {"test filter \"1 + 'a'\"\n", "1a\n", nullptr},
      {"test filter \"1.5 & yes\"\n", "0\n", nullptr},
      {"test filter \"'ABC' ~~ 'b':i\"\n", "1\n", nullptr},
      {"test filter \"{10, 20, 30}[3]\"\n", "30\n", nullptr},
      {"test filter \"1 ? 'a' : {1}[99]\"\n", "a\n", nullptr},
      {"test filter \"Log(8, 2)\"\n", "3\n", nullptr},
      {"test filter \"Pi\"\n", "3.14159\n", nullptr},
      {"test filter \"Max(1, '5')\"\n", "5\n", nullptr},
      {"test filter \"String(255, '%x')\"\n", "ff\n", nullptr},
      {"test filter \"7 / 0\"\n", "\n", nullptr},
      // integers beyond 32 bits, as the command line reads them
      {"test filter \"3333333333 + 1\"\n", "3333333334\n", nullptr},
      {"test filter \"-3333333333 > -4\"\n", "0\n", nullptr},
      {"test filter \"0x100000000\"\n", "4294967296\n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TestFilter, Refusals) {
  const Script scripts[] = {
      {"test filter \"(1\"\n", "", "filter expression error: ')' expected"},
      {"test filter \"Pi(2)\"\n", "", "filter expression error: constant 'Pi' called as function"},
      {"test filter \"1 ? 2\"\n", "", "filter expression error: ':' exptected"},
      {"test filter \"\"\n", "", "filter expression error: Syntax error"},
      {"test filter \"{1}[7] + {2}[8]\"\n", "", "filter error: bad index '8'"},
      {"test filter \"1 && 1\"\n", "", "filter error: '&&' is not supported"},
      {"test filter \"Log(8, 1)\"\n", "",
       "filter error: [Log]: argument 2 should be not equal 1 [this error message will be only "
       "reported once]"},
  };
  CHECK_SCRIPTS(scripts);
}

// The built-ins' message sink is shared by every evaluator: each command
// starts it afresh, so an old message is not reported again.
TEST_F(TestFilter, AFailedBuiltinCallLeavesNoMessageBehind) {
  const Script scripts[] = {
      {"test filter \"Log(8, 1)\"\n", "", "filter error: [Log]"},
      {"test filter \"Log(8, 2)\"\n", "3\n", nullptr},
      {"test filter \"Log(8, 1)\"\n", "", "[this error message will be only reported once]"},
      {"test filter \"Sqrt(16)\"\n", "4\n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace testfilter_test
