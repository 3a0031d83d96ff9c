// Comparison, pattern matching and arithmetic of KivVariant: the total
// order across types that tables sort by, the pattern test of filters and
// searches, the in-place operators and the operand promotion of the
// expression evaluator, and the comparison of lists of variants.
#include <cmath>    // for pow
#include <cstdint>  // for int64_t, uint64_t, uint32_t

#include "base/io/kivregex.h"
#include "base/values/extreal.h"
#include "base/values/kivabstractvector.h"
#include "base/values/kivbitset.h"
#include "base/values/kivcolor.h"
#include "base/values/kivdate.h"
#include "base/values/kivforeign.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"

namespace kivvariant_compare_h {

int threeWay(int64_t a, int64_t b) { return a > b ? 1 : a < b ? -1 : 0; }

// strcmp over the bytes of two strings, stopping at the first NUL as strcmp
// does, but never reading past a string's length: a view on foreign bytes
// need not be terminated.
int boundedStrcmp(const KivString& a, const KivString& b) {
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a.data());
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b.data());
  int la = a.length(), lb = b.length();
  for (int i = 0;; ++i) {
    int ca = i < la ? pa[i] : 0;
    int cb = i < lb ? pb[i] : 0;
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
}

// The first bytes decide as signed characters (a null or empty text has
// the terminating NUL there), then strcmp.
int compareTexts(const KivString& a, const KivString& b) {
  signed char fa = static_cast<signed char>(a.isEmpty() ? 0 : a[0]);
  signed char fb = static_cast<signed char>(b.isEmpty() ? 0 : b[0]);
  if (fa != fb) return fa > fb ? 1 : -1;
  return boundedStrcmp(a, b);
}

// A value's chemical as the table holds it: the value's own heap object for
// a Chemical, otherwise a new one set by the type's accessor (toChemical).
class ChemicalOf {
public:
  ChemicalOf(const KivForeignType* t, const KivVariant& v) : t_(t), obj_(nullptr), own_(false) {
    if (v.type() == KV_Chemical && v.ownedPtr()) {
      obj_ = v.ownedPtr();
      return;
    }
    obj_ = t->createEmpty();
    own_ = true;
    try {
      t->fromVariant(obj_, v);  // a failed conversion leaves the empty chemical
    } catch (...) {
      t->destroy(obj_);  // a reader's error passes on; the object is not kept
      throw;
    }
  }
  ~ChemicalOf() {
    if (own_) t_->destroy(obj_);
  }
  ChemicalOf(const ChemicalOf&) = delete;
  ChemicalOf& operator=(const ChemicalOf&) = delete;
  const void* get() const { return obj_; }

private:
  const KivForeignType* t_;
  void* obj_;
  bool own_;
};

// Chemicals by unique SMILES through the chemical table. Without a table
// (or an object) nothing can be compared and the type codes decide.
int compareChemicals(const KivVariant& a, const KivVariant& b) {
  const KivForeignType* t = KivForeignType::find(KV_Chemical);
  if (!t || !a.ownedPtr()) return a.type() - b.type();
  ChemicalOf ca(t, a);
  ChemicalOf cb(t, b);
  if (!ca.get() || !cb.get()) return a.type() - b.type();
  return t->compare(ca.get(), cb.get());
}

// Whether element i carries a mark in the vector's flag set; a null or
// shorter set marks nothing.
bool marked(const KivAbstractVector& v, int i) {
  return i < v.elementFlags.size() && v.elementFlags[i];
}

int compareAbstractVectors(const KivAbstractVector* a, const KivAbstractVector* b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  if (a->elementType != b->elementType) return a->elementType - b->elementType;
  int na = a->size(), nb = b->size();
  int n = na < nb ? na : nb;
  for (int i = 0; i < n; ++i) {
    bool ma = marked(*a, i), mb = marked(*b, i);
    if (ma != mb) return ma ? -1 : 1;  // the marked element first
    int c = a->at(i).compareTo(b->at(i));
    if (c != 0) return c;
  }
  return na - nb;
}

// Both maps walked in key order; the first differing key or value decides.
int compareMaps(const KivVariantMap& a, const KivVariantMap& b) {
  KivVariantMap::ConstIterator i = a.begin(), ie = a.end();
  KivVariantMap::ConstIterator j = b.begin(), je = b.end();
  for (; i != ie && j != je; ++i, ++j) {
    if (j.key() < i.key()) return 1;
    if (i.key() < j.key()) return -1;
    int c = i.value().compareTo(j.value());
    if (c != 0) return c;
  }
  if (i != ie) return 1;
  return j == je ? 0 : -1;
}

