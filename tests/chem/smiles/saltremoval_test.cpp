// Tests of fragment counting (count-all runs from every depth, atom sets,
// marks, rounds for R-group patterns) and of salt removal with an empty
// dictionary, small dictionaries and rdkit-data's Salts.txt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/smiles/matcher.h"
#include "tests/chem/model/chemfixture.h"

namespace saltremoval_test {

Chemical smiles(const char* text) {
  Chemical c(KivString(text), nullptr);
  EXPECT_FALSE(c.isNull()) << text;
  return c;
}

GVector<Chemical> dictionaryOf(const std::vector<const char*>& entries) {
  GVector<Chemical> d;
  for (const char* e : entries) d.append(smiles(e));
  return d;
}

// The entries of rdkit-data's salt file: the first field of every line
// that is no comment.
GVector<Chemical> saltsFile() {
  const char* path = "/usr/share/RDKit/Data/Salts.txt";
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path << " is missing: install rdkit-data";
  GVector<Chemical> d;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("//", 0) == 0) continue;
    std::istringstream fields(line);
    std::string smarts;
    if (!(fields >> smarts)) continue;
    d.append(smiles(smarts.c_str()));
  }
  return d;
}

std::vector<int> values(const NumVector<int>& v) {
  std::vector<int> out;
  for (int i = 0; i < v.size(); ++i) out.push_back(v[i]);
  return out;
}

std::string elements(const Chemical& c) {
  std::string s;
  for (int i = 0; i < c->nAtoms(); ++i) s += std::to_string(c->atom(i).element()) + " ";
  return s;
}

TEST(RemoveSalts, ByDictionary) {
  GVector<Chemical> salts = saltsFile();
  ASSERT_GT(salts.size(), 10);
  GVector<Chemical> none;
  struct Case {
    const char* smiles;
    const GVector<Chemical>* dictionary;
    bool removed;
    std::vector<int> matched;
    const char* left;  // element codes of the atoms left
  };
  const Case cases[] = {
      // Empty dictionary: only the largest fragment stays.
      {"CC(=O)[O-].[Na+]", &none, true, {}, "6 6 8 8 "},
      {"[Na+].CC(=O)[O-]", &none, true, {}, "6 6 8 8 "},
      {"CCO", &none, false, {}, "6 6 8 "},
      {"CCN(CC)CC.Cl", &salts, true, {0}, "6 6 7 6 6 6 6 "},
      // Both ions are salts: fragment 1 stays, only the other's entry is reported.
      {"CC(=O)[O-].[Na+]", &salts, true, {1}, "6 6 8 8 "},
      {"[Na+].[Cl-]", &salts, true, {0}, "11 "},
      // A salt entry that is only part of a larger fragment removes nothing.
      {"c1ccccc1CCl.[Br-]", &salts, true, {0}, "6 6 6 6 6 6 6 17 "},
      {"CCCCCCCCl.CCBr", &salts, false, {}, "6 6 6 6 6 6 6 17 6 6 35 "},
      {"OC(=O)C=CC(=O)O.CN1CCCC1c1cccnc1", &salts, true, {11}, "6 7 6 6 6 6 6 6 6 6 7 6 "},
  };
  for (const Case& k : cases) {
    Chemical c = smiles(k.smiles);
    NumVector<int> matched;
    matched.append(99);
    EXPECT_EQ(k.removed, c->removeSalts(*k.dictionary, &matched)) << k.smiles;
    EXPECT_EQ(k.matched, values(matched)) << k.smiles;
    EXPECT_EQ(k.left, elements(c)) << k.smiles;
  }
  Chemical c = smiles("CCO.O");
  EXPECT_TRUE(c->removeSalts(salts, nullptr));
  EXPECT_EQ(3, c->nAtoms());
}

TEST(RemoveSalts, RepeatedEntriesAreReportedOnce) {
  Chemical c = smiles("CCCCCC.[Cl-].[Br-].[I-]");
  GVector<Chemical> d = dictionaryOf({"CCC", "[Cl,Br,I]"});
  NumVector<int> matched;
  EXPECT_TRUE(c->removeSalts(d, &matched));
  EXPECT_EQ(std::vector<int>{1}, values(matched));
  EXPECT_EQ(6, c->nAtoms());
}

