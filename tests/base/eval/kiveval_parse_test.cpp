// Tests of the expression parser: the trees of texts (precedence, prefixes,
// postfixes, conditionals, list:key comparisons, folded calls and arrays,
// compiled patterns, sorted lists, JSON arrays and objects), the messages
// and codes of refused texts, name resolution through the registry and the
// concrete evaluator, keyword arguments, and the limits on hostile nesting.
#include <gtest/gtest.h>

#include <string>

#include "base/eval/kiveval.h"
#include "base/eval/kivevalfuncs.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "tests/base/eval/testeval.h"
#include "tests/base/values/testvalues.h"

namespace kiveval_parse_test {

using testeval::describe;
using testeval::NamesEval;
using testeval::tree;
using testvalues::str;

struct Case {
  const char* text;
  const char* expected;  // the tree, or the error text
  int code;              // 0 for a tree, else the error code
};

// Parses each text with a fresh evaluator of the flags, and again with the
// same evaluator: the error of the first parse does not survive the second.
void checkCases(const Case* cases, size_t n, int flagWord) {
  for (size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    NamesEval e(flagWord);
    for (int round = 0; round < 2; ++round) {
      e.flags = flagWord;
      bool ok = e.setExpression(c.text);
      if (c.code == 0) {
        EXPECT_TRUE(ok) << c.text << ": " << str(e.errorText);
        EXPECT_EQ(tree(e.root), c.expected) << c.text;
        EXPECT_EQ(e.errorKind, 0) << c.text;
        EXPECT_TRUE(e.errorText.isNull()) << c.text;
      } else {
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(str(e.errorText), c.expected) << c.text;
        EXPECT_EQ(e.errorKind, c.code) << c.text;
      }
      EXPECT_EQ(e.flags & KivEval::ParsingFlag, 0) << c.text;
    }
  }
}

TEST(KivEvalParse, Trees) {
  const Case cases[] = {
      // precedence and grouping
      {"1 + 2 * 3", "(+ 1 (* 2 3))", 0},
      {"8 - 3 - 2", "(- (- 8 3) 2)", 0},
      {"2 ** 3 ** 2", "(** (** 2 3) 2)", 0},
      {"a | b & c", "(| a (& b c))", 0},
      {"a == b & c == d", "(& (== a b) (== c d))", 0},
      {"a || b && c", "(|| a (&& b c))", 0},
      {"a < b < c", "(< (< a b) c)", 0},
      {"(1 + 2) * 3", "(* (+ 1 2) 3)", 0},
      {"a shl 2 % 3 // 4 /// 5", "(/// (// (% (shl a 2) 3) 4) 5)", 0},
      {"a <-> b !in c", "(!in (<-> a b) c)", 0},
      // prefixes bind tighter than any binary operator, over postfixes
      {"-2 ** 2", "(** (- 2) 2)", 0},
      {"-a[1]", "(- ([i] a 1))", 0},
      {"!a.b", "(! ([i] a 'b'))", 0},
      {"a - -b", "(- a (- b))", 0},
      // postfixes
      {"a[1][2]", "([i] ([i] a 1) 2)", 0},
      {"a[$]", "([i] a ([$]))", 0},
      {"a[2:$]", "([i] a 2 ([$]))", 0},
      {"a.b.'x'", "([i] ([i] a 'b') 'x')", 0},
      {"a:b", "(-> a 'b')", 0},
      {"a[c ? 1 : 2]", "([i] a (? c 1 2))", 0},
      // conditionals
      {"c ? 1 : 2", "(? c 1 2)", 0},
      {"a ? b : c ? d : x", "(? a b (? c d x))", 0},
      {"x ? y : (z[1:2])", "(? x y ([i] z 1 2))", 0},
      {"x ? (a:b) : c", "(? x (-> a 'b') c)", 0},
      {"1 | 2 ? 3 : 4", "(? (| 1 2) 3 4)", 0},
      // list:key comparisons take the list, the value and the key
      {"a:b == 3", "(== a 3 'b')", 0},
      {"m:n ~ 'x'", "(~ m /x/ 'n')", 0},
      // calls
      {"d(", "d", 0},
      {"g()", "g", 0},
      {"d(1 2, 3)", "d(1 2 3)", 0},
      {"d(1", "d(1)", 0},
      {"k(1, 2)", "3", 0},       // folded: funcI answers while parsing
      {"k(1, a)", "k(1 a)", 0},  // a column gives Null while parsing
      {"k(k(1, 2), 3)", "6", 0},
      {"k", "0", 0},  // folded without arguments
      // constants, arrays, patterns
      {"yes", "yes", 0},
      {"'it''s'", "'it''s'", 0},
      {"Pi", "#Pi", 0},
      {"Pi()", "#Pi", 0},
      {"null", "#null", 0},
      {"{1 2 3}", "{1,2,3}", 0},
      {"{1, -2, {3}}", "{1,-2,{3}}", 0},
      {"{}", "{}", 0},
      {"{a, 1}", "({} a 1)", 0},  // a column: no folding into Nulls
      {"{$}[1]", "([i] ({} ([$])) 1)", 0},
      {"x in {3, 1, 2}", "(in x {1,2,3})", 0},
      {"x !in {'b', 'a'}", "(!in x {'a','b'})", 0},
      {"x ~ 'b.'", "(~ x /b./)", 0},
      {"x !~ Pi", "(!~ x #Pi)", 0},  // no Regexp from a number
      {"x ~ '('", "(~ x '(')", 0},   // does not compile: stays text
      {"x ~ y", "(~ x y)", 0},
  };
  checkCases(cases, sizeof cases / sizeof cases[0], KivEval::FoldFlag);
}

TEST(KivEvalParse, Refusals) {
  const Case cases[] = {
      {"", "Syntax error", 1},
      {" # only a comment", "Syntax error", 1},
      {"a b", "Syntax error", 1},
      {"(a", "')' expected", 13},
      {"a[1", "']' expected", 4},
      {"c ? 1", "':' exptected", 4},
      {"c ? 1 2", "':' exptected", 4},
      {"a -- b", "Syntax error", 1},
      {"a = b", "Syntax error", 1},
      {"a += b", "Syntax error", 1},
      {"x ? y : z[1:2]", "']' expected", 4},
      {"()", "Syntax error", 4},
      {"(", "Syntax error", 1},
      {"a[]", "Syntax error", 4},
      {"a[1:]", "Syntax error", 4},
      {"1 +", "Syntax error", 1},
      {"- -x", "Syntax error", 1},
      {"!!x", "Syntax error", 1},
      {"a.", "Syntax error", 1},
      {"[1]", "Syntax error", 1},
      {"{1, (}", "Syntax error", 4},
      {"{1, 2", "Syntax error", 1},
      {"12L", "Syntax error", 1},
      {"a ? b : ", "Syntax error", 1},
      {"q", "unknown identifier 'q'", 1},
      {"g(1)", "bad number of arguments: 1 in call to function 'g'", 1},
      {"big", "function index exceeds allowed limit: function 'big'", 1},
      {"Pi(1)", "constant 'Pi' called as function", 1},
      {"Log(8)", "bad number of arguments: 1 in call to function 'Log'", 1},
      {"Nof_Chirals(x, 'sideways')", "unknown keyword 'sideways' in function 'Nof_Chirals'", 1},
      // the first error survives
      {"(q", "unknown identifier 'q'", 1},
      {"d({1}[2]) + (1", "bad index '2'\n", 1},
  };
  checkCases(cases, sizeof cases / sizeof cases[0], KivEval::FoldFlag);
}

TEST(KivEvalParse, JsonMode) {
  const Case cases[] = {
      {"[1, 2]", "({} 1 2)", 0},  // an IVector while parsing: stays a node
      {"[1 'a']", "{1,'a'}", 0},
      {"[]", "{}", 0},
      {"x in [3, 1, 2]", "(in x ({} 3 1 2))", 0},
      {"{\"a\": 1, 'b': [1, 'x'],}", "{\n \"a\": 1,\n \"b\": [ 1, \"x\" ]\n}", 0},
      {"{}", "{\n\n}", 0},
      {"{\"a\": x}", "({} 'a' x)", 0},
      {"{\"a\" 1}", "':' expected", 1},
      {"{1: 2}", "String constant expected", 1},
      {"{\"a\": 1 \"b\": 2}", "',' expected", 1},
      {"{\"a\": }", "Syntax error", 1},
  };
  checkCases(cases, sizeof cases / sizeof cases[0], KivEval::FoldFlag | KivEval::JsonFlag);
}

TEST(KivEvalParse, JsonArraysAndObjectsFoldToTheirValues) {
  KivEval e(KivEval::FoldFlag | KivEval::JsonFlag);
  ASSERT_TRUE(e.setExpression("[1, 2]"));
  e.flags = KivEval::JsonFlag;  // as while parsing
  EXPECT_EQ(describe(e.evalNode(e.root, nullptr)), "IVector:{1,2}");
  ASSERT_TRUE(e.setExpression("[[1, 2]]"));
  EXPECT_EQ(describe(e.root->value), "Collection{IVector:{1,2}}");
  ASSERT_TRUE(e.setExpression("{\"a\": 1, \"a\": 'z'}"));
  EXPECT_EQ(e.root->index, KivEval::ConstantLeaf);
  EXPECT_EQ(describe(e.root->value), "Map{a=String:z}");  // the later pair wins
}

TEST(KivEvalParse, LeavesOfNames) {
  NamesEval e;
  ASSERT_TRUE(e.setExpression("Pi"));
  EXPECT_EQ(e.root->index, KivEval::NamedConstantLeaf);
  EXPECT_EQ(str(e.root->name), "Pi");
  EXPECT_EQ(describe(e.root->value), "Real:3.14159");
  // A registry function: index 0x100000 + its entry, the lowest type its
  // result allows as the hint.
  ASSERT_TRUE(e.setExpression("Log(x, 2)"));
  const KivEvalNode* call = e.root;
  EXPECT_GE(call->index, KivEval::BuiltinBase);
  EXPECT_LE(call->index, KivEval::BuiltinLast);
  EXPECT_EQ(call->value.type(), KV_Real);
  ASSERT_EQ(call->children.size(), 2);
  EXPECT_EQ(call->children[0]->index, 5);  // the column x
  // A column keeps its index, name and type hint.
  ASSERT_TRUE(e.setExpression("a"));
  EXPECT_EQ(e.root->index, 0);
  EXPECT_EQ(e.root->op, -1);
  EXPECT_EQ(e.root->value.type(), KV_Int);
  EXPECT_EQ(str(e.root->name), "a");
  // Keywords of a keyword argument become their codes.
  ASSERT_TRUE(e.setExpression("Nof_Chirals(x, 'right')"));
  EXPECT_EQ(tree(e.root), "Nof_Chirals(x E2)");
  // Any text is taken where the function has no keyword table.
  ASSERT_TRUE(e.setExpression("Nof_Chirals('CCO')")) << str(e.errorText);
}

// Every entry of the registry resolves by its name: functions to calls of
// 0x100000 + their index, constants to leaves holding their value.
TEST(KivEvalParse, EveryRegistryEntryResolves) {
  const KivEvalFuncSearch& registry = kivEvalBuiltins();
  ASSERT_EQ(registry.functions.size(), 36);
  for (int i = 0; i < registry.functions.size(); ++i) {
    const FuncDesc* f = registry.functions[i];
    std::string text = str(f->name);
    if (f->isEvalFunc()) {
      // Columns as arguments: nothing folds, no keyword is checked.
      const FuncSignature* s = f->firstSignature();
      ASSERT_NE(s, nullptr) << text;
      text += "(";
      for (int k = 0; k < s->nofArgs(); ++k) text += k ? ", x" : "x";
      text += ")";
    }
    NamesEval e;
    ASSERT_TRUE(e.setExpression(text.c_str())) << text << ": " << str(e.errorText);
    if (text == "yes" || text == "no") {
      // Literal words of the lexer: never looked up, the same value.
      EXPECT_EQ(e.root->index, KivEval::ConstantLeaf);
      EXPECT_EQ(e.root->value.compareTo(f->constValue), 0) << text;
      continue;
    }
    EXPECT_EQ(str(e.root->name), str(f->name)) << text;
    if (f->isEvalFunc()) {
      EXPECT_EQ(e.root->index, KivEval::BuiltinBase + i) << text;
    } else {
      EXPECT_EQ(e.root->index, KivEval::NamedConstantLeaf) << text;
      EXPECT_EQ(e.root->value.compareTo(f->constValue), 0) << text;
      EXPECT_EQ(e.root->value.type(), f->constValue.type()) << text;
    }
  }
}

// An evaluator whose own Max is the column d.
class OwnMaxEval : public NamesEval {
public:
  using NamesEval::NamesEval;
  int funcHash(const KivString& name, int nofArgs, KivVariantType& type) override {
    if (name == "Max") return 3;
    return NamesEval::funcHash(name, nofArgs, type);
  }
};

TEST(KivEvalParse, OwnNamesFirstHidesRegistryNames) {
  OwnMaxEval plain;
  ASSERT_TRUE(plain.setExpression("Max(a, b)")) << str(plain.errorText);
  EXPECT_GE(plain.root->index, KivEval::BuiltinBase);
  OwnMaxEval own(KivEval::FoldFlag | KivEval::OwnNamesFirst);
  ASSERT_TRUE(own.setExpression("Max(a, b)")) << str(own.errorText);
  EXPECT_EQ(own.root->index, 3);
  // Names it does not know stay the registry's.
  ASSERT_TRUE(own.setExpression("Min(a, b)")) << str(own.errorText);
  EXPECT_GE(own.root->index, KivEval::BuiltinBase);
  ASSERT_TRUE(own.setExpression("Pi")) << str(own.errorText);
  EXPECT_EQ(own.root->index, KivEval::NamedConstantLeaf);
}

TEST(KivEvalParse, ImplicitArgumentAndSupportedNames) {
  NamesEval e;
  e.implicit = KivVariant(7);
  ASSERT_TRUE(e.setExpression("a + b()"));
  EXPECT_EQ(tree(e.root), "(+ a(@) b)");
  EXPECT_FALSE(e.setExpression("Pi"));
  EXPECT_EQ(str(e.errorText), "constant 'Pi' called as function");
  ASSERT_TRUE(e.setExpression("Pi()"));
  ASSERT_TRUE(e.setExpression("k"));
  EXPECT_EQ(tree(e.root), "k(@)");  // not folded: the implicit argument is not constant
  e.supported.append(KivString("A"));
  e.supported.append(KivString("B"));
  EXPECT_FALSE(e.setExpression("q"));
  EXPECT_EQ(str(e.errorText), "unknown identifier 'q'\n\tSupported names: A,B");
}

TEST(KivEvalParse, ComparisonWithAConstantRetypesTheCall) {
  NamesEval e;
  ASSERT_TRUE(e.setExpression("'5' == a"));
  EXPECT_EQ(e.root->children[1]->value.type(), KV_String);
  ASSERT_TRUE(e.setExpression("a == '5'"));
  EXPECT_EQ(e.root->children[0]->value.type(), KV_Int);
  ASSERT_TRUE(e.setExpression("1 ~~ a"));
  EXPECT_EQ(e.root->children[1]->value.type(), KV_Int);
}

TEST(KivEvalParse, ErrorPositionAndFirstErrorOnly) {
  NamesEval e;
  EXPECT_FALSE(e.setExpression("1 + (q + r)"));
  EXPECT_EQ(str(e.errorText), "unknown identifier 'q'");
  EXPECT_EQ(e.errorPosition, 8);  // the lexer had read the token after q
  ASSERT_TRUE(e.setExpression("1"));
  EXPECT_EQ(e.errorKind, 0);
  EXPECT_EQ(e.errorPosition, 0);
}

TEST(KivEvalParse, ParseTimeErrorsOfConstantParts) {
  NamesEval e;
  // Arguments are evaluated while parsing; their errors fail the parse.
  EXPECT_FALSE(e.setExpression("d({1}[2])"));
  EXPECT_EQ(str(e.errorText), "bad index '2'\n");
  // "$" inside an index is not evaluated early.
  ASSERT_TRUE(e.setExpression("{10, 20}[d($)]")) << str(e.errorText);
  ASSERT_TRUE(e.setExpression("{10, 20}[{$}[1]]")) << str(e.errorText);
}

TEST(KivEvalParse, HostileNestingIsRefused) {
  NamesEval e;
  std::string ok = std::string(200, '(') + "1" + std::string(200, ')');
  EXPECT_TRUE(e.setExpression(ok.c_str()));
  const char* opens[] = {"(", "{", "d(", "a[", "c ? "};
  for (const char* open : opens) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += open;
    deep += "1";
    EXPECT_FALSE(e.setExpression(deep.c_str())) << open;
    EXPECT_EQ(str(e.errorText), "expression nested too deeply") << open;
  }
  // Long chains make deep trees too.
  std::string chain = "1";
  for (int i = 0; i < 100000; ++i) chain += "+1";
  EXPECT_FALSE(e.setExpression(chain.c_str()));
  EXPECT_EQ(str(e.errorText), "expression nested too deeply");
  std::string postfix = "a";
  for (int i = 0; i < 100000; ++i) postfix += ".b";
  EXPECT_FALSE(e.setExpression(postfix.c_str()));
  // Each level puts the one inside at the bottom of a chain of nine.
  std::string mixed = std::string(250, '(') + "1";
  for (int i = 0; i < 250; ++i) mixed += "+1+1+1+1+1+1+1+1+1)";
  EXPECT_FALSE(e.setExpression(mixed.c_str()));
  // Just inside the limits, the trees parse and evaluate.
  std::string nested = std::string(250, '(') + "1";
  for (int i = 0; i < 250; ++i) nested += "+1)";
  ASSERT_TRUE(e.setExpression(nested.c_str())) << str(e.errorText);
  EXPECT_EQ(describe(e.eval()), "Int:251");
  std::string longChain = "0";
  for (int i = 0; i < 1990; ++i) longChain += "+1";
  ASSERT_TRUE(e.setExpression(longChain.c_str())) << str(e.errorText);
  EXPECT_EQ(describe(e.eval()), "Int:1990");
  std::string conditionals;
  for (int i = 0; i < 250; ++i) conditionals += "0 ? 1 : ";
  conditionals += "7";
  ASSERT_TRUE(e.setExpression(conditionals.c_str())) << str(e.errorText);
  EXPECT_EQ(describe(e.eval()), "Int:7");
  // A long flat list is no nesting.
  std::string flat = "{";
  for (int i = 0; i < 100000; ++i) flat += "1 ";
  flat += "}";
  EXPECT_TRUE(e.setExpression(flat.c_str()));
  EXPECT_EQ(e.root->value.vectorSize(), 100000);
}

}  // namespace kiveval_parse_test
