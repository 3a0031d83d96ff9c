// compileLists: the representation words and colours of every object become
// the numbered display lists that the frame calls. Each requested kind is
// one pass over the object tree; a kind not requested keeps its old list.
#include "graphics/display/dslists.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "chem/shell/ligand.h"  // isLigandMol
#include "engine/forcefield/energy/colortable.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/functions/objects/mathhelp.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selection_services.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/ballstick.h"
#include "graphics/render/colorbar.h"
#include "graphics/display/dscolor.h"
#include "graphics/display/dsdraw.h"
#include "graphics/display/dsextras.h"
#include "graphics/render/decor.h"       // gf_3darrow
#include "graphics/display/hbondlists.h"  // drawHbonds: lists 10092 and 10093
#include "graphics/display/dsstate.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/groblists.h"  // compileFlaggedGrobs
#include "graphics/display/labels.h"
#include "graphics/display/pairdraw.h"
#include "graphics/render/pixelsizes.h"
#include "graphics/render/ribbon.h"
#include "graphics/render/rings.h"
#include "graphics/render/sitelabels.h"
#include "graphics/render/solidcells.h"
#include "graphics/render/spheres.h"

namespace dslists {

enum { CODE_FIRST_VIRTUAL = 302, CODE_SECOND_VIRTUAL = 303, CODE_QM = 317, CODE_EXCLUDED = 321, CODE_QV = 322 };
enum { MODE_DRAG_ATOM = 15, KR_CHAINS = 255 };

int intelFirstCall = 1;

// Opens a list for compiling. Each call needs its glEndList before the next one, as GL lists can't
// be nested in compilation. LIST_HBONDS is not deleted first; GL keeps the old contents of a list
// until glEndList replaces them.
void newList(int list) {
  if (list != LIST_HBONDS && glIsList(GLuint(list))) glDeleteLists(GLuint(list), 1);
  glNewList(GLuint(list), GL_COMPILE);
}
void deleteList(int list) {
  if (glIsList(GLuint(list))) glDeleteLists(GLuint(list), 1);
}

// With an empty palette or an index outside it, the current GL colour stays in force, so what
// follows is drawn in the colour set before.
void color(int i) {
  if (nkr <= 0 || i < 0 || i >= KR_SIZE) return;
  glColor4f(kr[i].r, kr[i].g, kr[i].b, kr[i].a);
}
void rgba(int i, float out[4]) {
  out[0] = out[1] = out[2] = out[3] = 1;
  if (nkr <= 0 || i < 0 || i >= KR_SIZE) return;
  out[0] = kr[i].r, out[1] = kr[i].g, out[2] = kr[i].b, out[3] = kr[i].a;
}

bool present(const S_AT* a) { return a->selMask & 1u; }
bool shows(const S_AT* a, uint32_t bit) { return a->dsw[0] & bit; }
// The codes are packed four bits each with neighbour 0 lowest: for bondCodes 0x21, neighbour 0 has
// code 1 and neighbour 1 has code 2. Only eight are read, so neighbours from index 8 on get 0.
int bondCode(const S_AT* a, int i) { return i < 8 ? static_cast<int>((a->bondCodes >> (4 * i)) & 15) : 0; }
bool connectedMol(const S_ML* ml) { return vxConnect && ml && (ml->selMask & slotBit(2)); }

double lineWidthSetting() { return settingReal("lineWidth", 2); }
double wireWidth() { return settingReal("GRAPHICS.wireWidth", 1) * lineWidthSetting(); }

void mid(const S_AT* a, const S_AT* b, double* m) {
  m[0] = 0.5 * (a->x + b->x), m[1] = 0.5 * (a->y + b->y), m[2] = 0.5 * (a->z + b->z);
}
void vtx(const S_AT* a) { glVertex3d(a->x, a->y, a->z); }

// ---- wires (list 78)

// A chain break: residues more than one apart whose later atom's bond
// length exceeds 3 Angstrom.
bool chainBreak(const S_AT* a, const S_AT* b) {
  if (!a->vk || !a->re || !b->re || a->re == b->re) return false;
  const int ka = a->re->number, kb = b->re->number;
  // Residues with adjacent numbers are no break however long the bond is. Numbers 10 and 14 are
  // one if the bond length stored with the atom of residue 14 is, say, 3.8, but not if it is 1.3.
  if (std::abs(ka - kb) <= 1) return false;
  const S_AT* later = ka > kb ? a : b;
  return later->vk && later->vk->bond > 3.0;
}

// a's share of a chain break in "bullets": its stub towards b and, from the
// end with the smaller residue number, one dash per missing residue.
void breakBullets(const S_AT* a, const S_AT* b) {
  const double d[3] = {b->x - a->x, b->y - a->y, b->z - a->z};
  const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (L <= 0) return;
  const double u[3] = {d[0] / L, d[1] / L, d[2] / L};
  const int n = std::abs(a->re->number - b->re->number) - 1;
  // chainBreak lets only numbers more than one apart through, so n is at least 1 and the division
  // is defined. Each missing residue gets a slot of 2s with a dash of length s in its middle. For
  // residues 10 and 13 at L 10: n is 2, s 0.5 and stub 4, the dashes run from 4.25 to 4.75 and
  // 5.25 to 5.75, and the other atom's stub begins at 6.
  const double s = 0.5 * std::fmin(L / (2 * n), 1.0);
  const double stub = 0.5 * L - n * s;
  vtx(a);
  glVertex3d(a->x + stub * u[0], a->y + stub * u[1], a->z + stub * u[2]);
  // Each atom draws its own stub, but the one with the larger number stops here, so the dashes
  // aren't drawn twice.
  if (a->re->number > b->re->number) return;
  for (int i = 0; i < n; ++i) {
    const double t = stub + 0.5 * s + 2 * i * s;
    glVertex3d(a->x + t * u[0], a->y + t * u[1], a->z + t * u[2]);
    glVertex3d(a->x + (t + s) * u[0], a->y + (t + s) * u[1], a->z + (t + s) * u[2]);
  }
}

// Drag-atom mode: pharmacophore points and their vectors are wired even
// when not shown; both atoms take their element colours.
bool dragWired(S_AT* a, bool drag) {
  if (!drag) return false;
  const int code = atomCode(a);
  if (code == CODE_QM) return true;
  // Past this line the call also writes the wire colours of both atoms, so a caller has to read
  // the colour after the call, as wirePass does. If either element colour is 0 the answer is
  // false.
  if (code != CODE_QV || !a->nb || !a->nb[0] || atomCode(a->nb[0]) != CODE_QM) return false;
  a->wireColor = static_cast<unsigned char>(atkr(a));
  a->nb[0]->wireColor = static_cast<unsigned char>(atkr(a->nb[0]));
  return a->wireColor && a->nb[0]->wireColor;
}

// GL accepts no change of line width inside glBegin and glEnd, so the caller's open GL_LINES run
// is closed and opened again around it. A null previous counts as not connected; the width
// therefore has to be the single one when a walk starts.
void widthForConnection(const S_ML* previous, const S_ML* now) {
  if (!vxConnect || previous == now) return;
  const bool was = connectedMol(previous), is = connectedMol(now);
  if (was == is) return;
  glEnd();
  gfLineWidth((is ? 2 : 1) * wireWidth());
  glBegin(GL_LINES);
}

// Dotted half line of a ring closure in the tree style.
void dottedHalf(const S_AT* a, const double* M) {
  const double d[3] = {a->x - M[0], a->y - M[1], a->z - M[2]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  int n = static_cast<int>(std::floor(len / (0.7 * settingReal("wireBondSeparation", 0.15)) + 0.5));
  // count is a number of vertices, kept even so that GL_LINES can pair them. A half bond of 0.75
  // at separation 0.15 gives n 7 and 14 vertices at 0.5, 1.5, 2.5 steps and so on, which makes
  // dashes and gaps of one step each. A very short half still gets one dash.
  int count = std::max(2, 2 * n);
  const double st[3] = {d[0] / count, d[1] / count, d[2] / count};
  for (int i = 0; i < count; ++i)
    glVertex3d(M[0] + (i + 0.5) * st[0], M[1] + (i + 0.5) * st[1], M[2] + (i + 0.5) * st[2]);
}

// Each atom draws its half of a bond in its own colour, from the midpoint to itself. The child's
// half is an arrow and the parent's a plain line, so the arrows show the direction of the tree; a
// bond that is no parent link is dotted from both sides. Both atoms have to be visited for a bond
// to be complete.
void treeWires(S_OB* ob) {
  const double sr = settingReal("GRAPHICS.stickRadius", 0.09) * settingReal("GRAPHICS.ballStickRatio", 1.8);
  const int yellow = vkfnkr("yellow");
  glBegin(GL_LINES);
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    S_AT* firstAtom = ml->firstRes ? residueAtoms(ml->firstRes) : nullptr;
    if (firstAtom && atomCode(firstAtom) == CODE_FIRST_VIRTUAL && shows(firstAtom, DS_WIRE) && firstAtom->vk &&
        firstAtom->vk->parent) {
      color(dsWireColor(firstAtom));
      vtx(firstAtom);
      vtx(firstAtom->vk->parent);
    }
    if (connectedMol(ml)) {
      // The double width for a molecule moved by the mouse is set between two runs, and the same
      // is done after its last atom to return to the single width.
      glEnd();
      gfLineWidth(2 * wireWidth());
      glBegin(GL_LINES);
    }
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
        if (!shows(a, DS_WIRE)) continue;
        color(dsWireColor(a));
        int drawn = 0;
        S_AT* parent = a->vk ? a->vk->parent : nullptr;
        for (int i = 0; a->nb && a->nb[i]; ++i) {
          S_AT* b = a->nb[i];
          if (!shows(b, DS_WIRE)) continue;
          ++drawn;
          double M[3];
          mid(a, b, M);
          if (b == parent) {
            // The arrow is drawn outside the GL_LINES run, which is opened again for the halves
            // that follow.
            glEnd();
            const double p[3] = {a->x, a->y, a->z};
            gf_3darrow("D", -1, M, p, 0.236);
            glBegin(GL_LINES);
            if (atomCode(b) == CODE_SECOND_VIRTUAL && b->vk && b->vk->parent == a) {
              color(yellow);
              drawTetra(a->x, a->y, a->z, 1.2 * sr);
              // The marker was drawn in yellow, so the atom's colour has to come back before its
              // remaining halves.
              color(dsWireColor(a));
            }
          } else if (b->vk && b->vk->parent == a) {
            glVertex3dv(M);
            vtx(a);
          } else {
            dottedHalf(a, M);
          }
        }
        // Without a shown neighbour the atom has no half bond, and would leave no trace if it
        // weren't drawn by itself.
        if (!drawn) drawSingleAtom(a, 0);
        if (parent && atomCode(parent) == CODE_SECOND_VIRTUAL) drawIcos(a->x, a->y, a->z, 1.2 * sr);
      }
    if (connectedMol(ml)) {
      glEnd();
      gfLineWidth(wireWidth());
      glBegin(GL_LINES);
    }
  }
  glEnd();
}

