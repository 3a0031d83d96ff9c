// Tests of the progressive multiple alignment: the pairwise distance matrix
// under each option, the node merges on hand-made guide trees, and the
// align command on the globin family of hmmer-examples compared with
// Clustal Omega's alignment of the same file.
#include "engine/sequence/align/msamerge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/objects/build/profweights.h"
#include "engine/functions/objects/scorestat.h"
#include "engine/sequence/align/aligncodes.h"
#include "engine/sequence/align/alignprofiles.h"
#include "engine/sequence/align/njtree.h"
#include "engine/sequence/align/seqdistance.h"
#include "engine/sequence/align/wordcmp.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/varfree.h"  // free_mt
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sequence/align/seqfilefixture.h"

namespace msa_test {

// Both the read command and the clustalo run take this path, so the two alignments compared below
// start from the same 45 records.
const char kGlobins[] = "/usr/share/doc/hmmer/examples/tutorial/globins45.fa";

// Fixture for the distance and merge tests. The expected distances are rebuilt from the
// lower-level scoring calls (self, dpScore, fragments) and compared with what pairdimt writes into
// m2, so a change to scoring order or normalisation shows up as a wrong number. The groups live
// outside the shell's own lists and are owned by the fixture.
class MsaTest : public seqfilefixture::SeqReaderTest {
protected:
  void SetUp() override {
    SeqReaderTest::SetUp();
    // An ASSERT in the base SetUp only leaves that function, so the failure has to be asked for
    // here before more commands run.
    if (HasFatalFailure()) return;
    run("read comp_matrix\n");
    // self and dpScore read sh->cmmt[0] directly, so at least one matrix has to be loaded before
    // any test body runs.
    ASSERT_GE(sh->ncmmt, 1) << reported;
  }
  void TearDown() override {
    releaseMembers();
    // pairdimt hangs the distance matrix on the record, so m2 goes with each group. Of se only the
    // pointer array is released; the sequences it points to belong to the shell and have to
    // outlive this loop.
    for (S_VAAL* g : groups) {
      free_mt(g->m2);
      std::free(g->se);
      delete g;
    }
    SeqReaderTest::TearDown();
  }
  // Sequences read from FASTA text, in order.
  void sequencesOf(const std::vector<std::pair<std::string, std::string>>& records) {
    std::string fasta;
    for (const auto& r : records) fasta += ">" + r.first + "\n" + r.second + "\n";
    testshell::writeFile(home + "/hand.fa", fasta);
    run("read sequence \"hand.fa\"\n");
    // A failed ASSERT here ends this helper but not the test that called it.
    for (const auto& r : records) ASSERT_NE(seq(r.first.c_str()), nullptr) << r.first << reported;
  }
  // A group record (not stored) of the named sequences.
  S_VAAL* group(const std::vector<std::string>& names) {
    // The parentheses zero the record, so m2 starts as null. The order of the names fixes the
    // member indices, which the matrix rows and the leaf indices of HandTree both refer to.
    S_VAAL* g = new S_VAAL();
    g->nseq = static_cast<int>(names.size());
    g->se = static_cast<S_VASE**>(std::calloc(names.size() + 1, sizeof(S_VASE*)));
    for (size_t k = 0; k < names.size(); k++) g->se[k] = seq(names[k].c_str());
    groups.push_back(g);
    return g;
  }
  // Sums the matrix's diagonal entry for every residue, which is the score of the ungapped
  // alignment of a sequence with itself. The expected distances divide by it, so a pair scoring as
  // high as its first sequence does against itself comes out at 0.
  static float self(const S_VASE* s) {
    float q = 0;
    for (int p = 0; p < s->length; p++) {
      int c = residueCode(static_cast<unsigned char>(s->se[p]));
      q += sh->cmmt[0]->m[c][c];
    }
    return q;
  }
  // Repeats by hand the steps of the dynamic-programming path: letters to codes, opening penalties
  // per position for both sequences, then the score alone. The order of a and b is kept as given,
  // so the caller has to pass the sequence pairdimt would put first. NW_sc also wants a counter,
  // which is not used here.
  static float dpScore(const S_VASE* a, const S_VASE* b) {
    std::vector<char> ca(a->length), cb(b->length);
    futrse(a->se, ca.data());
    futrse(b->se, cb.data());
    std::vector<float> oa(a->length + 1), ob(b->length + 1);
    pdgpoe(nullptr, oa.data(), a->length, a);
    pdgpoe(nullptr, ob.data(), b->length, b);
    const float* rows[CM_LETTERS];
    for (int i = 0; i < CM_LETTERS; i++) rows[i] = sh->cmmt[0]->m[i];
    float s = 0;
    int count = 0;
    EXPECT_TRUE(NW_sc(ca.data(), cb.data(), a->length, b->length, rows, oa.data(), gapExtensionPenalty(), ob.data(),
                      &s, &count));
    return s;
  }
  // The fragment score used with PD_FAST. Unlike dpScore it works on the raw letters and needs
  // neither codes nor gap penalties.
  static float fragments(const S_VASE* a, const S_VASE* b) {
    float s = 0;
    int count = 0;
    EXPECT_TRUE(WL_di(a->se, b->se, &s, &count));
    return s;
  }
  std::vector<S_VAAL*> groups;
};

// The unaligned letters of row k of an alignment record.
std::string rowLetters(const S_VAAL* a, int k) {
  // A negative entry of al is a gap, any other is a position in the sequence: {0, -1, 1} over "MK"
  // gives "MK". Positions have to rise strictly, and last starts at -1 so that position 0 passes.
  // A skipped residue does not break that rule; it only shows when the caller compares the
  // returned text with the full sequence.
  std::string s;
  int last = -1;
  for (int c = 0; c < a->length; c++) {
    int p = a->al[k][c];
    if (p < 0) continue;
    EXPECT_GT(p, last) << "row " << k << " goes back at column " << c;
    last = p;
    s += a->se[k]->se[p];
  }
  return s;
}

TEST_F(MsaTest, ShorterSequenceScoresFirstAndEqualLengthsGoByNameOnTheProgrammePath) {
  // zeta and alpha both have 10 residues, so length cannot decide which is first and the tie rule
  // is what gets tested. short (9) is a prefix of long (12).
  sequencesOf({{"zeta", "WWWWCAAAHH"}, {"alpha", "AAAACAAAHH"}, {"short", "ACDEFGHIK"}, {"long", "ACDEFGHIKLMN"}});
  S_VAAL* za = group({"zeta", "alpha"});
  S_VAAL* az = group({"alpha", "zeta"});
  ASSERT_TRUE(pairdimt(za, PD_QUIET)) << reported;
  ASSERT_TRUE(pairdimt(az, PD_QUIET)) << reported;
  const S_VASE* zeta = seq("zeta");
  const S_VASE* alpha = seq("alpha");
  // The programme path: alpha sorts first in both orders.
  float expected = 1 - dpScore(alpha, zeta) / self(alpha);
  EXPECT_FLOAT_EQ(za->m2[1][0], expected);
  EXPECT_FLOAT_EQ(az->m2[1][0], expected);
  EXPECT_EQ(za->m2[0][1], za->m2[1][0]);
  EXPECT_EQ(za->m2[0][0], 0);
  // The fragment path: member j (the earlier one) is first.
  ASSERT_TRUE(pairdimt(za, PD_QUIET | PD_FAST)) << reported;
  ASSERT_TRUE(pairdimt(az, PD_QUIET | PD_FAST)) << reported;
  // With equal lengths the group order decides here, so each order divides by a different self
  // score and the two results differ.
  EXPECT_FLOAT_EQ(za->m2[1][0], 1 - fragments(zeta, alpha) / self(zeta));
  EXPECT_FLOAT_EQ(az->m2[1][0], 1 - fragments(alpha, zeta) / self(alpha));
  EXPECT_NE(za->m2[1][0], az->m2[1][0]);
  // A prefix scores its own self score: distance 0, raised to
  // (length difference + 1) x 1e-6; the longer one first would not be 0.
  S_VAAL* sl = group({"long", "short"});
  ASSERT_TRUE(pairdimt(sl, PD_QUIET)) << reported;
  // Lengths 12 and 9 give (3 + 1) x 1e-6 = 4e-6. The longer sequence is listed first in the group
  // to show that length, not position, chooses the one that scores first.
  EXPECT_FLOAT_EQ(sl->m2[1][0], 4e-6f);
}

// The extreme-value P-value of a score under the statistics of the current
// matrix and gap penalties (a row of that name and penalties made here).
double extremeValue(float score, int Lmin) {
  // Besides computing a value, this overwrites row 0 of the shell's statistics table. It therefore
  // has to run before the pairdimt call with PD_NEW that is to find the row.
  const double* g = nullptr;
  int n = gapFunctionValues(&g);
  S_CMMTPA* row = sh->ncmmtpa > 0 ? &sh->cmmtpa[0] : nullptr;
  EXPECT_NE(row, nullptr) << "no score statistics loaded";
  if (!row) return NAN;
  // The row is labelled with the current matrix name and gap penalties; a penalty that the gap
  // function does not supply is entered as 0.
  std::snprintf(row->name, sizeof row->name, "%s", sh->cmmtName);
  row->open = n > 0 ? g[0] : 0;
  row->extend = n > 1 ? g[1] : 0;
  const double a = 3, b = 0.25, c = 2, d = 0.05;
  row->stat[8] = a;
  row->stat[9] = b;
  row->stat[10] = c;
  row->stat[11] = d;
  // Centre and spread both grow linearly with the shorter length. For Lmin = 46 the centre is 46 x
  // 0.25 + 3 = 14.5 and the spread 46 x 0.05 + 2 = 4.3, so a score of 100 enters pXval as 85.5 /
  // 4.3, about 19.9.
  return pXval((score - (Lmin * b + a)) / (Lmin * d + c));
}

TEST_F(MsaTest, EachOptionGivesItsDistance) {
  sequencesOf({{"s1", "MVLSPADKTNVKAAWGKVGAHAGEYGAEALERMFLSFPTTKTYFPHF"},
               {"s2", "MVHLTPEEKSAVTALWGKVNVDEVGGEALGRLLVVYPWTQRFFESF"}});
  const S_VASE* s1 = seq("s1");
  const S_VASE* s2 = seq("s2");
  // s2 has 46 residues and s1 47, so s2 goes first although it is the later member of the group,
  // and Lmin is 46.
  const S_VASE* first = s2->length < s1->length ? s2 : s1;
  const S_VASE* second = first == s1 ? s2 : s1;
  const int Lmin = first->length;
  const float Q = self(first);
  const float dp = dpScore(first, second), wl = fragments(first, second);
  // The score ratio is turned into a whole number of matching residues, rounded down, before it
  // becomes a distance. A ratio of 0.52 gives 46 x 0.52 = 23.92, hence 23 matches and a distance
  // of 1 - 23/46 = 0.5.
  const float idDp = 1 - std::trunc(Lmin * dp / Q) / Lmin, idWl = 1 - std::trunc(Lmin * wl / Q) / Lmin;
  struct Case {
    const char* name;
    unsigned long long flags;
    float distance;
    bool warns;
  } cases[] = {
      {"default", 0, 1 - dp / Q, false},
      {"identity", PD_IDENTITY, idDp, true},
      {"evolution", PD_EVOLUTION, dayhoff_di(idDp), true},
      {"fast", PD_FAST, 1 - wl / Q, false},
      {"number", PD_NUMBER, idWl, true},
      {"reverse", PD_REVERSE, dayhoff_di(idWl), true},
      // identity is checked before fast, and with fragments as the score.
      {"identity fast", PD_IDENTITY | PD_FAST, idWl, true},
      {"new", PD_NEW, static_cast<float>(extremeValue(dp, Lmin)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    S_VAAL* g = group({"s1", "s2"});
    // Emptied before each call so that a warning left by the previous case is not counted for this
    // one. The warning is expected even though PD_QUIET is set.
    testshell::drain(err);
    ASSERT_TRUE(pairdimt(g, c.flags | PD_QUIET)) << reported;
    const std::string warned = testshell::drain(err);
    EXPECT_FLOAT_EQ(g->m2[1][0], c.distance);
    EXPECT_EQ(warned.find("approximate value return for debugging purposes") != std::string::npos, c.warns)
        << warned;
  }
}

TEST_F(MsaTest, IdenticalTextsAreNotZeroApartAndAnAllIdenticalGroupGetsTheOffset) {
  sequencesOf({{"x1", "MKTAYIAKQR"}, {"x2", "MKTAYIAKQR"}, {"x3", "MKTAYIAKQR"}, {"y", "GGGGPPPPWW"}});
  S_VAAL* same = group({"x1", "x2", "x3"});
  ASSERT_TRUE(pairdimt(same, PD_QUIET)) << reported;
  // This is the smallest positive normal float: identical texts are practically 0 apart but still
  // compare greater than 0.
  EXPECT_EQ(same->m2[1][0], 1.17549435e-38f);
  EXPECT_EQ(same->m2[2][1], 1.17549435e-38f);
  // Only the pair of members 0 and 2, with its mirror entry, carries the offset. It is about three
  // million times the base value, yet the sum is still a vanishingly small distance.
  EXPECT_EQ(same->m2[0][2], 1.17549435e-38f + 3.5264830e-32f);
  EXPECT_EQ(same->m2[2][0], same->m2[0][2]);
  S_VAAL* mixed = group({"x1", "x2", "y"});
  ASSERT_TRUE(pairdimt(mixed, PD_QUIET)) << reported;
  EXPECT_EQ(mixed->m2[1][0], 1.17549435e-38f);
  EXPECT_GT(mixed->m2[2][0], 0.5f);
  // x1 and x2 have the same text, so their distances to y come from identical scores and can be
  // compared exactly.
  EXPECT_EQ(mixed->m2[2][0], mixed->m2[2][1]);
}

TEST_F(MsaTest, MissingStatisticsOrAnInterruptFailTheMatrix) {
  sequencesOf({{"s1", "MKTAYIAKQR"}, {"s2", "MKTAWIAKQRGG"}});
  S_VAAL* g = group({"s1", "s2"});
  // Zeroing the count hides the table. It stays 0 to the end of the test, so the last call also
  // shows that distances without PD_NEW do not need the statistics.
  sh->ncmmtpa = 0;
  EXPECT_FALSE(pairdimt(g, PD_QUIET | PD_NEW));
  sh->interruptRequest = 1;
  EXPECT_FALSE(pairdimt(g, PD_QUIET));
  sh->interruptRequest = 0;
  EXPECT_TRUE(pairdimt(g, PD_QUIET)) << reported;
}

// A guide tree laid out by hand: leaves carry a member index and a leaf
// weight in dsum.
struct HandTree {
  // Sized once and never grown, because leaf and join hand out pointers into it that a
  // reallocation would invalidate. A tree may use at most 16 nodes; the largest here, five leaves
  // and four joins, uses 9.
  std::vector<S_NJTREE> nodes = std::vector<S_NJTREE>(16);
  int used = 0;
  S_NJTREE* leaf(int index, float t) {
    S_NJTREE* n = &nodes[used++];
    std::memset(n, 0, sizeof *n);
    n->index = index;
    n->leaves = 1;
    n->dsum = t;
    return n;
  }
  // The order of the children matters: align_nodes accepts an inner node on the left with a leaf
  // on the right, but not the reverse. No weight is set for an inner node; its height is filled in
  // when it is merged.
  S_NJTREE* join(S_NJTREE* l, S_NJTREE* r) {
    S_NJTREE* n = &nodes[used++];
    std::memset(n, 0, sizeof *n);
    n->left = l;
    n->right = r;
    n->index = -1;
    n->leaves = l->leaves + r->leaves;
    l->parent = r->parent = n;
    return n;
  }
};

// Sum of the residue entries of column c of a profile.
float residueWeight(const S_VAPF* p, int c) {
  // Adds entries 0 to 26 and leaves out 27 and 28; entry 27 holds the gap opening penalty. The sum
  // is the share of the weight that has a residue in the column, so it is 1 where no member has a
  // gap.
  float s = 0;
  for (int k = 0; k < 27; k++) s += p->mx[c][k];
  return s;
}

TEST_F(MsaTest, ThreeSequencesMergeLeavesThenAProfileAndALeaf) {
  const std::vector<std::pair<std::string, std::string>> records = {
      {"a", "MKTAYIAKQRQISFVKSHFSRQ"}, {"b", "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQ"}, {"c", "MKTAWIAKQRQISFVKSHFSRQ"}};
  sequencesOf(records);
  // Both settings of l_alignProfiles have to meet the same expectations. Group and tree are
  // rebuilt for each round, since merging changes the nodes.
  for (bool profiles : {true, false}) {
    SCOPED_TRACE(profiles ? "profiles" : "alignments");
    run(profiles ? "l_alignProfiles = yes\n" : "l_alignProfiles = no\n");
    S_VAAL* g = group({"a", "b", "c"});
    ASSERT_TRUE(pairdimt(g, PD_QUIET)) << reported;
    HandTree t;
    S_NJTREE* ab = t.join(t.leaf(0, 1.0f), t.leaf(1, 4.0f));
    S_NJTREE* root = t.join(ab, t.leaf(2, 9.0f));
    // Children have to be merged before their parent, as the root takes the profile that this call
    // leaves on ab.
    ASSERT_TRUE(align_nodes(ab)) << reported;
    const S_VAPF* pab = static_cast<const S_VAPF*>(ab->profile);
    ASSERT_NE(pab, nullptr);
    EXPECT_FLOAT_EQ(ab->height, 3.0f);  // sqrt(1) + sqrt(4)
    const S_VAAL* a2 = nodeAlignment(ab);
    ASSERT_EQ(a2->nseq, 2);
    // a is the first 22 residues of b, so the width is b's 33 and the last 11 columns hold b
    // alone.
    EXPECT_EQ(a2->length, 33);
    // Column 0: M from both, weights 1/3 and 2/3; the tail only from b.
    EXPECT_FLOAT_EQ(pab->mx[0]['M' - 'A'], 1.0f);
    EXPECT_FLOAT_EQ(pab->mx[32]['Q' - 'A'], 2.0f / 3);
    // The opening penalty is scaled by the weight present in the column, so a gap costs less where
    // part of the members already have one.
    EXPECT_FLOAT_EQ(pab->mx[32][27], 2.0f / 3 * gapOpenPenalty());
    EXPECT_EQ(pab->mx[0][28], 0);
    ASSERT_TRUE(align_nodes(root)) << reported;
    // The parent's merge takes the child's profile away, so pab and a2 are not read from here on.
    EXPECT_EQ(ab->profile, nullptr);
    const S_VAPF* pr = static_cast<const S_VAPF*>(root->profile);
    const S_VAAL* a3 = nodeAlignment(root);
    ASSERT_TRUE(pr && a3);
    EXPECT_FLOAT_EQ(root->height, 6.0f);  // 3 + sqrt(9)
    ASSERT_EQ(a3->nseq, 3);
    EXPECT_EQ(a3->length, pr->length);
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(a3->se[k], seq(records[static_cast<size_t>(k)].first.c_str()));
      EXPECT_EQ(rowLetters(a3, k), records[static_cast<size_t>(k)].second);
    }
    // Column 4 holds Y, Y and W: 0.5 of Y from the profile, 0.5 of W.
    int c4 = -1;
    // Looked up through the row of c rather than assumed to be column 4, since gaps may shift the
    // columns.
    for (int c = 0; c < a3->length; c++)
      if (a3->al[2][c] == 4) c4 = c;
    ASSERT_GE(c4, 0);
    // The weights 1, 2 and 3 share a total of 6: Y gets 1/6 + 2/6 from a and b, and W gets 3/6
    // from c.
    EXPECT_FLOAT_EQ(pr->mx[c4]['Y' - 'A'], 0.5f);
    EXPECT_FLOAT_EQ(pr->mx[c4]['W' - 'A'], 0.5f);
    // Only b reaches the last column, with its 2 of 6.
    EXPECT_FLOAT_EQ(residueWeight(pr, a3->length - 1), 2.0f / 6);
    // The root is the one node still holding a profile. The nodes themselves stay in the tree's
    // vector.
    free_node(root);
  }
}

TEST_F(MsaTest, FiveSequencesMergeEveryKind) {
  const std::vector<std::pair<std::string, std::string>> records = {
      {"h1", "VLSPADKTNVKAAWGKVGAHAGEYGAEALERMF"}, {"h2", "VLSGEDKSNIKAAWGKIGGHGAEYGAEALERMF"},
      {"h3", "VHLTPEEKSAVTALWGKVNVDEVGGEALGRLL"},  {"h4", "VHLTGEEKAAVTALWGKVNVDEVGGEALGRLL"},
      {"h5", "GLSDGEWQQVLNVWGKVEADIAGHGQEVLIRLF"}};
  sequencesOf(records);
  for (bool profiles : {true, false}) {
    SCOPED_TRACE(profiles ? "profiles" : "alignments");
    run(profiles ? "l_alignProfiles = yes\n" : "l_alignProfiles = no\n");
    S_VAAL* g = group({"h1", "h2", "h3", "h4", "h5"});
    ASSERT_TRUE(pairdimt(g, PD_QUIET)) << reported;
    HandTree t;
    // The four merges cover two leaves (twice), two profiles, and a profile with a leaf.
    S_NJTREE* n12 = t.join(t.leaf(0, 1.0f), t.leaf(1, 1.0f));
    S_NJTREE* n34 = t.join(t.leaf(2, 4.0f), t.leaf(3, 4.0f));
    S_NJTREE* n1234 = t.join(n12, n34);
    S_NJTREE* root = t.join(n1234, t.leaf(4, 16.0f));
    // The list runs from the leaves up, so each merge finds its children already done.
    for (S_NJTREE* n : {n12, n34, n1234, root}) ASSERT_TRUE(align_nodes(n)) << reported;
    EXPECT_FLOAT_EQ(n1234->height, 6.0f);  // (1 + 1) + (2 + 2)
    EXPECT_FLOAT_EQ(root->height, 10.0f);  // 6 + sqrt(16)
    EXPECT_EQ(n12->profile, nullptr);
    EXPECT_EQ(n34->profile, nullptr);
    EXPECT_EQ(n1234->profile, nullptr);
    const S_VAAL* a = nodeAlignment(root);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->nseq, 5);
    for (int k = 0; k < 5; k++) EXPECT_EQ(rowLetters(a, k), records[static_cast<size_t>(k)].second) << k;
    // The conserved W G K V column: every member there, weights summing to 1.
    const S_VAPF* p = static_cast<const S_VAPF*>(root->profile);
    int full = 0;
    for (int c = 0; c < a->length; c++) {
      bool all = true;
      for (int k = 0; k < 5; k++) all = all && a->al[k][c] >= 0;
      if (!all) continue;
      full++;
      // The members weigh 1, 1, 2, 2 and 4 out of 10, which adds up to 1 only if none of them has
      // a gap.
      EXPECT_NEAR(residueWeight(p, c), 1.0f, 1e-5f) << c;
      EXPECT_NEAR(p->mx[c][27], gapOpenPenalty(), 1e-3f) << c;
    }
    // The shortest members, h3 and h4, have 32 residues, so at most 32 columns can be full and two
    // may be lost to gaps.
    EXPECT_GE(full, 30);
    free_node(root);
  }
}

// Neighbour joining can give negative branch lengths, and zero lengths give
// zero weights: the shares fall back to equal ones rather than NaN.
TEST_F(MsaTest, ZeroOrNegativeLeafWeightsShareEqually) {
  sequencesOf({{"a", "MKTAYIAKQR"}, {"b", "MKTAWIAKQR"}, {"c", "MKTAYIAKQRG"}});
  S_VAAL* g = group({"a", "b", "c"});
  ASSERT_TRUE(pairdimt(g, PD_QUIET)) << reported;
  HandTree t;
  // A zero and a negative weight meet in this merge, and a zero weight joins at the root.
  S_NJTREE* ab = t.join(t.leaf(0, 0.0f), t.leaf(1, -2.0f));
  S_NJTREE* root = t.join(ab, t.leaf(2, 0.0f));
  ASSERT_TRUE(align_nodes(ab));
  ASSERT_TRUE(align_nodes(root));
  const S_VAPF* p = static_cast<const S_VAPF*>(root->profile);
  for (int c = 0; c < p->length; c++)
    for (int k = 0; k < 29; k++) ASSERT_TRUE(std::isfinite(p->mx[c][k])) << c << " " << k;
  // Column 4: Y of a and W of b at a quarter each, Y of c at a half.
  EXPECT_FLOAT_EQ(p->mx[4]['Y' - 'A'], 0.75f);
  // Equal shares apply to the two sides of each merge, not to the three members: a and b get 1/2
  // each, which the root halves to 1/4, while c gets 1/2.
  EXPECT_FLOAT_EQ(p->mx[4]['W' - 'A'], 0.25f);
  free_node(root);
}

TEST_F(MsaTest, ALeafLeftOfAnInnerNodeIsRefused) {
  sequencesOf({{"a", "MKTAYIAKQR"}, {"b", "MKTAYIAKQRQ"}, {"c", "MKTAWIAKQR"}});
  S_VAAL* g = group({"a", "b", "c"});
  ASSERT_TRUE(pairdimt(g, PD_QUIET)) << reported;
  HandTree t;
  S_NJTREE* bc = t.join(t.leaf(1, 1), t.leaf(2, 1));
  S_NJTREE* bad = t.join(t.leaf(0, 1), bc);
  EXPECT_TRUE(align_nodes(bad->left));  // a leaf: nothing to do
  ASSERT_TRUE(align_nodes(bc));
  EXPECT_FALSE(align_nodes(bad));
  // bc is the only node that was merged, so it is the one to release rather than bad.
  free_node(bc);
}

// The FASTA records of a file, letters upper-cased, gaps kept.
std::map<std::string, std::string> alignedRecords(const std::string& text) {
  std::map<std::string, std::string> rows;
  std::string name;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A last line without a newline runs to the end of the text; at then lies beyond it and the
    // loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    if (line[0] == '>') {
      // The name ends at the first blank: in ">HBA_1 text" the blank is at 6, so 5 characters are
      // taken. Without a blank the count becomes huge and substr takes the rest of the line.
      name = line.substr(1, line.find_first_of(" \t\r") - 1);
      continue;
    }
    // Appending to the current record joins sequences that are wrapped over several lines.
    for (char c : line)
      if (c != ' ' && c != '\r') rows[name] += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  return rows;
}

