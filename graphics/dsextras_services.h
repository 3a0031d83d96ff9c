// What the extra representation passes (graphics/dsextras.h) need of
// families not built yet: the secondary-structure segments of a molecule,
// the lone-pair rule of acceptor atoms and the close non-bonded pairs of an
// object. Each has a least form in graphics/dsextras_services.cpp that goes
// when its owner lands.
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

// ---- model building: lone pairs of hydrogen-bond acceptors
// The number of lone pairs of an acceptor atom (0 for none) with the bond
// angle and torsion step (radians) and the two reference atoms that place
// them with aftoco.
int calcAcceptorParams(S_AT_* atom, double* angle, double* step, S_AT_** ref1, S_AT_** ref2);

// ---- force field: non-bonded pairs
// The pairs of present atoms of the object closer than reach, bonded and
// 1-3 pairs left out, each once (the earlier atom of the chain first).
void nonbondedPairs(const S_OB_* object, double reach, std::vector<std::pair<S_AT_*, S_AT_*>>& out);

#endif