// The bonds of atom a drawn in chain colour c.
void wireBonds(S_AT* a, int c, bool drag, int style, bool bullets) {
  int drawn = 0;
  const bool aDrag = dragWired(a, drag);
  for (int i = 0; a->nb && a->nb[i]; ++i) {
    S_AT* b = a->nb[i];
    if (!shows(b, DS_WIRE) && !aDrag) continue;
    // Counted before the exits for chain breaks and for bonds drawn by the other atom. Otherwise
    // an atom whose bonds all take those exits would be drawn as an isolated one.
    ++drawn;
    const int f = dsWireColor(b);
    // A break is never drawn as a bond, even when its marks are switched off.
    if (chainBreak(a, b)) {
      if (bullets && dsChainBreaksMarked(a)) breakBullets(a, b);
      continue;
    }
    if (f == c && b < a) continue;  // drawn once, by b
    // The stipple can't be switched inside a run, so a bond with an atom lacking bit 0 of its mask
    // gets a run of its own. The pattern was set once by wirePass.
    const bool stipple = !present(a) || !present(b);
    if (stipple) {
      glEnd();
      glEnable(GL_LINE_STIPPLE);
      glBegin(GL_LINES);
    }
    if (!(style == 1 && drawChemBond(a, b, bondCode(a, i), c, f))) {
      // With equal colours the whole bond is one line from the atom with the lower address. With
      // different colours each atom draws the half from the midpoint to itself, and the other half
      // comes from the chain of the other colour.
      if (f == c) {
        vtx(b);
      } else {
        double M[3];
        mid(a, b, M);
        glVertex3dv(M);
      }
      vtx(a);
    }
    if (stipple) {
      glEnd();
      glDisable(GL_LINE_STIPPLE);
      glBegin(GL_LINES);
    }
  }
  if (!drawn) drawSingleAtom(a, SINGLE_COLOR_SET);
}

