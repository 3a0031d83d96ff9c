// Weighted least-squares superposition: the 3 x 3 correlation matrix of the
// centred lists is embedded in a symmetric 6 x 6 matrix whose eigenvectors
// give the left and right singular directions. One and two pairs and pure
// translations have closed forms; coplanar and collinear sets get their
// missing directions from cross products. Nothing is allocated: the fit
// runs in every mouse step and inside search loops.
#include "engine/forcefield/surface/superpose.h"

#include <cmath>
#include <cstring>

#include "engine/forcefield/surface/eigen.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace {

const double kShift = 0.031415926535897934;
const double kAbsurd = -0.0075000000000000015;

void identityRotation(double* rm) {
  for (int g = 0; g < 3; g++)
    for (int c = 0; c < 3; c++) rm[4 * g + c] = g == c;
  rm[15] = 1;
}

void putTranslation(double* rm, const double t[3]) {
  rm[3] = t[0];
  rm[7] = t[1];
  rm[11] = t[2];
}

// The half-turn that carries the direction of the second pair onto that
// of the first; the weights play no part.
template <class Q>
void halfTurn(double** p, Q** q, double* rm, double* deviation) {
  double c1[3], c2[3], a[3], b[3];
  for (int k = 0; k < 3; k++) {
    c1[k] = (p[0][k] + p[1][k]) / 2;
    c2[k] = (static_cast<double>(q[0][k]) + q[1][k]) / 2;
    a[k] = p[1][k] - c1[k];
    b[k] = q[1][k] - c2[k];
  }
  double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  identityRotation(rm);
  if (la == 0 || lb == 0) {
    double t[3] = {c1[0] - c2[0], c1[1] - c2[1], c1[2] - c2[2]};
    putTranslation(rm, t);
    rm[12] = rm[13] = rm[14] = 0;
  } else {
    // The axis bisects the two directions, so that b's direction lands on
    // a's whatever the two lengths (the sum of a and b would tilt it).
    double u[3] = {a[0] / la + b[0] / lb, a[1] / la + b[1] / lb, a[2] / la + b[2] / lb};
    double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (lu == 0) {
      u[0] = b[1], u[1] = -b[0], u[2] = 0;
      if (b[0] == 0 && b[1] == 0) u[0] = 1;
      lu = std::sqrt(u[0] * u[0] + u[1] * u[1]);
    }
    for (double& x : u) x /= lu;
    for (int g = 0; g < 3; g++)
      for (int c = 0; c < 3; c++) rm[4 * g + c] = 2 * u[g] * u[c] - (g == c);
    for (int g = 0; g < 3; g++)
      rm[4 * g + 3] = c1[g] - (rm[4 * g] * c2[0] + rm[4 * g + 1] * c2[1] + rm[4 * g + 2] * c2[2]);
  }
  *deviation = (la - lb) * (la - lb);
}

// Whether the lists differ by one translation d (each component within
// 1e-5), tested pair by pair until one breaks it.
template <class Q>
bool pureTranslation(double** p, Q** q, int n, double d[3]) {
  for (int k = 0; k < 3; k++) d[k] = p[0][k] - q[0][k];
  for (int i = 1; i < n; i++)
    for (int k = 0; k < 3; k++)
      if (std::fabs(p[i][k] - q[i][k] - d[k]) > 1e-5) return false;
  return true;
}

double det3(const double u[3][3]) {
  return u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) - u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
         u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0]);
}

void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// A direction of length 1/sqrt(2) perpendicular to v (of that length).
void perpendicular(const double v[3], double out[3]) {
  if (std::fabs(v[0]) > std::fabs(v[1])) {
    double f = std::sqrt(0.5 / (v[0] * v[0] + v[2] * v[2]));
    out[0] = -v[2] * f, out[1] = 0, out[2] = v[0] * f;
  } else {
    double f = std::sqrt(0.5 / (v[1] * v[1] + v[2] * v[2]));
    out[0] = 0, out[1] = -v[2] * f, out[2] = v[1] * f;
  }
}

// The rotation from the eigenvectors (columns of m): h the upper halves,
// k the lower halves, by the handedness det of the correlation matrix.
void superRotation(double m[6][6], const double* ev, double det, double* rm, bool bug) {
  double h[3][3], k[3][3];
  for (int j = 0; j < 3; j++)
    for (int c = 0; c < 3; c++) {
      h[j][c] = m[c][j];
      k[j][c] = m[c + 3][j];
    }
  double third = 1;
  if (det < -1e-5) {
    third = -1;
  } else if (det <= 1e-5) {
    if (ev[1] < 1e-5 * ev[0]) {
      perpendicular(h[0], h[1]);
      perpendicular(k[0], k[1]);
      if (bug) wrou("*** double singularity\n");
    } else if (bug) {
      wrou("***        singularity\n");
    }
    cross(h[0], h[1], h[2]);
    cross(k[0], k[1], k[2]);
    third = 2;
  }
  for (int g = 0; g < 3; g++)
    for (int c = 0; c < 3; c++)
      rm[4 * g + c] = 2 * (h[0][c] * k[0][g] + h[1][c] * k[1][g] + third * h[2][c] * k[2][g]);
}

