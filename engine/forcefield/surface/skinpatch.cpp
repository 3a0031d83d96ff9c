// The skin build's spherical patches: the convex loops and patch of an
// atom (handing each contact ring to the saddle build), the proper concave
// patches at its contour corners, and the concave patches of improper
// probe positions. Corners live in sk.corners, cleared per patch;
// triangles go to the sink through skout.
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/forcefield/surface/skin.h"
#include "engine/forcefield/surface/skindebug.h"
#include "engine/forcefield/surface/skinpatch.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"

S_SKOUT skout = {emitSkinTriangle, skColourList, skglBegin, skglVertex, skglEnd, skChainBefore, skStoreProbe};

namespace skinpatch {

const double kPi = 3.14159265358979323846;

inline void unit(double* u) {
  double l = std::sqrt(skDot(u, u));
  if (l > 0) u[0] /= l, u[1] /= l, u[2] /= l;
}


// The contact ring of the arc or circle being cut into corners.
S_SKRINGPT ring[SK_RING];

// Corners below this (or below the cursor) may hold an earlier patch's
// records; the whole store at first and after an overflow.
S_SKCORNER* dirtyEnd = sk.corners + SK_CORNERS;

void clearCorners() {
  S_SKCORNER* end = dirtyEnd;
  if (sk.cursor > end && sk.cursor <= sk.corners + SK_CORNERS) end = sk.cursor;
  std::memset(static_cast<void*>(sk.corners), 0, (char*)end - (char*)sk.corners);
  sk.cursor = sk.corners;
  sk.nloops = 0;
  dirtyEnd = sk.corners;
}

const char* atomName() { return sk.at ? sk.at->name : ""; }

bool cornersFull(int more) {
  if (sk.cursor + more <= sk.corners + SK_CORNERS) return false;
  wrer("  skin> too many corners in a patch of atom %.4s (%d)", atomName(), SK_CORNERS);
  dirtyEnd = sk.corners + SK_CORNERS;
  return true;
}

bool ringFull(int points) {
  if (points <= SK_RING) return false;
  wrer("  skin> too many points in a saddle ring of atom %.4s (%d)", atomName(), SK_RING);
  return true;
}

// Appends the corner q / rad after prev (null: a loop's first corner).
S_SKCORNER* addCorner(const double* q, double rad, S_SKCORNER* prev) {
  S_SKCORNER* c = sk.cursor++;
  c->x = q[0] / rad, c->y = q[1] / rad, c->z = q[2] / rad;
  c->prev = prev;
  c->next = nullptr;
  if (prev) prev->next = c;
  return c;
}

void closeLoop(S_SKCORNER* first, S_SKCORNER* last) {
  last->next = first;
  first->prev = last;
  sk.loops[sk.nloops++] = first;
}

void ringPoint(int k, const double* q) {
  for (int i = 0; i < 3; i++) ring[k].x[i] = sk.A[i] + q[i], ring[k].n[i] = -q[i] / sk.r;
}

bool inFirstSelection(const S_AT_* a) { return a && (a->selMask & sk.m1) != 0; }
bool surfaceAtom(const S_AT_* a) { return (a->selMask & SK_SURFACE_FLAG) != 0; }

// A full contact circle: N corners turning with the orientation (atom) or
// positively (probe). On an atom the same points make the contact ring of
// the circle's saddle. A small circle gets no extra corners: a repeat of
// corner 0 and the pole c/|c| would reach into the neighbour's cap, and
// triangles at the pole would cover buried sphere (probe centres inside
// the neighbour's expanded sphere).
int circleLoop(const S_SKARC* arc, double rad, int probe) {
  double c[3] = {arc->c[0], arc->c[1], arc->c[2]};
  double d2 = skDot(c, c);
  if (d2 < 1e-22) {
    // A circle through the centre has no direction of its own: the axis
    // skArcAxis gives, at the floor of d^2 (1e-11).
    double v[3];
    skArcAxis(arc, v);
    for (int i = 0; i < 3; i++) c[i] = std::sqrt(1e-11) * v[i];
  }
  if (d2 < 1e-11) d2 = 1e-11;
  double rho2 = rad * rad - d2;
  double rho = rho2 > 0 ? std::sqrt(rho2) : 0;
  int n = skCircleCorners(rho);
  if (cornersFull(n) || (!probe && ringFull(n + 1))) return 0;
  double u[3];
  if (std::fabs(c[0]) <= std::fabs(c[1])) {
    double s = std::sqrt(rho * rho / (c[1] * c[1] + c[2] * c[2]));
    u[0] = 0, u[1] = -c[2] * s, u[2] = c[1] * s;
  } else {
    double s = std::sqrt(rho * rho / (c[0] * c[0] + c[2] * c[2]));
    u[0] = -c[2] * s, u[1] = 0, u[2] = c[0] * s;
  }
  if (u[2] < 0) u[0] = -u[0], u[1] = -u[1], u[2] = -u[2];
  double axis[3] = {c[0], c[1], c[2]};
  unit(axis);
  double sigma = probe || arc->orient >= 0 ? 1 : -1;
  SkTurn T;
  T.set(axis, sigma * 2 * kPi / n);
  S_SKCORNER *first = nullptr, *last = nullptr;
  for (int k = 0; k < n; k++) {
    double q[3] = {c[0] + u[0], c[1] + u[1], c[2] + u[2]};
    last = addCorner(q, rad, last);
    if (!first) first = last;
    if (!probe) ringPoint(k, q);
    T.apply(u);
  }
  closeLoop(first, last);
  if (probe) return 1;
  ring[n] = ring[0];
  if (!inFirstSelection(arc->nb)) return 1;
  return buildSaddle(arc->nb, arc, ring, n, 1);
}

// One arc of a contour: its start corner and inner corners after prev;
// on an atom the contact arc ring from start to end and its saddle.
int arcCorners(const S_SKARC* a, double rad, int probe, S_SKCORNER** prev) {
  double rho;
  double theta = skArcAngle(a, probe ? 0 : 1, &rho);
  int m = skArcSegments(theta, rho, probe);
  if (cornersFull(m) || (!probe && ringFull(m + 1))) return 0;
  const double* c = a->c;
  double axis[3];
  skArcAxis(a, axis);
  double sigma = probe || a->orient >= 0 ? 1 : -1;
  *prev = addCorner(a->s, rad, *prev);
  if (!probe) ringPoint(0, a->s);
  SkTurn T;
  T.set(axis, sigma * theta / m);
  double v[3] = {a->s[0] - c[0], a->s[1] - c[1], a->s[2] - c[2]};
  for (int k = 1; k < m; k++) {
    T.apply(v);
    double q[3] = {c[0] + v[0], c[1] + v[1], c[2] + v[2]};
    *prev = addCorner(q, rad, *prev);
    if (!probe) ringPoint(k, q);
  }
  if (probe) return 1;
  ringPoint(m, a->e);
  if (!inFirstSelection(a->nb)) return 1;
  return buildSaddle(a->nb, a, ring, m, 0);
}

// The loops of the contours in sk.liaccy on a sphere of radius rad (the
// atom's, or the probe's for an improper position), from a cleared store.
int buildLoops(double rad, int probe) {
  clearCorners();
  int ncy = sk.ncy < SK_CONTOURS ? sk.ncy : SK_CONTOURS;
  for (int i = 0; i < ncy; i++) {
    S_SKARC* first = sk.liaccy[i];
    if (!first) continue;
    if (first->next == first || !first->s) {
      if (!circleLoop(first, rad, probe)) return 0;
      continue;
    }
    S_SKCORNER* head = sk.cursor;  // the first arc's start corner
    S_SKCORNER* prev = nullptr;
    const S_SKARC* a = first;
    int steps = 0;
    do {
      if (!arcCorners(a, rad, probe, &prev)) return 0;
      a = a->next;
    } while (a && a != first && ++steps < SK_ARCS);
    closeLoop(head, prev);
  }
  return 1;
}

// The corner filter of the measuring modes: every corner a boundary
// corner or used by more than one triangle.
int counted(const S_SKTRIANGLE& t, const S_SKCORNER* boundaryEnd) {
  for (int k = 0; k < 3; k++)
    if (!(t.c[k] < boundaryEnd || t.c[k]->used > 1)) return 0;
  return 1;
}

void setCorner(S_SKTRI& t, int k, const S_SKCORNER* c, const double* centre, double rho, double nsign) {
  double u[3] = {c->x, c->y, c->z};
  for (int i = 0; i < 3; i++) {
    t.u[k][i] = u[i];
    t.x[k][i] = centre[i] + rho * u[i];
    t.n[k][i] = nsign * u[i];
  }
}

int triangulate() {
  return triangulateSphericalPatch(sk.nloops, sk.loops, &sk.cursor, sk.corners + SK_CORNERS, sk.tri,
                                   SK_TRIANGLES, &sk.ntri);
}

// The starting loop of a sphere without contour: the pole of ring 0 and
// points 2 and 0 of ring 2, marked used; the patch lies outside it.
void startLoop(S_SKCORNER** start) {
  S_BSGB* g[3] = {&bsgb[0], &bsgb[2 * BSGB_SLOTS + 2], &bsgb[2 * BSGB_SLOTS]};
  S_SKCORNER* prev = nullptr;
  for (int k = 0; k < 3; k++) {
    double q[3] = {g[k]->x, g[k]->y, g[k]->z};
    prev = start[k] = addCorner(q, 1, prev);
    if (g[k]->flag > 0) g[k]->flag = -g[k]->flag;
  }
  closeLoop(start[0], start[2]);
}

// Tags of a concave triangle: the atom of the three whose direction is
// nearest the triangle (1, 2, 3).
int concaveTag(const S_SKTRIANGLE& t, const double (*dir)[3]) {
  double s[3];
  for (int i = 0; i < 3; i++) s[i] = 0;
  for (int k = 0; k < 3; k++) s[0] += t.c[k]->x, s[1] += t.c[k]->y, s[2] += t.c[k]->z;
  double ai = skDot(dir[0], s), aj = skDot(dir[1], s), ak = skDot(dir[2], s);
  if (ai <= aj) return aj < ak ? 3 : 2;
  return ai < ak ? 3 : 1;
}

// The triangles of a concave patch of the probe at P, by tag (the atoms'
// colour passes in display mode), normals outward from the probe centre,
// which is into the molecule. Corners go in the triangulation's order: the
// sink writes concave corners 2, 1, 0.
int emitConcave(const double* P, S_AT_* const* atoms, const double (*dir)[3], const S_SKCORNER* boundaryEnd) {
  for (int i = 0; i < sk.ntri; i++) sk.tri[i].tag = concaveTag(sk.tri[i], dir);
  S_SKTRI t = {};
  t.kind = SK_CONCAVE;
  t.rho = sk.p;
  for (int i = 0; i < 3; i++) t.c[i] = P[i];
  for (int tag = 1; tag <= 3; tag++)
    for (int i = 0; i < sk.ntri; i++) {
      const S_SKTRIANGLE& q = sk.tri[i];
      if (q.tag != tag) continue;
      for (int k = 0; k < 3; k++) setCorner(t, k, q.c[k], P, sk.p, 1);
      t.owner = atoms[tag - 1];
      t.counted = counted(q, boundaryEnd);
      if (!skout.triangle(t)) return 0;
    }
  return 1;
}

// Unit direction from P towards the atom a.
void towards(double* u, const double* P, const S_AT_* a) {
  u[0] = a->x - P[0], u[1] = a->y - P[1], u[2] = a->z - P[2];
  unit(u);
}

// Corners a great-circle arc from a towards b will take (as mkcoac).
int coacCorners(const double* a, const double* b) {
  double theta = std::acos(skClampUnit(skDot(a, b)));
  double sigma = skStep(sk.p);
  int g = 2 * (int)(theta / (2 * sigma)) + 2;
  return g > 1 ? g : 1;
}

// The proper concave patch of the probe at P touching i (the current
// atom), j and k: a spherical triangle of three great-circle arcs, inner
// grid points those clear of all three edges.
int properPatch(const double* P, S_AT_* j, S_AT_* k) {
  S_AT_* atoms[3] = {sk.at, j, k};
  double dir[3][3];
  for (int n = 0; n < 3; n++) towards(dir[n], P, atoms[n]);
  double w[3];
  skCross(w, dir[1], dir[2]);
  if (skDot(dir[0], w) > 0) {
    std::swap(atoms[1], atoms[2]);
    for (int n = 0; n < 3; n++) std::swap(dir[1][n], dir[2][n]);
  }
  clearCorners();
  if (cornersFull(coacCorners(dir[0], dir[1]) + coacCorners(dir[1], dir[2]) + coacCorners(dir[2], dir[0])))
    return 0;
  double N[3][3];
  for (int e = 0; e < 3; e++) mkcoac(N[e], &sk.cursor, dir[e], dir[(e + 1) % 3], dir[(e + 2) % 3]);
  S_SKCORNER* last = sk.cursor - 1;
  for (S_SKCORNER* c = sk.corners; c < last; c++) c->next = c + 1, c[1].prev = c;
  closeLoop(sk.corners, last);
  for (int r = 0; r < BSGB_RINGS; r++)
    for (int s = 0; s < nvxgb[r]; s++) {
      S_BSGB& g = bsgb[BSGB_SLOTS * r + s];
      double q[3] = {g.x, g.y, g.z};
      g.flag = skDot(q, N[0]) >= 0.15 && skDot(q, N[1]) >= 0.15 && skDot(q, N[2]) >= 0.15 ? 1 : 0;
    }
  const S_SKCORNER* boundaryEnd = sk.cursor;
  if (!triangulate()) return 0;
  return emitConcave(P, atoms, dir, boundaryEnd);
}

// The usable grid points of an improper patch drawn into list 5, then a
// redraw and a question.
void debugDots(const double* P) {
  skdlOpen();
  skdlColor(3);
  skdlBegin(0);
  for (int r = 0; r < BSGB_RINGS; r++)
    for (int s = 0; s < nvxgb[r]; s++) {
      const S_BSGB& g = bsgb[BSGB_SLOTS * r + s];
      if (g.flag <= 0) continue;
      wrer("[2062] Point!!!");
      skdlVertex(P[0] + sk.p * g.x, P[1] + sk.p * g.y, P[2] + sk.p * g.z);
    }
  skdlEnd();
  skdlClose();
  vkRedraw(1);
  vkConfirm(1, "Dots. Proceed?");
}

}  // namespace skinpatch

