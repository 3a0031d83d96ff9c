// The selection functions computed inline: Obj (whole objects), Res
// (residues, capping groups, residues of an alignment's sequence), Next
// (the following node, bonded neighbours, tree parents, branches, stems,
// the nearest atom), Acc (accessible atoms or residues) and Mol (whole
// molecules). Every result is a temporary slot holding a copy: the source
// selection, named or not, is never changed.
#include <cfloat>
#include <cstdlib>
#include <vector>

#include "chem/shell/chemhandles.h"  // chemical_as_molfile
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/functions/objects/fusw.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/vars/vkvars.h"

int fnSelectionResult(S_CMWD* w, int slot) {
  S_VASLAT* r = mkbfslat(slot);
  if (!r) return 0;
  w->type = WD_ASELCONST;
  w->code = slot;
  w->real = slot;
  w->value = r;
  return 1;
}

int fnVarSelectionResult(S_CMWD* w, int slot) {
  S_VASLVA* r = mkbfslva(slot);
  if (!r) return 0;
  w->type = WD_VSELCONST;
  w->code = slot;
  w->real = slot;
  w->value = r;
  return 1;
}

int fnSlotOf(const S_VASLAT* s) { return s ? s->slot & 31 : 0; }
int fnSlotOf(const S_VASLVA* s) { return s ? s->slot & 31 : 0; }

namespace fselect {

const char* const kObjHelp = "object level function. Syntax:\n  Obj( <as> ) => <os>\n";
const char* const kResHelp =
    "residue level selection function. Syntax:\n  Res(<as> [append] ) => <rs> #append adds termini\n  "
    "Res(<ali> <i_seq|seq> ) => <rs_of_seq_in_ali>\n";
const char* const kNextHelp =
    "returns next element Syntax:\n  Next(<as>)=> <as_nextInList>\n  Next(<a_atom> bond|tree|reverse) => "
    "<as_bondedNeighbors>\n  Next(<a_vek_atoms> tree|reverse all ) => <as_branch|stem>\n";
const char* const kAccHelp =
    "Syntax:\n Acc(<as_>|<rs_> [<r_minFractionAccesible> (0:1: 0.25 for residues, 0.1 atoms)]) => "
    "<as|rs_solventAccessible>\n";
const char* const kMolHelp = "Syntax: \n Mol( <as_> ) => <as_>\n Mol( <chem[1]> ) => <s_molFile>\n";

int kindOf(const S_RE* re) { return re && re->rety ? re->rety->classIndex : 13; }

// A new temporary slot holding a copy of the source; -1 after the limit's
// message.
int copyOf(int source) {
  int d = takeAtomSlot();
  if (d < 0) return -1;
  a_copy(d, source);
  return d;
}

// The slot raised to level and made consistent: parents marked, then the
// marks carried down from that level.
void raise(int d, int level) {
  sh->slotLevel[d] = level;
  a_ascend_lv(level == LEVEL_OBJECT ? LEVEL_MOLECULE : level, d);
  a_propagate(level, d);
}

bool isTreeObject(const S_OB* ob) { return ob->type == 0; }

// The atom's parent in the internal-coordinate tree; null at the root.
S_AT* treeParent(const S_AT* a) {
  S_AT* p = a->vk ? a->vk->parent : nullptr;
  return p && p->re ? p : nullptr;
}

// ---- Res

// The residue after each marked one when it ends its molecule as an end
// cap, and the one before when it starts it as a start cap.
void addCaps(int source, int d) {
  uint32_t s = slotBit(source), bit = slotBit(d);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & s)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & s)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & s)) continue;
        S_RE* after = re->next;
        if (after && !after->next && (kindOf(after) == 6 || kindOf(after) == 8)) after->selMask |= bit;
        S_AT* first = residueAtoms(re);
        S_RE* before = first && first->prev ? first->prev->re : nullptr;
        if (before && before != re && before->ml && before == before->ml->firstRes &&
            (kindOf(before) == 5 || kindOf(before) == 7))
          before->selMask |= bit;
      }
    }
  }
}

// The residues of every molecule linked to the alignment's sequence k
// that occur in the alignment.
int residuesOfAlignment(S_CMWD* w, const S_VAAL* ali, int k) {
  int d = takeAtomSlot();
  if (d < 0) return 0;
  if (!fnSelectionResult(w, d)) return 0;
  uint32_t bit = slotBit(d);
  const S_VASE* seq = ali->se[k];
  const int* map = ali->al ? ali->al[k] : nullptr;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      bool linked = seq && ml->seq == seq && map;
      int column = 0, index = 0;
      for (S_RE* re = ml->firstRes; re; re = re->next, index++) {
        bool on = false;
        if (linked) {
          while (column < ali->length && map[column] < index) column++;
          on = column < ali->length && map[column] == index;
        }
        if (on) re->selMask |= bit;
        else re->selMask &= ~bit;
      }
    }
  sh->slotLevel[d] = LEVEL_RESIDUE;
  a_propagate(LEVEL_RESIDUE, d);
  a_ascend_lv(LEVEL_RESIDUE, d);
  return 1;
}

