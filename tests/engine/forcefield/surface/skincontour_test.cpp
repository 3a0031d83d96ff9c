// Contours on an atom sphere, from geometry fixtures placed in code: one
// neighbour's full circle in both orientations, skipped neighbours, two
// crossing circles, a cap inside or around the first, covered atoms, an
// endpoint on the new plane, the contour capacity, and dense random and
// coincident clusters whose contours must stay closed and bound the
// exposed part of the sphere.
#include "engine/forcefield/surface/skincontour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/forcefield/surface/skin.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace skincontour_test {

using testshell::drain;

const double kR = 1.7, kP = 1.4;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(double* o, const double* a, const double* b) {
  o[0] = a[1] * b[2] - a[2] * b[1];
  o[1] = a[2] * b[0] - a[0] * b[2];
  o[2] = a[0] * b[1] - a[1] * b[0];
}

// A cutting sphere: centre relative to the atom, expanded radius.
struct Ball {
  double c[3];
  double R;
};

class SkinContourTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    testing::internal::CaptureStderr();
    capturing = true;
    self = atom("CA");
    std::memset(sk.A, 0, sizeof sk.A);
    sk.r = kR;
    sk.p = kP;
    sk.p2 = kP * kP;
    sk.R = kR + kP;
    sk.warn = 1;
    sk.bug = 0;
    sk.clash = 0;
    sk.at = self;
    begin();
  }
  void TearDown() override {
    if (capturing) testing::internal::GetCapturedStderr();
    ShellOutputTest::TearDown();
  }
  // Everything written so far (errors, warnings, output).
  std::string messages() {
    std::string s = testing::internal::GetCapturedStderr() + drain(err) + drain(out);
    testing::internal::CaptureStderr();
    return s;
  }
  S_AT* atom(const char* name) {
    atoms.push_back(S_AT{});
    S_AT* a = &atoms.back();
    std::strncpy(a->name, name, sizeof a->name - 1);
    return a;
  }
  void begin() {
    sk.nac = sk.nvx = sk.ncy = 0;
    balls.clear();
  }
  // Cuts the sphere of radius R at c (relative to the atom).
  int cut(double x, double y, double z, double R = kR + kP) {
    Ball b = {{x, y, z}, R};
    balls.push_back(b);
    S_AT* j = atom("NB");
    j->x = x;
    j->y = y;
    j->z = z;
    S_SKCUT q = {sk.r * sk.r, 0, 0, "CA", nullptr};
    return skCutCircle(b.c, R, j, q);
  }
  // True when the base-sphere point x, radially projected, lies inside
  // the ball by more than tol.
  static bool inside(const Ball& b, const double* x, double tol) {
    double X[3], d2 = 0;
    for (int i = 0; i < 3; i++) {
      X[i] = x[i] * sk.R / sk.r - b.c[i];
      d2 += X[i] * X[i];
    }
    return std::sqrt(d2) < b.R - tol;
  }
  // True when x lies inside some cutting sphere by more than tol.
  bool covered(const double* x, double tol) const {
    for (const Ball& b : balls)
      if (inside(b, x, tol)) return true;
    return false;
  }
  // Every contour closes, its vertices lie on the sphere and on their
  // circles, and each arc's middle has the exposed side on its right and
  // its own cap on the left.
  void checkContours(double tol = 1e-6) {
    for (int i = 0; i < sk.ncy; i++) {
      S_SKARC* head = sk.liaccy[i];
      ASSERT_NE(head, nullptr) << i;
      S_SKARC* a = head;
      int steps = 0;
      do {
        checkArc(a, tol);
        if (HasFailure()) return;
        if (a->s) {
          ASSERT_NE(a->next->s, nullptr);
          ASSERT_EQ(a->e, a->next->s) << "contour " << i << " broken";
          ASSERT_EQ(a->next->prev, a);
        } else {
          ASSERT_EQ(a->next, a);
        }
        a = a->next;
        ASSERT_LT(++steps, 1000);
      } while (a != head);
    }
  }
  void checkArc(const S_SKARC* a, double tol) {
    double rr = sk.r * sk.r, cc = dot(a->c, a->c);
    ASSERT_LT(cc, rr);
    double cl = std::sqrt(cc), u[3] = {a->c[0] / cl, a->c[1] / cl, a->c[2] / cl};
    double m[3];
    if (!a->s) {
      // Any point of a full circle.
      double t[3] = {u[1] - u[2], u[2] - u[0], u[0] - u[1]};
      if (dot(t, t) < 1e-6) t[0] = 1, t[1] = -1, t[2] = 0;
      double w[3];
      cross(w, u, t);
      double wl = std::sqrt(dot(w, w)), rho = std::sqrt(rr - cc);
      for (int k = 0; k < 3; k++) m[k] = a->c[k] + rho * w[k] / wl;
    } else {
      for (const double* v : {a->s, a->e}) {
        EXPECT_NEAR(dot(v, v), rr, 1e-9);
        EXPECT_NEAR(dot(v, a->c), cc, 1e-9);
      }
      // The middle of the arc travelled in its own sense about c.
      double s[3], e[3], x[3];
      for (int k = 0; k < 3; k++) {
        s[k] = a->s[k] - a->c[k];
        e[k] = a->e[k] - a->c[k];
      }
      cross(x, s, e);
      double th = std::atan2(a->orient * dot(x, u), dot(s, e));
      if (th <= 0) th += 2 * M_PI;
      double h = a->orient * th / 2, w[3];
      cross(w, u, s);
      for (int k = 0; k < 3; k++)
        m[k] = a->c[k] + s[k] * std::cos(h) + w[k] * std::sin(h) + u[k] * dot(u, s) * (1 - std::cos(h));
    }
    double t[3], side[3];
    cross(t, a->c, m);
    for (double& v : t) v *= a->orient;
    cross(side, t, m);
    double sl = std::sqrt(dot(side, side));
    // Off the middle by shrinking steps, so that thin slivers between two
    // caps are probed inside themselves.
    const long at = a - sk.liac;
    EXPECT_FALSE(hidden(m, tol)) << "arc " << at << " lies inside a cap";
    bool sides = false;
    for (double eps = 1e-3; eps > 1e-7 && !sides; eps /= 10) {
      double right[3], left[3];
      for (int k = 0; k < 3; k++) {
        right[k] = m[k] + eps * side[k] / sl;
        left[k] = m[k] - eps * side[k] / sl;
      }
      double rl = std::sqrt(dot(right, right)), ll = std::sqrt(dot(left, left));
      for (int k = 0; k < 3; k++) {
        right[k] *= sk.r / rl;
        left[k] *= sk.r / ll;
      }
      sides = !hidden(right, 0) && hidden(left, 0);
    }
    EXPECT_TRUE(sides) << "arc " << at << " does not have the exposed side on its right";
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

  // Whether a point of the sphere lies off the region the contours bound
  // (by more than tol): by default, inside a cutting sphere.
  std::function<bool(const double*, double)> hidden = [this](const double* x, double tol) {
    return covered(x, tol);
  };
  std::deque<S_AT> atoms;  // stable addresses
  std::vector<Ball> balls;
  S_AT* self = nullptr;
  bool capturing = false;
};

