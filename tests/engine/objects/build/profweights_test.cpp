// Tests of the weighted alignment profile on small hand-made alignments,
// the node weights and join counts of the guide-tree walk on small trees,
// and the release of a node's profile (its blocks are watched by ASan).
#include "engine/objects/build/profweights.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/sequence/align/aligncodes.h"
#include "engine/sequence/align/njtree.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/btree.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testscript.h"

namespace profweights_test {

// An alignment record over its own member sequences, made from gapped
// rows ('-' a gap); the distance matrix is given or left to mkProfile.
class Alignment {
public:
  explicit Alignment(const std::vector<std::string>& rows) {
    const int n = static_cast<int>(rows.size());
    const int width = n ? static_cast<int>(rows[0].size()) : 0;
    members.resize(rows.size());
    texts.resize(rows.size());
    pointers.assign(rows.size() + 1, nullptr);
    a.nseq = n;
    a.length = width;
    a.al = reinterpret_cast<int**>(mnew(n, width > 0 ? width : 1, sizeof(int)));
    for (int k = 0; k < n; k++) {
      int p = 0;
      for (int c = 0; c < width; c++) {
        const char ch = rows[static_cast<size_t>(k)][static_cast<size_t>(c)];
        a.al[k][c] = ch == '-' ? -1 : p++;
        if (ch != '-') texts[static_cast<size_t>(k)] += ch;
      }
      S_VASE& s = members[static_cast<size_t>(k)];
      std::snprintf(s.name, sizeof s.name, "m%d", k);
      s.length = p;
      s.se = &texts[static_cast<size_t>(k)][0];
      pointers[static_cast<size_t>(k)] = &s;
    }
    a.se = pointers.data();
  }
  ~Alignment() {
    free_mt(a.al);
    free_mt(a.m1);
  }
  // The symmetric distance matrix from the lower triangle, row by row.
  void distances(const std::vector<float>& lower) {
    const int n = a.nseq;
    a.m1 = reinterpret_cast<float**>(mnew(n, n, sizeof(float)));
    size_t q = 0;
    for (int i = 0; i < n; i++) {
      a.m1[i][i] = 0;
      for (int j = 0; j < i; j++) a.m1[i][j] = a.m1[j][i] = lower[q++];
    }
  }
  S_VAAL a{};
  std::vector<S_VASE> members;
  std::vector<std::string> texts;
  std::vector<S_VASE*> pointers;
};

// A heap profile of the given rows, every value set to fill.
struct Profile {
  Profile(int rows, float fill) {
    if (rows > 0) {
      p.mx = reinterpret_cast<float**>(mnew(rows, 29, sizeof(float)));
      for (int r = 0; r < rows; r++)
        for (int k = 0; k < 29; k++) p.mx[r][k] = fill;
    }
    p.length = rows;
  }
  ~Profile() { freeProfile(&p); }
  S_VAPF p{};
};

// A started shell with the comparison matrix read, which gives the
// opening penalty its scale.
class ProfileTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    run("read comp_matrix\n");
    ASSERT_GT(gapOpenPenalty(), 0) << reported;
  }
};

float letter(const S_VAPF& p, int column, char c) { return p.mx[column][c - 'A']; }

// One column of a profile: the expected weight of each letter present
// (every other letter entry 0) and of the opening penalty in units of the
// default penalty.
struct Column {
  int column;
  std::vector<std::pair<char, float>> letters;
  float open;
};

struct ProfileCase {
  const char* what;
  std::vector<std::string> rows;
  std::vector<float> distances;  // lower triangle; empty: made by mkProfile
  std::vector<Column> columns;
};

