// Eigenvalue, scaling and rotation-axis routines on the dense matrix
// routines.
#include "learn/data/eigenroutines.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "learn/data/matrixroutines.h"

namespace eigenroutines_cpp {
// Degrees per radian, 180 / pi.
const double kDegrees = 57.29577951308232;
// The size of a with the sign of b; b = 0 counts as positive, so the result does not vanish with
// b.
double signOf(double a, double b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }
}  // namespace eigenroutines_cpp

using eigenroutines_cpp::signOf;

// Evaluates (-1)^n x^n + c[0] x^(n-1) + ... + c[n-1], from the constant term upwards; the leading
// term is implied and not stored in c. For n = 2 and c = {-5, 6} at x = 2 the sum is 6 - 10 + 4 =
// 0.
long double pnValue(const double* c, double x, int n) {
  long double s = 0, p = 1;
  for (int j = 0; j < n; ++j) {
    s += c[n - 1 - j] * p;
    p *= x;
  }
  return n % 2 == 0 ? s + p : s - p;
}

// Finds real roots one after another by the secant method, dividing the values by the distances to
// the earlier end points so that the search is not drawn back to them. roots needs room for n
// values. The result is 0 only when memory runs out; finding fewer than n roots still gives 1, and
// count tells how many.
int pnRoots(const double* c, double* roots, int n, int* count) {
  const double eps = 1e-10;
  *count = 0;
  double* approx = allocV(n);
  if (!approx) return 0;
  for (int i = 0; i < n; ++i) {
    // Starts at the root of the two lowest terms, with 0 as the other point. For c = {-5, 6} that
    // is x1 = 6 / 5 = 1.2, and the first step goes to about 1.58, towards the root 2.
    double x1 = (n >= 2 && c[n - 2] != 0) ? -c[n - 1] / c[n - 2] : 1, x0 = 0, x2 = x1;
    int k = 0;
    // A bound on the steps as well: secant steps that neither grow nor
    // converge would otherwise run on.
    for (int steps = 0; steps < 100000; ++steps) {
      double f1 = static_cast<double>(pnValue(c, x1, n)), f0 = static_cast<double>(pnValue(c, x0, n));
      for (int l = 0; l < i; ++l) {
        // An iterate that hits an earlier end point is moved by eps and not divided, which avoids
        // a division by zero.
        if (x1 == approx[l]) x1 += eps;
        else f1 /= (x1 - approx[l]);
        if (x0 == approx[l]) x0 += eps;
        else f0 /= (x0 - approx[l]);
      }
      if (std::fabs(f1) > std::fabs(f0)) ++k;
      // A flat secant has no crossing point. The whole search ends here, and the roots accepted so
      // far remain valid.
      if (f1 == f0) {
        freeV(approx);
        return 1;
      }
      x2 = x1 - f1 * (x1 - x0) / (f1 - f0);
      if (std::fabs(x1 - x2) <= eps || k > 5001) break;
      x0 = x1;
      x1 = x2;
    }
    // The end point is kept for the divisions even when it is not accepted as a root, so approx[l]
    // is set for every l < i. Only points where the undivided polynomial is below 0.001 in size
    // are reported.
    approx[i] = x2;
    if (std::fabs(static_cast<double>(pnValue(c, x2, n))) < 0.001) roots[(*count)++] = x2;
  }
  freeV(approx);
  return 1;
}

