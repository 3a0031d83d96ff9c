// Drawers called while a representation list is open: single-atom marks,
// the lines of the chemistry wire style, wire polyhedra, circles and
// spheres, and helix cylinders. The line drawers only add vertex pairs to
// the caller's GL_LINES run.
#include "graphics/display/dsdraw.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "engine/forcefield/energy/colortable.h"
#include "engine/functions/objects/mathhelp.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/glsetup.h"

namespace dsdraw {

// Leaves the current GL colour as it was when the palette is empty or the index is out of range.
void paletteColor(int i) {
  if (nkr <= 0 || i < 0 || i >= KR_SIZE) return;
  glColor4f(kr[i].r, kr[i].g, kr[i].b, kr[i].a);
}

void line(const double* p, const double* q) {
  glVertex3dv(p);
  glVertex3dv(q);
}

bool present(const S_AT* a) { return a->selMask & 1u; }
// The element from the atom's code decides; only an atom without one is judged by its name, and
// then any name starting with h counts as hydrogen.
bool hydrogen(const S_AT* a) {
  if (a->code && a->code->element[0]) return strcmp(a->code->element, "h") == 0;
  return a->name[0] == 'h';
}
int mmff(const S_AT* a) { return a->code ? a->code->mmffType : 0; }
// Every code with bit 4 set folds into kind 4, so 5 and 6 become 4 while 2 and 3 stay as they are.
int kindOf(int t) { return (t & 4) ? 4 : t; }
// Codes are packed four bits to a neighbour, in the order of nb: a value of 0x21 gives neighbour 0
// code 1 and neighbour 1 code 2.
int bondCode(const S_AT* a, int i) { return static_cast<int>((a->bondCodes >> (4 * i)) & 15); }

// Reference search on one side: neighbours of x other than y that are
// present heavy atoms; cand the last of bond kind g, else the first.
void refSide(const S_AT* x, const S_AT* y, int g, int* same, S_AT** cand) {
  *same = 0, *cand = nullptr;
  S_AT *first = nullptr, *last = nullptr;
  if (!x->nb) return;
  for (int i = 0; x->nb[i]; ++i) {
    S_AT* n = x->nb[i];
    if (n == y || !present(n) || hydrogen(n)) continue;
    if (!first) first = n;
    // Bond codes are read for the first eight neighbours only; a later one can still serve as
    // first.
    if (i < 8 && kindOf(bondCode(x, i)) == g) ++*same, last = n;
  }
  *cand = last ? last : first;
}

void cross3(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// Finds the edges by length instead of from a table: each vertex pair whose squared distance
// matches len2 to one part in a million becomes a line. The vertices in v are offsets from the
// centre P.
void edges(const double (*v)[3], int n, double len2, double P[3]) {
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      double d = 0;
      for (int c = 0; c < 3; ++c) d += (v[i][c] - v[j][c]) * (v[i][c] - v[j][c]);
      if (std::fabs(d - len2) > 1e-6 * len2) continue;
      glVertex3d(P[0] + v[i][0], P[1] + v[i][1], P[2] + v[i][2]);
      glVertex3d(P[0] + v[j][0], P[1] + v[j][1], P[2] + v[j][2]);
    }
}

}  // namespace dsdraw

using namespace dsdraw;

// All six vertex pairs are edges, so no length test is needed. The squared lengths are 0.49 and
// 0.490025 times e squared, a difference that the tolerance of edges() would reject.
void drawTetra(double x, double y, double z, double e) {
  const double a = 0.35 * e, b = 0.2475 * e;
  const double v[4][3] = {{a, 0, b}, {-a, 0, b}, {0, a, -b}, {0, -a, -b}};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      glVertex3d(x + v[i][0], y + v[i][1], z + v[i][2]);
      glVertex3d(x + v[j][0], y + v[j][1], z + v[j][2]);
    }
}

