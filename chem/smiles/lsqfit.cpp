// Least-squares fit. One pair is a translation; two pairs are laid onto
// each other by a half turn about the bisector of their directions (the
// midpoints meet, the longer pair sticks out equally at both ends); three or
// more are fitted through the 6 x 6 symmetric matrix whose off-diagonal
// blocks are the correlation matrix C of the centred points: its
// eigenvectors of the three largest eigenvalues pair the singular vectors
// of C (moving half, reference half), and R = 2 sum r_i m_i^T. The sign of
// the third term follows det C, so that a mirror image still gives a
// proper rotation; nearly planar or collinear points rebuild the missing
// vectors by cross products.
#include "chem/smiles/lsqfit.h"

#include <algorithm>
#include <cmath>

namespace lsqfit_cpp {

const double kTranslationTol = 0.00001;
const double kPlanarDet = 0.00001;
const double kCollinear = 0.00001;
const double kNegativeTol = -0.0075;
const double kZeroDeviation = 0.0000000001;
const double kShiftFactor = 0.031415926535897934;  // pi / 100
const int kMaxIterations = 60;

void setIdentity(double* m) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void setTranslation(double* m, const double t[3]) {
  m[3] = t[0];
  m[7] = t[1];
  m[11] = t[2];
}

// t = c_ref - R c_mov into the matrix, R already in place.
void setTranslationAfter(double* m, const double cr[3], const double cm[3]) {
  for (int r = 0; r < 3; ++r)
    m[4 * r + 3] = cr[r] - (m[4 * r] * cm[0] + m[4 * r + 1] * cm[1] + m[4 * r + 2] * cm[2]);
}

double length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Two pairs: a half turn about the bisector of the two half vectors.
void fitTwo(float** ref, float** mov, double* m, double* dev) {
  double dr[3], dm[3], cr[3], cm[3], a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    dr[k] = double(ref[0][k]) - double(ref[1][k]);
    dm[k] = double(mov[0][k]) - double(mov[1][k]);
    cr[k] = (double(ref[0][k]) + double(ref[1][k])) / 2;
    cm[k] = (double(mov[0][k]) + double(mov[1][k])) / 2;
    a[k] = double(ref[1][k]) - cr[k];
    b[k] = double(mov[1][k]) - cm[k];
  }
  *dev = std::fabs(length(dr) - length(dm));
  if (length(a) == 0 || length(b) == 0) {
    double t[3] = {cr[0] - cm[0], cr[1] - cm[1], cr[2] - cm[2]};
    setTranslation(m, t);
    return;
  }
  // The axis bisects the angle between the two directions: with unequal
  // spacings an unnormalised sum would leave the pairs at an angle.
  double la = length(a), lb = length(b);
  double u[3] = {a[0] / la + b[0] / lb, a[1] / la + b[1] / lb, a[2] / la + b[2] / lb};
  double lu = length(u);
  if (lu == 0) {
    // Opposite directions: any axis perpendicular to b turns one onto the other.
    u[0] = b[1];
    u[1] = -b[0];
    u[2] = 0;
    lu = length(u);
    if (lu == 0) {
      u[0] = 1;
      lu = 1;
    }
  }
  for (double& x : u) x /= lu;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[4 * r + c] = 2 * u[r] * u[c] - (r == c ? 1.0 : 0.0);
  setTranslationAfter(m, cr, cm);
}

