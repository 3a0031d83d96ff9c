// The pack decoder: reads the tree header, checks that the leaf counts fit
// a binary tree, decodes through a peek table in `outbuf` plus a bit-by-bit
// walk for longer codes, and writes the bytes through `window`.
#include "engine/util/unpack.h"

#include <cstdint>  // for uint64_t

#include "engine/util/compressed.h"

namespace {

const int MAX_BITLEN = 25;  // longest code the format allows
const int LITERALS = 256;   // distinct leaf bytes
const int MAX_PEEK = 12;    // widest look-up table

struct Tree {
  int maxLen = 0;
  int leaves[MAX_BITLEN + 1] = {};   // leaves per length, EOB included
  int parents[MAX_BITLEN + 1] = {};  // internal nodes per length
  int litBase[MAX_BITLEN + 1] = {};  // leaf index of value 0 at a length
  uch literal[LITERALS];
};

// Most-significant-bit-first reader. Past the end of input it supplies
// zero bits so that the look-up may peek; consuming any of them is a
// truncation, reported as the end-of-file read error.
struct BitReader {
  uint64_t buf = 0;  // valid bits are the low `have` bits
  int have = 0;
  int phantom = 0;   // trailing zero bits supplied after the end

  bool look(int n, unsigned* value) {
    while (have < n) {
      int b = phantom ? -1 : try_byte();
      if (b < 0) {
        if (exit_code) return false;
        b = 0;
        phantom += 8;
      }
      buf = (buf << 8) | unsigned(b);
      have += 8;
    }
    *value = unsigned(buf >> (have - n)) & ((1u << n) - 1);
    return true;
  }
  bool skip(int n) {
    if (n > have - phantom) {
      read_error();
      return false;
    }
    have -= n;
    buf &= have ? (uint64_t(1) << have) - 1 : 0;
    return true;
  }
};

// Reads the header after the magic into *t and *origLen; 1 after an error.
int readTree(Tree* t, unsigned long* origLen) {
  unsigned long len = 0;
  for (int i = 0; i < 4; i++) {
    int b = get_byte();
    if (b < 0 || exit_code) return 1;
    len = (len << 8) | unsigned(b);
  }
  *origLen = len;
  int maxLen = get_byte();
  if (maxLen < 0 || exit_code) return 1;
  if (maxLen > MAX_BITLEN) {
    error("invalid compressed data -- Huffman code > 32 bits");
    return 1;
  }
  if (maxLen == 0) {
    error("invalid compressed data--format violated");
    return 1;
  }
  t->maxLen = maxLen;
  int stored = 0;
  for (int n = 1; n <= maxLen; n++) {
    int b = get_byte();
    if (b < 0 || exit_code) return 1;
    t->leaves[n] = b;
    stored += b;
  }
  if (stored >= LITERALS) {
    error("too many leaves in Huffman tree");
    return 1;
  }
  for (int n = 1, base = 0; n <= maxLen; n++) {
    t->litBase[n] = base;
    for (int k = 0; k < t->leaves[n]; k++) {
      int b = get_byte();
      if (b < 0 || exit_code) return 1;
      t->literal[base++] = uch(b);
    }
  }
  t->leaves[maxLen]++;  // the end-of-block code
  return 0;
}

// Checks that the leaves fill the code space exactly (an over-full count
// would make the peek table run off its start) and numbers the internal
// nodes per length; 1 after an error.
int buildTree(Tree* t) {
  long slots = 2;
  for (int n = 1; n <= t->maxLen; n++) {
    if (t->leaves[n] > slots) {
      error("too many leaves in Huffman tree");
      return 1;
    }
    slots = (slots - t->leaves[n]) * 2;
  }
  // Leaves are numbered from the longest length up, which is only
  // consistent when the tree has no unused codes.
  if (slots != 0) {
    error("invalid compressed data--format violated");
    return 1;
  }
  int nodes = 0;
  for (int n = t->maxLen; n >= 1; n--) {
    nodes >>= 1;
    t->parents[n] = nodes;
    t->litBase[n] -= nodes;
    nodes += t->leaves[n];
  }
  return 0;
}

// The look-up table: for each peekBits-bit value the length of the code it
// begins with, or 0 when the code is longer. Leaves take the highest values
// of their length, so the table fills from its end.
void buildPeek(const Tree& t, int peekBits) {
  unsigned p = 1u << peekBits;
  for (int n = 1; n <= peekBits; n++) {
    unsigned k = unsigned(t.leaves[n]) << (peekBits - n);
    while (k--) outbuf[--p] = uch(n);
  }
  while (p > 0) outbuf[--p] = 0;
}

// Appends one byte to window, flushing at WSIZE; 1 after a failure.
int putByte(uch b) {
  window[outcnt++] = b;
  if (outcnt == WSIZE) return flush_window();
  return 0;
}

}  // namespace

int unpack(int in, int out) {
  (void)in;
  (void)out;
  Tree t;
  unsigned long origLen = 0;
  if (readTree(&t, &origLen) || buildTree(&t)) return 1;
  const int peekBits = t.maxLen < MAX_PEEK ? t.maxLen : MAX_PEEK;
  buildPeek(t, peekBits);
  const unsigned eob = unsigned(t.leaves[t.maxLen] - 1);
  BitReader rd;
  outcnt = 0;
  for (;;) {
    unsigned peek = 0;
    if (!rd.look(peekBits, &peek)) return 1;
    int len = outbuf[peek];
    if (len > 0) {
      peek >>= peekBits - len;
    } else {
      len = peekBits;
      do {
        if (len == t.maxLen) {  // cannot happen in a complete tree
          error("invalid compressed data--format violated");
          return 1;
        }
        ++len;
        if (!rd.look(len, &peek)) return 1;
      } while (peek < unsigned(t.parents[len]));
    }
    if (!rd.skip(len)) return 1;
    // A value past the leaves of its length exists only in a tree with
    // unused codes; it would index beyond the leaf bytes.
    if (peek - unsigned(t.parents[len]) >= unsigned(t.leaves[len])) {
      error("invalid compressed data--format violated");
      return 1;
    }
    if (len == t.maxLen && peek == eob) break;
    if (putByte(t.literal[long(peek) + t.litBase[len]])) return 1;
  }
  if (flush_window()) return 1;
  if (uint64_t(bytes_out) != origLen) {
    error("invalid compressed data--length error");
    return 1;
  }
  return 0;
}
