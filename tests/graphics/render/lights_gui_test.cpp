// Lights, fog and projection in a real GL context: the light vectors as GL
// holds them, the fog switch and distances, perspective, the projection
// scale of the window and stereo layouts, eye-space translation, rotation
// about a centre, the flat matrix, the view record and resizing.
#include <gtest/gtest.h>

#include "tests/graphics/render/glviewer.h"

#include <cmath>

#include "graphics/render/lights.h"
#include "graphics/render/redraw.h"

namespace lights_gui_test {

using glviewer::ViewerTest;

void light(GLenum l, GLenum what, float* v) { glGetLightfv(l, what, v); }

void expectRgb(const float* v, float r, float g, float b, const char* what) {
  EXPECT_NEAR(v[0], r, 1e-6) << what;
  EXPECT_NEAR(v[1], g, 1e-6) << what;
  EXPECT_NEAR(v[2], b, 1e-6) << what;
}

void projection(double* P) { glGetDoublev(GL_PROJECTION_MATRIX, P); }
void modelview(double* M) { glGetDoublev(GL_MODELVIEW_MATRIX, M); }

TEST_F(ViewerTest, SetLightLevelsAndNames) {
  // Start: the settings' grey light (ambient 0.3, diffuse 0.65, specular 0.4).
  float v[4];
  light(GL_LIGHT0, GL_AMBIENT, v);
  expectRgb(v, 0.3f, 0.3f, 0.3f, "ambient from the settings");
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));

  struct Case {
    const char* name;
    double value;
    float ambient, diffuse, specular;
  } cases[] = {
      {nullptr, 50, 0.5f, 0.45f, 0.3f},   // a percentage for all three
      {nullptr, 0.2, 0.2f, 0.54f, 0.36f}, // at most 1: the level itself
      {"diffuse", 0.7, 0.2f, 0.7f, 0.36f},
      {"Diffuse", 0.9, 0.2f, 0.7f, 0.36f},  // names are compared exactly
      {"ambient", 30, 0.3f, 0.7f, 0.36f},
      {"specular", 100, 0.3f, 0.7f, 1.0f},
      {nullptr, 150, 0.3f, 0.7f, 1.0f},   // above 100: nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vkSetLight(c.name, c.value), 1);
    std::string what = std::string(c.name ? c.name : "null") + " " + std::to_string(c.value);
    expectRgb(gfLights.ambient, c.ambient, c.ambient, c.ambient, what.c_str());
    expectRgb(gfLights.diffuse, c.diffuse, c.diffuse, c.diffuse, what.c_str());
    expectRgb(gfLights.specular, c.specular, c.specular, c.specular, what.c_str());
    light(GL_LIGHT0, GL_DIFFUSE, v);
    expectRgb(v, c.diffuse, c.diffuse, c.diffuse, what.c_str());
    // The dim light of the shadowed pass follows at a fifth.
    light(GL_LIGHT1, GL_DIFFUSE, v);
    expectRgb(v, 0.2f * c.diffuse, 0.2f * c.diffuse, 0.2f * c.diffuse, what.c_str());
  }
}

TEST_F(ViewerTest, OwnLightOfAnObjectAndItsRestore) {
  float v[4];
  // The position is given in eye coordinates: moving the modelview does
  // not move the light.
  glMatrixMode(GL_MODELVIEW);
  glTranslated(5, 5, 5);
  vkSetLight(nullptr, -1);
  light(GL_LIGHT0, GL_POSITION, v);
  EXPECT_FLOAT_EQ(v[0], -1);
  EXPECT_FLOAT_EQ(v[1], -2);
  EXPECT_FLOAT_EQ(v[2], 2);
  EXPECT_FLOAT_EQ(v[3], 0);

  vkSetLight(nullptr, -2);
  light(GL_LIGHT0, GL_AMBIENT, v);
  expectRgb(v, 0.7f, 0.7f, 0.7f, "ambient + 0.4");
  light(GL_LIGHT0, GL_DIFFUSE, v);
  expectRgb(v, 0.25f, 0.25f, 0.25f, "diffuse - 0.4");
  light(GL_LIGHT0, GL_SPECULAR, v);
  expectRgb(v, 0.2f, 0.2f, 0.2f, "specular - 0.2");
  vkSetLight(nullptr, -3);
  light(GL_LIGHT0, GL_AMBIENT, v);
  expectRgb(v, 0.3f, 0.3f, 0.3f, "restored");

  // The transparency lights read GRAPHICS.transparency (0.4, 1).
  light(GL_LIGHT2, GL_AMBIENT, v);
  expectRgb(v, 0.12f, 0.12f, 0.12f, "light 2 ambient 0.3 t");
  light(GL_LIGHT2, GL_SPECULAR, v);
  expectRgb(v, 0.4f, 0.4f, 0.4f, "light 2 specular t");
  light(GL_LIGHT3, GL_DIFFUSE, v);
  expectRgb(v, 0.65f, 0.65f, 0.65f, "light 3: u = 1 times diffuse");
  light(GL_LIGHT4, GL_DIFFUSE, v);
  expectRgb(v, 1, 1, 1, "accent light");
  float shine = 0;
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shine);
  EXPECT_FLOAT_EQ(shine, 128);
}

