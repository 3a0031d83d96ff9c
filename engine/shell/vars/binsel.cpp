// vkSelectionOperation: selection operators. The result is made in the
// left word's slot, which is a temporary slot by then: a named left
// selection is first copied into one, or changes places with a temporary
// right operand.
#include "engine/shell/vars/binsel.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/vars/vkvars.h"

namespace binsel {

// Must stay equal to the codes in binop.cpp, because dispatch passes its operator number through
// unchanged.
enum { OR = 13, XOR = 14, AND = 15, EQ = 17, NE = 22, MINUS = 27 };

// A word without a record counts as temporary, so ownLeft leaves its slot as it is.
bool isTemporary(const S_CMWD* w) { return !w->value || isbfcm(w->value); }
// The low five bits keep a slot within 0 to 31, one for each bit of a 32-bit mask: code 33 gives
// slot 1.
int slotOf(const S_CMWD* w) { return static_cast<int>(w->code) & 31; }

// Gives the left word a temporary slot of its own (see the file comment).
int ownLeft(S_CMWD* l, S_CMWD* r, int c, bool atoms) {
  if (isTemporary(l)) return 1;
  bool sameSort = r->type == l->type;
  // Trading places saves a slot and a copy, but it reverses the operands. That is harmless for |,
  // ^ and &, while a - b would turn into b - a, so a named left side of a minus is copied instead.
  // The types are equal, so only code and value need to move.
  if (sameSort && isTemporary(r) && (!atoms || c != MINUS)) {
    std::swap(l->code, r->code);
    std::swap(l->value, r->value);
    return 1;
  }
  int slot = atoms ? takeAtomSlot() : takeVarSlot();
  if (slot < 0) return 0;
  // The bits are copied while l->code still names the old slot; the word is redirected only once
  // its new record exists, so a failure leaves it on the named selection.
  if (atoms) a_copy(slot, slotOf(l));
  else V_copy(slot, slotOf(l));
  void* record = atoms ? static_cast<void*>(mkbfslat(slot)) : static_cast<void*>(mkbfslva(slot));
  if (!record) return 0;
  l->code = slot;
  l->value = record;
  return 1;
}

// ---- atom selection with atom selection

uint32_t combined(uint32_t mask, uint32_t s, uint32_t t, int c) {
  // Reads both bits but writes only s, so the right selection and the other slots sharing the mask
  // survive. With mask 0110, s 0010, t 0100 and MINUS, both bits are on, the result is off, and
  // the mask becomes 0100.
  bool a = mask & s, b = mask & t;
  bool on = c == OR ? (a || b) : c == XOR ? (a != b) : c == AND ? (a && b) : (a && !b);
  return on ? mask | s : mask & ~s;
}

// Bit s combined with bit t on every node of the level.
void combineAt(int level, int s, int t, int c) {
  uint32_t bs = slotBit(s), bt = slotBit(t);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (level == LEVEL_OBJECT) {
      ob->selMask = combined(ob->selMask, bs, bt, c);
      continue;
    }
    if (level == LEVEL_ATOM) {
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask = combined(a->selMask, bs, bt, c);
      continue;
    }
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (level == LEVEL_MOLECULE) {
        ml->selMask = combined(ml->selMask, bs, bt, c);
        continue;
      }
      for (S_RE* re = ml->firstRes; re; re = re->next) re->selMask = combined(re->selMask, bs, bt, c);
    }
  }
}

const char* absurdOf(int c) {
  switch (c) {
    case OR: return "[2177] vek-absurd in a_1 | a_2 vkBinaryOp..";
    case XOR: return "[2179] vek-absurd in a_1 ^ a_2 vkBinaryOp..";
    case AND: return "[2172] vek-absurd in";
    default: return "[2164] vek-absurd in as_-as_";
  }
}

int atomsWithAtoms(S_CMWD* l, const S_CMWD* r, int c) {
  int s = slotOf(l), t = slotOf(r);
  int ls = sh->slotLevel[s], lt = sh->slotLevel[t];
  // The finer of the two levels is used, since a result finer than residues, say, cannot be held
  // in residue bits. Both bits are read at that level without being spread first, so the coarser
  // selection must already be marked there.
  int level = ls > lt ? ls : lt;
  if (level < LEVEL_OBJECT || level > LEVEL_ATOM) return wrer("%s", absurdOf(c));
  sh->slotLevel[s] = level;
  combineAt(level, s, t, c);
  // combineAt changed bit s on one level only; these calls bring the rest of the tree into line
  // with it, working from the level just stored for the slot.
  a_propagate(level, s);
  a_ascend(s);
  return 1;
}

