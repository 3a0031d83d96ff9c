// The skin build's atom phase: radii of the types, big atoms, the
// neighbour grid, the surface search, the work records of a pass, the
// neighbours and exposed directions of each surface atom, and the store of
// improper probe positions with its per-atom lists.
//
// Big atoms are those with R >= 4 everywhere: they enter the big-atom list
// and find their neighbours over the whole chain, and the grid searches
// skip them. (With R > 4 for the list but R >= 4 for the searches an atom
// of R exactly 4 would be seen as a neighbour by big atoms only.)
#include "engine/forcefield/surface/skin.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/forcefield/energy/bem.h"  // S_FLVECT
#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingReal
#include "engine/shell/interp/scratch.h"    // bfree
#include "engine/shell/interp/vkshell.h"
#include "engine/util/unitsphere.h"
#include "engine/util/vkalloc.h"

S_SKIN sk;

namespace skinatoms {

const double kBig = 4.0;        // R from which an atom is big
const double kMinEdge = 1.0;    // a smaller grid edge would ask cube for unbounded cells
const int kSearchSet = 2;       // the unit-sphere set of the surface search

// Chain position and surface index of every atom of the pass, sorted by
// the atom's address for lookup.
struct Place {
  const S_AT* a;
  int pos;
  int surf;  // -1: no surface atom
};
Place* places = nullptr;
int nplaces = 0;

// The first atom's back-link before the pass borrowed the links.
const S_AT* firstAtom = nullptr;
S_AT* firstPrev = nullptr;

inline double sq(double x) { return x * x; }
inline double dist2(const double* p, const S_AT* b) {
  return sq(p[0] - b->x) + sq(p[1] - b->y) + sq(p[2] - b->z);
}
inline bool inMask(const S_AT* a, uint32_t m) { return (a->selMask & m) == m; }
inline bool measuring() {
  return sk.mode == SK_AREA || sk.mode == SK_VOLUME || sk.mode == SK_GROB || sk.mode == SK_ENERGY;
}

int cmpPlace(const void* x, const void* y) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(static_cast<const Place*>(x)->a);
  const uintptr_t b = reinterpret_cast<uintptr_t>(static_cast<const Place*>(y)->a);
  return a < b ? -1 : a > b ? 1 : 0;
}

const Place* placeOf(const S_AT* a) {
  if (!places || !a) return nullptr;
  const uintptr_t k = reinterpret_cast<uintptr_t>(a);
  int lo = 0, hi = nplaces - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const uintptr_t m = reinterpret_cast<uintptr_t>(places[mid].a);
    if (m == k) return &places[mid];
    if (m < k) lo = mid + 1;
    else hi = mid - 1;
  }
  return nullptr;
}

// ---- the grid

// The cell index ranges around x, clipped to the grid; false when empty.
// Indices are taken as cube filled the cells. Along axis 1 the range is
// clipped before the gap is taken out, so that a point inside the gap
// still reaches the kept slab next to it.
bool cellRange(const double* x, int* lo, int* hi) {
  const S_CUBE& g = sk.grid;
  for (int k = 0; k < 3; ++k) {
    const double t = x[0] * g.axis[k][0] + x[1] * g.axis[k][1] + x[2] * g.axis[k][2];
    const long long full = k == 0 ? static_cast<long long>(g.n[0]) + g.gapLength : g.n[k];
    const double width = g.hi[k] - g.lo[k];
    double v = width > 0 ? std::floor((t - g.lo[k]) * static_cast<double>(full) / width) : 0;
    // Far outside (or not a number): kept just beyond the grid.
    if (!(v >= -2)) v = -2;
    if (v > static_cast<double>(full) + 1) v = static_cast<double>(full) + 1;
    const long long i = static_cast<long long>(v);
    long long a = i - 1 < 0 ? 0 : i - 1, b = i + 1 > full - 1 ? full - 1 : i + 1;
    if (k == 0 && g.gapLength) {
      const long long g0 = g.gapIndex, g1 = g.gapIndex + g.gapLength;  // the gap is (g0, g1]
      a = a <= g0 ? a : a <= g1 ? g0 + 1 : a - g.gapLength;
      b = b <= g0 ? b : b <= g1 ? g0 : b - g.gapLength;
    }
    if (a > b) return false;
    lo[k] = static_cast<int>(a), hi[k] = static_cast<int>(b);
  }
  return true;
}

