// Showing, hiding and colouring graphics objects (display words, the flag
// word's representation to restore, colour bytes, vertex colours, list
// deletion), the skin deletion, what else besides atoms is shown, and the
// graphics objects' share of the graphic-size box.
#include "graphics/display/dsgrob.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/build/acceptors.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"
#include "engine/objects/grob/stla.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/center.h"
#include "graphics/render/connect.h"
#include "graphics/render/groblists.h"
#include "graphics/display/dsstate.h"
#include "graphics/display/strings.h"

namespace dsgrob {

const unsigned kSelected = 0x10;  // first byte of the flag word: a selected object
const unsigned kOccluded = 0x10;  // word 0: the vertex colours hold occlusion shading

// The parts and the flag-word bits that keep them.
const struct {
  unsigned shown, keep;
} kKeep[] = {{GROB_DOTS, GROB_KEEP_DOTS},     {GROB_WIRE, GROB_KEEP_WIRE},
             {GROB_SMOOTH, GROB_KEEP_SMOOTH}, {GROB_SOLID, GROB_KEEP_SOLID},
             {GROB_TRANSPARENT, GROB_KEEP_BIT8}, {GROB_REVERSED, GROB_KEEP_REVERSED}};

// Word 0 of the display words is the object's overall state and words 1 to 7 belong to the planes.
// A gfPlane outside that range, or a shell without graphics data, falls back to plane 1, so
// callers can index the display words with the result unchecked.
int shownPlane() {
  const int p = sh->ext ? sh->ext->gfPlane : 1;
  return p >= 1 && p <= 7 ? p : 1;
}

bool hasGeometry(const S_VAGROB* g) { return g->npoints > 0 || g->nll > 0 || g->ntr > 0; }

// GL calls need a current context, so glIsList is reached only once the window exists. sh->ext is
// read only after graphicsActive holds.
void dropList(unsigned list) {
  if (sh->graphicsActive && sh->ext->windowExists && glIsList(list)) glDeleteLists(list, 1);
}

// A stored byte of 0 counts as not set: with given -1 and fallback 5, a current 0 becomes 5 while
// a current 7 stays 7. A given index keeps its low byte, so 300 becomes 44. A given 0 is stored as
// 0 and therefore reads as not set on the next call with -1.
unsigned char colourOr(int given, unsigned char current, unsigned char fallback) {
  if (given >= 0) return static_cast<unsigned char>(given & 0xFF);
  return current ? current : fallback;
}

// Under l_bug every point carries its number from 1 in the atom-label
// list, so that the object's points can be told apart.
void numberPoints(const S_VAGROB* g) {
  if (!sh->graphicsActive || !sh->ext->windowExists) return;
  dropList(81278);
  glNewList(81278, GL_COMPILE);
  char text[16];
  for (int i = 0; i < g->npoints; i++) {
    std::snprintf(text, sizeof text, "%d", i + 1);
    const float* p = g->points + 3 * i;
    printString(text, 0, -1, nullptr, 0, 0, p[0], p[1], p[2]);
  }
  glEndList();
}

// The selection's atoms near a point: within r (plus the atom's van der
// Waals radius with vdw), or with acceptors one of their lone pairs 1.7
// Angstrom out.
struct Near {
  int slot;
  double r;
  bool vdw, acceptors;
  // Scans the selected atoms and stops at the first hit. An object whose own mask lacks the slot's
  // bit is skipped whole, so that mask has to carry the bit of its selected atoms. With acceptors
  // set, the plain distance test is never reached, and vdw has no effect.
  bool test(const float* p) const {
    const uint32_t b = slotBit(slot);
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      if (!(ob->selMask & b)) continue;
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
        if (!(a->selMask & b)) continue;
        if (acceptors) {
          if (lonePairNear(a, p)) return true;
          continue;
        }
        const double d = r + (vdw ? vdwRadius(a) : 0);
        if (distSq(a->x, a->y, a->z, p) <= d * d) return true;
      }
    }
    return false;
  }
  static double distSq(double x, double y, double z, const float* p) {
    const double dx = x - p[0], dy = y - p[1], dz = z - p[2];
    return dx * dx + dy * dy + dz * dz;
  }
  // Places the lone pairs of one atom at the multiples 1 to n of step and compares each with r
  // alone. Names beginning with c, h or v are turned away before any parameters are calculated. A
  // position without both reference atoms, or one that aftoco reports as failed, is passed over.
  bool lonePairNear(S_AT* a, const float* p) const {
    const char c = a->name[0];
    if (c == 'c' || c == 'h' || c == 'v') return false;
    double angle = 0, step = 0;
    S_AT *r1 = nullptr, *r2 = nullptr;
    const int n = calcAcceptorParams(a, &angle, &step, &r1, &r2);
    for (int i = 1; i <= n; i++) {
      S_AT lp{};
      if (!r1 || !r2 || !aftoco(r2, r1, a, &lp, 0.0, i * step, angle, 1.7)) continue;
      if (distSq(lp.x, lp.y, lp.z, p) <= r * r) return true;
    }
    return false;
  }
};

