// Drawing of pair-distance sets: label anchors and offsets, solid and
// dotted lines with the arcs of planar angles, rows of balls between two
// points, value and text labels, the pick geometry in feedback mode, and
// the drawers over every set of the user parrays that the display lists
// and the frame call. Pairs hidden by the user or whose objects were not
// found are skipped by every drawer.
#include "graphics/display/pairdraw.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/forcefield/energy/colortable.h"  // fukrna, nkr
#include "engine/objects/commands/bondtype.h"       // isBond
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairgeom.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // paletteColor
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/fontreg.h"
#include "graphics/display/strings.h"
#include "graphics/render/ballstick.h"  // atomActualStickRadius
#include "graphics/render/pixelsizes.h"  // gfLineWidth, gfLineStipple
#include "graphics/render/spheres.h"

extern int vxPostScript;

namespace pairdraw {

const unsigned short kDotPattern = 0x9999;
const int kArcDepth = 4;
// A row of balls holds at most this many: factors read from stored data
// (ball radius, period) could otherwise ask for millions of invisible
// balls in every frame.
const int kMostBalls = 1000;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const double* a) { return std::sqrt(dot(a, a)); }
void sub(const double* a, const double* b, double* out) {
  for (int k = 0; k < 3; k++) out[k] = a[k] - b[k];
}
// v scaled to length r; false (v unchanged) when it has no length.
bool scaleTo(double* v, double r) {
  const double n = norm(v);
  if (!(n > 1e-10)) return false;
  for (int k = 0; k < 3; k++) v[k] *= r / n;
  return true;
}
// A unit vector perpendicular to v (v not null).
void perpendicular(const double* v, double* out) {
  const double ax = std::fabs(v[0]), ay = std::fabs(v[1]), az = std::fabs(v[2]);
  const double e[3] = {ax <= ay && ax <= az ? 1.0 : 0.0, ay < ax && ay <= az ? 1.0 : 0.0,
                       az < ax && az < ay ? 1.0 : 0.0};
  out[0] = v[1] * e[2] - v[2] * e[1];
  out[1] = v[2] * e[0] - v[0] * e[2];
  out[2] = v[0] * e[1] - v[1] * e[0];
  scaleTo(out, 1);
}
// The bisector of arms a and b scaled to r; for opposite arms, whose sum
// has no direction, a direction perpendicular to a.
void bisector(const double* a, const double* b, double r, double* out) {
  for (int k = 0; k < 3; k++) out[k] = a[k] + b[k];
  if (scaleTo(out, r)) return;
  perpendicular(a, out);
  for (int k = 0; k < 3; k++) out[k] *= r;
}

bool skipped(const AtomPair& p) { return p.flags & (APB_UNDISPLAYED | APB_ATOMS_MISSING); }

// The resolved atom of reference k, null for fixed points and unresolved
// references.
S_AT_* atomOf(const AtomPair& p, int k) {
  return k < p.atoms.size() && p.atoms[k].obIndex >= 0 ? p.atoms[k].atom : nullptr;
}

double stickRadius(const AtomPair& p, int k) { return atomActualStickRadius(atomOf(p, k)); }
double hbondWidth() { return settingReal("GRAPHICS.hbondWidth", 0.8); }

// The arc radius of a planar angle, out beyond the vertex atom's ball.
double arcRadius(const AtomPair& p, const double* w1, const double* w2) {
  double r = AtomPair::planarAngleArcRadius(w1, w2);
  const S_AT_* vertex = atomOf(p, 1);
  if (vertex && (vertex->dsw[0] & DS_BALL)) r += settingReal("GRAPHICS.stickRadius", 0.09);
  return r;
}

void rgba(int index, float* c) {
  c[0] = c[1] = c[2] = c[3] = 1;
  const S_KRCD* k = nkr > 0 ? fukrna(index) : nullptr;
  if (!k) return;
  c[0] = k->r, c[1] = k->g, c[2] = k->b, c[3] = k->a;
}

void vertexOf(const S_AT_* a) { glVertex3d(a->x, a->y, a->z); }

// The arc of a planar angle and its arms to atoms not bonded to the vertex
// (bonded arms are drawn by the bonds), inside GL_LINES.
void angleLines(const AtomPair& p) {
  if (p.atoms.size() < 3) return;
  const double* v = p.atoms[1].xyz;
  double w1[3], w2[3];
  sub(p.atoms[0].xyz, v, w1);
  sub(p.atoms[2].xyz, v, w2);
  const double r = arcRadius(p, w1, w2);
  if (scaleTo(w1, r) && scaleTo(w2, r)) drawArc(v, w1, w2, r, kArcDepth);
  S_AT_ *a0 = atomOf(p, 0), *a1 = atomOf(p, 1), *a2 = atomOf(p, 2);
  if (!a1) return;
  for (S_AT_* end : {a0, a2}) {
    if (!end || isBond(a1, end)) continue;
    vertexOf(a1);
    vertexOf(end);
  }
}

