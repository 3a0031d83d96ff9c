// Collections (parrays holding one KivVariantMap) and variant arrays
// (parrays of KivVariant items): index reading and assignment, deletion,
// joining, word-to-variant conversion and the system collection
// HTTP.cookies.
#include "engine/shell/interp/collections.h"

#include <cmath>    // for trunc
#include <cstdlib>  // for free
#include <cstring>  // for memmove, memcpy, strchr
#include <string>   // for the index text of a message

#include "base/values/kivabstractvector.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/parray.h"
#include "tables/shell/shellarrays.h"
#include "tables/shell/tablevariant.h"

namespace {

// Operator codes of the words "]" and ":".
enum { OP_DELETE = -1 };  // beside the assignment codes of vkwords.h

bool isClose(const S_CMWD* w) { return isArith(w, AR_BRACKET_CLOSE); }

const char* wordString(const S_CMWD* w) {
  const S_VAST* s = static_cast<const S_VAST*>(w->value);
  return s ? s->vu : nullptr;
}

// The map of a collection with its one item, or null.
KivVariantMap* mapOf(const S_VAPTAY* p) {
  if (!p || p->itemKind != PT_COLLECTION || p->size != 1 || !p->pt) return nullptr;
  return static_cast<KivVariantMap*>(p->pt[0]);
}

// The parray of a parray word, or null.
S_VAPTAY* parrayOf(const S_CMWD* w) {
  if (!w || (w->type != WD_PARRAYCONST && w->type != WD_PARRAY)) return nullptr;
  return static_cast<S_VAPTAY*>(w->value);
}

int outOfRange(int index, int size) {
  return wrer("index %d is out of range [1-%d]", index, size);
}
int unsupportedIndex() { return wrer("unsupported index type"); }
int expectedClose() { return wrer("']' is expected"); }

// Keys of a string array as texts (null entries skipped).
KivStringVector keysOf(const S_VASTAY* keys) {
  KivStringVector out;
  for (int i = 0; keys && keys->pt && i < keys->size; i++)
    if (keys->pt[i]) out.append(KivString(keys->pt[i]));
  return out;
}

KivVariant itemAt(const S_VAPTAY* p, int i) {
  const KivVariant* v = static_cast<const KivVariant*>(p->pt[i]);
  return v ? *v : KivVariant();
}

// The value of a record of word type `type` (either code) as a variant: a
// collection as its map, a string without text as Null, every other value
// as item2variant gives it.
KivVariant record2variant(int type, const void* value) {
  if (!value) return KivVariant();
  int constant = type & ~1;
  const S_VAANY* record = static_cast<const S_VAANY*>(value);
  if (constant == WD_STRCONST && !static_cast<const S_VAST*>(value)->vu) return KivVariant();
  if (constant == WD_PARRAYCONST) {
    const S_VAPTAY* p = static_cast<const S_VAPTAY*>(value);
    if (p->itemKind == PT_COLLECTION) return mapOf(p) ? KivVariant(*mapOf(p)) : KivVariant();
  }
  return item2variant(constant, record);
}

// Word type of a variant's value; -1 when no word type holds it.
int variantWordType(const KivVariant& v) {
  switch (v.type()) {
    case KV_Null:
    case KV_String: return WD_STRCONST;
    case KV_Int: return WD_INTCONST;
    case KV_Real: return WD_REALCONST;
    case KV_Logical: return WD_LOGCONST;
    case KV_IVector: return WD_IARRAYCONST;
    case KV_RVector: return WD_RARRAYCONST;
    case KV_SVector: return WD_SARRAYCONST;
    case KV_Map:
    case KV_Collection:
    case KV_Vector: return WD_PARRAYCONST;
    default: return -1;
  }
}

// Target variant type of a word type (either code) and parray kind: the
// whole-value mapping, a collection as a Map; -1 for none.
int wordVariantType(int type, int itemKind) {
  if ((type & ~1) == WD_PARRAYCONST && itemKind == PT_COLLECTION) return KV_Map;
  int v = itemVariantType(type & ~1, itemKind);
  return v == KV_Null ? -1 : v;
}

// A temporary record of word type `type` (a parray of kind itemKind)
// holding v, its items converted to the kind; a Null value as a string
// record with a null text. Null after an error.
void* variant2record(const KivVariant& v, int type, int itemKind) {
  if (type == WD_STRCONST && v.isNull()) return mkbfst(-1);
  S_VAANY* r = static_cast<S_VAANY*>(mkbfva(type, itemKind));
  if (!r || !copyVariant2Item(v, type, r, true)) return nullptr;
  return r;
}

// The result of an index expression built from its final value.
void* indexResult(const KivVariant& v, int* type) {
  int t = variantWordType(v);
  if (t < 0) {
    unsupportedIndex();
    return nullptr;
  }
  void* r = variant2record(v, t, v.type() == KV_Map ? PT_COLLECTION : PT_VARIANT);
  if (!r) {
    wrer("unsupported element type %d", t);
    return nullptr;
  }
  if (type) *type = t;
  return r;
}

// A new Collection with, for each element, the value under key (or the
// map's subset by keys) when the element is a Map, else Null.
KivVariant lookupEach(const KivVariantVector& items, const KivString* key, const S_VASTAY* keys) {
  KivVariantVector out(items.size());
  for (int i = 0; i < items.size(); i++) {
    const KivVariant& e = items[i];
    if (e.type() != KV_Map) continue;
    if (keys) {
      out.r(i) = KivVariant(mapSubset(e.mapRef(), keys));
    } else {
      KivVariantMap::ConstIterator it = e.mapRef().find(*key);
      if (it != e.mapRef().end()) out.r(i) = it.value();
    }
  }
  return KivVariant(out);
}

KivVariantVector baseItems(const S_VAPTAY* p) {
  KivVariantVector v(p->size);
  for (int i = 0; i < p->size; i++) v.r(i) = itemAt(p, i);
  return v;
}

// Removes item i (0-based) of a variant array, freeing it.
void removeItem(S_VAPTAY* p, int i) {
  pitem_free(PT_VARIANT, p->pt[i]);
  memmove(p->pt + i, p->pt + i + 1, static_cast<size_t>(p->size - i - 1) * sizeof(void*));
  p->pt[--p->size] = nullptr;
}

}  // namespace

