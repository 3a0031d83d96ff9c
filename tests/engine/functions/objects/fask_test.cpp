// Ask through the command loop with answers typed to the prompt service:
// the default offered on the line, literals and variable names of each
// kind, quotes, unreadable answers, the interrupting q, and page scripts,
// which are never asked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/objects/fusw.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/functions/objects/valuefixture.h"

namespace fask_test {

using testscript::Script;

class AskTest : public valuefixture::ValueTest {
protected:
  void TearDown() override {
    closeKeys();
    ValueTest::TearDown();
  }
  // The keys the prompt will read; the end of the text ends the input.
  void typeKeys(const std::string& text) {
    closeKeys();
    ASSERT_EQ(pipe(keys), 0);
    ASSERT_EQ(write(keys[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(keys[1]);
    keys[1] = -1;
    sh->interactiveInput = 1;
    sh->ttyInput = keys[0];
  }
  void closeKeys() {
    for (int& fd : keys)
      if (fd >= 0) close(fd), fd = -1;
    if (sh) sh->ttyInput = 0, sh->interactiveInput = 0;
  }
  // What the script prints with the answer typed.
  std::string answer(const std::string& call, const std::string& keysTyped) {
    typeKeys(keysTyped);
    run(("print " + call + "\n").c_str());
    closeKeys();
    return printed;
  }
  int keys[2] = {-1, -1};
};

// One argument word of a hand-built call.
S_CMWD textWord(const char* text) {
  S_CMWD w = {};
  w.type = WD_STRCONST;
  S_VAST* s = mkbfst(static_cast<int>(std::strlen(text)));
  std::strcpy(s->vu, text);
  w.value = s;
  return w;
}
S_CMWD intWord(long v) {
  S_CMWD w = {};
  w.type = WD_INTCONST;
  w.code = v;
  w.real = static_cast<double>(v);
  return w;
}
S_CMWD realWord(double v) {
  S_CMWD w = {};
  w.type = WD_REALCONST;
  w.real = v;
  return w;
}
S_CMWD logicalWord(int v) {
  S_CMWD w = {};
  w.type = WD_LOGCONST;
  w.code = v;
  return w;
}
S_CMWD keywordWord(int code) {
  S_CMWD w = {};
  w.type = WD_COMMAND;
  w.code = code;
  return w;
}

// Ask called on a hand-built word chain, as the evaluator calls it while
// the terminal is the input: the prompt service reads the typed keys.
class AskPromptTest : public AskTest {
protected:
  S_CMWD words[8] = {};
  S_CMWD* result = nullptr;
  int ok = 0;
  std::string shown;  // what the prompt wrote (errors, then output)
  void ask(const std::vector<S_CMWD>& args, const std::string& keysTyped) {
    ASSERT_LE(args.size(), 4u);
    S_CMWD* w = words;
    size_t n = 0;
    w[n] = {};
    w[n].type = WD_FUNCTION;
    w[n++].code = 10;  // Ask
    w[n] = {};
    w[n].type = WD_ARITH;
    w[n++].code = AR_PAREN_OPEN;
    for (const S_CMWD& a : args) w[n++] = a;
    w[n] = {};
    w[n].type = WD_ARITH;
    w[n++].code = AR_PAREN_CLOSE;
    w[n] = {};
    w[n++].type = WD_INTCONST;  // what follows the call
    for (size_t i = 0; i < n; i++) {
      w[i].next = i + 1 < n ? &w[i + 1] : nullptr;
      w[i].prev = i > 0 ? &w[i - 1] : nullptr;
    }
    sh->functionWord = w;
    typeKeys(keysTyped);
    testing::internal::CaptureStderr();
    ok = vkfusw();
    shown = testing::internal::GetCapturedStderr() + testshell::drain(err) + testshell::drain(out);
    closeKeys();
    result = w;
  }
  std::string text() const {
    const S_VAST* s = result && result->type == WD_STRCONST ? static_cast<const S_VAST*>(result->value) : nullptr;
    return s && s->vu ? s->vu : "<none>";
  }
};

// The prompt service offers the default on the line and the typed keys
// continue it: Enter alone answers the default.
TEST_F(AskPromptTest, AnswersTypedToThePrompt) {
  const struct {
    std::vector<S_CMWD> args;
    const char* typed;
    const char* want;
  } cases[] = {
      // The simple form returns the line as it stands, blanks and all.
      {{textWord("name"), textWord(""), keywordWord(cm_simple)}, "hello world\n", "hello world"},
      {{textWord("name"), textWord(""), keywordWord(cm_simple)}, "  two blanks\n", "  two blanks"},
      {{textWord("name"), textWord("ab"), keywordWord(cm_simple)}, "c\n", "abc"},
      {{textWord("name"), textWord(""), keywordWord(cm_simple)}, "", ""},  // no line
      // The quoted default, not the quoted form shown on the line.
      {{textWord("s"), textWord("abc")}, "\n", "abc"},
      {{textWord("s"), textWord("abc")}, " more\n", "abc"},
      {{textWord("s"), textWord("def")}, "", "def"},  // no line
  };
  for (const auto& c : cases) {
    ask(c.args, c.typed);
    EXPECT_EQ(ok, 1) << c.typed;
    EXPECT_EQ(text(), c.want) << c.typed;
    const char* prompt = static_cast<const S_VAST*>(c.args[0].value)->vu;
    EXPECT_NE(shown.find("  " + std::string(prompt) + " : "), std::string::npos) << shown;
  }
}

TEST_F(AskPromptTest, TheDefaultIsOfferedOnTheLine) {
  ask({textWord("n"), intWord(7)}, "\n");
  EXPECT_NE(shown.find("  n : 7"), std::string::npos) << shown;
  ask({textWord("x"), realWord(2.5)}, "\n");
  EXPECT_NE(shown.find("  x : 2.500000"), std::string::npos) << shown;
  ask({textWord("l"), logicalWord(1)}, "\n");
  EXPECT_NE(shown.find("  l : yes"), std::string::npos) << shown;
  ask({textWord("s"), textWord("abc")}, "\n");
  EXPECT_NE(shown.find("  s : \"abc\""), std::string::npos) << shown;
}

TEST_F(AskPromptTest, NumbersAndLogicals) {
  const struct {
    std::vector<S_CMWD> args;
    const char* typed;
    double want;
    const char* message;  // null: none
  } cases[] = {
      {{textWord("n"), intWord(7)}, "\n", 7, nullptr},
      {{textWord("n"), intWord(7)}, "", 7, nullptr},
      // The line 12x reads as 12.
      {{textWord("n"), intWord(1)}, "2x\n", 12, nullptr},
      {{textWord("n"), intWord(-1)}, "x\n", -1, nullptr},
      {{textWord("x"), realWord(2.5)}, "\n", 2.5, nullptr},
      {{textWord("x"), realWord(2.5)}, "e1\n", 25, nullptr},
      {{textWord("l"), logicalWord(1)}, "\n", 1, nullptr},
      {{textWord("l"), logicalWord(0)}, "\n", 0, nullptr},
      {{textWord("l"), logicalWord(0)}, "", 0, nullptr},
  };
  for (const auto& c : cases) {
    ask(c.args, c.typed);
    EXPECT_EQ(ok, 1) << c.typed;
    EXPECT_EQ(result->type == WD_REALCONST ? result->real : static_cast<double>(result->code), c.want) << c.typed;
    if (result->type != WD_REALCONST) {
      EXPECT_EQ(result->real, static_cast<double>(result->code)) << c.typed;
    }
  }
}

TEST_F(AskPromptTest, WrongArguments) {
  ask({intWord(1)}, "");
  EXPECT_EQ(ok, 0);
  EXPECT_NE(shown.find("[1402] wrong arguments in function Ask.  Syntax:\n Ask(<s_prompt>"), std::string::npos)
      << shown;
  ask({textWord("s"), keywordWord(cm_simple)}, "");
  EXPECT_EQ(ok, 0);
}

TEST_F(AskTest, ScriptsWithoutATerminalTakeTheDefaults) {
  const Script scripts[] = {
      {"print Ask(\"n\" 7) Ask(\"x\" 2.5) Ask(\"l\" yes) Ask(\"s\" \"def\")\n", "7 2.5 yes def \n", nullptr},
      {"print Ask(\"s\" \"def\" simple)\n", "def \n", nullptr},
      {"print Ask(1)\n", "", "[1402] wrong arguments in function Ask.  Syntax:\n Ask(<s_prompt>"},
      {"print Ask(\"s\")\n", "", "[1402] wrong arguments in function Ask."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(AskTest, PageScriptsAreNeverAsked) {
  typeKeys("typed\n");
  sh->autoStartup = 1;
  run("print Ask(\"name\" \"default\" simple) Ask(\"n\" 7)\n");
  sh->autoStartup = 0;
  EXPECT_EQ(printed, "default 7 \n");
  EXPECT_EQ(reported.find("name :"), std::string::npos) << reported;
  // The typed line is still there for the next reader.
  char c = 0;
  EXPECT_EQ(read(keys[0], &c, 1), 1);
  EXPECT_EQ(c, 't');
}

}  // namespace fask_test