// Atoms are first sorted into one chain for each colour, then each chain is drawn with its colour
// set once. In wireStyle 2 the objects of type 0 go through treeWires and are kept out of the
// chains, so they aren't drawn twice.
void wirePass() {
  newList(LIST_WIRE);
  gfLineWidth(wireWidth());
  gfLineStipple(1, 0xAAAA);
  const int style = settingChoice("wireStyle", 0);
  const bool drag = settingChoice("GRAPHICS.mode", 0) == MODE_DRAG_ATOM;
  const bool bullets = settingChoice("GRAPHICS.chainBreakStyle", 1) != 0;
  if (style == 2)
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (ob->type == 0 && ob->dsw[0]) treeWires(ob);
  // Colour chains threaded through the atoms' back links.
  S_AT* head[KR_CHAINS] = {};
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!ob->dsw[0] || (style == 2 && ob->type == 0)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!shows(a, DS_WIRE) && !dragWired(a, drag)) continue;
      // Read after dragWired, which may just have given the atom a new wire colour.
      const int c = dsWireColor(a);
      if (c < 0 || c >= KR_CHAINS) continue;
      // prev now leads to the atom entered before this one in the same colour, so nothing may use
      // it to walk an object backwards until the chains are done. Atoms entered as A, B, C are
      // drawn as C, B, A.
      a->prev = head[c];
      head[c] = a;
    }
  }
  for (int c = 0; c < KR_CHAINS; ++c) {
    if (!head[c]) continue;
    color(c);
    glBegin(GL_LINES);
    const S_ML* previous = nullptr;
    for (S_AT* a = head[c]; a; a = a->prev) {
      const S_ML* ml = a->re ? a->re->ml : nullptr;
      if (previous || vxConnect) widthForConnection(previous, ml);
      previous = ml;
      if (a->vk && atomCode(a) == CODE_FIRST_VIRTUAL && a->vk->parent) {
        vtx(a->vk->parent);
        vtx(a);
      }
      wireBonds(a, c, drag, style, bullets);
    }
    glEnd();
    // The chain may have ended in a connected molecule at double width, and the next one starts
    // with previous null, which stands for the single width.
    if (vxConnect) gfLineWidth(wireWidth());
  }
  // Has to wait until the last chain is drawn, because the walk above still reads prev as the
  // colour thread.
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) rrpvat(ob);
  dsAxes();
  glEndList();
}

// ---- tethers (list 10091)

bool tethered(const S_AT* a) { return a->vk && a->vk->tetherTo && shows(a, DS_TETHER); }

double tetherD2(const S_AT* a) {
  const S_AT* t = a->vk->tetherTo;
  const double dz = a->z - t->z;
  // In this mode only the offset in z counts, and tetherPass draws the line straight along z to
  // match.
  if (settingChoice("tzMethod", 0) == 2) return dz * dz;
  return fuatdisq(a, t);
}