// Here e is half the edge length, since the corners lie at plus and minus e.
void drawCube(double x, double y, double z, double e) {
  // One path of 15 segments over the 12 edges (three walked twice).
  static const int path[16][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1},
                                  {1, -1, 1},   {1, 1, 1},   {-1, 1, 1}, {-1, -1, 1}, {-1, 1, 1},  {-1, 1, -1},
                                  {1, 1, -1},   {1, 1, 1},   {1, -1, 1}, {1, -1, -1}};
  for (int i = 0; i < 15; ++i) {
    glVertex3d(x + e * path[i][0], y + e * path[i][1], z + e * path[i][2]);
    glVertex3d(x + e * path[i + 1][0], y + e * path[i + 1][1], z + e * path[i + 1][2]);
  }
}

void drawOcta(double x, double y, double z, double e) {
  const double v[6][3] = {{e, 0, 0}, {-e, 0, 0}, {0, e, 0}, {0, -e, 0}, {0, 0, e}, {0, 0, -e}};
  double P[3] = {x, y, z};
  // Neighbouring corners such as (e,0,0) and (0,e,0) are 2*e*e apart when squared; opposite
  // corners give 4*e*e and are left out.
  edges(v, 6, 2 * e * e, P);
}

void drawIcos(double x, double y, double z, double e) {
  // The ratio b/a must stay the golden ratio: only then do all 30 edges have the same length 2a,
  // which the call of edges() below relies on.
  const double a = 5.257311 * e / 8.5, b = 8.506508 * e / 8.5;
  double v[12][3];
  int n = 0;
  for (int s1 = -1; s1 <= 1; s1 += 2)
    for (int s2 = -1; s2 <= 1; s2 += 2) {
      const double p = s1 * a, q = s2 * b;
      v[n][0] = 0, v[n][1] = p, v[n][2] = q, ++n;
      v[n][0] = p, v[n][1] = q, v[n][2] = 0, ++n;
      v[n][0] = q, v[n][1] = 0, v[n][2] = p, ++n;
    }
  double P[3] = {x, y, z};
  edges(v, 12, 4 * a * a, P);
}

// Opens its own primitive, so it must not be called inside a caller's glBegin/glEnd run.
void drawCircle(int n, int plane, double cx, double cy, double cz, double r) {
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n, c = r * std::cos(t), s = r * std::sin(t);
    if (plane == 0) glVertex3d(cx, cy + c, cz + s);
    else if (plane == 1) glVertex3d(cx + c, cy, cz + s);
    else glVertex3d(cx + c, cy + s, cz);
  }
  glEnd();
}

void drawSphere(int n, bool bx, bool by, bool bz, double cx, double cy, double cz, double R) {
  if (n <= 0) return;
  for (int i = 0; i <= 2 * n; ++i) {
    double o = -R + i * R / n;
    // The outermost circles would shrink to points at the poles, so both are moved 0.01 inwards.
    // With R = 1 the pole circle then gets a radius of about 0.14.
    if (i == 0) o += 0.01;
    if (i == 2 * n) o -= 0.01;
    const double r = std::sqrt(std::fmax(0.0, R * R - o * o));
    if (bx) drawCircle(2 * n, 0, cx + o, cy, cz, r);
    if (by) drawCircle(2 * n, 1, cx, cy + o, cz, r);
    if (bz) drawCircle(2 * n, 2, cx, cy, cz + o, r);
  }
}

// Subtracts the squared projection on u from the squared distance to p, which holds only for a
// unit u. Rounding can leave a tiny negative result for an atom on the line.
double rasqat(const S_AT_* a, double px, double py, double pz, double ux, double uy, double uz) {
  const double d[3] = {a->x - px, a->y - py, a->z - pz};
  const double t = d[0] * ux + d[1] * uy + d[2] * uz;
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - t * t;
}

