// Tests of the script preprocessor: condition expressions and token
// values, #ifdef/#ifndef/#else/#endif blocks with their limits and
// unbalanced forms, and #include nesting and file search.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/preproc.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/cmdreader.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testshell.h"

namespace preproc_test {

using testshell::errorsOf;
using testshell::writeFile;

using Lines = std::vector<std::string>;

// Names a..z give 10 + their distance from 'a'; "u" is undefined.
int letters(const char* lexeme, S_PARSER_DATA*) {
  if (lexeme[0] == 'u' && !lexeme[1]) return P_UNDEFINED;
  if (lexeme[0] >= 'a' && lexeme[0] <= 'z' && !lexeme[1]) return 10 + lexeme[0] - 'a';
  return token_func(lexeme, nullptr);
}

TEST(PreprocExpr, Values) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"", 1},
      {"   ", 1},
      {"0", 0},
      {"2", 2},
      {"LINUX", 1},
      {"!WIN32", 1},
      {"LINUX & WIN32", 0},
      {"LINUX | WIN32", 1},
      {"LINUX WIN32", 0},
      {"SQL SGI | APPLE", 0},
      {"DEBUG | SQL", 1},
      {"(1 | 0) & !(0)", 1},
      {"!(1 | 0)", 0},
      {"2 >= 3", 0},
      {"3 >= 3", 1},
      {"3 == 3", 1},
      {"3 != 3", 0},
      {"2 < 3", 1},
      {"2 <= 1", 0},
      {"4 > 3", 1},
      {"a = 3", 10},  // stops at the single "="
      {"b", 11},
      {"!UNKNOWN", 1},
      {"UNKNOWN", 0},
      {"1 < 2 < 0", 0},  // one comparison, then an implicit and
      {"u", P_UNDEFINED},
      {"!u", P_UNDEFINED},
      {"u == 3", 1},
      {"u & 0", 0},
      {"1 & u", 1},
      {"0 | u", 0},
      {"99999999999", P_UNDEFINED},
      {"007", 7},
  };
  for (const Case& c : cases) {
    S_PARSER_DATA state;
    EXPECT_EQ(p_expr(c.text, letters, &state), c.value) << c.text;
  }
}

TEST(PreprocExpr, Lexemes) {
  S_PARSER_DATA state;
  p_expr("", token_func, &state);
  state.cursor = " a_b.c9 12x != ! <= < >= > == & ( ) | $ = rest";
  const char* expected[] = {"a_b.c9", "12", "x", "!=", "!", "<=", "<", ">=", ">",
                            "==", "&", "(", ")", "|", "$", ""};
  for (const char* e : expected) {
    p_getLexem(&state);
    EXPECT_STREQ(state.lexeme, e);
  }
  EXPECT_STREQ(state.cursor, "= rest");  // a single "=" is not consumed
  // A long name is cut to the lexeme's room but read whole.
  std::string longName(300, 'n');
  std::string text = longName + " next";
  state.cursor = text.c_str();
  p_getLexem(&state);
  EXPECT_EQ(std::string(state.lexeme), std::string(127, 'n'));
  p_getLexem(&state);
  EXPECT_STREQ(state.lexeme, "next");
}

class PreprocTest : public testshell::ShellTest {
protected:
  // The commands of text, read as a pushed source with the mode bits
  // given, and the messages.
  Lines run(const std::string& text, std::string* messages = nullptr, int mode = 0) {
    Lines out;
    EXPECT_EQ(oecmbf(msncpy(text.c_str(), -1), 0), 1);
    sh->inputSource.lineMode |= mode;
    int depth = sh->inputDepth;
    std::string shown = errorsOf([&] {
      while (rdcmll()) out.push_back(sh->rawLine);
    });
    if (messages) *messages = shown;
    if (sh->inputDepth == depth) czcmfi();
    return out;
  }
  template <class T>
  T* record(const char* name, int wanted) {
    int type = WD_UNKNOWN;
    T* var = static_cast<T*>(fnimnaValue(name, &type));
    EXPECT_EQ(type, wanted) << name;
    return var;
  }
};

TEST_F(PreprocTest, ShellValues) {
  S_VAII* quality = record<S_VAII>("GRAPHICS.quality", WD_INTEGER);
  ASSERT_NE(quality, nullptr);
  quality->value = 0;
  EXPECT_EQ(token_func("GRAPHICS.quality", nullptr), 0);
  EXPECT_EQ(run("#ifdef GRAPHICS.quality\nyes\n#endif\n"), Lines{});
  quality->value = 7;
  EXPECT_EQ(token_func("GRAPHICS.quality", nullptr), 7);
  EXPECT_EQ(run("#ifdef GRAPHICS.quality == 7\nyes\n#endif\n"), Lines{"yes"});
  EXPECT_EQ(token_func("GRAPHICS.fontColor", nullptr), 't');
  S_VALO* bug = record<S_VALO>("l_bug", WD_LOGICAL);
  ASSERT_NE(bug, nullptr);
  EXPECT_EQ(token_func("l_bug", nullptr), bug->value ? 1 : 0);
  EXPECT_EQ(token_func("no_such_name", nullptr), 0);
  EXPECT_EQ(token_func("42abc", nullptr), 42);
}

