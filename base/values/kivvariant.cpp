// The core of KivVariant: the type-name tables and lookups, construction,
// copy, destruction, empty values and the queries on type codes. Payload
// objects are placed into the 8 payload bytes; owned types of the upper
// layers are reached through the foreign-type registry.
#include "base/values/kivvariant.h"

#include <algorithm>  // for std::sort, std::lower_bound
#include <cstring>    // for memcpy, strcmp
#include <new>        // for placement new
#include <vector>     // for the sorted name tables

#include "base/values/kivabstractvector.h"
#include "base/values/kivbitset.h"
#include "base/values/kivdate.h"
#include "base/values/extreal.h"
#include "base/values/kivforeign.h"
#include "base/io/kivimage.h"
#include "base/values/kivpointer.h"
#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "base/values/umatrix.h"

// Every shared payload is a single-pointer value object held in the bytes.
static_assert(sizeof(KivString) <= 8, "KivString fits the payload");
static_assert(sizeof(KivVariantVector) <= 8, "KivVariantVector fits the payload");
static_assert(sizeof(KivVariantMap) <= 8, "KivVariantMap fits the payload");
static_assert(sizeof(KivBitSet) <= 8, "KivBitSet fits the payload");
static_assert(sizeof(KivStringVector) <= 8, "KivStringVector fits the payload");
static_assert(sizeof(NumVector<int>) <= 8, "NumVector<int> fits the payload");
static_assert(sizeof(NumVector<double>) <= 8, "NumVector<double> fits the payload");
static_assert(sizeof(SparseVector<int, int>) <= 8, "SparseVector<int, int> fits the payload");
static_assert(sizeof(SparseVector<int, double>) <= 8, "SparseVector<int, double> fits the payload");
static_assert(sizeof(UMatrix<int>) <= 8, "UMatrix<int> fits the payload");
static_assert(sizeof(UMatrix<double>) <= 8, "UMatrix<double> fits the payload");
static_assert(sizeof(URefPointer<KivAbstractVector>) <= 8, "URefPointer fits the payload");
static_assert(sizeof(KivDateVector) <= 8, "KivDateVector fits the payload");
static_assert(sizeof(KivDate) == 8, "the date record is 8 bytes, 7 of them stored");

namespace kivvariant_h {

// Bytes of a KivDate that a Date value stores: year, month, day, hour,
// minute, second; the spare byte stays 0 in the payload.
constexpr size_t DateBytes = 7;

template <class V>
void placeCopy(void* to, const void* from) {
  new (to) V(*static_cast<const V*>(from));
}

template <class V>
void placeValue(void* to, const V& value) {
  new (to) V(value);
}

template <class V>
void placeDestroy(void* at) {
  static_cast<V*>(at)->~V();
}

// Copies the shared value object of a shared type from one payload to
// another; the count of the shared payload rises by one.
void copyShared(int type, void* to, const void* from) {
  switch (type) {
    case KV_Collection: placeCopy<KivVariantVector>(to, from); break;
    case KV_LVector: placeCopy<KivBitSet>(to, from); break;
    case KV_SVector: placeCopy<KivStringVector>(to, from); break;
    case KV_IVector: placeCopy<NumVector<int> >(to, from); break;
    case KV_RVector: placeCopy<NumVector<double> >(to, from); break;
    case KV_SparseIVector: placeCopy<SparseVector<int, int> >(to, from); break;
    case KV_SparseRVector: placeCopy<SparseVector<int, double> >(to, from); break;
    case KV_IMatrix: placeCopy<UMatrix<int> >(to, from); break;
    case KV_RMatrix: placeCopy<UMatrix<double> >(to, from); break;
    case KV_Vector: placeCopy<URefPointer<KivAbstractVector> >(to, from); break;
    case KV_DateVector: placeCopy<KivDateVector>(to, from); break;
    case KV_Map: placeCopy<KivVariantMap>(to, from); break;
    default: break;
  }
}

// Drops the value object of a shared type (one reference of its payload).
void destroyShared(int type, void* at) {
  switch (type) {
    case KV_Collection: placeDestroy<KivVariantVector>(at); break;
    case KV_LVector: placeDestroy<KivBitSet>(at); break;
    case KV_SVector: placeDestroy<KivStringVector>(at); break;
    case KV_IVector: placeDestroy<NumVector<int> >(at); break;
    case KV_RVector: placeDestroy<NumVector<double> >(at); break;
    case KV_SparseIVector: placeDestroy<SparseVector<int, int> >(at); break;
    case KV_SparseRVector: placeDestroy<SparseVector<int, double> >(at); break;
    case KV_IMatrix: placeDestroy<UMatrix<int> >(at); break;
    case KV_RMatrix: placeDestroy<UMatrix<double> >(at); break;
    case KV_Vector: placeDestroy<URefPointer<KivAbstractVector> >(at); break;
    case KV_DateVector: placeDestroy<KivDateVector>(at); break;
    case KV_Map: placeDestroy<KivVariantMap>(at); break;
    default: break;
  }
}

// A heap copy of an owned payload object; null for a null source or a
// foreign type whose table is missing.
void* cloneOwned(int type, const void* p) {
  if (!p) return nullptr;
  switch (type) {
    case KV_Regexp: {
      const KivRegex* r = static_cast<const KivRegex*>(p);
      // Built from the pattern text and flags and compiled again: the
      // parsed tree of the source is never shared.
      return new KivRegex(r->pattern(), static_cast<int>(r->options()));
    }
    case KV_Image: return new KivImage(*static_cast<const KivImage*>(p));
    default: {
      const KivForeignType* t = KivForeignType::find(type);
      return t ? t->clone(p) : nullptr;
    }
  }
}

void destroyOwned(int type, void* p) {
  if (!p) return;
  switch (type) {
    case KV_Regexp: delete static_cast<KivRegex*>(p); break;
    case KV_Image: delete static_cast<KivImage*>(p); break;
    default: {
      // Without a table the object cannot be destroyed safely; it is left.
      const KivForeignType* t = KivForeignType::find(type);
      if (t) t->destroy(p);
      break;
    }
  }
}

// A name table sorted by name, with the codes beside the names.
struct SortedNames {
  std::vector<KivString> names;
  std::vector<int> codes;

