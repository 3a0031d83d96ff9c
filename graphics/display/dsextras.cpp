// The extra representation passes of compileLists: coordinate axes, clash
// lines and labels, helix and strand pencils, lone-pair markers and the
// torsion-strain shading of tree bonds; the residue stick-radius override
// and the chain-break mark switch of a molecule.
#include "graphics/display/dsextras.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/forcefield/energy/pairlists.h"  // nonbondedPairs
#include "engine/functions/objects/mathhelp.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/build/acceptors.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/ballstick.h"
#include "graphics/display/dsextras_services.h"
#include "graphics/display/dslists.h"
#include "graphics/render/decor.h"  // gf_3darrow
#include "graphics/render/glsetup.h"
#include "graphics/render/pixelsizes.h"
#include "graphics/render/solids.h"
#include "graphics/display/strings.h"

// Set while the scene is drawn for PostScript output (graphics/render/glsetup.cpp).
extern int vxPostScript;

namespace dsextras {

const int CLASH_LABELS = 3000, CLASH_TEXT = 20;

void startList(int list) {
  if (glIsList(GLuint(list))) glDeleteLists(GLuint(list), 1);
  glNewList(GLuint(list), GL_COMPILE);
}
void dropList(int list) {
  if (glIsList(GLuint(list))) glDeleteLists(GLuint(list), 1);
}

bool validIndex(int i) { return nkr > 0 && i >= 0 && i < KR_SIZE; }
void setColor(int i) {
  if (validIndex(i)) glColor4f(kr[i].r, kr[i].g, kr[i].b, kr[i].a);
}
void rgbOf(int i, float* out) {
  out[0] = out[1] = out[2] = 1, out[3] = 1;
  if (validIndex(i)) out[0] = kr[i].r, out[1] = kr[i].g, out[2] = kr[i].b, out[3] = kr[i].a;
}
void rainbow(const S_RAINBOW* k) { glColor4f(k->r, k->g, k->b, k->a); }

// A stippled run: the pattern on, bracketed by pass-through tokens 23 (with
// the pattern) and 24 for the PostScript output.
void stippleOn(unsigned short pattern) {
  gfLineStipple(1, pattern);
  glEnable(GL_LINE_STIPPLE);
  if (vxPostScript) glPassThrough(23), glPassThrough(pattern);
}
void stippleOff() {
  glDisable(GL_LINE_STIPPLE);
  if (vxPostScript) glPassThrough(24);
}

bool shows(const S_AT* a, uint32_t bit) { return a->dsw[0] & bit; }
bool ribbonShown(const S_RE* re) { return re && (re->dsw[0] & DS_RIBBON); }
double lineWidthSetting() { return settingReal("lineWidth", 2); }

bool hydrogen(const S_AT* a) {
  if (a->code && a->code->element[0]) return a->code->element[0] == 'h' && !a->code->element[1];
  return a->name[0] == 'h';
}

// ---- clashes

struct ClashLabels {
  char text[CLASH_LABELS][CLASH_TEXT];
  float at[CLASH_LABELS][3];
  int n = 0;
  // Past the cap the last slot is written again.
  void add(const char* t, const S_AT* a, const S_AT* b) {
    const int i = std::min(n, CLASH_LABELS - 1);
    std::snprintf(text[i], CLASH_TEXT, "%s", t);
    at[i][0] = static_cast<float>(0.5 * (a->x + b->x) + 0.1);
    at[i][1] = static_cast<float>(0.5 * (a->y + b->y));
    at[i][2] = static_cast<float>(0.5 * (a->z + b->z));
    n = std::min(n + 1, CLASH_LABELS);
  }
};

// The clashes of one object: pairs with at least one atom showing clashes
// closer than the clash factor times their van der Waals radii.
int objectClashes(const S_OB* ob, int style, ClashLabels* labels) {
  if (!(ob->dsw[0] & DS_CLASH)) return 0;  // no atom of it shows clashes
  const double factor = sh->ext->gfClashCut;
  double largest = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) largest = std::max(largest, vdwRadius(a));
  std::vector<std::pair<S_AT*, S_AT*>> pairs;
  nonbondedPairs(ob, factor * 2 * largest, pairs);
  int found = 0;
  for (auto [a, p] : pairs) {
    if (!shows(a, DS_CLASH)) {
      if (!shows(p, DS_CLASH)) continue;
      std::swap(a, p);
    }
    const double d = std::sqrt(fuatdisq(a, p));
    const double R = vdwRadius(a) + vdwRadius(p), T = factor * R;
    if (!(d < T)) continue;
    rainbow(vkRainbow(2 * (1 - d / T)));
    glVertex3d(a->x, a->y, a->z);
    glVertex3d(p->x, p->y, p->z);
    ++found;
    char t[CLASH_TEXT];
    if (style == 1)
      std::snprintf(t, sizeof t, " %.1f", d);
    else if (style == 2)
      std::snprintf(t, sizeof t, " %.1f (%.0f %%)", d, 118 * d / R);
    else
      continue;
    labels->add(t, a, p);
  }
  return found;
}

