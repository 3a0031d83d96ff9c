// The drag loops of the press handler on a real GL context, fed by a
// scripted pointer: rotation by 5 radians per rotation-scale side, a Shift
// variant that keeps the loop and a Ctrl binding that ends it, the lost
// pointer, zoom steps that undo each other exactly, continuous rotation,
// translation, rectangle selection, the turn about the clipping centre and
// the fit of a connected drag.
#include "graphics/render/rotate.h"

#include <X11/X.h>

#include <cmath>

#include "engine/util/vkalloc.h"
#include "graphics/render/frame.h"
#include "graphics/render/mousebind.h"
#include "graphics/render/pick.h"
#include "tests/graphics/render/glfixture.h"

namespace rotate_gui_test {

using glfixture::GlTest;

struct Sample {
  int x, y;
  unsigned mask;
  bool ok;
};
std::vector<Sample> samples;
size_t nextSample = 0;

int scripted(int* x, int* y, unsigned* mask) {
  if (nextSample >= samples.size()) {
    *mask = 0;  // released
    return 1;
  }
  const Sample& s = samples[nextSample++];
  if (!s.ok) return 0;
  *x = s.x;
  *y = s.y;
  *mask = s.mask;
  return 1;
}

class DragTest : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(rd_krcd(0), 1);
    testshell::drain(out);
    samples.clear();
    nextSample = 0;
    gfSetPointerSource(scripted);
    sh->ext->minSide = 200;
    sh->ext->clipShift = 0;
    vxConnect = 0;
  }
  void TearDown() override {
    gfSetPointerSource(nullptr);
    vxConnect = 0;
    GlTest::TearDown();
  }
  // A press at (x, y) with the scripted pointer, then the release there.
  bool drag(int button, unsigned state, int x, int y, std::vector<Sample> path) {
    samples = std::move(path);
    nextSample = 0;
    bool redraw = ButtonPressEvent(button, state, x, y, 0, 0);
    ButtonPressEvent(button, state, x, y, 0, 1);
    return redraw;
  }
  // Column-major M or P compared with a 3 x 3 rotation given row by row.
  static void expectRotation(const std::vector<double>& m, const double r[9], const char* what) {
    for (int row = 0; row < 3; row++)
      for (int col = 0; col < 3; col++)
        EXPECT_NEAR(m[4 * col + row], r[3 * row + col], 2e-6) << what << " " << row << "," << col;
  }
};

