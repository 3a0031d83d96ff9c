// Tests of the trees of alignments, distance matrices and conformation
// vectors: the guide tree order of make tree and sort tree, the reorder of
// an alignment's rows and matrices, the neighbour-joining tree kept with a
// table, the drawings and tree objects of distance matrices and their
// refusals, the stack representatives, and the tree object's names,
// angles and scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"  // CMFI_AUTO_STARTUP
#include "learn/cluster/aligntree.h"
#include "learn/cluster/cluster.h"
#include "learn/cluster/treeobject.h"
#include "learn/cluster/vkcluster.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"

namespace aligntree_test {

// s1 and s3 differ in one place, so do s2 and s4; the pairs differ in all.
// Each has its own gap, so a row that moved without its member shows.
const char* const kFour = ">s1\nAAAAAAAAA-A\n>s2\n-CCCCCCCCCC\n>s3\nAAA-AAAAAAC\n>s4\nCCCCCC-CCCA\n";
// Indexed by the digit in a member's name, so s3 is found at 3 and element 0 is only a filler.
const char* const kRows[5] = {"", "AAAAAAAAA-A", "-CCCCCCCCCC", "AAA-AAAAAAC", "CCCCCC-CCCA"};

// Five taxa: {1, 2} and {4, 5} are pairs, 3 sits between.
const char* const kMatrix =
    "M_D = Matrix({0. 5. 9. 9. 8. 5. 0. 10. 10. 9. 9. 10. 0. 8. 7. 9. 10. 8. 0. 3. 8. 9. 7. 3. 0.} 5)\n"
    "S_n = {\"a\" \"b\" \"c\" \"d\" \"e\"}\n";

// Gives each test a small alignment file and two tables on disk, and looks results up by shell
// name. Lookups return null or an empty list when the name is absent or has another type, so tests
// assert on them before going on.
class Trees : public testscript::ScriptTest {
protected:
  // The files are written anew for every test. The table t.csv has four rows to match the four
  // sequences, short.csv only two, for the case of a table that cannot take the whole tree order.
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it has to be asked
    // for here before the shell is used.
    if (HasFatalFailure()) return;
    // Must precede the fopen calls, which use relative names that the scripts later read again.
    enterHomeForWriting();
    FILE* f = std::fopen("four.fa", "w");
    ASSERT_NE(f, nullptr);
    std::fputs(kFour, f);
    std::fclose(f);
    f = std::fopen("t.csv", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("a\n1\n2\n3\n4\n", f);
    std::fclose(f);
    f = std::fopen("short.csv", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("a\n1\n2\n", f);
    std::fclose(f);
  }
  S_VAAL* alignment(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_ALIGNMENT ? static_cast<S_VAAL*>(v) : nullptr;
  }
  // The result is looked up after the command has run, so a failed reading shows as null unless an
  // alignment of that name existed before.
  S_VAAL* readFour(const char* name) {
    run(("read alignment \"four.fa\" name=\"" + std::string(name) + "\"\n").c_str());
    return alignment(name);
  }
  static std::vector<std::string> names(const S_VAAL* a) {
    std::vector<std::string> out;
    for (int k = 0; a && k < a->nseq; k++) out.push_back(a->se[k]->name);
    return out;
  }
  // Row k as the gapped text of its member's residues.
  static std::string row(const S_VAAL* a, int k) {
    std::string s;
    for (int c = 0; c < a->length; c++) {
      // An alignment cell holds the index of a residue in its own sequence; anything outside 0 to
      // length - 1 is a gap. The row "-CCCCCCCCCC" thus starts with a cell out of range and goes
      // on with residue 0.
      const int p = a->al[k][c];
      s += p >= 0 && p < a->se[k]->length ? a->se[k]->se[p] : '-';
    }
    return s;
  }
  // Copies the values out, so the caller does not hold on to the shell's array. A missing name or
  // a type other than an integer array gives an empty vector.
  std::vector<int> ints(const char* name) {
    int type = 0;
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(fnimnaValue(name, &type));
    if (!a || (type != WD_IARRAY && type != WD_IARRAYCONST)) return {};
    return std::vector<int>(a->pt, a->pt + a->size);
  }
  const S_VAPTAY* parray(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return v && (type == WD_PARRAY || type == WD_PARRAYCONST) ? static_cast<const S_VAPTAY*>(v) : nullptr;
  }
  static S_OB* object(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  // Walks the first residue of the first molecule only. The atom chain may run on into another
  // residue, hence the check of a->re besides the one for null.
  static std::vector<S_AT*> atoms(S_OB* ob) {
    std::vector<S_AT*> out;
    S_RE* re = ob && ob->firstMol ? ob->firstMol->firstRes : nullptr;
    for (S_AT* a = re ? re->firstAtom : nullptr; a && a->re == re; a = a->next) out.push_back(a);
    return out;
  }
  // Asks for more than presence: the file must begin with "%!", the mark of PostScript, so an
  // empty or truncated drawing counts as missing.
  static bool exists(const char* path) {
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    char head[4] = {0};
    size_t n = std::fread(head, 1, 2, f);
    std::fclose(f);
    return n == 2 && head[0] == '%' && head[1] == '!';
  }
};

// ---- guide trees of alignments

TEST_F(Trees, GuideTreePutsTheSequencesInTreeOrder) {
  struct Case {
    const char* command;
  } cases[] = {{"make tree g\n"}, {"make tree g \"single\" delete\n"}, {"make tree g \"WEIGHTED\" fast\n"},
               {"sort tree g\n"}};
  for (const Case& c : cases) {
    // Read again for every command, so that no case starts from the order left by the one before.
    S_VAAL* a = readFour("g");
    ASSERT_NE(a, nullptr) << reported;
    run(c.command);
    EXPECT_EQ(reported.find("Error>"), std::string::npos) << c.command << reported;
    // Looked up afresh, since the pointer from before the command need not be the alignment the
    // name now stands for.
    a = alignment("g");
    ASSERT_NE(a, nullptr);
    // Rereading renames the members (s1_1, ...): their first two letters
    // name the source. The close pairs end next to each other.
    int place[5] = {0, 0, 0, 0, 0};
    ASSERT_EQ(a->nseq, 4);
    // Inverts the order: if s3_1 stands in row 1, place[3] becomes 1. The assertion on nseq above
    // keeps the loop within the four members.
    for (int k = 0; k < 4; k++) place[a->se[k]->name[1] - '0'] = k;
    // Only adjacency is asked for, because a tree may list either pair first and either member of
    // a pair first.
    EXPECT_EQ(std::abs(place[1] - place[3]), 1) << c.command;
    EXPECT_EQ(std::abs(place[2] - place[4]), 1) << c.command;
    // The expected text is chosen by the member's digit, not by k, so a row left behind while its
    // member moved would show its neighbour's gap.
    for (int k = 0; k < 4; k++) EXPECT_EQ(row(a, k), kRows[a->se[k]->name[1] - '0']) << c.command << k;
  }
}

TEST_F(Trees, ReorderMovesRowsAndMatricesOrNothing) {
  S_VAAL* a = readFour("g");
  ASSERT_NE(a, nullptr);
  // The distances the tree would use, made now so they can be followed.
  run("make tree g\n");
  a = alignment("g");
  ASSERT_TRUE(a && (a->m1 || a->m2));
  // Whichever matrix the command filled is followed; the pointer is kept across the reorders
  // below, so they have to permute this matrix in place.
  float** m = a->m1 ? a->m1 : a->m2;
  const std::vector<std::string> before = names(a);
  const float d01 = m[0][1], d03 = m[0][3];
  const std::string row0 = row(a, 0), row3 = row(a, 3);
  // Orders that are no permutation of 0 to 3: a count too small or too large, a repeated index, an
  // index past the end and a negative one. Each must be refused before anything has moved.
  struct Bad {
    int count;
    std::vector<int> order;
  } bad[] = {{3, {2, 1, 0}}, {5, {0, 1, 2, 3, 4}}, {4, {0, 0, 1, 2}}, {4, {0, 1, 2, 4}}, {4, {-1, 0, 1, 2}}};
  for (const Bad& b : bad) {
    EXPECT_FALSE(alignment_reorder(a, b.count, b.order.data(), nullptr, 0)) << b.count;
    EXPECT_EQ(names(a), before);
    EXPECT_EQ(m[0][1], d01);
  }
  EXPECT_FALSE(alignment_reorder(nullptr, 4, bad[0].order.data(), nullptr, 0));
  EXPECT_FALSE(alignment_reorder(a, 4, nullptr, nullptr, 0));
  // Reversal is its own inverse, so the expected result is the same whether an entry names the old
  // row or the new one.
  const int reverse[] = {3, 2, 1, 0};
  ASSERT_TRUE(alignment_reorder(a, 4, reverse, nullptr, 0));
  EXPECT_EQ(names(a), (std::vector<std::string>{before[3], before[2], before[1], before[0]}));
  EXPECT_EQ(row(a, 0), row3);
  EXPECT_EQ(row(a, 3), row0);
  // Old rows 0 and 1 are now 3 and 2, so their distance has to turn up at [3][2]; rows and columns
  // must both be permuted. Likewise [0][3] moves to [3][0].
  EXPECT_EQ(m[3][2], d01);
  EXPECT_EQ(m[3][0], d03);
  // No tree may stay attached after the reorder, as its order would speak of the old rows.
  EXPECT_EQ(a->tree, nullptr);
}

TEST_F(Trees, SortWithoutATreeChangesNothing) {
  S_VAAL* a = readFour("g");
  ASSERT_NE(a, nullptr);
  const std::vector<std::string> before = names(a);
  // An alignment without a tree counts as success with nothing to do and returns 1, while a
  // missing alignment returns 0.
  EXPECT_EQ(alignment_sort_by_tree(a, nullptr, nullptr), 1);
  EXPECT_EQ(names(a), before);
  EXPECT_EQ(alignment_sort_by_tree(nullptr, nullptr, nullptr), 0);
}

TEST_F(Trees, ClusterOfAnUnknownMergeRuleIsRefused) {
  float cells[3][3] = {{0, 1, 4}, {1, 0, 2}, {4, 2, 0}};
  float* rows[3] = {cells[0], cells[1], cells[2]};
  // The merge rule is accepted in capitals here. The new cluster starts with one reference, which
  // the caller gives back through cluster_free.
  DMatrixCluster* c = make_cluster_f(3, rows, "UPGMA", nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->refCount, 1);
  EXPECT_EQ(c->nofEntries(), 3);
  cluster_free(c);
  EXPECT_EQ(make_cluster_f(3, rows, "nonsense", nullptr), nullptr);
  EXPECT_EQ(make_cluster_f(0, rows, "upgma", nullptr), nullptr);
}

// ---- the neighbour-joining tree kept with a table

TEST_F(Trees, NeighbourJoiningTreeGoesIntoTheEvolutionColumn) {
  ASSERT_NE(readFour("g"), nullptr);
  // The same tree is made twice to show that the second run adds an item to the column and leaves
  // the first in place.
  run("read table \"t.csv\" header name=\"t\"\nmake tree g t\nmake tree g t\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  const S_VAPTAY* trees = parray("t.evolution");
  ASSERT_NE(trees, nullptr);
  ASSERT_EQ(trees->size, 2);  // appended, not replaced
  const VekIndexTree* item = static_cast<const VekIndexTree*>(trees->pt[0]);
  ASSERT_TRUE(item && item->root);
  EXPECT_EQ(item->root->kind, static_cast<unsigned>(IndexTreeRoot::Evolution));
  EXPECT_EQ(std::string(item->root->name.c_str()), "njtree");
  std::vector<int> order = ints("t.ord");
  ASSERT_EQ(order.size(), 4u);
  // The sorted copy proves that the column is a permutation counted from 1; the unsorted one is
  // needed below for the neighbours.
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4}));
  // s1 and s3 (rows 1 and 3) are neighbours in the tree order.
  EXPECT_EQ(std::abs(order[0] - order[2]), 1) << order[0] << " " << order[2];
  EXPECT_EQ(std::abs(order[1] - order[3]), 1);
}

TEST_F(Trees, NeighbourJoiningTreeOfATableTooShortFillsItsRows) {
  ASSERT_NE(readFour("g"), nullptr);
  run("read table \"short.csv\" header name=\"s\"\nmake tree g s\n");
  // Both texts are searched together, so the test does not depend on which of the two streams
  // carries the warning.
  EXPECT_NE((printed + reported).find(" Warning> the table s has 2 rows for 4 tree entries"), std::string::npos)
      << printed << reported;
  std::vector<int> order = ints("s.ord");
  ASSERT_EQ(order.size(), 2u);
  // With four tree entries and two rows, a row may still hold a place such as 4: places are
  // counted over the whole tree, not over the table's rows.
  for (int v : order) EXPECT_TRUE(v >= 1 && v <= 4) << v;
}

TEST_F(Trees, GuideTreeOfATableFromASquareMatrix) {
  // M_rect has six values in rows of 3, so it is not square. M_four sets 1 between rows 1 and 3, 2
  // between rows 2 and 4 and 9 elsewhere, which gives the same pairs as the sequences.
  run("read table \"t.csv\" header name=\"t\"\n"
      "M_rect = Matrix({0. 1. 1. 0. 2. 2.} 3)\n"
      "M_two = Matrix({0. 1. 1. 0.} 2)\n"
      "M_four = Matrix({0. 9. 1. 9. 9. 0. 9. 2. 1. 9. 0. 9. 9. 2. 9. 0.} 4)\n");
  int type = 0;
  S_VATB* t = static_cast<S_VATB*>(fnimnaValue("t", &type));
  ASSERT_NE(t, nullptr);
  struct Case {
    const char* matrix;
    const char* message;
  } cases[] = {
      {"M_rect", "Non-square matrix for clustering"},
      {"M_two", "Non matching table vs matrix dimensions [4 vs 2]"},
  };
  for (const Case& c : cases) {
    S_VAMT* m = static_cast<S_VAMT*>(fnimnaValue(c.matrix, &type));
    ASSERT_NE(m, nullptr) << c.matrix;
    // The message is looked for in the captured errors and in what is still waiting in err,
    // joined, as it may arrive by either way.
    std::string errors = testshell::errorsOf([&] { EXPECT_EQ(mk_tree_tab(t, m), 0) << c.matrix; });
    EXPECT_NE((errors + testshell::drain(err)).find(c.message), std::string::npos) << c.matrix << errors;
  }
  ASSERT_EQ(mk_tree_tab(t, static_cast<S_VAMT*>(fnimnaValue("M_four", &type))), 1);
  const S_VAPTAY* trees = parray("t.cluster");
  // A tree from a matrix goes into the column "cluster", unlike the neighbour-joining one, which
  // goes into "evolution".
  ASSERT_TRUE(trees && trees->size == 1);
  std::vector<int> order = ints("t.ord");
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(std::abs(order[0] - order[2]), 1);
  EXPECT_EQ(std::abs(order[1] - order[3]), 1);
}

// ---- trees of distance matrices

TEST_F(Trees, DrawingsOfAMatrixAreNamedByOptionOrMatrix) {
  // Without a name the drawing takes the matrix's, and a quoted name gets ".eps" added, while
  // filename= is used as it stands: "out.ps" keeps its ending.
  struct Case {
    const char* command;
    const char* file;
  } cases[] = {
      {"make tree M_D\n", "M_D.eps"},
      {"make tree M_D filename=\"out.ps\"\n", "out.ps"},
      {"make tree M_D \"named\"\n", "named.eps"},
      {"make tree M_D S_n \"labelled\" number\n", "labelled.eps"},
  };
  for (const Case& c : cases) {
    // Removes a drawing left from earlier, so that the check below can only see what this command
    // wrote.
    std::remove(c.file);
    run((std::string(kMatrix) + c.command).c_str());
    EXPECT_EQ(reported.find("Error>"), std::string::npos) << c.command << reported;
    EXPECT_TRUE(exists(c.file)) << c.command;
  }
}

TEST_F(Trees, PageInputDrawsNothingOutsideItsFolder) {
  std::remove("M_D.eps");
  // The same command that draws M_D.eps in the test above is now run with the automatic start-up
  // flag, and must report 3252 and leave no file.
  run((std::string(kMatrix) + "make tree M_D\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3252]"), std::string::npos) << reported;
  EXPECT_FALSE(exists("M_D.eps"));
}

TEST_F(Trees, MatrixRefusals) {
  // The refused inputs are three names for five rows, a command without arguments, a matrix of
  // only two rows, and M_a, which is not symmetric: row 2 has 3 in column 3, but row 3 has 5 in
  // column 2.
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"S_m = {\"a\" \"b\" \"c\"}\nmake tree M_D S_m\n", "[1949] name-array [3] does not match the matrix [5:5] "},
      {"make tree\n", "[1950] illegal arguments: usage types: Syntax: UNFINISHED\n make tree <ali>"},
      {"M_t = Matrix({0. 1. 1. 0.} 2)\nmake tree M_t\n", "[2751]"},
      {"M_a = Matrix({0. 1. 2. 1. 0. 3. 2. 5. 0.} 3)\nmake tree M_a\n", "[2753]"},
  };
  for (const Case& c : cases) {
    run((std::string(kMatrix) + c.command).c_str());
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << reported;
  }
  // A refusal must leave neither a drawing nor a tree object behind.
  EXPECT_FALSE(exists("M_t.eps"));
  EXPECT_EQ(object("M_t"), nullptr);
}

