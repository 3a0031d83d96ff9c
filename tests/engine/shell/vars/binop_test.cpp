// Tests of the binary operations on scalar kinds through the command loop:
// integers (64-bit, wrapping), reals with the equality tolerance and the
// qualifier tables, logical values, strings, sequences, preferences and
// the undefined value; results never change the operands' variables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "engine/util/wildcard.h"
#include "tests/engine/testscript.h"

namespace binop_test {

using testscript::Script;
using testscript::ScriptTest;

// Evaluates scalar expressions and checks them by printed text, by the variable a script assigned,
// or by the result word itself. real and sequence put operands with known contents into the
// shell's tables, realNamed reads a variable back after a script, and evaluated leaves the words
// in place for inspection. The sequence texts are allocated by the fixture, so its TearDown
// releases them before the base class ends the shell.
class BinopTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  void TearDown() override {
    // gtest calls TearDown even after a fatal failure in SetUp, so sh may be null. Clearing se
    // leaves no dangling pointer for the base TearDown that follows.
    for (int i = 0; sh && i < sh->nSequences; i++) {
      free(sh->vase[i].se);
      sh->vase[i].se = nullptr;
    }
    ScriptTest::TearDown();
  }
  // Sets value and qualifier together, so a test states the complete operand.
  S_VADB* real(const char* name, double value, unsigned char qualifier) {
    S_VADB* r = &sh->vadb[variable(name, WD_REAL)];
    r->value = value;
    r->qualifier = qualifier;
    return r;
  }
  const S_VADB* realNamed(const char* name) {
    // Starting from WD_UNKNOWN, a lookup that sets no type fails the check and gives null instead
    // of a wrong cast.
    int type = WD_UNKNOWN;
    void* r = fnimnaValue(name, &type);
    EXPECT_EQ(type, WD_REAL) << name;
    return type == WD_REAL ? static_cast<const S_VADB*>(r) : nullptr;
  }
  void sequence(const char* name, const char* residues) {
    S_VASE* s = &sh->vase[variable(name, WD_SEQUENCE)];
    // TearDown frees se, so it must be a heap copy, and length has to match the text.
    s->se = msncpy(residues, -1);
    s->length = static_cast<int>(std::strlen(residues));
  }
  // Lexes and evaluates line as the loop does; the words stay for a look.
  S_CMWD* evaluated(const char* line) {
    freeTokenCache(sh->historyCurrent ? sh->historyCurrent->tokens : nullptr);
    if (sh->historyCurrent) sh->historyCurrent->tokens = nullptr;
    free(sh->rawLine);
    sh->rawLine = msncpy(line, -1);
    EXPECT_EQ(azcmll(), 1) << line;
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    EXPECT_EQ(vkpcll(), 1) << line;
    // For lines that begin with print, the head is the command word and the first result is its
    // next.
    return sh->command;
  }
};

// Quotients are cut toward zero, so -7/2 is -3. On overflow the low 64 bits remain:
// 4611686018427387904 is 2 to the 62nd, and four times that is 2 to the 64th, which leaves 0. |
// and & work on bits: 6 and 3 are 110 and 011, giving 111 = 7 and 010 = 2.
TEST_F(BinopTest, Integers) {
  const Script scripts[] = {
      {"print 7/2\nprint -7/2\nprint 7/-2\n", "3 \n-3 \n-3 \n", nullptr},
      // Between two values the sign is a difference.
      {"print 7/2 -7/2\n", "0 \n", nullptr},
      {"print 6|3 6&3\n", "7 2 \n", nullptr},
      {"print 2 == 2 2 != 2 3 > 2 3 >= 3 2 < 2 2 <= 1\n", "yes no yes yes no no \n", nullptr},
      {"print 1 // 2\n", "1 2 \n", nullptr},
      {"print 9223372036854775807 + 1\n", "-9223372036854775808 \n", nullptr},
      {"print -9223372036854775807 - 2\n", "9223372036854775807 \n", nullptr},
      {"print 4611686018427387904 * 4\n", "0 \n", nullptr},
      // The one quotient that does not fit wraps instead of trapping.
      {"print (-9223372036854775807 - 1) / -1\n", "-9223372036854775808 \n", nullptr},
      {"print 5 / 0\n", "", "[2149] Division by zero"},
  };
  CHECK_SCRIPTS(scripts);
}

// The tolerance lies between the two probes: a difference of 2e-15 counts as equal, one of 1e-14
// does not. It applies to order as well. 1. and 1.000000000000001 count as equal, so > and < fail
// between them while >= and <= hold.
TEST_F(BinopTest, RealsAndTheTolerance) {
  const Script scripts[] = {
      {"print 7/2.\n", "3.5 \n", nullptr},
      {"print 1 + 0.5 0.5 * 4\n", "1.5 2. \n", nullptr},
      {"print 0.1+0.2 == 0.3\n", "yes \n", nullptr},
      {"print 0.00000000000001 == 0\n", "no \n", nullptr},
      {"print 0.000000000000002 == 0 0.000000000000002 != 0\n", "yes no \n", nullptr},
      {"print 1.000000000000001 > 1.\n", "no \n", nullptr},
      {"print 1. >= 1.000000000000001\n", "yes \n", nullptr},
      {"print 1. < 1.000000000000001 1. <= 0.999999999999999\n", "no yes \n", nullptr},
      {"print 2.5 > 2 2 < 2.5\n", "yes yes \n", nullptr},
      {"print 1 // 2.\n", "1. 2. \n", nullptr},
      {"print 1. / 0\n", "", "[2150] Division by zero"},
  };
  CHECK_SCRIPTS(scripts);
}