void drawSingleAtom(S_AT_* atom, unsigned long long flags) {
  const double sr = settingReal("GRAPHICS.stickRadius", 0.09) * settingReal("GRAPHICS.ballStickRatio", 1.8);
  double a;
  if (flags & SINGLE_TETHER) {
    // Half the length of the cross arms: 0.324 with the default settings when uncoloured,
    // otherwise a fixed 0.3.
    a = (flags & SINGLE_NO_COLOR) ? 2 * sr : 0.3;
    if (!(flags & SINGLE_NO_COLOR)) {
      double d2 = 0;
      S_AT* t = atom->vk ? atom->vk->tetherTo : nullptr;
      if (t && (atom->dsw[0] & DS_TETHER)) {
        const double dz = atom->z - t->z;
        // Choice 2 of tzMethod counts only the displacement in z; the others use the full squared
        // distance.
        d2 = settingChoice("tzMethod", 0) == 2
                 ? dz * dz
                 : (atom->x - t->x) * (atom->x - t->x) + (atom->y - t->y) * (atom->y - t->y) + dz * dz;
      }
      // Up to the cutoff the mark keeps the colour for 0. Beyond it the argument is a hundredth of
      // the squared distance, so 5 Angstrom gives 0.25.
      const S_RAINBOW* c = vkRainbowSqrt(d2 > sh->ext->gfTetherCut2 ? 0.01 * d2 : 0);
      glColor4f(c->r, c->g, c->b, c->a);
    }
  } else {
    const int style = settingChoice("atomSingleStyle", 1);
    if (!(flags & (SINGLE_COLOR_SET | SINGLE_NO_COLOR))) paletteColor(atom->wireColor);
    if (style == 0) {
      drawTetra(atom->x, atom->y, atom->z, sr);
      return;
    }
    if (style == 2) {
      // Points cannot be added to a GL_LINES run, so the caller's run is closed and opened again.
      // The caller must therefore be inside such a run, with its vertex pairs complete.
      glEnd();
      glBegin(GL_POINTS);
      glVertex3d(atom->x, atom->y, atom->z);
      glEnd();
      glBegin(GL_LINES);
      return;
    }
    // The default radius gives 0.081, so 0.3 applies; the arms grow only once sr exceeds 0.6.
    a = std::fmax(0.5 * sr, 0.3);
  }
  glVertex3d(atom->x - a, atom->y, atom->z);
  glVertex3d(atom->x + a, atom->y, atom->z);
  glVertex3d(atom->x, atom->y - a, atom->z);
  glVertex3d(atom->x, atom->y + a, atom->z);
  glVertex3d(atom->x, atom->y, atom->z - a);
  glVertex3d(atom->x, atom->y, atom->z + a);
}

