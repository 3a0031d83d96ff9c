// Tests of atom ranking: initial codes (charges of carboxylate, nitro and
// sulfonate oxygens), refinement by neighbour ranks and bond orders, the
// alternating aromatic weights, the code cap, canonical tie breaking with
// ranks spaced by ten, ranks above 16 bits, invariance under renumbering,
// and the rank-sorted neighbour list of a centre.
#include "chem/model/cipranks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "tests/chem/model/chemfixture.h"

namespace cipranks_test {

typedef std::vector<std::array<int, 3>> Bonds;

Chemical smiles(const char* text) {
  KivString error;
  Chemical c(KivString(text), &error);
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

std::vector<uint32_t> ranks(const Chemical& c) {
  std::vector<uint32_t> out;
  for (int i = 0; i < c->nAtoms(); ++i) out.push_back(c->atom(i).cipRank);
  return out;
}

std::vector<uint32_t> ranked(const char* text, unsigned flags) {
  Chemical c = smiles(text);
  if (c.isNull()) return {};
  c->assignCIP(flags, nullptr, 0);
  return ranks(c);
}


// The graph written in canonical ranks: elements by rank, bonds as rank
// pairs with their type; equal for two numberings when the canonical order
// does not depend on the numbering.
std::vector<std::tuple<uint32_t, uint32_t, int>> canonicalGraph(const Chemical& c) {
  std::vector<std::tuple<uint32_t, uint32_t, int>> g;
  for (int i = 0; i < c->nAtoms(); ++i)
    g.emplace_back(c->atom(i).cipRank, 0u, -c->atom(i).element());
  for (int k = 0; k < c->nBonds(); ++k) {
    uint32_t a = c->atom(c->bond(k).atomA).cipRank, b = c->atom(c->bond(k).atomB).cipRank;
    g.emplace_back(std::min(a, b), std::max(a, b), c->bond(k).type);
  }
  std::sort(g.begin(), g.end());
  return g;
}

TEST(CipRanks, AtomsWithoutBondsKeepTheirOldRanks) {
  Chemical c = chemFrom({EL_C, EL_O, EL_N}, {});
  for (int i = 0; i < 3; ++i) c->atom(i).cipRank = uint32_t(70 + i);
  EXPECT_EQ(0, c->assignCIP(0, nullptr, 0));
  EXPECT_EQ((std::vector<uint32_t>{70, 71, 72}), ranks(c));
  Chemical empty(new ChemicalData());
  EXPECT_EQ(0, empty->assignCIP(CIP_CANONICAL, nullptr, 0));
}

TEST(CipRanks, RefinementTable) {
  struct Case {
    const char* smiles;
    unsigned flags;
    std::vector<uint32_t> ranks;
  };
  const Case cases[] = {
      // Hydrogens are ranked but not counted as neighbours: all six alike.
      {"[H]C([H])([H])C([H])([H])[H]", 0, {1, 2, 1, 1, 2, 1, 1, 1}},
      // Counted under 0x200 they change nothing here either.
      {"[H]C([H])([H])C([H])([H])[H]", CIP_COUNT_H, {1, 2, 1, 1, 2, 1, 1, 1}},
      // Double and triple bonds count their neighbour two and three times.
      {"C=CC", 0, {2, 3, 1}},
      {"C#CC", 0, {2, 3, 1}},
      {"C=CC", CIP_PLAIN_RANKS, {1, 2, 1}},
      {"C=CC", CIP_BOND_TYPES, {2, 3, 1}},
      // Symmetric atoms share a rank.
      {"CC(C)O", 0, {1, 2, 1, 3}},
      {"OCC(O)CO", 0, {3, 1, 2, 4, 1, 3}},
      // The neighbour of higher rank decides before the one of lower rank.
      {"CCCO", 0, {1, 2, 3, 4}},
      {"ClC(Br)CC", 0, {4, 3, 5, 2, 1}},
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.ranks, ranked(k.smiles, k.flags)) << k.smiles << " flags " << k.flags;
}

// Carboxylate and nitro oxygens get the same initial codes whatever their
// drawn charges; the three sulfonate oxygens keep theirs.
TEST(CipRanks, TerminalOxygenCharges) {
  struct Case {
    const char* smiles;
    int oxA, oxB;      // two terminal oxygens
    bool alikeAtFirst; // equal initial codes
    unsigned flags;
    int order;         // sign of rank(oxA) - rank(oxB) after refinement
  };
  const Case cases[] = {
      {"CC(=O)[O-]", 2, 3, true, CIP_PLAIN_RANKS, 0},
      {"CC(=O)[O-]", 2, 3, true, 0, 1},
      {"CC(=O)O", 2, 3, true, 0, 1},
      {"C[N+](=O)[O-]", 2, 3, true, CIP_PLAIN_RANKS, 0},
      {"CS(=O)(=O)[O-]", 2, 4, false, CIP_PLAIN_RANKS, 1},
      {"CS(=O)(=O)[O-]", 2, 3, true, CIP_PLAIN_RANKS, 0},
      {"CS(=O)(=O)[O-]", 3, 4, false, 0, 1},
  };
  for (const Case& k : cases) {
    Chemical c = smiles(k.smiles);
    ASSERT_FALSE(c.isNull());
    std::vector<S_PRI_AT> recs(static_cast<size_t>(c->nAtoms()));
    c->initCIP(k.flags, recs.data(), 0);
    EXPECT_EQ(k.alikeAtFirst, c->atom(k.oxA).cipRank == c->atom(k.oxB).cipRank) << k.smiles;
    if (!k.alikeAtFirst) {
      EXPECT_GT(c->atom(k.oxA).cipRank, c->atom(k.oxB).cipRank) << k.smiles;
    }
    c->assignCIP(k.flags, nullptr, 0);
    int d = int(c->atom(k.oxA).cipRank) - int(c->atom(k.oxB).cipRank);
    EXPECT_EQ(k.order, (d > 0) - (d < 0)) << k.smiles << " flags " << k.flags;
  }
}

// In pyridine as drawn, C2 lists N first and C6 lists N second: with the
// alternating weights C2 counts N twice and ranks above C6; with halved
// aromatic ranks they are alike.
TEST(CipRanks, AromaticNeighbourWeights) {
  Chemical c = chemFrom({EL_C, EL_C, EL_C, EL_N, EL_C, EL_C},
                        {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 0, 4}});
  ASSERT_EQ(&c->atom(3), c->atom(2).nbr[0]);
  ASSERT_EQ(&c->atom(3), c->atom(4).nbr[1]);
  c->assignCIP(0, nullptr, 0);
  EXPECT_GT(c->atom(2).cipRank, c->atom(4).cipRank);
  c->assignCIP(CIP_AROMATIC_HALF, nullptr, 0);
  EXPECT_EQ(c->atom(2).cipRank, c->atom(4).cipRank);
  EXPECT_EQ(c->atom(1).cipRank, c->atom(5).cipRank);
}

// Two carbons with 60 terminal neighbours each: A's last eleven (in
// neighbour order) are oxygens, B's are all carbons. With the cap only the
// first 49 neighbours count, and those are alike.
TEST(CipRanks, CodesStopAtFifty) {
  for (int oxygens : {11, 5}) {
    int fill = oxygens == 11 ? 60 : 45;
    std::vector<int> el{EL_C, EL_C};
    Bonds bonds;
    // Neighbour lists run in reverse bond order: oxygens bonded first end last.
    for (int k = 0; k < fill; ++k) {
      el.push_back(k < oxygens ? EL_O : EL_C);
      bonds.push_back({0, int(el.size()) - 1, 1});
    }
    for (int k = 0; k < fill; ++k) {
      el.push_back(EL_C);
      bonds.push_back({1, int(el.size()) - 1, 1});
    }
    Chemical c = chemFrom(el, bonds);
    c->assignCIP(0, nullptr, 0);
    if (oxygens == 11) {
      EXPECT_EQ(c->atom(0).cipRank, c->atom(1).cipRank);
    } else {
      EXPECT_GT(c->atom(0).cipRank, c->atom(1).cipRank);
    }
  }
}

// Canonical ranks are 10, 20, ... 10 n; of two symmetric atoms the lower
// index ranks lower.
TEST(CipRanks, CanonicalRanksAreSpacedByTen) {
  const char* texts[] = {"CCC", "OCC(O)CO", "C1CCCCC1", "CC(C)(C)C", "C12C3C4C1C5C2C3C45",
                         "[H]C([H])([H])C([H])([H])[H]", "C1CC1"};
  for (const char* t : texts) {
    Chemical c = smiles(t);
    ASSERT_FALSE(c.isNull());
    c->assignCIP(CIP_CANONICAL, nullptr, 0);
    std::vector<uint32_t> can = ranks(c), sorted = can;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < c->nAtoms(); ++i) EXPECT_EQ(uint32_t(10 * (i + 1)), sorted[size_t(i)]) << t;
    // The element is the first code.
    for (int i = 0; i < c->nAtoms(); ++i)
      for (int j = 0; j < c->nAtoms(); ++j)
        if (c->atom(i).element() < c->atom(j).element()) {
          EXPECT_LT(can[size_t(i)], can[size_t(j)]) << t;
        }
  }
  EXPECT_EQ((std::vector<uint32_t>{10, 30, 20}), ranked("CCC", CIP_CANONICAL));
  EXPECT_EQ((std::vector<uint32_t>{10, 20, 30}), ranked("C1CC1", CIP_CANONICAL));
}