// Builds the characteristic polynomial of a and passes it to pnRoots, so only real eigenvalues
// come back. *roots is allocated here and left to the caller, but it is set only when roots were
// found: test count before using or freeing it. A matrix smaller than 2 by 2 gives 1 with no
// roots.
int egenValuesM(double** a, int n, double** roots, int* count) {
  *count = 0;
  if (n < 2) return 1;
  int m = n - 1;
  double** v = kiv_allocMtmp(n, m);
  double** w = kiv_allocMtmp(n, 2 * n);
  double* s = allocV(n);
  double* c = allocV(n);
  double* found = allocV(n);
  int ok = v && w && s && c && found;
  if (ok) {
    // v_k = b D^k and s_k = v_k . c over the partition of a by its first
    // row and column.
    for (int j = 0; j < m; ++j) v[0][j] = a[0][j + 1];
    // Row k of v is built from row k - 1, so k must rise.
    for (int k = 0; k < n; ++k) {
      if (k > 0)
        for (int j = 0; j < m; ++j) {
          long double t = 0;
          for (int l = 0; l < m; ++l) t += static_cast<long double>(v[k - 1][l]) * a[l + 1][j + 1];
          v[k][j] = static_cast<double>(t);
        }
      long double t = 0;
      for (int l = 0; l < m; ++l) t += static_cast<long double>(v[k][l]) * a[l + 1][0];
      s[k] = static_cast<double>(t);
    }
    double alpha = a[0][0];
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < 2 * n; ++j) w[i][j] = 0;
    // w holds an n by n system on the left and n right-hand columns. For a = {{2, 1}, {1, 2}} its
    // rows are 1 0 1 -2 and 2 1 -2 -1; reducing the left half to the identity turns the last row
    // into 0 1 -4 3, that is x^2 - 4x + 3 with the roots 1 and 3.
    for (int i = 0; i < n; ++i) {
      w[n - 1 - i][n - 1 + i] = 1;
      w[n - 1 - i][n + i] = -alpha;
    }
    for (int k = 0; k < n; ++k) {
      for (int j = 0; j < m; ++j) w[k][j] = v[k][j];
      for (int t = 0; t <= n - k - 2; ++t) w[n - 1 - t][n + k + 1 + t] = -s[k];
    }
    // A zero from gaussTrans is not treated as an error: ok stays 1 and the caller sees no roots.
    if (gaussTrans(w, n, 2 * n)) {
      // The coefficients are those of the monic polynomial; the root
      // finder's leading term is (-1)^n x^n, so odd degrees pass them negated.
      for (int i = 0; i < n; ++i) c[i] = (n % 2 == 0 ? 1 : -1) * w[n - 1][n + i];
      ok = pnRoots(c, found, n, count);
      if (ok && *count > 0) {
        *roots = allocV(*count);
        if (*roots) std::memcpy(*roots, found, sizeof(double) * static_cast<size_t>(*count));
        else ok = 0;
      }
    }
  }
  kiv_freeMtmp(v);
  kiv_freeMtmp(w);
  freeV(s);
  freeV(c);
  freeV(found);
  if (!ok) *count = 0;
  return ok;
}

// Solves (a - lambda I) x = (1, ..., 1) for each eigenvalue. With lambda close to an eigenvalue
// the solution is dominated by its eigenvector. Vector i goes to column i of vectors, divided by
// its first component; a itself is not changed.
int eigenVectors(double** a, const double* eigenvalues, double** vectors, int n, int m) {
  double** w = kiv_allocMtmp(n, n);
  int* perm = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(n > 0 ? n : 1)));
  double* b = allocV(n);
  int ok = w && perm && b;
  for (int i = 0; ok && i < m; ++i) {
    // Matrix and right side are set up anew for each eigenvalue, because the factorisation and the
    // back step work in place.
    for (int r = 0; r < n; ++r) {
      std::memcpy(w[r], a[r], sizeof(double) * static_cast<size_t>(n));
      w[r][r] -= eigenvalues[i];
      b[r] = 1;
    }
    long double sign = 1;
    if (!gaussLU_M(w, n, perm, &sign)) {
      ok = 0;
      break;
    }
    gaussLU_BackStepM(w, n, perm, b);
    for (int k = 0; k < n; ++k) vectors[k][i] = b[k] / b[0];
  }
  kiv_freeMtmp(w);
  std::free(perm);
  freeV(b);
  return ok;
}

