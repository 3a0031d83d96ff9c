// The skin's saddle patches: stitching two rings (counts, alternation, the
// fan of a singular end, strips that draw each triangle once), the half
// torus of a full contact circle against its exact area, the singular
// saddle ending in one point, and the arc saddle's ownership and colour
// change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "engine/forcefield/surface/skin.h"
#include "engine/forcefield/surface/skinpatch.h"
#include "engine/objects/model/objtree.h"
#include "tests/engine/forcefield/surface/skinrecorder.h"

namespace skinsaddle_test {

using skinrec::dot;
using skinrec::kPi;
using skinrec::log;

class SkinSaddle : public skinrec::SkinPatchTest {};

// Ring points coded by position: x the index, z the ring (0 for a, 1 for b).
std::vector<S_SKRINGPT> codedRing(int n, int ring) {
  std::vector<S_SKRINGPT> v(n + 1);
  for (int i = 0; i <= n; i++) v[i] = S_SKRINGPT{{(double)i, 0, (double)ring}, {0, 0, 1}};
  return v;
}

// A triangle as the sorted codes 100 * ring + index of its corners.
typedef std::array<int, 3> Code;
Code codeOf(const double (*x)[3]) {
  Code c;
  for (int k = 0; k < 3; k++) c[k] = 100 * (int)x[k][2] + (int)x[k][0];
  std::sort(c.begin(), c.end());
  return c;
}

// The triangles of the recorded strips.
std::vector<Code> stripTriangles() {
  std::vector<Code> out;
  std::vector<const skinrec::Event*> strip;
  for (const auto& e : log().events) {
    if (e.kind == 'b') strip.clear();
    if (e.kind != 'v') continue;
    strip.push_back(&e);
    size_t n = strip.size();
    if (n < 3) continue;
    double x[3][3];
    for (int k = 0; k < 3; k++)
      for (int i = 0; i < 3; i++) x[k][i] = strip[n - 3 + k]->x[i];
    out.push_back(codeOf(x));
  }
  return out;
}

TEST_F(SkinSaddle, StitchingTwoRings) {
  struct Case {
    int na, nb, lastSingular;
    int triangles;
  } cases[] = {{6, 9, 0, 15}, {9, 6, 0, 15}, {5, 5, 0, 10}, {4, 0, 0, 4}, {5, 3, 1, 5}};
  S_AT_ owner{};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.na * 100 + c.nb * 10 + c.lastSingular);
    log() = skinrec::Log();
    auto a = codedRing(c.na, 0), b = codedRing(c.nb, 1);
    ASSERT_EQ(stitchRings(a.data(), c.na, b.data(), c.nb, &owner, 1, c.lastSingular), 1);
    const auto& tris = log().tris;
    ASSERT_EQ((int)tris.size(), c.triangles);
    std::set<Code> seen;
    for (const S_SKTRI& t : tris) {
      EXPECT_EQ(t.kind, SK_SADDLE);
      EXPECT_EQ(t.owner, &owner);
      EXPECT_EQ(t.counted, 1);
      EXPECT_TRUE(seen.insert(codeOf(t.x)).second);
      // (b[j-1], a[i-1], next): the first corner on b, the second on a.
      EXPECT_EQ(t.x[0][2], 1);
      EXPECT_EQ(t.x[1][2], 0);
    }
    if (c.na == c.nb) {
      // Equal counts alternate strictly, b first.
      for (size_t k = 0; k < tris.size(); k++) EXPECT_EQ(tris[k].x[2][2], k % 2 == 0 ? 1 : 0) << k;
    }
    // A ring of no segments, or the last one of a singular arc saddle (all
    // one point): only a advances, a fan about b.
    for (const S_SKTRI& t : tris) {
      if (c.nb == 0 || c.lastSingular) {
        EXPECT_EQ(t.x[2][2], 0);
      }
      if (c.nb == 0) {
        EXPECT_EQ(t.x[0][0], 0);
      }
    }
  }
}

