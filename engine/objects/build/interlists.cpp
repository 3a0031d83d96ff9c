// The bonded interaction lists of an object: one walk over its atoms puts
// every bond, angle and torsion once (the end atoms in storage order) and
// an out-of-plane term at every three-coordinate centre, each with the
// MMFF94 parameter record of its key. Missing records are looked for
// under more general types (mmffeq_) and then made up behind the read
// ones, at most 100 of each kind per call; they live until the next call.
// Bonds drawn aromatic between types MMFF94 does not take as aromatic are
// read in a Kekule form.
#include "engine/objects/build/interlists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>  // for free
#include <cstring>
#include <functional>  // for std::less on atom addresses
#include <map>
#include <utility>
#include <vector>

#include "engine/forcefield/energy/covalent.h"  // key formulas, table capacities
#include "engine/objects/build/objnames.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

// eq1, eq2, eq3, element class, property bits of MMFF94 types 0..120.
const int mmffeq_[MMFF_TYPES][5] = {
    {0, 0, 0, 0, 0},         {1, 1, 0, 1, 256},      {2, 1, 0, 1, 209},      {3, 1, 0, 1, 209},
    {4, 1, 0, 1, 155},       {5, 5, 0, 2, 64},       {6, 6, 0, 3, 160},      {7, 6, 0, 3, 80},
    {8, 8, 0, 4, 224},       {9, 8, 0, 4, 145},      {10, 8, 0, 4, 232},     {11, 11, 0, 5, 96},
    {12, 12, 0, 6, 96},      {13, 13, 0, 7, 96},     {14, 14, 0, 8, 96},     {15, 15, 0, 9, 160},
    {16, 15, 0, 9, 80},      {17, 15, 0, 9, 208},    {18, 15, 0, 9, 256},    {19, 19, 0, 10, 256},
    {1, 1, 0, 1, 256},       {21, 5, 0, 2, 64},      {22, 1, 0, 1, 256},     {23, 5, 0, 2, 64},
    {24, 5, 0, 2, 64},       {25, 25, 0, 11, 256},   {26, 25, 0, 11, 224},   {28, 5, 0, 2, 64},
    {28, 5, 0, 2, 64},       {29, 5, 0, 2, 64},      {2, 1, 0, 1, 209},      {31, 31, 0, 2, 64},
    {7, 6, 0, 3, 104},       {21, 5, 0, 2, 64},      {8, 8, 0, 4, 256},      {6, 6, 0, 3, 104},
    {36, 5, 0, 2, 64},       {2, 1, 0, 1, 213},      {9, 8, 0, 4, 148},      {10, 8, 0, 4, 237},
    {10, 8, 0, 4, 224},      {3, 1, 0, 1, 200},      {42, 8, 0, 4, 88},      {10, 8, 0, 4, 224},
    {16, 15, 0, 9, 172},     {10, 8, 0, 4, 208},     {9, 8, 0, 4, 144},      {42, 8, 0, 4, 80},
    {9, 8, 0, 4, 128},       {6, 6, 0, 3, 192},      {21, 5, 0, 2, 64},      {7, 6, 0, 3, 144},
    {21, 5, 0, 2, 64},       {42, 8, 0, 4, 146},     {9, 8, 0, 4, 209},      {10, 8, 0, 4, 200},
    {10, 8, 0, 4, 200},      {2, 1, 0, 1, 209},      {10, 8, 0, 4, 205},     {6, 6, 0, 3, 172},
    {4, 1, 0, 1, 88},        {42, 8, 0, 4, 154},     {10, 8, 0, 4, 160},     {2, 1, 0, 1, 213},
    {2, 1, 0, 1, 213},       {9, 8, 0, 4, 148},      {9, 8, 0, 4, 148},      {9, 8, 0, 4, 209},
    {8, 8, 0, 4, 256},       {9, 8, 0, 4, 204},      {70, 70, 70, 3, 160},   {5, 5, 0, 2, 64},
    {16, 15, 0, 9, 104},     {18, 15, 0, 9, 192},    {17, 15, 0, 9, 144},    {26, 25, 0, 11, 145},
    {9, 8, 0, 4, 160},       {12, 12, 0, 6, 256},    {2, 1, 0, 1, 213},      {9, 8, 0, 4, 148},
    {2, 1, 0, 1, 209},       {10, 8, 0, 4, 205},     {9, 8, 0, 4, 204},      {83, 83, 83, 0, 0},
    {84, 84, 84, 0, 0},      {85, 85, 85, 0, 0},     {86, 86, 86, 0, 0},     {87, 87, 87, 0, 0},
    {88, 88, 88, 0, 0},      {89, 89, 89, 0, 0},     {90, 90, 90, 0, 0},     {91, 91, 91, 0, 0},
    {92, 92, 92, 0, 0},      {93, 93, 93, 0, 0},     {94, 94, 94, 0, 0},     {95, 95, 95, 0, 0},
    {96, 96, 96, 0, 0},      {97, 97, 97, 0, 0},     {98, 98, 98, 0, 0},     {99, 99, 99, 0, 0},
    {100, 100, 100, 0, 0},   {101, 101, 101, 0, 0},  {102, 102, 102, 0, 0},  {103, 103, 103, 0, 0},
    {104, 104, 104, 0, 0},   {10, 8, 0, 4, 208},     {34, 8, 0, 4, 256},     {107, 107, 107, 0, 0},
    {108, 108, 108, 0, 0},   {109, 109, 109, 0, 0},  {110, 110, 110, 0, 0},  {111, 111, 111, 0, 0},
    {112, 112, 112, 0, 0},   {113, 113, 113, 0, 0},  {114, 114, 114, 0, 0},  {115, 115, 115, 0, 0},
    {116, 116, 116, 0, 0},   {117, 117, 117, 0, 0},  {118, 118, 118, 0, 0},  {119, 119, 119, 0, 0},
    {120, 120, 120, 0, 0},
};

