// Tests of mkboli: peptide, disulfide and cyclic links by distance, the
// orders of the amino-acid tables, odd atom names, the backbone hydrogen's
// name, a hydrogen's nearest partner, MOL2 records and the tree of an
// internal-coordinate object.
#include "engine/objects/build/bondlists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testshell.h"

namespace bondlists_test {

using seltree::Mol;
using seltree::Res;

// Radii by element letter: h 1.2, c 1.7, n 1.5, o 1.5, s 1.8.
void installRadii() {
  // The old table is freed before the new one replaces it, so nothing may keep a pointer into it.
  // Type i and atom code i stand for the same element, which lets a test work out limits from the
  // radii: c and n sum to 3.2, so R/1.6 is 2.0 A and R/1.2 is 2.67 A.
  free(sh->vwty);
  sh->vwty = NNEW0(S_VWTY, 6);
  const double r[6] = {0, 1.2, 1.7, 1.5, 1.5, 1.8};
  for (int i = 0; i < 6; i++) sh->vwty[i].rvw = r[i];
  sh->nvwty = 6;
  for (int i = 1; i < 6; i++) sh->atomCodes[i].vdwType = static_cast<int16_t>(i);
}

// Atom code by the name's first letter.
void typeAtoms(S_OB* ob) {
  // Names starting with any other letter keep code 2, the carbon one. That covers "d1" and "xx" as
  // well as "ca".
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
    int code = 2;
    switch (at->name[0]) {
      case 'h': code = 1; break;
      case 'n': code = 3; break;
      case 'o': code = 4; break;
      case 's': code = 5; break;
    }
    at->code = &sh->atomCodes[code];
  }
}

// Atoms are chained across residues, so the walk has to stop at the first atom of another residue.
// Of two atoms with one name the first is returned. A missing residue or name gives null, which
// place() would dereference.
S_AT* atomNamed(S_OB* ob, int residue, const char* name) {
  S_RE* re = seltree::residueOf(ob, residue);
  for (S_AT* at = re ? re->firstAtom : nullptr; at && at->re == re; at = at->next)
    if (!std::strcmp(at->name, name)) return at;
  return nullptr;
}

void place(S_AT* at, double x, double y, double z = 0) {
  at->x = x;
  at->y = y;
  at->z = z;
}

// The raw code of b in a's list; -1 when absent.
int code(const S_AT* a, const S_AT* b) {
  // The -1 stays distinct from code 0, which a bonded pair can have when its bond type carries no
  // order.
  int k = bondIndex(a, b);
  return k < 0 ? -1 : static_cast<int>(bondNibble(a->bondCodes, k));
}

// The partners come in list order, so a comparison with this text also checks the order of the
// entries. An atom without a list gives an empty string.
std::string names(const S_AT* a) {
  std::string s;
  for (int k = 0; a->nb && a->nb[k]; k++) s += std::string(s.empty() ? "" : " ") + a->nb[k]->name;
  return s;
}

// Gives each test a shell with known radii and warnings off, and deletes whatever objects the test
// leaves behind. The members are public because twoAlanines, a free function, builds its object
// through the fixture.
class BondListsTest : public testshell::ShellOutputTest {
public:
  void SetUp() override {
    ShellOutputTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function only. Without this check
    // installRadii would go on to write through a shell that may not be there.
    if (HasFatalFailure()) return;
    installRadii();
    setLogical("l_warn", 0);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ShellOutputTest::TearDown();
  }
  void setLogical(const char* name, unsigned char v) {
    int type = 0;
    S_VALO* r = static_cast<S_VALO*>(fnimnaValue(name, &type));
    // A failure here leaves only this helper; the calling test runs on.
    ASSERT_NE(r, nullptr);
    r->value = v;
  }
  // Builds an object whose atoms are too far apart to bond: they stand 10 A from each other on the
  // x axis, the first at x = 100, the next at 110. The counter runs on over all objects of a test,
  // so a later object doesn't land on an earlier one. A test then places the atoms it wants close.
  S_OB* object(const std::vector<Mol>& mols, int kind = 1) {
    S_OB* ob = seltree::addObject("t", kind, mols);
    typeAtoms(ob);
    for (S_AT* at = obFirstAtom(ob); at; at = at->next) place(at, 100 + 10 * count++, 0);
    return ob;
  }
  // Draining empties both streams, so a call whose result is dropped discards earlier text.
  std::string reported() { return testshell::drain(err) + testshell::drain(out); }
  int count = 0;
};

