// Fixture of the write back-end tests: "write" and the given words lexed
// and evaluated into the shell's words as the write verb would see them,
// the type keyword taken off, then the back-end called on them in the
// shell's home folder; what it printed and reported, and the files it left.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/lexline.h"
#include "tests/engine/testscript.h"

namespace writeline {

class WriteLineTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
  }
  // Lexes "write <words>", takes the keyword type off and returns what f,
  // the back-end call, returns; -1 when the line does not lex.
  int call(const std::string& words, int type, const std::function<int()>& f) {
    testing::internal::CaptureStderr();
    int r = -1;
    if (lexline::lexLine("write " + words)) {
      gecmop(type);
      r = f();
    }
    sh->command = nullptr;
    sh->wrAppend = 0;  // the write verb's own append flag ends with its command
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  // The value record of the next word of that constant type, taken off.
  template <typename R>
  static R* take(int type) {
    S_CMWD* w = gecmar(type);
    return w ? static_cast<R*>(w->value) : nullptr;
  }
  std::string file(const std::string& name) { return testshell::readFile(home + "/" + name); }
  // A writer given a path without its extension, and that extension.
  struct PathWriter {
    std::function<int(const std::string&)> write;
    const char* ext;
  };
  // Under the page mark each writer is refused a file outside the page's
  // private folder, leaving none, and writes one inside it.
  void expectPageWritesOnlyInside(const std::string& priv, const std::vector<PathWriter>& writers) {
    for (const PathWriter& w : writers) {
      EXPECT_EQ(w.write(home + "/outside"), 0) << w.ext;
      EXPECT_NE(reported.find("[3252] " + home + "/outside" + w.ext + ": a script from a web page cannot write this file"),
                std::string::npos)
          << reported;
      EXPECT_FALSE(exists(std::string("outside") + w.ext)) << w.ext;
      EXPECT_EQ(w.write(priv + "inside"), 1) << reported;
      EXPECT_NE(testshell::readFile(priv + "inside" + w.ext), "") << w.ext;
    }
  }
  bool exists(const std::string& name) { return access((home + "/" + name).c_str(), F_OK) == 0; }
};

}  // namespace writeline
