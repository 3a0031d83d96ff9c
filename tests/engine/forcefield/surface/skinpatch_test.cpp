// The skin's spherical patches: subdivision of circles and arcs, the loops
// of full circles and arcs, the closed sphere of an isolated atom from its
// starting triangle, the proper/improper test, the ownership of proper probe
// positions, the concave patch of an improper position, and the store
// guards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/forcefield/surface/skin.h"
#include "engine/forcefield/surface/skinpatch.h"
#include "engine/objects/model/objtree.h"
#include "tests/engine/forcefield/surface/skinrecorder.h"

namespace skinpatch_test {

using skinrec::cross;
using skinrec::dot;
using skinrec::kPi;
using skinrec::log;

class SkinPatch : public skinrec::SkinPatchTest {};

TEST_F(SkinPatch, SubdivisionRules) {
  struct Circle {
    double length;  // 2 pi rho
    int corners;
  } circles[] = {{2.9, 6}, {3.05, 6}, {3.11, 8}, {10.0, 20}};
  for (const auto& c : circles) EXPECT_EQ(skCircleCorners(c.length / (2 * kPi)), c.corners) << c.length;
  struct Arc {
    double theta, rho;
    int probe, segments;
  } arcs[] = {
      {1.2, 1.0, 0, 3},  {0.4, 1.0, 0, 1},  {2 * kPi, 1.0, 0, 13},
      {2.0, 0.2, 0, 2},  {3.0, 0.2, 0, 3},  // step pi/3, not 2.5
      {kPi / 2, 1.4, 1, 6},                  // probe: 2 floor(theta / 2 step) + 2
      {0.1, 1.4, 1, 2},
  };
  for (const auto& a : arcs)
    EXPECT_EQ(skArcSegments(a.theta, a.rho, a.probe), a.segments) << a.theta << " " << a.rho;
  EXPECT_DOUBLE_EQ(skStep(0), kPi / 3);  // a ring of radius 0
  EXPECT_DOUBLE_EQ(skStep(1e-300), kPi / 3);
  EXPECT_DOUBLE_EQ(skStep(1.4), 0.5 / 1.4);
}

// The loop of sk.loops[i] as a list of corners.
std::vector<S_SKCORNER*> loopOf(int i) {
  std::vector<S_SKCORNER*> v;
  S_SKCORNER* c = sk.loops[i];
  do {
    v.push_back(c);
    c = c->next;
  } while (c && c != sk.loops[i] && v.size() < 2000);
  return v;
}

TEST_F(SkinPatch, FullCircleLoops) {
  struct Case {
    double length;  // circumference 2 pi rho
    double dir[3];  // of the circle vector
    int orient;
    int corners;  // in the loop
  } cases[] = {
      {2.9, {0, 0, 1}, 1, 6},       // 6, no repeat or pole (inside the cap)
      {3.05, {1, 0.2, 0.3}, -1, 6}, // 2 floor(2 pi rho + 0.9) is 6 too
      {3.11, {0.1, 1, -0.5}, 1, 8}, // 8 ring corners
      {6.0, {0, 0, -1}, -1, 12},
      {2 * kPi * 1.5, {0, 1, 0}, 1, 20},  // through the centre: towards the neighbour
  };
  S_AT_ at{}, nb{};
  const double origin[3] = {1, 2, 3};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.length);
    current(&at, origin, 1.5, 0);
    double rho = t.length / (2 * kPi), d = std::sqrt(std::max(0.0, 1.5 * 1.5 - rho * rho));
    double l = std::sqrt(dot(t.dir, t.dir));
    nb.x = origin[0] + t.dir[0], nb.y = origin[1] + t.dir[1], nb.z = origin[2] + t.dir[2];
    S_SKARC arc{};
    for (int i = 0; i < 3; i++) arc.c[i] = d * t.dir[i] / l;
    arc.next = arc.prev = &arc;
    arc.orient = (signed char)t.orient;
    arc.nb = &nb;
    sk.liaccy[0] = &arc;
    sk.ncy = 1;
    ASSERT_EQ(buildConvexLoops(), 1);
    ASSERT_EQ(sk.nloops, 1);
    std::vector<S_SKCORNER*> loop = loopOf(0);
    ASSERT_EQ((int)loop.size(), t.corners);
    EXPECT_EQ(sk.cursor - sk.corners, t.corners);
    // Every corner lies on the circle, none in the neighbour's cap.
    int ring = t.corners;
    double axis[3] = {t.dir[0] / l, t.dir[1] / l, t.dir[2] / l};
    for (int k = 0; k < ring; k++) {
      const S_SKCORNER* c = loop[k];
      double u[3] = {c->x, c->y, c->z};
      EXPECT_NEAR(dot(u, u), 1, 1e-12);
      EXPECT_NEAR(dot(u, axis), std::max(d, std::sqrt(1e-11)) / 1.5, 1e-12);
      // Consecutive corners turn about the circle vector by the orientation.
      const S_SKCORNER* n = loop[(k + 1) % ring];
      double v[3] = {n->x, n->y, n->z}, w[3];
      cross(w, u, v);
      EXPECT_GT(t.orient * dot(w, axis), 0) << k;
    }
    // The first radius vector points up.
    EXPECT_GE(1.5 * loop[0]->z - arc.c[2], -1e-12);
  }
}

