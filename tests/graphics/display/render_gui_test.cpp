// Off-screen rendering into PNG bytes in a real GL context: the picture's
// size and orientation (top row first), one tile and four tiles, the
// transparent background, sizes below 1 and beyond the viewport limit
// (with the GL attribute stacks left as they were), the scaled form, and
// the window redrawn afterwards.
#include <gtest/gtest.h>

#include "tests/graphics/render/glviewer.h"

#include <png.h>

#include <string>
#include <vector>

#include "graphics/display/render.h"
#include "graphics/render/lights.h"
#include "tests/engine/testshell.h"

namespace render_gui_test {

const int kSquare[3] = {255, 204, 0};
const int kBackground[3] = {51, 102, 153};
const float kAspect = 0.75f;  // 240 / 320

// A decoded picture, RGBA, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  bool is(int x, int y, const int* rgb) const {
    const unsigned char* p = at(x, y);
    return p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2];
  }
};

bool decode(const KivString& bytes, Picture* out) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.c_str(), static_cast<size_t>(bytes.length())))
    return false;
  image.format = PNG_FORMAT_RGBA;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->rgba.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr) != 0;
}

class RenderTest : public glviewer::ViewerTest {
protected:
  void SetUp() override {
    ViewerTest::SetUp();
    if (HasFatalFailure()) return;
    // An unlit square over the upper right quarter of the view, so that
    // orientation shows; square pixels make the smooth capture's aspect
    // correction the identity.
    glviewer::squareScene(kSquare, 0, 0, 1, 1, 0.5f, kAspect);
  }
  static GLint attribDepth() {
    GLint d = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &d);
    return d;
  }
};

TEST_F(RenderTest, PictureOfTheSizeAskedTopRowFirst) {
  struct Case {
    int w, h;  // one tile, two columns of two, an odd size across tiles
  } cases[] = {{320, 240}, {640, 480}, {100, 50}, {333, 250}};
  for (const Case& c : cases) {
    Picture p;
    ASSERT_TRUE(decode(renderGlAsPng(c.w, c.h, false, false), &p)) << c.w;
    ASSERT_EQ(p.width, c.w);
    ASSERT_EQ(p.height, c.h);
    EXPECT_TRUE(p.is(c.w - 3, 2, kSquare)) << c.w << ": upper right";
    EXPECT_TRUE(p.is(2, c.h - 3, kBackground)) << c.w << ": lower left";
    EXPECT_TRUE(p.is(c.w / 4, c.h / 4, kBackground)) << c.w << ": upper left";
    EXPECT_TRUE(p.is(c.w * 3 / 4, c.h / 4, kSquare)) << c.w << ": upper right, another tile";
    EXPECT_EQ(p.at(c.w / 4, c.h / 4)[3], 255) << c.w;
  }
}

TEST_F(RenderTest, TransparentBackground) {
  Picture p;
  ASSERT_TRUE(decode(renderGlAsPng(640, 480, false, true), &p));
  EXPECT_EQ(p.at(100, 400)[3], 0);      // background
  EXPECT_EQ(p.at(500, 100)[3], 255);    // the square
  EXPECT_TRUE(p.is(500, 100, kSquare));
}

TEST_F(RenderTest, SmoothPictureKeepsItsLayout) {
  const int sizes[][2] = {{320, 240}, {640, 480}, {160, 120}};
  for (const auto& z : sizes) {
    Picture p;
    ASSERT_TRUE(decode(renderGlAsPng(z[0], z[1], true, false), &p));
    EXPECT_TRUE(p.is(z[0] - 20, 20, kSquare));
    EXPECT_TRUE(p.is(20, z[1] - 20, kBackground));
  }
}

TEST_F(RenderTest, SizesOutsideTheLimits) {
  GLint limit[2];
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, limit);
  const GLint depth = attribDepth();
  written();
  std::string errors = testshell::errorsOf([] {
    EXPECT_TRUE(renderGlAsPng(0, 100, false, false).isNull());
    EXPECT_TRUE(renderGlAsPng(100, -1, false, false).isNull());
  });
  EXPECT_EQ(errors + written(), "");
  const std::string text = testshell::errorsOf([&] {
    EXPECT_TRUE(renderGlAsPng(limit[0] + 1, 10, false, false).isNull());
  });
  EXPECT_NE(text.find("Viewport size limit reached, image is too large"), std::string::npos) << text;
  EXPECT_EQ(attribDepth(), depth);
  GLint client = 0;
  glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &client);
  EXPECT_EQ(client, 0);
}

TEST_F(RenderTest, StateIsPutBackAndTheWindowRedrawn) {
  double before[GF_VIEW_SIZE], after[GF_VIEW_SIZE];
  ASSERT_EQ(getView(before), 1);
  GLint viewport[4], rowLength = -1;
  ASSERT_FALSE(renderGlAsPng(700, 500, false, false).isNull());
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
  ASSERT_EQ(getView(after), 1);
  for (int i = 0; i < GF_VIEW_SIZE; i++) EXPECT_EQ(before[i], after[i]) << i;
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[2], 320);
  EXPECT_EQ(rowLength, 0);
  glviewer::Rgb c = viewer->onScreen(300, 220);  // the redraw shows the scene
  EXPECT_EQ(c.r, kSquare[0]);
  EXPECT_EQ(c.g, kSquare[1]);
}

TEST_F(RenderTest, ScaledFormRoundsUp) {
  Picture p;
  ASSERT_TRUE(decode(renderGlAsPng(0.501f), &p));
  EXPECT_EQ(p.width, 161);   // ceil(320 x 0.501)
  EXPECT_EQ(p.height, 121);  // ceil(240 x 0.501)
  EXPECT_TRUE(renderGlAsPng(0.0f).isNull());
}

}  // namespace render_gui_test
