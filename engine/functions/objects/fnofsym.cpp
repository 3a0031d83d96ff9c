// The Nof form over chemical arrays with the word symmetry: per chemical
// the atom count of its largest symmetric fragment.
#include <vector>

#include "chem/shell/objsymmetry.h"  // countSymmerticalFragments
#include "engine/functions/objects/fnresult.h"
#include "engine/shell/interp/tempvals.h"  // mkbfiiay
#include "engine/shell/interp/vkwords.h"   // WD_IARRAYCONST
#include "engine/shell/vars/vkvars.h"

// "I(X{symmetry})" (any multiplicity) and "I(Xi{symmetry})": the chemical
// array in slot 0, the multiplicity in slot 1 when withMultiplicity.
int nofSymmetricFragments(S_CMWD* w, long long* slot, bool withMultiplicity) {
  const S_VAPTAY* p = fnSlotPointer<const S_VAPTAY*>(slot[0]);
  const int k = withMultiplicity ? static_cast<int>(slot[1]) : -1;
  const int n = p ? p->size : 0;
  S_VAIIAY* r = mkbfiiay(n);
  if (!r) return 0;
  for (int i = 0; i < n; i++) r->pt[i] = countSymmerticalFragments(static_cast<ChemicalData*>(p->pt[i]), 0, k);
  w->type = WD_IARRAYCONST;
  w->value = r;
  return 1;
}

int nofSymmetricFragmentsAny(S_CMWD* w, long long* slot) { return nofSymmetricFragments(w, slot, false); }
int nofSymmetricFragmentsOf(S_CMWD* w, long long* slot) { return nofSymmetricFragments(w, slot, true); }