// ---- pencils

// The ribbon colour of the first residue from p's on whose code is t (q's
// residue when none).
int segmentColour(const S_RE* from, const S_RE* to, char t) {
  for (const S_RE* r = from; r; r = r->next) {
    if (r->ss == t) return r->ribbonColor;
    if (r == to) break;
  }
  return to->ribbonColor;
}

void point(const float* f, double* d) { d[0] = f[0], d[1] = f[1], d[2] = f[2]; }

void residueNumber(const S_RE* re, int colour, const float* at) {
  char t[24];
  std::snprintf(t, sizeof t, "%d%c", re->number, re->ins);
  float rgb[4];
  rgbOf(colour, rgb);
  printString(t, 0, 0, rgb, 16, 0, at[0], at[1], at[2]);
}

// A pair of segment entries is drawn when a residue at either end of it
// shows the ribbon.
bool segmentShown(const S_VE& p, const S_VE& q) { return ribbonShown(p.re->next) || ribbonShown(q.re); }

void moleculePencils(S_ML* ml, int style) {
  std::vector<S_VE> seg;
  if (!dsspSegment(ml, seg)) return;
  bool loops = false;
  for (size_t i = 0; i + 1 < seg.size() && seg[i + 1].code; ++i) {
    const S_VE &p = seg[i], &q = seg[i + 1];
    if (!segmentShown(p, q)) continue;
    const char t = q.code;
    if (t == '_') {
      loops = true;
      continue;
    }
    const int c = segmentColour(p.re, q.re, t);
    setColor(c);
    double a[3], b[3];
    point(p.p, a), point(q.p, b);
    if (t == 'H')
      gf_3darrow("H", -1, a, b, -1.0);
    else
      gf_3darrow("draw", -1, a, b, -0.12);
    if (style == 3) residueNumber(q.re, c, p.p), residueNumber(p.re, c, q.p);
  }
  if (!loops) return;
  stippleOn(0xC3C3);
  glBegin(GL_LINES);
  for (size_t i = 0; i + 1 < seg.size() && seg[i + 1].code; ++i) {
    const S_VE &p = seg[i], &q = seg[i + 1];
    if (q.code != '_' || !segmentShown(p, q)) continue;
    setColor(p.re->next ? p.re->next->ribbonColor : q.re->ribbonColor);
    glVertex3fv(p.p);
    glVertex3fv(q.p);
  }
  glEnd();
  stippleOff();
}

// ---- lone pairs

void ellipsoid(const float* colour, double a, double c, const double* p, const double* u) {
  glPushMatrix();
  drawEllipsoid3d(colour, 1, nullptr, PLACE_UNLIT, a, c, S_DBVECT_{p[0], p[1], p[2]}, S_DBVECT_{u[0], u[1], u[2]});
  glPopMatrix();
}

// Unit vector from a to (x, y, z) in u; false for coincident points.
bool unitTo(const S_AT* a, double x, double y, double z, double* u) {
  u[0] = x - a->x, u[1] = y - a->y, u[2] = z - a->z;
  const double l = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  if (!(l > 0)) return false;
  for (int k = 0; k < 3; ++k) u[k] /= l;
  return true;
}

// Whether the angle a-b-c is straight (or an arm has no length): aftoco
// cannot place from such atoms and would report it on every compile.
bool straight(const S_AT* a, const S_AT* b, const S_AT* c) {
  const double p[3] = {a->x - b->x, a->y - b->y, a->z - b->z}, q[3] = {c->x - b->x, c->y - b->y, c->z - b->z};
  const double x[3] = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
  const double pp = p[0] * p[0] + p[1] * p[1] + p[2] * p[2], qq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
  return !(x[0] * x[0] + x[1] * x[1] + x[2] * x[2] > 1e-12 * pp * qq);
}

void atomLonePairs(S_AT* a, const float* grey, const float* orange) {
  double angle = 0, step = 0;
  S_AT *r1 = nullptr, *r2 = nullptr;
  int n = calcAcceptorParams(a, &angle, &step, &r1, &r2);
  if (n > 0 && straight(r2, r1, a)) n = -1;  // placed nowhere, and no hydrogen either
  double u[3];
  for (int i = 1; i <= n; ++i) {
    S_AT p{};
    if (!aftoco(r2, r1, a, &p, 0.0, i * step, angle, 1.7) || !unitTo(a, p.x, p.y, p.z, u)) continue;
    const double at[3] = {p.x, p.y, p.z};
    ellipsoid(grey, 0.8, 0.7, at, u);
  }
  if (n || a->name[0] != 'h' || (a->code && a->code->mmffType == 5)) return;
  // A polar hydrogen: its marker lies beyond it on the donor's line.
  S_AT* d = nullptr;
  for (int i = 0; a->nb && a->nb[i] && !d; ++i)
    if (!hydrogen(a->nb[i])) d = a->nb[i];
  if (!d || !(shows(d, DS_WIRE) || shows(d, DS_BALL)) || !unitTo(d, a->x, a->y, a->z, u)) return;
  const double at[3] = {a->x + 1.7 * u[0], a->y + 1.7 * u[1], a->z + 1.7 * u[2]};
  ellipsoid(orange, 1.0, 0.5, at, u);
}

