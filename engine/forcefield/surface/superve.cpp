// Superposition of aligned position chains in single precision: the
// trapezoidal weights along the chain (ends one half), runs of residues
// represented by their first and last records, and the distance-difference
// deviation without a fit.
#include <cmath>

#include "engine/forcefield/surface/eigen.h"
#include "engine/forcefield/surface/superpose.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"

namespace {

// The first and last record of one position.
struct VePos {
  const S_VE* first;
  const S_VE* last;
};

// The position starting at record *at; *at moves past its run.
VePos vePosition(const S_VE* chain, int* at) {
  // A walk follows every step as it is: 0 stays on the entry and a negative
  // one goes back (the merging of solutions jumps back onto another
  // diagonal); only a step above 1 makes a run.
  const S_VE* r = chain + *at;
  *at += r->step;
  return {r, r->step > 1 ? r + r->step - 1 : r};
}

void veAdd(float u[3][3], const S_VE* p, const S_VE* q, const float c1[3], const float c2[3], float w) {
  float x[3] = {p->p[0] - c1[0], p->p[1] - c1[1], p->p[2] - c1[2]};
  float y[3] = {q->p[0] - c2[0], q->p[1] - c2[1], q->p[2] - c2[2]};
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) u[r][c] += w * x[c] * y[r];
}

float veSquare(const S_VE* r) { return r->p[0] * r->p[0] + r->p[1] * r->p[1] + r->p[2] * r->p[2]; }

double veDet(const float u[3][3]) {
  return u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) - u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
         u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0]);
}

void veCross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// The sum of the singular values of u: the roots of the eigenvalues of
// the symmetric u'u, by the trigonometric solution of its cubic.
double singularSum(const float u[3][3]) {
  double a[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      double v = 0;
      for (int k = 0; k < 3; k++) v += static_cast<double>(u[k][i]) * u[k][j];
      a[i][j] = v;
    }
  const double p1 = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
  const double q = (a[0][0] + a[1][1] + a[2][2]) / 3;
  double l[3];
  if (p1 <= 1e-30 * (q * q + 1e-300)) {
    l[0] = a[0][0], l[1] = a[1][1], l[2] = a[2][2];
  } else {
    const double p2 = (a[0][0] - q) * (a[0][0] - q) + (a[1][1] - q) * (a[1][1] - q) + (a[2][2] - q) * (a[2][2] - q) +
                      2 * p1;
    const double p = std::sqrt(p2 / 6);
    double b[3][3];
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) b[i][j] = (a[i][j] - (i == j ? q : 0)) / p;
    const double det = b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) -
                       b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                       b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
    const double r = det / 2;
    const double phi = r <= -1 ? M_PI / 3 : r >= 1 ? 0 : std::acos(r) / 3;
    l[0] = q + 2 * p * std::cos(phi);
    l[2] = q + 2 * p * std::cos(phi + 2 * M_PI / 3);
    l[1] = 3 * q - l[0] - l[2];
  }
  double sum = 0;
  for (double v : l) sum += v > 0 ? std::sqrt(v) : 0;
  return sum;
}

int veFinish(double* deviation, bool bug) {
  if (*deviation < -0.0075000000000000015) {
    double bad = *deviation;
    *deviation = 0;
    return wrer("[1133] vek-absurd in superimpose rmsdev^2=%f(<%f)", bad, -0.0075);
  }
  if (*deviation < 1e-10) *deviation = 0;
  if (bug) wrou(" %%rmsd=%f\n", std::sqrt(*deviation));
  return 1;
}

}  // namespace

