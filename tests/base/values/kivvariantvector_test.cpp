// Tests of KivVariantMap::fromString: the text a map's toString writes
// reads back as the same map, values of every kind the writer types
// exactly; texts that are no map and texts that do not parse.
#include "base/values/kivvariantvector.h"

#include <gtest/gtest.h>

#include <cstdint>  // for INT64_MAX, INT64_MIN
#include <string>

#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "tests/base/eval/testeval.h"
#include "tests/base/values/testvalues.h"

namespace kivvariantvector_test {

using testeval::describe;
using testvalues::str;

KivVariantMap sample() {
  KivVariantMap inner;
  inner[KivString("deep")] = KivVariant(-2.5);
  KivVariantMap m;
  m[KivString("int")] = KivVariant(-42);
  m[KivString("wide")] = KivVariant(static_cast<int64_t>(3333333333LL));
  m[KivString("wide negative")] = KivVariant(static_cast<int64_t>(-3333333333LL));
  m[KivString("largest")] = KivVariant(static_cast<int64_t>(INT64_MAX));
  m[KivString("smallest")] = KivVariant(static_cast<int64_t>(INT64_MIN));
  m[KivString("real")] = KivVariant(2.0);
  m[KivString("big")] = KivVariant(1e300);
  m[KivString("text")] = KivVariant("say \"hi\"\\\n\ttab 'q' \xC3\xA9");
  m[KivString("empty")] = KivVariant("");
  m[KivString("yes")] = KivVariant(true);
  m[KivString("none")] = KivVariant();
  m[KivString("map")] = KivVariant(inner);
  m[KivString("ints")] = testvalues::ivec({1, -2, 3});
  m[KivString("reals")] = testvalues::rvec({0.5, 2.0});
  m[KivString("texts")] = testvalues::svec({"a", "b\"c"});
  m[KivString("mixed")] = KivVariant(testvalues::variantVector({KivVariant(1), KivVariant("x")}));
  m[KivString("maps")] = KivVariant(testvalues::variantVector({KivVariant(inner)}));
  m[KivString("key with \"quotes\"")] = KivVariant(7);
  return m;
}

TEST(KivVariantMapFromString, ReadsBackWhatToStringWrote) {
  KivVariantMap m = sample();
  KivString text = m.toString();
  KivVariantMap back;
  KivString error;
  ASSERT_TRUE(back.fromString(text, &error)) << str(text) << "\n" << str(error);
  EXPECT_EQ(describe(KivVariant(back)), describe(KivVariant(m))) << str(text);
  EXPECT_EQ(KivVariant(back).compareTo(KivVariant(m)), 0);
  EXPECT_EQ(str(back.toString()), str(text));
}

TEST(KivVariantMapFromString, OtherValuesAndErrors) {
  KivVariantMap m;
  m[KivString("kept")] = KivVariant(1);
  KivString error("unchanged");
  // Parses, but is no map: false, the map and the error text unchanged.
  EXPECT_FALSE(m.fromString(KivString("[1, 2]"), &error));
  EXPECT_EQ(str(error), "unchanged");
  EXPECT_EQ(m.count(), 1);
  // Braces are objects here: keys must be texts.
  EXPECT_FALSE(m.fromString(KivString("{1, 2}"), &error));
  EXPECT_EQ(str(error), "String constant expected");
  EXPECT_FALSE(m.fromString(KivString("{\"a\" 1}"), &error));
  EXPECT_EQ(str(error), "':' expected");
  EXPECT_FALSE(m.fromString(KivString(""), &error));
  EXPECT_EQ(str(error), "Syntax error");
  EXPECT_EQ(m.count(), 1);
  // Any expression of the language is evaluated.
  ASSERT_TRUE(m.fromString(KivString("{\"a\": 1 + 2, \"b\": Pi > 3 ? 'y' : 'n'}"), &error));
  EXPECT_EQ(describe(KivVariant(m)), "Map{a=Int:3 b=String:y}");
  // A hostile text is refused, not followed to any depth.
  std::string deep(100000, '[');
  EXPECT_FALSE(m.fromString(KivString(("{\"a\": " + deep).c_str()), &error));
  EXPECT_EQ(str(error), "expression nested too deeply");
}

// Plain JSON is read without the evaluator: each text must give what the
// evaluator gives for it (a comment after the text sends it there).
TEST(KivVariantMapFromString, PlainJsonAsTheEvaluatorReadsIt) {
  const char* const texts[] = {
      "{}",
      " { \"a\" : 1 , \"b\":-2,\"c\":0 } ",
      "{\"r\": 1.5, \"e\": 1e3, \"E\": -2.5E-2, \"z\": -0.0, \"w\": 12345678901234567890}",
      ("{\"big\": 9223372036854775807, \"over\": 9223372036854775808, \"low\": -9223372036854775808, "
       "\"lower\": -9223372036854775809, \"zeros\": 007}"),
      "{\"t\": true, \"f\": false, \"y\": yes, \"n\": no, \"u\": null}",
      "{\"s\": \"text with 'quotes' and\nline\", \"empty\": \"\"}",
      "{\"ints\": [1, 2, 3], \"reals\": [1, 2.5], \"mixed\": [2.5, 1], \"texts\": [\"a\", \"b\"]}",
      "{\"none\": [], \"logic\": [true, 1], \"nulls\": [null, 2.5], \"deep\": [[1], [2, [3]]]}",
      "{\"m\": {\"k\": {\"j\": [{\"x\": 1}, {}]}}, \"m\": 2}",
  };
  for (const char* text : texts) {
    KivVariantMap direct, evaluated;
    KivString error;
    ASSERT_TRUE(direct.fromString(KivString(text), &error)) << text << " " << str(error);
    ASSERT_TRUE(evaluated.fromString(KivString((std::string(text) + " /* */").c_str()), &error)) << text;
    EXPECT_EQ(describe(KivVariant(direct)), describe(KivVariant(evaluated))) << text;
  }
}

}  // namespace kivvariantvector_test
