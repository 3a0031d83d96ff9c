// Tests of fragment numbering (largest first, weight sums, masks, long
// chains), the lazy fragment count, fragment sizes, the main fragment and
// the split into one chemical per fragment.
#include "chem/smiles/fragments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace fragments_test {

// Carbon chains of the given sizes, one after the other in atom order.
Chemical chains(const std::vector<int>& sizes) {
  std::vector<int> elements;
  std::vector<std::array<int, 3>> bonds;
  for (int s : sizes) {
    int first = int(elements.size());
    for (int i = 0; i < s; ++i) {
      elements.push_back(EL_C);
      if (i > 0) bonds.push_back({first + i - 1, first + i, BT_SINGLE});
    }
  }
  return chemFrom(elements, bonds);
}

// Ethane with drawn hydrogens (2 heavy atoms of 8), propane (3), water's
// oxygen alone (1): atoms 0-7, 8-10, 11.
Chemical ethanePropaneOxygen() {
  return chemFrom({6, 6, 1, 1, 1, 1, 1, 1, 6, 6, 6, 8},
                  {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {1, 5, 1}, {1, 6, 1}, {1, 7, 1},
                   {8, 9, 1}, {9, 10, 1}});
}

TEST(Fragments, NumberedLargestFirstKeepingFirstAtomOrderOnTies) {
  struct Case {
    std::vector<int> sizes;
    std::vector<int> numbers;  // of each chain after numbering
  };
  const Case cases[] = {
      {{2, 6, 6}, {3, 1, 2}},
      {{1, 1, 1}, {1, 2, 3}},
      {{3, 1, 5, 3}, {2, 4, 1, 3}},
      {{2, 2, 1, 2, 2, 3}, {2, 3, 6, 4, 5, 1}},
      {{4}, {1}},
  };
  for (const Case& k : cases) {
    Chemical c = chains(k.sizes);
    int sum = 0;
    for (int s : k.sizes) sum += s * s;
    EXPECT_EQ(sum, c->markFragments(0));
    EXPECT_EQ(int(k.sizes.size()), c->nFrags);
    int atom = 0;
    for (size_t f = 0; f < k.sizes.size(); ++f)
      for (int i = 0; i < k.sizes[f]; ++i, ++atom) {
        EXPECT_EQ(k.numbers[f], c->atom(atom).frag) << "chain " << f << " atom " << atom;
        EXPECT_TRUE(c->atom(atom).flags & AT_VISITED);
      }
  }
}

TEST(Fragments, ManyTiesKeepFirstAtomOrder) {
  // Forty chains of one to three atoms, sizes mixed: numbers go by size,
  // largest first, and among equal sizes by the chains' first atoms.
  std::vector<int> sizes;
  for (int i = 0; i < 40; ++i) sizes.push_back((i * 7) % 3 + 1);
  Chemical c = chains(sizes);
  c->markFragments(0);
  std::vector<int> firstAtom, number;
  for (int f = 0, atom = 0; f < 40; atom += sizes[f], ++f) {
    firstAtom.push_back(atom);
    number.push_back(c->atom(atom).frag);
  }
  std::vector<int> chainOfNumber(41, -1);
  for (int f = 0; f < 40; ++f) {
    ASSERT_TRUE(number[f] >= 1 && number[f] <= 40);
    EXPECT_EQ(-1, chainOfNumber[number[f]]) << "number " << number[f] << " given twice";
    chainOfNumber[number[f]] = f;
  }
  for (int k = 1; k < 40; ++k) {
    int a = chainOfNumber[k], b = chainOfNumber[k + 1];
    EXPECT_TRUE(sizes[a] > sizes[b] || (sizes[a] == sizes[b] && firstAtom[a] < firstAtom[b]))
        << "numbers " << k << " and " << k + 1;
  }
}

TEST(Fragments, HydrogensWeighButDoNotCountForSize) {
  Chemical c = ethanePropaneOxygen();
  // Ethane 2 + 6 * 2, propane 3, oxygen 2.
  EXPECT_EQ(14 * 14 + 3 * 3 + 2 * 2, c->markFragments(0));
  EXPECT_EQ(2, c->atom(0).frag);
  EXPECT_EQ(2, c->atom(7).frag);
  EXPECT_EQ(1, c->atom(8).frag);
  EXPECT_EQ(3, c->atom(11).frag);
}

