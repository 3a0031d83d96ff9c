// Tests of aromaticity perception: which rings are aromatic by the electron
// count, the carbon with an exocyclic double bond, the hydrogen of
// five-membered rings given as aromatic and the tautomer preference, fused
// systems, rejected rings that mark nothing, the bonds between aromatic
// atoms, the ring counts, re-perception after edits and flat rings.
#include "chem/model/aromaticity.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "chem/model/textentry.h"
#include "chem/smiles/smartsparser.h"
#include "tests/chem/model/chemfixture.h"

namespace aromaticity_test {

// The chemical of a SMILES text with connectivity, rings and aromaticity
// perceived (the pipeline's steps up to aromaticity); count gets the
// number of rings to convert.
Chemical perceived(const char* smiles, int* count = nullptr, unsigned chemFlags = 0) {
  SmartsParser p{KivString(smiles), true};
  Chemical c(p.parse(true));
  if (c.isNull()) return c;
  c->flags |= chemFlags;
  c->calcConnectivity(0);
  S_BO** m = c->calc_bomt();
  c->findSSSR(m);
  int n = 0;
  c->findAromaticRings(n, m);
  free(m);
  if (count) *count = n;
  return c;
}

int atomsWith(const Chemical& c, uint32_t bit) {
  int n = 0;
  for (int i = 0; i < c->nAtoms(); ++i)
    if (c->atom(i).flags & bit) ++n;
  return n;
}

int bondsWith(const Chemical& c, uint32_t bit) {
  int n = 0;
  for (int k = 0; k < c->nBonds(); ++k)
    if (c->bond(k).flags & bit) ++n;
  return n;
}

// Restores the preference pointer a test points elsewhere.
class Aromaticity : public ::testing::Test {
protected:
  void TearDown() override { pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS = saved_; }
  void preference(bool on) {
    value_ = on ? 1 : 0;
    pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS = &value_;
  }
  unsigned char* saved_ = pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS;
  unsigned char value_ = 0;
};

TEST_F(Aromaticity, SingleRingsByTheElectronCount) {
  preference(false);
  struct Case {
    const char* smiles;
    int aromaticAtoms;
    int donors;        // atoms giving two electrons
    int aro5, aro6;
    int toConvert;     // rings of type-4 bonds for the Kekule step
  } cases[] = {
      {"c1ccccc1", 6, 0, 0, 1, 1},
      {"C1=CC=CC=C1", 6, 0, 0, 1, 0},     // bond orders given: nothing to convert
      {"c1ccncc1", 6, 0, 0, 1, 1},
      {"c1cc[nH]c1", 5, 1, 1, 0, 1},      // the recorded hydrogen: pass 1
      {"C1=CNC=C1", 5, 1, 1, 0, 0},       // N-H without ring double bond gives two
      {"Cn1cccc1", 5, 1, 1, 0, 1},        // N-methyl: heavy degree 3
      {"c1ccoc1", 5, 1, 1, 0, 1},
      {"c1ccsc1", 5, 1, 1, 0, 1},
      {"C1=CCC=C1", 0, 0, 0, 0, 0},       // cyclopentadiene: an sp3 carbon
      {"C1=CC=CC=CC=C1", 0, 0, 0, 0, 0},  // cyclooctatetraene: 8 electrons
      {"O=C1C=CC=CN1", 0, 0, 0, 0, 0},    // 2-pyridone: exocyclic C=O
      {"O=c1cccc[nH]1", 0, 0, 0, 0, 1},   // the same given as aromatic
      {"C1CCCCC1", 0, 0, 0, 0, 0},
      {"c1ccc[cH-]1", 0, 0, 0, 0, 1},     // five carbons give five
  };
  for (const Case& t : cases) {
    int count = -1;
    Chemical c = perceived(t.smiles, &count);
    ASSERT_FALSE(c.isNull()) << t.smiles;
    EXPECT_EQ(t.aromaticAtoms, atomsWith(c, AT_AROMATIC)) << t.smiles;
    EXPECT_EQ(t.donors, atomsWith(c, AT_ARO_DONOR)) << t.smiles;
    EXPECT_EQ(t.aro5, c->nAroRings5) << t.smiles;
    EXPECT_EQ(t.aro6, c->nAroRings6) << t.smiles;
    EXPECT_EQ(0, c->nAroRingsOther) << t.smiles;
    EXPECT_EQ(t.toConvert, count) << t.smiles;
    // Perceived atoms lose the reader's mark; the transient marks are gone.
    for (int i = 0; i < c->nAtoms(); ++i) {
      const S_KIV_AT& a = c->atom(i);
      if (a.flags & AT_AROMATIC) {
        EXPECT_FALSE(a.flags & AT_SMILES_AROMATIC) << t.smiles << i;
      }
      EXPECT_FALSE(a.flags & (AT_VISITED | AT_MARK9)) << t.smiles << i;
    }
  }
}

TEST_F(Aromaticity, AromaticRingBondsBecomeType4AndTheDonorIsTheHeteroatom) {
  Chemical c = perceived("c1cc[nH]c1");
  ASSERT_FALSE(c.isNull());
  EXPECT_EQ(5, bondsOfType(c, BT_AROMATIC));
  EXPECT_EQ(5, bondsWith(c, BO_AROMATIC));
  EXPECT_EQ(0, bondsWith(c, BO_SMILES_ARO | BO_ARO_IMPLICIT));
  EXPECT_EQ(AT_ARO_DONOR, c->atom(3).flags & AT_ARO_DONOR);
  // The same for the chalcogens and an N-methyl nitrogen.
  EXPECT_TRUE(perceived("c1ccoc1")->atom(3).flags & AT_ARO_DONOR);
  EXPECT_TRUE(perceived("c1cscc1")->atom(2).flags & AT_ARO_DONOR);
  EXPECT_TRUE(perceived("Cn1cccc1")->atom(1).flags & AT_ARO_DONOR);
  // A pyridine nitrogen gives one.
  EXPECT_FALSE(perceived("c1ccncc1")->atom(3).flags & AT_ARO_DONOR);
}

TEST_F(Aromaticity, ImidazoleWithoutHydrogenNeedsThePreference) {
  struct Case {
    const char* smiles;
    bool preference;
    int aromaticAtoms;
    int unconfirmedBonds;  // smilesAroBond on a bond not perceived aromatic
    int donorAtom;         // -1 none
  } cases[] = {
      {"c1ncnc1", false, 0, 5, -1},   // 5 electrons: bonds kept as given
      {"c1ncnc1", true, 5, 0, 1},     // the first nitrogen takes the hydrogen
      {"c1[nH]cnc1", false, 5, 0, 1},
      {"c1[nH]cnc1", true, 5, 0, 1},
  };
  for (const Case& t : cases) {
    preference(t.preference);
    int count = 0;
    Chemical c = perceived(t.smiles, &count);
    ASSERT_FALSE(c.isNull());
    EXPECT_EQ(t.aromaticAtoms, atomsWith(c, AT_AROMATIC)) << t.smiles << t.preference;
    int unconfirmed = 0;
    for (int k = 0; k < c->nBonds(); ++k)
      if ((c->bond(k).flags & (BO_SMILES_ARO | BO_AROMATIC)) == BO_SMILES_ARO) ++unconfirmed;
    EXPECT_EQ(t.unconfirmedBonds, unconfirmed) << t.smiles << t.preference;
    // Unconfirmed bonds are handed to the Kekule step as type 4.
    EXPECT_EQ(5, bondsOfType(c, BT_AROMATIC)) << t.smiles << t.preference;
    EXPECT_EQ(1, count) << t.smiles << t.preference;
    for (int i = 0; i < c->nAtoms(); ++i)
      EXPECT_EQ(i == t.donorAtom, (c->atom(i).flags & AT_ARO_DONOR) != 0)
          << t.smiles << t.preference << i;
    if (!t.aromaticAtoms) {
      EXPECT_EQ(5, atomsWith(c, AT_SMILES_AROMATIC)) << t.smiles;
    }
  }
}

TEST_F(Aromaticity, FusedSystemsAreTestedAsOneRing) {
  // Azulene: the 5-ring (5 electrons) and the 7-ring (7) fail alone; the
  // system of 10 passes, given aromatic or with bond orders.
  for (const char* smiles : {"c1cc2cccccc2c1", "C1=CC2=CC=CC=CC2=C1"}) {
    Chemical c = perceived(smiles);
    ASSERT_FALSE(c.isNull());
    ASSERT_EQ(2, c->rings.size()) << smiles;
    EXPECT_EQ(10, atomsWith(c, AT_AROMATIC)) << smiles;
    EXPECT_EQ(11, bondsWith(c, BO_AROMATIC)) << smiles;
    EXPECT_EQ(1, c->nAroRings5) << smiles;
    EXPECT_EQ(1, c->nAroRingsOther) << smiles;
  }
  Chemical given = perceived("c1cc2cccccc2c1");
  EXPECT_EQ(11, bondsOfType(given, BT_AROMATIC));
  // Naphthalene passes ring by ring.
  Chemical n = perceived("c1ccc2ccccc2c1");
  EXPECT_EQ(10, atomsWith(n, AT_AROMATIC));
  EXPECT_EQ(2, n->nAroRings6);
}

TEST_F(Aromaticity, RingsNextToAromaticRingsAndExocyclicDoubleBonds) {
  struct Case {
    const char* smiles;
    int aromaticAtoms;
  } cases[] = {
      {"O=c1ccoc2ccccc12", 6},       // chromone: only the benzene ring
      {"O=c1cc[nH]c2ccccc12", 6},    // 4-quinolone
      {"C=C1C=CC=C1", 0},            // fulvene: the carbon holds C=CH2
      {"c1ccc2[nH]ccc2c1", 9},       // indole
      {"c1ccc2ncccc2c1", 10},        // quinoline
  };
  for (const Case& t : cases) {
    Chemical c = perceived(t.smiles);
    ASSERT_FALSE(c.isNull()) << t.smiles;
    EXPECT_EQ(t.aromaticAtoms, atomsWith(c, AT_AROMATIC)) << t.smiles;
  }
}

TEST_F(Aromaticity, RejectedRingsMarkNothing) {
  // A query bond "any" between ring atoms, or a ring nitrogen with four
  // neighbours, rejects the ring before any mark: the bonds given as
  // aromatic are not marked unconfirmed.
  for (const char* smiles : {"c1cc~ccc1", "c1cc[n+](C)(C)cc1"}) {
    int count = -1;
    Chemical c = perceived(smiles, &count);
    ASSERT_FALSE(c.isNull()) << smiles;
    EXPECT_EQ(0, atomsWith(c, AT_AROMATIC)) << smiles;
    EXPECT_EQ(0, bondsWith(c, BO_SMILES_ARO)) << smiles;
    EXPECT_EQ(0, bondsOfType(c, BT_AROMATIC)) << smiles;
    EXPECT_EQ(0, count) << smiles;
  }
  // The same ring with an ordinary bond is aromatic.
  EXPECT_EQ(6, atomsWith(perceived("c1cc[n+](C)cc1"), AT_AROMATIC));
}

TEST_F(Aromaticity, OddBodiesEndWithoutAForm) {
  // Query bonds of every type in aromatic rings, an atom with 17
  // neighbours, charges at the limits and five-rings without hydrogen:
  // perception and conversion end, and nothing outside the rings changes.
  preference(true);
  for (int type = BT_SINGLE_OR_DOUBLE; type <= BT_DISTANCE; ++type) {
    Chemical c = carbonRing(6, BT_AROMATIC);
    c->bond(2).type = uint8_t(type);
    c->calcConnectivity(0);
    S_BO** m = c->calc_bomt();
    c->findSSSR(m);
    int count = 0;
    c->findAromaticRings(count, m);
    c->aromatic2Kekule(m);
    free(m);
    EXPECT_EQ(type, c->bond(2).type) << type;
  }
  std::vector<int> elements(6, EL_C);
  std::vector<std::array<int, 3>> bonds;
  for (int i = 0; i < 6; ++i) bonds.push_back({i, (i + 1) % 6, BT_AROMATIC});
  for (int k = 0; k < 15; ++k) {
    elements.push_back(EL_H);
    bonds.push_back({0, 6 + k, BT_SINGLE});
  }
  Chemical crowded = chemFrom(elements, bonds);
  crowded->atom(1).common.charge = -128;
  crowded->atom(2).common.charge = 127;
  crowded->findSSSR(nullptr);
  int count = 0;
  crowded->findAromaticRings(count, nullptr);
  crowded->aromatic2Kekule(nullptr);
  EXPECT_EQ(0, atomsWith(crowded, AT_AROMATIC));
  EXPECT_EQ(6, bondsOfType(crowded, BT_AROMATIC));
  for (const char* smiles : {"c1cccc1", "n1nnnn1", "c1ccc2c1ccc2", "[n+]1cccc1", "*1****1"}) {
    Chemical c = perceived(smiles, &count);
    ASSERT_FALSE(c.isNull()) << smiles;
    S_BO** m = c->calc_bomt();
    c->aromatic2Kekule(m);
    free(m);
    for (int k = 0; k < c->nBonds(); ++k)
      EXPECT_TRUE(c->bond(k).type >= BT_SINGLE && c->bond(k).type <= BT_AROMATIC) << smiles;
  }
}

TEST_F(Aromaticity, BondsWrittenWithoutSymbolBetweenAromaticAtoms) {
  // Kekule biphenyl: the link 5-6 is written without a symbol between
  // atoms not given as aromatic; both ends are perceived aromatic.
  Chemical c = perceived("C1=CC=CC=C1C1=CC=CC=C1");
  ASSERT_FALSE(c.isNull());
  int link = -1;
  for (int k = 0; k < c->nBonds(); ++k)
    if (!c->bond(k).inRing) link = k;
  ASSERT_GE(link, 0);
  EXPECT_TRUE(c->bond(link).flags & BO_ARO_IMPLICIT);
  EXPECT_FALSE(c->bond(link).flags & BO_AROMATIC);
  // A methyl is not aromatic: its bond stays plain.
  Chemical t = perceived("CC1=CC=CC=C1");
  EXPECT_FALSE(t->bond(0).flags & BO_ARO_IMPLICIT);
}

TEST_F(Aromaticity, KeptMarksAndNoHydrogenPlacement) {
  // With keepAromaticity the marks are not cleared first, and the ring of
  // pyrrole given without its hydrogen position gets none placed.
  Chemical c = chemFrom({EL_C, EL_C, EL_C, EL_C, EL_C, EL_C},
                        {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 0, 1}});
  c->atom(0).flags |= AT_AROMATIC;
  c->findSSSR(nullptr);
  int count = 0;
  c->flags |= CH_KEEP_AROMATICITY;
  c->findAromaticRings(count, nullptr);
  EXPECT_TRUE(c->atom(0).flags & AT_AROMATIC);
  c->flags &= ~CH_KEEP_AROMATICITY;
  c->findAromaticRings(count, nullptr);
  EXPECT_FALSE(c->atom(0).flags & AT_AROMATIC);

