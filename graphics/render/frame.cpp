// The scene pass: which display lists are called, in which order and under
// which GL state, plus what the frame draws itself (quick points, the
// selection rectangle, the selection markers and the CPK spheres), and
// where the decorations of graphics/render/decor.cpp come in.
#include "graphics/render/frame.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "chem/shell/ligand.h"  // isLigandObj, isLigandMol
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selection_services.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/frame_services.h"
#include "graphics/render/ballstick.h"
#include "graphics/render/bgimages.h"
#include "graphics/render/colorbar.h"
#include "graphics/render/decor.h"
#include "graphics/render/decorlabels.h"
#include "graphics/display/dsmap.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/groblists.h"
#include "graphics/render/lights.h"
#include "graphics/display/pairdraw.h"
#include "graphics/render/pixelsizes.h"
#include "graphics/render/sitelabels.h"
#include "graphics/display/strings.h"
#include "graphics/render/textures.h"

// Set while the vector PostScript page is captured, which wants the
// labels (glsetup.cpp).
extern int vxPostScript;

namespace {

// Atom display bits.
enum : uint32_t {
  AT_WIRE = 1, AT_STICK = 2, AT_CPK = 4, AT_BALL = 8, AT_DOTS = 0x10,
  AT_QUICK = 0x4802e, AT_NO_QUICK = 0x801, AT_SKIN = 0x8020
};
// Residue display bits.
enum : uint32_t { RE_RIBBON = 0x20000, RE_NUCLEIC = 0x40000 };

// Process-wide clipping statics: the previous frame's clipStatic and the
// saved static distance.
int clipStaticBefore = 0;
double clipStaticDistance = 0;

const double kEps = 2.220446049250313e-15;

void callList(unsigned list) {
  if (glIsList(list)) glCallList(list);
}

void color(int index) {
  if (nkr <= 0) return;
  const S_KRCD* c = fukrna(index);
  if (c) glColor4f(c->r, c->g, c->b, c->a);
}

bool startsWith(const char* s, const char* prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }

// Whether the quick preview draws a point for the atom.
bool quickPoint(const S_AT_* a) {
  if (a->dsw[0] & AT_NO_QUICK) return false;
  if (a->dsw[0] & AT_QUICK) return true;
  if (!a->re || !(a->re->dsw[0] & RE_RIBBON)) return false;
  const char* n = a->name;
  return startsWith(n, "ca") || strcmp(n, "n") == 0 || strcmp(n, "c") == 0 || strcmp(n, "p") == 0 ||
         startsWith(n, "c5'") || startsWith(n, "c5*");
}

// One point per displayed atom, the colour changed only when it changes.
void quickPoints() {
  gfPointSize(3 * settingReal("lineWidth", 2));
  glBegin(GL_POINTS);
  int last = -1;
  for (S_OB_* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT_* a = obFirstAtom(ob); a; a = a->next) {
      if (!quickPoint(a)) continue;
      int c = gfQuickPointColor(a, last);
      if (c != last && c >= 0) {
        color(c);
        last = c;
      }
      glVertex3d(a->x, a->y, a->z);
    }
  glEnd();
}

// Clamps the shininess into 0..1 in place, with the warning.
double shininess() {
  int n = 0;
  double* light = gfRealArray("GRAPHICS.light", &n);
  if (!light || n < 1) return 1;
  if (light[0] < 0) {
    light[0] = 0;
    if (settingOn("l_warn")) wrwarn(" Warning> [438] shininess out of range [0.,1.]. Reset to 0.\n");
  } else if (light[0] > 1) {
    light[0] = 1;
    if (settingOn("l_warn")) wrwarn(" Warning> [438] shininess out of range [0.,1.]. Reset to 1.\n");
  }
  return light[0];
}

void paletteVector(int index, float* v) {
  v[0] = v[1] = v[2] = v[3] = 1;
  if (nkr <= 0) return;
  const S_KRCD* c = fukrna(index);
  if (!c) return;
  v[0] = c->r;
  v[1] = c->g;
  v[2] = c->b;
  v[3] = c->a;
}

// Display bit of a graphics object lit with the brighter ambient of its
// own light (ambient occlusion sets it: its colours carry the shading).
const unsigned GROB_OWN_LIGHT = 0x10;

bool transparencyActive() { return gfRealElement("GRAPHICS.transparency", 0, 0) > 0.0001; }

// Whether the solid list of a graphics object waits for the transparency
// pass: a transparent object while transparency is on, outside an accent.
bool seeThroughGrob(const S_VAGROB* g, bool transparent) {
  return (g->display[0] & GROB_SOLID) && (g->display[0] & GROB_TRANSPARENT) && transparent;
}

// The solid colour of a graphics object as the current colour and as the
// lit material; the specular colour is white unless shineStyle is color.
void grobMaterial(const S_VAGROB* g) {
  float c[4], white[4];
  paletteVector(g->krsolid, c);
  paletteVector(1, white);
  color(g->krsolid);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, gfPreferenceIs("shineStyle", "color") ? c : white);
}

