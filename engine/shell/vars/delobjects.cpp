// The delete command's object paths: objects of object-level selections,
// molecules of molecule-level selections (whole objects when every molecule
// goes, stacks cut first), and atoms with their bonds, the residues and
// molecules they leave empty taken out in one walk per molecule.
#include <unordered_set>
#include <vector>

#include "engine/objects/model/modelcmd_services.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objdelete.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/stackfix.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/delete.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace delobjects {

using delcmd::has;

const char* plural(int n) { return n == 1 ? "" : "s"; }

// The slots of the remaining selection words; false (after the message)
// when one has another level.
bool selectionSlots(int level, const char* message, std::vector<int>* slots) {
  // The walk starts after the command's own word. Words of other types and selection variables
  // without a value are skipped, so true can come back with an empty list.
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) {
    int slot;
    if (w->type == WD_ASELCONST) slot = static_cast<int>(w->code);
    else if (w->type == WD_ASELECTION && w->value) slot = static_cast<const S_VASLAT*>(w->value)->slot;
    else continue;
    // Only the low five bits count, so the index stays within 0 to 31 and fits one bit of the
    // 32-bit selection masks: 35 becomes 3.
    slot &= 31;
    // Callers collect every slot before they delete, so one word of the wrong level stops the
    // command while all objects are still intact.
    if (sh->slotLevel[slot] != level) return wrer(message, "delete"), false;
    slots->push_back(slot);
  }
  return true;
}

// Objects flagged OB_SYSTEM are passed over without a message by the object, molecule and atom
// paths alike.
bool deletable(const S_OB* ob) { return !(ob->flags & OB_SYSTEM); }

int countMolecules(const S_OB* ob) {
  int n = 0;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) n++;
  return n;
}

void redraw() {
  if (!sh->graphicsActive) return;
  compileLists(0xf7fff, 0);
  vkRedraw(0);
}

// Cuts each run of consecutive selected molecules out of the object's
// stored stack.
void cutStoredStack(S_OB* ob, uint32_t bit) {
  // With molecules 2, 3 and 5 of five selected, the calls cover 2 to 3 and then 5 to 5. The link
  // after the run is read once the call is done, so the molecules must still be in the list here.
  for (S_ML* ml = ob->firstMol; ml;) {
    if (!(ml->selMask & bit)) {
      ml = ml->next;
      continue;
    }
    S_ML* last = ml;
    while (last->next && (last->next->selMask & bit)) last = last->next;
    cmdtMolStack(ml, last, nullptr);
    ml = last->next;
  }
}

// The molecules of one object selected by bit; -1 when the command must
// end (a failed rebuild), else the number deleted.
int moleculesOf(S_OB* ob, uint32_t bit) {
  // Both counts are needed before anything is touched, because a fully selected object takes a
  // different route from a partly selected one.
  int total = 0, selected = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    total++;
    if (ml->selMask & bit) selected++;
  }
  if (!selected) return 0;
  // The object goes as a whole and must not be used afterwards; the caller has already fetched the
  // next one.
  if (selected == total) {
    dtObject(ob, KF_all);
    return total;
  }
  // This must precede the deletion loop: the runs to cut are found from the selection bits of
  // molecules that are still linked.
  if (ob->storedStack) cutStoredStack(ob, bit);
  unsigned long long flags = has(cm_restore) ? KF_stack : 0ULL;
  for (S_ML* ml = ob->firstMol; ml;) {
    // The successor is fetched first, since the deletion may take ml and its link away.
    S_ML* next = ml->next;
    if (ml->selMask & bit) dt1Molecule(ml, flags);
    ml = next;
  }
  dtAllVrestraint(ob);
  if (!ob->firstMol) {
    dtObject(ob, KF_all);
    return selected;
  }
  // By now the selected molecules are gone, so -1 means that the command stops here, not that the
  // object is unchanged.
  if (ob == sh->cuob && ob->type == 0 && !vkge()) return -1;
  return selected;
}

