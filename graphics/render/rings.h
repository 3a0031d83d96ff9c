// Aromatic ring circles: the rings of the residues shown as sticks, those
// whose bonds are aromatic marked on their atoms, and one thin torus per
// ring of five or more atoms in display list 10107.
#ifndef VKB_GRAPHICS_RENDER_RINGS_H
#define VKB_GRAPHICS_RENDER_RINGS_H

#include <cstdint>

struct S_AT_;
struct S_RE_;
template <class T>
class GVector;

// Display list of the ring circles.
enum { RINGS_LIST = 10107 };
// The aromatic-ring mark of an atom's ring-flag word.
enum : uint32_t { AT_AROMATIC_RING = 0x80000000u };

// Rebuilds list 10107 from the displayed residues; the circles drawn (the
// list is deleted again when there are none).
int compileRingsList();
// Whether the ring's bonds (all but the closing one) are aromatic and, for
// a five-membered ring, each nitrogen has a bond that is neither single
// nor aromatic-single; marks the ring's atoms then. An empty ring is true.
bool ringIsAromatic(const GVector<S_AT_*>& ring);
// Whether any bond of any atom of the residue has the aromatic bit.
bool hasAromatricBonds(const S_RE_* residue);

#endif
