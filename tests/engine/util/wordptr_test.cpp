// Tests of the command-text word pointers: white-space words, delimiter-set
// fields, quote, comment and bracket scanners, and the one error message
// (unbalanced quotes of skipwd).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/util/wordptr.h"

namespace wordptr_test {

// Offset of a result in its text; -1 for null.
long at(const char* text, const char* result) { return result ? result - text : -1; }

struct WordCase {
  std::string text;
  long ptfsch, ptfsbk, ptnxwd;
};

TEST(WordPointers, WhiteSpaceWords) {
  const WordCase cases[] = {
      {"", 0, 0, 0},
      {"abc", 0, 3, 3},
      {"  abc \t def", 2, 0, 8},
      {"abc   ", 0, 3, 6},
      {"   ", 3, 0, 3},
      {"\v\f\rx y", 3, 0, 5},
      {"\x80\xff q", 0, 2, 3},  // high bytes are ordinary characters
  };
  for (const WordCase& c : cases) {
    std::vector<char> s(c.text.begin(), c.text.end());
    s.push_back(0);
    char* t = s.data();
    EXPECT_EQ(at(t, ptfsch(t)), c.ptfsch) << c.text;
    EXPECT_EQ(at(t, ptfsbk(t)), c.ptfsbk) << c.text;
    EXPECT_EQ(at(t, ptnxwd(t)), c.ptnxwd) << c.text;
  }
}

TEST(WordPointers, PtwdCountsWords) {
  char t[] = "a b c";
  EXPECT_EQ(ptwd(t, 0), t);
  EXPECT_EQ(ptwd(t, -3), t);
  EXPECT_EQ(at(t, ptwd(t, 2)), 4);
  EXPECT_EQ(at(t, ptwd(t, 5)), 5);  // stays at the NUL
}

TEST(WordPointers, PtlschFindsLastNonBlank) {
  char semi[] = "abc;  ";
  EXPECT_EQ(at(semi, ptlsch(semi, ';')), 3);
  char plain[] = "abc";
  EXPECT_EQ(ptlsch(plain, ';'), nullptr);
  char empty[] = "";
  EXPECT_EQ(ptlsch(empty, ';'), nullptr);
  char blanks[] = "   ";
  EXPECT_EQ(ptlsch(blanks, ';'), nullptr);
  EXPECT_EQ(at(blanks, ptlsch(blanks, ' ')), 2);  // a blank equal to c counts
  char inner[] = "a;b ";
  EXPECT_EQ(ptlsch(inner, ';'), nullptr);  // only the last non-blank is looked at
}

TEST(WordPointers, SkipwdQuotedAndPlainWords) {
  char quoted[] = "\"a b\" c";
  EXPECT_EQ(at(quoted, skipwd(quoted)), 5);
  char word[] = "ab";
  EXPECT_EQ(skipwd(word), nullptr);
  char tab[] = "a\tb c";
  EXPECT_EQ(at(tab, skipwd(tab)), 3);  // a tab does not end the word
}

TEST(WordPointers, SkipwdReportsUnbalancedQuotes) {
  char open[] = "\"ab";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(skipwd(open), nullptr);
  std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("[3215] unbalanced quotes"), std::string::npos) << out;
}

// Fields of a text under a delimiter set, as the table readers take them.
std::vector<std::string> fields(char* text, const char* set, int n) {
  std::vector<std::string> out;
  char* start = ptfswdzd(text, set);
  for (int i = 1; i <= n; ++i) {
    if (i > 1 && start) start = ptnxwdzd(start, set);
    if (start && *start)
      out.push_back(std::string(start, ptfsbkzd(start, set)));
    else
      out.push_back("<missing>");
  }
  return out;
}

TEST(WordPointers, StrictDelimiterKeepsEmptyFields) {
  char tabs[] = "a\t\tb";
  EXPECT_EQ(fields(tabs, "\t", 4), (std::vector<std::string>{"a", "", "b", "<missing>"}));
  char commas[] = "a,,b";
  char* second = ptnxwdzd(commas, ",");
  EXPECT_EQ(at(commas, second), 2);
  EXPECT_EQ(at(commas, ptnxwdzd(second, ",")), 3);
  EXPECT_EQ(ptnxwdzd(commas + 3, ","), nullptr);  // last field
}

TEST(WordPointers, CollapsingDelimiterMergesRuns) {
  char blanks[] = "  a   b";
  EXPECT_EQ(fields(blanks, "  ", 3), (std::vector<std::string>{"a", "b", "<missing>"}));
  char commas[] = ",,a,,,b";
  char* first = ptfswdzd(commas, ",,");
  EXPECT_EQ(at(commas, first), 2);
  EXPECT_EQ(at(commas, ptnxwdzd(first, ",,")), 6);
  char only[] = ",,,";
  EXPECT_EQ(ptfswdzd(only, ",,"), nullptr);
}

TEST(WordPointers, MixedSetLooksAtFirstOccurrence) {
  // Blank collapses (doubled), tab is strict; a tab listed again later
  // does not make it collapsing.
  char text[] = "a  b\t\tc";
  EXPECT_EQ(fields(text, "  \t\t", 3), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(fields(text, "  \tx\t", 4), (std::vector<std::string>{"a", "b", "", "c"}));
}

TEST(WordPointers, PtfschzdAtEnd) {
  char empty[] = "";
  EXPECT_EQ(ptfschzd(empty, ","), nullptr);
  char trailing[] = "a,";
  EXPECT_EQ(at(trailing, ptnxwdzd(trailing, ",")), 2);  // the NUL: an empty last field
}

TEST(WordPointers, QuoteScannersHonourEscapes) {
  char escaped[] = "ab\\\"c\"d";
  EXPECT_EQ(at(escaped, s_dquote(escaped)), 5);
  char doubled[] = "ab\\\\\"c";
  EXPECT_EQ(at(doubled, s_dquote(doubled)), 4);
  char single[] = "x\\'y'z";
  EXPECT_EQ(at(single, s_squote(single)), 4);
  char none[] = "abc";
  EXPECT_EQ(s_dquote(none), nullptr);
  EXPECT_EQ(s_squote(none), nullptr);
}

TEST(WordPointers, CommentOutsideQuotes) {
  char text[] = "a '#x' b # c";
  EXPECT_EQ(at(text, s_comment(text)), 9);
  char dq[] = "s=\"# no\" # yes";
  EXPECT_EQ(at(dq, s_comment(dq)), 9);
  char unclosed[] = "a \"# b";
  EXPECT_EQ(s_comment(unclosed), nullptr);
  char plain[] = "no comment";
  EXPECT_EQ(s_comment(plain), nullptr);
}

TEST(WordPointers, BracketMatching) {
  char nested[] = "(a(b)c)d";
  EXPECT_EQ(at(nested, s_dbracket(nested)), 6);
  char open[] = "(a(b)c";
  EXPECT_EQ(s_dbracket(open), nullptr);
  char none[] = "a(b)";
  EXPECT_EQ(s_dbracket(none), none);
  char quoted[] = "(\")\")";  // quotes are not considered
  EXPECT_EQ(at(quoted, s_dbracket(quoted)), 2);
}

}  // namespace wordptr_test