TEST(Fragments, RGroupLabelsAndAttachmentAtomsWeighSix) {
  // C-N-R1 and, apart, a carbon with an attachment number.
  Chemical c = chemFrom({6, 7, EL_R1, 6}, {{0, 1, 1}, {1, 2, 1}});
  c->atom(3).common.rgroupNum = 2;
  EXPECT_EQ((1 + 2 + 6) * (1 + 2 + 6) + 6 * 6, c->markFragments(0));
}

TEST(Fragments, MaskLimitsTheFloodAndKeepsTheOrder) {
  // Chain 0-1-2-3-4; atom 1 is not in the mask, so {0} and {2,3,4} are
  // fragments 1 and 2 and atom 1 has none. No renumbering under a mask.
  Chemical c = chains({5});
  for (int i : {0, 2, 3, 4}) c->atom(i).flags |= AT_MARKED;
  c->atom(1).frag = 9;
  EXPECT_EQ(1 + 9, c->markFragments(AT_MARKED));
  EXPECT_EQ(2, c->nFrags);
  const int expect[5] = {1, 0, 2, 2, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(expect[i], c->atom(i).frag) << i;
  EXPECT_FALSE(c->atom(1).flags & AT_VISITED);
}

TEST(Fragments, FloodWithoutNumberMarksOnly) {
  Chemical c = chains({3, 2});
  c->atom(0).frag = 5;
  // An unmasked start atom is flooded; -1 leaves the numbers alone.
  EXPECT_EQ(3, c->markFragmentsFrom(0, 0, -1));
  EXPECT_EQ(5, c->atom(0).frag);
  EXPECT_EQ(0, c->atom(1).frag);
  EXPECT_TRUE(c->atom(2).flags & AT_VISITED);
  EXPECT_FALSE(c->atom(3).flags & AT_VISITED);
  // Visited atoms are not entered again.
  EXPECT_EQ(2, c->markFragmentsFrom(0, 3, 7));
  EXPECT_EQ(7, c->atom(4).frag);
  EXPECT_EQ(0, c->markFragmentsFrom(0, 5, 1));  // no such atom
}

TEST(Fragments, LongChainWithoutDeepRecursion) {
  const int n = 20000;
  Chemical c = chains({n});
  // A ring closure and a branch, so that atoms are reached twice.
  c->bonds->append(S_BO(0, n - 1, BT_SINGLE));
  c->calcConnectivity(0);
  EXPECT_EQ(n * n, c->markFragments(0));
  EXPECT_EQ(1, c->nFrags);
  for (int i = 0; i < n; i += 997) EXPECT_EQ(1, c->atom(i).frag) << i;
  EXPECT_EQ(1, c->atom(n - 1).frag);
}

TEST(Fragments, CountIsLazy) {
  Chemical c = chains({2, 3, 1});
  EXPECT_EQ(3, c->nFragments());
  EXPECT_EQ(2, c->atom(0).frag);
  // A kept count is believed; a reset one is recomputed.
  c->nFrags = 5;
  EXPECT_EQ(5, c->nFragments());
  c->nFrags = 0;
  EXPECT_EQ(3, c->nFragments());
  Chemical empty(new ChemicalData);
  EXPECT_EQ(0, empty->nFragments());
}

TEST(Fragments, SizesOfFragments) {
  Chemical c = ethanePropaneOxygen();
  struct Case {
    int fragment, atoms, bonds;
  };
  const Case cases[] = {{0, 12, 9}, {1, 3, 2}, {2, 8, 7}, {3, 1, 0}, {4, 0, 0}};
  for (const Case& k : cases) {
    EXPECT_EQ(k.atoms, c->frag_atli_size(k.fragment)) << k.fragment;
    EXPECT_EQ(k.bonds, c->frag_boli_size(k.fragment)) << k.fragment;
  }
  // One fragment: the whole chemical, whatever the number asked.
  Chemical one = chains({4});
  EXPECT_EQ(4, one->frag_atli_size(3));
  EXPECT_EQ(3, one->frag_boli_size(3));
  // No arrays: nothing.
  Chemical empty(new ChemicalData);
  EXPECT_EQ(0, empty->frag_atli_size(0));
  Chemical atomsOnly = chemFrom({6, 6}, {});
  EXPECT_EQ(0, atomsOnly->frag_boli_size(0));
  EXPECT_EQ(0, atomsOnly->frag_boli_size(1));
  EXPECT_EQ(1, atomsOnly->frag_atli_size(2));
}

TEST(Fragments, SplitLargestFirst) {
  Chemical c = ethanePropaneOxygen();
  c->atom(11).text = KivString("water");
  GVector<Chemical> parts = c->splitFragments(true);
  ASSERT_EQ(3, parts.size());
  const int atoms[] = {3, 8, 1}, bonds[] = {2, 7, 0}, firstElement[] = {6, 6, 8};
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    ASSERT_FALSE(parts[p].isNull());
    EXPECT_NE(c.data(), parts[p].data());
    EXPECT_EQ(atoms[p], parts[p]->nAtoms());
    EXPECT_EQ(bonds[p], parts[p]->nBonds());
    EXPECT_EQ(firstElement[p], parts[p]->atom(0).element());
    for (int i = 0; i < parts[p]->nAtoms(); ++i)
      EXPECT_FALSE(parts[p]->atom(i).flags & AT_VISITED);
  }
  // Bonds are renumbered into the piece and perceived there.
  EXPECT_EQ(4, parts[1]->atom(0).nNbr);
  EXPECT_EQ(KivString("water"), parts[2]->atom(0).text);
  // The chemical itself keeps its atoms and numbers.
  EXPECT_EQ(12, c->nAtoms());
  EXPECT_EQ(3, c->nFrags);
  EXPECT_EQ(1, c->atom(9).frag);
  EXPECT_EQ(0, Chemical(new ChemicalData)->splitFragments(true).size());
}

