// Tests of the natural spline, the fast arctangent and the map-grid
// conversions: known second derivatives and values, coincident knots, the
// arctangent's error bound over a grid, and grid points that go to
// Cartesian coordinates and back for orthogonal and skewed cells.
#include "engine/util/splinegrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/engine/testshell.h"
#include "tests/engine/util/testerrors.h"

namespace splinegrid_test {

TEST(Spline, ThroughThreePoints) {
  const float x[3] = {0, 1, 2}, y[3] = {0, 1, 0};
  float y2[3] = {9, 9, 9}, u[3];
  spline(x, y, 3, y2, u);
  EXPECT_FLOAT_EQ(y2[0], 0);
  EXPECT_FLOAT_EQ(y2[1], -3);
  EXPECT_FLOAT_EQ(y2[2], 0);
  struct {
    double t;
    float value;
  } cases[] = {{0.5, 0.6875f}, {1.5, 0.6875f}, {0, 0}, {1, 1}, {2, 0}};
  for (const auto& c : cases) {
    float v = -1;
    splint(x, y, y2, 3, c.t, &v);
    EXPECT_FLOAT_EQ(v, c.value) << c.t;
  }
}

TEST(Spline, EqualKnotsGiveTheLowerValue) {
  const float x[3] = {0, 1, 1}, y[3] = {0, 5, 7}, y2[3] = {0, 0, 0};
  for (double t : {1.0, 3.0}) {
    float v = -1;
    splint(x, y, y2, 3, t, &v);
    EXPECT_FLOAT_EQ(v, 5) << t;
  }
}

TEST(Atan2my, StaysWithinItsBound) {
  double worst = 0;
  for (int i = 0; i <= 200; i++)
    for (int j = 0; j <= 200; j++) {
      if (!i && !j) continue;
      double a = i * 0.05, b = j * 0.05;
      worst = std::fmax(worst, std::fabs(atan2my(a, b) - std::atan2(a, b)));
    }
  EXPECT_LT(worst, 0.004);
  EXPECT_GT(worst, 0.003);  // a polynomial, not the library function
  EXPECT_NEAR(atan2my(1, 1), M_PI / 4, 0.004);
  EXPECT_EQ(atan2my(0, 1), 0);
  EXPECT_DOUBLE_EQ(atan2my(1, 0), M_PI / 2);
  EXPECT_EQ(atan2my(0, 0), 0);
}

// A map header with start indices, axis codes, the skew flag and the
// grid-to-Cartesian matrix (the rest zero).
struct Header {
  int32_t w[64] = {};
  Header(int o1, int o2, int o3, int k1, int k2, int k3, bool skewed, const float* m) {
    w[MAPW_NCSTART] = o1;
    w[MAPW_NCSTART + 1] = o2;
    w[MAPW_NCSTART + 2] = o3;
    w[MAPW_MAPC] = k1;
    w[MAPW_MAPC + 1] = k2;
    w[MAPW_MAPC + 2] = k3;
    w[MAPW_SKEWED] = skewed;
    std::memcpy(&w[MAPW_SKWMAT], m, 9 * sizeof(float));
  }
};

// The cell matrix of a cell and grid as the map code makes it.
void cellMatrix(double a, double b, double c, double al, double be, double ga, int nx, int ny, int nz,
                float* m) {
  double v = std::sqrt(1 - std::cos(al) * std::cos(al) - std::cos(be) * std::cos(be) -
                       std::cos(ga) * std::cos(ga) + 2 * std::cos(al) * std::cos(be) * std::cos(ga));
  const float values[9] = {static_cast<float>(a / nx), static_cast<float>(b / ny * std::cos(ga)),
                           static_cast<float>(c / nz * std::cos(be)), 0,
                           static_cast<float>(b / ny * std::sin(ga)),
                           static_cast<float>(c / nz * (std::cos(al) - std::cos(ga) * std::cos(be)) / std::sin(ga)),
                           0, 0, static_cast<float>(c / nz * v / std::sin(ga))};
  std::memcpy(m, values, sizeof values);
}

TEST(GridConversion, DiagonalCell) {
  const float half[9] = {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f};
  Header h(0, 0, 0, 1, 2, 3, false, half);
  double p[3];
  ASSERT_EQ(grtoco(h.w, p, 2, 4, 6), 1);
  EXPECT_EQ((std::vector<double>{p[0], p[1], p[2]}), (std::vector<double>{3, 2, 1}));
  // Half-way between planes: mode 1 takes the lower index, 2 the upper,
  // others truncate towards zero.
  const double mid[3] = {1.25, -1.25, 0.75};
  struct {
    int mode;
    int index[3];
  } cases[] = {{1, {2, -3, 1}}, {2, {3, -2, 2}}, {0, {2, -2, 1}}};
  for (const auto& c : cases) {
    int idx[3] = {99, 99, 99};
    ASSERT_EQ(cotogr(h.w, mid, idx, c.mode), 1);
    EXPECT_EQ((std::vector<int>{idx[0], idx[1], idx[2]}), (std::vector<int>(c.index, c.index + 3))) << c.mode;
  }
}

TEST(GridConversion, RoundTrips) {
  struct Case {
    double cell[6];
    int origin[3], axes[3];
    bool skewed;
  } cases[] = {
      {{40, 50, 60, 90, 90, 90}, {-3, 5, 2}, {1, 2, 3}, false},
      {{40, 50, 60, 90, 90, 90}, {4, -7, 1}, {3, 1, 2}, false},
      {{40, 50, 60, 90, 105, 90}, {-3, 5, 2}, {1, 2, 3}, true},  // monoclinic
      {{52, 61, 47, 72, 81, 112}, {2, -1, 9}, {2, 3, 1}, true},  // triclinic
  };
  for (const Case& c : cases) {
    float m[9];
    const double r = M_PI / 180;
    cellMatrix(c.cell[0], c.cell[1], c.cell[2], c.cell[3] * r, c.cell[4] * r, c.cell[5] * r, 40, 50, 60, m);
    Header h(c.origin[0], c.origin[1], c.origin[2], c.axes[0], c.axes[1], c.axes[2], c.skewed, m);
    for (int s = 0; s < 6; s++)
      for (int row = 0; row < 5; row++)
        for (int col = 0; col < 4; col++) {
          // A point just inside the cell past the grid point: rounding
          // down gives the grid point back.
          double q[3];
          ASSERT_EQ(grtoco(h.w, q, s + 0.01, row * 3 + 0.01, col * 7 + 0.01), 1);
          int idx[3];
          ASSERT_EQ(cotogr(h.w, q, idx, 1), 1);
          // The index of the axis that runs along Cartesian axis k is idx[k-1].
          EXPECT_EQ(idx[c.axes[2] - 1], s) << c.cell[5];
          EXPECT_EQ(idx[c.axes[1] - 1], row * 3) << c.cell[5];
          EXPECT_EQ(idx[c.axes[0] - 1], col * 7) << c.cell[5];
        }
  }
}

class GridMessages : public testshell::ShellTest {};

TEST_F(GridMessages, BadAxisCodes) {
  const float one[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  Header h(0, 0, 0, 1, 2, 4, false, one);
  gErrors.clear();
  double p[3];
  testing::internal::CaptureStderr();
  EXPECT_EQ(grtoco(h.w, p, 1, 1, 1), 0);
  std::string e = testing::internal::GetCapturedStderr() + gErrors;
  EXPECT_NE(e.find(" assertion failed. index beyond range 3 1 0"), std::string::npos) << e;
  // The most negative axis word is told as it is, without overflow.
  Header m(0, 0, 0, INT_MIN, 2, 3, false, one);
  gErrors.clear();
  testing::internal::CaptureStderr();
  EXPECT_EQ(grtoco(m.w, p, 1, 1, 1), 0);
  e = testing::internal::GetCapturedStderr() + gErrors;
  EXPECT_NE(e.find(" assertion failed. index beyond range 2 1 -2147483649"), std::string::npos) << e;
  int idx[3];
  EXPECT_EQ(cotogr(h.w, p, idx, 1), 0);
  const float flat[9] = {1, 0, 0, 0, 0, 0, 0, 0, 1};
  Header f(0, 0, 0, 1, 2, 3, false, flat);
  EXPECT_EQ(cotogr(f.w, p, idx, 1), 0);
}

}  // namespace splinegrid_test
