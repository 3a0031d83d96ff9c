// Elementary mathematics computed inline by the dispatcher: trigonometry in
// degrees, hyperbolic functions, exponential, square root, rounding to a
// precision, the symmetric remainder, the sign and two constants. Each
// tries its prototypes silently in a fixed order; the first match decides.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fusw.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"  // mapValueCount
#include "engine/shell/vars/vkvars.h"
#include "engine/util/matrix.h"

namespace elemmath {

// Degrees to radians by this factor (slightly less than pi/180), radians
// to degrees by the full one: results such as Sin(30) depend on it.
const double kDegToRad = 0.017453292519943;
const double kRadToDeg = 57.29577951308232;

const char* nameOf(const S_CMWD* w) { return static_cast<const char*>(w->value); }

// What an element-wise real function needs: the computation, the domain
// (null: none), the help text, and whether a result record that cannot be
// made is reported with an empty help text.
struct S_UNARY {
  double (*f)(double);
  bool (*inDomain)(double);
  const char* help;
  bool quietAlloc;
};

double sinDeg(double x) { return std::sin(x * kDegToRad); }
double cosDeg(double x) { return std::cos(x * kDegToRad); }
double tanDeg(double x) { return std::tan(x * kDegToRad); }
double asinDeg(double x) { return std::asin(x) * kRadToDeg; }
double acosDeg(double x) { return std::acos(x) * kRadToDeg; }
double atanDeg(double x) { return std::atan(x) * kRadToDeg; }
double sinhR(double x) { return std::sinh(x); }
double coshR(double x) { return std::cosh(x); }
double tanhR(double x) { return std::tanh(x); }
double asinhR(double x) { return std::asinh(x); }
double acoshR(double x) { return std::acosh(x); }
double atanhR(double x) { return std::atanh(x); }
double expR(double x) { return std::exp(x); }

// Written as negated failures so that a value that is not a number passes.
bool unitRange(double x) { return !(x < -1.0 || x > 1.0); }
bool atLeastOne(double x) { return !(x < 1.0); }
bool openUnitRange(double x) { return !(x <= -1.0 || x >= 1.0); }

const S_UNARY kSin = {sinDeg, nullptr, "sine. Syntax:\n   Sin(r|R)=>r|R\n", false};
const S_UNARY kCos = {cosDeg, nullptr, "Syntax:\n  Cos(<r>|<R>) => <r|R_cos>\n", true};
const S_UNARY kTan = {tanDeg, nullptr, "tangent. Syntax:\n  Tan(r|R)=>r|R\n", false};
const S_UNARY kAsin = {asinDeg, unitRange, "Syntax:\n Asin(<r>|<R> ) => <r|R_angles_in_deg>\n", true};
const S_UNARY kAcos = {acosDeg, unitRange, "Syntax:\n Acos(<r>|<R> ) => <r|R_angles_in_deg>\n", true};
const S_UNARY kAtan = {atanDeg, nullptr, "Syntax:\n Atan(<r>|<R> ) => <r|R_angles_in_deg>\n", true};
const S_UNARY kSinh = {sinhR, nullptr, "hyperbolic sine. Syntax:\n  Sinh(r|R)=>r|R\n", false};
const S_UNARY kCosh = {coshR, nullptr, "Syntax:\n  Cosh(<r>|<R>) => <r|R_cosh>\n", true};
const S_UNARY kTanh = {tanhR, nullptr, "hyperbolic tangent. Syntax:\n  Tanh(r|R)=>r|R\n", false};
const S_UNARY kAsinh = {asinhR, nullptr, "Syntax:\n Asinh(<r>|<R> ) => <r|R>\n", true};
const S_UNARY kAcosh = {acoshR, atLeastOne, "Syntax:\n Acosh(<r>|<R> ) => <r|R>\n", true};
const S_UNARY kAtanh = {atanhR, openUnitRange, "Syntax:\n Atanh(<r>|<R> ) => <r|R>\n", true};

const char* const kAtan2Help = "Syntax:\n Atan2(<r><r2>|<R><R2> ) => <r|R_angles_in_deg>\n";
const char* const kExpHelp = "Syntax:\n  Exp(<r|R|M>) => <r|R|M>\n";
const char* const kSqrtHelp = "square root. Syntax:\n  Sqrt(r|R|M)=>r|R|M\n";
const char* const kCeilHelp = "Syntax:\n  Ceil(<R>|<r> [<r_precision>(1.)]) => <R|r_rounded>  # ceiling\n";
const char* const kFloorHelp = "Syntax:\n  Floor( <R|r> [<r_precision>] ) => <R|r_rounded>\n";
const char* const kRemainderHelp =
    "Syntax:\n  Remainder( <i|r|I|R_divisor>  <i|r|I|R_divider> ) => <i|r|I|R>\n";
const char* const kSignHelp =
    "sign (1. or -1.) function. Syntax:\n  Sign(<i>|<r>|<I>|<R>|<map>)=>i|r|I|R|map_sign\n";

// The result of a real prototype: the value, integer field 0.
int realResult(S_CMWD* w, double v) {
  w->real = v;
  w->code = 0;
  return 1;
}

int intResult(S_CMWD* w, long long v) {
  w->code = static_cast<long>(v);
  w->real = static_cast<double>(v);
  return 1;
}

// "d(d)", "D(D)": the function of a number or of every array element,
// each element checked against the domain just before it is computed.
int unary(S_CMWD* w, const S_UNARY& u) {
  const char* name = nameOf(w);
  double x = 0;
  if (gefuar(0, "d(d)", &x)) {
    if (u.inDomain && !u.inDomain(x)) return fnWrongArguments(name, "");
    return realResult(w, u.f(x));
  }
  S_VADBAY* a = nullptr;
  if (gefuar(0, "D(D)", &a)) {
    S_VADBAY* r = mkbfdbay1(a->size, 0, a);
    if (!r) return fnWrongArguments(name, u.quietAlloc ? "" : u.help);
    for (int i = 0; i < a->size; i++) {
      if (u.inDomain && !u.inDomain(a->pt[i])) return fnWrongArguments(name, "");
      r->pt[i] = u.f(a->pt[i]);
    }
    w->value = r;
    return 1;
  }
  return fnWrongArguments(name, u.help);
}

// "M(M)": every element widened to double, computed, stored as a float;
// false from f stops with its message.
template <typename F>
int matrixMap(S_CMWD* w, const char* name, const S_VAMT* m, const char* help, F f) {
  S_VAMT* r = mkbfmt(m->rows, m->cols);
  if (!r) return fnWrongArguments(name, help);
  for (int i = 0; i < m->rows; i++)
    for (int j = 0; j < m->cols; j++) {
      double v = 0;
      if (!f(static_cast<double>(m->mt[i][j]), &v)) return 0;
      r->mt[i][j] = static_cast<float>(v);
    }
  w->value = r;
  return 1;
}

// The square root of an element: slightly negative ones (rounding noise
// down to -0.0001) give 0.
bool sqrtElement(double x, double* out, const char* message) {
  if (x >= 0) {
    *out = std::sqrt(x);
  } else if (x > -0.0001) {
    *out = 0;
  } else {
    wrer(message, x);
    return false;
  }
  return true;
}

// Rounds to a multiple of the precision: Ceil and Floor.
int rounding(S_CMWD* w, double (*f)(double), const char* help) {
  const char* name = nameOf(w);
  double p = 1.0, x = 0;
  S_VADBAY* a = nullptr;
  if (gefuar(0, "D(Dd)", &a, &p) || gefuar(0, "D(D)", &a)) {
    if (p == 0) return fnWrongArguments(name, help);
    S_VADBAY* r = mkbfdbay1(a->size, 0, a);
    if (!r) return fnWrongArguments(name, help);
    double inverse = 1.0 / p;
    for (int i = 0; i < a->size; i++) r->pt[i] = f(a->pt[i] * inverse) * p;
    w->value = r;
    return 1;
  }
  if (gefuar(0, "d(dd)", &x, &p) || gefuar(0, "d(d)", &x)) {
    if (p == 0) return fnWrongArguments(name, help);
    return realResult(w, f(x / p) * p);
  }
  return fnWrongArguments(name, help);
}

// The remainder nearest to 0: from -d/2 up to but not including d/2.
double symmetricRemainder(double x, double d) { return x - std::floor(x / d + 0.5) * d; }

// Integer forms: the double result truncated toward zero.
int intRemainder(int x, int d) { return static_cast<int>(symmetricRemainder(x, d)); }

double signOf(double v) { return v > 0 ? 1.0 : (v == 0 ? 0.0 : -1.0); }
float signOfFloat(float v) { return v > 0 ? 1.0f : (v == 0 ? 0.0f : -1.0f); }
int signOfInt(long long v) { return v > 0 ? 1 : (v == 0 ? 0 : -1); }

// A map of the values' signs: an argument that is itself a scratch record
// is changed in place, any other map is copied first.
int mapSign(S_CMWD* w, const char* name, S_VAMP* m) {
  S_VAMP* r = m;
  if (!isbfcm(m)) {
    r = mkbfmp(m->bytes, m->layers);
    if (!r) return fnWrongArguments(name, kSignHelp);
    if (m->fi) std::memcpy(r->fi, m->fi, static_cast<size_t>(m->bytes < 1024 ? m->bytes : 1024));
  }
  long long n = mapValueCount(m);
  for (long long i = 0; i < n; i++) r->grid[i] = signOfFloat(m->grid[i]);
  clpamp(r);
  w->value = r;
  return 1;
}

}  // namespace elemmath

