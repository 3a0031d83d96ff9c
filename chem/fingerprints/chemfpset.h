// Fingerprint pattern sets of chemical lists: ChemFP_PS holds the default
// fingerprint of each chemical and measures a smoothed Tanimoto distance
// (addend 5), with an optional cache of bit counts that makes whole rows of
// dissimilarities cheap; clustering and similarity searches read the rows.
#ifndef VKB_CHEM_FINGERPRINTS_CHEMFPSET_H
#define VKB_CHEM_FINGERPRINTS_CHEMFPSET_H

#include "base/values/gvector.h"
#include "base/values/kivbitset.h"
#include "learn/data/vectorset.h"

class ChemicalData;

// Progress: a text and an integer; a non-zero answer asks to stop.
typedef int (*ChemFpProgress)(const char* text, int n);

class ChemFP_PS : public CArrayPatternSet<KivBitSet> {
public:
  GVector<int> bitCounts;    // set bits per pattern; null while acceleration is off
  unsigned char fpKind = 0;  // 0 path fingerprint, 1 pharmacophore triplets
  unsigned char ready = 0;   // 1 once init has finished

  // n empty patterns of the given default fingerprint kind.
  ChemFP_PS(int n, int kind) : CArrayPatternSet<KivBitSet>(n), fpKind(static_cast<unsigned char>(kind)) {}
  ~ChemFP_PS() override;

  // The fingerprint of every chemical of chems (null: none) as pattern i;
  // 1, or 0 when progress asks to stop. The count of patterns is fixed at
  // creation: chemicals past it are not taken, patterns past the list stay.
  int init(const GVector<ChemicalData*>* chems, ChemFpProgress progress);
  // A copy of the chemical's default fingerprint of kind, made afresh into
  // its cache; 1536 clear bits for a missing chemical.
  static KivBitSet makeStandardFP(ChemicalData* c, int kind);

  double diss(int i, int j) const override;
  void fillDissRow(int i, double* row, int first, int n) const override;
  void fillDissRow(int i, float* row, int first, int n) const override;
  // Builds (on) or drops (off) bitCounts.
  void accelerateDiss(bool on) override;

  // Whether the cache holds one entry per pattern, so it may be read.
  bool cacheFits() const { return !bitCounts.isNull() && bitCounts.size() == nofVectors; }
};

// The row of ChemFP_PS::fillDissRow in the row's type.
template <class R>
void FpTanimotoRow(const ChemFP_PS& set, int i, R* row, int first, int n);

#endif
