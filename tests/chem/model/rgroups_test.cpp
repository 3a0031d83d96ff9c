// Tests of the R-group queries: the R atoms in R-number order, the size of
// the library a query stands for (saturating), the folding of terminal R
// labels into R points, the as-drawn degree queries and their undoing, the
// presence test of required R groups and R labels added to the free
// positions of a scaffold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/values/kivmap.h"
#include "chem/model/chemdata.h"
#include "chem/model/cipranks.h"
#include "chem/model/enumeration.h"
#include "tests/chem/model/chemfixture.h"

namespace rgroups_test {

Chemical smiles(const char* text) {
  Chemical c(KivString(text), nullptr);
  EXPECT_FALSE(c.isNull()) << text;
  return c;
}

bool isLabel(const S_KIV_AT& a) { return a.element() >= EL_R1 && a.element() <= EL_R19; }

// Substituent lists for R1..Rn of the given sizes.
void giveLists(Chemical& c, const std::vector<int>& sizes) {
  c->rgroups.clear();
  Chemical methyl = smiles("C");
  for (int n : sizes) {
    GVector<Chemical> list;
    for (int k = 0; k < n; ++k) list.append(methyl);
    c->rgroups.append(list);
  }
}

// The atoms' element symbols in order.
std::string elements(const Chemical& c) {
  std::string out;
  for (int i = 0; i < c->nAtoms(); ++i) {
    if (i) out += " ";
    out += c->atom(i).common.atomName(c->atom(i).element(), false).c_str();
  }
  return out;
}

// ---- R atoms ----

TEST(RGroupAtoms, SortedByRNumber) {
  Chemical empty(new ChemicalData());
  EXPECT_FALSE(empty->has_rpoints());
  EXPECT_TRUE(empty->rgroupAtoms().isEmpty());
  EXPECT_EQ(1u, empty->nofEnumLibrary());

  Chemical c = smiles("[R2]CC([R1])C[R2]");
  c->atom(2).common.rgroupNum = 3;  // an R point on a carbon
  GVector<S_KIV_AT*> r = c->rgroupAtoms();
  ASSERT_EQ(4, r.size());
  std::vector<int> numbers, atoms;
  for (int k = 0; k < r.size(); ++k) {
    numbers.push_back(c->rlabel(r[k]));
    atoms.push_back(c->atomIndex(r[k]));
  }
  EXPECT_EQ((std::vector<int>{1, 2, 2, 3}), numbers);
  EXPECT_EQ(3, atoms[0]);
  EXPECT_EQ(2, atoms[3]);
  EXPECT_EQ(5, atoms[1] + atoms[2]);  // the two R2 atoms, 0 and 5, between
  EXPECT_NE(atoms[1], atoms[2]);
  EXPECT_TRUE(c->has_rpoints());
  EXPECT_FALSE(smiles("CCO")->has_rpoints());
}

// ---- library size ----

TEST(LibrarySize, ProductOfTheListsOfEveryRAtom) {
  struct Case {
    const char* smiles;
    std::vector<int> lists;
    uint64_t size;
  };
  const Case cases[] = {
      {"[R1]CC[R1]", {3}, 9},            // an R number on two atoms counts twice
      {"[R1]c1ccc([R2])cc1", {2, 3}, 6},
      {"[R1]c1ccc([R2])cc1", {2}, 0},    // no list for R2
      {"[R1]c1ccc([R2])cc1", {2, 0}, 0}, // an empty list
      {"c1ccccc1", {}, 1},               // no R atoms
      {"c1ccccc1", {0, 0}, 1},
      // 10^10: beyond 32 bits, exact in 64.
      {"[R1]C([R2])C([R3])C([R4])C[R5]", {100, 100, 100, 100, 100}, 10000000000ull},
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.smiles);
    giveLists(c, t.lists);
    EXPECT_EQ(t.size, c->nofEnumLibrary()) << t.smiles;
  }
}

TEST(LibrarySize, SaturatesInsteadOfWrapping) {
  // Nineteen R numbers of 10,000 substituents each: 10^76 molecules.
  std::string text = "C";
  for (int r = 1; r <= 19; ++r) text += "C([R" + std::to_string(r) + "])";
  Chemical c = smiles(text.c_str());
  ASSERT_EQ(39, c->nAtoms());
  giveLists(c, std::vector<int>(19, 10000));
  EXPECT_EQ(UINT64_MAX, c->nofEnumLibrary());
  // A missing list still gives 0, even after the count saturated.
  c->rgroups.r(18).clear();
  EXPECT_EQ(0u, c->nofEnumLibrary());
}

// ---- R-point normalisation ----

