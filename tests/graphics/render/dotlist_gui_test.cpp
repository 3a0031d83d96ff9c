// The dot surfaces in a real GL context: the display surface command on one
// atom draws its dots in its surface colour, out to a ring of radius
// r + GRAPHICS.surfaceProbeRadius around the atom's projected centre and
// nowhere beyond, in light yellow while it is selected under the colour
// selection style; undisplay surface gives the picture without it back. The GL
// calls make nothing without a started window.
#include <gtest/gtest.h>

#include "tests/graphics/render/glviewer.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/forcefield/energy/vdw.h"
#include "engine/forcefield/surface/dotsurface_services.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/util/vkalloc.h"
#include "graphics/render/redraw.h"

namespace dotlist_gui_test {

using glviewer::Rgb;
using glviewer::ViewerTest;

bool run(const std::string& command) { return oecmbf(msncpy(command.c_str(), -1), 0) && vkEnterLoop(0); }

// Window coordinates of p under the frame's matrices: the projection left
// loaded and the model view the frame compiled into list 11.
void project(const double p[3], int width, int height, double out[2]) {
  double P[16], M[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glCallList(11);
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  glPopMatrix();
  double e[4], c[4];
  for (int i = 0; i < 4; i++) e[i] = M[i] * p[0] + M[4 + i] * p[1] + M[8 + i] * p[2] + M[12 + i];
  for (int i = 0; i < 4; i++) c[i] = P[i] * e[0] + P[4 + i] * e[1] + P[8 + i] * e[2] + P[12 + i] * e[3];
  out[0] = (c[0] / c[3] + 1) / 2 * width;
  out[1] = (c[1] / c[3] + 1) / 2 * height;
}

class DotListTest : public ViewerTest {
protected:
  void SetUp() override {
    ViewerTest::SetUp();
    if (HasFatalFailure()) return;
    setSettingLogical("l_info", 0);
    setSettingLogical("l_antiAlias", 0);
    const std::string file = home + "/one.pdb";
    // The outer two widen the view that center makes; only the first is
    // displayed later.
    std::ofstream(file) << "ATOM      1  C   ALA A   1       0.000   0.000   0.000  1.00  0.00\n"
                           "ATOM      2  C   ALA A   2      12.000   0.000   0.000  1.00  0.00\n"
                           "ATOM      3  C   ALA A   3     -12.000   0.000   0.000  1.00  0.00\n";
    ASSERT_TRUE(run("read pdb \"" + file + "\"\n")) << written();
    ASSERT_NE(sh->cuob, nullptr);
    atom = obFirstAtom(sh->cuob);
    ASSERT_NE(atom, nullptr);
    ASSERT_TRUE(atom->code && atom->code->vdwType > 0);
    ASSERT_TRUE(run("display a_one.\ncenter\nundisplay\n")) << written();
    vkFog(0);  // no depth cue: every dot in its colour
  }
  // The window after a redraw, bottom row first; the atom's projected
  // centre and the dot sphere's radius in pixels with it.
  std::vector<Rgb> redrawn(double centre[2], double* radius) {
    EXPECT_EQ(vkRedraw(1), 1);
    glXWaitGL();
    XSync(viewer->display(), False);
    const int w = viewer->width(), h = viewer->height();
    const double c[3] = {atom->x, atom->y, atom->z};
    const double R = sh->vwty[atom->code->vdwType].rvw + settingReal("GRAPHICS.surfaceProbeRadius", 0);
    double edge[2];
    const double side[3] = {atom->x + R, atom->y, atom->z};
    project(c, w, h, centre);
    project(side, w, h, edge);
    *radius = std::hypot(edge[0] - centre[0], edge[1] - centre[1]);
    std::vector<Rgb> p(static_cast<size_t>(w) * h, Rgb{-1, -1, -1});
    XImage* image = XGetImage(viewer->display(), sh->ext->mainWindow.window, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!image) return p;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const unsigned long v = XGetPixel(image, x, h - 1 - y);
        p[static_cast<size_t>(y) * w + x] = {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                                             static_cast<int>(v & 0xff)};
      }
    XDestroyImage(image);
    return p;
  }
  S_AT* atom = nullptr;
};

TEST_F(DotListTest, OneAtomShowsARingOfDotsThatUndisplayRemoves) {
  double centre[2], radius = 0;
  const std::vector<Rgb> empty = redrawn(centre, &radius);
  auto same = [](const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
  ASSERT_TRUE(run("display surface a_one.a/1/c green\n")) << written();
  EXPECT_EQ(atom->surfaceColor, vkfnkr("green"));
  const std::vector<Rgb> px = redrawn(centre, &radius);
  ASSERT_GT(radius, 20) << "the atom fills too little of the window to tell a ring";
  const int w = viewer->width(), h = viewer->height();
  ASSERT_LT(centre[0] + radius, w);
  ASSERT_LT(centre[1] + radius, h);
  int dots = 0, outside = 0, notGreen = 0, ring[4] = {0, 0, 0, 0};
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const Rgb& p = px[i];
      if (same(p, empty[i])) continue;
      dots++;
      notGreen += !(p.g == 255 && p.r == 0 && p.b == 0);
      const double dx = x + 0.5 - centre[0], dy = y + 0.5 - centre[1], d = std::hypot(dx, dy);
      // a dot is a few pixels wide
      if (d > radius + 3) outside++;
      if (d > 0.9 * radius && d <= radius + 3) ring[(dx >= 0) + 2 * (dy >= 0)]++;
    }
  EXPECT_GT(dots, 200);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(notGreen, 0);
  for (int q = 0; q < 4; q++) EXPECT_GT(ring[q], 20) << q;
  // Selected under the colour selection style the dots are light yellow.
  ASSERT_TRUE(run("as_graph = a_one.a/1/c\nGRAPHICS.selectionStyle = \"color\"\n")) << written();
  const std::vector<Rgb> picked = redrawn(centre, &radius);
  int yellow = 0, changed = 0;
  for (size_t i = 0; i < picked.size(); i++) {
    if (same(picked[i], empty[i])) continue;
    changed++;
    yellow += picked[i].r == 255 && picked[i].g == 255 && picked[i].b == 128;
  }
  EXPECT_GT(changed, 200);
  EXPECT_EQ(yellow, changed);
  ASSERT_TRUE(run("GRAPHICS.selectionStyle = \"cross\"\nas_graph = a_one.a/1/c & !a_one.\n")) << written();
  // The list is the atom's entry: 91 + 0.
  ASSERT_NE(sh->ext->dotBalls, nullptr);
  EXPECT_EQ(sh->ext->dotBalls[0], atom);
  EXPECT_TRUE(glIsList(91));
  ASSERT_TRUE(run("undisplay surface\n")) << written();
  EXPECT_EQ(sh->ext->nDotBalls, 0);
  const std::vector<Rgb> after = redrawn(centre, &radius);
  int left = 0;
  for (size_t i = 0; i < after.size(); i++) left += !same(after[i], empty[i]);
  EXPECT_EQ(left, 0);
}

// Without a started window the GL calls compile nothing and raise no GL
// error; a list made before stays as it was.
TEST_F(DotListTest, NoGraphicsMakesNoList) {
  ASSERT_NE(dotListSink, nullptr);
  while (glGetError() != GL_NO_ERROR) {
  }
  glNewList(91, GL_COMPILE);
  glEndList();
  sh->graphicsActive = 0;
  const double q[3] = {0, 0, 0};
  dotListSink->open(91, 3);
  dotListSink->vertex(q);
  dotListSink->close(2);
  dotListSink->open(92, 3);
  dotListSink->vertex(q);
  dotListSink->close(2);
  sh->graphicsActive = 1;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(glIsList(91));
  EXPECT_FALSE(glIsList(92));
}

}  // namespace dotlist_gui_test
