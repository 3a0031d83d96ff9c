// Deflate decoder: table construction (huft_build) into packed 32-bit
// entries, the stored, fixed and dynamic block decoders, the
// literal/length/distance loop with its fast path, and its two entries:
// inflateBuffer, which decodes straight into the caller's block, and
// inflateStream (inflateX over the shared gzip/zip state), which decodes
// into a sliding buffer sent on in window-sized pieces.
#include "engine/util/inflate.h"

#include "engine/util/compressed.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const unsigned BMAX = 15;    // longest code
const unsigned N_MAX = 288;  // most codes in one table

// Packed entries (huft): bits 0-5 the bits the entry takes from the input
// (the code with its extra bits, so that one shift consumes both; for a
// link the first-level width), bit 6 a second symbol in the entry (on a
// literal a second literal, on a length a literal in front of it), bit 7
// a literal, bits 8-13 the code's own bits (for a link the sub-table's
// width; for a pair of literals the first one's; for a literal and a
// length both codes' bits), bit 14 a link, bit 15 the end of the block
// (value 0) or an invalid code (value 1), bits 16-31 the literal (a pair:
// the first in bits 16-23, the second in 24-31), the base length or
// distance, or the sub-table's offset from the table start; a literal and
// a length hold the literal in bits 16-23 and the base length less 3 in
// bits 24-31. Entries of two symbols exist only in the first level of the
// tables the fast loop reads; the slow path has a copy without them.
// Nothing but the bits consumed lies in bits 0-5, so the fast loop may
// subtract whole entries from its bit count, which it reads modulo 64, and
// shift by a whole entry's bits 8 and up.
const uint32_t SecondLiteral = 1u << 6;
const uint32_t LeadLiteral = 1u << 6;  // the same bit on a length entry
const uint32_t KindLiteral = 1u << 7;  // also every symbol of the code-length code
const uint32_t KindLink = 1u << 14;
const uint32_t KindSpecial = 1u << 15;  // end of block, or no such code (and codes 286, 287)
const uint32_t KindLength = 0;          // a base length or distance with extra bits

inline uint32_t packEntry(uint32_t kind, unsigned total, unsigned codeBits, unsigned value) {
  return kind | total | (codeBits << 8) | (value << 16);
}
inline uint32_t endEntry(unsigned len) { return packEntry(KindSpecial, len, len, 0); }
inline uint32_t invalidEntry(unsigned width) { return packEntry(KindSpecial, width, width, 1); }
inline unsigned entryTotal(uint32_t e) { return e & 63; }
inline unsigned entryCodeBits(uint32_t e) { return (e >> 8) & 63; }
inline unsigned entryValue(uint32_t e) { return e >> 16; }
inline bool isKind(uint32_t e, uint32_t kind) { return (e & kind) != 0; }
inline bool isEnd(uint32_t e) { return (e >> 15) == 1; }
inline bool isInvalid(uint32_t e) { return (e >> 15) == 3; }
// The bits the slow path needs in hand to tell which entry applies.
inline unsigned entryLookupBits(uint32_t e) {
  return isKind(e, KindLink) ? entryTotal(e) : entryCodeBits(e);
}

const unsigned char INVALID_EXTRA = 99;  // extra-bits mark of codes 286, 287

// Lengths of codes 257..287 and their extra bits (286, 287 invalid).
const unsigned short cplens[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 15,
                                   17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83,
                                   99, 115, 131, 163, 195, 227, 258, 0, 0};
const unsigned char cplext[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1,
                                  1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4,
                                  4, 4, 5, 5, 5, 5, 0, INVALID_EXTRA, INVALID_EXTRA};
