// View interpolation: the window part and depth, the linear blend of the
// matrices, the projection's diagonal rule and aspect match, the early
// stops (identical rotation, f = 0 and 1), the rotation turned from the
// nearer end about the axis of the turn (near a half turn the axis from
// the largest diagonal element), and the warnings about improper blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/render/glsetup.h"
#include "graphics/render/interpolate.h"
#include "graphics/render/lights.h"
#include "tests/engine/testshell.h"
#include "engine/shell/interp/nametable.h"

namespace interpolate_test {

const double kPi = 3.14159265358979323846;

// Rz(deg) times the engine's z mirror, as a 3 x 3 block row by row.
void turned(double deg, double B[3][3]) {
  const double c = std::cos(deg * kPi / 180), s = std::sin(deg * kPi / 180);
  const double R[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
  const double mirror[3] = {1, 1, -1};
  for (int r = 0; r < 3; r++)
    for (int k = 0; k < 3; k++) B[r][k] = R[r][k] * mirror[k];
}

// A view whose modelview block is Rz(deg) with the mirror, translated by
// (tx, ty, tz), with the projection diagonal p and a w x h window.
struct View {
  double v[GF_VIEW_SIZE] = {};
  View(double deg, double tx, double ty, double tz, double p, double w, double h) {
    double B[3][3];
    turned(deg, B);
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 3; c++) v[4 * c + r] = B[r][c];
    v[12] = tx, v[13] = ty, v[14] = tz, v[15] = 1;
    v[16] = p, v[21] = p, v[26] = -p, v[31] = 1;
    v[GF_VIEW_X] = 5, v[GF_VIEW_Y] = 6;
    v[GF_VIEW_WIDTH] = w, v[GF_VIEW_HEIGHT] = h;
  }
};

class InterpolateTest : public testshell::ShellOutputTest {};

void expectBlock(const double* out, double deg, const std::string& what) {
  double B[3][3];
  turned(deg, B);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) EXPECT_NEAR(out[4 * c + r], B[r][c], 1e-9) << what << " (" << r << "," << c << ")";
}

TEST_F(InterpolateTest, WindowDepthAndLinearParts) {
  View S(0, 1, 2, 3, 1, 400, 300), T(0, 3, 6, -1, 1, 400, 300);
  S.v[GF_VIEW_DEPTH] = 2;
  T.v[GF_VIEW_DEPTH] = 6;
  T.v[GF_VIEW_X] = 50;
  double out[GF_VIEW_SIZE];
  ASSERT_EQ(interpolateView(S.v, T.v, out, 37, 37, 0.25), 1);
  EXPECT_DOUBLE_EQ(out[GF_VIEW_X], 5);  // the start view's window
  EXPECT_DOUBLE_EQ(out[GF_VIEW_WIDTH], 400);
  EXPECT_DOUBLE_EQ(out[GF_VIEW_DEPTH], 3);
  EXPECT_DOUBLE_EQ(out[12], 1.5);
  EXPECT_DOUBLE_EQ(out[13], 3);
  EXPECT_DOUBLE_EQ(out[14], 2);
  expectBlock(out, 0, "same rotation");
  // A view of 36 numbers has depth 0.
  ASSERT_EQ(interpolateView(S.v, T.v, out, 37, 36, 0.25), 1);
  EXPECT_DOUBLE_EQ(out[GF_VIEW_DEPTH], 1.5);
}

TEST_F(InterpolateTest, ProjectionDiagonalRule) {
  View S(0, 0, 0, 0, 1, 400, 300), T(0, 0, 0, 0, 2, 400, 300);
  T.v[28] = 4;  // an off-diagonal element blends linearly
  struct Case {
    double f, diagonal;
  } cases[] = {
      {0, 1},
      {0.5, 1.5 * 1 / (1.5 + (1 - 1.5) * 0.5)},  // v s / (v + (s - v) f) = 1.2
      {0.75, 1.75 * 1 / (1.75 + (1 - 1.75) * 0.75)},
      {1, 2},
  };
  for (const Case& c : cases) {
    double out[GF_VIEW_SIZE];
    interpolateView(S.v, T.v, out, 37, 37, c.f);
    EXPECT_NEAR(out[16], c.diagonal, 1e-12) << c.f;
    EXPECT_NEAR(out[21], c.diagonal, 1e-12) << c.f;
    EXPECT_NEAR(out[26], -c.diagonal, 1e-12) << c.f;
    EXPECT_NEAR(out[28], 4 * c.f, 1e-12) << c.f;
  }
}

