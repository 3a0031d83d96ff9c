// A rocking step in a real GL context: on an injected clock, the step
// turns the view about the screen axis of the mode by the rate of the
// motion times the time since the previous step; too early a call leaves
// the view alone.
#include <gtest/gtest.h>

#include "tests/graphics/render/glviewer.h"

#include <cmath>

#include "graphics/render/animate.h"
#include "graphics/render/lights.h"

namespace animate_gui_test {

double now = 0;
double fakeClock() { return now; }

class RockGuiTest : public glviewer::ViewerTest {
protected:
  void SetUp() override {
    ViewerTest::SetUp();
    if (HasFatalFailure()) return;
    setAnimationClock(fakeClock);
    sh->rocking = 1;
    setSettingReal("GRAPHICS.rockingSpeed", 1);
    setSettingReal("GRAPHICS.rockingRange", 1);
  }
  void TearDown() override {
    setAnimationClock(nullptr);
    ViewerTest::TearDown();
  }
  static void mode(int m) {
    if (auto* p = glviewer::setting<S_VAPREF>("GRAPHICS.rocking", WD_PREFERENCE)) p->current = m;
  }
  static void identity() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  static double modelview(int i) {
    double M[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, M);
    return M[i];
  }
};

TEST_F(RockGuiTest, StepTurnsAboutTheModesAxis) {
  const double w = 0.8 / 0.3, amp = 0.8;
  struct Case {
    int mode;
    double dt;
    double angle;  // expected turn
    int cosine;    // the modelview element that holds its cosine
  } cases[] = {
      {0, 0.5, amp * std::cos(0.5 * w) * 0.5, 5},    // about X
      {1, 0.5, amp * std::cos(0.5 * w) * 0.5, 0},    // about Y
      {4, 0.25, 0.5 * 0.8 * 0.25, 5},                // steady about X
      {5, 0.25, 0.5 * 0.8 * 0.25, 0},                // steady about Y
      {1, 5.0, amp * std::cos(5.0 * w) * 0.02, 0},   // after a pause: one 0.02 s step
  };
  for (const Case& c : cases) {
    mode(c.mode);
    identity();
    sh->ext->rockRestart = 1;
    now = 50;
    ASSERT_EQ(rockView(), 1);
    EXPECT_DOUBLE_EQ(modelview(0), 1) << c.mode << ": the start does not move";
    now = 50.01;
    EXPECT_EQ(rockView(), 0);
    EXPECT_DOUBLE_EQ(modelview(0), 1) << c.mode;
    now = 50 + c.dt;
    ASSERT_EQ(rockView(), 1);
    EXPECT_NEAR(modelview(c.cosine), std::cos(c.angle), 1e-6) << c.mode;
    EXPECT_NEAR(modelview(c.cosine == 0 ? 5 : 0), 1, 1e-6) << c.mode << ": the other axis stays";
  }
}

}  // namespace animate_gui_test
