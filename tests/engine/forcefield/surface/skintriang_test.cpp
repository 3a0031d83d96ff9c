// The spherical patch triangulation: a small three-corner loop closed by
// the neighbour rule, a sliver closed only by the final step (and left
// open when its corners do not qualify), caps (about the poles, on the
// equator and elsewhere) and an annulus filled from the grid with one
// orientation, no grid point used twice and the covered area close to the
// patch's.
#include "engine/forcefield/surface/skingeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace skintriang_test {

const double kPi = 3.14159265358979323846;

// A corner at polar angle theta and azimuth phi (degrees), with x from
// sin phi and y from cos phi as in the grid.
void place(S_SKCORNER* c, double theta, double phi) {
  double t = theta * kPi / 180, p = phi * kPi / 180;
  c->x = std::sin(p) * std::sin(t);
  c->y = std::cos(p) * std::sin(t);
  c->z = std::cos(t);
}

// Links store[from .. to) into one closed loop in that order.
void link(S_SKCORNER* store, int from, int to) {
  for (int i = from; i < to; i++) {
    store[i].next = &store[i + 1 < to ? i + 1 : from];
    store[i].prev = &store[i > from ? i - 1 : to - 1];
  }
}

// Grid flags: positive inside the band of polar angles (lo, hi) degrees.
void flagBand(double lo, double hi) {
  mkbsgb();
  for (int k = 0; k < BSGB_RINGS; k++)
    for (int j = 0; j < nvxgb[k]; j++) {
      S_BSGB& q = bsgb[BSGB_SLOTS * k + j];
      double th = std::acos(q.z) * 180 / kPi;
      q.flag = th > lo && th < hi ? 1 : 0;
    }
}

// Flat area and orientation of the triangles: each triangle's normal
// against its centroid direction.
struct Cover {
  double area = 0;
  int outward = 0, inward = 0;
};

Cover cover(const S_SKTRIANGLE* tri, int n) {
  Cover c;
  for (int i = 0; i < n; i++) {
    const S_SKCORNER *p = tri[i].c[0], *q = tri[i].c[1], *r = tri[i].c[2];
    double u[3] = {q->x - p->x, q->y - p->y, q->z - p->z};
    double v[3] = {r->x - p->x, r->y - p->y, r->z - p->z};
    double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    c.area += std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) / 2;
    double side = w[0] * (p->x + q->x + r->x) + w[1] * (p->y + q->y + r->y) + w[2] * (p->z + q->z + r->z);
    (side > 0 ? c.outward : c.inward)++;
  }
  return c;
}

class SkinTriangTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    sh->sfProbe = 1.4;
    store.assign(1000, S_SKCORNER{});
    tri.assign(1000, S_SKTRIANGLE{});
  }
  std::vector<S_SKCORNER> store;
  std::vector<S_SKTRIANGLE> tri;
};