// A chain of n carbons with a methyl on its middle atom; above 6,553 atoms
// ten times the count no longer fits 16 bits.
Chemical longChain(int n) {
  Bonds bonds;
  for (int i = 0; i + 1 < n; ++i) bonds.push_back({i, i + 1, 1});
  bonds.push_back({n / 2, n, 1});
  return chemFrom(std::vector<int>(size_t(n) + 1, EL_C), bonds);
}

TEST(CipRanks, CanonicalRanksOfLargeChemicals) {
  for (int n : {7001, 20001}) {
    Chemical c = longChain(n);
    c->assignCIP(CIP_CANONICAL, nullptr, 0);
    std::vector<uint32_t> r = ranks(c), sorted = r;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(uint32_t(10 * (i + 1)), sorted[i]) << n;
    // Atoms i and n - 1 - i mirror each other: the lower index ranks lower,
    // and ranks fall towards the chain ends.
    for (int i = 0; i < n / 2; ++i) ASSERT_LT(r[size_t(i)], r[size_t(n - 1 - i)]) << i;
    for (int i = 1; i < n / 2; ++i) ASSERT_LT(r[size_t(i - 1)], r[size_t(i)]) << i;
    // The neighbour codes carry bond types above the rank: a double bond at
    // one end beats any rank difference.
    c->bond(0).type = BT_DOUBLE;
    c->calcConnectivity(0);
    c->assignCIP(CIP_CANONICAL, nullptr, 0);
    EXPECT_GT(c->atom(0).cipRank, c->atom(n - 1).cipRank) << n;
  }
}

