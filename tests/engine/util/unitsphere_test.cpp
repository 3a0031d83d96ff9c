// Tests of the unit-sphere point sets: set sizes, points on the sphere from
// pole to pole, the octant runs with their ranks, the nearest-neighbour
// chain inside each run (against a plain scan of every step), the comparison
// and a failed allocation.
#include "engine/util/unitsphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace unitsphere_test {

const int kSetSizes[UNGB_SETS] = {90, 145, 234, 378, 611, 988, 1598, 2585};

class UnitSphereTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(createShell(), 1); }
  void TearDown() override {
    vkAllocFailAfter(0);
    deleteShell();
  }
  static int setSize(int i) {
    return (int)(sh->unitSphereSet[i + 1] - sh->unitSphereSet[i]) / 4;
  }
};

int octantOf(const float* p) { return (p[0] > 0) + 2 * (p[1] > 0) + 4 * (p[2] > 0); }

TEST_F(UnitSphereTest, SetsHaveTheirSizesInOneBlock) {
  ASSERT_EQ(mkungb(), 1);
  EXPECT_EQ(sh->unitSphereSet[0], sh->unitSphere);
  int total = 0;
  for (int i = 0; i < UNGB_SETS; i++) {
    EXPECT_EQ(setSize(i), kSetSizes[i]) << "set " << i;
    total += setSize(i);
  }
  EXPECT_EQ(total, UNGB_POINTS);
  EXPECT_EQ(sh->unitSphereSet[UNGB_SETS], sh->unitSphere + UNGB_FLOATS);
}

TEST_F(UnitSphereTest, PointsRunFromSouthToNorthPoleOnTheSphere) {
  ASSERT_EQ(mkungb(), 1);
  const float* first = sh->unitSphereSet[0];
  const float* last = sh->unitSphereSet[1] - 4;
  EXPECT_FLOAT_EQ(first[2], -1.0f);
  EXPECT_FLOAT_EQ(last[2], 1.0f);
  for (const float* p = sh->unitSphere; p < sh->unitSphereSet[UNGB_SETS]; p += 4) {
    double r = sqrt((double)p[0] * p[0] + (double)p[1] * p[1] + (double)p[2] * p[2]);
    ASSERT_NEAR(r, 1.0, 1e-6);
  }
  // The spiral steps by 55 modulo 89 from point 0 on: point 1 is at
  // c = 110 - 89 = 21.
  const float* p1 = first + 4;
  double phi = 2.0 * M_PI * 21 / 89;
  double z = 2.0 / 89 - 1.0, r = sqrt(1 - z * z);
  EXPECT_NEAR(p1[0], r * cos(phi), 1e-6);
  EXPECT_NEAR(p1[1], r * sin(phi), 1e-6);
  EXPECT_NEAR(p1[2], z, 1e-6);
}

// After soptgb every set is eight runs in octant order, and inside each run
// the ranks are 8, 9, 10, ...
TEST_F(UnitSphereTest, SortedSetsAreOctantRunsWithRanks) {
  ASSERT_EQ(mkungb(), 1);
  soptgb();
  for (int i = 0; i < UNGB_SETS; i++) {
    int runs = 0, previousOctant = -1, expectedRank = 0;
    for (const float* p = sh->unitSphereSet[i]; p < sh->unitSphereSet[i + 1]; p += 4) {
      int k = octantOf(p);
      if (k != previousOctant) {
        ASSERT_GT(k, previousOctant) << "set " << i;
        previousOctant = k;
        expectedRank = 8;
        runs++;
      }
      ASSERT_EQ(p[3], (float)expectedRank) << "set " << i;
      expectedRank++;
    }
    EXPECT_EQ(runs, 8) << "set " << i;
  }
}

// Each run starts at the point nearest its corner (biased) and goes on to
// the nearest unvisited point.
TEST_F(UnitSphereTest, RunsFollowTheNearestNeighbourChain) {
  ASSERT_EQ(mkungb(), 1);
  soptgb();
  for (int i = 0; i < UNGB_SETS; i++) {
    const float* begin = sh->unitSphereSet[i];
    const float* end = sh->unitSphereSet[i + 1];
    for (const float* run = begin; run < end;) {
      int k = octantOf(run);
      const float* runEnd = run;
      while (runEnd < end && octantOf(runEnd) == k) runEnd += 4;
      double s3 = 1.7320508;
      double d[3] = {((k & 1) ? 1 : -1) / s3, ((k & 2) ? 1 : -1) / s3,
                     ((k & 4) ? 1 : -1) / s3};
      double q[3] = {d[0], d[1], d[2]};
      for (const float* p = run; p < runEnd; p += 4) {
        auto score = [&](const float* t) {
          return (float)(t[0] * (t[0] - q[0] - d[0] / 2) + t[1] * (t[1] - q[1] - d[1] / 2) +
                         t[2] * (t[2] - q[2] - d[2] / 2));
        };
        float chosen = score(p);
        for (const float* t = p + 4; t < runEnd; t += 4)
          ASSERT_LE(chosen, score(t)) << "set " << i << " octant " << k;
        q[0] = p[0];
        q[1] = p[1];
        q[2] = p[2];
      }
      run = runEnd;
    }
  }
}

