// Working records and free functions of ring perception (chem/model/rings.cpp)
// and of the ring queries (chem/model/ringqueries.cpp): candidate rings,
// nodes of breadth-first trees, the candidate list helpers and the
// ring-distance histogram. The perceived rings themselves live in
// ChemicalData::rings and the atoms' ringSizes and bonds' inRing.
#ifndef VKB_CHEM_MODEL_RINGS_H
#define VKB_CHEM_MODEL_RINGS_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivarray.h"
#include "chem/model/chemdata.h"

// Rings longer than this are never found: two trees of depth 40 meet in
// at most 40 + 40 + 1 atoms.
enum : int { RING_TREE_DEPTH = 40, RING_MAX_SIZE = 2 * RING_TREE_DEPTH + 1 };

// A candidate ring found through one ring-closure bond.
struct S_CHEMICAL_RING {
  GVector<uint16_t> ringAtoms;  // atom indices in cyclic order
  // The same atoms in ascending order: the set candidates are compared by.
  // Kept as a sorted list rather than one bit per atom of the structure, so
  // that many candidates in a large structure cost memory by their size.
  GVector<uint16_t> atomSet;
  S_BO* seedBond = nullptr;     // the closure bond it was found from; not owned

  // ringAtoms = p1 reversed (a1 ... i), then p2 without its first atom
  // (... a2); atoms are taken by their seq.
  S_CHEMICAL_RING(S_BO* seed, const Array<S_KIV_AT*>& p1, const Array<S_KIV_AT*>& p2);

  int size() const { return ringAtoms.size(); }
  bool sameAtoms(const S_CHEMICAL_RING& o) const { return atomSet == o.atomSet; }
};

// A node of a breadth-first tree over the atoms.
struct S_AT_TREE_NODE {
  S_KIV_AT* treeAtom = nullptr;
  S_AT_TREE_NODE* parent = nullptr;  // null at the root

  S_AT_TREE_NODE(S_KIV_AT* a, S_AT_TREE_NODE* p) : treeAtom(a), parent(p) {}

  // The atoms from this node up to the root (either output may be null;
  // both are cleared first). carbonOnly: nothing when this atom is not
  // carbon, and the walk stops before a non-carbon parent; stopBeforeRing:
  // it stops before a parent in a ring. The number of atoms listed.
  int findPathToRoot(ChemicalData* c, Array<S_KIV_AT*>* path, KivBitSet* set, bool carbonOnly,
                     bool stopBeforeRing) const;
};

// Builds a candidate and appends it unless one with the same atoms is
// already in the list (then it is discarded).
void appendRing(S_BO* seed, Array<S_CHEMICAL_RING*>& candidates, const Array<S_KIV_AT*>& p1,
                const Array<S_KIV_AT*>& p2);
// qsort comparison of two S_CHEMICAL_RING** by ascending size.
int cmp_rng_size(const void* a, const void* b);
// Writes the candidates with their seed bonds to standard output.
void print_rings(const Array<S_CHEMICAL_RING*>& candidates);

// The smallest atom distance between rings i and k of c, from the n x n
// atom distance matrix dm (0 when they share an atom; 255 at most).
int rdist(const ChemicalData* c, int i, int k, const uint8_t* dm);
#endif