TEST_F(SkinContourTest, OneNeighbourGivesOneFullCircle) {
  // k > 0: the neighbour's centre is on the side of the cap; a big
  // neighbour close by cuts more than half the sphere (k < 0).
  struct Case {
    double x, y, z, R;
    int orient;
  } cases[] = {{3.0, 0, 0, 3.1, 1}, {0, -2.5, 1.0, 2.6, 1}, {2.0, 0, 0, 4.5, -1}, {0, 0, -1.5, 4.0, -1}};
  for (const Case& t : cases) {
    begin();
    ASSERT_EQ(cut(t.x, t.y, t.z, t.R), 1);
    ASSERT_EQ(sk.ncy, 1) << t.x << " " << t.y << " " << t.z;
    S_SKARC* a = sk.liaccy[0];
    EXPECT_EQ(a->next, a);
    EXPECT_EQ(a->s, nullptr);
    EXPECT_EQ(a->orient, t.orient);
    EXPECT_EQ(a->nb, &atoms.back());
    // The circle vector lies along the neighbour direction at the cap's plane.
    double D2 = t.x * t.x + t.y * t.y + t.z * t.z;
    double k = (sk.R * sk.R + D2 - t.R * t.R) / (2 * D2 * sk.R);
    EXPECT_NEAR(a->c[0], t.x * kR * k, 1e-12);
    EXPECT_NEAR(a->c[1], t.y * kR * k, 1e-12);
    EXPECT_NEAR(a->c[2], t.z * kR * k, 1e-12);
    checkContours();
  }
}

