// Tests of make tree on tables through the command loop: the heights of
// every merge rule against the scipy peer (the values of
// clusterpeer_test.cpp, from tools/learn/cluster_peer.py), the split column
// against the peer's flat clusters, the tree-order column, k centres, the
// memory estimate, row selection, the refusals, and the tree items' record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "learn/cluster/cluster.h"
#include "learn/cluster/vkcluster.h"
#include "tables/shell/pitem.h"
#include "base/io/ubinstream.h"
#include "base/values/kivvariant.h"
#include "tests/engine/sdrecord.h"
#include "tests/engine/testscript.h"

namespace maketree_test {

// The seeded point set of the peer (tools/learn/cluster_peer.py).
const double points[][3] = {
    {-0.32, 2.96, 0.92}, {-3.28, 2.09, -3.34}, {2.26, -2.33, -0.21}, {-2.41, -3.65, -2.26}, {-0.28, 1.12, 2.37},
    {18.96, 5.43, 3.10}, {13.58, 9.37, -2.52}, {22.97, 1.94, -3.31}, {18.64, 0.64, 5.24},  {20.45, 7.55, 0.39},
    {5.97, 27.13, 12.31}, {10.08, 26.25, 9.69}, {4.35, 23.49, 11.22}, {4.91, 26.95, 10.38}, {1.65, 23.91, 13.52},
};
// Matches the rows of points, which lie in three far groups of five consecutive rows. Several
// tests rely on that layout, so a change to the points also changes the peer heights and cuts.
const int kN = 15;

// Expected result of one merge rule. Fifteen rows take fourteen merges to join, so heights holds
// kN - 1 values.
struct Peer {
  const char* rule;
  std::vector<double> heights;  // ascending
};

// linkage heights of scipy 1.10 (see clusterpeer_test.cpp for the methods)
const Peer kPeer[] = {
    {"single", {2.209276, 2.343011, 3.571610, 3.604275, 3.749480, 4.952868, 5.001050, 5.256054, 5.259857, 5.268188, 7.177221, 7.679674, 15.688585, 21.125068}},
    {"complete", {2.209276, 2.343011, 3.571610, 3.749480, 5.262604, 5.268188, 6.522653, 7.747574, 8.327563, 9.550361, 9.671680, 12.729262, 26.250446, 35.070182}},
    {"wpgma", {2.209276, 2.343011, 3.571610, 3.749480, 4.750700, 5.268188, 5.924994, 6.685982, 6.823245, 7.147475, 8.774161, 11.374876, 20.715941, 28.392687}},
    {"upgma", {2.209276, 2.343011, 3.571610, 3.749480, 4.750700, 5.268188, 5.924994, 6.617187, 6.823245, 7.147475, 8.453839, 10.500774, 21.454321, 28.493065}},
    {"ward", {2.209276, 2.343011, 3.571610, 3.749480, 5.268188, 5.761102, 6.706527, 7.964233, 8.174879, 8.261358, 9.371723, 11.973414, 45.539699, 67.014346}},
    {"upgmc", {2.209276, 2.343011, 3.571610, 3.749480, 4.261435, 5.268188, 5.358153, 5.800511, 6.309680, 6.897228, 7.651980, 9.465815, 20.365973, 25.954544}},
    {"wpgmc", {2.209276, 2.343011, 3.571610, 3.749480, 4.261435, 5.268188, 5.358153, 5.800511, 6.309680, 6.897228, 7.958369, 10.330961, 19.773375, 25.476763}},
};
// fcluster(Z, 10.0, 'distance') of the average rule.
const int kAverageCut[kN] = {2, 2, 2, 2, 2, 3, 4, 3, 3, 3, 1, 1, 1, 1, 1};

// Gives each test a fresh table p read from a file of the points, and lookups that return null or
// an empty vector when a column is missing or has another type, so a failed command shows up as a
// failed check.
class MakeTree : public testscript::ScriptTest {
protected:
  // Both logicals are switched on because the tests search printed for Info lines and reported for
  // Warning lines.
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal assertion in the base SetUp leaves just that function, so the failure has to be
    // tested here before its shell is used.
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    FILE* f = fopen("p.csv", "w");
    ASSERT_NE(f, nullptr);
    fprintf(f, "x,y,z\n");
    // Two decimals reproduce the points exactly as listed, so the table holds the same values the
    // peer heights belong to.
    for (const auto& p : points) fprintf(f, "%.2f,%.2f,%.2f\n", p[0], p[1], p[2]);
    fclose(f);
    run("read table \"p.csv\" header name=\"p\"\n");
  }
  // The type is checked before the cast, since the lookup hands back an untyped pointer. Null also
  // means that no tree has been stored, which the refusal test depends on.
  const S_VAPTAY* trees(const char* name = "p.cluster") {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return v && (type == WD_PARRAY || type == WD_PARRAYCONST) ? static_cast<const S_VAPTAY*>(v) : nullptr;
  }
  // Items count from 0 here, while messages and commands count from 1: tree(0) is 'p.cluster[1]'.
  // Fetch the pointer again after each run, because make tree without append replaces the tree.
  const DMatrixCluster* tree(int item = 0) {
    const S_VAPTAY* t = trees();
    if (!t || item >= t->size) return nullptr;
    return static_cast<VekIndexTree*>(t->pt[item])->clustering();
  }
  // Returns a copy, so the values stay valid when a later command changes the column.
  std::vector<int> ints(const char* name) {
    int type = 0;
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(fnimnaValue(name, &type));
    if (!a || (type != WD_IARRAY && type != WD_IARRAYCONST)) return {};
    return std::vector<int>(a->pt, a->pt + a->size);
  }
};

