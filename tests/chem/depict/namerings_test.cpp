// Tests of the ring systems for naming: no rings, single rings, spiro and
// fused or bridged pairs, three-ring systems whose kind follows the merge
// order, larger systems, the lowest ring naming each system, and the size
// limit.
#include "chem/depict/namerings.h"

#include <gtest/gtest.h>

#include <string>

#include "chem/model/chemdata.h"

namespace namerings_test {

Chemical smiles(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

// The kinds of the systems, in order, as digits.
std::string kinds(const char* text, int maxAtoms = -1) {
  Chemical c = smiles(text);
  S_RING_SYSTEM_INFO info;
  get_ring_system_info(c.data(), info, maxAtoms);
  EXPECT_EQ(info.atoms.size(), info.kinds.size()) << text;
  EXPECT_EQ(info.rings.size(), info.kinds.size()) << text;
  std::string s;
  for (int i = 0; i < info.kinds.size(); ++i) s += char('0' + info.kinds[i]);
  return s;
}

TEST(NameRings, KindsOfSystems) {
  struct {
    const char* smiles;
    const char* kinds;
    const char* what;
  } const cases[] = {
      {"CCCC", "", "no rings"},
      {"C1CCCCC1", "1", "cyclohexane"},
      {"c1ccccc1-c1ccccc1", "11", "biphenyl"},
      {"C1CCC2(C1)CCCCC2", "2", "spiro[4.5]decane"},
      {"c1ccc2ccccc2c1", "3", "naphthalene"},
      {"C1CC2CCC1C2", "3", "bicyclo[2.2.1]heptane"},
      {"c1ccc2cc3ccccc3cc2c1", "4", "anthracene"},
      {"c1ccc2c(c1)ccc1ccccc12", "4", "phenanthrene"},
      {"C1CCCC2(CC1)CCc1ccccc1C2", "4", "cycloheptane spiro on tetralin: the fused pair merges first"},
      {"C1CC11CCc2ccccc2C1", "5", "cyclopropane spiro on tetralin: the spiro pair merges first"},
      {"C1CCC2(C1)CCC1(CC2)CCCC1", "5", "three rings spiro in a row"},
      {"C12C3C4C1C5C2C3C45", "5", "cubane"},
      {"C1CC1CC1CCC1", "11", "two rings on a chain"},
  };
  for (const auto& k : cases) EXPECT_EQ(kinds(k.smiles), k.kinds) << k.what;
}

TEST(NameRings, SystemAtomsAndLowestRing) {
  Chemical c = smiles("C1CC1CCc1ccc2ccccc2c1");
  S_RING_SYSTEM_INFO info;
  get_ring_system_info(c.data(), info, -1);
  ASSERT_EQ(info.kinds.size(), 2);
  int n = c->nAtoms();
  for (int s = 0; s < 2; ++s) {
    ASSERT_EQ(info.rings[s].size(), 1);
    int r = info.rings[s][0];
    ASSERT_GE(r, 0);
    ASSERT_LT(r, c->rings.size());
    // The named ring lies in its system and no lower ring does elsewhere.
    EXPECT_TRUE(info.atoms[s].isSuperSetOf(c->ringMask(r))) << s;
    for (int q = 0; q < r; ++q) EXPECT_FALSE(info.atoms[s].isSuperSetOf(c->ringMask(q))) << s;
    EXPECT_EQ(info.atoms[s].size(), n);
  }
  int weights = info.atoms[0].weight() + info.atoms[1].weight();
  EXPECT_EQ(weights, 3 + 10);
}

// The merge as first told: restart from the top pair after every merge.
std::string naiveKinds(ChemicalData* c) {
  GVector<KivBitSet> atoms;
  GVector<int> kind;
  for (int r = 0; r < c->rings.size(); ++r) {
    atoms.append(c->ringMask(r));
    kind.append(1);
  }
  for (bool merged = true; merged;) {
    merged = false;
    for (int i = 0; i < atoms.size() && !merged; ++i)
      for (int k = i + 1; k < atoms.size() && !merged; ++k) {
        int h = (atoms[i] & atoms[k]).weight();
        if (!h) continue;
        int a = kind[i], b = kind[k];
        int m = a == 1 ? (b == 1 ? (h == 1 ? 2 : 3) : b == 3 ? 4 : 5) : (a == 3 && b == 1 ? 4 : 5);
        atoms.setAt(i, atoms[i] | atoms[k]);
        kind.setAt(i, m);
        atoms.remove(k, 1);
        kind.remove(k, 1);
        merged = true;
      }
  }
  std::string s;
  for (int i = 0; i < kind.size(); ++i) s += char('0' + kind[i]);
  return s;
}

TEST(NameRings, MergeOrderAsARestartedScan) {
  const char* const cases[] = {
      "C1CC2CC3CC1CC(C2)C3",                            // adamantane
      "CC12CCC3C(CCC4CC(=O)CCC34C)C1CCC2O",             // a steroid
      "C1CC11CCC2(CC1)CCC1(CC2)CC1",                    // spiro chain
      "c1ccc2c(c1)ccc1c2ccc2ccccc21",                   // chrysene-like
      "C1CC1C1CC1.C1CC2(C1)CC1(C2)CC1",                 // separate systems
      "C12C3C4C1C5C2C3C45",                             // cubane
      "C1CC2C3CCC4CCC(C1)C2C34",                        // a cage
      "c1cc2ccc3cccc4ccc(c1)c2c34",                     // pyrene
      "C1CCC2(CC1)CC1(CCCCC1)CC1(C2)CCCC1",             // three spiro rings on one
  };
  for (const char* text : cases) {
    Chemical c = smiles(text);
    EXPECT_EQ(kinds(text), naiveKinds(c.data())) << text;
  }
}

// A chain of n five-membered rings, each spiro-joined to the next.
std::string spiroChain(int n) {
  std::string s = "C2CC";
  for (int i = 2; i <= n; ++i) {
    int open = i % 2 + 1, close = (i - 1) % 2 + 1;
    s += "C" + std::to_string(open) + "(C" + std::to_string(close) + ")CC";
  }
  return s + "C" + std::to_string(n % 2 + 1);
}

TEST(NameRings, LargeChemicals) {
  std::string spiro = spiroChain(150);  // about 600 atoms, one system
  Chemical c = smiles(spiro.c_str());
  ASSERT_EQ(c->rings.size(), 150);
  EXPECT_EQ(kinds(spiro.c_str()), "5");
  std::string rings;
  for (int i = 0; i < 100; ++i) rings += "C1CCCCC1";
  EXPECT_EQ(kinds(rings.c_str()), std::string(100, '1'));
}

TEST(NameRings, SizeLimitLeavesLargerRingsOut) {
  EXPECT_EQ(kinds("C1Cc2ccccc2C1", 5), "1");   // indane: the benzene ring left out
  EXPECT_EQ(kinds("C1Cc2ccccc2C1", -1), "3");
  EXPECT_EQ(kinds("c1ccccc1", 5), "");
}

TEST(NameRings, NullChemicalLeavesInfoEmpty) {
  S_RING_SYSTEM_INFO info;
  get_ring_system_info(nullptr, info, -1);
  EXPECT_EQ(info.kinds.size(), 0);
  Chemical empty = smiles("");
  get_ring_system_info(empty.data(), info, -1);
  EXPECT_EQ(info.atoms.size(), 0);
}

}  // namespace namerings_test
