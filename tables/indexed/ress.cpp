// The ZDB field layout: field type widths and text forms, the file header,
// the row header (presence bits of the nullable fields and variable-string
// lengths) and the row index, which walks the 12-byte framing of each row
// through blocks of the file and skips its body.
#include "tables/indexed/ress.h"

#include <sys/types.h>  // for off_t

#include <climits>  // for INT_MAX
#include <cstdint>  // for the words of the presence bits

#include "base/eval/kivfindex.h"
#include "base/io/kivdir.h"
#include "base/io/ubinstream.h"
#include "tables/indexed/zdbblocks.h"

namespace ress {

// Field counts arrive as 64-bit numbers but are narrowed to int for the vectors, so both header
// readers compare with this limit before casting.
const long kMaxFields = 2147483647L;

// The codes have gaps, so each range is tested separately. RESS_NULL is refused too: resize uses
// it as a placeholder, and a header that was read successfully has replaced it in every field.
bool isValidType(unsigned char t) {
  return (t >= RESS_UINT1 && t <= RESS_FLOAT8) || t == RESS_FSTRING1 || t == RESS_FSTRING8 ||
         (t >= RESS_VSTRING1 && t <= RESS_VSTRING8);
}


// Rounds up to whole bytes: 0 bits take 0 bytes, 8 take 1 and 9 take 2.
long bytesFor(long bits) { return (bits + 7) / 8; }

// Appends n bytes of the file to s; false when fewer arrive.
bool appendFromFile(KivString& s, FILE* f, long n) {
  if (n <= 0) return true;
  // The string length is an int. Subtracting from INT_MAX tests the joined length without
  // computing a sum that could overflow.
  if (n > INT_MAX - s.length()) return false;
  KivString more;
  if (!more.readBytesGreedy(f, static_cast<int>(n))) return false;
  s += more;
  return true;
}

}  // namespace ress

RawEssence::RawEssence() : fullRowSize(0), rowDataSize(0) {}

RawEssence::~RawEssence() {}

bool RawEssence::resize(int n) {
  if (n < 0) return false;
  types = GVector<RESS_FIELD_TYPE>(n, RESS_NULL);
  fieldLengths = GVector<unsigned long>(n, 0UL);
  present = KivBitSet(n, 1);
  notNull = KivBitSet(n, 0);
  fullRowSize = 0;
  rowDataSize = 0;
  return true;
}

// A variable string has width 0 here, so it adds nothing to fullRowSize; its bytes count only per
// row. rowDataSize is not updated, so newRow has to run before the next row is built.
bool RawEssence::addColumn(RESS_FIELD_TYPE type, bool nullable) {
  unsigned long len = static_cast<unsigned long>(dfieldLen(type));
  types.append(type);
  fieldLengths.append(len);
  present.append(true);
  notNull.append(!nullable);
  fullRowSize += len;
  return true;
}

bool RawEssence::addFixedColumn(RESS_FIELD_TYPE type, unsigned long length) {
  if (type != RESS_FSTRING1 && type != RESS_FSTRING8) return false;
  types.append(type);
  fieldLengths.append(length);
  present.append(true);
  notNull.append(false);
  fullRowSize += length;
  return true;
}

bool RawEssence::isCompatibleWith(const RawEssence& o) const {
  const int n = types.size();
  if (n != o.types.size()) return false;
  // Lengths take no part in the comparison: two RESS_FSTRING1 fields of 4 and 10 bytes still
  // match.
  for (int i = 0; i < n; ++i)
    if (types[i] != o.types[i] || notNull[i] != o.notNull[i]) return false;
  return true;
}

unsigned long RawEssence::newRow() {
  const int n = types.size();
  // Only variable lengths belong to a row. Fixed widths and fixed string lengths are part of the
  // layout and must survive from row to row.
  for (int i = 0; i < n; ++i)
    if (isVariableStringType(types[i])) fieldLengths.r(i) = 0;
  present = KivBitSet(n, 1);
  // The total starts with every fixed-width field counted, and setNull takes fields out again.
  // With an INT4 and a FLOAT8 it starts at 12, and setNull(1) leaves 4.
  rowDataSize = fullRowSize;
  return rowDataSize;
}

void RawEssence::setNull(int i) {
  // The test of the present bit makes a second call for the same field harmless; without it the
  // length would be subtracted twice and the unsigned total could wrap.
  if (i < 0 || i >= types.size() || !present[i]) return;
  present.setBit(i, false);
  rowDataSize -= fieldLengths[i];
}

