// SolveLinear, SolveQuadratic, SolveCubic and CubicRoot: closed-form roots
// of polynomials given from the highest power down, real roots by default
// and complex ones with `all`.
#include "engine/functions/text/fsolve.h"

#include <cmath>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace fsolve {

// Computes polynomial roots by formula, with no iteration. The f_ entry points match their
// arguments with gefuar and answer unusable ones with a syntax text. Quadratic and cubic
// coefficients go on to quadratic() or cubic(), whose roots leave through arrayOut as a new array,
// while a single real answer is written straight into w->real. solveCubic builds its roots from
// two sets of complex cube roots, so it depends on cubicRoot and on the order in which that fills
// its three slots.
const char* const kLinearSyntax = "Syntax:\n SolveLinear( <r_a> <r_b> | <R_2_ab> ) => <r_root>\n";
const char* const kQuadraticSyntax = "Syntax:\n SolveQuadratic( <r_a> <r_b> <r_c. | <R_3|2> [all] ) => <R_roots>\n";
const char* const kCubicSyntax =
    "Syntax:\n      SolveCubic( {<r_a> <r_b> <r_c> <r_d> | <R_[a]bcd> } [all] ) => <R_realRoots>|<R_6re,im>\n      ";
const char* const kCubicRootSyntax =
    "Syntax:\n      CubicRoot( <r> ) => <r_cubic_root>\n      CubicRoot( <r> [ <r_im> ] ) => <R6_3re+3im>\n      ";

// An absolute cutoff, not scaled to the coefficients. It cleans output values, decides when a
// discriminant counts as zero and decides when a cubic root counts as real.
const double kZero = 1e-15;
const double kThird = 0.3333333333333333;
const double kPi = 3.14159265358979323846;

int wrong(const char* syntax) { return wrer("[3941] wrong arguments. %s", syntax); }

// Values this close to zero are rounding noise of exact zeros.
double snapped(double v) { return std::fabs(v) < kZero ? 0. : v; }

// With n = 0 the pointer v is never read, which is why cubic() may pass null for an empty result.
int arrayOut(S_CMWD* w, const double* v, int n) {
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return 0;
  for (int i = 0; i < n; i++) r->pt[i] = snapped(v[i]);
  w->value = r;
  return 1;
}

// The keyword, when given, must be `all`.
bool keywordAll(const S_CMWD* c, bool* all) {
  *all = c != nullptr;
  // *all is already true here even when the keyword is a wrong one, so callers must test the
  // return value first.
  return !c || c->code == cm_all;
}

// The result length tells the cases apart: one value for a double root, two for real roots, four
// for a complex pair as re, im, re, im, and none for a complex pair without `all`. Real roots
// carry no imaginary parts even with `all`.
int quadratic(S_CMWD* w, double a, double b, double c, bool all) {
  if (a == 0.) return wrer(" a=0., not a quadratic equation\n");
  double v[4];
  int n = 0;
  // For 1, -3, 2 this is 9 - 8 = 1 and the roots are 2 and 1; for 1, 2, 5 it is 4 - 20 = -16 and
  // `all` yields -1, 2, -1, -2.
  const double d = b * b + (-4. * a) * c;
  if (std::fabs(d) < kZero || d == 0.) {
    v[n++] = -b / (2. * a);
  } else if (d > 0.) {
    v[n++] = (-b + std::sqrt(d)) / (2. * a);
    v[n++] = (-b - std::sqrt(d)) / (2. * a);
  } else if (all) {
    v[n++] = -b / (2. * a);
    v[n++] = std::sqrt(-d) / (2. * a);
    v[n++] = -b / (2. * a);
    v[n++] = std::sqrt(-d) / (-2. * a);
  }
  return arrayOut(w, v, n);
}

