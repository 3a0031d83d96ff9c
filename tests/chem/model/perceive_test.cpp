// Tests of structure perception: the bond matrix, aromatic chain bonds,
// delocalised carboxyl groups, setting bond types, the query-list positions
// and the pipeline's own steps, on chemicals built atom by atom.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace perceive_test {

// The neighbour slot of atom j in atom i's list; -1 when not listed.
int slotOf(const ChemicalData* d, int i, int j) {
  const S_KIV_AT& a = d->atom(i);
  for (int k = 0; k < a.nNbr; ++k)
    if (d->atomIndex(a.nbr[k]) == j) return k;
  return -1;
}

TEST(BondMatrix, BothEntriesPointAtTheBond) {
  Chemical c = chemFrom({EL_C, EL_C, EL_O}, {{0, 1, 1}, {1, 2, 2}});
  S_BO** m = c->calc_bomt();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(&c->bond(0), m[0 * 3 + 1]);
  EXPECT_EQ(&c->bond(0), m[1 * 3 + 0]);
  EXPECT_EQ(&c->bond(1), m[1 * 3 + 2]);
  EXPECT_EQ(&c->bond(1), m[2 * 3 + 1]);
  EXPECT_EQ(nullptr, m[0 * 3 + 2]);
  EXPECT_EQ(nullptr, m[0 * 3 + 0]);
  free(m);
}

TEST(BondMatrix, NoneWithoutAtomsOrForLargeChemicals) {
  Chemical empty(new ChemicalData);
  EXPECT_EQ(nullptr, empty->calc_bomt());
  // A chain of 5000 carbons would need 200 MB of pointers: no matrix, and
  // the pipeline still perceives the chain.
  const int n = 5000;
  std::vector<std::array<int, 3>> bonds;
  for (int i = 0; i + 1 < n; ++i) bonds.push_back({i, i + 1, BT_SINGLE});
  Chemical chain = chemFrom(std::vector<int>(n, EL_C), bonds);
  EXPECT_EQ(nullptr, chain->calc_bomt());
  chain->processChemical_new(true);
  EXPECT_EQ(2, chain->atom(n / 2).nNbr);
  EXPECT_EQ(1, chain->atom(n - 1).nNbr);
}

TEST(StrangeBonds, AromaticChainBondsBecomeSingleWhenAsked) {
  struct Case {
    bool check;
    bool ring;
    int type;
  } cases[] = {
      {true, false, BT_SINGLE},     // ethane written with an aromatic bond
      {false, false, BT_AROMATIC},  // not asked for
      {true, true, BT_AROMATIC},    // a ring bond stays aromatic
  };
  for (const Case& t : cases) {
    Chemical c = chemFrom({EL_C, EL_C}, {{0, 1, BT_AROMATIC}});
    if (t.ring) c->bond(0).inRing = 1;
    if (t.check) c->flags |= CH_CHECK_STRANGE;
    c->fixStrangeBonds();
    EXPECT_EQ(t.type, c->bond(0).type) << t.check << t.ring;
    EXPECT_EQ(0u, c->flags & CH_CHECK_STRANGE);
    // The neighbour codes follow the new type.
    EXPECT_EQ(t.type, c->atom(0).nbrType(0));
    EXPECT_EQ(t.type == BT_SINGLE ? 1 : 2, c->atom(0).bondOrderSum);
  }
}

// Acetate with both C-O bonds aromatic and half a negative charge on each
// oxygen: atoms C0 (methyl), C1, O2, O3.
Chemical delocalisedAcetate() {
  Chemical c = chemFrom({EL_C, EL_C, EL_O, EL_O},
                        {{0, 1, BT_SINGLE}, {1, 2, BT_AROMATIC}, {1, 3, BT_AROMATIC}});
  c->atom(2).common.charge = -6;
  c->atom(3).common.charge = -6;
  return c;
}

TEST(Carboxyl, ShortPerceptionGivesOneDoubleAndOneChargedSingleBond) {
  Chemical c = delocalisedAcetate();
  c->flags |= CH_SHORT_PERCEPTION;
  c->processChemical_new(true);
  // Neighbours come in reverse bond order: O3 is the carboxyl carbon's first
  // terminal oxygen.
  ASSERT_LT(slotOf(c.data(), 1, 3), slotOf(c.data(), 1, 2));
  EXPECT_EQ(BT_DOUBLE, c->bond(2).type);
  EXPECT_EQ(0, c->atom(3).common.charge);
  EXPECT_EQ(BT_SINGLE, c->bond(1).type);
  EXPECT_EQ(-12, c->atom(2).common.charge);
  // Connectivity was perceived again.
  EXPECT_EQ(BT_DOUBLE, c->atom(3).nbrType(0));
  EXPECT_EQ(4, c->atom(1).bondOrderSum);
}

