// The molecule helpers of the moving, merging and copying commands on
// small hand-made object trees (neighbours, bonds across molecules,
// residue-type lists, the release of a molecule's own data) and on
// ubiquitin read from its file (the last molecule's atoms, the links that
// bonding two molecules records).
#include "engine/sequence/align/molhelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/objects/commands/movemol.h"
#include "engine/objects/commands/sites.h"  // newSite
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/testshell.h"

namespace molhelpers_test {

// An object of molecules with the given numbers of atoms, one residue
// each (a molecule of 0 atoms has a residue without atoms; -1 none), the
// atoms chained in molecule order. Bonds are added with bond().
struct Tree {
  explicit Tree(std::vector<int> atomsPerMolecule) {
    S_ML** ml = &ob.firstMol;
    S_AT* last = nullptr;
    for (int n : atomsPerMolecule) {
      S_ML& m = mols.emplace_back();
      m.ob = &ob;
      *ml = &m;
      ml = &m.next;
      if (n < 0) continue;
      S_RE& re = res.emplace_back();
      re.ml = &m;
      m.firstRes = &re;
      for (int k = 0; k < n; k++) {
        S_AT& a = atoms.emplace_back();
        a.re = &re;
        bonds.emplace_back(8, nullptr);
        a.nb = bonds.back().data();
        if (!re.firstAtom) re.firstAtom = &a;
        a.prev = last;
        if (last) last->next = &a;
        last = &a;
      }
    }
  }
  S_ML* mol(int i) { return &mols[static_cast<size_t>(i)]; }
  S_AT* atom(int i) { return &atoms[static_cast<size_t>(i)]; }
  static void addPartner(S_AT* a, S_AT* b) {
    int k = 0;
    while (a->nb[k]) k++;
    a->nb[k] = b;
  }
  void bond(int i, int j) {
    addPartner(atom(i), atom(j));
    addPartner(atom(j), atom(i));
  }
  S_OB ob{};
  std::deque<S_ML> mols;
  std::deque<S_RE> res;
  std::deque<S_AT> atoms;
  std::deque<std::vector<S_AT*>> bonds;
};

TEST(MolNeighboursTest, PreviousMoleculeAndLastAtom) {
  Tree t({2, 3, 0, -1, 1});
  EXPECT_EQ(pvMl(nullptr), nullptr);
  EXPECT_EQ(pvMl(t.mol(0)), nullptr);
  EXPECT_EQ(pvMl(t.mol(1)), t.mol(0));
  EXPECT_EQ(pvMl(t.mol(4)), t.mol(3));
  S_ML stranger{};
  stranger.ob = &t.ob;
  EXPECT_EQ(pvMl(&stranger), nullptr);

  EXPECT_EQ(lsAt(nullptr), nullptr);
  EXPECT_EQ(lsAt(t.mol(0)), t.atom(1));
  EXPECT_EQ(lsAt(t.mol(1)), t.atom(4));
  EXPECT_EQ(lsAt(t.mol(2)), nullptr);  // a residue without atoms
  EXPECT_EQ(lsAt(t.mol(3)), nullptr);  // no residues
  EXPECT_EQ(lsAt(t.mol(4)), t.atom(5));
  EXPECT_EQ(t.atom(5)->next, nullptr);
}

TEST(MolBondsTest, BondListsOnBothSides) {
  Tree t({3});
  t.bond(0, 1);
  Tree::addPartner(t.atom(0), t.atom(2));  // one side only
  EXPECT_EQ(isBondSafe(t.atom(0), t.atom(1)), 1);
  EXPECT_EQ(isBondSafe(t.atom(1), t.atom(0)), 1);
  EXPECT_EQ(isBondSafe(t.atom(0), t.atom(2)), 0);
  EXPECT_EQ(isBondSafe(t.atom(2), t.atom(0)), 0);
  EXPECT_EQ(isBondSafe(t.atom(1), t.atom(2)), 0);
  t.atom(2)->nb = nullptr;
  EXPECT_EQ(isBondSafe(t.atom(2), t.atom(0)), 0);
}

// Atoms 0-1 molecule 0, 2-4 molecule 1, 5-6 molecule 2.
TEST(MolBondsTest, BondsToOtherMolecules) {
  Tree t({2, 3, 2});
  t.bond(0, 1);
  t.bond(2, 3);
  EXPECT_EQ(IC_NTERM(t.mol(1), t.mol(0)), 0);
  for (int m = 0; m < 3; m++) EXPECT_EQ(hasIntraBonds(t.mol(m)), 0) << m;

  t.bond(4, 5);  // the last atom of molecule 1 to the first of molecule 2
  EXPECT_EQ(IC_NTERM(t.mol(2), t.mol(1)), 1);
  EXPECT_EQ(IC_NTERM(t.mol(1), t.mol(2)), 0);  // not from molecule 1's first atom
  EXPECT_EQ(IC_NTERM(t.mol(2), t.mol(0)), 0);
  EXPECT_EQ(hasIntraBonds(t.mol(0)), 0);
  EXPECT_EQ(hasIntraBonds(t.mol(1)), 1);
  EXPECT_EQ(hasIntraBonds(t.mol(2)), 1);

  // A first atom that is another molecule's gives 0 at once.
  t.res[2].firstAtom = t.atom(4);
  EXPECT_EQ(hasIntraBonds(t.mol(2)), 0);
}

class VirtualAtomsTest : public testshell::ShellTest {};

TEST_F(VirtualAtomsTest, BondsOfVirtualAtomsDoNotCount) {
  ASSERT_NE(sh->firstVirtualCode, nullptr);
  Tree t({2, 2});
  t.bond(1, 2);
  t.atom(2)->code = sh->firstVirtualCode;
  EXPECT_EQ(hasIntraBonds(t.mol(0)), 0);  // its partner is virtual
  EXPECT_EQ(hasIntraBonds(t.mol(1)), 0);  // the bonded atom itself is virtual
  t.bond(0, 3);
  EXPECT_EQ(hasIntraBonds(t.mol(0)), 1);
  EXPECT_EQ(hasIntraBonds(t.mol(1)), 1);
}

TEST(RangeOverlapTest, MarginsOnBothSides) {
  const struct {
    double lo1, hi1, lo2, hi2, margin;
    int overlap;
  } cases[] = {
      {0, 1, 2, 3, 0.5, 1},    // a gap of twice the margin still overlaps
      {0, 1, 2.1, 3, 0.5, 0},
      {2.1, 3, 0, 1, 0.5, 0},  // the other order
      {2, 3, 0, 1, 0.5, 1},
      {0, 1, 0.5, 0.7, 0, 1},  // one inside the other
      {0, 1, 1, 2, 0, 1},      // touching
      {0, 1, 1.01, 2, 0, 0},
      {0, 1, -3, -2.5, 1.25, 1},
  };
  for (const auto& c : cases) {
    const double minima[] = {c.lo1, c.lo2}, maxima[] = {c.hi1, c.hi2};
    EXPECT_EQ(check_range_overlap(0, 1, minima, maxima, 1, c.margin), c.overlap)
        << "[" << c.lo1 << ", " << c.hi1 << "] [" << c.lo2 << ", " << c.hi2 << "] margin " << c.margin;
    EXPECT_EQ(check_range_overlap(1, 0, minima, maxima, 1, c.margin), c.overlap);
  }
  // Three boxes of two dimensions: apart in the second dimension only.
  const double minima[] = {0, 0, 9, 9, 0, 5}, maxima[] = {1, 1, 10, 10, 1, 6};
  EXPECT_EQ(check_range_overlap(0, 2, minima, maxima, 2, 0.5), 0);
  EXPECT_EQ(check_range_overlap(0, 2, minima, maxima, 2, 2.0), 1);
  EXPECT_EQ(check_range_overlap(0, 1, minima, maxima, 2, 0.5), 0);
  EXPECT_EQ(check_range_overlap(0, 1, minima, maxima, 0, 0), 1);
}

S_RETY* newType(const char* name) {
  S_RETY* t = static_cast<S_RETY*>(std::calloc(1, sizeof(S_RETY)));
  std::strncpy(t->name, name, sizeof t->name - 1);
  t->description = strdup(name);
  return t;
}

std::string typeNames(const S_RETY* t) {
  std::string s;
  for (; t; t = t->next) s += (s.empty() ? "" : " ") + std::string(t->name);
  return s;
}

TEST(ResidueTypesTest, AppendingLeavesTheSecondListEmpty) {
  S_ML a{}, b{};
  b.ownTypes = newType("x");
  b.ownTypes->next = newType("y");
  S_RETY* attached = appendRety(&a, &b);
  EXPECT_EQ(attached, a.ownTypes);  // into an empty list
  EXPECT_EQ(b.ownTypes, nullptr);
  b.ownTypes = newType("z");
  S_RETY* z = b.ownTypes;
  EXPECT_EQ(appendRety(&a, &b), z);
  EXPECT_EQ(typeNames(a.ownTypes), "x y z");
  EXPECT_EQ(appendRety(&a, &b), nullptr);  // an empty list changes nothing
  EXPECT_EQ(typeNames(a.ownTypes), "x y z");
  freeMol(&a);
  EXPECT_EQ(a.ownTypes, nullptr);
}

// What freeMol frees is checked by the leak checker of the sanitizer
// build; here what it clears and what it leaves.
TEST(FreeMolTest, ReleasesOwnDataAndClearsTheReferences) {
  S_ML m{};
  S_RE re{};
  m.firstRes = &re;
  m.sites = newSite();
  m.sites->de = strdup("a site");
  m.sites->next = newSite();
  m.linkG = std::malloc(16);
  m.bsat = static_cast<S_AT**>(std::calloc(3, sizeof(S_AT*)));
  m.gfStore = static_cast<unsigned char*>(std::malloc(32));
  m.gfStoreSize = 32, m.gfStoreAtoms = 2, m.gfStorePlanes = 1;
  m.segments = static_cast<S_VE*>(std::calloc(2, sizeof(S_VE)));
  m.ownTypes = newType("a");
  m.ownTypes->next = newType("b");
  S_VASE* seq = reinterpret_cast<S_VASE*>(&re);  // never looked at
  S_VAAL* ali = reinterpret_cast<S_VAAL*>(&re);
  m.seq = seq, m.ali = ali;
  m.chemical = &re;
  std::strcpy(m.name, "kept");
  freeMol(&m);
  EXPECT_EQ(m.sites, nullptr);
  EXPECT_EQ(m.linkG, nullptr);
  EXPECT_EQ(m.bsat, nullptr);
  EXPECT_EQ(m.gfStore, nullptr);
  EXPECT_EQ(m.gfStoreSize, 0);
  EXPECT_EQ(m.segments, nullptr);
  EXPECT_EQ(m.ownTypes, nullptr);
  EXPECT_EQ(m.seq, nullptr);
  EXPECT_EQ(m.ali, nullptr);
  EXPECT_EQ(m.chemical, nullptr);
  EXPECT_EQ(m.firstRes, &re);  // residues are the caller's
  EXPECT_STREQ(m.name, "kept");
  freeMol(&m);  // a second call finds nothing to free
}

class UbiquitinMolTest : public buildfixture::BuildScriptTest {
protected:
  void TearDown() override {
    clearMolLinks();
    BuildScriptTest::TearDown();
  }
};

TEST_F(UbiquitinMolTest, LastMoleculeEndsTheAtomChain) {
  readUbiquitin();
  if (HasFatalFailure()) return;
  S_OB* ob = sh->firstObject;
  ASSERT_NE(ob->firstMol, nullptr);
  ASSERT_NE(ob->firstMol->next, nullptr) << "1ubi has waters beside the chain";
  S_ML* last = ob->firstMol;
  while (last->next) last = last->next;
  S_AT* end = obFirstAtom(ob);
  while (end->next) end = end->next;
  EXPECT_EQ(lsAt(last), end);
  EXPECT_EQ(pvMl(ob->firstMol), nullptr);
  EXPECT_EQ(pvMl(ob->firstMol->next), ob->firstMol);
  // The chain's last atom is followed by the first water's.
  S_AT* chainEnd = lsAt(ob->firstMol);
  ASSERT_NE(chainEnd, nullptr);
  EXPECT_EQ(chainEnd->re->ml, ob->firstMol);
  EXPECT_EQ(chainEnd->next, residueAtoms(ob->firstMol->next->firstRes));
}

TEST_F(UbiquitinMolTest, LinksRecordedBetweenMolecules) {
  readUbiquitin();
  if (HasFatalFailure()) return;
  S_OB* ob = sh->firstObject;
  S_ML* chain = ob->firstMol;
  ASSERT_NE(chain->next, nullptr);
  ASSERT_NE(chain->next->next, nullptr);
  S_ML* w1 = chain->next;
  S_ML* w2 = w1->next;
  EXPECT_EQ(numLinksBetween(chain, w1), 0);
  EXPECT_EQ(ARE_BONDED(chain, w1), 0);
  S_AT* nTerm = residueAtoms(chain->firstRes);
  S_AT* water = residueAtoms(w1->firstRes);
  int bonds = 0;
  ASSERT_EQ(linkTwoMols(ob->nMol, nTerm, water, &bonds), 1);
  EXPECT_EQ(bonds, 1);
  EXPECT_EQ(numLinksBetween(chain, w1), 1);
  EXPECT_EQ(numLinksBetween(w1, chain), 1);
  EXPECT_EQ(numLinksBetween(chain, w2), 0);
  // Each side records its own residue number.
  EXPECT_EQ(ARE_BONDED(chain, w1), chain->firstRes->number);
  EXPECT_EQ(ARE_BONDED(w1, chain), w1->firstRes->number);
  EXPECT_EQ(ARE_BONDED(chain, w2), 0);
  // The bond itself: on both atoms, from the first atoms of both.
  EXPECT_EQ(isBondSafe(nTerm, water), 1);
  EXPECT_EQ(IC_NTERM(chain, w1), 1);
  EXPECT_EQ(IC_NTERM(w1, chain), 1);
  EXPECT_EQ(hasIntraBonds(w1), 1);
  EXPECT_EQ(hasIntraBonds(w2), 0);
  clearMolLinks();
  EXPECT_EQ(numLinksBetween(chain, w1), 0);
}

}  // namespace molhelpers_test
