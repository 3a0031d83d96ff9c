// OBinStream and IBinStream: little- and big-endian scalars, raw bytes,
// packed lengths ("0x80 + n", "0xF9" null, or 4 bytes big-endian) and
// length-prefixed C strings, written to a KivString and read from memory.
#include "base/io/ubinstream.h"

#include <cstring>  // for memcpy

// Shared by all output streams. Each writer fills it and has it copied out at once, so a field
// must be taken out before another one is put in, on whichever stream.
char OBinStream::buff_[16];

namespace {

// The first byte of a packed length decides its form: 0x80 to 0xF8 hold the lengths 0 to 120, 0xF9
// means null, and anything below 0x80 is the top byte of a four-byte length.
constexpr unsigned char kPackedNull = 0xF9;
constexpr unsigned char kPackedShortBase = 0x80;
constexpr unsigned int kPackedShortMax = 120;

// Shifting makes the result independent of the byte order of the machine: 0x1234 with width 2
// gives 34 12 here and 12 34 in putBE. Eight-byte fields need an unsigned long of 64 bits.
void putLE(char* out, unsigned long v, int width) {
  for (int i = 0; i < width; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putBE(char* out, unsigned long v, int width) {
  for (int i = 0; i < width; ++i) out[width - 1 - i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

unsigned long getLE(const char* p, int width) {
  unsigned long v = 0;
  // The cast to unsigned char matters: where char is signed, a byte such as 0x80 would otherwise
  // be sign-extended and set all the higher bits.
  for (int i = 0; i < width; ++i) v |= static_cast<unsigned long>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

unsigned long getBE(const char* p, int width) {
  unsigned long v = 0;
  for (int i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// Copies the bit pattern and does not convert the value, so 1.0f becomes 0x3F800000 and not 1.
unsigned int floatBits(float f) {
  unsigned int u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

unsigned long doubleBits(double d) {
  unsigned long u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

}  // namespace

// ---- OBinStream ---------------------------------------------------------

OBinStream::OBinStream() : KivString(""), owns(true) {}

// Runs before the KivString base destructor, which would otherwise release a buffer that has been
// handed over.
OBinStream::~OBinStream() {
  StrData* d = record();
  if (!owns && d) {
    // The buffer now belongs to whoever took it: leave it out of the release.
    d->buffer = nullptr;
    d->capacity = 0;
    d->length = 0;
  }
}

// Appends the first width bytes of buff_, detaching a shared payload first.
bool OBinStream::appendScratch(int width) {
  // A sole, own buffer with room for eight bytes and the NUL takes the
  // field in place (eight bytes copied, width kept): records are written a
  // field at a time.
  StrData* d = record();
  // The strict comparison keeps a byte for the closing zero: at length 7 and capacity 16 the copy
  // fills bytes 7 to 14, and even a full eight-byte field leaves 15 for the zero.
  if (d && d->buffer && d->useCount == 1 && d->bufferMode == 0 && d->length + 8 < d->capacity) {
    std::memcpy(d->buffer + d->length, buff_, 8);
    // Only width bytes count. The copied rest is left over from earlier fields and is overwritten
    // by the closing zero and the next write.
    d->length += width;
    d->buffer[d->length] = 0;
    return true;
  }
  unlink();
  quickAdd(buff_, width);
  return true;
}

bool OBinStream::write1(unsigned char v) {
  buff_[0] = static_cast<char>(v);
  return appendScratch(1);
}

bool OBinStream::write1(signed char v) { return write1(static_cast<unsigned char>(v)); }
bool OBinStream::write(unsigned char v) { return write1(v); }
bool OBinStream::write(signed char v) { return write1(v); }
bool OBinStream::write(bool v) { return write1(static_cast<unsigned char>(v ? 1 : 0)); }

bool OBinStream::write2(unsigned short v) {
  putLE(buff_, v, 2);
  return appendScratch(2);
}

bool OBinStream::write2(short v) { return write2(static_cast<unsigned short>(v)); }
bool OBinStream::write(unsigned short v) { return write2(v); }
bool OBinStream::write(short v) { return write2(v); }

bool OBinStream::write2BE(short v) {
  putBE(buff_, static_cast<unsigned short>(v), 2);
  return appendScratch(2);
}

bool OBinStream::write4(unsigned int v) {
  putLE(buff_, v, 4);
  return appendScratch(4);
}

bool OBinStream::write4(int v) { return write4(static_cast<unsigned int>(v)); }
bool OBinStream::write(int v) { return write4(v); }
bool OBinStream::write(unsigned int v) { return write4(v); }
bool OBinStream::write4(float v) { return write4(floatBits(v)); }

bool OBinStream::write4BE(unsigned int v) {
  putBE(buff_, v, 4);
  return appendScratch(4);
}

bool OBinStream::write4BE(int v) { return write4BE(static_cast<unsigned int>(v)); }
bool OBinStream::write4BE(float v) { return write4BE(floatBits(v)); }

// A long takes four bytes, the low 32 bits; write8 keeps the full value. The matching read(long&)
// extends the sign again, so -1 is written as FF FF FF FF and comes back as -1.
bool OBinStream::write(long v) { return write4(static_cast<unsigned int>(v)); }
bool OBinStream::write(unsigned long v) { return write4(static_cast<unsigned int>(v)); }

bool OBinStream::write8(unsigned long v) {
  putLE(buff_, v, 8);
  return appendScratch(8);
}

bool OBinStream::write8(long v) { return write8(static_cast<unsigned long>(v)); }
bool OBinStream::write8(double v) { return write8(doubleBits(v)); }

bool OBinStream::write8BE(long v) {
  putBE(buff_, static_cast<unsigned long>(v), 8);
  return appendScratch(8);
}

bool OBinStream::write8BE(double v) { return write8BE(static_cast<long>(doubleBits(v))); }

bool OBinStream::writeBytes(int n, const char* p) {
  // Writing nothing succeeds even with a null pointer, so this test has to come before the refusal
  // below.
  if (n == 0) return true;
  if (!p || n < 0) return false;
  unlink();
  quickAdd(p, n);
  return true;
}

// Lengths up to 120 take one byte and larger ones four: 5 becomes 85, 120 becomes F8, and 200
// becomes 00 00 00 C8.
bool OBinStream::writePackedLength(int n) {
  // Compared unsigned: a negative count never takes the one-byte form.
  if (static_cast<unsigned int>(n) <= kPackedShortMax)
    return write1(static_cast<unsigned char>(kPackedShortBase + n));
  return write4BE(n);
}

bool OBinStream::writePackedNull() { return write1(kPackedNull); }

bool OBinStream::writeStringVek(const KivString& s) {
  KivString keep(s);  // s may be this stream itself
  int n = keep.length();
  // The count includes the closing zero: "abc" is written as 00 00 00 04, the three letters and
  // 00, and an empty string as 00 00 00 01 00. The cast selects one write1 overload, since a plain
  // 0 would fit the signed and the unsigned one equally well.
  return write4BE(n + 1) && writeBytes(n, keep.c_str()) && write1(static_cast<unsigned char>(0));
}

bool OBinStream::writeCStringVek(const char* s) { return writeStringVek(KivString(s)); }

// Overwrites width bytes of buff_ at offset; offsets outside the written
// bytes are refused without writing.
bool OBinStream::modifyScratch(long offset, int width) {
  // The field must lie wholly inside the written bytes: with length 10 and width 4 the last
  // accepted offset is 6. If fewer than width bytes exist, the limit is negative and every offset
  // is refused, so patching never makes the stream longer.
  if (offset < 0 || offset > static_cast<long>(length()) - width) return false;
  std::memcpy(chars() + offset, buff_, static_cast<size_t>(width));
  return true;
}

bool OBinStream::modify1(long offset, unsigned char v) {
  buff_[0] = static_cast<char>(v);
  return modifyScratch(offset, 1);
}

bool OBinStream::modify2(long offset, unsigned short v) {
  putLE(buff_, v, 2);
  return modifyScratch(offset, 2);
}

bool OBinStream::modify4(long offset, unsigned int v) {
  putLE(buff_, v, 4);
  return modifyScratch(offset, 4);
}

bool OBinStream::modify8(long offset, unsigned long v) {
  putLE(buff_, v, 8);
  return modifyScratch(offset, 8);
}

bool OBinStream::modify4BE(long offset, unsigned int v) {
  putBE(buff_, v, 4);
  return modifyScratch(offset, 4);
}

// ---- IBinStream ---------------------------------------------------------

IBinStream::IBinStream(const KivString& s) : first(s.data()), next(first), size(s.length()) {}

// A null pointer or a negative count gives an empty stream, on which reads fail without touching
// memory.
IBinStream::IBinStream(const char* p, int64_t n)
    : first(p ? p : KivString::emptyStr), next(first), size(p && n > 0 ? n : 0) {}

// Moves the position on by width and returns the bytes read, or null when
// they run past the end (the position then stays past the end).
const char* IBinStream::take(int width) {
  const char* p = next;
  bool fits = width <= bytesLeft();
  // Moves on even when the read fails, which makes the failure last: with two bytes left a failed
  // read4 is followed by a failing read1, and the two stray bytes are not taken for a later field.
  next += width;
  return fits ? p : nullptr;
}

// Unlike take, a refused skip leaves the position where it was. The count is compared with what
// remains, so a huge n cannot overflow an addition.
bool IBinStream::skip(int64_t n) {
  if (n < 0 || n > size - position()) return false;
  next += n;
  return true;
}

bool IBinStream::read1(unsigned char& v) {
  const char* p = take(1);
  if (!p) return false;
  v = static_cast<unsigned char>(*p);
  return true;
}

bool IBinStream::read1(signed char& v) {
  const char* p = take(1);
  if (!p) return false;
  v = static_cast<signed char>(*p);
  return true;
}

bool IBinStream::read(unsigned char& v) { return read1(v); }
bool IBinStream::read(signed char& v) { return read1(v); }

bool IBinStream::read(bool& v) {
  unsigned char b;
  if (!read1(b)) return false;
  // Any nonzero byte counts as true, although write(bool) produces only 0 and 1.
  v = b != 0;
  return true;
}

bool IBinStream::read2(unsigned short& v) {
  const char* p = take(2);
  if (!p) return false;
  // The readers assign the result only after take succeeded, so a caller's variable keeps its old
  // value when the data runs out.
  v = static_cast<unsigned short>(getLE(p, 2));
  return true;
}

bool IBinStream::read2(short& v) {
  unsigned short u;
  if (!read2(u)) return false;
  // Going through the unsigned type puts the sign back: FF FF is read as 65535 and becomes -1.
  v = static_cast<short>(u);
  return true;
}

bool IBinStream::read(unsigned short& v) { return read2(v); }
bool IBinStream::read(short& v) { return read2(v); }

bool IBinStream::read4(unsigned int& v) {
  const char* p = take(4);
  if (!p) return false;
  v = static_cast<unsigned int>(getLE(p, 4));
  return true;
}

bool IBinStream::read4(int& v) {
  unsigned int u;
  if (!read4(u)) return false;
  v = static_cast<int>(u);
  return true;
}

bool IBinStream::read(int& v) { return read4(v); }
bool IBinStream::read(unsigned int& v) { return read4(v); }

bool IBinStream::read4(float& v) {
  unsigned int u;
  if (!read4(u)) return false;
  // Undoes floatBits by copying the bits back without a numeric conversion.
  std::memcpy(&v, &u, sizeof v);
  return true;
}

bool IBinStream::read(long& v) {
  int i;
  if (!read4(i)) return false;
  // The int is widened with its sign. The unsigned version below fills the upper bits with zeros,
  // so the same FF FF FF FF reads there as 4294967295.
  v = i;
  return true;
}

bool IBinStream::read(unsigned long& v) {
  unsigned int u;
  if (!read4(u)) return false;
  v = u;
  return true;
}

bool IBinStream::read8(unsigned long& v) {
  const char* p = take(8);
  if (!p) return false;
  v = getLE(p, 8);
  return true;
}

bool IBinStream::read8(long& v) {
  unsigned long u;
  if (!read8(u)) return false;
  v = static_cast<long>(u);
  return true;
}

bool IBinStream::read8(double& v) {
  unsigned long u;
  if (!read8(u)) return false;
  std::memcpy(&v, &u, sizeof v);
  return true;
}

bool IBinStream::read4BE(unsigned int& v) {
  const char* p = take(4);
  if (!p) return false;
  v = static_cast<unsigned int>(getBE(p, 4));
  return true;
}

bool IBinStream::read4BE(int& v) {
  unsigned int u;
  if (!read4BE(u)) return false;
  v = static_cast<int>(u);
  return true;
}

bool IBinStream::read3MoreBE(unsigned int& v) {
  // Stepping back needs a byte before the position inside the range.
  if (position() < 1 || position() > size) return false;
  // The byte already read becomes the top byte of the number. After reading 00 from 00 00 00 C8,
  // the position goes back by one and all four bytes together give 200.
  --next;
  return read4BE(v);
}

// Reverses writePackedLength and writePackedNull. A first byte of 85 gives 5, and 00 leads to the
// four-byte form. Null reports length 0, so only isNull tells it from an empty item.
bool IBinStream::readPackedLength(int& n, bool* isNull) {
  unsigned char b;
  if (!read1(b)) return false;
  if (b < kPackedShortBase) {
    unsigned int v;
    if (!read3MoreBE(v)) return false;
    n = static_cast<int>(v);  // first byte below 0x80: at most 0x7FFFFFFF
    if (isNull) *isNull = false;
    return true;
  }
  if (b <= kPackedShortBase + kPackedShortMax) {
    n = b - kPackedShortBase;
    if (isNull) *isNull = false;
    return true;
  }
  if (b == kPackedNull) {
    n = 0;
    if (isNull) *isNull = true;
    return true;
  }
  // First bytes from 0xFA to 0xFF have no meaning in this format. The byte has been consumed by
  // then, and n and isNull are unchanged.
  return false;
}

// Copies as much as is there and returns that count: asking for 10 with 3 left yields 3. In
// contrast to take, it does not move past the end. After an earlier failed read, or with a
// negative n, it copies nothing and returns 0.
long IBinStream::sgetn(char* p, long n) {
  int64_t k = bytesLeft();
  if (n < k) k = n;
  if (k <= 0) return 0;
  std::memcpy(p, next, static_cast<size_t>(k));
  next += k;
  return static_cast<long>(k);
}