// Scales rows and columns against each other until their sums are of similar size, which reduces
// rounding errors in the later steps. Indices run from 1 to n. Row i is divided by f and column i
// multiplied by f, a similarity transformation, so the eigenvalues stay the same; f is a power of
// two, so scaling normally rounds nothing.
void eigenvaluesBalancM(double** a, int n) {
  const double radix = 2, sqrdx = radix * radix;
  bool changed = true;
  while (changed) {
    changed = false;
    for (int i = 1; i <= n; ++i) {
      double r = 0, c = 0;
      for (int j = 1; j <= n; ++j)
        if (j != i) {
          c += std::fabs(a[j][i]);
          r += std::fabs(a[i][j]);
        }
      // With a zero column sum the first loop below would never end, as multiplying cannot bring c
      // up to g.
      if (c == 0 || r == 0) continue;
      double g = r / radix, f = 1, s = c + r;
      // With c = 1 and r = 64, f doubles to 8 while c goes 4, 16, 64. The test then finds 128 / 8
      // = 16 against 0.95 * 65, so the scaling is applied and both sums become 8.
      while (c < g) {
        f *= radix;
        c *= sqrdx;
      }
      g = r * radix;
      while (c > g) {
        f /= radix;
        c /= sqrdx;
      }
      // Scaling that gains less than five percent is left out; this lets the outer loop come to
      // rest.
      if ((c + r) / f < 0.95 * s) {
        changed = true;
        g = 1 / f;
        for (int j = 1; j <= n; ++j) a[i][j] *= g;
        for (int j = 1; j <= n; ++j) a[j][i] *= f;
      }
    }
  }
}

// Reduces the matrix to upper Hessenberg form by elimination with pivoting, indices from 1 to n.
// Each row operation is paired with the inverse column operation, without which the eigenvalues
// would change.
void hessenbergReductionM(double** a, int n) {
  for (int m = 2; m < n; ++m) {
    double x = 0;
    int i = m;
    // The largest entry in the column is taken as pivot, so the multipliers below stay at most 1
    // in size.
    for (int j = m; j <= n; ++j)
      if (std::fabs(a[j][m - 1]) > std::fabs(x)) {
        x = a[j][m - 1];
        i = j;
      }
    if (i != m) {
      for (int j = m - 1; j <= n; ++j) {
        double t = a[i][j];
        a[i][j] = a[m][j];
        a[m][j] = t;
      }
      for (int j = 1; j <= n; ++j) {
        double t = a[j][i];
        a[j][i] = a[j][m];
        a[j][m] = t;
      }
    }
    if (x != 0) {
      for (i = m + 1; i <= n; ++i) {
        double y = a[i][m - 1];
        if (y == 0) continue;
        y /= x;
        // The multiplier is stored where the eliminated zero belongs, so the area below the
        // subdiagonal is not zero afterwards. findEigenValuesForHessenbergM allows for this by
        // clearing the entries there before it uses them.
        a[i][m - 1] = y;
        for (int j = m; j <= n; ++j) a[i][j] -= y * a[m][j];
        for (int j = 1; j <= n; ++j) a[j][m] += y * a[j][i];
      }
    }
  }
}

