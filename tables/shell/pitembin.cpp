// The byte form of parray items, which project files store item by item:
// real and integer vectors written here, the other kinds by their own
// classes' binary writers and readers, owned kinds by their owners. Bytes
// come from files a page supplies: every count is checked against the
// bytes that remain before anything is sized from it.
#include "tables/shell/pitem.h"

#include <cstdlib>  // for malloc
#include <cstring>  // for memcpy

#include "base/io/kivimage.h"
#include "base/io/ubinstream.h"
#include "base/values/kivaudio.h"
#include "base/values/kivbitset.h"
#include "base/values/kivdate.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/interp_pending.h"

namespace {

typedef NumVector<double> RVector;
typedef NumVector<int> IVector;

// Element bytes of the numeric vectors.
enum { REAL_BYTES = 8, INT_BYTES = 4 };

bool writeReals(OBinStream* s, const RVector& v) {
  if (v.isNull()) return s->writePackedNull();
  if (!s->writePackedLength(v.size())) return false;
  for (int i = 0; i < v.size(); i++)
    if (!s->write8(v[i])) return false;
  return true;
}

bool writeIntegers(OBinStream* s, const IVector& v) {
  if (v.isNull()) return s->writePackedNull();
  if (!s->writePackedLength(v.size())) return false;
  for (int i = 0; i < v.size(); i++)
    if (!s->write4(v[i])) return false;
  return true;
}

// The packed count of a numeric vector: the null marker leaves v null; a
// count that the bytes left cannot hold fails before v is sized.
template <class V>
bool readCount(IBinStream* s, V& v, int elementBytes, int* n) {
  bool isNull = false;
  if (!s->readPackedLength(*n, &isNull)) return false;
  if (isNull) {
    v.destroy();
    *n = 0;
    return true;
  }
  if (*n < 0 || *n > s->bytesLeft() / elementBytes) return false;
  v = V(*n);
  return true;
}

bool readReals(IBinStream* s, RVector& v) {
  int n = 0;
  if (!readCount(s, v, REAL_BYTES, &n)) return false;
  for (int i = 0; i < n; i++)
    if (!s->read8(v.r(i))) return false;
  return true;
}

bool readIntegers(IBinStream* s, IVector& v) {
  int n = 0;
  if (!readCount(s, v, INT_BYTES, &n)) return false;
  for (int i = 0; i < n; i++)
    if (!s->read4(v.r(i))) return false;
  return true;
}

// Writes the item of a kind of this Part; false when it has no byte form
// (*known false) or a write failed.
bool writeItem(int kind, const void* item, OBinStream* s, int format, bool* known) {
  *known = true;
  switch (kind) {
    case PT_IMAGE: return static_cast<const KivImage*>(item)->writeBinary(s);
    case PT_BITVECTOR: return static_cast<const KivBitSet*>(item)->writeBinary(s);
    case PT_RVECTOR: return writeReals(s, *static_cast<const RVector*>(item));
    case PT_IVECTOR: return writeIntegers(s, *static_cast<const IVector*>(item));
    case PT_OBJECT: return static_cast<const VekMolob*>(item)->writeBinary(s, format);
    case PT_SPARSE_RVECTOR:
      return static_cast<const SparseVector<int, double>*>(item)->writeBinary(s);
    case PT_SPARSE_IVECTOR:
      return static_cast<const SparseVector<int, int>*>(item)->writeBinary(s);
    case PT_SVECTOR: return static_cast<const KivStringVector*>(item)->writeBinary(s);
    case PT_DATE: return static_cast<const KivDate*>(item)->writeBinary(s);
    case PT_COLLECTION: return static_cast<const KivVariantMap*>(item)->writeBinary(s);
    case PT_VARIANT: return static_cast<const KivVariant*>(item)->writeBinary(s);
    case PT_AUDIO: return static_cast<const KivAudio*>(item)->writeBinary(s);
    default: *known = false; return false;
  }
}

// Reads a new item of a kind of this Part into its starting value; null
// (the half-read value destroyed) on failure.
template <class T, class Read>
void* readInto(T* value, IBinStream* s, Read read) {
  if (read(value, s)) return value;
  delete value;
  return nullptr;
}

void* readItem(int kind, IBinStream* s) {
  switch (kind) {
    case PT_IMAGE:
      return readInto(new KivImage(), s, [](KivImage* v, IBinStream* in) { return v->readBinary(in); });
    case PT_BITVECTOR:
      return readInto(new KivBitSet(), s, [](KivBitSet* v, IBinStream* in) { return v->readBinary(in); });
    case PT_RVECTOR:
      return readInto(new RVector(), s, [](RVector* v, IBinStream* in) { return readReals(in, *v); });
    case PT_IVECTOR:
      return readInto(new IVector(), s, [](IVector* v, IBinStream* in) { return readIntegers(in, *v); });
    case PT_OBJECT:
      return readInto(new VekMolob(), s, [](VekMolob* v, IBinStream* in) { return v->readBinary(in); });
    case PT_SPARSE_RVECTOR:
      return readInto(new SparseVector<int, double>(), s,
                      [](SparseVector<int, double>* v, IBinStream* in) { return v->readBinary(in); });
    case PT_SPARSE_IVECTOR:
      return readInto(new SparseVector<int, int>(), s,
                      [](SparseVector<int, int>* v, IBinStream* in) { return v->readBinary(in); });
    case PT_SVECTOR:
      return readInto(new KivStringVector(), s,
                      [](KivStringVector* v, IBinStream* in) { return v->readBinary(in); });
    case PT_DATE:
      return readInto(new KivDate(), s, [](KivDate* v, IBinStream* in) { return v->readBinary(in); });
    case PT_COLLECTION:
      return readInto(new KivVariantMap(), s,
                      [](KivVariantMap* v, IBinStream* in) { return v->readBinary(in); });
    case PT_VARIANT:
      return readInto(new KivVariant(), s, [](KivVariant* v, IBinStream* in) { return v->readBinary(in); });
    case PT_AUDIO:
      return readInto(new KivAudio(), s, [](KivAudio* v, IBinStream* in) { return v->readBinary(in); });
    default:
      return nullptr;
  }
}

// The kinds whose items have a byte form of this Part.
bool hasByteForm(int kind) {
  switch (kind) {
    case PT_IMAGE: case PT_BITVECTOR: case PT_RVECTOR: case PT_IVECTOR: case PT_OBJECT:
    case PT_SPARSE_RVECTOR: case PT_SPARSE_IVECTOR: case PT_SVECTOR: case PT_DATE:
    case PT_COLLECTION: case PT_VARIANT: case PT_AUDIO:
      return true;
    default:
      return false;
  }
}

// A malloc'd copy of the stream's bytes (one NUL byte for none).
char* takeBytes(const OBinStream& s, unsigned int* length) {
  size_t n = static_cast<size_t>(s.length());
  char* block = static_cast<char*>(malloc(n > 0 ? n : 1));
  if (!block) return nullptr;
  if (n) memcpy(block, s.c_str(), n);
  else block[0] = '\0';
  *length = static_cast<unsigned int>(n);
  return block;
}

}  // namespace