// ---- system collection

int initCollections() {
  int index = -1;
  if (!nwshva("HTTP.cookies", WD_PARRAY, &index)) return 0;
  // The settings table HTTP is assembled again with cookies as its one
  // column and the other HTTP settings as headers.
  int table = vkfntb("HTTP.cookies");
  if (table >= 0 && sh->vatb) {
    static const char* const kColumns[] = {"cookies"};
    S_VATB* t = &sh->vatb[table];
    if (!mkTable(t, 1, kColumns, t->flags)) return 0;
  }
  S_VAPTAY* p = &sh->vaptay[index];
  free(p->pt);
  p->pt = NNEW0(void*, 1);
  if (!p->pt) return 0;
  p->pt[0] = new KivVariantMap();
  p->size = 1;
  p->itemKind = PT_COLLECTION;
  p->ptFlags = PT_SYSTEM_COLLECTION;
  sh->httpCookiesIndex = index;
  sh->nSysParrays = sh->nParrays;
  return 1;
}

int collectionNof(const S_VAPTAY* p) {
  const KivVariantMap* m = mapOf(p);
  return m ? m->count() : 0;
}

// ---- conversions

KivVariant wd2variant(const S_CMWD* word) {
  if (!word) return KivVariant();
  switch (word->type) {
    case WD_INTCONST:
    case WD_INTEGER: return KivVariant(static_cast<int64_t>(word->code));
    case WD_REALCONST:
    case WD_REAL: {
      KivVariant v(word->real);
      v.setQualifier(word->notDetermined);
      return v;
    }
    case WD_LOGCONST:
    case WD_LOGICAL: return KivVariant(word->code != 0);
    case WD_PARRAYCONST:
    case WD_PARRAY: {
      const S_VAPTAY* p = parrayOf(word);
      if (p && p->size == 1 && p->itemKind != PT_COLLECTION && p->itemKind != PT_VARIANT)
        return KivVariant();  // heavy items need their own registered conversion
      return record2variant(word->type, p);
    }
  }
  return record2variant(word->type, word->value);
}

