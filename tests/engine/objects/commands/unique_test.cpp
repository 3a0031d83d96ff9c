// Tests of make unique: benzene's numbers through the symmetry breaks, one
// order for two permutations of a ligand, hydrogens behind, molecules by
// mass, multi-residue molecules left alone and bond lists sorted with
// their codes.
#include "engine/objects/commands/unique.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace unique_test {

using seltree::Mol;
using seltree::Res;

enum { CARBON = 60, OXYGEN = 70, HYDROGEN = 1 };

class UniqueTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    sh->atomCodes[CARBON].weight = 12.011f;
    sh->atomCodes[OXYGEN].weight = 15.999f;
    sh->atomCodes[HYDROGEN].weight = 1.008f;
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // One molecule of one residue; atoms named by element letter and a
  // number, codes by the letter; bonds as index pairs.
  S_OB* molecule(const char* name, const std::vector<const char*>& atoms,
                 const std::vector<std::pair<int, int>>& bonds) {
    S_OB* ob = seltree::addObject(name, 1, {Mol{"m", {Res{"lig", 1, atoms, 1}}}});
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      a->code = &sh->atomCodes[a->name[0] == 'o' ? OXYGEN : a->name[0] == 'h' ? HYDROGEN : CARBON];
    for (auto& b : bonds) seltree::bond(seltree::atomAt(ob, b.first), seltree::atomAt(ob, b.second));
    return ob;
  }
  std::string chain(S_OB* ob) {
    std::string s;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) s += std::string(s.empty() ? "" : " ") + a->name;
    return s;
  }
  // The graph in chain order: each atom's element and its partners'
  // positions, which does not depend on the names.
  std::string graph(S_OB* ob) {
    std::vector<S_AT*> v;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) v.push_back(a);
    std::string s;
    for (S_AT* a : v) {
      s += a->name[0];
      s += ":";
      for (int k = 0; a->nb[k]; k++) s += std::to_string(std::find(v.begin(), v.end(), a->nb[k]) - v.begin()) + ",";
      s += " ";
    }
    return s;
  }
};

TEST_F(UniqueTest, BenzeneIsNumberedOneToSix) {
  S_OB* ob = molecule("b", {"c0", "c1", "c2", "c3", "c4", "c5"}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}});
  ASSERT_EQ(mkUnique(ob, 0), 1);
  std::vector<int> numbers;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) numbers.push_back(static_cast<int>(a->uVal));
  // The first break splits c0 off, the second c5 from c1.
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 4, 6, 5, 3}));
  reorderAtomsByOu(ob);
  EXPECT_EQ(chain(ob), "c0 c1 c5 c2 c4 c3");
  // Every bond list runs by the partners' numbers.
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) EXPECT_LT(a->nb[0]->uVal, a->nb[1]->uVal) << a->name;
}

