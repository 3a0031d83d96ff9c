// Conversions of KivVariant: the typed accessors with their success flags,
// convertTo between types, the list conversions to numeric vectors, and the
// guessing of a value's type from text (table cells, plug-in attributes).
#include <cerrno>   // for ERANGE
#include <climits>  // for INT_MAX, INT_MIN
#include <cmath>    // for floor, isinf, isnan
#include <cstdint>  // for INT64_MIN
#include <cstdlib>  // for strtoll, strtod

#include "base/values/extreal.h"
#include "base/values/kivctools.h"  // for capInt
#include "base/values/kivabstractvector.h"
#include "base/values/kivbitset.h"
#include "base/values/kivcolor.h"
#include "base/values/kivdate.h"
#include "base/values/kivforeign.h"
#include "base/io/kivimage.h"
#include "base/values/kivpointer.h"
#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "base/values/umatrix.h"

namespace kivvariant_convert_h {

// The accessors below set *ok to true on entry and call this on their failing branches, so success
// needs no code of its own. A null ok means the caller does not want the flag.
inline void fail(bool* ok) {
  if (ok) *ok = false;
}

// The C library readers need a terminated text; a string viewing foreign
// bytes may have no NUL after its last byte, so it is copied first.
const char* terminated(const KivString& s, KivString& keep) {
  const StrData* d = s.record();
  // A length below the capacity is taken to mean that a byte for the NUL follows the text.
  // Otherwise the copy goes into keep, so the returned pointer is good only while both s and keep
  // live.
  if (!d || d->length < d->capacity) return s.c_str();
  keep = KivString(s.c_str(), s.length());
  return keep.c_str();
}

// strtoll of the whole text in base 10. ok: not empty, every byte consumed
// and the value within 64 bits (an out-of-range text is refused rather than
// read as the clamped limit). The value read so far is returned anyway.
int64_t wholeInt64(const KivString& s, bool* ok) {
  if (s.isEmpty()) {
    fail(ok);
    return 0;
  }
  // Declared beside p because p and end may point into it until the last comparison.
  KivString keep;
  const char* p = terminated(s, keep);
  char* end = nullptr;
  // strtoll sets errno on an error but does not clear it on success, so a stale ERANGE would
  // refuse a good number.
  errno = 0;
  long long v = std::strtoll(p, &end, 10);
  // Comparing end with the full length refuses trailing bytes: "12x" stops after 2 of 3 bytes, so
  // ok becomes false while 12 is still returned. A text without digits leaves end at p and fails
  // the same way.
  if (ok) *ok = errno != ERANGE && end == p + s.length();
  return v;
}

// strtod of the whole text; ok as for wholeInt64, an overflow to infinity
// counting as out of range ("inf" itself reads).
double wholeDouble(const KivString& s, bool* ok) {
  if (s.isEmpty()) {
    fail(ok);
    return 0.0;
  }
  KivString keep;
  const char* p = terminated(s, keep);
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(p, &end);
  // ERANGE alone is not enough to refuse, since strtod may also set it when a tiny value
  // underflows. "1e999" is refused because the result is infinite as well; "1e-400" passes with a
  // value at or near 0.
  if (ok) *ok = end == p + s.length() && !(errno == ERANGE && std::isinf(v));
  return v;
}

// floor(x + 0.5) as a 64-bit integer: halves round up. NaN and values
// beyond the range give the most negative value, as the processor's
// conversion does, instead of an undefined conversion.
int64_t roundHalfUp64(double x) {
  // 2.5 becomes floor(3.0) = 3 and -2.5 becomes floor(-2.0) = -2, so negative halves also move
  // upward.
  double r = std::floor(x + 0.5);
  // The range test is written negated because NaN makes both comparisons false and must land here.
  // The upper bound is exclusive: 2^63 is a double, but the largest int64_t is not.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(r);
}

// The 32-bit counterpart for vector elements, giving INT_MIN for NaN and for values out of range.
// The test follows the rounding, so 2147483647.5, which rounds up to 2147483648, gives INT_MIN
// too.
int roundHalfUp32(double x) {
  double r = std::floor(x + 0.5);
  if (!(r >= -2147483648.0 && r < 2147483648.0)) return INT_MIN;
  return static_cast<int>(r);
}

// An integer capped at INT_MAX from above; below it the low 32 bits stay.

// The count of a NullVector as a vector size: -1 for no count (the null
// vector), else 0 to INT_MAX; false for a count no vector can have.
bool nullVectorCount(int64_t count, int& n) {
  // The range is checked before the cast, since a count such as 4294967296 would otherwise shrink
  // to 0 and pass. On false, n is left as it was.
  if (count < -1 || count > INT_MAX) return false;
  n = static_cast<int>(count);
  return true;
}

// A cheap test that spares the chemical reader ordinary texts. It only looks for a line break and
// the end mark anywhere in the text; whether the text really is a molfile is decided by the reader
// in foreignFromText.
bool hasMolfileShape(const KivString& text) {
  return text.index('\n') >= 0 && text.index("M  END") >= 0;
}

// A value of a foreign type read from text by its table; false (out
// unchanged) when no table is registered or the reader refuses the text.
bool foreignFromText(int type, const KivString& text, KivForeignTextKind kind, KivVariant& out) {
  const KivForeignType* t = KivForeignType::find(type);
  if (!t) return false;
  // The reader fills a fresh value and out is assigned only after it succeeds, so callers can try
  // one format after another with the same out.
  KivVariant v = KivVariant::createEmpty(type);
  if (v.type() != type || !v.ownedPtr()) return false;
  if (!t->fromText(v.ownedPtr(), text, kind)) return false;
  out = v;
  return true;
}

// convertTo for the foreign types: the type's accessor through its table.
KivVariant convertForeign(const KivVariant& from, int type, bool* ok) {
  const KivForeignType* t = KivForeignType::find(type);
  KivVariant out = KivVariant::createEmpty(type);
  if (!t || out.type() != type || !out.ownedPtr()) {
    fail(ok);
    return KivVariant();
  }
  // A refused conversion still returns the value of the requested type, as fromVariant left it,
  // with ok false. The Null value is returned only when there is no table or no object to fill.
  bool r = t->fromVariant(out.ownedPtr(), from);
  if (ok) *ok = r;
  return out;
}

template <class V, class F>
KivVariantVector listOf(const V& v, F item) {
  // A null vector becomes a null list, not a list of no elements, so the difference between null
  // and empty survives the conversion.
  if (v.isNull()) return KivVariantVector();
  KivVariantVector out(v.size());
  for (int i = 0; i < v.size(); ++i) out.r(i) = item(v[i]);
  return out;
}

}  // namespace kivvariant_convert_h

