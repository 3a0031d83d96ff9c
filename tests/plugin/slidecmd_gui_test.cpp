// The slide commands from a page in vkb-host under an X server of the
// test's own: a project with ubiquitin and a slide parray "deck" (a white
// slide showing the object as balls, a black one hiding it) and an album
// "pics" (a green image, then a red one) is shown
// with display deck 2, stepped with display slide, captured with add slide
// and the capture brought back with display slide 3; then the album's
// second image is set as the background from the page and taken off
// again; pixels checked.
#include <chrono>

#include "tests/plugin/slidehost.h"

namespace slidecmd_gui_test {

using slidehost::Image;
using slidehost::kOverlayPixels;
using slidehost::readPng;

class SlideCmdHostTest : public slidehost::SlideHost {
protected:
  std::string project() { return SlideHost::project("deck", "pics"); }
};

TEST_F(SlideCmdHostTest, PageShowsStepsAndCapturesSlides) {
  const std::string file = project();
  ASSERT_FALSE(file.empty()) << reported;
  std::ofstream(home + "/page.txt") << "embed width=160 height=120 src=" << file << "\n"
                                    << "wait 2500\n"
                                    << "call RunCommands \"display deck 2\"\n"
                                    << "wait 800\n"
                                    << "snapshot two.png\n"
                                    << "call RunCommands \"display slide\"\n"
                                    << "wait 800\n"
                                    << "snapshot one.png\n"
                                    << "call RunCommands \"add slide \\\"cap\\\"\"\n"
                                    << "call RunCommands \"display deck 2\"\n"
                                    << "wait 800\n"
                                    << "snapshot dark.png\n"
                                    << "call RunCommands \"display slide 3\"\n"
                                    << "wait 800\n"
                                    << "snapshot cap.png\n"
                                    << "call RunCommands \"set background image pics[2] full\"\n"
                                    << "wait 800\n"
                                    << "snapshot red.png\n"
                                    << "call RunCommands \"set background image pics[2] off\"\n"
                                    << "wait 800\n"
                                    << "snapshot back.png\n"
                                    << "quit\n";
  ASSERT_EQ(host("--page page.txt"), 0) << hostOut << hostErr();
  const int all = 160 * 120;
  Image two, one, dark, cap;
  ASSERT_TRUE(readPng(home + "/two.png", &two)) << hostOut;
  ASSERT_TRUE(readPng(home + "/one.png", &one));
  ASSERT_TRUE(readPng(home + "/dark.png", &dark));
  ASSERT_TRUE(readPng(home + "/cap.png", &cap));
  // Slide 2 hides the object on black.
  EXPECT_GE(two.count(0, 0, 0), all - kOverlayPixels) << hostErr();
  // The next one (wrapping to 1): white around the balls.
  const int whites = one.count(255, 255, 255);
  EXPECT_GT(whites, all / 10);
  EXPECT_LT(whites, all - 100) << "no object drawn";
  EXPECT_GE(dark.count(0, 0, 0), all - kOverlayPixels);
  // The capture of slide 1's display brings the same picture back; only
  // the slide buttons differ (slide 3 is the last, slide 1 the first).
  ASSERT_EQ(cap.rgb.size(), one.rgb.size());
  int differing = 0;
  for (size_t i = 0; i + 2 < cap.rgb.size(); i += 3)
    differing += cap.rgb[i] != one.rgb[i] || cap.rgb[i + 1] != one.rgb[i + 1] || cap.rgb[i + 2] != one.rgb[i + 2];
  EXPECT_LE(differing, kOverlayPixels);
  // The album's second image (the window's aspect) fills the window
  // behind the object: every pixel of the slide's white background turns
  // red but for the window's last row and column, which the fitted image
  // leaves to the clear colour; the object is drawn over it, and the
  // first image is not shown. Off gives the slide's picture back.
  Image red, back;
  ASSERT_TRUE(readPng(home + "/red.png", &red));
  ASSERT_TRUE(readPng(home + "/back.png", &back));
  ASSERT_EQ(red.rgb.size(), cap.rgb.size());
  ASSERT_EQ(back.rgb.size(), cap.rgb.size());
  auto at = [](const Image& m, size_t i, int r, int g, int b) {
    return m.rgb[i] == r && m.rgb[i + 1] == g && m.rgb[i + 2] == b;
  };
  int notRed = 0, objectChanged = 0, notBack = 0;
  for (size_t i = 0; i + 2 < cap.rgb.size(); i += 3) {
    const bool background = at(cap, i, 255, 255, 255);
    notRed += background && !at(red, i, 255, 0, 0);
    objectChanged += !background && !at(red, i, cap.rgb[i], cap.rgb[i + 1], cap.rgb[i + 2]);
    notBack += !at(back, i, cap.rgb[i], cap.rgb[i + 1], cap.rgb[i + 2]);
  }
  EXPECT_GT(red.count(255, 0, 0), all / 2) << hostErr();
  EXPECT_LE(notRed, 160 + 120) << hostErr();
  EXPECT_LE(objectChanged, kOverlayPixels);
  EXPECT_EQ(red.count(0, 255, 0), 0);
  EXPECT_EQ(back.count(255, 0, 0), 0);
  EXPECT_LE(notBack, kOverlayPixels);
}

// A page asking for a ten-minute move gets the viewer's cap (10 s): the
// host's run ends long before its timeout and the slide is shown.
TEST_F(SlideCmdHostTest, APageTransitionTimeIsCapped) {
  const std::string file = project();
  ASSERT_FALSE(file.empty()) << reported;
  std::ofstream(home + "/page.txt") << "embed width=160 height=120 src=" << file << "\n"
                                    << "wait 2500\n"
                                    << "call RunCommands \"display deck 2 smooth=600000\"\n"
                                    << "wait 800\n"
                                    << "snapshot long.png\n"
                                    << "quit\n";
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(host("--page page.txt"), 0) << hostOut << hostErr();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(seconds, 40.0);
  Image long_;
  ASSERT_TRUE(readPng(home + "/long.png", &long_));
  EXPECT_GE(long_.count(0, 0, 0), 160 * 120 - kOverlayPixels);
}

}  // namespace slidecmd_gui_test
