// Tests of KivRegex on hostile input: patterns and subject texts in heap
// blocks of exactly their size (the address sanitizer sees any read past
// the end), patterns nested too deeply for the stack, and constructs that
// make backtracking engines exponential, run over texts of 1 MB.
#include "base/io/kivregex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kivregex_hostile_test {

// n foreign bytes without a terminator as a read-only KivString view.
struct Block {
  char* bytes;
  int size;
  KivString view;
  explicit Block(const std::string& s) : bytes(new char[s.size() ? s.size() : 1]), size(int(s.size())) {
    std::memcpy(bytes, s.data(), s.size());
    view = KivString(new StrData{bytes, 0, size, size, 0,
                                 StrData::BufferBorrowed | StrData::BufferReadOnly});
  }
  ~Block() {
    view.nullify();
    delete[] bytes;
  }
};

struct Hit {
  bool found;
  int start, length;
};

Hit searchBlock(const KivRegex& r, const Block& text) {
  int s = -9, l = -9, ws, wl, e;
  bool found = r.match(text.bytes, s, l, ws, wl, e, text.size);
  return {found, s, l};
}

// ---- Bounds -------------------------------------------------------------

TEST(KivRegexHostile, CompilerStopsAtThePatternsEnd) {
  struct Case {
    std::string pattern;
    int error;
  };
  const Case cases[] = {
      {"\\", 0},     {"a\\", 0},   {"a\\x", 0},    {"a\\x4", 0},  {"\\0", 0},    {"\\01", 0},
      {"[abc", 1},   {"[a-", 1},   {"[a\\", 1},    {"[\\x", 1},   {"[a-\\", 7},  {"[", 1},
      {"(", 4},      {"(?", 0},    {"(?<", 8},     {"(?<=", 4},   {"(?=", 4},    {"a(?=", 4},
      {"(?i", 0},    {"(?-", 0},   {"x{", 5},      {"x{2,", 5},   {"x{2,3", 5},  {"a[]", 0},
      {"[]", 0},     {"[^]", 0},   {"a|", 0},      {"\\b", 0},    {"\\l", 0},
      {std::string("a\0b", 3), 0}, {std::string("[\0]", 3), 0}, {std::string("\\x\0", 3), 0},
  };
  for (const Case& c : cases) {
    Block pattern(c.pattern);
    KivRegex r(pattern.view);
    EXPECT_EQ(r.compile(0), c.error) << c.pattern;
    if (c.error == 0) {
      Block text("ab\\c\x04\n");
      searchBlock(r, text);  // only the sanitizer judges this
    }
  }
}

TEST(KivRegexHostile, MatcherStaysInsideTheSubject) {
  struct Case {
    const char* pattern;
    std::string text;
    int start;  // -1: no match
    int length;
  };
  const Case cases[] = {
      {"abc$", "xab", -1, 0},
      {"abc", "ab", -1, 0},
      {"a$|b", "xa", 1, 1},
      {"\\bfoo\\b", "a foo", 2, 3},
      {"oo\\B", "foo", -1, 0},
      {"a\\l", "ba", 1, 1},
      {"(a)x\\1", "axa", 0, 3},
      {"(ab)x\\1", "abxa", -1, 0},  // the capture is longer than what remains
      {"(?i)(ab)x\\1", "abxA", -1, 0},
      {"x{3}", "xx", -1, 0},
      {"(?<!abc)d", "d", -1, 0},  // the skipped span would run past the end
      {"(?<!abc)d", "xyzd", 3, 1},
      {"(?<=ab)c", "ab", -1, 0},
      {"(?i)abc", "xAB", -1, 0},
      {"[a-c]+$", "xab", 1, 2},
      {"a.*", "a\xff", 0, 2},
      {"\\w+(?=c)", "abc", 0, 2},
      // The right operand recorded 'c' at 1 before its look-ahead failed; the
      // alternative then ended at 2: that record must not extend the match.
      {"(a|a.)(c(?=x))", "ac", -1, 0},
      {"(a|a.)(c(?=x))", "acx", 0, 2},
      {"", "", 0, 0},
  };
  for (const Case& c : cases) {
    KivRegex r(KivString(c.pattern), 0);
    Block text(c.text);
    Hit h = searchBlock(r, text);
    if (c.start < 0) {
      EXPECT_FALSE(h.found) << c.pattern;
    } else {
      EXPECT_TRUE(h.found) << c.pattern;
      EXPECT_EQ(h.start, c.start) << c.pattern;
      EXPECT_EQ(h.length, c.length) << c.pattern;
    }
  }
  // Literal mode with a pattern longer than the text.
  KivRegex lit(KivString("abcdef"), KivRegex::LiteralPattern);
  Block shortText("abc");
  EXPECT_FALSE(searchBlock(lit, shortText).found);
}