using namespace kivvariant_convert_h;

// ---- scalar accessors ----

int64_t KivVariant::toInt(bool* ok) const {
  if (ok) *ok = true;
  switch (type_) {
    case KV_String: return wholeInt64(stringRef(), ok);
    case KV_Int:
    case KV_Logical:
    case KV_Type: return u_.i;
    // Only the number is used: a Real qualified as "<5" gives 5. NaN and values out of range give
    // INT64_MIN with ok still true.
    case KV_Real: return roundHalfUp64(u_.r);
    // Takes the low 32 bits with their sign, so a stored 0xFFFFFFFF reads as -1.
    case KV_Enum: return static_cast<int32_t>(u_.i);
    default: fail(ok); return 0;
  }
}

// Accepts fewer types than toInt: Logical, Type and Enum fail here with 0.0. An Int beyond 2^53
// may lose its lowest digits in the double.
double KivVariant::toReal(bool* ok) const {
  if (ok) *ok = true;
  switch (type_) {
    case KV_Int: return static_cast<double>(u_.i);
    case KV_Real: return u_.r;
    case KV_String: return wholeDouble(stringRef(), ok);
    default: fail(ok); return 0.0;
  }
}

bool KivVariant::toBool(bool* ok) const {
  if (ok) *ok = true;
  switch (type_) {
    // Text counts as true by its length alone, so "0" and "false" both give true.
    case KV_String: return stringRef().length() != 0;
    case KV_Int:
    case KV_Logical: return u_.i != 0;
    default: fail(ok); return false;
  }
}

int KivVariant::toChar(bool* ok) const {
  if (ok) *ok = true;
  switch (type_) {
    case KV_String: {
      const KivString& s = stringRef();
      // The byte is returned unsigned, 0 to 255, whereas the numeric types below are limited to
      // -128 to 127. A text of another length gives 0 without clearing ok.
      return s.length() == 1 ? static_cast<unsigned char>(s[0]) : 0;
    }
    case KV_Int:
    case KV_Logical:
    case KV_Char: return u_.i >= -128 && u_.i <= 127 ? static_cast<int>(u_.i) : 0;
    default: fail(ok); return 0;
  }
}

