// Least forms of what the list compiler calls in other families; each group
// goes when the family named in its heading lands.
#include "graphics/dslists_services.h"

#include <GL/gl.h>

#include <cstring>

#include "engine/forcefield/colortable.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "graphics/dslists.h"

// ---- labels (wt-labels): the label lists stay empty
int dsLabels(int, unsigned long long) { return 1; }

// ---- ribbons and ring circles (wt-ribbons): no ribbon, no circles
int mkRibbon(S_RE_*, int, long long) { return 1; }
int compileRingsList() {
  if (glIsList(LIST_RINGS)) glDeleteLists(LIST_RINGS, 1);
  return 0;
}

// ---- display state and colouring (wt-dsstate)
S_AT_* findBackboneC(const S_RE_* residue) {
  S_AT* first = residueAtoms(residue);
  for (S_AT* a = first; a && a->re == residue; a = a->next)
    if (strcmp(a->name, "c") == 0) return a;
  return first;
}
int atkr(const S_AT_* atom) { return atom->code ? atkrli[atkrIndex(atom->code->element)] : 0; }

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
