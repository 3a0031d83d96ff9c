// Hydrogen bonds of the shown atoms, found afresh at every compilation and
// drawn into list 10092 (dashed lines, colour by strength) or list 10093
// (rows of balls), with their lengths (and angles) as labels when
// GRAPHICS.hbondStyle is not "dash". Nothing is kept between calls but the
// lists; a list that would hold nothing is deleted, so the renderer's
// glIsList test skips it.
#include "graphics/display/hbondlists.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/forcefield/energy/colortable.h"  // kr, nkr
#include "engine/functions/objects/mathhelp.h"     // vkRainbow
#include "engine/io/write/colorlookup.h"         // vkfnkr
#include "engine/io/write/showchecks.h"          // calc_hbond_ij
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"       // obFirstAtom
#include "engine/shell/interp/interrupt.h"        // isInteractionLists
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/atomgrid.h"
#include "graphics/display/dslists.h"              // LIST_HBONDS, LIST_HBONDS2
#include "graphics/display/pairdraw.h"             // renderBondBalls
#include "graphics/display/strings.h"              // printString
#include "graphics/render/ballstick.h"            // atomActualStickRadius
#include "graphics/render/pixelsizes.h"           // gfLineWidth, gfLineStipple

// Set while the scene is drawn for PostScript output (graphics/render/glsetup.cpp).
extern int vxPostScript;

namespace hbondlists {

// Labels kept per call; later bonds get none.
enum { MAX_LABELS = 2999 };
// The line stipple of the dashes and the PostScript writer's dash markers.
const unsigned short kDash = 0x7E7E;
const float kDashToken = 23, kDashEndToken = 24;
// Arguments of calc_hbond_ij for the display: the sharp angle term at the
// display's distance scale.
const unsigned long long kStrengthFlags = 512;
const double kDistanceScale = 1.6;
const uint32_t kShown = DS_WIRE | DS_STICK | DS_CPK | DS_BALL;
const uint32_t kSolid = DS_STICK | DS_CPK | DS_BALL;

char labelTexts[MAX_LABELS + 1][HBOND_LABEL_SIZE];
float labelAt[MAX_LABELS + 1][3];

// What one pass knows while it walks the bonds.
struct Pass {
  bool balls = false;
  void* target = nullptr;
  int transform = 0;
  double m = 1, span = 1;
  int style = 0;        // GRAPHICS.hbondStyle: 0 dash, 1 length, 2 length and angle
  bool whiteShine = true;
  double width = 0.8, period = 1.2;
  int labels = 0;
  bool drew = false;    // a line or a row of balls went into the list
};

bool hydrogen(const S_AT* a) { return a->name[0] == 'h'; }
bool capable(const S_AT* a) { return a->code && a->code->hbondType > 1; }
uint32_t shown(const S_AT* a) { return a->dsw[0]; }

bool bonded(const S_AT* a, const S_AT* p) {
  for (S_AT** n = a->nb; n && *n; ++n)
    if (*n == p) return true;
  return false;
}

// The drawn end of a bond atom: a hydrogen shown by none of the atom
// representations is drawn at the atom it hangs on.
S_AT* drawnEnd(S_AT* a, bool* replaced) {
  *replaced = false;
  if (!hydrogen(a) || (shown(a) & kShown)) return a;
  S_AT* heavy = a->vk ? a->vk->parent : (a->nb ? a->nb[0] : nullptr);
  if (!heavy) return a;
  *replaced = true;
  return heavy;
}

void paletteRgba(int i, float* out) {
  out[0] = out[1] = out[2] = out[3] = 1;
  if (nkr <= 0 || i < 0 || i >= KR_SIZE) return;
  out[0] = kr[i].r, out[1] = kr[i].g, out[2] = kr[i].b, out[3] = kr[i].a;
}

double distance(const S_AT* a, const S_AT* b) {
  const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// One candidate pair: drawn when its strength is above the threshold.
void bond(Pass& pass, S_AT* a, S_AT* p) {
  double d = 0, angle = 0;
  const double q = calc_hbond_ij(a, p, &d, &angle, kStrengthFlags, kDistanceScale);
  if (!(q > pass.m)) return;
  bool ra = false, rp = false;
  S_AT* ea = drawnEnd(a, &ra);
  S_AT* ep = drawnEnd(p, &rp);
  const S_RAINBOW* k = vkRainbow(1 - (q - pass.m) / pass.span);
  const float strength[4] = {k->r, k->g, k->b, k->a};
  if (!pass.balls && (shown(ea) & DS_WIRE) && (shown(ep) & DS_WIRE)) {
    // Atoms carry no hydrogen-bond colour of their own: the strength decides.
    glColor4fv(strength);
    glVertex3d(ea->x, ea->y, ea->z);
    glVertex3d(ep->x, ep->y, ep->z);
    pass.drew = true;
  }
  if (pass.style != 0 && (shown(ea) & kShown) && (shown(ep) & kShown) && pass.labels < MAX_LABELS) {
    const double length = ra || rp ? distance(ea, ep) : d;
    hbondLabelText(labelTexts[pass.labels], pass.style, length, angle);
    float* at = labelAt[pass.labels];
    at[0] = static_cast<float>((ea->x + ep->x) / 2);
    at[1] = static_cast<float>((ea->y + ep->y) / 2);
    at[2] = static_cast<float>((ea->z + ep->z) / 2);
    ++pass.labels;
  }
  if (pass.balls) {
    float specular[4];
    if (pass.whiteShine)
      paletteRgba(1, specular);
    else
      for (int i = 0; i < 4; ++i) specular[i] = strength[i];
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, strength);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    // Under colour material the current colour is the balls' material:
    // without it they took the colour of whatever was drawn last.
    glColor4fv(strength);
    if ((shown(ea) & kSolid) || (shown(ep) & kSolid)) {
      const double pa[3] = {ea->x, ea->y, ea->z}, pp[3] = {ep->x, ep->y, ep->z};
      renderBondBalls(pa, atomActualStickRadius(a), pp, atomActualStickRadius(p), pass.width, pass.period,
                      static_cast<const double*>(pass.target), pass.transform);
      pass.drew = true;
    }
  }
}

// An object with current interaction lists: each atom that shows hydrogen
// bonds against its precomputed partners, in order.
void scanLists(Pass& pass, S_OB* ob) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk || !a->vk->hbList || !(shown(a) & DS_HBOND)) continue;
    for (S_AT** p = static_cast<S_AT**>(a->vk->hbList); *p; ++p) bond(pass, a, *p);
  }
}

