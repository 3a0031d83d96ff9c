// The binary form of graphics objects: the versioned record with its
// material and hierarchy chunks and label section, and the parray item of
// graphics objects. Records arrive from project files, table items and
// slides: every count is checked against the bytes left before anything
// is allocated, and a record whose indices leave its arrays is refused and
// left empty.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/io/ubinstream.h"
#include "base/values/kivstringvector.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"

namespace grobbin {

const int kVersion = 1;
const int kDisplayWords = 8;
// The bytes of a record beside its arrays, materials, hierarchy and label.
const long long kFixedBytes = 256;

// Arrays of 32-bit values go out and come in as whole blocks: the form is
// little-endian, as is the host.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the block copies assume a little-endian host");

bool writeBlock(OBinStream* os, const void* p, long long bytes) {
  const char* c = static_cast<const char*>(p);
  while (bytes > 0) {
    int n = bytes > (1 << 30) ? (1 << 30) : static_cast<int>(bytes);
    if (!os->writeBytes(n, c)) return false;
    c += n;
    bytes -= n;
  }
  return true;
}

bool readBlock(IBinStream* is, void* p, long long bytes) {
  if (bytes > is->bytesLeft()) return false;
  memcpy(p, is->next, static_cast<size_t>(bytes));
  is->next += bytes;
  return true;
}

// A stored count of `width` 32-bit values per element: not negative, its
// element count within 32 bits and its bytes within what is left.
bool readCount(IBinStream* is, int width, int& count) {
  long v = 0;
  if (!is->read8(v)) return false;
  if (v < 0 || v > INT_MAX / width || v * width * 4 > is->bytesLeft()) return false;
  count = static_cast<int>(v);
  return true;
}

template <class T>
bool readArray(IBinStream* is, T** out, int elements, const char* type) {
  *out = nullptr;
  if (elements == 0) return true;
  T* p = static_cast<T*>(vkNNew(sizeof(T), elements, type, __FILE__, __LINE__));
  if (!p) return false;
  *out = p;
  return readBlock(is, p, static_cast<long long>(elements) * sizeof(T));
}

// Points present (3) or absent (0), then the floats.
bool readPoints(IBinStream* is, float** out, int npoints) {
  int present = 0;
  if (!is->read4(present)) return false;
  if (present == 0) return true;
  if (present != 3 || 12LL * npoints > is->bytesLeft()) return false;
  return readArray(is, out, 3 * npoints, "float");
}

bool writePoints(OBinStream* os, const float* p, int npoints) {
  if (!p) return os->write4(0);
  return os->write4(3) && (npoints <= 0 || writeBlock(os, p, 12LL * npoints));
}

// Whether the first `indices` ints of each item of `width` in v name a
// point below limit.
bool indicesBelow(const int* v, long long n, int limit, int width = 1, int indices = 1) {
  for (long long i = 0; i < n; i++)
    if (i % width < indices && (v[i] < 0 || v[i] >= limit)) return false;
  return true;
}

// The lines' colour codes go after the record's last field, where readers
// of the plain form skip them: a tag 1, the line count and one int32 code
// (0 to 7) per line. The lines themselves are stored as pairs.
const int kLineCodesTag = 1;

bool writeLines(OBinStream* os, const S_VAGROB* g, int nll) {
  if (!g->lineCodes) return writeBlock(os, g->ll, 8LL * nll);
  for (int i = 0; i < nll; i++)
    if (!os->write4(g->ll[3LL * i]) || !os->write4(g->ll[3LL * i + 1])) return false;
  return true;
}

bool writeLineCodes(OBinStream* os, const S_VAGROB* g, int nll) {
  if (!g->lineCodes || nll == 0) return true;
  if (!os->write4(kLineCodesTag) || !os->write8(static_cast<long>(nll))) return false;
  for (int i = 0; i < nll; i++)
    if (!os->write4(g->ll[3LL * i + 2])) return false;
  return true;
}

// The codes after the last field, when the record has them: the pairs
// read become triples. An unknown tag is left to the record's end.
bool readLineCodes(IBinStream* is, S_VAGROB* g) {
  int tag = 0;
  if (!is->read4(tag)) return false;
  if (tag != kLineCodesTag) return true;
  long n = 0;
  if (!is->read8(n) || n != g->nll || g->nll <= 0 || 4LL * n > is->bytesLeft()) return false;
  int* ll = static_cast<int*>(vkNNew(sizeof(int), 3 * g->nll, "int", __FILE__, __LINE__));
  if (!ll) return false;
  for (long long i = 0; i < n; i++) {
    int code = 0;
    if (!is->read4(code) || code < 0 || code > 7) {
      std::free(ll);
      return false;
    }
    ll[3 * i] = g->ll[2 * i];
    ll[3 * i + 1] = g->ll[2 * i + 1];
    ll[3 * i + 2] = code;
  }
  std::free(g->ll);
  g->ll = ll;
  g->lineCodes = 1;
  return true;
}

// Whether the hierarchy's leaves and materials stay inside the record.
bool graphFits(const S_VAGROB* g) {
  if (!g->graph) return true;
  int materials = nofMaterials(g);
  const GVector<GrobNode>& nodes = g->graph->nodes;
  for (int i = 0; i < nodes.size(); i++) {
    const GrobNode& n = nodes[i];
    if (n.material < -1 || n.material >= materials) return false;
    if (!n.isLeaf()) continue;
    if (n.npoints < 0 || n.ntr < 0) return false;
    if (n.npoints > 0 && (n.firstPoint < 0 || static_cast<long long>(n.firstPoint) + n.npoints > g->npoints))
      return false;
    if (n.ntr > 0 && (n.firstTr < 0 || static_cast<long long>(n.firstTr) + n.ntr > g->ntr)) return false;
    if (!n.texCoords.isNull() && n.texCoords.size() < 2LL * n.npoints) return false;
  }
  return true;
}

bool readBody(VekGrob& h, IBinStream* is, int* version) {
  S_VAGROB* g = h.grob;
  BinSizeTag record;
  if (!record.read8BeginChunk(is)) return false;
  int v = 0;
  if (!is->read4(v)) return false;
  if (version) *version = v;
  if (v != kVersion) return false;

  long stored = 0;
  if (!is->read8(stored) || stored < 0 || stored > INT_MAX / 3) return false;
  g->npoints = static_cast<int>(stored);
  if (!readPoints(is, &g->points, g->npoints) || !readPoints(is, &g->norm, g->npoints) ||
      !readPoints(is, &g->kr, g->npoints))
    return false;
  if (!readCount(is, 2, g->nll) || !readArray(is, &g->ll, 2 * g->nll, "int")) return false;
  if (!readCount(is, 3, g->ntr) || !readArray(is, &g->tr, 3 * g->ntr, "int")) return false;

  int words = 0;
  if (!is->read4(g->flags) || !is->read4(words) || words < 0 || 4LL * words > is->bytesLeft()) return false;
  for (int i = 0; i < words; i++) {
    unsigned int w = 0;
    if (!is->read4(w)) return false;
    if (i < kDisplayWords) g->display[i] = w;
  }
  unsigned char* colors[3] = {&g->krsolid, &g->krwire, &g->krdot};
  for (unsigned char* c : colors) {
    unsigned int rgba = 0;
    if (!is->read4(rgba)) return false;
    *c = static_cast<unsigned char>(kivcolor2kr(KivColor(rgba)));
  }
  float transp = 0;
  if (!is->read4(transp)) return false;
  double t = std::floor(static_cast<double>(transp) * 255 + 0.5);
  g->transp = static_cast<unsigned char>(t >= 255 ? 255 : t > 0 ? t : 0);

  KivStringVector texts;
  if (!texts.readBinary(is)) return false;
  if (texts.size() > 0 && !texts[0].isNull()) {
    if (!(g->comment = msncpy(texts[0].c_str(), texts[0].length()))) return false;
  }
  if (texts.size() > 1) {
    strncpy(g->name, texts[1].c_str(), VA_NAME_MAX);
    g->name[VA_NAME_MAX] = '\0';
  }

  BinSizeTag materials;
  int mversion = 0, count = 0;
  if (!materials.read8BeginChunk(is) || !is->read4(mversion) || mversion != 1 || !is->read4(count)) return false;
  if (count >= 0) {
    if (count > is->bytesLeft() / 33 || !h.demandMtlLib()) return false;
    GVector<GrobMaterial> read(count);
    GrobMaterial* m = read.refData();
    for (int i = 0; i < count; i++)
      if (!m[i].readBinary(is)) return false;
    g->mtllib->materials = read;
  }
  if (!materials.moveToEnd(is)) return false;

  BinSizeTag hierarchy;
  int present = 0;
  if (!hierarchy.read8BeginChunk(is) || !is->read4(present)) return false;
  if (present == 1) {
    if (!h.demandGraph() || !g->graph->readBinary(is, hierarchy)) return false;
  } else if (present != 0) {
    return false;
  }
  if (!hierarchy.moveToEnd(is)) return false;

  int lversion = 0, label = 0;
  if (!is->read4(lversion) || lversion != 1 || !is->read4(label)) return false;
  if (label != 0) {
    // The label's fonts are made when it is first drawn: reading needs no
    // window.
    if (label != 1 || !(g->stla = NEW0(S_STLA))) return false;
    if (!Vek2DLabel::readBinary(is, g->stla, 0, nullptr)) return false;
  }
  if (record.inside(is) && !is->read4(g->drawopt)) return false;
  if (record.inside(is) && g->ll && !readLineCodes(is, g)) return false;
  if (!record.moveToEnd(is)) return false;

  const int width = grobLineInts(g);
  return indicesBelow(g->ll, static_cast<long long>(width) * g->nll, g->npoints, width, 2) &&
         indicesBelow(g->tr, 3LL * g->ntr, g->npoints) && graphFits(g);
}

}  // namespace grobbin

