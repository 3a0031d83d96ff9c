// Smooth pictures (three samples a pixel each way) drawn in an off-screen
// frame of the window's shape: pixel for pixel those of the window-sized
// tiles within the rounding of the transforms, for pictures of one frame,
// one frame read in part and several frames (without seams), lit balls
// and sticks filling the view; the window's size, viewport, buffers and
// lists come back.
#include <gtest/gtest.h>

#include "tests/graphics/render/dsfeedback.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "graphics/display/dslists.h"
#include "graphics/render/captureframe.h"
#include "graphics/render/scene.h"

namespace captureframe_gui_test {

using glfixture::atomLine;

class CaptureFrameTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    // A slab of balls and sticks in three colours and three depths, bonded
    // along its rows, over the whole view.
    const int rows = 14, columns = 18;
    std::string text;
    for (int i = 0; i < rows * columns; ++i) text += atomLine(i + 1, "cb", "ala", i + 1);
    std::vector<S_AT*> atoms = readPdb(text);
    dsfeedback::unbond(atoms);
    const int colours[3] = {vkfnkr("red"), vkfnkr("blue"), vkfnkr("green")};
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        S_AT* a = atoms[size_t(r * columns + c)];
        place(a, 1.2 * (c - 0.5 * (columns - 1)), 1.2 * (r - 0.5 * (rows - 1)), 0.4 * ((r + 2 * c) % 3 - 1));
        a->dsw[0] = DS_STICK | DS_BALL;
        a->re->dsw[0] |= a->dsw[0];
        a->ballColor = a->stickColor = static_cast<unsigned char>(colours[(r + c) % 3]);
        if (c > 0) dsfeedback::bond(atoms[size_t(r * columns + c - 1)], a, 1);
      }
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) ob->dsw[0] = DS_STICK | DS_BALL;
    compileLists(DS_STICK | DS_BALL, 0);
    // Square pixels in the 320 x 240 window, about 16 pixels an Angstrom.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScaled(0.75, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScaled(0.1, 0.1, -0.1);
    setLogical("l_antiAlias", 1);
    vkSwapBuffer();
    glfixture::pump(50);
  }
  void TearDown() override {
    vxCaptureFrames = 1;
    GlTest::TearDown();
  }
  // The smooth picture of w x h, in frames or in the window's tiles.
  static std::vector<unsigned char> picture(int w, int h, bool frames) {
    vxCaptureFrames = frames;
    unsigned char* p = nullptr;
    int pw = w, ph = h;
    std::vector<unsigned char> v;
    if (getScrImage(&pw, &ph, &p, 1, 0) && p && pw == w && ph == h) v.assign(p, p + size_t(w) * h * 3);
    std::free(p);
    vxCaptureFrames = 1;
    return v;
  }
};

// How far two pictures of the same view differ: bytes that differ, the
// largest difference, and bytes unlike the first (the scene drawn).
struct Difference {
  size_t differ = 0, lit = 0;
  int most = 0;
};
Difference compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  Difference d;
  for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
    const int e = std::abs(int(a[k]) - int(b[k]));
    d.differ += e != 0, d.most = std::max(d.most, e), d.lit += a[k] != a[0];
  }
  return d;
}

// The passes of two pictures of one view land on the same pixels but for
// a rounding of the transforms at an edge: one pass of nine, on a few
// pixels.
void expectSame(const Difference& d, size_t bytes, const char* what) {
  EXPECT_GT(d.lit, bytes / 20) << what;
  EXPECT_LE(d.differ, bytes / 2000) << what;
  EXPECT_LE(d.most, 255 / 9 + 1) << what;
}

TEST_F(CaptureFrameTest, FramedPictureIsThatOfTheWindowsTiles) {
  struct Case {
    int w, h;
    double xScale;  // of the projection: 0.75 square pixels, 1 corrected
    const char* what;
  } cases[] = {
      {640, 480, 0.75, "twice the window: one frame for four tiles"},
      {480, 240, 0.75, "wider: one frame read in part"},
      {2000, 1500, 0.75, "beyond the largest frame: frames in tiles of their own"},
      {640, 480, 1, "twice a window of wide pixels"},
      {480, 240, 1, "wider, of wide pixels"},
  };
  for (const Case& c : cases) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScaled(c.xScale, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    int fw = 0, fh = 0;
    ASSERT_TRUE(captureFrameSize(3 * c.w, 3 * c.h, glfixture::kWidth, glfixture::kHeight, 3, &fw, &fh)) << c.what;
    EXPECT_EQ(fw * glfixture::kHeight, fh * glfixture::kWidth) << c.what;
    const std::vector<unsigned char> tiles = picture(c.w, c.h, false), framed = picture(c.w, c.h, true);
    ASSERT_EQ(tiles.size(), size_t(c.w) * c.h * 3) << c.what;
    ASSERT_EQ(framed.size(), tiles.size()) << c.what;
    expectSame(compare(tiles, framed), tiles.size(), c.what);
    if (c.h != glfixture::kHeight) continue;
    // At the window's height the picture is the window's capture with
    // more of the view at its sides, above the logo and buttons that keep
    // to the view's lower edge and corner.
    const int W = glfixture::kWidth, H = glfixture::kHeight, x0 = (c.w - W) / 2, below = 24;
    std::vector<unsigned char> window = picture(W, H, true), middle[2];
    ASSERT_EQ(window.size(), size_t(W) * H * 3) << c.what;
    window.erase(window.begin(), window.begin() + size_t(W) * below * 3);
    for (int k = 0; k < 2; ++k)
      for (int y = below; y < H; ++y) {
        const unsigned char* row = (k ? framed : tiles).data() + (size_t(y) * c.w + x0) * 3;
        middle[k].insert(middle[k].end(), row, row + W * 3);
      }
    expectSame(compare(window, middle[0]), window.size(), c.what);
    expectSame(compare(window, middle[1]), window.size(), c.what);
  }
}

