// Contours on the probe sphere of an improper probe position, from
// records placed in code: the whole spherical triangle and its grid flags
// without neighbours, the atom order, the opposite position that alone
// trims, one position per shared edge, a corner cut, and random
// neighbouring positions whose contours must stay closed on the sphere.
#include "engine/forcefield/surface/skincontour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "engine/forcefield/surface/skin.h"
#include "engine/forcefield/surface/skingeom.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace skinprobe_test {

using testshell::drain;

const double kP = 1.4, kRad = 3.1;  // probe radius, expanded atom radius

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(double* o, const double* a, const double* b) {
  o[0] = a[1] * b[2] - a[2] * b[1];
  o[1] = a[2] * b[0] - a[0] * b[2];
  o[2] = a[0] * b[1] - a[1] * b[0];
}

void unit(double* v) {
  double l = std::sqrt(dot(v, v));
  for (int i = 0; i < 3; i++) v[i] /= l;
}

// The contours in comparable form: per contour its arc count and the
// sorted circle vectors of its arcs.
struct Shape {
  std::vector<std::vector<std::vector<long>>> contours;
  bool operator==(const Shape& o) const { return contours == o.contours; }
};

class SkinProbeTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    testing::internal::CaptureStderr();
    capturing = true;
    mkbsgb();
    sk.p = kP;
    sk.p2 = kP * kP;
    sk.warn = 1;
    sk.bug = 0;
    // Three atoms in the plane z = 0 around the axis, the probe above
    // touching all three, its mirror below closer than two probe radii.
    const double rho = 2.8, h = std::sqrt(kRad * kRad - rho * rho);
    for (int i = 0; i < 3; i++) {
      double a = (90 + 120 * i) * M_PI / 180;
      A[i] = atom("C", base[0] + rho * std::cos(a), base[1] + rho * std::sin(a), base[2]);
    }
    rec = record(0, 0, h, A[0], A[1], A[2]);
    mirror = record(0, 0, -h, A[0], A[1], A[2]);
  }
  void TearDown() override {
    if (capturing) testing::internal::GetCapturedStderr();
    ShellOutputTest::TearDown();
  }
  std::string messages() {
    std::string s = testing::internal::GetCapturedStderr() + drain(err) + drain(out);
    testing::internal::CaptureStderr();
    return s;
  }
  S_AT* atom(const char* name, double x, double y, double z) {
    atoms.push_back(S_AT{});
    S_AT* a = &atoms.back();
    std::strncpy(a->name, name, sizeof a->name - 1);
    a->x = x;
    a->y = y;
    a->z = z;
    return a;
  }
  // A record at base + (x, y, z).
  S_KOCOCE record(double x, double y, double z, S_AT* a1, S_AT* a2, S_AT* a3) {
    S_KOCOCE r = {base[0] + x, base[1] + y, base[2] + z, a1, a2, a3};
    return r;
  }
  // A record off the current one's centre by dist along dir.
  S_KOCOCE* near(const double* dir, double dist, S_AT* a1, S_AT* a2, S_AT* a3) {
    double u[3] = {dir[0], dir[1], dir[2]};
    unit(u);
    others.push_back({rec.x + dist * u[0], rec.y + dist * u[1], rec.z + dist * u[2], a1, a2, a3});
    return &others.back();
  }
  // Direction from the probe centre to atom a.
  void towards(double* u, const S_AT* a) {
    u[0] = a->x - rec.x;
    u[1] = a->y - rec.y;
    u[2] = a->z - rec.z;
    unit(u);
  }
  int trim(std::vector<S_KOCOCE*> nb) {
    used = nb;
    const double R[3] = {kRad, kRad, kRad};
    return skProbeTrim(&rec, R, nb.data(), (int)nb.size());
  }
  Shape shape() const {
    Shape s;
    for (int i = 0; i < sk.ncy; i++) {
      std::vector<std::vector<long>> arcs;
      const S_SKARC* a = sk.liaccy[i];
      int n = 0;
      do {
        arcs.push_back({std::lround(a->c[0] * 1e6), std::lround(a->c[1] * 1e6), std::lround(a->c[2] * 1e6)});
        a = a->next;
      } while (a != sk.liaccy[i] && ++n < 1000);
      std::sort(arcs.begin(), arcs.end());
      s.contours.push_back(arcs);
    }
    return s;
  }
  int arcsOf(int i) const {
    int n = 0;
    const S_SKARC* a = sk.liaccy[i];
    do {
      n++;
      a = a->next;
    } while (a != sk.liaccy[i] && n < 1000);
    return n;
  }
  // Contact points of the record's atoms in its (reordered) order.
  void contacts(double t[3][3]) const {
    const S_AT* at[3] = {rec.a1, rec.a2, rec.a3};
    for (int i = 0; i < 3; i++) {
      t[i][0] = (at[i]->x - rec.x) * kP / kRad;
      t[i][1] = (at[i]->y - rec.y) * kP / kRad;
      t[i][2] = (at[i]->z - rec.z) * kP / kRad;
    }
  }
  // True when the unit direction u lies inside the spherical triangle of
  // the contact points by more than tol (barycentric weights all positive).
  bool inTriangle(const double* u, double tol) const {
    double t[3][3], c[3];
    contacts(t);
    cross(c, t[1], t[2]);
    double det = dot(t[0], c), w[3];
    for (int i = 0; i < 3; i++) {
      double m[3][3];
      std::memcpy(m, t, sizeof m);
      std::memcpy(m[i], u, sizeof m[i]);
      cross(c, m[1], m[2]);
      w[i] = dot(m[0], c) / det;
    }
    return w[0] > tol && w[1] > tol && w[2] > tol;
  }
  // Inside one of the used neighbouring probe spheres (by more than tol).
  bool inOther(const double* x, double tol) const {
    for (const S_KOCOCE* o : used) {
      double d[3] = {x[0] - (o->x - rec.x), x[1] - (o->y - rec.y), x[2] - (o->z - rec.z)};
      if (std::sqrt(dot(d, d)) < kP - tol) return true;
    }
    return false;
  }
  // Closed contours on the probe sphere, each arc's middle inside the
  // triangle and outside the used neighbouring spheres.
  void checkContours(double tol) {
    for (int i = 0; i < sk.ncy; i++) {
      S_SKARC* head = sk.liaccy[i];
      ASSERT_NE(head, nullptr);
      S_SKARC* a = head;
      int steps = 0;
      do {
        EXPECT_EQ(a->orient, 1);
        EXPECT_EQ(a->nb, nullptr);
        double m[3];
        bool great = a->c[0] == 0 && a->c[1] == 0 && a->c[2] == 0;
        if (a->s) {
          ASSERT_EQ(a->e, a->next->s) << "contour " << i << " broken";
          for (const double* v : {a->s, a->e}) {
            EXPECT_NEAR(dot(v, v), sk.p2, 1e-9);
            if (!great) {
              EXPECT_NEAR(dot(v, a->c), dot(a->c, a->c), 1e-9);
            }
          }
        } else {
          ASSERT_FALSE(great);
          ASSERT_EQ(a->next, a);
        }
        if (great) {
          for (int k = 0; k < 3; k++) m[k] = a->s[k] + a->e[k];
        } else {
          double u[3] = {a->c[0], a->c[1], a->c[2]}, s[3], e[3], x[3], w[3];
          unit(u);
          if (a->s) {
            for (int k = 0; k < 3; k++) {
              s[k] = a->s[k] - a->c[k];
              e[k] = a->e[k] - a->c[k];
            }
          } else {
            double t[3] = {u[1] - u[2], u[2] - u[0], u[0] - u[1]};
            cross(s, u, t);
            unit(s);
            double rr = std::sqrt(sk.p2 - dot(a->c, a->c));
            for (double& v : s) v *= rr;
            std::memcpy(e, s, sizeof e);
          }
          cross(x, s, e);
          double th = std::atan2(dot(x, u), dot(s, e));
          if (th <= 0) th += 2 * M_PI;
          cross(w, u, s);
          for (int k = 0; k < 3; k++) m[k] = a->c[k] + s[k] * std::cos(th / 2) + w[k] * std::sin(th / 2);
        }
        double l = std::sqrt(dot(m, m));
        for (double& v : m) v *= kP / l;
        EXPECT_FALSE(inOther(m, tol)) << "arc " << (a - sk.liac) << " inside a neighbouring sphere";
        EXPECT_TRUE(inTriangle(m, -tol)) << "arc " << (a - sk.liac) << " outside the triangle";
        a = a->next;
        ASSERT_LT(++steps, 1000);
      } while (a != head);
    }
  }

  const double base[3] = {10.0, -5.0, 3.0};
  std::deque<S_AT> atoms;
  std::deque<S_KOCOCE> others;
  std::vector<S_KOCOCE*> used;
  S_AT* A[3] = {};
  S_KOCOCE rec = {}, mirror = {};
  bool capturing = false;
};

