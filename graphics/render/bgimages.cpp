// Background and overlay images in the window. An image's rectangle follows
// its placement mode (the first attribute byte) and its placement numbers
// p[1] to p[5] (doubleFields 1 to 5: offset, zoom, relative size). The
// background slots are drawn opaque behind the scene, the overlay slots
// (logo, slide buttons) blended over it. Placements come from downloaded
// projects, so every number is checked before it sizes a rectangle.
#include "graphics/render/bgimages.h"

#include <GL/gl.h>
#include <unistd.h>  // usleep

#include <algorithm>
#include <cmath>

#include "base/io/kivimage.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // updateCurrentBackgroundImage
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/bgimages_services.h"
#include "graphics/render/captureframe.h"  // captureFrameScale
#include "graphics/render/glsetup.h"
#include "graphics/render/mousebind.h"
#include "graphics/render/pixelsizes.h"
#include "graphics/render/redraw.h"
#include "graphics/render/scene.h"  // inTileView
#include "graphics/render/setview.h"
#include "graphics/slides/images.h"
#include "graphics/slides/slide.h"
#include "graphics/slides/slideshow.h"
#include "tables/shell/pitem.h"

namespace bgimages {

enum { kLogoSlot = 0, kPreviousSlot = 1, kNextSlot = 2 };
// The drag action codes of the mouse bindings (a plain left drag).
enum { kDragAction = 15, kDragAction2 = 25 };

int placement(const KivImage& image) {
  return image.byteFields.size() > 0 ? image.byteFields[KivImage::BackgroundSlot] : 0;
}

// p[k] of the placement numbers; missing entries count as 0, p[3] as 1.
double p(const KivImage& image, int k) {
  if (image.doubleFields.size() > k) return image.doubleFields[k];
  return k == 3 ? 1.0 : 0.0;
}

int sizeAt(const KivImage& image, int k) {
  return image.intFields.size() > k ? image.intFields[k] : 0;
}

// The scaled size e x n.
void scaledSize(const KivImage& image, double scale, double* e, double* n) {
  *e = std::ceil(sizeAt(image, KivImage::WidthSlot) * scale);
  *n = std::ceil(sizeAt(image, KivImage::HeightSlot) * scale);
}

bool finite(const GF_RECT& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

GF_RECT fromCorners(double x0, double y0, double x1, double y1) {
  return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
          static_cast<float>(y1 - y0)};
}

// The next whole pixel; a product within round-off of a whole number is
// that number (offsets are stored as fractions: 120 / 800 * 800 must stay
// 120, not become 121).
double pixelCeil(double v) { return std::ceil(v - 1e-6); }

// Mode 3: the lower-left corner at the offset, the size relative to the
// view or zoomed from the image's own.
GF_RECT placedRect(const KivImage& image, double W, double H, double e, double n) {
  const double x0 = pixelCeil(W * p(image, 1)), y0 = pixelCeil(H * p(image, 2));
  double w, h;
  if (p(image, 4) != 0 && p(image, 5) != 0) {
    // The orientation test looks at the graphics window, not the view.
    if (wwWidth() > wwHeight()) {
      h = H * p(image, 5);
      w = n != 0 ? h * e / n : 0;
    } else {
      w = W * p(image, 4);
      h = e != 0 ? w * n / e : 0;
    }
  } else {
    const double zoom = p(image, 3) != 0 ? p(image, 3) : 1;
    w = e * zoom;
    h = n * zoom;
  }
  return fromCorners(x0, y0, x0 + w, y0 + h);
}

// Mode 2: the largest rectangle of the image's aspect inside the view.
GF_RECT fittedRect(double W, double H, double e, double n) {
  if (n == 0 || e == 0) return fromCorners(0, 0, W - 1, H - 1);
  const double a = e / n, v = W / H;
  if (a > v) {
    const double r = v / a;
    return fromCorners(0, (1 - r) * H / 2, W - 1, (1 + r) * H / 2);
  }
  if (a < v) {
    const double r = a / v;
    return fromCorners((1 - r) * W / 2, 0, (1 + r) * W / 2, H - 1);
  }
  return fromCorners(0, 0, W - 1, H - 1);
}

GF_IMAGE_SLOT* slots() { return sh && sh->ext ? sh->ext->images : nullptr; }

int slotTexture(int i) {
  GF_IMAGE_SLOT* s = slots();
  return s ? s[i].index : -1;
}

// The index of the current slide among all slides; -1 for none.
int currentSlidePosition() {
  int position = -1;
  return VekView::currentVekSlide(&position) ? position : -1;
}

// The number of slides of the current slide show; 0 without one.
int slideshowCount() {
  S_VAPTAY* show = slideshow_find_current();
  return show ? show->size : 0;
}

GF_RECT rectInView(const KivImage& image, double scale, double W, double H);

// Draws the quad of one image; texture coordinates crop in mode 1.
void drawQuad(const GF_RECT& r, double s0, double s1, double t0, double t1) {
  const double x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
  glBegin(GL_QUADS);
  glTexCoord2d(s0, t0);
  glVertex2d(x0, y0);
  glTexCoord2d(s1, t0);
  glVertex2d(x1, y0);
  glTexCoord2d(s1, t1);
  glVertex2d(x1, y1);
  glTexCoord2d(s0, t1);
  glVertex2d(x0, y1);
  glEnd();
}

// The corner a press at (x, y) holds: 0 none (a move), else 1 upper
// right, 2 upper left, 3 lower right, 4 lower left.
int cornerAt(const GF_RECT& r, double x, double y) {
  const double m = std::max(10.0, 0.1 * r.w);
  const bool right = x >= r.x + r.w - m, left = x <= r.x + m;
  const bool upper = y >= r.y + r.h - m, lower = y <= r.y + m;
  if (upper && right) return 1;
  if (upper && left) return 2;
  if (lower && right) return 3;
  if (lower && left) return 4;
  return 0;
}

bool contains(const GF_RECT& r, double x, double y) {
  return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h;
}

// The first placed image of the user's albums under the point.
KivImage* placedImageAt(double x, double y, GF_RECT* rect) {
  for (int a = sh->nSysParrays; a < sh->nParrays; ++a) {
    S_VAPTAY* album = &sh->vaptay[a];
    if (album->itemKind != PT_IMAGE) continue;
    for (int i = 0; i < album->size; ++i) {
      KivImage* image = static_cast<KivImage*>(album->pt[i]);
      if (!image || placement(*image) != BG_PLACED) continue;
      GF_RECT r = imageRectInWindow(*image, 1.0);
      if (r.w > 0 && r.h > 0 && contains(r, x, y)) {
        *rect = r;
        return image;
      }
    }
  }
  return nullptr;
}

void setNumber(KivImage* image, int k, double v) {
  if (image->doubleFields.size() < 6) image->doubleFields.resizeDataSafe(6, 0.0);
  image->doubleFields.r(k) = v;
}

// One pointer step of a drag: the new size from a held corner, then the
// shift of the lower-left corner.
void dragStep(KivImage* image, const GF_RECT& r, int corner, double dx, double dy) {
  const double W = wwWidth(), H = wwHeight();
  if (W <= 0 || H <= 0) return;
  double sx = dx, sy = dy;
  if (corner) {
    const bool leftSide = corner == 2 || corner == 4, lowerSide = corner == 3 || corner == 4;
    const double w0 = r.w, h0 = r.h;
    double w, h;
    if (std::fabs(dy) < std::fabs(dx) || h0 == 0) {
      w = w0 + (leftSide ? -dx : dx);
      h = w0 != 0 ? w * h0 / w0 : h0;
    } else {
      h = h0 + (lowerSide ? -dy : dy);
      w = h * w0 / h0;
    }
    setNumber(image, 4, w / W);
    setNumber(image, 5, h / H);
    sx = leftSide ? w0 - w : 0;
    sy = lowerSide ? h0 - h : 0;
  }
  if (sx != 0 || sy != 0)
    image->setOffset((W * p(*image, 1) + sx) / W, (H * p(*image, 2) + sy) / H);
}

}  // namespace bgimages

