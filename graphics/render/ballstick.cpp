// Atom balls and bond sticks. In list mode (a view matrix given) every
// stick is a call of one of the unit stick lists 10098..10105 with the
// radius the lists were compiled with; in immediate mode (no matrix) the
// geometry is emitted at once, which is how display lists being compiled
// receive it.
#include "graphics/render/ballstick.h"
#include "chem/shell/ligand.h"  // isLigandMol
#include "engine/io/write/colorlookup.h"
#include "graphics/display/dsstate.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selection_services.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/rdobject.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "graphics/display/dsdraw.h"
#include "graphics/display/dsextras.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/pixelsizes.h"
#include "graphics/render/solids.h"
#include "graphics/render/spheres.h"

namespace ballstick {

// These values are compared with atomCode(). The range 315 to 322 is inclusive and contains both
// 317 and 322.
enum { CODE_QM = 317, CODE_QV = 322, CODE_PH4_FIRST = 315, CODE_PH4_LAST = 322 };

// The last R and m computed per stick kind.
double cacheR[STICK_KINDS], cacheM[STICK_KINDS];

double stickRadiusSetting() { return settingReal("GRAPHICS.stickRadius", 0.09); }
double ballRatio() { return settingReal("GRAPHICS.ballStickRatio", 1.8); }
int xstickStyle() { return settingChoice("GRAPHICS.xstickStyle", 3); }


// Names must be lower case. "ca", "c5'" and "c5*" match as prefixes, while n, c and p must be the
// whole name, so "ca1" counts and "n1" does not.
bool backboneName(const char* n) {
  return strncmp(n, "ca", 2) == 0 || strcmp(n, "n") == 0 || strcmp(n, "c") == 0 || strcmp(n, "p") == 0 ||
         strncmp(n, "c5'", 3) == 0 || strncmp(n, "c5*", 3) == 0;
}

bool hydrogenName(const char* n) { return n[0] == 'h'; }

// An atom without a code entry gives 0, which matches none of the types tested in
// drawNonSingleBondXStick.
int mmff(const S_AT* a) { return a->code ? a->code->mmffType : 0; }

bool ringMarked(const S_AT* a) { return (a->ringFlags & 0x80000000u) != 0; }

// Four bits per neighbour, in the order of nb: with bondCodes 0x421 neighbour 0 has code 1,
// neighbour 1 code 2 and neighbour 2 code 4.
int bondCode(const S_AT* a, int i) { return static_cast<int>((a->bondCodes >> (4 * i)) & 15); }

// RGBA of palette entry i; opaque white when the palette lacks it.
void rgba(int i, float out[4]) {
  // White is written first, so the early return still leaves all four values set.
  out[0] = out[1] = out[2] = out[3] = 1.0f;
  if (nkr <= 0 || i < 0 || i >= KR_SIZE) return;
  out[0] = kr[i].r, out[1] = kr[i].g, out[2] = kr[i].b, out[3] = kr[i].a;
}

int lightyellow() {
  const int k = vkfnkr("lightyellow");
  return k >= 0 ? k : 0;
}

// Style as the drawers see it (an editor tool toggled would count style 3
// as 2; the editor tools are not part of this build).
int effectiveStyle(const S_AT*) { return xstickStyle(); }

double dist(const S_AT* a, const S_AT* b) {
  const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The neighbour's bond class of code t, and this bond's class.
int neighbourClass(int t) { return t > 6 ? 1 : t >= 4 ? 4 : t; }
// Code 7, which drawNonSingleBondXStick assigns itself, counts as class 1 here, so its plane is
// sought among singly bonded neighbours; 4, 5 and 6 share class 4.
int bondClass(int t) { return t == 7 ? 1 : (t >= 4 && t <= 6) ? 4 : t; }

// Plane atom search on one side: neighbours of x other than y whose bond
// has the class of this bond (and, for aromatic kinds, whose ring mark
// equals y's). count receives the matches, last the last match, first the
// first other neighbour.
void planeSide(const S_AT* x, const S_AT* y, int type, int* count, S_AT** last, S_AT** first) {
  *count = 0, *last = nullptr, *first = nullptr;
  if (!x->nb) return;
  const int cls = bondClass(type);
  for (int i = 0; x->nb[i]; ++i) {
    S_AT* n = x->nb[i];
    if (n == y) continue;
    // Taken before the class tests, so that a fallback direction exists even when no neighbour
    // matches.
    if (!*first) *first = n;
    // The code of neighbour 7 sits in bits 28 to 31; later neighbours are not tested for their
    // class but can still become first.
    if (i >= 8) continue;
    if (neighbourClass(bondCode(x, i)) != cls) continue;
    // Bit 2 is set in 4, 5, 6 and also 7, so the ring mark counts for all four types.
    if ((type & 4) && ringMarked(n) != ringMarked(y)) continue;
    ++*count;
    *last = n;
  }
}

// A single match on a's side decides. With none or several there, b's side is asked: its last
// match, then its first other neighbour; a's candidates come last. The result may therefore be
// bonded to b instead of a, and it is null when neither atom has another neighbour.
S_AT* planeAtom(const S_AT* a, const S_AT* b, int type) {
  int na, nb;
  S_AT *lastA, *firstA, *lastB, *firstB;
  planeSide(a, b, type, &na, &lastA, &firstA);
  if (na == 1) return lastA;
  planeSide(b, a, type, &nb, &lastB, &firstB);
  if (lastB) return lastB;
  if (firstB) return firstB;
  return lastA ? lastA : firstA;
}

// One piece of a multiple-bond stick from s to e.
void piece(const double* s, const double* e, int colour, int kind, double R, double* matrix) {
  // In list mode R is not used: the thickness is the one compiled into the list of this kind.
  if (matrix) {
    S_DBVECT_ o{s[0], s[1], s[2]}, v{s[0] - e[0], s[1] - e[1], s[2] - e[2]};
    drawStick3d(colour, STICK_LIST_BASE + kind, o, v);
    return;
  }
  float c[4];
  rgba(colour, c);
  // The vector points from e back to s; makeStickNow draws from s to s minus this vector.
  const double B[3] = {s[0] - e[0], s[1] - e[1], s[2] - e[2]};
  makeStickNow(s, B, c, 0, 0, R, 0);
}

// One stick of offset o: PA + o to C + o in hA, then C + o to PB + o in hB
// when the colours differ.
void offsetStick(const S_AT* A, const S_AT* B, const double* o, int hA, int hB, int kind, double R,
                 double* matrix) {
  // Both ends move by the same o, so the stick stays parallel to the bond.
  const double pa[3] = {A->x + o[0], A->y + o[1], A->z + o[2]};
  const double pb[3] = {B->x + o[0], B->y + o[1], B->z + o[2]};
  double c[3];
  // With equal colours c is the far end and one piece covers the bond; otherwise it is the
  // midpoint, and each atom colours the half that starts at it.
  for (int i = 0; i < 3; ++i) c[i] = hA == hB ? pb[i] : 0.5 * (pa[i] + pb[i]);
  piece(pa, c, hA, kind, R, matrix);
  if (hA != hB) piece(pb, c, hB, kind, R, matrix);
}

}  // namespace ballstick

using namespace ballstick;

bool atomHighlighted(const S_AT_* atom) {
  if (!atom) return false;
  // The count is tested before vaslat[2] is read, so the order of these conditions matters.
  if (settingChoice("GRAPHICS.selectionStyle", 0) > 1 && sh->nAtomSelections > 2 &&
      (atom->selMask & slotBit(sh->vaslat[2].slot)))
    return true;
  // This second way works on the whole molecule's mask and does not depend on
  // GRAPHICS.selectionStyle.
  return vxConnect && atom->re && atom->re->ml && (atom->re->ml->selMask & slotBit(2));
}

// The first rule that fits wins: hydrogen, then backbone, then the 315 to 322 codes, which keep r,
// then residues of kind 1. Styles 0 and 1 leave r unchanged for all atoms.
double atomActualRadius(const S_AT_* atom, double r) {
  if (!atom || xstickStyle() <= 1) return r;
  if (hydrogenName(atom->name)) return r * settingReal("GRAPHICS.xstickHydrogenRatio", 0.5);
  const int kind = residueKind(atom->re);
  // Dividing by the ball ratio brings a ball down to stick size: with ratios 1.8 and 1.2 a ball of
  // 0.162 becomes 0.09 * 1.2 = 0.108, the radius STICK_BACKBONE gets for 0.09, so ball and stick
  // are equally thick.
  if (kind == 0 && backboneName(atom->name))
    return r / ballRatio() * settingReal("GRAPHICS.xstickBackboneRatio", 1.2);
  const int code = atomCode(atom);
  if (code >= CODE_PH4_FIRST && code <= CODE_PH4_LAST) return r;
  // A van der Waals radius of 1.5 leaves r as it is; with ratio 0.6 a radius of 1.8 gives (1.2 -
  // 1) * 0.6 + 1 = 1.12 times r.
  if (kind == 1) return r * ((vdwRadius(atom) / 1.5 - 1) * settingReal("GRAPHICS.xstickVwRatio", 0.6) + 1);
  return r;
}

double atomActualStickRadius(const S_AT_* atom) {
  if (!atom) return atomActualRadius(nullptr, stickRadiusSetting());
  const S_RE* re = atom->re;
  double r = dsResidueStickRadius(re);
  // A residue radius of 0 or less means no override, and only then does the hetero zoom apply. The
  // ligand ratio below multiplies either value: 0.09 * 1.5 * 1.15 = 0.155 for a ligand of kind 1
  // without override.
  if (r <= 0) r = stickRadiusSetting() * (re && residueKind(re) == 1 ? settingReal("GRAPHICS.hetatmZoom", 1.5) : 1);
  if (re && re->ml && isLigandMol(re->ml)) r *= settingReal("LIGAND.stickRadiusRatio", 1.15);
  return atomActualRadius(atom, r);
}

double getXStickParameters(double a, STICK_TYPES kind, double*, double* m) {
  const int k = static_cast<int>(kind);
  // Recall mode needs an earlier call with positive a for the same kind; before that both values
  // are 0. Each positive call overwrites the stored pair.
  if (a <= 0) {
    if (k < 0 || k >= STICK_KINDS) return 0;
    if (m) *m = cacheM[k];
    return cacheR[k];
  }
  // b is the ball radius that belongs to stick radius a. The multiple-stick radii are fractions of
  // it, so that the bundle stays inside the ball: for a = 0.09 and ratio 1.8, b is 0.162 and a
  // double bond's R is 0.06.
  const double b = a * ballRatio();
  // f is the gap between neighbouring sticks in units of R for the double and triple layouts, and
  // in units of the inner R for the aromatic one. It stays 0 for single, hydrogen and backbone
  // sticks.
  double R = a, f = 0;
  switch (k) {
    case STICK_DOUBLE: R = 2 * b / 5.4, f = 0.6; break;
    case STICK_TRIPLE: R = 2 * b / 7.6, f = 0.4; break;
    case STICK_AROMATIC_OUTER: R = 4 * b / 7.8, f = 0.6; break;
    case STICK_AROMATIC_INNER: R = 2 * b / 7.8, f = 0.6; break;
    case STICK_HYDROGEN: R = a * settingReal("GRAPHICS.xstickHydrogenRatio", 0.5); break;
    case STICK_BACKBONE: R = a * settingReal("GRAPHICS.xstickBackboneRatio", 1.2); break;
    case STICK_AROMATIC_DOUBLE_INNER: R = 0.6 * 2 * b / 5.4, f = 0.6; break;
    default: break;
  }
  if (k >= 0 && k < STICK_KINDS) cacheR[k] = R, cacheM[k] = f;
  if (m) *m = f;
  return R;
}

// The radius is compiled as given and the pair kept by getXStickParameters is not touched.
void makeBondStickList(double a) { makeStickList(STICK_LIST_BASE, 0, a, 0); }

// Going through getXStickParameters also stores R and m for each kind, which list mode later
// recalls to place the sticks.
void makeStickLists(double a) {
  const int style = xstickStyle();
  auto one = [a](STICK_TYPES kind) {
    makeStickList(STICK_LIST_BASE + kind, 0, getXStickParameters(a, kind, nullptr, nullptr), 0);
  };
  one(STICK_SINGLE);
  // Style 0 draws each bond as one plain stick and never asks for these kinds.
  if (style != 0) {
    one(STICK_DOUBLE);
    one(STICK_TRIPLE);
    one(STICK_AROMATIC_OUTER);
    one(STICK_AROMATIC_INNER);
    one(STICK_AROMATIC_DOUBLE_INNER);
  }
  // renderBondStick picks the hydrogen and backbone kinds only above style 1.
  if (style > 1) {
    one(STICK_HYDROGEN);
    one(STICK_BACKBONE);
  }
}

void demandStickLists() {
  // The values of the last compilation; -1 makes the first call compile.
  static double lastRadius = -1;
  static long long lastQuality = -1;
  static int lastStyle = -1;
  const double r = stickRadiusSetting();
  const long long q = settingInteger("GRAPHICS.quality", 5);
  const int s = xstickStyle();
  // List 10098 stands for the whole set: when it does not exist, the lists are made again even
  // with unchanged settings.
  bool missing = !glIsList(STICK_LIST_BASE);
  if (!missing && r == lastRadius && q == lastQuality && s == lastStyle) return;
  lastRadius = r, lastQuality = q, lastStyle = s;
  makeStickLists(r);
}

int drawNonSingleBondXStick(S_AT_* A, S_AT_* B, int type, int hA, int hB, double radius, double* matrix,
                            char) {
  const int style = effectiveStyle(A);
  // Codes above 6 are turned away here, so a 7 further down comes only from the two atom type
  // tests.
  if (type > 6) return 0;
  const int ma = mmff(A), mb = mmff(B);
  // This runs before the test for single bonds, so a bond of code 1 between these types is still
  // drawn as type 7.
  if ((ma == 57 && (mb == 55 || mb == 56)) || (mb == 57 && (ma == 55 || ma == 56))) type = 7;
  if (type <= 1) return 0;
  // This pair is tested after single bonds have returned, so it changes only bonds of code 2 or
  // more.
  if (type >= 2 && ((ma == 41 && mb == 32) || (mb == 41 && ma == 32))) type = 7;
  // Layout.
  enum { DOUBLE, TRIPLE, AROMATIC, AROMATIC_DOUBLE } layout;
  // Codes 2 and 3 look the same in all styles. Up to style 1, type 7 becomes two equal sticks and
  // 4 to 6 a thick and a thin one. Above that, 4 and 7 get the thick and thin pair, 5 is left to
  // the plain stick, and 6 gets a full stick with a thin companion, except between two ring-marked
  // atoms in style 3.
  if (type == 2) layout = DOUBLE;
  else if (type == 3) layout = TRIPLE;
  else if (style <= 1) layout = type == 7 ? DOUBLE : AROMATIC;
  else if (type == 4 || type == 7) layout = AROMATIC;
  else if (type == 5) return 0;
  else if (style == 3 && ringMarked(A) && ringMarked(B)) return 0;
  else layout = AROMATIC_DOUBLE;
  // Offset direction.
  const double D[3] = {A->x - B->x, A->y - B->y, A->z - B->z};
  const double DD = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
  double p[3] = {0, 0, 0};
  S_AT* plane = planeAtom(A, B, type);
  // Elements 2, 6 and 10 are the view axis in model coordinates. The cross product with the bond
  // is perpendicular to both, so the three sticks lie side by side as seen by the viewer.
  if (layout == TRIPLE && matrix) {
    const double w[3] = {matrix[2], matrix[6], matrix[10]};
    p[0] = D[1] * w[2] - D[2] * w[1], p[1] = D[2] * w[0] - D[0] * w[2], p[2] = D[0] * w[1] - D[1] * w[0];
  } else if (plane) {
    if (DD > 0) {
      const double V[3] = {plane->x - A->x, plane->y - A->y, plane->z - A->z};
      const double dv = D[0] * V[0] + D[1] * V[1] + D[2] * V[2];
      // This is the part of V perpendicular to the bond, reversed, so p points away from the plane
      // atom and negative offsets lie on its side. For D = (1, 0, 0) and V = (0.5, 1, 0), p is (0,
      // -1, 0).
      for (int i = 0; i < 3; ++i) p[i] = D[i] * dv / DD - V[i];
    }
  } else if (D[0] != 0 || D[1] != 0) {
    // Without a plane atom any perpendicular will do. This one would vanish for a bond along z,
    // which takes the next branch instead.
    p[0] = D[1], p[1] = -D[0], p[2] = 0;
  } else {
    p[0] = D[2], p[1] = 0, p[2] = -D[0];
  }
  const double lp = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  double u[3] = {0, 0, 0};
  // With p of length 0, as for a plane atom in line with the bond, u stays 0 and all sticks fall
  // on the bond axis.
  if (lp > 0) u[0] = p[0] / lp, u[1] = p[1] / lp, u[2] = p[2] / lp;
  // List mode passes -1 to recall the stored pair, since the sticks are drawn from lists and the
  // radius argument plays no part there.
  auto params = [&](STICK_TYPES kind, double* m) {
    return matrix ? getXStickParameters(-1, kind, nullptr, m) : getXStickParameters(radius, kind, nullptr, m);
  };
  auto at = [&](double s, double* o) {
    for (int i = 0; i < 3; ++i) o[i] = s * u[i];
  };
  double m, o[3];
  switch (layout) {
    case DOUBLE: {
      const double R = params(STICK_DOUBLE, &m);
      // Axes at 1.3 R on either side leave a gap of 0.6 R: for R = 0.06 the axes are at 0.078 and
      // the outer edges at 0.138, within a ball of 0.162.
      at((0.5 * m + 1) * R, o);
      offsetStick(A, B, o, hA, hB, STICK_DOUBLE, R, matrix);
      at(-(0.5 * m + 1) * R, o);
      offsetStick(A, B, o, hA, hB, STICK_DOUBLE, R, matrix);
      break;
    }
    case TRIPLE: {
      const double R = params(STICK_TRIPLE, &m);
      // The outer sticks sit 2.4 R from the middle one, which leaves 0.4 R between surfaces.
      at((2 + m) * R, o);
      offsetStick(A, B, o, hA, hB, STICK_TRIPLE, R, matrix);
      at(-(2 + m) * R, o);
      offsetStick(A, B, o, hA, hB, STICK_TRIPLE, R, matrix);
      at(0, o);
      offsetStick(A, B, o, hA, hB, STICK_TRIPLE, R, matrix);
      break;
    }
    case AROMATIC: {
      const double R4 = params(STICK_AROMATIC_INNER, &m);
      const double R3 = params(STICK_AROMATIC_OUTER, nullptr);
      // The thin stick goes to the plane atom's side. The outer radius is twice R4, so both outer
      // edges end 3.3 R4 from the bond axis and the pair is centred on it, with a gap of 0.6 R4.
      at(-(0.5 * m + 2) * R4, o);
      offsetStick(A, B, o, hA, hB, STICK_AROMATIC_INNER, R4, matrix);
      at((0.5 * m + 1) * R4, o);
      offsetStick(A, B, o, hA, hB, STICK_AROMATIC_OUTER, R3, matrix);
      break;
    }
    case AROMATIC_DOUBLE: {
      const double R7 = params(STICK_AROMATIC_DOUBLE_INNER, &m);
      const double R1 = params(STICK_DOUBLE, nullptr);
      // The thicker stick keeps to the bond axis and only the thin one is moved towards the plane
      // atom. With R1 = 0.06 and R7 = 0.036 the offset is 0.112, which leaves about 0.016 between
      // them.
      at(-1.2 * (2 + m) * R7, o);
      offsetStick(A, B, o, hA, hB, STICK_AROMATIC_DOUBLE_INNER, R7, matrix);
      at(0, o);
      offsetStick(A, B, o, hA, hB, STICK_DOUBLE, R1, matrix);
      break;
    }
  }
  return 1;
}

void renderChainGap(S_AT_* A, S_AT_* B, int c1, int c2, long long flags, double radius) {
  if (settingChoice("GRAPHICS.chainBreakStyle", 1) == 0 || !dsChainBreaksMarked(A)) return;
  const bool stubs = !(flags & (1LL << 34));
  const double R = getXStickParameters(radius, STICK_SINGLE, nullptr, nullptr);
  const double d = dist(A, B);
  // Both values are divisors below.
  if (d <= 0 || R <= 0) return;
  const double e[3] = {(A->x - B->x) / d, (A->y - B->y) / d, (A->z - B->z) / d};
  // The part of the distance given to the dashes; e points from B to A, so positions between the
  // atoms are PA minus a multiple of e.
  const double L = (stubs ? 0.8 : 0.95) * d;
  const int k1 = A->re ? A->re->number : 0, k2 = B->re ? B->re->number : 0;
  // One dash per residue number skipped: 10 and 14 give 3.
  int U = std::abs(k1 - k2) - 1;
  const int nd = static_cast<int>(std::floor(L / (2.2 * R)));
  // When that many do not fit at 2.2 R each, the count is cut to an odd number: nd = 6 gives 5 and
  // nd = 5 gives 3. With no room at all it becomes 0 and only the stubs remain.
  if (nd - 1 < U) U = nd % 2 == 0 ? nd - 1 : nd - 2;
  if (U < 0) U = 0;
  // q is the distance from dash to dash. For d = 10, R = 0.1, three dashes and stubs: L = 8, q =
  // 2, w = 0.9 and s = 1.45, so the dashes are placed at 2.55, 4.55 and 6.55 from A.
  const double q = std::min(L / (U + 1), 200.0);
  const double w = (q - 2 * R) / 2;
  const double s = (d - U * q - 2 * R - w) / 2;
  float ca[4], cb[4];
  rgba(c1, ca);
  rgba(c2, cb);
  const double PA[3] = {A->x, A->y, A->z}, PB[3] = {B->x, B->y, B->z};
  if (stubs) {
    const double ax[3] = {s * e[0], s * e[1], s * e[2]};
    makeStickNow(PA, ax, ca, 0, 0, R, 0);
    // A ball of the same radius rounds off the free end of the stub.
    const double end[3] = {PA[0] - ax[0], PA[1] - ax[1], PA[2] - ax[2]};
    drawBall3d(ca, nullptr, 0, end, R);
  }
  // The dashes take the colour of the end with the lower residue number.
  const float* dash = k1 < k2 ? ca : cb;
  for (int i = 0; i < U; ++i) {
    const double t = i * q + 2 * R + s + w;
    S_DBVECT_ centre{PA[0] - t * e[0], PA[1] - t * e[1], PA[2] - t * e[2]};
    S_DBVECT_ axis{w * e[0], w * e[1], w * e[2]};
    drawCylinder3d(dash, static_cast<int>(settingInteger("GRAPHICS.quality", 5)), nullptr, PLACE_CPU, R, w + R,
                   centre, axis);
  }
  if (stubs) {
    const double ax[3] = {-s * e[0], -s * e[1], -s * e[2]};
    makeStickNow(PB, ax, cb, 0, 0, R, 0);
    const double end[3] = {PB[0] - ax[0], PB[1] - ax[1], PB[2] - ax[2]};
    drawBall3d(cb, nullptr, 0, end, R);
  }
}

bool bondIsChainGap(const S_AT_* A, const S_AT_* B) {
  // Atoms of one residue never form a gap, and without internal coordinates on A the answer is no,
  // even where B's bond would be the one tested.
  if (!A->vk || !A->re || !B->re || A->re == B->re) return false;
  const int k1 = A->re->number, k2 = B->re->number;
  // The length is read from the atom with the higher residue number: for 10 and 14 the 14 side
  // must have a bond above 3.0. Consecutive numbers such as 14 and 15 are no gap at any length.
  return (k1 - k2 > 1 && A->vk->bond > 3.0) || (k1 - k2 < -1 && B->vk && B->vk->bond > 3.0);
}

void renderBondStick(S_AT_* A, S_AT_* B, int type, int c1, int c2, double* radius, double* matrix, char flag) {
  const int ca = atomCode(A), cb = atomCode(B);
  // Nothing is drawn for this pair, because mkBallAtom shows it as a disc oriented along the
  // vector.
  if ((ca == CODE_QM && cb == CODE_QV) || (ca == CODE_QV && cb == CODE_QM)) return;
  const int ly = lightyellow();
  const int hA = atomHighlighted(A) ? ly : c1;
  const int hB = atomHighlighted(B) ? ly : c2;
  if (bondIsChainGap(A, B)) {
    // The dashes are emitted only in immediate mode; in list mode the bond is left out.
    if (!matrix) renderChainGap(A, B, hA, hB, 0, *radius);
    return;
  }
  // Direction arrow of a pharmacophore vector.
  if (ca == CODE_QV || cb == CODE_QV) {
    // The cone's base is at the 322 atom and its height is the bond length. It takes the plain
    // colour of the other atom, not the highlight.
    S_AT* q = ca == CODE_QV ? A : B;
    S_AT* other = q == A ? B : A;
    float c[4];
    rgba(q == A ? c2 : c1, c);
    glPushMatrix();
    if (matrix) glLoadMatrixd(matrix);
    const double h = dist(A, B);
    S_DBVECT_ base{q->x, q->y, q->z}, axis{q->x - other->x, q->y - other->y, q->z - other->z};
    drawCone3d(c, 0, nullptr, q->bfac != 0 ? q->bfac : 0.5, h, base, axis);
    glPopMatrix();
    return;
  }
  const int style = effectiveStyle(A);
  if (style == 1 || style == 2) {
    if (drawNonSingleBondXStick(A, B, type & 15, hA, hB, *radius, matrix, flag)) return;
  } else if (style == 3) {
    // In style 3, codes 4 and 5, and code 6 between two ring-marked atoms, go straight to the
    // plain stick.
    const int t = type & 15;
    if (t == 6) {
      if (!(ringMarked(A) && ringMarked(B)) && drawNonSingleBondXStick(A, B, t, hA, hB, *radius, matrix, flag))
        return;
    } else if (t != 4 && t != 5) {
      if (drawNonSingleBondXStick(A, B, t, hA, hB, *radius, matrix, flag)) return;
    }
  }
  // Plain stick.
  STICK_TYPES kind = STICK_SINGLE;
  if (style > 1) {
    // One hydrogen end is enough and takes precedence, while a backbone stick needs both ends to
    // be backbone atoms.
    if (hydrogenName(A->name) || hydrogenName(B->name)) kind = STICK_HYDROGEN;
    else if (backboneName(A->name) && backboneName(B->name)) kind = STICK_BACKBONE;
  }
  double D[3] = {A->x - B->x, A->y - B->y, A->z - B->z};
  // With two colours the vector is halved, and the second half is drawn from B with the reversed
  // vector.
  if (hA != hB) D[0] *= 0.5, D[1] *= 0.5, D[2] *= 0.5;
  float colA[4], colB[4];
  rgba(hA, colA);
  rgba(hB, colB);
  const double PA[3] = {A->x, A->y, A->z}, PB[3] = {B->x, B->y, B->z};
  const int list = STICK_LIST_BASE + kind;
  if (matrix) {
    glPushMatrix();
    setMatrixAndColor(S_DBVECT_{PA[0], PA[1], PA[2]}, S_DBVECT_{D[0], D[1], D[2]}, colA, 0);
    // A list that was not compiled leaves the stick out, so the lists must be made before drawing
    // in list mode.
    if (glIsList(list)) glCallList(list);
    glPopMatrix();
  } else {
    makeStickNow(PA, D, colA, 0, 0, getXStickParameters(*radius, kind, nullptr, nullptr), 0);
  }
  if (hA == hB) return;
  const double N[3] = {-D[0], -D[1], -D[2]};
  if (matrix) {
    glPushMatrix();
    setMatrixAndColor(S_DBVECT_{PB[0], PB[1], PB[2]}, S_DBVECT_{N[0], N[1], N[2]}, colB, PLACE_MIRROR_FRAME);
    if (glIsList(list)) glCallList(list);
    glPopMatrix();
  } else {
    makeStickNow(PB, N, colB, 0, 0, getXStickParameters(*radius, kind, nullptr, nullptr), 0);
  }
}

void mkBallAtom(S_AT_* atom, const float* colour, double* matrix, unsigned long long flags, double radius) {
  float c[4] = {colour[0], colour[1], colour[2], colour[3]};
  // The highlight replaces the given colour unless bit 63 asks to keep it.
  if (!(flags & (1ULL << 63)) && atom->re && atomHighlighted(atom)) rgba(lightyellow(), c);
  const int code = atomCode(atom);
  // A 322 atom has no ball of its own; it appears as the arrow of its bond or through the disc of
  // its 317 partner.
  if (code == CODE_QV) return;
  if (code == CODE_QM && atom->nb) {
    S_AT* n = nullptr;
    // Only the first two neighbours are looked at; a 317 atom without a 322 atom among them is
    // drawn as an ordinary ball.
    for (int i = 0; i < 2 && atom->nb[i]; ++i)
      if (atomCode(atom->nb[i]) == CODE_QV) {
        n = atom->nb[i];
        break;
      }
    if (n) {
      // The aromatic disc (its benzene texture belongs to the texture set of
      // initGL); drawn untextured as a flat cylinder along the vector.
      if (matrix) glLoadMatrixd(matrix);
      // bfac holds the disc's radius and the partner's bfac the thickness as a fraction of it;
      // with both 0 the disc is 0.5 wide in radius and 0.0625 thick.
      const double h = atom->bfac != 0 ? atom->bfac : 0.5;
      const double thick = h * (n->bfac != 0 ? n->bfac : 0.125);
      S_DBVECT_ o{atom->x, atom->y, atom->z}, D{atom->x - n->x, atom->y - n->y, atom->z - n->z};
      const int q = static_cast<int>(settingInteger("GRAPHICS.quality", 5));
      const long f = matrix ? 0L : static_cast<long>(PLACE_CPU);
      if (gfPreferenceIs("GRAPHICS.aromaticPh4Style", "ellipsoid"))
        drawEllipsoid3d(c, q, nullptr, f, h, thick, o, D);
      else
        drawCylinder3d(c, q, nullptr, f, h, thick, o, D);
      return;
    }
  }
  const double centre[3] = {atom->x, atom->y, atom->z};
  drawBall3d(c, matrix, flags, centre, ballAtomRadius(atom, flags, radius));
}

double ballAtomRadius(const S_AT_* atom, unsigned long long flags, double radius) {
  // A nonzero extra radius is final, and bit 62 is then ignored; with 0 the normal rules apply.
  const float ex = (flags & (1ULL << 63)) ? atom_exradius(atom) : 0.0f;
  if (ex != 0) return ex;
  return flags & (1ULL << 62) ? atomActualRadius(atom, radius) : radius;
}

void drawBall3d(const float* colour, const double* view, unsigned long long flags, const double* centre,
                double radius) {
  // While solids are batched the colour goes to the batch and no GL material is set.
  if (solidBatching()) {
    solidBatchColour(colour);
  } else {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
    float spec[4];
    rgba(1, spec);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, gfPreferenceIs("shineStyle", "color") ? colour : spec);
  }
  mkBall(view, nullptr, flags, centre[0], centre[1], centre[2], radius);
}

