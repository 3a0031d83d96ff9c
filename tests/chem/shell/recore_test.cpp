// Tests of scaffold cutting: the cut directions chosen by topological
// distance (a chain cut at both ends, a conflict among three cuts, a
// single cut), the groups split off at directed cuts with and without
// their stubs, a hydrogen stub, a ring over a cut point, and groups
// attached to a linker at its R-group positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/shell/recore.h"
#include "engine/objects/model/atomextra.h"
#include "tests/chem/shell/atomsfixture.h"

namespace recore_test {

using atomsfixture::atomNamed;
using atomsfixture::AtomsTest;
using atomsfixture::moleculeAtoms;
using atomsfixture::PdbAtom;

class Recore : public AtomsTest {
protected:
  // Marks the bond a-b as a cut bond: each atom names the other.
  void cut(S_ML* ml, const char* a, const char* b) {
    field(atomNamed(ml, a), "_CUTPOINT_", b);
    field(atomNamed(ml, b), "_CUTPOINT_", a);
  }
  void field(S_AT* a, const char* key, const char* value) {
    ASSERT_NE(a, nullptr) << key;
    if (!a->extra) a->extra = new (a->re->ml) AtomExtra(a->re->ml);
    a->extra->fields[KivString(key)] = value ? KivVariant(KivString(value)) : KivVariant();
  }
  // The names of the atoms that carry "_CUTDIR_", in molecule order.
  static std::string directed(const S_ML* ml) {
    std::string names;
    for (const S_AT* a : moleculeAtoms(ml))
      if (a->extra && a->extra->fields.contains(KivString("_CUTDIR_"))) names += std::string(a->name) + " ";
    return names;
  }
  // A zigzag chain of n carbons c1..cn, 1.52 apart.
  static std::vector<PdbAtom> chain(int n) {
    static const char* const names[] = {" C1 ", " C2 ", " C3 ", " C4 ", " C5 ", " C6 "};
    std::vector<PdbAtom> v;
    for (int k = 0; k < n; k++) v.push_back({names[k], ' ', 1.25 * k, k % 2 ? 0.87 : 0.0, 0.0});
    return v;
  }
};

// Directions come from the distances between the cut bonds' ends; a
// conflict writes nothing, not even the directions an earlier run left.
TEST_F(Recore, CutDirectionsFromTopologicalDistances) {
  struct Case {
    const char* what;
    int atoms;
    std::vector<std::pair<const char*, const char*>> cuts;
    const char* stale;  // atom with "_CUTDIR_" before the call, or null
    bool oriented;
    const char* directed;
  } cases[] = {
      {"chain cut at both ends", 4, {{"c1", "c2"}, {"c3", "c4"}}, "c2", true, "c1 c4 "},
      {"cuts named inner end first", 4, {{"c2", "c1"}, {"c4", "c3"}}, nullptr, true, "c1 c4 "},
      {"middle bond pulled both ways", 6, {{"c1", "c2"}, {"c3", "c4"}, {"c5", "c6"}}, "c1", false, ""},
      {"a single cut", 4, {{"c2", "c3"}}, "c3", false, ""},
      {"no cut", 4, {}, nullptr, false, ""},
  };
  int round = 0;
  for (const Case& k : cases) {
    const std::string name = "dirs" + std::to_string(round++);
    S_ML* ml = readHet(name.c_str(), "CUT", chain(k.atoms));
    ASSERT_NE(ml, nullptr) << k.what;
    for (const auto& c : k.cuts) cut(ml, c.first, c.second);
    if (k.stale) field(atomNamed(ml, k.stale), "_CUTDIR_", nullptr);
    EXPECT_EQ(recore_setCutDirs(ml->ob), k.oriented) << k.what;
    EXPECT_EQ(directed(ml), k.directed) << k.what;
    // The split needs directed cuts; the stubs come with slot 0.
    Chemical groups = recore_splitGroups(ml->ob, 0);
    EXPECT_EQ(groups.isNull(), !k.oriented) << k.what;
    EXPECT_EQ(recore_checkCuttingPoints(ml->ob), k.oriented) << k.what;
  }
  EXPECT_FALSE(recore_setCutDirs(nullptr));
  // One cut, directed by hand, is still no split.
  S_ML* one = readHet("onecut", "CUT", chain(4));
  ASSERT_NE(one, nullptr);
  cut(one, "c2", "c3");
  field(atomNamed(one, "c2"), "_CUTDIR_", nullptr);
  EXPECT_TRUE(recore_splitGroups(one->ob, 0).isNull());
  EXPECT_TRUE(recore_splitGroups(nullptr, 0).isNull());
}

// A-B-C-D cut at A-B and C-D: the groups A and D, each with its inner
// partner as a stub only when that atom is in the slot, never bonded to
// the other stub. The cut bonds keep their direction: "-<" is written
// from the outer atom, "->" from the inner one.
TEST_F(Recore, SplitGivesBothGroups) {
  S_ML* ml = readHet("split", "CUT", chain(4));
  ASSERT_NE(ml, nullptr);
  cut(ml, "c1", "c2");
  cut(ml, "c3", "c4");
  ASSERT_TRUE(recore_setCutDirs(ml->ob));
  atomNamed(ml, "c2")->selMask |= 2u;
  struct Case {
    int slot;
    int atoms, bonds;
    const char* smiles;
  } cases[] = {{0, 4, 2, "C-<C.C->C"}, {1, 3, 1, "C-<C.C"}, {5, 2, 0, "C.C"}};
  for (const Case& k : cases) {
    Chemical g = recore_splitGroups(ml->ob, k.slot);
    ASSERT_FALSE(g.isNull()) << k.slot;
    EXPECT_EQ(g->nAtoms(), k.atoms) << k.slot;
    EXPECT_EQ(g->nBonds(), k.bonds) << k.slot;
    EXPECT_EQ(std::string(g.usmiles().c_str()), k.smiles) << k.slot;
  }
  // Undirected again, or directed at both ends: no groups.
  atomNamed(ml, "c4")->extra->fields.remove(KivString("_CUTDIR_"));
  EXPECT_TRUE(recore_splitGroups(ml->ob, 0).isNull());
  field(atomNamed(ml, "c4"), "_CUTDIR_", nullptr);
  field(atomNamed(ml, "c3"), "_CUTDIR_", nullptr);
  EXPECT_TRUE(recore_splitGroups(ml->ob, 0).isNull());
}

// An inner hydrogen stands for a core atom: its stub is a carbon 1.53
// from its group atom along the bond. The two cuts lie in separate
// fragments, so they are directed by hand.
TEST_F(Recore, HydrogenStubBecomesACarbon) {
  S_ML* ml = readHet("hstub", "CUT",
                     {{" C1 ", ' ', 0, 0, 0}, {" H1 ", ' ', 1.09, 0, 0}, {" C2 ", ' ', 6, 0, 0},
                      {" C3 ", ' ', 7.52, 0, 0}});
  ASSERT_NE(ml, nullptr);
  cut(ml, "c1", "h1");
  cut(ml, "c2", "c3");
  field(atomNamed(ml, "c1"), "_CUTDIR_", nullptr);
  field(atomNamed(ml, "c2"), "_CUTDIR_", nullptr);
  Chemical g = recore_splitGroups(ml->ob, 0);
  ASSERT_FALSE(g.isNull());
  ASSERT_EQ(g->nAtoms(), 4);
  EXPECT_EQ(std::string(g.usmiles().c_str()), "C-<C.C-<C");
  std::vector<double> xs;
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(g->atom(i).element(), EL_C) << i;
    xs.push_back(g->atom(i).x);
  }
  std::sort(xs.begin(), xs.end());
  const double want[] = {0, 1.53, 6, 7.52};
  for (int i = 0; i < 4; i++) EXPECT_NEAR(xs[size_t(i)], want[i], 1e-4) << i;
  // The object keeps its hydrogen.
  EXPECT_EQ(atomNamed(ml, "h1")->x, 1.09);
}