// Weights by hand: three members at distances 0, 3, 3 have the mean
// c = 2, f = 2.4, 2.4, 1.8, and the weights 0.3, 0.3, 0.4.
TEST_F(ProfileTest, ColumnsSumTheMemberWeights) {
  const ProfileCase cases[] = {
      {"two identical members weigh a half each",
       {"ACDE", "ACD-"},
       {},
       {{0, {{'A', 1}}, 1}, {3, {{'E', 0.5f}}, 0.5f}}},
      {"a far member weighs more than each of a close pair",
       {"AKW", "AKW", "AL-"},
       {0, 3, 3},
       {{0, {{'A', 1}}, 1}, {1, {{'K', 0.6f}, {'L', 0.4f}}, 1}, {2, {{'W', 0.6f}}, 0.6f}}},
      {"a gap adds nothing for its member",
       {"A-C", "GGC", "T-C"},
       {0, 3, 3},
       {{1, {{'G', 0.3f}}, 0.3f}, {0, {{'A', 0.3f}, {'G', 0.3f}, {'T', 0.4f}}, 1}}},
      {"all distances equal: equal weights",
       {"AAAA", "CAAA", "GAAA", "TAAA"},
       {2, 2, 2, 2, 2, 2},
       {{0, {{'A', 0.25f}, {'C', 0.25f}, {'G', 0.25f}, {'T', 0.25f}}, 1}}},
      {"one member weighs 1",
       {"A-W"},
       {},
       {{0, {{'A', 1}}, 1}, {1, {}, 0}, {2, {{'W', 1}}, 1}}},
      {"lower case counts as its letter, a stop only opens",
       {"aw*", "AWK"},
       {0},
       {{0, {{'A', 1}}, 1}, {1, {{'W', 1}}, 1}, {2, {{'K', 0.5f}}, 1}}},
  };
  const float open = gapOpenPenalty();
  for (const ProfileCase& t : cases) {
    SCOPED_TRACE(t.what);
    Alignment g(t.rows);
    if (!t.distances.empty()) g.distances(t.distances);
    Profile p(g.a.length, 7.0f);  // stale values everywhere
    ASSERT_EQ(mkProfile(&g.a, &p.p), 1);
    EXPECT_EQ(pal, &g.a);
    ASSERT_NE(g.a.m1, nullptr);
    for (const Column& c : t.columns) {
      const float* row = p.p.mx[c.column];
      std::vector<float> want(29, 0.0f);
      for (const auto& l : c.letters) want[static_cast<size_t>(l.first - 'A')] = l.second;
      for (int k = 0; k < 26; k++) EXPECT_NEAR(row[k], want[static_cast<size_t>(k)], 1e-5f) << c.column << " " << char('A' + k);
      EXPECT_NEAR(row[27], c.open * open, 1e-4f * open) << c.column;
      EXPECT_EQ(row[26], 0.0f) << c.column;
      EXPECT_EQ(row[28], 0.0f) << c.column;
    }
  }
}

TEST_F(ProfileTest, MembersAreTranslatedWithTheirOpeningPenalties) {
  Alignment g({"AC-Y", "ACWY"});
  Profile p(4, 0);
  ASSERT_EQ(mkProfile(&g.a, &p.p), 1);
  ASSERT_NE(musetr, nullptr);
  ASSERT_NE(mugpoe, nullptr);
  EXPECT_EQ(std::string(musetr[0], 3), std::string({0, 2, 24}));
  EXPECT_EQ(std::string(musetr[1], 4), std::string({0, 2, 22, 24}));
  for (int u = 0; u < 4; u++) EXPECT_FLOAT_EQ(mugpoe[1][u], gapOpenPenalty()) << u;
}

// A profile whose rows do not match the alignment's columns gets rows that
// do, instead of being written past its end.
TEST_F(ProfileTest, ProfileRowsFollowTheAlignment) {
  for (int rows : {0, 2, 6}) {
    SCOPED_TRACE(rows);
    Alignment g({"ACDE", "ACDF"});
    Profile p(rows, 3.0f);
    ASSERT_EQ(mkProfile(&g.a, &p.p), 1);
    ASSERT_EQ(p.p.length, 4);
    ASSERT_NE(p.p.mx, nullptr);
    EXPECT_NEAR(letter(p.p, 3, 'E') + letter(p.p, 3, 'F'), 1.0f, 1e-6f);
    EXPECT_EQ(p.p.mx[3][28], 0.0f);
  }
  // Rows in the scratch space are replaced from the scratch space.
  Alignment g({"ACDE", "ACDF"});
  S_VAPF scratch{};
  scratch.mx = reinterpret_cast<float**>(bmnew(1, 29, sizeof(float)));
  scratch.length = 1;
  ASSERT_EQ(mkProfile(&g.a, &scratch), 1);
  ASSERT_EQ(scratch.length, 4);
  EXPECT_TRUE(isbfcm(scratch.mx));
  EXPECT_NEAR(letter(scratch, 0, 'A'), 1.0f, 1e-6f);
}