char* pitem_as_bin(int kind, const void* item, unsigned int* length, int format) {
  if (!length) return nullptr;
  *length = 0;
  if (!item) return nullptr;
  // An item that exists but cannot be written must not pass for an absent
  // one: the project writer would store nothing and the value would be lost.
  if (pitem_is_owned_kind(kind) && kind != PT_COMMENT) {
    const S_PITEM_OWNER* o = pitem_owner(kind);
    if (!o || !o->asBin) {
      notSupported();  // start-up installs every owner: programs without one's library
      *length = PITEM_BIN_FAILED;
      return nullptr;
    }
    char* bytes = o->asBin(item, length, format);
    if (!bytes) *length = PITEM_BIN_FAILED;
    return bytes;
  }
  if (!hasByteForm(kind)) return nullptr;
  OBinStream os;
  bool known = false;
  char* bytes = writeItem(kind, item, &os, format, &known) ? takeBytes(os, length) : nullptr;
  if (!bytes) *length = PITEM_BIN_FAILED;
  return bytes;
}

void* pitem_from_bin(int kind, const char* bytes, unsigned int length, unsigned int* consumed,
                     const char* version) {
  if (consumed) *consumed = 0;
  if (pitem_is_owned_kind(kind) && kind != PT_COMMENT) {
    const S_PITEM_OWNER* o = pitem_owner(kind);
    // Start-up installs every owner; programs without one's library get here.
    if (!o || !o->fromBin) return notSupported(), nullptr;
    return o->fromBin(bytes, length, consumed, version);
  }
  if (!hasByteForm(kind) || !bytes || length == 0) return nullptr;
  IBinStream is(bytes, static_cast<int64_t>(length));
  void* item = readItem(kind, &is);
  if (item && consumed) *consumed = static_cast<unsigned int>(is.position());
  return item;
}