int superVe(const S_VE* p, const S_VE* q, int n, double* rm, double* deviation) {
  if (n < 2 || (rm && n == 2)) return wrer("[1131] number of superposition points (%d) too small", n + 1);
  *deviation = 0;
  bool bug = settingOn("l_bug");
  if (bug) wrou("%%%% %3d:%3d %5d:%5d", p[0].step, q[0].step, veResidueNumber(p), veResidueNumber(q));
  // Centres: inner positions by the midpoints of their runs, the ends by
  // half their points.
  float c1[3] = {0, 0, 0}, c2[3] = {0, 0, 0};
  int ip = 0, iq = 0;
  VePos p0 = vePosition(p, &ip), q0 = vePosition(q, &iq), pn = p0, qn = q0;
  for (int i = 1; i <= n; i++) {
    VePos a = vePosition(p, &ip), b = vePosition(q, &iq);
    if (i == n) {
      pn = a, qn = b;
      break;
    }
    c1[0] += (a.first->p[0] + a.last->p[0]) / 2, c1[1] += (a.first->p[1] + a.last->p[1]) / 2, c1[2] += (a.first->p[2] + a.last->p[2]) / 2;
    c2[0] += (b.first->p[0] + b.last->p[0]) / 2, c2[1] += (b.first->p[1] + b.last->p[1]) / 2, c2[2] += (b.first->p[2] + b.last->p[2]) / 2;
    if (bug && (a.first->step > 1 || b.first->step > 1))
      wrou(" %% %3d:%3d %d,%d:%d,%d", a.first->step, b.first->step, veResidueNumber(a.first),
           veResidueNumber(a.last), veResidueNumber(b.first), veResidueNumber(b.last));
  }
  if (bug) wrou(" %% %5d:%5d", veResidueNumber(pn.first), veResidueNumber(qn.first));
  c1[0] += (pn.first->p[0] + p0.first->p[0]) / 2, c1[1] += (pn.first->p[1] + p0.first->p[1]) / 2;
  c1[2] += (pn.first->p[2] + p0.first->p[2]) / 2;
  c2[0] += (qn.first->p[0] + q0.first->p[0]) / 2, c2[1] += (qn.first->p[1] + q0.first->p[1]) / 2;
  c2[2] += (qn.first->p[2] + q0.first->p[2]) / 2;
  for (int k = 0; k < 3; k++) c1[k] /= n, c2[k] /= n;
  // Correlation and second moment with the same weights.
  float u[3][3] = {};
  double e0 = 0;
  ip = iq = 0;
  vePosition(p, &ip), vePosition(q, &iq);
  for (int i = 1; i < n; i++) {
    VePos a = vePosition(p, &ip), b = vePosition(q, &iq);
    if (a.first == a.last && b.first == b.last) {
      veAdd(u, a.first, b.first, c1, c2, 1);
      e0 += veSquare(a.first) + veSquare(b.first);
    } else {
      veAdd(u, a.first, b.first, c1, c2, 0.5f);
      veAdd(u, a.last, b.last, c1, c2, 0.5f);
      e0 += 0.5 * (veSquare(a.first) + veSquare(a.last) + veSquare(b.first) + veSquare(b.last));
    }
  }
  veAdd(u, pn.first, qn.first, c1, c2, 0.5f);
  veAdd(u, p0.first, q0.first, c1, c2, 0.5f);
  e0 += 0.5 * (veSquare(pn.first) + veSquare(p0.first) + veSquare(qn.first) + veSquare(q0.first));
  e0 -= n * (c1[0] * c1[0] + c1[1] * c1[1] + c1[2] * c1[2] + c2[0] * c2[0] + c2[1] * c2[1] + c2[2] * c2[2]);
  if (!rm) {
    // Without a matrix only the sum of the three largest eigenvalues of the
    // 6 x 6 matrix is needed: they are U's singular values, the roots of
    // the eigenvalues of U'U, had in closed form (the merging of solutions
    // asks for millions of such fits).
    *deviation = (e0 - 2.0 * singularSum(u)) / n;
    return veFinish(deviation, bug);
  }
  // The 6 x 6 matrix with the fixed shift pi.
  const float shift = 3.1415927f;
  float m[6][6] = {}, ev[6], off[6];
  float* rows[6];
  for (int i = 0; i < 6; i++) rows[i] = m[i];
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) m[r][c + 3] = m[c + 3][r] = u[r][c];
  for (int i = 0; i < 6; i++) m[i][i] = shift;
  tridiamt_f(rows, 6, ev, off);
  if (!cleivuve_f(ev, off, 6, rows)) return 0;
  eigensort_f(ev, rows, 6);
  for (float& v : ev) v -= shift;
  if (ev[0] < -0.0075f || ev[1] < -0.0075f || ev[2] < -0.0075f)
    return wrer("[1132] vek-absurd in super (negative eigen)");
  if (rm) {
    rm[3] = c1[0], rm[7] = c1[1], rm[11] = c1[2];
    rm[12] = c2[0], rm[13] = c2[1], rm[14] = c2[2];
    double det = veDet(u);
    float h[3][3], k[3][3];
    for (int j = 0; j < 3; j++)
      for (int c = 0; c < 3; c++) h[j][c] = m[c][j], k[j][c] = m[c + 3][j];
    float third = det > 1e-5 ? 1 : det < -1e-5 ? -1 : 2;
    if (third == 2) {
      veCross(h[0], h[1], h[2]);
      veCross(k[0], k[1], k[2]);
    }
    for (int g = 0; g < 3; g++)
      for (int c = 0; c < 3; c++)
        rm[4 * g + c] = 2.0 * (h[0][c] * k[0][g] + h[1][c] * k[1][g] + third * h[2][c] * k[2][g]);
    for (int g = 0; g < 3; g++)
      rm[4 * g + 3] = c1[g] - (rm[4 * g] * c2[0] + rm[4 * g + 1] * c2[1] + rm[4 * g + 2] * c2[2]);
    rm[12] = rm[13] = rm[14] = 0;
    rm[15] = 1;
    if (bug)
      for (int g = 0; g < 3; g++)
        wrou(" rm[%d:%-2d]=%12.6g %12.6g %12.6g %12.6g\n", 4 * g, 4 * g + 3, rm[4 * g], rm[4 * g + 1], rm[4 * g + 2],
             rm[4 * g + 3]);
  }
  *deviation = (e0 - 2.0 * (ev[0] + ev[1] + ev[2])) / n;
  return veFinish(deviation, bug);
}

int superVeDistances(const S_VE* p, const S_VE* q, int n, double* deviation) {
  if (n < 2) return wrer("[1131] number of superposition points (%d) too small", n + 1);
  for (int i = 0; i < n; i++)
    if (p[i].step != 1 || q[i].step != 1) return superVe(p, q, n, nullptr, deviation);
  double sum = 0;
  for (int i = 0; i <= n; i++)
    for (int k = i + 1; k <= n; k++) {
      double dp[3] = {p[i].p[0] - p[k].p[0], p[i].p[1] - p[k].p[1], p[i].p[2] - p[k].p[2]};
      double dq[3] = {q[i].p[0] - q[k].p[0], q[i].p[1] - q[k].p[1], q[i].p[2] - q[k].p[2]};
      double a = dp[0] * dp[0] + dp[1] * dp[1] + dp[2] * dp[2];
      double b = dq[0] * dq[0] + dq[1] * dq[1] + dq[2] * dq[2];
      sum += a + b - 2 * std::sqrt(a * b);
    }
  *deviation = sum / (n * (n + 1) / 2.0);
  return veFinish(deviation, settingOn("l_bug"));
}