// The residue pairs (member a position, member b position) in one column,
// over every pair of members in name order.
std::set<std::string> residuePairs(const std::map<std::string, std::vector<int>>& columns) {
  // A pair is keyed by names and residue positions, such as "A:3|B:5", and not by column number,
  // so two alignments of different width can be compared. The map's name order makes both sides
  // build the same key for the same pair.
  std::set<std::string> pairs;
  for (auto a = columns.begin(); a != columns.end(); ++a)
    for (auto b = std::next(a); b != columns.end(); ++b) {
      size_t w = std::min(a->second.size(), b->second.size());
      for (size_t c = 0; c < w; c++)
        if (a->second[c] >= 0 && b->second[c] >= 0)
          pairs.insert(a->first + ":" + std::to_string(a->second[c]) + "|" + b->first + ":" +
                       std::to_string(b->second[c]));
    }
  return pairs;
}

// Residue positions per column of gapped rows.
std::map<std::string, std::vector<int>> positionsOf(const std::map<std::string, std::string>& rows) {
  // Puts gapped text into the form of the al rows: "-MK.T" becomes -1, 0, 1, -1, 2.
  std::map<std::string, std::vector<int>> out;
  for (const auto& r : rows) {
    int p = 0;
    for (char c : r.second) out[r.first].push_back(c == '-' || c == '.' ? -1 : p++);
  }
  return out;
}