TEST_F(SkinProbeTest, WithoutNeighboursTheWholeTriangleStays) {
  // Both atom orders: the record ends with a non-positive triple product.
  struct Case {
    int i2, i3;
  } cases[] = {{1, 2}, {2, 1}};
  for (const Case& c : cases) {
    rec.a2 = A[c.i2];
    rec.a3 = A[c.i3];
    ASSERT_EQ(trim({}), 1);
    double v[3][3], x[3];
    contacts(v);
    cross(x, v[1], v[2]);
    EXPECT_LE(dot(v[0], x), 0) << c.i2;
    ASSERT_EQ(sk.ncy, 1);
    ASSERT_EQ(arcsOf(0), 3);
    const S_SKARC* a = sk.liaccy[0];
    for (int i = 0; i < 3; i++, a = a->next) {
      EXPECT_EQ(dot(a->c, a->c), 0);
      for (int k = 0; k < 3; k++) EXPECT_NEAR(a->s[k], v[i][k], 1e-12);
    }
    checkContours(1e-9);
    // Exactly the grid directions inside the triangle are flagged.
    int inside = 0;
    for (int k = 0; k < BSGB_RINGS; k++)
      for (int j = 0; j < nvxgb[k]; j++) {
        const S_BSGB& g = bsgb[BSGB_SLOTS * k + j];
        const double u[3] = {g.x, g.y, g.z};
        if (inTriangle(u, 1e-9)) {
          EXPECT_EQ(g.flag, 1) << k << " " << j;
          inside++;
        } else if (!inTriangle(u, -1e-9)) {
          EXPECT_EQ(g.flag, 0) << k << " " << j;
        }
      }
    EXPECT_GT(inside, 10);
  }
}

