// Background marks of album images and the background and extra-texture
// slots of the current shell. Album images come from downloaded projects:
// the texture loader decodes only PNG and JPEG and fits the size to the
// driver. The slots live in each shell's graphics data, so two viewers
// never share them.
#include "graphics/slides/images.h"

#include <GL/gl.h>

#include "base/io/kivimage.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/textures.h"
#include "graphics/slides/builtinimages.h"
#include "graphics/slides/slide.h"    // VekImageAttr
#include "tables/shell/pitem.h"

namespace images {

// Reserved texture entries: extra-texture slot i uses i + 3, background
// slot k uses k + 11.
enum { EXTRA_BASE = 3, BG_BASE = 11 };

// The built-in rows of the extra-texture slots; the rest are empty.
struct ExtraImage {
  const unsigned char* bytes;
  const unsigned int* size;
  int placement;
  int visibility;
  double scale;
};
const ExtraImage kExtraImages[] = {
    {logo64png, &logo64png_size, BG_LOGO, 1, 0.6},
    {left_arrowpng, &left_arrowpng_size, BG_PREVIOUS_BUTTON, 1, 0.6},
    {right_arrowpng, &right_arrowpng_size, BG_NEXT_BUTTON, 1, 0.6},
    {center_iconpng, &center_iconpng_size, BG_CENTRE_BUTTON, 1, 0.6},
};
const int kExtraRows = sizeof kExtraImages / sizeof kExtraImages[0];

KivImage* itemAt(S_VAPTAY* album, int i) { return static_cast<KivImage*>(album->pt[i]); }

void setByte0(KivImage* image, unsigned char v) {
  if (image->byteFields.size() < 1) image->byteFields.resize(1, 0);
  image->byteFields.r(KivImage::BackgroundSlot) = v;
}

unsigned char byte0(const KivImage* image) {
  return image->byteFields.size() > 0 ? image->byteFields[KivImage::BackgroundSlot] : 0;
}

// Calls f(album, index, image) for every image of the user albums in order.
template <class F>
void eachAlbumImage(F f) {
  if (!sh) return;
  for (int a = sh->nSysParrays; a < sh->nParrays; ++a) {
    S_VAPTAY* p = &sh->vaptay[a];
    if (p->itemKind != PT_IMAGE) continue;
    for (int i = 0; i < p->size; ++i)
      if (p->pt[i]) f(p, i, itemAt(p, i));
  }
}

// Loads the image into texture name t (RGBA, clamped to the edge); false
// when it does not decode or the driver refuses its size.
bool loadTexture(unsigned int t, const KivImage& image) {
  if (t == 0) return false;  // the reserved names are made by initGL
  bool ok = gl_loadImageAsTexture2D(image, t, false, nullptr, true);
  glBindTexture(GL_TEXTURE_2D, 0);  // drawing after this expects no texture bound
  return ok;
}

// Releases the pixel storage of texture t; the name stays reserved.
void freeTexture(unsigned int t) {
  gl_freeTexture2D(t);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace images

// ---- background marks

bool findBackgroundImage(S_VAPTAY** album, int* index) {
  bool found = false;
  images::eachAlbumImage([&](S_VAPTAY* p, int i, KivImage* image) {
    if (found || images::byte0(image) == 0) return;
    found = true;
    if (album) *album = p;
    if (index) *index = i;
  });
  return found;
}

void setBackgroundImage(S_VAPTAY* album, int index, const VekImageAttr& a, long flags) {
  KivImage* target = album && index >= 0 && index < album->size ? images::itemAt(album, index) : nullptr;
  if (target) {
    images::setByte0(target, static_cast<unsigned char>(a.mode & 0xFF));
    target->setOffset(a.x, a.y);
    // Grown with zeros: the offsets just set and any earlier reals stay.
    if (target->doubleFields.size() < 6) target->doubleFields.resizeDataSafe(6, 0.0);
    target->doubleFields.r(3) = a.zoom;
    target->doubleFields.r(4) = a.width;
    target->doubleFields.r(5) = a.height;
  }
  if (flags & 1) return;
  images::eachAlbumImage([&](S_VAPTAY*, int, KivImage* image) {
    if (image != target && images::byte0(image) != 0) images::setByte0(image, 0);
  });
}

int clearBackgroundImage(S_VAPTAY* album, int index) {
  if (album && index >= 0 && index < album->size && album->pt[index])
    images::setByte0(images::itemAt(album, index), 0);
  return 0;
}

void clearBackgroundImage() { setBackgroundImage(nullptr, -1, VekImageAttr(), 0); }

// ---- background slots

int nofBackgroundImage() { return sh && sh->ext ? static_cast<int>(sh->ext->bgTextures.size()) : 0; }

bool hasBackgroundImageAt(int k) {
  return k >= 0 && k < nofBackgroundImage() && sh->ext->bgTextures[static_cast<size_t>(k)] != -1;
}

bool hasBackgroundImage() {
  for (int k = 0; k < nofBackgroundImage(); ++k)
    if (hasBackgroundImageAt(k)) return true;
  return false;
}

int backgroundImageTextureName(int k) {
  return k >= 0 && k < nofBackgroundImage() ? sh->ext->bgTextures[static_cast<size_t>(k)] : -1;
}

KivImage getCurrentBackgroundImage(int k) {
  if (!sh || !sh->ext || k < 0 || static_cast<size_t>(k) >= sh->ext->bgImages.size()) return KivImage();
  return sh->ext->bgImages[static_cast<size_t>(k)];
}

int setCurrentBackgroundImage(const KivImage& image, int k) {
  if (!sh || !sh->ext || k < 0 || k >= BG_SLOTS) return 0;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  size_t slot = static_cast<size_t>(k);
  if (g->bgTextures.size() <= slot) g->bgTextures.resize(slot + 1, -1);
  if (image.type != ImageTypeUnknown) {
    unsigned int t = g->textures[k + images::BG_BASE];
    g->bgTextures[slot] = static_cast<int>(t);
    // A texture that did not load is none: the slot must not pass for one
    // that shows a picture (the plug-in's not-ready drawing asks).
    if (!images::loadTexture(t, image)) {
      g->bgTextures[slot] = -1;
      return 0;
    }
  } else {
    int old = g->bgTextures[slot];
    g->bgTextures[slot] = -1;
    if (old != -1) images::freeTexture(static_cast<unsigned int>(old));
  }
  if (g->bgImages.size() <= slot) g->bgImages.resize(slot + 1);
  g->bgImages[slot] = image;
  return 1;
}

void setCurrentLogoImage() {
  if (!sh || !sh->ext) return;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  for (int i = 0; i < GF_IMAGE_SLOTS; ++i) {
    GF_IMAGE_SLOT& slot = g->images[i];
    if (slot.index != -1) continue;
    const images::ExtraImage* row = i < images::kExtraRows ? &images::kExtraImages[i] : nullptr;
    slot.visible = static_cast<unsigned char>(row ? row->visibility : 0);
    if (!slot.visible) continue;
    KivString bytes(reinterpret_cast<const char*>(row->bytes), static_cast<int>(*row->size));
    if (!imageRead(ImageTypePng, slot.image, bytes)) continue;
    images::setByte0(&slot.image, static_cast<unsigned char>(row->placement));
    if (slot.image.doubleFields.size() < 1) slot.image.doubleFields.resizeDataSafe(1, 0.0);
    slot.image.doubleFields.r(0) = row->scale / 2;
    unsigned int t = g->textures[i + images::EXTRA_BASE];
    // Entry 3 already holds the 1D hat texture of the set-up: a 2D upload
    // into it would fail, so that slot takes a name of its own.
    if (i + images::EXTRA_BASE == GF_TEX_HAT) glGenTextures(1, &t);
    slot.index = static_cast<int>(t);
    images::loadTexture(t, slot.image);

  }
}
