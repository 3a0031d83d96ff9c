// Pixel sizes in smooth pictures: a picture renders three samples a pixel
// each way and averages them, so wire widths and dash lengths are drawn
// three times larger while it does; in the picture they come out as in the
// window, at the window's size or larger, in one frame or in the window's
// tiles.
#include <gtest/gtest.h>

#include "tests/graphics/render/dsfeedback.h"

#include <cstdlib>
#include <vector>

#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/dsbits.h"
#include "graphics/display/dslists.h"
#include "graphics/render/captureframe.h"
#include "graphics/render/pixelsizes.h"
#include "graphics/render/scene.h"

namespace pixelsizes_gui_test {

using glfixture::atomLine;

// RGB bytes of a picture, bottom row first.
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> p;
  int deviation(int x, int y) const {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(int(p[(size_t(y) * w + x) * 3 + c]) - int(p[size_t(c)]));
    return d;
  }
  // The deviation from the background (the first pixel's) summed over the
  // column x across the line near row y: the line's width times its
  // colour.
  int ink(int x, int y, int reach) const {
    int sum = 0;
    for (int r = y - reach; r <= y + reach; ++r) sum += deviation(x, r);
    return sum;
  }
};

class PixelSizesTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    // Two wires across the view: a solid one above, a dashed one below
    // (bonds to atoms outside the present set are drawn dashed).
    std::string text;
    for (int i = 0; i < 8; ++i) text += atomLine(i + 1, "c", "ala", i + 1);
    std::vector<S_AT*> a = readPdb(text);
    dsfeedback::unbond(a);
    const int yellow = vkfnkr("yellow");
    for (int i = 0; i < 8; ++i) {
      place(a[size_t(i)], -9 + 6 * (i % 4), i < 4 ? 4 : -4, 0);
      a[size_t(i)]->dsw[0] = DS_WIRE;
      a[size_t(i)]->re->dsw[0] |= DS_WIRE;
      a[size_t(i)]->wireColor = static_cast<unsigned char>(yellow);
      if (i % 4) dsfeedback::bond(a[size_t(i - 1)], a[size_t(i)], 1);
    }
    a[5]->selMask &= ~1u, a[6]->selMask &= ~1u;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) ob->dsw[0] = DS_WIRE;
    setLogical("l_antiAlias", 1);
    compileLists(DS_WIRE, 0);
    // Square pixels in the 320 x 240 window, 12 pixels an Angstrom.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScaled(0.75, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScaled(0.1, 0.1, -0.1);
    vkSwapBuffer();
    glfixture::pump(50);
  }
  void TearDown() override {
    vxCaptureFrames = 1;
    GlTest::TearDown();
  }
  // The window's own frame, read from the back buffer.
  static Picture window() {
    Picture w;
    w.w = glfixture::kWidth, w.h = glfixture::kHeight;
    w.p.resize(size_t(w.w) * w.h * 3);
    glDrawBuffer(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    vkRenderScene(1, 0, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w.w, w.h, GL_RGB, GL_UNSIGNED_BYTE, w.p.data());
    return w;
  }
  static Picture picture(int w, int h, bool frames) {
    vxCaptureFrames = frames;
    Picture pic;
    unsigned char* p = nullptr;
    pic.w = w, pic.h = h;
    if (getScrImage(&pic.w, &pic.h, &p, 1, 0) && p) pic.p.assign(p, p + size_t(pic.w) * pic.h * 3);
    std::free(p);
    vxCaptureFrames = 1;
    return pic;
  }
};

// In a picture s times the window's size (the view enlarged s times about
// its middle), the row of a wire at y Angstrom and the column at x.
int rowOf(const Picture& p, double s, double y) { return int(p.h / 2 + s * 12 * y); }
int columnOf(const Picture& p, double s, double x) { return int(p.w / 2 + s * 12 * x); }

// How much the ink of the columns along a dashed wire changes from one
// column to the next, over its mean: near 1 for dashes a pixel long, near
// 0 where they are averaged away.
double dashing(const Picture& p, double s, double y, double x0, double x1) {
  const int row = rowOf(p, s, y), from = columnOf(p, s, x0), to = columnOf(p, s, x1);
  long change = 0, sum = 0;
  for (int x = from; x < to; ++x) {
    change += std::abs(p.ink(x + 1, row, 6) - p.ink(x, row, 6));
    sum += p.ink(x, row, 6);
  }
  return sum > 0 ? double(change) / sum : 0;
}

TEST_F(PixelSizesTest, WiresKeepTheirWidthAndDashesInSmoothPictures) {
  const Picture win = window();
  ASSERT_EQ(gfSampleScale(), 1);
  const int solid = win.ink(columnOf(win, 1, -4.5), rowOf(win, 1, 4), 6);
  const double dashes = dashing(win, 1, -4, -2, 2);
  ASSERT_GT(solid, 200);  // a wire a few pixels wide
  ASSERT_GT(dashes, 0.4);
  struct Case {
    int w, h;
    bool frames;
    const char* what;
  } cases[] = {
      {320, 240, true, "the window's size"},
      {640, 480, true, "twice the window in one frame"},
      {640, 480, false, "twice the window in the window's tiles"},
      {480, 240, false, "wider, in the window's tiles"},
  };
  for (const Case& c : cases) {
    const Picture p = picture(c.w, c.h, c.frames);
    ASSERT_EQ(p.p.size(), size_t(c.w) * c.h * 3) << c.what;
    EXPECT_EQ(gfSampleScale(), 1) << c.what;
    const double s = std::min(double(c.w) / win.w, double(c.h) / win.h);
    // Lines are sized in pixels: as wide as in the window whatever the
    // enlargement (a third as wide if drawn at one sample's width).
    const double width = double(p.ink(columnOf(p, s, -4.5), rowOf(p, s, 4), 6)) / solid;
    EXPECT_GT(width, 0.75) << c.what;
    EXPECT_LT(width, 1.33) << c.what;
    EXPECT_GT(dashing(p, s, -4, -2, 2), dashes / 2) << c.what;
  }
  // The window's lists are back at one sample a pixel.
  const Picture again = window();
  EXPECT_EQ(again.p, win.p);
}

}  // namespace pixelsizes_gui_test
