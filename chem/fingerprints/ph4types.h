// Pharmacophore point types: the pseudo-element codes of point atoms, the
// type record Ph4TypeDesc with its default table of eleven rows, the atom
// tests (predicates) that decide which atoms form a point of a type, and the
// atom classes of the fingerprint property maps. The SMARTS reading turns
// point atom texts ("[Qn]") into the types' SMARTS through the same table.
// The atom rules S_KIV_AT::hba, hydrofob and radius and the ChemicalData
// lookups defaultPh4Types, smarts2Ph4Name and name2Ph4Smarts are defined
// in ph4types.cpp.
#ifndef VKB_CHEM_FINGERPRINTS_PH4TYPES_H
#define VKB_CHEM_FINGERPRINTS_PH4TYPES_H

#include <cstdint>

#include "base/values/kivstring.h"

struct S_KIV_AT;

// Element codes of point atoms (rows 150 to 157 of the element table).
enum : int {
  EL_PH4_ACCEPTOR = 150,     // "Qa"
  EL_PH4_DONOR = 151,        // "Qd"
  EL_PH4_AROMATIC = 152,     // "Qm", a ring centre
  EL_PH4_HYDROPHOBIC = 153,  // "Qh"
  EL_PH4_POSITIVE = 154,     // "Qp"
  EL_PH4_NEGATIVE = 155,     // "Qn"
  EL_PH4_EXVOLUME = 156,     // "Qx", an excluded-volume sphere of a query
  EL_PH4_DIRECTION = 157,    // "Qv", the end of the direction of its point
};

// A point atom's radius field holds hundredths of an angstrom; 0 stands
// for this radius.
constexpr float kPh4DefaultRadius = 0.5f;

inline bool isPh4Element(int element) {
  return element >= EL_PH4_ACCEPTOR && element <= EL_PH4_DIRECTION;
}

// An atom test of a type: on success it ORs mask into the flag word of the
// atom and of the further atoms of its group; on failure nothing changes.
typedef bool (*Ph4Predicate)(S_KIV_AT* atom, uint32_t mask);

// One point type.
struct Ph4TypeDesc {
  KivString name;             // "Negative"
  KivString smarts;           // the atoms or group that form the point
  KivString code;             // the point atom text, "[Qn]"
  KivString description;      // "Negatively charged"
  uint8_t isGroup = 0;        // connected atoms of the type merge into one point
  uint8_t isExclusive = 0;    // atoms taken are not offered to later types
  int32_t element = 0;        // code of the type's point atoms
  KivString color;            // "#rrggbb"
  float weight = 1;           // carried, not read here
  uint8_t hasDirection = 0;   // points may carry a direction atom
  Ph4Predicate predicate = nullptr;  // null: found by substructure search of smarts
};

// A row of the default table: the same values as plain data, in the
// order of the table.
struct S_PH4_TYPE_ROW {
  const char* name;
  const char* smarts;
  const char* code;
  const char* description;
  int32_t element;
  uint8_t isGroup;
  uint8_t isExclusive;
  const char* color;
  float weight;
  uint8_t hasDirection;
  Ph4Predicate predicate;
};

// The eleven default types, ended by a row whose name is null.
extern const S_PH4_TYPE_ROW DefaultPh4Types[];

// ---- predicates ----
// An atom of the given element with the required number of terminal
// oxygens (2 for carbon and sulphur, 3 for phosphorus, no count for other
// elements); marks the atom and its terminal oxygens.
bool ph4_isNeg(int element, S_KIV_AT* atom, uint32_t mask);
bool ph4_isNeg_C(S_KIV_AT* atom, uint32_t mask);
// The names of these two are crossed on purpose, as the table names them:
// ph4_isNeg_S tests phosphorus (the phosphorus row), ph4_isNeg_P sulphur.
bool ph4_isNeg_S(S_KIV_AT* atom, uint32_t mask);
bool ph4_isNeg_P(S_KIV_AT* atom, uint32_t mask);
// A nitrogen with only single bonds and no sp2 neighbour (primary,
// secondary, tertiary and quaternary amines alike).
bool ph4_isPos(S_KIV_AT* atom, uint32_t mask);
// A terminal nitrogen of an amidine carbon with exactly two terminal
// nitrogens; marks the carbon and both nitrogens.
bool ph4_isPosAmidine(S_KIV_AT* atom, uint32_t mask);
bool ph4_isHBA(S_KIV_AT* atom, uint32_t mask);
bool ph4_isHBD(S_KIV_AT* atom, uint32_t mask);
bool ph4_isHydrophobic(S_KIV_AT* atom, uint32_t mask);
bool ph4_false(S_KIV_AT* atom, uint32_t mask);

// ---- atom classes of the property maps ----
// 1 for an acceptor, else 0.
unsigned short prop_hba(const S_KIV_AT* atom);
// 1 for an acceptor that is not negative and carries hydrogens, else 0.
unsigned short prop_hbda(const S_KIV_AT* atom);
// The pharmacophore class: 1 donor and acceptor, 2 acceptor, 3 donor,
// 4 aromatic, 5 hydrophobic, 0 none (the first that applies).
unsigned short prop_ph4(const S_KIV_AT* atom);
// 0 for every atom.
int check_pat_mask(const S_KIV_AT* atom);

#endif
