// The scene settings forms with a GL window: set transparent rebuilds every
// list, set atom ball the ball and stick lists, set color none (its colours
// show at the next compilation).
#include "graphics/display/scenesettings.h"

#include "tests/graphics/render/glfixture.h"

#include "engine/objects/model/dsbits.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/dslists.h"

namespace scenesettings_gui_test {

class SceneSettingsGui : public glfixture::GlTest {
protected:
  std::string run(const char* text) {
    EXPECT_EQ(oecmbf(msncpy(text, -1), 0), 1);
    std::string e = testshell::errorsOf([] { vkEnterLoop(0); });
    return e + testshell::drain(err);
  }
};

TEST_F(SceneSettingsGui, WhichCommandsRebuildLists) {
  std::vector<S_AT*> list = atoms(3);
  for (S_AT* a : list) a->dsw[0] = DS_WIRE | DS_BALL;
  const struct {
    const char* text;
    bool wire, balls;  // rebuilt afterwards
  } cases[] = {
      {"set transparent stick\n", true, true},
      {"set transparent off stick\n", true, true},
      {"set atom ball a_ 1.5\n", false, true},
      {"set color a_ wire\n", false, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(sh->graphicsActive);
    glDeleteLists(LIST_WIRE, 1);
    glDeleteLists(LIST_BALLS, 1);
    std::string e = run(c.text);
    EXPECT_EQ(e.find("Error>"), std::string::npos) << c.text << e;
    EXPECT_EQ(glIsList(LIST_WIRE) == GL_TRUE, c.wire) << c.text;
    EXPECT_EQ(glIsList(LIST_BALLS) == GL_TRUE, c.balls) << c.text;
  }
  EXPECT_EQ(sh->ext->transparentRep & 0x2, 0u);
}

}  // namespace scenesettings_gui_test
