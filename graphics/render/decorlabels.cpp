// The frame's labelled decorations: element labels of the mended label
// styles (C and [C]), which the label lists leave out because they are
// centred on the atom and need the window's scale, and the rectangles
// around sites shown as boxes, drawn in the overlay's window coordinates.
#include "graphics/render/decorlabels.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/labels.h"
#include "graphics/display/strings.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/redraw.h"
#include "graphics/render/sitelabels.h"
#include "graphics/render/vectorps.h"

// Set while the vector PostScript page is captured (glsetup.cpp).
extern int vxPostScript;

namespace decorlabels {

// atomLabelStyle
enum { LABEL_STYLE_C = 5, LABEL_STYLE_BOXED_C = 6 };
// Bit 3 of a site's position count: the next record continues the site.

const S_FONT* font(int which) { return sh && sh->ext ? &sh->ext->labelFonts[which] : nullptr; }

int listFont(int which) {
  const S_FONT* f = font(which);
  return f && f->slot >= 0 ? f->slot : 0;
}

// Pixels per unit of normalised device coordinates over a window side,
// 0 when the view gives none.
double scale(double pixels, double p) {
  const double s = pixels * p;
  return std::isfinite(s) && s != 0 ? s : 0;
}

// A polymer: its first or second residue is an amino acid or nucleotide.
bool polymer(const S_ML* ml) {
  const S_RE* re = ml->firstRes;
  return re && (isSequenceResidue(re) || (re->next && isSequenceResidue(re->next)));
}

}  // namespace decorlabels

using namespace decorlabels;

void gfMendedLabelOffset(const S_AT_* atom, const double* P, int W, int H, float offset[3]) {
  const S_FONT* f = font(GF_ATOM_FONT);
  double sx = scale(W, P[0]);
  if (LeftWindowWidth > 0) sx /= 2;
  const double sy = scale(H, P[5]);
  const int w = textWidth(atLabel(atom), f, nullptr);
  const int m1 = f ? f->ascent : 0, m2 = f ? f->descent : 0;
  offset[0] = sx ? static_cast<float>(-w / sx) : 0;
  offset[1] = sy ? static_cast<float>((m2 - m1) / sy) : 0;
  offset[2] = static_cast<float>(-1.1 * settingReal("GRAPHICS.stickRadius", 0.09) *
                                 settingReal("GRAPHICS.ballStickRatio", 1.8));
}

void renderMendAtLa(const double* P, const double*) {
  if (!sh || !sh->ext) return;
  const int style = settingChoice("atomLabelStyle", 0);
  if (style != LABEL_STYLE_C && style != LABEL_STYLE_BOXED_C) return;
  const int W = wwWidth(), H = wwHeight(), list = listFont(GF_ATOM_FONT);
  const int token = vxPostScript ? 12 : 0;
  const unsigned long long flags = style == LABEL_STYLE_BOXED_C ? GF_TEXT_FILLED : 0;
  glPushMatrix();
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!ob->dsw[0]) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->dsw[0] & DS_LABEL)) continue;
      float d[3], rgb[3];
      gfMendedLabelOffset(a, P, W, H, d);
      paletteColor(a->atomLabelColor, rgb);
      const char* text = atLabel(a);
      psNoteLabel(token, text);
      printStringEx(text, list, list, rgb, token, flags, static_cast<float>(a->x), static_cast<float>(a->y),
                    static_cast<float>(a->z), d[0], d[1], d[2]);
    }
  }
  glPopMatrix();
}

// ---- site boxes

void gfSiteRectangle(const double* PM, const float box[6], double rect[4]) {
  for (int i = 0; i < 8; i++) {
    const double p[3] = {box[i & 1 ? 3 : 0], box[i & 2 ? 4 : 1], box[i & 4 ? 5 : 2]};
    const double x = PM[0] * p[0] + PM[4] * p[1] + PM[8] * p[2] + PM[12];
    const double y = PM[1] * p[0] + PM[5] * p[1] + PM[9] * p[2] + PM[13];
    if (!i || x < rect[0]) rect[0] = x;
    if (!i || y < rect[1]) rect[1] = y;
    if (!i || x > rect[2]) rect[2] = x;
    if (!i || y > rect[3]) rect[3] = y;
  }
}

void renderSiteBoxes(const double* PM) {
  if (!sh || !sh->ext) return;
  const int list = listFont(GF_SITE_FONT);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!ob->dsw[0]) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!ml->sites || !polymer(ml)) continue;
      const S_SWFT* previous = nullptr;
      for (const S_SWFT* s = ml->sites; s; previous = s, s = s->next) {
        // The records that continue a site joined its first one's box.
        if (previous && (previous->flags & SITE_CONTINUED) && !std::strncmp(previous->key, s->key, sizeof s->key))
          continue;
        if (!(s->dsw[0] & DS_SITE)) continue;
        float box[6];
        if (siteBox(ml, s, box) < 2) continue;
        double r[4];
        gfSiteRectangle(PM, box, r);
        float rgb[3];
        paletteColor(s->color, rgb);
        glColor3fv(rgb);
        glBegin(GL_LINE_LOOP);
        glVertex2d(r[0], r[1]);
        glVertex2d(r[2], r[1]);
        glVertex2d(r[2], r[3]);
        glVertex2d(r[0], r[3]);
        glEnd();
        printString(siteLabel(s, nullptr), list, list, rgb, 0, 0, static_cast<float>(r[0]), static_cast<float>(r[3]),
                    GF_WINDOW_Z);
      }
    }
  }
}
