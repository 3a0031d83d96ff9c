// Tests of the Kekule conversion: the alternating bonds of benzene and the
// start rules, fused rings, pyrrole, pyridine and 2-pyridone with its
// clean-up, the valence in use and the amide-type nitrogen, rings that are
// not converted, and the unconfirmed imidazole given without hydrogen.
#include "chem/model/aromaticity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "chem/smiles/smartsparser.h"
#include "tests/chem/model/chemfixture.h"

namespace kekule_test {

// Rings and aromaticity perceived, then converted when perception reports
// rings of type-4 bonds, as the pipeline does.
void convert(ChemicalData* c) {
  S_BO** m = c->calc_bomt();
  c->findSSSR(m);
  int count = 0;
  c->findAromaticRings(count, m);
  if (count > 0) c->aromatic2Kekule(m);
  free(m);
}

Chemical converted(const char* smiles) {
  SmartsParser p{KivString(smiles), true};
  Chemical c(p.parse(true));
  if (c.isNull()) return c;
  c->calcConnectivity(0);
  convert(c.data());
  return c;
}

// The number of double bonds at each atom.
std::vector<int> doublesAt(const Chemical& c) {
  std::vector<int> n(c->nAtoms(), 0);
  for (int k = 0; k < c->nBonds(); ++k)
    if (c->bond(k).type == BT_DOUBLE) {
      ++n[c->bond(k).atomA];
      ++n[c->bond(k).atomB];
    }
  return n;
}

TEST(Kekule, BenzeneAlternatesFromTheLastAtomOfHighestDegree) {
  Chemical c = carbonRing(6, BT_AROMATIC);
  convert(c.data());
  // All degrees are 2: the start is the ring's last position.
  int expected[] = {1, 2, 1, 2, 1, 2};  // bonds 0-1 ... 4-5, 5-0
  for (int k = 0; k < 6; ++k) EXPECT_EQ(expected[k], c->bond(k).type) << k;
  for (int i = 0; i < 6; ++i) {
    uint32_t f = c->atom(i).flags;
    EXPECT_TRUE(f & AT_KEK_FIXED) << i;
    EXPECT_TRUE(f & AT_KEK_DONE) << i;
    EXPECT_FALSE(f & (AT_KEK_EXO | AT_KEK_TOUCHED)) << i;
    EXPECT_TRUE(f & AT_AROMATIC) << i;  // the marks stay
  }
  for (int k = 0; k < 6; ++k) EXPECT_TRUE(c->bond(k).flags & BO_AROMATIC) << k;
}

TEST(Kekule, EveryAtomGetsOneDoubleBond) {
  struct Case {
    const char* smiles;
    int doubles;
  } cases[] = {
      {"c1ccccc1", 3},
      {"c1ccncc1", 3},          // the pyridine nitrogen takes a double bond
      {"c1ccc2ccccc2c1", 5},    // the second ring agrees on the shared bond
      {"c1ccc2cc3ccccc3cc2c1", 7},
      {"c1ccc(cc1)-c1ccccc1", 6},
      {"Cc1ccccc1C(=O)O", 4},   // the carboxyl keeps its own C=O
      {"c1ccc[cH]c1", 3},       // a written hydrogen still leaves room for a double bond
      {"[cH]1[cH][cH][cH][cH][cH]1", 3},
      {"c1cc[nH+]cc1", 3},      // pyridinium
  };
  for (const Case& t : cases) {
    Chemical c = converted(t.smiles);
    ASSERT_FALSE(c.isNull()) << t.smiles;
    EXPECT_EQ(0, bondsOfType(c, BT_AROMATIC)) << t.smiles;
    EXPECT_EQ(t.doubles, bondsOfType(c, BT_DOUBLE)) << t.smiles;
    std::vector<int> d = doublesAt(c);
    for (int i = 0; i < c->nAtoms(); ++i)
      if (c->atom(i).flags & AT_AROMATIC) {
        EXPECT_EQ(1, d[i]) << t.smiles << " atom " << i;
      }
    for (int k = 0; k < c->nBonds(); ++k)
      EXPECT_FALSE(c->bond(k).flags & (BO_HALF_ORDER | BO_SMILES_ARO)) << t.smiles << k;
  }
}

TEST(Kekule, DonorsStartTheRingAndTakeNoDoubleBond) {
  struct Case {
    const char* smiles;
    int donor;
  } cases[] = {
      {"c1cc[nH]c1", 3}, {"Cn1cccc1", 1}, {"c1ccoc1", 3}, {"c1ccsc1", 3},
      {"c1ccc2[nH]ccc2c1", 4}, {"c1[nH]cnc1", 1},
  };
  for (const Case& t : cases) {
    Chemical c = converted(t.smiles);
    ASSERT_FALSE(c.isNull()) << t.smiles;
    EXPECT_EQ(0, bondsOfType(c, BT_AROMATIC)) << t.smiles;
    std::vector<int> d = doublesAt(c);
    EXPECT_EQ(0, d[t.donor]) << t.smiles;
    for (int i = 0; i < c->nAtoms(); ++i)
      if (i != t.donor && (c->atom(i).flags & AT_AROMATIC)) {
        EXPECT_EQ(1, d[i]) << t.smiles << i;
      }
    EXPECT_TRUE(c->atom(t.donor).flags & AT_KEK_DONE) << t.smiles;
  }
  // The start rules: a donor first, then a fixed atom, then a carbon with
  // an exocyclic double bond, then the last of highest degree.
  Chemical p = converted("c1cc[nH]c1");
  EXPECT_EQ(p->rings[0].size(), 5);
  int nAt = -1;
  for (int q = 0; q < 5; ++q)
    if (p->rings[0][q] == 3) nAt = q;
  for (int i = 0; i < p->nAtoms(); ++i) p->atom(i).flags &= ~AT_KEK_FIXED;
  EXPECT_EQ(nAt, p->a2k_startAtom(p->rings[0]));
}

TEST(Kekule, StartPositionRules) {
  // Positions in a ring listed 0..5 of a carbon ring, with marks set.
  Chemical c = carbonRing(6, BT_AROMATIC);
  c->findSSSR(nullptr);
  GVector<uint16_t> ring;
  for (int i = 0; i < 6; ++i) ring.append(uint16_t(i));
  EXPECT_EQ(5, c->a2k_startAtom(ring));           // all of degree 2
  EXPECT_EQ(0, c->a2k_startAtom(GVector<uint16_t>()));
  c->atom(3).flags |= AT_KEK_FIXED;
  c->atom(4).flags |= AT_KEK_FIXED;
  EXPECT_EQ(3, c->a2k_startAtom(ring));           // the first fixed atom
  c->atom(2).common.element = EL_O;
  EXPECT_EQ(2, c->a2k_startAtom(ring));           // a donor before a fixed atom
  c->atom(0).flags |= AT_ARO_DONOR;
  EXPECT_EQ(0, c->a2k_startAtom(ring));
}

TEST(Kekule, PyridoneIsConvertedAndLosesItsAromaticMarks) {
  Chemical c = converted("O=c1cccc[nH]1");
  ASSERT_FALSE(c.isNull());
  // Atoms: O0, C1 (carbonyl), C2..C5, N6.
  auto typeOf = [&](int a, int b) {
    for (int k = 0; k < c->nBonds(); ++k) {
      const S_BO& o = c->bond(k);
      if ((o.atomA == a && o.atomB == b) || (o.atomA == b && o.atomB == a)) return int(o.type);
    }
    return -1;
  };
  EXPECT_EQ(BT_DOUBLE, typeOf(0, 1));
  EXPECT_EQ(BT_SINGLE, typeOf(1, 2));
  EXPECT_EQ(BT_SINGLE, typeOf(1, 6));
  EXPECT_EQ(BT_SINGLE, typeOf(5, 6));
  EXPECT_EQ(BT_DOUBLE, typeOf(2, 3));
  EXPECT_EQ(BT_DOUBLE, typeOf(4, 5));
  for (int i = 1; i <= 6; ++i) {
    uint32_t f = c->atom(i).flags;
    EXPECT_TRUE(f & AT_KEK_EXO) << i;
    EXPECT_FALSE(f & (AT_KEK_DONE | AT_AROMATIC | AT_SMILES_AROMATIC)) << i;
  }
  for (int k = 0; k < c->nBonds(); ++k)
    EXPECT_FALSE(c->bond(k).flags & (BO_AROMATIC | BO_HALF_ORDER | BO_SMILES_ARO)) << k;
}

TEST(Kekule, RingsWithAnExocyclicCarbonyl) {
  // The N-substituted nitrogen (no hydrogen) takes no double bond: next to
  // the carbonyl carbon it is amide-like; elsewhere the second attempt
  // gives double bonds between carbons only. Every ring carbon ends with
  // one double bond (the carbonyl carbon its C=O), and the ring loses its
  // aromatic marks.
  struct Case {
    const char* smiles;
    int nitrogen;
  } cases[] = {
      {"O=c1cccc[nH]1", 6},
      {"Cn1ccccc1=O", 1},
      {"O=c1cnccn1C", 6},   // amide-like nitrogen
      {"O=c1cccnn1C", 6},
      {"O=c1ccn(C)cc1", 4},  // only the retry with carbon pairs succeeds
  };
  for (const Case& t : cases) {
    Chemical c = converted(t.smiles);
    ASSERT_FALSE(c.isNull()) << t.smiles;
    EXPECT_EQ(0, bondsOfType(c, BT_AROMATIC)) << t.smiles;
    std::vector<int> d = doublesAt(c);
    EXPECT_EQ(0, d[t.nitrogen]) << t.smiles;
    for (int i = 0; i < c->nAtoms(); ++i) {
      const S_KIV_AT& a = c->atom(i);
      if (a.element() == EL_C && a.ringSizes) {
        EXPECT_EQ(1, d[i]) << t.smiles << " atom " << i;
      }
      EXPECT_FALSE(a.flags & AT_AROMATIC) << t.smiles << " atom " << i;
    }
  }
}

TEST(Kekule, FusedRingWithAnExocyclicCarbonylKeepsTheBenzeneAromatic) {
  // 4-Quinolone: the pyridone ring loses its marks, the benzene ring and
  // the two fusion atoms keep theirs.
  Chemical c = converted("O=c1cc[nH]c2ccccc12");
  ASSERT_FALSE(c.isNull());
  EXPECT_EQ(0, bondsOfType(c, BT_AROMATIC));
  for (int i : {5, 6, 7, 8, 9, 10}) EXPECT_TRUE(c->atom(i).flags & AT_AROMATIC) << i;
  for (int i : {1, 2, 3, 4}) EXPECT_FALSE(c->atom(i).flags & AT_AROMATIC) << i;
  std::vector<int> d = doublesAt(c);
  for (int i : {1, 2, 3, 5, 6, 7, 8, 9, 10}) EXPECT_EQ(1, d[i]) << i;
  EXPECT_EQ(0, d[4]);  // the nitrogen
}

TEST(Kekule, RingsThatAreNotConverted) {
  // A boron in the ring: not among the elements converted.
  Chemical b = chemFrom({EL_C, EL_C, 5, EL_C, EL_C, EL_C},
                        {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 0, 4}});
  b->findSSSR(nullptr);
  for (int i = 0; i < 6; ++i) b->atom(i).flags |= AT_SMILES_AROMATIC;
  b->aromatic2Kekule(nullptr);
  EXPECT_EQ(6, bondsOfType(b, BT_AROMATIC));
  // No type-4 bond: nothing to do, bonds untouched.
  Chemical k = carbonRing(6);
  k->findSSSR(nullptr);
  for (int i = 0; i < 6; ++i) k->atom(i).flags |= AT_AROMATIC;
  k->aromatic2Kekule(nullptr);
  EXPECT_EQ(6, bondsOfType(k, BT_SINGLE));
  EXPECT_FALSE(k->atom(0).flags & (AT_KEK_DONE | AT_KEK_FIXED));
  // A ring whose degree sum reaches 100 scores 0 and is never chosen: a
  // 50-ring of aromatic bonds.
  Chemical big = carbonRing(50, BT_AROMATIC);
  big->findSSSR(nullptr);
  ASSERT_EQ(1, big->rings.size());
  for (int i = 0; i < 50; ++i) big->atom(i).flags |= AT_AROMATIC;
  big->aromatic2Kekule(nullptr);
  EXPECT_EQ(50, bondsOfType(big, BT_AROMATIC));
  // The same ring of 48 atoms is converted.
  Chemical smaller = carbonRing(48, BT_AROMATIC);
  smaller->findSSSR(nullptr);
  for (int i = 0; i < 48; ++i) smaller->atom(i).flags |= AT_AROMATIC;
  smaller->aromatic2Kekule(nullptr);
  EXPECT_EQ(24, bondsOfType(smaller, BT_DOUBLE));
}