KivDate KivVariant::toDate(bool* ok) const {
  if (ok) *ok = true;
  switch (type_) {
    case KV_String: {
      KivDate d;
      if (d.fromString(stringRef())) return d;
      fail(ok);
      return KivDate();
    }
    case KV_Date: return dateValue();
    // Null converts successfully to the default date. Unreadable text returns that same date, so
    // only ok tells the two apart.
    case KV_Null: return KivDate();
    default: fail(ok); return KivDate();
  }
}

KivColor KivVariant::toColor(bool* ok) const {
  if (ok) *ok = true;
  switch (type_) {
    case KV_String: {
      KivColor c = KivColor::fromString(stringRef());
      // The unknown colour is returned as it is; the flag is what reports that the text named no
      // colour.
      if (c.isUnknown()) fail(ok);
      return c;
    }
    case KV_Color: return KivColor(static_cast<unsigned int>(u_.i));
    default: fail(ok); return KivColor();
  }
}

// ---- vector accessors ----

KivBitSet KivVariant::toBitVector(bool* ok) const {
  if (ok) *ok = true;
  int n = 0;
  if (type_ == KV_LVector) return bitSetRef();
  if (type_ == KV_NullVector && nullVectorCount(u_.i, n))
    return n < 0 ? KivBitSet() : KivBitSet(n);  // the bits start clear
  // Reached by the types not handled above and by a NullVector whose count nullVectorCount
  // refused.
  fail(ok);
  return KivBitSet();
}

NumVector<int> KivVariant::toIVector(bool* ok) const {
  if (ok) *ok = true;
  int n = 0;
  switch (type_) {
    // The list conversion takes no flag, so ok stays true even when elements do not convert; such
    // an element gives what its own toInt returns, 0 for a Map or 12 for "12x".
    case KV_Collection: return collectionRef().toIVector();
    case KV_LVector: {
      const KivBitSet& bits = bitSetRef();
      if (bits.isNull()) return NumVector<int>();
      NumVector<int> out(bits.size());
      int* p = out.refData();
      for (int i = 0; i < bits.size(); ++i) p[i] = bits[i] ? 1 : 0;
      return out;
    }
    case KV_SVector: return sVectorRef().toIVector(ok);
    case KV_IVector: return iVectorRef();
    case KV_RVector: {
      const NumVector<double>& v = rVectorRef();
      if (v.isNull()) return NumVector<int>();
      NumVector<int> out(v.size());
      int* p = out.refData();
      // Each element is rounded on its own, 1.5 to 2, and one that does not fit becomes INT_MIN
      // without clearing ok.
      for (int i = 0; i < v.size(); ++i) p[i] = roundHalfUp32(v[i]);
      return out;
    }
    case KV_NullVector:
      if (nullVectorCount(u_.i, n)) return n < 0 ? NumVector<int>() : NumVector<int>(n, 0);
      break;
    default: break;
  }
  fail(ok);
  return NumVector<int>();
}

NumVector<double> KivVariant::toRVector(bool* ok) const {
  if (ok) *ok = true;
  int n = 0;
  switch (type_) {
    // Called without a qualifier vector, so the qualifiers of Real elements are dropped here.
    case KV_Collection: return collectionRef().toRVector();
    case KV_LVector: {
      const KivBitSet& bits = bitSetRef();
      if (bits.isNull()) return NumVector<double>();
      NumVector<double> out(bits.size());
      double* p = out.refData();
      for (int i = 0; i < bits.size(); ++i) p[i] = bits[i] ? 1.0 : 0.0;
      return out;
    }
    case KV_SVector: return sVectorRef().toRVector(ok);
    case KV_IVector: {
      const NumVector<int>& v = iVectorRef();
      if (v.isNull()) return NumVector<double>();
      return NumVector<int>::toRVector(v.size(), v.data());
    }
    case KV_RVector: return rVectorRef();
    case KV_NullVector:
      if (nullVectorCount(u_.i, n))
        return n < 0 ? NumVector<double>() : NumVector<double>(n, 0.0);
      break;
    default: break;
  }
  fail(ok);
  return NumVector<double>();
}

