// Atom ranks of a chemical (chem/model/cipranks.cpp): the rank record S_PRI
// of the refinement engine, the neighbour template S_CHI_NEI_TEMPL of a
// stereocentre, the neighbour list sorted by rank and the comparison
// functions of the rank sorts, and the stable sort of short ranges they
// use. The ranks themselves live in each atom's cipRank;
// ChemicalData::assignCIP fills them.
#ifndef VKB_CHEM_MODEL_CIPRANKS_H
#define VKB_CHEM_MODEL_CIPRANKS_H

#include <algorithm>
#include <cstdint>
#include <utility>

#include "chem/model/chemdata.h"

// Codes a rank record holds at most.
enum : int { CIP_MAX_CODES = 50, CIP_MAX_NEIGHBOURS = 10 };

// Flag bits of the rank engine (other bits are the callers' own).
enum : unsigned {
  CIP_CANONICAL = 0x2,       // neighbour count, bond types, H counted, ties broken
  CIP_STEREO_LABEL = 0x4,    // with CIP_CANONICAL: the R/S label as a code
  CIP_ELEMENT_BLIND = 0x8,
  CIP_PLAIN_RANKS = 0x20,    // one rank per neighbour, bond types ignored
  CIP_COUNT_H = 0x200,
  CIP_AROMATIC_HALF = 0x800, // an aromatic neighbour gives rank / 2 and rank
  CIP_SMILES_CHIRALITY = 0x2000,
  CIP_RGROUPS_ALIKE = 0x8000,
  CIP_BOND_TYPES = 0x10000,
  CIP_H_NUMBERS = 0x80000,
};

// Neighbour codes carrying a bond type hold it above this many bits of
// rank. Ranks reach ten times the atom count, and atom indices are 16 bits,
// so ranks stay below 2^20 and type and rank never overlap.
enum : int { CIP_BOND_TYPE_SHIFT = 20 };

// The rank record of one atom. Whoever allocates records sets nCodes,
// group, equivClass and key to 0.
template <class T>
struct S_PRI {
  int32_t nCodes = 0;
  int32_t group = 0;       // records of different groups never share a class
  int32_t equivClass = 0;  // 1-based class of equivalent atoms, 0 alone
  int32_t key = 0;         // orders equal records, separates no class
  int32_t codes[CIP_MAX_CODES];
  T* atom = nullptr;       // not owned

  // Appends a code while room remains.
  void push(int32_t c) {
    if (nCodes < CIP_MAX_CODES) codes[nCodes++] = c;
  }
  // The record order: group, then codes position by position (a prefix
  // first, an empty record before any other), then key. -1, 0 or 1.
  static int cmp_cip(const void* a, const void* b);
  // Equal as a class: equal group, nCodes and codes (key not compared).
  static bool sameClass(const S_PRI& a, const S_PRI& b);
  // Stable sort of count records by cmp_cip.
  static void sort(int count, S_PRI* recs);
  // Renumbers sorted records by runs: the r-th run gets rank r * step as its
  // only code and its atoms' cipRank. With tieBreak, runs of one are
  // renumbered until the first run of two or more, whose first record is
  // lowered by one; the walk stops there.
  static void reassign_priorities(int count, S_PRI* recs, bool tieBreak, int step);
  // The refinement of sorted, numbered records (flags of ChemicalData::assignCIP).
  static void assignCIP(int count, unsigned flags, S_PRI* recs, unsigned mask);
  // The vector from one atom to another in double precision.
  static void mkvector(const T* from, const T* to, double v[3]) {
    v[0] = double(to->x) - double(from->x);
    v[1] = double(to->y) - double(from->y);
    v[2] = double(to->z) - double(from->z);
  }
};

// One neighbour of a stereocentre.
template <class T>
struct S_CHI_NEI_TEMPL {
  T* atom = nullptr;
  int32_t wedge = 0;     // 1 wedge, 6 hash starting at the centre, else 0
  int16_t ringBond = 0;  // 1 for a ring bond
  int32_t scratch = 0;   // the callers' own
};

typedef S_PRI<S_KIV_AT> S_PRI_AT;
typedef S_CHI_NEI_TEMPL<S_KIV_AT> S_CHI_NEI;

// The neighbour codes that S_PRI::assignCIP gives atom a under flags
// (without CIP_CANONICAL, no mask), in neighbour order, unsorted: the rank
// of a neighbour inside the block of n atoms at base is rank[its index],
// of any other its cipRank. At most room codes; the number written.
int cipNeighbourCodes(const S_KIV_AT& a, unsigned flags, const S_KIV_AT* base, int n, const int32_t* rank,
                      int32_t* out, int room);

// The judge of the leaves of assignCIPSearch. At each call the atoms'
// cipRank hold one complete canonical order (10, 20, 30, ...).
class CipLeafTest {
public:
  virtual ~CipLeafTest() {}
  // Negative when this order is better than the one kept, 0 when equal.
  virtual int compare() = 0;
  // Keeps this order as the best so far (also called for the first leaf).
  virtual void keep() = 0;
  // Leaves after which the search stops with the best so far.
  virtual long maxLeaves() const { return 1L << 16; }
};

// Canonical ranks (flags as for ChemicalData::assignCIP with 0x2) whose
// ties are broken by trying each member of the first tied class, keeping
// the order the test finds least: the result does not depend on the atom
// order. Ends with the best order in cipRank; the number of leaves tried.
long assignCIPSearch(ChemicalData& c, unsigned flags, CipLeafTest& test);

// Fills out (room for CIP_MAX_NEIGHBOURS) with the neighbours of a that
// share a bit with mask (every one for 0), sorted highest cipRank first,
// equal ranks in neighbour-list order; the number written.
int mk_nei_list(S_KIV_AT* a, S_CHI_NEI* out, unsigned mask);

// Comparisons for the sorts of the rank users, each over two pointers to
// the sorted elements: int32 larger first; templates by cipRank highest
// first; templates by the neighbour's seq ascending; atom pointers by
// R-group number ascending.
int cmp_pri_int(const void* a, const void* b);
int cmp_nei_CIP(const void* a, const void* b);
int cmp_nei_tmp(const void* a, const void* b);
int cmp_at_rnum(const void* a, const void* b);

// A stable sort: insertion in place for short ranges (neighbour lists,
// the members of a class), which std::stable_sort would give a heap
// buffer each; std::stable_sort above 16 elements.
template <class T, class Less>
void stableSortSmall(T* first, T* last, Less less) {
  if (last - first < 2) return;  // also an empty vector's null data
  if (last - first > 16) {
    std::stable_sort(first, last, less);
    return;
  }
  for (T* i = first + 1; i < last; ++i) {
    if (!less(*i, *(i - 1))) continue;
    T v = std::move(*i);
    T* j = i;
    do {
      *j = std::move(*(j - 1));
      --j;
    } while (j > first && less(v, *(j - 1)));
    *j = std::move(v);
  }
}

// ---- stereo geometry (chem/model/chirality.cpp) ----

// ((p1 - p0) x (p2 - p0)) . (p3 - p0) over the atoms of four templates:
// with neighbours highest rank first, negative is S and positive R.
double signed_volume(const S_CHI_NEI* t);
void vec_product(const double* a, const double* b, double* out);
// The neighbour of n rank-sorted templates that should carry a wedge:
// from the lowest rank up, a terminal non-ring atom that is no attachment
// point, a terminal non-ring atom, a non-ring bond, an atom that is no
// centre itself; else the last.
S_KIV_AT* find_up_atom(int n, S_CHI_NEI* t);

#endif