// Qualified reals through assignments: value and qualifier of the result.
TEST_F(BinopTest, QualifiersCombineByTheirTables) {
  // Read the marks as bounds. below5 is something under 5, so 1 - below5 is above -4 and -below5
  // is above -5. above5 - above5 could be anything, so it becomes DB_ND with value 0.
  real("below5", 5, DB_BELOW);
  real("above5", 5, DB_ABOVE);
  real("undef", 0, DB_ND);
  struct Case {
    const char* script;
    double value;
    int qualifier;
  } cases[] = {
      // Code 5 (below, positive) with code 1 (plain negative) is code 6.
      {"y = below5 * -2\n", -10, DB_ABOVE},
      {"y = below5 + 1\n", 6, DB_BELOW},
      {"y = 1 - below5\n", -4, DB_ABOVE},
      {"y = above5 - above5\n", 0, DB_ND},
      {"y = below5 / 2\n", 2.5, DB_BELOW},
      // An undefined real divided by zero stays undefined, without a message.
      {"y = undef / 0.\n", 0, DB_ND},
      {"y = -below5\n", -5, DB_ABOVE},
      {"y = 2. * 3\n", 6, DB_PLAIN},
  };
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_EQ(reported, "") << c.script;
    // y is looked up again after each script, so the check covers the assignment as well as the
    // operation: both have to carry the qualifier.
    const S_VADB* y = realNamed("y");
    ASSERT_NE(y, nullptr);
    EXPECT_DOUBLE_EQ(y->value, c.value) << c.script;
    EXPECT_EQ(y->qualifier, c.qualifier) << c.script;
  }
  // The operands' variables are untouched.
  EXPECT_EQ(realNamed("below5")->value, 5);
  EXPECT_EQ(realNamed("below5")->qualifier, DB_BELOW);
  // An order holds only if the bounds prove it: anything below 5 is below 7, and below5 < above5
  // is certain, but below5 > 3 is open and gives no. Equality needs the same qualifier, so below5
  // is not equal to a plain 5.
  const Script comparisons[] = {
      {"print below5 < 7 above5 > 3 below5 > 3\n", "yes yes no \n", nullptr},
      // An order that the qualifier leaves open holds for no comparison.
      {"print below5 < 2. below5 <= 2. below5 > 2. below5 >= 2.\n", "no no no no \n", nullptr},
      {"print above5 > 9. above5 < 9. 2. > below5 9. < above5\n", "no no no no \n", nullptr},
      {"print undef > 1. undef < 1. 1. < undef below5 < above5\n", "no no no yes \n", nullptr},
      {"print below5 == below5 below5 == 5 undef == ND 5 != ND\n", "yes no yes yes \n", nullptr},
  };
  CHECK_SCRIPTS(comparisons);
}

TEST_F(BinopTest, RealJoinKeepsQualifiers) {
  real("below5", 5, DB_BELOW);
  S_CMWD* w = evaluated("print below5 // 2.")->next;
  ASSERT_EQ(w->type, WD_RARRAYCONST);
  const S_VADBAY* a = static_cast<const S_VADBAY*>(w->value);
  ASSERT_EQ(a->size, 2);
  EXPECT_EQ(a->pt[0], 5);
  EXPECT_EQ(a->pt[1], 2);
  // One qualified operand is enough to give the array its marks, and the plain one is then entered
  // as DB_PLAIN.
  ASSERT_NE(a->spec, nullptr);
  EXPECT_EQ(a->spec[0], DB_BELOW);
  EXPECT_EQ(a->spec[1], DB_PLAIN);
  // Two plain reals make no marks at all. This evaluation reuses the word pool, so it comes after
  // the last use of a.
  EXPECT_EQ(static_cast<const S_VADBAY*>(evaluated("print 1. // 2.")->next->value)->spec, nullptr);
}

// Integer and real results carry their value in the word and point at the
// scratch space, never at the left operand's variable.
TEST_F(BinopTest, ResultsAreTemporaries) {
  variable("n", WD_INTEGER);
  const char* lines[] = {"print n + 1", "print n * 1.5", "print n == 0", "print -n"};
  for (const char* line : lines) {
    S_CMWD* w = evaluated(line)->next;
    // A value that still pointed at n would let a later write to the result change the variable.
    EXPECT_EQ(isbfcm(w->value), 1) << line;
    // Operator and operands must have been folded into a single word, with nothing left behind it.
    EXPECT_EQ(w->next, nullptr) << line;
  }
}