// Without `all` only the real roots, equal ones cut by exact equality.
int realRoots(S_CMWD* w, const KivComplex<double> x[3]) {
  const bool re0 = std::fabs(x[0].imag()) < kZero;
  const bool re1 = std::fabs(x[1].imag()) < kZero;
  const bool re2 = std::fabs(x[2].imag()) < kZero;
  const double r[3] = {x[0].real(), x[1].real(), x[2].real()};
  // With one real root, solveCubic leaves it in slot 2 if sqrt(q) - g is positive. If that is
  // negative, its first cube root lies at angle pi/3, and the turn by u brings the real root to
  // slot 0.
  if (re0 && !re1 && !re2) return arrayOut(w, r, 1);
  if (re2 && !re0 && !re1) return arrayOut(w, r + 2, 1);
  if (re0 && re1 && re2) {
    if (r[0] == r[1] && r[1] == r[2]) return arrayOut(w, r, 1);
    // If slot 2 repeats an earlier slot, the first two already hold every distinct value: 1, 2, 2
    // gives 1, 2.
    if (r[0] != r[1] && (r[2] == r[0] || r[2] == r[1])) return arrayOut(w, r, 2);
    return arrayOut(w, r, 3);
  }
  wrer(" unexpected roots. try option .. all ");
  return arrayOut(w, r, 1);
}

int cubic(S_CMWD* w, double a, double b, double c, double d, bool all) {
  if (a == 0.) return wrer(" a=0., not a cubic equation\n");
  KivComplex<double> x[3];
  if (!solveCubic(a, b, c, d, x)) {
    if (settingOn("l_warn")) wrwarn(" Warning> no roots found\n");
    return arrayOut(w, nullptr, 0);
  }
  if (!all) return realRoots(w, x);
  // Real and imaginary parts alternate here, whereas f_cUBICrOOT returns three real parts followed
  // by three imaginary ones.
  const double v[6] = {x[0].real(), x[0].imag(), x[1].real(), x[1].imag(), x[2].real(), x[2].imag()};
  return arrayOut(w, v, 6);
}

}  // namespace fsolve

void cubicRoot(const KivComplex<double>& z, KivComplex<double> roots[3]) {
  using fsolve::kPi;
  const double x = z.real();
  const double y = z.imag();
  const double r = std::sqrt(x * x + y * y);
  if (r == 0.) {
    for (int i = 0; i < 3; i++) roots[i] = KivComplex<double>(0., 0.);
    return;
  }
  double t = 0.;
  // atan covers only the right half plane, so a negative x needs half a turn added, and x = 0 is
  // handled apart to avoid the division. For z = -8, t is pi and m is 2, giving 1 + 1.732i, 1 -
  // 1.732i and -2 in that order.
  if (x > 0.) t = std::atan(y / x);
  else if (x < 0.) t = std::atan(y / x) + kPi;
  else t = y > 0. ? kPi / 2. : 3. * kPi / 2.;
  const double m = std::pow(r, fsolve::kThird);
  const double a[3] = {t / 3., (t - 2. * kPi) / 3., (t + 2. * kPi) / 3.};
  for (int i = 0; i < 3; i++) roots[i] = KivComplex<double>(m * std::cos(a[i]), m * std::sin(a[i]));
}

// Requires a != 0, which cubic() checks before calling, because every coefficient is divided by
// it.
bool solveCubic(double a, double b, double c, double d, KivComplex<double> roots[3]) {
  typedef KivComplex<double> C;
  // Substituting x = y - f removes the square term and leaves y^3 + 3hy + 2g = 0. For 1, -6, 11,
  // -6: f = -2, h = -1/3, g = 0 and q = -1/27.
  const double f = b / a / 3.;
  const double h = c / a / 3. - f * f;
  const double g = (d / a) * 0.5 + f * f * f + (-1.5) * f * (c / a / 3.);
  const double q = g * g + h * h * h;
  C first[3];
  C second[3];
  // Both branches take the cube roots of -g + sqrt(q) and -g - sqrt(q); for q <= 0 the square root
  // is imaginary and the two inputs are conjugates.
  if (q > 0.) {
    cubicRoot(C(std::sqrt(q) - g, 0.), first);
    cubicRoot(C(-g - std::sqrt(q), 0.), second);
  } else {
    cubicRoot(C(-g, std::sqrt(std::fabs(q))), first);
    cubicRoot(C(-g, -std::sqrt(std::fabs(q))), second);
  }
  // The two cube roots must multiply to -h; the first of the second set
  // that does is the partner.
  const C p = first[0];
  int k = 0;
  for (; k < 3; k++) {
    const C pq = p * second[k];
    if (std::fabs(pq.imag()) + std::fabs(pq.real() + h) < 1e-5) break;
  }
  if (k == 3) return false;
  const C s = second[k];
  const C u(-0.5, 0.8660254037844386);
  const C uc = std::conj(u);
  // u and its conjugate are the complex cube roots of 1. Turning p and s in opposite directions
  // keeps their product at -h, so each sum is again a root. In the example above p and s are 0.5
  // +- 0.2887i, and the slots become 1, 2 and 3.
  roots[0] = u * p + uc * s - f;
  roots[1] = uc * p + u * s - f;
  roots[2] = p + s - f;
  return true;
}