// Shifted QR iteration on a Hessenberg matrix, indices from 1 to n. Eigenvalues split off at the
// lower end, one or two at a time, and nn shrinks with them; wr and wi receive real and imaginary
// parts. The matrix is destroyed. A result of 0 means that one block did not converge, and then
// only the entries above nn have been filled.
int findEigenValuesForHessenbergM(double** a, int n, double* wr, double* wi) {
  double anorm = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = (i - 1 > 1 ? i - 1 : 1); j <= n; ++j) anorm += std::fabs(a[i][j]);
  int nn = n;
  double t = 0;
  double p = 0, q = 0, r = 0, s, w, x, y, z = 0;
  while (nn >= 1) {
    int its = 0, l;
    do {
      for (l = nn; l >= 2; --l) {
        // Looks upwards for a subdiagonal entry that vanishes in rounding beside its diagonal
        // neighbours. The block from l to nn can then be treated alone. If both neighbours are
        // zero the norm of the matrix serves as the measure.
        s = std::fabs(a[l - 1][l - 1]) + std::fabs(a[l][l]);
        if (s == 0) s = anorm;
        if (std::fabs(a[l][l - 1]) + s == s) break;
      }
      if (l < 2) l = 1;
      x = a[nn][nn];
      if (l == nn) {
        // t is the sum of the shifts taken off the diagonal so far and has to be added back to
        // each eigenvalue.
        wr[nn] = x + t;
        wi[nn--] = 0;
      } else {
        y = a[nn - 1][nn - 1];
        w = a[nn][nn - 1] * a[nn - 1][nn];
        if (l == nn - 1) {
          // A 2 by 2 block is solved directly. For {{2, 1}, {1, 2}} p = 0, q = 1 and z = 1, giving
          // 2 + 1 = 3 and 2 - 1 / 1 = 1. The second value comes from a quotient instead of a
          // difference of near equals, which keeps its digits.
          p = 0.5 * (y - x);
          q = p * p + w;
          z = std::sqrt(std::fabs(q));
          x += t;
          if (q >= 0) {
            z = p + signOf(z, p);
            wr[nn - 1] = wr[nn] = x + z;
            if (z != 0) wr[nn] = x - w / z;
            wi[nn - 1] = wi[nn] = 0;
          } else {
            // A negative q means a conjugate pair: equal real parts, with the positive imaginary
            // part at nn.
            wr[nn - 1] = wr[nn] = x + p;
            wi[nn - 1] = -(wi[nn] = z);
          }
          nn -= 2;
        } else {
          if (its == 30) return 0;
          // The ordinary shifts can run in a cycle; an irregular one after 10 and 20 steps breaks
          // it.
          if (its == 10 || its == 20) {
            t += x;
            for (int i = 1; i <= nn; ++i) a[i][i] -= x;
            s = std::fabs(a[nn][nn - 1]) + std::fabs(a[nn - 1][nn - 2]);
            y = x = 0.75 * s;
            w = -0.4375 * s * s;
          }
          ++its;
          int m;
          // Looks for the lowest row where the double step can start, namely where two
          // neighbouring subdiagonal entries are small enough together. The loop leaves p, q and
          // r, the first column of the step, for the reflection at k = m.
          for (m = nn - 2; m >= l; --m) {
            z = a[m][m];
            r = x - z;
            s = y - z;
            p = (r * s - w) / a[m + 1][m] + a[m][m + 1];
            q = a[m + 1][m + 1] - z - r - s;
            r = a[m + 2][m + 1];
            s = std::fabs(p) + std::fabs(q) + std::fabs(r);
            p /= s;
            q /= s;
            r /= s;
            if (m == l) break;
            double u = std::fabs(a[m][m - 1]) * (std::fabs(q) + std::fabs(r));
            double v = std::fabs(p) * (std::fabs(a[m - 1][m - 1]) + std::fabs(z) + std::fabs(a[m + 1][m + 1]));
            if (u + v == v) break;
          }
          // Clears old multipliers and leftovers below the subdiagonal, since the sweep reads
          // these places as part of its bulge.
          for (int i = m + 2; i <= nn; ++i) {
            a[i][i - 2] = 0;
            if (i != m + 2) a[i][i - 3] = 0;
          }
          // Chases the bulge down the block: each reflection acts on rows k to k + 2 and then on
          // the same columns. At k = nn - 1 only two rows are left, hence the tests for the third.
          for (int k = m; k <= nn - 1; ++k) {
            if (k != m) {
              p = a[k][k - 1];
              q = a[k + 1][k - 1];
              r = 0;
              if (k != nn - 1) r = a[k + 2][k - 1];
              if ((x = std::fabs(p) + std::fabs(q) + std::fabs(r)) != 0) {
                p /= x;
                q /= x;
                r /= x;
              }
            }
            if ((s = signOf(std::sqrt(p * p + q * q + r * r), p)) != 0) {
              if (k == m) {
                if (l != m) a[k][k - 1] = -a[k][k - 1];
              } else {
                a[k][k - 1] = -s * x;
              }
              p += s;
              x = p / s;
              y = q / s;
              z = r / s;
              q /= p;
              r /= p;
              for (int j = k; j <= nn; ++j) {
                p = a[k][j] + q * a[k + 1][j];
                if (k != nn - 1) {
                  p += r * a[k + 2][j];
                  a[k + 2][j] -= p * z;
                }
                a[k + 1][j] -= p * y;
                a[k][j] -= p * x;
              }
              int mmin = nn < k + 3 ? nn : k + 3;
              for (int i = l; i <= mmin; ++i) {
                p = x * a[i][k] + y * a[i][k + 1];
                if (k != nn - 1) {
                  p += z * a[i][k + 2];
                  a[i][k + 2] -= p * r;
                }
                a[i][k + 1] -= p * q;
                a[i][k] -= p;
              }
            }
          }
        }
      }
    } while (l < nn - 1);
  }
  return 1;
}