int genMMFFtype(int type, int level) {
  if (type < 1 || type > 99 || level < 0 || level > 5) return 0;
  return level <= 2 ? type : mmffeq_[type][level - 3];
}

int mmffTypeOf(const S_AT* atom) { return atom && atom->code ? atom->code->mmffType : 0; }

void fndlbsty(int t1, int t2, int bondCode, S_BSTY* record) {
  // Covalent radii by element class (0 other, 1 C, 2 H, 3 O, 4 N, 5 F,
  // 6 Cl, 7 Br, 8 I, 9 S, 10 Si, 11 P).
  static const double kRadius[12] = {1.0, 0.77, 0.33, 0.67, 0.72, 0.62, 0.92, 1.17, 1.37, 1.05, 1.07, 1.05};
  auto radius = [](int t) {
    int el = t >= 0 && t < MMFF_TYPES ? mmffeq_[t][EQ_EL] : 0;
    return kRadius[el >= 0 && el < 12 ? el : 0];
  };
  double r0 = radius(t1) + radius(t2) - 0.008;
  int m1 = mmffMltb(t1), m2 = mmffMltb(t2);
  if (bondCode == 4 && ((mmffProp(t1) | mmffProp(t2)) & MM_PILP)) {
    r0 -= 0.08;
  } else {
    int product = m1 * m2;
    switch (product == 1 ? 4 : product == 2 ? 5 : bondCode) {
      case 1:
        for (int m : {m1, m2}) r0 -= m == 3 ? 0.08 : (m == 1 || m == 2) ? 0.03 : 0;
        break;
      case 2: r0 -= 0.2; break;
      case 3: r0 -= 0.34; break;
      case 4: r0 -= 0.15; break;
      case 5: r0 -= 0.08; break;
      default: break;
    }
  }
  record->r0 = r0;
  record->fc = 287.865;
}

void freeVali(S_OB* object) {
  if (!object) return;
  free(object->exbl);
  free(object->exap);
  free(object->exto);
  free(object->exop);
  object->exbl = nullptr;
  object->exap = nullptr;
  object->exto = nullptr;
  object->exop = nullptr;
}

namespace interlists {

// The first record of each key among the read records of one table
// range, so that a walk finds a record by binary search rather than by
// passing the whole table for every bond, angle and torsion. The index is
// kept from walk to walk while the range holds the same keys (checked in
// one pass at each walk's start); the records made behind the range
// during a walk are looked up one by one.
struct KeyIndex {
  int begin = 0;
  std::vector<int> keys;                    // the range's keys in record order
  std::vector<std::pair<int, int>> sorted;  // (key, record), by key, then record

  template <class KeyOf>
  void cover(int from, int to, KeyOf keyOf) {
    bool same = from == begin && to - from == static_cast<int>(keys.size());
    for (int i = from; same && i < to; i++) same = keys[static_cast<size_t>(i - from)] == keyOf(i);
    if (same) return;
    begin = from;
    keys.clear();
    sorted.clear();
    for (int i = from; i < to; i++) {
      keys.push_back(keyOf(i));
      sorted.emplace_back(keyOf(i), i);
    }
    std::sort(sorted.begin(), sorted.end());
  }
  int end() const { return begin + static_cast<int>(keys.size()); }
  // The first record of [begin, upTo) with the key, -1 when none has it;
  // records from end() on are passed in order.
  template <class KeyOf>
  int first(int key, int upTo, KeyOf keyOf) const {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(key, begin));
    if (it != sorted.end() && it->first == key) return it->second;
    for (int i = end(); i < upTo; i++)
      if (keyOf(i) == key) return i;
    return -1;
  }
};

// The indexes of the bond, angle, torsion and out-of-plane records.
KeyIndex bsIndex, bbIndex, toIndex, opIndex;