TEST(Kekule, UnconfirmedImidazoleKeepsItsAromaticBonds) {
  // Without a hydrogen on either nitrogen the ring is not aromatic and
  // the greedy pass leaves a carbon without a double bond: the bonds stay
  // type 4 and keep smilesAroBond for the pipeline's undefined-tautomer
  // check. With the hydrogen given, the ring converts.
  Chemical c = converted("c1ncnc1");
  ASSERT_FALSE(c.isNull());
  EXPECT_EQ(5, bondsOfType(c, BT_AROMATIC));
  for (int k = 0; k < c->nBonds(); ++k) EXPECT_TRUE(c->bond(k).flags & BO_SMILES_ARO) << k;
  Chemical h = converted("c1[nH]cnc1");
  EXPECT_EQ(0, bondsOfType(h, BT_AROMATIC));
  EXPECT_EQ(2, bondsOfType(h, BT_DOUBLE));
}

TEST(Kekule, ValenceInUseAndAmideNitrogen) {
  // Acetamide-like ring fragment: N1 next to C2 bearing =O3.
  SmartsParser p{KivString("CNC(=O)C#C"), true};
  Chemical c(p.parse(true));
  ASSERT_FALSE(c.isNull());
  c->calcConnectivity(0);
  c->findSSSR(nullptr);
  S_BO** m = c->calc_bomt();
  int n = c->nAtoms();
  EXPECT_EQ(4, pat_conn(c.data(), &c->atom(2), m, n, true, true));   // 1 + 2 + 1
  EXPECT_EQ(0, pat_conn(c.data(), &c->atom(2), m, n, true, false));  // no ring bonds
  EXPECT_EQ(3, pat_conn(c.data(), &c->atom(5), nullptr, n, true, true));
  EXPECT_TRUE(check_sp2_nitrogen(&c->atom(1), BT_DOUBLE));
  EXPECT_TRUE(check_sp2_nitrogen(&c->atom(1), 0));
  EXPECT_FALSE(check_sp2_nitrogen(&c->atom(1), BT_SINGLE));
  EXPECT_FALSE(check_sp2_nitrogen(&c->atom(2), BT_DOUBLE));  // not a nitrogen
  free(m);
  // Aromatic bonds count 1 or 100; the recorded hydrogens are added.
  Chemical r = carbonRing(6, BT_AROMATIC);
  r->findSSSR(nullptr);
  EXPECT_EQ(2, pat_conn(r.data(), &r->atom(0), nullptr, 6, true, false));
  EXPECT_EQ(200, pat_conn(r.data(), &r->atom(0), nullptr, 6, false, true));
  r->atom(0).hStored = 2;  // one hydrogen written
  EXPECT_EQ(3, pat_conn(r.data(), &r->atom(0), nullptr, 6, true, true));
  // An atom without neighbours answers its recorded hydrogens.
  Chemical one = chemFrom({EL_O}, {});
  one->atom(0).hStored = 3;  // two hydrogens written
  EXPECT_EQ(2, pat_conn(one.data(), &one->atom(0), nullptr, 1, true, true));
}

