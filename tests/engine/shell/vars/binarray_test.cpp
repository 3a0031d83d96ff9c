// Tests of binary operations on integer, real and string arrays through
// the command loop: element-wise arithmetic and its length rules, numbers
// spread over arrays, qualifiers element by element, equality, string
// filters, removal and concatenation, and joins; operand variables stay
// as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/evaluate.h"

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testscript.h"

namespace binarray_test {

using testscript::Script;
using testscript::ScriptTest;

// Evaluates shell expressions on array variables written straight into the shell's tables. A test
// fills records with integers and reals, then takes one of two paths: run sends whole lines
// through the shell and leaves text in printed and reported, while evaluated hands back the result
// word, whose record shows the qualifier bytes. The helpers work through sh, so the base SetUp has
// to succeed first. Operand records stay in the tables while a test runs, which lets it look at
// them again after the operations.
class BinarrayTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function. Without this check,
    // setLogical would go on with a shell that was not set up.
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  // Fills the record at the index that variable gives for name. The returned pointer leads into
  // the shell's own table, so a test can read the variable again after a script has run.
  S_VAIIAY* integers(const char* name, std::initializer_list<int> values) {
    S_VAIIAY* a = &sh->vaiiay[variable(name, WD_IARRAY)];
    a->size = static_cast<int>(values.size());
    // The spare element keeps the request above zero bytes when values is empty.
    a->pt = static_cast<int*>(std::calloc(values.size() + 1, sizeof(int)));
    int i = 0;
    for (int v : values) a->pt[i++] = v;
    return a;
  }
  // Lexes and evaluates line as the loop does; the words stay for a look.
  S_CMWD* evaluated(const char* line) {
    // These tokens belong to the line evaluated before. The pointer is cleared after the release,
    // so the next call cannot release them a second time.
    freeTokenCache(sh->historyCurrent ? sh->historyCurrent->tokens : nullptr);
    if (sh->historyCurrent) sh->historyCurrent->tokens = nullptr;
    free(sh->rawLine);
    // The next call frees rawLine, so it needs a heap copy and not the caller's literal.
    sh->rawLine = msncpy(line, -1);
    // EXPECT is needed here because the fatal ASSERT macros work only in functions that return
    // void. A failed line therefore still returns, and callers check the word they get.
    EXPECT_EQ(azcmll(), 1) << line;
    // wordCount is known only after lexing, so command is set between the two calls. A line
    // without words gives null.
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    EXPECT_EQ(vkpcll(), 1) << line;
    return sh->command;
  }
  // With specs null, spec is left alone and the array counts as plain. Otherwise specs must hold
  // at least as many bytes as there are values, since that many are copied.
  S_VADBAY* reals(const char* name, std::initializer_list<double> values, const unsigned char* specs) {
    S_VADBAY* a = &sh->vadbay[variable(name, WD_RARRAY)];
    a->size = static_cast<int>(values.size());
    a->pt = static_cast<double*>(std::calloc(values.size() + 1, sizeof(double)));
    int i = 0;
    for (double v : values) a->pt[i++] = v;
    if (specs) {
      a->spec = static_cast<unsigned char*>(std::calloc(values.size() + 1, 1));
      std::memcpy(a->spec, specs, values.size());
    }
    return a;
  }
};

