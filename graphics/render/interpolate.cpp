// View interpolation. The matrices are blended element by element; the
// projection's diagonal is then corrected so that a zoom changes at a
// steady rate, and the rotation block is replaced by a true rotation from
// the nearer of the two ends, so that the scene neither shears nor
// shrinks on the way. The engine's views hold a mirror in z: a valid
// rotation block has determinant -1.
#include "graphics/render/interpolate.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>  // for memcmp

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "graphics/render/frame.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/lights.h"
#include "graphics/render/redraw.h"

namespace ivw {

const double kRadToDeg = 57.29577951308232;
const double kDetTolerance = 0.001;
const double kNoTurn = 0.999;      // cos of the angle under which the blend stands
const double kNearHalfTurn = -0.99;  // below: the axis from the diagonal

// Element (row r, column c) of the upper-left 3 x 3 block of a column-order 4 x 4.
inline double& at(double* m, int r, int c) { return m[4 * c + r]; }
inline double at(const double* m, int r, int c) { return m[4 * c + r]; }

double det3(const double B[3][3]) {
  return B[0][0] * (B[1][1] * B[2][2] - B[1][2] * B[2][1]) -
         B[0][1] * (B[1][0] * B[2][2] - B[1][2] * B[2][0]) +
         B[0][2] * (B[1][0] * B[2][1] - B[1][1] * B[2][0]);
}

void block(const double* m, double B[3][3]) {
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) B[r][c] = at(m, r, c);
}

// Brings the copied target projection to the start view's aspect.
void matchAspect(const double* S, const double* T, double* out) {
  if (static_cast<int>(S[GF_VIEW_WIDTH]) == static_cast<int>(T[GF_VIEW_WIDTH]) &&
      static_cast<int>(S[GF_VIEW_HEIGHT]) == static_cast<int>(T[GF_VIEW_HEIGHT]))
    return;
  // Sizes come from stored slides: a zero size gives no ratio.
  const double below = T[GF_VIEW_WIDTH] * S[GF_VIEW_HEIGHT];
  if (below == 0) return;
  const double r = S[GF_VIEW_WIDTH] * T[GF_VIEW_HEIGHT] / below;
  if (!std::isfinite(r)) return;
  double* P = out + GF_VIEW_PROJECTION;
  if (r < 1)
    for (int c = 0; c < 4; c++) P[4 * c] *= 1 / r;
  else if (r > 1)
    for (int c = 0; c < 4; c++) P[4 * c + 1] *= r;
}

// The axis of rotation D (not normalised), in the sign convention of the
// turn matrix below; false when it cannot be had.
bool rotationAxis(const double D[3][3], double cosT, double a[3]) {
  if (cosT > kNearHalfTurn) {
    const double s = std::sqrt(1 - cosT * cosT);
    a[0] = (D[1][2] - D[2][1]) * 0.5 / s;
    a[1] = (D[2][0] - D[0][2]) * 0.5 / s;
    a[2] = (D[0][1] - D[1][0]) * 0.5 / s;
    return true;
  }
  // Near a half turn the sine carries no sign: the axis comes from the
  // largest diagonal element, its sign from the skew part.
  int i = 0;
  for (int m = 1; m < 3; m++)
    if (D[m][m] > D[i][i]) i = m;
  const int j = (i + 1) % 3, k = (i + 2) % 3;
  const double q = (D[i][i] - cosT) / (1 - cosT);
  a[i] = std::sqrt(q > 0 ? q : 0);
  if (D[k][j] > D[j][k]) a[i] = -a[i];
  if (a[i] == 0) return false;
  for (int m = 0; m < 3; m++)
    if (m != i) a[m] = (D[m][i] + D[i][m]) * 0.5 / ((1 - cosT) * a[i]);
  return true;
}

}  // namespace ivw