// The chain of every run, ties included, is the one a plain scan of all
// unranked points finds at every step (the first of equal scores wins).
void plainChain(float* p, int n, int k) {
  double s3 = 1.7320508;
  double dx = ((k & 1) ? 1 : -1) / s3, dy = ((k & 2) ? 1 : -1) / s3, dz = ((k & 4) ? 1 : -1) / s3;
  double qx = dx, qy = dy, qz = dz;
  for (int rank = 8; rank < 8 + n; rank++) {
    float* best = nullptr;
    float bestScore = 0;
    for (float* t = p; t < p + 4 * n; t += 4) {
      if (t[3] != (float)k) continue;
      double x = t[0], y = t[1], z = t[2];
      float score = (float)(x * (x - qx - dx / 2) + y * (y - qy - dy / 2) + z * (z - qz - dz / 2));
      if (!best || score < bestScore) {
        best = t;
        bestScore = score;
      }
    }
    best[3] = (float)rank;
    qx = best[0];
    qy = best[1];
    qz = best[2];
  }
  qsort(p, n, 4 * sizeof(float), cmptgb);
}

TEST_F(UnitSphereTest, SortedSetsMatchAPlainScanAtEveryStep) {
  ASSERT_EQ(mkungb(), 1);
  std::vector<float> expected(sh->unitSphere, sh->unitSphere + UNGB_FLOATS);
  for (int i = 0; i < UNGB_SETS; i++) {
    float* begin = expected.data() + (sh->unitSphereSet[i] - sh->unitSphere);
    float* end = expected.data() + (sh->unitSphereSet[i + 1] - sh->unitSphere);
    for (float* t = begin; t < end; t += 4) t[3] = (float)octantOf(t);
    qsort(begin, (end - begin) / 4, 4 * sizeof(float), cmptgb);
    for (float* run = begin; run < end;) {
      float* runEnd = run;
      while (runEnd < end && runEnd[3] == run[3]) runEnd += 4;
      plainChain(run, (int)((runEnd - run) / 4), (int)run[3]);
      run = runEnd;
    }
  }
  soptgb();
  ASSERT_EQ(memcmp(sh->unitSphere, expected.data(), UNGB_FLOATS * sizeof(float)), 0);
}

TEST_F(UnitSphereTest, CompareByFourthValue) {
  struct Case {
    float wa, wb;
    int result;
  } cases[] = {{3, 5, -1}, {5, 3, 1}, {4, 4, 0}, {8, 9.5f, -1}};
  for (const Case& c : cases) {
    float a[4] = {0, 0, 0, c.wa}, b[4] = {9, 9, 9, c.wb};
    EXPECT_EQ(cmptgb(a, b), c.result) << c.wa << " vs " << c.wb;
  }
}

TEST_F(UnitSphereTest, RebuildingReplacesTheBlock) {
  ASSERT_EQ(mkungb(), 1);
  soptgb();
  std::vector<float> sorted(sh->unitSphere, sh->unitSphere + UNGB_FLOATS);
  ASSERT_EQ(mkungb(), 1);
  soptgb();
  EXPECT_EQ(std::vector<float>(sh->unitSphere, sh->unitSphere + UNGB_FLOATS), sorted);
}

TEST_F(UnitSphereTest, FailedAllocationLeavesNoSets) {
  ASSERT_EQ(mkungb(), 1);
  vkAllocFailAfter(1);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(mkungb(), 0);
  std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("NNEW(float,26516)"), std::string::npos) << out;
  EXPECT_EQ(sh->noMemory, 1);
  EXPECT_EQ(sh->unitSphere, nullptr);
  EXPECT_EQ(sh->unitSphereSet[0], nullptr);
  soptgb();  // nothing to sort, no crash
}

}  // namespace unitsphere_test