// Sums the present fields afresh and leaves rowDataSize alone, whereas setNull adjusts that total
// step by step.
unsigned long RawEssence::calcRowDataSize() const {
  unsigned long sum = 0;
  for (int i = 0; i < types.size(); ++i)
    if (present[i]) sum += fieldLengths[i];
  return sum;
}

// The sections must keep the order in which readSignature and readHeaderBody take them. An INT4, a
// FSTRING1 and a VSTRING2 give 16 bytes of signature, version and count, 3 type codes, 1 byte of
// never-null bits and 1 length byte: 21 in all. The caller still has to write X after them.
bool RawEssence::writeHeader(OBinStream& s) const {
  const int n = types.size();
  if (!s.write4(kFileSignature) || !s.write4(1u) || !s.write8(static_cast<unsigned long>(n)))
    return false;
  for (int i = 0; i < n; ++i)
    if (!s.write1(static_cast<unsigned char>(types[i]))) return false;
  if (notNull.size() != n || !notNull.writeDataAsBytes(&s)) return false;
  for (int i = 0; i < n; ++i) {
    if (types[i] == RESS_FSTRING1) {
      // A length above 255 fails instead of being cut to its low byte, which would shift every
      // later field for a reader.
      if (fieldLengths[i] > 255 || !s.write1(static_cast<unsigned char>(fieldLengths[i])))
        return false;
    } else if (types[i] == RESS_FSTRING8) {
      if (!s.write8(fieldLengths[i])) return false;
    }
  }
  return true;
}

RawEssence::ReadError RawEssence::readSignature(IBinStream& s) {
  unsigned int signature, version;
  unsigned long n;
  if (!s.read4(signature)) return readError(ShortData);
  if (signature != kFileSignature) return readError(BadSignature);
  if (!s.read4(version)) return readError(ShortData);
  if (version != 1) return readError(BadVersion);
  if (!s.read8(n)) return readError(ShortData);
  if (n > static_cast<unsigned long>(ress::kMaxFields)) return readError(TooManyFields);
  // The type codes and never-null bits must follow before the layout is
  // sized from the count.
  const long nl = static_cast<long>(n);
  if (nl + ress::bytesFor(nl) > s.bytesLeft()) return readError(ShortData);
  resize(static_cast<int>(n));
  return NoError;
}

// Relies on readSignature having sized the vectors to the field count. A failure part way leaves
// the layout partly overwritten, so it must not be used after an error.
RawEssence::ReadError RawEssence::readHeaderBody(IBinStream& s, unsigned long* x) {
  const int n = types.size();
  for (int i = 0; i < n; ++i) {
    unsigned char t;
    if (!s.read1(t)) return readError(ShortData);
    if (!ress::isValidType(t)) return readError(BadFieldType);
    types.r(i) = static_cast<RESS_FIELD_TYPE>(t);
    // Fixed strings get 0 here until their stored lengths are read below; variable strings keep 0
    // until a row supplies a length.
    fieldLengths.r(i) = static_cast<unsigned long>(dfieldLen(types[i]));
  }
  if (ress::bytesFor(n) > s.bytesLeft() || !notNull.readDataAsBytes(&s)) return readError(ShortData);
  for (int i = 0; i < n; ++i) {
    if (types[i] == RESS_FSTRING1) {
      unsigned char len;
      if (!s.read1(len)) return readError(ShortData);
      fieldLengths.r(i) = len;
    } else if (types[i] == RESS_FSTRING8) {
      unsigned long len;
      if (!s.read8(len)) return readError(ShortData);
      fieldLengths.r(i) = len;
    }
  }
  fullRowSize = 0;
  for (int i = 0; i < n; ++i) fullRowSize += fieldLengths[i];
  unsigned long extra;
  if (!s.read8(extra)) return readError(ShortData);
  // X is later added to a signed file position, so a value with the top bit set is refused here.
  if (static_cast<long>(extra) < 0) return readError(NegativeSize);
  if (x) *x = extra;
  return NoError;
}

