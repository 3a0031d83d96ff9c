// Closing a loop copied from the loop database onto its anchors: C-in and
// the alpha carbon and carbonyl carbon of the loop's last residue are
// tethered where they belong and, every term switched off, the tether
// energy (with the torsion energy that loop tethers bring along) is
// minimised over the loop's torsions (refineLoop).
#include "engine/objects/build/looprefine.h"

#include <cstring>

#include "engine/forcefield/energy/energy.h"     // TM_TZ
#include "engine/forcefield/energy/minimize.h"   // vekminimize
#include "engine/forcefield/energy/termstack.h"  // pushTerms, popTerms
#include "engine/objects/build/ictree.h"        // vkge
#include "engine/objects/build/loopclose.h"     // vkcoatl, StickLoop
#include "engine/objects/model/objgeom.h"       // placementFromPositions
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"      // obFirstAtom
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM

namespace looprefine {

S_AT* up(const S_AT* a) { return a && a->vk ? a->vk->parent : nullptr; }

bool isOrigin(const S_AT* a) {
  return sh->originAtoms && a >= sh->originAtoms && a < sh->originAtoms + VK_ORIGIN_ATOMS;
}

S_AT* outO(S_AT* cout) { return cout->next && !std::strcmp(cout->next->name, "o") ? cout->next : nullptr; }

// The last atom whose torsion moves the loop's end: the torsion master of
// O-out (it turns O-out and the next residue's N together), or C-out.
S_AT* loopTop(S_AT* cout) {
  S_AT* oout = outO(cout);
  if (!oout || !oout->vk) return cout;
  S_AT* m = oout->vk->tKind == 0 && oout->vk->phaseBase ? oout->vk->phaseBase : oout;
  return m->vk && up(m) == cout ? m : cout;
}

// The variable masks of the current object pushed with every variable
// fixed, and popped.
void pushFixed() {
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->vk) a->vk->tMask <<= 1, a->vk->aMask <<= 1, a->vk->bMask <<= 1;
}
void popMasks() {
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->vk) a->vk->tMask >>= 1, a->vk->aMask >>= 1, a->vk->bMask >>= 1;
}

// Frees the torsions from top up the tree to C-in. Proline's ring-bound
// phi stays fixed, and so do the planar peptide bonds the scan gave the
// loop: the loop tethers bring the torsion term of the free torsions in,
// and the minimiser's first steps can carry an omega over its barrier
// into the cis well.
void freeLoopTorsions(S_AT* top, S_AT* cin) {
  for (S_AT* a = top; a && !isOrigin(a); a = up(a)) {
    if (std::strcmp(a->vk->tName, "phip") != 0 && std::strncmp(a->vk->tName, "omg", 3) != 0) a->vk->tMask |= 1u;
    if (a == cin) break;
  }
}

// Where the walks over the object start: three bond steps above C-in, or
// as far as the object reaches.
S_AT* walkStart(S_AT* cin) {
  S_AT* s = cin;
  for (int i = 0; i < 3 && up(s) && !isOrigin(up(s)); i++) s = up(s);
  return s;
}

// Whether one of a's three tree ancestors is c.
bool hangsFrom(const S_AT* a, const S_AT* c) {
  const S_AT* p = up(a);
  return p == c || up(p) == c || (up(p) && up(up(p)) == c);
}

// The atoms after C-out whose internal coordinates refer to it (O-out, the
// next residue's N and the atoms on that N and its alpha carbon) measured
// from their positions; torsion masters before the phase angles that add
// to them.
void measureHanging(S_AT* cout) {
  const S_RE* next = cout->re ? cout->re->next : nullptr;
  for (int phase = 0; phase < 2; phase++)
    for (S_AT* a = cout->next; a && (a->re == cout->re || (next && a->re == next)); a = a->next)
      if (a->vk && (a->vk->tKind == 0) == (phase == 1) && hangsFrom(a, cout)) placementFromPositions(a);
}

void place(S_AT* a, const double* p) { a->x = p[0], a->y = p[1], a->z = p[2]; }

