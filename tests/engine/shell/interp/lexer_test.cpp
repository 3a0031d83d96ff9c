// Tests of the command lexer: word types and codes of typical lines, alias
// and $ substitution, array constants, parked $ pieces, lines of many words and
// the replay of lines from their token cache.
#include "engine/shell/interp/lexer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testshell.h"

namespace lexer_test {

using testshell::drain;

struct Word {
  int type;
  long code;
};
bool operator==(const Word& a, const Word& b) { return a.type == b.type && a.code == b.code; }
std::ostream& operator<<(std::ostream& os, const Word& w) {
  return os << "{" << w.type << "," << w.code << "}";
}

const long ANY = -999;  // code not checked

class LexerTest : public testshell::ShellOutputTest {
protected:
  // Lexes line as a fresh line (no token cache).
  int lex(const char* line) {
    freeTokenCache(sh->historyCurrent->tokens);
    sh->historyCurrent->tokens = nullptr;
    return relex(line);
  }
  // Lexes with whatever cache the current history entry holds.
  int relex(const char* line) {
    free(sh->rawLine);
    sh->rawLine = msncpy(line, -1);
    return azcmll();
  }
  std::vector<Word> words(bool withCodes = true) {
    std::vector<Word> out;
    for (S_CMWD* w = sh->wordCount ? &sh->wordPool[0] : nullptr; w; w = w->next)
      out.push_back({w->type, withCodes ? w->code : ANY});
    return out;
  }
  S_CMWD* word(int i) {
    S_CMWD* w = &sh->wordPool[0];
    while (i-- > 0 && w) w = w->next;
    return w;
  }
  int variable(const char* name, int type) {
    int index = -1;
    EXPECT_EQ(mkshva(name, type, &index), 1) << name;
    return index;
  }
  void integer(const char* name, long long value) { sh->vaii[variable(name, WD_INTEGER)].value = value; }
  void string(const char* name, const std::string& value) {
    S_VAST& s = sh->vast[variable(name, WD_STRING)];
    if (s.vu != sh->emptyText) free(s.vu);
    s.vu = msncpy(value.c_str(), -1);
  }
  void setLogical(const char* name, int on) {
    int type;
    S_VALO* lo = static_cast<S_VALO*>(fnimnaValue(name, &type));
    ASSERT_TRUE(lo);
    lo->value = on;
  }
  void alias(const char* name, const char* text) {
    S_ALIAS& a = sh->aliases[sh->nAliases++];
    strcpy(a.name, name);
    a.nameLength = (int)strlen(name);
    a.text = msncpy(text, -1);
  }
  std::string workLine() { return sh->workLine; }
  // Everything written to both channels since the last call.
  std::string errors() { return drain(out) + drain(err); }
  // Lexes line expecting failure; returns what the error channel showed.
  std::string failure(const char* line) {
    testing::internal::CaptureStderr();
    int r = lex(line);
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, 0) << line;
    return shown;
  }
  const char* text(int i) { return static_cast<const char*>(word(i)->value); }
};

const int K = WD_COMMAND, OP = WD_ARITH, I = WD_INTCONST, R = WD_REALCONST, S = WD_STRCONST,
          U = WD_UNKNOWN;

// ---- lines to words

struct LineCase {
  const char* line;
  std::vector<Word> expected;
};