// One solid list of a graphics object; an object with its own light is
// drawn under the brighter ambient, and the lights are put back after.
void grobSolid(int i, bool lit) {
  const bool own = lit && (sh->vagrob[i].display[0] & GROB_OWN_LIGHT);
  if (own) vkSetLight(nullptr, -2.0);
  callList(grobSolidList(i));
  if (own) vkSetLight(nullptr, -3.0);
}

// The solid graphics objects of the solid pass, slot by slot; the
// see-through ones are left for the transparency pass.
void solidGrobs(bool lit, bool accent) {
  const bool transparent = transparencyActive() && !accent;
  for (int i = 0; i < sh->nGrobs; i++) {
    const S_VAGROB* g = &sh->vagrob[i];
    if (!(g->display[0] & GROB_SOLID) || seeThroughGrob(g, transparent)) continue;
    grobMaterial(g);
    grobSolid(i, lit);
  }
}

// The lines and dots of the shown graphics objects: lines at
// GRAPHICS.grobLineWidth x lineWidth, doubled for an object the mouse is
// connected to, set for each object (a dot list before it leaves
// lineWidth); each part in its colour byte.
void grobLines(double lineWidth) {
  const double w = settingReal("GRAPHICS.grobLineWidth", 0.4) * lineWidth;
  for (int i = 0; i < sh->nGrobs; i++) {
    const S_VAGROB* g = &sh->vagrob[i];
    if (g->display[0] & GROB_WIRE) {
      const bool connected = vxConnect && (g->flags & GROB_CONNECTED);
      gfLineWidth(connected ? 2 * w : w);
      color(g->krwire);
      callList(grobWireList(i));
    }
    if (g->display[0] & GROB_DOTS) {
      color(g->krdot);
      callList(grobDotList(i));
    }
  }
  gfLineWidth(lineWidth);
}

// The per-atom dot surfaces: list 91 + i of every dot-ball entry whose atom
// shows dots, in light yellow when the atom is highlighted (selected under
// a colour selection style, or in the molecule the mouse moves), else in
// its surface colour.
namespace framedots {

const int kEntries = 10000;  // size of the dot-ball list

void lists() {
  const GF_WINDOW_DATA_EXT* g = sh->ext;
  if (!g->dotBalls) return;
  const int n = g->nDotBalls < kEntries ? g->nDotBalls : kEntries;
  int highlight = -1;
  for (int i = 0; i < n; i++) {
    const S_AT_* a = g->dotBalls[i];
    if (!a || !(a->dsw[0] & AT_DOTS)) continue;
    if (atomHighlighted(a)) {
      if (highlight < 0) highlight = vkfnkr("lightyellow");
      color(highlight);
    } else {
      color(a->surfaceColor);
    }
    callList(91 + static_cast<unsigned>(i));
  }
}

}  // namespace framedots

// The shown graphic strings in their colours, then the alignment-cursor
// string: each list holds only the text, the colour is set here.
void graphicStrings(const GF_WINDOW_DATA_EXT* g) {
  const int n = g->nGraphicStrings < GF_MAX_STRINGS ? g->nGraphicStrings : GF_MAX_STRINGS;
  for (int k = 0; k < n; k++) {
    if (!(g->strings[k].dsw[0] & 1)) continue;
    color(g->strings[k].kr);
    callList(GF_STRING_LISTS + static_cast<unsigned>(k));
  }
  if (g->strings[GF_CURSOR_STRING].dsw[0] & 1) {
    color(g->strings[GF_CURSOR_STRING].kr);
    callList(GF_STRING_LISTS + GF_CURSOR_STRING);
  }
}

