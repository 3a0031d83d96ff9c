// Image values over the committed value_* fixtures (tests/data/png): files
// recognised by content whatever their extension, JPEG images without
// pixels, a damaged IDAT that passes the header but not the decoder, the
// pixels of palette and RGBA pictures in both row orders, pixels set and
// read back, the three resampling methods chosen by exact text, alpha
// composited away on resize, and the one-line description.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/io/kivimage.h"
#include "base/io/pixelbuffer.h"
#include "engine/io/write/imagevalues.h"
#include "tests/engine/testshell.h"
#include "tests/sourcedir.h"

namespace imagevalues_test {

using testshell::drain;
using testshell::readFile;

// Reads picture fixtures into KivImage values and checks what the image functions report, decode,
// resize and refuse. readFixture() loads a file, and the small accessors take its size, name and
// stored file bytes out of the image's int and string fields, answering 0 or empty when the fields
// were never filled. Pixels are not kept decoded: imageGetRgb produces them from the stored PNG
// bytes on request, so a test can change the stated size or the bytes separately and see which one
// a function relies on. Refused operations must leave the image as it was, which the tests check
// through its size, type or bytes.
std::string fixture(const std::string& name) { return testsource::sourceDir() + "/tests/data/png/" + name; }

// Passes the length along, since picture files contain zero bytes that would end a C string early.
KivString bytesOf(const std::string& s) { return KivString(s.data(), static_cast<int>(s.size())); }

// A fixture that can't be read is reported here but does not stop the test, which goes on with an
// unknown image; callers that index pixels check the size first.
KivImage readFixture(const std::string& name) {
  KivImage image = imageReadFile(KivString(fixture(name).c_str()));
  EXPECT_NE(image.type, ImageTypeUnknown) << name;
  return image;
}

// An unknown image has no int fields, so its width counts as 0 instead of being read out of range.
int width(const KivImage& image) { return image.intFields.size() > 1 ? image.intFields[KivImage::WidthSlot] : 0; }
int height(const KivImage& image) { return image.intFields.size() > 1 ? image.intFields[KivImage::HeightSlot] : 0; }
std::string nameOf(const KivImage& image) {
  return image.stringFields.size() > 0 ? image.stringFields[KivImage::NameSlot].c_str() : "";
}
// Copies by length for the sake of zero bytes, and turns a null data pointer into an empty string.
std::string bytesIn(const KivImage& image) {
  if (image.stringFields.size() <= KivImage::BytesSlot) return std::string();
  const KivString& b = image.stringFields[KivImage::BytesSlot];
  return std::string(b.data() ? b.data() : "", static_cast<size_t>(b.length()));
}

// Pixel (x, y) of a buffer of c components, row y counted from its start.
std::vector<int> px(const NumVector<unsigned char>& v, int w, int c, int x, int y) {
  // For w = 300 and c = 4, pixel (20, 5) starts at byte (5 * 300 + 20) * 4 = 6080.
  std::vector<int> out;
  for (int k = 0; k < c; ++k) out.push_back(v[(y * w + x) * c + k]);
  return out;
}

class ImageValuesTest : public testshell::ShellOutputTest {};

TEST_F(ImageValuesTest, FilesAreRecognisedByContent) {
  const struct {
    const char* fixture;  // null: the file holds text
    const char* as;
    KivImageType type;
    int w, h;
  } cases[] = {
      {"value_logo.png", "logo.png", ImageTypePng, 300, 200},
      {"value_logo.png", "picture.jpg", ImageTypePng, 300, 200},
      {"value_photo.jpg", "photo.png", ImageTypeJpeg, 48, 36},
      {"value_photo.jpg", "photo", ImageTypeJpeg, 48, 36},
      {"value_palette_trns.png", "p.txt", ImageTypePng, 48, 36},
      {nullptr, "notes.png", ImageTypeUnknown, 0, 0},
  };
  for (const auto& c : cases) {
    // The fixture is copied under another name, so that a PNG can be called picture.jpg and a JPEG
    // can have no extension: the type must then come from the bytes.
    const std::string path = home + "/" + c.as;
    const std::string bytes = c.fixture ? readFile(fixture(c.fixture)) : std::string("not a picture\n");
    ASSERT_FALSE(bytes.empty()) << c.fixture;
    testshell::writeFile(path, bytes);
    KivImage image = imageReadFile(KivString(path.c_str()));
    EXPECT_EQ(image.type, c.type) << c.as;
    EXPECT_EQ(width(image), c.w) << c.as;
    EXPECT_EQ(height(image), c.h) << c.as;
    // Text under a .png name is not an image: it gets no string fields, so there is no name or
    // content to compare.
    if (c.type == ImageTypeUnknown) {
      EXPECT_EQ(image.stringFields.size(), 0) << c.as;
      continue;
    }
    // The stored name is the last part of the path, without the directory.
    EXPECT_EQ(nameOf(image), c.as);
    EXPECT_EQ(bytesIn(image), bytes) << c.as;
  }
}

TEST_F(ImageValuesTest, MissingAndEmptyFilesGiveAnEmptyImage) {
  testshell::writeFile(home + "/empty.png", "");
  // The third path is the test's home directory itself, which exists but can't be read as a
  // picture.
  for (const std::string& path : {home + "/empty.png", home + "/absent.png", home}) {
    KivImage image = imageReadFile(KivString(path.c_str()));
    EXPECT_EQ(image.type, ImageTypeUnknown) << path;
    EXPECT_TRUE(image.stringFields.isNull()) << path;
  }
  // Failing to read is silent; the empty image is the whole report.
  EXPECT_EQ(drain(err), "");
}

TEST_F(ImageValuesTest, JpegImagesCarryNoPixels) {
  KivImage photo = readFixture("value_photo.jpg");
  EXPECT_TRUE(imageGetRgb(photo, 0, false).isNull());
  EXPECT_TRUE(imageGetRgb(photo, 1, true).isNull());
  // A JPEG is described by name and type alone, without the size that a PNG's description gives.
  EXPECT_EQ(std::string(imageFullDescription(photo).c_str()), "value_photo.jpg,jpeg");
  // Nothing to resample: the image stays as it was.
  EXPECT_FALSE(imageResize(photo, 24, 18, KivString("fast")));
  EXPECT_EQ(photo.type, ImageTypeJpeg);
  EXPECT_EQ(width(photo), 48);
  EXPECT_TRUE(imageGetRgb(KivImage(), 0, false).isNull());
}

TEST_F(ImageValuesTest, ADamagedIdatReadsButDoesNotDecode) {
  const KivString bytes = bytesOf(readFile(fixture("value_damaged_idat.png")));
  KivImage image;
  // Reading looks at the header, so the stated 8x8 is accepted; the damage shows up when the
  // pixels are decoded.
  ASSERT_TRUE(imageRead(ImageTypePng, image, bytes));
  EXPECT_EQ(width(image), 8);
  EXPECT_EQ(std::string(imageFullDescription(image).c_str()), ",png,8x8,8-bit color,non-interlaced");
  // The message is gathered both from what errorsOf catches and from the shell's error stream, and
  // the two are searched together.
  std::string errors = testshell::errorsOf([&] {
    EXPECT_TRUE(imageGetRgb(image, 0, false).isNull());
    EXPECT_TRUE(imageGetRgb(image, 0, true).isNull());
  });
  errors += drain(err);
  EXPECT_NE(errors.find("[2292]"), std::string::npos) << errors;
  // Resizing needs the pixels: it fails and keeps the image.
  EXPECT_FALSE(imageResize(image, 4, 4, KivString("fast")));
  EXPECT_EQ(width(image), 8);
}

TEST_F(ImageValuesTest, PixelsOfPaletteAndAlphaPictures) {
  KivImage palette = readFixture("value_palette_trns.png");
  KivImage logo = readFixture("value_logo.png");
  // Flag 1 reverses the row order. In the 300x200 logo, pixel (0, 199) unflipped and pixel (0, 0)
  // flipped are both the lower left corner, blue; (200, 199) flipped is the green of the top row.
  const struct {
    const KivImage* image;
    unsigned flags;
    bool alpha;
    int x, y;  // in the buffer
    std::vector<int> expected;
  } cases[] = {
      // tRNS is the palette's alpha: kept with alpha, else dropped.
      {&palette, 0, true, 0, 0, {255, 0, 0, 255}},
      {&palette, 0, true, 20, 5, {0, 0, 255, 0}},
      {&palette, 0, true, 40, 35, {0, 255, 0, 128}},
      {&palette, 0, false, 20, 5, {0, 0, 255}},
      {&palette, 0, false, 40, 35, {0, 255, 0}},
      // Top row first: green at the upper right; flipped, blue and the
      // transparent quadrant come first.
      {&logo, 0, true, 200, 0, {0, 255, 0, 255}},
      {&logo, 0, true, 0, 199, {0, 0, 255, 255}},
      {&logo, 1, true, 0, 0, {0, 0, 255, 255}},
      {&logo, 1, true, 299, 0, {255, 255, 255, 0}},
      {&logo, 1, false, 200, 199, {0, 255, 0}},
      {&logo, 0, false, 299, 199, {255, 255, 255}},
  };
  for (const auto& c : cases) {
    const int w = width(*c.image), h = height(*c.image), comps = c.alpha ? 4 : 3;
    // An unread fixture has size 0, and an empty buffer would then pass the size check below and
    // be indexed out of range.
    ASSERT_GT(w * h, 0) << "the fixture was not read";
    NumVector<unsigned char> v = imageGetRgb(*c.image, c.flags, c.alpha);
    // Without alpha a pixel is three bytes, so the logo gives 300 * 200 * 3 = 180000 and not
    // 240000.
    ASSERT_EQ(v.size(), w * h * comps) << nameOf(*c.image) << " " << c.x << "," << c.y;
    EXPECT_EQ(px(v, w, comps, c.x, c.y), c.expected)
        << nameOf(*c.image) << " flags " << c.flags << " alpha " << c.alpha << " at " << c.x << "," << c.y;
  }
}

TEST_F(ImageValuesTest, AStatedSizeBeyondTheLimitAllocatesNothing) {
  KivImage logo = readFixture("value_logo.png");
  // The int fields now claim 100000 x 100000 while the PNG bytes still say 300x200. At four
  // components that would be 40000000000 bytes, so the call must give up on the claim.
  logo.intFields.r(KivImage::WidthSlot) = 100000;
  logo.intFields.r(KivImage::HeightSlot) = 100000;
  EXPECT_TRUE(imageGetRgb(logo, 0, true).isNull());
  // The limit is 2^30 bytes and is itself allowed: 16384 * 16384 * 4 is exactly that, and one more
  // row gives 0. The last case multiplies to more than a signed 64-bit number holds, so a product
  // that wrapped could pass for a small one.
  const struct {
    int w, h, c;
    size_t bytes;
  } sizes[] = {
      {300, 200, 4, 240000}, {0, 10, 3, 0}, {10, -1, 3, 0}, {16384, 16384, 4, size_t(1) << 30},
      {16384, 16385, 4, 0},  {2147483647, 2147483647, 4, 0},
  };
  for (const auto& s : sizes) EXPECT_EQ(imagePixelBytes(s.w, s.h, s.c), s.bytes) << s.w << "x" << s.h;
}

TEST_F(ImageValuesTest, PixelsSetAndReadBack) {
  // Six pixels of 3x2 with varied alpha. The second has alpha 0 and must still return 4, 5, 6,
  // which shows that colours are stored as given and not multiplied by alpha.
  const unsigned char rgba[] = {1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 100, 10, 11, 12, 255, 13, 14, 15, 1, 16, 17, 18, 2};
  NumVector<unsigned char> pixels(24);
  for (int i = 0; i < 24; ++i) pixels.r(i) = rgba[i];
  KivImage image;
  // The fields have to exist before the name can be set; imageSetPixels then fills in type, size
  // and bytes and keeps the name.
  image.expandFields();
  image.stringFields.setAt(KivImage::NameSlot, KivString("made"));
  ASSERT_TRUE(imageSetPixels(image, ImageTypePng, PixelFormatRGBA, pixels, 3, 2));
  EXPECT_EQ(image.type, ImageTypePng);
  EXPECT_EQ(std::string(imageFullDescription(image).c_str()), "made,png,3x2,8-bit color-alpha,non-interlaced");
  NumVector<unsigned char> back = imageGetRgb(image, 0, true);
  ASSERT_EQ(back.size(), 24);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(back[i], rgba[i]) << i;

  // Refusals leave the image as it was.
  const std::string before = bytesIn(image);
  // One byte less than the 3 * 2 * 4 = 24 that the size and format require.
  NumVector<unsigned char> shortPixels(23, 0);
  const struct {
    KivImageType type;
    // Held as an int so that the table can contain 7, which is then cast and has to be refused as
    // a format.
    int format;
    const NumVector<unsigned char>* pixels;
    int w, h;
  } refused[] = {
      {ImageTypeJpeg, PixelFormatRGBA, &pixels, 3, 2},
      {ImageTypePng, PixelFormatRGBA, &shortPixels, 3, 2},
      {ImageTypePng, 7, &pixels, 3, 2},
      {ImageTypePng, PixelFormatRGB, &pixels, 0, 2},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(imageSetPixels(image, r.type, static_cast<KivPixelFormat>(r.format), *r.pixels, r.w, r.h))
        << r.type << " " << r.format << " " << r.w;
    EXPECT_EQ(bytesIn(image), before);
    EXPECT_EQ(width(image), 3);
  }
  EXPECT_FALSE(imageSetPixels(image, ImageTypePng, PixelFormatRGB, NumVector<unsigned char>(), 1, 1));
  EXPECT_EQ(nameOf(image), "made");
}

TEST_F(ImageValuesTest, ResizeChoosesTheMethodByExactText) {
  const KivImage ramp = readFixture("value_ramp.png");
  const NumVector<unsigned char> source = imageGetRgb(ramp, 0, false);
  // Six bytes are two pixels of three components in one row, the size passed to scaleImageFiltered
  // below.
  ASSERT_EQ(source.size(), 6);
  // Calls the scaler directly, from 2x1 to 5x1 pixels, so that the resize is compared with the
  // filter's own output and not with numbers fixed in the test.
  auto expected = [&](KivImageFilter f) { return scaleImageFiltered(source, 3, 2, 1, 5, 1, f); };
  // The three methods differ on the ramp, or the table would show nothing.
  ASSERT_FALSE(expected(ImageFilterNearest) == expected(ImageFilterBell));
  ASSERT_FALSE(expected(ImageFilterBilinear) == expected(ImageFilterBell));
  ASSERT_FALSE(expected(ImageFilterNearest) == expected(ImageFilterBilinear));
  const struct {
    KivString method;
    KivImageFilter filter;
  } cases[] = {
      {KivString("fast"), ImageFilterNearest},   {KivString("bilinear"), ImageFilterBilinear},
      {KivString("bell"), ImageFilterBell},      {KivString("Fast"), ImageFilterBell},
      {KivString("Bilinear"), ImageFilterBell},  {KivString("fast "), ImageFilterBell},
      {KivString(""), ImageFilterBell},          {KivString(), ImageFilterBell},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that one resize does not start from the result of the
    // previous one.
    KivImage image = ramp;
    ASSERT_TRUE(imageResize(image, 5, 1, c.method)) << c.method.c_str();
    EXPECT_EQ(width(image), 5);
    EXPECT_EQ(height(image), 1);
    EXPECT_EQ(nameOf(image), "value_ramp.png");
    // The match is exact: "Fast" with a capital, "fast " with a space, an empty text and a null
    // text all fall back to the bell filter, without an error.
    EXPECT_TRUE(imageGetRgb(image, 0, false) == expected(c.filter)) << "method '" << c.method.c_str() << "'";
  }
}

TEST_F(ImageValuesTest, ResizeCompositesAlphaAway) {
  // Over the file's bKGD colour (green) when it has one, else the alpha is
  // dropped and the pixel's own colour stays.
  const struct {
    const char* fixture;
    int w, h;
    int x, y;
    std::vector<int> expected;
  } cases[] = {
      {"value_alpha_bkgd.png", 8, 4, 0, 0, {200, 100, 50, 255}},
      {"value_alpha_bkgd.png", 8, 4, 7, 0, {0, 255, 0, 255}},
      {"value_alpha_bkgd.png", 8, 4, 1, 3, {0, 255, 0, 255}},
      {"value_logo.png", 150, 100, 149, 99, {255, 255, 255, 255}},
      {"value_logo.png", 150, 100, 0, 0, {255, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    KivImage image = readFixture(c.fixture);
    // The nearest method copies pixels without mixing neighbours, so the expected colours can be
    // stated exactly.
    ASSERT_TRUE(imageResize(image, c.w, c.h, KivString("fast"))) << c.fixture;
    const std::string d = imageFullDescription(image).c_str();
    // The result is stored as plain colour; a picture that still had its alpha would say
    // "color-alpha" here.
    EXPECT_NE(d.find(",8-bit color,non-interlaced"), std::string::npos) << d;
    // Alpha is asked for although the picture no longer has it, and it comes back as 255. The
    // logo's corner (149, 99) was white with alpha 0 and is now opaque white.
    NumVector<unsigned char> v = imageGetRgb(image, 0, true);
    ASSERT_EQ(v.size(), c.w * c.h * 4);
    EXPECT_EQ(px(v, c.w, 4, c.x, c.y), c.expected) << c.fixture << " at " << c.x << "," << c.y;
  }
}

TEST_F(ImageValuesTest, ResizeOfEmptyAndToNoSize) {
  KivImage empty;
  // Resizing an image without a type counts as success and does nothing: it gets neither a type
  // nor a size.
  EXPECT_TRUE(imageResize(empty, 10, 10, KivString("fast")));
  EXPECT_EQ(empty.type, ImageTypeUnknown);
  EXPECT_TRUE(empty.intFields.isNull());
  KivImage ramp = readFixture("value_ramp.png");
  const std::string before = bytesIn(ramp);
  for (int w : {0, -3}) {
    EXPECT_FALSE(imageResize(ramp, w, 1, KivString("fast"))) << w;
    EXPECT_EQ(bytesIn(ramp), before);
  }
  // A target beyond the pixel limit is refused like an empty one, and the ramp keeps its width of
  // 2.
  EXPECT_FALSE(imageResize(ramp, 100000, 100000, KivString("fast")));
  EXPECT_EQ(width(ramp), 2);
}

TEST_F(ImageValuesTest, TheOneLineDescription) {
  KivImage logo = readFixture("value_logo.png");
  logo.stringFields.setAt(KivImage::NameSlot, KivString("logo.png"));
  // Copied after the name is set, so both have it; shortening the copy's bytes must not touch the
  // logo, whose full description is checked as well.
  KivImage cut = logo;
  // Twenty bytes are the PNG signature (8), the length and name of the header chunk (4 + 4) and
  // the width (4), so the height is missing. The int fields still hold 300x200, yet the
  // description says CORRUPTED because it is made from the bytes.
  cut.stringFields.setAt(KivImage::BytesSlot, KivString(bytesIn(logo).data(), 20));
  const struct {
    KivImage image;
    const char* expected;
  } cases[] = {
      {logo, "logo.png,png,300x200,8-bit color-alpha,non-interlaced"},
      {readFixture("value_palette_trns.png"), "value_palette_trns.png,png,48x36,2-bit palette,non-interlaced"},
      {cut, "logo.png,png,CORRUPTED"},
      {readFixture("value_photo.jpg"), "value_photo.jpg,jpeg"},
      {KivImage(), ","},
  };
  // The empty image gives a lone comma: an empty name, the separator and nothing for the type.
  for (const auto& c : cases) EXPECT_EQ(std::string(imageFullDescription(c.image).c_str()), c.expected);
}

}  // namespace imagevalues_test
