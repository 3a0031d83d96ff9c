// Tests of the wildcard patterns: the four matchers with the open end,
// classes and repetitions and their messages; minimum lengths; the
// searches; replacement with its growth in the scratch area; and patterns
// built to make a naive matcher recurse deeply or for a very long time.
#include "engine/util/wildcard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"
#include "tests/engine/util/testerrors.h"

namespace wildcard_test {

using testshell::drain;

// Runs wildcard patterns through the matchers, the two searches and the two replacers, mostly from
// tables. A matcher returns the number of characters it consumed plus one, or 0 for a mismatch and
// for an error; a message in gErrors tells the last two apart. The shell's pnopen is an input to
// the matchers: 1 lets a match stop before the end of the text, 0 demands the end. The searches
// and replacers that manage it themselves leave it at 0, so loops set it again for each case. Many
// tests also compare scratchTop before and after, to show that working memory is given back.
class Wildcard : public testshell::ShellOutputTest {
protected:
  // The base class goes first because it sets up the shell; clearing afterwards keeps messages
  // from that stage out of the first check.
  void SetUp() override {
    testshell::ShellOutputTest::SetUp();
    gErrors.clear();
  }
  // Reading also empties the collector, so a caller sees the messages since the previous read. A
  // test that looks at them twice has to keep the returned copy.
  std::string lastError() {
    std::string e = gErrors;
    gErrors.clear();
    return e;
  }
  // The type that fnimnaValue hands back is not examined and the cast is unchecked, so name must
  // be that of a logical variable. A failed ASSERT leaves this helper but not the test that called
  // it.
  void setLogical(const char* name, int on) {
    int type = 0;
    S_VALO* lo = static_cast<S_VALO*>(fnimnaValue(name, &type));
    ASSERT_TRUE(lo);
    lo->value = static_cast<unsigned char>(on);
  }
  // Takes all but `left` bytes of the main scratch area.
  void fillScratch(long left) {
    long room = static_cast<long>(sh->scratch + sh->BufferSpace - sh->scratchTop);
    // The room must exceed left, so that the request below is for at least one byte.
    ASSERT_GT(room, left);
    ASSERT_TRUE(bunew(static_cast<size_t>(room - left)));
  }
};

// Occurrences of what in text.
int count(const std::string& text, const std::string& what) {
  int n = 0;
  // Moves on by one character and not by the length of what, so overlapping occurrences count:
  // "aa" is found twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

std::string repeated(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; i++) r += s;
  return r;
}

// What a call shows: its number, its text or "null".
std::string shown(int n) { return std::to_string(n); }
// A refused call can thus stand in the same table as a text result.
std::string shown(const char* text) { return text ? text : "null"; }

// The search's three answers as one text.
std::string searched(const char* pattern, const char* text, pn_matcher match) {
  char p[64];
  // pn_ends needs a pattern it may write to, since it cuts off a final '$' while searching, so the
  // literal is copied. The pattern has to fit 63 characters and the terminator.
  std::strcpy(p, pattern);
  // Neither a result nor a position can be -9, so an answer that was not written shows up in the
  // text.
  int result = -9, position = -9;
  int ok = pn_ends(p, text, match, &result, &position);
  return std::to_string(ok) + " res " + std::to_string(result) + " pos " +
         std::to_string(position);
}

char* replaced(const char* text, const char* pattern, const char* replacement) {
  // Each call overwrites this one buffer, and the pattern is limited to 63 characters.
  static char p[64];
  std::strcpy(p, pattern);
  return vkReplace(text, p, replacement);
}

// The stride says how far to step in the replacements from one pattern to the next: 0 shares one
// replacement among all, 1 gives each pattern its own. Two is refused with null and message 3199,
// although enough replacements are supplied here.
char* strideTwo() {
  char a[] = "a";
  char* patterns[] = {a};
  const char* replacements[] = {"x", "y", "z"};
  return vkMuReplace("banana", 1, patterns, 2, replacements);
}

TEST_F(Wildcard, EdgeList) {
  // For instance "a*b" on "aab" consumes three characters and gives 4, while "a*" on "abc" gives
  // 2: a trailing star accepts the rest of the text without counting it. In a replacement the star
  // does take that rest, so "n*" turns "banana" into "bax".
  const struct {
    const char* what;
    int open;
    // A function and not a ready value, so that the call runs inside the loop, after pnopen has
    // been set for its case.
    std::string (*call)();
    const char* expected;
    const char* error;
  } cases[] = {
      {"a*b on aab", 0, [] { return shown(pn_match("a*b", "aab")); }, "4", ""},
      {"a* on abc", 0, [] { return shown(pn_match("a*", "abc")); }, "2", ""},
      {"*a on aba", 0, [] { return shown(pn_match("*a", "aba")); }, "4", ""},
      {"open ab on abcd", 1, [] { return shown(pn_match("ab", "abcd")); }, "3", ""},
      {"closed ab on abcd", 0, [] { return shown(pn_match("ab", "abcd")); }, "0", ""},
      {"[a-c] on b", 0, [] { return shown(pn_match("[a-c]", "b")); }, "2", ""},
      {"[a-c] on d", 0, [] { return shown(pn_match("[a-c]", "d")); }, "0", ""},
      {"[!a-c] on d", 0, [] { return shown(pn_match("[!a-c]", "d")); }, "2", ""},
      {"[!a-c] on b", 0, [] { return shown(pn_match("[!a-c]", "b")); }, "0", ""},
      {"[] on a", 0, [] { return shown(pn_match("[]", "a")); }, "0", ""},
      {"[!] on x", 0, [] { return shown(pn_match("[!]", "x")); }, "2", ""},
      {"[ab unclosed", 0, [] { return shown(pn_match("[ab", "a")); }, "0", "[3195] missing ]"},
      {"ci ABC on abc", 0, [] { return shown(pn_ci_match("ABC", "abc")); }, "4", ""},
      {"a{1,3} on a", 0, [] { return shown(pn_new_match("a\\{1,3\\}", "a")); }, "2", ""},
      {"a{1,3} on aa", 0, [] { return shown(pn_new_match("a\\{1,3\\}", "aa")); }, "3", ""},
      {"a{1,3} on aaa", 0, [] { return shown(pn_new_match("a\\{1,3\\}", "aaa")); }, "4", ""},
      {"a{1,3} on aaaa", 0, [] { return shown(pn_new_match("a\\{1,3\\}", "aaaa")); }, "0", ""},
      {"a{0} on empty", 0, [] { return shown(pn_new_match("a\\{0\\}", "")); }, "1", ""},
      {"a{0} on a", 0, [] { return shown(pn_new_match("a\\{0\\}", "a")); }, "2", ""},
      {"[xy]{2} on xy", 0, [] { return shown(pn_new_match("[xy]\\{2\\}", "xy")); }, "3", ""},
      {"[xy]{2} on x", 0, [] { return shown(pn_new_match("[xy]\\{2\\}", "x")); }, "0", ""},
      {"[xy]{2} on xyx", 0, [] { return shown(pn_new_match("[xy]\\{2\\}", "xyx")); }, "0", ""},
      {"len ^ab*$", 0, [] { return shown(pn_len("^ab*$")); }, "2", ""},
      {"len [abc]{3}", 0, [] { return shown(pn_len("[abc]\\{3\\}")); }, "3", ""},
      {"len [ab", 0, [] { return shown(pn_len("[ab")); }, "-1", ""},
      {"search bc", 0, [] { return searched("bc", "abcd", pn_match); }, "1 res 3 pos 1", ""},
      {"search ^bc", 0, [] { return searched("^bc", "abcd", pn_match); }, "1 res 0 pos -1", ""},
      {"replace a", 0, [] { return shown(replaced("banana", "a", "o")); }, "bonono", ""},
      {"replace ^a", 0, [] { return shown(replaced("banana", "^a", "o")); }, "banana", ""},
      {"replace a$", 0, [] { return shown(replaced("banana", "a$", "o")); }, "banano", ""},
      {"replace n*", 0, [] { return shown(replaced("banana", "n*", "x")); }, "bax", ""},
      {"replace *", 0, [] { return shown(replaced("banana", "*", "x")); }, "x", ""},
      {"stride 2", 0, [] { return shown(strideTwo()); }, "null",
       "[3199] INTERNAL ERROR: invalid use in vkMuReplace"},
  };
  for (const auto& c : cases) {
    sh->pnopen = static_cast<unsigned char>(c.open);
    EXPECT_EQ(c.call(), c.expected) << c.what;
    std::string e = lastError();
    // An expected message must appear exactly once; where none is expected, any message at all is
    // a failure.
    if (*c.error)
      EXPECT_EQ(count(e, c.error), 1) << c.what << ": " << e;
    else
      EXPECT_EQ(e, "") << c.what;
  }
  sh->pnopen = 0;
}

struct MatchCase {
  pn_matcher match;
  int open;  // pnopen during the call
  const char* pattern;
  const char* text;
  // With pnopen set, "*b" on "abab" gives 3, because the match stops at the first b after two
  // characters. With it clear, the star would have to run on to the last b.
  int expected;
  const char* error;  // part of the message, "" for none
};

// In the repetition matchers \{0\} means none or one: "a\{0\}" gives 1 on "", 2 on "a" and 0 on
// "aa". The plain matchers read the same characters as text. The two class rows with byte 0x80
// rest on signed characters: there it is -128, so "[\x80-z]" spans -128 to 122 and contains 'a'
// (97), while "[a-\x80]" runs from 97 down to -128 and contains nothing.
TEST_F(Wildcard, MatchersByTable) {
  // Repetitions depend on the open end as well. "a\{1,3\}" on "aaaa" gives 2 when open, as one
  // occurrence is enough, but 0 when closed, as three occurrences cannot reach the end.
  const MatchCase cases[] = {
      {pn_match, 0, "*a", "abb", 0, ""},
      {pn_match, 0, "ab*", "abxyz", 3, ""},  // a trailing star consumes nothing
      {pn_match, 0, "ab**", "ab", 3, ""},
      {pn_match, 1, "*b", "abab", 3, ""},    // the shortest star run
      {pn_match, 0, "a?c", "abc", 4, ""},
      {pn_match, 0, "?", "", 0, ""},
      {pn_match, 0, "", "", 1, ""},
      {pn_match, 0, "", "a", 0, ""},
      {pn_match, 1, "", "a", 1, ""},
      {pn_match, 0, "a*b*c", "axxbyyc", 8, ""},
      {pn_match, 0, "a*b*c", "axxbyy", 0, ""},
      {pn_match, 0, "[a-]", "-", 2, ""},     // a '-' before ']' is an item
      {pn_match, 0, "[A-Z]", "a", 0, ""},
      {pn_match, 0, "[\x80-z]", "a", 2, ""},  // bytes compare signed
      {pn_match, 0, "[a-\x80]", "a", 0, ""},
      {pn_match, 0, "a\\{2\\}", "a\\{2\\}", 7, ""},  // no repetitions here
      {pn_match, 0, "a\\b", "a\\b", 4, ""},
      {pn_ci_match, 0, "abc", "ABC", 4, ""},
      {pn_ci_match, 0, "[A-C]x", "bX", 3, ""},
      {pn_ci_match, 0, "[!A-C]", "b", 0, ""},
      {pn_ci_match, 0, "[ab", "a", 0, "[3196] missing ]"},
      {pn_match, 0, "ABC", "abc", 0, ""},
      {pn_new_match, 1, "a\\{1,3\\}", "aaaa", 2, ""},  // fewest first
      {pn_new_match, 1, "a\\{2,3\\}", "aaaa", 3, ""},
      {pn_new_match, 0, "a\\{0\\}", "aa", 0, ""},
      {pn_new_match, 0, "a\\{0,3\\}b", "b", 2, ""},
      {pn_new_match, 0, "a\\{0,3\\}b", "aaab", 5, ""},
      {pn_new_match, 0, "a\\{0,3\\}b", "aaaab", 0, ""},
      {pn_new_match, 0, "?\\{3\\}", "abc", 4, ""},
      {pn_new_match, 0, "ab\\{2\\}c", "abbc", 5, ""},
      {pn_new_match, 0, "a\\b", "a\\b", 4, ""},        // a backslash before b
      // Every zero-minimum element may be absent, whatever the others do.
      {pn_new_match, 0, "a\\{0\\}b\\{0\\}c", "ac", 3, ""},
      {pn_new_match, 0, "a\\{0\\}b\\{0\\}c", "bc", 3, ""},
      {pn_new_match, 0, "a\\{0\\}b\\{0\\}c", "c", 2, ""},
      {pn_new_match, 0, "a\\{0\\}b\\{0\\}c", "abc", 4, ""},
      {pn_new_match, 0, "a*b\\{0\\}", "axb", 4, ""},   // a closed end takes all
      {pn_new_match, 0, "*a\\{2\\}", "xaa", 4, ""},
      {pn_new_match, 0, "*a\\{2\\}*", "xaay", 4, ""},
      {pn_new_match, 0, "a*", "abc", 2, ""},
      {pn_new_match, 0, "[ab", "a", 0, "[3187] missing ]"},
      {pn_new_match, 0, "[ab\\{2\\}", "a", 0, "[3187] missing ]"},
      {pn_new_match, 0, "]\\{0\\}", "]", 0, "[3185] illegal [...] construction"},
      {pn_new_match, 0, "a\\{0", "a", 0, "[3186] missing \\} (after \\{0..)"},
      {pn_new_match, 0, "a\\{2", "aa", 0, "[3188] missing \\}"},
      {pn_new_match, 0, "a\\{x\\}", "a", 0, "[3189] in repetition modificator  \\{x\\}"},
      {pn_new_match, 0, "a\\{3,2\\}", "aa", 0, "[3189] in repetition modificator  \\{3,2\\}"},
      {pn_new_match, 0, "a\\{-1\\}", "a", 0, "[3189]"},
      {pn_new_match, 0, "a\\{2,\\}", "aa", 0, "[3189]"},
      {pn_new_match, 0, "\\{2\\}a", "a", 0, "[3189] in repetition modificator  \\{2\\}"},
      {pn_new_match, 0, "a*\\{2\\}", "ab", 0, "[3189]"},
      {pn_new_match, 0, "a\\{2\\}\\{3\\}", "aa", 0, "[3189]"},
      {pn_ci_new_match, 0, "A\\{2\\}", "aa", 3, ""},
      {pn_ci_new_match, 0, "[A-B]\\{2\\}c", "baC", 4, ""},
      {pn_ci_new_match, 0, "]\\{0\\}", "", 0, "[3190] illegal [...] construction"},
      {pn_ci_new_match, 0, "a\\{0", "a", 0, "[3191] missing \\} (after \\{0..)"},
      {pn_ci_new_match, 0, "[a\\{2\\}", "a", 0, "[3192] missing ]"},
      {pn_ci_new_match, 0, "a\\{2", "a", 0, "[3193] missing \\}"},
      {pn_ci_new_match, 0, "a\\{2x\\}", "a", 0, "[3194] in repetition modificator  \\{2x\\}"},
      {pn_ci_new_match, 0, "[ab", "a", 0, "[3192] missing ]"},
  };
  for (const MatchCase& c : cases) {
    sh->pnopen = static_cast<unsigned char>(c.open);
    // Taken before the call, so that a leak shows even when the matcher gives up halfway on a
    // malformed pattern.
    char* top = sh->scratchTop;
    EXPECT_EQ(c.match(c.pattern, c.text), c.expected) << c.pattern << " on " << c.text;
    std::string e = lastError();
    if (*c.error)
      EXPECT_EQ(count(e, c.error), 1) << c.pattern << ": " << e;
    else
      EXPECT_EQ(e, "") << c.pattern;
    EXPECT_EQ(sh->scratchTop, top) << c.pattern;  // scratch released
    // A matcher reads the flag but must not change it, unlike pn_ends, which leaves it at 0.
    EXPECT_EQ(sh->pnopen, c.open) << c.pattern;
  }
  sh->pnopen = 0;
}

// The minimum adds one for each character, class or '?', the lower bound for a repetition, and
// nothing for a star: "a\{2,5\}b" needs 2 + 1 = 3. A malformed pattern gives -1. Large numbers are
// capped and do not wrap: the count 99999999999 becomes 1000000000, and the sum of three counts of
// 2000000000 stops at 2147483647.
TEST_F(Wildcard, MinimumLengths) {
  const struct {
    const char* pattern;
    int expected;
  } cases[] = {
      {"a\\{0\\}", 0},
      {"a\\{2,5\\}b", 3},
      {"?*?", 2},
      {"$$", 1},       // only the last '$' is free
      {"a$b", 3},
      {"a\\b", 3},     // a backslash not before '{' counts
      {"", 0},
      {"^", 0},
      {"a\\{2", -1},
      {"a\\{3,2\\}", -1},
      {"a\\{x\\}", -1},
      {"\\{2\\}", -1},  // nothing to repeat
      {"*\\{2\\}", -1},
      {"a\\{99999999999\\}", 1000000000},
      {"a\\{2000000000\\}b\\{2000000000\\}c\\{2000000000\\}", 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(pn_len(c.pattern), c.expected) << c.pattern;
}

struct SearchCase {
  pn_matcher match;
  const char* pattern;
  const char* text;
  // Tells whether the search could be carried out, not whether it found something: a search
  // without a hit is still 1, with position -1.
  int ok;
  // Counted from where the match starts, not from the start of the text: "bc" in "abcd" gives 3 at
  // position 1.
  int result;
  // Counts from zero and may equal the text length: "$" is found in "abc" at position 3, where it
  // matches the empty rest with result 1.
  int position;
  const char* error;
};

TEST_F(Wildcard, SearchesByTable) {
  // The last rows separate two kinds of failure. A pattern whose minimum length is invalid is
  // refused before the search, and position keeps the 0 it came with; an error raised by the
  // matcher comes after the search has begun, and position is then -1.
  const SearchCase cases[] = {
      {pn_match, "^ab", "abcd", 1, 3, 0, ""},
      {pn_match, "c$", "abc", 1, 2, 2, ""},
      {pn_match, "b$", "abc", 1, 0, -1, ""},
      {pn_match, "$", "abc", 1, 1, 3, ""},
      {pn_match, "^$", "", 1, 1, 0, ""},
      {pn_match, "b*", "abc", 1, 2, 1, ""},
      {pn_match, "a*c", "xaybc", 1, 5, 1, ""},
      {pn_match, "a*z", "abababab", 1, 0, -1, ""},
      {pn_match, "abcd", "abc", 1, 0, -1, ""},
      {pn_match, "", "abc", 1, 1, 0, ""},
      {pn_ci_match, "B", "abc", 1, 2, 1, ""},
      {pn_new_match, "a\\{2\\}", "xaab", 1, 3, 1, ""},
      {pn_new_match, "a\\{2\\}$", "aaab", 1, 0, -1, ""},
      {pn_new_match, "x\\{0\\}b$", "aab", 1, 2, 2, ""},
      {pn_ci_new_match, "A\\{2\\}b", "xaAB", 1, 4, 1, ""},
      {pn_match, "[ab", "abc", 0, 0, 0, "[3182] invalid pattern \"[ab\""},
      {pn_new_match, "a\\{3,1\\}", "abc", 0, 0, 0, "[3182] invalid pattern \"a\\{3,1\\}\""},
      // The matcher's error is reported once, not at every position.
      {pn_new_match, "]\\{0\\}x", "aaaaax", 0, 0, -1, "[3185] illegal [...] construction"},
  };
  for (const SearchCase& c : cases) {
    char pattern[64];
    std::strcpy(pattern, c.pattern);
    int result = 0, position = 0;
    // Open beforehand, so that the 0 checked below must have been written by the search.
    sh->pnopen = 1;
    char* top = sh->scratchTop;
    EXPECT_EQ(pn_ends(pattern, c.text, c.match, &result, &position), c.ok) << c.pattern;
    // A refused search makes no promise about result, so it is compared for completed searches
    // alone, while position is compared for both.
    if (c.ok) {
      EXPECT_EQ(result, c.result) << c.pattern;
    }
    EXPECT_EQ(position, c.position) << c.pattern;
    std::string e = lastError();
    if (*c.error)
      EXPECT_EQ(count(e, c.error), 1) << c.pattern << ": " << e;
    else
      EXPECT_EQ(e, "") << c.pattern;
    EXPECT_STREQ(pattern, c.pattern);  // a cut '$' is put back
    EXPECT_EQ(sh->pnopen, 0) << c.pattern;
    EXPECT_EQ(sh->scratchTop, top) << c.pattern;
  }
}

// Either answer can be left out. The return value alone then tells whether the pattern was usable,
// not whether the text contains it.
TEST_F(Wildcard, SearchOutArgumentsMayBeNull) {
  char pattern[] = "c";
  EXPECT_EQ(pn_ends(pattern, "abc", pn_match, nullptr, nullptr), 1);
  EXPECT_EQ(pn_ends2("c", "abc", pn_match, 1, nullptr, nullptr), 1);
}

TEST_F(Wildcard, SecondSearchLeavesOpenEndAndDollarToTheCaller) {
  int result = 0, position = 0;
  sh->pnopen = 0;
  // The fourth argument is the minimum length, which the caller has to work out. With the end
  // closed "bc" would have to reach the end of "abcd", so nothing is found; the same call with the
  // end open finds it at 1.
  EXPECT_EQ(pn_ends2("bc", "abcd", pn_match, 2, &result, &position), 1);
  EXPECT_EQ(position, -1);
  sh->pnopen = 1;
  EXPECT_EQ(pn_ends2("bc", "abcd", pn_match, 2, &result, &position), 1);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(result, 3);
  EXPECT_EQ(sh->pnopen, 1);
  sh->pnopen = 0;
  EXPECT_EQ(pn_ends2("c$", "abc$", pn_match, 2, &result, &position), 1);  // '$' is text
  EXPECT_EQ(position, 2);
  EXPECT_EQ(pn_ends2("^b", "abc", pn_match, 1, &result, &position), 1);
  EXPECT_EQ(position, -1);
  // The minimum bounds the positions tried.
  EXPECT_EQ(pn_ends2("c", "abc", pn_match, 2, &result, &position), 1);
  // The c stands at position 2, where one character is left. A minimum of 2 ends the search after
  // position 1, so a minimum set too high hides a real match.
  EXPECT_EQ(position, -1);
  // A value the search would not produce here, to show that a negative minimum, as pn_len gives
  // for a bad pattern, is refused before position is written.
  position = 7;
  EXPECT_EQ(pn_ends2("c", "abc", pn_match, -1, &result, &position), 0);
  EXPECT_EQ(position, 7);
  EXPECT_EQ(count(lastError(), "[3181] invalid pattern \"c\""), 1);
}

// One replacement call: the text, the pattern with its optional anchors, what to put in, and
// either the resulting text or the message of the refusal.
struct ReplaceCase {
  const char* text;
  const char* pattern;
  const char* replacement;
  const char* expected;  // null: refused
  const char* error;
};

TEST_F(Wildcard, ReplaceByTable) {
  // Matches are taken from left to right, each as short as it can be, and the scan goes on behind
  // it: "a*a" in "banana" takes "ana" at 1 and leaves "na", giving "bxna". Text put in is not
  // searched again, so replacing "?" by "[?]" ends after three rounds on "abc".
  const ReplaceCase cases[] = {
      {"banana", "^n*", "x", "banana", ""},
      {"banana", "q*", "x", "banana", ""},
      {"banana", "an", "X", "bXXa", ""},
      {"banana", "^b", "", "anana", ""},
      {"^a^", "^^", "x", "xa^", ""},   // anchored, then a '^' of the text
      {"banana", "nana$", "", "ba", ""},
      {"banana", "a*a", "x", "bxna", ""},  // shortest stretch, then on
      {"BANANA", "a", "o", "BANANA", ""},
      {"abc", "?", "[?]", "[?][?][?]", ""},
      {"aaa", "a", "xyz", "xyzxyzxyz", ""},  // grows in place
      {"aaa", "aa", "", "a", ""},
      {"", "a", "x", "", ""},
      {"", "[a", "x", "", ""},                 // an empty text is not looked at
      {"banana", "[ab", "x", nullptr, "[3197] invalid pattern in Replace()"},
      {"banana", "a\\{3,1\\}", "x", nullptr, "[3197]"},
  };
  for (const ReplaceCase& c : cases) {
    char pattern[64];
    std::strcpy(pattern, c.pattern);
    sh->pnopen = 1;
    // The result is expected to start exactly here; after a refusal the top must be back at this
    // address.
    char* top = sh->scratchTop;
    char* r = vkReplace(c.text, pattern, c.replacement);
    std::string e = lastError();
    if (c.expected) {
      // Stops the test on null, since the checks below read through the pointer.
      ASSERT_TRUE(r) << c.pattern << ": " << e;
      EXPECT_STREQ(r, c.expected) << c.text << " / " << c.pattern;
      EXPECT_EQ(e, "") << c.pattern;
      EXPECT_EQ(r, top);                                 // a new scratch text
      EXPECT_EQ(sh->scratchTop, r + std::strlen(r) + 1);  // just past its NUL
    } else {
      EXPECT_EQ(r, nullptr) << c.pattern;
      EXPECT_EQ(count(e, c.error), 1) << c.pattern << ": " << e;
      EXPECT_EQ(sh->scratchTop, top) << c.pattern;
    }
    EXPECT_STREQ(pattern, c.pattern);
    EXPECT_EQ(sh->pnopen, 0) << c.pattern;
  }
}

TEST_F(Wildcard, ReplaceGrowsOnlyAsTheLastBlockOfTheMainArea) {
  char pattern[] = "a";
  // Room for the result but not for its growth: refused and released.
  fillScratch(20);
  char* top = sh->scratchTop;
  // The copy of "aaaa" takes 5 bytes and fits the 20 left, but four replacements of 8 characters
  // need 33 with the terminator.
  EXPECT_EQ(vkReplace("aaaa", pattern, "xxxxxxxx"), nullptr);
  EXPECT_EQ(count(lastError(), "[3198] out of buffer space in Replace()"), 1);
  EXPECT_EQ(sh->scratchTop, top);
  // In an extra chunk the block does not grow at all.
  fillScratch(3);
  // The refusal before this must not have opened a chunk, otherwise the count of 1 below would
  // prove nothing. With 3 bytes left, the 7 bytes of "banana" cannot go into the main area.
  ASSERT_EQ(sh->nScratchChunks, 0);
  EXPECT_EQ(vkReplace("banana", pattern, "oo"), nullptr);
  // The text was refused, yet the chunk opened for it stays and is counted.
  EXPECT_EQ(sh->nScratchChunks, 1);
  EXPECT_EQ(count(lastError(), "[3198] out of buffer space in Replace()"), 1);
  // What needs no growth is made there, and l_bug says so.
  drain(out);
  setLogical("l_bug", 1);
  char* r = vkReplace("banana", pattern, "o");
  // Switched off before the assertions, so that a failing one cannot leave it on, and before
  // drain, so that the output holds this one call.
  setLogical("l_bug", 0);
  ASSERT_TRUE(r);
  EXPECT_STREQ(r, "bonono");
  EXPECT_EQ(isbfmain(r), 0);
  EXPECT_EQ(drain(out), "!extra!\n");
  EXPECT_EQ(lastError(), "");
}

struct MuCase {
  const char* text;
  std::vector<const char*> patterns;
  // With 0 the single replacement serves every pattern: a and n both become '-', so "banana" gives
  // "b-----". Negative strides are refused.
  int stride;
  std::vector<const char*> replacements;
  const char* expected;
  const char* error;
};

TEST_F(Wildcard, MultipleReplaceByTable) {
  // At each position the patterns are tried in their order, and the first that matches decides:
  // with "b" before "ba" the result is "1anana", and the second pattern is never reached. Anchors
  // keep their meaning per pattern, so "^a" changes the first a of "anna" but not the last.
  const MuCase cases[] = {
      {"banana", {"an", "b"}, 1, {"X", "B"}, "BXXa", ""},
      {"banana", {"b", "ba"}, 1, {"1", "2"}, "1anana", ""},  // the first pattern wins
      {"banana", {"a", "n"}, 0, {"-"}, "b-----", ""},
      {"banana", {"na$"}, 1, {"!"}, "bana!", ""},
      {"banana", {"n*"}, 1, {"X"}, "baX", ""},
      {"banana", {"x", "n*"}, 1, {"1", "X"}, "baX", ""},
      {"anna", {"^a", "n"}, 1, {"A", "N"}, "ANNa", ""},
      {"anna", {"^n", "a"}, 1, {"N", "A"}, "AnnA", ""},
      {"aaa", {"a"}, 1, {"xyz"}, "xyzxyzxyz", ""},
      {"banana", {"a", "*"}, 1, {"x", "ALL"}, "ALL", ""},
      {"banana", {}, 1, {}, "banana", ""},
      {"", {"[x"}, 1, {"x"}, "", ""},
      {"banana", {"a"}, -1, {"x"}, nullptr, "[3199]"},
      {"banana", {"a", "[x"}, 1, {"x", "y"}, nullptr,
       "[3200] invalid pattern #2 ('[x') in Replace(... S_ ...)"},
  };
  for (const MuCase& c : cases) {
    std::vector<std::vector<char>> buffers;
    std::vector<char*> patterns;
    // The patterns are copied because the call takes writable ones; the extra 1 brings the
    // terminator along.
    for (const char* p : c.patterns) buffers.emplace_back(p, p + std::strlen(p) + 1);
    for (std::vector<char>& b : buffers) patterns.push_back(b.data());
    // A copy that can be modified: data() on the const member would give pointers to const
    // pointers.
    std::vector<const char*> replacements = c.replacements;
    sh->pnopen = 1;
    char* top = sh->scratchTop;
    // The count comes from the list, so the row without patterns passes 0 and gets an unchanged
    // copy of the text.
    char* r = vkMuReplace(c.text, static_cast<int>(patterns.size()), patterns.data(),
                          c.stride, replacements.data());
    std::string e = lastError();
    if (c.expected) {
      ASSERT_TRUE(r) << c.text << ": " << e;
      EXPECT_STREQ(r, c.expected) << c.text;
      EXPECT_EQ(e, "");
      EXPECT_EQ(sh->scratchTop, r + std::strlen(r) + 1);
    } else {
      EXPECT_EQ(r, nullptr);
      EXPECT_EQ(count(e, c.error), 1) << e;
      EXPECT_EQ(sh->scratchTop, top);
    }
    // A '$' cut from any of the patterns must be back, after refusals as well as after successes.
    for (size_t k = 0; k < c.patterns.size(); k++) EXPECT_STREQ(patterns[k], c.patterns[k]);
    EXPECT_EQ(sh->pnopen, 0) << c.text;
  }
}

// Which message appears depends on the pattern that ran out of room: 3201 for one whose final star
// takes the rest of the text, 3202 for the ordinary kind.
TEST_F(Wildcard, MultipleReplaceOutOfRoomReportsByKind) {
  char closed[] = "n*";
  char open[] = "a";
  char* one[] = {closed};
  char* other[] = {open};
  const char* longer[] = {"0123456789"};
  // Twelve bytes hold "banana" with its terminator but neither result: "ba" and ten digits need
  // 13, and the first 'a' replaced already needs 16, for 'b', ten digits, "nana" and the
  // terminator.
  fillScratch(12);
  EXPECT_EQ(vkMuReplace("banana", 1, one, 1, longer), nullptr);
  EXPECT_EQ(count(lastError(), "[3201] out of buffer space in Replace()"), 1);
  EXPECT_EQ(vkMuReplace("banana", 1, other, 1, longer), nullptr);
  EXPECT_EQ(count(lastError(), "[3202] out of buffer space in Replace()"), 1);
  EXPECT_EQ(sh->pnopen, 0);
}

// ---- patterns a page may send to make matching explode ----

TEST_F(Wildcard, ManyRepetitionGroupsStayFast) {
  // 21^8 ways to split the text without the memo of failed positions.
  std::string pattern = repeated("[ab]\\{0,20\\}", 8) + "c";
  // 160 characters, just what eight groups of at most 20 can cover, so the first match fails on
  // nothing but the missing c. With the c added, 161 characters are consumed and the result is
  // 162.
  std::string text = repeated("ab", 80);
  char* top = sh->scratchTop;
  EXPECT_EQ(pn_new_match(pattern.c_str(), text.c_str()), 0);
  EXPECT_EQ(pn_new_match(pattern.c_str(), (text + "c").c_str()), 162);
  EXPECT_EQ(lastError(), "");
  EXPECT_EQ(sh->scratchTop, top);
}

TEST_F(Wildcard, ManyStarsStayFast) {
  // The \{1\} does not change what matches; it brings a repetition into the star pattern. The
  // plain pattern further down does without it, as pn_match would read it as text.
  std::string pattern = "*a\\{1\\}" + repeated("*a", 12) + "*b";
  std::string text = repeated("a", 3000);
  EXPECT_EQ(pn_new_match(pattern.c_str(), text.c_str()), 0);
  // The whole text of 3001 characters is consumed, so the answer is exact and not cut short by a
  // limit on the work.
  EXPECT_EQ(pn_new_match(pattern.c_str(), (text + "b").c_str()), 3002);
  // The plain matcher keeps one restart point, and a search stops when a
  // star's run has reached the end.
  std::string plain = repeated("*a", 12) + "*b";
  int result = 0, position = 0;
  std::vector<char> p(plain.begin(), plain.end());
  // The vector was filled without a terminator, and pn_ends needs one in its writable pattern.
  p.push_back(0);
  EXPECT_EQ(pn_ends(p.data(), text.c_str(), pn_match, &result, &position), 1);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(lastError(), "");
}

TEST_F(Wildcard, DeepRepetitionChainsAreRefused) {
  char* top = sh->scratchTop;
  // Fifty optional elements are still accepted, and on an empty text they all stay absent, hence
  // the result 1.
  std::string few = repeated("a\\{0\\}", 50);
  EXPECT_EQ(pn_new_match(few.c_str(), ""), 1);
  EXPECT_EQ(lastError(), "");
  // Three ways to chain a thousand elements: optional ones, ones with a range, and ones each
  // preceded by a star. All have to be refused with a message and without exhausting the stack.
  const std::string deep[] = {repeated("a\\{0\\}", 1000), repeated("a\\{1,2\\}", 1000),
                              repeated("*a\\{1\\}", 1000)};
  for (const std::string& p : deep) {
    // A refusal returns 0 just as a mismatch does, so the message checked next is what proves it.
    EXPECT_EQ(pn_new_match(p.c_str(), repeated("a", 1500).c_str()), 0);
    EXPECT_EQ(count(lastError(), "[3183] wildcard pattern"), 1) << p.substr(0, 20);
    // Scratch taken before the pattern was given up must be released too.
    EXPECT_EQ(sh->scratchTop, top);
  }
}

TEST_F(Wildcard, LongClassesCountTowardsTheWork) {
  // Every occurrence test reads the whole class: without counting that,
  // 10^5 tests of a 10^5-item class.
  std::string pattern = "[" + repeated("b", 100000) + "a]\\{1,200000\\}x";
  // The a stands behind 100000 b's in the class, so each of the 100000 tests reads to its end,
  // about 10^10 steps in all.
  std::string text = repeated("a", 100000);
  EXPECT_EQ(pn_new_match(pattern.c_str(), text.c_str()), 0);
  // The text has no x, so 0 would also be the answer of a full run; the message shows that the
  // work was cut.
  EXPECT_EQ(count(lastError(), "[3183] wildcard pattern"), 1);
}

TEST_F(Wildcard, SearchWorkIsBounded) {
  // Every start scans the rest of the text: quadratic, cut by the budget
  // shared by all positions of the search.
  char pattern[] = "?\\{0,1000000\\}x";
  // Start p scans the 20000 - p characters behind it, about 2 * 10^8 steps over all starts. A
  // budget renewed at each start would not stop this.
  std::string text = repeated("a", 20000);
  int result = 0, position = 0;
  sh->pnopen = 0;
  // Unlike a search without a hit, which returns 1, a search that ran out of budget returns 0, so
  // the caller does not take it for a plain miss.
  EXPECT_EQ(pn_ends(pattern, text.c_str(), pn_new_match, &result, &position), 0);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(count(lastError(), "[3183] wildcard pattern \"?\\{0,1000000\\}x\" too complex"), 1);
  EXPECT_EQ(sh->pnopen, 0);
  // The same pattern on a text that has the x is found at once.
  text.back() = 'x';
  EXPECT_EQ(pn_ends(pattern, text.c_str(), pn_new_match, &result, &position), 1);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(result, 20001);
}

}  // namespace wildcard_test