// Pairs of doubles: the correlation sums run two at a time in SSE
// registers (each lane is the same IEEE sum as the scalar one), so that
// all of them stay in registers.
typedef double V2 __attribute__((vector_size(16)));
typedef float F2 __attribute__((vector_size(8)));

inline V2 load2(const double* v) {
  V2 r;
  std::memcpy(&r, v, sizeof r);
  return r;
}
inline V2 load2(const float* v) {
  F2 r;
  std::memcpy(&r, v, sizeof r);
  return __builtin_convertvector(r, V2);
}
inline V2 both(double v) { return V2{v, v}; }

// The weighted centres c1, c2 (scale c: one over the sum of the weights),
// then in one pass the sum e0 of the weighted squared distances from them
// and the correlation matrix u. Without weights (W false) every weight is
// 1 and its products are left out, which changes no bit. Each sum runs in
// list order.
template <bool W, class Q>
void moments(double** p, Q** q, const double* w, int n, double c, double c1[3], double c2[3],
             double u[3][3], double* e0) {
  V2 a01 = {0, 0}, b01 = {0, 0};
  double a2 = 0, b2 = 0;
  for (int i = 0; i < n; i++) {
    const double* x = p[i];
    const Q* y = q[i];
    if (W) {
      const double wi = w[i];
      a01 += both(wi) * load2(x), a2 += wi * x[2];
      b01 += both(wi) * load2(y), b2 += wi * y[2];
    } else {
      a01 += load2(x), a2 += x[2];
      b01 += load2(y), b2 += y[2];
    }
  }
  const V2 m01 = a01 * both(c), n01 = b01 * both(c);
  const double m2 = a2 * c, n2 = b2 * c;
  c1[0] = m01[0], c1[1] = m01[1], c1[2] = m2;
  c2[0] = n01[0], c2[1] = n01[1], c2[2] = n2;
  // u00 u10 | u01 u11 | u02 u12 | u20 u21 | u22
  V2 k0 = {0, 0}, k1 = {0, 0}, k2 = {0, 0}, r2 = {0, 0};
  double e = 0, u22 = 0;
  for (int i = 0; i < n; i++) {
    const V2 x = load2(p[i]) - m01, y = load2(q[i]) - n01;
    const double x2 = p[i][2] - m2, y2 = q[i][2] - n2;
    const V2 xx = x * x, yy = y * y;
    const double sq = yy[0] + yy[1] + y2 * y2 + xx[0] + xx[1] + x2 * x2;
    V2 v = y;
    double v2 = y2;
    if (W) {
      const double wi = w[i];
      e += wi * sq;
      v = both(wi) * y, v2 = wi * y2;
    } else {
      e += sq;
    }
    k0 += v * both(x[0]);
    k1 += v * both(x[1]);
    k2 += v * both(x2);
    r2 += both(v2) * x;
    u22 += v2 * x2;
  }
  *e0 = e;
  u[0][0] = k0[0], u[0][1] = k1[0], u[0][2] = k2[0];
  u[1][0] = k0[1], u[1][1] = k1[1], u[1][2] = k2[1];
  u[2][0] = r2[0], u[2][1] = r2[1], u[2][2] = u22;
}

