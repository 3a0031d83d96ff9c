// Tests of the function Distance: arrays over the shorter length, strings,
// matrix rows with periods, the closest distance of two point sets (the
// kd-tree against brute force), closeness of point sets and selections,
// selections' atom pairs, the nucleotide mismatch search and bit keys
// (plain, simple, weighted), on 1ubi and on points made in code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

#include "engine/functions/text/kdtree.h"
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/vksequence.h"
#include "tables/shell/pitem.h"
#include "engine/util/vkalloc.h"
#include "engine/functions/text/tanimoto.h"
#include "tests/engine/functions/objects/valuefixture.h"

namespace fdistance_test {

using testscript::Script;

class DistanceTest : public valuefixture::ValueTest {};

TEST_F(DistanceTest, ArraysStringsAndErrors) {
  EXPECT_DOUBLE_EQ(real("Distance({1. 2. 3.} {1. 2. 3. 4. 5.})"), 0);
  EXPECT_DOUBLE_EQ(real("Distance({0. 0.} {3. 4.})"), 5);
  EXPECT_DOUBLE_EQ(real("Distance({1, 5} {4, 1, 9})"), 5);
  EXPECT_DOUBLE_EQ(real("Distance(Rarray(0) {3. 4.})"), 0);
  EXPECT_DOUBLE_EQ(real("Distance(\"kitten\" \"sitting\")"), 3);
  expectNear(reals("Distance({\"abcd\" \"\" \"abxd\"} \"abc\")"), {0, 1, 0.25}, 1e-6, "strings against one");
  const Script scripts[] = {
      {"print Distance({1,2} {1. 2.})\n", "", "[1469] wrong arguments. Syntax:\n  Distance( <I><I>"},
      {"print Distance(Matrix(2 2) Matrix(2 3))\n", "",
       "[1461] row-vectors in two matrices have different dimensions (2 3) in function Distance"},
      {"print Distance(Matrix(2 2) Matrix(2 2) minimize)\n", "", "wrong input dimension"},
      {"print Distance(Matrix(2 2) {1, 2, 3})\n", "", " nom-matching value matrix and symmetry iarray dimensions"},
      {"print Distance({\"a\"} {\"a\"})\n", "", " not implemented"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(rows("Distance({\"a\" \"b\"} {\"a\"} simple)"), (std::vector<std::vector<double>>{{0}, {1}}));
}

// Periods fold a difference by 360 / p to the nearest whole turn: 350 and
// 10 are 20 apart with period 1, 170 and -170 are 20 apart, and with period
// 2 (a half turn) 10 and 190 coincide.
TEST_F(DistanceTest, PeriodicColumns) {
  EXPECT_EQ(rows("Distance(Matrix({350. 10.} 1) {1})"), (std::vector<std::vector<double>>{{0, 20}, {20, 0}}));
  EXPECT_EQ(rows("Distance(Matrix({170., -170.} 1) {1})"), (std::vector<std::vector<double>>{{0, 20}, {20, 0}}));
  EXPECT_EQ(rows("Distance(Matrix({10. 190.} 1) {2})"), (std::vector<std::vector<double>>{{0, 0}, {0, 0}}));
  EXPECT_EQ(rows("Distance(Matrix({350. 10.} 1) {0})"), (std::vector<std::vector<double>>{{0, 340}, {340, 0}}));
}

// The CA matrix of 1ubi equals the Euclidean distances of the CA
// coordinates (scipy's squareform(pdist) gives 3.7428066 for residues 1, 2
// and 36.996849 for 1, 76); two CA sets' closest distance equals the
// brute-force minimum.
TEST_F(DistanceTest, UbiquitinMatrices) {
  readUbiquitin();
  const std::vector<std::vector<double>> m = rows("Distance(Xyz(a_1ubi.a/*/ca))");
  ASSERT_EQ(m.size(), 76u);
  EXPECT_NEAR(m[0][1], 3.7428065672700748, 1e-4);
  EXPECT_NEAR(m[0][75], 36.99684923071153, 1e-4);
  const std::vector<std::vector<double>> xyz = rows("Xyz(a_1ubi.a/*/ca)");
  ASSERT_EQ(xyz.size(), 76u);
  double worst = 0;
  for (int i = 0; i < 76; i++)
    for (int j = 0; j < 76; j++) {
      const double d = std::sqrt(std::pow(xyz[i][0] - xyz[j][0], 2) + std::pow(xyz[i][1] - xyz[j][1], 2) +
                                 std::pow(xyz[i][2] - xyz[j][2], 2));
      worst = std::max(worst, std::fabs(d - m[i][j]));
    }
  EXPECT_LT(worst, 1e-4);
  double brute = 1e30;
  for (int i = 0; i < 30; i++)
    for (int j = 39; j < 76; j++)
      brute = std::min(brute, std::sqrt(std::pow(xyz[i][0] - xyz[j][0], 2) + std::pow(xyz[i][1] - xyz[j][1], 2) +
                                        std::pow(xyz[i][2] - xyz[j][2], 2)));
  EXPECT_NEAR(real("Distance(Xyz(a_1ubi.a/1:30/ca) Xyz(a_1ubi.a/40:76/ca) minimize)"), brute, 1e-5);
}

// Closeness: sets far apart are refused by the boxes, touching sets found;
// selections always say that they scan pairs.
TEST_F(DistanceTest, Closeness) {
  readUbiquitin();
  setLogical("l_info", 1);
  const Script scripts[] = {
      {"print Distance(Matrix({0. 0. 0.} 3) Matrix({100. 0. 0.} 3) 1.)\n", "no \n", nullptr},
      {"print Distance(Matrix({0. 0. 0.} 3) Matrix({0.5 0. 0.} 3) 1.)\n", "yes \n", nullptr},
      {"print Distance(Matrix(2 2) Matrix({0.5 0. 0.} 3) 1.)\n", "no \n", nullptr},
      {"print Distance(a_1ubi.a/1 a_1ubi.a/2 2.)\n", " Info> explicit algorithm. n1=8 n2=9\nyes \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(DistanceTest, SelectionPairs) {
  readUbiquitin();
  expectNear(reals("Distance(a_1ubi.a/1:3/ca a_1ubi.a/1:3/ca rarray)"), {0, 0, 0}, 0, "same atoms");
  EXPECT_EQ(reals("Distance(a_1ubi.a/1:2/ca a_1ubi.a/1:3/ca all)").size(), 6u);
  EXPECT_NEAR(real("Distance(a_1ubi.a/1/ca a_1ubi.a/2/ca)"), 3.7428065672700748, 1e-4);
  const Script scripts[] = {
      {"print Distance(a_1ubi.a/1:3/ca a_1ubi.a/1:4/ca rarray)\n", "",
       "[1465] Distance(a a rarray): selections must specify equal number of atoms (3<>4)"},
      {"print Distance(a_1ubi.a/1/zz a_1ubi.a/1:4/ca all)\n", "", "[1464] empty selection(s) in function Distance"},
  };
  CHECK_SCRIPTS(scripts);
  // Atoms without a tether get the default.
  expectNear(reals("Distance(a_1ubi.a/1/n,ca)"), {-1, -1}, 0, "no tethers");
  expectNear(reals("Distance(a_1ubi.a/1/n 2.5)"), {2.5}, 0, "default given");
}

// Keys of 96 bits are three integers (two integer arrays alone are
// vectors, measured by form 1): equal keys 0, disjoint keys 1, two
// empty keys 0 (similarity 1); simple measures the share of the second key
// that the first holds; weights replace bit counts.
TEST_F(DistanceTest, BitKeys) {
  EXPECT_EQ(rows("Distance({1, 0, 0, 6, 0, 0} {1, 0, 0, 0, 0, 0} 96)"),
            (std::vector<std::vector<double>>{{0, 1}, {1, 1}}));
  EXPECT_EQ(rows("Distance({0, 0, 0} {0, 0, 0} 96)"), (std::vector<std::vector<double>>{{0}}));
  EXPECT_EQ(rows("Distance({3} {1} 32)"), (std::vector<std::vector<double>>{{0.5}}));
  EXPECT_EQ(rows("Distance({3} {1} 32 simple)"), (std::vector<std::vector<double>>{{0}}));
  EXPECT_EQ(rows("Distance({3} {1} 32 key)"), (std::vector<std::vector<double>>{{0.5}}));
  // Bit 0 weighs 3, bit 1 weighs 1: common 3 of 4.
  EXPECT_EQ(rows("Distance({3} {1} {3. 1. 0. 0. 0. 0. 0. 0.})"), (std::vector<std::vector<double>>{{0.25}}));
  const Script scripts[] = {
      {"print Distance({1, 2, 3, 4} {1, 2, 3} 96)\n", "",
       "[1457] Distance(): inconsistent 1st key array dimension [4] and key size [each 96-bit key => 3 integers]"},
      {"print Distance({1, 2, 3} {1, 2} 96)\n", "", "[1458] Distance(): inconsistent 2nd key array dimension [2]"},
      {"print Distance({1, 2, 3} {1, 2, 3} 0)\n", "", "[1469] wrong arguments."},
      {"i_bits = -5\nprint Distance({1, 2, 3} {1, 2, 3} i_bits)\n", "", "[1469] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
}

// Bit sets: |A xor B| / (|A or B| + 5); two empty sets give 0.
TEST_F(DistanceTest, BitSets) {
  const std::vector<std::vector<double>> m = rows("Distance(Parray(logical {\"0101L\" \"0111L\" \"0000L\"}) "
                                                  "Parray(logical {\"0101L\" \"0111L\" \"0000L\"}))");
  ASSERT_EQ(m.size(), 3u);
  EXPECT_FLOAT_EQ(m[0][1], 1.0f / 8);
  EXPECT_FLOAT_EQ(m[0][2], 2.0f / 7);
  EXPECT_FLOAT_EQ(m[1][2], 3.0f / 8);
  EXPECT_EQ(m[2][2], 0);
}

// The kd-tree against brute force: one-point sets, a shared point, an
// empty smaller set, queries on splitting planes (a grid of coincident
// coordinates), and trees of more than 1024 nodes.
TEST(KdTreeTest, AgainstBruteForce) {
  auto brute = [](const std::vector<double>& a, const std::vector<double>& b) {
    double best = 1e300;
    for (size_t i = 0; i < a.size(); i += 3)
      for (size_t j = 0; j < b.size(); j += 3)
        best = std::min(best, std::pow(a[i] - b[j], 2) + std::pow(a[i + 1] - b[j + 1], 2) +
                                  std::pow(a[i + 2] - b[j + 2], 2));
    return std::sqrt(best);
  };
  auto kd = [](const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<const double*> pa, pb;
    for (size_t i = 0; i < a.size(); i += 3) pa.push_back(&a[i]);
    for (size_t i = 0; i < b.size(); i += 3) pb.push_back(&b[i]);
    return kd_find_closest_distance_d(static_cast<int>(pa.size()), pa.data(), static_cast<int>(pb.size()),
                                      pb.data());
  };
  EXPECT_DOUBLE_EQ(kd({0, 0, 0}, {3, 4, 0}), 5);
  EXPECT_DOUBLE_EQ(kd({0, 0, 0, 1, 1, 1}, {5, 5, 5, 1, 1, 1}), 0);
  EXPECT_DOUBLE_EQ(kd({0, 0, 0, 1, 1, 1}, {}), 1.844674352395373e19);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> u(-10, 10);
  std::uniform_int_distribution<int> grid(-3, 3);
  for (int round = 0; round < 20; round++) {
    const int n = round < 10 ? 3000 : 40, m = round % 2 ? 50 : 1;
    std::vector<double> a, b;
    // Half the rounds on an integer grid: coincident coordinates and
    // queries on the splitting planes.
    for (int i = 0; i < 3 * n; i++) a.push_back(round % 4 < 2 ? grid(random) : u(random));
    for (int i = 0; i < 3 * m; i++) b.push_back(round % 4 < 2 ? grid(random) + 0.5 * (i % 2) : u(random) + 20);
    EXPECT_DOUBLE_EQ(kd(a, b), brute(a, b)) << "round " << round;
    EXPECT_DOUBLE_EQ(kd(b, a), brute(a, b)) << "round " << round << " swapped";
  }
  // The float entry.
  const float p[3] = {0, 0, 0}, q[3] = {0, 3, 4};
  const float* pp[1] = {p};
  const float* qq[1] = {q};
  EXPECT_FLOAT_EQ(kd_find_closest_distance_f(1, pp, 1, qq), 5);
}

// ACGTG on TTTTTTACGT: inside the longer sequence at best 4 mismatches;
// with its last residue over the end 1, so dayhoff_di(0.2) = 0.232. Equal
// sequences give 0; a cap of 1 leaves no better placement than the cap.
TEST_F(DistanceTest, NucleotideMismatches) {
  enterHome();
  testshell::writeFile(home + "/nt.fa", ">sa\nACGTG\n>sb\nTTTTTTACGT\n>sc\nACGTG\n>sd\nAC\n");
  run("read sequence \"nt.fa\"\n");
  ASSERT_EQ(reported, "");
  EXPECT_NEAR(real("Distance(sa sb nucleotide)"), 0.232, 5e-4);
  EXPECT_NEAR(real("Distance(sb sa nucleotide 5)"), 0.232, 5e-4);
  EXPECT_DOUBLE_EQ(real("Distance(sa sc nucleotide)"), 0);
  EXPECT_DOUBLE_EQ(real("Distance(sa sc string)"), 0);
  EXPECT_NEAR(real("Distance(sa sd string)"), 0.6, 1e-6);
}

// Arrays of sequences (three haemoglobin chains of emboss-test):
// the matrices of VekSequence::distance with a zero diagonal for the same
// sequence, the residue-pair count distance of the fast form, one sequence
// against the array, and Score's matrix of alignment and self-scores.
class SequenceArrayTest : public DistanceTest {
protected:
  void SetUp() override {
    DistanceTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(access(kSwiss, R_OK), 0) << kSwiss << " is missing: install emboss-test";
    run((std::string("read comp_matrix\nread sequence \"") + kSwiss + "\"\n").c_str());
    int index = variable("P_s", WD_PARRAY);
    S_VAPTAY* p = &sh->vaptay[index];
    p->itemKind = PT_SEQUENCE;
    p->pt = NNEW0(void*, 3);
    p->size = 0;
    for (const char* name : {"HBA_HUMAN", "HBB_HUMAN", "HBB_PANPA"}) {
      int type = 0;
      const S_VASE* v = static_cast<const S_VASE*>(fnimnaValue(name, &type));
      ASSERT_TRUE(v && type == WD_SEQUENCE) << name;
      Sequence* q = new Sequence();
      ASSERT_TRUE(VekSequence::fromVASE(q, v, VekSequence::All)) << name;
      p->pt[p->size++] = q;
      items.push_back(q);
    }
  }
  static constexpr const char* kSwiss = "/usr/share/EMBOSS/test/swiss/seq.dat";
  std::vector<const Sequence*> items;
};

TEST_F(SequenceArrayTest, Matrices) {
  const std::vector<std::vector<double>> m = rows("Distance(P_s)");
  ASSERT_EQ(m.size(), 3u);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(m[i][i], 0);
    for (int j = 0; j < i; j++) {
      EXPECT_EQ(m[i][j], m[j][i]);
      EXPECT_FLOAT_EQ(m[i][j], static_cast<float>(VekSequence::distance(*items[i], *items[j])));
    }
  }
  const std::vector<std::vector<double>> two = rows("Distance(P_s P_s)");
  ASSERT_EQ(two.size(), 3u);
  for (int i = 0; i < 3; i++) EXPECT_EQ(two[i][i], 0) << "the same sequence";
  EXPECT_FLOAT_EQ(two[0][2], static_cast<float>(VekSequence::distance(*items[0], *items[2])));
  const std::vector<double> one = reals("Distance(P_s HBA_HUMAN)");
  ASSERT_EQ(one.size(), 3u);
  EXPECT_DOUBLE_EQ(one[1], VekSequence::distance(*items[1], *items[0]));
  const std::vector<std::vector<double>> fast = rows("Distance(P_s fast)");
  ASSERT_EQ(fast.size(), 3u);
  EXPECT_EQ(fast[1][1], 0);
  EXPECT_GT(fast[1][0], 0);
  EXPECT_EQ(fast[1][0], fast[0][1]);
  const std::vector<std::vector<double>> score = rows("Score(P_s)");
  ASSERT_EQ(score.size(), 3u);
  EXPECT_FLOAT_EQ(score[0][0], static_cast<float>(VekSequence::selfScore(*items[0])));
  EXPECT_FLOAT_EQ(score[2][1], static_cast<float>(VekSequence::halignScore(*items[2], *items[1])));
  EXPECT_EQ(score[1][2], score[2][1]);
}

}  // namespace fdistance_test
