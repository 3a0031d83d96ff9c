// Graphics-object properties of the set command: label text, reversed
// faces, new coordinates and display bits of one graphics object or of all
// of them, the set grob keyword form and the set <grob> value form with
// its transparency and drawing options.
#include "engine/objects/commands/setgrobprop.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/objects/grob/stla.h"           // grob_set_label_st
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace setgrobprop {

const unsigned int kSelected = 0x10;
const unsigned int kDashed = GROB_DISTANCE;
const unsigned long long kOff = KF_off, kOnly = KF_only;
const unsigned int kTransparent = 0x80000, kWire = 0x4000, kDot = 0x20000, kSolid = 0x8000, kHeavy = GROB_HEAVY;

// The objects worked on: the given one, or every graphics variable (the
// selected ones only with the selection flag).
std::vector<S_VAGROB*> targets(S_VAGROB* grob, unsigned long long flags) {
  std::vector<S_VAGROB*> all;
  if (grob) {
    all.push_back(grob);
    return all;
  }
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) {
    S_VAGROB* g = &sh->vagrob[i];
    if ((flags & KF_selection) && !(g->flags & kSelected)) continue;
    all.push_back(g);
  }
  return all;
}

void changed(S_VAGROB* g) { g->display[0] |= GROB_RECOMPILE; }

// Rebuilds the lists of the objects marked changed and redraws.
void redraw() {
  if (!sh->graphicsActive) return;
  compileLists(0, 0);
  vkRedraw(1);
}

bool setLabel(S_VAGROB* g, const char* label, bool append) {
  if (append && g->stla && g->stla->text && g->stla->text[0]) {
    std::string text = std::string(g->stla->text) + label;
    return grob_set_label_st(g, text.c_str(), 0);
  }
  return grob_set_label_st(g, label, 0);
}

void swapCorners(S_VAGROB* g) {
  for (int k = 0; g->tr && k < g->ntr; k++) std::swap(g->tr[3 * k], g->tr[3 * k + 2]);
}

// Turns the faces of g: ordered triples change their order, and normals
// flip with the triangles turned to match.
void reverse(S_VAGROB* g) {
  if ((g->flags & GROB_ORDERED_TRIPLES) && g->ntr > 0) swapCorners(g);
  if (g->norm) {
    for (int i = 0; i < 3 * g->npoints; i++) g->norm[i] = -g->norm[i];
    swapCorners(g);
  }
}

int setPoints(S_VAGROB* g, const S_VAMT* m) {
  if (!g) return wrer(" Syntax: set g_ M_xyz  (no graphics object to take the coordinates)");
  if (!m->mt || m->rows != g->npoints || m->cols != 3)
    return wrer("[2560] Syntax: set g_ M_xyz , where M_xyz[%d,3], since grob %s has %d points)", g->npoints, g->name,
                g->npoints);
  for (int i = 0; i < g->npoints; i++)
    for (int j = 0; j < 3; j++) g->points[3 * i + j] = m->mt[i][j];
  return 1;
}

void setBits(S_VAGROB* g, unsigned int bits, unsigned long long flags) {
  if (flags & kOnly) g->flags = bits;
  else if (flags & kOff) g->flags &= ~bits;
  else g->flags |= bits;
}

const S_VAMT* takeMatrix() {
  S_CMWD* w = gecmar(WD_MATRIXCONST);
  if (!w) w = gecmar(WD_MATRIX);
  return w ? static_cast<const S_VAMT*>(w->value) : nullptr;
}

unsigned int takeBits(bool heavy) {
  unsigned int bits = 0;
  if (gecmop(cm_transparent)) bits |= kTransparent;
  if (gecmop(cm_wire)) bits |= kWire;
  if (gecmop(cm_dot)) bits |= kDot;
  if (gecmop(cm_solid)) bits |= kSolid;
  if (heavy && gecmop(cm_heavy)) bits |= kHeavy;
  return bits;
}

unsigned long long takeOptions() {
  return gecmo_(cm_selection) | gecmo_(cm_append) | gecmo_(cm_reverse) | gecmo_(cm_dash) | gecmo_(cm_only);
}

