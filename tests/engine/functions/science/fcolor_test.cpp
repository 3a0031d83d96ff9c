// The user colour ramp: a colour-map text rewrites the 128 entries of its
// ramp and no other palette entry.
#include "engine/functions/science/fcolor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/forcefield/energy/colortable.h"
#include "engine/forcefield/energy/libframe.h"
#include "tests/engine/forcefield/energy/colorfixture.h"
#include "tests/engine/testshell.h"

namespace fcolor_test {

// The built-in palette read with the display gamma 1.
using ColorLookupTest = colorfixture::PaletteTest;

TEST_F(ColorLookupTest, UserRainbowRewritesItsOwnHundredAndTwentyEightEntries) {
  for (S_KRCD& k : kr) {
    std::strcpy(k.name, "keep");
    k.r = k.g = k.b = k.a = 0.25f;
  }
  const int saved = nkr;
  nkr = 100;
  setUserRainbow("blue/white/red", 1);
  nkr = saved;
  for (int i = 0; i < KR_SIZE; i++) {
    const bool inside = i >= 228 && i <= 355;
    const bool untouched = kr[i].r == 0.25f && kr[i].g == 0.25f && kr[i].b == 0.25f && kr[i].a == 0.25f;
    EXPECT_EQ(untouched, !inside) << i;
    EXPECT_STREQ(kr[i].name, "keep") << i;
  }
  // The ramp runs from blue through white to red.
  EXPECT_GT(kr[228].b, 0.9f);
  EXPECT_LT(kr[228].r, 0.1f);
  EXPECT_GT(kr[355].r, 0.9f);
  EXPECT_LT(kr[355].b, 0.1f);
  EXPECT_GT(kr[292].g, 0.9f);
}

}  // namespace fcolor_test
