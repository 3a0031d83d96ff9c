// Tests of randomizeAtoms: only the selected atoms of objects whose mask
// meets the selection move, by Gaussian steps of the given size; a given
// object limits the move to it; an internal-coordinate object becomes
// current, its variables follow the moved atoms and its fixed variables
// stay fixed.
#include "engine/objects/randomize.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/ictree.h"  // vkcoat
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"  // obFirstAtom
#include "engine/util/random.h"       // gasdev
#include "tests/engine/objects/buildfixture.h"
#include "tests/sourcedir.h"

namespace randomize_test {

using buildfixture::distance;

// A selection bit no command of these tests uses.
const uint32_t kBit = 1u << 20;

typedef std::vector<std::array<double, 3>> Places;

Places places(const S_OB* ob) {
  Places out;
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next) out.push_back({a->x, a->y, a->z});
  return out;
}

class RandomizeAtomsTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_confirm", 0);
    gasdev();
  }
  static S_OB* object(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  // The Cartesian ubiquitin of tests/data and a small built molecule.
  S_OB* ubiquitin() {
    run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" mute\n").c_str());
    return sh->lastObject;
  }
  S_OB* butanol(const char* name) {
    run((std::string("build smiles \"CCCCO\" name=\"") + name + "\"\n").c_str());
    return object(name);
  }
  static S_AT* atom(const S_OB* ob, const char* name) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  }
};

// Every other atom of a Cartesian object selected: those move by steps of
// the given deviation in each coordinate, the rest and an object whose
// mask does not meet the selection stay.
TEST_F(RandomizeAtomsTest, SelectedAtomsOfCartesianObjectsMove) {
  S_OB* ubi = ubiquitin();
  ASSERT_NE(ubi, nullptr) << reported;
  ASSERT_NE(ubi->type, 0);
  S_OB* other = butanol("b");
  ASSERT_NE(other, nullptr) << reported;
  ubi->selMask |= kBit;
  int k = 0;
  for (S_AT* a = obFirstAtom(ubi); a; a = a->next)
    if (k++ % 2 == 0) a->selMask |= kBit;
  for (S_AT* a = obFirstAtom(other); a; a = a->next) a->selMask |= kBit;
  const Places before = places(ubi), otherBefore = places(other);
  S_OB* current = sh->cuob;
  EXPECT_EQ(randomizeAtoms(0.5, kBit, nullptr), 1);
  const Places after = places(ubi);
  ASSERT_EQ(after.size(), before.size());
  double squares = 0;
  int moved = 0;
  k = 0;
  for (const S_AT* a = obFirstAtom(ubi); a; a = a->next, k++) {
    const size_t i = static_cast<size_t>(k);
    if (!(a->selMask & kBit)) {
      EXPECT_EQ(after[i], before[i]) << a->name;
      continue;
    }
    moved++;
    for (int c = 0; c < 3; c++) squares += (after[i][c] - before[i][c]) * (after[i][c] - before[i][c]);
  }
  ASSERT_GT(moved, 200);
  // The mean square step per coordinate is the square of the size.
  EXPECT_NEAR(squares / (3 * moved), 0.25, 0.05);
  EXPECT_EQ(places(other), otherBefore);
  EXPECT_EQ(sh->cuob, current);
}

// With an object given, another object in the selection keeps its atoms.
TEST_F(RandomizeAtomsTest, AGivenObjectIsTheOnlyOneMoved) {
  S_OB* first = butanol("p");
  S_OB* second = butanol("q");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  for (S_OB* ob : {first, second}) {
    ob->selMask |= kBit;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask |= kBit;
  }
  const Places firstBefore = places(first), secondBefore = places(second);
  EXPECT_EQ(randomizeAtoms(0.3, kBit, first), 1);
  EXPECT_NE(places(first), firstBefore);
  EXPECT_EQ(places(second), secondBefore);
  EXPECT_EQ(sh->cuob, first);
}

// One atom of an internal-coordinate object selected: it alone moves, the
// object becomes current, its fixed variables stay fixed, and the tree
// variables reproduce the moved places.
TEST_F(RandomizeAtomsTest, TreeVariablesFollowTheMovedAtom) {
  S_OB* ob = butanol("r");
  ASSERT_NE(ob, nullptr) << reported;
  ASSERT_EQ(ob->type, 0);
  run("build smiles \"CC\" name=\"s\"\n");
  ASSERT_EQ(sh->cuob, object("s"));
  S_AT* c3 = atom(ob, "c3");
  ASSERT_NE(c3, nullptr);
  ob->selMask |= kBit;
  c3->selMask |= kBit;
  std::vector<std::array<uint32_t, 3>> masks;
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->vk) masks.push_back({a->vk->tMask, a->vk->aMask, a->vk->bMask});
  const Places before = places(ob);
  EXPECT_EQ(randomizeAtoms(0.4, kBit, nullptr), 1);
  EXPECT_EQ(sh->cuob, ob);
  const Places after = places(ob);
  size_t i = 0, m = 0;
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next, i++) {
    if (a == c3)
      EXPECT_NE(after[i], before[i]);
    else
      for (int c = 0; c < 3; c++) EXPECT_NEAR(after[i][c], before[i][c], 1e-6) << a->name;
    if (!a->vk) continue;
    EXPECT_EQ(a->vk->tMask, masks[m][0]) << a->name;
    EXPECT_EQ(a->vk->aMask, masks[m][1]) << a->name;
    EXPECT_EQ(a->vk->bMask, masks[m][2]) << a->name;
    m++;
  }
  EXPECT_NEAR(c3->vk->bond, distance(c3, c3->vk->parent), 1e-6);
  // Placing the atoms from their variables again changes nothing.
  vkcoat();
  const Places again = places(ob);
  for (size_t j = 0; j < after.size(); j++)
    for (int c = 0; c < 3; c++) EXPECT_NEAR(again[j][c], after[j][c], 1e-6);
}

}  // namespace randomize_test
