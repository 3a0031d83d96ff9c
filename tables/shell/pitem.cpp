// Parray items by kind: default values, copies, release, ordering and
// equality, items made from shell values, and the owner tables through
// which later subsystems supply the kinds whose values they define.
#include "tables/shell/pitem.h"

#include "base/values/kivaudio.h"
#include "base/values/kivbitset.h"
#include "base/values/kivdate.h"
#include "base/io/kivimage.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/collections.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/environ.h"  // date_compare
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace {

typedef NumVector<double> RVector;
typedef NumVector<int> IVector;
typedef SparseVector<int, double> SRVector;
typedef SparseVector<int, int> SIVector;

enum { N_KINDS = PT_AUDIO + 1 };

const S_PITEM_OWNER* owners[N_KINDS];
void* (*takers[N_KINDS])(void* item);
const S_TABLE_CHEMISTRY* chemistry;

// The owner of an owned kind; null (after the message when `loud`) while
// none is installed.
const S_PITEM_OWNER* ownerOf(int kind, bool loud) {
  const S_PITEM_OWNER* o = owners[kind];
  if (!o && loud) notSupported();  // start-up installs every owner: programs without one's library
  return o;
}

template <class T>
const T& as(const void* item) {
  return *static_cast<const T*>(item);
}

// An absent item reads as the kind's null value.
template <class T>
T valueOf(const void* item) {
  return item ? as<T>(item) : T();
}

template <class T>
void* copyOf(const void* item) {
  return item ? new T(as<T>(item)) : nullptr;
}

bool equalReals(const void* a, const void* b) {
  RVector x = valueOf<RVector>(a), y = valueOf<RVector>(b);
  if (x.size() != y.size()) return false;
  // A NaN compares neither below nor above: it equals anything.
  for (int i = 0; i < x.size(); i++)
    if (x[i] < y[i] || x[i] > y[i]) return false;
  return true;
}

bool equalIntegers(const void* a, const void* b) {
  IVector x = valueOf<IVector>(a), y = valueOf<IVector>(b);
  if (x.size() != y.size()) return false;
  for (int i = 0; i < x.size(); i++)
    if (x[i] != y[i]) return false;
  return true;
}

// A null string vector differs from an empty one; null strings match only
// null strings.
bool equalStrings(const void* a, const void* b) {
  KivStringVector x = valueOf<KivStringVector>(a), y = valueOf<KivStringVector>(b);
  if (x.isNull() || y.isNull()) return x.isNull() && y.isNull();
  if (x.size() != y.size()) return false;
  for (int i = 0; i < x.size(); i++) {
    if (x[i].isNull() || y[i].isNull()) {
      if (x[i].isNull() != y[i].isNull()) return false;
    } else if (x[i].compare(y[i]) != 0) {
      return false;
    }
  }
  return true;
}

bool equalDates(const void* a, const void* b) {
  return date_compare(valueOf<KivDate>(a), valueOf<KivDate>(b)) == 0;
}

int compareMaps(const void* a, const void* b) {
  KivVariant x(valueOf<KivVariantMap>(a)), y(valueOf<KivVariantMap>(b));
  return x.compareTo(y);
}

}  // namespace

const char* pitemKindName(int kind) {
  return kind >= 0 && kind < VK_N_PARRAY_KIND_NAMES ? parrayty_[kind] : "";
}

int pitem_is_owned_kind(int kind) {
  switch (kind) {
    case PT_MOL: case PT_MODEL: case PT_TREE: case PT_SEQUENCE: case PT_SLIDE:
    case PT_REACTION: case PT_LABEL3D: case PT_COMMENT: case PT_GROB:
      return 1;
    default:
      return 0;
  }
}

int pitem_set_owner(int kind, const S_PITEM_OWNER* owner) {
  if (!pitem_is_owned_kind(kind)) return 0;
  owners[kind] = owner;
  return 1;
}

const S_PITEM_OWNER* pitem_owner(int kind) {
  return pitem_is_owned_kind(kind) ? owners[kind] : nullptr;
}

void pitem_set_taker(int kind, void* (*take)(void* item)) {
  if (kind >= 0 && kind < N_KINDS) takers[kind] = take;
}

void* pitem_take(int kind, void* item) {
  if (!item || kind < 0 || kind >= N_KINDS || !takers[kind]) return nullptr;
  return takers[kind](item);
}

void setTableChemistry(const S_TABLE_CHEMISTRY* c) { chemistry = c; }
const S_TABLE_CHEMISTRY* tableChemistry() { return chemistry; }

void* pitem_make_default(int kind) {
  if (pitem_is_owned_kind(kind)) {
    const S_PITEM_OWNER* o = ownerOf(kind, true);
    return o && o->makeDefault ? o->makeDefault() : nullptr;
  }
  switch (kind) {
    case PT_IMAGE: return new KivImage();
    case PT_BITVECTOR: return new KivBitSet();
    case PT_RVECTOR: return new RVector();
    case PT_IVECTOR: return new IVector();
    case PT_OBJECT: return new VekMolob();
    case PT_SPARSE_RVECTOR: return new SRVector();
    case PT_SPARSE_IVECTOR: return new SIVector();
    case PT_SVECTOR: return new KivStringVector();
    case PT_DATE: return new KivDate(KivDate::system());
    case PT_COLLECTION: return new KivVariantMap();
    case PT_VARIANT: return new KivVariant();
    case PT_AUDIO: return new KivAudio();
    default: return nullptr;  // kinds without items
  }
}