// Any other object: each atom a that shows hydrogen bonds against every
// earlier atom p, both of a hydrogen-bond type above 1, one of them a
// hydrogen and p not bonded to a.
//
// calc_hbond_ij's strength is at most 2 exp(-g^2 / r0^2), g the distance
// from the hydrogen to the nearest acceptor centre less r0 / 2, and the
// centres lie 1 A from the acceptor: beyond reach(m) of each other a
// hydrogen and an acceptor never pass the threshold m. So the earlier
// atoms within that reach, taken from a cell grid and put back in chain
// order, give the same bonds in the same order as the whole chain does.
double reach(double m) {
  return 1.0 + 0.5 * kDistanceScale + kDistanceScale * std::sqrt(std::log(2.0 / m)) + 0.01;
}

// The capable atoms of an object in chain order.
struct Chain {
  std::vector<S_AT*> at;
  std::vector<char> h;  // at[i] is a hydrogen
};

// Every earlier atom: the direct form, for thresholds too low to bound.
void scanAll(Pass& pass, const Chain& c) {
  static std::vector<int> hydrogens;
  hydrogens.clear();
  for (int i = 0; i < static_cast<int>(c.at.size()); ++i) {
    S_AT* a = c.at[i];
    if (shown(a) & DS_HBOND) {
      if (c.h[i]) {
        for (int j = 0; j < i; ++j)
          if (!bonded(a, c.at[j])) bond(pass, a, c.at[j]);
      } else {
        // A heavy atom pairs with hydrogens only.
        for (int j : hydrogens)
          if (!bonded(a, c.at[j])) bond(pass, a, c.at[j]);
      }
    }
    if (c.h[i]) hydrogens.push_back(i);
  }
}

// False, with nothing visited, when the atoms need the direct form.
bool scanGrid(Pass& pass, const Chain& c, double r) {
  static AtomGrid g;
  static std::vector<int> near;
  if (!g.build(c.at.data(), c.at.size(), r)) return false;
  const double r2 = r * r;
  for (int i = 0; i < static_cast<int>(c.at.size()); ++i) {
    S_AT* a = c.at[i];
    if (!(shown(a) & DS_HBOND)) continue;
    near.clear();
    g.around(a, [&](int j, const double* p) {
      if (j >= i) return false;  // a cell's atoms are in chain order
      if (!c.h[i] && !c.h[j]) return true;
      const double dx = a->x - p[0], dy = a->y - p[1], dz = a->z - p[2];
      if (dx * dx + dy * dy + dz * dz <= r2) near.push_back(j);
      return true;
    });
    std::sort(near.begin(), near.end());
    for (int j : near)
      if (!bonded(a, c.at[j])) bond(pass, a, c.at[j]);
  }
  return true;
}