// Two alanines; the second's "n" at distance d from the first's "c".
S_OB* twoAlanines(BondListsTest* t, double d) {
  // The first c and the second n share y = 1.4, so their distance is exactly d. The neighbours
  // inside the first residue are 1.46 A (n-ca), 1.50 A (ca-c) and 1.21 A (c-o) apart.
  S_OB* ob = t->object({Mol{"a", {Res{"ala", 1, {"n", "ca", "c", "o"}}, Res{"ala", 2, {"n", "ca"}}}}});
  place(atomNamed(ob, 1, "n"), 0, 0);
  place(atomNamed(ob, 1, "ca"), 1.46, 0);
  place(atomNamed(ob, 1, "c"), 2.0, 1.4);
  place(atomNamed(ob, 1, "o"), 1.5, 2.5);
  place(atomNamed(ob, 2, "n"), 2.0 + d, 1.4);
  place(atomNamed(ob, 2, "ca"), 3.46 + d, 1.4);
  return ob;
}

TEST_F(BondListsTest, PeptideLinkFollowsTheDistanceLimit) {
  struct Case {
    // The limit R/1.2 is 3.2/1.2 = 2.67 A, so 2.6 and 2.7 enclose it closely.
    double d;
    bool bonded;
  } cases[] = {{1.33, true}, {2.6, true}, {2.7, false}};
  for (const Case& c : cases) {
    S_OB* ob = twoAlanines(this, c.d);
    ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
    S_AT* c1 = atomNamed(ob, 1, "c");
    S_AT* n2 = atomNamed(ob, 2, "n");
    // A bond is an entry in the lists of both atoms, so each direction is checked on its own.
    EXPECT_EQ(isBond(c1, n2), c.bonded) << c.d;
    EXPECT_EQ(isBond(n2, c1), c.bonded) << c.d;
    // Inside the residue: the table's orders.
    EXPECT_EQ(code(c1, atomNamed(ob, 1, "o")), 2);
    EXPECT_EQ(code(c1, atomNamed(ob, 1, "ca")), 1);
    // These two share the neighbour ca but are 2.44 A apart and must not be listed as partners.
    EXPECT_EQ(isBond(atomNamed(ob, 1, "n"), c1), 0);
    dtObject(ob, KF_simple);
  }
}

TEST_F(BondListsTest, HeteroNextResidueUsesTheLongerLimitOnlyWhenHetero) {
  // At 2.2 A a peptide bond (R/1.2 = 2.67) is made, a link into a hetero
  // group (R/1.6 = 2.0) is not.
  for (int klass : {0, 1}) {
    // The name and the class change together. Each residue has a single atom, so the link between
    // them is the one bond that could be made.
    S_OB* ob = object({Mol{"a", {Res{"ala", 1, {"c"}}, Res{klass ? "lig" : "ala", 2, {"n"}, klass}}}});
    place(atomNamed(ob, 1, "c"), 0, 0);
    place(atomNamed(ob, 2, "n"), 2.2, 0);
    ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
    EXPECT_EQ(isBond(atomNamed(ob, 1, "c"), atomNamed(ob, 2, "n")), klass ? 0 : 1) << klass;
    dtObject(ob, KF_simple);
  }
}