// ---- Next

// Tree parents of the marked atoms of internal-coordinate objects.
void markParents(int source, int d) {
  uint32_t s = slotBit(source), bit = slotBit(d);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & s) || !isTreeObject(ob)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->selMask & s)
        if (S_AT* p = treeParent(a)) p->selMask |= bit;
  }
}

// Branch: atoms that are marked or hang below a marked atom; stem: the
// marked atoms with all their ancestors.
void markBranchOrStem(int source, int d, bool branch) {
  uint32_t s = slotBit(source), bit = slotBit(d);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & s) || !isTreeObject(ob)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (branch) {
        for (S_AT* p = a; p; p = treeParent(p))
          if (p->selMask & s) {
            a->selMask |= bit;
            break;
          }
      } else if (a->selMask & s) {
        for (S_AT* p = a; p && !(p->selMask & bit); p = treeParent(p)) p->selMask |= bit;
      }
    }
  }
}

// Bonded neighbours of the marked atoms; with tree in an internal-
// coordinate object only the atoms that hang from them.
void markNeighbours(int source, int d, bool tree) {
  uint32_t s = slotBit(source), bit = slotBit(d);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & s)) continue;
    bool treeOnly = tree && isTreeObject(ob);
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & s) || !a->nb) continue;
      for (S_AT** b = a->nb; *b; b++)
        if (!treeOnly || treeParent(*b) == a) (*b)->selMask |= bit;
    }
  }
}

// The marked atoms of a slot, in tree order, gathered in one walk.
std::vector<S_AT*> markedAtoms(int slot) {
  std::vector<S_AT*> atoms;
  uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & bit)
      forChainAtoms(ob, [&atoms, bit](S_AT* a) {
        if (a->selMask & bit) atoms.push_back(a);
      });
  return atoms;
}

// The atom of the second selection nearest to any atom of the first; the
// first of equally near ones.
void markNearest(int first, int second, int d) {
  std::vector<S_AT*> from = markedAtoms(first), to = markedAtoms(second);
  S_AT* best = nullptr;
  double bestD = 3.4028234663852886e38;
  for (S_AT* b : to)
    for (S_AT* a : from) {
      double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
      double r = dx * dx + dy * dy + dz * dz;
      if (r < bestD) bestD = r, best = b;
    }
  if (best) best->selMask |= slotBit(d);
}

}  // namespace fselect

int fnObj(S_CMWD* w) {
  using namespace fselect;
  const char* name = static_cast<const char*>(w->value);
  S_VASLAT* a = nullptr;
  if (!gefuar(0, "a(a)", &a)) return fnWrongArguments(name, kObjHelp);
  if (!sh->firstObject) return 0;
  int d = takeAtomSlot();
  if (d < 0) return 0;
  a_copy_obj(d, fnSlotOf(a));
  return fnSelectionResult(w, d);
}

int fnRes(S_CMWD* w) {
  using namespace fselect;
  const char* name = static_cast<const char*>(w->value);
  S_VASLAT* a = nullptr;
  S_CMWD* c = nullptr;
  S_VAAL* ali = nullptr;
  S_VASE* seq = nullptr;
  int k = 0;
  bool plain = gefuar(0, "a(a)", &a);
  if (plain || (gefuar(0, "a(ac)", &a, &c) && c->code == cm_append)) {
    if (!sh->firstObject) return fnSelectionResult(w, 0);
    int source = fnSlotOf(a);
    if (plain) {
      int d = takeAtomSlot();
      if (d < 0) return 0;
      a_copy_res(d, source);
      return fnSelectionResult(w, d);
    }
    int d = copyOf(source);
    if (d < 0 || !fnSelectionResult(w, d)) return 0;
    addCaps(source, d);
    raise(d, LEVEL_RESIDUE);
    return 1;
  }
  if (c) return fnWrongArguments(name, kResHelp);
  if (gefuar(0, "a(c)", &c)) {
    if (c->code != cm_cursor) return fnWrongArguments(name, kResHelp);
    int d = takeAtomSlot();
    if (d < 0) return 0;
    zcslat(d);
    // No graphics cursor exists without the display.
    if (settingOn("l_warn")) wrwarn("No cursor displayed \n");
    if (!fnSelectionResult(w, d)) return 0;
    raise(d, LEVEL_RESIDUE);
    return 1;
  }
  if (gefuar(0, "a(Ai)", &ali, &k)) {
    k -= 1;
  } else if (gefuar(0, "a(AC)", &ali, &seq)) {
    k = -1;
    for (int i = 0; i < ali->nseq; i++)
      if (ali->se && ali->se[i] == seq) k = i;
    if (k < 0) {
      wrer("[1738] sequence not in the alignment");
      return fnWrongArguments(name, kResHelp);
    }
  } else {
    return fnWrongArguments(name, kResHelp);
  }
  if (!sh->firstObject) return 0;
  if (k < 0 || k >= ali->nseq || !ali->se) {
    wrer("[1739] Sequence number out of range %d:%d", 1, ali->nseq);
    return fnWrongArguments(name, kResHelp);
  }
  return residuesOfAlignment(w, ali, k);
}

