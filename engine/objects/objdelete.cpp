// Deletion of an object with everything it owns: its symmetry, its molecules
// with their sites, their residues and the residues' atom blocks; links of
// other objects into it are cleared and the shell's chain and current object
// are repaired.
#include <cstdlib>  // for free

#include "base/kivstring.h"
#include "engine/objects/atomextra.h"
#include "engine/objects/objmodel_services.h"
#include "engine/objects/objtree.h"
#include "engine/objects/vekmolob.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/vkshell.h"

namespace {

bool atomOf(const S_AT* atom, const S_OB* object) {
  return atom && atom->re && atom->re->ml && atom->re->ml->ob == object;
}

bool residueOf(const S_RE* residue, const S_OB* object) {
  return residue && residue->ml && residue->ml->ob == object;
}

// Other objects keep no links into the object about to go: residue links in
// any object (a kept link would dangle), tethers in internal-coordinate ones.
void forgetObject(const S_OB* object) {
  for (S_OB* other = sh->firstObject; other; other = other->next) {
    if (other == object) continue;
    for (S_ML* ml = other->firstMol; ml; ml = ml->next) {
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (residueOf(re->linkedRes, object)) re->linkedRes = nullptr;
      }
    }
    if (other->type != 0 || !other->firstMol || !other->firstMol->firstRes) continue;
    for (S_AT* at = other->firstMol->firstRes->firstAtom; at; at = at->next) {
      if (at->vk && atomOf(at->vk->tetherTo, object)) {
        at->vk->tetherTo = nullptr;
        other->flags |= NODE_CHANGED;
      }
    }
  }
}

void unlinkObject(S_OB* object) {
  S_OB* before = nullptr;
  S_OB* cursor = sh->firstObject;
  while (cursor && cursor != object) {
    before = cursor;
    cursor = cursor->next;
  }
  if (!cursor) return;  // not in the chain
  if (before) before->next = object->next;
  else sh->firstObject = object->next;
  if (sh->lastObject == object) sh->lastObject = before;
  object->next = nullptr;
}

// Removes the atom from its residue, the atom chain and the tree order and
// frees what it owns; the record itself lives in a block of the residue and
// keeps no residue, so that no walk reaches it again.
void dtAtom(S_AT* atom, S_ML* ml) {
  S_RE* re = atom->re;
  S_VK* vk = atom->vk;
  atom->re = nullptr;
  if (re->firstAtom == atom) re->firstAtom = vk ? vk->chainNext : atom->next;
  if (re->labelAtom == atom) re->labelAtom = re->firstAtom;
  if (atom->prev) atom->prev->next = atom->next;
  if (atom->next) atom->next->prev = atom->prev;
  atom->next = atom->prev = nullptr;
  ml->flags |= NODE_CHANGED;
  free(ml->linkG);
  ml->linkG = nullptr;
  delete_atom_extra(atom);
  if (!vk) return;
  free(vk->c2);
  vk->c2 = nullptr;
  for (S_CNLI* c = vk->cn; c && c->partner; c++) free(c->more);
  free(vk->cn);
  vk->cn = nullptr;
  S_AT* before = vk->chainPrev != atom ? vk->chainPrev : nullptr;
  S_AT* after = vk->chainNext != atom ? vk->chainNext : nullptr;
  if (before && before->vk && before->vk->chainNext == atom) before->vk->chainNext = after;
  if (after && after->vk && after->vk->chainPrev == atom) after->vk->chainPrev = before;
  // Followers of the atom's rigid group hang on the atom after it.
  for (S_AT* follower = after; follower && follower->vk && follower->vk->auxLink == atom;
       follower = follower->vk->chainNext) {
    follower->vk->auxLink = after;
  }
}

void dtResidue(S_RE* residue, S_ML* ml) {
  free(ml->linkG);
  ml->linkG = nullptr;
  ml->nRes--;
  ml->seq = nullptr;
  ml->ali = nullptr;
  S_RE** link = &ml->firstRes;
  while (*link && *link != residue) link = &(*link)->next;
  if (*link) *link = residue->next;
  // The run of the atom chain first, then whatever the tree order still
  // names: both are the residue's atoms in a sound tree.
  for (S_AT* atom = residue->firstAtom; atom && atom->re == residue;) {
    S_AT* next = atom->next;
    dtAtom(atom, ml);
    atom = next;
  }
  while (residue->firstAtom && residue->firstAtom->re == residue) dtAtom(residue->firstAtom, ml);
  // Blocks marked '_' belong to another residue now.
  if (residue->mm && residue->tamm) {
    for (int block = 0; residue->tamm[block]; block++) {
      if (residue->tamm[block] != '_') free(residue->mm[block]);
    }
  }
  delete_res_extra(residue);
  free(residue->tamm);
  free(residue->mm);
  free(residue);
}

void freeOwnTypes(S_RETY* type) {
  while (type) {
    S_RETY* next = type->next;
    free(type->description);
    free(type);
    type = next;
  }
}

void freeSites(S_SWFT* site) {
  while (site) {
    S_SWFT* next = site->next;
    free(site->description);
    free(site);
    site = next;
  }
}

void freeSymmetry(S_SY* symmetry) {
  if (!symmetry) return;
  if (S_BIOSY* bio = symmetry->bio) {
    for (int i = 0; bio->units && i < bio->nUnits; i++) free(bio->units[i]);
    free(bio->units);
    free(bio->values);
    free(bio->matrices);
    free(bio);
  }
  free(symmetry);
}

void dtMolecule(S_ML* molecule, S_OB* ob) {
  ob->flags |= NODE_CHANGED;
  S_ML** link = &ob->firstMol;
  while (*link && *link != molecule) link = &(*link)->next;
  if (*link) *link = molecule->next;
  while (molecule->firstRes) dtResidue(molecule->firstRes, molecule);
  free(molecule->linkG);
  freeOwnTypes(molecule->ownTypes);
  freeSites(molecule->sites);
  // The extras of its atoms and residues came from its pool.
  delete_ml_extra(molecule);
  dtMemoryPool(molecule->extraPool);
  molecule->extraPool = nullptr;
  free(molecule);
}

}  // namespace

int dtObject(S_OB* object, unsigned long long options) {
  if (!object) return 1;
  bool active = sh && !(options & KF_local);
  if (sh) forgetObject(object);
  if (active) unlinkObject(object);
  while (object->firstMol) dtMolecule(object->firstMol, object);
  if (active && !(options & KF_all)) countObject();
  if (active && sh->cuob == object) sh->cuob = sh->lastObject;
  delete_ob_extra(object);
  VekMolob::freeConfStack(object);
  freeSymmetry(object->symmetry);
  object->symmetry = nullptr;
  for (S_RS* r = object->rs; r && r->on; r++) free(r->on);
  free(object->rs);
  object->rs = nullptr;
  free(object->remark);
  free(object->extText);
  delete object->preview;
  object->remark = object->extText = nullptr;
  object->preview = nullptr;
  if (active) free(object);
  return 1;
}
