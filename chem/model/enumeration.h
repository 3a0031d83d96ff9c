// Library enumeration (chem/model/enumeration.cpp): an R-group scaffold
// filled from one substituent list per R number, floating substituents
// drawn into a ring placed on its free positions, and the stepping of the
// combinations; what a run gives besides its products (index vectors, data
// items, a size limit, a batched SD stream, a filter, the progress line).
// The members (enumerate, findRegisomerRings,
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

class KivOut;
class KivVariantVector;

// The judge of a library's products (the shell's chemical expression
// evaluator stands behind it): before each combination the substituents
// it takes are bound, in ascending R order, to the names R1, R2 ...; then
// every product is accepted or dropped.
class EnumFilter {
public:
  virtual ~EnumFilter() {}
  virtual void clearRGroups() = 0;
  virtual void addRGroup(const Chemical& substituent) = 0;
  virtual bool accept(ChemicalData* product) = 0;
};

// Products kept in memory between two writes to a stream.
enum : int { kEnumBatch = 10000 };

// What a library run gives besides its product vector; every member may
// be absent.
struct EnumOutput {
  // Per product, the substituent index of every entry (R numbers with
  // substituents, ascending); regio-isomers: indexed by R number - 1.
  GVector<GVector<int>>* indexes = nullptr;
  // Per R-group list (entry n-1 for R number n) its property columns, one
  // value per substituent: the SD data items "R<n>" (one column) or
  // "R<n><m>" of each product.
  const GVector<GVector<KivVariantVector>>* columns = nullptr;
  // Products made at most, written ones included (0: the library size).
  uint64_t maxSize = 0;
  // SD records written every kEnumBatch products and at the end; the
  // product vector and the index vectors then end empty.
  KivOut* stream = nullptr;
  EnumFilter* filter = nullptr;
  // The progress line (rdots' form): the title with its step count, "."
  // with the step every 20 combinations (non-zero: interrupted, the
  // products so far are kept), "Done\n" with -1 at the end.
  int (*progress)(const char*, int) = nullptr;
  uint64_t written = 0;     // records written to the stream
  bool writeFailed = false;  // a write to the stream failed; the run stopped
};

// The library of query over the lists (entry n-1 for R number n; alias
// entry i = j: R number i+1 takes the substituent of R number j), appended
// to out. flags bit 0 paired stepping, bit 1 scaffold marks kept; layout
// gives each product new 2D coordinates and chirality. At most limit
// products held in memory (the library size and a message in msg, which
// may be null, when more would be, or when the page's time runs out). The
// query loses its floating-substituent bonds, gets a 2D depiction when it
// had none. output (may be null) adds index vectors, data items, a size
// limit, a stream, a filter and the progress line. The number of
// combinations whose substituents could all be attached.
int enumerateInternal(unsigned flags, ChemicalData* query, GVector<Chemical>& out,
                      const GVector<GVector<Chemical>>& lists, const NumVector<int>& alias,
                      bool layout, int limit = EnumLimitScope::limit(),
                      KivString* msg = nullptr, EnumOutput* output = nullptr);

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
