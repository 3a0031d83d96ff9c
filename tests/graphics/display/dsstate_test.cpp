// The display state on small trees built in code: words and planes of the
// setters and clearers, colour dealing per level, summaries, the
// interaction thresholds, the ribbon quality guard, hydrogens that follow
// their heavy atoms and the small queries; the dot-surface display on balls
// of known radii, its dot-ball entries and the lists it asks for.
#include "graphics/display/dsstate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/forcefield/surface/dotsurface_services.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "graphics/render/dotlist.h"
#include "graphics/display/dscolor.h"
#include "graphics/display/dsstate_services.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/planes.h"
#include "tests/engine/forcefield/surface/skinfixture.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace dsstate_test {

using seltree::Mol;
using seltree::Res;

enum { kSlot = 20 };

class DsStateTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
    ASSERT_EQ(rd_krcd(0), 1);
    testshell::drain(err);  // what the palette's read reported
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, 0);
    ScriptTest::TearDown();
  }
  // Four residues of two atoms, one molecule.
  S_OB* fourResidues() {
    return seltree::addObject("t", 1, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}, Res{"gly", 2, {"n", "ca"}},
                                                 Res{"ser", 3, {"n", "ca"}}, Res{"val", 4, {"n", "ca"}}}}});
  }
  // The whole shell in kSlot at the level.
  void slotAll(int level) {
    slalob(0);  // slot 0 holds every node, as the readers leave it
    a_propagate(LEVEL_ATOM, 0);
    slalob(kSlot);
    a_propagate(LEVEL_ATOM, kSlot);
    sh->slotLevel[kSlot] = level;
  }
  S_VAIIAY* colours(std::initializer_list<int> values) {
    S_VAIIAY* a = mkbfiiay(static_cast<int>(values.size()));
    int i = 0;
    for (int v : values) a->pt[i++] = v;
    return a;
  }
};

// Setters write word 0 and the current plane only; hiding that plane
// recomputes word 0 and showing it brings the bit back.
TEST_F(DsStateTest, WordsFollowTheCurrentAndShownPlanes) {
  S_OB* ob = fourResidues();
  slotAll(LEVEL_ATOM);
  GF_WINDOW_DATA_EXT* g = sh->ext;
  g->gfPlane = 3;
  g->gfPlanesOn = 0x1 | 0x2 | 0x8;
  dsWire(kSlot, nullptr, 0);
  S_AT* a = seltree::atomAt(ob, 0);
  for (int i = 0; i < DS_WORDS; i++) EXPECT_EQ(a->dsw[i] & DS_WIRE, (i == 0 || i == 3) ? DS_WIRE : 0u) << i;
  setPlane(0x8, cm_off, 0);
  udsegm();
  EXPECT_EQ(a->dsw[0], 0u);
  EXPECT_EQ(ob->dsw[0], 0u);
  EXPECT_EQ(a->dsw[3], DS_WIRE);
  setPlane(0x8, cm_on, 0);
  udsegm();
  EXPECT_EQ(a->dsw[0], DS_WIRE);
  EXPECT_EQ(ob->firstMol->firstRes->dsw[0], DS_WIRE);  // the summary too
  // Clearing while plane 2 is hidden keeps the bit there.
  a->dsw[2] = DS_WIRE;
  g->gfPlanesOn = 0x1 | 0x8;
  undsWire(kSlot);
  EXPECT_EQ(a->dsw[0], 0u);
  EXPECT_EQ(a->dsw[3], 0u);
  EXPECT_EQ(a->dsw[2], DS_WIRE);
  // No plane shown: nothing is drawn.
  g->gfPlanesOn = 0x1;
  udsegm();
  EXPECT_EQ(a->dsw[0], 0u);
}

