// Centring in a real GL context: the center command on shown atoms (the
// box's middle and half-diagonal plus margin, only, a sphere argument,
// selections and hydrogens), the warning with nothing shown, the static
// fit in view-aligned coordinates, the clipping plane from the view, and
// unclipping around the centre.
#include <gtest/gtest.h>

#include "tests/graphics/render/glfixture.h"

#include <cmath>
#include <string>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/undo.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/center.h"
#include "graphics/render/lights.h"
#include "graphics/render/redraw.h"

namespace center_gui_test {

class CenterTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
    setLogical("l_info", 0);
    testshell::drain(err);
  }
  void TearDown() override {
    vxOffScreen = 0;
    GlTest::TearDown();
  }
  // Runs command text through the command loop; what it reported.
  std::string run(const char* text) {
    EXPECT_EQ(oecmbf(msncpy(text, -1), 0), 1);
    testing::internal::CaptureStderr();
    vkEnterLoop(0);
    std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
    testshell::drain(out);
    while (sh->inputDepth > 0) czcmfi();
    return e;
  }
  static const float* centre() { return sh->ext->centre; }
  static float size() { return sh->ext->size; }
  // Three shown atoms spanning x 0..4 and y 0..2.
  std::vector<S_AT*> triangle() {
    std::vector<S_AT*> a = atoms(3);
    place(a[0], 0, 0, 0);
    place(a[1], 4, 0, 0);
    place(a[2], 0, 2, 0);
    return a;
  }
};

TEST_F(CenterTest, NothingShownWarnsExceptOffScreen) {
  EXPECT_NE(run("center\n").find(" Warning> [443] nothing is displayed"), std::string::npos);
  std::vector<S_AT*> a = atoms(2);
  for (S_AT* at : a) at->dsw[0] = 0;
  EXPECT_NE(run("center\n").find("[443]"), std::string::npos);
  vxOffScreen = 1;
  EXPECT_EQ(run("center\n"), "");
}

TEST_F(CenterTest, CentresAndZoomsOnTheShownAtoms) {
  triangle();
  EXPECT_EQ(run("center\n"), "");
  EXPECT_FLOAT_EQ(centre()[0], 2);
  EXPECT_FLOAT_EQ(centre()[1], 1);
  EXPECT_FLOAT_EQ(centre()[2], 0);
  EXPECT_NEAR(size(), std::sqrt(5.0) + 2, 1e-5);
  double sx = 0, sy = 0;
  gfProjectionScale(1.0 / size(), glfixture::kWidth, glfixture::kHeight, &sx, &sy);
  std::vector<double> P = matrix(GL_PROJECTION_MATRIX);
  EXPECT_NEAR(P[0], sx, 1e-6);
  EXPECT_NEAR(P[5], sy, 1e-6);
  // The view before the change is on the undo stack.
  EXPECT_EQ(Undo(cm_command, 1), cm_view);
  // The centre lands at the middle of the window.
  std::vector<double> M = matrix(GL_MODELVIEW_MATRIX);
  EXPECT_NEAR(M[0] * 2 + M[4] * 1 + M[12], 0, 1e-6);
  EXPECT_NEAR(M[1] * 2 + M[5] * 1 + M[13], 0, 1e-6);
}

TEST_F(CenterTest, OnlyMovesAndMarginPads) {
  triangle();
  std::vector<double> before = matrix(GL_PROJECTION_MATRIX);
  EXPECT_EQ(run("center only\n"), "");
  EXPECT_FLOAT_EQ(centre()[0], 2);
  EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), before);
  EXPECT_EQ(run("center margin=0.5\n"), "");
  EXPECT_NEAR(size(), std::sqrt(5.0) + 0.5, 1e-5);
}

TEST_F(CenterTest, SphereArgumentReplacesTheBox) {
  triangle();
  EXPECT_EQ(run("center {10.,20.,30.,5.}\n"), "");
  EXPECT_FLOAT_EQ(centre()[0], 10);
  EXPECT_FLOAT_EQ(centre()[1], 20);
  EXPECT_FLOAT_EQ(centre()[2], 30);
  EXPECT_NEAR(size(), std::sqrt(75.0) + 2, 1e-4);
}