int f_sOLVElINEAR(S_CMWD* w) {
  using namespace fsolve;
  double a = 0.;
  double b = 0.;
  S_VADBAY* v = nullptr;
  if (gefuar(0, "d(dd)", &a, &b)) {
  } else if (gefuar(0, "d(D)", &v) && v->size == 2) {
    a = v->pt[0];
    b = v->pt[1];
  } else {
    return wrong(kLinearSyntax);
  }
  if (a == 0.) return wrong(kLinearSyntax);
  w->real = snapped(-b / a);
  w->code = 0;
  w->notDetermined = 0;
  return 1;
}

int f_sOLVEqUADRATIC(S_CMWD* w) {
  using namespace fsolve;
  double a = 0.;
  double b = 0.;
  double c = 0.;
  S_VADBAY* v = nullptr;
  S_CMWD* k = nullptr;
  bool all = false;
  if (gefuar(0, "D(ddd)", &a, &b, &c) || gefuar(0, "D(dddc)", &a, &b, &c, &k)) {
    if (!keywordAll(k, &all)) return wrong(kQuadraticSyntax);
    return quadratic(w, a, b, c, all);
  }
  if (!gefuar(0, "D(D)", &v) && !gefuar(0, "D(Dc)", &v, &k)) return wrong(kQuadraticSyntax);
  if (!keywordAll(k, &all)) return wrong(kQuadraticSyntax);
  if (v->size == 3) return quadratic(w, v->pt[0], v->pt[1], v->pt[2], all);
  // Two elements mean a leading coefficient of 1, so the array {-3, 2} stands for x^2 - 3x + 2.
  // SolveCubic treats three elements the same way.
  if (v->size == 2) return quadratic(w, 1., v->pt[0], v->pt[1], all);
  return wrong(kQuadraticSyntax);
}

int f_sOLVEcUBIC(S_CMWD* w) {
  using namespace fsolve;
  double a = 0.;
  double b = 0.;
  double c = 0.;
  double d = 0.;
  S_VADBAY* v = nullptr;
  S_CMWD* k = nullptr;
  bool all = false;
  if (gefuar(0, "D(dddd)", &a, &b, &c, &d) || gefuar(0, "D(ddddc)", &a, &b, &c, &d, &k)) {
    if (!keywordAll(k, &all)) return wrong(kCubicSyntax);
    return cubic(w, a, b, c, d, all);
  }
  if (!gefuar(0, "D(D)", &v) && !gefuar(0, "D(Dc)", &v, &k)) return wrong(kCubicSyntax);
  if (!keywordAll(k, &all)) return wrong(kCubicSyntax);
  if (v->size == 4) return cubic(w, v->pt[0], v->pt[1], v->pt[2], v->pt[3], all);
  if (v->size == 3) return cubic(w, 1., v->pt[0], v->pt[1], v->pt[2], all);
  return wrong(kCubicSyntax);
}

int f_cUBICrOOT(S_CMWD* w) {
  using namespace fsolve;
  double x = 0.;
  double y = 0.;
  if (gefuar(0, "d(d)", &x)) {
    w->real = snapped(std::pow(x, kThird));
    w->code = 0;
    w->notDetermined = 0;
    return 1;
  }
  if (!gefuar(0, "D(dd)", &x, &y)) return wrong(kCubicRootSyntax);
  KivComplex<double> r[3];
  cubicRoot(KivComplex<double>(x, y), r);
  const double v[6] = {r[0].real(), r[1].real(), r[2].real(), r[0].imag(), r[1].imag(), r[2].imag()};
  return arrayOut(w, v, 6);
}