// A list is dealt per node of the slot's level; a list of only -1 keeps
// colours and fills only unset bytes with the element colour.
TEST_F(DsStateTest, ColoursAreDealtPerLevel) {
  S_OB* ob = fourResidues();
  struct Case {
    int level;
    int expected[8];
  } cases[] = {
      {LEVEL_RESIDUE, {7, 7, 8, 8, 9, 9, 7, 7}},
      {LEVEL_ATOM, {7, 8, 9, 7, 8, 9, 7, 8}},
      {LEVEL_MOLECULE, {7, 7, 7, 7, 7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    slotAll(c.level);
    dsStick(kSlot, colours({7, 8, 9}), 0);
    int k = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, k++) EXPECT_EQ(a->stickColor, c.expected[k]) << c.level << " " << k;
  }
  // Only -1: kept; an unset byte takes the element colour.
  seltree::atomAt(ob, 1)->stickColor = 0;
  dsStick(kSlot, colours({-1}), 0);
  EXPECT_EQ(seltree::atomAt(ob, 0)->stickColor, 7);
  EXPECT_EQ(seltree::atomAt(ob, 1)->stickColor, atkr(seltree::atomAt(ob, 1)));
  EXPECT_GT(atkr(seltree::atomAt(ob, 1)), 0);
  // A node outside the slot still advances the list at its level.
  slotAll(LEVEL_RESIDUE);
  S_RE* second = ob->firstMol->firstRes->next;
  second->selMask &= ~slotBit(kSlot);
  for (S_AT* a = residueAtoms(second); a && a->re == second; a = a->next) a->selMask &= ~slotBit(kSlot);
  dsSball(kSlot, colours({11, 12}), 0);
  EXPECT_EQ(seltree::atomAt(ob, 0)->ballColor, 11);
  EXPECT_EQ(seltree::atomAt(ob, 2)->ballColor, 0);   // not selected
  EXPECT_EQ(seltree::atomAt(ob, 4)->ballColor, 11);  // third residue: index 2 mod 2
  EXPECT_EQ(seltree::atomAt(ob, 6)->ballColor, 12);
}

TEST_F(DsStateTest, CpkAndRibbonCountIntoIout) {
  S_OB* ob = seltree::addObject("t", 1, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}, Res{"hoh", 2, {"o"}, 11, 'W'},
                                                    Res{"gly", 3, {"n"}}}}});
  slotAll(LEVEL_ATOM);
  dsCPK(kSlot, nullptr, 0);
  EXPECT_EQ(settingInteger("i_out", -1), 4);
  dsRibbon(kSlot, nullptr, 0);
  EXPECT_EQ(settingInteger("i_out", -1), 2);  // water is no ribbon residue
  EXPECT_EQ(ob->firstMol->firstRes->next->dsw[0] & DS_RIBBON, 0u);
  EXPECT_EQ(ob->firstMol->firstRes->dsw[0] & (DS_RIBBON | DS_BASES), DS_RIBBON | DS_BASES);
  EXPECT_NE(ob->firstMol->firstRes->ribbonColor, 0);
}

// count x quality above 30000 lowers the quality to 2, with a warning.
TEST_F(DsStateTest, LargeRibbonLowersQuality) {
  std::vector<Res> residues;
  for (int i = 0; i < 6001; i++) residues.push_back(Res{"ala", i + 1, {"ca"}});
  seltree::addObject("big", 1, {Mol{"a", residues}});
  slotAll(LEVEL_RESIDUE);
  setSettingInteger("GRAPHICS.quality", 5);
  testing::internal::CaptureStderr();
  dsRibbon(kSlot, nullptr, 0);
  std::string errors = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_EQ(settingInteger("GRAPHICS.quality", 0), 2);
  EXPECT_NE(errors.find(" Warning> large object. reducing GRAPHICS.quality to 2"), std::string::npos) << errors;
}

TEST_F(DsStateTest, CommonColourOfRibbonResidues) {
  S_OB* ob = fourResidues();
  slotAll(LEVEL_RESIDUE);
  dsRibbon(kSlot, colours({7}), 0);
  gf_ascend(1, nullptr);
  EXPECT_EQ(ob->firstMol->commonColor, 7);
  ob->firstMol->firstRes->next->ribbonColor = 8;
  gf_ascend(1, nullptr);
  EXPECT_EQ(ob->firstMol->commonColor, 0);
}