// Householder reduction of a symmetric matrix, indices from 0. Only the lower triangle is read as
// input; the upper one holds work values. Afterwards d is the diagonal, e[1] to e[n - 1] the
// subdiagonal, and a the orthogonal matrix that findEVV needs to reach the eigenvectors of the
// original matrix.
void tridiagonalM(double** a, int n, double* d, double* e) {
  for (int i = n - 1; i > 0; --i) {
    int l = i - 1;
    double h = 0;
    if (l > 0) {
      double scale = 0;
      for (int k = 0; k <= l; ++k) scale += std::fabs(a[i][k]);
      // The row already has nothing to remove. h stays 0, and the second half takes that as the
      // sign to skip the reflection.
      if (scale == 0) {
        e[i] = a[i][l];
      } else {
        for (int k = 0; k <= l; ++k) {
          a[i][k] /= scale;
          h += a[i][k] * a[i][k];
        }
        double f = a[i][l];
        // g takes the sign opposite to f so that f - g adds sizes and does not cancel. A row (3,
        // 4) has, apart from scaling, length 5 and f = 4; g is -5 and f - g is 9.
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
          for (int k = 0; k <= j; ++k) a[j][k] -= (f * e[k] + g * a[i][k]);
        }
      }
    } else {
      e[i] = a[i][l];
    }
    // d holds h only for the time being; the loop that builds up the orthogonal matrix tests it
    // and then stores the diagonal there.
    d[i] = h;
  }
  d[0] = 0;
  e[0] = 0;
  for (int i = 0; i < n; ++i) {
    int l = i - 1;
    if (d[i] != 0) {
      for (int j = 0; j <= l; ++j) {
        double g = 0;
        for (int k = 0; k <= l; ++k) g += a[i][k] * a[k][j];
        for (int k = 0; k <= l; ++k) a[k][j] -= g * a[k][i];
      }
    }
    d[i] = a[i][i];
    a[i][i] = 1;
    for (int j = 0; j <= l; ++j) a[j][i] = a[i][j] = 0;
  }
}

