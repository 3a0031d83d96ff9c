// Tests of the regular-expression engine KivRegex: the pattern language and
// its compile errors, matching with positions and captures, the option bits,
// replacement by template, and the pattern helpers (wildcards, set texts,
// the shared identifier and white-space patterns, the C-string checks).
#include "base/io/kivregex.h"

#include <gtest/gtest.h>

#include <string>

namespace kivregex_test {

struct Hit {
  bool found = false;
  int start = -9;
  int length = -9;
  int wholeStart = -9;
  int wholeLength = -9;
  int error = -9;
};

// Compiles pattern with options (expecting success) and searches text.
Hit search(const char* pattern, int options, const std::string& text, int group = 0) {
  KivRegex r{KivString(pattern)};
  int err = r.compile(options);
  EXPECT_EQ(err, 0) << "pattern " << pattern;
  Hit h;
  h.found = r.match(text.data(), h.start, h.length, h.wholeStart, h.wholeLength, h.error,
                    static_cast<int>(text.size()), group);
  return h;
}

int compileError(const std::string& pattern, int options = 0) {
  KivRegex r{KivString(pattern.data(), static_cast<int>(pattern.size()))};
  return r.compile(options);
}

std::string bytes(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

// ---- Compile errors -----------------------------------------------------

TEST(KivRegexCompile, ErrorCodesOfMalformedPatterns) {
  struct Case {
    const char* pattern;
    int error;
  };
  const Case cases[] = {
      // Accepted, with the rest after an unusable token ignored.
      {"a}b", 0}, {"ab(?:cd)", 0}, {"a$b", 0}, {"", 0}, {"\\", 0}, {"a\\x", 0},
      {"a|", 0}, {"|a", 0}, {"()", 0}, {"[\\x80-\\xff]", 0}, {"x{,3}", 0}, {"x{0x10}", 0},
      // 1: unclosed set.
      {"[a", 1}, {"[", 1}, {"[^", 1}, {"a[b-", 1},
      // 2: quantifier without operand, bad count text.
      {"*a", 2}, {"a**", 2}, {"a+*", 2}, {"(*)", 2}, {"|?", 2}, {"{2}", 2}, {"x{}", 2},
      {"x{a}", 2}, {"x{2a}", 2}, {"x{1,2,3}", 2}, {"x{08}", 2},
      // 4: parentheses.
      {"a)b", 4}, {"(", 4}, {"a(", 4}, {"(a", 4}, {"((a)", 4}, {"a(?=b|c)", 4}, {"a(?=b", 4},
      {"(?=a)b", 4}, {"(?!a)b", 4}, {"a(?<=b)", 4}, {"(?<=a|b)c", 4}, {")", 4},
      // 5: braces.
      {"x{2", 5}, {"x{", 5}, {"x{2,3", 5}, {"x{2,3)", 5},
      // 6: maximum below minimum.
      {"x{3,1}", 6}, {"x{0x10,3}", 6},
      // 7: ranges, bounds compared as signed bytes.
      {"[z-a]", 7}, {"[\\x01-\\xff]", 7}, {"[a-\\x80]", 7},
      // 8: unknown look-behind.
      {"(?<x)", 8}, {"a|(?<)b", 8},
  };
  for (const Case& c : cases) EXPECT_EQ(compileError(c.pattern), c.error) << c.pattern;
}

TEST(KivRegexCompile, MessagesOfAllTwelveCodes) {
  const char* expected[] = {"",
                            "invalid regular expression",
                            "?, *, or + operand invalid",
                            "invalid backreference number",
                            "parentheses ( ) not balanced",
                            "braces { } not balanced",
                            "invalid repetition count(s) in { }",
                            "invalid character range in [ ]",
                            "invalid look ahead in (?=pattern) or (?!pattern)",
                            "error in Replace( ..., func)",
                            "invalid field number",
                            "invalid flag in (?)"};
  ASSERT_EQ(RegexErrorCount, 12);
  for (int i = 0; i < RegexErrorCount; ++i) EXPECT_STREQ(RegMessages[i], expected[i]) << i;
}

TEST(KivRegexCompile, RegErrorPrintsTheMessage) {
  testing::internal::CaptureStderr();
  RegError(RegexUnbalancedBraces);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "error in regular expression: 'braces { } not balanced'\n");
}

TEST(KivRegexCompile, FailedCompileMatchesNothingAndKeepsThePattern) {
  KivRegex r{KivString("(ab")};
  EXPECT_EQ(r.compile(0), RegexUnbalancedParens);
  EXPECT_EQ(bytes(r.pattern()), "(ab");
  int s, l, ws, wl, e;
  EXPECT_FALSE(r.match("ab", s, l, ws, wl, e));
  EXPECT_EQ(l, 0);  // no tree
}

TEST(KivRegexCompile, UncompiledAndDefaultExpressionsMatchNothing) {
  int s, l, ws, wl, e;
  KivRegex empty;
  EXPECT_FALSE(empty.match("abc", s, l, ws, wl, e));
  EXPECT_EQ(l, 0);
  KivRegex notYet{KivString("b")};
  EXPECT_FALSE(notYet.match("abc", s, l, ws, wl, e));
  EXPECT_EQ(notYet.compile(0), 0);
  EXPECT_TRUE(notYet.match("abc", s, l, ws, wl, e));
  notYet.init();
  EXPECT_FALSE(notYet.match("abc", s, l, ws, wl, e));
}

TEST(KivRegexCompile, FlagsComeFromThePatternsOptionByte) {
  KivString p("abc");
  p.setOptionByte(KivRegex::IgnoreCase);
  KivRegex r(p);
  EXPECT_EQ(r.options(), unsigned(KivRegex::IgnoreCase));
  ASSERT_EQ(r.compile(0), 0);
  EXPECT_TRUE(r.match(KivString("xABC")));
  // A non-zero argument replaces the flags.
  ASSERT_EQ(r.compile(KivRegex::DotMatchesAll), 0);
  EXPECT_FALSE(r.match(KivString("xABC")));
}

TEST(KivRegexCompile, CopiesCompileTheirOwnTree) {
  KivRegex a(KivString("(b+)"), KivRegex::IgnoreCase);
  KivRegex b(a);
  KivRegex c;
  c = a;
  int s, l, ws, wl, e;
  ASSERT_TRUE(b.match("aBBc", s, l, ws, wl, e, -1, 1));
  EXPECT_EQ(s, 1);
  EXPECT_EQ(l, 2);
  // Searching the copies leaves the original's captures alone.
  ASSERT_TRUE(c.match("bbbbb", s, l, ws, wl, e, -1, 1));
  EXPECT_EQ(l, 5);
  ASSERT_TRUE(a.match("xb", s, l, ws, wl, e, -1, 1));
  EXPECT_EQ(s, 1);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(bytes(c.pattern()), "(b+)");
  EXPECT_EQ(c.options(), unsigned(KivRegex::IgnoreCase));
}

// ---- Matching -----------------------------------------------------------

TEST(KivRegexMatch, EveryConstructWithPositions) {
  struct Case {
    const char* pattern;
    int options;
    std::string text;
    int start;  // -1: no match
    int length;
  };
  const std::string run60(60, 'a');
  const Case cases[] = {
      // Literal runs and escapes.
      {"abc", 0, "xxabcx", 2, 3},
      {"a}b", 0, "b a}b", 2, 1},
      {"a\\.c", 0, "abc a.c", 4, 3},
      {"\\x41\\x42", 0, "zAB", 1, 2},
      {"\\065", 0, "A", 0, 1},
      {"\\0651", 0, "A1", 0, 2},
      {"a\\tb\\n", 0, "a\tb\n", 0, 4},
      {"\\\\", 0, "a\\b", 1, 1},
      {"ab\\", 0, "xab\\", 1, 3},
      {"\\q\\-", 0, "q-", 0, 2},
      {run60.c_str(), 0, "b" + run60, 1, 60},
      {"abc*", 0, "ab", 0, 2},
      {"abc*", 0, "abccc", 0, 5},
      {"abc+", 0, "abab abcc", 5, 4},
      {"\\x41+", 0, "AAB", 0, 2},
      // Sets.
      {"[a-c]+", 0, "xxbcaz", 2, 3},
      {"[^a]", 0, "a\n", 1, 1},
      {"[^a]", 0, "a\r", 1, 1},
      {"[^a]", 0, std::string("a\0", 2), 1, 1},
      {"[]a]+", 0, "x]a]", 1, 3},
      {"[a]b]+", 0, "xab]", 1, 3},
      {"[a]x[b]", 0, "axb", 0, 3},
      {"[a-]+", 0, "x-a-", 1, 3},
      {"[-a]+", 0, "x-a-", 1, 3},
      {"[\\d_]+", 0, "ab12_3c", 2, 4},
      {"[\\sx]+", 0, "a x\tb", 1, 3},
      {"[a\\-z]+", 0, "b-az", 1, 3},
      {"[\\x80-\\xff]", 0, "a\xe9", 1, 1},
      {"[\\b]", 0, "ab\b", 2, 1},
      {"[\\65]", 0, "xA", 1, 1},
      {"[\\W]", 0, "ab,", 2, 1},
      // Classes.
      {"\\d+", 0, "ab123c", 2, 3},
      {"\\D+", 0, "12ab3", 2, 2},
      {"\\w+", 0, "  a_1 ", 2, 3},
      {"\\W+", 0, "ab, c", 2, 2},
      {"\\s+", 0, "a \t\r\n\fb", 1, 5},
      {"\\s", 0, "a\vb", -1, 0},
      {"\\S+", 0, "  ab ", 2, 2},
      // Any byte.
      {"a.b", 0, "a\nb axb", 4, 3},
      {"a.b", 0, "a\rb", -1, 0},
      {"a.b", KivRegex::DotMatchesAll, "a\nb", 0, 3},
      {"(?n)a.b", 0, "a\nb", 0, 3},
      // Anchors.
      {"^b", 0, "ab", -1, 0},
      {"^a", 0, "ab", 0, 1},
      {"b$", 0, "ab", 1, 1},
      {"b$", 0, "abc", -1, 0},
      {"^$", 0, "", 0, 0},
      {"^", 0, "abc", -1, 0},  // an empty match counts only at the end
      {"a*$", 0, "bbaa", 2, 2},
      {"^a|b", 0, "cab", 2, 1},
      {"a$|b", 0, "ab a", 1, 1},
      {"a|^b", 0, "cb", -1, 0},
      // Alternation: the first branch that matches wins.
      {"cat|dog", 0, "hotdog", 3, 3},
      {"a|b|c", 0, "xxc", 2, 1},
      {"a|", 0, "ba", 1, 1},
      {"a|ab", 0, "ab", 0, 1},
      {"(a|ab)c", 0, "abc", 0, 3},
      {"(a|b)*c", 0, "abbac", 0, 5},
      // Groups and back-references.
      {"()", 0, "ab", 2, 0},
      {"(ab)+", 0, "xababa", 1, 4},
      {"(a)\\1", 0, "xaa", 1, 2},
      {"(\\d)(\\d)\\2\\1", 0, "x1221", 1, 4},
      // While a repetition tries its continuation, its own capture is not yet
      // recorded: a back-reference there sees the group as not matched.
      {"(a+)-\\1", 0, "aa-aa", -1, 0},
      {"(a)\\1", 0, "aA", -1, 0},
      {"(?i)(a)\\1", 0, "aA", 0, 2},
      {"(a)\\12", 0, "aa2", 0, 3},
      // Quantifiers, greedy and lazy.
      {"a+?", 0, "aaa", 0, 3},
      {"a+?a", 0, "aaa", 0, 2},
      {"a*a", 0, "aaa", 0, 3},
      {"a.*b", 0, "a1b2b", 0, 5},
      {"a.*?b", 0, "a1b2b", 0, 3},
      {"x*", 0, "axx", 1, 2},
      {"", 0, "abc", 3, 0},
      {"a*", 0, "bbb", 3, 0},
      {"a?b", 0, "ab", 0, 2},
      {"a?b", 0, "b", 0, 1},
      {"a??b", 0, "ab", 0, 2},
      {"a{2}", 0, "aaaa", 0, 2},
      {"a{2,3}", 0, "aaaa", 0, 3},
      {"a{2,}", 0, "aaaaa", 0, 5},
      {"a{,2}b", 0, "aaab", 1, 3},
      {"a{0x2}", 0, "aaa", 0, 2},
      {"a{010}", 0, "aaaaaaaaa", 0, 8},
      {"a{0}b", 0, "ab", 1, 1},
      {"a{1,3}?a", 0, "aaaa", 0, 2},
      {"a{3}", 0, "aa", -1, 0},
      {"[0-9]+\\.[0-9]*", 0, "v 12.5x", 2, 4},
      // Boundary marks.
      {"\\bfoo\\b", 0, "a foo.", 2, 3},
      {"\\bfoo\\b", 0, "afoo", -1, 0},
      {"\\Boo", 0, "oo foo", 4, 2},
      {"oo\\B", 0, "foo fooa", 5, 2},
      {"\\lb", 0, "ab\nb", 3, 1},
      {"a\\l", 0, "ab a\n", 3, 1},
      {"\\l", 0, "ab\ncd", 3, 1},  // an empty branch after a line start takes one byte
      // Look-around.
      {"(?<=a)b", 0, "ab", 1, 1},
      {"(?<=a)b", 0, "cb", -1, 0},
      {"(?<=a\\d+)b", 0, "a12b", 3, 1},  // the look-behind's continuation is the body
      {"(?<=a\\d)b", 0, "a12b a1b", 7, 1},
      {"(?<!a)b", 0, "abcb", 3, 1},
      {"b(?=c)", 0, "bbc", 1, 1},
      {"b(?!c)", 0, "bcbd", 2, 1},
      {"(b(?=c))c", 0, "bc", 0, 2},
      {"\\d+(?=%)", 0, "12 34%", 3, 2},
      // Inline flags.
      {"(?i)abc", 0, "xABC", 1, 3},
      {"(?i)[a-c]", 0, "B", -1, 0},
      {"(?i)ab(?-i)c", 0, "ABc", 0, 3},
      {"(?i)ab(?-i)c", 0, "ABC", -1, 0},
      {"a(?i)b|c", 0, "C", -1, 0},
      {"(?i)a|b", 0, "B", 0, 1},
      {"ab(?:cd)", 0, "abxx", 0, 2},
      // Option bits.
      {"abc", KivRegex::IgnoreCase, "ABC", 0, 3},
      {"a.b", KivRegex::LiteralPattern, "axb a.b", 4, 3},
      {"(", KivRegex::LiteralPattern, "a(", 1, 1},
      {"x", KivRegex::SkipQuoted, "\"x\" x", 4, 1},
      {"(?q)x", 0, "\"x\" x", 4, 1},
      {"x", KivRegex::CodeMode, "/*x*/ //x", 8, 1},
      {"x", KivRegex::CodeMode, "\"a\\\"x\" x", 7, 1},
      {"x", KivRegex::CodeMode, "'\"'x", 3, 1},
      {"(?c)x", 0, "/* x */x", 7, 1},
  };
  for (const Case& c : cases) {
    Hit h = search(c.pattern, c.options, c.text);
    if (c.start < 0) {
      EXPECT_FALSE(h.found) << c.pattern << " in " << c.text << " at " << h.start;
    } else {
      EXPECT_TRUE(h.found) << c.pattern << " in " << c.text;
      EXPECT_EQ(h.start, c.start) << c.pattern << " in " << c.text;
      EXPECT_EQ(h.length, c.length) << c.pattern << " in " << c.text;
    }
  }
}

TEST(KivRegexMatch, GroupsAreNumberedByOpeningParenthesis) {
  struct Case {
    const char* pattern;
    const char* text;
    int group;
    int start;
    int length;
  };
  const Case cases[] = {
      {"((a)b)", "xab", 1, 1, 2},
      {"((a)b)", "xab", 2, 1, 1},
      {"((a)(b))", "ab", 3, 1, 1},
      {"(a)(b)", "ab", 2, 1, 1},
      {"x(\\d+)y", "ax123y", 1, 2, 3},
      {"(a|b)+", "abab", 1, 3, 1},   // the last repetition's capture
      {"(a)|b", "b", 1, -1, -1},     // the group took no part
      {"()x", "ax", 1, 1, 0},
  };
  for (const Case& c : cases) {
    Hit h = search(c.pattern, 0, c.text, c.group);
    ASSERT_TRUE(h.found) << c.pattern;
    EXPECT_EQ(h.start, c.start) << c.pattern << " group " << c.group;
    EXPECT_EQ(h.length, c.length) << c.pattern << " group " << c.group;
  }
  Hit h = search("x(\\d+)y", 0, "ax123y", 1);
  EXPECT_EQ(h.wholeStart, 1);
  EXPECT_EQ(h.wholeLength, 5);
}

// A counted repetition chooses as its copies written one after another
// would: each mandatory repetition is matched with the rest of the
// repetition and what follows it as its continuation, so an optional or
// alternating operand gives way where the rest needs it. The optional part
// then takes its count by the continuation, greedy or lazy. The captures
// are the last repetition's.
TEST(KivRegexMatch, CountedRepetitionsChooseLikeTheirCopies) {
  struct Case {
    const char* pattern;
    const char* text;
    int start;  // -1: no match
    int length;
    int group;  // 0: no capture checked
    int groupStart;
    int groupLength;
  };
  const Case cases[] = {
      // {n} of an optional group: a repetition whose continuation already
      // reaches the end of the text stays empty.
      {"(a?){2}a{2}", "aa", 0, 2, 1, 0, 0},
      {"(a?){2}a", "aa", 0, 2, 1, 0, 1},
      {"(a?){3}a{2}", "aaa", 0, 3, 1, 0, 1},
      {"(a?){2}b", "ab", 0, 2, 1, 0, 1},
      {"(a?){2}a{3}", "aa", -1, 0, 0, 0, 0},
      // {n} of alternations: a branch gives way when the rest fails after it.
      {"(a|ab){2}c", "abac", 0, 4, 1, 2, 1},
      {"(a|ab){2}c", "abc", -1, 0, 0, 0, 0},
      {"(ab|a){2}b", "abab", 0, 4, 1, 2, 1},
      {"(a|ab){2}", "abab", 0, 3, 1, 2, 1},
      {"(a|b){3}", "abab", 0, 3, 1, 2, 1},
      {"(a|ab){0}c", "abc", 2, 1, 1, -1, -1},
      // {n,} and {n,m}, and + as {1,}.
      {"(a|ab){2,}c", "ababc", 0, 5, 1, 2, 2},
      {"(a|ab){1,2}c", "abc", 0, 3, 1, 0, 2},
      {"(a|ab){1,2}c", "aabc", 0, 4, 1, 1, 2},
      {"(a|ab)+c", "abc", 0, 3, 1, 0, 2},
      {"(a?){2,3}a{3}", "aaa", 0, 3, 1, 0, 0},
      // Operands that match empty.
      {"(a*){2}a", "aaa", 0, 3, 1, 0, 2},
      {"(a*){2}b", "aab", 0, 3, 1, 0, 2},
      {"(a*|b){2}b", "abb", 0, 2, 1, 1, 0},
      // Nested groups and repetitions.
      {"((a?){2}){2}a{4}", "aaaa", 0, 4, 2, 0, 0},
      {"(x(a|ab)){2}c", "xabxac", 0, 6, 1, 3, 2},
      {"(x(a|ab)){2}c", "xabxac", 0, 6, 2, 4, 1},
      {"((a)|b){2}", "ab", 0, 2, 1, 1, 1},
      {"((a)|b){2}", "ab", 0, 2, 2, 0, 1},
      // Lazy forms: the optional part takes the fewest repetitions.
      {"(a|ab){2}?c", "abac", 0, 4, 1, 2, 1},
      {"(a?){1,2}?a", "aa", 0, 2, 1, 0, 1},
      {"(a|b){1,3}?b", "abb", 0, 2, 1, 0, 1},
      {"(a|b){1,3}b", "abb", 0, 3, 1, 1, 1},
      // A back-reference after the repetition reads its last capture.
      {"(a|ab){2}\\1", "abaab", 0, 4, 1, 2, 1},
  };
  for (const Case& c : cases) {
    Hit h = search(c.pattern, 0, c.text, c.group);
    if (c.start < 0) {
      EXPECT_FALSE(h.found) << c.pattern << " in " << c.text;
      continue;
    }
    ASSERT_TRUE(h.found) << c.pattern << " in " << c.text;
    EXPECT_EQ(h.wholeStart, c.start) << c.pattern << " in " << c.text;
    EXPECT_EQ(h.wholeLength, c.length) << c.pattern << " in " << c.text;
    if (c.group) {
      EXPECT_EQ(h.start, c.groupStart) << c.pattern << " in " << c.text << " group " << c.group;
      EXPECT_EQ(h.length, c.groupLength) << c.pattern << " in " << c.text << " group " << c.group;
    }
  }
}

// Without an outer continuation a sequence takes its right operand's match
// from the left operand's continuation test, but only one made where the
// left operand's match ends: the most recent test of the alternative here
// was at position 2, after the count of one x had been chosen.
TEST(KivRegexMatch, SequenceTakesTheRightOperandsMatchWhereTheLeftEnds) {
  Hit h = search("x+(xxab|x)", 0, "xxxabz", 1);
  ASSERT_TRUE(h.found);
  EXPECT_EQ(h.wholeStart, 0);
  EXPECT_EQ(h.wholeLength, 5);
  EXPECT_EQ(h.start, 1);
  EXPECT_EQ(h.length, 4);
  h = search("x*(ab)", 0, "xxab", 1);
  EXPECT_EQ(h.wholeLength, 4);
  EXPECT_EQ(h.start, 2);
}

// One expected search: the whole match and the captures of groups 1 and 2
// (-1, -1 for a group that took no part or that the pattern lacks).
struct Expected {
  const char* pattern;
  std::string text;
  int start;  // -1: no match
  int length;
  int g1Start = -1, g1Length = -1, g2Start = -1, g2Length = -1;
};

void expectSearches(const Expected* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const Expected& c = cases[i];
    Hit h = search(c.pattern, 0, c.text);
    ASSERT_EQ(h.found, c.start >= 0) << c.pattern << " in " << c.text;
    if (!h.found) continue;
    EXPECT_EQ(h.start, c.start) << c.pattern << " in " << c.text;
    EXPECT_EQ(h.length, c.length) << c.pattern << " in " << c.text;
    KivRegex r(KivString(c.pattern), 0);
    const int want[2][2] = {{c.g1Start, c.g1Length}, {c.g2Start, c.g2Length}};
    for (int g = 1; g <= 2 && g <= r.groupCount(); ++g) {
      Hit gh = search(c.pattern, 0, c.text, g);
      EXPECT_EQ(gh.start, want[g - 1][0]) << c.pattern << " group " << g;
      EXPECT_EQ(gh.length, want[g - 1][1]) << c.pattern << " group " << g;
    }
  }
}