// ---- torsion strain

// The free twofold torsion about the tree bond from a to its parent, held
// by the next atom of the chain; null when there is none.
const S_VK* strainTorsion(const S_AT* a) {
  const S_AT* n = a->next;
  if (!n || !n->vk || n->vk->parent != a || !(n->vk->tMask & 1u)) return nullptr;
  const int t = n->vk->tNum;
  if (!sh->toty || t <= 0 || t >= sh->ntoty) return nullptr;
  const S_TOTY& ty = sh->toty[t];
  return ty.n == 2 && ty.a > 0.1 ? n->vk : nullptr;
}

}  // namespace dsextras

using namespace dsextras;

double dsResidueStickRadius(const S_RE_* re) {
  const double r = re ? re->stickRadius / 100.0 : 0;
  return r > 0 && r < 1.5 ? r : 0;
}

bool dsChainBreaksMarked(const S_AT_* a) {
  return !(a && a->re && a->re->ml && (a->re->ml->flags & ML_NO_CHAIN_BREAKS));
}

void dsAxes() {
  if (!sh->ext->oriDraw) return;
  float bg[4];
  rgbOf(sh->ext->backgroundIndex, bg);
  const int c = 0.3 * bg[0] + 0.5 * bg[1] + 0.2 * bg[2] < 0.5 ? sh->ext->whiteIndex : sh->ext->blackIndex;
  float rgb[4];
  rgbOf(c, rgb);
  const double L = settingReal("axisLength", 4);
  const char* names[3] = {"X", "Y", "Z"};
  for (int k = 0; k < 3; ++k) {
    double from[3] = {0, 0, 0}, to[3] = {0, 0, 0};
    from[k] = -L, to[k] = L;
    setColor(c);
    gf_3darrow("D", -1, from, to, 0.9);
    float at[3] = {0, 0, 0};
    at[k] = static_cast<float>(1.1 * L);
    printString(names[k], 0, 0, rgb, 0, 0, at[0], at[1], at[2]);
  }
}

void dsClashList() {
  startList(LIST_CLASHES);
  stippleOn(0x38E7);
  gfLineWidth(settingReal("GRAPHICS.clashWidth", 2) * lineWidthSetting());
  const int style = settingChoice("GRAPHICS.clashStyle", 0);
  static ClashLabels labels;
  labels.n = 0;
  int found = 0;
  glBegin(GL_LINES);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->type == 0 && ob->dsw[0] && isInteractionLists(ob)) found += objectClashes(ob, style, &labels);
  glEnd();
  gfLineWidth(lineWidthSetting());
  stippleOff();
  if (found && style != 0) {
    float red[4];
    rgbOf(vkfnkr("red"), red);
    for (int i = 0; i < labels.n; ++i)
      printString(labels.text[i], 0, 0, red, 0, 0, labels.at[i][0], labels.at[i][1], labels.at[i][2]);
  }
  glEndList();
  if (!found) dropList(LIST_CLASHES);
}

void dsPencilList(int style) {
  startList(LIST_PENCILS);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!ob->dsw[0]) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) moleculePencils(ml, style);
  }
  glEndList();
}

void dsLonePairList() {
  // List 10092 is compiled again over the hydrogen bonds, not deleted.
  glNewList(LIST_HBONDS, GL_COMPILE);
  gfLineWidth(0.4 * settingReal("GRAPHICS.wireWidth", 1) * lineWidthSetting());
  float orange[4], grey[4];
  rgbOf(vkfnkr("orange"), orange);
  rgbOf(vkfnkr("grey"), grey);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0 || !ob->dsw[0]) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (shows(a, DS_HBOND) && (shows(a, DS_WIRE) || shows(a, DS_BALL))) atomLonePairs(a, grey, orange);
  }
  glEndList();
}

int dsTorsionStrain(S_AT_* a, S_AT_* b, int code, double r) {
  if (!a->vk || b != a->vk->parent || !shows(a, DS_TORSION_LABEL)) return 0;
  const S_VK* v = strainTorsion(a);
  if (!v) return 0;
  const double t = v->torsion / M_PI;
  const float frac = static_cast<float>(2 * std::fabs(t - std::floor(t + 0.5)));
  const float env[4] = {frac, 1 - frac, 0, 0};
  glEnable(GL_TEXTURE_1D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env);
  renderBondStick(a, b, code, a->stickColor, b->stickColor, &r, nullptr, 1);
  glDisable(GL_TEXTURE_1D);
  return 1;
}
