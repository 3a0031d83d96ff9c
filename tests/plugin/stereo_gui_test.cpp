// Side-by-side stereo in a page shown by vkb-host: after set stereo on
// simple the red square of a project appears twice, in the left and the
// right half of the unchanged drawing area; set stereo off returns to one
// view.
#include "tests/plugin/slidehost.h"

#include "tests/graphics/render/grobproject.h"

namespace stereo_gui_test {

using slidehost::Image;
using slidehost::readPng;

const int kWidth = 160, kHeight = 120;

struct Pixel {
  int r, g, b;
};

Pixel at(const Image& im, int x, int y) {
  const unsigned char* p = &im.rgb[3 * (static_cast<size_t>(y) * im.width + x)];
  return {p[0], p[1], p[2]};
}

bool red(Pixel p) { return p.r > 60 && p.g < p.r / 4 && p.b < p.r / 4; }

class StereoPageTest : public slidehost::SlideHost {
protected:
  void SetUp() override {
    SlideHost::SetUp();
    if (HasFatalFailure()) return;
    file = home + "/grobs.vkb";
    ASSERT_EQ(grobproject::write(file), 1) << reported;
  }
  // The snapshot after the viewer was given the project, ran commands (a
  // text with \n for line ends) and was clicked in a corner, so that the
  // host itself redraws; false without one of the page's size.
  bool shown(const char* commands, Image* im) {
    std::ofstream page(home + "/page.txt");
    page << "embed width=" << kWidth << " height=" << kHeight << "\nwait 1000\nset projectFile " << file
         << "\nwait 1500\ncall RunCommands \"" << commands
         << "\"\nwait 1000\nclick 5 5\nwait 500\nsnapshot shot.png 1\nquit\n";
    page.close();
    EXPECT_EQ(host("--page page.txt"), 0) << hostOut;
    *im = Image();
    if (!readPng(home + "/shot.png", im)) return false;
    return im->width == kWidth && im->height == kHeight;
  }
  std::string file;
};

TEST_F(StereoPageTest, SquareTwiceSideBySideThenOnce) {
  const char* square = "display g_sq solid\\ncolor g_sq red\\ncenter\\n";
  const std::string on = std::string(square) + "set stereo on simple\\n";
  Image im;
  ASSERT_TRUE(shown(on.c_str(), &im)) << hostOut << hostErr();
  EXPECT_TRUE(red(at(im, kWidth / 4, kHeight / 2))) << hostOut << hostErr();
  EXPECT_TRUE(red(at(im, 3 * kWidth / 4, kHeight / 2)));
  // Between the two squares, and above them (each view halves the
  // square's height), the background.
  EXPECT_FALSE(red(at(im, kWidth / 2, kHeight / 2)));
  EXPECT_FALSE(red(at(im, kWidth / 4, kHeight / 8)));

  const std::string off = on + "set stereo off simple\\n";
  ASSERT_TRUE(shown(off.c_str(), &im)) << hostOut << hostErr();
  EXPECT_TRUE(red(at(im, kWidth / 2, kHeight / 2))) << hostOut << hostErr();
}

}  // namespace stereo_gui_test