// The first branch that matches wins, also among branches that share their
// first byte; a branch holding a group is tried even where it cannot start,
// since its failed attempt leaves the group's capture; a branch that can
// match empty is never passed over.
TEST(KivRegexMatch, AlternativesTakeTheFirstBranchThatMatches) {
  const Expected cases[] = {
      {"cat|car|dog", "a car", 2, 3},
      {"ab|a", "ab", 0, 2},
      {"a|ab", "ab", 0, 1},
      {"ca|cat", "cat", 0, 2},
      {"bird|bi|b", "bi b", 0, 2},
      {"(c)at|c(a)r", "car", 0, 3, 0, 1, 1, 1},
      {"()x|y", "y", 0, 1, 0, 0},  // the empty group matched before x failed
      {"x*|y", "y", 1, 0},
      {"(cat|ca)t", "cat", 0, 3, 0, 2},
      {"x(ab|ac|b)", "xac", 0, 3, 1, 2},
      {"(?i)cat|dog", "CAT", 0, 3},
      {"[0-9]x|[0-9]y", "5y", 0, 2},
      {"cat|dog", "ca do", -1, 0},
  };
  expectSearches(cases, sizeof cases / sizeof *cases);
}

// A lazy repetition of one byte stops at the first place where what follows
// matches, and never runs past a byte it cannot take (a line end for the
// dot); its group keeps the last repetition, also of an attempt that failed.
TEST(KivRegexMatch, LazyRepetitionStopsAtTheFirstFollowingMatch) {
  const Expected cases[] = {
      {"a.*?b", "a1b2b", 0, 3},
      {"<b>.*?</b>", "<b>x</b> <b>y</b>", 0, 8},
      {"<b>.*?</b>", "<b></b>", 0, 7},
      {"<.*?<b>", "<a <c <b>", 0, 9},  // the literal's first byte inside the span
      {"a.*?b", "a\nb ab", 4, 2},
      {"a.*?\r\nb", "ax\r\nc\r\nb", -1, 0},  // a line end that does not start it
      {"a.*?bc", "axxbc", 0, 5},                 // the literal ending the text
      {"a.*?bc", "axxb", -1, 0},
      {"a.+?b", "abxb", 0, 4},
      {"a[0-9]*?5", "a12345", 0, 6},
      {"a[0-9]*?5", "a12x5", -1, 0},
      {"(.)*?c", "abc", 0, 3, 1, 1},
      {"(x(.)*?c)|xa", "xab", 0, 2, -1, -1, 2, 1},
      // Spans longer than a vector: the literal's first byte inside, a run
      // that ends the text, a run that a line end stops before the literal.
      {"<b>.*?</b>", "<b>" + std::string(20, '<') + "x</b>", 0, 28},
      {"(x(.)*?c)|xa", "xab" + std::string(30, 'z'), 0, 2, -1, -1, 32, 1},
      {"(x(.)*?c)|xa", "xab" + std::string(30, 'z') + "\nc", 0, 2, -1, -1, 32, 1},
  };
  expectSearches(cases, sizeof cases / sizeof *cases);
}

