// Tests of the Newick texts in s_out (hand trees named by a group or a
// string array, branch lengths of every width, deep trees, the allocation
// failure), of the tree atoms laid along a tree and of the weighting pass
// with its counts of merge kinds.
#include "engine/sequence/align/newick.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/objects/build/profweights.h"
#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/njtree.h"
#include "engine/sequence/align/seqdistance.h"
#include "engine/shell/interp/varcounts.h"
#include "engine/util/btree.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace newick_test {

namespace ev = exprvalues;

// Hand-made trees: nodes zeroed, leaves numbered by the caller.
class Trees {
public:
  S_NJTREE* leaf(int index, float length) {
    S_NJTREE* v = node();
    v->index = index;
    v->leaves = 1;
    v->length = length;
    return v;
  }
  S_NJTREE* join(S_NJTREE* left, S_NJTREE* right, float length) {
    S_NJTREE* v = node();
    v->left = left;
    v->right = right;
    v->index = -1;
    v->leaves = left->leaves + right->leaves;
    v->length = length;
    left->parent = right->parent = v;
    return v;
  }

private:
  S_NJTREE* node() {
    pool.emplace_back();
    S_NJTREE* v = &pool.back();
    std::memset(v, 0, sizeof *v);
    return v;
  }
  std::deque<S_NJTREE> pool;
};

class NewickTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  void TearDown() override {
    vkAllocFailAfter(0);
    ev::freeSequenceTexts();
    ScriptTest::TearDown();
  }
  // An alignment variable whose members are sequences of these names.
  S_VAAL* group(const char* name, const std::vector<std::string>& names) {
    std::vector<S_VASE*> members;
    std::vector<std::vector<int>> rows;
    for (const std::string& n : names) {
      members.push_back(ev::sequence(n.c_str(), "ACDE"));
      rows.push_back({0, 1, 2, 3});
    }
    return ev::alignment(name, members, rows);
  }
  static std::string sout() {
    int type = 0;
    const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("s_out", &type));
    return type == WD_STRING && s && s->vu ? s->vu : "<none>";
  }
  Trees trees;
};

// The Part's shape of three leaves: every node, the root included, with
// its branch length, the text ended by ";".
TEST_F(NewickTest, ThreeLeavesOfAGroup) {
  S_VAAL* g = group("g", {"a", "b", "c"});
  S_NJTREE* root = trees.join(trees.join(trees.leaf(0, 0.1f), trees.leaf(1, 0.2f), 0.05f), trees.leaf(2, 0.3f), 0);
  ASSERT_EQ(mkNewick(root, g), 1);
  EXPECT_EQ(sout(), "((a:0.10,b:0.20):0.05,c:0.30):0.00;");
  EXPECT_EQ(reported, "");
}

// Branch lengths are written in full, whatever their width: the buffer is
// sized from the texts written, so long lengths and names never run past
// it (the sanitizer build watches the writes).
TEST_F(NewickTest, BranchLengthsInFull) {
  S_VAAL* g = group("g", {"x", std::string(120, 'n'), "z"});
  struct {
    float length;
    const char* text;
  } cases[] = {
      {12.345f, ":12.35"},       {0.5f, ":0.50"},           {12345.678f, ":12345.68"},
      {0, ":0.00"},              {0.005f, ":0.00"},         {-1.25f, ":-1.25"},
      {1e9f, ":1000000000.00"},  {3e38f, ""},               {NAN, ": nan"},
      {INFINITY, ": inf"},
  };
  for (const auto& t : cases) {
    S_NJTREE* root =
        trees.join(trees.join(trees.leaf(0, t.length), trees.leaf(1, t.length), t.length), trees.leaf(2, t.length), t.length);
    ASSERT_EQ(mkNewick(root, g), 1);
    char want[64];
    std::snprintf(want, sizeof want, ":%4.2f", static_cast<double>(t.length));
    if (*t.text) {
      EXPECT_STREQ(want, t.text);
    }
    const std::string l = want;
    EXPECT_EQ(sout(), "((x" + l + "," + std::string(120, 'n') + l + ")" + l + ",z" + l + ")" + l + ";") << t.length;
  }
}

