// Tests of KivString search, cutting, splitting, case folding, trimming,
// replacement and generators, and of the Horspool search strnstr/strnistr
// checked against a naive search on random inputs.
#include "base/values/kivstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/values/gvector.h"

namespace kivstring_edit_test {

// Copies exactly length() bytes, so embedded NUL bytes survive and a view without a terminator is
// not overrun. An EXPECT_EQ against a plain literal still ends at the literal's first NUL, so
// expected texts that contain NUL need a counted std::string.
std::string bytes(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

// Parts of a split as std::strings; null parts are shown as "<null>".
std::vector<std::string> parts(const GVector<KivString>& v) {
  std::vector<std::string> out;
  // Null is tested before the bytes are taken because a null part and an empty part must stay
  // distinguishable; the padding checks of hierarchySplit depend on the marker.
  for (int i = 0; i < v.size(); ++i) out.push_back(v[i].isNull() ? "<null>" : bytes(v[i]));
  return out;
}

using Parts = std::vector<std::string>;

// A view on n foreign bytes without terminator (heap block of exactly n bytes,
// so the address sanitizer sees any read past the end).
struct View {
  std::vector<char> storage;
  char* block;
  KivString s;
  // The text is measured with strlen, so it must not contain a NUL byte. The block gets one byte
  // more than the text for the sentinel.
  View(const char* text, unsigned char mode) {
    int n = static_cast<int>(std::strlen(text));
    block = new char[n + 1];
    std::memcpy(block, text, static_cast<size_t>(n));
    block[n] = '#';  // sentinel in place of a terminator
    // Both counts handed to the record are n, never n + 1, so the '#' lies just outside the
    // string. A search that looks one byte too far then gives a wrong result instead of passing
    // unnoticed.
    s = KivString(new StrData{block, 0, n, n, 0, mode});
  }
  ~View() {
    // The string has to let go of the block before it is freed. The member s is destroyed only
    // after this body has run, so without this call it would still refer to freed memory at that
    // point.
    s.nullify();
    delete[] block;
  }
};

// Used in failure messages; a value that is neither of the two tested modes is shown as
// ExactBytes.
const char* modeName(StringCmpMode m) {
  return m == CaseInsensitive ? "CaseInsensitive" : m == CaseSensitive ? "CaseSensitive" : "ExactBytes";
}

// ---- Search -------------------------------------------------------------

TEST(KivStringSearch, IndexOfTextInEveryMode) {
  struct Case {
    const char* hay;
    const char* needle;
    int from;
    StringCmpMode mode;
    int expected;
  };
  // The start offset is inclusive: in "abcabc" the hit for "bc" at 1 lies before 2, so 4 is
  // returned, and from 5 a single byte is left, too few for a match. An empty needle is found at
  // the start offset itself, even when that equals the length.
  const Case cases[] = {
      {"xAB", "ab", 0, CaseInsensitive, 1},
      {"xAB", "ab", 0, ExactBytes, -1},
      {"xAB", "ab", 0, CaseSensitive, -1},
      {"xAB", "AB", 0, CaseSensitive, 1},
      {"abcabc", "bc", 2, ExactBytes, 4},
      {"abcabc", "bc", 5, ExactBytes, -1},
      {"abc", "", 2, ExactBytes, 2},
      {"abc", "", 3, ExactBytes, 3},
      {"abc", "abcd", 0, ExactBytes, -1},
      {"", "a", 0, ExactBytes, -1},
      // Upper-casing folds ASCII letters only: E9 and C9 stay distinct.
      {"x\xE9", "\xC9", 0, CaseInsensitive, -1},
  };
  for (const Case& c : cases) {
    KivString s(c.hay);
    EXPECT_EQ(s.index(c.needle, c.from, c.mode), c.expected)
        << c.hay << " / " << c.needle << " from " << c.from << " " << modeName(c.mode);
  }
  // For searching, a null string acts like an empty one: a real needle is missed, the empty needle
  // is found at 0.
  EXPECT_EQ(KivString().index("a"), -1);
  EXPECT_EQ(KivString().index(""), 0);
  // Embedded NUL bytes take part in the counted form.
  KivString withNul("ab\0cd", 5);
  EXPECT_EQ(withNul.index(2, "\0c", 0, ExactBytes), 2);
  EXPECT_EQ(withNul.find(KivString("cd")), 3);
  EXPECT_EQ(withNul.find(KivString("cd"), 4), -1);
}

TEST(KivStringSearch, ByteSearchesForwardAndBackward) {
  // The offsets are b0 a1 n2 a3 n4 a5. The start of rfind is inclusive, so searching 'b' from 0
  // finds 0 and 'n' from 3 finds 2, while -1 starts at the last byte. A forward search that starts
  // at the length, here 6, is a plain miss.
  KivString b("banana");
  EXPECT_EQ(b.index('n'), 2);
  EXPECT_EQ(b.index('n', 3), 4);
  EXPECT_EQ(b.index('x'), -1);
  EXPECT_EQ(b.index('a', 6), -1);
  EXPECT_EQ(b.rfind('a', -1), 5);
  EXPECT_EQ(b.rfind('a', 0), -1);
  EXPECT_EQ(b.rfind('b', 0), 0);
  EXPECT_EQ(b.rfind('n', 3), 2);
  EXPECT_EQ(KivString().rfind('a'), -1);
  EXPECT_EQ(b.findFirstOf2('x', 'n'), 2);
  EXPECT_EQ(b.findFirstOf3('x', 'y', 'a', 2), 3);
  EXPECT_EQ(b.findFirstOf3('x', 'y', 'z'), -1);
}

TEST(KivStringSearch, ReverseSearchOfText) {
  KivString b("banana");
  // The start argument limits where a match may begin, not where it ends. "ana" begins at 1 and 3;
  // with a limit of 2 the result is 1, although that match runs on to byte 3.
  EXPECT_EQ(b.rfind(KivString("ana")), 3);
  EXPECT_EQ(b.rfind(KivString("ana"), 2), 1);
  EXPECT_EQ(b.rfind(KivString("ana"), 0), -1);
  EXPECT_EQ(b.rfind(KivString("banana!")), -1);
  // An empty text is found at min(from, length); -1 means the end.
  EXPECT_EQ(b.rfind(KivString(""), 2), 2);
  EXPECT_EQ(b.rfind(KivString(""), -1), 6);
  EXPECT_EQ(b.rfind(KivString(), 99), 6);
}

TEST(KivStringSearch, SetsAndWhiteSpace) {
  KivString s("ab, cd");
  EXPECT_EQ(s.find_first_of(KivString(" ,")), 2);
  EXPECT_EQ(s.find_first_of(KivString(" ,"), 3), 3);
  EXPECT_EQ(s.find_first_of(KivString("xyz")), -1);
  // With an empty set no byte is a member, so find_first_of misses and find_first_not_of accepts
  // the very first byte. On a null text both return -1, since there is no byte to accept.
  EXPECT_EQ(s.find_first_of(KivString()), -1);
  EXPECT_EQ(s.find_first_not_of(KivString("ab")), 2);
  EXPECT_EQ(s.find_first_not_of(KivString()), 0);
  EXPECT_EQ(KivString("aaa").find_first_not_of(KivString("a")), -1);
  EXPECT_EQ(KivString().find_first_of(KivString("a")), -1);
  EXPECT_EQ(KivString().find_first_not_of(KivString("a")), -1);
  // A NUL byte in the set is a member like any other.
  EXPECT_EQ(KivString("ab\0c", 4).find_first_of(KivString("\0", 1)), 2);

  EXPECT_EQ(s.findWhite(), 3);
  EXPECT_EQ(s.findWhite(4), -1);
  EXPECT_EQ(KivString("a\vb").findWhite(), 1);
  EXPECT_EQ(KivString("a\xA0\x85").findWhite(), -1);  // bytes from 0x80 are never white
}

TEST(KivStringSearch, CountSubstrIsNonOverlapping) {
  // Counting resumes behind each hit: "aaaa" is hit at 0 and 2, while in "aaa" the hit at 0 leaves
  // one byte, too short for another.
  EXPECT_EQ(KivString("aaaa").countSubstr(2, "aa"), 2);
  EXPECT_EQ(KivString("aaa").countSubstr(2, "aa"), 1);
  EXPECT_EQ(KivString("xAxaxa").countSubstr(1, "a", CaseInsensitive), 3);
  EXPECT_EQ(KivString("xAxaxa").countSubstr(1, "a", ExactBytes), 2);
  EXPECT_EQ(KivString().countSubstr(1, "a"), 0);
}

TEST(KivStringSearch, HasAtStartsWithEndsWith) {
  struct Case {
    int pos;
    int n;
    const char* text;
    StringCmpMode mode;
    bool expected;
  };
  KivString s("Hello");
  // An empty text matches at the end and even beyond it (5 and 9 for a length of 5), but a
  // negative position fails in any case. "lox" at 3 fails because just the two bytes "lo" remain
  // there.
  const Case cases[] = {
      {-1, 0, "", ExactBytes, false},  {5, 0, "", ExactBytes, true},
      {9, 0, "", ExactBytes, true},    {3, 3, "lox", ExactBytes, false},
      {1, 2, "el", ExactBytes, true},  {1, 2, "EL", ExactBytes, false},
      {1, 2, "EL", CaseInsensitive, true}, {1, 2, "EL", CaseSensitive, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s.hasAt(c.pos, c.n, c.text, c.mode), c.expected)
        << c.pos << "," << c.n << "," << c.text << " " << modeName(c.mode);
  EXPECT_TRUE(s.hasAt(3, "lo"));

  // CaseSensitive is strncmp, which stops at a NUL byte; ExactBytes does not.
  KivString nul("a\0b", 3);
  EXPECT_TRUE(nul.hasAt(0, 3, "a\0c", CaseSensitive));
  EXPECT_FALSE(nul.hasAt(0, 3, "a\0c", ExactBytes));

  EXPECT_TRUE(s.startsWith("He"));
  EXPECT_FALSE(s.startsWith("he"));
  EXPECT_TRUE(s.startsWith("he", CaseInsensitive));
  EXPECT_FALSE(s.startsWith("Hello!"));
  EXPECT_TRUE(s.endsWith("llo"));
  EXPECT_TRUE(s.endsWith("LLO", CaseInsensitive));
  EXPECT_FALSE(s.endsWith("xHello"));
  EXPECT_TRUE(s.endsWith(""));
  EXPECT_TRUE(KivString().startsWith(""));
  EXPECT_FALSE(KivString().endsWith("a"));
}

TEST(KivStringSearch, MatchTextAdvancesOnlyOnMatch) {
  KivString s("key=value");
  int pos = 0;
  // The position acts as a parser's cursor: a miss must leave it alone so that the caller can try
  // another text at the same place. Here it goes 0, 3 behind "key", 4 behind "=", and stays at 4
  // because "values" needs six bytes and five are left.
  EXPECT_FALSE(s.matchText(pos, KivString("=")));
  EXPECT_EQ(pos, 0);
  EXPECT_TRUE(s.matchText(pos, KivString("KEY"), CaseInsensitive));
  EXPECT_EQ(pos, 3);
  EXPECT_TRUE(s.matchText(pos, KivString("=")));
  EXPECT_EQ(pos, 4);
  EXPECT_FALSE(s.matchText(pos, KivString("values")));
  EXPECT_EQ(pos, 4);
}

TEST(KivStringSearch, SearchesStayInsideAViewWithoutTerminator) {
  View v("abcABC", StrData::BufferBorrowed | StrData::BufferReadOnly);
  // The memory reads "abcABC#", so "C#" would be found at 5 if the search used the byte behind the
  // view. The endsWith check below relies on the same trick.
  EXPECT_EQ(v.s.index("C#"), -1);
  EXPECT_EQ(v.s.index('#'), -1);
  EXPECT_EQ(v.s.index("abc", 1, CaseInsensitive), 3);
  EXPECT_FALSE(v.s.endsWith("C#"));
  EXPECT_TRUE(v.s.hasAt(3, 3, "ABC", CaseSensitive));
  EXPECT_EQ(v.s.rfind(KivString("BC")), 4);
  EXPECT_EQ(v.s.findWhite(), -1);
  EXPECT_EQ(v.s.countSubstr(1, "c", CaseInsensitive), 2);
}

// ---- strnstr / strnistr -------------------------------------------------

const char* naiveSearch(const char* hay, int hayLength, const char* needle, int n, bool fold) {
  // Folds ASCII a to z only, which is the rule strnistr is held to. The argument is unsigned so
  // that bytes from 0x80 compare as positive values and are left unchanged.
  auto up = [fold](unsigned char c) { return fold && c >= 'a' && c <= 'z' ? c - 32 : c; };
  // The loop bound covers the edge cases: with n = 0 the first round succeeds at once and returns
  // hay, even for an empty text, and with n above hayLength the body never runs and the result is
  // null.
  for (int i = 0; i + n <= hayLength; ++i) {
    int k = 0;
    while (k < n && up(static_cast<unsigned char>(hay[i + k])) ==
                        up(static_cast<unsigned char>(needle[k])))
      ++k;
    if (k == n) return hay + i;
  }
  return nullptr;
}

TEST(KivStringHorspool, AgreesWithNaiveSearchOnRandomInput) {
  // The fixed seed gives the same sequence on each run, so a failing pair can be reproduced.
  std::mt19937 rng(12345);
  // Small alphabets give many partial matches; high bytes test the shift
  // table's unsigned indexing.
  const std::string alphabets[] = {"ab", "aAbB", std::string("a\xFF\x80\0", 4), "abcdefgh"};
  for (const std::string& alpha : alphabets) {
    // Both bounds of this distribution are inclusive, hence size() - 1.
    std::uniform_int_distribution<size_t> pick(0, alpha.size() - 1);
    for (int round = 0; round < 2000; ++round) {
      // Lengths run from 0 to 39 for the text and 0 to 5 for the needle, so empty texts, empty
      // needles and needles longer than the text all belong to the possible inputs.
      int hayLength = static_cast<int>(rng() % 40);
      int n = static_cast<int>(rng() % 6);
      std::string hay, needle;
      for (int i = 0; i < hayLength; ++i) hay += alpha[pick(rng)];
      for (int i = 0; i < n; ++i) needle += alpha[pick(rng)];
      std::vector<char> h(hay.begin(), hay.end());  // exact-size block, no terminator
      // data() of an empty vector may be null, so an empty text gets a valid pointer instead. Both
      // searches must be given this same pointer, because their results are compared as addresses.
      const char* hp = h.empty() ? "" : h.data();
      EXPECT_EQ(strnstr(hp, hayLength, needle.data(), n), naiveSearch(hp, hayLength, needle.data(), n, false))
          << "hay " << hay << " needle " << needle;
      EXPECT_EQ(strnistr(hp, hayLength, needle.data(), n), naiveSearch(hp, hayLength, needle.data(), n, true))
          << "hay " << hay << " needle " << needle;
    }
  }
}

TEST(KivStringHorspool, EdgeCases) {
  const char* hay = "hello world";
  // EXPECT_EQ on two char pointers compares addresses, not texts, so hay + 6 below checks the
  // position of the hit.
  EXPECT_EQ(strnstr(hay, 11, "", 0), hay);
  EXPECT_EQ(strnstr(hay, 11, "world", 5), hay + 6);
  EXPECT_EQ(strnstr(hay, 10, "world", 5), nullptr);  // the window must fit the given length
  EXPECT_EQ(strnstr(hay, 3, "hello", 5), nullptr);
  EXPECT_EQ(strnistr(hay, 11, "WORLD", 5), hay + 6);
  EXPECT_EQ(strnstr(hay, 11, "WORLD", 5), nullptr);
}

// ---- Cutting ------------------------------------------------------------

TEST(KivStringCutting, MidAndAtOnNullEmptyAndRanges) {
  KivString null;
  // The two cutters differ on a null string: mid passes the null on, at turns it into an empty
  // string that is not null.
  EXPECT_TRUE(null.mid(0, 2).isNull());
  KivString atNull = null.at(0, 2);
  EXPECT_FALSE(atNull.isNull());
  EXPECT_TRUE(atNull.isEmpty());

  KivString s("abcdef");
  EXPECT_EQ(bytes(s.mid(2, 3)), "cde");
  EXPECT_EQ(bytes(s.mid(2)), "cdef");
  EXPECT_EQ(bytes(s.mid(4, 100)), "ef");
  // A start outside 0 to length gives the null string, whereas a start equal to the length, 6
  // here, gives an empty one. A count that is too large is cut to what is left.
  EXPECT_TRUE(s.mid(-1, 2).isNull());
  EXPECT_TRUE(s.mid(7, 1).isNull());
  KivString atEnd = s.mid(6, 1);
  EXPECT_FALSE(atEnd.isNull());
  EXPECT_TRUE(atEnd.isEmpty());

  EXPECT_EQ(bytes(s.at(1, 2)), "bc");
  EXPECT_EQ(bytes(s.at(4, 9)), "ef");
  // A negative count yields an empty text, not one read backwards.
  EXPECT_TRUE(s.at(2, -3).isEmpty());
  EXPECT_FALSE(s.at(6, 1).isNull());

  // Whole-string results share the record.
  EXPECT_EQ(s.mid(0).record(), s.record());
  EXPECT_EQ(s.at(0, 6).record(), s.record());
}

TEST(KivStringCutting, SubstrFromTo) {
  KivString s("abcdef");
  // Both offsets are inclusive, so 1 to 3 gives three bytes. A negative end counts from the back:
  // -1 is the last byte and -2 the one before it. An end before the start gives an empty text.
  EXPECT_EQ(bytes(s.substrFrTo(1, 3)), "bcd");
  EXPECT_EQ(bytes(s.substrFrTo(2, -1)), "cdef");
  EXPECT_EQ(bytes(s.substrFrTo(0, -2)), "abcde");
  EXPECT_TRUE(s.substrFrTo(3, 1).isEmpty());
}

TEST(KivStringCutting, SubstrSophisticated) {
  struct Case {
    int a, b;
    const char* expected;
  };
  // Positions count from 1, with 0 as the last byte and -1 the one before it; a start behind the
  // end reads backwards. In "abcdef" the pair 0, -2 means positions 6 down to 4, thus "fed". Ends
  // beyond the text are clamped, so -10, 2 becomes 1, 2 and gives "ab", but a range wholly behind
  // the text, such as 7, 9, is empty.
  const Case cases[] = {
      {1, 3, "abc"}, {3, 1, "cba"}, {0, 0, "f"},   {-1, 0, "ef"}, {0, -2, "fed"},
      {6, 6, "f"},   {7, 9, ""},    {2, 99, "bcdef"}, {-10, 2, "ab"}, {3, -10, "cba"},
  };
  KivString s("abcdef");
  for (const Case& c : cases)
    EXPECT_EQ(bytes(s.substrSophisticated(c.a, c.b)), c.expected) << c.a << "," << c.b;
}

TEST(KivStringCutting, Field) {
  struct Case {
    const char* text;
    int k;
    const char* expected;  // null: the null string
  };
  // Fields count from 0, or from the back with -1 as the last. "a,b,c" has the fields 0 to 2 or -1
  // to -3, so 3 and -4 give null. A field that exists but has no bytes is empty, not null, and a
  // text without the separator is its own field 0.
  const Case cases[] = {
      {"a,b,c", 1, "b"},  {"a,b,c", -1, "c"}, {"a,b,c", -3, "a"}, {"a,b,c", 3, nullptr},
      {"a,b,c", -4, nullptr}, {"abc", 0, "abc"}, {"a,,c", 1, ""}, {",", 1, ""}, {"", 0, ""},
  };
  for (const Case& c : cases) {
    KivString f = KivString(c.text).field(c.k, ',');
    EXPECT_EQ(f.isNull(), c.expected == nullptr) << c.text << " field " << c.k;
    // The null expectation is already settled by the check above; comparing a std::string with a
    // null pointer would be undefined.
    if (c.expected) {
      EXPECT_EQ(bytes(f), c.expected) << c.text << " field " << c.k;
    }
  }
  EXPECT_TRUE(KivString().field(0, ',').isNull());
}

TEST(KivStringCutting, Truncated) {
  KivString dots("...");
  KivString s("abcdefgh");
  // The limit includes the tail: 5 leaves two bytes of text for three dots. When the limit is
  // smaller than the tail, the tail itself is cut, so 2 gives "..".
  EXPECT_EQ(bytes(s.truncated(5, dots)), "ab...");
  EXPECT_EQ(bytes(s.truncated(2, dots)), "..");
  EXPECT_EQ(bytes(s.truncated(3, dots)), "...");
  EXPECT_EQ(bytes(s.truncated(4, dots)), "a...");
  // A text that fits the limit is returned without the tail and shares its record.
  EXPECT_EQ(s.truncated(8, dots).record(), s.record());
  EXPECT_EQ(bytes(s.truncated(3, KivString())), "abc");
}

TEST(KivStringCutting, NextLineIteratesWithCrLf) {
  KivString s("a\r\nb");
  int len = -1;
  // The return value is the start of the next line, or -1 when there is none, and the line feed is
  // not counted in the length. In "a\r\nb" the line feed is at 2, so the next line starts at 3.
  EXPECT_EQ(s.nextLine(0, &len), 3);
  EXPECT_EQ(len, 2);  // the carriage return belongs to the line
  EXPECT_EQ(s.nextLine(3, &len), -1);
  EXPECT_EQ(len, 1);  // last line without a line feed
  EXPECT_EQ(s.nextLine(4, &len), -1);
  EXPECT_EQ(len, 0);

  // Carriage returns after the line feed are skipped; a final line feed
  // leads to the length.
  KivString t("x\n\r\ry\n");
  EXPECT_EQ(t.nextLine(0, &len), 4);
  EXPECT_EQ(len, 1);
  EXPECT_EQ(t.nextLine(4, &len), 6);
  EXPECT_EQ(len, 1);
  // Offset 6 is the length of the text. A final line feed thus costs one more call, which reports
  // an empty line and ends the iteration.
  EXPECT_EQ(t.nextLine(6, &len), -1);
  EXPECT_EQ(len, 0);

  // Collect all lines the way readers loop.
  KivString text("one\ntwo\r\n\nthree");
  std::vector<std::string> lines;
  for (int pos = 0; pos >= 0;) {
    int next = text.nextLine(pos, &len);
    // Both conditions are needed. An empty line in the middle has length 0 but a successor; a last
    // line without a line feed has a length but no successor. Only the empty rest behind a final
    // line feed fails both and is dropped. The starts here are 0, 4, 9 and 10.
    if (len > 0 || next >= 0) lines.push_back(bytes(text.mid(pos, len)));
    // The position may change only after the line has been cut out above; the -1 of the last line
    // ends the loop.
    pos = next;
  }
  EXPECT_EQ(lines, (Parts{"one", "two\r", "", "three"}));
}

// ---- Splitting ----------------------------------------------------------

TEST(KivStringSplit, ThreeRulesOnCommaText) {
  struct Case {
    SplitBehavior rule;
    Parts expected;
  };
  // Four separators make five parts under KeepEmptyParts. SkipEdgeEmptyParts drops the empty first
  // and last part but keeps the one between a and b; SkipEmptyParts drops that one too.
  const Case cases[] = {
      {KeepEmptyParts, {"", "a", "", "b", ""}},
      {SkipEdgeEmptyParts, {"a", "", "b"}},
      {SkipEmptyParts, {"a", "b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parts(KivString(",a,,b,").split(',', c.rule)), c.expected) << "char, rule " << c.rule;
    // "::::" holds two separators with an empty part between them, so this text must split exactly
    // as ",a,,b," does with a single byte.
    EXPECT_EQ(parts(KivString("::a::::b::").split(KivString("::"), c.rule)), c.expected)
        << "text, rule " << c.rule;
  }
}

TEST(KivStringSplit, NullEmptyAndSeparatorFreeTexts) {
  // Even a null text yields one part here, and that part is empty, not null, otherwise it would
  // show as "<null>". The two skipping rules return the null vector instead.
  GVector<KivString> v = KivString().split(',', KeepEmptyParts);
  EXPECT_EQ(parts(v), (Parts{""}));
  EXPECT_TRUE(KivString().split(',', SkipEdgeEmptyParts).isNull());
  EXPECT_TRUE(KivString().split(',', SkipEmptyParts).isNull());

  // An empty text that is not null gives a vector of size 0 that is not null, unlike the null text
  // above.
  GVector<KivString> empty = KivString("").split(',', SkipEmptyParts);
  EXPECT_FALSE(empty.isNull());
  EXPECT_EQ(empty.size(), 0);
  EXPECT_EQ(parts(KivString("").split(',', KeepEmptyParts)), (Parts{""}));

  KivString whole("abc");
  GVector<KivString> one = whole.split(',', SkipEmptyParts);
  EXPECT_EQ(parts(one), (Parts{"abc"}));
  // Without a separator in the text the single part is the whole string and shares its record.
  EXPECT_EQ(one[0].record(), whole.record());

  // The text separator: null or empty text gives the null vector.
  EXPECT_TRUE(KivString().split(KivString(","), KeepEmptyParts).isNull());
  // This differs from the split at a single byte, which returns one empty part for the empty text
  // under the same rule.
  EXPECT_TRUE(KivString("").split(KivString(","), KeepEmptyParts).isNull());
  // A null or empty separator gives one part per byte.
  EXPECT_EQ(parts(KivString("abc").split(KivString(""))), (Parts{"a", "b", "c"}));
  EXPECT_EQ(parts(KivString("abc").split(KivString())), (Parts{"a", "b", "c"}));
  // Occurrences are taken from the left without overlap.
  EXPECT_EQ(parts(KivString("aaaXaa").split(KivString("aa"))), (Parts{"", "aX", ""}));
  // The hit at 0 takes two bytes and the search resumes at 2, leaving "aXb". The leading empty
  // part shows that a split without an explicit rule keeps empty parts.
  EXPECT_EQ(parts(KivString("aaaXb").split(KivString("aa"))), (Parts{"", "aXb"}));
}

TEST(KivStringSplit, HierarchySplitFromTheLast) {
  // The parts come in reverse order. The second argument is a minimum size: missing places are
  // filled with null parts, but a larger result is not cut, as the last check shows with 2 against
  // three parts.
  EXPECT_EQ(parts(KivString("a.b.c").hierarchySplit('.')), (Parts{"c", "b", "a"}));
  EXPECT_EQ(parts(KivString("a.b").hierarchySplit('.', 4)), (Parts{"b", "a", "<null>", "<null>"}));
  // A part that is empty in the text stays empty, so a caller can tell it from the null padding.
  EXPECT_EQ(parts(KivString(".a").hierarchySplit('.', 0)), (Parts{"a", ""}));
  EXPECT_EQ(parts(KivString("a.").hierarchySplit('.', 0)), (Parts{"", "a"}));
  EXPECT_EQ(parts(KivString("abc").hierarchySplit('.', 2)), (Parts{"abc", "<null>"}));
  EXPECT_EQ(parts(KivString("a.b.c").hierarchySplit('.', 2)), (Parts{"c", "b", "a"}));
}

// ---- Case and trimming --------------------------------------------------

TEST(KivStringCase, Latin1FoldingAndCopies) {
  struct Case {
    const char* in;
    const char* upper;
    const char* lower;
  };
  // Here folding also covers the high range: bytes from 0xC0 up change by 0x20 without exception,
  // so 0xFF becomes 0xDF and 0xF7 becomes 0xD7, while 0xBF stays. The case-insensitive search is
  // narrower and folds ASCII letters only.
  const Case cases[] = {
      {"\xE9", "\xC9", "\xE9"},
      {"\xFF", "\xDF", "\xFF"},
      {"\xF7", "\xD7", "\xF7"},
      {"\xC9", "\xC9", "\xE9"},
      {"\xDF", "\xDF", "\xFF"},
      {"aZ09_\xBF", "AZ09_\xBF", "az09_\xBF"},
  };
  for (const Case& c : cases) {
    KivString s(c.in);
    EXPECT_EQ(bytes(s.asUpper()), c.upper) << c.in;
    EXPECT_EQ(bytes(s.asLower()), c.lower) << c.in;
    EXPECT_EQ(bytes(s), c.in);  // the copies leave the original alone
  }
  EXPECT_TRUE(KivString().asUpper().isNull());
  EXPECT_TRUE(KivString().asLower().isNull());

  KivString shared("ABC");
  KivString other(shared);
  // The change is made in place on a string copied from another, so it must not show through in
  // the source.
  other.makeLower();
  EXPECT_EQ(bytes(other), "abc");
  EXPECT_EQ(bytes(shared), "ABC");
  KivString null;
  null.makeLower();
  EXPECT_TRUE(null.isNull());

  char buf[] = "x\xE0y";
  // The static forms work on a raw buffer and stop at the given count: with 2 the final 'y' keeps
  // its case.
  KivString::makeUpper(buf, 2);
  EXPECT_STREQ(buf, "X\xC0y");
  KivString::makeLower(buf, 3);
  EXPECT_STREQ(buf, "x\xE0y");
}

TEST(KivStringCase, CapitalizeFirstLetterOnly) {
  // Only the first byte is considered. If it is not a letter, nothing changes, and no later letter
  // is picked instead: "1bc" stays as it is.
  EXPECT_EQ(bytes(KivString("abc").asCapitalized()), "Abc");
  EXPECT_EQ(bytes(KivString("ABC").asDecapitalized()), "aBC");
  EXPECT_EQ(bytes(KivString("1bc").asCapitalized()), "1bc");
  EXPECT_EQ(bytes(KivString("\xE9t\xE9").asCapitalized()), "\xE9t\xE9");  // not a letter in the C locale
  EXPECT_TRUE(KivString("").asCapitalized().isEmpty());
  EXPECT_TRUE(KivString().asDecapitalized().isNull());
}

TEST(KivStringTrim, TrimsCLocaleWhiteSpace) {
  struct Case {
    const char* in;
    const char* both;
    const char* leading;
    const char* trailing;
  };
  const Case cases[] = {
      {"  ab c \t", "ab c", "ab c \t", "  ab c"},
      {"\v\f\r\nx\n", "x", "x\n", "\v\f\r\nx"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {"ab", "ab", "ab", "ab"},
      {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
  };
  for (const Case& c : cases) {
    KivString s(c.in);
    KivString copy(s);
    // trimmed() returns a new text, while the calls below change their own string. Each of those
    // therefore starts from a fresh one, or it would see text that is already trimmed.
    EXPECT_EQ(bytes(s.trimmed()), c.both) << '[' << c.in << ']';
    EXPECT_EQ(bytes(KivString(c.in).trimSpaces()), c.both) << '[' << c.in << ']';
    EXPECT_EQ(bytes(KivString(c.in).trimLeadingSpaces()), c.leading) << '[' << c.in << ']';
    EXPECT_EQ(bytes(KivString(c.in).trimTrailingSpaces()), c.trailing) << '[' << c.in << ']';
    EXPECT_EQ(bytes(copy), c.in);
    // The trimmed text stays terminated for C readers.
    KivString t(c.in);
    t.trimSpaces();
    EXPECT_EQ(std::strlen(t.c_str()), static_cast<size_t>(t.length()));
  }
  KivString null;
  EXPECT_TRUE(null.trimSpaces().isNull());
  EXPECT_TRUE(null.trimmed().isNull());
  EXPECT_TRUE(null.trimLeadingSpaces().isNull());
  EXPECT_TRUE(null.trimTrailingSpaces().isNull());

  char raw[] = " \tab  ";
  int n = 6;
  KivString::trimSpaces(raw, n);
  // The count is passed by reference and comes back as the new length: six bytes less two leading
  // and two trailing ones. The text is moved to the front of the buffer and terminated there.
  EXPECT_EQ(n, 2);
  EXPECT_STREQ(raw, "ab");
}

TEST(KivStringTrim, WritableViewIsTrimmedWithinItsBytes) {
  View v("  ab", StrData::BufferBorrowed);
  // The view is writable but has only its own four bytes, so trimming has no room for a terminator
  // behind them in general.
  v.s.trimSpaces();
  EXPECT_EQ(bytes(v.s), "ab");
  EXPECT_EQ(v.block[4], '#');  // no terminator written past the view's bytes
  View w("ab ", StrData::BufferBorrowed);
  w.s.trimTrailingSpaces();
  EXPECT_EQ(bytes(w.s), "ab");
  View r("  ab ", StrData::BufferBorrowed | StrData::BufferReadOnly);
  KivString t = r.s.trimmed();
  EXPECT_EQ(bytes(t), "ab");
  // Six bytes are compared, the five of the text and the sentinel, so a write to either would be
  // noticed.
  EXPECT_EQ(std::string(r.block, 6), "  ab #");  // read-only bytes untouched
}

TEST(KivStringTrim, RemoveAllOf) {
  KivString s("a,b,,c");
  KivString copy(s);
  // The string is changed in place, and a copy taken earlier must keep its separators. Removing
  // each byte leaves an empty string, whereas a null string stays null.
  EXPECT_EQ(bytes(s.removeAllOf(',')), "abc");
  EXPECT_EQ(bytes(copy), "a,b,,c");
  EXPECT_EQ(bytes(KivString(",,,").removeAllOf(',')), "");
  EXPECT_TRUE(KivString().removeAllOf(',').isNull());
}

// ---- Replacement --------------------------------------------------------

TEST(KivStringReplace, Table) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    bool all;
    bool wholeWords;
    const char* expected;
    int count;
  };
  // Letters, digits and the underscore next to a hit rule it out as a whole word, so "cat_x" and
  // "cat2" stay while "(cat)" is replaced. With a single replacement, the first whole word counts
  // and not the first hit: in "acatcat cat" both earlier hits are passed over.
  const Case cases[] = {
      {"cat catalog cat", "cat", "dog", true, true, "dog catalog dog", 2},
      {"cat catalog cat", "cat", "dog", true, false, "dog dogalog dog", 3},
      {"cat catalog cat", "cat", "dog", false, false, "dog catalog cat", 1},
      {"concat cat_x cat2 (cat)", "cat", "dog", true, true, "concat cat_x cat2 (dog)", 1},
      {"acatcat cat", "cat", "X", false, true, "acatcat X", 1},
      // Inserted text is never rescanned.
      {"aaa", "a", "aa", true, false, "aaaaaa", 3},
      {"abab", "ab", "b", true, false, "bb", 2},
      {"aaa", "aa", "b", true, false, "ba", 1},  // occurrences do not overlap
      {"xyz", "q", "r", true, false, "xyz", 0},
      {"a.b.c", ".", "", true, false, "abc", 2},
      {"\xE9t\xE9", "t", "T", true, true, "\xE9T\xE9", 1},  // high bytes are not word bytes
  };
  for (const Case& c : cases) {
    KivString s(c.text);
    KivString before(s);
    EXPECT_EQ(s.replace(c.from, c.to, c.all, c.wholeWords), c.count) << c.text;
    EXPECT_EQ(bytes(s), c.expected) << c.text;
    // The copy was taken before the replacement, so it proves that the edit did not reach bytes
    // seen by another string.
    EXPECT_EQ(bytes(before), c.text);
  }
}

TEST(KivStringReplace, CountedFormsAndAliasing) {
  KivString s("a\0b\0c", 5);
  // In the counted form each length stands before its text, which lets a NUL byte be the text to
  // replace.
  EXPECT_EQ(s.replace(1, "\0", 2, "--", true, false), 2);
  EXPECT_EQ(bytes(s), "a--b--c");

  // Texts that point into the string's own bytes.
  KivString t("abcabc");
  // The search text is the "b" at offset 1 and the replacement is the first three bytes "abc",
  // both inside t. Each "abc" becomes "a" + "abc" + "c". The old bytes must therefore stay intact
  // until the whole result has been built.
  EXPECT_EQ(t.replace(1, t.c_str() + 1, 3, t.c_str(), true, false), 2);
  EXPECT_EQ(bytes(t), "aabccaabcc");

  KivString null;
  EXPECT_EQ(null.replace("a", "b"), 0);
  EXPECT_TRUE(null.isNull());

  KivString chars("banana");
  KivString keep(chars);
  EXPECT_EQ(chars.replace('a', 'o'), 3);
  EXPECT_EQ(bytes(chars), "bonono");
  EXPECT_EQ(bytes(keep), "banana");
  EXPECT_EQ(chars.replace('x', 'y'), 0);

  KivString orig("a-b-c");
  EXPECT_EQ(bytes(orig.asReplaced("-", "+")), "a+b+c");
  EXPECT_EQ(bytes(orig), "a-b-c");
}

TEST(KivStringReplace, KeepsOptionByte) {
  KivString s("x.y");
  s.setOptionByte(5);
  // The text grows from three to four bytes here, and the option byte has to survive that change
  // of length.
  s.replace(".", "::");
  EXPECT_EQ(s.optionByte(), 5);
}

// ---- Generators ---------------------------------------------------------

TEST(KivStringGenerators, TimesAndReversed) {
  // A negative count gives the null string, a count of 0 an empty one.
  EXPECT_TRUE(KivString("ab").times(-1).isNull());
  KivString zero = KivString("ab").times(0);
  EXPECT_FALSE(zero.isNull());
  EXPECT_TRUE(zero.isEmpty());
  EXPECT_EQ(bytes(KivString("ab").times(3)), "ababab");
  // The expected value is a counted std::string because a comparison with a plain literal would
  // end at the first NUL.
  EXPECT_EQ(bytes(KivString("a\0", 2).times(2)), std::string("a\0a\0", 4));
  EXPECT_TRUE(KivString().times(5).isEmpty());
  EXPECT_FALSE(KivString().times(5).isNull());
  // A length beyond 32 bits is exhausted memory, not an overflowed count.
  EXPECT_THROW(KivString(1 << 16, 'x').times(1 << 16), std::bad_alloc);

  EXPECT_EQ(bytes(KivString("abc").reversed()), "cba");
  EXPECT_EQ(bytes(KivString("a").reversed()), "a");
  // A null string reversed becomes empty and is no longer null, unlike the case and trim copies,
  // which keep it null.
  KivString r = KivString().reversed();
  EXPECT_FALSE(r.isNull());
  EXPECT_TRUE(r.isEmpty());
}

TEST(KivStringGenerators, ShuffleKeepsTheBytes) {
  KivString s("abcdefghijklmnop");
  KivString keep(s);
  s.shuffle();
  std::string a = bytes(s), b = bytes(keep);
  EXPECT_EQ(bytes(keep), "abcdefghijklmnop");
  // Only the shuffled bytes are sorted, since the original is already in ascending order. That the
  // order changed is not checked: a shuffle may also return the original order.
  std::sort(a.begin(), a.end());
  EXPECT_EQ(a, b);
  KivString null;
  null.shuffle();
  EXPECT_TRUE(null.isNull());
}

TEST(KivStringGenerators, RandomBytesAndStrings) {
  KivString rb = KivString::randomBytes(64);
  EXPECT_EQ(rb.length(), 64);
  EXPECT_TRUE(KivString::randomBytes(0).isEmpty());

  KivString alphabet("xyz");
  KivString rs = KivString::randomString(200, alphabet);
  ASSERT_EQ(rs.length(), 200);
  // A byte outside the alphabet would give -1 here.
  for (int i = 0; i < rs.length(); ++i) EXPECT_GE(alphabet.index(rs[i]), 0);
  // Looks for the first and the last letter of the alphabet, to catch a choice that never reaches
  // one end. With even draws, the chance that 200 bytes miss a given letter is (2/3)^200, about
  // 6e-36.
  EXPECT_TRUE(rs.find(KivString("x")) >= 0 && rs.find(KivString("z")) >= 0);

  // Length 0 needs no letters, so even a null alphabet gives an empty string. With a length above
  // 0, a null or empty alphabet gives null.
  EXPECT_FALSE(KivString::randomString(0, KivString()).isNull());
  EXPECT_TRUE(KivString::randomString(0, KivString()).isEmpty());
  EXPECT_TRUE(KivString::randomString(3, KivString()).isNull());
  EXPECT_TRUE(KivString::randomString(3, KivString("")).isNull());
}

TEST(KivStringKernel, InnerProductAndDistance) {
  KivString a("abcd"), b("abxdzz");
  EXPECT_EQ(KivString::sqrNorm(a), 4);
  EXPECT_EQ(KivString::sqrNorm(KivString()), 0);
  // Counts equal bytes at equal offsets: a, b and d agree, c and x do not. The surplus "zz" of the
  // longer text adds nothing.
  EXPECT_EQ(KivString::ip(a, b), 3);
  EXPECT_EQ(KivString::ip(a, KivString()), 0);
  // The distance is the sum of both norms less twice the inner product: 4 + 6 - 2 * 3 = 4.
  EXPECT_EQ(KivString::sqrDist(a, b), 4 + 6 - 6);
  EXPECT_EQ(KivString::sqrDist(a, a), 0);
}

TEST(KivStringReplace, AsReplacedGoesOnAfterEachInsertedText) {
  const struct {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
  } cases[] = {
      {"abab", "ab", "x", "xx"},
      {"ab", "ab", "aab", "aab"},  // the inserted text is not searched again
      {"cat catalog", "cat", "dog", "dog dogalog"},  // not only whole words
  };
  for (const auto& c : cases) {
    const KivString s(c.text);
    // In the second case "aab" holds "ab" again at offset 1; a search that went back into inserted
    // text would replace it once more.
    EXPECT_EQ(bytes(s.asReplaced(c.from, c.to)), c.expected) << c.text;
    EXPECT_EQ(bytes(s), c.text);
  }
}

}  // namespace kivstring_edit_test
