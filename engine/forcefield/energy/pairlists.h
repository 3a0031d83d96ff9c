// The interaction lists of the current object (mksfli): for every atom its
// van der Waals, electrostatic, hydrogen-bond and 1-4 partners within
// vwCutoff, found through the cube grid (engine/forcefield/energy/cube.h), bonded
// and 1-3 pairs left out; electrostatic partners by whole charge groups.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_PAIRLISTS_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_PAIRLISTS_H

#include <utility>
#include <vector>

struct S_OB_;
struct S_AT_;

// List forms, each atom holding only partners with a lower sequence number
// (S_VK::scratchIndex, given in tree order), so each pair is stored once:
// - vwList, elList: (first, last) runs along the object's atom chain
//   (S_AT::next), ended by a null word;
// - list14, hbList: null-terminated arrays of partner atoms.
// In generalized-Born mode four floats lie in front of every atom's elList
// (bornSlots).

// Builds the lists for pairs of an atom of slot a with an atom of slot b
// (either order); sh->mksfliob becomes the current object. options:
// KF_mute keeps it quiet. 1, or 0 after an error (no list is then usable).
int mksfli(int a, int b, unsigned long long options);
// Frees the list buffer; every atom's heads point at the shared empty list.
void freeSfli();
// Shell teardown: frees the list buffer and the grid-term table without
// touching any atom.
void releaseInteractionLists();

// The four floats in front of an atom's elList in generalized-Born mode:
// dR/dx, dR/dy, dR/dz of its Born radius and the dE/dR accumulator. Null
// when the lists were not built in that mode, not for the atom's object,
// or the atom has none.
float* bornSlots(const S_AT_* atom);

// The pairs of present atoms of an object of any kind closer than reach,
// bonded and 1-3 pairs left out, each once (the earlier atom of the chain
// first), from the same cell grid; the display's clash pass reads them.
void nonbondedPairs(const S_OB_* object, double reach, std::vector<std::pair<S_AT_*, S_AT_*>>& out);

// The shared empty list (a null word).
extern void* sfliEmpty[2];

#endif