// Implicit QL iteration on the result of tridiagonalM. d becomes the eigenvalues, unsorted, and
// column k of z the vector of d[k]; z must come in as the matrix of the reduction, or as the
// identity for the vectors of the tridiagonal matrix itself. False after 30 steps for one
// eigenvalue, with d and z only partly worked out.
bool findEVV(double* d, double* e, int n, double** z) {
  // tridiagonalM puts the link between i - 1 and i at e[i]; the iteration wants it at i - 1.
  for (int i = 1; i < n; ++i) e[i - 1] = e[i];
  if (n > 0) e[n - 1] = 0;
  for (int l = 0; l < n; ++l) {
    int iter = 0, m;
    do {
      // Finds the first negligible link from l on. m == l means that d[l] stands alone and is
      // finished.
      for (m = l; m < n - 1; ++m) {
        double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        if (std::fabs(e[m]) + dd == dd) break;
      }
      if (m != l) {
        if (iter++ == 30) return false;
        double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
        double r = std::sqrt(g * g + 1);
        g = d[m] - d[l] + e[l] / (g + signOf(r, g));
        double s = 1, c = 1, p = 0;
        for (int i = m - 1; i >= l; --i) {
          double f = s * e[i], b = c * e[i];
          // The larger of the two is the divisor, so the ratio stays within 1 and its square
          // cannot overflow.
          if (std::fabs(f) >= std::fabs(g)) {
            c = g / f;
            r = std::sqrt(c * c + 1);
            e[i + 1] = f * r;
            s = 1 / r;
            c *= s;
          } else {
            s = f / g;
            r = std::sqrt(s * s + 1);
            e[i + 1] = g * r;
            c = 1 / r;
            s *= c;
          }
          g = d[i + 1] - p;
          r = (d[i] - g) * s + 2 * c * b;
          p = s * r;
          d[i + 1] = g + p;
          g = c * r - b;
          // The same rotation is applied to two columns of z, keeping the vectors in step with d.
          for (int k = 0; k < n; ++k) {
            f = z[k][i + 1];
            z[k][i + 1] = s * z[k][i] + c * f;
            z[k][i] = c * z[k][i] - s * f;
          }
        }
        d[l] -= p;
        e[l] = g;
        e[m] = 0;
      }
    } while (m != l);
  }
  return true;
}

// Selection sort into falling order that moves whole columns of z along with d: eigenvalues 1, 3,
// 2 become 3, 2, 1. Vectors and values must be sorted together, or they no longer belong to each
// other.
void sortEVV(double* d, double** z, int n) {
  for (int i = 0; i < n - 1; ++i) {
    int k = i;
    double p = d[i];
    for (int j = i + 1; j < n; ++j)
      if (d[j] >= p) p = d[k = j];
    if (k != i) {
      d[k] = d[i];
      d[i] = p;
      for (int j = 0; j < n; ++j) {
        double t = z[j][i];
        z[j][i] = z[j][k];
        z[j][k] = t;
      }
    }
  }
}

namespace eigenroutines_cpp {
// Scales each of the first m columns to length 1. With signed_ the sum of the components is also
// made positive, which settles the free sign of an eigenvector: (-3, -4) becomes (0.6, 0.8).
void renorm(double** z, int n, int m, bool signed_) {
  for (int i = 0; i < m; ++i) {
    double q = 0, s = 0;
    for (int k = 0; k < n; ++k) {
      q += z[k][i] * z[k][i];
      s += z[k][i];
    }
    double f = 1 / std::sqrt(q);
    if (signed_ && !(s > 0)) f = -f;
    for (int k = 0; k < n; ++k) z[k][i] *= f;
  }
}
}  // namespace eigenroutines_cpp

void renormEVV(double*, double** z, int n, int m) { eigenroutines_cpp::renorm(z, n, m, true); }
void renormEVV1(double*, double** z, int n, int m) { eigenroutines_cpp::renorm(z, n, m, false); }

// Turns distances into scalar products about the centroid, reading only the lower triangle. Two
// points at distance 2 give -2 off the diagonal, row means -1 and total mean -1, and so the matrix
// {{1, -1}, {-1, 1}}, the products of the coordinates 1 and -1. diagonal receives the squared
// distances from the centroid.
void initDistanceM(double** a, double* rowMeans, double* diagonal, int n) {
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < i; ++k) a[i][k] = a[k][i] = -0.5 * a[i][k] * a[i][k];
    a[i][i] = 0;
  }
  double g = 0;
  for (int i = 0; i < n; ++i) {
    double s = 0;
    for (int k = 0; k < n; ++k) s += a[i][k];
    rowMeans[i] = s / n;
    g += s;
  }
  g /= static_cast<double>(n) * n;
  for (int k = 0; k < n; ++k)
    for (int l = 0; l < n; ++l) a[k][l] = g - rowMeans[k] - rowMeans[l] + a[k][l];
  for (int k = 0; k < n; ++k) diagonal[k] = a[k][k];
}