TEST(Fragments, MainFragment) {
  Chemical c = ethanePropaneOxygen();
  c->props.append(S_CHEM_PROP(KivString("name"), KivVariant(KivString("mixture"))));
  Chemical main = c->mainFragment();
  ASSERT_FALSE(main.isNull());
  EXPECT_NE(c.data(), main.data());
  EXPECT_EQ(3, main->nAtoms());
  EXPECT_EQ(2, main->nBonds());
  EXPECT_EQ(1, main->props.size());
  EXPECT_EQ(12, c->nAtoms());
  for (int i = 0; i < 12; ++i) EXPECT_EQ(i >= 8 && i <= 10, bool(c->atom(i).flags & AT_VISITED)) << i;
  // One fragment: the same body, one more handle on it.
  Chemical single = chains({3});
  {
    Chemical same = single->mainFragment();
    EXPECT_EQ(single.data(), same.data());
    EXPECT_EQ(2, single->refCount);
  }
  EXPECT_EQ(1, single->refCount);
}

TEST(Fragments, SortHelpers) {
  S_FRAG_REC recs[] = {{1, 0, 2}, {2, 0, 7}, {3, 0, 2}, {4, 0, 5}};
  const S_FRAG_REC* ptrs[] = {&recs[0], &recs[1], &recs[2], &recs[3]};
  std::stable_sort(std::begin(ptrs), std::end(ptrs), [](const S_FRAG_REC* a, const S_FRAG_REC* b) {
    return cmp_frag_size(&a, &b) < 0;
  });
  const int bySize[] = {2, 4, 1, 3};  // equal sizes keep their order
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bySize[i], ptrs[i]->index) << i;

  S_BO_KEY bonds[] = {{0, 1}, {1, 3}, {2, -1}, {3, 3}};
  std::stable_sort(std::begin(bonds), std::end(bonds),
                   [](const S_BO_KEY& a, const S_BO_KEY& b) { return cmp_bond(&a, &b) < 0; });
  const int byKey[] = {1, 3, 0, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(byKey[i], bonds[i].bond) << i;
}

}  // namespace fragments_test
