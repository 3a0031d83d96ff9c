// Small members of the chemical model that the shell's handles rest on:
// the cached unique SMILES, the display name, clearing atom marks by a
// required mask, the stored charges, and the SMILES of a handle.
#include <cstdint>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"

namespace chemmembers {

// Writer options of the two caches: unique with stereo, unique only.
enum : unsigned { kCacheStereo = 6, kCacheNoStereo = 2 };

}  // namespace chemmembers

const KivString& ChemicalData::usmiles(bool stereo) {
  KivString& cache = stereo ? storedText1 : storedText2;
  if (cache.isEmpty() && nAtoms() > 0)
    cache = smiles(stereo ? chemmembers::kCacheStereo : chemmembers::kCacheNoStereo, -1);
  return cache;
}

KivString ChemicalData::chemName() {
  if (name.isEmpty()) return formula(false, false);
  KivString s = name;
  s.replace('\n', ' ');
  return s;
}

void ChemicalData::clear_atms(unsigned mask, unsigned required) {
  for (int i = 0; i < nAtoms(); ++i) {
    S_KIV_AT& a = atom(i);
    if ((a.flags & required) == required) a.flags &= ~mask;
  }
}

std::vector<int16_t> ChemicalData::qfm() const {
  std::vector<int16_t> charges;
  charges.reserve(static_cast<size_t>(nAtoms()));
  for (int i = 0; i < nAtoms(); ++i) charges.push_back(atom(i).common.charge);
  return charges;
}

KivString Chemical::smiles(unsigned options) const { return d_ ? d_->smiles(options, -1) : KivString(); }
