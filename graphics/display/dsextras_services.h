// What the extra representation passes (graphics/display/dsextras.h) take from the
// modelling commands: the secondary-structure segments of a molecule, as
// a copy of its segment array (engine/objects/commands/geomsegments.h).
#ifndef VKB_GRAPHICS_DISPLAY_DSEXTRAS_SERVICES_H
#define VKB_GRAPHICS_DISPLAY_DSEXTRAS_SERVICES_H

#include <vector>

#include "engine/objects/commands/geomsegments.h"
#include "engine/objects/model/objtree.h"  // S_VE

// Rebuilds the molecule's segments and copies them, the terminating
// record included, into out; 0 (out empty) when dsspSegment gives none.
inline int dsspSegment(S_ML_* molecule, std::vector<S_VE>& out) {
  out.clear();
  if (!dsspSegment(molecule) || !molecule->segments) return 0;
  const S_VE* e = molecule->segments;
  for (; e->code; ++e) out.push_back(*e);
  out.push_back(*e);
  return 1;
}

#endif