int drawChemBond(S_AT_* a, S_AT_* b, int k, int ca, int cb) {
  if (k > 6) return 0;
  int g = (k & 4) ? 4 : k;
  const int ma = mmff(a), mb = mmff(b);
  // This test precedes the one for single bonds, so these type pairs get a dashed line even with
  // code 1. The 41-32 pair below needs a code of at least 2.
  if ((ma == 57 && (mb == 55 || mb == 56)) || (mb == 57 && (ma == 55 || ma == 56))) {
    g = 7;
  } else {
    if (g <= 1) return 0;
    if ((ma == 41 && mb == 32) || (mb == 41 && ma == 32)) g = 7;
  }
  // With equal colours one call draws the whole bond, and the pointer order picks which. With
  // different colours both calls go on, each drawing its half from the midpoint, so the bond must
  // be offered from both ends.
  if (ca == cb && !(a < b)) return 1;  // drawn once, by the other atom
  // Reference atom for the plane of the lines.
  int sameA, sameB;
  S_AT *candA, *candB;
  refSide(a, b, g, &sameA, &candA);
  S_AT* ref = nullptr;
  // A single neighbour of the same bond kind on a's side fixes the plane; otherwise b's side is
  // preferred. Kind 7 never matches a stored code, so it takes the latter route.
  if (sameA == 1) {
    ref = candA;
  } else {
    refSide(b, a, g, &sameB, &candB);
    ref = candB ? candB : candA;
  }
  const double B[3] = {a->x - b->x, a->y - b->y, a->z - b->z};
  double A[3];
  if (ref)
    A[0] = a->x - ref->x, A[1] = a->y - ref->y, A[2] = a->z - ref->z;
  else
    A[0] = B[1], A[1] = B[2], A[2] = -B[0];
  double t[3], d[3];
  cross3(A, B, t);
  // The double cross product leaves the part of A perpendicular to the bond, reversed. As A points
  // away from the reference atom, d points towards it: the dashed line lies on that side and the
  // solid one opposite.
  cross3(t, B, d);
  double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // The length is zero when the reference lies on the bond line, or without a reference for a bond
  // along (1,-1,1), where the substitute A is parallel to B. A fixed diagonal unit vector then
  // serves.
  if (l > 0)
    d[0] /= l, d[1] /= l, d[2] /= l;
  else
    d[0] = d[1] = d[2] = 0.57735;
  const double pa[3] = {a->x, a->y, a->z};
  double E[3];
  if (ca == cb)
    E[0] = b->x, E[1] = b->y, E[2] = b->z;
  else
    E[0] = 0.5 * (a->x + b->x), E[1] = 0.5 * (a->y + b->y), E[2] = 0.5 * (a->z + b->z);
  const double sep = settingReal("wireBondSeparation", 0.15);
  // With the default 0.15 a double bond has lines at plus and minus 0.075, a triple bond at plus
  // and minus 0.15 around the centre line.
  const double s = g == 3 ? sep : 0.5 * sep;
  const double w[3] = {d[0] * s, d[1] * s, d[2] * s};
  auto shifted = [&](const double* p, double f, double* out) {
    for (int i = 0; i < 3; ++i) out[i] = p[i] + f * w[i];
  };
  double p1[3], p2[3];
  shifted(E, -1, p1);
  shifted(pa, -1, p2);
  line(p1, p2);
  if (g == 2 || g == 3) {
    if (g == 3) line(E, pa);
    shifted(E, 1, p1);
    shifted(pa, 1, p2);
    line(p1, p2);
  } else if (g == 4 || g == 7) {
    const double L = std::sqrt((pa[0] - E[0]) * (pa[0] - E[0]) + (pa[1] - E[1]) * (pa[1] - E[1]) +
                               (pa[2] - E[2]) * (pa[2] - E[2]));
    const double f = g == 7 ? 1.2 : 2.8;
    // For kind 4 and L = 0.7 the period is 0.42, and 1.67 rounds to 2 dashes. A very short piece
    // still gets one.
    int n = static_cast<int>(std::floor(L / (f * sep) + 0.5));
    if (n < 1) n = 1;
    double sg[3];
    // A period is four units, three drawn and one gap. Starting half a unit in leaves half a gap
    // at either end, so two halves drawn from the two atoms meet in a full gap.
    for (int i = 0; i < 3; ++i) sg[i] = (pa[i] - E[i]) / (4 * n);
    double st[3];
    shifted(E, 1, st);
    for (int i = 0; i < 3; ++i) st[i] += 0.5 * sg[i];
    for (int j = 0; j < n; ++j) {
      double q0[3], q1[3];
      for (int i = 0; i < 3; ++i) q0[i] = st[i] + 4 * j * sg[i], q1[i] = q0[i] + 3 * sg[i];
      line(q0, q1);
    }
  }
  return 1;
}