// A row index past the member's residues (a row left from a longer
// sequence) adds nothing; a missing alignment or member list gives 0.
TEST_F(ProfileTest, BadRowsAndRecords) {
  Alignment g({"ACD", "ACD"});
  g.a.al[1][2] = 40;
  Profile p(3, 0);
  ASSERT_EQ(mkProfile(&g.a, &p.p), 1);
  EXPECT_NEAR(letter(p.p, 2, 'D'), 0.5f, 1e-6f);
  EXPECT_EQ(mkProfile(nullptr, &p.p), 0);
  EXPECT_EQ(mkProfile(&g.a, nullptr), 0);
  S_VAAL empty{};
  EXPECT_EQ(mkProfile(&empty, &p.p), 0);
}

TEST_F(ProfileTest, DebugPrintsEachWeight) {
  Alignment g({"AKW", "AKW", "AL-"});
  g.distances({0, 3, 3});
  Profile p(3, 0);
  testshell::drain(out);
  setLogical("l_bug", 1);
  ASSERT_EQ(mkProfile(&g.a, &p.p), 1);
  setLogical("l_bug", 0);
  EXPECT_EQ(testshell::drain(out), "debug> wtse = 0.300000 ise=0\ndebug> wtse = 0.300000 ise=1\ndebug> wtse = 0.400000 ise=2\n");
  ASSERT_EQ(mkProfile(&g.a, &p.p), 1);
  EXPECT_EQ(testshell::drain(out), "");
}

// Trees written as nested text: a leaf is its branch length, an inner node
// "(first,second)" followed by its branch length; parents are linked.
class Trees {
public:
  S_NJTREE* parse(const char* text) {
    const char* p = text;
    S_NJTREE* root = node(&p);
    EXPECT_EQ(*p, '\0') << text;
    return root;
  }
  std::vector<S_NJTREE*> preorder;  // in the order of the text

private:
  S_NJTREE* node(const char** p) {
    pool.emplace_back(new S_NJTREE());
    S_NJTREE* v = pool.back().get();
    std::memset(v, 0, sizeof *v);
    preorder.push_back(v);
    v->index = -1;
    if (**p == '(') {
      (*p)++;
      v->left = node(p);
      EXPECT_EQ(**p, ',');
      (*p)++;
      v->right = node(p);
      EXPECT_EQ(**p, ')');
      (*p)++;
      v->left->parent = v->right->parent = v;
      v->leaves = v->left->leaves + v->right->leaves;
    } else {
      v->leaves = 1;
      v->index = static_cast<int>(preorder.size()) - 1;
    }
    char* end = nullptr;
    v->length = std::strtof(*p, &end);
    *p = end;
    return v;
  }
  std::vector<std::unique_ptr<S_NJTREE>> pool;
};

struct TreeCase {
  const char* tree;
  int seqSeq, seqProfile, profileProfile;
  std::vector<float> weights;  // of the nodes in the order of the text
};

// Weight of a node: its branch length per leaf plus the weight above it;
// the root's is 0.
TEST(NodeWeights, WeightsAndJoinCounts) {
  const TreeCase cases[] = {
      {"(1,3)0", 1, 0, 0, {0, 1, 3}},
      {"((1,3)2,2)5", 1, 1, 0, {0, 1, 2, 4, 2}},
      {"((1,3)2,(4,0.5)1)0", 2, 0, 1, {0, 1, 2, 4, 0.5f, 4.5f, 1}},
      {"(((1,1)2,4)3,2)0", 1, 2, 0, {0, 1, 2, 3, 3, 5, 2}},
      // A leaf first under an inner second child counts as two sequences.
      {"(2,(1,3)4)0", 2, 0, 0, {0, 2, 2, 3, 5}},
  };
  for (const TreeCase& t : cases) {
    SCOPED_TRACE(t.tree);
    Trees trees;
    S_NJTREE* root = trees.parse(t.tree);
    int mark = 0;
    for (S_NJTREE* v : trees.preorder) v->profile = &mark;
    root->dsum = 0;
    nsese = nsepf = npfpf = 0;
    ASSERT_EQ(btree_from_root(root, sewtVisit), 1);
    EXPECT_EQ(nsese, t.seqSeq);
    EXPECT_EQ(nsepf, t.seqProfile);
    EXPECT_EQ(npfpf, t.profileProfile);
    ASSERT_EQ(trees.preorder.size(), t.weights.size());
    for (size_t k = 0; k < t.weights.size(); k++) {
      EXPECT_FLOAT_EQ(trees.preorder[k]->dsum, t.weights[k]) << k;
      EXPECT_EQ(trees.preorder[k]->profile, nullptr) << k;
    }
  }
}