TEST_F(MakeTree, HeightsOfEveryRuleAreThePeers) {
  for (const Peer& p : kPeer) {
    // Without append each rule replaces the tree of the one before, so item 0 is the tree of the
    // current rule.
    run(("make tree p \"" + std::string(p.rule) + "\" exact\n").c_str());
    // The heights compared below are roots of the matrix scale. The closest pair, rows 11 and 14,
    // differs by 1.06, 0.18 and 1.93: the squares add up to 4.8809, whose root is 2.209276, the
    // first height of all the rules.
    EXPECT_NE(printed.find(" Info> mapping the tree to be in distance scale (distance matrix contains squared "
                           "Euclidean distances)."),
              std::string::npos)
        << p.rule << printed;
    EXPECT_NE(printed.find(" Info> Tree 'p.cluster[1]' has been successfully created"), std::string::npos) << printed;
    const DMatrixCluster* c = tree();
    ASSERT_NE(c, nullptr) << p.rule;
    std::vector<double> levels(kN - 1);
    c->getSplitLevels(levels.data());
    // The centroid rules can merge at a lower height than an earlier merge, so tree order need not
    // be ascending. Sorting makes the levels comparable with the peer's ascending list.
    std::sort(levels.begin(), levels.end());
    // The tolerance is relative because the peer values are rounded to six decimals and span a
    // wide range: about 4.4e-5 at 2.209276 and 1.3e-3 at 67.014346.
    for (int k = 0; k < kN - 1; k++) EXPECT_NEAR(levels[k], p.heights[k], 2e-5 * p.heights[k]) << p.rule << " " << k;
    KivString text = c->toText(IndexTreeRoot::FormatNative);
    // rfind with start position 0 can match only at the beginning, so this tests a prefix.
    EXPECT_EQ(std::string(text.c_str()).rfind("{Tree: type=cluster, name=; ", 0), 0u) << text.c_str();
  }
}