TEST_F(DragTest, LeftDragTurnsFiveRadiansPerRotationScale) {
  loadView(1);
  // 40 pixels upward with a scale of 200: one radian about the eye x axis.
  drag(1, 0, 100, 100, {{100, 90, Button1Mask, true}, {100, 80, Button1Mask, true},
                        {100, 80, Button1Mask, true}, {100, 60, Button1Mask, true}});
  const double c = std::cos(1.0), s = std::sin(1.0);
  const double rx[9] = {1, 0, 0, 0, c, -s, 0, s, c};
  expectRotation(matrix(GL_MODELVIEW_MATRIX), rx, "up");
  EXPECT_EQ(nextSample, 4u);
  // 40 pixels to the right: Ry(-1).
  loadView(1);
  drag(1, 0, 100, 100, {{120, 100, Button1Mask, true}, {140, 100, Button1Mask, true}});
  const double ry[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
  expectRotation(matrix(GL_MODELVIEW_MATRIX), ry, "right");
  EXPECT_EQ(sh->ext->lastAction, 0);
}

TEST_F(DragTest, ShiftKeepsTheRotationCtrlEndsIt) {
  struct Case {
    unsigned second;  // modifiers of the second sample
    double angle;     // the turn about x when the loop ended
    size_t used;      // samples the loop took
  } cases[] = {
      {0, 0.75, 3},
      {ShiftMask, 0.75, 3},     // (Shift)-Left: the same action, complemented
      {ControlMask, 0.25, 2},   // (Shift)-Ctrl-Left: translation ends the loop
  };
  for (const Case& c : cases) {
    loadView(1);
    drag(1, 0, 100, 100,
         {{100, 90, Button1Mask, true}, {100, 80, Button1Mask | c.second, true},
          {100, 70, Button1Mask, true}});
    const double ca = std::cos(c.angle), sa = std::sin(c.angle);
    const double rx[9] = {1, 0, 0, 0, ca, -sa, 0, sa, ca};
    expectRotation(matrix(GL_MODELVIEW_MATRIX), rx, "shift/ctrl");
    EXPECT_EQ(nextSample, c.used) << c.second;
  }
}

TEST_F(DragTest, TopStripTurnsAboutTheViewingAxis) {
  loadView(1);
  // 24 pixels to the right in the top band: 2 x 24 / 240 radians, the
  // picture turning clockwise.
  drag(1, 0, 160, 5, {{172, 5, Button1Mask, true}, {184, 6, Button1Mask, true}});
  EXPECT_EQ(sh->ext->lastAction, 6);
  const double c = std::cos(-0.2), s = std::sin(-0.2);
  const double rz[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
  expectRotation(matrix(GL_MODELVIEW_MATRIX), rz, "top strip");
}

TEST_F(DragTest, ALostPointerEndsTheLoop) {
  loadView(1);
  drag(1, 0, 100, 100, {{100, 90, Button1Mask, true}, {0, 0, 0, false}, {100, 50, Button1Mask, true}});
  EXPECT_EQ(nextSample, 2u);
  const double c = std::cos(0.25), s = std::sin(0.25);
  const double rx[9] = {1, 0, 0, 0, c, -s, 0, s, c};
  expectRotation(matrix(GL_MODELVIEW_MATRIX), rx, "lost");
}

TEST_F(DragTest, ZoomStepsUndoEachOtherExactly) {
  loadView(1);
  const std::vector<double> before = matrix(GL_PROJECTION_MATRIX);
  vkZoomIn(0, 0);
  std::vector<double> in = matrix(GL_PROJECTION_MATRIX);
  EXPECT_FLOAT_EQ(in[0], static_cast<float>(1 / 1.05));
  EXPECT_FLOAT_EQ(in[5], static_cast<float>(1 / 1.05));
  EXPECT_EQ(in[10], before[10]);
  vkZoomOut(0, 0);
  EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), before);
  // A zoom drag in the left margin: down by 30 pixels, back up by 30.
  drag(1, 0, 10, 120, {{10, 130, Button1Mask, true}, {10, 150, Button1Mask, true},
                       {10, 140, Button1Mask, true}, {10, 120, Button1Mask, true}});
  EXPECT_EQ(sh->ext->lastAction, 7);
  std::vector<double> after = matrix(GL_PROJECTION_MATRIX);
  EXPECT_FLOAT_EQ(after[0], 1);
  EXPECT_FLOAT_EQ(after[5], 1);
  // The rear plane: only the z column scales, and the model follows.
  loadView(1);
  int y = 10, py = 0;
  vkZoomX(&y, &py, 0, 1);
  std::vector<double> p = matrix(GL_PROJECTION_MATRIX), m = matrix(GL_MODELVIEW_MATRIX);
  EXPECT_FLOAT_EQ(p[0], 1);
  EXPECT_FLOAT_EQ(p[10], 1.05f);
  EXPECT_FLOAT_EQ(m[14], static_cast<float>(0.05 / 1.05));
  EXPECT_DOUBLE_EQ(sh->ext->clipShift, 0.05 / 1.05);
  EXPECT_EQ(py, 10);
}

