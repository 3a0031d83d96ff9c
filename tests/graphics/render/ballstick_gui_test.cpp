// Bond sticks drawn at once and read back in feedback: the offsets of the
// double (+-1.3 R), triple (+-2.4 R and the axis) and aromatic (inner
// -2.3 R4 towards the plane atom, outer +1.3 R4) layouts, full sticks for
// equal colours and half-sticks meeting at the midpoint otherwise, the
// plain style, the chain gap's dash count and its stubs' end balls, and a
// ball drawn in its colour.
#include <gtest/gtest.h>

#include "engine/io/write/colorlookup.h"
#include "tests/graphics/render/dsfeedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/objects/model/dsbits.h"
#include "graphics/render/ballstick.h"
#include "graphics/render/spheres.h"
#include "engine/shell/interp/nametable.h"

namespace ballstick_gui_test {

using dsfeedback::only;
using dsfeedback::Prim;
using glfixture::atomLine;

class BallStickTest : public glfixture::GlTest {
protected:
  // Atoms "c" of residues 1..n, unbonded, present.
  std::vector<S_AT*> make(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += atomLine(i + 1, "c", "ala", i + 1);
    std::vector<S_AT*> list = readPdb(text);
    dsfeedback::unbond(list);
    return list;
  }
  // The triangles of one bond drawn at once with radius a.
  static std::vector<Prim> stick(S_AT* A, S_AT* B, int type, int c1, int c2, double a) {
    return only(dsfeedback::replay([&] { renderBondStick(A, B, type, c1, c2, &a, nullptr, 1); }),
                GL_POLYGON_TOKEN);
  }
};

// A stick of a bond along x: its axis at y = offset, z = 0, and its radius.
struct Axis {
  double offset, radius;
};

// Whether every vertex lies on one of the sticks and every stick has
// vertices: a vertex at (y, z) is on a stick when its distance from the
// axis equals the radius.
::testing::AssertionResult onSticks(const std::vector<Prim>& tri, const std::vector<Axis>& sticks) {
  std::vector<int> hits(sticks.size());
  for (const Prim& p : tri)
    for (const dsfeedback::Vertex& v : p.v) {
      bool on = false;
      for (size_t i = 0; i < sticks.size(); ++i)
        if (std::fabs(std::hypot(v.y - sticks[i].offset, v.z) - sticks[i].radius) < 2e-3) on = true, ++hits[i];
      if (!on) return ::testing::AssertionFailure() << "vertex (" << v.x << ", " << v.y << ", " << v.z << ") on no stick";
    }
  for (size_t i = 0; i < sticks.size(); ++i)
    if (!hits[i]) return ::testing::AssertionFailure() << "no vertex on stick " << i;
  return ::testing::AssertionSuccess();
}

TEST_F(BallStickTest, MultipleBondSticksSitAtTheirOffsets) {
  std::vector<S_AT*> a = make(3);
  place(a[0], 0, 0, 0);
  place(a[1], 1.4, 0, 0);
  const double r = 0.2, ratio = settingReal("GRAPHICS.ballStickRatio", 0), b = r * ratio;
  setPreference("GRAPHICS.xstickStyle", 1);
  const double R1 = 2 * b / 5.4, R2 = 2 * b / 7.6;
  struct Case {
    const char* what;
    int type;
    std::vector<Axis> sticks;
  } cases[] = {
      {"double", 2, {{-1.3 * R1, R1}, {1.3 * R1, R1}}},
      {"triple", 3, {{-2.4 * R2, R2}, {0, R2}, {2.4 * R2, R2}}},
  };
  for (const Case& c : cases) {
    dsfeedback::unbond(a);
    dsfeedback::bond(a[0], a[1], c.type);
    EXPECT_TRUE(onSticks(stick(a[0], a[1], c.type, 1, 1, r), c.sticks)) << c.what;
    // A stick off its place fails the check.
    std::vector<Axis> shifted = c.sticks;
    shifted[0].offset += 0.01;
    EXPECT_FALSE(onSticks(stick(a[0], a[1], c.type, 1, 1, r), shifted)) << c.what;
  }
  // Aromatic: a ring neighbour at +y on A's side; the inner stick lies
  // towards it at 2.3 R4, the outer one away at 1.3 R4.
  place(a[2], -0.7, 1.2, 0);
  dsfeedback::unbond(a);
  dsfeedback::bond(a[0], a[1], 4);
  dsfeedback::bond(a[0], a[2], 4);
  const double R4 = 2 * b / 7.8, R3 = 4 * b / 7.8;
  EXPECT_TRUE(onSticks(stick(a[0], a[1], 4, 1, 1, r), {{2.3 * R4, R4}, {-1.3 * R4, R3}}));
}

TEST_F(BallStickTest, ColoursGiveFullSticksOrHalvesMeetingAtTheMidpoint) {
  std::vector<S_AT*> a = make(2);
  place(a[0], 0, 0, 0);
  place(a[1], 2, 0, 0);
  dsfeedback::bond(a[0], a[1], 2);
  setPreference("GRAPHICS.xstickStyle", 1);
  const int F = stickFacets(static_cast<int>(settingInteger("GRAPHICS.quality", 5)));
  // Same colour: two full-length sticks; different colours: four halves.
  EXPECT_EQ(dsfeedback::solidTriangles(stick(a[0], a[1], 2, 3, 3, 0.2)), size_t(2 * 2 * F));
  std::vector<Prim> halves = stick(a[0], a[1], 2, 3, 4, 0.2);
  EXPECT_EQ(dsfeedback::solidTriangles(halves), size_t(4 * 2 * F));
  for (const Prim& p : halves) {
    double lo = 1e9, hi = -1e9;
    for (const dsfeedback::Vertex& v : p.v) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
    EXPECT_TRUE((std::fabs(lo) < 1e-3 && std::fabs(hi - 1) < 1e-3) ||
                (std::fabs(lo - 1) < 1e-3 && std::fabs(hi - 2) < 1e-3))
        << lo << " " << hi;
  }
  // "plain": one stick whatever the order.
  setPreference("GRAPHICS.xstickStyle", 0);
  EXPECT_TRUE(onSticks(stick(a[0], a[1], 2, 3, 3, 0.2), {{0, 0.2}}));
}

TEST_F(BallStickTest, StickParametersAreCachedPerKind) {
  const double ratio = settingReal("GRAPHICS.ballStickRatio", 0);
  double m = -1;
  EXPECT_NEAR(getXStickParameters(0.25, STICK_TRIPLE, nullptr, &m), 2 * 0.25 * ratio / 7.6, 1e-12);
  EXPECT_EQ(m, 0.4);
  m = -1;
  EXPECT_NEAR(getXStickParameters(0, STICK_TRIPLE, nullptr, &m), 2 * 0.25 * ratio / 7.6, 1e-12);
  EXPECT_EQ(m, 0.4);
  EXPECT_EQ(getXStickParameters(0.25, static_cast<STICK_TYPES>(9), nullptr, &m), 0.25);
  EXPECT_EQ(m, 0);
}

TEST_F(BallStickTest, ChainGapDrawsOneDashPerMissingResidue) {
  std::vector<S_AT*> a = make(2);
  place(a[0], 0, 0, 0);
  place(a[1], 10, 0, 0);
  a[0]->re->number = 10;
  a[1]->re->number = 14;
  std::vector<Prim> all = dsfeedback::replay([&] { renderChainGap(a[0], a[1], 1, 1, 1LL << 34, 0.1); });
  // Without stubs only the dashes: cylinders whose x extents merge into
  // three separate runs.
  std::vector<std::pair<double, double>> spans;
  for (const Prim& p : only(all, GL_POLYGON_TOKEN)) {
    double lo = 1e9, hi = -1e9;
    for (const dsfeedback::Vertex& v : p.v) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
    spans.push_back({lo, hi});
  }
  ASSERT_FALSE(spans.empty());
  std::sort(spans.begin(), spans.end());
  int runs = 1;
  double end = spans[0].second;
  for (const auto& sp : spans) {
    if (sp.first > end + 1e-3) ++runs;
    end = std::max(end, sp.second);
  }
  EXPECT_EQ(runs, 3);
  EXPECT_GT(spans.front().first, 0.5);  // no stubs at the ends
  EXPECT_LT(end, 9.5);
  setPreference("GRAPHICS.chainBreakStyle", 0);
  EXPECT_TRUE(dsfeedback::replay([&] { renderChainGap(a[0], a[1], 1, 1, 0, 0.1); }).empty());
}

// The ambient-and-diffuse and specular materials of the front faces.
struct Materials {
  float diffuse[4], specular[4];
};
Materials materials() {
  Materials m;
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, m.diffuse);
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, m.specular);
  return m;
}

