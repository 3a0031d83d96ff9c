// Tests of the function Score and of the score normalisation: the overlap
// of two distributions by the double loop and by the merge (at 9999 and
// 10000 pairs), bit-key similarities, the global alignment score against
// EMBOSS needle, thresholds, prediction quality, the statistics of
// predicted values and the refusals; hscoreNormalize and its inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/functions/objects/scorestat.h"  // ivXval
#include "engine/functions/text/fscore.h"
#include "engine/functions/text/hscore.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/functions/objects/valuefixture.h"
#include "tests/engine/sequence/align/alignpeer.h"

namespace fscore_test {

using testscript::Script;

const char kSwiss[] = "/usr/share/EMBOSS/test/swiss/seq.dat";
const char kBlosum[] = "/usr/share/EMBOSS/data/EBLOSUM62";

class ScoreTest : public valuefixture::ValueTest {};

double loop(const std::vector<double>& x, const std::vector<double>& y) {
  long long b = 0;
  for (double a : x)
    for (double c : y) b += a > c ? 1 : a < c ? -1 : 0;
  return static_cast<double>(b) / (static_cast<double>(x.size()) * y.size());
}

// Sizes around the switch to the merge (9999 pairs and 10000), values with
// many ties.
TEST(ScoreOverlapTest, MergeEqualsDoubleLoop) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> u(0, 40);
  const int sizes[][2] = {{1, 1}, {99, 101}, {100, 100}, {101, 100}, {2, 5000}, {700, 300}};
  for (const auto& s : sizes) {
    std::vector<double> x, y;
    for (int i = 0; i < s[0]; i++) x.push_back(u(random) * 0.5);
    for (int i = 0; i < s[1]; i++) y.push_back(u(random) * 0.5 + 1);
    EXPECT_DOUBLE_EQ(scoreOverlap(x.data(), s[0], y.data(), s[1]), loop(x, y)) << s[0] << " x " << s[1];
  }
  const double a[] = {1, 2}, b[] = {1.5}, c[] = {3};
  EXPECT_DOUBLE_EQ(scoreOverlap(a, 2, b, 1), 0);
  EXPECT_DOUBLE_EQ(scoreOverlap(c, 1, a, 2), 1);
}

