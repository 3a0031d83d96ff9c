// Solid shapes drawn in a real context: a shape drawn through the
// recorder covers its outline, and the CPU placement gives the image of
// the GL matrix placement.
#include <gtest/gtest.h>

#include "tests/graphics/render/glviewer.h"

#include <vector>

#include "graphics/render/solids.h"

namespace solids_gui_test {

using glviewer::ViewerTest;

const float kYellow[4] = {1, 1, 0, 1};

// Draws one shape in unlit yellow on black, flat projection, and reads it.
std::vector<unsigned char> drawn(glviewer::Viewer* v, void (*shape)(long flags), long flags) {
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-2, 2, -1.5, 1.5, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor4fv(kYellow);  // with the lighting off the sphere takes it
  shape(flags);
  std::vector<unsigned char> pixels = v->read();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  return pixels;
}

TEST_F(ViewerTest, CylinderCoversItsOutlineWithEitherPlacement) {
  struct Case {
    const char* what;
    void (*shape)(long);
  } cases[] = {
      // along x through (0.5, 0): spans x -0.5 .. 1.5, y -0.5 .. 0.5
      {"cylinder",
       [](long f) { drawCylinder3d(kYellow, 5, nullptr, f | PLACE_UNLIT, 0.5, 2, {0.5, 0, 0}, {1, 0, 0}); }},
      {"sphere", [](long f) { drawEllipsoid3d(kYellow, 5, nullptr, f, 0.5, 0.5, {0.5, 0, 0}, {1, 0, 0}); }},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> gl = drawn(viewer, c.shape, 0);
    std::vector<unsigned char> cpu = drawn(viewer, c.shape, PLACE_CPU);
    // 320 x 240 pixels over 4 x 3 units: 80 pixels a unit, (0, 0) at (160, 120)
    glviewer::Rgb inside = viewer->at(gl, 160 + 40, 120 + 10);
    glviewer::Rgb outside = viewer->at(gl, 160 - 80, 120 + 60);
    EXPECT_GT(inside.r + inside.g, 400) << c.what;
    EXPECT_EQ(inside.b, 0) << c.what;
    EXPECT_EQ(outside.r + outside.g + outside.b, 0) << c.what;
    int differ = 0;
    for (size_t k = 0; k < gl.size(); k += 3)
      if (gl[k] != cpu[k] || gl[k + 1] != cpu[k + 1]) differ++;
    EXPECT_LT(differ, 40) << c.what << ": the two placements differ in " << differ << " pixels";
  }
}

}  // namespace solids_gui_test
