// Clearing a slide before a capture, its preview picture (a fifth of the
// window, at most 200 pixels wide, rendered off screen) with the sizes
// stored beside it, and the queries on the views and preview sizes.
#include <cmath>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/render.h"
#include "graphics/render/glsetup.h"  // wwWidth, wwHeight
#include "graphics/slides/slide.h"
#include "tables/shell/pitem.h"  // PT_SLIDE, PT_IMAGE

namespace snapshotprev_detail {

// The widest preview; a fifth of the window below that.
const int kPreviewMaxWidth = 200;
const int kPreviewShrink = 5;
const unsigned int kPreviewAsked = 0x2;

// Entry slot of the preview (slides) or the image size (images) of
// parray item i, 0 for an empty item or a short vector.
int itemSize(const S_VAPTAY* p, int i, int slot) {
  const void* item = p->pt[i];
  if (!item) return 0;
  if (p->itemKind == PT_SLIDE) {
    const VekView* v = static_cast<const VekView*>(item);
    return slot < v->intParams.size() ? v->intParams[slot] : 0;
  }
  const KivImage* image = static_cast<const KivImage*>(item);
  return slot < image->intFields.size() ? image->intFields[slot] : 0;
}

// v sized to n; entries it gains are fill, the others keep their values.
template <class T>
void sizeTo(GVector<T>* v, int n, const T& fill) {
  const int old = v->size();
  v->resize(n);
  for (int i = old; i < n; i++) v->r(i) = fill;
}

GVector<int> itemSizes(const S_VAPTAY* p, int slot) {
  GVector<int> sizes;
  if (!p || (p->itemKind != PT_SLIDE && p->itemKind != PT_IMAGE)) return sizes;
  sizes.resize(p->size > 0 ? p->size : 0, 0);
  for (int i = 0; i < p->size; i++) sizes.r(i) = itemSize(p, i, slot);
  return sizes;
}

}  // namespace snapshotprev_detail

bool VekView::clear() {
  namespace sp = snapshotprev_detail;
  objectViews.clear();
  displayBytes.unlink();
  sp::sizeTo<unsigned char>(&displayBytes, DisplayBytesSize, 0);
  sp::sizeTo<double>(&graphicsParams, GraphicsParamsSize, 0.0);
  graphicsParamsSet = KivBitSet(GraphicsParamsSize, 0);
  sp::sizeTo<int>(&intParams, IntParamsSize, 0);
  intParamsSet = KivBitSet(IntParamsSize, 0);
  sp::sizeTo<KivString>(&texts, TextsSize, KivString());
  viewpoint.resize(ViewpointSize);
  viewpoint.setAll(0.0);
  sp::sizeTo<NumVector<double> >(&arrayParams, 1, NumVector<double>());
  arrayParamsSet = KivBitSet(1, 0);
  return true;
}

bool VekView::makePreview() {
  namespace sp = snapshotprev_detail;
  if (sh && sh->graphicsActive) {
    int w = wwWidth() / sp::kPreviewShrink, h = wwHeight() / sp::kPreviewShrink;
    if (w > sp::kPreviewMaxWidth) {
      h = static_cast<int>(std::floor(static_cast<double>(h) / w * sp::kPreviewMaxWidth + 0.5));
      w = sp::kPreviewMaxWidth;
    }
    const KivString png = renderGlAsPng(w, h, false, false);
    setPreviewPng(w, h, png);
    setPreviewGlRect(0, 0, w, h);
  }
  flags |= sp::kPreviewAsked;
  return true;
}

void VekView::setPreviewPng(int width, int height, const KivString& png) {
  // A slide that was never cleared is sized first: the slots must exist.
  namespace sp = snapshotprev_detail;
  if (intParams.size() < IntParamsSize) sp::sizeTo<int>(&intParams, IntParamsSize, 0);
  if (intParamsSet.size() < IntParamsSize) intParamsSet.resizeDataSafe(IntParamsSize, false);
  intParams.r(0) = width;
  intParamsSet.setBit(0);
  intParams.r(1) = height;
  intParamsSet.setBit(1);
  if (texts.size() < 4) sp::sizeTo<KivString>(&texts, 4, KivString());
  texts.r(TextPreview) = png;
}

void VekView::setPreviewGlRect(int x, int y, int width, int height) {
  namespace sp = snapshotprev_detail;
  if (intParams.size() < IntParamsSize) sp::sizeTo<int>(&intParams, IntParamsSize, 0);
  if (intParamsSet.size() < IntParamsSize) intParamsSet.resizeDataSafe(IntParamsSize, false);
  const int values[4] = {width, height, x, y};
  for (int i = 0; i < 4; i++) {
    intParams.r(6 + i) = values[i];
    intParamsSet.setBit(6 + i);
  }
}

bool VekView::contains(const KivString& name) const { return objectViews.find(name); }

GVector<int> VekView::imageWidths(const S_VAPTAY* parray) {
  return snapshotprev_detail::itemSizes(parray, 0);
}

GVector<int> VekView::imageHeights(const S_VAPTAY* parray) {
  return snapshotprev_detail::itemSizes(parray, 1);
}