TEST_F(SkinPatch, ArcLoopsCutIntoSegments) {
  // Two arcs of one circle about z: from angle 0 to theta and back, in
  // either orientation; corners per arc floor(theta / step) + 1.
  struct Case {
    double rho, theta;
    int orient;
    int corners;
  } cases[] = {
      {1.0, 1.2, 1, 3 + 11},   // 1.2 and 2 pi - 1.2 on radius 1
      {1.0, 1.2, -1, 11 + 3},  // the other way round: the long arc first
      {0.2, 2.0, 1, 2 + 5},    // radius 0.2: step pi/3
  };
  S_AT_ at{}, nb{};
  const double origin[3] = {0, 0, 0};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.rho * 100 + t.orient);
    current(&at, origin, 1.5, 0);
    double d = std::sqrt(1.5 * 1.5 - t.rho * t.rho);
    sk.nvx = 2;
    double* s = sk.livx[0];
    double* e = sk.livx[1];
    s[0] = t.rho, s[1] = 0, s[2] = d;
    e[0] = t.rho * std::cos(t.theta), e[1] = t.rho * std::sin(t.theta), e[2] = d;
    S_SKARC* a = &sk.liac[0];
    S_SKARC* b = &sk.liac[1];
    *a = S_SKARC{{0, 0, d}, s, e, &nb, b, b, 0, (signed char)t.orient};
    *b = S_SKARC{{0, 0, d}, e, s, &nb, a, a, 0, (signed char)t.orient};
    sk.liaccy[0] = a;
    sk.ncy = 1;
    ASSERT_EQ(buildConvexLoops(), 1);
    ASSERT_EQ(sk.nloops, 1);
    std::vector<S_SKCORNER*> loop = loopOf(0);
    ASSERT_EQ((int)loop.size(), t.corners);
    EXPECT_EQ(loop[0]->x, s[0] / 1.5);  // the first arc's start corner
    for (size_t k = 0; k < loop.size(); k++) {
      const S_SKCORNER* c = loop[k];
      const S_SKCORNER* n = loop[(k + 1) % loop.size()];
      EXPECT_NEAR(1.5 * c->z, d, 1e-12);
      EXPECT_GT(t.orient * (c->x * n->y - c->y * n->x), 0) << k;
    }
  }
}