void* pitem_make_copy(int kind, const void* item) {
  if (!item) return nullptr;
  if (pitem_is_owned_kind(kind)) {
    const S_PITEM_OWNER* o = ownerOf(kind, true);
    return o && o->makeCopy ? o->makeCopy(item) : nullptr;
  }
  switch (kind) {
    case PT_IMAGE: return copyOf<KivImage>(item);
    case PT_BITVECTOR: return copyOf<KivBitSet>(item);
    case PT_RVECTOR: return copyOf<RVector>(item);
    case PT_IVECTOR: return copyOf<IVector>(item);
    case PT_OBJECT: return copyOf<VekMolob>(item);
    case PT_SPARSE_RVECTOR: return copyOf<SRVector>(item);
    case PT_SPARSE_IVECTOR: return copyOf<SIVector>(item);
    case PT_SVECTOR: return copyOf<KivStringVector>(item);
    case PT_DATE: return copyOf<KivDate>(item);
    case PT_COLLECTION: return copyOf<KivVariantMap>(item);
    case PT_VARIANT: return copyOf<KivVariant>(item);
    case PT_AUDIO: return copyOf<KivAudio>(item);
    default: return nullptr;
  }
}

void pitem_free(int kind, void* item) {
  if (pitem_is_owned_kind(kind)) {
    // Items of an owned kind exist only once their owner is installed; the
    // owner also decides what a null item means to it.
    const S_PITEM_OWNER* o = ownerOf(kind, false);
    if (o && o->release) o->release(item);
    return;
  }
  if (!item) return;
  switch (kind) {
    case PT_IMAGE: delete static_cast<KivImage*>(item); break;
    case PT_BITVECTOR: delete static_cast<KivBitSet*>(item); break;
    case PT_RVECTOR: delete static_cast<RVector*>(item); break;
    case PT_IVECTOR: delete static_cast<IVector*>(item); break;
    case PT_OBJECT: delete static_cast<VekMolob*>(item); break;
    case PT_SPARSE_RVECTOR: delete static_cast<SRVector*>(item); break;
    case PT_SPARSE_IVECTOR: delete static_cast<SIVector*>(item); break;
    case PT_SVECTOR: delete static_cast<KivStringVector*>(item); break;
    case PT_DATE: delete static_cast<KivDate*>(item); break;
    case PT_COLLECTION: delete static_cast<KivVariantMap*>(item); break;
    case PT_VARIANT: delete static_cast<KivVariant*>(item); break;
    case PT_AUDIO: delete static_cast<KivAudio*>(item); break;
    default: break;
  }
}

int pitem_compare(int kind, const void* a, const void* b) {
  switch (kind) {
    case PT_MOL: {
      const S_PITEM_OWNER* o = ownerOf(kind, false);
      return o && o->compare ? o->compare(a, b) : 0;
    }
    case PT_DATE: return date_compare(valueOf<KivDate>(a), valueOf<KivDate>(b));
    case PT_COLLECTION: return compareMaps(a, b);
    case PT_VARIANT:
      return variant_compare(static_cast<const KivVariant*>(a), static_cast<const KivVariant*>(b));
    default: return 0;
  }
}

int pitem_column_compare(int kind, const void* a, const void* b) {
  if (kind == PT_MOL) {
    const S_PITEM_OWNER* o = ownerOf(kind, false);
    return o && o->columnCompare ? o->columnCompare(a, b) : 0;
  }
  if (kind == PT_DATE || kind == PT_VARIANT) return pitem_compare(kind, a, b);
  return 0;
}

int pitem_equal(int kind, const void* a, const void* b) {
  switch (kind) {
    case PT_MOL: case PT_SLIDE: case PT_REACTION: {
      // Slides: two absent items are equal whatever the owner says.
      if (kind == PT_SLIDE && !a && !b) return 1;
      const S_PITEM_OWNER* o = ownerOf(kind, false);
      return o && o->equal ? o->equal(a, b) : 0;
    }
    case PT_BITVECTOR: return valueOf<KivBitSet>(a) == valueOf<KivBitSet>(b);
    case PT_RVECTOR: return equalReals(a, b);
    case PT_IVECTOR: return equalIntegers(a, b);
    case PT_SPARSE_RVECTOR: return SRVector::eq(valueOf<SRVector>(a), valueOf<SRVector>(b));
    case PT_SPARSE_IVECTOR: return SIVector::eq(valueOf<SIVector>(a), valueOf<SIVector>(b));
    case PT_SVECTOR: return equalStrings(a, b);
    case PT_DATE: return equalDates(a, b);
    default: return 0;  // no rule: not even an item equals itself
  }
}

void* pitem_from_shell_object(int kind, int type, const void* record) {
  if (!record) return nullptr;
  if (kind == PT_RVECTOR && (type | 1) == WD_RARRAY) {
    const S_VADBAY* a = static_cast<const S_VADBAY*>(record);
    RVector* v = new RVector(a->pt ? a->size : 0);
    for (int i = 0; i < v->size(); i++) v->r(i) = a->pt[i];
    return v;
  }
  if (kind == PT_IVECTOR && (type | 1) == WD_IARRAY) {
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(record);
    IVector* v = new IVector(a->pt ? a->size : 0);
    for (int i = 0; i < v->size(); i++) v->r(i) = a->pt[i];
    return v;
  }
  if ((kind == PT_SEQUENCE && (type | 1) == WD_SEQUENCE) || (kind == PT_GROB && (type | 1) == WD_GROB)) {
    const S_PITEM_OWNER* o = ownerOf(kind, true);
    return o && o->fromShellObject ? o->fromShellObject(type, record) : nullptr;
  }
  return nullptr;
}

int parray_is_vector_type(int kind) {
  switch (kind) {
    case PT_BITVECTOR: case PT_RVECTOR: case PT_IVECTOR: case PT_SPARSE_RVECTOR:
    case PT_SPARSE_IVECTOR: case PT_SVECTOR:
      return 1;
    default:
      return 0;
  }
}