double skStep(double rho) {
  double s = 0.5 / rho;
  return s < skinpatch::kPi / 3 ? s : skinpatch::kPi / 3;
}

int skCircleCorners(double rho) {
  double len = 2 * skinpatch::kPi * rho;
  if (len < 3.0) return 6;
  return 2 * (int)std::floor(len + 0.9);
}

int skArcSegments(double theta, double rho, int probe) {
  double step = skStep(rho);
  if (probe) return 2 * (int)std::floor(theta / (2 * step)) + 2;
  return (int)std::floor(theta / step) + 1;
}

double skArcAngle(const S_SKARC* a, int orient, double* rho) {
  double rr;
  double f = fusnvx(&rr, a->c, a->s, a->e);
  if (orient && a->orient < 0) f = -f;
  double theta = 2 * std::asin(skClampUnit(f));
  if (theta < 0) theta += 2 * skinpatch::kPi;
  *rho = std::sqrt(rr);
  return theta;
}

void skArcAxis(const S_SKARC* a, double* axis) {
  double l2 = skDot(a->c, a->c);
  if (l2 >= 1e-22) {
    double l = std::sqrt(l2);
    for (int i = 0; i < 3; i++) axis[i] = a->c[i] / l;
    return;
  }
  axis[0] = axis[1] = 0, axis[2] = 1;
  if (a->s && a->e) {
    skCross(axis, a->s, a->e);
  } else if (a->nb) {
    // A full circle through the centre of an atom: towards the neighbour.
    axis[0] = a->nb->x - sk.A[0], axis[1] = a->nb->y - sk.A[1], axis[2] = a->nb->z - sk.A[2];
  }
  skinpatch::unit(axis);
  if (skDot(axis, axis) == 0) axis[2] = 1;
}