TEST_F(DragTest, ClippingStepsMoveTheStaticAndTheUserPlane) {
  int type = 0;
  auto* plane = static_cast<S_VADBAY*>(fnimnaValue("GRAPHICS.clippingPlane", &type));
  ASSERT_EQ(type, WD_RARRAY);
  ASSERT_GE(plane->size, 4);
  struct Case {
    double normal[3];
    int clipStatic;
    int planeA, planeB, userPlane;
    double offsetGrowth;  // of the fourth value, for a step of +10
  } cases[] = {
      {{0, 0, 1}, 1, 0, 1, 0, 2 * (1 / 1.05 - 1)},  // rear plane, static clipping
      {{0, 0, 1}, 0, 0, 1, 0, 0},                   // not static
      {{0, 0, 0}, 1, 0, 1, 0, 0},                   // no plane
      {{0, 1, 0}, 1, 1, 0, 0, 0},                   // the front plane alone
      {{0, 1, 0}, 1, 1, 0, 1, 0.5},                 // a user plane takes the front steps
  };
  for (const Case& c : cases) {
    loadView(1);
    for (int k = 0; k < 3; k++) plane->pt[k] = c.normal[k];
    plane->pt[3] = 0.25;
    setLogical("GRAPHICS.clipStatic", c.clipStatic);
    // The frame the step redraws sees no switch of clipStatic, which would
    // move the plane by itself.
    double unused[4] = {0, 0, 1, 0}, identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    gfClipPlaneStep(unused, c.clipStatic, identity);
    sh->ext->userPlane = static_cast<unsigned char>(c.userPlane);
    int y = 10, py = 0;
    vkZoomX(&y, &py, c.planeA, c.planeB);
    EXPECT_NEAR(plane->pt[3], 0.25 + c.offsetGrowth, 1e-12) << c.clipStatic << c.planeA << c.userPlane;
    // A user plane leaves the projection as it was.
    if (c.userPlane) {
      EXPECT_EQ(matrix(GL_PROJECTION_MATRIX)[10], 1);
    }
  }
  sh->ext->userPlane = 0;
  setLogical("GRAPHICS.clipStatic", 1);
}

TEST_F(DragTest, RotationTurnsAboutTheCentreTheClippingMoved) {
  loadView(0.5);
  int y = 20, py = 0;
  vkZoomX(&y, &py, 1, 0);  // front plane: z = 0.9, the model shifts in z
  const double t = sh->ext->clipShift;
  ASSERT_NE(t, 0);
  std::vector<double> m = matrix(GL_MODELVIEW_MATRIX);
  // The model point that the shift moved to the eye point (0, 0, t).
  const double q[3] = {0, 0, (t - m[14]) / m[10]};
  vkRotateDxDy(0, 0.4, 0.3);
  m = matrix(GL_MODELVIEW_MATRIX);
  for (int r = 0; r < 3; r++) {
    const double e = m[r] * q[0] + m[4 + r] * q[1] + m[8 + r] * q[2] + m[12 + r];
    EXPECT_NEAR(e, r == 2 ? t : 0, 1e-6) << r;
  }
  // With the centre following the clipping the turn is about the origin.
  setLogical("GRAPHICS.centerFollowsClipping", 1);
  vkRotateDxDy(0, 0.4, 0.3);
  m = matrix(GL_MODELVIEW_MATRIX);
  const double e = m[2] * q[0] + m[6] * q[1] + m[10] * q[2] + m[14];
  EXPECT_GT(std::fabs(e - t), 1e-3);
  setLogical("GRAPHICS.centerFollowsClipping", 0);
}

TEST_F(DragTest, ContinuousRotationFollowsTheOffsetFromTheCentre) {
  setPreference("GRAPHICS.mode", 5);
  loadView(1);
  drag(1, 0, 160, 120, {{160, 120, Button1Mask, true}, {160, 120, Button1Mask, true}});
  EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), std::vector<double>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  // 100 pixels right of the centre, twice: 2 x 0.5 x 100 / 200 about y.
  drag(1, 0, 160, 120, {{260, 120, Button1Mask, true}, {260, 120, Button1Mask, true}});
  const double c = std::cos(0.5), s = std::sin(0.5);
  const double ry[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
  expectRotation(matrix(GL_MODELVIEW_MATRIX), ry, "continuous");
  setPreference("GRAPHICS.mode", 0);
}

TEST_F(DragTest, MiddleDragTranslatesInTheScreenPlane) {
  loadView(1);
  // 32 pixels right and 24 up: 2 x 32 / 320 and 2 x 24 / 240.
  drag(2, 0, 100, 100, {{116, 90, Button2Mask, true}, {132, 76, Button2Mask, true}});
  std::vector<double> m = matrix(GL_MODELVIEW_MATRIX);
  EXPECT_NEAR(m[12], 0.2, 1e-7);
  EXPECT_NEAR(m[13], 0.2, 1e-7);
  EXPECT_EQ(m[14], 0);
  EXPECT_EQ(sh->ext->lastAction, 1);
}