// Whether the triangles are wound alike, as the sink writes them: convex
// corners 0, 1, 2 and concave 2, 1, 0 run so that the normals (into the
// molecule) point against the winding.
void expectWindingAgainstNormals(const std::vector<S_SKTRI>& tris) {
  for (const S_SKTRI& t : tris) {
    double u[3], v[3], w[3];
    for (int i = 0; i < 3; i++) u[i] = t.x[1][i] - t.x[0][i], v[i] = t.x[2][i] - t.x[0][i];
    cross(w, u, v);
    double written = t.kind == SK_CONCAVE ? -1 : 1;
    ASSERT_LT(written * dot(w, t.n[0]), 0);
  }
}

TEST_F(SkinPatch, IsolatedAtomIsAClosedSphereFromTheStartingTriangle) {
  S_AT_ at{};
  const double origin[3] = {3, -1, 2};
  current(&at, origin, 1.7, 1.4);
  sk.ncy = 0;
  ASSERT_EQ(buildConvexLoops(), 1);
  EXPECT_EQ(sk.nloops, 0);
  ASSERT_EQ(triangulateConvexPatch(), 1);
  const auto& tris = log().tris;
  ASSERT_GT(tris.size(), 100u);
  double area = 0;
  for (const S_SKTRI& t : tris) {
    ASSERT_EQ(t.kind, SK_CONVEX);
    EXPECT_EQ(t.owner, &at);
    EXPECT_EQ(t.counted, 1);
    EXPECT_EQ(t.rho, 1.7);
    for (int k = 0; k < 3; k++) {
      for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(t.x[k][i], origin[i] + 1.7 * t.u[k][i], 1e-12);
        EXPECT_EQ(t.n[k][i], -t.u[k][i]);
      }
    }
    area += skinrec::area(t.x);
  }
  expectWindingAgainstNormals(tris);
  double sphere = 4 * kPi * 1.7 * 1.7;
  EXPECT_LT(area, sphere);
  EXPECT_GT(area, 0.94 * sphere);
  // A closed surface: F = 2 V - 4 over all corners.
  int corners = (int)(sk.cursor - sk.corners);
  EXPECT_EQ((int)tris.size(), 2 * corners - 4);
  EXPECT_LT(bsgb[0].flag, 0);  // the starting triangle's grid points are taken
  EXPECT_LT(bsgb[2 * BSGB_SLOTS].flag, 0);
  EXPECT_LT(bsgb[2 * BSGB_SLOTS + 2].flag, 0);
}

TEST_F(SkinPatch, GridCornerUsedOnceIsSentUncounted) {
  // A hexagon on the equator of a small atom (6 corners) with one usable
  // grid point below its first edge: that edge takes
  // the point, the rest of the loop stalls, so the point serves one
  // triangle. The triangle is still sent (display draws it) but marked
  // as not counted.
  S_AT_ at{}, nb{};
  const double origin[3] = {0, 0, 0};
  current(&at, origin, 0.45, 0);
  S_SKARC arc{};
  arc.c[2] = 1e-3;
  arc.next = arc.prev = &arc;
  arc.orient = 1;
  arc.nb = &nb;
  sk.liaccy[0] = &arc;
  sk.ncy = 1;
  ASSERT_EQ(buildConvexLoops(), 1);
  ASSERT_EQ(sk.cursor - sk.corners, 6);
  const S_SKCORNER *c0 = &sk.corners[0], *c1 = &sk.corners[1];
  double mid[3] = {c0->x + c1->x, c0->y + c1->y, -0.35};
  S_BSGB* best = nullptr;
  for (S_BSGB& g : bsgb) g.flag = 0;
  for (int j = 0; j < nvxgb[10]; j++) {
    S_BSGB* g = &bsgb[10 * BSGB_SLOTS + j];
    double q[3] = {g->x, g->y, g->z};
    if (!best || dot(q, mid) > best->x * mid[0] + best->y * mid[1] + best->z * mid[2]) best = g;
  }
  best->flag = 1;
  ASSERT_EQ(triangulateConvexPatch(), 1);
  ASSERT_EQ(log().tris.size(), 1u);
  const S_SKTRI& t = log().tris[0];
  EXPECT_NEAR(t.u[1][0], best->x, 1e-15);
  EXPECT_NEAR(t.u[1][2], best->z, 1e-15);
  EXPECT_EQ(t.counted, 0);
}

