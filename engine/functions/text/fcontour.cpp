// Contour: the contour lines of a matrix as a table of segments X, Y,
// conn, Z, traced cell by cell over four triangles around each centre.
#include "engine/functions/text/fcontour.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "base/values/kivstring.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/ftable.h"  // tableResult
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"

// The coordinates arrive with y before x. Both ends store the index of the segment's first point
// in conn, so the first segment has 0, 0 and the second 2, 2.
void TableLineCallBack::operator()(double y1, double x1, double y2, double x2, double level, int) {
  const int n = x.size();
  x.append(x1);
  y.append(y1);
  z.append(level);
  conn.append(n);
  x.append(x2);
  y.append(y2);
  z.append(level);
  conn.append(n);
}

namespace fcontour {

// Case of a triangle by the signs at m1 (rows) and m2, m3 (columns).
const int kCase[3][3][3] = {{{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
                            {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
                            {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}}};

inline int sign(double h) { return h > 0. ? 1 : h < 0. ? -1 : 0; }

}  // namespace fcontour

void conrec(const float* const* d, int rows, int cols, const double* xc, const double* yr, const float* z, int n,
            LineCallBack& out) {
  using fcontour::kCase;
  using fcontour::sign;
  // The levels are read at z[0] and z[n - 1] below, so at least one is needed.
  if (n <= 0) return;
  double h[5], xh[5], yh[5];
  int sh[5];
  for (int c = cols - 2; c >= 0; c--)
    for (int r = 0; r <= rows - 2; r++) {
      // The corners run around the cell, so that neighbours in this list share a side; as 1 to 4
      // in h they surround the centre, which is 0.
      const double v[4] = {d[r][c], d[r + 1][c], d[r + 1][c + 1], d[r][c + 1]};
      double dmin = v[0], dmax = v[0];
      for (int i = 1; i < 4; i++) {
        dmin = std::fmin(dmin, v[i]);
        dmax = std::fmax(dmax, v[i]);
      }
      // Skips the whole cell when no level can cross it. This needs the levels in ascending order.
      if (dmax < z[0] || dmin > z[n - 1]) continue;
      const double ys[4] = {yr[r], yr[r + 1], yr[r + 1], yr[r]};
      const double xs[4] = {xc[c], xc[c], xc[c + 1], xc[c + 1]};
      for (int k = 0; k < n; k++) {
        if (!(z[k] >= dmin && z[k] <= dmax)) continue;
        double sum = 0.;
        for (int m = 1; m <= 4; m++) {
          h[m] = v[m - 1] - z[k];
          yh[m] = ys[m - 1];
          xh[m] = xs[m - 1];
          sum += h[m];
        }
        // The centre has no matrix value of its own; its height above the level is the mean of the
        // four corners.
        h[0] = 0.25 * sum;
        yh[0] = 0.5 * (yr[r] + yr[r + 1]);
        xh[0] = 0.5 * (xc[c] + xc[c + 1]);
        for (int m = 0; m <= 4; m++) sh[m] = sign(h[m]);
        // Linear interpolation to the point where the height is 0. Heights -1 and 3 at y 0 and 4
        // give (3*0 + 1*4) / 4 = 1. The table asks for it only where the two signs are opposite,
        // so the divisor is not 0.
        auto cross = [&](int p, int q, double* y, double* x) {
          *y = (h[q] * yh[p] - h[p] * yh[q]) / (h[q] - h[p]);
          *x = (h[q] * xh[p] - h[p] * xh[q]) / (h[q] - h[p]);
        };
        for (int m = 1; m <= 4; m++) {
          // The centre is m2 in all four triangles, and the last one wraps from corner 4 to corner
          // 1.
          const int m1 = m, m2 = 0, m3 = m == 4 ? 1 : m + 1;
          // Signs -1, 0, 1 are shifted to indices 0, 1, 2. Corners below and centre above the
          // level give entry [0][2][0], case 7: a segment between the two lines to the centre.
          // Cases 1 to 3 follow a side lying on the level, 4 to 6 start at a vertex on it, 7 to 9
          // cross two sides.
          const int cs = kCase[sh[m1] + 1][sh[m2] + 1][sh[m3] + 1];
          if (!cs) continue;
          double y1 = 0., x1 = 0., y2 = 0., x2 = 0.;
          switch (cs) {
            case 1: y1 = yh[m1], x1 = xh[m1], y2 = yh[m2], x2 = xh[m2]; break;
            case 2: y1 = yh[m2], x1 = xh[m2], y2 = yh[m3], x2 = xh[m3]; break;
            case 3: y1 = yh[m3], x1 = xh[m3], y2 = yh[m1], x2 = xh[m1]; break;
            case 4: y1 = yh[m1], x1 = xh[m1], cross(m2, m3, &y2, &x2); break;
            case 5: y1 = yh[m2], x1 = xh[m2], cross(m3, m1, &y2, &x2); break;
            case 6: y1 = yh[m3], x1 = xh[m3], cross(m1, m2, &y2, &x2); break;
            case 7: cross(m1, m2, &y1, &x1), cross(m2, m3, &y2, &x2); break;
            case 8: cross(m2, m3, &y1, &x1), cross(m3, m1, &y2, &x2); break;
            default: cross(m3, m1, &y1, &x1), cross(m1, m2, &y2, &x2); break;
          }
          out(y1, x1, y2, x2, z[k], k);
        }
      }
    }
}

namespace fcontour {

const std::string kSyntax = "Syntax:\n" + std::string(31, ' ') +
                            "Contour( <M_,[<r_step>|<i_numContours)] [R_X_values|R_Y_values] ) => T_contourData "
                            "(X,Y,conn,Z)\n" +
                            std::string(31, ' ');

int wrong() { return wrer("%s", kSyntax.c_str()); }

int contour(S_CMWD* w, const S_VAMT* m, const S_VADBAY* xc, const S_VADBAY* yr, int levels, double step) {
  const int rows = m->rows, cols = m->cols;
  if (levels < 0) return wrong();
  // A null array means no coordinates were given; sizes are checked because conrec reads one value
  // per column and per row.
  if (xc && xc->size != cols) return wrer("X xoordinate dimension mesmatch %d expected, %d provided\n", cols, xc->size);
  if (yr && yr->size != rows) return wrer("X xoordinate dimension mesmatch %d expected, %d provided\n", rows, yr->size);
  double mn = NAN, mx = NAN;
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) {
      const double v = m->mt[r][c];
      // Starting from NaN lets the first real number be taken whatever its size; NaN elements are
      // passed over by the comparisons.
      if (std::isnan(mn) || v < mn) mn = v;
      if (std::isnan(mx) || v > mx) mx = v;
    }
  int n = levels;
  if (step != 0.) {
    const double t = std::ceil((mx - mn) / step);
    // Tested before the conversion to int; the negated form also catches a NaN from a matrix
    // without numbers.
    if (!(t >= 0. && t <= 9999.)) {
      n = 10;
      if (settingOn("l_warn")) wrwarn(" Warning> incorrect step, setting number of contours to %d\n", 10);
    } else {
      // A range of 0 to 10 with step 2 gives 6 levels, 1, 3, 5, 7, 9 and 11; the last lies above
      // the maximum and draws nothing.
      n = static_cast<int>(t) + 1;
    }
  } else {
    if (n == 0) n = 10;
    // The levels sit in the middle of n equal bands: 0 to 10 with n = 5 gives 1, 3, 5, 7, 9.
    step = (mx - mn) / n;
  }
  const NumVector<float> z =
      NumVector<float>::arProgression(static_cast<float>(mn + 0.5 * step), n, static_cast<float>(step));
  const NumVector<double> dx = NumVector<double>::arProgression(0.5, cols, 1.);
  const NumVector<double> dy = NumVector<double>::arProgression(0.5, rows, 1.);
  TableLineCallBack lines;
  // A matrix with one row or column has no cells, so the result is a table without segments.
  if (rows > 1 && cols > 1)
    conrec(m->mt, rows, cols, xc ? xc->pt : dx.data(), yr ? yr->pt : dy.data(), z.data(), n, lines);
  VekTable t;
  t.makeInBuffer(lines.x.size());
  if (t.isNull()) return tableWrongArguments();
  if (!t.addRarrayColumn(KivString("X"), lines.x, -1, 0) || !t.addRarrayColumn(KivString("Y"), lines.y, -1, 0) ||
      !t.addIarrayColumn(KivString("conn"), lines.conn, -1, 0) || !t.addRarrayColumn(KivString("Z"), lines.z, -1, 0))
    return 0;
  return tableResult(w, t.record());
}

}  // namespace fcontour

int f_cONTOUR(S_CMWD* w) {
  using namespace fcontour;
  S_VAMT* m = nullptr;
  S_VADBAY* xc = nullptr;
  S_VADBAY* yr = nullptr;
  int n = 0;
  double step = 0.;
  if (gefuar(0, "T(M)", &m)) return contour(w, m, nullptr, nullptr, 10, 0.);
  // The integer form comes before the real one, because an integer also fits a real argument and a
  // count of 5 would be taken as a step of 5. A step of 0 tells contour to use the count.
  if (gefuar(0, "T(Mi)", &m, &n)) return contour(w, m, nullptr, nullptr, n, 0.);
  if (gefuar(0, "T(Md)", &m, &step)) return contour(w, m, nullptr, nullptr, 10, step);
  if (gefuar(0, "T(MDDi)", &m, &xc, &yr, &n)) return contour(w, m, xc, yr, n, 0.);
  if (gefuar(0, "T(MDDd)", &m, &xc, &yr, &step)) return contour(w, m, xc, yr, 10, step);
  return wrong();
}