TEST(NormRPoints, FoldingRules) {
  // Which atoms survive the folding (element symbols in order).
  struct Case {
    const char* smiles;
    const char* left;
  };
  const Case cases[] = {
      {"CC[R1]", "C C"},
      {"C[R1]C", "C R1 C"},       // two neighbours
      {"CC=[R1]", "C C R1"},      // not a single bond
      {"CC[R1][R2]", "C C R1 R2"},  // bound to another R atom
      {"CC[R1;!H]", "C C R1"},    // may not be hydrogen: stays a label
      {"CC[R16]", "C C R16"},     // no four-bit R point for 16 to 19
      {"CC*", "C C"},             // the any-atom label folds too
      {"[R1]", "R1"},             // nothing to fold into
      {"[R1]C([R2])N", "C N"},
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.smiles);
    c->normRPoints(false);
    EXPECT_EQ(t.left, elements(c)) << t.smiles;
  }
}

TEST(NormRPoints, EthaneWithR1KeepingDegree) {
  Chemical c = smiles("CC[R1]");
  c->normRPoints(true);
  ASSERT_EQ(2, c->nAtoms());
  EXPECT_EQ(1, c->nBonds());
  const S_KIV_AT& point = c->atom(1);
  EXPECT_EQ(1, point.common.rgroupNum);
  EXPECT_EQ(1, point.attachMark);
  EXPECT_TRUE(point.flags & AT_RPOINT);
  EXPECT_EQ(2, point.common.subst);  // it had two neighbours when folded
  EXPECT_EQ(1, point.common.substAtMost);
  EXPECT_EQ(1, point.nNbr);
  const S_KIV_AT& other = c->atom(0);
  EXPECT_EQ(0, other.common.rgroupNum);
  EXPECT_EQ(0, other.attachMark);
  EXPECT_EQ(0, other.common.subst);
  EXPECT_FALSE(other.flags & (AT_RPOINT | AT_R_NEIGHBOUR | AT_KEEP));
  // Without keepDegree no degree query is written.
  Chemical d = smiles("CC[R1]");
  d->normRPoints(false);
  EXPECT_EQ(0, d->atom(1).common.subst);
  EXPECT_EQ(1, d->atom(1).common.rgroupNum);
}

TEST(NormRPoints, MarksOfTwoLabelsStarsAndRingCounts) {
  Chemical two = smiles("[R1]C([R2])N");
  two->normRPoints(false);
  ASSERT_EQ(2, two->nAtoms());
  EXPECT_EQ(2, two->atom(0).common.rgroupNum);  // the later label decides
  EXPECT_EQ(2, two->atom(0).attachMark);

  Chemical star = smiles("NC*");
  star->normRPoints(true);
  ASSERT_EQ(2, star->nAtoms());
  EXPECT_TRUE(star->atom(1).flags & AT_R_NEIGHBOUR);
  EXPECT_FALSE(star->atom(1).flags & AT_RPOINT);
  EXPECT_EQ(0, star->atom(1).common.rgroupNum);
  EXPECT_EQ(0, star->atom(1).common.subst);

  // A ring-count query on the label moves to its ring atom, plus its rings.
  Chemical ring = smiles("C1CCCCC1[R1]");
  ring->atom(6).common.ringCount = 2;
  ring->normRPoints(false);
  ASSERT_EQ(6, ring->nAtoms());
  EXPECT_EQ(3, ring->atom(5).common.ringCount);
  EXPECT_EQ(1, ring->atom(5).common.rgroupNum);

  // A terminal R point folds into its neighbour as well; a list atom
  // folds though it may not be hydrogen.
  Chemical point = smiles("CCC");
  point->atom(2).common.rgroupNum = 4;
  point->normRPoints(false);
  ASSERT_EQ(2, point->nAtoms());
  EXPECT_EQ(4, point->atom(1).common.rgroupNum);
  Chemical listed = smiles("CC[R3;!H]");
  listed->atom(2).flags |= AT_IS_LIST;
  listed->normRPoints(false);
  ASSERT_EQ(2, listed->nAtoms());
  EXPECT_EQ(3, listed->atom(1).common.rgroupNum);
}

TEST(NormRPoints, HighLabelsAreNeverTruncated) {
  for (int r = 16; r <= 19; ++r) {
    std::string text = "CC[R" + std::to_string(r) + "]";
    Chemical c = smiles(text.c_str());
    c->normRPoints(true);
    ASSERT_EQ(3, c->nAtoms()) << r;
    EXPECT_EQ(EL_RGROUP + r, c->atom(2).element()) << r;
    EXPECT_EQ(0, c->atom(1).common.rgroupNum) << r;
    EXPECT_EQ(r, c->rlabel(&c->atom(2)));
  }
}

// ---- as-drawn degree queries ----