TEST_F(UniqueTest, TwoPermutationsOfALigandEndInOneOrder) {
  // 2-methylpropan-1-ol with its hydroxyl hydrogen, in two atom orders.
  S_OB* one = molecule("p", {"c1", "c2", "c3", "c4", "o5", "h6"}, {{0, 2}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
  S_OB* two = molecule("q", {"h6", "o5", "c4", "c2", "c3", "c1"}, {{5, 4}, {3, 4}, {4, 2}, {2, 1}, {1, 0}});
  for (S_OB* ob : {one, two}) {
    ASSERT_EQ(mkUnique(ob, 1), 1);
    EXPECT_EQ(std::string(obFirstAtom(ob)->name).substr(0, 1), "c");
  }
  EXPECT_EQ(graph(one), graph(two));
  EXPECT_EQ(chain(one).substr(chain(one).size() - 2), "h6");
}

TEST_F(UniqueTest, WaterOxygenFirstAndMoleculesByMass) {
  S_OB* ob = seltree::addObject(
      "w", 1, {Mol{"w", {Res{"hoh", 1, {"h1", "o", "h2"}, 11}}}, Mol{"e", {Res{"lig", 2, {"c1", "c2", "o3"}, 1}}}});
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    a->code = &sh->atomCodes[a->name[0] == 'o' ? OXYGEN : a->name[0] == 'h' ? HYDROGEN : CARBON];
  ASSERT_EQ(mkUnique(ob, 1), 1);
  EXPECT_STREQ(ob->firstMol->name, "e");  // the heavier molecule first
  EXPECT_EQ(chain(ob), "c1 c2 o3 o h1 h2");
  S_AT* o = seltree::atomAt(ob, 3);
  EXPECT_EQ(o->uVal, 4.0f);  // after the three atoms of the first molecule
  EXPECT_EQ(seltree::atomAt(ob, 4)->uVal, 0.0f);
}

TEST_F(UniqueTest, BondListSortMovesCodesAndTogglesParityPerExchange) {
  S_OB* ob = molecule("s", {"c0", "c1", "c2", "c3"}, {});
  S_AT* c = seltree::atomAt(ob, 0);
  seltree::bond(c, seltree::atomAt(ob, 1), 1);
  seltree::bond(c, seltree::atomAt(ob, 2), 2);
  seltree::bond(c, seltree::atomAt(ob, 3), 3);
  seltree::atomAt(ob, 1)->uVal = 5;
  seltree::atomAt(ob, 2)->uVal = 3;
  seltree::atomAt(ob, 3)->uVal = 4;
  c->uVal = 1;
  c->stereo = 1;
  // Two exchanges: the parity toggles twice.
  reorderAtomsByOu(ob);
  EXPECT_EQ(c->nb[0], seltree::atomAt(ob, 1));  // chain order changed: c2 is now second
  EXPECT_STREQ(c->nb[0]->name, "c2");
  EXPECT_STREQ(c->nb[1]->name, "c3");
  EXPECT_STREQ(c->nb[2]->name, "c1");
  EXPECT_EQ(c->bondCodes, 0x132u);
  EXPECT_EQ(c->stereo, 1u);
}

TEST_F(UniqueTest, DuplicateNumbersLoseNoAtom) {
  S_OB* ob = molecule("d", {"c0", "c1", "c2"}, {});
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->uVal = 7;
  reorderAtomsByOu(ob);
  EXPECT_EQ(chain(ob), "c0 c1 c2");
}

TEST_F(UniqueTest, CommandFormsAndMultiResidueMolecules) {
  setLogical("l_warn", 1);
  setLogical("l_info", 1);
  S_OB* ob = seltree::addObject("m", 1, {Mol{"p", {Res{"ala", 1, {"ca", "c"}}, Res{"ala", 2, {"ca", "c"}}}}});
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->code = &sh->atomCodes[CARBON];
  seltree::bond(seltree::atomAt(ob, 1), seltree::atomAt(ob, 0));
  run("make unique\n");
  EXPECT_NE(reported.find("[3637] molecule p. is skipped since it has 2 residues"), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Info> unique topology defined for 1 object \n"), std::string::npos) << printed;
  EXPECT_EQ(chain(ob), "ca c ca c");
  run("make unique a_nothing.\n");
  EXPECT_NE(reported.find("[434] no objects selected"), std::string::npos) << reported;
}

// Objects sort by a field, by mass or by the integer field, stably, the
// chain's last link and the numbers following.
TEST_F(UniqueTest, ObjectsSortByFieldOrMass) {
  S_OB* w = molecule("w", {"o1", "h1", "h2"}, {{0, 1}, {0, 2}});
  S_OB* e = molecule("e", {"c1", "c2", "o1"}, {{0, 1}, {1, 2}});
  S_OB* m = molecule("m", {"c1", "h1"}, {{0, 1}});
  S_OB* z = molecule("z", {"c1"}, {});
  const float nan = std::nanf("");
  w->props[3] = 2;
  e->props[3] = 1;
  m->props[3] = 2;
  z->props[3] = nan;
  w->intProp = 7;
  e->intProp = -1;
  m->intProp = 7;
  z->intProp = 0;
  struct Case {
    int field;
    unsigned long long flags;
    const char* order;
  } cases[] = {
      {3, 0, "e w m z"},            // equal keys keep their order, no number last
      {3, KF_reverse, "w m e z"},
      {15, 0, "e z w m"},
      {15, KF_reverse, "w m z e"},
      {16, 0, "z m w e"},           // 12.0, 13.0, 18.0, 40.0
      {16, KF_reverse, "e w m z"},
  };
  for (const Case& c : cases) {
    // Always from the same start: w e m z.
    sh->firstObject = w;
    w->next = e;
    e->next = m;
    m->next = z;
    z->next = nullptr;
    sh->lastObject = z;
    reorderObjects(c.field, c.flags);
    std::string order;
    int number = 0;
    bool numbered = true;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      order += std::string(order.empty() ? "" : " ") + ob->name;
      numbered = numbered && ob->number == ++number;
      if (!ob->next) {
        EXPECT_EQ(sh->lastObject, ob) << c.order;
      }
    }
    EXPECT_EQ(order, c.order) << c.field << " " << c.flags;
    EXPECT_TRUE(numbered) << c.order;
  }
  setLogical("l_info", 1);
  reorderObjects(16, 0);
  std::string printed = testshell::drain(out);
  EXPECT_NE(printed.find(" Info> sorting by molecular mass\n"), std::string::npos) << printed;
}

}  // namespace unique_test
