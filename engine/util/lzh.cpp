// The LZH (-lh5-) decoder: per block a code-length code, the character and
// length code and the position code, each a canonical Huffman code checked
// for completeness; matches are resolved in the dictionary in `window`,
// which is sent to the output through `outbuf` whenever it fills.
#include "engine/util/lzh.h"

#include <cstdint>  // for uint64_t
#include <cstring>  // for memcpy, memset

#include "engine/util/compressed.h"

namespace {

const int DICBIT = 13;
const unsigned DICSIZ = 1u << DICBIT;  // dictionary bytes
const int MAXMATCH = 256;
const int THRESHOLD = 3;                // shortest match
const int NC = 255 + MAXMATCH + 2 - THRESHOLD;  // 510 characters/lengths
const int CBIT = 9;                     // width of the NC count
const int NP = DICBIT + 1;              // 14 position codes
const int PBIT = 4;
const int NT = 16 + 3;                  // 19 code-length codes
const int TBIT = 5;
const int NPT = NT;                     // larger of NT and NP
const int MAX_CODE_LEN = 16;
const unsigned TREE_NODES = 2 * NC - 1;

unsigned char cLen[NC];
unsigned char ptLen[NPT];
ush cTable[1 << 12];
ush ptTable[1 << 8];
// Tree links for codes longer than a table's width live in `prev`.
ush* const leftLink = prev;
ush* const rightLink = prev + 0x8000;

// Most-significant-bit-first reader. Zero bits are supplied after the end
// of input so that look-ups may peek 16 bits ahead; consuming one of them
// means the data was cut short, reported as the end-of-file read error.
struct BitReader {
  uint64_t buf = 0;  // the low `have` bits are valid
  int have = 0;
  int phantom = 0;

