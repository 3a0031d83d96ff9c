// The best superposition of two molecules by their chemistry: the atom
// pairs come from a substructure match of the smaller in the larger, or
// from their maximum common substructure, and every pairing that the
// symmetry of one side allows is fitted; the lowest deviation wins.
#ifndef VKB_CHEM_SHELL_BESTSUPER_H
#define VKB_CHEM_SHELL_BESTSUPER_H

class ChemicalData;
struct S_ML_;
struct S_VADBAY;

// The distance threshold of the last find molecule (-1 when none was
// given), defined with find molecule (chem/smiles/objsearch.cpp).
extern double mcs_distance_threshold;

// Option bits of chemical_best_super (the others belong to the caller).
enum : unsigned long long {
  BS_ALL = 0x4,                      // pairs from every common piece, not only the first
  BS_HEAVY = 0x400,                  // common substructure in mode 2
  BS_FAST = 0x800,                   // mode 1 (when BS_HEAVY is clear)
  BS_DEVIATIONS = 0x800000,          // per-pair deviations of the best fit into R_2out
  BS_INPLACE = 1ull << 32,           // no fit: the deviation as the coordinates stand
  BS_PHARMACOPHORE = 1ull << 45,     // superposition by pharmacophore points
  BS_ROBUST = 1ull << 49,            // outlier-resistant fit (superd_min)
  BS_THRESHOLD = 1ull << 63,         // pairs at most mcs_distance_threshold apart
};

// Superimposes side B onto side A. A side is the chemical chemA (chemB)
// when given, else the heavy atoms of selection slot slotA (slotB), of
// molA (molB) only when given. slotC restricts the pairs taking part in the
// fit (-1: the present bit). deviation gets the RMSD of the best mapping
// (1.8446743523953730e19 when no fit was made), matrix (16 doubles, may
// be null) the row-major transformation carrying B onto A. mapA and mapB
// (may be null, room for n bytes) get the pair indices: the chemical's
// atoms, or the slot's heavy atoms in slot order; an index above 255
// fails the call with "molecule is too large\n". mappingNumber -1 tries
// every symmetry mapping; another value picks one (1-based, else the
// first) and makes no fit. Returns the number of pairs, 0 on failure.
int chemical_best_super(int slotA, int slotB, int slotC, S_ML_* molA, S_ML_* molB, ChemicalData* chemA,
                        ChemicalData* chemB, double* deviation, double* matrix, unsigned long long options,
                        unsigned char* mapA, unsigned char* mapB, int mappingNumber);

// The RMSD of the best superposition of each chemical onto the template
// (the atoms of slot, of molecule when given, when templ is null) into
// out[i]; 999 for a null chemical or when none was found.
void chemical_best_super_mutli(ChemicalData** chemicals, int count, int slot, S_ML_* molecule, ChemicalData* templ,
                               double* out, unsigned long long options);

// The atom pairs of the common substructure of a and b (mode from the
// options, pieces widened at ring atoms when they are not found again, all
// pieces with BS_ALL) as int indices, through the index maps when given;
// at most capacity. Leaves the availability bits on a and b.
int chemical_mcs_pairs(ChemicalData* a, ChemicalData* b, int* pairsA, int* pairsB, int capacity, const int* mapA,
                       const int* mapB, unsigned long long options);
// The same as bytes; fails (0, "molecule is too large\n") when an index
// does not fit in one.
int chemical_mcs_new(ChemicalData* a, ChemicalData* b, unsigned char* pairsA, unsigned char* pairsB, int capacity,
                     const int* mapA, const int* mapB, unsigned long long options);

// Pharmacophore superposition of slot B's atoms onto those of slot A as a
// query (hydrogens removed): deviation, matrix (16) and score (also into
// r_2out) of the best match. The atom count of side B on a match, else 0.
int chemical_pharm_super(int slotA, int slotB, bool inPlace, double* score, double* deviation, double* matrix,
                         unsigned long long options);
// A new real array, one value per chemical: the deviation of its
// pharmacophore match onto the slot's atoms, 3.4028234663852886e38 when
// there is none (or the chemical is null). Null when it cannot be had.
S_VADBAY* chemical_pharm_super_multi(int slot, ChemicalData** chemicals, int count, unsigned long long options);

#endif