using namespace elemmath;

int fnSin(S_CMWD* w) { return unary(w, kSin); }
int fnCos(S_CMWD* w) { return unary(w, kCos); }
int fnTan(S_CMWD* w) { return unary(w, kTan); }
int fnAsin(S_CMWD* w) { return unary(w, kAsin); }
int fnAcos(S_CMWD* w) { return unary(w, kAcos); }
int fnAtan(S_CMWD* w) { return unary(w, kAtan); }
int fnSinh(S_CMWD* w) { return unary(w, kSinh); }
int fnCosh(S_CMWD* w) { return unary(w, kCosh); }
int fnTanh(S_CMWD* w) { return unary(w, kTanh); }
int fnAsinh(S_CMWD* w) { return unary(w, kAsinh); }
int fnAcosh(S_CMWD* w) { return unary(w, kAcosh); }
int fnAtanh(S_CMWD* w) { return unary(w, kAtanh); }

int fnAtan2(S_CMWD* w) {
  const char* name = nameOf(w);
  double y = 0, x = 0;
  if (gefuar(0, "d(dd)", &y, &x)) return realResult(w, std::atan2(y, x) * kRadToDeg);
  S_VADBAY *a = nullptr, *b = nullptr;
  if (gefuar(0, "D(DD)", &a, &b)) {
    if (a->size != b->size) return wrer("[1705] arrays have different length in Atan2()");
    S_VADBAY* r = mkbfdbay1(a->size, 0, a);
    if (!r) return fnWrongArguments(name, kAtan2Help);
    for (int i = 0; i < a->size; i++) r->pt[i] = std::atan2(a->pt[i], b->pt[i]) * kRadToDeg;
    w->value = r;
    return 1;
  }
  return fnWrongArguments(name, kAtan2Help);
}

