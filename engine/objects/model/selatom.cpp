// Items of the atom field of a selection text. Kind a marks atoms: tethers,
// B-factors, hydrophobic and polar atoms, alternative locations, display
// bits, gradients, label atoms, polar hydrogens, ring bonds, stereo marks,
// atom-code, MMFF and hydration ranges, names with alternative locations
// and chain positions. Kinds v and V mark the torsion, angle and bond
// variables of the atoms directly.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/objects/model/restype.h"
#include "engine/objects/model/selection_services.h"
#include "engine/objects/model/selparse.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace selatom {

// Turns one item of the atom field into marks on atoms or variables. selPrepareAtom reads the text
// into a kind with flags, ranges or a pattern; selTestAtom then judges a single atom by them, and
// selApplyAtom walks the object tree for kinds that mark atoms other than the one visited or need
// a running count. Preparation has to come first, since the other two switch on the kind it
// stores. A parse kind other than 'a' goes to the variable versions of the three steps, where a
// test result is a mask: 1 torsion, 2 angle, 4 bond.
enum {
  AT_T, AT_Z, AT_B, AT_POLAR, AT_ALT, AT_D, AT_G, AT_L, AT_P, AT_R, AT_X, AT_M, AT_CM, AT_C, AT_CH, AT_CC1,
  AT_NAME, AT_POSITION,
  VR_TYPES, VR_GENERAL
};

// Bits of AT_POLAR items: which classes of atoms the item takes.
enum : uint32_t { POLAR_H = 1, POLAR_P = 2, POLAR_Q = 4, POLAR_BURIED = 8 };

// Bits of AT_ALT items.
enum : uint32_t { ALT_ANY = 1, ALT_SECOND = 2, ALT_ONE = 4 };

// The extra tests of the display letter "D" after "D".
enum : uint32_t { DISPLAY_LABELS = 1u << 31 };

// The list ends at its first negative entry, so a negative c never matches, not even the -1 that
// closes the list.
bool inList(int c, const int* list) {
  for (; *list >= 0; list++)
    if (c == *list) return true;
  return false;
}

// The exclusion of types 3 and 41 applies to the range 100 to 179 alone: code 120 with type 3 is
// refused, while code 245 with type 3 is still taken from the list.
bool hydrophobic(int c, int t) {
  static const int single[] = {1, 2, 3, 4, 5, 40, 41, 90, 92, 95, 97, 245, 248, 251, 253, -1};
  return (c >= 100 && c <= 179 && t != 3 && t != 41) || inList(c, single);
}

bool polarHydrogenOrMetal(const S_AT* a, int c, int t) { return (a->name[0] == 'h' && t != 5) || (c >= 281 && c <= 295); }

bool polarHeavy(int c) {
  static const int single[] = {201, 205, 206, 207, 213, 214, 216, 217, 225, 246, 255, -1};
  return (c >= 50 && c <= 89) || (c >= 220 && c <= 223) || (c >= 228 && c <= 230) || (c >= 234 && c <= 236) ||
         (c >= 239 && c <= 241) || inList(c, single);
}

int mmffType(const S_AT* a) { return a->code ? a->code->mmffType : 0; }

// Counts up to the null entry that ends the neighbour array; an atom without an array has 0 bonds.
int bondedCount(const S_AT* a) {
  int n = 0;
  for (S_AT** p = a->nb; p && *p; p++) n++;
  return n;
}

bool isHydrogenName(const char* name) { return name[0] == 'h' || name[0] == 'H'; }

// Carbons of Cartesian objects: hydrophobic unless two oxygens, an oxygen
// and a nitrogen, or three nitrogens are bonded to them.
bool hydrophobicCarbon(const S_AT* a) {
  if (a->name[0] != 'c' || !a->nb || !a->nb[0]) return false;
  // In a residue without a type, a name of the single letter "c" is not accepted as a carbon here;
  // the name needs a second character.
  if (!(a->re && a->re->rety) && std::strlen(a->name) <= 1) return false;
  char letters[64];
  int n = 0;
  // Hydrogens are left out so that they cannot separate two letters: neighbours O, H, O give "OO".
  // The limit of 63 keeps the last place for the terminating zero.
  for (S_AT** p = a->nb; *p && n < 63; p++)
    if (!isHydrogenName((*p)->name)) letters[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>((*p)->name[0])));
  letters[n] = 0;
  return !std::strstr(letters, "OO") && !std::strstr(letters, "ON") && !std::strstr(letters, "NNN");
}

