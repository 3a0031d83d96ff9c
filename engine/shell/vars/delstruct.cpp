// Deleting parts of molecular objects by sub-command: links of molecules to
// sequences and alignments, linked variables, hydrogens, atom and residue
// tethers, distance restraints between two selections, and variable
// restraints.
#include <cstdlib>
#include <vector>

#include "engine/forcefield/energy/restrainty.h"
#include "engine/objects/model/eqvars.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/objdelete.h"
#include "engine/shell/interp/objloops.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/delete.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace delstruct {

// Carries out the delete sub-commands on the object tree, walking objects, molecules, residues and
// atoms and testing one selection bit at each level. The command handlers take their selections
// from the pending command words through nextSlot and turn a slot into a mask with slotBit. Links,
// tethers and restraints are cleared in place, the display marks going with what they show.
// Hydrogens are collected first and removed afterwards through dtOneAtom, because removal changes
// the lists being walked.
const char kLinkSyntax[] =
    "Syntax:\n  delete link variable # groups of linked variables in the current object\n  delete "
    "link <ms_> [sequence|alignment] # linked sequences and/or alignments\n";

// Marks in an atom's display word 0: the first is cleared with the tether, the second only when
// the last restraint entry has gone.
const uint32_t kTetherShown = 0x800, kRestraintShown = 0x1000;

// The slot of the next atom-selection word, or -1.
int nextSlot() {
  // A constant selection is asked for first; a named one is taken only when there is none.
  S_CMWD* w = gecmar(WD_ASELCONST);
  if (!w) w = gecmar(WD_ASELECTION);
  if (!w) return -1;
  // A constant carries the slot in the word itself, a variable in its record. The mask keeps the
  // result within 0 to 31, one bit of a 32-bit selection mask, and so never equal to the -1 for no
  // word.
  return (w->type == WD_ASELCONST ? static_cast<int>(w->code)
                                  : static_cast<const S_VASLAT*>(w->value)->slot) & 31;
}

bool isHydrogen(const S_AT* at) { return at->name[0] == 'h' || at->name[0] == 'H'; }

// An atom's own bit is not enough: its object must carry the bit too, so a bit left on an atom of
// an unselected object is ignored.
bool marked(const S_AT* at, uint32_t bit) {
  return (at->selMask & bit) && at->re && at->re->ml && (at->re->ml->ob->selMask & bit);
}

// Tells whether there was a tether to remove, so that callers can add the result to their counts.
bool clearTether(S_AT* at) {
  if (!at->vk || !at->vk->tetherTo) return false;
  at->vk->tetherTo = nullptr;
  at->dsw[0] &= ~kTetherShown;
  return true;
}

S_AT* caOf(S_RE* re) {
  // The atom list runs on into the next residue, so the walk stops at the first atom that belongs
  // to another one. The name must be exactly two letters in either case: "ca" and "CA" match,
  // "ca1" does not.
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if ((a->name[0] == 'c' || a->name[0] == 'C') && (a->name[1] == 'a' || a->name[1] == 'A') && !a->name[2])
      return a;
  return nullptr;
}

int clearResidueTethers(S_RE* re) {
  int n = 0;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) n += clearTether(a) ? 1 : 0;
  return n;
}

bool isAmino(const S_RE* re) { return re->rety && re->rety->classIndex == 0; }

// Tethers around breaks of the template along the selected molecules.
int loopTethers(int slot) {
  uint32_t bit = slotBit(slot);
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0 || !(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      for (S_RE* re = ml->firstRes; re && re->next;) {
        S_RE* next = re->next;
        S_AT* a = caOf(re);
        S_AT* b = caOf(next);
        // Only the first residue of the pair has to be selected, so a break at the end of the
        // selection also clears the residue just outside it.
        if (!(re->selMask & bit) || !isAmino(re) || !isAmino(next) || !a || !b || !a->vk->tetherTo) {
          re = next;
          continue;
        }
        if (b->vk->tetherTo) {
          S_RE* ta = a->vk->tetherTo->re;
          S_RE* tb = b->vk->tetherTo->re;
          // Neighbours tethered to neighbours are kept: 10 and 11 on template residues 20 and 21
          // stay, but on 20 and 25 both are cleared.
          if (ta && tb && ta->next != tb) {
            n += clearResidueTethers(re) + clearResidueTethers(next);
            re = next->next;
            continue;
          }
          re = next;
          continue;
        }
        // An untethered stretch: the residues on both sides lose theirs.
        S_RE* end = next->next;
        while (end && !(caOf(end) && caOf(end)->vk->tetherTo)) end = end->next;
        // If residue 5 is tethered, 6 to 8 are not and 9 is, then 5 and 9 are cleared. With no
        // tethered residue further on, end is null, only the left side is cleared and the molecule
        // is finished.
        n += clearResidueTethers(re);
        if (end) n += clearResidueTethers(end);
        re = end;
      }
    }
    ob->flags |= NODE_CHANGED;
  }
  return n;
}

