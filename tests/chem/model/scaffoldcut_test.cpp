// Tests of scaffold cutting and pair splitting: the piece with the asked
// number of attachment points (trimmed between its points), the trimming
// of a piece at the pattern's occurrences, and the pairs of pieces split
// at each match of a pattern, with the rounds ending when a match uses no
// bond.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/scaffoldcut.h"
#include "tests/chem/model/chemfixture.h"

namespace scaffoldcut_test {

std::string unique(const Chemical& c) {
  return c->smiles(ChemicalData::str2smilesFlags("us"), -1).c_str();
}

int apoCount(const Chemical& c) {
  int n = 0;
  for (int i = 0; i < c->nAtoms(); ++i)
    if (c->atom(i).flags & AT_APO) ++n;
  return n;
}

// The elements of the attachment points, as symbols in atom order.
std::string apoElements(const Chemical& c) {
  std::string out;
  for (int i = 0; i < c->nAtoms(); ++i)
    if (c->atom(i).flags & AT_APO) out += c->atom(i).common.atomName(c->atom(i).element(), false).c_str();
  return out;
}

// ---- cutting between selected atoms ----

TEST(CutScaffold, PieceWithTheAskedNumberOfPoints) {
  struct Case {
    const char* smiles;
    std::vector<int> selected;
    int nApo;
    const char* piece;  // its unique SMILES ("*": a point); null: no piece
  };
  const Case cases[] = {
      // a-b-c-d-e-f with b, c, e, f selected: b-c and e-f are cut.
      {"CCCCCC", {1, 2, 4, 5}, 2, "[C*]C[C*]"},
      {"CCCCCC", {1, 2, 4, 5}, 1, "C[C*]"},
      {"CCCCCC", {1, 2, 4, 5}, 3, nullptr},
      {"CCCCCC", {1, 2}, 0, nullptr},  // both pieces have a point
      {"CCCCCC", {}, 0, "CCCCCC"},     // nothing cut: the whole chain
      // A methyl on a point, leading away from the other point, goes.
      {"CCC(C)CCC", {1, 2, 5, 6}, 2, "[C*]C[C*]"},
      // The same branch inside a ring stays.
      {"CCC1(CC1)CCC", {1, 2, 6, 7}, 2, "[C*]C[C*]1CC1"},
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.smiles);
    for (int i : t.selected) c->atom(i).flags |= AT_MARKED;
    Chemical piece = chemical_cutScaffold(c.data(), AT_MARKED, t.nApo);
    if (!t.piece) {
      EXPECT_TRUE(piece.isNull()) << t.smiles << " " << t.nApo;
      continue;
    }
    ASSERT_FALSE(piece.isNull()) << t.smiles << " " << t.nApo;
    EXPECT_EQ(t.piece, unique(piece)) << t.smiles << " " << t.nApo;
    EXPECT_EQ(t.nApo, apoCount(piece)) << t.smiles << " " << t.nApo;
  }
}

TEST(CutScaffold, MarksTheCutEndsAndLeavesTheInputAlone) {
  Chemical c = smiles("CCNCCO");
  for (int i : {1, 2, 4, 5}) c->atom(i).flags |= AT_MARKED;
  Chemical piece = chemical_cutScaffold(c.data(), AT_MARKED, 2);
  ASSERT_FALSE(piece.isNull());
  EXPECT_EQ(3, piece->nAtoms());
  EXPECT_EQ("NC", apoElements(piece));  // the ends of the cut bonds
  EXPECT_EQ(6, c->nAtoms());
  EXPECT_EQ(5, c->nBonds());
  for (int i = 0; i < c->nAtoms(); ++i) EXPECT_FALSE(c->atom(i).flags & AT_APO) << i;
  for (int k = 0; k < c->nBonds(); ++k) EXPECT_FALSE(c->bond(k).flags & BO_MARKED) << k;
  Chemical one = chemical_cutScaffold(c.data(), AT_MARKED, 1);
  ASSERT_FALSE(one.isNull());
  EXPECT_EQ("C[C*]", unique(one));
  EXPECT_TRUE(chemical_cutScaffold(nullptr, AT_MARKED, 1).isNull());
}

