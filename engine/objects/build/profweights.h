// Alignment profiles with distance-based sequence weights (mkProfile) and
// the two node operations the progressive multiple alignment walks its
// guide tree with: node weights and join counts (sewt_zepf), and the
// release of a node's profile (free_node).
#ifndef VKB_ENGINE_OBJECTS_BUILD_PROFWEIGHTS_H
#define VKB_ENGINE_OBJECTS_BUILD_PROFWEIGHTS_H

struct S_VAAL;
struct S_VAPF;
struct S_NJTREE;

// Module state shared with the profile alignment: the alignment last
// profiled, one residue-code translation and one row of per-position
// gap-opening penalties of each of its members (scratch space, valid
// until the command ends).
extern S_VAAL* pal;
extern char** musetr;
extern float** mugpoe;
// Joins counted by sewt_zepf since the caller zeroed them: two sequences,
// a profile and a sequence, two profiles.
extern int nsese, nsepf, npfpf;

// Fills the profile, one row of 29 values per alignment column: entries 0
// to 25 the summed weights of the letters A to Z, entry 27 the weighted
// gap-opening penalty, 26 and 28 zero. A profile whose rows do not match
// the alignment's columns gets a new matrix. The alignment's distance
// matrix is made when absent. 1, or 0 when memory cannot be had.
int mkProfile(S_VAAL* alignment, S_VAPF* profile);

// One node of the weighting walk from the root down (the caller sets the
// root's weight, dsum, to 0 and zeroes the counts): a node with a parent
// adds its branch length per leaf and its parent's weight to its own; an
// inner node's join kind is counted; the profile link is cleared. 1.
int sewt_zepf(S_NJTREE* node);
// sewt_zepf as a visitor of btree_from_root (engine/util/btree.h).
bool sewtVisit(void* node);

// Frees the node's heap profile with its alignment (index rows, member
// array, distance matrices, record) and clears the link. 1.
int free_node(S_NJTREE* node);

#endif