// Restraint entries of at whose partner is marked in bit go; an emptied
// list goes with its display bit.
int dropRestraints(S_AT* at, uint32_t partnerBit) {
  S_VK* vk = at->vk;
  if (!vk || !vk->cn) return 0;
  int kept = 0, removed = 0;
  for (int i = 0; vk->cn[i].partner; i++) {
    S_CNLI& c = vk->cn[i];
    // Entries whose type has kind 2 or more stay whatever their partner; an entry without a type
    // goes by the partner's mark alone.
    bool drop = (c.partner->selMask & partnerBit) && !(c.type && c.type->kind >= 2);
    if (drop) {
      // The entry owns this block, and its place may be overwritten by the next kept entry, so it
      // is freed now.
      free(c.more);
      removed++;
    } else {
      // Closes the gaps in place; kept never passes i, so no unread entry is lost. With A, B, C
      // and B dropped, C moves to index 1 and the end mark goes to index 2.
      vk->cn[kept++] = c;
    }
  }
  vk->cn[kept] = S_CNLI{};
  if (kept == 0) {
    free(vk->cn);
    vk->cn = nullptr;
    at->dsw[0] &= ~kRestraintShown;
  }
  return removed;
}

}  // namespace delstruct

using namespace delstruct;

int vkDtLink(unsigned long long bits) {
  bool info = settingOn("l_info");
  if (bits & 0x10000) {
    S_OB* ob = sh->cuob;
    if (!ob || ob->type != 0) return wrer(" can not delete links in a non-VEK object");
    int groups = 0;
    // Counted before freeEqGroups, since the list can't be walked afterwards.
    for (S_EQGR* g = eqGroupsOf(ob); g; g = g->next) groups++;
    freeEqGroups(ob);
    for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
      if (!at->vk) continue;
      at->vk->tMask &= ~0x10u;
      at->vk->aMask &= ~0x10u;
      at->vk->bMask &= ~0x10u;
    }
    if (info) wrou(" Info> %d groups of variable link%c deleted\n", groups, groups == 1 ? ' ' : 's');
    return 1;
  }
  int slot = nextSlot();
  if (slot < 0) return wrer("wrong arguments. %s", kLinkSyntax);
  uint32_t bit = slotBit(slot);
  // Naming neither kind or both means both; naming one switches the other off.
  bool seq = (bits & 0x4000000000ULL) || !(bits & 2);
  bool ali = (bits & 2) || !(bits & 0x4000000000ULL);
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      // A molecule without a linked sequence is passed over, even for its alignment. One that
      // loses both links counts as two.
      if (!(ml->selMask & bit) || !ml->seq) continue;
      if (ali && ml->ali) {
        ml->ali = nullptr;
        n++;
      }
      if (seq) {
        ml->seq = nullptr;
        n++;
      }
    }
  }
  if (info) wrou(" Info> %d link%c deleted\n", n, n == 1 ? ' ' : 's');
  return 1;
}

// Removes an atom from the inside out: its bonds, the atom, then the residue and the molecule if
// they were emptied. An emptied object is left to the caller. The residue and molecule are noted
// before dtAtom, as the atom can't be read after it.
void dtOneAtom(S_AT* atom, int* counter) {
  if (!atom || !atom->re) return;
  // After a success k stays, because the next partner has moved into the freed place; it advances
  // only past a bond that could not be deleted, or the loop would not end.
  for (int k = 0; atom->nb && atom->nb[k];)
    if (!mkDtBond(atom, atom->nb[k], 1, nullptr, 0x100)) k++;
  S_RE* re = atom->re;
  S_ML* ml = re->ml;
  dtAtom(atom);
  if (counter) (*counter)++;
  if (!residueAtoms(re)) {
    dtResidue(re, 0);
    if (ml && !ml->firstRes) dtMolecule(ml, KF_object);
  }
}

int dtHydrogen(int all) {
  if (S_VAPTAY* p = gecmptay(1)) return dtHydrogenChemical(p, all);
  if (vknoob()) return 0;
  S_OB* ob = sh->cuob;
  if (ob->type == 0) return wrer("[1122] cannot delete hydrogens from an VEK object. Hint: strip a_");
  // Deleting during the walk would destroy the atom whose next pointer the loop needs.
  std::vector<S_AT*> doomed;
  for (S_AT* at = obFirstAtom(ob); at; at = at->next)
    if (at->name[0] == 'h') doomed.push_back(at);
  int n = 0;
  for (S_AT* at : doomed) dtOneAtom(at, &n);
  if (!ob->firstMol) dtObject(ob, 0);
  // Molecules may have gone with their last atom.
  countObject();
  if (n) {
    if (settingOn("l_info")) wrou(" Info> %d atom%s deleted\n", n, n == 1 ? "" : "s");
    if (sh->graphicsActive) compileLists(0xf7fff, 0), vkRedraw(0);
  } else if (settingOn("l_warn")) {
    wrwarn(" Warning> [106] no hydrogens found for deletion\n");
  }
  return 1;
}