// The first case meets every condition, and each of the others breaks one: flag 4 is missing, the
// distance is 2.35 instead of 2.30 A, or the sulfurs sit in different molecules. The radii sum to
// 3.6, so the ordinary limit R/1.6 = 2.25 A lies below both distances and can't make the bond by
// itself.
TEST_F(BondListsTest, DisulfideOnlyWithTheFlagAndBelowTheThreshold) {
  struct Case {
    double d;
    int flags;
    bool sameMolecule;
    bool bonded;
  } cases[] = {{2.30, 4, true, true}, {2.30, 0, true, false}, {2.35, 4, true, false}, {2.30, 4, false, false}};
  for (const Case& c : cases) {
    std::vector<Mol> mols;
    if (c.sameMolecule) mols = {Mol{"a", {Res{"cys", 1, {"sg"}}, Res{"cys", 9, {"sg"}}}}};
    else mols = {Mol{"a", {Res{"cys", 1, {"sg"}}}}, Mol{"b", {Res{"cys", 9, {"sg"}}}}};
    S_OB* ob = object(mols);
    S_AT* s1 = atomNamed(ob, 1, "sg");
    S_AT* s2 = atomNamed(ob, 9, "sg");
    place(s1, 0, 0);
    place(s2, c.d, 0);
    ASSERT_EQ(mkboli(ob, c.flags, nullptr), 1);
    EXPECT_EQ(isBond(s1, s2), c.bonded) << c.d << " " << c.flags;
    EXPECT_EQ(isBond(s2, s1), c.bonded) << c.d << " " << c.flags;
    dtObject(ob, KF_simple);
  }
}

// A ring of the named atoms, each 1.39 A from the next.
void ring(S_OB* ob, int residue, const std::vector<const char*>& atoms) {
  // A side of length s in a regular n-gon needs the radius s / (2 sin(pi/n)): 1.39 A for six
  // atoms, about 1.18 A for five. Atoms two places apart are then 2.41 A or 2.25 A from each
  // other, beyond the 2.125 A that R/1.6 allows two carbons.
  int n = static_cast<int>(atoms.size());
  double radius = 1.39 / (2 * std::sin(M_PI / n));
  for (int i = 0; i < n; i++)
    place(atomNamed(ob, residue, atoms[i]), radius * std::cos(2 * M_PI * i / n), radius * std::sin(2 * M_PI * i / n));
}

TEST_F(BondListsTest, RingOrdersOfPhenylalanineLeucineAndHistidines) {
  struct Pair {
    const char* a;
    const char* b;
    int order;
  };
  struct Case {
    const char* residue;
    std::vector<const char*> ring;
    std::vector<Pair> pairs;
  } cases[] = {
      {"phe",
       {"cg", "cd1", "ce1", "cz", "ce2", "cd2"},
       {{"cg", "cd1", 2}, {"cd1", "ce1", 1}, {"ce1", "cz", 2}, {"cz", "ce2", 1}, {"ce2", "cd2", 2}, {"cd2", "cg", 1}}},
      {"his",
       {"cg", "nd1", "ce1", "ne2", "cd2"},
       {{"cg", "nd1", 1}, {"nd1", "ce1", 1}, {"ce1", "ne2", 2}, {"ne2", "cd2", 1}, {"cd2", "cg", 2}}},
      {"hie",
       {"cg", "nd1", "ce1", "ne2", "cd2"},
       {{"cg", "nd1", 1}, {"nd1", "ce1", 2}, {"ce1", "ne2", 1}, {"ne2", "cd2", 1}, {"cd2", "cg", 2}}},
      {"leu", {"cg", "cd1"}, {{"cg", "cd1", 1}}},
  };
  // The cases share atom names but not orders, so the residue name has to decide. cg-cd1 is double
  // in phe and single in leu, and the double bond at ce1 goes to ne2 in his but to nd1 in hie.
  for (const Case& c : cases) {
    S_OB* ob = object({Mol{"a", {Res{c.residue, 1, c.ring}}}});
    ring(ob, 1, c.ring);
    if (c.ring.size() == 2) place(atomNamed(ob, 1, "cd1"), 1.5, 0);
    ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
    for (const Pair& p : c.pairs) {
      S_AT* a = atomNamed(ob, 1, p.a);
      S_AT* b = atomNamed(ob, 1, p.b);
      EXPECT_EQ(code(a, b), p.order) << c.residue << " " << p.a << "-" << p.b;
      EXPECT_EQ(code(b, a), p.order) << c.residue << " " << p.b << "-" << p.a;
    }
    // Mark 0x10 is set on residues bonded by distance, so a clear mark shows that the table
    // supplied these bonds.
    EXPECT_EQ(seltree::residueOf(ob, 1)->marks & 0x10, 0) << c.residue;
    dtObject(ob, KF_simple);
  }
}