TEST(Kekule, NextRingPrefersFixedAtomsThenFewSubstituents) {
  Chemical c = carbonRing(6, BT_AROMATIC);
  c->findSSSR(nullptr);
  GVector<uint16_t> ring;
  for (int i = 0; i < 6; ++i) ring.append(uint16_t(i));
  GVector<uint16_t> part;
  for (int i = 0; i < 3; ++i) part.append(uint16_t(i));
  Array<ring_struct> rs;
  ring_struct a, b;
  a.ring = &ring;
  a.degreeSum = 20;
  b.ring = &part;
  b.degreeSum = 10;
  rs.append(a);
  rs.append(b);
  EXPECT_EQ(&rs[1], getNextRing(c.data(), rs));  // fewer substituents
  c->atom(4).flags |= AT_KEK_FIXED;
  EXPECT_EQ(&rs[0], getNextRing(c.data(), rs));  // touches a converted ring
  rs[0].failures = 1;
  EXPECT_EQ(&rs[1], getNextRing(c.data(), rs));  // failed rings wait
  rs[1].isDone = true;
  EXPECT_EQ(nullptr, getNextRing(c.data(), rs));
  EXPECT_EQ(1, rng_nms(c.data(), ring, AT_KEK_FIXED));
  EXPECT_EQ(0, rng_nms(c.data(), part, AT_KEK_FIXED));
}

