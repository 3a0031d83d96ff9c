// The skin build's contours on an atom sphere: every neighbour's contact
// circle cuts its cap from the exposed part of the sphere, kept as closed
// cycles of circular arcs between crossing vertices. The cut itself
// (skCutContours) also serves the probe spheres of skinprobe.cpp.
#include "engine/forcefield/surface/skincontour.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/forcefield/surface/skin.h"
#include "engine/forcefield/surface/skindebug.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"

namespace skcontour {



// (a x b) . c
double triple(const double* a, const double* b, const double* c) {
  double t[3];
  skCross(t, a, b);
  return skDot(t, c);
}

bool isGreat(const S_SKARC* k) { return k->c[0] == 0 && k->c[1] == 0 && k->c[2] == 0; }

// The plane vector of an arc: its circle vector, or S x E for a great circle.
void planeOf(double* n, const S_SKARC* k) {
  if (isGreat(k) && k->s && k->e) {
    skCross(n, k->s, k->e);
  } else {
    n[0] = k->c[0];
    n[1] = k->c[1];
    n[2] = k->c[2];
  }
}

// A crossing of the new circle with an old arc; key first for cmVertex.
struct Crossing {
  double key;
  S_SKARC* arc;
  double* vx;
  unsigned char start;
};

// The new circle against the circle of one arc: the coefficients of the
// planes' common line point Q = a Cn + b Ck, |Q|^2, and w = Ck x Cn.
struct Meet {
  double a, b, q2;
  double Q[3], w[3], ww;
};

void meet(Meet& m, const double* cn, const S_SKARC* k, int probe) {
  double cc = skDot(cn, cn), num_a, num_b, den, v[3];
  if (probe && isGreat(k)) {
    planeOf(v, k);
    double nn = skDot(v, v), cv = skDot(cn, v);
    den = cc * nn - cv * cv;
    num_a = cc * nn;
    num_b = -cv * cc;
    m.ww = nn;
  } else {
    for (int i = 0; i < 3; i++) v[i] = k->c[i];
    double kk = skDot(v, v), ck = skDot(cn, v);
    den = cc * kk - ck * ck;
    num_a = (cc - ck) * kk;
    num_b = (kk - ck) * cc;
    m.ww = kk;
  }
  skCross(m.w, v, cn);
  // Parallel planes have no common line: only the signs of a and b count.
  if (!(den > 1e-14 * cc * m.ww)) {
    m.a = num_a > 0 ? 1 : (num_a < 0 ? -1 : 0);
    m.b = num_b > 0 ? 1 : (num_b < 0 ? -1 : 0);
    m.q2 = HUGE_VAL;
    m.ww = 0;
    return;
  }
  m.a = num_a / den;
  m.b = num_b / den;
  for (int i = 0; i < 3; i++) m.Q[i] = m.a * cn[i] + m.b * v[i];
  m.q2 = skDot(m.Q, m.Q);
  m.ww = skDot(m.w, m.w);
}

// The orientation value g of arc k for the crossing point X.
double orientValue(const S_SKARC* k, const double* S, const double* X, const double* E, int probe) {
  if (!probe) return k->orient * triple(S, X, E);
  double n[3], s[3], x[3], e[3];
  planeOf(n, k);
  for (int i = 0; i < 3; i++) {
    s[i] = S[i] + 1000 * n[i];
    x[i] = X[i] + 1000 * n[i];
    e[i] = E[i] + 1000 * n[i];
  }
  return triple(s, x, e);
}

// Tangent value of arc k at its start (atEnd 0) or end vertex v, and that
// of the arc before (start) or after (end) it, for the nudge.
void tangents(double* tau, double* tau2, const S_SKARC* k, const double* d, int atEnd, int probe) {
  const double* v = atEnd ? k->e : k->s;
  double ck[3], t[3];
  planeOf(ck, k);
  int ok = probe ? 1 : k->orient;
  if (atEnd)
    skCross(t, ck, v);
  else
    skCross(t, v, ck);
  *tau = ok * skDot(t, d);
  const S_SKARC* o = atEnd ? k->next : k->prev;
  if (probe && isGreat(o)) {
    static const double zero[3] = {0, 0, 0};
    const double* M = (atEnd ? o->e : o->s);
    if (!M) M = zero;
    *tau2 = skDot(d, v) * skDot(v, M) - skDot(d, M) * skDot(v, v);
    return;
  }
  double co[3];
  planeOf(co, o);
  int oo = probe ? 1 : o->orient;
  skCross(t, v, co);
  *tau2 = (atEnd ? oo : -oo) * skDot(t, d);
}

// The nudged endpoint value and g at an endpoint on the new plane.
void nudge(double* sv, double* g, const S_SKARC* k, const double* d, int atEnd, int probe) {
  double tau, tau2;
  tangents(&tau, &tau2, k, d, atEnd, probe);
  if (sk.bug) wrou(probe ? ">>>>>>>> %g %g\n" : ">>>>>>>> %f %f\n", tau, tau2);
  *sv = (tau2 > 0 && tau > 0) ? -1e-6 : 1e-6;
  *g = (tau2 <= 0 && tau > 0) ? 1e-11 : -1e-11;
}

const char* nbName(const S_AT_* a, char* buf) {
  buf[0] = 0;
  if (a) {
    std::memcpy(buf, a->name, sizeof a->name);
    buf[sizeof a->name] = 0;
  }
  return buf;
}

// The work of one cut, shared by its steps.
struct Cut {
  const double* cn;
  const double* d;
  int s;
  const S_SKCUT* q;
  Crossing* rec;
  int nrec;
  int endMark;
};

enum { ARC_ON = 1, ARC_BURIED = 0, ARC_FAIL = -1, ARC_IRRELEVANT = 2 };

int addRecord(Cut& c, double* vx, S_SKARC* arc, int start) {
  if (c.nrec >= SK_CROSSINGS) {
    wrer(" skin> too many crossings around atom %s", c.q->name);
    return 0;
  }
  Crossing& r = c.rec[c.nrec++];
  r.key = 0;
  r.vx = vx;
  r.arc = arc;
  r.start = (unsigned char)start;
  return 1;
}

void removeArc(S_SKARC* k, int slot) {
  if (sk.liaccy[slot] == k) sk.liaccy[slot] = k->next;
}

// An arc with end points whose circle crosses the new one at X1, X2.
int cutCrossingArc(Cut& c, S_SKARC* k, int slot, int* cmark, const double* X1, const double* X2) {
  const S_SKCUT& q = *c.q;
  double* S = k->s;
  double* E = k->e;
  double t[3];
  for (int i = 0; i < 3; i++) t[i] = S[i] - c.cn[i];
  double s1 = skDot(t, c.d);
  for (int i = 0; i < 3; i++) t[i] = E[i] - c.cn[i];
  double s2 = skDot(t, c.d);
  if (!q.probe && (s1 < 0 || s2 < 0)) c.endMark = 0;
  double g = orientValue(k, S, X1, E, q.probe);
  int nudged = 0;
  if (std::fabs(s1) <= 1e-6) {
    if (sk.warn)
      wrwarn(" Warning> [225] sg1~0 ( %g ): randomize %s 0.001 to avoid surface defects\n", s1,
             q.name);
    nudge(&s1, &g, k, c.d, 0, q.probe);
    nudged = 1;
  }
  if (std::fabs(s2) <= 1e-6) {
    if (sk.warn)
      wrwarn(" Warning> [226] sg2~0 ( %g ): randomize %s 0.001 to avoid surface defects\n", s2,
             q.name);
    nudge(&s2, &g, k, c.d, 1, q.probe);
    nudged = 1;
  }
  if (q.probe && (s1 < 0 || s2 < 0)) c.endMark = 0;
  if (sk.bug) wrou("SG12 %f %f %f\n", s1, s2, g);
  int forward = k->orient * c.s == 1;
  if (s1 < 0 && s2 < 0) {
    *cmark = 0;
    if (g <= 0) return ARC_ON;
    // The cap cuts the middle of the arc: k keeps the first part, a copy
    // the second.
    S_SKARC* k2 = skNewArc(q);
    if (!k2) return ARC_FAIL;
    double* ve = skNewVertex(forward ? X2 : X1, q);
    double* vs = ve ? skNewVertex(forward ? X1 : X2, q) : nullptr;
    if (!vs) return ARC_FAIL;
    *k2 = *k;
    k2->s = vs;
    k2->e = E;
    k2->prev = k;
    k2->next = k->next;
    k->next->prev = k2;
    k->next = k2;
    k->e = ve;
    return addRecord(c, ve, k, 0) && addRecord(c, vs, k2, 1) ? ARC_ON : ARC_FAIL;
  }
  if (s1 == 0 && s1 * s2 >= 0) {
    if (q.probe)
      wrer("[2060] singularity...");
    else
      wrer("[2056] singularity... %g", s1);
    return ARC_ON;
  }
  if (s1 > 0 && s2 > 0) {
    if (g <= 0) {
      removeArc(k, slot);
      return ARC_ON;
    }
    double* vs = skNewVertex(forward ? X1 : X2, q);
    double* ve = vs ? skNewVertex(forward ? X2 : X1, q) : nullptr;
    if (!ve) return ARC_FAIL;
    k->s = vs;
    k->e = ve;
    *cmark = 0;
    return addRecord(c, vs, k, 1) && addRecord(c, ve, k, 0) ? ARC_ON : ARC_FAIL;
  }
  // One end exposed, the other buried: that end moves to a crossing.
  if (nudged) {
    double g1, g2;
    if (q.probe && isGreat(k)) {
      g1 = orientValue(k, S, X1, E, 1);
      g2 = -orientValue(k, S, X2, E, 1);
    } else {
      int o = q.probe ? 1 : k->orient;
      g1 = o * triple(S, X1, E);
      g2 = -o * triple(S, X2, E);
    }
    if (q.probe && sk.bug) wrou("new qf's %g %g\n", g1, g2);
    g = std::fabs(g2) > std::fabs(g1) ? g2 : g1;
  }
  double* v = skNewVertex(g > 0 ? X1 : X2, q);
  if (!v) return ARC_FAIL;
  *cmark = 0;
  if (s2 < 0) {
    k->s = v;
    return addRecord(c, v, k, 1) ? ARC_ON : ARC_FAIL;
  }
  k->e = v;
  return addRecord(c, v, k, 0) ? ARC_ON : ARC_FAIL;
}

// One arc of a contour against the new circle.
int cutArc(Cut& c, S_SKARC* k, int slot, int* cmark) {
  const S_SKCUT& q = *c.q;
  Meet m;
  meet(m, c.cn, k, q.probe);
  if (sk.bug) {
    char nm[8];
    wrou("existing arch %s disq=%f r_i2=%f XYZk=%f %f %f XYZj=%f %f %f\n", nbName(k->nb, nm), m.q2,
         q.rr, k->c[0], k->c[1], k->c[2], c.cn[0], c.cn[1], c.cn[2]);
  }
  if (m.q2 < q.rr && m.ww > 0) {
    if (sk.bug) {
      char nm[8];
      wrou("rings cross %s\n", nbName(k->nb, nm));
    }
    double t = std::sqrt((q.rr - m.q2) / m.ww), X1[3], X2[3];
    for (int i = 0; i < 3; i++) {
      X1[i] = m.Q[i] + t * m.w[i];
      X2[i] = m.Q[i] - t * m.w[i];
    }
    if (k->s && k->e) return cutCrossingArc(c, k, slot, cmark, X1, X2);
    // A full circle opens into the arc outside the new cap.
    int forward = k->orient * c.s == 1;
    double* v1 = skNewVertex(X1, q);
    double* v2 = v1 ? skNewVertex(X2, q) : nullptr;
    if (!v2) return ARC_FAIL;
    k->s = forward ? v1 : v2;
    k->e = forward ? v2 : v1;
    *cmark = 0;
    return addRecord(c, k->s, k, 1) && addRecord(c, k->e, k, 0) ? ARC_ON : ARC_FAIL;
  }
  double a = c.s * m.a, b = (q.probe ? 1 : k->orient) * m.b;
  if (a > 0 && b > 0) {
    *cmark = 0;
  } else if (a < 0 && b < 0) {
    if (q.probe)
      removeArc(k, slot);
    else if (!q.clash2)
      return ARC_BURIED;
  } else if (a > 0 && b < 0) {
    if (!q.clash2 || q.probe) return ARC_IRRELEVANT;
    if (!k->s) *cmark = 0;
  } else {
    removeArc(k, slot);
  }
  return ARC_ON;
}

// Whether the new circle may become a contour of its own: it crosses no
// arc record made so far and lies in no cap of one.
int passes(const double* cn, int s, const S_SKCUT& q) {
  for (int i = 0; i < sk.nac; i++) {
    const S_SKARC* k = &sk.liac[i];
    if (q.probe && isGreat(k)) continue;
    Meet m;
    meet(m, cn, k, q.probe);
    if (m.q2 < q.rr) return 0;
    double a = s * m.a, b = (q.probe ? 1 : k->orient) * m.b;
    if (q.probe ? (a > 0 && b < 0) : (b < 0 && a != 0)) return 0;
  }
  return 1;
}

S_SKARC* fullCircle(const double* cn, int s, const S_SKCUT& q) {
  S_SKARC* k = skNewArc(q);
  if (!k) return nullptr;
  for (int i = 0; i < 3; i++) k->c[i] = cn[i];
  k->orient = (signed char)s;
  k->nb = q.nb;
  k->next = k->prev = k;
  return k;
}

// Keys around the new circle, sort, and the new arcs between the pairs.
int pairCrossings(Cut& c) {
  const S_SKCUT& q = *c.q;
  if (c.nrec & 1) {
    wrer(q.probe ? "[2061] odd vx number" : "[2057] odd vx number");
    return 0;
  }
  Crossing* rec = c.rec;
  const double* v0 = rec[0].vx;
  for (int i = 1; i < c.nrec; i++) {
    double rr;
    double f = fusnvx(&rr, c.cn, v0, rec[i].vx);
    rec[i].key = q.probe ? f : c.s * f;
    if (sk.bug)
      wrou("fusnvx returned %f, xyz were %f %f %f %f %f %f %f %f %f\n", rec[i].key, c.cn[0],
           c.cn[1], c.cn[2], v0[0], v0[1], v0[2], rec[i].vx[0], rec[i].vx[1], rec[i].vx[2]);
  }
  rec[0].key = 0;
  std::qsort(rec, c.nrec, sizeof(Crossing), cmVertex);
  rec[c.nrec] = rec[0];
  int i0 = rec[0].start ? 1 : 0;
  for (int i = i0; i < i0 + c.nrec; i += 2) {
    Crossing& u = rec[i];
    Crossing& v = rec[i + 1];
    if (sk.bug)
      wrou("nwvx> %f %f %f %f %f %f %f %f\n", u.key, v.key, u.vx[0], u.vx[1], u.vx[2], v.vx[0],
           v.vx[1], v.vx[2]);
    if (std::fabs(v.key - u.key) < 1e-8) {
      if (sk.warn) wrwarn(q.probe ? " Warning> [233] Short arc\n" : " Warning> [228] Short arc\n");
      u.arc->next = v.arc;
      v.arc->prev = u.arc;
      v.arc->s = u.arc->e;
      continue;
    }
    S_SKARC* n = skNewArc(q);
    if (!n) return 0;
    for (int j = 0; j < 3; j++) n->c[j] = c.cn[j];
    n->orient = (signed char)c.s;
    n->nb = q.nb;
    n->s = u.vx;
    n->e = v.vx;
    n->prev = u.arc;
    n->next = v.arc;
    u.arc->next = n;
    v.arc->prev = n;
  }
  return 1;
}

// A walk from start along next that comes back within the step limit
// adds a contour.
int walkContour(S_SKARC* start, S_SKARC** list, int* n, const S_SKCUT& q) {
  if (start->visited) return 1;
  S_SKARC* a = start;
  int steps = 0;
  do {
    a->visited = 1;
    a = a->next;
  } while (a && a != start && ++steps < SK_STEPS);
  if (a != start) return 1;
  if (*n >= SK_CONTOURS) {
    wrer(" skin> too many contours around atom %s", q.name);
    return 0;
  }
  list[(*n)++] = start;
  return 1;
}

// The contour list after a pairing: the old heads first, then the new arcs.
int rebuildContours(int firstNew, const S_SKCUT& q) {
  for (int i = 0; i < sk.nac; i++) sk.liac[i].visited = 0;
  S_SKARC* list[SK_CONTOURS];
  int n = 0;
  for (int i = 0; i < sk.ncy; i++)
    if (sk.liaccy[i] && !walkContour(sk.liaccy[i], list, &n, q)) return 0;
  for (int i = firstNew; i < sk.nac; i++)
    if (!walkContour(&sk.liac[i], list, &n, q)) return 0;
  for (int i = 0; i < n; i++) sk.liaccy[i] = list[i];
  sk.ncy = n;
  return 1;
}

void compactContours() {
  int n = 0;
  for (int i = 0; i < sk.ncy; i++)
    if (sk.liaccy[i]) sk.liaccy[n++] = sk.liaccy[i];
  sk.ncy = n;
}

// The circle when no crossing was made: a contour of its own, or nothing.
int noCrossing(Cut& c, int dropped, int hadContours) {
  const S_SKCUT& q = *c.q;
  int added = 0;
  if (c.endMark) {
    if (passes(c.cn, c.s, q)) {
      compactContours();
      if (sk.ncy >= SK_CONTOURS) {
        wrer(" skin> too many contours around atom %s", q.name);
        return ARC_FAIL;
      }
      S_SKARC* k = fullCircle(c.cn, c.s, q);
      if (!k) return ARC_FAIL;
      sk.liaccy[sk.ncy++] = k;
      added = 1;
    } else if (sk.ncy == 0 && !q.probe) {
      return ARC_ON;
    }
  }
  compactContours();
  if (q.probe) return ARC_ON;
  // A dropped cap is still remembered, so that later circles see it.
  if (dropped && !added && !fullCircle(c.cn, c.s, q)) return ARC_FAIL;
  if (sk.ncy == 0 && hadContours) {
    if (sk.bug) wrou(" nnwcy ==0 && ncy != 0\n");
    return ARC_BURIED;
  }
  return ARC_ON;
}

}  // namespace skcontour

