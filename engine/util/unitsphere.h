// Unit-sphere point sets: eight precomputed sets of nearly uniform points
// of increasing density (90 to 2585 points), grouped by octant and ordered
// along a nearest-neighbour chain inside each octant.
#ifndef VKB_ENGINE_UTIL_UNITSPHERE_H
#define VKB_ENGINE_UTIL_UNITSPHERE_H

// Number of sets and the size of the block of all points.
enum { UNGB_SETS = 8, UNGB_POINTS = 6629, UNGB_FLOATS = 4 * UNGB_POINTS };

// Builds the eight sets into the current shell (sh->unitSphere, with the
// set starts in sh->unitSphereSet): frees a previous block first. Each
// point is x, y, z and w (w not set here). Returns 1, or 0 after the
// allocation message.
int mkungb();

// Sorts every set by octant and orders each octant run as a chain that
// starts near the octant's corner; w becomes the rank in the run plus 8.
void soptgb();

// Sort comparison of two points (four floats each) by w: 1, -1 or 0.
int cmptgb(const void* a, const void* b);

// Frees the point block of the current shell and clears its pointers.
void freeungb();

// The sorted sets of the current shell, built on first use (start-up does
// not pay the sort): 1, or 0 after the allocation message. The first
// shell of the process sorts; later ones copy its result.
int unitSphereReady();

#endif