// A single String is not wrapped into a vector of one; it fails like the other types not listed.
KivStringVector KivVariant::toSVector(bool* ok) const {
  if (ok) *ok = true;
  int n = 0;
  switch (type_) {
    case KV_Collection: return collectionRef().toSVector();
    case KV_SVector: return sVectorRef();
    case KV_IVector: return KivStringVector::fromNumVector(iVectorRef());
    case KV_RVector: return KivStringVector::fromNumVector(rVectorRef());
    case KV_NullVector:
      // n null strings
      if (nullVectorCount(u_.i, n)) return n < 0 ? KivStringVector() : KivStringVector(n);
      break;
    default: break;
  }
  fail(ok);
  return KivStringVector();
}

KivVariantVector KivVariant::toVVector(bool* ok) const {
  if (ok) *ok = true;
  switch (type_) {
    case KV_Collection: return collectionRef();
    case KV_SVector:
      return listOf(sVectorRef(), [](const KivString& s) { return KivVariant(s); });
    case KV_IVector:
      return listOf(iVectorRef(), [](int x) { return KivVariant(x); });
    case KV_RVector:
      return listOf(rVectorRef(), [](double x) { return KivVariant(x); });
    case KV_DateVector:
      return listOf(dateVectorRef(), [](const KivDate& d) { return KivVariant(d); });
    // Any other value, Null included, becomes a list of one element, so this accessor does not
    // report failure for any type. convertTo(KV_Collection) gets its wrapping of scalars from
    // here.
    default: return KivVariantVector(1, *this);
  }
}

UMatrix<int> KivVariant::toIMatrix(bool* ok) const {
  if (ok) *ok = true;
  // A vector of the same element type is read as a matrix of one row. An RVector is not rounded
  // into an integer matrix but fails, and toRMatrix likewise refuses an IVector.
  if (type_ == KV_IVector) return UMatrix<int>::oneRow(iVectorRef());
  if (type_ == KV_IMatrix) return iMatrixRef();
  fail(ok);
  return UMatrix<int>();
}

UMatrix<double> KivVariant::toRMatrix(bool* ok) const {
  if (ok) *ok = true;
  if (type_ == KV_RVector) return UMatrix<double>::oneRow(rVectorRef());
  if (type_ == KV_RMatrix) return rMatrixRef();
  fail(ok);
  return UMatrix<double>();
}

KivDateVector KivVariant::toDateVector(bool* ok) const {
  if (ok) *ok = true;
  if (type_ == KV_DateVector) return dateVectorRef();
  if (type_ != KV_SVector) {
    fail(ok);
    return KivDateVector();
  }
  const KivStringVector& texts = sVectorRef();
  KivDateVector out;
  if (texts.isNull()) return out;
  out.resize(texts.size());
  KivDate* p = out.refData();
  // A bad text does not stop the loop: ok turns false, its place gets the default date, and the
  // other dates stay at the index of their text.
  for (int i = 0; i < texts.size(); ++i) {
    KivDate d;
    if (!d.fromString(texts[i])) {
      fail(ok);
      d = KivDate();
    }
    p[i] = d;
  }
  return out;
}

KivVariantMap KivVariant::toMap(bool* ok) const {
  if (ok) *ok = true;
  if (type_ == KV_Map) return mapRef();
  fail(ok);
  return KivVariantMap();
}

SparseVector<int, int> KivVariant::toSparseIVector(bool* ok) const {
  if (ok) *ok = true;
  if (type_ == KV_SparseIVector) return sparseIVectorRef();
  fail(ok);
  return SparseVector<int, int>();
}

SparseVector<int, double> KivVariant::toSparseRVector(bool* ok) const {
  if (ok) *ok = true;
  if (type_ == KV_SparseRVector) return sparseRVectorRef();
  fail(ok);
  return SparseVector<int, double>();
}

URefPointer<KivAbstractVector> KivVariant::toVector(bool* ok) const {
  if (ok) *ok = true;
  if (type_ == KV_Vector) return vectorRef();
  fail(ok);
  return URefPointer<KivAbstractVector>();
}

// ---- owned values of base ----

KivRegex KivVariant::toRegex(bool* ok) const {
  if (ok) *ok = true;
  if (type_ == KV_String) {
    // Compiled with the option flags that the text's payload carries.
    KivRegex r(stringRef());
    // Zero is the result for no error. A pattern that does not compile is still returned, with ok
    // false.
    if (r.compile(0) != 0) fail(ok);
    return r;
  }
  // The pointer is tested as well as the type, since a value of this type may hold no object; that
  // case fails instead of being dereferenced.
  if (type_ == KV_Regexp && regexPtr()) return *regexPtr();
  fail(ok);
  return KivRegex();
}