  EXPECT_EQ(5, atomsWith(perceived("c1cc[nH]c1"), AT_AROMATIC));
  EXPECT_EQ(0, atomsWith(perceived("c1cc[nH]c1", nullptr, CH_KEEP_AROMATICITY), AT_AROMATIC));
}

TEST_F(Aromaticity, RingBondPatternOfAnAtom) {
  // Atom 1 of each chain-and-ring fixture, ring bonds only.
  struct Case {
    const char* smiles;
    bool withMode, withoutMode;
    int aromaticCount;  // -1: not written (a ring triple bond)
  } cases[] = {
      {"C1=CCCCC1", true, true, 0},    // atom 1: one ring double bond
      {"C=C1CCCCC1", false, false, 0}, // the double bond is not a ring bond
      {"c1ccccc1", true, false, 2},
      {"C1#CCCCCCC1", false, false, -1},
      {"C1CCCCC1", false, false, 0},
  };
  for (const Case& t : cases) {
    SmartsParser p{KivString(t.smiles), true};
    Chemical c(p.parse(true));
    ASSERT_FALSE(c.isNull()) << t.smiles;
    c->calcConnectivity(0);
    S_BO** m = c->calc_bomt();
    c->findSSSR(m);
    int a = -1;
    EXPECT_EQ(t.withMode, ar_patHasRingDoubleBond(c.data(), c->nAtoms(), &c->atom(1), m, &a, true))
        << t.smiles;
    EXPECT_EQ(t.aromaticCount, a) << t.smiles;
    EXPECT_EQ(t.withoutMode,
              ar_patHasRingDoubleBond(c.data(), c->nAtoms(), &c->atom(1), m, nullptr, false))
        << t.smiles;
    // The same answers without a matrix.
    EXPECT_EQ(t.withMode,
              ar_patHasRingDoubleBond(c.data(), c->nAtoms(), &c->atom(1), nullptr, nullptr, true))
        << t.smiles;
    free(m);
  }
}

