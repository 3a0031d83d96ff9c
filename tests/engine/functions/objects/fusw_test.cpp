// Tests of the built-in function dispatcher and the elementary mathematics:
// values and messages through the command loop, the help texts, result
// storage on hand-built word chains, the bad code, the temporary selection
// slots, the guarded power and the rainbow ramp.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/functions/objects/fusw.h"
#include "engine/functions/objects/mathhelp.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace fusw_test {

using testscript::Script;
using testscript::ScriptTest;

// Tests that run whole command lines, where a script's printed text and error text are compared
// with what is expected. Informational messages are switched off so that they do not mix with
// those texts. The same class also serves the MathHelpTest suite, which calls the helper functions
// directly and only needs a working shell.
class FuswTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // next line would run on a shell that did not start.
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
};

// Each row is the command text, the expected output and the expected error, or null for none.
// Remainder wraps into the half-open range from -d/2 up to d/2, with d = 360 when no divisor is
// given: 190 gives -170, 180 gives -180 and not 180, and -190 gives 170. With a divisor of 4, 7
// gives 7 - 2*4 = -1 and 9 gives 1. The type of the argument is kept, which the trailing dot of
// printed reals shows.
TEST_F(FuswTest, ElementaryValues) {
  const Script scripts[] = {
      // The degree factor is slightly below pi/180.
      {"printf \"%.17g\\n\" Sin(30)\n", "0.49999999999999234\n", nullptr},
      {"printf \"%.17g\\n\" Asin(0.5)\n", "30.000000000000004\n", nullptr},
      {"print Acos(-1) Atan2(1., 0.)\n", "180. 90. \n", nullptr},
      {"print Remainder(190) Remainder(180) Remainder(-190)\n", "-170 -180 170 \n", nullptr},
      {"print Remainder(7 4) Remainder(7.5 5.)\n", "-1 -2.5 \n", nullptr},
      {"print Remainder({190., 30.}) Remainder({7, 9} 4)\n", "-170. 30. -1 1 \n", nullptr},
      {"print Ceil(2.1 0.5) Floor(-2.1) Ceil({2.1, -0.4} 0.5)\n", "2.5 -3. 2.5 -0. \n", nullptr},
      // Slightly negative array elements are rounding noise.
      {"print Sqrt({-0.00005, 4.}) Sqrt(9)\n", "0. 2. 3. \n", nullptr},
      {"print Sign(0) Sign(-0.0) Sign(-7) Sign({3, -2, 0}) Sign({-1.5})\n", "0 0. -1 1 -1 0 -1. \n", nullptr},
      // An integer result is read through its real copy.
      {"print Sin(Sign(-3))\n", "-0.017452 \n", nullptr},
      {"print Pi Boltzmann Boltzmann()\n", "3.141593 0.001987 0.001987 \n", nullptr},
      {"print Exp(0) Cosh(0) Tanh(0) Acosh(1) Atanh(0)\n", "1. 1. 0. 0. 0. \n", nullptr},
      // The result is a constant the line goes on with.
      {"x = Sin(30)\nprint x + 1\n", "1.5 \n", nullptr},
      {"print Remainder(5. 0.)\n", "-nan. \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// Several rows sit just past a limit: 1.0000001 for Acos, and exactly 1 for Atanh. Sqrt treats the
// same small value in two ways: -0.00005 is refused as a scalar here, but counts as 0 inside an
// array in ElementaryValues. Likewise a zero divisor is refused for integers, while the real call
// Remainder(5. 0.) goes through and prints a NaN.
TEST_F(FuswTest, RefusalsAndDomains) {
  const Script scripts[] = {
      {"print Page(1)\n", "", "[1753] illegal function Page"},
      {"print SoapMessage()\n", "", "[1753] illegal function SoapMessage"},
      {"print To(1)\n", "", "[DEPRECATED] function 'To' is deprecated. Use Nof( )"},
      {"print Sin\n", "", "[1754] wrong arguments in function Sin. sine. Syntax:\n   Sin(r|R)=>r|R\n"},
      {"print Acos(1.0000001)\n", "", "[1754] wrong arguments in function Acos. \n"},
      {"print Asin({0.5, 2.})\n", "", "[1754] wrong arguments in function Asin. \n"},
      {"print Acosh(0.5)\n", "", "[1754] wrong arguments in function Acosh. \n"},
      {"print Atanh(1.)\n", "", "[1754] wrong arguments in function Atanh. \n"},
      {"print Sqrt({-1.})\n", "", "[1742] negative array element -1 in Sqrt(R)"},
      {"print Sqrt(-0.00005)\n", "", "[1754] wrong arguments in function Sqrt. square root."},
      {"print Atan2({1., 2.} {1.})\n", "", "[1705] arrays have different length in Atan2()"},
      {"print Ceil(2. 0.)\n", "", "[1754] wrong arguments in function Ceil. Syntax:"},
      // Integer remainders by 0 have no value.
      {"print Remainder(5 0)\n", "", "[1754] wrong arguments in function Remainder. Syntax:"},
      {"print Remainder({5} 0)\n", "", "[1754] wrong arguments in function Remainder. Syntax:"},
      {"print Sin(\"a\")\n", "", "[1754] wrong arguments in function Sin."},
      {"print Audio(1)\n", "", "Page construction error"},
  };
  CHECK_SCRIPTS(scripts);
}

// The help texts as they are reported, word for word.
TEST_F(FuswTest, HelpTexts) {
  struct Case {
    const char* call;
    const char* help;
  } cases[] = {
      {"Cos", "Syntax:\n  Cos(<r>|<R>) => <r|R_cos>\n"},
      {"Tan", "tangent. Syntax:\n  Tan(r|R)=>r|R\n"},
      {"Asin", "Syntax:\n Asin(<r>|<R> ) => <r|R_angles_in_deg>\n"},
      {"Acos", "Syntax:\n Acos(<r>|<R> ) => <r|R_angles_in_deg>\n"},
      {"Atan", "Syntax:\n Atan(<r>|<R> ) => <r|R_angles_in_deg>\n"},
      {"Atan2", "Syntax:\n Atan2(<r><r2>|<R><R2> ) => <r|R_angles_in_deg>\n"},
      {"Sinh", "hyperbolic sine. Syntax:\n  Sinh(r|R)=>r|R\n"},
      {"Cosh", "Syntax:\n  Cosh(<r>|<R>) => <r|R_cosh>\n"},
      {"Tanh", "hyperbolic tangent. Syntax:\n  Tanh(r|R)=>r|R\n"},
      {"Asinh", "Syntax:\n Asinh(<r>|<R> ) => <r|R>\n"},
      {"Acosh", "Syntax:\n Acosh(<r>|<R> ) => <r|R>\n"},
      {"Atanh", "Syntax:\n Atanh(<r>|<R> ) => <r|R>\n"},
      {"Exp", "Syntax:\n  Exp(<r|R|M>) => <r|R|M>\n"},
      {"Sqrt", "square root. Syntax:\n  Sqrt(r|R|M)=>r|R|M\n"},
      {"Ceil", "Syntax:\n  Ceil(<R>|<r> [<r_precision>(1.)]) => <R|r_rounded>  # ceiling\n"},
      {"Floor", "Syntax:\n  Floor( <R|r> [<r_precision>] ) => <R|r_rounded>\n"},
      {"Remainder", "Syntax:\n  Remainder( <i|r|I|R_divisor>  <i|r|I|R_divider> ) => <i|r|I|R>\n"},
      {"Sign", "sign (1. or -1.) function. Syntax:\n  Sign(<i>|<r>|<I>|<R>|<map>)=>i|r|I|R|map_sign\n"},
  };
  for (const Case& c : cases) {
    // None of these functions takes a string, so the quoted argument leads each of them to its
    // wrong-arguments message, which ends with the help text.
    run((std::string("print ") + c.call + "(\"x\")\n").c_str());
    std::string expected = std::string("[1754] wrong arguments in function ") + c.call + ". " + c.help;
    EXPECT_NE(reported.find(expected), std::string::npos) << c.call << " reported: " << reported;
  }
}

// Word chains built by hand: function word, "(", the argument, ")".
class FuswWordsTest : public ScriptTest {
protected:
  // The one chain that every call() refills, so a word pointer from an earlier call shows the
  // newest call. Check a result before building the next chain.
  S_CMWD words[5] = {};
  S_CMWD* call(long code, const S_CMWD& arg) {
    S_CMWD* w = words;
    w[0].type = WD_FUNCTION;
    w[0].code = code;
    w[1].type = WD_ARITH;
    w[1].code = AR_PAREN_OPEN;
    w[2] = arg;
    w[3].type = WD_ARITH;
    w[3].code = AR_PAREN_CLOSE;
    w[4].type = WD_INTCONST;  // what follows the call
    // The links are rebuilt each time because a successful vkfusw() has cut words 1 to 3 out of
    // the chain.
    for (int i = 0; i < 5; i++) {
      w[i].next = i < 4 ? &w[i + 1] : nullptr;
      w[i].prev = i > 0 ? &w[i - 1] : nullptr;
    }
    // vkfusw() takes no arguments; this pointer tells it which call to evaluate.
    sh->functionWord = w;
    return w;
  }
  // Stores the record's address without copying it, so a test can compare the pointer in the
  // result with the one passed in, to tell a change in place from a new record.
  static S_CMWD value(int type, void* record) {
    S_CMWD a = {};
    a.type = type;
    a.value = record;
    return a;
  }
};

TEST_F(FuswWordsTest, ResultsByKind) {
  S_CMWD r = {};
  r.type = WD_REALCONST;
  r.real = 30;
  S_CMWD* w = call(140, r);  // Sin
  // A return of 1 means the result has replaced the function word; refused calls return 0.
  ASSERT_EQ(vkfusw(), 1);
  EXPECT_EQ(w->type, WD_REALCONST);
  EXPECT_DOUBLE_EQ(w->real, 0.49999999999999234);
  // The function code 140 must not stay behind in the word once it has become a real constant.
  EXPECT_EQ(w->code, 0);
  // The arguments are unlinked: the word after ")" follows the call.
  EXPECT_EQ(w->next, &words[4]);
  EXPECT_EQ(words[4].prev, w);

  S_CMWD i = {};
  i.type = WD_INTCONST;
  // An integer constant carries its value twice, in code and as a real copy. Both are set here,
  // and both are checked in the result.
  i.code = -3;
  i.real = -3;
  w = call(139, i);  // Sign
  ASSERT_EQ(vkfusw(), 1);
  EXPECT_EQ(w->type, WD_INTCONST);
  EXPECT_EQ(w->code, -1);
  EXPECT_EQ(w->real, -1.0);

  S_VADBAY* a = mkbfdbay(2);
  a->pt[0] = 4;
  a->pt[1] = -0.00005;
  w = call(155, value(WD_RARRAYCONST, a));  // Sqrt
  ASSERT_EQ(vkfusw(), 1);
  ASSERT_EQ(w->type, WD_RARRAYCONST);
  const S_VADBAY* ra = static_cast<const S_VADBAY*>(w->value);
  // The result is a new array; the argument's record is not reused.
  ASSERT_NE(ra, a);
  ASSERT_EQ(ra->size, 2);
  EXPECT_EQ(ra->pt[0], 2.0);
  EXPECT_EQ(ra->pt[1], 0.0);

  // The 2 by 3 shape shows that Exp works element by element, since a true matrix exponential
  // needs a square matrix. The zeros become 1 and the single 1 becomes e.
  S_VAMT* m = mkbfmt(2, 3);
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 3; j++) m->mt[i][j] = 0;
  m->mt[1][2] = 1;
  w = call(52, value(WD_MATRIXCONST, m));  // Exp
  ASSERT_EQ(vkfusw(), 1);
  ASSERT_EQ(w->type, WD_MATRIXCONST);
  const S_VAMT* rm = static_cast<const S_VAMT*>(w->value);
  ASSERT_EQ(rm->rows, 2);
  ASSERT_EQ(rm->cols, 3);
  EXPECT_FLOAT_EQ(rm->mt[0][0], 1.0f);
  EXPECT_FLOAT_EQ(rm->mt[1][2], static_cast<float>(std::exp(1.0)));
}

// A scratch map argument is changed in place; its statistics follow.
TEST_F(FuswWordsTest, SignOfAMap) {
  // A map block is 1024 bytes of header followed by the grid, here 8 floats for the 2 x 2 x 2
  // nodes given by the first three header integers. The grid runs from -3 to 4, so the signs are
  // three -1, one 0 and four 1.
  S_VAMP* m = mkbfmp(1024 + 8 * 4, 1);
  int* header = static_cast<int*>(m->fi);
  header[0] = 2;
  header[1] = 2;
  header[2] = 2;
  for (int k = 0; k < 8; k++) m->grid[k] = static_cast<float>(k - 3);
  S_CMWD* w = call(139, value(WD_MAPCONST, m));
  ASSERT_EQ(vkfusw(), 1);
  ASSERT_EQ(w->type, WD_MAPCONST);
  EXPECT_EQ(w->value, m);
  const float expected[8] = {-1, -1, -1, 0, 1, 1, 1, 1};
  for (int k = 0; k < 8; k++) EXPECT_EQ(m->grid[k], expected[k]) << k;
  const float* h = static_cast<const float*>(m->fi);
  // Header words 19, 20 and 21 hold the minimum, maximum and mean after the change: the mean is
  // (-3 + 4) / 8 = 0.125.
  EXPECT_EQ(h[19], -1.0f);
  EXPECT_EQ(h[20], 1.0f);
  EXPECT_FLOAT_EQ(h[21], 0.125f);
}

// A map that is no scratch record (a variable's) is copied, not changed.
TEST_F(FuswWordsTest, SignOfAVariableMapIsACopy) {
  S_VAMP m = {};
  // 256 floats make up the 1024-byte header, and the two after them are the grid. The vector owns
  // the memory that m points into, so it has to outlive the call.
  std::vector<float> block(256 + 2, 0.0f);
  m.fi = block.data();
  m.bytes = 1024 + 2 * 4;
  m.grid = block.data() + 256;
  m.layers = 1;
  int* header = static_cast<int*>(m.fi);
  header[0] = 2;
  header[1] = header[2] = 1;
  m.grid[0] = -5;
  m.grid[1] = 0.5f;
  S_CMWD* w = call(139, value(WD_MAPCONST, &m));
  ASSERT_EQ(vkfusw(), 1);
  const S_VAMP* r = static_cast<const S_VAMP*>(w->value);
  ASSERT_NE(r, &m);
  EXPECT_EQ(static_cast<const int*>(r->fi)[0], 2);
  EXPECT_EQ(r->grid[0], -1.0f);
  EXPECT_EQ(r->grid[1], 1.0f);
  // The source grid keeps its -5 while the copy holds -1.
  EXPECT_EQ(m.grid[0], -5.0f);
  // The copy's statistics belong to the signs -1 and 1: a mean of 0 in word 21 and a root mean
  // square deviation of 1 in word 54.
  EXPECT_FLOAT_EQ(static_cast<const float*>(r->fi)[21], 0.0f);
  EXPECT_FLOAT_EQ(static_cast<const float*>(r->fi)[54], 1.0f);
}

TEST_F(FuswWordsTest, NegativeMatrixElementsAndEmptyArrays) {
  S_VAMT* m = mkbfmt(1, 2);
  // This element is within the rounding tolerance, so the message must name the second one, -2.
  m->mt[0][0] = -0.00005f;
  m->mt[0][1] = -2;
  call(155, value(WD_MATRIXCONST, m));  // Sqrt
  std::string e = testshell::errorsOf([] { EXPECT_EQ(vkfusw(), 0); });
  EXPECT_NE(e.find("[1743] negative matrix element -2 in Sqrt()"), std::string::npos) << e;
  // An empty array is valid input: the call succeeds and gives an empty array of the same kind.
  S_CMWD* w = call(139, value(WD_RARRAYCONST, mkbfdbay(0)));  // Sign
  ASSERT_EQ(vkfusw(), 1);
  ASSERT_EQ(w->type, WD_RARRAYCONST);
  EXPECT_EQ(static_cast<const S_VADBAY*>(w->value)->size, 0);
}

// Not-a-number has sign -1 and passes the domain checks.
TEST_F(FuswWordsTest, NotANumber) {
  S_CMWD r = {};
  r.type = WD_REALCONST;
  r.real = std::nan("");
  S_CMWD* w = call(139, r);  // Sign
  ASSERT_EQ(vkfusw(), 1);
  EXPECT_EQ(w->real, -1.0);
  w = call(2, r);  // Acos
  ASSERT_EQ(vkfusw(), 1);
  EXPECT_TRUE(std::isnan(w->real));
}

TEST_F(FuswWordsTest, BadCodeIsRefusedBeforeItsNameIsRead) {
  S_CMWD r = {};
  r.type = WD_REALCONST;
  for (long code : {192L, 100000L, -1L}) {
    call(code, r);
    std::string e = testshell::errorsOf([] { EXPECT_EQ(vkfusw(), 0); });
    // The code is reported as an unsigned 32-bit number, so -1 appears as 4294967295.
    std::string expected = "[1753] illegal function #" + std::to_string(static_cast<unsigned int>(code));
    EXPECT_NE(e.find(expected), std::string::npos) << e;
  }
}

// Atom and variable slots have separate counters: after two atom slots have been taken, the first
// variable slot is still 29.
TEST_F(FuswWordsTest, TemporarySlotsCountDown) {
  EXPECT_EQ(takeAtomSlot(), 29);
  EXPECT_EQ(takeAtomSlot(), 28);
  EXPECT_EQ(takeVarSlot(), 29);
  // Named selections plus 3 bound the counter.
  sh->tmpAtomSlot = sh->nAtomSelections + 3;
  std::string e = testshell::errorsOf([] { EXPECT_EQ(takeAtomSlot(), -1); });
  EXPECT_NE(e.find("too many a_selections"), std::string::npos) << e;
}

using MathHelpTest = FuswTest;

// A refused power also returns 0, so the result alone cannot tell 0^2 from 0^0; only the message
// does. A negative base needs a whole exponent: -8^3 is -512 while -8^(1/3) is refused. The
// exponent 3e10 is whole but lies beyond the 32-bit integer range, and it is refused as well.
TEST_F(MathHelpTest, GuardedPower) {
  struct Case {
    double base, exponent, result;
    bool refused;
  } cases[] = {
      {0, 0, 0, true}, {0, -1, 0, true}, {0, 2, 0, false}, {-8, 1.0 / 3, 0, true},
      {-8, 3, -512, false}, {2, 0.5, std::sqrt(2.0), false}, {-2, 3e10, 0, true},
  };
  for (const Case& c : cases) {
    std::string e = testshell::errorsOf([&] { EXPECT_EQ(vkpow(c.base, c.exponent), c.result); });
    // Text captured during the call and text still waiting in err are joined, so the check finds
    // the message in either place.
    e += testshell::drain(err);
    EXPECT_EQ(e.find("[1755] Illegal arithmetic operation.") != std::string::npos, c.refused)
        << c.base << "^" << c.exponent << ": " << e;
  }
}

TEST_F(MathHelpTest, RainbowRamp) {
  auto same = [](double a, double b) {
    // Both colours are copied out of the returned pointers, so the comparison holds even if the
    // two calls hand back the same storage.
    S_RAINBOW x = *vkRainbow(a), y = *vkRainbow(b);
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  };
  S_RAINBOW c = *vkRainbow(0);
  EXPECT_FLOAT_EQ(c.r, 0.1f);
  EXPECT_FLOAT_EQ(c.g, 0.1f);
  EXPECT_FLOAT_EQ(c.b, 1.0f);
  c = *vkRainbow(0.5);
  EXPECT_FLOAT_EQ(c.r, 0.0f);
  EXPECT_FLOAT_EQ(c.g, 1.0f);
  EXPECT_FLOAT_EQ(c.b, 0.0f);
  c = *vkRainbow(1);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 0.0f);
  // Inputs outside 0..1 take the colour of the nearer end.
  EXPECT_TRUE(same(-1, 0));
  EXPECT_TRUE(same(2, 1));
  // The root is taken before the ramp is read, so 0.25 gives the colour at 0.5. A negative input
  // gives the blue of the low end and not a NaN.
  S_RAINBOW s = *vkRainbowSqrt(0.25);
  S_RAINBOW h = *vkRainbow(0.5);
  EXPECT_EQ(s.g, h.g);
  EXPECT_EQ(s.r, h.r);
  s = *vkRainbowSqrt(-4);
  EXPECT_FLOAT_EQ(s.b, 1.0f);
}

TEST_F(MathHelpTest, NormalPairs) {
  double sum = 0, squares = 0;
  const int n = 20000;
  for (int i = 0; i < n; i++) {
    double p[2];
    gasdev2(p);
    // One infinite or NaN value would spoil both sums, so the test stops at the first.
    ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
    sum += p[0] + p[1];
    squares += p[0] * p[0] + p[1] * p[1];
  }
  // The 40000 values give the mean a standard error of 1/200 = 0.005 and the mean square one of
  // about 0.007, so a tolerance of 0.05 leaves room for any ordinary random sequence.
  EXPECT_NEAR(sum / (2 * n), 0.0, 0.05);
  EXPECT_NEAR(squares / (2 * n), 1.0, 0.05);
}

}  // namespace fusw_test