// The minimisation itself, with the object's walks limited to the loop:
// the settings, switches, first atom and tree link it changes are given
// back before it returns.
void minimiseTethers(S_AT* cin, S_AT* top) {
  S_RE* first = sh->cuob->firstMol->firstRes;
  S_AT* firstAtom = first->firstAtom;
  S_AT* after = top->vk->orderNext;
  first->firstAtom = walkStart(cin);
  top->vk->orderNext = nullptr;
  const long long calls = settingInteger("mncalls", 100);
  const double tolGrad = settingReal("tolGrad", 0.05);
  if (calls < 1000) setSettingInteger("mncalls", 1000);
  setSettingReal("tolGrad", 0.001);
  pushTerms(sh->terms);
  for (int k = 0; k < TERMS_SWITCHED; k++) sh->terms[k].active = 0;
  const unsigned char redraw = sh->minrd;
  sh->minrd = 0;
  vekminimize(0);
  const double w = settingReal("tzWeight", 1);
  const double closure = w > 0 ? sh->terms[TM_TZ].val / (3 * w) : 0;
  sh->minrd = redraw;
  popTerms(sh->terms);
  setSettingReal("tolGrad", tolGrad);
  setSettingInteger("mncalls", calls);
  top->vk->orderNext = after;
  first->firstAtom = firstAtom;
  sh->terms[TM_TZ].val = closure;
}

}  // namespace looprefine

int refineLoop(S_AT* cin, S_AT* cout, const double anchor[3][3]) {
  using namespace looprefine;
  S_OB* ob = sh->cuob;
  if (!ob || !ob->firstMol || !ob->firstMol->firstRes || !cin || !cout || !cin->vk || !cout->vk || !up(cout))
    return 0;
  S_AT* top = loopTop(cout);
  // The chain beyond the loop hangs from top: it stays where it is while
  // the loop moves, and top and O-out go back there afterwards.
  S_AT* end[2] = {outO(cout), top != cout ? top : nullptr};
  double endAt[2][3] = {};
  for (int i = 0; i < 2; i++)
    if (end[i]) endAt[i][0] = end[i]->x, endAt[i][1] = end[i]->y, endAt[i][2] = end[i]->z;
  // A tether on O-out instead of the alpha carbon would leave that carbon
  // free to turn about the C=O bond, twisting the peptide bond after the
  // loop: with the two carbons in place, O-out and the next residue's N
  // are put back by measureHanging.
  S_AT* tethered[3] = {cin, up(cout), cout};
  S_AT targets[3];
  S_AT* saved[3];
  for (int i = 0; i < 3; i++) {
    saved[i] = sh->lptz[i];
    sh->lptz[i] = nullptr;
  }
  for (int i = 0; i < 3 && tethered[i]; i++) {
    targets[i] = S_AT{};
    place(&targets[i], anchor[i]);
    targets[i].occ = 1;
    targets[i].prev = tethered[i];
    sh->lptz[i] = &targets[i];
  }
  const double cinTorsion = cin->vk->torsion;
  vkcoatl(top);
  pushFixed();
  freeLoopTorsions(top, cin);
  int ok = vkge();
  if (ok) minimiseTethers(cin, top);
  for (int i = 0; i < 3; i++) sh->lptz[i] = saved[i];
  popMasks();
  if (!vkge()) ok = 0;
  // The anchors go back through the variables, so that a rebuild from
  // them keeps the loop joined: C-in by its own torsion (its tree
  // ancestors never moved), then the loop's end is closed exactly onto
  // CA-out and C-out in their places, which the minimisation only brings
  // near when the torsion energy pulls against the tethers.
  cin->vk->torsion = cinTorsion;
  S_AT* nout = up(up(cout));
  vkcoatl(nout);
  for (int i = 1; i < 3; i++) place(tethered[i], anchor[i]);
  for (int i = 0; i < 2; i++)
    if (end[i]) place(end[i], endAt[i]);
  if (StickLoop(cin, cout) < 0) ok = 0;
  // What the closure leaves: the mean squared deviation of its distances
  // at the loop's end from their targets.
  int nc = 0;
  const S_LPCON* con = loopConstraints(&nc);
  double left = 0;
  for (int i = 0; i < nc; i++) left += (con[i].dist - con[i].targ) * (con[i].dist - con[i].targ);
  if (nc > 0) sh->terms[TM_TZ].val = left / nc;
  measureHanging(cout);
  return ok;
}
