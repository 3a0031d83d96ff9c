// Subsets made by indexing a selection or a table: as[3], vs[2:5], t[4],
// t[{1,5}]. Nothing is copied: the chosen elements are marked in a new
// temporary selection slot, or the chosen rows in the table's next
// row-mask bit.
#include <cstdint>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/element.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/vars/vkvars.h"

namespace subset {

// Chooses elements by their 1-based number in the source's element order:
// a single one, a range, or the members of an ascending index array.
struct Choice {
  long from = 0, to = -1;            // a run of numbers, or
  const int* members = nullptr;      // members in their ascending pass
  int nMembers = 0;
  int next = 0;                      // the member that is current
  bool any = false;                  // anything was chosen

  bool take(long e) {
    if (members) {
      if (next < nMembers && members[next] == e) {
        next++;
        return any = true;
      }
      return false;
    }
    if (e >= from && e <= to) return any = true;
    return false;
  }
  // No later element can be chosen.
  bool done(long e) const { return members ? next >= nMembers : e >= to; }
};

int sourceSlot(const S_CMWD* a) {
  if ((a->type == WD_ASELECTION || a->type == WD_VSELECTION) && a->value)
    return a->type == WD_ASELECTION ? static_cast<const S_VASLAT*>(a->value)->slot
                                    : static_cast<const S_VASLVA*>(a->value)->slot;
  return static_cast<int>(a->code);
}

bool validSlot(int s) { return s >= 0 && s < VK_SLOTS; }

// ---- atom selections

S_AT* firstAtomOf(const S_OB* ob) {
  return ob->firstMol && ob->firstMol->firstRes ? ob->firstMol->firstRes->firstAtom : nullptr;
}

// Walks the elements of slot s at level L in order, marking the chosen
// ones and their ancestors in slot d. The number of elements seen.
long markElements(int s, int level, int d, Choice& c) {
  uint32_t bit = 1u << s, mark = 1u << d;
  long e = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    if (level == LEVEL_OBJECT) {
      if (c.take(++e)) ob->selMask |= mark;
      continue;
    }
    if (level == LEVEL_ATOM) {
      for (S_AT* at = firstAtomOf(ob); at; at = at->next) {
        if (!(at->selMask & bit) || !c.take(++e)) continue;
        at->selMask |= mark;
        at->re->selMask |= mark;
        at->re->ml->selMask |= mark;
        ob->selMask |= mark;
      }
      continue;
    }
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      if (level == LEVEL_MOLECULE) {
        if (c.take(++e)) ml->selMask |= mark, ob->selMask |= mark;
        continue;
      }
      for (S_RE* re = ml->firstRes; re; re = re->next)
        if ((re->selMask & bit) && c.take(++e)) re->selMask |= mark, ml->selMask |= mark, ob->selMask |= mark;
    }
  }
  return e;
}

// The new temporary slot holding the chosen elements of a's selection.
// A source level outside 1..4 is reported as the range's or the index's
// fault. *count gets the number of elements.
int atomSubset(S_CMWD* a, Choice& c, bool range, long* count) {
  int s = sourceSlot(a);
  int level = validSlot(s) ? sh->slotLevel[s] : 0;
  if (level < LEVEL_OBJECT || level > LEVEL_ATOM)
    return range ? wrer("[2232] vek-absurd in atom_select[i]") : wrer("[2203] vek-absurd in atom_select[i]");
  int d = takeAtomSlot();
  if (d < 0) return 0;
  zcslat(d);
  long n = markElements(s, level, d, c);
  if (count) *count = n;
  sh->slotLevel[d] = level;
  a_propagate(level, d);
  S_VASLAT* r = mkbfslat(d);
  if (!r) return 0;
  a->type = WD_ASELCONST;
  a->code = d;
  a->value = r;
  return 1;
}

// ---- variable selections

// Marks the chosen variables of slot s in slot d, torsion, angle and bond
// length of every atom in turn.
void markVariables(int s, int d, Choice& c) {
  uint32_t bit = 1u << s, mark = 1u << d;
  long e = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    for (S_AT* at = firstAtomOf(ob); at; at = at->next) {
      if (!at->vk) continue;
      uint32_t* masks[3] = {&at->vk->tMask, &at->vk->aMask, &at->vk->bMask};
      for (uint32_t* m : masks) {
        if (!(*m & bit)) continue;
        if (c.take(++e)) *m |= mark;
        else if (c.done(e)) return;
      }
    }
  }
}

int variableSubset(S_CMWD* a, Choice& c) {
  int s = sourceSlot(a);
  int d = takeVarSlot();
  if (d < 0) return 0;
  zcslva(d);
  if (validSlot(s)) markVariables(s, d, c);
  S_VASLVA* r = mkbfslva(d);
  if (!r) return 0;
  a->type = WD_VSELCONST;
  a->code = d;
  a->value = r;
  return 1;
}

// ---- tables

