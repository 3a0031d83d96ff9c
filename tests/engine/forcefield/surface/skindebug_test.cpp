// The skin's debugging drawings, through recorders of the list-5 drawing
// calls in place of the OpenGL ones: the open and close protocol, the
// contact circle in its plane, a plane that misses the sphere, arcs in
// both senses, an arc that starts at its end, and the step limit.
#include "engine/forcefield/surface/skindebug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace skindebug_test {

struct Call {
  char kind;  // o open, c close, k colour, b begin, v vertex, e end
  double x, y, z;
};
std::vector<Call> calls;

std::vector<Call> vertices() {
  std::vector<Call> v;
  for (const Call& c : calls)
    if (c.kind == 'v') v.push_back(c);
  return v;
}

std::string kinds() {
  std::string s;
  for (const Call& c : calls)
    if (c.kind != 'v') s += c.kind;
  return s;
}

class SkinDebugTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    calls.clear();
  }
};

TEST_F(SkinDebugTest, FirstCharacterOpensOrClosesTheList) {
  const double c[3] = {0, 0, 0}, v[3] = {0, 0, 0.5};
  struct Case {
    const char* text;
    const char* kinds;
  } cases[] = {{"init", "o"}, {"ix", "o"}, {"close", "c"}, {"c", "c"}, {" ", "kbe"}};
  for (const auto& t : cases) {
    calls.clear();
    gf_3dring(t.text, c, 2, 1.0, v);
    EXPECT_EQ(kinds(), t.kinds) << t.text;
    calls.clear();
    gf_3darc(t.text, c, 2, 1, v, v, v);
    EXPECT_EQ(kinds(), t.kinds) << t.text;
  }
}

TEST_F(SkinDebugTest, RingLiesOnTheSphereInItsPlane) {
  const double c[3] = {1, 2, 3};
  const double planes[][3] = {{0, 0, 0.6}, {0.6, 0.2, 0}, {0.1, -0.5, 0.3}};
  for (const auto& v : planes) {
    calls.clear();
    gf_3dring(" ", c, 2, 1.0, v);
    std::vector<Call> pts = vertices();
    ASSERT_EQ(pts.size(), 64u);
    double g = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    for (size_t i = 0; i < pts.size(); i++) {
      double d[3] = {pts[i].x - c[0] - v[0], pts[i].y - c[1] - v[1], pts[i].z - c[2] - v[2]};
      EXPECT_NEAR(d[0] * v[0] + d[1] * v[1] + d[2] * v[2], 0, 1e-12);
      EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0 - g, 1e-12);
    }
    // 0.1 radians a step: 63 steps make 6.3 radians, just past one turn.
    double rr = 1.0 - g;
    double chord = (pts[1].x - pts[0].x) * (pts[1].x - pts[0].x) +
                   (pts[1].y - pts[0].y) * (pts[1].y - pts[0].y) +
                   (pts[1].z - pts[0].z) * (pts[1].z - pts[0].z);
    EXPECT_NEAR(chord, 2 * rr * (1 - std::cos(0.1)), 1e-12);
  }
}

TEST_F(SkinDebugTest, RingOfAPlaneThatMissesTheSphereIsSkipped) {
  const double c[3] = {0, 0, 0}, v[3] = {0, 0, 1.5}, none[3] = {0, 0, 0};
  gf_3dring(" ", c, 2, 1.0, v);
  gf_3dring(" ", c, 2, 1.0, none);
  EXPECT_TRUE(calls.empty());
}

TEST_F(SkinDebugTest, ArcTurnsBySignOfItsSteps) {
  // A quarter circle about +z from x to y: 15 steps forward, 47 the long
  // way round, each ending exactly at the end point.
  const double c[3] = {1, 1, 1}, o[3] = {0, 0, 0.5};
  const double s[3] = {1, 0, 0.5}, e[3] = {0, 1, 0.5};
  struct Case {
    int m;
    size_t points;
    double ySign;
  } cases[] = {{1, 17, 1}, {-1, 49, -1}};
  for (const auto& t : cases) {
    calls.clear();
    EXPECT_EQ(testshell::errorsOf([&] { gf_3darc(" ", c, 2, t.m, o, s, e); }), "");
    std::vector<Call> pts = vertices();
    ASSERT_EQ(pts.size(), t.points) << t.m;
    EXPECT_EQ(pts[0].x, 2);
    EXPECT_GT((pts[1].y - 1) * t.ySign, 0);
    EXPECT_EQ(pts.back().x, 1);
    EXPECT_EQ(pts.back().y, 2);
    for (const Call& p : pts) EXPECT_NEAR(p.z, 1.5, 1e-12);
  }
}

TEST_F(SkinDebugTest, ArcFromItsEndDrawsTwoPoints) {
  const double c[3] = {0, 0, 0}, o[3] = {0, 0, 0.5}, s[3] = {1, 0, 0.5};
  gf_3darc(" ", c, 2, 1, o, s, s);
  EXPECT_EQ(vertices().size(), 2u);
  calls.clear();
  gf_3darc1(" ", c, 2, o, s, s);
  EXPECT_EQ(vertices().size(), 2u);
}

TEST_F(SkinDebugTest, StepLimitReportsAndStillEnds) {
  const double c[3] = {0, 0, 0}, o[3] = {0, 0, 0.5};
  const double s[3] = {1, 0, 0.5}, e[3] = {0, 1, 0.5};
  std::string msg = testshell::errorsOf([&] { gf_3darc(" ", c, 2, 0, o, s, e); });
  EXPECT_NE(msg.find("[2048] gf_3darc> infinite loop"), std::string::npos);
  std::vector<Call> pts = vertices();
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[1].y, 1);
  EXPECT_EQ(kinds(), "kbe");
}

TEST_F(SkinDebugTest, NormalArcTurnsFromStartToEnd) {
  const double c[3] = {0, 0, 0}, o[3] = {0, 0, 0.5};
  const double s[3] = {1, 0, 0.5}, e[3] = {0, 1, 0.5};
  EXPECT_EQ(testshell::errorsOf([&] { gf_3darc1(" ", c, 2, o, s, e); }), "");
  std::vector<Call> pts = vertices();
  EXPECT_EQ(pts.size(), 17u);
  EXPECT_GT(pts[1].y, 0);
}

}  // namespace skindebug_test

// Recorders in place of the display library's drawing calls.
void skdlOpen() { skindebug_test::calls.push_back({'o', 0, 0, 0}); }
void skdlClose() { skindebug_test::calls.push_back({'c', 0, 0, 0}); }
void skdlColor(int k) { skindebug_test::calls.push_back({'k', (double)k, 0, 0}); }
void skdlBegin(int strip) { skindebug_test::calls.push_back({'b', (double)strip, 0, 0}); }
void skdlVertex(double x, double y, double z) { skindebug_test::calls.push_back({'v', x, y, z}); }
void skdlEnd() { skindebug_test::calls.push_back({'e', 0, 0, 0}); }