// Distances of codes 0..29 and their extra bits.
const unsigned short cpdist[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const unsigned char cpdext[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Order in which the code-length code lengths are stored.
const unsigned char border[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                  11, 4, 12, 3, 13, 2, 14, 1, 15};

// First-level widths of every table the codes are decoded with: each
// literal/length code of up to 10 bits and distance code of up to 8 bits in
// one look-up. Wider tables cost more to build for each block than they
// save.
const int lbits = 10;
const int dbits = 8;

inline uint64_t lowMask(unsigned n) { return (uint64_t(1) << n) - 1; }

// The low len bits of code (len <= 16) in reverse order: Huffman codes are
// stored most significant bit first, tables are indexed by the input's
// least significant bits first.
struct ByteReversal {
  unsigned char r[256];
  ByteReversal() {
    for (unsigned i = 0; i < 256; i++) {
      unsigned v = 0;
      for (unsigned k = 0; k < 8; k++) v |= ((i >> k) & 1) << (7 - k);
      r[i] = static_cast<unsigned char>(v);
    }
  }
};
const ByteReversal byteReversal;

inline unsigned reverseBits(unsigned code, unsigned len) {
  unsigned r16 = unsigned(byteReversal.r[code & 0xff]) << 8 | byteReversal.r[(code >> 8) & 0xff];
  return r16 >> (16 - len);
}

// Counts and checks the lengths; fills count[] and returns 0, or 2 for a
// length beyond BMAX.
int countLengths(const unsigned* b, unsigned n, unsigned count[BMAX + 1]) {
  std::memset(count, 0, sizeof(unsigned) * (BMAX + 1));
  for (unsigned i = 0; i < n; i++) {
    if (b[i] > BMAX) return 2;
    count[b[i]]++;
  }
  return 0;
}

// The entry of symbol value with a code of len bits (past the first level
// for sub-table entries).
huft makeEntry(unsigned value, unsigned s, const unsigned short* d, const unsigned char* e,
               unsigned len) {
  if (value < s) return value < 256 ? packEntry(KindLiteral, len, len, value) : endEntry(len);
  unsigned extra = e[value - s];
  if (extra == INVALID_EXTRA) return invalidEntry(len);
  return packEntry(KindLength, len + extra, len, d[value - s]);
}

}  // namespace

namespace {

// huft_build with a choice: keepWidth builds the first level at exactly the
// requested width, which the fast loop's fixed masks need, and with spare
// entries allocated after the table, whose size goes to *size.
int buildCodeTable(const unsigned* b, unsigned n, unsigned s, const unsigned short* d,
                   const unsigned char* e, huft** t, int* m, bool keepWidth,
                   unsigned spare = 0, unsigned* size = nullptr) {
  *t = nullptr;
  if (n > N_MAX) return 2;
  unsigned count[BMAX + 1];
  if (countLengths(b, n, count)) return 2;
  if (count[0] == n) {  // no codes: a table that decodes nothing
    *m = 0;
    return 0;
  }
  unsigned minLen = 1, maxLen = BMAX;
  while (count[minLen] == 0) minLen++;
  while (count[maxLen] == 0) maxLen--;
  unsigned root = *m < int(minLen) ? minLen : unsigned(*m);
  if (root > maxLen) root = maxLen;
  if (keepWidth) root = unsigned(*m);
  *m = int(root);

  // Kraft sum: over-subscribed codes cannot be decoded at all.
  long left = 1;
  for (unsigned len = 1; len <= BMAX; len++) {
    left = (left << 1) - long(count[len]);
    if (left < 0) return 2;
  }
  const bool incomplete = left > 0 && maxLen != 1;

  // Symbols sorted by length, then value; canonical first codes per length.
  unsigned offs[BMAX + 2], sorted[N_MAX], firstCode[BMAX + 1];
  offs[1] = 0;
  for (unsigned len = 1; len <= BMAX; len++) offs[len + 1] = offs[len] + count[len];
  for (unsigned i = 0; i < n; i++)
    if (b[i]) sorted[offs[b[i]]++] = i;
  unsigned code = 0;
  count[0] = 0;
  for (unsigned len = 1; len <= BMAX; len++) {
    code = (code + count[len - 1]) << 1;
    firstCode[len] = code;
  }

  // Width of the sub-table under each first-level index: the longest code
  // with that prefix, less the first-level width.
  const unsigned rootSize = 1u << root;
  unsigned char subWidth[1u << BMAX];
  if (maxLen > root) std::memset(subWidth, 0, rootSize);
  unsigned total = rootSize;
  unsigned nSorted = 0;
  for (unsigned len = 1; len <= BMAX; len++) nSorted += count[len];
  // The first-level indices that lead to sub-tables, in order of their
  // shortest long code.
  unsigned linked[N_MAX];
  unsigned nLinked = 0;
  const bool longCodes = maxLen > root;
  if (longCodes) {
    unsigned next[BMAX + 1];
    std::memcpy(next, firstCode, sizeof next);
    for (unsigned k = 0; k < nSorted; k++) {
      unsigned len = b[sorted[k]];
      unsigned c = next[len]++;
      if (len <= root) continue;
      unsigned idx = reverseBits(c >> (len - root), root);
      if (subWidth[idx] == 0) linked[nLinked++] = idx;
      if (subWidth[idx] < len - root) subWidth[idx] = static_cast<unsigned char>(len - root);
    }
  }
  for (unsigned i = 0; i < nLinked; i++) total += 1u << subWidth[linked[i]];

  huft* tab = static_cast<huft*>(std::malloc(sizeof(huft) * (total + spare)));
  if (!tab) return 3;
  if (size) *size = total;
  // Entries no code reaches are invalid, with their table's full width so
  // that the slow path fetches all the bits it may before calling the code
  // invalid. A complete code reaches every entry.
  const bool complete = left == 0;
  if (!complete) {
    const huft rootInvalid = invalidEntry(root);
    for (unsigned i = 0; i < rootSize; i++) tab[i] = rootInvalid;
  }
  unsigned offset = rootSize;
  for (unsigned l = 0; l < nLinked; l++) {
    const unsigned i = linked[l];
    unsigned size = 1u << subWidth[i];
    if (!complete) {
      const huft subInvalid = invalidEntry(subWidth[i]);
      for (unsigned j = 0; j < size; j++) tab[offset + j] = subInvalid;
    }
    tab[i] = packEntry(KindLink, root, subWidth[i], offset);
    offset += size;
  }

  unsigned next[BMAX + 1];
  std::memcpy(next, firstCode, sizeof next);
  for (unsigned k = 0; k < nSorted; k++) {
    unsigned value = sorted[k], len = b[value];
    unsigned c = next[len]++;
    if (len <= root) {
      huft h = makeEntry(value, s, d, e, len);
      for (unsigned j = reverseBits(c, len); j < rootSize; j += 1u << len) tab[j] = h;
      continue;
    }
    unsigned rest = len - root;
    huft link = tab[reverseBits(c >> rest, root)];
    huft* st = tab + entryValue(link);
    unsigned size = 1u << entryCodeBits(link);
    huft h = makeEntry(value, s, d, e, rest);
    for (unsigned j = reverseBits(c & ((1u << rest) - 1), rest); j < size; j += 1u << rest)
      st[j] = h;
  }
  *t = tab;
  return incomplete ? 1 : 0;
}

}  // namespace

int huft_build(const unsigned* b, unsigned n, unsigned s,
               const unsigned short* d, const unsigned char* e, huft** t,
               int* m) {
  return buildCodeTable(b, n, s, d, e, t, m, false);
}

void huft_free(huft* t) { std::free(t); }

namespace {

// Joins two symbols into one first-level entry of t wherever the first
// one, a literal, leaves bits enough to tell the second, a literal or a
// length: that entry then emits both. clean is the first level as built,
// which the second symbols are read from.
void pairSymbols(huft* t, const huft* clean, unsigned root) {
  const unsigned size = 1u << root;
  for (unsigned i = 0; i < size; i++) {
    huft first = clean[i];
    if (!isKind(first, KindLiteral)) continue;
    unsigned l1 = entryTotal(first);
    if (l1 >= root) continue;
    huft second = clean[i >> l1];
    unsigned l2 = entryCodeBits(second);
    if (l1 + l2 > root) continue;
    const unsigned literal = entryValue(first) & 0xff;
    if (isKind(second, KindLiteral)) {
      t[i] = packEntry(KindLiteral | SecondLiteral, l1 + l2, l1,
                       literal | (entryValue(second) & 0xff) << 8);
    } else if (!isKind(second, KindLink | KindSpecial)) {
      t[i] = packEntry(KindLength | LeadLiteral, l1 + entryTotal(second), l1 + l2,
                       literal | (entryValue(second) - 3) << 8);
    }
  }
}

// The literal/length table of one block: the table as built with, after
// it, its first level again as the slow path reads it (*slow); the fast
// loop's first level pairs symbols. Results as buildCodeTable.
int buildLiteralTable(const unsigned* b, unsigned n, huft** t, const huft** slow) {
  int m = lbits;
  unsigned size = 0;
  int r = buildCodeTable(b, n, 257, cplens, cplext, t, &m, true, 1u << lbits, &size);
  if (r > 1 || !*t) return r;
  huft* clean = *t + size;
  std::memcpy(clean, *t, sizeof(huft) << lbits);
  pairSymbols(*t, clean, lbits);
  *slow = clean;
  return r;
}

// The tables of the fixed code, built once: they never change.
struct FixedTables {
  huft* tl = nullptr;
  const huft* tlSlow = nullptr;
  huft* td = nullptr;
  int bd = dbits;
  int result = 0;  // of the first failed build, else 0
  FixedTables() {
    unsigned l[288];
    unsigned i = 0;
    for (; i < 144; i++) l[i] = 8;
    for (; i < 256; i++) l[i] = 9;
    for (; i < 280; i++) l[i] = 7;
    for (; i < 288; i++) l[i] = 8;
    int r = buildLiteralTable(l, 288, &tl, &tlSlow);
    if (r > 1) {
      result = r;
      return;
    }
    for (i = 0; i < 30; i++) l[i] = 5;
    // 30 codes of 32: incomplete, and codes 30 and 31 stay invalid.
    r = buildCodeTable(l, 30, 0, cpdist, cpdext, &td, &bd, true);
    if (r > 1) result = r;
  }
  ~FixedTables() {
    huft_free(tl);
    huft_free(td);
  }
};

inline uint64_t loadLittleEndian64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

// Stores the two literal bytes of an entry's value, the first one first.
inline void storeLiterals(unsigned char* o, unsigned value) {
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const uint16_t v = static_cast<uint16_t>(value);
  std::memcpy(o, &v, 2);
#else
  o[0] = static_cast<unsigned char>(value);
  o[1] = static_cast<unsigned char>(value >> 8);
#endif
}

// Room the fast loop needs: input for two refills of the bit buffer, output
// for three entries of one or two literals, or two of them, a literal and
// a match, which the 16-byte steps of its copy may overrun (a longest match
// by at most 15 bytes, a short one to 32 bytes in all).
const ptrdiff_t FastInput = 16;
const ptrdiff_t FastOutput = 6 + 258 + 16;

// The sliding buffer of a stream whose output goes to a sink: 32 KB of
// history, the piece being decoded (at most 32 KB) and the copies' overrun.
const size_t SlideSize = 2 * INFLATE_WSIZE + FastOutput;

// The decoder of one stream: bit buffer, input range and output. The output
// is linear: out is the next byte, every byte from hist on is history, and
// the bytes from piece to limit are the current piece. Memory output has
// one piece, the caller's block; a sink takes each piece when it is full.
struct Inflater {
  S_INFLATEIO* io;
  unsigned char* win = nullptr;    // sink mode: where a piece goes to the sink
  unsigned char* hist = nullptr;   // first byte still available as history
  unsigned char* piece = nullptr;  // first byte not yet sent on
  unsigned char* out = nullptr;
  unsigned char* limit = nullptr;  // end of the current piece
  bool toSink = false;
  uint64_t bb = 0;               // bit buffer, least significant bit first
  unsigned bk = 0;               // bits in bb
  const unsigned char* p;        // next input byte
  const unsigned char* pe;       // end of available input

  // Takes one more input byte into the bit buffer; false at end of input.
  // Bytes are taken only when needed, so that after every code consumed
  // fewer than 8 bits remain and no lookahead spans a refill.
  bool fetch() {
    if (p == pe) {
      io->next = p;
      if (!io->refill || !io->refill(io) || io->next == io->end) return false;
      p = io->next;
      pe = io->end;
    }
    bb |= uint64_t(*p++) << bk;
    bk += 8;
    return true;
  }
  bool need(unsigned n) {
    while (bk < n)
      if (!fetch()) return false;
    return true;
  }
  void drop(unsigned n) {
    bb >>= n;
    bk -= n;
  }
  // Reads n bits (n <= 16) into *v; false when the input ends first.
  bool bits(unsigned n, unsigned* v) {
    if (!need(n)) return false;
    *v = unsigned(bb & lowMask(n));
    drop(n);
    return true;
  }
  // Sends the piece to the sink, then keeps the last 32 KB as history in
  // front of the next piece. False when the sink or the limit refuse.
  bool flushPiece() {
    unsigned n = unsigned(out - piece);
    if (n == 0) return true;
    if (io->outCount + n > io->outLimit) return false;
    std::memcpy(win, piece, n);
    if (io->flush && !io->flush(io, win, n)) return false;
    io->outCount += n;
    if (out - hist > INFLATE_WSIZE) {
      std::memmove(hist, out - INFLATE_WSIZE, INFLATE_WSIZE);
      out = hist + INFLATE_WSIZE;
    }
    piece = out;
    limit = piece + INFLATE_WSIZE;
    return true;
  }
  // Makes room for one more output byte; false when memory output is full
  // or the sink refuses the piece.
  bool room() { return out < limit || (toSink && flushPiece()); }
  bool put(unsigned char c) {
    if (!room()) return false;
    *out++ = c;
    return true;
  }
  // Looks up one code, descending into sub-tables, fetching input bytes
  // only while the entry needs more bits than are in hand. Returns the entry
  // with its code consumed (its extra bits not), or 0 on an invalid code
  // or truncated input.
  huft decode(const huft* t, const huft* base, unsigned width) {
    for (;;) {
      huft h = t[bb & lowMask(width)];
      if (entryLookupBits(h) > bk) {
        if (!fetch()) return 0;
        continue;
      }
      if (isInvalid(h)) return 0;
      if (!isKind(h, KindLink)) {
        drop(entryCodeBits(h));
        return h;
      }
      drop(entryTotal(h));
      width = entryCodeBits(h);
      t = base + entryValue(h);
    }
  }
  // Copies len bytes from dist bytes back, one at a time, sending full
  // pieces on.
  bool copySlow(unsigned len, unsigned dist) {
    while (len--) {
      if (!room()) return false;
      *out = out[-ptrdiff_t(dist)];
      out++;
    }
    return true;
  }
  int codesFast(const huft* tl, const huft* td, bool* ended);
  int codes(const huft* tl, const huft* tlSlow, const huft* td);
  int stored();
  int fixed();
  int dynamic();
  int block(int* last);
};

// Copies a match of len bytes from dist bytes back in 16-byte steps (two
// at least when they do not overlap, so that most matches take no loop),
// or 8-byte steps for distances below 8: it may write up to 31 bytes past
// the end of a short match and 15 past a long one. dist is at least 1.
inline void copyMatch(unsigned char* dst, unsigned len, unsigned dist) {
  const unsigned char* src = dst - dist;
  unsigned char* const end = dst + len;
  if (dist >= 32) {
    std::memcpy(dst, src, 16);
    std::memcpy(dst + 16, src + 16, 16);
    while (dst + 32 < end) {
      dst += 16;
      src += 16;
      std::memcpy(dst + 16, src + 16, 16);
    }
  } else if (dist >= 16) {
    // A second step would read what the first one wrote: only when needed.
    do {
      std::memcpy(dst, src, 16);
      dst += 16;
      src += 16;
    } while (dst < end);
  } else if (dist >= 8) {
    // Each 8-byte step reads only bytes the steps before it wrote.
    do {
      std::memcpy(dst, src, 8);
      std::memcpy(dst + 8, src + 8, 8);
      dst += 16;
      src += 16;
    } while (dst < end);
  } else if (dist == 1) {
    // A run of one byte, 8 at a time.
    const uint64_t v = 0x0101010101010101ull * *src;
    do {
      std::memcpy(dst, &v, 8);
      std::memcpy(dst + 8, &v, 8);
      dst += 16;
    } while (dst < end);
  } else {
    // Distances 2 to 7: the first 8 bytes one at a time, then 8-byte steps
    // from a whole number of periods back (at least 8 bytes, so no step
    // reads what it writes).
    for (int i = 0; i < 8; i++) dst[i] = src[i];
    const unsigned back = dist * ((8 + dist - 1) / dist);
    for (dst += 8; dst < end; dst += 8) std::memcpy(dst, dst - back, 8);
  }
}

// The state the hot loop works on, copied in and out of the Inflater so
// that it lives in registers.
struct FastState {
  const unsigned char* in;
  const unsigned char* inEnd;  // the loop runs while in <= inEnd ...
  unsigned char* out;
  unsigned char* outEnd;       // ... and out <= outEnd
  const unsigned char* hist;
  uint64_t b;
  unsigned k;
};

// The hot loop over tables of the fixed widths lbits and dbits (td too:
// a block without distance codes comes with a table of invalid ones). The bit
// buffer is refilled to at least 56 bits with one 8-byte load, enough for a
// length/distance pair with all their extra bits or for three entries of
// literals. The bit count k is kept modulo 64, so that whole entries may be
// subtracted from it. Result 1 on a data error, 0 otherwise; *ended: end of
// block seen.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline int fastLoop(FastState& st, const huft* tl, const huft* td, bool* ended) {
  const uint64_t ml = lowMask(lbits), md = lowMask(dbits);
  const unsigned char* in = st.in;
  const unsigned char* const inEnd = st.inEnd;
  unsigned char* o = st.out;
  unsigned char* const oEnd = st.outEnd;
  const unsigned char* const h0 = st.hist;
  uint64_t b = st.b;
  unsigned k = st.k;
  int result = 0;
  // The bits above k are those of the bytes at in, so a refill may
  // overlap them.
#define VKB_INFLATE_REFILL()                   \
  do {                                         \
    b |= loadLittleEndian64(in) << (k & 63);   \
    in += 7 - ((k >> 3) & 7);                  \
    k |= 56;                                   \
  } while (0)
#define VKB_INFLATE_CONSUME(entry) \
  do {                             \
    b >>= (entry) & 63;            \
    k -= (entry);                  \
  } while (0)
  // One or two literals: both bytes are stored, the second only counts
  // when the entry holds it.
#define VKB_INFLATE_LITERALS(entry)            \
  do {                                         \
    VKB_INFLATE_CONSUME(entry);                \
    storeLiterals(o, entryValue(entry));       \
    o += 1 + ((entry & SecondLiteral) >> 6);   \
  } while (0)
#if defined(__GNUC__)
#define VKB_INFLATE_PIN(v) __asm__("" : "+r"(v))
#else
#define VKB_INFLATE_PIN(v) (void)0
#endif
  // At the top of the loop the bit buffer holds at least 56 bits and e is
  // the literal/length entry they start with. Right after a refill all 64
  // bits of the buffer are stream bits, and no path takes more than 48
  // before its next look-up, so every path looks the next entry up before
  // it refills and before the output is written.
  VKB_INFLATE_REFILL();
  huft e = tl[b & ml];
  while (in <= inEnd && o <= oEnd) {
    if (isKind(e, KindLiteral)) {
      VKB_INFLATE_LITERALS(e);
      e = tl[b & ml];
      if (isKind(e, KindLiteral)) {
        VKB_INFLATE_LITERALS(e);
        e = tl[b & ml];
        if (isKind(e, KindLiteral)) {
          VKB_INFLATE_LITERALS(e);
          e = tl[b & ml];
          VKB_INFLATE_REFILL();
          continue;
        }
      }
      VKB_INFLATE_REFILL();  // the entry in hand stays valid: only bits above k are added
    }
    if (isKind(e, KindLink)) {
      VKB_INFLATE_CONSUME(e);
      e = tl[entryValue(e) + (b & lowMask(entryCodeBits(e)))];
      if (isKind(e, KindLiteral)) {
        VKB_INFLATE_LITERALS(e);
        e = tl[b & ml];
        VKB_INFLATE_REFILL();
        continue;
      }
    }
    if (isKind(e, KindSpecial)) {
      if (isEnd(e)) {
        VKB_INFLATE_CONSUME(e);
        *ended = true;
      } else {
        result = 1;
      }
      break;
    }
    // A literal in front of the length is stored and counted; on a plain
    // length the byte stored is overwritten by the match.
    const unsigned lead = (e & LeadLiteral) >> 6;
    *o = static_cast<unsigned char>(e >> 16);
    o += lead;
    unsigned len = (lead ? (e >> 24) + 3 : entryValue(e)) +
                   unsigned((b & lowMask(entryTotal(e))) >> entryCodeBits(e));
    VKB_INFLATE_CONSUME(e);
    e = td[b & md];
    if (isKind(e, KindLink)) {
      VKB_INFLATE_CONSUME(e);
      e = td[entryValue(e) + (b & lowMask(entryCodeBits(e)))];
    }
    if (isKind(e, KindSpecial)) {  // an invalid distance code
      result = 1;
      break;
    }
    unsigned dist = entryValue(e) + unsigned((b & lowMask(entryTotal(e))) >> entryCodeBits(e));
    VKB_INFLATE_CONSUME(e);
    if (dist > size_t(o - h0)) {  // before the start of the output
      result = 1;
      break;
    }
    e = tl[b & ml];
    VKB_INFLATE_REFILL();
    // The refilled buffer is finished here: otherwise the compiler loads the
    // input word before the copy (its stores might alias the input) and
    // keeps it on the stack until after it, on the path to the next entry.
    VKB_INFLATE_PIN(b);
    copyMatch(o, len, dist);
    o += len;
  }
#undef VKB_INFLATE_REFILL
#undef VKB_INFLATE_CONSUME
#undef VKB_INFLATE_LITERALS
#undef VKB_INFLATE_PIN
  st.in = in;
  st.out = o;
  st.b = b;
  st.k = k & 63;
  return result;
}

int fastLoopPortable(FastState& st, const huft* tl, const huft* td, bool* ended) {
  return fastLoop(st, tl, td, ended);
}

// The same loop compiled for processors with the BMI1 and BMI2 shifts and
// masks, chosen at run time where the processor has them.
#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("bmi,bmi2"))) int fastLoopBmi2(FastState& st, const huft* tl,
                                                 const huft* td, bool* ended) {
  return fastLoop(st, tl, td, ended);
}
using FastLoopFn = int (*)(FastState&, const huft*, const huft*, bool*);
FastLoopFn chooseFastLoop() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") ? fastLoopBmi2
                                                                         : fastLoopPortable;
}
#else
using FastLoopFn = int (*)(FastState&, const huft*, const huft*, bool*);
FastLoopFn chooseFastLoop() { return fastLoopPortable; }
#endif

