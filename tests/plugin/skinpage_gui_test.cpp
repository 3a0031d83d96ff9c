// A page in vkb-host under an X server of the test's own that streams 1ubi
// into its viewer, hides it and shows its skin through RunCommands: the snapshot holds a
// solid surface over the middle of the window, undisplay skin gives the
// empty picture back, and a second display skin shows the surface again.
#include "tests/plugin/slidehost.h"

namespace skinpage_gui_test {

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

// Pixels that differ from the same pixel of the picture before.
int changed(const Image& a, const Image& b) {
  int n = 0;
  for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
    n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
  return n;
}

class SkinPageTest : public slidehost::SlideHost {};

TEST_F(SkinPageTest, UbiquitinSkinShownRemovedAndShownAgain) {
  const char* src = std::getenv("VKB_SOURCE_DIR");
  const std::string file = std::string(src ? src : VKB_SOURCE_DIR) + "/tests/data/pdb/1ubi.pdb";
  // A streamed file's object is named after its type: a_pdb.
  std::ofstream page(home + "/page.txt");
  page << "embed width=" << kWidth << " height=" << kHeight << " src=" << file << "\nwait 2500\n"
       << "call RunCommands \"center\\nundisplay\\n\"\nwait 1000\n"
       << "snapshot none.png 1\n"
       << "call RunCommands \"display skin a_pdb.a/*/*\\n\"\nwait 3000\nsnapshot skin.png 1\n"
       << "call RunCommands \"undisplay skin\\n\"\nwait 1000\nsnapshot gone.png 1\n"
       << "call RunCommands \"display skin a_pdb.a/*/*\\n\"\nwait 3000\nsnapshot again.png 1\nquit\n";
  page.close();
  ASSERT_EQ(host("--page page.txt"), 0) << hostOut << hostErr();
  const char* names[] = {"none", "skin", "gone", "again"};
  Image im[4];
  for (int k = 0; k < 4; k++) {
    ASSERT_TRUE(readPng(home + "/" + names[k] + ".png", &im[k])) << names[k] << hostOut << hostErr();
    ASSERT_EQ(im[k].width, kWidth) << names[k];
    ASSERT_EQ(im[k].height, kHeight) << names[k];
  }
  // The surface covers a good part of the window and its middle, shaded:
  // neither the background nor black.
  EXPECT_GT(changed(im[1], im[0]), kWidth * kHeight / 8) << hostOut << hostErr();
  const Pixel bg = at(im[0], kWidth / 2, kHeight / 2), mid = at(im[1], kWidth / 2, kHeight / 2);
  EXPECT_FALSE(mid.r == bg.r && mid.g == bg.g && mid.b == bg.b);
  EXPECT_GT(mid.r + mid.g + mid.b, 60);
  EXPECT_EQ(changed(im[2], im[0]), 0) << "undisplay skin left pixels of the surface";
  EXPECT_LT(changed(im[3], im[1]), kWidth * kHeight / 50) << "the skin shown again differs";
}

}  // namespace skinpage_gui_test