bool VekGrob::writeBinary(OBinStream* os) const {
  using namespace grobbin;
  if (!grob) return false;
  const S_VAGROB* g = grob;
  int nll = g->ll && g->nll > 0 ? g->nll : 0;
  int ntr = g->tr && g->ntr > 0 ? g->ntr : 0;
  // Room for the arrays at once: growing by halves would copy them again
  // and again.
  long long arrays = 12LL * (g->npoints > 0 ? g->npoints : 0) *
                         ((g->points ? 1 : 0) + (g->norm ? 1 : 0) + (g->kr ? 1 : 0)) +
                     (g->lineCodes ? 12LL : 8LL) * nll + 12LL * ntr;
  long long wanted = os->length() + arrays + kFixedBytes;
  if (arrays > 0 && wanted < INT_MAX && os->capacity() < wanted + 1) os->qAllocate(static_cast<int>(wanted), false);
  BinSizeTag record;
  if (!record.write8BeginChunk(os) || !os->write4(kVersion) || !os->write8(static_cast<long>(g->npoints)) ||
      !writePoints(os, g->points, g->npoints) || !writePoints(os, g->norm, g->npoints) ||
      !writePoints(os, g->kr, g->npoints))
    return false;
  if (!os->write8(static_cast<long>(nll)) || !writeLines(os, g, nll) ||
      !os->write8(static_cast<long>(ntr)) || !writeBlock(os, g->tr, 12LL * ntr))
    return false;
  if (!os->write4(g->flags) || !os->write4(kDisplayWords)) return false;
  for (int i = 0; i < kDisplayWords; i++)
    if (!os->write4(g->display[i])) return false;
  if (!kr2kivcolor(g->krsolid).writeBinary4(os) || !kr2kivcolor(g->krwire).writeBinary4(os) ||
      !kr2kivcolor(g->krdot).writeBinary4(os) || !os->write4(static_cast<float>(g->transp / 255.0)))
    return false;
  KivStringVector texts(2);
  texts.r(0) = KivString(g->comment);
  texts.r(1) = KivString(g->name);
  if (!texts.writeBinary(os)) return false;

  BinSizeTag materials;
  if (!materials.write8BeginChunk(os) || !os->write4(1) ||
      !os->write4(g->mtllib ? g->mtllib->materials.size() : -1))
    return false;
  for (int i = 0; g->mtllib && i < g->mtllib->materials.size(); i++)
    if (!g->mtllib->materials[i].writeBinary(os)) return false;
  if (!materials.update8EndChunk(os)) return false;

  BinSizeTag hierarchy;
  if (!hierarchy.write8BeginChunk(os) || !os->write4(g->graph ? 1 : 0)) return false;
  if (g->graph && !g->graph->writeBinary(os)) return false;
  if (!hierarchy.update8EndChunk(os)) return false;

  if (!os->write4(1) || !os->write4(g->stla ? 1 : 0)) return false;
  if (g->stla && !Vek2DLabel::writeBinary(os, g->stla, 0)) return false;
  return os->write4(g->drawopt) && writeLineCodes(os, g, nll) && record.update8EndChunk(os);
}