TEST(DegreeAsDrawn, TermAsDrawn) {
  Chemical c = smiles("CC(C)[R1]");
  c->atom(0).flags |= AT_APO;
  c->termAsDrawn();
  ASSERT_EQ(3, c->nAtoms());
  EXPECT_EQ(2, c->atom(0).common.subst);  // one neighbour plus the point
  EXPECT_EQ(3, c->atom(1).common.subst);  // R point: the bound from folding
  EXPECT_EQ(1, c->atom(1).common.substAtMost);
  EXPECT_EQ(1, c->atom(2).common.subst);
  // Two atoms: the label is not folded.
  Chemical two = smiles("C[R1]");
  two->termAsDrawn();
  ASSERT_EQ(2, two->nAtoms());
  EXPECT_EQ(1, two->atom(0).common.subst);
  EXPECT_EQ(0, two->atom(0).common.rgroupNum);
  // A degree query already there stays.
  Chemical given = smiles("CCC");
  given->atom(1).common.subst = 4;
  given->termAsDrawn();
  EXPECT_EQ(4, given->atom(1).common.subst);
  EXPECT_EQ(1, given->atom(0).common.subst);
}

TEST(DegreeAsDrawn, ForDecomposition) {
  // The subst written on each atom after the call.
  struct Case {
    const char* smiles;
    bool skipNorm;
    std::vector<int> subst;
  };
  const Case cases[] = {
      {"NCC*", false, {-1, -1, 0}},        // the star's neighbour gets none
      {"NCC[R1]", false, {-1, -1, 2}},     // nor the R point (keeps its bound)
      {"NCC[R1]", true, {-1, -1, -1, 0}},  // labels stay; the label gets none
      {"[A]CC", false, {0, -1, -1}},       // any-atom queries get none
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.smiles);
    c->termAsDrawnForDecomp(t.skipNorm);
    ASSERT_EQ(int(t.subst.size()), c->nAtoms()) << t.smiles;
    for (int i = 0; i < c->nAtoms(); ++i)
      EXPECT_EQ(t.subst[size_t(i)], c->atom(i).common.subst) << t.smiles << " atom " << i;
  }
  // Attachment points and list atoms get none either.
  Chemical c = smiles("NCC");
  c->atom(0).flags |= AT_APO;
  c->atom(2).flags |= AT_IS_LIST;
  c->termAsDrawnForDecomp(true);
  EXPECT_EQ(0, c->atom(0).common.subst);
  EXPECT_EQ(-1, c->atom(1).common.subst);
  EXPECT_EQ(0, c->atom(2).common.subst);
}

TEST(DegreeAsDrawn, AutomaticAndRestored) {
  Chemical plain = smiles("CCC");
  plain->atom(1).flags |= AT_R_NEIGHBOUR;
  EXPECT_FALSE(plain->autoDegreeAsDrawn(true));
  EXPECT_TRUE(plain->atom(1).flags & AT_R_NEIGHBOUR);  // nothing changed

  Chemical c = smiles("CCC[R1]");
  EXPECT_TRUE(c->autoDegreeAsDrawn(true));
  ASSERT_EQ(3, c->nAtoms());
  EXPECT_EQ(2, c->atom(2).common.subst);
  EXPECT_EQ(1, c->atom(2).common.rgroupNum);
  c->atom(0).common.subst = 1;  // not marked: untouched by the restore
  c->restoreDegreeAsDrawn(AT_RPOINT);
  EXPECT_EQ(0, c->atom(2).common.subst);
  EXPECT_EQ(1, c->atom(0).common.subst);
  for (int i = 0; i < c->nAtoms(); ++i) EXPECT_FALSE(c->atom(i).flags & AT_RPOINT);

  // Without norm nothing folds; the fold marks are cleared.
  Chemical kept = smiles("CCC[R1]");
  kept->atom(1).flags |= AT_RPOINT | AT_R_NEIGHBOUR;
  EXPECT_TRUE(kept->autoDegreeAsDrawn(false));
  EXPECT_EQ(4, kept->nAtoms());
  EXPECT_FALSE(kept->atom(1).flags & (AT_RPOINT | AT_R_NEIGHBOUR));

  // An attachment point alone is enough.
  Chemical apo = smiles("CCC");
  apo->atom(0).flags |= AT_APO;
  EXPECT_TRUE(apo->autoDegreeAsDrawn(true));

  // setDegreeAsDrawn clears its mask; two atoms are not folded.
  Chemical two = smiles("C[R1]");
  two->atom(0).flags |= AT_MARKED;
  two->setDegreeAsDrawn(true, true, AT_MARKED);
  EXPECT_EQ(2, two->nAtoms());
  EXPECT_FALSE(two->atom(0).flags & AT_MARKED);
}

// ---- required R groups ----