// The steps depend on each other: centring, reduction, iteration, then sorting, so that d[0] to
// d[2] are the three largest eigenvalues. n must be at least 3. a is overwritten with the vectors,
// except for its last column, which receives the eigenvalues.
int disgeoM(double** a, int n, double* out) {
  double* means = allocV(n);
  double* diag = allocV(n);
  double* d = allocV(n);
  double* e = allocV(n);
  int ok = means && diag && d && e;
  if (ok) {
    initDistanceM(a, means, diag, n);
    tridiagonalM(a, n, d, e);
    findEVV(d, e, n, a);
    sortEVV(d, a, n);
    renormEVV(d, a, n, n);
    for (int i = 0; i < n; ++i) a[i][n - 1] = d[i];
    // Percentages of the sum of sizes, without the last eigenvalue: 6, 3, 1, 0, 0 give out = 0,
    // 60, 30, 10. out[0] is the share of negative eigenvalues, which exact distances between
    // points in ordinary space do not produce.
    double S = 0, N = 0;
    for (int i = 0; i <= n - 2; ++i) {
      S += std::fabs(d[i]);
      if (d[i] < 0) N -= d[i];
    }
    out[0] = 100 * N / S;
    out[1] = 100 * d[0] / S;
    out[2] = 100 * d[1] / S;
    out[3] = 100 * d[2] / S;
  }
  freeV(means);
  freeV(diag);
  freeV(d);
  freeV(e);
  return ok;
}

// Covariance of n points in rows, as mean product minus product of means, divided by n and not n -
// 1: the values 1 and 3 give 5 - 4 = 1. n must be positive.
void tensorM(double** x, double** cov, int n, int dim) {
  for (int i = 0; i < dim; ++i)
    for (int k = i; k < dim; ++k) {
      long double sik = 0, si = 0, sk = 0;
      for (int l = 0; l < n; ++l) {
        sik += static_cast<long double>(x[l][i]) * x[l][k];
        si += x[l][i];
        sk += x[l][k];
      }
      cov[i][k] = cov[k][i] = static_cast<double>(sik / n - (si / n) * (sk / n));
    }
}

namespace eigenroutines_cpp {

// Angle and axis of the rotation part; R[r][c] through at(r, c).
template <class At>
void rotationAxis(At at, double c, double* axis, double* angle) {
  // Away from half a turn the differences of opposite entries are 2 sin(angle) times the axis.
  // Near 180 degrees the sine vanishes and the axis is taken from the diagonal and the sums
  // instead.
  if (c > -0.99) {
    *angle = std::acos(c) * kDegrees;
    double sg = std::sqrt(1 - c * c);
    axis[0] = (at(2, 1) - at(1, 2)) / (2 * sg);
    axis[1] = (at(0, 2) - at(2, 0)) / (2 * sg);
    axis[2] = (at(1, 0) - at(0, 1)) / (2 * sg);
    return;
  }
  // Rounding can push the cosine below -1, where acos has no value.
  if (c < -1) {
    *angle = 180;
    c = -1;
  } else {
    *angle = std::acos(c) * kDegrees;
  }
  int m = 0;
  if (at(1, 1) > at(m, m)) m = 1;
  if (at(2, 2) > at(m, m)) m = 2;
  // A diagonal entry is c + (1 - c) axis[m]^2. Taking the largest keeps axis[m] away from zero, as
  // it is a divisor below. Half a turn about z has the diagonal -1, -1, 1, so m = 2 and axis[2] =
  // 1.
  axis[m] = std::sqrt((at(m, m) - c) / (1 - c));
  int p = (m + 1) % 3, q = (m + 2) % 3;
  // The small difference still left fixes the direction, so that the angle from acos keeps its
  // sense.
  if (at(q, p) < at(p, q)) axis[m] = -axis[m];
  for (int j = 0; j < 3; ++j)
    if (j != m) axis[j] = (at(m, j) + at(j, m)) / (2 * axis[m] * (1 - c));
}

}  // namespace eigenroutines_cpp