TEST_F(BallStickTest, BallIsDrawnInItsColourWithTheSpecularOfTheShineStyle) {
  const float colour[4] = {0.2f, 0.4f, 0.6f, 1};
  const double centre[3] = {1, 2, 3};
  // shineStyle "white" (0) gives palette entry 1 as specular, "color" (1)
  // the ball's own colour.
  for (int style : {0, 1}) {
    setPreference("shineStyle", style);
    std::vector<Prim> tri = only(dsfeedback::replay([&] { drawBall3d(colour, nullptr, 0, centre, 1.5); }),
                                 GL_POLYGON_TOKEN);
    const Materials m = materials();
    for (int k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(m.diffuse[k], colour[k]) << style;
      const float spec = style == 1 ? colour[k] : (&kr[1].r)[k];
      EXPECT_FLOAT_EQ(m.specular[k], spec) << style;
    }
    // A whole sphere at once: every vertex on or inside the radius (the
    // discs' fans), both poles reached.
    ASSERT_FALSE(tri.empty());
    double lo = 1e9, hi = -1e9, far = 0;
    for (const Prim& p : tri)
      for (const dsfeedback::Vertex& v : p.v) {
        lo = std::min(lo, v.z), hi = std::max(hi, v.z);
        far = std::max(far, std::hypot(v.x - 1, v.y - 2, v.z - 3));
      }
    EXPECT_NEAR(lo, 1.5, 1e-3);
    EXPECT_NEAR(hi, 4.5, 1e-3);
    EXPECT_NEAR(far, 1.5, 1e-3);
  }
  // With a view block the ball is culled like an atom's: wholly outside the
  // view volume it draws nothing.
  double view[33] = {};
  glGetDoublev(GL_MODELVIEW_MATRIX, view);
  glGetDoublev(GL_PROJECTION_MATRIX, view + 17);
  const double away[3] = {500, 0, 0};
  EXPECT_TRUE(dsfeedback::replay([&] { drawBall3d(colour, view, 0, away, 1.5); }).empty());
}

