// Tests of the spanning forest that marks ring-closure bonds: which bonds
// it takes, in which order of keys, and the tree matrix it fills.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/chem/model/chemfixture.h"

namespace spanningtree_test {

// Naphthalene with its fusion bond 3-8 written last.
Chemical naphthalene() {
  return chemFrom(std::vector<int>(10, EL_C),
                  {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 7, 1},
                   {7, 8, 1}, {8, 9, 1}, {9, 0, 1}, {3, 8, 1}});
}

std::vector<int> closures(const Chemical& c) {
  std::vector<int> out;
  for (int k = 0; k < c->nBonds(); ++k) {
    uint32_t marks = c->bond(k).flags & (BO_TREE | BO_NOT_CLOSURE);
    EXPECT_TRUE(marks == 0 || marks == (BO_TREE | BO_NOT_CLOSURE)) << "bond " << k;
    if (!marks) out.push_back(k);
  }
  return out;
}

TEST(SpanningTree, SixRingLeavesItsLastBondUnmarked) {
  Chemical c = carbonRing(6);
  c->bond(5).flags |= BO_TREE;  // stale marks are cleared
  c->buildTree(6, nullptr, nullptr, true);
  EXPECT_EQ(std::vector<int>{5}, closures(c));
}

TEST(SpanningTree, BondsBetweenBusierAtomsComeFirst) {
  Chemical c = naphthalene();
  c->buildTree(10, nullptr, nullptr, true);
  // The fusion bond (key 3) is taken although it is written last; of the
  // key-2 bonds the last one of each ring closes it.
  EXPECT_EQ(std::vector<int>({7, 9}), closures(c));
}

TEST(SpanningTree, GivenKeysOrderTheBondsAndFillTheTreeMatrix) {
  Chemical c = naphthalene();
  // Low keys on the fusion atoms put the fusion bond last: it closes a ring.
  uint8_t keys[10] = {9, 9, 9, 0, 9, 9, 9, 9, 0, 9};
  uint8_t* tree = static_cast<uint8_t*>(calloc(100, 1));
  c->buildTree(10, tree, keys, false);
  EXPECT_EQ(std::vector<int>({8, 10}), closures(c));
  int marked = 0;
  for (int i = 0; i < 100; ++i) marked += tree[i] == 2;
  EXPECT_EQ(2 * 9, marked);
  EXPECT_EQ(2, tree[0 * 10 + 1]);
  EXPECT_EQ(2, tree[1 * 10 + 0]);
  EXPECT_EQ(0, tree[3 * 10 + 8]);
  free(tree);
}

TEST(SpanningTree, ExtremeKeysKeepDescendingOrderAndBondOrderOnTies) {
  // The ring 0-1-2-3; a bond's key is the smaller key of its atoms, and
  // the bond taken last among those left closes the ring.
  struct Case {
    uint8_t keys[4];
    std::vector<int> closures;
  };
  const Case cases[] = {
      {{255, 255, 0, 255}, {2}},  // keys 255, 0, 0, 255: bond 2 after bond 1
      {{255, 0, 255, 255}, {1}},  // keys 0, 0, 255, 255: bonds 2 and 3 first
      {{0, 0, 0, 0}, {3}},
      {{255, 255, 255, 255}, {3}},
  };
  for (const Case& t : cases) {
    Chemical c = carbonRing(4);
    c->buildTree(4, nullptr, t.keys, false);
    EXPECT_EQ(t.closures, closures(c)) << int(t.keys[0]) << " " << int(t.keys[1]) << " " << int(t.keys[2]);
  }
}

TEST(SpanningTree, ForestOverFragmentsAndBadBonds) {
  // Two triangles and a bond whose end lies outside the atoms.
  Chemical c = chemFrom(std::vector<int>(6, EL_C),
                        {{0, 1, 1}, {1, 2, 1}, {2, 0, 1}, {3, 4, 1}, {4, 5, 1}, {5, 3, 1}});
  c->addBond(S_BO(2, 40, 1));
  c->buildTree(6, nullptr, nullptr, true);
  EXPECT_EQ(std::vector<int>({2, 5, 6}), closures(c));
}

}  // namespace spanningtree_test
