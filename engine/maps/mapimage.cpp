// Reading a CCP4 map image: byte order from the machine stamp or the grid
// counts, the expected size with the symmetry records and layers checked
// in 64 bits, and the new block built before the map takes it, so a
// refused image leaves the map as it was.
#include "engine/maps/mapimage.h"

#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/forcefield/energy/cellgrid.h"
#include "engine/projectfile/recmap.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace mapimage {

// Grid counts beyond 2^20 along an axis are taken for the wrong byte order.
const long long kMaxCount = 1 << 20;
const int kNsymbtWord = 24;
const int kModeWord = 4;

uint32_t swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24); }

uint32_t load(const unsigned char* p, bool big) {
  uint32_t v = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | p[3];
  return big ? v : swap32(v);
}

int32_t wordAs(const unsigned char* in, int w, bool big) { return static_cast<int32_t>(load(in + 4 * (w - 1), big)); }

// The values of one layer when all three counts lie in 1..2^20, else 0.
long long plausibleCells(const unsigned char* in, bool big) {
  long long c = 1;
  for (int w = 1; w <= 3; w++) {
    long long d = wordAs(in, w, big);
    if (d < 1 || d > kMaxCount) return 0;
    c *= d;
  }
  return c;
}

// 1 big-endian, 0 little-endian, -1 neither: the stamp's first byte (0x11
// big, 0x44 little) decides where its counts are plausible in that order;
// otherwise the order whose counts are, big-endian first.
int byteOrder(const unsigned char* in) {
  const unsigned char* stamp = in + 4 * (recmap::kStampWord - 1);
  if (stamp[0] == 0x11 && plausibleCells(in, true)) return 1;
  if (stamp[0] == 0x44 && plausibleCells(in, false)) return 0;
  if (plausibleCells(in, true)) return 1;
  if (plausibleCells(in, false)) return 0;
  return -1;
}

// The labels end at their last non-blank byte (byte 799 not examined).
void cutLabels(unsigned char* fi) {
  unsigned char* label = fi + 224;
  int k = 798;
  while (k >= 1 && label[k] == ' ') k--;
  if (k >= 1) {
    if (label[k] != 0) label[k + 1] = 0;
  } else if (label[0] != 0) {
    label[1] = 0;
  }
}

struct Layout {
  bool big;
  long long cells;    // values of one layer
  long long symbytes; // NSYMBT
  int layers;
  long long surplus;  // bytes beyond the last whole layer
};

// The layout of the image, or 0 after its message.
int layoutOf(const unsigned char* in, long long n, Layout& out) {
  int order = byteOrder(in);
  if (order < 0) {
    wrer("[3797] map file truncated");
    return 0;
  }
  out.big = order == 1;
  out.cells = plausibleCells(in, out.big);
  long long sym = wordAs(in, kNsymbtWord, out.big);
  long long data = n - MAP_HEADER - (sym > 0 ? sym : 0);
  if (sym < 0 || data < 4 * out.cells) {
    wrer("[3797] map file truncated");
    return 0;
  }
  out.symbytes = sym;
  long long whole = data / (4 * out.cells);
  out.surplus = data % (4 * out.cells);
  if (out.surplus) whole = 1, out.surplus = data - 4 * out.cells;
  if (whole > 0x7fffffff) {
    wrer("[3797] map file truncated");
    return 0;
  }
  out.layers = static_cast<int>(whole);
  return 1;
}

// The header in host order, whatever happens to the grid: the numeric
// words of a big-endian image converted, the rest copied.
void takeHeader(unsigned char* fi, const unsigned char* in, bool big) {
  for (int w = 1; w <= 256; w++) {
    const unsigned char* p = in + 4 * (w - 1);
    if (big && recmap::numericWord(w)) recmap::setWord(fi, w, load(p, true));
    else std::memcpy(fi + 4 * (w - 1), p, 4);
  }
}

}  // namespace mapimage

int ccp4Image(const char* bytes, long long n) {
  if (!bytes || n < MAP_HEADER) return 0;
  return !std::memcmp(bytes + 208, "MAP", 3) && (bytes[211] == ' ' || bytes[211] == 0);
}

