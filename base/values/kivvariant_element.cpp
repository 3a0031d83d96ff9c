// Element access of vector-valued KivVariant values: reading, setting,
// growing, inserting and cutting elements of Strings, Collections, bit,
// string, number and date vectors, NullVectors and abstract Vectors, and
// building vectors of a given element type. Writes detach shared payloads.
#include <climits>  // for INT_MAX
#include <cstdint>  // for int64_t, uint32_t

#include "base/values/kivabstractvector.h"
#include "base/values/kivctools.h"  // for capInt
#include "base/values/kivbitset.h"
#include "base/values/kivdate.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"

namespace kivvariant_element_h {

// An integer capped at INT_MAX from above; below it the low 32 bits stay.

// The element count of a NullVector's stored count: -1 (no count) is 0;
// false for a count that no vector can have.
bool nullCount(int64_t raw, int& n) {
  if (raw == -1) {
    n = 0;
    return true;
  }
  if (raw < 0 || raw > INT_MAX) return false;
  n = static_cast<int>(raw);
  return true;
}

KivVariant nullVector(int64_t count) { return KivVariant::inlineValue(KV_NullVector, count); }

// The abstract vector of a Vector value, owned by this value alone: a
// vector shared with other holders is replaced by its copy, then its
// element payload is detached. Null when the value holds none.
KivAbstractVector* ownVector(KivVariant& v) {
  URefPointer<KivAbstractVector>& p = v.vectorRef();
  if (!p.get()) return nullptr;
  if (p->refCount > 1) p = p->makeCopy();
  p->unlink();
  return p.get();
}

// Sets element index (0 <= index < size) of a vector-valued value to value
// converted to the element type. value is read before anything changes, so
// it may be the value itself or one of its elements.
bool setExisting(KivVariant& v, int index, const KivVariant& value) {
  switch (v.type()) {
    case KV_String: {
      char c = static_cast<char>(value.toChar());
      v.stringRef().chars()[index] = c;
      return true;
    }
    case KV_Collection: {
      KivVariant keep(value);
      v.collectionRef().r(index) = keep;
      return true;
    }
    case KV_LVector: {
      bool b = value.toBool();
      v.bitSetRef().setBit(index, b);
      return true;
    }
    case KV_SVector: v.sVectorRef().setAt(index, value.toString()); return true;
    case KV_IVector: v.iVectorRef().setAt(index, capInt(value.toInt())); return true;
    case KV_RVector: v.rVectorRef().setAt(index, value.toReal()); return true;
    case KV_DateVector: v.dateVectorRef().setAt(index, value.toDate()); return true;
    case KV_Vector: {
      KivVariant keep(value);
      KivAbstractVector* p = ownVector(v);
      if (!p) return false;
      p->qSetAt(index, keep);
      return true;
    }
    default: return false;
  }
}

// Grows a vector-valued value to n elements of the type's fill; a Vector
// grows through its resizeSetAt instead.
void growTo(KivVariant& v, int n) {
  switch (v.type()) {
    case KV_String: v.stringRef().resizeDataSafe(n, '\0'); break;
    case KV_Collection: v.collectionRef().resizeDataSafe(n, KivVariant()); break;
    case KV_LVector: v.bitSetRef().resizeDataSafe(n, false); break;
    case KV_SVector: v.sVectorRef().resizeDataSafe(n, KivString()); break;
    case KV_IVector: v.iVectorRef().resizeDataSafe(n, 0); break;
    case KV_RVector: v.rVectorRef().resizeDataSafe(n, 0.0); break;
    case KV_DateVector: v.dateVectorRef().resizeDataSafe(n, KivDate()); break;
    default: break;
  }
}

// resizeSetElementAt for a value that is a typed vector (not a NullVector).
bool resizeSet(KivVariant& v, int index, const KivVariant& value) {
  if (!KivVariant::isVectorType(v.type())) return false;
  // The common growth, one element at the end of a text or number vector:
  // appended in place, without a default element written first and then
  // replaced. The value is converted before the store, so growth cannot
  // move what it reads.
  if (index == v.vectorSize()) {
    switch (v.type()) {
      case KV_SVector: v.sVectorRef().append(value.toString()); return true;
      case KV_IVector: v.iVectorRef().append(capInt(value.toInt())); return true;
      case KV_RVector: v.rVectorRef().append(value.toReal()); return true;
      default: break;
    }
  }
  KivVariant keep(value);  // growth may move the element that value names
  if (v.type() == KV_Vector) {
    KivAbstractVector* p = ownVector(v);
    if (!p) return false;
    p->resizeSetAt(index, keep);
    return true;
  }
  if (index >= v.vectorSize()) growTo(v, index + 1);
  return setExisting(v, index, keep);
}

// The typed vector that a NullVector of n elements becomes when value is
// written into it; Null when value's type has no vector.
KivVariant typedFor(const KivVariant& value, int n) {
  return KivVariant::createDefaultVectorOf(value.type(), n, false);
}

// Elements start .. start + count - 1 of a numeric vector, as far as they
// exist; the places beyond the source's end are 0.
template <class T>
NumVector<T> numericMid(const NumVector<T>& source, int start, int count) {
  NumVector<T> out(count, T());
  T* p = out.refData();
  for (long long i = start; i < source.size() && i - start < count; ++i)
    p[i - start] = source[static_cast<int>(i)];
  return out;
}

KivVariantVector listMid(const KivVariantVector& source, int start, int count) {
  KivVariantVector out(count);
  for (long long i = start; i < source.size() && i - start < count; ++i)
    out.r(static_cast<int>(i - start)) = source[static_cast<int>(i)];
  return out;
}

// The value under key in a map, or Null.
KivVariant lookUp(const KivVariantMap& map, const KivString& key) {
  KivVariantMap::ConstIterator f = map.find(key);
  return f == map.end() ? KivVariant() : f.value();
}

}  // namespace kivvariant_element_h

