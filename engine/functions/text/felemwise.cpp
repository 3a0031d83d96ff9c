// Abs, Log, Power and Mod: one arithmetic operation on a number or on
// every element of an array, matrix or map. Real array results carry the
// first array argument's element qualifiers.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/mathhelp.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"  // mapValueCount
#include "engine/shell/vars/vkvars.h"
#include "engine/util/matrix.h"

namespace felemwise {

const char* const kAbsSyntax = "Syntax:\n Abs( <i_|r_|I_|R_|M_|map_> ) => i_|r_|I_|R_|M_|map_\n";
const char* const kLogSyntax = "Syntax:\n Log( <r|R|M_> [<r_base=e>] ) => <r|R|M_>\n";
const char* const kPowerSyntax =
    "Syntax:\n Power(r, r|i) -> r\n Power(r, Rn) -> Rn\n Power(Rn, r) -> Rn\n Power(Rn,Rn) -> Rn\n Power(r,Mnm) -> "
    "Mnm\n Power(Mnm,i) -> Mnm\n";
const char* const kModSyntax =
    " Syntax:\n Mod(<i>|<I> [<iBase(360)>])=> <i|I_mod>\n Mod(<r>|<R> [<r_base(360)>])=> <r|R_mod>\n Mod(<R> "
    "<R_base>])=> <R_mod>\n";

// The positive range of the d! arguments of Log.
const double kTiny = 2.2250738585072014e-308;
const double kHuge = 1.7976931348623157e308;

int absWrong() { return wrer("wrong arguments.%s", kAbsSyntax); }
int logWrong() { return wrer("[1510] wrong arguments. %s", kLogSyntax); }
int powerWrong() { return wrer("[1545] wrong arguments. %s", kPowerSyntax); }
int modWrong() { return wrer("wrong arguments. %s", kModSyntax); }

// A real result clears code, while intOut below fills both fields, so an integer result can also
// be read as a real.
int realOut(S_CMWD* w, double v) {
  w->real = v;
  w->code = 0;
  return 1;
}

int intOut(S_CMWD* w, long long v) {
  w->code = static_cast<long>(v);
  w->real = static_cast<double>(v);
  return 1;
}

// |v| of a 32-bit integer in two's complement: INT_MIN stays INT_MIN.
int absInt(int v) { return v < 0 ? static_cast<int>(0u - static_cast<unsigned int>(v)) : v; }

int absMap(S_CMWD* w, S_VAMP* m) {
  // When isbfcm accepts the map, the result overwrites its own grid and no second map is made.
  // Otherwise a new map of the same size is made, and the argument's values stay as they are.
  S_VAMP* r = m;
  if (!isbfcm(m)) {
    r = mkbfmp(m->bytes, m->layers);
    if (!r) return absWrong();
    // At most 1024 bytes of fi are copied, however large bytes is.
    if (m->fi) std::memcpy(r->fi, m->fi, static_cast<size_t>(m->bytes < 1024 ? m->bytes : 1024));
    r->bytes = m->bytes;
  }
  long long n = mapValueCount(m);
  for (long long i = 0; i < n; i++) r->grid[i] = std::fabs(m->grid[i]);
  // clpamp comes last, once all the new values are in the grid.
  clpamp(r);
  w->value = r;
  return 1;
}

// Natural logarithm of an element already known not to be negative.
double logElement(double x) { return std::log(x > kTiny ? x : kTiny); }

// For a given base, factor is 1 / ln(base), so one multiplication per element changes the base: 8
// in base 2 gives 2.079 * 1.443 = 3. The flag based also selects which message is written.
int logArray(S_CMWD* w, const S_VADBAY* a, double factor, bool based) {
  S_VADBAY* r = mkbfdbay1(a->size, 0, a);
  if (!r) return logWrong();
  w->value = r;
  for (int i = 0; i < a->size; i++) {
    double x = a->pt[i];
    // Written as a negated comparison so that NaN is refused along with negative numbers. Zero
    // passes and is raised to kTiny by logElement, which gives a natural logarithm of about
    // -708.4, not minus infinity.
    if (!(x >= 0)) {
      if (based) return wrer("[1507]  negative element %g in array in function %s", x, "Log");
      return wrer("[1506] Log(R): negative element %g in array in function %s", x, "Log");
    }
    r->pt[i] = based ? logElement(x) * factor : logElement(x);
  }
  return 1;
}

int logMatrix(S_CMWD* w, const S_VAMT* m, double factor, bool based) {
  S_VAMT* r = mkbfmt(m->rows, m->cols);
  if (!r) return logWrong();
  w->value = r;
  for (int i = 0; i < m->rows; i++)
    for (int j = 0; j < m->cols; j++) {
      double x = m->mt[i][j];
      if (!(x >= 0)) {
        if (based) return wrer("[1509] negative matrix element %g in function %s", x, "Log");
        return wrer("[1508] negative matrix element %g in function %s", x, "Log");
      }
      // The logarithm is computed in double and narrowed to float only when stored, as matrices
      // hold floats.
      r->mt[i][j] = static_cast<float>(based ? logElement(x) * factor : logElement(x));
    }
  return 1;
}

// x to an integer power: small non-negative powers by multiplication (p
// is compared unsigned, so negative powers take vkpow).
double intPower(double x, int p) {
  if (p == 2) return x * x;
  if (static_cast<unsigned int>(p) <= 7u) {
    // Starting from 1 makes x to the power 0 equal to 1 for any x, zero included.
    double r = 1.0;
    for (int k = 0; k < p; k++) r *= x;
    return r;
  }
  // Reached for powers above 7 and for negative ones: -1 viewed as unsigned is 4294967295, which
  // fails the test above.
  return vkpow(x, p);
}

// The square matrix raised to an integer power.
int matrixPower(S_CMWD* w, const S_VAMT* m, int p) {
  // The power here is a repeated matrix product, not an element-wise one, so rows and columns must
  // agree. The word's value is set only on success; a failure leaves it untouched.
  if (m->rows != m->cols) return wrer("[1544] non-square matrix in function %s", "Power");
  int n = m->rows;
  S_VAMT* r = mkbfmt(n, n);
  if (!r || (n > 0 && !r->mt)) return 0;
  // Holds one row of r during the multiplication. At least one element is kept, so an empty matrix
  // is handled too.
  std::vector<float> row(static_cast<size_t>(n > 0 ? n : 1));
  const S_VAMT* base = m;
  if (p == 0) {
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) r->mt[i][j] = i == j ? 1.0f : 0.0f;
    w->value = r;
    return 1;
  }
  if (p > 0) {
    for (int i = 0; i < n; i++) std::memcpy(r->mt[i], m->mt[i], sizeof(float) * static_cast<size_t>(n));
  } else {
    // A negative power starts from the inverse. If mt_inverse fails, the function returns 0 and
    // writes no message of its own.
    if (!mt_inverse(m->mt, r->mt, n)) return 0;
    if (p == -1) {
      w->value = r;
      return 1;
    }
    // p is at most -2 here: its negation fits.
    p = -p;
    // The inverse needs its own copy, because r is overwritten by each product while base must
    // keep the factor unchanged.
    S_VAMT* inverse = mkbfmt(n, n);
    if (!inverse) return 0;
    for (int i = 0; i < n; i++) std::memcpy(inverse->mt[i], r->mt[i], sizeof(float) * static_cast<size_t>(n));
    base = inverse;
  }
  // r already holds the first power, so p - 1 products remain. For the 1 x 1 matrix 2 and p = -3,
  // r starts at 0.5 and two products give 0.25 and then 0.125.
  for (; p > 1; p--)
    for (int i = 0; i < n; i++) {
      // Each element of the new row needs the whole old row, so the old one is saved before r is
      // written in place.
      std::memcpy(row.data(), r->mt[i], sizeof(float) * static_cast<size_t>(n));
      for (int j = 0; j < n; j++) {
        float sum = 0;
        for (int v = 0; v < n; v++) sum += row[static_cast<size_t>(v)] * base->mt[v][j];
        r->mt[i][j] = sum;
      }
    }
  w->value = r;
  return 1;
}

