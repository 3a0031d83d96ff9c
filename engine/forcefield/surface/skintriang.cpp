// The advancing-front triangulation of a spherical patch: the boundary
// loops are eaten from their edges inwards, each edge closed against a
// neighbouring corner or against a flagged grid point near its midpoint;
// loops that stall are bridged, the acceptance threshold is lowered, and
// last three-corner loops are closed. The corner and triangle stores are
// the caller's, of given sizes: a patch that would pass them is reported
// and the call stops.
#include <cmath>

#include "engine/forcefield/surface/skindebug.h"
#include "engine/forcefield/surface/skingeom.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

namespace skintriang {

const double kPi = 3.14159265358979323846;

// The state of one call: stores, counts, threshold, debugging flag.
struct Run {
  S_SKCORNER** cursor;
  S_SKCORNER* boundaryEnd;  // corners below are boundary corners
  S_SKCORNER* cornerEnd;    // end of the corner store
  S_SKTRIANGLE* tri;
  int n;
  int maxTri;
  double t;
  int debug;  // the view is wanted: l_bug on and not declined
  int full;   // a store would have overflowed: the call stops
};

// Room for tris more triangles and corners more corners; otherwise the
// overflow is reported once and the run marked full.
bool room(Run& r, int tris, int corners) {
  if (r.full) return false;
  if (r.n + tris <= r.maxTri && *r.cursor + corners <= r.cornerEnd) return true;
  r.full = 1;
  if (r.n + tris > r.maxTri)
    wrer("  skin> too many triangles in one patch (%d)", r.maxTri);
  else
    wrer("  skin> too many corners in one patch (%d)", (int)(r.cornerEnd - r.boundaryEnd));
  return false;
}

// The best candidate apex of an edge so far: its score and the squared
// cosines at the edge's end (A) and start (B).
struct Best {
  double s = -1, A = -1, B = -1;
  int kind = 0;  // 0 none, 1 grid point, 2 next corner c, 3 previous corner z
  S_BSGB* grid = nullptr;
};

// Midpoint and normal of the front edge (a, b).
struct Edge {
  const S_SKCORNER* a;
  const S_SKCORNER* b;
  double m[3], n[3];
};


void edgeOf(Edge& e, const S_SKCORNER* a, const S_SKCORNER* b) {
  e.a = a, e.b = b;
  e.m[0] = (a->x + b->x) / 2, e.m[1] = (a->y + b->y) / 2, e.m[2] = (a->z + b->z) / 2;
  e.n[0] = a->y * b->z - a->z * b->y;
  e.n[1] = a->z * b->x - a->x * b->z;
  e.n[2] = a->x * b->y - a->y * b->x;
}

// fusc(q, a, b): the score, A at b, B at a.
double score(const Edge& e, const double* q, double* A, double* B) {
  double a[3] = {e.a->x, e.a->y, e.a->z}, b[3] = {e.b->x, e.b->y, e.b->z};
  return fusc(A, B, q, a, b);
}

// The replacement rule of the candidate search.
inline bool better(double s, double A, double B, const Best& b) {
  return (s > b.s && (A > b.A || B > b.B)) || (s <= b.s && A > b.A && B > b.B);
}

void tryGrid(const Edge& e, S_BSGB* q, Best& best) {
  double p[3] = {q->x, q->y, q->z};
  if (q->flag <= 0 || skDot(e.n, p) >= 0) return;
  double A, B, s = score(e, p, &A, &B);
  if (!better(s, A, B, best)) return;
  best.s = s, best.A = A, best.B = B, best.kind = 1, best.grid = q;
}

// The even points of ring k.
void tryRing(const Edge& e, int k, Best& best) {
  for (int j = 0; j < nvxgb[k]; j += 2) tryGrid(e, &bsgb[BSGB_SLOTS * k + j], best);
}

// The grid points near the edge midpoint: a pole and its neighbour ring,
// or three even points of three even rings.
void gridCandidates(const Edge& e, Best& best) {
  const double* m = e.m;
  double ml = std::sqrt(skDot(m, m));
  double th = ml > 0 ? std::acos(skClampUnit(m[2] / ml)) : 0;
  double rxy = std::sqrt(m[0] * m[0] + m[1] * m[1]);
  double ph = rxy > 0 ? std::acos(skClampUnit(m[1] / rxy)) : 0;
  if (m[0] <= 0) ph = 2 * kPi - ph;
  ph /= 2 * kPi;
  int k2 = 2 * (int)std::rint(th / (2 * kPi) * 18);
  if (k2 <= 0) {
    tryGrid(e, &bsgb[0], best);
    tryRing(e, 2, best);
    return;
  }
  if (k2 >= BSGB_RINGS - 1) {
    tryGrid(e, &bsgb[BSGB_SLOTS * (BSGB_RINGS - 1)], best);
    tryRing(e, BSGB_RINGS - 3, best);
    return;
  }
  for (int k = k2 - 2; k <= k2 + 2; k += 2) {
    int nk = nvxgb[k];
    if (nk == 1) {
      tryGrid(e, &bsgb[BSGB_SLOTS * k], best);
      continue;
    }
    int jc = 2 * (int)std::rint(nk * ph / 2);
    for (int d = -2; d <= 2; d += 2) {
      int j = ((jc + d) % nk + nk) % nk;
      tryGrid(e, &bsgb[BSGB_SLOTS * k + j], best);
    }
  }
}

// A neighbouring corner as apex: on the patch side of the edge, not
// behind its midpoint, and scoring above 0.8 t.
void tryCorner(const Edge& e, const S_SKCORNER* p, int kind, double t, Best& best) {
  double q[3] = {p->x, p->y, p->z};
  if (skDot(e.n, q) >= 0 || skDot(e.m, q) < 0) return;
  double A, B, s = score(e, q, &A, &B);
  if (!better(s, A, B, best) || !(s > 0.8 * t)) return;
  best.s = s, best.A = A, best.B = B, best.kind = kind, best.grid = nullptr;
}

void addTriangle(Run& r, S_SKCORNER* p, S_SKCORNER* q, S_SKCORNER* u) {
  S_SKTRIANGLE& x = r.tri[r.n++];
  x.c[0] = p, x.c[1] = q, x.c[2] = u;
}

void raise(S_SKCORNER* p, S_SKCORNER* q, S_SKCORNER* u) { p->used++, q->used++, u->used++; }

void madeTriangle(Run& r) { r.t = 2 * r.t < 0.3 ? 2 * r.t : 0.3; }

// Whether the edge's outward-facing corner d beats the chosen corner.
bool earFirst(const Edge& e, const S_SKCORNER* d, const Best& best) {
  double q[3] = {d->x, d->y, d->z};
  if (skDot(e.n, q) >= 0) return false;
  double A, B;
  score(e, q, &A, &B);
  return A > best.A && B > best.B;
}

// The debugging view after an edge: the corner the walk goes on from, the
// candidate grid and the triangles so far, scaled by the probe radius.
void debugView(Run& r, const S_SKCORNER* at) {
  if (!r.debug) return;
  double p = sh->sfProbe;
  skdlOpen();
  skdlColor(3);
  skdlBegin(0);
  if (at) skdlVertex(p * at->x, p * at->y, p * at->z);
  skdlEnd();
  skdlColor(4);
  skdlBegin(0);
  for (int k = 0; k < BSGB_RINGS; k += 2)
    for (int j = 0; j < nvxgb[k]; j += 2) {
      const S_BSGB& q = bsgb[BSGB_SLOTS * k + j];
      skdlVertex(p * q.x, p * q.y, p * q.z);
    }
  skdlEnd();
  skdlColor(5);
  for (int i = 0; i < r.n; i++) {
    skdlBegin(1);
    for (int j = 0; j <= 3; j++) {
      const S_SKCORNER* c = r.tri[i].c[j % 3];
      skdlVertex(p * c->x, p * c->y, p * c->z);
    }
    skdlEnd();
  }
  skdlClose();
  vkRedraw(1);
  if (!vkConfirm(1, "Triangles. Proceed?")) r.debug = 0;
}

// One walk round loop i; returns the number of triangles made.
int walkLoop(Run& r, S_SKCORNER** loops, int i) {
  int made = 0;
  S_SKCORNER* a = loops[i];
  while (loops[i]) {
    S_SKCORNER* b = a->next;
    if (b == loops[i]) {
      loops[i] = a;
      break;
    }
    S_SKCORNER* c = b->next;
    S_SKCORNER* z = a->prev;
    Edge e;
    edgeOf(e, a, b);
    Best best;
    gridCandidates(e, best);
    tryCorner(e, c, 2, r.t, best);
    tryCorner(e, z, 3, r.t, best);
    if (best.kind == 2) {
      S_SKCORNER* d = c->next;
      bool ear = c != z && earFirst(e, d, best);
      if (!room(r, ear ? 2 : 1, 0)) break;
      if (ear) {
        addTriangle(r, b, d, c);
        b->next = d, d->prev = b;
        raise(b, d, c);
        if (c == loops[i]) loops[i] = d;
        c = d;
        made++, madeTriangle(r);
      }
      addTriangle(r, a, c, b);
      a->next = c, c->prev = a;
      raise(a, c, b);
      made++, madeTriangle(r);
      if (c->next == a) loops[i] = nullptr;
    } else if (best.kind == 3) {
      S_SKCORNER* y = z->prev;
      bool ear = z != c && earFirst(e, y, best);
      if (!room(r, ear ? 2 : 1, 0)) break;
      if (ear) {
        addTriangle(r, y, a, z);
        a->prev = y, y->next = a;
        raise(y, a, z);
        if (z == loops[i]) loops[i] = a;
        z = y;
        made++, madeTriangle(r);
      }
      addTriangle(r, z, b, a);
      z->next = b, b->prev = z;
      raise(z, b, a);
      made++, madeTriangle(r);
      if (b->next == z) loops[i] = nullptr;
      else if (a == loops[i]) loops[i] = b;
      a = z;
    } else if (best.kind == 1 && best.s > r.t) {
      if (!room(r, 1, 1)) break;
      S_BSGB* q = best.grid;
      q->flag = -q->flag;
      S_SKCORNER* k = (*r.cursor)++;
      k->x = q->x, k->y = q->y, k->z = q->z;
      k->used++;
      a->next = k, k->prev = a, k->next = b, b->prev = k;
      addTriangle(r, a, k, b);
      a->used++, b->used++;
      made++, madeTriangle(r);
      a = k;
    } else {
      a = b;
    }
    debugView(r, a);
  }
  return made;
}

// When every loop stalls: an edge of a later loop closed against the start
// of an earlier one merges the two loops. 1 when a bridge was built.
int joinLoops(Run& r, int nLoops, S_SKCORNER** loops) {
  for (int i = 0; i < nLoops; i++) {
    if (!loops[i]) continue;
    Best best;
    S_SKCORNER *ba = nullptr, *bb = nullptr;
    int bj = -1;
    for (S_SKCORNER* a = loops[i]; a->next != loops[i]; a = a->next) {
      Edge e;
      edgeOf(e, a, a->next);
      for (int j = 0; j < i; j++) {
        S_SKCORNER* h = loops[j];
        if (!h) continue;
        double q[3] = {h->x, h->y, h->z};
        if (skDot(e.n, q) >= 0 || skDot(e.m, q) < 0) continue;
        double A, B, s = score(e, q, &A, &B);
        if (!better(s, A, B, best) || !(s > 0.3)) continue;
        best.s = s, best.A = A, best.B = B, best.kind = 1;
        ba = a, bb = a->next, bj = j;
      }
    }
    if (bj < 0) continue;
    if (!room(r, 1, 1)) return 0;
    S_SKCORNER* h = loops[bj];
    S_SKCORNER* k = (*r.cursor)++;
    k->x = h->x, k->y = h->y, k->z = h->z;
    k->prev = ba, k->next = h->next, h->next->prev = k;
    ba->next = k;
    h->next = bb, bb->prev = h;
    addTriangle(r, ba, h, bb);
    raise(ba, h, bb);
    madeTriangle(r);
    loops[i] = nullptr;
    return 1;
  }
  return 0;
}

bool qualifies(const Run& r, const S_SKCORNER* v) { return v < r.boundaryEnd || v->used > 1; }

// The last step: three-corner loops whose first two corners qualify are
// closed with one triangle.
void closeLoops(Run& r, int nLoops, S_SKCORNER** loops) {
  for (int i = 0; i < nLoops; i++) {
    S_SKCORNER* v = loops[i];
    if (!v || !v->next || v->next->next->next != v) continue;
    if (!qualifies(r, v) || !qualifies(r, v->next)) continue;
    if (!room(r, 1, 0)) return;
    addTriangle(r, v, v->next->next, v->next);
    raise(v, v->next->next, v->next);
    loops[i] = nullptr;
  }
}

}  // namespace skintriang

int triangulateSphericalPatch(int nLoops, S_SKCORNER** loops, S_SKCORNER** cursor,
                              S_SKCORNER* cornerEnd, S_SKTRIANGLE* tri, int maxTri, int* nTri) {
  // l_bug is read once: the view is asked for per edge.
  skintriang::Run r{cursor, *cursor, cornerEnd, tri, 0, maxTri, 0.3, settingOn("l_bug") ? 1 : 0, 0};
  while (!r.full) {
    int made = 0;
    for (int i = 0; i < nLoops && !r.full; i++)
      if (loops[i] && loops[i]->next) made += skintriang::walkLoop(r, loops, i);
    if (r.full) break;
    if (made) continue;
    if (r.t == 0.3 && skintriang::joinLoops(r, nLoops, loops)) continue;
    if (r.full) break;
    r.t /= 2;
    if (r.t >= 0.0375) continue;
    skintriang::closeLoops(r, nLoops, loops);
    break;
  }
  *nTri = r.n;
  return r.full ? 0 : 1;
}
