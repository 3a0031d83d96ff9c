// Centring: the graphic-size box of what is shown (model or view-aligned
// coordinates), the centre and size that mkgfct moves and zooms the view
// to, the clipping plane from the view, and unclipping. "Shown as an atom"
// is a non-zero representation part (0x7fff) of an atom's display word; a
// residue representation is the 0xf0000 part of its residue's word.
#include "graphics/display/center.h"

#include <GL/gl.h>

#include <algorithm>  // for std::max, std::min
#include <cfloat>     // for FLT_MAX
#include <cmath>
#include <cstring>    // for memcpy, strcmp

#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // for compileLists
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/undo.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "graphics/display/dsgrob.h"
#include "graphics/display/dsmap.h"
#include "graphics/display/dsstate.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"
#include "graphics/render/lights.h"
#include "graphics/render/redraw.h"

double mtStatic[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
int ndsgfat = 0;

namespace {

const unsigned kAtomReps = 0x7fff;      // atom representations of word 0
const unsigned kResidueReps = 0xf0000;  // residue representations of word 0
const double kSizeOverflow = 1.7014117e38;
// The connected-objects slot.
const int kConnectSlot = 2;
// Atom codes below this one are hydrogens.
const int kFirstHeavyCode = 50;

bool hydrogen(const S_AT* at) {
  int code = atomCode(at);
  return code >= 0 && code < kFirstHeavyCode;
}

bool shownAtom(const S_AT* at) { return (at->dsw[0] & kAtomReps) != 0; }

// How points reach the box: as they are, or rotated by mtStatic.
bool viewAligned = false;

void addPoint(double x, double y, double z) {
  if (viewAligned) {
    const double* M = mtStatic;
    const double a = M[0] * x + M[4] * y + M[8] * z;
    const double b = M[1] * x + M[5] * y + M[9] * z;
    const double c = M[2] * x + M[6] * y + M[10] * z;
    x = a, y = b, z = c;
    ndsgfat++;
  }
  gfExtendBox(x, y, z);
}

void addAtom(const S_AT* at) {
  if (at) addPoint(at->x, at->y, at->z);
}

void resetBox() {
  float* b = sh->ext->bbox;
  b[0] = b[1] = b[2] = FLT_MAX;
  b[3] = b[4] = b[5] = -FLT_MAX;
}

// The backbone atoms that stand for a residue representation.
bool backboneName(const char* n) {
  return !strcmp(n, "ca") || !strcmp(n, "n") || !strcmp(n, "c") || !strcmp(n, "p") ||
         (n[0] == 'c' && n[1] == '5' && (n[2] == '\'' || n[2] == '*') && n[3] == '\0');
}

bool inSlot(uint32_t mask, int slot) { return (mask & slotBit(slot)) != 0; }

// The atoms of the slot: those shown as atoms (hydrogens only in an
// atom-level selection other than slot 0); a residue that gives none
// gives its representative atom when representative() allows it.
template <class Representative>
void measureSlot(int slot, bool statically, Representative representative) {
  const bool atomLevel = sh->slotLevel[slot] == LEVEL_ATOM;
  const bool hydrogens = atomLevel && (slot != 0 || statically);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!inSlot(ob->selMask, slot)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!inSlot(ml->selMask, slot)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!inSlot(re->selMask, slot)) continue;
        bool added = false;
        for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) {
          if (!inSlot(at->selMask, slot) || !shownAtom(at)) continue;
          if (hydrogen(at) && !hydrogens) continue;
          addAtom(at);
          added = true;
        }
        if (!added && re->labelAtom && representative(re)) addAtom(re->labelAtom);
      }
    }
  }
}

// Everything shown, view-aligned: atoms shown as atoms and the backbone of
// residues with a residue representation.
void measureShownStatic() {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        const bool residueRep = (re->dsw[0] & kResidueReps) != 0;
        for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next)
          if (shownAtom(at) || (residueRep && backboneName(at->name))) addAtom(at);
      }
}

