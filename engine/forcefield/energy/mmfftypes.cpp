// MMFF94 typing of an object: the small-ring search, the Hueckel count of
// five- and six-membered rings (fused rings counted together), the ring
// pretypes of aromatic atoms, charged rings and N-oxides, the element rules
// of every other atom (mmffrules.cpp), and the atom-code refinement by
// hydrogen counts. Aromatic bonds of no order take a Kekule form first,
// and charges an earlier typing shared between nitrogens go back whole to
// one of them, so that typing again gives the same types. Pretypes and
// search marks live in a table of this call, keyed by atom, so no atom
// link is borrowed.
#include "engine/forcefield/energy/mmfftypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/atomcodes.h"
#include "engine/forcefield/energy/mmffscratch.h"
#include "engine/io/read/aromatic.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

int H_built = 0;

namespace {
const uint32_t kWorkingMark = 1u << 30;  // the aromatic passes' working slot
}

namespace mmffscratch {

// The pretypes and search marks of the object being typed.
struct Scratch : AtomIndex {
  std::vector<int> pre;
  std::vector<S_AT*> mark;
  void build(S_OB* ob) {
    AtomIndex::build(ob);
    pre.assign(atoms.size(), 0);
    mark.assign(atoms.size(), nullptr);
  }
};

Scratch* active = nullptr;

int pretype(const S_AT* a) {
  int p = active ? active->find(a) : -1;
  return p < 0 ? 0 : active->pre[size_t(p)];
}

void setPretype(S_AT* a, int value) {
  int p = active ? active->find(a) : -1;
  if (p >= 0) active->pre[size_t(p)] = value;
}

}  // namespace mmffscratch

