// Library enumeration (chem/model/enumeration.cpp): an R-group scaffold
// filled from one substituent list per R number, floating substituents
// drawn into a ring placed on its free positions, and the stepping of the
// combinations. The members (enumerate, findRegisomerRings,
// enumerateRegisomers) are declared with ChemicalData.
#ifndef VKB_CHEM_MODEL_ENUMERATION_H
#define VKB_CHEM_MODEL_ENUMERATION_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivarray.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "chem/model/chemical.h"

class ChemicalData;

// One R number with substituents in a library: where it occurs and which
// substituent the current combination takes.
struct S_RGP_COMB {
  enum : int { kSlots = 20, kMaxOcc = 19 };
  // Slot 0: (R index, atom index) of the first occurrence and of the atoms
  // of aliased R numbers; slot k: the (k+1)-th occurrence.
  GVector<KivPair<short, short>> occ[kSlots];
  int32_t nOcc = 1;      // slots in use, at most kMaxOcc
  int32_t rIndex = 0;    // R number - 1
  int32_t maxIndex = 0;  // substituents of the R number - 1
  int32_t curIndex = 0;  // current choice, 0-based

  S_RGP_COMB() { occ[0].append(KivPair<short, short>(0, 0)); }
};

// Products one enumeration call (or one reaction application) builds at
// most; a larger library is refused with its size in the message.
enum : int { kMaxEnumProducts = 100000 };

// The bound the enumeration members and Reaction::apply use: kMaxEnumProducts,
// or for the life of a scope object a lower one (the fuzz harness's).
class EnumLimitScope {
public:
  explicit EnumLimitScope(int limit);
  ~EnumLimitScope();
  EnumLimitScope(const EnumLimitScope&) = delete;
  EnumLimitScope& operator=(const EnumLimitScope&) = delete;
  static int limit();

private:
  int saved_;
};

// n over k by the multiplicative formula, exact; UINT64_MAX when the value
// does not fit, 0 for k outside 0..n.
uint64_t binomial(int n, int k);
// a * b, held at UINT64_MAX.
uint64_t satMul(uint64_t a, uint64_t b);

// Odometer over the records, the first fastest; false when exhausted.
bool next_rgp_comb(Array<S_RGP_COMB>& combs);
// Paired stepping: every record takes the next index of the first; false
// when the first is at its end.
bool next_rgp_comb_simple(Array<S_RGP_COMB>& combs);
// The current choices: by position element i is entry i's, otherwise
// element rIndex is that entry's (zeros between).
GVector<int> cur_rgp_comb(const Array<S_RGP_COMB>& combs, bool byPosition);

// The library of query over the lists (entry n-1 for R number n; alias
// entry i = j: R number i+1 takes the substituent of R number j), appended
// to out. flags bit 0 paired stepping, bit 1 scaffold marks kept; layout
// gives each product new 2D coordinates and chirality. At most limit
// products (the library size and a message in msg, which may be null, when
// the library is larger, or when the page's time runs out). The query loses
// its floating-substituent bonds, gets a 2D depiction when it had none.
// The number of combinations that gave products.
int enumerateInternal(unsigned flags, ChemicalData* query, GVector<Chemical>& out,
                      const GVector<GVector<Chemical>>& lists, const NumVector<int>& alias,
                      bool layout, int limit = EnumLimitScope::limit(),
                      KivString* msg = nullptr);

// Regio-isomers over one ring: every free position (two neighbours, an
// implicit hydrogen), pair or triple of them with ascending atom indices
// given to attachGroups.
GVector<Chemical> enumerateRegisomersOneRing(ChemicalData* scaffold, int ring,
                                             const GVector<GVector<Chemical>>& groups,
                                             const NumVector<int>& rnums,
                                             const NumVector<int>& fixed,
                                             GVector<NumVector<int>>& combos);
// Each substituent of group i attached at positions[i] (at most three
// groups), every choice combined; combos gets each product's choices.
GVector<Chemical> attachGroups(ChemicalData* scaffold, const NumVector<int>& positions,
                               const GVector<GVector<Chemical>>& groups,
                               const NumVector<int>& rnums, const NumVector<int>& fixed,
                               GVector<NumVector<int>>& combos);

// Reaction application (chem/model/reactionapply.cpp): whether the match
// marked in t cuts through a ring, one end of a matched ring bond at an R
// atom being outside the match.
bool hasRingBreaks(ChemicalData* t);

#endif
