// The run-length coders of the image files. The rows are turned over in
// place and moved towards the end of the buffer by the spare rows, then
// coded from the front; the coder checks at every packet that what it has
// written stays behind what it has still to read.
#include "engine/projectfile/packbits.h"

#include <cstring>  // for memcpy, memmove

#include "engine/shell/messages.h"

namespace packbits {

const int MAX_PACKET = 128;

// Swaps the rows end for end through the spare row after them and moves
// them shift bytes on; the coded output grows from the front.
size_t turnAndShift(unsigned char* b, size_t rowLength, size_t length) {
  const size_t rows = length / rowLength;
  unsigned char* spare = b + length;
  for (size_t top = 0, bottom = rows ? rows - 1 : 0; top < bottom; top++, bottom--) {
    memcpy(spare, b + top * rowLength, rowLength);
    memcpy(b + top * rowLength, b + bottom * rowLength, rowLength);
    memcpy(b + bottom * rowLength, spare, rowLength);
  }
  const size_t shift = (rows / 64 + 1) * rowLength;
  memmove(b + shift, b, length);
  return shift;
}

// Length of the run of equal bytes at p, at most to end.
inline size_t runOf(const unsigned char* b, size_t p, size_t end) {
  size_t q = p + 1;
  while (q < end && b[q] == b[p]) q++;
  return q - p;
}

inline bool samePixel(const unsigned char* a, const unsigned char* c) {
  return a[0] == c[0] && a[1] == c[1] && a[2] == c[2];
}

// One row of 1-byte samples; o is the output position, p the input's.
// False when the output would pass the input.
bool codeRow(unsigned char* b, size_t& o, size_t p, size_t end, int mode) {
  size_t header = 0;  // position of the open literal packet's header
  int literals = 0;   // bytes in it; 0: none open
  while (p < end) {
    const size_t n = runOf(b, p, end);
    const unsigned char v = b[p];
    if (n >= 2) {
      // A pair between literals costs less inside the literal packet.
      const bool single = n == 2 && p + 2 < end && (p + 3 == end || b[p + 3] != b[p + 2]);
      if (single && literals && literals + 2 <= MAX_PACKET) {
        if (o + 2 > p + 2) return false;
        b[o++] = v;
        b[o++] = v;
        literals += 2;
        b[header] = static_cast<unsigned char>(literals - 1);
        p += 2;
        continue;
      }
      const size_t k = n < MAX_PACKET ? n : static_cast<size_t>(MAX_PACKET);
      if (o + 2 > p + k) return false;
      b[o++] = static_cast<unsigned char>(mode == PACK_TIFF ? 257 - k : 127 + k);
      b[o++] = v;
      p += k;
      literals = 0;
      continue;
    }
    if (!literals || literals == MAX_PACKET) {
      if (o + 2 > p + 1) return false;
      header = o++;
      literals = 0;
    } else if (o + 1 > p + 1) {
      return false;
    }
    b[o++] = v;
    b[header] = static_cast<unsigned char>(literals++);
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
    if (!packbits::codeRow(buffer, o, row, row + rowLength, mode)) return wrer("[2858] vek-absurd in packBits()");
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