// Calls f(atom) for the atoms of the 27 cells around x, axis 1 fastest;
// stops when f returns false (the result is then false).
template <class F>
bool forCellAtoms(const double* x, F f) {
  if (!sk.gridBuilt || !sk.grid.cells) return true;
  int lo[3], hi[3];
  if (!cellRange(x, lo, hi)) return true;
  const S_CUBE& g = sk.grid;
  for (int i3 = lo[2]; i3 <= hi[2]; ++i3)
    for (int i2 = lo[1]; i2 <= hi[1]; ++i2)
      for (int i1 = lo[0]; i1 <= hi[0]; ++i1) {
        void* const* cell = g.cells + (i1 + static_cast<long long>(g.n[0]) * (i2 + static_cast<long long>(g.n[1]) * i3)) * g.natcb;
        long long n = cubeCount(cell) & 0xffff;
        if (n > g.natcb - 1) n = g.natcb - 1;
        for (long long k = 1; k <= n; ++k)
          if (!f(static_cast<S_AT*>(cell[k]))) return false;
      }
  return true;
}

// ---- neighbours

// Appends b to sk.nbli; false when the list is full.
inline bool addNeighbour(S_AT* b) {
  if (sk.nnb >= SK_NEIGHBOURS) return false;
  sk.nbli[sk.nnb++] = b;
  return true;
}

// The neighbours of the surface search into sk.nbli. 1, 0 after [2052],
// -1 when the atom lies inside a big atom.
int searchNeighbours(S_AT* a, double R) {
  const double c[3] = {a->x, a->y, a->z};
  sk.nnb = 0;
  bool full = false;
  for (S_AT** b = a->nb; b && *b && !full; ++b)
    if (inMask(*b, sk.m2) && skType(*b)) full = !addNeighbour(*b);
  if (!full && R >= kBig) {
    if (sk.warn) wrwarn(" Warning> [222] big atom %s, water-expanded radius %f\n", atst(a), R);
    for (S_AT* b = obFirstAtom(sk.ob); b && !full; b = b->next) {
      if (b == a || !inMask(b, sk.m2) || !skType(b)) continue;
      if (dist2(c, b) < sq(R + skRadius(b))) full = !addNeighbour(b);
    }
  } else if (!full) {
    for (int k = 0; k < sk.nbig && !full; ++k) {
      S_AT* b = sk.wkli[k];
      if (b == a) continue;
      const double Rb = skRadius(b), d2 = dist2(c, b);
      if (Rb > R && d2 < sq(Rb - R)) return -1;
      if (d2 < sq(R + Rb)) full = !addNeighbour(b);
    }
    if (!full)
      full = !forCellAtoms(c, [&](S_AT* b) {
        if (b == a || !inMask(b, sk.m2) || !skType(b)) return true;
        const double d2 = dist2(c, b);
        if (d2 == 0) {
          if (sk.warn) wrwarn("skipping duplicate atom %s\n", atst(b));
          return true;
        }
        return d2 >= sq(R + skRadius(b)) || addNeighbour(b);
      });
  }
  if (full)
    return wrer("[2052]  skin> too dense protein around atom %s . Analyze generated conformations\n"
                " and make sure that soft vw is not used with the \"el\" term",
                atst(a));
  return 1;
}

// Whether some point of the expanded sphere escapes every neighbour's test
// sphere (radius 0.8 Rj); the neighbour that covered the last point is
// tried first.
bool exposed(const S_AT* a, double R, const float* u, int count) {
  if (!sk.nnb) return true;
  int last = 0;
  for (int p = 0; p < count; ++p, u += 4) {
    const double x[3] = {a->x + R * u[0], a->y + R * u[1], a->z + R * u[2]};
    bool covered = false;
    for (int k = -1; k < sk.nnb && !covered; ++k) {
      const int j = k < 0 ? last : k;
      if (k == last) continue;
      const S_AT* b = sk.nbli[j];
      if (dist2(x, b) < sh->vwty[skType(b)].skinTest) covered = true, last = j;
    }
    if (!covered) return true;
  }
  return false;
}

