// Least forms for the background and overlay images: the painting camera
// (until the projection family carries it) and the slide listing and the
// current slide show (weak; replaced when the slide show lands).
#include "graphics/bgimages_services.h"

#include <GL/gl.h>

#include "engine/shell/pitem.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "graphics/glsetup.h"

namespace bgimages_services {

enum { kCurrentFlag = 1u, kCurrentParray = 0x100u, kLayoutSet = 0x200u };

// Calls f(slide, position) for every slide of the shell's slide parrays,
// position counting every item slot before it.
template <class F>
void eachSlide(S_VKSHELL_* shell, F f) {
  if (!shell) return;
  int position = 0;
  for (int a = 0; a < shell->nParrays; ++a) {
    S_VAPTAY* p = &shell->vaptay[a];
    if (p->itemKind != PT_SLIDE) continue;
    for (int i = 0; i < p->size; ++i, ++position)
      if (p->pt[i] && !f(static_cast<VekView*>(p->pt[i]), position)) return;
  }
}

}  // namespace bgimages_services

using bgimages_services::eachSlide;

void gl_setScreenPaintingCamera(unsigned mask, int w, int h) {
  glPushAttrib(mask | GL_ENABLE_BIT | GL_TRANSFORM_BIT);
  for (GLenum cap : {GL_ALPHA_TEST, GL_BLEND, GL_DEPTH_TEST, GL_DITHER, GL_FOG, GL_LIGHTING,
                     GL_STENCIL_TEST, GL_TEXTURE_1D, GL_TEXTURE_2D})
    glDisable(cap);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  if (w == -1) w = wwWidth();
  if (h == -1) h = wwHeight();
  glOrtho(-0.375, w - 0.375, -0.375, h - 0.375, -1, 1);
}

void gl_unsetScreenPaintingCamera() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

__attribute__((weak)) S_VAPTAY* slideshow_find_current() {
  if (!sh) return nullptr;
  for (int a = 0; a < sh->nParrays; ++a) {
    S_VAPTAY* p = &sh->vaptay[a];
    if (p->itemKind == PT_SLIDE && (p->ptFlags & bgimages_services::kCurrentParray) &&
        !(p->ptFlags & bgimages_services::kLayoutSet))
      return p;
  }
  return nullptr;
}

__attribute__((weak)) GVector<VekView*> VekView::listVekSlides(S_VKSHELL_* shell) {
  GVector<VekView*> list;
  eachSlide(shell ? shell : sh, [&](VekView* v, int) {
    list.append(v);
    return true;
  });
  return list;
}

__attribute__((weak)) int VekView::countVekSlides(S_VKSHELL_* shell) {
  int n = 0;
  eachSlide(shell ? shell : sh, [&](VekView*, int) {
    ++n;
    return true;
  });
  return n;
}

__attribute__((weak)) VekView* VekView::currentVekSlide(int* position) {
  VekView* found = nullptr;
  eachSlide(sh, [&](VekView* v, int at) {
    if (!(v->flags & bgimages_services::kCurrentFlag)) return true;
    found = v;
    if (position) *position = at;
    return false;
  });
  return found;
}

__attribute__((weak)) bool VekView::nameUsedInSlide(const KivString& name) const {
  VkobjViewRef view;
  return objectViews.find(name, &view) && view.get() && view->displayed();
}
