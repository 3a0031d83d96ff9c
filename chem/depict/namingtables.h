// The vocabulary of the systematic name generator: the characteristic-group
// table `groups` (recognition, seniority, prefix and suffix forms), the
// retained-name table `retains`, the heteroatom replacement order, the stems
// of alkanes, multipliers and heterocycles, the per-molecule globals the name
// driver sets, the branch record S_UPAC_BR, and the small helpers that build
// stems, order branch names and name carbonic dihalides.
//
// The tables are process-wide and carry per-molecule state (each row's
// `state`, `structtype`, `ig_min`, `ig_max`) and lazily compiled SMARTS
// caches: one naming runs at a time and none may start from inside a
// recogniser.
#ifndef VKB_CHEM_DEPICT_NAMINGTABLES_H
#define VKB_CHEM_DEPICT_NAMINGTABLES_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivarray.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "chem/model/chemical.h"

struct S_KIV_AT;

// A group recogniser. Rows of kinds 1 and 2 read the role mask (1 the
// group's carbon, 2 its doubly bonded atom, 4 its singly bonded atom, 0 any);
// every other row's recogniser ignores it, so callers may pass 0.
typedef bool (*UpacAtomTest)(S_KIV_AT* atom, int role);
// A skeleton recogniser over a whole molecule's or a chain's atoms.
typedef bool (*UpacSkeletonTest)(Array<S_KIV_AT*>& atoms);

// One row of `groups`.
struct S_UPAC_GROUP {
  KivString smarts;           // alternatives separated by "."
  KivString chainSmarts;      // kinds 1 and 2: anchored at the group's carbon
  int32_t kind;               // 1, 2, 3, 6-10, 100, 101, 103; 0 the end row
  int32_t seniority;          // 1..51 for possible principal groups, else 0
  const char* prefix;
  const char* suffix;
  const char* carboSuffix;
  const char* benzeneName;
  UpacAtomTest recognise;     // null: matched by SMARTS only
  int32_t enabled;
  int32_t state;              // 0 off, 1 on, 2 on and found in the molecule
  GVector<Chemical> smartsCache;
  GVector<Chemical> chainSmartsCache;
};

// One row of `retains`.
struct S_UPAC_RETAIN {
  KivString smarts;           // whole molecule; empty when the recogniser decides
  int32_t kind;               // 2, 3 whole molecule; 10 carbonic dihalide;
                              // 100 parent chain; 1001 substituent; 0 end
  const char* name;
  UpacSkeletonTest recognise;
  int32_t enabled;
  GVector<Chemical> queryCache;
};

// The 94 group rows and the end row (kind 0); the 94 retained rows and the
// end row. Their counts without the end rows.
extern S_UPAC_GROUP groups[];
extern S_UPAC_RETAIN retains[];
enum : int { kUpacGroupRows = 94, kUpacRetainRows = 94 };

// Element tables ended by 0: the replacement order of heteroatoms (O, S,
// Se, Te, N, P, As, Sb, Bi, Si, Ge, Sn, Pb, B, Hg) and their standard
// valences; element number to 1-based heteroatom index (120 entries, filled
// by initialization).
extern const int Heterocycle_atoms_list[];
extern const int Heterocycle_atoms_valency[];
enum : int { kHeteroIndexSize = 120 };
extern int Heterocycle_atoms_cklist[kHeteroIndexSize];

// Stem tables ended by a null entry (Digit_prefix and Hundred hold exactly
// ten entries, index 0 to 9).
extern const char* const Alkanes_prefix[];
extern const char* const Multi_prefix[];
extern const char* const Digit_prefix[];
extern const char* const Hundred[];
extern const char* const Heterocycles_prefix[];
extern const char* const Heterocycles_suffix[];
extern const char* const Oxo_cnbr_prefix[];

// Per-molecule globals set by the name driver: the seniority of the
// principal group (0 none), and the first and last group rows (0-based)
// found in the molecule (0 and -1 when none).
extern int structtype;
extern int ig_min;
extern int ig_max;

// A branch on a chain, as the chain namer records it.
struct S_UPAC_BR {
  int32_t pos = 0;            // chain position
  KivString name;
  uint8_t enclose = 0;        // written in parentheses
  int32_t orderKey = 0;       // -1 sorts before everything
  int32_t kind = 0;
};

// Fills Heterocycle_atoms_cklist and copies each group row's `enabled` into
// its `state`; called at the start of every naming.
void initialization();

// Standard valence of the atom (of atoms[i]) by its heteroatom index; -1
// when the element is not listed (or i is out of range).
int ha_valency(S_KIV_AT* atom);
int ha_valency(Array<S_KIV_AT*>& atoms, int i);
// The heteroatom index (1-based position in Heterocycle_atoms_list) of an
// element number; 0 for any other element.
int heteroIndex(int element);

// The alkane stem of n carbons ("meth" ... "hect"); null below 1 or above 100.
KivString get_alkanes_prefix(int n);
// The multiplying prefix of n: null below 1, "" for 1, "di", "tri",
// "tetra", then the alkane stem plus "a".
KivString get_multi_prefix(int n);
// a, e, i, j, o, u, y (lower case only).
bool isVowel(char c);
// Entries of a null-ended name table.
int countNames(const char* const* table);

// Alphanumerical order of branch names over their lower-case letters only.
int br_name_cmp(const KivString& a, const KivString& b);
// qsort order of two S_UPAC_BR: orderKey -1 first, then names, positions,
// order keys.
int cmp_br(const void* a, const void* b);
int cmp(const S_UPAC_BR& x, const S_UPAC_BR& y, bool);
// Element-wise strcmp of two name lists; the shorter list is the smaller.
int star_cmp(const KivStringVector& a, const KivStringVector& b);
// The names of the branches at pos, sorted when two or more; null vector
// when none.
KivStringVector get_brna_onpos(Array<S_UPAC_BR>& branches, int pos);

// "carbonic dichloride", "carbonothioic bromide fluoride", ... for a
// one-atom array holding the carbon; "" otherwise.
KivString getCarbonicHalogeneName(Array<S_KIV_AT*>& atoms);

#endif
