// Tests of the function Cluster: shared-neighbour clusters of a neighbour
// table, average linkage of a distance matrix (the three-point case, the
// partition scipy's fcluster(linkage(..., 'average'), 8., 'distance')
// gives for the CA atoms of 1ubi), and the refusals.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/engine/functions/objects/valuefixture.h"

namespace fcluster_test {

using testscript::Script;

class ClusterTest : public valuefixture::ValueTest {};

// Two partitions are the same when a one-to-one map takes one's labels to
// the other's; a 0 of ours (a point in no cluster) is a singleton.
bool samePartition(const std::vector<int>& ours, const std::vector<int>& theirs) {
  if (ours.size() != theirs.size()) return false;
  std::map<int, int> there, back;
  for (size_t k = 0; k < ours.size(); k++) {
    const int a = ours[k] ? ours[k] : -1 - static_cast<int>(k);
    if (there.count(a) && there[a] != theirs[k]) return false;
    if (back.count(theirs[k]) && back[theirs[k]] != a) return false;
    there[a] = theirs[k];
    back[theirs[k]] = a;
  }
  return true;
}

// d12 = 1, d13 = 5, d23 = 6, r = 2: points 1 and 2 merge (their distance
// to 3 becomes 5.5, above r); the matrix is given back unchanged.
TEST_F(ClusterTest, ThreePoints) {
  run("M_d = Matrix(3)\nM_d[1,1] = 0.\nM_d[2,2] = 0.\nM_d[3,3] = 0.\nM_d[1,2] = 1.\nM_d[2,1] = 1.\n"
      "M_d[1,3] = 5.\nM_d[3,1] = 5.\nM_d[2,3] = 6.\nM_d[3,2] = 6.\n");
  ASSERT_EQ(reported, "");
  EXPECT_EQ(integers("Cluster(M_d 2.)"), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(integer("i_out"), 1);
  EXPECT_EQ(rows("M_d"), (std::vector<std::vector<double>>{{0, 1, 5}, {1, 0, 6}, {5, 6, 0}}));
  // At r = 5.5 all three merge: a pair at exactly r is merged.
  EXPECT_EQ(integers("Cluster(M_d 5.5)"), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(integers("Cluster(M_d 0.5)"), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(integer("i_out"), 0);
}

TEST_F(ClusterTest, UbiquitinAgainstScipy) {
  readUbiquitin();
  const std::vector<int> scipy = {11, 11, 12, 12, 15, 15, 13, 13, 13, 13, 13, 14, 14, 14, 11, 11, 6,  6,  6,
                                  6,  4,  4,  4,  4,  9,  9,  9,  9,  9,  10, 10, 10, 10, 10, 10, 10, 7,  7,
                                  7,  7,  8,  8,  2,  2,  2,  2,  2,  2,  2,  3,  3,  4,  4,  4,  4,  5,  5,
                                  5,  5,  5,  5,  12, 12, 12, 12, 12, 15, 15, 8,  8,  8,  8,  1,  1,  1,  1};
  const std::vector<int> ours = integers("Cluster(Distance(Xyz(a_1ubi.a/*/ca)) 8.)");
  EXPECT_TRUE(samePartition(ours, scipy));
  EXPECT_EQ(integer("i_out"), 15);
}

// Groups of three points that list only each other: one number per group,
// larger groups first; a point with too few shared neighbours stays 0.
TEST_F(ClusterTest, SharedNeighbours) {
  EXPECT_EQ(integers("Cluster({2, 3, 1, 3, 1, 2, 5, 6, 4, 6, 4, 5} 2 1)"), (std::vector<int>{1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(integer("i_out"), 2);
  // Point 7 lists 1 and 2, whose rows hold 2 and 1: it joins their
  // cluster, which then leads by size. Points 8 and 9 list only each other
  // and so share no neighbour: they stay 0.
  EXPECT_EQ(integers("Cluster({2, 3, 1, 3, 1, 2, 5, 6, 4, 6, 4, 5, 1, 2, 9, 9, 8, 8} 2 1)"),
            (std::vector<int>{1, 1, 1, 2, 2, 2, 1, 0, 0}));
  EXPECT_EQ(integer("i_out"), 2);
  const Script scripts[] = {
      {"print Cluster({1, 2, 3} 2 1)\n", "",
       "[1446] Cluster(I i i): inconsistent neighbour array dimension and neighbour number"},
      {"print Cluster({1, 2} 2 2)\n", "", "[1447] Cluster(I i i): common neighbour number greater then total."},
      {"print Cluster({2, 3, 1, 9} 2 1)\n", "", "[1446] Cluster(I i i): neighbour number 3 outside 1..2"},
      {"print Cluster({2, 0} 2 1)\n", "", "[1449] wrong arguments in function Cluster."},
      {"print Cluster(Matrix(2 3) 2.)\n", "",
       "[1448]  Cluster(M r): non-diagonal distance matrix.  Syntax:"},
      {"print Cluster(Matrix(2 3) 2.)\n", "", "[1449] wrong arguments in function Cluster.  Syntax:"},
      {"print Cluster({1})\n", "", "[1449] wrong arguments in function Cluster."},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fcluster_test
