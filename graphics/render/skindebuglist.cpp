// The OpenGL forms of the skin's debugging drawing calls: display list 5
// compiled from palette-coloured points and line strips.
#include <GL/gl.h>

#include "engine/forcefield/energy/colortable.h"
#include "engine/forcefield/surface/skindebug.h"

void skdlOpen() {
  if (glIsList(5)) glDeleteLists(5, 1);
  glNewList(5, GL_COMPILE);
}

void skdlClose() { glEndList(); }

void skdlColor(int k) {
  if (k < 0 || k >= KR_SIZE) return;
  glColor4f(kr[k].r, kr[k].g, kr[k].b, kr[k].a);
}

void skdlBegin(int strip) { glBegin(strip ? GL_LINE_STRIP : GL_POINTS); }

void skdlVertex(double x, double y, double z) { glVertex3d(x, y, z); }

void skdlEnd() { glEnd(); }