TEST(Carboxyl, FullPipelineLeavesItAlone) {
  Chemical c = delocalisedAcetate();
  c->processChemical_new(true);
  EXPECT_EQ(BT_AROMATIC, c->bond(1).type);
  EXPECT_EQ(BT_AROMATIC, c->bond(2).type);
  EXPECT_EQ(-6, c->atom(2).common.charge);
}

TEST(Carboxyl, OnlyCarbonsWithTwoTerminalOxygensAndHighOrderSums) {
  struct Case {
    const char* what;
    std::vector<int> elements;
    std::vector<std::array<int, 3>> bonds;
  } cases[] = {
      // The second oxygen is an ester oxygen with two heavy neighbours.
      {"ester", {EL_C, EL_C, EL_O, EL_O, EL_C},
       {{0, 1, BT_SINGLE}, {1, 2, BT_AROMATIC}, {1, 3, BT_AROMATIC}, {3, 4, BT_SINGLE}}},
      // Bond order sum 3: nothing to correct.
      {"low order", {EL_C, EL_C, EL_O, EL_O},
       {{0, 1, BT_SINGLE}, {1, 2, BT_SINGLE}, {1, 3, BT_SINGLE}}},
      // Three terminal oxygens (carbonate-like).
      {"three", {EL_C, EL_O, EL_O, EL_O},
       {{0, 1, BT_AROMATIC}, {0, 2, BT_AROMATIC}, {0, 3, BT_AROMATIC}}},
      // Not a carbon.
      {"nitro", {EL_C, EL_N, EL_O, EL_O},
       {{0, 1, BT_SINGLE}, {1, 2, BT_AROMATIC}, {1, 3, BT_AROMATIC}}},
  };
  for (const Case& t : cases) {
    Chemical c = chemFrom(t.elements, t.bonds);
    std::vector<int> before;
    for (int k = 0; k < c->nBonds(); ++k) before.push_back(c->bond(k).type);
    fixCOOH(c.data());
    for (int k = 0; k < c->nBonds(); ++k) EXPECT_EQ(before[k], c->bond(k).type) << t.what;
  }
}

TEST(Carboxyl, HydrogenNeighboursDoNotMakeAnOxygenNonTerminal) {
  // Acetic acid with its hydroxyl hydrogen explicit: C0, C1, O2, O3, H4.
  Chemical c = chemFrom({EL_C, EL_C, EL_O, EL_O, EL_H},
                        {{0, 1, BT_SINGLE}, {1, 2, BT_AROMATIC}, {1, 3, BT_AROMATIC},
                         {3, 4, BT_SINGLE}});
  fixCOOH(c.data());
  EXPECT_EQ(BT_DOUBLE, c->bond(2).type);
  EXPECT_EQ(BT_SINGLE, c->bond(1).type);
  EXPECT_EQ(0, c->atom(2).common.charge);  // was neutral: stays neutral
}

TEST(SetBonds, SetsNonZeroEntriesAndPerceivesAgain) {
  Chemical c = carbonRing(3);
  GVector<int> types(3, 0);
  types.r(1) = BT_DOUBLE;
  c->setBonds(types);
  EXPECT_EQ(BT_SINGLE, c->bond(0).type);
  EXPECT_EQ(BT_DOUBLE, c->bond(1).type);
  EXPECT_EQ(BT_SINGLE, c->bond(2).type);
  EXPECT_EQ(3, c->atom(1).bondOrderSum);
  // One entry short: nothing changes.
  c->setBonds(GVector<int>(2, BT_TRIPLE));
  EXPECT_EQ(BT_SINGLE, c->bond(0).type);
  EXPECT_EQ(BT_DOUBLE, c->bond(1).type);
}

TEST(ListPositions, EachAtomFindsTheFirstListNamingIt) {
  Chemical c = chemFrom({EL_C, EL_C, EL_C}, {{0, 1, 1}, {1, 2, 1}});
  c->atomLists = new Array<S_ALS>();
  S_ALS l;
  l.atom = 3;
  l.linum = 2;
  c->addALS(l);
  l.atom = 1;
  c->addALS(l);
  l.atom = 3;  // a second list of atom 3 is not the one it points to
  c->addALS(l);
  l.atom = 9;  // names no atom
  c->addALS(l);
  c->atom(1).alsIndex = 7;  // stale
  c->init_linum();
  EXPECT_EQ(2, c->atom(0).alsIndex);
  EXPECT_EQ(0, c->atom(1).alsIndex);
  EXPECT_EQ(1, c->atom(2).alsIndex);
  for (int i = 0; i < c->atomLists->count; ++i) EXPECT_EQ(0, (*c->atomLists)[i].linum);
}

