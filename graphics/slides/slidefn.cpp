// The display's side of the View, Slide and Image functions: new slides
// of the whole display or of the window layout, a slide's view and
// preview and layout, and the window size.
#include "engine/functions/science/view_services.h"

#include "base/values/kivstring.h"
#include "graphics/render/glsetup.h"  // wwWidth, wwHeight
#include "graphics/slides/slide.h"
#include "graphics/slides/slideshow.h"  // slide_get_viewpoint
#include "tables/shell/pitem.h"

// With its preview, so that the slide's picture can be had as an image.
void* slideSnapshotItem() { return slide_create_snapshot(1); }

void* slideLayoutItem() {
  VekView* v = static_cast<VekView*>(pitem_make_default(PT_SLIDE));
  if (v) v->saveLayoutOnly(false);
  return v;
}

int windowSize(int* width, int* height) {
  *width = wwWidth();
  *height = wwHeight();
  return 1;
}

int slideItemViewpoint(const void* slide, double out[37]) {
  return slide_get_viewpoint(static_cast<const VekView*>(slide), out);
}

bool slideItemPreview(const void* slide, KivString* name, KivString* text1, KivString* png, int* width,
                      int* height) {
  const VekView* v = static_cast<const VekView*>(slide);
  if (!v) return false;
  const KivStringVector& t = v->texts;
  *name = t.size() > VekView::TextName ? t[VekView::TextName] : KivString();
  *text1 = t.size() > 1 ? t[1] : KivString();
  *png = t.size() > VekView::TextPreview ? t[VekView::TextPreview] : KivString();
  *width = v->intParams.size() > 0 ? v->intParams[0] : 0;
  *height = v->intParams.size() > 1 ? v->intParams[1] : 0;
  return true;
}

bool slideItemLayout(const void* slide, KivString* layout) {
  const VekView* v = static_cast<const VekView*>(slide);
  if (!v) return false;
  *layout = v->getLayoutString();
  return true;
}