template <class Q>
int superFit(double** p, Q** q, const double* w, int n, double* rm, double* deviation) {
  *deviation = 0;
  if (n == 1) {
    if (rm) {
      identityRotation(rm);
      double d[3] = {p[0][0] - q[0][0], p[0][1] - q[0][1], p[0][2] - q[0][2]};
      putTranslation(rm, d);
      rm[12] = d[0], rm[13] = d[1], rm[14] = d[2];
    }
    return 1;
  }
  if (n == 2 && rm) {
    halfTurn(p, q, rm, deviation);
    return 1;
  }
  if (n <= 0) return wrer("[3675] number of superposition points (%d) too small", n);
  bool bug = settingOn("l_bug");
  double d[3];
  if (pureTranslation(p, q, n, d)) {
    if (bug) wrou(" Debug> Pure translation\n");
    if (rm) {
      identityRotation(rm);
      putTranslation(rm, d);
      rm[12] = rm[13] = rm[14] = 0;
    }
    return 1;
  }
  double c = 1.0 / n;
  if (w) {
    double sum = 0;
    for (int i = 0; i < n; i++) sum += w[i];
    if (sum == 0) return wrer("[3676] zero weight for superposition points (%d)", n);
    c = 1 / sum;
  }
  double c1[3], c2[3], u[3][3], e0;
  if (w)
    moments<true>(p, q, w, n, c, c1, c2, u, &e0);
  else
    moments<false>(p, q, w, n, c, c1, c2, u, &e0);
  *deviation = e0;
  double largest = 0;
  for (auto& row : u)
    for (double v : row) largest = std::fmax(largest, std::fabs(v));
  double s = kShift * largest;
  double m[6][6] = {};
  double* rows[6];
  for (int i = 0; i < 6; i++) rows[i] = m[i];
  for (int o = 0; o < 3; o++)
    for (int k = 0; k < 3; k++) {
      m[o][k + 3] = u[o][k];
      m[k + 3][o] = u[o][k];
    }
  for (int i = 0; i < 6; i++) m[i][i] = s;
  double ev[6], off[6];
  if (!tridiamt_d(rows, 6, ev, off) || !cleivuve_d(ev, off, 6, rows)) return 0;
  eigensort_d(ev, rows, 6);
  for (double& v : ev) v -= s;
  if (ev[2] < kAbsurd) return wrer("[3677] vek-absurd in super (negative eigen)");
  double det = det3(u);
  if (rm) {
    putTranslation(rm, c1);
    rm[12] = c2[0], rm[13] = c2[1], rm[14] = c2[2];
    if (bug) {
      for (auto& row : m)
        wrou("super> %12.6g %12.6g %12.6g | %12.6g %12.6g %12.6g\n", row[0], row[1], row[2], row[3], row[4], row[5]);
      wrou("super> det=   %12.6g\n", det);
      wrou("super> eigen= %12.6g %12.6g %12.6g | %12.6g %12.6g %12.6g\n", ev[0], ev[1], ev[2], ev[3], ev[4], ev[5]);
    }
    superRotation(m, ev, det, rm, bug);
    rm[15] = 1;
    for (int g = 0; g < 3; g++)
      rm[4 * g + 3] = c1[g] - (rm[4 * g] * c2[0] + rm[4 * g + 1] * c2[1] + rm[4 * g + 2] * c2[2]);
    rm[12] = rm[13] = rm[14] = 0;
    if (bug)
      for (int g = 0; g < 3; g++)
        wrou(" rm[%d:%-2d]=%12.6g %12.6g %12.6g %12.6g\n", 4 * g, 4 * g + 3, rm[4 * g], rm[4 * g + 1], rm[4 * g + 2],
             rm[4 * g + 3]);
  }
  if (bug) wrou("super> trans rms = %f rotation trace = %f\n", e0, 2 * (ev[0] + ev[1] + ev[2]));
  *deviation = det > 0 ? c * (e0 - 2 * (ev[0] + ev[1] + ev[2])) : c * (e0 - 2 * (ev[0] + ev[1] - ev[2]));
  if (*deviation < kAbsurd)
    return wrer("[3678] vek-absurd in superimpose rmsdev^2=%f(<%f)", *deviation, -0.0075);
  if (*deviation < 1e-10) *deviation = 0;
  return 1;
}

}  // namespace

int superd(double** first, double** second, const double* weights, int n, double* rm, double* deviation) {
  return superFit(first, second, weights, n, rm, deviation);
}

int superf(double** first, float** second, const double* weights, int n, double* rm, double* deviation) {
  return superFit(first, second, weights, n, rm, deviation);
}

int calc_super_sqdev(double* sqdev, double** first, double** second, int n, const double* rm, double* rmsd,
                     double cutoff, int* count) {
  if (cutoff <= 0) {
    int type = 0;
    auto* v = static_cast<S_VADB*>(fnimnaValue("TOOLS.superimposeMaxDeviation", &type));
    double limit = v && type == WD_REAL ? v->value : 0;
    cutoff = limit * limit;
  }
  int counted = 0;
  double sum = 0;
  for (int i = 0; i < n; i++) {
    double q[3] = {static_cast<float>(second[i][0]), static_cast<float>(second[i][1]),
                   static_cast<float>(second[i][2])};
    double d2 = 0;
    for (int g = 0; g < 3; g++) {
      double x = rm[4 * g] * q[0] + rm[4 * g + 1] * q[1] + rm[4 * g + 2] * q[2] + rm[4 * g + 3] - first[i][g];
      d2 += x * x;
    }
    sqdev[i] = d2;
    if (d2 < cutoff) {
      counted++;
      sum += d2;
    }
  }
  if (rmsd && count) {
    *rmsd = counted ? std::sqrt(sum / counted) : 0;
    *count = counted;
  }
  return 1;
}

void invert_rm_34(double* rm) {
  double r[3][3], t[3] = {rm[3], rm[7], rm[11]};
  for (int g = 0; g < 3; g++)
    for (int c = 0; c < 3; c++) r[g][c] = rm[4 * g + c];
  for (int g = 0; g < 3; g++) {
    for (int c = 0; c < 3; c++) rm[4 * g + c] = r[c][g];
    rm[4 * g + 3] = -(r[0][g] * t[0] + r[1][g] * t[1] + r[2][g] * t[2]);
  }
}