// The vertices in the slot's box (grown by r) near its atoms take rgb.
void colourNearSlot(S_VAGROB* g, const float rgb[3], int slot, unsigned long long flags) {
  const double r = settingReal("GROB.atomSphereRadius", 4);
  double lo[3] = {0, 0, 0}, hi[3] = {-1, -1, -1};
  int count = 0;
  calcBoundingBox(slot, &lo[0], &lo[1], &lo[2], &hi[0], &hi[1], &hi[2], r, &count);
  float solid[3];
  grobPaletteRgb(g->krsolid, solid);
  // New vertex colours start as the solid's palette colour, so the vertices the selection misses
  // keep that colour and not rgb. The array is made before the count test, so it exists afterwards
  // even when the slot holds no atoms.
  float* k = grobVertexColours(g, solid);
  if (!k || count <= 0) return;
  const Near near{slot, r, (flags & 0x1) != 0, (flags & (1ULL << 41)) != 0};
  for (int v = 0; v < g->npoints; v++) {
    const float* p = g->points + 3 * v;
    bool inside = true;
    // The cheap box test comes first, because Near::test may walk all the selected atoms for one
    // vertex.
    for (int c = 0; c < 3; c++) inside = inside && p[c] >= lo[c] && p[c] <= hi[c];
    if (!inside || !near.test(p)) continue;
    for (int c = 0; c < 3; c++) k[3 * v + c] = rgb[c];
  }
}

// The matrix is read in GL's column order: elements 0, 4 and 8 make the new x. Elements 12 to 14,
// the translation, are left out, so the box is turned but not shifted.
void addVertices(const S_VAGROB* g, bool rotated) {
  if (!g || !g->points || !(g->display[0] & GROB_SHOWN)) return;
  const double* M = mtStatic;
  for (int v = 0; v < g->npoints; v++) {
    const double x = g->points[3 * v], y = g->points[3 * v + 1], z = g->points[3 * v + 2];
    if (rotated)
      gfExtendBox(M[0] * x + M[4] * y + M[8] * z, M[1] * x + M[5] * y + M[9] * z, M[2] * x + M[6] * y + M[10] * z);
    else
      gfExtendBox(x, y, z);
  }
}

}  // namespace dsgrob

using namespace dsgrob;

void grobPaletteRgb(int colour, float rgb[3]) {
  const bool ok = colour >= 0 && colour < KR_SIZE;
  for (int c = 0; c < 3; c++) rgb[c] = 0.9f;
  if (!ok) return;
  rgb[0] = kr[colour].r;
  rgb[1] = kr[colour].g;
  rgb[2] = kr[colour].b;
}

// An existing array is returned unchanged and rgb is then ignored, so earlier colours of single
// vertices survive. A new array is kept in g->kr with three floats for each vertex, and 3LL makes
// the count 64-bit before it is multiplied.
float* grobVertexColours(S_VAGROB* g, const float rgb[3]) {
  if (!g || g->kr) return g ? g->kr : nullptr;
  if (g->npoints <= 0) return nullptr;
  auto* k = static_cast<float*>(vkNNew(sizeof(float), 3LL * g->npoints, "float", __FILE__, __LINE__));
  if (!k) return nullptr;
  for (int v = 0; v < g->npoints; v++)
    for (int c = 0; c < 3; c++) k[3 * v + c] = rgb[c];
  g->kr = k;
  return k;
}

// Membership is decided by address: the record has to lie within the nGrobs entries of the table.
// undsGrobLi derives the numbers of the display lists from this index, which is why an object
// outside the table is refused there.
int grobIndex(const S_VAGROB* g) {
  if (!g || !sh || !sh->vagrob || g < sh->vagrob || g >= sh->vagrob + sh->nGrobs) return -1;
  return static_cast<int>(g - sh->vagrob);
}

unsigned int grobDefaultBits(const S_VAGROB* g) {
  const unsigned f = g->flags;
  // Smooth, transparent and reversed flags don't lead into this branch by themselves, and inside
  // it they count only together with solid. For example, the kept wire and smooth flags give wire
  // alone, while kept solid and smooth give both bits.
  if (f & (GROB_KEEP_SOLID | GROB_KEEP_WIRE | GROB_KEEP_DOTS)) {
    unsigned bits = 0;
    if (f & GROB_KEEP_SOLID) {
      bits |= GROB_SOLID;
      if (f & GROB_KEEP_SMOOTH) bits |= GROB_SMOOTH;
      if (f & GROB_KEEP_BIT8) bits |= GROB_TRANSPARENT;
      if (f & GROB_KEEP_REVERSED) bits |= GROB_REVERSED;
    }
    if (f & GROB_KEEP_WIRE) bits |= GROB_WIRE;
    if (f & GROB_KEEP_DOTS) bits |= GROB_DOTS;
    return bits;
  }
  if (g->ntr > 0) return g->norm && !(f & GROB_ORDERED_TRIPLES) ? GROB_SOLID | GROB_SMOOTH : GROB_SOLID;
  return g->nll > 0 ? GROB_WIRE : GROB_DOTS;
}