// The canonical ranks pass by pass as the refinement defines them: every
// tied class re-coded from all neighbour ranks each pass, all records
// sorted and renumbered, ranks spaced by ten, the first atom of the lowest
// tied class lowered by one. The engine must end with the same ranks.
void referenceCanonical(ChemicalData& c, unsigned flags) {
  int n = c.nAtoms();
  std::vector<S_PRI_AT> recs(static_cast<size_t>(n));
  c.initCIP(flags, recs.data(), 0);
  auto count = [&] {
    int k = 0;
    for (int i = 0; i < n; ++i)
      if (i == 0 || !S_PRI_AT::sameClass(recs[size_t(i - 1)], recs[size_t(i)])) ++k;
    return k;
  };
  for (;;) {
    int classes = count();
    for (;;) {
      std::vector<char> tied(static_cast<size_t>(n), 0);
      for (int i = 0; i < n; ++i)
        tied[size_t(i)] = (i > 0 && S_PRI_AT::sameClass(recs[size_t(i - 1)], recs[size_t(i)])) ||
                          (i + 1 < n && S_PRI_AT::sameClass(recs[size_t(i)], recs[size_t(i + 1)]));
      for (int i = 0; i < n; ++i) {
        if (!tied[size_t(i)]) continue;
        S_PRI_AT& r = recs[size_t(i)];
        S_KIV_AT& a = *r.atom;
        r.nCodes = 1;
        for (int k = 0; k < a.nNbr; ++k) {
          int type = (flags & CIP_PLAIN_RANKS) ? 0 : a.nbrType(k);
          r.push(int32_t(type << CIP_BOND_TYPE_SHIFT) | int32_t(a.nbr[k]->cipRank));
        }
        if (a.nNbr == 2 && a.nbr[0]->isConnectedTo(a.nbr[1])) r.push(1);
        std::sort(r.codes + 1, r.codes + r.nCodes, [](int32_t x, int32_t y) { return x > y; });
      }
      S_PRI_AT::sort(n, recs.data());
      S_PRI_AT::reassign_priorities(n, recs.data(), false, 1);
      int now = count();
      if (now == classes) break;
      classes = now;
    }
    S_PRI_AT::reassign_priorities(n, recs.data(), false, 10);
    if (classes == n) break;
    S_PRI_AT::reassign_priorities(n, recs.data(), true, 1);
  }
}