// The first record of [index.begin, upTo) whose key is the most specific of
// keys[0..3] (exact first); level gets that key's index, 4 when none is.
// The first record of the most specific key present is the one a pass in
// record order keeping the most specific match would end on.
template <class KeyOf>
int mostSpecific(const KeyIndex& index, int upTo, const int keys[4], KeyOf keyOf, int* level) {
  for (int l = 0; l < 4; l++) {
    const int found = index.first(keys[l], upTo, keyOf);
    if (found >= 0) {
      *level = l;
      return found;
    }
  }
  *level = 4;
  return -1;
}

int bsKey(int k) { return sh->bsty[k].key; }
int bbKey(int k) { return sh->bbty[k].nu; }
int toKey(int k) { return sh->toty[k].key; }

enum { MOST_MADE = 100 };           // made-up records of each kind per call
enum { ALL_MMFF_TORSIONS = 44844 };  // key of 37-37-37-37, type index 0
const double kDegree = 0.017453292519943;

// One list under construction: entries, their count and the slots held.
template <class T>
struct List {
  T* v = nullptr;
  int n = 0;
  int cap = 0;
};

struct Walk {
  uint32_t mask = 1;            // the slot's bit
  bool everything = true;       // ffMethod "mmff": not only extra bonds
  bool warn = false, bug = false;
  int bsStart = 0, bsEnd = 0;   // MMFF bond records, then the made ones
  int bbStart = 0, bbEnd = 0;
  int toStart = 0, toEnd = 0;   // MMFF torsion records
  int opEnd = 0;                // out-of-plane records run toEnd .. opEnd-1
  int madeBs = 0, madeBb = 0;
  bool toldBs = false, toldBb = false;
  int aromaticTorsion = -2;     // the 37-37-37-37 record, -1 none, -2 not looked for
  List<S_EXBL> bl;
  List<S_EXAP> ap;
  List<S_EXTO> to;
  List<S_EXOP> op;
  bool failed = false;
  // Single (1) or double (2) for bonds coded aromatic that MMFF94 does
  // not take as aromatic (kekulize), by their two atoms.
  std::map<std::pair<const S_AT*, const S_AT*>, unsigned> kekule;
};

bool isSingle(unsigned code) { return code == 0 || code == 1 || code == 10; }

int eqOf(int type, int column) { return type >= 0 && type < MMFF_TYPES ? mmffeq_[type][column] : 0; }

// Both types aromatic, or both with single bonds between multiple bonds.
bool conjugated(int t1, int t2) {
  int common = mmffProp(t1) & mmffProp(t2);
  return (common & MM_AROM) || (common & MM_SBMB);
}

// The bond type index of a bond: 1 for a single bond between conjugated
// types, else 0.
int bondIndexType(unsigned code, int t1, int t2) { return isSingle(code) && conjugated(t1, t2) ? 1 : 0; }

bool realNeighbour(const S_AT* a) { return !isVirtual(a) && (a->selMask & 1u); }

bool qualifies(const Walk& w, const S_AT* a) { return realNeighbour(a) && (a->selMask & w.mask); }

bool before(const S_AT* a, const S_AT* b) { return std::less<const S_AT*>()(a, b); }

bool bonded(const S_AT* a, const S_AT* b) { return bondIndex(a, b) >= 0; }

bool hasExtraList(const S_AT* a) { return a->vk && a->vk->c2 && a->vk->c2[0]; }

// X-Y is an extra bond when Y is among X's extra bonds and has some itself.
bool isExtra(const S_AT* x, const S_AT* y) {
  if (!x->vk || !x->vk->c2 || !hasExtraList(y)) return false;
  for (S_AT** p = x->vk->c2; *p; ++p)
    if (*p == y) return true;
  return false;
}

unsigned codeAt(const S_AT* a, int k) { return bondNibble(a->bondCodes, k); }

// The code of a's k-th bond as the walk sees it: the Kekule order of an
// aromatic code between types that are not both aromatic.
unsigned walkCode(const Walk& w, const S_AT* a, int k) {
  unsigned c = codeAt(a, k);
  if (c != 4 || w.kekule.empty()) return c;
  auto e = w.kekule.find({a, a->nb[k]});
  return e == w.kekule.end() ? c : e->second;
}

