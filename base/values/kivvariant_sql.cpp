// The SQL forms of KivVariant: the variant blob (0xDC, version, type, data)
// and its reader, which also accepts conformation blobs and takes any other
// bytes as text, and the literal text of a value for SQL statements.
#include "base/values/kivvariant.h"

#include <charconv>  // for std::to_chars
#include <climits>  // for INT_MAX
#include <cmath>    // for std::isnan

#include "base/io/kivregex.h"
#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"

namespace kivvariant_sql_h {

constexpr unsigned char BlobMark = 0xDC;
constexpr int BlobHeaderBytes = 4;  // mark, version, 2-byte type
constexpr unsigned int ConformationMagic = 0x3903B3C2;
constexpr int ConformationMagicBytes = 4;
constexpr int FloatsPerPoint = 3;

unsigned int byteAt(const char* bytes, int i) { return static_cast<unsigned char>(bytes[i]); }

// The type code of a complete blob header, or -1 when the bytes hold none
// (too short, another first byte, or a type code above 30).
int blobHeaderType(int length, const char* bytes) {
  if (length < BlobHeaderBytes || byteAt(bytes, 0) != BlobMark) return -1;
  int type = static_cast<int>(byteAt(bytes, 2) | (byteAt(bytes, 3) << 8));
  return type <= KV_Map ? type : -1;
}

bool hasConformationMagic(int length, const char* bytes) {
  if (length < ConformationMagicBytes) return false;
  unsigned int magic = byteAt(bytes, 0) | (byteAt(bytes, 1) << 8) | (byteAt(bytes, 2) << 16) |
                       (byteAt(bytes, 3) << 24);
  return magic == ConformationMagic;
}

KivString bytesAsString(int length, const char* bytes) { return KivString(bytes, length); }

// The text with single quotes around it and every inner one doubled.
KivString quoted(const KivString& text) {
  KivString out("'");
  const char* p = text.data();
  for (int i = 0; i < text.length(); ++i) {
    if (p[i] == '\'') out.append('\'');
    out.append(p[i]);
  }
  out.append('\'');
  return out;
}

}  // namespace kivvariant_sql_h

using namespace kivvariant_sql_h;

KivString variantToSqlBlob(const KivVariant& value) {
  int type = value.type();
  int version = KivVariant::versionBinary_h(type, &value);
  OBinStream s;
  if (!s.write1(BlobMark) || !s.write1(static_cast<unsigned char>(version)) ||
      !s.write2(static_cast<unsigned short>(type)) || !writeBinaryData(&s, version, value))
    return KivString();
  return s;
}

KivVariant variantFromSqlBlob(int length, const char* bytes, bool* plainText) {
  if (!bytes || length < 0) length = 0;
  if (plainText) *plainText = false;
  int type = blobHeaderType(length, bytes);
  if (type >= 0) {
    KivVariant v = KivVariant::createEmpty(type);
    IBinStream s(bytes + BlobHeaderBytes, length - BlobHeaderBytes);
    // A blob whose data cannot be read is kept as its bytes, never as a
    // half-read value.
    if (readBinaryData(&s, static_cast<int>(byteAt(bytes, 1)), v)) return v;
    return KivVariant(bytesAsString(length, bytes));
  }
  if (length > 0 && byteAt(bytes, 0) != BlobMark && plainText) *plainText = true;
  if (hasConformationMagic(length, bytes)) {
    if (plainText) *plainText = false;
    IBinStream s(bytes + ConformationMagicBytes, length - ConformationMagicBytes);
    return variantFromBinConf(&s);
  }
  return KivVariant(bytesAsString(length, bytes));
}

bool checkSqlBlobHeader(int length, const char* bytes, int type) {
  if (!bytes) return false;
  int stored = blobHeaderType(length, bytes);
  return stored >= 0 && stored == type;
}

// SQL and filter texts read numbers with a point whatever the user's
// locale, and must keep the whole value: digits written independently of
// the locale.
KivString sqlRealText(double x, int digits) {
  // An infinity as a number too large for a double, which SQL reads as it.
  if (std::isinf(x)) return KivString(x > 0 ? "1e999" : "-1e999");
  char buf[64];
  std::to_chars_result r = digits > 0 ? std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, digits)
                                      : std::to_chars(buf, buf + sizeof buf, x);
  return KivString(buf, static_cast<int>(r.ptr - buf));
}

KivString variantToSqlString(const KivVariant& value, bool& needsQuotes, bool& isBlob) {
  needsQuotes = false;
  isBlob = false;
  switch (value.type()) {
    case KV_Null: return KivString("NULL");
    case KV_String: needsQuotes = true; return value.stringRef();
    case KV_Int: return i64toa(value.rawInt());
    case KV_Real: return std::isnan(value.rawReal()) ? KivString() : sqlRealText(value.rawReal());
    case KV_Regexp:
      needsQuotes = true;
      return value.regexPtr() ? value.regexPtr()->pattern() : KivString();
    default:
      needsQuotes = true;
      isBlob = true;
      return variantToSqlBlob(value);
  }
}

KivString variantToEscapedSqlString(const KivVariant& value) {
  bool needsQuotes = false;
  bool isBlob = false;
  KivString text = variantToSqlString(value, needsQuotes, isBlob);
  return needsQuotes ? quoted(text) : text;
}

KivVariant variantFromBinConf(IBinStream* s) {
  int n = 0;
  if (!s->read4(n)) return KivVariant();
  if (n < 1) return KivVariant(NumVector<double>(0));
  // The count sizes the vector only when its floats are all there.
  int64_t values = static_cast<int64_t>(n) * FloatsPerPoint;
  if (values > INT_MAX || values > s->bytesLeft() / 4) return KivVariant();
  NumVector<double> out(static_cast<int>(values));
  double* p = out.refData();
  for (int64_t i = 0; i < values; ++i) {
    float f = 0.0f;
    if (!s->read4(f)) return KivVariant();
    p[i] = f;
  }
  return KivVariant(out);
}
