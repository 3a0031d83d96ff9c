// The run-length coders of the image files. The rows are turned over in
// place and moved towards the end of the buffer by the spare rows, then
// coded from the front; the coder checks at every packet that what it has
// written stays behind what it has still to read.
#include "engine/projectfile/packbits.h"

#include <cstdint>  // for uint64_t
#include <cstring>  // for memcpy

#include "engine/shell/interp/messages.h"

namespace packbits {

const int MAX_PACKET = 128;

// Puts the rows in reverse order spare rows on: slot j (rows of
// rowLength, the spare rows after them) gets what slot rows - 1 + spare - j
// held. That mirror swaps pairs of slots; a pair whose lower slot is one of
// the first spare ones (garbage afterwards) is a plain copy. One pass, in
// cache-sized pieces.
size_t turnAndShift(unsigned char* b, size_t rowLength, size_t length) {
  const size_t rows = length / rowLength, spare = rows / 64 + 1, last = rows - 1 + spare;
  unsigned char piece[4096];
  for (size_t j = 0; j < last - j; j++) {
    unsigned char* lo = b + j * rowLength;
    unsigned char* hi = b + (last - j) * rowLength;
    if (j < spare) {
      if (j < rows) memcpy(hi, lo, rowLength);
      continue;
    }
    for (size_t at = 0; at < rowLength; at += sizeof piece) {
      const size_t n = rowLength - at < sizeof piece ? rowLength - at : sizeof piece;
      memcpy(piece, lo + at, n);
      memcpy(lo + at, hi + at, n);
      memcpy(hi + at, piece, n);
    }
  }
  return spare * rowLength;
}

// Length of the run of equal bytes at p, at most to end and at most one
// packet's: a packet longer runs are cut into anyway. Eight bytes a step.
inline size_t runOf(const unsigned char* b, size_t p, size_t end) {
  if (end - p > static_cast<size_t>(MAX_PACKET)) end = p + MAX_PACKET;
  const unsigned char v = b[p];
  size_t q = p + 1;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const uint64_t pattern = 0x0101010101010101ull * v;
  for (; q + 8 <= end; q += 8) {
    uint64_t w;
    memcpy(&w, b + q, 8);
    if (const uint64_t x = w ^ pattern) return q + static_cast<size_t>(__builtin_ctzll(x) / 8) - p;
  }
#endif
  while (q < end && b[q] == v) q++;
  return q - p;
}

inline bool samePixel(const unsigned char* a, const unsigned char* c) {
  return a[0] == c[0] && a[1] == c[1] && a[2] == c[2];
}

// One row of 1-byte samples from in at p to end, coded into out at o.
// In place (in and out the same buffer): false when the output would pass
// the input.
bool codeRow(const unsigned char* in, unsigned char* out, size_t& o, size_t p, size_t end, int mode, bool inPlace) {
  size_t header = 0;  // position of the open literal packet's header
  int literals = 0;   // bytes in it; 0: none open
  while (p < end) {
    const unsigned char v = in[p];
    const size_t n = p + 1 < end && in[p + 1] == v ? runOf(in, p, end) : 1;
    if (n >= 2) {
      // A pair between literals costs less inside the literal packet.
      const bool single = n == 2 && p + 2 < end && (p + 3 == end || in[p + 3] != in[p + 2]);
      if (single && literals && literals + 2 <= MAX_PACKET) {
        if (inPlace && o + 2 > p + 2) return false;
        out[o++] = v;
        out[o++] = v;
        literals += 2;
        out[header] = static_cast<unsigned char>(literals - 1);
        p += 2;
        continue;
      }
      const size_t k = n < MAX_PACKET ? n : static_cast<size_t>(MAX_PACKET);
      if (inPlace && o + 2 > p + k) return false;
      out[o++] = static_cast<unsigned char>(mode == PACK_TIFF ? 257 - k : 127 + k);
      out[o++] = v;
      p += k;
      literals = 0;
      continue;
    }
    if (!literals || literals == MAX_PACKET) {
      if (inPlace && o + 2 > p + 1) return false;
      header = o++;
      literals = 0;
    } else if (inPlace && o + 1 > p + 1) {
      return false;
    }
    out[o++] = v;
    out[header] = static_cast<unsigned char>(literals++);
    p++;
  }
  return true;
}

// One row of 3-byte pixels, written B, G, R.
bool codeRow3(unsigned char* b, size_t& o, size_t p, size_t end) {
  size_t header = 0;
  int raw = 0;
  while (p < end) {
    size_t q = p + 3;
    while (q < end && q - p < 3 * MAX_PACKET && samePixel(b + q, b + p)) q += 3;
    const size_t n = (q - p) / 3;
    const unsigned char r = b[p], g = b[p + 1], bl = b[p + 2];
    if (n >= 2) {
      if (o + 4 > q) return false;
      b[o++] = static_cast<unsigned char>(127 + n);
      b[o++] = bl, b[o++] = g, b[o++] = r;
      p = q;
      raw = 0;
      continue;
    }
    if (!raw || raw == MAX_PACKET) {
      if (o + 4 > p + 3) return false;
      header = o++;
      raw = 0;
    }
    b[o++] = bl, b[o++] = g, b[o++] = r;
    b[header] = static_cast<unsigned char>(raw++);
    p += 3;
  }
  return true;
}

}  // namespace packbits


size_t packRoom(size_t rows, size_t rowLength) {
  const size_t spare = rows / 64 + 1;
  if (rowLength && rows > (static_cast<size_t>(-1) / rowLength) - spare) return 0;
  return (rows + spare) * rowLength;
}

int packBits(unsigned char* buffer, size_t rowLength, size_t* length, int mode) {
  if (!rowLength || !*length) return 1;
  const size_t shift = packbits::turnAndShift(buffer, rowLength, *length);
  size_t o = 0;
  for (size_t row = shift; row < shift + *length; row += rowLength)
    if (!packbits::codeRow(buffer, buffer, o, row, row + rowLength, mode, true))
      return wrer("[2858] vek-absurd in packBits()");
  *length = o;
  return 1;
}

int packBits3(unsigned char* buffer, size_t rowLength, size_t* length) {
  if (rowLength < 3 || !*length) return 1;
  const size_t shift = packbits::turnAndShift(buffer, rowLength, *length);
  size_t o = 0;
  const size_t pixels = rowLength - rowLength % 3;
  for (size_t row = shift; row < shift + *length; row += rowLength)
    if (!packbits::codeRow3(buffer, o, row, row + pixels)) return wrer("[2859] vek-absurd in packBits3()");
  *length = o;
  return 1;
}

size_t packBound(size_t rows, size_t rowLength) {
  const size_t perRow = rowLength + rowLength / 128 + 1;
  return rows && perRow > static_cast<size_t>(-1) / rows ? 0 : rows * perRow;
}

size_t packBitsTo(const unsigned char* picture, size_t rowLength, size_t rows, unsigned char* out) {
  size_t o = 0;
  for (size_t r = rows; r-- > 0;) packbits::codeRow(picture, out, o, r * rowLength, (r + 1) * rowLength, PACK_TIFF, false);
  return o;
}
