// Numeric helpers and the gamma and beta special functions (the Lanczos
// approximation with six terms, series and continued fractions by the
// modified Lentz method).
#include "learn/data/numerichelp.h"

#include <cmath>
#include <cstdint>

#include "base/values/kivctools.h"

// Offers integer, random, rounding and special-function helpers that are mostly independent.
// gaussDistr is the one with memory: two variables hold a spare deviate between calls. The
// incomplete gamma and beta functions choose by x the expansion that converges quickly, and scale
// it through gammaLn. SFBeta takes its log-beta once in the constructor, so a and b must not
// change afterwards.
int nod(int a, int b) {
  if (a < b) {
    b = b % a;
  } else {
    int t = a % b;
    a = b;
    b = t;
  }
  while (b != 0) {
    int t = a % b;
    a = b;
    b = t;
  }
  return a;
}

int iDivide(int numerator, int denominator, int& remainder) {
  // In 64 bits, so that INT_MIN / -1 does not overflow; the quotient wraps.
  int64_t q = static_cast<int64_t>(numerator) / denominator;
  // For -7 and 2 the quotient is -3 and the remainder -1, so that quotient * denominator +
  // remainder gives the numerator. The denominator must not be zero.
  remainder = static_cast<int>(static_cast<int64_t>(numerator) - q * denominator);
  return static_cast<int>(static_cast<uint32_t>(q));
}

namespace numerichelp_cpp {
int iset = 0;
double gset = 0.0;
}  // namespace numerichelp_cpp

double gaussDistr() {
  using namespace numerichelp_cpp;
  if (iset) {
    iset = 0;
    return gset;
  }
  double v1, v2, r;
  do {
    v1 = dbrnnu_(-1.0, 1.0);
    v2 = dbrnnu_(-1.0, 1.0);
    // Points outside the unit circle would spoil the distribution, and r = 0 has no logarithm.
    r = v1 * v1 + v2 * v2;
  } while (r >= 1.0 || r == 0.0);
  double fac = std::sqrt(-2.0 * std::log(r) / r);
  gset = v1 * fac;
  iset = 1;
  return v2 * fac;
}

double niceRoundedDecimalStep(double x) {
  // Written as a negation so that NaN gives 0 too.
  if (!(x >= 1e-10)) return 0.0;
  double l = std::log10(x);
  double p = std::floor(l);
  // f is the place of x within its decade on a log scale. For x = 30, l is about 1.477, so p is 1,
  // f is 0.477 and the result is 20; for 800, f is 0.903 and the result is 1000.
  double f = l - p;
  if (f < 0.15) return std::pow(10.0, p);
  if (f < 0.5) return 2.0 * std::pow(10.0, p);
  if (f < 0.85) return 5.0 * std::pow(10.0, p);
  return std::pow(10.0, p + 1);
}

// ---- gamma ----

const double SFGamma::C[6] = {76.18009172947146,     -86.50532032941678,    24.01409824083091,
                              -1.231739572450155,    0.001208650973866179, -5.395239384953e-06};
const double SFGamma::C0 = 1.000000000190015;
const double SFGamma::SQRT_2_PI = 2.5066282746310007;

namespace numerichelp_cpp {
double lanczosSum(double x) {
  double s = SFGamma::C0;
  for (int j = 0; j < 6; ++j) s += SFGamma::C[j] / (x + j + 1);
  return s;
}
}  // namespace numerichelp_cpp

double SFGamma::gammaLn(double x) {
  double s = numerichelp_cpp::lanczosSum(x);
  // The division by x turns the approximation of gamma(x + 1) into gamma(x). x must be positive
  // for the logarithms.
  return (x + 0.5) * std::log(x + 5.5) - (x + 5.5) + std::log(SQRT_2_PI * s / x);
}

double SFGamma::gamma(double x) {
  double s = numerichelp_cpp::lanczosSum(x);
  return std::pow(x + 5.5, x + 0.5) * std::exp(-(x + 5.5)) * SQRT_2_PI * s / x;
}

double SFGamma::incomplete(double x) const {
  if (x < 0 || a <= 0) return 0.0;
  // The series converges fast below a + 1 and the continued fraction above it, so each is used on
  // its own side and the other tail comes by subtraction.
  if (x < a + 1) return computeSer(a, x);
  return 1.0 - computeComplementCF(a, x);
}

double SFGamma::complementIncomplete(double x) const {
  if (x < 0 || a <= 0) return 0.0;
  if (x < a + 1) return 1.0 - computeSer(a, x);
  return computeComplementCF(a, x);
}

double SFGamma::computeSer(double a, double x) const {
  if (x <= 0) return x;
  double sum = 1.0 / a, del = sum;
  // The loop stops once a term no longer matters at eps; after itmax terms the sum is returned as
  // it stands.
  for (int n = 1; n <= itmax; ++n) {
    del = del * x / (a + n);
    sum += del;
    if (std::fabs(del) < std::fabs(sum) * eps) break;
  }
  return sum * std::exp(a * std::log(x) - x - gammaLn(a));
}

double SFGamma::computeComplementCF(double a, double x) const {
  // The caller gives x of at least a + 1, so b starts at 2 or more and the division is sound.
  double b = x + 1 - a, c = 1.0 / tiny, d = 1.0 / b, h = d;
  for (int i = 1; i < itmax; ++i) {
    double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1.0 / d;
    double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < eps) break;
  }
  return std::exp(a * std::log(x) - x - gammaLn(a)) * h;
}

// ---- beta ----

SFBeta::SFBeta(double a, double b)
    : a(a), b(b), lnBeta(SFGamma::gammaLn(a) + SFGamma::gammaLn(b) - SFGamma::gammaLn(a + b)) {}

double SFBeta::incomplete(double x) const {
  // The logarithms below need x strictly inside (0, 1); at the ends, x is itself the answer.
  if (x <= 0 || x >= 1 || std::isnan(x)) return x;
  double bt = std::exp(a * std::log(x) + b * std::log(1 - x) - lnBeta);
  // Past this bound the symmetry I_x(a, b) = 1 - I_(1-x)(b, a) is used. For a = 2 and b = 3 the
  // bound is 3/7, so x = 0.6 is worked out from 0.4. bt is the same either way.
  if (x < (a + 1) / (a + b + 2)) return bt * computeCF(a, b, x) / a;
  return 1.0 - bt * computeCF(b, a, 1 - x) / b;
}

double SFBeta::computeCF(double a, double b, double x) const {
  double qab = a + b, qap = a + 1, qam = a - 1;
  double c = 1.0, d = 1.0 - qab * x / qap;
  if (std::fabs(d) < tiny) d = tiny;
  d = 1.0 / d;
  double h = d;
  // Each pass applies two terms of the fraction, and convergence is judged on the second.
  for (int m = 1; m <= itmax; ++m) {
    int m2 = 2 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1.0 + aa * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1.0 + aa / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1.0 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1.0 + aa * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1.0 + aa / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1.0 / d;
    double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < eps) break;
  }
  return h;
}

double SFBeta::studentProbability(double t, double nu) {
  SFBeta beta(nu / 2, 0.5);
  // This is the tail beyond |t|. For t = 0 the argument is 1 and p is 0.5; for t = 1 and nu = 1 it
  // is 0.25, which gives 0.75.
  double p = 0.5 * beta.incomplete(nu / (nu + t * t));
  return t > 0 ? 1.0 - p : p;
}