TEST_F(MakeTree, SplitColumnIsThePeersCutAndRunsOfTheOrder) {
  // Three upgma heights lie above 10.0 (10.500774, 21.454321 and 28.493065). Undoing those three
  // merges leaves four clusters, one of them row 7 alone.
  run("make tree p \"upgma\" exact separator=10.0\n");
  ASSERT_NE(tree(), nullptr) << reported;
  std::vector<int> cl = ints("p.cl"), ord = ints("p.ord");
  ASSERT_EQ(cl.size(), static_cast<size_t>(kN));
  ASSERT_EQ(ord.size(), static_cast<size_t>(kN));
  std::set<std::pair<int, int> > pairs;
  // The two numberings may differ, so labels are paired rather than compared. A peer cluster
  // spread over two split numbers would add a fifth pair.
  for (int r = 0; r < kN; r++) pairs.insert({cl[r], kAverageCut[r]});
  EXPECT_EQ(pairs.size(), 4u);
  // In tree order the clusters are runs numbered 1, 2, ... from the left.
  std::vector<int> byPosition(kN);
  // Order values are positions from 1, hence the - 1. This needs all rows in the tree, since a row
  // left out has order 0 and would index before the start.
  for (int r = 0; r < kN; r++) byPosition[ord[r] - 1] = cl[r];
  EXPECT_EQ(byPosition.front(), 1);
  for (int p = 1; p < kN; p++) EXPECT_TRUE(byPosition[p] == byPosition[p - 1] || byPosition[p] == byPosition[p - 1] + 1);
  // A second run without append replaces the tree and reuses the order column.
  run("make tree p \"single\" exact split\n");
  EXPECT_NE(printed.find(" Info> Column 'ord' will be used for storing record numbers in the tree order p."),
            std::string::npos)
      << printed;
  EXPECT_EQ(trees()->size, 1);
  // With append the array grows from one tree to two instead of being replaced.
  run("make tree append p \"ward\" exact\n");
  EXPECT_EQ(trees()->size, 2);
}

// A number in place of a rule name selects clustering into K centres. A K above the row count is
// lowered with a warning and a tree is still made.
TEST_F(MakeTree, KCentresAndLoweredK) {
  run("make tree p 200 exact\n");
  EXPECT_NE(reported.find(" Warning> invalid K value 200 (> data size 15), changed to 15 "), std::string::npos)
      << reported;
  const DMatrixCluster* c = tree();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, IndexTreeRoot::KCluster);
  run("make tree p 3 exact\n");
  c = tree();
  ASSERT_NE(c, nullptr);
  // The leaves are the clusters, not the rows: three leaves, while the record of the root, found
  // through its index, still counts all 15 rows.
  EXPECT_EQ(c->nofLeaves, 3);
  EXPECT_EQ(c->records[static_cast<size_t>(c->root->index)].size, kN);
  // The three far groups of the point set are the three clusters: their
  // tree-order values are runs of five.
  std::vector<int> ord = ints("p.ord");
  for (int g = 0; g < 3; g++) {
    std::set<int> positions;
    for (int r = 5 * g; r < 5 * g + 5; r++) positions.insert(ord[static_cast<size_t>(r)]);
    // Five distinct positions whose extremes differ by 4 must be consecutive, for example 6 to 10.
    EXPECT_EQ(*positions.rbegin() - *positions.begin(), 4) << g;
  }
}

// Each refused line must give its message and leave the table without a tree. No case may create
// one, or the null check would fail for the cases after it too.
TEST_F(MakeTree, Refusals) {
  struct {
    const char* line;
    const char* message;
    // Whether the usage text must accompany the message. Of these cases, just the distance matrix
    // that is not found is reported without it.
    bool syntax;
  } cases[] = {
      {"make group\n", " [3911] table required.", true},
      {"make tree p exact column={\"x\"} weight={1.,2.}\n",
       "[3931] 'weight' option requires specified 'column' option of the same size.", true},
      {"make tree p exact distance=\"nope\"\n", " [4005] distance matrix 'nope' not found", false},
      {"make tree p \"nope\" exact\n", "unknown merge type \"nope\"", true},
      {"make tree p 1 exact\n", "K=1", true},
      {"make tree p compress exact distance=\"x\"\n", "can be used for full clustering only", true},
      {"make tree p exact select={99}\n", " [3928] No valid rows selected for clustering.", true},
  };
  for (auto& c : cases) {
    run(c.line);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.line << reported;
    // Compared as a boolean, so the usage text is checked for being absent as well as for being
    // present.
    EXPECT_EQ(reported.find("Syntax: \n make tree T \"UPGMA\"|\"UPGMC-corr\"|\"Farthest\"") != std::string::npos,
              c.syntax)
        << c.line;
    EXPECT_EQ(trees(), nullptr) << c.line;
  }
}

