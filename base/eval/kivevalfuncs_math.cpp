// The evaluator's numeric built-in functions: Normalize, Real, Min, Max,
// Mean, Rmsd, Sum, Ceil, Floor, Sign, Log, Sqrt and Power.
#include <climits>  // for INT_MIN, INT_MAX
#include <cmath>

#include "base/eval/kivevalfuncs.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"

namespace kivevalfuncs_math_cpp {

// Argument i, or the Null value when the call has fewer.
const KivVariant& argAt(const KivVariantVector& args, int i) {
  // The function returns a reference, so the fallback has to be static; a local value would be
  // gone before the caller read it.
  static const KivVariant absent;
  return i < args.size() ? args[i] : absent;
}

// The numbers of Mean, Rmsd and Sum: the elements of a single argument, or
// every argument as a real.
NumVector<double> numbersOf(const KivVariantVector& args) {
  // A single argument is expanded into its elements, while several arguments count as one number
  // each. No arguments give an empty vector, which the callers test for before computing.
  if (args.size() == 1) return args[0].toRVector();
  NumVector<double> out(args.size());
  for (int i = 0; i < args.size(); ++i) out.setAt(i, args[i].toReal());
  return out;
}

double meanOf(const NumVector<double>& v) {
  double m = 0;
  // Each term is divided before it is added, so the running total stays in the range of the inputs
  // where a plain sum of huge values could overflow. An empty vector skips the loop and gives 0.
  for (int i = 0; i < v.size(); ++i) m += v[i] / v.size();
  return m;
}

// Sample standard deviation; 0 below two numbers or for a negative variance.
double rmsdOf(const NumVector<double>& v) {
  const int n = v.size();
  if (n < 2) return 0;
  double squares = 0;
  for (int i = 0; i < n; ++i) squares += v[i] * v[i];
  double m = meanOf(v);
  // This is (sum of squares - n * mean^2) / (n - 1) in one pass. For 1, 2, 3 it is 14 / 2 - 4 * 3
  // / 2 = 1. Rounding can push nearly equal values slightly below zero, hence the test before the
  // root.
  double var = squares / (n - 1) - m * m * n / (n - 1);
  return var < 0 ? 0 : std::sqrt(var);
}

// The extreme of the values: sign -1 keeps the smallest, +1 the largest.
KivVariant extremeOf(const KivVariantVector& args, int sign) {
  if (args.size() == 0) return KivVariant();
  const KivVariant& first = args[0];
  if (args.size() == 1) {
    // A lone scalar or text is its own extreme and keeps its type; other vectors are reduced to a
    // real below.
    if (first.type() == KV_String || !KivVariant::isVectorType(first.type())) return first;
    NumVector<double> v = first.toRVector();
    if (v.size() == 0) return KivVariant(0.0);
    double best = v[0];
    for (int i = 1; i < v.size(); ++i)
      if ((sign < 0 && v[i] < best) || (sign > 0 && v[i] > best)) best = v[i];
    return KivVariant(best);
  }
  // The first argument sets the type for both the comparison and the result, so argument order can
  // matter. On a tie the earlier value stays.
  KivVariant best = first;
  for (int i = 1; i < args.size(); ++i) {
    KivVariant v = args[i].convertTo(first.type());
    int order = v.compareTo(best);
    if ((sign < 0 && order < 0) || (sign > 0 && order > 0)) best = v;
  }
  return best;
}

// The integer nearest x within the 32-bit range; NaN gives 0.
int64_t clampedInt(double x) {
  // NaN and out-of-range values must be dealt with before the cast, whose result is undefined for
  // them. The cast truncates, so Ceil and Floor round first.
  if (std::isnan(x)) return 0;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int64_t>(x);
}

}  // namespace kivevalfuncs_math_cpp

using namespace kivevalfuncs_math_cpp;