// Names go in as they stand, commas and parentheses included; the string
// array form names leaves by element, a leaf without one gets no name.
TEST_F(NewickTest, NamesUnquotedAndFromStringArrays) {
  S_VASTAY* names = ev::sarray("names", {"p,q", "(r)", "s t"});
  S_NJTREE* root = trees.join(trees.leaf(0, 1), trees.join(trees.leaf(1, 2), trees.leaf(2, 3), 4), 0);
  ASSERT_EQ(mkNewick_mat(root, names), 1);
  EXPECT_EQ(sout(), "(p,q:1.00,((r):2.00,s t:3.00):4.00):0.00;");
  S_NJTREE* odd = trees.join(trees.leaf(7, 1), trees.leaf(-1, 2), 0);
  ASSERT_EQ(mkNewick_mat(odd, names), 1);
  EXPECT_EQ(sout(), "(:1.00,:2.00):0.00;");
  S_VAAL* g = group("g", {"solo"});
  ASSERT_EQ(mkNewick(odd, g), 1);
  EXPECT_EQ(sout(), "(:1.00,:2.00):0.00;");
}

// The walkers append at the output position of a text being written;
// called on their own there is none, and they write nothing (the
// sanitizer build watches for copies to a null position).
TEST_F(NewickTest, WalkersOutsideATextWriteNothing) {
  S_VASTAY* names = ev::sarray("names", {"p", "q"});
  S_NJTREE* root = trees.join(trees.leaf(0, 1), trees.leaf(1, 2), 0);
  ASSERT_EQ(mkNewick_mat(root, names), 1);
  njwrnewick(root);
  njwrnewick_mat(root, names);
  EXPECT_EQ(sout(), "(p:1.00,q:2.00):0.00;");
  EXPECT_EQ(reported, "");
}

// A degenerate tree of many leaves: every member once, every node with
// ":%4.2f", the text ended by ";".
TEST_F(NewickTest, DeepTreeNamesEveryMemberOnce) {
  const int n = 3000;
  std::vector<std::string> names;
  S_VASTAY* array = ev::sarray("leafNames", {});
  std::free(array->pt);
  array->pt = NNEW0(char*, n + 1);
  array->size = n;
  for (int i = 0; i < n; i++) {
    names.push_back("L" + std::to_string(i));
    array->pt[i] = msncpy(names.back().c_str(), -1);
  }
  S_NJTREE* root = trees.leaf(0, 0.25f);
  for (int i = 1; i < n; i++) root = trees.join(root, trees.leaf(i, 0.75f), 1.5f);
  ASSERT_EQ(mkNewick_mat(root, array), 1);
  const std::string text = sout();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), ';');
  EXPECT_EQ(text.substr(0, n - 1), std::string(n - 1, '('));
  std::map<std::string, int> seen;
  size_t colons = 0;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != ':') continue;
    colons++;
    // ":%4.2f" here: one digit, a point, two decimals.
    EXPECT_TRUE(text.compare(i, 5, ":0.25") == 0 || text.compare(i, 5, ":0.75") == 0 ||
                text.compare(i, 5, ":1.50") == 0)
        << text.substr(i, 8);
    size_t start = text.find_last_of("(,", i);
    if (text[i - 1] != ')' && start != std::string::npos) seen[text.substr(start + 1, i - start - 1)]++;
  }
  EXPECT_EQ(colons, static_cast<size_t>(2 * n - 1));
  ASSERT_EQ(seen.size(), static_cast<size_t>(n));
  for (const std::string& name : names) EXPECT_EQ(seen[name], 1) << name;
}

// A failed allocation of s_out's text names the buffer and its type and
// leaves the text before it in place.
TEST_F(NewickTest, AllocationFailureKeepsSOut) {
  S_VAAL* g = group("g", {"a", "b"});
  S_NJTREE* root = trees.join(trees.leaf(0, 1), trees.leaf(1, 1), 0);
  ASSERT_EQ(mkNewick(root, g), 1);
  const std::string before = sout();
  testshell::drain(err);
  vkAllocFailAfter(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mkNewick(trees.join(root, trees.leaf(0, 2), 0), g), 0);
  std::string messages = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(messages.find("NREALLOC(sh->vast[72].vu,char,"), std::string::npos) << messages;
  EXPECT_EQ(sout(), before);
}

