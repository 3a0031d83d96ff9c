// Tests of the align command on sequences, through the command loop: the
// groups it builds and the messages of its refusals, the two-sequence
// alignment against EMBOSS needle on SwissProt entries of emboss-test, and
// the alignment records' identity count and annotation lines.
#include "engine/sequence/align/alignseqs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/sequence/align/alignrec.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sequence/align/alignpeer.h"
#include "tests/engine/sequence/align/seqfilefixture.h"

namespace alignseqs_test {

const char kSwiss[] = "/usr/share/EMBOSS/test/swiss/seq.dat";
const char kBlosum[] = "/usr/share/EMBOSS/data/EBLOSUM62";

const char kSyntax[] =
    "Syntax:\n  align <seqGroup> \n  align sequence [selection] | <seq1> <seq2> .. | <seedSequence> [ min_seqID "
    "(20.)] [ name=<s> ] \n  align number <rs>|<ms> [<seq>] .. # residue labels\n  align [heavy] <ms1> <ms2> "
    "[<i_window>(15)] [<r_seqWeight>] .. # 3D alignment \n";

// The entries of the SwissProt file as FASTA text.
std::string swissAsFasta(const char* path) {
  std::string fasta;
  for (const auto& e : alignpeer::readSwiss(path)) fasta += ">" + e.first + "\n" + e.second + "\n";
  return fasta;
}

class AlignSeqsTest : public seqfilefixture::SeqReaderTest {
protected:
  void SetUp() override {
    SeqReaderTest::SetUp();
    if (HasFatalFailure()) return;
    REQUIRE_FILE(kSwiss, "emboss-test");
    run("read comp_matrix\n");
    ASSERT_GE(sh->ncmmt, 1) << reported;
    testshell::writeFile(home + "/swiss.fa", swissAsFasta(kSwiss));
    run("read sequence \"swiss.fa\"\n");
    ASSERT_NE(seq("HBA_HUMAN"), nullptr) << printed << reported;
  }
  // The comparison matrix becomes EBLOSUM62 with the gap penalties.
  void blosum(double open, double extend) {
    REQUIRE_FILE(kBlosum, "emboss-data");
    ASSERT_TRUE(alignpeer::readEmbossMatrix("EBLOSUM62", sh->cmmt[0]->m));
    char line[80];
    std::snprintf(line, sizeof line, "gapFunction = {%.2f, %.2f}\n", open, extend);
    run(line);
    const S_VADBAY* g = static_cast<const S_VADBAY*>(settingRecord("gapFunction", WD_RARRAY));
    ASSERT_TRUE(g && g->size == 2 && g->pt[0] == open && g->pt[1] == extend) << reported;
  }
  // needle's score of the residues of a and b under EBLOSUM62.
  double needle(const S_VASE* a, const S_VASE* b, double open, double extend) {
    std::string errors;
    double score = alignpeer::peerScore("needle", home, std::string(a->se, a->length), std::string(b->se, b->length),
                                        "EBLOSUM62", open, extend, &errors);
    EXPECT_FALSE(std::isnan(score)) << "needle failed (install emboss): " << errors;
    return score;
  }
  static S_VASE* member(const S_VAAL* a, int k) { return a && k < a->nseq ? a->se[k] : nullptr; }
  // Index of the alignment in the store, -1 when it is not there.
  static int storeIndex(const char* name) {
    const S_VAAL* a = ali(name);
    return a ? static_cast<int>(a - sh->vaal) : -1;
  }
};

// Every residue of member k once and in order.
void expectRowValid(const S_VAAL* a, int k) {
  int next = 0;
  for (int c = 0; c < a->length; c++) {
    int p = a->al[k][c];
    if (p < 0) continue;
    EXPECT_EQ(p, next) << a->se[k]->name << " column " << c;
    next = p + 1;
  }
  EXPECT_EQ(next, a->se[k]->length) << a->se[k]->name;
}

// The end-gap-free score of a two-member alignment: residue pairs, and
// between the first and the last pair a run of k gap columns in one row
// costs open + (k - 1) extend.
double rescore(const S_VAAL* a, const S_CMMT* mx, double open, double extend) {
  int first = -1, last = -1;
  for (int c = 0; c < a->length; c++)
    if (a->al[0][c] >= 0 && a->al[1][c] >= 0) {
      if (first < 0) first = c;
      last = c;
    }
  auto code = [](char ch) { return ch == '*' ? 26 : ch - 'A'; };
  double s = 0;
  int run0 = 0, run1 = 0;
  for (int c = first; first >= 0 && c <= last; c++) {
    int p = a->al[0][c], q = a->al[1][c];
    if (p >= 0 && q >= 0) {
      s += mx->m[code(a->se[0]->se[p])][code(a->se[1]->se[q])];
      run0 = run1 = 0;
    } else if (p < 0) {
      s -= run0++ ? extend : open;
      run1 = 0;
    } else {
      s -= run1++ ? extend : open;
      run0 = 0;
    }
  }
  return s;
}

// Columns where both members hold the same residue letter.
int identical(const S_VAAL* a) {
  int n = 0;
  for (int c = 0; c < a->length; c++) {
    int p = a->al[0][c], q = a->al[1][c];
    n += p >= 0 && q >= 0 && a->se[0]->se[p] == a->se[1]->se[q];
  }
  return n;
}

// Two sequences under ZEGA (whatever alignMethod says): the score equals
// needle's with free end gaps on the same matrix and penalties, the maps
// place every residue once and rescore to it, D1 holds 1 - identity, and
// the summary line reports width, identity and significance.
TEST_F(AlignSeqsTest, TwoSequencesMatchNeedle) {
  struct Pair {
    const char *a, *b;
    double open, extend;
  } pairs[] = {
      {"HBA_HUMAN", "HBB_HUMAN", 10, 0.5},    {"OPSD_HUMAN", "OPSD_XENLA", 10, 0.5},
      {"PAX6_HUMAN", "PAX2_HUMAN", 12, 2},    {"ACTB1_TAKRU", "ACTS_OREMO", 8, 1},
      {"HBB_HUMAN", "AQP1_HUMAN", 10, 0.5},   {"ARF3_HUMAN", "BGAL_ECOLI", 10, 0.5},
      {"HBA_HUMAN", "HBA_HUMAN", 10, 0.5},  // identical: d = 0
  };
  S_VAPREF* method = static_cast<S_VAPREF*>(settingRecord("alignMethod", WD_PREFERENCE));
  ASSERT_NE(method, nullptr);
  method->current = 1;  // the command runs ZEGA and gives the choice back
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::string(p.a) + " " + p.b);
    blosum(p.open, p.extend);
    S_VASE* s1 = seq(p.a);
    S_VASE* s2 = seq(p.b);
    ASSERT_TRUE(s1 && s2);
    run((std::string("align ") + p.a + " " + p.b + " name=\"p\"\n").c_str());
    EXPECT_EQ(method->current, 1);
    const S_VAAL* a = ali("p");
    ASSERT_NE(a, nullptr) << reported;
    ASSERT_EQ(a->nseq, 2);
    EXPECT_EQ(member(a, 0), s1);
    EXPECT_EQ(member(a, 1), s2);
    ASSERT_NE(a->al, nullptr);
    expectRowValid(a, 0);
    expectRowValid(a, 1);
    EXPECT_NEAR(a->score, needle(s1, s2, p.open, p.extend), 0.01);
    EXPECT_NEAR(rescore(a, sh->cmmt[0], p.open, p.extend), a->score, 0.01);
    int lmin = s1->length < s2->length ? s1->length : s2->length;
    EXPECT_EQ(a->Lmin, lmin);
    EXPECT_EQ(a->nID, identical(a));
    EXPECT_EQ(a->nOverlap, lmin);
    EXPECT_EQ(a->gapScore, 0);
    ASSERT_NE(a->m1, nullptr);
    float d = static_cast<float>(1 - static_cast<double>(a->nID) / lmin);
    EXPECT_EQ(a->m1[0][0], 0);
    EXPECT_EQ(a->m1[1][1], 0);
    EXPECT_FLOAT_EQ(a->m1[0][1], d);
    EXPECT_FLOAT_EQ(a->m1[1][0], d);
    char line[200];
    std::snprintf(line, sizeof line, " Info> alignment 'p' (2 sequences, %d wide, ID= %.1f [r_2out] pP=%.1f ) created\n",
                  a->length, a->nID * 100.0 / lmin, a->pP);
    EXPECT_EQ(printed, line);
    EXPECT_NEAR(settingReal("r_2out", -1), a->nID * 100.0 / lmin, 1e-9);
  }
}