TEST_F(Trees, TreeObjectOfAMatrix) {
  run((std::string(kMatrix) + "make tree object M_D S_n\n").c_str());
  EXPECT_NE(printed.find(" Info> neighbor-joining tree a_M_D. with 5 nodes and 10 branches built. Size scale=10\n"),
            std::string::npos)
      << printed << reported;
  S_OB* ob = object("M_D");
  ASSERT_NE(ob, nullptr);
  EXPECT_TRUE(ob->flags & 0x2000000);
  std::vector<S_AT*> all = atoms(ob);
  // For n = 5 that is 2 + 1 + 9 = 12.
  ASSERT_EQ(all.size(), 12u);  // two placing atoms, the anchor and 2n - 1 nodes
  EXPECT_STREQ(all[0]->name, "vt1");
  std::vector<std::string> leafLabels;
  // Skips the two placing atoms, whose bonds do not stand for branches, and starts with the
  // anchor.
  for (size_t i = 2; i < all.size(); i++) {
    S_AT* a = all[i];
    const char* label = atom_exlabel(a);
    std::string text = label ? label : "";
    // A node that is no leaf may carry a single blank or no label at all, so both are left out and
    // exactly the five given names must remain.
    if (text != " " && !text.empty()) leafLabels.push_back(text);
    // Every node sits its scaled branch away from its bond atom.
    S_AT* p = a->vk->parent;
    ASSERT_NE(p, nullptr);
    double d = std::sqrt((a->x - p->x) * (a->x - p->x) + (a->y - p->y) * (a->y - p->y) + (a->z - p->z) * (a->z - p->z));
    EXPECT_NEAR(d, a->vk->bond, 1e-3) << i;
    // Even a branch of no length gets a bond of at least 0.1, so that no node falls on its parent.
    EXPECT_GE(a->vk->bond, 0.1);
  }
  std::sort(leafLabels.begin(), leafLabels.end());
  EXPECT_EQ(leafLabels, (std::vector<std::string>{"a", "b", "c", "d", "e"}));

  // Three rows give six atoms; name= replaces an older object of that name.
  const char* three = "M_3 = Matrix({0. 1. 2. 1. 0. 2. 2. 2. 0.} 3)\n";
  // Both commands name the object t3, and the second one must replace the first object instead of
  // adding another; the count below goes through all objects because a lookup would stop at the
  // first.
  run((std::string(three) + "make tree name=\"t3\" M_3 simple\nmake tree name=\"t3\" M_3\n").c_str());
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  int copies = 0;
  for (S_OB* o = sh->firstObject; o; o = o->next) copies += !std::strcmp(o->name, "t3");
  EXPECT_EQ(copies, 1);
  // Two placing atoms, the anchor and 2 * 3 - 1 = 5 nodes make 8.
  EXPECT_EQ(atoms(object("t3")).size(), 8u);
}

