// Tests of the least-squares fit: one and two pairs, pure translations,
// rigid motions of point sets in general position, planar and collinear
// sets, mirror images (still a proper rotation), noisy sets whose
// deviation is the mean squared distance after the fit, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "chem/smiles/lsqfit.h"

namespace lsqfit_test {

// Coordinates are floats because the fit takes float pointers, so rounding of the inputs sets how
// tight the tolerances below can be.
typedef std::vector<std::array<float, 3>> Points;

// A deviation of -1 cannot come from a fit and so shows one that was never written. The matrix has
// no initial value and may be read only after a successful fit.
struct Fit {
  bool ok = false;
  double m[16];
  double dev = -1;
};

// The points are taken by value because the fit wants pointers to non-const floats; they point
// into these copies, which live until the return. The count comes from ref, so mov must hold at
// least as many points.
Fit fit(Points ref, Points mov) {
  std::vector<float*> r, q;
  for (auto& p : ref) r.push_back(p.data());
  for (auto& p : mov) q.push_back(p.data());
  Fit f;
  f.ok = kiv_superimpose(r.data(), q.data(), int(ref.size()), f.m, &f.dev);
  return f;
}

std::array<double, 3> transformed(const double* m, const std::array<float, 3>& p) {
  std::array<double, 3> out;
  // The matrix is stored by rows and applied to column vectors, with the translation in m[3], m[7]
  // and m[11].
  for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
  return out;
}

// Determinant of the upper left 3 by 3 part, expanded along its first row.
double det(const double* m) {
  return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
         m[2] * (m[4] * m[9] - m[5] * m[8]);
}

// R^T R = I, det R = +1 and the bottom row 0 0 0 1.
void expectProperRotation(const double* m, const char* what) {
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += m[4 * k + a] * m[4 * k + b];
      EXPECT_NEAR(a == b ? 1.0 : 0.0, dot, 1e-5) << what << " column " << a << "," << b;
    }
  // A reflection passes the column test above as well; the sign of the determinant tells the two
  // apart.
  EXPECT_NEAR(1.0, det(m), 1e-5) << what;
  EXPECT_EQ(0, m[12]) << what;
  EXPECT_EQ(0, m[13]) << what;
  EXPECT_EQ(0, m[14]) << what;
  EXPECT_EQ(1, m[15]) << what;
}

// Computed from the matrix and the points alone, as an independent check of the reported
// deviation. The sum over x, y and z is divided by the number of points, not of coordinates.
double meanSquared(const double* m, const Points& ref, const Points& mov) {
  double sum = 0;
  for (size_t i = 0; i < ref.size(); ++i) {
    std::array<double, 3> p = transformed(m, mov[i]);
    for (int k = 0; k < 3; ++k) sum += (p[k] - ref[i][k]) * (p[k] - ref[i][k]);
  }
  return sum / double(ref.size());
}