// Householder reduction of the symmetric matrix a (n x n) to tridiagonal
// form: diagonal d, subdiagonal e (e[0] = 0); a becomes the orthogonal
// transformation.
void tridiagonal(double a[6][6], int n, double d[6], double e[6]) {
  for (int i = n - 1; i > 0; --i) {
    int l = i - 1;
    double h = 0;
    if (l > 0) {
      double scale = 0;
      for (int k = 0; k <= l; ++k) scale += std::fabs(a[i][k]);
      if (scale == 0) {
        e[i] = a[i][l];
      } else {
        for (int k = 0; k <= l; ++k) {
          a[i][k] /= scale;
          h += a[i][k] * a[i][k];
        }
        double f = a[i][l];
        double g = f >= 0 ? -std::sqrt(h) : std::sqrt(h);
        e[i] = scale * g;
        h -= f * g;
        a[i][l] = f - g;
        f = 0;
        for (int j = 0; j <= l; ++j) {
          a[j][i] = a[i][j] / h;
          g = 0;
          for (int k = 0; k <= j; ++k) g += a[j][k] * a[i][k];
          for (int k = j + 1; k <= l; ++k) g += a[k][j] * a[i][k];
          e[j] = g / h;
          f += e[j] * a[i][j];
        }
        double hh = f / (h + h);
        for (int j = 0; j <= l; ++j) {
          f = a[i][j];
          e[j] = g = e[j] - hh * f;
          for (int k = 0; k <= j; ++k) a[j][k] -= f * e[k] + g * a[i][k];
        }
      }
    } else {
      e[i] = a[i][l];
    }
    d[i] = h;
  }
  d[0] = 0;
  e[0] = 0;
  for (int i = 0; i < n; ++i) {
    if (d[i] != 0) {
      for (int j = 0; j < i; ++j) {
        double g = 0;
        for (int k = 0; k < i; ++k) g += a[i][k] * a[k][j];
        for (int k = 0; k < i; ++k) a[k][j] -= g * a[k][i];
      }
    }
    d[i] = a[i][i];
    a[i][i] = 1;
    for (int j = 0; j < i; ++j) a[j][i] = a[i][j] = 0;
  }
}

// QL iteration with implicit shifts on the tridiagonal d, e; z collects
// the eigenvectors as columns. False after more than kMaxIterations steps
// for one eigenvalue.
bool tridiagonalQL(double d[6], double e[6], int n, double z[6][6]) {
  for (int i = 1; i < n; ++i) e[i - 1] = e[i];
  e[n - 1] = 0;
  for (int l = 0; l < n; ++l) {
    int iter = 0;
    int m;
    do {
      for (m = l; m < n - 1; ++m) {
        double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        if (std::fabs(e[m]) + dd == dd) break;
      }
      if (m == l) break;
      if (++iter > kMaxIterations) return false;
      double g = (d[l + 1] - d[l]) / (2 * e[l]);
      double r = std::hypot(g, 1.0);
      g = d[m] - d[l] + e[l] / (g + (g >= 0 ? std::fabs(r) : -std::fabs(r)));
      double s = 1, c = 1, p = 0;
      int i;
      bool underflow = false;
      for (i = m - 1; i >= l; --i) {
        double f = s * e[i], b = c * e[i];
        e[i + 1] = r = std::hypot(f, g);
        if (r == 0) {
          d[i + 1] -= p;
          e[m] = 0;
          underflow = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        for (int k = 0; k < n; ++k) {
          f = z[k][i + 1];
          z[k][i + 1] = s * z[k][i] + c * f;
          z[k][i] = c * z[k][i] - s * f;
        }
      }
      if (underflow) continue;
      d[l] -= p;
      e[l] = g;
      e[m] = 0;
    } while (true);
  }
  return true;
}

double det3(const double c[3][3]) {
  return c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) -
         c[0][1] * (c[1][0] * c[2][2] - c[1][2] * c[2][0]) +
         c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0]);
}

// A vector perpendicular to v, of length 1/sqrt(2) (the length of a half).
void perpendicularHalf(const double* v, double* out) {
  if (std::fabs(v[0]) > std::fabs(v[1])) {
    out[0] = -v[2];
    out[1] = 0;
    out[2] = v[0];
  } else {
    out[0] = 0;
    out[1] = -v[2];
    out[2] = v[1];
  }
  double l = length(out);
  if (l == 0) return;
  for (int k = 0; k < 3; ++k) out[k] /= l * std::sqrt(2.0);
}