TEST(Pipeline, ChemicalWithoutAtomsIsLeftUnchanged) {
  Chemical c(new ChemicalData);
  c->flags = CH_SMILES_STEREO | CH_CHECK_STRANGE;
  c->processChemical_new(true);
  EXPECT_EQ(CH_SMILES_STEREO | CH_CHECK_STRANGE, c->flags);
}

TEST(Pipeline, ConsumesTheTextFlagsAndPerceivesNeighbours) {
  // A carbon with seven bonds lists its neighbours in reverse bond order.
  std::vector<std::array<int, 3>> bonds;
  for (int i = 1; i <= 7; ++i) bonds.push_back({0, i, BT_SINGLE});
  Chemical c = chemFrom(std::vector<int>(8, EL_C), bonds);
  c->flags |= CH_SMILES_STEREO | CH_CHECK_STRANGE;
  c->processChemical_new(true);
  EXPECT_EQ(0u, c->flags & (CH_SMILES_STEREO | CH_CHECK_STRANGE));
  ASSERT_EQ(7, c->atom(0).nNbr);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(7 - k, c->atomIndex(c->atom(0).nbr[k]));
  EXPECT_EQ(nullptr, c->atom(0).nbr[7]);
}

TEST(Pipeline, TextAromaticBondsNotFoundAromaticMarkAnUndefinedTautomer) {
  // Bonds the text gave as aromatic in a ring that is not found aromatic
  // become type 4 in the aromaticity step; the chemical is an undefined
  // tautomer when such a bond has an end given as aromatic. A ring found
  // aromatic gets single and double bonds instead.
  const uint32_t textBond = BO_HALF_ORDER | BO_ARO_IMPLICIT;
  struct Case {
    int size;
    uint32_t bondFlags;
    uint32_t atomFlags;
    bool allAtoms;  // atomFlags on every atom, else only on atom 2
    bool undefined;
    int near, far;  // types of bond 1 (at atom 2) and bond 3
  } cases[] = {
      {5, BO_SMILES_ARO, AT_SMILES_AROMATIC, false, true, BT_AROMATIC, BT_AROMATIC},
      // A stale aromatic flag is perceived again: cyclopentane is not aromatic.
      {5, BO_SMILES_ARO | BO_AROMATIC, AT_SMILES_AROMATIC, false, true, BT_AROMATIC, BT_AROMATIC},
      {5, BO_SMILES_ARO, 0, false, false, BT_AROMATIC, BT_AROMATIC},  // no end given aromatic
      {5, 0, AT_SMILES_AROMATIC, false, false, BT_SINGLE, BT_SINGLE},
      {6, textBond, AT_SMILES_AROMATIC, true, false, BT_DOUBLE, BT_DOUBLE},  // benzene
  };
  for (const Case& t : cases) {
    Chemical c = carbonRing(t.size, BT_SINGLE);
    for (int k = 0; k < t.size; ++k) c->bond(k).flags |= t.bondFlags;
    for (int i = 0; i < t.size; ++i)
      if (t.allAtoms || i == 2) c->atom(i).flags |= t.atomFlags;
    c->flags |= CH_UNDEF_TAUTOMER;  // stale: recomputed
    c->processChemical_new(true);
    EXPECT_EQ(t.undefined, (c->flags & CH_UNDEF_TAUTOMER) != 0) << t.size << " " << t.bondFlags;
    EXPECT_EQ(t.near, c->bond(1).type) << t.size << " " << t.bondFlags;
    EXPECT_EQ(t.far, c->bond(3).type) << t.size << " " << t.bondFlags;
  }
}

// n cyclohexanes, each bonded to the next by a single bond.
Chemical cyclohexaneChain(int n) {
  std::vector<std::array<int, 3>> bonds;
  for (int r = 0; r < n; ++r) {
    for (int i = 0; i < 6; ++i) bonds.push_back({6 * r + i, 6 * r + (i + 1) % 6, BT_SINGLE});
    if (r + 1 < n) bonds.push_back({6 * r + 3, 6 * r + 6, BT_SINGLE});
  }
  return chemFrom(std::vector<int>(6 * n, EL_C), bonds);
}