// The types' R and t; test the 0.8 R sphere during the search, R after.
void typeRadii(double factor) {
  if (!sh->vwty) return;
  for (int t = 1; t < sh->nvwty; ++t) {
    S_VWTY& w = sh->vwty[t];
    w.skinRadius = (sk.useElectrostatic ? w.rel : w.rvw + sk.expand) + sk.p;
    w.skinTest = sq(factor * w.skinRadius);
  }
}

// The big atoms and the grid of the pass. 1, or 0 after the message.
int bigAtomsAndGrid() {
  sk.nbig = 0;
  double rmax = 0;
  for (S_AT* a = obFirstAtom(sk.ob); a; a = a->next) {
    if (!(a->selMask & 1u)) continue;
    if (skRadius(a) >= kBig) {
      if (sk.nbig >= SK_BIG - 1) return wrer("[2051]  skin> too many big atoms");
      sk.wkli[sk.nbig++] = a;
    } else if (skBaseRadius(a) > rmax) {
      rmax = skBaseRadius(a);
    }
  }
  double edge = 2 * (rmax + sk.p);
  if (!(edge >= kMinEdge)) edge = kMinEdge;
  if (!cubeGrid(sk.ob, static_cast<float>(edge), &sk.grid)) return 0;
  sk.gridBuilt = 1;
  return 1;
}

// The place table of the chain, in chain order (sorted after the search).
int makePlaces() {
  int n = 0;
  for (S_AT* a = obFirstAtom(sk.ob); a; a = a->next) ++n;
  places = NNEW(Place, n ? n : 1);
  if (!places) return 0;
  nplaces = 0;
  for (S_AT* a = obFirstAtom(sk.ob); a; a = a->next) {
    places[nplaces] = {a, nplaces, -1};
    ++nplaces;
  }
  return 1;
}

// ---- output arrays of the pass

void freeElements() {
  free(sh->cobuun);
  free(sh->nrbuun);
  free(sh->buel);
  free(sh->buix);
  sh->cobuun = sh->nrbuun = nullptr;
  sh->buel = nullptr;
  sh->buix = nullptr;
  sh->nbuat = 0;
}

int elementArrays(int n) {
  freeElements();
  const long long e = static_cast<long long>(SK_ELEMENTS) * n;
  sh->cobuun = NNEW0(S_FLVECT, e);
  if (sh->cobuun) sh->nrbuun = NNEW0(S_FLVECT, e);
  if (sh->nrbuun) sh->buel = NNEW0(float, e);
  if (sh->buel) sh->buix = NNEW0(int, n);
  if (!sh->buix) return freeElements(), 0;
  for (int i = 0; i < n; ++i) sh->buix[i] = SK_ELEMENTS * i;
  return 1;
}

int vertexArrays(int n) {
  skFreeVertices();
  const long long cap = 450LL * n + 1000;
  const bool colours = (sk.flags & SKF_COLOR) && (sk.surface || (sk.flags & (SKF_SURFACE | SKF_CLASH)));
  sh->coskvx = reinterpret_cast<float*>(NNEW0(S_FLVECT, cap));
  if (sh->coskvx) sh->nrskvx = reinterpret_cast<float*>(NNEW0(S_FLVECT, cap));
  if (sh->nrskvx && colours) sh->krskvx = reinterpret_cast<float*>(NNEW0(S_FLVECT, cap));
  if (!sh->nrskvx || (colours && !sh->krskvx)) return skFreeVertices(), 0;
  sk.vertexCapacity = cap;
  return 1;
}

// ---- the probe-position lists

S_KOCOCE** listsEnd() { return sk.lists + static_cast<long long>(SK_BLOCK) * (sk.nSurface + 1); }