// Random molecules: trees with a few ring closures, elements among five
// and bond types single, double and aromatic.
Chemical randomChemical(std::mt19937& rng, int n) {
  const int elements[] = {EL_C, EL_C, EL_C, EL_N, EL_O};
  std::vector<int> el;
  for (int i = 0; i < n; ++i) el.push_back(elements[rng() % 5]);
  Bonds bonds;
  for (int i = 1; i < n; ++i) bonds.push_back({int(rng() % unsigned(i)), i, 1 + int(rng() % 8 == 0)});
  for (int k = 0; k < n / 6; ++k) {
    int a = int(rng() % unsigned(n)), b = int(rng() % unsigned(n));
    bool fresh = a != b;
    for (const auto& x : bonds)
      if ((x[0] == a && x[1] == b) || (x[0] == b && x[1] == a)) fresh = false;
    if (fresh) bonds.push_back({a, b, rng() % 4 == 0 ? BT_AROMATIC : BT_SINGLE});
  }
  return chemFrom(el, bonds);
}

TEST(CipRanks, CanonicalRanksFollowThePasses) {
  std::mt19937 rng(99);
  std::vector<Chemical> cases;
  const char* texts[] = {"CCC", "C1CC1", "C12C3C4C1C5C2C3C45", "CC(C)(C)C", "C1CCC2(CC1)CCCC2",
                         "[H]C([H])([H])C([H])([H])[H]", "OC(=O)C=CC(=O)O", "CCCCCCCCCCCC"};
  for (const char* t : texts) cases.push_back(smiles(t));
  for (int k = 0; k < 40; ++k) cases.push_back(randomChemical(rng, 4 + int(rng() % 40)));
  // Symmetric shapes: a long chain and a large even ring.
  cases.push_back(carbonRing(60));
  cases.push_back(longChain(301));
  for (Chemical& c : cases) {
    ASSERT_FALSE(c.isNull());
    for (unsigned f : {unsigned(CIP_CANONICAL), unsigned(CIP_CANONICAL | CIP_PLAIN_RANKS)}) {
      referenceCanonical(*c.data(), f);
      std::vector<uint32_t> expected = ranks(c);
      c->assignCIP(f, nullptr, 0);
      ASSERT_EQ(expected, ranks(c)) << c->nAtoms() << " atoms, flags " << f;
    }
  }
}

