// Tests of the compiled wildcard search: which patterns it takes, and that
// for those it finds the match pn_ends2 finds with the repetition
// matchers (position and value), over a table of patterns against fixed
// and random texts, with and without letter case.
#include "engine/util/wildcardscan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "engine/util/wildcard.h"
#include "tests/engine/testshell.h"
#include "tests/engine/util/testerrors.h"

namespace wildcardscan_test {

class WildcardScan : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    testshell::ShellOutputTest::SetUp();
    gErrors.clear();
  }
};

TEST_F(WildcardScan, TakesThePatternsItCanMatchWithoutBacktracking) {
  struct Case {
    const char* pattern;
    bool taken;
  } cases[] = {
      {"HGKKV*", true},        {"A*B*C", true},          {"*", true},
      {"", true},              {"^A?[!B]*", true},       {"[A-C]x$", true},
      {"A\\{3\\}*", true},     {"[DE]\\{2,2\\}K", true}, {"^?\\{4\\}W*", true},
      {"A\\B", true},          // no repetition: the backslash is a letter
      {"A\\{1,3\\}", false},   // a variable count backtracks
      {"A\\{0\\}B", false},    // zero counts reshape the pattern
      {"A\\{01\\}B", false},
      {"A*B\\{2\\}", false},   // a star before an element backtracks
      {"\\{2\\}A", false},     // repeats nothing
      {"A\\{2\\}\\{2\\}", false},
      {"A\\{2", false},        {"A\\{x\\}", false},      {"A\\{3,2\\}", false},
      {"[AB", false},          {"A*[B", false},
      {"?\\{300\\}", false},   // more steps a start than the matcher allows a letter
      {"[ABCDEFGHIJ]\\{30\\}", false},
  };
  for (const Case& k : cases) {
    S_PNCODE* code = pn_compile(k.pattern, 0);
    EXPECT_EQ(code != nullptr, k.taken) << k.pattern;
    pn_release(code);
  }
  // Nothing is reported for a pattern left to the matcher.
  EXPECT_EQ(testshell::drain(err), "");
  EXPECT_EQ(gErrors, "");
}

// The patterns taken, against texts over their characters.
const char* const kPatterns[] = {
    "*",         "?",          "A",           "AB",         "A?C",         "A*C",       "*A",
    "A*",        "A*B*C",      "**A**B",      "A*B*",       "[AB]",        "[!AB]",     "[A-C]b",
    "[a-c]",     "[C-A]",      "[!a-z]?*",    "^A",         "^*B",         "^A*",       "^?B*",
    "A\\{3\\}",  "A\\{2,2\\}B*", "[AB]\\{2\\}C", "?\\{3\\}*", "^[!C]\\{2\\}", "b\\{2\\}$*", "$",
    "A$B",       "]A",         "\\A",         "A\\",        "",            "ab*",       "[ab]*[cd]",
    "\xe9",      "[\x80-\xff]", "[!\xe9]A",   "[-A]",       "[A-]",        "[]",        "[!]B",
    "a*?*b",     "*?",         "?*?*?",
};

// pn_ends2's answer with the open end clear, as "position/value".
std::string byMatcher(const char* pattern, const std::string& text, int ci, int minimum) {
  sh->pnopen = 0;
  int result = -7, position = -7;
  int ok = pn_ends2(pattern, text.c_str(), ci ? pn_ci_new_match : pn_new_match, minimum, &result, &position);
  if (!ok) return "error";
  return std::to_string(position) + "/" + std::to_string(result);
}

std::string compiled(const S_PNCODE* code, const std::string& text, int minimum) {
  int result = -7, position = -7;
  pn_first(code, text.c_str(), minimum, &result, &position);
  return std::to_string(position) + "/" + std::to_string(result);
}

TEST_F(WildcardScan, FindsTheMatchersFirstMatch) {
  std::vector<std::string> texts = {"", "A", "B", "AB", "BA", "AAAB", "xAbCAAAB", "abABabcd", "CCAB",
                                    "A$B", "]A]A", "\\A\\", "\xe9\xe9" "A", "-A-", "bbb", "ACACAC"};
  std::mt19937 random(20261221);
  const std::string letters = "ABCabcd$]\\-\xe9x";
  for (int k = 0; k < 300; k++) {
    std::string t;
    for (int n = static_cast<int>(random() % 24); n > 0; n--) t += letters[random() % letters.size()];
    texts.push_back(t);
  }
  for (const char* p : kPatterns)
    for (int ci = 0; ci <= 1; ci++) {
      S_PNCODE* code = pn_compile(p, ci);
      ASSERT_TRUE(code) << p;
      const int least = pn_len(p);
      for (const std::string& t : texts)
        for (int minimum : {least, 0, least + 2}) {
          if (minimum < 0) continue;
          EXPECT_EQ(compiled(code, t, minimum), byMatcher(p, t, ci, minimum))
              << "pattern " << p << " text \"" << t << "\" ci " << ci << " minimum " << minimum;
        }
      pn_release(code);
    }
  EXPECT_EQ(testshell::drain(err), "");
}

TEST_F(WildcardScan, LongTextsAndTheFirstOfManyMatches) {
  // Starts near the end of a long text, and a star's run over all of it.
  std::string text(100000, 'G');
  text.replace(99990, 5, "HGKKV");
  text.replace(99995, 5, "HGKKV");
  struct Case {
    const char* pattern;
    int ci;
  } cases[] = {{"HGKKV*", 0}, {"hgkkv*", 1}, {"H[GA]K\\{2\\}V*", 0}, {"G*W", 0}, {"V$*", 0}, {"^G*V", 0}};
  for (const Case& k : cases) {
    S_PNCODE* code = pn_compile(k.pattern, k.ci);
    ASSERT_TRUE(code) << k.pattern;
    const int least = pn_len(k.pattern);
    EXPECT_EQ(compiled(code, text, least), byMatcher(k.pattern, text, k.ci, least)) << k.pattern;
    pn_release(code);
  }
}

}  // namespace wildcardscan_test
