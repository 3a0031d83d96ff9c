// A project with an object and two slides streamed into vkb-host under an
// X server of the test's own: the currentSlide attribute picks the slide
// shown (its background and what it shows of the object), and the page's
// NextSlide steps through the slides the viewer counted.
#include "tests/plugin/slidehost.h"

namespace slideshow_gui_test {

using slidehost::Image;
using slidehost::kOverlayPixels;
using slidehost::readPng;

class SlideHostTest : public slidehost::SlideHost {
protected:
  std::string project() { return SlideHost::project("tour"); }
};

TEST_F(SlideHostTest, CurrentSlideChoosesTheSlideShown) {
  const std::string file = project();
  ASSERT_FALSE(file.empty()) << reported;
  ASSERT_GE(white, 0);
  Image first, second;
  ASSERT_EQ(host("--snapshot s0.png --after 3000 width=160 height=120 currentSlide=0 src=" + file), 0) << hostOut;
  ASSERT_TRUE(readPng(home + "/s0.png", &first)) << hostOut;
  ASSERT_EQ(host("--snapshot s1.png --after 3000 width=160 height=120 currentSlide=1 src=" + file), 0) << hostOut;
  ASSERT_TRUE(readPng(home + "/s1.png", &second)) << hostOut;
  const int all = 160 * 120;
  // Slide 0: a white background around the spheres.
  const int whites = first.count(255, 255, 255);
  EXPECT_GT(whites, all / 10);
  EXPECT_LT(whites, all - 100) << "no object drawn " << hostOut << hostErr();
  EXPECT_LT(first.count(0, 0, 0), all / 10);
  // Slide 1 hides the object: only its black background is left.
  EXPECT_GE(second.count(0, 0, 0), all - kOverlayPixels);
}

TEST_F(SlideHostTest, NextSlideStepsToTheSecondSlide) {
  const std::string file = project();
  ASSERT_FALSE(file.empty()) << reported;
  std::ofstream(home + "/page.txt") << "embed width=96 height=72 src=" << file << "\n"
                                    << "wait 2500\n"
                                    << "get nofSlides\n"
                                    << "call NextSlide\n"
                                    << "wait 1500\n"
                                    << "get currentSlide\n"
                                    << "snapshot next.png\n"
                                    << "call NextSlide\n"
                                    << "get currentSlide\n"
                                    << "quit\n";
  ASSERT_EQ(host("--page page.txt"), 0) << hostOut;
  EXPECT_NE(hostOut.find("get nofSlides = 2\n"), std::string::npos) << hostOut;
  // The second call finds no further slide and stays.
  const size_t once = hostOut.find("get currentSlide = 1\n");
  ASSERT_NE(once, std::string::npos) << hostOut;
  EXPECT_NE(hostOut.find("get currentSlide = 1\n", once + 1), std::string::npos) << hostOut;
  Image next;
  ASSERT_TRUE(readPng(home + "/next.png", &next));
  EXPECT_GE(next.count(0, 0, 0), 96 * 72 - kOverlayPixels);
}

}  // namespace slideshow_gui_test
