// Fuzz harness of the slide reader: an even first byte reads the rest as
// one slide item (parray kind 6), an odd one as a GUI parameters block.
// The bytes used never exceed those given. A slide that reads is listed
// (which opens its display vectors) and written again; unless it holds a
// stored view of kind 0, which has no written form, reading those bytes
// and writing them once more gives the same bytes. Seeds are slides and
// blocks written by our own writers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/io/ubinstream.h"
#include "engine/shell/interp/guistate.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "graphics/slides/slide.h"
#include "tables/shell/pitem.h"

namespace {

std::string written(const VekView& v, bool* ok) {
  OBinStream os;
  *ok = v.writeBinary(&os, 0);
  return std::string(os.c_str(), static_cast<size_t>(os.length()));
}

bool holdsKindZero(const VekView& v) {
  bool found = false;
  v.eachView([&](const KivString&, const VkobjViewRef& r) { found |= r->kind == VkobjView::Unknown; });
  return found;
}

void fail(const char* what) {
  std::fprintf(stderr, "slide_fuzz: %s\n", what);
  abort();
}

void readSlide(const char* bytes, unsigned int n) {
  unsigned int used = 0;
  VekView* v = static_cast<VekView*>(pitem_from_bin(PT_SLIDE, bytes, n, &used, ""));
  if (!v) return;
  if (used > n) fail("used more bytes than given");
  v->asText();
  v->eachView([](const KivString&, const VkobjViewRef& r) { r->displayed(); });
  bool ok = false;
  std::string first = written(*v, &ok);
  if (!ok) {
    if (!holdsKindZero(*v)) fail("a slide that reads does not write");
    pitem_free(PT_SLIDE, v);
    return;
  }
  pitem_free(PT_SLIDE, v);
  VekView* back = static_cast<VekView*>(
      pitem_from_bin(PT_SLIDE, first.data(), static_cast<unsigned int>(first.size()), &used, ""));
  if (!back || used != first.size()) fail("written bytes do not read");
  if (written(*back, &ok) != first || !ok) fail("written bytes change");
  pitem_free(PT_SLIDE, back);
}

void readBlock(const char* bytes, unsigned int n) {
  S_GUIPARAMS_ g;
  int used = 0;
  if (guiparams_init_from_bin(&g, bytes, static_cast<int>(n), &used) && used > static_cast<int>(n))
    fail("block used more bytes than given");
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  VekView empty;
  bool ok = false;
  out.add("empty", std::string(1, '\x00') + written(empty, &ok));
  VekView s;
  s.texts = KivStringVector(1);
  s.texts.r(0) = KivString("s1");
  VkobjView_Molob* m = new VkobjView_Molob();
  m->atomCount = 3;
  m->atomDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(3, 1u), 1);
  m->sites.append(URefPointer<MolSite>(new MolSite(0)));
  s.objectViews.add(KivString("mol"), VkobjViewRef(m), false);
  VkobjView_ImageAlbum* a = new VkobjView_ImageAlbum();
  a->imageNames.append(KivString("sun"));
  a->imageAttrs = GVector<VekImageAttr>(1, VekImageAttr());
  s.objectViews.add(KivString("album"), VkobjViewRef(a), false);
  VkobjView_Map* map = new VkobjView_Map();
  s.objectViews.add(KivString("m"), VkobjViewRef(map), false);
  s.lightValues = NumVector<double>(2, 1.0);
  out.add("views", std::string(1, '\x00') + written(s, &ok));
  S_GUIPARAMS_ g;
  g.layout = "layout-version 1";
  int n = 0;
  char* block = guiparams_as_bin(&g, &n);
  out.add("gui", std::string(1, '\x01') + std::string(block, static_cast<size_t>(n)));
  free(block);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0x7fffffff) return 0;
  vkbfuzz::startQuietShell();
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  unsigned int n = static_cast<unsigned int>(size - 1);
  if (data[0] & 1) readBlock(bytes, n);
  else readSlide(bytes, n);
  return 0;
}
