// Tests of Replace and Match through the command loop: every form in its
// prototype order, fields, start positions, nesting, and the messages.
// The expression results are those of Python's re on the same texts.
#include <gtest/gtest.h>

#include "tests/engine/testscript.h"

namespace freplace_test {

using testscript::Script;
using testscript::ScriptTest;

// Adds only the l_info setting to ScriptTest. Googletest builds a new fixture and calls SetUp once
// per TEST_F, not once per table row.
class ReplaceTest : public ScriptTest {
protected:
  // A fatal assertion in the base SetUp returns only from that function, so the check here keeps
  // setLogical from running after a failed start.
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
};

// Text and array first arguments report the same fault under different numbers (1564 and 1565,
// 1566 and 1567), so both need a row. With lists, patterns and replacements pair up by index,
// while a single replacement text serves every pattern: "abc" with a, c gives 1b3 or -b-.
TEST_F(ReplaceTest, ReplaceForms) {
  // A row holds the script, the printed text and the expected message, nullptr where none is
  // expected. Print puts a space after each value, hence the blank before the newline. Backslashes
  // are doubled for C++: the script receives \2\1, which swaps the two groups of each match, so
  // ab12 becomes 12ab.
  const Script scripts[] = {
      {"print Replace(\"aXbX\" \"X\" \"Y\" simple) Replace(\"a.b\" \".\" \"-\" simple)\n", "aYbY a-b \n", nullptr},
      {"print Replace(\"ab12 cd34\" \"([a-z]+)([0-9]+)\" \"\\2\\1\" regexp)\n", "12ab 34cd \n", nullptr},
      // A field replaces only what its group captured.
      {"print Replace(\"ab12\" \"([a-z]+)([0-9]+)\" \"#\" regexp 2)\n", "ab# \n", nullptr},
      {"print Replace({\"foo\",\"boo\"} \"o\" \"0\" regexp) Replace({\"a.a\"} \"a\" \"b\" simple)\n", "f00 b00 b.b \n",
       nullptr},
      // exact: whole elements only.
      {"print Replace({\"a\",\"ab\",\"b\"} \"a\" \"z\" exact)\n", "z ab b \n", nullptr},
      {"print Replace(\"a.pdb\" \"*.pdb\" \"x\") Replace({\"1.pdb\",\"q\"} \"*.pdb\" \"x\")\n", "x x q \n", nullptr},
      {"print Replace(\"abc\" {\"a\",\"c\"} {\"1\",\"3\"}) Replace(\"abc\" {\"a\",\"c\"} \"-\")\n", "1b3 -b- \n", nullptr},
      {"print Replace(\"c\" {\"a\",\"c\"} {\"1\",\"3\"} exact) Replace(\"d\" {\"a\"} {\"1\"} exact)\n", "3 d \n",
       nullptr},
      {"print Replace({\"ab\",\"cb\"} {\"b\"} {\"B\"}) Replace({\"ab\"} {\"a\",\"b\"} \"_\")\n", "aB cB __ \n", nullptr},
      {"print Replace(\"ab\" \"\" \"Y\" simple)\n", "", "[1564] Replace: empty pattern string"},
      {"print Replace(\"ab\" \"\" \"Y\")\n", "", "[1564] Replace: empty pattern string"},
      {"print Replace({\"ab\"} \"\" \"Y\")\n", "", "[1565] Replace: empty pattern string"},
      {"print Replace(\"ab\" \"(\" \"Y\" regexp)\n", "", "error in regular expression: '"},
      {"print Replace(\"ab\" \"a\" \"Y\" regexp (-1))\n", "", "[3982] field number is negative"},
      {"print Replace(\"abc\" {\"a\",\"c\"} {\"1\"})\n", "",
       "[1566] Replace(s_ S_from S_to): Nof(S_from)!=Nof(S_to) [2!=1]"},
      {"print Replace({\"abc\"} {\"a\",\"c\"} {\"1\"})\n", "",
       "[1567] Replace(S_ S_from S_to): Nof(S_from)!=Nof(S_to) [2!=1]"},
      {"print Replace(3 4)\n", "", "[1568] wrong arguments in function Replace. Syntax:\n Replace( <s|S>"},
  };
  CHECK_SCRIPTS(scripts);
}

// Start positions count from 1 and 0 is refused: from 5, "ab12cd34" is searched from the c and
// gives 34. Field 0 is the whole match.
TEST_F(ReplaceTest, MatchForms) {
  // The "|" printed after an empty result makes it visible as an extra blank. The start list {2}
  // covers only the first element: "1a2" is searched from the a and gives 2, while "3b4" is still
  // searched from its beginning and gives 3. Rows that print S assign it first, so they do not
  // depend on their order. In the nesting row, level 9 is never reached and the result is empty.
  const Script scripts[] = {
      {"print Match(\"ab12cd34\" \"[0-9]+\") Match(\"ab12cd34\" \"[0-9]+\" 0 5) Match(\"ab\" \"[0-9]\") \"|\"\n",
       "12 34  | \n", nullptr},
      {"print Match(\"k=v\" \"(\\w)=(\\w)\" 2)\n", "v \n", nullptr},
      {"S = Match(all \"ab12cd34\" \"[0-9]+\")\nprint Nof(S) S\n", "2 12 34 \n", nullptr},
      {"S = Match(all \"abab\" \"(a)(b)\" 2)\nprint Nof(S) S\n", "2 b b \n", nullptr},
      // only: the elements without a match are left out.
      {"S = Match({\"a1\",\"b\",\"c3\"} \"[0-9]\" only)\nprint Nof(S) S\n", "2 1 3 \n", nullptr},
      {"S = Match({\"a1\",\"b\",\"c3\"} \"[0-9]\")\nprint Nof(S) S[2] \"|\"\n", "3  | \n", nullptr},
      {"S = Match({\"1a2\",\"3b4\"} \"[0-9]\" 0 {2})\nprint S\n", "2 3 \n", nullptr},
      // Nesting includes both delimiters; an unclosed one runs to the end.
      {"print Match(\"a(b(c)d)e\" \"\\(\" \"\\)\" 1) Match(\"a(b\" \"\\(\" \"\\)\" 1) Match(\"abc\" \"\\(\" \"\\)\" 9) "
       "\"|\"\n",
       "(b(c)d) (b  | \n", nullptr},
      {"print Match(\"ab\" \"b\" 0 0)\n", "", "[3981] start position is negative"},
      {"print Match(\"ab\" \"b\" (-1))\n", "", "[3982] field number is negative"},
      {"print Match({\"ab\"} \"b\" 0 {0})\n", "", "[3981] start position is negative"},
      {"print Match(\"ab\" \"[\")\n", "", "error in regular expression: '"},
      {"print Match(\"ab\" \"(\" \"\\)\" 1)\n", "", "error in '(': "},
      {"print Match(1)\n", "", "[3979] wrong arguments. Syntax:\n Match( [all] <s|S_where>"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace freplace_test
