// Ring aromatisation and formal charges. Bond codes are read four bits per
// bond in bond-list order. Bit 30 of the atom-selection mask is the working
// mark: set on the atoms of the range, cleared as their rings are found.
// The fast pass takes the first alternating six-ring through each marked
// atom; slow passes then convert every qualifying ring and repeat only
// while they convert.
#include "engine/io/read/aromatic.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/modelcmd_services.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"

namespace {

const uint32_t kMark = 1u << 30;
// Second flag word: an oxygen that received a share of a group's charge.
const uint32_t kChargedOxygen = 0x400;
const int kMaxBonds = 8;

typedef std::vector<S_AT*> S_RING;

int codeAt(const S_AT* a, int i) { return static_cast<int>((a->bondCodes >> (4 * i)) & 0xF); }

// The code of the bond a-b on a's side; -1 when they are not bonded.
int bondCode(const S_AT* a, const S_AT* b) {
  for (int i = 0; a->nb && a->nb[i] && i < kMaxBonds; i++)
    if (a->nb[i] == b) return codeAt(a, i);
  return -1;
}

bool marked(const S_AT* a) { return (a->selMask & kMark) != 0; }
bool startsWith(const S_AT* a, const char* letters) { return a->name[0] && strchr(letters, a->name[0]); }
bool ringAtom(const S_AT* a) { return startsWith(a, "cn"); }
bool doubleLike(int c) { return c == 2 || c == 4 || c == 6; }
bool singleLike(int c) { return c == 0 || c == 1 || c == 4 || c == 5 || c == 10; }
bool blankAlt(char c) { return c == ' ' || c == 0; }

// The atoms of the range in chain order: the molecule's, up to the next
// molecule's first atom, or the whole object's.
S_AT* firstAtomOf(S_ML* ml) {
  for (; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (re->firstAtom) return re->firstAtom;
  return nullptr;
}

std::vector<S_AT*> rangeAtoms(S_OB* ob, S_ML* ml) {
  std::vector<S_AT*> atoms;
  S_AT* end = ml ? firstAtomOf(ml->next) : nullptr;
  for (S_AT* a = firstAtomOf(ml ? ml : ob->firstMol); a && a != end; a = a->next) atoms.push_back(a);
  return atoms;
}

bool distinct(const S_RING& r) {
  for (size_t i = 0; i < r.size(); i++)
    for (size_t j = i + 1; j < r.size(); j++)
      if (r[i] == r[j]) return false;
  return true;
}

bool allAromatic(const S_RING& r) {
  for (size_t i = 0; i < r.size(); i++)
    if (!(bondCode(r[i], r[(i + 1) % r.size()]) & 4)) return false;
  return true;
}

void setAromatic(const S_RING& r) {
  for (size_t i = 0; i < r.size(); i++) setBondType(4, r[i], r[(i + 1) % r.size()], 0);
}

// The first alternating six-ring through a (a-b, c-d, e-f double-like),
// with one of b..f still marked and not all bonds aromatic.
bool fnRing6ar(S_AT* a, S_RING* found) {
  S_RING r(6);
  r[0] = a;
  // Walks step k from r[k-1] to r[k]; even steps are double-like.
  auto walk = [&](auto&& self, int k) -> bool {
    S_AT* from = r[k - 1];
    for (int i = 0; from->nb && from->nb[i] && i < kMaxBonds; i++) {
      S_AT* next = from->nb[i];
      if ((k >= 2 && next == r[k - 2]) || !ringAtom(next)) continue;
      int c = codeAt(from, i);
      if (k % 2 ? !doubleLike(c) : !singleLike(c)) continue;
      r[k] = next;
      if (k < 5) {
        if (self(self, k + 1)) return true;
        continue;
      }
      if (!singleLike(bondCode(next, a)) || !distinct(r)) continue;
      bool anyMarked = false;
      for (int j = 1; j < 6; j++) anyMarked = anyMarked || marked(r[j]);
      if (anyMarked && !allAromatic(r)) return true;
    }
    return false;
  };
  if (!walk(walk, 1)) return false;
  for (S_AT* x : r) x->selMask &= ~kMark;
  if (settingOn("l_bug"))
    wrou(" %s,%s,%s,%s,%s,%s fnRing6ar\n", r[0]->name, r[1]->name, r[2]->name, r[3]->name, r[4]->name,
         r[5]->name);
  *found = r;
  return true;
}

// The score of a bond code at a single or a double position.
int positionScore(int code, bool doublePosition) {
  switch (code) {
    case 0: case 1: return 1;
    case 2: return 2;
    case 4: return doublePosition ? 2 : 1;
    case 5: case 10: return doublePosition ? 99 : 1;
    case 6: return doublePosition ? 2 : 99;
    default: return 99;
  }
}

bool qualifiesSlow(const S_RING& r) {
  int phase[2] = {0, 0};
  for (int i = 0; i < 6; i++) {
    int c = bondCode(r[i], r[(i + 1) % 6]);
    phase[0] += positionScore(c, i % 2 == 0);
    phase[1] += positionScore(c, i % 2 == 1);
  }
  return (phase[0] == 9 || phase[1] == 9) && !allAromatic(r);
}

// Converts every qualifying simple six-ring through a; the count.
int fnRing6arSLOW(S_AT* a) {
  if (!startsWith(a, "cnos")) return 0;
  S_RING r(6);
  r[0] = a;
  int converted = 0;
  auto walk = [&](auto&& self, int k) -> void {
    S_AT* from = r[k - 1];
    for (int i = 0; from->nb && from->nb[i] && i < kMaxBonds; i++) {
      S_AT* next = from->nb[i];
      if (!ringAtom(next)) continue;
      bool used = false;
      for (int j = 0; j < k; j++) used = used || r[j] == next;
      if (used) continue;
      r[k] = next;
      if (k < 5) {
        self(self, k + 1);
      } else if (bondCode(next, a) >= 0 && qualifiesSlow(r)) {
        setAromatic(r);
        for (S_AT* x : r) x->selMask &= ~kMark;
        if (settingOn("l_bug"))
          wrou(" %s,%s,%s,%s,%s,%s fnRing6arSlow\n", atst(r[0]), r[1]->name, r[2]->name, r[3]->name,
               r[4]->name, r[5]->name);
        converted++;
      }
    }
  };
  walk(walk, 1);
  return converted;
}

void aromatise(S_OB* ob, const std::vector<S_AT*>& atoms) {
  std::vector<S_RING> rings;
  for (S_AT* a : atoms) {
    S_RING r;
    if (marked(a) && fnRing6ar(a, &r)) rings.push_back(r);
  }
  int total = static_cast<int>(rings.size());
  if (!total) return;
  for (const S_RING& r : rings) setAromatic(r);
  for (int pass = 1; pass;) {
    pass = 0;
    for (S_AT* a : atoms) pass += fnRing6arSLOW(a);
    total += pass;
  }
  if (settingOn("l_info"))
    wrou(" Info> %d ring%s converted to aromatic in a_%s.\n", total, total == 1 ? "" : "s", ob->name);
}

// Applies the pending codes 5, 6 and 7 as single, double and triple bonds;
// each bond once, from the atom placed later in memory.
void applyPending(const std::vector<S_AT*>& atoms) {
  for (S_AT* a : atoms)
    for (int i = 0; a->nb && a->nb[i] && i < kMaxBonds; i++) {
      int c = codeAt(a, i);
      if (a->nb[i] < a && c >= 5 && c <= 7) setBondType(c - 4, a, a->nb[i], 0);
    }
}

// ---- formal charges ---------------------------------------------------------

bool present(const S_AT* x, const S_AT* b) {
  return blankAlt(b->altLoc) || b->altLoc == x->altLoc || (b->altLoc == 'a' && blankAlt(x->altLoc));
}

// A charged group centred on x: its terminal oxygens get their share.
// Whether x is such a centre.
bool chargedGroup(S_AT* x) {
  std::vector<S_AT*> oxygens;
  int l = 0, i = 0;
  for (int n = 0; x->nb && x->nb[n] && n < kMaxBonds; n++) {
    S_AT* b = x->nb[n];
    if (!present(x, b)) continue;
    l++;
    if (b->name[0] != 'o' || n_bo(b) != 1) continue;
    oxygens.push_back(b);
    if (codeAt(x, n) == 2) i++;
  }
  int k = static_cast<int>(oxygens.size());
  char e = x->name[0];
  bool centre = (e == 'c' && i >= 1 && l == 3 && k == 2) || ((e == 's' || e == 'n') && i == 1 && k == 2) ||
                (e == 'p' && i >= 1 && k >= 2) || (i >= 1 && k >= 3);
  if (!centre) return false;
  int sum = 0;
  for (const S_AT* o : oxygens) sum += o->fcharge12;
  if (settingOn("l_neutralAcids") && sum == 0) return true;
  int share = e == 'n' ? 0 : e == 'c' ? -6 : e == 's' ? (k == 3 ? -4 : -6) : (k == 3 ? -8 : -6);
  for (S_AT* o : oxygens) {
    setBondType(2, x, o, 0);
    o->stereo |= kChargedOxygen;
    o->fcharge12 = static_cast<signed char>(share);
  }
  x->fcharge12 = 0;
  if (settingOn("l_bug"))
    wrou(" Info> %s: configuration -%cO%d\n", atst(x), toupper(static_cast<unsigned char>(e)), k);
  return true;
}

bool virtualAtom(const S_AT* a) {
  if (!a->code || !sh->atomCodes) return false;
  long code = a->code - sh->atomCodes;
  return code >= VK_FIRST_VIRTUAL && code <= VK_LAST_VIRTUAL;
}

// +1 from the valence of a nitrogen's bonds.
bool valenceCation(S_AT* n) {
  int count = 0, sum = 0;
  for (int i = 0; n->nb && n->nb[i] && i < kMaxBonds; i++) {
    const S_AT* b = n->nb[i];
    if (virtualAtom(b) || !(b->altLoc == 'a' || b->altLoc == '1' || blankAlt(b->altLoc))) continue;
    int c = codeAt(n, i), v;
    switch (c) {
      case 1: case 10: v = 2; break;
      case 2: v = 4; break;
      case 3: v = 6; break;
      case 4: v = 3; break;
      default: return false;
    }
    count++;
    sum += v;
  }
  if (sum < 8 || sum > 9 || count < 2) return false;
  n->fcharge12 = 12;
  if (settingOn("l_info"))
    wrou(" Info> %s: formal charge set to +1 (%d-coord, formal valency=%d)\n", atst(n), count, 4);
  return true;
}

bool anyCode(const S_AT* a) {
  for (int i = 0; a->nb && a->nb[i] && i < kMaxBonds; i++)
    if (codeAt(a, i)) return true;
  return false;
}

bool flatCarbon(const S_AT* c) {
  double s[3] = {0, 0, 0};
  for (int i = 0; i < 3; i++) {
    const S_AT* b = c->nb[i];
    double d[3] = {b->x - c->x, b->y - c->y, b->z - c->z};
    double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len <= 0) return false;
    for (int j = 0; j < 3; j++) s[j] += d[j] / len;
  }
  return s[0] * s[0] + s[1] * s[1] + s[2] * s[2] < 0.09;
}

// +1 for a marked nitrogen whose single-bonded neighbours are all marked
// and none a heteroatom, a typed carbon or a flat carbon.
void neighbourhoodCation(S_AT* n) {
  for (int i = 0; n->nb && n->nb[i] && i < kMaxBonds; i++) {
    const S_AT* b = n->nb[i];
    if (codeAt(n, i) != 1 || !marked(b) || startsWith(b, "npos")) return;
    if (b->name[0] != 'c') continue;
    if (anyCode(b)) return;
    if (n_bo(b) == 3 && flatCarbon(b)) {
      if (settingOn("l_info")) wrou(" Info> %s: no formal charge; neighbor %s is flat\n", atst(n), b->name);
      return;
    }
  }
  n->fcharge12 = 12;
  if (settingOn("l_info")) wrou(" Info> %s: formal charge set to +1\n", atst(n));
}

void formalCharges(const std::vector<S_AT*>& atoms) {
  for (S_AT* a : atoms) {
    if (marked(a) && startsWith(a, "cnps") && chargedGroup(a)) continue;
    if (a->name[0] == 'n' && a->fcharge12 == 0 && !valenceCation(a) && marked(a)) neighbourhoodCation(a);
  }
}

}  // namespace