int skProbeProper(const double* P, const double* ai, const double* aj, const double* ak, double p) {
  double e1[3], e2[3], v[3], n[3];
  for (int i = 0; i < 3; i++) e1[i] = aj[i] - ai[i], e2[i] = ak[i] - ai[i], v[i] = P[i] - ai[i];
  skCross(n, e1, e2);
  double nn = skDot(n, n);
  if (nn <= 1e-12 * skDot(e1, e1) * skDot(e2, e2)) return 1;
  double hn = skDot(v, n);
  double h2 = hn * hn / nn;
  double p2 = p * p;
  if (h2 >= p2) return 1;
  double foot[3];
  for (int i = 0; i < 3; i++) foot[i] = v[i] - hn / nn * n[i];
  return triangPointSqdist(foot, e1, e2) >= p2 - h2 ? 1 : 0;
}

int buildConvexLoops() { return skinpatch::buildLoops(sk.r, 0); }

int triangulateConvexPatch() {
  S_SKCORNER* start[3] = {nullptr, nullptr, nullptr};
  if (sk.ncy == 0) {
    skinpatch::clearCorners();
    skinpatch::startLoop(start);
  }
  const S_SKCORNER* boundaryEnd = sk.cursor;
  if (!skinpatch::triangulate()) return 0;
  if (start[0]) {
    if (sk.ntri >= SK_TRIANGLES) {
      wrer("  skin> too many triangles in one patch (%d)", SK_TRIANGLES);
      return 0;
    }
    S_SKTRIANGLE& t = sk.tri[sk.ntri++];
    t.c[0] = start[0], t.c[1] = start[1], t.c[2] = start[2];
  }
  S_SKTRI t = {};
  t.kind = SK_CONVEX;
  t.rho = sk.r;
  t.owner = sk.at;
  for (int i = 0; i < 3; i++) t.c[i] = sk.A[i];
  for (int i = 0; i < sk.ntri; i++) {
    const S_SKTRIANGLE& q = sk.tri[i];
    for (int k = 0; k < 3; k++) skinpatch::setCorner(t, k, q.c[k], sk.A, sk.r, -1);
    t.counted = skinpatch::counted(q, boundaryEnd);
    if (!skout.triangle(t)) return 0;
  }
  return 1;
}