int convertValueTo(S_CMWD* word, int type, int itemKind) {
  KivVariant v = wd2variant(word);
  if (v.isNull()) return 0;
  int target = wordVariantType(type, itemKind);
  if (target < 0) return 0;
  bool ok = true;
  KivVariant c = v.convertTo(target, &ok);
  if (!ok || (c.isNull() && target != KV_Null)) return 0;
  int constType = type & 1 ? type - 1 : type;
  switch (constType) {
    case WD_REALCONST:
      word->real = c.toReal();
      word->code = static_cast<long>(std::trunc(word->real));
      word->notDetermined = c.qualifier();
      break;
    case WD_INTCONST:
      word->code = static_cast<long>(c.toInt());
      word->real = static_cast<double>(word->code);
      break;
    case WD_LOGCONST:
      word->code = c.toBool() ? 1 : 0;
      word->real = static_cast<double>(word->code);
      break;
    default: {
      void* r = variant2record(c, constType, itemKind);
      if (!r) return 0;
      word->value = r;
      if (constType == WD_PARRAYCONST) word->code = itemKind;
      break;
    }
  }
  word->type = constType;
  return 1;
}

int variant_compare(const KivVariant* a, const KivVariant* b) {
  KivVariant x = a ? *a : KivVariant();
  KivVariant y = b ? *b : KivVariant();
  return x.compareTo(y);
}

int variantMatch(const KivVariant* v, const S_CMWD* word) {
  if (!v) return 0;
  return v->matches(wd2variant(word)) ? 1 : 0;
}

KivVariantMap mapSubset(const KivVariantMap& map, const S_VASTAY* keys) {
  KivVariantMap out;
  KivStringVector list = keysOf(keys);
  for (int i = 0; i < list.size(); i++) {
    KivVariantMap::ConstIterator it = map.find(list[i]);
    if (it != map.end()) out[list[i]] = it.value();
  }
  return out;
}

// ---- joining

S_VAPTAY* collectionContact(S_VAPTAY* a, const S_VAPTAY* b) {
  KivVariantMap* ma = mapOf(a);
  const KivVariantMap* mb = mapOf(b);
  if (!ma || !mb) return nullptr;
  KivVariantMap source(*mb);  // shared copy: a and b may be the same map
  for (KivVariantMap::ConstIterator it = source.begin(); it != source.end(); ++it)
    (*ma)[it.key()] = it.value();
  return a;
}

S_VAPTAY* arrayContact(S_VAPTAY* p, const S_CMWD* word) {
  if (!p) return nullptr;
  if (p->itemKind == PT_COLLECTION) {
    const S_VAPTAY* q = parrayOf(word);
    if (!mapOf(p) || !mapOf(q)) return nullptr;
    void** items = static_cast<void**>(vkNNew(sizeof(void*), 2, "void*", "../vek_env", __LINE__));
    if (!items) return nullptr;
    items[0] = new KivVariant(*mapOf(p));
    items[1] = new KivVariant(*mapOf(q));
    freeParray(p);
    p->pt = items;
    p->itemKind = PT_VARIANT;
    p->size = 2;
    return p;
  }
  if (p->itemKind != PT_VARIANT) return nullptr;
  const S_VAPTAY* q = parrayOf(word);
  bool appendAll = q && q->itemKind == PT_VARIANT;
  KivVariantVector add;
  if (appendAll) add = baseItems(q);  // copied first: q may be p
  else add.append(wd2variant(word));
  if (add.size() == 0) return p;
  long long n = static_cast<long long>(p->size) + add.size();
  if (n > 0x7fffffff) n = -1;  // fails the allocation below
  if (!NRENEW(p->pt, void*, n)) return nullptr;
  for (int i = 0; i < add.size(); i++) p->pt[p->size++] = new KivVariant(add[i]);
  return p;
}

// ---- index reading