TEST(CipRanks, RanksDoNotDependOnTheNumbering) {
  const char* texts[] = {
      "CCO", "CC(C)C(=O)O", "OCC(O)CO", "C1CCCCC1", "C1CC2CCC1CC2", "CC(=O)OC1CCCCC1C(=O)O",
      "NC(CO)C(=O)O", "CC(C)(C)C#N", "C=CC=CC=C", "OC1CCC(O)CC1", "C1CC1C1CC1", "CCN(CC)CC",
      "O=C(O)CC(O)(CC(=O)O)C(=O)O", "CC(=O)[O-]", "C[N+](=O)[O-]", "CS(=O)(=O)[O-]",
      "FC(F)(F)C(Cl)Br", "C12C3C4C1C5C2C3C45", "C1CC2CC1C2", "CC1(C)CCCC1", "C1CCC2(CC1)CCCC2",
      "OC(=O)C=CC(=O)O", "NCCCCC(N)C(=O)O", "CC(C)CC(C)C", "C1OC1", "CSSC", "N#CC#N",
      "[H]C([H])([H])O[H]", "CC(C)(O)C(C)(C)O", "C1CCC(CC1)C1CCCCC1", "CCCCCCCCCCCC",
      "C(C)(C)C(C)(C)C(C)(C)C", "O=C1CCC(=O)CC1", "CC(N)C(=O)NC(C)C(=O)O",
  };
  const unsigned modes[] = {0, CIP_PLAIN_RANKS, CIP_AROMATIC_HALF, CIP_BOND_TYPES, CIP_COUNT_H,
                            CIP_CANONICAL};
  std::mt19937 rng(1234);
  for (const char* t : texts) {
    Chemical c = smiles(t);
    ASSERT_FALSE(c.isNull());
    int n = c->nAtoms();
    for (int trial = 0; trial < 4; ++trial) {
      std::vector<int> perm(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) perm[size_t(i)] = i;
      std::shuffle(perm.begin(), perm.end(), rng);
      Chemical p = renumbered(c, perm, rng);
      for (unsigned f : modes) {
        c->assignCIP(f, nullptr, 0);
        p->assignCIP(f, nullptr, 0);
        if (f & CIP_CANONICAL) {
          EXPECT_EQ(canonicalGraph(c), canonicalGraph(p)) << t;
          continue;
        }
        for (int i = 0; i < n; ++i)
          ASSERT_EQ(c->atom(i).cipRank, p->atom(perm[size_t(i)]).cipRank)
              << t << " flags " << f << " atom " << i;
      }
    }
  }
}

// Without records and without tie breaking, assignCIP refines classes of
// atoms rather than sorting records: its ranks must be those of the record
// passes (initCIP, then the refinement of the records) for every flag
// combination and mask, charges, isotopes, hydrogens and long code lists
// included.
TEST(CipRanks, RanksWithoutRecordsEqualTheRecordPasses) {
  std::mt19937 rng(4321);
  std::vector<Chemical> cases;
  const char* texts[] = {"[H]C([H])([H])C([H])([H])[H]",
                         "CC(=O)[O-]",
                         "C[N+](=O)[O-]",
                         "c1ccccc1C(=O)O",
                         "c1ccc2[nH]ccc2c1",
                         "[13CH3]CC",
                         "C1CC2CCC1CC2",
                         "OC(=O)C=CC(=O)O",
                         "N[C@@H](C)C(=O)O",
                         "C12C3C4C1C5C2C3C45"};
  for (const char* t : texts) cases.push_back(smiles(t));
  for (int k = 0; k < 30; ++k) cases.push_back(randomChemical(rng, 2 + int(rng() % 40)));
  // One atom with sixty neighbours: more codes than a record holds.
  Bonds star;
  for (int i = 1; i <= 60; ++i) star.push_back({0, i, i % 3 == 0 ? BT_DOUBLE : BT_SINGLE});
  cases.push_back(chemFrom(std::vector<int>(61, EL_C), star));
  // Long chains, rings and trees: classes split a few atoms per pass, from
  // either end of a class.
  Bonds chain;
  for (int i = 0; i + 1 < 300; ++i) chain.push_back({i, i + 1, i == 40 ? BT_DOUBLE : BT_SINGLE});
  cases.push_back(chemFrom(std::vector<int>(300, EL_C), chain));
  cases.push_back(carbonRing(120));
  cases.push_back(randomChemical(rng, 400));
  const unsigned modes[] = {0,
                            CIP_PLAIN_RANKS,
                            CIP_AROMATIC_HALF,
                            CIP_BOND_TYPES,
                            CIP_COUNT_H | CIP_AROMATIC_HALF,
                            CIP_H_NUMBERS,
                            CIP_ELEMENT_BLIND | CIP_BOND_TYPES,
                            CIP_SMILES_CHIRALITY | CIP_RGROUPS_ALIKE};
  for (Chemical& c : cases) {
    ASSERT_FALSE(c.isNull());
    int n = c->nAtoms();
    // A mask over about half the atoms.
    for (int i = 0; i < n; ++i)
      if (rng() % 2) c->atom(i).flags |= AT_MARKED;
    for (unsigned f : modes)
      for (unsigned mask : {0u, unsigned(AT_MARKED)}) {
        std::vector<S_PRI_AT> recs(static_cast<size_t>(n));
        c->initCIP(f, recs.data(), mask);
        c->assignCIP(f, recs.data(), mask);
        std::vector<uint32_t> expected = ranks(c);
        for (int i = 0; i < n; ++i) c->atom(i).cipRank = 0;
        c->assignCIP(f, nullptr, mask);
        ASSERT_EQ(expected, ranks(c)) << n << " atoms, flags " << f << " mask " << mask;
      }
  }
}

