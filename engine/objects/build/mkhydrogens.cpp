// Hydrogens of molecular objects (see mkhydrogens.h). The count follows a
// valence rule over the atom's real present neighbours; the positions
// follow the direction those neighbours leave free, at fixed bond lengths
// and tetrahedral or trigonal angles.
#include "engine/objects/build/mkhydrogens.h"

#include <cmath>
#include <initializer_list>
#include <cstring>

#include "engine/objects/build/bondlists.h"  // freeBond
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/insertatoms.h"
#include "engine/objects/model/objdelete.h"  // atomsChanged
#include "engine/objects/model/objgeom.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/stackfix.h"
#include "engine/objects/build/topology.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/vocabulary.h"  // cm_cartesian
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"

void treeFromPositions(S_OB* ob) {
  for (S_AT* x = obFirstAtom(ob); x; x = x->next) {
    S_VK* v = x->vk;
    S_AT* b1 = v ? v->parent : nullptr;
    S_AT* b2 = b1 && b1->vk ? b1->vk->parent : nullptr;
    S_AT* b3 = b2 && b2->vk ? b2->vk->parent : nullptr;
    if (b3) cotoad(b3, b2, b1, x, &v->bond, &v->angle, &v->torsion);
  }
  for (S_AT* x = obFirstAtom(ob); x; x = x->next)
    if (x->vk && x->vk->tKind == 0 && x->vk->phaseBase && x->vk->phaseBase != x && x->vk->phaseBase->vk)
      x->vk->torsion -= x->vk->phaseBase->vk->torsion;
}