// The remainder brought into [0, |base|).
double modReal(double x, double base) {
  // fmod keeps the sign of x, so a negative remainder is shifted up by |base|: -30 with base 360
  // gives 330, and so does base -360. A zero base gives NaN, which fails the comparison and is
  // returned as it is.
  double r = std::fmod(x, base);
  if (r < 0) r += std::fabs(base);
  return r;
}

// The integer remainder; |base| is taken in 64 bits so INT_MIN does not
// overflow.
int modInt(int x, int base) {
  // A double holds every 32-bit integer exactly, so the remainder is exact: -7 with base 3 gives
  // -1, then 2. The base must not be zero, since the NaN from fmod cannot be converted to an
  // integer; the callers check this first.
  long long r = static_cast<long long>(std::fmod(static_cast<double>(x), static_cast<double>(base)));
  if (r < 0) r += base < 0 ? -static_cast<long long>(base) : base;
  return static_cast<int>(r);
}

}  // namespace felemwise

using namespace felemwise;

int f_aBS(S_CMWD* w) {
  long v = 0;
  double x = 0;
  S_VAMP* map = nullptr;
  S_VADBAY* d = nullptr;
  S_VAIIAY* ia = nullptr;
  S_VAMT* m = nullptr;
  // The integer form is tried before the real one, so an integer argument keeps an integer result.
  if (gefuar(0, "i(o)", &v)) {
    // In unsigned arithmetic: the most negative value stays itself.
    unsigned long long u = static_cast<unsigned long long>(v);
    return intOut(w, static_cast<long long>(v < 0 ? 0ull - u : u));
  }
  if (gefuar(0, "d(d)", &x)) return realOut(w, std::fabs(x));
  if (gefuar(0, "m(m)", &map)) return absMap(w, map);
  if (gefuar(0, "D(D)", &d)) {
    // The result is a new array of the same size, so the argument is not changed.
    S_VADBAY* r = mkbfdbay1(d->size, 0, d);
    if (!r) return absWrong();
    for (int i = 0; i < d->size; i++) r->pt[i] = std::fabs(d->pt[i]);
    w->value = r;
    return 1;
  }
  if (gefuar(0, "I(I)", &ia)) {
    S_VAIIAY* r = mkbfiiay(ia->size);
    if (!r) return absWrong();
    for (int i = 0; i < ia->size; i++) r->pt[i] = absInt(ia->pt[i]);
    w->value = r;
    return 1;
  }
  if (gefuar(0, "M(M)", &m)) {
    S_VAMT* r = mkbfmt(m->rows, m->cols);
    if (!r) return absWrong();
    for (int i = 0; i < m->rows; i++)
      for (int j = 0; j < m->cols; j++) r->mt[i][j] = std::fabs(m->mt[i][j]);
    w->value = r;
    return 1;
  }
  return absWrong();
}