TEST_F(SkinTriangTest, SmallLoopIsClosedByItsNeighbour) {
  flagBand(0, 0);  // no grid point may be used
  for (int i = 0; i < 3; i++) place(&store[i], 20, 120.0 * i);
  link(store.data(), 0, 3);
  S_SKCORNER* loops[1] = {&store[0]};
  S_SKCORNER* cursor = &store[3];
  int n = -1;
  triangulateSphericalPatch(1, loops, &cursor, store.data() + store.size(), tri.data(), (int)tri.size(), &n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(loops[0], nullptr);
  EXPECT_EQ(cursor, &store[3]);
  // (a, c, b): back along the loop's direction.
  EXPECT_EQ(tri[0].c[0], &store[0]);
  EXPECT_EQ(tri[0].c[1], &store[2]);
  EXPECT_EQ(tri[0].c[2], &store[1]);
  EXPECT_EQ(cover(tri.data(), 1).outward, 1);
}

TEST_F(SkinTriangTest, SliverIsClosedByTheFinalStepWhenItsCornersQualify) {
  // Two corners 5 degrees apart and one 70 degrees off: every apex score
  // is negative, so only the closing step makes the triangle.
  flagBand(0, 0);
  place(&store[0], 10, 0);
  place(&store[1], 10, 30);
  place(&store[2], 80, 15);
  // Orient the loop so that the patch lies to its right.
  double a[3] = {store[0].x, store[0].y, store[0].z}, b[3] = {store[1].x, store[1].y, store[1].z};
  double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  if (n[0] * store[2].x + n[1] * store[2].y + n[2] * store[2].z > 0) std::swap(store[0], store[1]);
  struct Case {
    int boundary;  // corners below the cursor
    int triangles;
  } cases[] = {{3, 1}, {0, 0}};
  for (const auto& c : cases) {
    for (int i = 0; i < 3; i++) store[i].used = 0;
    link(store.data(), 0, 3);
    S_SKCORNER* loops[1] = {&store[0]};
    S_SKCORNER* cursor = &store[c.boundary];
    int count = -1;
    triangulateSphericalPatch(1, loops, &cursor, store.data() + store.size(), tri.data(), (int)tri.size(), &count);
    EXPECT_EQ(count, c.triangles) << c.boundary;
    EXPECT_EQ(loops[0] == nullptr, c.triangles == 1) << c.boundary;
  }
}

// A cap of radius degrees about d: grid points flagged up to 3 degrees
// inside its rim, the rim of n corners oriented with the cap to its right.
void makeCap(S_SKCORNER* store, const double* dir, double radius, int n) {
  double d[3] = {dir[0], dir[1], dir[2]};
  double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (double& x : d) x /= len;
  mkbsgb();
  for (int k = 0; k < BSGB_RINGS; k++)
    for (int j = 0; j < nvxgb[k]; j++) {
      S_BSGB& q = bsgb[BSGB_SLOTS * k + j];
      double cosq = q.x * d[0] + q.y * d[1] + q.z * d[2];
      q.flag = cosq > std::cos((radius - 3) * kPi / 180) ? 1 : 0;
    }
  // e1, e2 complete d to a right-handed frame; the rim runs from e2 to e1
  // so that (a x b) . d < 0.
  double t[3] = {std::fabs(d[0]) < 0.9 ? 1.0 : 0.0, std::fabs(d[0]) < 0.9 ? 0.0 : 1.0, 0};
  double e1[3] = {d[1] * t[2] - d[2] * t[1], d[2] * t[0] - d[0] * t[2], d[0] * t[1] - d[1] * t[0]};
  len = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
  for (double& x : e1) x /= len;
  double e2[3] = {d[1] * e1[2] - d[2] * e1[1], d[2] * e1[0] - d[0] * e1[2], d[0] * e1[1] - d[1] * e1[0]};
  double cr = std::cos(radius * kPi / 180), sr = std::sin(radius * kPi / 180);
  for (int i = 0; i < n; i++) {
    double psi = -2 * kPi * i / n;
    double c = std::cos(psi), s = std::sin(psi);
    store[i].x = cr * d[0] + sr * (c * e1[0] + s * e2[0]);
    store[i].y = cr * d[1] + sr * (c * e1[1] + s * e2[1]);
    store[i].z = cr * d[2] + sr * (c * e1[2] + s * e2[2]);
  }
  link(store, 0, n);
}

TEST_F(SkinTriangTest, CapsAreFilledFromTheGrid) {
  struct Case {
    double d[3];
    double radius;
  } cases[] = {
      {{0, 0, 1}, 50},     // about the north pole
      {{0, 0, -1}, 45},    // the south pole and its neighbour ring
      {{1, 0, 0}, 40},     // on the equator, x from sin phi
      {{-1, 0.3, 0}, 40},  // the far side of the azimuth's turn
      {{1, 2, -1}, 35},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.d[0] + 10 * t.d[1] + 100 * t.d[2]);
    store.assign(1000, S_SKCORNER{});
    int rim = 24;
    makeCap(store.data(), t.d, t.radius, rim);
    S_SKCORNER* loops[1] = {&store[0]};
    S_SKCORNER* cursor = &store[rim];
    int n = 0;
    triangulateSphericalPatch(1, loops, &cursor, store.data() + store.size(), tri.data(), (int)tri.size(), &n);
    EXPECT_EQ(loops[0], nullptr);
    ASSERT_GT(n, rim);
    Cover c = cover(tri.data(), n);
    EXPECT_EQ(c.inward, 0);
    double cap = 2 * kPi * (1 - std::cos(t.radius * kPi / 180));
    EXPECT_NEAR(c.area, cap, 0.1 * cap);
    // Each new corner came from one grid point, whose flag was negated.
    int used = 0;
    for (int k = 0; k < BSGB_RINGS; k++)
      for (int j = 0; j < nvxgb[k]; j++) used += bsgb[BSGB_SLOTS * k + j].flag < 0;
    EXPECT_EQ(used, cursor - &store[rim]);
    // A disc without holes: F = 2 V - B - 2.
    int corners = (int)(cursor - &store[0]);
    EXPECT_EQ(n, 2 * corners - rim - 2);
    if (t.d[0] == 0 && t.d[2] == -1) {
      EXPECT_LT(bsgb[BSGB_SLOTS * 18].flag, 0);
    }
  }
}