using namespace bgimages;

GF_RECT imageRectInWindow(const KivImage& image, double scale) {
  return rectInView(image, scale, viewWidth(), viewHeight());
}

GF_RECT bgimages::rectInView(const KivImage& image, double scale, double W, double H) {
  const GF_RECT none = {0, 0, 0, 0};
  if (W <= 0 || H <= 0) return none;
  double e, n;
  scaledSize(image, scale, &e, &n);
  GF_RECT r;
  switch (placement(image)) {
    case BG_FITTED:
      r = fittedRect(W, H, e, n);
      break;
    case BG_PLACED:
      r = placedRect(image, W, H, e, n);
      break;
    case BG_LOGO:
      r = fromCorners(W - 4 - e, 4, W - 4, n + 4);
      break;
    case BG_CENTRE_BUTTON:
    case BG_PREVIOUS_BUTTON:
    case BG_NEXT_BUTTON: {
      double x0 = (W - e) / 2;
      if (placement(image) == BG_PREVIOUS_BUTTON) x0 -= std::ceil(1.5 * e);
      if (placement(image) == BG_NEXT_BUTTON) x0 += std::ceil(1.5 * e);
      r = fromCorners(x0, 2, x0 + e, n + 2);
      break;
    }
    case BG_CENTRED:
      r = fromCorners((W - e) / 2, (H - n) / 2, (W + e) / 2, (H + n) / 2);
      break;
    default:  // 0, 1 and unknown modes: the whole view
      r = fromCorners(0, 0, W - 1, H - 1);
      break;
  }
  return finite(r) ? r : none;
}

