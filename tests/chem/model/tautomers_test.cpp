// Tests of tautomer enumeration: keto and enol forms with and without
// hydrogens moving to carbon, amides kept by an exclusion list, the input's
// place in the order, the excluded count with repeats, hydrogen counts that
// must not change, the bond-order vectors, the maximum hydrogen counts and
// the cut list of a structure with too many placements.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chem/model/tautomers.h"
#include "tests/chem/model/chemfixture.h"

namespace tautomers_test {

Chemical fromSmiles(const std::string& text) {
  KivString error;
  Chemical c(KivString(text.c_str()), &error);
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

std::string usmiles(const Chemical& c) { return c->smiles(6, -1).c_str(); }

struct Result {
  Chemical input;
  std::vector<std::string> smiles;  // the results' unique SMILES in order
  int excluded = -1;
  bool complete = false;
};

Result enumerate(const std::string& smiles, unsigned flags,
              const std::vector<std::string>& exclusions = {}) {
  Result r;
  r.input = fromSmiles(smiles);
  GVector<Chemical> out, ex;
  for (const auto& e : exclusions) ex.append(fromSmiles(e));
  r.complete = r.input->enumerateTautomers(flags, &out, ex, &r.excluded, nullptr);
  for (int i = 0; i < out.size(); ++i) r.smiles.push_back(usmiles(out[i]));
  EXPECT_EQ(out.size(), r.input->atomMaps.size()) << smiles;
  return r;
}

bool has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// The unique SMILES of a text, so that expectations can be written plainly.
std::string u(const std::string& smiles) { return usmiles(fromSmiles(smiles)); }

TEST(Tautomers, EnolFormsNeedTheCarbonMode) {
  struct Case {
    const char* smiles;
    unsigned flags;
    std::vector<const char*> present, absent;
  } cases[] = {
      // Acetylacetone: the enol moves a hydrogen off the sp3 CH2.
      {"CC(=O)CC(C)=O", 0, {"CC(=O)CC(C)=O", "CC(O)=CC(C)=O"}, {}},
      {"CC(=O)CC(C)=O", 1, {"CC(=O)CC(C)=O"}, {"CC(O)=CC(C)=O"}},
      // Hydrogen moves between heteroatoms in both modes.
      {"CC(=O)NC", 1, {"CC(=O)NC", "CC(O)=NC"}, {}},
      {"Oc1ccccn1", 1, {"Oc1ccccn1", "O=C1NC=CC=C1"}, {}},
  };
  for (const Case& c : cases) {
    Result r = enumerate(c.smiles, c.flags);
    EXPECT_TRUE(r.complete) << c.smiles;
    for (const char* p : c.present) EXPECT_TRUE(has(r.smiles, u(p))) << c.smiles << " " << p;
    for (const char* p : c.absent) EXPECT_FALSE(has(r.smiles, u(p))) << c.smiles << " " << p;
    std::vector<std::string> sorted = r.smiles;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
        << c.smiles << ": a tautomer reported twice";
  }
  EXPECT_EQ(1u, enumerate("CC(=O)CC(C)=O", 1).smiles.size());
}

TEST(Tautomers, AmidesKeptWithAnExclusionList) {
  // With patterns given (bit 1 clear) the secondary amide's N-H and C=O are
  // no sites; without patterns bit 1 is forced and they move.
  Result kept = enumerate("CC(=O)NC", 0, {"[Cl]"});
  EXPECT_EQ(std::vector<std::string>{u("CC(=O)NC")}, kept.smiles);
  EXPECT_EQ(0, kept.excluded);
  Result moved = enumerate("CC(=O)NC", 0);
  EXPECT_TRUE(has(moved.smiles, u("CC(O)=NC")));
  // Bit 1 given with patterns: amides move and nothing is filtered.
  Result unfiltered = enumerate("CC(=O)NC", 2, {"C=N"});
  EXPECT_TRUE(has(unfiltered.smiles, u("CC(O)=NC")));
  EXPECT_EQ(0, unfiltered.excluded);
}

TEST(Tautomers, WithoutSitesOnlyTheInput) {
  for (const char* s : {"CCC", "c1ccccc1", "CC(C)(C)Cl"}) {
    Result r = enumerate(s, 0);
    EXPECT_EQ(std::vector<std::string>{u(s)}, r.smiles) << s;
    EXPECT_EQ(1, r.input->atomMaps.size()) << s;
  }
}

TEST(Tautomers, TheInputKeepsItsPlaceInTheOrder) {
  // The two forms of 2-pyridone come out in one order whichever is given,
  // and the given one is not appended again at the end.
  Result a = enumerate("Oc1ccccn1", 0);
  Result b = enumerate("O=c1cccc[nH]1", 0);
  ASSERT_EQ(2u, a.smiles.size());
  EXPECT_EQ(a.smiles, b.smiles);
  // Acetylacetone: the diketone, made by a placement, once, and its enol;
  // no allene diol (its CH2 cannot carry two double bonds).
  Result keto = enumerate("CC(=O)CC(C)=O", 0);
  EXPECT_EQ(keto.smiles.size(), 2u);
  EXPECT_EQ(std::count(keto.smiles.begin(), keto.smiles.end(), u("CC(=O)CC(C)=O")), 1);
  EXPECT_TRUE(has(keto.smiles, u("CC(O)=CC(C)=O")));
  EXPECT_FALSE(has(keto.smiles, u("CC(O)=C=C(C)O")));
}

TEST(Tautomers, ExcludedCountCountsRepeats) {
  // Both enols of acetylacetone (one SMILES, met twice) carry a C=C: two
  // rejections, the diketone alone is left.
  Result r = enumerate("CC(=O)CC(C)=O", 0, {"C=C"});
  EXPECT_EQ(std::vector<std::string>{u("CC(=O)CC(C)=O")}, r.smiles);
  EXPECT_EQ(2, r.excluded);
}

TEST(Tautomers, HydrogenCountNeverChanges) {
  // Placements that pass the valence test but lose hydrogens (a nitroso
  // from an oxime or a hydroxamic acid) are dropped.
  struct Case {
    const char* smiles;
    const char* dropped;
  } cases[] = {{"CCCC=NO", "CCC=CN=O"}, {"CC(=O)NO", "CC(=O)N=O"}};
  for (const Case& c : cases) {
    Result r = enumerate(c.smiles, 0);
    EXPECT_FALSE(has(r.smiles, u(c.dropped))) << c.smiles;
    for (const std::string& s : r.smiles) EXPECT_EQ(r.input->H(), fromSmiles(s)->H()) << s;
  }
  // The same over a set of real structures.
  std::vector<std::string> set = readSmilesColumn(kFirst5K);
  ASSERT_GT(set.size(), 300u) << "rdkit-data";
  for (size_t i = 0; i < 300; ++i) {
    Chemical c(KivString(set[i].c_str()), nullptr);
    if (c.isNull()) continue;
    GVector<Chemical> out;
    c->enumerateTautomers(0, &out, GVector<Chemical>(), nullptr, nullptr);
    for (int k = 0; k < out.size(); ++k) ASSERT_EQ(c->H(), out[k]->H()) << set[i];
  }
}

TEST(Tautomers, BondOrdersAndHydrogenMaxima) {
  Chemical c = fromSmiles("CC(=O)CC(C)=O");
  GVector<Chemical> out;
  NumVector<int> maxH;
  ASSERT_TRUE(c->enumerateTautomers(0, &out, GVector<Chemical>(), nullptr, &maxH));
  ASSERT_EQ(c->nAtoms(), maxH.size());
  for (int k = 0; k < out.size(); ++k) {
    const GVector<int>& v = c->atomMaps[k];
    ASSERT_EQ(c->nBonds(), v.size());
    for (int b = 0; b < c->nBonds(); ++b) {
      // Methyl bonds are neither tautomeric nor in rings: 0; the others
      // carry the result's bond type.
      bool tauto = (c->bond(b).flags & BO_TAUTOMERIC) != 0;
      EXPECT_EQ(tauto ? out[k]->bond(b).type : 0, v[b]) << k << " " << b;
    }
  }
  // Atoms 2 and 6 are the oxygens, 3 the CH2, 0 a methyl. The enol with
  // the hydrogen on 6 is the one on 2 again (one SMILES, kept once).
  EXPECT_EQ(1, maxH[2]);
  EXPECT_EQ(0, maxH[6]);
  EXPECT_EQ(2, maxH[3]);
  EXPECT_EQ(3, maxH[0]);
  // Working marks are gone; the tautomeric bonds stay marked.
  for (int i = 0; i < c->nAtoms(); ++i) EXPECT_EQ(0u, c->atom(i).flags & 0x7b0u) << i;
  EXPECT_EQ(0u, c->bond(0).flags & BO_TAUTOMERIC);
  EXPECT_NE(0u, c->bond(1).flags & BO_TAUTOMERIC);
}

TEST(Tautomers, TooManyPlacementsCutTheList) {
  // Nine carbonyl carbons of three neighbours each: 4^9 placements.
  std::string s = "C";
  for (int i = 0; i < 9; ++i) s += "C(=O)C";
  Result r = enumerate(s, 0);
  EXPECT_FALSE(r.complete);
  EXPECT_TRUE(has(r.smiles, u(s)));
  // Below the limit the same kind of chain is complete.
  EXPECT_TRUE(enumerate("CC(=O)CC(=O)CC(=O)C", 0).complete);
}

}  // namespace tautomers_test
