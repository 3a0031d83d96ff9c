// The skin build's contours on the probe sphere of an improper probe
// position: the spherical triangle of its three contact points minus the
// caps of the neighbouring probe spheres, and the grid flags of the
// directions left to triangulate.
#include <cmath>
#include <cstring>

#include "engine/forcefield/surface/skin.h"
#include "engine/forcefield/surface/skincontour.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"

namespace skprobe {

enum { LINBCE = SK_PROBE_NEIGHBOURS };



void centreOf(double* x, const S_KOCOCE* r) {
  x[0] = r->x;
  x[1] = r->y;
  x[2] = r->z;
}

double sqdist(const S_KOCOCE* r, const double* P) {
  double d[3] = {r->x - P[0], r->y - P[1], r->z - P[2]};
  return skDot(d, d);
}

bool hasAtom(const S_KOCOCE* r, const S_AT_* a) { return r->a1 == a || r->a2 == a || r->a3 == a; }

bool sameAtoms(const S_KOCOCE* r, const S_KOCOCE* o) {
  return hasAtom(r, o->a1) && hasAtom(r, o->a2) && hasAtom(r, o->a3);
}

// The current record's frame: centre, contact points, edge normals.
struct Frame {
  S_KOCOCE* rec;
  double P[3];
  double t[3][3];
  double e[3][3];  // e12, e23, e31
  char name[8];
};

// The other records within two probe radii, through the surface atoms of
// the 27 grid cells around P. The count, or -1 after a message.
int neighbours(const S_KOCOCE* rec, const double* P, S_KOCOCE** out) {
  static S_AT_* cell[SK_NEIGHBOURS];
  int na = skGridAtoms(P, cell, SK_NEIGHBOURS);
  if (na < 0) {
    char nm[8] = {0};
    if (rec->a1) std::memcpy(nm, rec->a1->name, sizeof rec->a1->name);
    wrer(" skin> too many atoms around a probe position of atom %s", nm);
    return -1;
  }
  S_KOCOCE** end = sk.lists ? sk.lists + (long long)SK_BLOCK * (sk.nSurface + 1) : nullptr;
  int n = 0;
  for (int i = 0; i < na; i++) {
    if (!(cell[i]->selMask & SK_SURFACE_FLAG)) continue;
    S_KOCOCE** l = skProbeList(cell[i]);
    for (; l && (!end || l < end) && *l; l++) {
      S_KOCOCE* r = *l;
      if (r == rec || !(sqdist(r, P) < 4 * sk.p2)) continue;
      int present = 0;
      for (int j = 0; j < n && !present; j++) present = out[j] == r;
      if (present) continue;
      if (n >= LINBCE) {
        wrer("[2059] too many neighbouring centers");
        break;
      }
      out[n++] = r;
    }
  }
  return n;
}

// Component of the unit direction from P towards r along the edge normal.
double along(const Frame& f, const S_KOCOCE* r, const double* e) {
  double d[3] = {r->x - f.P[0], r->y - f.P[1], r->z - f.P[2]};
  double l = std::sqrt(skDot(d, d));
  return l > 0 ? skDot(d, e) / l : 0;
}

// Keeps what trims the triangle: the opposite position alone when there
// is one, else one position per shared edge; coincident centres go.
int clean(const Frame& f, S_KOCOCE** nb, int n) {
  const S_AT_* at[3] = {f.rec->a1, f.rec->a2, f.rec->a3};
  int keep[3] = {-1, -1, -1};
  double comp[3] = {0, 0, 0};
  for (int i = 0; i < n; i++) {
    S_KOCOCE* r = nb[i];
    if (sameAtoms(r, f.rec)) {
      nb[0] = r;
      n = 1;
      break;
    }
    for (int e = 0; e < 3; e++) {
      if (!hasAtom(r, at[e]) || !hasAtom(r, at[(e + 1) % 3])) continue;
      double c = along(f, r, f.e[e]);
      if (keep[e] >= 0 && c > comp[e]) {
        nb[i] = nullptr;
      } else {
        if (keep[e] >= 0) nb[keep[e]] = nullptr;
        keep[e] = i;
        comp[e] = c;
      }
      break;
    }
  }
  int m = 0;
  for (int i = 0; i < n; i++)
    if (nb[i] && !(sqdist(nb[i], f.P) < 1e-6)) nb[m++] = nb[i];
  return m;
}

void debugList(const char* head, const Frame& f, S_KOCOCE** nb, int n) {
  wrou(head, n);
  wrou("cuce> %f %f %f\n", f.P[0], f.P[1], f.P[2]);
  for (int i = 0; i < n; i++) wrou("jcoce> %f %f %f\n", nb[i]->x, nb[i]->y, nb[i]->z);
}

// Grid directions inside the spherical triangle.
void triangleFlags(const Frame& f) {
  for (int k = 0; k < BSGB_RINGS; k++)
    for (int j = 0; j < nvxgb[k]; j++) {
      S_BSGB& g = bsgb[BSGB_SLOTS * k + j];
      const double u[3] = {g.x, g.y, g.z};
      g.flag = !(skDot(u, f.e[0]) > 0 || skDot(u, f.e[1]) > 0 || skDot(u, f.e[2]) > 0);
    }
}

// Grid directions inside the probe sphere at offset d are not exposed.
void clearInside(const double* d) {
  for (int k = 0; k < BSGB_RINGS; k++)
    for (int j = 0; j < nvxgb[k]; j++) {
      S_BSGB& g = bsgb[BSGB_SLOTS * k + j];
      double v[3] = {sk.p * g.x - d[0], sk.p * g.y - d[1], sk.p * g.z - d[2]};
      if (skDot(v, v) < sk.p2) g.flag = 0;
    }
}

// The three great-circle arcs t1 -> t2 -> t3 -> t1 as one contour.
void triangleContour(const Frame& f) {
  sk.nac = sk.nvx = 0;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) sk.livx[i][j] = f.t[i][j];
  for (int i = 0; i < 3; i++) {
    S_SKARC& a = sk.liac[i];
    std::memset(&a, 0, sizeof a);
    a.s = sk.livx[i];
    a.e = sk.livx[(i + 1) % 3];
    a.next = &sk.liac[(i + 1) % 3];
    a.prev = &sk.liac[(i + 2) % 3];
    a.orient = 1;
  }
  sk.nvx = sk.nac = 3;
  sk.liaccy[0] = &sk.liac[0];
  sk.ncy = 1;
}