bool VekGrob::readBinary(IBinStream* is, int* version) {
  if (grob) {
    // Heap arrays only: a record in the scratch buffer cannot take them.
    if (isbfcm(grob)) return false;
    ::freeGrob(grob);
  } else {
    grob = NEW0(S_VAGROB);
    if (!grob) return false;
    owner = true;
  }
  if (grobbin::readBody(*this, is, version)) return true;
  // A half-read record would hold counts its arrays do not back.
  ::freeGrob(grob);
  return false;
}

char* grob_as_bin(const S_VAGROB* g, int* length) {
  if (length) *length = 0;
  if (!g) return nullptr;
  OBinStream os;
  VekGrob h(const_cast<S_VAGROB*>(g));
  if (!h.writeBinary(&os)) return nullptr;
  char* out = static_cast<char*>(malloc(static_cast<size_t>(os.length()) + 1));
  if (!out) return nullptr;
  memcpy(out, os.c_str(), static_cast<size_t>(os.length()));
  if (length) *length = os.length();
  return out;
}

bool grob_from_bin(S_VAGROB* g, const char* bytes, int length, int* version) {
  if (!g || !bytes || length <= 0) return false;
  IBinStream is(bytes, length);
  VekGrob h(g);
  // The record is a variable already: the name table points at its name,
  // which the stored one must not change.
  char name[VA_NAME_SIZE];
  memcpy(name, g->name, sizeof name);
  signed char level = g->level;
  bool ok = h.readBinary(&is, version);
  memcpy(g->name, name, sizeof name);
  g->level = level;
  return ok;
}