// The threshold is the command's next number.
TEST_F(DsStateTest, HbondLimit) {
  fourResidues();
  slotAll(LEVEL_ATOM);
  struct Case {
    int type;  // 0: no number
    double value, stored;
    bool warns;
  } cases[] = {{WD_INTCONST, 5, 4, true}, {0, 0, 2.5, false}, {WD_REALCONST, 3.2, 3.2, false}};
  for (const Case& c : cases) {
    S_CMWD verb{}, number{};
    verb.type = WD_COMMAND;
    verb.code = cm_display;
    if (c.type) {
      verb.next = &number;
      number.prev = &verb;
      number.type = c.type;
      number.code = static_cast<long>(c.value);
      number.real = c.value;
    }
    sh->command = &verb;
    testing::internal::CaptureStderr();
    dsHbond(kSlot, nullptr, 0);
    std::string errors = testing::internal::GetCapturedStderr() + testshell::drain(err);
    sh->command = nullptr;
    EXPECT_DOUBLE_EQ(sh->ext->gfHbondCut, c.stored) << c.value;
    EXPECT_EQ(errors.find(" Warning> [442] hbond limit 5.0 too large. Reset to 4.") != std::string::npos, c.warns)
        << errors;
  }
  EXPECT_EQ(obFirstAtom(sh->firstObject)->dsw[0] & DS_HBOND, DS_HBOND);
}

TEST_F(DsStateTest, ValidPairs) {
  struct Case {
    char a, b;
    bool ok;
  } cases[] = {{'G', 'U', true}, {'U', 'G', true}, {'A', 'T', true}, {'C', 'G', true}, {'G', 'T', true},
               {'U', 'U', false}, {'a', 't', false}, {'A', 'C', false}, {'A', 'A', false}};
  for (const Case& c : cases) EXPECT_EQ(validPair(c.a, c.b), c.ok) << c.a << c.b;
}

// Hydrogens take their heavy atom's words as the hydrogen display says.
TEST_F(DsStateTest, HydrogensFollowTheirHeavyAtoms) {
  S_OB* ob = seltree::addObject("h", 1, {Mol{"a", {Res{"ser", 1, {"c", "hc", "o", "ho"}}}}});
  S_AT* c = seltree::atomAt(ob, 0);
  S_AT* hc = seltree::atomAt(ob, 1);
  S_AT* o = seltree::atomAt(ob, 2);
  S_AT* ho = seltree::atomAt(ob, 3);
  seltree::bond(c, hc);
  seltree::bond(o, ho);
  hc->code = ho->code = &sh->atomCodes[1];
  slalob(0);
  a_propagate(LEVEL_ATOM, 0);
  struct Case {
    const char* mode;
    bool carbonH, oxygenH;
  } cases[] = {{"all", true, true}, {"polar", false, true}, {"none", false, false}};
  for (const Case& k : cases) {
    run((std::string("GRAPHICS.hydrogenDisplay = \"") + k.mode + "\"\n").c_str());
    for (S_AT* a : {c, o}) a->dsw[0] = a->dsw[1] = DS_STICK;
    for (S_AT* h : {hc, ho}) h->dsw[0] = h->dsw[5] = DS_LABEL, h->stickColor = 0;
    EXPECT_EQ(selectHydrogens(0, 0, 0x200), 1);
    EXPECT_EQ(hc->dsw[0], k.carbonH ? DS_STICK : 0u) << k.mode;
    EXPECT_EQ(hc->dsw[5], 0u) << k.mode;  // all eight words are copied or cleared
    EXPECT_EQ(ho->dsw[0], k.oxygenH ? DS_STICK : 0u) << k.mode;
    if (k.oxygenH) {
      EXPECT_EQ(ho->stickColor, atkr(ho)) << k.mode;
    }
  }
}

