// Tests of the Tanimoto clustering of fingerprint sources: segments of
// 1024 and 1536 bits, the majority rule of group centres, the hash of an
// average fingerprint, an empty profile, the in-memory source and its
// progress stop, the tree of group centres, its expansion into member
// trees, and the representatives.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "learn/cluster/cluster.h"
#include "learn/cluster/tanimotocluster.h"
#include "learn/data/vectorset.h"

namespace tanimotocluster_test {

KivBitSet bitsOf(const std::vector<int>& on, int n = 1536) {
  KivBitSet b(n);
  for (int i : on) b.setBit(i);
  return b;
}

std::unique_ptr<CArrayPatternSet<KivBitSet> > setOf(const std::vector<KivBitSet>& fps) {
  std::unique_ptr<CArrayPatternSet<KivBitSet> > s(new CArrayPatternSet<KivBitSet>(static_cast<int>(fps.size())));
  for (size_t i = 0; i < fps.size(); i++) s->refVector(static_cast<int>(i)) = fps[i];
  return s;
}

// Three families of 1536-bit fingerprints far apart in bit space: each
// family fills its own segments.
std::vector<KivBitSet> families() {
  std::vector<KivBitSet> out;
  for (int f = 0; f < 3; f++)
    for (int v = 0; v < 4; v++) {
      std::vector<int> on;
      for (int s = 4 * f; s < 4 * f + 4; s++)
        for (int b = 0; b < 20; b++) on.push_back(128 * s + b);
      on.push_back(128 * 4 * f + 60 + v);
      out.push_back(bitsOf(on));
    }
  return out;
}

int stopAtSecond(const char* text, int count) { return std::string(text) == "." && count == 1; }

TEST(TanimotoCluster, Segments) {
  TanimotoCluster c;
  c.initSegments(1536);
  EXPECT_EQ(c.nSegments, 12);
  EXPECT_EQ(c.segmentLength, 128);
  EXPECT_EQ(c.nShortSegments, 12);
  c.initSegments(1024);
  EXPECT_EQ(c.segmentLength, 85);
  EXPECT_EQ(c.nShortSegments, 8);  // 8 of 85, then 4 of 86
}

TEST(TanimotoCluster, CentreKeepsBitsOfExactlyHalf) {
  TanimotoCluster::GroupStats g;
  g.uInit(8);
  g.updateStats(bitsOf({0, 1}, 8));
  g.updateStats(bitsOf({0, 2}, 8));
  g.updateStats(bitsOf({0, 1, 3}, 8));
  g.updateStats(bitsOf({0}, 8));
  KivBitSet c = g.calcCenter();
  EXPECT_TRUE(c[0]);
  EXPECT_TRUE(c[1]);  // 2 of 4
  EXPECT_FALSE(c[2]);
  EXPECT_FALSE(c[3]);
  EXPECT_EQ(g.count, 4);
  // safeUpdateStats sizes the counts to the bit set first.
  TanimotoCluster::GroupStats s;
  s.safeUpdateStats(bitsOf({5}, 16));
  EXPECT_EQ(s.bitCounts.size(), 16);
  EXPECT_EQ(s.bitCounts[5], 1);
}

TEST(TanimotoCluster, AverageFingerprintHashesTo4095AndEmptyProfiles) {
  std::vector<int> each;
  for (int k = 0; k < 12; k++) each.push_back(128 * k + 7);
  auto set = setOf({bitsOf(each), bitsOf({}), bitsOf(each), bitsOf({})});
  ChemSetInterface source(set.get());
  TanimotoCluster c;
  std::unique_ptr<DMatrixCluster> tree(c.makeTree(source, false));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(c.hashGroup(bitsOf(each)), 4095);
  EXPECT_EQ(c.hashGroup(bitsOf({})), 0);
  EXPECT_EQ(c.nClustered, 4);
  EXPECT_EQ(tree->nofLeaves, 2);  // two groups
  TanimotoCluster empty;
  EXPECT_FALSE(empty.initGroups());
}

TEST(TanimotoCluster, InMemorySourceAndProgressStop) {
  auto set = setOf({bitsOf({1}), bitsOf({2}), bitsOf({3})});
  ChemSetInterface source(set.get());
  source.reset(nullptr, KivString());
  std::vector<int> ids;
  int id = -1;
  KivBitSet b;
  while (source.next(&id, &b)) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
  KivBitSet kept = bitsOf({9});
  source.getById(3, &kept);
  source.getById(-1, &kept);
  EXPECT_EQ(kept, bitsOf({9}));
  source.getById(1, &kept);
  EXPECT_EQ(kept, bitsOf({2}));
  source.reset(stopAtSecond, KivString("pass"));
  int delivered = 0;
  while (source.next(nullptr, nullptr)) delivered++;
  EXPECT_EQ(delivered, 1);
}

TEST(TanimotoCluster, TreeOfCentresExpansionAndRepresentatives) {
  std::vector<KivBitSet> fps = families();
  auto set = setOf(fps);
  ChemSetInterface source(set.get());
  TanimotoCluster c;
  std::unique_ptr<DMatrixCluster> tree(c.makeTree(source, true));
  ASSERT_NE(tree, nullptr);
  const NumVector<int> folders = c.listFolders();
  ASSERT_EQ(folders.size(), 3);
  EXPECT_EQ(tree->nofLeaves, 3);
  // Each family is one group: its representatives belong to it.
  NumVector<int> reps = c.taxonEntries(source);
  ASSERT_EQ(reps.size(), 3);
  std::set<int> families;
  for (int i = 0; i < 3; i++) families.insert(reps[i] / 4);
  EXPECT_EQ(families.size(), 3u);
  ASSERT_TRUE(c.expandToFullTree(*tree, source));
  EXPECT_EQ(tree->nofLeaves, 12);
  std::set<int> leaves;
  for (int e = 0; e < 12; e++) {
    ClusterTree* leaf = tree->firstTreeForEntry(e);
    ASSERT_NE(leaf, nullptr) << e;
    leaves.insert(leaf->index);
  }
  EXPECT_EQ(leaves.size(), 12u);
  // Without kept members there is nothing to expand.
  TanimotoCluster plain;
  std::unique_ptr<DMatrixCluster> other(plain.makeTree(source, false));
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(plain.expandToFullTree(*other, source));
}

}  // namespace tanimotocluster_test
