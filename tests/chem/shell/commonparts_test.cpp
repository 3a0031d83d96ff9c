// Tests of the common parts of chemical arrays: identical members, a
// member inside another with its attachment points turned into numbered
// R-group atoms (added, or in heavy mode the end atom itself), nothing in
// common, and null members.
#include <gtest/gtest.h>

#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "chem/shell/saltnorm.h"

namespace commonparts_test {

struct Counts {
  int atoms = 0, rGroups = 0, highest = 0;
};

Counts countsOf(const Chemical& c) {
  Counts k;
  if (c.isNull()) return k;
  k.atoms = c->nAtoms();
  for (int i = 0; i < c->nAtoms(); i++) {
    const int e = c->atom(i).common.element;
    if (e >= EL_R1 && e <= EL_R19) k.rGroups++, k.highest = e - EL_R1 + 1;
  }
  return k;
}

TEST(CommonParts, PartsAndTheirRGroups) {
  struct Case {
    const char* first;
    const char* second;
    int mode;
    int parts;
    int atoms, rGroups;  // of the first part
  } cases[] = {
      {"Oc1ccccc1", "Oc1ccccc1", 0, 1, 7, 0},   // identical: the first, no R-groups
      {"c1ccccc1", "Cc1ccccc1", 0, 1, 7, 1},    // benzene inside toluene: one R1
      {"c1ccccc1", "Cc1ccc(C)cc1", 0, 1, 8, 2}, // two attachments: R1 and R2
      {"Cc1ccccc1", "c1ccccc1", 0, 1, 7, 1},    // either order
      {"Oc1ccccc1", "COc1ccccc1", 0, 1, 8, 1},  // the oxygen gets an R1 bonded to it
      {"Oc1ccccc1", "COc1ccccc1", 2, 1, 7, 1},  // heavy: the end oxygen becomes R1
      {"O=O", "N#N", 0, 1, 0, 0},               // nothing in common: one null part
  };
  for (const Case& c : cases) {
    Chemical a(KivString(c.first), nullptr), b(KivString(c.second), nullptr);
    ASSERT_FALSE(a.isNull() || b.isNull()) << c.first << " " << c.second;
    ChemicalData* items[2] = {a.data(), b.data()};
    GVector<Chemical> parts = ChemContainer<ChemicalData*>::MCS(items, 2, c.mode, 3, 10);
    ASSERT_EQ(parts.size(), c.parts) << c.first << " " << c.second;
    const Counts k = countsOf(parts[0]);
    EXPECT_EQ(k.atoms, c.atoms) << c.first << " " << c.second << " mode " << c.mode;
    EXPECT_EQ(k.rGroups, c.rGroups) << c.first << " " << c.second << " mode " << c.mode;
    EXPECT_EQ(k.highest, c.rGroups) << "R-groups are numbered from R1";
  }
}

// A null first member gives one null part; a null later member no parts.
TEST(CommonParts, NullMembers) {
  Chemical a(KivString("c1ccccc1"), nullptr);
  ChemicalData* firstNull[2] = {nullptr, a.data()};
  GVector<Chemical> p = ChemContainer<ChemicalData*>::MCS(firstNull, 2, 0, 3, 10);
  ASSERT_EQ(p.size(), 1);
  EXPECT_TRUE(p[0].isNull());
  ChemicalData* laterNull[2] = {a.data(), nullptr};
  EXPECT_EQ(ChemContainer<ChemicalData*>::MCS(laterNull, 2, 0, 3, 10).size(), 0);
  EXPECT_EQ(ChemContainer<ChemicalData*>::MCS(nullptr, 0, 0, 3, 10).size(), 1);
}

}  // namespace commonparts_test