unsigned int grobPartWords() {
  static const struct {
    int code;
    unsigned bits;
  } kWords[] = {{cm_dot, GROB_DOTS},
                {cm_wire, GROB_WIRE},
                {cm_solid, GROB_SOLID},
                {cm_smooth, GROB_SMOOTH | GROB_SOLID},
                {cm_reverse, GROB_REVERSED | GROB_SOLID},
                {cm_transparent, GROB_TRANSPARENT | GROB_SOLID}};
  // The bits of several words are joined. The word transparent alone yields exactly the pair of
  // bits that undsGrobLi takes as a request to drop the transparency and nothing else.
  unsigned bits = 0;
  for (const auto& w : kWords)
    if (gecmop(w.code)) bits |= w.bits;
  return bits;
}

int dsGrob(S_VAGROB* g, int colour) {
  if (!g || g->npoints <= 0) return 1;
  if (grobIndex(g) < 0) return wrer("[1168] Can only display named grobs");
  unsigned* w = g->display;
  // Word 0 is brought in line with the flags first, because the test for the transparent part
  // further down reads it.
  if (g->flags & GROB_KEEP_BIT8)
    w[0] |= GROB_TRANSPARENT;
  else
    w[0] &= ~static_cast<unsigned>(GROB_TRANSPARENT);
  if (g->flags & GROB_KEEP_SMOOTH)
    w[0] |= GROB_SMOOTH;
  else
    w[0] &= ~static_cast<unsigned>(GROB_SMOOTH);
  const int p = shownPlane();
  if (w[0] & GROB_DOTS) {
    g->krdot = colourOr(colour, g->krdot, 5);
    w[p] |= GROB_DOTS;
  }
  if (w[0] & GROB_WIRE) {
    g->krwire = colourOr(colour, g->krwire, 1);
    w[p] |= GROB_WIRE;
  }
  if (w[0] & GROB_SOLID) {
    g->krsolid = colourOr(colour, g->krsolid, 1);
    // A label colour of 0 means none yet. Only the solid's colour fills it in here, and one
    // already set is kept.
    if (!g->krlabel) g->krlabel = g->krsolid;
    w[p] |= GROB_SOLID;
  }
  if (w[0] & GROB_TRANSPARENT) {
    g->krsolid = colourOr(colour, g->krsolid, 1);
    w[p] |= GROB_TRANSPARENT;
  }
  // Compiled after the bits and colour bytes are final, since the lists are built from the
  // object's record.
  if (sh->graphicsActive) compileGrob(g);
  if (settingOn("l_bug")) numberPoints(g);
  return 1;
}

int undsGrobLi(S_VAGROB* g, unsigned int parts, int* changed) {
  if (changed) *changed = 0;
  if (!g) return wrer("[1169] no grob");
  if (parts == (GROB_TRANSPARENT | GROB_SOLID)) {
    // The word transparent alone: the object stays shown, opaque.
    g->flags &= ~GROB_KEEP_BIT8;
    dsClearShown(g->display, GROB_TRANSPARENT);
    if (changed) *changed = 1;
    return 1;
  }
  const int index = grobIndex(g);
  if (index < 0) return wrer("[1170] Can only operate grob variables");
  if (g->flags & GROB_CONNECTED) vxConnect = 0, vxAltConnect = 0;
  if (!hasGeometry(g)) {
    dsClearShown(g->display, 0xffffffffu);
    return 1;
  }
  if (!parts) parts = GROB_PARTS;
  // A snapshot, because the list loop clears display bits as it goes while its tests need what was
  // shown on entry. For an object showing wire and solid, parts GROB_WIRE sets GROB_KEEP_WIRE,
  // clears the wire bit and deletes the wire list; the solid and its flags stay.
  const unsigned w0 = g->display[0];
  for (const auto& k : kKeep) {
    if (!(parts & k.shown)) continue;  // a part not asked about keeps what it had
    if (w0 & k.shown)
      g->flags |= k.keep;
    else
      g->flags &= ~k.keep;
  }
  // Hiding the solid takes its smooth, reversed and transparent bits along.
  const unsigned solidBits = (parts & GROB_SOLID) ? GROB_SOLID_KIND : (parts & GROB_SOLID_KIND);
  const struct {
    unsigned bits;
    int list;
  } kLists[] = {{parts & GROB_DOTS, 0}, {parts & GROB_WIRE, 1}, {solidBits, 2}};
  for (const auto& l : kLists) {
    if (!l.bits || !(w0 & l.bits)) continue;
    dsClearShown(g->display, l.bits);
    if (sh->graphicsActive) {
      // An object's dot, wire and solid lists are numbered consecutively, so the table's 0, 1 and
      // 2 are offsets from the dot list.
      dropList(grobDotList(index) + static_cast<unsigned>(l.list));
      // Smooth or reversed alone draw nothing.
      if (changed && (w0 & l.bits & (GROB_SHOWN | GROB_TRANSPARENT))) *changed = 1;
    }
  }
  dsClearShown(g->display, GROB_EDITED);
  g->flags &= ~GROB_CONNECTED;
  return 1;
}

