// Tests of show area and show volume through the command loop: the words
// that pick the surface, the selections and their refusals, the result
// lines of the skin and the muted forms.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/forcefield/surface/skinfixture.h"

namespace showsurface_test {

// The progress and information lines of the build are off: the result
// lines alone are compared.
class ShowSurfaceTest : public skinfixture::SkinTest {
protected:
  void SetUp() override {
    SkinTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
};

// Refusals and the cases that do nothing.
TEST_F(ShowSurfaceTest, WordsAndSelections) {
  const testscript::Script before[] = {
      {"show area skin\n", "", "[2764] object not found. Command skipped"},
      {"show volume\n", "", "[556] no map loaded."},
  };
  check(before, sizeof before / sizeof *before);
  balls("one", {{0, 0, 0, 1.7}});
  balls("two", {{9, 0, 0, 1.7}});
  const testscript::Script scripts[] = {
      // no surface word: nothing is measured
      {"show area a_one.\n", "", nullptr},
      {"show volume skin a_one. a_two.\n", "",
       " redundant selection. Syntax:\n  show volume surface <as_>\n  show volume skin <as_>\n  show volume <map> \n"},
      {"show volume surface a_one. a_two.\n", "", " redundant selection. Syntax:"},
      {"show area skin a_one. mute\n", "", nullptr},
      {"show volume skin a_one. mute\n", "", nullptr},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
}

// The skin lines carry r_out, the water radius and i_out; without a
// selection the current object is measured.
TEST_F(ShowSurfaceTest, SkinLines) {
  balls("one", {{0, 0, 0, 1.7}});
  setReal("waterRadius", 1.25);
  run("show area skin a_one.\n");
  char line[160];
  std::snprintf(line, sizeof line, " Skin surface area = %f (water radius= 1.2, n_of triangles=%lld)\n", real("r_out"),
                integer("i_out"));
  EXPECT_EQ(printed, line);
  EXPECT_GT(integer("i_out"), 0);
  const double skin = real("r_out");
  run("show area skin\n");
  EXPECT_EQ(real("r_out"), skin);
  run("show volume skin\n");
  std::snprintf(line, sizeof line, " Volume confined by skin =  %f A**3 (water radius= 1.2, n_of triangles=%lld)\n",
                real("r_out"), integer("i_out"));
  EXPECT_EQ(printed, line);
  EXPECT_GT(real("r_out"), 0);
}

}  // namespace showsurface_test