// Residues bonded by distance alone (a class of no table), atoms placed
// at random with alternate locations and ring-fusion names: each atom's
// list is what the plain loop over every other atom of the residue gives,
// partners in chain order, whatever the residue's size.
TEST_F(BondListsTest, DistanceBondsAreThoseOfThePlainPairLoop) {
  // No name starts with h, so the rule that leaves a hydrogen only its nearest partner plays no
  // part, and the reference loop below can stay plain.
  const char* pool[] = {"c1", "c2", "n1", "o1", "c5a", "c8a", "s1", "c4", "n2"};
  const char alts[] = {' ', ' ', 'a', 'b'};
  // The seed is fixed, so the names and sizes repeat from run to run. The coordinates can still
  // differ between standard libraries, because the standard doesn't fix the algorithm of
  // uniform_real_distribution.
  std::mt19937 random(7);
  int bonds = 0;
  for (int trial = 0; trial < 60; trial++) {
    // The first 50 trials run twice through the sizes 2 to 26; the last ten go from 150 to 510
    // atoms in steps of 40.
    int n = trial < 50 ? 2 + trial % 25 : 150 + 40 * (trial - 50);
    std::vector<const char*> atoms(static_cast<size_t>(n));
    for (auto& a : atoms) a = pool[random() % 9];
    S_OB* ob = object({Mol{"m", {Res{"unk", 1, atoms, 13, 'X'}}}});
    std::vector<S_AT*> at;
    // The box grows with the cube root of n, so the density stays at one atom per 2.2 cubed, about
    // 10.6 cubic A, whatever the size. For n = 8 the side is 4.4 A.
    double side = 2.2 * std::cbrt(static_cast<double>(n));
    std::uniform_real_distribution<double> where(0, side);
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      place(a, where(random), where(random), where(random));
      a->altLoc = alts[random() % 4];
      at.push_back(a);
    }
    ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
    for (size_t i = 0; i < at.size(); i++) {
      std::vector<S_AT*> want;
      for (size_t j = 0; j < at.size(); j++) {
        S_AT *a = at[i], *b = at[j];
        // Atoms of different alternate locations, 'a' and 'b', never bond; a blank one goes with
        // either.
        bool blank = a->altLoc == ' ' || b->altLoc == ' ';
        bool fusion = (!std::strcmp(a->name, "c5a") && !std::strcmp(b->name, "c8a")) ||
                      (!std::strcmp(a->name, "c8a") && !std::strcmp(b->name, "c5a"));
        double r = vdwRadius(a) + vdwRadius(b);
        double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
        // This is distance < R/1.6 squared (1.6 * 1.6 = 2.56), which saves the root. Two carbons,
        // R = 3.4, bond below 2.125 A.
        if (j != i && (blank || a->altLoc == b->altLoc) && !fusion && r * r > 2.56 * (dx * dx + dy * dy + dz * dz))
          want.push_back(b);
      }
      std::vector<S_AT*> got;
      for (int k = 0; at[i]->nb && at[i]->nb[k]; k++) {
        got.push_back(at[i]->nb[k]);
        // Partners past the kept codes are still compared by pointer below, but have no order to
        // check.
        if (k < BOND_CODES) {  // eight codes are kept
          EXPECT_EQ(code(at[i], at[i]->nb[k]), 1);
        }
      }
      EXPECT_EQ(got, want) << "trial " << trial << " atom " << i;
      // Each bond is counted twice, once from either end.
      bonds += static_cast<int>(got.size());
    }
    dtObject(ob, KF_simple);
  }
  EXPECT_GT(bonds, 1000);  // the placements bond often enough to test anything
}