// Bonds coded aromatic whose atoms' MMFF94 types are not both aromatic (a
// quinoid ring, the non-aromatic ring of a fused system) are single or
// double bonds to MMFF94, and their parameters differ. Each atom of a
// type with a double bond (mltb 2) and none coded takes one of these
// bonds to another such atom, as a matching (atoms with the fewest
// choices left first); the others are single. An atom that needs a
// double bond and finds no partner (a cationic ring's carbon between
// aromatic nitrogens) keeps its bonds aromatic.
void kekulize(Walk& w, S_OB* pob) {
  // A bond to a type without multiple bonds (an sp3 nitrogen in a ring
  // drawn aromatic) is left as drawn: the typing and the drawing disagree.
  auto piType = [](int t) { return (mmffProp(t) & MM_AROM) || mmffMltb(t) > 0; };
  std::map<S_AT*, std::vector<S_AT*>> open;  // needing atoms, their candidate partners
  std::vector<std::pair<S_AT*, S_AT*>> bonds;
  std::map<const S_AT*, bool> unmatched;     // needing atoms not yet paired
  auto needs = [](const S_AT* a) {
    int t = mmffTypeOf(a);
    if ((mmffProp(t) & MM_AROM) || mmffMltb(t) != 2) return false;
    for (int k = 0; a->nb && a->nb[k]; k++)
      if (realNeighbour(a->nb[k]) && (codeAt(a, k) == 2 || codeAt(a, k) == 3)) return false;
    return true;
  };
  for (S_AT* a = obFirstAtom(pob); a; a = a->next) {
    if (!realNeighbour(a)) continue;
    for (int k = 0; a->nb && a->nb[k]; k++) {
      S_AT* b = a->nb[k];
      if (!realNeighbour(b) || !before(a, b) || codeAt(a, k) != 4) continue;
      if (mmffProp(mmffTypeOf(a)) & mmffProp(mmffTypeOf(b)) & MM_AROM) continue;
      if (!piType(mmffTypeOf(a)) || !piType(mmffTypeOf(b))) continue;
      bonds.push_back({a, b});
      for (S_AT* x : {a, b})
        if (needs(x)) unmatched[x] = true, open.emplace(x, std::vector<S_AT*>());
      if (needs(a) && needs(b)) open[a].push_back(b), open[b].push_back(a);
    }
  }
  auto pair = [&](S_AT* a, S_AT* b) {
    w.kekule[{a, b}] = w.kekule[{b, a}] = 2;
    for (S_AT* x : {a, b}) {
      unmatched[x] = false;
      for (S_AT* y : open[x]) {
        std::vector<S_AT*>& l = open[y];
        l.erase(std::remove(l.begin(), l.end(), x), l.end());
      }
      open.erase(x);
    }
  };
  while (!open.empty()) {
    auto least = open.begin();
    for (auto e = open.begin(); e != open.end(); ++e)
      if (e->second.size() < least->second.size()) least = e;
    if (least->second.empty()) {
      open.erase(least);
      continue;
    }
    pair(least->first, least->second.front());
  }
  for (const auto& b : bonds)
    if (!w.kekule.count(b) && !unmatched[b.first] && !unmatched[b.second])
      w.kekule[b] = w.kekule[{b.second, b.first}] = 1;
}

template <class T>
bool startList(List<T>& l, long long n, const char* type) {
  l.cap = static_cast<int>(n < 1 ? 1 : n);
  l.v = static_cast<T*>(vkNNew0(sizeof(T), l.cap, type, __FILE__, __LINE__));
  return l.v != nullptr;
}

void freeLists(Walk& w) {
  free(w.bl.v);
  free(w.ap.v);
  free(w.to.v);
  free(w.op.v);
  w.bl = List<S_EXBL>();
  w.ap = List<S_EXAP>();
  w.to = List<S_EXTO>();
  w.op = List<S_EXOP>();
}

// Appends e, growing the list by half when only its last slot is free;
// a failed growth ends the walk.
template <class T>
void append(Walk& w, List<T>& l, const T& e, const char* pointer, const char* type) {
  if (w.failed) return;
  if (l.n >= l.cap - 1) {
    int cap = l.cap + l.cap / 2;
    if (cap < l.cap + 1) cap = l.cap + 1;
    T* grown = static_cast<T*>(vkRealloc(l.v, sizeof(T), cap, pointer, type, __FILE__, __LINE__));
    if (!grown) {
      w.failed = true;
      return;
    }
    l.v = grown;
    l.cap = cap;
  }
  l.v[l.n++] = e;
}

// Room for the made-up records behind the read ones; 0 after the message.
template <class T>
bool roomBehind(T*& table, int least, int end, const char* pointer, const char* type) {
  int want = end + MOST_MADE;
  if (want < least) want = least;
  T* t = static_cast<T*>(vkRealloc(table, sizeof(T), want, pointer, type, __FILE__, __LINE__));
  if (!t) return false;
  table = t;
  return true;
}

void bondEntry(Walk& w, S_AT* a, S_AT* b, unsigned code) {
  int ta = mmffTypeOf(a), tb = mmffTypeOf(b);
  int key = mmffBondKey(bondIndexType(code, ta, tb), ta, tb);
  int found = bsIndex.first(key, w.bsEnd, bsKey);
  if (found < 0) {
    if (w.warn)
      wrwarn(" Warning> [65] No bond stretching between %s and %s (%d-%d) Hint: set type mmff\n", atst(a), atst(b),
             ta, tb);
    if (w.madeBs >= MOST_MADE) {
      // No record to point at: the bond is left out, so the energy skips it.
      if (!w.toldBs) wrer("[870] Too many extra bond stretching types");
      w.toldBs = true;
      return;
    }
    S_BSTY& r = sh->bsty[w.bsEnd];
    std::memset(&r, 0, sizeof r);
    r.key = key;
    r.defined = 1;
    fndlbsty(ta, tb, static_cast<int>(code), &r);
    found = w.bsEnd++;
    w.madeBs++;
  }
  append(w, w.bl, S_EXBL{a, b, found}, "pob->exbl", "S_EXBL");
}