TEST_F(LexerTest, LinesGiveTheirWords) {
  const LineCase cases[] = {
      {"a=5", {{U, 1}, {OP, 0}, {I, 5}}},
      {"  read pdb a.pdb, b.pdb", {{K, cm_read}, {K, cm_pdb}, {U, 5}, {U, 5}}},
      {"x = 2.5", {{U, 1}, {OP, 0}, {R, 2}}},
      {"ND", {{R, 0}}},
      {"NDA", {{U, 3}}},
      {"display wire=2", {{K, cm_display}, {WD_OPTION, cm_wire}, {I, 2}}},
      {"print \"a\\tb\" 'c'", {{K, cm_print}, {S, 3}, {S, 1}}},
      {"x+=1 y-=2 z*=3 w/=4 v//=5", {{U, 1}, {OP, 1}, {I, 1}, {U, 1}, {OP, 2}, {I, 2},
                                     {U, 1}, {OP, 3}, {I, 3}, {U, 1}, {OP, 4}, {I, 4},
                                     {U, 1}, {OP, 5}, {I, 5}}},
      {"1!=2 !3 4!~5 6==7", {{I, 1}, {OP, 22}, {I, 2}, {OP, 16}, {I, 3}, {I, 4}, {OP, 24},
                             {I, 5}, {I, 6}, {OP, 17}, {I, 7}}},
      {"1&2|3^4~5:6", {{I, 1}, {OP, 15}, {I, 2}, {OP, 13}, {I, 3}, {OP, 14}, {I, 4},
                       {OP, 23}, {I, 5}, {OP, 12}, {I, 6}}},
      {"(1)[2]<3<=4>5>=6", {{OP, 6}, {I, 1}, {OP, 7}, {OP, 8}, {I, 2}, {OP, 9}, {OP, 20},
                            {I, 3}, {OP, 21}, {I, 4}, {OP, 18}, {I, 5}, {OP, 19}, {I, 6}}},
      {"1+2-3*4/5//6", {{I, 1}, {OP, 26}, {I, 2}, {OP, 27}, {I, 3}, {OP, 28}, {I, 4},
                        {OP, 29}, {I, 5}, {OP, 25}, {I, 6}}},
      {"\tprint\t1 ", {{K, cm_print}, {I, 1}}},
      {"", {}},
  };
  for (const LineCase& c : cases) {
    ASSERT_EQ(lex(c.line), 1) << c.line << errors();
    EXPECT_EQ(words(), c.expected) << c.line;
    EXPECT_EQ(sh->wordCount, (int)c.expected.size()) << c.line;
  }
}

TEST_F(LexerTest, ConstantValues) {
  ASSERT_EQ(lex("print \"a\\tb\" 2.5 ND 7"), 1);
  EXPECT_STREQ(static_cast<S_VAST*>(word(1)->value)->vu, "a\tb");
  EXPECT_STREQ(static_cast<S_VAST*>(word(1)->value)->name, "");
  EXPECT_DOUBLE_EQ(word(2)->real, 2.5);
  EXPECT_EQ(word(3)->notDetermined, 1);
  EXPECT_EQ(word(4)->real, 7.0);
  EXPECT_STREQ(text(0), "print");
}

TEST_F(LexerTest, FailingLinesReportTheirError) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"x = {1, 2.5}", "[524]"},
      {"x = {1, \"a\"}", "[524]"},
      // The first element fixes the type: a later integer is no real.
      {"x = {0.1, 0.1, 0.5, 0}", "[524]"},
      {"x = {1, 2", "[525]"},
      {"x = {", "[520]"},
      {"x = {-", "[521]"},
      {"x = {print}", "[522]"},
      {"print (", "[511]"},
      {"print \"abc", "[506]"},
      {"print 'abc", "[515]"},
      {"Sin = 3", "[519] function name"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(failure(c.line).find(c.message), std::string::npos) << c.line;
  }
}

TEST_F(LexerTest, BraceListsBecomeArrayConstants) {
  ASSERT_EQ(lex("x = {1, -2, +3}"), 1) << errors();
  EXPECT_EQ(words(), (std::vector<Word>{{U, 1}, {OP, 0}, {WD_IARRAYCONST, 3}}));
  const S_VAIIAY* ia = static_cast<const S_VAIIAY*>(word(2)->value);
  ASSERT_EQ(ia->size, 3);
  EXPECT_EQ(ia->pt[0], 1);
  EXPECT_EQ(ia->pt[1], -2);
  EXPECT_EQ(ia->pt[2], 3);

  ASSERT_EQ(lex("x = {-1.5 2.5} 9"), 1) << errors();
  EXPECT_EQ(words(), (std::vector<Word>{{U, 1}, {OP, 0}, {WD_RARRAYCONST, 2}, {I, 9}}));
  const S_VADBAY* ra = static_cast<const S_VADBAY*>(word(2)->value);
  EXPECT_DOUBLE_EQ(ra->pt[0], -1.5);
  EXPECT_DOUBLE_EQ(ra->pt[1], 2.5);
  EXPECT_EQ(word(3)->prev, word(2));

  string("s", "var");
  ASSERT_EQ(lex("x = {\"a\", s}"), 1) << errors();
  const S_VASTAY* sa = static_cast<const S_VASTAY*>(word(2)->value);
  EXPECT_EQ(word(2)->type, WD_SARRAYCONST);
  ASSERT_EQ(sa->size, 2);
  EXPECT_STREQ(sa->pt[0], "a");
  EXPECT_STREQ(sa->pt[1], "var");

  // Not evaluating: a list of another type is accepted as it stands.
  sh->evaluating = 0;
  ASSERT_EQ(lex("x = {print}"), 1);
  EXPECT_EQ(words(), (std::vector<Word>{{U, 1}, {OP, 0}, {OP, 10}, {K, cm_print}, {OP, 11}}));
}

