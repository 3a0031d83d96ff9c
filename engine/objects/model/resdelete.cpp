// Deletion of residues and atoms: the atom's links in its residue, the atom
// chain and the internal-coordinate tree order; the residue's unlinking, its
// blocks (atom records live there and are never freed singly) and the
// renumbering of its molecule's sites; every residue of a molecule that
// goes whole in one pass; the selection slots' atom lists; the change
// record of atoms.
#include <cstdlib>  // for free
#include <cstring>

#include "engine/forcefield/energy/restraints.h"  // dropRestraintsNaming
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objdelete.h"
#include "engine/objects/build/ictree.h"  // dropVariableTree
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"  // pairdist_clear_caches
#include "engine/objects/model/resblock.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/vkshell.h"

unsigned long vxAtomsChangeCount = 0;

void dropSlotLists() {
  if (!sh) return;
  for (int slot = 0; slot < VK_SLOTS; slot++)
    if (sh->lisl[slot].at) {
      free(sh->lisl[slot].at);
      sh->lisl[slot].at = nullptr;
    }
}

namespace resdelete {

// Positions of a site in its reading: a single residue, a range, or a
// list of up to four points.
enum { SITE_SINGLE, SITE_RANGE, SITE_POINTS };

int siteForm(const S_SWFT* s) {
  int n = sitePoints(s);
  if ((n == 0 || n == 2) && s->from == s->to) return SITE_SINGLE;
  if (n == 0) return s->kind && std::strchr("ste", s->kind) ? SITE_POINTS : SITE_RANGE;
  if (n == 1) return SITE_SINGLE;
  if (n <= 4) return SITE_POINTS;
  return SITE_RANGE;
}

void makeSingle(S_SWFT* s, int p) {
  setSitePoints(s, 0);
  s->from = s->to = p;
}

// Adjusts one site for the removal of position k; false when it empties.
bool adjustSite(S_SWFT* s, int k) {
  switch (siteForm(s)) {
    case SITE_SINGLE: {
      int p = s->from;
      if (p == k) return false;
      makeSingle(s, k < p ? p - 1 : p);
      return true;
    }
    case SITE_RANGE:
      if (k < s->from) s->from--;
      if (k <= s->to) s->to--;
      return s->from <= s->to;
    default: break;
  }
  int n = sitePoints(s) == 0 ? 2 : sitePoints(s);
  int p[4] = {s->from, s->to, s->pos3, s->pos4};
  for (int i = n - 1; i >= 0; i--) {
    if (p[i] == k) {
      for (int j = i; j + 1 < n; j++) p[j] = p[j + 1];
      n--;
    } else if (p[i] > k) {
      p[i]--;
    }
  }
  if (n == 0) return false;
  if (n == 1) {
    makeSingle(s, p[0]);
    return true;
  }
  // Two points of an "ste" site keep their count 0.
  if (!(sitePoints(s) == 0 && n == 2)) setSitePoints(s, n);
  s->from = p[0];
  s->to = p[1];
  s->pos3 = n > 2 ? p[2] : 0;
  s->pos4 = n > 3 ? p[3] : 0;
  return true;
}

void freeSite(S_SWFT* site) {
  free(site->de);
  free(site);
}

// Frees the residue's blocks (those of kind '_' belong to another residue),
// the kind string, the block table and the record; the parts that lie in
// the record's own allocation go with it.
void freeResidueRecord(S_RE* residue) {
  if (residue->mm && residue->tamm) {
    for (int block = 0; residue->tamm[block]; block++) freeResidueBlock(residue, block);
  }
  if (!inResidueRecord(residue, residue->tamm)) free(residue->tamm);
  if (!inResidueRecord(residue, residue->mm)) free(residue->mm);
  free(residue);
}

bool dropAtomRun(S_RE* residue);

// The residue's own part of the deletion once it is out of its molecule's
// list: sites at position k (0: not a sequence residue of class 0), atoms,
// extra, blocks.
void finishResidue(S_RE* residue, S_ML* ml, int k) {
  if (k > 0) renumberSites(ml, k);
  if (dropAtomRun(residue)) {
    delete_res_extra(residue);
    freeResidueRecord(residue);
    return;
  }
  // The run of the atom chain first, then whatever the tree order still
  // names: both are the residue's atoms in a sound tree, and a half-read
  // one leaves none of its atoms linked to a freed block.
  for (S_AT* atom = residue->firstAtom; atom && atom->re == residue;) {
    S_AT* next = atom->next;
    dtAtom(atom);
    atom = next;
  }
  while (residue->firstAtom && residue->firstAtom->re == residue) dtAtom(residue->firstAtom);
  delete_res_extra(residue);
  freeResidueRecord(residue);
}

bool sitesFollow(const S_RE* residue) {
  return residue->rety && residue->rety->classIndex == 0;
}

// What the molecule keeps about its residues and atoms.
void dropMoleculeCaches(S_ML* ml) {
  free(ml->linkG);
  ml->linkG = nullptr;
  free(ml->bsat);
  ml->bsat = nullptr;
  free(ml->segments);  // its elements may name the residue
  ml->segments = nullptr;
  ml->ribbonStarted = 0;
  ml->seq = nullptr;
  ml->ali = nullptr;
}

// The molecule's side of a residue deletion.
void detachFromMolecule(S_ML* ml) {
  dropMoleculeCaches(ml);
  ml->nRes--;
}

}  // namespace resdelete

