// Tests of unary negation through the command loop: numbers with their
// qualifiers, arrays, matrices and maps negated in scratch copies that
// leave the variables alone, virtual arrays and kinds without a negation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace negate_test {

using testscript::Script;
using testscript::ScriptTest;
namespace ev = exprvalues;

// Fixture for negation, checked both through printed text and by looking at the evaluated word
// itself.
class NegateTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  // Lexes and evaluates a line without running its command, and returns the word after the command
  // name, or null when no command is left. Tests use it to inspect results that printed text would
  // not fully show.
  S_CMWD* evaluated(const char* line) {
    freeTokenCache(sh->historyCurrent ? sh->historyCurrent->tokens : nullptr);
    // The cached tokens belong to the previous line; the pointer is cleared so that nothing freed
    // is used again.
    if (sh->historyCurrent) sh->historyCurrent->tokens = nullptr;
    free(sh->rawLine);
    // The shell owns this copy, which the next call frees before replacing it.
    sh->rawLine = msncpy(line, -1);
    EXPECT_EQ(azcmll(), 1) << line;
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    EXPECT_EQ(vkpcll(), 1) << line;
    return sh->command ? sh->command->next : nullptr;
  }
};

TEST_F(NegateTest, NumbersAndArraysInScratchCopies) {
  S_VAIIAY* ia = ev::iarray("ia", {1, -2, 3});
  S_VADBAY* ra = ev::rarray("ra", {1.5, 2}, {DB_BELOW, DB_PINF});
  // In the mixed case -1 - 1.5 gives -2.5, and the second element has no partner. The last script
  // negates the smallest 64-bit integer, whose positive counterpart does not fit, so the value
  // comes back unchanged.
  const Script scripts[] = {
      {"print -{1,2}\nprint -{1.5}\n", "-1 -2 \n-1.5 \n", nullptr},
      // Between two arrays the sign is a difference (the mixed one is as
      // long as the shorter array).
      {"print -{1,2} -{1.5}\n", "-2.5 \n", nullptr},
      {"print -ia\nprint ia\n", "-1 2 -3 \n1 -2 3 \n", nullptr},
      {"print -(-9223372036854775807 - 1)\n", "-9223372036854775808 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // Negation mirrors the qualifiers along with the numbers: below 1.5 becomes above -1.5, and plus
  // infinity becomes minus infinity.
  S_CMWD* w = evaluated("print -ra");
  ASSERT_EQ(w->type, WD_RARRAYCONST);
  const S_VADBAY* r = static_cast<const S_VADBAY*>(w->value);
  EXPECT_NE(r, ra);
  EXPECT_EQ(isbfcm(r), 1);
  EXPECT_EQ(r->pt[0], -1.5);
  ASSERT_NE(r->spec, nullptr);
  EXPECT_EQ(r->spec[0], DB_ABOVE);
  EXPECT_EQ(r->spec[1], DB_MINF);
  EXPECT_EQ(ra->pt[0], 1.5);
  EXPECT_EQ(ra->spec[0], DB_BELOW);
  EXPECT_EQ(ia->pt[1], -2);
}

TEST_F(NegateTest, MatricesAndMaps) {
  S_VAMT* m = ev::matrix("M", 2, 2);
  S_VAMP* mp = ev::map("mp", 2, 1, 1);
  float* header = static_cast<float*>(mp->fi);
  // The map helper writes only the three sizes into the header, so the statistics are filled in
  // here: 111 and 211 are the smallest and largest grid values and 161 is their mean.
  header[19] = 111, header[20] = 211, header[21] = 161, header[54] = 50;
  run("print -M\n");
  EXPECT_EQ(printed, "-11. -12. \n-21. -22. \n");
  EXPECT_EQ(m->mt[0][0], 11);
  S_CMWD* w = evaluated("print -mp");
  ASSERT_EQ(w->type, WD_MAPCONST);
  const S_VAMP* n = static_cast<const S_VAMP*>(w->value);
  EXPECT_NE(n, mp);
  EXPECT_EQ(n->grid[0], -111);
  EXPECT_EQ(n->grid[1], -211);
  const float* h = static_cast<const float*>(n->fi);
  EXPECT_EQ(h[19], -211);  // the new minimum is minus the old maximum
  EXPECT_EQ(h[20], -111);
  EXPECT_EQ(h[21], -161);
  // This entry must come through with its sign unchanged.
  EXPECT_EQ(h[54], 50);
  // The source map keeps its grid and its header, so the result cannot share its block.
  EXPECT_EQ(mp->grid[0], 111);
  EXPECT_EQ(header[19], 111);
}

TEST_F(NegateTest, KindsWithoutANegation) {
  S_VAIIAY* va = ev::newVariable<S_VAIIAY>("va", WD_IARRAY);
  va->size = -1;  // a virtual view
  ev::newVariable<S_VAGROB>("g", WD_GROB);
  // An operand that cannot be negated reports its own reason first and then the general arithmetic
  // error, while !1 is rejected as syntax.
  const Script scripts[] = {
      {"print -va\n", "", "[2244] can't do it for virtual arrays\n Error> [2136] impossible arithmetics"},
      {"print -g\n", "", "[2247] illegal operand type for unary operation\n Error> [2136] impossible arithmetics"},
      {"print !1\n", "", "[2139] wrong syntax in print !1"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace negate_test