class MsaCommandTest : public MsaTest {
protected:
  void SetUp() override {
    MsaTest::SetUp();
    if (HasFatalFailure()) return;
    REQUIRE_FILE(kGlobins, "hmmer-examples");
    run(("read sequence \"" + std::string(kGlobins) + "\"\n").c_str());
    ASSERT_EQ(sequences(), 45) << reported;
  }
};

TEST_F(MsaCommandTest, GlobinsAlignAlongTheGuideTreeAndAgreeWithClustalOmega) {
  run("align sequence name=\"g45\"\n");
  const S_VAAL* a = ali("g45");
  ASSERT_NE(a, nullptr) << reported;
  EXPECT_NE(printed.find("  Calculating all pairwise scores "), std::string::npos) << printed;
  EXPECT_NE(printed.find("  Global tree-directed alignment "), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> the Newick tree is saved in  s_out \n"), std::string::npos) << printed;
  char created[120];
  std::snprintf(created, sizeof created, " Info> alignment 'g45' (45 sequences, %d res.wide) created\n", a->length);
  EXPECT_NE(printed.find(created), std::string::npos) << printed;
  ASSERT_EQ(a->nseq, 45);
  // Every member once, each row its own residues in order.
  std::set<const S_VASE*> members;
  std::map<std::string, std::vector<int>> ours;
  // Pointers go into a set so that a member aligned twice would leave fewer than 45 entries. The
  // rows are stored under the sequence names because the peer's records can only be matched by
  // name.
  for (int k = 0; k < 45; k++) {
    members.insert(a->se[k]);
    EXPECT_EQ(rowLetters(a, k), std::string(a->se[k]->se, static_cast<size_t>(a->se[k]->length))) << k;
    ours[a->se[k]->name] = std::vector<int>(a->al[k], a->al[k] + a->length);
  }
  EXPECT_EQ(members.size(), 45u);
  // No column is empty.
  for (int c = 0; c < a->length; c++) {
    bool any = false;
    for (int k = 0; k < 45 && !any; k++) any = a->al[k][c] >= 0;
    EXPECT_TRUE(any) << "column " << c;
  }
  EXPECT_EQ(a->m1[0][0], 0);
  EXPECT_GT(a->m1[1][0], 0);
  EXPECT_EQ(a->m1[1][0], a->m2[1][0]);
  EXPECT_EQ(std::string(a->type), std::string(sh->cmmtName).substr(0, 10));
  const std::string newick = sOut();
  ASSERT_FALSE(newick.empty());
  EXPECT_EQ(newick.back(), ';');
  for (int k = 0; k < 45; k++) EXPECT_NE(newick.find(a->se[k]->name), std::string::npos) << a->se[k]->name;
  // The peer on the same file: the share of its residue pairs we place in
  // one column too.
  std::string errors;
  // Runs in the test's home directory, where peer.fa is read back; --force lets it replace an
  // existing file.
  testshell::runIn(home, std::string("clustalo -i ") + kGlobins + " -o peer.fa --force --threads=1", &errors);
  std::map<std::string, std::string> peer = alignedRecords(testshell::readFile(home + "/peer.fa"));
  ASSERT_EQ(peer.size(), 45u) << "clustalo failed (install clustalo): " << errors;
  std::set<std::string> theirs = residuePairs(positionsOf(peer)), mine = residuePairs(ours);
  size_t shared = 0;
  for (const std::string& p : theirs) shared += mine.count(p);
  // The share is taken over clustalo's pairs only, so pairs that only our alignment has do not
  // lower it.
  const double agreement = static_cast<double>(shared) / static_cast<double>(theirs.size());
  std::printf("residue pairs of clustalo reproduced: %.3f of %zu\n", agreement, theirs.size());
  EXPECT_GT(agreement, 0.9);
}

TEST_F(MsaCommandTest, RefinementKeepsTheRowOfAMemberThatWouldWidenTheAlignment) {
  // Cheap gaps, so that some members realigned to the whole profile open
  // new columns.
  run("gapFunction = {0.5, 0.1}\n");
  // Both runs come after the gap function is set, so they differ only in the refinement.
  run("align sequence name=\"plain\"\n");
  run("align sequence name=\"refined\" minimize\n");
  const S_VAAL* p = ali("plain");
  const S_VAAL* r = ali("refined");
  ASSERT_TRUE(p && r) << reported;
  ASSERT_EQ(r->nseq, 45);
  // Equal widths are asserted first because the comparison below reads r->length entries from the
  // rows of both alignments.
  ASSERT_EQ(r->length, p->length);
  int unchanged = 0;
  for (int k = 0; k < 45; k++) {
    ASSERT_EQ(r->se[k], p->se[k]) << k;
    EXPECT_EQ(rowLetters(r, k), std::string(r->se[k]->se, static_cast<size_t>(r->se[k]->length))) << k;
    // The leading newline keeps the message for member 2 from being found inside the one for 12.
    // The second test covers a message at the very start of the output, which has no newline
    // before it.
    const bool kept = printed.find("\n" + std::to_string(k) + " - no improvement\n") != std::string::npos ||
                      printed.rfind(std::to_string(k) + " - no improvement\n", 0) == 0;
    if (!kept) continue;
    unchanged++;
    EXPECT_TRUE(std::equal(r->al[k], r->al[k] + r->length, p->al[k])) << k;
  }
  // Without at least one kept row the comparison in the loop would never have run.
  EXPECT_GT(unchanged, 0) << printed;
  EXPECT_NE(printed.find(" Info> alignment 'refined' (45 sequences, "), std::string::npos) << printed;
}

TEST_F(MsaCommandTest, ThreeMembersWithADrawingAndFastDistances) {
  run("align MYG_ESCGI MYG_HORSE HBA_AILME name=\"t3\" tree=\"t3\" fast\n");
  const S_VAAL* a = ali("t3");
  ASSERT_NE(a, nullptr) << reported;
  ASSERT_EQ(a->nseq, 3);
  for (int k = 0; k < 3; k++)
    EXPECT_EQ(rowLetters(a, k), std::string(a->se[k]->se, static_cast<size_t>(a->se[k]->length))) << k;
  const std::string eps = testshell::readFile(home + "/t3.eps");
  // rfind with start 0 can only match at the beginning, so this tests that the file starts with
  // the header.
  EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u) << eps.substr(0, 80);
}

}  // namespace msa_test

