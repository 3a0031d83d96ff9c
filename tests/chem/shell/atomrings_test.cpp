// Tests of ring membership of engine atoms: a table of atom selections of
// a naphthalene with a methyl group and a separate cyclopropane (read from
// PDB text written in the test's home) and of ubiquitin's phenylalanine
// and histidine (1ubi), for the shared-ring test; the rings among a set
// of atoms, their order and the list put in chain order.
#include "chem/shell/atomrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/values/gvector.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace atomrings_test {

// Naphthalene c1..c10 (bridgeheads c1 and c2, rings c1-c6 and c1 c7 c8 c9
// c10 c2), its methyl c11 on c7, and cyclopropane p1..p3 as a second
// molecule (chain b): the molecules anap and bcpr.
const char* const kLigand =
    "HETATM    1  C1  NAP A   1       1.212   0.700   0.000  1.00  0.00           C\n"
    "HETATM    2  C2  NAP A   1       1.212  -0.700   0.000  1.00  0.00           C\n"
    "HETATM    3  C3  NAP A   1       2.424  -1.400   0.000  1.00  0.00           C\n"
    "HETATM    4  C4  NAP A   1       3.636  -0.700   0.000  1.00  0.00           C\n"
    "HETATM    5  C5  NAP A   1       3.636   0.700   0.000  1.00  0.00           C\n"
    "HETATM    6  C6  NAP A   1       2.424   1.400   0.000  1.00  0.00           C\n"
    "HETATM    7  C7  NAP A   1       0.000   1.400   0.000  1.00  0.00           C\n"
    "HETATM    8  C8  NAP A   1      -1.212   0.700   0.000  1.00  0.00           C\n"
    "HETATM    9  C9  NAP A   1      -1.212  -0.700   0.000  1.00  0.00           C\n"
    "HETATM   10  C10 NAP A   1       0.000  -1.400   0.000  1.00  0.00           C\n"
    "HETATM   11  C11 NAP A   1       0.000   2.900   0.000  1.00  0.00           C\n"
    "TER\n"
    "HETATM   12  P1  CPR B   2      10.000   0.000   0.000  1.00  0.00           C\n"
    "HETATM   13  P2  CPR B   2      11.500   0.000   0.000  1.00  0.00           C\n"
    "HETATM   14  P3  CPR B   2      10.750   1.300   0.000  1.00  0.00           C\n"
    "CONECT    1    2    6    7\n"
    "CONECT    2    1    3   10\n"
    "CONECT    3    2    4\n"
    "CONECT    4    3    5\n"
    "CONECT    5    4    6\n"
    "CONECT    6    5    1\n"
    "CONECT    7    1    8   11\n"
    "CONECT    8    7    9\n"
    "CONECT    9    8   10\n"
    "CONECT   10    9    2\n"
    "CONECT   11    7\n"
    "CONECT   12   13   14\n"
    "CONECT   13   12   14\n"
    "CONECT   14   12   13\n"
    "END\n";

