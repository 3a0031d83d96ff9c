// print image with a window: the picture goes to the print command as EPS,
// in the size of window= when that holds two positive numbers and in the
// window's own size otherwise.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/util/vkalloc.h"
#include "tests/graphics/render/glviewer.h"

namespace printimage_gui_test {

class PrintImageGui : public glviewer::ViewerTest {
protected:
  void run(const char* text) {
    ASSERT_EQ(oecmbf(msncpy(text, -1), 0), 1);
    vkEnterLoop(0);
  }
  std::string printed() const {
    std::ifstream in(home + "/printed.eps");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(PrintImageGui, PictureSizeFromTheWindowOption) {
  struct Case {
    const char* text;
    const char* dimensions;
  } cases[] = {
      {"print image window={80 100}\n", "\n80 100 8\t% dimensions of data\n"},
      {"print image window={60. 90.}\n", "\n60 90 8\t% dimensions of data\n"},
      {"print image window={0 100}\n", "\n320 240 8\t% dimensions of data\n"},
      {"print image\n", "\n320 240 8\t% dimensions of data\n"},
  };
  for (const Case& c : cases) {
    std::remove((home + "/printed.eps").c_str());
    run(("s_printCommand = \"cat > '" + home + "/printed.eps'\"\n" + c.text).c_str());
    const std::string eps = printed();
    EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u) << c.text << eps.substr(0, 200) << written();
    EXPECT_NE(eps.find(c.dimensions), std::string::npos) << c.text << eps.substr(0, 1200);
    EXPECT_NE(eps.find("showpage"), std::string::npos) << c.text;
  }
}

}  // namespace printimage_gui_test
