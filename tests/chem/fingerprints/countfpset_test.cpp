// Tests of the count pattern sets: per-chemical counts equal the
// definition's own fp, the unknown-fragment maps gain one map per
// chemical, stored path-count definitions (with hostile lengths) and the
// per-atom sets over selected atoms only.
#include "chem/fingerprints/countfpset.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/values/kivmap.h"
#include "chem/fingerprints/defaultfps.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/model/chemdata.h"

namespace countfpset_test {

Chemical smiles(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

// Reference result for the tests: the definition writes into a zeroed buffer of nbits() floats. A
// focus of -1 stands for the whole chemical, an atom index for that atom alone. A map hung on
// def.unknownFragments beforehand is filled as a side effect.
std::vector<float> direct(S_FP_STAT& def, ChemicalData* c, int focus) {
  std::vector<float> v(def.nbits(), 0.0f);
  def.fp(c, v.data(), nullptr, focus, 0, 0);
  return v;
}

std::vector<float> asVector(const NumVector<float>& v) { return std::vector<float>(v.begin(), v.end()); }

// Owns the chemicals and lists raw pointers to them: chems is valid only while keep lives, so a
// Lists must outlast each init and direct call that uses it.
struct Lists {
  std::vector<Chemical> keep;
  GVector<ChemicalData*> chems;
  explicit Lists(std::initializer_list<const char*> texts) {
    for (const char* t : texts) {
      keep.push_back(smiles(t));
      chems.append(keep.back().data());
    }
  }
};

GVector<int> indexList(std::initializer_list<int> v) {
  GVector<int> g;
  for (int k : v) g.append(k);
  return g;
}

TEST(CountFpSet, CountsPerChemicalInListOrder) {
  Lists l{"CCO", "c1ccccc1N", "CC(=O)O"};
  S_FP_STAT def(64, 1, 3, "cd", "bt", "", FP_HASHED);
  // An index past the list is a missing chemical: zeros.
  CountChemFP_PS s(3);
  // Vector k belongs to the chemical at index k of the index list, not to list position k: {2, 0,
  // 7} puts CC(=O)O first and CCO second, and 7 lies past the three chemicals.
  ASSERT_EQ(s.init(&def, l.chems, indexList({2, 0, 7}), nullptr), 1);
  EXPECT_EQ(asVector((*s.getVector(0))), direct(def, l.chems[2], -1));
  EXPECT_EQ(asVector((*s.getVector(1))), direct(def, l.chems[0], -1));
  EXPECT_EQ(asVector((*s.getVector(2))), std::vector<float>(64, 0.0f));
  // Without a non-zero total, the comparisons above would also pass if both sides were all zeros.
  float total = 0;
  for (float x : asVector((*s.getVector(0)))) total += x;
  EXPECT_GT(total, 0.0f);
}

TEST(CountFpSet, UnknownFragmentMapsGainOnePerChemical) {
  Lists l{"CCO", "CCN", "c1ccccc1", "CC", "O"};
  // No dictionary yet: every fragment is unknown.
  S_FP_STAT def(64, 1, 3, "cd", "bt", "", 0);
  GVector<S_FP_UNKNOWN> maps;
  // Three empty maps are there beforehand, so init has to append after them: 3 + 5 = 8, with
  // chemical k at maps[3 + k].
  for (int i = 0; i < 3; ++i) maps.append(S_FP_UNKNOWN());
  CountChemFP_PS s(5);
  ASSERT_EQ(s.init(&def, l.chems, indexList({0, 1, 2, 3, 4}), &maps), 1);
  EXPECT_EQ(def.unknownFragments, nullptr);
  ASSERT_EQ(maps.size(), 8);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(maps[i].count(), 0);
  for (int k = 0; k < 5; ++k) {
    S_FP_UNKNOWN own;
    // The map is local to one pass of the loop, so the pointer is cleared again before it goes out
    // of scope.
    def.unknownFragments = &own;
    direct(def, l.chems[k], -1);
    def.unknownFragments = nullptr;
    EXPECT_GT(maps[3 + k].count(), 0) << k;
    EXPECT_EQ(maps[3 + k].count(), own.count()) << k;
    EXPECT_EQ(asVector((*s.getVector(k))), std::vector<float>(64, 0.0f)) << k;
  }
}

TEST(CountFpSet, StoredPathCountDefinitions) {
  Lists l{"CC(C)Cc1ccccc1O"};
  // With FP_PATH_COUNTS the vector length comes from collisions, not from the 64 bits: 32 gives 32
  // floats, while 0, -5 and 1 << 30 give empty vectors and init still returns 1.
  S_FP_STAT def(64, 1, 3, "cd", "bt", "", FP_HASHED | FP_PATH_COUNTS);
  def.minLen = 1;
  def.maxLen = 4;
  def.kind = 1;
  struct Case {
    int collisions;
    int length;
  };
  // Lengths from stored forms: a hostile one is not sized.
  for (Case t : {Case{32, 32}, Case{0, 0}, Case{-5, 0}, Case{1 << 30, 0}}) {
    def.collisions = t.collisions;
    CountChemFP_PS s(1);
    ASSERT_EQ(s.init(&def, l.chems, indexList({0}), nullptr), 1);
    ASSERT_EQ((*s.getVector(0)).size(), t.length) << t.collisions;
    if (!t.length) continue;
    std::vector<int> counts(t.length);
    // The arguments repeat the minLen, maxLen, collisions and kind set on the definition, so both
    // sides count the same paths.
    chemical_frag_fp(l.chems[0], counts.data(), 1, 4, t.length, 1);
    EXPECT_EQ(asVector((*s.getVector(0))), std::vector<float>(counts.begin(), counts.end()));
  }
}

TEST(CountFpSet, OneVectorPerSelectedAtom) {
  Lists l{"CCO", "CC", "OCCN"};
  // Selects two atoms of CCO, none of CC and one of OCCN: 2 + 0 + 1 = 3 patterns, the size the set
  // is built with.
  l.chems[0]->atom(0).flags |= kFpSelectedAtom;
  l.chems[0]->atom(2).flags |= kFpSelectedAtom;
  l.chems[2]->atom(3).flags |= kFpSelectedAtom;
  S_FP_STAT def(64, 1, 3, "cd", "bt", "", FP_HASHED);
  GVector<int> all = indexList({0, 1, 2});
  // The chemical without a selected atom adds no pattern.
  ASSERT_EQ(CountAtomChemFP_PS::countSelected(l.chems, all), 3);
  CountAtomChemFP_PS s(3);
  ASSERT_EQ(s.init(&def, l.chems, all), 1);
  // Patterns follow the chemical order, then the atom order, so pattern 2 comes from chemical 2,
  // atom 3.
  EXPECT_EQ(asVector((*s.getVector(0))), direct(def, l.chems[0], 0));
  EXPECT_EQ(asVector((*s.getVector(1))), direct(def, l.chems[0], 2));
  EXPECT_EQ(asVector((*s.getVector(2))), direct(def, l.chems[2], 3));
  // The two end atoms of CCO must differ from each other and from the whole chemical, which shows
  // that the focus takes effect.
  EXPECT_NE(asVector((*s.getVector(0))), asVector((*s.getVector(1))));
  EXPECT_NE(asVector((*s.getVector(0))), direct(def, l.chems[0], -1));
}

// Count sets keep the generic dissimilarity: the squared Euclidean
// distance, row by row as pair by pair.
TEST(CountFpSet, DissIsSquaredDistance) {
  CountAtomChemFP_PS s(3);
  s.refVector(0) = NumVector<float>(3, 1.0f);
  s.refVector(1) = NumVector<float>(3, 3.0f);
  s.refVector(2) = NumVector<float>(3, 0.5f);
  EXPECT_DOUBLE_EQ(s.diss(0, 1), 12.0);  // 3 * 2^2
  EXPECT_DOUBLE_EQ(s.diss(1, 2), 18.75);  // 3 * 2.5^2
  double row[3] = {-1, -1, -1};
  // Fills columns 1 and 2 at their own indexes, so row[0] keeps its -1; the last value is 3 *
  // 0.5^2 = 0.75.
  s.fillDissRow(0, row, 1, 2);
  EXPECT_EQ(row[0], -1.0);
  EXPECT_DOUBLE_EQ(row[1], 12.0);
  EXPECT_DOUBLE_EQ(row[2], 0.75);
}

}  // namespace countfpset_test
