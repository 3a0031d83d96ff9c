// The colour command and the colourers: element colours with the
// background contrast, colour dealing, automatic colours per molecule and
// the ribbon styles.
#include "graphics/dscolor.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/forcefield/colortable.h"
#include "engine/io/colorlookup.h"
#include "engine/objects/dsbits.h"
#include "engine/objects/objtree.h"
#include "engine/shell/gfstate.h"
#include "graphics/dsstate.h"
#include "tests/engine/objects/seltree.h"
#include "tests/graphics/dsfixture.h"

namespace dscolor_test {

using DsColorTest = dsfixture::Ubiquitin;

TEST_F(DsColorTest, ColourCommand) {
  run("display wire\ncolor wire red a_//n\n");
  EXPECT_EQ(reported, "");
  const int red = vkfnkr("red");
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    ASSERT_EQ(a->wireColor, std::string(a->name) == "n" ? red : atkrContrast(a)) << a->name;
  // Atoms not shown as sticks keep their colour unless full is given.
  run("color stick blue\n");
  EXPECT_EQ(obFirstAtom(sh->cuob)->stickColor, 0);
  run("color stick blue full\n");
  EXPECT_EQ(obFirstAtom(sh->cuob)->stickColor, vkfnkr("blue"));
  // Three colours per residue wrap after the third.
  run("display ribbon\ncolor ribbon {1 2 3} residue\n");
  EXPECT_EQ(reported, "");
  S_RE* re = sh->cuob->firstMol->firstRes;
  const int first = re->ribbonColor;
  EXPECT_NE(re->next->ribbonColor, first);
  EXPECT_EQ(re->next->next->next->ribbonColor, first);
  // The background with graphics off only stores the index.
  run("color background white\n");
  EXPECT_EQ(sh->ext->backgroundIndex, vkfnkr("white"));
}

// Element colours by the first two name letters; carbons of hetero groups
// take "Ch" (lightyellow); wires keep contrast with the background.
TEST_F(DsColorTest, ElementColoursAndContrast) {
  S_OB* het = seltree::addObject("lig", 1, {seltree::Mol{"l", {seltree::Res{"lig", 1, {"c1", "o1"}, 1, 'X'}}}});
  S_AT* carbon = obFirstAtom(sh->cuob == het ? het : het);
  EXPECT_EQ(atkr(carbon), vkfnkr("lightyellow"));
  EXPECT_EQ(atkr(carbon->next), atkrli['o' - 'a']);
  S_AT* n = obFirstAtom(sh->firstObject);  // ubiquitin's first nitrogen
  ASSERT_STREQ(n->name, "n");
  EXPECT_EQ(atkr(n), atkrli['n' - 'a']);
  GF_WINDOW_DATA_EXT* g = sh->ext;
  S_AT* c = n->next->next;  // its "c"
  ASSERT_EQ(atkr(c), g->whiteIndex);
  struct Case {
    const char* background;
    const S_AT* atom;
    int expected;
  } cases[] = {
      {"black", c, g->whiteIndex},
      {"white", c, g->blackIndex},
      {"blue", n, -1},  // the same colour as the background: its complement
      {"blue", c, g->whiteIndex},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(vkSetBackgroundColor(vkfnkr(k.background)), 1);
    int got = atkrContrast(k.atom);
    if (k.expected >= 0)
      EXPECT_EQ(got, k.expected) << k.background;
    else
      EXPECT_NE(got, atkr(k.atom)) << k.background;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(vkSetBackgroundColor(-1), 0);
  std::string errors = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(errors.find("[1180] vkSetBackgroundColor(<0) not active"), std::string::npos) << errors;
  EXPECT_EQ(g->backgroundIndex, vkfnkr("blue"));
}

// Level words without colours deal (i + 5) mod nkr per node, skipping the
// background's index.
TEST_F(DsColorTest, AutomaticColoursPerMolecule) {
  run("display wire\ncolor wire molecule\n");
  EXPECT_EQ(reported, "");
  const int bg = sh->ext->backgroundIndex;
  int m = 0;  // the protein, then each water a molecule of its own
  for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next, m++) {
    int expected = (m + 5) % nkr;
    if (expected == bg) expected++;
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) ASSERT_EQ(a->wireColor, expected) << m;
  }
  EXPECT_EQ(m, 82);
}

// Ribbon style "type" colours by secondary structure from the palette's
// ribbon colours; "NtoC" runs along the rainbow.
TEST_F(DsColorTest, RibbonStyles) {
  S_RE* first = sh->cuob->firstMol->firstRes;
  first->ss = 'H';
  first->next->ss = 'E';
  first->next->next->ss = 'T';
  run("display ribbon\n");
  const int rainbowFirst = first->ribbonColor;
  EXPECT_EQ(rainbowFirst, nkr);  // residue 0 of 76
  EXPECT_EQ(first->next->ribbonColor, nkr + 1 * nRainbow / 76);
  run("ribbonColorStyle = \"type\"\ncolor ribbon\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(first->ribbonColor, sh->ext->ribbonColor[0]);
  EXPECT_EQ(first->next->ribbonColor, sh->ext->ribbonColor[3]);
  EXPECT_EQ(first->next->next->ribbonColor, sh->ext->ribbonColor[4]);
}

// rename atom gives a renamed atom the colours of its new element in every
// representation, here with the display's own element colours.
TEST_F(DsColorTest, RenamedAtomTakesItsNewElementsColours) {
  run("display stick\n");
  S_AT* cb = obFirstAtom(sh->cuob);
  while (cb && std::string(cb->name) != "cb") cb = cb->next;
  ASSERT_NE(cb, nullptr);
  const int carbon = cb->stickColor;
  run("rename atom a_1ubi.a/1/cb \"O\"\n");
  EXPECT_EQ(reported, "");
  ASSERT_STREQ(cb->name, "o1");
  const int oxygen = atkrli['o' - 'a'];
  EXPECT_NE(oxygen, carbon);
  for (unsigned char c : {cb->wireColor, cb->stickColor, cb->cpkColor, cb->ballColor, cb->surfaceColor,
                          cb->skinColor, cb->atomLabelColor, cb->varLabelColor, cb->atomBaseColor,
                          cb->atomSiteColor, cb->angleLabelColor})
    EXPECT_EQ(c, oxygen);
}

}  // namespace dscolor_test
