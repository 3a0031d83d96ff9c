// The transition text of slides parsed and printed as a table of cases.
#include <gtest/gtest.h>

#include "base/values/kivstring.h"
#include "graphics/slides/transition.h"

namespace transition_test {

struct Case {
  const char* text;
  bool parses;
  int move, blur, blend;
};

TEST(TransitionEffect, ParsesTheGrammar) {
  const Case cases[] = {
      {"", true, 0, 0, 0},
      {"move=1500;blend=1500", true, 1500, 0, 1500},
      {"blend=800;move", true, -1, 0, 800},
      {"move,blur", true, -1, 1, 0},
      {"move=200,blur;", true, 200, 1, 0},
      {"move=0x10", true, 16, 0, 0},
      {"move=010", true, 8, 0, 0},
      {"move=-5", true, -5, 0, 0},
      {"move,blur;move=3", true, 3, 1, 0},   // blur stays once set
      {"Move=1500", false, 0, 0, 0},         // case matters
      {";move", false, 0, 0, 0},             // no leading separator
      {"move;;blend", false, -1, 0, 0},      // fails at the second ';'
      {"move=abc", false, -1, 0, 0},         // the position stays after '='
      {"move=99999999999", false, -1, 0, 0},  // beyond 32 bits
      {"blend=", true, 0, 0, -1},
  };
  for (const Case& c : cases) {
    TransitionEffect t;
    EXPECT_EQ(t.fromString(KivString(c.text)), c.parses) << c.text;
    EXPECT_EQ(t.moveTime(), c.move) << c.text;
    EXPECT_EQ(t.blur(), c.blur) << c.text;
    EXPECT_EQ(t.blendTime(), c.blend) << c.text;
    EXPECT_EQ(TransitionEffect::testString(KivString(c.text)), c.parses) << c.text;
  }
  // A word that names no effect.
  EXPECT_FALSE(TransitionEffect::testString(KivString("fade=10")));
}

TEST(TransitionEffect, PrintsItsValues) {
  struct Print {
    int move, blur, blend;
    const char* text;
  };
  const Print cases[] = {
      {1500, 0, 1500, "move=1500;blend=1500;"},
      {-1, 1, 0, "move,blur;"},
      {0, 1, 0, ""},  // no blur without a move
      {-1, 0, 800, "move;blend=800;"},
      {0, 0, -1, "blend;"},
  };
  for (const Print& c : cases) {
    TransitionEffect t;
    t.values.r(0) = c.move, t.values.r(1) = c.blur, t.values.r(2) = c.blend;
    EXPECT_STREQ(t.toString().c_str(), c.text);
  }
  TransitionEffect t;
  ASSERT_TRUE(t.fromString(KivString("move=0x10")));
  EXPECT_STREQ(t.toString().c_str(), "move=16;");
  TransitionEffect u;
  ASSERT_TRUE(u.fromString(KivString("blend=800;move")));
  EXPECT_STREQ(u.toString().c_str(), "move;blend=800;");
}

}  // namespace transition_test