  SortedNames(const char* const* table, bool lower) {
    std::vector<std::pair<KivString, int> > entries;
    for (int code = 0; code < KV_TypeCount; ++code) {
      KivString name(table[code]);
      entries.push_back(std::make_pair(lower ? name.asLower() : name, code));
    }
    std::sort(entries.begin(), entries.end(),
              [](const std::pair<KivString, int>& a, const std::pair<KivString, int>& b) {
                return a.first < b.first;
              });
    for (const auto& e : entries) {
      names.push_back(e.first);
      codes.push_back(e.second);
    }
  }

  int find(const KivString& name) const {
    auto it = std::lower_bound(names.begin(), names.end(), name);
    if (it == names.end() || !(*it == name)) return KV_Null;
    return codes[it - names.begin()];
  }
};

}  // namespace kivvariant_h

using namespace kivvariant_h;

const char* const KivVariant::typeNames[KV_TypeCount + 1] = {
    "Null",        "String",        "Int",           "Real",          "Collection",
    "LVector",     "Chemical",      "Reaction",      "Sequence",      "Regexp",
    "Logical",     "SVector",       "IVector",       "RVector",       "SparseIVector",
    "SparseRVector", "IMatrix",     "RMatrix",       "Enum",          "Variant",
    "Char",        "Vector",        "Type",          "Molob",         "Color",
    "NullVector",  "Image",         "XRVector",      "Date",          "DateVector",
    "Map",         nullptr};

const char* const KivVariant::typeFullNames[KV_TypeCount + 1] = {
    "Null",
    "String",
    "Integer",
    "Real",
    "Collection",
    "Logical Vector",
    "Chemical",
    "Reaction",
    "Sequence",
    "Regular Expression",
    "Logical",
    "String Vector",
    "Integer Vector",
    "Real Vector",
    "Sparse Integer Vector",
    "Sparse Real Vector",
    "Integer Matrix",
    "Real Matrix",
    "Enumeration",
    "Variant",
    "Character",
    "Vector",
    "Type",
    "Molecular Object",
    "Color",
    "Null Vector",
    "Image",
    "Extended Real Vector",
    "Date and Time",
    "Date and Time Vector",
    "String Map",
    nullptr};

// ---- construction ----

KivVariant::KivVariant(const KivString& s) : type_(KV_String), qualifier_(0) {
  placeValue(u_.bytes, s);
}

