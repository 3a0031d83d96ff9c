// MemCompress reader: the per-length tables of a stored code, a look-up
// table that resolves every short code in one step, and the bounds-checked
// decoding of both block forms.
#include "base/io/memcompress.h"

#include <cstdint>  // for uint32_t, uint64_t, int64_t, INT64_MAX
#include <cstring>  // for memcpy, memset

#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"

namespace {

// Form byte of a stored block.
constexpr unsigned char PlainBlockForm = 0;
constexpr unsigned char CompressedBlockForm = 1;

// Per-length tables of a stored code, indexed by length 1..MaxCodeLength.
// Values stay far below 2^62: every number is at most count < 2^31.
struct CodeTable {
  int lmax = 0;
  int64_t distinct = 0;                                 // D
  int64_t start[MemCompress::MaxCodeLength + 1] = {};   // first code of each length
  int64_t first[MemCompress::MaxCodeLength + 1] = {};   // index of its first record
  uint64_t aligned[MemCompress::MaxCodeLength + 1] = {};  // start << (32 - L)
};

// Reads the Lmax per-length numbers and derives the canonical tables.
bool readCodeTable(IBinStream& in, int lmax, int count, CodeTable& t) {
  t.lmax = lmax;
  if (lmax == 0) {
    t.distinct = 1;
    return true;
  }
  int64_t number[MemCompress::MaxCodeLength + 1] = {};
  for (int len = lmax; len >= 1; --len) {
    int v = 0;
    if (!MemCompress::readBinaryLengthStat(&in, len, v) || v < 0) return false;
    number[len] = v;
    t.first[len] = t.distinct;
    t.distinct += v;
  }
  if (t.distinct < 1 || t.distinct > count) return false;
  t.start[lmax] = 0;
  for (int len = lmax; len > 1; --len) t.start[len - 1] = (t.start[len] + number[len]) >> 1;
  // A start of 2^len or more lies beyond every 32-bit window and never matches.
  for (int len = 1; len <= lmax; ++len)
    t.aligned[len] = static_cast<uint64_t>(t.start[len]) << (32 - len);
  return true;
}

// The shortest length whose left-aligned first code is not above the window:
// the left-aligned starts never increase with the length, and equal starts
// belong to lengths without codes in front of the next shorter one.
int codeLengthOf(const CodeTable& t, uint32_t window) {
  int lo = 1, hi = t.lmax;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (t.aligned[mid] <= window)
      hi = mid;
    else
      lo = mid + 1;
  }
  return t.aligned[lo] <= window ? lo : 0;  // 0: a malformed table
}

// The record index of the code of length len at the top of window; -1 when
// it is not below D.
int64_t recordIndexOf(const CodeTable& t, int len, uint32_t window) {
  int64_t index = t.first[len] + static_cast<int64_t>(window >> (32 - len)) - t.start[len];
  return index < 0 || index >= t.distinct ? -1 : index;
}

// Codes of up to ShortCodeBits bits, looked up by the top bits of the
// window; an entry of length 0 leaves the code to the search above.
constexpr int ShortCodeBits = 11;
struct ShortCode {
  uint32_t index;
  uint32_t length;
};
struct ShortCodeTable {
  int bits = 1;  // index width, 1..ShortCodeBits
  ShortCode entry[1 << ShortCodeBits];
};