void axisM(double** R, double* axis, double* point, double* angle) {
  point[0] = point[1] = point[2] = 0;
  // The trace of a rotation is 1 + 2 cos(angle), so trace 1 gives c = 0 and 90 degrees.
  double c = (R[0][0] + R[1][1] + R[2][2]) / 2 - 0.5;
  if (c >= 1) {
    axis[0] = axis[1] = 0;
    axis[2] = 1;
    *angle = 0;
    return;
  }
  eigenroutines_cpp::rotationAxis([R](int r, int k) { return R[r][k]; }, c, axis, angle);
}

// T has three rows of four numbers, the rotation followed by the translation in the last place.
// The motion is described as a turn about a line and a shift along it; the result is 0 when no
// point of the line can be computed.
int axisV(const double* T, double* axis, double* point, double* angle, double* shift) {
  auto R = [T](int r, int k) { return T[4 * r + k]; };
  double t[3] = {T[3], T[7], T[11]};
  double c = (R(0, 0) + R(1, 1) + R(2, 2)) / 2 - 0.5;
  // Below about 0.08 degrees the motion counts as a pure translation along its own direction, and
  // point and angle are not written.
  if (c >= 0.999999) {
    double len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    *shift = len;
    for (int j = 0; j < 3; ++j) axis[j] = len != 0 ? t[j] / len : t[j];
    if (len == 0) axis[2] = 1;
    return 1;
  }
  eigenroutines_cpp::rotationAxis(R, c, axis, angle);
  // B = K [R - I | t], K the matrix of v -> v x axis.
  double A[3][4], K[3][3] = {{0, axis[2], -axis[1]}, {-axis[2], 0, axis[0]}, {axis[1], -axis[0], 0}}, B[3][4];
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) A[r][k] = R(r, k) - (r == k ? 1 : 0);
    A[r][3] = t[r];
  }
  // A point on the line moves only along the axis, so its displacement crossed with the axis is
  // zero. The rows of B state this as three linear equations in the point.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) B[r][k] = K[r][0] * A[0][k] + K[r][1] * A[1][k] + K[r][2] * A[2][k];
  point[0] = point[1] = point[2] = 0;
  if (B[0][3] == 0 && B[1][3] == 0 && B[2][3] == 0) return 1;
  double best = 0;
  int bu = -1, br = -1;
  // The three equations are dependent, so two are solved with one coordinate held at 0. The choice
  // with the largest determinant gives the most stable division.
  for (int u = 0; u < 3; ++u)
    for (int r = 0; r < 3; ++r) {
      int u2 = (u + 1) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      double minor = B[u][c1] * B[u2][c2] - B[u][c2] * B[u2][c1];
      if (std::fabs(minor) > std::fabs(best)) {
        best = minor;
        bu = u;
        br = r;
      }
    }
  if (bu < 0) return 0;
  int u2 = (bu + 1) % 3, c1 = (br + 1) % 3, c2 = (br + 2) % 3;
  double r1 = -B[bu][3], r2 = -B[u2][3];
  // Cramer's rule for the two remaining coordinates; point[br] stays 0.
  point[c1] = (r1 * B[u2][c2] - B[bu][c2] * r2) / best;
  point[c2] = (B[bu][c1] * r2 - r1 * B[u2][c1]) / best;
  // Any point of the line would do; taking off the part along the axis gives the one nearest to
  // the origin.
  double along = point[0] * axis[0] + point[1] * axis[1] + point[2] * axis[2];
  for (int j = 0; j < 3; ++j) point[j] -= along * axis[j];
  double s = 0;
  for (int j = 0; j < 3; ++j) {
    double moved = R(j, 0) * point[0] + R(j, 1) * point[1] + R(j, 2) * point[2] + t[j] - point[j];
    s += axis[j] * moved;
  }
  // Reversing axis, angle and shift together describes the same motion: a shift of -2 with 30
  // degrees about z becomes 2 with -30 degrees about -z. The shift is thus never negative here,
  // while the angle may be.
  if (s < 0) {
    s = -s;
    *angle = -*angle;
    for (int j = 0; j < 3; ++j) axis[j] = -axis[j];
  }
  *shift = s;
  return 1;
}
