// Tests of the angle-weighted vertex normals: a cube's corners point along
// their diagonals whatever the triangulation of its faces, a flat sheet
// points along its normal, and degenerate triangles and lone points are
// left out.
#include "engine/shell/interp/grobnormal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/testscript.h"

namespace grobnormal_test {

class GrobNormalTest : public testscript::ScriptTest {
protected:
  void TearDown() override {
    std::free(g.points);
    std::free(g.tr);
    std::free(g.norm);
    ScriptTest::TearDown();
  }
  std::vector<float> normal(int i) { return {g.norm[3 * i], g.norm[3 * i + 1], g.norm[3 * i + 2]}; }
  S_VAGROB g{};
};

// The unit cube's corners (bit 0 x, bit 1 y, bit 2 z) and its faces as two
// triangles each, counter-clockwise seen from outside; each corner meets
// one or two triangles of a face, which only the angle weights even out.
// The normal of triangle A B C is (A - B) x (C - B): these point inwards.
const std::vector<float> kCorners = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
const std::vector<int> kFaces = {0, 2, 1, 1, 2, 3,  // z = 0
                                 4, 5, 6, 5, 7, 6,  // z = 1
                                 0, 1, 4, 1, 5, 4,  // y = 0
                                 2, 6, 3, 3, 6, 7,  // y = 1
                                 0, 4, 2, 2, 4, 6,  // x = 0
                                 1, 3, 5, 3, 7, 5};  // x = 1

TEST_F(GrobNormalTest, CubeCornersPointAlongTheirDiagonals) {
  grobfixture::fill(&g, kCorners, kFaces);
  ASSERT_EQ(mkGrobNormal(&g), 1);
  ASSERT_NE(g.norm, nullptr);
  const double d = 1 / std::sqrt(3.0);
  for (int i = 0; i < 8; i++) {
    std::vector<float> n = normal(i);
    EXPECT_NEAR(n[0], i & 1 ? -d : d, 2e-3) << i;
    EXPECT_NEAR(n[1], i & 2 ? -d : d, 2e-3) << i;
    EXPECT_NEAR(n[2], i & 4 ? -d : d, 2e-3) << i;
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-5) << i;
  }
}

TEST_F(GrobNormalTest, SheetsDegenerateTrianglesAndLonePoints) {
  setLogical("l_bug", 1);
  // A flat sheet with an obtuse triangle, a triangle on one line and a
  // point no triangle uses; old normals are replaced.
  grobfixture::fill(&g, {0, 0, 0, 4, 0, 0, 2, 0.5f, 0, 1, 0, 0, 2, 0, 0, 9, 9, 9}, {0, 1, 2, 0, 3, 4},
                    {}, {}, std::vector<float>(18, 7));
  ASSERT_EQ(mkGrobNormal(&g), 1);
  for (int i : {0, 1, 2}) EXPECT_EQ(normal(i), (std::vector<float>{0, 0, -1})) << i;
  for (int i : {3, 4, 5}) EXPECT_EQ(normal(i), (std::vector<float>{0, 0, 0})) << i;
  std::string printed = testshell::drain(out);
  EXPECT_NE(printed.find(" hey! zero normal @ triple 0 3 4\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" hey! zero normal @ point #6\n"), std::string::npos) << printed;
  // The obtuse angle at point 2 is π minus the two others, which are equal
  // and near atan(1/4).
  size_t at = printed.find(" XXXXXX tri(0,1,2) angles=");
  ASSERT_NE(at, std::string::npos) << printed;
  double a = 0, b = 0, c = 0;
  ASSERT_EQ(std::sscanf(printed.c_str() + at, " XXXXXX tri(0,1,2) angles=%lf %lf %lf [deg]", &a, &b, &c), 3);
  EXPECT_EQ(a, b);
  EXPECT_NEAR(a, std::atan(0.25) * 180 / M_PI, 0.25);
  EXPECT_NEAR(a + b + c, 180, 0.15);
}

}  // namespace grobnormal_test