TEST_F(SkinPatch, TwoAtomsGiveTheirExcludedSurfaceArea) {
  // Radius 1.7, probe 1.4, 3 A apart: two caps and the torus make
  // 66.078 A^2. Each atom builds its cap and its half of the torus.
  S_AT_ atoms[2] = {};
  const double x[2][3] = {{0.5, -0.2, 1}, {0.5, -0.2 + 3.0, 1}};
  for (int n = 0; n < 2; n++) skinrec::place(&atoms[n], x[n], true);
  double area = 0, own[2] = {0, 0};
  for (int n = 0; n < 2; n++) {
    current(&atoms[n], x[n], 1.7, 1.4);
    const double* o = x[1 - n];
    double dir[3] = {o[0] - x[n][0], o[1] - x[n][1], o[2] - x[n][2]};
    S_SKARC arc{};
    for (int i = 0; i < 3; i++) arc.c[i] = dir[i] / 3.0 * 1.5 * 1.7 / 3.1;
    arc.next = arc.prev = &arc;
    arc.orient = 1;
    arc.nb = &atoms[1 - n];
    sk.liaccy[0] = &arc;
    sk.ncy = 1;
    // Exposed grid directions: clear of the neighbour's expanded sphere.
    for (S_BSGB& g : bsgb) {
      double q[3] = {g.x, g.y, g.z}, v[3];
      for (int i = 0; i < 3; i++) v[i] = 3.1 * q[i] - dir[i];
      g.flag = dot(v, v) >= 3.1 * 3.1 + 0.5;
    }
    ASSERT_EQ(buildConvexLoops(), 1);
    ASSERT_EQ(triangulateConvexPatch(), 1);
  }
  for (const S_SKTRI& t : log().tris) {
    if (!t.counted) continue;
    double a = skinrec::area(t.x);
    area += a;
    own[t.owner == &atoms[1]] += a;
  }
  EXPECT_LT(area, 66.078);
  EXPECT_GT(area, 0.94 * 66.078);
  EXPECT_NEAR(own[0], own[1], 1e-3 * area);  // the grid is not quite symmetric
}

TEST_F(SkinPatch, ProperOrImproperProbePosition) {
  const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, c[3] = {0, 4, 0};
  struct Case {
    double P[3];
    int proper;
  } cases[] = {
      {{1, 1, 2}, 1},        // higher than the probe radius
      {{1, 1, 0.5}, 0},      // reaches through the triangle
      {{1, 1, -0.5}, 0},     // from below as well
      {{2, -0.5, 0.5}, 0},   // across the edge a-b
      {{2, -1.5, 0.5}, 1},   // beside that edge, out of reach
      {{-3, -3, 0.5}, 1},    // beyond a corner: far
  };
  for (const auto& t : cases) EXPECT_EQ(skProbeProper(t.P, a, b, c, 1.4), t.proper) << t.P[0] << t.P[1];
  const double d[3] = {8, 0, 0}, P[3] = {4, 0.5, 0};
  EXPECT_EQ(skProbeProper(P, a, b, d, 1.4), 1);  // collinear centres span no triangle
  EXPECT_EQ(skProbeProper(P, a, a, b, 1.4), 1);  // nor do repeated ones
}

// Three atoms of radius 1.5 in an equilateral triangle of side s in the
// plane z = 0, atom i current with the contour of two arcs whose corners
// are the probe positions above and below the plane.
struct Trio {
  S_AT_ i{}, j{}, k{};
  double up[3], down[3];
  S_SKARC a{}, b{};
  double h;
};