// The distance matrix of the four-leaf example: A and B, C and D close
// (2), 6 across.
// B and A are joined first (row k = B on the left); the root lies in the
// middle of their branch to the central node, which turns round to hang D
// where the path came from.
const char* const FOUR_TEXT = "((B:1.00,A:1.00):2.50,(D:1.00,C:1.00):2.50):0.00;";
const std::vector<float> kFour = {0, 2, 6, 6, 2, 0, 6, 6, 6, 6, 0, 2, 6, 6, 2, 0};

std::vector<float> values(const S_VAMT* m) {
  std::vector<float> v;
  for (int r = 0; r < m->rows; r++)
    for (int c = 0; c < m->cols; c++) v.push_back(m->mt[r][c]);
  return v;
}

// A matrix and a name array that do not fit are refused with the
// dimensions, s_out and the matrix left alone; a fitting pair gives the
// tree's text and leaves the matrix unchanged too.
TEST_F(NewickTest, MatrixFormChecksDimensionsAndKeepsTheMatrix) {
  ASSERT_EQ(append2sout(nullptr), 1);
  ASSERT_EQ(append2sout("before"), 1);
  struct {
    int rows, cols, names;
    const char* message;
  } cases[] = {
      {3, 3, 2, " Non-matching dimensions of matrix [3x3] and/or name array [2] "},
      {3, 4, 3, " Non-matching dimensions of matrix [3x4] and/or name array [3] "},
      {4, 3, 3, " Non-matching dimensions of matrix [4x3] and/or name array [3] "},
      {2, 2, 5, " Non-matching dimensions of matrix [2x2] and/or name array [5] "},
  };
  int k = 0;
  for (const auto& t : cases) {
    const std::string suffix = std::to_string(k++);
    S_VAMT* m = ev::matrix(("m" + suffix).c_str(), t.rows, t.cols);
    S_VASTAY* names = ev::sarray(("names" + suffix).c_str(), {});
    std::free(names->pt);
    names->pt = NNEW0(char*, t.names + 1);
    names->size = t.names;
    for (int i = 0; i < t.names; i++) names->pt[i] = msncpy(std::string(1, static_cast<char>('A' + i)).c_str(), -1);
    const std::vector<float> before = values(m);
    testshell::drain(err);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mkNewickMatrix(m, names), 0);
    std::string messages = testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_NE(messages.find(t.message), std::string::npos) << messages;
    EXPECT_EQ(values(m), before);
    EXPECT_EQ(sout(), "before");
  }
  matrix("four", 4, 4, kFour);
  int type = 0;
  const S_VAMT* four = static_cast<const S_VAMT*>(fnimnaValue("four", &type));
  ASSERT_EQ(type, WD_MATRIX);
  S_VASTAY* names = ev::sarray("abcd", {"A", "B", "C", "D"});
  ASSERT_EQ(mkNewickMatrix(four, names), 1);
  EXPECT_EQ(sout(), FOUR_TEXT);
  EXPECT_EQ(values(four), kFour);
  // Two rows make no tree: 0 without a message.
  S_VAMT* two = ev::matrix("two", 2, 2);
  S_VASTAY* pair = ev::sarray("pair", {"x", "y"});
  testshell::drain(err);
  EXPECT_EQ(mkNewickMatrix(two, pair), 0);
  EXPECT_EQ(testshell::drain(err), "");
  EXPECT_EQ(sout(), FOUR_TEXT);
}