// Appends rec to owner's list. A list that reaches the next block takes
// that block's first word when the block can move up by one.
void appendProbe(S_AT* owner, S_KOCOCE** list, S_KOCOCE* rec) {
  S_KOCOCE** end = listsEnd();
  S_KOCOCE** e = list;
  while (e < end && *e) ++e;
  if (e + 1 >= end) {
    wrer("[2045]  skin> too many centers, skipping some..");
    return;
  }
  *e = rec;
  if (!e[1]) return;
  // e[1] is the header of the next block; its list starts at e + 2.
  S_AT* next = nullptr;
  for (S_AT* b = owner->next; b && !next; b = b->next)
    if (skProbeList(b) == e + 2) next = b;
  if (!next) {
    *e = nullptr;
    wrer("[2045]  skin> too many centers, skipping some..");
    return;
  }
  S_KOCOCE** t = e + 2;
  while (t < end && *t) ++t;
  if (t + 1 >= end || t[1]) {
    *e = nullptr;
    wrer("[2046]  skin> too many centers, skipping some..");
    return;
  }
  std::memmove(e + 2, e + 1, static_cast<size_t>(t - (e + 1)) * sizeof *e);
  e[1] = nullptr;
  next->prev = reinterpret_cast<S_AT*>(e + 3);
}

bool sameAtoms(const S_KOCOCE* r, const S_AT* a1, const S_AT* a2, const S_AT* a3) {
  const S_AT* x[3] = {r->a1, r->a2, r->a3};
  const S_AT* y[3] = {a1, a2, a3};
  for (int i = 0; i < 3; ++i) {
    bool inY = false, inX = false;
    for (int j = 0; j < 3; ++j) inY |= x[i] == y[j], inX |= y[i] == x[j];
    if (!inY || !inX) return false;
  }
  return true;
}

}  // namespace skinatoms

int skType(const S_AT_* a) {
  if (!a || !a->code || !sh || !sh->vwty) return 0;
  const int t = a->code->vdwType;
  return t > 0 && t < sh->nvwty ? t : 0;
}

double skBaseRadius(const S_AT_* a) {
  const int t = skType(a);
  if (!t) return 0;
  const S_VWTY& w = sh->vwty[t];
  return sk.useElectrostatic ? w.rel : w.rvw + sk.expand;
}

double skRadius(const S_AT_* a) {
  const int t = skType(a);
  return t ? sh->vwty[t].skinRadius : 0;
}

int skSurfaceSearch() {
  using namespace skinatoms;
  skFreePass();
  sk.nSurface = 0;
  firstAtom = obFirstAtom(sk.ob);
  firstPrev = firstAtom ? firstAtom->prev : nullptr;
  typeRadii(0.8);
  if (!bigAtomsAndGrid() || !makePlaces()) return skFreePass(), 0;
  unitSphereReady();
  const bool measure = measuring();
  int n = 0;
  for (S_AT* a = obFirstAtom(sk.ob); a; a = a->next) {
    a->selMask &= ~SK_SURFACE_FLAG;
    if (measure) a->area = 0;
    if (!inMask(a, sk.m1) || !skType(a) || !(skBaseRadius(a) >= 0.01)) continue;  // NaN too
    const double R = skRadius(a);
    const int found = searchNeighbours(a, R);
    if (!found) return skFreePass(), 0;
    if (found < 0) continue;
    const float* set = sh->unitSphereSet[kSearchSet];
    const float* setEnd = sh->unitSphereSet[kSearchSet + 1];
    if (!set || !setEnd || setEnd <= set)
      return skFreePass(), wrer("[2052a] can not build skin with selected atoms and waterRadius = %.1f",
                                settingReal("waterRadius", 1.4));
    if (!exposed(a, R, set, static_cast<int>((setEnd - set) / 4))) continue;
    a->selMask |= SK_SURFACE_FLAG;
    ++n;
  }
  // Surface indices in chain order, then the table sorted for lookup.
  int s = 0;
  for (int i = 0; i < nplaces; ++i)
    places[i].surf = places[i].a->selMask & SK_SURFACE_FLAG ? s++ : -1;
  std::qsort(places, static_cast<size_t>(nplaces), sizeof *places, cmpPlace);
  typeRadii(1.0);
  sk.nnb = 0;
  sk.nSurface = n;
  if (sk.info && !sk.molecule) wrou(" Info> finished surface search, n_of surface atoms = %d\n", n);
  sh->nskvx = 0;
  return 1;
}