// Whether the atom's CPK sphere is drawn: a present atom of a displayed
// object that shows it and whose type has a radius (a zero radius would
// empty the sphere cache that the ball list draws from).
bool showsCpk(const S_OB_* ob, const S_AT_* a) {
  return ob->dsw[0] && (a->dsw[0] & AT_CPK) && (a->selMask & 1) && vdwRadius(a) > 0;
}

// The CPK spheres of the working display, drawn in every frame (no list
// holds them) with the radius of the atom's type. A sphere around a ball
// is left for the transparency pass, except in an accent frame; whether
// one was left is the answer.
bool cpkSpheres(double* view, bool accent) {
  bool left = false;
  for (S_OB_* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT_* a = obFirstAtom(ob); a; a = a->next) {
      if (!showsCpk(ob, a)) continue;
      if ((a->dsw[0] & AT_BALL) && !accent) {
        left = true;
        continue;
      }
      float c[4];
      paletteVector(a->cpkColor, c);
      mkBallAtom(a, c, view, 0, vdwRadius(a));
    }
  return left;
}

// The see-through CPK spheres around balls: their depth first, then
// their colour with alpha t blended over what lies behind, so that only
// the nearest surface of each sphere shows.
void transparentCpk(double* view, int mode, float t) {
  const unsigned long long flags = mode ? 0x1000 : 0;
  auto each = [&](auto draw) {
    for (S_OB_* ob = sh->firstObject; ob; ob = ob->next)
      for (S_AT_* a = obFirstAtom(ob); a; a = a->next)
        if (showsCpk(ob, a) && (a->dsw[0] & AT_BALL)) draw(a);
  };
  const float none[4] = {0, 0, 0, 0};
  glColor4fv(none);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glColorMask(0, 0, 0, 0);
  each([&](S_AT_* a) { mkBallAtom(a, none, view, flags, vdwRadius(a)); });
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glColorMask(1, 1, 1, 0);
  glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
  each([&](S_AT_* a) {
    float c[4];
    paletteVector(a->cpkColor, c);
    c[3] = t;
    mkBallAtom(a, c, view, flags, vdwRadius(a));
  });
  glColorMask(1, 1, 1, 1);
  glDepthFunc(GL_LESS);
}

// The see-through graphics objects and ribbons: a multiplicative pass
// under the transparency light, a depth pass, then an additive pass in
// their own colours.
void transparentSolids(double shine, bool ribbons) {
  const bool transparent = transparencyActive();
  auto solids = [&](bool coloured) {
    for (int i = 0; i < sh->nGrobs; i++) {
      const S_VAGROB* g = &sh->vagrob[i];
      if (!seeThroughGrob(g, transparent)) continue;
      if (coloured) grobMaterial(g);
      callList(grobSolidList(i));
    }
    if (ribbons) callList(10106);
  };
  const bool clipGrobs = settingOn("GRAPHICS.clipGrobs");
  const float t = static_cast<float>(gfRealElement("GRAPHICS.transparency", 0, 0));
  float white[4];
  paletteVector(1, white);
  if (clipGrobs) glEnable(GL_CLIP_PLANE0);
  glEnable(GL_LIGHTING);
  glEnable(GL_BLEND);
  const bool light0 = glIsEnabled(GL_LIGHT0), light1 = glIsEnabled(GL_LIGHT1);
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHT1);
  glEnable(GL_LIGHT2);
  glDepthMask(GL_FALSE);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 2.0f);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
  glColor4fv(white);
  const float emission[4] = {t, t, t, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glBlendFunc(GL_ZERO, GL_SRC_COLOR);
  glColorMask(1, 1, 1, 1);
  solids(false);

  glDepthMask(GL_TRUE);
  glDisable(GL_LIGHT2);
  glMaterialf(GL_FRONT, GL_SHININESS, static_cast<float>(128 * shine * shine));
  const float none[4] = {0, 0, 0, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glColorMask(0, 0, 0, 0);
  solids(false);

  glEnable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glColorMask(1, 1, 1, 1);
  glEnable(GL_LIGHT3);
  glDepthFunc(GL_LEQUAL);
  glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE);
  solids(true);
  glDisable(GL_LIGHT3);
  glDepthFunc(GL_LESS);
  if (clipGrobs) glDisable(GL_CLIP_PLANE0);
  if (light0) glEnable(GL_LIGHT0);
  if (light1) glEnable(GL_LIGHT1);
}