KivImage KivVariant::toImage(bool* ok) const {
  if (ok) *ok = true;
  if (type_ == KV_String) {
    KivImage image;
    if (!image.setImage(stringRef())) fail(ok);
    return image;
  }
  if (type_ == KV_Image && imagePtr()) return *imagePtr();
  fail(ok);
  return KivImage();
}

bool KivVariant::copyTo(KivDate& target) const {
  bool ok = false;
  // The target is overwritten even when the conversion fails and then holds the accessor's
  // fallback value, so a caller that needs its old content must keep a copy. The other two
  // overloads work the same way.
  target = toDate(&ok);
  return ok;
}

bool KivVariant::copyTo(KivStringVector& target) const {
  bool ok = false;
  target = toSVector(&ok);
  return ok;
}

bool KivVariant::copyTo(KivImage& target) const {
  bool ok = false;
  target = toImage(&ok);
  return ok;
}

// ---- conversion between types ----

KivVariant KivVariant::convertTo(int type, bool* ok) const {
  // The value's own type is returned before the switch, so a Real keeps its qualifier instead of
  // passing through toReal, which yields the bare number.
  if (type == type_) return *this;
  switch (type) {
    case KV_Null: return KivVariant();
    case KV_String: return KivVariant(toString(ok));
    case KV_Int: return KivVariant(toInt(ok));
    case KV_Logical: return KivVariant(toBool(ok));
    // toChar gives a text's byte as 0 to 255, and the cast brings it into the signed range that
    // toChar accepts from a stored Char: 233 is kept as -23.
    case KV_Char: return inlineValue(KV_Char, static_cast<signed char>(toChar(ok)));
    case KV_Color: return inlineValue(KV_Color, toColor(ok).rgba());
    case KV_Date: return KivVariant(toDate(ok));
    case KV_Real: {
      // A missing value becomes "not determined" rather than 0, so apply and toPower carry it on
      // as having no result.
      if (type_ == KV_Null) return createEmptyND(KV_Real);
      if (type_ != KV_String) return KivVariant(toReal(ok));
      // The text may carry a qualifier: "<5", "ND", "+INF".
      const KivString& s = stringRef();
      E_DBSPEC q = DBSPEC_PLAIN;
      bool parsed = false;
      // Text is read here by atodspec and not by toReal, whose strtod would refuse "<5". The
      // number and the qualifier are stored even when parsing fails; parsed then tells the caller.
      KivVariant out(atodspec(s.length(), s.c_str(), &q, &parsed, true));
      out.setQualifier(static_cast<unsigned char>(q));
      if (ok) *ok = parsed;
      return out;
    }
    case KV_Collection: return KivVariant(toVVector(ok));
    case KV_LVector: return KivVariant(toBitVector(ok));
    case KV_SVector: return KivVariant(toSVector(ok));
    case KV_IVector: return KivVariant(toIVector(ok));
    case KV_RVector: return KivVariant(toRVector(ok));
    case KV_IMatrix: return KivVariant(toIMatrix(ok));
    case KV_RMatrix: return KivVariant(toRMatrix(ok));
    case KV_DateVector: return KivVariant(toDateVector(ok));
    case KV_Map: return KivVariant(toMap(ok));
    case KV_Vector: return KivVariant(toVector(ok));
    case KV_Regexp: return KivVariant(toRegex(ok));
    case KV_Image: return KivVariant(toImage(ok));
    case KV_Chemical:
    case KV_Reaction:
    case KV_Sequence:
    case KV_Molob: return convertForeign(*this, type, ok);
    // The count -1 is what nullVectorCount reads as no count, so the vector accessors turn this
    // value into a null vector, not one of 0 elements.
    case KV_NullVector: return inlineValue(KV_NullVector, -1);
    default:
      // Sparse vectors, Enum, Variant, Type, XRVector and unknown codes.
      fail(ok);
      return KivVariant();
  }
}

// ---- lists ----

NumVector<int> KivVariantVector::toIVector() const {
  NumVector<int> out(size());
  int* p = out.refData();
  // Elements that cannot be read keep their place with the value toInt falls back to, so indexes
  // match those of the list. capInt then fits the 64-bit result into an int.
  for (int i = 0; i < size(); ++i) p[i] = capInt((*this)[i].toInt());
  return out;
}