// Marks the chosen rows (1-based, checked) in the next row-mask bit.
int tableSubset(S_CMWD* a, const int* rows, int n, long from, long to) {
  S_VATB* t = static_cast<S_VATB*>(a->value);
  int c = takeRowMask();
  int bit = 1 << (c % 32);
  for (int i = 0; t->ms && i < t->nRow; i++) t->ms[i] &= ~bit;
  for (int k = 0; t->ms && k < n; k++) t->ms[rows[k] - 1] |= bit;
  for (long r = from; t->ms && r <= to; r++) t->ms[r - 1] |= bit;
  a->type = WD_TABLECONST;
  a->code = c;
  return 1;
}

int tableRowCount(const S_CMWD* a) {
  const S_VATB* t = static_cast<const S_VATB*>(a->value);
  return t->ms ? t->nRow : 0;
}

// The warning of an atom-selection range that starts beyond the elements.
void rangeWarning(int level, long i, const char* name, long count) {
  switch (level) {
    case LEVEL_OBJECT: wrwarn(" Warning> [2228] index (%ld) of selection  %s  out of range [%d:%ld]\n", i, name, 1, count); break;
    case LEVEL_MOLECULE: wrwarn(" Warning> [2229] index (%ld) of selection  %s  out of range [%d:%ld]\n", i, name, 1, count); break;
    case LEVEL_RESIDUE: wrwarn(" Warning> [2230] index (%ld) of selection  %s  out of range [%d:%ld]\n", i, name, 1, count); break;
    default: wrwarn(" Warning> [2231] index (%ld) of selection  %s  out of range [%d:%ld]\n", i, name, 1, count); break;
  }
}

bool isAtoms(const S_CMWD* a) { return (a->type | 1) == WD_ASELECTION; }
bool isTable(const S_CMWD* a) { return (a->type | 1) == WD_TABLE; }

}  // namespace subset

int subsetByIndex(S_CMWD* a, long i) {
  using namespace subset;
  if (isTable(a)) {
    int n = tableRowCount(a);
    if (i < 1 || i > n) return wrer("[2195] index %ld of table %s out of range [%d:%d]", i, operandName(a), 1, n);
    return tableSubset(a, nullptr, 0, i, i);
  }
  Choice c;
  c.from = c.to = i;
  if (isAtoms(a)) {
    if (i < 1) return wrer("[2198] index (%ld) of selection  %s  less than %d", i, operandName(a), 1);
    return atomSubset(a, c, false, nullptr);
  }
  if (i < 1) return wrer("[2204] index (%ld) of selection  %s  less than %d", i, operandName(a), 1);
  return variableSubset(a, c);
}

int subsetByArray(S_CMWD* a, const S_CMWD* ia) {
  using namespace subset;
  const S_VAIIAY* v = static_cast<const S_VAIIAY*>(ia->value);
  if (isTable(a)) {
    int n = tableRowCount(a);
    for (int k = 0; k < v->size; k++)
      if (v->pt[k] < 1 || v->pt[k] > n)
        return wrer("[2213] -member #%d of index array (index=%d) is out of range [1:%d]", k + 1, v->pt[k], n);
    return tableSubset(a, v->pt, v->size, 1, 0);
  }
  if (!isAtoms(a)) return wrer("[2214] wrong index expression");
  Choice c;
  c.members = v->pt;
  c.nMembers = v->size;
  return atomSubset(a, c, false, nullptr);
}

int subsetByRange(S_CMWD* a, long i, long j) {
  using namespace subset;
  if (isTable(a)) {
    int n = tableRowCount(a);
    if (j == 0 || j > n) j = n;
    if (i < 1 || i > n || j < i) return wrer("[2182] index of %s  %s  out of range [%d:%d]", "table", operandName(a), 1, n);
    return tableSubset(a, nullptr, 0, i, j);
  }
  Choice c;
  c.from = i;
  c.to = j;
  if (isAtoms(a)) {
    if (i < 1 || j < 1)
      return wrer("[2226] one or both indexes [%ld:%ld] of selection  %s  less than %d", i, j, operandName(a), 1);
    if (j < i) return wrer("[2227] the second index is greater than the first [%ld:%ld] in selection  %s", i, j, operandName(a));
    long count = 0;
    const char* name = operandName(a);
    int level = validSlot(sourceSlot(a)) ? sh->slotLevel[sourceSlot(a)] : 0;
    if (!atomSubset(a, c, true, &count)) return 0;
    if (!c.any && settingOn("l_warn")) rangeWarning(level, i, name, count);
    return 1;
  }
  if (i < 1 || j <= 0)
    return wrer("[2233] one or both indexes [%ld:%ld] of selection  %s  less than %d", i, j, operandName(a), 1);
  if (j < i) return wrer("[2234] the second index is greater than the first [%ld:%ld] in selection  %s", i, j, operandName(a));
  return variableSubset(a, c);
}