int fnExp(S_CMWD* w) {
  const char* name = nameOf(w);
  double x = 0;
  if (gefuar(0, "d(d)", &x)) return realResult(w, std::exp(x));
  S_VADBAY* a = nullptr;
  if (gefuar(0, "D(D)", &a)) {
    S_VADBAY* r = mkbfdbay1(a->size, 0, a);
    if (!r) return fnWrongArguments(name, kExpHelp);
    for (int i = 0; i < a->size; i++) r->pt[i] = std::exp(a->pt[i]);
    w->value = r;
    return 1;
  }
  S_VAMT* m = nullptr;
  if (gefuar(0, "M(M)", &m))
    return matrixMap(w, name, m, kExpHelp, [](double v, double* out) { return *out = std::exp(v), true; });
  return fnWrongArguments(name, kExpHelp);
}

int fnSqrt(S_CMWD* w) {
  const char* name = nameOf(w);
  double x = 0;
  if (gefuar(0, "d(d!)", &x, 0.0, DBL_MAX)) return realResult(w, std::sqrt(x));
  S_VADBAY* a = nullptr;
  if (gefuar(0, "D(D)", &a)) {
    S_VADBAY* r = mkbfdbay1(a->size, 0, a);
    if (!r) return fnWrongArguments(name, kSqrtHelp);
    for (int i = 0; i < a->size; i++)
      if (!sqrtElement(a->pt[i], &r->pt[i], "[1742] negative array element %g in Sqrt(R)")) return 0;
    w->value = r;
    return 1;
  }
  S_VAMT* m = nullptr;
  if (gefuar(0, "M(M)", &m))
    return matrixMap(w, name, m, kSqrtHelp, [](double v, double* out) {
      return sqrtElement(v, out, "[1743] negative matrix element %g in Sqrt()");
    });
  return fnWrongArguments(name, kSqrtHelp);
}