int buildConcavePatches() {
  if (sk.p <= 0) return 1;
  double f = sk.R / sk.r;
  int ncy = sk.ncy < SK_CONTOURS ? sk.ncy : SK_CONTOURS;
  for (int c = 0; c < ncy; c++) {
    S_SKARC* first = sk.liaccy[c];
    if (!first || first->next == first || !first->s) continue;
    S_SKARC* a = first;
    int steps = 0;
    do {
      S_SKARC* b = a->next;
      S_AT_* j = a->nb;
      S_AT_* k = b ? b->nb : nullptr;
      if (j && k && j != k && skinpatch::inFirstSelection(j) && skinpatch::inFirstSelection(k) &&
          skinpatch::surfaceAtom(j) && skinpatch::surfaceAtom(k)) {
        double P[3], aj[3] = {j->x, j->y, j->z}, ak[3] = {k->x, k->y, k->z};
        for (int i = 0; i < 3; i++) P[i] = sk.A[i] + f * a->e[i];
        if (!skProbeProper(P, sk.A, aj, ak, sk.p))
          skout.store(P, sk.at, k, j);
        else if (!skout.before(j, sk.at) && !skout.before(k, sk.at) && !skinpatch::properPatch(P, j, k))
          return 0;
      }
      a = b;
    } while (a && a != first && ++steps < SK_ARCS);
  }
  return 1;
}

int triangulateImproperPatch(const S_KOCOCE* record) {
  if (sk.ncy <= 0) return 1;
  double P[3] = {record->x, record->y, record->z};
  if (!skinpatch::buildLoops(sk.p, 1)) return 0;
  if (sk.bug && sh->graphicsActive) skinpatch::debugDots(P);
  const S_SKCORNER* boundaryEnd = sk.cursor;
  if (!skinpatch::triangulate()) return 0;
  S_AT_* atoms[3] = {record->a1, record->a2, record->a3};
  double dir[3][3];
  for (int n = 0; n < 3; n++) skinpatch::towards(dir[n], P, atoms[n]);
  return skinpatch::emitConcave(P, atoms, dir, boundaryEnd);
}
