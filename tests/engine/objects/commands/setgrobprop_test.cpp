// Tests of the set forms of graphics objects through the command loop:
// transparency, drawing options, labels, reversed faces, coordinates and
// display bits of one object, and the set grob form over all of them.
#include "engine/objects/commands/setgrobprop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"  // freeGrob
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/setscript.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/testscript.h"

namespace setgrobprop_test {

using grobfixture::floats;
using grobfixture::ints;
using testscript::Script;

class SetGrobTest : public setscript::SetScriptTest {
protected:
  // A two-triangle square with normals as graphics variable name.
  S_VAGROB* square(const char* name) {
    S_VAGROB* g = &sh->vagrob[variable(name, WD_GROB)];
    freeGrob(g);
    grobfixture::fill(g, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3}, {}, {},
                      {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    return g;
  }
  static std::string label(const S_VAGROB* g) { return g->stla && g->stla->text ? g->stla->text : ""; }
};

TEST_F(SetGrobTest, Transparency) {
  struct Case {
    const char* value;
    int stored;
  };
  const Case kCases[] = {{"0.5", 127}, {"1", 1}, {"255", 255}, {"300", 255}, {"-1", 255}, {"0", 0}, {"300", 0}};
  S_VAGROB* g = square("g1");
  for (const Case& c : kCases) {
    run((std::string("set g1 transparent ") + c.value + "\n").c_str());
    EXPECT_EQ(reported, "") << c.value;
    EXPECT_EQ(g->transp, c.stored) << c.value;
  }
  EXPECT_EQ(g->flags, 0u);  // no display bit on the way
}

TEST_F(SetGrobTest, DrawingOptions) {
  struct Case {
    const char* command;
    unsigned int drawopt;
  };
  // Texture and material record their suppression.
  const Case kCases[] = {
      {"set g1 texture off", GROB_NO_TEXTURE},
      {"set g1 texture", 0},
      {"set g1 full surface", GROB_FULL | GROB_SURFACE},
      {"set g1 surface no", GROB_FULL},
      {"set g1 grid material none", GROB_FULL | GROB_NO_MATERIAL},
      {"set g1 material yes", GROB_FULL},
  };
  S_VAGROB* g = square("g1");
  for (const Case& c : kCases) {
    run((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(g->drawopt, c.drawopt) << c.command;
  }
}

TEST_F(SetGrobTest, LabelsAndDisplayBits) {
  S_VAGROB* g = square("g1");
  run("set g1 \"abc\"\n");
  EXPECT_EQ(label(g), "abc");
  run("set g1 \"def\" append\n");
  EXPECT_EQ(label(g), "abcdef");
  run("set g1 \"\" append\n");
  EXPECT_EQ(label(g), "abcdef");
  run("set g1 \"x\"\n");
  EXPECT_EQ(label(g), "x");
  struct Case {
    const char* command;
    unsigned int flags;
  };
  const Case kCases[] = {
      {"set g1 wire dot", 0x4000 | 0x20000},
      {"set g1 dot off", 0x4000},
      {"set g1 heavy solid", 0x4000 | 0x8000 | GROB_HEAVY},
      {"set g1 solid only", 0x8000},
      {"set g1 dash", 0x8000 | GROB_DISTANCE},
  };
  for (const Case& c : kCases) {
    run((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(g->flags, c.flags) << c.command;
  }
}

TEST_F(SetGrobTest, ReverseTurnsFacesAndNormals) {
  S_VAGROB* g = square("g1");
  const std::vector<int> tr = ints(g->tr, 6);
  const std::vector<float> norm = floats(g->norm, 12);
  run("set g1 reverse\n");
  EXPECT_EQ(ints(g->tr, 6), (std::vector<int>{2, 1, 0, 3, 2, 0}));
  EXPECT_EQ(floats(g->norm, 3), (std::vector<float>{0, 0, -1}));
  run("set g1 reverse\n");
  EXPECT_EQ(ints(g->tr, 6), tr);
  EXPECT_EQ(floats(g->norm, 12), norm);
  // Ordered triples with normals: the two turns cancel, the normals flip.
  g->flags |= GROB_ORDERED_TRIPLES;
  run("set g1 reverse\n");
  EXPECT_EQ(ints(g->tr, 6), tr);
  EXPECT_EQ(floats(g->norm, 3), (std::vector<float>{0, 0, -1}));
  // Ordered triples without normals turn once.
  free(g->norm);
  g->norm = nullptr;
  run("set g1 reverse\n");
  EXPECT_EQ(ints(g->tr, 6), (std::vector<int>{2, 1, 0, 3, 2, 0}));
}

TEST_F(SetGrobTest, Coordinates) {
  S_VAGROB* g = square("g1");
  matrix("M_short", 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  matrix("M_wide", 4, 4, std::vector<float>(16, 1));
  matrix("M_xyz", 4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  const std::vector<float> before = floats(g->points, 12);
  const Script scripts[] = {
      {"set g1 M_short\n", "", "[2560] Syntax: set g_ M_xyz , where M_xyz[4,3], since grob g1 has 4 points)"},
      {"set g1 M_wide\n", "", "[2560] Syntax: set g_ M_xyz , where M_xyz[4,3]"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(floats(g->points, 12), before);
  run("set g1 M_xyz\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(floats(g->points, 12), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// The keyword form works on every graphics variable, or on the selected
// ones with selection.
TEST_F(SetGrobTest, KeywordFormOverAllObjects) {
  square("ga");
  square("gb");
  // Made before the pointers are taken: a new variable may move the store.
  S_VAGROB* a = grobNamed("ga");
  S_VAGROB* b = grobNamed("gb");
  ASSERT_TRUE(a && b);
  run("set grob \"both\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(label(a), "both");
  EXPECT_EQ(label(b), "both");
  a->flags = 0;
  b->flags = 0x10;
  run("set grob selection wire\n");
  EXPECT_EQ(a->flags, 0u);
  EXPECT_EQ(b->flags, 0x10u | 0x4000u);
  run("set grob wire off\n");
  EXPECT_EQ(b->flags, 0x10u);
  run("set grob selection \"sel\" append\n");
  EXPECT_EQ(label(a), "both");
  EXPECT_EQ(label(b), "bothsel");
}

}  // namespace setgrobprop_test
