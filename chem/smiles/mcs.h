// The maximum common substructure of two chemicals: the product graph of
// compatible atom or bond pairs and its largest clique by branch and bound
// under a time limit, cut into connected pieces.
#ifndef VKB_CHEM_SMILES_MCS_H
#define VKB_CHEM_SMILES_MCS_H

#include <cstdint>
#include <vector>

struct S_KIV_AT;

// Ring collapsing and atom tests: 0 automatic, 1 fast, 2 heavy, 3 ring.
enum MCS_Mode { MCS_AUTO = 0, MCS_FAST = 1, MCS_HEAVY = 2, MCS_RING = 3 };

// Largest product graph searched: its matrix takes one bit per pair of
// vertices (8,192 vertices: 8 MB).
enum { MCS_MAX_VERTICES = 8192 };

// A clique: the vertex numbers in the order they joined.
struct VertexSet {
  int n = 0;
  std::vector<int> v;
};

// Atom compatibility of the product (flags: 1 ring membership, 2 the one
// ring size, 4 aromaticity); deep also compares the single neighbours of
// terminal atoms.
bool atmatch(const S_KIV_AT* a, const S_KIV_AT* b, bool deep, int flags);
// Two collapsed groups: their texts read as SMARTS have the same atom
// count and one contains the other.
bool atfrag_match(const S_KIV_AT* a, const S_KIV_AT* b);

#endif