class AtomRingsTest : public buildfixture::BuildScriptTest {
protected:
  void readLigand() {
    testshell::writeFile(home + "/nap.pdb", kLigand);
    run(("read pdb \"" + home + "/nap.pdb\" mute\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
  }
  // The slot of the selection text, made a named selection first.
  int slotOf(const std::string& selection) {
    run(("as_ring = " + selection + "\n").c_str());
    int index = -1;
    EXPECT_EQ(fnimna("as_ring", &index), WD_ASELECTION) << selection << reported;
    return index < 0 ? -1 : sh->vaslat[index].slot;
  }
  static S_AT* atom(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_AT* a = obFirstAtom(ob); a; a = a->next)
        if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  }
  static std::string names(const GVector<S_AT*>& atoms) {
    std::string s;
    for (const S_AT* a : atoms) s += (s.empty() ? "" : " ") + std::string(a->name);
    return s;
  }
  static bool bonded(const S_AT* a, const S_AT* b) {
    for (int k = 0; a->nb && a->nb[k]; k++)
      if (a->nb[k] == b) return true;
    return false;
  }
};

TEST_F(AtomRingsTest, AtomsShareExactlyOneRing) {
  readLigand();
  if (HasFatalFailure()) return;
  readUbiquitin();
  if (HasFatalFailure()) return;
  struct Case {
    const char* selection;
    bool inOneRing;
  } cases[] = {
      {"a_nap.anap/1/c3,c4", true},              // two atoms of one ring
      {"a_nap.anap/1/c3", true},
      {"a_nap.anap/1/c3,c4,c5", true},           // three atoms of one ring
      {"a_nap.anap/1/c1,c2,c3", true},           // the bridgeheads and one ring's atom
      {"a_nap.anap/1/c1,c2", false},             // both rings hold the bridgeheads
      {"a_nap.anap/1/c1", false},
      {"a_nap.anap/1/c3,c8", false},             // one atom of each ring
      {"a_nap.anap/1/c3,c11", false},            // c11 lies in no ring
      {"a_nap.anap/1/c11", false},
      {"a_nap.anap/1/c3 | a_nap.bcpr/2/p1", false},  // two molecules
      {"a_nap.bcpr/2/p1,p2,p3", true},
      {"a_nap.anap/1/nosuchatom", false},        // nothing selected
      {"a_1ubi.a/45/cg,cz", true},            // phenylalanine 45
      {"a_1ubi.a/45/cb,cg", false},
      {"a_1ubi.a/68/nd1,ne2", true},          // histidine 68
      {"a_1ubi.a/45/cz | a_1ubi.a/68/ne2", false},
  };
  for (const Case& c : cases) {
    const int slot = slotOf(c.selection);
    ASSERT_GE(slot, 0) << c.selection;
    if (!std::strstr(c.selection, "nosuchatom")) {
      EXPECT_NE(fnNextAtom(nullptr, slot), nullptr) << c.selection;
    }
    EXPECT_EQ(atomsAreInTheSameRing(slot), c.inOneRing) << c.selection;
  }
}

TEST_F(AtomRingsTest, ListAndThreeAtomForms) {
  readLigand();
  if (HasFatalFailure()) return;
  S_AT *c1 = atom("c1"), *c2 = atom("c2"), *c3 = atom("c3"), *c8 = atom("c8");
  ASSERT_TRUE(c1 && c2 && c3 && c8);
  EXPECT_FALSE(atomsAreInTheSameRing(std::vector<S_AT*>{}));
  EXPECT_FALSE(atomsAreInTheSameRing(std::vector<S_AT*>{c1, nullptr}));
  EXPECT_TRUE(atomsAreInTheSameRing(c1, c2, c3));
  EXPECT_FALSE(atomsAreInTheSameRing(c1, c2, c2));  // the bridgeheads only
  EXPECT_FALSE(atomsAreInTheSameRing(c3, c3, c8));
  // A repeated atom counts once.
  EXPECT_TRUE(atomsAreInTheSameRing(std::vector<S_AT*>{c3, c3, c3, c1}));
  // An atom not present (outside slot 0) is not in the chemical.
  c3->selMask &= ~1u;
  EXPECT_FALSE(atomsAreInTheSameRing(std::vector<S_AT*>{c3, c1}));
  c3->selMask |= 1u;
  EXPECT_FALSE(atomsAreInTheSameRing(-1));
  EXPECT_FALSE(atomsAreInTheSameRing(VK_SLOTS));
}

TEST_F(AtomRingsTest, RingsAmongAtomsComeInRingOrderFromTheChainOrder) {
  readLigand();
  if (HasFatalFailure()) return;
  // The atoms in reverse: the list is put back in chain order.
  GVector<S_AT*> atoms;
  for (const char* n : {"c11", "c10", "c9", "c8", "c7", "c6", "c5", "c4", "c3", "c2", "c1"}) atoms.append(atom(n));
  GVector<GVector<S_AT*>> rings = chemical_get_ring_atoms(atoms);
  EXPECT_EQ(names(atoms), "c1 c2 c3 c4 c5 c6 c7 c8 c9 c10 c11");
  ASSERT_EQ(rings.size(), 2);
  std::set<std::set<std::string>> sets;
  for (const GVector<S_AT*>& ring : rings) {
    ASSERT_EQ(ring.size(), 6) << names(ring);
    std::set<std::string> s;
    for (int k = 0; k < ring.size(); k++) {
      s.insert(ring[k]->name);
      EXPECT_TRUE(bonded(ring[k], ring[(k + 1) % ring.size()])) << names(ring);
    }
    sets.insert(s);
  }
  EXPECT_EQ(sets, (std::set<std::set<std::string>>{{"c1", "c2", "c3", "c4", "c5", "c6"},
                                                   {"c1", "c2", "c7", "c8", "c9", "c10"}}));
  // Bonds to atoms outside the list make no ring: one ring is cut open.
  GVector<S_AT*> part;
  for (const char* n : {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"}) part.append(atom(n));
  rings = chemical_get_ring_atoms(part);
  ASSERT_EQ(rings.size(), 1);
  EXPECT_EQ(rings[0].size(), 6);
  GVector<S_AT*> none;
  EXPECT_EQ(chemical_get_ring_atoms(none).size(), 0);
}

TEST_F(AtomRingsTest, HistidineOfUbiquitinHasItsFiveRing) {
  readUbiquitin();
  if (HasFatalFailure()) return;
  S_RE* his = nullptr;
  for (S_RE* re = sh->firstObject->firstMol->firstRes; re; re = re->next)
    if (re->number == 68) his = re;
  ASSERT_NE(his, nullptr);
  GVector<S_AT*> atoms;
  for (S_AT* a = residueAtoms(his); a && a->re == his; a = a->next) atoms.append(a);
  GVector<GVector<S_AT*>> rings = chemical_get_ring_atoms(atoms);
  ASSERT_EQ(rings.size(), 1);
  std::vector<std::string> ring;
  for (const S_AT* a : rings[0]) ring.push_back(a->name);
  std::sort(ring.begin(), ring.end());
  EXPECT_EQ(ring, (std::vector<std::string>{"cd2", "ce1", "cg", "nd1", "ne2"}));
}

}  // namespace atomrings_test
