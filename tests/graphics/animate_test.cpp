// Rocking on an injected clock, without a window (the step's turn is
// tested in animate_gui_test.cpp): the first call starts the clock, calls
// closer than 0.02 s wait, a pause of more than 2 s counts as one 0.02 s
// step, a restart request starts afresh, the cycle limit stops rocking at
// the end of its last cycle, and an unknown mode is reported.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/shell/gfstate.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vkshell.h"
#include "graphics/animate.h"
#include "graphics/glsetup.h"
#include "tests/engine/testshell.h"

namespace animate_test {

double now = 0;
double fakeClock() { return now; }

class RockTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    setAnimationClock(fakeClock);
    sh->rocking = 1;
  }
  void TearDown() override {
    setAnimationClock(nullptr);
    ShellOutputTest::TearDown();
  }
  int at(double t) {
    now = t;
    return rockView();
  }
  double* clock() { return sh->ext->rockClock; }
  // GRAPHICS.rocking's current choice, also one past its list.
  static void setPreference(int v) {
    int type = 0;
    auto* p = static_cast<S_VAPREF*>(fnimnaValue("GRAPHICS.rocking", &type));
    ASSERT_TRUE(p && type == WD_PREFERENCE);
    p->current = v;
  }
};

TEST_F(RockTest, ClockSteps) {
  struct Case {
    double t;
    int result;
    double previous;  // the previous-step time afterwards
  } cases[] = {
      {100, 1, 100},         // starts the clock, no motion
      {100.01, 0, 100},      // too early
      {100.025, 1, 100.025}, // due
      {100.04, 0, 100.025},
      {105.04, 1, 105.04},   // 5 s pause: one 0.02 s step from now - 0.02
      {107.0, 1, 107.0},     // 1.96 s: an ordinary step
  };
  for (const Case& c : cases) {
    EXPECT_EQ(at(c.t), c.result) << c.t;
    EXPECT_DOUBLE_EQ(clock()[2], c.previous) << c.t;
    EXPECT_DOUBLE_EQ(clock()[0], c.t) << c.t;
    EXPECT_DOUBLE_EQ(clock()[1], 100) << c.t;
  }
}

TEST_F(RockTest, RestartRequestsStartAfresh) {
  at(100);
  at(101);
  sh->ext->rockRestart = 1;
  EXPECT_EQ(at(101.5), 1);
  EXPECT_DOUBLE_EQ(clock()[1], 101.5);
  EXPECT_EQ(sh->ext->rockRestart, 0);
  sh->ext->restartClock = 1;  // a mouse press
  EXPECT_EQ(at(101.6), 1);
  EXPECT_DOUBLE_EQ(clock()[1], 101.6);
  EXPECT_EQ(sh->ext->restartClock, 0);
}

// Mode 1 at speed 1 turns at w = 0.8 / 0.3: one cycle is 2 pi / w, about
// 2.36 s; the last step ends exactly there and switches rocking off.
TEST_F(RockTest, CycleLimitEndsOnTheLastCycle) {
  gfSetRealSetting("GRAPHICS.rockingSpeed", 1);
  ASSERT_EQ(gfPreferenceIndex("GRAPHICS.rocking", -1), 3);  // the default
  struct Case {
    int mode;
    double q;
  } cases[] = {{1, 0.8 / 0.3}, {3, 0.8 / 0.3 * 0.333333333333}, {5, 0.4}};
  for (const Case& c : cases) {
    setPreference(c.mode);
    sh->ext->rockCycles = 1;
    sh->rocking = 1;
    sh->ext->rockRestart = 1;
    const double end = 2 * M_PI / c.q;
    double t = 200;
    at(t);
    while (sh->rocking && t < 200 + end + 1) at(t += 0.1);
    EXPECT_EQ(sh->rocking, 0) << c.mode;
    EXPECT_GT(t - 200, end) << c.mode;
    EXPECT_LT(t - 200, end + 0.1) << c.mode;
    EXPECT_NEAR(clock()[0] - 200, end, 1e-9) << c.mode;
  }
  EXPECT_NEAR(2 * M_PI / (0.8 / 0.3), 2.356, 0.001);
}

TEST_F(RockTest, UnknownModeIsReported) {
  setPreference(6);
  at(100);
  EXPECT_EQ(at(100.5), 0);
  EXPECT_EQ(at(101), 0);
  std::string text = testshell::drain(out);
  EXPECT_EQ(text, " unknown GRAPHICS.rocking=6\n unknown GRAPHICS.rocking=6\n");
}

}  // namespace animate_test