// Returns 0 for a text that is no such item, which selPrepareAtom takes as the sign to try the
// next form. "E", "EA" and "ED" give the same bits, 2 + 4 = 6; the "I" forms add the buried test
// and give 14.
uint32_t polarBits(const char* t) {
  if (!std::strcmp(t, "H")) return POLAR_H;
  if (!std::strcmp(t, "HD")) return POLAR_P;
  if (!std::strcmp(t, "HA")) return POLAR_Q;
  if (t[0] == 'E' && (!t[1] || (!t[2] && (t[1] == 'A' || t[1] == 'D')))) return POLAR_P | POLAR_Q;
  if (t[0] == 'I' && (!t[1] || (!t[2] && (t[1] == 'A' || t[1] == 'D')))) return POLAR_P | POLAR_Q | POLAR_BURIED;
  return 0;
}

// The letters are case-sensitive ('S' is bit 5, 's' is bit 15). An unknown letter clears *known
// but leaves the bits gathered so far in the result, so the caller must look at *known before
// using them.
uint32_t displayBits(const char* letters, bool* known) {
  uint32_t bits = 0;
  *known = true;
  for (const char* c = letters; *c; c++) {
    switch (*c) {
      case 'W': bits |= 1u << 0; break;
      case 'C': bits |= 1u << 2; break;
      case 'B': bits |= 1u << 3; break;
      case 'V': bits |= 1u << 4; break;
      case 'S': bits |= 1u << 5; break;
      case 'A': bits |= 1u << 6; break;
      case 'X': bits |= (1u << 1) | (1u << 3); break;
      case 'T': bits |= 1u << 11; break;
      case 's': bits |= 1u << 15; break;
      case 'D': bits |= DISPLAY_LABELS; break;
      default: *known = false;
    }
  }
  return bits;
}

bool labelDisplayed(const S_AT* a) {
  // Bit 15 alone does not count as displayed here; any other bit of the atom's display word does.
  if ((a->dsw[0] & ~(1u << 15)) != 0) return true;
  const S_RE* re = a->re;
  if (re && re->labelAtom == a && (re->dsw[0] & 0xf0000u)) return true;
  // A residue without a type counts as class 13, the unknown class, and so takes neither of the
  // neighbour tests below. Class 5 looks at the residue of the following atom in the chain, class
  // 6 at that of the preceding one.
  int klass = re && re->rety ? re->rety->classIndex : 13;
  if (klass == 5 && a->next && a->next->re && (a->next->re->dsw[0] & (1u << 17))) return true;
  return klass == 6 && a->prev && a->prev->re && (a->prev->re->dsw[0] & (1u << 17));
}

// Stereo-mark set of an "X" item: bit k for mark k; 0xe for "X" alone.
bool stereoSet(const char* t, uint32_t* set) {
  if (!t[1]) return *set = 0xe, true;
  *set = 0;
  for (const char* c = t + 1; *c; c++) {
    switch (*c) {
      case '0': *set |= 1; break;
      case '1': case 'L': *set |= 2; break;
      case '2': case 'R': *set |= 4; break;
      case '3': case 'B': *set |= 8; break;
      default: return false;
    }
  }
  return true;
}

// The comparisons stop at the first mismatch, so a name shorter than three characters is not read
// past its terminating zero.
bool vtName(const char* name) { return name[0] && name[1] == 'v' && name[2] == 't'; }

// Visits the atoms of marked residues of marked molecules of marked
// objects (for the variable kinds only objects of kind 0).
template <class Visit>
void eachVisitedAtom(const S_SELPARSE& p, Visit visit) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & p.bit) || (p.kind != 'a' && ob->type != 0)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & p.bit)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & p.bit)) continue;
        // The atom chain runs on into the next residue, so the walk ends where the owner changes
        // and not at a null link alone.
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) visit(ob, re, a);
      }
    }
  }
}

// Stores the error code and yields 0, the failure result of the prepare step, so that callers can
// return it directly.
int malformed(S_SELPARSE& p, int code) { return p.code = code, 0; }

