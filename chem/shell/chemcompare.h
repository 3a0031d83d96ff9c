// Whole chemical arrays compared and many patterns matched against many
// chemicals: duplicates and common members by unique SMILES or by
// substructure, the pattern names each chemical contains, the covering of
// its atoms by an ordered pattern list, replacement of a group in every
// chemical of an array, and the atom-pair-potential score of two 3D
// chemicals. Arrays are C arrays of chemical handles (null elements never
// match and have the empty SMILES key).
#ifndef VKB_CHEM_SHELL_CHEMCOMPARE_H
#define VKB_CHEM_SHELL_CHEMCOMPARE_H

#include <cstdint>

#include "base/values/gvector.h"    // for the pattern lists and their results
#include "base/values/kivstring.h"  // for the keys of the comparison records
#include "base/values/numvector.h"

class Chemical;
class ChemicalData;
struct S_KIV_AT;
struct S_VATB;

// ---- array comparison
// Option bits of cmp_chemarrays.
enum : uint64_t {
  CMP_EXACT = 0x400,                // compare unique SMILES keys
  CMP_SUBSTRUCTURE = 1ull << 54,    // substructure mode (only without CMP_EXACT)
  CMP_GROUP = 0x2000,               // substructure: patterns keep their drawn degrees
  CMP_STEREO = 1ull << 33,          // exact: hydrogens kept, stereo in the key
  CMP_CISTRANS = 1ull << 57,        // exact: cis/trans marks in the key
  CMP_SALT = 1ull << 63,            // exact: the whole chemical, not its main fragment
};
// The selected-row mark that the exact comparison sets in the tables.
constexpr unsigned CMP_ROW_MARK = 0x20000000u;

// One element of an array being compared: its handle, its 0-based place
// in its array and its SMILES key.
struct S_CHEMREF {
  ChemicalData* chemical = nullptr;
  int position = 0;
  KivString key;
};
// Keys by byte order, then positions ascending.
int cmp_chem_ref(const S_CHEMREF& a, const S_CHEMREF& b);

// Compares array a (na elements) with array b (nb), or a with itself when
// b is null. Exact mode writes the 1-based positions of a's elements that
// equal an element of b (in a self-comparison: an earlier element of a)
// to out (may be null) and marks their rows in tableA, and the first row
// of each equal group in tableB (either table may be null). Substructure
// mode writes the positions of a's elements that contain some element of
// b, each once, and marks nothing. The number of positions; 0 without a
// mode bit. unused is ignored.
int cmp_chemarrays(ChemicalData* const* a, int na, ChemicalData* const* b, int nb, int* out,
                   uint64_t options, double unused, S_VATB* tableA, S_VATB* tableB);

// ---- many patterns against many chemicals
// Per chemical, the 1-based numbers of the patterns that newly cover its
// atoms, one entry per atom, in pattern order (the first pattern that
// covers an atom names it). Atom flags 0x10, 0x80 stay on the chemicals,
// 0x400 on the first atom of every pattern. unused is ignored.
GVector<NumVector<int>> chemicalMatchIndex(void* unused, ChemicalData* const* chemicals, int n,
                                           const GVector<Chemical>& patterns);

// Option bits of chemical_match_multi.
enum : unsigned {
  MULTI_AS_DRAWN = 8,               // patterns with R or attachment points keep their drawn degrees
  MULTI_FIRST = 0x40000000u,        // stop at the first matching pattern
};
// The 0-based indices of the patterns (n of them; null ones skipped) found
// in target, into out (room for n); their number. Bit 0x20 marks the hit
// atoms and bonds of every found pattern on the target. unused is ignored.
int chemical_match_multi(ChemicalData* target, int n, ChemicalData* const* patterns, void* unused, int* out,
                         unsigned options);
// Per target the labels (else the names, else the formulas) of the
// patterns it contains, joined by ",". One text per target, in shell
// scratch with engineAllocation (bstrdup), else on the heap (the array and
// every text the caller's). Null after the out-of-memory message.
char** chemical_match_multi_names(ChemicalData* const* targets, int n, ChemicalData* const* patterns, int np,
                                  const char* const* labels, bool engineAllocation, unsigned options);
// The same with the patterns and labels of a pattern table (a chemical
// column and a label, labels, name or names column); null with the error
// when the table has no chemical column.
char** chemical_match_multi_names_tab(ChemicalData* const* targets, int n, const S_VATB* table,
                                      bool engineAllocation);
// The names of the filter elements of the file path that each target
// raises, joined by sep; null when the file cannot be read.
char** chemical_match_multi_names_file(ChemicalData** targets, int n, const char* path, bool engineAllocation,
                                       const char* sep);

// ---- replacement
// Option bits of chemical_replace.
enum : uint64_t {
  REPLACE_EXACT = 0x400,            // atom by atom: the pattern and the replacement of one size
  REPLACE_QUIET = 0x40000,          // no progress line
};
// Replaces the pattern by the replacement (both SMILES or SMARTS texts) in
// the chemicals at the 1-based positions of rows (nRows of them; every
// element without rows), positions outside the array and null elements
// skipped. A pattern without R-group points is always replaced atom by
// atom. The number of replacements; 0 after an error. An interrupt on the
// progress line returns the count so far.
int chemical_replace(ChemicalData* const* chemicals, int n, const char* pattern, const char* replacement,
                     const int* rows, int nRows, uint64_t options);

// ---- atom-pair potentials (the shell's PMF tables)
// The atom-pair-potential score of a against b: the pair potentials of
// every MMFF-typed atom of a with every MMFF-typed atom of b; 0 for a null
// or empty a or without PMF tables.
double apf_score(ChemicalData* a, ChemicalData* b);
// The potential of one pair: the profile at rowOffset + column over the
// distance of p1 and p2 (three coordinates each), with binsPerUnit bins
// per distance unit; 0 for column type 0.
double apf_score(const float* p1, int rowOffset, double binsPerUnit, const float* p2, int column);

// Whether the coordinates of a and b are at most mcs_distance_threshold
// apart; distance (may be null) gets their distance.
bool at_dist_filter(const S_KIV_AT* a, const S_KIV_AT* b, double* distance);

#endif