// A lazy repetition of one byte before a literal and more is tested only
// where the literal stands; every match and capture of a find-all (one state
// record, so a capture left by a failed attempt shows) is that of the same
// repetition counted out ({0,}? and {1,}?), which tries each count in turn.
// Texts from pieces of the literals, line ends, multibyte characters and
// bytes of the runs; the closing literal inside the span, overlapping its
// start, cut at the end of the text.
TEST(KivRegexMatch, LazyRunBeforeALiteralAndMoreMatchesAsCountedOut) {
  struct Case {
    const char* pattern;
    const char* counted;  // the same with the count written out
    int options;
  };
  const Case cases[] = {
      {"<b>.*?</b>\\s", "<b>.{0,}?</b>\\s", 0},
      {"<b>(.*?)</b>(x|y)", "<b>(.{0,}?)</b>(x|y)", 0},
      {"a(.)*?bc(d)?", "a(.){0,}?bc(d)?", 0},
      {"a(.)+?bc(d)?x", "a(.){1,}?bc(d)?x", 0},
      {"x[^\\n]*?ab[0-9]", "x[^\\n]{0,}?ab[0-9]", 0},
      {"a[ab]*?aab|b", "a[ab]{0,}?aab|b", 0},        // the literal overlaps the run's start
      {"(a.*?)ba$", "(a.{0,}?)ba$", 0},
      {"a.*?b(c)|x", "a.{0,}?b(c)|x", 0},            // a failed attempt clears the capture
      {"q.*?\xc3\xa9.", "q.{0,}?\xc3\xa9.", 0},  // a two-byte character, then one byte
      {"a.*?\n(.)", "a.{0,}?\n(.)", 0},            // the literal starts with a line end
      {"a.*?\r\nb", "a.{0,}?\r\nb", 0},
      {"a.*?</b>\\s", "a.{0,}?</b>\\s", KivRegex::DotMatchesAll},
      {"<B>.*?</b>(x)", "<B>.{0,}?</b>(x)", KivRegex::IgnoreCase},
  };
  const char* pieces[] = {"<b>", "</b>", "</", "a", "b", "ab", "aab", "bc", "d", "x", "y", "q",
                          " ", "\n", "\r\n", "\xc3\xa9", "\xc3", "1", "B>", "</B>"};
  unsigned x = 2463534242u;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  for (const Case& c : cases) {
    KivRegex lazy(KivString(c.pattern), c.options);
    KivRegex counted(KivString(c.counted), c.options);
    ASSERT_GT(lazy.groupCount() + 1, 0);
    std::string tpl = "[\\1|\\2]";
    if (lazy.groupCount() < 2) tpl = lazy.groupCount() ? "[\\1]" : "[]";
    for (int round = 0; round < 400; ++round) {
      std::string text;
      size_t size = next() % 70;
      while (text.size() < size) text += pieces[next() % (sizeof pieces / sizeof *pieces)];
      KivString t(text.data(), int(text.size()));
      int e1, e2, n1, n2;
      KivString a = lazy.replace(t, tpl.c_str(), e1, true, 0, &n1);
      KivString b = counted.replace(t, tpl.c_str(), e2, true, 0, &n2);
      ASSERT_EQ(bytes(a), bytes(b)) << c.pattern << " in '" << text << "'";
      ASSERT_EQ(n1, n2) << c.pattern << " in '" << text << "'";
      ASSERT_EQ(e1, e2);
      // The first match on its own, with each group's capture.
      for (int g = 0; g <= lazy.groupCount(); ++g) {
        Hit h1 = search(c.pattern, c.options, text, g), h2 = search(c.counted, c.options, text, g);
        ASSERT_EQ(h1.found, h2.found) << c.pattern << " in '" << text << "'";
        ASSERT_EQ(h1.start, h2.start) << c.pattern << " group " << g << " in '" << text << "'";
        ASSERT_EQ(h1.length, h2.length) << c.pattern << " group " << g << " in '" << text << "'";
      }
    }
  }
  // A few by hand: the closing literal inside the span and at the end.
  const Expected byHand[] = {
      {"<b>.*?</b>\\s", "<b>a</b>x</b> ", 0, 14},
      {"<b>.*?</b>\\s", "<b>a</b>", -1, 0},
      {"<b>.*?</b>\\s", "<b>a</b\n</b> ", -1, 0},
      {"<b>(.*?)</b>(x|y)", "<b></b>z<b>q</b>y", 0, 17, 3, 9, 16, 1},
      {"a[ab]*?aab|b", "aaab", 0, 4},
  };
  expectSearches(byHand, sizeof byHand / sizeof *byHand);
  // The attempt from the second a fails before any b, clearing the capture
  // that the x after it reports.
  int err = -1;
  KivRegex r(KivString("a.*?b(c)|x"), 0);
  EXPECT_EQ(bytes(r.replace(KivString("abc ax"), "[\\1]", err)), "[c] a[]");
}