// Fills the entries of every length that the window's top bits decide. The
// search finds the shortest length whose first code is not above the
// window; while the first codes never increase with the length, that is
// length L exactly for the windows in [aligned(L), aligned(L - 1)), and for
// L <= bits those bounds are whole table entries. Tables where a first code
// increases (only malformed blocks have them) keep the search for every code.
void buildShortCodeTable(const CodeTable& t, ShortCodeTable& s) {
  s.bits = t.lmax < ShortCodeBits ? t.lmax : ShortCodeBits;
  const uint32_t size = 1u << s.bits;
  std::memset(s.entry, 0, sizeof(ShortCode) * size);
  for (int len = 2; len <= t.lmax; ++len)
    if (t.aligned[len] > t.aligned[len - 1]) return;
  const int shift = 32 - s.bits;
  uint64_t upper = uint64_t(1) << 32;  // aligned(L - 1), capped at the window's range
  for (int len = 1; len <= s.bits; ++len) {
    uint64_t lower = t.aligned[len];
    if (lower < upper) {
      for (uint64_t v = lower >> shift; v < (upper >> shift); ++v) {
        int64_t index = recordIndexOf(t, len, static_cast<uint32_t>(v << shift));
        if (index < 0) continue;
        s.entry[v].index = static_cast<uint32_t>(index);
        s.entry[v].length = static_cast<uint32_t>(len);
      }
      upper = lower;
    }
  }
}

inline uint64_t loadBigEndian64(const unsigned char* p) {
  uint64_t v;
  memcpy(&v, p, 8);
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return __builtin_bswap64(v);
#else
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&v);
  uint64_t r = 0;
  for (int i = 0; i < 8; ++i) r = r << 8 | b[i];
  return r;
#endif
}

// One record copy: a fixed size for records of 1, 2, 4 and 8 bytes (N), so
// that it compiles to a single move; N 0 copies n bytes.
template <unsigned N>
inline void copyRecord(unsigned char* dst, const unsigned char* src, unsigned long n) {
  if constexpr (N == 0)
    memcpy(dst, src, n);
  else
    memcpy(dst, src, N);
}

// Decodes count codes from bits[0, bitBytes) and copies their records. While
// eight stream bytes remain, each refill tops the left-aligned window up to
// at least 56 stream bits, enough for two codes of at most 24; the last
// bytes are taken one at a time, each code checked against the bits left.
template <unsigned N>
bool decodeRecords(const CodeTable& t, const unsigned char* records, const unsigned char* bits,
                   uint64_t bitBytes, int count, unsigned char* out, unsigned long n,
                   unsigned long stride) {
  ShortCodeTable shortCodes;
  buildShortCodeTable(t, shortCodes);
  const ShortCode* entry = shortCodes.entry;
  const int entryShift = 64 - shortCodes.bits;
  const unsigned char* end = bits + bitBytes;
  uint64_t acc = 0;  // pending bits, left-aligned
  int have = 0;      // number of pending bits that came from the stream
  int i = 0;
  unsigned char* dst = out;
  const int perRefill = 56 / t.lmax;
  while (count - i >= perRefill && end - bits >= 8) {
    // The bits below `have` are those of the next bytes already, so the
    // next refill may overlap them.
    acc |= loadBigEndian64(bits) >> have;
    bits += (63 - have) >> 3;
    have |= 56;
    for (int k = 0; k < perRefill; ++k) {
      const ShortCode& e = entry[acc >> entryShift];
      int64_t index = e.index;
      int len = static_cast<int>(e.length);
      if (len == 0) {
        uint32_t window = static_cast<uint32_t>(acc >> 32);
        len = codeLengthOf(t, window);
        if (len == 0) return false;
        index = recordIndexOf(t, len, window);
        if (index < 0) return false;
      }
      copyRecord<N>(dst, records + static_cast<uint64_t>(index) * n, n);
      dst += stride;
      acc <<= len;
      have -= len;
    }
    i += perRefill;
  }
  acc = have > 0 ? acc & (~uint64_t(0) << (64 - have)) : 0;
  for (; i < count; ++i) {
    while (have <= 56 && bits < end) {
      acc |= static_cast<uint64_t>(*bits++) << (56 - have);
      have += 8;
    }
    uint32_t window = static_cast<uint32_t>(acc >> 32);
    int len = codeLengthOf(t, window);
    if (len == 0 || len > have) return false;  // bad table or stream too short
    int64_t index = recordIndexOf(t, len, window);
    if (index < 0) return false;
    copyRecord<N>(dst, records + static_cast<uint64_t>(index) * n, n);
    dst += stride;
    acc <<= len;
    have -= len;
  }
  return true;
}

