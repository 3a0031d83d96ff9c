// Grid-map energy terms (fugdGrid): every atom of the source slot reads the
// potential maps of the grid-term table at its position through a 27-node
// quadratic B-spline -- van der Waals of hydrogens (gh) and heavy atoms
// (gc), electrostatics with desolvation (ge), hydrogen bonds at the atom or
// at donor and acceptor points (gb), hydrophobic surface (gs) and atomic
// property fields (gp) -- with Cartesian gradients; the accessibility and
// Born radii read from "m_ga"; and the relinking of the maps by name
// (mkGrTerms).
//
// Nodes beyond the grid read one of two extra cells kept beside each map
// for the call (the outside cell and, with a margin, the penalty cell), so
// the sums over the nodes never test bounds per map.
#include "engine/forcefield/energy/gridenergy.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/gridterms.h"
#include "engine/forcefield/energy/nbtypes.h"    // S_HDTY
#include "engine/forcefield/energy/pairlists.h"  // bornSlots
#include "engine/forcefield/energy/vdw.h"        // S_VWTY
#include "engine/objects/build/acceptors.h"
#include "engine/objects/build/interlists.h"  // mmffeq_
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM
#include "engine/shell/vars/vkvars.h"

namespace gridenergy {

enum { NODES = 27, GP_MAPS = 7 };
// The two extra cells of a map: index 0 and 1 of its second base.
enum { CELL_OUT = 0, CELL_PENALTY = 1 };
// The maps an evaluation reads.
enum { MP_GH, MP_GC, MP_GL, MP_GE, MP_GD, MP_GA, MP_GB, MP_GS, MP_G1, MP_COUNT = MP_G1 + GP_MAPS };
// The grid terms in the order the evaluation takes them.
enum { EG_GH, EG_GC, EG_GE, EG_GB, EG_GS, EG_GP, EG_COUNT };
const int kTermOf[EG_COUNT] = {TM_GH, TM_GC, TM_GE, TM_GB, TM_GS, TM_GP};
const int kRowOf[EG_COUNT] = {GR_GH, GR_GC, GR_GE, GR_GB, GR_GS, GR_GP};
// Atom codes with a rule of their own.
enum { CODE_NO_DONOR = 6, CODE_HALF_HBOND = 73, CODE_ACCEPTOR_POINT = 310 };
// MMFF94 types: hydrogen on carbon, water oxygen, amine nitrogen.
enum { MMFF_HC = 5, MMFF_OH2 = 70, MMFF_NR = 8 };
// The donor point: 0.6 A from the hydrogen, straight on from its parent.
const double kDonorPoint = 0.6;
const double kDonorAngle = 3.124139361069797;  // 179 degrees

// One map in use: base[0] the values of the evaluated layer, base[1] its
// two extra cells.
struct Map {
  const float* base[2];
  float extra[2];
};

// The grid shared by every map in use.
struct Grid {
  long long n[3];       // NC, NR, NS
  long long stride[3];  // 1, NC, NC * NR
  double h[3];          // step
  double o[3], e[3];    // first and last node position
  double M[3];          // margin width, with a margin
  bool margin;
};

// Where the 27 nodes of one position read, their weights and the
// weights' derivatives along x, y, z divided by the step. Node q is
// (q % 3, q / 3 % 3, q / 9) about the nearest node.
struct Nodes {
  bool inside;          // all 27 in the grid: row[j] is where row j starts
  long long row[9];     // row j = y + 3 z, three nodes along x each
  long long idx[NODES];  // otherwise where each node reads
  unsigned char sel[NODES];
  double w[NODES];
  double dw[3][NODES];
};

// One axis of a position: nearest node, weights and derivative weights.
struct Axis {
  long long first;  // node n - 1
  double w[3], dw[3];
  bool out[3];      // node beyond the grid (inner rule)
  bool penalty[3];  // penalty node (margin rule)
};

// Everything an evaluation reads once.
struct Pass {
  Grid g;
  Map store[MP_COUNT];
  const Map* m[MP_COUNT];  // null where a map is not used
  bool on[EG_COUNT];
  bool access;   // surface areas (and Born radii) from "m_ga"
  bool radii;    // generalized Born with el active: Born radii too
  bool born;     // electroMethod is generalized Born
  bool occupancy, zeroPenalty, oldMaps, ecep, bug, listing;
  int gcMethod;  // 0 vw, 1 density, 2 field
  double diel, tension, maxVw;
  double gpw[GP_MAPS];
  double lw[EG_COUNT];  // listing weights
  uint32_t slot;
  int hot;  // heavy atoms above 0.8 maxVw (r_2out)
};

// The energies of one atom, by EG_*.
struct Share {
  double e[EG_COUNT] = {};
};

// ---- maps

const int32_t* words(const S_VAMP* m) { return static_cast<const int32_t*>(m->fi); }
const float* reals(const S_VAMP* m) { return static_cast<const float*>(m->fi); }
int layersOf(const S_VAMP* m) { return m->layers > 1 ? m->layers : 1; }

// A map whose header describes a grid that its values fill for every layer
// it claims, with positive steps.
bool usable(const S_VAMP* m) {
  if (!m || !m->fi || !m->grid || m->bytes < 1024) return false;
  const int32_t* w = words(m);
  const float* f = reals(m);
  for (int k = 0; k < 3; ++k) {
    if (w[k] < 1 || w[7 + k] < 1) return false;
    if (!(f[10 + k] > 0) || !std::isfinite(f[10 + k])) return false;
  }
  const long long room = (m->bytes - 1024) / 4;
  const long long plane = static_cast<long long>(w[0]) * w[1];
  if (plane > room || w[2] > room / plane) return false;
  return layersOf(m) <= room / (plane * w[2]);
}

// Counts, start indices, intervals and cell edges agree (the mode is not
// compared).
bool sameGrid(const S_VAMP* a, const S_VAMP* b) {
  const int32_t* p = words(a);
  const int32_t* q = words(b);
  return !std::memcmp(p, q, 3 * sizeof *p) && !std::memcmp(p + 4, q + 4, 9 * sizeof *p);
}

char axisLetter(int32_t w) { return w == 1 ? 'X' : w == 2 ? 'Y' : w == 3 ? 'Z' : '?'; }

// Columns along x, rows along y, sections along z; else [3422].
int checkAxes(const S_VAMP* m) {
  const int32_t* w = words(m);
  if (w[16] == 1 && w[17] == 2 && w[18] == 3) return 1;
  return wrer("[3422] unsupported map type: %c%c%c (%c-sections). Reformat to the ZYX type (Z-sections)\n",
              axisLetter(w[18]), axisLetter(w[17]), axisLetter(w[16]), axisLetter(w[18]));
}

void setGrid(Grid* g, const S_VAMP* m, double margin) {
  const int32_t* w = words(m);
  const float* f = reals(m);
  for (int k = 0; k < 3; ++k) {
    g->n[k] = w[k];
    g->h[k] = static_cast<double>(f[10 + k]) / w[7 + k];
    g->o[k] = w[4 + k] * g->h[k];
    g->e[k] = g->o[k] + static_cast<double>(g->n[k] - 1) * g->h[k];
    g->M[k] = std::floor(margin / g->h[k]) * g->h[k] + 1.5 * g->h[k];
  }
  g->stride[0] = 1;
  g->stride[1] = g->n[0];
  g->stride[2] = g->n[0] * g->n[1];
  g->margin = margin > 0;
}

// ---- positions

bool within(const Grid& g, const double c[3], const double pad[3]) {
  for (int k = 0; k < 3; ++k)
    if (!(c[k] > g.o[k] - pad[k] && c[k] < g.e[k] + pad[k])) return false;
  return true;
}

enum { AT_INNER, AT_BAND, AT_ZONE, AT_BEYOND };

int classify(const Grid& g, const double c[3]) {
  const double inner[3] = {1.5 * g.h[0], 1.5 * g.h[1], 1.5 * g.h[2]};
  if (within(g, c, inner)) return AT_INNER;
  if (!g.margin || !within(g, c, g.M)) return AT_BEYOND;
  const double zone[3] = {g.M[0] - 2 * g.h[0], g.M[1] - 2 * g.h[1], g.M[2] - 2 * g.h[2]};
  return within(g, c, zone) ? AT_ZONE : AT_BAND;
}

// Weights along axis k; node indices only where the inner rule needs them
// (a band position may lie far out).
void axis(const Grid& g, int k, double c, bool band, Axis* a) {
  const double h = g.h[k];
  const double u = (c - g.o[k]) / h;
  const double n = std::floor(u + 0.5);
  const double t = u - n;
  a->w[0] = 0.5 * (t - 0.5) * (t - 0.5);
  a->w[1] = 0.75 - t * t;
  a->w[2] = 0.5 * (t + 0.5) * (t + 0.5);
  a->dw[0] = (t - 0.5) / h;
  a->dw[1] = -2 * t / h;
  a->dw[2] = (t + 0.5) / h;
  for (int i = 0; i < 3; ++i) a->out[i] = a->penalty[i] = false;
  if (!band) {
    a->first = static_cast<long long>(n) - 1;
    for (int i = 0; i < 3; ++i) a->out[i] = a->first + i < 0 || a->first + i >= g.n[k];
    return;
  }
  // Beyond a face the far node turns penalty past M - 2h, the nearest one
  // past M - h.
  a->first = 0;
  const double below = g.o[k] - c, above = c - g.e[k];
  if (below > 0) {
    a->penalty[0] = below > g.M[k] - 2 * h;
    a->penalty[1] = below > g.M[k] - h;
  } else if (above > 0) {
    a->penalty[2] = above > g.M[k] - 2 * h;
    a->penalty[1] = above > g.M[k] - h;
  }
}

void nodesAt(const Grid& g, const double c[3], bool band, Nodes* nd) {
  Axis a[3];
  for (int k = 0; k < 3; ++k) axis(g, k, c[k], band, &a[k]);
  nd->inside = !band;
  for (int k = 0; k < 3 && nd->inside; ++k) nd->inside = !a[k].out[0] && !a[k].out[2];
  int q = 0;
  for (int z = 0; z < 3; ++z)
    for (int y = 0; y < 3; ++y) {
      const double wyz = a[1].w[y] * a[2].w[z], dy = a[1].dw[y] * a[2].w[z], dz = a[1].w[y] * a[2].dw[z];
      const int j = y + 3 * z;
      nd->row[j] = a[0].first + (a[1].first + y) * g.stride[1] + (a[2].first + z) * g.stride[2];
      for (int x = 0; x < 3; ++x, ++q) {
        nd->w[q] = a[0].w[x] * wyz;
        nd->dw[0][q] = a[0].dw[x] * wyz;
        nd->dw[1][q] = a[0].w[x] * dy;
        nd->dw[2][q] = a[0].w[x] * dz;
        if (nd->inside) continue;
        if (band) {
          nd->sel[q] = 1;
          nd->idx[q] = a[0].penalty[x] || a[1].penalty[y] || a[2].penalty[z] ? CELL_PENALTY : CELL_OUT;
        } else if (a[0].out[x] || a[1].out[y] || a[2].out[z]) {
          nd->sel[q] = 1;
          nd->idx[q] = CELL_OUT;
        } else {
          nd->sel[q] = 0;
          nd->idx[q] = nd->row[j] + x;
        }
      }
    }
}

// ---- sums over the nodes

// The interpolated value of m; c times every node value added to comb.
inline double sample(const Map& m, const Nodes& nd, double c, double* comb) {
  double s = 0;
  if (nd.inside) {
    for (int j = 0, q = 0; j < 9; ++j) {
      const float* r = m.base[0] + nd.row[j];
      for (int x = 0; x < 3; ++x, ++q) {
        const double v = r[x];
        s += nd.w[q] * v;
        comb[q] += c * v;
      }
    }
    return s;
  }
  for (int q = 0; q < NODES; ++q) {
    const double v = m.base[nd.sel[q]][nd.idx[q]];
    s += nd.w[q] * v;
    comb[q] += c * v;
  }
  return s;
}

// The same over the nodes of one sign only (positive > 0, else < 0).
inline double sampleSign(const Map& m, const Nodes& nd, bool positive, double c, double* comb) {
  double s = 0;
  for (int q = 0; q < NODES; ++q) {
    const double v = nd.inside ? m.base[0][nd.row[q / 3] + q % 3] : m.base[nd.sel[q]][nd.idx[q]];
    if (positive ? !(v > 0) : !(v < 0)) continue;
    s += nd.w[q] * v;
    comb[q] += c * v;
  }
  return s;
}

void gradientOf(const Nodes& nd, const double* comb, double g[3]) {
  for (int k = 0; k < 3; ++k) {
    double s = 0;
    for (int q = 0; q < NODES; ++q) s += nd.dw[k][q] * comb[q];
    g[k] = s;
  }
}

// ---- hydrogen-bond points

bool isOrigin(const S_AT* a) { return a >= sh->originAtoms && a < sh->originAtoms + VK_ORIGIN_ATOMS; }

void addGradient(S_AT* a, const double g[3]) {
  if (!a || !a->vk || isOrigin(a)) return;
  for (int k = 0; k < 3; ++k) a->vk->grad[k] += g[k];
}

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// A point placed as aftoco places it from a, b, c (length from c, angle
// at c from b, torsion about b-c against a), with the frame that carries a
// gradient at the point back to the three atoms.
struct Placement {
  double p[3];
  double u[3], t[3], w[3], ba[3];
  double lbc, lp, f1, f2, f3, bond;
};

// false where a, b and c lie in a line (the point means nothing there).
bool place(const S_AT* a, const S_AT* b, const S_AT* c, double tau, double angle, double bond, Placement* q) {
  double bc[3];
  q->ba[0] = a->x - b->x, q->ba[1] = a->y - b->y, q->ba[2] = a->z - b->z;
  bc[0] = c->x - b->x, bc[1] = c->y - b->y, bc[2] = c->z - b->z;
  const double lba = std::sqrt(dot(q->ba, q->ba));
  q->lbc = std::sqrt(dot(bc, bc));
  if (!(lba > 0) || !(q->lbc > 0)) return false;
  const double cs = dot(q->ba, bc) / (lba * q->lbc);
  if (1.0 - cs * cs <= 0.0) return false;
  for (int k = 0; k < 3; ++k) q->u[k] = bc[k] / q->lbc;
  const double s = dot(q->ba, q->u);
  double perp[3];
  for (int k = 0; k < 3; ++k) perp[k] = q->ba[k] - s * q->u[k];
  q->lp = std::sqrt(dot(perp, perp));
  if (!(q->lp > 0)) return false;
  for (int k = 0; k < 3; ++k) q->t[k] = perp[k] / q->lp;
  cross(q->u, q->t, q->w);
  q->f1 = -std::cos(angle);
  q->f2 = std::sin(angle) * std::cos(tau);
  q->f3 = std::sin(angle) * std::sin(tau);
  q->bond = bond;
  const double at[3] = {c->x, c->y, c->z};
  for (int k = 0; k < 3; ++k) q->p[k] = at[k] + bond * (q->f1 * q->u[k] + q->f2 * q->t[k] + q->f3 * q->w[k]);
  return true;
}

// The gradient g at the point as gradients of a, b and c (the chain rule
// through the frame u, t, w of place).
void carry(const Placement& q, const double g[3], double ga[3], double gb[3], double gc[3]) {
  double gu[3], gt[3], gw[3], x[3], y[3];
  for (int k = 0; k < 3; ++k) {
    gu[k] = q.bond * q.f1 * g[k];
    gt[k] = q.bond * q.f2 * g[k];
    gw[k] = q.bond * q.f3 * g[k];
  }
  cross(q.t, gw, x);
  cross(gw, q.u, y);
  for (int k = 0; k < 3; ++k) gu[k] += x[k], gt[k] += y[k];
  const double tt = dot(q.t, gt);
  double gp[3];
  for (int k = 0; k < 3; ++k) gp[k] = (gt[k] - tt * q.t[k]) / q.lp;
  const double up = dot(q.u, gp), bu = dot(q.ba, q.u);
  double gba[3];
  for (int k = 0; k < 3; ++k) {
    gba[k] = gp[k] - up * q.u[k];
    gu[k] += -bu * gp[k] - up * q.ba[k];
  }
  const double uu = dot(q.u, gu);
  for (int k = 0; k < 3; ++k) {
    const double gbc = (gu[k] - uu * q.u[k]) / q.lbc;
    ga[k] = gba[k];
    gb[k] = -gba[k] - gbc;
    gc[k] = g[k] + gbc;
  }
}

// The hydrogen-bond energy of one point placed from a, b, c: the sum over
// the point's own nodes of the map values of one sign (S, negated for a
// donor point); f * S when S < 0, its gradient carried to the three atoms.
double pointEnergy(const Pass& p, const Placement& q, bool band, bool donor, double f, S_AT* a, S_AT* b,
                   S_AT* c) {
  const double inner[3] = {1.5 * p.g.h[0], 1.5 * p.g.h[1], 1.5 * p.g.h[2]};
  if (!within(p.g, q.p, inner)) return 0;
  Nodes nd;
  nodesAt(p.g, q.p, band, &nd);
  double comb[NODES] = {};
  const double sign = donor ? -1.0 : 1.0;
  const double S = sign * sampleSign(*p.m[MP_GB], nd, donor, sign, comb);
  if (!(S < 0)) return 0;
  double g[3], ga[3], gb[3], gc[3];
  gradientOf(nd, comb, g);
  for (int k = 0; k < 3; ++k) g[k] *= f;
  carry(q, g, ga, gb, gc);
  addGradient(a, ga);
  addGradient(b, gb);
  addGradient(c, gc);
  return f * S;
}

int mmffOf(const S_AT* a) { return a->code ? a->code->mmffType : 0; }

bool donor(const S_AT* a) {
  return a->name[0] == 'h' && mmffOf(a) != MMFF_HC && atomCode(a) != CODE_NO_DONOR;
}

bool acceptor(const S_AT* a) {
  const char c = a->name[0];
  if (c == 'o') return true;
  if (c != 'n' && c != 's') return false;
  return mmffOf(a) == MMFF_NR || (mmffProp(mmffOf(a)) & 0x1c0) <= 0x80;
}

// gb of one atom: node sums at the atom itself or points placed from it.
double hbond(const Pass& p, S_AT* a, const Nodes& nd, bool band, double occ, double* comb) {
  const Map& gb = *p.m[MP_GB];
  const bool d = donor(a), acc = !d && acceptor(a);
  if (!d && !acc) return 0;
  if (d && p.oldMaps) return -occ * sampleSign(gb, nd, true, -occ, comb);
  if (acc && !p.ecep) return occ * sampleSign(gb, nd, false, occ, comb);
  double f = 1.0;
  if (atomCode(a) == CODE_HALF_HBOND) f = 0.5;
  Placement q;
  if (d) {
    S_AT* parent = a->vk ? a->vk->parent : nullptr;
    S_AT* grand = parent && parent->vk ? parent->vk->parent : nullptr;
    if (!grand || !place(grand, parent, a, 0, kDonorAngle, kDonorPoint, &q)) return 0;
    return pointEnergy(p, q, band, true, f * occ, grand, parent, a);
  }
  double angle = 0, step = 0;
  S_AT *r1 = nullptr, *r2 = nullptr;
  const int k = calcAcceptorParams(a, &angle, &step, &r1, &r2);
  if (k <= 0 || !r1 || !r2) return 0;
  if (k == 3 && f == 1.0) f = 0.66;
  const double D = p.oldMaps ? 1.7 : 1.2;
  double e = 0;
  for (int i = 1; i <= k; ++i) {
    if (!place(r2, r1, a, i * step, angle, D, &q)) continue;
    if (p.bug)
      wrou("%s%5d %-4s%c%-3s %c%4d%c   %8.3f%8.3f%8.3f%6.2f%6.2f\n", "ATOM", i, "C", ' ', "ACC", 'A', 1, ' ', q.p[0],
           q.p[1], q.p[2], 1.00, 20.00);
    e += pointEnergy(p, q, band, false, f * occ, r2, r1, a);
  }
  return e;
}

// ---- the terms of one atom

// Rvw and element number of the atom's van der Waals type (0 without one).
const S_VWTY* vdwType(const S_AT* a) {
  const int t = a->code ? a->code->vdwType : -1;
  return sh->vwty && t >= 0 && t < sh->nvwty ? &sh->vwty[t] : nullptr;
}

double excludedVolume(const S_AT* a) {
  const int t = a->code ? a->code->hydrationType : -1;
  return sh->hdty && t >= 0 && t < HD_TYPES ? sh->hdty[t].volume : 0;
}

// The hydrophobic-surface factor k of the atom, 0 without a surface class.
double surfaceFactor(const S_AT* a) {
  const int m = mmffOf(a);
  if (m < 0 || m >= MMFF_TYPES) return 0;
  int klass = 0;
  if (mmffeq_[m][1] == 1 && mmffeq_[m][0] != 3) klass = mmffeq_[m][0];
  else if (m == 15 || m == 44 || (m >= 11 && m <= 14)) klass = mmffeq_[m][0];
  const int code = atomCode(a);
  switch (klass) {
    case 0: return 0;
    case 1: return code == 111 ? 11 : code == 112 ? 10 : code == 113 ? 7 : 10;
    case 11: return 4;
    case 12: return 13;
    case 13: return 18;
    case 14: return 23;
    case 15: return code == 251 ? 5 : 0;
    case 44: return 8;
    default: return 6;
  }
}

// The atom code's weight of property map k.
double propertyWeight(const S_AT* a, int k) { return a->code->prop[k]; }

// The surface area (and Born radius) from "m_ga": I and its gradient at
// the atom's nodes, or the outside cell without gradient (nd null).
void accessibility(const Pass& p, S_AT* a, const Nodes* nd) {
  const Map& ga = *p.m[MP_GA];
  double area = ga.extra[CELL_OUT], g[3] = {0, 0, 0};
  if (nd) {
    double comb[NODES] = {};
    area = sample(ga, *nd, 1.0, comb);
    gradientOf(*nd, comb, g);
  }
  a->area = static_cast<float>(area);
  if (!p.radii) return;
  float* slot = bornSlots(a);
  if (slot) slot[0] = slot[1] = slot[2] = 0;
  // The B-factor scales the area; without a positive one there is no radius.
  const double B = a->bfac;
  if (!(B > 0)) return;
  const double R = 1.0 / (area / B + 0.05);
  a->brad = static_cast<float>(R);
  if (slot)
    for (int k = 0; k < 3; ++k) slot[k] = static_cast<float>(-R * R / B * g[k]);
}

// The terms of an atom inside the grid or in the margin band.
void interpolated(Pass& p, S_AT* a, bool band, Share* s) {
  const double c3[3] = {a->x, a->y, a->z};
  Nodes nd;
  nodesAt(p.g, c3, band, &nd);
  if (p.access) accessibility(p, a, &nd);
  double comb[NODES] = {};
  const double occ = p.occupancy ? a->occ : 1.0;
  const bool pointOnly = atomCode(a) == CODE_ACCEPTOR_POINT;
  const bool hydrogen = a->name[0] == 'h';
  if (!pointOnly && p.on[EG_GE]) {
    const double q = a->vk ? a->vk->chargeCopy : a->charge;
    const double c = q / p.diel * occ;
    s->e[EG_GE] = c * sample(*p.m[MP_GE], nd, c, comb);
    const double V = p.m[MP_GD] ? excludedVolume(a) : 0;
    if (V != 0) {
      const double cd = 1.38 * V / p.diel * occ;
      s->e[EG_GE] += cd * sample(*p.m[MP_GD], nd, cd, comb);
    }
  }
  if (!pointOnly && hydrogen && p.on[EG_GH]) {
    const double c = (mmffOf(a) == MMFF_HC ? 1.0 : 0.5) * occ;
    s->e[EG_GH] = c * sample(*p.m[MP_GH], nd, c, comb);
  }
  if (!pointOnly && !hydrogen && p.on[EG_GC]) {
    const S_VWTY* t = vdwType(a);
    const Map* m = p.m[MP_GL] && t && t->rvw >= 1.8 ? p.m[MP_GL] : p.m[MP_GC];
    double c = p.gcMethod == 1 ? -(t ? t->element : 0) : p.gcMethod == 2 ? a->brad : mmffOf(a) == MMFF_OH2 ? 2.0 : 1.0;
    c *= occ;
    const double I = sample(*m, nd, c, comb);
    s->e[EG_GC] = c * I;
    if (I > 0.8 * p.maxVw) p.hot++;
  }
  if (!pointOnly && p.on[EG_GS]) {
    const double k = surfaceFactor(a);
    if (k != 0) {
      const double c = p.tension * k * occ;
      s->e[EG_GS] = c * sample(*p.m[MP_GS], nd, c, comb);
    }
  }
  if (!pointOnly && p.on[EG_GP]) {
    double e = 0;
    for (int k = 0; k < GP_MAPS; ++k) {
      const Map* m = p.m[MP_G1 + k];
      const double c = m ? propertyWeight(a, k) * p.gpw[k] * occ : 0;
      if (c != 0) e -= c * sample(*m, nd, -c, comb);
    }
    s->e[EG_GP] = e;
  }
  if (p.on[EG_GB]) s->e[EG_GB] = hbond(p, a, nd, band, occ, comb);
  double g[3];
  gradientOf(nd, comb, g);
  addGradient(a, g);
}

// Outside the grid and any margin: the constant van der Waals penalty.
void beyond(const Pass& p, const S_AT* a, Share* s) {
  if (p.zeroPenalty || atomCode(a) == CODE_ACCEPTOR_POINT) return;
  if (a->name[0] == 'h') {
    if (p.on[EG_GH]) s->e[EG_GH] = p.maxVw;
  } else if (p.on[EG_GC]) {
    s->e[EG_GC] = p.maxVw;
  }
}

// ---- set-up

bool termOn(int t) { return sh->terms[t].active != 0; }

// The maps of the active terms (a term whose first map is missing switched
// off), their common grid, layer and extra cells. 1 to evaluate; 0 when
// nothing is to be done or after an error.
int prepare(Pass* p) {
  S_GRTERM* table = grTermTable();
  if (!table) return 0;
  const bool born = settingChoice("electroMethod", 1) == 4;
  S_VAMP* ga = table[GR_GE].maps[1];
  bool any = false;
  for (int t = 0; t < EG_COUNT; ++t) {
    p->on[t] = termOn(kTermOf[t]);
    any = any || p->on[t];
  }
  p->access = usable(ga) && (termOn(TM_SF) || (p->on[EG_GE] && born));
  if (!any && !p->access) return 0;
  S_VAMP* raw[MP_COUNT] = {};
  const S_VAMP* geometry = p->access ? ga : nullptr;
  for (int t = 0; t < EG_COUNT; ++t) {
    if (!p->on[t]) continue;
    S_GRTERM& row = table[kRowOf[t]];
    if (!usable(row.maps[0])) {
      p->on[t] = false;
      sh->terms[kTermOf[t]].active = 0;
      continue;
    }
    if (!checkAxes(row.maps[0])) return 0;
    geometry = row.maps[0];
    switch (t) {
      case EG_GH: raw[MP_GH] = row.maps[0]; break;
      case EG_GC: raw[MP_GC] = row.maps[0], raw[MP_GL] = row.maps[1]; break;
      case EG_GE: raw[MP_GE] = row.maps[0], raw[MP_GD] = row.maps[2]; break;
      case EG_GB: raw[MP_GB] = row.maps[0]; break;
      case EG_GS: raw[MP_GS] = row.maps[0]; break;
      case EG_GP:
        for (int k = 0; k < GP_MAPS; ++k) raw[MP_G1 + k] = row.maps[k];
        break;
    }
  }
  if (p->access) raw[MP_GA] = ga;
  if (!geometry) return 0;
  const int layer = static_cast<int>(settingInteger("grid4Dlayer", 1));
  for (int k = 0; k < MP_COUNT; ++k) {
    if (raw[k] && !usable(raw[k])) raw[k] = nullptr;  // an empty companion map
    if (!raw[k]) continue;
    if (!sameGrid(raw[k], geometry)) return wrer("[2985]  All potential maps used should have the same dimensions");
    if (layer >= 2 && layersOf(raw[k]) < layer)
      return wrer("layer number %d out of range 1:%d", layer, layersOf(raw[k]));
  }
  setGrid(&p->g, geometry, settingReal("GRID.margin", 0));
  // The penalty value and the extra cells.
  p->maxVw = settingReal("GRID.maxVw", 4.0);
  p->zeroPenalty = settingChoice("GRID.gcghExteriorPenalty", 0) == 1;
  p->gcMethod = settingChoice("gcMethod", 0);
  const double P = p->zeroPenalty ? 0 : p->gcMethod == 1 ? -p->maxVw : p->maxVw;
  const long long values = p->g.stride[2] * p->g.n[2];
  for (int k = 0; k < MP_COUNT; ++k) {
    p->m[k] = nullptr;
    if (!raw[k]) continue;
    Map& m = p->store[k];
    const bool vw = k == MP_GH || k == MP_GC || k == MP_GL;
    const double access = k == MP_GA ? (born ? 0 : 1) : 0;
    m.extra[CELL_OUT] = static_cast<float>(p->g.margin ? access : vw ? P : access);
    m.extra[CELL_PENALTY] = static_cast<float>(vw ? P : k == MP_GA ? 1 : 0);
    m.base[0] = raw[k]->grid + (layer >= 2 ? static_cast<long long>(layer - 1) * values : 0);
    m.base[1] = m.extra;
    p->m[k] = &m;
  }
  p->born = born;
  p->radii = born && termOn(TM_EL);
  return 1;
}

void readSettings(Pass* p) {
  p->diel = settingReal("dielConst", 4.0);
  p->tension = settingReal("surfaceTension", 0.012);
  p->occupancy = settingChoice("GRID.weight", 0) == 1;
  p->oldMaps = settingOn("l_oldMaps");
  p->ecep = settingOn("l_ecep");
  p->bug = settingOn("l_bug");
  p->slot = slotBit(sh->slat1);
  const S_VADBAY* w = static_cast<const S_VADBAY*>(settingRecord("gpWeights", WD_RARRAY));
  for (int k = 0; k < GP_MAPS; ++k) p->gpw[k] = w && w->pt && k < w->size ? w->pt[k] : 0;
  if (!p->listing) return;
  const char* names[EG_COUNT] = {"LIGAND.ghWeight", "LIGAND.gcWeight", "LIGAND.geWeight",
                                 "LIGAND.gbWeight", "LIGAND.gsWeight", "LIGAND.gpWeight"};
  for (int t = 0; t < EG_COUNT; ++t) p->lw[t] = settingReal(names[t], 1.0);
}

bool scored(const S_AT* a, uint32_t slot) {
  if (!(a->selMask & slot) || !a->code) return false;
  return (!isVirtual(a) && (a->selMask & 1u)) || atomCode(a) == CODE_ACCEPTOR_POINT;
}

// The next scored atom after a along the chain, or null.
const S_AT* nextScored(const S_AT* a, uint32_t slot) {
  for (a = a ? a->next : nullptr; a && !scored(a, slot); a = a->next) {
  }
  return a;
}

// Asks for the nine node rows of an atom inside the grid in every map, so
// that large maps are read from memory for several atoms at once rather
// than one row after the other. A hint only.
void prefetch(const Pass& p, const S_AT* a) {
  if (!a) return;
  const double c[3] = {a->x, a->y, a->z};
  long long first[3];
  for (int k = 0; k < 3; ++k) {
    const double u = (c[k] - p.g.o[k]) / p.g.h[k];
    if (!(u > 0.5 && u < static_cast<double>(p.g.n[k]) - 1.5)) return;  // near a face or outside
    first[k] = static_cast<long long>(std::floor(u + 0.5)) - 1;
  }
  const long long row0 = first[0] + first[1] * p.g.stride[1] + first[2] * p.g.stride[2];
  for (int k = 0; k < MP_COUNT; ++k) {
    if (!p.m[k]) continue;
    const float* v = p.m[k]->base[0] + row0;
    for (int z = 0; z < 3; ++z)
      for (int y = 0; y < 3; ++y) {
        const float* r = v + y * p.g.stride[1] + z * p.g.stride[2];
        __builtin_prefetch(r);
        __builtin_prefetch(r + 2);
      }
  }
}

}  // namespace gridenergy

