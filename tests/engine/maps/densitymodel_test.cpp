// The atomic density model: the exponent table against exp, the profile
// of every element row (height at the centre, the cut-off radius, nothing
// beyond the cut-off), the cut-off corrections, and the image walk visiting
// every (image, point) pair within reach exactly once in several groups.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/maps/densitymodel.h"
#include "engine/maps/densitywalk.h"
#include "engine/maps/spacegroups.h"
#include "engine/objects/model/objtree.h"
#include "tests/engine/testscript.h"

namespace densitymodel_test {

class DensityModelTest : public testscript::ScriptTest {
protected:
  void setReal(const char* name, double value) { setSettingReal(name, value); }
  double real(const char* name) { return settingReal(name, -999); }
};

// Element rows as the model holds them: widths b1, b2, heights a1, a2, Z.
struct Element {
  const char* code;
  double b1, b2, a1, a2, z;
};
const Element elements[DENS_ROWS] = {
    {"h", 34.13, 8.9, 0.49, 0.51, 1},     {"o", 20.04, 3.12, 3.29, 4.7, 8},     {"c", 29.91, 2.87, 3.01, 2.97, 6},
    {"n", 25.04, 3.41, 3.05, 3.94, 7},    {"s", 33.04, 1.82, 5.64, 10.31, 16},  {"Fe", 9.04, 0.57, 11.66, 12.31, 24},
    {"Cu", 11.28, 1.74, 6.59, 20.41, 27}, {"Zn", 11.71, 1.82, 5.78, 22.22, 28}, {"Ba", 21.71, 1.41, 12.14, 41.84, 54}};

double density(const S_DPROF& p, double r2) {
  double E[2];
  densityTerms(p, r2, E, nullptr);
  return p.A[0] * E[0] + p.A[1] * E[1];
}

TEST_F(DensityModelTest, ExponentTableInterpolatesExp) {
  initTableExp();
  for (double t : {0.0, 0.4, 1.0, 511.7, 1024.0, 4000.25, 8191.9}) {
    const int i = static_cast<int>(t);
    EXPECT_NEAR(densTex[i] - t * densVex[i], std::exp(-t / 1024), 2e-7 * std::exp(-t / 1024)) << t;
  }
}

// Per element with B 20 and the default cut-off: the height at the centre
// is q (a1 w1^1.5 + a2 w2^1.5), the radius R solves sqrt(d) exp(-d) = 1/l
// for the wider Gaussian's exponent d = k1 R^2, the density between the
// table nodes follows the two Gaussians, and nothing reaches beyond rho1.
TEST_F(DensityModelTest, ProfilePerElement) {
  initTableExp();
  for (int row = 0; row < DENS_ROWS; row++) {
    const Element& e = elements[row];
    for (double occ : {1.0, 0.5, 0.0}) {
      const double B = 20, q = occ > 0 ? occ : 1;
      setReal("densityCutoff", 0.1);
      double R = 0;
      const std::string errors = testshell::errorsOf([&] { R = densityRadius(row, B); });
      // Reported once: the limit stays cached while the cut-off seen is 0.1.
      EXPECT_EQ(errors.find("[3031]") != std::string::npos, (row == 7 || row == 8) && occ == 1.0)
          << e.code << ": " << errors;
      S_DPROF p;
      densityProfile(row, B, occ, R, &p);
      const double w1 = 4 * M_PI / (e.b1 + B), w2 = 4 * M_PI / (e.b2 + B);
      const double centre = q * (e.a1 * std::pow(w1, 1.5) + e.a2 * std::pow(w2, 1.5));
      EXPECT_NEAR(density(p, 0), centre, 1e-9 * centre) << e.code << " occ " << occ;
      // Zn and Ba cannot resolve 0.1: their limit follows l = 4 ([3031]).
      const double d = M_PI * w1 * R * R, l0 = 1.128 * e.a1 / (0.1 * e.z), l = l0 < 2.7 ? 4 : l0;
      EXPECT_NEAR(std::sqrt(d) * std::exp(-d) * l, 1, 2e-3) << e.code;
      // At R the wider Gaussian is on its parabola (t = T - 1024) unless its
      // cut-off is the cap of 10 units of exponent.
      const double r2 = R * R;
      double E[2];
      densityTerms(p, r2, E, nullptr);
      const double T = 1024 * std::fmin(d + 1, 10), t = 1024 * d;
      const double at = t < T - 2048 ? std::exp(-d) : std::exp(-(T - 2048) / 1024) * (t - T) * (t - T) / 4194304;
      EXPECT_NEAR(E[0], at, 1e-6 * at) << e.code;
      if (r2 < p.rho2[1] && 1024 * p.k[1] * r2 < p.T[1] - 2048) {
        EXPECT_NEAR(E[1], std::exp(-p.k[1] * r2), 1e-7);
      }
      EXPECT_LE(E[1], std::exp(-p.k[1] * r2) * 1.0001) << e.code;
      EXPECT_DOUBLE_EQ(p.reach * p.reach, p.rho2[0]);
      EXPECT_LE(p.rho2[1], p.rho2[0]);
      EXPECT_EQ(density(p, p.rho2[0]), 0) << e.code;
      EXPECT_EQ(density(p, p.rho2[0] * 1.5 + 1), 0) << e.code;
      // The parabola meets the table and falls to 0 at the cut-off.
      for (int i = 0; i < 2; i++) {
        const double tm = p.T[i] - 2048, r2m = tm / (1024 * p.k[i]);
        if (tm <= 1) continue;
        double below[2], above[2];
        densityTerms(p, r2m * (1 - 1e-9), below, nullptr);
        densityTerms(p, r2m * (1 + 1e-9), above, nullptr);
        EXPECT_NEAR(below[i], above[i], 1e-6 * below[i]) << e.code << " gaussian " << i;
        double edge[2];
        densityTerms(p, p.rho2[i] * (1 - 1e-12), edge, nullptr);
        EXPECT_NEAR(edge[i], 0, 1e-9) << e.code;
      }
    }
  }
  setReal("densityCutoff", 0.1);
}

// B factors at or below -b_i (read from a file) give finite densities:
// the Gaussians without a positive width have no height and no reach.
TEST_F(DensityModelTest, WidthsNotPositive) {
  initTableExp();
  const struct {
    int row;
    double B;
    bool any;  // the wider Gaussian still has a width
  } cases[] = {{5, -0.57, true}, {5, -3, true}, {5, -9.04, false}, {DENS_ROW_C, -40, false}};
  for (const auto& c : cases) {
    S_DPROF p;
    densityProfile(c.row, c.B, 1, densityRadius(c.row, c.B), &p);
    for (double r2 : {0.0, 0.01, 0.5, 2.0, 10.0}) EXPECT_TRUE(std::isfinite(density(p, r2))) << c.row << " " << c.B;
    EXPECT_EQ(p.A[1], 0) << c.B;
    EXPECT_EQ(p.reach > 0, c.any) << c.B;
    if (c.any) {
      EXPECT_GT(density(p, 0), 0);
    }
  }
}

// The density summed over space approaches q (a1 + a2): the radial
// integral of the cut profile, short of the electrons beyond the cut-off.
TEST_F(DensityModelTest, ProfileHoldsTheElectrons) {
  initTableExp();
  setReal("densityCutoff", 0.001);
  for (int row = 0; row < DENS_ROWS; row++) {
    const Element& e = elements[row];
    const double R = densityRadius(row, 15);
    S_DPROF p;
    densityProfile(row, 15, 0.7, R, &p);
    double sum = 0;
    const int steps = 20000;
    const double dr = p.reach / steps;
    for (int i = 0; i < steps; i++) {
      const double r = (i + 0.5) * dr;
      sum += 4 * M_PI * r * r * density(p, r * r) * dr;
    }
    EXPECT_NEAR(sum, 0.7 * (e.a1 + e.a2), 0.01 * 0.7 * (e.a1 + e.a2)) << e.code;
    EXPECT_LT(sum, 0.7 * (e.a1 + e.a2)) << e.code;
  }
  setReal("densityCutoff", 0.1);
}

// A cut-off the row cannot resolve (l below 2.7), zero or negative is
// lowered to 1.128 a1 / (4 Z) with [3031]; the radius then follows l = 4.
TEST_F(DensityModelTest, CutoffCorrected) {
  const struct {
    double cutoff;
    int row;
    bool corrected;
  } cases[] = {{0.1, DENS_ROW_C, false}, {1.0, DENS_ROW_C, true}, {0.0, DENS_ROW_C, true},
               {-0.5, 5, true},          {0.2, 0, false},         {0.3, 0, true}};
  for (const auto& c : cases) {
    setReal("densityCutoff", c.cutoff);
    double R = 0;
    std::string errors = testshell::errorsOf([&] { R = densityRadius(c.row, 20); });
    const Element& e = elements[c.row];
    const double fixed = 1.128 * e.a1 / (4 * e.z);
    EXPECT_TRUE(std::isfinite(R) && R > 0) << c.cutoff;
    if (c.corrected) {
      char want[96];
      std::snprintf(want, sizeof want, "[3031] value of densityCutoff corrected to %.4f(=max reliable)", fixed);
      EXPECT_NE(errors.find(want), std::string::npos) << c.cutoff << ": " << errors;
      EXPECT_NEAR(real("densityCutoff"), fixed, 1e-12);
      const double d = 4 * M_PI * M_PI / (e.b1 + 20) * R * R;
      EXPECT_NEAR(std::sqrt(d) * std::exp(-d) * 4, 1, 2e-3) << c.cutoff;
      // The next call sees the lowered value and keeps it.
      std::string again = testshell::errorsOf([&] { densityRadius(c.row, 20); });
      EXPECT_EQ(again, "") << c.cutoff;
    } else {
      EXPECT_EQ(errors, "") << c.cutoff;
      EXPECT_EQ(real("densityCutoff"), c.cutoff);
    }
  }
  setReal("densityCutoff", 0.1);
}

// A header of a submap with the cell (degrees), grid intervals, starts and
// counts along x, y, z, and the sectioning order code.
std::vector<char> header(const double* cell, const int* N, const int* start, const int* count, int order) {
  std::vector<char> h(1024, 0);
  auto setw = [&](int i, int v) { std::memcpy(&h[4 * i], &v, 4); };
  auto setf = [&](int i, float v) { std::memcpy(&h[4 * i], &v, 4); };
  const int axes[3] = {order % 10, order / 10 % 10, order / 100};  // columns, rows, sections
  for (int s = 0; s < 3; s++) {
    setw(s, count[axes[s] - 1]);
    setw(4 + s, start[axes[s] - 1]);
    setw(16 + s, axes[s]);
  }
  setw(3, 2);
  for (int i = 0; i < 3; i++) {
    setw(7 + i, N[i]);
    setf(10 + i, static_cast<float>(cell[i]));
    setf(13 + i, static_cast<float>(cell[3 + i] * M_PI / 180));
  }
  return h;
}

// Every operator and whole-cell image walked for an atom near a cell
// corner: the (operator, point, image) triples found equal those of a
// brute-force search over translations, each once, with the distance the
// metric gives.
TEST_F(DensityModelTest, ImagesEachOnce) {
  const struct {
    const char* group;
    double cell[6];
    int N[3], start[3], count[3];
    int order;
    double x[3];  // fractional
  } cases[] = {
      {"P 1", {10, 11, 12, 90, 90, 90}, {20, 22, 24}, {0, 0, 0}, {20, 22, 24}, 321, {0.02, 0.97, 0.03}},
      {"P 1 21 1", {9, 10, 11, 90, 100, 90}, {18, 20, 22}, {0, 0, 0}, {18, 20, 22}, 321, {0.98, 0.01, 0.96}},
      {"P 1 21 1", {9, 10, 11, 90, 100, 90}, {18, 20, 22}, {-3, 5, -2}, {8, 9, 30}, 213, {0.98, 0.01, 0.96}},
      {"P 21 21 21", {8, 9, 10, 90, 90, 90}, {16, 18, 20}, {0, 0, 0}, {16, 18, 6}, 213, {0.03, 0.02, 0.99}},
      {"P 61", {9, 9, 14, 90, 90, 120}, {18, 18, 28}, {0, 0, 0}, {18, 18, 28}, 132, {0.99, 0.02, 0.01}},
      {"P 61", {9, 9, 14, 90, 90, 120}, {18, 18, 28}, {4, -6, 20}, {11, 15, 17}, 123, {0.5, 0.5, 0.99}},
  };
  initTableExp();
  for (const auto& c : cases) {
    const int g = fnSymGroup(c.group, 0);
    ASSERT_GT(g, 0) << c.group;
    std::vector<char> h = header(c.cell, c.N, c.start, c.count, c.order);
    S_DFRAME f;
    ASSERT_EQ(densityFrame(h.data(), g, &f, 3039, 3040), 1) << c.group;
    S_DPROF p;
    densityProfile(DENS_ROW_C, 40, 1, densityRadius(DENS_ROW_C, 40), &p);
    ASSERT_GT(p.reach, 2.0);
    // Found by the walk: (operator, point index, image in thousandths).
    typedef std::tuple<int, long long, long, long, long> Key;
    std::map<Key, int> walked, wanted;
    std::map<Key, double> r2s;
    for (int o = 0; o < f.nops; o++)
      densityImages(f, f.ops + 12 * o, c.x, p, 0, [&](long long index, double r2, double dx, double dy, double dz) {
        Key k(o, index, std::lround((dx) * 1000), std::lround(dy * 1000), std::lround(dz * 1000));
        walked[k]++;
        r2s[k] = r2;
      });
    // Brute force over every point and translations -2..2.
    for (int o = 0; o < f.nops; o++) {
      const double* op = f.ops + 12 * o;
      double s[3];
      for (int i = 0; i < 3; i++) s[i] = op[4 * i] * c.x[0] + op[4 * i + 1] * c.x[1] + op[4 * i + 2] * c.x[2] + op[4 * i + 3];
      for (int k = 0; k < f.count[2]; k++)
        for (int j = 0; j < f.count[1]; j++)
          for (int i = 0; i < f.count[0]; i++) {
            const double pt[3] = {static_cast<double>(c.start[0] + i) / c.N[0], static_cast<double>(c.start[1] + j) / c.N[1],
                                  static_cast<double>(c.start[2] + k) / c.N[2]};
            const long long index = i * f.stride[0] + j * f.stride[1] + k * f.stride[2];
            for (int tx = -2; tx <= 2; tx++)
              for (int ty = -2; ty <= 2; ty++)
                for (int tz = -2; tz <= 2; tz++) {
                  const double d[3] = {pt[0] - s[0] - tx, pt[1] - s[1] - ty, pt[2] - s[2] - tz};
                  double r2 = 0;
                  for (int u = 0; u < 3; u++)
                    for (int v = 0; v < 3; v++) r2 += d[u] * f.G[u][v] * d[v];
                  if (r2 >= p.rho2[0]) continue;
                  Key key(o, index, std::lround(d[0] * 1000), std::lround(d[1] * 1000), std::lround(d[2] * 1000));
                  wanted[key]++;
                  auto it = r2s.find(key);
                  if (it != r2s.end()) {
                    EXPECT_NEAR(it->second, r2, 1e-9 * (1 + r2)) << c.group;
                  }
                }
          }
    }
    EXPECT_FALSE(wanted.empty()) << c.group;
    for (const auto& w : wanted) {
      EXPECT_EQ(walked[w.first], 1) << c.group << " operator " << std::get<0>(w.first) << " point "
                                    << std::get<1>(w.first);
    }
    for (const auto& w : walked) EXPECT_EQ(w.second, 1) << c.group;
    size_t extra = 0;
    for (const auto& w : walked)
      if (!wanted.count(w.first)) extra++;
    EXPECT_EQ(extra, 0u) << c.group;
  }
}

}  // namespace densitymodel_test