int undsGrob(S_VAGROB* g, unsigned int parts) {
  int changed = 0;
  const int r = undsGrobLi(g, parts, &changed);
  if (r && changed && sh->graphicsActive) vkRedraw(1);
  return r;
}

int krGrob(S_VAGROB* g, int colour, int slot, unsigned long long flags) {
  if (!g || colour < 0) return 1;
  const unsigned char c = static_cast<unsigned char>(colour & 0xFF);
  float rgb[3];
  grobPaletteRgb(c, rgb);
  if (g->stla) g->stla->kr = c;
  // A negative slot means the whole object. Bit 41 then colours the label only, whereas with a
  // slot it picks the lone-pair test.
  if (slot < 0) {
    if (flags & (1ULL << 41)) {
      g->krlabel = c;
    } else {
      const unsigned long long kParts = 0x400000 | 0x80 | 0x1000;
      // Flags naming none of the three parts are replaced by all three, so flags 0 sets every
      // colour byte.
      const unsigned long long f = (flags & kParts) ? flags : kParts;
      if ((f & 0x400000) || (g->stla && g->stla->text && *g->stla->text)) g->krdot = c;
      if (f & 0x80) g->krwire = g->krlabel = c;
      if (f & 0x1000) g->krsolid = g->krlabel = c;
      // Existing vertex colours are overwritten whichever part was named. An object without them
      // gets no array here.
      for (int v = 0; g->kr && v < g->npoints; v++)
        for (int k = 0; k < 3; k++) g->kr[3 * v + k] = rgb[k];
    }
  } else {
    colourNearSlot(g, rgb, slot, flags);
  }
  const float rgba[4] = {rgb[0], rgb[1], rgb[2], 1};
  setColorToAllMaterials(g, rgba);
  if (sh->graphicsActive) compileGrob(g);
  g->display[0] &= ~kOccluded;
  return 1;
}

// ---- skin

void dtSkin(int flags) {
  if (!(flags & 0x100)) {
    const int p = shownPlane();
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
        a->dsw[0] &= ~DS_SKIN_BUILT;
        a->dsw[p] &= ~DS_SKIN_BUILT;
      }
  }
  GF_WINDOW_DATA_EXT* g = sh->ext;
  // Planes are numbered from 1, so bit 0 is not looked at. A plane that is switched off keeps its
  // list.
  for (int i = 1; g && i < 8; i++)
    if ((g->gfPlanesOn & (1u << i)) && g->planeLists[i]) dropList(g->planeLists[i]);
}

// ---- what else is shown

bool screenHasOtherItems() {
  const GF_WINDOW_DATA_EXT* g = sh->ext;
  if (g && g->boxOn) return true;
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++)
    if (sh->vagrob[i].display[0]) return true;
  for (int i = 0; sh->vamp && i < sh->nMaps; i++)
    if (sh->vamp[i].dsw[0] & 0x800) return true;
  // The count is held to 64 before it is used to index the strings.
  for (int i = 0; g && i < g->nGraphicStrings && i < 64; i++)
    if (g->strings[i].dsw[0]) return true;
  return false;
}

// ---- the graphic-size box

void ctGrob(S_VAGROB* g) { addVertices(g, false); }
void ctGrobStatic(S_VAGROB* g) { addVertices(g, true); }

void ctGrobs(unsigned long long flags) {
  const bool rotated = (flags >> 32) & 1;
  bool anySelected = false;
  // This needs a pass of its own: whether an unselected object counts depends on objects that may
  // come later in the table.
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) anySelected = anySelected || (sh->vagrob[i].flags & kSelected);
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) {
    S_VAGROB* g = &sh->vagrob[i];
    const bool moved = vxConnect && (g->flags & GROB_CONNECTED);
    if (!anySelected || (g->flags & kSelected) || moved) addVertices(g, rotated);
  }
}
