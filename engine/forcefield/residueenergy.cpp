// The evaluation with residue energies (fugd1): the atom pass of the
// energy evaluation run pair by pair, so that each pair's energy can be
// shared out between the residues of its two atoms, then the terms after
// the pass and the totals as fugd forms them.
//
// Every pair goes through the pass's own kernels (fgatom) with the atom's
// lists narrowed to that one partner: the sums grow exactly as in fugd, and
// the growth of one call is the pair's energy.
#include "engine/forcefield/residueenergy.h"

#include <cstring>

#include "engine/forcefield/energy.h"
#include "engine/forcefield/pairlists.h"  // sfliEmpty
#include "engine/forcefield/pairterms.h"
#include "engine/objects/fixvars.h"  // S_RB
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"  // obFirstAtom, isVirtual
#include "engine/shell/vkshell.h"
#include "engine/shell/vocabulary.h"  // S_TERM

namespace residueenergy {

inline bool on(int t) { return sh->terms[t].active != 0; }


// The pass's energy so far, weighted as the term table stores it.
double passEnergy(const S_FGPASS& p) {
  return p.vwWeight * p.V / 6 + p.F / 6 + p.ehb + p.eel + p.ecn + p.ess + p.etz + p.ets + p.emf;
}

void give(S_AT* a, double e) {
  if (a && a->re) a->re->reey += static_cast<float>(e);
}

// The growth of the pass's energy by one fgatom call on a.
double step(S_FGPASS* p, S_AT* a) {
  const double before = passEnergy(*p);
  fgatom(p, a);
  return passEnergy(*p) - before;
}

void share(S_AT* a, S_AT* b, double e) {
  if (e == 0) return;
  give(a, e / 2);
  give(b, e / 2);
}

// The lists of one atom, narrowed one partner at a time and put back.
struct Lists {
  void* vw;
  void* l14;
  void* hb;
  void* el;
  S_CNLI* cn;
};

void setLists(S_VK* v, const Lists& l) {
  v->vwList = l.vw;
  v->list14 = l.l14;
  v->hbList = l.hb;
  v->elList = l.el;
  v->cn = l.cn;
}

// Runs (first, last) pairs ending at a null first: each partner alone.
void runPairs(S_FGPASS* p, S_AT* a, void* list, void* Lists::*slot) {
  S_AT** li = static_cast<S_AT**>(list);
  if (!li || list == static_cast<void*>(sfliEmpty)) return;
  Lists one = {nullptr, nullptr, nullptr, nullptr, nullptr};
  S_AT* run[3] = {nullptr, nullptr, nullptr};
  one.*slot = run;
  for (; li[0]; li += 2)
    for (S_AT* b = li[0]; b; b = b == li[1] ? nullptr : b->next) {
      run[0] = run[1] = b;
      setLists(a->vk, one);
      share(a, b, step(p, a));
    }
}

// Null-terminated partner lists: each partner alone.
void listPairs(S_FGPASS* p, S_AT* a, void* list, void* Lists::*slot) {
  S_AT** li = static_cast<S_AT**>(list);
  if (!li) return;
  Lists one = {nullptr, nullptr, nullptr, nullptr, nullptr};
  S_AT* single[2] = {nullptr, nullptr};
  one.*slot = single;
  for (; *li; li++) {
    single[0] = *li;
    setLists(a->vk, one);
    share(a, *li, step(p, a));
  }
}

// Restraint entries up to the one without a partner: each entry alone.
void restraintPairs(S_FGPASS* p, S_AT* a, S_CNLI* cn) {
  if (!cn) return;
  S_CNLI single[2];
  std::memset(single, 0, sizeof single);
  Lists one = {nullptr, nullptr, nullptr, nullptr, single};
  for (const S_CNLI* e = cn; e->partner; e++) {
    single[0] = *e;
    setLists(a->vk, one);
    share(a, e->partner, step(p, a));
  }
}

// One atom of the pass: its tethers whole to its residue, then each pair.
void atomShares(S_FGPASS* p, S_AT* a) {
  S_VK* v = a->vk;
  const Lists all = {v->vwList, v->list14, v->hbList, v->elList, v->cn};
  setLists(v, Lists{nullptr, nullptr, nullptr, nullptr, nullptr});
  give(a, step(p, a));
  if (a->code && !isVirtual(a) && (a->selMask & 1u)) {
    // The tethers are counted: the pair calls run without them.
    const bool tz = p->tz, ts = p->ts;
    p->tz = p->ts = false;
    runPairs(p, a, all.vw, &Lists::vw);
    listPairs(p, a, all.l14, &Lists::l14);
    listPairs(p, a, all.hb, &Lists::hb);
    runPairs(p, a, all.el, &Lists::el);
    restraintPairs(p, a, all.cn);
    p->tz = tz, p->ts = ts;
  }
  setLists(v, all);
}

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
      for (S_AT* a = fgTreeHead(first); a; a = a->vk->orderNext) re::atomShares(&p, a);
    } else {
      for (S_AT* a = first; a; a = a->next)
        if (a->vk) re::atomShares(&p, a);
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