// Beyond the largest frame the samples take frames in tiles of their own:
// no row or column of the picture stands out from the same picture made
// in the window's tiles, whose seams lie elsewhere (a tile placed a pixel
// off, or averaged across a seam, makes a whole line differ).
TEST_F(CaptureFrameTest, PictureBeyondTheFrameHasNoSeams) {
  struct Case {
    int w, h;
  } cases[] = {{2000, 1500}, {1800, 1000}};
  for (const Case& c : cases) {
    int fw = 0, fh = 0;
    ASSERT_TRUE(captureFrameSize(3 * c.w, 3 * c.h, glfixture::kWidth, glfixture::kHeight, 3, &fw, &fh));
    ASSERT_TRUE(fw < 3 * c.w || fh < 3 * c.h) << c.w << "x" << c.h << ": one frame";
    const std::vector<unsigned char> tiles = picture(c.w, c.h, false), framed = picture(c.w, c.h, true);
    ASSERT_EQ(tiles.size(), size_t(c.w) * c.h * 3);
    ASSERT_EQ(framed.size(), tiles.size());
    expectSame(compare(tiles, framed), tiles.size(), "beyond the largest frame");
    std::vector<int> columns(size_t(c.w), 0), rows(size_t(c.h), 0);
    for (size_t k = 0; k < tiles.size(); ++k)
      if (tiles[k] != framed[k]) ++columns[k / 3 % size_t(c.w)], ++rows[k / 3 / size_t(c.w)];
    for (int x = 0; x < c.w; ++x) EXPECT_LE(columns[size_t(x)], c.h * 3 / 20) << "column " << x;
    for (int y = 0; y < c.h; ++y) EXPECT_LE(rows[size_t(y)], c.w * 3 / 20) << "row " << y;
  }
}

// After a framed picture the window is the window again: its size, its
// viewport, the back buffer to draw and read, every cell in the lists.
TEST_F(CaptureFrameTest, WindowStateComesBack) {
  GLint viewport[4] = {0, 0, 0, 0};
  // The frame itself: bound with a viewport of its size, at twice the
  // window's size.
  ASSERT_TRUE(captureFrameOpen(640, 480));
  EXPECT_TRUE(captureFrameBound());
  EXPECT_EQ(captureFrameScale(), 2.0);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);
  EXPECT_FALSE(captureFrameOpen(640, 480));  // one at a time
  captureFrameClose();
  EXPECT_EQ(captureFrameScale(), 1.0);
  const size_t before = dsfeedback::only(dsfeedback::replayList(LIST_STICKS), GL_POLYGON_TOKEN).size();
  while (glGetError() != GL_NO_ERROR) {
  }
  ASSERT_FALSE(picture(640, 480, true).empty());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_FALSE(captureFrameBound());
  EXPECT_EQ(wwWidth(), glfixture::kWidth);
  EXPECT_EQ(wwHeight(), glfixture::kHeight);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], glfixture::kWidth);
  EXPECT_EQ(viewport[3], glfixture::kHeight);
  GLint draw = 0, read = 0, bound = -1;
  glGetIntegerv(GL_DRAW_BUFFER, &draw);
  glGetIntegerv(GL_READ_BUFFER, &read);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(draw, GL_BACK);
  EXPECT_EQ(read, GL_BACK);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(dsfeedback::only(dsfeedback::replayList(LIST_STICKS), GL_POLYGON_TOKEN).size(), before);
}

// Sizes no larger than the window, or of no frame, keep the window's tiles.
TEST_F(CaptureFrameTest, NoFrameWhereItWouldNotBeLarger) {
  struct Case {
    int W, H, ww, wh, k;  // k: the sides' divisor
    bool frame;
    int fw, fh;
  } cases[] = {
      {640, 480, 320, 240, 1, true, 640, 480},      {480, 240, 320, 240, 1, true, 480, 360},
      {320, 240, 320, 240, 1, false, 0, 0},         {200, 100, 320, 240, 1, false, 0, 0},
      {641, 480, 320, 240, 1, true, 644, 483},      {0, 480, 320, 240, 1, false, 0, 0},
      {9000, 9000, 320, 240, 1, true, 4728, 3546},  {1920, 1440, 320, 240, 3, true, 1920, 1440},
      {1923, 1440, 320, 240, 3, true, 1932, 1449},  {9000, 9000, 320, 240, 3, true, 4728, 3546},
      {3600, 2700, 800, 600, 3, true, 3600, 2700},  {240, 180, 320, 240, 3, false, 0, 0},
  };
  for (const Case& c : cases) {
    int fw = 0, fh = 0;
    EXPECT_EQ(captureFrameSize(c.W, c.H, c.ww, c.wh, c.k, &fw, &fh), c.frame) << c.W << "x" << c.H;
    if (!c.frame) continue;
    EXPECT_EQ(fw, c.fw) << c.W << "x" << c.H;
    EXPECT_EQ(fh, c.fh) << c.W << "x" << c.H;
  }
  vxCaptureFrames = 0;
  int fw = 0, fh = 0;
  EXPECT_FALSE(captureFrameSize(640, 480, 320, 240, 1, &fw, &fh));
}

}  // namespace captureframe_gui_test
