// What the extra representation passes (graphics/dsextras.h) need of
// families not built yet: the secondary-structure segments of a molecule.
// It has a least form in graphics/dsextras_services.cpp that goes when its
// owner lands.
#ifndef VKB_GRAPHICS_DSEXTRAS_SERVICES_H
#define VKB_GRAPHICS_DSEXTRAS_SERVICES_H

#include <cstdint>
#include <utility>
#include <vector>

struct S_OB_;
struct S_ML_;
struct S_RE_;
struct S_AT_;

// ---- modelling commands: secondary-structure segments
// One segment: the residue that ends it, its end point, its length in
// residues and its class 'H', 'E' or '_'. The first entry is the
// molecule's first residue (class '_').
struct S_VE {
  S_RE_* re;
  float p[3];
  int16_t zero;
  int16_t length;
  char code;
};
// The segments of a molecule from its residues' secondary-structure
// codes, helices with their fitted axes; 0 (out empty) for a molecule of
// one coil residue or a helix whose axis cannot be fitted.
int dsspSegment(S_ML_* molecule, std::vector<S_VE>& out);

#endif