// An alignment variable given is the group: its members are aligned in
// place, in their order.
TEST_F(AlignSeqsTest, GroupVariableAlignedInPlace) {
  blosum(10, 0.5);
  testshell::writeFile(home + "/two.fa", ">g1\nMVLSPADKTNVKAAWGKVGAHAGEYGAEALERMFLSFPTTKTYFPHF\n>g2\nMVHLTPEEKSAVTALWGKVNVDEVGGEALGRLLVVYPWTQRFFESF\n");
  run("read sequence \"two.fa\" group=\"grp\"\n");
  S_VAAL* g = ali("grp");
  ASSERT_NE(g, nullptr) << printed << reported;
  ASSERT_EQ(g->nseq, 2);
  EXPECT_EQ(g->al, nullptr);
  run("align grp\n");
  g = ali("grp");
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->se[0]->name, "g1");
  EXPECT_STREQ(g->se[1]->name, "g2");
  ASSERT_NE(g->al, nullptr) << reported;
  EXPECT_GT(g->length, 0);
  expectRowValid(g, 0);
  expectRowValid(g, 1);
  EXPECT_EQ(ali("aln"), nullptr);
  EXPECT_NEAR(g->score, needle(g->se[0], g->se[1], 10, 0.5), 0.01);
  EXPECT_NE(printed.find(" Info> alignment 'grp' (2 sequences, "), std::string::npos) << printed;
}

