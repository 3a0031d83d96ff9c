// The OpenGL forms of the skin build's display calls: the plane's skin
// list (test, delete, compile, end, call), the transparent-skin polygon
// stipple, and the triangles and strips of the patches. Without a started
// window every call does nothing, so that a display build without graphics
// makes nothing visible and touches no GL state.
#include <GL/gl.h>

#include "engine/forcefield/surface/skin.h"
#include "engine/objects/model/dsbits.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/glsetup.h"

namespace skinlist {

bool live() { return sh && sh->graphicsActive && sh->ext && !sh->ext->graphicsOff; }

bool validId(int id) { return id > 0; }

}  // namespace skinlist

int skglListExists(int id) { return skinlist::live() && skinlist::validId(id) && glIsList(static_cast<GLuint>(id)); }

void skglDeleteList(int id) {
  if (skglListExists(id)) glDeleteLists(static_cast<GLuint>(id), 1);
}

void skglNewList(int id) {
  if (skinlist::live() && skinlist::validId(id)) glNewList(static_cast<GLuint>(id), GL_COMPILE);
}

void skglEndList() {
  if (skinlist::live()) glEndList();
}

void skglCallList(int id) {
  if (skinlist::live() && skinlist::validId(id)) glCallList(static_cast<GLuint>(id));
}

// Switching on takes effect only while skins are drawn transparent (the
// skin bit of the set transparent command), so the caller may ask at every
// build; switching off always disables it.
void skglStipple(int on) {
  if (!skinlist::live()) return;
  if (on && (sh->ext->transparentRep & DS_SKIN)) {
    glPolygonStipple(gfStipple[0]);
    glEnable(GL_POLYGON_STIPPLE);
  } else if (!on) {
    glDisable(GL_POLYGON_STIPPLE);
  }
}

void skglBegin(int strips) {
  if (skinlist::live()) glBegin(strips ? GL_TRIANGLE_STRIP : GL_TRIANGLES);
}

void skglVertex(const double* n, const double* x) {
  if (!skinlist::live()) return;
  glNormal3dv(n);
  glVertex3dv(x);
}

void skglEnd() {
  if (skinlist::live()) glEnd();
}
