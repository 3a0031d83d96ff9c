// Tests of the tree model and of cutting, ordering and querying: complete
// trees, renumbering by distance, the jump statistics and the automatic cut,
// cuts by count, labels, colours, branch sorting and removing subtrees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "learn/cluster/cluster.h"

namespace clustercut_test {

// A caterpillar over levels.size() + 1 leaves: inner node n + k joins the
// tree so far (left) with leaf k + 1 (right) at levels[k].
ClusterTree* caterpillar(const std::vector<double>& levels) {
  // One more leaf than levels: {1, 2, 3, 4} gives leaves 0 to 4, inner nodes 5 to 8 and the root 8
  // at distance 4. No levels at all give the lone leaf 0.
  int n = static_cast<int>(levels.size()) + 1;
  ClusterTree* t = new ClusterTree(0, 0.0);
  for (int k = 0; k + 1 < n; k++) {
    ClusterTree* node = new ClusterTree(n + k, levels[static_cast<size_t>(k)]);
    node->left = t;
    node->right = new ClusterTree(k + 1, 0.0);
    t = node;
  }
  return t;
}

void install(DMatrixCluster& dc, ClusterTree* tree) { ASSERT_TRUE(dc.setNewTree(tree, -1, NumVector<int>())); }

// Recurses once per tree level, so it suits the small trees here and not the chain of 200000
// joins.
std::string leafIndices(const ClusterTree* t) {
  if (t->isLeaf()) return std::to_string(t->index);
  return "(" + leafIndices(t->leftC()) + "," + leafIndices(t->rightC()) + ")";
}

TEST(ClusterTreeModel, CompleteTreeAndSizes) {
  // Five leaves numbered from 7 split into 3 and 2, the larger part left, and the 3 into 2 and 1.
  // The depth is therefore 3, and at 1.0 per step the root lies at 3.0.
  ClusterTree* t = ClusterTree::makeCompleteTree(5, 7, 1.0);
  EXPECT_EQ(leafIndices(t), "(((7,8),9),(10,11))");
  EXPECT_DOUBLE_EQ(t->distance, 3.0);
  EXPECT_EQ(t->calcSize(), 5);
  EXPECT_EQ(t->calcMaxDepth(), 3);
  EXPECT_EQ(t->leftC()->leftC()->leftC()->calcSize(), 1);
  EXPECT_EQ(t->leftC()->leftC()->leftC()->calcMaxDepth(), 0);
  // New inner numbers start at the leaf count 5, not behind the highest leaf index 11. The root
  // has the largest distance, so it gets the last of 5 to 8.
  ClusterTree::sortNodeIndicesByDistance(t, -1, false);
  EXPECT_EQ(t->index, 5 + 3);  // the highest of the four inner nodes
  destroyTree<ClusterTree>(t);

  ClusterTree* leaf = new ClusterTree(4, 0.0);
  ClusterTree::sortNodeIndicesByDistance(leaf, -1, false);
  EXPECT_EQ(leaf->index, 4);
  delete leaf;
}

TEST(ClusterTreeModel, BareRootsAndKinds) {
  IndexTreeRoot bare;
  IndexTreeRoot* copy = bare.makeCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->kind, IndexTreeRoot::Unknown);
  EXPECT_TRUE(copy->name.isEmpty());
  delete copy;
  EXPECT_STREQ(indexTreeTypeName(4), "kcluster");
  EXPECT_STREQ(indexTreeTypeName(9), "unknown");
}