TEST_F(PreprocTest, Blocks) {
  struct Case {
    const char* text;
    Lines lines;
  };
  const Case cases[] = {
      {"#ifdef LINUX\na\n#endif\nb\n", {"a", "b"}},
      {"#ifndef LINUX\na\n#endif\nb\n", {"b"}},
      {"#ifdef WIN32\na\n#else\nc\n#endif\nd\n", {"c", "d"}},
      {"#ifdef LINUX\na\n#else\nc\n#endif\nd\n", {"a", "d"}},
      {"#ifndef WIN32\na\n#else\nc\n#endif\n", {"a"}},
      {"#ifdef 0\na\n#endif\nb\n", {"b"}},
      {"#ifdef 2\na\n#endif\n", {"a"}},
      {"#ifdef LINUX & !WIN32\na\n#endif\n", {"a"}},
      {"#ifdef 0\n#ifdef 1\nx\n#else\ny\n#endif\nz\n#else\nw\n#endif\nv\n", {"w", "v"}},
      {"#ifdef 1\n#ifdef 0\nx\n#else\ny\n#endif\nz\n#else\nw\n#endif\nv\n", {"y", "z", "v"}},
      {"#ifdef 1\n#ifdef 1\nx\n#endif\n#endif\nz\n", {"x", "z"}},
      // Other words with a number sign are comments.
      {"#if 1\n#define X\n#elif\na\n", {"a"}},
      // A directive counts only at the start of a line.
      {"a; #ifdef 0\nb\n", {"a", "b"}},
      {" #ifdef 0\nb\n", {"b"}},
      // The end of the text inside a dropped block ends the source.
      {"#ifdef 0\na\n", {}},
      {"#ifdef 1\na\n#else\nb\n", {"a"}},
      {"#ifdef\na\n#endif\n", {"a"}},  // an empty condition is true
  };
  for (const Case& c : cases) {
    std::string messages;
    EXPECT_EQ(run(c.text, &messages), c.lines) << c.text;
    EXPECT_EQ(messages, "") << c.text;
  }
}

TEST_F(PreprocTest, UnbalancedDirectives) {
  std::string messages;
  EXPECT_EQ(run("#else\na\n", &messages), Lines{"a"});
  EXPECT_EQ(messages, "Preprocessor: unbalanced #else\n");
  EXPECT_EQ(run("#endif\na\n#ifdef 1\nb\n#endif\n#endif\nc\n", &messages),
            (Lines{"a", "b", "c"}));
  EXPECT_EQ(messages, "Preprocessor: unbalanced #endif\nPreprocessor: unbalanced #endif\n");
}

TEST_F(PreprocTest, NestingLimit) {
  std::string text;
  for (int i = 0; i < 11; i++) text += "#ifdef 1\n";
  text += "x\n";
  for (int i = 0; i < 11; i++) text += "#endif\n";
  text += "y\n";
  std::string messages;
  EXPECT_EQ(run(text, &messages), (Lines{"x", "y"}));
  EXPECT_EQ(messages,
            "maximum number 10 of nested #if-#endif exeded\n"
            "Preprocessor: unbalanced #endif\n");
  // Ten levels are accepted, and a dropped innermost block still closes.
  text.clear();
  for (int i = 0; i < 9; i++) text += "#ifdef 1\n";
  text += "#ifdef 0\nhidden\n#endif\nshown\n";
  for (int i = 0; i < 9; i++) text += "#endif\n";
  EXPECT_EQ(run(text, &messages), Lines{"shown"});
  EXPECT_EQ(messages, "");
}

TEST_F(PreprocTest, IncludeNesting) {
  // inc1 includes inc2 ... ; each file says its number before and after.
  auto chain = [&](int files) {
    for (int k = 1; k <= files; k++) {
      std::string body = "l" + std::to_string(k) + "\n";
      if (k < files) body += "#include " + home + "/inc" + std::to_string(k + 1) + "\n";
      body += "e" + std::to_string(k) + "\n";
      writeFile(home + "/inc" + std::to_string(k), body);
    }
  };
  chain(9);
  std::string messages;
  Lines lines = run("#include " + home + "/inc1\nafter\n", &messages);
  Lines expected;
  for (int k = 1; k <= 9; k++) expected.push_back("l" + std::to_string(k));
  for (int k = 9; k >= 1; k--) expected.push_back("e" + std::to_string(k));
  expected.push_back("after");
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(sh->inputDepth, 0);
  chain(10);
  lines = run("#include " + home + "/inc1\nafter\n", &messages);
  expected.assign({});
  for (int k = 1; k <= 9; k++) expected.push_back("l" + std::to_string(k));
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(messages, "maximum number 10 of nested '#include' calles is reached\n");
}

