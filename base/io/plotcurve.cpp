// Plot curves and cubic splines: interval search, linear and cubic
// evaluation and inversion, the natural spline's second derivatives, the
// unit-spacing cubic polynomials, and PlotCurve's text form and editing.
#include "plotcurve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/values/kivbitset.h"
#include "base/values/kivstringrep.h"
#include "wgeometry.h"

// Interval [*lo, *hi] of v holding value: the hinted one, or by bisection
// (values outside use the first or last interval). Needs v.size() >= 1.
static void findInterval(const NumVector<double>& v, int hint, double value, int* lo, int* hi) {
  // A usable hint is taken without looking at value, so a value outside the hinted interval is
  // extrapolated from it; a hint with no right neighbour falls through to the search.
  int n = v.size();
  if (hint >= 0 && hint + 1 < n) {
    *lo = hint;
    *hi = hint + 1;
    return;
  }
  // Bisection needs v in ascending order. For v = {0, 0.3, 0.7, 1} and value 0.5, k = 1 moves l to
  // 1, then k = 2 moves h to 2, giving [1, 2]. With a single entry both ends are 0, so callers
  // meet a zero width.
  int l = 0, h = n - 1;
  while (h - l > 1) {
    int k = (l + h) / 2;
    if (value < v[k])
      h = k;
    else
      l = k;
  }
  *lo = l;
  *hi = h;
}

// Second derivative at point i; a spline without them (two points) is the
// straight segment, whose second derivatives are 0.
static double secondAt(const NumVector<double>& y2, int i) { return i < y2.size() ? y2[i] : 0.0; }

// The first vector is the one searched, so the second must be at least as long for both indices to
// be valid in it. The inverse lookup therefore passes ys first.
static bool usable(const NumVector<double>& xs, const NumVector<double>& ys) {
  return !xs.isEmpty() && ys.size() >= xs.size();
}

double splint(const NumVector<double>& xs, const NumVector<double>& ys,
              const NumVector<double>& y2, int hint, bool linear, double x) {
  if (!usable(xs, ys)) return 0;
  int lo, hi;
  findInterval(xs, hint, x, &lo, &hi);
  // The width is rounded to float, whose smallest non-zero magnitude is about 1.4e-45, so the next
  // test passes just for a width of exactly 0. That covers a one-point curve, which answers its
  // own y.
  float h = float(xs[hi] - xs[lo]);
  if (std::fabs(h) < 1e-100) return (ys[lo] + ys[hi]) / 2;
  float r = 1 / h;
  if (linear) {
    float slope = float((ys[hi] - ys[lo]) * r);
    float intercept = float((xs[hi] * ys[lo] - xs[lo] * ys[hi]) * r);
    return slope * x + intercept;
  }
  // a and b are the weights of the two end points and add up to about 1. At x = xs[lo], a = 1 and
  // b = 0, so a3 and b3 vanish and the curve passes through the point whatever the second
  // derivatives are.
  float a = float((xs[hi] - x) * r);
  float b = float((x - xs[lo]) * r);
  float a3 = a * a * a - a, b3 = b * b * b - b, h2 = h * h;
  return a * ys[lo] + b * ys[hi] + (a3 * secondAt(y2, lo) + b3 * secondAt(y2, hi)) * h2 / 6.0;
}

double splinv(const NumVector<double>& xs, const NumVector<double>& ys, int hint, bool /*linear*/,
              double y) {
  // The search runs over ys here, so ys has to ascend for bisection to find the right segment.
  if (!usable(ys, xs)) return 0;
  int lo, hi;
  findInterval(ys, hint, y, &lo, &hi);
  float hy = float(ys[hi] - ys[lo]);
  // A level segment has no single x for y, so its midpoint is returned.
  if (std::fabs(hy) < 1e-100) return (xs[lo] + xs[hi]) / 2;
  float r = 1 / hy;
  float slope = float((xs[hi] - xs[lo]) * r);
  float intercept = float((ys[hi] * xs[lo] - ys[lo] * xs[hi]) * r);
  return slope * y + intercept;
}

void splinv(const NumVector<double>& xs, const NumVector<double>& ys,
            const NumVector<double>& y2, double x, double* out, int hint, bool linear) {
  if (!usable(xs, ys)) {
    *out = 0;
    return;
  }
  int lo, hi;
  findInterval(xs, hint, x, &lo, &hi);
  double h = float(xs[hi] - xs[lo]);
  if (linear) {
    double slope = (ys[hi] - ys[lo]) / h;
    double intercept = (xs[hi] * ys[lo] - xs[lo] * ys[hi]) / h;
    *out = slope * x + intercept;
    return;
  }
  if (std::fabs(h) < 1e-100) {
    *out = 0;
    return;
  }
  double a = (xs[hi] - x) / h, b = (x - xs[lo]) / h;
  *out = a * ys[lo] + b * ys[hi] +
         ((a * a * a - a) * secondAt(y2, lo) + (b * b * b - b) * secondAt(y2, hi)) * h * h / 6;
}