TEST_F(SkinSaddle, StripsDrawEachTriangleOnce) {
  struct Case {
    int na, nb, arc;
  } cases[] = {{6, 9, 0}, {6, 9, 1}, {9, 6, 1}, {5, 5, 0}, {5, 5, 1}, {7, 0, 0}, {12, 7, 1}};
  S_AT_ owner{};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.na * 100 + c.nb * 10 + c.arc);
    auto a = codedRing(c.na, 0), b = codedRing(c.nb, 1);
    log() = skinrec::Log();
    sk.mode = SK_AREA;
    ASSERT_EQ(stitchRings(a.data(), c.na, b.data(), c.nb, &owner, c.arc, 0), 1);
    std::set<Code> emitted;
    for (const S_SKTRI& t : log().tris) emitted.insert(codeOf(t.x));
    log() = skinrec::Log();
    sk.mode = SK_DISPLAY;
    ASSERT_EQ(stitchRings(a.data(), c.na, b.data(), c.nb, &owner, c.arc, 0), 1);
    EXPECT_TRUE(log().tris.empty());  // display draws, the sink gets nothing
    // The first strip starts a[0], b[0] (circle) or b[0], a[0] (arc).
    ASSERT_GE(log().events.size(), 3u);
    EXPECT_EQ(log().events[0].kind, 'b');
    EXPECT_EQ(log().events[1].x[2], c.arc ? 1 : 0);
    EXPECT_EQ(log().events[2].x[2], c.arc ? 0 : 1);
    std::vector<Code> drawn = stripTriangles();
    std::set<Code> unique(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn.size(), unique.size());
    ASSERT_EQ((int)drawn.size(), c.na + c.nb);
    for (const Code& t : drawn) {
      // Two neighbouring points of one ring and one of the other.
      int onB = (t[0] >= 100) + (t[1] >= 100) + (t[2] >= 100);
      ASSERT_TRUE(onB == 1 || onB == 2);
      int lo = onB == 1 ? t[0] : t[1], hi = onB == 1 ? t[1] : t[2];
      EXPECT_EQ(hi - lo, 1);
    }
    // Full circles draw exactly the emitted triangles (same tie rule).
    if (!c.arc) {
      EXPECT_EQ(unique, emitted);
    }
  }
}

// Two atoms of radius r a distance d apart on z, probe p, atom i current
// with the contact circle (orientation +1) as its one contour.
struct Pair {
  S_AT_ i{}, j{};
  S_SKARC circle{};
  double t;   // distance of the probe centres from the axis
  double zc;  // height of the probe centres
};

void makePair(Pair& s, double r, double p, double d) {
  const double A[3] = {0, 0, 0}, J[3] = {0, 0, d};
  skinrec::place(&s.i, A, true);
  skinrec::place(&s.j, J, true);
  double R = r + p;
  s.zc = d / 2;
  s.t = std::sqrt(R * R - s.zc * s.zc);
  s.circle.c[2] = s.zc * r / R;
  s.circle.next = s.circle.prev = &s.circle;
  s.circle.orient = 1;
  s.circle.nb = &s.j;
  sk.liaccy[0] = &s.circle;
  sk.ncy = 1;
}

TEST_F(SkinSaddle, FullCircleBuildsHalfATorusToTheMidplane) {
  Pair s;
  makePair(s, 1.5, 1.4, 3.0);
  const double origin[3] = {0, 0, 0};
  current(&s.i, origin, 1.5, 1.4);
  ASSERT_EQ(buildConvexLoops(), 1);
  const auto& tris = log().tris;
  ASSERT_FALSE(tris.empty());
  double area = 0, top = -1;
  for (const S_SKTRI& t : tris) {
    ASSERT_EQ(t.kind, SK_SADDLE);
    EXPECT_EQ(t.owner, &s.i);
    area += skinrec::area(t.x);
    for (int k = 0; k < 3; k++) {
      const double* x = t.x[k];
      const double* n = t.n[k];
      EXPECT_NEAR(dot(n, n), 1, 1e-9);
      // On the torus about the circle of probe centres, the normal from
      // the nearest probe centre.
      double rad = std::hypot(x[0], x[1]);
      double pc[3] = {x[0] / rad * s.t, x[1] / rad * s.t, s.zc};
      double v[3] = {x[0] - pc[0], x[1] - pc[1], x[2] - pc[2]};
      EXPECT_NEAR(std::sqrt(dot(v, v)), 1.4, 1e-9);
      EXPECT_NEAR(dot(n, v), 1.4, 1e-6);
      top = std::max(top, x[2]);
      EXPECT_LE(x[2], s.zc + 1e-9);
    }
  }
  EXPECT_NEAR(top, s.zc, 1e-9);  // the halves meet in the mid-plane ring
  double phi0 = std::asin(s.zc / 2.9);
  double exact = 2 * kPi * 1.4 * (s.t * phi0 - 1.4 * std::sin(phi0));
  EXPECT_LT(area, exact);
  EXPECT_GT(area, 0.97 * exact);
}