// A branch whose sequence is empty drops the look-arounds written around
// it. Their groups keep their numbers and read as never matched; the
// groups vector held the freed nodes, which every search then wrote.
TEST(KivRegexHostile, GroupsOfDroppedLookAroundsReadAsNotMatched) {
  struct Case {
    std::string pattern;
    std::string text;
    int start;  // -1: no match
    int groups;
  };
  const Case cases[] = {
      {"(?<=(b))|y", "by", 1, 1},
      {"(?<=x)\\b(?=(a))|(z)", "z", 0, 2},
      {"(?<=(b))|y\\1", "yb", -1, 1},
      // Found by the fuzzer (what follows the look-ahead is left over).
      {std::string("(?<=/(b)?=c)|(?<!x)y(?!z)a\x80\x17", 28), "xy wya\x80\x17", 4, 1},
  };
  for (const Case& c : cases) {
    Block pattern(c.pattern);
    KivRegex r(pattern.view);
    ASSERT_EQ(r.compile(0), 0) << c.pattern;
    EXPECT_EQ(r.groupCount(), c.groups) << c.pattern;
    Block text(c.text);
    Hit h = searchBlock(r, text);
    EXPECT_EQ(h.found, c.start >= 0) << c.pattern;
    if (!h.found) continue;
    EXPECT_EQ(h.start, c.start) << c.pattern;
    int s, l, ws, wl, e;
    r.match(text.bytes, s, l, ws, wl, e, text.size, 1);
    EXPECT_EQ(e, 0) << c.pattern;
    EXPECT_EQ(s, -1) << c.pattern;  // group 1 took no part
  }
}

TEST(KivRegexHostile, ScannersStayInsideTheSubject) {
  KivRegex code(KivString("x"), KivRegex::CodeMode);
  Block a("\\\\\"x");  // backslashes counted back to the text's start
  EXPECT_FALSE(searchBlock(code, a).found);
  Block b("/");
  EXPECT_FALSE(searchBlock(code, b).found);
  KivRegex quoted(KivString("^x"), KivRegex::SkipQuoted);
  Block c("\"x");
  EXPECT_FALSE(searchBlock(quoted, c).found);
}

TEST(KivRegexHostile, ReplaceOnAViewStaysInside) {
  Block text("a1b22c333");
  KivRegex r(KivString("(\\d)\\d*"), 0);
  int err = 0, n = 0;
  KivString out = r.replace(text.view, "<\\1\\#>", err, true, 0, &n);
  EXPECT_EQ(std::string(out.data(), size_t(out.length())), "a<11>b<22>c<33>");
  EXPECT_EQ(n, 3);
}

// ---- Depth --------------------------------------------------------------