void tetherPass() {
  newList(LIST_TETHERS);
  int drawn = 0;
  gfLineWidth(lineWidthSetting());
  glBegin(GL_LINES);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0 || !ob->dsw[0]) continue;
    // Every tethered atom gets its marker whatever its distance; the cutoff applies to the lines
    // alone. Markers count as drawn, so they are enough to keep the list.
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (tethered(a)) drawSingleAtom(a, SINGLE_TETHER), ++drawn;
  }
  glEnd();
  gfLineStipple(1, 0x9999);
  glEnable(GL_LINE_STIPPLE);
  glBegin(GL_LINES);
  const bool zOnly = settingChoice("tzMethod", 0) == 2;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0 || !ob->dsw[0]) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!tethered(a)) continue;
      const double d2 = tetherD2(a);
      // The cutoff is held squared, like d2, and the negated form also skips a distance that is
      // not a number. An offset of 5 Angstrom has d2 25 and gives the rainbow call 0.25.
      if (!(d2 > sh->ext->gfTetherCut2)) continue;
      const S_RAINBOW* k = vkRainbowSqrt(0.01 * d2);
      glColor4f(k->r, k->g, k->b, k->a);
      const S_AT* t = a->vk->tetherTo;
      vtx(a);
      if (zOnly)
        glVertex3d(a->x, a->y, t->z);
      else
        vtx(t);
      ++drawn;
    }
  }
  glEnd();
  glDisable(GL_LINE_STIPPLE);
  glEndList();
  // Whether anything was drawn is known only at the end, so an empty list is closed first and then
  // removed.
  if (!drawn) deleteList(LIST_TETHERS);
}

// ---- distance restraints (list 10094)

void restraintPass() {
  newList(LIST_PAIRDIST_WIRE);
  pairdist_gl_render_wire();
  glEndList();
  newList(LIST_PAIRDIST_LABELS);
  pairdist_gl_render_labels();
  glEndList();
  newList(LIST_PAIRDIST_BALL_LABELS);
  pairdist_gl_render_ball_labels();
  glEndList();
  newList(LIST_RESTRAINTS);
  int drawn = 0;
  gfLineStipple(1, 0xC3C3);
  glEnable(GL_LINE_STIPPLE);
  glBegin(GL_LINES);
  const double cut = sh->ext->gfDrestCut;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0 || !ob->dsw[0] || !isInteractionLists(ob)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!shows(a, DS_DRESTRAINT) || !a->vk || !a->vk->cn) continue;
      // The contact array ends with a record whose partner is null.
      for (S_CNLI* e = a->vk->cn; e->partner; ++e) {
        const double d = std::sqrt(fuatdisq(a, e->partner));
        double U, Lo;
        // Bounds taken from a restraint type are plain distances, while those in the record itself
        // are squares. The latter need the root, and negative ones count as 0.
        if (e->type) {
          U = e->type->up, Lo = e->type->lo;
        } else {
          U = std::sqrt(std::fmax(0.0f, e->up)), Lo = std::sqrt(std::fmax(0.0f, e->lo));
        }
        // v is how far d lies outside the bounds, but never less than cut. With Lo 2, U 4 and cut
        // 0, d 5 gives 1 and rainbow value 0.1, d 1.5 gives 0.5 and 0.05, and d 3 gives 0 and so
        // the white line. With a positive cut, a satisfied restraint has v equal to cut and takes
        // rainbow value 0.
        double v = d - U;
        if (v < cut) v = std::fmax(Lo - d, cut);
        if (v <= 0) {
          color(sh->ext->whiteIndex);
        } else {
          const S_RAINBOW* k = vkRainbow(0.1 * (v - cut));
          glColor4f(k->r, k->g, k->b, k->a);
        }
        vtx(a);
        vtx(e->partner);
        ++drawn;
      }
    }
  }
  glEnd();
  glDisable(GL_LINE_STIPPLE);
  glEndList();
  if (!drawn) deleteList(LIST_RESTRAINTS);
}

// ---- sticks (list 10097) and balls (list 82)

// With one specular colour for all, the balls and sticks go into their
// lists as a few array draws (the colour as material) instead of several
// nodes each; shineStyle "color" keeps them one by one (null).
const float* batchSpecular(float* white) {
  if (gfPreferenceIs("shineStyle", "color")) return nullptr;
  // The result points into the caller's array, which has to live as long as the compile call that
  // gets it.
  rgba(1, white);
  return white;
}

// The box of the points a and b widened by pad.
SolidItem box(const S_AT* a, const S_AT* b, double pad) {
  SolidItem it;
  const double pa[3] = {a->x, a->y, a->z}, pb[3] = {b->x, b->y, b->z};
  for (int k = 0; k < 3; ++k) it.lo[k] = std::min(pa[k], pb[k]) - pad, it.hi[k] = std::max(pa[k], pb[k]) + pad;
  return it;
}

// How list 82 draws an atom's ball: its flags, its nominal radius and the
// radius drawn.
const unsigned long long kBallFlags = 0xC000000000001000ull;
// An atom of code CODE_EXCLUDED carries its radius in bfac, with 0.5 in place of 0. Other balls
// follow the stick radius: with the default settings, 0.09 times 1.8 is 0.162.
double ballBaseRadius(const S_AT* a, double ratio) {
  return atomCode(a) == CODE_EXCLUDED ? (a->bfac != 0 ? a->bfac : 0.5) : dsBaseStickRadius(a->re) * ratio;
}
double ballDrawnRadius(const S_AT* a, double ratio) { return ballAtomRadius(a, kBallFlags, ballBaseRadius(a, ratio)); }

bool pseudoAtom(const S_AT* a) {
  const int code = atomCode(a);
  return code >= 315 && code <= 322;
}

// The fraction of its radius that the coarsest latitude sphere (two rings
// a hemisphere) keeps clear around its centre: the least distance of its
// triangles' planes is 0.8769 radii.
const double kBallInside = 0.87;

