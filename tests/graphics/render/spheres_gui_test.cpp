// Spheres and sticks in a real context: the latitude sphere's rings and
// inward normals, the sphere-list cache keyed by radius to 0.01 and
// quality with its [588] limit, the unit stick and its list cache, the
// stick drawn in place, the cut disc, and the atom ball's culling.
#include <gtest/gtest.h>

#include "tests/graphics/render/dsfeedback.h"

#include <cmath>

#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "graphics/render/spheres.h"

namespace spheres_gui_test {

using dsfeedback::only;
using dsfeedback::Prim;
using dsfeedback::replay;

using SpheresTest = glfixture::GlTest;

TEST_F(SpheresTest, RadiiSharingHundredthsShareOneList) {
  setSettingInteger("GRAPHICS.quality", 5);
  vkSphereIndex(0, 0);
  const int l1 = vkSphereIndex(0, 1.499);
  EXPECT_EQ(l1, SPHERE_LI_OFF);
  EXPECT_EQ(vkSphereIndex(0, 1.491), l1);
  EXPECT_EQ(vkSphereIndex(0, 1.49), l1);
  EXPECT_EQ(sphereCacheCount(), 1);
  EXPECT_EQ(vkSphereIndex(0, 1.5), SPHERE_LI_OFF + 2);
  setSettingInteger("GRAPHICS.quality", 6);
  EXPECT_EQ(vkSphereIndex(0, 1.499), SPHERE_LI_OFF + 4);
  EXPECT_TRUE(glIsList(SPHERE_LI_OFF + 4));
  // A cached list lost with its context is made again under its number.
  glDeleteLists(SPHERE_LI_OFF + 4, 1);
  EXPECT_EQ(vkSphereIndex(0, 1.499), SPHERE_LI_OFF + 4);
  EXPECT_TRUE(glIsList(SPHERE_LI_OFF + 4));
  vkSphereIndex(0, 0);
  EXPECT_EQ(sphereCacheCount(), 0);
}

TEST_F(SpheresTest, TheTwoThousandFiveHundredFirstRadiusIsRefused) {
  setSettingInteger("GRAPHICS.quality", 1);
  vkSphereIndex(0, 0);
  for (int i = 1; i <= SPHERE_CACHE_MAX; ++i) vkSphereIndex(0, 0.01 * i);
  EXPECT_EQ(sphereCacheCount(), SPHERE_CACHE_MAX);
  std::string e = testshell::errorsOf([] { EXPECT_EQ(vkSphereIndex(0, 30.0), SPHERE_LI_OFF); });
  EXPECT_NE(e.find("[588] too many different atom radii"), std::string::npos) << e;
  EXPECT_EQ(vkSphereIndex(0, 0.01 * 7), SPHERE_LI_OFF + 2 * 6);  // cached ones still found
  vkSphereIndex(0, 0);
}

TEST_F(SpheresTest, RingsAreClampedToTwoAndTwentyNine) {
  struct Case {
    double radius;
    int q, rings;
  } cases[] = {{0.01, 1, 2}, {0.5, 1, 2}, {1.5, 5, 5}, {100, 5, 29}, {2.0, 20, 17}};
  for (const Case& c : cases)
    EXPECT_EQ(sphereRings(c.radius, c.q), c.rings) << c.radius << " " << c.q;
  EXPECT_EQ(stickFacets(1), 4);
  EXPECT_EQ(stickFacets(5), 10);
}

TEST_F(SpheresTest, HemisphereHasSixKPointsOnRingKAndInwardNormals) {
  setSettingInteger("GRAPHICS.quality", 5);
  const double r = 1.5;
  const int L = sphereRings(r, 5);
  std::vector<Prim> tri = only(replay([&] { mkBallNow(nullptr, 0, r); }), GL_POLYGON_TOKEN);
  // Pole fan 6, strips 12k + 6 for k = 1..L-1 (plus one degenerate per
  // sextant), the disc fan over ring L's 6L points: 6L - 2.
  size_t surface = 6, disc = 6 * L - 2;
  for (int k = 1; k < L; ++k) surface += 12 * k + 6;
  size_t nonDegenerate = 0, onSphere = 0;
  for (const Prim& p : tri) {
    const auto& v = p.v;
    const double ax = v[1].x - v[0].x, ay = v[1].y - v[0].y, az = v[1].z - v[0].z;
    const double bx = v[2].x - v[0].x, by = v[2].y - v[0].y, bz = v[2].z - v[0].z;
    const double area = std::sqrt(std::pow(ay * bz - az * by, 2) + std::pow(az * bx - ax * bz, 2) +
                                  std::pow(ax * by - ay * bx, 2));
    if (area < 1e-9) continue;
    ++nonDegenerate;
    bool all = true;
    for (const auto& x : v) all &= std::fabs(std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z) - r) < 2e-3;
    onSphere += all && (v[0].z > 1e-3 || v[1].z > 1e-3 || v[2].z > 1e-3);
  }
  EXPECT_EQ(nonDegenerate, surface + disc);
  EXPECT_EQ(onSphere, surface);
  // The full sphere draws both halves.
  EXPECT_EQ(only(replay([&] { mkBallNow(nullptr, 1, r); }), GL_POLYGON_TOKEN).size(), 2 * tri.size());
}

