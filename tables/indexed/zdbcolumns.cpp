// ZDB column objects: numeric columns in their field widths, text columns
// and columns of encoded variant values; their headers in the extra header
// of the file and their values in the rows.
#include <cerrno>   // for the number parsers
#include <cstdlib>  // for strtoll, strtoull, strtod
#include <cstring>  // for strnlen
#include <string>

#include "base/io/ubinstream.h"
#include "tables/indexed/zdb.h"

// ==== numeric columns ====

ColumnPack::ColumnPack(RESS_FIELD_TYPE t) : ColumnPack(t, NumericKind) {}

// kind is the byte that goes into the column header and tells createFromBinary which class to
// make, while storage is derived from the type and picks the member of value in use. refCount
// starts at 0, so a new column is not yet counted as held by anyone.
ColumnPack::ColumnPack(RESS_FIELD_TYPE t, int k)
    : type(t), kind(k), flags(0), storage(memStrorageType(t)), length(0), hasValue(false),
      refCount(0) {
  value.i = 0;
}

ColumnPack::~ColumnPack() {}

// A numeric column has nothing beyond the common header; the text and object columns override this
// pair to add their own fields, and must keep the two in step.
bool ColumnPack::writeHeader_v(OBinStream&) const { return true; }

bool ColumnPack::readHeader_v(IBinStream&) { return true; }

// value holds the widest form, and the cast cuts it to the field width, so an integer has to fit
// its type before it gets here. hasValue is not looked at: leaving out absent values is up to the
// caller. String types end in the default and fail unless a derived class overrides this.
bool ColumnPack::writeValue_v(OBinStream& s) const {
  switch (type) {
    case RESS_UINT1: return s.write1(static_cast<unsigned char>(value.i));
    case RESS_UINT2: return s.write2(static_cast<unsigned short>(value.i));
    case RESS_UINT4: return s.write4(static_cast<unsigned int>(value.i));
    case RESS_UINT8: return s.write8(static_cast<unsigned long>(value.i));
    case RESS_INT1: return s.write1(static_cast<signed char>(value.i));
    case RESS_INT2: return s.write2(static_cast<short>(value.i));
    case RESS_INT4: return s.write4(static_cast<int>(value.i));
    case RESS_INT8: return s.write8(static_cast<long>(value.i));
    case RESS_FLOAT4: return s.write4(static_cast<float>(value.d));
    case RESS_FLOAT8: return s.write8(value.d);
    default: return false;
  }
}

KivVariant ColumnPack::getAsVariant_v() const {
  if (storage == 1 || storage == 2) return KivVariant(value.i);
  if (storage == 3) return KivVariant(value.d);
  return KivVariant();
}

KivVariantType ColumnPack::variantType() const {
  if (storage == 1 || storage == 2) return KV_Int;
  if (storage == 3) return KV_Real;
  return KV_Null;
}

// Codes: 1 signed integer, 2 unsigned integer, 3 real, 4 string, 0 anything else. Codes 1 and 2
// both mean value.i, code 3 means value.d. The range tests rely on the integer types being
// consecutive in the enum.
int ColumnPack::memStrorageType(RESS_FIELD_TYPE t) {
  if (t >= RESS_INT1 && t <= RESS_INT8) return 1;
  if (t >= RESS_UINT1 && t <= RESS_UINT8) return 2;
  if (t == RESS_FLOAT4 || t == RESS_FLOAT8) return 3;
  if (t == RESS_FSTRING1 || t == RESS_FSTRING8 || isVariableStringType(t)) return 4;
  return 0;
}

// The text is read up to n characters or its first NUL, whichever comes
// first, so a field that is not terminated is never read beyond.
bool ColumnPack::setValueFromString(unsigned long n, const char* chars) {
  // Null text counts as success and leaves value and hasValue as they were.
  if (!chars) return true;
  if (n > RawEssence::kMaxBlock) return false;
  const size_t have = strnlen(chars, n);
  // The strto functions need a terminated string, which the field itself may not be.
  const std::string copy(chars, have);
  const char* p = copy.c_str();
  char* end = const_cast<char*>(p);
  errno = 0;
  switch (storage) {
    case 1: value.i = std::strtoll(p, &end, 10); break;
    case 2:
      // An unsigned decimal has no sign: "-1" parses nothing.
      if (p[strspn(p, " \t\n\r\f\v")] != '-') value.i = static_cast<int64_t>(std::strtoull(p, &end, 10));
      else value.i = 0;
      break;
    case 3: value.d = std::strtod(p, &end); break;
    default: return false;
  }
  // The number must use up all n characters. "12 " with n = 3 fails because parsing stops after 2,
  // while " 12" passes since leading blanks are part of what is parsed. A NUL inside the field
  // makes have smaller than n and fails too. On failure value may already have changed, but
  // hasValue has not.
  if (n == 0 || have != n || static_cast<size_t>(end - p) != n) return false;
  hasValue = true;
  return true;
}