int skWorkRecords() {
  using namespace skinatoms;
  const int n = sk.nSurface;
  // A failure frees the whole pass: what this step took and the grid.
  free(sk.lists);
  free(sk.records);
  sk.records = nullptr;
  sk.lists = NNEW0(S_KOCOCE*, static_cast<long long>(SK_BLOCK) * (n + 1));
  if (sk.lists) sk.records = NNEW0(S_KOCOCE, 3LL * (n + 1));
  if (!sk.records) return skFreePass(), 0;
  sk.nRecords = 0;
  sk.maxRecords = 3 * (n + 1);
  if ((sk.mode == SK_ENERGY && !elementArrays(n)) || (sk.mode == SK_GROB && !vertexArrays(n)))
    return skFreePass(), 0;
  S_KOCOCE** block = sk.lists;
  long long pos = 0;
  for (S_AT* a = obFirstAtom(sk.ob); a; a = a->next, ++pos) {
    const Place* pl = placeOf(a);
    if (!(a->selMask & SK_SURFACE_FLAG) || !pl || pl->surf < 0) continue;
    block[0] = reinterpret_cast<S_KOCOCE*>(static_cast<intptr_t>(pos));
    a->prev = reinterpret_cast<S_AT*>(block + 1);
    block += SK_BLOCK;
  }
  return 1;
}

void skFreePass() {
  using namespace skinatoms;
  free(sk.lists);
  free(sk.records);
  sk.lists = nullptr;
  sk.records = nullptr;
  sk.nRecords = sk.maxRecords = 0;
  free(places);
  places = nullptr;
  nplaces = 0;
  if (sk.gridBuilt && sk.grid.cells) bfree(sk.grid.cells);
  sk.grid.cells = nullptr;
  sk.gridBuilt = 0;
}

void skRelinkChain(S_OB_* ob) {
  using namespace skinatoms;
  S_AT* prev = nullptr;
  S_AT* first = obFirstAtom(ob);
  for (S_AT* a = first; a; a = a->next) {
    a->prev = prev;
    prev = a;
  }
  if (first && first == firstAtom) first->prev = firstPrev;
}

int skAtomNeighbours(S_AT_* a) {
  using namespace skinatoms;
  sk.at = a;
  sk.A[0] = a->x, sk.A[1] = a->y, sk.A[2] = a->z;
  sk.r = skBaseRadius(a);
  sk.R = skRadius(a);
  const Place* pl = placeOf(a);
  sk.surfaceIndex = pl ? pl->surf : -1;
  const double R = sk.R;
  const double* c = sk.A;
  sk.nnb = 0;
  bool full = false;
  if (R >= kBig) {
    if (sk.warn) wrwarn(" Warning> [223] big atom %s\n", atst(a));
    for (S_AT* b = obFirstAtom(sk.ob); b && !full; b = b->next) {
      if (b == a || !inMask(b, sk.m2) || !skType(b)) continue;
      if (dist2(c, b) < sq(R + skRadius(b))) full = !addNeighbour(b);
    }
  } else {
    for (int k = 0; k < sk.nbig && !full; ++k) {
      S_AT* b = sk.wkli[k];
      if (b != a && dist2(c, b) < sq(R + skRadius(b))) full = !addNeighbour(b);
    }
    if (!full)
      full = !forCellAtoms(c, [&](S_AT* b) {
        if (b == a || !skType(b) || !inMask(b, sk.m2)) return true;
        const double Rb = skRadius(b);
        return Rb >= kBig || dist2(c, b) >= sq(R + Rb) || addNeighbour(b);
      });
  }
  if (full) return skFreePass(), wrer("[2054]  skin> atoms are too dense around atom %s .", atst(a));
  // Exposed directions: ordinary skins start exposed and any neighbour may
  // bury a point; clash skins start hidden, a point inside an atom of
  // another molecule opens it, and the own molecule's atoms bury it.
  int lastBury = 0, lastOther = 0;
  for (int ring = 0; ring < BSGB_RINGS; ++ring)
    for (int j = 0; j < nvxgb[ring]; ++j) {
      S_BSGB& u = bsgb[BSGB_SLOTS * ring + j];
      const double x[3] = {c[0] + R * u.x, c[1] + R * u.y, c[2] + R * u.z};
      auto test = [&](const S_AT* b, double sign) {
        const double v[3] = {x[0] - b->x, x[1] - b->y, x[2] - b->z};
        const double d2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        const double vu = v[0] * u.x + v[1] * u.y + v[2] * u.z;
        const double h2 = d2 - vu * vu;
        const double h = h2 > 0 ? std::sqrt(h2) : 0;
        return d2 + sign * 0.2 * h < sq(skRadius(b));
      };
      int flag = sk.clash ? 0 : 1;
      if (sk.clash)
        for (int k = -1; k < sk.nnb && !flag; ++k) {
          const int i = k < 0 ? lastOther : k;
          if (i >= sk.nnb || (k >= 0 && k == lastOther)) continue;
          const S_AT* b = sk.nbli[i];
          if (skOtherMolecule(a, b) && test(b, 1.0)) flag = 1, lastOther = i;
        }
      if (flag)
        for (int k = -1; k < sk.nnb && flag; ++k) {
          const int i = k < 0 ? lastBury : k;
          if (i >= sk.nnb || (k >= 0 && k == lastBury)) continue;
          const S_AT* b = sk.nbli[i];
          if (sk.clash && skOtherMolecule(a, b)) continue;
          if (test(b, -1.0)) flag = 0, lastBury = i;
        }
      u.flag = flag;
    }
  return 1;
}

