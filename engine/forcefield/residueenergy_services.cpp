// Least form of fugd1: the atom pass of the evaluation run once more per
// atom, the growth of the pass's sums at each atom given to its residue,
// then the full evaluation for the term table.
#include "engine/forcefield/residueenergy_services.h"

#include "engine/forcefield/energy.h"
#include "engine/forcefield/pairterms.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"  // obFirstAtom
#include "engine/shell/vkshell.h"

namespace residueenergy {

// The pass's energy so far, weighted as fugd stores it.
double passEnergy(const S_FGPASS& p) {
  return p.vwWeight * p.V / 6 + p.F / 6 + p.ehb + p.eel + p.ecn + p.ess + p.etz + p.ets + p.emf;
}

}  // namespace residueenergy

void fugd1() {
  S_OB* ob = sh->cuob;
  if (!ob) return;
  for (S_ML* m = ob->firstMol; m; m = m->next)
    for (S_RE* r = m->firstRes; r; r = r->next) r->reey = 0;
  S_FGPASS p;
  fgsetup(&p);
  if (p.vw || p.l14 || p.el || p.hb || p.mf || p.cn || p.ss || p.tz || p.ts) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!a->vk || !a->re) continue;
      const double before = residueenergy::passEnergy(p);
      fgatom(&p, a);
      a->re->reey += static_cast<float>(residueenergy::passEnergy(p) - before);
    }
  }
  // The full evaluation rewrites the gradients the extra pass left.
  fugd();
}