TEST_F(LexerTest, SelectionLiteralIsOneWord) {
  sh->evaluating = 0;
  ASSERT_EQ(lex("display a_1.//ca v_x"), 1);
  EXPECT_EQ(words(), (std::vector<Word>{{K, cm_display}, {WD_ASELCONST, 0}, {WD_VSELCONST, 0}}));
  // Evaluating parses the selection: the word carries its temporary slot,
  // taken from 29 down, and the slot its level.
  sh->evaluating = 1;
  ASSERT_EQ(lex("display a_1.//ca a_"), 1) << errors();
  EXPECT_EQ(words(), (std::vector<Word>{{K, cm_display}, {WD_ASELCONST, 29}, {WD_ASELCONST, 28}}));
  EXPECT_EQ(sh->slotLevel[29], 4);
  EXPECT_EQ(sh->slotLevel[28], 1);
}

TEST_F(LexerTest, VariablesAreReadUnlessAssignedOrIndexed) {
  integer("n", 42);
  int r = variable("r", WD_REAL);
  sh->vadb[r].value = 3.75;
  ASSERT_EQ(lex("n = n + r"), 1) << errors();
  std::vector<Word> got = words();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].type, WD_INTEGER);
  EXPECT_EQ(word(0)->value, &sh->vaii[word(0)->code]);
  EXPECT_EQ(got[2], (Word{I, 42}));
  EXPECT_DOUBLE_EQ(word(2)->real, 42.0);
  EXPECT_EQ(got[4], (Word{R, 3}));
  EXPECT_DOUBLE_EQ(word(4)->real, 3.75);

  ASSERT_EQ(lex("print n [1]"), 1);
  EXPECT_EQ(word(1)->type, WD_INTEGER);
}

TEST_F(LexerTest, AssignmentTargets) {
  const struct {
    const char* line;
    bool target;
  } cases[] = {
      {"x = 1", true},   {"x += 1", true},    {"x //= 1", true}, {"x [1] = 2", true},
      {"x [1] + 2", false}, {"x == 1", false}, {"x", false},      {"x [1", false},
  };
  sh->evaluating = 0;
  for (const auto& c : cases) {
    ASSERT_EQ(lex(c.line), 1) << c.line;
    EXPECT_EQ(az_assign(word(0)), c.target) << c.line;
  }
}

TEST_F(LexerTest, LexSummaryNamesTheWords) {
  ASSERT_EQ(lex("x = 5"), 1);
  std::string summary = sh->lexSummary;
  EXPECT_NE(summary.find(" = "), std::string::npos) << summary;
  EXPECT_EQ(std::count(summary.begin(), summary.end(), ' '), 2) << summary;
}