TEST_F(CenterTest, SelectionsAndHydrogens) {
  std::string text = glfixture::atomLine(1, "c", "ala", 1) + glfixture::atomLine(2, "h", "ala", 1) +
                     glfixture::atomLine(3, "h1", "hoh", 2);
  std::vector<S_AT*> a = readPdb(text);
  ASSERT_EQ(a.size(), 3u);
  place(a[0], 0, 0, 0);
  place(a[1], 6, 0, 0);
  place(a[2], 0, 8, 0);
  for (S_AT* at : a) at->dsw[0] = 1;
  a[2]->re->labelAtom = a[2];
  ASSERT_LT(atomCode(a[1]), 50) << "h is a hydrogen code";
  // Everything shown: the hydrogen of residue 1 is skipped, the residue
  // made only of a hydrogen is measured by its representative atom when
  // it has a residue representation.
  a[2]->re->dsw[0] = 0x10000;
  clgfsz(0);
  const float* b = sh->ext->bbox;
  EXPECT_FLOAT_EQ(b[3], 0);
  EXPECT_FLOAT_EQ(b[4], 8);
  a[2]->re->dsw[0] = 0;
  clgfsz(0);
  EXPECT_FLOAT_EQ(b[4], 0);
  // An atom-level selection of the hydrogens measures them.
  EXPECT_EQ(run("center a_t.*/*/h*\n"), "");
  EXPECT_FLOAT_EQ(centre()[0], 3);
  EXPECT_FLOAT_EQ(centre()[1], 4);
  // The same atoms given by their residues: hydrogens are skipped and
  // the lone-hydrogen residue counts by its representative atom.
  EXPECT_EQ(run("center a_t.*/2\n"), "");
  EXPECT_FLOAT_EQ(centre()[0], 0);
  EXPECT_FLOAT_EQ(centre()[1], 8);
}

TEST_F(CenterTest, StaticFitsTheViewAlignedBox) {
  std::vector<S_AT*> a = triangle();
  place(a[2], 0, 2, 6);
  // Turned 90 degrees about y: model z runs along the screen's x.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotated(90, 0, 1, 0);
  EXPECT_EQ(run("center static margin=0\n"), "");
  // The middle of the box, in model coordinates whatever the turn.
  EXPECT_NEAR(centre()[0], 2, 1e-5);
  EXPECT_NEAR(centre()[1], 1, 1e-5);
  EXPECT_NEAR(centre()[2], 3, 1e-5);
  // View-aligned half-extents: 3 (model z) across, 1 (model y) up, 2 deep;
  // the size fits the wider one to the 320 x 240 window.
  EXPECT_NEAR(size(), std::max(3.0 / 320, 1.0 / 240) * 240, 1e-5);
  EXPECT_EQ(ndsgfat, 3);
  // centerStatic keeps the zoom with flags bit 22.
  std::vector<double> P = matrix(GL_PROJECTION_MATRIX);
  place(a[1], 40, 0, 0);
  EXPECT_EQ(centerStatic(0, 1ULL << 22, 2), 1);
  EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), P);
  EXPECT_NEAR(centre()[0], 20, 1e-4);
}

TEST_F(CenterTest, ClippingPlaneFromTheView) {
  triangle();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glScaled(0.5, 0.5, 0.25);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(1, 2, 3);
  int n = 0;
  double* plane = gfRealArray("GRAPHICS.clippingPlane", &n);
  ASSERT_EQ(n, 4);
  struct Case {
    const char* command;
    int clipStatic;
    double expected[4];
  } cases[] = {
      {"center plane foreground\n", 1, {0, 0, 1, 1.95 / 0.25}},
      {"center plane background\n", 1, {0, 0, 1, 0.050000000000000044 / 0.25}},
      {"center plane\n", 1, {0, 0, 1, 1 / 0.25}},
      {"center plane\n", 0, {0, 0, 1, 3}},  // the modelview's third row
  };
  for (const Case& c : cases) {
    setLogical("GRAPHICS.clipStatic", c.clipStatic);
    vkRedraw(1);  // the frame's own turn of the plane after the switch
    EXPECT_EQ(run(c.command), "") << c.command;
    for (int i = 0; i < 4; i++) EXPECT_NEAR(plane[i], c.expected[i], 1e-9) << c.command << i;
  }
}

TEST_F(CenterTest, UnclipSpansTheShownItemsAroundTheCentre) {
  triangle();
  sh->ext->centre[0] = 1;
  sh->ext->centre[1] = 1;
  sh->ext->centre[2] = 0;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(0, 0, -5);
  unClip();
  // The centre does not move: the farther box side on each axis, 3 and 1.
  const double s = std::sqrt(9.0 + 1.0) + 2;
  EXPECT_NEAR(size(), s, 1e-5);
  std::vector<double> P = matrix(GL_PROJECTION_MATRIX);
  EXPECT_NEAR(P[10], 1 / s, 1e-6);
  EXPECT_NEAR(P[14], 5 / s, 1e-6);  // -zc / size with zc = -5
  EXPECT_FLOAT_EQ(centre()[0], 1);
}

}  // namespace center_gui_test
