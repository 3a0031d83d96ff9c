// Scripts through the command loop that exercise the block structure: if
// chains, for and while loops with break and continue, goto and labels, the
// nesting limit, return at the top level and call of command files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace flow_test {

using testscript::Script;
using testscript::ScriptTest;

TEST_F(ScriptTest, IfChains) {
  const Script scripts[] = {
      {"if yes then\nprint 1\nelse\nprint 2\nendif\nprint 3\n", "1 \n3 \n", nullptr},
      {"if no then\nprint 1\nelse\nprint 2\nendif\n", "2 \n", nullptr},
      {"if 0 then\nprint 1\nelseif yes then\nprint 2\nelseif yes then\nprint 3\nelse\nprint 4\nendif\n",
       "2 \n", nullptr},
      {"if 7 then\nprint 1\nelseif yes then\nprint 2\nelse\nprint 3\nendif\n", "1 \n", nullptr},
      {"if no then\nprint 1\nelseif no then\nprint 2\nelse\nprint 3\nendif\n", "3 \n", nullptr},
      // Inside a skipped block the inner if opens a level: its else and
      // endif do not end the outer block.
      {"if no then\nif yes then\nprint 1\nelse\nprint 2\nendif\nprint 3\nelse\nprint 4\nendif\nprint 5\n",
       "4 \n5 \n", nullptr},
      // A one-line if in a skipped block opens none: the endif closes the
      // outer block.
      {"if no then\nif yes print 1\nprint 2\nendif\nprint 3\n", "3 \n", nullptr},
      {"if yes print 1\nif no print 2\nprint 3\n", "1 \n3 \n", nullptr},
      {"if \"\" print 1\nif \"x\" print 2\nif 2.5 print 3\n", "2 \n3 \n", nullptr},
      // An array condition counts its elements.
      {"if {4,5} print 1\n", "1 \n", nullptr},
      {"if yes then\nif no then\nprint 1\nendif\nprint 2\nendif\n", "2 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ScriptTest, IfErrors) {
  const Script scripts[] = {
      {"if\n", "", "[2073] illegal IF: wrong condition in  if"},
      {"if yes\n", "", "[2074] illegal IF statement: missing command or THEN"},
      {"if yes endfor\n", "", "[2079] illegal   IF  expression"},
      {"if yes call\n", "", "[2078] incomplete if(lo) call ..  command"},
      {"if yes then\nelse print 1\nendif\n", "", "[2081] wrong ELSE construction, maybe you wanted ELSEIF ?"},
      {"endif\n", "", "[2084] ENDIF unexpected"},
      {"endfor\n", "", "[2091] ENDFOR unexpected"},
      {"endwhile\n", "", "[2087] ENDWHILE unexpected"},
      {"if yes then\nendfor\n", "", "[2091] ENDFOR unexpected"},
      {"for i = 1 2\nendwhile\n", "", "[2087] ENDWHILE unexpected"},
      {"if no then\nelseif yes\n", "", "[2083] illegal ELSEIF statement: missing THEN"},
      {"if no then\nelseif\n", "", "[2082] illegal ELSEIF: wrong condition"},
      {"endmacro\nprint 1\n", "1 \n", nullptr},
      {"if yes then\nendmacro\n", "", "[2095] ENDMACRO unexpected"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ScriptTest, ForLoops) {
  sh->vaii[variable("i_s", WD_INTEGER)].value = -1;  // "-1" needs the evaluator
  const Script scripts[] = {
      {"for i = 1 3\nprint i\nendfor\n", "1 \n2 \n3 \n", nullptr},
      {"for i = 2 2\nprint i\nendfor\n", "2 \n", nullptr},
      {"for i = 5 1\nprint i\nendfor\nprint 0\n", "0 \n", nullptr},
      {"for i = 5 1 i_s\nprint i\nendfor\n", "5 \n4 \n3 \n2 \n1 \n", nullptr},
      {"for i = 1 3 0\nprint i\nendfor\nprint 9\n", "9 \n", nullptr},
      {"for i = 1 7 3\nprint i\nendfor\nprint i\n", "1 \n4 \n7 \n10 \n", nullptr},
      {"for i = 1 2\nfor j = 1 2\nprint i j\nendfor\nendfor\n", "1 1 \n1 2 \n2 1 \n2 2 \n", nullptr},
      {"for i = 1 5\nprint i\nbreak\nendfor\nprint i\n", "1 \n1 \n", nullptr},
      {"for i = 1 3\nif yes then\ncontinue\nendif\nprint 0\nendfor\nprint i\n", "4 \n", nullptr},
      // The iterator stops short of the 32-bit limit instead of wrapping.
      {"for i = 2147483640 2147483647 5\nprint i\nendfor\nprint 0\n", "2147483640 \n2147483645 \n0 \n",
       nullptr},
      {"for i = 2147483647 2147483647\nprint i\nendfor\n", "2147483647 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ScriptTest, ForHeaderErrors) {
  const Script scripts[] = {
      {"for i = 1\nprint i\nendfor\n", "1 \n", "[2089] wrong FOR statement"},
      {"for i = 1 \"x\"\n", "", "[2089] wrong FOR statement"},
      {"for i = 1 2 2.5\n", "", "[2089] wrong FOR statement"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(sh->levelDepth, 0);
}

TEST_F(ScriptTest, WhileLoops) {
  const Script scripts[] = {
      {"while no\nprint 1\nendwhile\nprint 2\n", "2 \n", nullptr},
      {"l_go = yes\nwhile l_go\nprint 1\nl_go = no\nendwhile\nprint 2\n", "1 \n2 \n", nullptr},
      // break inside nested ifs ends the loop at its endwhile.
      {"while yes\nprint 1\nif yes then\nif yes then\nbreak\nendif\nprint 2\nendif\nprint 3\nendwhile\nprint 4\n",
       "1 \n4 \n", nullptr},
      // continue skips the rest of the body; the elseif after it is ignored.
      {"l_go = yes\nwhile l_go\nprint 1\nl_go = no\nif yes then\ncontinue\nelseif yes then\nprint 2\n"
       "endif\nprint 3\nendwhile\nprint 4\n",
       "1 \n4 \n", nullptr},
      // A while line that begins a fresh history list jumps back as well.
      {"l_go = yes\ncall string \"while l_go ; print 1 ; l_go = no ; endwhile\"\nprint 2\n", "1 \n2 \n",
       nullptr},
      {"for i = 1 2\nl_go = yes\nwhile l_go\nprint i\nl_go = no\nendwhile\nendfor\n", "1 \n2 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ScriptTest, BreakAndWhileErrors) {
  const Script scripts[] = {
      {"while 1\n", "", "[2085] wrong WHILE statement"},
      {"break\n", "", "[2096] illegal `break' beyond the scope of FOR/WHILE loop"},
      {"if yes then\ncontinue\n", "", "[2096] illegal `continue' beyond the scope of FOR/WHILE loop"},
      {"if yes break\n", "", "[2077] illegal `break' beyond the scope of FOR/WHILE loop"},
      {"if no break\nprint 1\n", "1 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ScriptTest, Goto) {
  const Script scripts[] = {
      {"goto L\nprint 1\nL: print 2\nprint 3\n", "2 \n3 \n", nullptr},
      {"goto L\nprint 1\nL:\nprint 2\n", "2 \n", nullptr},
      {"if yes goto L\nprint 1\nL: print 2\n", "2 \n", nullptr},
      {"if no goto L\nprint 1\n", "1 \n", nullptr},
      // Blocks opened and closed on the way are fine.
      {"goto L\nif yes then\nprint 1\nendif\nL: print 2\n", "2 \n", nullptr},
      {"for i = 1 2\ngoto L\nprint 1\nL: print i\nendfor\n", "1 \n2 \n", nullptr},
      {"goto L\nif yes then\nL: print 1\nendif\n", "",
       "[2072] illegal `goto L': attempt to jump into block starting with `if yes then'"},
      // After that error the next script runs from its first line.
      {"goto\n", "", "[2097] illegal or missing label in  goto"},
      {"if yes goto\n", "", "[2076] illegal or missing label in  if yes goto"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ScriptTest, GotoWithoutLabelEndsWithTheSource) {
  run("print 0\ngoto Nowhere\nprint 1\nprint 2\n");
  EXPECT_EQ(printed, "0 \n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->skipMode, 0);
}

// Builds depth nested "if yes then" blocks around "print 1".
std::string nestedIfs(int depth) {
  std::string text;
  for (int i = 0; i < depth; i++) text += "if yes then\n";
  text += "print 1\n";
  for (int i = 0; i < depth; i++) text += "endif\n";
  return text;
}

TEST_F(ScriptTest, NestingLimit) {
  run(nestedIfs(399).c_str());
  EXPECT_EQ(printed, "1 \n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->levelDepth, 0);
  run(nestedIfs(400).c_str());
  EXPECT_NE(reported.find("[2075] too nested script (>400 levels)"), std::string::npos) << reported;

  std::string loops;
  for (int i = 0; i < 400; i++) loops += "while yes\n";
  run(loops.c_str());
  EXPECT_NE(reported.find("[2086] too nested script (>400 levels)"), std::string::npos) << reported;
}

TEST_F(ScriptTest, ReturnAtTopLevelPrintsItsText) {
  const Script scripts[] = {
      {"return \"bye\"\nprint 1\n", "bye\n1 \n", nullptr},
      {"return\nprint 1\n", "1 \n", nullptr},
      {"if no then\nreturn \"bye\"\nendif\nprint 1\n", "1 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

class FlowFileTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    char name[] = "/tmp/flowtestXXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    path = std::string(name) + ".vek";
    ASSERT_EQ(std::rename(name, path.c_str()), 0);
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("print 7\n", f);
    std::fclose(f);
  }
  void TearDown() override {
    std::remove(path.c_str());
    ScriptTest::TearDown();
  }
  std::string path;
};

TEST_F(FlowFileTest, CallOpensAFileOnlyInTheFirstPass) {
  // The file's lines are recorded after the call line and replayed with the
  // body; opening it again would run them twice.
  run(("for i = 1 3\ncall \"" + path + "\"\nprint i\nendfor\n").c_str());
  EXPECT_EQ(printed, "7 \n1 \n7 \n2 \n7 \n3 \n");
  EXPECT_EQ(reported, "");
}

TEST_F(FlowFileTest, CallForms) {
  const std::string missing = path + ".none";
  const std::string plain = "call \"" + path + "\"\nprint 1\n";
  const std::string taken = "if yes call \"" + path + "\"\nprint 1\n";
  const std::string passed = "if no call \"" + path + "\"\nprint 1\n";
  const Script scripts[] = {
      {plain.c_str(), "7 \n1 \n", nullptr},
      {taken.c_str(), "7 \n1 \n", nullptr},
      {passed.c_str(), "1 \n", nullptr},
      {"if yes call string \"print 5\"\n", "5 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  run(("call \"" + missing + "\"\n").c_str());
  EXPECT_NE(reported, "");
}

TEST_F(FlowFileTest, GotoSearchEndsWithItsFile) {
  // The label is not in the called file: its search ends there, and the
  // caller's next line runs.
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("goto Nowhere\nprint 7\n", f);
  std::fclose(f);
  run(("call \"" + path + "\"\nprint 1\nNowhere:\nprint 2\n").c_str());
  EXPECT_EQ(printed, "1 \n2 \n");
}

}  // namespace flow_test