bool decodeRecordsOfSize(const CodeTable& t, const unsigned char* records,
                         const unsigned char* bits, uint64_t bitBytes, int count,
                         unsigned char* out, unsigned long n, unsigned long stride) {
  switch (n) {
    case 1: return decodeRecords<1>(t, records, bits, bitBytes, count, out, n, stride);
    case 2: return decodeRecords<2>(t, records, bits, bitBytes, count, out, n, stride);
    case 4: return decodeRecords<4>(t, records, bits, bitBytes, count, out, n, stride);
    case 8: return decodeRecords<8>(t, records, bits, bitBytes, count, out, n, stride);
    default: return decodeRecords<0>(t, records, bits, bitBytes, count, out, n, stride);
  }
}

bool copyPlain(const unsigned char* src, uint64_t available, int count, unsigned char* out,
               unsigned long n, unsigned long stride) {
  if (available / static_cast<uint64_t>(count) < n) return false;
  if (stride == n) {
    memcpy(out, src, static_cast<uint64_t>(count) * n);
    return true;
  }
  for (int i = 0; i < count; ++i)
    memcpy(out + static_cast<uint64_t>(i) * stride, src + static_cast<uint64_t>(i) * n, n);
  return true;
}

bool validRecordShape(unsigned long n, unsigned long width) {
  bool knownWidth = width == 1 || width == 2 || width == 4 || width == 8;
  return knownWidth && n > 0 && n % width == 0;
}

}  // namespace

bool MemCompress::readBinaryLengthStat(IBinStream* is, int L, int& number) {
  if (L < 8) {
    unsigned char v;
    if (!is->read1(v)) return false;
    number = v;
    return true;
  }
  if (L <= 15) {
    unsigned short v;
    if (!is->read2(v)) return false;
    number = v;
    return true;
  }
  return is->read4(number);
}

bool MemCompress::decompress(const KivString& block, int count, void* dst, unsigned long n,
                             unsigned long stride, unsigned long width) {
  if (count == 0) return true;
  return decompress(reinterpret_cast<const unsigned char*>(block.data()), count, dst, n, stride,
                    width, static_cast<unsigned long>(block.length()), nullptr);
}

bool MemCompress::decompress(const unsigned char* block, int count, void* dst, unsigned long n,
                             unsigned long stride, unsigned long width, unsigned long blockLength,
                             void*) {
  if (count <= 0 || block == nullptr || dst == nullptr || !validRecordShape(n, width)) return false;
  if (blockLength > static_cast<unsigned long>(INT64_MAX)) return false;
  if (stride == 0) stride = n;
  unsigned char* out = static_cast<unsigned char*>(dst);
  IBinStream in(reinterpret_cast<const char*>(block), static_cast<int64_t>(blockLength));
  unsigned char form = 0, lmax = 0;
  if (!in.read1(form)) return false;
  if (form == PlainBlockForm) return copyPlain(block + 1, blockLength - 1, count, out, n, stride);
  if (form != CompressedBlockForm) return false;
  if (!in.read1(lmax) || lmax > MaxCodeLength) return false;
  CodeTable table;
  if (!readCodeTable(in, lmax, count, table)) return false;

  uint64_t left = static_cast<uint64_t>(in.bytesLeft());
  if (left / static_cast<uint64_t>(table.distinct) < n) return false;
  const unsigned char* records = block + in.position();
  uint64_t recordBytes = static_cast<uint64_t>(table.distinct) * n;
  if (lmax == 0) {
    for (int i = 0; i < count; ++i) memcpy(out + static_cast<uint64_t>(i) * stride, records, n);
    return true;
  }
  return decodeRecordsOfSize(table, records, records + recordBytes, left - recordBytes, count,
                             out, n, stride);
}