// The alignment form: the tree of the members' Dayhoff distances, named
// by the members; the distance matrix is there afterwards as computed.
// Two members make no tree.
TEST_F(NewickTest, AlignmentForm) {
  S_VASE* a = ev::sequence("sa", "ACDEFGHIKL");
  S_VASE* b = ev::sequence("sb", "ACDEFGHIKV");
  S_VASE* c = ev::sequence("sc", "ACDWWWHIKV");
  S_VASE* d = ev::sequence("sd", "MNPQRSTVWY");
  std::vector<int> row = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  S_VAAL* al = ev::alignment("al", {a, b, c, d}, {row, row, row, row});
  ASSERT_EQ(mkNewickA(al), 1);
  const std::string text = sout();
  EXPECT_EQ(text.back(), ';');
  for (const char* name : {"sa:", "sb:", "sc:", "sd:"}) {
    size_t at = text.find(name);
    EXPECT_NE(at, std::string::npos) << name << " in " << text;
    EXPECT_EQ(text.find(name, at + 1), std::string::npos) << name << " in " << text;
  }
  ASSERT_NE(al->m1, nullptr);
  std::vector<float> after;
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 4; k++) after.push_back(al->m1[i][k]);
  ASSERT_EQ(al2WLdimt(al), 1);
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(after[4 * i + k], al->m1[i][k]) << i << "," << k;
  S_VAAL* small = ev::alignment("small", {a, b}, {row, row});
  EXPECT_EQ(mkNewickA(small), 0);
  EXPECT_EQ(sout(), text);
}

// A Newick text parsed back: the leaf names in order, every node with a
// ":%4.2f" branch length, a binary tree ended by ";"; false when it does
// not parse.
bool parseNewick(const std::string& text, std::vector<std::string>* leaves) {
  size_t i = 0;
  std::function<bool()> node = [&]() -> bool {
    if (i < text.size() && text[i] == '(') {
      i++;
      if (!node() || i >= text.size() || text[i++] != ',' || !node() || i >= text.size() || text[i++] != ')')
        return false;
    } else {
      size_t start = i;
      while (i < text.size() && text[i] != ':') i++;
      leaves->push_back(text.substr(start, i - start));
    }
    if (i >= text.size() || text[i++] != ':') return false;
    size_t digits = 0;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '-')) i++, digits++;
    if (digits == 0 || text.compare(i, 1, ".") != 0) return false;
    i++;
    for (int d = 0; d < 2; d++)
      if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i++]))) return false;
    return true;
  };
  return node() && i + 1 == text.size() && text[i] == ';';
}

// Debian's alignment files read by command: the tree of each names every
// member once; two members make no tree.
TEST_F(NewickTest, AlignmentFilesNameEveryMemberOnce) {
  struct {
    const char* path;
    const char* package;
    const char* alignment;
  } files[] = {
      {"/usr/share/EMBOSS/test/data/globins.msf", "emboss-test", "globins"},
      {"/usr/share/EMBOSS/test/data/dna.msf", "emboss-test", "dna"},
      {"/usr/share/doc/t-coffee/examples/sample_aln1.msf", "t-coffee-examples", "sample_aln1"},
      {"/usr/share/EMBOSS/test/data/opsd.msf", "emboss-test", "opsd"},
  };
  for (const auto& f : files) {
    ASSERT_EQ(access(f.path, R_OK), 0) << f.path << " is missing: install " << f.package;
    run(("read alignment \"" + std::string(f.path) + "\"\n").c_str());
    int type = 0;
    S_VAAL* al = static_cast<S_VAAL*>(fnimnaValue(f.alignment, &type));
    ASSERT_EQ(type, WD_ALIGNMENT) << f.path << reported;
    if (al->nseq < 3) {
      const std::string before = sout();
      EXPECT_EQ(mkNewickA(al), 0) << f.path;
      EXPECT_EQ(sout(), before);
      continue;
    }
    ASSERT_EQ(mkNewickA(al), 1) << f.path;
    std::vector<std::string> leaves;
    ASSERT_TRUE(parseNewick(sout(), &leaves)) << sout();
    std::vector<std::string> members;
    for (int k = 0; k < al->nseq; k++) members.push_back(al->se[k]->name);
    std::sort(leaves.begin(), leaves.end());
    std::sort(members.begin(), members.end());
    EXPECT_EQ(leaves, members) << sout();
  }
}

