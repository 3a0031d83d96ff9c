// Tests of make bond, delete bond, set bond and make unique run as console
// scripts, and of bonding by distance against the plain pair loop.
#include "engine/objects/commands/bondcmd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/forcefield/energy/restrainty.h"  // rd_cnty
#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/objloops.h"  // vknolb
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace bondcmd_test {

using seltree::Mol;
using seltree::Res;
using testscript::Script;

class BondCommandTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    free(sh->vwty);
    sh->vwty = NNEW0(S_VWTY, 3);
    sh->vwty[1].rvw = 1.2;  // hydrogen
    sh->vwty[2].rvw = 1.7;  // carbon
    sh->nvwty = 3;
    sh->atomCodes[1].vdwType = 1;
    sh->atomCodes[2].vdwType = 2;
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  long long out() {
    int type = 0;
    return static_cast<S_VAII*>(fnimnaValue("i_out", &type))->value;
  }
  // Atoms c0 ... on the x axis, step apart, in one residue of molecule m.
  S_OB* line(const char* name, int n, double step) {
    static const char* names[] = {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7"};
    std::vector<const char*> v(names, names + n);
    S_OB* ob = seltree::addObject(name, 1, {Mol{"m", {Res{"lig", 1, v, 1}}}});
    int i = 0;
    for (S_AT* at = obFirstAtom(ob); at; at = at->next, i++) {
      at->code = &sh->atomCodes[2];
      at->x = i * step;
    }
    return ob;
  }
};

TEST_F(BondCommandTest, EmptyShellMessages) {
  const Script scripts[] = {
      {"make bond\n", "", "[1922] use: make bond { auto | a_atomsToBond | a_singleAtom a_singleAtom }"},
      {"make bond auto\n", "", "[2764] object not found. Command skipped"},
      {"make unique\n", "", "[2764] object not found. Command skipped"},
      {"set bond auto\n", "", "[2764] object not found. Command skipped"},
      {"set bond 16\n", "", "[2577] Use: set bond [type] {auto|i_ty} as_class1 [as_class2] # -1<=i_ty<=15"},
      {"set bond -2 a_\n", "", "[2577] Use: set bond"},
      {"make sequence\n", "", nullptr},  // no object: nothing made, no error
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(BondCommandTest, PairChainAndDeleteForms) {
  S_OB* ob = line("t", 4, 1.5);
  S_AT* a = obFirstAtom(ob);
  run("make bond a_t.m/1/c0 a_t.m/1/c3 type=2\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(bondType(a, seltree::atomAt(ob, 3)), 2);
  EXPECT_EQ(out(), 1);
  run("make bond a_t.m/1/c0 a_t.m/1/c3\n");
  EXPECT_NE(reported.find("[1927] cannot make already existing bond"), std::string::npos) << reported;
  // A chain: consecutive atoms; the existing c0-c3 is not among them.
  run("make bond a_t.m/1/c0,c1,c2\n");
  EXPECT_EQ(out(), 2);
  EXPECT_EQ(isBond(a, a->next), 1);
  EXPECT_EQ(isBond(a->next, a->next->next), 1);
  run("delete bond a_t.m/1/c0 a_t.m/1/c3\n");
  EXPECT_EQ(isBond(a, seltree::atomAt(ob, 3)), 0);
  EXPECT_EQ(out(), 1);
}

TEST_F(BondCommandTest, DeletingADisulfideRenamesTheCysteines) {
  S_OB* ob = seltree::addObject("c", 1, {Mol{"m", {Res{"cyss", 1, {"sg"}}, Res{"cyss", 2, {"sg"}}}}});
  seltree::bond(seltree::atomAt(ob, 0), seltree::atomAt(ob, 1));
  run("delete bond a_c.m/1/sg a_c.m/2/sg\n");
  EXPECT_EQ(reported, "");
  EXPECT_STREQ(seltree::residueOf(ob, 1)->name, "cys");
  EXPECT_STREQ(seltree::residueOf(ob, 2)->name, "cys");
}

TEST_F(BondCommandTest, DifferentObjectsAreRefused) {
  line("t", 1, 1.5);
  line("u", 1, 1.5);
  run("make bond a_t.m/1/c0 a_u.m/1/c0\n");
  EXPECT_NE(reported.find("[1924] cannot make bond between atoms from different objects (a_t.m/1/c0 a_u.m/1/c0)"),
            std::string::npos)
      << reported;
}

TEST_F(BondCommandTest, SetBondCountsPairsAndWarnsOnOneSidedLists) {
  S_OB* ob = line("t", 3, 1.5);
  S_AT* a = obFirstAtom(ob);
  seltree::bond(a, a->next, 1);
  setLogical("l_info", 1);
  run("set bond 2 a_t.m/1/c0,c1\n");
  EXPECT_EQ(printed, " Info> 1 bond type set to 2\n");
  EXPECT_EQ(bondType(a, a->next), 2);
  EXPECT_EQ(bondType(a->next, a), 2);
  // c2 lists c1, c1 does not list c2.
  a->next->next->nb[0] = a->next;
  run("set bond 3 a_t.m/1/c1 a_t.m/1/c2\n");
  EXPECT_NE(reported.find(" Warning> [305] bonds corrupted (0 and 1 in different directions)"), std::string::npos)
      << reported;
}

TEST_F(BondCommandTest, AutomaticBondingSkipsHydrogenPairsAltLocationsAndCloseAtoms) {
  S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"lig", 1, {"c1", "c2", "h3", "h4", "c5", "c6"}, 1}}}});
  S_AT* at[6];
  int i = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) at[i++] = a;
  const double x[6] = {0, 1.5, 10, 10.8, 20, 20.3};
  for (int k = 0; k < 6; k++) {
    at[k]->x = x[k];
    at[k]->code = &sh->atomCodes[at[k]->name[0] == 'h' ? 1 : 2];
  }
  at[1]->altLoc = 'A';
  run("make bond a_t.\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(isBond(at[0], at[1]), 1);
  EXPECT_EQ(isBond(at[2], at[3]), 0);  // two hydrogens
  EXPECT_EQ(isBond(at[4], at[5]), 0);  // 0.3 A: below the 0.2 squared limit
  EXPECT_EQ(out(), 1);
  at[0]->altLoc = 'B';
  mkDtBond(at[0], at[1], 0, nullptr, BF_DELETE);
  run("make bond a_t.\n");
  EXPECT_EQ(isBond(at[0], at[1]), 0);
}

