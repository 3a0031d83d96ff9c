// Tests of the value filters: comparisons with a value across Int and
// Real, the regular-expression search with the options of its text, and the
// three text tests with and without the option i; and how a list of maps is
// filtered with them.
#include <gtest/gtest.h>

#include <string>

#include "base/eval/kiveval.h"
#include "base/io/kivregex.h"
#include "base/values/extreal.h"  // for the qualifiers
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "tests/base/eval/testeval.h"

namespace kiveval_filter_test {

// A text carrying the option byte, as a single-quoted literal with ":i".
KivString withOptions(const char* text, int options) {
  // The KivString constructor takes only the characters, so the options have to be set afterwards.
  // They travel inside the text itself, which is how a filter built from nothing but a KivString
  // learns of them.
  KivString s(text);
  // One byte holds the options: the cast drops bits above 255.
  s.setOptionByte(static_cast<unsigned char>(options));
  return s;
}

// Makes a real that is more than its number: 4.5 with DBSPEC_BELOW, written <4.5 in the table's
// labels, is some value below 4.5, so it is known to be below 5 but not how it compares with 2.
KivVariant qualified(double value, E_DBSPEC qualifier) {
  KivVariant v(value);
  v.setQualifier(qualifier);
  return v;
}

// The filter holds the right operand and the tested value is the left one: GtFilter(2) called with
// 5 asks whether 5 > 2. The text filters read a number as its text, so 15 contains '5' and 12
// matches '^1'.
TEST(KivEvalFilter, Predicates) {
  const KivString ic = withOptions("b", KivRegex::IgnoreCase);
  // The qualifiers decide these rows, not the numbers: a plain 4.5 would pass Gt 2, and a plain 0
  // would pass Ls 1.
  const KivVariant below = qualified(4.5, DBSPEC_BELOW), undefined = qualified(0, DBSPEC_ND);
  const struct {
    // A reference, since the rows hold different derived filters. Each is a temporary that lives
    // as long as the array only because the aggregate is initialised with braces; a constructor in
    // this struct would leave the references dangling.
    const KivVariantVectorFilter& filter;
    KivVariant value;
    bool expected;
    // Names the filter and its operand first, then the tested value. All rows share one EXPECT, so
    // this label alone tells which failed.
    const char* what;
  } cases[] = {
      {EqFilter(KivVariant(5)), KivVariant(5), true, "Eq 5 5"},
      {EqFilter(KivVariant(5)), KivVariant(5.0), true, "Eq 5 5.0"},
      {EqFilter(KivVariant(5)), KivVariant(6), false, "Eq 5 6"},
      {NeqFilter(KivVariant(5)), KivVariant(6), true, "Neq 5 6"},
      {NeqFilter(KivVariant(5)), KivVariant(5.0), false, "Neq 5 5.0"},
      {GtFilter(KivVariant(2)), KivVariant(5), true, "Gt 2 5"},
      {GtFilter(KivVariant(2)), KivVariant(2), false, "Gt 2 2"},
      {GteFilter(KivVariant(2)), KivVariant(2), true, "Gte 2 2"},
      {GteFilter(KivVariant(2)), KivVariant(1.5), false, "Gte 2 1.5"},
      {LsFilter(KivVariant(2)), KivVariant(1.5), true, "Ls 2 1.5"},
      {LsFilter(KivVariant(2)), KivVariant(2), false, "Ls 2 2"},
      {LseFilter(KivVariant(2)), KivVariant(2), true, "Lse 2 2"},
      {LseFilter(KivVariant(2)), KivVariant(3), false, "Lse 2 3"},
      // a qualified real passes only where its order is known
      {LsFilter(KivVariant(2.0)), below, false, "Ls 2 <4.5"},
      {LseFilter(KivVariant(2.0)), below, false, "Lse 2 <4.5"},
      {GtFilter(KivVariant(2.0)), below, false, "Gt 2 <4.5"},
      {GteFilter(KivVariant(2.0)), below, false, "Gte 2 <4.5"},
      {LsFilter(KivVariant(5.0)), below, true, "Ls 5 <4.5"},
      {GtFilter(KivVariant(1.0)), undefined, false, "Gt 1 ND"},
      {LsFilter(KivVariant(1.0)), undefined, false, "Ls 1 ND"},
      {MatchFilter(KivString("b.")), KivVariant("abc"), true, "Match b. abc"},
      {MatchFilter(KivString("b.")), KivVariant("ab"), false, "Match b. ab"},
      {MatchFilter(withOptions("B", KivRegex::IgnoreCase)), KivVariant("abc"), true, "Match B:i"},
      {MatchFilter(KivString("(")), KivVariant("("), false, "Match (, does not compile"},
      {MatchFilter(KivString("^1")), KivVariant(12), true, "Match ^1 12"},
      {SubstrFilter(KivString("b")), KivVariant("ABC"), false, "Substr b ABC"},
      {SubstrFilter(KivString("b")), KivVariant("abc"), true, "Substr b abc"},
      {SubstrFilter(ic), KivVariant("ABC"), true, "Substr b:i ABC"},
      {SubstrFilter(KivString("ab")), KivVariant("ab"), true, "Substr ab ab"},
      {SubstrFilter(KivString("5")), KivVariant(15), true, "Substr 5 15"},
      {StartsFilter(KivString("")), KivVariant("x"), true, "Starts '' x"},
      {StartsFilter(KivString("")), KivVariant(), true, "Starts '' null"},
      {StartsFilter(withOptions("AB", KivRegex::IgnoreCase)), KivVariant("abc"), true,
       "Starts AB:i abc"},
      {StartsFilter(KivString("AB")), KivVariant("abc"), false, "Starts AB abc"},
      {EndsFilter(KivString("abcd")), KivVariant("bcd"), false, "Ends abcd bcd"},
      {EndsFilter(KivString("cd")), KivVariant("bcd"), true, "Ends cd bcd"},
      {EndsFilter(withOptions("CD", KivRegex::IgnoreCase)), KivVariant("bcd"), true,
       "Ends CD:i bcd"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.filter(c.value), c.expected) << c.what;
}

TEST(KivEvalFilter, MatchFilterSharesACompiledExpression) {
  // Declared before the filter, which keeps its address, so that it is destroyed after it.
  KivRegex r(KivString("^a+$"), 0);
  MatchFilter f(r);
  EXPECT_EQ(f.shared, &r);
  EXPECT_TRUE(f(KivVariant("aaa")));
  EXPECT_FALSE(f(KivVariant("ab")));
}

TEST(KivEvalFilter, SelectsMapsOfAList) {
  // The list also ends with an item whose n reads as null. Neither selection below keeps it, not
  // even the negated one.
  KivVariant list = testeval::mapsWithN({1, 5, 9});
  KivVariantVector kept =
      list.collectionRef().filter(KivString("n"), GtFilter(KivVariant(2)), false);
  EXPECT_EQ(testeval::describe(KivVariant(kept)), "Collection{Map{n=Int:5} Map{n=Int:9}}");
  // With true as the last argument the test is inverted: 9 contains '9' and is dropped, 1 and 5
  // stay. That 1 is still there shows that the first call left the list unchanged.
  kept = list.collectionRef().filter(KivString("n"), SubstrFilter(KivString("9")), true);
  EXPECT_EQ(testeval::describe(KivVariant(kept)), "Collection{Map{n=Int:1} Map{n=Int:5}}");
}

}  // namespace kiveval_filter_test
