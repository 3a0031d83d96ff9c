// Site labels and energy rings: the labels of shown sequence sites placed
// next to their residues (outside a polymer, further out the more labels
// share a residue), their arrows and boxes, the rings around rotatable
// torsions coloured by the torsion energy, and the atom-by-name lookup.
#include "graphics/render/sitelabels.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/io/rainbow.h"
#include "base/values/extreal.h"
#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/io/write/vectorps.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/dsstate.h"
#include "graphics/display/labels.h"
#include "graphics/display/labels_services.h"
#include "graphics/display/strings.h"
#include "graphics/render/decor.h"
#include "graphics/render/pixelsizes.h"
#include "graphics/render/solids.h"

namespace sitelabels {

// Bit 3 of a site's position count: the next record continues the site.

const S_AT* representative(const S_RE* re) { return re ? (re->labelAtom ? re->labelAtom : re->firstAtom) : nullptr; }

bool polymer(const S_ML* ml) {
  const S_RE* re = ml->firstRes;
  return re && (isSequenceResidue(re) || (re->next && isSequenceResidue(re->next)));
}

// The molecule's amino-acid and nucleotide residues as 1..n; entry 0
// repeats entry 1.
std::vector<S_RE*> chainResidues(const S_ML* ml) {
  std::vector<S_RE*> table(1, nullptr);
  for (S_RE* re = ml->firstRes; re; re = re->next)
    if (isSequenceResidue(re)) table.push_back(re);
  if (table.size() > 1) table[0] = table[1];
  return table;
}

bool inRange(int number, size_t n) { return number >= 0 && static_cast<size_t>(number) <= n; }

struct Box {
  float* b;
  int points = 0;
  void add(const S_RE* re) {
    const S_AT* a = representative(re);
    if (!a) return;
    const double p[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; k++) {
      const float v = static_cast<float>(p[k]);
      if (!points || v < b[k]) b[k] = v;
      if (!points || v > b[3 + k]) b[3 + k] = v;
    }
    points++;
  }
};

// The points of one record: range ends (one when they are the same
// residue), then the third and fourth residues by its kind.
void addRecord(Box& box, const S_SWFT* s, const std::vector<S_RE*>& table) {
  const size_t n = table.size() - 1;
  const S_RE* first = table[static_cast<size_t>(s->from)];
  const S_RE* last = table[static_cast<size_t>(s->to)];
  box.add(first);
  if (last != first) box.add(last);
  const int kind = sitePoints(s);
  if (kind > 2 && s->pos3 >= 1 && static_cast<size_t>(s->pos3) <= n) box.add(table[static_cast<size_t>(s->pos3)]);
  if (kind > 3 && s->pos4 >= 1 && static_cast<size_t>(s->pos4) <= n)
    box.add(table[static_cast<size_t>(s->pos4)]);
}

// The site starting at record s joined with the records that continue
// it; the last record in *last. The number of points.
int walkSite(const S_SWFT* s, const std::vector<S_RE*>& table, float box[6], const S_SWFT** last) {
  const size_t n = table.size() - 1;
  Box b{box};
  addRecord(b, s, table);
  *last = s;
  for (const S_SWFT* r = s; (r->flags & SITE_CONTINUED) && r->next; r = r->next) {
    const S_SWFT* t = r->next;
    if (std::strncmp(t->key, r->key, sizeof t->key) || !inRange(t->from, n) || !inRange(t->to, n)) break;
    addRecord(b, t, table);
    *last = t;
  }
  return b.points;
}

bool unset(const S_SWFT* s) { return s->labelOffset[0] > SITE_OFFSET_UNSET; }

int siteFont() {
  const S_FONT& f = sh->ext->labelFonts[GF_SITE_FONT];
  return f.slot >= 0 ? f.slot : 0;
}

// Colour, arrow and label of a placed site at the atom position p.
void drawLabel(const S_SWFT* s, const double p[3], const char* text) {
  float rgb[3];
  paletteColor(s->color, rgb);
  glColor3fv(rgb);
  double label[3], tip[3];
  for (int k = 0; k < 3; k++) {
    label[k] = p[k] + s->labelOffset[k];
    tip[k] = p[k] + s->arrowEnd[k];
  }
  const bool differs = s->labelOffset[0] != s->arrowEnd[0] || s->labelOffset[1] != s->arrowEnd[1] ||
                       s->labelOffset[2] != s->arrowEnd[2];
  if (settingOn("GRAPHICS.siteArrow") && differs) gf_3darrow("d", -1, label, tip, -0.12);
  printString(text, siteFont(), siteFont(), nullptr, PS_MARK_SITE, 0, static_cast<float>(label[0]),
              static_cast<float>(label[1]), static_cast<float>(label[2]));
}

// A chemical's sites refer to an atom of its first residue: the named one,
// else the representative atom; an unset offset becomes (3, 3, 3).
void chemicalSites(S_ML* ml) {
  for (S_SWFT* s = ml->sites; s; s = s->next) {
    if (!(s->dsw[0] & DS_SITE)) continue;
    const S_AT* a = nullptr;
    if (s->atom[0] && ml->firstRes) a = fnredsat(ml->firstRes, ~0u, s->atom);
    if (!a) a = representative(ml->firstRes);
    if (!a) continue;
    const double p[3] = {a->x, a->y, a->z};
    if (unset(s)) {
      for (int k = 0; k < 3; k++) {
        s->labelOffset[k] = 3;
        s->labelAnchor[k] = static_cast<float>(p[k]);
      }
    }
    drawLabel(s, p, siteLabel(s, nullptr));
  }
}

// The mean position of the shown sequence residues; false when none is
// shown. Residues count by their own word or that of their first or
// representative atom.
bool shownCentre(const std::vector<S_RE*>& table, double c[3]) {
  int count = 0;
  c[0] = c[1] = c[2] = 0;
  for (size_t i = 1; i < table.size(); i++) {
    const S_RE* re = table[i];
    const S_AT* r = representative(re);
    if (!r) continue;
    if (!re->dsw[0] && !(re->firstAtom && re->firstAtom->dsw[0]) && !r->dsw[0]) continue;
    c[0] += r->x, c[1] += r->y, c[2] += r->z;
    count++;
  }
  if (!count) return false;
  for (int k = 0; k < 3; k++) c[k] /= count;
  return true;
}

void polymerSites(S_ML* ml) {
  const std::vector<S_RE*> table = chainResidues(ml);
  const size_t n = table.size() - 1;
  if (!n) return;
  double C[3];
  if (!shownCentre(table, C)) {
    const int plane = sh->ext->gfPlane >= 1 && sh->ext->gfPlane <= 7 ? sh->ext->gfPlane : 1;
    for (S_SWFT* s = ml->sites; s; s = s->next) {
      s->dsw[0] &= ~DS_SITE;
      s->dsw[plane] &= ~DS_SITE;
    }
    return;
  }
  // Labels anchored at each residue, by its number (0 is residue 1).
  std::vector<int> count(n + 1, 0);
  auto at = [](int number) { return static_cast<size_t>(number ? number : 1); };
  const bool arrow = settingOn("GRAPHICS.siteArrow");
  const double away = arrow ? settingReal("SITE.labelOffset", 5.0) : 0;
  const bool boxes = settingChoice("SITE.displayStyle", 0) == 1;
  for (S_SWFT* s = ml->sites; s;) {
    if (!(s->dsw[0] & DS_SITE) || !(s->ftclass & 15) || !inRange(s->from, n) || !inRange(s->to, n)) {
      s = s->next;
      continue;
    }
    count[at(s->from)]++;
    const S_SWFT* last = s;
    const int points = walkSite(s, table, s->box, &last);
    S_SWFT* after = last->next;
    if (points > 1 && boxes) {
      s = after;
      continue;
    }
    const S_AT* a = representative(table[static_cast<size_t>(s->from)]);
    if (last->atom[0])
      if (const S_AT* named = fnredsat(table[static_cast<size_t>(last->from)], ~0u, last->atom)) a = named;
    if (!a) {
      s = after;
      continue;
    }
    const double p[3] = {a->x, a->y, a->z};
    const double d[3] = {p[0] - C[0], p[1] - C[1], p[2] - C[2]};
    const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double v = d2 <= 0 ? 1 : (2.0 * count[at(last->from)] + away) / std::sqrt(d2);
    for (int k = 0; k < 3; k++) s->labelAnchor[k] = static_cast<float>(p[k]);
    if (unset(s))
      for (int k = 0; k < 3; k++) s->labelOffset[k] = static_cast<float>(d[k] * v);
    S_RE* residues[4] = {table[static_cast<size_t>(s->from)], table[static_cast<size_t>(s->to)],
                         inRange(s->pos3, n) ? table[static_cast<size_t>(s->pos3)] : nullptr,
                         inRange(s->pos4, n) ? table[static_cast<size_t>(s->pos4)] : nullptr};
    drawLabel(s, p, siteLabel(s, residues));
    s = after;
  }
}

// ---- energy rings

// Green at 0 through yellow to red at 5.
const ColorInterpolator& energyColours() {
  static ColorInterpolator map;
  static bool made = false;
  if (!made) {
    float green[4] = {0, 1, 0, 1}, yellow[4] = {0.8f, 0.8f, 0, 1}, red[4] = {1, 0, 0, 1};
    map.makeRainbowRgbf(green, yellow, red, RRange(0, 5));
    made = true;
  }
  return map;
}

// The smallest ring radius: the stick radius (zoomed on chemicals) and a
// margin.
double smallestRadius(const S_AT* a) {
  double r = settingReal("GRAPHICS.stickRadius", 0.09);
  if (residueKind(a->re) == 1) r *= settingReal("GRAPHICS.hetatmZoom", 1.5);
  return r + 0.0625;
}

void energyRing(const S_AT* a, const S_AT* b, const S_AT* c, int kind, bool byValue, int quality, double lineWidth) {
  const S_DBVECT_ centre = {(b->x + c->x) / 2, (b->y + c->y) / 2, (b->z + c->z) / 2};
  const S_DBVECT_ axis = {c->x - b->x, c->y - b->y, c->z - b->z};
  double E = torsionEnergy(a);
  const double p = torsionBarrier(a);
  double r = p > 1 ? 1 / ((p - 1) * 0.9 + 2) : 0.5;
  const double least = smallestRadius(a);
  if (r < least) r = least;
  double t = 0.0625;
  if (E > 5) {
    t = 0.0625 + 0.005 * (E - 5);
    r -= 0.005 * (E - 5);
    E = 5;
  }
  float colour[4] = {1, 1, 1, 1};
  if (byValue) paletteColor(a->varLabelColor, colour);
  else energyColours().getColorRgbaf(E, colour);
  glPushMatrix();
  if (kind == DS_BALL) {
    drawTorus3d(colour, quality, nullptr, r, t, centre, axis);
  } else {
    gfLineWidth(lineWidth);
    drawCircle3d(colour, quality, r, centre, axis);
  }
  glPopMatrix();
}

}  // namespace sitelabels