// ---- arithmetic ----

enum Op { Add, Sub, Mul, Div };

// 64-bit integer arithmetic that wraps instead of overflowing. Division
// by 0 has no result (false); the most negative value divided by -1 wraps
// to itself.
bool intOp(Op op, int64_t a, int64_t b, int64_t& out) {
  uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
  switch (op) {
    case Add: out = static_cast<int64_t>(ua + ub); return true;
    case Sub: out = static_cast<int64_t>(ua - ub); return true;
    case Mul: out = static_cast<int64_t>(ua * ub); return true;
    case Div:
      if (b == 0) return false;
      if (b == -1) {
        out = static_cast<int64_t>(0 - ua);
        return true;
      }
      out = a / b;
      return true;
  }
  return false;
}

double realOp(Op op, double a, double b) {
  switch (op) {
    case Add: return a + b;
    case Sub: return a - b;
    case Mul: return a * b;
    case Div: return a / b;
  }
  return a;
}

// 32-bit element arithmetic of IVectors, wrapping.
int int32Op(Op op, int a, int b) {
  uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  uint32_t r = op == Add ? ua + ub : op == Sub ? ua - ub : ua * ub;
  return static_cast<int>(r);
}

// Element-wise a[i] op b[i] when both are null or of one count; otherwise
// nothing changes.
template <class T, class F>
void elementWise(NumVector<T>& a, const NumVector<T>& b, F f) {
  if (a.isNull() != b.isNull() || a.size() != b.size() || a.isEmpty()) return;
  NumVector<T> keep(b);  // b may share a's payload, which the detach replaces
  T* p = a.refData();
  for (int i = 0; i < a.size(); ++i) p[i] = f(p[i], keep[i]);
}

template <class T, class F>
void withScalar(NumVector<T>& a, T x, F f) {
  if (a.isEmpty()) return;
  T* p = a.refData();
  for (int i = 0; i < a.size(); ++i) p[i] = f(p[i], x);
}

bool isNotDetermined(const KivVariant& v) {
  return v.type() == KV_Real && v.qualifier() == DBSPEC_ND;
}

// The exponent's low 32 bits as an unsigned power, by square-and-multiply
// from the highest set bit down, in wrapping 64-bit arithmetic.
int64_t intPower(int64_t base, uint32_t e) {
  if (e == 0) return 1;
  int top = 31;
  while (!((e >> top) & 1u)) --top;
  uint64_t b = static_cast<uint64_t>(base), r = b;
  for (int bit = top - 1; bit >= 0; --bit) {
    r *= r;
    if ((e >> bit) & 1u) r *= b;
  }
  return static_cast<int64_t>(r);
}

// base to a negative power, truncated toward zero as integer division
// truncates: 1 and -1 keep a magnitude of 1, larger bases give 0; false
// for the base 0, which would divide by 0.
bool intNegativePower(int64_t base, int64_t exponent, int64_t& out) {
  if (base == 0) return false;
  if (base == 1) out = 1;
  else if (base == -1) out = (exponent & 1) ? -1 : 1;
  else out = 0;
  return true;
}

}  // namespace kivvariant_compare_h

using namespace kivvariant_compare_h;

// ---- comparison ----

bool KivVariant::ordered(int c) const { return type_ != KV_Real || dspecOrdered(c); }