using namespace kivvariant_element_h;

KivVariant KivVariant::elementAt(int index) const {
  if (!isVectorType(type_)) return KivVariant(int64_t(0));
  if (type_ == KV_NullVector || index < 0 || index >= vectorSize()) return KivVariant();
  switch (type_) {
    case KV_String:
      return inlineValue(KV_Char, static_cast<signed char>(stringRef()[index]));
    case KV_Collection: return collectionRef()[index];
    case KV_LVector: return KivVariant(bitSetRef()[index]);
    case KV_SVector: return KivVariant(sVectorRef()[index]);
    case KV_IVector: return KivVariant(iVectorRef()[index]);
    case KV_RVector: return KivVariant(rVectorRef()[index]);
    case KV_DateVector: return KivVariant(dateVectorRef()[index]);
    case KV_Vector: return vectorRef()->at(index);
    default: return KivVariant();
  }
}

bool KivVariant::setElementAt(int index, const KivVariant& value) {
  if (type_ == KV_NullVector) {
    int n = 0;
    if (!nullCount(u_.i, n) || index < 0 || index >= n) return false;
    if (value.isNull()) return true;
    KivVariant typed = typedFor(value, n);
    if (!setExisting(typed, index, value)) return false;  // no vector for the type
    *this = typed;
    return true;
  }
  if (!isVectorType(type_) || index < 0 || index >= vectorSize()) return false;
  return setExisting(*this, index, value);
}

bool KivVariant::resizeSetElementAt(int index, const KivVariant& value) {
  // index + 1 elements must be countable.
  if (index < 0 || index == INT_MAX) return false;
  if (type_ != KV_NullVector) return resizeSet(*this, index, value);
  int n = 0;
  if (!nullCount(u_.i, n)) return false;
  if (value.isNull()) {
    if (index >= n) u_.i = index + 1;
    return true;
  }
  KivVariant typed = typedFor(value, n);
  if (typed.isNull() || !resizeSet(typed, index, value)) return false;
  *this = typed;
  return true;
}

bool KivVariant::appendElement(const KivVariant& value) {
  switch (type_) {
    case KV_NullVector: {
      int n = 0;
      if (!nullCount(u_.i, n) || n == INT_MAX) return false;
      u_.i = n + 1;
      return true;
    }
    case KV_String: stringRef().append(static_cast<char>(value.toChar())); return true;
    case KV_Collection: {
      KivVariant keep(value);
      collectionRef().append(keep);
      return true;
    }
    case KV_LVector: bitSetRef().append(value.toBool()); return true;
    case KV_SVector: sVectorRef().append(value.toString()); return true;
    case KV_IVector: iVectorRef().append(capInt(value.toInt())); return true;
    case KV_RVector: rVectorRef().append(value.toReal()); return true;
    case KV_DateVector: dateVectorRef().append(value.toDate()); return true;
    case KV_Vector: {
      KivVariant keep(value);
      KivAbstractVector* p = ownVector(*this);
      if (!p) return false;
      p->append(keep);
      return true;
    }
    default: return false;
  }
}

bool KivVariant::insertElementAt(int index, const KivVariant& value) {
  if (type_ == KV_NullVector) {
    int n = 0;
    if (!nullCount(u_.i, n) || n == INT_MAX || index < 0 || index > n) return false;
    u_.i = n + 1;
    return true;
  }
  if (!isVectorType(type_) || index < 0 || index > vectorSize()) return false;
  switch (type_) {
    case KV_String: stringRef().insert(index, static_cast<char>(value.toChar())); return true;
    case KV_Collection: {
      KivVariant keep(value);
      collectionRef().insertAt(index, keep, 1);
      return true;
    }
    case KV_LVector: bitSetRef().insertAt(index, value.toBool(), 1); return true;
    case KV_SVector: sVectorRef().insertAt(index, value.toString(), 1); return true;
    case KV_IVector: iVectorRef().insertAt(index, capInt(value.toInt()), 1); return true;
    case KV_RVector: rVectorRef().insertAt(index, value.toReal(), 1); return true;
    case KV_DateVector: dateVectorRef().insertAt(index, value.toDate(), 1); return true;
    case KV_Vector: {
      KivVariant keep(value);
      KivAbstractVector* p = ownVector(*this);
      if (!p) return false;
      p->insertAt(index, keep);
      return true;
    }
    default: return false;
  }
}

