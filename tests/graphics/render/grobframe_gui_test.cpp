// Graphics objects and maps in the frame, end to end: a project holding
// the square g_sq, the point set g_pt and the map m_box, written with the
// project writer and read back with read binary, then shown through the
// command loop in a GL window and checked in its pixels (the lit red
// square, the connect highlight, the map's point cloud, hiding, the
// brighter light of an object with its own light, line widths) and in
// the feedback buffer (the three passes of a see-through object).
#include <gtest/gtest.h>

#include "tests/graphics/render/glviewer.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/io/write/colorlookup.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/util/strhelp.h"
#include "graphics/render/connect.h"
#include "graphics/render/frame.h"
#include "graphics/render/groblists.h"
#include "graphics/render/redraw.h"
#include "tests/graphics/render/grobproject.h"

namespace grobframe_gui_test {

using glviewer::Rgb;

const Rgb kBackground = {51, 102, 153};

bool same(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
bool isBackground(const Rgb& p) { return same(p, kBackground); }

std::string show(const Rgb& p) {
  return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

class GrobFrameTest : public glviewer::ViewerTest {
protected:
  void SetUp() override {
    ViewerTest::SetUp();
    if (HasFatalFailure()) return;
    setSettingLogical("l_warn", 1);
    setSettingLogical("l_info", 0);
    setSettingLogical("l_confirm", 0);
    setSettingLogical("l_antiAlias", 0);
    vkFog(0);
    project = home + "/grobs.vkb";
    ASSERT_EQ(grobproject::write(project), 1) << written();
    run("delete g_sq g_pt m_box\n");
    ASSERT_EQ(grob("g_sq"), nullptr) << "the objects are gone before they are read back";
    run("read binary \"" + project + "\"\n");
    ASSERT_NE(grob("g_sq"), nullptr);
    ASSERT_NE(grob("g_pt"), nullptr);
    ASSERT_NE(map("m_box"), nullptr);
    ASSERT_EQ(grob("g_sq")->ntr, 2);
    ASSERT_EQ(grob("g_pt")->ntr, 0);
    written();
    ASSERT_EQ(vkRedraw(1), 1);
    empty = shown();
  }
  void TearDown() override {
    vxConnect = 0;
    ViewerTest::TearDown();
  }
  static S_VAGROB* grob(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_GROB && index >= 0 ? &sh->vagrob[index] : nullptr;
  }
  static S_VAMP* map(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_MAP && index >= 0 ? &sh->vamp[index] : nullptr;
  }
  // Runs text through the command loop; everything it wrote.
  std::string run(const std::string& text) {
    EXPECT_EQ(oecmbf(msncpy(text.c_str(), -1), 0), 1);
    vkEnterLoop(0);
    while (sh->inputDepth > 0) czcmfi();
    return written();
  }
  Rgb centre() const { return viewer->onScreen(160, 120); }
  // The window as shown, bottom row first.
  std::vector<Rgb> shown() const {
    glXWaitGL();
    XSync(viewer->display(), False);
    const int w = viewer->width(), h = viewer->height();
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
  // The pixels that differ from the empty frame (which shows the logo in
  // its corner).
  int drawnPixels() const {
    const std::vector<Rgb> p = shown();
    int n = 0;
    for (size_t i = 0; i < p.size(); i++) n += !same(p[i], empty[i]);
    return n;
  }
  // The heights of the runs of drawn pixels up the middle column, above
  // the logo.
  std::vector<int> runsUpTheMiddle() const {
    const std::vector<Rgb> p = shown();
    std::vector<int> runs;
    int length = 0;
    for (int y = 30; y < viewer->height(); y++) {
      if (!isBackground(p[static_cast<size_t>(y) * viewer->width() + 160])) {
        length++;
      } else if (length) {
        runs.push_back(length);
        length = 0;
      }
    }
    if (length) runs.push_back(length);
    return runs;
  }
  std::vector<Rgb> empty;
  std::string project;
};

// The square shown solid and coloured red is red in the middle of the
// window once centred; connected it is lightyellow; hidden, the
// background shows again.
TEST_F(GrobFrameTest, SolidSquareRedHighlightedAndHidden) {
  EXPECT_EQ(run("display g_sq solid\ncolor g_sq red\ncenter\n"), "");
  Rgb red = centre();
  EXPECT_GT(red.r, 60) << show(red);
  EXPECT_LT(red.g, red.r / 4) << show(red);
  EXPECT_EQ(red.g, red.b) << show(red);

  setSettingLogical("l_info", 1);
  const std::string said = run("connect g_sq\n");
  EXPECT_EQ(said.rfind(" Info> connection to 0 molecules and 1 grob established. Hint: ", 0), 0u) << said;
  setSettingLogical("l_info", 0);
  Rgb yellow = centre();
  EXPECT_GT(yellow.g, yellow.b + 20) << show(yellow);
  EXPECT_NEAR(yellow.r, yellow.g, 2) << show(yellow);

  run("connect none\n");
  EXPECT_EQ(show(centre()), show(red)) << "disconnected, the square is red again";
  EXPECT_EQ(run("undisplay g_sq\n"), "");
  EXPECT_TRUE(isBackground(centre())) << show(centre());
  EXPECT_EQ(drawnPixels(), 0);
}

// The map shows its point cloud; hidden, nothing is left.
TEST_F(GrobFrameTest, MapPointCloud) {
  EXPECT_EQ(run("display m_box\ncenter\n"), "");
  const S_VAMP* m = map("m_box");
  ASSERT_GE(m->list, 13);
  EXPECT_GT(drawnPixels(), 500);
  EXPECT_EQ(run("undisplay m_box\n"), "");
  EXPECT_EQ(drawnPixels(), 0);
}

// A point set has no triangles: solid is refused with the warning and
// draws nothing.
TEST_F(GrobFrameTest, PointSetIsNotSolid) {
  const std::string said = run("display g_pt solid\n");
  EXPECT_NE(said.find(" Warning> [1163] pgrob  g_pt  is not solid"), std::string::npos) << said;
  EXPECT_EQ(grob("g_pt")->display[0] & GROB_SOLID, 0u);
  EXPECT_EQ(drawnPixels(), 0);
}

// An object with its own light (the bit ambient occlusion sets) is lit
// with the brighter ambient; the lights are put back after it.
TEST_F(GrobFrameTest, OwnLightIsTheBrighterAmbient) {
  EXPECT_EQ(run("display g_sq solid\ncolor g_sq grey\ncenter\n"), "");
  const Rgb plain = centre();
  S_VAGROB* g = grob("g_sq");
  const GF_LIGHTS before = gfLights;
  g->display[0] |= 0x10;
  ASSERT_EQ(vkRedraw(1), 1);
  const Rgb own = centre();
  EXPECT_GT(own.r, plain.r + 8) << show(plain) << " / " << show(own);
  EXPECT_EQ(own.r, own.g);
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(gfLights.ambient[k], before.ambient[k]) << k;
    EXPECT_EQ(gfLights.diffuse[k], before.diffuse[k]) << k;
  }
  g->display[0] &= ~0x10u;
  ASSERT_EQ(vkRedraw(1), 1);
  EXPECT_EQ(show(centre()), show(plain));
}

// Wire lines are GRAPHICS.grobLineWidth x lineWidth wide, twice that
// while the object is connected to the mouse.
TEST_F(GrobFrameTest, WireWidthAndTheConnectedDoubling) {
  setSettingReal("lineWidth", 2);
  setSettingReal("GRAPHICS.grobLineWidth", 1.5);
  EXPECT_EQ(run("display g_sq wire\ncenter\n"), "");
  std::vector<int> runs = runsUpTheMiddle();
  // The bottom edge, the diagonal both triangles share, the top edge.
  EXPECT_EQ(runs, std::vector<int>({3, 3, 3}));
  run("connect g_sq\n");
  EXPECT_EQ(runsUpTheMiddle(), std::vector<int>({6, 6, 6}));
  run("connect none\n");
  EXPECT_EQ(runsUpTheMiddle(), std::vector<int>({3, 3, 3}));
}

// Each object's wire takes the width of its own, also after an object
// shown as dots before it in the table (whose list ends at lineWidth).
TEST_F(GrobFrameTest, WireWidthAfterAnotherObjectsDots) {
  setSettingReal("lineWidth", 2);
  setSettingReal("GRAPHICS.grobLineWidth", 1.5);
  S_VAGROB* dots = grobproject::newGrob("g_dots");
  ASSERT_NE(dots, nullptr);
  grobfixture::fill(dots, {1, 1, 0, 1, 3, 0}, {});
  S_VAGROB* square = grobproject::newGrob("g_wire");
  ASSERT_NE(square, nullptr);
  grobfixture::fill(square, {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0}, {0, 1, 2, 0, 2, 3});
  ASSERT_LT(dots - sh->vagrob, square - sh->vagrob);
  EXPECT_EQ(run("display g_dots dot\ndisplay g_wire wire\ncenter\n"), "");
  EXPECT_EQ(runsUpTheMiddle(), std::vector<int>({3, 3, 3}));
}

// With GRAPHICS.clipGrobs the clipping plane, in model coordinates here,
// cuts the solid square: the half with x < 2 is gone; without it the
// plane leaves the square whole.
TEST_F(GrobFrameTest, ClipPlaneCutsSolidObjects) {
  gfResetClipPlaneState();
  setSettingLogical("GRAPHICS.clipStatic", 0);
  double* plane = glviewer::realArray("GRAPHICS.clippingPlane");
  ASSERT_NE(plane, nullptr);
  const double kept[4] = {1, 0, 0, -2};
  for (int k = 0; k < 4; k++) plane[k] = kept[k];
  EXPECT_EQ(run("display g_sq solid\ncolor g_sq red\ncenter\n"), "");
  const struct {
    int clip;
    bool leftShown, rightShown;
  } cases[] = {{0, true, true}, {1, false, true}, {0, true, true}};
  for (const auto& c : cases) {
    setSettingLogical("GRAPHICS.clipGrobs", c.clip);
    ASSERT_EQ(vkRedraw(1), 1);
    const Rgb left = viewer->onScreen(130, 120), right = viewer->onScreen(190, 120);
    EXPECT_EQ(!isBackground(left), c.leftShown) << c.clip << " " << show(left);
    EXPECT_EQ(!isBackground(right), c.rightShown) << c.clip << " " << show(right);
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0)) << "the plane is switched off after the pass";
  }
}

// The solid triangles the frame feeds back, as (x, y) pairs of the first
// corner of each polygon.
int fedBackPolygons(unsigned long long flags) {
  std::vector<float> buffer(1 << 16);
  glFeedbackBuffer(static_cast<int>(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  vkRender(flags, 0);
  const int n = glRenderMode(GL_RENDER);
  int polygons = 0;
  for (int i = 0; i < n;) {
    const int token = static_cast<int>(buffer[i++]);
    if (token == GL_POLYGON_TOKEN) {
      const int corners = static_cast<int>(buffer[i++]);
      polygons++;
      i += corners * 7;
    } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
               token == GL_COPY_PIXEL_TOKEN) {
      i += 7;
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      i += 14;
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      i += 1;
    } else {
      ADD_FAILURE() << "token " << token;
      break;
    }
  }
  return polygons;
}

// A see-through object, with transparency on, is drawn in the three
// passes of the transparency pass; in an accent frame, or opaque, once.
TEST_F(GrobFrameTest, SeeThroughObjectTakesThreePasses) {
  EXPECT_EQ(run("display g_sq solid\ncenter\n"), "");
  double* t = glviewer::realArray("GRAPHICS.transparency");
  ASSERT_NE(t, nullptr);
  t[0] = 0.5;
  S_VAGROB* g = grob("g_sq");
  struct Case {
    bool seeThrough;
    unsigned long long flags;
    int polygons;
  } cases[] = {
      {false, GF_FULL_RENDER, 2},
      {true, GF_FULL_RENDER, 6},
      {true, GF_FULL_RENDER | GF_ACCENT, 2},
      {true, 0, 0},  // the quick preview draws no graphics-object solids
  };
  for (const Case& c : cases) {
    g->display[0] = c.seeThrough ? (g->display[0] | GROB_TRANSPARENT) : (g->display[0] & ~GROB_TRANSPARENT);
    EXPECT_EQ(fedBackPolygons(c.flags), c.polygons) << c.seeThrough << " " << c.flags;
  }
  // With transparency off the see-through object is an opaque one.
  t[0] = 0;
  EXPECT_EQ(fedBackPolygons(GF_FULL_RENDER), 2);
}

}  // namespace grobframe_gui_test
