// The OpenGL form of the dot-surface builder's display calls: one compiled
// list of GL points per atom, with the dot size inside the list. Without a
// started window every call does nothing. Also the guard that drops the
// dot-ball entries of deleted atoms before anything reads them.
#include "graphics/dotlist.h"

#include <GL/gl.h>

#include <unordered_set>

#include "engine/forcefield/dotsurface_services.h"
#include "engine/objects/dsbits.h"
#include "engine/objects/objdelete.h"  // vxAtomsChangeCount
#include "engine/objects/objtree.h"
#include "engine/shell/gfstate.h"
#include "engine/shell/vkshell.h"
#include "graphics/pixelsizes.h"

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

// The shell and atom-change count of the last check: atoms can only have
// gone when the count moved.
const void* checkedShell = nullptr;
unsigned long checkedCount = 0;

bool showsDots(const S_AT* a) {
  for (int i = 0; i < DS_WORDS; i++)
    if (a->dsw[i] & DS_DOTS) return true;
  return false;
}

}  // namespace dotlist

void installDotLists() {
  if (!dotListSink) dotListSink = &dotlist::kGlSink;
}

void dotBallsLive() {
  GF_WINDOW_DATA_EXT* g = sh ? sh->ext : nullptr;
  if (!g || !g->dotBalls || g->nDotBalls <= 0) return;
  if (dotlist::checkedShell == sh && dotlist::checkedCount == vxAtomsChangeCount) return;
  // Entries are compared as addresses only until their atom is found live.
  std::unordered_set<const S_AT*> held, live;
  for (int i = 0; i < g->nDotBalls; i++)
    if (g->dotBalls[i]) held.insert(g->dotBalls[i]);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (held.count(a) && dotlist::showsDots(a)) live.insert(a);
  int n = 0;
  for (int i = 0; i < g->nDotBalls; i++) {
    if (g->dotBalls[i] && !live.count(g->dotBalls[i])) g->dotBalls[i] = nullptr;
    if (g->dotBalls[i]) n = i + 1;
  }
  g->nDotBalls = n;
  dotlist::checkedShell = sh;
  dotlist::checkedCount = vxAtomsChangeCount;
}