// The words of the centre commands after the command itself.
struct CenterWords {
  double margin = 2;
  bool only = false;
  bool further = false;
};

CenterWords readWords() {
  CenterWords w;
  // margin=2 and margin=2.5 alike.
  if (S_CMWD* m = geopar(cm_margin, WD_INTCONST))
    w.margin = static_cast<double>(m->code);
  else
    w.margin = geopdb1(cm_margin, 2);
  w.only = gecmop(cm_only) != 0;
  w.further = n_cmar(-1) > 0;
  return w;
}

// The slot of the atoms: a selection argument, the connected objects, all
// (no further words) or none.
int atomSlot(bool further) {
  S_CMWD* sel = gecmar(WD_ASELCONST);
  if (!sel) sel = gecmar(WD_ASELECTION);
  if (sel) return static_cast<int>(sel->code) & 31;
  if (vxConnect) {
    a_propagate(sh->slotLevel[kConnectSlot], kConnectSlot);
    return kConnectSlot;
  }
  return further ? -1 : 0;
}

// Maps and graphics objects named in the command, or the current map and
// every graphics object when no further words followed (or their words
// are given).
void addMapsAndGrobs(bool further, bool statically) {
  int maps = 0;
  for (S_CMWD* m; (m = gecmar(WD_MAPCONST)) || (m = gecmar(WD_MAP));) {
    S_VAMP* map = static_cast<S_VAMP*>(m->value);
    statically ? ctMapStatic(map) : ctMap(map);
    maps++;
  }
  bool mapWord = gecmop(cm_map) != 0;
  if (!maps && (!further || mapWord) && sh->currentMap)
    statically ? ctMapStatic(sh->currentMap) : ctMap(sh->currentMap);
  int grobs = 0;
  for (S_VAGROB* g; (g = gecmgrob());) {
    statically ? ctGrobStatic(g) : ctGrob(g);
    grobs++;
  }
  bool grobWord = gecmop(cm_grob) != 0;
  if (!grobs && (!further || grobWord)) ctGrobs(statically ? 1ULL << 32 : 0);
}

// A sphere x, y, z, r given as a real array replaces the box.
void sphereArgument() {
  S_VADBAY* a = gecmdbay();
  if (!a || a->size != 4) return;
  const double* p = a->pt;
  float* b = sh->ext->bbox;
  for (int i = 0; i < 3; i++) {
    b[i] = static_cast<float>(p[i] - p[3]);
    b[3 + i] = static_cast<float>(p[i] + p[3]);
  }
}

// The view-aligned fit of the measured box: centre, size and depth range,
// then mkgfct. false when the box is empty.
bool fitStatic(double margin, int zoom) {
  if (gfBoxEmpty()) return false;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  float* b = g->bbox;
  const double W = std::max(wwWidth(), 1), H = std::max(wwHeight(), 1);
  double c[3], e[3];
  for (int i = 0; i < 3; i++) {
    c[i] = (static_cast<double>(b[i]) + b[3 + i]) / 2;
    e[i] = c[i] - b[i];
  }
  g->size = static_cast<float>(std::max((e[0] + margin) / W, (e[1] + margin) / H) * std::min(W, H));
  const double* M = mtStatic;
  g->centre[0] = static_cast<float>(M[0] * c[0] + M[1] * c[1] + M[2] * c[2]);
  g->centre[1] = static_cast<float>(M[4] * c[0] + M[5] * c[1] + M[6] * c[2]);
  g->centre[2] = static_cast<float>(M[8] * c[0] + M[9] * c[1] + M[10] * c[2]);
  const double k = std::max(static_cast<double>(g->size), e[2] + margin);
  b[2] = static_cast<float>(g->centre[2] - k);
  b[5] = static_cast<float>(g->centre[2] + k);
  mkgfct(zoom, 1);
  return true;
}

bool windowOpen() { return sh->graphicsActive && sh->ext->windowExists; }

}  // namespace

// ---- the box ----