void* collectionIndex(S_VAPTAY* p, S_CMWD* first, int* type, S_CMWD** close) {
  KivVariantMap* baseMap = mapOf(p);
  bool arrayBase = p && p->itemKind == PT_VARIANT;
  if (!baseMap && !arrayBase) return nullptr;
  bool atBase = true;
  KivVariant cur;
  S_CMWD* w = first;
  while (true) {
    if (!w) {
      expectedClose();
      return nullptr;
    }
    if (isClose(w)) break;
    if (w->type == WD_INTCONST) {
      int i = static_cast<int>(w->code);
      bool onArray = atBase ? arrayBase : cur.type() == KV_Collection;
      if (isArith(w->next, AR_COLON)) {
        if (atBase && baseMap) return nullptr;
        if (!onArray) {
          unsupportedIndex();
          return nullptr;
        }
        int size = atBase ? p->size : cur.vectorSize();
        w = w->next;
        int j = size;
        if (w->next && w->next->type == WD_INTCONST) {
          w = w->next;
          j = static_cast<int>(w->code);
        }
        if (i < 1 || i > size) return outOfRange(i, size), nullptr;
        if (j < 1 || j > size) return outOfRange(j, size), nullptr;
        KivVariantVector all = atBase ? baseItems(p) : cur.collectionRef();
        KivVariantVector part;
        for (int k = i; k <= j; k++) part.append(all[k - 1]);
        cur = KivVariant(part);
      } else {
        if (atBase && baseMap) return nullptr;
        if (!onArray && cur.type() != KV_Vector) {
          unsupportedIndex();
          return nullptr;
        }
        int size = atBase ? p->size : cur.vectorSize();
        if (i < 1 || i > size) return outOfRange(i, size), nullptr;
        cur = atBase ? itemAt(p, i - 1) : cur.elementAt(i - 1);
      }
      atBase = false;
    } else if (w->type == WD_STRCONST || w->type == WD_SARRAYCONST) {
      const S_VASTAY* keys = w->type == WD_SARRAYCONST ? static_cast<const S_VASTAY*>(w->value) : nullptr;
      const char* text = keys ? nullptr : wordString(w);
      KivString key(text ? text : "");
      // A value that is neither a Map nor a Collection gives way to the base.
      if (!atBase && cur.type() != KV_Map && cur.type() != KV_Collection) atBase = true;
      if (atBase ? baseMap != nullptr : cur.type() == KV_Map) {
        const KivVariantMap& m = atBase ? *baseMap : cur.mapRef();
        if (keys) {
          cur = KivVariant(mapSubset(m, keys));
        } else {
          KivVariantMap::ConstIterator it = m.find(key);
          cur = it != m.end() ? it.value() : KivVariant();
        }
      } else {
        KivVariantVector items = atBase ? baseItems(p) : cur.collectionRef();
        cur = lookupEach(items, &key, keys);
      }
      atBase = false;
    } else {
      unsupportedIndex();
      return nullptr;
    }
    w = w->next;
  }
  if (close) *close = w;
  if (atBase) {
    // "p[]": the whole value.
    cur = baseMap ? KivVariant(*baseMap) : KivVariant(baseItems(p));
  }
  return indexResult(cur, type);
}

// ---- element assignment and deletion