// Over the aromatic SMILES sets of rdkit-data: every ring given as aromatic
// gets bond orders, and every carbon that stays aromatic has exactly one
// double bond (so no hydrogen is gained or lost by the conversion).
TEST(Kekule, RealSetsGetAValidForm) {
  struct Set {
    const char* path;
    int column;
    bool header;
  } sets[] = {
      {"/usr/share/RDKit/Contrib/Fastcluster/cdk2.smi", 1, false},
      {"/usr/share/RDKit/Contrib/SA_Score/data/zim.100.txt", 0, true},
      {"/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810.smi", 0, false},
  };
  for (const Set& set : sets) {
    std::ifstream in(set.path);
    ASSERT_TRUE(in.good()) << set.path << " is missing: install rdkit-data";
    std::string line;
    int read = 0;
    for (bool first = true; std::getline(in, line); first = false) {
      if (first && set.header) continue;
      std::string smiles = line;
      for (int c = 0; c < set.column; ++c) smiles = smiles.substr(smiles.find_first_of(" \t") + 1);
      smiles = smiles.substr(0, smiles.find_first_of(" \t\r"));
      if (smiles.empty()) continue;
      Chemical c = converted(smiles.c_str());
      ASSERT_FALSE(c.isNull()) << smiles;
      ++read;
      EXPECT_EQ(0, bondsOfType(c, BT_AROMATIC)) << smiles;
      std::vector<int> d = doublesAt(c);
      for (int i = 0; i < c->nAtoms(); ++i)
        if (c->atom(i).element() == EL_C && (c->atom(i).flags & AT_AROMATIC)) {
          EXPECT_EQ(1, d[i]) << smiles << " atom " << i;
        }
    }
    EXPECT_GT(read, 40) << set.path;
  }
}

}  // namespace kekule_test