// The header bytes are taken from the file in two steps, each bounded by
// the bytes the file holds: the fixed part with the type codes and
// never-null bits, then the fixed lengths and X once the types are known.
RawEssence::ReadError RawEssence::readHeader(FILE* f, unsigned long* x) {
  if (!f) return readError(NoFile);
  if (fseeko(f, 0, SEEK_SET)) return readError(SeekFailed);
  const off_t size = KivDir::fileSize(f);
  if (size < 0) return readError(SeekFailed);
  KivString head;
  if (!ress::appendFromFile(head, f, 16)) return readError(ShortData);
  IBinStream peek(head);
  unsigned long n = 0;
  // The count is only peeked at, to learn how many bytes to fetch. Signature and version are
  // judged by readSignature below, so a foreign file is still reported as BadSignature.
  peek.skip(8);
  peek.read8(n);
  if (n <= static_cast<unsigned long>(ress::kMaxFields)) {
    const long nl = static_cast<long>(n);
    const long want = nl + ress::bytesFor(nl);
    // Comparing with the file size first keeps a huge count from causing a huge allocation. When
    // the bytes are not there, head stays short and the parser below answers ShortData.
    if (want <= size - 16 && ress::appendFromFile(head, f, want)) {
      long fixed = 0;
      for (long i = 0; i < nl; ++i) {
        const unsigned char t = static_cast<unsigned char>(head[static_cast<int>(16 + i)]);
        if (t == RESS_FSTRING1) fixed += 1;
        else if (t == RESS_FSTRING8) fixed += 8;
      }
      // The 8 is the width of X. One RESS_FSTRING1 and one RESS_FSTRING8 field give 1 + 8 + 8 = 17
      // bytes.
      const long rest = fixed + 8;
      const long left = static_cast<long>(size) - 16 - want;
      // The result is not needed: if bytes are lacking, readHeaderBody runs out of data and
      // reports it.
      ress::appendFromFile(head, f, rest <= left ? rest : left);
    }
  }
  IBinStream s(head);
  ReadError e = readSignature(s);
  if (e == NoError) e = readHeaderBody(s, x);
  if (e != NoError) return e;
  if (fseeko(f, static_cast<off_t>(s.position()), SEEK_SET)) return readError(SeekFailed);
  return NoError;
}

bool RawEssence::writeRowHeader(OBinStream& s) const {
  const int n = types.size();
  if (present.size() != n || notNull.size() != n) return false;
  unsigned long lengthBytes = 0;
  for (int i = 0; i < n; ++i) {
    // A never-null field has no presence bit in the row, so its absence could not be recorded. The
    // check runs before anything is written.
    if (notNull[i] && !present[i]) return false;
    if (present[i] && isVariableStringType(types[i]))
      lengthBytes += static_cast<unsigned long>(dfieldLenLen(types[i]));
  }
  // Only nullable fields keep a bit: 10 fields with 3 never-null ones store 7 bits in one byte.
  const KivBitSet bits = present.removed(notNull);
  // The stored size covers everything behind the 12-byte frame. With 20 data bytes, 7 nullable
  // fields and one present VSTRING2 it is 20 + 1 + 2 = 23. rowDataSize must therefore already
  // include the variable strings' bytes.
  const unsigned long size = rowDataSize + static_cast<unsigned long>(ress::bytesFor(bits.size())) + lengthBytes;
  if (!s.write4(kRowSignature) || !s.write8(size) || !bits.writeDataAsBytes(&s)) return false;
  for (int i = 0; i < n; ++i) {
    if (!present[i] || !isVariableStringType(types[i])) continue;
    const unsigned long len = fieldLengths[i];
    bool ok;
    switch (types[i]) {
      // A length too large for its type fails rather than being truncated. By then the signature,
      // size and presence bits are already in the stream.
      case RESS_VSTRING1: ok = len <= 0xFFUL && s.write1(static_cast<unsigned char>(len)); break;
      case RESS_VSTRING2: ok = len <= 0xFFFFUL && s.write2(static_cast<unsigned short>(len)); break;
      case RESS_VSTRING4: ok = len <= 0xFFFFFFFFUL && s.write4(static_cast<unsigned int>(len)); break;
      default: ok = s.write8(len); break;
    }
    if (!ok) return false;
  }
  return true;
}

RawEssence::ReadError RawEssence::readRowSignature(IBinStream& in, unsigned long* size) {
  unsigned int signature;
  unsigned long s;
  if (!in.read4(signature)) return readError(ShortData);
  if (signature != kRowSignature) return readError(BadRowSignature);
  if (!in.read8(s)) return readError(ShortData);
  // For now this includes the presence bits and length bytes; readRowHeaderBody subtracts them,
  // leaving the field data alone.
  rowDataSize = s;
  if (size) *size = s;
  return NoError;
}

bool RawEssence::readNextRowSignature(FILE* f, unsigned long* size, ReadError* error) {
  char frame[12];
  ReadError e;
  if (!f) {
    e = readError(NoFile);
  } else if (fread(frame, 1, sizeof frame, f) < sizeof frame) {
    // A remainder of 1 to 11 bytes also counts as the end of the rows. Since the function returns
    // false either way, the caller needs error to tell the end from a failed read.
    e = feof(f) ? NoError : readError(ShortData);
    if (error) *error = e;
    return false;
  } else {
    IBinStream s(frame, sizeof frame);
    e = readRowSignature(s, size);
  }
  if (error) *error = e;
  return e == NoError;
}

