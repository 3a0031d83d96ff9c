// Least forms of the energy's services whose subsystems come later: the
// grid-map terms evaluate nothing until the map terms are built.
#include "engine/forcefield/energy.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vocabulary.h"  // S_TERM

double fugdGrid(int perAtom) {
  (void)perAtom;
  for (int t = TM_GH; t <= TM_GP; t++) sh->terms[t].val = 0;
  return 0;
}
