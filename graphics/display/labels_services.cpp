// Least forms for the labels family; see labels_services.h.
#include "graphics/display/labels_services.h"

#include <X11/Xlib.h>

#include <cmath>
#include <string>

#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

// ---- force field

bool torsionOnBond(const S_AT* a) { return a && a->vk && a->vk->tKind != 0; }

// Type number 0 counts as no type, and numbers from ntoty up are refused, so a nonzero result also
// proves that the atom, its record and the table entry exist.
double torsionBarrier(const S_AT* a) {
  if (!a || !a->vk || !sh->toty || a->vk->tNum == 0 || a->vk->tNum >= sh->ntoty) return 0;
  return sh->toty[a->vk->tNum].a;
}

// The classic cosine term a (1 + cos(n t - phase)) of the atom's type.
double torsionEnergy(const S_AT* a) {
  const double barrier = torsionBarrier(a);
  // Past this test the table can be indexed without further checks, because torsionBarrier has
  // already made them.
  if (barrier == 0) return 0;
  const S_TOTY& t = sh->toty[a->vk->tNum];
  // The angles go to std::cos, so they are in radians. With a barrier of 2, n 3 and angle 0, a
  // torsion of 0 gives 4 and a torsion of pi gives 0.
  return barrier * (1 + std::cos(t.n * a->vk->torsion - t.angle));
}

// ---- raster fonts

int lsFonts() {
  const GF_WINDOW* w = sh && sh->ext ? sh->ext->currentWindow : nullptr;
  if (!sh || !sh->graphicsActive || !w || !w->display)
    return wrer("[3287] Activate graphic window and try fonts: times, courier, symbol, helvetica");
  const char* text = gecmst(nullptr);
  // The stars let a bare word match inside the long X font name: times becomes *times*.
  std::string pattern = std::string("*") + (text ? text : "") + "*";
  if (!text) pattern = "*";
  int count = 0;
  char** names = XListFonts(w->display, pattern.c_str(), 2000, &count);
  wrou(" Info> available fonts (use only the name, e.g. times): \n");
  for (int i = 0; i < count; i++) wrou("%s\n", names[i]);
  if (names) XFreeFontNames(names);
  return 1;
}
