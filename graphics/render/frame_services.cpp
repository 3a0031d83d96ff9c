// The quick-preview point colour from the atom's representation colours.
#include "graphics/render/frame_services.h"

#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"

int gfQuickPointColor(const S_AT_* atom, int previous) {
  const uint32_t w = atom->dsw[0];
  // An atom without a residue gets a zero word here, so both residue tests below fail and the null
  // atom->re is not dereferenced.
  const uint32_t rw = atom->re ? atom->re->dsw[0] : 0;
  if (w & DS_CPK) return atom->cpkColor;
  if (w & DS_BALL) return atom->ballColor;
  if (rw & DS_BASES) return atom->re->baseColor;
  if (w & DS_STICK) return atom->stickColor;
  if (rw & DS_RIBBON) return atom->re->ribbonColor;
  // Either bit is enough: DS_SKIN_BUILT without DS_SKIN still selects the skin colour.
  if (w & (DS_SKIN | DS_SKIN_BUILT)) return atom->skinColor;
  return previous;
}
