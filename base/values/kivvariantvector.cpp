// KivVariantVector and KivVariantMap beyond their templates: growth by
// index, element-type queries, deep counts, filtering lists of maps, and
// reading a map from an expression text.
#include "base/values/kivvariantvector.h"

#include "base/eval/kiveval.h"

const KivVariantVector KivVariantVector::null;

bool KivVariantVectorFilter::operator()(const KivVariant&) const { return false; }

namespace {

// Leaf values of one element: lists and maps descend, vectors count their
// elements, anything else is one value.
int countDeepOf(const KivVariant& v) {
  switch (v.type()) {
    case KV_Collection: return v.collectionRef().countDeep();
    case KV_Map: return v.mapRef().countDeep();
    case KV_String: return 1;
    default: return KivVariant::isVectorType(v.type()) ? v.vectorSize() : 1;
  }
}

}  // namespace

KivVariantVector::KivVariantVector(int n, const KivVariant& value) : GVector<KivVariant>(n) {
  KivVariant* p = refData();
  for (int i = 0; i < n; ++i) {
    p[i].destroy();
    p[i].copyToEmptyFrom(value);
  }
}

void KivVariantVector::resizeSetAt(int index, const KivVariant& value) {
  // Copied first: value may be an element of this list, and growth moves it.
  KivVariant v(value);
  if (index >= size()) resizeDataSafe(index + 1, KivVariant());
  r(index) = v;
}

KivVariantType KivVariantVector::elementType() const {
  return isEmpty() ? KV_Null : (*this)[0].type();
}

bool KivVariantVector::allType(int type) const {
  for (const KivVariant& v : *this)
    if (v.type() != type) return false;
  return true;
}

KivVariantType KivVariantVector::guessSimpleArrayType() const {
  if (isEmpty()) return KV_Collection;
  bool anyString = false, anyReal = false;
  for (const KivVariant& v : *this) {
    switch (v.type()) {
      case KV_String: anyString = true; break;
      case KV_Real: anyReal = true; break;
      case KV_Int:
      case KV_Logical: break;
      default: return KV_Collection;
    }
  }
  if (anyString) return KV_SVector;
  return anyReal ? KV_RVector : KV_IVector;
}

int KivVariantVector::countDeep() const {
  int n = 0;
  for (const KivVariant& v : *this) n += countDeepOf(v);
  return n;
}

KivVariantVector KivVariantVector::filter(const KivString& key,
                                          const KivVariantVectorFilter& predicate,
                                          bool invert) const {
  KivVariantVector out;
  for (const KivVariant& v : *this) {
    if (v.type() != KV_Map || v.mapRef().isNull()) continue;
    KivVariantMap::ConstIterator it = v.mapRef().find(key);
    if (it == v.mapRef().end()) continue;
    if (predicate(it.value()) != invert) out.append(v);
  }
  return out;
}

int KivVariantMap::countDeep() const {
  int n = 0;
  for (ConstIterator it = begin(); it != end(); ++it) n += countDeepOf(it.value());
  return n;
}

bool KivVariantMap::fromString(const KivString& text, KivString* error) {
  // JSON mode: "key": value objects and [ ] arrays, as toString writes them.
  KivEval eval;
  eval.flags |= KivEval::JsonFlag;
  if (!eval.setExpression(text.c_str())) {
    if (error) *error = eval.errorText;
    return false;
  }
  KivVariant value = eval.eval();
  if (value.type() != KV_Map) return false;
  *this = value.mapRef();
  return true;
}