// ---- atom selection narrowed by a mark string or a box

// Nodes of the level in tree order that carry bit s: a space, '-' or '0'
// of the string (read round) clears the bit.
int markString(S_CMWD* l, const char* marks) {
  int s = slotOf(l), level = sh->slotLevel[s];
  if (level < LEVEL_OBJECT || level > LEVEL_ATOM) return wrer("[2173] vek-absurd");
  size_t n = strlen(marks), k = 0;
  uint32_t bit = slotBit(s);
  auto visit = [&](uint32_t* mask) {
    // Nodes without the bit use up no character, so the string runs over selected nodes only. An
    // empty string leaves the selection as it was, and returning here also keeps the modulo below
    // from dividing by zero.
    if (!(*mask & bit) || !n) return;
    // With "1-" and five selected nodes, the second and fourth are cleared and the first, third
    // and fifth stay.
    char m = marks[k];
    k = (k + 1) % n;
    if (m == ' ' || m == '-' || m == '0') *mask &= ~bit;
  };
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (level == LEVEL_OBJECT) {
      visit(&ob->selMask);
      continue;
    }
    if (level == LEVEL_ATOM) {
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) visit(&a->selMask);
      continue;
    }
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (level == LEVEL_MOLECULE) {
        visit(&ml->selMask);
        continue;
      }
      for (S_RE* re = ml->firstRes; re; re = re->next) visit(&re->selMask);
    }
  }
  a_propagate(level, s);
  a_ascend(s);
  return 1;
}

// The bounds may come in either order and are inclusive: within(2, 5, 1) tests 1 to 5 and holds.
bool within(double v, double a, double b) { return a <= b ? v >= a && v <= b : v >= b && v <= a; }

// Atoms marked in marked objects keep the mark only inside the box.
int box(S_CMWD* l, const S_VADBAY* b) {
  if (!b || !b->pt || b->size != 6) return -1;
  int s = slotOf(l);
  uint32_t bit = slotBit(s);
  // Elements 0 to 2 are x, y, z of one corner and 3 to 5 those of the opposite one.
  const double* p = b->pt;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if ((a->selMask & bit) && !(within(a->x, p[0], p[3]) && within(a->y, p[1], p[4]) && within(a->z, p[2], p[5])))
        a->selMask &= ~bit;
  }
  // The box can cut through a residue, so the result is an atom selection whatever level the slot
  // had before.
  sh->slotLevel[s] = LEVEL_ATOM;
  a_propagate(LEVEL_ATOM, s);
  a_ascend(s);
  return 1;
}

// Occurrences of a sequence of one-letter codes in the marked molecules:
// residues of a match keep bit s, the others lose it.
bool inSequence(const S_RE* re) { return re->rety && (re->rety->classIndex == 0 || re->rety->classIndex == 2); }

// Scans left to right for matches that do not overlap. For letters AA on residues A A A, the first
// two match and stay marked, then the third has no partner and is cleared.
void scanMolecule(S_ML* ml, uint32_t bit, const char* letters, int n) {
  S_RE* r = ml->firstRes;
  while (r) {
    // A residue outside the accepted classes loses its mark and also ends a match in progress, as
    // the inner loop applies the same test.
    if (!inSequence(r)) {
      r->selMask &= ~bit;
      r = r->next;
      continue;
    }
    S_RE* q = r;
    int i = 0;
    while (i < n && q && (q->selMask & bit) && inSequence(q) && q->rety->code == letters[i]) {
      i++;
      q = q->next;
    }
    if (i == n) {
      r = q;
    } else if (!q) {
      // The chain ran out in the middle of a match. A later start would have even fewer residues
      // left, so none can match and the whole remainder is cleared.
      for (; r; r = r->next) r->selMask &= ~bit;
    } else {
      // Only the starting residue is given up, because a match may begin at the very next one,
      // inside the stretch just compared.
      r->selMask &= ~bit;
      r = r->next;
    }
  }
}

int sequence(S_CMWD* l, const S_VASE* seq) {
  int s = slotOf(l), level = sh->slotLevel[s];
  if (level == LEVEL_ATOM) return wrer("[2174] No arithmetics action is taken");
  if (level < LEVEL_OBJECT || level > LEVEL_RESIDUE) return wrer("[2175] vek-absurd");
  const char* letters = seq && seq->se && seq->length > 0 ? seq->se : "";
  int n = static_cast<int>(strlen(letters));
  uint32_t bit = slotBit(s);
  // The scan reads residue marks, so an object or molecule selection has to be spread down to them
  // first.
  a_propagate(level, s);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->selMask & bit) scanMolecule(ml, bit, letters, n);
  }
  sh->slotLevel[s] = LEVEL_RESIDUE;
  a_propagate(LEVEL_RESIDUE, s);
  a_ascend(s);
  return 1;
}

