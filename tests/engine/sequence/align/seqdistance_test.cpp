// Tests of the distances: edit distances with and without a caller's work
// matrix and the refusal of oversized ones, the normalised kinds, the
// Dayhoff table's interpolation and inverse, and the distance matrix of
// alignments made through commands.
#include "engine/sequence/align/seqdistance.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sequence/align/allocwatch.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace seqdistance_test {

namespace ev = exprvalues;

TEST(StrDist, EditDistances) {
  int** work = allocMtmp(16, 16);
  ASSERT_NE(work, nullptr);
  struct {
    const char *a, *b;
    int la, lb, want;
  } cases[] = {
      {"flaw", "lawn", -1, -1, 2},    {"kitten", "sitting", -1, -1, 3}, {"same", "same", -1, -1, 0},
      {"", "abc", -1, -1, 3},         {"abc", "", -1, -1, 3},           {"", "", -1, -1, 0},
      {"abcdef", "abd", 3, -1, 1},    {"abcdef", "abcxyz", 3, 3, 0},    {"ab", "ba", -1, -1, 2},
      {"Abc", "abc", -1, -1, 1},      {nullptr, "ab", 5, -1, 2},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(str_dist(t.a, t.b, nullptr, t.la, t.lb), t.want) << t.a << "/" << t.b;
    // The caller's matrix, reused, gives the same.
    EXPECT_EQ(str_dist(t.a, t.b, work, t.la, t.lb), t.want) << t.a << "/" << t.b;
  }
  freeMtmp(work);
}

TEST(StrDist, NormalisedKinds) {
  struct {
    const char *a, *b;
    int kind;
    float want;
  } cases[] = {
      {"flaw", "lawn", 0, 0.5f}, {"flaw", "lawn", 1, 0.5f}, {"flaw", "lawn", 2, 0.5f},
      {"flaw", "lawn", 7, 1},    {"abc", "abcdef", 0, 0},   {"abc", "abcdef", 2, 0.5f},
      {"abcdef", "abxy", 1, 0.5f}, {"abcdef", "abxy", 0, 0.5f}, {"abcdef", "abxy", 2, 4 / 6.f},
      {"", "abc", 0, 1},         {"abc", "", 2, 1},
  };
  for (const auto& t : cases)
    EXPECT_FLOAT_EQ(str_norm_dist(t.a, t.b, nullptr, -1, -1, t.kind), t.want) << t.a << "/" << t.b << " " << t.kind;
}

class WorkMatrixTest : public testscript::ScriptTest {};

// An edit distance whose matrix passes the cell limit fails like an
// exhausted heap, before anything of that size is asked for.
TEST_F(WorkMatrixTest, OversizedMatrixIsRefused) {
  std::string a(10000, 'a'), b(10000, 'b');
  allocwatch::reset();
  testing::internal::CaptureStderr();
  EXPECT_EQ(str_dist(a.c_str(), b.c_str(), nullptr, -1, -1), -1);
  EXPECT_FLOAT_EQ(str_norm_dist(a.c_str(), b.c_str(), nullptr, -1, -1, 0), -1);
  std::string reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(reported.find("[3209] could not allocate 382 Mb for new matrix<10001*10001>"), std::string::npos)
      << reported;
  EXPECT_EQ(sh->noMemory, 1);
  EXPECT_LT(allocwatch::largest(), 1000000u);
  // Within the limit it works and clears the flag.
  EXPECT_EQ(str_dist(a.c_str(), b.c_str(), nullptr, 3000, 2000), 3000);
  EXPECT_EQ(sh->noMemory, 0);
  EXPECT_EQ(allocMtmp(0, 4), nullptr);
  EXPECT_EQ(allocMtmp(4, -1), nullptr);
}

TEST(Dayhoff, TableInterpolationAndEnds) {
  struct {
    float p, want;
  } cases[] = {
      {0, 0},          {-0.3f, 0},     {0.01f, 0.011f}, {0.5f, 0.798f}, {0.505f, 0.812f},
      {0.995f, 9.7585f}, {0.999f, 9.9517f}, {1, 10},     {1.7f, 10},     {0.2f, 0.232f},
  };
  for (const auto& t : cases) EXPECT_NEAR(dayhoff_di(t.p), t.want, 1e-4) << t.p;
}