TEST_F(SpheresTest, StickListIsCompiledOnlyWhenItsParametersChange) {
  setSettingInteger("GRAPHICS.quality", 5);
  resetStickListCache();
  EXPECT_DOUBLE_EQ(makeStickList(10099, 0, 0.257, 0), 0.25);
  ASSERT_TRUE(glIsList(10099));
  // Overwritten by hand: a second call with the same arguments leaves it.
  glNewList(10099, GL_COMPILE);
  glEndList();
  makeStickList(10099, 0, 0.251, 0);
  EXPECT_TRUE(dsfeedback::replayList(10099).empty());
  makeStickList(10099, 0, 0.26, 0);
  EXPECT_EQ(only(dsfeedback::replayList(10099), GL_POLYGON_TOKEN).size(), 20u);
  setSettingInteger("GRAPHICS.quality", 1);
  makeStickList(10099, 0, 0.26, 0);
  EXPECT_EQ(only(dsfeedback::replayList(10099), GL_POLYGON_TOKEN).size(), 8u);  // 4 facets
}

TEST_F(SpheresTest, StickInPlaceRunsFromAToAMinusB) {
  setSettingInteger("GRAPHICS.quality", 5);
  const double A[3] = {1, 1, 0}, B[3] = {0, 0, -2};
  const float c[4] = {1, 0, 0, 1};
  std::vector<Prim> tri = only(replay([&] { makeStickNow(A, B, c, 0, 0, 0.5, 0); }), GL_POLYGON_TOKEN);
  ASSERT_EQ(tri.size(), 20u);
  for (const Prim& p : tri)
    for (const auto& v : p.v) {
      EXPECT_NEAR(std::hypot(v.x - 1, v.y - 1), 0.5, 1e-3);
      EXPECT_TRUE(std::fabs(v.z) < 1e-3 || std::fabs(v.z - 2) < 1e-3) << v.z;
    }
}

TEST_F(SpheresTest, CutDiscExistsOnlyInsideTheSphere) {
  EXPECT_TRUE(replay([] { drawCircle1(1, 1.5); }).empty());
  EXPECT_TRUE(replay([] { drawCircle1(1, -1.01); }).empty());
  std::vector<Prim> tri = only(replay([] { drawCircle1(1, 0.6); }), GL_POLYGON_TOKEN);
  ASSERT_EQ(tri.size(), 179u);
  for (const Prim& p : tri)
    for (const auto& v : p.v) {
      EXPECT_NEAR(std::hypot(v.x, v.y), 0.8, 1e-3);
      EXPECT_NEAR(v.z, 0.599, 1e-4);
    }
}