KivVariant KivVariant::vectorMid(int start, int count) const {
  if (!isVectorType(type_)) return KivVariant(int64_t(0));
  // A place before the first element cannot be cut from.
  if (start < 0 || count < -1) return KivVariant();
  if (type_ == KV_NullVector) {
    int n = 0;
    if (!nullCount(u_.i, n)) return KivVariant();
    if (count == -1) count = n > start ? n - start : 0;
    return nullVector(count);
  }
  int size = vectorSize();
  if (count == -1) count = size > start ? size - start : 0;
  switch (type_) {
    case KV_String: return KivVariant(stringRef().mid(start, count));
    case KV_LVector: return KivVariant(bitSetRef().mid(start, count));
    case KV_SVector: return KivVariant(KivStringVector(sVectorRef().mid(start, count)));
    case KV_DateVector: return KivVariant(KivDateVector(dateVectorRef().mid(start, count)));
    case KV_Vector: return vectorRef().get() ? vectorRef()->mid(start, count) : KivVariant();
    case KV_Collection: return KivVariant(listMid(collectionRef(), start, count));
    case KV_IVector: return KivVariant(numericMid(iVectorRef(), start, count));
    case KV_RVector: return KivVariant(numericMid(rVectorRef(), start, count));
    default: return KivVariant();
  }
}

KivVariant KivVariant::indexAt(const KivVariant& index, bool* ok) const {
  if (ok) *ok = true;
  if (type_ == KV_Map) return lookUp(mapRef(), index.toString());
  if (type_ == KV_Collection && index.type_ == KV_String) {
    // Element i of the result: the entry under the key of map element i.
    const KivVariantVector& list = collectionRef();
    const KivString& key = index.stringRef();
    KivVariantVector out(list.size());
    for (int i = 0; i < list.size(); ++i) {
      const KivVariant& e = list[i];
      if (e.type_ == KV_Map && !e.mapRef().isNull()) out.r(i) = lookUp(e.mapRef(), key);
    }
    return KivVariant(out);
  }
  bool good = false;
  int64_t n = index.toInt(&good);
  if (n > INT_MAX) n = INT_MAX;
  if (good && n >= 1 && n <= vectorSize()) return elementAt(static_cast<int>(n - 1));
  if (ok) *ok = false;
  return KivVariant();
}

KivVariant KivVariant::vectorize(int vectorType, int n) const {
  if (n < 0) return KivVariant();
  switch (vectorType) {
    case KV_String: return KivVariant(KivString(n, static_cast<char>(toChar())));
    case KV_Collection: return KivVariant(KivVariantVector(n, *this));
    case KV_LVector: return KivVariant(KivBitSet(n, toBool() ? 1 : 0));
    case KV_SVector: return KivVariant(KivStringVector(n, toString()));
    case KV_IVector: return KivVariant(NumVector<int>(n, capInt(toInt())));
    case KV_RVector: return KivVariant(NumVector<double>(n, toReal()));
    case KV_NullVector: return nullVector(n);
    case KV_DateVector: {
      // Local time to seconds, then back as universal time.
      KivDate d(toDate().to_time_t());
      return KivVariant(KivDateVector(GVector<KivDate>(n, d)));
    }
    case KV_Vector: {
      KivAbstractVector* p = KivAbstractVector::create(n, type_);
      if (!p) return KivVariant();
      URefPointer<KivAbstractVector> held(p);
      held->setAll(*this);
      return KivVariant(held);
    }
    default: return KivVariant();
  }
}

KivVariant KivVariant::createDefaultVectorOf(int elementType, int n, bool initialise) {
  // The elements are always filled: a vector never exposes unset storage.
  (void)initialise;
  if (n < 0) n = 0;
  switch (vectorType(elementType)) {
    case KV_String: return KivVariant(KivString(n, '\0'));
    case KV_Collection: return KivVariant(KivVariantVector(n));
    case KV_LVector: return KivVariant(KivBitSet(n));
    case KV_SVector: return KivVariant(KivStringVector(n));
    case KV_IVector: return KivVariant(NumVector<int>(n, 0));
    case KV_RVector: return KivVariant(NumVector<double>(n, 0.0));
    case KV_DateVector: return KivVariant(KivDateVector(n));
    case KV_NullVector: return nullVector(n);
    default: {
      KivAbstractVector* p = KivAbstractVector::create(n, elementType);
      if (!p) return KivVariant();
      return KivVariant(URefPointer<KivAbstractVector>(p));
    }
  }
}

KivVariant KivVariant::convertToVectorOf(int type) const {
  int v = vectorType(type);
  if (v != KV_Vector) return convertTo(v);
  int n = vectorSize();
  KivAbstractVector* p = KivAbstractVector::create(n, type);
  if (!p) return KivVariant();
  URefPointer<KivAbstractVector> held(p);
  for (int i = 0; i < n; ++i) held->qSetAt(i, elementAt(i).convertTo(type));
  return KivVariant(held);
}
