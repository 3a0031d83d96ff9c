// The torsion and tautomer forms of the set command. set torsion vs_ makes
// one phase angle the dihedral of its bond (its master becomes a phase
// angle measured from it, the geometry stays); set torsion as_ turns the
// free dihedral an atom's torsion refers to by pi. set tautomer rs_ "hid",
// "hie" or "hip" marks the protonating hydrogens of universal histidines
// in slot 0 and brings their protonation up to date; without a name it
// applies a form of the stored tautomer set.
#include "engine/objects/commands/settorsion.h"

#include <cmath>    // for remainder
#include <cstring>  // for strcmp, strncmp

#include "chem/shell/tautocmd.h"            // vkSetTautomer
#include "engine/objects/build/ictree.h"    // vkge, vkcoat
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"   // vkpcHisu
#include "engine/objects/model/selslots.h"  // singleAtom, slotBit, isVirtual
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/objloops.h"  // vknoob, vknoVEK
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace settorsion {

const double kPi = 3.141592653589793;
// The display lists that a change of coordinates invalidates.
const int kCoordinateLists = 0xf7fff;

const char kSingle[] = "provide single phase angle selection";

int wrongArguments() { return wrer("[2570] wrong arguments of  %s  command", "set"); }

// The slot of the first selection word of the kind (WD_ASELCONST or
// WD_VSELCONST), a named selection included; -1 when there is none. The
// word stays, for a handler the form hands over to.
int findSlot(int constType) {
  S_CMWD* w = fncmar(constType, 0);
  if (!w) w = fncmar(constType + 1, 0);
  if (!w || (w->type != constType && !w->value)) return -1;
  if (w->type == constType) return static_cast<int>(w->code) & 31;
  int slot = constType == WD_ASELCONST ? static_cast<const S_VASLAT*>(w->value)->slot
                                       : static_cast<const S_VASLVA*>(w->value)->slot;
  return slot & 31;
}

// The atom that owns the dihedral the atom's torsion is measured from:
// its phase reference for a phase angle, else the atom itself.
S_AT* dihedralOf(S_AT* a) {
  const S_VK* v = a->vk;
  return v->tKind == 0 && v->phaseBase && v->phaseBase->vk ? v->phaseBase : a;
}

S_OB* objectOfAtom(const S_AT* a) { return a->re && a->re->ml ? a->re->ml->ob : nullptr; }

// The phase angle d becomes the dihedral and its master c a phase angle
// measured from it. Absolute torsions (offset plus master) stay the same,
// so no atom moves.
void swapMaster(S_OB* ob, S_AT* d, S_AT* c) {
  S_VK* dv = d->vk;
  S_VK* cv = c->vk;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (a == c || a == d || !a->vk || a->vk->phaseBase != c) continue;
    a->vk->phaseBase = d;
    a->vk->torsion -= dv->torsion;
  }
  dv->torsion += cv->torsion;
  dv->tKind = cv->tKind;
  dv->tName[0] = 't';
  dv->phaseBase = d;
  cv->tKind = 0;
  cv->torsion -= dv->torsion;
  cv->tName[0] = 'f';
  cv->phaseBase = d;
}

// set torsion vs_: exactly one torsion of the current object, a phase
// angle, is to be selected.
int phaseToDihedral(int slot) {
  if (vknoob() || vknoVEK(sh->cuob)) return 0;
  S_OB* ob = sh->cuob;
  uint32_t bit = slotBit(slot);
  S_AT* d = nullptr;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk || !(a->vk->tMask & bit)) continue;
    if (d) return wrer(kSingle);
    d = a;
  }
  // No torsion of the current object selected: nothing to swap.
  if (!d) return wrer(kSingle);
  S_AT* c = d->vk->phaseBase;
  if (d->vk->tKind != 0 || !c || c == d || !c->vk) return wrer("selected angle is already a dihedral");
  swapMaster(ob, d, c);
  return vkge();
}