// Atoms prepared as a tree object has them: a record of internal
// coordinates each and room for three bonds.
class TreeAtoms {
public:
  explicit TreeAtoms(int n) : atoms(n), vk(n), bonds(n, std::vector<S_AT*>(5, nullptr)) {
    for (int i = 0; i < n; i++) {
      std::memset(&atoms[i], 0, sizeof atoms[i]);
      std::memset(&vk[i], 0, sizeof vk[i]);
      atoms[i].vk = &vk[i];
      atoms[i].nb = bonds[i].data();
    }
  }
  std::vector<int> bonded(int i) {
    std::vector<int> r;
    for (S_AT** p = atoms[i].nb; *p; p++) r.push_back(static_cast<int>(*p - atoms.data()));
    return r;
  }
  std::vector<S_AT> atoms;
  std::vector<S_VK> vk;
  std::vector<std::vector<S_AT*>> bonds;
};

// Pre-order atoms (node, left, right) hanging on their parents, with bond
// lengths, the children's torsions under both layouts and the right child
// as torsion master of both.
TEST_F(NewickTest, TreeAtomsAlongATree) {
  const double kPi = 3.14159265358979323846;
  // root(0) -> [ N(0.5) -> (a 0.25, b 0) , c NaN ]
  S_NJTREE* inner = trees.join(trees.leaf(0, 0.25f), trees.leaf(1, 0), 0.5f);
  S_NJTREE* root = trees.join(inner, trees.leaf(2, NAN), 0);
  for (unsigned long long flags : {0ULL, static_cast<unsigned long long>(NJ_SIMPLE_LAYOUT)}) {
    SCOPED_TRACE(flags);
    TreeAtoms t(6);
    int counter = 0;
    ASSERT_EQ(njmkat(root, t.atoms.data(), &counter, 0, flags), &t.atoms[1]);
    EXPECT_EQ(counter, 5);
    struct {
      const char* name;
      float leafIndex;
      std::vector<int> bonded;
      double bond;
      char torsionLetter;
      int own, master;
      double torsion;
    } want[] = {
        {"", 0, {1}, 0, 0, 0, -1, 0},
        {"n", 0, {0, 2, 5}, 0.5, 0, 0, -1, 0},  // root: length 0, the left child's
        {"n", 0, {1, 3, 4}, 0.5, 'f', 0, 5, flags ? kPi : 2.0734511513692637},
        {"c", 0, {2}, 0.25, 'f', 0, 4, flags ? kPi : 2.0734511513692637},
        {"c", 1, {2}, 1.0, 't', 1, 4, flags ? 0 : 2.0734511513692637},  // length 0, no child
        {"c", 2, {1}, NAN, 't', 1, 5, flags ? 0 : 2.0734511513692637},
    };
    for (int i = 0; i < 6; i++) {
      SCOPED_TRACE(i);
      const S_AT& a = t.atoms[i];
      EXPECT_STREQ(a.name, want[i].name);
      EXPECT_EQ(t.bonded(i), want[i].bonded);
      if (i == 0) continue;
      EXPECT_EQ(a.vk->parent, &t.atoms[i == 1 ? 0 : i == 5 ? 1 : i == 2 ? 1 : 2]);
      if (std::isnan(want[i].bond))
        EXPECT_TRUE(std::isnan(a.vk->bond));
      else
        EXPECT_DOUBLE_EQ(a.vk->bond, want[i].bond);
      if (a.name[0] == 'c') {
        EXPECT_FLOAT_EQ(a.uVal, want[i].leafIndex);
      }
      EXPECT_EQ(a.vk->bName[0], 'b');
      EXPECT_EQ(a.vk->aName[0], 'a');
      EXPECT_EQ(a.vk->tName[0], want[i].torsionLetter);
      EXPECT_EQ(a.vk->tMask, 1u);
      EXPECT_EQ(a.vk->aMask, 1u);
      EXPECT_EQ(a.vk->bMask, 1u);
      if (want[i].master < 0) continue;
      EXPECT_EQ(a.vk->tKind, want[i].own);
      EXPECT_DOUBLE_EQ(a.vk->torsion, want[i].torsion);
      EXPECT_EQ(a.vk->phaseBase, &t.atoms[want[i].master]);
    }
  }
}