void makeTrio(Trio& t, double s, double p, bool jSurface = true) {
  const double A[3] = {0, 0, 0}, J[3] = {s, 0, 0}, K[3] = {s / 2, s * std::sqrt(3.0) / 2, 0};
  skinrec::place(&t.i, A, true);
  skinrec::place(&t.j, J, jSurface);
  skinrec::place(&t.k, K, true);
  double R = 1.5 + p, rc = s / std::sqrt(3.0);
  t.h = std::sqrt(R * R - rc * rc);
  double G[3] = {s / 2, s / (2 * std::sqrt(3.0)), 0};
  for (int n = 0; n < 3; n++) t.up[n] = G[n] * 1.5 / R, t.down[n] = G[n] * 1.5 / R;
  t.up[2] = t.h * 1.5 / R, t.down[2] = -t.h * 1.5 / R;
  t.a = S_SKARC{{0.75, 0, 0}, t.down, t.up, &t.j, &t.b, &t.b, 0, 1};
  t.b = S_SKARC{{0.375, 0.65, 0}, t.up, t.down, &t.k, &t.a, &t.a, 0, 1};
  sk.liaccy[0] = &t.a;
  sk.ncy = 1;
}

// The solid angle of the spherical triangle of unit vectors u, v, w.
double solidAngle(const double* u, const double* v, const double* w) {
  double x[3];
  cross(x, v, w);
  return 2 * std::atan2(std::fabs(dot(u, x)), 1 + dot(u, v) + dot(v, w) + dot(w, u));
}

TEST_F(SkinPatch, ProperPositionIsBuiltOnceByTheFirstAtomOfTheChain) {
  struct Case {
    int order[3];  // chain positions of i, j, k
    bool builds;
  } cases[] = {{{0, 1, 2}, true}, {{1, 2, 0}, false}, {{2, 0, 1}, false}, {{0, 2, 1}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order[0] * 100 + c.order[1] * 10 + c.order[2]);
    log() = skinrec::Log();
    Trio t;
    makeTrio(t, 3.0, 1.4);
    const double origin[3] = {0, 0, 0};
    current(&t.i, origin, 1.5, 1.4);
    S_AT_* byPos[3];
    byPos[c.order[0]] = &t.i, byPos[c.order[1]] = &t.j, byPos[c.order[2]] = &t.k;
    log().chain = {byPos[0], byPos[1], byPos[2]};
    ASSERT_EQ(buildConcavePatches(), 1);
    EXPECT_TRUE(log().stored.empty());
    std::set<double> centres;  // by height
    for (const S_SKTRI& x : log().tris) centres.insert(std::round(x.c[2] * 1e6) / 1e6);
    if (!c.builds) {
      EXPECT_TRUE(log().tris.empty());
      continue;
    }
    ASSERT_EQ(centres.size(), 2u);
    EXPECT_NEAR(*centres.begin(), -t.h, 1e-6);
    EXPECT_NEAR(*centres.rbegin(), t.h, 1e-6);
  }
}

TEST_F(SkinPatch, ProperConcavePatchCoversItsSphericalTriangle) {
  Trio t;
  makeTrio(t, 3.0, 1.4);
  const double origin[3] = {0, 0, 0};
  current(&t.i, origin, 1.5, 1.4);
  log().chain = {&t.i, &t.j, &t.k};
  ASSERT_EQ(buildConcavePatches(), 1);
  const double P[3] = {1.5, 1.5 / std::sqrt(3.0), t.h};
  double u[3][3];
  const S_AT_* atoms[3] = {&t.i, &t.j, &t.k};
  for (int n = 0; n < 3; n++) {
    double x[3] = {atoms[n]->x - P[0], atoms[n]->y - P[1], atoms[n]->z - P[2]};
    double l = std::sqrt(dot(x, x));
    for (int m = 0; m < 3; m++) u[n][m] = x[m] / l;
  }
  double exact = 1.4 * 1.4 * solidAngle(u[0], u[1], u[2]);
  double area = 0;
  std::vector<S_SKTRI> upper;
  std::vector<const S_AT_*> owners;
  for (const S_SKTRI& x : log().tris) {
    if (x.c[2] < 0) continue;
    upper.push_back(x);
    ASSERT_EQ(x.kind, SK_CONCAVE);
    EXPECT_EQ(x.rho, 1.4);
    for (int k = 0; k < 3; k++) {
      double v[3] = {x.x[k][0] - P[0], x.x[k][1] - P[1], x.x[k][2] - P[2]};
      EXPECT_NEAR(std::sqrt(dot(v, v)), 1.4, 1e-9);
      for (int m = 0; m < 3; m++) EXPECT_EQ(x.n[k][m], x.u[k][m]);
    }
    if (x.counted) area += skinrec::area(x.x);
    if (owners.empty() || owners.back() != x.owner) owners.push_back(x.owner);
  }
  expectWindingAgainstNormals(upper);
  EXPECT_LT(area, exact);
  EXPECT_GT(area, 0.85 * exact);
  // Emitted by tag: the current atom's triangles first, each atom once.
  ASSERT_EQ(owners.size(), 3u);
  EXPECT_EQ(owners[0], &t.i);
  EXPECT_NE(owners[1], owners[2]);
}