TEST_F(SkinTriangTest, AnnulusIsBridgedAndFilled) {
  // The band between 30 and 70 degrees: the outer rim runs one way, the
  // inner the other, so that the band lies to the right of both.
  flagBand(32, 67);
  int outer = 24, inner = 12;
  for (int i = 0; i < outer; i++) place(&store[i], 70, 15.0 * i);
  for (int i = 0; i < inner; i++) place(&store[outer + i], 30, -30.0 * i);
  link(store.data(), 0, outer);
  link(store.data(), outer, outer + inner);
  S_SKCORNER* loops[2] = {&store[0], &store[outer]};
  S_SKCORNER* cursor = &store[outer + inner];
  int n = 0;
  triangulateSphericalPatch(2, loops, &cursor, store.data() + store.size(), tri.data(), (int)tri.size(), &n);
  EXPECT_EQ(loops[0], nullptr);
  EXPECT_EQ(loops[1], nullptr);
  Cover c = cover(tri.data(), n);
  EXPECT_EQ(c.inward, 0);
  double band = 2 * kPi * (std::cos(30 * kPi / 180) - std::cos(70 * kPi / 180));
  EXPECT_NEAR(c.area, band, 0.1 * band);
}

TEST_F(SkinTriangTest, FullStoresStopTheCallWithTheirMessage) {
  // The 50-degree cap needs about 25 grid corners and 70 triangles: stores
  // cut below that stop the call there, nothing written past their ends.
  struct Case {
    int corners;    // room for new corners
    int triangles;  // room for triangles
    const char* message;
  } cases[] = {
      {5, 1000, "too many corners in one patch"},
      {1000, 10, "too many triangles in one patch"},
      {1000, 1000, nullptr},
  };
  const double pole[3] = {0, 0, 1};
  const int rim = 24;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.corners * 10000 + c.triangles);
    store.assign(1000, S_SKCORNER{});
    tri.assign(1000, S_SKTRIANGLE{});
    makeCap(store.data(), pole, 50, rim);
    S_SKCORNER* loops[1] = {&store[0]};
    S_SKCORNER* cursor = &store[rim];
    int n = -1;
    std::string errors = testshell::errorsOf([&] {
      int ok = triangulateSphericalPatch(1, loops, &cursor, &store[rim + c.corners], tri.data(),
                                         c.triangles, &n);
      EXPECT_EQ(ok, c.message ? 0 : 1);
    });
    errors += testshell::drain(err);
    EXPECT_LE(cursor, &store[rim + c.corners]);
    EXPECT_LE(n, c.triangles);
    EXPECT_GT(n, 0);
    for (int i = rim + c.corners; i < 1000; i++) ASSERT_EQ(store[i].used, 0) << i;
    for (int i = c.triangles; i < 1000; i++) ASSERT_EQ(tri[i].c[0], nullptr) << i;
    if (c.message)
      EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    else
      EXPECT_EQ(loops[0], nullptr);
  }
}

}  // namespace skintriang_test