// The drawing options of the value form: full, surface and grid are set
// when on; texture and material record their suppression.
bool setDrawOptions(S_VAGROB* g, bool on) {
  struct Option {
    int keyword;
    unsigned int bit;
    bool suppression;
  };
  const Option kOptions[] = {{cm_full, GROB_FULL, false},
                             {cm_surface, GROB_SURFACE, false},
                             {cm_grid, GROB_GRID, false},
                             {cm_texture, GROB_NO_TEXTURE, true},
                             {cm_material, GROB_NO_MATERIAL, true}};
  bool any = false;
  for (const Option& o : kOptions) {
    if (!gecmop(o.keyword)) continue;
    any = true;
    if (on != o.suppression) g->drawopt |= o.bit;
    else g->drawopt &= ~o.bit;
  }
  return any;
}

}  // namespace setgrobprop

int setGrobProp(S_VAGROB* grob, const char* label, const S_VAMT* xyz, unsigned int bits, unsigned long long flags) {
  std::vector<S_VAGROB*> set = setgrobprop::targets(grob, flags);
  S_VAGROB* last = grob;
  if (grob && (flags & KF_dash)) grob->flags |= setgrobprop::kDashed;
  if (label) {
    if ((flags & KF_append) && !label[0]) return 1;
    for (S_VAGROB* g : set) {
      if (!setgrobprop::setLabel(g, label, flags & KF_append)) return 0;
      setgrobprop::changed(g);
      last = g;
    }
  }
  if (flags & KF_reverse) {
    for (S_VAGROB* g : set) {
      setgrobprop::reverse(g);
      setgrobprop::changed(g);
      last = g;
    }
  }
  if (xyz) {
    if (!setgrobprop::setPoints(last, xyz)) return 0;
    setgrobprop::changed(last);
  }
  if (bits) {
    // After a label, a turn or coordinates the bits go to that object;
    // otherwise to the whole set.
    if (last) set.assign(1, last);
    for (S_VAGROB* g : set) {
      setgrobprop::setBits(g, bits, flags);
      setgrobprop::changed(g);
    }
  }
  setgrobprop::redraw();
  return 1;
}

int vkSetGrobForm() {
  const char* label = gecmst(nullptr);
  const S_VAMT* xyz = setgrobprop::takeMatrix();
  unsigned int bits = setgrobprop::takeBits(false);
  unsigned long long flags = setgrobprop::takeOptions() | gecmo_(cm_none) | gecmo_(cm_off);
  return setGrobProp(nullptr, label, xyz, bits, flags);
}

int vkSetGrobValue(S_VAGROB* grob) {
  if (!grob) {
    S_CMWD* w = gecmar(WD_GROBCONST);
    if (!w) w = gecmar(WD_GROB);
    if (!w || !w->value) return 1;
    grob = static_cast<S_VAGROB*>(w->value);
  }
  if (fncmop(cm_transparent)) {
    if (S_CMWD* nu = gecmnu()) {
      gecmop(cm_transparent);
      const double r = nu->type == WD_INTCONST ? static_cast<double>(nu->code) : nu->real;
      // Below 1 the value is a fraction of full transparency.
      if (r >= 0 && r <= 255) grob->transp = static_cast<unsigned char>(r >= 1 ? r : r * 255);
      return 1;
    }
  }
  bool on = true;
  if (S_CMWD* lo = gecmar(WD_LOGCONST)) on = lo->code != 0;
  else if (gecmop(cm_off) | gecmop(cm_none)) on = false;
  unsigned long long flags = setgrobprop::takeOptions() | (on ? 0 : setgrobprop::kOff);
  unsigned int bits = setgrobprop::takeBits(true);
  const char* label = gecmst(nullptr);
  const S_VAMT* xyz = setgrobprop::takeMatrix();
  int result = setGrobProp(grob, label, xyz, bits, flags);
  if (setgrobprop::setDrawOptions(grob, on) && sh->graphicsActive) {
    setgrobprop::changed(grob);
    setgrobprop::redraw();
  }
  return result;
}
