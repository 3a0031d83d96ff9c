// The display commands with a GL window: the background colour reaches
// the clear colour, and undisplay window closes the graphics, hiding
// everything, so that the next display starts it again.
#include "graphics/display/dscommand.h"

#include "engine/io/write/colorlookup.h"
#include "tests/graphics/render/glfixture.h"

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/dscolor.h"

namespace dscommand_gui_test {

class DsCommandGui : public glfixture::GlTest {
protected:
  std::string run(const char* text) {
    EXPECT_EQ(oecmbf(msncpy(text, -1), 0), 1);
    std::string e = testshell::errorsOf([] { vkEnterLoop(0); });
    return e + testshell::drain(err);
  }
};

TEST_F(DsCommandGui, BackgroundAndClosingTheWindow) {
  std::vector<S_AT*> list = atoms(3);
  ASSERT_EQ(vkSetBackgroundColor(vkfnkr("white")), 1);
  float clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[0], kr[vkfnkr("white")].r);
  EXPECT_FLOAT_EQ(clear[2], kr[vkfnkr("white")].b);
  std::string e = run("undisplay window\n");
  EXPECT_EQ(e.find("Error>"), std::string::npos) << e;
  EXPECT_EQ(sh->graphicsActive, 0);
  EXPECT_EQ(sh->ext->windowExists, 0);
  for (S_AT* a : list) EXPECT_EQ(a->dsw[0], 0u);
  EXPECT_EQ(sh->ext->mainWindow.widget, plug);  // the host's window stays known
}

}  // namespace dscommand_gui_test
