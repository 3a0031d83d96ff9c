// What the extra representation passes (graphics/dsextras.h) need of
// families not built yet: the secondary-structure segments of a molecule.
// It has a least form in graphics/dsextras_services.cpp that goes when its
// owner lands.
#ifndef VKB_GRAPHICS_DSEXTRAS_SERVICES_H
#define VKB_GRAPHICS_DSEXTRAS_SERVICES_H

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/objects/objtree.h"  // S_VE

struct S_OB_;
struct S_ML_;
struct S_RE_;
struct S_AT_;

// ---- modelling commands: secondary-structure segments
// The segments of a molecule from its residues' secondary-structure
// codes, helices with their fitted axes; 0 (out empty) for a molecule of
// one coil residue or a helix whose axis cannot be fitted.
int dsspSegment(S_ML_* molecule, std::vector<S_VE>& out);

#endif