int fnCeil(S_CMWD* w) { return rounding(w, std::ceil, kCeilHelp); }
int fnFloor(S_CMWD* w) { return rounding(w, std::floor, kFloorHelp); }

// Integer forms with divisor 0 are refused: their remainder is not a
// number, which has no integer value. Real and array forms keep NaN.
int fnRemainder(S_CMWD* w) {
  const char* name = nameOf(w);
  int ix = 0, id = 360;
  if (gefuar(0, "i(ii)", &ix, &id) || gefuar(0, "i(i)", &ix)) {
    if (id == 0) return fnWrongArguments(name, kRemainderHelp);
    return intResult(w, intRemainder(ix, id));
  }
  double x = 0, d = 360.0;
  if (gefuar(0, "d(dd)", &x, &d) || gefuar(0, "d(d)", &x)) return realResult(w, symmetricRemainder(x, d));
  S_VADBAY* a = nullptr;
  d = 360.0;
  if (gefuar(0, "D(Dd)", &a, &d) || gefuar(0, "D(D)", &a)) {
    S_VADBAY* r = mkbfdbay1(a->size, 0, a);
    if (!r) return fnWrongArguments(name, kRemainderHelp);
    for (int i = 0; i < a->size; i++) r->pt[i] = symmetricRemainder(a->pt[i], d);
    w->value = r;
    return 1;
  }
  S_VAIIAY* ia = nullptr;
  id = 360;
  if (gefuar(0, "I(Ii)", &ia, &id) || gefuar(0, "I(I)", &ia)) {
    if (id == 0) return fnWrongArguments(name, kRemainderHelp);
    S_VAIIAY* r = mkbfiiay(ia->size);
    if (!r) return fnWrongArguments(name, kRemainderHelp);
    for (int i = 0; i < ia->size; i++) r->pt[i] = intRemainder(ia->pt[i], id);
    w->value = r;
    return 1;
  }
  return fnWrongArguments(name, kRemainderHelp);
}

int fnSign(S_CMWD* w) {
  const char* name = nameOf(w);
  long iv = 0;
  if (gefuar(0, "i(o)", &iv)) return intResult(w, signOfInt(iv));
  double x = 0;
  if (gefuar(0, "d(d)", &x)) return realResult(w, signOf(x));
  S_VAMP* m = nullptr;
  if (gefuar(0, "m(m)", &m)) return mapSign(w, name, m);
  S_VAIIAY* ia = nullptr;
  if (gefuar(0, "I(I)", &ia)) {
    S_VAIIAY* r = mkbfiiay(ia->size);
    if (!r) return fnWrongArguments(name, kSignHelp);
    for (int i = 0; i < ia->size; i++) r->pt[i] = signOfInt(ia->pt[i]);
    w->value = r;
    return 1;
  }
  S_VADBAY* a = nullptr;
  if (gefuar(0, "D(D)", &a)) {
    S_VADBAY* r = mkbfdbay1(a->size, 0, a);
    if (!r) return fnWrongArguments(name, kSignHelp);
    for (int i = 0; i < a->size; i++) r->pt[i] = signOf(a->pt[i]);
    w->value = r;
    return 1;
  }
  return fnWrongArguments(name, kSignHelp);
}

int fnPi(S_CMWD* w) {
  if (!gefuar(0, "d")) return fnWrongArguments(nameOf(w), "");
  return realResult(w, 3.141592653589793);
}

// Also written bare: the failed trial has made the word a real already.
int fnBoltzmann(S_CMWD* w) {
  if (!gefuar(0, "d()")) {
    w->type = WD_REALCONST;
    w->notDetermined = 0;
  }
  return realResult(w, 0.001986717);
}
