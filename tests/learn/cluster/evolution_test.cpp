// Tests of trees with branch lengths: heights and the size scale of small
// trees, the half-height copy of a clustering, cuts by path length, and the
// missing binary form.
#include "learn/cluster/evolution.h"

#include <gtest/gtest.h>

#include "base/io/ubinstream.h"

namespace evolution_test {

EvolTree* leaf(int index, double branch) {
  EvolTree* t = new EvolTree;
  t->index = index;
  t->branchLength = branch;
  return t;
}

EvolTree* join(int index, EvolTree* l, EvolTree* r, double branch) {
  EvolTree* t = leaf(index, branch);
  t->left = l;
  t->right = r;
  return t;
}

TEST(Evolution, HeightsAndSizeScale) {
  struct {
    double a, b;
    double distance, scale;
  } cases[] = {
      {0.3, 0.5, 0.5, 0.5 + 1e-9},
      {0.0, 0.0, 0.0, 1e-9},
      {-0.5, -0.2, -0.2, 1.0},
  };
  for (auto& c : cases) {
    Evolution e;
    ASSERT_TRUE(e.init(join(2, leaf(0, c.a), leaf(1, c.b), 0.0), 2));
    EXPECT_DOUBLE_EQ(e.root->distance, c.distance) << c.a;
    EXPECT_DOUBLE_EQ(e.sizeScale, c.scale) << c.a;
    EXPECT_STREQ(e.name.c_str(), "evolution");
    EXPECT_TRUE(e.flags & DMatrixCluster::BranchLengthMode);
  }
}

TEST(Evolution, HalfHeightCopyCutsAndNoBinaryForm) {
  ClusterTree* r = new ClusterTree(2, 2.0);
  r->left = new ClusterTree(0, 0.0);
  r->right = new ClusterTree(1, 0.0);
  EvolTree* copy = Evolution::copyUPGMA_h(r, r->distance / 2);
  EXPECT_DOUBLE_EQ(copy->branchLength, 0.0);
  EXPECT_DOUBLE_EQ(static_cast<EvolTree*>(copy->left)->branchLength, 1.0);
  EXPECT_DOUBLE_EQ(static_cast<EvolTree*>(copy->right)->leafMark, -1.0);
  destroyTree<ClusterTree>(r);

  Evolution e;
  ASSERT_TRUE(e.init(copy, 2));
  e.setOrder(e.root, 0);
  e.rebuildEntryOrder();
  EXPECT_TRUE(e.testIntegrity());
  EXPECT_DOUBLE_EQ(e.distToRoot(e.root->leftC()), 1.0);
  // Path length from the root: a cut inside the leaves' branches parts
  // them, a cut above the top node keeps one cluster.
  EXPECT_EQ(e.splitToBound(0.5).size(), 2u);
  EXPECT_EQ(e.splitToBound(-0.1).size(), 1u);
  OBinStream out;
  EXPECT_FALSE(e.writeBinary(&out));
  EXPECT_EQ(e.makeCopy(), nullptr);
  EXPECT_FALSE(e.buildTree(4, nullptr));
}

}  // namespace evolution_test
