// Grob and View through vkb-host: an arrow made on the page, displayed
// and coloured red, is red in the snapshot; a view taken on the page
// reaches the page as its 37 numbers.
#include "tests/plugin/slidehost.h"

namespace grobfn_gui_test {

using slidehost::Image;
using slidehost::readPng;

const int kWidth = 160, kHeight = 120;

class GrobFnPage : public slidehost::SlideHost {
protected:
  // Runs the page text in the test's home; false when the host failed.
  bool page(const std::string& text) {
    std::ofstream(home + "/page.txt") << text;
    return host("--page page.txt") == 0;
  }
};

TEST_F(GrobFnPage, ArrowIsRedAndTheViewReachesThePage) {
  ASSERT_TRUE(page("embed width=160 height=120\nwait 1000\n"
                   "call RunCommands \"g = Grob(\\\"ARROW\\\" {0. 0. 0. 8. 0. 0.})\\n"
                   "display g\\ncolor g red\\ncenter g\\nv = View()\\n\"\n"
                   "wait 1000\nsnapshot shot.png 1\ncall GetShellVar \"v\"\nquit\n"))
      << hostOut << hostErr();
  Image im;
  ASSERT_TRUE(readPng(home + "/shot.png", &im)) << hostOut;
  ASSERT_EQ(im.width, kWidth);
  int red = 0;
  for (int i = 0; i < im.width * im.height; i++) {
    const unsigned char* p = &im.rgb[3 * static_cast<size_t>(i)];
    red += p[0] > 100 && p[1] < p[0] / 3 && p[2] < p[0] / 3;
  }
  EXPECT_GT(red, 20) << hostOut << hostErr();
  // The answer lists the variable's numbers: 37 of them.
  const size_t at = hostOut.find("call GetShellVar = ");
  ASSERT_NE(at, std::string::npos) << hostOut;
  const std::string answer = hostOut.substr(at, hostOut.find("\n}", at) - at);
  int commas = 0;
  for (char c : answer) commas += c == ',';
  EXPECT_EQ(commas, 36) << answer;
}

}  // namespace grobfn_gui_test
