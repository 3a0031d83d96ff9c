// Deletion of objects and molecules: an object with everything it owns,
// links of other objects into it cleared and the shell's chain and current
// object repaired; a molecule plainly, or out of an object that stays with
// the repairs of bonds between molecules, molecule-start torsions, the
// stack and the ligand setting; the variable restraints of an object.
#include <cstdlib>  // for free
#include <cstring>

#include "base/values/kivstring.h"
#include "chem/shell/ligand.h"  // isLigandMol, isLigandObj, isLigandSelObj, selectLigands, setLigandsFromSelection
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/eqvars.h"
#include "engine/objects/build/interlists.h"  // for freeVali
#include "engine/objects/model/objdelete.h"
#include "engine/objects/model/objfile.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/build/reslib.h"
#include "engine/objects/build/ictree.h"  // dropVariableTree
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/build/looptable.h"  // clLoopsOf
#include "engine/objects/model/modelcmd_services.h"
#include "engine/objects/build/bondlists.h"
#include "engine/objects/commands/bondtype.h"
#include "chem/shell/receptor.h"  // isReceptorObj
#include "engine/objects/model/selection_services.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/stackfix.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/sequence/align/molhelpers.h"  // freeMol
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/shellnames.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

namespace objdelete {

bool atomOf(const S_AT* atom, const S_OB* object) {
  return atom && atom->re && atom->re->ml && atom->re->ml->ob == object;
}

bool residueOf(const S_RE* residue, const S_OB* object) {
  return residue && residue->ml && residue->ml->ob == object;
}

// Other objects keep no links into the object about to go: residue links in
// any object (a kept link would dangle), tethers and restraint lists in
// internal-coordinate ones.
void forgetObject(const S_OB* object) {
  for (S_OB* other = sh->firstObject; other; other = other->next) {
    if (other == object) continue;
    for (S_ML* ml = other->firstMol; ml; ml = ml->next) {
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (residueOf(re->linkedRes, object)) re->linkedRes = nullptr;
      }
    }
    if (other->type != 0) continue;
    for (S_AT* at = obFirstAtom(other); at; at = at->next) {
      S_VK* vk = at->vk;
      if (!vk) continue;
      if (atomOf(vk->tetherTo, object)) {
        vk->tetherTo = nullptr;
        other->flags |= NODE_CHANGED;
      }
      if (vk->cn && vk->cn->partner && atomOf(vk->cn->partner, object)) {
        other->flags |= NODE_CHANGED;
        for (S_CNLI* c = vk->cn; c->partner; c++) free(c->more);
        free(vk->cn);
        vk->cn = nullptr;
        at->dsw[0] &= ~0x1000u;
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

// What a molecule owns besides its residues; the record goes too.
void freeMoleculeRecord(S_ML* molecule) {
  freeMol(molecule);
  // The extras of its atoms and residues came from its pool.
  delete_ml_extra(molecule);
  dtMemoryPool(molecule->extraPool);
  free(molecule);
}

void unlinkMolecule(S_ML* molecule, S_OB* ob) {
  S_ML** link = &ob->firstMol;
  while (*link && *link != molecule) link = &(*link)->next;
  if (*link) *link = molecule->next;
}

bool isFirstAtomOfMolecule(const S_AT* atom) {
  return atom && atom->re && atom->re->ml && atom->re->ml->firstRes &&
         atom->re->ml->firstRes->firstAtom == atom;
}

// The first atom of a molecule, or null.
S_AT* moleculeStart(const S_ML* ml) {
  for (S_RE* re = ml ? ml->firstRes : nullptr; re; re = re->next)
    if (S_AT* at = residueAtoms(re)) return at;
  return nullptr;
}

// The first molecule of an internal-coordinate object goes: the next one's
// first atom becomes independent with the summed torsion, and later
// molecule starts that were relative to the deleted one are relative to it.
void rebaseMoleculeStarts(S_ML* gone, S_ML* next) {
  S_AT* old = moleculeStart(gone);
  S_AT* first = moleculeStart(next);
  if (!old || !first || !old->vk || !first->vk) return;
  double relative = first->vk->torsion;
  first->vk->torsion = old->vk->torsion + relative;
  first->vk->tKind = 1;
  first->vk->phaseBase = first;
  first->vk->tName[0] = 't';
  for (S_ML* ml = next->next; ml; ml = ml->next) {
    S_AT* start = moleculeStart(ml);
    if (!start || !start->vk || start->vk->phaseBase != old) continue;
    start->vk->phaseBase = first;
    start->vk->tName[0] = 'f';
    start->vk->torsion -= relative;
  }
}

// Removes every bond from a non-virtual atom of the molecule to another
// molecule; true when an internal-coordinate cleanup changed the tree.
bool cutBondsToOtherMolecules(S_ML* molecule) {
  S_OB* ob = molecule->ob;
  bool changed = false;
  for (S_RE* re = molecule->firstRes; re; re = re->next) {
    for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) {
      if (isVirtual(at) || !at->nb) continue;
      for (int k = 0; at->nb[k];) {
        S_AT* partner = at->nb[k];
        if (!partner->re || partner->re->ml == molecule) {
          k++;
          continue;
        }
        if (ob->type == 0) {
          if (cleanUpMolBond(at, partner)) changed = true;
          // The slot is looked at again only when the bond went.
          if (at->nb[k] == partner) k++;
        } else if (!mkDtBond(at, partner, 1, nullptr, 0x100)) {
          k++;
        }
      }
    }
  }
  return changed;
}

S_ML* previousMolecule(S_ML* molecule) {
  S_ML* before = nullptr;
  for (S_ML* ml = molecule->ob->firstMol; ml && ml != molecule; ml = ml->next) before = ml;
  return before;
}

// The string setting of that name takes the text (a copy).
void setStringSetting(const char* name, const char* text) {
  int type = 0;
  S_VAST* s = static_cast<S_VAST*>(fnimnaValue(name, &type));
  if (type != WD_STRING || !s) return;
  char* copy = text && *text ? msncpy(text, -1) : nullptr;
  if (text && *text && !copy) return;
  if (s->vu && s->vu != sh->emptyText) free(s->vu);
  s->vu = copy ? copy : const_cast<char*>(sh->emptyText);
}

void freeRestraints(S_OB* object) {
  for (S_RS* r = object->rs; r && r->on; r++) free(r->on);
  free(object->rs);
  object->rs = nullptr;
}

// Bond, angle and torsion of x from its tree parent and their parents.
void internalFromPositions(S_AT* x) {
  S_VK* v = x->vk;
  S_AT* p = v ? v->parent : nullptr;
  S_AT* g = p && p->vk ? p->vk->parent : nullptr;
  S_AT* h = g && g->vk ? g->vk->parent : nullptr;
  if (h) cotoad(h, g, p, x, &v->bond, &v->angle, &v->torsion);
}

// The first atom of the object outside the molecule that goes.
S_AT* firstAtomBesides(const S_ML* gone) {
  for (S_ML* ml = gone->ob->firstMol; ml; ml = ml->next)
    if (ml != gone)
      if (S_AT* at = moleculeStart(ml)) return at;
  return nullptr;
}

// b's molecule hung on a, whose molecule goes: two virtual atoms under the
// third origin atom are spliced into the chain and the tree just before b,
// the first where a's parent was and the second where a was, so that b
// keeps its place; their variables and b's are read off the positions.
void spliceVirtualRoot(S_AT* a, S_AT* parentOfA, S_AT* b) {
  S_AT* before = b->prev;
  S_AT* third = &sh->originAtoms[VK_ORIGIN_ATOMS - 1];
  S_AT* pair[2] = {third, before};
  S_AT* vt = rdVtResidue(pair, b->re);
  if (!vt) return;
  S_AT* vt1 = &vt[0];
  S_AT* vt2 = &vt[1];
  // The new atoms follow b's predecessor; b follows them.
  vt2->next = b;
  vt2->vk->chainNext = b;
  b->prev = vt2;
  b->vk->chainPrev = vt2;
  if (!before) {
    vt1->prev = nullptr;
    vt1->vk->chainPrev = nullptr;
  }
  if (b->re->firstAtom == b) b->re->firstAtom = vt1;
  if (b->re->labelAtom == b) b->re->labelAtom = vt1;
  const S_AT* where1 = parentOfA ? parentOfA : third;
  vt1->x = where1->x;
  vt1->y = where1->y;
  vt1->z = where1->z;
  vt2->x = a->x;
  vt2->y = a->y;
  vt2->z = a->z;
  b->vk->parent = vt2;
  internalFromPositions(vt1);
  internalFromPositions(vt2);
  internalFromPositions(b);
  // The first virtual atom's torsion counts from the object's first atom.
  S_AT* first = b->re && b->re->ml ? firstAtomBesides(a->re->ml) : nullptr;
  if (first && first != vt1 && first->vk && first->vk->phaseBase && first->vk->phaseBase->vk) {
    S_AT* base = first->vk->phaseBase;
    vt1->vk->torsion -= base->vk->torsion;
    vt1->vk->tKind = 0;
    vt1->vk->phaseBase = base;
    vt1->vk->tName[0] = 'f';
  }
}

}  // namespace objdelete

using namespace objdelete;

int cleanUpMolBond(S_AT* a, S_AT* b) {
  if (!a || !b || !b->vk) return 0;
  bool warn = settingOn("l_warn");
  if (b->vk->parent != a) {
    if (a->vk && a->vk->parent == b) {
      if (!mkDtBond(b, a, 1, nullptr, 0x100)) {
        wrer("[2993] vek-absurd in deleting a branch molecule");
        return 0;
      }
      if (warn) wrwarn(" Warning> [357] deleting intermolecular bond %s <--> %s\n", a->name, b->name);
      // Children of b that took their torsion from a take it from the first
      // of them that remains.
      if (a->vk->phaseBase == a && b->nb) {
        S_AT* firstChild = nullptr;
        for (int k = 0; b->nb[k]; k++) {
          S_AT* c = b->nb[k];
          if (!c->vk || c->vk->parent != b) continue;
          if (!firstChild) firstChild = c;
          c->vk->phaseBase = firstChild;
        }
      }
      return 0;
    }
    if (isVirtual(b)) return 0;
    if (warn) wrwarn(" Warning> [357] deleting intermolecular ssbond %s <--> %s\n", a->name, b->name);
    S_AT* pair[3] = {a, b, nullptr};
    dtssboli(pair);
    mkDtBond(a, b, 1, nullptr, 0x100);
    return 1;
  }
  // b's molecule hangs on the deleted one: it goes to the origin.
  if (warn && b->re && b->re->ml)
    wrwarn(" Warning> [356] reattaching molecule %s to the origin\n", b->re->ml->name);
  S_AT* parentOfA = a->vk ? a->vk->parent : nullptr;
  b->vk->parent = &sh->originAtoms[VK_ORIGIN_ATOMS - 1];
  if (!mkDtBond(b, a, 1, nullptr, 0x100)) wrer("[2993] vek-absurd in reattaching molecule");
  if (atomCode(b) != 302) spliceVirtualRoot(a, parentOfA, b);
  return 1;
}

void dtAllVrestraint(S_OB* object) {
  if (!object || object->type != 0 || !object->rs) return;
  freeRestraints(object);
  if (settingOn("l_warn"))
    wrwarn(" Warning> [355] all vrestraints were removed from the object %s.\n", object->name);
}

void dtMolecule(S_ML* molecule, unsigned long long flags) {
  if (!molecule) return;
  UndoClearOnce once;
  S_OB* ob = molecule->ob;
  if (ob) {
    ob->flags |= NODE_CHANGED;
    unlinkMolecule(molecule, ob);
  }
  dtAllResidues(molecule);
  freeMoleculeRecord(molecule);
  if (sh && !(flags & KF_object)) countObject();
}

void dt1Molecule(S_ML* molecule, unsigned long long flags) {
  if (!molecule || !molecule->ob) return;
  S_OB* ob = molecule->ob;
  ob->flags |= NODE_CHANGED;
  // A setting that lists molecules is rebuilt from the ligand flags of
  // those left; the whole-object form needs nothing.
  bool ligands = isLigandMol(molecule) && !isLigandSelObj();
  if (ligands) selectLigands(ob);
  UndoClearOnce once;
  if (isInteractionLists(ob)) dtInteractionLists();
  ob->nMol--;
  bool rebuild = false;
  if (ob->firstMol == molecule && !molecule->next) {
    ob->firstMol = nullptr;
  } else {
    if (flags & KF_stack) cmdtMolStack(molecule, molecule, sh->ak);
    rebuild = cutBondsToOtherMolecules(molecule);
    if (ob->firstMol == molecule) {
      ob->firstMol = molecule->next;
      if (ob->type == 0) rebaseMoleculeStarts(molecule, molecule->next);
    } else if (S_ML* before = previousMolecule(molecule)) {
      before->next = molecule->next;
    }
    if (rebuild) freeBond(ob);
  }
  molecule->next = nullptr;
  dtAllResidues(molecule);
  // Caches, extras and the pool go as with a plain molecule deletion.
  freeMoleculeRecord(molecule);
  if (rebuild && !vkzzob(ob, KF_link)) return;
  if (ligands) setLigandsFromSelection(ob);
}

int dtObject(S_OB* object, unsigned long long options) {
  if (!object) return 1;
  bool active = sh && !(options & KF_local);
  UndoClearOnce once(active);
  if (active && isInteractionLists(object)) dtInteractionLists();
  if (sh) {
    forgetObject(object);
    dropVariableTree(object);
    clLoopsOf(object);
  }
  bool wasCurrent = active && sh->cuob == object;
  // Asked before the molecules go: the ligand test looks at them.
  bool receptor = sh && !(options & KF_simple) && isReceptorObj(object);
  bool ligand = sh && !(options & KF_simple) && isLigandObj(object);
  if (active) unlinkObject(object);
  // The whole object at once, before its atoms go one by one.
  rm_dball(object, LEVEL_OBJECT);
  dtAllVrestraint(object);
  while (object->firstMol) dtMolecule(object->firstMol, KF_object);
  // The other objects' residues are as they were: only the chain changed.
  if (active && !(options & KF_all)) countAfterObjectRemoval();
  if (wasCurrent) {
    sh->cuob = sh->lastObject;
    // The new current object needs its variable tree; not while the shell
    // goes.
    if (sh->cuob && sh->cuob->type == 0 && !sh->shellTeardown) vkge();
  }
  freeSymmetry(object->symmetry);
  object->symmetry = nullptr;
  freeRestraints(object);  // a Cartesian object's: dtAllVrestraint skips them
  freeEqGroups(object);
  free(object->remark);
  free(object->extText);
  object->remark = object->extText = nullptr;
  free(object->menu);
  object->menu = nullptr;
  free(object->tableName);
  object->tableName = nullptr;
  freeVali(object);
  free(object->nwtoty);  // its atoms, the only referrers, are gone
  object->nwtoty = nullptr;
  free(object->frag);
  object->frag = nullptr;
  free_object_preview(object);
  delete_ob_extra(object);
  // Nothing refers to a stored stack once its object is gone.
  VekMolob::freeConfStack(object);
  if (receptor) setStringSetting("LIGAND.receptor", "");
  if (ligand) setStringSetting("LIGAND.selection", "");
  if (!active) return 1;
  free(object);
  if (sh->graphicsActive && !(options & KF_simple)) {
    compileLists(0xf7fff, 0);
    vkRedraw(0);
  }
  return 1;
}