int fnNext(S_CMWD* w) {
  using namespace fselect;
  const char* name = static_cast<const char*>(w->value);
  S_VASLAT* a = nullptr;
  S_VASLAT* b = nullptr;
  S_CMWD* k1 = nullptr;
  S_CMWD* k2 = nullptr;
  S_CMWD* c = nullptr;
  enum { FOLLOW, PARENTS, BRANCH, STEM, KEYWORD, NEAREST } form;
  if (gefuar(0, "a(a)", &a)) form = FOLLOW;
  else if (gefuar(0, "a(a{tree}{reverse})", &a, &k1, &k2)) form = PARENTS;
  else if (gefuar(0, "a(a{tree}{all})", &a, &k1, &k2)) form = BRANCH;
  else if (gefuar(0, "a(a{reverse}{all})", &a, &k1, &k2)) form = STEM;
  else if (gefuar(0, "a(ac)", &a, &c)) form = KEYWORD;
  else if (gefuar(0, "a(aa)", &a, &b)) form = NEAREST;
  else return fnWrongArguments(name, kNextHelp);
  if (form == KEYWORD && c->code != cm_tree && c->code != cm_bond && c->code != cm_reverse)
    return fnWrongArguments(name, kNextHelp);
  if (vknoob()) return 0;
  int source = fnSlotOf(a);
  int level = sh->slotLevel[source];
  int d = takeAtomSlot();
  if (d < 0) return 0;
  if (form == FOLLOW || (form == KEYWORD && c->code == cm_reverse)) {
    a_next(d, source);
    if (form == KEYWORD && !fsslob(d) && sh->firstObject) {
      // Nothing follows: the first object as a whole.
      sh->firstObject->selMask |= slotBit(d);
      level = LEVEL_OBJECT;
      sh->slotLevel[d] = level;
    }
    if (!fnSelectionResult(w, d)) return 0;
    a_ascend(d);
    a_propagate(level, d);
    return 1;
  }
  zcslat(d);
  sh->slotLevel[d] = form == KEYWORD || form == NEAREST ? LEVEL_ATOM : level;
  if (form == PARENTS) markParents(source, d);
  else if (form == BRANCH || form == STEM) markBranchOrStem(source, d, form == BRANCH);
  else if (form == KEYWORD) markNeighbours(source, d, c->code == cm_tree);
  else markNearest(source, fnSlotOf(b), d);
  if (!fnSelectionResult(w, d)) return 0;
  a_ascend_lv(LEVEL_ATOM, d);
  return 1;
}

int fnAcc(S_CMWD* w) {
  using namespace fselect;
  const char* name = static_cast<const char*>(w->value);
  S_VASLAT* a = nullptr;
  double fraction = -1;
  if (!gefuar(0, "a(a)", &a) && !gefuar(0, "a(ad)", &a, &fraction)) return fnWrongArguments(name, kAccHelp);
  int source = fnSlotOf(a);
  if (fraction < 0) fraction = sh->slotLevel[source] == LEVEL_ATOM ? 0.1 : 0.25;
  if (vknoob()) return 0;
  int d = copyOf(source);
  if (d < 0) return 0;
  if (!fnSelectionResult(w, d)) return fnWrongArguments(name, "");
  if (!slAccess(d, fraction)) return fnWrongArguments(name, "");
  a_propagate(sh->slotLevel[d], d);
  return 1;
}

namespace fselect {

// The Molfile text of the array's first chemical as a string result (short
// atom and bond lines); "" for an empty array, 0 when the chemical has no
// Molfile text.
int molfileResult(S_CMWD* w, const S_VAPTAY* chemicals) {
  if (!chemicals || !chemicals->pt || chemicals->size <= 0) return fnStringResult(w, "");
  char* text = chemical_as_molfile(static_cast<ChemicalData*>(chemicals->pt[0]), 0, 0x40);
  if (!text) return 0;
  int ok = fnStringResult(w, text);
  std::free(text);
  return ok;
}

}  // namespace fselect

int f_mOL(S_CMWD* w) {
  using namespace fselect;
  S_VASLAT* a = nullptr;
  void* chemicals = nullptr;
  if (gefuar(0, "a(a)", &a)) {
    if (!sh->firstObject) return 0;
    int d = takeAtomSlot();
    if (d < 0) return 0;
    a_copy_mol(d, fnSlotOf(a));
    if (!fnSelectionResult(w, d)) return wrer("[1653] wrong arguments. %s", kMolHelp);
    return 1;
  }
  if (gefuar(0, "s(X)", &chemicals)) return fselect::molfileResult(w, static_cast<const S_VAPTAY*>(chemicals));
  return wrer("[1653] wrong arguments. %s", kMolHelp);
}
