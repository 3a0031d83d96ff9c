// Image values as 2D textures in a real context, over the value_* fixtures
// (tests/data/png): alpha replaced by the image's opacity (0.5 gives 128,
// transparent stays 0), rows bottom first, the wrap modes, the
// power-of-two fallback and its aspect with the capability forced off,
// shrinking to the largest side, the refused-size and undecodable-image
// warnings, JPEG textures, releasing the storage and the round trip of a
// level through PNG.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/graphics/render/glfixture.h"
#include "tests/sourcedir.h"

#include "base/io/kivimage.h"
#include "engine/io/write/imagevalues.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/textures.h"

namespace textures_gui_test {

using glfixture::GlTest;

KivImage fixture(const char* name) {
  KivImage image = imageReadFile(KivString((testsource::sourceDir() + "/tests/data/png/" + name).c_str()));
  EXPECT_NE(image.type, ImageTypeUnknown) << name;
  return image;
}

struct Level {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Level 0 of the bound 2D texture as RGBA bytes, row 0 first.
Level boundLevel() {
  Level l;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &l.w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &l.h);
  l.rgba.resize(static_cast<size_t>(l.w) * l.h * 4);
  if (!l.rgba.empty()) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, l.rgba.data());
  return l;
}

GLint boundTexture() {
  GLint t = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &t);
  return t;
}

class TextureTest : public GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    npot = gfTextureNPOT;
    largest = gfMaxTextureSize;
    glGenTextures(1, &name);
    setLogical("l_warn", 1);
    messages();  // the start-up lines
  }
  void TearDown() override {
    gfTextureNPOT = npot;
    gfMaxTextureSize = largest;
    if (name) glDeleteTextures(1, &name);
    GlTest::TearDown();
  }
  std::string messages() { return testshell::drain(out) + testshell::drain(err); }
  int npot = 0, largest = 0;
  GLuint name = 0;
};

TEST_F(TextureTest, AlphaTakesTheImagesOpacity) {
  // Bands of the palette picture: red alpha 255, blue 0, green 128. A
  // slot 0 of 0 is an opacity nobody set.
  const struct {
    double opacity;
    int red, blue, green;
  } cases[] = {{0.0, 255, 0, 255}, {0.5, 128, 0, 128}, {1.0, 255, 0, 255}, {0.1, 26, 0, 26}, {3.0, 255, 0, 255}};
  for (const auto& c : cases) {
    KivImage image = fixture("value_palette_trns.png");
    image.doubleFields.r(0) = c.opacity;
    ASSERT_TRUE(gl_loadImageAsTexture2D(image, name, false, nullptr, true)) << c.opacity;
    EXPECT_EQ(boundTexture(), static_cast<GLint>(name));
    Level l = boundLevel();
    ASSERT_EQ(l.w, 48);
    ASSERT_EQ(l.h, 36);
    EXPECT_EQ(l.at(5, 3)[3], c.red) << c.opacity;
    EXPECT_EQ(l.at(20, 3)[3], c.blue) << c.opacity;
    EXPECT_EQ(l.at(40, 30)[3], c.green) << c.opacity;
    EXPECT_EQ(l.at(40, 30)[1], 255);
    EXPECT_EQ(l.at(20, 3)[2], 255);
  }
  // Without alpha every texel is opaque.
  KivImage image = fixture("value_palette_trns.png");
  image.doubleFields.r(0) = 0.5;
  ASSERT_TRUE(gl_loadImageAsTexture2D(image, name, false, nullptr, false));
  Level l = boundLevel();
  EXPECT_EQ(l.at(20, 3)[3], 255);
  EXPECT_EQ(l.at(40, 30)[3], 255);
}

TEST_F(TextureTest, RowsBottomFirstAndTheWrapModes) {
  KivImage logo = fixture("value_logo.png");
  for (bool repeat : {true, false}) {
    ASSERT_TRUE(gl_loadImageAsTexture2D(logo, name, repeat, nullptr, true));
    GLint s = 0, t = 0, minFilter = 0, magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    EXPECT_EQ(s, wrap);
    EXPECT_EQ(t, wrap);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
  }
  Level l = boundLevel();
  ASSERT_EQ(l.w, 300);
  // Row 0 is the picture's bottom: blue on the left, transparent right.
  EXPECT_EQ(std::vector<int>(l.at(0, 0), l.at(0, 0) + 4), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(l.at(299, 0)[3], 0);
  EXPECT_EQ(std::vector<int>(l.at(299, 199), l.at(299, 199) + 4), (std::vector<int>{0, 255, 0, 255}));
}

TEST_F(TextureTest, SizesFittedToTheGl) {
  const struct {
    int npot, largest;
    bool loads;
    int w, h;
    double aspect;
  } cases[] = {
      {1, -1, true, 300, 200, 1.0},   // unknown largest side: as it is
      {1, 100, true, 100, 68, 1.0},   // shrunk to the largest side (sides multiples of 4)
      {1, 0, false, 0, 0, 1.0},       // a largest side of 0 loads nothing
      {1, -5, false, 0, 0, 1.0},
      {0, 4096, true, 256, 256, 1.5}, // powers of two: 300 x 200 to 256 x 256
      {0, 128, true, 128, 128, 1.5},
  };
  for (const auto& c : cases) {
    gfTextureNPOT = c.npot;
    gfMaxTextureSize = c.largest;
    glBindTexture(GL_TEXTURE_2D, 0);
    double aspect = -1;
    EXPECT_EQ(gl_loadImageAsTexture2D(fixture("value_logo.png"), name, false, &aspect, false), c.loads)
        << c.npot << " " << c.largest;
    EXPECT_DOUBLE_EQ(aspect, c.aspect) << c.npot << " " << c.largest;
    if (!c.loads) continue;
    Level l = boundLevel();
    EXPECT_EQ(l.w, c.w) << c.npot << " " << c.largest;
    EXPECT_EQ(l.h, c.h) << c.npot << " " << c.largest;
  }
  // Without an aspect output the fallback loads all the same.
  gfTextureNPOT = 0;
  gfMaxTextureSize = largest;
  EXPECT_TRUE(gl_loadImageAsTexture2D(fixture("value_logo.png"), name, false, nullptr, true));
  EXPECT_EQ(messages(), "");
}

TEST_F(TextureTest, ARefusedSizeWarnsAndLeavesTheNameUnbound) {
  GLint driverLargest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &driverLargest);
  const int w = driverLargest + 1;
  KivImage wide;
  wide.expandFields();
  wide.stringFields.setAt(KivImage::NameSlot, KivString("wide"));
  ASSERT_TRUE(imageSetPixels(wide, ImageTypePng, PixelFormatRGB, NumVector<unsigned char>(w * 3, 200), w, 1));
  gfMaxTextureSize = -1;  // nothing shrinks it: the proxy answers
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_FALSE(gl_loadImageAsTexture2D(wide, name, false, nullptr, true));
  EXPECT_EQ(boundTexture(), 0);
  // The proxy's answer as the driver left it (the format may stay set).
  GLint format = 0;
  glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  char code[16];
  std::snprintf(code, sizeof code, "%x", format);
  EXPECT_EQ(messages(), " Warning> unable to use image 'wide' (code " + std::string(code) +
                            ":0:0, requested format: 1908). Most likely the problem is the size: " +
                            std::to_string(w) + "x1 .\n");
  setLogical("l_warn", 0);
  EXPECT_FALSE(gl_loadImageAsTexture2D(wide, name, false, nullptr, true));
  EXPECT_EQ(messages(), "");
}