TEST(Dayhoff, InverseAndRoundTrips) {
  struct {
    float d, want;
  } cases[] = {
      {0, 0}, {-1, 0}, {0.798f, 0.5f}, {0.812f, 0.505f}, {10, 1}, {12, 0.99f + 2.483f / 0.483f * 0.01f},
  };
  for (const auto& t : cases) EXPECT_NEAR(dayhoff_di_inv(t.d), t.want, 1e-4) << t.d;
  for (int i = 0; i <= 200; i++) {
    float p = i * 0.005f;
    EXPECT_NEAR(dayhoff_di_inv(dayhoff_di(p)), p, 1e-4) << p;
  }
  for (float d = 0.01f; d < 10; d += 0.37f) EXPECT_NEAR(dayhoff_di(dayhoff_di_inv(d)), d, 1e-4) << d;
}

class DistanceMatrixTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  void TearDown() override {
    ev::freeSequenceTexts();
    ScriptTest::TearDown();
  }
  const S_VAAL* alignment(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_ALIGNMENT ? static_cast<const S_VAAL*>(v) : nullptr;
  }
};

// Columns of an alignment taken by command get the Dayhoff distances of
// the members' identities over the shorter member's residues.
TEST_F(DistanceMatrixTest, DayhoffDistancesOfColumnsTakenByCommand) {
  S_VASE* a = ev::sequence("a", "ACDEFGHI");
  S_VASE* b = ev::sequence("b", "ACDEFGHI");
  S_VASE* c = ev::sequence("c", "KLMNPQRS");
  S_VASE* d = ev::sequence("d", "ACWW");
  ev::alignment("L", {a, b, c, d},
                {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, -1, -1, -1, -1}});
  run("x = L[1:8]\ny = L[3:8]\n");
  EXPECT_EQ(reported, "");
  const S_VAAL* x = alignment("x");
  ASSERT_TRUE(x && x->m1);
  struct {
    int i, k;
    float want;
  } cases[] = {
      {0, 1, 0},        // identical
      {0, 2, 10},       // no equal residue
      {0, 3, 0.798f},   // 2 of d's 4 residues: half differ
      {3, 3, 0},
      {2, 3, 10},
  };
  for (const auto& t : cases) {
    EXPECT_NEAR(x->m1[t.i][t.k], t.want, 1e-4) << t.i << "," << t.k;
    EXPECT_FLOAT_EQ(x->m1[t.i][t.k], x->m1[t.k][t.i]);
  }
  // Columns 3 to 8: d keeps two residues (W W), none equal to a's: 10;
  // a and b stay identical.
  const S_VAAL* y = alignment("y");
  ASSERT_TRUE(y && y->m1);
  EXPECT_NEAR(y->m1[0][3], 10, 1e-4);
  EXPECT_NEAR(y->m1[0][1], 0, 1e-4);
}

TEST_F(DistanceMatrixTest, MatrixMadeWhenMissingAndGroupsLeftAlone) {
  S_VASE* a = ev::sequence("a", "MKV");
  S_VASE* b = ev::sequence("b", "MKI");
  S_VAAL* al = ev::alignment("al", {a, b}, {{0, 1, 2}, {0, 1, 2}});
  ASSERT_EQ(al->m1, nullptr);
  ASSERT_EQ(al2WLdimt(al), 1);
  ASSERT_NE(al->m1, nullptr);
  // 2 of 3 equal: a third differs, between table entries 33 and 34.
  EXPECT_NEAR(al->m1[0][1], dayhoff_di(1 - 2 / 3.f), 1e-6);
  EXPECT_GT(al->m1[0][1], 0.432f);
  EXPECT_LT(al->m1[0][1], 0.449f);
  // A member with no residue counts 1: no equal column, distance 10.
  al->al[1][0] = al->al[1][1] = al->al[1][2] = -1;
  float** kept = al->m1;
  ASSERT_EQ(al2WLdimt(al), 1);
  EXPECT_EQ(al->m1, kept);
  EXPECT_FLOAT_EQ(al->m1[0][1], 10);
  EXPECT_FLOAT_EQ(al->m1[1][1], 0);
  S_VAAL* g = ev::alignment("g", {a, b}, {{0}, {0}});
  free_mt(g->al);
  g->al = nullptr;
  EXPECT_EQ(al2WLdimt(g), 1);
  EXPECT_EQ(g->m1, nullptr);
}

}  // namespace seqdistance_test