TEST_F(SkinProbeTest, ACornerCutGivesFourArcs) {
  double u[3];
  towards(u, A[0]);
  S_AT* a4 = atom("N", 0, 0, 0);
  S_KOCOCE* corner = near(u, 2.2, A[0], A[1], a4);
  ASSERT_EQ(trim({corner}), 1);
  ASSERT_EQ(sk.ncy, 1);
  ASSERT_EQ(arcsOf(0), 4);
  int small = 0;
  const S_SKARC* a = sk.liaccy[0];
  for (int i = 0; i < 4; i++, a = a->next) {
    if (dot(a->c, a->c) == 0) continue;
    small++;
    EXPECT_NEAR(a->c[0], (corner->x - rec.x) / 2, 1e-12);
    EXPECT_NEAR(a->c[1], (corner->y - rec.y) / 2, 1e-12);
    EXPECT_NEAR(a->c[2], (corner->z - rec.z) / 2, 1e-12);
  }
  EXPECT_EQ(small, 1);
  checkContours(1e-9);
  // Flags: inside the triangle and outside the other probe sphere.
  for (int k = 0; k < BSGB_RINGS; k++)
    for (int j = 0; j < nvxgb[k]; j++) {
      const S_BSGB& g = bsgb[BSGB_SLOTS * k + j];
      const double x[3] = {kP * g.x, kP * g.y, kP * g.z};
      const double d[3] = {g.x, g.y, g.z};
      if (inOther(x, 0)) {
        EXPECT_EQ(g.flag, 0) << k << " " << j;
      } else if (inTriangle(d, 1e-9) && !inOther(x, -1e-9)) {
        EXPECT_EQ(g.flag, 1) << k << " " << j;
      }
    }
}

TEST_F(SkinProbeTest, TheOppositePositionAloneTrims) {
  double u[3];
  towards(u, A[0]);
  S_AT* a4 = atom("N", 0, 0, 0);
  S_KOCOCE* corner = near(u, 2.2, A[0], A[1], a4);
  ASSERT_EQ(trim({corner}), 1);
  Shape cornerOnly = shape();
  // The mirror position cuts a hole in the middle of the triangle.
  ASSERT_EQ(trim({&mirror}), 1);
  Shape mirrorOnly = shape();
  ASSERT_EQ(sk.ncy, 2);
  checkContours(1e-9);
  EXPECT_FALSE(mirrorOnly == cornerOnly);
  // Same atoms in another order, listed after another position.
  S_KOCOCE swapped = mirror;
  std::swap(swapped.a1, swapped.a3);
  ASSERT_EQ(trim({corner, &swapped}), 1);
  EXPECT_TRUE(shape() == mirrorOnly);
  // Centres within 1e-3 A: the opposite position goes and the triangle stays.
  S_KOCOCE same = rec;
  same.z += 1e-4;
  ASSERT_EQ(trim({corner, &same}), 1);
  ASSERT_EQ(sk.ncy, 1);
  EXPECT_EQ(arcsOf(0), 3);
}

