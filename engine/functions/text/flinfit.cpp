// LinearFit: the least-squares line through two real arrays, plain or
// weighted by per-point errors; the residuals stay in R_out.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // fnimnaValue
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace flinfit {

const char* const kSyntax =
    "Syntax:\n LinearFit( <R_X> <R_Y> [<R_weights>] ) => <R_4{A,B,StdDev,Corr}>  # R_out for residuals\n";

// An error of zero would divide by zero: the smallest normal float
// scaled down stands in for it (the point then dominates the fit).
const double kTinySigma = 1.1754943508222875e-32;

// Filled by plainFit or weightedFit and copied out by fitOut; a is the slope and b the intercept
// of y = a*x + b.
struct S_FIT {
  double a, b, stdDev, corr;
};

// R_out with room for n residuals: new zeroed storage when its length
// changes, the old block otherwise.
double* residualStore(int n) {
  int type = 0;
  auto* r = static_cast<S_VADBAY*>(fnimnaValue("R_out", &type));
  // The pointer is used as a real array only once the type confirms it; a null return makes the
  // fit, and so the function, return 0.
  if (!r || type != WD_RARRAY) return nullptr;
  if (r->size != n || !r->pt) {
    // The new block is obtained before the old one is freed, so a failed allocation leaves R_out
    // as it was.
    double* p = NNEW0(double, n);
    if (!p) return nullptr;
    std::free(r->pt);
    r->pt = p;
    r->size = n;
  }
  std::free(r->spec);
  r->spec = nullptr;
  return r->pt;
}

// The correlation around the given means; 9 when either spread is zero.
double correlation(const double* x, const double* y, int n, double mx, double my) {
  double syy = 0., sxx = 0., sxy = 0.;
  for (int i = 0; i < n; i++) {
    const double dy = y[i] - my;
    const double dx = x[i] - mx;
    syy += dy * dy;
    sxx += dx * dx;
    sxy += dy * dx;
  }
  const double p = syy * sxx;
  return p == 0. ? 9. : sxy / std::sqrt(p);
}

// Works from the means of raw sums. For x = {1, 2, 3} and y = {2, 4, 6}: mx = 2, my = 4, var =
// 14/3 - 4 = 2/3, slope (28/3 - 8) / (2/3) = 2, intercept 0. The caller must ensure n >= 1, since
// the sums are divided by n.
bool plainFit(const double* x, const double* y, int n, S_FIT* f) {
  double sx = 0., sy = 0., sxx = 0., sxy = 0.;
  for (int i = 0; i < n; i++) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    sxy += x[i] * y[i];
  }
  const double mx = sx / n;
  const double my = sy / n;
  const double var = sxx / n - mx * mx;
  // When var is exactly 0, as with a single point, the slope becomes 0 and the line runs level
  // through the mean of y.
  f->a = var != 0. ? (sxy / n - mx * my) / var : 0.;
  f->b = my - f->a * mx;
  double* r = residualStore(n);
  if (!r) return false;
  double srr = 0.;
  for (int i = 0; i < n; i++) {
    r[i] = y[i] - x[i] * f->a - f->b;
    srr += r[i] * r[i];
  }
  f->stdDev = std::sqrt(srr / n);
  f->corr = correlation(x, y, n, mx, my);
  return true;
}

double sigmaOf(const double* s, int i) { return s[i] == 0. ? kTinySigma : s[i]; }

// A point counts with 1/sigma^2, so an error of 2 gives a weight of 0.25. The residuals stored in
// R_out are divided by their sigma, unlike those of plainFit.
bool weightedFit(const double* x, const double* y, const S_VADBAY* sv, int n, S_FIT* f) {
  const double* s = sv->pt;
  double sw = 0., sx = 0., sy = 0., sxx = 0., sxy = 0.;
  for (int i = 0; i < n; i++) {
    // The message does not end the fit: the loop goes on with the substitute that sigmaOf returns.
    if (s[i] == 0.)
      wrer("[1505]  LinearFit(X Y W): zero weight %s[%d] (in the 3rd rarray -- errors)", sv->name[0] ? sv->name : "w",
           i);
    const double sg = sigmaOf(s, i);
    const double w = 1. / (sg * sg);
    sw += w;
    sx += w * x[i];
    sy += w * y[i];
    sxx += w * x[i] * x[i];
    sxy += w * x[i] * y[i];
  }
  const double d = sw * sxx - sx * sx;
  // With d at 0 there is no unique slope; inv = 0 then makes both a and b 0, whereas plainFit
  // keeps the mean of y as b.
  const double inv = d != 0. ? 1. / d : 0.;
  f->b = (sxx * sy - sxy * sx) * inv;
  f->a = (sw * sxy - sx * sy) * inv;
  double* r = residualStore(n);
  if (!r) return false;
  double srr = 0.;
  for (int i = 0; i < n; i++) {
    r[i] = (y[i] - x[i] * f->a - f->b) / sigmaOf(s, i);
    srr += r[i] * r[i];
  }
  // srr already holds squares over sigma^2, so dividing by the summed weights returns to the units
  // of y: with equal errors this is the plain root mean square residual.
  f->stdDev = std::sqrt(srr / sw);
  f->corr = correlation(x, y, n, sx / sw, sy / sw);
  return true;
}

int fitOut(S_CMWD* w, const S_FIT& f) {
  // The order A, B, StdDev, Corr is the one the syntax text promises to scripts.
  S_VADBAY* r = mkbfdbay1(4, 0, nullptr);
  if (!r) return 0;
  r->pt[0] = f.a;
  r->pt[1] = f.b;
  r->pt[2] = f.stdDev;
  r->pt[3] = f.corr;
  w->value = r;
  return 1;
}

}  // namespace flinfit

int f_lINEARfIT(S_CMWD* w) {
  using namespace flinfit;
  S_VADBAY* x = nullptr;
  S_VADBAY* y = nullptr;
  S_VADBAY* s = nullptr;
  S_FIT f = {0., 0., 0., 0.};
  if (gefuar(0, "D(DD)", &x, &y)) {
    if (x->size != y->size)
      return wrer("[1499] LinearFit(R R): different number of elements in two arrays: %d != %d", x->size, y->size);
    if (x->size < 1) return wrer("[1500] LinearFit(R R): number of elements too small: n=%d ", x->size);
    if (!plainFit(x->pt, y->pt, x->size, &f)) return 0;
    return fitOut(w, f);
  }
  if (gefuar(0, "D(DDD)", &x, &y, &s)) {
    if (x->size != y->size)
      return wrer("[1502] LinearFit(X Y W): different number of elements in arrays: %d != %d", x->size, y->size);
    if (s->size != x->size)
      return wrer("[1503] LinearFit(X Y W): different number of elements in the 3rd array (errors): %d != %d",
                  s->size, x->size);
    if (x->size < 1) return wrer("[1504] LinearFit(X Y W): number of elements too small: n=%d ", x->size);
    if (!weightedFit(x->pt, y->pt, s, x->size, &f)) return 0;
    return fitOut(w, f);
  }
  return wrer("wrong arguments. %s", kSyntax);
}