// The rank engine over records given by the caller: refinement only, from
// the records' ranks.
TEST(CipRanks, GivenRecordsAreOnlyRefined) {
  Chemical c = smiles("CCCC");
  ASSERT_FALSE(c.isNull());
  std::vector<S_PRI_AT> recs(4);
  c->initCIP(0, recs.data(), 0);
  // Promote atom 0 above the rest, as an enumeration does.
  for (S_PRI_AT& r : recs)
    if (r.atom == &c->atom(0)) r.codes[0] = c->atom(0).cipRank = 4 + r.codes[0];
  S_PRI_AT::sort(4, recs.data());
  c->assignCIP(0, recs.data(), 0);
  EXPECT_EQ((std::vector<uint32_t>{4, 3, 2, 1}), ranks(c));
  for (int i = 1; i < 4; ++i) EXPECT_LT(S_PRI_AT::cmp_cip(&recs[size_t(i - 1)], &recs[size_t(i)]), 0);
}

TEST(CipRanks, InitialCodesByFlags) {
  // Element-blind codes put every atom into one class.
  Chemical c = smiles("OC(=O)[NH3+]");
  ASSERT_FALSE(c.isNull());
  std::vector<S_PRI_AT> recs(static_cast<size_t>(c->nAtoms()));
  c->initCIP(CIP_ELEMENT_BLIND, recs.data(), 0);
  for (int i = 0; i < c->nAtoms(); ++i) EXPECT_EQ(1u, c->atom(i).cipRank);
  // Atoms outside the mask keep empty records, which sort first.
  std::vector<S_PRI_AT> part(static_cast<size_t>(c->nAtoms()));
  c->atom(1).flags |= AT_MARKED;
  c->atom(3).flags |= AT_MARKED;
  c->initCIP(0, part.data(), AT_MARKED);
  EXPECT_EQ(&c->atom(1), part[2].atom);
  EXPECT_EQ(&c->atom(3), part[3].atom);
  EXPECT_EQ(1u, c->atom(0).cipRank);
  EXPECT_EQ(1u, c->atom(2).cipRank);
  // R-group atoms alike under 0x8000.
  Chemical r = chemFrom({EL_R1, EL_C, EL_R1 + 2}, {{0, 1, 1}, {1, 2, 1}});
  r->assignCIP(CIP_RGROUPS_ALIKE, nullptr, 0);
  EXPECT_EQ(r->atom(0).cipRank, r->atom(2).cipRank);
  r->assignCIP(0, nullptr, 0);
  EXPECT_LT(r->atom(0).cipRank, r->atom(2).cipRank);
  // A stereo label separates otherwise equal atoms under 0x2 | 0x4.
  Chemical m = smiles("CC(C)C");
  ASSERT_FALSE(m.isNull());
  m->atom(0).flags |= AT_CHIR_R;
  m->assignCIP(CIP_CANONICAL | CIP_STEREO_LABEL, nullptr, 0);
  EXPECT_EQ(30u, m->atom(0).cipRank);
}