TEST_F(MakeTree, SelectedRowsTwiceAndOutside) {
  // Rows in select count from 1. Row 99 lies outside the 15 rows and is dropped with a warning,
  // while the repeated 3 is kept as a second entry. A list with nothing but 99 is refused instead,
  // as the refusals show.
  run("make tree p \"upgma\" exact select={3,3,99,1}\n");
  EXPECT_NE(reported.find(" Warning> 1 lines excluded from 'select' list "), std::string::npos) << reported;
  const DMatrixCluster* c = tree();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->nofLeaves, 3);  // row 3 twice, row 1 once
  std::vector<int> ord = ints("p.ord");
  // The vector counts from 0, so ord[1] is row 2, and ord[2] and ord[0] are the selected rows 3
  // and 1.
  EXPECT_EQ(ord[1], 0);  // not selected
  EXPECT_GT(ord[2], 0);
  EXPECT_GT(ord[0], 0);
}

TEST_F(MakeTree, KeptMatrixAndDistanceFromTheHeader) {
  run("make tree p \"complete\" exact matrix name=\"m1\"\n");
  // The matrix is named after the merge rule, the tree's name at that time.
  EXPECT_NE(printed.find(" Info> Matrix 'dimt_Complete'"), std::string::npos) << printed;
  EXPECT_NE(printed.find("(cluster distance matrix) has been appended to table p header"), std::string::npos)
      << printed << reported;
  const DMatrixCluster* kept = tree();
  ASSERT_NE(kept, nullptr);
  // The height is copied out now because the next run replaces the tree that kept points to.
  double top = kept->root->distance;
  run("make tree p \"complete\" distance=\"dimt_Complete\"\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  const DMatrixCluster* c = tree();
  ASSERT_NE(c, nullptr) << reported;
  // The header holds squared distances, which distance= keeps as they are.
  EXPECT_NEAR(std::sqrt(c->root->distance), top, 1e-4) << reported;
}

// A tree of branch lengths has no binary form: storing it fails visibly,
// naming the tree, instead of vanishing from the project.
TEST_F(MakeTree, EvolutionTreesWarnWhenTheyCannotBeStored) {
  run("make tree p \"upgma\" exact evolution name=\"evo\"\n");
  // Evolution trees go to a column of their own, p.evolution, so the default lookup of p.cluster
  // would not find this one.
  const S_VAPTAY* t = trees("p.evolution");
  ASSERT_NE(t, nullptr) << reported;
  const VekIndexTree* item = static_cast<const VekIndexTree*>(t->pt[0]);
  EXPECT_EQ(item->root->kind, IndexTreeRoot::Evolution);
  EXPECT_EQ(std::string(item->root->toText(IndexTreeRoot::FormatNative).c_str()).rfind("{Tree: type=evolution, name=evo; ", 0), 0u);
  unsigned int n = 0;
  // Failure shows in three ways that are checked together: a null result, the special value in n,
  // and a warning that names the tree.
  std::string e = errorsReported([&] { EXPECT_EQ(pitem_as_bin(PT_TREE, item, &n, 0), nullptr); });
  EXPECT_EQ(n, static_cast<unsigned int>(PITEM_BIN_FAILED));
  EXPECT_NE(e.find(" Warning> tree 'evo' of type evolution cannot be stored"), std::string::npos) << e;
}

// A table of chemicals is clustered by their fingerprints, whose
// dissimilarities are kept as they are (no square roots).
TEST_F(MakeTree, ChemicalTablesByFingerprints) {
  std::string chains;
  // Five records, c2 to c6, which is why the tree must have five leaves.
  for (int n = 2; n <= 6; n++) chains += sdrecord::record(("c" + std::to_string(n)).c_str(), n, {});
  FILE* f = fopen("chains.sdf", "w");
  ASSERT_NE(f, nullptr);
  fputs(chains.c_str(), f);
  fclose(f);
  run("read table mol \"chains.sdf\" name=\"t\"\nmake tree t \"complete\"\n");
  // The message about mapping to distance scale must be missing, which shows that the heights were
  // not turned into roots.
  EXPECT_EQ(printed.find("distance scale"), std::string::npos) << printed;
  int type = 0;
  const S_VAPTAY* items = static_cast<const S_VAPTAY*>(fnimnaValue("t.cluster", &type));
  ASSERT_NE(items, nullptr) << reported;
  const DMatrixCluster* c = static_cast<VekIndexTree*>(items->pt[0])->clustering();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->nofLeaves, 5);
  // The complete rule merges at the largest dissimilarity between members, so even the top cannot
  // exceed the largest single value.
  EXPECT_LE(c->root->distance, 1.0);  // Tanimoto dissimilarities
}

