// Least forms of what the list compiler calls in other families; each group
// goes when the family named in its heading lands.
#include "graphics/dslists_services.h"

#include <GL/gl.h>

#include <cstring>

#include "engine/forcefield/colortable.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "graphics/dslists.h"

// ---- rendering core: the arrow is its shaft
void gf_3darrow(const char*, int, const double* p, const double* q, double) {
  glBegin(GL_LINES);
  glVertex3dv(p);
  glVertex3dv(q);
  glEnd();
}

// ---- later drawers: hydrogen bonds, sites, graphics objects, colour bar,
// pair distances draw nothing yet
void drawHbonds(void*, long long) {}
void gl_renderSites(void*) {}
void compileFlaggedGrobs() {}
void compileBar(void*) {}
void pairdist_gl_render_wire() {}
void pairdist_gl_render_labels() {}
void pairdist_gl_render_ball_labels() {}