// Refusals, warnings and the groups made before them.
TEST_F(AlignSeqsTest, RefusalsAndWarnings) {
  const std::string illegal = "[2119] illegal arguments. " + std::string(kSyntax);
  const std::string empty = "[2120] alignment empty contains no sequences. " + std::string(kSyntax);
  const testscript::Script scripts[] = {
      {"align\n", "", illegal.c_str()},
      {"align HBA_HUMAN HBA_HUMAN[1:10]\n", "", " Warning> [2127] alignment aln contains only one sequence. Nothing to do\n"},
      {"align sequence selection name=\"empty\"\n", "", empty.c_str()},
      // Proteins given to the nucleotide assembly: sim4 matches nothing.
      {"align HBA_HUMAN HBB_HUMAN nucleotide\n",
       " Info> HBB_HUMAN/HBA_HUMAN: not aligned, dropping from group, lengths=142,147\n"
       " Info> 1 sequence aligned in aln , aln_cons consensus sequence created\n"
       " Info> alignment 'aln' (1 sequences, 147 res.wide) created\n",
       nullptr},
  };
  CHECK_SCRIPTS(scripts);
  run("align HBA_HUMAN HBB_HUMAN OPSD_HUMAN\n");
  EXPECT_NE(printed.find(" Info> alignment 'aln' (3 sequences, "), std::string::npos) << printed << reported;
  const S_VAAL* made = ali("empty");
  ASSERT_NE(made, nullptr);  // made before the refusal, and left
  EXPECT_EQ(made->nseq, 0);
  const S_VAAL* three = ali("aln");
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->nseq, 3);
  ASSERT_NE(three->al, nullptr);
  for (int k = 0; k < 3; k++) expectRowValid(three, k);
}

// Without a comparison matrix nothing is read from the words.
TEST_F(AlignSeqsTest, NoMatrix) {
  int kept = sh->ncmmt;
  sh->ncmmt = 0;
  run("align HBA_HUMAN HBB_HUMAN\n");
  sh->ncmmt = kept;
  EXPECT_NE(reported.find("[2118] compMatrix is not loaded. command skipped. " + std::string(kSyntax)), std::string::npos)
      << reported;
  EXPECT_EQ(ali("aln"), nullptr);
}

// A member without residues is refused by its place in the group.
TEST_F(AlignSeqsTest, BrokenMember) {
  S_VASE* s = seq("HBB_HUMAN");
  ASSERT_NE(s, nullptr);
  int kept = s->length;
  s->length = 0;
  run("align HBA_HUMAN HBB_HUMAN\n");
  s->length = kept;
  EXPECT_NE(reported.find("[3198] sequence #1 in the alignment/group is broken"), std::string::npos) << reported;
}