using namespace sitelabels;

S_AT_* fnredsat(const S_RE_* residue, uint32_t mask, const char* name) {
  if (!residue || !name) return nullptr;
  for (S_AT* a = residue->firstAtom; a && a->re == residue; a = a->next)
    if ((a->selMask & mask) && std::strcmp(a->name, name) == 0) return a;
  return nullptr;
}

int siteBox(const S_ML_* ml, const S_SWFT* site, float box[6]) {
  if (!ml || !site) return 0;
  const std::vector<S_RE*> table = chainResidues(ml);
  const size_t n = table.size() - 1;
  if (!n || !inRange(site->from, n) || !inRange(site->to, n)) return 0;
  const S_SWFT* last = nullptr;
  return walkSite(site, table, box, &last);
}

void gl_renderSites() {
  if (!sh || !sh->ext || settingChoice("SITE.labelStyle", 1) == 0) return;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!ob->dsw[0]) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!ml->sites) continue;
      if (polymer(ml)) polymerSites(ml);
      else chemicalSites(ml);
    }
  }
}

int dsLabelsEnergy(int kind) {
  if (!sh || (kind != DS_WIRE && kind != DS_BALL)) return 1;
  const uint32_t bit = static_cast<uint32_t>(kind);
  const bool byValue = settingChoice("GRAPHICS.varRingColorStyle", 0) != 0;
  const int quality = static_cast<int>(settingInteger("GRAPHICS.quality", 5));
  const double lineWidth = settingReal("lineWidth", 2);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0 || !(ob->dsw[0] & 0x380) || !(ob->dsw[0] & bit)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->dsw[0] & DS_TORSION_LABEL) || !(a->dsw[0] & bit) || !a->vk || a->vk->tKind == 0) continue;
      const S_AT* b = a->vk->parent;
      const S_AT* c = b && b->vk ? b->vk->parent : nullptr;
      if (!b || !c || !(b->dsw[0] & bit) || !(c->dsw[0] & bit)) continue;
      energyRing(a, b, c, kind, byValue, quality, lineWidth);
    }
  }
  return 1;
}