int f_lOG(S_CMWD* w) {
  double x = 0, base = 0;
  S_VADBAY* d = nullptr;
  S_VAMT* m = nullptr;
  // The range handed over with each d! argument starts at kTiny, which keeps the logarithm finite.
  // The array and matrix forms take plain elements and check them one by one instead.
  if (gefuar(0, "d(d!)", &x, kTiny, kHuge)) return realOut(w, std::log(x));
  if (gefuar(0, "d(d!d!)", &x, kTiny, kHuge, &base, kTiny, kHuge)) return realOut(w, std::log(x) / std::log(base));
  if (gefuar(0, "D(D)", &d)) return logArray(w, d, 1.0, false);
  // Only the base has a range here. Its logarithm is taken once, and logArray multiplies by the
  // reciprocal.
  if (gefuar(0, "D(Dd!)", &d, &base, kTiny, kHuge)) return logArray(w, d, 1.0 / std::log(base), true);
  if (gefuar(0, "M(M)", &m)) return logMatrix(w, m, 1.0, false);
  if (gefuar(0, "M(Md!)", &m, &base, kTiny, kHuge)) return logMatrix(w, m, 1.0 / std::log(base), true);
  return logWrong();
}

int f_pOWER(S_CMWD* w) {
  double x = 0, y = 0;
  int p = 0;
  S_VADBAY *a = nullptr, *b = nullptr;
  S_VAMT* m = nullptr;
  // Integer exponents are tried first so that small ones are done by multiplication; the real form
  // below goes straight to vkpow.
  if (gefuar(0, "d(di)", &x, &p)) return realOut(w, intPower(x, p));
  if (gefuar(0, "d(dd)", &x, &y)) return realOut(w, vkpow(x, y));
  if (gefuar(0, "D(Dd)", &a, &y)) {
    S_VADBAY* r = mkbfdbay1(a->size, 0, a);
    if (!r) return powerWrong();
    for (int i = 0; i < a->size; i++) r->pt[i] = vkpow(a->pt[i], y);
    w->value = r;
    return 1;
  }
  if (gefuar(0, "D(dD)", &x, &a)) {
    // The exponents are the array here, and it is also the one whose size and qualifiers the
    // result takes.
    S_VADBAY* r = mkbfdbay1(a->size, 0, a);
    if (!r) return powerWrong();
    for (int i = 0; i < a->size; i++) r->pt[i] = vkpow(x, a->pt[i]);
    w->value = r;
    return 1;
  }
  if (gefuar(0, "D(DD)", &a, &b)) {
    // Both arrays are read at the same index, so their sizes must agree exactly. Mod is looser and
    // accepts a longer array of bases.
    if (a->size != b->size) return wrer(" array size mismatch");
    S_VADBAY* r = mkbfdbay1(a->size, 0, a);
    if (!r) return powerWrong();
    for (int i = 0; i < a->size; i++) r->pt[i] = vkpow(a->pt[i], b->pt[i]);
    w->value = r;
    return 1;
  }
  // A number raised to a matrix works element by element, unlike a matrix raised to an integer,
  // which matrixPower handles as a product of matrices.
  if (gefuar(0, "M(dM)", &x, &m)) {
    S_VAMT* r = mkbfmt(m->rows, m->cols);
    if (!r) return 0;
    for (int i = 0; i < m->rows; i++)
      for (int j = 0; j < m->cols; j++) r->mt[i][j] = static_cast<float>(vkpow(x, m->mt[i][j]));
    w->value = r;
    return 1;
  }
  if (gefuar(0, "M(Mi)", &m, &p)) return matrixPower(w, m, p);
  return powerWrong();
}