TEST(DMatrixClusterNames, TypeByNameAndTypeName) {
  struct {
    const char* text;
    int type;
  } cases[] = {{"ave", 3},      {"weighted", 4}, {"WARD", 7},      {"upgma", 4},        {"Min", 1},
               {"MAX", 2},      {"centroid", 6}, {"median", 5},    {"upgmc-corr", 9},   {"farthest", 8},
               {"unknown", 0},  {"nope", 10},    {"", 10}};
  // Case is ignored and aliases count: "weighted" gives 4, the same as "upgma". The word "unknown"
  // is a known name of type 0, while an unmatched, empty or null name gives 10.
  for (auto& c : cases) EXPECT_EQ(DMatrixCluster::typeByName(c.text), c.type) << c.text;
  EXPECT_EQ(DMatrixCluster::typeByName(nullptr), 10);
  EXPECT_STREQ(DMatrixCluster::typeName(12), "unknown");
  EXPECT_STREQ(DMatrixCluster::typeName(9), "UPGMC-corr");
  EXPECT_STREQ(DMatrixCluster::linkageTypeNameList(), "UPGMA|UPGMC-corr|Farthest|Ward|UPGMC|WPGMC|WPGMA|Complete|Single");
}

TEST(DMatrixClusterMerge, SingleLinkageOfThreeEntries) {
  // Entries 0 and 1 join at 1 as node 3. Single linkage then takes the smaller of their distances
  // to entry 2, min(2, 2) = 2, for node 4.
  float r0[] = {0, 1, 2}, r1[] = {1, 0, 2}, r2[] = {2, 2, 0};
  const float* rows[] = {r0, r1, r2};
  DMatrixCluster dc;
  ASSERT_TRUE(dc.setMatrix(3, rows));
  ASSERT_TRUE(dc.clusterize(DMatrixCluster::Single, nullptr));
  EXPECT_EQ(leafIndices(dc.root), "((0,1),2)");
  EXPECT_EQ(dc.root->index, 4);
  EXPECT_EQ(dc.root->leftC()->index, 3);
  EXPECT_DOUBLE_EQ(dc.root->leftC()->distance, 1.0);
  EXPECT_DOUBLE_EQ(dc.root->distance, 2.0);
  EXPECT_STREQ(dc.name.c_str(), "Single");
  EXPECT_DOUBLE_EQ(dc.splitLevel, 0.63 * 2.0);
}

TEST(DMatrixClusterMerge, FarthestOnAMatrixNumbersByAscendingDistance) {
  const int n = 6;
  const double x[n] = {0, 1, 5, 6, 20, 21};
  std::vector<std::vector<double> > d(n, std::vector<double>(n));
  std::vector<const double*> rows;
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < n; j++) d[i][j] = x[i] > x[j] ? x[i] - x[j] : x[j] - x[i];
    // The row pointers stay valid because d has its full size from the start; only rows grows.
    rows.push_back(d[i].data());
  }
  DMatrixCluster dc;
  ASSERT_TRUE(dc.setMatrix(n, rows.data()));
  ASSERT_TRUE(dc.clusterize(DMatrixCluster::Farthest, nullptr));
  EXPECT_TRUE(dc.testIntegrity());
  std::vector<double> levels(n - 1);
  dc.getSplitLevels(levels.data());
  for (int k = 1; k < n - 1; k++) EXPECT_LE(levels[k - 1], levels[k]);
  EXPECT_DOUBLE_EQ(levels[n - 2], 21.0);
  // The centre of a farthest-first subtree is its first centre.
  EXPECT_EQ(dc.findCenter(dc.root), IndexTree::leftMost(dc.root));
}

TEST(DMatrixClusterStats, JumpStatisticsAndAutoCut) {
  struct {
    std::vector<double> levels;
    std::vector<double> T;
    int cut;
  } cases[] = {
      {{1, 1, 1, 10}, {0, 0, 0, 0}, 1},
      {{1.0, 1.1, 0.9, 1.0, 5.0}, {0, 0, -2.1213203, 0, 48.9897949}, 6},
  };
  for (auto& c : cases) {
    DMatrixCluster dc;
    install(dc, caterpillar(c.levels));
    // T[k] is the rise of level k over the mean of the levels before it, divided by their sample
    // deviation. For k = 4 the mean of 1.0, 1.1, 0.9, 1.0 is 1.0 and the deviation 0.0816, so (5 -
    // 1) / 0.0816 = 48.99. It is 0 for the first two levels and where the deviation is 0: the jump
    // from 1 to 10 in the first case still gives 0.
    NumVector<double> T = dc.getSplitLevelsTStats();
    ASSERT_EQ(T.size(), static_cast<int>(c.T.size()));
    for (int k = 0; k < T.size(); k++) EXPECT_NEAR(T[k], c.T[static_cast<size_t>(k)], 1e-6) << k;
    EXPECT_EQ(dc.autoCut(), c.cut);
  }
  DMatrixCluster one;
  install(one, new ClusterTree(0, 0.0));
  EXPECT_EQ(one.getSplitLevelsTStats().size(), 0);
}