namespace mmffring {

using namespace mmffscratch;

// One ring of the scratch list.
struct Ring {
  int size = 0;
  int huckel = 0;
  char kind = 0;
  bool arom = false;
  unsigned lonePairs = 0;  // bit k: ring position k gives a lone pair
  int number = 0;          // position in the list from 1
  S_AT* at[6] = {};
};

bool lbug() { return settingOn("l_bug"); }

bool ringElement(const S_AT* a) { return a->name[0] && std::strchr("cnopsS", a->name[0]); }

S_AT* markOf(const S_AT* a) {
  int p = active->find(a);
  return p < 0 ? nullptr : active->mark[size_t(p)];
}
void setMark(const S_AT* a, S_AT* m, std::vector<const S_AT*>* touched) {
  int p = active->find(a);
  if (p < 0) return;
  active->mark[size_t(p)] = m;
  touched->push_back(a);
}

bool isNeighbour(const S_AT* a, const S_AT* b) {
  for (int k = 0; a->nb && a->nb[k]; k++)
    if (a->nb[k] == b) return true;
  return false;
}

void addRing(std::vector<Ring>* out, char kind, std::initializer_list<S_AT*> atoms) {
  Ring r;
  r.kind = kind;
  for (S_AT* a : atoms) r.at[r.size++] = a;
  out->push_back(r);
}

// The rings of 3 to 6 atoms through a, appended to out; their number. The
// marks are predecessor links (the atom from which the search reached an
// atom), cleared before the return.
int findRings(S_AT* a, std::vector<Ring>* out) {
  size_t before = out->size();
  std::vector<const S_AT*> touched;
  // First and second shell: three- and four-membered rings.
  for (int i = 0; a->nb && a->nb[i]; i++) {
    S_AT* b = a->nb[i];
    if (!ringElement(b) || b == a) continue;
    if (S_AT* d = markOf(b)) {
      if (d != a) addRing(out, '3', {a, b, d});
      continue;
    }
    setMark(b, a, &touched);
    for (int j = 0; b->nb[j]; j++) {
      S_AT* c = b->nb[j];
      if (c == a || !ringElement(c)) continue;
      S_AT* m = markOf(c);
      if (!m) setMark(c, b, &touched);
      else if (m == a) addRing(out, '3', {a, b, c});
      else if (m != b && isNeighbour(a, m)) addRing(out, '4', {a, b, c, m});
    }
  }
  // Third shell: five- and six-membered rings.
  for (int i = 0; a->nb && a->nb[i]; i++) {
    S_AT* b = a->nb[i];
    if (markOf(b) != a) continue;
    for (int j = 0; b->nb[j]; j++) {
      S_AT* c = b->nb[j];
      if (c == a || markOf(c) != b) continue;
      for (int k = 0; c->nb[k]; k++) {
        S_AT* e = c->nb[k];
        if (e == b || e == a || !ringElement(e)) continue;
        S_AT* f = markOf(e);
        if (!f) {
          setMark(e, c, &touched);
          continue;
        }
        if (f == a) continue;
        if (isNeighbour(a, f)) {
          if (b < f) addRing(out, '6', {a, b, c, e, f});
          continue;
        }
        S_AT* g = markOf(f);
        if (g && g != b && g != a && isNeighbour(a, g) && f != c)
          addRing(out, '6', {a, b, c, e, f, g});
      }
    }
  }
  for (const S_AT* t : touched) active->mark[size_t(active->find(t))] = nullptr;
  return static_cast<int>(out->size() - before);
}

bool sameRing(const Ring& x, const Ring& y) {
  if (x.size != y.size) return false;
  int n = x.size, s = -1;
  for (int k = 0; k < n; k++)
    if (y.at[k] == x.at[0]) s = k;
  if (s < 0) return false;
  bool fwd = true, back = true;
  for (int k = 0; k < n; k++) {
    if (y.at[(s + k) % n] != x.at[k]) fwd = false;
    if (y.at[(s - k + n) % n] != x.at[k]) back = false;
  }
  return fwd || back;
}

// Pi-electron units of a bond code.
int bondUnits(unsigned code) {
  switch (code) {
    case 2: return 4;
    case 3: return 99;
    case 4:
    case 6: return 3;
    default: return 2;
  }
}

// The Hueckel count of a ring; *firstLp the first lone-pair position (-1:
// none) and *mask the lone-pair positions. 0 when an atom breaks it.
int huckel(int n, S_AT* const* ring, int* firstLp, unsigned* mask) {
  *firstLp = -1;
  *mask = 0;
  double sum = 0;
  for (int i = 0; i < n; i++) {
    S_AT* a = ring[i];
    const S_AT* before = ring[(i + n - 1) % n];
    const S_AT* after = ring[(i + 1) % n];
    int e = static_cast<int>(std::floor(-a->fcharge12 / 12.0 + 0.5));
    int g = 2 * e, k = 0, outside = 0;
    const S_AT* firstOut = nullptr;
    for (int j = 0; a->nb && a->nb[j]; j++) {
      const S_AT* b = a->nb[j];
      if (!isReal(b)) continue;
      unsigned code = codeAt(a, j);
      g += bondUnits(code);
      k++;
      if (b == before || b == after) continue;
      if (++outside > 1) {
        if (lbug())
          wrou("      atom %s: 2 bonds out of ring (%s,%s), no aromaticity\n", a->name, firstOut->name, b->name);
        return 0;
      }
      firstOut = b;
      if (bondUnits(code) > 3) {
        if (lbug()) wrou("      atom %s: >%s=%s group found, no aromaticity\n", a->name, a->name, b->name);
        return 0;
      }
    }
    double add = 0;
    bool lp = false;
    const char c = a->name[0];
    if (c == 'c') {
      if (k != 3) return 0;
      add = 1;
    } else if (c == 'n' && outside) {
      if (a->fcharge12 == 4 || a->fcharge12 == 6) add = 1.5, lp = true;
      else if (a->fcharge12 >= 12) {
        if (k != 3) {
          if (lbug()) wrou("      atom %s breaks aromaticity\n", a->name);
          return 0;
        }
        add = 1;
      } else add = 2, lp = true;
    } else if (c == 'n') {
      // Two single ring bonds make an anion; one that already carries its
      // charge counts the same (its charge would otherwise lift g above 4).
      const bool anion = a->fcharge12 < -5 && g - 2 * e == 4;
      if (g != 4 && !anion) add = 1;
      else {
        add = 2, lp = true;
        if (!anion) {
          a->fcharge12 = -12;
          if (settingOn("l_warn")) wrwarn(" Warning> [22] atom %s has 2 single bonds, FC=-1 assigned\n", atst(a));
        }
      }
    } else {
      if (k != 2) {
        if (lbug()) wrou("      atom %s breaks aromaticity\n", a->name);
        return 0;
      }
      if (a->fcharge12 < 12) add = 2, lp = true;
      else add = 1;
    }
    if (lp) {
      if (*firstLp < 0) *firstLp = i;
      *mask |= 1u << i;
    }
    sum += add;
  }
  return static_cast<int>(sum);
}

// Adds the aromatic bit to the double bonds between consecutive ring atoms.
void setDblToArom(S_AT* const* ring, int n) {
  for (int i = 0; i < n; i++) {
    S_AT* a = ring[i];
    S_AT* b = ring[(i + 1) % n];
    for (int k = 0; a->nb && a->nb[k]; k++)
      if (a->nb[k] == b && codeAt(a, k) == 2) {
        a->bondCodes = withBondNibble(a->bondCodes, k, 6);
        int kb = bondIndex(b, a);
        if (kb >= 0 && bondNibble(b->bondCodes, kb) == 2) b->bondCodes = withBondNibble(b->bondCodes, kb, 6);
      }
  }
}

// The ring pretype of an aromatic ring atom from four candidate types.
void pretypeCN(S_AT* a, int tC, int tN, int tNplus, int tNox) {
  const int p = pretype(a);
  const char c = a->name[0];
  if (c == 'c') {
    setPretype(a, (p == -64 || p == -63) && p != -tC ? -78 : -tC);
  } else if (c == 'n' && a->fcharge12 < 6) {
    if ((p == -66 || p == -65) && p != -tN) setPretype(a, -79);
    else setPretype(a, tN == 38 && nReal(a) == 3 ? -39 : -tN);
  } else if (c == 'n') {
    // The oxide among the singly bonded oxygens: a furoxan nitrogen has
    // its ring oxygen as well.
    auto others = [&](const S_AT* o) {
      int n = 0;
      for (int k = 0; o->nb[k]; k++) n += o->nb[k] != a && !isVirtual(o->nb[k]);
      return n;
    };
    S_AT* ox = nullptr;
    if (tNox)
      for (int k = 0; a->nb[k]; k++) {
        S_AT* o = a->nb[k];
        if (o->name[0] != 'o' || !isSingle(codeAt(a, k))) continue;
        const bool oxide = o->fcharge12 < -6 || !others(o);
        if (!ox || oxide) ox = o;
        if (oxide) break;
      }
    if (!ox) return setPretype(a, -tNplus);
    if (ox->fcharge12 >= -6 && others(ox)) return setPretype(a, -tNplus);
    if (ox->fcharge12 == 0 && settingOn("l_warn"))
      wrwarn(" Warning> [21] atom %s is single bonded to %s. Formal charge is 0, but assumed to be -1 for MMFF type "
             "assignment\n    Hint> if this is not what you wanted,  build hydrogen %s \n",
             atst(ox), a->name, atst(ox));
    setPretype(a, -tNox);
    setPretype(ox, -32);
  } else if (c == 'o') {
    setPretype(a, -59);
  } else if (c == 's') {
    setPretype(a, -44);
  }
}

// The debug line of a ring found (same 0) or of one dropped as the same as
// ring number same.
void listRing(const Ring& r, int number, int same) {
  wrou(same ? " Ring \033[7m%d----\033[m %s" : " Ring \033[4m%d....\033[m %s", r.size, r.at[0]->name);
  for (int k = 1; k < r.size; k++) wrou(",%s", r.at[k]->name);
  for (int k = r.size; k < 6; k++) wrou("     ");
  if (same) wrou(" #%d is the same as #%d\n", number, same);
  else wrou("\t #%d (%d/%c)\n", number, r.size, r.kind);
}

bool shares(const Ring& r, const S_AT* a) {
  for (int k = 0; k < r.size; k++)
    if (r.at[k] == a) return true;
  return false;
}

// Steps of the ring pass for one batch of new rings (found from one atom).
void judgeRings(std::vector<Ring>* rings, size_t first) {
  std::vector<Ring>& list = *rings;
  for (size_t r = first; r < list.size(); r++) {
    Ring& ring = list[r];
    const int n = ring.size;
    int lp = -1;
    if (n >= 5) {
      int h = huckel(n, ring.at, &lp, &ring.lonePairs);
      ring.huckel = h;
      ring.arom = h >= 0 && h % 4 == 2;
      if (ring.arom) setDblToArom(ring.at, n);
      else if (h && lbug()) wrou("      no aromaticity: nHuckel=%d\n", h);
      if (h) {
        for (size_t o = 0; o < r; o++) {
          Ring& old = list[o];
          if (old.size < 5 || (old.arom && ring.arom)) continue;
          int shared = 0, f = h;
          const S_AT* joint[2] = {nullptr, nullptr};
          for (int k = 0; k < n; k++)
            if (shares(old, ring.at[k])) {
              if (shared < 2) joint[shared] = ring.at[k];
              shared++;
              f -= 1 + ((ring.lonePairs >> k) & 1u);
            }
          if (shared < 2) continue;
          int other = old.huckel;
          if (!old.arom) {
            int olp;
            unsigned omask;
            other = huckel(old.size, old.at, &olp, &omask);
          }
          if (!other) continue;
          f += other;
          if (lbug())
            wrou(" Rings #%d and #%d are coupled in %s super-ring (joint %s,%s, nhuckel=%d)\n", static_cast<int>(o + 1),
                 static_cast<int>(r + 1), old.arom ? "an \033[7maromatic\033[m" : "a non-aromatic", joint[0]->name,
                 joint[1]->name, f);
          if (f % 4 != 2) continue;
          bool lpShared = false;
          for (int k = 0; k < n; k++)
            if (((ring.lonePairs >> k) & 1u) && shares(old, ring.at[k])) lpShared = true;
          if (lpShared) {
            if (lbug()) wrou("      lone pair at the joint, not aromatic\n");
            continue;
          }
          if (!old.arom) old.arom = true, setDblToArom(old.at, old.size);
          if (!ring.arom) ring.arom = true, setDblToArom(ring.at, n);
        }
      }
    } else {
      ring.arom = false;
    }
    const int code = ring.arom ? 16 + n : 16 - n;
    for (int k = 0; k < n; k++) {
      int p = pretype(ring.at[k]);
      if (p >= 0 && p < code) setPretype(ring.at[k], code);
    }
    if (lbug()) {
      wrou(" Ring \033[7m%d%s\033[m %s", n, ring.arom ? "\033[1marom" : "", ring.at[0]->name);
      for (int k = 1; k < n; k++) wrou(",%s", ring.at[k]->name);
      wrou("\n");
    }
  }
}

// Five-membered aromatic rings with one or two lone-pair positions: anions,
// imidazolium, and the alpha/beta types around a single heteroatom.
void fiveRing(Ring& ring) {
  int count = 0, last = -1;
  const bool debug = lbug();
  for (int k = 0; k < 5; k++)
    if ((ring.lonePairs >> k) & 1u) {
      count++, last = k;
      if (debug) wrou(" Ring %d%s %s has lone pi-pair\n", 5, "arom", ring.at[k]->name);
    }
  if (count != 1 && debug) {
    int chosen = -1;
    for (int k = 0; k < 5; k++)
      if ((ring.lonePairs >> k) & 1u) {
        int nv = 0;
        for (int j = 0; ring.at[k]->nb[j]; j++) nv += !isVirtual(ring.at[k]->nb[j]);
        if (chosen < 0 || nv == 2) chosen = k;
      }
    wrou(" Ring \033[7m%d%s\033[m [#%d] has %d SPECIAL atoms, %s is chosen\n", 5, "arom", ring.number, count,
         chosen < 0 ? "none" : ring.at[chosen]->name);
  }
  if (count != 1)
    for (int k = 0; k < 5; k++) pretypeCN(ring.at[k], 78, 79, 81, 82);
  if (count < 1 || count > 2) return;
  S_AT* const* r = ring.at;
  auto at = [&](int k) { return r[(last + k) % 5]; };
  S_AT* l = at(0);
  if (l->name[0] == 'n' && l->fcharge12 < -5) {
    int nitrogens = 0;
    for (int k = 0; k < 5; k++) pretypeCN(r[k], 78, 76, 81, 82), nitrogens += r[k]->name[0] == 'n';
    for (int k = 0; k < 5; k++)
      if (r[k]->name[0] == 'n') r[k]->fcharge12 = static_cast<signed char>(-12 / nitrogens);
    return;
  }
  if (l->name[0] == 'n') {
    auto cn = [](const S_AT* a) { return a->name[0] == 'c' || a->name[0] == 'n'; };
    // An N-oxide nitrogen carries its charge with its oxygen: a triazole
    // N-oxide is no imidazolium.
    auto oxide = [](const S_AT* a) {
      for (int k = 0; a->nb[k]; k++)
        if (isReal(a->nb[k]) && a->nb[k]->name[0] == 'o' && nReal(a->nb[k]) == 1 && isSingle(codeAt(a, k))) return true;
      return false;
    };
    auto plus = [&](const S_AT* a) { return a->name[0] == 'n' && a->fcharge12 >= 4 && !oxide(a); };
    S_AT *p = nullptr, *g = nullptr;
    int rest0 = 0, rest1 = 0;
    if (cn(at(1)) && plus(at(2))) p = at(2), g = at(1), rest0 = 3, rest1 = 4;
    else if (cn(at(4)) && plus(at(3))) p = at(3), g = at(4), rest0 = 1, rest1 = 2;
    if (p) {
      p->fcharge12 = l->fcharge12 = 6;
      for (int k = 0; g->nb[k]; k++) {
        S_AT* e = g->nb[k];
        if (e->name[0] == 'n' && e != p && e != l) {
          e->fcharge12 = p->fcharge12 = l->fcharge12 = 4;
          setPretype(e, -56);
          break;
        }
      }
      setPretype(l, -81);
      setPretype(p, -81);
      setPretype(g, g->name[0] == 'n' ? -79 : -80);
      pretypeCN(at(rest0), 78, 79, 81, 82);
      pretypeCN(at(rest1), 78, 79, 81, 82);
      if (settingOn("l_info"))
        wrou(" Info> ring %s,%s,%s,%s,%s converted to imidazolium\n", r[0]->name, r[1]->name, r[2]->name,
             r[3]->name, r[4]->name);
      return;
    }
  }
  if (count != 1) return;
  pretypeCN(at(0), 37, 39, 81, 82);
  pretypeCN(at(1), 63, 65, 81, 82);
  pretypeCN(at(4), 63, 65, 81, 82);
  pretypeCN(at(2), 64, 66, 81, 82);
  pretypeCN(at(3), 64, 66, 81, 82);
  for (int k = 0; k < 5; k++) {
    S_AT* u = r[k];
    if (u->name[0] != 'c') continue;
    S_AT *x = nullptr, *w = nullptr;
    for (int j = 0; u->nb[j]; j++) {
      S_AT* b = u->nb[j];
      if (!isReal(b)) continue;
      unsigned code = codeAt(u, j);
      bool ringNb = b == r[(k + 1) % 5] || b == r[(k + 4) % 5];
      // The cation's double ring bond names the carbon it shares with
      // (an aromatic bond of no order: either one).
      if (ringNb && pretype(b) == -81 && (code == 4 || code == 2 || code == 6)) x = b;
      if (!shares(ring, b) && b->name[0] == 'n' && isSingle(code)) w = b;
    }
    if (x && w) {
      setPretype(w, -55);
      x->fcharge12 = w->fcharge12 = 6;
      setPretype(u, -80);
    }
  }
}

int hCount(const S_AT* a) {
  int n = 0;
  for (int k = 0; a->nb && a->nb[k]; k++) n += isReal(a->nb[k]) && isH(a->nb[k]);
  return n;
}
bool hasRealOfType(const S_AT* a, int t) {
  for (int k = 0; a->nb && a->nb[k]; k++)
    if (isReal(a->nb[k]) && typeOf(a->nb[k]) == t) return true;
  return false;
}
int countRealOfType(const S_AT* a, int t) {
  int n = 0;
  for (int k = 0; a->nb && a->nb[k]; k++) n += isReal(a->nb[k]) && typeOf(a->nb[k]) == t;
  return n;
}
void setCode(S_AT* a, int code) {
  if (sh->atomCodes && code > 0 && code < VK_ATOM_CODES) a->code = &sh->atomCodes[code];
}

// Types whose coordination (MMFF94 crd) is 4.
bool crd4(int t) {
  switch (t) {
    case 1: case 18: case 19: case 20: case 22: case 25: case 34: case 68: case 77: case 106: return true;
    default: return false;
  }
}

// Refines the atom code of one typed atom by its hydrogens and neighbours.
void refineCode(S_AT* a) {
  if (atomCode(a) == 80 && a->nb && a->nb[0]) {
    S_AT* c = a->nb[0];
    if (hasRealOfType(c, 10)) setCode(a, 81);
    else if (typeOf(c) == 3) setCode(c, 122);
    if (hCount(c)) setCode(a, 83);
    for (int k = 0; c->nb && c->nb[k]; k++) {
      S_AT* b = c->nb[k];
      if (!isReal(b) || typeOf(b) != 6) continue;
      setCode(a, 82);
      if (typeOf(c) == 3) setCode(c, 123), setCode(b, 61);
      break;
    }
  }
  // A code kept from a reader may name any type, bonded or not.
  if (!a->nb) return;
  const int h = hCount(a);
  switch (typeOf(a)) {
    case 1: setCode(a, h == 0 ? 110 : h == 1 ? 113 : h == 2 ? 112 : 111); break;
    case 6:
      if (h == 0) setCode(a, hasRealOfType(a, 37) ? 59 : 65);
      else if (atomCode(a) == 50) setCode(a, hasRealOfType(a, 37) ? 62 : 60);
      break;
    case 8: setCode(a, h == 0 ? 216 : h == 1 ? 214 : 213); break;
    case 10:
      if (h == 1) setCode(a, hasRealOfType(a, 1) ? 211 : 191);
      else if (h == 2) setCode(a, 212);
      else if (h == 0) setCode(a, hasRealOfType(a, 1) ? 192 : 191);
      break;
    case 15:
      if (hasRealOfType(a, 1) && h >= 1) setCode(a, 252);
      else if (countRealOfType(a, 1) == 2) setCode(a, 253);
      break;
    case 32: {
      S_AT* first = nullptr;
      for (int k = 0; a->nb && a->nb[k] && !first; k++)
        if (isReal(a->nb[k])) first = a->nb[k];
      if (first && crd4(typeOf(first))) setCode(a, 72);
      else if (a->fcharge12 == 0) setCode(a, 73);
      break;
    }
    case 37:
    case 63: {
      int nitrogens = 0;
      bool nh = false;
      S_AT* hyd = nullptr;
      for (int k = 0; a->nb[k]; k++) {
        S_AT* b = a->nb[k];
        if (!isReal(b)) continue;
        if (isH(b)) hyd = b;
        if (b->name[0] != 'n') continue;
        nitrogens++;
        for (int j = 0; b->nb[j]; j++)
          if (isReal(b->nb[j]) && isH(b->nb[j])) nh = true;
      }
      if (nitrogens == 2 && !nh && hyd) setCode(hyd, 6);
      else if (typeOf(a) == 37 && hyd) setCode(a, 125);
      break;
    }
    case 40: if (h <= 2) setCode(a, h == 0 ? 193 : h == 1 ? 194 : 224); break;
    case 43: if (h <= 2) setCode(a, h == 0 ? 195 : h == 1 ? 196 : 226); break;
    default: break;
  }
}

// Charge check of step 1: charged hydrogens or odd twelfths.
void checkCharges(S_OB* ob, const std::vector<S_AT*>& atoms) {
  bool screwed = false;
  H_built = 0;
  for (const S_AT* a : atoms) {
    if (isH(a)) {
      H_built = 1;
      if (a->fcharge12) screwed = true;
      continue;
    }
    int r = std::abs(a->fcharge12) % 12;
    if (r == 1 || r == 5 || r == 7 || r == 11) screwed = true;
  }
  if (screwed && settingOn("l_warn"))
    wrwarn(" Warning> [23] formal charges are probably screwed in a_%s.\n    Hint> set formal charge a_%s. 0\n",
           ob->name, ob->name);
}

// A typing shares the charge of a cation between nitrogens on one carbon:
// the two of an imidazolium (+1/2 each, +1/3 with an amino group on the
// carbon between them), the ring nitrogen and the amino group of an
// aminothiazolium-like ring, or the two of an amidinium, whose C=N bond it
// also makes single. Counted again, each half-charged ring nitrogen would
// be a lone-pair position and the amidinium carbon would no longer end the
// count of its ring: a five-ring could lose its types and a fused
// six-ring turn aromatic. So a typing first gives the whole charge back to
// one nitrogen (and an amidinium its double bond) and the rules share it
// again; typing twice then gives the same types. The nitrogen that takes
// it is the one with the most hydrogens, then the fewest aromatic bonds
// (not a bridgehead), as a cation is written. Guanidinium nitrogens keep
// their thirds: that rule leaves the double bond and reads them as they
// are.
bool aromaticCode(unsigned code) { return code == 4 || code == 5 || code == 6; }

int aromaticBonds(const S_AT* a) {
  int n = 0;
  for (int k = 0; a->nb && a->nb[k]; k++) n += isReal(a->nb[k]) && aromaticCode(codeAt(a, k));
  return n;
}

// Whether nitrogen n is a better holder of the whole charge than c.
bool betterCarrier(const S_AT* n, const S_AT* c) {
  if (!c) return true;
  if (hCount(n) != hCount(c)) return hCount(n) > hCount(c);
  return aromaticBonds(n) < aromaticBonds(c);
}

// A five-ring anion's charge, shared by the typing over its nitrogens
// (-1/2, -1/3, -1/4 each), goes back whole to its first nitrogen: the
// others then need their ring double bonds again in a Kekule form, and the
// ring rule shares it once more.
bool ringAnionPart(const S_AT* a) {
  return a->name[0] == 'n' && a->fcharge12 < 0 && a->fcharge12 > -12 && aromaticBonds(a) == 2;
}

void unshareRingAnions(const std::vector<S_AT*>& atoms, uint32_t m) {
  std::vector<S_AT*> seen;
  for (S_AT* a : atoms) {
    if (!(a->selMask & m) || !ringAnionPart(a) || std::find(seen.begin(), seen.end(), a) != seen.end()) continue;
    // The parts joined to a through aromatic bonds.
    std::vector<S_AT*> system{a}, parts;
    for (size_t i = 0; i < system.size(); i++) {
      S_AT* x = system[i];
      if (ringAnionPart(x)) parts.push_back(x);
      for (int k = 0; x->nb && x->nb[k]; k++)
        if (isReal(x->nb[k]) && aromaticCode(codeAt(x, k)) &&
            std::find(system.begin(), system.end(), x->nb[k]) == system.end())
          system.push_back(x->nb[k]);
    }
    int total = 0;
    for (S_AT* x : parts) total += x->fcharge12, seen.push_back(x);
    if (total % 12) continue;
    for (S_AT* x : parts) {
      x->fcharge12 = static_cast<signed char>(total < 0 ? -12 : 0);
      if (total < 0) total += 12;
    }
  }
}

void unshareCations(const std::vector<S_AT*>& atoms, uint32_t m) {
  for (S_AT* g : atoms) {
    if (!(g->selMask & m) || g->name[0] != 'c' || !g->nb) continue;
    std::vector<S_AT*> shared;
    S_AT *ringCarrier = nullptr, *singleCarrier = nullptr;
    int total = 0, multiple = 0;
    for (int k = 0; g->nb[k]; k++) {
      S_AT* n = g->nb[k];
      if (!isReal(n)) continue;
      multiple += !isSingle(codeAt(g, k));
      if (n->name[0] != 'n' || (n->fcharge12 != 6 && n->fcharge12 != 4)) continue;
      shared.push_back(n);
      total += n->fcharge12;
      if (aromaticCode(codeAt(g, k))) {
        if (betterCarrier(n, ringCarrier)) ringCarrier = n;
      } else if (isSingle(codeAt(g, k)) && betterCarrier(n, singleCarrier)) {
        singleCarrier = n;
      }
    }
    if (shared.size() < 2 || total != 12) continue;
    // An amidinium made single: three real neighbours, no multiple bond.
    S_AT* carrier = ringCarrier;
    const bool amidinium = !carrier && !multiple && nReal(g) == 3 && shared.size() == 2 && shared[0]->fcharge12 == 6;
    if (amidinium) carrier = singleCarrier;
    if (!carrier) continue;
    for (S_AT* n : shared) n->fcharge12 = n == carrier ? 12 : 0;
    if (amidinium) {
      const int kg = bondIndex(g, carrier), kn = bondIndex(carrier, g);
      if (kg >= 0) g->bondCodes = withBondNibble(g->bondCodes, kg, 2);
      if (kn >= 0) carrier->bondCodes = withBondNibble(carrier->bondCodes, kn, 2);
    }
  }
  unshareRingAnions(atoms, m);
}

// Whether a molecule has an aromatic bond of no order (code 4); most have
// none, and the Kekule pass then need not look at the object.
bool unorderedAromatic(S_ML* ml) {
  for (S_RE* re = ml->firstRes; re; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      for (int k = 0; a->nb && a->nb[k] && k < 8; k++)
        if (codeAt(a, k) == 4) return true;
  return false;
}

}  // namespace mmffring

int isOx(const S_AT* a, int bondCode) {
  using namespace mmffring;
  if (a->name[0] != 'o') return 0;
  return !isSingle(static_cast<unsigned>(bondCode)) || a->fcharge12 < -5 || nReal(a) == 1;
}

int fnMMFFcd(S_AT* a) {
  using namespace mmffring;
  int t = fnMMFFty(a, H_built);
  if (!t) {
    if (settingOn("l_warn")) wrwarn(" Warning> [20] no MMFF type found for atom %s\n", atst(a));
    return 0;
  }
  if (typeOf(a) != t) {
    int code = MMFFtoCD(t);
    if (code > 0) setCode(a, code);
  }
  return 1;
}

int setMMFFtypes(S_OB* ob, int* nHydrogens, int slot) {
  using namespace mmffring;
  if (!ob) return 0;
  const uint32_t m = slotBit(slot);
  Scratch scratch;
  scratch.build(ob);
  Scratch* outer = active;
  active = &scratch;
  checkCharges(ob, scratch.atoms);
  unshareCations(scratch.atoms, m);
  // Aromatic ring bonds without orders (a SMILES object, a file read
  // without its Kekule pass) take a Kekule form first, as the readers give
  // them, their six-rings aromatic again: the ring counts and the element
  // rules read orders.
  // The pass marks atoms in its working slot: their bit is kept.
  std::vector<uint32_t> working;
  for (S_AT* a : scratch.atoms) working.push_back(a->selMask & kWorkingMark);
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    if ((ml->selMask & m) && unorderedAromatic(ml)) aroma_plus(ob, ml, AROMA_KEKULE | AROMA_KEKULE_RINGS);
  for (size_t k = 0; k < scratch.atoms.size(); k++)
    scratch.atoms[k]->selMask = (scratch.atoms[k]->selMask & ~kWorkingMark) | working[k];
  const bool debug = lbug();
  // Rings and aromaticity, atom by atom in chain order.
  std::vector<Ring> rings;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!(ml->selMask & m)) continue;
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      if (!(re->selMask & m)) continue;
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
        int p = pretype(a);
        if ((p != 0 && (p < 10 || p > 12)) || isH(a) || isVirtual(a)) continue;
        size_t first = rings.size();
        if (!findRings(a, &rings)) continue;
        // Drop rings already listed (six-rings come twice, once each way).
        size_t keep = first;
        for (size_t r = first; r < rings.size(); r++) {
          bool dup = false;
          size_t o = 0;
          for (; o < keep && !dup; o++) dup = sameRing(rings[o], rings[r]);
          if (debug) listRing(rings[r], static_cast<int>(r + 1), dup ? static_cast<int>(o) : 0);
          if (!dup) rings[keep++] = rings[r];
        }
        rings.resize(keep);
        for (size_t r = first; r < keep; r++) rings[r].number = static_cast<int>(r + 1);
        judgeRings(&rings, first);
      }
    }
  }
  for (Ring& r : rings)
    if (r.arom && r.size == 6)
      for (int k = 0; k < 6; k++) {
        S_AT* a = r.at[k];
        if (a->name[0] == 'o' && a->fcharge12 == 12) setPretype(a, -6);
        else if (a->name[0] == 's' && a->fcharge12 == 12) setPretype(a, -15);
        else pretypeCN(a, 37, 38, 58, 69);
      }
  for (Ring& r : rings)
    if (r.arom && r.size == 5) fiveRing(r);
  for (Ring& r : rings)
    if (r.arom)
      for (int k = 0; k < r.size; k++) setBondType(4, r.at[k], r.at[(k + 1) % r.size], 0);
  // Element rules: carbons, then the other heavy atoms, then oxygens.
  int typed = 0;
  for (S_AT* a : scratch.atoms)
    if ((a->selMask & m) && a->name[0] == 'c') typed += fnMMFFcd(a);
  for (S_AT* a : scratch.atoms)
    if ((a->selMask & m) && !isVirtual(a) && !std::strchr("hco", a->name[0])) typed += fnMMFFcd(a);
  for (S_AT* a : scratch.atoms)
    if ((a->selMask & m) && a->name[0] == 'o') typed += fnMMFFcd(a);
  for (S_AT* a : scratch.atoms)
    if ((a->selMask & m) && (a->selMask & 1u) && a->code) refineCode(a);
  for (S_AT* a : scratch.atoms)
    if ((a->selMask & m) && (a->selMask & 1u) && isH(a) && fnMMFFcd(a) && nHydrogens) (*nHydrogens)++;
  active = outer;
  return typed;
}