// A ring closing over a cut point: the outer atom A still reaches the
// inner atom C of the other cut through E, so there are no groups to give.
TEST_F(Recore, RingOverACutPointGivesNull) {
  S_ML* ml = readHet("ring", "CUT",
                     {{" C1 ", ' ', 0, 0, 0}, {" C2 ", ' ', 1.54, 0, 0}, {" C3 ", ' ', 1.54, 1.54, 0},
                      {" C4 ", ' ', 2.6, 2.6, 0}, {" C5 ", ' ', 0, 1.54, 0}});
  ASSERT_NE(ml, nullptr);
  cut(ml, "c1", "c2");
  cut(ml, "c3", "c4");
  ASSERT_TRUE(recore_setCutDirs(ml->ob));
  EXPECT_EQ(directed(ml), "c1 c4 ");
  EXPECT_TRUE(recore_splitGroups(ml->ob, 0).isNull());
  EXPECT_FALSE(recore_checkCuttingPoints(ml->ob));
}

// The groups of the split chain on a linker whose R1 and R2 sit on the
// two stubs: each R atom becomes its stub, bonded to its group.
TEST_F(Recore, LinkerTakesTheGroupsAtR1AndR2) {
  S_ML* ml = readHet("link", "CUT", chain(4));
  ASSERT_NE(ml, nullptr);
  cut(ml, "c1", "c2");
  cut(ml, "c3", "c4");
  ASSERT_TRUE(recore_setCutDirs(ml->ob));
  Chemical groups = recore_splitGroups(ml->ob, 0);
  ASSERT_FALSE(groups.isNull());
  const std::string before(groups.usmiles().c_str());
  Chemical linker(KivString("[R1]C(=O)[R2]"), nullptr);
  ASSERT_FALSE(linker.isNull());
  const S_AT* stubs[2] = {atomNamed(ml, "c2"), atomNamed(ml, "c3")};
  for (int i = 0; i < linker->nAtoms(); i++) {
    S_KIV_AT& a = linker->atom(i);
    const int r = linker->rlabel(&a);
    a.x = r ? float(stubs[r - 1]->x) : 1.9f;
    a.y = r ? float(stubs[r - 1]->y) : 1.5f;
    a.z = r ? float(stubs[r - 1]->z) : 0.0f;
  }
  Chemical joined(recore_insertLinker(groups, linker));
  ASSERT_FALSE(joined.isNull());
  EXPECT_EQ(std::string(joined.usmiles().c_str()), "C(C(=O)C->C)->C");
  EXPECT_EQ(std::string(groups.usmiles().c_str()), before);
  // Missing arguments give null; groups without atoms leave the linker.
  EXPECT_EQ(recore_insertLinker(Chemical(), linker), nullptr);
  EXPECT_EQ(recore_insertLinker(groups, Chemical()), nullptr);
  Chemical same(recore_insertLinker(Chemical(new ChemicalData()), linker));
  ASSERT_FALSE(same.isNull());
  EXPECT_EQ(same->nAtoms(), linker->nAtoms());
}

}  // namespace recore_test