TEST(KivRegexHostile, PatternsTooDeepForTheStackAreRefused) {
  std::string nested = std::string(100000, '(') + "a" + std::string(100000, ')');
  EXPECT_EQ(KivRegex(KivString(nested.c_str())).compile(0), RegexInvalid);
  std::string alternatives;
  for (int i = 0; i < 20000; ++i) alternatives += "ab|";
  EXPECT_EQ(KivRegex(KivString(alternatives.c_str())).compile(0), RegexInvalid);
  std::string chain;
  for (int i = 0; i < 20000; ++i) chain += "a.";
  EXPECT_EQ(KivRegex(KivString(chain.c_str())).compile(0), RegexInvalid);
  std::string stars;
  for (int i = 0; i < 20000; ++i) stars += "(a*)";
  EXPECT_EQ(KivRegex(KivString(stars.c_str())).compile(0), RegexInvalid);
}

TEST(KivRegexHostile, DeepButAcceptedPatternsMatch) {
  std::string nested = std::string(300, '(') + "a" + std::string(300, ')');
  KivRegex r(KivString(nested.c_str()), 0);
  EXPECT_EQ(r.groupCount(), 300);
  int s, l, ws, wl, e;
  ASSERT_TRUE(r.match("xa", s, l, ws, wl, e, -1, 300));
  EXPECT_EQ(s, 1);
  std::string words;
  for (int i = 0; i < 1500; ++i) words += "w" + std::to_string(i) + "|";
  words += "end";
  KivRegex w(KivString(words.c_str()), 0);
  ASSERT_TRUE(w.match("xx end", s, l, ws, wl, e));
  EXPECT_EQ(s, 3);
  std::string chain;
  for (int i = 0; i < 1900; ++i) chain += "a.";
  KivRegex c(KivString(chain.c_str()), 0);
  std::string text = "x";
  for (int i = 0; i < 1900; ++i) text += "ab";
  ASSERT_TRUE(c.match(text.c_str(), s, l, ws, wl, e));
  EXPECT_EQ(s, 1);
  EXPECT_EQ(l, 3800);
}

// ---- Bounded work -------------------------------------------------------

// 1 MB of runs of 30 a's, each ended by a '-'.
std::string runsOfA() {
  std::string unit = std::string(30, 'a') + "-";
  std::string text;
  while (text.size() < (1u << 20)) text += unit;
  return text;
}

// A search with the node matches it took: the work, which must grow with the
// text's length, not faster (seconds would depend on the build and the machine).
Hit countedSearch(const char* pattern, const std::string& text, long& steps) {
  KivRegex r(KivString(pattern), 0);
  KivRegexMatchingState st;
  int s = -9, l = -9, ws, wl, e;
  bool found = r.match_h(st, text.data(), s, l, ws, wl, e, int(text.size()), 0);
  steps = st.steps;
  return {found, s, l};
}

// Node matches allowed per byte of text.
const long kStepsPerByte = 100;

// Constructs on which backtracking engines take exponential time, over a
// megabyte that never completes a match: a search ends as soon as no byte
// that every match needs is left.
TEST(KivRegexHostile, NestedQuantifiersOverAFailingMegabyte) {
  std::string text = runsOfA();
  const char* patterns[] = {"(a+)+b", "(a*)*b", "((a*)*)*b", "(a|aa)+b", "(a|a?)+b",
                            "(a+a+)+b", "(a*a*a*)*b", "(.*a){12}b", "(\\w+\\s?)+$"};
  for (const char* p : patterns) {
    long steps = 0;
    EXPECT_FALSE(countedSearch(p, text, steps).found) << p;
    EXPECT_LT(steps, kStepsPerByte * long(text.size())) << p;
  }
}

// The same with the needed byte at the very end, so that every start
// position is tried: the work per position stays bounded by the run length.
TEST(KivRegexHostile, NestedQuantifiersTriedAtEveryPosition) {
  std::string text = runsOfA() + "b";
  int lastB = int(text.size()) - 1;
  struct Case {
    const char* pattern;
    int start;  // -1: no match
  };
  const Case cases[] = {{"(a+)+b", -1}, {"((a*)*)*b", lastB}, {"(a|aa)+b", -1}};
  for (const Case& c : cases) {
    long steps = 0;
    Hit h = countedSearch(c.pattern, text, steps);
    EXPECT_EQ(h.found, c.start >= 0) << c.pattern;
    if (c.start >= 0) {
      EXPECT_EQ(h.start, c.start) << c.pattern;
    }
    EXPECT_LT(steps, kStepsPerByte * long(text.size())) << c.pattern;
  }
}

