// The skin's spherical routines: the unit-sphere grid, the triangle score
// against spherical angles worked out from tangent vectors, rotations,
// great-circle arc corners by probe radius, half-angles of circle arcs,
// the point-to-triangle distance by region and for degenerate triangles,
// and the crossing-record comparator.
#include "engine/forcefield/surface/skingeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace skingeom_test {

const double kPi = 3.14159265358979323846;

void normalize(double* v) {
  double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  v[0] /= n, v[1] /= n, v[2] /= n;
}

double dot(const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

// Cosine of the spherical angle at p between the great arcs to q and r,
// from the tangent vectors at p.
double angleCos(const double* p, const double* q, const double* r) {
  double tq[3], tr[3];
  for (int i = 0; i < 3; i++) {
    tq[i] = q[i] - dot(q, p) * p[i];
    tr[i] = r[i] - dot(r, p) * p[i];
  }
  return dot(tq, tr) / std::sqrt(dot(tq, tq) * dot(tr, tr));
}

class SkinGeomTest : public testshell::ShellOutputTest {};

TEST_F(SkinGeomTest, GridRingsHoldTheirPointsOnTheUnitSphere) {
  EXPECT_EQ(testshell::errorsOf([] { mkbsgb(); }), "");
  const int sizes[BSGB_RINGS] = {1, 6, 10, 16, 22, 26, 28, 32, 34, 34,
                                 34, 32, 28, 26, 22, 16, 10, 6, 1};
  int total = 0;
  for (int k = 0; k < BSGB_RINGS; k++) {
    EXPECT_EQ(nvxgb[k], sizes[k]) << "ring " << k;
    total += nvxgb[k];
    for (int j = 0; j < nvxgb[k]; j++) {
      const S_BSGB& q = bsgb[BSGB_SLOTS * k + j];
      EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z, 1, 1e-12);
      EXPECT_NEAR(q.z, std::cos(k * kPi / 18), 1e-12);
    }
  }
  EXPECT_EQ(total, 384);
  EXPECT_EQ(bsgb[0].z, 1);
  EXPECT_EQ(bsgb[BSGB_SLOTS * 18].z, -1);
  // Point 1 of ring 1: phi = 60 degrees, x from sin phi, y from cos phi.
  const S_BSGB& p = bsgb[BSGB_SLOTS + 1];
  EXPECT_NEAR(p.x, std::sin(kPi / 3) * std::sin(kPi / 18), 1e-12);
  EXPECT_NEAR(p.y, std::cos(kPi / 3) * std::sin(kPi / 18), 1e-12);
}

TEST_F(SkinGeomTest, ScoreGivesSignedSquaredCosinesAndHalfApexSine) {
  struct Case {
    double u[3], v[3], w[3];
  } cases[] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},            // octant: right angles
      {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}},            // apex in the middle
      {{0.2, 0.1, 1}, {1, 0.1, 0.9}, {0.1, 1, 0.8}},
      {{1, -0.3, 0.2}, {1, 0.1, 0}, {0.9, 0.3, 0.1}},  // obtuse at v
      {{0, 0, 1}, {1, 0, 0.2}, {-1, 0.1, 0.2}},     // far apex, wide angle
  };
  for (auto& c : cases) {
    normalize(c.u), normalize(c.v), normalize(c.w);
    double atW, atV;
    double s = fusc(&atW, &atV, c.u, c.v, c.w);
    double cw = angleCos(c.w, c.u, c.v), cv = angleCos(c.v, c.w, c.u);
    double cu = angleCos(c.u, c.v, c.w);
    EXPECT_NEAR(atW, cw * std::fabs(cw), 1e-6);
    EXPECT_NEAR(atV, cv * std::fabs(cv), 1e-6);
    double half = std::sin(std::acos(cu) / 2);
    double near = std::fmin(dot(c.u, c.v), dot(c.u, c.w));
    EXPECT_NEAR(s, half * (2 * near - 1), 1e-6);
  }
  // The octant in closed form; the obtuse case carries a negative sign.
  double atW, atV;
  double u[3] = {0, 0, 1}, v[3] = {1, 0, 0}, w[3] = {0, 1, 0};
  EXPECT_NEAR(fusc(&atW, &atV, u, v, w), -std::sqrt(0.5), 1e-8);
  EXPECT_NEAR(atW, 0, 1e-12);
  normalize(cases[3].u), normalize(cases[3].v), normalize(cases[3].w);
  fusc(&atW, &atV, cases[3].u, cases[3].v, cases[3].w);
  EXPECT_LT(atV, 0);
}