// The hot loop in use; the test hook can force the portable one.
FastLoopFn& fastLoopInUse() {
  static FastLoopFn loop = chooseFastLoop();
  return loop;
}

struct NoDistances {
  huft table[1 << dbits];
  NoDistances() {
    for (huft& e : table) e = invalidEntry(dbits);
  }
};

// Runs the hot loop while FastInput bytes of input and FastOutput bytes of
// the piece remain. On leaving it hands whole unused bytes back to the
// input: whole bytes still in the buffer were all taken from this input
// range, and the bits above the count belong to the bytes handed back.
int Inflater::codesFast(const huft* tl, const huft* td, bool* ended) {
  const FastLoopFn loop = fastLoopInUse();
  // A block without distance codes allows only literals: every distance
  // code is invalid.
  static const NoDistances noDistances;
  if (!td) td = noDistances.table;
  FastState st{p, pe - FastInput, out, limit - FastOutput, hist, bb, bk};
  *ended = false;
  int result = loop(st, tl, td, ended);
  st.in -= st.k >> 3;
  st.k &= 7;
  p = st.in;
  bb = st.b & lowMask(st.k);
  bk = st.k;
  out = st.out;
  return result;
}

int Inflater::codes(const huft* tl, const huft* tlSlow, const huft* td) {
  for (;;) {
    bool ended = false;
    if (pe - p >= FastInput && limit - out >= FastOutput) {
      int r = codesFast(tl, td, &ended);
      if (r) return r;
      if (ended) return 0;
    }
    huft h = decode(tlSlow, tl, lbits);
    if (!h) return 1;
    if (isKind(h, KindLiteral)) {
      if (!put(static_cast<unsigned char>(entryValue(h) & 0xff))) return 1;
      continue;
    }
    if (isEnd(h)) return 0;
    unsigned extra, len, dist;
    if (!bits(entryTotal(h) - entryCodeBits(h), &extra)) return 1;
    len = entryValue(h) + extra;
    if (!td) return 1;  // no distance codes: literals only
    h = decode(td, td, dbits);
    if (!h || !bits(entryTotal(h) - entryCodeBits(h), &extra)) return 1;
    dist = entryValue(h) + extra;
    if (dist > size_t(out - hist)) return 1;
    if (!copySlow(len, dist)) return 1;
  }
}

