// The binary form of KivVariant: header byte with class and version
// nibbles, the data of each type, and the list and map forms of
// KivVariantVector and KivVariantMap. Readers stay inside the bytes that
// remain and inside each list or map record's stated size.
#include "base/values/kivvariant.h"

#include <cstdint>  // for int64_t, uint64_t

#include "base/io/kivimage.h"
#include "base/io/kivregex.h"
#include "base/io/ubinstream.h"
#include "base/values/gvectorbin.h"  // for the IVector data
#include "base/values/kivbitset.h"
#include "base/values/kivdate.h"
#include "base/values/kivforeign.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "base/values/umatrix.h"

namespace kivvariant_binary_h {

constexpr unsigned char ClassMask = 0xF0;
constexpr unsigned char ClassOther = 0xF0;  // the type byte follows
constexpr unsigned char VersionEscape = 0x0F;  // the version byte follows
constexpr int LastType = KV_Map;
constexpr unsigned short ListVersion = 1;

// Nested lists and maps deeper than this are refused, so that hostile
// bytes cannot exhaust the stack through recursion.
constexpr int MaxNesting = 512;
int nesting = 0;

// Counts one level of nesting for the life of a read.
struct NestingGuard {
  NestingGuard() { ++nesting; }
  ~NestingGuard() { --nesting; }
  bool tooDeep() const { return nesting > MaxNesting; }
};

// Reads the body of a record of the stated size from a stream limited to
// that size (or to what remains, when less), then moves the outer stream
// to the record's end. The result is the body's verdict, false too when
// the stated end lies beyond the outer stream.
template <class ReadBody>
bool readSizedRecord(IBinStream* s, unsigned long size, ReadBody readBody) {
  int64_t left = s->bytesLeft();
  bool fits = size <= static_cast<unsigned long>(left);
  int64_t bodyBytes = fits ? static_cast<int64_t>(size) : left;
  IBinStream body(s->next, bodyBytes);
  bool ok = readBody(&body);
  s->skip(bodyBytes);
  return ok && fits;
}

// Writes the 8-byte size placeholder and returns the offset of the body,
// -1 when the write fails.
long beginSized(OBinStream* s) { return s->write8(0ul) ? s->length() : -1; }

// Patches the size placeholder before body with the bytes written since.
bool endSized(OBinStream* s, long body) {
  return s->modify8(body - 8, static_cast<unsigned long>(s->length() - body));
}

// Magnitude of a 64-bit value, also for the most negative one.
uint64_t magnitude(int64_t v) {
  return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

int intVersion(int64_t v) {
  if (v == 0) return 0;
  uint64_t m = magnitude(v);
  if (m <= 126) return 1;
  if (m <= 32766) return 2;
  if (m <= 2147483646) return 3;
  return 4;
}

bool writeHeader(OBinStream* s, int type, int version) {
  unsigned char cls = KivVariant::headerBinary(type);
  bool escaped = version >= VersionEscape;
  unsigned char nibble = escaped ? VersionEscape : static_cast<unsigned char>(version);
  if (!s->write1(static_cast<unsigned char>(cls | nibble))) return false;
  if (cls == ClassOther && !s->write1(static_cast<unsigned char>(type))) return false;
  return !escaped || s->write1(static_cast<unsigned char>(version));
}

// Writers and readers of the types held by the upper layers' tables; a
// missing table or a value without its object fails.
bool writeForeign(OBinStream* s, const KivVariant& v) {
  const KivForeignType* t = KivForeignType::find(v.type());
  return t && v.ownedPtr() && t->writeBinary(v.ownedPtr(), s);
}

bool readForeign(IBinStream* s, KivVariant& v) {
  const KivForeignType* t = KivForeignType::find(v.type());
  return t && v.ownedPtr() && t->readBinary(v.ownedPtr(), s);
}

bool readLogical(IBinStream* s, int version, KivVariant& v) {
  if (version == 0 || version == 1) {
    v = KivVariant(version == 1);
    return true;
  }
  unsigned char b = 0;
  if (version != 2 || !s->read1(b)) return false;
  v = KivVariant(b != 0);
  return true;
}

bool readChar(IBinStream* s, int version, KivVariant& v) {
  signed char c = 0;
  if (version != 0 && (version != 1 || !s->read1(c))) return false;
  v = KivVariant::inlineValue(KV_Char, c);
  return true;
}

bool readRegex(IBinStream* s, KivVariant& v) {
  KivString pattern;
  if (!pattern.readBinary(s) || !v.regexPtr()) return false;
  // A freshly read text carries no option byte, so the assignment compiles
  // the pattern with no flags.
  *v.regexPtr() = KivRegex(pattern);
  return true;
}

bool readDate(IBinStream* s, KivVariant& v) {
  KivDate d;
  if (!d.readBinary(s)) return false;
  v = KivVariant(d);
  return true;
}

// The data of the types whose data carries version 1 only.
bool readVersionOneData(IBinStream* s, KivVariant& v) {
  switch (v.type()) {
    case KV_String: return v.stringRef().readBinary(s);
    case KV_Collection: return readBinary(s, v.collectionRef());
    case KV_LVector: return v.bitSetRef().readBinary(s);
    case KV_Chemical:
    case KV_Reaction:
    case KV_Sequence:
    case KV_Molob: return readForeign(s, v);
    case KV_Regexp: return readRegex(s, v);
    case KV_SVector: return v.sVectorRef().readBinary(s);
    case KV_IVector: return readBinary(s, static_cast<GVector<int>&>(v.iVectorRef()));
    case KV_RVector: return v.rVectorRef().readBinary(s);
    case KV_SparseIVector: return v.sparseIVectorRef().readBinary(s);
    case KV_SparseRVector: return v.sparseRVectorRef().readBinary(s);
    case KV_IMatrix: return v.iMatrixRef().readBinary(s);
    case KV_RMatrix: return v.rMatrixRef().readBinary(s);
    case KV_Image: return v.imagePtr() && v.imagePtr()->readBinary(s);
    case KV_Date: return readDate(s, v);
    case KV_Map: return v.mapRef().readBinary(s);
    default: return false;
  }
}

}  // namespace kivvariant_binary_h

using namespace kivvariant_binary_h;

// ---- header ----

unsigned char KivVariant::headerBinary(int type) {
  switch (type) {
    case KV_Null: return 0x00;
    case KV_String: return 0x10;
    case KV_Int: return 0x20;
    case KV_Real: return 0x30;
    case KV_Logical: return 0x40;
    case KV_Char: return 0x50;
    default: return ClassOther;
  }
}

KivVariantType KivVariant::typeFromHeader(unsigned char header) {
  switch (header & ClassMask) {
    case 0x10: return KV_String;
    case 0x20: return KV_Int;
    case 0x30: return KV_Real;
    case 0x40: return KV_Logical;
    case 0x50: return KV_Char;
    default: return KV_Null;
  }
}

int KivVariant::versionBinary_h(int type, const KivVariant* value) {
  switch (type) {
    case KV_Null: return 0;
    case KV_Int: return value ? intVersion(value->rawInt()) : 4;
    case KV_Real: return value ? (value->rawReal() == 0.0 ? 0 : 1) : 1;
    case KV_Logical: return value ? (value->rawInt() != 0 ? 1 : 0) : 2;
    case KV_Char: return value ? (value->rawInt() != 0 ? 1 : 0) : 1;
    default: return 1;
  }
}

// ---- Int and Real data ----

bool writeBinaryInt(OBinStream* s, int version, int64_t value) {
  switch (version) {
    case 0: return true;
    case 1: return s->write1(static_cast<signed char>(value));
    case 2: return s->write2(static_cast<short>(value));
    case 3: return s->write4(static_cast<int>(value));
    case 4: return s->write8(static_cast<long>(value));
    default: return false;
  }
}

bool readBinaryInt(IBinStream* s, int version, int64_t& value) {
  switch (version) {
    case 0: value = 0; return true;
    case 1: {
      signed char v;
      if (!s->read1(v)) return false;
      value = v;
      return true;
    }
    case 2: {
      short v;
      if (!s->read2(v)) return false;
      value = v;
      return true;
    }
    case 3: {
      int v;
      if (!s->read4(v)) return false;
      value = v;
      return true;
    }
    case 4: {
      long v;
      if (!s->read8(v)) return false;
      value = v;
      return true;
    }
    default: return false;
  }
}

bool writeBinaryReal(OBinStream* s, int version, double value) {
  if (version == 0) return true;
  return version == 1 && s->write8(value);
}

bool readBinaryReal(IBinStream* s, int version, double& value) {
  if (version == 0) {
    value = 0.0;
    return true;
  }
  return version == 1 && s->read8(value);
}

// ---- data of one value ----

bool writeBinaryData(OBinStream* s, int version, const KivVariant& v) {
  switch (v.type()) {
    case KV_Null: return true;
    case KV_String: return v.stringRef().writeBinary(s);
    case KV_Int: return writeBinaryInt(s, version, v.rawInt());
    case KV_Real: return writeBinaryReal(s, version, v.rawReal());
    case KV_Logical:
      if (version == 0 || version == 1) return true;
      return version == 2 && s->write1(static_cast<unsigned char>(v.rawInt() != 0 ? 1 : 0));
    case KV_Char:
      if (version == 0) return true;
      return version == 1 && s->write1(static_cast<signed char>(v.rawInt()));
    case KV_Collection: return writeBinary(s, v.collectionRef());
    case KV_LVector: return v.bitSetRef().writeBinary(s);
    case KV_Chemical:
    case KV_Reaction:
    case KV_Sequence:
    case KV_Molob: return writeForeign(s, v);
    case KV_Regexp: return (v.regexPtr() ? v.regexPtr()->pattern() : KivString()).writeBinary(s);
    case KV_SVector: return v.sVectorRef().writeBinary(s);
    case KV_IVector: return writeBinary(s, static_cast<const GVector<int>&>(v.iVectorRef()));
    case KV_RVector: return v.rVectorRef().writeBinary(s);
    case KV_SparseIVector: return v.sparseIVectorRef().writeBinary(s);
    case KV_SparseRVector: return v.sparseRVectorRef().writeBinary(s);
    case KV_IMatrix: return v.iMatrixRef().writeBinary(s);
    case KV_RMatrix: return v.rMatrixRef().writeBinary(s);
    case KV_Image: return (v.imagePtr() ? *v.imagePtr() : KivImage()).writeBinary(s);
    case KV_Date: return v.dateValue().writeBinary(s);
    case KV_Map: return v.mapRef().writeBinary(s);
    case KV_Enum:
    case KV_Vector:
    case KV_Type:
    case KV_Color:
    case KV_NullVector:
    case KV_XRVector:
    case KV_DateVector: return true;  // only the header and type byte are stored
    default: return false;            // Variant and unknown codes cannot be stored
  }
}

bool readBinaryData(IBinStream* s, int version, KivVariant& v) {
  switch (v.type()) {
    case KV_Null: return true;
    case KV_Int: {
      int64_t x = 0;
      if (!readBinaryInt(s, version, x)) return false;
      v = KivVariant(x);
      return true;
    }
    case KV_Real: {
      double x = 0.0;
      if (!readBinaryReal(s, version, x)) return false;
      v = KivVariant(x);
      return true;
    }
    case KV_Logical: return readLogical(s, version, v);
    case KV_Char: return readChar(s, version, v);
    case KV_NullVector:
    case KV_DateVector:
      // Stored without data: they read back as their empty values.
      v = KivVariant::createEmpty(v.type());
      return true;
    case KV_Enum:
    case KV_Vector:
    case KV_Type:
    case KV_Color:
    case KV_XRVector: return true;
    case KV_Variant: return false;
    default: return version == 1 && readVersionOneData(s, v);
  }
}

// ---- one value ----

bool writeBinary(OBinStream* s, const KivVariant& v) {
  int type = v.type();
  int version = KivVariant::versionBinary_h(type, &v);
  return writeHeader(s, type, version) && writeBinaryData(s, version, v);
}

bool readBinary(IBinStream* s, KivVariant& v) {
  unsigned char header = 0;
  if (!s->read1(header)) return false;
  int type = KivVariant::typeFromHeader(header);
  if ((header & ClassMask) == ClassOther) {
    unsigned char t = 0;
    if (!s->read1(t)) return false;
    type = t;
  }
  int version = header & VersionEscape;
  if (version == VersionEscape) {
    unsigned char b = 0;
    if (!s->read1(b)) return false;
    version = b;
  }
  if (type > LastType) return false;
  NestingGuard guard;
  if (guard.tooDeep()) return false;
  v = KivVariant::createEmpty(type);
  if (v.type() != type) return false;
  return readBinaryData(s, version, v);
}

bool KivVariant::writeBinary(OBinStream* s) const { return ::writeBinary(s, *this); }

bool KivVariant::readBinary(IBinStream* s) { return ::readBinary(s, *this); }

// ---- list form ----

bool writeBinary(OBinStream* s, const KivVariantVector& list) {
  long body = s->write2(ListVersion) ? beginSized(s) : -1;
  if (body < 0) return false;
  if (list.isNull()) {
    if (!s->writePackedNull()) return false;
  } else {
    if (!s->writePackedLength(list.size())) return false;
    for (const KivVariant& e : list)
      if (!writeBinary(s, e)) return false;
  }
  return endSized(s, body);
}

namespace kivvariant_binary_h {

bool readListBody(IBinStream* s, KivVariantVector& list) {
  int n = 0;
  bool isNull = false;
  if (!s->readPackedLength(n, &isNull)) return false;
  if (isNull) {
    list.destroy();
    return true;
  }
  // Every element takes at least its header byte.
  if (n < 0 || n > s->bytesLeft()) return false;
  list = KivVariantVector(n);
  if (n == 0) return true;
  KivVariant* e = list.refData();
  for (int i = 0; i < n; ++i)
    if (!readBinary(s, e[i])) return false;
  return true;
}

bool readMapBody(IBinStream* s, KivVariantMap& map) {
  int n = 0;
  bool isNull = false;
  if (!s->readPackedLength(n, &isNull)) return false;
  for (int i = 0; i < n; ++i) {
    KivString key;
    KivVariant value;
    if (!key.readBinary(s) || !readBinary(s, value)) return false;
    map.insert(key, value);
  }
  return true;
}

}  // namespace kivvariant_binary_h

bool readBinary(IBinStream* s, KivVariantVector& list) {
  unsigned short version = 0;
  unsigned long size = 0;
  if (!s->read2(version) || version != ListVersion || !s->read8(size)) return false;
  return readSizedRecord(s, size, [&list](IBinStream* body) { return readListBody(body, list); });
}

// ---- map form ----

bool KivVariantMap::writeBinary(OBinStream* s) const {
  long body = beginSized(s);
  if (body < 0 || !s->writePackedLength(count())) return false;
  for (ConstIterator it = begin(); it != end(); ++it)
    if (!it.key().writeBinary(s) || !::writeBinary(s, it.value())) return false;
  return endSized(s, body);
}

bool KivVariantMap::readBinary(IBinStream* s) {
  unsigned long size = 0;
  if (!s->read8(size)) return false;
  return readSizedRecord(s, size, [this](IBinStream* body) { return readMapBody(body, *this); });
}
