// The Nof forms over chemical arrays about symmetry: with the word
// symmetry per chemical the atom count of its largest symmetric fragment,
// with superimpose the number of its symmetry mappings that lay its 3D
// coordinates onto themselves.
#include <cmath>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/shell/objsymmetry.h"  // countSymmerticalFragments, nofSelfSuper
#include "engine/functions/objects/fnresult.h"
#include "engine/shell/interp/messages.h"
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

namespace fnofsym_cpp {

// A chemical counts as flat when every atom lies within 0.001 of z = 0.
bool flat(const ChemicalData* c) {
  if (!c) return true;
  for (int i = 0; i < c->nAtoms(); i++)
    if (std::fabs(c->atom(i).z) > 0.001) return false;
  return true;
}

// "I(Xc)" and "I(Xc{hydrogen})" with superimpose: the whole array at once;
// the first chemical decides whether the array is three-dimensional.
int nofSelfSuperpositions(S_CMWD* w, long long* slot, bool hydrogens) {
  const S_VAPTAY* p = fnSlotPointer<const S_VAPTAY*>(slot[0]);
  const int n = p ? p->size : 0;
  if (n > 0 && flat(static_cast<const ChemicalData*>(p->pt[0])))
    return wrer("this function can be applied to 3D chemicals only. Hint: use Chemical( a_ topology )\n");
  S_VAIIAY* r = mkbfiiay(n);
  if (!r) return 0;
  std::vector<ChemicalData*> list(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) list[i] = static_cast<ChemicalData*>(p->pt[i]);
  std::vector<int> counts(static_cast<size_t>(n), 0);
  if (n > 0) nofSelfSuper(list.data(), n, counts.data(), hydrogens ? long(SYM_HYDROGENS) : 0);
  for (int i = 0; i < n; i++) r->pt[i] = counts[i];
  w->type = WD_IARRAYCONST;
  w->value = r;
  return 1;
}

}  // namespace fnofsym_cpp

int nofSelfSuperpositionsHeavy(S_CMWD* w, long long* slot) {
  return fnofsym_cpp::nofSelfSuperpositions(w, slot, false);
}
int nofSelfSuperpositionsAll(S_CMWD* w, long long* slot) {
  return fnofsym_cpp::nofSelfSuperpositions(w, slot, true);
}