int Inflater::stored() {
  drop(bk & 7);
  unsigned len, nlen;
  if (!bits(16, &len) || !bits(16, &nlen)) return 1;
  if (len != (~nlen & 0xffff)) return 1;
  while (len && bk >= 8) {  // bytes already in the bit buffer
    if (!put(static_cast<unsigned char>(bb))) return 1;
    drop(8);
    len--;
  }
  while (len) {
    if (p == pe) {
      io->next = p;
      if (!io->refill || !io->refill(io) || io->next == io->end) return 1;
      p = io->next;
      pe = io->end;
    }
    if (!room()) return 1;
    unsigned n = len;
    if (n > unsigned(pe - p)) n = unsigned(pe - p);
    if (n > unsigned(limit - out)) n = unsigned(limit - out);
    std::memcpy(out, p, n);
    p += n;
    out += n;
    len -= n;
  }
  return 0;
}

int Inflater::fixed() {
  static const FixedTables tables;
  if (tables.result) return tables.result;
  return codes(tables.tl, tables.tlSlow, tables.td);
}

int Inflater::dynamic() {
  unsigned nl, nd, nb;
  if (!bits(5, &nl) || !bits(5, &nd) || !bits(4, &nb)) return 1;
  nl += 257;
  nd += 1;
  nb += 4;
  if (nl > 286 || nd > 30) return 1;
  unsigned ll[286 + 30];
  unsigned j;
  for (j = 0; j < nb; j++)
    if (!bits(3, &ll[border[j]])) return 1;
  for (; j < 19; j++) ll[border[j]] = 0;
  huft* tl;
  int bl = 7;
  int r = huft_build(ll, 19, 19, nullptr, nullptr, &tl, &bl);
  if (r) {
    huft_free(tl);
    return r;
  }
  if (!tl) return 1;  // every code-length length zero

  // Code lengths of both tables, with the repeat codes 16, 17 and 18.
  const unsigned n = nl + nd;
  unsigned i = 0, prev = 0;
  bool havePrev = false;
  while (i < n) {
    huft h = decode(tl, tl, unsigned(bl));
    if (!h) break;
    unsigned c = entryValue(h), rep, extra;
    if (c < 16) {
      ll[i++] = prev = c;
      havePrev = true;
      continue;
    }
    unsigned value = 0;
    if (c == 16) {
      if (!havePrev || !bits(2, &extra)) break;
      rep = 3 + extra;
      value = prev;
    } else if (c == 17) {
      if (!bits(3, &extra)) break;
      rep = 3 + extra;
      prev = 0;
    } else {
      if (!bits(7, &extra)) break;
      rep = 11 + extra;
      prev = 0;
    }
    havePrev = true;
    if (i + rep > n) break;
    while (rep--) ll[i++] = value;
  }
  huft_free(tl);
  if (i < n) return 1;
  if (ll[256] == 0) return 1;  // no end-of-block code

  int bdx = dbits;
  huft* td;
  const huft* tlSlow = nullptr;
  r = buildLiteralTable(ll, nl, &tl, &tlSlow);
  if (r) {
    if (r == 1) {
      std::fputs(" incomplete literal tree\n", stderr);
      huft_free(tl);
    }
    return r;
  }
  r = buildCodeTable(ll + nl, nd, 0, cpdist, cpdext, &td, &bdx, true);
  if (r) {
    if (r == 1) {
      std::fputs(" incomplete distance tree\n", stderr);
      huft_free(td);
    }
    huft_free(tl);
    return r;
  }
  r = codes(tl, tlSlow, td);
  huft_free(tl);
  huft_free(td);
  return r;
}