bool ColumnPack::writeHeader(OBinStream& s) const {
  return s.write1(static_cast<unsigned char>(kind)) && name.writeBinary(&s) && s.write4(flags) &&
         writeHeader_v(s);
}

// The kind byte that writeHeader puts first is not read here: createFromBinary has already taken
// it to choose the class.
bool ColumnPack::readHeader(IBinStream& s) {
  return name.readBinary(&s) && s.read4(flags) && readHeader_v(s);
}

// Numbers take their width from the type and ignore n; only strings use it. A caller that knows
// the field's length must check that it was used up, as readNamed does with bytesLeft.
bool ColumnPack::readValue(unsigned long n, IBinStream& s) {
  bool ok;
  switch (type) {
    case RESS_UINT1: { unsigned char v; ok = s.read1(v); value.i = v; break; }
    case RESS_UINT2: { unsigned short v; ok = s.read2(v); value.i = v; break; }
    case RESS_UINT4: { unsigned int v; ok = s.read4(v); value.i = v; break; }
    // Values above the signed range keep their bits: 18446744073709551615 is held as -1, and
    // writeValue_v casts it back to the same eight bytes.
    case RESS_UINT8: { unsigned long v; ok = s.read8(v); value.i = static_cast<int64_t>(v); break; }
    case RESS_INT1: { signed char v; ok = s.read1(v); value.i = v; break; }
    case RESS_INT2: { short v; ok = s.read2(v); value.i = v; break; }
    case RESS_INT4: { int v; ok = s.read4(v); value.i = v; break; }
    case RESS_INT8: { long v; ok = s.read8(v); value.i = v; break; }
    case RESS_FLOAT4: { float v; ok = s.read4(v); value.d = v; break; }
    case RESS_FLOAT8: { double v; ok = s.read8(v); value.d = v; break; }
    case RESS_VSTRING1: case RESS_VSTRING2: case RESS_VSTRING4: case RESS_VSTRING8: {
      // The length comes from the row: it must be backed by the bytes left.
      if (n > RawEssence::kMaxBlock || static_cast<int64_t>(n) > s.bytesLeft()) return false;
      length = n;
      text = KivString(s.next, static_cast<int>(n));
      ok = s.skip(static_cast<int64_t>(n));
      break;
    }
    default: return false;
  }
  if (!ok) return false;
  hasValue = true;
  return true;
}

// Decodes into *out and leaves the column's own value and hasValue alone. Unsigned and 8-byte
// types are refused rather than narrowed to int. With a null out the bytes are still consumed.
bool ColumnPack::readValueInt(IBinStream& s, int* out) const {
  int v;
  switch (type) {
    case RESS_INT1: { signed char c; if (!s.read1(c)) return false; v = c; break; }
    case RESS_INT2: { short c; if (!s.read2(c)) return false; v = c; break; }
    case RESS_INT4: { if (!s.read4(v)) return false; break; }
    default: return false;
  }
  if (out) *out = v;
  return true;
}

bool ColumnPack::readValueDouble(IBinStream& s, double* out) const {
  double v;
  if (type == RESS_FLOAT4) {
    float f;
    if (!s.read4(f)) return false;
    v = f;
  } else if (type == RESS_FLOAT8) {
    if (!s.read8(v)) return false;
  } else {
    return false;
  }
  if (out) *out = v;
  return true;
}

// Fixed strings are refused here because readValue has no case for them.
bool ColumnPack::addTo(RawEssence* raw, bool nullable) const {
  if (!raw || type == RESS_FSTRING1 || type == RESS_FSTRING8) return false;
  return raw->addColumn(type, nullable);
}