int dtHydrogenSel(int slot, S_OB* object, int* count, unsigned long long bits) {
  if (!object) return 1;
  uint32_t bit = slotBit(slot);
  std::vector<S_AT*> doomed;
  for (S_AT* at = obFirstAtom(object); at; at = at->next) {
    if (at->name[0] != 'h') continue;
    int partners = 0, selected = 0;
    for (int k = 0; at->nb && at->nb[k]; k++) {
      partners++;
      if (at->nb[k]->selMask & bit) selected++;
    }
    // An unselected hydrogen goes with its selected sole partner; one with two partners goes only
    // if it is selected itself.
    if ((at->selMask & bit) || (partners == 1 && selected == 1)) doomed.push_back(at);
  }
  int n = 0;
  for (S_AT* at : doomed) dtOneAtom(at, &n);
  if (count) *count = n;
  if ((bits & KF_info) && n) wrou(" Info> %d atom%s deleted\n", n, n == 1 ? "" : "s");
  if ((bits & KF_graphic) && n && sh->graphicsActive) compileLists(0xf7fff, 0), vkRedraw(0);
  return 1;
}

int vkDtTether() {
  int slot = nextSlot();
  int atoms = 0, residues = 0;
  // Without a selection, atom tethers go from the current object only, but residue tethers from
  // all objects.
  if (slot < 0) {
    S_OB* cu = sh->cuob;
    if (cu && cu->type == 0) {
      for (S_AT* at = obFirstAtom(cu); at; at = at->next) atoms += clearTether(at) ? 1 : 0;
      cu->flags |= NODE_CHANGED;
    }
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
        for (S_RE* re = ml->firstRes; re; re = re->next)
          if (re->linkedRes) re->linkedRes = nullptr, residues++;
  } else if (delcmd::has(cm_loop)) {
    atoms = loopTethers(slot);
  } else {
    uint32_t bit = slotBit(slot);
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      if (!(ob->selMask & bit)) continue;
      if (ob->type == 0)
        for (S_AT* at = obFirstAtom(ob); at; at = at->next)
          if (at->selMask & bit) atoms += clearTether(at) ? 1 : 0;
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
        if (!(ml->selMask & bit)) continue;
        bool left = false;
        for (S_RE* re = ml->firstRes; re; re = re->next) {
          if ((re->selMask & bit) && re->linkedRes) re->linkedRes = nullptr, residues++;
          if (re->linkedRes) left = true;
        }
        // If a linked residue remains in a partly selected molecule, the whole molecule loses its
        // links. These extra ones are not counted: with 10 linked residues and 3 selected, all 10
        // are cleared and 3 reported.
        if (left)
          for (S_RE* re = ml->firstRes; re; re = re->next) re->linkedRes = nullptr;
      }
    }
  }
  if (sh->graphicsActive) compileLists(2048, 0), vkRedraw(0);
  if (settingOn("l_info"))
    wrou(" Info> %d atom tethers deleted, %d residue tethers deleted\n", atoms, residues);
  return 1;
}

int vkDtDrestraint() {
  if (delcmd::has(cm_help)) {
    wrou(" %s", " Syntax:\n  delete drestraints [<as1> [<as2>]]\n");
    return 1;
  }
  int a = nextSlot();
  int b = a >= 0 ? nextSlot() : -1;
  return dtDrestraint(a, b, settingOn("l_info") ? KF_info : 0ULL);
}

int dtDrestraint(int slot1, int slot2, unsigned long long bits) {
  if (slot1 < 0) {
    int named = sh->nAtomSelections;
    // Temporary slots are handed out downwards, towards the named selections. With 10 named ones
    // the temporary slot must still be at least 14.
    if (named + 3 >= sh->tmpAtomSlot) return wrer("too many a_selections");
    slot1 = sh->tmpAtomSlot--;
    slcuob(slot1);
  }
  // A single selection means restraints with both ends inside it.
  if (slot2 < 0) slot2 = slot1;
  uint32_t one = slotBit(slot1), two = slotBit(slot2);
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0 || !(ob->selMask & one)) continue;
    for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
      // Entries are dropped from both sides, and n counts entries, so a restraint listed at both
      // of its atoms counts twice.
      if (marked(at, one)) n += dropRestraints(at, two);
      if (marked(at, two)) n += dropRestraints(at, one);
    }
  }
  if (sh->graphicsActive) compileLists(4096, 0), vkRedraw(0);
  if (bits & KF_info) wrou(" Info> %d drestraints deleted\n", n);
  return 1;
}

int dtObDrestraint(S_OB* object, unsigned long long bits) {
  S_OB* saved = sh->cuob;
  // Negative slots make dtDrestraint select from the current object, so this one is made current
  // for the call and the former one put back.
  sh->cuob = object;
  int r = dtDrestraint(-1, -1, bits);
  sh->cuob = saved;
  return r;
}

int vkDtVrestraint() {
  S_OB* ob = sh->cuob;
  if (!ob || !ob->rs) return 1;
  // The array ends at the entry with a null on; these blocks must go before the array that points
  // to them.
  for (S_RS* r = ob->rs; r->on; r++) free(r->on);
  free(ob->rs);
  ob->rs = nullptr;
  return 1;
}