TEST_F(SkinContourTest, NeighboursThatCutNothingAreSkipped) {
  // Too far, at the same centre, or inside the atom's expanded sphere.
  struct Case {
    double x, R;
  } cases[] = {{6.35, 3.2}, {6.5, 3.1}, {0, 3.1}, {0.5, 2.0}};
  for (const Case& t : cases) {
    begin();
    EXPECT_EQ(cut(t.x, 0, 0, t.R), 1) << t.x;
    EXPECT_EQ(sk.ncy, 0) << t.x;
    EXPECT_EQ(sk.nac, 0) << t.x;
  }
}

TEST_F(SkinContourTest, TwoCrossingCirclesMakeOneContourOfTwoArcs) {
  ASSERT_EQ(cut(3.0, 0, 0), 1);
  ASSERT_EQ(cut(0, 3.0, 0.5), 1);
  ASSERT_EQ(sk.ncy, 1);
  ASSERT_EQ(arcsOf(0), 2);
  S_SKARC* a = sk.liaccy[0];
  S_SKARC* b = a->next;
  EXPECT_NE(a->nb, b->nb);
  EXPECT_EQ(a->e, b->s);
  EXPECT_EQ(b->e, a->s);
  EXPECT_NE(a->s, a->e);
  checkContours();
  EXPECT_EQ(messages().find("Short arc"), std::string::npos);
}

TEST_F(SkinContourTest, ACapInsideTheFirstChangesNothing) {
  ASSERT_EQ(cut(3.0, 0, 0), 1);
  S_SKARC before = *sk.liaccy[0];
  ASSERT_EQ(cut(4.0, 0.2, 0), 1);  // a smaller cap around nearly the same axis
  ASSERT_EQ(sk.ncy, 1);
  EXPECT_EQ(sk.nac, 1);
  EXPECT_EQ(std::memcmp(&before, sk.liaccy[0], sizeof before), 0);
}

TEST_F(SkinContourTest, ACapAroundTheFirstReplacesIt) {
  ASSERT_EQ(cut(4.0, 0.2, 0), 1);
  S_AT* first = &atoms.back();
  ASSERT_EQ(cut(3.0, 0, 0), 1);
  ASSERT_EQ(sk.ncy, 1);
  S_SKARC* a = sk.liaccy[0];
  EXPECT_EQ(a->next, a);
  EXPECT_NE(a->nb, first);
  EXPECT_EQ(a->nb, &atoms.back());
  checkContours();
}

TEST_F(SkinContourTest, ACoveredAtomIsBuried) {
  // Six caps along the axes; and a neighbour whose cap holds the whole
  // exposed part left by the first one.
  begin();
  const double axes[6][3] = {{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}};
  int r = 1;
  for (int i = 0; i < 6 && r == 1; i++) r = cut(axes[i][0], axes[i][1], axes[i][2]);
  EXPECT_EQ(r, 0);
  begin();
  ASSERT_EQ(cut(3.0, 0, 0), 1);
  double R = std::sqrt(9.61 + 1 + 2 * 0.6 * sk.R);  // cap x < 0.6 r from a centre at -x
  EXPECT_EQ(cut(-1.0, 0, 0, R), 0);
  // A neighbour whose expanded sphere holds the atom's, first or later.
  begin();
  EXPECT_EQ(cut(0.2, 0, 0, 3.4), 0);
  begin();
  ASSERT_EQ(cut(3.0, 0, 0), 1);
  EXPECT_EQ(cut(0, 0.3, 0.1, 3.5), 0);
}

TEST_F(SkinContourTest, AnEndpointOnTheNewPlaneIsNudgedAndTheContourStaysClosed) {
  ASSERT_EQ(cut(3.0, 0, 0), 1);
  ASSERT_EQ(cut(0, 3.0, 0), 1);
  ASSERT_EQ(sk.ncy, 1);
  messages();
  // A third circle whose plane passes through the upper crossing vertex,
  // from several directions.
  const double* v = sk.liaccy[0]->s[2] > 0 ? sk.liaccy[0]->s : sk.liaccy[0]->e;
  double V[3] = {v[0], v[1], v[2]};
  const double dirs[][3] = {{0, 0, 1}, {0.3, -0.2, 1}, {-0.5, 0.1, 0.8}};
  S_SKARC saved[4];
  double savedVx[4][3];
  std::memcpy(saved, sk.liac, sizeof saved);
  std::memcpy(savedVx, sk.livx, sizeof savedVx);
  int nac = sk.nac, nvx = sk.nvx;
  S_SKARC* head = sk.liaccy[0];
  std::vector<Ball> two = balls;
  for (const auto& d0 : dirs) {
    std::memcpy(sk.liac, saved, sizeof saved);
    std::memcpy(sk.livx, savedVx, sizeof savedVx);
    sk.nac = nac;
    sk.nvx = nvx;
    sk.ncy = 1;
    sk.liaccy[0] = head;
    balls = two;
    double l = std::sqrt(dot(d0, d0)), u[3] = {d0[0] / l, d0[1] / l, d0[2] / l};
    double Dk = dot(V, u) / sk.r, D = 3.0;
    double Rj = std::sqrt(sk.R * sk.R + D * D - 2 * D * sk.R * Dk);
    ASSERT_EQ(cut(D * u[0], D * u[1], D * u[2], Rj), 1) << d0[0];
    std::string m = messages();
    EXPECT_TRUE(m.find("[225] sg1~0") != std::string::npos || m.find("[226] sg2~0") != std::string::npos)
        << m;
    EXPECT_NE(m.find("randomize CA 0.001"), std::string::npos) << m;
    ASSERT_GE(sk.ncy, 1);
    checkContours(1e-5);
  }
}