// Bonding by distance finds the bonds of the plain pair loop, in the same
// order (list positions): every pair i < j in turn, carbons only.
// The bonds made.
int expectPairLoop(const std::vector<S_AT*>& atoms) {
  const int n = static_cast<int>(atoms.size());
  std::vector<std::vector<int>> expected(n);
  double r = 0.6 * 3.4;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      double dx = atoms[i]->x - atoms[j]->x, dy = atoms[i]->y - atoms[j]->y, dz = atoms[i]->z - atoms[j]->z;
      double d2 = dx * dx + dy * dy + dz * dz;
      if (d2 < r * r && d2 > 0.2) expected[i].push_back(j), expected[j].push_back(i);
    }
  slalob(5);
  int made = mkBondAuto(5, BF_ALL | BF_MUTE);
  int total = 0;
  for (int i = 0; i < n; i++) {
    std::vector<int> got;
    for (int k = 0; atoms[i]->nb[k]; k++)
      got.push_back(static_cast<int>(std::find(atoms.begin(), atoms.end(), atoms[i]->nb[k]) - atoms.begin()));
    EXPECT_EQ(got, expected[i]) << i;
    total += static_cast<int>(expected[i].size());
  }
  EXPECT_GT(total, 0);
  EXPECT_EQ(made, total / 2);
  return made;
}

std::vector<S_AT*> carbons(int n) {
  std::vector<const char*> names(static_cast<size_t>(n), "c");
  S_OB* ob = seltree::addObject("g", 1, {Mol{"m", {Res{"lig", 1, names, 1}}}});
  std::vector<S_AT*> atoms;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    a->code = &sh->atomCodes[2];
    atoms.push_back(a);
  }
  return atoms;
}

TEST_F(BondCommandTest, CellSearchMatchesThePairLoop) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 9);
  std::vector<S_AT*> atoms = carbons(60);
  for (S_AT* a : atoms) a->x = u(rng), a->y = u(rng), a->z = u(rng) / 3;
  expectPairLoop(atoms);
}

// Pairs a hair inside and outside the bond length, far from the box's low
// corner (an outlier atom widens the box), where single-precision
// coordinates are some thousandths of an angstrom off: the pairs within
// reach are still all found.
TEST_F(BondCommandTest, PairsAtTheBondLengthFarFromTheBoxCorner) {
  const double r = 0.6 * 3.4;
  struct Case {
    double at;       // where the pairs sit on each axis
    double outlier;  // the lone atom that sets the box's corner
  };
  const Case cases[] = {{5, 0}, {1.0e5, 0}, {3.0e6, -2.0e6}, {1.0e5, 1.0e5 + 40}};
  const double dir[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6, 0.8, 0}};
  const double scale[2] = {1 - 1e-9, 1 + 1e-9};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    std::vector<S_AT*> atoms = carbons(1 + 2 * 4 * 2);
    atoms[0]->x = atoms[0]->y = atoms[0]->z = c.outlier;
    size_t k = 1;
    for (int d = 0; d < 4; d++)
      for (int s = 0; s < 2; s++, k += 2) {
        // Each pair 10 A from the others along x.
        double base[3] = {c.at + 10.0 * static_cast<double>(k), c.at, c.at};
        atoms[k]->x = base[0], atoms[k]->y = base[1], atoms[k]->z = base[2];
        atoms[k + 1]->x = base[0] + dir[d][0] * r * scale[s];
        atoms[k + 1]->y = base[1] + dir[d][1] * r * scale[s];
        atoms[k + 1]->z = base[2] + dir[d][2] * r * scale[s];
      }
    EXPECT_EQ(expectPairLoop(atoms), 4);  // the pairs inside
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  }
}

