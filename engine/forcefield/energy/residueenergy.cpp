// The evaluation with residue energies (fugd1): the atom pass of the
// energy evaluation with the pass's residue-share kernels (fgatom1), which
// hand each pair's energy half to each atom's residue as they go, then the
// terms after the pass and the totals as fugd forms them.
#include "engine/forcefield/energy/residueenergy.h"


#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/pairterms.h"
#include "engine/maps/densityfit.h"  // fugdDensity
#include "engine/maps/xrayterm.h"   // fugdXray
#include "engine/objects/model/fixvars.h"  // S_RB
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM

namespace residueenergy {

void zeroResidues(S_OB* ob) {
  for (S_ML* m = ob->firstMol; m; m = m->next)
    for (S_RE* r = m->firstRes; r && r->ml == m; r = r->next) r->reey = 0;
}

}  // namespace residueenergy

void fugd1() {
  namespace re = residueenergy;
  S_OB* ob = sh->cuob;
  if (!ob) return;
  S_FGPASS p;
  fgsetup(&p);
  re::zeroResidues(ob);
  const bool tree = ob->type == 0 && sh->rbli && sh->rbob == ob;
  S_AT* first = obFirstAtom(ob);
  // The body sums start afresh as in fugd: the bonded terms add to them.
  fgclear(&p, first, tree);
  const double G = fugdGrid(0);
  fugdDensity();
  fugdXray();
  // The tree order of the variable table when it is this object's, else
  // the atom chain.
  if (p.vw || p.l14 || p.el || p.hb || p.mf || p.cn || p.ss || p.tz || p.ts) {
    if (tree) {
      for (S_AT* a = fgTreeHead(first); a; a = a->vk->orderNext) fgatom1(&p, a);
    } else {
      for (S_AT* a = first; a; a = a->next)
        if (a->vk) fgatom1(&p, a);
    }
  }
  double bs = 0, bb = 0, to = 0, af = 0;
  const double dp = fgafter(&p, &bs, &bb, &to, &af);
  fgfinish(&p, ob, G, dp, bs, bb, to, af);
}