// The transparency pass of a lit frame: see-through graphics objects and
// ribbons, then the CPK spheres the solid pass left.
void transparencyPass(double shine, double* view, int mode, bool cpkLeft) {
  const bool ribbons = sh->ext->transparentRep & RE_RIBBON;
  bool grobs = false;
  const bool transparent = transparencyActive();
  for (int i = 0; i < sh->nGrobs && !grobs; i++) grobs = seeThroughGrob(&sh->vagrob[i], transparent);
  if (ribbons || grobs) transparentSolids(shine, ribbons);
  if (cpkLeft) transparentCpk(view, mode, static_cast<float>(gfRealElement("GRAPHICS.transparency", 0, 0)));
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
}

// The selection rectangle in window pixels, in the background's
// complementary colour.
void selectionRectangle(int W, int H) {
  const int* r = sh->ext->selectionRect;
  if (r[0] == r[2] || r[1] == r[3]) return;
  float bg[4];
  gfBackgroundColor(bg);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glTranslated(-1, -1, 0);
  glScaled(2.0 / (W - 0.2), 2.0 / (H - 0.2), 1);
  gfLineWidth(1);
  glColor4f(static_cast<float>(std::remainder(bg[0], 1.0) + 0.5),
            static_cast<float>(std::remainder(bg[1], 1.0) + 0.5),
            static_cast<float>(std::remainder(bg[2], 1.0) + 0.5), bg[3]);
  glBegin(GL_LINE_LOOP);
  glVertex2i(r[0], r[1]);
  glVertex2i(r[2], r[1]);
  glVertex2i(r[2], r[3]);
  glVertex2i(r[0], r[3]);
  glEnd();
  gfLineWidth(settingReal("lineWidth", 2));
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

// One textured marker quad at the projected point.
void marker(const double* PM, const S_AT_* a, double hx, double hy) {
  double p[3];
  for (int i = 0; i < 3; i++) p[i] = PM[i] * a->x + PM[4 + i] * a->y + PM[8 + i] * a->z + PM[12 + i];
  glTexCoord2f(1, 1);
  glVertex3d(p[0] + hx, p[1] + hy, p[2]);
  glTexCoord2f(0, 1);
  glVertex3d(p[0] - hx, p[1] + hy, p[2]);
  glTexCoord2f(0, 0);
  glVertex3d(p[0] - hx, p[1] - hy, p[2]);
  glTexCoord2f(1, 0);
  glVertex3d(p[0] + hx, p[1] - hy, p[2]);
}

// The reference atom of a residue: its label atom, else its first.
const S_AT_* referenceAtom(const S_RE_* re) { return re->labelAtom ? re->labelAtom : re->firstAtom; }

bool hasDisplayedAtom(const S_ML_* ml) {
  for (const S_RE_* re = ml->firstRes; re; re = re->next)
    for (const S_AT_* a = re->firstAtom; a && a->re == re; a = a->next)
      if (a->dsw[0]) return true;
  return false;
}

// Markers of a selection bit at the level the shell records for its slot:
// the letter O at each selected molecule of an object selection, M of a
// molecule selection, R at each selected residue, else the cross (at half
// the size) at every selected displayed atom. With the selection style
// none, one marker per object.
void selectionMarkers(const double* PM, int slot, int colorIndex, int W, int H, bool onlyFirst) {
  const uint32_t bit = slotBit(slot);
  const int level = sh->slotLevel[slot & 31];
  double hx = 16.0 / W, hy = 16.0 / H;
  int texture = GF_TEX_CROSS;
  if (level == 1) texture = GF_TEX_LETTER_O;
  else if (level == 2) texture = GF_TEX_LETTER_M;
  else if (level == 3) texture = GF_TEX_LETTER_R;
  else hx /= 2, hy /= 2;
  color(colorIndex);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, sh->ext->textures[texture]);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0);
  glBegin(GL_QUADS);
  for (S_OB_* ob = sh->firstObject; ob; ob = ob->next) {
    int drawn = 0;
    auto mark = [&](const S_AT_* a) {
      if (!a || (onlyFirst && drawn)) return;
      marker(PM, a, hx, hy);
      drawn++;
    };
    if (level == 1 || level == 2) {
      for (S_ML_* ml = ob->firstMol; ml; ml = ml->next)
        if ((ml->selMask & bit) && ml->firstRes && hasDisplayedAtom(ml)) mark(referenceAtom(ml->firstRes));
    } else if (level == 3) {
      for (S_ML_* ml = ob->firstMol; ml; ml = ml->next)
        for (S_RE_* re = ml->firstRes; re; re = re->next) {
          const S_AT_* ref = referenceAtom(re);
          if ((re->selMask & bit) && ref && (ref->dsw[0] || re->dsw[0])) mark(ref);
        }
    } else {
      for (S_AT_* a = obFirstAtom(ob); a; a = a->next)
        if (a->dsw[0] && (a->selMask & bit)) mark(a);
    }
  }
  glEnd();
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}

