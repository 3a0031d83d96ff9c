// Tests of the KivString operations by regular expression: search from a
// position, counting, substrings, fields, excerpts around a match,
// splitting under the empty-part rules, white-space simplification and
// replacement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/io/kivregex.h"
#include "base/values/gvector.h"
#include "base/values/kivstring.h"

namespace kivstring_regex_test {

std::string bytes(const KivString& s) { return s.isNull() ? "<null>" : std::string(s.data(), size_t(s.length())); }

std::vector<std::string> parts(const GVector<KivString>& v) {
  std::vector<std::string> out;
  for (int i = 0; i < v.size(); ++i) out.push_back(bytes(v[i]));
  return out;
}

using Parts = std::vector<std::string>;

KivRegex rx(const char* pattern) { return KivRegex(KivString(pattern), 0); }

TEST(KivStringRegex, IndexFromAPosition) {
  KivString s("ab12cd345");
  KivRegex digits = rx("\\d+");
  int len = 0, err = -1;
  EXPECT_EQ(s.index(digits, &len), 2);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(s.index(digits, &len, 4), 6);
  EXPECT_EQ(len, 3);
  EXPECT_EQ(s.index(digits, &len, -1), -1);
  EXPECT_EQ(KivString().index(digits), -1);
  // The start position is the start of the text for the engine.
  EXPECT_EQ(KivString("ab").index(rx("^b"), &len, 1), 1);
  // With a group: the capture's position and length.
  EXPECT_EQ(KivString("ax12").index(rx("x(\\d+)"), &len, 0, 1, &err), 2);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(KivString("ax12").index(rx("x(\\d+)"), &len, 0, 2, &err), -1);
  EXPECT_EQ(err, RegexBadField);
}

TEST(KivStringRegex, IndexAtOrPastTheEndDoesNotRunTheEngine) {
  // The pattern reports error 3 whenever it is matched.
  KivRegex bad = rx("\\2");
  KivString s("abc");
  int len = 0, err = -1;
  EXPECT_EQ(s.index(bad, &len, 0, 0, &err), -1);
  EXPECT_EQ(err, RegexBadBackref);
  err = -1;
  EXPECT_EQ(s.index(bad, &len, 3, 0, &err), -1);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(KivString("").index(rx("")), -1);
}

TEST(KivStringRegex, MatchCompilesThePatternText) {
  int len = 0, err = -1;
  EXPECT_EQ(KivString("abbc").match("b+", len, err), 1);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(KivString("abbc").match("b+", len, err, 2), 2);
  EXPECT_EQ(len, 1);
  EXPECT_EQ(KivString("abbc").match("(b", len, err), -1);
  EXPECT_EQ(err, RegexUnbalancedParens);
  EXPECT_EQ(KivString("abbc").match("x", len, err), -1);
  EXPECT_EQ(err, 0);
}

TEST(KivStringRegex, CountOfSuccessiveMatches) {
  EXPECT_EQ(KivString("banana").count(rx("a")), 3);
  EXPECT_EQ(KivString("banana").count(rx("an")), 2);
  EXPECT_EQ(KivString("banana").count(rx("ana")), 1);  // no overlap
  EXPECT_EQ(KivString("baaa").count(rx("a*")), 1);
  EXPECT_EQ(KivString().count(rx("a")), 0);
  EXPECT_EQ(KivString("").count(rx("")), 0);
}

// Every search of a count, split or replacement that needs a byte looks for
// it forwards from its start; the answers over a long text whose last
// needed byte comes early are those of its parts.
TEST(KivStringRegex, FindAllOverATailWithoutTheNeededByte) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "ab";
  text += std::string(200000, 'x');
  KivString s(text.data(), int(text.size()));
  EXPECT_EQ(s.count(rx("ab")), 20000);
  GVector<KivString> pieces = s.split(rx("b"), KeepEmptyParts);
  ASSERT_EQ(pieces.size(), 20001);
  EXPECT_EQ(bytes(pieces[19999]), "a");
  EXPECT_EQ(pieces[20000].length(), 200000);
  KivString t = s;
  EXPECT_EQ(t.replace(rx("a(b)"), "", true, 1), 20000);
  EXPECT_EQ(t.length(), 20000 + 200000);
  EXPECT_EQ(s.index(rx("b"), nullptr, 40000), -1);
}

TEST(KivStringRegex, SubstringOfTheMatch) {
  KivString s("ab123cd45");
  KivRegex digits = rx("\\d+");
  EXPECT_EQ(bytes(s.substr(digits)), "123");
  EXPECT_EQ(bytes(s.substr(digits, 5)), "45");
  EXPECT_EQ(bytes(s.substr(digits, 2, 2)), "12");
  EXPECT_EQ(bytes(s.substr(rx("c(d)"), 0, -1, 1)), "d");
  EXPECT_TRUE(s.substr(digits, 2, 8).isNull());   // past the end
  EXPECT_TRUE(s.substr(digits, -1).isNull());
  EXPECT_TRUE(s.substr(digits, 0, -2).isNull());
  EXPECT_TRUE(s.substr(rx("x")).isNull());
  EXPECT_TRUE(s.substr(rx("(x)|c"), 0, -1, 1).isNull());  // the group took no part
  int err = -1;
  EXPECT_TRUE(s.substr(digits, 0, -1, 3, &err).isNull());
  EXPECT_EQ(err, RegexBadField);
}