int mkGrTerms(int) {
  static const char* const kNames[] = {"m_gh", "m_gc", "m_gl", "m_ge", "m_gb", "m_gs", "m_g1",
                                       "m_g2", "m_g3", "m_g4", "m_g5", "m_g6", "m_g7"};
  S_GRTERM* table = grTermTable();
  if (!table) return 0;
  for (const char* name : kNames) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    if (type != WD_MAP || !v) continue;
    for (int r = 0; r < GR_ROWS; ++r)
      for (int k = 0; k < GR_MAPS; ++k)
        if (table[r].names[k] && !std::strcmp(table[r].names[k], name)) table[r].maps[k] = static_cast<S_VAMP*>(v);
  }
  return 1;
}

double fugdGrid(int perAtom) {
  namespace ge = gridenergy;
  S_TERM* terms = sh->terms;
  bool any = terms[TM_SF].active != 0;
  for (int t = 0; t < ge::EG_COUNT; ++t) {
    terms[ge::kTermOf[t]].val = 0;
    any = any || terms[ge::kTermOf[t]].active;
  }
  ge::Pass p{};
  p.listing = perAtom != 0;
  // The evaluations call this whatever the terms; with neither a grid term
  // nor sf active there is nothing to do, r_2out included.
  if (!any && !p.listing) return 0;
  setSettingReal("r_2out", 0);
  if (p.listing) mkGrTerms(0);
  S_OB* ob = sh->cuob;
  if (!ob || !ge::prepare(&p)) return 0;
  ge::readSettings(&p);
  double sum[ge::EG_COUNT] = {};
  // The rows of the atoms a few places ahead are asked for while an atom
  // is evaluated.
  const int kAhead = 3;
  const S_AT* ahead = obFirstAtom(ob);
  if (ahead && !ge::scored(ahead, p.slot)) ahead = ge::nextScored(ahead, p.slot);
  for (int k = 0; k < kAhead && ahead; ++k, ahead = ge::nextScored(ahead, p.slot)) ge::prefetch(p, ahead);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!ge::scored(a, p.slot)) continue;
    if (ahead) {
      ge::prefetch(p, ahead);
      ahead = ge::nextScored(ahead, p.slot);
    }
    const double c[3] = {a->x, a->y, a->z};
    const int where = ge::classify(p.g, c);
    if (where != ge::AT_INNER && p.access) ge::accessibility(p, a, nullptr);
    ge::Share s;
    if (where == ge::AT_INNER || where == ge::AT_BAND) ge::interpolated(p, a, where == ge::AT_BAND, &s);
    else if (where == ge::AT_BEYOND) ge::beyond(p, a, &s);
    double e = 0;
    for (int t = 0; t < ge::EG_COUNT; ++t) e += s.e[t], sum[t] += s.e[t];
    if (a->re) a->re->reey = static_cast<float>(a->re->reey + e);
    if (!p.listing) continue;
    if (a->re && a->re->ml) a->re->ml->flags |= 0x10000u;
    double b = 20;
    for (int t = 0; t < ge::EG_COUNT; ++t) b += p.lw[t] * s.e[t];
    a->bfac = static_cast<float>(b);
  }
  double total = 0;
  for (int t = 0; t < ge::EG_COUNT; ++t) {
    terms[ge::kTermOf[t]].val = sum[t];
    total += sum[t];
  }
  setSettingReal("r_2out", p.hot);
  return total;
}