// The stick is drawn from a, whose residue gives r, and i is the place of b in a's neighbour
// array, needed to look up the bond code. stickBonds leaves ball at 0 and stickPass fills it in.
struct StickBond {
  S_AT *a, *b;
  int i;
  double r;
  bool tree;       // of an object with internal coordinates
  double ball[2];  // drawn radii of the balls of a and b, 0 for none
};

// Chain positions of the atoms of the shown objects. A bond's stick is
// drawn from one of its atoms, and from which decides its tessellation:
// chosen by address, the same structure read again drew other triangles
// and its pictures changed from read to read.
std::unordered_map<const S_AT*, size_t> chainPositions() {
  // Positions count 0, 1, 2 in the order the atoms are met, because the size is read before the
  // new entry goes in.
  std::unordered_map<const S_AT*, size_t> at;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!ob->dsw[0]) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) at.emplace(a, at.size());
  }
  return at;
}

// Whether b follows a in the chains; an atom of no shown object counts by
// address, as each bond to it is then seen from one side only.
bool follows(const S_AT* b, const S_AT* a, const std::unordered_map<const S_AT*, size_t>& at) {
  const auto pb = at.find(b), pa = at.find(a);
  return pb != at.end() && pa != at.end() ? pb->second > pa->second : b > a;
}

// The bonds of list 10097, in the order the residues hold them.
std::vector<StickBond> stickBonds() {
  std::vector<StickBond> out;
  const std::unordered_map<const S_AT*, size_t> at = chainPositions();
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!ob->dsw[0]) continue;
    const bool tree = ob->type == 0;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        const double r = dsBaseStickRadius(re);
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          if (!shows(a, DS_STICK) || !present(a) || !a->nb) continue;
          for (int i = 0; a->nb[i]; ++i) {
            S_AT* b = a->nb[i];
            if (!shows(b, DS_STICK) || !present(b)) continue;
            // A bond met from both its atoms must come out once. In a tree object the child gives
            // the bond to its parent, so a is then the child, and the parent's side is refused.
            // Other bonds come from the atom that stands earlier in the chains.
            bool draw;
            if (!tree)
              draw = follows(b, a, at);
            else if (a->vk && b == a->vk->parent)
              draw = true;
            else
              draw = follows(b, a, at) && !(b->vk && b->vk->parent == a);
            if (draw) out.push_back({a, b, i, r, tree, {0, 0}});
          }
        }
      }
  }
  return out;
}

// Whether every open end of the sticks just batched for bond s lies inside
// the ball of one of its atoms, deep enough for the ball's triangles: the
// sticks' insides then show nowhere while those balls are whole. Ends
// where two sticks of the bond meet (half-sticks) are not open.
bool stickEndsCovered(const StickBond& s) {
  // With no stick recorded there is nothing to show that the ends are hidden, so the answer is no.
  const int n = solidBatchStickCount();
  if (n == 0) return false;
  auto same = [](const double* p, const double* q) {
    return std::fabs(p[0] - q[0]) < 1e-9 && std::fabs(p[1] - q[1]) < 1e-9 && std::fabs(p[2] - q[2]) < 1e-9;
  };
  for (int i = 0; i < n; ++i) {
    const SolidStickEnds& e = solidBatchStick(i);
    for (const double* end : {e.a, e.b}) {
      bool covered = false;
      for (int j = 0; j < n && !covered; ++j) {
        const SolidStickEnds& f = solidBatchStick(j);
        // The radii have to match as well: where a thinner stick meets a thicker one, part of the
        // thicker end stays open.
        covered = j != i && f.r == e.r && (same(end, f.a) || same(end, f.b));
      }
      const S_AT* atom[2] = {s.a, s.b};
      for (int k = 0; k < 2 && !covered; ++k) {
        const double d = std::sqrt(std::pow(end[0] - atom[k]->x, 2) + std::pow(end[1] - atom[k]->y, 2) +
                                   std::pow(end[2] - atom[k]->z, 2));
        // No point of the end's rim is farther than d + e.r from the ball's centre, so this test
        // covers the whole rim. For a stick of 0.09 ending at the atom itself, a drawn ball of
        // 0.162 is enough, as 0.09 is below 0.141; one of 0.1 is not, as it reaches only 0.087.
        covered = s.ball[k] > 0 && d + e.r <= kBallInside * s.ball[k];
      }
      if (!covered) return false;
    }
  }
  return true;
}