S_SKARC* skNewArc(const S_SKCUT& q) {
  if (sk.nac >= SK_ARCS) {
    wrer(" skin> too many arcs around atom %s", q.name);
    return nullptr;
  }
  S_SKARC* k = &sk.liac[sk.nac++];
  std::memset(k, 0, sizeof *k);
  return k;
}

double* skNewVertex(const double* x, const S_SKCUT& q) {
  if (sk.nvx >= SK_VERTICES) {
    wrer(" skin> too many vertices around atom %s", q.name);
    return nullptr;
  }
  double* v = sk.livx[sk.nvx++];
  v[0] = x[0];
  v[1] = x[1];
  v[2] = x[2];
  return v;
}

int skCutContours(const double* cn, const double* d, int s, const S_SKCUT& q) {
  static skcontour::Crossing rec[SK_CROSSINGS + 1];
  skcontour::Cut c = {cn, d, s, &q, rec, 0, 1};
  int hadContours = sk.ncy > 0, dropped = 0;
  // Contours wholly inside the cap; emptied only after the walks, so that
  // an update that ends early leaves every contour in place.
  unsigned char inside[SK_CONTOURS] = {0};
  for (int i = 0; i < sk.ncy; i++) {
    S_SKARC* head = sk.liaccy[i];
    if (!head) continue;
    int cmark = 1, steps = 0;
    S_SKARC* k = head;
    do {
      S_SKARC* next = k->next;
      int r = skcontour::cutArc(c, k, i, &cmark);
      if (r == skcontour::ARC_IRRELEVANT) return 1;
      if (r != skcontour::ARC_ON) return r;
      // Second clash pass: an arc starting outside the new cap keeps the contour.
      if (q.clash2 && k->s) {
        double t[3] = {k->s[0] - cn[0], k->s[1] - cn[1], k->s[2] - cn[2]};
        if (skDot(t, d) < 0) cmark = 0;
      }
      k = next;
    } while (k && k != head && ++steps < SK_STEPS);
    inside[i] = (unsigned char)cmark;
  }
  for (int i = 0; i < sk.ncy; i++)
    if (inside[i]) {
      sk.liaccy[i] = nullptr;
      dropped = 1;
    }
  if (c.nrec == 0) return skcontour::noCrossing(c, dropped, hadContours);
  int firstNew = sk.nac;
  if (!skcontour::pairCrossings(c) || !skcontour::rebuildContours(firstNew, q)) return -1;
  // Contours lost to the walk limit do not leave the sphere whole.
  if (!q.probe && sk.ncy == 0 && hadContours) return 0;
  return 1;
}