TEST_F(Trees, TreeObjectNamesFromMatricesAreValid) {
  // The name asked for holds a semicolon and a blank, which may not reach the object's name;
  // letters, digits and the characters "_.-" are allowed.
  run((std::string(kMatrix) + "make tree name=\"x;y z\" M_D\n").c_str());
  for (S_OB* o = sh->firstObject; o; o = o->next)
    for (const char* c = o->name; *c; c++)
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(*c)) || std::strchr("_.-", *c)) << o->name;
}

// ---- representatives of a conformation stack

TEST(StackRepresentatives, NumberOfClustersRoundsHalfUp) {
  // Points on a line: 0, 1 | 5 | 20.
  const float rows[] = {0, 1, 5, 20};
  // The row of lowest energy stands for its cluster. A threshold of 2.5 rounds to 3 clusters, {0,
  // 1}, {5} and {20}, and row 1 wins the first with energy 1 against 3. With 2.4 there are 2
  // clusters, and row 1 also beats the point at 5. A number of 9 is more than the four rows, so
  // each row is kept.
  const float energies[] = {3, 1, 2, 4};
  struct Case {
    double threshold;
    std::vector<int> keep;
  } cases[] = {
      {2.5, {0, 1, 1, 1}},
      {2.4, {0, 1, 0, 1}},
      {1.0, {0, 1, 0, 0}},
      {9.0, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Filled with 7, which is neither answer, so an entry that was not written would show.
    unsigned char keep[4] = {7, 7, 7, 7};
    ASSERT_TRUE(clusterVectors(rows, 1, 4, CLUSTER_NUMBER, energies, keep, c.threshold)) << c.threshold;
    EXPECT_EQ(std::vector<int>(keep, keep + 4), c.keep) << c.threshold;
  }
  unsigned char one = 7;
  // A single row is its own representative, here even without the flag for a number of clusters.
  EXPECT_TRUE(clusterVectors(rows, 1, 1, 0, energies, &one, 1.0));
  EXPECT_EQ(one, 1);
}

// ---- the tree object's names, angles and scale

TEST(TreeObjectParts, ShortAtomNames) {
  // The count chooses the digits, so that all names fit three characters: plain decimal up to 999,
  // then base 26, 36 and 62 with leading zeros. For example 675 = 25 * 26 + 25 is "0pp" in base
  // 26, and 1295 = 35 * 36 + 35 is "0zz" in base 36. Base 36 starts at a count of 17576 = 26 * 26
  // * 26; from 238328 = 62 * 62 * 62 on the name is empty.
  struct Case {
    int value, count;
    const char* text;
  } cases[] = {
      {5, 900, "5"},         {5, 1000, "005"},   {675, 1000, "0pp"}, {1295, 17576, "0zz"},
      {238327, 238327, "ZZZ"}, {5, 238328, ""}, {999, 999, "999"},  {17575, 17575, "ppp"},
  };
  for (const Case& c : cases) EXPECT_STREQ(atnatr(c.value, c.count), c.text) << c.value << " " << c.count;
}

TEST(TreeObjectParts, AnglesAndScale) {
  // Angles of 90, 135 and 180 pass unchanged and 60 becomes 120, while 200 and -5, which lie
  // outside 0 to 180, give 150.
  struct Angle {
    double in, out;
  } angles[] = {{60, 120}, {200, 150}, {-5, 150}, {90, 90}, {135, 135}, {180, 180}};
  for (const Angle& a : angles) EXPECT_DOUBLE_EQ(treeAngle(a.in), a.out) << a.in;
  // With a size of 0 the scale follows the average branch: 0.02 gives 100, 2 gives 10 and 20 gives
  // 1. A size of 2 for an average of 2 gives 1, and so does the tiny size of 1e-6.
  struct Scale {
    double average, size, scale;
  } scales[] = {{0.02, 0, 100}, {2, 0, 10}, {2, 2, 1}, {0.02, 1e-6, 1}, {20, 0, 1}};
  const int n = 5;
  // The function takes the summed length of the branches, so the average is multiplied by 2 * 5 -
  // 1 = 9 first: an average of 2 is passed as 18.
  for (const Scale& s : scales)
    EXPECT_DOUBLE_EQ(treeScale(s.average * (2 * n - 1), n, s.size), s.scale) << s.average << " " << s.size;
}

}  // namespace aligntree_test