int prepareVariable(S_SELPARSE& p, S_SELITEM& it) {
  const char* t = it.text;
  it.predicate = true;
  // A digit or colon must follow the letter; a bare "T" falls through to the general kind, where
  // it means a torsion with nonzero tKind.
  if ((t[0] == 'T' || t[0] == 'A' || t[0] == 'B') && (std::isdigit(static_cast<unsigned char>(t[1])) || t[1] == ':')) {
    if (!selNumbers(t + 1, &it.n1, &it.n2)) return malformed(p, 623);
    it.kind = VR_TYPES;
    it.bits = t[0] == 'T' ? 1 : t[0] == 'A' ? 2 : 4;
    return 1;
  }
  it.kind = VR_GENERAL;
  it.pattern = t;
  it.exact = !selHasWildcard(t);
  // A leading number is kept as the ordinal that applyVariable looks up; 0 means there is none.
  it.n1 = std::isdigit(static_cast<unsigned char>(t[0])) ? std::strtol(t, nullptr, 10) : 0;
  it.bits = static_cast<uint32_t>(settingChoice("compareMethod", 0));
  return 1;
}

int testVariable(const S_SELPARSE&, const S_SELITEM& it, S_AT* a) {
  S_VK* vk = a->vk;
  if (!vk || !a->re || !a->re->ml || !a->re->ml->ob || a->re->ml->ob->type != 0) return 0;
  const char* t = it.text;
  if (it.kind == VR_TYPES) {
    long n = it.bits == 1 ? vk->tNum : it.bits == 2 ? vk->aNum : vk->bNum;
    // With bits 2, range 3 to 5 and aNum 4 the result is 2, which marks the angle only.
    return n >= it.n1 && n <= it.n2 ? static_cast<int>(it.bits) : 0;
  }
  // The tests below add up instead of excluding each other: a letter such as "S" is also compared
  // as a name pattern with the torsion, angle and bond names.
  int marks = 0;
  char klass = torsionClass(vk->tNum);
  if (t[0] && !t[1] && t[0] == klass && (klass == 'P' || klass == 'M' || klass == 'H')) marks |= 1;
  if (!std::strcmp(t, "S") && klass != '-' && vk->tKind != 0) marks |= 1;
  if (selNameMatch(it, vk->tName)) marks |= 1;
  if (!std::strcmp(t, "L") && a->re->ml->type == 'H' && (a->stereo & (1u << 30)) && !vtName(vk->tName)) marks |= 1;
  if (!std::strcmp(t, "F") && vk->tKind == 0) marks |= 1;
  if (!std::strcmp(t, "T") && vk->tKind != 0) marks |= 1;
  if (!std::strcmp(t, "DL") && (a->dsw[0] & 0x380u)) marks |= 1;
  if (!std::strcmp(t, "C")) {
    if (it.bits == 0) {
      // Bit 1 of each variable mask is moved to that variable's place in the result: tMask 2,
      // aMask 0 and bMask 2 give 1 + 0 + 4 = 5. The other compare method reads bit 0 instead, and
      // only for atoms that carry selection bit 2.
      marks |= ((vk->tMask >> 1) & 1) | (((vk->aMask >> 1) & 1) << 1) | (((vk->bMask >> 1) & 1) << 2);
    } else if (a->selMask & 2u) {
      marks |= (vk->tMask & 1) | ((vk->aMask & 1) << 1) | ((vk->bMask & 1) << 2);
    }
  }
  if (!std::strcmp(t, "V")) marks |= (vtName(vk->tName) ? 1 : 0) | (vtName(vk->aName) ? 2 : 0) | (vtName(vk->bName) ? 4 : 0);
  if (!std::strcmp(t, "FC") && vk->tKind == 0 && vk->parent && (vk->parent->stereo & 3)) marks |= 1;
  if (selNameMatch(it, vk->aName)) marks |= 2;
  if (selNameMatch(it, vk->bName)) marks |= 4;
  return marks;
}