// With l_bug every atom is listed with its parent, in the order made; a
// tree of one leaf is one atom.
TEST_F(NewickTest, TreeAtomsListedAndSingleLeaf) {
  S_NJTREE* root = trees.join(trees.leaf(0, 1), trees.leaf(1, 2), 0);
  TreeAtoms t(4);
  int counter = 0;
  setLogical("l_bug", 1);
  std::string listed = shown([&] { return njmkat(root, t.atoms.data(), &counter, 0, 0) ? 1 : 0; });
  setLogical("l_bug", 0);
  EXPECT_EQ(listed,
            "n a_//<nil>[0]-a_//<nil>[1]\n"
            "c a_//<nil>[1]-a_//<nil>[2]\n"
            "c a_//<nil>[1]-a_//<nil>[3]\n");
  TreeAtoms one(3);
  counter = 1;
  S_NJTREE* leaf = trees.leaf(4, 0);
  ASSERT_EQ(njmkat(leaf, one.atoms.data(), &counter, 1, 0), &one.atoms[2]);
  EXPECT_EQ(counter, 2);
  EXPECT_STREQ(one.atoms[2].name, "c");
  EXPECT_FLOAT_EQ(one.atoms[2].uVal, 4);
  EXPECT_DOUBLE_EQ(one.vk[2].bond, 1.0);
  EXPECT_EQ(one.bonded(1), std::vector<int>{2});
  EXPECT_EQ(njmkat(nullptr, one.atoms.data(), &counter, 1, 0), nullptr);
}

// The weighting pass from the root down over a hand tree with every merge
// kind: leaf weights accumulate branch length per leaf along the path (on
// top of what a node held), profiles are cleared, merges counted.
TEST(TreeWeighting, LeafWeightsAndMergeCounts) {
  Trees trees;
  S_NJTREE* a = trees.leaf(0, 1);
  S_NJTREE* b = trees.leaf(1, 3);
  S_NJTREE* c = trees.leaf(2, 2);
  S_NJTREE* d = trees.leaf(3, 4);
  S_NJTREE* e = trees.leaf(4, 0.5f);
  S_NJTREE* ab = trees.join(a, b, 2);       // two leaves
  S_NJTREE* abc = trees.join(ab, c, 3);     // inner left, leaf right
  S_NJTREE* de = trees.join(d, e, 1);       // two leaves
  S_NJTREE* root = trees.join(abc, de, 0);  // two inner children
  int dummy = 0;
  for (S_NJTREE* v : {a, b, c, d, e, ab, abc, de, root}) v->profile = &dummy;
  b->dsum = 10;  // a previous leaf weight is kept and added to
  root->dsum = 0;
  nsese = nsepf = npfpf = 0;
  ASSERT_EQ(btree_from_root(root, sewtVisit), 1);
  EXPECT_EQ(nsese, 2);
  EXPECT_EQ(nsepf, 1);
  EXPECT_EQ(npfpf, 1);
  struct {
    const S_NJTREE* node;
    float t;
  } want[] = {
      {root, 0},          {abc, 1},         {de, 0.5f},  {ab, 1 + 1},          {c, 1 + 2},
      {a, 2 + 1},         {b, 2 + 3 + 10},  {d, 0.5f + 4}, {e, 0.5f + 0.5f},
  };
  for (const auto& w : want) EXPECT_FLOAT_EQ(w.node->dsum, w.t) << w.node->index << " " << w.node->leaves;
  for (S_NJTREE* v : {a, b, c, d, e, ab, abc, de, root}) EXPECT_EQ(v->profile, nullptr);
  // A second pass counts on from where the caller left the counters.
  ASSERT_EQ(sewt_zepf(ab), 1);
  EXPECT_EQ(nsese, 3);
  EXPECT_EQ(sewt_zepf(nullptr), 1);
}

}  // namespace newick_test
