// Fuzz harness of what a downloaded slide does when it is shown: an even
// first byte reads the rest as one slide item (parray kind 6) and applies
// its object views to a shell holding an object "t" of three atoms in
// two chains (no graphics window), in plain and in add mode; stored
// counts may index only what exists. An odd first byte reads the rest as a
// layout text, which may only fill the record when it reads. The slide's
// view and preview are taken as View and Image take them. Seeds are
// slides and layout texts written by our own writers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/io/kivimage.h"
#include "base/io/ubinstream.h"
#include "engine/functions/science/view_services.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/dsbits.h"
#include "engine/shell/interp/guistate.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "graphics/slides/slide.h"
#include "graphics/slides/slideview.h"
#include "tables/shell/pitem.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "slideview_fuzz: %s\n", what);
  abort();
}

const char kAtoms[] =
    "ATOM      1  N   ALA A   1       0.000   0.000   0.000  1.00  0.00           N\n"
    "ATOM      2  CA  ALA A   1       1.400   0.000   0.000  1.00  0.00           C\n"
    "ATOM      3  N   GLY B   1       3.000   0.000   0.000  1.00  0.00           N\n";

void makeShellThings() {
  bstropen(kAtoms);
  bftolw();
  rd_pdb("", 0, "t", PDB_MEMORY, nullptr);
}

void showSlide(const char* bytes, unsigned int n) {
  unsigned int used = 0;
  VekView* v = static_cast<VekView*>(pitem_from_bin(PT_SLIDE, bytes, n, &used, ""));
  if (!v) return;
  if (used > n) fail("used more bytes than given");
  S_OB_* current = nullptr;
  applyObjectViews(*v, 0xfff, &current);
  applyObjectViews(*v, 0xfff | SV_ADD, &current);
  v->getLayoutString();
  // What View(slide) and Image(slide) take of it: the stored view, padded
  // or cut to 37 numbers, and the preview picture by its stored size.
  double view[37];
  slideItemViewpoint(v, view);
  KivString name, text1, png;
  int width = 0, height = 0;
  if (slideItemPreview(v, &name, &text1, &png, &width, &height) && !png.isEmpty() && width > 0 && height > 0) {
    KivImage picture;
    picture.setImage(ImageTypePng, width, height, png);
  }
  pitem_free(PT_SLIDE, v);
}

void readLayout(const char* bytes, unsigned int n) {
  S_GUIPARAMS_ g;
  g.layout = "before";
  if (!VekView::loadGuiParams(&g, KivString(bytes, static_cast<int>(n)), KivString("s")) && g.layout != "before")
    fail("a refused layout text changed the record");
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  VekView s;
  s.texts = KivStringVector(VekView::TextsSize);
  s.texts.r(0) = KivString("s1");
  VkobjView_Molob* m = new VkobjView_Molob();
  m->atomCount = 3;
  m->residueCount = 2;
  m->atomDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(3, DS_STICK), 1);
  m->residueDisplay = CompressedVector<unsigned int>::compress(GVector<unsigned int>(2, 0u), 1);
  m->atomAttributes = CompressedVector<unsigned char>::compress(GVector<unsigned char>(33, 7), 11);
  MolSite* site = new MolSite(0);
  site->texts.r(2) = KivString("site");
  m->sites.append(URefPointer<MolSite>(site));
  s.objectViews.add(KivString("t"), VkobjViewRef(m), false);
  s.objectViews.add(KivString("m"), VkobjViewRef(new VkobjView_Map()), false);
  OBinStream os;
  if (!s.writeBinary(&os, 0)) abort();
  out.add("object", std::string(1, '\x00') + std::string(os.c_str(), static_cast<size_t>(os.length())));
  OBinStream layout;
  layout.write4(2);
  KivString("layout-version 1").writeBinary(&layout);
  out.add("layout", std::string(1, '\x01') + std::string(layout.c_str(), static_cast<size_t>(layout.length())));
  // A slide whose stored chunk size runs far past its 140 bytes: an image
  // album's count once sized a 2.8 GB vector from it (the run's memory
  // limit catches a return of that).
  static const unsigned char kChunkPastTheEnd[] = {
      0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0xd2, 0x00, 0x00, 0x00, 0xf4, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x84,
      0x84, 0x84, 0x00, 0x00, 0x00, 0x00, 0xf4, 0x00, 0x00, 0xff, 0x02, 0x00,
      0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
      0x12, 0x00, 0x00, 0x00, 0x1b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x0a, 0x00, 0x00, 0x00, 0x00,
      0x3f, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x42, 0x4d, 0x63,
      0x6d, 0x61, 0x6e, 0x79, 0x20, 0x73, 0x00, 0x00, 0x00, 0x00, 0xf4, 0xff,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1b, 0x00, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x00, 0x08, 0x00, 0x00,
  };
  out.add("chunk_past_the_end", kChunkPastTheEnd, sizeof kChunkPastTheEnd);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0x7fffffff) return 0;
  if (vkbfuzz::startQuietShell()) makeShellThings();
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  unsigned int n = static_cast<unsigned int>(size - 1);
  if (data[0] & 1) readLayout(bytes, n);
  else showSlide(bytes, n);
  return 0;
}