TEST_F(ViewerTest, FogSwitchKeepsTheMagnitudeAndTheLastSign) {
  ASSERT_TRUE(vxFog);
  ASSERT_TRUE(glIsEnabled(GL_FOG));
  auto* fog = glviewer::setting<S_VADB>("fogStart", WD_REAL);
  ASSERT_NE(fog, nullptr);
  EXPECT_DOUBLE_EQ(fog->value, 0.3);
  struct Step {
    int on;
    double expected;
  } steps[] = {{0, -0.3}, {0, -0.3}, {1, 0.3}, {1, 0.3}, {0, -0.3}, {1, 0.3}};
  for (const Step& s : steps) {
    vkFog(s.on);
    EXPECT_DOUBLE_EQ(fog->value, s.expected) << s.on;
    EXPECT_EQ(glIsEnabled(GL_FOG) != 0, s.on != 0);
    EXPECT_EQ(vxFog, s.on);
  }
  // The distances follow the projection: start (2 - 2 |fogStart|) / P[10].
  double P[16];
  projection(P);
  float start = 0, end = 1;
  gfSetFogDistances();
  glGetFloatv(GL_FOG_START, &start);
  glGetFloatv(GL_FOG_END, &end);
  EXPECT_FLOAT_EQ(start, static_cast<float>((2 - 2 * 0.3) / P[10]));
  EXPECT_FLOAT_EQ(end, 0);
}

TEST_F(ViewerTest, FogOffAtStartWhenFogStartIsZero) {
  viewer->close();
  vxFog = 1;
  setSettingReal("fogStart", 0);
  glviewer::Viewer second(200, 200);
  ASSERT_TRUE(second.open());
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_EQ(vxFog, 0);
  // A square window: no aspect scale in the first projection.
  double P[16];
  projection(P);
  EXPECT_DOUBLE_EQ(P[0], 1);
  EXPECT_DOUBLE_EQ(P[5], 1);
}

TEST_F(ViewerTest, PerspectiveIsAddedOnceAndRemovedExactly) {
  double P0[16], P[16];
  mkgfct(1, 0);
  projection(P0);
  vkPerspective(1);
  vkPerspective(1);
  projection(P);
  EXPECT_DOUBLE_EQ(P[11], P0[11] + 0.25 * P0[10]);
  EXPECT_DOUBLE_EQ(P[15], P0[15] + 0.25 * P0[14]);
  EXPECT_EQ(vxPerspect, 1);
  vkPerspective(0);
  projection(P);
  for (int i = 0; i < 16; i++) EXPECT_DOUBLE_EQ(P[i], P0[i]) << i;
  // A fresh projection ends perspective.
  vkPerspective(1);
  mkgfct(1, 0);
  EXPECT_EQ(vxPerspect, 0);
}

TEST_F(ViewerTest, HighQualityRaisesTessellationAndAntialiasing) {
  auto* quality = glviewer::setting<S_VAII>("GRAPHICS.quality", WD_INTEGER);
  ASSERT_NE(quality, nullptr);
  struct Case {
    int intel, antialiasBefore;
    int antialiasOn;
  } cases[] = {{0, 0, 1}, {1, 0, 0}, {1, 1, 1}};
  for (const Case& c : cases) {
    vxIntelGraphics = c.intel;
    vxSceneAntialias = c.antialiasBefore;
    vkHighQuality(1);
    EXPECT_EQ(vxHighQuality, 1);
    EXPECT_EQ(quality->value, 20);
    EXPECT_EQ(vxSceneAntialias, c.antialiasOn) << c.intel << " " << c.antialiasBefore;
    vkHighQuality(0);
    EXPECT_EQ(quality->value, 5);
    EXPECT_EQ(vxSceneAntialias, c.antialiasBefore);
  }
  vxIntelGraphics = 0;
  vxSceneAntialias = 0;
  vkShadows(1);
  EXPECT_EQ(vxShadows, 1);
  vkShadows(0);
  EXPECT_EQ(vxShadows, 0);
}