// Fewer than two sequence variables: a warning and success.
TEST_F(AlignSeqsTest, FewerThanTwoSequences) {
  clearSequences();
  testshell::writeFile(home + "/one.fa", ">solo\nMKV\n");
  run("read sequence \"one.fa\"\n");
  ASSERT_NE(seq("solo"), nullptr);
  for (const char* line : {"align sequence\n", "align solo\n"}) {
    run(line);
    EXPECT_EQ(reported, " Warning> at least two sequences are required; command skipped. " + std::string(kSyntax) + "\n")
        << line;
    EXPECT_EQ(ali("aln"), nullptr);
  }
}

// The sequence keyword takes every named sequence or, with selection, the
// selected ones in store order.
TEST_F(AlignSeqsTest, SequenceKeyword) {
  blosum(10, 0.5);
  S_VASE* b = seq("HBB_HUMAN");
  S_VASE* a = seq("HBA_HUMAN");
  ASSERT_TRUE(a && b);
  a->flags |= VA_SELECTED;
  b->flags |= VA_SELECTED;
  run("align sequence selection name=\"sel\"\n");
  const S_VAAL* g = ali("sel");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->nseq, 2);
  // store order, not argument order
  EXPECT_EQ(member(g, 0), a < b ? a : b);
  EXPECT_EQ(member(g, 1), a < b ? b : a);
  EXPECT_GT(g->length, 0);
  run("align sequence name=\"every\"\n");
  ASSERT_NE(ali("every"), nullptr) << reported;
  EXPECT_EQ(ali("every")->nseq, sequences());
  EXPECT_GT(ali("every")->length, 0);
}

// The leading-sequence form: members are the leading sequence and those whose fragment
// similarity over the shorter length exceeds the threshold (a value above
// 1 is a percentage; 0.3 by default).
TEST_F(AlignSeqsTest, LeadingSequenceForm) {
  blosum(10, 0.5);
  clearSequences();
  // Against the leading sequence: "near" shares three residues on one diagonal (3 of
  // 11), "far" no residue at all.
  testshell::writeFile(home + "/seed.fa", ">seed\nACDEFGHIKLMN\n>near\nACDWWWWWWWW\n>far\nPQRSTVWY\n");
  run("read sequence \"seed.fa\"\n");
  ASSERT_NE(seq("near"), nullptr);
  const std::string insufficient = " Warning> insufficient 1 similar sequence  found. Command skipped\n";
  struct Case {
    const char* line;
    int members;  // 0: none qualified
  } cases[] = {
      {"align seed name=\"s1\"\n", 0},
      {"align seed 25 name=\"s2\"\n", 2},
      {"align seed 0.25 name=\"s3\"\n", 2},
      {"align seed 0.26 name=\"s4\"\n", 2},
      {"align seed 30 name=\"s5\"\n", 0},
  };
  for (const Case& c : cases) {
    run(c.line);
    const char* name = std::strstr(c.line, "\"") + 1;
    std::string n(name, std::strchr(name, '"') - name);
    if (c.members == 0) {
      EXPECT_EQ(reported, insufficient) << c.line;
      EXPECT_EQ(ali(n.c_str()), nullptr) << c.line;
      continue;
    }
    const S_VAAL* g = ali(n.c_str());
    ASSERT_NE(g, nullptr) << c.line << reported;
    ASSERT_EQ(g->nseq, c.members) << c.line;
    EXPECT_STREQ(g->se[0]->name, "seed");
    EXPECT_STREQ(g->se[1]->name, "near");
  }
}

// delete removes an alignment of the name first, so the new one comes last
// in the store; without it the record is reused in place. The name is made
// a valid shell name.
TEST_F(AlignSeqsTest, DeleteAndName) {
  blosum(10, 0.5);
  run("align HBA_HUMAN HBB_HUMAN name=\"p\"\n");
  run("align OPSD_HUMAN OPSD_XENLA name=\"q\"\n");
  int p = storeIndex("p"), q = storeIndex("q");
  ASSERT_GE(p, 0);
  ASSERT_GT(q, p);
  run("align HBB_HUMAN HBA_HUMAN name=\"p\"\n");
  EXPECT_EQ(storeIndex("p"), p);
  EXPECT_STREQ(member(ali("p"), 0)->name, "HBB_HUMAN");
  run("align HBA_HUMAN HBB_HUMAN name=\"p\" delete\n");
  EXPECT_GT(storeIndex("p"), storeIndex("q"));
  EXPECT_STREQ(member(ali("p"), 0)->name, "HBA_HUMAN");
  run("align HBA_HUMAN HBB_HUMAN name=\"my ali\"\n");
  EXPECT_EQ(ali("my ali"), nullptr);
  EXPECT_NE(printed.find(" Info> alignment 'my_ali' "), std::string::npos) << printed;
}