void gfExtendBox(double x, double y, double z) {
  float* b = sh->ext->bbox;
  const double p[3] = {x, y, z};
  for (int i = 0; i < 3; i++) {
    const float v = static_cast<float>(p[i]);
    if (v < b[i]) b[i] = v;
    if (v > b[3 + i]) b[3 + i] = v;
  }
}

bool gfBoxEmpty() {
  const float* b = sh->ext->bbox;
  return b[0] > b[3] || b[1] > b[4] || b[2] > b[5];
}

void clgfsz(int slot) {
  viewAligned = false;
  resetBox();
  if (slot < 0 || slot >= VK_SLOTS) return;
  if (slot == 0) {
    // Slot 0 holds every atom read with coordinates: a residue that gives
    // no atom stands in by its representative atom only when it has a
    // residue representation, else hidden residues would count.
    measureSlot(0, false, [](const S_RE* re) { return (re->dsw[0] & kResidueReps) != 0; });
    return;
  }
  measureSlot(slot, false, [](const S_RE*) { return true; });
}

void clgfszStatic(int slot) {
  if (slot < 0 || !sh->graphicsActive) {
    clgfsz(slot);
    return;
  }
  resetBox();
  glGetDoublev(GL_MODELVIEW_MATRIX, mtStatic);
  ndsgfat = 0;
  viewAligned = true;
  if (slot == 0)
    measureShownStatic();
  else if (slot < VK_SLOTS)
    measureSlot(slot, true, [](const S_RE* re) {
      return (re->dsw[0] & kResidueReps) != 0 || shownAtom(re->labelAtom);
    });
  viewAligned = false;
  if (sh->ext->oriDraw) {
    // The drawn axes belong to the picture.
    float* b = sh->ext->bbox;
    const float axis = static_cast<float>(settingReal("axisLength", 4));
    for (int i = 0; i < 3; i++) {
      if (b[3 + i] < axis) b[3 + i] = axis;
      if (b[i] > 0) b[i] = -1.17549435e-32f;
    }
  }
}

// ---- the commands ----

int vkCenter() {
  if (gecmop(cm_static)) return vkCenterStatic();
  if (gecmop(cm_plane)) return vkCenterPlane();
  const bool active = windowOpen();
  if (active && !isEmptyScreen()) {
    Undo(cm_view, 1);
    CenterWords w = readWords();
    clgfsz(atomSlot(w.further));
    addMapsAndGrobs(w.further, false);
    sphereArgument();
    GF_WINDOW_DATA_EXT* g = sh->ext;
    if (!gfBoxEmpty()) {
      const float* b = g->bbox;
      double d2 = 0;
      float c[3];
      for (int i = 0; i < 3; i++) {
        c[i] = (b[i] + b[3 + i]) / 2;
        const double d = static_cast<double>(c[i]) - b[i];
        d2 += d * d;
      }
      if (!(d2 <= kSizeOverflow)) return wrer("[1156] overflow in graphic size");
      memcpy(g->centre, c, sizeof c);
      g->size = static_cast<float>(std::sqrt(d2) + w.margin);
      mkgfct(!w.only, 0);
    } else if (settingOn("l_bug")) {
      wrer("[1155] nothing to center to");
    }
    vkRedraw(1);
    return 1;
  }
  if (active && vxOffScreen) return 1;
  wrwarn(" Warning> [443] nothing is displayed\n");
  return 1;
}

int vkCenterStatic() {
  if (!windowOpen() || isEmptyScreen()) return 1;
  Undo(cm_view, 1);
  CenterWords w = readWords();
  clgfszStatic(atomSlot(w.further));
  addMapsAndGrobs(w.further, true);
  sphereArgument();
  if (!fitStatic(w.margin, !w.only) && settingOn("l_bug")) wrer("[1153] nothing to center to");
  vkRedraw(1);
  return 1;
}

