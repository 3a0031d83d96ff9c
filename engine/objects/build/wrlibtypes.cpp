// Types and flags of the variables of an entry written from atoms: the
// bond-angle type, the phase-angle type and the chain of chemical rules
// over the MMFF94 types of the four atoms and the order of the central bond
// that types an own torsion and decides whether it stays free.
#include "engine/objects/build/interlists.h"   // mmffeq_, mmffTypeOf
#include "engine/objects/build/wrlibwork.h"
#include "engine/objects/commands/bondtype.h"     // bondIndex, bondNibble
#include "engine/objects/model/selslots.h"     // isVirtual, atomCode

namespace wrlib {

namespace types {

int t(const S_AT* a) { return a ? mmffTypeOf(a) : 0; }
int eq(const S_AT* a, int column) {
  int k = t(a);
  return k > 0 && k < MMFF_TYPES ? mmffeq_[k][column] : 0;
}
int e1(const S_AT* a) { return eq(a, EQ_1); }
int e2(const S_AT* a) { return eq(a, EQ_2); }
// The conjugating classes.
bool inK(int e) { return e == 2 || e == 3 || e == 6 || e == 9 || e == 10; }
char first(const S_AT* a) { return a ? a->name[0] : 0; }
int code(const S_AT* a) { return a ? atomCode(a) : -1; }
bool isVirt(const S_AT* a) { return !a || isVirtual(a); }

int bonds(const S_AT* a) {
  int n = 0;
  while (a && a->nb && a->nb[n]) n++;
  return n;
}

// Codes 0, 1 and 10 are single bonds.
bool isSingle_(unsigned o) { return o == 0 || o == 1 || o == 10; }

// One step around a benzene ring from cur, coming from prev: true with the
// next ring atom when prev is bonded, another type-37 atom follows and a
// hydrogen on carbon (or, opposite the start, a halogen, carboxylate or
// nitro group) is there.
bool ringStep(const S_AT* cur, const S_AT* prev, int s, const S_AT** next) {
  bool hasPrev = false, substituent = false;
  *next = nullptr;
  for (int i = 0; cur->nb && cur->nb[i]; i++) {
    const S_AT* n = cur->nb[i];
    if (n == prev) {
      hasPrev = true;
      continue;
    }
    int k = t(n);
    if (k == 37) *next = n;
    if (k == 5) substituent = true;
    if (s == 2 && (k == 11 || k == 12 || k == 13 || k == 14 || k == 41 || k == 45)) substituent = true;
  }
  return hasPrev && *next && substituent;
}

// Walks the ring from cur with prev behind it: true when five steps lead
// back to the start.
bool ringWalk(const S_AT* cur, const S_AT* prev) {
  const S_AT* start = prev;
  for (int s = 0;;) {
    const S_AT* next = nullptr;
    if (!ringStep(cur, prev, s, &next)) return false;
    s++;
    if (next == start || s > 4) return s == 5 && next == start;
    prev = cur;
    cur = next;
  }
}

bool phenylApplies(const S_AT* a, const S_AT* b, const S_AT* c, const S_AT* d) {
  return (t(b) == 37 && t(a) == 37) || (t(c) == 37 && t(d) == 37);
}

// A monosubstituted benzene ring (the ring of b or of c).
bool phenyl(const S_AT* a, const S_AT* b, const S_AT* c, const S_AT* d) {
  if (t(b) == 37) {
    if (ringWalk(a, b)) return true;
    return t(c) == 37 && ringWalk(d, c);
  }
  return ringWalk(d, c);
}

// Conjugated atom: a conjugating class, or class 15 beside another class.
bool conjugates(const S_AT* x, const S_AT* other) {
  return inK(e1(x)) || (e1(x) == 15 && e1(other) != 15);
}

bool hasNeighbourNamed(const S_AT* x, char letter) {
  for (int i = 0; x->nb && x->nb[i]; i++)
    if (first(x->nb[i]) == letter) return true;
  return false;
}

// The amide rule: 3 for the torsions that keep the plane's trans pairs,
// 45 for the others, 24 without carbon on the carbonyl or hydrogen on the
// nitrogen; -1 when b-c is no amide bond.
int amide(const S_AT* a, const S_AT* b, const S_AT* c, const S_AT* d) {
  const S_AT *carbonyl, *nitrogen;
  if (e1(c) == 3 && e1(b) == 10) carbonyl = c, nitrogen = b;
  else if (e1(c) == 10 && e1(b) == 3) carbonyl = b, nitrogen = c;
  else return -1;
  if (!hasNeighbourNamed(carbonyl, 'c') || !hasNeighbourNamed(nitrogen, 'h')) return 24;
  char p = first(a), q = first(d);
  bool pairs = (p == 'h' && q == 'o') || (p == 'o' && q == 'h');
  bool neither = p != 'h' && p != 'o' && q != 'h' && q != 'o';
  return pairs || neither ? 3 : 45;
}

// The rules after the bond order: single bonds.
int singleBond(const S_AT* a, const S_AT* b, const S_AT* c, const S_AT* d, char* flag) {
  int nf = 0, nh = 0;
  const S_AT *x = nullptr, *y = nullptr;
  for (int i = 0; b->nb[i]; i++) {
    const S_AT* n = b->nb[i];
    if (n == c) continue;
    if (first(n) == 'f') nf++;
    if (first(n) == 'h') nh++;
    if (!x && first(n) != 'h') x = n;
  }
  if (x)
    for (int i = 0; c->nb && c->nb[i]; i++)
      if (c->nb[i] != b && first(c->nb[i]) != 'h') {
        y = c->nb[i];
        break;
      }
  auto byElement = [](const S_AT* z) { return first(z) == 'c' ? 9 : first(z) == 'n' ? 8 : 0; };
  if (nf == 3 || nh == 3) return byElement(b);
  if (x && !y && bonds(c) == 4) return byElement(c);
  if ((t(a) == 29 && e1(c) == 2 && t(b) == 6) || (t(d) == 29 && e1(b) == 2 && t(c) == 6)) return 16;
  if ((e1(c) == 2 && t(b) == 43) || (e1(b) == 2 && t(c) == 43) || (t(b) == 3 && t(c) == 3)) return 52;
  if ((t(b) == 43 && t(c) == 18) || (t(c) == 43 && t(b) == 18)) return 59;
  if ((t(a) == 21 && e1(c) == 1 && t(b) == 6) || (t(d) == 21 && e1(b) == 1 && t(c) == 6)) return 7;
  if (t(b) == 61 || t(b) == 4) {
    *flag = 'L';
    return 53;
  }
  if (conjugates(b, c) && conjugates(c, b)) {
    auto byBonds = [](int n) { return n == 3 ? 11 : n == 2 ? 13 : 0; };
    if (!x && byBonds(bonds(b))) return byBonds(bonds(b));
    if (x && !y && byBonds(bonds(c))) return byBonds(bonds(c));
    int am = amide(a, b, c, d);
    if (am >= 0) return am;
    if (t(b) == 41 || t(b) == 45 || t(c) == 41 || t(c) == 45) return 51;
    if (phenylApplies(a, b, c, d) && phenyl(a, b, c, d)) return 51;
    return 43;
  }
  if ((t(b) == 41 && e2(c) == 1) || (t(c) == 41 && e2(b) == 1)) return 39;
  if (phenylApplies(a, b, c, d)) return phenyl(a, b, c, d) ? 17 : 0;
  return e1(b) == 1 && e1(c) == 1 ? 4 : 0;
}

int ownTorsion(const S_AT* a, const S_AT* b, const S_AT* c, const S_AT* d, char* flag, char* letter) {
  if (isVirt(b) || isVirt(c) || !b->nb) return 0;
  int k = bondIndex(b, c);
  unsigned o = k >= 0 ? bondNibble(b->bondCodes, k) : 0;
  if (o == 2) {
    if (t(a) == 27 || t(d) == 27) {
      *flag = '+';
      return 16;
    }
    if (*flag == 'R') *letter = 'r';
    else *flag = 'D';
    return 49;
  }
  if (o == 3) {
    if (*flag == 'R') *letter = 'r';
    else *flag = 'T';
    return 54;
  }
  if (!isSingle_(o)) return 0;
  if (*flag == 'R') *letter = 'r';
  return singleBond(a, b, c, d, flag);
}

}  // namespace types

int angleType(const S_AT* a, const S_AT* b, const S_AT* c) {
  using namespace types;
  int type = inK(e1(b)) ? 2 : 1;
  if (t(b) == 37 && (t(a) == 37 || t(c) == 37) && (code(a) == 59 || code(c) == 59)) type = 60;
  return type;
}

int torsionType(const S_AT* a, const S_AT* b, const S_AT* c, const S_AT* d, char* flag, char* letter) {
  using namespace types;
  int type = ownTorsion(a, b, c, d, flag, letter);
  if (isVirt(d) && !isVirt(b) && *flag == '+') *flag = 'V';
  return type;
}

int phaseType(const S_AT* a, const S_AT* b, const S_AT* master) {
  using namespace types;
  if (t(b) == 43) return first(a) == 'h' || first(master) == 'h' ? 91 : 92;
  int k = code(b);
  return k == 214 || k == 216 ? 93 : 0;
}

}  // namespace wrlib