int interpolateView(const double* S, const double* T, double* out, int nS, int nT, double f) {
  for (int i = GF_VIEW_X; i <= GF_VIEW_HEIGHT; i++) out[i] = S[i];
  const double dS = nS > GF_VIEW_DEPTH ? S[GF_VIEW_DEPTH] : 0;
  const double dT = nT > GF_VIEW_DEPTH ? T[GF_VIEW_DEPTH] : 0;
  out[GF_VIEW_DEPTH] = dS + (dT - dS) * f;
  for (int i = 0; i < GF_VIEW_X; i++) out[i] = T[i];
  ivw::matchAspect(S, T, out);
  for (int i = 0; i < GF_VIEW_X; i++) out[i] = S[i] + (out[i] - S[i]) * f;
  // The projection's scale elements: a zoom blended in its inverse.
  static const int kDiagonal[3] = {16, 21, 26};
  for (int i : kDiagonal) {
    const double v = out[i], s = S[i];
    const double L = v + (s - v) * f;
    if (L != 0) out[i] = v * s / L;
  }
  if (std::memcmp(S, T, 12 * sizeof(double)) == 0 || f == 0 || f == 1) return 1;

  const bool warn = settingOn("l_warn"), debug = settingOn("l_bug");
  double RS[3][3], RT[3][3];
  ivw::block(S, RS);
  ivw::block(T, RT);
  const double detS = ivw::det3(RS);
  if (std::fabs(detS + 1) > ivw::kDetTolerance && warn)
    wrwarn(" Warning> [176] bad rotaion matrix in R_view0 (det=%f)\n", detS);
  // D = RT RS^T carries S into T.
  double D[3][3];
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) D[r][c] = RT[r][0] * RS[c][0] + RT[r][1] * RS[c][1] + RT[r][2] * RS[c][2];
  if (debug)
    for (int c = 0; c < 3; c++) wrou(" %9.6f %9.6f %9.6f\n", D[0][c], D[1][c], D[2][c]);
  const double detD = ivw::det3(D);
  if (std::fabs(detD - 1) > ivw::kDetTolerance && warn)
    wrwarn(" Warning> [177] bad diff.rotaion matrix in View(R_ R_ r_) (det=%f)\n", detD);
  double cosT = (D[0][0] + D[1][1] + D[2][2] - 1) / 2;
  if (cosT >= ivw::kNoTurn) return 1;
  double theta;
  if (cosT < -1) {
    theta = M_PI;
    cosT = -1;
  } else {
    theta = std::acos(cosT);
  }
  double a[3] = {0, 0, 0};
  const bool haveAxis = ivw::rotationAxis(D, cosT, a);
  if (debug)
    wrou(" Info> angle=%f deg; axis={ %9.6f , %9.6f , %9.6f }\n", theta * ivw::kRadToDeg, a[0], a[1], a[2]);
  // From the nearer end, so that the rounding of a long turn never shows.
  const double* base = f > 0.5 ? T : S;
  const double phi = f > 0.5 ? (f - 1) * theta : f * theta;
  const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  if (!haveAxis || len == 0 || !std::isfinite(len)) return 1;
  const double x = a[0] / len, y = a[1] / len, z = a[2] / len;
  const double c = std::cos(phi), s = std::sin(phi), t = 1 - c;
  const double Q[3][3] = {{x * x * t + c, x * y * t + z * s, x * z * t - y * s},
                          {x * y * t - z * s, y * y * t + c, y * z * t + x * s},
                          {x * z * t + y * s, y * z * t - x * s, z * z * t + c}};
  double B[3][3];
  ivw::block(base, B);
  for (int r = 0; r < 3; r++)
    for (int col = 0; col < 3; col++) ivw::at(out, r, col) = Q[r][0] * B[0][col] + Q[r][1] * B[1][col] + Q[r][2] * B[2][col];
  return 1;
}

int renderInterpolatedView(const double* a, const double* b, double f, int redraw) {
  // The rotation-centre depth is not applied: 36 numbers of each suffice.
  double v[GF_VIEW_SIZE];
  interpolateView(a, b, v, GF_VIEW_DEPTH, GF_VIEW_DEPTH, f);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(v + GF_VIEW_PROJECTION);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(v + GF_VIEW_MODELVIEW);
  gfSetFogDistances();
  if (redraw) {
    vkRedraw(1);
  } else {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    vkRender(GF_FULL_RENDER, 0);
    glFlush();
  }
  return 1;
}