// Rows to entries through the tree-order column: a real column is no order
// column, and a position claimed twice is taken from the later row.
TEST_F(MakeTree, OrderColumnTypeAndCollisions) {
  run("make tree p \"upgma\" exact\n");
  int type = 0;
  S_VAPTAY* items = static_cast<S_VAPTAY*>(fnimnaValue("p.cluster", &type));
  ASSERT_NE(items, nullptr);
  VekIndexTree* item = static_cast<VekIndexTree*>(items->pt[0]);
  S_VATB* table = static_cast<S_VATB*>(fnimnaValue("p", &type));
  ASSERT_NE(table, nullptr);
  Mapping m = VekIndexTree::mapTabCluIndex(table, item);
  ASSERT_EQ(m.AtoB.size(), kN);
  // All rows were clustered in table order, so row r is entry r.
  for (int r = 0; r < kN; r++) EXPECT_EQ(m.AtoB[r], r);

  S_VAIIAY* ord = static_cast<S_VAIIAY*>(fnimnaValue("p.ord", &type));
  // Gives row 4 the position of row 2. Indexes 1 and 3 here are rows 2 and 4 in the message.
  ord->pt[3] = ord->pt[1];
  std::string shown = errorsReported([&] { m = VekIndexTree::mapTabCluIndex(table, item); });
  EXPECT_NE(shown.find(" Warning> [3924] index collision in tree order column p.ord for rows 2 and 4. Order for "
                       "row 4 reset to 0(='not in tree')."),
            std::string::npos)
      << shown;
  // The mapping also writes to the table: the losing row's order becomes 0 in the column itself,
  // and its entry in the map is -1.
  EXPECT_EQ(ord->pt[3], 0);
  EXPECT_EQ(m.AtoB[3], -1);

  item->setName(VekIndexTree::OrderColumn, KivString("x"));  // no table prefix: used whole
  shown = errorsReported([&] { m = VekIndexTree::mapTabCluIndex(table, item); });
  EXPECT_NE(shown.find(" [3923] tree order column \"x\" in table p has non-integer type"), std::string::npos) << shown;
  // A column of the wrong type yields no map at all, unlike a collision, which costs a single row
  // its entry.
  EXPECT_TRUE(m.AtoB.isNull());
}

