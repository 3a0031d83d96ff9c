// Tests of the surface measures on a unit cube and a triangulated sphere:
// area, volume signed by the winding or turned by the normals, the
// envelope test of an open surface, the solid-angle inside test, the
// refusals of empty and open grobs, and the bounds of points and atoms.
#include "engine/objects/model/grobmeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace grobmeasure_test {

using testshell::drain;

// A graphics object over vectors the test owns.
struct Grob {
  // Points and normals hold three floats a vertex and triangles three vertex indices. The engine
  // struct g only borrows these buffers, so the vectors must outlive its use.
  std::vector<float> points, normals;
  std::vector<int> triangles;
  S_VAGROB g{};
  // Counts and pointers are taken anew on each call, because adding to or resizing a vector may
  // move its buffer; call it again after every edit. Other fields of g, such as display, are left
  // as the test set them, and an empty vector becomes a null pointer.
  S_VAGROB* get() {
    std::strcpy(g.name, "box");
    g.npoints = static_cast<int>(points.size() / 3);
    g.points = points.empty() ? nullptr : points.data();
    g.norm = normals.empty() ? nullptr : normals.data();
    g.ntr = static_cast<int>(triangles.size() / 3);
    g.tr = triangles.empty() ? nullptr : triangles.data();
    return &g;
  }
};

// The unit cube, faces wound counter-clockwise seen from outside (or the
// other way round): corner x + 2y + 4z.
Grob cube(bool inward = false) {
  Grob c;
  // The bits of k are the coordinates: k = 5 is binary 101 and gives the corner (1, 0, 1).
  for (int k = 0; k < 8; k++) c.points.insert(c.points.end(), {float(k & 1), float((k >> 1) & 1), float((k >> 2) & 1)});
  // Winding example: 1, 3, 7, 5 runs (1,0,0), (1,1,0), (1,1,1), (1,0,1), whose first two edges
  // have the cross product (1,0,0), pointing out of the cube. This x = 1 face must stay last,
  // since the envelope test cuts it off the end.
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    // Both halves share the diagonal q[0]-q[2] and keep the winding of the quad.
    int t[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
    // Swapping two corners of a triangle reverses its normal without changing its area.
    if (inward) std::swap(t[1], t[2]), std::swap(t[4], t[5]);
    c.triangles.insert(c.triangles.end(), t, t + 6);
  }
  return c;
}

// A sphere of radius 1 about the origin: rings of a UV sphere, every
// triangle turned to face outwards.
Grob sphere(int lat = 8, int lon = 16) {
  Grob s;
  auto add = [&](double th, double ph) {
    s.points.insert(s.points.end(), {float(std::sin(th) * std::cos(ph)), float(std::sin(th) * std::sin(ph)), float(std::cos(th))});
  };
  add(0, 0);
  for (int i = 1; i < lat; i++)
    for (int j = 0; j < lon; j++) add(M_PI * i / lat, 2 * M_PI * j / lon);
  add(M_PI, 0);
  // Index 0 is the north pole, then come lat - 1 rings of lon points, then the south pole: with 8
  // and 16 it is 1 + 7 * 16 = 113.
  int south = 1 + (lat - 1) * lon;
  // The modulo closes a ring: at(1, 16) is at(1, 0), so no seam of doubled points arises.
  auto at = [&](int i, int j) { return 1 + (i - 1) * lon + (j % lon); };
  auto tri = [&](int a, int b, int c) {
    const float* p = s.points.data();
    double u[3], v[3], n[3], m[3];
    for (int k = 0; k < 3; k++) u[k] = p[3 * b + k] - p[3 * a + k], v[k] = p[3 * c + k] - p[3 * a + k];
    n[0] = u[1] * v[2] - u[2] * v[1], n[1] = u[2] * v[0] - u[0] * v[2], n[2] = u[0] * v[1] - u[1] * v[0];
    for (int k = 0; k < 3; k++) m[k] = p[3 * a + k] + p[3 * b + k] + p[3 * c + k];
    // The sum of the corners points away from the origin, so a negative product with the normal
    // means the triangle faces inwards. This works only because the sphere is centred on the
    // origin.
    if (n[0] * m[0] + n[1] * m[1] + n[2] * m[2] < 0) std::swap(b, c);
    s.triangles.insert(s.triangles.end(), {a, b, c});
  };
  // Each step in longitude adds one triangle at each pole and two for each quad between
  // neighbouring rings, 16 * (2 + 2 * 6) = 224 by default.
  for (int j = 0; j < lon; j++) {
    tri(0, at(1, j), at(1, j + 1));
    tri(south, at(lat - 1, j), at(lat - 1, j + 1));
    for (int i = 1; i < lat - 1; i++) {
      tri(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      tri(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  }
  return s;
}

class GrobMeasureTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 0);
  }
  double rout() {
    int type = 0;
    return static_cast<S_VADB*>(fnimnaValue("r_out", &type))->value;
  }
  template <class F>
  std::string reportOf(F f) {
    // A message may arrive on stderr or in the shell's error stream, so both are joined, stderr
    // first.
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr() + drain(err);
  }
};