TEST_F(BondListsTest, OddAtomNamesWarnOnceAndMakeTheResidueAuto) {
  // SetUp turned warnings off, and this test needs them.
  setLogical("l_warn", 1);
  struct Case {
    const char* residue;
    std::vector<const char*> atoms;
    const char* warning;  // null: none
  } cases[] = {
      {"ala", {"n", "ca", "cg", "cz"}, "[4098] non-standard atom name 'cg' in 'ala'"},
      {"ala", {"n", "ca", "xx", "cg"}, "[4097] non-standard atom name 'xx' in 'ala'"},
      {"abc", {"n", "ca", "c"}, nullptr},
      {"ala", {"n", "ca", "oxt"}, nullptr},
  };
  for (const Case& c : cases) {
    S_OB* ob = object({Mol{"a", {Res{c.residue, 1, c.atoms}}}});
    // Drops anything printed while the object was built, so that the text below comes from mkboli
    // alone.
    reported();
    ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
    std::string text = reported();
    S_RE* re = seltree::residueOf(ob, 1);
    // The unknown residue "abc" is marked like the odd names but gives no warning, while "oxt" in
    // ala is accepted without either.
    bool odd = std::string(c.residue) == "abc" || c.warning;
    EXPECT_EQ((re->marks & 0x10) != 0, odd) << c.residue;
    EXPECT_EQ((ob->firstMol->flags & 0x80) != 0, odd) << c.residue;
    if (c.warning) {
      EXPECT_NE(text.find(c.warning), std::string::npos) << text;
      // The first and the last occurrence coincide only if there is just one. The first case has
      // two odd names, cg and cz, and must still warn once.
      EXPECT_EQ(text.find("Warning>"), text.rfind("Warning>")) << "one warning only: " << text;
    } else {
      EXPECT_EQ(text, "") << c.residue;
    }
    dtObject(ob, KF_simple);
  }
}

TEST_F(BondListsTest, LoneAmideHydrogenIsRenamedHn) {
  for (int hydrogens : {1, 2}) {
    std::vector<const char*> atoms = {"n", "ca", "h"};
    if (hydrogens == 2) atoms.push_back("h2");
    S_OB* ob = object({Mol{"a", {Res{"ala", 1, atoms}}}});
    place(atomNamed(ob, 1, "n"), 0, 0);
    place(atomNamed(ob, 1, "ca"), 1.46, 0);
    // The pointer is taken before mkboli runs, because a lookup by "h" would no longer find the
    // atom once it is renamed.
    S_AT* h = atomNamed(ob, 1, "h");
    // The hydrogens are each 1.0 A from n, inside the n-h limit 2.7/1.6 = 1.69 A, and 2.21 A from
    // ca, outside the c-h limit of 1.81 A.
    place(h, -0.6, 0.8);
    if (hydrogens == 2) place(atomNamed(ob, 1, "h2"), -0.6, -0.8);
    ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
    EXPECT_STREQ(h->name, hydrogens == 1 ? "hn" : "h");
    dtObject(ob, KF_simple);
  }
}

TEST_F(BondListsTest, HydrogenKeepsItsNearestPartnerAndOthersKeepTheirOrders) {
  // The hydrogen lies in the chain between ce1 and cz, so cz's later bond
  // moves down one position with its order.
  S_OB* ob = object({Mol{"a", {Res{"phe", 1, {"cg", "cd1", "ce1", "hz", "cz", "ce2", "cd2"}}}}});
  // hz is left out of the ring; it gets its own place below.
  ring(ob, 1, {"cg", "cd1", "ce1", "cz", "ce2", "cd2"});
  S_AT* ce1 = atomNamed(ob, 1, "ce1");
  S_AT* cz = atomNamed(ob, 1, "cz");
  S_AT* h = atomNamed(ob, 1, "hz");
  // 1.0 A from cz, 1.7 A from ce1: both within R/1.6 = 1.81 A.
  // Above the ce1-cz axis: t along it from ce1, z out of the ring plane.
  double t = (1.7 * 1.7 - 1.0 + 1.39 * 1.39) / (2 * 1.39), z = std::sqrt(1.7 * 1.7 - t * t);
  // With these lengths t is about 1.375 and z about 1.0, so the hydrogen stands almost straight
  // above cz.
  place(h, ce1->x + (cz->x - ce1->x) * t / 1.39, ce1->y + (cz->y - ce1->y) * t / 1.39, z);
  ASSERT_LT(std::fabs(std::sqrt(std::pow(h->x - cz->x, 2) + std::pow(h->y - cz->y, 2) + z * z) - 1.0), 1e-6);
  ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
  EXPECT_EQ(names(h), "cz");
  EXPECT_EQ(isBond(ce1, h), 0);
  EXPECT_EQ(names(ce1), "cd1 cz");
  EXPECT_EQ(code(ce1, atomNamed(ob, 1, "cd1")), 1);
  // If the codes didn't move along with the entries, cz would be read with the code of the removed
  // hydrogen.
  EXPECT_EQ(code(ce1, cz), 2);
}