  // The next 16 bits, without consuming them.
  unsigned peek16() {
    while (have < 16) {
      int b = phantom ? -1 : try_byte();
      if (b < 0) {
        b = 0;
        phantom += 8;
      }
      buf = (buf << 8) | unsigned(b);
      have += 8;
    }
    return unsigned(buf >> (have - 16)) & 0xffff;
  }
  // Consumes n (at most 16) bits; false after a truncation or read error.
  bool skip(int n) {
    peek16();
    if (exit_code) return false;
    if (n > have - phantom) {
      read_error();
      return false;
    }
    have -= n;
    buf &= have ? (uint64_t(1) << have) - 1 : 0;
    return true;
  }
  // The next n bits (n at most 16), or -1 after an error.
  long get(int n) {
    if (n == 0) return 0;
    unsigned v = peek16() >> (16 - n);
    return skip(n) ? long(v) : -1;
  }
};

BitReader bits;

int badTable() {
  error("Bad table\n");
  return 1;
}

// Builds a look-up table of 2^tableBits entries for nchar code lengths;
// longer codes continue in the tree links. The lengths must form a
// complete prefix code, which also bounds the number of tree nodes.
int make_table(int nchar, const unsigned char* bitlen, int tableBits, ush* table) {
  unsigned count[MAX_CODE_LEN + 1] = {};
  unsigned start[MAX_CODE_LEN + 2];
  unsigned weight[MAX_CODE_LEN + 1];
  for (int i = 0; i < nchar; i++) {
    if (bitlen[i] > MAX_CODE_LEN) return badTable();
    count[bitlen[i]]++;
  }
  start[1] = 0;
  for (int i = 1; i <= MAX_CODE_LEN; i++) start[i + 1] = start[i] + (count[i] << (16 - i));
  if (start[MAX_CODE_LEN + 1] != 1u << 16) return badTable();

  const int jutBits = 16 - tableBits;
  int i = 1;
  for (; i <= tableBits; i++) {
    start[i] >>= jutBits;
    weight[i] = 1u << (tableBits - i);
  }
  for (; i <= MAX_CODE_LEN; i++) weight[i] = 1u << (16 - i);
  const unsigned tableSize = 1u << tableBits;
  // Entries past the short codes start the walks of the long ones.
  for (unsigned k = start[tableBits + 1] >> jutBits; k < tableSize; k++) table[k] = 0;

  unsigned avail = unsigned(nchar);
  const unsigned mask = 1u << (15 - tableBits);
  for (int ch = 0; ch < nchar; ch++) {
    int len = bitlen[ch];
    if (len == 0) continue;
    unsigned nextCode = start[len] + weight[len];
    if (len <= tableBits) {
      for (unsigned k = start[len]; k < nextCode; k++) table[k] = ush(ch);
    } else {
      unsigned k = start[len];
      ush* p = &table[k >> jutBits];
      for (int n = len - tableBits; n != 0; n--) {
        if (*p == 0) {
          if (avail >= TREE_NODES) return badTable();
          leftLink[avail] = rightLink[avail] = 0;
          *p = ush(avail++);
        }
        p = (k & mask) ? &rightLink[*p] : &leftLink[*p];
        k <<= 1;
      }
      *p = ush(ch);
    }
    start[len] = nextCode;
  }
  return 0;
}

// Follows the tree links from a table entry of at least nchar, testing
// the look-ahead bits below the table's width; -1 on a broken link.
long walk(unsigned c, int nchar, unsigned look, unsigned mask) {
  while (c >= unsigned(nchar)) {
    if (mask == 0 || c >= TREE_NODES) return -1;
    c = (look & mask) ? rightLink[c] : leftLink[c];
    mask >>= 1;
  }
  return long(c);
}

// Reads the lengths of the code-length code (nn = NT) or of the position
// code (nn = NP) and builds ptTable; 1 after an error.
int read_pt_len(int nn, int nbit, int iSpecial) {
  long n = bits.get(nbit);
  if (n < 0) return 1;
  if (n == 0) {
    long c = bits.get(nbit);
    if (c < 0) return 1;
    if (c >= nn) return badTable();
    std::memset(ptLen, 0, sizeof ptLen);
    for (ush& e : ptTable) e = ush(c);
    return 0;
  }
  if (n > nn) return badTable();
  int i = 0;
  while (i < n) {
    unsigned look = bits.peek16();
    int c = int(look >> 13);
    if (c == 7) {
      for (unsigned mask = 1u << 12; mask & look; mask >>= 1) c++;
      if (c > MAX_CODE_LEN) return badTable();
    }
    if (!bits.skip(c < 7 ? 3 : c - 3)) return 1;
    ptLen[i++] = uch(c);
    if (i == iSpecial) {
      long z = bits.get(2);
      if (z < 0) return 1;
      while (z-- > 0 && i < nn) ptLen[i++] = 0;
    }
  }
  while (i < nn) ptLen[i++] = 0;
  return make_table(nn, ptLen, 8, ptTable);
}

// Reads the lengths of the character/length code through the code-length
// code and builds cTable; 1 after an error.
int read_c_len() {
  long n = bits.get(CBIT);
  if (n < 0) return 1;
  if (n == 0) {
    long c = bits.get(CBIT);
    if (c < 0) return 1;
    if (c >= NC) return badTable();
    std::memset(cLen, 0, sizeof cLen);
    for (ush& e : cTable) e = ush(c);
    return 0;
  }
  if (n > NC) return badTable();
  int i = 0;
  while (i < n) {
    unsigned look = bits.peek16();
    long c = walk(ptTable[look >> 8], NT, look, 1u << 7);
    if (c < 0) return badTable();
    if (!bits.skip(ptLen[c])) return 1;
    if (c <= 2) {
      long zeros = c == 0 ? 1 : c == 1 ? bits.get(4) + 3 : bits.get(CBIT) + 20;
      if (exit_code) return 1;  // the run length could not be read
      if (zeros > n - i) return badTable();
      while (zeros-- > 0) cLen[i++] = 0;
    } else {
      cLen[i++] = uch(c - 2);
    }
  }
  while (i < NC) cLen[i++] = 0;
  return make_table(NC, cLen, 12, cTable);
}

// The next character/length value, or -1 after an error.
long decode_c() {
  unsigned look = bits.peek16();
  long c = walk(cTable[look >> 4], NC, look, 1u << 3);
  if (c < 0) {
    badTable();
    return -1;
  }
  return bits.skip(cLen[c]) ? c : -1;
}

// The next position value (distance - 1), or -1 after an error.
long decode_p() {
  unsigned look = bits.peek16();
  long p = walk(ptTable[look >> 8], NP, look, 1u << 7);
  if (p < 0) {
    badTable();
    return -1;
  }
  if (!bits.skip(ptLen[p])) return -1;
  if (p == 0) return 0;
  long extra = bits.get(int(p - 1));
  return extra < 0 ? -1 : (1L << (p - 1)) + extra;
}

// Sends the first n dictionary bytes to the output; 1 after a failure.
int flushDictionary(unsigned n) {
  if (n == 0) return 0;
  std::memcpy(outbuf, window, n);
  outcnt = n;
  return flush_outbuf();
}

}  // namespace

int unlzh(int in, int out) {
  (void)in;
  (void)out;
  bits = BitReader();
  outcnt = 0;
  unsigned j = 0;          // fill of the dictionary
  uint64_t produced = 0;   // bytes decoded so far
  for (;;) {
    long blockSize = bits.get(16);
    if (blockSize < 0) return 1;
    if (blockSize == 0) break;
    if (read_pt_len(NT, TBIT, 3) || read_c_len() || read_pt_len(NP, PBIT, -1)) return 1;
    while (blockSize-- > 0) {
      long c = decode_c();
      if (c < 0) return 1;
      if (c < 256) {
        window[j++] = uch(c);
        ++produced;
        if (j == DICSIZ) {
          if (flushDictionary(j)) return 1;
          j = 0;
        }
        continue;
      }
      long dist = decode_p();
      if (dist < 0) return 1;
      ++dist;
      // A match reaching before the first decoded byte has nothing to copy.
      if (uint64_t(dist) > produced) {
        error("corrupt input.");
        return 1;
      }
      for (long len = c - (256 - THRESHOLD); len > 0; len--) {
        window[j] = window[(j - unsigned(dist)) & (DICSIZ - 1)];
        ++j;
        ++produced;
        if (j == DICSIZ) {
          if (flushDictionary(j)) return 1;
          j = 0;
        }
      }
    }
  }
  return flushDictionary(j);
}