// sort= orders the branches by the column's means. The top merge joins
// the third group (mean x 5.4) with the first two (together 9.1), which
// joined first: third, then first (x near 0), then second (x near 19).
TEST_F(MakeTree, SortOrdersBranchesByAColumn) {
  run("make tree p \"upgma\" exact sort=\"x\"\n");
  const DMatrixCluster* c = tree();
  ASSERT_NE(c, nullptr) << reported;
  // Sorting rearranges branches, so the tree's structure is checked before its order is trusted.
  EXPECT_TRUE(c->testIntegrity());
  int type = 0;
  const S_VAPTAY* items = static_cast<const S_VAPTAY*>(fnimnaValue("p.cluster", &type));
  EXPECT_STREQ(static_cast<VekIndexTree*>(items->pt[0])->names[VekIndexTree::SortColumn].c_str(), "p.x");
  std::vector<int> ord = ints("p.ord");
  // Maps a row's group to its block of five positions: group 0 to block 1, group 1 to block 2,
  // group 2 to block 0. Row 13, for example, is in group 2 and must have an order from 1 to 5.
  for (int r = 0; r < kN; r++) EXPECT_EQ((ord[static_cast<size_t>(r)] - 1) / 5, (r / 5 + 1) % 3) << r;
  run("make tree p \"upgma\" exact sort=\"nope\"\n");
  EXPECT_NE(reported.find(" Warning> unable to sort: column nope not found"), std::string::npos) << reported;
}

TEST(ClusteringMemory, EstimateInMegabytes) {
  struct {
    // The estimate grows with the square of the rows: 50000 is five times 10000 and needs about 25
    // times the memory, 4773 against 191. The neighbours 10241 and 10242 pin the step from 200 to
    // 201.
    long long rows, mb;
  } cases[] = {{10000, 191}, {10241, 200}, {10242, 201}, {11000, 231}, {50000, 4773}, {1, 0}};
  for (auto& c : cases) EXPECT_EQ(clusteringMemoryMB(c.rows), c.mb) << c.rows;
}

TEST(TreeItems, FreshItemRecordAndQueries) {
  VekIndexTree* t = tree_create();
  int n = 0;
  char* bytes = tree_as_bin(t, &n);
  // Fatal on a mismatch, because the loops below read all 26 bytes.
  ASSERT_EQ(n, 26);
  // Low byte first: a root length of 0, then 0x12 = 18 bytes of names block, made of a two-byte
  // version 1, a four-byte count of 12 and one byte for each name. Together 4 + 4 + 18 = 26.
  const unsigned char want[14] = {0, 0, 0, 0, 0x12, 0, 0, 0, 1, 0, 0x0c, 0, 0, 0};
  for (int k = 0; k < 14; k++) EXPECT_EQ(static_cast<unsigned char>(bytes[k]), want[k]) << k;
  for (int k = 14; k < 26; k++) EXPECT_EQ(static_cast<unsigned char>(bytes[k]), 0x80) << k;
  int used = 0;
  VekIndexTree* back = tree_from_bin(bytes, n, &used);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(used, 26);
  // A root length of 0 reads back as a root of unknown kind, not as a null root, so the queries
  // below can be called and answer 0.
  EXPECT_EQ(back->root->kind, IndexTreeRoot::Unknown);
  EXPECT_EQ(back->names.size(), 12);
  EXPECT_DOUBLE_EQ(tree_get_min(back), 0.0);
  EXPECT_DOUBLE_EQ(tree_get_max(back), 0.0);
  EXPECT_EQ(tree_get_nof_entries(back), 0);
  // Version 2 is refused.
  bytes[8] = 2;
  // Byte 8 is the low byte of the version, after the two four-byte lengths. The refusal returns
  // null, so there is no third tree to free.
  EXPECT_EQ(tree_from_bin(bytes, n, &used), nullptr);
  // The record is released with free and the items with tree_free; the two must not be swapped.
  free(bytes);
  tree_free(back);
  tree_free(t);
}