TEST_F(BondListsTest, CyclicPeptideClosesOnBothAtoms) {
  S_OB* ob = object({Mol{"a", {Res{"ala", 1, {"n", "ca", "c"}}, Res{"ala", 2, {"n", "ca", "c"}}}}});
  // A square of backbone atoms: 2's c comes back to 1's n.
  const char* order[6] = {"n", "ca", "c", "n", "ca", "c"};
  // Six points 60 degrees apart on a circle of radius 1.45 A, alternately 0.4 A above and below
  // the plane. Neighbours are 1.66 A apart, the last and the first included, and atoms two places
  // apart 2.51 A.
  for (int i = 0; i < 6; i++)
    place(atomNamed(ob, i < 3 ? 1 : 2, order[i]), 1.45 * std::cos(M_PI * i / 3) / (2 * std::sin(M_PI / 6)),
          1.45 * std::sin(M_PI * i / 3) / (2 * std::sin(M_PI / 6)), i % 2 ? 0.4 : -0.4);
  ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
  S_AT* n1 = atomNamed(ob, 1, "n");
  S_AT* c2 = atomNamed(ob, 2, "c");
  EXPECT_EQ(isBond(n1, c2), 1);
  EXPECT_EQ(isBond(c2, n1), 1);
  EXPECT_EQ(code(n1, c2), 1);
  EXPECT_EQ(isBond(atomNamed(ob, 1, "c"), atomNamed(ob, 2, "n")), 1);
}

TEST_F(BondListsTest, OneLetterNamesBondByDistanceWithSingleOrders) {
  S_OB* ob = object({Mol{"a", {Res{"phe", 1, {"c", "c", "o"}}}}});
  // Two atoms are both called "c", so the test follows the chain instead of looking names up.
  S_AT* a = obFirstAtom(ob);
  place(a, 0, 0);
  place(a->next, 1.4, 0);
  place(a->next->next, 2.6, 0);
  ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
  EXPECT_EQ(code(a, a->next), 1);
  EXPECT_EQ(code(a->next, a->next->next), 1);
  EXPECT_EQ(isBond(a, a->next->next), 0);
}

TEST_F(BondListsTest, RecordsGiveTheBondsInsideResidues) {
  S_OB* ob = object({Mol{"a", {Res{"lig", 1, {"c1", "c2", "o3"}, 1}, Res{"lig", 2, {"c4"}, 1}}}});
  // Atoms are far apart: only the records bond them.
  S_MOL2_BO records[4] = {};
  // The first two fields are atom positions in the object counted from 0, and the last is the
  // order. No count is passed to mkboli, so the zeroed fourth record closes the list.
  records[0] = {2, 1, "lig c1", 2};
  records[1] = {0, 1, "lig c1", 1};
  records[2] = {0, 3, "lig c4", 1};  // across residues: the link to the next
  S_AT* c1 = obFirstAtom(ob);
  S_AT* c2 = c1->next;
  S_AT* o3 = c2->next;
  ASSERT_EQ(mkboli(ob, 0, records), 1);
  // c1 comes first although the record for o3 precedes it: the list follows the chain, not the
  // records.
  EXPECT_EQ(names(c2), "c1 o3");
  EXPECT_EQ(code(c2, c1), 1);
  EXPECT_EQ(code(c2, o3), 2);
  // The link found in the records goes in front of the residue's own.
  EXPECT_EQ(names(c1), "c4 c2");
  EXPECT_EQ(names(o3->next), "c1");
  // The result is the index of the record, and the atoms may be given in either order. Record 2
  // holds them as 0 and 3. A pair without a record gives -1.
  EXPECT_EQ(fnMol2Bond(3, 0, records), 2);
  EXPECT_EQ(fnMol2Bond(1, 3, records), -1);
}

