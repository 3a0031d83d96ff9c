// Byte matrices of a chemical graph and the searches over them: the path
// record that the all-pairs closure can carry, the bond weight table, the
// closure itself (mkdmt), the single-source search (shortestPath), the atoms
// of one perceived ring as a bit set and a diagnostic print. The matrices of
// a chemical (L, M, D) and findPath are ChemicalData members
// (chem/model/chemdata.h). A matrix is n x n bytes, row by row, malloc'ed
// and freed by the caller; 255 means "not connected".
#ifndef VKB_CHEM_SMILES_GRAPHMATRIX_H
#define VKB_CHEM_SMILES_GRAPHMATRIX_H

#include <cstdint>

#include "base/values/kivbitset.h"

class ChemicalData;

// What a path between two atoms passes, one record per pair of an n x n
// array. Byte 0 is a flag the caller may set on a bonded pair; bytes 2, 4,
// 6, 8 and 10 are five counters whose meaning is the caller's; the odd
// bytes stay zero.
struct S_BO_EX {
  uint8_t bytes[12];

  uint8_t& flag() { return bytes[0]; }
  uint8_t& counter(int i) { return bytes[2 + 2 * i]; }
};
static_assert(sizeof(S_BO_EX) == 12, "a path record is 12 bytes");

// Bond weights by bond type: 6 divided by the bond order (aromatic 1.5);
// query bond kinds weigh 0.
extern const uint8_t boty_map[8];

// Closes the symmetric matrix d in place into all-pairs shortest distances
// (Floyd-Warshall). A distance of 255 or more is never stored. With paths,
// a pair whose distance shrinks gets the summed counters of its two halves.
void mkdmt(int n, unsigned char* d, S_BO_EX* paths);

// Dijkstra from source over d (255: no edge). out gets 2n values: the
// distances, then the predecessors (-1 for none). Returns 1.
int shortestPath(int n, unsigned char* d, short* out, int source);

// One bit per atom of c, set for the atoms of perceived ring number ring;
// all clear when the ring is out of range or empty.
KivBitSet rng2ms(ChemicalData* c, int ring);

// Prints n rows of n values ("%-2d") to standard output.
void printMtx(int n, unsigned char* m);

#endif