// The wrapper brings its names to exactly twelve.
TEST(TreeItems, WrapperNamesArePaddedOrCut) {
  // One count below twelve and one above, to reach both the padding and the cutting.
  for (int count : {3, 15}) {
    OBinStream out;
    out.write4(0u);  // a bare root
    OBinStream names;
    names.write2(static_cast<unsigned short>(1));
    names.write4(static_cast<unsigned int>(count));
    for (int k = 0; k < count; k++) KivString(("n" + std::to_string(k)).c_str()).writeBinary_old(&names);
    // The length precedes the names, so they are first built in a stream of their own to learn it.
    out.write4(static_cast<unsigned int>(names.length()));
    out.writeBytes(names.length(), names.c_str());
    int used = 0;
    VekIndexTree* t = tree_from_bin(out.c_str(), out.length(), &used);
    ASSERT_NE(t, nullptr) << count;
    // All bytes count as consumed even when names are dropped, so a reader would continue at the
    // right place after the item.
    EXPECT_EQ(used, out.length());
    ASSERT_EQ(t->names.size(), 12);
    EXPECT_STREQ(t->names[2].c_str(), "n2");
    // Of 15 names n0 to n11 stay and n12 to n14 are dropped. Of 3, the places after n2 are filled
    // with empty names.
    EXPECT_STREQ(t->names[11].c_str(), count > 12 ? "n11" : "");
    tree_free(t);
  }
}

TEST(TreeItems, ColourRampsOfColumns) {
  VekIndexTree t(nullptr);
  EXPECT_STREQ(t.rainbowForColumn("x", KivString("fallback")).c_str(), "fallback");
  t.setRainbowForColumn("x", KivString("red"));
  EXPECT_STREQ(t.rainbowForColumn("x", KivString("fallback")).c_str(), "red");
  // The fallback applies while no ramp has been set at all. Once x has one, an unknown column
  // gives the text of a null variant instead.
  EXPECT_STREQ(t.rainbowForColumn("y", KivString("fallback")).c_str(), KivVariant().toString().c_str());
}

TEST(TreeItems, SplitAtKeepsARootOfAnotherKindAndSharedRootsApart) {
  VekIndexTree evo(new IndexTreeRoot(IndexTreeRoot::Evolution));
  // Copying an item shares its root. A cut that is refused must leave it shared, as the equal
  // pointers below show.
  VekIndexTree second(evo);
  EXPECT_FALSE(evo.splitAt(nullptr, 1.0));
  EXPECT_EQ(evo.root, second.root);
  EXPECT_NE(evo.root, nullptr);

  // The smallest tree with a merge: leaves 0 and 1 joined at 0.5 under node 2.
  ClusterTree* r = new ClusterTree(2, 0.5);
  r->left = new ClusterTree(0, 0.0);
  r->right = new ClusterTree(1, 0.0);
  DMatrixCluster* dc = new DMatrixCluster;
  dc->setNewTree(r, -1, NumVector<int>());
  VekIndexTree a(dc);
  VekIndexTree b(a);
  a.splitAt(nullptr, 0.1);
  // Setting a level changes the root, so a gets its own copy first. Otherwise the cut would also
  // move the level of b.
  EXPECT_NE(a.root, b.root);
  EXPECT_DOUBLE_EQ(tree_get_split_level(&a), 0.1);
  // b keeps the level it had before, 0.63 of the top distance: 0.315.
  EXPECT_DOUBLE_EQ(tree_get_split_level(&b), 0.63 * 0.5);
  // The minimum is the lowest merge, so the leaves' 0.0 does not count.
  EXPECT_DOUBLE_EQ(tree_get_min(&a), 0.5);
  int groups[2] = {0, 0};
  EXPECT_EQ(tree_split_at(&a, groups, 1, 0.1), 2);
  // A cut at 0.1 lies below the merge at 0.5, so the leaves fall into groups 1 and 2. The sum
  // accepts either numbering.
  EXPECT_EQ(groups[0] + groups[1], 3);

  VekIndexTree single(nullptr);
  DMatrixCluster* one = new DMatrixCluster;
  one->setNewTree(new ClusterTree(0, 0.0), -1, NumVector<int>());
  VekIndexTree leaf(one);
  // A lone leaf has no merge to take a minimum from, and the answer is 0.
  EXPECT_DOUBLE_EQ(tree_get_min(&leaf), 0.0);
}

}  // namespace maketree_test