using namespace resdelete;

void renumberSites(S_ML* molecule, int k) {
  S_SWFT** link = &molecule->sites;
  while (*link) {
    S_SWFT* site = *link;
    if (adjustSite(site, k)) {
      link = &site->next;
    } else {
      *link = site->next;
      freeSite(site);
    }
  }
}

int atomsChanged(S_AT*, S_OB* object, unsigned long long flags) {
  vxAtomsChangeCount++;
  dropVariableTree(object);
  if ((flags & KF_stack) && object && object->storedStack) deleteStackFromOb(object, KF_mute);
  // Pair-distance sets hold atom pointers into every object.
  pairdist_clear_caches();
  return 1;
}

// Empties the dot-surface entries of the node (graphics/display/dsstate.cpp);
// programs without the display keep no entries.
__attribute__((weak)) void rm_dball(const void*, int) {}

namespace {

// Deletions of many atoms under way that cleared the undo ring.
int clearedDeletions = 0;

}  // namespace

UndoClearOnce::UndoClearOnce(bool active) : active_(active) {
  if (!active_) return;
  if (clearedDeletions++ == 0) Undo(3, 1);
}

UndoClearOnce::~UndoClearOnce() {
  if (active_) clearedDeletions--;
}

namespace resdelete {

// The residue's run of atoms in the atom chain leaves it in one splice when
// none of them has internal coordinates: what dtAtom does per atom for the
// molecule, the undo ring and the caches of atoms is done once, and the
// atoms inside the run need no relinking. False, with nothing done, when an
// atom of the run has internal coordinates (dtAtom takes them one by one).
bool dropAtomRun(S_RE* residue) {
  S_AT* first = residue->firstAtom;
  if (!first || first->re != residue) return true;
  S_AT* last = first;
  for (S_AT* a = first; a && a->re == residue; a = a->next) {
    if (a->vk) return false;
    last = a;
  }
  S_ML* ml = residue->ml;
  if (ml) {
    ml->flags |= NODE_CHANGED;
    free(ml->linkG);
    ml->linkG = nullptr;
    free(ml->bsat);  // its pairs may name the atoms
    ml->bsat = nullptr;
    ml->ribbonStarted = 0;
  }
  atomsChanged(first, nullptr, KF_stack);
  rm_dball(residue, LEVEL_RESIDUE);
  if (!clearedDeletions) Undo(3, 1);
  S_AT* before = first->prev;
  S_AT* after = last->next;
  if (before) before->next = after;
  if (after) after->prev = before;
  for (S_AT* a = first;;) {
    S_AT* next = a->next;
    if (residue->labelAtom == a) residue->labelAtom = after;
    if (residue->baseAtom == a) residue->baseAtom = nullptr;
    delete_atom_extra(a);
    // As with dtAtom: no walk takes the record for a live atom again.
    a->re = nullptr;
    a->next = a->prev = nullptr;
    if (a == last) break;
    a = next;
  }
  residue->firstAtom = after;
  return true;
}

// A residue of a molecule that goes whole: its run of atoms leaves the
// atom chain in one splice and goes with its blocks. The atoms of the run
// are not relinked one by one: their records are freed with the residue,
// and the molecule's deletion has already dropped everything else that
// names them. False when an atom of the run has internal coordinates
// (dtAtom takes them one by one); only extras of the atoms before it are
// gone then, which dtAtom would free all the same.
bool dropWholeResidue(S_RE* residue) {
  S_AT* first = residue->firstAtom;
  S_AT* last = nullptr;
  for (S_AT* a = first; a && a->re == residue; a = a->next) {
    if (a->vk) return false;
    delete_atom_extra(a);
    last = a;
  }
  if (last) {
    if (first->prev) first->prev->next = last->next;
    if (last->next) last->next->prev = first->prev;
  }
  delete_res_extra(residue);
  freeResidueRecord(residue);
  return true;
}

}  // namespace resdelete