void skDrawContours(const double* centre, double rho, int probe, const char* question) {
  static const double zero[3] = {0, 0, 0};
  gf_3dring("init", centre, 2, rho, zero);
  for (int i = 0; i < sk.ncy; i++) {
    S_SKARC* a = sk.liaccy[i];
    int steps = 0;
    do {
      if (!a->s || !a->e) {
        gf_3dring(" ", centre, 2, rho, a->c);
      } else {
        double o[3];
        skcontour::planeOf(o, a);
        gf_3darc(" ", centre, 2, probe ? 1 : a->orient, o, a->s, a->e);
      }
      a = a->next;
    } while (a && a != sk.liaccy[i] && ++steps < SK_STEPS);
  }
  gf_3dring("close", centre, 2, rho, zero);
  vkConfirm(1, "%s", question);
}

int skCutCircle(const double* cj, double Rj, S_AT_* j, S_SKCUT& q) {
  if (sk.bug) {
    char nm[8];
    wrou(" Neighbor %s\n", skcontour::nbName(j, nm));
  }
  double d[3] = {cj[0] - sk.A[0], cj[1] - sk.A[1], cj[2] - sk.A[2]};
  double D2 = skDot(d, d);
  if (!(D2 > 0)) return 1;
  double D = std::sqrt(D2);
  double k = (sk.R * sk.R + D2 - Rj * Rj) / (2 * D2 * sk.R);
  if (!(D * k < 1)) return 1;
  // The neighbour's expanded sphere holds the atom's: nothing is exposed.
  if (D * k <= -1) {
    if (sk.bug) wrou(" nnwcy ==0 && ncy != 0\n");
    return 0;
  }
  // A plane through the centre has no circle vector x . C = |C|^2: move
  // it off the centre by a negligible amount.
  if (std::fabs(D * k) < 1e-9) k = 1e-9 / D;
  double cn[3];
  for (int i = 0; i < 3; i++) cn[i] = d[i] * (sk.r * k);
  q.nb = j;
  int r = skCutContours(cn, d, k > 0 ? 1 : -1, q);
  if (r == 1 && sk.bug && sh->graphicsActive && sk.ncy > 0)
    skDrawContours(sk.A, sk.r, 0, "Contour. Proceed?");
  return r;
}