TEST(CipRanks, NeighbourListOfACentre) {
  // A carbon with twelve neighbours, one wedge and one hash.
  std::vector<int> el{EL_C};
  Bonds bonds;
  const int elements[] = {EL_H, 9, 17, 35, 53, EL_O, EL_N, EL_S, 15, 5, 14, EL_O};
  for (int e : elements) {
    el.push_back(e);
    bonds.push_back({0, int(el.size()) - 1, 1});
  }
  Chemical c = chemFrom(el, {});
  for (const auto& b : bonds) {
    S_BO bo(b[0], b[1], b[2]);
    if (b[1] == 12) bo.stereo = BS_HASH;
    if (b[1] == 6) bo.stereo = BS_WEDGE;
    c->addBond(bo);
  }
  c->calcConnectivity(0);
  c->assignCIP(0, nullptr, 0);
  S_CHI_NEI list[CIP_MAX_NEIGHBOURS];
  ASSERT_EQ(10, mk_nei_list(&c->atom(0), list, 0));
  for (int k = 1; k < 10; ++k) EXPECT_GE(list[k - 1].atom->cipRank, list[k].atom->cipRank);
  // Neighbours run 12, 11, ..., so the walk stops before atoms 2 and 1.
  std::set<int> seen;
  for (int k = 0; k < 10; ++k) seen.insert(c->atomIndex(list[k].atom));
  EXPECT_EQ(0u, seen.count(1));
  EXPECT_EQ(0u, seen.count(2));
  // The two oxygens (atoms 6 and 12) rank alike and keep neighbour order,
  // 12 first; 12 carries the hash, 6 the wedge.
  int at12 = -1, at6 = -1;
  for (int k = 0; k < 10; ++k) {
    if (list[k].atom == &c->atom(12)) at12 = k;
    if (list[k].atom == &c->atom(6)) at6 = k;
  }
  ASSERT_EQ(at12 + 1, at6);
  EXPECT_EQ(6, list[at12].wedge);
  EXPECT_EQ(1, list[at6].wedge);
  // Masked: only marked neighbours.
  c->atom(3).flags |= AT_MARKED;
  c->atom(4).flags |= AT_MARKED;
  ASSERT_EQ(2, mk_nei_list(&c->atom(0), list, AT_MARKED));
  EXPECT_EQ(&c->atom(4), list[0].atom);  // bromine above chlorine
}

TEST(CipRanks, RingBondsInTheNeighbourList) {
  Chemical c = smiles("CC1CCCC1");
  ASSERT_FALSE(c.isNull());
  c->assignCIP(0, nullptr, 0);
  S_CHI_NEI list[CIP_MAX_NEIGHBOURS];
  ASSERT_EQ(3, mk_nei_list(&c->atom(1), list, 0));
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(list[k].atom == &c->atom(0) ? 0 : 1, list[k].ringBond) << k;
}

TEST(CipRanks, ComparisonsAndTheRankList) {
  int32_t v[] = {3, 9, 1};
  std::qsort(v, 3, sizeof(int32_t), cmp_pri_int);
  EXPECT_EQ((std::vector<int32_t>{9, 3, 1}), std::vector<int32_t>(v, v + 3));
  Chemical r = chemFrom({EL_R1 + 4, EL_C, EL_R1}, {{0, 1, 1}, {1, 2, 1}});
  r->atom(1).common.rgroupNum = 3;
  S_KIV_AT* at[] = {&r->atom(0), &r->atom(1), &r->atom(2)};
  std::qsort(at, 3, sizeof(S_KIV_AT*), cmp_at_rnum);
  EXPECT_EQ(&r->atom(2), at[0]);
  EXPECT_EQ(&r->atom(1), at[1]);
  EXPECT_EQ(&r->atom(0), at[2]);
  Chemical c = smiles("CCO");
  ASSERT_FALSE(c.isNull());
  c->assignCIP(0, nullptr, 0);
  GVector<uint16_t> l = c->cip_list(nullptr);
  ASSERT_EQ(3, l.size());
  EXPECT_EQ(0, l[0]);
  EXPECT_EQ(1, l[1]);
  EXPECT_EQ(2, l[2]);
}

}  // namespace cipranks_test
