// Tests of the built-in functions on cluster trees through the command
// loop, on the tree make tree builds over the seeded 15-point table of
// tests/learn/cluster/maketree_test.cpp: Max, Min and Distance levels
// against the scipy peer, Nof's leaf and cluster counts, Split's groups
// against scipy's flat clusters, Index's centre and selection rows (also
// after the table is sorted), Name's kept names, and the range checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "learn/cluster/cluster.h"
#include "learn/cluster/vkcluster.h"
#include "tables/shell/pitem.h"  // PT_TREE
#include "tests/engine/testscript.h"

namespace ftreeforms_test {

using testscript::Script;

const double points[][3] = {
    {-0.32, 2.96, 0.92}, {-3.28, 2.09, -3.34}, {2.26, -2.33, -0.21}, {-2.41, -3.65, -2.26}, {-0.28, 1.12, 2.37},
    {18.96, 5.43, 3.10}, {13.58, 9.37, -2.52}, {22.97, 1.94, -3.31}, {18.64, 0.64, 5.24},  {20.45, 7.55, 0.39},
    {5.97, 27.13, 12.31}, {10.08, 26.25, 9.69}, {4.35, 23.49, 11.22}, {4.91, 26.95, 10.38}, {1.65, 23.91, 13.52},
};
const int kN = 15;

// The upgma merge levels of the peer (tools/learn/cluster_peer.py), ascending.
const double kUpgma[kN - 1] = {2.209276, 2.343011, 3.571610, 3.749480, 4.750700, 5.268188,  5.924994,
                               6.617187, 6.823245, 7.147475, 8.453839, 10.500774, 21.454321, 28.493065};

// scipy fcluster of the same tree: by distance and by the number of groups.
const int kCut5[kN] = {5, 6, 3, 4, 5, 7, 10, 9, 8, 7, 1, 2, 1, 1, 1};
const int kCut10[kN] = {2, 2, 2, 2, 2, 3, 4, 3, 3, 3, 1, 1, 1, 1, 1};
const int kGroups3[kN] = {2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 1, 1, 1, 1, 1};
const int kGroups5[kN] = {2, 2, 2, 2, 2, 3, 5, 4, 3, 3, 1, 1, 1, 1, 1};

// Two labellings are the same partition when their pairs form a bijection.
bool samePartition(const std::vector<int>& a, const int* b) {
  std::map<int, int> ab, ba;
  for (size_t i = 0; i < a.size(); i++) {
    if (ab.emplace(a[i], b[i]).first->second != b[i]) return false;
    if (ba.emplace(b[i], a[i]).first->second != a[i]) return false;
  }
  return a.size() == static_cast<size_t>(kN);
}

class TreeForms : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    FILE* f = fopen("p.csv", "w");
    ASSERT_NE(f, nullptr);
    fprintf(f, "x,y,z\n");
    for (const auto& p : points) fprintf(f, "%.2f,%.2f,%.2f\n", p[0], p[1], p[2]);
    fclose(f);
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    run("read table \"p.csv\" header name=\"p\"\nmake tree p \"upgma\" exact separator=10.0\n");
    ASSERT_NE(tree(), nullptr) << reported;
  }
  VekIndexTree* tree() {
    int type = 0;
    const S_VAPTAY* t = static_cast<const S_VAPTAY*>(fnimnaValue("p.cluster", &type));
    if (!t || (type != WD_PARRAY && type != WD_PARRAYCONST) || t->size < 1) return nullptr;
    return static_cast<VekIndexTree*>(t->pt[0]);
  }
  std::vector<int> ints(const char* name) {
    int type = 0;
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(fnimnaValue(name, &type));
    if (!a || (type != WD_IARRAY && type != WD_IARRAYCONST)) return {};
    return std::vector<int>(a->pt, a->pt + a->size);
  }
  std::vector<double> reals(const char* name) {
    int type = 0;
    const S_VADBAY* a = static_cast<const S_VADBAY*>(fnimnaValue(name, &type));
    if (!a || (type != WD_RARRAY && type != WD_RARRAYCONST)) return {};
    return std::vector<double>(a->pt, a->pt + a->size);
  }
  double real(const char* name) {
    int type = 0;
    const S_VADB* r = static_cast<const S_VADB*>(fnimnaValue(name, &type));
    return r && type == WD_REAL ? r->value : NAN;
  }
};