TEST_F(BallStickTest, ChainGapStubsEndInBallsOfTheirOwnColour) {
  std::vector<S_AT*> a = make(2);
  place(a[0], 0, 0, 0);
  place(a[1], 10, 0, 0);
  a[0]->re->number = 10;
  a[1]->re->number = 14;
  const int red = vkfnkr("red"), blue = vkfnkr("blue");
  // Batched, the colours reach the feedback as vertex colours.
  const float white[4] = {1, 1, 1, 1};
  glNewList(1000, GL_COMPILE);
  solidBatchBegin(white);
  renderChainGap(a[0], a[1], red, blue, 0, 0.1);
  solidBatchEnd();
  glEndList();
  std::vector<Prim> tri = only(dsfeedback::replayList(1000), GL_POLYGON_TOKEN);
  glDeleteLists(1000, 1);
  // Radius 0.1, stubs 1.45 long (0.8 of the gap holds three dashes and
  // four spaces of 2): the balls at x 1.45 and 8.55, nothing else within
  // their radius but the stubs' own rims.
  int nearA = 0, nearB = 0;
  for (const Prim& p : tri)
    for (const dsfeedback::Vertex& v : p.v) {
      if (std::hypot(v.x - 1.45, v.y, v.z) < 0.101) {
        EXPECT_FLOAT_EQ(v.rgba[2], kr[red].b);
        ++nearA;
      }
      if (std::hypot(v.x - 8.55, v.y, v.z) < 0.101) {
        EXPECT_FLOAT_EQ(v.rgba[2], kr[blue].b);
        ++nearB;
      }
    }
  EXPECT_GT(nearA, 0);
  EXPECT_GT(nearB, 0);
}

}  // namespace ballstick_gui_test