// Works in two steps: it collects the bonds with a box and ball radii for each, then
// compileSolidCells calls back with an index to draw one bond. That index is used on bonds, so
// items must keep the same order and length.
void stickPass() {
  std::vector<StickBond> bonds = stickBonds();
  const double ratio = settingReal("GRAPHICS.ballStickRatio", 1.8);
  std::vector<SolidItem> items;
  items.reserve(bonds.size());
  for (StickBond& s : bonds) {
    // Side-by-side sticks lie within 1.7 radii of the axis, a vector
    // cone within its pseudo-atom's radius.
    double pad = 2 * std::max(s.r, bondStickRadius(s.a, s.b, s.r)) + 0.05;
    for (const S_AT* q : {s.a, s.b})
      if (atomCode(q) == CODE_QV) pad += std::max(0.5, std::fabs(double(q->bfac)));
    // Balls that may hide the sticks' ends (ordinary atoms, of an object
    // the ball pass draws): the box takes them in, so that an unclipped
    // box means whole balls.
    const S_AT* atom[2] = {s.a, s.b};
    for (int k = 0; k < 2; ++k)
      if (shows(atom[k], DS_BALL) && !pseudoAtom(atom[k]) && atom[k]->re && atom[k]->re->ml &&
          atom[k]->re->ml->ob && atom[k]->re->ml->ob->dsw[0]) {
        s.ball[k] = ballDrawnRadius(atom[k], ratio);
        pad = std::max(pad, s.ball[k] + 0.05);
      }
    items.push_back(box(s.a, s.b, pad));
  }
  float white[4];
  compileSolidCells(LIST_STICKS, SOLID_STICKS, items, batchSpecular(white), [&](size_t k) {
    const StickBond& s = bonds[k];
    // A strained tree bond is drawn once, shaded.
    if (s.tree && dsTorsionStrain(s.a, s.b, bondCode(s.a, s.i), s.r)) return false;
    double r2 = bondStickRadius(s.a, s.b, s.r);
    // Clears the record of sticks just before drawing, so that stickEndsCovered judges this bond's
    // sticks and none left from an earlier bond.
    solidBatchForgetSticks();
    renderBondStick(s.a, s.b, bondCode(s.a, s.i), s.a->stickColor, s.b->stickColor, &r2, nullptr, 1);
    // Closed when all it drew went into the batch as sticks (no pseudo-atom
    // cone or disc, no chain gap) whose open ends the balls hide.
    const bool plain = solidBatching() && !pseudoAtom(s.a) && !pseudoAtom(s.b) && !bondIsChainGap(s.a, s.b);
    return plain && stickEndsCovered(s);
  });
}

void ballPass() {
  std::vector<S_AT*> atoms;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!ob->dsw[0]) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (present(a) && shows(a, DS_BALL)) atoms.push_back(a);
  }
  const long long q = settingInteger("GRAPHICS.quality", 5);
  // Fewer balls get a finer quality, one step for each full hundred below 1000. With q 5, 200
  // atoms give 13 and 950 atoms leave it at 5. The setting is shared with other drawing, so q is
  // put back once the balls are compiled.
  if (atoms.size() <= 1000) setSettingInteger("GRAPHICS.quality", q + (1000 - static_cast<long long>(atoms.size())) / 100);
  const double ratio = settingReal("GRAPHICS.ballStickRatio", 1.8);
  std::vector<double> radii;
  std::vector<SolidItem> items;
  for (S_AT* a : atoms) {
    const double radius = ballBaseRadius(a, ratio);
    // radii and items grow in step with atoms, since the callback's index is used for all of them.
    radii.push_back(radius);
    double pad = std::max({radius, atomActualRadius(a, radius), double(atom_exradius(a))}) + 0.05;
    // An aromatic disc (a cylinder of the pseudo-atom's radius).
    if (atomCode(a) == CODE_QM) pad += 2 * std::max(0.5, std::fabs(double(a->bfac)));
    items.push_back(box(a, a, pad));
  }
  float white[4];
  compileSolidCells(LIST_BALLS, SOLID_BALLS, items, batchSpecular(white), [&](size_t k) {
    float c[4];
    rgba(atoms[k]->ballColor, c);
    mkBallAtom(atoms[k], c, nullptr, kBallFlags, radii[k]);
    return atomCode(atoms[k]) != CODE_QM;  // the disc is an open cylinder
  });
  setSettingInteger("GRAPHICS.quality", q);
}

// ---- gradient (list 10096)

void gradientPass() {
  // Deleted ahead of the early return, so that no arrows of an earlier gradient remain when there
  // is nothing to draw now.
  deleteList(LIST_GRADIENT);
  double gmax = -1;
  auto g2of = [](const S_AT* a) {
    const double* g = a->vk->grad;
    return static_cast<double>(static_cast<float>(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]));
  };
  auto eligible = [](const S_OB* ob) { return ob->type == 0 && ob->dsw[0] && isInteractionLists(ob); };
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!eligible(ob)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (shows(a, DS_GRADIENT) && a->vk) gmax = std::fmax(gmax, g2of(a));
  }
  // An infinite maximum would scale the arrows to nothing, so 1.0 takes its place. Arrows whose
  // ends are not finite are left out below.
  if (!std::isfinite(gmax)) gmax = 1.0;
  const double cut = sh->ext->gfGradCut2;
  if (gmax <= 0 || gmax <= cut) return;
  double s, v;
  // s scales the colour and v the length; v is negative, so arrows point against the gradient. Up
  // to a norm of 20 the longest arrow is 2 Angstrom: gmax 100 gives v -0.2, and a gradient of norm
  // 5 is drawn 1 long. Above that the longest grows with the logarithm: gmax 40000 has norm 200
  // and gives 3. Both forms give 2 at gmax 400.
  if (gmax > 400)
    s = 1 / gmax, v = -(std::log10(std::sqrt(gmax) / 20) + 2) / std::sqrt(gmax);
  else
    s = 0.5 / gmax, v = -2 / std::sqrt(gmax);
  newList(LIST_GRADIENT);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!eligible(ob)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!shows(a, DS_GRADIENT) || !a->vk) continue;
      const double g2 = g2of(a);
      if (!(g2 > cut)) continue;
      const S_RAINBOW* k = vkRainbowSqrt(s * g2);
      glColor4f(k->r, k->g, k->b, k->a);
      const double* g = a->vk->grad;
      const double p[3] = {a->x, a->y, a->z}, e[3] = {a->x + v * g[0], a->y + v * g[1], a->z + v * g[2]};
      if (std::isfinite(e[0]) && std::isfinite(e[1]) && std::isfinite(e[2])) gf_3darrow("d", -1, p, e, 0.618);
    }
  }
  glEndList();
}