// The energy and chemical-error circles of the shown atoms of ligands.
void ligandCircles(const double* M, bool energy, bool errors) {
  for (S_OB_* ob = sh->firstObject; ob; ob = ob->next) {
    if (!isLigandObj(ob)) continue;
    for (S_ML_* ml = ob->firstMol; ml; ml = ml->next) {
      if (!isLigandMol(ml)) continue;
      for (S_RE_* re = ml->firstRes; re; re = re->next)
        for (S_AT_* a = re->firstAtom; a && a->re == re; a = a->next) {
          if (!a->dsw[0]) continue;
          setFlatMatrix(a, M);
          if (energy) renderEnergyCircle(a, 0);
          if (errors) renderEnergyCircle(a, 1ULL << 59);
        }
    }
  }
}

// The flat circles of the atoms: ligand energies and chemical errors,
// then for present atoms shown as wire or ball-and-stick the radii of
// pharmacophore balls, occupancy circles on partial or overfull atoms,
// value circles.
void atomCircles(const double* M) {
  const bool energy = settingOn("LIGAND.energyDisplayState");
  const bool errors = settingOn("LIGAND.chemicalErrorDisplayState");
  const bool occupancy = settingChoice("GRAPHICS.occupancyDisplay", 0) != 0;
  const bool values = settingChoice("GRAPHICS.atomValueCircles", 0) != 0;
  glPushMatrix();
  if (energy || errors) ligandCircles(M, energy, errors);
  for (S_OB_* ob = sh->firstObject; ob; ob = ob->next) {
    if (!ob->dsw[0]) continue;
    for (S_AT_* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->dsw[0] & (AT_WIRE | AT_BALL)) || !(a->selMask & 1)) continue;
      const bool pharm = (a->dsw[0] & AT_BALL) && gfPharmType(a) >= 0;
      const bool partial = occupancy && (a->occ < 0.99 || a->occ > 1.01);
      if (!pharm && !partial && !values) continue;
      setFlatMatrix(a, M);
      if (pharm) renderPharmAreaCircle(a);
      if (partial) renderOccupancyCircle(a);
      if (values) renderFieldCircle(a, 0);
    }
  }
  glPopMatrix();
}

int selectionSlot(int k) { return sh->nAtomSelections > k ? sh->vaslat[k].slot : -1; }

}  // namespace

double gfPixelScale(int W, double P0) {
  double ratio = 1.0 / (W * P0);
  double m = std::isnan(ratio) || !(ratio < 0.1) ? 0.1 : ratio;
  return 2 * m / 0.03;
}