namespace mkhydrogens {

// Bit 15 of the atom flags: the parity that alternates perpendicular
// directions along chains of near-linear atoms.
const uint32_t kParity = 1u << 15;

struct HVec {
  double x = 0, y = 0, z = 0;
};
HVec operator+(HVec a, HVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
HVec operator-(HVec a, HVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
HVec operator*(double k, HVec a) { return {k * a.x, k * a.y, k * a.z}; }
double dot(HVec a, HVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
HVec cross(HVec a, HVec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
HVec pos(const S_AT* a) { return {a->x, a->y, a->z}; }
void put(S_AT* a, HVec v) { a->x = v.x, a->y = v.y, a->z = v.z; }
// v scaled to length len; a zero vector stays zero.
HVec scaled(HVec v, double len) {
  double l = std::sqrt(dot(v, v));
  return l > 0 ? (len / l) * v : v;
}
HVec unit(HVec v) { return scaled(v, 1); }
// A vector perpendicular to d: along (-z, 0, x) or (0, -z, y).
HVec perpAxis(HVec d) { return std::fabs(d.x) > std::fabs(d.y) ? HVec{-d.z, 0, d.x} : HVec{0, -d.z, d.y}; }
// Another vector perpendicular to w.
HVec perpMix(HVec w) { return {w.z * w.z - w.x * w.y, w.x * w.x + w.y * w.z, -w.y * w.y - w.x * w.z}; }

bool real0(const S_AT* a) { return a && !isVirtual(a) && (a->selMask & 1u); }

char residueCode(const S_AT* a) { return a->re && a->re->rety ? a->re->rety->code : 0; }
bool isNamed(const S_AT* a, const char* name, char code) {
  return !std::strcmp(a->name, name) && residueCode(a) == code;
}

// Base valence by the name; 0 for atoms that get no hydrogens.
int baseValence(const S_AT* a) {
  const char* n = a->name;
  switch (n[0]) {
    case 'B': return n[1] == 'r' ? 1 : 0;
    case 'C': return n[1] == 'l' ? 1 : 0;
    case 'f':
    case 'i': return 1;
    case 'o':
    case 's': return 2;
    case 'n': return 3;
    case 'c': return isNamed(a, "cz", 'R') ? 3 : 4;
    case 'S': return n[1] == 'i' ? 4 : 0;
    case 'p': return 5;
    default: return 0;
  }
}

// Weight of a bond code in the valence count; *uncertain set for codes
// without a defined order.
double bondWeight(unsigned code, bool* uncertain) {
  switch (code) {
    case 1:
    case 5: return 1;
    case 2:
    case 6: return 2;
    case 3: return 3;
    case 4: return 1.4;
    case 9: return 4;
    default: *uncertain = true; return 1;
  }
}

// The automatic count: valence minus the bonds, -1 for atoms that get none.
int autoCount(const S_AT* a, bool* uncertain) {
  const int base = baseValence(a);
  if (!base) return 0;
  double g = a->name[0] == 'c' ? base - std::abs(a->fcharge12) / 12.0 : base + a->fcharge12 / 12.0;
  int neighbours = 0;
  for (int k = 0; a->nb && a->nb[k]; k++) {
    if (!real0(a->nb[k])) continue;
    if (++neighbours > 3) return 0;
    g -= bondWeight(bondNibble(a->bondCodes, k), uncertain);
  }
  if (a->name[0] == 'p' && g >= 2) g -= 2;
  int n = static_cast<int>(std::floor(g + 0.333333));
  // The lysine amine is built charged, but only while it has no hydrogens:
  // a second build must not give it three more.
  if (isNamed(a, "nz", 'K') && neighbours <= 1) n = 3;
  return n;
}

int mmffType(const S_AT* a) { return a->code ? a->code->mmffType : 0; }

// The first max hydrogens bonded to a into out; the number taken.
int hydrogensOf(S_AT* a, S_AT** out, int max) {
  int n = 0, all = 0;
  for (int k = 0; a->nb && a->nb[k]; k++) {
    if (a->nb[k]->name[0] != 'h') continue;
    if (n < max) out[n++] = a->nb[k];
    all++;
  }
  if (all > max && settingOn("l_warn"))
    wrwarn(" Warning> only %d of the %d hydrogens of %s are recalculated\n", max, all, atst(a));
  return n;
}

// Where e hydrogens of atom a go; false when none is built (the planar
// atom with an uncertain count of 1).
bool positions(S_AT* a, int e, bool recalc, bool automatic, bool uncertain, HVec* h) {
  const bool warn = settingOn("l_warn");
  const HVec at = pos(a);
  HVec s, d[3];
  int f = 0;
  bool parity = false;
  for (int k = 0; a->nb && a->nb[k]; k++) {
    S_AT* b = a->nb[k];
    if (!real0(b) || (recalc && b->name[0] == 'h')) continue;
    HVec u = pos(b) - at;
    if (dot(u, u) == 0) continue;
    u = unit(u);
    if (f < 3) d[f] = u;
    s = s + u;
    f++;
    if (b->stereo & kParity) parity = true;
  }
  if (!parity) a->stereo |= kParity;
  if (f == 3 && std::fabs(dot(d[0], cross(d[1], d[2]))) < 0.001) {
    HVec n = cross(d[0], d[1]);
    if (dot(n, n) < 0.001) n = cross(d[0], d[2]);
    if (dot(n, n) < 0.001) n = perpAxis(d[0]);
    s = unit(n);
  }
  if (f == 0) s = {1, 0, 0};
  const double len = a->name[0] == 'c' ? 1.09 : a->name[0] == 's' ? 1.34 : 1.0;
  if (dot(s, s) <= 0.09) {
    if (uncertain) {
      if (automatic && e == 1) {
        if (warn)
          wrwarn(" Warning> [78] planar configuration in atom %s , 1 hydrogen WAS NOT built (use explicit number, "
                 "if necessary)\n",
                 atst(a));
        return false;
      }
      wrer("[875] adding %d hydrogens: planar configuration in atom %s", e, a->name);
    }
    if (dot(s, s) <= 1e-4) {
      double s2 = dot(s, s);
      s = unit(perpAxis(d[0]));
      if (parity) s = -1.0 * s;
      if (warn) wrwarn(" Warning> near-linear configuration %f %s\n", s2, atst(a));
    } else {
      s = cross(d[0], d[1]);
    }
  }
  const double o = len / std::sqrt(dot(s, s));
  // A unit perpendicular of w, or the x axis with its warning.
  auto perpUnit = [&](HVec w, const char* tag) {
    HVec n = perpMix(w);
    if (dot(n, n) <= 1e-4) {
      if (warn) wrwarn(" Warning> near-linear configuration %s=%f %s\n", tag, dot(n, n), atst(a));
      return HVec{1, n.y, n.z};
    }
    return unit(n);
  };
  if (e == 1) {
    if (f == 1 && a->name[0] != 'c') {
      double k = 0.5, p = 0.866;
      if (a->name[0] == 's') k = 0.1045, p = 0.9945;
      else if (a->name[0] == 'o') k = 0.3333, p = 0.9428;
      h[0] = at - (k * o) * s - scaled(perpAxis(s), p * len);
    } else {
      h[0] = at - o * s - HVec{0.001, 0.001, 0.001};
    }
  } else if (e == 2 && f == 2) {
    HVec n = cross(d[0], d[1]);
    if (dot(n, n) <= 1e-5) {
      if (warn) wrwarn(" Warning> near-linear configuration %f %s\n", dot(n, n), atst(a));
      n = {1, n.y, n.z};
      n = (0.8165 * len) * n;
    } else {
      n = scaled(n, 0.8165 * len);
    }
    h[0] = at - (0.57735 * o) * s - n;
    h[1] = at - (0.57735 * o) * s + n;
  } else if (e == 2 && f == 1) {
    HVec n = (0.866 * len) * perpUnit(s, "rn");
    h[0] = at - (0.5 * o) * s - n;
    h[1] = at - (0.5 * o) * s + n;
  } else {
    HVec m1 = (0.9428 * len) * perpUnit(s, "rn");
    HVec c = cross(m1, s);
    HVec m2;
    if (dot(c, c) <= 1e-4) {
      if (warn) wrwarn(" Warning> near-linear configuration r1=%f %s\n", dot(c, c), atst(a));
      m2 = (0.9428 * len) * HVec{1, c.y, c.z};
    } else {
      m2 = scaled(c, 0.9428 * len);
    }
    for (int i = 0; i < e; i++) {
      const double phi = 2 * M_PI * i / e;
      h[i] = at - (o / 3) * s - std::sin(phi) * m1 - std::cos(phi) * m2;
    }
  }
  return true;
}

// Ties the new hydrogens h[0..e-1] of a into the tree; s is the atom that
// followed a before the insertion.
void intoTree(S_AT* a, S_AT* s, S_AT** h, int e) {
  S_AT* master = h[0];
  if (s && s->vk && s->vk->phaseBase && s->vk->phaseBase->vk && s->vk->phaseBase->vk->parent == a)
    master = s->vk->phaseBase;
  if (settingOn("l_bug")) wrou(" ad=%s \tfor %s%s\n", master->name, h[0]->name, e == 1 ? "" : "...");
  S_AT* b1 = a->vk->parent;
  S_AT* b2 = b1 && b1->vk ? b1->vk->parent : nullptr;
  for (int i = 0; i < e; i++) {
    S_VK* v = h[i]->vk;
    if (b2) cotoad(b2, b1, a, h[i], &v->bond, &v->angle, &v->torsion);
    v->phaseBase = master;
    v->bNum = static_cast<uint16_t>(fnBondType(a, h[i], 1));
    v->aNum = 1;
    v->tNum = 0;
  }
  for (int i = 0; i < e; i++) {
    S_VK* v = h[i]->vk;
    if (h[i] == master) {
      v->tName[0] = 't';
      v->tKind = static_cast<signed char>(e);
      if (!a->vk->c2) {
        v->tMask = 1;
        if (e == 3) v->tNum = 9;
        else if (e == 1 && a->name[0] == 'o') v->tNum = 16, v->torsion = VK_PI;
      }
    } else {
      v->torsion -= master->vk->torsion;
    }
  }
}

// The last atom of the residue whose name begins with the two letters.
S_AT* lastNamed(S_RE* re, char c0, char c1) {
  S_AT* found = nullptr;
  for (S_AT* x = residueAtoms(re); x && x->re == re; x = x->next)
    if (x->name[0] == c0 && x->name[1] == c1) found = x;
  return found;
}
S_AT* named(S_RE* re, const char* name) {
  for (S_AT* x = residueAtoms(re); x && x->re == re; x = x->next)
    if (!std::strcmp(x->name, name)) return x;
  return nullptr;
}
void putNamed(S_RE* re, const char* name, HVec p) {
  if (S_AT* x = named(re, name)) put(x, p);
}

// The amide hydrogens of Asn and Gln and the guanidinium hydrogens of Arg
// in the plane of their group.
void planarGroup(S_RE* re) {
  const char code = re->rety ? re->rety->code : 0;
  if (code == 'N' || code == 'Q') {
    const char g = code == 'N' ? 'g' : 'd', x = code == 'N' ? 'd' : 'e';
    S_AT* c = lastNamed(re, 'c', g);
    S_AT* o = lastNamed(re, 'o', x);
    S_AT* n = lastNamed(re, 'n', x);
    if (!c || !o || !n) return;
    HVec v = unit((pos(o) - pos(c)) + (pos(n) - pos(c)));
    HVec u = unit(pos(n) - pos(c));
    putNamed(re, code == 'N' ? "hd22" : "he22", pos(n) + v);
    putNamed(re, code == 'N' ? "hd21" : "he21", pos(n) - v + u);
  } else if (code == 'R') {
    S_AT *cz = nullptr, *nh1 = nullptr, *nh2 = nullptr;
    for (S_AT* x = residueAtoms(re); x && x->re == re; x = x->next) {
      if (x->name[0] == 'c' && x->name[1] == 'z' && !cz) cz = x;
      if (x->name[0] == 'n' && x->name[1] == 'h' && x->name[2] == '1' && !nh1) nh1 = x;
      if (x->name[0] == 'n' && x->name[1] == 'h' && x->name[2] == '2' && !nh2) nh2 = x;
    }
    if (!cz || !nh1 || !nh2) return;
    HVec v = unit((pos(nh1) - pos(cz)) + (pos(nh2) - pos(cz)));
    putNamed(re, "hh12", pos(nh1) + v);
    putNamed(re, "hh21", pos(nh2) + v);
    putNamed(re, "hh11", pos(nh1) - v + unit(pos(nh1) - pos(cz)));
    putNamed(re, "hh22", pos(nh2) - v + unit(pos(nh2) - pos(cz)));
  }
}


void shiftMasks(S_OB* ob, bool up) {
  for (S_AT* x = obFirstAtom(ob); x; x = x->next) {
    if (up) x->selMask |= 1u;
    S_VK* v = x->vk;
    if (!v) continue;
    for (uint32_t* m : {&v->tMask, &v->aMask, &v->bMask}) *m = up ? (*m << 1) | 1u : *m >> 1;
  }
}

// The tree of an internal-coordinate object rebuilt after its atoms
// changed, the previous current object made current again.
int rebuildTree(S_OB* ob, bool recalc) {
  if (recalc) treeFromPositions(ob);
  S_OB* previous = sh->cuob;
  sh->cuob = ob;
  freeBond(ob);
  shiftMasks(ob, true);
  int ok = vkzzob(ob, ZZ_BONDS_CHANGED);
  shiftMasks(ob, false);
  if (ok) ok = vkge();
  if (ok) vkcoat();
  if (previous && previous != ob) {
    sh->cuob = previous;
    if (previous->type == 0) vkge();
  }
  return ok;
}

}  // namespace mkhydrogens

int mkHydrogen(S_AT* a, int number, int mode) {
  using namespace mkhydrogens;
  if (!a || isVirtual(a)) return 0;
  const bool recalc = mode < 0;
  S_AT* old[kMaxRecalculatedHydrogens];
  bool uncertain = false;
  int e;
  if (recalc) {
    e = hydrogensOf(a, old, kMaxRecalculatedHydrogens);
  } else {
    e = number >= 0 ? number : autoCount(a, &uncertain);
    if (mmffType(a) == 57) e--;
  }
  if (e <= 0) return 0;
  HVec h[64];
  if (e > 64) e = 64;  // more than any atom can carry
  if (!positions(a, e, recalc, number < 0, uncertain, h)) return 0;
  if (recalc) {
    for (int i = 0; i < e; i++) put(old[i], h[i]);
    return e;
  }
  S_AT* after = a->next;
  if (!insertAtoms(e, a, "h")) return 0;
  S_AT* built[64];
  S_AT* x = a->next;
  for (int i = 0; i < e; i++, x = x->next) {
    built[i] = x;
    put(x, h[i]);
  }
  const S_OB* ob = a->re->ml ? a->re->ml->ob : nullptr;
  if (ob && ob->type == 0 && a->vk) {
    intoTree(a, after, built, e);
  } else {
    for (int i = 0; i < e; i++) mkDtBond(a, built[i], 1, nullptr, 0);
  }
  if (ob && ob->storedStack) addAtomsStack(built[0], e, 1);
  return e;
}

int mkHydrogens(S_OB* ob, int slot, int* counter, int number, int mode) {
  using namespace mkhydrogens;
  if (!ob) return 1;
  const uint32_t bit = slotBit(slot);
  for (S_AT* x = obFirstAtom(ob); x; x = x->next) x->stereo &= ~kParity;
  int built = 0;
  // The hydrogens inserted behind an atom are not visited themselves.
  for (S_AT* x = obFirstAtom(ob); x;) {
    S_AT* next = x->next;
    if (x->selMask & bit) built += mkHydrogen(x, number, mode);
    x = next;
  }
  if (ob->type != 0) {
    S_RE* last = nullptr;
    for (S_AT* x = obFirstAtom(ob); x; x = x->next)
      if ((x->selMask & bit) && x->re != last) planarGroup(last = x->re);
  } else if (built || mode < 0) {
    if (!rebuildTree(ob, mode < 0)) return 0;
  }
  if (counter) *counter += built;
  atomsChanged(obFirstAtom(ob), nullptr, 0);
  return 1;
}

namespace mkhydrogens {

int command(bool recalc) {
  if (vknoob()) return 0;
  const int selected = gecmsl(-1);
  const int number = gecmii(-1);
  if (gecmop(cm_cartesian)) recalc = true;
  const int mode = recalc ? -1 : 0;
  int count = 0;
  if (selected > 0) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if ((ob->selMask & slotBit(selected)) && !mkHydrogens(ob, selected, &count, number, mode)) return 0;
  } else if (!mkHydrogens(sh->cuob, 0, &count, number, mode)) {
    return 0;
  }
  if (count && sh->graphicsActive) {
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
  if (settingOn("l_info")) {
    if (recalc) wrou(" Info> coordinates for %d hydrogens were recalculated\n", count);
    else wrou(" Info> %d hydrogen%s added\n", count, count == 1 ? " was" : "s were");
  }
  return 1;
}

}  // namespace mkhydrogens

int vkMkHydrogen() { return mkhydrogens::command(false); }
int vkSetHydrogen() { return mkhydrogens::command(true); }