TEST(KivRegexMatch, LookBehindSpanIsMatchedButNotReported) {
  Hit h = search("(?<=ab)c", 0, "xabc");
  ASSERT_TRUE(h.found);
  EXPECT_EQ(h.start, 3);
  EXPECT_EQ(h.length, 1);
  // Inside a group the look-behind's text belongs to the group's match.
  h = search("x((?<=a)b)", 0, "xab", 1);
  ASSERT_TRUE(h.found);
  EXPECT_EQ(h.wholeStart, 0);
  EXPECT_EQ(h.wholeLength, 3);
}

TEST(KivRegexMatch, MatchTimeErrors) {
  // A back-reference to a group the pattern lacks: error 3 when matched.
  Hit h = search("\\2", 0, "aa");
  EXPECT_FALSE(h.found);
  EXPECT_EQ(h.error, RegexBadBackref);
  h = search("(a)\\2", 0, "aa");
  EXPECT_FALSE(h.found);
  EXPECT_EQ(h.error, RegexBadBackref);
  h = search("\\12", 0, "x12");
  EXPECT_EQ(h.error, RegexBadBackref);
  // A found match still reports the error met on the way.
  h = search("b\\2|a", 0, "ba");
  EXPECT_TRUE(h.found);
  EXPECT_EQ(h.error, RegexBadBackref);
  // A requested group the pattern lacks: error 10, start 0, length -1.
  h = search("(a)", 0, "a", 2);
  EXPECT_FALSE(h.found);
  EXPECT_EQ(h.error, RegexBadField);
  EXPECT_EQ(h.start, 0);
  EXPECT_EQ(h.length, -1);
  h = search("a", 0, "a");
  EXPECT_EQ(h.error, 0);
}