int Inflater::block(int* last) {
  unsigned v;
  if (!bits(1, &v)) return 1;
  *last = int(v);
  if (!bits(2, &v)) return 1;
  switch (v) {
    case 0: return stored();
    case 1: return fixed();
    case 2: return dynamic();
    default: return 2;
  }
}

// Decodes blocks until the final one or the first failure, then gives back
// whole bytes of lookahead: the trailer starts after them.
int runBlocks(Inflater& z) {
  int last = 0, r = 0;
  do {
    r = z.block(&last);
  } while (r == 0 && !last);
  z.p -= z.bk >> 3;
  z.bk &= 7;
  z.io->next = z.p;
  z.io->end = z.pe;
  return r;
}

}  // namespace

int inflateStream(S_INFLATEIO* io, unsigned char* window) {
  unsigned char* slide = static_cast<unsigned char*>(std::malloc(SlideSize));
  if (!slide) return 3;
  Inflater z;
  z.io = io;
  z.win = window;
  z.toSink = true;
  z.hist = z.piece = z.out = slide;
  z.limit = slide + INFLATE_WSIZE;
  z.p = io->next;
  z.pe = io->end;
  int r = runBlocks(z);
  if (r == 0 && !z.flushPiece()) r = 1;
  std::free(slide);
  return r;
}