TEST_F(BondListsTest, EmptyRecordsStillLinkPeptides) {
  S_OB* ob = twoAlanines(this, 1.33);
  S_MOL2_BO none[1] = {};
  ASSERT_EQ(mkboli(ob, 0, none), 1);
  // An empty record list isn't the same as a null one. Bonds inside a residue then come from the
  // records alone, so ca stays unbonded at 1.50 A from c, while the peptide link is still found by
  // distance.
  EXPECT_EQ(names(atomNamed(ob, 1, "c")), "n");
  EXPECT_EQ(names(atomNamed(ob, 1, "ca")), "");
}

TEST_F(BondListsTest, LinkTableHoldsFivePairsAndListsStaySymmetric) {
  // Seven hetero atoms each near an atom of the next hetero group.
  std::vector<const char*> a = {"c1", "c2", "c3", "c4", "c5", "c6", "c7"};
  std::vector<const char*> b = {"d1", "d2", "d3", "d4", "d5", "d6", "d7"};
  S_OB* ob = object({Mol{"a", {Res{"lig", 1, a, 1}, Res{"lih", 2, b, 1}}}});
  for (int i = 0; i < 7; i++) {
    // Each pair is 1.5 A apart, within the 2.125 A for two carbons, and 5 A from the next pair.
    // All seven would qualify, so the five links counted below are the table's limit and not the
    // geometry's.
    place(atomNamed(ob, 1, a[i]), 5.0 * i, 0);
    place(atomNamed(ob, 2, b[i]), 5.0 * i, 1.5);
  }
  ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
  int links = 0;
  for (int i = 0; i < 7; i++) {
    S_AT* x = atomNamed(ob, 1, a[i]);
    S_AT* y = atomNamed(ob, 2, b[i]);
    // Holds for the two pairs left out as well: neither atom may list the other.
    EXPECT_EQ(isBond(x, y), isBond(y, x)) << i;
    links += isBond(x, y);
  }
  EXPECT_EQ(links, 5);
}

TEST_F(BondListsTest, TreeObjectTakesParentsChildrenAndJoinsMolecules) {
  S_OB* ob = objbuild::makeObject("k", {{{{"a", false}, {"b", false}}}, {{{"c", false}}}}, 0);
  S_AT* a = obFirstAtom(ob);
  S_AT* b = a->next;
  S_AT* c = b->next;
  ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
  // The first atom has no parent inside the object, so the last of the shell's origin atoms takes
  // that place. The parent stands ahead of the children in the list.
  EXPECT_EQ(a->nb[0], &sh->originAtoms[VK_ORIGIN_ATOMS - 1]);
  EXPECT_EQ(a->nb[1], b);
  // c belongs to the second molecule, yet it hangs from the last atom of the first.
  EXPECT_EQ(names(b), "a c");
  EXPECT_EQ(names(c), "b");
  objbuild::freeObject(ob);
}

TEST_F(BondListsTest, RepeatedCallsKeepOneBondBlockPerResidue) {
  S_OB* ob = twoAlanines(this, 1.33);
  for (int i = 0; i < 3; i++) ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
  for (S_RE* re = ob->firstMol->firstRes; re; re = re->next) {
    int blocks = 0;
    // In tamm the letter 'b' stands for a bond block; a call that added a block without giving up
    // the old one would raise the count.
    for (int k = 0; re->tamm[k]; k++) blocks += re->tamm[k] == 'b';
    EXPECT_EQ(blocks, 1) << re->tamm;
  }
  EXPECT_EQ(names(atomNamed(ob, 1, "c")), "n ca o");
}

// Every atom's partners with their codes, residue by residue.
std::string allLists(S_OB* ob) {
  // Writes names and codes instead of pointers, so the lists of two separate objects can be
  // compared. An atom n bonded singly to ca gives "n: ca1|".
  std::string s;
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
    s += std::string(at->name) + ":";
    for (int k = 0; at->nb && at->nb[k]; k++)
      s += " " + std::string(at->nb[k]->name) + std::to_string(code(at, at->nb[k]));
    s += "|";
  }
  return s;
}