TEST_F(SkinGeomTest, ScoreStaysANumberForADegenerateApex) {
  // u equal to both edge ends: every cosine is 1 up to rounding.
  double u[3] = {1, 1, 1};
  normalize(u);
  double atW, atV;
  double s = fusc(&atW, &atV, u, u, u);
  EXPECT_FALSE(std::isnan(s));
  EXPECT_FALSE(std::isnan(atW));
  EXPECT_FALSE(std::isnan(atV));
}

TEST_F(SkinGeomTest, RotationTurnsRightHandedAboutItsAxis) {
  double r0[3], r1[3], r2[3];
  clromt(r0, r1, r2, 0, 0, 1, kPi / 2);
  double x[3] = {1, 0, 0};
  EXPECT_NEAR(dot(r0, x), 0, 1e-15);
  EXPECT_NEAR(dot(r1, x), 1, 1e-15);
  EXPECT_NEAR(dot(r2, x), 0, 1e-15);
  double axis[3] = {1, 2, 2};
  normalize(axis);
  clromt(r0, r1, r2, axis[0], axis[1], axis[2], 0.7);
  EXPECT_NEAR(dot(r0, axis), axis[0], 1e-14);
  EXPECT_NEAR(dot(r1, axis), axis[1], 1e-14);
  EXPECT_NEAR(dot(r2, axis), axis[2], 1e-14);
  EXPECT_NEAR(dot(r0, r1), 0, 1e-14);
  EXPECT_NEAR(dot(r1, r2), 0, 1e-14);
  EXPECT_NEAR(dot(r0, r0), 1, 1e-14);
  // The trace of a rotation by alpha is 1 + 2 cos alpha.
  EXPECT_NEAR(r0[0] + r1[1] + r2[2], 1 + 2 * std::cos(0.7), 1e-14);
}

TEST_F(SkinGeomTest, ArcCornersFollowTheProbeRadius) {
  struct Case {
    double probe, degrees;
    int corners;
  } cases[] = {
      {1.4, 90, 6},    // sigma 0.357: 2 int(1.5708 / 0.714) + 2
      {1.4, 30, 2},    // shorter than one double step
      {0.2, 90, 2},    // sigma capped at pi / 3
      {0.5, 170, 4},   // sigma 1: 2 int(2.967 / 2) + 2
      {3.0, 120, 14},  // sigma 1/6: 2 int(6.28) + 2
  };
  for (const auto& c : cases) {
    sh->sfProbe = c.probe;
    double th = c.degrees * kPi / 180;
    double a[3] = {1, 0, 0}, b[3] = {std::cos(th), std::sin(th), 0}, toward[3] = {0, 0, -1};
    S_SKCORNER store[40] = {};
    S_SKCORNER* cursor = store;
    double normal[3];
    mkcoac(normal, &cursor, a, b, toward);
    ASSERT_EQ(cursor - store, c.corners) << c.probe << " " << c.degrees;
    EXPECT_NEAR(normal[2], -1, 1e-12);
    for (int i = 0; i < c.corners; i++) {
      double ang = th * i / c.corners;
      EXPECT_NEAR(store[i].x, std::cos(ang), 1e-12);
      EXPECT_NEAR(store[i].y, std::sin(ang), 1e-12);
      EXPECT_NEAR(store[i].z, 0, 1e-12);
      if (i + 1 < c.corners) {
        EXPECT_EQ(store[i].next, &store[i + 1]);
        EXPECT_EQ(store[i + 1].prev, &store[i]);
      }
    }
    // The end is not written; the chain's open ends are the caller's.
    EXPECT_EQ(store[c.corners - 1].next, nullptr);
    EXPECT_EQ(store[0].prev, nullptr);
  }
}

TEST_F(SkinGeomTest, ArcNormalPointsTowardsTheThirdDirection) {
  sh->sfProbe = 1.4;
  double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, up[3] = {0.1, 0.1, 1};
  S_SKCORNER store[10] = {};
  S_SKCORNER* cursor = store;
  double normal[3];
  mkcoac(normal, &cursor, a, b, up);
  EXPECT_NEAR(normal[2], 1, 1e-12);
  // The corners still turn from a towards b whichever way the normal faces.
  EXPECT_GT(store[1].y, 0);
}