TEST_F(SkinContourTest, ARepeatedNeighbourChangesNothing) {
  // Bonded atoms come twice in a neighbour list.
  const Ball a = {{3.0, 0, 0}, 3.1}, b = {{0, 3.0, 0.5}, 3.1}, c = {{-0.5, 0.5, 3.0}, 3.1};
  const std::vector<std::vector<Ball>> cases = {{a, a}, {a, b, a}, {a, b, b}, {a, b, c, b, a, c}};
  for (const auto& seq : cases) {
    begin();
    std::vector<int> contours, arcs;
    for (const Ball& x : seq) {
      bool seen = false;
      for (const Ball& y : balls) seen = seen || std::memcmp(&x, &y, sizeof x) == 0;
      ASSERT_EQ(cut(x.c[0], x.c[1], x.c[2], x.R), 1);
      if (!seen) {
        contours.push_back(sk.ncy);
        arcs.push_back(sk.ncy ? arcsOf(0) : 0);
      } else {
        EXPECT_EQ(sk.ncy, contours.back()) << seq.size();
        if (sk.ncy) {
          EXPECT_EQ(arcsOf(0), arcs.back()) << seq.size();
        }
      }
      checkContours();
    }
  }
}

TEST_F(SkinContourTest, ClashPassesBoundThePartInsideTheOtherMolecule) {
  // Pass 1 with the atom of the other molecule, the arcs turned round,
  // pass 2 with atoms of the own molecule: what is left is the part of the
  // sphere inside the other atom and outside the own ones.
  const Ball other = {{3.0, 0, 0}, 3.1};
  struct Case {
    std::vector<Ball> own;
    int result, contours;
  } cases[] = {
      {{}, 1, 1},                                           // the whole clash cap
      {{{{2.5, 2.0, 0}, 3.1}}, 1, 1},                       // one own cap across it
      {{{{2.5, 2.0, 0}, 3.1}, {{2.5, -2.0, 0.3}, 3.1}}, 1, 2},  // two across it meet: two parts
      {{{{-3.0, 0, 0}, 3.1}}, 1, 1},                        // far on the other side
      {{{{2.6, 0.1, 0}, 3.5}}, 0, 0},                       // an own atom holds the clash cap
  };
  for (const Case& t : cases) {
    begin();
    S_SKCUT q = {sk.r * sk.r, 0, 0, "CA", nullptr};
    S_AT* j = atom("OT");
    ASSERT_EQ(skCutCircle(other.c, other.R, j, q), 1);
    skInvertContours();
    ASSERT_EQ(sk.liaccy[0]->orient, -1);
    q.clash2 = 1;
    int r = 1;
    for (const Ball& b : t.own) {
      balls.push_back(b);
      if (r == 1) r = skCutCircle(b.c, b.R, atom("OW"), q);
    }
    EXPECT_EQ(r, t.result) << t.own.size();
    if (r != 1) continue;
    EXPECT_EQ(sk.ncy, t.contours) << t.own.size();
    const std::vector<Ball> own = t.own;
    hidden = [&](const double* x, double tol) {
      if (!inside(other, x, -tol)) return true;
      for (const Ball& b : own)
        if (inside(b, x, tol)) return true;
      return false;
    };
    checkContours();
  }
}

TEST_F(SkinContourTest, DebugLinesOnlyWithTheDebugFlag) {
  const char* lines[] = {" Neighbor NB\n", "existing arch NB disq=", "rings cross NB\n", "SG12 ",
                         "fusnvx returned ", "nwvx> "};
  for (int bug = 0; bug < 2; bug++) {
    begin();
    sk.bug = bug;
    ASSERT_EQ(cut(3.0, 0, 0), 1);
    ASSERT_EQ(cut(0.5, 3.0, 0), 1);
    ASSERT_EQ(cut(1.0, 1.0, 2.8), 1);  // across the two arcs
    std::string m = messages();
    for (const char* l : lines) EXPECT_EQ(m.find(l) != std::string::npos, bug == 1) << l << bug;
  }
}

