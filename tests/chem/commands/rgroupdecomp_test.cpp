// Tests of the R-group decomposition: substituents filed by R number, an
// empty R position as a hydrogen piece, the placeholder for an R number
// with nothing there, a drawn degree that refuses a match, a piece fused
// to the scaffold, single-list mode, and the use counters of the pointer
// instance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/shell/chemhandles.h"
#include "chem/shell/saltnorm.h"
#include "tests/chem/commands/floatingr1.h"

namespace rgroupdecomp_test {

Chemical smiles(const char* text) { return Chemical(chemical_from_smiles(text, nullptr, 0)); }

std::string uniqueOf(const ChemicalData* c) {
  if (!c) return "-";
  char* s = chemical_as_smiles(const_cast<ChemicalData*>(c), true, false);
  std::string r = s ? s : "";
  free(s);
  int apo = 0;
  for (int i = 0; i < c->nAtoms(); i++) apo += (c->atom(i).flags & AT_APO) ? 1 : 0;
  return r + (apo ? "@" + std::to_string(apo) : "");
}

std::string uniqueOf(const char* text) { return uniqueOf(smiles(text).data()); }

// The lists as "R1: a b | R2: c" with each piece's unique SMILES and "@n"
// for its attachment points.
const ChemicalData* dataOf(const Chemical& c) { return c.data(); }
const ChemicalData* dataOf(const ChemicalData* c) { return c; }

template <class T>
std::string lists(const GVector<GVector<T>>& result) {
  std::string s;
  for (int r = 0; r < result.size(); r++) {
    s += (r ? " | R" : "R") + std::to_string(r + 1) + ":";
    for (int k = 0; k < result[r].size(); k++) s += " " + uniqueOf(dataOf(result[r][k]));
  }
  return s;
}

struct Decomp {
  int count = 0;
  std::string lists;
};

Decomp decompose(const char* scaffold, const char* compound, int flags = 2) {
  Chemical s = smiles(scaffold);
  Chemical c = smiles(compound);
  EXPECT_FALSE(s.isNull()) << scaffold;
  EXPECT_FALSE(c.isNull()) << compound;
  GVector<GVector<Chemical>> result;
  Decomp d;
  d.count = ChemContainer<Chemical>::findRgoups(s.data(), &c, 1, result, flags, nullptr);
  d.lists = lists(result);
  return d;
}

TEST(RGroupDecompTest, SubstituentsAreFiledByRNumber) {
  struct Case {
    const char* scaffold;
    const char* compound;
    int count;
    std::string lists;
  };
  // The writer shows an attachment point as "*" on its atom.
  const Case cases[] = {
      {"[R1]c1ccc([R2])cc1", "Clc1ccc(C)cc1", 1, "R1: [Cl*]@1 | R2: [C*]@1"},
      // An empty R position gives an explicit hydrogen piece.
      {"[R1]c1cccc([R2])c1", "Clc1ccccc1", 1, "R1: [Cl*]@1 | R2: [H*]@1"},
      // A substituent where the scaffold allows none: no match.
      {"[R1]c1ccccc1", "Clc1ccccc1C", 0, "R1:"},
      // A piece fused to the scaffold is found but not cut.
      {"[R1]C1CCCCC1[R2]", "C1CCC2CCCC2C1", 1, "R1: | R2:"},
  };
  for (const Case& c : cases) {
    Decomp d = decompose(c.scaffold, c.compound);
    EXPECT_EQ(d.count, c.count) << c.scaffold << " " << c.compound;
    EXPECT_EQ(d.lists, c.lists) << c.scaffold << " " << c.compound;
  }
}

TEST(RGroupDecompTest, ScaffoldWithoutRAtomsLeavesTheResult) {
  Chemical s = smiles("c1ccccc1");
  Chemical c = smiles("Clc1ccccc1");
  GVector<GVector<Chemical>> result(3);
  EXPECT_EQ(ChemContainer<Chemical>::findRgoups(s.data(), &c, 1, result, 2, nullptr), 0);
  EXPECT_EQ(result.size(), 3);
}

TEST(RGroupDecompTest, SingleListPutsEveryPieceUnderR1) {
  Decomp d = decompose("[R1]c1ccc([R2])cc1", "CCc1ccc(OC)cc1", 18);
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.lists, "R1: C[C*]@1 C[O*]@1 | R2:");
  // One-atom pieces are lost: atoms left without bonds are removed.
  d = decompose("[R1]c1ccc([R2])cc1", "Clc1ccc(C)cc1", 18);
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.lists, "R1: | R2:");
}

