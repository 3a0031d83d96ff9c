// The MMFF94 type of one atom by its element: decision lists over the real
// neighbours, bond codes, formal and partial charges and the ring pretype
// the ring pass left. Aromatic ring atoms arrive decided (negative
// pretype); a few rules also settle their neighbours (guanidinium,
// amidinium, aminoimidazolium) through the pretypes and formal charges.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/atomcodes.h"
#include "engine/forcefield/energy/mmffscratch.h"
#include "engine/forcefield/energy/mmfftypes.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

namespace mmffrule {

using namespace mmffscratch;

// The l_warn setting only gates the messages in these rules; the types they return are the same
// with it on or off.
bool warnOn() { return settingOn("l_warn"); }

int borrowed(int type, const char* element, const S_AT* a) {
  if (warnOn()) wrwarn(" Warning> [16] using MMFF type %d [%s] for atom %s\n", type, element, atst(a));
  return type;
}
// Reads the floating partial charge, not the formal charge in twelfths. The limit lies midway
// between whole charges: 1.0 gives 97 and 2.0 gives 98. feRule does the same between 2 and 3.
int cuRule(const S_AT* a) { return a->charge < 1.5f ? 97 : 98; }
int feRule(const S_AT* a) { return a->charge < 2.5f ? 87 : 88; }
int feBorrowed(const S_AT* a) { return borrowed(feRule(a), "Fe", a); }
int cuBorrowed(const S_AT* a) { return borrowed(cuRule(a), "Cu", a); }

bool isDouble(unsigned code) { return code == 2 || code == 6; }
bool isCN(const S_AT* a) { return a->name[0] == 'c' || a->name[0] == 'n'; }

// Types with the aromatic property.
bool aromType(int t) {
  // Used by nitrogenThree on a neighbouring carbon. Type 80 is not in the list, and that method
  // relies on it to reach its own test for 80.
  switch (t) {
    case 37: case 38: case 39: case 44: case 58: case 59: case 63: case 64:
    case 65: case 66: case 69: case 78: case 79: case 81: case 82: return true;
    default: return false;
  }
}

// What the element rules read of one atom.
struct View {
  S_AT* a;
  int n = 0;          // real neighbours, hydrogens included
  int ring = 0;       // ring size of the pretype, 0 none
  S_AT* w = nullptr;  // first of the first three bonded atoms that is real
  unsigned v = 0;     // code of the bond to w
  std::string heavy;  // sorted first letters of the real non-hydrogen neighbours
};

// Gathers in one pass over the neighbours what the element rules share. The neighbour list ends at
// a null pointer and may itself be null, which gives a count of 0 and no w.
View viewOf(S_AT* a) {
  View x;
  x.a = a;
  for (int k = 0; a->nb && a->nb[k]; k++) {
    S_AT* b = a->nb[k];
    // The code is taken together with the atom, so v describes the bond to w even when a virtual
    // atom fills the first slot. If the first three slots hold no real atom, w stays null while n
    // may still be above 0; fnMMFFty checks for that.
    if (k < 3 && !x.w && isReal(b)) x.w = b, x.v = codeAt(a, k);
    if (!isReal(b)) continue;
    x.n++;
    if (b->name[0] != 'h' && b->name[0] != 'd') x.heavy += b->name[0];
  }
  // Sorting makes the string independent of bond order in the atom, so a rule can compare it with
  // a fixed text such as "ccc".
  std::sort(x.heavy.begin(), x.heavy.end());
  // The ring pass stores 16 minus the size for a non-aromatic ring, so 13 is a three-ring and 10 a
  // six-ring. It keeps the largest value, so an atom in rings of 4 and 6 reads 12 and counts as a
  // four-ring atom here.
  switch (pretype(a)) {
    case 13: x.ring = 3; break;
    case 12: x.ring = 4; break;
    case 11: x.ring = 5; break;
    case 10: x.ring = 6; break;
    default: break;
  }
  return x;
}

// Also serves the elements for which byName returns -2. Type 75 needs both a double bond to carbon
// and exactly two real neighbours; otherwise the neighbour count alone decides.
int phosphorus(const View& x) {
  int d = 0;
  for (int k = 0; x.a->nb && x.a->nb[k]; k++)
    if (isReal(x.a->nb[k]) && x.a->nb[k]->name[0] == 'c' && isDouble(codeAt(x.a, k))) d++;
  if (d && x.n == 2) return 75;
  return x.n == 3 ? 26 : 25;
}

// Makes the bond a-b single in both lists.
void makeSingle(S_AT* a, S_AT* b) {
  // A bond's code is stored once in the list of either atom, at positions that may differ, so both
  // are looked up. Changing one side only would let the two atoms disagree about the bond.
  int ka = bondIndex(a, b), kb = bondIndex(b, a);
  if (ka >= 0) a->bondCodes = withBondNibble(a->bondCodes, ka, 1);
  if (kb >= 0) b->bondCodes = withBondNibble(b->bondCodes, kb, 1);
}

// Counts the bonds first, then tries the cations, the two-oxygen or two-sulphur group, the
// four-ring and last the plain double bond. The cation branches also write to the nitrogens, so
// this must run before those are typed; setMMFFtypes types carbons first.
int carbonThree(const View& x) {
  S_AT* a = x.a;
  int os = 0, s = 0, singleN = 0, multiN = 0, singles = 0;
  S_AT* d = nullptr;
  for (int k = 0; a->nb[k]; k++) {
    S_AT* b = a->nb[k];
    if (!isReal(b)) continue;
    const char c = b->name[0];
    if (isSingle(codeAt(a, k))) {
      // A singly bonded oxygen or sulphur counts only when this carbon is its one real neighbour.
      // A carboxylate gives os = 2, but an acid with its hydrogen built gives os = 1, since the
      // hydroxyl oxygen has two real neighbours.
      if ((c == 'o' || c == 's') && nReal(b) == 1) os++, s += c == 's';
      if (c == 'n') singleN++;
      singles++;
    } else {
      if (c == 'o') os++;
      if (c == 's') os++, s++;
      if (c == 'n') multiN++;
      // With several multiple bonds the last one in the list stays in d.
      d = b;
    }
  }
  // Lets in a carbon with three single bonds, at least two of them to nitrogen, or one with a
  // double bond to a positively charged nitrogen and another nitrogen singly bonded. The
  // nitrogens' own neighbour counts below then decide whether it is a cation.
  if ((singleN >= 2 && singles == 3) || (singleN && singles == 2 && multiN == 1 && d && d->fcharge12 > 0)) {
    int k3 = 0, k2 = 0;
    for (int k = 0; a->nb[k]; k++) {
      S_AT* b = a->nb[k];
      if (b->name[0] != 'n') continue;
      // The count includes this carbon, so an NH2 group has 3 only when its hydrogens are present.
      // Without them the cation branches are not taken.
      int m = nReal(b);
      k3 += m == 3;
      k2 += m == 2;
    }
    if (k2 == 0 && k3 == 3) {
      for (int k = 0; a->nb[k]; k++) {
        S_AT* b = a->nb[k];
        // One positive charge is 12 twelfths, so three nitrogens take 4 each. The negative pretype
        // makes fnMMFFty return 56 for them without running the nitrogen rules. Nitrogens the ring
        // pass has decided keep their type and charge.
        if (b->name[0] == 'n' && pretype(b) >= 0) setPretype(b, -56), b->fcharge12 = 4;
      }
      return 57;
    }
    if (k3 == 2) {
      for (int k = 0; a->nb[k]; k++) {
        S_AT* b = a->nb[k];
        if (b->name[0] != 'n' || nReal(b) != 3 || pretype(b) < 0) continue;
        setPretype(b, -55);
        // Two nitrogens share the 12 twelfths as 6 and 6. Both bonds become single so that neither
        // nitrogen is marked out as the doubly bonded one; unshareCations looks for this pattern
        // when the object is typed again.
        b->fcharge12 = 6;
        makeSingle(a, b);
      }
      return 57;
    }
  }
  // With two such atoms s may be 0 or 2: two oxygens or two sulphurs give 41, while one of each
  // does not and goes on to the rules below.
  if (os == 2 && s != 1) return 41;
  if (x.ring == 4 && !os && !multiN) return 30;
  // Without a multiple bond, three carbon neighbours are read as 2 and other surroundings as 3.
  if (!d) return !os && !multiN && x.heavy == "ccc" ? 2 : 3;
  return d->name[0] == 'c' ? 2 : 3;
}

int carbon(const View& x) {
  switch (x.n) {
    case 4: return x.ring == 4 ? 20 : x.ring == 3 ? 22 : 1;
    case 3: return carbonThree(x);
    case 1:
      // A lone triple bond ends here. Other single-neighbour carbons share the two-neighbour rule,
      // where the empty second slot reads as code 0.
      if (x.v > 2 && x.v != 10) return 60;
      // fall through
    case 2: {
      const unsigned e = x.a->nb[1] ? codeAt(x.a, 1) : 0;
      if ((x.v & 4) && (e & 4) && x.ring == 4) return 30;
      // A triple bond on either side or two double bonds give 4: codes 1 and 3 as in a nitrile, or
      // 2 and 2 as in the middle of an allene. Codes 1 and 2 fall through to 1.
      if (e == 3 || x.v == 3 || (e == 2 && x.v == 2)) return 4;
      return 1;
    }
    default: return 1;
  }
}

// The hydrogen of a hydroxyl oxygen of type 6, by the oxygen's other atom.
int hydroxylH(S_AT* h, S_AT* o) {
  // Expects exactly one neighbour besides the hydrogen. On any other count it reports the oxygen
  // and puts the hydrogen itself in d, whose letter matches no branch below, so the result is 21.
  S_AT* d = nullptr;
  int others = 0;
  for (int k = 0; o->nb[k]; k++)
    if (o->nb[k] != h && !isVirtual(o->nb[k])) d = o->nb[k], others++;
  if (others != 1) {
    wrer("[639] oxygen %s should have two bonds", atst(o));
    d = h;
  }
  const char c = d->name[0];
  if (c == 'p' || (c == 'b' && typeOf(d) == 105)) return 24;
  if (c == 's') return 33;
  if (c == 'c') {
    // The first multiple bond to carbon, nitrogen or oxygen decides: an enol or phenol gives 29, a
    // carboxylic acid 24. Multiple bonds to other elements are passed over. The carbon's type is
    // consulted only if no bond settles it.
    for (int k = 0; d->nb[k]; k++) {
      S_AT* b = d->nb[k];
      if (!isReal(b) || isSingle(codeAt(d, k))) continue;
      if (isCN(b)) return 29;
      if (b->name[0] == 'o') return 24;
    }
    if (typeOf(d) == 37) return 29;
    if (typeOf(d) == 3) return 24;
  }
  return 21;
}

// Derived almost wholly from the type of the atom that carries the hydrogen, so that atom must
// already be typed; setMMFFtypes leaves hydrogens to its last loop. Returns 0 for a hydrogen
// without neighbours.
int hydrogen(S_AT* h) {
  if (!h->nb || !h->nb[0]) return 0;
  S_AT* u = h->nb[0];
  if (h->nb[1] && !isVirtual(h->nb[1])) {
    // Two non-virtual neighbours are reported and the first is kept. If the first is virtual, the
    // second is used without a message.
    if (!isVirtual(u)) wrer("[638] more than 1 bond in hydrogen  %s", atst(h));
    else u = h->nb[1];
  }
  const int t = typeOf(u);
  // Silicon must be tested before the capital S below, which turns away the other elements whose
  // names begin with it.
  if (named(u, 'S', 'i') || u->name[0] == 'c') return 5;
  if (u->name[0] == 'S') return 0;
  if (u->name[0] == 'n') {
    switch (t) {
      case 9: return 27;
      case 10: case 40: case 43: case 48: case 61: return 28;
      case 34: case 54: case 55: case 56: case 58: case 81: return 36;
      case 8: case 39: case 45: case 46: case 62: case 67: case 68: case 69: case 76: case 82: return 23;
      case 38: case 42: case 47: case 53: case 65: case 66: case 79:
        // These nitrogen types are not expected to carry hydrogens. The conflict is reported, but
        // a type is still returned so that typing goes on.
        wrer("[642] hydrogen %s has a bond to %s [MMFF %d] which may not have hydrogens", atst(h), u->name, t);
        return 23;
      default: wrer("[643] vek-absurd in fnMMFFty()"); return 23;
    }
  }
  if (u->name[0] == 'o') {
    switch (t) {
      case 6: return hydroxylH(h, u);
      case 35:
        // An oxygen of type 35 whose only real neighbour is this hydrogen is a hydroxide and
        // passes without a message; with more neighbours it joins the reported cases.
        if (nReal(u) == 1) return 21;
        // fall through
      case 7: case 32: case 59:
        wrer("[640] hydrogen %s has a bond to %s [MMFF %d] which may not have hydrogens", atst(h), u->name, t);
        return 21;
      case 49: return 50;
      case 51: return 52;
      case 70: return 31;
      default: wrer("[641] vek-absurd in fnMMFFty()"); return 21;
    }
  }
  if (u->name[0] == 'p' || u->name[0] == 's') return 71;
  return 0;
}

// The sulphur test comes first, so a nitrogen next to a sulphur with exactly one oxide oxygen is
// 48 whatever its own bonds are. After that the first multiple bond steers the choice.
int nitrogenTwo(const View& x) {
  S_AT* a = x.a;
  for (int k = 0; a->nb[k]; k++) {
    S_AT* b = a->nb[k];
    if (b->name[0] != 's') continue;
    int ox = 0;
    // isOx gets the code of the sulphur's own bond to the oxygen, because a multiple bond is one
    // of the signs it accepts; a negative charge or a single real neighbour are the others.
    for (int j = 0; b->nb[j]; j++) ox += isOx(b->nb[j], static_cast<int>(codeAt(b, j))) != 0;
    if (ox == 1) return 48;
  }
  int first = -1;
  for (int k = 0; a->nb[k]; k++)
    if (isReal(a->nb[k]) && !isSingle(codeAt(a, k))) {
      first = k;
      break;
    }
  if (first < 0) {
    if (a->fcharge12 == 0 && warnOn())
      wrwarn(" Warning> [18] atom %s has 2 single bonds, assuming formal charge FC=-1\n", atst(a));
    // An anionic nitrogen of two single bonds (an amide or imide anion,
    // in a chain or a non-aromatic ring): those of aromatic ring anions
    // (76) come decided from the ring pass.
    return 62;
  }
  S_AT* f = a->nb[first];
  if (f->name[0] == 'o') return 46;
  if (!isCN(f)) {
    // Doubly bonded to sulfur or phosphorus and singly to a sulfonyl or
    // phosphoryl group: the sulfonamide nitrogen.
    for (int k = 0; a->nb[k]; k++) {
      S_AT* b = a->nb[k];
      if (k == first || !isReal(b) || (b->name[0] != 's' && b->name[0] != 'p')) continue;
      int ox = 0;
      for (int j = 0; b->nb[j]; j++) ox += isOx(b->nb[j], static_cast<int>(codeAt(b, j))) != 0;
      if (ox >= 2) return 43;
    }
    return 9;
  }
  if (codeAt(a, first) == 3) return 61;
  // The search can start after the first multiple bond because earlier slots are known to have
  // none. The middle nitrogen of an azide, with codes 2 and 2, ends here as 53.
  for (int k = first + 1; a->nb[k]; k++)
    if (isReal(a->nb[k]) && !isSingle(codeAt(a, k))) return 53;
  return 9;
}

bool hasOxide(const S_AT* a) {
  for (int k = 0; a->nb[k]; k++)
    if (isOx(a->nb[k], static_cast<int>(codeAt(a, k)))) return true;
  return false;
}

// An ordered list in which the first match wins, so moving a rule changes types. It reads the
// types of neighbouring carbons, which must be set before it runs.
int nitrogenThree(const View& x) {
  S_AT* a = x.a;
  int ox = 0;
  for (int k = 0; a->nb[k]; k++) ox += isOx(a->nb[k], static_cast<int>(codeAt(a, k))) != 0;
  if (ox >= 2) return 45;
  for (int k = 0; a->nb[k]; k++) {
    S_AT* b = a->nb[k];
    if (b->name[0] != 's' && b->name[0] != 'p') continue;
    int n = 0;
    for (int j = 0; b->nb[j]; j++) n += isOx(b->nb[j], static_cast<int>(codeAt(b, j))) != 0;
    if (n >= 2) return 43;
  }
  if (a->fcharge12 > 0) {
    if (ox) return 67;
    for (int k = 0; a->nb[k]; k++)
      if (isCN(a->nb[k]) && isDouble(codeAt(a, k))) return 54;
  }
  // Must precede the aromatic carbon test: the nitrogen of acetanilide has both a carbonyl and a
  // phenyl carbon, and is to be 10, not 40.
  for (int k = 0; a->nb[k]; k++) {
    S_AT* f = a->nb[k];
    if (!isReal(f) || f->name[0] != 'c' || !isSingle(codeAt(a, k))) continue;
    for (int j = 0; f->nb[j]; j++) {
      const char c = f->nb[j]->name[0];
      if ((c == 'o' || c == 's') && isDouble(codeAt(f, j))) return 10;
    }
  }
  for (int k = 0; a->nb[k]; k++) {
    S_AT* f = a->nb[k];
    if (f->name[0] != 'c') continue;
    const int t = typeOf(f);
    if (t == 2) return 40;
    if (aromType(t)) {
      for (int j = 0; f->nb[j]; j++) {
        S_AT* g = f->nb[j];
        const unsigned code = codeAt(f, j);
        // Only a ring nitrogen still holding the whole charge of 12 can share it. Once it has been
        // split, a further amino nitrogen finds 6 here and gets 40.
        if (g->fcharge12 != 12 || !(code == 2 || code == 4 || code == 5 || code == 6)) continue;
        if (typeOf(g) == 81) {
          // The 12 twelfths become 6 and 6, so the total charge is kept.
          a->fcharge12 = g->fcharge12 = 6;
          int cd = MMFFtoCD(80);
          // When the ring nitrogen carries type 81 in its atom code, type 80 is written straight
          // into the carbon's code, as carbons have been through typing by now. If no code is
          // found for 80, the carbon is left as it is.
          if (cd > 0 && sh->atomCodes) f->code = &sh->atomCodes[cd];
          return 55;
        }
        if (pretype(g) == -81) {
          a->fcharge12 = g->fcharge12 = 6;
          setPretype(f, -80);
          return 55;
        }
      }
      return 40;
    }
    // Covers carbons whose type did not settle the matter, by their own multiple bonds. A carbon
    // doubly bonded to nitrogen has type 3, not 2, and reaches 40 through this loop; a nitrile
    // carbon gives 43.
    if (!isSingle(codeAt(a, k))) continue;
    for (int j = 0; f->nb[j]; j++) {
      S_AT* g = f->nb[j];
      const unsigned code = codeAt(f, j);
      const char c = g->name[0];
      if (code == 3 && c == 'n') return 43;
      if (code == 3 && c == 'c') return 40;
      if (isDouble(code) && (c == 'c' || c == 'n' || c == 'p')) return 40;
    }
  }
  for (int k = 0; a->nb[k]; k++) {
    S_AT* f = a->nb[k];
    if (!isReal(f) || f->name[0] != 'n' || !isSingle(codeAt(a, k))) continue;
    for (int j = 0; f->nb[j]; j++)
      if (f->nb[j]->name[0] == 'n' && isDouble(codeAt(f, j))) return 10;
  }
  for (int k = 0; a->nb[k]; k++)
    if (typeOf(a->nb[k]) == 80) return 56;
  // An oxide without a positive charge on the nitrogen is accepted only after the neighbour rules
  // have failed; with a charge it was returned near the top.
  if (ox) return 67;
  return 8;
}

int nitrogen(const View& x) {
  switch (x.n) {
    case 1: return x.v == 3 ? 42 : 47;
    case 2: return nitrogenTwo(x);
    case 3: return nitrogenThree(x);
    case 4: return hasOxide(x.a) ? 68 : 34;
    default: return 8;
  }
}

// Needs a real neighbour in w, which the check in fnMMFFty ensures. Oxygens are typed after the
// other heavy atoms, so the neighbour's type can be read here.
int oxygenOne(const View& x, int hBuilt) {
  S_AT* a = x.a;
  S_AT* w = x.w;
  const int tw = typeOf(w);
  // Oxygens of sulfones, carboxylates, nitro groups, sulfinates, borates
  // and perchlorate (77) share one type whatever charge they carry.
  if (tw == 18 || tw == 41 || tw == 45 || tw == 73 || tw == 77 || tw == 105 || tw == 106) return 32;
  int sum = 0, oxides = 0;
  for (int k = 0; w->nb[k]; k++) {
    S_AT* b = w->nb[k];
    if (!isReal(b)) continue;
    const char c = b->name[0];
    if (c == 'c' || c == 'h') sum += 10;
    if (c == 'o' && !isSingle(codeAt(w, k))) sum += 1;
    oxides += isOx(b, static_cast<int>(codeAt(w, k))) != 0;
  }
  // Carbon or hydrogen adds 10 and a multiply bonded oxygen 1, so 12 means one carbon or hydrogen
  // with two such oxygens: 10 + 1 + 1. Two carbons would give 22 and not match.
  if (sum == 12) return 32;
  if (w->name[0] == 's' || w->name[0] == 'p') {
    // Oxides include this oxygen. A phosphine oxide has one oxide and four real neighbours and
    // gives 32; a sulfoxide has one and three, and goes on to the bond test below.
    if (oxides > 1 || (oxides == 1 && nReal(w) == 4)) return 32;
  } else if (w->name[0] == 'n') {
    if (x.v == 1 && w->fcharge12 == 12) return 32;
  }
  if (a->fcharge12 < 0) return 35;
  // With hydrogens built, a neutral oxygen having one single bond must be missing its hydrogen or
  // its charge, and the charge is assumed. Without hydrogens it may be a plain hydroxyl, so the
  // last line decides by the neighbour's type.
  if (isSingle(x.v) && hBuilt) {
    if (warnOn())
      wrwarn(" Warning> [19] atom %s is single bonded to %s. Formal charge is 0, but assumed to be -1 for MMFF type "
             "assignment\n    Hint> if this is not what you wanted,  build hydrogen %s \n",
             atst(a), w->name, atst(a));
    return 35;
  }
  if (x.v == 2) return 7;
  return tw != 1 && tw != 2 && tw != 3 ? 32 : 35;
}

int oxygen(const View& x, int hBuilt) {
  S_AT* a = x.a;
  switch (x.n) {
    case 3: return 49;
    case 2:
      for (int k = 0; a->nb[k]; k++)
        if (isReal(a->nb[k]) && isDouble(codeAt(a, k))) return 51;
      // A formal charge of at least half a unit (6 of 12) counts like a double bond.
      if (a->fcharge12 > 5) return 51;
      if (x.w && isH(x.w) && a->nb[1] && isH(a->nb[1])) return 70;
      return 6;
    case 1: return oxygenOne(x, hBuilt);
    default: return 6;
  }
}

int sulphur(const View& x) {
  S_AT* a = x.a;
  switch (x.n) {
    case 1:
      // A carbon of type 41 shares its charge over two sulphurs, so its doubly bonded sulphur is
      // not a thione and gets 72 like its partner.
      if (x.w->name[0] == 'c' && isDouble(x.v) && typeOf(x.w) != 41) return 16;
      // Typing changes the atom here: a terminal, singly bonded sulphur is given a whole negative
      // charge (-12 twelfths), unless it sits on phosphorus.
      if (isSingle(x.v) && x.w->name[0] != 'p') a->fcharge12 = -12;
      return 72;
    case 2: {
      int doubles = 0;
      for (int k = 0; a->nb[k]; k++) doubles += isReal(a->nb[k]) && isDouble(codeAt(a, k));
      return doubles == 2 ? 74 : 15;
    }
    case 3: {
      int doubles = 0, toOS = 0, carbons = 0, toC = 0, oxides = 0;
      for (int k = 0; a->nb[k]; k++) {
        S_AT* b = a->nb[k];
        if (!isReal(b)) continue;
        if (isDouble(codeAt(a, k))) {
          doubles++;
          if (b->name[0] == 'o' || b->name[0] == 's') toOS++;
          toC += b->name[0] == 'c';
        }
        carbons += b->name[0] == 'c';
        oxides += isOx(b, static_cast<int>(codeAt(a, k))) != 0;
      }
      if (a->fcharge12 < 0) return 73;
      if (carbons == 3) {
        a->fcharge12 = 12;
        return 73;
      }
      // A sulfene or sulfine: doubly bonded to carbon with oxide oxygens
      // (=SO2, =SO), the sulfone type.
      if (toC && oxides) return 18;
      if (toOS <= 1 && doubles >= 1) return 17;
      return 73;
    }
    case 4: return 18;
    default: return 15;
  }
}

// Elements decided by their two-letter name; -1 when the name is not one
// of them.
int byName(S_AT* a) {
  const char c0 = a->name[0], c1 = a->name[1];
  const float q = a->charge;
  // Names that do not start with a capital leave with -1 for the one-letter rules. A capital name
  // with no rule ends as 0 instead, which fnMMFFty passes on as no type.
  if (c0 < 'A' || c0 > 'Z') return -1;
  switch (c0) {
    case 'A':
      if (c1 == 'g') return cuBorrowed(a);
      if (c1 == 'u') return nReal(a) == 4 ? 103 : cuBorrowed(a);
      break;
    case 'B':
      // The partial charge tells the bonded halogen from the ion: 0 gives 13 and -1 gives 91.
      // Chlorine and fluorine use the same limit.
      if (c1 == 'r') return q > -0.5f ? 13 : 91;
      break;
    case 'C':
      if (c1 == 'a') return 96;
      if (c1 == 'd') return borrowed(95, "Zn", a);
      if (c1 == 'l') {
        int ox = 0;
        for (int k = 0; a->nb && a->nb[k]; k++)
          if ((a->nb[k]->selMask & 1u) && isOx(a->nb[k], static_cast<int>(codeAt(a, k)))) ox++;
        // Four oxide oxygens make the perchlorate chlorine, whatever its charge; oxygenOne reads
        // this 77 from the oxygen's side.
        if (ox == 4) return 77;
        return q > -0.5f ? 12 : 90;
      }
      if (c1 == 'o' || c1 == 'r') return feBorrowed(a);
      if (c1 == 'u') return cuRule(a);
      break;
    case 'F':
      if (c1 == 'e') return feRule(a);
      break;
    case 'G':
      if (c1 == 'e') return borrowed(19, "Si", a);
      break;
    case 'H':
      if (c1 == 'g') return cuBorrowed(a);
      break;
    case 'L':
      if (c1 == 'i') return 92;
      break;
    case 'M':
      if (c1 == 'g') return 99;
      if (c1 == 'n' || c1 == 'o') return feBorrowed(a);
      break;
    case 'N':
      if (c1 == 'a') return 93;
      if (c1 == 'i') return feBorrowed(a);
      break;
    case 'O':
      if (c1 == 's') return feBorrowed(a);
      break;
    case 'P': {
      if (c1 == 'd' || c1 == 't') {
        const int n = nReal(a);
        return n == 4 ? 102 : n == 6 ? 101 : feBorrowed(a);
      }
      break;
    }
    case 'R':
      if (c1 == 'u' || c1 == 'h' || c1 == 'e') return feBorrowed(a);
      break;
    case 'S':
      if (c1 == 'b') return -2;  // phosphorus rules
      if (c1 == 'e') return -3;  // sulphur rules
      if (c1 == 'i') return 19;
      if (c1 == 'n') return borrowed(19, "Si", a);
      break;
    case 'T':
      if (c1 == 'i') return feBorrowed(a);
      break;
    case 'Z':
      if (c1 == 'n') return 95;
      break;
    default: break;
  }
  // Reached because the cases above leave the switch with break when no second letter matches; a
  // return there would cut these two names off.
  if (c0 == 'A' && c1 == 's') return -2;
  if (c0 == 'I' && c1 == 'r') return feBorrowed(a);
  return 0;
}

}  // namespace mmffrule

