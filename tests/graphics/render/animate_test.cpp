// Rocking on an injected clock, without a window (the step's turn is
// tested in animate_gui_test.cpp): the first call starts the clock, calls
// closer than 0.02 s wait, a pause of more than 2 s counts as one 0.02 s
// step, a restart request starts afresh, the cycle limit stops rocking at
// the end of its last cycle, and an unknown mode is reported. Stack play
// of an internal-coordinate object: its conformations cycle 0, 1, 2, 0,
// 31 steps from one to the next, the atoms left on the loaded one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/animate.h"
#include "graphics/render/glsetup.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/model/modelcmd_services.h"
#include "engine/shell/vars/delparts.h"
#include "tests/engine/objects/model/seltree.h"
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
  setSettingReal("GRAPHICS.rockingSpeed", 1);
  ASSERT_EQ(settingChoice("GRAPHICS.rocking", -1), 3);  // the default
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

class StackPlayTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    setAnimationClock(fakeClock);
  }
  void TearDown() override {
    stopPlayStack();
    setAnimationClock(nullptr);
    if (sh) dtStack(sh->ak);
    ShellOutputTest::TearDown();
  }
  // An internal-coordinate object of four atoms whose last torsion takes
  // the values of torsions, one stored conformation each; xs gets the
  // position of the last atom in each.
  S_OB* playing(const std::vector<double>& torsions, std::vector<double>* xs) {
    using seltree::Mol;
    using seltree::Res;
    S_OB* ob = seltree::addObject("k", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}, Res{"ala", 2, {"n", "ca"}}}}});
    for (int i = 0; i < 4; i++) {
      S_VK* vk = seltree::atomAt(ob, i)->vk;
      vk->bond = 1.5;
      vk->angle = 1.9;
      vk->torsion = 1.0;
      vk->tKind = 3;  // free variables: every atom a body of its own
      vk->tMask = vk->aMask = vk->bMask = 1;
    }
    EXPECT_EQ(vkge(), 1);
    dtStack(sh->ak);
    for (double t : torsions) {
      seltree::atomAt(ob, 3)->vk->torsion = t;
      vkcoat();
      const S_AT* a = seltree::atomAt(ob, 3);
      xs->insert(xs->end(), {a->x, a->y, a->z});
      EXPECT_EQ(storeConf(sh->ak, -1, 0), 1);
    }
    EXPECT_TRUE(storeStackInOb(ob, sh->ak));
    dtStack(sh->ak);
    ob->flags |= GF_STACK_PLAY;
    return ob;
  }
};

TEST_F(StackPlayTest, ThreeConformationsCycleIn31Steps) {
  std::vector<double> xs;
  S_OB* ob = playing({0.0, 1.0, 2.0}, &xs);
  ASSERT_EQ(xs.size(), 9u);
  ASSERT_GT(std::fabs(xs[1] - xs[4]) + std::fabs(xs[2] - xs[5]), 0.1);
  EXPECT_EQ(playStack(), 0);  // stack play is off
  sh->ext->stackPlayOn = 1;
  sh->ext->rockRestart = 1;
  now = 10;
  EXPECT_EQ(playStack(), 1);  // the clock starts
  EXPECT_FALSE(playStackState(ob, nullptr, nullptr));
  // Conformation shown and frame after each step: 30 frames on the first,
  // then 31 steps (frames 0 to 30) to each next one, round to the first.
  std::vector<std::pair<int, int>> seen;
  for (int k = 0; k < 30 + 3 * 31 + 1; k++) {
    now += 0.05;
    ASSERT_EQ(playStack(), 1) << k;
    int conf = -1, frame = -1;
    ASSERT_TRUE(playStackState(ob, &conf, &frame)) << k;
    seen.emplace_back(conf, frame);
    const S_AT* a = seltree::atomAt(ob, 3);
    EXPECT_NEAR(a->y, xs[3 * conf + 1], 1e-9) << k;
    EXPECT_NEAR(a->z, xs[3 * conf + 2], 1e-9) << k;
  }
  EXPECT_EQ(seen[0], std::make_pair(0, 1));
  EXPECT_EQ(seen[29], std::make_pair(0, 30));
  EXPECT_EQ(seen[30], std::make_pair(1, 0));
  EXPECT_EQ(seen[60], std::make_pair(1, 30));
  EXPECT_EQ(seen[61], std::make_pair(2, 0));
  EXPECT_EQ(seen[92], std::make_pair(0, 0));
  EXPECT_EQ(seen[123], std::make_pair(1, 0));  // and on round
  // Too early a call takes no step.
  now += 0.01;
  EXPECT_EQ(playStack(), 0);
  EXPECT_EQ(stopPlayStack(), 1);
  EXPECT_EQ(sh->ext->stackPlayOn, 0);
  EXPECT_FALSE(playStackState(ob, nullptr, nullptr));
}

TEST_F(StackPlayTest, UnmarkedAndStacklessObjectsStayStill) {
  std::vector<double> xs;
  S_OB* ob = playing({0.0, 1.0}, &xs);
  testshell::drain(err);
  ob->flags &= ~GF_STACK_PLAY;
  S_OB* bare = seltree::addObject("b", 0, {seltree::Mol{"a", {seltree::Res{"gly", 1, {"n"}}}}});
  bare->flags |= GF_STACK_PLAY;  // marked, but holds no stack
  sh->ext->stackPlayOn = 1;
  now = 20;
  playStack();
  now += 0.05;
  EXPECT_EQ(playStack(), 1);
  EXPECT_FALSE(playStackState(ob, nullptr, nullptr));
  EXPECT_FALSE(playStackState(bare, nullptr, nullptr));
  EXPECT_EQ(testshell::drain(err), "");  // no stack is no error every step
}

}  // namespace animate_test