TEST_F(LexerTest, DebugListsTheLine) {
  setLogical("l_bug", 1);
  sh->keyboardInput = 0;
  ASSERT_EQ(lex("print 1"), 1);
  std::string shown = drain(out);
  setLogical("l_bug", 0);
  EXPECT_EQ(shown.rfind("\nRAW LINE: \"print 1\"\n", 0), 0u) << shown;
  EXPECT_NE(shown.find("'print 1 '\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("lex.analysis"), std::string::npos) << shown;
}

// ---- aliases and the unix argument

TEST_F(LexerTest, AliasesInParenthesesAndWords) {
  ASSERT_EQ(lex("print (sys)"), 1) << errors();
  EXPECT_EQ(workLine(), "print (unix) ");
  EXPECT_EQ(words(), (std::vector<Word>{{K, cm_print}, {OP, 6}, {K, cm_unix}, {OP, 7}}));

  alias("sw", "show $2 $1");
  ASSERT_EQ(lex("sw a b c"), 1) << errors();
  std::vector<Word> got = words(false);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_STREQ(text(1), "b");
  EXPECT_STREQ(text(2), "a");
  EXPECT_STREQ(text(3), "c");

  alias("all", "print $0");
  ASSERT_EQ(lex("all x y"), 1);
  ASSERT_EQ(sh->wordCount, 3);
  EXPECT_STREQ(text(1), "x");
  EXPECT_STREQ(text(2), "y");
  EXPECT_EQ(sh->historyCurrent->tokens, nullptr);  // alias lines are not cached

  alias("big", std::string(1022, 'q').c_str());
  EXPECT_NE(failure("big x").find("[507] too many aliases in  big x"), std::string::npos);
}

TEST_F(LexerTest, AliasCommandIsOneWord) {
  ASSERT_EQ(lex("alias ll \"list $1\""), 1);
  EXPECT_EQ(sh->wordCount, 1);
  EXPECT_EQ(word(0)->code, cm_alias);
  EXPECT_EQ(word(0)->next, nullptr);
}

TEST_F(LexerTest, UnixArgumentIsRawAfterSubstitution) {
  integer("n", 3);
  ASSERT_EQ(lex("unix ls $HOME | wc $n"), 1) << errors();
  ASSERT_NE(unixArgument, nullptr);
  EXPECT_STREQ(unixArgument, "ls $HOME | wc 3");
  EXPECT_EQ(words(), (std::vector<Word>{{K, cm_unix}}));
  EXPECT_EQ(word(0)->value, unixArgument);
  ASSERT_EQ(lex("print 1"), 1);
  EXPECT_EQ(unixArgument, nullptr);
}

// ---- $ substitution

TEST_F(LexerTest, DollarSubstitutionOfEachKind) {
  integer("n", -7);
  sh->vadb[variable("r", WD_REAL)].value = 2.5;
  sh->valo[variable("l", WD_LOGICAL)].value = 1;
  string("s", "hello");
  int sa = variable("sa", WD_SARRAY);
  sh->vastay[sa].pt = NNEW(char*, 2);
  sh->vastay[sa].pt[0] = msncpy("p", -1);
  sh->vastay[sa].pt[1] = msncpy("q", -1);
  sh->vastay[sa].size = 2;
  int ia = variable("ia", WD_IARRAY);
  sh->vaiiay[ia].pt = NNEW(int, 3);
  for (int i = 0; i < 3; i++) sh->vaiiay[ia].pt[i] = 10 * (i + 1);
  sh->vaiiay[ia].size = 3;
  integer("k", 3);
  const struct {
    const char* line;
    const char* result;
  } cases[] = {
      {"print $n", "print -7 "},
      {"print $r", "print 2.500000 "},
      {"print $l", "print yes "},
      {"print $s", "print hello "},
      {"print $sa", "print p,q "},
      {"print $ia[2]", "print 20 "},
      {"print $ia[k]", "print 30 "},
      {"print $s[1]", "print hello[1] "},
      {"print $unknown $ \"$n\"", "print $unknown $ \"$n\" "},
      {"print x$n,$n)", "print x-7,-7) "},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(lex(c.line), 1) << c.line << errors();
    EXPECT_EQ(workLine(), c.result) << c.line;
  }
  EXPECT_EQ(sh->historyCurrent->tokens, nullptr);  // $ lines are not cached
}

TEST_F(LexerTest, DollarIndexErrors) {
  for (const char* name : {"ia", "ra", "sa"}) {
    int type = name[0] == 'i' ? WD_IARRAY : name[0] == 'r' ? WD_RARRAY : WD_SARRAY;
    variable(name, type);
  }
  integer("k", 3);
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"print $ia[1]", "[530] index 1 of array ia out of range [1:0]"},
      {"print $ra[0]", "[531] index 0 of array ra out of range [1:0]"},
      {"print $sa[-1]", "[532] index -1 of array sa out of range [1:0]"},
      {"print $ia[k+1]", "[529]"},
      {"print $ia[1", "[528]"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(failure(c.line).find(c.message), std::string::npos) << c.line;
  }
  // The lexer's word walk finds an open double quote first; the
  // substitution checks it on its own too.
  strcpy(sh->workLine, "print \"$ia ");
  testing::internal::CaptureStderr();
  EXPECT_EQ(sbDollars2(0), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[527] unbalanced quotes"),
            std::string::npos);
}

TEST_F(LexerTest, SubstitutedDollarIsNotEvaluatedAgain) {
  integer("x", 1);
  string("s", "$x");
  setLogical("l_warn", 1);
  ASSERT_EQ(lex("print $s"), 1);
  EXPECT_EQ(workLine(), "print $x ");
  EXPECT_NE(errors().find(" Warning> [1] $expressions will not be evaluated"), std::string::npos);
  setLogical("l_warn", 0);
  ASSERT_EQ(lex("print $s"), 1);
  EXPECT_EQ(errors().find("Warning> [1]"), std::string::npos);
}

TEST_F(LexerTest, LongValuesAreParkedAsPieces) {
  string("big", std::string(1000, 'z'));
  ASSERT_EQ(lex("print $big $big"), 1) << errors();
  EXPECT_EQ(sh->nDollarPieces, 1);
  EXPECT_NE(workLine().find("$A"), std::string::npos);
  ASSERT_EQ(sh->wordCount, 3);
  EXPECT_EQ(words(), (std::vector<Word>{{K, cm_print}, {U, 1000}, {U, 1000}}));

  // A piece that itself reads "$A" stays a word of its own.
  string("self", "$A " + std::string(1000, 'y'));
  ASSERT_EQ(lex("print $big $self 5"), 1) << errors();
  EXPECT_EQ(words(), (std::vector<Word>{{K, cm_print}, {U, 1000}, {U, 2}, {U, 1000}, {I, 5}}));

  std::string line = "print";
  for (int i = 0; i < 22; i++) line += " $big";
  EXPECT_NE(failure(line.c_str()).find("[535] too many $variables to substitute (>20)"), std::string::npos);
}

// A line of more words than the first pool holds grows the pool: every
// word is there, linked in order, and a replay from the cache gives them
// again.
TEST_F(LexerTest, LongLinesGrowTheWordPool) {
  string("p", std::string(990, '('));
  sh->evaluating = 1;
  ASSERT_EQ(lex("print $p $p $p"), 1) << errors();
  ASSERT_EQ(sh->wordCount, 2971);
  EXPECT_GE(sh->wordPoolSize, 2971);
  std::vector<Word> fresh = words();
  ASSERT_EQ(fresh.size(), 2971u);
  EXPECT_EQ(fresh.back(), (Word{WD_ARITH, 6}));
  EXPECT_EQ(word(2970)->prev, word(2969));

  std::string array = "a = {";
  for (int i = 0; i < 5000; i++) array += (i ? "," : "") + std::to_string(i);
  array += "}";
  ASSERT_EQ(lex(array.c_str()), 1) << errors();
  S_CMWD* constant = word(2);
  ASSERT_EQ(constant->type, WD_INTCONST + 6);
  EXPECT_EQ(constant->code, 5000);
  EXPECT_EQ(static_cast<S_VAIIAY*>(constant->value)->pt[4999], 4999);
  ASSERT_EQ(relex(""), 1) << errors();  // from the token cache
  EXPECT_EQ(word(2)->code, 5000);
}

// ---- replay from the token cache

TEST_F(LexerTest, ReplayGivesTheSameWords) {
  const char* lines[] = {"a = 5 + 2.5 ND \"t\\n\" (print) {1, 2}", "display wire=2 x[1]"};
  sh->evaluating = 1;
  for (const char* line : lines) {
    ASSERT_EQ(lex(line), 1) << line;
    ASSERT_NE(sh->historyCurrent->tokens, nullptr) << line;
    std::vector<Word> fresh = words();
    std::string freshSummary = sh->lexSummary;
    ASSERT_EQ(relex("ignored on replay"), 1) << line;
    EXPECT_EQ(words(), fresh) << line;
    EXPECT_EQ(std::string(sh->lexSummary), freshSummary) << line;
    EXPECT_EQ(workLine(), std::string(line) + " ");
  }
  ASSERT_EQ(lex("print \"t\\n\" 2.5 ND"), 1);
  ASSERT_EQ(relex(""), 1);
  EXPECT_STREQ(static_cast<S_VAST*>(word(1)->value)->vu, "t\n");
  EXPECT_DOUBLE_EQ(word(2)->real, 2.5);
  EXPECT_EQ(word(3)->notDetermined, 1);
}

TEST_F(LexerTest, ReplayReclassifiesAfterNameChange) {
  ASSERT_EQ(lex("print a"), 1);
  EXPECT_EQ(word(1)->type, U);
  integer("a", 11);
  ASSERT_EQ(relex(""), 1);
  EXPECT_EQ(word(1)->type, U);  // same generation: classification kept
  sh->nameGeneration++;
  ASSERT_EQ(relex(""), 1);
  EXPECT_EQ(words(), (std::vector<Word>{{K, cm_print}, {I, 11}}));
  EXPECT_EQ(sh->historyCurrent->tokens->generation, sh->nameGeneration);
  EXPECT_EQ(sh->historyCurrent->tokens->tokens[1].type, WD_INTEGER);
}

}  // namespace lexer_test