TEST_F(SkinContourTest, MoreThanTwentyContoursFailWithAMessage) {
  // Small separate caps from Fibonacci directions, each a contour of its own.
  int r = 1, n = 30;
  for (int i = 0; i < n && r == 1; i++) {
    double z = 1 - (2 * i + 1.0) / n, rho = std::sqrt(1 - z * z), ph = i * 2.399963;
    double D = 6.1;
    r = cut(D * rho * std::cos(ph), D * rho * std::sin(ph), D * z);
    if (r == 1) {
      EXPECT_LE(sk.ncy, SK_CONTOURS);
    }
  }
  EXPECT_EQ(r, -1);
  EXPECT_EQ(sk.ncy, SK_CONTOURS);
  EXPECT_NE(messages().find(" skin> too many contours around atom CA"), std::string::npos);
}

TEST_F(SkinContourTest, FullArcAndVertexStoresFailWithAMessage) {
  // The second circle needs two vertices and one new arc; the stores are
  // filled up to just below that.
  struct Case {
    int nac, nvx;
    const char* message;
  } cases[] = {{SK_ARCS, 0, " skin> too many arcs around atom CA"},
               {1, SK_VERTICES - 1, " skin> too many vertices around atom CA"}};
  for (const Case& t : cases) {
    begin();
    ASSERT_EQ(cut(3.0, 0, 0), 1);
    sk.nac = std::max(sk.nac, t.nac);
    sk.nvx = std::max(sk.nvx, t.nvx);
    messages();
    EXPECT_EQ(cut(0, 3.0, 0.5), -1);
    EXPECT_NE(messages().find(t.message), std::string::npos) << t.message;
    EXPECT_LE(sk.nac, SK_ARCS);
    EXPECT_LE(sk.nvx, SK_VERTICES);
  }
}

TEST_F(SkinContourTest, DenseRandomClustersKeepClosedContours) {
  std::mt19937 rng(20261221);
  std::uniform_real_distribution<double> pos(-4.5, 4.5), rad(2.6, 3.4);
  int buried = 0, open = 0;
  for (int trial = 0; trial < 3000; trial++) {
    begin();
    int n = 2 + trial % 25, r = 1;
    // Every intermediate contour set is checked, not only the last.
    for (int i = 0; i < n && r == 1 && !HasFailure(); i++) {
      r = cut(pos(rng), pos(rng), pos(rng), rad(rng));
      if (r == 1) checkContours(1e-6);
    }
    ASSERT_GE(r, 0) << messages();
    if (r == 0) buried++;
    else open++;
    if (HasFailure()) {
      std::string dump;
      char line[200];
      for (const Ball& b : balls) {
        snprintf(line, sizeof line, "{%.17g, %.17g, %.17g, %.17g},\n", b.c[0], b.c[1], b.c[2], b.R);
        dump += line;
      }
      ADD_FAILURE() << "trial " << trial << "\n" << dump;
      return;
    }
  }
  EXPECT_GT(buried, 0);
  EXPECT_GT(open, 0);
}

TEST_F(SkinContourTest, CoincidentAndLatticeNeighboursNeverBreakTheStores) {
  // Repeated neighbours and neighbours on a lattice meet in exact planes.
  for (int pass = 0; pass < 2; pass++) {
    begin();
    int r = 1;
    for (int i = -2; i <= 2 && r == 1; i++)
      for (int j = -2; j <= 2 && r == 1; j++)
        for (int k = 0; k < 2 && r == 1; k++) {
          if (i == 0 && j == 0) continue;
          r = cut(1.5 * i, 1.5 * j, pass ? 2.5 : 2.5 + 0.25 * k, 3.1);
        }
    // An exact degeneracy may end the build with its message, never worse.
    std::string m = messages();
    if (r < 0) {
      EXPECT_NE(m.find("[2057] odd vx number"), std::string::npos) << m;
    }
    EXPECT_LE(sk.nac, SK_ARCS);
    EXPECT_LE(sk.nvx, SK_VERTICES);
    EXPECT_LE(sk.ncy, SK_CONTOURS);
    if (r == 1) checkContours(1e-5);
  }
}

}  // namespace skincontour_test
