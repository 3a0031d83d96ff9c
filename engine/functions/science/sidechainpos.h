// One point per residue of a selection for the residue contact strengths:
// the residue's marked atom, or its ideal side-chain position placed from
// the backbone atoms n, ca and c.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_SIDECHAINPOS_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_SIDECHAINPOS_H

#include <vector>

// The residues marked in slot, in tree order. With useAtom each residue's
// first marked atom is its point (the caller sets it only when every
// residue holds one marked atom); otherwise the point lies length away
// from ca, 34 degrees off the bisector of n-ca-c towards its normal (where
// an ideal cb would sit). placed[k] tells whether residue k got a point;
// points holds three doubles per residue (0 where none was placed).
void sideChainPoints(int slot, bool useAtom, double length, std::vector<double>* points,
                     std::vector<char>* placed);

// The same points packed one after the other into out (three doubles per
// placed residue, room for every marked residue); a residue that gets no
// point adds none. Returns 1.
int clSideChainPos(int slot, int useAtom, double* out, double length);

#endif