int KivVariant::compareTo(const KivVariant& o) const {
  switch (type_) {
    case KV_String: return compareTexts(toString(), o.toString());
    case KV_Int:
    case KV_Logical:
    case KV_Type: return threeWay(toInt(), o.toInt());
    case KV_Real: {
      E_DBSPEC q = static_cast<E_DBSPEC>(qualifier_);
      if (o.type_ == KV_Real) {
        E_DBSPEC oq = static_cast<E_DBSPEC>(o.qualifier_);
        if (dspecEqual(q, oq, u_.r, o.u_.r)) return 0;
        return dspecCmp(q, oq, u_.r, o.u_.r);
      }
      if (o.type_ == KV_Null) return dspecCmp(q, DBSPEC_ND, u_.r, 0.0);
      return dspecCmp(q, DBSPEC_PLAIN, u_.r, o.toReal());
    }
    case KV_Collection:
    case KV_SVector:
    case KV_IVector:
    case KV_RVector:
      if (o.type_ != type_) return type_ - o.type_;
      return toVVector().compareTo(o.toVVector());
    case KV_Chemical: return compareChemicals(*this, o);
    case KV_Vector:
      if (o.type_ != type_) return type_ - o.type_;
      return compareAbstractVectors(vectorRef().get(), o.vectorRef().get());
    case KV_Color: {
      uint32_t a = toColor().rgba(), b = o.toColor().rgba();
      return a > b ? 1 : a < b ? -1 : 0;
    }
    case KV_Date: {
      // Seconds since the epoch, subtracted as 32-bit integers (wrapping).
      uint32_t a = static_cast<uint32_t>(dateValue().to_time_t());
      uint32_t b = static_cast<uint32_t>(o.toDate().to_time_t());
      return static_cast<int32_t>(a - b);
    }
    case KV_Map:
      if (o.type_ != KV_Map) return KV_Map - o.type_;
      return compareMaps(mapRef(), o.mapRef());
    default: return type_ - o.type_;
  }
}

bool operator<(const KivVariant& a, const KivVariant& b) { return a.compareTo(b) < 0; }

int KivVariantVector::compareTo(const KivVariantVector& o) const {
  int na = size(), nb = o.size();
  int n = na < nb ? na : nb;
  for (int i = 0; i < n; ++i) {
    int c = (*this)[i].compareTo(o[i]);
    if (c != 0) return c;
  }
  return na - nb;
}

bool KivVariantVector::equal(const KivVariantVector& o) const {
  if (size() != o.size()) return false;
  for (int i = 0; i < size(); ++i) {
    const KivVariant& a = (*this)[i];
    const KivVariant& b = o[i];
    if (a.type() != b.type() || a.qualifier() != b.qualifier() || a.compareTo(b) != 0)
      return false;
  }
  return true;
}

// ---- matching ----

bool KivVariant::matches(const KivVariant& pattern) const {
  bool numbers = (type_ == KV_Int || type_ == KV_Real) &&
                 (pattern.type_ == KV_Int || pattern.type_ == KV_Real);
  if (numbers) return compareTo(pattern) == 0;
  if (type_ == KV_Map) {
    const KivVariantMap& subject = mapRef();
    if (pattern.type_ == KV_Map) {
      const KivVariantMap& wanted = pattern.mapRef();
      for (KivVariantMap::ConstIterator e = wanted.begin(); e != wanted.end(); ++e) {
        KivVariantMap::ConstIterator f = subject.find(e.key());
        if (f == subject.end() || !f.value().matches(e.value())) return false;
      }
      return true;
    }
    for (KivVariantMap::ConstIterator e = subject.begin(); e != subject.end(); ++e)
      if (e.value().matches(pattern)) return true;
    return false;
  }
  if (pattern.type_ == KV_Regexp)
    return pattern.regexPtr() && toString().index(*pattern.regexPtr()) >= 0;
  // Any other pattern is a regular expression over its text; compile(0)
  // keeps the flags that the text carries.
  KivRegex r(pattern.toString());
  if (r.compile(0) != RegexNoError) return false;
  return toString().index(r) >= 0;
}

// ---- arithmetic ----