int inflateBuffer(const unsigned char* in, size_t inLen, unsigned char* out,
                  size_t outCap, size_t* outLen, size_t* inUsed) {
  S_INFLATEIO io;
  io.next = in;
  io.end = in + inLen;
  io.outLimit = outCap;
  // The caller's block is the history and the only piece: a match may
  // reach back to its first byte, and output beyond it fails the stream.
  unsigned char empty = 0;
  Inflater z;
  z.io = &io;
  z.hist = z.piece = z.out = out ? out : &empty;
  z.limit = z.out + (out ? outCap : 0);
  z.p = io.next;
  z.pe = io.end;
  int r = runBlocks(z);
  if (r == 0) {
    *outLen = size_t(z.out - z.hist);
    if (inUsed) *inUsed = size_t(io.next - in);
  }
  return r;
}

namespace {

// Shared-state source: inbuf refilled by fill_inbuf, which reports a
// failed read or an unexpected end of input and sets exit_code.
int inbufRefill(S_INFLATEIO* io) {
  inptr = unsigned(io->next - inbuf);
  if (exit_code == 1 || fill_inbuf(0) < 0 || exit_code == 1) return 0;
  io->next = inbuf;
  io->end = inbuf + insize;
  inptr = 0;
  return 1;
}

// Shared-state sink: the bytes are already in window; flush_window sends
// them on with their CRC.
int windowFlush(S_INFLATEIO*, const unsigned char*, unsigned n) {
  outcnt = n;
  int failed = flush_window();
  outcnt = 0;
  return !failed && exit_code != 1;
}

}  // namespace

int inflateX() {
  S_INFLATEIO io;
  io.next = inbuf + (inptr < insize ? inptr : insize);
  io.end = inbuf + insize;
  io.refill = inbufRefill;
  io.flush = windowFlush;
  outcnt = 0;
  int r = inflateStream(&io, window);
  inptr = unsigned(io.next - inbuf);
  return r;
}

void inflateUsePortableLoop(bool portable) {
  fastLoopInUse() = portable ? fastLoopPortable : chooseFastLoop();
}