TEST(RLogic, RequiredGroupsNeedAChosenEntry) {
  Array<S_RGP_COMB> combs;
  S_RGP_COMB a, b;
  a.rIndex = 0;
  a.curIndex = 1;
  b.rIndex = 1;
  b.curIndex = 0;
  combs.append(a);
  combs.append(b);
  Chemical c = smiles("C");
  struct Case {
    std::vector<int> bits;
    bool ok;
  };
  const Case cases[] = {
      {{}, true}, {{0}, true}, {{1}, false}, {{0, 1}, false}, {{2}, false}, {{19, 20}, true},
  };
  for (const Case& t : cases) {
    KivBitSet required(32);
    for (int k : t.bits) required.setBit(k);
    EXPECT_EQ(t.ok, c->rlogicOk(combs, required)) << t.bits.size();
  }
  EXPECT_TRUE(c->rlogicOk(combs, KivBitSet()));
}

// ---- automatic R labels ----

// The R numbers of the labels on each atom of the chemical, in atom order
// of the atoms that carry one.
std::vector<std::pair<int, int>> labelsByAtom(const Chemical& c) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < c->nAtoms(); ++i) {
    const S_KIV_AT& a = c->atom(i);
    if (!isLabel(a)) continue;
    EXPECT_EQ(1, a.nNbr);
    if (a.nNbr == 1) out.emplace_back(c->atomIndex(a.nbr[0]), a.element() - EL_RGROUP);
  }
  return out;
}

TEST(AutoAddRgroups, BenzeneInRankOrder) {
  Chemical ranked = smiles("c1ccccc1");
  ranked->assignCIP(CIP_CANONICAL, nullptr, 0);
  std::vector<int> order = {0, 1, 2, 3, 4, 5};
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return ranked->atom(a).cipRank < ranked->atom(b).cipRank; });

  Chemical c = smiles("c1ccccc1");
  KivMap<int, int> added;
  EXPECT_TRUE(c->autoAddRgroups(&added));
  ASSERT_EQ(12, c->nAtoms());
  EXPECT_EQ(12, c->nBonds());
  std::vector<std::pair<int, int>> labels = labelsByAtom(c);
  ASSERT_EQ(6u, labels.size());
  for (const auto& l : labels) EXPECT_EQ(order[size_t(l.second - 1)], l.first) << "R" << l.second;
  ASSERT_EQ(6, added.count());
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(k, added[k]);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(c->atom(i).flags & AT_AROMATIC);
  EXPECT_EQ(2, c->dim());
  // A new 2D layout: bonds near the depiction length, no crowding.
  double sum = 0;
  for (int k = 0; k < c->nBonds(); ++k) {
    const S_KIV_AT& p = c->atom(c->bond(k).atomA);
    const S_KIV_AT& q = c->atom(c->bond(k).atomB);
    sum += std::hypot(p.x - q.x, p.y - q.y);
  }
  EXPECT_NEAR(1.4, sum / c->nBonds(), 0.15);
  for (int i = 0; i < c->nAtoms(); ++i)
    for (int j = i + 1; j < c->nAtoms(); ++j)
      EXPECT_GE(std::hypot(c->atom(i).x - c->atom(j).x, c->atom(i).y - c->atom(j).y), 0.5);
}

TEST(AutoAddRgroups, TakenNumbersAreSkipped) {
  Chemical c = smiles("[R1]c1ccc([R3])cc1");
  KivMap<int, int> added;
  EXPECT_TRUE(c->autoAddRgroups(&added));
  ASSERT_EQ(4, added.count());
  EXPECT_EQ(2, added[1]);
  EXPECT_EQ(4, added[2]);
  EXPECT_EQ(5, added[3]);
  EXPECT_EQ(6, added[4]);
  EXPECT_EQ(12, c->nAtoms());
}

TEST(AutoAddRgroups, PositionsThatTakeNoLabel) {
  // Isobutane's centre has three neighbours; the carbon beside an R label,
  // the carbonyl oxygen's carbon (no hydrogen) and the label stay bare.
  struct Case {
    const char* smiles;
    int labels;
  };
  const Case cases[] = {
      {"CC(C)C", 3},
      {"CC[R1]", 1},     // atom 0 only: atom 1 is next to R1
      {"CC(=O)C", 2},
      {"C(C)(C)(C)C", 4},
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.smiles);
    int before = c->nAtoms();
    EXPECT_TRUE(c->autoAddRgroups(nullptr)) << t.smiles;
    EXPECT_EQ(before + t.labels, c->nAtoms()) << t.smiles;
  }
}

TEST(AutoAddRgroups, MoreThanNineteenNumbersFail) {
  Chemical c = smiles(std::string(20, 'C').c_str());
  KivMap<int, int> added;
  EXPECT_FALSE(c->autoAddRgroups(&added));
  EXPECT_EQ(19, added.count());
  EXPECT_EQ(39, c->nAtoms());  // the labels added so far stay
  EXPECT_EQ(19, added[19]);
}

}  // namespace rgroups_test
