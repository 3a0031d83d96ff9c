// Sequence, alignment and atom helpers of the link, translate and energy
// display commands. The element of an atom is named by its atom code text:
// lower case for the organic elements, symbols such as Br and Fe for the
// others; only its first one or two characters count.
#include "engine/util/molhelp.h"

#include <cstring>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace {

// Residue classes that carry sequence letters: amino acids, nucleotides.
const int kAminoClass = 0;
const int kNucleotideClass = 2;

struct S_ELEMENTROW {
  const char* code;
  double chargeLow, chargeHigh, valenceLow, valenceHigh, electronegativity;
};

const S_ELEMENTROW kElements[] = {
    {"c", 0, 0, 4, 4, 2.55},   {"n", -1, 1, 3, 5, 3.04},  {"o", -2, 0, 2, 6, 3.44},
    {"s", -1, 1, 2, 6, 2.58},  {"p", 0, 1, 3, 5, 2.19},   {"f", -1, 0, 1, 1, 3.98},
    {"h", -1, 0, 1, 1, 2.2},   {"i", -1, 0, 1, 1, 2.66},  {"Br", -1, 0, 1, 1, 2.96},
    {"Cl", -1, 0, 1, 1, 3.16}, {"Ca", 2, 2, 2, 2, 1.0},   {"Cd", 2, 2, 2, 2, 1.69},
    {"Co", 2, 2, 2, 3, 1.88},  {"Cu", 1, 2, 2, 2, 1.9},   {"Fe", 2, 3, 2, 3, 1.83},
    {"Mn", 0, 0, 2, 3, 1.55},  {"Mo", 0, 0, 2, 3, 2.16},  {"Na", 0, 0, 1, 1, 0.93},
    {"Zn", 0, 0, 2, 2, 1.65},  {"Se", 0, 0, 2, 6, 2.55},  {"Ar", 0, 0, 0, 0, 0},
    {"Ne", 0, 0, 0, 0, 0},
};

// The row of a code: a lower-case code by its first character, a symbol by
// its first two.
const S_ELEMENTROW* elementRow(const char* code) {
  if (!code || !code[0]) return nullptr;
  bool symbol = code[0] >= 'A' && code[0] <= 'Z';
  for (const S_ELEMENTROW& r : kElements) {
    // A one-letter code has its terminator at index 1, so this byte alone tells the two kinds of
    // row apart.
    bool rowSymbol = r.code[1] != 0;
    // Case must agree as well as the letter: "ca" stops at the row "c" and is carbon, while "Ca"
    // passes "Cl" and stops at its own row.
    if (symbol != rowSymbol || r.code[0] != code[0]) continue;
    if (!symbol || r.code[1] == code[1]) return &r;
  }
  return nullptr;
}

// A given atom takes precedence even when it has no code: the result is then null and the code
// argument is not used instead.
const char* codeName(const S_AT_* atom, const S_ATCD_* code) {
  const S_ATCD_* c = atom ? atom->code : code;
  return c ? c->name : nullptr;
}

}  // namespace

int Belongs2AliOrSeq(const void* item, const void* const* list, int count) {
  for (int i = 0; list && i < count; i++)
    if (list[i] == item) return 1;
  return 0;
}

// Membership goes by address, so another record with the same letters does not count.
int isFromAli(const S_VASE* sequence, const S_VAAL* alignment) {
  if (!sequence || !alignment) return 0;
  return Belongs2AliOrSeq(sequence, reinterpret_cast<const void* const*>(alignment->se), alignment->nseq);
}

bool seqFit(const S_VASE* sequence, const S_ML_* molecule) {
  if (!sequence || !molecule) return false;
  const char* letters = sequence->se ? sequence->se : "";
  int n = 0;
  for (const S_RE_* re = molecule->firstRes; re; re = re->next) {
    // A residue without a type must get neither of the two sequence classes, because the
    // comparison below reads rety->code without another null check.
    int kind = re->rety ? re->rety->classIndex : RETY_UNKNOWN_CLASS;
    if (kind != kAminoClass && kind != kNucleotideClass) continue;
    // The length test comes first so that no letter past the sequence's end is read when the
    // molecule has more residues than letters.
    if (n >= sequence->length || letters[n] != re->rety->code) return false;
    n++;
  }
  // Unused letters make the fit fail. A molecule with no amino acid or nucleotide therefore fits
  // only a sequence of length 0.
  return n == sequence->length;
}