// Atoms at both ends of the double range: the box's side overflows to
// infinity, and the grid still comes out, as one coarse cell.
TEST_F(BondCommandTest, BoxWiderThanTheDoubleRange) {
  std::vector<S_AT*> atoms = carbons(4);
  for (S_AT* a : atoms) a->x = a->y = a->z = 0;
  atoms[0]->x = -1e308;
  atoms[1]->x = 1.5;
  atoms[3]->x = 1e308;
  expectPairLoop(atoms);
}

// A molecule whose atoms have no finite coordinates, after one bonded far
// from the origin: the search over it finds nothing (the grid it builds
// is not the last molecule's box) and the first keeps its bond.
TEST_F(BondCommandTest, MoleculeWithoutFiniteCoordinatesAfterAnother) {
  S_OB* ob = seltree::addObject("t", 1, {Mol{"a", {Res{"lig", 1, {"c1", "c2"}, 1}}},
                                         Mol{"b", {Res{"lig", 2, {"c1", "c2", "c3"}, 1}}}});
  std::vector<S_AT*> at;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    a->code = &sh->atomCodes[2];
    at.push_back(a);
  }
  ASSERT_EQ(at.size(), 5u);
  at[0]->x = at[0]->y = at[0]->z = 50;
  at[1]->x = 51.5, at[1]->y = at[1]->z = 50;
  const double bad[3] = {NAN, INFINITY, -INFINITY};
  for (int k = 0; k < 3; k++) at[static_cast<size_t>(2 + k)]->x = at[static_cast<size_t>(2 + k)]->y = bad[k];
  slalob(5);
  EXPECT_EQ(mkBondAuto(5, BF_ALL | BF_MUTE), 1);
  EXPECT_EQ(isBond(at[0], at[1]), 1);
  for (size_t k = 2; k < 5; k++) EXPECT_EQ(bondCount(at[k]), 0) << k;
}

// The MMFF94 atom codes and charges of an object's atoms in chain order.
struct Typing {
  std::vector<int> codes;
  std::vector<float> charges;
};
Typing typing(const S_OB* ob) {
  Typing t;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    t.codes.push_back(atomCode(a));
    t.charges.push_back(a->charge);
  }
  return t;
}

class DisulfideTypeTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    // The libraries: atom codes with their MMFF94 types, and the types of
    // the bridge's distance restraints.
    testshell::errorsOf([] { vknolb(1, 0); });
    testshell::errorsOf([] { rd_cnty(nullptr, 0); });
    testshell::drain(err);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
};

// A built peptide typed and charged by MMFF94, then bridged: with type the
// bridge leaves the types and charges that typing the bridged peptide
// gives (the sulfurs lose their thiol charge); without it the thiol
// charges stay.
TEST_F(DisulfideTypeTest, TypeGivesTheBridgedPeptidesTypesAndCharges) {
  struct Case {
    const char* options;
    bool typed;
  };
  const Case cases[] = {{" type", true}, {"", false}};
  for (const Case& c : cases) {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    run("build string \"se cys gly gly cys\" name=\"p\"\nset type mmff a_p. charge\n");
    ASSERT_NE(sh->cuob, nullptr) << reported;
    S_OB* ob = sh->cuob;
    S_AT* sg = nullptr;
    for (S_AT* a = obFirstAtom(ob); a && !sg; a = a->next)
      if (a->re->number == 1 && std::string(a->name) == "sg") sg = a;
    ASSERT_NE(sg, nullptr);
    const float thiolCharge = sg->charge;
    run(("make disulfide bond a_p.*/1 a_p.*/4" + std::string(c.options) + "\n").c_str());
    EXPECT_EQ(reported, "") << c.options;
    ASSERT_STREQ(sg->re->name, "cyss");
    const Typing after = typing(ob);
    const float bridged = sg->charge;
    run("set type mmff a_p. charge\n");
    const Typing fresh = typing(ob);
    EXPECT_NE(sg->charge, thiolCharge);
    if (c.typed) {
      EXPECT_EQ(after.codes, fresh.codes);
      EXPECT_EQ(after.charges, fresh.charges);
    } else {
      EXPECT_EQ(bridged, thiolCharge);
    }
  }
}

}  // namespace bondcmd_test
