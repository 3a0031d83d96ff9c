// The set background image command: marks one album image as the window's
// background with its placement (fitted, exact, centred, plain) or takes
// the marks away, then refreshes the background slots. Album images and
// the window's size come from projects and pages: fractions are computed
// only from positive sides, and no image past the last background slot is
// ever marked, so nothing indexes past the slot table.
#include "graphics/display/bgimagecmd.h"

#include "base/io/kivimage.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/tempvals.h"  // ictmppt
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/glsetup.h"  // ginit
#include "graphics/render/redraw.h"
#include "graphics/slides/images.h"
#include "graphics/slides/slide.h"  // VekImageAttr
#include "tables/shell/pitem.h"

namespace bgimagecmd {

const char kSyntax[] =
    "\n set background image <imgArray[1]> full\n set background image <imgArray[1]> exact [center] "
    "[origin=<I_pos>] [add]\n set background image [<imgArray[1]>] off #unset \n";

// The most background images the command lets be marked at once.
enum { MAX_BACKGROUND = 49 };

// Copies up to max numbers of the array a into out.
template <class A>
int copyNumbers(const void* value, double* out, int max) {
  const A* a = static_cast<const A*>(value);
  int n = a->pt && a->size > 0 ? a->size : 0;
  n = n < max ? n : max;
  for (int i = 0; i < n; ++i) out[i] = a->pt[i];
  return n;
}

// The numbers of the option window={...}: a real or an integer array.
int windowNumbers(double* out, int max) {
  for (int type : {WD_RARRAYCONST, WD_RARRAY, WD_IARRAYCONST, WD_IARRAY}) {
    S_CMWD* w = geopar(cm_window, type);
    if (!w || !w->value) continue;
    const bool real = type == WD_RARRAYCONST || type == WD_RARRAY;
    return real ? copyNumbers<S_VADBAY>(w->value, out, max) : copyNumbers<S_VAIIAY>(w->value, out, max);
  }
  return 0;
}

int imageSide(const KivImage* image, int slot) {
  return image->intFields.size() > slot ? image->intFields[slot] : 0;
}

void windowSize(int* w, int* h) {
  const GF_WINDOW* cw = sh->ext ? sh->ext->currentWindow : nullptr;
  *w = cw ? cw->width : 0;
  *h = cw ? cw->height : 0;
}

// The image's own size relative to the window; 0 when either is unknown.
void ownSize(int imageW, int imageH, int windowW, int windowH, VekImageAttr* attr) {
  attr->width = imageW > 0 && windowW > 0 ? static_cast<float>(static_cast<double>(imageW) / windowW) : 0.0f;
  attr->height = imageH > 0 && windowH > 0 ? static_cast<float>(static_cast<double>(imageH) / windowH) : 0.0f;
}

unsigned char mark(const KivImage* image) {
  return image->byteFields.size() > 0 ? image->byteFields[KivImage::BackgroundSlot] : 0;
}

// Position of item index of album in the album sequence (its background
// slot), and the number of marked images other than that one.
void placeInSequence(const S_VAPTAY* album, int index, int* position, int* othersMarked) {
  *position = -1;
  *othersMarked = 0;
  int k = 0;
  for (int a = sh->nSysParrays; a < sh->nParrays; ++a) {
    const S_VAPTAY* p = &sh->vaptay[a];
    if (p->itemKind != PT_IMAGE || !p->pt) continue;
    for (int i = 0; i < p->size; ++i) {
      const KivImage* image = static_cast<const KivImage*>(p->pt[i]);
      if (!image) continue;
      if (p == album && i == index)
        *position = k;
      else if (mark(image))
        ++*othersMarked;
      ++k;
    }
  }
}

int refresh() {
  updateCurrentBackgroundImage();
  vkRedraw(1);
  return 1;
}

// Display number n of the image, with the defaults of the slots'
// comparison: a missing number is 0, a zoom of 0 or none is 1.
double displayNumber(const KivImage& image, int n) {
  double v = image.doubleFields.size() > n ? image.doubleFields[n] : 0.0;
  return n == 3 && v == 0 ? 1.0 : v;
}

KivString text(const KivImage& image, int n) {
  return image.stringFields.size() > n ? image.stringFields[n] : KivString();
}

// Whether the slot's image shows the album image as it is now.
bool sameBackground(const KivImage& shown, const KivImage& image) {
  if (text(shown, KivImage::NameSlot) != text(image, KivImage::NameSlot)) return false;
  if (text(shown, KivImage::BytesSlot) != text(image, KivImage::BytesSlot)) return false;
  if (mark(&shown) != mark(&image)) return false;
  for (int n = 1; n <= 2; ++n)
    if (static_cast<float>(displayNumber(shown, n)) != static_cast<float>(displayNumber(image, n))) return false;
  for (int n = 3; n <= 5; ++n)
    if (displayNumber(shown, n) != displayNumber(image, n)) return false;
  return true;
}

}  // namespace bgimagecmd