void gfClipPlaneStep(double* plane, int clipStatic, const double* M) {
  clipStatic = clipStatic != 0;
  const bool isDefault = std::fabs(plane[0]) <= kEps && std::fabs(plane[1]) <= kEps &&
                         std::fabs(plane[2] - 1) <= kEps;
  if (clipStatic != clipStaticBefore) {
    if (clipStatic) {
      const bool normal = plane[0] != 0 || plane[1] != 0 || plane[2] != 0;
      if (!isDefault && normal) {
        plane[0] = plane[1] = 0;
        plane[2] = 1;
        plane[3] = clipStaticDistance;
      }
    } else if (isDefault) {
      clipStaticDistance = std::trunc(plane[3]);
      double p[4];
      for (int j = 0; j < 4; j++)
        p[j] = plane[0] * M[4 * j] + plane[1] * M[4 * j + 1] + plane[2] * M[4 * j + 2] +
               plane[3] * M[4 * j + 3];
      for (int j = 0; j < 4; j++) plane[j] = p[j];
    }
  }
  clipStaticBefore = clipStatic;
}

void gfClipPlaneState(int* previous, double* savedDistance) {
  *previous = clipStaticBefore;
  *savedDistance = clipStaticDistance;
}

void gfResetClipPlaneState() {
  clipStaticBefore = 0;
  clipStaticDistance = 0;
}