TEST_F(SkinProbeTest, OnePositionPerSharedEdgeTrims) {
  // Two corner cuts whose records share the edge A1-A2; the one leaning
  // further into the triangle (smaller component along t1 x t2) stays.
  double t1[3], t2[3], t3[3], in[3], dc[3], dd[3];
  towards(t1, A[0]);
  towards(t2, A[1]);
  towards(t3, A[2]);
  for (int k = 0; k < 3; k++) in[k] = t1[k] + t2[k] + t3[k];
  unit(in);
  for (int k = 0; k < 3; k++) {
    dc[k] = t1[k] + 0.2 * in[k];
    dd[k] = t2[k] + 0.05 * in[k];
  }
  S_AT* a4 = atom("N", 0, 0, 0);
  S_AT* a5 = atom("O", 0, 0, 0);
  S_KOCOCE* c = near(dc, 2.2, A[1], a4, A[0]);
  S_KOCOCE* d = near(dd, 2.2, A[0], A[1], a5);
  ASSERT_EQ(trim({c}), 1);
  Shape keep = shape();
  ASSERT_EQ(trim({d}), 1);
  EXPECT_FALSE(shape() == keep);
  for (const auto& order : std::vector<std::vector<S_KOCOCE*>>{{c, d}, {d, c}}) {
    ASSERT_EQ(trim(order), 1);
    EXPECT_TRUE(shape() == keep) << (order[0] == c ? "c, d" : "d, c");
  }
  // A position sharing one atom only is kept beside them.
  S_AT* a6 = atom("S", 0, 0, 0);
  S_KOCOCE* e = near(t3, 2.2, a5, A[2], a6);
  ASSERT_EQ(trim({d, e, c}), 1);
  ASSERT_EQ(sk.ncy, 1);
  EXPECT_EQ(arcsOf(0), 5);
  used = {c, e};
  checkContours(1e-9);
}

TEST_F(SkinProbeTest, DebugLinesOnlyWithTheDebugFlag) {
  double u[3];
  towards(u, A[0]);
  S_KOCOCE* corner = near(u, 2.2, A[0], A[1], atom("N", 0, 0, 0));
  for (int bug = 0; bug < 2; bug++) {
    sk.bug = bug;
    messages();
    ASSERT_EQ(trim({corner, corner}), 1);
    std::string m = messages();
    for (const char* l : {"nnb=2\ncuce> ", "jcoce> ", "Clean nnb=", "SG12 "})
      EXPECT_EQ(m.find(l) != std::string::npos, bug == 1) << l << bug;
  }
}

TEST_F(SkinProbeTest, RandomNeighbouringPositionsKeepClosedContours) {
  // Neighbouring probe positions as the build makes them: within two
  // probe radii and clear of the three atoms' expanded spheres. The
  // hostile pass drops the second condition and only asks for closed
  // contours on the sphere, or the odd-vertex failure.
  std::mt19937 rng(1221);
  std::uniform_real_distribution<double> dir(-1, 1), dist(0.05, 2.7999);
  S_AT* x = atom("X", 0, 0, 0);
  S_AT* y = atom("Y", 0, 0, 0);
  for (int hostile = 0; hostile < 2; hostile++) {
    int withContours = 0;
    for (int trial = 0; trial < 1000; trial++) {
      others.clear();
      std::vector<S_KOCOCE*> nb;
      int n = 1 + trial % 12;
      while ((int)nb.size() < n) {
        double u[3] = {dir(rng), dir(rng), dir(rng) - 0.8};
        S_KOCOCE* o = near(u, dist(rng), x, y, A[nb.size() % 3]);
        bool clear = true;
        for (const S_AT* a : A) {
          double d[3] = {o->x - a->x, o->y - a->y, o->z - a->z};
          clear = clear && dot(d, d) >= kRad * kRad;
        }
        if (clear || hostile) nb.push_back(o);
      }
      int r = trim(nb);
      if (r < 0) {
        std::string m = messages();
        EXPECT_NE(m.find("[2061] odd vx number"), std::string::npos) << m;
        continue;
      }
      ASSERT_EQ(r, 1);
      EXPECT_LE(sk.ncy, SK_CONTOURS);
      if (sk.ncy) withContours++;
      if (hostile) {
        for (int i = 0; i < sk.ncy; i++) {
          const S_SKARC* a = sk.liaccy[i];
          int q = 0;
          do {
            if (a->s) {
              ASSERT_EQ(a->e, a->next->s);
              EXPECT_NEAR(dot(a->s, a->s), sk.p2, 1e-9);
            }
            a = a->next;
          } while (a != sk.liaccy[i] && ++q < 1000);
          ASSERT_LT(q, 1000);
        }
      } else {
        checkContours(1e-6);
      }
      if (HasFailure()) {
        ADD_FAILURE() << "trial " << trial << (hostile ? " (hostile)" : "");
        return;
      }
    }
    EXPECT_GT(withContours, 50);
  }
}

}  // namespace skinprobe_test