void renderBackgroundImage_h(const KivImage& image, int texture, bool blend, bool secondPass,
                             double z, double scale) {
  const int W = viewWidth(), H = viewHeight();
  if (W <= 0 || H <= 0 || texture < 0) return;
  // Picking renders in feedback or selection mode: images are no part of
  // the scene to pick (the overlays are hit-tested by their rectangles).
  GLint renderMode = GL_RENDER;
  glGetIntegerv(GL_RENDER_MODE, &renderMode);
  if (renderMode != GL_RENDER) return;
  gl_setScreenPaintingCamera(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT, W, H);
  static const float clear[4] = {0, 0, 0, 0};
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, clear);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  GLint tw = 0, th = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
  double e, n;
  scaledSize(image, scale, &e, &n);
  // A picture rendered in tiles places the image in the whole picture;
  // each tile shows its part of it.
  int totalW = W, totalH = H, tileX = 0, tileY = 0;
  const bool tiled = inTileView(&totalW, &totalH, &tileX, &tileY);
  GF_RECT r = tiled ? rectInView(image, scale, totalW, totalH) : imageRectInWindow(image, scale);
  if (tiled && gfSampleScale() > 1) {
    // A supersampled picture: placed in the picture's own pixels, drawn
    // at k samples a pixel.
    const float k = static_cast<float>(gfSampleScale());
    r = rectInView(image, scale, static_cast<double>(totalW) / k, static_cast<double>(totalH) / k);
    r.x *= k, r.y *= k, r.w *= k, r.h *= k;
  }
  if (tw > 0 && th > 0 && e > 0 && n > 0 && r.w > 0 && r.h > 0) {
    double s0 = 0, s1 = 1, t0 = 0, t1 = 1;
    if (placement(image) == BG_PLAIN) {
      // Crop the image to the view's aspect, keeping its middle.
      const double a = e / n, v = static_cast<double>(totalW) / totalH;
      if (a > v) {
        s0 = 0.5 - 0.5 * v / a;
        s1 = 0.5 + 0.5 * v / a;
      } else if (a < v) {
        t0 = 0.5 - 0.5 * a / v;
        t1 = 0.5 + 0.5 * a / v;
      }
    }
    glTranslated(-tileX, -tileY, z);
    glEnable(GL_TEXTURE_2D);
    if (blend) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDisable(GL_DEPTH_TEST);
      drawQuad(r, s0, s1, t0, t1);
      if (secondPass) drawQuad(r, s0, s1, t0, t1);
    } else {
      drawQuad(r, s0, s1, t0, t1);
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  gl_unsetScreenPaintingCamera();
}