TEST(Pipeline, RingsAreFoundWithAndWithoutTheBondMatrix) {
  for (int n : {3, 400}) {  // 18 atoms, and 2400 atoms: too many for the matrix
    Chemical c = cyclohexaneChain(n);
    S_BO** m = c->calc_bomt();
    EXPECT_EQ(n > 340, m == nullptr);
    free(m);
    c->processChemical_new(true);
    ASSERT_EQ(n, c->rings.size()) << n;
    for (int r = 0; r < n; ++r) EXPECT_EQ(6, c->rings[r].size());
    EXPECT_NE(0, c->bond(0).inRing);
    EXPECT_EQ(0, c->bond(6).inRing);  // the bond between the first two rings
  }
}

TEST(Pipeline, StrangeBondsAreJudgedByThePerceivedRings) {
  // Toluene written with every bond aromatic: the methyl bond is made
  // single, the ring stays aromatic with a Kekule form.
  std::vector<std::array<int, 3>> bonds;
  for (int i = 0; i < 6; ++i) bonds.push_back({i, (i + 1) % 6, BT_AROMATIC});
  bonds.push_back({0, 6, BT_AROMATIC});
  Chemical c = chemFrom(std::vector<int>(7, EL_C), bonds);
  c->flags |= CH_CHECK_STRANGE;
  c->processChemical_new(true);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(k % 2 ? BT_DOUBLE : BT_SINGLE, c->bond(k).type) << k;
    EXPECT_TRUE(c->bond(k).flags & BO_AROMATIC) << k;
  }
  EXPECT_EQ(BT_SINGLE, c->bond(6).type);
  EXPECT_EQ(1, c->atom(6).bondOrderSum);
}

TEST(Pipeline, RingsOfSp2AtomsAreMarkedFlat) {
  // Marked after hybridisation: the bonds of rings whose atoms are all sp2
  // may not carry a configuration.
  struct Case {
    const char* name;
    Chemical c;
    bool flat;
  } cases[] = {
      {"benzene", carbonRing(6, BT_AROMATIC), true},
      {"cyclohexane", carbonRing(6, BT_SINGLE), false},
      {"cyclohexene", chemFrom(std::vector<int>(6, EL_C), {{0, 1, 2}, {1, 2, 1}, {2, 3, 1},
                                                           {3, 4, 1}, {4, 5, 1}, {5, 0, 1}}),
       false},
  };
  for (Case& t : cases) {
    t.c->processChemical_new(true);
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(t.flat, (t.c->bond(k).flags & BO_STEREO_EITHER) != 0) << t.name << " " << k;
    EXPECT_EQ(t.flat ? 3u : 0u, t.c->atom(0).nbrBondFlags & 3u) << t.name;
  }
}

// The pipeline labels centres with the ranks it has just computed; a
// separate labelling, which ranks again, must find the same labels,
// parities, chemical flags and bond directions. The centres are drawn in
// 2D with wedges, next to aromatic rings, in rings and in a meso form.
TEST(Pipeline, CentresLabelledAsASeparateLabellingFindsThem) {
  const char* texts[] = {"N[C@@H](Cc1ccccc1)C(=O)O",
                         "C[C@@H](Cl)c1ccc(cc1)[C@H](C)Br",
                         "O[C@H]1[C@@H](O)[C@H](O)[C@@H](O)[C@H](O)[C@@H]1O",
                         "O[C@@H]([C@H](O)C(=O)O)C(=O)O",
                         "C[C@H]1CC[C@@H](N)CC1",
                         "CC1(C)[C@@H]2CC[C@]1(C)C(=O)C2"};
  // Centres whose neighbours rank alike (in the ring of six alcohols, across
  // the cyclohexane) get no label; the seven others do.
  int labelled = 0;
  for (const char* t : texts) {
    KivString error;
    Chemical c(KivString(t), &error);
    ASSERT_FALSE(c.isNull()) << t;
    c->convertTo2D(false, false);
    c->processChemical_new(true);
    ChemicalData again(*c.data());
    again.processChemical_new(true);
    again.autoAssignChirality(nullptr, nullptr, 0, 0);
    ASSERT_EQ(c->nAtoms(), again.nAtoms()) << t;
    EXPECT_EQ(c->flags & (CH_CHIRAL | CH_RACEMIC), again.flags & (CH_CHIRAL | CH_RACEMIC)) << t;
    for (int i = 0; i < c->nAtoms(); ++i) {
      const uint32_t bits = AT_CHIR_S | AT_CHIR_R | AT_STEREO_GIVEN;
      EXPECT_EQ(c->atom(i).flags & bits, again.atom(i).flags & bits) << t << " atom " << i;
      EXPECT_EQ(c->atom(i).parity, again.atom(i).parity) << t << " atom " << i;
      EXPECT_EQ(c->atom(i).cipRank, again.atom(i).cipRank) << t << " atom " << i;
      labelled += (c->atom(i).flags & (AT_CHIR_S | AT_CHIR_R)) != 0;
    }
    for (int k = 0; k < c->nBonds(); ++k) {
      EXPECT_EQ(c->bond(k).atomA, again.bond(k).atomA) << t << " bond " << k;
      EXPECT_EQ(c->bond(k).atomB, again.bond(k).atomB) << t << " bond " << k;
    }
  }
  EXPECT_EQ(7, labelled);
}