// Orders the atoms, and sets the contact points and edge normals.
int frame(Frame& f, S_KOCOCE* rec, const double* Rin) {
  f.rec = rec;
  centreOf(f.P, rec);
  f.name[0] = 0;
  if (rec->a1) {
    std::memcpy(f.name, rec->a1->name, sizeof rec->a1->name);
    f.name[sizeof rec->a1->name] = 0;
  }
  S_AT_* at[3] = {rec->a1, rec->a2, rec->a3};
  double v[3][3], R[3] = {Rin[0], Rin[1], Rin[2]};
  for (int i = 0; i < 3; i++) {
    if (!at[i]) return 0;
    v[i][0] = at[i]->x - f.P[0];
    v[i][1] = at[i]->y - f.P[1];
    v[i][2] = at[i]->z - f.P[2];
  }
  double c[3];
  skCross(c, v[1], v[2]);
  if (skDot(v[0], c) > 0) {
    S_AT_* t = rec->a2;
    rec->a2 = rec->a3;
    rec->a3 = t;
    double rt = R[1];
    R[1] = R[2];
    R[2] = rt;
    for (int j = 0; j < 3; j++) {
      double x = v[1][j];
      v[1][j] = v[2][j];
      v[2][j] = x;
    }
  }
  for (int i = 0; i < 3; i++) {
    if (!(R[i] > 0)) return 0;
    for (int j = 0; j < 3; j++) f.t[i][j] = v[i][j] * sk.p / R[i];
  }
  for (int i = 0; i < 3; i++) skCross(f.e[i], f.t[i], f.t[(i + 1) % 3]);
  return 1;
}

}  // namespace skprobe

int skProbeTrim(S_KOCOCE* record, const double* R, S_KOCOCE** nb, int n) {
  skprobe::Frame f;
  if (!skprobe::frame(f, record, R)) {
    wrer(" skin> probe position of atom %s without three typed atoms", f.name);
    return -1;
  }
  if (sk.bug) skprobe::debugList("nnb=%d\n", f, nb, n);
  n = skprobe::clean(f, nb, n);
  if (sk.bug) skprobe::debugList("Clean nnb=%d\n", f, nb, n);
  skprobe::triangleFlags(f);
  skprobe::triangleContour(f);
  int draw = sk.bug && sh->graphicsActive;
  if (draw) skDrawContours(f.P, sk.p, 1, "Init. improper contour. Proceed?");
  S_SKCUT q = {sk.p2, 1, 0, f.name, nullptr};
  for (int i = 0; i < n; i++) {
    double d[3] = {nb[i]->x - f.P[0], nb[i]->y - f.P[1], nb[i]->z - f.P[2]};
    double cn[3] = {d[0] / 2, d[1] / 2, d[2] / 2};
    skprobe::clearInside(d);
    if (skCutContours(cn, d, 1, q) < 0) return -1;
    if (draw && sk.ncy > 0) skDrawContours(f.P, sk.p, 1, "Improper Contour. Proceed?");
  }
  return 1;
}

int skProbeContour(S_KOCOCE* record) {
  const double P[3] = {record->x, record->y, record->z};
  S_KOCOCE* nb[skprobe::LINBCE];
  int n = skprobe::neighbours(record, P, nb);
  if (n < 0) return -1;
  const double R[3] = {skRadius(record->a1), skRadius(record->a2), skRadius(record->a3)};
  return skProbeTrim(record, R, nb, n);
}
