// Count pattern sets of chemical lists under a fingerprint definition: one
// count vector per listed chemical (CountChemFP_PS) or per selected atom
// (CountAtomChemFP_PS), for learning over fragment counts.
#ifndef VKB_CHEM_FINGERPRINTS_COUNTFPSET_H
#define VKB_CHEM_FINGERPRINTS_COUNTFPSET_H

#include "base/values/numvector.h"
#include "learn/data/vectorset.h"

class ChemicalData;
class S_FP_STAT;
template <class K, class V>
class KivMap;
typedef KivMap<GVector<uint16_t>, int> S_FP_UNKNOWN;

// The atom flag bit that selects the atoms of CountAtomChemFP_PS.
const uint32_t kFpSelectedAtom = 0x400;

class CountChemFP_PS : public CArrayPatternSet<NumVector<float> > {
public:
  GVector<S_FP_UNKNOWN>* maps = nullptr;  // the caller's, not owned

  explicit CountChemFP_PS(int n) : CArrayPatternSet<NumVector<float> >(n) {}
  ~CountChemFP_PS() override;

  // Pattern p counts the fragments of chems[indices[p]] (a missing
  // chemical: zeros); with maps, one map per chemical gains the fragments
  // that found no bit. Positions past the set's count are not taken; 1.
  int init(S_FP_STAT* def, const GVector<ChemicalData*>& chems, const GVector<int>& indices,
           GVector<S_FP_UNKNOWN>* maps);
};

class CountAtomChemFP_PS : public CArrayPatternSet<NumVector<float> > {
public:
  explicit CountAtomChemFP_PS(int n) : CArrayPatternSet<NumVector<float> >(n) {}
  ~CountAtomChemFP_PS() override;

  // The atoms with kFpSelectedAtom of the listed chemicals: the pattern count.
  static int countSelected(const GVector<ChemicalData*>& chems, const GVector<int>& indices);
  // One count vector of the chains from each selected atom, in list and
  // atom order; 1.
  int init(S_FP_STAT* def, const GVector<ChemicalData*>& chems, const GVector<int>& indices);
};

#endif