// The sum of the bond codes of the atom's real neighbours, single bonds
// counted 1.
int bondOrderSum(const S_AT* a) {
  int sum = 0;
  for (int k = 0; a->nb && a->nb[k]; k++) {
    if (!realNeighbour(a->nb[k])) continue;
    unsigned c = codeAt(a, k);
    sum += isSingle(c) ? 1 : static_cast<int>(c);
  }
  return sum;
}

// The ideal angle (degrees) at centre b when no record gives one.
double defaultAngle(int angleType, const S_AT* b) {
  if (angleType == 3 || angleType == 5 || angleType == 6) return 59.999;
  if (angleType == 4 || angleType == 7 || angleType == 8) return 89.999;
  int tb = mmffTypeOf(b), eq3 = eqOf(tb, EQ_3);
  switch (mmffCrd(tb)) {
    case 4: return 109.45;
    case 3:
      if (!mmffMltb(tb) && bondOrderSum(b) == 3) return eq3 == 8 ? 107 : 92;
      return 120;
    case 2:
      if (mmffProp(tb) & MM_LIN) return 179;
      return eq3 == 6 ? 105 : (eq3 <= 10 ? 120 : 95);
    default: return 120;
  }
}

// The rest length of bond a-b of code `code`: its MMFF94 record's, else
// the default rule's.
double restLength(const Walk& w, const S_AT* a, const S_AT* b, unsigned code) {
  int ta = mmffTypeOf(a), tb = mmffTypeOf(b);
  int key = mmffBondKey(bondIndexType(code, ta, tb), ta, tb);
  const int found = bsIndex.first(key, w.bsEnd, bsKey);
  if (found >= 0) return sh->bsty[found].r0;
  S_BSTY r;
  std::memset(&r, 0, sizeof r);
  fndlbsty(ta, tb, static_cast<int>(code), &r);
  return r.r0;
}

// MMFF94's empirical bending constant (md A/rad^2) of an angle with ideal
// angle th0 (radians) and bond rest lengths r1, r2: 1.75 Z(a) C(b) Z(c) /
// ((r1 + r2) th0^2) exp(-2 D), D = ((r1 - r2) / (r1 + r2))^2, scaled by
// 0.05 in three- and 0.85 in four-membered rings. The parameter table
// leaves the constant to this rule wherever it gives 0 (its wildcard
// rows), and so does a missing angle.
double empiricalBend(int ta, int tb, int tc, double r1, double r2, double th0, int ring) {
  // Z and C by element class (0 other, 1 C, 2 H, 3 O, 4 N, 5 F, 6 Cl,
  // 7 Br, 8 I, 9 S, 10 Si, 11 P).
  static const double kZ[12] = {0, 2.494, 1.395, 3.045, 2.711, 2.847, 2.909, 3.017, 3.086, 2.980, 2.350, 2.350};
  static const double kC[12] = {0, 1.016, 0, 1.337, 1.113, 0, 1.078, 0, 0, 1.249, 0.811, 1.068};
  auto el = [](int t) {
    int e = eqOf(t, EQ_EL);
    return e >= 0 && e < 12 ? e : 0;
  };
  if (!(r1 + r2 > 0) || !(th0 > 0)) return 0;
  double d = (r1 - r2) / (r1 + r2);
  double ka = 1.75 * kZ[el(ta)] * kC[el(tb)] * kZ[el(tc)] / ((r1 + r2) * th0 * th0) * std::exp(-2 * d * d);
  return ring == 3 ? 0.05 * ka : ring == 4 ? 0.85 * ka : ka;
}