// An element that does not convert, such as a Null, gives 0.0. Entries of qualifiers are written
// only for Real elements and the others keep their content, so the caller should fill the vector
// beforehand.
NumVector<double> KivVariantVector::toRVector(GVector<E_DBSPEC>* qualifiers) const {
  NumVector<double> out(size());
  double* p = out.refData();
  for (int i = 0; i < size(); ++i) {
    const KivVariant& v = (*this)[i];
    p[i] = v.toReal();
    // The caller sizes the qualifier vector; entries beyond it are not kept.
    if (qualifiers && v.type() == KV_Real && i < qualifiers->size())
      qualifiers->r(i) = static_cast<E_DBSPEC>(v.qualifier());
  }
  return out;
}

// ---- values from text ----

KivVariant KivVariant::fromStringGuessSimpleType(const KivString& text, int allowed) {
  // The allowed type sets where the attempts start: Null and Int try integer, real, then text;
  // Real skips the integer step; any other type goes straight to text.
  bool intAllowed = allowed == KV_Null || allowed == KV_Int;
  bool realAllowed = intAllowed || allowed == KV_Real;
  bool ok = false;
  if (intAllowed) {
    int64_t v = wholeInt64(text, &ok);
    if (ok) return KivVariant(v);
  }
  if (realAllowed) {
    // Also catches integers beyond 64 bits: wholeInt64 refuses "9223372036854775808", which then
    // becomes a Real.
    double x = wholeDouble(text, &ok);
    if (ok) return KivVariant(x);
  }
  // Empty text is Null only while no type has been settled. Once the allowed type is Int or Real,
  // it falls through and becomes a String.
  if (allowed == KV_Null && text.isEmpty()) return KivVariant();
  return KivVariant(text);
}

KivVariantType KivVariant::guessSimpleType(const KivStringVector& texts, int start) {
  int type = start;
  // Each result type limits the next guess, so the type only widens from Int to Real to String.
  // Starting at Null, "1", "2.5", "3" give Int, Real, Real, because "3" is no longer tried as an
  // integer. With no texts the start type is returned unchanged.
  for (int i = 0; i < texts.size(); ++i) type = fromStringGuessSimpleType(texts[i], type).type();
  return static_cast<KivVariantType>(type);
}

KivVariant KivVariant::createFromString(const KivString& text) {
  bool ok = false;
  // The integer is read into an int by the string's own toInt, unlike the 64-bit wholeInt64 used
  // in fromStringGuessSimpleType.
  int v = text.toInt(&ok, 10);
  if (ok) return KivVariant(v);
  double x = wholeDouble(text, &ok);
  if (ok) return KivVariant(x);
  return KivVariant(text);
}

KivVariant KivVariant::fromStringGuessExtendedType(const KivString& text, int type) {
  KivVariant out;
  switch (type) {
    case KV_Null:
      // Empty text stays a String here; passed on to fromStringGuessSimpleType with KV_Null it
      // would become Null.
      if (text.isEmpty()) return KivVariant(text);
      // The shape is tested first, so the reader runs only on likely texts. If it refuses, or no
      // table is registered, the text goes on to the next guess.
      if (hasMolfileShape(text) && foreignFromText(KV_Chemical, text, ForeignMolfile, out))
        return out;
      if (text.startsWith("$RXN") && foreignFromText(KV_Reaction, text, ForeignRxn, out))
        return out;
      return fromStringGuessSimpleType(text, KV_Null);
    case KV_Chemical:
      if (hasMolfileShape(text) && foreignFromText(KV_Chemical, text, ForeignMolfile, out))
        return out;
      // With the type known to be Chemical, text that did not read as a molfile is tried as
      // SMARTS. The Null case above has no such attempt, so a short text like "CC" stays a String
      // there.
      if (foreignFromText(KV_Chemical, text, ForeignSmarts, out)) return out;
      // Text that no reader accepts is returned as a String, so the content is kept and the caller
      // can tell from the type that it was not converted.
      return KivVariant(text);
    case KV_Reaction:
      if (text.startsWith("$RXN") && foreignFromText(KV_Reaction, text, ForeignRxn, out))
        return out;
      if (foreignFromText(KV_Reaction, text, ForeignReactionSmiles, out)) return out;
      return KivVariant(text);
    default: return fromStringGuessSimpleType(text, type);
  }
}
