// trimSmart: outlier-resistant bounds of a set of reals. The order
// statistics near both tails, found by quantile selection on a scratch
// copy, are widened by the trimmed fractions; values beyond them are
// clipped or log-compressed in the copy and counted.
#include "base/values/trimsmart.h"

#include <algorithm>  // for nth_element
#include <cmath>      // for floor, isnan, log1p
#include <vector>     // the internal scratch copy

namespace {

// Ascending with NaN after every number: a strict weak order even when the
// values hold NaN, which selection needs to stay inside the array.
bool lessNanLast(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

// Smallest and largest of up to three values, NaN skipped (NaN when all are).
void plainBounds(int n, const double* values, double* lower, double* upper) {
  double lo = NAN, hi = NAN;
  for (int i = 0; i < n; ++i) {
    double x = values[i];
    if (std::isnan(x)) continue;
    if (std::isnan(lo) || x < lo) lo = x;
    if (std::isnan(hi) || x > hi) hi = x;
  }
  if (lower) *lower = lo;
  if (upper) *upper = hi;
}

// Brings values beyond [lo, hi] to the bounds (mode 0) or, in other modes,
// to the bound plus the logarithm of the excess in units of the bounds'
// width, so order is kept but outliers weigh little. Returns how many.
// The values are taken from x, so the result keeps x's order; a zero
// width is widened by a tiny constant.
int treatOutliers(int n, const double* x, double* s, double lo, double hi, int mode) {
  double width = hi - lo;
  if (width <= 0) width += 1.1754943508222875e-32;
  bool clip = mode == 0;
  int outside = 0;
  for (int i = 0; i < n; ++i) {
    double v = x[i];
    if (v < lo) {
      ++outside;
      s[i] = clip ? lo : lo - width * std::log1p((lo - v) / width);
    } else if (v > hi) {
      ++outside;
      s[i] = clip ? hi : hi + width * std::log1p((v - hi) / width);
    } else {
      s[i] = v;
    }
  }
  return outside;
}

}  // namespace

int trimSmart(int n, const double* values, double* scratch, double lowFraction,
              double highFraction, int mode, double* lower, double* upper) {
  if (n <= 0) {
    if (lower) *lower = 0;
    if (upper) *upper = 1;
    return 0;
  }
  if (n <= 3) {
    plainBounds(n, values, lower, upper);
    return 0;
  }
  std::vector<double> own;
  if (!scratch) {
    own.resize(static_cast<size_t>(n));
    scratch = own.data();
  }
  std::copy(values, values + n, scratch);

  // The low index k; a fraction that leaves fewer than two values below
  // takes the second value and the fraction 1/(n-2). k stays at most
  // (n-1)/2 so that the high index n-1-k never falls below it.
  double kf = std::floor(n * lowFraction);
  int k;
  if (!(kf > 1)) {
    k = 1;
    lowFraction = 1.0 / (n - 2);
  } else {
    k = kf < (n - 1) / 2 ? static_cast<int>(kf) : (n - 1) / 2;
  }
  int kHigh = n - 1 - k;
  // Select k first, then kHigh among the values after it, leaving slot k.
  std::nth_element(scratch, scratch + k, scratch + n, lessNanLast);
  if (kHigh > k) std::nth_element(scratch + k + 1, scratch + kHigh, scratch + n, lessNanLast);
  double qLow = scratch[k], qHigh = scratch[kHigh];

  double widen = lowFraction + highFraction;
  double lo = qLow - (qHigh - qLow) * widen;
  double hi = qHigh + (qHigh - lo) * widen;
  if (lower) *lower = lo;
  if (upper) *upper = hi;
  return treatOutliers(n, values, scratch, lo, hi, mode);
}

void QuantileGeneral(const ArrayAccessHelper<double>& a, int first, int last, int k) {
  int l = first, r = last;
  auto swap = [&a](int i, int j) {
    double t = a[i];
    a[i] = a[j];
    a[j] = t;
  };
  for (;;) {
    if (r - l < 2) {
      if (r != l && a[l] > a[r]) swap(l, r);
      return;
    }
    int mid = (l + r) / 2;
    if (a[l] < a[mid]) swap(l, mid);
    if (a[r] < a[l]) swap(r, l);
    if (a[l] < a[mid]) swap(l, mid);
    double p = a[l];
    int j = r;
    // i never passes j: with NaN among the values the sentinels that
    // stop the scans cannot be relied upon.
    for (int i = l + 1; i <= j; ++i) {
      if (!(a[i] >= p)) continue;
      while (a[j] > p) --j;
      if (j <= i) break;
      swap(i, j);
      --j;
    }
    swap(l, j);
    if (j == k) return;
    if (k > j) l = j + 1;
    else r = j - 1;
  }
}