int centerStatic(int slot, unsigned long long flags, double margin) {
  if (!sh || !sh->ext) return 1;
  if (slot < 1 && vxConnect) slot = kConnectSlot;
  clgfszStatic(slot);
  if (slot == 0 || vxConnect) ctGrobs(1ULL << 32 | (vxConnect ? 1ULL : 0));
  if (!fitStatic(margin, !(flags & (1ULL << 22))) && settingOn("l_bug"))
    wrer("[1153] nothing to center to");
  return 1;
}

int vkCenterPlane() {
  if (!sh->graphicsActive) return 0;
  double P[16], M[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  const double m10 = P[10];
  double plane[4] = {0, 0, 1, 0};
  if (gecmop(cm_foreground)) {
    plane[3] = 1.95 / m10;
  } else if (gecmop(cm_background)) {
    plane[3] = 0.050000000000000044 / m10;
  } else if (settingOn("GRAPHICS.clipStatic")) {
    plane[3] = 1 / m10;
  } else {
    plane[0] = M[2], plane[1] = M[6], plane[2] = M[10], plane[3] = M[14];
  }
  int n = 0;
  double* setting = gfRealArray("GRAPHICS.clippingPlane", &n);
  for (int i = 0; setting && i < 4 && i < n; i++) setting[i] = plane[i];
  vkRedraw(1);
  return 1;
}

int vkDsPlaneNusl(int slot, int allObjects) {
  if (slot < 0 || slot >= VK_SLOTS) return 1;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  const uint32_t bit = slotBit(slot);
  // Word 0 of a node: what its shown planes hold.
  auto shown = [g](const uint32_t* dsw) {
    uint32_t w = 0;
    for (int k = 1; k < DS_WORDS; k++)
      if (g->gfPlanesOn & (1u << k)) w |= dsw[k];
    return w;
  };
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!allObjects && ob != sh->cuob) continue;
    S_RE* last = nullptr;
    for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
      if (!(at->selMask & bit)) continue;
      at->dsw[0] = shown(at->dsw);
      if (at->re && at->re != last) {
        last = at->re;
        last->dsw[0] = shown(last->dsw);
      }
    }
  }
  if (g->gfPlane >= 0 && g->gfPlane < DS_WORDS) g->gfPlanesUsed |= static_cast<unsigned char>(1u << g->gfPlane);
  compileLists(DS_ALL, 0);
  vkCenterStatic();
  return 1;
}

int vkDsPlane() {
  S_CMWD* sel = gecmar(WD_ASELCONST);
  if (!sel) sel = gecmar(WD_ASELECTION);
  return vkDsPlaneNusl(sel ? static_cast<int>(sel->code) & 31 : 0, sel ? 0 : 1);
}

int unClip() {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  clgfsz(0);
  if (sh->currentMap) ctMap(sh->currentMap);
  ctGrobs(0);
  double d2 = 0;
  for (int i = 0; i < 3 && !gfBoxEmpty(); i++) {
    const double c = g->centre[i];
    const double d = std::max(std::fabs(c - g->bbox[i]), std::fabs(c - g->bbox[3 + i]));
    d2 += d * d;
  }
  const double size = std::sqrt(d2) + 2;
  g->size = static_cast<float>(size);
  const double fogStart = std::fabs(settingReal("fogStart", 0.3));
  glFogf(GL_FOG_END, static_cast<float>(-size));
  glFogf(GL_FOG_START, static_cast<float>(size * (1 - 2 * fogStart)));
  double M[16], P[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  const double zc = M[2] * g->centre[0] + M[6] * g->centre[1] + M[10] * g->centre[2] + M[14];
  P[10] = 1 / size;
  P[14] = -zc / size;
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(P);
  glMatrixMode(static_cast<GLenum>(mode));
  glFogf(GL_FOG_END, 0);
  glFogf(GL_FOG_START, static_cast<float>((2 - 2 * fogStart) / P[10]));
  if (settingOn("l_bug"))
    wrou("new fog_end %f, fog_start %f\n", (P[14] - 1) / P[10], (P[14] + 1 - 2 * fogStart) / P[10]);
  return vkRedraw(1);
}