TEST(CountFragment, Occurrences) {
  struct Case {
    const char* target;
    const char* pattern;
    int expected;
  };
  const Case cases[] = {
      {"c1ccc2ccccc2c1", "c1ccccc1", 1},
      {"c1ccccc1Cc1ccccc1", "c1ccccc1", 2},
      {"OC(=O)CCC(=O)O", "C(=O)[O;D1]", 2},
      {"CCCC", "CC", 3},
      {"CCC", "C", 3},
      {"C1CC1", "CC", 3},
      {"CC(C)(C)C", "CC", 4},
      {"CCO", "N", 0},
      {"CC(=O)OC", "C=O", 1},
      // Runs that take one depth's atoms find more than the first, or
      // cannot (their bonds are all taken): the counts are the same.
      {"c1ccccc1c1ccccc1", "c1ccccc1", 2},
      {"c1ccc2cc3ccccc3cc2c1", "c1ccccc1", 2},
      {"C1CCCCC1", "CC", 6},
      {"CC(C)(C)C(C)(C)C", "CC", 7},
      {"CC(C)(C)C(C)(C)C", "CC(C)C", 2},
      {"C1CC2CCC1C2", "CC", 8},
      {"OC(=O)C(=O)O", "OC=O", 2},
      {"NCCN", "NCC", 1},
  };
  for (const Case& k : cases) {
    Chemical t = smiles(k.target), p = smiles(k.pattern);
    EXPECT_EQ(k.expected, t->countFragment(p.data(), 0, nullptr, KivBitSet(), false, 0))
        << k.target << " / " << k.pattern;
  }
  Chemical t = smiles("CCO");
  EXPECT_EQ(0, t->countFragment(nullptr, 0, nullptr, KivBitSet(), false, 0));
}

TEST(CountFragment, AtomSetsAndMarks) {
  Chemical t = smiles("CCCC");
  Chemical p = smiles("CC");
  KivBitSet first(4);
  first.setBit(0);
  first.setBit(1);
  EXPECT_EQ(1, t->countFragment(p.data(), 0, nullptr, first, false, 0));
  KivBitSet apart(4);
  apart.setBit(0);
  apart.setBit(3);
  EXPECT_EQ(0, t->countFragment(p.data(), 0, nullptr, apart, false, 0));

  Chemical k = smiles("CC(=O)CC(=O)C");
  Chemical carbonyl = smiles("C=O");
  int best = -1;
  EXPECT_EQ(2, k->countFragment(carbonyl.data(), AT_MARK9, &best, KivBitSet(), false, 0));
  std::string marked;
  for (int i = 0; i < k->nAtoms(); ++i) marked += (k->atom(i).flags & AT_MARK9) ? '1' : '0';
  EXPECT_EQ("0110110", marked);
  EXPECT_GE(best, 0);

  // A pattern of one atom marks the atoms it found, and they are taken.
  Chemical h = smiles("ClCC(Cl)CBr");
  Chemical chlorine = smiles("Cl");
  EXPECT_EQ(2, h->countFragment(chlorine.data(), AT_MARK9, nullptr, KivBitSet(), false, 0));
  marked.clear();
  std::string taken;
  for (int i = 0; i < h->nAtoms(); ++i) {
    marked += (h->atom(i).flags & AT_MARK9) ? '1' : '0';
    taken += (h->atom(i).flags & AT_AVAILABLE) ? '0' : '1';
  }
  EXPECT_EQ("100100", marked);
  EXPECT_EQ(marked, taken);
}

TEST(CountFragment, RGroupPatternsCountInRounds) {
  // C-R1: atoms an R-group atom matched stay available to later rounds.
  Chemical p = chemFrom({EL_C, 121}, {{0, 1, BT_SINGLE}});
  Chemical t = smiles("CCC");
  int best = -1;
  EXPECT_EQ(2, t->countFragment(p.data(), 0, &best, KivBitSet(), true, 0));
  EXPECT_EQ(0, best);
  // The pattern keeps its degree queries.
  EXPECT_EQ(0, p->atom(0).common.subst);
}

TEST(CountFragment, RGroupPatternsAreLeftAsTheyWere) {
  // The as-drawn degrees of a count are taken back: the pattern keeps its
  // R label, its atoms' degree queries and no fold marks.
  Chemical p = smiles("CC[R1]");
  Chemical t = smiles("CCCC");
  EXPECT_GT(t->countFragment(p.data(), 0, nullptr, KivBitSet(), false, 0), 0);
  ASSERT_EQ(3, p->nAtoms());
  EXPECT_EQ(121, p->atom(2).element());
  for (int i = 0; i < p->nAtoms(); ++i) {
    EXPECT_EQ(0, p->atom(i).common.subst) << i;
    EXPECT_EQ(0, p->atom(i).common.rgroupNum) << i;
    EXPECT_FALSE(p->atom(i).flags & (AT_R_NEIGHBOUR | AT_RPOINT)) << i;
  }
}

}  // namespace saltremoval_test
