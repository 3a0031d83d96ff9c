// Deflate decoder: table construction (huft_build), the stored, fixed and
// dynamic block decoders, the literal/length/distance loop with its fast
// path, and its two entries: inflateX over the shared gzip/zip state and
// inflateBuffer from memory to memory.
#include "engine/util/inflate.h"

#include "engine/util/compressed.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const unsigned WMASK = INFLATE_WSIZE - 1;
const unsigned BMAX = 15;   // longest code
const unsigned N_MAX = 288;  // most codes in one table

// Entry kinds beyond literal (16) and end of block (15): 17-31 link to a
// sub-table, 99 marks an invalid code, whose v.t is null or garbage.
const unsigned char INVALID = 99;
inline bool isLink(const huft* h) { return h->e > 16 && h->e != INVALID; }

// Lengths of codes 257..287 and their extra bits (286, 287 invalid).
const unsigned short cplens[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 15,
                                   17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83,
                                   99, 115, 131, 163, 195, 227, 258, 0, 0};
const unsigned char cplext[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1,
                                  1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4,
                                  4, 4, 5, 5, 5, 5, 0, INVALID, INVALID};
// Distances of codes 0..29 and their extra bits.
const unsigned short cpdist[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const unsigned char cpdext[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Order in which the code-length code lengths are stored.
const unsigned char border[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                  11, 4, 12, 3, 13, 2, 14, 1, 15};

const int lbits = 9;  // first-level widths of dynamic tables
const int dbits = 6;

inline uint64_t lowMask(unsigned n) { return (uint64_t(1) << n) - 1; }

unsigned reverseBits(unsigned code, unsigned len) {
  unsigned r = 0;
  for (unsigned i = 0; i < len; i++, code >>= 1) r = (r << 1) | (code & 1);
  return r;
}

// The decoder of one stream: bit buffer, input range and window.
struct Inflater {
  S_INFLATEIO* io;
  unsigned char* win;
  unsigned w = 0;                // fill level of the window
  uint64_t bb = 0;               // bit buffer, least significant bit first
  unsigned bk = 0;               // bits in bb
  const unsigned char* p;        // next input byte
  const unsigned char* pe;       // end of available input
  unsigned long long flushed = 0;  // bytes flushed before the window's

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
  // Sends the window to the sink; false when the sink or the limit refuse.
  bool flushWindow() {
    if (w == 0) return true;
    if (io->outCount + w > io->outLimit) return false;
    if (io->flush && !io->flush(io, win, w)) return false;
    io->outCount += w;
    flushed += w;
    w = 0;
    return true;
  }
  // Flushes before writing: the fast loop may leave the window full.
  bool put(unsigned char c) {
    if (w == INFLATE_WSIZE && !flushWindow()) return false;
    win[w++] = c;
    return true;
  }
  // Looks up one code, descending into sub-tables, fetching input bytes
  // only while the entry needs more bits than are in hand. Null on an
  // invalid code or truncated input.
  const huft* decode(const huft* t, unsigned width) {
    for (;;) {
      const huft* h = t + (bb & lowMask(width));
      if (h->b > bk) {
        if (!fetch()) return nullptr;
        continue;
      }
      if (h->e == INVALID) return nullptr;
      drop(h->b);
      if (!isLink(h)) return h;
      width = h->e - 16;
      t = h->v.t;
    }
  }
  // Copies len bytes from dist bytes back, one at a time, flushing.
  bool copySlow(unsigned len, unsigned dist) {
    unsigned s = (w - dist) & WMASK;
    while (len--) {
      if (!put(win[s])) return false;
      s = (s + 1) & WMASK;
    }
    return true;
  }
  int codesFast(const huft* tl, const huft* td, unsigned bl, unsigned bd,
                bool* ended);
  int codes(const huft* tl, const huft* td, unsigned bl, unsigned bd);
  int stored();
  int fixed();
  int dynamic();
  int block(int* last);
};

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

huft makeEntry(unsigned value, unsigned s, const unsigned short* d,
               const unsigned char* e, unsigned bitsUsed) {
  huft h;
  h.b = static_cast<unsigned char>(bitsUsed);
  if (value < s) {
    h.e = value < 256 ? 16 : 15;
    h.v.n = static_cast<unsigned short>(value);
  } else {
    h.e = e[value - s];
    h.v.n = d[value - s];
  }
  return h;
}

}  // namespace

int huft_build(const unsigned* b, unsigned n, unsigned s,
               const unsigned short* d, const unsigned char* e, huft** t,
               int* m) {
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
  std::memset(subWidth, 0, rootSize);
  unsigned total = rootSize;
  unsigned nSorted = 0;
  for (unsigned len = 1; len <= BMAX; len++) nSorted += count[len];
  {
    unsigned next[BMAX + 1];
    std::memcpy(next, firstCode, sizeof next);
    for (unsigned k = 0; k < nSorted; k++) {
      unsigned len = b[sorted[k]];
      unsigned c = next[len]++;
      if (len <= root) continue;
      unsigned idx = reverseBits(c >> (len - root), root);
      if (subWidth[idx] < len - root) subWidth[idx] = static_cast<unsigned char>(len - root);
    }
  }
  for (unsigned i = 0; i < rootSize; i++)
    if (subWidth[i]) total += 1u << subWidth[i];

  huft* tab = static_cast<huft*>(std::malloc(sizeof(huft) * total));
  if (!tab) return 3;
  // Every entry starts invalid, with its table's full width so that the
  // decoder fetches all the bits it may before calling the code invalid.
  for (unsigned i = 0; i < rootSize; i++) {
    tab[i].e = INVALID;
    tab[i].b = static_cast<unsigned char>(root);
    tab[i].v.t = nullptr;
  }
  huft* sub = tab + rootSize;
  for (unsigned i = 0; i < rootSize; i++) {
    if (!subWidth[i]) continue;
    unsigned size = 1u << subWidth[i];
    for (unsigned j = 0; j < size; j++) {
      sub[j].e = INVALID;
      sub[j].b = subWidth[i];
      sub[j].v.t = nullptr;
    }
    tab[i].e = static_cast<unsigned char>(16 + subWidth[i]);
    tab[i].b = static_cast<unsigned char>(root);
    tab[i].v.t = sub;
    sub += size;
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
    huft* st = tab[reverseBits(c >> rest, root)].v.t;
    unsigned size = 1u << (tab[reverseBits(c >> rest, root)].e - 16);
    huft h = makeEntry(value, s, d, e, rest);
    for (unsigned j = reverseBits(c & ((1u << rest) - 1), rest); j < size; j += 1u << rest)
      st[j] = h;
  }
  *t = tab;
  return incomplete ? 1 : 0;
}

void huft_free(huft* t) { std::free(t); }

namespace {

// The hot loop: runs while at least 8 input bytes and 258 bytes of window
// remain, with the bit buffer topped up to 56 bits before every code so
// that a whole length/distance pair needs no further check. On leaving it
// hands whole unused bytes back to the input. *ended: end of block seen.
int Inflater::codesFast(const huft* tl, const huft* td, unsigned bl,
                        unsigned bd, bool* ended) {
  const uint64_t ml = lowMask(bl), md = lowMask(bd);
  const unsigned char* in = p;
  const unsigned char* const inEnd = pe - 8;
  unsigned char* const wn = win;
  unsigned wp = w;
  uint64_t b = bb;
  unsigned k = bk;
  const unsigned long long base = flushed;
  int result = 0;
  *ended = false;
  while (in <= inEnd && wp <= INFLATE_WSIZE - 258) {
    while (k <= 56) {
      b |= uint64_t(*in++) << k;
      k += 8;
    }
    const huft* h = tl + (b & ml);
    while (isLink(h)) {
      b >>= h->b;
      k -= h->b;
      h = h->v.t + (b & lowMask(h->e - 16u));
    }
    if (h->e == INVALID) {
      result = 1;
      break;
    }
    b >>= h->b;
    k -= h->b;
    if (h->e == 16) {
      wn[wp++] = static_cast<unsigned char>(h->v.n);
      continue;
    }
    if (h->e == 15) {
      *ended = true;
      break;
    }
    unsigned len = h->v.n + unsigned(b & lowMask(h->e));
    b >>= h->e;
    k -= h->e;
    if (!td) {
      result = 1;
      break;
    }
    h = td + (b & md);
    while (isLink(h)) {
      b >>= h->b;
      k -= h->b;
      h = h->v.t + (b & lowMask(h->e - 16u));
    }
    if (h->e == INVALID) {
      result = 1;
      break;
    }
    b >>= h->b;
    k -= h->b;
    unsigned dist = h->v.n + unsigned(b & lowMask(h->e));
    b >>= h->e;
    k -= h->e;
    if (dist > base + wp) {  // before the start of the output
      result = 1;
      break;
    }
    if (dist <= wp && dist >= len) {
      std::memcpy(wn + wp, wn + wp - dist, len);
      wp += len;
    } else if (dist <= wp && dist >= 8) {
      unsigned char* dst = wn + wp;
      const unsigned char* src = dst - dist;
      unsigned n = len;
      for (; n >= 8; n -= 8, dst += 8, src += 8) std::memcpy(dst, src, 8);
      while (n--) *dst++ = *src++;
      wp += len;
    } else {
      unsigned s = (wp - dist) & WMASK;
      while (len--) {
        wn[wp++] = wn[s];
        s = (s + 1) & WMASK;
      }
    }
  }
  // Whole bytes still in the buffer were all taken from this input range.
  in -= k >> 3;
  k &= 7;
  b &= lowMask(k);
  p = in;
  bb = b;
  bk = k;
  w = wp;
  return result;
}

int Inflater::codes(const huft* tl, const huft* td, unsigned bl, unsigned bd) {
  for (;;) {
    bool ended = false;
    if (pe - p >= 8 && w <= INFLATE_WSIZE - 258) {
      int r = codesFast(tl, td, bl, bd, &ended);
      if (r) return r;
      if (ended) return 0;
    }
    const huft* h = decode(tl, bl);
    if (!h) return 1;
    if (h->e == 16) {
      if (!put(static_cast<unsigned char>(h->v.n))) return 1;
      continue;
    }
    if (h->e == 15) return 0;
    unsigned extra, len, dist;
    if (!bits(h->e, &extra)) return 1;
    len = h->v.n + extra;
    if (!td) return 1;  // no distance codes: literals only
    h = decode(td, bd);
    if (!h || !bits(h->e, &extra)) return 1;
    dist = h->v.n + extra;
    if (dist > flushed + w) return 1;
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
    unsigned n = len;
    if (n > unsigned(pe - p)) n = unsigned(pe - p);
    if (n > INFLATE_WSIZE - w) n = INFLATE_WSIZE - w;
    std::memcpy(win + w, p, n);
    p += n;
    w += n;
    len -= n;
    if (w == INFLATE_WSIZE && !flushWindow()) return 1;
  }
  return 0;
}

int Inflater::fixed() {
  unsigned l[288];
  unsigned i = 0;
  for (; i < 144; i++) l[i] = 8;
  for (; i < 256; i++) l[i] = 9;
  for (; i < 280; i++) l[i] = 7;
  for (; i < 288; i++) l[i] = 8;
  huft *tl, *td;
  int bl = 7, bd = 5;
  int r = huft_build(l, 288, 257, cplens, cplext, &tl, &bl);
  if (r > 1) return r;
  for (i = 0; i < 30; i++) l[i] = 5;
  // 30 codes of 32: incomplete, and codes 30 and 31 stay invalid.
  r = huft_build(l, 30, 0, cpdist, cpdext, &td, &bd);
  if (r > 1) {
    huft_free(tl);
    return r;
  }
  r = codes(tl, td, unsigned(bl), unsigned(bd));
  huft_free(tl);
  huft_free(td);
  return r;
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
    const huft* h = decode(tl, unsigned(bl));
    if (!h) break;
    unsigned c = h->v.n, rep, extra;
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

  int blx = lbits, bdx = dbits;
  huft* td;
  r = huft_build(ll, nl, 257, cplens, cplext, &tl, &blx);
  if (r) {
    if (r == 1) {
      std::fputs(" incomplete literal tree\n", stderr);
      huft_free(tl);
    }
    return r;
  }
  r = huft_build(ll + nl, nd, 0, cpdist, cpdext, &td, &bdx);
  if (r) {
    if (r == 1) {
      std::fputs(" incomplete distance tree\n", stderr);
      huft_free(td);
    }
    huft_free(tl);
    return r;
  }
  r = codes(tl, td, unsigned(blx), unsigned(bdx));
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

// Memory sink: the limit keeps every flush inside the caller's block.
int memFlush(S_INFLATEIO* io, const unsigned char* bytes, unsigned n) {
  std::memcpy(static_cast<unsigned char*>(io->user) + io->outCount, bytes, n);
  return 1;
}

}  // namespace

int inflateStream(S_INFLATEIO* io, unsigned char* window) {
  Inflater z;
  z.io = io;
  z.win = window;
  z.p = io->next;
  z.pe = io->end;
  int last = 0, r = 0;
  do {
    r = z.block(&last);
  } while (r == 0 && !last);
  // Give back whole bytes of lookahead; the trailer starts after them.
  z.p -= z.bk >> 3;
  z.bk &= 7;
  io->next = z.p;
  io->end = z.pe;
  if (r) return r;
  return z.flushWindow() ? 0 : 1;
}

int inflateBuffer(const unsigned char* in, size_t inLen, unsigned char* out,
                  size_t outCap, size_t* outLen, size_t* inUsed) {
  unsigned char* window = static_cast<unsigned char*>(std::malloc(INFLATE_WSIZE));
  if (!window) return 3;
  S_INFLATEIO io;
  io.next = in;
  io.end = in + inLen;
  io.flush = memFlush;
  io.user = out;
  io.outLimit = outCap;
  int r = inflateStream(&io, window);
  std::free(window);
  if (r == 0) {
    *outLen = size_t(io.outCount);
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