// The presence bits are decoded straight into present, a word of 32
// fields at a time: the never-null fields are present, the others take the
// stored bits in field order. Only words that differ from the last row are
// written, so no set is made per row.
RawEssence::ReadError RawEssence::readRowHeaderBody(IBinStream& s) {
  const int n = types.size();
  if (notNull.size() != n) return readError(BadPresenceBits);
  // Just the nullable fields have a stored bit, so k, not n, sets the number of presence bytes.
  const int k = n - notNull.weight();
  const long bitBytes = ress::bytesFor(k);
  if (bitBytes > s.bytesLeft()) return readError(ShortData);
  if (present.size() != n) present = KivBitSet(n, 1);
  const RESS_FIELD_TYPE* type = types.data();
  const uint32_t* never = notNull.data();
  const unsigned char* bits = reinterpret_cast<const unsigned char*>(s.next);
  unsigned long headerBytes = static_cast<unsigned long>(bitBytes);
  for (int w = 0, j = 0; w * 32 < n; ++w) {
    const int count = n - w * 32 < 32 ? n - w * 32 : 32;
    uint32_t on = 0;
    for (int b = 0; b < count; ++b) {
      if (!((never[w] >> b) & 1u)) {
        // j counts nullable fields only and runs on across words, lowest bit first. With four
        // fields, field 1 never-null, and stored bits 101, fields 0 and 3 are present, field 2 is
        // null, and on becomes 1 + 2 + 8 = 11.
        const bool stored = (bits[j >> 3] >> (j & 7)) & 1u;
        ++j;
        if (!stored) continue;
      }
      on |= 1u << b;
      const RESS_FIELD_TYPE t = type[w * 32 + b];
      if (isVariableStringType(t)) headerBytes += static_cast<unsigned long>(dfieldLenLen(t));
    }
    // Shifting a 32-bit value by 32 is undefined, so a full word gets its mask separately. In the
    // last word the mask keeps bits beyond the final field out of the comparison.
    const uint32_t mask = count == 32 ? ~0u : (1u << count) - 1u;
    if ((on ^ present.data()[w]) & mask) present.setIntAt(w * 32, on, count);
  }
  s.skip(bitBytes);
  // The row's size must cover its own header; otherwise the unsigned subtraction below would wrap
  // to a huge number.
  if (headerBytes > rowDataSize) return readError(ShortData);
  rowDataSize -= headerBytes;
  // The lengths of the present variable strings, little-endian in the
  // width of each type.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.next);
  int64_t left = s.bytesLeft();
  unsigned long* lengths = n > 0 ? fieldLengths.refData() : nullptr;
  for (int i = 0; i < n; ++i) {
    // A null string has no length in the row, and its entry in lengths keeps the old value. Read
    // fieldLengths of a variable string only where present is set.
    if (!isVariableStringType(type[i]) || !present[i]) continue;
    const int width = dfieldLenLen(type[i]);
    if (width > left) return readError(ShortData);
    unsigned long v = 0;
    // Goes from the highest byte down, so the bytes 34 12 (hex) give 0x1234 whatever the byte
    // order of the machine.
    for (int b = width - 1; b >= 0; --b) v = (v << 8) | p[b];
    lengths[i] = v;
    p += width;
    left -= width;
  }
  s.skip(s.bytesLeft() - left);
  return NoError;
}