int applyVariable(S_SELPARSE& p, S_SELITEM& it) {
  if (it.kind != VR_GENERAL) return 1;
  if (!std::strcmp(it.text, "PSI")) {
    eachVisitedAtom(p, [&](S_OB*, S_RE* re, S_AT*) {
      // The torsion named "psi" is looked up on the first atom of the following residue, which
      // need not be marked itself; the last residue of a molecule therefore contributes nothing.
      // The visit repeats this for every atom of the residue, which the OR makes harmless.
      S_AT* next = re->next ? residueAtoms(re->next) : nullptr;
      if (next && next->vk && !std::strcmp(next->vk->tName, "psi")) next->vk->tMask |= p.vbit;
    });
  } else if (it.n1 > 0) {
    long k = 0;
    eachVisitedAtom(p, [&](S_OB*, S_RE*, S_AT* a) {
      // Each visited atom takes three numbers, for torsion, angle and bond, even if it has no
      // variables, and the count runs on across objects. For n1 = 5 the second atom covers 4 to 6,
      // and 1 << (5 - 3 - 1) = 2 selects its angle.
      long first = k;
      k += 3;
      if (it.n1 > first && it.n1 <= k) selMarkVariables(a, p.vbit, 1 << (it.n1 - first - 1));
    });
  }
  return 1;
}

// "C", "CH", "M" followed by a number or range; false when malformed.
bool codeRange(const char* numbers, S_SELITEM& it) { return selNumbers(numbers, &it.n1, &it.n2) != 0; }

void markAlternatives(const S_SELPARSE& p, const S_SELITEM& it) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & p.bit) || ob->type == 0) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & p.bit)) continue;
      S_RE* before = nullptr;
      // The loop header advances "before" even after a continue, so an unmarked residue still
      // serves as the predecessor in the distance test.
      for (S_RE* re = ml->firstRes; re; before = re, re = re->next) {
        if (!(re->selMask & p.bit)) continue;
        S_AT* first = residueAtoms(re);
        if (!first) continue;
        S_AT* previous = before ? residueAtoms(before) : nullptr;
        if (it.bits != ALT_ONE && previous) {
          double dx = first->x - previous->x, dy = first->y - previous->y, dz = first->z - previous->z;
          // The limit is on the squared distance: first atoms 0.4 apart give 0.16 and mark the
          // whole residue, 0.5 apart give 0.25 and do not.
          if (dx * dx + dy * dy + dz * dz < 0.2) {
            for (S_AT* a = first; a && a->re == re; a = a->next) a->selMask |= p.bit;
            continue;  // a residue present twice
          }
        }
        for (S_AT* a = first; a && a->re == re; a = a->next) {
          if (!a->altLoc) continue;
          if (it.bits == ALT_ANY) {
            if (a->altLoc != ' ') a->selMask |= p.bit;
          } else if (it.bits == ALT_ONE) {
            if (a->altLoc == it.ins) a->selMask |= p.bit;
          } else if (!(a->selMask & p.bit)) {
            // Marks the later atoms of the same name and leaves the first unmarked. With three
            // copies, the first marks the second and third, which are then skipped as starting
            // points because they already carry the bit.
            for (S_AT* b = a->next; b && b->re == re; b = b->next)
              if (b->altLoc && !std::strcmp(b->name, a->name)) b->selMask |= p.bit;
          }
        }
      }
    }
  }
}

}  // namespace selatom

using namespace selatom;