void scanChain(Pass& pass, S_OB* ob) {
  static Chain c;
  c.at.clear();
  c.h.clear();
  bool anyShown = false, anyHydrogen = false;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!capable(a)) continue;
    c.at.push_back(a);
    c.h.push_back(hydrogen(a));
    anyShown |= (shown(a) & DS_HBOND) != 0;
    anyHydrogen |= hydrogen(a);
  }
  if (!anyShown || !anyHydrogen) return;
  // Below this threshold the reach is too wide for cells to help.
  if (pass.m < 1e-3 || !scanGrid(pass, c, reach(pass.m))) scanAll(pass, c);
}

void beginLines(const Pass& pass) {
  gfLineStipple(1, kDash);
  glEnable(GL_LINE_STIPPLE);
  if (vxPostScript) glPassThrough(kDashToken), glPassThrough(static_cast<float>(kDash));
  gfLineWidth(pass.width * settingReal("lineWidth", 2.0));
  glBegin(GL_LINES);
}

void endLines() {
  glEnd();
  glDisable(GL_LINE_STIPPLE);
  if (vxPostScript) glPassThrough(kDashEndToken);
}

}  // namespace hbondlists

int hbondLabelText(char* out, int style, double d, double angle) {
  out[0] = 0;
  if (style != 1 && style != 2) return 0;
  const char mark = d - 1.8 + 0.5 * angle < 0.4 ? '*' : ' ';
  const int n = style == 1 ? std::snprintf(out, HBOND_LABEL_SIZE, " %.1f %c", d, mark)
                           : std::snprintf(out, HBOND_LABEL_SIZE, " %.1f (%.0f)%c", d, angle * 180 / M_PI, mark);
  return n < HBOND_LABEL_SIZE ? n : HBOND_LABEL_SIZE - 1;
}

int drawHbonds(void* target, long long options) {
  using namespace hbondlists;
  double m = settingReal("GRAPHICS.hbondMinStrength", 1.0);
  if (m > 1.99 || m < 0) {
    if (settingOn("l_warn"))
      wrwarn(" GRAPHICS.hbondMinStrength beyond legal range of 0. and 1.99 (resetting it 1.)\n");
    m = 1.0;
    setSettingReal("GRAPHICS.hbondMinStrength", m);
  }
  Pass pass;
  pass.balls = options & HBL_BALLS;
  pass.target = target;
  pass.transform = (options & HBL_TRANSFORM) ? 1 : 0;
  pass.m = m;
  pass.span = 2.0 - m;
  pass.style = settingChoice("GRAPHICS.hbondStyle", 0);
  pass.whiteShine = settingChoice("shineStyle", 0) == 0;
  pass.width = settingReal("GRAPHICS.hbondWidth", 0.8);
  pass.period = settingReal("GRAPHICS.hbondBallPeriod", 1.2);
  const bool compile = options & HBL_COMPILE;
  const GLuint list = pass.balls ? LIST_HBONDS2 : LIST_HBONDS;
  if (compile) {
    if (glIsList(list)) glDeleteLists(list, 1);
    glNewList(list, GL_COMPILE);
  }
  if (!pass.balls) beginLines(pass);
  for (S_OB* ob = sh ? sh->firstObject : nullptr; ob; ob = ob->next) {
    if (!ob->dsw[0]) continue;
    if (ob->type == 0 && isInteractionLists(ob))
      scanLists(pass, ob);
    else
      scanChain(pass, ob);
  }
  if (!pass.balls) endLines();
  if (!compile) return 1;
  const bool labelled = pass.labels > 0 && pass.style != 0;
  if (labelled) {
    float rgba[4];
    paletteRgba(vkfnkr("skyblue"), rgba);
    for (int i = 0; i < pass.labels; ++i)
      printString(labelTexts[i], 0, 0, rgba, 0, 0, labelAt[i][0], labelAt[i][1], labelAt[i][2]);
  }
  glEndList();
  if (!labelled && !pass.drew) glDeleteLists(list, 1);
  return 1;
}