TEST_F(DsStateTest, QueriesOnWhatIsShown) {
  S_OB* ob = fourResidues();
  EXPECT_TRUE(isEmptyScreen());
  EXPECT_FALSE(isDsObj(ob));
  slotAll(LEVEL_ATOM);
  dsWire(kSlot, nullptr, 0);
  gf_ascend(1, nullptr);
  EXPECT_FALSE(isEmptyScreen());
  EXPECT_TRUE(isDsObj(ob));
  EXPECT_TRUE(isDsMol(ob->firstMol));
  undisplay(kSlot, -1, -1, -1);
  EXPECT_TRUE(isEmptyScreen());
  EXPECT_FALSE(isDsObj(ob));
  // The graphical selection: shown and selected, then unmarked.
  ASSERT_GT(sh->nAtomSelections, 2);
  const int graph = sh->vaslat[2].slot;
  dsWire(kSlot, nullptr, 0);
  gf_ascend(1, nullptr);
  a_copy(graph, kSlot);
  EXPECT_TRUE(isDsSelObj(ob));
  undsMark(kSlot);
  EXPECT_EQ(seltree::atomAt(ob, 0)->selMask & slotBit(graph), 0u);
  EXPECT_EQ(ob->selMask & slotBit(graph), 0u);
  EXPECT_FALSE(isDsSelObj(ob));
  undisplay(kSlot, -1, -1, -1);
  int orWord = 7, andWord = 7;
  selGrobInfo(&orWord, &andWord);  // no graphics objects
  EXPECT_EQ(orWord, 0);
  EXPECT_EQ(andWord, -1);
  // findBackboneC: the atom named c, else the first.
  EXPECT_EQ(findBackboneC(ob->firstMol->firstRes), seltree::atomAt(ob, 0));
  std::strcpy(seltree::atomAt(ob, 1)->name, "c");
  EXPECT_EQ(findBackboneC(ob->firstMol->firstRes), seltree::atomAt(ob, 1));
  // Slot 0 holds all; the scratch slot lacks one atom.
  seltree::atomAt(ob, 3)->selMask &= ~slotBit(kSlot);
  EXPECT_TRUE(inconsistentNuslat12(0, kSlot));
  EXPECT_FALSE(inconsistentNuslat12(kSlot, 0));
}

// Dot-ball entries go with their nodes.
TEST_F(DsStateTest, DotBallsDropByNode) {
  S_OB* ob = fourResidues();
  slotAll(LEVEL_ATOM);
  dsSurface(kSlot, nullptr, 0);
  GF_WINDOW_DATA_EXT* g = sh->ext;
  ASSERT_NE(g->dotBalls, nullptr);
  int k = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) g->dotBalls[k++] = a;
  g->nDotBalls = k;
  rm_dball(ob->firstMol->firstRes->next->next->next, LEVEL_RESIDUE);  // the last residue
  EXPECT_EQ(g->nDotBalls, 6);
  rm_dball(seltree::atomAt(ob, 0), LEVEL_ATOM);
  EXPECT_EQ(g->dotBalls[0], nullptr);
  EXPECT_EQ(g->nDotBalls, 6);
  undsSurface(kSlot);
  EXPECT_EQ(g->nDotBalls, 0);
  EXPECT_EQ(seltree::atomAt(ob, 2)->dsw[0] & DS_DOTS, 0u);
}


// Sites pass the range and selection tests; a site of kind 3 needs its
// third residue in the slot, and its first residue is marked regardless.
TEST_F(DsStateTest, SitesOfASequence) {
  S_OB* ob = fourResidues();
  S_ML* ml = ob->firstMol;
  auto site = [](int first, int last, int third, unsigned char flags) {
    S_SWFT* s = NEW0(S_SWFT);
    s->from = first, s->to = last, s->pos3 = third, s->ftclass = flags & 3;
    setSitePoints(s, (flags >> 2 & 7) ? (flags >> 2 & 7) : 2);
    std::strcpy(s->key, "SITE");
    return s;
  };
  S_SWFT* plain = site(1, 2, 0, 0x1);
  S_SWFT* third = site(3, 4, 4, 0x1 | (3 << 2));
  S_SWFT* outside = site(9, 9, 0, 0x1);
  ml->sites = plain;
  plain->next = third;
  third->next = outside;
  slotAll(LEVEL_RESIDUE);
  S_RE* r4 = ml->firstRes->next->next->next;
  r4->selMask &= ~slotBit(kSlot);
  for (S_AT* a = residueAtoms(r4); a && a->re == r4; a = a->next) a->selMask &= ~slotBit(kSlot);
  dsSite(kSlot, nullptr);
  EXPECT_EQ(plain->dsw[0], DS_SITE);
  EXPECT_EQ(plain->color, sh->ext->labelFonts[GF_RESIDUE_FONT].color);
  EXPECT_EQ(third->dsw[0], 0u);
  EXPECT_EQ(outside->dsw[0], 0u);
  EXPECT_EQ(ml->firstRes->dsw[0] & DS_SITE, DS_SITE);
  EXPECT_EQ(ml->firstRes->next->next->dsw[0] & DS_SITE, DS_SITE);  // first residue of the passing record
  EXPECT_EQ(ml->firstRes->next->dsw[0] & DS_SITE, 0u);
  undsSite(kSlot);
  EXPECT_EQ(plain->dsw[0], 0u);
  EXPECT_EQ(ml->firstRes->dsw[0] & DS_SITE, 0u);
}

