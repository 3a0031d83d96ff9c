// The picture source of the image writers. With a graphics window the
// scene is read back; a hit table draws its report (hitmap.cpp); without
// either, the selected atoms' bonds are drawn as lines in a flat
// projection of x and y, gamma-corrected as a capture would be.
#include "engine/projectfile/makeimage.h"

#include <sys/mman.h>  // for madvise

#include <cmath>    // for exp, log
#include <cstdint>  // for uintptr_t
#include <cstdlib>  // for free
#include <cstring>  // for memcpy, memset, strcmp

#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/display_services.h"  // for getScrImage
#include "engine/io/write/epsshared.h"         // for eps::greyWeights
#include "engine/io/write/imagevalues.h"       // for kImageMaxPixelBytes
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // for obFirstAtom, slotBit
#include "engine/projectfile/display_services.h"  // for atkr
#include "engine/projectfile/hitmap.h"
#include "engine/projectfile/pixeldraw.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace makeimage {

bool hasWindow() { return sh && sh->graphicsActive && sh->ext && sh->ext->windowExists; }

bool hasRed() {
  for (int i = 0; i < nkr; i++)
    if (!std::strcmp(kr[i].name, "red")) return true;
  return false;
}

// The atoms to draw: the selection word's slot in the first object with
// atoms in it, else slot 0 of the current object.
const S_OB* drawnObject(unsigned* mask) {
  const int slot = gecmsl(-1);
  gecmop(cm_sstructure);
  gecmop(cm_atom);
  *mask = slot >= 0 ? slotBit(slot) : 1u;
  for (const S_OB* ob = slot >= 0 ? sh->firstObject : sh->cuob; ob; ob = slot >= 0 ? ob->next : nullptr)
    for (const S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->selMask & *mask) return ob;
  return nullptr;
}

struct S_FLAT {
  double f, cx, cy;
  int x(double v) const { return static_cast<int>((v - cx) * f); }
  int y(double v) const { return static_cast<int>((v - cy) * f); }
};

S_FLAT flatten(const S_OB* ob, unsigned mask, int w, int h) {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool first = true;
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!(a->selMask & mask)) continue;
    if (first || a->x < x0) x0 = a->x;
    if (first || a->x > x1) x1 = a->x;
    if (first || a->y < y0) y0 = a->y;
    if (first || a->y > y1) y1 = a->y;
    first = false;
  }
  S_FLAT t;
  const double fx = w / (x1 - x0 + 2), fy = h / (y1 - y0 + 2);
  t.f = fx < fy ? fx : fy;
  t.cx = (x0 + x1 - w / t.f) / 2;
  t.cy = (y0 + y1 - h / t.f) / 2;
  return t;
}

// Each bond once in the common colour, or two halves in the colours of
// their atoms.
void drawBonds(const S_OB* ob, unsigned mask, const S_FLAT& t, const S_PIXBUF* b) {
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!(a->selMask & mask) || !a->nb) continue;
    const int ka = atkr(a);
    unsigned char ca[3];
    paletteBytes(ka, ca);
    for (S_AT_* const* p = a->nb; *p; p++) {
      const S_AT* n = *p;
      if (!(n->selMask & mask)) continue;
      if (atkr(n) == ka) {
        if (n > a) linePut(t.x(a->x), t.y(a->y), t.x(n->x), t.y(n->y), ca, b);
      } else {
        linePut(t.x(a->x), t.y(a->y), t.x((a->x + n->x) / 2), t.y((a->y + n->y) / 2), ca, b);
      }
    }
  }
}

void gammaCorrect(unsigned char* p, size_t n) {
  const double g = settingReal("IMAGE.gammaCorrection", 1);
  if (g < 0.001 || std::fabs(g - 1) < 0.001) return;
  unsigned char t[256];
  t[0] = 0;
  for (int i = 1; i < 256; i++) t[i] = static_cast<unsigned char>(std::exp(std::log(i / 255.0) / g) * 255 + 0.5);
  if (settingOn("l_bug"))
    for (int i = 0; i < 256; i++) wrou(" %3d %3d %4d\n", i, t[i], t[i] - i);
  for (size_t i = 0; i < n; i++) p[i] = t[p[i]];
}