S_KOCOCE** skProbeList(const S_AT_* a) {
  if (!a || !sk.lists || !(a->selMask & SK_SURFACE_FLAG)) return nullptr;
  const uintptr_t p = reinterpret_cast<uintptr_t>(a->prev);
  const uintptr_t lo = reinterpret_cast<uintptr_t>(sk.lists + 1);
  const uintptr_t hi = reinterpret_cast<uintptr_t>(skinatoms::listsEnd());
  if (p < lo || p >= hi || (p - lo) % sizeof(S_KOCOCE*)) return nullptr;
  return reinterpret_cast<S_KOCOCE**>(a->prev);
}

long long skChainPosition(const S_AT_* a) {
  if (S_KOCOCE** list = skProbeList(a)) return static_cast<long long>(reinterpret_cast<intptr_t>(list[-1]));
  const skinatoms::Place* pl = skinatoms::placeOf(a);
  return pl ? pl->pos : -1;
}

void skStoreProbe(const double* P, S_AT_* a1, S_AT_* a2, S_AT_* a3) {
  using namespace skinatoms;
  if (!sk.records || !sk.lists) return;
  S_KOCOCE** l1 = skProbeList(a1);
  S_KOCOCE** l2 = skProbeList(a2);
  S_KOCOCE** l3 = skProbeList(a3);
  if (l1 && l2 && l3 && l1[0] && l2[0] && l3[0])
    for (S_KOCOCE** e = l1; *e; ++e) {
      const S_KOCOCE* r = *e;
      if (sameAtoms(r, a1, a2, a3) && sq(r->x - P[0]) + sq(r->y - P[1]) + sq(r->z - P[2]) < 1e-6) return;
    }
  if (sk.nRecords >= sk.maxRecords) return;
  S_KOCOCE* rec = &sk.records[sk.nRecords++];
  rec->x = P[0], rec->y = P[1], rec->z = P[2];
  rec->a1 = a1, rec->a2 = a2, rec->a3 = a3;
  if (l1) appendProbe(a1, l1, rec);
  if ((l3 = skProbeList(a3))) appendProbe(a3, l3, rec);
  if ((l2 = skProbeList(a2))) appendProbe(a2, l2, rec);
  if (sk.nRecords == 3 * sk.nSurface - 1) wrer("[2058] too many centers in a_%s.", sk.ob ? sk.ob->name : "");
}

int skGridAtoms(const double* x, S_AT_** out, int cap) {
  int n = 0;
  const bool all = skinatoms::forCellAtoms(x, [&](S_AT* b) {
    if (!skType(b)) return true;
    if (n >= cap) return false;
    out[n++] = b;
    return true;
  });
  return all ? n : -1;
}

bool skOtherMolecule(const S_AT_* a, const S_AT_* b) {
  const S_ML* ma = a && a->re ? a->re->ml : nullptr;
  const S_ML* mb = b && b->re ? b->re->ml : nullptr;
  return ma != mb;
}

bool skChainBefore(const S_AT_* a, const S_AT_* b) {
  const skinatoms::Place* pa = skinatoms::placeOf(a);
  const skinatoms::Place* pb = skinatoms::placeOf(b);
  if (pa && pb) return pa->pos < pb->pos;
  for (const S_AT* x = a ? a->next : nullptr; x; x = x->next)
    if (x == b) return true;
  return false;
}