TEST(KivRegexMatch, RangeLimitsTheSearchAndItsAnchors) {
  KivRegex r(KivString("c$"), 0);
  int s, l, ws, wl, e;
  // Only the n bytes handed in are seen: their end is the end of the text.
  EXPECT_TRUE(r.match("abcd", s, l, ws, wl, e, 3));
  EXPECT_EQ(s, 2);
  EXPECT_FALSE(r.match("abcd", s, l, ws, wl, e, 2));
  EXPECT_EQ(l, -1);
  // The first byte handed in is the start of the text.
  KivRegex start(KivString("^\\bb"), 0);
  EXPECT_TRUE(start.match(&"ab"[1], s, l, ws, wl, e));
  KivString text("abc");
  EXPECT_TRUE(KivRegex(KivString("b"), 0).match(text));
  EXPECT_FALSE(KivRegex(KivString("d"), 0).match(text));
  EXPECT_TRUE(KivRegex(KivString(""), 0).match(KivString()));
}

// ---- Replace ------------------------------------------------------------

TEST(KivRegexReplace, TemplatesGroupsAndCounts) {
  struct Case {
    const char* pattern;
    const char* text;
    const char* replacement;
    bool global;
    int group;
    const char* expected;
    int count;
  };
  const Case cases[] = {
      {"(o)", "foo", "\\#:\\1", true, 0, "f1:o2:o", 2},
      {"o", "foo", "X", false, 0, "fXo", 1},
      {"a(b)c", "abc", "X", true, 1, "aXc", 1},
      {"a(b)c", "abcabc", "[\\1]", true, 1, "a[b]ca[b]c", 2},
      {"b", "abc", "\\\\", true, 0, "a\\c", 1},
      {"b", "abc", "\\q", true, 0, "a\\qc", 1},
      {"b", "abc", "x\\", true, 0, "ax\\c", 1},
      {"(x)?b", "ab", "[\\1]", true, 0, "a[]", 1},
      {"z", "abc", "X", true, 0, "abc", 0},
      {"^a", "aaa", "b", true, 0, "baa", 1},
      {"x*", "ab", "R", true, 0, "abR", 1},
      {"a*", "baac", "R", true, 0, "bRcR", 2},
      // Later searches see the real byte before their start.
      {"\\ba", "aaa", "X", true, 0, "Xaa", 1},
      {"(?<=a)b", "abab", "X", true, 0, "aXaX", 2},
  };
  for (const Case& c : cases) {
    KivRegex r(KivString(c.pattern), 0);
    int err = -1, n = -1;
    KivString out = r.replace(KivString(c.text), c.replacement, err, c.global, c.group, &n);
    EXPECT_EQ(bytes(out), c.expected) << c.pattern << " in " << c.text;
    EXPECT_EQ(n, c.count) << c.pattern << " in " << c.text;
    EXPECT_EQ(err, 0) << c.pattern;
  }
}