// The size of a window pixel in model units, at the matrices and viewport
// in force: what turns the pixel widths of texts into label offsets.
double pixelInModel() {
  double P[16], M[16];
  GLint viewport[4];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const double s = std::fabs(P[0]) * std::sqrt(M[0] * M[0] + M[1] * M[1] + M[2] * M[2]) * viewport[2];
  return s > 0 && std::isfinite(s) ? 2 / s : 0;
}

}  // namespace pairdraw

// ---- anchors and offsets

void AtomPair::getLabelPos(int kind, unsigned int, double* out) const {
  using namespace pairdraw;
  const int n = atoms.size();
  out[0] = out[1] = out[2] = 0;
  if (kind == ADIST_ANGLE && n >= 3) {
    const double* v = atoms[1].xyz;
    double w1[3], w2[3], m[3];
    sub(atoms[0].xyz, v, w1);
    sub(atoms[2].xyz, v, w2);
    bisector(w1, w2, arcRadius(*this, w1, w2), m);
    for (int k = 0; k < 3; k++) out[k] = v[k] + m[k];
  } else if (kind == ADIST_TORSION && n >= 4) {
    const double *x0 = atoms[0].xyz, *x1 = atoms[1].xyz, *x2 = atoms[2].xyz, *x3 = atoms[3].xyz;
    double h[3], u[3], w[3], s[3];
    for (int k = 0; k < 3; k++) h[k] = (x2[k] - x1[k]) / 2;
    sub(x0, x1, u);
    sub(x3, x2, w);
    const double sign = dot(u, w) < 0 ? -1 : 1;
    for (int k = 0; k < 3; k++) s[k] = u[k] + sign * w[k];
    const double hn = norm(h);
    if (hn > 1e-10) {
      const double f = dot(s, h) / hn;
      for (int k = 0; k < 3; k++) s[k] -= h[k] * f;
    }
    const double length = atomOf(*this, 1) && atomOf(*this, 2)
                              ? (stickRadius(*this, 1) + stickRadius(*this, 2)) * 0.7
                              : 0.1;
    scaleTo(s, length);
    for (int k = 0; k < 3; k++) out[k] = x1[k] + h[k] + s[k];
  } else if (n >= 2) {
    for (int k = 0; k < 3; k++) out[k] = (atoms[0].xyz[k] + atoms[1].xyz[k]) / 2;
  } else if (n == 1) {
    for (int k = 0; k < 3; k++) out[k] = atoms[0].xyz[k];
  }
  if (const S_STLA* r = label.record()) {
    out[0] += r->x;
    out[1] += r->y;
    out[2] += r->z;
  }
}

void AtomPair::getLabelOffsetXY(float* x, float* y, bool, double) const {
  using namespace pairdraw;
  const unsigned int mask = shownMask();
  double o = (mask & PD_WIRE) ? 0.1 : 0;
  if (mask & PD_BALL) {
    const double w = hbondWidth();
    o += (stickRadius(*this, 0) * w + stickRadius(*this, 1) * w) * settingReal("GRAPHICS.ballStickRatio", 1.8) *
         0.5;
  }
  if (x) *x = static_cast<float>(o);
  if (y) *y = static_cast<float>(o);
}

// ---- shared drawers

void drawArc(const double* centre, const double* a, const double* b, double r, int depth) {
  if (depth > 0) {
    double m[3];
    pairdraw::bisector(a, b, r, m);
    drawArc(centre, a, m, r, depth - 1);
    drawArc(centre, m, b, r, depth - 1);
    return;
  }
  glVertex3d(centre[0] + a[0], centre[1] + a[1], centre[2] + a[2]);
  glVertex3d(centre[0] + b[0], centre[1] + b[1], centre[2] + b[2]);
}

