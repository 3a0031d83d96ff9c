// Showing a slide in a GL window: the object drawn as the slide shows it
// over its background, the format and plane checks that refuse a slide
// before anything of it is stored, the busy flag put back on every way
// out, add mode, the render byte, and the cross-fade ending on the new
// scene.
#include <gtest/gtest.h>

#include <fstream>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/dsbits.h"
#include "graphics/display/dscolor.h"
#include "graphics/render/lights.h"
#include "graphics/render/redraw.h"
#include "graphics/slides/slide.h"
#include "graphics/slides/slideview.h"
#include "tests/graphics/render/glfixture.h"

// The scene into the drawing buffer without a swap (rendering core).
int vkReRender();

namespace slideview_gui_test {

using glfixture::kHeight;
using glfixture::kWidth;

class SlideShowGlTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    rd_krcd(0);
    testshell::drain(err);
    white = vkfnkr("white");
    black = vkfnkr("black");
    for (S_AT* a : atoms(3)) place(a, 0, 0, 0), a->dsw[0] = 0;
  }
  // A slide of the object "t" over background bg: its atoms as CPK
  // spheres (or hidden), the camera 0.2 x 160 pixels per Angstrom.
  VekView slide(int bg, unsigned atomWord) {
    VekView s;
    s.texts = KivStringVector(VekView::TextsSize);
    s.displayBytes = GVector<unsigned char>(VekView::DisplayBytesSize, 0);
    const int bytes[][2] = {{0, bg}, {1, 1}, {2, 3}, {4, 2}, {5, 1}, {6, 11}, {7, 4}, {9, 5}, {12, 4}, {13, 1}};
    for (const auto& b : bytes) s.displayBytes.r(b[0]) = static_cast<unsigned char>(b[1]);
    s.viewpoint = GVector<double>(VekView::ViewpointSize, 0.0);
    for (int d : {0, 5, 10}) s.viewpoint.r(d) = 0.2;
    for (int d : {15, 16, 21, 26, 31}) s.viewpoint.r(d) = 1;
    s.viewpoint.r(34) = kWidth;
    s.viewpoint.r(35) = kHeight;
    VkobjView_Molob* v = new VkobjView_Molob();
    v->atomCount = 3;
    v->residueCount = 3;
    v->stackFrame = -1;
    v->atomDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(3, atomWord), 1);
    v->residueDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(3, 0u), 1);
    s.objectViews.findOrAdd(KivString(sh->firstObject->name), VkobjViewRef(v));
    return s;
  }
  // The scene after a show, drawn again into the back buffer (front
  // buffer reads are not kept under llvmpipe): pixels of the exact colour.
  static int count(unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> px(kWidth * kHeight * 3);
    glDrawBuffer(GL_BACK);
    vkReRender();
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    int n = 0;
    for (size_t i = 0; i < px.size(); i += 3) n += px[i] == r && px[i + 1] == g && px[i + 2] == b;
    return n;
  }
  int white = -1, black = -1;
};

// The logo and the slide buttons are drawn over every picture (a project
// with more than one slide shows its buttons): a background "alone"
// leaves these few pixels to them.
const int kOverlayPixels = 200;

TEST_F(SlideShowGlTest, TheObjectIsDrawnAsTheSlideShowsIt) {
  VekView spheres = slide(white, DS_BALL);
  ASSERT_TRUE(spheres.display(0xf0fff, ""));
  const int all = kWidth * kHeight;
  const int whites = count(255, 255, 255);
  EXPECT_GT(whites, all / 2);
  EXPECT_LT(whites, all) << "no sphere drawn";
  EXPECT_EQ(obFirstAtom(sh->firstObject)->dsw[0], DS_BALL);
  // Hidden by the next slide: its background alone.
  VekView empty = slide(black, 0);
  ASSERT_TRUE(empty.display(0xf0fff, ""));
  EXPECT_GE(count(0, 0, 0), all - kOverlayPixels);
}

TEST_F(SlideShowGlTest, RefusedSlidesChangeNothing) {
  struct {
    int byte, value;
    const char* message;
  } cases[] = {{6, 10, "[3940] the saved view is incompatible with this version."},
               {12, 5, "[3940] the saved view is incompatible with this version."},
               {5, 2, "[3945] the saved view has 2 planes and is incompatible with this version, only single-plane "
                      "slides are supported."},
               // A current plane at or past the count, or a count past the
               // eight plane words: refused without a message.
               {1, 2, nullptr},
               {4, 9, nullptr}};
  for (const auto& c : cases) {
    VekView s = slide(white, DS_BALL);
    s.displayBytes.r(c.byte) = static_cast<unsigned char>(c.value);
    if (c.byte == 4) s.displayBytes.r(1) = 8;  // current plane 8 of 9
    sh->ext->gfPlane = 1;
    sh->ext->gfPlanesTop = 2;
    sh->ext->eventBusy = 7;
    testshell::drain(err);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.display(0xf0fff, "")) << c.byte;
    const std::string reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    if (c.message) EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
    else EXPECT_EQ(reported, "") << c.byte;
    EXPECT_EQ(sh->ext->gfPlane, 1) << c.byte;
    EXPECT_EQ(sh->ext->gfPlanesTop, 2) << c.byte;
    EXPECT_EQ(sh->ext->eventBusy, 7) << c.byte;  // the saved value, not 0
    EXPECT_EQ(obFirstAtom(sh->firstObject)->dsw[0], 0u) << c.byte;
  }
}