TEST_F(DragTest, RightDragSelectsARectangleIntoAsGraph) {
  loadView(0.25);
  std::vector<S_AT*> a = atoms(2);
  place(a[0], 0, 0, 0);  // the window centre
  place(a[1], 2, 0, 0);  // 80 pixels to the right
  setPreference("GRAPHICS.selectionLevel", 3);
  setPreference("GRAPHICS.selectionMode", 0);
  EXPECT_TRUE(drag(3, 0, 150, 110, {{160, 120, Button3Mask, true}, {170, 130, Button3Mask, true}}));
  EXPECT_TRUE(inGraph(a[0]));
  EXPECT_FALSE(inGraph(a[1]));
  // A box under 2 pixels selects nothing.
  a[0]->selMask &= ~slotBit(6);
  EXPECT_FALSE(drag(3, 0, 160, 120, {{161, 120, Button3Mask, true}}));
  EXPECT_FALSE(inGraph(a[0]));
}

TEST_F(DragTest, LassoKeepsGoingWhenItsBufferCannotGrow) {
  loadView(0.25);
  std::vector<S_AT*> a = atoms(2);
  place(a[0], 0, 0, 0);    // the window centre, inside the outline
  // Inside the box of all the points but beyond the chord that closes the
  // points stored before the failure: (187.5, 72.4) from the top.
  place(a[1], 0.6875, 1.19, 0);
  setPreference("GRAPHICS.selectionLevel", 3);
  setPreference("GRAPHICS.selectionMode", 0);
  vkPickAtom(0, 0, nullptr, 0, nullptr);  // the feedback buffer exists first
  // 100 points round the centre, at radii 40 and 70 by turns (no three in
  // a line): 200 ints, more than the first 128.
  std::vector<Sample> circle;
  for (int i = 1; i <= 100; i++) {
    const double t = 2 * M_PI * i / 100, r = i % 2 ? 40 : 70;
    circle.push_back({160 + static_cast<int>(std::lround(r * std::cos(t))),
                      120 + static_cast<int>(std::lround(r * std::sin(t))),
                      Button3Mask | ControlMask, true});
  }
  vkAllocFailAfter(2);  // the buffer is made, its growth fails
  std::string e = testshell::errorsOf([&] { EXPECT_TRUE(drag(3, ControlMask, 220, 120, circle)); });
  vkAllocFailAfter(0);
  e += testshell::drain(err);
  EXPECT_EQ(sh->ext->lastAction, 12);
  EXPECT_EQ(nextSample, circle.size());  // the loop went on to the release
  EXPECT_NE(e.find("NO MORE MEMORY"), std::string::npos) << e;
  EXPECT_NE(e.find("poly"), std::string::npos) << e;
  EXPECT_TRUE(sh->noMemory);
  // The points stored before the failure still outline the selection (the
  // box alone would take the second atom).
  EXPECT_TRUE(inGraph(a[0]));
  EXPECT_FALSE(inGraph(a[1]));
  sh->noMemory = 0;
}

TEST_F(DragTest, ConnectedDragMovesTheMoleculeAndFitsItsMotion) {
  loadView(1);
  std::vector<S_AT*> a = atoms(1);
  place(a[0], 0, 1, 0);
  // The molecule and its object are connected, as connecting marks them.
  a[0]->re->ml->selMask |= slotBit(2);
  a[0]->re->ml->ob->selMask |= slotBit(2);
  vxConnect = 1;
  for (double& v : LastSuperMatrix) v = -7;
  drag(1, 0, 100, 100, {{100, 80, Button1Mask, true}, {100, 60, Button1Mask, true}});
  // The view stays; the atom turned by one radian about x (the centre is 0).
  EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), std::vector<double>({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  const double c = std::cos(1.0), s = std::sin(1.0);
  EXPECT_NEAR(a[0]->y, c, 1e-9);
  EXPECT_NEAR(a[0]->z, s, 1e-9);
  // The fitted motion, row by row, with element 15 written.
  const double rx[16] = {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; i++) EXPECT_NEAR(LastSuperMatrix[i], rx[i], 1e-9) << i;
  EXPECT_EQ(LastSuperMatrix[15], 1);
  // The Shift variant moves the view instead.
  drag(1, 0, 100, 100, {{100, 80, Button1Mask | ShiftMask, true}});
  EXPECT_NEAR(a[0]->y, c, 1e-9);
  EXPECT_NE(matrix(GL_MODELVIEW_MATRIX)[5], 1);
}

}  // namespace rotate_gui_test