// The row frames are walked in blocks of the file: a frame of fewer than
// 12 bytes at the end of the file ends the rows, and a body is skipped by
// its size alone, so the last row may end behind the end of the file.
RawEssence::ReadError RawEssence::createIndex(FILE* f, GVector<long>* offsets, long* end,
                                              Progress progress) {
  if (!offsets) return readError(NoFile);
  unsigned long extra = 0;
  ReadError e = readHeader(f, &extra);
  if (e != NoError) return e;
  if (progress) progress("Creating file index", static_cast<int>(KivDir::fileSize(f) / 65536));
  off_t position = ftello(f);
  // readHeader has already refused a negative X; this test keeps the sum with the position within
  // a long.
  if (position < 0 || static_cast<long>(extra) > LONG_MAX - position) return readError(SeekFailed);
  position += static_cast<off_t>(extra);
  ZdbBlocks blocks(f);
  GVector<long> starts(0);
  for (;;) {
    const char* frame = nullptr;
    long got = 0;
    bool readFailed = false;
    if (!blocks.at(position, 12, &frame, &got, &readFailed)) return readError(readFailed ? ShortData : SeekFailed);
    if (got < 12) break;
    IBinStream s(frame, 12);
    unsigned long size;
    e = readRowSignature(s, &size);
    if (e != NoError) return e;
    // Starts are gathered locally and handed over only after the whole walk, so an error or a stop
    // leaves the caller's offsets and end untouched.
    starts.append(static_cast<long>(position));
    if (static_cast<long>(size) < 0) return readError(NegativeSize);
    if (static_cast<long>(size) > LONG_MAX - 12 - position) return readError(SeekFailed);
    // The size does not count the 12-byte frame: a row at 100 with size 23 is followed by one at
    // 135.
    position += 12 + static_cast<off_t>(size);
    if (progress && progress(".", static_cast<int>(position / 65536))) return readError(Stopped);
  }
  if (progress) progress("\n", -1);
  *offsets = starts;
  if (end) *end = static_cast<long>(position);
  return NoError;
}

RawEssence::ReadError RawEssence::createIndex(FILE* f, KivFindex& index, Progress progress) {
  // These three members are set even if the walk then fails, while offsets and fileEnd change only
  // on success. The file is not closed here; that stays with the caller.
  index.file = f;
  index.current = -1;
  index.record = KivString();
  GVector<long> starts;
  long end = 0;
  ReadError e = createIndex(f, &starts, &end, progress);
  if (e != NoError) return e;
  index.offsets = starts;
  index.fileEnd = end;
  return NoError;
}

KivString RawEssence::fieldTypeAsString(RESS_FIELD_TYPE type) {
  const char* word;
  switch (type) {
    case RESS_NULL: word = "null"; break;
    case RESS_UINT1: case RESS_UINT2: case RESS_UINT4: case RESS_UINT8: word = "uint"; break;
    case RESS_INT1: case RESS_INT2: case RESS_INT4: case RESS_INT8: word = "int"; break;
    case RESS_FLOAT4: case RESS_FLOAT8: word = "float"; break;
    case RESS_FSTRING1: case RESS_FSTRING8: word = "string"; break;
    case RESS_VSTRING1: case RESS_VSTRING2: case RESS_VSTRING4: case RESS_VSTRING8: word = "vstring"; break;
    default: return KivString("unknown0");
  }
  // For string types the number is the width of the stored length, for numeric types the width of
  // the value: "vstring2", but "int4".
  const int number = type >= RESS_FSTRING1 ? dfieldLenLen(type) : dfieldLen(type);
  KivString s(word);
  s.appendf(4, "%d", number);
  return s;
}

KivString RawEssence::fieldAsString(int i) const {
  if (i < 0 || i >= types.size()) return KivString();
  KivString s;
  if (notNull.size() > i && notNull[i]) s.append("!");
  s += fieldTypeAsString(types[i]);
  const RESS_FIELD_TYPE t = types[i];
  // Numeric types end here, as in "!int4". Fixed strings add their length, as in "string1[12]",
  // and variable ones "[?]", because their length differs by row.
  if (t >= RESS_UINT1 && t <= RESS_FLOAT8) return s;
  if (t == RESS_FSTRING1 || t == RESS_FSTRING8) s.appendf(24, "[%lu]", fieldLengths[i]);
  else s.append("[?]");
  return s;
}

// Strings and RESS_NULL give 0, as their type alone fixes no data width; callers rely on this when
// they sum row sizes.
int RawEssence::dfieldLen(RESS_FIELD_TYPE type) {
  switch (type) {
    case RESS_UINT1: case RESS_INT1: return 1;
    case RESS_UINT2: case RESS_INT2: return 2;
    case RESS_UINT4: case RESS_INT4: case RESS_FLOAT4: return 4;
    case RESS_UINT8: case RESS_INT8: case RESS_FLOAT8: return 8;
    default: return 0;
  }
}

// The width of the length prefix, not of the text. For fixed strings the prefix is in the file
// header, for variable ones in each row where the field is present.
int RawEssence::dfieldLenLen(RESS_FIELD_TYPE type) {
  switch (type) {
    case RESS_FSTRING1: case RESS_VSTRING1: return 1;
    case RESS_VSTRING2: return 2;
    case RESS_VSTRING4: return 4;
    case RESS_FSTRING8: case RESS_VSTRING8: return 8;
    default: return 0;
  }
}

RawEssence::ReadError RawEssence::readError(ReadError e) { return e; }