void dsLigandTethers(void*) {
  int type = 0;
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("LIGAND.selection", &type));
  // The value is used as a selection only when its type is a string; any other type, or an empty
  // selection, draws nothing.
  S_OB* ob = type == WD_STRING && s && s->vu && s->vu[0] ? fnob(s->vu) : nullptr;
  if (!ob) return;
  // The line width has to be set before glBegin, as GL does not accept it between glBegin and
  // glEnd.
  gfLineWidth(2 * settingReal("lineWidth", 2));
  glBegin(GL_LINES);
  const int red = vkfnkr("red");
  if (nkr > 0 && red >= 0) glColor4f(kr[red].r, kr[red].g, kr[red].b, kr[red].a);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->re || !isLigandMol(a->re->ml)) continue;
    // It is enough that the atom or its residue has a display bit set.
    const uint32_t shown = a->dsw[0] | a->re->dsw[0];
    // An occupancy within 0.01 of 1.1 marks the atoms to draw: 1.105 passes, 1.0 does not. The
    // call runs inside the open GL_LINES block, and the red set before the loop serves for all
    // marks.
    if (shown && std::fabs(a->occ - 1.1) <= 0.01) drawSingleAtom(a, SINGLE_TETHER | SINGLE_NO_COLOR);
  }
  glEnd();
}
