// Tests of comparisons that select table rows, through the command loop:
// columns against values (mirrored too) and lists, string columns by case
// and pattern, rows beyond a short column, the combination and negation of
// row subsets, parray comparisons, and table members of row subsets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/shell/vars/bintable.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/interp/lexer.h"
#include "base/values/kivvariant.h"
#include "tables/shell/pitem.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace bintable_test {

namespace ev = exprvalues;
using testscript::Script;
using testscript::ScriptTest;

class BintableTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    // T: n 5 3 9 1 7, x with an undefined and a "below" value, s names
    t = ev::table("T", {5, 3, 9, 1, 7}, {0.5, 1.5, 2.5, 3.5, 4.5}, {"abc", "ABC", "xyz", "Cab", "cc"});
    x = static_cast<S_VADBAY*>(t->tb[1]);
    x->spec = reinterpret_cast<unsigned char*>(NNEW0(char, 5));
    x->spec[4] = DB_BELOW;  // <4.5
  }
  // Lexes and evaluates line as the loop does; the first word after the
  // command stays for a look.
  S_CMWD* evaluated(const char* line, int expected = 1) {
    freeTokenCache(sh->historyCurrent ? sh->historyCurrent->tokens : nullptr);
    if (sh->historyCurrent) sh->historyCurrent->tokens = nullptr;
    free(sh->rawLine);
    sh->rawLine = msncpy(line, -1);
    sh->tmpAtomSlot = sh->tmpVarSlot = 29;
    sh->rowMaskCounter = 1;
    EXPECT_EQ(azcmll(), 1) << line;
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    std::string e = testshell::errorsOf([&] { EXPECT_EQ(vkpcll(), expected) << line; });
    reported = e + testshell::drain(err);
    return sh->command ? sh->command->next : nullptr;
  }
  // The rows (1-based) that the expression selects.
  std::vector<int> rows(const std::string& expression) {
    S_CMWD* w = evaluated(("print " + expression).c_str());
    EXPECT_EQ(reported, "") << expression;
    if (!w || w->type != WD_TABLECONST) {
      ADD_FAILURE() << expression << " gave no table word";
      return {};
    }
    EXPECT_EQ(w->value, t) << expression;
    return ev::rowsWithBit(t, static_cast<int>(w->code % 32));
  }
  S_VATB* t = nullptr;
  S_VADBAY* x = nullptr;
};

using Rows = std::vector<int>;

