// Index: the forms built so far, tried in the function's testing order;
// every other form answers "not supported" until its handler is built.
// Built: the symmetry mappings of a selected molecule.
#include <unordered_map>

#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/shell/objsymmetry.h"  // chemical_self_rmsd_init
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // fnFirstMol, slotBit
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/tempvals.h"  // mkbfptay
#include "engine/shell/interp/vkwords.h"
#include "tables/shell/pitem.h"  // PT_IVECTOR

namespace findex_cpp {

// Each atom of the molecule by its place in the molecule's atom chain.
std::unordered_map<const S_AT*, int> atomNumbers(const S_ML* ml) {
  std::unordered_map<const S_AT*, int> out;
  int n = 0;
  for (const S_RE* r = ml->firstRes; r; r = r->next)
    for (const S_AT* a = r->firstAtom; a && a->re == r; a = a->next) out[a] = n++;
  return out;
}

// "N(a{enumerate})", "N(a{enumerate}{hydrogen})": per symmetry mapping of
// the first molecule with a selected atom one vector holding, for each
// atom of the chemical made from its selected atoms, the molecule's atom
// number (from 1) that the mapping puts there.
int symmetryMappings(S_CMWD* w, const S_VASLAT* selection, bool hydrogen) {
  const int slot = fnSlotOf(selection);
  S_ML* ml = fnFirstMol(slot);
  if (!ml) return wrer("Empty selection\n");
  SelfRmsdData* r = chemical_self_rmsd_init(slotBit(slot), ml, hydrogen ? SYM_NOSORT : SYM_NOSORT | SYM_HYDROGENS);
  const int m = r->chemical.isNull() ? 0 : r->chemical->nAtoms();
  const int k = m > 0 ? r->mappingCount : 0;
  S_VAPTAY* p = mkbfptay(k, PT_IVECTOR);
  if (!p) {
    chemical_self_rmsd_free(r);
    return wrer("[4095] unable to allocate ivectors\n");
  }
  const std::unordered_map<const S_AT*, int> number = atomNumbers(ml);
  for (int j = 0; j < k; j++) {
    NumVector<int>* v = new NumVector<int>();
    for (int a = 0; a < m; a++) {
      const int c = r->mappings[size_t(j) * m + a];
      const int at = c >= 0 && c < int(r->atomIndex.size()) ? r->atomIndex[c] : -1;
      const auto it = at >= 0 && at < int(r->atoms.size()) ? number.find(r->atoms[at]) : number.end();
      v->append(it == number.end() ? 0 : it->second + 1);
    }
    p->pt[j] = v;
  }
  chemical_self_rmsd_free(r);
  w->type = WD_PARRAYCONST;
  w->code = p->itemKind;
  w->value = p;
  return 1;
}

}  // namespace findex_cpp

int f_iNDEX(S_CMWD* w) {
  using namespace findex_cpp;
  long long s[12];
  if (tryLineInto({"N(a{enumerate})", -1, nullptr}, s))
    return symmetryMappings(w, fnSlotPointer<const S_VASLAT*>(s[0]), false);
  if (tryLineInto({"N(a{enumerate}{hydrogen})", -1, nullptr}, s))
    return symmetryMappings(w, fnSlotPointer<const S_VASLAT*>(s[0]), true);
  return notSupported();
}