// Tries the sources in order of authority: the type the ring pass decided, the two-letter names,
// the one-letter elements without surroundings, then the rules that read neighbours. A result of 0
// means no type, which fnMMFFcd reports.
int fnMMFFty(S_AT* a, int hBuilt) {
  using namespace mmffrule;
  const int p = pretype(a);
  if (p < 0) {
    if (settingOn("l_bug")) wrou(" %-4s:    \033[7mType is \033[2m%2d\033[m [%c]\n", a->name, -p, a->name[0]);
    return -p;
  }
  // A value above 15 is an aromatic mark (21 or 22) that no type replaced. It is only logged; the
  // atom then goes through the ordinary rules with ring size 0.
  if (p > 15 && settingOn("l_bug")) wrou("[636] atom %s: absurd! all aromatic types must be already set\n", atst(a));
  int rule = byName(a);
  if (rule == -2 || rule == -3) {
    if (warnOn()) wrwarn(" Warning> [17] using MMFF type [%s] for atom %s\n", rule == -2 ? "P" : "S", atst(a));
  } else if (rule >= 0) {
    return rule;
  }
  const char c = a->name[0];
  if (rule == -1) {
    switch (c) {
      case 'b': {
        const int n = nReal(a);
        if (n == 3) return 105;
        if (n == 4) return 106;
        if (warnOn()) wrwarn(" Warning> weird boron %s, valency = %d\n", atst(a), n);
        return 0;
      }
      case 'f': return a->charge > -0.5f ? 11 : 89;
      case 'i': return 14;
      case 'k': return 94;
      case 'v':
        if (a->name[1] == 't') return 0;
        return feBorrowed(a);
      case 'w': return feBorrowed(a);
      case 'p':
      case 'c':
      case 'h':
      case 'n':
      case 'o':
      case 's': break;
      default: return 0;
    }
  }
  View x = viewOf(a);
  if (rule == -2 || c == 'p') return phosphorus(x);
  if (settingOn("l_bug")) {
    const int generic = c == 'c' ? 1 : c == 'h' ? 5 : c == 'o' ? 6 : c == 'n' ? 8 : 15;
    if (x.ring)
      wrou(" %-4s: GenType is %2d [%c \033[7m%d\033[m-Ring ], neighbors are \"%s\"\n", a->name, generic, c, x.ring,
           x.heavy.c_str());
    else
      wrou(" %-4s: GenType is %2d [%c], neighbors are \"%s\"\n", a->name, generic, c, x.heavy.c_str());
  }
  // Hydrogens leave before the check on w because their rule reads the neighbour list itself.
  if (c == 'h') return hydrogen(a);
  // The one-neighbour rules for oxygen and sulphur use w without testing it, so this must stay
  // ahead of them.
  if (x.n >= 1 && !x.w) return 0;  // no real atom among the first three bonds
  // The -3 from byName has to be tested as well as the letter, since that name begins with a
  // capital S.
  if (rule == -3 || c == 's') return x.n == 0 ? 15 : sulphur(x);
  if (c == 'c') return carbon(x);
  if (c == 'n') return x.n == 0 ? 8 : nitrogen(x);
  return x.n == 0 ? 6 : oxygen(x, hBuilt);
}
