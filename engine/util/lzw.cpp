// The compress (LZW) decoder: reads codes from the shared input buffer,
// rebuilds strings from the prefix table (`prev`) and suffix table
// (`window`) on a stack in `d_buf`, and sends the bytes through `outbuf`.
#include "engine/util/lzw.h"

#include <cstdint>  // for uint64_t
#include <cstdio>   // for fprintf

#include "engine/util/compressed.h"

namespace {

const int INIT_BITS = 9;      // width of the first codes
const int BITS = 16;          // widest code this decoder handles
const int BIT_MASK = 0x1f;    // header: maximum code width
const int BLOCK_MODE = 0x80;  // header: CLEAR code in use
const int LZW_RESERVED = 0x60;  // header bits of unknown meaning
const unsigned CLEAR = 256;   // the code that empties the table

// Least-significant-bit-first code reader over the shared input. Codes are
// written in groups of eight of the same width; after a width change or a
// CLEAR the rest of the current group is padding.
struct CodeReader {
  uint64_t acc = 0;        // bits not yet consumed, next bit lowest
  int have = 0;            // number of bits in acc
  uint64_t groupBits = 0;  // bits consumed since the group start

  // Ensures n bits in acc; false at the end of input (a reported read
  // error leaves exit_code set).
  bool need(int n) {
    while (have < n) {
      int b = try_byte();
      if (b < 0) return false;
      acc |= uint64_t(b) << have;
      have += 8;
    }
    return true;
  }
  // The next code of width n, or -1 when no whole code remains.
  long code(int n) {
    if (!need(n)) return -1;
    long c = long(acc & ((1u << n) - 1));
    acc >>= n;
    have -= n;
    groupBits += unsigned(n);
    return c;
  }
  // Skips to the end of the current group of eight n-bit codes.
  void skipGroup(int n) {
    uint64_t group = uint64_t(n) * 8;
    uint64_t skip = (group - groupBits % group) % group;
    groupBits = 0;
    while (skip > 0) {
      if (have == 0 && !need(8)) return;
      int k = skip < uint64_t(have) ? int(skip) : have;
      acc = k >= 64 ? 0 : acc >> k;
      have -= k;
      skip -= unsigned(k);
    }
  }
};

// Appends n bytes to outbuf, flushing it when full; 1 after a failure.
int put(const uch* bytes, unsigned n) {
  while (n > 0) {
    unsigned room = OUTBUFSIZ - outcnt;
    unsigned k = n < room ? n : room;
    for (unsigned i = 0; i < k; i++) outbuf[outcnt + i] = bytes[i];
    outcnt += k;
    bytes += k;
    n -= k;
    if (outcnt >= OUTBUFSIZ && flush_outbuf()) return 1;
  }
  return 0;
}

// Reads the header byte; the maximum width, or -1 after a failure.
int readHeader(int* blockMode) {
  int flags = get_byte();
  if (flags < 0 || exit_code) return -1;
  int maxbits = flags & BIT_MASK;
  *blockMode = flags & BLOCK_MODE;
  if (flags & LZW_RESERVED)
    std::fprintf(stderr, "\n Warning> unknown flags 0x%x\n", flags & LZW_RESERVED);
  if (maxbits > BITS) {
    std::fprintf(stderr, "\ncompressed with %d bits, can only handle %d bits\n",
                 maxbits, BITS);
    exit_code = 1;
    return -1;
  }
  return maxbits;
}

}  // namespace

int unlzw(int in, int out) {
  (void)in;
  (void)out;
  int blockMode = 0;
  int maxbits = readHeader(&blockMode);
  if (maxbits < 0) return 1;
  const unsigned maxmaxcode = 1u << maxbits;
  uch* suffix = window;
  ush* prefix = prev;
  uch* stackTop = d_buf + DIST_BUFSIZE;

  int nBits = INIT_BITS;
  unsigned maxcode = (1u << nBits) - 1;
  unsigned freeEnt = blockMode ? CLEAR + 1 : CLEAR;
  long oldcode = -1;
  unsigned finchar = 0;
  CodeReader rd;
  outcnt = 0;

  for (;;) {
    if (freeEnt > maxcode && nBits < maxbits) {
      rd.skipGroup(nBits);
      ++nBits;
      maxcode = nBits == maxbits ? maxmaxcode : (1u << nBits) - 1;
    }
    long c = rd.code(nBits);
    if (c < 0) break;
    unsigned code = unsigned(c);
    if (oldcode == -1) {
      // First code after the start or a CLEAR: a single byte, no new entry.
      if (code >= 256) {
        error("corrupt input.");
        return 1;
      }
      oldcode = code;
      finchar = code;
      uch byte = uch(code);
      if (put(&byte, 1)) return 1;
      continue;
    }
    if (code == CLEAR && blockMode) {
      rd.skipGroup(nBits);
      nBits = INIT_BITS;
      maxcode = (1u << nBits) - 1;
      freeEnt = CLEAR + 1;
      oldcode = -1;
      continue;
    }
    unsigned incode = code;
    uch* sp = stackTop;
    if (code >= freeEnt) {
      // Only the code being defined may appear: previous string + its head.
      if (code > freeEnt) {
        error("corrupt input.");
        return 1;
      }
      *--sp = uch(finchar);
      code = unsigned(oldcode);
    }
    // Prefixes always name smaller codes, so the chain ends and holds at
    // most freeEnt bytes, which fits the stack.
    while (code >= 256) {
      *--sp = suffix[code];
      code = prefix[code];
    }
    finchar = code;
    *--sp = uch(code);
    if (put(sp, unsigned(stackTop - sp))) return 1;
    if (freeEnt < maxmaxcode) {
      prefix[freeEnt] = ush(oldcode);
      suffix[freeEnt] = uch(finchar);
      ++freeEnt;
    }
    oldcode = incode;
  }
  if (exit_code) return 1;
  return flush_outbuf() ? 1 : 0;
}