// Bonded hydrogens of selected atoms join the selection.
void addHydrogens(S_OB* ob, uint32_t bit) {
  // Only the first letter of the name is tested. The bit is set during the walk, so a hydrogen
  // added early can bring in one bonded to it further on, but not one already passed.
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
    if ((at->selMask & bit) || (at->name[0] != 'h' && at->name[0] != 'H') || !at->nb) continue;
    for (int k = 0; at->nb[k]; k++) {
      if (at->nb[k]->selMask & bit) {
        at->selMask |= bit;
        break;
      }
    }
  }
}

// Removes every bond of the atom, going to the next neighbour only when
// a removal fails.
void dropBonds(S_AT* at) {
  bool trace = settingOn("l_bug");
  // After a successful removal k stays put, because the next neighbour is expected to move into
  // that place. With neighbours A, B and C, removing A puts B at 0; if B then fails, k becomes 1
  // and C is tried. The list pointer is tested again on each turn in case the last removal cleared
  // it.
  for (int k = 0; at->nb && at->nb[k];) {
    if (trace) wrou(" Debug> deleting bonds to neighbors: %s %s\n", at->name, at->nb[k]->name);
    if (!mkDtBond(at, at->nb[k], 1, nullptr, 0x100)) k++;
  }
}

// The selected atoms of a Cartesian object, the residues and molecules
// they leave empty, and the object when nothing is left.
int atomsOfCartesian(S_OB* ob, uint32_t bit) {
  addHydrogens(ob, bit);
  // The atoms are gathered first, as deleting them during the walk would break the chain that the
  // walk follows.
  std::vector<S_AT*> doomed;
  for (S_AT* at = obFirstAtom(ob); at; at = at->next)
    if (at->selMask & bit) doomed.push_back(at);
  if (doomed.empty()) return 0;
  UndoClearOnce once;
  std::vector<S_ML*> touched;
  std::unordered_set<S_ML*> seen;
  for (S_AT* at : doomed) {
    // The molecule must be read before dtAtom takes the atom away. The set lets each molecule in
    // once, while the vector keeps the order in which they were met.
    S_ML* ml = at->re->ml;
    if (seen.insert(ml).second) touched.push_back(ml);
    dropBonds(at);
    dtAtom(at);
  }
  // Cleaning waits until all the atoms are gone, so a molecule that lost fifty atoms is walked
  // once, not fifty times.
  for (S_ML* ml : touched) {
    dtEmptyResidues(ml, 0);
    if (!ml->firstRes) dtMolecule(ml, KF_object);
  }
  if (!ob->firstMol) dtObject(ob, KF_all);
  // Only the number of stored pointers is used here, as the atoms they named are gone. Hydrogens
  // that joined the selection are included.
  return static_cast<int>(doomed.size());
}

// In an internal-coordinate object only whole molecules go; *refused
// counts the partly selected ones.
int atomsOfInternal(S_OB* ob, uint32_t bit, int* refused) {
  // For a molecule with 12 counted atoms, 12 marked delete it and add 12 to the result; 11 marked
  // leave it whole and add one to *refused; none marked change nothing.
  int deleted = 0;
  for (S_ML* ml = ob->firstMol; ml;) {
    S_ML* next = ml->next;
    int atoms = 0, marked = 0;
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      // The atom chain runs on beyond the residue, so the owner test is what ends the inner loop.
      for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) {
        // Virtual atoms count on neither side, so one left unselected does not keep its molecule
        // from being deleted.
        if (isVirtual(at)) continue;
        atoms++;
        if (at->selMask & bit) marked++;
      }
    }
    if (marked && marked == atoms) {
      deleted += atoms;
      dt1Molecule(ml, 0);
    } else if (marked) {
      (*refused)++;
    }
    ml = next;
  }
  if (!ob->firstMol) dtObject(ob, KF_all);
  return deleted;
}

}  // namespace delobjects

using namespace delobjects;