TEST_F(SpheresTest, BallOutsideTheViewDrawsNothing) {
  setSettingInteger("GRAPHICS.quality", 5);
  setPreference("GRAPHICS.cpkClipCaps", 0);
  double view[33] = {};
  view[0] = view[5] = view[10] = view[15] = 1;  // modelview
  view[17] = view[22] = view[27] = view[32] = 0.1;  // projection: +-10 visible
  view[32] = 1;
  auto ball = [&](double x) {
    return replay([&] {
      glMatrixMode(GL_PROJECTION);
      glLoadMatrixd(view + 17);
      glMatrixMode(GL_MODELVIEW);
      mkBall(view, nullptr, 0, x, 0, 0, 1);
    });
  };
  EXPECT_FALSE(ball(0).empty());
  EXPECT_TRUE(ball(12).empty());
  EXPECT_FALSE(ball(10.5).empty());
  vkSphereIndex(0, 0);
}

// Balls and sticks drawn one by one and through a batch, lit: the same
// triangles, vertex for vertex, in the same lit colours (normals and
// material included). Two colours, a quality with strips between the rings,
// and a full ball, so that strip, fan and disc orders all count.
TEST_F(SpheresTest, BatchedSolidsDrawTheSameTrianglesAsOneByOne) {
  setSettingInteger("GRAPHICS.quality", 9);
  const float red[4] = {1, 0, 0, 1}, blue[4] = {0.2f, 0.3f, 1, 1}, white[4] = {1, 1, 1, 1};
  const double A[3] = {1, 2, 0}, B[3] = {-1, 0.5, 2}, C[3] = {-2, 0, 1};
  auto scene = [&](bool batched) {
    return replay([&] {
      glEnable(GL_LIGHTING);
      glEnable(GL_LIGHT0);
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
      if (batched) solidBatchBegin(white);
      makeStickNow(A, B, red, 0, 0, 0.3, 0);
      if (batched)
        solidBatchColour(blue);
      else
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, blue);
      mkBallNow(C, 1, 1.2);
      makeStickNow(C, B, blue, 0, 0, 0.2, 0);
      mkBallNow(A, 0, 0.7);  // in the stick's colour, the last sent
      if (batched) {
        EXPECT_TRUE(solidBatching());
        solidBatchEnd();
      }
    });
  };
  // The batch leaves out the strips' degenerate joins and may turn a
  // triangle's corners round (to wind it outwards): the same triangles
  // with area, in the same order, each with the same lit corners.
  std::vector<Prim> one, all = only(scene(true), GL_POLYGON_TOKEN);
  for (const Prim& p : only(scene(false), GL_POLYGON_TOKEN))
    if (dsfeedback::solidTriangles({p})) one.push_back(p);
  EXPECT_FALSE(solidBatching());
  ASSERT_GT(one.size(), 100u);
  ASSERT_EQ(all.size(), one.size());
  auto same = [](const dsfeedback::Vertex& a, const dsfeedback::Vertex& b) {
    bool equal = std::fabs(a.x - b.x) < 1e-4 && std::fabs(a.y - b.y) < 1e-4 && std::fabs(a.z - b.z) < 1e-4;
    for (int c = 0; c < 4; ++c) equal = equal && std::fabs(a.rgba[c] - b.rgba[c]) < 1e-4;
    return equal;
  };
  for (size_t i = 0; i < one.size(); ++i) {
    ASSERT_EQ(all[i].v.size(), one[i].v.size()) << i;
    for (const dsfeedback::Vertex& a : all[i].v) {
      bool found = false;
      for (const dsfeedback::Vertex& b : one[i].v) found = found || same(a, b);
      ASSERT_TRUE(found) << "triangle " << i << " corner (" << a.x << ", " << a.y << ", " << a.z << ")";
    }
  }
}

}  // namespace spheres_gui_test