namespace {

bool isLast(const S_CMWD* w) { return !w->next || isClose(w->next); }

const char* opText(int op) {
  return op >= 0 && op < VK_N_ARITHMS && arithms_[op] ? arithms_[op] : "?";
}

// Integer and real vector element i (0-based) changed by op with value;
// 1 done, 0 failed.
template <class T>
int numericElement(NumVector<T>& vector, int i, int op, const KivVariant& value, bool integral) {
  bool ok = true;
  T x = integral ? static_cast<T>(value.toInt(&ok)) : static_cast<T>(value.toReal(&ok));
  if (!ok) return 0;
  T& e = vector.r(i);
  switch (op) {
    case OP_SET: e = x; break;
    case OP_ADD: e += x; break;
    case OP_SUB: e -= x; break;
    case OP_MUL: e *= x; break;
    case OP_DIV:
      // An integer division by 0 leaves the element unchanged.
      if (!(integral && x == 0)) e /= x;
      break;
    default: return wrer("unsupported assign operation");
  }
  return 1;
}

// An index into an SVector, IVector or RVector element; the work is done
// here. 1, or 0 after failure.
int vectorElement(KivVariant* e, const S_CMWD* w, int op, const S_CMWD* value) {
  int i = static_cast<int>(w->code);
  int size = e->vectorSize();
  if (i < 1 || i > size) return outOfRange(i, size);
  bool last = isLast(w);
  if (op == OP_DELETE) {
    if (!last) return wrer("%s", "unsupported index type for deletion");
    switch (e->type()) {
      case KV_SVector: e->sVectorRef().remove(i - 1); break;
      case KV_IVector: e->iVectorRef().remove(i - 1); break;
      default: e->rVectorRef().remove(i - 1); break;
    }
    return 1;
  }
  if (!last) return 0;
  KivVariant v = wd2variant(value);
  if (e->type() == KV_SVector) {
    KivString& s = e->sVectorRef().r(i - 1);
    if (op == OP_SET) s = v.toString();
    else if (op == OP_ADD) s += v.toString();
    else return wrer("unsupported assign operation");
    return 1;
  }
  if (e->type() == KV_IVector) return numericElement(e->iVectorRef(), i - 1, op, v, true);
  return numericElement(e->rVectorRef(), i - 1, op, v, false);
}

// An index into an abstract Vector element.
int abstractElement(KivVariant* e, const S_CMWD* w, int op, const S_CMWD* value) {
  int i = static_cast<int>(w->code);
  int size = e->vectorSize();
  if (i < 1 || i > size) return outOfRange(i, size);
  bool last = isLast(w);
  if (op == OP_DELETE) {
    if (!last) return wrer("%s", "unsupported index type for deletion");
    e->vectorRef()->unlink();
    e->vectorRef()->remove(i - 1, 1);
    return 1;
  }
  if (!last) return 0;
  if (op == OP_SET) return e->setElementAt(i - 1, wd2variant(value)) ? 1 : 0;
  if (op == OP_APPEND) return e->appendElement(wd2variant(value)) ? 1 : 0;
  return wrer("operation %s is not supported for that index expression", opText(op));
}

// A string array index: deletes or copies the listed keys. 1 or 0.
int keyListStep(KivVariantMap* map, const S_CMWD* w, int op, const S_CMWD* value) {
  KivStringVector keys = keysOf(static_cast<const S_VASTAY*>(w->value));
  bool last = isLast(w);
  if (op == OP_DELETE) {
    if (!last) return wrer("%s", "unsupported index type for deletion");
    for (int i = 0; i < keys.size(); i++) map->erase(keys[i]);
    return 1;
  }
  const KivVariantMap* source = mapOf(parrayOf(value));
  if (!last || !source) return wrer("unsupported index type$");
  KivVariantMap from(*source);  // shared copy: the source may be this map
  for (int i = 0; i < keys.size(); i++) {
    KivVariantMap::ConstIterator it = from.find(keys[i]);
    if (it != from.end()) (*map)[keys[i]] = it.value();
  }
  return 1;
}

// The final change of the element reached. 1 or 0.
int changeElement(KivVariant* e, int op, const S_CMWD* value) {
  KivVariant v = wd2variant(value);
  switch (op) {
    case OP_SET: *e = v; break;
    case OP_ADD: *e += v; break;
    case OP_SUB: *e -= v; break;
    case OP_MUL: *e *= v; break;
    case OP_DIV: *e /= v; break;
    case OP_APPEND: return e->appendElement(v) ? 1 : 0;
    default: return unsupportedIndex();
  }
  return 1;
}

}  // namespace

