// Ring aromatisation and formal charges. Bond codes are read four bits per
// bond in bond-list order. Bit 30 of the atom-selection mask is the working
// mark: set on the atoms of the range, cleared as their rings are found.
// The fast pass takes the first alternating six-ring through each marked
// atom; slow passes then convert every qualifying ring and repeat only
// while they convert. Aromatic ring bonds of no order (a file's "ar", a
// SMILES text's lower case) first take a Kekule form for the passes that
// count orders, and may take code 4 again after them.
#include "engine/io/read/aromatic.h"

#include <algorithm>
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

// The ring bonds the Kekule pass gave an order: aromatic in the file.
using BondList = std::vector<std::pair<S_AT*, S_AT*>>;

// Whether every bond of the ring was aromatic in the file: such a ring is
// aromatic again, not converted.
bool given(const S_RING& r, const BondList& file) {
  if (file.empty()) return false;
  for (size_t i = 0; i < r.size(); i++) {
    S_AT *a = r[i], *b = r[(i + 1) % r.size()];
    if (a > b) std::swap(a, b);
    if (!std::binary_search(file.begin(), file.end(), std::make_pair(a, b))) return false;
  }
  return true;
}

// Converts every qualifying simple six-ring through a; the count, and in
// *counted those that were not aromatic in the file.
int fnRing6arSLOW(S_AT* a, const BondList& file, bool onlyGiven, int* counted) {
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
      } else if (bondCode(next, a) >= 0 && qualifiesSlow(r) && (!onlyGiven || given(r, file))) {
        *counted += !given(r, file);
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

// The count in the information line leaves out the rings the file gave
// aromatic (file: the bonds of the Kekule pass); onlyGiven converts those
// alone.
void aromatise(S_OB* ob, const std::vector<S_AT*>& atoms, const BondList& file, bool onlyGiven) {
  std::vector<S_RING> rings;
  for (S_AT* a : atoms) {
    S_RING r;
    if (marked(a) && fnRing6ar(a, &r) && (!onlyGiven || given(r, file))) rings.push_back(r);
  }
  if (rings.empty()) return;
  int total = 0;
  for (const S_RING& r : rings) total += !given(r, file), setAromatic(r);
  for (int pass = 1; pass;) {
    pass = 0;
    for (S_AT* a : atoms) pass += fnRing6arSLOW(a, file, onlyGiven, &total);
  }
  if (total && settingOn("l_info"))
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
      case 1: case 5: case 10: v = 2; break;  // 5, 6: the single and double bonds of an aromatic ring
      case 2: case 6: v = 4; break;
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

// ---- Kekule forms of aromatic bonds ----------------------------------------
//
// A file (MOL2 "ar", an aromatic SMILES) gives ring bonds of code 4, an
// aromatic bond of no order. The charge pass below and the MMFF94 typing
// count bond orders, so such bonds become single (1) and double (2): each
// atom of an aromatic ring system whose valence asks for one more bond
// (a ring carbon without an exocyclic double bond, a two-coordinate ring
// nitrogen) takes exactly one double ring bond. A three-coordinate
// nitrogen, or a two-coordinate oxygen or sulfur, takes one only when the
// others cannot be matched otherwise (a cation whose charge the file did
// not carry, such as a pyridinium nitrogen). Only code-4 bonds that close
// a cycle of code-4 bonds change; a system that finds no such form keeps
// its bonds.

struct KekAtom {
  S_AT* at = nullptr;
  bool need = false;          // its valence asks for a double ring bond
  int useCost = -1;           // cost of a double bond it does not need, -1 never
  int skipCost = -1;          // cost of leaving it without the bond it needs
  std::vector<int> nbrs;      // system atoms joined by aromatic ring bonds
  int mate = -1;
};

int bondOrderOf(int code) {
  switch (code) {
    case 2: case 6: return 2;
    case 3: case 7: return 3;
    default: return 1;
  }
}

bool hydrogenOn(const S_AT* a) {
  for (int i = 0; a->nb && a->nb[i] && i < kMaxBonds; i++)
    if (!virtualAtom(a->nb[i]) && a->nb[i]->name[0] == 'h') return true;
  return false;
}

// Whether one of an atom's single bonds goes to an oxygen bonded to
// nothing else.
bool terminalOxygen(const S_AT* a) {
  for (int i = 0; a->nb && a->nb[i] && i < kMaxBonds; i++) {
    const S_AT* o = a->nb[i];
    if (virtualAtom(o) || o->name[0] != 'o' || bondOrderOf(codeAt(a, i)) != 1 || codeAt(a, i) == 4) continue;
    int others = 0;
    for (int j = 0; o->nb && o->nb[j] && j < kMaxBonds; j++) others += !virtualAtom(o->nb[j]) && o->nb[j] != a;
    if (!others) return true;
  }
  return false;
}

// Whether an atom needs a double bond of its aromatic ring bonds, from its
// element, formal charge and the orders of its other bonds, and what the
// other choices cost: an uncharged three-coordinate nitrogen may be a
// cation whose charge the file does not carry (cost 1 with a hydrogen, a
// protonated ring nitrogen; 2 without, as a bridgehead or an N-alkyl
// nitrogen is mostly neutral; 2 more in a five-ring, below; oxygen or
// sulfur 5), an uncharged two-coordinate nitrogen an anion (cost 4; a
// carbon 6).
void kekuleWant(KekAtom* x) {
  const S_AT* a = x->at;
  // Every aromatic bond counts one, the others their order.
  int used = 0;
  for (int i = 0; a->nb && a->nb[i] && i < kMaxBonds; i++)
    if (!virtualAtom(a->nb[i])) used += bondOrderOf(codeAt(a, i));
  int q = a->fcharge12 >= 0 ? (a->fcharge12 + 6) / 12 : -((-a->fcharge12 + 6) / 12);
  // An uncharged nitrogen with a terminal oxygen on a single bond is an
  // N-oxide whose charges the file did not carry: its ring double bond
  // belongs to it rather than to another nitrogen of the ring.
  if (q == 0 && a->name[0] == 'n' && terminalOxygen(a)) q = 1;
  int valence, use = -1, skip = 6;
  switch (a->name[0]) {
    case 'c': valence = 4 - (q < 0 ? -q : q); break;
    case 'n':
    case 'p': valence = 3 + q, use = q == 0 ? (hydrogenOn(a) ? 1 : 2) : -1, skip = q == 0 ? 4 : 6; break;
    case 'o':
    case 's': valence = 2 + q, use = q == 0 ? 5 : -1; break;
    case 'b': valence = 3; break;
    default: valence = used + 1, use = 5; break;
  }
  x->need = used < valence;
  x->useCost = !x->need && used == valence ? use : -1;
  x->skipCost = x->need ? skip : -1;
}

// Whether system atom k lies on a cycle of five aromatic ring bonds.
bool onFiveCycle(const std::vector<KekAtom>& sys, int k) {
  auto walk = [&](auto&& self, int at, int depth, int from, int before) -> bool {
    for (int j : sys[size_t(at)].nbrs) {
      if (j == from || j == before) continue;
      if (depth == 4) {
        if (j == k) return true;
        continue;
      }
      if (j != k && self(self, j, depth + 1, at, from)) return true;
    }
    return false;
  };
  return walk(walk, k, 0, -1, -1);
}

// Gives every atom that needs a double bond a partner, or leaves it
// without one, within budget; backtracking over the atoms in order. False
// when no choice fits or the search grows too long.
bool matchAll(std::vector<KekAtom>& sys, size_t from, int budget, long* steps) {
  while (from < sys.size() && (!sys[from].need || sys[from].mate >= 0)) from++;
  if (from == sys.size()) return true;
  if (++*steps > 100000) return false;
  KekAtom& x = sys[from];
  for (int pass = 0; pass < 2; pass++)
    for (int j : x.nbrs) {
      KekAtom& y = sys[size_t(j)];
      if (y.mate >= 0) continue;
      const int cost = y.need ? 0 : y.useCost;
      if (cost < 0 || (pass == 0) != (cost == 0) || cost > budget) continue;
      x.mate = j, y.mate = static_cast<int>(from);
      if (matchAll(sys, from + 1, budget - cost, steps)) return true;
      x.mate = y.mate = -1;
      if (*steps > 100000) return false;
    }
  if (x.skipCost < 0 || x.skipCost > budget) return false;
  x.mate = static_cast<int>(from);  // left without: matched to itself
  if (matchAll(sys, from + 1, budget - x.skipCost, steps)) return true;
  x.mate = -1;
  return false;
}

// The cheapest choice, budgets tried from 0 up.
bool kekuleForm(std::vector<KekAtom>& sys) {
  long steps = 0;
  for (int budget = 0; budget <= 24 && steps <= 100000; budget++) {
    for (KekAtom& x : sys) x.mate = -1;
    if (matchAll(sys, 0, budget, &steps)) return true;
  }
  return false;
}

// Whether a and b are joined by code-4 bonds of the range other than the
// bond a-b itself.
bool aromaticCycle(const S_AT* a, const S_AT* b, const std::vector<const S_AT*>& inRange) {
  auto in = [&](const S_AT* x) { return std::binary_search(inRange.begin(), inRange.end(), x); };
  std::vector<const S_AT*> seen{a}, todo{a};
  while (!todo.empty()) {
    const S_AT* x = todo.back();
    todo.pop_back();
    for (int i = 0; x->nb && x->nb[i] && i < kMaxBonds; i++) {
      const S_AT* y = x->nb[i];
      if (codeAt(x, i) != 4 || !in(y) || (x == a && y == b)) continue;
      if (y == b) return true;
      if (std::find(seen.begin(), seen.end(), y) != seen.end()) continue;
      seen.push_back(y);
      todo.push_back(y);
    }
  }
  return false;
}

void setCodeBoth(S_AT* a, S_AT* b, int code) {
  for (int i = 0; a->nb && a->nb[i] && i < kMaxBonds; i++)
    if (a->nb[i] == b) a->bondCodes = (a->bondCodes & ~(0xFu << (4 * i))) | (static_cast<uint32_t>(code) << (4 * i));
  for (int i = 0; b->nb && b->nb[i] && i < kMaxBonds; i++)
    if (b->nb[i] == a) b->bondCodes = (b->bondCodes & ~(0xFu << (4 * i))) | (static_cast<uint32_t>(code) << (4 * i));
}

// Returns the bonds given an order, each (lower, higher address), sorted.
BondList kekulise(const std::vector<S_AT*>& atoms) {
  BondList done;
  std::vector<const S_AT*> inRange(atoms.begin(), atoms.end());
  std::sort(inRange.begin(), inRange.end());
  auto in = [&](const S_AT* x) { return std::binary_search(inRange.begin(), inRange.end(), x); };
  // The aromatic ring bonds, each once.
  std::vector<std::pair<S_AT*, S_AT*>> ringBonds;
  for (S_AT* a : atoms)
    for (int i = 0; a->nb && a->nb[i] && i < kMaxBonds; i++) {
      S_AT* b = a->nb[i];
      if (b < a || codeAt(a, i) != 4 || !in(b) || bondCode(b, a) != 4) continue;
      if (aromaticCycle(a, b, inRange)) ringBonds.push_back({a, b});
    }
  if (ringBonds.empty()) return done;
  // Systems: atoms connected by aromatic ring bonds.
  std::vector<S_AT*> members;
  for (auto& e : ringBonds) members.push_back(e.first), members.push_back(e.second);
  std::sort(members.begin(), members.end());
  members.erase(std::unique(members.begin(), members.end()), members.end());
  auto index = [&](const S_AT* x) {
    return static_cast<int>(std::lower_bound(members.begin(), members.end(), x) - members.begin());
  };
  std::vector<int> root(members.size());
  for (size_t k = 0; k < root.size(); k++) root[k] = static_cast<int>(k);
  auto find = [&](int k) {
    while (root[size_t(k)] != k) k = root[size_t(k)] = root[size_t(root[size_t(k)])];
    return k;
  };
  for (auto& e : ringBonds) root[size_t(find(index(e.first)))] = find(index(e.second));
  // Each system in the atoms' chain order.
  std::vector<std::vector<S_AT*>> systems;
  std::vector<int> systemOf(members.size(), -1);
  for (S_AT* a : atoms) {
    if (!std::binary_search(members.begin(), members.end(), a)) continue;
    int r = find(index(a));
    if (systemOf[size_t(r)] < 0) systemOf[size_t(r)] = static_cast<int>(systems.size()), systems.emplace_back();
    systems[size_t(systemOf[size_t(r)])].push_back(a);
  }
  for (const std::vector<S_AT*>& group : systems) {
    std::vector<KekAtom> sys(group.size());
    auto local = [&](const S_AT* x) {
      return static_cast<int>(std::find(group.begin(), group.end(), x) - group.begin());
    };
    for (size_t k = 0; k < group.size(); k++) sys[k].at = group[k];
    for (auto& e : ringBonds) {
      int i = local(e.first), j = local(e.second);
      if (i >= static_cast<int>(group.size()) || j >= static_cast<int>(group.size())) continue;
      sys[size_t(i)].nbrs.push_back(j);
      sys[size_t(j)].nbrs.push_back(i);
    }
    for (KekAtom& x : sys) kekuleWant(&x);
    // A three-coordinate nitrogen of a five-ring gives the ring its lone
    // pair (pyrrole, imidazole): it is the last to be taken as a cation.
    for (size_t k = 0; k < sys.size(); k++)
      if (sys[k].useCost > 0 && sys[k].at->name[0] == 'n' && onFiveCycle(sys, static_cast<int>(k))) sys[k].useCost += 2;
    if (!kekuleForm(sys)) {
      if (settingOn("l_bug")) wrou(" Kekule> no Kekule form for the aromatic system of %s\n", atst(group[0]));
      continue;
    }
    for (size_t i = 0; i < sys.size(); i++)
      for (int j : sys[i].nbrs)
        if (size_t(j) > i) {
          S_AT *a = sys[i].at, *b = sys[size_t(j)].at;
          setCodeBoth(a, b, sys[i].mate == j ? 2 : 1);
          done.push_back(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
        }
  }
  std::sort(done.begin(), done.end());
  return done;
}

}  // namespace

namespace {

// The work on one range whose atoms carry the mark.
void onRange(S_OB* ob, const std::vector<S_AT*>& atoms, unsigned long long flags) {
  for (S_AT* a : atoms) a->selMask |= kMark;
  BondList file;
  if (flags & AROMA_KEKULE) file = kekulise(atoms);
  if (flags & AROMA_PENDING) applyPending(atoms);
  if (flags & AROMA_RINGS) aromatise(ob, atoms, file, false);
  else if (flags & AROMA_KEKULE_RINGS) aromatise(ob, atoms, file, true);
  if (flags & AROMA_CHARGES) formalCharges(atoms);
  // The object keeps the aromatic bonds of its file: a typing finds its
  // own Kekule form of them, with the charges found here.
  if (flags & AROMA_KEEP_FILE)
    for (const auto& e : file) setCodeBoth(e.first, e.second, 4);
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
