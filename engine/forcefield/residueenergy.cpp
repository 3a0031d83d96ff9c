// The evaluation with residue energies (fugd1): the atom pass of the
// energy evaluation with the pass's residue-share kernels (fgatom1), which
// hand each pair's energy half to each atom's residue as they go, then the
// terms after the pass and the totals as fugd forms them.
#include "engine/forcefield/residueenergy.h"

#include <cstring>

#include "engine/forcefield/energy.h"
#include "engine/forcefield/pairlists.h"  // sfliEmpty
#include "engine/forcefield/pairterms.h"
#include "engine/objects/fixvars.h"  // S_RB
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"  // obFirstAtom
#include "engine/shell/vkshell.h"
#include "engine/shell/vocabulary.h"  // S_TERM

namespace residueenergy {

inline bool on(int t) { return sh->terms[t].active != 0; }

// Generalized Born keeps dE/dR of an atom in the float in front of its
// electrostatic list; the shared empty list has none.
void zeroBornAccumulators(S_AT* first) {
  for (S_AT* a = first; a; a = a->next) {
    if (!a->vk || !a->vk->elList || a->vk->elList == static_cast<void*>(sfliEmpty)) continue;
    static_cast<float*>(a->vk->elList)[-1] = 0;
  }
}

void zeroResidues(S_OB* ob) {
  for (S_ML* m = ob->firstMol; m; m = m->next)
    for (S_RE* r = m->firstRes; r && r->ml == m; r = r->next) r->reey = 0;
}

}  // namespace residueenergy

void fugd1() {
  namespace re = residueenergy;
  S_OB* ob = sh->cuob;
  if (!ob) return;
  S_TERM* t = sh->terms;
  S_FGPASS p;
  fgsetup(&p);
  re::zeroResidues(ob);
  const bool tree = ob->type == 0 && sh->rbli && sh->rbob == ob;
  // The body sums start afresh as in fugd: the bonded terms add to them.
  for (int k = 0; tree && k < sh->nrb && sh->rbli[k].first; k++) {
    S_RB& b = sh->rbli[k];
    std::memset(b.trq, 0, sizeof b.trq);
    std::memset(b.grd, 0, sizeof b.grd);
    std::memset(b.place, 0, sizeof b.place);
  }
  S_AT* first = obFirstAtom(ob);
  for (S_AT* a = first; a; a = a->next)
    if (a->vk) std::memset(a->vk->grad, 0, sizeof a->vk->grad);
  if (p.elm == FG_BORN) re::zeroBornAccumulators(first);
  t[TM_XR].val = 0;
  t[TM_DC].val = 0;
  const double G = fugdGrid(0);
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
  double dp = 0;
  if (p.elm == FG_BORN && p.el) p.eel += opelBorn(p.mask);
  if (re::on(TM_DP)) dp = opxrdp();
  fglptz(&p);
  fgbsat(&p);
  double bs = 0, bb = 0, to = 0, af = 0, rs = 0;
  if (p.ff == FG_MMFF || re::on(TM_BS)) opMMFFbonded(&bs, &bb, &to, &af);
  if (p.ff != FG_MMFF) optoblafbs(p.mask, &to, &bs, &bb, &af);
  if (re::on(TM_RS)) rs = opvars(p.mask);
  if (ob->eqGroups) to += opdeva();
  fgtotals(&p, G, dp, bs, bb, to, af, rs);
}
