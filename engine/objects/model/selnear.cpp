// Special selections by neighbourhood and bonds: atoms near a selection
// (slSphere), over-long bonds, neighbour counts, bonded hydrogens and
// terminal atoms, hydrogens taken out, displayed atoms and the slot of one
// atom. Van der Waals radii come from the force field's parameter table.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

namespace selnear {

double distance2(const S_AT* a, const S_AT* b) {
  double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return dx * dx + dy * dy + dz * dz;
}

// Sets the bit on the whole path up to the object. The walks here skip an object whose bit is
// clear, and slSphere also tests residue and molecule, so an atom marked alone would be missed.
void markWithAncestors(S_AT* a, uint32_t bit) {
  a->selMask |= bit;
  a->re->selMask |= bit;
  a->re->ml->selMask |= bit;
  a->re->ml->ob->selMask |= bit;
}

// A fresh destination at atom level.
void startAtoms(int dest) {
  zcslat(dest);
  sh->slotLevel[dest & 31] = LEVEL_ATOM;
}

bool marked(const S_AT* a, uint32_t bit) { return a->selMask & bit; }

int residueClassOf(const S_RE* re) { return re->rety ? re->rety->classIndex : RETY_UNKNOWN_CLASS; }

bool isBackbone(const S_AT* a) { return !strcmp(a->name, "ca") || !strcmp(a->name, "n") || !strcmp(a->name, "c"); }

// 0.6 x 1.2 of the pair's radius sum, compared squared.
bool tooLong(const S_AT* a, const S_AT* b) {
  // With radii 1.7 and 1.5 the limit is 0.72 * 3.2 = 2.304, so a squared distance above about 5.31
  // is too long. Where both radii are 0, any separation counts as too long.
  double limit = 0.72 * (vdwRadius(a) + vdwRadius(b));
  return distance2(a, b) > limit * limit;
}

bool usable(const S_AT* a, uint32_t bit) { return marked(a, bit) && !isVirtual(a); }

// The peptide links of one molecule: the last backbone atom of an amino
// acid residue against the first atom of the next one.
void longPeptideLinks(S_ML* ml, uint32_t s, uint32_t d) {
  S_AT* last = nullptr;
  for (S_RE* re = ml->firstRes; re; re = re->next) {
    if (residueClassOf(re) != 0) {
      // A residue of another class breaks the chain, so no link is tested across it.
      last = nullptr;
      continue;
    }
    S_AT* first = residueAtoms(re);
    // The first atom must itself be a backbone atom. A residue that begins with some other atom
    // yields no link to its predecessor.
    if (last && first && isBackbone(first) && usable(last, s) && usable(first, s) && tooLong(last, first)) {
      markWithAncestors(last, d);
      markWithAncestors(first, d);
    }
    last = nullptr;
    // The atom chain runs on into the next residue, hence the test on a->re. For atoms n, ca, cb,
    // c, o this leaves last at c.
    for (S_AT* a = first; a && a->re == re; a = a->next)
      if (isBackbone(a)) last = a;
  }
}

bool isHydrogen(const S_AT* a) {
  int code = atomCode(a);
  return code >= 0 && code < 50;
}

// The non-polar hydrogen test of unsl_h.
bool isNonPolarHydrogen(const S_OB* ob, const S_AT* a) {
  // Objects of type 0 go by the MMFF type, others by names: an "h" atom whose first listed
  // neighbour starts with "c". An atom without a code or without neighbours is kept.
  if (ob->type == 0) return a->code && a->code->mmffType == 5;
  return a->name[0] == 'h' && a->nb && a->nb[0] && a->nb[0]->name[0] == 'c';
}

}  // namespace selnear

using namespace selnear;

double vdwRadius(const S_AT* atom) {
  // Radius 0 stands for no code, no loaded table or an index outside the table, so callers can add
  // radii without checks.
  if (!atom->code || !sh->vwty) return 0;
  int t = atom->code->vdwType;
  return t >= 0 && t < sh->nvwty ? sh->vwty[t].rvw : 0;
}