TEST(RGroupDecompTest, PointerInstanceListsEachPieceOnceWithItsCount) {
  Chemical s = smiles("[R1]c1ccc([R2])cc1");
  Chemical a = smiles("Clc1ccc(C)cc1"), b = smiles("Clc1ccc(CC)cc1"), c = smiles("Clc1ccccc1");
  ChemicalData* items[] = {a.data(), nullptr, b.data(), c.data()};
  GVector<GVector<ChemicalData*>> result;
  std::string progress;
  int n = ChemContainer<ChemicalData*>::findRgoups(s.data(), items, 4, result, 2, nullptr);
  EXPECT_EQ(n, 3);
  ASSERT_EQ(result.size(), 2);
  ASSERT_EQ(result[0].size(), 1);
  EXPECT_EQ(result[0][0]->extra, 3);
  std::string r2;
  for (int k = 0; k < result[1].size(); k++) r2 += uniqueOf(result[1][k]) + "=" + std::to_string(result[1][k]->extra) + " ";
  EXPECT_EQ(r2, "[C*]@1=1 C[C*]@1=1 [H*]@1=1 ");
  for (int r = 0; r < result.size(); r++)
    for (int k = 0; k < result[r].size(); k++) free_chemical(result[r][k]);
}


TEST(RGroupDecompTest, FloatingLabelTakesEverySubstituentOfItsRing) {
  Chemical s;
  ASSERT_TRUE(s.fromMol(KivString(floatingr1::kFloatingR1), nullptr));
  Chemical c = smiles("Cc1ccc(C)cc1");
  GVector<GVector<Chemical>> handles;
  EXPECT_EQ(ChemContainer<Chemical>::findRgoups(s.data(), &c, 1, handles, 2, nullptr), 1);
  EXPECT_EQ(lists(handles), "R1: [C*]@1 [C*]@1");
  ChemicalData* items[] = {c.data()};
  GVector<GVector<ChemicalData*>> pointers;
  ChemContainer<ChemicalData*>::findRgoups(s.data(), items, 1, pointers, 2, nullptr);
  ASSERT_EQ(pointers.size(), 1);
  ASSERT_EQ(pointers[0].size(), 1);
  EXPECT_EQ(pointers[0][0]->extra, 2);
  free_chemical(pointers[0][0]);
}

std::string progressSaid;
int stopAtSecondDot(const char* text, int n) {
  progressSaid += std::string(text) + std::to_string(n) + ";";
  return std::string(text) == "." && n == 1;
}

TEST(RGroupDecompTest, ProgressStopKeepsWhatWasFound) {
  Chemical s = smiles("[R1]c1ccccc1");
  std::vector<Chemical> held;
  std::vector<ChemicalData*> items;
  for (int i = 0; i < 45; i++) {
    held.push_back(smiles(i < 20 ? "Clc1ccccc1" : "Brc1ccccc1"));
    items.push_back(held.back().data());
  }
  GVector<GVector<ChemicalData*>> result;
  progressSaid.clear();
  int n = ChemContainer<ChemicalData*>::findRgoups(s.data(), items.data(), 45, result, 2, stopAtSecondDot);
  EXPECT_EQ(n, 20);
  EXPECT_EQ(progressSaid, "Finding R-gropus 2;.0;.1;Done\n-1;");
  ASSERT_EQ(result.size(), 1);
  ASSERT_EQ(result[0].size(), 1);
  EXPECT_EQ(uniqueOf(result[0][0]), "[Cl*]@1");
  EXPECT_EQ(result[0][0]->extra, 20);
  free_chemical(result[0][0]);
}

}  // namespace rgroupdecomp_test
