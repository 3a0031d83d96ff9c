// Tests of the maximum common substructure: benzene in toluene by bonds,
// pieces below the minimum size dropped (with their atom pairs), a piece
// with an R point kept, the 30-atom switch of ring collapsing, the atom
// tests by flag, results appended and sorted, and the pieces of the 46
// consecutive cdk2.sdf pairs against the peer's common parts under the same
// rules (tests/data/smiles/cdk2_mcs.tsv).
#include "chem/smiles/mcs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/io/kivfd.h"
#include "base/values/kivarray.h"
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"
#include "tests/sourcedir.h"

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

// Bonds that meet in both chemicals must meet at atoms that pair: C-N-C and
// N-C-N share one C-N bond, not two (each C-N bond pairs with each, but the
// C of the one meets the N of the other), and a three-membered ring is not
// the three bonds around one atom; lone bond pairs, none linked, give no
// part. Each piece found occurs in both.
TEST(Mces, BondsMeetAtPairedAtoms) {
  struct Case {
    const char *a, *b;
    int atoms, bonds;  // of the largest piece; 0 for none
  };
  const Case cases[] = {
      {"CNC", "NCN", 0, 0},
      {"OCO", "COC", 0, 0},
      {"CCNCC", "NCCN", 3, 2},
      {"CC(=O)NC", "NC(=O)OC", 3, 2},
      // Three ring bonds meet pairwise as three bonds around one atom do.
      {"C1CC1", "CC(C)C", 3, 2},
      {"CC(C)C", "C1CC1", 3, 2},
      // The three bonds around a ring atom are there to be found.
      {"CC1CC1", "CC(C)C", 4, 3},
  };
  for (const Case& c : cases) {
    Chemical a = smiles(c.a), b = smiles(c.b);
    GVector<Chemical> result;
    a->MCES(b.data(), &result, nullptr, nullptr, true, MCS_HEAVY, false, nullptr, 1, 100);
    EXPECT_EQ(result.size() > 0 ? result[0]->nAtoms() : 0, c.atoms) << c.a << " " << c.b;
    EXPECT_EQ(result.size() > 0 ? result[0]->nBonds() : 0, c.bonds) << c.a << " " << c.b;
    for (int k = 0; k < result.size(); k++)
      EXPECT_EQ(b->match(0, result[k].data(), 2, nullptr, nullptr), 1) << c.a << " " << c.b << " piece " << k;
  }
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

// The consecutive pairs of cdk2.sdf, hydrogens removed, against the table
// of the peer's largest connected common part under the rules of the ring
// and heavy modes (written by tools/chem/peer_mcs.py). Our search keeps the
// largest set of common bonds, connected or not: it holds at least the
// peer's bonds, no piece of it outgrows the peer's part (such a piece would
// not be common), and when it is one piece it is the peer's part's size.
TEST(Mces, Cdk2PairsAgainstThePeersCommonParts) {
  const char* sdf = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";
  ASSERT_TRUE(std::ifstream(sdf).good()) << sdf << ": rdkit-data is not installed";
  std::ifstream table(testsource::sourceDir() + "/tests/data/smiles/cdk2_mcs.tsv");
  ASSERT_TRUE(table.good());
  GVector<Chemical> read;
  {
    KivIn in(sdf, 0, false);
    Chemical::readSDF(in, read, nullptr, nullptr);
  }
  ASSERT_EQ(read.size(), 47);
  for (int k = 0; k < read.size(); k++) read[k]->dtHydrogens(true);
  int rows = 0;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int pair = -1, atoms = 0, bonds = 0;
    std::string rules;
    fields >> pair >> rules >> atoms >> bonds;
    ASSERT_TRUE(pair >= 0 && pair + 1 < read.size() && (rules == "ring" || rules == "heavy")) << line;
    rows++;
    GVector<Chemical> pieces;
    read[pair]->MCES(read[pair + 1].data(), &pieces, nullptr, nullptr, true, rules == "ring" ? MCS_RING : MCS_HEAVY,
                     false, nullptr, 1, 100);
    ASSERT_GT(pieces.size(), 0) << line;
    int allBonds = 0;
    for (int k = 0; k < pieces.size(); k++) allBonds += pieces[k]->nBonds();
    const std::string what = "pair " + std::to_string(pair) + " " + rules;
    EXPECT_GE(allBonds, bonds) << what;
    EXPECT_LE(pieces[0]->nBonds(), bonds) << what;
    if (pieces.size() == 1) {
      EXPECT_EQ(pieces[0]->nAtoms(), atoms) << what;
      EXPECT_EQ(pieces[0]->nBonds(), bonds) << what;
    }
  }
  EXPECT_EQ(rows, 92);
}

}  // namespace mcs_test
