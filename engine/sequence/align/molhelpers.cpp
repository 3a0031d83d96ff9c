// Molecule helpers of the moving, merging and copying commands (see
// molhelpers.h).
#include "engine/sequence/align/molhelpers.h"

#include <cstdlib>

#include "chem/shell/mlextra.h"  // free_mlextra
#include "engine/objects/commands/movemol.h"  // molLinkCount, molLinkAt
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"  // residueAtoms, isVirtual
#include "engine/sequence/align/sitelist.h"  // siteDeleteAll

namespace molhelpers {

bool inBondList(const S_AT* a, const S_AT* b) {
  // The bond list ends with a null entry, and an atom without bonds may have no list at all.
  for (S_AT** nb = a->nb; nb && *nb; nb++)
    if (*nb == b) return true;
  return false;
}

// The molecule of an atom, null for an atom outside any residue.
const S_ML* moleculeOf(const S_AT* a) { return a && a->re ? a->re->ml : nullptr; }

}  // namespace molhelpers

S_ML* pvMl(const S_ML* ml) {
  if (!ml || !ml->ob) return nullptr;
  for (S_ML* m = ml->ob->firstMol; m; m = m->next)
    if (m->next == ml) return m;
  return nullptr;
}

S_AT* lsAt(const S_ML* ml) {
  if (!ml || !ml->firstRes) return nullptr;
  // Only the first residue needs an atom to start from; the chain then passes over later residues
  // that have none.
  S_AT* a = residueAtoms(ml->firstRes);
  if (!a) return nullptr;
  while (a->next && molhelpers::moleculeOf(a->next) == ml) a = a->next;
  return a;
}

S_RETY* appendRety(S_ML* ml1, S_ML* ml2) {
  S_RETY* list = ml2->ownTypes;
  // Walking the address of the link rather than the entry lets an empty ml1 list take the same
  // path as a filled one. The two molecules must differ, or the list would be tied into a ring.
  S_RETY** tail = &ml1->ownTypes;
  while (*tail) tail = &(*tail)->next;
  *tail = list;
  // Ownership moves with the list. Left in place, it would be freed by freeMol(ml2) while ml1
  // still uses it.
  ml2->ownTypes = nullptr;
  return list;
}

int isBondSafe(const S_AT* a1, const S_AT* a2) {
  return molhelpers::inBondList(a1, a2) && molhelpers::inBondList(a2, a1);
}

int check_range_overlap(int i, int j, const double* minima, const double* maxima, int n, double margin) {
  // Widened before multiplying, so a large box index times n cannot overflow an int.
  const long long bi = static_cast<long long>(i) * n, bj = static_cast<long long>(j) * n;
  for (int d = 0; d < n; d++) {
    // Boxes that just touch after widening count as overlapping. With margin 1, a maximum of 5 and
    // a minimum of 7 meet at 6 and pass, while a minimum of 7.5 returns 0.
    if (minima[bj + d] - margin > maxima[bi + d] + margin) return 0;
    if (minima[bi + d] - margin > maxima[bj + d] + margin) return 0;
  }
  return 1;
}

int numLinksBetween(const S_ML* ml, const S_ML* partner) {
  int n = 0, count = molLinkCount(ml), value = 0;
  for (int k = 0; k < count; k++) n += molLinkAt(ml, k, &value) == partner;
  return n;
}

int ARE_BONDED(const S_ML* ml, const S_ML* partner) {
  int count = molLinkCount(ml), value = 0;
  for (int k = 0; k < count; k++)
    if (molLinkAt(ml, k, &value) == partner) return value;
  return 0;
}

int IC_NTERM(const S_ML* ml, const S_ML* other) {
  const S_AT* first = residueAtoms(ml->firstRes);
  for (S_AT** nb = first ? first->nb : nullptr; nb && *nb; nb++)
    if (molhelpers::moleculeOf(*nb) == other) return 1;
  return 0;
}

int hasIntraBonds(const S_ML* ml) {
  const S_AT* a = residueAtoms(ml->firstRes);
  if (!a || molhelpers::moleculeOf(a) != ml) return 0;
  // The walk follows the atom chain until it leaves the molecule, so it covers all residues, not
  // just the first.
  for (; a && molhelpers::moleculeOf(a) == ml; a = a->next) {
    if (isVirtual(a)) continue;
    for (S_AT** nb = a->nb; nb && *nb; nb++)
      if (molhelpers::moleculeOf(*nb) != ml && !isVirtual(*nb)) return 1;
  }
  return 0;
}

void freeMol(S_ML* ml) {
  siteDeleteAll(&ml->sites);
  free_mlextra(ml);
  free(ml->linkG);
  free(ml->bsat);
  free(ml->gfStore);
  free(ml->segments);
  ml->linkG = nullptr;
  ml->bsat = nullptr;
  ml->gfStore = nullptr;
  ml->gfStoreSize = ml->gfStoreAtoms = ml->gfStorePlanes = 0;
  ml->segments = nullptr;
  for (S_RETY* t = ml->ownTypes; t;) {
    // The successor is read before its entry is freed.
    S_RETY* next = t->next;
    free(t->description);
    free(t);
    t = next;
  }
  ml->ownTypes = nullptr;
  // These three are only unlinked, not freed. Residue types still needed by moved residues must be
  // handed on with appendRety before this function runs.
  ml->seq = nullptr;
  ml->ali = nullptr;
  ml->chemical = nullptr;
}