TEST_F(SkinPatch, ImproperPositionsAreRecordedNotBuilt) {
  struct Case {
    double side, p;
    bool jSurface;
    size_t stored;
  } cases[] = {
      {4.5, 1.4, true, 2},   // the probe reaches through the plane of the centres
      {4.5, 1.4, false, 0},  // a neighbour that is no surface atom: nothing
      {3.0, 1.4, true, 0},   // proper: built, not recorded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    log() = skinrec::Log();
    Trio t;
    makeTrio(t, c.side, c.p, c.jSurface);
    const double origin[3] = {0, 0, 0};
    current(&t.i, origin, 1.5, c.p);
    log().chain = {&t.i, &t.j, &t.k};
    ASSERT_EQ(buildConcavePatches(), 1);
    ASSERT_EQ(log().stored.size(), c.stored);
    for (const auto& s : log().stored) {
      // Atom 2 the neighbour of the following arc, atom 3 of the ending one.
      EXPECT_EQ(s.a1, &t.i);
      EXPECT_NE(s.a2, s.a3);
      EXPECT_NEAR(std::fabs(s.P[2]), t.h, 1e-9);
      EXPECT_TRUE(log().tris.empty());
    }
    if (c.stored) {
      EXPECT_EQ(log().stored[0].a2, &t.k);  // the corner at the end of arc a (j's)
      EXPECT_EQ(log().stored[0].a3, &t.j);
    }
  }
  // Probe radius 0: no concave patch at all.
  log() = skinrec::Log();
  Trio t;
  makeTrio(t, 3.0, 0);
  const double origin[3] = {0, 0, 0};
  current(&t.i, origin, 1.5, 0);
  ASSERT_EQ(buildConcavePatches(), 1);
  EXPECT_TRUE(log().tris.empty());
  EXPECT_TRUE(log().stored.empty());
}