// set torsion as_: turns the free dihedral of one atom's torsion by pi.
int turnDihedral(int slot) {
  S_AT* atom = singleAtom(slot);
  if (!atom) return wrer(kSingle);
  S_OB* ob = objectOfAtom(atom);
  if (!ob || ob->type != 0 || !atom->vk) return 1;
  S_AT* dihedral = dihedralOf(atom);
  if (!(dihedral->vk->tMask & 1u)) return 1;
  S_OB* remembered = sh->cuob;
  sh->cuob = ob;
  // The tree must be the atom's object's, or vkcoat would leave the
  // coordinates where they are.
  if ((sh->rbob != ob || !sh->rbli) && !vkge()) {
    sh->cuob = remembered;
    return 0;
  }
  S_VK* v = dihedral->vk;
  v->torsion = std::remainder(v->torsion + kPi, 2 * kPi);
  vkcoat();
  sh->cuob = remembered;
  if (remembered != ob && remembered && remembered->type == 0 && !vkge()) return 0;
  if (sh->graphicsActive) {
    compileLists(kCoordinateLists, 0);
    vkRedraw(1);
  }
  return 1;
}

// The protonation states: which of hd1 and he2 carry a hydrogen.
struct Tautomer {
  const char* name;
  bool hd1, he2;
};
const Tautomer kTautomers[] = {{"hid", true, false}, {"hie", false, true}, {"hip", true, true}};

const Tautomer* tautomerNamed(const char* name) {
  if (!name) return nullptr;
  for (const Tautomer& t : kTautomers)
    if (std::strcmp(name, t.name) == 0) return &t;
  return nullptr;
}

bool isUniversalHistidine(const S_RE* re) { return std::strncmp(re->name, "hisu", 4) == 0; }

void mark(S_AT* a, bool on) {
  if (on) a->selMask |= 1u;
  else a->selMask &= ~1u;
}

// Marks the residue's protonating hydrogens in slot 0 for the state and
// updates its protonation.
void applyTautomer(S_RE* re, const Tautomer& t) {
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
    if (isVirtual(a)) continue;
    if (std::strncmp(a->name, "hd1", 3) == 0) mark(a, t.hd1);
    else if (std::strncmp(a->name, "he2", 3) == 0) mark(a, t.he2);
  }
  vkpcHisu(re);
}

// Every selected residue of every VEK-object; stops at the first that is
// not a universal histidine, the ones before it changed.
int setTautomers(int slot, const Tautomer& t) {
  uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0 || !(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      for (S_RE* re = ml->firstRes; re && re->ml == ml; re = re->next) {
        if (!(re->selMask & bit)) continue;
        if (!isUniversalHistidine(re)) return wrer("tautomer can be set only for universal histidine residues");
        applyTautomer(re, t);
      }
    }
  }
  return 1;
}

}  // namespace settorsion

int vkSetTorsion() {
  int vslot = settorsion::findSlot(WD_VSELCONST);
  if (vslot >= 0) return settorsion::phaseToDihedral(vslot);
  int aslot = settorsion::findSlot(WD_ASELCONST);
  if (aslot >= 0) return settorsion::turnDihedral(aslot);
  return settorsion::wrongArguments();
}

int vkSetTautomerForm() {
  int slot = settorsion::findSlot(WD_ASELCONST);
  int level = slot >= 0 ? sh->slotLevel[slot] : LEVEL_NONE;
  const char* name = fncmst(nullptr);
  // Without a name: a form of the stored tautomer set.
  if (!name && (level == LEVEL_MOLECULE || level == LEVEL_RESIDUE)) return vkSetTautomer();
  if (level != LEVEL_RESIDUE) return wrer("select histidine residue(s)");
  const settorsion::Tautomer* t = settorsion::tautomerNamed(name);
  if (!t) return wrer("hid/hie/hip tautomer name expected");
  return settorsion::setTautomers(slot, *t);
}