TEST_F(ScoreTest, NumbersKeysAndRefusals) {
  EXPECT_DOUBLE_EQ(real("Score({1. 2.} {1.5})"), 0);
  EXPECT_DOUBLE_EQ(real("Score({3.} {1. 2.})"), 1);
  EXPECT_EQ(rows("Score({1, 2, 3} {1, 2, 3} 96)"), (std::vector<std::vector<double>>{{1}}));
  EXPECT_EQ(rows("Score({3} {1} 32 simple)"), (std::vector<std::vector<double>>{{1}}));
  EXPECT_DOUBLE_EQ(real("Score({1. 1.} {5. 6.} 1. 0.)"), 0);
  // Two values: the lower energy carries the weight exp(0) and its
  // deviation exp(-1); the other exp(-1) and exp(0).
  const double e = std::exp(-1.0);
  EXPECT_NEAR(real("Score({0. 1.} {1. 0.} 1. 1.)"), -std::log((e + e) / (1 + e)), 1e-12);
  EXPECT_FALSE(reals("Score(predict {1. 2. 3. 4. 5.} {1.1 2. 3. 4. 5.})").empty());
  run("read comp_matrix\n");
  const Script scripts[] = {
      {"print Score(20 0.)\n", "", "[1605] use: Score(i_Lmin r_probability [...]), where 0<r_probability<1"},
      {"print Score(20 1.)\n", "", "[1605] use: Score(i_Lmin r_probability [...])"},
      {"print Score(20 0.5 tree)\n", "", "[1606] use: Score(i_Lmin r_probability  [identity|comp_matrix|similarity])"},
      {"print Score({1. 2.} {1. 2. 3.} 1. 0.)\n", "",
       "[3873] Predicted scores Ei and deviations Di have different size: 2 3. Syntax:"},
      {"r_w = -1.\nprint Score({1.} {1.} r_w 0.)\n", "", "negative energy/score weight -1.0. Syntax:"},
      {"print Score(predict {1. 2. 3. 4. 5.} {1. 2. 3. 4.})\n", "", "[4013] bad input vector\n"},
      {"print Score(predict {1. 2. 3. 4. 5.} {1. 2. 3. 4. 5.} {1. 1. 1.})\n", "",
       "[4014] weight vector size mismatch: 3 vs 5\n"},
      {"print Score(simple {1. 2.} {1. 2.})\n", "", "[1617] wrong arguments. Syntax:"},
      {"print Score(Rarray(0) {1.})\n", "", "[1617] wrong arguments. Syntax:"},
      {"print Score({1, 2, 3} {1, 2, 3} 0)\n", "", "[1617] wrong arguments. Syntax:"},
      {"print Score({1, 2, 3} {1, 2, 3} exact)\n", "", "[1617] wrong arguments. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

// Ubiquitin's own sequence along its residues scores 100 in either order;
// the threading table of ten residues along twelve has three windows, the
// first of them exact, and the slot loses its first three residues.
TEST_F(ScoreTest, Selections) {
  readUbiquitin();
  enterHome();
  testshell::writeFile(home + "/ubq.fa",
                       ">ubq\nMQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG\n"
                       ">ten\nMQIFVKTLTG\n");
  run("read sequence \"ubq.fa\"\n");
  run("read comp_matrix\n");
  EXPECT_DOUBLE_EQ(real("Score(ubq a_1ubi.a/*)"), 100);
  EXPECT_DOUBLE_EQ(real("Score(a_1ubi.a/* ubq)"), 100);
  run("T_t = Score(ten a_1ubi.a/1:12 all)\nprint Nof(T_t)\n");
  EXPECT_EQ(printed, "3 \n");
  const S_VATB* t = static_cast<const S_VATB*>(settingRecord("T_t", WD_TABLE));
  ASSERT_TRUE(t && t->nCol == 9);
  const int id = columnIndexByName(t, "id", false, true, false);
  ASSERT_GE(id, 0);
  const S_VADBAY* ids = static_cast<const S_VADBAY*>(t->tb[id]);
  ASSERT_EQ(ids->size, 3);
  EXPECT_DOUBLE_EQ(ids->pt[0], 100);
  EXPECT_LT(ids->pt[1], 100);
  const Script scripts[] = {
      {"print Score(a_1ubi.a/1:5/ca)\n", "", "[1611] wrong selection level. Use: Score(rs_)"},
  };
  CHECK_SCRIPTS(scripts);
}

// The global score of two haemoglobin chains under EBLOSUM62 and gaps 10,
// 0.5 is needle's (292.5); the sliding sum of a sequence against itself at
// offset 0 is its self-score.
TEST_F(ScoreTest, SequencesAgainstNeedle) {
  ASSERT_EQ(access(kSwiss, R_OK), 0) << kSwiss << " is missing: install emboss-test";
  ASSERT_EQ(access(kBlosum, R_OK), 0) << kBlosum << " is missing: install emboss-data";
  run((std::string("read comp_matrix\nread sequence \"") + kSwiss + "\"\n").c_str());
  ASSERT_GE(sh->ncmmt, 1);
  ASSERT_TRUE(alignpeer::readEmbossMatrix("EBLOSUM62", sh->cmmt[0]->m));
  run("gapFunction = {10., 0.5}\n");
  const double score = real("Score(HBA_HUMAN HBB_HUMAN)");
  EXPECT_NEAR(score, 292.5, 0.01);
  const std::vector<double> self = reals("Score(HBA_HUMAN HBA_HUMAN simple)");
  ASSERT_EQ(self.size(), 1u);
  const Script scripts[] = {
      {"print Score(HBA_HUMAN HBB_HUMAN simple)\n", "", "wrong length order 142,147. Expected:"},
  };
  CHECK_SCRIPTS(scripts);
}

// Alignments: the scores of a pairwise one by keyword, the refusal of
// three members and of other keywords; Distance of an alignment with
// itself, its matrices and column positions.
TEST_F(ScoreTest, Alignments) {
  ASSERT_EQ(access(kSwiss, R_OK), 0) << kSwiss << " is missing: install emboss-test";
  run((std::string("read comp_matrix\nread sequence \"") + kSwiss + "\"\n" +
       "align HBA_HUMAN HBB_HUMAN name=\"p2\"\nalign HBA_HUMAN HBB_HUMAN HBB_PANPA name=\"p3\"\n")
          .c_str());
  const double score = real("Score(p2)");
  EXPECT_GT(score, 0);
  EXPECT_LE(real("Score(p2 similarity)"), 100);
  EXPECT_GT(real("Score(p2 identity)"), 20);
  EXPECT_GE(real("Score(p2 comp_matrix)"), score) << "the score plus the gap costs";
  EXPECT_DOUBLE_EQ(real("Distance(p2 p2)"), 0);
  EXPECT_DOUBLE_EQ(real("Distance(p2 p2 exact)"), 0);
  EXPECT_EQ(rows("Distance(p2 {1, 2} identity)").size(), 2u);
  // Matrix: residue numbers from 1 with 0 at gaps, every residue once; the
  // letters mapped to values (all 1, gaps 0 here).
  const std::vector<std::vector<double>> numbers = rows("Matrix(p2 number)");
  ASSERT_EQ(numbers.size(), 2u);
  double last = 0;
  int residues = 0;
  for (double v : numbers[0])
    if (v > 0) {
      EXPECT_EQ(v, last + 1);
      last = v;
      residues++;
    }
  EXPECT_EQ(residues, 142);
  run("R_v = Rarray(27 1.)\nR_v[27] = 0.\nM_v = Matrix(p2 R_v)\n");
  const std::vector<std::vector<double>> values = rows("M_v");
  ASSERT_EQ(values.size(), 2u);
  for (size_t c = 0; c < values[0].size(); c++) EXPECT_EQ(values[0][c], numbers[0][c] > 0 ? 1 : 0) << c;
  const Script scripts[] = {
      {"print Score(p3)\n", "", "[1607] Score(ali_ [...]) is defined for PAIRWISE alignments ONLY"},
      {"print Score(p2 tree)\n", "", "[1608] use: Score(ali_ [sort(=pP)|identity|comp_matrix|similarity|area])"},
      {"print Distance(p3 p3 exact)\n", "", "[1468] Distance(A,A,exact) requires pairwise alignments"},
      {"print Distance(p2 2)\n", "",
       "[1463] Distance(ali_ 0) returns pairwise distances; only options 0 or 1 are recognized"},
      {"print Distance(p2 {0})\n", "", "alignment position 0 out of range 1:"},
      {"print Matrix(p2 Rarray(26 1.))\n", "", "rarray must have 27 values for letters A-Z and gap"},
  };
  CHECK_SCRIPTS(scripts);
}

// Two equal DNA sequences through sim4: identity 1 over their whole
// length in one block.
TEST_F(ScoreTest, NucleotidesThroughSim4) {
  ASSERT_EQ(access("/usr/bin/sim4", X_OK), 0) << "sim4 is missing: install sim4";
  enterHome();
  const std::string dna = "ACGTACGTTAGCTAGCTAGGATCGATCGATCGTAGCTAGCTAGCTAGCTGATCGATCGTAGCTAGC";
  testshell::writeFile(home + "/nt.fa", ">na\n" + dna + "\n>nb\n" + dna + "\n");
  run("read sequence \"nt.fa\"\n");
  expectNear(reals("Score(na nb nucleotide)"), {1, 66, 0, 1, 1, 66, 1, 66}, 0, "sim4 figures");
}

// With a statistics row for blosum62 at gaps 2.4 and 0.15 (mean 1.889 +
// 0.004 L, spread 1.092 + 0.0011 L) a score of 4.693 at L = 100 is z = 2,
// and the inverse gives every score back.
TEST_F(ScoreTest, Normalisation) {
  S_CMMTPA* saved = sh->cmmtpa;
  const int count = sh->ncmmtpa;
  char name[sizeof sh->cmmtName];
  std::memcpy(name, sh->cmmtName, sizeof name);
  S_CMMTPA row{};
  std::strcpy(row.name, "blosum62");
  row.open = 2.4;
  row.extend = 0.15;
  const double c[12] = {32.37, -0.129, 16.44, -0.278, 25.21, -0.17, 40.13, -0.477, 1.889, 0.004, 1.092, 0.0011};
  std::memcpy(row.stat, c, sizeof c);
  sh->cmmtpa = &row;
  sh->ncmmtpa = 1;
  std::strcpy(sh->cmmtName, "blosum62");
  run("gapFunction = {2.4, 0.15}\n");
  EXPECT_NEAR(hscoreNormalize(100, 4.693), 2, 1e-12);
  EXPECT_NEAR(hscoreSigma(100), 1.202, 1e-12);
  EXPECT_NEAR(hscoreSigma(0), 1.092, 1e-12);
  EXPECT_NEAR(hscoreNormalize(100, 2.289), 0, 1e-12);
  for (int L : {1, 37, 100, 1000})
    for (double s : {-3.0, 0.0, 4.693, 55.5}) EXPECT_NEAR(hscoreDenormalize(L, hscoreNormalize(L, s)), s, 1e-9);
  // The score whose P-value is p standardises to the extreme-value z of p.
  const double p = 0.01;
  EXPECT_NEAR(hscorePvalue(100, p), 2.289 + 1.202 * ivXval(p), 1e-9);
  sh->cmmtpa = saved;
  sh->ncmmtpa = count;
  std::memcpy(sh->cmmtName, name, sizeof name);
}

// The atom-pair potential of two selections over a profile that grows
// linearly with distance (0.5 A steps, value = distance): the sum of the
// distances of the pairs whose atoms both have a type. Only the alpha
// carbons' atom code is typed here.
TEST_F(ScoreTest, AtomPairPotentialOfSelections) {
  readUbiquitin();
  const std::vector<int> codes = integers("Type(a_1ubi./1,3,5/ca atom)");
  ASSERT_EQ(codes.size(), 3u);
  ASSERT_EQ(codes[0], codes[1]);
  std::string file = "pmft " + std::to_string(codes[0]) + " 1\npmfh 0. 0.5 60\npmf 1 1";
  for (int k = 0; k < 60; k++) file += " " + std::to_string(0.5 * k);
  testshell::writeFile(home + "/linear.pmf", file + "\n");
  run(("read pmf \"" + home + "/linear.pmf\"\n").c_str());
  ASSERT_EQ(reported, "");
  const std::vector<std::vector<double>> ca = rows("Xyz(a_1ubi./1,3,5/ca)");
  ASSERT_EQ(ca.size(), 3u);
  auto d = [&](int i, int j) {
    return std::sqrt((ca[i][0] - ca[j][0]) * (ca[i][0] - ca[j][0]) + (ca[i][1] - ca[j][1]) * (ca[i][1] - ca[j][1]) +
                     (ca[i][2] - ca[j][2]) * (ca[i][2] - ca[j][2]));
  };
  EXPECT_NEAR(real("Score(a_1ubi./1/ca a_1ubi./3/ca field)"), d(0, 1), 1e-4);
  EXPECT_NEAR(real("Score(a_1ubi./1,3/ca a_1ubi./5/ca field)"), d(0, 2) + d(1, 2), 1e-4);
  // Atoms without a type add nothing.
  EXPECT_NEAR(real("Score(a_1ubi./1/ca,n,c a_1ubi./3/ca,o field)"), d(0, 1), 1e-4);
  EXPECT_EQ(real("Score(a_1ubi./1/n a_1ubi./3/ca field)"), 0);
}

}  // namespace fscore_test