TEST_F(Aromaticity, ExocyclicDoubleBondOnlyOnCarbonToATerminalAtom) {
  struct Case {
    const char* smiles;
    int atom;
    bool exo;
  } cases[] = {
      {"O=C1CCCCC1", 1, true},
      {"S=C1CCCCC1", 1, true},
      {"C=C1CCCCC1", 1, true},
      {"CC=C1CCCCC1", 2, false},   // the partner has two heavy neighbours
      {"O=N1CCCCC1", 1, false},    // not a carbon
      {"[H]C([H])=C1CCCCC1", 3, true},  // explicit hydrogens do not count
  };
  for (const Case& t : cases) {
    SmartsParser p{KivString(t.smiles), true};
    Chemical c(p.parse(true));
    ASSERT_FALSE(c.isNull()) << t.smiles;
    c->calcConnectivity(0);
    EXPECT_EQ(t.exo, hasExocyclicDoubleBond(&c->atom(t.atom))) << t.smiles;
  }
}

TEST_F(Aromaticity, RecalculationAfterABondEdit) {
  Chemical c = carbonRing(6);
  for (int k = 0; k < 6; k += 2) c->bond(k).type = BT_DOUBLE;
  c->calcConnectivity(0);
  c->findSSSR(nullptr);
  c->recalcAromaticity();
  EXPECT_EQ(6, atomsWith(c, AT_AROMATIC));
  EXPECT_EQ(1, c->nAroRings6);
  EXPECT_EQ(2, c->atom(0).hyb);
  // The neighbour codes are perceived again: aromatic bonds read as 4.
  EXPECT_EQ(BT_AROMATIC, c->atom(0).nbrType(0));
  // Cyclohexadiene after the edit.
  c->bond(0).type = BT_SINGLE;
  c->calcConnectivity(0);
  c->recalcAromaticity();
  EXPECT_EQ(0, atomsWith(c, AT_AROMATIC));
  EXPECT_EQ(0, c->nAroRings6);
  EXPECT_EQ(3, c->atom(0).hyb);
}