TEST_F(GrobMeasureTest, UnitCubeAreaVolumeAndRatio) {
  Grob c = cube();
  double area = 0, volume = 0, ratio = -1;
  EXPECT_EQ(grobArea(c.get(), &area, &ratio, 0), 1);
  EXPECT_NEAR(area, 6, 1e-12);
  EXPECT_NEAR(rout(), 6, 1e-12);
  EXPECT_EQ(ratio, -1);  // without the error bit no ratio
  // Bit 61 of the flags asks for the ratio, which is near 0 here because the normals of a closed
  // surface cancel.
  EXPECT_EQ(grobArea(c.get(), &area, &ratio, 1ull << 61), 1);
  EXPECT_NEAR(ratio, 0, 1e-12);
  EXPECT_EQ(grobVolume(c.get(), &volume, &ratio), 1);
  EXPECT_NEAR(volume, 1, 1e-12);
  EXPECT_NEAR(ratio, 0, 1e-12);
  Grob in = cube(true);
  EXPECT_EQ(grobVolume(in.get(), &volume, &ratio), 1);
  EXPECT_NEAR(volume, -1, 1e-12);
  // Normals that agree with the winding turn every triangle.
  for (int k = 0; k < 8; k++)
    for (int j = 0; j < 3; j++) c.normals.push_back(c.points[3 * k + j] - 0.5f);
  // The normals added run from the cube's centre to each corner, so they point outwards like the
  // winding, and the volume changes sign from 1 to -1.
  EXPECT_EQ(grobVolume(c.get(), &volume, &ratio), 1);
  EXPECT_NEAR(volume, -1, 1e-12);
  EXPECT_NEAR(ratio, 0, 1e-12);
}

TEST_F(GrobMeasureTest, EnvelopeWarnings) {
  setLogical("l_warn", 1);
  Grob open = cube();
  // Six indices are two triangles, the whole x = 1 face, which leaves an area of 5.
  open.triangles.resize(open.triangles.size() - 6);  // one face missing
  double volume = 0, ratio = 0;
  std::string r = reportOf([&] { EXPECT_EQ(grobVolume(open.get(), &volume, &ratio), 1); });
  EXPECT_NE(r.find(" Warning> [185] Volume(box) may be improperly calculated: envelope test failed; Sum(normals)/area="),
            std::string::npos) << r;
  // Each face adds two cross products of length 1, so the five remaining faces sum to a vector of
  // length 2 and the ratio is 0.4.
  EXPECT_NEAR(ratio, 2.0 / 5.0, 1e-12);  // |the missing face's 2 n| / area 5
  Grob closed = cube();
  r = reportOf([&] { grobVolume(closed.get(), &volume, &ratio); });
  EXPECT_NE(r.find(" Warning> [186] Volume(box) may be improperly calculated: envelope test OK, but no in/outside criterion"),
            std::string::npos) << r;
  // The solid mark supplies the criterion that warning 186 asks for. It survives the next get(),
  // which does not touch display.
  closed.g.display[0] = GROB_SOLID;
  r = reportOf([&] { grobVolume(closed.get(), &volume, &ratio); });
  EXPECT_EQ(r, "");
}

TEST_F(GrobMeasureTest, InsideBySolidAngle) {
  // The mesh is only an approximate sphere, yet a closed surface covers exactly 4 pi from any
  // point inside and 0 from outside, hence the tight tolerance.
  Grob s = sphere();
  struct Case {
    double p[3];
    double value;
  } cases[] = {
      {{0, 0, 0}, 4 * M_PI},
      {{0.3, -0.2, 0.4}, 4 * M_PI},
      {{3, 0, 0}, 0},
      {{0, 0, -1.5}, 0},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(grobInside(s.get(), c.p, &v), 1);
    EXPECT_NEAR(v, c.value, 1e-9) << c.p[0] << " " << c.p[1] << " " << c.p[2];
  }
  Grob c = cube();
  double centre[3] = {0.5, 0.5, 0.5}, v = 0;
  EXPECT_EQ(grobInside(c.get(), centre, &v), 1);
  EXPECT_NEAR(v, 4 * M_PI, 1e-9);
  // This point coincides with vertex 7 of the cube, where the solid angle is undefined.
  double corner[3] = {1, 1, 1};
  std::string r = reportOf([&] { EXPECT_EQ(grobInside(c.get(), corner, &v), 0); });
  EXPECT_NE(r.find("point is on the grob surface"), std::string::npos);
}