// ---- ribbons (list 10106)

bool ribbonShown(const S_RE* re) { return re->dsw[0] & DS_RIBBON; }

// Takes the residue's first atom or, when its name begins with h and two more atoms follow, the
// third one. The result is null for a residue without atoms.
const S_AT* gapAtom(const S_RE* re) {
  const S_AT* a = residueAtoms(re);
  if (a && a->name[0] == 'h' && a->next && a->next->next) a = a->next->next;
  return a;
}

bool ribbonGap(const S_RE* r, const S_RE* next, double gap2) {
  // The first residue of a molecule never ends a run, whatever its distance to the next.
  if (!settingOn("l_breakRibbon") || !next || r == r->ml->firstRes) return false;
  double d2;
  if (residueKind(r) == 2) {
    const S_AT *a = r->labelAtom, *b = next->labelAtom;
    if (!a || !b) return false;
    d2 = fuatdisq(a, b);
    // Distances are compared squared, so 144 stands for 12 Angstrom. Residues of this kind are
    // measured between label atoms and ignore gap2.
    if (!(d2 > 144)) return false;
  } else {
    const S_AT *a = gapAtom(r), *b = residueAtoms(next);
    if (!a || !b) return false;
    d2 = fuatdisq(a, b);
    if (!(d2 > gap2)) return false;
  }
  if (settingOn("l_bug")) wrwarn(" Warning> [115] gap %.1fA in ribbon after %s\n", std::sqrt(d2), r->name);
  return true;
}

void helixCylinders(S_ML* ml) {
  S_RE* first = nullptr;
  int count = 0;
  char code = 0;
  auto finish = [&](S_RE* end) {
    // end is the residue after the run, or null at the chain's end. Runs under three residues are
    // dropped. The first call only fetches m, which decides what is drawn: nothing below 0.1, one
    // cylinder below 2.8, and two from there on if the run has at least seven residues.
    if (first && count >= 3) {
      double m = 0;
      mkHelicalCylinder(first, end, code, &m);
      if (m < 0.1) {
      } else if (m < 2.8) {
        mkHelicalCylinder(first, end, code, nullptr);
      } else if (count >= 7) {
        // split plays the part of end for the first half, so it belongs to the second. A run of 10
        // takes 5 steps and is cut into residues 1 to 5 and 6 to 10; a run of 7 takes 4 steps and
        // gives 1 to 4 and 5 to 7.
        S_RE* split = first;
        for (int i = static_cast<int>(std::floor((count - 0.1) / 2)) + 1; i > 0 && split->next; --i)
          split = split->next;
        mkHelicalCylinder(first, split, code, nullptr);
        mkHelicalCylinder(split, end, code, nullptr);
      }
    }
    first = nullptr, count = 0, code = 0;
  };
  for (S_RE* re = ml->firstRes; re; re = re->next) {
    const bool helix = ribbonShown(re) && (re->ss == 'H' || re->ss == 'I' || re->ss == 'G');
    if (helix && first && re->ss == code) {
      ++count;
      continue;
    }
    // finish clears first, count and code, so the new run has to be set up after it. A change of
    // helix type, as from H to G, passes here too and splits the run.
    finish(re);
    if (helix) first = re, count = 1, code = re->ss;
  }
  finish(nullptr);
}

void ribbonPass(long long options) {
  deleteList(LIST_RIBBONS);
  const int style = settingChoice("ribbonStyle", 4);
  if (style == 0 || style == 1 || style == 4) {
    newList(LIST_RIBBONS);
    glEnable(GL_COLOR_MATERIAL);
    const double gapDistance = settingReal("GRAPHICS.ribbonGapDistance", 4);
    const double gap2 = gapDistance * gapDistance;
    const long long ribbonOptions = options & (0x20 | 0x100000000LL);
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      if (!ob->dsw[0]) continue;
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
        ml->ribbonStarted = 0;
        S_RE* first = nullptr;
        int i = 0;
        // Draws the run collected so far and resets it. With no run open it does nothing, so it
        // can be called at every hidden residue and at the end of the molecule.
        auto end = [&]() {
          if (i > 0) mkRibbon(first, i, ribbonOptions);
          first = nullptr, i = 0;
        };
        for (S_RE* re = ml->firstRes; re; re = re->next) {
          if (!ribbonShown(re)) {
            end();
            continue;
          }
          if (i == 0) {
            first = re, i = 1;
          } else if (i <= 2557) {
            ++i;
          } else {
            // A run holds at most 2558 residues. Those beyond lose the bits 0x60000 in word 0 and
            // in the planes that are on, and they are not added to the run, which stays open until
            // a hidden residue or the end of the molecule.
            for (int w = 0; w < DS_WORDS; ++w)
              if (w == 0 || (sh->ext->gfPlanesOn & (1u << w))) re->dsw[w] &= ~0x60000u;
            continue;
          }
          // re is already counted, so the run ends with it and the next shown residue begins a new
          // one.
          if (ribbonGap(re, re->next, gap2)) end();
        }
        end();
        if (style == 1) helixCylinders(ml);
      }
    }
    // Chain gaps between consecutive ribbon residues.
    const double worm = settingReal("GRAPHICS.wormRadius", 0.14);
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      if (!(ob->dsw[0] & DS_RIBBON)) continue;
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
        for (S_RE* re = ml->firstRes; re && re->next; re = re->next) {
          S_RE* nx = re->next;
          if (!ribbonShown(re) || !ribbonShown(nx)) continue;
          S_AT *a = residueAtoms(re), *b = residueAtoms(nx);
          if (!a || !b || !(fuatdisq(a, b) > gap2)) continue;
          S_AT* c = findBackboneC(re);
          // Also a squared distance: 3.0 is about 1.73 Angstrom. A carbon bonded to the next
          // residue at 1.33 gives 1.77, so no gap is drawn there even if the first atoms of the
          // residues lie far apart.
          if (!c || !(fuatdisq(c, b) > 3.0)) continue;
          const int k1 = re->ribbonColor + (re->ribbonColor >= nkr ? 128 : 0);
          const int k2 = nx->ribbonColor + (nx->ribbonColor >= nkr ? 128 : 0);
          renderChainGap(c, b, k1, k2, 0x400000000LL, worm);
        }
    }
    glDisable(GL_COLOR_MATERIAL);
    glEndList();
  }
  // Removed for every style, so that switching from pencils back to ribbons leaves none behind.
  deleteList(LIST_PENCILS);
  if (style == 2 || style == 3) dsPencilList(style);
}

}  // namespace dslists