// Angle a-b-c about b; kab and kbc the positions of b in a's list and of c
// in b's.
void angleEntry(Walk& w, S_AT* a, S_AT* b, S_AT* c, int kab, int kbc) {
  int ring = 0;
  if (bonded(c, a)) {
    ring = 3;
  } else {
    for (int k = 0; c->nb && c->nb[k]; k++)
      if (c->nb[k] != b && bonded(c->nb[k], a)) {
        ring = 4;
        break;
      }
  }
  if (ring && w.bug) wrou("%d-member ring ---%s---%s---%s\n", ring, a->name, b->name, c->name);
  int ta = mmffTypeOf(a), tb = mmffTypeOf(b), tc = mmffTypeOf(c);
  unsigned ab = walkCode(w, a, kab), bc = walkCode(w, b, kbc);
  int at = bondIndexType(ab, ta, tb) + bondIndexType(bc, tb, tc);
  if (ring) at = at == 0 ? ring : at + 2 * ring - 2;
  int keys[4] = {mmffAngleKey(at, ta, tb, tc), 0, 0, 0};
  for (int l = 1; l <= 3; l++) keys[l] = mmffAngleKey(at, eqOf(ta, l - 1), tb, eqOf(tc, l - 1));
  // level 0 exact ... 3 eq3, 4 none: the most specific match, first wins.
  int level = 4;
  int found = mostSpecific(bbIndex, w.bbEnd, keys, bbKey, &level);
  // A record without a constant (the table's wildcard rows hold none)
  // lends its ideal angle to a made record with the empirical constant.
  if (level > 2 || !(sh->bbty[found].fc > 0)) {
    if (level > 2 && w.warn)
      wrwarn(" Warning> [66] No bond bending for %s ^ %s Hint: set type mmff\n", atst(a), atst(c));
    if (w.madeBb >= MOST_MADE) {
      if (!w.toldBb) wrer("[871] Too many extra bond bending types");
      w.toldBb = true;
      return;
    }
    double th0 = found >= 0 ? sh->bbty[found].th0 : defaultAngle(at, b) * kDegree;
    // A linear centre's ideal angle is 180 degrees (read as 179).
    double ideal = mmffProp(tb) & MM_LIN ? M_PI : th0;
    double ka = empiricalBend(ta, tb, tc, restLength(w, a, b, ab), restLength(w, b, c, bc),
                              ideal, ring);
    S_BBTY& r = sh->bbty[w.bbEnd];
    std::memset(&r, 0, sizeof r);
    r.nu = keys[0];
    r.fc = found >= 0 && sh->bbty[found].fc > 0 ? sh->bbty[found].fc : ka * MMFF_ANGLE_FACTOR;
    r.th0 = th0;
    r.sth0 = std::sin(th0);
    r.cth0 = std::cos(th0);
    r.defined = 1;
    found = w.bbEnd++;
    w.madeBb++;
    level = 0;
  }
  if (at > 3 && w.bug)
    wrou("NU=%d,%d,%d,%d,%d,     %d,%d phi=%f\n", keys[0], keys[1], keys[2], keys[3], at, level, found,
         sh->bbty[found].th0);
  append(w, w.ap, S_EXAP{a, b, c, found}, "pob->exap", "S_EXAP");
}

// The torsion type index of a-b-c-d by its bonds alone (0, 1 or 2); the
// codes of a-b, b-c and c-d given.
int chainTorsionType(const S_AT* a, const S_AT* b, const S_AT* c, const S_AT* d, unsigned ab, unsigned bc,
                     unsigned cd) {
  int ta = mmffTypeOf(a), tb = mmffTypeOf(b), tc = mmffTypeOf(c), td = mmffTypeOf(d);
  bool bcArom = (mmffProp(tb) & mmffProp(tc) & MM_AROM) != 0;
  if (bc == 2) return 0;
  if (isSingle(bc) && conjugated(tb, tc)) return 1;
  if (bcArom) return 0;
  if (isSingle(ab) && conjugated(ta, tb)) return 2;
  if (cd > 1 && !isSingle(cd)) return 0;
  if (conjugated(tc, td)) return 2;
  return 0;
}

// The torsion type index of a-b-c-d: 4 in a four-membered ring, 5 in a
// five-membered ring with an atom of type 1, else by its bonds.
int torsionType(const S_AT* a, const S_AT* b, const S_AT* c, const S_AT* d, unsigned ab, unsigned bc,
                unsigned cd) {
  if (bonded(d, a)) return 4;
  int ta = mmffTypeOf(a), tb = mmffTypeOf(b), tc = mmffTypeOf(c), td = mmffTypeOf(d);
  if (ta == 1 || tb == 1 || tc == 1 || td == 1)
    for (int k = 0; d->nb && d->nb[k]; k++) {
      const S_AT* e = d->nb[k];
      if (e != c && e != b && bonded(e, a)) return 5;
    }
  return chainTorsionType(a, b, c, d, ab, bc, cd);
}

int aromaticTorsionRecord(Walk& w) {
  if (w.aromaticTorsion == -2) {
    w.aromaticTorsion = -1;
    for (int i = w.toStart; i < w.toEnd; i++)
      if (sh->toty[i].key == ALL_MMFF_TORSIONS) {
        w.aromaticTorsion = i;
        break;
      }
  }
  return w.aromaticTorsion;
}