TEST(KivRegexReplace, BadGroupReferenceStopsWithTheTextBuiltSoFar) {
  KivRegex r(KivString("(o)"), 0);
  int err = 0, n = -1;
  KivString out = r.replace(KivString("foo"), "\\2", err, true, 0, &n);
  EXPECT_EQ(err, RegexBadBackref);
  EXPECT_EQ(bytes(out), "");
  EXPECT_EQ(n, 0);
  out = r.replace(KivString("foo"), "<\\0>", err, true, 0, &n);
  EXPECT_EQ(err, RegexBadBackref);
  // A requested group the pattern lacks leaves the text as it is.
  out = r.replace(KivString("foo"), "x", err, true, 3, &n);
  EXPECT_EQ(err, RegexBadField);
  EXPECT_EQ(bytes(out), "foo");
  EXPECT_EQ(n, 0);
}

TEST(KivRegexReplace, GroupThatTookNoPartLeavesTheMatch) {
  KivRegex r(KivString("(a)|b"), 0);
  int err = 0, n = 0;
  KivString out = r.replace(KivString("ab"), "X", err, true, 1, &n);
  EXPECT_EQ(bytes(out), "Xb");
  EXPECT_EQ(n, 1);
}

// ---- Helpers ------------------------------------------------------------

TEST(KivRegexHelpers, Wildcards) {
  EXPECT_EQ(bytes(KivRegex::fromWildcard("*.c", true)), "^.*\\.c$");
  EXPECT_EQ(bytes(KivRegex::fromWildcard("[a-c]*.txt", true)), "^[a-c].*\\.txt$");
  EXPECT_EQ(bytes(KivRegex::fromWildcard("a?b", false)), "a.b");
  EXPECT_TRUE(check_wildcard("main.c", "*.c"));
  EXPECT_FALSE(check_wildcard("main.cc", "*.c"));
  EXPECT_FALSE(check_wildcard("mainxc", "*.c"));
  EXPECT_TRUE(check_wildcard("b1.txt", "[a-c]?.txt"));
  EXPECT_FALSE(check_wildcard("d1.txt", "[a-c]?.txt"));
}