namespace {

// The work on one range whose atoms carry the mark.
void onRange(S_OB* ob, const std::vector<S_AT*>& atoms, unsigned long long flags) {
  for (S_AT* a : atoms) a->selMask |= kMark;
  if (flags & AROMA_PENDING) applyPending(atoms);
  if (flags & AROMA_RINGS) aromatise(ob, atoms);
  if (flags & AROMA_CHARGES) formalCharges(atoms);
}

void clearAll(S_OB* ob) {
  for (S_AT* a = firstAtomOf(ob->firstMol); a; a = a->next) a->selMask &= ~kMark;
}

}  // namespace

int aroma_plus(S_OB_* ob, S_ML_* ml, unsigned long long flags) {
  if (!ob) return 1;
  std::vector<S_AT*> atoms = rangeAtoms(ob, ml);
  clearAll(ob);
  onRange(ob, atoms, flags);
  return 1;
}

int aromaMolecules(S_OB_* ob, S_ML_* const* molecules, int n, unsigned long long flags, bool unmarked) {
  if (!ob || n <= 0) return 1;
  // After the first call only the previous range can carry the mark, so
  // clearing it stands for the object-wide clear of the next call.
  std::vector<S_AT*> atoms = rangeAtoms(ob, molecules[0]);
  if (!unmarked) clearAll(ob);
  onRange(ob, atoms, flags);
  for (int k = 1; k < n; k++) {
    for (S_AT* a : atoms) a->selMask &= ~kMark;
    atoms = rangeAtoms(ob, molecules[k]);
    onRange(ob, atoms, flags);
  }
  return 1;
}