// The most specific torsion record of type index tt for types ta..td
// among the levels from..to-1 of: exact, then the end types by eq1 and
// eq3, eq3 and eq1, eq3 and eq3; -1 when none.
int torsionRecord(const Walk& w, int tt, int ta, int tb, int tc, int td, int from, int to) {
  int keys[4] = {mmffTorsionKey(tt, ta, tb, tc, td), mmffTorsionKey(tt, eqOf(ta, EQ_1), tb, tc, eqOf(td, EQ_3)),
                 mmffTorsionKey(tt, eqOf(ta, EQ_3), tb, tc, eqOf(td, EQ_1)),
                 mmffTorsionKey(tt, eqOf(ta, EQ_3), tb, tc, eqOf(td, EQ_3))};
  for (int l = 0; l < 4; l++)
    if (l < from || l >= to) keys[l] = -1;
  int level = 4;
  return mostSpecific(toIndex, w.toEnd, keys, toKey, &level);
}

// The record of a torsion of type index tt whose bonds alone would make it
// of type `chain`, as the reference program looks it up (the published
// MMFF94 results rest on it): a small ring's torsion takes its ring's
// records and, failing all of them, those of its chain type. A
// five-membered ring's torsion whose bonds make it conjugated (chain 1 or
// 2) takes the ring records only down to the half-wildcard ones with the
// eq1 type first; failing those, the chain type's records at every level,
// and only failing these too the ring's other half-wildcard record.
int torsionRecordOf(const Walk& w, int tt, int chain, int ta, int tb, int tc, int td) {
  if (tt == 5 && chain != 0) {
    int found = torsionRecord(w, 5, ta, tb, tc, td, 0, 2);
    if (found >= 0) return found;
    int half = torsionRecord(w, 5, ta, tb, tc, td, 2, 3);
    found = torsionRecord(w, chain, ta, tb, tc, td, 0, 4);
    return found >= 0 ? found : half;
  }
  int found = torsionRecord(w, tt, ta, tb, tc, td, 0, 4);
  if (found < 0 && (tt == 4 || tt == 5)) found = torsionRecord(w, chain, ta, tb, tc, td, 0, 4);
  return found;
}

void torsionEntry(Walk& w, S_AT* a, S_AT* b, S_AT* c, S_AT* d, unsigned ab, unsigned bc, unsigned cd) {
  int tt = torsionType(a, b, c, d, ab, bc, cd);
  int ta = mmffTypeOf(a), tb = mmffTypeOf(b), tc = mmffTypeOf(c), td = mmffTypeOf(d);
  int found = torsionRecordOf(w, tt, chainTorsionType(a, b, c, d, ab, bc, cd), ta, tb, tc, td);
  if (w.bug) {
    wrou("name %s---%s---%s---%s ", a->name, b->name, c->name, d->name);
    wrou("type %d---%d---%d---%d  %d   \n", ta, tb, tc, td, tt);
  }
  if (found < 0) {
    if (w.warn) wrwarn(" Warning> [67] No torsion for %s ~ %s Hint: set type mmff\n", atst(a), atst(d));
    bool conjugatedBond =
        bc == 4 || bc == 2 ||
        (isSingle(bc) && !(mmffProp(tb) & MM_PILP) && (mmffMltb(tb) || mmffMltb(tc)));
    if (!conjugatedBond || (found = aromaticTorsionRecord(w)) < 0) return;
  }
  append(w, w.to, S_EXTO{a, b, c, d, found}, "pob->exto", "S_EXTO");
}

// The out-of-plane term of a three-coordinate centre whose neighbours all
// take part.
void outOfPlaneEntry(Walk& w, S_AT* a) {
  if (!w.everything && !hasExtraList(a)) return;
  S_AT* n[3];
  int count = 0;
  for (int k = 0; a->nb && a->nb[k]; k++) {
    if (!realNeighbour(a->nb[k])) continue;
    if (count == 3) return;
    n[count++] = a->nb[k];
  }
  if (count != 3) return;
  for (S_AT* x : n)
    if (!qualifies(w, x)) return;
  int ta = mmffTypeOf(a), t[3] = {mmffTypeOf(n[0]), mmffTypeOf(n[1]), mmffTypeOf(n[2])};
  int keys[4] = {mmffOopKey(t[0], ta, t[1], t[2]), 0, 0, 0};
  for (int l = 1; l <= 3; l++)
    keys[l] = mmffOopKey(eqOf(t[0], l - 1), ta, eqOf(t[1], l - 1), eqOf(t[2], l - 1));
  int level = 4;
  int found = mostSpecific(opIndex, w.opEnd, keys, toKey, &level);
  if (found < 0) {
    if (w.warn) wrwarn(" Warning> [68] No out-of-plane for %s Hint: set type mmff\n", atst(a));
    return;
  }
  append(w, w.op, S_EXOP{a, n[0], n[1], n[2], found}, "pob->exop", "S_EXOP");
}