void vkRender(unsigned long long flags, int mode) {
  if (!sh || !sh->ext) return;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  const bool full = flags & GF_FULL_RENDER, accent = flags & GF_ACCENT, capture = flags & GF_CAPTURE;
  const int W = wwWidth() > 0 ? wwWidth() : 1, H = wwHeight() > 0 ? wwHeight() : 1;

  // Set-up.
  const int graphSlot = selectionSlot(2), graph2Slot = selectionSlot(3);
  const bool fog = glIsEnabled(GL_FOG);
  GLint renderMode = GL_RENDER;
  glGetIntegerv(GL_RENDER_MODE, &renderMode);
  const bool lit = mode != 2 && !accent;
  if (lit) renderBackgroundImage();

  double P[16], M[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  const double entryP14 = P[14], entryM14 = M[14];
  if (renderMode != GL_FEEDBACK) {
    // The projection's depth offset moves into the modelview.
    M[14] += (P[14] - 1) / P[10];
    P[14] = 1;
  }
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(P);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(M);
  // The view block of the sphere drawers: M, M[14] at entry, P.
  double view[33];
  std::memcpy(view, M, sizeof M);
  view[16] = entryM14;
  std::memcpy(view + 17, P, sizeof P);
  const double s = gfPixelScale(W, P[0]);
  glNewList(6, GL_COMPILE);  // the inverse view rotation
  {
    double R[16] = {M[0], M[4], M[8], 0, M[1], M[5], M[9], 0, M[2], M[6], M[10], 0, 0, 0, 0, 1};
    glMultMatrixd(R);
  }
  glEndList();
  glNewList(7, GL_COMPILE);
  glScaled(s, s, s);
  glEndList();
  updateFlatScreenList(1.0f);
  double PM[16];
  for (int c = 0; c < 4; c++)
    for (int r = 0; r < 4; r++) {
      double v = 0;
      for (int k = 0; k < 4; k++) v += P[4 * k + r] * M[4 * c + k];
      PM[4 * c + r] = v;
    }
  glMatrixMode(GL_MODELVIEW);
  if (vxIntelGraphics) callList(10108);

  const double lineWidth = settingReal("lineWidth", 2);
  double shine = 1;
  bool cpkLeft = false;
  if (full) {
    // The solid pass.
    if (lit) glEnable(GL_LIGHTING);
    shine = shininess();
    glMaterialf(GL_FRONT, GL_SHININESS, static_cast<float>(128 * shine * shine));
    glPushMatrix();
    callList(10093);
    pairdist_gl_render_solid(view, mode);
    cpkLeft = cpkSpheres(view, accent);
    glPopMatrix();
    if (g->transparentRep & AT_STICK) {
      glPolygonStipple(gfStipple[0]);
      glEnable(GL_POLYGON_STIPPLE);
    }
    callList(82);
    callList(10097);
    glDisable(GL_POLYGON_STIPPLE);
    if (!(g->transparentRep & RE_RIBBON)) callList(10106);
    callList(10107);
    callList(81279);
    if (settingChoice("varLabelStyle", 0) < 5) dsLabelsEnergy(AT_BALL);

    int n = 0;
    double* plane = gfRealArray("GRAPHICS.clippingPlane", &n);
    const bool clipStatic = settingOn("GRAPHICS.clipStatic");
    if (plane && n >= 4) gfClipPlaneStep(plane, clipStatic, M);
    glNewList(11, GL_COMPILE);
    glLoadMatrixd(M);
    glEndList();
    const bool clipSkin = settingOn("GRAPHICS.clipSkin");
    const bool clipGrobs = settingOn("GRAPHICS.clipGrobs");
    if ((clipSkin || clipGrobs) && plane && n >= 4) {
      if (clipStatic) {
        glPushMatrix();
        glLoadIdentity();
      }
      glClipPlane(GL_CLIP_PLANE0, plane);
      if (clipStatic) glPopMatrix();
      if (clipSkin) glEnable(GL_CLIP_PLANE0);
    }
    // The skins of the shown planes; each list calls its atoms' colour
    // lists, which load the view matrix.
    for (int i = 1; i < 8; i++)
      if ((g->gfPlanesOn & (1u << i)) && g->planeLists[i]) callList(g->planeLists[i]);
    if (clipSkin) glDisable(GL_CLIP_PLANE0);
    callList(11);
    if (clipGrobs) glEnable(GL_CLIP_PLANE0);
    solidGrobs(lit, accent);
    if (clipGrobs) glDisable(GL_CLIP_PLANE0);
    glDisable(GL_LIGHTING);
  } else {
    quickPoints();
  }

  // Lines, labels and flat decorations.
  gfLineWidth(lineWidth);
  gfPointSize(lineWidth);
  callList(5);
  callMapLists();
  const bool smooth = lit && settingOn("l_antiAlias");
  if (smooth) {
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
  }
  callList(77);
  callList(78);
  if (settingChoice("varLabelStyle", 0) < 5) dsLabelsEnergy(AT_WIRE);
  atomCircles(M);
  for (unsigned list : {79u, 80u, 81u, 10091u, 10092u, 10095u, 10094u, 10096u}) callList(list);
  grobLines(lineWidth);
  framedots::lists();
  if (g->boxOn) renderGbox();
  if (!capture) callList(10109);
  if (smooth) {
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_BLEND);
  }
  if (!capture || vxPostScript) callList(81278);
  const double resLabelShift = settingReal("resLabelShift", 0);
  if (resLabelShift > 0.0001) {
    // The shift moves the labels' depth only; the list places its texts on
    // the modelview, so that is the matrix it is called with.
    glMatrixMode(GL_PROJECTION);
    glTranslated(0, 0, -resLabelShift);
    glMatrixMode(GL_MODELVIEW);
    if (!capture || vxPostScript) callList(81280);
    glMatrixMode(GL_PROJECTION);
    glTranslated(0, 0, resLabelShift);
    glMatrixMode(GL_MODELVIEW);
  }
  const int labelStyle = settingChoice("atomLabelStyle", 0);
  if (labelStyle == 5 || labelStyle == 6) renderMendAtLa(P, M);
  if (full && lit) transparencyPass(shine, view, mode, cpkLeft);

  // Overlays.
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_FOG);
  const double z0 = (2 - 2 * std::fabs(settingReal("fogStart", 0.3))) / P[10];
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(0, 0, z0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glTranslated(0, 0, -z0);
  glMatrixMode(GL_MODELVIEW);
  if (g->barOn) callList(LIST_COLOR_BAR);
  glDisable(GL_DEPTH_TEST);
  graphicStrings(g);
  if (settingChoice("GRAPHICS.rulerStyle", 0) != 0) renderRuler(P);
  renderLogoImage();
  selectionRectangle(W, H);
  if (settingChoice("SITE.displayStyle", 0) == 1) renderSiteBoxes(PM);
  if (fog) glEnable(GL_FOG);
  const int style = settingChoice("GRAPHICS.selectionStyle", 1);
  if (style != 2 && graphSlot >= 0) {
    selectionMarkers(PM, graphSlot, 6, W, H, style == 0);
    if (graph2Slot >= 0 && slotBit(graph2Slot) != slotBit(graphSlot))
      selectionMarkers(PM, graph2Slot, 7, W, H, style == 0);
  }
  glPopAttrib();

  // The caller finds the matrices as it left them.
  P[14] = entryP14;
  M[14] = entryM14;
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(P);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(M);
}
