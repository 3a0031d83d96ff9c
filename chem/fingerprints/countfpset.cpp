// CountChemFP_PS and CountAtomChemFP_PS: fragment count vectors of
// chemicals and of their selected atoms.
#include "chem/fingerprints/countfpset.h"

#include "base/values/kivmap.h"
#include "chem/fingerprints/defaultfps.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/model/chemdata.h"

namespace countfpset_cpp {

// Definitions come from stored forms: a length beyond this is no
// fingerprint and is not sized.
const int kMaxEntries = 1 << 20;

// Position p goes through indices; an index outside chems, negative ones included, gives null just
// as a null entry does, so callers need one test. p itself is unchecked and must be below
// indices.size().
ChemicalData* listed(const GVector<ChemicalData*>& chems, const GVector<int>& indices, int p) {
  int k = indices[p];
  return k >= 0 && k < chems.size() ? chems[k] : nullptr;
}

// An unusable length becomes 0 instead of an error; callers test the size of the result before
// filling it.
NumVector<float> zeros(int n) {
  if (n < 0 || n > kMaxEntries) n = 0;
  return NumVector<float>(n, 0.0f);
}

}  // namespace countfpset_cpp

CountChemFP_PS::~CountChemFP_PS() {}
CountAtomChemFP_PS::~CountAtomChemFP_PS() {}

int CountChemFP_PS::init(S_FP_STAT* def, const GVector<ChemicalData*>& chems, const GVector<int>& indices,
                         GVector<S_FP_UNKNOWN>* unknownMaps) {
  maps = unknownMaps;
  for (int p = 0; p < indices.size() && p < nofVectors; ++p) {
    ChemicalData* c = countfpset_cpp::listed(chems, indices, p);
    if (def->options & FP_PATH_COUNTS) {
      // Stored definitions of the model's path counts: collisions holds
      // the entry count, kind the atom map number.
      NumVector<float> v = countfpset_cpp::zeros(def->collisions);
      int n = v.size();
      // When this test fails, the pattern is still stored as zeros of the defined length.
      if (c && n > 0 && def->kind >= 1 && def->kind <= 7) {
        GVector<int> counts(n, 0);
        chemical_frag_fp(c, counts.refData(), def->minLen, def->maxLen, n, def->kind);
        float* w = v.refData();
        for (int k = 0; k < n; ++k) w[k] = static_cast<float>(counts[k]);
      }
      vectors.r(p) = v;
      continue;
    }
    NumVector<float> v = countfpset_cpp::zeros(def->nbits());
    // The map is appended before c is tested, so in this branch a missing chemical gets an empty
    // one too and maps stay in step with the list positions.
    if (maps) {
      maps->append(S_FP_UNKNOWN());
      def->unknownFragments = &maps->refLast();
    }
    if (c && v.size()) def->fp(c, v.refData(), nullptr, -1, 0, 0);
    // Cleared after each chemical so that def keeps no pointer into the caller's vector.
    def->unknownFragments = nullptr;
    vectors.r(p) = v;
  }
  return 1;
}

// Selects with the same tests as init, so the result is the set size that gives each selected atom
// a slot. A chemical listed twice counts twice.
int CountAtomChemFP_PS::countSelected(const GVector<ChemicalData*>& chems, const GVector<int>& indices) {
  int n = 0;
  for (int p = 0; p < indices.size(); ++p) {
    ChemicalData* c = countfpset_cpp::listed(chems, indices, p);
    if (!c) continue;
    for (int a = 0; a < c->nAtoms(); ++a)
      if (c->atom(a).flags & kFpSelectedAtom) ++n;
  }
  return n;
}

int CountAtomChemFP_PS::init(S_FP_STAT* def, const GVector<ChemicalData*>& chems, const GVector<int>& indices) {
  int q = 0;
  for (int p = 0; p < indices.size(); ++p) {
    ChemicalData* c = countfpset_cpp::listed(chems, indices, p);
    if (!c) continue;
    // q runs on across chemicals, while a full set ends the scan: with two slots and three
    // selected atoms, the third is dropped.
    for (int a = 0; a < c->nAtoms() && q < nofVectors; ++a) {
      if (!(c->atom(a).flags & kFpSelectedAtom)) continue;
      NumVector<float> v = countfpset_cpp::zeros(def->nbits());
      if (v.size()) def->fp(c, v.refData(), nullptr, a, 0, 0);
      vectors.r(q++) = v;
    }
  }
  return 1;
}