int f_mOD(S_CMWD* w) {
  int v = 0, ibase = 360;
  double x = 0, base = 360.0;
  S_VAIIAY* ia = nullptr;
  S_VADBAY *a = nullptr, *b = nullptr;
  // The two-argument form is tried first; with one argument ibase keeps its default of 360, so
  // Mod(400) gives 40.
  if (gefuar(0, "i(ii)", &v, &ibase) || gefuar(0, "i(i)", &v)) {
    // Integers have no NaN to return, so a zero base is refused before modInt is reached.
    if (ibase == 0) return modWrong();
    return intOut(w, modInt(v, ibase));
  }
  if (gefuar(0, "d(dd)", &x, &base) || gefuar(0, "d(d)", &x)) {
    if (base == 0) return modWrong();
    return realOut(w, modReal(x, base));
  }
  if (gefuar(0, "I(Ii)", &ia, &ibase) || gefuar(0, "I(I)", &ia)) {
    if (ibase == 0) return modWrong();
    S_VAIIAY* r = mkbfiiay(ia->size);
    if (!r) return modWrong();
    for (int i = 0; i < ia->size; i++) r->pt[i] = modInt(ia->pt[i], ibase);
    w->value = r;
    return 1;
  }
  if (gefuar(0, "D(DD)", &a, &b)) {
    // The array of bases may be longer than the first one, and its extra elements are ignored. A
    // shorter one is refused because the loop would read past its end. A zero among the bases
    // makes just that element NaN.
    if (b->size < a->size) return modWrong();
    S_VADBAY* r = mkbfdbay1(a->size, 0, a);
    if (!r) return modWrong();
    for (int i = 0; i < a->size; i++) r->pt[i] = modReal(a->pt[i], b->pt[i]);
    w->value = r;
    return 1;
  }
  // A zero base is not refused here: every element becomes NaN.
  if (gefuar(0, "D(Dd)", &a, &base) || gefuar(0, "D(D)", &a)) {
    S_VADBAY* r = mkbfdbay1(a->size, 0, a);
    if (!r) return modWrong();
    for (int i = 0; i < a->size; i++) r->pt[i] = modReal(a->pt[i], base);
    w->value = r;
    return 1;
  }
  return modWrong();
}