// A node adds to the weight it held; without a parent (the root, or a node
// cut from its tree) it keeps it; a leaf count below one counts as one.
TEST(NodeWeights, OwnWeightParentlessNodesAndEmptyCounts) {
  Trees trees;
  S_NJTREE* root = trees.parse("(3,(4,2)6)0");
  S_NJTREE* first = trees.preorder[1];
  S_NJTREE* inner = trees.preorder[2];
  first->dsum = 10;
  inner->leaves = 0;
  root->dsum = 1;
  nsese = 7;
  nsepf = npfpf = 0;
  ASSERT_EQ(btree_from_root(root, sewtVisit), 1);
  EXPECT_FLOAT_EQ(root->dsum, 1);
  EXPECT_FLOAT_EQ(first->dsum, 3 + 1 + 10);
  EXPECT_FLOAT_EQ(inner->dsum, 6 + 1);
  EXPECT_FLOAT_EQ(trees.preorder[3]->dsum, 4 + 7);
  EXPECT_EQ(nsese, 9);  // counted on from where the caller left it
  inner->parent = nullptr;
  inner->dsum = 2;
  ASSERT_EQ(sewt_zepf(inner), 1);
  EXPECT_FLOAT_EQ(inner->dsum, 2);
  EXPECT_EQ(sewt_zepf(nullptr), 1);
}

// A node profile as the progressive alignment makes it: heap record,
// matrix and alignment with its index rows, member array and matrices.
S_VAPF* nodeProfile(int members, int width, bool withAlignment) {
  S_VAPF* p = NEW0(S_VAPF);
  p->mx = reinterpret_cast<float**>(mnew(width, 29, sizeof(float)));
  p->length = width;
  if (withAlignment) {
    S_VAAL* a = NEW0(S_VAAL);
    a->nseq = members;
    a->length = width;
    a->se = NNEW0(S_VASE*, members + 1);
    a->al = reinterpret_cast<int**>(mnew(members, width, sizeof(int)));
    a->m1 = reinterpret_cast<float**>(mnew(members, members, sizeof(float)));
    a->m2 = reinterpret_cast<float**>(mnew(members, members, sizeof(float)));
    p->shared = a;
  }
  return p;
}

// What free_node leaves behind would be reported as a leak under ASan.
TEST(FreeNode, ReleasesTheProfileAndItsAlignment) {
  for (bool withAlignment : {true, false}) {
    SCOPED_TRACE(withAlignment);
    S_NJTREE v{};
    v.profile = nodeProfile(3, 5, withAlignment);
    EXPECT_EQ(free_node(&v), 1);
    EXPECT_EQ(v.profile, nullptr);
    EXPECT_EQ(free_node(&v), 1);  // nothing left to free
  }
  EXPECT_EQ(free_node(nullptr), 1);
}

// Every node of a tree freed by a walk, as the alignment does at its end.
TEST(FreeNode, AWalkFreesEveryNode) {
  Trees trees;
  S_NJTREE* root = trees.parse("((1,3)2,(4,1)1)0");
  for (S_NJTREE* v : trees.preorder)
    if (v->left) v->profile = nodeProfile(v->leaves, 4, true);
  ASSERT_EQ(btree_to_root(root, [](void* v) { return free_node(static_cast<S_NJTREE*>(v)) == 1; }), 1);
  for (S_NJTREE* v : trees.preorder) EXPECT_EQ(v->profile, nullptr);
}

}  // namespace profweights_test
