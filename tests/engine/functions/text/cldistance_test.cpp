// Tests of the residue contact strengths and their residue points: the
// marked atom of each residue, the ideal side-chain position from n, ca
// and c, and the strengths 1, linear and 0 around lo and hi.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/functions/science/sidechainpos.h"
#include "engine/functions/text/cldistance.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace cldistance_test {

const int kSlot = 7, kOther = 8;

class ContactStrengthTest : public testscript::ScriptTest {
protected:
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // Marks the object's tree and the atoms whose chain index keep() accepts
  // in slot, at the level given.
  template <class F>
  static void mark(S_OB* ob, int slot, int level, F keep) {
    const uint32_t bit = slotBit(slot);
    ob->selMask |= bit;
    int k = 0;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      ml->selMask |= bit;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        bool any = false;
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next, k++)
          if (keep(k)) a->selMask |= bit, any = true;
        if (any) re->selMask |= bit;
      }
    }
    sh->slotLevel[slot] = level;
  }
  static void place(S_AT* a, double x, double y, double z) { a->x = x, a->y = y, a->z = z; }
};

// One ca per residue at x = 0, 5 and 20: with lo 4 and hi 6 the first
// residue's strengths are 1 (itself), 0.5 (halfway) and 0 (beyond hi).
TEST_F(ContactStrengthTest, StrengthsFromMarkedAtoms) {
  S_OB* ob = seltree::addObject(
      "t", 1, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"ca"}}, seltree::Res{"ala", 2, {"ca"}},
                                  seltree::Res{"ala", 3, {"ca"}}}}});
  const double x[3] = {0, 5, 20};
  for (int k = 0; k < 3; k++) place(seltree::atomAt(ob, k), x[k], 0, 0);
  mark(ob, kSlot, LEVEL_ATOM, [](int) { return true; });
  S_VAMT* m = nullptr;
  ASSERT_EQ(clDistance(kSlot, kSlot, nullptr, 0, 4, 6, 2.4, &m), 1);
  ASSERT_TRUE(m && m->rows == 3 && m->cols == 3);
  EXPECT_FLOAT_EQ(m->mt[0][0], 1);
  EXPECT_FLOAT_EQ(m->mt[0][1], 0.5);
  EXPECT_FLOAT_EQ(m->mt[1][0], 0.5);
  EXPECT_FLOAT_EQ(m->mt[0][2], 0);
  EXPECT_FLOAT_EQ(m->mt[1][2], 0);
}

// Backbone residues: the point lies at the side-chain length from ca, 34
// degrees off the bisector of n-ca-c towards the normal; a residue without
// c in a molecule of its own gets none (a row of zeros: the references do
// not pass from one molecule to the next), and the rows follow the first
// selection, the columns the second.
TEST_F(ContactStrengthTest, SideChainPositions) {
  S_OB* ob = seltree::addObject(
      "t", 1,
      {seltree::Mol{"m", {seltree::Res{"ala", 1, {"n", "ca", "c"}}}}, seltree::Mol{"k", {seltree::Res{"gly", 2, {"n", "ca"}}}}});
  place(seltree::atomAt(ob, 0), -1, 0, 0);
  place(seltree::atomAt(ob, 1), 0, 0, 0);
  place(seltree::atomAt(ob, 2), 0, 1, 0);
  place(seltree::atomAt(ob, 3), 9, 0, 0);
  place(seltree::atomAt(ob, 4), 10, 0, 0);
  mark(ob, kSlot, LEVEL_RESIDUE, [](int) { return true; });
  std::vector<double> p;
  std::vector<char> placed;
  sideChainPoints(kSlot, false, 1.5, &p, &placed);
  ASSERT_EQ(placed, std::vector<char>({1, 0}));
  // a = (1, 0, 0), b = (0, -1, 0): s = (1, -1, 0) / sqrt 2, m = a x b = (0, 0, -1).
  const double s = 0.8290375725550324 / std::sqrt(2.0), c = 0.5591929034707606;
  EXPECT_NEAR(p[0], 1.5 * s, 1e-12);
  EXPECT_NEAR(p[1], -1.5 * s, 1e-12);
  EXPECT_NEAR(p[2], -1.5 * c, 1e-12);
  EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.5, 1e-12);
  double packed[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(clSideChainPos(kSlot, 0, packed, 1.5), 1);
  EXPECT_EQ(packed[0], p[0]);
  EXPECT_EQ(packed[3], 7) << "the residue without c adds no point";
  mark(ob, kOther, LEVEL_ATOM, [](int k) { return k == 1; });
  S_VAMT* m = nullptr;
  ASSERT_EQ(clDistance(kSlot, kOther, nullptr, 0, 1, 2, 1.5, &m), 1);
  ASSERT_TRUE(m && m->rows == 2 && m->cols == 1);
  EXPECT_FLOAT_EQ(m->mt[0][0], 1) << "atoms stand for residues only when both selections are at atom level";
  EXPECT_FLOAT_EQ(m->mt[1][0], 0);
}

// With the marked-atom mode a residue that has no marked atom repeats the
// atom of the residue before it; n found through a bond when none is named
// exactly n.
TEST_F(ContactStrengthTest, CarriedReferences) {
  S_OB* ob = seltree::addObject(
      "t", 1, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"ca"}}, seltree::Res{"ala", 2, {"cb"}},
                                  seltree::Res{"pro", 3, {"nx", "ca", "c"}}}}});
  for (int k = 0; k < 5; k++) place(seltree::atomAt(ob, k), k, 0, 0);
  place(seltree::atomAt(ob, 2), -1, 0, 0);
  place(seltree::atomAt(ob, 3), 0, 0, 0);
  place(seltree::atomAt(ob, 4), 0, 1, 0);
  seltree::bond(seltree::atomAt(ob, 2), seltree::atomAt(ob, 3));
  mark(ob, kSlot, LEVEL_ATOM, [](int k) { return k == 0; });
  ob->firstMol->firstRes->next->selMask |= slotBit(kSlot);  // residue 2 marked, none of its atoms
  std::vector<double> p;
  std::vector<char> placed;
  sideChainPoints(kSlot, true, 1.5, &p, &placed);
  ASSERT_EQ(placed, std::vector<char>({1, 1}));
  EXPECT_EQ(p[3], p[0]);
  mark(ob, kOther, LEVEL_RESIDUE, [](int k) { return k >= 2; });
  sideChainPoints(kOther, false, 1.5, &p, &placed);
  ASSERT_EQ(placed, std::vector<char>({1}));
  EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.5, 1e-12);
}

}  // namespace cldistance_test