// Chained greedy spans over a line that fails: every span's continuation is
// another span, whose results are cached by position once the work grows
// (without the cache the work is the cube of the line length).
TEST(KivRegexHostile, ChainedSpansOverALongLine) {
  std::string text = std::string(2000, 'a') + "\n" + std::string(2000, 'a') + "\naaab";
  long steps = 0;
  Hit h = countedSearch("a.*a.*a.*b", text, steps);
  ASSERT_TRUE(h.found);
  EXPECT_EQ(h.start, 4002);
  EXPECT_EQ(h.length, 4);
  EXPECT_LT(steps, kStepsPerByte * long(text.size()));
  // Captures of the match found after the cache came into use are those of
  // the same line searched alone.
  KivRegex r(KivString("(a)(.*)a.*a(.*)b"), 0);
  int s, l, ws, wl, e;
  for (int g = 1; g <= 3; ++g) {
    ASSERT_TRUE(r.match(text.data(), s, l, ws, wl, e, int(text.size()), g));
    int s1, l1;
    ASSERT_TRUE(r.match("aaab", s1, l1, ws, wl, e, 4, g));
    EXPECT_EQ(s, 4002 + s1) << g;
    EXPECT_EQ(l, l1) << g;
  }
}


// ---- Work per byte ------------------------------------------------------

// unit repeated to size bytes, then tail.
std::string repeated(const std::string& unit, size_t size, const std::string& tail) {
  std::string text;
  while (text.size() < size) text += unit;
  text.resize(size);
  return text + tail;
}

// Every start position's attempt runs on to the end of the text, where the
// anchor or the byte the pattern needs fails it. The attempts from
// neighbouring starts join after a repetition or two, and the node matches
// they make stay a small number per byte; they used to grow with the length
// of the text (thousands per byte at 40 KB). A repetition chosen by the
// rest of its repetition does work in proportion to its count.
TEST(KivRegexHostile, AttemptsFromEveryStartShareTheirWork) {
  struct Case {
    const char* pattern;
    std::string text;
    int start;  // -1: no match
    int length;
    long perByte = kStepsPerByte;
  };
  const std::string words = repeated("abc ", 40000, "!");
  const Case cases[] = {
      {"(\\w+\\s?)*$", words, 40001, 0},
      {"(\\w+\\s?)*$", repeated("a", 40000, "!"), 40001, 0},
      {"(\\w+\\s?)*$", repeated("abc ", 40000, ""), 0, 40000},
      {"(\\w\\s?)*$", repeated("ab", 40000, "!"), 40001, 0},
      {"(\\w+\\s?)*\\1$", words, -1, 0},
      {"((a)|(b)|(c)|(d)|(e)|(f)|(g)|(h)| )*$", repeated("ab ", 40000, "!"), 40001, 0},
      {"(a*)(a*)\\2b", repeated("a", 4000, ""), -1, 0},
      {"(a(ab|a)*)?.(((a*)*(|a)((a).$|\\2*?)b))?$", repeated("a", 4000, ""), 0, 4000},
      {"((a?){20}){20}$", repeated("a", 4000, ""), 3600, 400, 20 * kStepsPerByte},
  };
  for (const Case& c : cases) {
    long steps = 0;
    Hit h = countedSearch(c.pattern, c.text, steps);
    EXPECT_EQ(h.found, c.start >= 0) << c.pattern;
    if (h.found) {
      EXPECT_EQ(h.start, c.start) << c.pattern;
      EXPECT_EQ(h.length, c.length) << c.pattern;
    }
    EXPECT_LT(steps, c.perByte * long(c.text.size())) << c.pattern;
  }
}

}  // namespace kivregex_hostile_test