KivVariant::KivVariant(const char* s) : type_(KV_String), qualifier_(0) {
  placeValue(u_.bytes, KivString(s));
}

KivVariant::KivVariant(int64_t v) : type_(KV_Int), qualifier_(0) { u_.i = v; }

KivVariant::KivVariant(int v) : type_(KV_Int), qualifier_(0) { u_.i = v; }

KivVariant::KivVariant(double v) : type_(KV_Real), qualifier_(0) { u_.r = v; }

KivVariant::KivVariant(bool v) : type_(KV_Logical), qualifier_(0) { u_.i = v ? 1 : 0; }

KivVariant::KivVariant(const KivBitSet& v) : type_(KV_LVector), qualifier_(0) {
  placeValue(u_.bytes, v);
}

KivVariant::KivVariant(const KivStringVector& v) : type_(KV_SVector), qualifier_(0) {
  placeValue(u_.bytes, v);
}

KivVariant::KivVariant(const NumVector<int>& v) : type_(KV_IVector), qualifier_(0) {
  placeValue(u_.bytes, v);
}

KivVariant::KivVariant(const NumVector<double>& v) : type_(KV_RVector), qualifier_(0) {
  placeValue(u_.bytes, v);
}

KivVariant::KivVariant(const SparseVector<int, int>& v) : type_(KV_SparseIVector), qualifier_(0) {
  placeValue(u_.bytes, v);
}

KivVariant::KivVariant(const SparseVector<int, double>& v)
    : type_(KV_SparseRVector), qualifier_(0) {
  placeValue(u_.bytes, v);
}

KivVariant::KivVariant(const UMatrix<int>& v) : type_(KV_IMatrix), qualifier_(0) {
  placeValue(u_.bytes, v);
}

KivVariant::KivVariant(const UMatrix<double>& v) : type_(KV_RMatrix), qualifier_(0) {
  placeValue(u_.bytes, v);
}

KivVariant::KivVariant(const KivDateVector& v) : type_(KV_DateVector), qualifier_(0) {
  placeValue(u_.bytes, v);
}

KivVariant::KivVariant(const KivDate& v) : type_(KV_Date), qualifier_(0) {
  u_.i = 0;
  std::memcpy(u_.bytes, &v, DateBytes);
}

KivVariant::KivVariant(const KivVariantVector& v) : type_(KV_Collection), qualifier_(0) {
  placeValue(u_.bytes, v);
}

KivVariant::KivVariant(const KivVariantMap& v) : type_(KV_Map), qualifier_(0) {
  placeValue(u_.bytes, v);
}

KivVariant::KivVariant(const URefPointer<KivAbstractVector>& v) : type_(KV_Null), qualifier_(0) {
  u_.i = 0;
  if (!v.get()) return;
  placeValue(u_.bytes, v);
  type_ = KV_Vector;
}

KivVariant::KivVariant(const KivImage& v) : type_(KV_Image), qualifier_(0) {
  u_.p = new KivImage(v);
}

KivVariant::KivVariant(const KivRegex& v) : type_(KV_Regexp), qualifier_(0) {
  u_.p = cloneOwned(KV_Regexp, &v);
}

KivVariant KivVariant::inlineValue(KivVariantType type, int64_t v) {
  KivVariant out;
  switch (type) {
    case KV_Int:
    case KV_Logical:
    case KV_Enum:
    case KV_Char:
    case KV_Type:
    case KV_Color:
    case KV_NullVector:
      out.type_ = static_cast<unsigned char>(type);
      out.u_.i = v;
      break;
    case KV_Variant:
    case KV_XRVector:
      out.type_ = static_cast<unsigned char>(type);  // the type code alone
      break;
    default:
      // A payload type cannot take raw bytes; codes above 30 hold nothing.
      if (type > KV_Map && type <= 0xFF) out.type_ = static_cast<unsigned char>(type);
      break;
  }
  return out;
}