// ---- trimming at the pattern ----

TEST(CutExtra, TrimsAtTheNextOccurrence) {
  // O0(point)-C1-C2-N3-C4-C5: "CN" occurs at C2-N3 and N3-C4; the piece
  // keeps what the point reaches before them.
  Chemical piece = smiles("OCCNCC");
  piece->atom(0).flags |= AT_APO;
  piece->bond(0).stereo = BS_WEDGE;
  Chemical cut = cutExtra(piece.data(), smiles("CN"));
  ASSERT_FALSE(cut.isNull());
  EXPECT_EQ("CC[O*]", unique(cut));
  EXPECT_EQ("O", apoElements(cut));
  for (int k = 0; k < cut->nBonds(); ++k) EXPECT_EQ(0, cut->bond(k).stereo) << k;
  for (int i = 0; i < cut->nAtoms(); ++i)
    EXPECT_FALSE(cut->atom(i).flags & (AT_MARKED | AT_AVAILABLE)) << i;
}

TEST(CutExtra, AcrossAMatchedBondOfThePoint) {
  // The point N0 is in the occurrence: its neighbour across the matched
  // bond, and what that terminal point's neighbour reaches, stay.
  Chemical piece = smiles("NCCC");
  piece->atom(0).flags |= AT_APO;
  Chemical cut = cutExtra(piece.data(), smiles("NC"));
  ASSERT_FALSE(cut.isNull());
  EXPECT_EQ(4, cut->nAtoms());
}

TEST(CutExtra, WithoutOccurrenceOrPoint) {
  Chemical piece = smiles("OCCC");
  piece->atom(0).flags |= AT_APO;
  Chemical whole = cutExtra(piece.data(), smiles("CN"));
  ASSERT_FALSE(whole.isNull());
  EXPECT_NE(piece.data(), whole.data());  // a copy
  EXPECT_EQ(4, whole->nAtoms());
  for (int i = 0; i < piece->nAtoms(); ++i) EXPECT_FALSE(piece->atom(i).flags & AT_AVAILABLE);
  Chemical bare = smiles("OCCC");
  EXPECT_TRUE(cutExtra(bare.data(), smiles("CC")).isNull());
}

// ---- pairs ----

TEST(SplitPairs, OnePairPerMatchOnOtherBonds) {
  Chemical c = smiles("CCNCC");
  GVector<Chemical> first, second;
  EXPECT_EQ(2, c->splitPairs(smiles("CN"), first, second));
  ASSERT_EQ(2, first.size());
  ASSERT_EQ(2, second.size());
  for (int k = 0; k < 2; ++k) {
    // The larger piece first; the match's atom in each is its point.
    EXPECT_EQ("CC[N*]", unique(first[k])) << k;
    EXPECT_EQ("N", apoElements(first[k])) << k;
    EXPECT_EQ("C[C*]", unique(second[k])) << k;
    EXPECT_EQ("C", apoElements(second[k])) << k;
  }
  EXPECT_EQ(5, c->nAtoms());
  EXPECT_EQ(4, c->nBonds());
}

TEST(SplitPairs, MatchesThatDoNotSplitInTwo) {
  struct Case {
    const char* smiles;
    const char* pattern;
    int matches;
  };
  const Case cases[] = {
      {"C1CCCCC1", "CC", 6},   // each ring bond once: one piece each time
      {"CCNCC", "N", 1},       // no bond to take: the rounds end at once
      {"CCNCC", "O", 0},
      // The lone nitrogen, left without bonds and unmarked by an R atom of
      // the pattern, is deleted: one piece.
      {"CC(C)(C)N", "CN", 1},
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.smiles);
    GVector<Chemical> first, second;
    EXPECT_EQ(t.matches, c->splitPairs(smiles(t.pattern), first, second)) << t.smiles;
    EXPECT_EQ(0, first.size()) << t.smiles;
    EXPECT_EQ(0, second.size()) << t.smiles;
  }
}

}  // namespace scaffoldcut_test
