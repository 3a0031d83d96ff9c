// What needs no GL: the quick-point colour by the first shown
// representation, the displayed stick radii of the chemistry styles, and
// compileLists doing nothing while the graphics are inactive.
#include "graphics/render/frame_services.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "graphics/render/ballstick.h"
#include "graphics/display/dslists.h"
#include "graphics/render/glsetup.h"
#include "tests/engine/testshell.h"

namespace dslists_test {

// The table pins an order: CPK before ball, ball before the residue's bases, bases before stick,
// stick before ribbon. Bases and ribbon take their colour from the residue, the others from the
// atom.
TEST(QuickPointColor, FirstShownRepresentationDecides) {
  S_RE re{};
  S_AT a{};
  a.re = &re;
  // Six different colours, so the number returned tells which representation was chosen.
  a.cpkColor = 1, a.ballColor = 2, a.stickColor = 3, a.skinColor = 4;
  re.baseColor = 5, re.ribbonColor = 6;
  struct Case {
    uint32_t atom, residue;
    int colour;
  } cases[] = {
      {DS_CPK | DS_BALL | DS_STICK, 0, 1}, {DS_BALL | DS_STICK, DS_BASES, 2}, {DS_STICK, DS_BASES, 5},
      {DS_STICK, DS_RIBBON, 3},           {0, DS_RIBBON, 6},                 {DS_SKIN, 0, 4},
      {DS_WIRE, 0, 9},                     // nothing that gives a point colour: the previous stays
  };
  for (const Case& c : cases) {
    // Both words are overwritten for each case, so no bit carries over from the one before.
    a.dsw[0] = c.atom;
    re.dsw[0] = c.residue;
    // The 9 passed in as the previous colour matches none of 1 to 6, so getting it back means that
    // nothing was chosen.
    EXPECT_EQ(gfQuickPointColor(&a, 9), c.colour) << c.atom << " " << c.residue;
  }
}

class StickRadii : public testshell::ShellTest {
protected:
  static void setPreference(const char* name, int index) {
    int type = 0;
    auto* p = static_cast<S_VAPREF*>(fnimnaValue(name, &type));
    // A failed ASSERT leaves only this helper, but it does so before p is written through.
    ASSERT_EQ(type, WD_PREFERENCE) << name;
    p->current = index;
  }
};

TEST_F(StickRadii, ChemistryStylesThinHydrogensAndThickenBackbone) {
  S_RETY amino{}, het{};
  amino.classIndex = 0;
  het.classIndex = 1;
  S_RE re{};
  re.rety = &amino;
  S_AT a{};
  a.re = &re;
  // Ratios are read from the shell, so the expected radii follow its settings instead of fixed
  // numbers.
  const double r = 0.2, ratio = settingReal("GRAPHICS.ballStickRatio", 0);
  const double hRatio = settingReal("GRAPHICS.xstickHydrogenRatio", 0);
  const double bbRatio = settingReal("GRAPHICS.xstickBackboneRatio", 0);
  struct Case {
    int style;
    const char* name;
    S_RETY* type;
    double want;
  } cases[] = {
      {1, "h1", &amino, r},                     // chemistry: every radius as given
      {3, "h1", &amino, r * hRatio},           {3, "ca", &amino, r / ratio * bbRatio},
      {3, "n", &amino, r / ratio * bbRatio},   {3, "nz", &amino, r},
      {3, "ca", &het, r},                      // a hetero "ca" without a van der Waals type: V = 0
  };
  for (const Case& c : cases) {
    setPreference("GRAPHICS.xstickStyle", c.style);
    std::strcpy(a.name, c.name);
    // The atom reaches its class through a.re, so changing the type here turns the same "ca" from
    // backbone into hetero.
    re.rety = c.type;
    double want = c.want;
    // Replaces the table's r: with V = 0 this comes to r * (1 - xstickVwRatio), so a ratio of 0.25
    // would give 0.15.
    if (c.type == &het) want = r * ((0 / 1.5 - 1) * settingReal("GRAPHICS.xstickVwRatio", 0) + 1);
    EXPECT_NEAR(atomActualRadius(&a, r), want, 1e-12) << c.style << " " << c.name;
  }
  // Style 3 is still set from the last case, yet without an atom the radius comes back exactly as
  // given.
  EXPECT_EQ(atomActualRadius(nullptr, r), r);
}

TEST_F(StickRadii, NothingIsCompiledWithoutGraphics) {
  // Stops the test before the call if graphics are active, since the result below holds only for
  // the inactive state.
  ASSERT_FALSE(sh->graphicsActive);
  EXPECT_EQ(compileLists(0xF7FFF, 0), 1);
}

}  // namespace dslists_test