KivVariant KivVariant::createEmpty(int type) {
  switch (type) {
    case KV_String: return KivVariant(KivString());
    case KV_Int: return KivVariant(int64_t(0));
    case KV_Real: return KivVariant(0.0);
    case KV_Collection: return KivVariant(KivVariantVector());
    case KV_LVector: return KivVariant(KivBitSet());
    case KV_Logical: return KivVariant(false);
    case KV_SVector: return KivVariant(KivStringVector());
    case KV_IVector: return KivVariant(NumVector<int>());
    case KV_RVector: return KivVariant(NumVector<double>());
    case KV_SparseIVector: return KivVariant(SparseVector<int, int>());
    case KV_SparseRVector: return KivVariant(SparseVector<int, double>());
    case KV_DateVector: return KivVariant(KivDateVector());
    case KV_Map: return KivVariant(KivVariantMap());
    case KV_NullVector: return inlineValue(KV_NullVector, -1);
    case KV_Date: return KivVariant(KivDate());
    case KV_Image: return KivVariant(KivImage());
    case KV_Regexp: {
      KivVariant out;
      out.setOwned_h(KV_Regexp, new KivRegex());
      return out;
    }
    case KV_Chemical:
    case KV_Reaction:
    case KV_Sequence:
    case KV_Molob: {
      // The empty value of a foreign type comes from its table; without one
      // the type cannot be held and the result is Null.
      KivVariant out;
      const KivForeignType* t = KivForeignType::find(type);
      if (t) out.setOwned_h(static_cast<KivVariantType>(type), t->createEmpty());
      return out;
    }
    default: return KivVariant();
  }
}

KivVariant KivVariant::createEmptyND(int type) {
  if (type != KV_Real) return createEmpty(type);
  KivVariant out(0.0);
  out.qualifier_ = DBSPEC_ND;
  return out;
}

// ---- copy and destruction ----

void KivVariant::copyToEmptyFrom(const KivVariant& o) {
  type_ = o.type_;
  switch (o.type_) {
    case KV_Null:
      u_.i = 0;
      qualifier_ = o.qualifier_;
      break;
    case KV_String:
      placeCopy<KivString>(u_.bytes, o.u_.bytes);
      qualifier_ = o.qualifier_;
      break;
    case KV_Real:
      u_.r = o.u_.r;
      qualifier_ = o.qualifier_;
      break;
    case KV_Int:
    case KV_Logical:
    case KV_Enum:
    case KV_Char:
    case KV_Type:
    case KV_Color:
    case KV_NullVector:
    case KV_Date:  // the spare eighth byte is 0 in every Date payload
      u_.i = o.u_.i;
      break;
    case KV_Chemical:
    case KV_Reaction:
    case KV_Sequence:
    case KV_Regexp:
    case KV_Molob:
    case KV_Image:
      u_.p = cloneOwned(o.type_, o.u_.p);
      break;
    default:
      if (isSharedType(o.type_))
        copyShared(o.type_, u_.bytes, o.u_.bytes);
      else
        u_.i = 0;  // Variant, XRVector and codes above 30 hold nothing
      break;
  }
}

void KivVariant::destroy() {
  switch (type_) {
    case KV_Null:
    case KV_Int:
    case KV_Real:
    case KV_Logical:
      u_.i = 0;  // the common scalars hold nothing
      return;
    default: break;
  }
  if (type_ == KV_String) {
    placeDestroy<KivString>(u_.bytes);
  } else if (isOwnedType(type_)) {
    destroyOwned(type_, u_.p);
  } else if (isSharedType(type_)) {
    destroyShared(type_, u_.bytes);
  }
  // A zero payload is a null value object of every shared type, so a
  // second destroy releases nothing.
  u_.i = 0;
}

KivVariant& KivVariant::operator=(const KivVariant& o) {
  if (this == &o) return *this;
  // The old payload is released only after the copy, so that o may live
  // inside it (an element of this value's own list or map).
  KivVariant old;
  old.u_ = u_;
  old.type_ = type_;
  u_.i = 0;
  type_ = KV_Null;
  copyToEmptyFrom(o);
  return *this;
}

KivVariant& KivVariant::qVector() {
  if (type_ != KV_Vector) return *this;
  URefPointer<KivAbstractVector>& v = vectorRef();
  if (v.get() && v->refCount > 1) v = v->makeCopy();
  return *this;
}

// ---- queries ----

KivDate KivVariant::dateValue() const {
  KivDate d;
  std::memcpy(static_cast<void*>(&d), u_.bytes, DateBytes);
  return d;
}