// Colour pixels to grey bytes in place by IMAGE.rgb2bw.
void toGrey(unsigned char* p, size_t pixels) {
  double w[6];
  eps::greyWeights(w);
  for (size_t i = 0; i < pixels; i++) {
    const unsigned char* q = p + 3 * i;
    const double v = q[0] * w[0] + q[1] * w[1] + q[2] * w[2];
    p[i] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

// Large pictures on large pages where the system offers them on request:
// a page fault per 2 MB instead of per 4 kB when the picture is filled.
void largePages(void* p, size_t n) {
#ifdef MADV_HUGEPAGE
  const uintptr_t huge = uintptr_t(1) << 21, from = (reinterpret_cast<uintptr_t>(p) + huge - 1) & ~(huge - 1),
                  to = (reinterpret_cast<uintptr_t>(p) + n) & ~(huge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)p, (void)n;
#endif
}

int wireImage(int* width, int* height, unsigned char** pixels, int stereo) {
  unsigned mask = 0;
  const S_OB* ob = drawnObject(&mask);
  if (!ob) return wrer("[2869] nothing is selected");
  if (*width <= 0 || *height <= 0) *width = WIRE_IMAGE_W, *height = WIRE_IMAGE_H;
  S_PIXBUF b;
  unsigned char* p = backgroundBuffer(*width, *height, stereo, &b);
  if (!p) return 0;
  drawBonds(ob, mask, flatten(ob, mask, *width, *height), &b);
  gammaCorrect(p, static_cast<size_t>(*width) * *height * 3);
  *pixels = p;
  return 1;
}

}  // namespace makeimage


size_t imageBufferBytes(int width, int height, int stereo) {
  if (width < 1 || height < 1) return 0;
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  if (w > kImageMaxPixelBytes / h) return 0;
  const size_t n = stereo ? 9 * w * h : w * 3 * (h + h / 64 + 1);
  return n > kImageMaxPixelBytes ? 0 : n;
}

size_t imageBufferChecked(int width, int height, int stereo) {
  const size_t n = imageBufferBytes(width, height, stereo);
  if (!n) wrer("%s (a picture of %d x %d pixels)", NOMORE_MESSAGE[0], width, height);
  return n;
}

void paletteBytes(int index, unsigned char rgb[3]) {
  if (index < 0 || index >= KR_SIZE) index = 0;
  const float c[3] = {kr[index].r, kr[index].g, kr[index].b};
  for (int i = 0; i < 3; i++) {
    const float v = c[i] * 255.0f;
    rgb[i] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

unsigned char* backgroundBuffer(int width, int height, int stereo, S_PIXBUF* b) {
  if (!makeimage::hasRed()) rd_krcd(0);
  const size_t n = imageBufferChecked(width, height, stereo);
  if (!n) return nullptr;
  unsigned char bg[3];
  paletteBytes(sh && sh->ext ? sh->ext->backgroundIndex : 0, bg);
  const bool grey = bg[0] == bg[1] && bg[1] == bg[2];
  // A black background comes zeroed from the allocator, which leaves the
  // pages it has not touched to the system's zero pages.
  unsigned char* p = static_cast<unsigned char*>(grey && !bg[0] ? vkNNew0(1, static_cast<long long>(n), "uchar", __FILE__, __LINE__)
                                                                : vkNNew(1, static_cast<long long>(n), "uchar", __FILE__, __LINE__));
  if (!p) return nullptr;
  makeimage::largePages(p, n);
  if (grey) {
    if (bg[0]) memset(p, bg[0], n);
  } else {
    // One pixel, then the filled part doubled.
    const size_t whole = n - n % 3;
    p[0] = bg[0], p[1] = bg[1], p[2] = bg[2];
    for (size_t done = 3; done < whole; done *= 2) memcpy(p + done, p, done < whole - done ? done : whole - done);
  }
  *b = {p, width, height, static_cast<size_t>(width) * 3, 3};
  return p;
}

int makeImage(int* width, int* height, unsigned char** pixels, int colour, int stereo) {
  *pixels = nullptr;
  if (*width > 0 && *height > 0 && !imageBufferChecked(*width, *height, stereo)) return 0;
  S_CMWD* input = geopar(cm_input, WD_TABLE);
  if (!input) input = geopar(cm_input, WD_TABLECONST);
  int ok = 0;
  unsigned char* p = nullptr;
  if (input) {
    ok = hitMapImage(static_cast<S_VATB*>(input->value), width, height, &p);
  } else if (makeimage::hasWindow()) {
    ok = getScrImage(width, height, &p, colour, stereo ? 1 : 0);
    // A capture of no pixels is no picture.
    if (ok && (!p || *width <= 0 || *height <= 0)) ok = 0;
    colour = 1;  // the capture delivers the asked form already
  } else {
    ok = makeimage::wireImage(width, height, &p, stereo);
  }
  if (!ok) {
    free(p);
    return 0;
  }
  if (!colour) makeimage::toGrey(p, static_cast<size_t>(*width) * *height);
  *pixels = p;
  return 1;
}
