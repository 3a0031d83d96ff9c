// Tests of macros and functions run as scripts: definitions and their
// errors, binding of arguments, scope restore, function calls driven from
// a lexed line, the "call" script, the text of a macro and the built-in
// start-up macro.
#include "engine/shell/interp/macro.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testscript.h"

namespace macro_test {

using testscript::Script;
using testscript::ScriptTest;

class MacroTest : public ScriptTest {
protected:
  // Lexes line into a private word pool, as the command loop would; the
  // first word to *first.
  void lex(const char* line, S_CMWD** first) {
    pool.assign(VK_WORD_POOL, S_CMWD{});
    if (!shellPool) shellPool = sh->wordPool;
    sh->wordPool = pool.data();
    free(sh->rawLine);  // the command-line reader owns the raw line
    sh->rawLine = msncpy(line, -1);
    sh->historyCurrent = nullptr;  // no token cache
    sh->evaluating = 1;
    ASSERT_EQ(azcmll(), 1) << line;
    *first = sh->wordPool;
    sh->command = *first;
  }
  void TearDown() override {
    if (sh) {
      if (shellPool) sh->wordPool = shellPool;
      sh->command = nullptr;
    }
    ScriptTest::TearDown();
  }
  long long integer(const char* name) {
    int type = 0;
    S_VAII* r = static_cast<S_VAII*>(fnimnaValue(name, &type));
    EXPECT_EQ(type, WD_INTEGER) << name;
    return r && type == WD_INTEGER ? r->value : -1;
  }
  const S_MACRO* macro(const char* name) {
    int index = -1;
    EXPECT_EQ(fnimna(name, &index), WD_MACRO) << name;
    return index >= 0 ? &sh->macros[index] : nullptr;
  }
  std::vector<S_CMWD> pool;
  S_CMWD* shellPool = nullptr;  // the shell's own word pool
};

TEST_F(MacroTest, DefinitionErrors) {
  const Script scripts[] = {
      {"macro\n", "", "[1928] no macro name specified"},
      {"macro bad2 i_n display\n", "", "[1931] unexpected command word in macro definition ( display )"},
      {"macro bad3 i_n + i_m\n", "", "[1932] unrecognized operator"},
      {"macro bad4 q_x\n", "", "[1932] unrecognized type of formal parameter  q_x"},
      {"macro print\n", "", "[1935] use different macro name"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(fnimna("bad2", nullptr), WD_UNKNOWN);
}

TEST_F(MacroTest, Binding) {
  run("macro two i_n s_t\nprint s_t i_n\nendmacro\n"
      "macro dflt i_n (7) s_t (\"x\") auto\nprint i_n s_t\nendmacro\n"
      "macro quiet i_n mute\nprint 1\nendmacro\n"
      "macro refs &i_a &i_b\nprint 2\nendmacro\n"
      "macro needs i_n auto\nprint 3\nendmacro\n");
  ASSERT_EQ(reported, "");
  EXPECT_EQ(printed, "");  // bodies are not run when defined
  setLogical("l_info", 0);  // no note of the deleted locals
  variable("i_x", WD_INTEGER);
  const Script scripts[] = {
      // Matched by type, not by position.
      {"two \"a\" 5\n", "a 5 \n", nullptr},
      {"two 6 \"b\"\n", "b 6 \n", nullptr},
      {"dflt\n", "7 x \n", nullptr},
      {"dflt 3\n", "3 x \n", nullptr},
      {"quiet\n", "1 \n", nullptr},
      {"quiet display\n", "", "[2101] illegal arguments in macro quiet"},
      {"quiet 2.5\n", "1 \n", "[97] redundant RealConst"},
      {"needs\n", "", "[2110] no default for parameter i_n in auto macro definition"},
      {"quiet 1 2 3\n", "", "[2103] too many actual parameters. na=3, nf=2 "},
      {"refs i_x i_x\n", "", "[2107] formal parameters i_a and i_b reference the same variable"},
      // A constant is copied: nothing is bound twice.
      {"refs i_x 4\n", "2 \n", " Warning> passing constant by reference\n"},
  };
  CHECK_SCRIPTS(scripts);
  // The failed call gave the variable its name and scope back.
  EXPECT_EQ(fnimna("i_x", nullptr), WD_INTEGER);
  EXPECT_EQ(fnimna("i_a", nullptr), WD_UNKNOWN);
  EXPECT_EQ(sh->levelDepth, 0);
  EXPECT_EQ(sh->macroLevel, 0);
}

TEST_F(MacroTest, ByReferenceWritesTheCallersVariable) {
  sh->vaii[variable("i_x", WD_INTEGER)].value = 1;
  run("macro setit &i_v\ni_v = 5\nendmacro\nsetit i_x\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(integer("i_x"), 5);
  EXPECT_EQ(fnimna("i_v", nullptr), WD_UNKNOWN);
}

TEST_F(MacroTest, ScopeIsRestored) {
  run("macro scoped\ni_made = 3\ni_2out = 9\nendmacro\nscoped\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(fnimna("i_made", nullptr), WD_UNKNOWN);
  EXPECT_EQ(integer("i_2out"), 0);

  run("macro kept keep\ni_made = 3\nendmacro\nkept\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(integer("i_made"), 3);

  run("macro keeps\ni_2out = 9\nkeep i_2out\nendmacro\nkeeps\n");
  EXPECT_EQ(integer("i_2out"), 9);
  EXPECT_EQ(sh->macroLevel, 0);
  EXPECT_EQ(sh->innermostMacro, 0);
}

TEST_F(MacroTest, RecursionStopsAtTheLevelLimit) {
  run("macro deep\ndeep\nendmacro\ndeep\n");
  EXPECT_NE(reported.find("[2100] too nested script (>400 levels)"), std::string::npos) << reported;
  EXPECT_EQ(sh->levelDepth, 0);
  EXPECT_EQ(sh->macroLevel, 0);
}

TEST_F(MacroTest, ReturnSetsOutputs) {
  run("macro out\nreturn \"done\" 4\nendmacro\nout\n");
  EXPECT_EQ(printed, "done\n");
  EXPECT_EQ(integer("i_out"), 4);
  int type = 0;
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("s_out", &type));
  ASSERT_EQ(type, WD_STRING);
  EXPECT_STREQ(s->vu, "done");
}

TEST_F(MacroTest, FunctionsGiveTheirValue) {
  run("function fhalf r_x\nreturn r_x\nendfunction\n"
      "function fnone\nreturn\nendfunction\n");
  ASSERT_EQ(reported, "");
  const unsigned long long now = 1ULL << 45;
  struct {
    const char* line;
    int type;
    double value;
  } cases[] = {
      {"fhalf ( 5 )", WD_REALCONST, 5.0},  // the integer is converted
      {"fhalf ( 2.5 )", WD_REALCONST, 2.5},
      {"fnone ( )", WD_INTCONST, 0},
  };
  for (const auto& c : cases) {
    S_CMWD* first = nullptr;
    lex(c.line, &first);
    ASSERT_EQ(first->type, WD_MACRO) << c.line;
    EXPECT_EQ(execMacro(first, now), 1) << c.line;
    EXPECT_EQ(first->type, c.type) << c.line;
    EXPECT_EQ(first->real, c.value) << c.line;
    EXPECT_EQ(first->next, nullptr) << c.line;  // the arguments are gone
    EXPECT_EQ(sh->levelDepth, 0) << c.line;
    EXPECT_EQ(sh->macroLevel, 0) << c.line;
  }
  S_CMWD* first = nullptr;
  lex("fhalf ( \"abc\" )", &first);
  testing::internal::CaptureStderr();
  EXPECT_EQ(execMacro(first, now), 0);
  std::string err = testing::internal::GetCapturedStderr() + testshell::drain(this->err);
  EXPECT_NE(err.find("cannot convert"), std::string::npos) << err;
  EXPECT_EQ(sh->levelDepth, 0);
  // A function named without "(" does nothing.
  lex("fhalf", &first);
  EXPECT_EQ(execMacro(first, now), 1);
  EXPECT_EQ(first->type, WD_MACRO);
}

TEST_F(MacroTest, CallScript) {
  run("macro c1 r_x i_n s_t l_f\nprint r_x\nendmacro\n");
  S_CMWD* first = nullptr;
  lex("c1 2.5 3 \"s\" yes", &first);
  const char* script = callMacro(first);
  ASSERT_NE(script, nullptr);
  EXPECT_STREQ(script,
               "r_x = 2.5\ni_n = 3\ns_t = \"s\"\nl_f = yes\nprint r_x\n");
  // Arguments used up: the line ends after " = ".
  lex("c1", &first);
  script = callMacro(first);
  ASSERT_NE(script, nullptr);
  EXPECT_STREQ(script, "r_x = \ni_n = \ns_t = \nl_f = \nprint r_x\n");
  // A long string argument fits: the script is sized to what it holds.
  std::string longText(30000, 'z');
  S_VAST& s = sh->vast[variable("s_long", WD_STRING)];
  s.vu = msncpy(longText.c_str(), -1);
  lex("c1 1.0 1 s_long", &first);
  script = callMacro(first);
  ASSERT_NE(script, nullptr);
  EXPECT_NE(std::string(script).find("s_t = \"" + longText + "\"\n"), std::string::npos);
}

TEST_F(MacroTest, MacroText) {
  run("macro shown i_n\nprint i_n\nprint 2\nendmacro\n");
  const S_MACRO* m = macro("shown");
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(macroText(m).c_str(), "macro shown i_n\nprint i_n\nprint 2\nendmacro\n");
  EXPECT_EQ(m->flags & 1, 0);
}

TEST_F(MacroTest, StoreLimits) {
  ASSERT_EQ(sh->MnMacros, 1000);
  std::string script;
  for (int i = sh->nMacros; i < 995; i++)
    script += "macro m" + std::to_string(i) + "\nendmacro\n";
  run(script.c_str());
  EXPECT_NE(reported.find(" Warning> [200] the number of macros is close to its limit = 1000 \n"),
            std::string::npos)
      << reported;
  // A full store refuses the next macro and stays within its capacity.
  sh->MnMacros = sh->nMacros;
  int before = sh->nMacros;
  run("macro onemore\nendmacro\n");
  EXPECT_NE(reported.find("[1934] Too many macros (N=" + std::to_string(before) + ")"),
            std::string::npos)
      << reported;
  EXPECT_EQ(sh->nMacros, before);
  sh->MnMacros = 1000;
}

TEST_F(MacroTest, StartupMacroDefinesCool) {
  // The built-in start-up text defines cool without a message; its body is
  // passed over, not run.
  testing::internal::CaptureStderr();
  EXPECT_EQ(embeddedStartup(), 1);
  std::string err = testing::internal::GetCapturedStderr() + testshell::drain(this->err);
  EXPECT_EQ(err, "");
  const S_MACRO* m = macro("cool");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(sh->skipMode, 0);
  KivString text = macroText(m);
  EXPECT_EQ(std::string(text.c_str()).rfind("macro cool as_ (a_) l_center (no)", 0), 0u);
  EXPECT_EQ(std::string(text.c_str()), std::string(VekEnv::cool.c_str()));
}

}  // namespace macro_test