bool fitMany(float** ref, float** mov, int n, double* m, double* dev) {
  double d0[3];
  for (int k = 0; k < 3; ++k) d0[k] = double(ref[0][k]) - double(mov[0][k]);
  bool translation = true;
  for (int i = 0; i < n && translation; ++i)
    for (int k = 0; k < 3; ++k)
      if (std::fabs(double(ref[i][k]) - double(mov[i][k]) - d0[k]) > kTranslationTol)
        translation = false;
  if (translation) {
    setTranslation(m, d0);
    return true;
  }
  double cr[3] = {0, 0, 0}, cm[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      cr[k] += ref[i][k];
      cm[k] += mov[i][k];
    }
  for (int k = 0; k < 3; ++k) {
    cr[k] /= n;
    cm[k] /= n;
  }
  double e0 = 0;
  double c[3][3] = {};
  for (int i = 0; i < n; ++i) {
    double r[3], q[3];
    for (int k = 0; k < 3; ++k) {
      r[k] = double(ref[i][k]) - cr[k];
      q[k] = double(mov[i][k]) - cm[k];
      e0 += r[k] * r[k] + q[k] * q[k];
    }
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[j][k] += q[j] * r[k];
  }
  double big = 0;
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) big = std::max(big, std::fabs(c[j][k]));
  const double s = kShiftFactor * big;
  double omega[6][6] = {};
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) omega[j][3 + k] = omega[3 + k][j] = c[j][k];
  for (int j = 0; j < 6; ++j) omega[j][j] = s;
  double ev[6], off[6];
  tridiagonal(omega, 6, ev, off);
  if (!tridiagonalQL(ev, off, 6, omega)) return false;
  int order[6] = {0, 1, 2, 3, 4, 5};
  std::sort(order, order + 6, [&ev](int x, int y) { return ev[x] > ev[y]; });
  double lambda[3], mh[3][3], rh[3][3];
  for (int i = 0; i < 3; ++i) {
    lambda[i] = ev[order[i]] - s;
    for (int k = 0; k < 3; ++k) {
      mh[i][k] = omega[k][order[i]];
      rh[i][k] = omega[3 + k][order[i]];
    }
  }
  if (lambda[2] < kNegativeTol) return false;
  const double det = det3(c);
  double w3 = 1;
  if (det < -kPlanarDet) {
    w3 = -1;
  } else if (det <= kPlanarDet) {
    if (kCollinear * lambda[0] > lambda[1]) {
      perpendicularHalf(mh[0], mh[1]);
      perpendicularHalf(rh[0], rh[1]);
    }
    cross(mh[0], mh[1], mh[2]);
    cross(rh[0], rh[1], rh[2]);
    w3 = 2;
  }
  for (int r = 0; r < 3; ++r)
    for (int q = 0; q < 3; ++q)
      m[4 * r + q] =
          2 * (rh[0][r] * mh[0][q] + rh[1][r] * mh[1][q] + w3 * rh[2][r] * mh[2][q]);
  setTranslationAfter(m, cr, cm);
  double sum = det > 0 ? lambda[0] + lambda[1] + lambda[2] : lambda[0] + lambda[1] - lambda[2];
  double v = (e0 - 2 * sum) / n;
  if (v < kNegativeTol) return false;
  *dev = v < kZeroDeviation ? 0 : v;
  return true;
}

}  // namespace lsqfit_cpp

bool kiv_superimpose(float** reference, float** moving, int n, double* transformation,
                     double* deviation) {
  using namespace lsqfit_cpp;
  if (!transformation || !deviation) return false;
  setIdentity(transformation);
  *deviation = 0;
  if (n < 1 || !reference || !moving) return false;
  for (int i = 0; i < n; ++i)
    if (!reference[i] || !moving[i]) return false;
  if (n == 1) {
    double t[3];
    for (int k = 0; k < 3; ++k) t[k] = double(reference[0][k]) - double(moving[0][k]);
    setTranslation(transformation, t);
    return true;
  }
  if (n == 2) {
    fitTwo(reference, moving, transformation, deviation);
    return true;
  }
  return fitMany(reference, moving, n, transformation, deviation);
}