TEST_F(InterpolateTest, TargetProjectionTakesTheStartAspect) {
  struct Case {
    double sw, sh, tw, th;
    double x, y;  // scale of the target's first and second rows
  } cases[] = {
      {400, 300, 800, 300, 2, 1},    // r = 0.5: the first row by 1/r
      {800, 300, 400, 300, 1, 2},    // r = 2: the second row by r
      {400, 300, 400.7, 300.2, 1, 1},  // the same size as integers
      {400, 0, 800, 300, 1, 1},      // no ratio from a zero size
  };
  for (const Case& c : cases) {
    View S(0, 0, 0, 0, 1, c.sw, c.sh), T(0, 0, 0, 0, 1, c.tw, c.th);
    T.v[20] = 0.5, T.v[17] = 0.25;
    double out[GF_VIEW_SIZE];
    interpolateView(S.v, T.v, out, 37, 37, 1);
    EXPECT_DOUBLE_EQ(out[16], c.x) << c.tw;
    EXPECT_DOUBLE_EQ(out[20], 0.5 * c.x) << c.tw;
    EXPECT_DOUBLE_EQ(out[21], c.y) << c.tw;
    EXPECT_DOUBLE_EQ(out[17], 0.25 * c.y) << c.tw;
  }
}

// The block turns from S toward T at the fraction's share of the angle,
// from whichever end is nearer; 175 degrees take the half-turn branch.
TEST_F(InterpolateTest, RotationFollowsTheTurn) {
  struct Case {
    double angle, f;
  } cases[] = {
      {90, 0.25}, {90, 0.5}, {90, 0.75}, {90, 0.9}, {-60, 0.3}, {170, 0.5}, {175, 0.25}, {175, 0.5}, {175, 0.8},
  };
  for (const Case& c : cases) {
    View S(0, 0, 0, 0, 1, 400, 300), T(c.angle, 0, 0, 0, 1, 400, 300);
    double out[GF_VIEW_SIZE];
    interpolateView(S.v, T.v, out, 37, 37, c.f);
    expectBlock(out, c.angle * c.f, std::to_string(c.angle) + " at " + std::to_string(c.f));
  }
  // From a turned start: the difference is what turns.
  View S(30, 0, 0, 0, 1, 400, 300), T(120, 0, 0, 0, 1, 400, 300);
  double out[GF_VIEW_SIZE];
  interpolateView(S.v, T.v, out, 37, 37, 0.5);
  expectBlock(out, 75, "30 to 120");
}

// A half turn exactly: the axis comes from the diagonal; half way is a
// quarter turn about z (either way round is the same half turn).
TEST_F(InterpolateTest, HalfTurnAxisFromTheDiagonal) {
  View S(0, 0, 0, 0, 1, 400, 300), T(180, 0, 0, 0, 1, 400, 300);
  double out[GF_VIEW_SIZE];
  interpolateView(S.v, T.v, out, 37, 37, 0.5);
  EXPECT_NEAR(std::fabs(out[1]), 1, 1e-9);  // column 0 is (0, +-1, 0)
  EXPECT_NEAR(out[0], 0, 1e-9);
  EXPECT_NEAR(out[10], -1, 1e-9);           // the mirror stays
  EXPECT_NEAR(out[4] + out[1], 0, 1e-9);    // a rotation, not a shear
}

// The rotation step prints its angle with l_bug: it runs only inside the
// range and when the rotation blocks differ.
TEST_F(InterpolateTest, EndsAndSameRotationStopBeforeTheRotation) {
  View S(0, 1, 0, 0, 1, 400, 300), T(90, 3, 0, 0, 1, 400, 300), U(0, 5, 0, 0, 1, 400, 300);
  setSettingLogical("l_bug", 1);
  struct Case {
    const double* target;
    double f;
    bool turned;
  } cases[] = {{T.v, 0, false}, {T.v, 1, false}, {U.v, 0.5, false}, {T.v, 0.5, true}};
  for (const Case& c : cases) {
    double res[GF_VIEW_SIZE];
    interpolateView(S.v, c.target, res, 37, 37, c.f);
    const std::string text = testshell::drain(out);
    EXPECT_EQ(text.find(" Info> angle=90.000000 deg") != std::string::npos, c.turned) << c.f << text;
    if (c.f == 0) {
      for (int i = 0; i < 32; i++) EXPECT_EQ(res[i], S.v[i]) << i;
    }
  }
  setSettingLogical("l_bug", 0);
}

TEST_F(InterpolateTest, ImproperBlocksWarnOnlyWithWarnings) {
  View S(0, 0, 0, 0, 1, 400, 300), T(90, 0, 0, 0, 1, 400, 300);
  S.v[0] = 2;  // determinant -2
  double res[GF_VIEW_SIZE];
  setSettingLogical("l_warn", 1);
  interpolateView(S.v, T.v, res, 37, 37, 0.5);
  std::string text = testshell::drain(out) + testshell::drain(err);
  EXPECT_NE(text.find(" Warning> [176] bad rotaion matrix in R_view0 (det=-2.000000)"), std::string::npos) << text;
  EXPECT_NE(text.find(" Warning> [177] bad diff.rotaion matrix"), std::string::npos) << text;
  setSettingLogical("l_warn", 0);
  interpolateView(S.v, T.v, res, 37, 37, 0.5);
  EXPECT_EQ(testshell::drain(out) + testshell::drain(err), "");
}

}  // namespace interpolate_test