int renderBackgroundImage() {
  const int count = nofBackgroundImage();
  for (int k = 0; k < count; ++k)
    if (hasBackgroundImageAt(k))
      renderBackgroundImage_h(getCurrentBackgroundImage(k), backgroundImageTextureName(k), false,
                              false, 0.99, 1.0);
  return count;
}

int logoTexture() { return slotTexture(kLogoSlot); }
int previousSlideTexture() { return slotTexture(kPreviousSlot); }
int nextSlideTexture() { return slotTexture(kNextSlot); }

double overlayScale(const GF_IMAGE_SLOT& slot) {
  double f = 1;
  const int first = sizeAt(slot.image, KivImage::WidthSlot);
  if (slot.index != -1 && slot.index == logoTexture() && first != 0) f = 64.0 / first;
  // The window's own size, also in a capture's larger frame.
  const double side = std::min(wwHeight(), wwWidth()) / captureFrameScale();
  return side / 1200 * 1.2 * f * settingReal("GRAPHICS.slideButtonScale", 1);
}

bool GF_IMAGE_SLOT::isVisible() const {
  if (index == -1) return false;
  // Full-window mode is never on here (vkWindowFull does nothing), so
  // the slots shown only in it stay hidden.
  if (visible != 1) return false;
  if (index == previousSlideTexture() || index == nextSlideTexture())
    return VekView::countVekSlides(nullptr) > 1;
  return true;
}

bool GF_IMAGE_SLOT::isEnabled() const {
  if (!isVisible()) return false;
  const bool previous = index == previousSlideTexture(), next = index == nextSlideTexture();
  if (!previous && !next) return true;
  const int position = currentSlidePosition();
  if (position < 0) return false;
  return previous ? position > 0 : position < slideshowCount() - 1;
}

void renderLogoImage() {
  GF_IMAGE_SLOT* s = slots();
  if (!s) return;
  for (int i = 0; i < GF_IMAGE_SLOTS; ++i) {
    if (!s[i].isVisible()) continue;
    renderBackgroundImage_h(s[i].image, s[i].index, true, s[i].isEnabled(), -0.99,
                            overlayScale(s[i]));
  }
}

bool dragBgImage(int* x, int* y, int* lastX, int* lastY) {
  if (!sh || !sh->ext) return false;
  GF_RECT r;
  KivImage* image = placedImageAt(*x, wwHeight() - *y, &r);
  if (!image) return false;
  const int corner = cornerAt(r, *x, wwHeight() - *y);
  for (;;) {
    int cx = *x, cy = *y, complement = 0;
    const int code = vkQueryPointer(&cx, &cy, &complement);
    if (code != kDragAction && code != kDragAction2) break;
    *x = cx;
    *y = cy;
    if (cx == *lastX && cy == *lastY) {
      usleep(2000);  // the pointer rests: poll again shortly
      continue;
    }
    dragStep(image, r, corner, cx - *lastX, *lastY - cy);
    updateCurrentBackgroundImage();
    vkRedraw(1);
    *lastX = cx;
    *lastY = cy;
    r = imageRectInWindow(*image, 1.0);
  }
  return true;
}