// One print line can hold several expressions, and their results share a line: {5,7} - {1,2} gives
// 4 5, {2,3} * {4,5} gives 8 15, and {7,-7} / {2,2} gives 3 -3, cut toward zero. Equality gives
// one answer for the whole array, and arrays of different length are simply unequal. A single zero
// divisor refuses the expression, so not even 1 / 1 is printed.
TEST_F(BinarrayTest, IntegerArrays) {
  const Script scripts[] = {
      {"print {1,2,3} + {10,20,30}\n", "11 22 33 \n", nullptr},
      {"print {5,7} - {1,2} {2,3} * {4,5} {7,-7} / {2,2}\n", "4 5 8 15 3 -3 \n", nullptr},
      // 32-bit elements wrap as the scalars do; the one quotient that does
      // not fit gives itself back.
      {"print {2147483647} + {1}\n", "-2147483648 \n", nullptr},
      {"print {-2147483648} / {-1}\n", "-2147483648 \n", nullptr},
      {"print {1,2} / {1,0}\n", "", "[2151] Division by zero"},
      {"print {1,2,3} == {1,2,3} {1,2,3} != {1,2} {1,2} == {1,3}\n", "yes yes no \n", nullptr},
      // A number is spread over the other operand's length.
      {"print 10 - {1,2} {1,2} * 3\n", "9 8 3 6 \n", nullptr},
      {"print {1,2} + 0.5\n", "1.5 2.5 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(BinarrayTest, LengthRules) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"print {1,2,3} + {1,2}\n", "[4044d] arrays have different length: 3 vs 2\n"},
      {"print {1,2,3} - {1,2}\n", "[4044g] two arrays have different length: 3 vs 2\n"},
      {"print {1,2,3} * {1,2}\n", "[4044] arrays have different length: 3 and 2\n"},
      {"print {1,2,3} / {1,2}\n", "[4044b] arrays have different length: 3 and 2\n"},
      {"print {1.,2.,3.} + {1.,2.}\n", "[4044e] arrays have different length: 3 , 2\n"},
      {"print {1.,2.,3.} - {1.,2.}\n", "[4044h] arrays have different length: 3 & 2\n"},
      {"print {1.,2.,3.} * {1.,2.}\n", "[4044a] arrays have different length. 3 and 2\n"},
      {"print {1.,2.,3.} / {1.,2.}\n", "[4044c] arrays have different length: 3 and 2\n"},
      {"print {1,2,3} + {1.,2.}\n", "[4044f] arrays have different length: 3 and 2\n"},
      {"print {\"a\",\"b\"} + {1}\n", "[4043] arrays have different length.\n"},
  };
  // Two messages are expected per line: the one with its own code for this operator and pair of
  // kinds, then the general [2134]. The search is for substrings because both stand in reported.
  // Nothing may be printed, so a refused operand stops the whole command.
  for (const Case& c : cases) {
    run(c.line);
    EXPECT_EQ(printed, "") << c.line;
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.line << reported;
    EXPECT_NE(reported.find("[2134] impossible arithmetics"), std::string::npos) << c.line;
  }
  // The mixed -, * and / use the shorter length.
  const Script shorter[] = {
      {"print {1.,2.,3.} - {1,2}\n", "0. 0. \n", nullptr},
      {"print {4,6} / {2.,4.,8.}\n", "2. 1.5 \n", nullptr},
      {"print {1.5} * {2,3}\n", "3. \n", nullptr},
  };
  // {4,6} / {2.,4.,8.} gives 4 / 2 = 2 and 6 / 4 = 1.5, and the 8 is not used. The mixed sum is
  // stricter and refuses such a pair with [4044f].
  CHECK_SCRIPTS(shorter);
}

// A sum follows the bounds: 1 plus "above 1" is above 2, and 1 minus "above 1" is below 0. "Below
// 2" minus "below 2" is bounded on neither side and becomes DB_ND. Sums still add the numbers
// under DB_ND, so 3 + 3 leaves 6, while products and quotients leave 0 there.
TEST_F(BinarrayTest, QualifiersElementByElement) {
  const unsigned char s[] = {DB_PLAIN, DB_BELOW, DB_ND};
  reals("q", {1., 2., 3.}, s);
  const unsigned char t[] = {DB_ABOVE, DB_BELOW, DB_PLAIN};
  reals("p", {1., 2., 3.}, t);
  struct Case {
    const char* expression;
    std::vector<double> values;
    std::vector<int> specs;
  } cases[] = {
      {"q + p", {2., 4., 6.}, {DB_ABOVE, DB_BELOW, DB_ND}},
      {"q - p", {0., 0., 0.}, {DB_BELOW, DB_ND, DB_ND}},
      // Products and quotients take sign and qualifier from the extended
      // codes; a qualified zero divisor is no division error.
      {"q * {2.,-1.,1.}", {2., -2., 0.}, {DB_PLAIN, DB_ABOVE, DB_ND}},
      {"q / {2.,0.,1.}", {0.5, 0., 0.}, {DB_PLAIN, DB_ND, DB_ND}},
      // In the mixed sums the real array's marks stay as they were.
      {"{1,1,1} + q", {2., 3., 4.}, {DB_PLAIN, DB_BELOW, DB_ND}},
      {"{1.} // q", {1., 1., 2., 3.}, {DB_PLAIN, DB_PLAIN, DB_BELOW, DB_ND}},
      {"q // 4", {1., 2., 3., 4.}, {DB_PLAIN, DB_BELOW, DB_ND, DB_PLAIN}},
  };
  for (const Case& c : cases) {
    // The expression has no command word in front, so the first word must be the result and
    // nothing may follow it. The type has to be certain before value is cast.
    S_CMWD* w = evaluated(c.expression);
    ASSERT_TRUE(w && w->type == WD_RARRAYCONST && !w->next) << c.expression;
    const S_VADBAY* v = static_cast<const S_VADBAY*>(w->value);
    ASSERT_EQ(v->size, static_cast<int>(c.values.size())) << c.expression;
    // The loop indexes spec, so a null here must end the test.
    ASSERT_NE(v->spec, nullptr) << c.expression;
    for (int i = 0; i < v->size; i++) {
      EXPECT_DOUBLE_EQ(v->pt[i], c.values[i]) << c.expression << " " << i;
      EXPECT_EQ(v->spec[i], c.specs[i]) << c.expression << " " << i;
    }
  }
  // Plain arrays stay plain and check their divisors.
  S_CMWD* w = evaluated("{1.,2.} * {2.,2.}");
  ASSERT_TRUE(w && w->type == WD_RARRAYCONST);
  EXPECT_EQ(static_cast<const S_VADBAY*>(w->value)->spec, nullptr);
  // The zero stands in second place, so divisors after the first are checked too. Two real arrays
  // report [2152], integers over reals [2153].
  run("print {1.,2.} / {1.,0.}\n");
  EXPECT_NE(reported.find("[2152] Division by zero"), std::string::npos);
  run("print {1,2} / {1.,0.}\n");
  EXPECT_NE(reported.find("[2153] Division by zero"), std::string::npos);
  // q and p hold the same numbers 1, 2, 3 and differ only in their marks, so the "no" shows that
  // equality compares qualifiers. An undefined element equals itself.
  run("print q == q q == p\n");
  EXPECT_EQ(printed, "yes no \n");
}

// An array compared with one string is filtered and gives the elements that pass, whereas two
// arrays give yes or no. Removal with - tells cases apart even with l_caseSensitivity off:
// {"a","b"} - {"A"} keeps both. With + the elements are paired and numbers become text, so "x" +
// 2.5 is x2.5.
TEST_F(BinarrayTest, StringArrays) {
  const Script scripts[] = {
      {"print {\"a\",\"b\",\"a\"} == \"a\"\n", "a a \n", nullptr},
      {"print {\"a\",\"b\",\"a\"} != \"a\"\n", "b \n", nullptr},
      {"print {\"ab\",\"b\",\"ac\"} ~ \"a*\" {\"ab\",\"b\",\"ac\"} !~ \"a*\"\n", "ab ac b \n", nullptr},
      // Case-blind unless l_caseSensitivity is on.
      {"print {\"A\",\"b\"} == \"a\"\n", "A \n", nullptr},
      {"print {\"a\",\"b\",\"a\"} - {\"a\"}\n", "b \n", nullptr},
      {"print {\"a\",\"b\"} - {\"A\"}\n", "a b \n", nullptr},
      {"print {\"x\",\"y\"} + \"z\"\n", "xz yz \n", nullptr},
      {"print {\"x\",\"y\"} + {1,2} {\"x\"} + {2.5} {\"x\"} + {\"w\"}\n", "x1 y2 x2.5 xw \n", nullptr},
      {"print {\"x\",\"y\"} + 3\n", "x3 y3 \n", nullptr},
      {"print {\"a\",\"b\"} == {\"a\",\"b\"} {\"a\"} != {\"a\",\"b\"}\n", "yes yes \n", nullptr},
      // Pairs without a rule.
      {"print {1,2} < {3,4}\n", "", "[2134] impossible arithmetics"},
      {"print {1,2} == {1.,2.}\n", "", "[2134] impossible arithmetics"},
  };
  // Set explicitly for both groups of scripts, so the expected output does not rest on the
  // setting's initial value.
  setLogical("l_caseSensitivity", 0);
  CHECK_SCRIPTS(scripts);
  setLogical("l_caseSensitivity", 1);
  const Script exact[] = {
      {"print {\"A\",\"a\"} == \"a\" {\"Ab\",\"ab\"} ~ \"a*\"\n", "a ab \n", nullptr},
  };
  CHECK_SCRIPTS(exact);
}

// A single number takes the kind of the array it joins: 3.7 is cut to 3 and -3.7 to -3 in an
// integer array, and 2 becomes 2. in a real one. Between two arrays the real kind wins on either
// side, so {1,2} // {2.5} turns 1 and 2 into reals.
TEST_F(BinarrayTest, Joins) {
  const Script scripts[] = {
      {"print {1,2} // 3\n", "1 2 3 \n", nullptr},
      {"print {1,2} // 3.7 {1,2} // -3.7\n", "1 2 3 1 2 -3 \n", nullptr},
      {"print {1,2} // {3,4}\n", "1 2 3 4 \n", nullptr},
      {"print {1.5} // 2 {1.5} // {2.5}\n", "1.5 2. 1.5 2.5 \n", nullptr},
      {"print {1,2} // {2.5} {2.5} // {1}\n", "1. 2. 2.5 2.5 1. \n", nullptr},
      {"print {\"a\"} // {\"b\",\"c\"} {\"a\"} // \"d\"\n", "a b c a d \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// Converting a double outside the int range, or a NaN, is undefined in C++, so the join has to
// settle these values first: 1e12 becomes the largest int, -1e12 the smallest and NaN becomes 0,
// all without a message.
TEST_F(BinarrayTest, ClampsRealsJoinedToIntegers) {
  S_VADB* r = &sh->vadb[variable("big", WD_REAL)];
  r->value = 1e12;
  S_VADB* n = &sh->vadb[variable("nan", WD_REAL)];
  n->value = std::nan("");
  run("print {1} // big {1} // -big {1} // nan\n");
  EXPECT_EQ(printed, "1 2147483647 1 -2147483648 1 0 \n");
  EXPECT_EQ(reported, "");
}

TEST_F(BinarrayTest, OperandVariablesStay) {
  S_VAIIAY* a = integers("a", {1, 2, 3});
  const unsigned char s[] = {DB_BELOW, DB_PLAIN};
  S_VADBAY* q = reals("q", {1.5, 2.5}, s);
  // a // 4 has four elements. Had the join grown the variable's own record, the second print and
  // the size check below would show it.
  run("print a + a a * 2 a // 4 10 - a\nprint a\n");
  EXPECT_EQ(printed, "2 4 6 2 4 6 1 2 3 4 9 8 7 \n1 2 3 \n");
  EXPECT_EQ(a->size, 3);
  run("print q * {2.,2.} q // 1.\nprint q\n");
  EXPECT_EQ(printed, "3. 5. 1.5 2.5 1. \n1.5 2.5 \n");
  EXPECT_EQ(q->size, 2);
  // The printed "1.5 2.5" does not show the mark on the first element, so the qualifier has to be
  // read from the record.
  EXPECT_EQ(q->spec[0], DB_BELOW);
}

}  // namespace binarray_test
