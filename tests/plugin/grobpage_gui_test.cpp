// A project of graphics objects and a map given to vkb-host as a page's
// projectFile, shown through RunCommands under an X server of the test's
// own: the square displayed solid, coloured red and centred is red in the
// middle of the snapshot, connected it turns lightyellow, and the map's
// point cloud covers part of the window.
#include "tests/plugin/slidehost.h"

#include "tests/graphics/render/grobproject.h"

namespace grobpage_gui_test {

using slidehost::Image;
using slidehost::readPng;

const int kWidth = 160, kHeight = 120, kLogo = 20;

struct Pixel {
  int r, g, b;
};

Pixel at(const Image& im, int x, int y) {
  const unsigned char* p = &im.rgb[3 * (static_cast<size_t>(y) * im.width + x)];
  return {p[0], p[1], p[2]};
}

// Pixels unlike the corner's background, the logo's corner left out.
int drawn(const Image& im) {
  const Pixel bg = at(im, 0, 0);
  int n = 0;
  for (int y = 0; y < im.height; y++)
    for (int x = 0; x < im.width; x++) {
      if (x >= im.width - kLogo && y >= im.height - kLogo) continue;
      const Pixel p = at(im, x, y);
      n += p.r != bg.r || p.g != bg.g || p.b != bg.b;
    }
  return n;
}

class GrobPageTest : public slidehost::SlideHost {
protected:
  void SetUp() override {
    SlideHost::SetUp();
    if (HasFatalFailure()) return;
    file = home + "/grobs.vkb";
    ASSERT_EQ(grobproject::write(file), 1) << reported;
  }
  // The snapshot after the viewer was given the project and ran commands
  // (a text with \n for line ends); false without one.
  bool shown(const char* commands, Image* im) {
    std::ofstream page(home + "/page.txt");
    page << "embed width=" << kWidth << " height=" << kHeight << "\nwait 1000\nset projectFile " << file
         << "\nwait 1500\ncall RunCommands \"" << commands << "\"\nwait 1000\nsnapshot shot.png 1\nquit\n";
    page.close();
    EXPECT_EQ(host("--page page.txt"), 0) << hostOut;
    *im = Image();
    if (!readPng(home + "/shot.png", im)) return false;
    return im->width == kWidth && im->height == kHeight;
  }
  std::string file;
};

TEST_F(GrobPageTest, SquareRedThenHighlighted) {
  Image im;
  ASSERT_TRUE(shown("display g_sq solid\\ncolor g_sq red\\ncenter\\n", &im)) << hostOut << hostErr();
  const Pixel red = at(im, kWidth / 2, kHeight / 2);
  EXPECT_GT(red.r, 60) << hostOut << hostErr();
  EXPECT_LT(red.g, red.r / 4);
  EXPECT_EQ(red.g, red.b);

  ASSERT_TRUE(shown("display g_sq solid\\ncolor g_sq red\\ncenter\\nconnect g_sq\\n", &im)) << hostOut;
  const Pixel yellow = at(im, kWidth / 2, kHeight / 2);
  EXPECT_GT(yellow.g, yellow.b + 20) << yellow.r << "," << yellow.g << "," << yellow.b;
  EXPECT_NEAR(yellow.r, yellow.g, 2);
}

// Against a frame that shows none of them (the host draws its overlays in
// both): the map's cloud adds its points, the point set asked to be solid
// adds nothing.
TEST_F(GrobPageTest, MapPointCloudAndThePointSetThatIsNotSolid) {
  Image im;
  ASSERT_TRUE(shown("undisplay g_pt\\n", &im)) << hostOut << hostErr();
  const int none = drawn(im);
  ASSERT_TRUE(shown("display m_box\\ncenter\\n", &im)) << hostOut << hostErr();
  EXPECT_GT(drawn(im), none + 300) << hostOut << hostErr();
  ASSERT_TRUE(shown("display g_pt solid\\n", &im)) << hostOut;
  EXPECT_EQ(drawn(im), none);
}

}  // namespace grobpage_gui_test
