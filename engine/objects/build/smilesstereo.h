// The stereo a SMILES text asks for, checked on the coordinates of the
// object built from it and mended where the build got it wrong: tetrahedral
// centres ("@", "@@") and double bonds ("/", "\").
#ifndef VKB_ENGINE_OBJECTS_BUILD_SMILESSTEREO_H
#define VKB_ENGINE_OBJECTS_BUILD_SMILESSTEREO_H

#include <vector>

#include "engine/objects/model/objtree.h"  // S_AT, S_OB

// One centre: its neighbours in the order of the text (a null entry for a
// lone pair, which stands where an implicit hydrogen would) and the mark,
// 1 for "@" and 2 for "@@".
struct StereoCentre {
  S_AT* atom = nullptr;
  std::vector<S_AT*> order;
  int mark = 0;
};

// One double bond x=y with a marked neighbour on each side and whether the
// two lie on opposite sides.
struct StereoBond {
  S_AT *x = nullptr, *y = nullptr, *nx = nullptr, *ny = nullptr;
  bool trans = false;
};

struct StereoAsked {
  std::vector<StereoCentre> centres;
  std::vector<StereoBond> bonds;
};

// +1 or -1: the chirality of the neighbours in the given order ("@" is
// -1): the sign of the volume the first three span from the fourth, or
// with a hydrogen or a lone pair (a null entry) of the volume the three
// others span from the centre; 0 when flat.
int orderSign(const S_AT* centre, const std::vector<S_AT*>& order);

// Whether the coordinates of the centre and of the bond give what the
// text asks.
bool centreRight(const StereoCentre& c);
bool bondRight(const StereoBond& b);

// The chirality mark of every centre set for the order of its bond list,
// the order the chirality restraint of the minimiser reads.
void marksInBondOrder(const StereoAsked& asked);

// The written mark (1 "@", 2 "@@") of an atom whose neighbours are written
// in the given order (four entries, a null one for a lone pair), from its
// mark in bond-list order; 0 without one.
int markInOrder(const S_AT* atom, const std::vector<const S_AT*>& written);

// Moves the atoms of the centres and bonds that came out wrong so that
// they come out right, after mirroring the whole object when most
// centres are wrong or mirror is asked; the number of moves. With rigid
// only the moves that keep every bond length and angle are made (the
// mirror, groups turned about an axis through the centre or the double
// bond).
int mendStereo(S_OB* ob, const StereoAsked& asked, bool mirror, bool rigid);

// The number of centres and bonds that are not as asked.
int wrongStereo(const StereoAsked& asked);

#endif
