// What the ribbons and ring circles need of families that are not built
// yet. Each group names the family that replaces it; the group goes when
// its owner lands.
#ifndef VKB_GRAPHICS_RENDER_RIBBON_SERVICES_H
#define VKB_GRAPHICS_RENDER_RIBBON_SERVICES_H

#include <cstdint>

struct S_AT_;
struct S_RE_;
template <class T>
class GVector;

// ---- chemistry in the shell: rings among atoms
// The rings among the given atoms (bonds between them only): for every
// bond the smallest ring through it, each ring once, its atoms in ring
// order from the bond's two atoms (in the order given), so the closing
// bond is the last one found. Fewer than two atoms give none.
GVector<GVector<S_AT_*>> chemical_get_ring_atoms(const GVector<S_AT_*>& atoms);

#endif
