// Background images of a streamed project in vkb-host under an X server of
// the test's own: an album holding a palette PNG with tRNS and a JPEG (the
// value_* fixtures of tests/data/png), each set as the window's background
// from the page and its pixels checked in the snapshot.
#include "tests/plugin/slidehost.h"
#include "tests/sourcedir.h"

namespace bgtextures_gui_test {

using slidehost::Image;
using slidehost::readPng;

class BgTextureHostTest : public slidehost::SlideHost {
protected:
  // An album item of the fixture's bytes; "" when it cannot be made.
  static std::string item(const char* fixture) {
    const std::string bytes = testshell::readFile(testsource::sourceDir() + "/tests/data/png/" + fixture);
    KivImage image;
    if (!image.setImage(KivString(bytes.data(), static_cast<int>(bytes.size())))) return std::string();
    image.stringFields.r(KivImage::NameSlot) = KivString(fixture);
    unsigned int length = 0;
    char* b = pitem_as_bin(PT_IMAGE, &image, &length, 0);
    std::string out(b ? b : "", b ? length : 0);
    std::free(b);
    return out;
  }
  // p.vkb in the test's home with the album "pics": the palette PNG, then
  // the JPEG; "" when an item cannot be made.
  std::string project() {
    vkbbuilder::Body pics;
    pics.i4(0).i4(2).i4(PT_IMAGE);
    for (const char* f : {"value_palette_trns.png", "value_photo.jpg"}) {
      const std::string i = item(f);
      if (i.empty()) return std::string();
      pics.i4(static_cast<long long>(i.size())).raw(i);
    }
    vkbbuilder::Project p;
    p.add("pics", 41, pics);
    const std::string file = home + "/p.vkb";
    std::ofstream(file, std::ios::binary) << p.bytes();
    return file;
  }
  // The pixel at (x, y) from the top left.
  static std::vector<int> at(const Image& m, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * m.width + x) * 3;
    return {m.rgb[i], m.rgb[i + 1], m.rgb[i + 2]};
  }
};

TEST_F(BgTextureHostTest, PalettePngWithTransparencyAndJpegBackgrounds) {
  const std::string file = project();
  ASSERT_FALSE(file.empty());
  std::ofstream(home + "/page.txt") << "embed width=160 height=120 src=" << file << "\n"
                                    << "wait 2000\n"
                                    << "call RunCommands \"set background image pics[1] full\"\n"
                                    << "wait 800\n"
                                    << "snapshot palette.png\n"
                                    << "call RunCommands \"set background image pics[2] full\"\n"
                                    << "wait 800\n"
                                    << "snapshot photo.png\n"
                                    << "quit\n";
  ASSERT_EQ(host("--page page.txt"), 0) << hostOut << hostErr();
  Image palette, photo;
  ASSERT_TRUE(readPng(home + "/palette.png", &palette)) << hostOut << hostErr();
  ASSERT_TRUE(readPng(home + "/photo.png", &photo));
  ASSERT_EQ(palette.width, 160);
  ASSERT_EQ(photo.width, 160);
  // The palette's three bands fill the window's thirds; the background is
  // drawn opaque, so the transparent band shows its palette colour.
  const struct {
    int x, y;
    std::vector<int> colour;
  } bands[] = {{26, 20, {255, 0, 0}}, {26, 90, {255, 0, 0}}, {80, 20, {0, 0, 255}}, {80, 60, {0, 0, 255}},
               {133, 20, {0, 255, 0}}};
  for (const auto& b : bands) EXPECT_EQ(at(palette, b.x, b.y), b.colour) << b.x << "," << b.y << hostErr();
  // The JPEG's halves, within its loss.
  const struct {
    int x, y, r, b;
  } halves[] = {{30, 30, 220, 30}, {30, 90, 220, 30}, {130, 30, 30, 220}, {110, 60, 30, 220}};
  for (const auto& h : halves) {
    const std::vector<int> c = at(photo, h.x, h.y);
    EXPECT_NEAR(c[0], h.r, 12) << h.x << "," << h.y << hostErr();
    EXPECT_NEAR(c[1], 30, 12) << h.x << "," << h.y;
    EXPECT_NEAR(c[2], h.b, 12) << h.x << "," << h.y;
  }
}

}  // namespace bgtextures_gui_test