TEST_F(GrobMeasureTest, EmptyAndOpenGrobsAreRefused) {
  Grob empty;
  Grob points = cube();
  points.triangles.clear();
  double a = 0, v = 5, ratio = 0, p[3] = {0, 0, 0};
  // The calls are stored and run in the loop below; they capture by reference, so the grobs and
  // result variables must outlive the table.
  struct Case {
    std::function<int()> call;
    std::string message;
  } cases[] = {
      {[&] { return grobArea(empty.get(), &a, &ratio, 0); }, "[1769] can't calculate Area of empty grob box"},
      {[&] { return grobArea(points.get(), &a, &ratio, 0); }, "[1770] can't calculate Area of not solid grob box"},
      {[&] { return grobVolume(empty.get(), &v, &ratio); }, "[1771] can't calculate Volume of empty grob box"},
      {[&] { return grobVolume(points.get(), &v, &ratio); }, "[1772] can't calculate Volume of grob box : it is not solid"},
      {[&] { return grobInside(empty.get(), p, &v); }, "[1771] can't calculate Volume of empty grob box"},
      {[&] { return grobInside(points.get(), p, &v); }, "[1772] can't calculate inside of grob box : it is not solid"},
  };
  for (const Case& c : cases) {
    std::string r = reportOf([&] { EXPECT_EQ(c.call(), 0) << c.message; });
    EXPECT_NE(r.find(c.message), std::string::npos) << r;
  }
  // A solid grob without triangles: no volume, and no inside either.
  points.g.display[0] = GROB_SOLID;
  EXPECT_EQ(grobVolume(points.get(), &v, &ratio), 1);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(rout(), 0);
  std::string r = reportOf([&] { EXPECT_EQ(grobInside(points.get(), p, &v), 0); });
  EXPECT_EQ(r, "");
  // Triangles naming points that do not exist are left out.
  Grob bad = cube();
  // Index 99 is past the eight points and -1 is below zero. Both triangles drop out, and the
  // twelve good ones still give 6.
  bad.triangles.insert(bad.triangles.end(), {0, 7, 99, -1, 2, 3});
  EXPECT_EQ(grobArea(bad.get(), &a, &ratio, 0), 1);
  EXPECT_NEAR(a, 6, 1e-12);
}

TEST_F(GrobMeasureTest, BoxAndSphereOfPointsAndAtoms) {
  S_VAMT m{};
  float rows[3][3] = {{0, 0, 0}, {2, 0, 0}, {1, 4, -2}};
  float* ptrs[3] = {rows[0], rows[1], rows[2]};
  m.mt = ptrs;
  m.rows = 3;
  m.cols = 3;
  double cx, cy, cz, r2, x0, x1, y0, y1, z0, z1;
  EXPECT_EQ(box_and_sphere(&m, 0, &cx, &cy, &cz, &r2, &x0, &x1, &y0, &y1, &z0, &z1), 1);
  EXPECT_DOUBLE_EQ(cx, 1);
  EXPECT_DOUBLE_EQ(cy, 4.0 / 3);
  EXPECT_DOUBLE_EQ(cz, -2.0 / 3);
  // The centre is the mean of the points, not the middle of the box, and r2 is the largest squared
  // distance from it: the third point gives 64/9 + 16/9 = 80/9, the first only 29/9.
  EXPECT_NEAR(r2, 0 + (4 - 4.0 / 3) * (4 - 4.0 / 3) + (2 - 2.0 / 3) * (2 - 2.0 / 3), 1e-12);
  EXPECT_EQ((std::vector<double>{x0, x1, y0, y1, z0, z1}), (std::vector<double>{0, 2, 0, 4, -2, 0}));
  // Every output is optional, and the result is still 1 without them.
  EXPECT_EQ(box_and_sphere(&m, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            1);
  // Atoms of a slot; an empty slot writes nothing.
  S_OB* ob = seltree::addObject("o", 3, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"n", "ca", "c"}}}}});
  const int S = 5;
  zcslat(S);
  EXPECT_EQ(box_and_sphere(nullptr, S, &cx, &cy, &cz, &r2, &x0, &x1, &y0, &y1, &z0, &z1), 0);
  // The centre from the matrix case is still there, which shows that the failed call wrote nothing
  // to it.
  EXPECT_DOUBLE_EQ(cx, 1);
  EXPECT_EQ(box_and_sphere(nullptr, 40, &cx, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            0);
  S_AT* a = seltree::atomAt(ob, 0);
  S_AT* b = seltree::atomAt(ob, 2);
  // The middle atom stays unselected. The object needs its bit set here as well as the two atoms.
  a->selMask |= 1u << S, b->selMask |= 1u << S, ob->selMask |= 1u << S;
  EXPECT_EQ(box_and_sphere(nullptr, S, &cx, nullptr, nullptr, &r2, &x0, &x1, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_DOUBLE_EQ(cx, (a->x + b->x) / 2);
  EXPECT_DOUBLE_EQ(x0, a->x);
  EXPECT_DOUBLE_EQ(x1, b->x);
  // With two points the mean is their midpoint, so the squared radius is a quarter of the squared
  // distance; x alone suffices because the two atoms differ in no other coordinate.
  EXPECT_DOUBLE_EQ(r2, (b->x - a->x) * (b->x - a->x) / 4);
}

}  // namespace grobmeasure_test