TEST(KivRegexHelpers, CStringChecks) {
  EXPECT_TRUE(check_match("abc", "b", 0));
  EXPECT_TRUE(check_match("ABC", "b", KivRegex::IgnoreCase));
  EXPECT_FALSE(check_match("abc", "d", 0));
  EXPECT_FALSE(check_match("abc", "(", 0));       // does not compile
  EXPECT_FALSE(check_match("aa", "(a)\\2", 0));   // error while matching
  EXPECT_FALSE(check_n_match("abcdef", 3, "d", 1, 0));
  EXPECT_TRUE(check_n_match("abcdef", 4, "dX", 1, 0));
  EXPECT_FALSE(check_n_match("abcdef", 6, "[a", 2, 0));
}

TEST(KivRegexHelpers, SetTextsAsLatin1Characters) {
  RegexError err = RegexBadFlag;
  EXPECT_EQ(bytes(KivRegex::parseLatin1CharSet(KivString("a-e"), &err)), "abcde");
  EXPECT_EQ(err, RegexNoError);
  std::string expected;
  for (int c = 0; c <= 96; ++c) expected += char(c);
  for (int c = 123; c <= 126; ++c) expected += char(c);
  EXPECT_EQ(bytes(KivRegex::parseLatin1CharSet(KivString("[^a-z]"), &err)), expected);
  EXPECT_EQ(bytes(KivRegex::parseLatin1CharSet(KivString("\\d\xe9x"), &err)), "0123456789x");
  KivString empty = KivRegex::parseLatin1CharSet(KivString(""), &err);
  EXPECT_FALSE(empty.isNull());
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_TRUE(KivRegex::parseLatin1CharSet(KivString("[a"), &err).isNull());
  EXPECT_EQ(err, RegexInvalid);
  EXPECT_TRUE(KivRegex::parseLatin1CharSet(KivString("z-a"), &err).isNull());
  EXPECT_EQ(err, RegexBadRange);
  EXPECT_TRUE(KivRegex::parseLatin1CharSet(KivString("z-a"), nullptr).isNull());
}