namespace mapimage {

// The image whose header is at in (the image n bytes long) into m; fill
// puts bytes of the image from an offset into the new block, so that the
// grid is copied once whether it lies in memory or in a file.
template <class Fill>
int readImage(const unsigned char* in, long long n, S_VAMP* m, int flag, Fill fill) {
  mapimage::Layout lay{};
  if (!mapimage::layoutOf(in, n, lay)) return 0;
  // A little-endian grid is taken as it is; a big-endian one is converted
  // unless the caller keeps its bytes.
  bool convert = lay.big && !(flag & RDMAP_KEEPBYTES);
  int mode = mapimage::wordAs(in, mapimage::kModeWord, lay.big);
  if (mode != 2 && settingOn("l_warn"))
    wrwarn(" Warning> [281] map is written in ccp4 MODE %d. "
           "MODE 2 (float values) is assumed (size is matching float)\n",
           mode);
  long long values = lay.cells * lay.layers;
  // Bytes beyond the last whole layer are not kept.
  long long size = MAP_HEADER + 4 * values;
  unsigned char* fi = static_cast<unsigned char*>(vkNNew(1, size, "float", __FILE__, __LINE__));
  if (!fi) return 0;
  mapimage::takeHeader(fi, in, lay.big);
  // The symmetry records are dropped: the grid follows the header.
  unsigned char* grid = fi + MAP_HEADER;
  if (!fill(grid, MAP_HEADER + lay.symbytes, 4 * values)) {
    std::free(fi);
    return 0;
  }
  if (convert) {
    for (long long k = 0; k < values; k++) {
      uint32_t bits = mapimage::load(grid + 4 * k, true);
      std::memcpy(grid + 4 * k, &bits, 4);
    }
  }
  recmap::setWord(fi, mapimage::kNsymbtWord, 0);
  mapimage::cutLabels(fi);
  recmap::scaleAngles(fi, recmap::kToRadians);
  if ((flag & RDMAP_FILE) && !mkSKWMAT(fi)) {
    std::free(fi);
    return 0;
  }
  if (lay.surplus)
    wrwarn(" Warning> file size does not match the dimensions [%dx%dx%d diff=%lld]\n", mapimage::wordAs(in, 1, lay.big),
           mapimage::wordAs(in, 2, lay.big), mapimage::wordAs(in, 3, lay.big), lay.surplus);
  if (lay.layers > 1 && m->name[0] && settingOn("l_info"))
    wrou(" Info> %d 4D layers found in map %s\n", lay.layers, m->name);
  recmap::setWord(fi, mapimage::kModeWord, 2);
  freeMap(m);
  m->fi = fi;
  m->bytes = size;
  m->grid = reinterpret_cast<float*>(grid);
  m->layers = lay.layers;
  // The display mark, the low bit of byte 207 once the header is in host
  // order, raises the shown flag and is cleared.
  if (fi[207] & 1) m->flags |= MAP_SHOWN;
  else m->flags &= ~static_cast<unsigned>(MAP_SHOWN);
  fi[207] = 0;
  return 1;
}

}  // namespace mapimage

int rdBufferMap(const char* bytes, long long n, S_VAMP* m, int flag) {
  if (!m || !ccp4Image(bytes, n)) return 0;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes);
  return mapimage::readImage(in, n, m, flag, [in](unsigned char* to, long long from, long long count) {
    std::memcpy(to, in + from, static_cast<size_t>(count));
    return true;
  });
}

int rdFileMap(int fd, const char* header, long long n, S_VAMP* m, int flag) {
  if (!m || !ccp4Image(header, n)) return 0;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(header);
  return mapimage::readImage(in, n, m, flag, [fd](unsigned char* to, long long from, long long count) {
    // The read fills every page of the grid: whole 2 MB stretches of it
    // fault in as huge pages, a few hundred times fewer faults.
    const uintptr_t huge = 2u << 20;
    uintptr_t first = (reinterpret_cast<uintptr_t>(to) + huge - 1) & ~(huge - 1);
    uintptr_t last = (reinterpret_cast<uintptr_t>(to) + static_cast<uintptr_t>(count)) & ~(huge - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    long long got = 0;
    while (got < count) {
      ssize_t k = pread(fd, to + got, static_cast<size_t>(count - got), static_cast<off_t>(from + got));
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) {
        wrer("[3797] map file truncated");
        return false;
      }
      got += k;
    }
    return true;
  });
}
