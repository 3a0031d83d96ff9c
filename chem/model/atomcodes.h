// Atom and bond codes of the fingerprint kinds (atomcodes.cpp), the
// neighbour records and atom environment words of the query preparation
// (querycombos.cpp), and least forms of the match state and the numeric
// routines they use (atomcodes_services.cpp).
#ifndef VKB_CHEM_MODEL_ATOMCODES_H
#define VKB_CHEM_MODEL_ATOMCODES_H

#include <cstdint>

#include "chem/model/chemdata.h"

// An atom's one-byte code at a path length (depth); useLists lets a query
// list atom take its list's current entry; ok (may be null) tells whether
// the atom makes a path worth recording.
typedef uint8_t (*AtomMapFn)(S_KIV_AT* atom, int depth, ChemicalData* c, bool useLists, bool* ok);
// A bond's one-byte code: path length, 4-bit type, ring-closed flag and the
// 4-bit neighbour-slot flags (bits 0-1 the slot's code, bit 3 a ring bond).
typedef uint8_t (*BondMapFn)(int depth, int type, bool closed, int flags);

// h = (multiplier h + byte) mod modulus over the unsigned bytes.
unsigned str_n_hash_sym(const uint8_t* bytes, int count, unsigned modulus, unsigned multiplier);

// ---- classification tables ----
int organic_map(int element);
int organic_map_hyb(const S_KIV_AT* a);
int organic_map_hyb1(const S_KIV_AT* a);
int organic_map_hyb2(const S_KIV_AT* a);

// ---- atom codes ----
uint8_t atom_sss_map(S_KIV_AT* a, int depth, ChemicalData* c, bool useLists, bool* ok);
uint8_t atom_sim_map1(S_KIV_AT* a, int depth, ChemicalData* c, bool useLists, bool* ok);
uint8_t atom_sim_map2(S_KIV_AT* a, int depth, ChemicalData* c, bool useLists, bool* ok);
uint8_t atom_frag_map1(S_KIV_AT* a, int depth, ChemicalData* c, bool useLists, bool* ok);
uint8_t atom_frag_map2(S_KIV_AT* a, int depth, ChemicalData* c, bool useLists, bool* ok);
uint8_t atom_frag_map3(S_KIV_AT* a, int depth, ChemicalData* c, bool useLists, bool* ok);
uint8_t atom_frag_map4(S_KIV_AT* a, int depth, ChemicalData* c, bool useLists, bool* ok);
uint8_t atom_frag_map5(S_KIV_AT* a, int depth, ChemicalData* c, bool useLists, bool* ok);
uint8_t atom_frag_map6(S_KIV_AT* a, int depth, ChemicalData* c, bool useLists, bool* ok);
uint8_t atom_frag_map7(S_KIV_AT* a, int depth, ChemicalData* c, bool useLists, bool* ok);

// ---- bond codes ----
uint8_t bond_sss_map(int depth, int type, bool closed, int flags);
uint8_t bond_sim_map(int depth, int type, bool closed, int flags);
uint8_t bond_sim_map1(int depth, int type, bool closed, int flags);
uint8_t bond_frag_map(int depth, int type, bool closed, int flags);
uint8_t bond_frag_map_noring(int depth, int type, bool closed, int flags);

// The fragment-count kinds k = 1 to 7 at entry k - 1.
extern const AtomMapFn amapfunctions[7];
extern const BondMapFn bmapfunctions[7];

// ---- neighbour records (querycombos.cpp) ----
struct S_NEI_KEY {
  S_KIV_AT* atom = nullptr;
  int bondType = 0;
  int code = 0;
  int bondType2 = 0;
};
struct S_NEI_CD {
  S_KIV_AT* atom = nullptr;
  int code = 0;
};
// Sort comparisons: element, then bond type, code and the second bond type,
// all descending (S_NEI_KEY); element, then code, descending (S_NEI_CD).
int cmp_nei_key(const void* left, const void* right);
int cmp_nei_cd(const void* left, const void* right);

// ---- environment words and small helpers (querycombos.cpp) ----
// The 31-bit word of hashed one- and (depth above 2) two-bond
// neighbourhoods of atom index; full codes the neighbours' elements too.
void atom_fingerprint(unsigned options, ChemicalData* c, int index, int32_t* out, int depth,
                      bool full);
// The words of every atom of c into out (nAtoms entries), as
// atom_fingerprint gives them one by one.
void atom_fingerprints(unsigned options, ChemicalData* c, int32_t* out, int depth, bool full);
bool check_pat_nbo(const S_KIV_AT* a);
int compileStructKeys();

// ---- match state (chem/smiles/matcher.cpp) ----
// One chemical's search arrays: neighbour lists (nbrStart, nbrAtom,
// nbrBond) and, up to kMtDenseAtoms atoms (chem/smiles/matcher.h), the n x n
// tables. shape is the content key (mt_shape) of the chemical the tables
// were built from, so that a cached state of an edited chemical is
// rebuilt, and a state filled for the same key and code options is not
// filled again.
struct mt_data_t {
  uint8_t* adjacency = nullptr;  // n x n: 1 bonded, 255 not, 0 diagonal; then n x n bond types
  S_BO** bondPtrs = nullptr;     // n x n: the bond of each bonded pair
  uint8_t* scratch = nullptr;
  uint16_t* maps[5] = {};
  uint8_t* used[5] = {};
  int32_t* codes = nullptr;      // per-atom environment words
  int32_t size = 0;
  uint32_t scratchWord = 0;
  uint8_t scratchByte = 0;
  bool allocated = false;
  int32_t depth = 0;
  int32_t* nbrStart = nullptr;   // sparse form: n + 1 offsets into nbrAtom, nbrBond
  int32_t* nbrAtom = nullptr;
  S_BO** nbrBond = nullptr;
  int32_t nbrRoom = 0;           // entries nbrAtom and nbrBond have room for
  uint64_t shape = 0;
  // The content key the first count in ContentKeyPass keyPass saw (0: no
  // pass); kept when the state is built again.
  uint64_t keyPass = 0, passKey = 0;
  uint32_t codeOptions = 0;      // the option bits the codes were made with
  // The codes' bits taken together and the most neighbours of an atom, as
  // filled (the search's first screen).
  int32_t codesAll = 0;
  uint8_t degreeMost = 0;
  bool filled = false;           // tables and codes made for shape
  // Set by a caller that edits no atom or bond of the chemical while it
  // searches: a filled state is then taken as it is, without the shape
  // computed again before each search.
  bool pinned = false;
};
// Arrays for n atoms and the first level; 0 when they cannot be allocated
// (the state is then left unallocated).
int alloc_mt_data(mt_data_t* m, int n);
// Frees the arrays and levels of an allocated state (not the record).
void free_mt_data(mt_data_t* m);
// storeAtomMapping(0), then each atom's environment word into codes; all
// words 0 when options share a bit with 0x204000.
void makeveve(unsigned options, ChemicalData* c, int32_t* codes, int depth, bool full);
// The content key of a chemical: a hash of every field of its atoms and
// bonds that a search without the stereo check reads (not the search's
// scratch bits), its counts of rings, lists and components, its flags and
// the array addresses. Equal for a chemical that was not edited; an edited
// chemical (a changed bond, charge, hydrogen count, isotope, element ...)
// gets another.
uint64_t mt_shape(const ChemicalData* c);

#endif