void renderBondBalls(const double* a, double ra, const double* b, double rb, double k, double P,
                     const double* target, int transform) {
  using namespace pairdraw;
  const double w = hbondWidth();
  double r0, r1;
  switch (settingChoice("GRAPHICS.hbondBallStyle", 2)) {
    case 0:  // even
      r0 = r1 = settingReal("GRAPHICS.stickRadius", 0.09) * w;
      k = 1;
      break;
    case 1:  // telescopic
      r0 = ra;
      r1 = rb;
      break;
    default:  // by energy, by atom size
      r0 = r1 = ra > rb ? ra : rb;
  }
  if (!(r0 >= 0.02)) r0 = 0.02;
  if (!(r1 >= 0.02)) r1 = 0.02;
  double d[3];
  sub(b, a, d);
  const double L = norm(d);
  if (!(L > 1e-10) || !(w >= 1e-10)) return;
  // Balls of no size or no spacing show nothing.
  if (!(k > 0) || !(P > 0)) return;
  double q = settingReal("GRAPHICS.ballStickRatio", 1.8) - 1;
  if (!(q > 0)) q = 0;
  double A[3], B[3];
  for (int i = 0; i < 3; i++) {
    A[i] = a[i] + d[i] * (q * ra / L);
    B[i] = b[i] - d[i] * (q * rb / L);
  }
  const double Lr = L - (ra + rb) * q;
  const double g = (r1 - r0) * k, R0 = k * r0;
  if (!(Lr - g * P >= 1e-10)) return;
  double beta = 1, sigma, gamma, n;
  if (std::fabs(g) >= 1e-10) {
    beta = (Lr + g * P) / (Lr - g * P);
    sigma = R0 * 2 * P / (Lr - g * P);
    n = std::floor(std::log((beta - 1) / sigma + 1) / std::log(beta));
    if (!(n >= 3)) n = 3;
    gamma = (1 - (std::pow(beta, n) - 1) * sigma / (beta - 1)) / n;
  } else {
    sigma = R0 * 2 * P / Lr;
    n = std::floor(1 / sigma);
    if (!(n >= 3)) n = 3;
    gamma = 1 / n - sigma;
  }
  if (!std::isfinite(beta) || !std::isfinite(gamma) || !(beta > 0)) return;
  const int balls = n > kMostBalls ? kMostBalls : static_cast<int>(n);
  double t = 0;
  for (int i = 1; i < balls; i++) {
    t = t * beta + sigma + gamma;
    double c[3];
    for (int j = 0; j < 3; j++) c[j] = A[j] + (B[j] - A[j]) * t;
    const double radius = g * t + R0;
    if (target) {
      mkBall(target, nullptr, transform ? BALL_FULL : 0, c[0], c[1], c[2], radius);
    } else {
      glPushMatrix();
      glTranslated(c[0], c[1], c[2]);
      mkBallNow(nullptr, 1, radius);
      glPopMatrix();
    }
  }
}

// ---- one set

void VekPairDist::gl_renderLines(unsigned int bit) {
  using namespace pairdraw;
  glPushAttrib(GL_POINT_BIT | GL_LINE_BIT);
  const bool dotted = bit == PD_DOT;
  if (dotted) {
    gfLineStipple(1, kDotPattern);
    glEnable(GL_LINE_STIPPLE);
    if (vxPostScript) {
      glPassThrough(23.0f);
      glPassThrough(static_cast<float>(kDotPattern));
    }
  }
  const double width = settingReal("lineWidth", 2.0) * hbondWidth();
  for (const AtomPair& p : pairs) {
    if (skipped(p) || !(p.shownMask() & bit) || p.atoms.size() < 2) continue;
    float rgb[3];
    paletteColor(p.color, rgb);
    glColor3fv(rgb);
    gfLineWidth(p.pairLineWidth * width);
    glBegin(GL_LINES);
    if (type == ADIST_ANGLE) {
      angleLines(p);
    } else {
      glVertex3dv(p.atoms[0].xyz);
      glVertex3dv(p.atoms[1].xyz);
    }
    glEnd();
  }
  if (dotted) {
    glDisable(GL_LINE_STIPPLE);
    if (vxPostScript) glPassThrough(24.0f);
  }
  glPopAttrib();
}

void VekPairDist::gl_render() {
  prepareCoordinates();
  gl_renderLines(PD_DOT);
  gl_renderLines(PD_WIRE);
}

