// The display state of pairs: one pair's bits changed, and pairs shown or
// hidden with their atoms (a hydrogen shown only by its hydrogen bond
// stands for its heavy atom; pairs the user hid stay hidden).
#include <gtest/gtest.h>

#include <vector>

#include "engine/objects/model/objdelete.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/gfstate.h"
#include "seltree.h"
#include "tests/engine/testshell.h"

namespace pairshow_test {

class PairShowTest : public testshell::ShellTest {
protected:
  void TearDown() override {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ShellTest::TearDown();
  }
  static AtomDescr ref(int position) {
    AtomDescr d;
    d.obIndex = 0;
    d.atomIndex = position;
    return d;
  }
};

TEST_F(PairShowTest, OnePairsBits) {
  struct Case {
    const char* what;
    unsigned gf;  // the pair's bits, shown
    unsigned bits;
    bool display, only;
    unsigned gfAfter, shownAfter;
    bool userHidden;
  } cases[] = {
      {"plain display", 0xA00, 0, true, false, 0xA00, 0xA00, false},
      {"plain undisplay", 0xA00, 0, false, false, 0xA00, 0, true},
      {"bits added", 0x200, 0x1, true, false, 0x201, 0x201, false},
      {"bits replaced", 0xA00, 0x40, true, true, 0x40, 0x40, false},
      {"some bits removed", 0xA00, 0x200, false, false, 0x800, 0x800, false},
      {"exactly its bits removed", 0x1, 0x1, false, false, 0x1, 0, true},
      {"bits it has not", 0x200, 0x8, false, false, 0x200, 0x200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AtomPair p(ref(0), ref(1), Vek2DLabel(), c.gf);
    p.setDisplayedByUser(true);
    p.updateGf(c.bits, c.display, c.only);
    EXPECT_EQ(p.gfMask, c.gfAfter);
    EXPECT_EQ(p.shownMask(), c.shownAfter);
    EXPECT_EQ(p.planeMasks[sh->ext->gfPlane], c.shownAfter);
    EXPECT_EQ((p.flags & APB_UNDISPLAYED) != 0, c.userHidden);
  }
}

// Atoms n, h (bonded to n) and o. The hydrogen-bond pair h..o follows n
// while h shows nothing but its bond; the distance pair h..o follows h.
TEST_F(PairShowTest, HiddenHydrogenStandsForItsHeavyAtom) {
  S_OB* ob = seltree::addObject("hb", 1, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"n", "h", "o"}}}}});
  S_AT* n = seltree::atomAt(ob, 0);
  S_AT* h = seltree::atomAt(ob, 1);
  S_AT* o = seltree::atomAt(ob, 2);
  seltree::bond(n, h);
  struct Case {
    unsigned n, h, o;  // word 0 of the atoms
    unsigned hbond, distance;  // word 0 of the pairs after the sync
  } cases[] = {
      {0x1, 0x400, 0x1, 0x8, 0},      // h only by its bond: n decides
      {0, 0x400, 0x1, 0, 0},          // n hidden too
      {0x1, 0x2, 0x1, 0x8, 0xA00},    // h shown itself
      {0x1, 0x400, 0, 0, 0},          // o hidden
      {0x10, 0x400, 0x1, 0, 0},       // n shows a surface only: not followed
  };
  for (const Case& c : cases) {
    n->dsw[0] = c.n, h->dsw[0] = c.h, o->dsw[0] = c.o;
    VekPairDist hb, dist;
    hb.type = ADIST_HBOND;
    dist.type = ADIST_DISTANCE;
    for (VekPairDist* s : {&hb, &dist}) {
      s->qAddObject(ob);
      s->qAddPair(AtomPair(ref(1), ref(2), Vek2DLabel(), s->defaultGfMask()));
      s->displaySyncWith_i(-1, 0);
    }
    EXPECT_EQ(hb.pairs[0].shownMask(), c.hbond) << c.n << " " << c.h << " " << c.o;
    EXPECT_EQ(dist.pairs[0].shownMask(), c.distance) << c.n << " " << c.h << " " << c.o;
  }
}

// Only pairs with an atom of the slot and the selection mask are touched;
// an object whose sizes changed is not synced.
TEST_F(PairShowTest, SyncTouchesOnlyTheGivenAtoms) {
  S_OB* ob = seltree::addObject("aa", 1, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"a0", "a1", "a2", "a3"}}}}});
  VekPairDist s;
  s.type = ADIST_DISTANCE;
  s.qAddObject(ob);
  s.qAddPair(AtomPair(ref(0), ref(1), Vek2DLabel(), 0xA00));
  s.qAddPair(AtomPair(ref(2), ref(3), Vek2DLabel(), 0xA00));
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->dsw[0] = 1, a->selMask = 0;
  seltree::atomAt(ob, 0)->selMask = 0x4;
  EXPECT_TRUE(s.displaySyncWith(ob, 0x4));
  EXPECT_EQ(s.pairs[0].shownMask(), 0xA00u);
  EXPECT_EQ(s.pairs[1].shownMask(), 0u);  // not touched
  s.displaySyncWith_i(1, 0);                // another slot
  EXPECT_EQ(s.pairs[1].shownMask(), 0u);
  s.objects.r(0).nAtoms = 5;
  EXPECT_FALSE(s.displaySyncWith(ob, 0x4));
}

}  // namespace pairshow_test