// With further words, the objects selected in their slots go. The class keyword alone takes every
// deletable object, provided there is a current one. With neither, the slot list is empty and
// nothing is deleted.
int delcmd::deleteObjects(bool classGiven) {
  if (settingOn("l_bug")) wrou(" Debug> deleting objects\n");
  bool words = sh->command && sh->command->next;
  int deleted = 0;
  if (words || !classGiven) {
    std::vector<int> slots;
    if (!selectionSlots(LEVEL_OBJECT, "[1081] wrong LEVEL of selection. Select objects. E.g.: %s  a_*.", &slots))
      return 0;
    for (int slot : slots) {
      uint32_t bit = slotBit(slot);
      // Slots are handled one after another, so an object selected in two of them is gone before
      // the second pass and is counted once.
      for (S_OB* ob = sh->firstObject; ob;) {
        S_OB* next = ob->next;
        if ((ob->selMask & bit) && deletable(ob)) {
          dtObject(ob, KF_all);
          deleted++;
        }
        ob = next;
      }
    }
  } else if (sh->cuob) {
    for (S_OB* ob = sh->firstObject; ob;) {
      S_OB* next = ob->next;
      if (deletable(ob)) {
        dtObject(ob, KF_all);
        deleted++;
      }
      ob = next;
    }
  }
  countObject();
  if (deleted) redraw();
  if (settingOn("l_info")) wrou(" Info> %d Object%s deleted\n", deleted, plural(deleted));
  return 1;
}

int delcmd::deleteMolecules(bool classGiven) {
  if (settingOn("l_bug")) wrou(" Debug> deleting molecules\n");
  // Unlike deleteObjects, the class keyword alone does not mean everything here: it is refused.
  if (classGiven && !(sh->command && sh->command->next)) return wrer("[1082] No molecule selected\n");
  std::vector<int> slots;
  if (!selectionSlots(LEVEL_MOLECULE, "[1083] wrong LEVEL of selection. Select molecules. E.g.: %s  a_*", &slots))
    return 0;
  int deleted = 0;
  for (int slot : slots) {
    uint32_t bit = slotBit(slot);
    for (S_OB* ob = sh->firstObject; ob;) {
      S_OB* next = ob->next;
      // The object's own mask serves as a first filter; the molecules are walked only where it
      // carries the bit.
      if (deletable(ob) && (ob->selMask & bit)) {
        int n = moleculesOf(ob, bit);
        if (n < 0) return 0;
        deleted += n;
      }
      ob = next;
    }
  }
  // Finding nothing to delete is a warning, not a failure, so the result is still 1.
  if (!deleted) {
    if (settingOn("l_warn")) wrwarn(" Warning> [103] no molecules were selected for deleting\n");
    return 1;
  }
  countObject();
  if (settingOn("l_info")) wrou(" Info> %d Molecule%s deleted\n", deleted, plural(deleted));
  redraw();
  return 1;
}

int delcmd::deleteAtoms(bool classGiven) {
  if (settingOn("l_bug")) wrou(" Debug> deleting residues and atoms\n");
  if (classGiven && !(sh->command && sh->command->next)) return wrer("[1084] No atoms selected\n");
  std::vector<int> slots;
  // The slot's level is not checked here, unlike in selectionSlots; the bits on the atoms decide
  // what goes.
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) {
    if (w->type == WD_ASELCONST) slots.push_back(static_cast<int>(w->code) & 31);
    else if (w->type == WD_ASELECTION && w->value) slots.push_back(static_cast<const S_VASLAT*>(w->value)->slot & 31);
  }
  int deleted = 0, refused = 0;
  for (int slot : slots) {
    uint32_t bit = slotBit(slot);
    int before = deleted;
    for (S_OB* ob = sh->firstObject; ob;) {
      S_OB* next = ob->next;
      // Type 0 objects lose whole molecules only; all other types can lose single atoms.
      if (deletable(ob) && (ob->selMask & bit))
        deleted += ob->type == 0 ? atomsOfInternal(ob, bit, &refused) : atomsOfCartesian(ob, bit);
      ob = next;
    }
    // The count from before this slot shows whether its own pass deleted something; otherwise the
    // slot's level is left alone.
    if (deleted > before && sh->slotLevel[slot] > LEVEL_NONE) a_ascend(slot);
  }
  if (deleted) {
    countObject();
    if (settingOn("l_info")) wrou(" Info> %d atom%s deleted\n", deleted, plural(deleted));
    redraw();
  } else if (refused && settingOn("l_warn")) {
    wrwarn(" Warning> [104] individual atoms or residues can only be deleted in non-VEK objects.\n"
           " Warning> For VEK objects: select all atoms, molecules or objects\n");
  }
  return 1;
}
