// Tests of the maximum common substructure: benzene in toluene by bonds,
// pieces below the minimum size dropped (with their atom pairs), a piece
// with an R point kept, the 30-atom switch of ring collapsing, the atom
// tests by flag, and results appended and sorted.
#include "chem/smiles/mcs.h"

#include <gtest/gtest.h>

#include <string>

#include "base/values/kivarray.h"
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace mcs_test {

Chemical smiles(const std::string& text) { return Chemical(KivString(text.c_str()), nullptr); }

TEST(Mces, BenzeneInTolueneByBonds) {
  Chemical benzene = smiles("c1ccccc1"), toluene = smiles("Cc1ccccc1");
  GVector<Chemical> result;
  benzene->MCES(toluene.data(), &result, nullptr, nullptr, true, MCS_HEAVY, false, nullptr, 3, 100);
  ASSERT_EQ(result.size(), 1);
  EXPECT_EQ(result[0]->nAtoms(), 6);
  EXPECT_EQ(result[0]->nBonds(), 6);
  for (int k = 0; k < 6; k++) EXPECT_TRUE(result[0]->bond(k).flags & BO_AROMATIC) << k;
  // Plain edge mode leaves the caller's atoms unmarked.
  for (int i = 0; i < 6; i++) EXPECT_FALSE(benzene->atom(i).flags & 2) << i;
}

TEST(Mces, SmallPiecesAreDropped) {
  // The common part: the C4 chain and the O-N pair, apart in both.
  Chemical a = smiles("CCCCSON"), b = smiles("CCCC.ON");
  Array<KivPair<int, int>> pairs;
  GVector<Chemical> result;
  a->MCES(b.data(), &result, &pairs, nullptr, false, MCS_HEAVY, false, nullptr, 3, 100);
  ASSERT_EQ(result.size(), 1);
  EXPECT_EQ(result[0]->nAtoms(), 4);
  ASSERT_EQ(pairs.count, 4);
  for (int k = 0; k < pairs.count; k++) {
    EXPECT_LT(pairs[k].first, 4);
    EXPECT_LT(pairs[k].second, 4);
  }
  for (int i = 0; i < a->nAtoms(); i++) EXPECT_EQ((a->atom(i).flags & 2) != 0, i < 4) << i;
  // With a minimum of 2 both pieces come back, the larger first.
  GVector<Chemical> both;
  a->MCES(b.data(), &both, nullptr, nullptr, false, MCS_HEAVY, false, nullptr, 2, 100);
  ASSERT_EQ(both.size(), 2);
  EXPECT_EQ(both[0]->nAtoms(), 4);
  EXPECT_EQ(both[1]->nAtoms(), 2);
}

TEST(Mces, PieceWithAnRPointIsKept) {
  Chemical a = smiles("CC.CCCC"), b = smiles("CC.CCCC");
  a->atom(0).common.rgroupNum = 1;
  GVector<Chemical> result;
  a->MCES(b.data(), &result, nullptr, nullptr, true, MCS_HEAVY, false, nullptr, 3, 100);
  ASSERT_EQ(result.size(), 2);
  EXPECT_EQ(result[0]->nAtoms(), 4);
  EXPECT_EQ(result[1]->nAtoms(), 2);
  EXPECT_TRUE(result[1]->has_rpoints());
}

TEST(Mces, RingSystemsCollapseFromThirtyAtoms) {
  // Naphthalene with a chain: 30 atoms collapse its rings (the result is
  // then a selection of the caller's own atoms), 29 do not (a piece of the
  // labelled copy, whose atom texts are the atoms' numbers).
  // The chain's elements differ: a long uniform chain against itself has
  // very many cliques of nearly the largest size to rule out.
  const std::string tail = "NOSPCNOSPCNOSPCNOSPC";
  for (int chain : {19, 20}) {
    std::string text = "c1ccc2ccccc2c1" + tail.substr(0, static_cast<size_t>(chain));
    Chemical a = smiles(text), b = smiles(text);
    ASSERT_EQ(a->nAtoms(), 10 + chain);
    GVector<Chemical> result;
    a->MCES(b.data(), &result, nullptr, nullptr, true, MCS_AUTO, false, nullptr, 3, 100);
    ASSERT_EQ(result.size(), 1) << chain;
    EXPECT_EQ(result[0]->nAtoms(), 10 + chain) << chain;
    bool numbered = result[0]->atom(0).text.length() > 0;
    EXPECT_EQ(numbered, chain == 19) << chain;
    if (chain == 20) {
      for (int i = 0; i < a->nAtoms(); i++) EXPECT_TRUE(a->atom(i).flags & 2) << i;
    }
  }
}

TEST(Mces, AtomTestsByFlag) {
  Chemical benzene = smiles("c1ccccc1"), cyclohexane = smiles("C1CCCCC1"), cyclopentane = smiles("C1CCCC1"),
           hexane = smiles("CCCCCC");
  const S_KIV_AT *aro = &benzene->atom(0), *ali6 = &cyclohexane->atom(0), *ali5 = &cyclopentane->atom(0),
                 *chain = &hexane->atom(2);
  struct Case {
    const S_KIV_AT *a, *b;
    int flags;
    bool match;
  };
  const Case cases[] = {
      {aro, ali6, 0, true},  {aro, ali6, 4, false}, {ali6, chain, 0, true}, {ali6, chain, 1, false},
      {ali6, ali5, 1, true}, {ali6, ali5, 2, false}, {ali6, ali6, 7, true},
  };
  for (const Case& c : cases) EXPECT_EQ(atmatch(c.a, c.b, false, c.flags), c.match) << c.flags;
  // Deep: terminal atoms compare their one neighbour and its bond.
  Chemical ethanol = smiles("CCO"), acetaldehyde = smiles("CC=O");
  EXPECT_TRUE(atmatch(&ethanol->atom(2), &ethanol->atom(2), true, 0));
  EXPECT_FALSE(atmatch(&ethanol->atom(2), &acetaldehyde->atom(2), true, 0));
  EXPECT_TRUE(atmatch(&ethanol->atom(2), &acetaldehyde->atom(2), false, 0));
}

TEST(Mces, ResultsAreAppendedAndSorted) {
  Chemical a = smiles("CCCCCC"), b = smiles("CCCCCC");
  GVector<Chemical> result;
  result.append(smiles("CC"));
  a->MCES(b.data(), &result, nullptr, nullptr, true, MCS_HEAVY, false, nullptr, 3, 100);
  ASSERT_EQ(result.size(), 2);
  EXPECT_EQ(result[0]->nAtoms(), 6);
  EXPECT_EQ(result[1]->nAtoms(), 2);
  // Nothing to compare: nothing appended.
  Chemical empty(new ChemicalData());
  a->MCES(empty.data(), &result, nullptr, nullptr, true, MCS_HEAVY, false, nullptr, 3, 100);
  EXPECT_EQ(result.size(), 2);
}

// The largest common part has one size whichever chemical comes first
// (corpus molecules of up to 16 atoms, by atoms and by bonds).
TEST(Mces, SizeIsSymmetric) {
  std::vector<std::string> lines = readSmilesColumn(kFirst5K);
  ASSERT_FALSE(lines.empty()) << "rdkit-data is not installed";
  std::vector<Chemical> small;
  for (size_t i = 0; i < lines.size() && small.size() < 12; i += 37) {
    Chemical c = smiles(lines[i]);
    if (!c.isNull() && c->nAtoms() >= 6 && c->nAtoms() <= 16 && c->nFragments() == 1) small.push_back(c);
  }
  ASSERT_GE(small.size(), 8u);
  auto size = [](const Chemical& a, const Chemical& b, bool edges) {
    Array<KivPair<int, int>> pairs;
    GVector<Chemical> result;
    a->MCES(b.data(), &result, &pairs, nullptr, edges, MCS_HEAVY, false, nullptr, 1, 100);
    int atoms = 0;
    for (int k = 0; k < result.size(); k++) atoms += result[k]->nAtoms();
    return edges ? atoms : pairs.count;
  };
  for (size_t i = 0; i + 1 < small.size(); i++)
    for (bool edges : {false, true})
      EXPECT_EQ(size(small[i], small[i + 1], edges), size(small[i + 1], small[i], edges)) << i << " " << edges;
}

}  // namespace mcs_test