TEST_F(SkinPatch, ImproperPatchFromThreeGreatCircleArcs) {
  // The probe at P with the spherical triangle towards its three atoms as
  // the contour, cut by nothing else.
  S_AT_ a1{}, a2{}, a3{};
  const double P[3] = {1, 1, 1};
  double dirs[3][3] = {{1, 0, 0.2}, {0.1, 0.1, 1}, {0, 1, 0.2}};
  S_AT_* atoms[3] = {&a1, &a2, &a3};
  S_AT_ at{};
  current(&at, P, 1.5, 1.4);
  for (int n = 0; n < 3; n++) {
    double l = std::sqrt(dot(dirs[n], dirs[n]));
    for (double& x : dirs[n]) x /= l;
    double x[3] = {P[0] + 2.9 * dirs[n][0], P[1] + 2.9 * dirs[n][1], P[2] + 2.9 * dirs[n][2]};
    skinrec::place(atoms[n], x, true);
  }
  double w[3];
  cross(w, dirs[1], dirs[2]);
  ASSERT_LT(dot(dirs[0], w), 0);  // the patch lies to the right of 1 -> 2 -> 3
  int boundary = 0;
  for (int n = 0; n < 3; n++) {
    for (int m = 0; m < 3; m++) sk.livx[n][m] = 1.4 * dirs[n][m];
    double theta = std::acos(dot(dirs[n], dirs[(n + 1) % 3]));
    boundary += skArcSegments(theta, 1.4, 1);
  }
  for (int n = 0; n < 3; n++)
    sk.liac[n] = S_SKARC{{0, 0, 0}, sk.livx[n], sk.livx[(n + 1) % 3], nullptr, &sk.liac[(n + 1) % 3],
                         &sk.liac[(n + 2) % 3], 0, -1};
  sk.liaccy[0] = &sk.liac[0];
  sk.ncy = 1;
  // Grid points well inside the triangle are usable.
  double N[3][3];
  for (int n = 0; n < 3; n++) {
    cross(N[n], dirs[(n + 1) % 3], dirs[n]);
    double l = std::sqrt(dot(N[n], N[n]));
    for (double& x : N[n]) x /= l;
  }
  for (S_BSGB& g : bsgb) {
    double q[3] = {g.x, g.y, g.z};
    g.flag = dot(q, N[0]) >= 0.15 && dot(q, N[1]) >= 0.15 && dot(q, N[2]) >= 0.15;
  }
  S_KOCOCE record{P[0], P[1], P[2], &a1, &a2, &a3};
  ASSERT_EQ(triangulateImproperPatch(&record), 1);
  const auto& tris = log().tris;
  ASSERT_FALSE(tris.empty());
  double area = 0;
  std::set<const S_AT_*> owners;
  for (const S_SKTRI& t : tris) {
    ASSERT_EQ(t.kind, SK_CONCAVE);
    owners.insert(t.owner);
    if (t.counted) area += skinrec::area(t.x);
  }
  expectWindingAgainstNormals(tris);
  EXPECT_EQ(owners, (std::set<const S_AT_*>{&a1, &a2, &a3}));
  double exact = 1.4 * 1.4 * solidAngle(dirs[0], dirs[1], dirs[2]);
  EXPECT_LT(area, exact);
  EXPECT_GT(area, 0.85 * exact);
  // A disc: F = 2 V - B - 2 with B the arcs' segments.
  int corners = (int)(sk.cursor - sk.corners);
  EXPECT_EQ((int)tris.size(), 2 * corners - boundary - 2);

  // Without a contour the position adds nothing.
  log() = skinrec::Log();
  sk.ncy = 0;
  EXPECT_EQ(triangulateImproperPatch(&record), 1);
  EXPECT_TRUE(log().tris.empty());
}

TEST_F(SkinPatch, OversizedCircleReportsInsteadOfOverflowing) {
  // A contact circle of a huge atom: more corners than the store holds,
  // or exactly 1000 corners, whose contact ring needs 1001 points.
  struct Case {
    double rhoR;  // circle radius on the expanded sphere
    const char* message;
  } cases[] = {{85, "too many corners in a patch"}, {80.63, "too many points in a saddle ring"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rhoR);
    log() = skinrec::Log();
    S_AT_ at{}, nb{};
    const double origin[3] = {0, 0, 0};
    current(&at, origin, 100, 1.4);
    double R = 101.4, x = std::sqrt(R * R - c.rhoR * c.rhoR);
    const double J[3] = {0, 0, 2 * x};
    skinrec::place(&nb, J, true);
    S_SKARC arc{};
    arc.c[2] = x * 100 / R;
    arc.next = arc.prev = &arc;
    arc.orient = 1;
    arc.nb = &nb;
    sk.liaccy[0] = &arc;
    sk.ncy = 1;
    std::string errors = testshell::errorsOf([&] { EXPECT_EQ(buildConvexLoops(), 0); });
    errors += testshell::drain(err);
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    EXPECT_LE(sk.cursor, sk.corners + SK_CORNERS);
  }
}

}  // namespace skinpatch_test