TEST_F(PreprocTest, IncludeSearchAndFailures) {
  std::string cwd = home + "/cwd", vekhome = home + "/vekhome";
  mkdir(cwd.c_str(), 0700);
  mkdir(vekhome.c_str(), 0700);
  writeFile(cwd + "/both.inc", "from cwd\n");
  writeFile(vekhome + "/both.inc", "from home\n");
  writeFile(vekhome + "/home.inc", "only home\n");
  int type = WD_UNKNOWN;
  S_VAST* var = static_cast<S_VAST*>(fnimnaValue("s_vekhome", &type));
  ASSERT_NE(var, nullptr);
  if (var->vu && var->vu != sh->emptyText) free(var->vu);
  var->vu = msncpy(vekhome.c_str(), -1);
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  std::string messages;
  EXPECT_EQ(run("#include both.inc\n#include home.inc\n", &messages),
            (Lines{"from cwd", "only home"}));
  EXPECT_EQ(messages, "");
  EXPECT_EQ(run("#include   \"home.inc\"   trailing\nnext\n", &messages),
            (Lines{"only home", "next"}));
  EXPECT_EQ(run("a\n#include nowhere.inc\nb\n", &messages), Lines{"a"});
  EXPECT_EQ(messages, "cannot open 'nowhere.inc' for reading\n");
  // Not opened inside a dropped block.
  EXPECT_EQ(run("#ifdef 0\n#include nowhere.inc\n#endif\nb\n", &messages), Lines{"b"});
  EXPECT_EQ(messages, "");
  // Blocks left open in an included file stay open in the includer.
  writeFile(cwd + "/open.inc", "#ifdef 0\nhidden\n#else\nshown\n");
  EXPECT_EQ(run("#include open.inc\nstill\n#endif\nafter\n", &messages),
            (Lines{"shown", "still", "after"}));
  EXPECT_EQ(messages, "");
  // The end of an included text inside a dropped block ends the source.
  writeFile(cwd + "/dropped.inc", "#ifdef 0\nhidden\n");
  EXPECT_EQ(run("#include dropped.inc\nnever\n", &messages), Lines{});
  ASSERT_EQ(chdir(saved), 0);
}

TEST_F(PreprocTest, PageInputIncludesOnlyFilesItMayRead) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string priv = pagePrivateDir(), vekhome = home + "/vekhome";
  mkdir(vekhome.c_str(), 0700);
  writeFile(priv + "own.inc", "own\n");
  writeFile(home + "/secret.inc", "secret\n");
  writeFile(vekhome + "/home.inc", "only home\n");
  ASSERT_EQ(symlink((home + "/secret.inc").c_str(), (priv + "link.inc").c_str()), 0);
  int type = WD_UNKNOWN;
  S_VAST* var = static_cast<S_VAST*>(fnimnaValue("s_vekhome", &type));
  ASSERT_NE(var, nullptr);
  if (var->vu && var->vu != sh->emptyText) free(var->vu);
  var->vu = msncpy(vekhome.c_str(), -1);
  const std::string refused = ": a script from a web page cannot read this file\n";
  // A refused name hands its #include line on (the command loop fails it)
  // and the text goes on.
  auto handedOn = [](const std::string& name) { return Lines{"#include " + name, "next"}; };
  struct Case {
    std::string include;
    Lines page;           // what page input reads
    std::string message;  // and its message
    Lines console;        // what console input reads
  } cases[] = {
      {priv + "own.inc", {"own", "next"}, "", {"own", "next"}},
      {home + "/secret.inc", handedOn(home + "/secret.inc"),
       " Error> [3251] " + home + "/secret.inc" + refused, {"secret", "next"}},
      {priv + "../secret.inc", handedOn(priv + "../secret.inc"),
       " Error> [3251] " + priv + "../secret.inc" + refused, {"secret", "next"}},
      {priv + "link.inc", handedOn(priv + "link.inc"), " Error> [3251] " + priv + "link.inc" + refused,
       {"secret", "next"}},
      // Found in s_vekhome by the console only.
      {"home.inc", handedOn("home.inc"), " Error> [3251] home.inc" + refused, {"only home", "next"}},
      // Missing in the private directory: ended as for the console, and
      // the program's folder is not tried.
      {priv + "none.inc", {}, "cannot open '" + priv + "none.inc' for reading\n", {}},
  };
  for (const Case& c : cases) {
    std::string messages;
    EXPECT_EQ(run("#include " + c.include + "\nnext\n", &messages, CMFI_AUTO_STARTUP), c.page)
        << c.include;
    EXPECT_EQ(messages, c.message) << c.include;
    EXPECT_EQ(run("#include " + c.include + "\nnext\n", &messages), c.console) << c.include;
    EXPECT_EQ(messages, c.console.empty() ? c.message : "") << c.include;
  }
  pageRemovePrivateDir();
}

TEST_F(PreprocTest, DirectReadsReturnTheBuffer) {
  S_CMFI source;
  memset(&source, 0, sizeof source);
  source.texts[0] = strdup("#ifdef 0\nx\n#endif\nline\n");
  char buffer[64];
  EXPECT_EQ(p_bfgets(buffer, 63, &source), buffer);
  EXPECT_STREQ(buffer, "line\n");
  EXPECT_EQ(p_bfgets(buffer, 63, &source), nullptr);
  free(source.texts[0]);
}

}  // namespace preproc_test
