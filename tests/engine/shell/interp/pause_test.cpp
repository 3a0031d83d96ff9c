// Tests of the small commands: pause (the test form, the debugger switch,
// a timed wait, an unlimited wait with nothing to end it), "$P" in the quit
// message, modify of a graphics object, and the output-name check.
#include "engine/shell/interp/pause.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shell/interp/names.h"  // ptime
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/objects/model/objtree.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace pause_test {

class PauseTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  S_VALO* logical(const char* name) {
    int type = 0;
    return static_cast<S_VALO*>(fnimnaValue(name, &type));
  }
};

TEST_F(PauseTest, TestFormAndDebugger) {
  logical("l_commands")->value = 0;
  EXPECT_EQ(vkPause("START DEBUGGER", -666.0), 1);
  EXPECT_EQ(logical("l_commands")->value, 1);
  EXPECT_EQ(vkPause("QUIT DEBUGGER", -666.0), 1);
  EXPECT_EQ(logical("l_commands")->value, 0);
  EXPECT_EQ(testshell::drain(out), "START DEBUGGER\nQUIT DEBUGGER\n");
  EXPECT_EQ(sh->userInterrupt, 0);  // the default limit is far away
  int type = 0;
  static_cast<S_VADB*>(fnimnaValue("timeLimit", &type))->value = 0;
  EXPECT_EQ(vkPause("", -666.0), 1);
  EXPECT_EQ(sh->userInterrupt, 1);
  sh->userInterrupt = 0;
}

TEST_F(PauseTest, Waits) {
  double t0 = ptime();
  EXPECT_EQ(vkPause(nullptr, 0.3), 1);
  double waited = ptime() - t0;
  EXPECT_GE(waited, 0.29);
  // No terminal and no window: nothing could end an unlimited wait.
  t0 = ptime();
  EXPECT_EQ(vkPause(nullptr, -1.0), 1);
  EXPECT_LT(ptime() - t0, 0.5);
  // A user interrupt ends a timed wait.
  sh->userInterrupt = 1;
  t0 = ptime();
  vkPause(nullptr, 5.0);
  EXPECT_LT(ptime() - t0, 1.0);
  sh->userInterrupt = 0;
}

TEST_F(PauseTest, SubstitutesTheScriptName) {
  char text[] = "left $P and $Q, $P$";
  EXPECT_STREQ(substVars(text), "left $P and $Q, $P$");  // no command file
  std::string path = home + "/s.vek";
  FILE* f = fopen(path.c_str(), "w");
  fputs("quit \"in $P, $P, $x\"\n", f);
  fclose(f);
  run(("call \"" + path + "\"").c_str());
  EXPECT_EQ(printed, "in " + path + ", " + path + ", $x\n");
  sh->quitRequest = 0;
  while (sh->inputDepth > 0) czcmfi();
}

TEST_F(PauseTest, ModifyGrob) {
  int index = -1;
  ASSERT_EQ(mkshva("g", WD_GROB, &index), 1);
  S_VAGROB* g = &sh->vagrob[index];
  float points[] = {0, 0, 0, 2, 1, 0, 4, 4, 0};
  g->points = static_cast<float*>(malloc(sizeof points));
  std::memcpy(g->points, points, sizeof points);
  g->npoints = 3;
  run("modify g 10");
  EXPECT_FLOAT_EQ(g->points[6], 10.0f);  // the longest extent becomes 10
  EXPECT_FLOAT_EQ(g->points[7], 10.0f);
  run("modify g 0 5 0");
  EXPECT_FLOAT_EQ(g->points[6], 10.0f);  // x kept
  EXPECT_FLOAT_EQ(g->points[7], 5.0f);   // y becomes 5
  EXPECT_FLOAT_EQ(g->points[8], 0.0f);   // flat z stays
  run("modify g 1 2");
  EXPECT_FLOAT_EQ(g->points[6], 10.0f);  // two numbers: nothing
  EXPECT_EQ(reported, "");
}

// clear graphic empties the display words of every node; the temporary
// slot it takes for all atoms is one of this line's.
TEST_F(PauseTest, ClearGraphicEmptiesEveryDisplayWord) {
  using seltree::Mol;
  using seltree::Res;
  S_OB* ob = seltree::addObject("p", 1, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}}}});
  S_AT* atom = seltree::atomAt(ob, 1);
  ob->dsw[0] = ob->firstMol->dsw[0] = ob->firstMol->firstRes->dsw[2] = 7;
  atom->dsw[0] = atom->dsw[7] = 0x80000;
  run("clear graphic");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(ob->dsw[0], 0u);
  EXPECT_EQ(ob->firstMol->dsw[0], 0u);
  EXPECT_EQ(ob->firstMol->firstRes->dsw[2], 0u);
  EXPECT_EQ(atom->dsw[0], 0u);
  EXPECT_EQ(atom->dsw[7], 0u);
  while (sh->firstObject) dtObject(sh->firstObject, 0);
}

TEST_F(PauseTest, OutputName) {
  int index = -1;
  ASSERT_EQ(mkshva("s_busy", WD_STRING, &index), 1);
  ASSERT_EQ(mkshva("t_old", WD_TABLE, &index), 1);
  EXPECT_EQ(checkOutputName(nullptr), 1);
  EXPECT_EQ(checkOutputName("fresh_name"), 1);
  EXPECT_EQ(checkOutputName("t_old"), 1);
  int type = fnimna("t_old", nullptr);
  EXPECT_EQ(type, WD_UNKNOWN);  // the table went
  testing::internal::CaptureStderr();
  EXPECT_EQ(checkOutputName("s_busy"), 0);
  std::string errors = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(errors.find("name s_busy is busy. choose another name"), std::string::npos);
}

}  // namespace pause_test