TEST(KivStringRegex, FieldsBetweenSeparatorMatches) {
  KivRegex space = rx("\\s+");
  KivString s("name: alpha beta  gamma");
  KivString colon(":");
  EXPECT_EQ(bytes(s.field(0, space, colon)), "alpha");  // the match right after ':' is skipped
  EXPECT_EQ(bytes(s.field(1, space, colon)), "beta");
  EXPECT_EQ(bytes(s.field(2, space, colon)), "gamma");
  EXPECT_EQ(bytes(s.field(3, space, colon)), "");
  EXPECT_EQ(bytes(s.field(-1, space, colon)), "");
  EXPECT_EQ(bytes(s.field(0, space, KivString("="))), "");  // after does not occur
  EXPECT_EQ(bytes(s.field(0, space)), "name:");
  EXPECT_EQ(bytes(s.field(3, space)), "gamma");
  KivRegex comma = rx(",");
  EXPECT_EQ(bytes(KivString("abc").field(0, comma)), "abc");
  EXPECT_EQ(bytes(KivString("abc").field(1, comma)), "");
  EXPECT_EQ(bytes(KivString("a,,b").field(1, comma)), "b");  // a match right at the start is skipped once
  EXPECT_EQ(bytes(KivString("a,").field(1, comma)), "");
}

TEST(KivStringRegex, ExcerptAroundTheFirstMatch) {
  KivString s("The quick brown fox jumps over the lazy dog");
  KivString dots("...");
  EXPECT_EQ(bytes(s.truncated(20, rx("lazy"), dots)), "the lazy dog...");
  EXPECT_EQ(bytes(s.truncated(16, rx("x j"), dots)), "fox jumps ove...");  // from a space: the next byte
  EXPECT_EQ(bytes(s.truncated(20, rx("quick"), dots)), "The quick brown f...");  // back to 0
  EXPECT_EQ(bytes(s.truncated(20, rx("cat"), dots)), "The quick brown f...");
  EXPECT_EQ(bytes(s.truncated(100, rx("lazy"), dots)), bytes(s));
}

TEST(KivStringRegex, SplitUnderTheEmptyPartRules) {
  KivString s("a ; b;;c ;");
  KivRegex sep = rx("\\s*;\\s*");
  EXPECT_EQ(parts(s.split(sep, KeepEmptyParts)), (Parts{"a", "b", "", "c", ""}));
  EXPECT_EQ(parts(s.split(sep, SkipEdgeEmptyParts)), (Parts{"a", "b", "", "c"}));
  EXPECT_EQ(parts(s.split(sep, SkipEmptyParts)), (Parts{"a", "b", "c"}));
  EXPECT_EQ(parts(KivString(";a").split(sep, SkipEdgeEmptyParts)), (Parts{"a"}));
  EXPECT_EQ(parts(KivString("abc").split(sep)), (Parts{"abc"}));
  // With a group, its capture is the separator.
  EXPECT_EQ(parts(KivString("axyx,yb").split(rx("x(,)y"), KeepEmptyParts, 1)),
            (Parts{"axyx", "yb"}));
  EXPECT_TRUE(KivString().split(sep).isNull());
  GVector<KivString> none = KivString("").split(sep, SkipEmptyParts);
  EXPECT_FALSE(none.isNull());
  EXPECT_EQ(none.size(), 0);
  EXPECT_EQ(parts(KivString("").split(sep, KeepEmptyParts)), (Parts{""}));
}

TEST(KivStringRegex, SplitRegexCompilesWithThePatternsFlags) {
  KivString pattern("x");
  pattern.setOptionByte(KivRegex::IgnoreCase);
  int err = -1;
  EXPECT_EQ(parts(KivString("aXbxc").splitRegex(pattern, KeepEmptyParts, 0, &err)),
            (Parts{"a", "b", "c"}));
  EXPECT_EQ(err, 0);
  GVector<KivString> bad = KivString("a[b").splitRegex(KivString("["), KeepEmptyParts, 0, &err);
  EXPECT_TRUE(bad.isNull());
  EXPECT_EQ(err, RegexInvalid);
}

TEST(KivStringRegex, SimplifiedWhiteSpace) {
  EXPECT_EQ(bytes(KivString(" a \t b\n\nc ").simplified()), " a b c ");
  EXPECT_EQ(bytes(KivString("abc").simplified()), "abc");
  EXPECT_TRUE(KivString().simplified().isNull());
}

TEST(KivStringRegex, ReplaceInPlaceAndAsCopy) {
  KivString s("foo");
  int err = -1;
  EXPECT_EQ(s.replace(rx("o"), "0", true, 0, &err), 2);
  EXPECT_EQ(bytes(s), "f00");
  EXPECT_EQ(err, 0);
  KivString t("foo");
  EXPECT_EQ(t.replace(rx("o"), "0", false), 1);
  EXPECT_EQ(bytes(t), "f0o");
  KivString u("abc");
  EXPECT_EQ(u.replace(rx("(b)"), "\\2", true, 0, &err), 0);
  EXPECT_EQ(err, RegexBadBackref);
  KivString original("a1b22");
  EXPECT_EQ(bytes(original.asReplaced(rx("\\d+"), "#")), "a#b#");
  EXPECT_EQ(bytes(original), "a1b22");
  EXPECT_EQ(bytes(original.asReplaced(rx("\\d(\\d)"), KivString("x"), 1)), "a1b2x");
  // The real-number conversions of a format, found with a lazy span.
  KivString format("%5.2f and %g");
  EXPECT_EQ(bytes(format.asReplaced(rx("(%([^%]*?)[fgeEG])"), "<\\2>")), "<5.2> and <>");
}

}  // namespace kivstring_regex_test