KivVariant ef_Normalize(const KivVariantVector& args, FuncMessageIO&) {
  NumVector<double> v = argAt(args, 0).toRVector();
  if (v.isNull()) v = NumVector<double>(0);
  const int n = v.size();
  KivString kind = args.size() > 1 ? args[1].toString().asLower() : KivString("");
  double divisor = 1;
  double sum = 0, sumSquares = 0, largest = 0;
  double lo = n > 0 ? v[0] : 0, hi = lo;
  for (int i = 0; i < n; ++i) {
    double a = std::fabs(v[i]);
    sum += a;
    sumSquares += v[i] * v[i];
    if (a > largest) largest = a;
    if (v[i] < lo) lo = v[i];
    if (v[i] > hi) hi = v[i];
  }
  // The values are only scaled, never shifted: 2, 4, 6 by "range" have divisor 4 and become 0.5,
  // 1, 1.5. A missing or unknown kind keeps divisor 1 and leaves them unchanged.
  if (kind == "range")
    divisor = hi - lo;
  else if (kind == "rmsd")
    divisor = rmsdOf(v);
  else if (kind == "l1" || kind == "cityblock" || kind == "manhattan")
    divisor = sum;
  else if (kind == "l2" || kind == "euclidean")
    divisor = std::sqrt(sumSquares);
  else if (kind == "linf" || kind == "linfinity")
    divisor = largest;
  double factor = 1;
  // A divisor near zero, as "range" gives for equal values, keeps factor 1 instead of producing
  // infinities. A NaN divisor is let through on purpose and turns every element into NaN.
  if (std::isnan(divisor) || std::fabs(divisor) >= 1e-10) factor = 1 / divisor;
  NumVector<double> out(n);
  for (int i = 0; i < n; ++i) out.setAt(i, v[i] * factor);
  return KivVariant(out);
}

KivVariant ef_Real(const KivVariantVector& args, FuncMessageIO&) {
  return argAt(args, 0).convertTo(KV_Real);
}

KivVariant ef_Min(const KivVariantVector& args, FuncMessageIO&) { return extremeOf(args, -1); }

KivVariant ef_Max(const KivVariantVector& args, FuncMessageIO&) { return extremeOf(args, 1); }

KivVariant ef_Mean(const KivVariantVector& args, FuncMessageIO&) {
  NumVector<double> v = numbersOf(args);
  // With nothing to average the first argument itself comes back, or Null when the call has none.
  if (v.size() == 0) return argAt(args, 0);
  return KivVariant(meanOf(v));
}

KivVariant ef_Rmsd(const KivVariantVector& args, FuncMessageIO&) {
  NumVector<double> v = numbersOf(args);
  if (v.size() == 0) return argAt(args, 0);
  return KivVariant(rmsdOf(v));
}

KivVariant ef_Sum(const KivVariantVector& args, FuncMessageIO&) {
  // A text as second argument is a separator: the first argument's elements are joined as text.
  // This must precede numbersOf, which would turn both into reals.
  if (args.size() == 2 && args[1].type() == KV_String)
    return KivVariant(args[0].toSVector().join(args[1].stringRef()));
  NumVector<double> v = numbersOf(args);
  if (v.size() == 0) return argAt(args, 0);
  double sum = 0;
  for (int i = 0; i < v.size(); ++i) sum += v[i];
  return KivVariant(sum);
}

KivVariant ef_Ceil(const KivVariantVector& args, FuncMessageIO&) {
  return KivVariant(clampedInt(std::ceil(argAt(args, 0).toReal())));
}

KivVariant ef_Floor(const KivVariantVector& args, FuncMessageIO&) {
  return KivVariant(clampedInt(std::floor(argAt(args, 0).toReal())));
}

KivVariant ef_Sign(const KivVariantVector& args, FuncMessageIO&) {
  double x = argAt(args, 0).toReal();
  // NaN fails both comparisons and gives 0.
  return KivVariant(x > 0 ? 1 : x < 0 ? -1 : 0);
}

KivVariant ef_Log(const KivVariantVector& args, FuncMessageIO& io) {
  double x = argAt(args, 0).toReal();
  double base = argAt(args, 1).toReal();
  // Written as a negated comparison so that NaN is rejected along with zero and negatives.
  if (!(x > 0)) return io.argShouldBeError(0, "positive");
  if (!(base > 0)) return io.argShouldBeError(1, "positive");
  double lnBase = std::log(base);
  // A base this close to 1 has a logarithm of almost 0, which the division below cannot use.
  // Otherwise Log(8, 2) is ln 8 / ln 2 = 3.
  if (std::fabs(lnBase) <= 2.220446049250313e-15) return io.argShouldBeError(1, "not equal 1");
  return KivVariant(std::log(x) / lnBase);
}

KivVariant ef_Sqrt(const KivVariantVector& args, FuncMessageIO&) {
  // A negative number gives NaN, with no message in io.
  return KivVariant(std::sqrt(argAt(args, 0).toReal()));
}

KivVariant ef_Pow(const KivVariantVector& args, FuncMessageIO&) {
  return KivVariant(std::pow(argAt(args, 0).toReal(), argAt(args, 1).toReal()));
}