// ---- the parray item: a heap handle that owns its record

namespace grobbin {

VekGrob* newItem() {
  VekGrob* h = new (std::nothrow) VekGrob();
  if (!h) return nullptr;
  h->grob = NEW0(S_VAGROB);
  if (!h->grob) {
    delete h;
    return nullptr;
  }
  h->owner = true;
  S_VAGROB* g = h->grob;
  g->krsolid = GROB_KR_SOLID;
  g->krwire = GROB_KR_WIRE;
  g->krdot = GROB_KR_DOT;
  g->krlabel = GROB_KR_LABEL;
  return h;
}

void* itemCopyOf(const S_VAGROB* source) {
  VekGrob* h = newItem();
  if (!h) return nullptr;
  if (source && !grob_copy(h->grob, source, false)) {
    delete h;
    return nullptr;
  }
  return h;
}

void* makeDefault() { return newItem(); }
void* makeCopy(const void* item) { return itemCopyOf(static_cast<const VekGrob*>(item)->grob); }
void release(void* item) { delete static_cast<VekGrob*>(item); }
void* fromShellObject(int type, const void* record) {
  return (type | 1) == WD_GROB && record ? itemCopyOf(static_cast<const S_VAGROB*>(record)) : nullptr;
}

char* asBin(const void* item, unsigned int* length, int) {
  OBinStream os;
  if (!static_cast<const VekGrob*>(item)->writeBinary(&os)) return nullptr;
  char* out = static_cast<char*>(malloc(static_cast<size_t>(os.length()) + 1));
  if (!out) return nullptr;
  memcpy(out, os.c_str(), static_cast<size_t>(os.length()));
  *length = static_cast<unsigned int>(os.length());
  return out;
}

void* fromBin(const char* bytes, unsigned int length, unsigned int* consumed, const char*) {
  if (!bytes || length == 0) return nullptr;
  IBinStream is(bytes, static_cast<int64_t>(length));
  VekGrob* h = new (std::nothrow) VekGrob();
  if (!h) return nullptr;
  if (!h->readBinary(&is)) {
    delete h;
    return nullptr;
  }
  if (consumed) *consumed = static_cast<unsigned int>(is.position());
  return h;
}

KivString toText(const void* item, unsigned long long) {
  const S_VAGROB* g = static_cast<const VekGrob*>(item)->grob;
  return KivString::printf("grob %d points, %d lines, %d triangles", g->npoints, g->nll, g->ntr);
}

const S_PITEM_OWNER kItemOwner = {makeDefault, makeCopy, release, nullptr, nullptr, nullptr,
                                  fromShellObject, asBin, fromBin, toText};

}  // namespace grobbin

bool installGrobItems() { return pitem_set_owner(PT_GROB, &grobbin::kItemOwner) == 1; }

namespace grobbin {
[[maybe_unused]] const bool installedAtLoad = installGrobItems();
}