TEST(KivRegexHelpers, CharSetOperations) {
  CharSet s;
  s.Init('a', 'c');
  CharSet t;
  t.Init("bcd");
  CharSet u;
  u.Init(s);
  u.band(t);
  EXPECT_EQ(bytes(u.asLatin1CharVector()), "bc");
  u.Init(s);
  u.bor(t);
  u.delChar('b');
  EXPECT_EQ(bytes(u.asLatin1CharVector()), "acd");
  u.Init('\x7f', '\xff');  // a range ending at 255 stops there
  EXPECT_EQ(u.memberCount(), 129);
  u.nnot();
  EXPECT_EQ(u.memberCount(), 127);
  EXPECT_FALSE(CharSet::isCloseSet("[a]b]", 5, 2));
  EXPECT_TRUE(CharSet::isCloseSet("[a]x[b]", 7, 2));
  EXPECT_TRUE(CharSet::isCloseSet("[a]\\]", 5, 2));
}

TEST(KivRegexHelpers, SharedIdentifierAndWhitespacePatterns) {
  KivRegex* id = KivRegex::identifier();
  EXPECT_EQ(id, KivRegex::identifier());
  EXPECT_TRUE(id->match(KivString("_a1")));
  EXPECT_FALSE(id->match(KivString("1a")));
  EXPECT_FALSE(id->match(KivString("a b")));
  int s, l, ws, wl, e;
  ASSERT_TRUE(KivRegex::whitespace()->match("ab \n c", s, l, ws, wl, e));
  EXPECT_EQ(s, 2);
  EXPECT_EQ(l, 3);
}

TEST(KivRegexHelpers, QuoteState) {
  const char text[] = "a\"b\\\"c\"";
  EXPECT_TRUE(inQuotesState(false, text, text + 6));   // the escaped quote does not count
  EXPECT_FALSE(inQuotesState(false, text, text + 7));
  EXPECT_TRUE(inQuotesState(false, text + 4, text + 5));  // a range's first byte always counts
  EXPECT_TRUE(inQuotesState(true, text, text + 1));
}

}  // namespace kivregex_test
