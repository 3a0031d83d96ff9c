// The colour command and the colourers: element colours with the
// background contrast, colour dealing, automatic colours per molecule and
// the ribbon styles, and the ribbon coloured by a linked alignment.
#include "graphics/display/dscolor.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/build/molseq.h"
#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/alicolors.h"
#include "engine/shell/vars/varstore.h"
#include "engine/util/vkalloc.h"
#include "engine/shell/interp/gfstate.h"
#include "graphics/display/dsstate.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/graphics/display/dsfixture.h"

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

// Ubiquitin's chain linked through its sequence u to an alignment with a
// variant v; the ribbon takes the scheme's colours residue by residue.
class DsColorAlignmentTest : public DsColorTest {
protected:
  void SetUp() override {
    DsColorTest::SetUp();
    if (HasFatalFailure()) return;
    unload_ali_colors();  // the shipped table, read by this shell
    ml = sh->cuob->firstMol;
    ASSERT_GT(mkmlse(ml, 0, "u"), 0) << reported;
    int type = 0;
    u = static_cast<S_VASE*>(fnimnaValue("u", &type));
    ASSERT_EQ(type, WD_SEQUENCE);
    letters = std::string(u->se, static_cast<size_t>(u->length));
    std::string variant = letters;
    for (size_t k = 0; k < variant.size(); k += 7) variant[k] = variant[k] == 'W' ? 'A' : 'W';
    int index = -1;
    ASSERT_EQ(mkshva("v", WD_SEQUENCE, &index), 1);
    S_VASE* v = &sh->vase[index];
    free(v->se);
    v->se = msncpy(variant.c_str(), -1);
    v->length = static_cast<int>(variant.size());
    u = static_cast<S_VASE*>(fnimnaValue("u", &type));  // the store may have moved
    ASSERT_EQ(mkshva("al", WD_ALIGNMENT, &index), 1);
    al = &sh->vaal[index];
    const int n = u->length;
    al->nseq = 2;
    al->length = n;
    al->se = static_cast<S_VASE**>(malloc(2 * sizeof(S_VASE*)));
    al->se[0] = u, al->se[1] = v;
    al->al = reinterpret_cast<int**>(new_mt(2, n, sizeof(int)));
    for (int k = 0; k < n; k++) al->al[0][k] = al->al[1][k] = k;
    run("link a_1ubi.a al\ndisplay ribbon\n");
    ASSERT_EQ(ml->ali, al) << reported;
  }
  void TearDown() override {
    unload_ali_colors();
    DsColorTest::TearDown();
  }
  // The colour name of each chain residue's ribbon.
  std::vector<std::string> ribbon() const {
    std::vector<std::string> v;
    for (const S_RE* re = ml->firstRes; re; re = re->next)
      if (re->rety && re->rety->classIndex == 0) v.push_back(kr[re->ribbonColor].name);
    return v;
  }
  // What a scheme of the shipped table gives each letter of u.
  std::vector<std::string> expected(const char* scheme) const {
    const int s = findAliColorSchemeByName(al, scheme);
    std::vector<std::string> v;
    for (char c : letters) {
      const char* name = alkr_pos(al, 0, c, 'x', s, "white");
      v.push_back(kr[vkfnkr(name)].name);
    }
    return v;
  }
  S_ML* ml = nullptr;
  S_VASE* u = nullptr;
  S_VAAL* al = nullptr;
  std::string letters;
};

TEST_F(DsColorAlignmentTest, SetColorNamesTheScheme) {
  run("set color al \"charge\"\n");
  EXPECT_EQ(reported, "");
  const int charge = findAliColorSchemeByName(al, "charge");
  ASSERT_GE(charge, 6);
  EXPECT_EQ(al->colorSchema, charge);
  EXPECT_TRUE(al->flags & VA_MODIFIED);
  run("set color al 4\n");
  EXPECT_EQ(al->colorSchema, 3);  // entropy
  run("set color al\n");
  EXPECT_EQ(al->colorSchema, 8);
  const int count = aliColorSchemaCount();
  const std::string range = "[1-" + std::to_string(count + 3) + "]";
  const std::string over = std::to_string(count + 4);
  const struct {
    std::string text, reported;
  } cases[] = {
      {"set color al \"nothing\"\n", "cannot find color schema 'nothing'"},
      {"set color al " + over + "\n", "schema index " + over + " is out of range " + range},
      {"set color al 0\n", "schema index 0 is out of range " + range},
  };
  for (const auto& c : cases) {
    run(c.text.c_str());
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << reported;
  }
  EXPECT_EQ(al->colorSchema, 8);
}

// color <selection> alignment gives each residue its row's colour; the
// alignment ribbon style does so on every recolouring.
TEST_F(DsColorAlignmentTest, RibbonByTheLinkedAlignment) {
  run("set color al \"residue type\"\ncolor a_1ubi.a alignment\n");
  EXPECT_EQ(reported, "");
  const std::vector<std::string> byType = expected("residue type");
  ASSERT_EQ(byType.size(), 76u);
  EXPECT_EQ(ribbon(), byType);
  EXPECT_GT(std::set<std::string>(byType.begin(), byType.end()).size(), 3u);
  run("set color al \"charge\"\nribbonColorStyle = \"alignment\"\ncolor ribbon\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(ribbon(), expected("charge"));
  EXPECT_NE(expected("charge"), byType);
  // Residues outside the selection keep their colours.
  run("set color al \"residue type\"\ncolor a_1ubi.a/1:10 alignment\n");
  std::vector<std::string> mixed = expected("charge");
  for (int k = 0; k < 10; k++) mixed[k] = byType[k];
  EXPECT_EQ(ribbon(), mixed);
}

// By the entropy score the variant's changed columns (every seventh)
// take one colour and the identical columns another.
TEST_F(DsColorAlignmentTest, EntropyRibbon) {
  run("set color al \"entropy\"\ncolor a_1ubi.a alignment\n");
  EXPECT_EQ(reported, "");
  const std::vector<std::string> got = ribbon();
  ASSERT_EQ(got.size(), 76u);
  EXPECT_NE(got[0], got[1]);
  for (size_t k = 0; k < got.size(); k++) EXPECT_EQ(got[k], k % 7 ? got[1] : got[0]) << k;
}

// A link to an alignment without the molecule's sequence is dropped by the
// alignment ribbon style, which then colours N to C.
TEST_F(DsColorAlignmentTest, LinkWithoutTheSequence) {
  al->se[0] = al->se[1];
  run("color a_1ubi.a alignment\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(ml->ali, al);
  run("ribbonColorStyle = \"alignment\"\ncolor ribbon\n");
  EXPECT_NE(printed.find("assertion failed for linked aligment of a_1ubi.a"), std::string::npos) << printed;
  EXPECT_EQ(ml->ali, nullptr);
  EXPECT_EQ(ml->firstRes->ribbonColor, nkr);
}

}  // namespace dscolor_test