TEST_F(BintableTest, NumericColumnsAgainstValuesAndLists) {
  struct Case {
    const char* expression;
    Rows rows;
  } cases[] = {
      {"T.n > 4", {1, 3, 5}},
      {"T.n >= 5", {1, 3, 5}},
      {"T.n < 5", {2, 4}},
      {"T.n <= 3", {2, 4}},
      {"T.n == 9", {3}},
      {"T.n != 9", {1, 2, 4, 5}},
      // The value on the left mirrors the operator.
      {"5 < T.n", {3, 5}},
      {"5 >= T.n", {1, 2, 4}},
      {"9 == T.n", {3}},
      // An integer column against a real compares the elements as reals.
      {"T.n > 4.5", {1, 3, 5}},
      {"T.n == {1, 9}", {3, 4}},
      {"T.n != {1, 9}", {1, 2, 5}},
      // A "below" element is below every bound at or above it, and in no
      // order against a smaller one.
      {"T.x > 2.0", {3, 4}},
      {"3.0 > T.x", {1, 2, 3}},
      {"T.x < 2.0", {1, 2}},
      {"T.x <= 2.0", {1, 2}},
      {"5.0 > T.x", {1, 2, 3, 4, 5}},
      {"T.x == {0.5, 2.5}", {1, 3}},
      // The qualifier of an element takes part: <4.5 is not above 4.
      {"T.x >= 4", {}},
      {"T.x < 4.5", {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(rows(c.expression), c.rows) << c.expression;
}

TEST_F(BintableTest, RowsBeyondAShortColumnAreNeverSelected) {
  S_VAIIAY* n = static_cast<S_VAIIAY*>(t->tb[0]);
  n->size = 3;
  for (int i = 0; i < 5; i++) t->ms[i] = -1;  // every bit set before
  EXPECT_EQ(rows("T.n > 0"), (Rows{1, 2, 3}));
  for (int i = 0; i < 5; i++) t->ms[i] = -1;
  EXPECT_EQ(rows("T.n == 5"), (Rows{1}));
  EXPECT_EQ(rows("T.n != 5"), (Rows{2, 3}));
}

TEST_F(BintableTest, StringColumnsByCaseSettingAndPattern) {
  setLogical("l_caseSensitivity", 0);
  EXPECT_EQ(rows("T.s == \"abc\""), (Rows{1, 2}));
  EXPECT_EQ(rows("T.s != \"abc\""), (Rows{3, 4, 5}));
  EXPECT_EQ(rows("\"xyz\" == T.s"), (Rows{3}));
  EXPECT_EQ(rows("T.s ~ \"c*\""), (Rows{4, 5}));
  EXPECT_EQ(rows("T.s !~ \"*b*\""), (Rows{3, 5}));
  EXPECT_EQ(rows("T.s == {\"xyz\", \"cc\"}"), (Rows{3, 5}));
  EXPECT_EQ(rows("T.s ~ {\"x*\", \"?c\"}"), (Rows{3, 5}));
  EXPECT_EQ(rows("T.s !~ {\"x*\", \"?c\"}"), (Rows{1, 2, 4}));
  setLogical("l_caseSensitivity", 1);
  EXPECT_EQ(rows("T.s == \"abc\""), (Rows{1}));
  EXPECT_EQ(rows("T.s ~ \"C*\""), (Rows{4}));
}

TEST_F(BintableTest, PairsWithoutARoutineFail) {
  const Script scripts[] = {
      // The row bit is taken, but no routine applies: the evaluator's 2134.
      {"print T.s > \"abc\"\n", "", "[2134] impossible arithmetics"},
      {"print T.n > {1, 2}\n", "", "[2134] impossible arithmetics"},
      {"print T.n == {1.0, 2.0}\n", "", "[2134] impossible arithmetics"},
      {"print \"abc\" < T.s\n", "", "[2134] impossible arithmetics"},
      {"print 2.5 < T.n\n", "", "[2134] impossible arithmetics"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(BintableTest, RowSubsetsCombineWithinOneTable) {
  EXPECT_EQ(rows("(T.n > 4) & (T.n < 8)"), (Rows{1, 5}));
  EXPECT_EQ(rows("(T.n > 4) | (T.n == 1)"), (Rows{1, 3, 4, 5}));
  EXPECT_EQ(rows("(T.n > 4) ^ (T.n < 6)"), (Rows{2, 3, 4, 5}));
  // A subset combined with itself stays.
  EXPECT_EQ(rows("T[2] & T[2]"), (Rows{2}));
  // Negation makes a new subset and leaves the first one as it was.
  S_CMWD* w = evaluated("print !(T.n > 4)");
  ASSERT_EQ(w->type, WD_TABLECONST);
  EXPECT_EQ(ev::rowsWithBit(t, static_cast<int>(w->code)), (Rows{2, 4}));
  EXPECT_EQ(ev::rowsWithBit(t, 1), (Rows{1, 3, 5}));
  S_VATB* other = ev::table("U", {1, 2}, {1, 2}, {"a", "b"});
  ASSERT_NE(other, nullptr);
  const Script scripts[] = {
      {"print (T.n > 1) & (U.n > 1)\n", "", "[2171] can not operate on two DIFFERENT tables"},
      {"print (T.n > 1) | (U.n > 1)\n", "", "[2176] can not operate on two DIFFERENT tables"},
      {"print (T.n > 1) ^ (U.n > 1)\n", "", "[2178] can not operate on two DIFFERENT tables"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(BintableTest, MembersOfRowSubsets) {
  const Script scripts[] = {
      {"print (T.n > 4).s\n", "abc xyz cc \n", nullptr},
      {"print (T.s ~ \"c*\").n\n", "7 \n", nullptr},
      {"print (T.n > 4).x\n", "0.5 2.5 4.5 \n", nullptr},
      {"print T[2:3].n\n", "3 9 \n", nullptr},
      // No row marked: an empty array.
      {"print Nof((T.n > 100).n)\n", "0 \n", nullptr},
      {"print (T.n > 4).nothing\n", "", "[3905] illegal table member .nothing"},
  };
  CHECK_SCRIPTS(scripts);
  // The texts are copies: the table's own stay.
  S_CMWD* w = evaluated("print (T.n == 9).s");
  ASSERT_EQ(w->type, WD_SARRAYCONST);
  const S_VASTAY* s = static_cast<const S_VASTAY*>(w->value);
  ASSERT_EQ(s->size, 1);
  EXPECT_NE(s->pt[0], static_cast<S_VASTAY*>(t->tb[2])->pt[2]);
}

// Parrays of collections, compared item by item.
class ParrayCompareTest : public BintableTest {
protected:
  S_VAPTAY* items(int kind, int n) {
    S_VAPTAY* p = NEW0(S_VAPTAY);
    p->itemKind = kind;
    p->size = n;
    p->pt = NNEW0(void*, n + 1);
    owned.push_back(p);
    return p;
  }
  void TearDown() override {
    for (S_VAPTAY* p : owned) {
      free(p->pt);
      free(p);
    }
    BintableTest::TearDown();
  }
  std::vector<S_VAPTAY*> owned;
};

TEST_F(ParrayCompareTest, KindsCountsAndEveryPair) {
  S_VATB* none = nullptr;
  int row = 0;
  // Different item kinds compare by their kind numbers.
  S_VAPTAY* a = items(PT_DATE, 0);
  S_VAPTAY* b = items(PT_COLLECTION, 0);
  EXPECT_EQ(parrayCompare(a, b, 17, &none, &row), 0);
  EXPECT_EQ(parrayCompare(a, b, 22, &none, &row), 1);
  EXPECT_EQ(parrayCompare(a, b, 20, &none, &row), 1);
  // Then by counts: 0 items against 1.
  S_VAPTAY* c = items(PT_DATE, 1);
  EXPECT_EQ(parrayCompare(a, c, 20, &none, &row), 1);
  EXPECT_EQ(parrayCompare(a, c, 17, &none, &row), 0);
  // Equal counts of empty items: every pair is equal.
  S_VAPTAY* d = items(PT_DATE, 1);
  EXPECT_EQ(parrayCompare(c, d, 17, &none, &row), 1);
  EXPECT_EQ(none, nullptr);
}

// A parray column of variants: rows by item comparison and by match.
TEST_F(BintableTest, ParrayColumnsSelectRows) {
  S_VAPTAY* v = ev::newVariable<S_VAPTAY>("T.v", WD_PARRAY);
  v->itemKind = PT_VARIANT;
  v->size = 4;  // the fifth row has no item
  v->pt = NNEW0(void*, 5);
  const int values[4] = {3, 1, 4, 1};
  for (int i = 0; i < 4; i++) v->pt[i] = new KivVariant(static_cast<int64_t>(values[i]));
  t->tb = static_cast<void**>(realloc(t->tb, 4 * sizeof(void*)));
  t->tbty = static_cast<int*>(realloc(t->tbty, 4 * sizeof(int)));
  t->tb[3] = v;
  t->tbty[3] = WD_PARRAYCONST;
  t->nCol = 4;
  S_VAPTAY* p = ev::newVariable<S_VAPTAY>("p", WD_PARRAY);
  p->itemKind = PT_VARIANT;
  p->size = 2;
  p->pt = NNEW0(void*, 3);
  p->pt[0] = new KivVariant(static_cast<int64_t>(1));
  p->pt[1] = new KivVariant(static_cast<int64_t>(3));
  // A row holds when its item compares so with some item of p.
  EXPECT_EQ(rows("T.v == p"), (Rows{1, 2, 4}));
  EXPECT_EQ(rows("T.v != p"), (Rows{3, 5}));
  EXPECT_EQ(rows("T.v > p"), (Rows{1, 3}));
  EXPECT_EQ(rows("T.v ~ 4"), (Rows{3}));
  // Items of another kind compare by kind: a logical value, no rows.
  S_VAPTAY* q = ev::newVariable<S_VAPTAY>("q", WD_PARRAY);
  q->itemKind = PT_DATE;
  const Script scripts[] = {
      {"print T.v == q\n", "no \n", nullptr},
      {"print T.v != q\n", "yes \n", nullptr},
      {"print (T.v == p).n\n", "5 3 1 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace bintable_test
