// The interaction lists of the current object (mksfli): for every atom its
// van der Waals, 1-4 and hydrogen-bond partners within vwCutoff, found
// through a grid of cells of that edge, bonded and 1-3 pairs left out. The
// electrostatic list is not built yet: every atom's elList is empty.
#ifndef VKB_ENGINE_FORCEFIELD_PAIRLISTS_H
#define VKB_ENGINE_FORCEFIELD_PAIRLISTS_H

#include <utility>
#include <vector>

struct S_OB_;
struct S_AT_;

// List forms, each atom holding only partners earlier in the object's atom
// chain (so each pair is stored once, from its later atom):
// - vwList: (first, last) runs along the atom chain, ended by a null word;
// - list14, hbList: null-terminated arrays of partner atoms.

// Builds the lists for pairs of an atom of slot a with an atom of slot b
// (either order); mksfliob (engine/shell/interrupt.h) becomes the current
// object. options: KF_mute keeps it quiet. 1, or 0 after an error.
int mksfli(int a, int b, unsigned long long options);
// Frees the list buffer; every atom's heads point at the shared empty list.
void freeSfli();

// The pairs of present atoms of an object of any kind closer than reach,
// bonded and 1-3 pairs left out, each once (the earlier atom of the chain
// first), from the same cell grid; the display's clash pass reads them.
void nonbondedPairs(const S_OB_* object, double reach, std::vector<std::pair<S_AT_*, S_AT_*>>& out);

// The shared empty list (a null word).
extern void* sfliEmpty[2];

#endif