TEST_F(Aromaticity, FlatRingsMarkTheirBonds) {
  // Toluene: the ring is all sp2, the methyl bond is not a ring bond;
  // methylcyclohexane has no flat ring.
  struct Case {
    const char* smiles;
    int flatAtoms, flatBonds;
  } cases[] = {
      {"CC1=CC=CC=C1", 6, 6},
      {"CC1CCCCC1", 0, 0},
      {"C1=CC=CC=C1C1CCCCC1", 6, 6},
  };
  for (const Case& t : cases) {
    Chemical c = perceived(t.smiles);
    ASSERT_FALSE(c.isNull()) << t.smiles;
    c->calcConnectivity(0);
    c->assignHyb();
    c->atom(0).flags |= AT_FLAT_RING;  // a stale scratch mark is cleared
    markFlatRings(c.data());
    EXPECT_EQ(t.flatAtoms, atomsWith(c, AT_FLAT_RING)) << t.smiles;
    EXPECT_EQ(t.flatBonds, bondsWith(c, BO_STEREO_EITHER)) << t.smiles;
    // Code 3 in the neighbour slot of every flat ring bond, on both atoms.
    for (int k = 0; k < c->nBonds(); ++k) {
      const S_BO& b = c->bond(k);
      const S_KIV_AT& A = c->atom(b.atomA);
      for (int s = 0; s < A.nNbr; ++s)
        if (c->atomIndex(A.nbr[s]) == b.atomB) {
          EXPECT_EQ((b.flags & BO_STEREO_EITHER) ? 3 : 0, A.nbrFlags(s) & 3) << t.smiles << k;
        }
    }
  }
}

}  // namespace aromaticity_test