int collectionAssign(int op, S_VAPTAY* p, S_CMWD* first, S_CMWD* value) {
  KivVariantMap* baseMap = mapOf(p);
  if (!baseMap && !(p && p->itemKind == PT_VARIANT)) return 0;
  if (isbfcm(p))
    return wrer("cannot assign to constant or to constant index expression.\n\tHint: use "
                "col['name','profile'] instead of col['name']['profile']");
  KivVariant* e = nullptr;  // the element reached
  bool done = false;
  S_CMWD* w = first;
  while (true) {
    if (!w) return expectedClose();
    if (isClose(w)) break;
    if (done) return 0;  // index words after a vector element's assignment
    bool last = isLast(w);
    if (w->type == WD_INTCONST) {
      int i = static_cast<int>(w->code);
      if (!e) {
        if (baseMap || i < 1) return 0;
        if (i > p->size) return outOfRange(i, p->size);
        if (op == OP_DELETE && last) {
          removeItem(p, i - 1);
          done = true;
        } else {
          if (!p->pt[i - 1]) p->pt[i - 1] = new KivVariant();
          e = static_cast<KivVariant*>(p->pt[i - 1]);
        }
      } else if (e->type() == KV_Collection) {
        if (i < 1) return 0;
        KivVariantVector& c = e->collectionRef();
        if (op == OP_DELETE && last) {
          if (i <= c.size()) c.remove(i - 1);
          done = true;
        } else {
          if (i > c.size()) c.resizeSetAt(i - 1, KivVariant());
          e = &c.r(i - 1);
        }
      } else if (e->type() == KV_SVector || e->type() == KV_IVector || e->type() == KV_RVector) {
        if (!vectorElement(e, w, op, value)) return 0;
        done = true;
      } else if (e->type() == KV_Vector) {
        if (!abstractElement(e, w, op, value)) return 0;
        done = true;
      } else {
        return 0;
      }
    } else if (w->type == WD_STRCONST || w->type == WD_SARRAYCONST) {
      KivVariantMap* map = e ? (e->type() == KV_Map ? &e->mapRef() : nullptr) : baseMap;
      if (!map) return 0;
      if (w->type == WD_SARRAYCONST) {
        if (!keyListStep(map, w, op, value)) return 0;
        done = true;
      } else {
        const char* text = wordString(w);
        KivString key(text ? text : "");
        if (op == OP_DELETE && last) {
          map->erase(key);
          done = true;
        } else {
          e = &(*map)[key];
        }
      }
    } else {
      return unsupportedIndex();
    }
    w = w->next;
  }
  if (op == OP_DELETE) {
    p->pendingIndex = nullptr;
  } else if (!done) {
    if (!e) return unsupportedIndex();
    if (!changeElement(e, op, value)) return 0;
  }
  p->ptFlags |= PT_ELEMENT_CHANGED;
  return 1;
}

int dtCollectionIndex(S_VAPTAY* p) {
  if (!p || !p->pendingIndex) return 0;
  return collectionAssign(OP_DELETE, p, p->pendingIndex, nullptr);
}

int deleteCollectionIndex(S_VAPTAY* p, const char* key, const S_VASTAY* keys) {
  if (isbfcm(p)) return wrer("cannot delete from constant array");
  KivVariantMap* map = mapOf(p);
  if (!map) return 1;
  if (key) {
    map->erase(KivString(key));
  } else if (keys) {
    KivStringVector list = keysOf(keys);
    for (int i = 0; i < list.size(); i++) map->erase(list[i]);
  }
  return 1;
}

namespace {

// The index text of the table-column message: the indices joined by ",".
KivString indexText(int index, const S_VAIIAY* indices) {
  if (!indices) return KivString(std::to_string(index).c_str());
  std::string s;
  for (int i = 0; indices->pt && i < indices->size; i++) {
    if (i) s += ",";
    s += std::to_string(indices->pt[i]);
  }
  return KivString(s.c_str());
}

}  // namespace

int deleteArrayIndex(int type, void* array, int index, const S_VAIIAY* indices) {
  if (!array) return 0;
  const char* name = static_cast<const S_VAANY*>(array)->name;
  int table = name[0] && strchr(name, '.') ? vkfntb(name) : -1;
  if (table >= 0 && sh->vatb)
    return wrer("cannot delete elements from an table column. use 'delete %s[%s]' instead",
                sh->vatb[table].name, indexText(index, indices).c_str());
  if (isbfcm(array)) return wrer("cannot delete from constant array");
  // The element deletions take 1-based indices: the list, or the one index.
  int k = indices ? indices->size : 1;
  const int* list = indices ? indices->pt : &index;
  if (indices && !list) k = 0;
  switch (type & ~1) {
    case WD_IARRAYCONST: return deleteIarrayItems(static_cast<S_VAIIAY*>(array), k, list, 1);
    case WD_RARRAYCONST: return deleteRarrayItems(static_cast<S_VADBAY*>(array), k, list, 1);
    case WD_SARRAYCONST: return deleteSarrayItems(static_cast<S_VASTAY*>(array), k, list, 1);
    case WD_PARRAYCONST: {
      S_VAPTAY* p = static_cast<S_VAPTAY*>(array);
      if (!deleteParrayItems(p, k, list, 1)) return 0;
      p->ptFlags |= PT_ELEMENT_CHANGED;
      return 1;
    }
  }
  return 0;
}
