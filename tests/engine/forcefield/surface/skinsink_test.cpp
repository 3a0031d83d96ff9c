// Tests of the skin's triangle sink fed with triangles directly: the area
// and volume terms of the three patch kinds on the faces of an
// octahedron, the corner filter, the vertex arrays and their doubling,
// growth failure, and the boundary elements with their weights and the
// per-atom limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/forcefield/energy/bem.h"
#include "engine/forcefield/energy/colortable.h"  // kr
#include "engine/forcefield/surface/skin.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/forcefield/surface/skinfixture.h"

namespace skinsink_test {

// The eight faces of the octahedron of unit directions, each wound
// counter-clockwise seen from outside.
std::vector<std::vector<std::vector<double>>> octahedronFaces() {
  std::vector<std::vector<std::vector<double>>> faces;
  for (int sx = -1; sx <= 1; sx += 2)
    for (int sy = -1; sy <= 1; sy += 2)
      for (int sz = -1; sz <= 1; sz += 2) {
        std::vector<double> a{double(sx), 0, 0}, b{0, double(sy), 0}, c{0, 0, double(sz)};
        // (b - a) x (c - a) points along (sx, sy, sz) times sx sy sz.
        if (sx * sy * sz > 0) faces.push_back({a, b, c});
        else faces.push_back({a, c, b});
      }
  return faces;
}

// A convex or concave triangle on the sphere (centre c, radius rho) from
// unit directions; a saddle triangle takes the positions c + rho u and the
// normals -u.
S_SKTRI triangle(int kind, const std::vector<std::vector<double>>& u, const double* c, double rho, S_AT* owner,
                 int counted = 1) {
  S_SKTRI t{};
  t.kind = kind;
  t.rho = rho;
  t.owner = owner;
  t.counted = counted;
  for (int d = 0; d < 3; d++) t.c[d] = c[d];
  for (int i = 0; i < 3; i++)
    for (int d = 0; d < 3; d++) {
      t.u[i][d] = u[i][d];
      t.x[i][d] = c[d] + rho * u[i][d];
      t.n[i][d] = kind == SK_CONCAVE ? u[i][d] : -u[i][d];
    }
  return t;
}

void expectFloats(const float* v, float a, float b, float c) {
  EXPECT_FLOAT_EQ(v[0], a);
  EXPECT_FLOAT_EQ(v[1], b);
  EXPECT_FLOAT_EQ(v[2], c);
}

class SkinSinkTest : public skinfixture::SkinTest {
protected:
  void SetUp() override {
    SkinTest::SetUp();
    if (HasFatalFailure()) return;
    owner = obFirstAtom(balls("sink", {{0, 0, 0, 1.5}, {4, 0, 0, 1.5}}));
    sk.at = owner;
    sk.surfaceIndex = 0;
    sk.nSurface = 1;
    sk.lists = nullptr;
    sk.atomBase = 0;
    skResetSums();
  }
  void TearDown() override {
    if (sh) {
      std::free(sh->cobuun);
      std::free(sh->nrbuun);
      std::free(sh->buel);
      std::free(sh->buix);
      sh->cobuun = sh->nrbuun = nullptr;
      sh->buel = nullptr;
      sh->buix = nullptr;
      sh->nbuat = 0;
    }
    SkinTest::TearDown();
  }
  void grobArrays(long long capacity, bool colours) {
    sh->coskvx = static_cast<float*>(std::calloc(3 * capacity, sizeof(float)));
    sh->nrskvx = static_cast<float*>(std::calloc(3 * capacity, sizeof(float)));
    sh->krskvx = colours ? static_cast<float*>(std::calloc(3 * capacity, sizeof(float))) : nullptr;
    sh->nskvx = 0;
    sk.vertexCapacity = capacity;
  }
  void elementArrays(int atoms) {
    sh->cobuun = static_cast<S_FLVECT*>(std::calloc(600 * atoms, sizeof(S_FLVECT)));
    sh->nrbuun = static_cast<S_FLVECT*>(std::calloc(600 * atoms, sizeof(S_FLVECT)));
    sh->buel = static_cast<float*>(std::calloc(600 * atoms, sizeof(float)));
    sh->buix = static_cast<int*>(std::calloc(atoms, sizeof(int)));
    for (int s = 0; s < atoms; s++) sh->buix[s] = 600 * s;
    sk.nSurface = atoms;
  }
  S_AT* owner = nullptr;
};

// Area and six times the volume of the eight faces of an octahedron of
// radius 2 whose sphere is centred away from the origin: the centre
// drops out of the closed sum; concave patches count negative volume.
TEST_F(SkinSinkTest, OctahedronAreaAndVolume) {
  const double c[3] = {3.0, -1.0, 2.5}, r = 2.0;
  const double face = r * r * std::sqrt(3.0) / 2;  // r^2 |K| / 2 with |K| = sqrt(3)
  struct Case {
    int kind, mode;
    double area, volume;  // expected sums (volume: r_out)
  } cases[] = {
      {SK_CONVEX, SK_AREA, 8 * face, 8 * 2 * face * r / 6},
      {SK_CONVEX, SK_VOLUME, 8 * face, 8 * 2 * face * r / 6},
      {SK_CONCAVE, SK_VOLUME, 8 * face, -8 * 2 * face * r / 6},
      // saddle: positions c + r u, normals -u: x . N sums to -3 r - C . (u0+u1+u2)
      {SK_SADDLE, SK_VOLUME, 8 * face, 8 * (2.0 / 3.0) * face * 3 * r / 6},
  };
  for (const Case& k : cases) {
    skResetSums();
    owner->area = 0;
    sk.mode = k.mode;
    for (const auto& f : octahedronFaces()) ASSERT_EQ(emitSkinTriangle(triangle(k.kind, f, c, r, owner)), 1);
    EXPECT_EQ(sk.ntriangles, 8) << k.kind;
    EXPECT_NEAR(sk.area, k.area, 1e-9) << k.kind;
    EXPECT_NEAR(sk.volume6 / 6, k.volume, 1e-9) << k.kind;
    EXPECT_NEAR(owner->area, k.area, 1e-5) << k.kind;
    skFinish();
    EXPECT_NEAR(real("r_out"), k.mode == SK_AREA ? k.area : k.volume, 1e-9) << k.kind;
    EXPECT_EQ(integer("i_out"), 8) << k.kind;
  }
}

// The corner filter: an uncounted convex or concave triangle adds nothing
// in the measuring modes; saddles always count.
TEST_F(SkinSinkTest, UncountedTrianglesAreSkipped) {
  const double c[3] = {0, 0, 0};
  const auto f = octahedronFaces()[0];
  sk.mode = SK_AREA;
  EXPECT_EQ(emitSkinTriangle(triangle(SK_CONVEX, f, c, 1.5, owner, 0)), 1);
  EXPECT_EQ(emitSkinTriangle(triangle(SK_CONCAVE, f, c, 1.4, owner, 0)), 1);
  EXPECT_EQ(sk.ntriangles, 0);
  EXPECT_EQ(sk.area, 0);
  EXPECT_EQ(emitSkinTriangle(triangle(SK_SADDLE, f, c, 1.5, owner, 0)), 1);
  EXPECT_EQ(sk.ntriangles, 1);
  sk.mode = SK_GROB;
  grobArrays(8, false);
  EXPECT_EQ(emitSkinTriangle(triangle(SK_CONVEX, f, c, 1.5, owner, 0)), 1);
  EXPECT_EQ(sh->nskvx, 0);
  sk.mode = SK_ENERGY;
  elementArrays(1);
  EXPECT_EQ(emitSkinTriangle(triangle(SK_CONCAVE, f, c, 1.4, owner, 0)), 1);
  EXPECT_EQ(sh->buix[0], 0);
}

// Vertices of the three kinds in their corner orders, colours only for
// convex corners, and the arrays doubling past the capacity with the
// earlier vertices kept.
TEST_F(SkinSinkTest, VertexArraysGrowByDoubling) {
  const double c[3] = {1, 2, 3};
  const auto f = octahedronFaces()[7];  // (1,0,0) (0,1,0) (0,0,1)
  sk.mode = SK_GROB;
  grobArrays(4, true);
  owner->skinColor = 4;
  ASSERT_EQ(emitSkinTriangle(triangle(SK_CONVEX, f, c, 2.0, owner)), 1);
  EXPECT_EQ(sk.vertexCapacity, 4);
  ASSERT_EQ(emitSkinTriangle(triangle(SK_CONCAVE, f, c, 1.4, owner)), 1);  // the 4th vertex doubles
  EXPECT_EQ(sk.vertexCapacity, 8);
  ASSERT_EQ(emitSkinTriangle(triangle(SK_SADDLE, f, c, 2.0, owner)), 1);
  EXPECT_EQ(sh->nskvx, 9);
  EXPECT_EQ(sk.vertexCapacity, 16);
  const float* x = sh->coskvx;
  const float* n = sh->nrskvx;
  const float* k = sh->krskvx;
  // convex corner 0: c + 2 (1,0,0), normal -(1,0,0), the palette colour
  expectFloats(x, 3, 2, 3);
  expectFloats(n, -1, 0, 0);
  expectFloats(k, kr[4].r, kr[4].g, kr[4].b);
  // concave first vertex is corner 2: c + 1.4 (0,0,1), normal (0,0,1), no colour
  expectFloats(x + 9, 1, 2, 4.4f);
  expectFloats(n + 9, 0, 0, 1);
  expectFloats(k + 9, 0, 0, 0);
  // saddle vertices as given: corner 1 is c + 2 (0,1,0), normal -(0,1,0)
  expectFloats(x + 21, 1, 4, 3);
  expectFloats(n + 21, 0, -1, 0);
}

// A growth that fails reports the reallocation and the fresh allocation,
// frees the arrays and fails the triangle.
TEST_F(SkinSinkTest, FailedGrowthFreesTheArrays) {
  const double c[3] = {0, 0, 0};
  sk.mode = SK_GROB;
  grobArrays(2, false);
  const S_SKTRI t = triangle(SK_CONVEX, octahedronFaces()[0], c, 1.5, owner);
  vkAllocFailAfter(1);
  const int ok = call([&] { return emitSkinTriangle(t); });
  vkAllocFailAfter(0);
  EXPECT_EQ(ok, 0);
  EXPECT_NE(reported.find("*** NO MORE MEMORY, COMMAND FAILED *** while NREALLOC(sh->coskvx,S_FLVECT,4) in"),
            std::string::npos)
      << reported;
  EXPECT_NE(reported.find("*** NO MORE MEMORY, COMMAND FAILED *** while NNEW(S_FLVECT,4) in"), std::string::npos)
      << reported;
  EXPECT_EQ(sh->coskvx, nullptr);
  EXPECT_EQ(sh->nrskvx, nullptr);
  EXPECT_EQ(sh->nskvx, 0);
}

// Boundary elements: centre, outward area vector and weight r^1.333 of
// each kind; degenerate elements stay in place to be overwritten.
TEST_F(SkinSinkTest, BoundaryElements) {
  const double c[3] = {0, 0, 0};
  const auto f = octahedronFaces()[7];  // (1,0,0) (0,1,0) (0,0,1)
  sk.mode = SK_ENERGY;
  elementArrays(1);
  const double unitArea = std::sqrt(3.0) / 2;
  struct Case {
    int kind;
    double rho, weight, outward;  // outward: sign of the vector along (1,1,1)
  } cases[] = {
      {SK_CONVEX, 2.0, unitArea * std::pow(2.0, 1.333), 1},
      {SK_CONCAVE, 1.4, -unitArea * std::pow(1.4, 1.333), -1},
      {SK_SADDLE, 2.0, 0, 1},
  };
  int e = 0;
  for (const Case& k : cases) {
    ASSERT_EQ(emitSkinTriangle(triangle(k.kind, f, c, k.rho, owner)), 1);
    ASSERT_EQ(sh->buix[0], e + 1) << k.kind;
    EXPECT_NEAR(sh->buel[e], k.weight, 1e-5) << k.kind;
    const S_FLVECT& v = sh->nrbuun[e];
    const double along = (v.x + v.y + v.z) / std::sqrt(3.0);
    EXPECT_NEAR(along, k.outward * k.rho * k.rho * unitArea, 1e-5) << k.kind;
    // rho times the mean direction; for the saddle the mean of its corners
    EXPECT_NEAR(sh->cobuun[e].x, k.rho / 3, 1e-6) << k.kind;
    EXPECT_NEAR(sh->cobuun[e].z, k.rho / 3, 1e-6) << k.kind;
    e++;
  }
  // Three equal directions: no area, the end stays.
  ASSERT_EQ(emitSkinTriangle(triangle(SK_CONVEX, {f[0], f[0], f[0]}, c, 2.0, owner)), 1);
  EXPECT_EQ(sh->buix[0], e);
}

// 599 elements fill an atom's block to its last slot, later ones
// overwrite it; the finish warns with 600 and leaves the atom count.
TEST_F(SkinSinkTest, ElementLimitPerAtom) {
  const double c[3] = {0, 0, 0};
  const auto f = octahedronFaces()[7];
  sk.mode = SK_ENERGY;
  sk.m1 = 1;
  elementArrays(2);
  sk.warn = sk.info = 1;
  for (int i = 0; i < 598; i++) ASSERT_EQ(emitSkinTriangle(triangle(SK_CONVEX, f, c, 2.0, owner)), 1);
  EXPECT_EQ(sh->buix[0], 598);
  call([] { return skFinish(), 1; });
  EXPECT_EQ(reported.find("[234]"), std::string::npos) << reported;
  for (int i = 0; i < 5; i++) ASSERT_EQ(emitSkinTriangle(triangle(SK_CONVEX, f, c, 2.0, owner)), 1);
  EXPECT_EQ(sh->buix[0], 599);
  EXPECT_EQ(sh->buix[1], 600);
  call([] { return skFinish(), 1; });
  reported += printed;
  EXPECT_NE(reported.find(" Warning> [234] too many boundary elements per atom ( 600 at "), std::string::npos)
      << reported;
  EXPECT_NE(printed.find(" Info> max.boundary elements per atom = 600 (can work up to 600)\n"), std::string::npos)
      << printed;
  EXPECT_EQ(sh->nbuat, 2);
}

}  // namespace skinsink_test