// A call after the lists were changed (whether they still fill their
// residue's block or not) gives what one call on the changed atoms gives.
TEST_F(BondListsTest, BondingAgainGivesTheListsOfOneCall) {
  // Being static, it can be used in the lambdas below without a capture, and only lambdas without
  // captures convert to the plain function pointers of Case.
  static S_AT* none[1] = {nullptr};
  struct Case {
    const char* what;
    void (*move)(S_OB*);  // on both objects
    void (*edit)(S_OB*);  // between the two calls
  } cases[] = {
      {"unchanged", [](S_OB*) {}, [](S_OB*) {}},
      {"link lost", [](S_OB* ob) { place(atomNamed(ob, 2, "n"), 9, 9); }, [](S_OB*) {}},
      {"entry dropped", [](S_OB*) {},
       [](S_OB* ob) { ASSERT_TRUE(dropBondEntry(atomNamed(ob, 1, "ca"), atomNamed(ob, 1, "c"))); }},
      {"list elsewhere", [](S_OB*) {}, [](S_OB* ob) { atomNamed(ob, 1, "o")->nb = none; }},
      {"all lists elsewhere", [](S_OB*) {},
       [](S_OB* ob) {
         for (S_AT* at = obFirstAtom(ob); at; at = at->next) at->nb = none, at->bondCodes = 0;
       }},
      {"block grown", [](S_OB*) {},
       [](S_OB* ob) {
         S_AT* n = atomNamed(ob, 1, "n");
         ASSERT_EQ(growBondBlock(n->re, n, atomNamed(ob, 1, "o"), 2), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    S_OB* once = twoAlanines(this, 1.33);
    c.move(once);
    ASSERT_EQ(mkboli(once, 0, nullptr), 1);
    S_OB* twice = twoAlanines(this, 1.33);
    // The second object is bonded first, so that the edit and the move meet finished lists. In
    // "link lost" the old peptide entry has to disappear again, not merely fail to be made.
    ASSERT_EQ(mkboli(twice, 0, nullptr), 1);
    c.edit(twice);
    c.move(twice);
    ASSERT_EQ(mkboli(twice, 0, nullptr), 1);
    EXPECT_EQ(allLists(twice), allLists(once));
    for (S_RE* re = twice->firstMol->firstRes; re; re = re->next) {
      int blocks = 0;
      for (int k = 0; re->tamm[k]; k++) blocks += re->tamm[k] == 'b';
      EXPECT_EQ(blocks, 1) << re->tamm;
    }
  }
}

TEST_F(BondListsTest, TreeOrdersComeFromTheBondStretchingTypes) {
  free(sh->bsty);
  // Only type 2 carries an order; types 0 and 1 stay at zero.
  sh->bsty = NNEW0(S_BSTY, 3);
  sh->bsty[2].bondType = 2;
  sh->nbsty = 3;
  S_OB* ob = objbuild::makeObject("k", {{{{"a", false}, {"b", false}, {"c", false}}}}, 0);
  S_AT* a = obFirstAtom(ob);
  S_AT* b = a->next;
  S_AT* c = b->next;
  // The type of a tree bond is stored with the child, so b holds the one for a-b.
  b->vk->bNum = 2;  // the tree bond a-b is double
  // Two entries, the second left null to end the list of closure partners.
  a->vk->c2 = NNEW0(S_AT*, 2);
  a->vk->c2[0] = c;  // a ring closure a-c of type 2
  a->vk->c2ty = 2;
  ASSERT_EQ(mkboli(ob, 0, nullptr), 1);
  EXPECT_EQ(code(a, b), 2);
  EXPECT_EQ(code(b, a), 2);
  EXPECT_EQ(code(b, c), 0);  // type 0: no order
  EXPECT_EQ(code(a, c), 2);
  objbuild::freeObject(ob);
}

TEST_F(BondListsTest, ObjectKindAboveEightIsRefused) {
  S_OB* ob = object({Mol{"a", {Res{"ala", 1, {"n"}}}}}, 9);
  // The message is looked for in the captured errors and in both shell streams together, so the
  // test doesn't depend on which of them carries it.
  std::string e = testshell::errorsOf([&] { EXPECT_EQ(mkboli(ob, 0, nullptr), 0); }) + reported();
  EXPECT_NE(e.find("[856] vek-absurd in mkboli"), std::string::npos) << e;
}

}  // namespace bondlists_test
