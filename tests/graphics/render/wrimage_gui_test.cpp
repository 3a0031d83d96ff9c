// The write image back-end on a real window: the scene's read-back written
// as a PNG file through wrImageGifRgb, decoded again, shows the window's
// picture top row first (a square drawn in the upper left stays there).
#include <gtest/gtest.h>

#include "tests/graphics/render/glviewer.h"

#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "engine/io/write/display_services.h"  // for stereoIsOn
#include "engine/io/write/vkpng.h"
#include "engine/io/write/wrimage.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "graphics/render/frame.h"
#include "graphics/render/redraw.h"  // for LeftWindowWidth, vxHdwStereo
#include "tests/engine/testshell.h"

namespace wrimage_gui_test {

const unsigned char kSquare[3] = {255, 204, 0};
const unsigned char kBackground[3] = {51, 102, 153};  // the viewer's sky
// The square in window units (x and y from -1 to 1 across the window):
// pixel columns 32 to 128, rows 24 to 96 counted from the top.
const float kLeft = -0.8f, kRight = -0.2f, kBottom = 0.2f, kTop = 0.8f;
// The projection's x scale for the 320 x 240 window (square pixels).
const float kAspect = 0.75f;

class WrImageGuiTest : public glviewer::ViewerTest {
protected:
  void SetUp() override {
    ViewerTest::SetUp();
    if (HasFatalFailure()) return;
    glviewer::squareScene(kSquare, kLeft, kBottom, kRight, kTop, 0.5f, kAspect);
    setSettingReal("IMAGE.gammaCorrection", 1);
    setSettingLogical("l_antiAlias", 1);
  }
  static bool is(const std::vector<unsigned char>& p, int x, int row, const unsigned char* rgb) {
    const unsigned char* q = &p[(static_cast<size_t>(row) * 320 + x) * 3];
    return q[0] == rgb[0] && q[1] == rgb[1] && q[2] == rgb[2];
  }
};

TEST_F(WrImageGuiTest, PngOfTheWindowIsTopRowFirst) {
  setSettingLogical("l_info", 1);
  const std::string path = home + "/window.png";
  int w = 0, h = 0;
  written();
  ASSERT_EQ(wrImageGifRgb(path.c_str(), &w, &h, cm_png, nullptr, KF_write), 1) << written();
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  EXPECT_NE(written().find(" Kbytes image (320x240, "), std::string::npos);
  const std::string file = testshell::readFile(path);
  ASSERT_FALSE(file.empty());
  std::vector<unsigned char> p(320u * 240 * 3);
  ASSERT_TRUE(getRgbFromPng(KivString(file.data(), static_cast<int>(file.size())), 320, 240, p.data(), 0, false));
  EXPECT_TRUE(is(p, 80, 60, kSquare));        // upper left
  EXPECT_TRUE(is(p, 80, 180, kBackground));   // below it
  EXPECT_TRUE(is(p, 240, 60, kBackground));   // right of it
  EXPECT_TRUE(is(p, 319, 239, kBackground));  // the last pixel
}

// The window's stereo reaches the writer without the keyword: the warning
// under l_warn; side by side the window already holds the pair.
TEST_F(WrImageGuiTest, WindowStereoWarns) {
  setSettingLogical("l_info", 0);
  setSettingLogical("l_warn", 1);
  const std::string path = home + "/stereo.png";
  for (int hardware : {0, 1}) {
    EXPECT_EQ(stereoIsOn(), 0);
    if (hardware) vxHdwStereo = 1;
    else LeftWindowWidth = 160;
    EXPECT_EQ(stereoIsOn(), 1);
    int w = 0, h = 0;
    written();
    const int r = wrImageGifRgb(path.c_str(), &w, &h, cm_png, nullptr, KF_write);
    const std::string text = written();
    vxHdwStereo = 0, LeftWindowWidth = 0;
    EXPECT_EQ(r, 1) << text;
    EXPECT_EQ(text.rfind(" Warning> this image will NOT BE SCALED\n", 0), 0u) << text;
  }
}

}  // namespace wrimage_gui_test