// A skin display replaces the previous one unless the molecule option
// keeps it; the built-patch bit stays.
TEST_F(DsStateTest, SkinReplacesThePreviousOne) {
  S_OB* ob = fourResidues();
  slotAll(LEVEL_ATOM);
  const int other = kSlot - 1;
  S_AT* last = seltree::atomAt(ob, 7);
  auto onlyLast = [&]() {
    zcslat(other);
    last->selMask |= slotBit(other);
    last->re->selMask |= slotBit(other);
    ob->firstMol->selMask |= slotBit(other);
    ob->selMask |= slotBit(other);
    sh->slotLevel[other] = LEVEL_ATOM;
  };
  onlyLast();
  EXPECT_EQ(dsSkin(kSlot, nullptr, 0), 1);
  S_AT* first = seltree::atomAt(ob, 0);
  EXPECT_EQ(first->dsw[0] & (DS_SKIN | DS_SKIN_BUILT), DS_SKIN | DS_SKIN_BUILT);
  EXPECT_EQ(dsSkin(other, nullptr, DSO_MOLECULE), 1);
  EXPECT_EQ(first->dsw[0] & DS_SKIN, DS_SKIN);  // kept, and the slot took it in
  EXPECT_NE(first->selMask & slotBit(other), 0u);
  onlyLast();
  EXPECT_EQ(dsSkin(other, nullptr, 0), 1);
  EXPECT_EQ(first->dsw[0] & (DS_SKIN | DS_SKIN_BUILT), DS_SKIN_BUILT);
  EXPECT_EQ(last->dsw[0] & DS_SKIN, DS_SKIN);
  undsSkin(0, 0x100);
  EXPECT_EQ(last->dsw[0] & (DS_SKIN | DS_SKIN_BUILT), DS_SKIN_BUILT);
}