void cpvasl(const S_VK* source, S_VK* target, int a, int b) {
  if (!source || !target || a < 0 || a > 31 || b < 0 || b > 31) return;
  // With a = 3 and b = 5, from is 8 and to is 32. The range check above keeps both shifts inside
  // the 32-bit masks.
  uint32_t from = 1u << a, to = 1u << b;
  if (source->tMask & from) target->tMask |= to;
  if (source->aMask & from) target->aMask |= to;
  if (source->bMask & from) target->bMask |= to;
}

int clslct(int slot, S_OB_* object, double* x, double* y, double* z) {
  *x = *y = *z = 0;
  if (slot < 0 || slot > 31) return 1;
  uint32_t bit = 1u << slot;
  long n = 0;
  // With an object given the step yields null, so the loop runs once. Without one it walks the
  // whole object list.
  for (S_OB_* ob = object ? object : sh->firstObject; ob; ob = object ? nullptr : ob->next) {
    // The object's own mask counts only in the walk over all objects; a given object is searched
    // whatever its mask says.
    if (!object && !(ob->selMask & bit)) continue;
    for (S_ML_* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE_* re = ml->firstRes; re; re = re->next) {
        if (!re->firstAtom) continue;
        S_RE_* nextRes = re->next;
        // The atom chain may run on into the next residue, so the walk stops at that residue's
        // first atom. The test of at->re also ends it when the next residue has no atoms or there
        // is none.
        for (S_AT_* at = re->firstAtom; at && (!nextRes || at != nextRes->firstAtom) && at->re == re; at = at->next) {
          if (!(at->selMask & bit)) continue;
          *x += at->x;
          *y += at->y;
          *z += at->z;
          n++;
        }
      }
  }
  // Without a selected atom the sums stay 0, and the division by zero is avoided.
  if (n) {
    *x /= n;
    *y /= n;
    *z /= n;
  }
  return 1;
}

int linkMol2Alignment(int slot, S_VAAL* alignment, int* newLinks) {
  if (slot < 0 || slot > 31) return 1;
  if (!alignment && sh->nAlignments == 1) alignment = &sh->vaal[0];
  uint32_t bit = 1u << slot;
  int counted = 0, linked = 0, added = 0;
  for (S_OB_* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML_* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      counted++;
      if (!alignment || !isFromAli(ml->seq, alignment)) continue;
      // A molecule already tied to this alignment counts as linked but not as new. If 2 of 3
      // selected molecules belong and one was tied before, the message says 2 of 3 with 1 new
      // link.
      if (ml->ali != alignment) added++;
      ml->ali = alignment;
      linked++;
    }
  }
  // The count is added, not stored, so the caller sets it to 0 first and can sum over several
  // calls.
  if (newLinks) *newLinks += added;
  if (settingOn("l_info"))
    wrou(" Info> %d of %d selected molecules linked to alignment '%s' . %d new links\n", linked, counted,
         alignment ? alignment->name : "", added);
  return 1;
}

void legalAtomCharge(const S_AT_* atom, const S_ATCD_* code, double* low, double* high) {
  const S_ELEMENTROW* r = elementRow(codeName(atom, code));
  *low = r ? r->chargeLow : 0;
  *high = r ? r->chargeHigh : 0;
}

int legalAtomValency(const S_AT_* atom, const S_ATCD_* code, double* low, double* high,
                     double* electronegativity) {
  const char* name = codeName(atom, code);
  const S_ELEMENTROW* r = elementRow(name);
  if (r) {
    *low = r->valenceLow;
    *high = r->valenceHigh;
    *electronegativity = r->electronegativity;
    return 1;
  }
  *low = *high = 0;
  // "Cr" gives 0, "Xe" gives -1. A lone "C" or a missing name also gives -1.
  return name && name[0] == 'C' && name[1] >= 'a' && name[1] <= 'z' ? 0 : -1;
}

int nbonds() { return 0; }