namespace skcontour {

// The neighbours of one clash pass (0: all, 1: other molecules, 2: own).
int cutPass(int which, S_SKCUT& q) {
  for (int i = 0; i < sk.nnb; i++) {
    S_AT_* j = sk.nbli[i];
    if (which && skOtherMolecule(sk.at, j) != (which == 1)) continue;
    const double cj[3] = {j->x, j->y, j->z};
    int r = skCutCircle(cj, skRadius(j), j, q);
    if (r <= 0) return r;
  }
  return 1;
}

}  // namespace skcontour

// Turns every contour arc round, so the contours bound the other side.
void skInvertContours() {
  for (int i = 0; i < sk.ncy; i++) {
    S_SKARC* arcs[SK_STEPS];
    int n = 0;
    S_SKARC* a = sk.liaccy[i];
    do {
      arcs[n++] = a;
      a = a->next;
    } while (a && a != sk.liaccy[i] && n < SK_STEPS);
    for (int j = 0; j < n; j++) {
      S_SKARC* k = arcs[j];
      k->orient = (signed char)-k->orient;
      double* t = k->s;
      k->s = k->e;
      k->e = t;
      S_SKARC* p = k->next;
      k->next = k->prev;
      k->prev = p;
      if (sk.bug) wrou(" Inverting arc %f\n", (double)k->orient);
    }
  }
}

int skAtomContour() {
  sk.nac = sk.nvx = sk.ncy = 0;
  char nm[8];
  S_SKCUT q = {sk.r * sk.r, 0, 0, skcontour::nbName(sk.at, nm), nullptr};
  if (!sk.clash) return skcontour::cutPass(0, q);
  int r = skcontour::cutPass(1, q);
  if (r <= 0) return r;
  if (sk.ncy == 0) return 0;
  skInvertContours();
  q.clash2 = 1;
  return skcontour::cutPass(2, q);
}