// Bonds, angles and torsions that start at a, then its out-of-plane term.
void walkAtom(Walk& w, S_AT* a) {
  for (int i = 0; a->nb && a->nb[i] && !w.failed; i++) {
    S_AT* b = a->nb[i];
    if (!qualifies(w, b)) continue;
    unsigned ab = walkCode(w, a, i);
    bool abExtra = !w.everything && isExtra(a, b);
    if (before(a, b) && (w.everything || abExtra)) bondEntry(w, a, b, ab);
    for (int j = 0; b->nb && b->nb[j] && !w.failed; j++) {
      S_AT* c = b->nb[j];
      if (c == a || !qualifies(w, c)) continue;
      bool bcExtra = !w.everything && isExtra(b, c);
      if (before(a, c) && (w.everything || abExtra || bcExtra)) angleEntry(w, a, b, c, i, j);
      if (bondCount(c) < 2 || ((mmffProp(mmffTypeOf(b)) | mmffProp(mmffTypeOf(c))) & MM_LIN)) continue;
      unsigned bc = walkCode(w, b, j);
      for (int k = 0; c->nb && c->nb[k] && !w.failed; k++) {
        S_AT* d = c->nb[k];
        if (d == b || !qualifies(w, d) || !before(a, d)) continue;
        if (!w.everything && !abExtra && !bcExtra && !isExtra(c, d)) continue;
        torsionEntry(w, a, b, c, d, ab, bc, walkCode(w, c, k));
      }
    }
  }
  if (!w.failed) outOfPlaneEntry(w, a);
}

bool ffMethodIsMmff() {
  int type = 0;
  const S_VAPREF* p = static_cast<const S_VAPREF*>(fnimnaValue("ffMethod", &type));
  if (!p || type != WD_PREFERENCE || p->current < 0 || p->current >= p->nItems) return false;
  return p->items[p->current] && !std::strcmp(p->items[p->current], "mmff");
}

}  // namespace interlists

int mkvali(S_OB* pob, int slot) {
  using namespace interlists;
  if (!pob) return 0;
  long long n = 0;
  for (S_AT* a = obFirstAtom(pob); a; a = a->next) n++;
  freeVali(pob);
  Walk w;
  w.mask = slotBit(slot);
  w.everything = ffMethodIsMmff();
  w.warn = settingOn("l_warn");
  w.bug = settingOn("l_bug");
  w.bsStart = sh->nbsty;
  w.bsEnd = sh->bstyEnd > w.bsStart ? sh->bstyEnd : w.bsStart;
  w.bbStart = sh->nbbty;
  w.bbEnd = sh->bbtyEnd > w.bbStart ? sh->bbtyEnd : w.bbStart;
  // Torsion records from the first MMFF slot up to the out-of-plane ones;
  // none while the MMFF torsions are not read.
  w.toStart = TO_EXTRA_END;
  w.toEnd = sh->totyOop > w.toStart ? sh->totyOop : w.toStart;
  w.opEnd = sh->totyEnd > w.toEnd ? sh->totyEnd : w.toEnd;
  bool ok = startList(w.bl, n * 12 / 10, "S_EXBL") && startList(w.ap, n * 25 / 10, "S_EXAP") &&
            startList(w.to, (7 * n + 3) / 2, "S_EXTO") && startList(w.op, n, "S_EXOP") &&
            roomBehind(sh->bsty, sh->nbsty + BS_MMFF > FF_BSTY_START ? sh->nbsty + BS_MMFF : FF_BSTY_START,
                       w.bsEnd, "sh->bsty", "S_BSTY") &&
            roomBehind(sh->bbty, sh->nbbty + BB_MMFF > FF_BBTY_START ? sh->nbbty + BB_MMFF : FF_BBTY_START,
                       w.bbEnd, "sh->bbty", "S_BBTY");
  if (!ok) {
    freeLists(w);
    return 0;
  }
  bsIndex.cover(w.bsStart, w.bsEnd, bsKey);
  bbIndex.cover(w.bbStart, w.bbEnd, bbKey);
  toIndex.cover(w.toStart, w.toEnd, toKey);
  opIndex.cover(w.toEnd, w.opEnd, toKey);
  if (w.everything) kekulize(w, pob);
  for (S_AT* a = obFirstAtom(pob); a && !w.failed; a = a->next)
    if (qualifies(w, a)) walkAtom(w, a);
  if (w.failed) {
    freeLists(w);
    return 0;
  }
  // The terminating entries: the slot left free by append.
  w.bl.v[w.bl.n] = S_EXBL{nullptr, nullptr, 0};
  w.ap.v[w.ap.n] = S_EXAP{nullptr, nullptr, nullptr, 0};
  w.to.v[w.to.n] = S_EXTO{nullptr, nullptr, nullptr, nullptr, 0};
  w.op.v[w.op.n] = S_EXOP{nullptr, nullptr, nullptr, nullptr, 0};
  pob->exbl = w.bl.v;
  pob->exap = w.ap.v;
  pob->exto = w.to.v;
  pob->exop = w.op.v;
  if (w.bug)
    wrou(" mkvali> %d bond stretching %d bond bending %d torsion and %d out-of plane interactions found\n", w.bl.n,
         w.ap.n, w.to.n, w.op.n);
  return 1;
}