TEST(ProjectionScale, WindowAndStereoLayouts) {
  const double h = 0.5;
  struct Case {
    int sbs, hdw, mode, left, W, H;
    double sx, sy;
  } cases[] = {
      {0, 0, 1, 0, 1000, 500, h / 2, h},
      {0, 0, 1, 0, 500, 1000, h, h / 2},
      {0, 0, 1, 0, 600, 600, h, h},
      {0, 1, 0, 0, 1000, 500, h, h},          // up-and-down: half the height each
      {0, 1, 0, 0, 500, 1000, h, h / 4},
      {0, 1, 1, 0, 1000, 500, h / 2, h},      // line interleaved: as without stereo
      {1, 0, 1, 400, 800, 500, h, 0.8 * h},   // side by side: the left image's width
      {1, 0, 1, 400, 800, 300, 0.75 * h, h},
  };
  for (const Case& c : cases) {
    vxSbsStereo = c.sbs;
    vxHdwStereo = c.hdw;
    stereoMode = c.mode;
    LeftWindowWidth = c.left;
    double sx = 0, sy = 0;
    gfProjectionScale(h, c.W, c.H, &sx, &sy);
    EXPECT_DOUBLE_EQ(sx, c.sx) << c.W << "x" << c.H << " sbs " << c.sbs << " hdw " << c.hdw;
    EXPECT_DOUBLE_EQ(sy, c.sy) << c.W << "x" << c.H << " sbs " << c.sbs << " hdw " << c.hdw;
  }
  vxSbsStereo = vxHdwStereo = 0;
  stereoMode = 0;
  LeftWindowWidth = 0;
}

TEST_F(ViewerTest, CentringRotatesAboutTheCentreWithAFittedProjection) {
  sh->ext->centre[0] = 1;
  sh->ext->centre[1] = 2;
  sh->ext->centre[2] = 3;
  sh->ext->size = 4;
  sh->ext->viewDepthShift = 9;
  glMatrixMode(GL_MODELVIEW);
  glTranslated(7, 7, 7);
  mkgfct(1, 0);
  double M[16], P[16];
  modelview(M);
  projection(P);
  // The mirrored z of the set-up stays; the centre goes to the origin.
  EXPECT_DOUBLE_EQ(M[12], -1);
  EXPECT_DOUBLE_EQ(M[13], -2);
  EXPECT_DOUBLE_EQ(M[14], 3);
  // 320 x 240: sx = 240 h / 320, sy = h with h = 1 / 4.
  EXPECT_DOUBLE_EQ(P[0], 0.1875);
  EXPECT_DOUBLE_EQ(P[5], 0.25);
  EXPECT_DOUBLE_EQ(P[10], 0.25);
  EXPECT_EQ(sh->ext->viewDepthShift, 0);
  // Depth clipped to the bounding box (z from -2 to 6).
  sh->ext->bbox[2] = -2;
  sh->ext->bbox[5] = 6;
  mkgfct(1, 1);
  projection(P);
  EXPECT_DOUBLE_EQ(P[10], 0.125);
  // A flat scene clipped to its depth keeps the scene's depth scale, and a
  // scene of no size the unit scale: never an infinite projection.
  sh->ext->bbox[2] = sh->ext->bbox[5] = 1;
  mkgfct(1, 1);
  projection(P);
  EXPECT_DOUBLE_EQ(P[10], 0.25);
  sh->ext->size = 0;
  mkgfct(1, 0);
  projection(P);
  EXPECT_DOUBLE_EQ(P[5], 1);
  EXPECT_DOUBLE_EQ(P[10], 1);
}

TEST_F(ViewerTest, TranslateRotateAndFlatMatrices) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glScaled(0.5, 0.25, 1);
  glMatrixMode(GL_MODELVIEW);
  translateView(1, 1);
  double M[16];
  modelview(M);
  EXPECT_DOUBLE_EQ(M[12], 2);  // dx / P[0]
  EXPECT_DOUBLE_EQ(M[13], 4);  // dy / P[5]

  // A quarter turn about z at the centre (1, 0, 0), moved to (0, 0, 5):
  // the centre lands on the translation, (2, 0, 0) on (0, 1, 5).
  glLoadIdentity();
  double m[16] = {0, 1, 0, 1, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0};
  vkModifyModelViewB(m);
  EXPECT_DOUBLE_EQ(m[3], 0);
  EXPECT_DOUBLE_EQ(m[15], 1);
  modelview(M);
  auto apply = [&](double x, double y, double z, double* out) {
    for (int i = 0; i < 3; i++) out[i] = M[i] * x + M[4 + i] * y + M[8 + i] * z + M[12 + i];
  };
  double p[3];
  apply(1, 0, 0, p);
  EXPECT_NEAR(p[0], 0, 1e-7);
  EXPECT_NEAR(p[1], 0, 1e-7);
  EXPECT_NEAR(p[2], 5, 1e-7);
  apply(2, 0, 0, p);
  EXPECT_NEAR(p[0], 0, 1e-7);
  EXPECT_NEAR(p[1], 1, 1e-7);

  // The flat matrix faces the viewer (z mirrored), centred on the point.
  double R[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
  setFlatMatrixAt(1, 2, 3, R);
  modelview(M);
  const double F[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 3 - 2, 4 + 1, 5 + 3, 1};
  for (int i = 0; i < 16; i++) EXPECT_DOUBLE_EQ(M[i], F[i]) << i;
}

