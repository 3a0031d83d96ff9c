// Tests of randomizeAtoms: only the selected atoms of objects whose mask
// meets the selection move, by Gaussian steps of the given size; a given
// object limits the move to it; an internal-coordinate object becomes
// current, its variables follow the moved atoms and its fixed variables
// stay fixed. And of the randomize command on converted ubiquitin: its
// refusals, variables added to or replaced from the generator's draws
// under a fixed seed, fixed variables left alone.
#include "engine/objects/commands/randomize.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <stdlib.h>  // srand48, drand48

#include "engine/objects/build/ictree.h"  // vkcoat
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/util/random.h"       // gasdev, dbrnnu
#include "tests/engine/objects/commands/buildfixture.h"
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

// ---- the randomize command

const double kRadian = 0.017453292519943;

class RandomizeCommandTest : public RandomizeAtomsTest {
protected:
  void SetUp() override {
    RandomizeAtomsTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
    setLogical("l_info", 1);
    ubi = ubiquitin();
    ASSERT_NE(ubi, nullptr) << reported;
    run("convert a_1ubi. \"u1\"\n");
    u1 = object("u1");
    ASSERT_NE(u1, nullptr) << reported;
    sh->cuob = u1;
    for (S_AT* a = obFirstAtom(u1); a; a = a->next)
      if (a->vk && !std::strcmp(a->vk->tName, "phi") && a->re->number >= 2 && a->re->number <= 5) phis.push_back(a);
    ASSERT_EQ(phis.size(), 4u);
  }
  // The generator restarted at a known seed (after its own first seeding).
  static void seed() {
    dbrnnu(0, 1);
    srand48(4711);
  }
  std::vector<double> torsions() const {
    std::vector<double> t;
    for (const S_AT* a : phis) t.push_back(a->vk->torsion);
    return t;
  }
  S_OB* ubi = nullptr;
  S_OB* u1 = nullptr;
  std::vector<S_AT*> phis;  // phi of residues 2 to 5, in chain order
};

TEST_F(RandomizeCommandTest, RefusalsAsATable) {
  struct Case {
    const char* script;
    const char* reported;
  } cases[] = {
      {"randomize a_u1. 1 2", "[2000] non local a_select randomize not yet active"},
      {"randomize a_u1./2:5", "[1999] wrong selection level"},
      {"randomize a_u1. 1", "[1999] wrong selection level"},
      {"set object a_1ubi.\nrandomize v_u1./2:5/phi", "[2001] cannot randomize variables in non-VEK object"},
      {"fix v_u1./3/phi\nrandomize V_u1./2:5/phi 5",
       "[2002] 1 selected variables are FIXED and have not been changed"},
  };
  for (const Case& c : cases) {
    sh->cuob = u1;
    run((std::string(c.script) + "\n").c_str());
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.script << ": " << reported;
  }
}

// One number adds a draw from -r to r degrees, two replace by a draw from
// the first to the second; the draws come in chain order.
TEST_F(RandomizeCommandTest, OneNumberAddsTwoReplace) {
  struct Case {
    const char* numbers;
    double low, high;
    bool replace;
  } cases[] = {
      {" 30 60", 30, 60, true},
      {" -10 10", -10, 10, true},
      {" 20", -20, 20, false},
      {"", -180, 180, false},  // mcStep
  };
  for (const Case& c : cases) {
    sh->cuob = u1;
    const std::vector<double> before = torsions();
    seed();
    run((std::string("randomize v_u1./2:5/phi") + c.numbers + "\n").c_str());
    EXPECT_EQ(reported.find("Error"), std::string::npos) << c.numbers << ": " << reported;
    EXPECT_NE(printed.find(" Info> 4 variables randomized\n"), std::string::npos) << c.numbers << ": " << printed;
    srand48(4711);
    const std::vector<double> after = torsions();
    for (size_t i = 0; i < after.size(); i++) {
      double draw = (c.low + (c.high - c.low) * drand48()) * kRadian;
      double want = c.replace ? draw : before[i] + draw;
      EXPECT_NEAR(after[i], want, 1e-12) << c.numbers << " " << i;
    }
  }
}

// A fixed torsion in the selection is counted and left; the free ones
// change and the coordinates are not rebuilt.
TEST_F(RandomizeCommandTest, FixedVariablesStayAndFreeOnesChange) {
  run("fix v_u1./3/phi\n");
  ASSERT_FALSE(phis[1]->vk->tMask & 1u) << reported;
  const std::vector<double> before = torsions();
  const Places placed = places(u1);
  // V_ selects fixed variables too (v_ only free ones).
  run("randomize V_u1./2:5/phi 30 60\n");
  EXPECT_NE(reported.find("[2002] 1 selected variables"), std::string::npos) << reported;
  const std::vector<double> after = torsions();
  for (size_t i = 0; i < after.size(); i++) {
    if (i == 1) {
      EXPECT_EQ(after[i], before[i]);
    } else {
      EXPECT_GE(after[i], 30 * kRadian);
      EXPECT_LE(after[i], 60 * kRadian);
    }
  }
  EXPECT_EQ(places(u1), placed);
}

// A molecule selection moves the molecule rigidly; an atom selection moves
// its atoms by mcShake-sized steps and the rest of the object follows its
// variables.
TEST_F(RandomizeCommandTest, AtomAndMoleculeSelectionsMove) {
  const Places before = places(u1);
  run("randomize a_u1.1 1.5\n");
  EXPECT_EQ(reported.find("Error"), std::string::npos) << reported;
  const Places moved = places(u1);
  ASSERT_EQ(moved.size(), before.size());
  EXPECT_NE(moved, before);
  // Rigid: the distances within the first molecule stay (atom 10 is a
  // real atom; the first ones are the frame's virtual atoms); the other
  // molecules (the waters) stay where they were.
  size_t i = 0;
  for (const S_AT* a = obFirstAtom(u1); a; a = a->next, i++) {
    if (a->re->ml != u1->firstMol) {
      EXPECT_EQ(moved[i], before[i]) << i;
      continue;
    }
    if (i <= 10 || i % 37) continue;
    double d0 = 0, d1 = 0;
    for (int c = 0; c < 3; c++)
      d0 += (before[i][c] - before[10][c]) * (before[i][c] - before[10][c]),
          d1 += (moved[i][c] - moved[10][c]) * (moved[i][c] - moved[10][c]);
    EXPECT_NEAR(std::sqrt(d1), std::sqrt(d0), 1e-3) << i;
  }
  S_AT* ca = atom(u1, "ca");
  ASSERT_NE(ca, nullptr);
  const Places second = places(u1);
  run("randomize a_u1./1/ca\n");
  EXPECT_EQ(reported.find("Error"), std::string::npos) << reported;
  EXPECT_NE(places(u1), second);
}

}  // namespace randomize_test