TEST(DMatrixClusterCuts, SplitIntoCountsAndLabels) {
  DMatrixCluster dc;
  install(dc, caterpillar({1, 2, 3, 4}));
  ASSERT_EQ(dc.splitInto(1).size(), 1u);
  EXPECT_EQ(dc.splitInto(1)[0], dc.root);
  std::vector<ClusterTree*> leaves = dc.splitInto(5);
  ASSERT_EQ(leaves.size(), 5u);
  for (ClusterTree* t : leaves) EXPECT_TRUE(t->isLeaf());
  // The highest node opens first: root 8 gives way to 7 and leaf 4, and a third group opens 7 into
  // 6 and leaf 3.
  std::vector<ClusterTree*> two = dc.splitInto(2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0]->index, 7);
  EXPECT_EQ(two[1]->index, 4);
  std::vector<ClusterTree*> sub = dc.splitInto(dc.root, 3);
  ASSERT_EQ(sub.size(), 3u);
  EXPECT_EQ(sub[0]->index, 6);  // descending index order
  EXPECT_EQ(dc.taxonEntries(dc.root, 0).size(), 0);

  // Labels: the centre's entry label behind the size; a style label wins.
  DMatrixCluster big;
  install(big, caterpillar(std::vector<double>(11, 1.0)));
  big.entryLabels = KivStringVector(12, KivString("x"));
  // The label goes to whichever entry stands for the root, so the test does not depend on which
  // leaf is chosen as the centre.
  big.entryLabels.setAt(big.taxonEntry(big.root), KivString("abc"));
  EXPECT_STREQ(big.label(big.root).c_str(), "[12]abc");
  big.nodeLabels = KivStringVector(23, KivString("node"));
  EXPECT_STREQ(big.label(big.root).c_str(), "node");
  big.records[static_cast<size_t>(big.root->index)].style.reset(new ClusterStyle);
  big.records[static_cast<size_t>(big.root->index)].style->flags = ClusterStyle::HasLabel;
  big.records[static_cast<size_t>(big.root->index)].style->label = KivString("styled");
  EXPECT_STREQ(big.label(big.root).c_str(), "styled");
  DMatrixCluster plain;
  install(plain, caterpillar({1}));
  EXPECT_STREQ(plain.labelByEntry(1).c_str(), "1");
  EXPECT_STREQ(plain.labelByEntry(7).c_str(), "-1");
}

TEST(DMatrixClusterEdit, SortByMeansSwapsTheLargerMeanRight) {
  // Left child: three leaves of mean 5; right child: one leaf of value 1.
  ClusterTree* pair = new ClusterTree(4, 1.0);
  pair->left = new ClusterTree(0, 0.0);
  pair->right = new ClusterTree(1, 0.0);
  ClusterTree* left = new ClusterTree(5, 2.0);
  left->left = pair;
  left->right = new ClusterTree(2, 0.0);
  ClusterTree* root = new ClusterTree(6, 3.0);
  root->left = left;
  root->right = new ClusterTree(3, 0.0);
  DMatrixCluster dc;
  install(dc, root);
  double values[4] = {4, 5, 6, 1};
  // The mean counts every leaf once: (4 + 5 + 6 + 1) / 4 = 4, where the mean of the child means 5
  // and 1 would be 3.
  EXPECT_DOUBLE_EQ(dc.sortBy_h(dc.root, values), 4.0);
  EXPECT_TRUE(dc.root->leftC()->isLeaf());
  // The swap changes the leaf sequence, so the order is numbered anew from 0 and the entry maps
  // rebuilt before the integrity test; entry 3 now stands first.
  dc.setOrder(dc.root, 0);
  dc.rebuildEntryOrder();
  EXPECT_TRUE(dc.testIntegrity());
  EXPECT_EQ(dc.entryOrder.BtoA[0], 3);
}

