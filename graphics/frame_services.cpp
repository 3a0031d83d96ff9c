// Least forms of the representation colours the frame reads.
#include "graphics/frame_services.h"

#include "engine/forcefield/colortable.h"
#include "engine/objects/objtree.h"

int gfQuickPointColor(const S_AT_* atom, int previous) {
  if (!atom->code) return previous;
  return atkrli[atkrIndex(atom->code->element)];
}