TEST_F(SkinGeomTest, ArcOfEqualEndsStaysANumber) {
  // a . a may round past 1: the angle is clamped, not NaN.
  sh->sfProbe = 1.4;
  double a[3] = {1, 1, 1}, c[3] = {0, 0, 1};
  normalize(a);
  S_SKCORNER store[10] = {};
  S_SKCORNER* cursor = store;
  double normal[3];
  mkcoac(normal, &cursor, a, a, c);
  EXPECT_EQ(cursor - store, 2);
  for (int i = 0; i < 2; i++) {
    EXPECT_FALSE(std::isnan(store[i].x + store[i].y + store[i].z));
    EXPECT_NEAR(store[i].x, a[0], 1e-12);
  }
}

TEST_F(SkinGeomTest, HalfAngleOfCircleArcs) {
  const double h = std::sqrt(0.5);
  struct Case {
    double c[3], s[3], e[3];
    double result, rr;
  } cases[] = {
      {{0, 0, 0.6}, {0.8, 0, 0.6}, {0.8, 0, 0.6}, 0, 0.64},     // s = e
      {{0, 0, 0.6}, {0.8, 0, 0.6}, {-0.8, 0, 0.6}, 1, 0.64},    // opposite
      {{0, 0, 0.6}, {0.8, 0, 0.6}, {0, 0.8, 0.6}, h, 0.64},     // quarter turn about +z
      {{0, 0, 0.6}, {0, 0.8, 0.6}, {0.8, 0, 0.6}, -h, 0.64},    // the other sense
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, h, 1},                  // great circle: positive
      {{0, 0, 0.6}, {0.8, 0, 0.6}, {0.4, 0.4 * std::sqrt(3.0), 0.6}, 0.5, 0.64},  // 60 degrees
  };
  for (const auto& c : cases) {
    double rr = -1;
    EXPECT_NEAR(fusnvx(&rr, c.c, c.s, c.e), c.result, 1e-12);
    EXPECT_NEAR(rr, c.rr, 1e-12);
  }
}

TEST_F(SkinGeomTest, PointToTriangleDistanceByRegion) {
  struct Case {
    double p[3], a[3], b[3];
    double result;
  } cases[] = {
      {{0.5, 0.5, 0}, {2, 0, 0}, {0, 2, 0}, 0},       // inside
      {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, 0},           // at the first vertex
      {{3, 3, 0}, {2, 0, 0}, {0, 2, 0}, 8},           // beyond the far edge
      {{1, -1, 0}, {2, 0, 0}, {0, 2, 0}, 1},          // beside edge a
      {{-1, 1, 0}, {2, 0, 0}, {0, 2, 0}, 1},          // beside edge b
      {{-1, -1, 0}, {2, 0, 0}, {0, 2, 0}, 99999},     // behind the first vertex
      {{4, -1, 0}, {2, 0, 0}, {0, 2, 0}, 99999},      // beyond vertex a
      {{-1, 4, 0}, {2, 0, 0}, {0, 2, 0}, 99999},      // beyond vertex b
      {{0.5, 0.5, 0}, {1, 0, 0}, {2, 0, 0}, 99999},   // collinear centres
      {{0.5, 0.5, 0}, {1, 0, 0}, {2, 1e-9, 0}, 99999},  // collinear up to rounding
      {{0.5, 0.5, 0}, {1, 1, 0}, {1, 1, 0}, 99999},   // repeated centres
      {{0.5, 0.5, 0}, {0, 0, 0}, {0, 2, 0}, 99999},   // first two centres equal
      {{1, 1, 0}, {1e-4, 0, 0}, {0, 1e-4, 0}, (2 - 1e-4) * (2 - 1e-4) / 2},  // tiny, sound
  };
  for (const auto& c : cases) {
    double d = triangPointSqdist(c.p, c.a, c.b);
    EXPECT_FALSE(std::isnan(d));
    EXPECT_NEAR(d, c.result, 1e-9 * (1 + c.result)) << c.p[0] << " " << c.p[1];
  }
}

TEST_F(SkinGeomTest, VertexComparatorSortsByTheLeadingDouble) {
  struct Rec {
    double key;
    int id;
  } recs[] = {{0.5, 0}, {-1, 1}, {0.5, 2}, {2, 3}, {-1, 4}};
  EXPECT_EQ(cmVertex(&recs[0], &recs[2]), 0);
  EXPECT_EQ(cmVertex(&recs[0], &recs[1]), 1);
  EXPECT_EQ(cmVertex(&recs[1], &recs[3]), -1);
  double nan = std::nan("");
  EXPECT_EQ(cmVertex(&nan, &recs[0]), 0);
  std::qsort(recs, 5, sizeof(Rec), cmVertex);
  const double sorted[] = {-1, -1, 0.5, 0.5, 2};
  for (int i = 0; i < 5; i++) EXPECT_EQ(recs[i].key, sorted[i]);
}

}  // namespace skingeom_test
