// The pure steps of the shadowed frame: the light view's rotation and depth
// compression (also for the light straight from behind), depths turned
// into d, crease weights on small maps, and the mesh that breaks at jumps
// of 7 or more.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/render/shadows.h"

namespace shadows_test {

const double kP[16] = {0.4, 0, 0, 0, 0, 0.4 * 4 / 3, 0, 0, 0, 0, 0.4, 0, 0, 0, 0, 1};

TEST(ShadowView, TurnsTheLightIntoTheViewingAxis) {
  struct Case {
    double light[3];
    double tolerance;  // how far the light may be moved off its direction
  } cases[] = {
      {{-1, -2, 2}, 1e-7}, {{0, 0, 1}, 0},    {{3, 0, 0}, 1e-7},     {{0.5, 0, 1}, 1e-7},
      {{0, 0, -1}, 2e-3},  {{0, 0, -5}, 2e-3}, {{1e-5, 0, -1}, 2e-3}, {{0, 3e-4, -1}, 2e-3},
      {{0.01, 0.01, -1}, 1e-7},
  };
  for (const Case& c : cases) {
    GF_SHADOW_VIEW v;
    ASSERT_TRUE(gfShadowView(c.light, kP, &v)) << c.light[0] << "," << c.light[1] << "," << c.light[2];
    const double n = std::sqrt(c.light[0] * c.light[0] + c.light[1] * c.light[1] + c.light[2] * c.light[2]);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(v.L[i], c.light[i] / n, c.tolerance + 1e-7) << "light element " << i;
    for (int r = 0; r < 3; r++) {
      // R L is the viewing axis; R is a rotation (orthonormal rows).
      double RL = 0;
      for (int k = 0; k < 3; k++) RL += v.R[3 * r + k] * v.L[k];
      EXPECT_NEAR(RL, r == 2 ? 1 : 0, 1e-9) << "row " << r << " light z " << c.light[2];
      for (int s = 0; s < 3; s++) {
        double dot = 0;
        for (int k = 0; k < 3; k++) dot += v.R[3 * r + k] * v.R[3 * s + k];
        EXPECT_NEAR(dot, r == s ? 1 : 0, 1e-9) << "rows " << r << "," << s << " light z " << c.light[2];
      }
    }
    const double* R = v.R;
    const double det = R[0] * (R[4] * R[8] - R[5] * R[7]) - R[1] * (R[3] * R[8] - R[5] * R[6]) +
                       R[2] * (R[3] * R[7] - R[4] * R[6]);
    EXPECT_NEAR(det, 1, 1e-9);
  }
}

TEST(ShadowView, DepthCompressionFollowsTheProjection) {
  struct Case {
    double p0, p5, p10, C;
  } cases[] = {
      {0.4, 0.4 * 4 / 3, 0.4, 0.67},  // ratio above 1
      {0.5, 0.5, 0.5, 0.67},          // exactly 1
      {0.5, 0.25, 1, 0.335},          // the larger of P[0], P[5] over P[10]
      {0.1, 0.3, 1, 0.201},
  };
  const double light[3] = {0, 0, 1};
  for (const Case& c : cases) {
    double P[16] = {c.p0, 0, 0, 0, 0, c.p5, 0, 0, 0, 0, c.p10, 0, 0, 0, 0, 1};
    GF_SHADOW_VIEW v;
    ASSERT_TRUE(gfShadowView(light, P, &v));
    EXPECT_NEAR(v.C, c.C, 1e-12) << c.p0 << " " << c.p5 << " " << c.p10;
  }
  GF_SHADOW_VIEW v;
  const double none[3] = {0, 0, 0};
  EXPECT_FALSE(gfShadowView(none, kP, &v));
  const double nan[3] = {NAN, 0, 1};
  EXPECT_FALSE(gfShadowView(nan, kP, &v));
  double flat[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.4, 0, 0, 0, 0, 1};
  EXPECT_FALSE(gfShadowView(light, flat, &v));
}

TEST(ShadowDepths, CoveredPixelsBecomeNegative) {
  std::vector<float> depth = {1, 0.5f, 0, 0.999f};
  gfShadowDepths(depth.data(), depth.size(), 400);
  EXPECT_EQ(depth[0], 0);  // cleared: not covered
  EXPECT_FLOAT_EQ(depth[1], -200);
  EXPECT_FLOAT_EQ(depth[2], -400);
  EXPECT_NEAR(depth[3], -0.4, 1e-4);
}

// The weight a^2 / (a^2 + 1) of a mean clamped difference m, a = m - 1.5.
double weightOf(double m) {
  const double a = m - 1.5;
  return a * a / (a * a + 1);
}

TEST(ShadowCreases, WeightsOfSmallMaps) {
  const int W = 5, H = 5;
  struct Case {
    const char* what;
    std::vector<float> d;  // row 0 first
    double centre;         // the weight of pixel (2, 2)
  } cases[] = {
      {"flat",
       {-9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9, -9},
       0},
      {"slope 1 a pixel stays below the lower clamp",
       {-9, -8, -7, -6, -5, -9, -8, -7, -6, -5, -9, -8, -7, -6, -5, -9, -8, -7, -6, -5, -9, -8, -7, -6, -5},
       0},
      {"slope 3 across, flat down",
       {-20, -17, -14, -11, -8, -20, -17, -14, -11, -8, -20, -17, -14, -11, -8, -20, -17, -14, -11, -8,
        -20, -17, -14, -11, -8},
       weightOf((3 + 3 + 1.5 + 1.5) / 4)},
      {"a jump of 50 on one side counts as 7",
       {-9, -9, -9, -59, -59, -9, -9, -9, -59, -59, -9, -9, -9, -59, -59, -9, -9, -9, -59, -59, -9, -9, -9, -59,
        -59},
       weightOf((7 + 1.5 + 1.5 + 1.5) / 4)},
      {"uncovered neighbours do not count",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -9, -13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       weightOf(4)},
      {"no covered neighbour",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       0},
  };
  for (const Case& c : cases) {
    std::vector<float> w(W * H, -1);
    gfShadowCreases(c.d.data(), w.data(), W, H);
    EXPECT_NEAR(w[2 * W + 2], c.centre, 1e-6) << c.what;
    for (int i = 0; i < W * H; i++) {
      const int r = i / W, col = i % W;
      if (r == 0 || r == H - 1 || col == 0 || col == W - 1 || !(c.d[i] < 0)) {
        EXPECT_EQ(w[i], 0) << c.what << ": border or uncovered pixel " << col << "," << r;
      }
      EXPECT_TRUE(w[i] >= 0 && w[i] < 1) << c.what << ": pixel " << col << "," << r;
    }
  }
}

TEST(ShadowMesh, BreaksAtJumpsOfSevenOrMore) {
  struct Case {
    float a, b;
    bool linked;
  } cases[] = {
      {-10, -16.9f, true}, {-10, -17, false}, {-10, -3, false}, {-10, -3.01f, true},
      {-10, 0, false},     {0, -1, false},    {0, 0, false},    {-0.5f, -0.5f, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gfShadowLinked(c.a, c.b), c.linked) << c.a << " " << c.b;
    // The same pair as a 2 x 2 map: one segment to the right from (0, 0)
    // when linked; the second row is uncovered.
    const float d[4] = {c.a, c.b, 0, 0};
    unsigned pairs[16];
    ASSERT_EQ(gfShadowMesh(d, 2, 2, pairs), c.linked ? 1u : 0u) << c.a << " " << c.b;
    if (c.linked) {
      EXPECT_EQ(pairs[0], 0u);
      EXPECT_EQ(pairs[1], 1u);
    }
  }
}

TEST(ShadowMesh, JoinsEachPixelToItsNextRowAndColumn) {
  // 3 x 3, all covered and flat but one cliff between columns 1 and 2 of
  // row 0: segments from the pixels of rows 0..1, columns 0..1 only.
  const float d[9] = {-5, -5, -20, -5, -5, -5, -5, -5, -5};
  unsigned pairs[4 * 4];
  const size_t n = gfShadowMesh(d, 3, 3, pairs);
  std::vector<std::pair<unsigned, unsigned>> got;
  for (size_t i = 0; i < n; i++) got.emplace_back(pairs[2 * i], pairs[2 * i + 1]);
  const std::vector<std::pair<unsigned, unsigned>> want = {{0, 3}, {0, 1}, {1, 4}, {3, 6}, {3, 4}, {4, 7}, {4, 5}};
  EXPECT_EQ(got, want);
}

}  // namespace shadows_test