void VekPairDist::gl_renderSolids(const double* target, int transform) {
  using namespace pairdraw;
  if (type != ADIST_DISTANCE && type != ADIST_HBOND && type != ADIST_DRESTRAINT) return;
  buildCache();
  const bool shineColour = settingChoice("shineStyle", 0) == 1;
  const double w = hbondWidth();
  for (const AtomPair& p : pairs) {
    if (skipped(p) || !(p.shownMask() & PD_BALL) || p.atoms.size() < 2) continue;
    float c[4], specular[4];
    rgba(p.color, c);
    rgba(shineColour ? p.color : 1, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glColor4fv(c);  // the material under colour material
    renderBondBalls(p.atoms[0].xyz, stickRadius(p, 0) * w, p.atoms[1].xyz, stickRadius(p, 1) * w,
                    p.ballRadius * w, p.ballPeriod, target, transform);
  }
}

void VekPairDist::gl_renderLabels(unsigned int bit, bool balls) {
  using namespace pairdraw;
  if (!sh || !sh->ext) return;
  const S_FONT* atomFont = &sh->ext->labelFonts[GF_ATOM_FONT];
  for (const AtomPair& p : pairs) {
    const unsigned int mask = p.shownMask();
    if (skipped(p) || !(mask & bit) || ((mask & PD_BALL) != 0) != balls) continue;
    double anchor[3];
    p.getLabelPos(type, bit, anchor);
    float x = 0, y = 0;
    p.getLabelOffsetXY(&x, &y, false, 0);
    const S_STLA* r = p.label.record();
    const S_FONT *main = nullptr, *alt = nullptr;
    if (r && r->family) {
      main = stla_get_main_font(r);
      alt = stla_get_alt_font(r);
    }
    if (!main) main = atomFont, alt = nullptr;
    const bool hasText = r && r->text;
    float rgb[3];
    const char* text = nullptr;
    KivString value;
    if (bit == PD_NUMBER) {
      value = p.getBondLabel(type);
      if (value.isNull()) continue;
      text = value.c_str();
      if (hasText && (mask & PD_LABEL)) {
        // The value goes to the other side of the anchor, its right end a
        // gap of 10 pixels before it.
        y = -y;
        x = static_cast<float>(-x - (10 + textWidth(text, main, alt)) * pixelInModel());
      }
      paletteColor(p.color, rgb);
    } else if (bit == PD_LABEL && hasText) {
      text = r->text;
      paletteColor(r->kr, rgb);
    } else {
      continue;
    }
    printStringEx(text, main->slot, alt ? alt->slot : 0, rgb, 0, 0, static_cast<float>(anchor[0]),
                  static_cast<float>(anchor[1]), static_cast<float>(anchor[2]), x, y, 0);
  }
}

void VekPairDist::gl_renderLabels(bool balls) {
  buildCache();
  gl_renderLabels(PD_LABEL, balls);
  gl_renderLabels(PD_NUMBER, balls);
}

void VekPairDist::gl_renderFeedback(int what) {
  using namespace pairdraw;
  const bool lineKind = type == ADIST_DISTANCE || type == ADIST_HBOND || type == ADIST_DRESTRAINT;
  const bool lines = lineKind && (what & 0x1);
  if (!lines && !(what & 0x2)) {
    glPassThrough(1.0f);
    return;
  }
  const bool labels = (what & 0x2) != 0;
  prepareCoordinates();
  const int n = pairs.size();
  for (int i = 0; i < n; i++) {
    const AtomPair& p = pairs[i];
    const unsigned int mask = p.shownMask();
    if (!skipped(p)) {
      if (lines && (mask & (PD_WIRE | PD_BALL | PD_DOT)) && p.atoms.size() >= 2) {
        glBegin(GL_LINES);
        glVertex3dv(p.atoms[0].xyz);
        glVertex3dv(p.atoms[1].xyz);
        glEnd();
      }
      if (labels && (mask & (PD_LABEL | PD_NUMBER))) {
        double anchor[3];
        p.getLabelPos(type, PD_NUMBER, anchor);
        glBegin(GL_POINTS);
        glVertex3dv(anchor);
        glEnd();
      }
    }
    if (i < n - 1) glPassThrough(0.0f);
  }
  glPassThrough(1.0f);
}

// ---- every set of the user parrays

int pairdist_gl_render_wire() {
  VekPairDist::forEachUserSet([](VekPairDist* s) { s->gl_render(); });
  return 1;
}

int pairdist_gl_render_labels() {
  glPushAttrib(GL_ENABLE_BIT);
  VekPairDist::forEachUserSet([](VekPairDist* s) { s->gl_renderLabels(false); });
  glPopAttrib();
  return 1;
}

int pairdist_gl_render_ball_labels() {
  VekPairDist::forEachUserSet([](VekPairDist* s) { s->gl_renderLabels(true); });
  return 1;
}

int pairdist_gl_render_solid(const double* target, int transform) {
  VekPairDist::forEachUserSet([&](VekPairDist* s) { s->gl_renderSolids(target, transform); });
  return 1;
}