void bgimagePlacedSize(const double* a, int n, int imageW, int imageH, int windowW, int windowH,
                       VekImageAttr* attr) {
  bgimagecmd::ownSize(imageW, imageH, windowW, windowH, attr);
  if (n < 4 || imageW <= 0 || imageH <= 0 || windowW <= 0 || windowH <= 0) return;
  const double q = static_cast<double>(imageW) / imageH;
  if (a[2] != 0) {
    attr->width = static_cast<float>(a[2]);
    attr->height = static_cast<float>(windowW * a[2] / q / windowH);
  } else if (a[3] != 0) {
    attr->height = static_cast<float>(a[3]);
    attr->width = static_cast<float>(windowH * a[3] * q / windowW);
  }
}

int vkSetBackgroundImage() {
  using namespace bgimagecmd;
  S_VAPTAY* album = gecmptay(0);
  if (!sh->graphicsActive) ginit();
  const bool off = gecmop(cm_off) != 0;
  if (!album) {
    if (!off) return wrer(" wrong arguments. %s", kSyntax);
    clearBackgroundImage();
    return refresh();
  }
  if (album->itemKind != PT_IMAGE || album->size < 1 || !album->pt || !album->pt[0])
    return wrer(" image not found in %s", album->name);
  const KivImage* image = static_cast<const KivImage*>(album->pt[0]);
  const int imageW = imageSide(image, KivImage::WidthSlot), imageH = imageSide(image, KivImage::HeightSlot);
  int windowW = 0, windowH = 0;
  windowSize(&windowW, &windowH);

  VekImageAttr attr;
  ownSize(imageW, imageH, windowW, windowH, &attr);
  if (gecmop(cm_exact)) {
    double numbers[4] = {0, 0, 0, 0};
    int n = 0;
    if (gecmop(cm_center)) {
      attr.mode = BG_CENTRED;
    } else {
      attr.mode = BG_PLACED;
      n = windowNumbers(numbers, 4);
    }
    if (n >= 2) {
      attr.x = static_cast<float>(numbers[0]);
      attr.y = static_cast<float>(numbers[1]);
    }
    if (attr.mode == BG_PLACED) bgimagePlacedSize(numbers, n, imageW, imageH, windowW, windowH, &attr);
  } else if (gecmop(cm_full)) {
    attr.mode = BG_FITTED;
  } else if (off) {
    attr.mode = 0;
  } else {
    attr.mode = BG_PLAIN;
  }

  // The item is the selected one of its source album (pics[2] remembers
  // place 1 of pics, pics[{3,2}][2] place 1 of pics[{3,2}], which is place
  // 1 of pics); a plain album argument stands for its first image.
  S_VAPTAY* source = album;
  int index = 0;
  while (source->related && source->positions) {
    index = source->positions[index];
    source = source->related;
    if (source->itemKind != PT_IMAGE || !source->pt || index < 0 || index >= source->size || !source->pt[index])
      return wrer(" image not found in %s", album->name);
  }
  // Background slots belong to the images of stored albums: a copy that
  // remembers no album (twin[1:2], a table cell) has none to take.
  if (ictmppt(source)) return wrer(" image not found in %s", album->name);
  if (attr.mode == 0) {
    clearBackgroundImage(source, index);
    return refresh();
  }
  const bool add = gecmop(cm_add) != 0;
  int position = -1, othersMarked = 0;
  placeInSequence(source, index, &position, &othersMarked);
  // Image k of the sequence takes background slot k: an image beyond the
  // slots could never be shown, and marking it would index past them.
  if ((add && othersMarked >= MAX_BACKGROUND) || position < 0 || position >= BG_SLOTS)
    return wrer("maximum number %d of background images is reached\n", MAX_BACKGROUND);
  setBackgroundImage(source, index, attr, add ? 1 : 0);
  return refresh();
}

int updateCurrentBackgroundImage() {
  using namespace bgimagecmd;
  if (!sh || !sh->graphicsActive || !sh->ext) return 1;
  int k = 0;
  for (int a = sh->nSysParrays; a < sh->nParrays; ++a) {
    const S_VAPTAY* p = &sh->vaptay[a];
    if (p->itemKind != PT_IMAGE || !p->pt) continue;
    for (int i = 0; i < p->size; ++i) {
      const KivImage* image = static_cast<const KivImage*>(p->pt[i]);
      if (!image) continue;
      // Slots end at BG_SLOTS; later images have none to show in.
      if (k < BG_SLOTS) {
        if (mark(image)) {
          if (!sameBackground(getCurrentBackgroundImage(k), *image)) setCurrentBackgroundImage(*image, k);
        } else {
          setCurrentBackgroundImage(KivImage(), k);
        }
      }
      ++k;
    }
  }
  return 1;
}