TEST_F(SlideShowGlTest, AddModeKeepsTheViewAndTheBackground) {
  ASSERT_TRUE(slide(black, DS_WIRE).display(0xf0fff, ""));
  VekView s = slide(white, DS_BALL);
  s.viewpoint.r(0) = 5;
  ASSERT_TRUE(s.display(0xf0fff | SV_ADD, "blend=200"));
  EXPECT_EQ(sh->ext->backgroundIndex, black);
  double m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  EXPECT_NEAR(m[0], 0.2, 1e-6);
  EXPECT_EQ(obFirstAtom(sh->firstObject)->dsw[0], DS_WIRE | DS_BALL);
}

TEST_F(SlideShowGlTest, RenderByte) {
  vxPerspect = 1, vxShadows = 1, vxHdwStereo = 0, vxSbsStereo = 1;
  vkFog(1);
  const unsigned char b = VekView::packRenderBits();
  EXPECT_EQ(b, 0x1 | 0x2 | 0x4 | 0x20);
  setLogical("SLIDE.ignoreFog", 1);
  VekView::gl_applyRenderBits(0);
  EXPECT_EQ(vxFog, 1);  // fog is left alone under SLIDE.ignoreFog
  EXPECT_EQ(vxPerspect, 0);
  EXPECT_EQ(vxShadows, 0);
  EXPECT_EQ(vxSbsStereo, 1);  // stereo is stored only
  setLogical("SLIDE.ignoreFog", 0);
  VekView::gl_applyRenderBits(0x1);
  EXPECT_EQ(vxFog, 1);  // a set bit never switches fog on, nor leaves it
  VekView::gl_applyRenderBits(0);
  EXPECT_EQ(vxFog, 0);
  VekView::gl_applyRenderBits(0x1);
  EXPECT_EQ(vxFog, 0);
  vxSbsStereo = 0;
}

TEST_F(SlideShowGlTest, TheCrossFadeEndsOnTheNewScene) {
  ASSERT_TRUE(slide(black, 0).display(0xf0fff, ""));
  VekView s = slide(white, DS_BALL);
  s.texts.r(VekView::TextTransition) = KivString("blend=300");
  ASSERT_TRUE(s.display(0xf0fff, nullptr));  // the slide's own transition
  const int whites = count(255, 255, 255);
  EXPECT_GT(whites, kWidth * kHeight / 2);
  EXPECT_LT(whites, kWidth * kHeight);
}

// A clock that moves only by what is slept.
namespace fakeclock {
double now = 0;
double nowMs() { return now; }
void sleepUs(long us) { now += us / 1000.0; }
}  // namespace fakeclock

TEST_F(SlideShowGlTest, APlugInShellFadesAtMostTenSeconds) {
  static const SV_FADE_CLOCK clock = {fakeclock::nowMs, fakeclock::sleepUs};
  setSlideFadeClock(&clock);
  ASSERT_TRUE(slide(black, 0).display(0xf0fff, ""));
  struct {
    unsigned char hosted;
    const char* transition;
    double ms;
  } cases[] = {{1, "blend=60000", 10000}, {0, "blend=12000", 12000}, {1, "blend=400", 400}};
  for (const auto& c : cases) {
    sh->hostedGraphics = c.hosted;
    fakeclock::now = 0;
    ASSERT_TRUE(slide(white, DS_BALL).display(0xf0fff, c.transition));
    EXPECT_NEAR(fakeclock::now, c.ms, 1) << c.transition;
  }
  sh->hostedGraphics = 0;
  setSlideFadeClock(nullptr);
}

TEST_F(SlideShowGlTest, TheDebugDumpGoesToTheTemporaryFolder) {
  ASSERT_TRUE(slide(black, 0).display(0xf0fff, ""));
  int type = 0;
  S_VAST* dir = static_cast<S_VAST*>(fnimnaValue("s_tempDir", &type));
  ASSERT_EQ(type, WD_STRING);
  setLogical("l_bug", 1);
  testshell::drain(out);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(slide(white, DS_BALL).display(0xf0fff, "blend=40"));
  setLogical("l_bug", 0);
  const std::string printed = testing::internal::GetCapturedStdout() + testshell::drain(out);
  std::string folder = dir->vu;
  if (folder.empty() || folder.back() != '/') folder += '/';
  EXPECT_NE(printed.find("  Info> (DEBUG) Images img0.png and img1.png dumped into " + folder), std::string::npos)
      << printed;
  for (const char* name : {"img0.png", "img1.png"}) {
    std::ifstream in(folder + name, std::ios::binary);
    char magic[8] = {};
    in.read(magic, sizeof magic);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG") << folder << name;
  }
}

}  // namespace slideview_gui_test