ColumnPack* ColumnPack::createFromBinary(IBinStream& s, RESS_FIELD_TYPE t) {
  unsigned char k;
  if (!s.read1(k)) return nullptr;
  ColumnPack* c;
  // The numeric kind is taken with whatever type was passed, but the other two only with
  // RESS_VSTRING4, the type their constructors set.
  if (k == NumericKind) c = new ColumnPack(t);
  else if (k == StringKind && t == RESS_VSTRING4) c = new ColumnPack_String();
  else if (k == ObjectKind && t == RESS_VSTRING4) c = new ColumnPack_Object();
  else return nullptr;
  if (!c->readHeader(s)) {
    delete c;
    return nullptr;
  }
  // The caller takes over the new column.
  return c;
}

// ==== text columns ====

ColumnPack_String::ColumnPack_String() : ColumnPack(RESS_VSTRING4, StringKind) {}

ColumnPack_String::~ColumnPack_String() {}

bool ColumnPack_String::writeHeader_v(OBinStream& s) const {
  return headerText1.writeBinary(&s) && headerText2.writeBinary(&s);
}

bool ColumnPack_String::readHeader_v(IBinStream& s) {
  return headerText1.readBinary(&s) && headerText2.readBinary(&s);
}

// Writes from source, whereas readValue fills text, so a writer must set source and length
// together, as essence_index_swiss does. The length test keeps the write inside source.
bool ColumnPack_String::writeValue_v(OBinStream& s) const {
  if (length > static_cast<unsigned long>(source.length())) return false;
  return s.writeBytes(static_cast<int>(length), source.data());
}

KivVariant ColumnPack_String::getAsVariant_v() const { return KivVariant(text); }

KivVariantType ColumnPack_String::variantType() const { return KV_String; }

// Uses the length already set on the column, so that must be the current row's, and out must have
// room for that many bytes.
bool ColumnPack_String::readValueDirect(IBinStream& s, char* out) {
  if (length > RawEssence::kMaxBlock || static_cast<int64_t>(length) > s.bytesLeft()) return false;
  return s.sgetn(out, static_cast<long>(length)) == static_cast<long>(length);
}

// ==== columns of encoded values ====

ColumnPack_Object::ColumnPack_Object()
    : ColumnPack(RESS_VSTRING4, ObjectKind), objectType(KV_Null), binaryVersion(0) {}

// New columns encode in the version KivVariant reports for the type. For a column read from a
// file, readHeader_v replaces it with the stored version, so its values are decoded in the form
// they were written in.
ColumnPack_Object::ColumnPack_Object(KivVariantType t)
    : ColumnPack(RESS_VSTRING4, ObjectKind),
      objectType(t),
      binaryVersion(static_cast<unsigned short>(KivVariant::versionBinary_h(t, nullptr))) {}

ColumnPack_Object::~ColumnPack_Object() {}

bool ColumnPack_Object::writeHeader_v(OBinStream& s) const {
  return s.write2(static_cast<unsigned short>(objectType)) && s.write2(binaryVersion);
}

bool ColumnPack_Object::readHeader_v(IBinStream& s) {
  unsigned short t, v;
  // The type number is checked before the cast, so a number above KV_Map never becomes objectType.
  if (!s.read2(t) || !s.read2(v) || t > KV_Map) return false;
  objectType = static_cast<KivVariantType>(t);
  binaryVersion = v;
  return true;
}

// text holds the encoded bytes both after setValue and after readValue, so a value read from a row
// can be written again without decoding it.
bool ColumnPack_Object::writeValue_v(OBinStream& s) const {
  return s.writeBytes(text.length(), text.data());
}

// Decodes text anew on each call. readValue takes the bytes unchecked, so a damaged value first
// shows here, as a null variant.
KivVariant ColumnPack_Object::getAsVariant_v() const {
  KivVariant v = KivVariant::createEmpty(objectType);
  if (v.type() != objectType) return KivVariant();
  IBinStream s(text);
  // Bytes left over after decoding also count as damage.
  if (!readBinaryData(&s, binaryVersion, v) || s.bytesLeft() != 0) return KivVariant();
  return v;
}

KivVariantType ColumnPack_Object::variantType() const { return objectType; }

// A value of another type would be encoded in a form the column's readers
// cannot take back, so it is refused.
bool ColumnPack_Object::setValue(const KivVariant& v) {
  if (v.type() != objectType) return false;
  OBinStream s;
  if (!writeBinaryData(&s, binaryVersion, v)) return false;
  // Reached only once encoding has succeeded, so a refused value leaves the previous text, length
  // and hasValue in place.
  text = KivString(s.data(), s.length());
  length = static_cast<unsigned long>(text.length());
  hasValue = true;
  return true;
}
