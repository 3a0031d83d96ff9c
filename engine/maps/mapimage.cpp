// Reading a map image: the image is taken whole, its grid size checked
// against the bytes in either byte order, and the new block built before
// the map takes it.
#include "engine/maps/mapimage.h"

#include <cstdint>
#include <cstring>

#include "engine/projectfile/recmap.h"
#include "engine/shell/varfree.h"
#include "engine/shell/vkvars.h"
#include "engine/util/vkalloc.h"

namespace mapimage {

using recmap::kToRadians;
using recmap::numericWord;
using recmap::scaleAngles;
using recmap::setWord;
using recmap::word;

uint32_t swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24); }

uint32_t load(const unsigned char* p, bool big) {
  uint32_t v = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | p[3];
  return big ? v : swap32(v);
}

}  // namespace mapimage

int rdBufferMap(const char* bytes, long long n, S_VAMP* m, int flag) {
  (void)flag;
  using namespace mapimage;
  if (!bytes || !m || n < MAP_HEADER) return 0;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes);
  long long grid = n - MAP_HEADER;
  if (grid % 4) return 0;
  // The byte order whose grid size fills the image with whole layers.
  int order = -1;
  long long cells = 0;
  for (int big = 1; big >= 0 && order < 0; big--) {
    long long c = 1;
    for (int w = 1; w <= 3 && c > 0; w++) {
      int32_t d = static_cast<int32_t>(load(in + 4 * (w - 1), big));
      c = d > 0 && d <= (1 << 24) ? c * d : 0;
      if (c > grid / 4) c = 0;
    }
    if (c > 0 && (grid / 4) % c == 0 && grid / 4 >= c) order = big, cells = c;
  }
  if (order < 0) return 0;
  bool big = order == 1;
  unsigned char* fi = static_cast<unsigned char*>(vkNNew(1, n, "float", __FILE__, __LINE__));
  if (!fi) return 0;
  for (int w = 1; w <= 256; w++) {
    const unsigned char* p = in + 4 * (w - 1);
    if (numericWord(w)) setWord(fi, w, load(p, big));
    else std::memcpy(fi + 4 * (w - 1), p, 4);
  }
  scaleAngles(fi, kToRadians);
  float* values = reinterpret_cast<float*>(fi + MAP_HEADER);
  for (long long k = 0; k < grid / 4; k++) {
    uint32_t bits = load(in + MAP_HEADER + 4 * k, big);
    std::memcpy(&values[k], &bits, 4);
  }
  freeMap(m);
  m->fi = fi;
  m->bytes = n;
  m->grid = values;
  m->layers = static_cast<int>(grid / 4 / cells);
  // The shown flag travels in the top byte of word 52.
  if ((word(fi, 52) >> 24) & 1) m->flags |= MAP_SHOWN;
  else m->flags &= ~static_cast<unsigned>(MAP_SHOWN);
  return 1;
}