// The axis is the summed O-to-C direction of the carbonyls and the centre is the mean of their
// atoms. Every path returns 1, even when no axis can be found and out is left unwritten, so a
// measuring caller has to preset it.
int mkHelicalCylinder(S_RE_* first, S_RE_* end, int, double* out) {
  if (!first) return 1;
  double c[3] = {0, 0, 0}, axis[3] = {0, 0, 0};
  int n = 0;
  S_AT *F = nullptr, *L = nullptr;
  for (S_RE* re = first; re && re != end && re->ml == first->ml; re = re->next) {
    S_AT* lastC = nullptr;
    // The atom chain runs on into the next residue, so the test of a->re ends the loop.
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
      const bool isC = strcmp(a->name, "c") == 0, isO = strcmp(a->name, "o") == 0;
      if (!isC && !isO) continue;
      c[0] += a->x, c[1] += a->y, c[2] += a->z, ++n;
      if (isC) {
        lastC = a, L = a;
        // An o is paired with the last c before it in the same residue; an o that comes first
        // counts for the centre but not for the axis.
        if (re == first && !F) F = a;
      } else if (lastC) {
        axis[0] += lastC->x - a->x, axis[1] += lastC->y - a->y, axis[2] += lastC->z - a->z;
      }
    }
  }
  const double al = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  if (!n || al == 0 || !L) return 1;
  for (double& v : c) v /= n;
  const double u[3] = {axis[0] / al, axis[1] / al, axis[2] / al};
  double worst = 0;
  for (S_RE* re = first; re && re != end && re->ml == first->ml; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      if (strcmp(a->name, "c") == 0) worst = std::fmax(worst, rasqat(a, c[0], c[1], c[2], u[0], u[1], u[2]));
  double R = settingReal("GRAPHICS.ribbonCylinderRadius", 2.0);
  // Written as a negated comparison so that a NaN also falls back to 2.0.
  if (!(R > 0.05)) R = 2.0;
  if (out) {
    *out = std::sqrt(worst);
    return 1;
  }
  // Such a large radius switches the drawing off, while measuring has already been answered above.
  if (R >= 3.1) return 1;
  if (!F) F = L;
  // Cut down to two decimals: a sum of 2.193 gives 2.19.
  const double Rd = std::floor((settingReal("GRAPHICS.wormRadius", 0.14) + 0.05 + R) * 100) / 100;
  // The default quality of 5 would give 10 segments and is raised to 14; quality 8 gives 16.
  int nseg = 2 * static_cast<int>(settingInteger("GRAPHICS.quality", 5));
  if (nseg < 14) nseg = 14;
  auto along = [&](const S_AT* a, double extra, double* p) {
    const double t = (a->x - c[0]) * u[0] + (a->y - c[1]) * u[1] + (a->z - c[2]) * u[2] + extra;
    for (int i = 0; i < 3; ++i) p[i] = c[i] + t * u[i];
  };
  double S[3], E[3], p[3], q[3];
  // In an alpha helix the O-to-C direction points back to the chain start, so the positive extra
  // lengthens the cylinder beyond the first carbon.
  along(F, 1.5, S);
  along(L, 0, E);
  cross3(u, S, p);
  double pl = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  if (pl == 0) return 1;
  for (double& v : p) v /= pl;
  // p, q and u are now perpendicular unit vectors, which lets ring() use its direction directly as
  // the normal.
  cross3(u, p, q);
  float col[4] = {1, 1, 1, 1};
  // The first residue colours the whole cylinder; an index outside the palette leaves it white.
  int ci = first->ribbonColor;
  if (vxConnect && first->ml && (first->ml->selMask & slotBit(2))) ci = vkfnkr("lightyellow");
  if (nkr > 0 && ci >= 0 && ci < KR_SIZE) col[0] = kr[ci].r, col[1] = kr[ci].g, col[2] = kr[ci].b, col[3] = kr[ci].a;
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, col);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, col);
  glColor4fv(col);
  auto ring = [&](const double* centre, double th, double* v, double* nrm) {
    for (int i = 0; i < 3; ++i) {
      nrm[i] = std::cos(th) * p[i] + std::sin(th) * q[i];
      v[i] = centre[i] + Rd * nrm[i];
    }
  };
  double v[3], nr[3];
  glBegin(GL_TRIANGLE_STRIP);
  // Runs to nseg inclusive so that the last pair closes the seam. The ring at E is turned by half
  // a segment, which makes the side triangles evenly staggered.
  for (int k = 0; k <= nseg; ++k) {
    const double th = -2 * M_PI * k / nseg;
    ring(S, th, v, nr);
    glNormal3dv(nr);
    glVertex3dv(v);
    ring(E, th - M_PI / nseg, v, nr);
    glNormal3dv(nr);
    glVertex3dv(v);
  }
  glEnd();
  for (int end2 = 0; end2 < 2; ++end2) {
    const double* centre = end2 ? E : S;
    const double sign = end2 ? 1 : -1;
    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(sign * u[0], sign * u[1], sign * u[2]);
    glVertex3dv(centre);
    for (int k = 0; k <= nseg; ++k) {
      // Uses the same angles as the side strip, including the half-segment turn at E, so that the
      // cap rims meet the side without cracks.
      ring(centre, -2 * M_PI * k / nseg - (end2 ? M_PI / nseg : 0), v, nr);
      glVertex3dv(v);
    }
    glEnd();
  }
  return 1;
}