TEST_F(TreeForms, LevelsAndCounts) {
  const Script scripts[] = {
      {"print Max(p.cluster) Min(p.cluster)\n", "28.493065 2.209276 \n", nullptr},
      {"print Max(p.cluster 1) Min(p.cluster 1)\n", "28.493065 2.209276 \n", nullptr},
      {"print Max(p.cluster 2)\n", "", " tree index 2 out of range 1..1\n"},
      {"print Min(p.cluster 0)\n", "", " tree index 0 out of range 1..1\n"},
      {"print Distance(p.cluster split) Distance(p.cluster 1 split)\n", "10. 10. \n", nullptr},
      {"print Distance(p.cluster 2 split)\n", "", " tree index 2 out of range 1..1\n"},
      // Nof of the array counts its trees; with an index or all, the leaves.
      {"print Nof(p.cluster) Nof(p.cluster 1) Nof(p.cluster all)\n", "1 15 15 \n", nullptr},
      {"print Nof(p.cluster 0)\n", "", " tree index 0 out of range 1..1\n"},
      // Clusters at the kept cut (10.: the four of scipy's cut) and the
      // suggested count: the third merge level's t statistic is above 2.75.
      {"print Nof(p.cluster tree) Nof(p.cluster 1 tree) Nof(p.cluster auto)\n", "4 4 4 \n", nullptr},
      {"print Nof(p.cluster 2 auto)\n", "", " tree index 2 out of range 1..1\n"},
      // A new cut level is what the counts and Distance read.
      {"split p.cluster 5.\nprint Nof(p.cluster tree) Distance(p.cluster split)\n", "10 5. \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TreeForms, MergeLevelsAndTheirStatistics) {
  run("L = Distance(p.cluster all)\nT = Distance(p.cluster modify)\n");
  EXPECT_EQ(reported, "");
  std::vector<double> L = reals("L"), T = reals("T");
  ASSERT_EQ(L.size(), static_cast<size_t>(kN - 1));
  ASSERT_EQ(T.size(), static_cast<size_t>(kN - 1));
  for (int k = 0; k < kN - 1; k++) EXPECT_NEAR(L[k], kUpgma[k], 2e-5 * kUpgma[k]) << k;
  // Each level against the mean and sample deviation of the levels below.
  EXPECT_EQ(T[0], 0.);
  EXPECT_EQ(T[1], 0.);
  for (int k = 2; k < kN - 1; k++) {
    double mean = 0, ss = 0;
    for (int j = 0; j < k; j++) mean += kUpgma[j];
    mean /= k;
    for (int j = 0; j < k; j++) ss += (kUpgma[j] - mean) * (kUpgma[j] - mean);
    EXPECT_NEAR(T[k], (kUpgma[k] - mean) / std::sqrt(ss / (k - 1)), 1e-3 * std::fabs(T[k]) + 1e-4) << k;
  }
}

TEST_F(TreeForms, SplitGroupsAreScipysFlatClusters) {
  setLogical("l_info", 1);
  run("G = Split(p.cluster 3)\n");
  EXPECT_NE(printed.find(" Info> split threshold 10.500774 is stored into r_out\n"), std::string::npos) << printed;
  EXPECT_TRUE(samePartition(ints("G"), kGroups3));
  EXPECT_NEAR(real("r_out"), kUpgma[11], 1e-5);
  setLogical("l_info", 0);
  run("G = Split(p.cluster 5)\nC = Split(p.cluster 5.)\nD = Split(p.cluster)\n");
  EXPECT_TRUE(samePartition(ints("G"), kGroups5));
  EXPECT_TRUE(samePartition(ints("C"), kCut5));
  // Without a level the kept cut: the split column make tree wrote.
  EXPECT_TRUE(samePartition(ints("D"), kCut10));
  EXPECT_EQ(ints("D"), ints("p.cl"));
  const Script scripts[] = {
      {"print Split(p.cluster 0)\n", "", "wrong number of groups for split"},
      {"print Split(p.cluster 16)\n", "", "wrong number of groups for split"},
      {"print Split(p.cluster 1)\n", "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // As many groups as leaves: every leaf alone.
  run("G = Split(p.cluster 15)\n");
  const int alone[kN] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  EXPECT_TRUE(samePartition(ints("G"), alone));
}

// Sorting the table moves its rows and the tree-order column together:
// the forms answer in the new row order, a copy outside the table by entry.
TEST_F(TreeForms, RowsFollowTheTableOrder) {
  run("X0 = p.x[Index(p.cluster center)]\nq = p.cluster\nsort p.y\n"
      "G = Split(p.cluster)\nQ = Split(q)\nX1 = p.x[Index(p.cluster center)]\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(ints("G"), ints("p.cl"));
  std::vector<int> byEntry(kCut10, kCut10 + kN);
  EXPECT_TRUE(samePartition(ints("Q"), byEntry.data()));
  std::vector<double> x0 = reals("X0"), x1 = reals("X1");
  EXPECT_EQ(x0.size(), 4u);
  EXPECT_EQ(std::multiset<double>(x0.begin(), x0.end()), std::multiset<double>(x1.begin(), x1.end()));
}

TEST_F(TreeForms, CentresStandForTheirClusters) {
  for (const char* level : {"", " 5.", " 3.6"}) {
    std::string text = "I = Index(p.cluster center" + std::string(level) + ")\nG = Split(p.cluster" +
                       (*level ? std::string(level) : std::string()) + ")\n";
    run(text.c_str());
    std::vector<int> rows = ints("I"), groups = ints("G");
    ASSERT_EQ(groups.size(), static_cast<size_t>(kN)) << level;
    std::set<int> all(groups.begin(), groups.end()), seen;
    // One row per cluster, in the clusters' order.
    ASSERT_EQ(rows.size(), all.size()) << level;
    for (size_t k = 0; k < rows.size(); k++) {
      ASSERT_GE(rows[k], 1);
      ASSERT_LE(rows[k], kN);
      EXPECT_EQ(groups[static_cast<size_t>(rows[k] - 1)], static_cast<int>(k) + 1) << level;
      seen.insert(groups[static_cast<size_t>(rows[k] - 1)]);
    }
    EXPECT_EQ(seen, all) << level;
  }
  // A negative level is the kept one.
  run("I = Index(p.cluster center -1.)\nJ = Index(p.cluster center)\n");
  EXPECT_EQ(ints("I"), ints("J"));
  EXPECT_FALSE(ints("I").empty());
}

TEST_F(TreeForms, SelectedEntriesAsRows) {
  run("print Nof(Index(p.cluster selection))\n");
  EXPECT_EQ(printed, "0 \n");
  DMatrixCluster* c = tree()->clustering();
  ASSERT_NE(c, nullptr);
  for (int e : {4, 1, 12}) c->records[static_cast<size_t>(c->firstTreeForEntry(e)->index)].flags |= ClusterRecord::Selected;
  run("print Index(p.cluster selection)\nsort p.y\nprint p.y[Index(p.cluster selection)]\n");
  EXPECT_EQ(printed, "2 5 13 \n2.09 1.12 23.49 \n");
}

TEST_F(TreeForms, KeptNames) {
  VekIndexTree* t = tree();
  t->root->name = KivString("upgma tree");
  t->setName(VekIndexTree::SortColumn, KivString("p.srt"));
  t->setName(VekIndexTree::LabelFormat, KivString("%s.x"));
  t->setName(6, KivString("a.b"));
  const Script scripts[] = {
      {"print Name(p.cluster 1)\n", "upgma tree \n", nullptr},
      {"print Name(p.cluster 1 index) Name(p.cluster 1 split) Name(p.cluster 1 sort)\n", "ord cl srt \n", nullptr},
      // The label and the format are not column names: kept whole.
      {"print Name(p.cluster 1 label) Name(p.cluster 1 format)\n", "%s.x a.b \n", nullptr},
      // A name never set, and a keyword that names none, fail silently.
      {"print Name(p.cluster 1 matrix)\n", "", nullptr},
      {"print Name(p.cluster 1 reverse)\n", "", nullptr},
      {"print Name(p.cluster 2)\n", "", " tree index 2 out of range 1..1\n"},
      {"print Name(p.cluster 0 index)\n", "", " tree index 0 out of range 1..1\n"},
  };
  CHECK_SCRIPTS(scripts);
}

// A tree over some rows: the group numbers still cover every row (those
// outside the tree 0) and are never written past the result.
TEST_F(TreeForms, TreeOverSomeRows) {
  run("make tree p \"upgma\" exact separator=10.0 select={2,4,6,8,10,12,14}\n"
      "G = Split(p.cluster)\nH = Split(p.cluster 7)\nI = Index(p.cluster center)\n");
  EXPECT_EQ(reported, "");
  const std::vector<int> G = ints("G"), H = ints("H"), I = ints("I");
  // Rows 2 and 4, 6 to 10, 12 and 14 (from 1) are the three clusters at 10.
  EXPECT_EQ(G, std::vector<int>({0, 1, 0, 1, 0, 2, 0, 2, 0, 2, 0, 3, 0, 3, 0}));
  ASSERT_EQ(H.size(), static_cast<size_t>(kN));
  std::set<int> alone;
  for (int r = 0; r < kN; r++) {
    if (r % 2 == 0) {
      EXPECT_EQ(H[static_cast<size_t>(r)], 0) << r;
    } else {
      alone.insert(H[static_cast<size_t>(r)]);
    }
  }
  EXPECT_EQ(alone.size(), 7u);
  for (int row : I) EXPECT_EQ(row % 2, 0) << row;
  run("print Nof(p.cluster 1)\n");
  EXPECT_EQ(printed, "7 \n");
}

// An array without trees, and a tree without a kept cut.
TEST_F(TreeForms, EmptyArrayAndNoCut) {
  sh->vaptay[variable("E", WD_PARRAY)].itemKind = PT_TREE;
  const Script empty[] = {
      {"print Nof(E)\n", "0 \n", nullptr},
      {"print Split(E)\n", "", "[3983] empty tree array"},
      {"print Max(E)\n", "", " tree index 1 out of range 1..0\n"},
      {"print Distance(E all)\n", "", " tree index 1 out of range 1..0\n"},
      {"print Distance(E split)\n", "", " tree index 1 out of range 1..0\n"},
      {"print Nof(E all)\n", "", " tree index 1 out of range 1..0\n"},
  };
  CHECK_SCRIPTS(empty);
  tree()->clustering()->splitLevel = 0.;
  const Script uncut[] = {
      {"print Distance(p.cluster split)\n", "0. \n", nullptr},
      {"print Nof(p.cluster tree)\n", "15 \n", nullptr},
  };
  CHECK_SCRIPTS(uncut);
}

}  // namespace ftreeforms_test