// Returns 1 with the item filled, or 0 with p.code set. The order of the tests matters: special
// forms come before general ones, "CM" and "CH" before "C" with a range, and a text that no form
// claims ends as a name pattern. A text beginning with 'M' or 'C' that does not parse is an error,
// not a name.
int selPrepareAtom(S_SELPARSE& p, S_SELITEM& it) {
  if (p.kind != 'a') return prepareVariable(p, it);
  char* t = it.text;
  it.predicate = true;
  bool known = false;
  if (!std::strcmp(t, "T")) {
    it.kind = AT_T;
  } else if (!std::strcmp(t, "Z")) {
    it.kind = AT_Z;
    it.predicate = false;
  } else if (!std::strcmp(t, "B")) {
    it.kind = AT_B;
  } else if ((it.bits = polarBits(t)) != 0) {
    it.kind = AT_POLAR;
  } else if (t[0] == 'A' && (!t[1] || !std::strcmp(t, "AS") || (!t[2] && !std::strchr("cglmrstu", t[1])))) {
    // "A" with one more character names an alternative location, except for the listed lower-case
    // letters: "Ac" passes on and becomes a name, while "AB" selects location 'B'.
    it.kind = AT_ALT;
    it.predicate = false;
    it.bits = !t[1] ? ALT_ANY : !std::strcmp(t, "AS") ? ALT_SECOND : ALT_ONE;
    it.ins = t[1];
  } else if (t[0] == 'D' && ((it.bits = displayBits(t + 1, &known)), known)) {
    it.kind = AT_D;
  } else if (!std::strcmp(t, "G")) {
    it.kind = AT_G;
    it.limit = settingReal("selectMinGrad", 1.5);
  } else if (!std::strcmp(t, "L")) {
    it.kind = AT_L;
    it.predicate = false;
  } else if (!std::strcmp(t, "P")) {
    it.kind = AT_P;
  } else if (!std::strcmp(t, "R")) {
    it.kind = AT_R;
    it.predicate = false;
  } else if (t[0] == 'X' && stereoSet(t, &it.bits)) {
    it.kind = AT_X;
  } else if (t[0] == 'M') {
    if (!codeRange(t + 1, it)) return malformed(p, 843);
    it.kind = AT_M;
  } else if (!std::strcmp(t, "CM")) {
    it.kind = AT_CM;
  } else if (t[0] == 'C' && t[1] == 'H') {
    if (!codeRange(t + 2, it)) return malformed(p, 825);
    it.kind = AT_CH;
  } else if (t[0] == 'C' && t[1] == 'C') {
    if (std::strcmp(t, "CC1")) return malformed(p, 834);
    it.kind = AT_CC1;
  } else if (t[0] == 'C') {
    if (!codeRange(t + 1, it)) return malformed(p, 815);
    it.kind = AT_C;
  } else if (std::isdigit(static_cast<unsigned char>(t[0])) && t[std::strspn(t, "0123456789:")] == 0) {
    // Only texts made entirely of digits and colons get here; a name with a leading digit, such as
    // "1hb", goes on to the name branch.
    if (!selNumbers(t, &it.n1, &it.n2)) return malformed(p, 895);
    it.kind = AT_POSITION;
    it.predicate = false;
  } else {
    it.kind = AT_NAME;
    char* colon = std::strchr(t, ':');
    // This reset is needed because a failed attempt above can leave bits behind: "DWz" leaves 1
    // from displayBits, which would switch on the altLoc test.
    it.bits = 0;
    if (colon) {
      *colon = 0;
      it.bits = 1;  // altLoc test with the characters after the colon
      // The text is cut at the colon, and n1 holds the offset of the rest: "ca:AB" becomes the
      // pattern "ca" with n1 = 3, where "AB" starts.
      it.n1 = colon + 1 - t;
    }
    it.pattern = t;
    it.exact = !selHasWildcard(t);
  }
  return 1;
}

// For atom items the result is 0 or 1, for variable items the mask from testVariable. The atom
// must be linked to a residue, molecule and object, as these links are followed unchecked.
int selTestAtom(const S_SELPARSE& p, const S_SELITEM& it, S_AT* a) {
  if (p.kind != 'a') return testVariable(p, it, a);
  const S_OB* ob = a->re->ml->ob;
  int c = atomCode(a);
  switch (it.kind) {
    case AT_T: return ob->type == 0 && a->vk && a->vk->tetherTo;
    case AT_B: return a->bfac >= 99.0f;
    case AT_POLAR: {
      // Other objects are left to selApplyAtom, which judges carbons by their bonded atoms.
      if (ob->type != 0) return 0;
      int t = mmffType(a);
      bool take = ((it.bits & POLAR_H) && hydrophobic(c, t)) || ((it.bits & POLAR_P) && polarHydrogenOrMetal(a, c, t)) ||
                  ((it.bits & POLAR_Q) && polarHeavy(c));
      return take && (!(it.bits & POLAR_BURIED) || a->area <= 0.0001f);
    }
    case AT_D: {
      if (!it.text[1]) return a->dsw[0] != 0;
      if ((a->dsw[0] & it.bits & ~DISPLAY_LABELS) != 0) return 1;
      return (it.bits & DISPLAY_LABELS) && labelDisplayed(a);
    }
    case AT_G: {
      if (ob->type != 0 || !a->vk) return 0;
      const double* g = a->vk->grad;
      return std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]) > it.limit;
    }
    // The bond count is tested first, because nb[0] may be read only when there is a neighbour.
    case AT_P: return a->name[0] == 'h' && bondedCount(a) == 1 && a->nb[0]->name[0] != 'c';
    case AT_X: {
      uint32_t mark = a->stereo & 3;
      // "X1R" gives the set 2 + 4 = 6, so mark 2 passes (6 >> 2 is 1) and mark 3 does not (6 >> 3
      // is 0).
      return (it.bits >> mark) & 1;
    }
    case AT_M: return mmffType(a) >= it.n1 && mmffType(a) <= it.n2;
    case AT_CM: return c >= 281 && c <= 399 && !(c >= VK_FIRST_VIRTUAL && c <= VK_LAST_VIRTUAL);
    case AT_C: return c >= it.n1 && c <= it.n2;
    case AT_CH: {
      int h = a->code ? a->code->hydrationType : -1;
      return h >= it.n1 && h <= it.n2;
    }
    case AT_CC1: return bondedCount(a) == 1;
    case AT_NAME: {
      // An empty pattern, as in ":A", accepts every name and leaves the decision to the
      // alternative location.
      if (it.pattern[0] && !selNameMatch(it, a->name)) return 0;
      if (!it.bits) return 1;
      const char* alts = it.text + it.n1;
      if (!*alts) return a->altLoc == ' ' || a->altLoc == 0;
      // altLoc has to be nonzero before the search, since strchr would find a zero character at
      // the end of the string and accept the atom.
      return a->altLoc && std::strchr(alts, a->altLoc) != nullptr;
    }
    default: return 0;
  }
}