using AlignRecordTest = testscript::ScriptTest;

// A record with the members and maps given, over the residue texts.
struct Record {
  S_VASE s[3];
  int* rows[3];
  S_VASE* members[3];
  S_VAAL a;
  std::vector<std::string> texts;
  std::vector<std::vector<int>> maps;
  Record(std::vector<std::string> t, std::vector<std::vector<int>> m) : texts(std::move(t)), maps(std::move(m)) {
    std::memset(&a, 0, sizeof a);
    std::memset(s, 0, sizeof s);
    for (size_t k = 0; k < texts.size(); k++) {
      s[k].se = &texts[k][0];
      s[k].length = static_cast<int>(texts[k].size());
      members[k] = &s[k];
      rows[k] = maps[k].data();
    }
    a.nseq = static_cast<int>(texts.size());
    a.length = texts.empty() ? 0 : static_cast<int>(maps[0].size());
    a.se = members;
    a.al = rows;
  }
};

// A row of n columns placing residues from..from+count-1 at columns
// at..at+count-1, gaps elsewhere.
std::vector<int> row(int n, int at, int from, int count) {
  std::vector<int> r(static_cast<size_t>(n), -1);
  for (int k = 0; k < count; k++) r[static_cast<size_t>(at + k)] = from + k;
  return r;
}

// nID counts the columns where every member holds the same byte; the
// percentage is over the shortest member.
TEST_F(AlignRecordTest, IdentityCount) {
  std::string s100(100, 'A'), s80(40, 'A');
  s80 += std::string(40, 'W');
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    std::vector<std::vector<int>> maps;
    int nID;
    double percent;
  } cases[] = {
      {"100 and 80 with 40 identical", {s100, s80}, {row(100, 0, 0, 100), row(100, 0, 0, 80)}, 40, 50},
      {"one member counts its residues", {"ACDE"}, {{0, -1, 1, 2, 3}}, 4, 100},
      {"case differs", {"AcD", "ACD"}, {{0, 1, 2}, {0, 1, 2}}, 2, 2 * 100.0 / 3},
      {"three members, gap in one", {"ACD", "ACD", "AD"}, {{0, 1, 2}, {0, 1, 2}, {0, -1, 1}}, 2, 100},
      {"a member without residues", {"AC", ""}, {{0, 1}, {-1, -1}}, 0, 0},
      {"no members", {}, {}, 0, 0},
  };
  for (Case& c : cases) {
    Record r(c.texts, c.maps);
    EXPECT_DOUBLE_EQ(ID_al(&r.a), c.percent) << c.what;
    EXPECT_EQ(r.a.nID, c.nID) << c.what;
    EXPECT_EQ(integer("i_out"), c.nID) << c.what;
    EXPECT_DOUBLE_EQ(settingReal("r_2out", -1), c.percent) << c.what;
  }
}

// Comment lines over a column range; other line numbers leave the buffer
// as it is; there is no mask line.
TEST_F(AlignRecordTest, AnnotationLines) {
  S_VAAL a;
  std::memset(&a, 0, sizeof a);
  char first[] = "HHHHEEEE";
  char third[] = "x";
  a.text1 = first;
  a.text3 = third;
  struct Case {
    int line, start, n;
    const char* expected;  // null: null returned
  } cases[] = {
      {1, 2, 4, "HHEE"}, {1, 6, 10, "EE"},  {1, 8, 3, ""},   {1, -2, 3, ""},
      {3, 0, 5, "x"},    {2, 0, 5, nullptr}, {0, 0, 3, "keep"}, {4, 0, 3, "keep"},
  };
  for (const Case& c : cases) {
    char buffer[16] = "keep";
    char* got = tralde(&a, buffer, c.line, c.start, c.n);
    if (!c.expected) {
      EXPECT_EQ(got, nullptr) << c.line;
      continue;
    }
    ASSERT_EQ(got, buffer) << c.line << " " << c.start;
    EXPECT_STREQ(got, c.expected) << c.line << " " << c.start;
  }
  char buffer[16] = "keep";
  EXPECT_EQ(tralms(&a, buffer, 0, 3), nullptr);
  EXPECT_STREQ(buffer, "keep");
}

}  // namespace alignseqs_test