TEST_F(TextureTest, AnImageThatDoesNotDecodeWarns) {
  KivImage damaged = fixture("value_damaged_idat.png");
  KivImage notJpeg = fixture("value_logo.png");
  notJpeg.type = ImageTypeJpeg;  // a record's type over other bytes
  notJpeg.stringFields.setAt(KivImage::NameSlot, KivString("fake.jpg"));
  KivImage forged = fixture("value_photo.jpg");
  forged.intFields.r(KivImage::WidthSlot) = 8;  // a stated size not the file's
  const struct {
    const KivImage* image;
    const char* name;
  } cases[] = {{&damaged, "value_damaged_idat.png"}, {&notJpeg, "fake.jpg"}, {&forged, "value_photo.jpg"}};
  for (const auto& c : cases) {
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_FALSE(gl_loadImageAsTexture2D(*c.image, name, false, nullptr, true)) << c.name;
    EXPECT_EQ(boundTexture(), 0);
    const std::string text = messages();
    EXPECT_NE(text.find(" Warning> unable to parse image file '" + std::string(c.name) + "'.\n"), std::string::npos)
        << text;
  }
  EXPECT_FALSE(gl_loadImageAsTexture2D(KivImage(), name, false, nullptr, true));
}

TEST_F(TextureTest, JpegTexturesDecode) {
  for (bool alpha : {true, false}) {
    ASSERT_TRUE(gl_loadImageAsTexture2D(fixture("value_photo.jpg"), name, false, nullptr, alpha)) << messages();
    Level l = boundLevel();
    ASSERT_EQ(l.w, 48);
    ASSERT_EQ(l.h, 36);
    // Lossy: within a few steps of the colours written.
    const unsigned char* left = l.at(8, 18);
    const unsigned char* right = l.at(40, 18);
    EXPECT_NEAR(left[0], 220, 8);
    EXPECT_NEAR(left[2], 30, 8);
    EXPECT_NEAR(right[0], 30, 8);
    EXPECT_NEAR(right[2], 220, 8);
    EXPECT_EQ(left[3], 255);
  }
}

TEST_F(TextureTest, FreeingKeepsTheName) {
  ASSERT_TRUE(gl_loadImageAsTexture2D(fixture("value_logo.png"), name, false, nullptr, true));
  EXPECT_EQ(gl_freeTexture2D(name), 1);
  EXPECT_EQ(boundLevel().w, 0);
  EXPECT_TRUE(glIsTexture(name));
  EXPECT_TRUE(texture2DAsPNG(static_cast<int>(name), 0).isNull());
}

TEST_F(TextureTest, ALevelBackAsPng) {
  KivImage logo = fixture("value_logo.png");
  ASSERT_TRUE(gl_loadImageAsTexture2D(logo, name, false, nullptr, true));
  const NumVector<unsigned char> original = imageGetRgb(logo, 0, true);
  GLuint other = 0;
  glGenTextures(1, &other);
  glBindTexture(GL_TEXTURE_2D, other);
  // By name, and (-1) the texture bound now.
  const KivString byName = texture2DAsPNG(static_cast<int>(name), 0);
  glBindTexture(GL_TEXTURE_2D, name);
  const KivString bound = texture2DAsPNG(-1, 0);
  glDeleteTextures(1, &other);
  for (const KivString* png : {&byName, &bound}) {
    KivImage back;
    ASSERT_TRUE(imageRead(ImageTypePng, back, *png));
    EXPECT_EQ(back.intFields[KivImage::WidthSlot], 300);
    EXPECT_EQ(back.intFields[KivImage::HeightSlot], 200);
    EXPECT_TRUE(imageGetRgb(back, 0, true) == original);
  }
}

}  // namespace textures_gui_test