TEST_F(ViewerTest, ViewRecordAndRasterOffset) {
  double view[GF_VIEW_SIZE];
  for (double& v : view) v = -7;
  sh->ext->viewDepthShift = 1.5;
  ASSERT_EQ(getView(view), 1);
  double M[16];
  modelview(M);
  for (int i = 0; i < 16; i++) EXPECT_DOUBLE_EQ(view[GF_VIEW_MODELVIEW + i], M[i]);
  EXPECT_DOUBLE_EQ(view[GF_VIEW_MODELVIEW + 10], -1);
  EXPECT_DOUBLE_EQ(view[GF_VIEW_WIDTH], 320);
  EXPECT_DOUBLE_EQ(view[GF_VIEW_HEIGHT], 240);
  EXPECT_DOUBLE_EQ(view[GF_VIEW_DEPTH], 1.5);
  // Without graphics the record is left alone.
  sh->graphicsActive = 0;
  view[0] = -7;
  EXPECT_EQ(getView(view), 0);
  EXPECT_EQ(view[0], -7);
  sh->graphicsActive = 1;

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRasterPos2f(0, 0);
  gl_offsetRightUp(10, -4);
  float raster[4];
  glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
  EXPECT_FLOAT_EQ(raster[0], 160 + 10);
  EXPECT_FLOAT_EQ(raster[1], 120 - 4);
}

TEST_F(ViewerTest, ResizeKeepsPixelsOrTheHeight) {
  struct Case {
    int keepScale, w0, h0, w1, h1;
    double fx, fy;  // factors of the projection's x and y rows
  } cases[] = {
      {0, 800, 600, 400, 600, 2, 1},  // objects keep their size in pixels
      {1, 800, 600, 400, 600, 2, 1},
      {0, 800, 600, 400, 300, 2, 2},
      {1, 800, 600, 400, 300, 1, 1},  // the height fills the window
      {1, 400, 600, 800, 600, 0.5, 1},
  };
  for (const Case& c : cases) {
    setSettingLogical("GRAPHICS.resizeKeepScale", c.keepScale);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslated(0.5, 0.25, 0.125);
    glScaled(0.3, 0.6, 0.2);
    glMatrixMode(GL_MODELVIEW);
    double before[16], after[16];
    projection(before);
    ASSERT_EQ(vkResize(c.w0, c.h0, c.w1, c.h1), 1);
    projection(after);
    for (int j = 0; j < 4; j++) {
      EXPECT_DOUBLE_EQ(after[4 * j], before[4 * j] * c.fx) << j;
      EXPECT_DOUBLE_EQ(after[4 * j + 1], before[4 * j + 1] * c.fy) << j;
      EXPECT_DOUBLE_EQ(after[4 * j + 2], before[4 * j + 2]) << j;
    }
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], c.w1);
    EXPECT_EQ(viewport[3], c.h1);
    EXPECT_FLOAT_EQ(sh->ext->minSide, static_cast<float>(std::min(c.w1, c.h1)));
  }
  // A window of no size changes nothing (the factors would be infinite).
  double before[16], after[16];
  projection(before);
  EXPECT_EQ(vkResize(800, 600, 0, 600), 0);
  EXPECT_EQ(vkResize(0, 600, 400, 600), 0);
  projection(after);
  for (int i = 0; i < 16; i++) EXPECT_EQ(after[i], before[i]) << i;
  // Side by side: the left image narrows with the window, the viewport stays.
  vxSbsStereo = 1;
  LeftWindowWidth = 400;
  vkResize(800, 600, 400, 600);
  EXPECT_EQ(LeftWindowWidth, 200);
  vxSbsStereo = 0;
  LeftWindowWidth = 0;
}

TEST_F(ViewerTest, ResizeReportsWithDebugOn) {
  setSettingLogical("l_bug", 1);
  testing::internal::CaptureStdout();
  vkResize(800, 600, 400, 600);
  std::string printed = testing::internal::GetCapturedStdout();
  setSettingLogical("l_bug", 0);
  EXPECT_NE(written().find(" Resize>> 800 600     400 600\n"), std::string::npos);
  EXPECT_NE(printed.find("new fog_end "), std::string::npos) << printed;
}

}  // namespace lights_gui_test