int selApplyAtom(S_SELPARSE& p, S_SELITEM& it) {
  if (p.kind != 'a') return applyVariable(p, it);
  switch (it.kind) {
    case AT_Z:
      eachVisitedAtom(p, [&](S_OB* ob, S_RE*, S_AT* a) {
        // The mark goes to the atom at the other end of the tether, whether or not its own residue
        // is marked; "T" in selTestAtom takes the tethered atom instead.
        if (ob->type == 0 && a->vk && a->vk->tetherTo) a->vk->tetherTo->selMask |= p.bit;
      });
      return 1;
    case AT_POLAR:
      // Objects without atom codes of the force field: carbons by their
      // bonded atoms, with their hydrogens.
      eachVisitedAtom(p, [&](S_OB* ob, S_RE*, S_AT* a) {
        if (ob->type == 0 || !hydrophobicCarbon(a)) return;
        a->selMask |= p.bit;
        for (S_AT** b = a->nb; b && *b; b++)
          if (isHydrogenName((*b)->name)) (*b)->selMask |= p.bit;
      });
      return 1;
    case AT_ALT: markAlternatives(p, it); return 1;
    case AT_L:
      eachVisitedAtom(p, [&](S_OB*, S_RE* re, S_AT* a) {
        // Comparing with the residue's first atom makes this act once per residue.
        if (a == residueAtoms(re) && re->labelAtom) re->labelAtom->selMask |= p.bit;
      });
      return 1;
    case AT_R:
      eachVisitedAtom(p, [&](S_OB*, S_RE*, S_AT* a) {
        int n = bondedCount(a);
        bool ring = false;
        // Each bond has a 4-bit code, the bond k at shift 4 * k, and a set bit of value 4 in one
        // of the first eight qualifies the atom.
        for (int k = 0; k < n && k < 8; k++) ring = ring || ((a->bondCodes >> (4 * k)) & 4u);
        if (!ring) return;
        a->selMask |= p.bit;
        for (int k = 0; k < n; k++) {
          int code = atomCode(a->nb[k]);
          // Neighbours with codes 0 to 49 are marked along with the ring atom, even when they lie
          // outside the visited residues.
          if (code >= 0 && code < 50) a->nb[k]->selMask |= p.bit;
        }
      });
      return 1;
    case AT_POSITION:
      for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
        if (!(ob->selMask & p.bit)) continue;
        // Positions start at 1 in each object and count all its atoms, marked or not, so an atom's
        // number does not depend on the residue or molecule selection.
        long k = 0;
        for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
          k++;
          if (k >= it.n1 && k <= it.n2 && a->re && (a->re->selMask & p.bit) && a->re->ml && (a->re->ml->selMask & p.bit))
            a->selMask |= p.bit;
        }
      }
      return 1;
    default: return 1;
  }
}