using namespace dslists;

// The highlight is worked out at each call and the stored wireColor is not changed, so the atom's
// own colour returns with the next wire compile after the style is switched off. The count is
// tested before entry 2 of the selection table is read.
int dsWireColor(const S_AT_* atom) {
  const int style = settingChoice("GRAPHICS.selectionStyle", 0);
  if ((style == 2 || style == 3) && sh->nAtomSelections > 2 && (atom->selMask & slotBit(sh->vaslat[2].slot)))
    return vkfnkr("lightyellow");
  return atom->wireColor;
}

// The residue's own radius comes first, then the zoomed radius for kind 1, then the plain one,
// which a null residue also gets. The ligand factor applies on top of each. With the defaults that
// is 0.09, or 0.135 for kind 1, and about 0.155 for a ligand of kind 1.
double dsBaseStickRadius(const S_RE_* re) {
  double r = dsResidueStickRadius(re);
  if (r > 0) {
  } else if (re && residueKind(re) == 1) {
    r = settingReal("GRAPHICS.stickRadius", 0.09) * settingReal("GRAPHICS.hetatmZoom", 1.5);
  } else {
    r = settingReal("GRAPHICS.stickRadius", 0.09);
  }
  if (re && re->ml && isLigandMol(re->ml)) r *= settingReal("LIGAND.stickRadiusRatio", 1.15);
  return r;
}

// Returns 1 on every path, the early exit included, so the result doesn't tell whether anything
// was compiled. Past that exit the GL context has to be current, since lists are deleted and built
// directly.
int compileLists(int mask, long long options) {
  if (!sh || !sh->graphicsActive || !sh->ext || !settingOn("GRAPHICS.l_redraw")) return 1;
  if (vxIntelGraphics && intelFirstCall) {
    newList(LIST_INTEL_LINES);
    color(sh->ext->backgroundIndex);
    glBegin(GL_LINES);
    for (int i = 1; i <= 131; ++i) glVertex3d(0, 0, 0), glVertex3d(i, i, 0);
    glEnd();
    glEndList();
    intelFirstCall = 0;
  } else {
    deleteList(LIST_INTEL_LINES);
  }
  // The unit sticks follow the stick radius, quality and stick style.
  demandStickLists();
  if (mask & DS_WIRE) wirePass();
  // A formal-charge setting other than 0 compiles the labels on every call, even when mask doesn't
  // ask for them.
  if ((mask & DS_LABEL) || settingChoice("GRAPHICS.formalChargeDisplay", 0) != 0) {
    const double shift = settingReal("resLabelShift", 1.91);
    newList(LIST_LABELS);
    // With a shift of practically 0 one list holds the labels and the flag tells dsLabels so.
    // Otherwise a second call with 1 fills the list of shifted labels.
    dsLabels(0, shift <= 0.0001 ? 0x100000000ull : 0);
    glEndList();
    if (shift > 0.0001) {
      newList(LIST_SHIFTED_LABELS);
      dsLabels(1, 0);
      glEndList();
    }
  }
  if (mask & DS_TETHER) tetherPass();
  if (mask & DS_DRESTRAINT) restraintPass();
  if (mask & DS_HBOND) {
    drawHbonds(nullptr, 0x200);
    drawHbonds(nullptr, 0x20000001200LL);
    // Has to follow the two drawHbonds calls, because it compiles list 10092 again with the
    // markers added.
    if (settingChoice("GRAPHICS.hbondLonePairDisplay", 0) != 0) dsLonePairList();
  }
  if (mask & DS_STICK) stickPass();
  if (mask & DS_BALL) ballPass();
  if (mask & DS_CLASH) dsClashList();
  if (mask & DS_GRADIENT) gradientPass();
  if (mask & DS_SITE) {
    newList(LIST_SITES);
    gl_renderSites();
    glEndList();
  }
  if (mask & DS_RIBBON) ribbonPass(options);
  const int xstyle = settingChoice("GRAPHICS.xstickStyle", 3);
  // In style 3 a request for neither sticks nor balls leaves the existing ring list as it is.
  if (xstyle == 3 && (mask & (DS_STICK | DS_BALL)))
    compileRingsList();
  else if (xstyle != 3)
    deleteList(LIST_RINGS);
  compileFlaggedGrobs();
  compileBar();
  return 1;
}