// A rotation by angle about a unit axis, then the shift.
Points moved(const Points& pts, std::array<double, 3> axis, double angle,
             std::array<double, 3> shift) {
  // Callers may pass an axis of any length except zero, such as {1, 2, 3}, which would otherwise
  // scale the points too.
  double l = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  for (double& x : axis) x /= l;
  double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  double x = axis[0], y = axis[1], z = axis[2];
  // Rodrigues' rotation formula. For the z axis it reduces to the rows (c, -s, 0), (s, c, 0), (0,
  // 0, 1), a counter-clockwise turn.
  double r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                    {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                    {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
  Points out;
  for (const auto& p : pts) {
    std::array<float, 3> q;
    for (int k = 0; k < 3; ++k)
      q[k] = float(r[k][0] * p[0] + r[k][1] * p[1] + r[k][2] * p[2] + shift[k]);
    out.push_back(q);
  }
  return out;
}

TEST(LsqFit, OnePointIsATranslation) {
  Fit f = fit({{1, 2, 3}}, {{4, -1, 0.5f}});
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(0, f.dev);
  // The translation is reference minus moving point: 1 - 4 = -3, 2 - (-1) = 3 and 3 - 0.5 = 2.5.
  const double want[16] = {1, 0, 0, -3, 0, 1, 0, 3, 0, 0, 1, 2.5, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(want[i], f.m[i]) << i;
}

TEST(LsqFit, TwoPairs) {
  struct Case {
    const char* what;
    Points ref, mov;
    // With two pairs the deviation is the difference of the two spacings, not a mean square: 1.2 -
    // 1.0 = 0.2, although each end is off by 0.1. A moving pair that is one point gives 2 - 0 = 2.
    double dev;
    bool exact;  // the moving pair lands on the reference pair
  } cases[] = {
      {"equal spacing", {{0, 0, 0}, {1, 0, 0}}, {{5, 5, 5}, {5, 6, 5}}, 0, true},
      {"spacings 1.0 and 1.2", {{0, 0, 0}, {1, 0, 0}}, {{2, 0, 1}, {2, 1.2f, 1}}, 0.2, false},
      {"opposite directions", {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 0}}, 0, true},
      {"opposite along z", {{0, 0, 1}, {0, 0, -1}}, {{0, 0, -1}, {0, 0, 1}}, 0, true},
      {"same pair", {{1, 2, 3}, {2, 3, 4}}, {{1, 2, 3}, {2, 3, 4}}, 0, true},
      {"moving pair one point", {{0, 0, 0}, {2, 0, 0}}, {{3, 3, 3}, {3, 3, 3}}, 2, false},
  };
  for (const Case& t : cases) {
    Fit f = fit(t.ref, t.mov);
    ASSERT_TRUE(f.ok) << t.what;
    EXPECT_NEAR(t.dev, f.dev, 1e-6) << t.what;
    // Opposite directions have a zero cross product and so no unique turning axis; a half turn
    // about any perpendicular one will do. The test therefore checks the properties of the matrix
    // instead of its entries.
    expectProperRotation(f.m, t.what);
    // The midpoints always meet.
    std::array<float, 3> mid;
    for (int k = 0; k < 3; ++k) mid[k] = (t.mov[0][k] + t.mov[1][k]) / 2;
    std::array<double, 3> pm = transformed(f.m, mid);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR((t.ref[0][k] + t.ref[1][k]) / 2, pm[k], 1e-6) << t.what;
    // A rotation keeps lengths, so pairs of unequal spacing cannot coincide and just their
    // midpoints are compared.
    if (!t.exact) continue;
    for (int i = 0; i < 2; ++i) {
      std::array<double, 3> p = transformed(f.m, t.mov[size_t(i)]);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(t.ref[size_t(i)][k], p[k], 1e-6) << t.what << " " << i;
    }
  }
  // The spacings 1.0 and 1.2 are laid along one line, the longer one
  // sticking out 0.1 at each end.
  Fit f = fit({{0, 0, 0}, {1, 0, 0}}, {{2, 0, 1}, {2, 1.2f, 1}});
  // The midpoint lands on x = 0.5 and half the longer spacing is 0.6, so this end comes to 0.5 +
  // 0.6 = 1.1.
  std::array<double, 3> far = transformed(f.m, {2, 1.2f, 1});
  EXPECT_NEAR(1.1, far[0], 1e-6);
  EXPECT_NEAR(0, far[1], 1e-6);
  EXPECT_NEAR(0, far[2], 1e-6);
}

TEST(LsqFit, RigidMotionsAreRecovered) {
  const Points general = {{0, 0, 0}, {1.5f, 0, 0}, {0, 1.2f, 0.3f}, {0.4f, -0.7f, 1.1f},
                          {-1, 0.5f, -0.8f}};
  const Points planar = {{0, 0, 0}, {1.4f, 0, 0}, {2.1f, 1.2f, 0}, {0.7f, 2.4f, 0}};
  // A turn about the line itself moves none of these points, so many rotations fit equally well.
  const Points collinear = {{0, 0, 0}, {1, 1, 1}, {2.5f, 2.5f, 2.5f}, {-1, -1, -1}};
  const Points three = {{0, 0, 0}, {1.54f, 0, 0}, {-0.5f, 1.4f, 0}};
  struct Case {
    const char* what;
    // A reference to one of the sets above, which must outlive the table.
    const Points& pts;
    std::array<double, 3> axis;
    double angle;
    std::array<double, 3> shift;
  } cases[] = {
      {"general, small turn", general, {0, 0, 1}, 0.1, {0, 0, 0}},
      {"general, oblique axis", general, {1, 2, 3}, 2.0, {4, -5, 6}},
      {"general, half turn", general, {0, 1, 0}, M_PI, {1, 1, 1}},
      {"planar", planar, {1, -1, 0.5}, 1.2, {-3, 0, 2}},
      {"planar, turned in its plane", planar, {0, 0, 1}, 0.7, {0, 0, 0}},
      {"collinear", collinear, {0, 1, -1}, 0.9, {2, 2, 0}},
      {"three points", three, {3, 1, 0}, 2.5, {0.5, 0.5, 0.5}},
  };
  for (const Case& t : cases) {
    // The moved copy is the reference and the original the moving set, so the fit has to find this
    // motion itself and not its inverse.
    Points ref = moved(t.pts, t.axis, t.angle, t.shift);
    Fit f = fit(ref, t.pts);
    ASSERT_TRUE(f.ok) << t.what;
    expectProperRotation(f.m, t.what);
    EXPECT_NEAR(0, f.dev, 1e-6) << t.what;
    for (size_t i = 0; i < ref.size(); ++i) {
      std::array<double, 3> p = transformed(f.m, t.pts[i]);
      // Positions are compared rather than matrices, as the collinear set does not fix the
      // rotation. The bound is looser than the one on the deviation because that one is squared:
      // 2e-4 off in each coordinate adds up to just 1.2e-7.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(ref[i][k], p[k], 2e-4) << t.what << " point " << i;
    }
  }
}

TEST(LsqFit, ShiftAloneNeedsNoRotation) {
  Points mov = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Points ref;
  // The shift must reappear unchanged in the last column, at entries 3, 7 and 11.
  for (const auto& p : mov) ref.push_back({p[0] + 1, p[1] + 2, p[2] + 3});
  Fit f = fit(ref, mov);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(0, f.dev);
  const double want[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(want[i], f.m[i], 1e-6) << i;
}

TEST(LsqFit, MirrorImageGivesAProperRotation) {
  const Points pts = {{0, 0, 0}, {1.5f, 0, 0}, {0, 1.2f, 0.3f}, {0.4f, -0.7f, 1.1f}};
  struct Case {
    const char* what;
    int axis;  // coordinate negated
  } cases[] = {{"x mirrored", 0}, {"y mirrored", 1}, {"z mirrored", 2}};
  for (const Case& t : cases) {
    Points mirror = pts;
    // Negating one coordinate reverses the handedness. The four points do not lie in one plane, so
    // no rotation can undo it and a clear deviation must remain; a planar set could be turned onto
    // its mirror image.
    for (auto& p : mirror) p[size_t(t.axis)] = -p[size_t(t.axis)];
    Fit f = fit(pts, mirror);
    ASSERT_TRUE(f.ok) << t.what;
    expectProperRotation(f.m, t.what);
    EXPECT_GT(f.dev, 0.01) << t.what;
    EXPECT_NEAR(meanSquared(f.m, pts, mirror), f.dev, 1e-5) << t.what;
  }
}

TEST(LsqFit, DeviationOfNoisyPointsIsTheMeanSquaredDistance) {
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> coord(-3, 3), noise(-0.2f, 0.2f);
  for (int n : {3, 4, 10, 40}) {
    Points mov;
    for (int i = 0; i < n; ++i) mov.push_back({coord(gen), coord(gen), coord(gen)});
    // Noise is added after the motion, to the reference alone, so that no rigid motion fits
    // exactly and the deviation stays above zero.
    Points ref = moved(mov, {1, 1, 0}, 0.8, {1, 2, 3});
    for (auto& p : ref)
      for (float& x : p) x += noise(gen);
    Fit f = fit(ref, mov);
    ASSERT_TRUE(f.ok) << n;
    expectProperRotation(f.m, "noisy");
    double msd = meanSquared(f.m, ref, mov);
    EXPECT_NEAR(msd, f.dev, 1e-5) << n;
    EXPECT_GT(f.dev, 0) << n;
    // The fit is a minimum: turning it slightly makes it worse.
    double turned[16];
    std::copy(f.m, f.m + 16, turned);
    double c = std::cos(0.01), s = std::sin(0.01);
    // Multiplies a turn of 0.01 about the z axis onto the matrix from the left, which changes rows
    // 0 and 1. The loop includes column 3, so the translation turns along and the fitted set moves
    // as a whole. Both old values are saved first, since each new one needs them.
    for (int q = 0; q < 4; ++q) {
      double a = turned[q], b = turned[4 + q];
      turned[q] = c * a - s * b;
      turned[4 + q] = s * a + c * b;
    }
    EXPECT_GT(meanSquared(turned, ref, mov), msd) << n;
  }
}

TEST(LsqFit, BadInputFails) {
  double m[16];
  double dev = 5;
  float p[3] = {0, 0, 0};
  float* list[1] = {p};
  float* none[1] = {nullptr};
  // Each call has one bad argument and is otherwise valid, so a failure has a single cause: a
  // count of zero or below, a missing list, a null point inside a list, or a missing output.
  EXPECT_FALSE(kiv_superimpose(list, list, 0, m, &dev));
  EXPECT_FALSE(kiv_superimpose(list, list, -1, m, &dev));
  EXPECT_FALSE(kiv_superimpose(nullptr, list, 1, m, &dev));
  EXPECT_FALSE(kiv_superimpose(list, none, 1, m, &dev));
  EXPECT_FALSE(kiv_superimpose(list, list, 1, nullptr, &dev));
  EXPECT_FALSE(kiv_superimpose(list, list, 1, m, nullptr));
}

}  // namespace lsqfit_test