namespace msa_test {

// The guide tree's drawing works in the fields whose values become the
// merges' leaf weights: asking for the drawing must not move a residue.
TEST_F(MsaTest, ADrawingOfTheGuideTreeLeavesTheAlignmentAsItIs) {
  sequencesOf({{"s0", "MFCPDFCDGVFEEDMYDINQDGVHTYAMRVSSNDA"},
               {"s1", "CGCPIDRQCGVGFEEDGHILETIKVGVTTYARYEHSRA"},
               {"s2", "EGCPEDNQDYVFESDGLETINQKAGVTTYKRVECHASR"},
               {"s3", "EHCHDNQDGVFEMEDGWLKDTILQFAGMTTYWMRNEHNSINRA"},
               {"s4", "EGEPAQDGVFHEEDEHLTNQKAGVTTTAMKLNSTRY"},
               {"s5", "GCVPDNQGGEFEQDGHENWIRMKLGVTTSYAMRVEHNPNL"}});
  // The two commands differ only in the tree option and the name, so any shifted residue comes
  // from the drawing.
  run("align s0 s1 s2 s3 s4 s5 name=\"plain\"\n");
  run("align s0 s1 s2 s3 s4 s5 name=\"drawn\" tree=\"guide\"\n");
  const S_VAAL* p = ali("plain");
  const S_VAAL* d = ali("drawn");
  ASSERT_TRUE(p && d) << reported;
  // Shows that the drawing was really written; otherwise the comparison would prove nothing about
  // it.
  EXPECT_EQ(testshell::readFile(home + "/guide.eps").rfind("%!PS-Adobe-3.0 EPSF-3.0", 0), 0u);
  ASSERT_EQ(d->nseq, 6);
  ASSERT_EQ(d->length, p->length);
  for (int k = 0; k < 6; k++) {
    ASSERT_EQ(d->se[k], p->se[k]) << k;
    EXPECT_TRUE(std::equal(d->al[k], d->al[k] + d->length, p->al[k])) << d->se[k]->name;
  }
}

}  // namespace msa_test
