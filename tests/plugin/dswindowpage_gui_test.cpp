// A page in vkb-host that hands the viewer the GUI layout forms of display
// and undisplay (a dock by name, the column filter, a layout string, gui
// with and without off) through RunCommands: none of them may end or stall
// the viewer, which must still show the same picture afterwards and take
// the next command (a white background) on screen.
#include "tests/plugin/slidehost.h"

namespace dswindowpage_gui_test {

using slidehost::Image;
using slidehost::readPng;

const int kWidth = 160, kHeight = 120;

int changed(const Image& a, const Image& b) {
  int n = 0;
  for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
    n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
  return n;
}

class DsWindowPageTest : public slidehost::SlideHost {};

TEST_F(DsWindowPageTest, LayoutFormsLeaveTheViewerDrawing) {
  const char* src = std::getenv("VKB_SOURCE_DIR");
  const std::string file = std::string(src ? src : VKB_SOURCE_DIR) + "/tests/data/pdb/1ubi.pdb";
  std::ofstream page(home + "/page.txt");
  page << "embed width=" << kWidth << " height=" << kHeight << " src=" << file << "\nwait 2500\n"
       << "call RunCommands \"display cpk\\ncenter\\n\"\nwait 1000\nsnapshot before.png 1\n"
       << "call RunCommands \"display window=\\\"w2\\\"\\nundisplay window=\\\"w2\\\"\\n"
       << "display window=\\\"columnfilter\\\" t.c\\ndisplay gui \\\"x\\\"\\ndisplay gui \\\"x\\\" off\\n"
       << "display window=\\\"Layout-Version;;a;show,n;;b;show,y;;\\\"\\ndisplay gui \\\"a\\\"\\n"
       << "undisplay window=\\\"b\\\"\\nprint \\\"still here\\\"\\n\"\nwait 1000\nsnapshot after.png 1\n"
       << "call RunCommands \"color background white\\n\"\nwait 1000\nsnapshot white.png 1\nquit\n";
  page.close();
  ASSERT_EQ(host("--page page.txt"), 0) << hostOut << hostErr();
  EXPECT_NE(hostOut.find("still here"), std::string::npos) << hostOut << hostErr();
  const char* names[] = {"before", "after", "white"};
  Image im[3];
  for (int k = 0; k < 3; k++) {
    ASSERT_TRUE(readPng(home + "/" + names[k] + ".png", &im[k])) << names[k] << hostOut << hostErr();
    ASSERT_EQ(im[k].width, kWidth) << names[k];
    ASSERT_EQ(im[k].height, kHeight) << names[k];
  }
  // The molecule is on screen, and the layout forms changed nothing of it.
  const int background = im[0].count(im[0].rgb[0], im[0].rgb[1], im[0].rgb[2]);
  EXPECT_LT(background, kWidth * kHeight * 9 / 10) << "no molecule in the first picture";
  EXPECT_EQ(changed(im[1], im[0]), 0) << hostOut << hostErr();
  // The viewer still draws: the next command's background fills the window.
  EXPECT_GT(im[2].count(255, 255, 255), kWidth * kHeight / 2) << hostOut << hostErr();
  EXPECT_EQ(hostErr().find("Segmentation"), std::string::npos) << hostErr();
}

// undisplay window from a page: the viewer's window and context are the
// host's, so the scene goes but the viewer stays and shows the next display.
TEST_F(DsWindowPageTest, UndisplayWindowLeavesTheViewerItsWindow) {
  const char* src = std::getenv("VKB_SOURCE_DIR");
  const std::string file = std::string(src ? src : VKB_SOURCE_DIR) + "/tests/data/pdb/1ubi.pdb";
  std::ofstream page(home + "/page.txt");
  page << "embed width=" << kWidth << " height=" << kHeight << " src=" << file << "\nwait 2500\n"
       << "call RunCommands \"display cpk\\ncenter\\n\"\nwait 1000\nsnapshot shown.png 1\n"
       << "call RunCommands \"undisplay window\\n\"\nwait 1000\nsnapshot empty.png 1\n"
       << "call RunCommands \"display cpk\\n\"\nwait 1000\nsnapshot again.png 1\nquit\n";
  page.close();
  ASSERT_EQ(host("--page page.txt"), 0) << hostOut << hostErr();
  const char* names[] = {"shown", "empty", "again"};
  Image im[3];
  for (int k = 0; k < 3; k++) {
    ASSERT_TRUE(readPng(home + "/" + names[k] + ".png", &im[k])) << names[k] << hostOut << hostErr();
    ASSERT_EQ(im[k].width, kWidth) << names[k];
  }
  EXPECT_GT(changed(im[1], im[0]), kWidth * kHeight / 20) << "the molecule stayed";
  EXPECT_LT(changed(im[2], im[0]), kWidth * kHeight / 50) << "the molecule did not come back";
}

}  // namespace dswindowpage_gui_test