int KivVariant::vectorSize() const {
  switch (type_) {
    case KV_String: return stringRef().length();
    case KV_Collection: return collectionRef().size();
    case KV_LVector: return bitSetRef().size();
    case KV_SVector: return sVectorRef().size();
    case KV_IVector: return iVectorRef().size();
    case KV_RVector: return rVectorRef().size();
    case KV_DateVector: return dateVectorRef().size();
    case KV_Vector: return vectorRef().get() ? vectorRef()->size() : 0;
    case KV_NullVector: return u_.i == -1 ? 0 : static_cast<int>(u_.i);
    default: return 0;
  }
}

bool KivVariant::defined() const {
  switch (type_) {
    case KV_Null: return false;
    case KV_String: return stringRef().length() != 0;
    case KV_Real: return qualifier_ != DBSPEC_ND;
    case KV_Chemical:
    case KV_Sequence: {
      const KivForeignType* t = KivForeignType::find(type_);
      return t && u_.p && t->defined(u_.p);
    }
    case KV_Image: return u_.p && imagePtr()->type != ImageTypeUnknown;
    case KV_Date: return dateValue().to_time_t() != KivDate().to_time_t();
    default: return true;
  }
}

KivVariantType KivVariant::elementType() const {
  switch (type_) {
    case KV_String: return KV_Char;
    case KV_Collection: return KV_Variant;
    case KV_LVector: return KV_Logical;
    case KV_SVector: return KV_String;
    case KV_IVector: return KV_Int;
    case KV_RVector: return KV_Real;
    case KV_DateVector: return KV_Date;
    case KV_Vector:
      return vectorRef().get() ? static_cast<KivVariantType>(vectorRef()->elementType) : KV_Null;
    default: return KV_Null;
  }
}

bool KivVariant::isVectorType(int type) {
  switch (type) {
    case KV_String:
    case KV_Collection:
    case KV_LVector:
    case KV_SVector:
    case KV_IVector:
    case KV_RVector:
    case KV_Vector:
    case KV_NullVector:
    case KV_DateVector: return true;
    default: return false;
  }
}

KivVariantType KivVariant::vectorType(int type) {
  switch (type) {
    case KV_Null: return KV_NullVector;
    case KV_String: return KV_SVector;
    case KV_Int: return KV_IVector;
    case KV_Real: return KV_RVector;
    case KV_Logical: return KV_LVector;
    case KV_Variant: return KV_Collection;
    case KV_Char: return KV_String;
    case KV_Date: return KV_DateVector;
    default: return KV_Vector;
  }
}

bool KivVariant::isOwnedType(int type) {
  switch (type) {
    case KV_Chemical:
    case KV_Reaction:
    case KV_Sequence:
    case KV_Regexp:
    case KV_Molob:
    case KV_Image: return true;
    default: return false;
  }
}

bool KivVariant::isSharedType(int type) {
  switch (type) {
    case KV_Collection:
    case KV_LVector:
    case KV_SVector:
    case KV_IVector:
    case KV_RVector:
    case KV_SparseIVector:
    case KV_SparseRVector:
    case KV_IMatrix:
    case KV_RMatrix:
    case KV_Vector:
    case KV_DateVector:
    case KV_Map: return true;
    default: return false;
  }
}

KivString KivVariant::typeName(int type) {
  if (type < 0 || type > KV_TypeCount) return KivString();
  return KivString(typeNames[type]);
}

KivString KivVariant::typeFullName(int type) {
  if (type < 0 || type > KV_TypeCount) return KivString();
  return KivString(typeFullNames[type]);
}

KivVariantType KivVariant::typeFromName(const KivString& name) {
  static const SortedNames sorted(typeNames, true);
  return static_cast<KivVariantType>(sorted.find(name.asLower()));
}

KivVariantType KivVariant::typeFromFullName(const KivString& name) {
  static const SortedNames sorted(typeFullNames, false);
  return static_cast<KivVariantType>(sorted.find(name));
}

KivVariantType KivVariant::guessColumnType(int column, int cell) {
  KivVariantType col = static_cast<KivVariantType>(column);
  switch (cell) {
    case KV_Null: return col;
    case KV_String: return KV_String;
    case KV_Int:
      if (column == KV_Null || column == KV_Int) return KV_Int;
      if (column == KV_String || column == KV_Real) return col;
      return KV_String;
    case KV_Real:
      if (column == KV_Null || column == KV_Int || column == KV_Real) return KV_Real;
      return KV_String;
    default: return column == cell ? col : KV_String;
  }
}
