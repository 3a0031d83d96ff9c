// Tests of pair-distance sets: references resolved by object name, atom and
// molecule count (a mismatch marks pairs missing, never guesses), slots
// freed and reused by removal, sets shared by copy-on-write detached before
// a change, hidden hydrogens of hydrogen bonds drawn at their heavy atom,
// and the sets of the user parrays counted and uncached when atoms change.
#include "engine/objects/model/pairdist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/engine/testshell.h"
#include "engine/forcefield/energy/colortable.h"  // rd_krcd, nkr
#include "engine/objects/model/objdelete.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "seltree.h"
#include "tables/shell/pitem.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/wordline.h"
#include "engine/shell/interp/vocabulary.h"

namespace pairdist_test {

using seltree::Mol;
using seltree::Res;

class PairDistTest : public testshell::ShellTest {
protected:
  void TearDown() override {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ShellTest::TearDown();
  }
  // An object of one molecule per entry, each of one residue with that
  // many atoms named a0, a1, ...
  static S_OB* object(const char* name, std::vector<int> atomsPerMol) {
    static const char* names[] = {"a0", "a1", "a2", "a3", "a4", "a5"};
    std::vector<Mol> mols;
    int number = 1;
    for (int n : atomsPerMol) {
      Res r{"ala", number++, {}};
      for (int i = 0; i < n; i++) r.atoms.push_back(names[i]);
      mols.push_back(Mol{"m", {r}});
    }
    return seltree::addObject(name, 1, mols);
  }
  static AtomDescr ref(int slot, int position) {
    AtomDescr d;
    d.obIndex = slot;
    d.atomIndex = position;
    return d;
  }
  static AtomPair pair(int slotA, int posA, int slotB, int posB) {
    return AtomPair(ref(slotA, posA), ref(slotB, posB), Vek2DLabel(), 0xA00);
  }
  static void drop(S_OB* ob) { dtObject(ob, KF_simple); }
};

// Two slots, aa (3 atoms) and bb (2 atoms); bb is then replaced by an
// object of the same name whose shape decides whether its pairs resolve.
TEST_F(PairDistTest, ReferencesResolveByNameAndCountsNeverByGuess) {
  struct Case {
    const char* what;
    std::vector<int> replacement;  // atoms per molecule of the new bb
    bool missing;
  } cases[] = {
      {"same atom and molecule counts", {2}, false},
      {"one atom more", {3}, true},
      {"one atom less", {1}, true},
      {"same atoms over two molecules", {1, 1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    S_OB* aa = object("aa", {3});
    S_OB* bb = object("bb", {2});
    VekPairDist set;
    set.type = ADIST_DISTANCE;
    ASSERT_EQ(set.qAddObject(aa), 0);
    ASSERT_EQ(set.qAddObject(bb), 1);
    set.qAddPair(pair(0, 2, 1, 1));  // into both objects
    set.qAddPair(pair(0, 0, 0, 1));  // into aa only
    set.buildCache();
    ASSERT_EQ(set.pairs[0].atoms[1].atom, seltree::atomAt(bb, 1));
    const double oldX = set.pairs[0].atoms[1].xyz[0];

    drop(bb);
    set.clearCache();
    S_OB* again = object("bb", c.replacement);
    set.buildCache();
    EXPECT_EQ((set.pairs[0].flags & APB_ATOMS_MISSING) != 0, c.missing);
    EXPECT_EQ(set.pairs[1].flags & APB_ATOMS_MISSING, 0u);
    EXPECT_EQ(set.pairs[1].atoms[1].atom, seltree::atomAt(aa, 1));
    EXPECT_EQ(set.pairs[0].atoms[0].atom, seltree::atomAt(aa, 2));
    if (c.missing) {
      EXPECT_EQ(set.pairs[0].atoms[1].atom, nullptr);
      EXPECT_EQ(set.pairs[0].atoms[1].xyz[0], oldX);  // the old place is kept
      EXPECT_FALSE(set.pairs[0].hasValidAtoms());
      // The object with the old name and counts back: the pair returns.
      drop(again);
      S_OB* back = object("bb", {2});
      set.clearCache();
      set.buildCache();
      EXPECT_EQ(set.pairs[0].flags & APB_ATOMS_MISSING, 0u);
      EXPECT_EQ(set.pairs[0].atoms[1].atom, seltree::atomAt(back, 1));
    } else {
      EXPECT_EQ(set.pairs[0].atoms[1].atom, seltree::atomAt(again, 1));
    }
    while (sh->firstObject) drop(sh->firstObject);
  }
}

TEST_F(PairDistTest, ReferencesBeyondTheChainAndFixedPointsStayAsTheyAre) {
  S_OB* aa = object("aa", {2});
  VekPairDist set;
  set.qAddObject(aa);
  AtomDescr fixed = ref(-1, -1);
  fixed.xyz[0] = 7.5;
  set.qAddPair(AtomPair(ref(0, 5), fixed, Vek2DLabel(), 0xA00));
  set.prepareCoordinates();
  EXPECT_TRUE(set.cacheValid);
  EXPECT_EQ(set.pairs[0].atoms[0].atom, nullptr);
  EXPECT_EQ(set.pairs[0].flags & APB_ATOMS_MISSING, 0u);  // the object is there
  EXPECT_EQ(set.pairs[0].atoms[1].xyz[0], 7.5);
  EXPECT_FALSE(set.pairs[0].hasValidAtoms());
}

// Many references into one object, given out of chain order, each get
// their own atom in the one walk.
TEST_F(PairDistTest, OneWalkResolvesReferencesGivenInAnyOrder) {
  S_OB* aa = object("aa", {6});
  VekPairDist set;
  set.qAddObject(aa);
  const int order[][2] = {{5, 0}, {3, 3}, {1, 4}, {2, 2}};
  for (const auto& o : order) set.qAddPair(pair(0, o[0], 0, o[1]));
  set.buildCache();
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(set.pairs[i].atoms[0].atom, seltree::atomAt(aa, order[i][0])) << i;
    EXPECT_EQ(set.pairs[i].atoms[1].atom, seltree::atomAt(aa, order[i][1])) << i;
    EXPECT_EQ(set.pairs[i].atoms[1].xyz[0], seltree::atomAt(aa, order[i][1])->x) << i;
  }
}

// Every writer of a set shared with a copy (a slide, a table column)
// detaches before it writes: the copy keeps its pairs and slots.
TEST_F(PairDistTest, SharedSetIsDetachedBeforeAnyChange) {
  struct Case {
    const char* what;
    void (*change)(VekPairDist&);
  } cases[] = {
      {"remove", [](VekPairDist& s) { s.remove(s.selection(0xFFFFFFFFu)); }},
      {"addPair", [](VekPairDist& s) { s.addPair(pair(0, 0, 0, 0)); }},
      {"setSelection", [](VekPairDist& s) { s.setSelection(true, APB_SELECTED_AUTO); }},
      {"setSelectionByAtoms", [](VekPairDist& s) { s.setSelectionByAtoms(0, APB_SELECTED_AUTO); }},
      {"undisplayAll", [](VekPairDist& s) { s.undisplayAll(); }},
      {"setDisplayedByUser", [](VekPairDist& s) { s.pairs.r(0).setDisplayedByUser(false); }},
      {"prepareCoordinates", [](VekPairDist& s) { s.prepareCoordinates(); }},
      {"clear", [](VekPairDist& s) { s.clear(); }},
  };
  S_OB* aa = object("aa", {3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VekPairDist set;
    set.type = ADIST_DISTANCE;
    set.qAddObject(aa);
    AtomPair p = pair(0, 0, 0, 2);
    p.setDisplayedByUser(true);
    p.flags |= APB_SELECTED;
    set.qAddPair(p);
    VekPairDist copy(set);
    EXPECT_FALSE(copy.cacheValid);
    c.change(set);
    ASSERT_EQ(copy.pairs.size(), 1);
    ASSERT_EQ(copy.objects.size(), 1);
    EXPECT_EQ(std::string(copy.objects[0].name.c_str()), "aa");
    EXPECT_EQ(copy.pairs[0].flags, static_cast<unsigned>(APB_SELECTED));
    EXPECT_EQ(copy.pairs[0].shownMask(), 0xA00u);
    EXPECT_EQ(copy.pairs[0].atoms[0].atom, nullptr);
    EXPECT_TRUE(copy.checkObjhashValidity());
  }
}

TEST_F(PairDistTest, CopyResolvesWithoutTouchingTheOriginal) {
  S_OB* aa = object("aa", {3});
  VekPairDist set;
  set.qAddObject(aa);
  set.qAddPair(pair(0, 0, 0, 1));
  std::unique_ptr<VekPairDist> copy(set.makeCopy());
  copy->buildCache();
  EXPECT_TRUE(copy->cacheValid);
  EXPECT_EQ(copy->pairs[0].atoms[1].atom, seltree::atomAt(aa, 1));
  EXPECT_FALSE(set.cacheValid);
  EXPECT_EQ(set.pairs[0].atoms[1].atom, nullptr);
  EXPECT_EQ(set.pairs[0].atoms[1].xyz[0], 0.0);
  // The other way: a resolved original keeps its places when the copy is
  // resolved again after the atoms moved.
  set.buildCache();
  const double x = set.pairs[0].atoms[1].xyz[0];
  seltree::atomAt(aa, 1)->x += 10;
  copy->clearCache();
  copy->buildCache();
  EXPECT_EQ(copy->pairs[0].atoms[1].xyz[0], x + 10);
  EXPECT_EQ(set.pairs[0].atoms[1].xyz[0], x);
  EXPECT_TRUE(set.cacheValid);
}

TEST_F(PairDistTest, RemovalFreesUnusedSlotsAndTheNextObjectReusesThem) {
  S_OB* aa = object("aa", {2});
  S_OB* bb = object("bb", {2});
  S_OB* cc = object("cc", {2});
  VekPairDist set;
  set.qAddObject(aa);
  set.qAddObject(bb);
  set.qAddObject(cc);
  set.qAddPair(pair(0, 0, 1, 0));  // aa-bb
  set.qAddPair(pair(0, 1, 0, 0));  // aa-aa
  set.qAddPair(pair(1, 1, 1, 0));  // bb-bb
  // cc is used by no pair: a removal of nothing frees it alone.
  set.remove(KivBitSet(3));
  EXPECT_EQ(set.pairs.size(), 3);
  EXPECT_TRUE(set.objects[2].name.isNull());
  EXPECT_EQ(set.findObject(cc), -1);
  // Removing the pairs into bb keeps aa-aa in its place.
  KivBitSet gone(3);
  gone.setBit(0);
  gone.setBit(2);
  set.remove(gone);
  ASSERT_EQ(set.pairs.size(), 1);
  EXPECT_EQ(set.pairs[0].atoms[0].atomIndex, 1);
  EXPECT_TRUE(set.objects[1].name.isNull());
  EXPECT_EQ(set.objects.size(), 3);  // slots never move
  EXPECT_TRUE(set.checkObjhashValidity());
  // The next object takes the first free slot, and its pairs refer to it.
  EXPECT_EQ(set.qAddObject(cc), 1);
  set.qAddPair(pair(1, 1, 0, 0));
  set.buildCache();
  EXPECT_EQ(set.pairs[1].atoms[0].atom, seltree::atomAt(cc, 1));
  EXPECT_TRUE(set.checkObjhashValidity());
}

// A name held by two slots (qAddObject does not look first): freeing the
// slot the hash names leaves the name under the slot that stays.
TEST_F(PairDistTest, RemovalKeepsANameTwoSlotsHold) {
  S_OB* aa = object("aa", {2});
  VekPairDist set;
  set.qAddObject(aa);
  set.qAddObject(aa);
  set.qAddPair(pair(0, 0, 0, 1));
  set.qAddPair(pair(1, 0, 1, 1));
  EXPECT_EQ(set.findObject(aa), 0);
  KivBitSet gone(2);
  gone.setBit(0);
  set.remove(gone);
  EXPECT_TRUE(set.objects[0].name.isNull());
  EXPECT_EQ(set.findObject(aa), 1);
  EXPECT_TRUE(set.checkObjhashValidity());
}

// In a hydrogen-bond set a hydrogen shown only by its bond draws at its
// heavy atom while that atom is shown; other sets use the hydrogen.
TEST_F(PairDistTest, HiddenHydrogenOfAnHbondDrawsAtItsHeavyAtom) {
  struct Case {
    const char* what;
    int type;
    unsigned hydrogenShown, heavyShown;
    bool atHeavy;
  } cases[] = {
      {"hbond, hydrogen only in the bond, heavy atom shown", ADIST_HBOND, 0x400, 0x1, true},
      {"hbond, both hidden", ADIST_HBOND, 0x400, 0, false},
      {"hbond, hydrogen shown as wire", ADIST_HBOND, 0x1, 0x1, false},
      {"distance set", ADIST_DISTANCE, 0x400, 0x1, false},
  };
  S_OB* ob = seltree::addObject("hb", 1, {Mol{"m", {Res{"ser", 1, {"og", "hg", "o"}}}}});
  S_AT* og = seltree::atomAt(ob, 0);
  S_AT* hg = seltree::atomAt(ob, 1);
  seltree::bond(hg, og);
  og->x = 1.0;
  hg->x = 2.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hg->dsw[0] = c.hydrogenShown;
    og->dsw[0] = c.heavyShown;
    VekPairDist set;
    set.type = static_cast<AdistType>(c.type);
    set.qAddObject(ob);
    set.qAddPair(pair(0, 1, 0, 2));
    set.buildCache();
    EXPECT_EQ(set.pairs[0].atoms[0].xyz[0], c.atHeavy ? 1.0 : 2.0);
    EXPECT_EQ(set.pairs[0].atoms[0].atom, hg);  // the reference keeps the hydrogen
  }
}

TEST_F(PairDistTest, SelectionsByAtomsAndCounts) {
  S_OB* aa = object("aa", {3});
  seltree::atomAt(aa, 2)->selMask = 0x4;
  VekPairDist set;
  set.type = ADIST_DISTANCE;
  set.qAddObject(aa);
  set.qAddPair(pair(0, 0, 0, 1));
  set.qAddPair(pair(0, 1, 0, 2));
  set.pairs.r(0).setDisplayedByUser(true);
  EXPECT_EQ(set.setSelectionByAtoms(0x1, APB_SELECTED), 1);  // atom 2 lacks slot 0
  EXPECT_EQ(set.selectionSize(APB_SELECTED), 1);
  EXPECT_TRUE(set.selection(APB_SELECTED)[0]);
  EXPECT_EQ(set.setSelectionByAtoms(0, APB_SELECTED), 2);  // mask 0: every pair
  EXPECT_EQ(set.count(0, 0, 0), 2);
  EXPECT_EQ(set.count(0, ADIST_HBOND, 0), 0);
  EXPECT_EQ(set.count(0, 0, 0x800), 1);  // only the shown pair has the dotted line
  EXPECT_EQ(set.countByAtoms(ADIST_DISTANCE, 0, 0x4), 0);
  EXPECT_EQ(set.countByAtoms(ADIST_DISTANCE, 0, 0x5), 2);
  set.pairs.r(1).setDisplayedByUser(false);
  EXPECT_EQ(set.pairs[1].flags & APB_UNDISPLAYED, static_cast<unsigned>(APB_UNDISPLAYED));
  // Atoms are marked only from a resolved set.
  set.clearCache();
  EXPECT_FALSE(set.selectVekAtoms(0x100, 0));
  EXPECT_TRUE(set.selectVekAtoms(0x100));
  EXPECT_EQ(seltree::atomAt(aa, 2)->selMask & 0x100, 0x100u);
}

// Sets live in parray variables of item kind 16; the shell-wide counts
// see the user parrays, and a change of atoms uncaches every set.
TEST_F(PairDistTest, SetsOfUserParraysAreCountedAndUncachedWhenAtomsChange) {
  VekPairDist* fresh = static_cast<VekPairDist*>(pitem_make_default(PT_LABEL3D));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->type, ADIST_GROUP);
  EXPECT_EQ(fresh->pairs.size(), 0);
  EXPECT_EQ(VekPairDist::countSizeAll(), 0);

  S_OB* aa = object("aa", {3});
  fresh->type = ADIST_DISTANCE;
  fresh->qAddObject(aa);
  fresh->qAddPair(pair(0, 0, 0, 1));
  fresh->qAddPair(pair(0, 1, 0, 2));
  auto* two = static_cast<VekPairDist*>(pitem_make_copy(PT_LABEL3D, fresh));
  ASSERT_NE(two, nullptr);
  S_VAPTAY* one = exprvalues::parray("dd", PT_LABEL3D, {fresh});
  S_VAPTAY* both = exprvalues::parray("ee", PT_LABEL3D, {two, nullptr});
  EXPECT_EQ(pairdist_size(one), 2);
  EXPECT_EQ(pairdist_size(both), 2);  // the empty item counts 0
  EXPECT_EQ(pairdist_type(one), ADIST_DISTANCE);
  EXPECT_EQ(pairdist_type(both), 0);  // not exactly one item
  EXPECT_EQ(VekPairDist::countSizeAll(), 4);
  EXPECT_EQ(VekPairDist::setSelectionAll(APB_SELECTED, 0, 0), 0);  // kind 0 changes nothing
  EXPECT_EQ(VekPairDist::setSelectionAll(APB_SELECTED, ADIST_DISTANCE, 0), 4);
  EXPECT_EQ(VekPairDist::countAll(APB_SELECTED, 0, 0), 4);

  fresh->buildCache();
  two->buildCache();
  atomsChanged(seltree::atomAt(aa, 0), aa, 0);
  EXPECT_FALSE(fresh->cacheValid);
  EXPECT_FALSE(two->cacheValid);
  EXPECT_EQ(fresh->pairs[0].atoms[0].atom, nullptr);
}

TEST_F(PairDistTest, KindsHaveTheirNamesAndMasks) {
  struct Case {
    int kind;
    const char* name;
    unsigned mask;
  } cases[] = {
      {0, "atom group", 0x1},          {1, "distance pair", 0xA00},
      {2, "hydrogen bond", 0x8},       {3, "planar angle", 0x201},
      {4, "dihedral angle", 0x200},    {5, "distance restraint", 0xA00},
      {6, "atom group", 0x1},          {-1, "atom group", 0x1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(VekPairDist::typeName(c.kind).c_str()), c.name) << c.kind;
    EXPECT_EQ(VekPairDist::defaultGfMask(c.kind), c.mask) << c.kind;
  }
}

TEST_F(PairDistTest, NewPairsTakeShellDefaultsAndZeroRestraintFields) {
  AtomPair plain;
  EXPECT_EQ(plain.color, 0);
  EXPECT_FLOAT_EQ(plain.ballPeriod, 1.2f);
  EXPECT_EQ(plain.planeMasks.size(), PAIRDIST_PLANE_WORDS);
  ASSERT_EQ(rd_krcd(0), 1);  // the built-in palette, which names skyblue
  AtomPair made = pair(0, 0, 0, 1);
  nkr = 0;
  EXPECT_GT(made.color, 0);
  EXPECT_EQ(made.gfMask, 0xA00u);
  EXPECT_EQ(made.shownMask(), 0u);
  // Never given restraint parameters, the fields are still defined.
  EXPECT_EQ(made.upperBound, 0.0f);
  EXPECT_EQ(made.lowerBound, 0.0f);
  EXPECT_EQ(made.weight, 0.0f);
  EXPECT_EQ(made.restraintType, 0);
}

TEST_F(PairDistTest, SameAtomIsTheFirstWithinTheToleranceNotTheNearest) {
  S_OB* probe = object("probe", {1});
  S_OB* target = object("target", {3});
  S_AT* p = seltree::atomAt(probe, 0);
  p->x = p->y = p->z = 0;
  const double xs[] = {0.4, 0.1, 0.0};
  for (int i = 0; i < 3; i++) {
    S_AT* a = seltree::atomAt(target, i);
    a->x = xs[i];
    a->y = a->z = 0;
  }
  EXPECT_EQ(find_same_atom_in_object(p, target, 0.5), seltree::atomAt(target, 0));
  EXPECT_EQ(find_same_atom_in_object(p, target, 0), seltree::atomAt(target, 2));
  EXPECT_EQ(find_same_atom_in_object(p, target, 0.05), seltree::atomAt(target, 2));
  EXPECT_EQ(getAtNumInOb(seltree::atomAt(target, 2)), 2);
  EXPECT_EQ(getAtNumInOb(nullptr), -1);
}

// The kept orientation of a pair follows the objects' order and the chain
// positions, so it repeats from run to run whatever the record addresses.
TEST_F(PairDistTest, PairOrderFollowsObjectOrderAndChainPosition) {
  S_OB* first = object("first", {3});
  S_OB* second = object("second", {3});
  struct Case {
    S_OB* obA;
    int posA;
    S_OB* obB;
    int posB;
    int order;
  } cases[] = {
      {first, 0, first, 2, -1}, {first, 2, first, 0, 1},   {first, 1, first, 1, 0},
      {first, 2, second, 0, -1}, {second, 0, first, 2, 1},
  };
  for (const Case& c : cases) {
    int got = pairdist_atom_order(seltree::atomAt(c.obA, c.posA), c.posA, seltree::atomAt(c.obB, c.posB), c.posB);
    EXPECT_EQ((got > 0) - (got < 0), c.order) << c.obA->name << c.posA << " " << c.obB->name << c.posB;
  }
  // The objects' places, not their records' addresses: swapped in the
  // chain, the order turns round.
  sh->firstObject = second;
  second->next = first;
  first->next = nullptr;
  sh->lastObject = first;
  countObject();
  EXPECT_GT(pairdist_atom_order(seltree::atomAt(first, 2), 2, seltree::atomAt(second, 0), 0), 0);
}

// A label shared by copied pairs is copied before one of them changes it.
TEST_F(PairDistTest, LabelChangesDetachTheSharedLabel) {
  AtomPair a = pair(0, 0, 0, 1);
  a.setLabelText(KivString("hinge"));
  ASSERT_NE(a.label.record(), nullptr);
  const int kr = a.label.record()->kr;
  AtomPair b(a);
  EXPECT_EQ(b.label.record(), a.label.record());
  b.setLabelText(KivString("salt bridge"));
  b.setLabelFont(0, 30, 1);  // family 0 keeps the family
  b.setLabelKr(-1);          // -1 keeps the colour
  EXPECT_STREQ(a.label.record()->text, "hinge");
  EXPECT_STREQ(b.label.record()->text, "salt bridge");
  EXPECT_EQ(b.label.record()->family, 2);
  EXPECT_EQ(b.label.record()->size, 30);
  EXPECT_EQ(a.label.record()->size, 20);
  EXPECT_EQ(b.label.record()->kr, kr);
  b.setLabelKr(5);
  EXPECT_EQ(b.label.record()->kr, 5);
  EXPECT_EQ(a.label.record()->kr, kr);
}

// Out of the distance window no strength is computed; the distance is
// always reported.
TEST_F(PairDistTest, HbondTestOutsideTheDistanceWindow) {
  S_OB* ob = seltree::addObject("hb", 1, {Mol{"m", {Res{"ser", 1, {"o", "hg"}}}}});
  S_AT* o = seltree::atomAt(ob, 0);
  S_AT* h = seltree::atomAt(ob, 1);
  struct Case {
    double gap, longest;
  } cases[] = {{0.05, -1}, {2.5, -1}, {3.0, -1}, {3.0, 2.9}};
  for (const Case& c : cases) {
    h->x = o->x + c.gap;
    h->y = o->y;
    h->z = o->z;
    double d = -1, q = -7;
    EXPECT_FALSE(AtomPair::isHBond(o, h, c.longest, &d, &q)) << c.gap;
    EXPECT_NEAR(d, c.gap, 1e-12);
    EXPECT_EQ(q, -7) << c.gap;
  }
}

class KindWordsTest : public PairDistTest, protected wordline::WordLine {};

// The kind words of a command: the highest given wins and every one is
// taken from the command.
TEST_F(KindWordsTest, HighestKindWordWinsAndAllAreTaken) {
  struct Case {
    std::vector<int> words;
    int kind;
  } cases[] = {
      {{}, ADIST_GROUP},
      {{cm_distance}, ADIST_DISTANCE},
      {{cm_distance, cm_torsion}, ADIST_TORSION},
      {{cm_drestraint, cm_hbond}, ADIST_DRESTRAINT},
      {{cm_hbond, cm_angle}, ADIST_ANGLE},
  };
  for (const Case& c : cases) {
    std::vector<wordline::Tok> args;
    for (int w : c.words) args.push_back(wordline::kw(w));
    build(cm_display, args);
    EXPECT_EQ(gecmAdistType(), c.kind) << c.words.size();
    EXPECT_EQ(gecmAdistType(), ADIST_GROUP) << "words left in the command";
  }
  EXPECT_EQ(pairdist_keyword_by_type(ADIST_TORSION), cm_torsion);
  EXPECT_EQ(pairdist_keyword_by_type(9), cm_none);
}

}  // namespace pairdist_test
