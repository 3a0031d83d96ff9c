// Tests of the substructure matcher: the search's edge cases (empty and
// larger queries, non-induced matching, count-all, fragment 1, fixed start
// pairs), the search order of the maps, marking and R labels, bracket
// hydrogens, replacement copying, the stereo check, the match state
// (levels, neighbour lists of large chemicals, the cached state after
// edits), the structure key and the small atom and bond routines.
#include "chem/smiles/matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/chem/model/chemfixture.h"
#include "tests/engine/testscript.h"

namespace matcher_test {

Chemical smiles(const char* text) {
  if (!*text) return Chemical(new ChemicalData());
  Chemical c(KivString(text), nullptr);
  EXPECT_FALSE(c.isNull()) << text;
  return c;
}

// A chain of n carbons.
Chemical carbonChain(int n) {
  std::vector<std::array<int, 3>> bonds;
  for (int i = 0; i + 1 < n; ++i) bonds.push_back({i, i + 1, BT_SINGLE});
  return chemFrom(std::vector<int>(size_t(n), EL_C), bonds);
}

TEST(Matcher, SearchEdgeCases) {
  struct Case {
    const char* target;
    const char* query;
    unsigned flags;
    int expected;
  };
  const Case cases[] = {
      {"", "", 0, 1},                      // empty matches only empty
      {"C", "", 0, 0},
      {"", "C", 0, 0},
      {"CCC", "C1CC1", 0, 0},              // fewer target bonds
      {"C1CC1", "CCC", 0, 1},              // extra target bond: not induced
      {"CC(C)C", "C1CC1", 0, 0},
      {"CCOC", "COC", 0, 1},
      {"CCCC", "COC", 0, 0},
      {"c1ccc2ccccc2c1", "c1ccccc1", MT_COUNT_ALL, 1},  // rings share a bond
      {"c1ccccc1Cc1ccccc1", "c1ccccc1", MT_COUNT_ALL, 2},
      {"CCC", "C", MT_COUNT_ALL, 3},       // bondless: atom-disjoint
      {"CCCC", "CC", MT_COUNT_ALL, 3},     // bond-disjoint
      {"CCCC.N", "N", 0, 1},
      {"CCCC.N", "N", MT_MAIN_FRAGMENT, 0},  // only fragment 1
      {"O.CCO", "O", MT_MAIN_FRAGMENT, 1},
      {"c1ccccc1", "C", 0, 0},             // aliphatic query, aromatic ring
      {"c1ccccc1", "c", 0, 1},
      {"C=O", "CO", 0, 0},                 // bond types
      {"CO", "C=O", 0, 0},
      {"C=O", "CO", MT_NO_BONDS, 1},
      {"CCN", "OO", MT_TOPOLOGY, 1},
      {"CC[O-]", "[O-]", 0, 1},
      {"CCO", "[O-]", 0, 0},
      {"CCO", "[O-]", MT_NO_CHARGE, 1},
      {"c1ccccc1", "c:c", 0, 1},
      {"c1ccccc1", "c-c", 0, 0},           // single bond query, aromatic bond
      {"c1ccccc1-c1ccccc1", "c-c", 0, 1},
      {"C1=CC=CC=C1", "c1ccccc1", 0, 1},   // perceived aromatic
  };
  for (const Case& k : cases) {
    Chemical t = smiles(k.target), q = smiles(k.query);
    EXPECT_EQ(k.expected, t->match(0, q.data(), k.flags, nullptr, nullptr))
        << k.target << " / " << k.query << " flags " << k.flags;
  }
  Chemical t = smiles("CC");
  EXPECT_EQ(0, t->match(0, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(0, fnsbuu(0, 0, nullptr, t.data(), nullptr, nullptr, false, nullptr, nullptr, false,
                      0, -1, nullptr, -1));
}

TEST(Matcher, MapsFollowTheSearchOrder) {
  // The query atom with most neighbours first, then atoms bonded to the
  // one before, else the first unused one.
  Chemical t = smiles("CC(C)CN"), q = smiles("CC(C)C");
  NumVector<int> tm, qm;
  ASSERT_EQ(1, t->match(0, q.data(), 0, &tm, &qm));
  ASSERT_EQ(4, qm.size());
  EXPECT_EQ((std::vector<int>{1, 0, 2, 3}), (std::vector<int>{qm[0], qm[1], qm[2], qm[3]}));
  EXPECT_EQ((std::vector<int>{1, 0, 2, 3}), (std::vector<int>{tm[0], tm[1], tm[2], tm[3]}));

  // A fixed start: query atom 0 on target atom 3.
  ASSERT_EQ(1, t->matchFromAtom(3, 0, q.data(), 0, &tm, &qm));
  EXPECT_EQ(3, tm[0]);
  EXPECT_EQ(0, qm[0]);
  EXPECT_EQ(1, tm[1]);  // the branching atom next to it

  // A start pair whose atoms differ gives nothing; so does one out of range.
  tm.clear();
  EXPECT_EQ(0, t->matchFromAtom(4, 0, q.data(), 0, &tm, &qm));
  EXPECT_EQ(0, tm.size());
  EXPECT_EQ(0, t->matchFromAtom(9, 0, q.data(), 0, &tm, &qm));
}

// Counting all with one occurrence, the maps give that occurrence, not
// what the pass that found no second one left behind.
TEST(Matcher, CountingAllMapsTheOccurrenceFound) {
  struct Case {
    const char* target;
    const char* query;
  };
  const Case cases[] = {
      {"CC(C)CCCO", "CC(C)C.O"},
      {"OCCCCCCN", "O.N"},
      {"c1ccccc1CCO", "c1ccccc1.O"},
      {"CCO", "CO"},
  };
  for (const Case& k : cases) {
    Chemical t = smiles(k.target), q = smiles(k.query);
    NumVector<int> tm, qm;
    ASSERT_EQ(1, t->match(0, q.data(), MT_COUNT_ALL, &tm, &qm)) << k.target;
    ASSERT_EQ(q->nAtoms(), tm.size()) << k.target;
    std::vector<int> onto(size_t(q->nAtoms()), -1);
    std::vector<int> seen;
    for (int i = 0; i < tm.size(); ++i) {
      ASSERT_TRUE(tm[i] >= 0 && tm[i] < t->nAtoms() && qm[i] >= 0 && qm[i] < q->nAtoms());
      EXPECT_EQ(q->atom(qm[i]).element(), t->atom(tm[i]).element()) << k.target;
      EXPECT_EQ(std::count(seen.begin(), seen.end(), tm[i]), 0) << k.target << " atom " << tm[i];
      seen.push_back(tm[i]);
      onto[size_t(qm[i])] = tm[i];
    }
    for (int b = 0; b < q->nBonds(); ++b) {
      int a = onto[q->bond(b).atomA], c = onto[q->bond(b).atomB];
      bool bonded = false;
      for (int m = 0; m < t->nBonds(); ++m)
        bonded = bonded || (t->bond(m).atomA == a && t->bond(m).atomB == c) ||
                 (t->bond(m).atomA == c && t->bond(m).atomB == a);
      EXPECT_TRUE(bonded) << k.target << " query bond " << b;
    }
  }
}

// A query whose two atoms are joined only by a bond of no type (a Molfile
// bond type 0) takes no target bond, which is what tells one occurrence
// from the next when counting all: the count ends, at most one occurrence
// for each first atom, where it found the same one for ever.
TEST(Matcher, CountingAllEndsForAQueryThatTakesNoBond) {
  Chemical q(new ChemicalData());
  S_KIV_AT any;
  any.common.element = EL_ANY;
  q->addAtom(any);
  S_KIV_AT h;
  h.common.element = EL_H;
  q->addAtom(h);
  q->addBond(S_BO(0, 1, BT_NONE));
  q->processChemical_new(false);
  Chemical t = smiles("OC(=O)c1ccccc1Cl");
  t->buildHydrogens(0, false);
  int n = t->match(0x4000000, q.data(), MT_COUNT_ALL, nullptr, nullptr);
  EXPECT_GE(n, 1);
  EXPECT_LE(n, t->nAtoms());
}

TEST(Matcher, MarksMatchedAtomsAndBonds) {
  Chemical t = smiles("CCOCC"), q = smiles("CO");
  t->atom(4).flags |= AT_MARKED;
  ASSERT_EQ(1, t->match(AT_MARKED, q.data(), 0, nullptr, nullptr));
  std::string atoms, bonds;
  for (int i = 0; i < t->nAtoms(); ++i) atoms += (t->atom(i).flags & AT_MARKED) ? '1' : '0';
  for (int k = 0; k < t->nBonds(); ++k) bonds += (t->bond(k).flags & BO_MARKED) ? '1' : '0';
  EXPECT_EQ("01100", atoms);  // the earlier mark is cleared
  EXPECT_EQ("0100", bonds);
  EXPECT_TRUE(t->atom(1).flags & AT_MAPPED);

  // Kept marks (0x8); count-all marks every occurrence.
  t->atom(4).flags |= AT_MARKED;
  ASSERT_EQ(2, t->match(AT_MARKED, q.data(), MT_KEEP_MARKS | MT_COUNT_ALL, nullptr, nullptr));
  atoms.clear();
  for (int i = 0; i < t->nAtoms(); ++i) atoms += (t->atom(i).flags & AT_MARKED) ? '1' : '0';
  EXPECT_EQ("01111", atoms);
}

TEST(Matcher, RGroupAndLabelledQueryAtomsMarkTheirTargets) {
  // Query C-R1 with a labelled carbon and a ring bond at the R atom.
  Chemical q = chemFrom({EL_C, 121}, {{0, 1, BT_SINGLE}});
  q->atom(0).text = KivString("a");
  q->atom(0).flags |= AT_FROM_QUERY;
  Chemical t = smiles("C1CC1");
  ASSERT_EQ(1, t->match(AT_MARKED, q.data(), 0, nullptr, nullptr));
  int rAtom = -1, cAtom = -1;
  for (int i = 0; i < 3; ++i) {
    if (t->atom(i).apoMark == 1) rAtom = i;
    if (t->atom(i).text == KivString("a")) cAtom = i;
  }
  ASSERT_GE(rAtom, 0);
  ASSERT_GE(cAtom, 0);
  EXPECT_TRUE(t->atom(cAtom).flags & AT_FROM_QUERY);
  EXPECT_FALSE(t->atom(rAtom).flags & AT_FROM_QUERY);
  S_BO* b = t->findBondByAtoms(&t->atom(rAtom), &t->atom(cAtom));
  ASSERT_NE(nullptr, b);
  EXPECT_TRUE(b->flags & BO_RGROUP_RING);
  EXPECT_TRUE(b->flags & BO_MARKED);
  EXPECT_TRUE(t->atom(rAtom).flags & AT_MARKED);

  // Flag 0x800: R-group atoms and their bonds stay unmarked.
  Chemical t2 = smiles("C1CC1");
  ASSERT_EQ(1, t2->match(AT_MARKED, q.data(), MT_NO_RMARKS, nullptr, nullptr));
  int marked = 0, markedBonds = 0;
  for (int i = 0; i < 3; ++i) marked += (t2->atom(i).flags & AT_MARKED) ? 1 : 0;
  for (int k = 0; k < 3; ++k) markedBonds += (t2->bond(k).flags & BO_MARKED) ? 1 : 0;
  EXPECT_EQ(0, marked);  // the labelled atom takes a label too
  EXPECT_EQ(0, markedBonds);
}

TEST(Matcher, BracketHydrogensAreQueriesOnlyDuringTheSearch) {
  Chemical q = smiles("[CH3]");
  ASSERT_TRUE(q->flags & CH_FROM_SMILES);
  Chemical t = smiles("CC");
  ASSERT_EQ(1, t->match(0, q.data(), 0, nullptr, nullptr));
  EXPECT_EQ(0, q->atom(0).common.hCount);
  EXPECT_FALSE(q->atom(0).flags & AT_VISITED);
}

TEST(Matcher, ReplacementAttributesAreCopiedOntoTheMatch) {
  Chemical t = smiles("CCO"), q = smiles("CO"), r = smiles("CN");
  ASSERT_EQ(1, fnsbuu(0, 0, t.data(), q.data(), nullptr, nullptr, false, nullptr, nullptr, false,
                      0, -1, r.data(), -1));
  EXPECT_EQ(EL_C, t->atom(1).element());
  EXPECT_EQ(EL_N, t->atom(2).element());
  EXPECT_EQ(EL_C, t->atom(0).element());

  // A replacement atom flagged to keep its target changes only flags.
  Chemical t2 = smiles("CCO"), r2 = smiles("CN");
  r2->atom(1).flags |= AT_KEEP_TARGET;
  ASSERT_EQ(1, fnsbuu(0, 0, t2.data(), q.data(), nullptr, nullptr, false, nullptr, nullptr, false,
                      0, -1, r2.data(), -1));
  EXPECT_EQ(EL_O, t2->atom(2).element());

  // A bond type of the replacement; an aromatic target bond stays under 4.
  Chemical t3 = smiles("CCO"), r3 = smiles("C=O");
  ASSERT_EQ(1, fnsbuu(0, 0, t3.data(), q.data(), nullptr, nullptr, false, nullptr, nullptr, false,
                      0, -1, r3.data(), -1));
  EXPECT_EQ(BT_DOUBLE, t3->bond(1).type);
  EXPECT_EQ(BT_SINGLE, t3->bond(0).type);
}

TEST(Matcher, StereoCheckComparesLabelledCentres) {
  struct Case {
    const char* target;
    const char* query;
    unsigned flags;
    int expected;
  };
  const Case cases[] = {
      {"C[C@H](N)O", "C[C@H](N)O", MT_STEREO, 1},
      {"C[C@H](N)O", "C[C@@H](N)O", MT_STEREO, 0},
      {"C[C@H](N)O", "C[C@@H](N)O", 0, 1},                         // no check
      {"CC(N)O", "C[C@@H](N)O", MT_STEREO | MT_STEREO_UNKNOWN, 1},  // unknown passes
      {"CC(N)O", "C[C@@H](N)O", MT_STEREO, 0},
      {"C[C@H](N)O", "*[C@@H](N)O", MT_STEREO, 1},                 // wildcard neighbour
      // Symmetric queries: the search may map them the other way round.
      {"C[C@@H](O)[C@@H](C)O", "C[C@@H](O)[C@@H](C)O", MT_STEREO, 1},
      {"C[C@@H](O)[C@@H](C)O", "C[C@H](O)[C@H](C)O", MT_STEREO, 0},
      {"O[C@H](C)[C@@H](C)O", "C[C@@H](O)[C@@H](C)O", MT_STEREO, 1},  // same, written otherwise
      {"O[C@@H](C)[C@@H](C)O", "C[C@@H](O)[C@@H](C)O", MT_STEREO, 0},
  };
  for (const Case& k : cases) {
    Chemical t = smiles(k.target), q = smiles(k.query);
    std::vector<uint32_t> ranks;
    for (int i = 0; i < t->nAtoms(); ++i) ranks.push_back(t->atom(i).cipRank);
    EXPECT_EQ(k.expected, t->match(0, q.data(), k.flags, nullptr, nullptr))
        << k.target << " / " << k.query << " flags " << k.flags;
    for (int i = 0; i < t->nAtoms(); ++i) EXPECT_EQ(ranks[i], t->atom(i).cipRank);
  }
}

TEST(Matcher, StereoCheckTriesTheQuerysSymmetryNumberings) {
  // meso-Butane-2,3-diol has one centre of each label. Written the other
  // way round, the target's first centre has the label of the query's
  // second: the search's mapping fails the check and only the numbering
  // that swaps the query's halves passes, so the maps answer that one.
  const char* meso = "C[C@@H](O)[C@H](C)O";
  struct Case {
    const char* target;
    unsigned flags;
    int expected;
  };
  const Case cases[] = {
      {"C[C@H](O)[C@@H](C)O", MT_STEREO, 1},
      {"O[C@@H](C)[C@@H](C)O", MT_STEREO, 1},
      {"O[C@@H](C)[C@@H](C)O", MT_STEREO | MT_COUNT_ALL, 1},
      // The chiral isomers have no numbering that passes.
      {"C[C@@H](O)[C@@H](C)O", MT_STEREO, 0},
      {"C[C@H](O)[C@H](C)O", MT_STEREO, 0},
  };
  for (const Case& k : cases) {
    Chemical t = smiles(k.target), q = smiles(meso);
    NumVector<int> tm, qm;
    ASSERT_EQ(k.expected, t->match(0, q.data(), k.flags, &tm, &qm)) << k.target;
    if (k.expected != 1 || (k.flags & MT_COUNT_ALL)) continue;
    ASSERT_EQ(q->nAtoms(), qm.size()) << k.target;
    const uint32_t labels = AT_CHIR_S | AT_CHIR_R;
    int centres = 0;
    for (int i = 0; i < qm.size(); ++i) {
      uint32_t ql = q->atom(qm[i]).flags & labels;
      if (!ql) continue;
      ++centres;
      EXPECT_EQ(ql, t->atom(tm[i]).flags & labels) << k.target << " query atom " << qm[i];
    }
    EXPECT_EQ(2, centres) << k.target;
  }
}

TEST(Matcher, SuperpositionMovesTheTargetOntoTheQuery) {
  // Propanol's heavy atoms, the target shifted by (1, 2, 3).
  const float xyz[4][3] = {{0, 0, 0}, {1.5f, 0, 0}, {2.0f, 1.4f, 0}, {3.5f, 1.4f, 0.3f}};
  Chemical q = chemFrom({EL_C, EL_C, EL_C, EL_O}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  Chemical t = chemFrom({EL_C, EL_C, EL_C, EL_O}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  for (int i = 0; i < 4; ++i) {
    q->atom(i).x = xyz[i][0];
    q->atom(i).y = xyz[i][1];
    q->atom(i).z = xyz[i][2];
    t->atom(i).x = xyz[i][0] + 1;
    t->atom(i).y = xyz[i][1] + 2;
    t->atom(i).z = xyz[i][2] + 3;
  }
  ASSERT_EQ(1, t->match(0, q.data(), MT_SUPERIMPOSE, nullptr, nullptr));
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(xyz[i][0], t->atom(i).x, 1e-3) << i;
    EXPECT_NEAR(xyz[i][1], t->atom(i).y, 1e-3) << i;
    EXPECT_NEAR(xyz[i][2], t->atom(i).z, 1e-3) << i;
  }
  // fnsbuu's matrix carries the target's matched atoms onto the query's.
  for (int i = 0; i < 4; ++i) t->atom(i).x += 5;
  double m[16], deviation = -1;
  ASSERT_EQ(1, fnsbuu(0, 0, t.data(), q.data(), nullptr, nullptr, false, m, &deviation, false, 0,
                      -1, nullptr, -1));
  EXPECT_NEAR(-5.0, m[3], 1e-3);
  EXPECT_NEAR(0.0, deviation, 1e-4);
  // Count-all cancels the superposition.
  ASSERT_EQ(1, t->match(0, q.data(), MT_SUPERIMPOSE | MT_COUNT_ALL, nullptr, nullptr));
  EXPECT_NEAR(xyz[0][0] + 5, t->atom(0).x, 1e-3);
}

TEST(MatchState, LevelsStopAtFive) {
  mt_data_t m;
  ASSERT_EQ(1, alloc_mt_data(&m, 4));
  EXPECT_EQ(1, m.depth);
  for (int k = 2; k <= 5; ++k) EXPECT_EQ(1, push_mt_data(&m)) << k;
  EXPECT_EQ(0, push_mt_data(&m));
  EXPECT_EQ(5, m.depth);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(1, pop_mt_data(&m));
  EXPECT_EQ(0, pop_mt_data(&m));
  free_mt_data(&m);
  EXPECT_FALSE(m.allocated);
  EXPECT_EQ(0, alloc_mt_data(&m, 0));
}

TEST(MatchState, LargeChemicalsUseNeighbourLists) {
  // 5,000 atoms: tables would take 250 MB; the lists grow with the bonds.
  Chemical chain = carbonChain(5000);
  mt_data_t m;
  ASSERT_EQ(1, alloc_mt_data(&m, 5000));
  EXPECT_EQ(nullptr, m.adjacency);
  EXPECT_EQ(nullptr, m.bondPtrs);
  fill_mt_data(&m, chain.data(), 0);
  S_BO* b = nullptr;
  EXPECT_EQ(1, mt_adjacency(&m, 2500, 2501, &b));
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(2500, b->atomA);
  EXPECT_EQ(255, mt_adjacency(&m, 0, 2, nullptr));
  EXPECT_EQ(0, mt_adjacency(&m, 7, 7, nullptr));
  free_mt_data(&m);

  struct Case {
    const char* query;
    unsigned flags;
    int expected;
  };
  const Case cases[] = {
      {"CCCC", 0, 1},
      {"CC", MT_COUNT_ALL, 4999},
      {"CCC", MT_COUNT_ALL, 2499},
      {"C1CC1", 0, 0},
      {"CC(C)C", 0, 0},
  };
  for (const Case& k : cases) {
    Chemical q = smiles(k.query);
    EXPECT_EQ(k.expected, chain->match(0, q.data(), k.flags, nullptr, nullptr)) << k.query;
  }
  // The same answers as the tables give just below the size limit.
  Chemical small = carbonChain(kMtDenseAtoms);
  Chemical q = smiles("CCC");
  EXPECT_EQ((kMtDenseAtoms - 1) / 2, small->match(0, q.data(), MT_COUNT_ALL, nullptr, nullptr));
}

TEST(Matcher, QueriesOfSeveralPieces) {
  // A piece that fits nowhere ends the search at once, however many
  // placements the other pieces have in a long chain.
  Chemical chain = carbonChain(2000);
  struct Case {
    const char* query;
    unsigned flags;
    int expected;
  };
  const Case cases[] = {
      {"C.C.C.I", 0, 0},
      {"A.A.A.Aq", 0, 0},
      {"C.C.C", 0, 1},
      {"CC.CC", 0, 1},
      {"C.C.C", MT_COUNT_ALL, 666},  // atom-disjoint
  };
  for (const Case& k : cases) {
    Chemical q = smiles(k.query);
    EXPECT_EQ(k.expected, chain->match(0, q.data(), k.flags, nullptr, nullptr)) << k.query;
  }
  Chemical t = smiles("CCO.N"), q = smiles("O.N");
  NumVector<int> tm, qm;
  ASSERT_EQ(1, t->match(0, q.data(), 0, &tm, &qm));
  EXPECT_EQ(2, tm.size());
}

TEST(Matcher, PiecesPlacedAroundEachOther) {
  // A chain with a hydroxyl on every seventh carbon and no ring: the ring
  // piece fits nowhere, whatever the other pieces hold.
  std::string chain;
  for (int i = 0; i < 300; ++i) chain += i % 7 == 3 ? "C(O)" : "C";
  Chemical hydroxy = smiles(chain.c_str());
  struct Case {
    const char* target;  // null: the chain
    const char* query;
    unsigned flags;
    int expected;
  };
  const Case cases[] = {
      {nullptr, "CC(O)C.C1CCCCC1", 0, 0},
      {nullptr, "CC(O)C.CC(O)C.C1CCCCC1", 0, 0},
      {nullptr, "CC(O)C.CC(O)C.C1CCCCC1", MT_COUNT_ALL, 0},
      {nullptr, "CC(O)C.CC(O)C", 0, 1},
      // 43 hydroxyls, two bond-disjoint ones per occurrence (the bondless
      // piece consumes nothing).
      {nullptr, "CC(O)C.CC(O)C.O", MT_COUNT_ALL, 21},
      // The first placement of the branched piece takes the ring's atoms:
      // the ring fits on its own, so the search moves the branched piece.
      {"C1CC1(C)C.CC(C)C", "CC(C)C.C1CC1", 0, 1},
      {"C1CC1(C)C.CC(C)C", "CC(C)C.C1CC1", MT_COUNT_ALL, 1},
      {"C1CC1(C)C", "CC(C)C.C1CC1", 0, 0},
  };
  for (const Case& k : cases) {
    Chemical t = k.target ? smiles(k.target) : hydroxy, q = smiles(k.query);
    NumVector<int> tm, qm;
    EXPECT_EQ(k.expected, t->match(0, q.data(), k.flags, &tm, &qm))
        << (k.target ? k.target : "chain") << " / " << k.query << " flags " << k.flags;
  }
  // The branched piece sits on the chain, the ring on the ring.
  Chemical t = smiles("C1CC1(C)C.CC(C)C"), q = smiles("CC(C)C.C1CC1");
  NumVector<int> tm, qm;
  ASSERT_EQ(1, t->match(0, q.data(), 0, &tm, &qm));
  for (int i = 0; i < tm.size(); ++i) EXPECT_EQ(qm[i] >= 4, tm[i] < 3) << "query atom " << qm[i];
}

TEST(MatchState, CachedStateFollowsStructuralEdits) {
  Chemical c = smiles("CCO");
  mt_data_t* m = c->init_mt_data(0);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(3, m->size);
  EXPECT_EQ(m, c->init_mt_data(0));  // unchanged: the same state

  // A grown chemical never reads the short state.
  S_KIV_AT n;
  n.common.element = EL_N;
  c->addAtom(n);
  c->addBond(S_BO(2, 3, BT_SINGLE));
  c->calcConnectivity(0);
  m = c->init_mt_data(0);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(4, m->size);
  EXPECT_EQ(1, mt_adjacency(m, 2, 3, nullptr));

  // A changed bond type and a removed bond are seen too.
  c->bond(0).type = BT_DOUBLE;
  m = c->init_mt_data(0);
  EXPECT_EQ(BT_DOUBLE, m->adjacency[size_t(0) * 4 + 1 + 16]);
  c->bonds->count = 2;
  m = c->init_mt_data(0);
  EXPECT_EQ(255, mt_adjacency(m, 2, 3, nullptr));
}

TEST(StructKey, BitsOfThePatternsFound) {
  std::vector<Chemical> held;
  ChemicalData* patterns[213] = {};
  const std::pair<int, const char*> given[] = {{0, "C=O"}, {5, "N"}, {40, "c1ccccc1"},
                                               {212, "cC=O"}, {33, "O"}};
  for (const auto& g : given) {
    held.push_back(smiles(g.second));
    patterns[g.first] = held.back().data();
  }
  Chemical c = smiles("O=Cc1ccccc1");
  int32_t key[7];
  structkey(c.data(), key, patterns);
  EXPECT_EQ(int32_t(1u << 0), key[0]);                 // C=O; no N
  EXPECT_EQ(int32_t((1u << 1) | (1u << 8)), key[1]);  // O, benzene
  EXPECT_EQ(0, key[2] | key[3] | key[4] | key[5]);
  EXPECT_EQ(int32_t(1u << 20), key[6]);
  structkey(c.data(), key, nullptr);
  for (int w = 0; w < 7; ++w) EXPECT_EQ(0, key[w]);
}

TEST(AtomRoutines, DonorAcceptorClasses) {
  struct Case {
    const char* smiles;
    int atom;
    int kind;
    int expected;
  };
  const Case cases[] = {
      {"CC=O", 2, 1, 2},    // carbonyl oxygen: acceptor without hydrogen
      {"CN", 1, 1, 3},      // amine nitrogen: donor and acceptor
      {"CC", 0, 1, 4},      // methyl: neither
      {"c1ccccc1", 0, 2, 4},
      {"CC", 0, 3, 8},
      {"CCl", 1, 4, 7},
      {"C1CC1", 0, 5, 9},
      {"CC", 0, 6, 1},
      {"C#C", 0, 7, 2},
  };
  for (const Case& k : cases) {
    Chemical c = smiles(k.smiles);
    EXPECT_EQ(k.expected, c->atom(k.atom).dabe(k.kind)) << k.smiles << " kind " << k.kind;
  }
  EXPECT_EQ(KivString("1010"), dabe2str(5));
  EXPECT_EQ(KivString("0001"), dabe2str(8));
}

TEST(BondRoutines, KindsAndNeighbourRecords) {
  Chemical c = smiles("c1ccccc1C(=O)N");
  S_BO aromatic = c->bond(0), single(0, 1, BT_SINGLE), four(0, 1, BT_AROMATIC);
  EXPECT_TRUE(aromatic.match(four));
  EXPECT_FALSE(aromatic.match(single));
  EXPECT_TRUE(single.match(S_BO(2, 3, BT_SINGLE)));

  int carbonyl = 6;
  ASSERT_EQ(EL_C, c->atom(carbonyl).element());
  S_PAT_NEI nei[4];
  ASSERT_EQ(3, mkatnei(&c->atom(carbonyl), nei));
  EXPECT_EQ(EL_O, nei[0].atom->element());
  EXPECT_EQ(BT_DOUBLE, nei[0].code);
  EXPECT_EQ(EL_N, nei[1].atom->element());
  EXPECT_EQ(EL_C, nei[2].atom->element());
  S_KIV_AT lone;
  EXPECT_EQ(0, mkatnei(&lone, nei));
}

TEST(MatcherDiagnostics, PrintedMatrixAndConnections) {
  const uint8_t m[4] = {0, 1, 1, 0};
  FILE* f = tmpfile();
  ASSERT_NE(nullptr, f);
  print_mt(f, m, 2);
  Chemical c = smiles("C=CO");
  prconn(f, c.data());
  rewind(f);
  std::string text;
  char buf[256];
  while (fgets(buf, sizeof buf, f)) text += buf;
  fclose(f);
  EXPECT_EQ(
      "#define SZ 2\nstatic int mt[SZ][SZ] = {\n{0, 1 },\n{1, 0 }\n};\n"
      "2 \n1 2 \n1 \n",
      text);
}

// A page's screen runs under the page call's time: a ring pattern of three
// pieces fails only after trying every placement of its pieces over a
// chain of 450 atoms (many seconds of work), so the search must end with the
// call, and no later line of the page runs.
class MatchPageTest : public testscript::ScriptTest {
protected:
  void runAs(bool page, const char* text) {
    run(text, page ? CMFI_AUTO_STARTUP : 0);
    while (sh->inputDepth > 0) czcmfi();
  }
};

TEST_F(MatchPageTest, APageSearchEndsWithItsCallsTime) {
  runAs(false, "PAGE.timeBudgetMs = 50\n");
  std::string script = "test filter \"Nof_Fragments('" + std::string(450, 'C') +
                       "', 'C1CC.CC.CC1')\"\nprint \"after\"\n";
  runAs(true, script.c_str());
  EXPECT_NE(reported.find("[3266]"), std::string::npos) << reported;
  EXPECT_EQ(printed.find("after"), std::string::npos) << printed;
  // The user's own search of a connected pattern is not cut.
  runAs(false, ("test filter \"Nof_Fragments('" + std::string(300, 'C') + "', 'CC')\"\n").c_str());
  EXPECT_EQ(printed, "299\n");
  runAs(false, "PAGE.timeBudgetMs = 10000\n");
}

// Sub-queries nested five deep, one of them in two pieces, over a long
// chain: each sub-query is searched once per target atom while the search
// runs (without that memory this takes minutes), with the same answers.
TEST_F(MatchPageTest, NestedSubQueriesAreSearchedOncePerAtom) {
  const std::string chain = std::string(300, 'C') + "C=O";
  runAs(false, ("test filter \"Nof_Fragments('" + chain +
                "', '[$(C.[$(C[$(C[$(C[$(C=O)])])])])]')\"\n"
                "test filter \"Nof_Fragments('" + chain + "', '[$(C[$(C[$(C[$(C=O)])])])]')\"\n")
                   .c_str());
  EXPECT_EQ(printed, "0\n2\n") << reported;
}

}  // namespace matcher_test