// Connectivity again after an edit: lists whose length changes are made
// anew, lists of the same length are rewritten in place with the new
// neighbours, and an atom left without bonds has no list.
TEST(Connectivity, ListsFollowEditsOfEqualAndOtherLength) {
  // A chain 0-1-2-3 and a lone atom 4.
  Chemical c = chemFrom(std::vector<int>(5, EL_C), {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  auto neighbours = [&](int i) {
    std::vector<int> out;
    const S_KIV_AT& a = c->atom(i);
    for (int k = 0; a.nbr && a.nbr[k]; ++k) out.push_back(c->atomIndex(a.nbr[k]));
    return out;
  };
  // Same degrees everywhere but at 3 and 4: bond 2-3 becomes 2-4.
  c->bond(2).atomB = 4;
  c->calcConnectivity(0);
  EXPECT_EQ(std::vector<int>({4, 1}), neighbours(2));
  EXPECT_EQ(std::vector<int>(), neighbours(3));
  EXPECT_EQ(nullptr, c->atom(3).nbr);
  EXPECT_EQ(std::vector<int>({2}), neighbours(4));
  // Degrees grow: bonds 0-2 and 0-4 added.
  c->addBond(S_BO(0, 2, BT_DOUBLE));
  c->addBond(S_BO(0, 4, BT_SINGLE));
  c->calcConnectivity(0);
  EXPECT_EQ(std::vector<int>({4, 2, 1}), neighbours(0));
  EXPECT_EQ(3, c->atom(0).nNbr);
  EXPECT_EQ(std::vector<int>({0, 4, 1}), neighbours(2));
  EXPECT_EQ(BT_DOUBLE, c->atom(2).nbrType(0));
  EXPECT_EQ(BT_SINGLE, c->atom(2).nbrType(1));
}

// The lists of one perception share a block: lists freed one by one
// (an atom losing its bonds, an atom overwritten, the structure copied
// and released) leave the others readable, and the last one frees it.
TEST(Connectivity, ListsOutliveTheReleaseOfTheirBlockMates) {
  Chemical c = chemFrom(std::vector<int>(4, EL_C), {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  auto neighbours = [](const ChemicalData* d, int i) {
    std::vector<int> out;
    const S_KIV_AT& a = d->atom(i);
    for (int k = 0; a.nbr && a.nbr[k]; ++k) out.push_back(d->atomIndex(a.nbr[k]));
    return out;
  };
  // Bond 0-1 becomes 1-3: atom 0's list goes, 1's is rewritten in place,
  // 3's grows into a block of its own.
  c->bond(0).atomA = 3;
  c->calcConnectivity(0);
  EXPECT_EQ(nullptr, c->atom(0).nbr);
  EXPECT_EQ(std::vector<int>({2, 3}), neighbours(c.data(), 1));
  EXPECT_EQ(std::vector<int>({3, 1}), neighbours(c.data(), 2));
  EXPECT_EQ(std::vector<int>({2, 1}), neighbours(c.data(), 3));
  c->atom(2) = c->atom(0);  // an assignment lets go of the list it had
  EXPECT_EQ(nullptr, c->atom(2).nbr);
  EXPECT_EQ(std::vector<int>({2, 3}), neighbours(c.data(), 1));
  Chemical copy(new ChemicalData(*c.data()));
  c = Chemical();
  copy->calcConnectivity(0);
  EXPECT_EQ(std::vector<int>({2, 3}), neighbours(copy.data(), 1));
  EXPECT_EQ(std::vector<int>({2, 1}), neighbours(copy.data(), 3));
}

}  // namespace perceive_test
