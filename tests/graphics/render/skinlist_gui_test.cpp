// The skin's display calls in a real GL context, and the frame's drawing of
// the plane skin lists: a list compiled from a few triangles or a strip
// through the skgl* calls shows in the window when its plane is shown, is
// cut by the clip plane only with GRAPHICS.clipSkin, is stippled only while
// skins are transparent, and nothing is made or drawn without graphics.
// Last, 1ubi's skin through the display skin command, once the builder is
// in: a solid surface that undisplay removes and display brings back.
#include <gtest/gtest.h>

#include "tests/graphics/render/glviewer.h"

#include <string>
#include <vector>

#include "engine/forcefield/surface/skin.h"
#include "engine/objects/model/dsbits.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/util/vkalloc.h"
#include "graphics/render/frame.h"
#include "graphics/render/redraw.h"
#include "tests/sourcedir.h"

extern int SKINCOLOR_LI_OFF;

namespace skinlist_gui_test {

using glviewer::Rgb;
using glviewer::ViewerTest;

const int kSkinList = 84;
const float kRed[4] = {1, 0, 0, 1};

class SkinListTest : public ViewerTest {
protected:
  void SetUp() override {
    ViewerTest::SetUp();
    if (HasFatalFailure()) return;
    // A colour list as the display command compiles it for the first atom:
    // the frame's view matrix, then the atom's material.
    while (glGetError() != GL_NO_ERROR) {
    }
    colourList = SKINCOLOR_LI_OFF;
    ASSERT_GT(colourList, 0);
    glNewList(static_cast<GLuint>(colourList), GL_COMPILE);
    glCallList(11);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, kRed);
    glEndList();
    plainView();
    setSettingLogical("GRAPHICS.clipSkin", 0);
    sh->ext->transparentRep &= ~static_cast<unsigned>(DS_SKIN);
    sh->ext->gfPlanesOn |= 2;
  }
  void TearDown() override {
    for (int i = 0; sh && sh->ext && i < 8; i++) sh->ext->planeLists[i] = 0;
    ViewerTest::TearDown();
  }
  // Identity matrices, fog and antialiasing off.
  static void plainView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    vkFog(0);
    setSettingLogical("l_antiAlias", 0);
  }
  // The skin list of plane 1: the colour list, then the square from -0.6
  // to 0.6 as two triangles (strip 0) or one strip (strip 1), its normal
  // pointing away from the viewer (into the molecule, as skin normals do),
  // with the stipple asked for as the build asks.
  void compileSquare(int strip) {
    const double n[3] = {0, 0, -1};
    const double v[4][3] = {{-0.6, -0.6, 0}, {0.6, -0.6, 0}, {-0.6, 0.6, 0}, {0.6, 0.6, 0}};
    skglDeleteList(kSkinList);
    skglNewList(kSkinList);
    skglStipple(1);
    skglCallList(colourList);
    skglBegin(strip);
    const int order[2][6] = {{0, 1, 3, 0, 3, 2}, {0, 1, 2, 3, -1, -1}};
    for (int k : order[strip])
      if (k >= 0) skglVertex(n, v[k]);
    skglEnd();
    skglStipple(0);
    skglEndList();
    sh->ext->planeLists[1] = kSkinList;
  }
  std::vector<unsigned char> frame() {
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    vkRender(GF_FULL_RENDER, 0);
    return viewer->read();
  }
  bool lit(const Rgb& p) const { return p.r > 60 && p.g < p.r / 2 && p.b < p.r / 2; }
  bool background(const Rgb& p) const { return p.r == 0x33 && p.g == 0x66 && p.b == 0x99; }
  // Pixel of window units (x, y) from -1 to 1.
  Rgb at(const std::vector<unsigned char>& px, double x, double y) const {
    return viewer->at(px, static_cast<int>((x + 1) / 2 * viewer->width()),
                      static_cast<int>((y + 1) / 2 * viewer->height()));
  }

  int colourList = 0;
};

