// Tests of expression evaluation: values and errors of texts operator by
// operator (each evaluated twice: eval clears the flags, errors are sticky),
// the order of evaluation, list:key filters, membership, indexes and
// ranges, typed JSON arrays, calls of columns and built-ins, the shared
// message sink, and the work that evaluating does not repeat.
#include <gtest/gtest.h>

#include <string>

#include "base/eval/kiveval.h"
#include "base/eval/kivevalfuncs.h"
#include "base/values/extreal.h"  // for the qualifiers
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "tests/base/eval/testeval.h"
#include "tests/base/values/testvalues.h"

namespace kiveval_eval_test {

using testeval::describe;
using testeval::mapsWithN;
using testeval::NamesEval;
using testvalues::str;

struct Case {
  const char* text;
  const char* value;  // describe () of the value
  const char* error;  // the recorded error, or null
};

// Parses once and evaluates twice: the same value and error both times,
// the flags cleared by the first evaluation.
void checkCases(KivEval& e, const Case* cases, size_t n, int flagWord = KivEval::FoldFlag) {
  for (size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    e.flags = flagWord;
    ASSERT_TRUE(e.setExpression(c.text)) << c.text << ": " << str(e.errorText);
    for (int round = 0; round < 2; ++round) {
      KivVariant v;
      KivString error;
      bool ok = e.eval(v, &error);
      EXPECT_EQ(e.flags, 0) << c.text;
      EXPECT_EQ(describe(v), c.value) << c.text << " round " << round;
      EXPECT_EQ(ok, c.error == nullptr) << c.text;
      if (!c.error) continue;
      EXPECT_EQ(str(error), c.error) << c.text << " round " << round;
    }
  }
}

class KivEvalEval : public testing::Test {
protected:
  void SetUp() override { KivEval::resetErrorCount(nullptr); }
  void TearDown() override { KivEval::resetErrorCount(nullptr); }
};

TEST_F(KivEvalEval, Operators) {
  const Case cases[] = {
      // arithmetic through the variant's operations
      {"1 + 2.5", "Real:3.5", nullptr},
      {"2.5 + 1", "Real:3.5", nullptr},
      {"7 / 2", "Int:3", nullptr},
      {"7 / 2.0", "Real:3.5", nullptr},
      {"'a' + 1", "String:a1", nullptr},
      {"1 + 'a'", "String:1a", nullptr},
      {"'a' - 1", "Null:", nullptr},
      {"-7 % 3", "Int:-1", nullptr},
      {"7.9 % 3", "Int:2", nullptr},  // toInt rounds
      {"2 ** 10", "Int:1024", nullptr},
      {"2 ** 3 ** 2", "Int:64", nullptr},
      {"-2 ** 2", "Int:4", nullptr},
      {"2 ** 0.5 > 1.41", "Logical:1", nullptr},
      {"8 - 3 - 2", "Int:3", nullptr},
      {"-(2 ** 63)", "Int:-9223372036854775808", nullptr},
      // literals beyond 32 bits are what they say
      {"3333333333 + 1", "Int:3333333334", nullptr},
      {"-3333333333 - 1", "Int:-3333333334", nullptr},
      {"0x100000000 / 2", "Int:2147483648", nullptr},
      {"-9223372036854775808", "Int:-9223372036854775808", nullptr},
      {"-9223372036854775808 + 1", "Int:-9223372036854775807", nullptr},
      {"- 9223372036854775808 / 2", "Int:-4611686018427387904", nullptr},
      {"9223372036854775808 == 2.0 ** 63", "Logical:1", nullptr},
      {"99999999999999999999 > 2 ** 62", "Logical:1", nullptr},
      {"{1, 2} * 2", "Collection{Int:2 Int:4}", nullptr},
      // no signal from integers
      {"7 / 0", "Null:", nullptr},
      {"7 % 0", "Null:", nullptr},
      {"(2 ** 63) % -1", "Int:0", nullptr},
      {"(2 ** 63) / -1", "Int:-9223372036854775808", nullptr},
      {"-7 % -1", "Int:0", nullptr},
      // truth: a Real is never true
      {"1.5 & yes", "Logical:0", nullptr},
      {"1.5 & true", "Logical:0", nullptr},
      {"'' | 0", "Logical:0", nullptr},
      {"'x' & 1", "Logical:1", nullptr},
      {"!0", "Logical:1", nullptr},
      {"!'x'", "Logical:0", nullptr},
      // comparisons
      {"2 == 2.0", "Logical:1", nullptr},
      {"'a' < 'b'", "Logical:1", nullptr},
      {"3 >= 4", "Logical:0", nullptr},
      {"3 != 4", "Logical:1", nullptr},
      {"1 <= 1", "Logical:1", nullptr},
      // the conditional evaluates one branch only
      {"1 ? 'a' : {1}[99]", "String:a", nullptr},
      {"0 ? {1}[99] : 'b'", "String:b", nullptr},
      {"'' ? 1 : 0.5 ? 2 : 3", "Int:3", nullptr},
      // indexes and ranges, "$" the size of what is indexed
      {"{10, 20, 30}[2]", "Int:20", nullptr},
      {"{10, 20, 30}[3]", "Int:30", nullptr},
      {"{10, 20, 30}[$]", "Int:30", nullptr},
      {"{10, 20, 30}[$ - 1]", "Int:20", nullptr},
      {"{10, 20, 30}[2:3]", "Collection{Int:20 Int:30}", nullptr},
      {"{10, 20, 30}[1:$]", "Collection{Int:10 Int:20 Int:30}", nullptr},
      {"{10, {1, 2}}[2][$]", "Int:2", nullptr},
      {"'abc'[2]", "Char:", nullptr},
      {"{10, 20, 30}[0]", "Null:", "bad index '0'\n"},
      {"{10, 20, 30}[4]", "Null:", "bad index '4'\n"},
      {"{10, 20, 30}[3:2]", "Null:", "bad index pair '3:2'\n"},
      {"{10, 20, 30}[0:2]", "Null:", "bad index pair '0:2'\n"},
      {"{10, 20, 30}[2:'x']", "Null:", "bad index pair '2:0'\n"},
      {"{10, 20, 30}[1:2 ** 40]", "Null:", "bad index pair '1:2147483647'\n"},
      {"$ + 1", "Null:", "can not use '$' outside index [] expression\n"},
      // the right operand first: its error survives
      {"{1}[7] + {2}[8]", "Null:", "bad index '8'\n"},
      {"{1}[7] < {2}[8]", "Logical:0", "bad index '8'\n"},
      {"{1}[7] & {2}[8]", "Logical:0", "bad index '8'\n"},
      // other operators evaluate from the first child
      {"{1}[7] ~ {2}[8]", "Logical:0", "bad index '7'\n"},
      // membership: sorted constant lists are searched by halves
      {"5 in {1, 5, 9}", "Logical:1", nullptr},
      {"4 !in {1, 5, 9}", "Logical:1", nullptr},
      {"9 in {9, 1, 5, 3, 7}", "Logical:1", nullptr},
      {"'b' in {'c', 'b', 'a'}", "Logical:1", nullptr},
      {"2 in {2}", "Logical:1", nullptr},
      {"2 in {}", "Logical:0", nullptr},
      {"2 in {3, 2}[1:2]", "Logical:1", nullptr},
      // patterns and text tests
      {"'ABC' ~~ 'b':i", "Logical:1", nullptr},
      {"'ABC' ~~ 'b'", "Logical:0", nullptr},
      {"'ABC' !~~ 'b'", "Logical:1", nullptr},
      {"'abc' ~^ 'ab'", "Logical:1", nullptr},
      {"'abc' !~^ 'AB':i", "Logical:0", nullptr},
      {"'abc' !~$ 'bc'", "Logical:0", nullptr},
      {"'abc' ~$ 'abcd'", "Logical:0", nullptr},
      {"'abc' ~~ ''", "Logical:1", nullptr},
      {"'abc' ~ 'b.'", "Logical:1", nullptr},
      {"'ab' ~ 'b.'", "Logical:0", nullptr},
      {"'ABC' ~ 'b':i", "Logical:1", nullptr},
      {"'abc' !~ 'x'", "Logical:1", nullptr},
      {"'abc' ~ '('", "Logical:0", nullptr},
      {"314 ~ 3 + 0.14", "Logical:0", nullptr},
      {"'3.14159' ~ Pi", "Logical:1", nullptr},
      {"'a' + 'bc' ~ 'a' + 'b'", "Logical:1", nullptr},
      // operators without a meaning
      {"1 && 1", "Null:", "'&&' is not supported\n"},
      {"1 || 0", "Null:", "'||' is not supported\n"},
      {"4 // 2", "Null:", "'//' is not supported\n"},
      {"4 /// 2", "Null:", "'///' is not supported\n"},
      {"1 shl 2", "Null:", "'shl' is not supported\n"},
      {"1 shr 2", "Null:", "'shr' is not supported\n"},
      {"1 <-> 2", "Null:", "'<->' is not supported\n"},
      // arrays and constants
      {"{1, 'a', {}}", "Collection{Int:1 String:a Collection{}}", nullptr},
      {"Pi", "Real:3.14159", nullptr},
      {"null", "Null:", nullptr},
      {"yes", "Logical:1", nullptr},
  };
  KivEval e;
  checkCases(e, cases, sizeof cases / sizeof cases[0]);
}

TEST_F(KivEvalEval, BuiltinFunctions) {
  const Case cases[] = {
      {"Log(8, 2)", "Real:3", nullptr},
      {"Max(1, '5')", "Int:5", nullptr},
      {"String(255, '%x')", "String:ff", nullptr},
      {"Nof({1, 2, 3}) + Sum(1, 2)", "Real:6", nullptr},
      {"Log(8, 1)", "Null:",
       "[Log]: argument 2 should be not equal 1 [this error message will be only reported once]"},
  };
  KivEval e;
  checkCases(e, cases, sizeof cases / sizeof cases[0]);
}

TEST_F(KivEvalEval, ColumnsListFiltersAndKeys) {
  NamesEval e;
  e.values[4] = mapsWithN({1, 5});                       // m
  e.values[5] = KivVariant(testvalues::intVector({5}));  // x
  e.values[0] = KivVariant(2);                           // a
  const Case cases[] = {
      {"a * 10 + a", "Int:22", nullptr},
      {"m:n > 2", "Collection{Map{n=Int:5}}", nullptr},
      {"m:n == 1", "Collection{Map{n=Int:1}}", nullptr},
      {"m:n != 1", "Collection{Map{n=Int:5}}", nullptr},
      {"m:n <= 5", "Collection{Map{n=Int:1} Map{n=Int:5}}", nullptr},
      {"m:n >= 5", "Collection{Map{n=Int:5}}", nullptr},
      {"m:n < 1", "Collection{}", nullptr},
      {"m:n !~~ '5'", "Collection{Map{n=Int:1}}", nullptr},
      {"m:n ~~ '5'", "Collection{Map{n=Int:5}}", nullptr},
      {"m:n ~^ '1'", "Collection{Map{n=Int:1}}", nullptr},
      {"m:n !~$ '1'", "Collection{Map{n=Int:5}}", nullptr},
      {"m:n ~ '^[0-4]$'", "Collection{Map{n=Int:1}}", nullptr},
      {"m:n !~ '^[0-4]$'", "Collection{Map{n=Int:5}}", nullptr},
      {"m:n", "Collection{Int:1 Int:5 Null:}", nullptr},
      {"m:n:n", "Collection{Null: Null: Null:}", nullptr},
      {"m[1].n", "Int:1", nullptr},
      {"m[1]:n", "Collection{Int:1}", nullptr},
      {"m[3]:n", "Collection{Null:}", nullptr},
      {"m:9 ~ '5'", "Collection{}", nullptr},  // the key is always a text here
      {"m:a ~~ '5'", "Collection{}", nullptr},
      {"m:n in {1}", "Logical:0", nullptr},  // in ignores the key
      {"5 in x", "Logical:0", nullptr},      // an IVector holds nothing
      {"5 in {x[1], 6}", "Logical:1", nullptr},
      {"x[$]", "Int:5", nullptr},
      {"{10, 20, 30}[a]", "Int:20", nullptr},
  };
  checkCases(e, cases, sizeof cases / sizeof cases[0]);
}

// A key child that is no String, as trees built by other users may hold,
// indexes the subject before the pattern test.
// A qualified real is ordered against another value only when the order
// is known: a value below 4.5 is below 5 but neither below nor above 2.
TEST_F(KivEvalEval, QualifiedRealsOrderOnlyWhereTheOrderIsKnown) {
  NamesEval e;
  KivVariant below(4.5), above(4.5), undefined(0.0);
  below.setQualifier(DBSPEC_BELOW);
  above.setQualifier(DBSPEC_ABOVE);
  undefined.setQualifier(DBSPEC_ND);
  e.values[5] = below;      // x
  e.values[6] = above;      // y
  e.values[7] = undefined;  // z
  const Case cases[] = {
      {"x < 2.0", "Logical:0", nullptr},   {"x > 2.0", "Logical:0", nullptr},
      {"x <= 2.0", "Logical:0", nullptr},  {"x >= 2.0", "Logical:0", nullptr},
      {"x < 5.0", "Logical:1", nullptr},   {"x <= 4.5", "Logical:1", nullptr},
      {"x > 5.0", "Logical:0", nullptr},   {"x < 5", "Logical:1", nullptr},
      {"y > 2.0", "Logical:1", nullptr},   {"y < 9.0", "Logical:0", nullptr},
      {"y > 9.0", "Logical:0", nullptr},   {"x < y", "Logical:1", nullptr},
      {"y < x", "Logical:0", nullptr},     {"x < x", "Logical:0", nullptr},
      {"z > 1.0", "Logical:0", nullptr},   {"z < 1.0", "Logical:0", nullptr},
      {"1.0 < x", "Logical:0", nullptr},   {"1.0 > x", "Logical:0", nullptr},
      {"5.0 > x", "Logical:1", nullptr},   {"x != 2.0", "Logical:1", nullptr},
  };
  checkCases(e, cases, sizeof cases / sizeof cases[0]);
}

TEST_F(KivEvalEval, KeyThatIsNoTextIndexesTheSubject) {
  NamesEval e;
  e.values[4] = mapsWithN({1, 5});
  ASSERT_TRUE(e.setExpression("m:n ~ '5'"));
  KivEvalNode* key = e.root->children[2];
  key->value = KivVariant(2);
  EXPECT_EQ(describe(e.eval()), "Logical:1");  // the text of the second map holds 5
  key->value = KivVariant(9);
  KivVariant v;
  KivString error;
  EXPECT_FALSE(e.eval(v, &error));
  EXPECT_EQ(describe(v), "Null:");
  EXPECT_EQ(str(error), "bad index '9'\n");
  // The text tests ignore such a key.
  ASSERT_TRUE(e.setExpression("m:n ~~ '5'"));
  e.root->children[2]->value = KivVariant(2);
  EXPECT_EQ(describe(e.eval()), "Logical:1");
}

TEST_F(KivEvalEval, JsonArraysAreTypedOnlyWhileParsing) {
  const Case cases[] = {
      {"[1, 2]", "Collection{Int:1 Int:2}", nullptr},
      {"{\"a\": [1, 2], \"b\": [1, 2.5], \"c\": ['x'], \"d\": [2.5, 1], \"e\": [yes, 1]}",
       "Map{a=IVector:{1,2} b=RVector:{1.,2.5} c=SVector:{x} d=Collection{Real:2.5 Int:1} "
       "e=IVector:{1,1}}",
       nullptr},
      {"{\"a\": [null, 'x']}", "Map{a=SVector:{,x}}", nullptr},
      {"{\"a\": []}", "Map{a=Collection{}}", nullptr},
  };
  KivEval e;
  checkCases(e, cases, sizeof cases / sizeof cases[0], KivEval::FoldFlag | KivEval::JsonFlag);
}

TEST_F(KivEvalEval, ErrorsStayUntilTheNextExpression) {
  NamesEval e;
  e.values[0] = KivVariant(0);
  ASSERT_TRUE(e.setExpression("{1, 2}[a]"));
  KivVariant v;
  KivString error;
  EXPECT_FALSE(e.eval(v, &error));
  EXPECT_EQ(str(error), "bad index '0'\n");
  e.values[0] = KivVariant(2);  // the next item is good, the error stays
  EXPECT_FALSE(e.eval(v, nullptr));
  EXPECT_EQ(describe(v), "Int:2");
  ASSERT_TRUE(e.setExpression("{1, 2}[a]"));
  EXPECT_TRUE(e.eval(v, &error));
  EXPECT_EQ(describe(v), "Int:2");
  // By-name leaves, which only subclasses make, report their name.
  KivEval plain;
  ASSERT_TRUE(plain.setExpression("1"));
  plain.root->index = KivEval::ByNameLeaf;
  plain.root->name = "who";
  EXPECT_TRUE(plain.eval().isNull());
  EXPECT_EQ(str(plain.errorText), "unknown identifier 'who'");
}

TEST_F(KivEvalEval, ImplicitArgumentAndColumnsWhileParsing) {
  NamesEval e;
  e.implicit = KivVariant(4);
  e.values[1] = KivVariant(6);
  ASSERT_TRUE(e.setExpression("k + b"));  // k(@) adds the implicit 4
  EXPECT_EQ(describe(e.eval()), "Int:10");
  // While parsing, only the folding question reaches funcI (flag 2 set):
  // b is asked, d is not, since its argument is not constant.
  NamesEval plain;
  ASSERT_TRUE(plain.setExpression("d(b)"));
  EXPECT_EQ(plain.calls, 1);
  EXPECT_EQ(testeval::tree(plain.root), "d(b)");
}

TEST_F(KivEvalEval, TheRegistryMessageSinkIsShared) {
  KivEval first;
  ASSERT_TRUE(first.setExpression("Log(8, 1)"));
  KivVariant v;
  EXPECT_FALSE(first.eval(v, nullptr));
  // The message stays in the sink for every later call of a built-in ...
  KivEval second;
  ASSERT_TRUE(second.setExpression("Log(8, 2)"));
  EXPECT_FALSE(second.eval(v, nullptr));
  EXPECT_EQ(describe(v), "Real:3");
  // ... until resetErrorCount, which also sets the error output.
  static std::string seen;
  seen.clear();
  KivEval::resetErrorCount([](const char* text) {
    seen += text;
    return 0;
  });
  ASSERT_TRUE(second.setExpression("Log(8, 2) + Log(2, 1)"));
  EXPECT_FALSE(second.eval(v, nullptr));
  EXPECT_NE(seen.find("[Log]: argument 2 should be not equal 1"), std::string::npos) << seen;
  KivEval::resetErrorCount(nullptr);
  EXPECT_EQ(kivEvalBuiltins().io.errorFn, nullptr);
  ASSERT_TRUE(second.setExpression("Log(8, 2)"));
  EXPECT_TRUE(second.eval(v, nullptr));
}

TEST_F(KivEvalEval, EvaluationReusesTheParsedTree) {
  KivEval e;
  ASSERT_TRUE(e.setExpression("'xab' ~ 'a.' & 3 in {5, 3, 1}"));
  const KivEvalNode* match = e.root->children[0];
  const KivRegex* compiled = match->children[1]->value.regexPtr();
  ASSERT_NE(compiled, nullptr);
  int pos = e.scanner->pos;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(describe(e.eval()), "Logical:1");
  EXPECT_EQ(match->children[1]->value.regexPtr(), compiled);
  EXPECT_EQ(e.scanner->pos, pos);  // nothing read again
  EXPECT_EQ(e.evalType(), 1);
}

}  // namespace kiveval_eval_test