// Through the command loop: display alone is wire without the hydrogens
// that GRAPHICS.hydrogenDisplay hides; label type=n picks a style.
TEST_F(DsStateTest, DisplayCommandOnABuiltTree) {
  S_OB* ob = seltree::addObject("h", 1, {Mol{"a", {Res{"ser", 1, {"c", "hc", "o", "ho"}}}}});
  seltree::atomAt(ob, 1)->code = seltree::atomAt(ob, 3)->code = &sh->atomCodes[1];
  slalob(0);
  a_propagate(LEVEL_ATOM, 0);
  run("display off local\nGRAPHICS.hydrogenDisplay = \"none\"\ndisplay\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(seltree::atomAt(ob, 0)->dsw[0], DS_WIRE);
  EXPECT_EQ(seltree::atomAt(ob, 1)->dsw[0], 0u);
  run("GRAPHICS.hydrogenDisplay = \"all\"\ndisplay\n");
  EXPECT_EQ(seltree::atomAt(ob, 1)->dsw[0], DS_WIRE);
  int type = 0;
  auto* style = static_cast<S_VAPREF*>(fnimnaValue("atomLabelStyle", &type));
  ASSERT_NE(style, nullptr);
  run("display label type=3 atom\n");  // the option's 3 is no rainbow colour
  EXPECT_EQ(reported, "");
  EXPECT_EQ(style->current, 2);
  EXPECT_EQ(seltree::atomAt(ob, 0)->dsw[0] & DS_LABEL, DS_LABEL);
  run((std::string("display label atom type=") + std::to_string(style->nItems) + "\n").c_str());
  EXPECT_EQ(style->current, 2);  // out of the styles: unchanged
  // display only: everything else goes first.
  run("display cpk\ndisplay only stick\n");
  EXPECT_EQ(seltree::atomAt(ob, 0)->dsw[0], DS_STICK);
  // undisplay virtual with words left changes nothing and succeeds; the
  // word is left to the command loop.
  run("undisplay virtual stick\n");
  EXPECT_EQ(reported.find("[4115]"), std::string::npos) << reported;
  EXPECT_EQ(seltree::atomAt(ob, 0)->dsw[0], DS_STICK);
}

// The word base sets and colours the bases alone; a ribbon display sets
// both and hands the ribbon colour to the bases.
TEST_F(DsStateTest, BaseWordWorksOnBasesAlone) {
  S_OB* ob = seltree::addObject("dna", 1, {Mol{"a", {Res{"da", 1, {"p"}, 2, 'A'}, Res{"dc", 2, {"p"}, 2, 'C'}}}});
  slotAll(LEVEL_RESIDUE);
  S_RE* a = ob->firstMol->firstRes;
  gbmsrety = DS_RIBBON | DS_BASES;  // what vkDsOptions leaves for "base"
  dsRibbon(kSlot, colours({9}), 0);
  EXPECT_EQ(a->dsw[0] & (DS_RIBBON | DS_BASES), DS_BASES);
  EXPECT_EQ(a->baseColor, 9);
  EXPECT_EQ(a->ribbonColor, 0);
  gbmsrety = DS_RIBBON;
  dsRibbon(kSlot, colours({7}), 0);
  EXPECT_EQ(a->dsw[0] & (DS_RIBBON | DS_BASES), DS_RIBBON | DS_BASES);
  EXPECT_EQ(a->ribbonColor, 7);
  gbmsrety = DS_RIBBON | DS_BASES;
  undsRibbon(kSlot);
  EXPECT_EQ(a->dsw[0] & (DS_RIBBON | DS_BASES), DS_RIBBON);
  gbmsrety = 0;
}

// ---- the dot-surface display

// What the dot-surface builder asked to draw: per list opened its id and
// dots.
struct DrawnList {
  int id;
  std::vector<double> dots;
};
std::vector<DrawnList> drawn;
const DotListSink kRecorder = {
    [](int id, double) { drawn.push_back({id, {}}); },
    [](const double* q) { drawn.back().dots.insert(drawn.back().dots.end(), q, q + 3); },
    [](double) {},
};

class DotDisplayTest : public skinfixture::SkinTest {
protected:
  void SetUp() override {
    SkinTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_ecep", 1);
    ASSERT_EQ(rd_krcd(0), 1);
    drawn.clear();
    dotListSink = &kRecorder;
    run("display off local\n");
    testshell::drain(err);
  }
  void TearDown() override {
    dotListSink = nullptr;
    if (sh && sh->ext && sh->ext->dotBalls)
      for (int i = 0; i < sh->ext->nDotBalls; i++) sh->ext->dotBalls[i] = nullptr;
    SkinTest::TearDown();
  }
  // The registry as atom positions in the object's chain (-1 empty).
  static std::vector<int> entries(S_OB* ob) {
    std::vector<int> e;
    for (int i = 0; i < sh->ext->nDotBalls; i++) {
      int k = -1, n = 0;
      for (S_AT* a = obFirstAtom(ob); a; a = a->next, n++)
        if (a == sh->ext->dotBalls[i]) k = n;
      e.push_back(k);
    }
    return e;
  }
  static std::vector<int> ids() {
    std::vector<int> v;
    for (const DrawnList& l : drawn) v.push_back(l.id);
    return v;
  }
  // Dots of list l not at distance r from (x, y, z).
  static int offSphere(const DrawnList& l, double x, double y, double z, double r) {
    int n = 0;
    for (size_t i = 0; i + 2 < l.dots.size(); i += 3)
      n += std::fabs(std::hypot(l.dots[i] - x, l.dots[i + 1] - y, l.dots[i + 2] - z) - r) > 1e-5;
    return n;
  }
};

// Every displayed atom gets one list, 91 + its entry, holding its dots on
// the sphere of radius r + GRAPHICS.surfaceProbeRadius; the largest atom
// carries the densest set. Shown again the atoms keep their lists; with
// refresh they are made again in the same entries.
TEST_F(DotDisplayTest, EachAtomGetsOneListUntilRefreshed) {
  S_OB* ob = balls("pair", {{0, 0, 0, 1.7}, {20, 0, 0, 0.5}});
  run("display surface a_pair.\n");
  ASSERT_EQ(reported, "");
  EXPECT_EQ(entries(ob), (std::vector<int>{0, 1}));
  ASSERT_EQ(ids(), (std::vector<int>{91, 92}));
  EXPECT_EQ(drawn[0].dots.size(), 3u * 2585);
  EXPECT_LT(drawn[1].dots.size(), drawn[0].dots.size());
  EXPECT_GT(drawn[1].dots.size(), 0u);
  EXPECT_EQ(offSphere(drawn[0], 0, 0, 0, 3.1), 0);
  EXPECT_EQ(offSphere(drawn[1], 20, 0, 0, 1.9), 0);
  S_AT* a = obFirstAtom(ob);
  EXPECT_EQ(a->dsw[0] & DS_DOTS, DS_DOTS);
  EXPECT_NE(a->surfaceColor, 0);
  drawn.clear();
  run("display surface a_pair.\n");
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(sh->ext->nDotBalls, 2);
  run("display surface a_pair. refresh\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(ids(), (std::vector<int>{91, 92}));
  EXPECT_EQ(entries(ob), (std::vector<int>{0, 1}));
}

// Undisplaying empties the atoms' entries; the count ends after the last
// entry still held. A later display fills the empty entries first.
TEST_F(DotDisplayTest, UndisplayEmptiesEntriesAndTrimsTheCount) {
  S_OB* ob = balls("three", {{0, 0, 0, 1.5}, {20, 0, 0, 1.5}, {40, 0, 0, 1.5}});
  struct Step {
    const char* command;
    std::vector<int> entries;
    std::vector<int> lists;  // made by this step
  } steps[] = {
      {"display surface a_three.", {0, 1, 2}, {91, 92, 93}},
      {"undisplay surface a_three.a/1/b1", {0, -1, 2}, {}},
      {"undisplay surface a_three.a/1/b2", {0}, {}},
      {"display surface a_three.", {0, 1, 2}, {92, 93}},
      {"undisplay surface a_three.a/1/b0", {-1, 1, 2}, {}},
      {"display surface a_three.a/1/b2 refresh", {2, 1}, {91}},  // the first free entry
      {"undisplay surface", {}, {}},
  };
  for (const Step& s : steps) {
    drawn.clear();
    run((std::string(s.command) + "\n").c_str());
    EXPECT_EQ(reported, "") << s.command;
    EXPECT_EQ(entries(ob), s.entries) << s.command;
    EXPECT_EQ(ids(), s.lists) << s.command;
  }
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) EXPECT_EQ(a->dsw[0] & DS_DOTS, 0u);
}

// The dots are hidden by the environment: the second selection of the
// command, else the displayed atoms' molecules, and every atom for a
// caller that set none.
TEST_F(DotDisplayTest, EnvironmentHidesDots) {
  S_OB* ob = balls("pair", {{0, 0, 0, 1.7}, {2.5, 0, 0, 1.7}});
  S_AT* b = obFirstAtom(ob)->next;
  struct Case {
    const char* command;  // null: dsSurface with no second selection
    bool hidden;
  } cases[] = {
      {"display surface a_pair.a/1/b0", true},
      {"display surface a_pair.a/1/b0 a_pair.a/1/b0", false},
      {nullptr, true},
  };
  for (const Case& c : cases) {
    run("undisplay surface\n");
    drawn.clear();
    if (c.command) {
      run((std::string(c.command) + "\n").c_str());
    } else {
      sh->slotLevel[20] = LEVEL_ATOM;
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask &= ~slotBit(20);
      obFirstAtom(ob)->selMask |= slotBit(20);
      a_ascend(20);
      sh->ext->nuslat2 = -1;
      dsSurface(20, nullptr, 0);
    }
    EXPECT_EQ(reported.find("["), std::string::npos) << reported;
    ASSERT_EQ(drawn.size(), 1u) << (c.command ? c.command : "direct");
    const DrawnList& l = drawn[0];
    int inside = 0;
    for (size_t i = 0; i + 2 < l.dots.size(); i += 3)
      inside += std::hypot(l.dots[i] - b->x, l.dots[i + 1], l.dots[i + 2]) < 3.1;
    const char* name = c.command ? c.command : "direct";
    if (c.hidden) {
      EXPECT_EQ(inside, 0) << name;
      EXPECT_GT(l.dots.size(), 3u * 1000) << name;
    } else {
      EXPECT_EQ(l.dots.size(), 3u * 2585) << name;
    }
  }
}

// The word smooth draws through the smoothed builder: on a lone atom all
// dots of the densest set unmoved, whatever GRAPHICS.surfaceDotDensity,
// which sets the plain display's density.
TEST_F(DotDisplayTest, SmoothWordTakesTheSmoothedDots) {
  balls("one", {{1, 2, 3, 1.7}});
  setInteger("GRAPHICS.surfaceDotDensity", 1);
  setReal("GRAPHICS.surfaceProbeRadius", 0.5);
  struct Case {
    const char* command;
    size_t dots;
  } cases[] = {{"display surface a_one.", 90}, {"display surface a_one. smooth refresh", 2585}};
  for (const Case& c : cases) {
    drawn.clear();
    run((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(reported, "") << c.command;
    ASSERT_EQ(drawn.size(), 1u) << c.command;
    EXPECT_EQ(drawn[0].dots.size(), 3 * c.dots) << c.command;
    EXPECT_EQ(offSphere(drawn[0], 1, 2, 3, 2.2), 0) << c.command;
  }
}

// An atom whose dots stay shown in a hidden plane keeps its entry when it
// is undisplayed; with that plane shown it loses it.
TEST_F(DotDisplayTest, HiddenPlaneKeepsTheEntry) {
  S_OB* ob = balls("one", {{0, 0, 0, 1.7}});
  GF_WINDOW_DATA_EXT* g = sh->ext;
  g->gfPlane = 2;
  g->gfPlanesOn = 0x1 | 0x2 | 0x4;
  run("display surface a_one.\n");
  ASSERT_EQ(entries(ob), (std::vector<int>{0}));
  g->gfPlanesOn = 0x1 | 0x2;  // plane 2 hidden
  run("undisplay surface a_one.\n");
  EXPECT_EQ(entries(ob), (std::vector<int>{0}));
  EXPECT_EQ(obFirstAtom(ob)->dsw[0] & DS_DOTS, 0u);
  g->gfPlanesOn = 0x1 | 0x2 | 0x4;
  run("undisplay surface a_one.\n");
  EXPECT_EQ(entries(ob), std::vector<int>{});
  g->gfPlane = 1;
}

// Deleting atoms empties their entries at once, so that new atoms take the
// entries and neither the next display nor the frame touches a deleted atom.
TEST_F(DotDisplayTest, EntriesOfDeletedAtomsAreDropped) {
  balls("one", {{0, 0, 0, 1.7}, {10, 0, 0, 1.7}});
  S_OB* two = balls("two", {{30, 0, 0, 1.7}});
  run("display surface a_one.\ndisplay surface a_two.\n");
  ASSERT_EQ(reported, "");
  ASSERT_EQ(entries(two), (std::vector<int>{-1, -1, 0}));
  run("delete a_one.\n");
  ASSERT_EQ(reported, "");
  EXPECT_EQ(entries(two), (std::vector<int>{-1, -1, 0}));
  EXPECT_EQ(sh->ext->dotBalls[0], nullptr);
  EXPECT_EQ(sh->ext->dotBalls[1], nullptr);
  S_OB* three = balls("three", {{50, 0, 0, 1.7}});
  drawn.clear();
  run("display surface a_three.\n");
  EXPECT_EQ(entries(three), (std::vector<int>{0, -1, -1}));
  EXPECT_EQ(ids(), (std::vector<int>{91}));
  // the last entry's atom gone: the count ends after the first
  run("delete a_two.\n");
  EXPECT_EQ(entries(three), (std::vector<int>{0}));
}

}  // namespace dsstate_test