// ---- variable selections

// Whether the three variable masks of every atom of every object of kind
// 0 agree in bits s and t.
bool sameVariables(int s, int t) {
  uint32_t bs = slotBit(s), bt = slotBit(t);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!a->vk) continue;
      for (uint32_t m : {a->vk->tMask, a->vk->aMask, a->vk->bMask})
        if (!(m & bs) != !(m & bt)) return false;
    }
  }
  return true;
}

// Treats the atom's mark as the right operand for a whole variable mask: an unmarked atom leaves |
// and ^ without effect and clears the bit for &.
uint32_t byAtom(uint32_t mask, uint32_t bs, bool atomOn, int c) {
  if (c == OR) return atomOn ? mask | bs : mask;
  if (c == XOR) return atomOn ? mask ^ bs : mask;
  return atomOn ? mask : mask & ~bs;  // AND
}

int variablesWithAtoms(S_CMWD* l, const S_CMWD* r, int c) {
  if (c != OR && c != XOR && c != AND) return -1;
  // The two bits index different masks, bs the variable masks and bt the atom's selMask, so equal
  // slot numbers do not clash.
  uint32_t bs = slotBit(slotOf(l)), bt = slotBit(slotOf(r));
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!a->vk) continue;
      bool on = a->selMask & bt;
      a->vk->tMask = byAtom(a->vk->tMask, bs, on, c);
      a->vk->aMask = byAtom(a->vk->aMask, bs, on, c);
      a->vk->bMask = byAtom(a->vk->bMask, bs, on, c);
    }
  }
  return 1;
}

int variables(S_CMWD* l, S_CMWD* r, int c) {
  if (r->type == WD_VSELCONST) {
    // Comparison yields a logical value and changes no selection, so it is answered before a slot
    // is taken.
    if (c == EQ || c == NE) {
      bool same = sameVariables(slotOf(l), slotOf(r));
      setLogical(l, c == EQ ? same : !same);
      return 1;
    }
    if (c != OR && c != AND) return -1;
    if (!ownLeft(l, r, c, false)) return 0;
    // The slots are read after ownLeft, which may have exchanged or replaced the codes.
    if (c == OR) V_or(slotOf(l), slotOf(r));
    else V_and(slotOf(l), slotOf(r));
    return 1;
  }
  if (r->type == WD_ASELCONST) {
    if (c != OR && c != XOR && c != AND) return -1;
    if (!ownLeft(l, r, c, false)) return 0;
    return variablesWithAtoms(l, r, c);
  }
  return -1;
}

int atoms(S_CMWD* l, S_CMWD* r, int c) {
  if (r->type == WD_ASELCONST) {
    if (c == EQ || c == NE) {
      bool same = areEqualSel(slotOf(l), slotOf(r)) != 0;
      setLogical(l, c == EQ ? same : !same);
      return 1;
    }
    if (c != OR && c != XOR && c != AND && c != MINUS) return -1;
    if (!ownLeft(l, r, c, true)) return 0;
    return atomsWithAtoms(l, r, c);
  }
  if (c != AND) return -1;
  if (r->type == WD_STRCONST) {
    if (!ownLeft(l, r, c, true)) return 0;
    const S_VAST* s = static_cast<const S_VAST*>(r->value);
    return markString(l, s && s->vu ? s->vu : "");
  }
  if (r->type == WD_SEQCONST) {
    if (!ownLeft(l, r, c, true)) return 0;
    return sequence(l, static_cast<const S_VASE*>(r->value));
  }
  if (r->type == WD_RARRAYCONST) {
    const S_VADBAY* b = static_cast<const S_VADBAY*>(r->value);
    // The size is tested before ownLeft, so that an array of another length returns -1 with the
    // left word untouched for the handlers that dispatch tries next.
    if (!b || b->size != 6) return -1;
    if (!ownLeft(l, r, c, true)) return 0;
    return box(l, b);
  }
  return -1;
}

}  // namespace binsel

// The left word alone picks the rules, so a selection standing only on the right gives -1.
int vkSelectionOperation(S_CMWD* l, S_CMWD* r, int c) {
  if (l->type == WD_ASELCONST) return binsel::atoms(l, r, c);
  if (l->type == WD_VSELCONST) return binsel::variables(l, r, c);
  return -1;
}