// Triangles and a strip both fill the square; a plane that is not shown,
// or has no list, draws nothing.
TEST_F(SkinListTest, FrameDrawsTheSkinListOfEveryShownPlane) {
  for (int strip : {0, 1}) {
    compileSquare(strip);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(skglListExists(kSkinList), 1);
    std::vector<unsigned char> px = frame();
    for (double x : {-0.5, 0.0, 0.5})
      for (double y : {-0.5, 0.0, 0.5}) {
        const Rgb p = at(px, x, y);
        EXPECT_TRUE(lit(p)) << strip << " " << x << "," << y << ": " << p.r << " " << p.g << " " << p.b;
      }
    const Rgb corner = at(px, -0.8, 0.8);
    EXPECT_TRUE(background(corner)) << strip << ": " << corner.r << " " << corner.g << " " << corner.b;
  }
  // The same list in plane 3, shown or not.
  sh->ext->planeLists[1] = 0;
  sh->ext->planeLists[3] = kSkinList;
  sh->ext->gfPlanesOn &= static_cast<unsigned char>(~8u);
  EXPECT_TRUE(background(at(frame(), 0, 0)));
  sh->ext->gfPlanesOn |= 8;
  EXPECT_TRUE(lit(at(frame(), 0, 0)));
  sh->ext->gfPlanesOn &= static_cast<unsigned char>(~8u);
  // The list deleted: the plane keeps its id, the frame draws nothing.
  sh->ext->planeLists[3] = 0;
  sh->ext->planeLists[1] = kSkinList;
  skglDeleteList(kSkinList);
  EXPECT_EQ(skglListExists(kSkinList), 0);
  EXPECT_TRUE(background(at(frame(), 0, 0)));
}

// The clipping plane x >= 0 removes the left half of the skin only when
// GRAPHICS.clipSkin is on.
TEST_F(SkinListTest, ClipPlaneCutsTheSkinOnlyWithClipSkin) {
  gfResetClipPlaneState();
  setSettingLogical("GRAPHICS.clipStatic", 0);
  double* plane = glviewer::realArray("GRAPHICS.clippingPlane");
  ASSERT_NE(plane, nullptr);
  const double keepRight[4] = {1, 0, 0, 0};
  for (int i = 0; i < 4; i++) plane[i] = keepRight[i];
  compileSquare(0);
  struct Case {
    int clipSkin;
    bool leftShown;
  } cases[] = {{0, true}, {1, false}, {0, true}};
  for (const Case& c : cases) {
    setSettingLogical("GRAPHICS.clipSkin", c.clipSkin);
    std::vector<unsigned char> px = frame();
    EXPECT_EQ(lit(at(px, -0.4, 0)), c.leftShown) << c.clipSkin;
    EXPECT_TRUE(lit(at(px, 0.4, 0))) << c.clipSkin;
    // The plane does not stay on for what the frame draws later.
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0)) << c.clipSkin;
  }
}

// Transparent skins are drawn through stipple pattern 0, a checkerboard:
// in a block of 20 x 20 pixels half are the skin's and half the
// background's; opaque skins cover the block. The stipple ends with the
// list.
TEST_F(SkinListTest, TransparentSkinIsStippledOpaqueIsNot) {
  for (int transparent : {1, 0}) {
    if (transparent) sh->ext->transparentRep |= DS_SKIN;
    else sh->ext->transparentRep &= ~static_cast<unsigned>(DS_SKIN);
    compileSquare(0);
    std::vector<unsigned char> px = frame();
    int red = 0, bg = 0;
    for (int y = 110; y < 130; y++)
      for (int x = 150; x < 170; x++) {
        const Rgb p = viewer->at(px, x, y);
        red += lit(p);
        bg += background(p);
      }
    EXPECT_EQ(red, transparent ? 200 : 400) << transparent;
    EXPECT_EQ(bg, transparent ? 200 : 0) << transparent;
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE)) << transparent;
  }
}

