// The engine's own chemical search over molecular objects: graphs of at
// most 255 heavy atoms built from an atom selection or a SMILES string,
// their topological distances and distance profiles, the graph match
// (chemSuper) and the largest common connected part (chemCommSubstr); the
// commands find group, make key and find molecule, and the labelled-point
// pattern of the Find function (matchQSAR).
#ifndef VKB_CHEM_SMILES_OBJSEARCH_H
#define VKB_CHEM_SMILES_OBJSEARCH_H

#include <vector>

struct S_AT_;

enum { CS_MAX_ATOMS = 255, CS_PROFILE = 33 };

// The default key patterns that start-up copies into S_chemkeys, key 0
// first, followed by a null pointer.
enum { CHEMKEYS_COUNT = 96 };
extern const char* const chemkeys_[CHEMKEYS_COUNT + 1];

// One molecular graph: type codes (elements; on the probe side 0 is any
// atom and 255 any atom but hydrogen), the n x n adjacency turned into
// distances by mkcyma followed by the n x n bond codes (1-3, 4 aromatic,
// 0 unspecified), the 33-byte distance profiles and the object atoms.
struct S_CHEMGRAPH {
  int n = 0;
  bool fromSmiles = false;  // traces name its atoms "SM"
  unsigned char type[CS_MAX_ATOMS];
  unsigned char m[2 * CS_MAX_ATOMS * CS_MAX_ATOMS];
  unsigned char prof[CS_MAX_ATOMS][CS_PROFILE];
  S_AT_* at[CS_MAX_ATOMS];

  unsigned char dist(int i, int j) const { return m[i * n + j]; }
  unsigned char bond(int i, int j) const { return m[n * n + i * n + j]; }
};

// The probe code p accepts target code t as a wildcard: p 0, or p 255 and
// t not hydrogen.
bool matchWCTypes(int p, int t);

// Turns the adjacency matrix (stride n) into topological distances (at
// most 32; 0 farther or apart) and writes the profiles; n.
int mkcyma(int n, unsigned char* matrix, unsigned char (*profiles)[CS_PROFILE]);

// Maps the whole probe into the target: true with, per depth, the target
// atom in targetMap and the probe atom in probeOrder.
bool chemSuper(bool typed, bool checkBonds, const S_CHEMGRAPH& target, int* targetMap,
               const S_CHEMGRAPH& probe, int* probeOrder);
// The largest connected common mapping (per depth as chemSuper); its size.
int chemCommSubstr(bool typed, bool checkBonds, const S_CHEMGRAPH& target, int* targetMap,
                   const S_CHEMGRAPH& probe, int* probeOrder);

// The atoms of a selection graph: those of the slot that are not
// hydrogens (atom codes outside the hydrogen range), in the order of the
// slot's atom walk.
std::vector<S_AT_*> slotGraphAtoms(int slot);

// The graph of a SMILES text, distances and profiles made; 0 after the
// reader's error.
int chemGraphFromSmiles(const char* smiles, S_CHEMGRAPH* g);

// find group: centres (3 reals per group, scratch space) of the
// non-overlapping occurrences of smiles in the slot, whose matched atoms
// leave the slot. 1, or 0 after an error.
int findGroup(int slot, const char* smiles, double** centres, int* count);

// The command handlers: find group, make key, find molecule.
int vkFindGroup();
int vkChemKey();
int vkChemSuper();

// Labelled points with distance ranges: text labels one point per char
// (xyz three reals each), pattern is matched run by run; constraint g asks
// the distance of pattern positions first[g] and second[g] (1-based) to lie
// in [low[g], high[g]]. 1 with I_out holding the text positions (1-based),
// else 0.
int matchQSAR(const char* text, const double* xyz, const char* pattern, const int* first,
              const int* second, const double* low, const double* high, int constraints);

#endif