TEST_F(SkinSaddle, SingularFullCircleEndsInOnePointAsAFan) {
  // r 0.5, p 1.4, 3 A apart: the probe sphere contains the midpoint.
  Pair s;
  makePair(s, 0.5, 1.4, 3.0);
  ASSERT_LT(s.t, 1.4);
  const double origin[3] = {0, 0, 0};
  current(&s.i, origin, 0.5, 1.4);
  ASSERT_EQ(buildConvexLoops(), 1);
  double zE = s.zc - std::sqrt(1.4 * 1.4 - s.t * s.t);
  int fan = 0;
  for (const S_SKTRI& t : log().tris) {
    int onAxis = 0;
    for (int k = 0; k < 3; k++) {
      if (std::hypot(t.x[k][0], t.x[k][1]) < 1e-9) {
        onAxis++;
        EXPECT_NEAR(t.x[k][2], zE, 1e-9);
      }
      EXPECT_LE(t.x[k][2], zE + 1e-9);
    }
    EXPECT_LE(onAxis, 1);
    fan += onAxis;
  }
  EXPECT_GE(fan, 6);
}

// Atom i's contour of two arcs of its contact circle with j: arc a from
// angle 0 to theta (towards j), arc b back round towards an atom outside
// the first selection, which gets no saddle.
struct ArcPair : Pair {
  S_AT_ other{};
  S_SKARC a{}, b{};
  double s[3], e[3];
  double theta;
};

void makeArcPair(ArcPair& q, double theta, bool jSurface) {
  makePair(q, 1.5, 1.4, 3.0);
  if (!jSurface) q.j.selMask &= ~SK_SURFACE_FLAG;
  q.theta = theta;
  double rho = q.t * 1.5 / 2.9, h = q.circle.c[2];
  q.s[0] = rho, q.s[1] = 0, q.s[2] = h;
  q.e[0] = rho * std::cos(theta), q.e[1] = rho * std::sin(theta), q.e[2] = h;
  q.a = S_SKARC{{0, 0, h}, q.s, q.e, &q.j, &q.b, &q.b, 0, 1};
  q.b = S_SKARC{{0, 0, h}, q.e, q.s, &q.other, &q.a, &q.a, 0, 1};
  sk.liaccy[0] = &q.a;
  sk.ncy = 1;
}

TEST_F(SkinSaddle, ArcSaddleIsBuiltByTheFirstAtomOfThePair) {
  struct Case {
    bool jFirst, jSurface, builds;
  } cases[] = {
      {false, true, true},
      {true, true, false},
      {true, false, true},  // j no surface atom: it never builds, so i does
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.jFirst * 10 + c.jSurface);
    log() = skinrec::Log();
    ArcPair q;
    makeArcPair(q, 2.0, c.jSurface);
    const double origin[3] = {0, 0, 0};
    current(&q.i, origin, 1.5, 1.4);
    log().chain = c.jFirst ? std::vector<const S_AT_*>{&q.j, &q.i} : std::vector<const S_AT_*>{&q.i, &q.j};
    ASSERT_EQ(buildConvexLoops(), 1);
    const auto& tris = log().tris;
    if (!c.builds) {
      EXPECT_TRUE(tris.empty());
      continue;
    }
    double area = 0, lo = 1e9, hi = -1e9;
    for (const S_SKTRI& t : tris) {
      EXPECT_EQ(t.owner, &q.i);
      area += skinrec::area(t.x);
      for (int k = 0; k < 3; k++) lo = std::min(lo, t.x[k][2]), hi = std::max(hi, t.x[k][2]);
    }
    // From i's contact circle to j's, over the arc's angle.
    EXPECT_NEAR(lo, q.circle.c[2], 1e-9);
    EXPECT_NEAR(hi, 3.0 - q.circle.c[2], 1e-9);
    double phi0 = std::asin(q.zc / 2.9);
    double exact = 2 * q.theta * 1.4 * (q.t * phi0 - 1.4 * std::sin(phi0));
    EXPECT_LT(area, exact);
    EXPECT_GT(area, 0.97 * exact);
  }
}

TEST_F(SkinSaddle, ArcSaddleChangesColourAfterHalfTheSteps) {
  ArcPair q;
  makeArcPair(q, 1.0, true);
  const double origin[3] = {0, 0, 0};
  current(&q.i, origin, 1.5, 1.4);
  log().chain = {&q.i, &q.j};
  sk.mode = SK_DISPLAY;
  ASSERT_EQ(buildConvexLoops(), 1);
  const auto& ev = log().events;
  std::vector<size_t> colours;
  for (size_t k = 0; k < ev.size(); k++)
    if (ev[k].kind == 'c') colours.push_back(k);
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(ev[colours[0]].atom, &q.i);
  EXPECT_EQ(ev[colours[1]].atom, &q.j);
  // The roll is symmetric: half the steps end in the mid-plane.
  for (size_t k = 0; k < ev.size(); k++) {
    if (ev[k].kind != 'v') continue;
    if (k < colours[1])
      EXPECT_LE(ev[k].x[2], q.zc + 1e-9) << k;
    else
      EXPECT_GE(ev[k].x[2], q.zc - 1e-9) << k;
  }
}

}  // namespace skinsaddle_test