int slSphere(int slot, double radius) {
  // The scratch slot holds the source marks during the search. sl_one_atom uses the slot just
  // below it, so the two do not overwrite each other.
  int scratch = sh->tmpAtomSlot;
  if (scratch <= sh->nAtomSelections + 3) return wrer("[3160] too many a_selections"), -1;
  int level = sh->slotLevel[slot & 31];
  if (settingOn("l_bug")) wrou("selecting sphere ....  lv=%d radius=%f\n", level, radius);
  uint32_t s = slotBit(slot), w = slotBit(scratch);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & s)) continue;
    // The slot as it was, so that atoms added now do not grow the sphere.
    ob->selMask = slotMoved(ob->selMask, scratch, slot);
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      ml->selMask = slotMoved(ml->selMask, scratch, slot);
      for (S_RE* re = ml->firstRes; re; re = re->next) re->selMask = slotMoved(re->selMask, scratch, slot);
    }
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask = slotMoved(a->selMask, scratch, slot);
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & w) || !(a->re->selMask & w) || !(a->re->ml->selMask & w)) continue;
      // A negative radius means a gap between van der Waals surfaces. With -0.5 and radii 1.7 and
      // 1.5, ra is 2.2 and r is 3.7, so b is taken up to a squared distance of 13.69.
      double ra = radius >= 0 ? radius : vdwRadius(a) - radius;
      // Only atoms of the same object are searched. Atom a meets itself at distance 0 and so stays
      // selected.
      for (S_AT* b = obFirstAtom(ob); b; b = b->next) {
        double r = radius >= 0 ? ra : ra + vdwRadius(b);
        if (distance2(a, b) <= r * r) markWithAncestors(b, s);
      }
    }
  }
  return 0;
}

int selectLongBonds(int source, int dest) {
  uint32_t s = slotBit(source), d = slotBit(dest);
  // The destination is cleared before the source is read, so the two must be different slots.
  startAtoms(dest);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & s)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!usable(a, s)) continue;
      // The neighbour list may be null and ends with a null pointer. A bond met from both ends is
      // marked twice, which changes nothing.
      for (S_AT** p = a->nb; p && *p; p++)
        if (usable(*p, s) && tooLong(a, *p)) {
          markWithAncestors(a, d);
          markWithAncestors(*p, d);
        }
    }
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) longPeptideLinks(ml, s, d);
  }
  a_ascend(dest);
  return 1;
}

int selectByNofNeighbors(int source, int dest, int n) {
  startAtoms(dest);
  // Above 8 neighbours the result is an empty destination, still reported as success.
  if (n > 8) return 1;
  uint32_t s = slotBit(source), d = slotBit(dest);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & s)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (usable(a, s) && n_neib(a) == n) markWithAncestors(a, d);
  }
  a_ascend(dest);
  return 1;
}

int addTerminalAtoms(int source, int dest, unsigned flags) {
  a_copy(dest, source);
  sh->slotLevel[dest & 31] = LEVEL_ATOM;
  return addTerminalAtomsInplace(dest, flags);
}

int addTerminalAtomsInplace(int slot, unsigned flags) {
  uint32_t s = slotBit(slot);
  bool hydrogens = flags & 0x8000000u, onCarbon = flags & 4u;
  // Collected first: atoms added now are not extended in turn.
  std::vector<S_AT*> added;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & s)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!marked(a, s)) continue;
      for (S_AT** p = a->nb; p && *p; p++) {
        // In hydrogen mode a neighbour must be a hydrogen, and those on carbon need flag 4 as
        // well. Otherwise a neighbour with a single bond is added, since that bond is the one to
        // a.
        if (hydrogens ? isHydrogen(*p) && (onCarbon || a->name[0] != 'c') : bondCount(*p) == 1) added.push_back(*p);
      }
    }
  }
  for (S_AT* b : added) {
    if (hydrogens) b->selMask |= s;
    else markWithAncestors(b, s);
  }
  return 1;
}

int unsl_h(int slot, int kind) {
  // Kind 1 drops non-polar hydrogens, 2 all hydrogens, and 3 non-polar ones except in residues of
  // class 1. Other kinds leave the slot as it is.
  if (kind < 1 || kind > 3) return 1;
  uint32_t s = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & s)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      bool drop = kind == 2 ? isHydrogen(a) : isNonPolarHydrogen(ob, a);
      if (kind == 3 && a->re->rety && a->re->rety->classIndex == 1) drop = false;
      if (drop) a->selMask &= ~s;
    }
  }
  a_ascend(slot);
  return 1;
}

int sldsat(int slot) {
  uint32_t s = slotBit(slot);
  // No object is skipped for a clear bit, because the display state replaces the slot's former
  // atom marks instead of filtering them.
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (a->dsw[0] || a->re->dsw[0]) a->selMask |= s;
      else a->selMask &= ~s;
    }
  a_ascend(slot);
  return 1;
}

// On success returns the slot number, not a status. Each call reuses the same temporary slot, so
// the selection lasts only until the next one.
int sl_one_atom(S_AT* atom) {
  if (sh->tmpAtomSlot <= sh->nAtomSelections + 3) return wrer("too many a_selections");
  int slot = sh->tmpAtomSlot - 1;
  zcslat(slot);
  markWithAncestors(atom, slotBit(slot));
  sh->slotLevel[slot] = LEVEL_ATOM;
  return slot;
}
