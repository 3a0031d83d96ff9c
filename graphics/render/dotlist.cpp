// The OpenGL form of the dot-surface builder's display calls: one compiled
// list of GL points per atom, with the dot size inside the list. Without a
// started window every call does nothing.
#include "graphics/render/dotlist.h"

#include <GL/gl.h>

#include "engine/forcefield/surface/dotsurface_services.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/pixelsizes.h"

namespace dotlist {

bool live() { return sh && sh->graphicsActive && sh->ext && !sh->ext->graphicsOff; }

// Set while a list is being compiled, so that vertex and close pair with
// an open that really began one.
bool compiling = false;

void open(int id, double pointSize) {
  compiling = false;
  if (!live() || id <= 0) return;
  const GLuint list = static_cast<GLuint>(id);
  if (glIsList(list)) glDeleteLists(list, 1);
  glNewList(list, GL_COMPILE);
  gfPointSize(pointSize);
  glBegin(GL_POINTS);
  compiling = true;
}

void vertex(const double* q) {
  if (compiling) glVertex3dv(q);
}

void close(double pointSize) {
  if (!compiling) return;
  compiling = false;
  glEnd();
  glEndList();
  gfPointSize(pointSize);
}

const DotListSink kGlSink = {open, vertex, close};

}  // namespace dotlist

void installDotLists() {
  if (!dotListSink) dotListSink = &dotlist::kGlSink;
}
