// KivAbstractVector::create and the element conversions of the abstract
// vectors whose element types base knows; the vectors of the upper layers'
// types come from their registered foreign-type tables.
#include "base/values/kivabstractvector.h"

#include "base/io/kivimage.h"
#include "base/values/kivdate.h"
#include "base/values/kivforeign.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"

namespace kivabstractvector_h {

void toElement(const KivVariant& v, KivBitSet& out) { out = v.toBitVector(); }
void toElement(const KivVariant& v, KivStringVector& out) { v.copyTo(out); }
void toElement(const KivVariant& v, NumVector<int>& out) { out = v.toIVector(); }
void toElement(const KivVariant& v, NumVector<double>& out) { out = v.toRVector(); }
void toElement(const KivVariant& v, KivImage& out) { v.copyTo(out); }
void toElement(const KivVariant& v, KivDate& out) { v.copyTo(out); }

}  // namespace kivabstractvector_h

template class KivAbstractGVector<KivBitSet>;
template class KivAbstractGVector<KivStringVector>;
template class KivAbstractGVector<NumVector<int> >;
template class KivAbstractGVector<NumVector<double> >;
template class KivAbstractGVector<KivImage>;
template class KivAbstractGVector<KivDate>;

KivAbstractVector* KivAbstractVector::create(int n, int elementType) {
  switch (elementType) {
    case KV_LVector: return new KivAbstractGVector<KivBitSet>(elementType, n);
    case KV_SVector: return new KivAbstractGVector<KivStringVector>(elementType, n);
    case KV_IVector: return new KivAbstractGVector<NumVector<int> >(elementType, n);
    case KV_RVector: return new KivAbstractGVector<NumVector<double> >(elementType, n);
    case KV_Image: return new KivAbstractGVector<KivImage>(elementType, n);
    case KV_Date: return new KivAbstractGVector<KivDate>(elementType, n);
    case KV_Chemical:
    case KV_Reaction:
    case KV_Sequence:
    case KV_Molob: {
      const KivForeignType* t = KivForeignType::find(elementType);
      return t ? t->createVector(n) : nullptr;
    }
    default: return nullptr;
  }
}