void dtAllResidues(S_ML* ml) {
  if (!ml || !ml->firstRes) return;
  UndoClearOnce once;
  dropSlotLists();
  // The display's entries of the molecule's atoms, while they name it.
  rm_dball(ml, LEVEL_MOLECULE);
  dropMoleculeCaches(ml);
  ml->flags |= NODE_CHANGED;
  bool changed = false;
  while (S_RE* residue = ml->firstRes) {
    ml->firstRes = residue->next;
    ml->nRes--;
    if (!changed && residueAtoms(residue)) {
      atomsChanged(residue->firstAtom, nullptr, KF_stack);
      changed = true;
    }
    // Sites go with the molecule: none is renumbered.
    if (!dropWholeResidue(residue)) finishResidue(residue, ml, 0);
  }
}

void dtAtom(S_AT* atom, void*) {
  if (!atom || !atom->re) return;
  S_RE* re = atom->re;
  S_ML* ml = re->ml;
  S_VK* vk = atom->vk;
  if (ml) ml->flags |= NODE_CHANGED;
  atomsChanged(atom, nullptr, KF_stack);
  rm_dball(atom, LEVEL_ATOM);
  // Each atom clears the ring, unless a deletion of many has done so.
  if (!clearedDeletions) Undo(3, 1);
  delete_atom_extra(atom);
  // The record stays in its residue's block; without a residue no walk
  // takes it for a live atom again.
  atom->re = nullptr;
  if (re->firstAtom == atom) re->firstAtom = vk ? vk->chainNext : atom->next;
  if (re->labelAtom == atom) re->labelAtom = re->firstAtom;
  if (re->baseAtom == atom) re->baseAtom = nullptr;
  if (atom->prev) atom->prev->next = atom->next;
  if (atom->next) atom->next->prev = atom->prev;
  atom->next = atom->prev = nullptr;
  if (ml) {
    free(ml->linkG);
    ml->linkG = nullptr;
    free(ml->bsat);  // its pairs may name the atom
    ml->bsat = nullptr;
    ml->ribbonStarted = 0;
  }
  if (!vk) return;
  dropRestraintsNaming(atom);
  free(vk->c2);
  vk->c2 = nullptr;
  for (S_CNLI* c = vk->cn; c && c->partner; c++) free(c->more);
  free(vk->cn);
  vk->cn = nullptr;
  S_AT* before = vk->chainPrev != atom ? vk->chainPrev : nullptr;
  S_AT* after = vk->chainNext != atom ? vk->chainNext : nullptr;
  if (before && before->vk && before->vk->chainNext == atom) before->vk->chainNext = after;
  if (after && after->vk && after->vk->chainPrev == atom) after->vk->chainPrev = before;
  vk->chainNext = vk->chainPrev = nullptr;
  // Followers of the atom's rigid group hang on the atom after it.
  for (S_AT* follower = after; follower && follower->vk && follower->vk->auxLink == atom;
       follower = follower->vk->chainNext) {
    follower->vk->auxLink = after;
  }
}

void dtResidue(S_RE* residue, unsigned long long flags) {
  if (!residue) return;
  UndoClearOnce once;
  S_ML* ml = residue->ml;
  dropSlotLists();
  int k = 0;
  if (ml) {
    detachFromMolecule(ml);
    int position = 0;
    S_RE** link = &ml->firstRes;
    while (*link && *link != residue) {
      if (isSequenceResidue(*link)) position++;
      link = &(*link)->next;
    }
    if (*link) *link = residue->next;
    // A molecule that goes whole frees its sites anyway.
    if (sitesFollow(residue) && !(flags & KF_molecule)) k = position + 1;
  }
  finishResidue(residue, ml, k);
}

int dtEmptyResidues(S_ML* ml, unsigned long long) {
  if (!ml) return 0;
  dropSlotLists();
  int deleted = 0, position = 0;
  S_RE** link = &ml->firstRes;
  while (*link) {
    S_RE* residue = *link;
    if (residueAtoms(residue)) {
      if (isSequenceResidue(residue)) position++;
      link = &residue->next;
      continue;
    }
    *link = residue->next;
    detachFromMolecule(ml);
    finishResidue(residue, ml, sitesFollow(residue) ? position + 1 : 0);
    deleted++;
  }
  return deleted;
}