TEST(DMatrixClusterEdit, DeleteTreeAndEntries) {
  DMatrixCluster two;
  install(two, caterpillar({0.5}));
  // The parent of a removed leaf goes too and the sibling takes its place: leaf 1 becomes the root
  // with its index unchanged. AtoB gives an entry's position, -1 once removed, so entry 1 moves up
  // from 1 to 0.
  two.deleteEntry(0);
  ASSERT_NE(two.root, nullptr);
  EXPECT_TRUE(two.root->isLeaf());
  EXPECT_EQ(two.root->index, 1);
  EXPECT_EQ(two.entryOrder.AtoB[0], -1);
  EXPECT_EQ(two.entryOrder.AtoB[1], 0);
  EXPECT_EQ(two.firstTreeForEntry(0), nullptr);
  two.deleteEntry(1);
  EXPECT_EQ(two.root, nullptr);

  DMatrixCluster dc;
  install(dc, caterpillar({1, 2, 3, 4}));
  // Node 6 loses leaf 2, so node 5 takes its place. The root's size falls from 5 to 4, and entry 3
  // behind the gap moves up to position 2.
  dc.deleteEntry(2);
  EXPECT_EQ(dc.records[static_cast<size_t>(dc.root->index)].size, 4);
  EXPECT_EQ(dc.entryOrder.AtoB[3], 2);
  EXPECT_EQ(dc.entryOrder.AtoB[2], -1);
  EXPECT_TRUE(dc.testIntegrity());
}

TEST(DMatrixClusterColours, BlendsBytewise) {
  GVector<KivColor> a(1, KivColor(0x00FF0000u)), b(1, KivColor(0x00000000u));
  // Each byte is averaged on its own and rounded down: (255 + 0) / 2 = 127, or 7F.
  EXPECT_EQ(DMatrixCluster::blendColorVectors(a, b)[0].rgba(), 0x007F0000u);
  DMatrixCluster dc;
  install(dc, caterpillar({1}));
  EXPECT_TRUE(dc.color(dc.root).isNull());
  dc.entryColors = GVector<GVector<KivColor> >(2);
  dc.entryColors.setAt(0, a);
  EXPECT_EQ(dc.color(dc.root)[0].rgba(), 0x00FF0000u);  // a missing side takes the other
  dc.entryColors.setAt(1, b);
  EXPECT_EQ(dc.color(dc.root)[0].rgba(), 0x007F0000u);
}

// A chain as deep as it has leaves: walks keep their own stacks.
TEST(DMatrixClusterDeep, ChainOfManyLeaves) {
  DMatrixCluster dc;
  install(dc, caterpillar(std::vector<double>(200000, 1.0)));
  EXPECT_TRUE(dc.testIntegrity());
  EXPECT_EQ(dc.root->calcMaxDepth(), 200000);
  std::vector<int> groups(200001);
  int counter = 0;
  // The bound 0.5 lies below the joins at 1.0, so no join holds and each of the 200001 leaves
  // becomes a group of its own.
  dc.assignGroupsToBound_h(dc.root, 0.5, counter, groups.data(), false);
  EXPECT_EQ(counter, 200001);
  KivString text = dc.toText(IndexTreeRoot::FormatNative);
  EXPECT_GT(text.length(), 200000 * 4);
}

}  // namespace clustercut_test