namespace kivvariant_compare_h {

// One operator applied in place; the shared body of the four operators.
void apply(KivVariant& v, Op op, const KivVariant& o);

void applyToCollection(KivVariant& v, Op op, const KivVariant& o) {
  KivVariant other(o);  // o may be this list or one of its elements
  KivVariantVector& list = v.collectionRef();
  list.unlink();
  for (int i = 0; i < list.size(); ++i) apply(list.r(i), op, other);
}

void applyToSVector(KivVariant& v, Op op, const KivVariant& o) {
  if (op != Add) {
    v = KivVariant();
    return;
  }
  if (KivVariant::isVectorType(o.type())) {
    KivStringVector add = o.toSVector();
    v.sVectorRef() += add;
  } else {
    v.sVectorRef().appendToAll(o.toString());
  }
}

void applyToIVector(KivVariant& v, Op op, const KivVariant& o) {
  if (op == Div) {
    v = KivVariant();
    return;
  }
  auto f = [op](int a, int b) { return int32Op(op, a, b); };
  NumVector<int>& a = v.iVectorRef();
  if (KivVariant::isVectorType(o.type()))
    elementWise(a, o.toIVector(), f);
  else
    withScalar(a, static_cast<int>(static_cast<uint32_t>(o.toInt())), f);
}

void applyToRVector(KivVariant& v, Op op, const KivVariant& o) {
  if (op == Div) {
    v = KivVariant();
    return;
  }
  auto f = [op](double a, double b) { return realOp(op, a, b); };
  NumVector<double>& a = v.rVectorRef();
  if (KivVariant::isVectorType(o.type()))
    elementWise(a, o.toRVector(), f);
  else
    withScalar(a, o.toReal(), f);
}

void apply(KivVariant& v, Op op, const KivVariant& o) {
  if (isNotDetermined(v) || isNotDetermined(o)) {
    v.setQualifier(DBSPEC_ND);
    return;
  }
  switch (v.type()) {
    case KV_String:
      if (op == Add) {
        KivString text = o.toString();  // o may be v itself
        v.stringRef() += text;
      } else {
        v = KivVariant();
      }
      return;
    case KV_Int: {
      int64_t r = 0;
      if (intOp(op, v.rawInt(), o.toInt(), r))
        v = KivVariant(r);
      else
        v = KivVariant();  // integer division by 0: no value
      return;
    }
    case KV_Real: {
      KivVariant r(realOp(op, v.rawReal(), o.toReal()));
      r.setQualifier(v.qualifier());
      v = r;
      return;
    }
    case KV_Collection: applyToCollection(v, op, o); return;
    case KV_SVector: applyToSVector(v, op, o); return;
    case KV_IVector: applyToIVector(v, op, o); return;
    case KV_RVector: applyToRVector(v, op, o); return;
    default: v = KivVariant(); return;
  }
}

}  // namespace kivvariant_compare_h

KivVariant& KivVariant::operator+=(const KivVariant& o) {
  apply(*this, Add, o);
  return *this;
}

KivVariant& KivVariant::operator-=(const KivVariant& o) {
  apply(*this, Sub, o);
  return *this;
}

KivVariant& KivVariant::operator*=(const KivVariant& o) {
  apply(*this, Mul, o);
  return *this;
}

KivVariant& KivVariant::operator/=(const KivVariant& o) {
  apply(*this, Div, o);
  return *this;
}

KivVariant KivVariant::operator-() const {
  if (type_ == KV_Int) return KivVariant(static_cast<int64_t>(0 - static_cast<uint64_t>(u_.i)));
  return KivVariant(-toReal());
}

KivVariant KivVariant::numBinOpConvert(const KivVariant& o) const {
  int ot = o.type_;
  bool numericVector = ot == KV_SVector || ot == KV_IVector || ot == KV_RVector;
  switch (type_) {
    case KV_String:
      if (numericVector) return vectorize(KV_SVector, o.vectorSize());
      break;
    case KV_Int:
      if (ot == KV_String) return convertTo(KV_String);
      if (ot == KV_Real) return convertTo(KV_Real);
      if (numericVector) return vectorize(ot, o.vectorSize());
      break;
    case KV_Real:
      if (ot == KV_String) return convertTo(KV_String);
      if (ot == KV_SVector) return vectorize(KV_SVector, o.vectorSize());
      if (ot == KV_IVector || ot == KV_RVector) return vectorize(KV_RVector, o.vectorSize());
      break;
    case KV_IVector:
      if (ot == KV_String || ot == KV_SVector) return convertTo(KV_SVector);
      if (ot == KV_Real || ot == KV_RVector) return convertTo(KV_RVector);
      break;
    case KV_RVector:
      if (ot == KV_String || ot == KV_SVector) return convertTo(KV_SVector);
      break;
    default: break;
  }
  return *this;
}

KivVariant KivVariant::toPower(const KivVariant& exponent) const {
  KivVariant v = numBinOpConvert(exponent);
  if (v.type_ == KV_Int) {
    int64_t e = exponent.toInt();
    if (e >= 0) return KivVariant(intPower(v.u_.i, static_cast<uint32_t>(e)));
    int64_t r = 0;
    if (intNegativePower(v.u_.i, e, r)) return KivVariant(r);
    return KivVariant();  // 0 to a negative power
  }
  if (v.type_ == KV_Real) {
    if (v.qualifier_ == DBSPEC_ND || isNotDetermined(exponent)) return createEmptyND(KV_Real);
    return KivVariant(std::pow(v.u_.r, exponent.toReal()));
  }
  return KivVariant();
}