void spline(const NumVector<double>& x, const NumVector<double>& y, double /*yp1*/,
            double /*ypn*/, NumVector<double>& y2) {
  int n = x.size();
  // Surplus entries of the longer vector are ignored. The x values must differ from their
  // neighbours, since their differences are divisors below.
  if (y.size() < n) n = y.size();
  y2.resize(n, 0.0);
  if (n < 3) {  // through two points the natural spline is the segment
    y2.setAll(0.0);
    return;
  }
  NumVector<double> u(n, 0.0);
  double* d2 = y2.refData();
  double* w = u.refData();
  d2[0] = w[0] = 0;
  // Forward sweep of the tridiagonal system: d2 temporarily holds the elimination factors and w
  // the reduced right-hand side. For x = {0, 1, 2}, y = {0, 1, 0}: sig = 0.5, p = 2, d2[1] = -0.25
  // and w[1] = -3.
  for (int i = 1; i < n - 1; ++i) {
    double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    double p = sig * d2[i - 1] + 2;
    d2[i] = (sig - 1) / p;
    w[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    w[i] = (6 * w[i] / (x[i + 1] - x[i - 1]) - sig * w[i - 1]) / p;
  }
  d2[n - 1] = 0;
  // Back substitution turns the factors into second derivatives, so it must run from the end
  // downwards. In the example d2[1] = -0.25 · 0 - 3 = -3; d2[0] stays 0 because its factor and
  // w[0] are 0.
  for (int k = n - 2; k >= 0; --k) d2[k] = d2[k] * d2[k + 1] + w[k];
}

void calcNaturalCubic(const NumVector<double>& values, GVector<CubicPoly>& out) {
  int m = values.size() - 1;
  if (m < 1) {
    out.resize(0);
    return;
  }
  const double* x = values.data();
  NumVector<double> gv(m + 1), dv(m + 1), Dv(m + 1);
  double* g = gv.refData();
  double* dl = dv.refData();
  double* D = Dv.refData();
  // Solves for the slope D at each value, with rows 2, 4, ..., 4, 2 on the diagonal and 1 beside
  // it; g holds the elimination factors. Values {0, 1, 0} give slopes 1.5, 0 and -1.5.
  g[0] = 0.5;
  for (int i = 1; i < m; ++i) g[i] = 1 / (4 - g[i - 1]);
  g[m] = 1 / (2 - g[m - 1]);
  dl[0] = 3 * (x[1] - x[0]) * g[0];
  for (int i = 1; i < m; ++i) dl[i] = (3 * (x[i + 1] - x[i - 1]) - dl[i - 1]) * g[i];
  dl[m] = (3 * (x[m] - x[m - 1]) - dl[m - 1]) * g[m];
  D[m] = dl[m];
  for (int i = m - 1; i >= 0; --i) D[i] = dl[i] - g[i] * D[i + 1];
  out.resize(m);
  CubicPoly* p = out.refData();
  // The coefficients make each piece start at x[i] with slope D[i] and end at x[i + 1] with slope
  // D[i + 1], so neighbours join smoothly. For {0, 1, 0} the first piece is 1.5u - 0.5u³, which
  // reaches 1 at u = 1.
  for (int i = 0; i < m; ++i) {
    p[i].a = x[i];
    p[i].b = D[i];
    p[i].c = 3 * (x[i + 1] - x[i]) - 2 * D[i] - D[i + 1];
    p[i].d = 2 * (x[i] - x[i + 1]) + D[i] + D[i + 1];
  }
}

// ---- PlotCurve ----

void PlotCurve::updateSecondDerivatives() {
  if (isSpline && xs.size() > 2) spline(xs, ys, 0, 0, y2);
}

bool PlotCurve::fromString(const KivString& text) {
  xs = NumVector<double>(0);
  ys = NumVector<double>(0);
  y2 = NumVector<double>(0);
  GVector<KivString> parts = text.split('/', KeepEmptyParts);
  // The first part names the kind and is never read as a point; any word but "spline" means
  // straight segments. Points keep their order in the text, so it must list x ascending for the
  // interval search.
  isSpline = parts.size() > 0 && parts[0] == KivString("spline");
  for (int i = 1; i < parts.size(); ++i) {
    GVector<KivString> xy = parts[i].split(':', KeepEmptyParts);
    // Malformed parts are skipped, which keeps xs and ys equally long.
    if (xy.size() != 2) continue;
    xs.append(std::strtod(xy[0].c_str(), nullptr));
    ys.append(std::strtod(xy[1].c_str(), nullptr));
  }
  updateSecondDerivatives();
  return true;
}

KivString PlotCurve::toString() const {
  KivString out(isSpline ? "spline" : "linear");
  for (int i = 0; i < xs.size(); ++i) {
    out += "/";
    out += KivStringRep("%1:%2").arg(xs[i], "").arg(ys[i], "").s();
  }
  return out;
}

PlotCurve& PlotCurve::makeDefault() {
  static const double v[4] = {0, 0.3, 0.7, 1};
  xs = NumVector<double>(0);
  for (double d : v) xs.append(d);
  // With ys equal to xs the default curve is the identity, so looking a value up through it
  // changes nothing beyond rounding.
  ys = xs.makeCopy();
  y2 = NumVector<double>(0);
  isSpline = false;
  return *this;
}

void PlotCurve::findRange(int* shortest, int* longest) const {
  if (longest) *longest = 0;
  // Lengths are compared squared. Since minD starts at 1, *shortest stays as the caller set it
  // when no segment is shorter than that. Ties keep the earlier segment. The default curve has
  // squared lengths of about 0.18, 0.32 and 0.18: longest 1, shortest 0.
  double maxD = 0, minD = 1;
  int n = std::min(xs.size(), ys.size());
  for (int i = 0; i + 1 < n; ++i) {
    double dx = xs[i + 1] - xs[i], dy = ys[i + 1] - ys[i];
    double d = dx * dx + dy * dy;
    if (d > maxD) {
      maxD = d;
      if (longest) *longest = i;
    }
    if (d < minD) {
      minD = d;
      if (shortest) *shortest = i;
    }
  }
}

void PlotCurve::addPoint() {
  int n = xs.size();
  if (n < 2 || n == 200) return;
  int i = 0;
  findRange(nullptr, &i);
  double x = (xs[i] + xs[i + 1]) / 2;
  // y is read from the curve before the insertion, so the new point lies on the present shape. On
  // the default curve this adds (0.5, 0.5) at index 2.
  double y = splint(xs, ys, y2, -1, !isSpline, x);
  xs.insertAt(i + 1, x);
  ys.insertAt(i + 1, y);
  updateSecondDerivatives();
}

void PlotCurve::removePoint() {
  int n = xs.size();
  if (n < 2 || n == 3) return;
  int i = -1;
  findRange(&i, nullptr);
  if (i < 0) return;  // no segment shorter than 1: nothing is a candidate
  if (i == 0) i = 1;  // the first point stays
  xs.remove(i);
  ys.remove(i);
  // The stored second derivatives belong to the old set of points and must be rebuilt after the
  // edit.
  updateSecondDerivatives();
}

// Running bounds where a NaN bound gives way to the next value.
static void widen(double v, double& lo, double& hi) {
  // A NaN v fails both comparisons, so it cannot displace a bound that is a number.
  if (std::isnan(lo) || v < lo) lo = v;
  if (std::isnan(hi) || v > hi) hi = v;
}

static WRect rectOf(double x0, double x1, double y0, double y1) {
  return WRect(float(x0), float(y0), float(x1) - float(x0), float(y1) - float(y0));
}

WRect PlotCurve::boundingRect() const {
  int n = std::min(xs.size(), ys.size());
  if (n == 0) return WRect();
  double x0 = xs[0], x1 = x0, y0 = ys[0], y1 = y0;
  for (int i = 1; i < n; ++i) {
    widen(xs[i], x0, x1);
    widen(ys[i], y0, y1);
  }
  return rectOf(x0, x1, y0, y1);
}

static void padIfFlat(double& lo, double& hi) {
  if (hi - lo >= 1e-10) return;
  // The pad is a twentieth of the power of ten at or below |lo|: for lo = hi = 25 that is 0.05 ·
  // 10 = 0.5, giving 24.5 to 25.5.
  double pad = 0.05 * std::pow(10.0, std::floor(std::log10(std::fabs(lo))));
  lo -= pad;
  hi += pad;
}

WRect PlotCurve::subsetBoundingRect(const KivBitSet& subset) const {
  int n = std::min(xs.size(), ys.size());
  // The subset needs exactly one bit per x; otherwise its indices would not match the points, and
  // an empty rectangle is returned.
  if (subset.size() != xs.size()) return WRect();
  bool any = false;
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (int i = 0; i < n; ++i) {
    if (!subset[i]) continue;
    if (!any) {
      x0 = x1 = xs[i];
      y0 = y1 = ys[i];
      any = true;
    } else {
      widen(xs[i], x0, x1);
      widen(ys[i], y0, y1);
    }
  }
  if (!any) return WRect();
  padIfFlat(x0, x1);
  padIfFlat(y0, y1);
  return rectOf(x0, x1, y0, y1);
}