// Without graphics the calls compile, call and draw nothing and raise no
// GL error; the list made before stays untouched.
TEST_F(SkinListTest, NoGraphicsMakesNothing) {
  compileSquare(0);
  sh->graphicsActive = 0;
  EXPECT_EQ(skglListExists(kSkinList), 0);
  skglDeleteList(kSkinList);
  const double n[3] = {0, 0, 1}, x[3] = {0, 0, 0};
  skglNewList(kSkinList + 1);
  skglStipple(1);
  skglBegin(0);
  for (int i = 0; i < 3; i++) skglVertex(n, x);
  skglEnd();
  skglStipple(0);
  skglEndList();
  skglCallList(kSkinList);
  sh->graphicsActive = 1;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(skglListExists(kSkinList), 1);
  EXPECT_EQ(skglListExists(kSkinList + 1), 0);
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE));
  EXPECT_EQ(skglListExists(0), 0);
}

// ---- the display skin command on 1ubi (needs the skin builder)

bool run(const std::string& command) { return oecmbf(msncpy(command.c_str(), -1), 0) && vkEnterLoop(0); }

// The window after a redraw, bottom row first.
std::vector<Rgb> redrawn(const glviewer::Viewer& v) {
  EXPECT_EQ(vkRedraw(1), 1);
  glXWaitGL();
  XSync(v.display(), False);
  const int w = v.width(), h = v.height();
  std::vector<Rgb> p(static_cast<size_t>(w) * h, Rgb{-1, -1, -1});
  XImage* image = XGetImage(v.display(), sh->ext->mainWindow.window, 0, 0, w, h, AllPlanes, ZPixmap);
  if (!image) return p;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const unsigned long c = XGetPixel(image, x, h - 1 - y);
      p[static_cast<size_t>(y) * w + x] = {static_cast<int>((c >> 16) & 0xff), static_cast<int>((c >> 8) & 0xff),
                                           static_cast<int>(c & 0xff)};
    }
  XDestroyImage(image);
  return p;
}

// Pixels unlike the background.
int drawn(const std::vector<Rgb>& px) {
  int n = 0;
  for (const Rgb& p : px) n += !(p.r == 0x33 && p.g == 0x66 && p.b == 0x99);
  return n;
}

TEST_F(ViewerTest, UbiquitinSkinShownRemovedAndShownAgain) {
  setSettingLogical("l_info", 0);
  const std::string file = testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb";
  ASSERT_TRUE(run("read pdb \"" + file + "\"\n")) << written();
  ASSERT_NE(sh->cuob, nullptr);
  ASSERT_TRUE(run("display a_1ubi.\ncenter\nundisplay\n"));
  const int none = drawn(redrawn(*viewer));
  ASSERT_TRUE(run("display skin a_1ubi.a/*/*\n")) << written();
  EXPECT_NE(sh->ext->planeLists[sh->ext->gfPlane], 0u) << written();
  const std::vector<Rgb> px = redrawn(*viewer);
  const int shown = drawn(px);
  // A solid surface: a tenth of the window more is covered, the middle
  // of the molecule lit, not black.
  const Rgb mid = px[static_cast<size_t>(viewer->height() / 2) * viewer->width() + viewer->width() / 2];
  EXPECT_GT(shown, none + viewer->width() * viewer->height() / 10) << written();
  EXPECT_GT(mid.r + mid.g + mid.b, 60);
  EXPECT_FALSE(mid.r == 0x33 && mid.g == 0x66 && mid.b == 0x99);
  ASSERT_TRUE(run("undisplay skin\n"));
  EXPECT_EQ(drawn(redrawn(*viewer)), none);
  // Displayed again after the skin was deleted, it is built again.
  ASSERT_TRUE(run("display skin a_1ubi.a/*/*\n")) << written();
  EXPECT_NEAR(drawn(redrawn(*viewer)), shown, shown / 50 + 1);
}

}  // namespace skinlist_gui_test
