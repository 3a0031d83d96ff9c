// Map images and the map record. The header is held in the machine's
// order with its angles in radians; the image holds the numeric words
// big-endian with the angles in degrees, two blocks (words 38-48 and the
// labels) copied as held. The record reads its image through rdBufferMap
// (engine/maps/mapimage.cpp).
#include "engine/projectfile/recmap.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/maps/mapimage.h"
#include "engine/projectfile/bincursor.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/display_services.h"  // the display
#include "engine/projectfile/records.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"

namespace recmap {

const double kToDegrees = 57.29577951308232;
const double kToRadians = 0.017453292519943;
const unsigned char kBigEndianStamp[4] = {0x11, 0x11, 0x00, 0x00};

// Header word w (1-based) is written big-endian; the others are copied.
bool numericWord(int w) { return w <= 37 || (w >= 49 && w <= 52) || (w >= 54 && w <= 56); }

uint32_t word(const unsigned char* h, int w) {
  uint32_t v;
  std::memcpy(&v, h + 4 * (w - 1), 4);
  return v;
}

void setWord(unsigned char* h, int w, uint32_t v) { std::memcpy(h + 4 * (w - 1), &v, 4); }

void scaleAngles(unsigned char* h, double by) {
  for (int w = 14; w <= 16; w++) {
    float f;
    std::memcpy(&f, h + 4 * (w - 1), 4);
    f = static_cast<float>(f * by);
    std::memcpy(h + 4 * (w - 1), &f, 4);
  }
}

long long gridValues(const S_VAMP* m) {
  if (!m->fi || m->bytes < MAP_HEADER) return 0;
  const unsigned char* h = static_cast<const unsigned char*>(m->fi);
  long long n = 1;
  for (int w = 1; w <= 3; w++) n *= static_cast<int32_t>(word(h, w));
  n *= m->layers > 0 ? m->layers : 1;
  long long have = (m->bytes - MAP_HEADER) / 4;
  return n < 0 ? 0 : n < have ? n : have;
}

}  // namespace recmap

void mapBytes(RecOut& o, S_VAMP* m) {
  using namespace recmap;
  unsigned char blank[MAP_HEADER] = {};
  unsigned char* h = m->fi && m->bytes >= MAP_HEADER ? static_cast<unsigned char*>(m->fi) : blank;
  scaleAngles(h, kToDegrees);
  uint32_t w52 = word(h, 52) & 0x00ffffffu;
  if (m->flags & MAP_SHOWN) w52 |= 1u << 24;
  setWord(h, 52, w52);
  std::memcpy(h + 208, "MAP ", 4);
  for (int w = 1; w <= 256; w++) {
    // The stamp says the image is big-endian, whatever order the map was
    // read in: a copied stamp would misdirect other readers.
    if (w == kStampWord) o.b.append(reinterpret_cast<const char*>(kBigEndianStamp), 4);
    else if (numericWord(w)) o.i4(word(h, w));
    else o.b.append(reinterpret_cast<const char*>(h + 4 * (w - 1)), 4);
  }
  scaleAngles(h, kToRadians);
  long long n = 1;
  for (int w = 1; w <= 3; w++) n *= static_cast<int32_t>(word(h, w));
  n *= m->layers > 0 ? m->layers : 1;
  long long have = gridValues(m);
  // A block shorter than its header says is padded: the image stays whole.
  for (long long k = 0; k < n; k++) o.f4(k < have ? m->grid[k] : 0.0f);
}

int wrBinaryMap(int fd, S_VAMP* m) {
  RecOut o;
  mapBytes(o, m);
  if (write(fd, o.b.data(), o.b.size()) < 0) return 1;  // write errors are not detected
  return 1;
}

int wrMapRecord(RecOut& o, S_VAMP* m) {
  mapBytes(o, m);
  return 1;
}

void* rdMapRecord(BinCursor& c, const S_RECCTX& x, const char* name, unsigned long long options) {
  // The framed forms of older writers: a marker, a version, the flags and
  // the eight display words (16 bits each) before the image.
  unsigned flags = 0;
  bool framed = false;
  bool form351 = !std::strcmp(x.f->vekVersion, "3.5-1");
  int first = c.i4();
  if (!c.ok) return nullptr;
  if (form351) {
    if (first != 1) return recordDamaged(name), nullptr;
    framed = true;
  } else if (first == -2377) {
    if (c.i4() != 1 || !c.ok) {
      if (settingOn("l_warn")) wrou(" Warning> unable to read map '%s'. Try using newer %s.\n", name, "vkb");
      return nullptr;
    }
    framed = true;
  } else {
    c.p -= 4;  // the whole record is the image
  }
  long long n = c.left();
  unsigned words[8] = {};
  if (framed) {
    flags = static_cast<unsigned>(c.i4());
    for (unsigned& w : words) w = static_cast<unsigned>(c.be(2));
    n = c.count(1);
    if (!c.ok) return recordDamaged(name), nullptr;
  }
  S_VAMP staged{};
  if (!rdBufferMap(reinterpret_cast<const char*>(c.p), n, &staged, 0)) return recordDamaged(name), nullptr;
  c.p += n;
  int created = 0;
  S_VAMP* m = static_cast<S_VAMP*>(bindRecordVariable(name, WD_MAP, options, &created));
  if (!m) return freeMap(&staged), nullptr;
  if (!created && sh->graphicsActive) unds_map(m);
  freeMap(m);
  m->fi = staged.fi;
  m->bytes = staged.bytes;
  m->grid = staged.grid;
  m->layers = staged.layers;
  unsigned keep = m->flags & VA_PROTECTED;
  if (framed) {
    m->flags = (flags & ~static_cast<unsigned>(VA_PROTECTED)) | keep;
    for (int k = 0; k < 8; k++) m->dsw[k] = words[k];
  }
  if (staged.flags & MAP_SHOWN) m->flags |= MAP_SHOWN;
  else m->flags &= ~static_cast<unsigned>(MAP_SHOWN);
  // A map saved shown is shown again.
  if (m->flags & MAP_SHOWN) {
    if (!sh->graphicsActive) ginit();
    dsMap(m, nullptr, nullptr, 0);
  }
  return m;
}