// ^ is exclusive or, so two equal values give no. Logical values have no sum, and such scalar
// pairs are refused with [2139], where arrays without a rule report [2134].
TEST_F(BinopTest, LogicalValues) {
  const Script scripts[] = {
      {"print yes | no no | no yes & no yes & yes\n", "yes no no yes \n", nullptr},
      {"print yes ^ no yes ^ yes\n", "yes no \n", nullptr},
      {"print yes == yes yes != no\n", "yes yes \n", nullptr},
      {"print yes & no | yes\n", "yes \n", nullptr},
      {"print yes + no\n", "", "[2139] wrong syntax"},
  };
  CHECK_SCRIPTS(scripts);
}

// Text is ordered by its letters and not its length, so "ab" comes before "b". A number is
// appended as text only when the string stands on the left; 5 + "a" is refused. In "y" + -2 the
// minus is a sign, which gives y-2.
TEST_F(BinopTest, Strings) {
  const Script scripts[] = {
      {"print \"ab\" < \"b\" \"ab\" == \"ab\" \"ab\" != \"ab\"\n", "yes yes no \n", nullptr},
      {"print \"b\" >= \"ab\" \"a\" <= \"a\" \"a\" > \"a\"\n", "yes yes no \n", nullptr},
      {"print \"ab\" + \"cd\"\n", "abcd \n", nullptr},
      {"print \"ab\" // \"cd\"\n", "ab cd \n", nullptr},
      {"print \"n=\" + 5 \"x\" + 1.5 \"y\" + -2\n", "n=5 x1.5 y-2 \n", nullptr},
      {"print \"big\" + 9223372036854775807\n", "big9223372036854775807 \n", nullptr},
      {"s = \"abc\"\nprint s + \"d\" s\n", "abcd abc \n", nullptr},
      {"print 5 + \"a\"\n", "", "[2139] wrong syntax"},
  };
  CHECK_SCRIPTS(scripts);
  // Comparisons always tell the cases apart.
  for (unsigned char sensitive : {0, 1}) {
    // Both settings must give the same answer, unlike the filter on string arrays, where ==
    // follows l_caseSensitivity.
    setLogical("l_caseSensitivity", sensitive);
    run("print \"B\" == \"b\"\n");
    EXPECT_EQ(printed, "no \n");
  }
}

TEST_F(BinopTest, PatternMatchesFollowTheCaseSetting) {
  // The same pattern "A*" fails against "abc" here and matches once the setting is off, so the
  // setting is consulted when the match is made.
  setLogical("l_caseSensitivity", 1);
  run("print \"abc\" ~ \"A*\" \"abc\" ~ \"a*\" \"abc\" !~ \"a*\"\n");
  EXPECT_EQ(printed, "no yes no \n");
  setLogical("l_caseSensitivity", 0);
  run("print \"abc\" ~ \"A*\"\n");
  EXPECT_EQ(printed, "yes \n");
}

// ACDE comes before ACF because the third letters decide, D before F, although it is the longer
// one. s1 and s2 have separate storage, so their equality rests on the text and not on the
// pointer.
TEST_F(BinopTest, SequencesCompareAsText) {
  sequence("s1", "ACDE");
  sequence("s2", "ACDE");
  sequence("s3", "ACF");
  const Script scripts[] = {
      {"print s1 == s2 s1 != s2 s1 == s3\n", "yes no no \n", nullptr},
      {"print s1 < s3 s3 > s1 s1 >= s2\n", "yes yes yes \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(BinopTest, PreferencesAgainstPositionsAndWords) {
  // errorAction: none, break, exit, quit; "break" is chosen.
  const Script scripts[] = {
      {"print errorAction == 2 errorAction != 2 errorAction == 1\n", "yes no no \n", nullptr},
      {"print errorAction == \"break\" errorAction != \"exit\"\n", "yes yes \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // A position outside 1 to 4 is no error: it equals no choice, so == gives no and != gives yes,
  // with a warning whose number depends on the operator.
  setLogical("l_warn", 1);
  const Script warned[] = {
      {"print errorAction == 0\n", "no \n",
       " Warning> [242] integer 0 beyond the preference range [1:4]\n"},
      {"print errorAction != 5\n", "yes \n",
       " Warning> [243] integer 5 beyond the preference range [1:4]\n"},
  };
  CHECK_SCRIPTS(warned);
  setLogical("l_warn", 0);
  // With l_warn off the answer stays the same and only the message disappears.
  run("print errorAction == 0\n");
  EXPECT_EQ(printed, "no \n");
  EXPECT_EQ(reported, "");
}

// ND can be tested for equality against strings and logical values: it differs from them and
// equals itself. It has no order with a string, so < is refused as a syntax error instead of
// giving no, as it does between reals.
TEST_F(BinopTest, TheUndefinedValueAgainstOtherKinds) {
  const Script scripts[] = {
      {"print \"a\" == ND \"a\" != ND\n", "no yes \n", nullptr},
      {"print yes == ND ND != yes\n", "no yes \n", nullptr},
      {"print ND == ND 1 == ND\n", "yes no \n", nullptr},
      {"print \"a\" < ND\n", "", "[2139] wrong syntax"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace binop_test
