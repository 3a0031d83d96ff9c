// Small drawings the frame adds around the representations: the energy,
// chemical-error, pharmacophore, value and occupancy circles of atoms
// (drawn in the flat per-atom frame, so their coordinates are
// two-dimensional), the Angstrom ruler in window space, the graphics box
// and the arrows of list 77.
#include "graphics/render/decor.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/forcefield/energy/colortable.h"
#include "engine/functions/objects/mathhelp.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/render/ballstick.h"
#include "graphics/render/captureframe.h"  // captureFrameScale
#include "graphics/display/dsdraw.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/pixelsizes.h"
#include "graphics/render/redraw.h"
#include "graphics/display/strings.h"
#include "engine/objects/model/dsbits.h"  // DS_BALL
#include "engine/util/molhelp.h"

namespace {

const double kPi = 3.14159265358979323846;
const unsigned kArrowList = 77;

bool isHydrogen(const S_AT_* a) { return a->name[0] == 'h'; }

// A label at (x, y) of the flat frame, in the current colour.
void flatLabel(const std::string& text, double x, double y) {
  printString(text.c_str(), 0, 0, nullptr, 0, 0, static_cast<float>(x), static_cast<float>(y), GF_WINDOW_Z);
}

// The radius of the energy, chemical-error and occupancy circles.
double atomCircleRadius(const S_AT_* a) {
  return atomActualStickRadius(a) * settingReal("GRAPHICS.occupancyRadiusRatio", 1.5) *
         settingReal("GRAPHICS.ballStickRatio", 1.8);
}

// The sum of a value over the bonded hydrogens not shown as balls.
template <class F>
double hydrogenSum(const S_AT_* a, F value) {
  double sum = 0;
  for (S_AT_* const* n = a->nb; n && *n; n++)
    if (isHydrogen(*n) && !((*n)->dsw[0] & DS_BALL)) sum += value(*n);
  return sum;
}

void vertex(const double* v) { glVertex3dv(v); }

}  // namespace

std::string gfValueLabel(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  const size_t n = std::strlen(text);
  if (n > 1 && text[n - 1] == '0') text[n - 1] = 0;
  return text;
}

int gfCirclePoints(double R) {
  const double n = std::floor(2 * kPi * std::fabs(R) * 20) + 1;
  return n > 100000 ? 100000 : static_cast<int>(n);
}

int gfZigzagPoints(double R) {
  const int n = gfCirclePoints(R);
  int m = (n + 1) / 2;
  if (m % 2) m++;
  return m;
}

void gfDottedCircle(double R, int n) {
  glBegin(GL_POINTS);
  for (int i = 0; i < n; i++) {
    const double t = 2 * kPi * i / n;
    glVertex2d(R * std::cos(t), R * std::sin(t));
  }
  glEnd();
}

void gfZigzagCircle(double R, double a) {
  const int m = gfZigzagPoints(R);
  glBegin(GL_LINE_LOOP);
  for (int i = 0; i < m; i++) {
    const double t = 2 * kPi * i / m, r = i % 2 ? R - a : R + a;
    glVertex2d(r * std::cos(t), r * std::sin(t));
  }
  glEnd();
}

void renderOccupancyCircle(const S_AT_* atom) {
  if (!atom) return;
  const double r = atomCircleRadius(atom);
  gfDottedCircle(r, gfCirclePoints(r));
  if (settingChoice("GRAPHICS.occupancyDisplay", 0) == 2)
    flatLabel(gfValueLabel("%.2f", atom->occ), 0.7071 * r / 1.25, 0.7071 * r / 1.25);
}

double gfAtomValue(const S_AT_* atom, int style) {
  switch (style) {
    case 1:
      return atom->uVal + hydrogenSum(atom, [](const S_AT_* h) { return h->uVal; });
    case 2:
      return atom->bfac;
    case 3:
      return atom->occ;
    case 4:
      return atom->area + hydrogenSum(atom, [](const S_AT_* h) { return h->area; });
    default:
      return 0;
  }
}

namespace {

// The value as the radius sees it: B-factors per hundred, areas per 40.
double scaledValue(double value, int style) {
  if (style == 2) return value / 100;
  if (style == 4) return value / 40;
  return value;
}

}  // namespace

double gfValueCircleRadius(const S_AT_* atom, int style) {
  const double v = scaledValue(gfAtomValue(atom, style), style);
  if (!(std::fabs(v) >= 0.01)) return 0;
  double R = 0.5 * std::atan(v);
  if (atom->dsw[0] & DS_BALL) R += atomActualStickRadius(atom) * settingReal("GRAPHICS.ballStickRatio", 1.8);
  return R;
}

void renderFieldCircle(const S_AT_* atom, unsigned long long) {
  if (!atom) return;
  const int style = settingChoice("GRAPHICS.atomValueCircles", 0);
  const double value = gfAtomValue(atom, style);
  const double R = gfValueCircleRadius(atom, style);
  if (R == 0) return;
  gfDottedCircle(R, gfCirclePoints(R));
  flatLabel(gfValueLabel("%.1f", value), 0.7071 * R / 1.05, 0.7071 * R / 1.05);
}

// ---- ligand energy and chemical errors

namespace {

// Bit 0 of a molecule's flags: its atoms carry energies to show.
const uint32_t ML_ENERGY_SHOWN = 1;
const unsigned long long CHEMICAL_ERROR = 1ULL << 59;
// LIGAND.energyDisplay
enum { ENERGY_CIRCLE, ENERGY_CIRCLE_LABEL, ENERGY_LABEL_ONLY, ENERGY_LABEL_CLASHES };

double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

void rainbow(double v) {
  const S_RAINBOW* c = vkRainbow(clamp01(v));
  glColor4f(c->r, c->g, c->b, c->a);
}

double zigzagAmplitude(double value) { return value * 0.08 < 0.26 ? value * 0.08 : 0.26; }

void energyCircle(const S_AT_* atom) {
  const S_ML_* ml = atom->re ? atom->re->ml : nullptr;
  if (!ml || !(ml->flags & ML_ENERGY_SHOWN)) return;
  const int style = settingChoice("LIGAND.energyDisplay", ENERGY_LABEL_CLASHES);
  const bool hydrogen = isHydrogen(atom);
  if (hydrogen && (style == ENERGY_LABEL_ONLY || style == ENERGY_LABEL_CLASHES)) return;
  const double E = gfLigandEnergy(atom), r = atomCircleRadius(atom);
  rainbow((E + 10) * 0.06);
  if (E > 0.5) {
    if (style != ENERGY_LABEL_ONLY) gfZigzagCircle(r, zigzagAmplitude(E) * r);
  } else if (style == ENERGY_CIRCLE || style == ENERGY_CIRCLE_LABEL) {
    gfDottedCircle(r, gfCirclePoints(r));
  }
  if (style != ENERGY_CIRCLE && !hydrogen) flatLabel(gfValueLabel("%.1f", E), 0.7071 * r / 1.25, 0.7071 * r / 1.25);
}

void chemicalErrorCircle(const S_AT_* atom) {
  double d = 0;
  if (!gfChemicalError(atom, &d)) return;
  d += 0.8;
  const double R = atomCircleRadius(atom) / ((settingReal("GRAPHICS.occupancyRadiusRatio", 1.5) + 1) * 0.5);
  rainbow((d + 10) * 0.06);
  gfZigzagCircle(R, zigzagAmplitude(d) * R);
}

}  // namespace

double gfLigandEnergy(const S_AT_* atom) {
  double E = atom->bfac - 20;
  if (isHydrogen(atom)) return E;
  for (S_AT_* const* n = atom->nb; n && *n; n++)
    if (isHydrogen(*n)) E += (*n)->bfac - 20;
  return E;
}

int gfChemicalError(const S_AT_* atom, double* excess) {
  double lo = 0, hi = 0, vlo = 0, vhi = 0, en = 0;
  // Elements outside the table have no rule; every charge or bond of a
  // metal would count as an error otherwise.
  if (legalAtomValency(atom, nullptr, &vlo, &vhi, &en) != 1) return 0;
  legalAtomCharge(atom, nullptr, &lo, &hi);
  const double q = atom->fcharge12 / 12.0;
  if (q < lo) return *excess = lo - q, 1;
  if (q > hi) return *excess = q - hi, 1;
  double sum = 0;
  int k = 0;
  for (S_AT_* const* n = atom->nb; n && *n; n++, k++) {
    if (isVirtual(*n)) continue;
    // A stored code 0 is a plain single bond, as the bond readers take it.
    unsigned order = bondNibble(atom->bondCodes, k);
    if (order == 0) order = 1;
    sum += order <= 3 && (*n)->fcharge12 % 12 == 0 ? order : 1;
  }
  if (sum > q + vhi + 0.001) return *excess = sum - vhi, 1;
  return 0;
}

void renderEnergyCircle(const S_AT_* atom, unsigned long long flags) {
  if (!atom) return;
  if (flags & CHEMICAL_ERROR)
    chemicalErrorCircle(atom);
  else
    energyCircle(atom);
}

// ---- pharmacophore points

int gfPharmType(const S_AT_* atom) {
  if (!atom || !atom->code || !sh || !sh->atomCodes) return -1;
  // Codes of residue types' own tables lie outside the shell's table.
  const S_ATCD_* first = sh->atomCodes + GF_PHARM_FIRST_CODE;
  if (atom->code < first || atom->code >= first + GF_PHARM_TYPES) return -1;
  return static_cast<int>(atom->code - first);
}

int gfPharmCirclePoints(double R) {
  if (R == 0) return 32;
  // A radius from a file may be huge; a circle of more points than the
  // window has pixels shows nothing more.
  const double n = std::floor(2 * kPi * std::fabs(R) * 10) + 1;
  return n < 100000 ? static_cast<int>(n) : 100000;  // also not a number
}

void renderPharmAreaCircle(const S_AT_* atom) {
  const int type = gfPharmType(atom);
  if (type < 0 || type == 4 || type == 5) return;
  // The point's own radius is kept in its B-factor.
  double R = atom->bfac;
  if (!std::isfinite(R)) return;
  const int n = gfPharmCirclePoints(R);
  if (R == 0) R = 0.5;
  gfDottedCircle(R, n);
  glBegin(GL_LINES);
  glVertex2d(0, 0);
  glVertex2d(0.7071 * R, 0.7071 * R);
  glEnd();
  flatLabel(gfValueLabel("%.1f", R), 0.7071 * R / 2, 0.7071 * R / 2);
}

// ---- ruler

int gfForegroundIndex() {
  float bg[4];
  gfBackgroundColor(bg);
  return 0.3 * bg[0] + 0.5 * bg[1] + 0.2 * bg[2] < 0.5 ? sh->ext->whiteIndex : sh->ext->blackIndex;
}

namespace {

// Tick length factor: 1.4, 2, 3.2, 5 or 8 by how round k is.
double tickFactor(int k) {
  if (k % 5) return 1.4;
  if (k % 10) return 2;
  if (k % 50) return 3.2;
  if (k % 100) return 5;
  return 8;
}

void line(double x0, double y0, double x1, double y1) {
  const double z = -0.99999;
  glVertex3d(x0, y0, z);
  glVertex3d(x1, y1, z);
}

}  // namespace

void renderRuler(const double* P) {
  if (!sh || !sh->ext) return;
  const int style = settingChoice("GRAPHICS.rulerStyle", 0);
  if (style != 1 && style != 2) return;
  const bool sides = style == 1;
  const double c = sides ? 0.999 : 0;
  const S_KRCD* fg = nkr > 0 ? fukrna(gfForegroundIndex()) : nullptr;
  if (fg) glColor4f(fg->r, fg->g, fg->b, fg->a);
  // Sized by the projection alone, which in a capture's larger frame is
  // smaller by the frame's scale: the width makes up for it. The bounds
  // are in pixels of the picture, which a supersampled one draws at the
  // sample scale.
  double width = 40 * P[0] * captureFrameScale() / gfSampleScale();
  if (!(width >= 1)) width = 1;
  if (width > 3.5) width = 3.5;
  gfLineWidth(width);
  glBegin(GL_LINES);
  line(c, -0.99999, c, 0.99999);
  line(-0.99999, c, 0.99999, c);
  if (sides) {
    line(-c, -0.99999, -c, 0.99999);
    line(-0.99999, -c, 0.99999, -c);
  }
  // Ticks closer than half a pixel cannot be told apart; a view zoomed
  // far out would otherwise ask for millions of them.
  const int W = wwWidth() > 0 ? wwWidth() : 1, H = wwHeight() > 0 ? wwHeight() : 1;
  const double ax = std::fabs(P[0]), ay = std::fabs(P[5]);
  if (ax * W / 2 >= 0.5 && ay * H / 2 >= 0.5 && std::isfinite(ax) && std::isfinite(ay)) {
    const double h = 0.01 * ay / ax;
    for (int k = 0; k * ax < 0.99; k++) {
      const double len = h * tickFactor(k);
      for (double x : {k * ax, -k * ax}) {
        line(x, c, x, c - len);
        if (sides) line(x, -c, x, -c + len);
        if (k == 0) break;
      }
    }
    for (int k = 0; k * ay < 1 - h; k++) {
      const double len = 0.01 * tickFactor(k);
      for (double y : {k * ay, -k * ay}) {
        line(c, y, c - len, y);
        if (sides) line(-c, y, -c + len, y);
        if (k == 0) break;
      }
    }
  }
  glEnd();
  gfLineWidth(settingReal("lineWidth", 2));
}

// ---- graphics box

void renderGbox() {
  if (!sh || !sh->ext) return;
  const GF_WINDOW_DATA_EXT* g = sh->ext;
  const double* b = g->gbox;
  // An empty box (no object to surround) has its corners swapped.
  if (b[0] > b[3] || b[1] > b[4] || b[2] > b[5]) return;
  float rgb[4] = {1, 1, 1, 1};
  if (nkr > 0)
    if (const S_KRCD* c = fukrna(g->gboxColor)) rgb[0] = c->r, rgb[1] = c->g, rgb[2] = c->b, rgb[3] = c->a;
  glColor4fv(rgb);
  gfLineWidth(settingReal("lineWidth", 2));
  auto corner = [b](int i, double* v) {
    for (int k = 0; k < 3; k++) v[k] = (i >> k) & 1 ? b[3 + k] : b[k];
  };
  glBegin(GL_LINES);
  // Corners i and i + 2^k differ along axis k only.
  for (int i = 0; i < 8; i++)
    for (int k = 0; k < 3; k++) {
      if ((i >> k) & 1) continue;
      double u[3], v[3];
      corner(i, u);
      corner(i | (1 << k), v);
      vertex(u);
      vertex(v);
    }
  const double c[3] = {(b[0] + b[3]) / 2, (b[1] + b[4]) / 2, (b[2] + b[5]) / 2};
  for (int k = 0; k < 3; k++) {
    double u[3] = {c[0], c[1], c[2]}, v[3] = {c[0], c[1], c[2]};
    u[k] -= 1.05;
    v[k] += 1.05;
    vertex(u);
    vertex(v);
  }
  glEnd();
  if (!g->gboxLabel) return;
  for (int k = 0; k < 3; k++) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", b[3 + k] - b[k]);
    for (int i = 0; i < 8; i++) {
      if ((i >> k) & 1) continue;
      double u[3];
      corner(i, u);
      u[k] = c[k];
      printString(text, 0, 0, rgb, 0, 0, static_cast<float>(u[0]), static_cast<float>(u[1]),
                  static_cast<float>(u[2]));
    }
  }
}

// ---- arrows

void gfArrowHead(const double* p, const double* q, double s, double base[3][3]) {
  const double D[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  const double L2 = D[0] * D[0] + D[1] * D[1] + D[2] * D[2];
  const double K = s < 0 ? 2.25 * s * s : 0.0144 * L2 * (1 - s) * (1 - s);
  const double f = s >= 0 ? s : L2 >= 9 ? 1 - std::sqrt(2.25 * s * s / L2) : 0.5;
  double B[3];
  for (int i = 0; i < 3; i++) B[i] = p[i] + f * D[i];
  for (int i = 0; i < 3; i++) base[0][i] = base[1][i] = base[2][i] = B[i];
  if (L2 <= 0) return;
  // The first base point lies in the plane of D and the x axis (y axis
  // when D leans to y); along that axis itself the other one is taken.
  double u[3] = {0, 0, 0}, un = 0;
  for (int attempt = 0; attempt < 2 && un < 1e-6; attempt++) {
    int axis = std::fabs(D[0]) > std::fabs(D[1]) ? 0 : 1;
    if (attempt) axis = 1 - axis;
    const double along = D[axis] / L2;
    for (int i = 0; i < 3; i++) u[i] = (i == axis ? 1 : 0) - along * D[i];
    un = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  }
  const double L = std::sqrt(L2);
  for (double& x : u) x /= un;
  const double w[3] = {(D[1] * u[2] - D[2] * u[1]) / L, (D[2] * u[0] - D[0] * u[2]) / L,
                       (D[0] * u[1] - D[1] * u[0]) / L};
  const double r = std::sqrt(K);
  for (int k = 0; k < 3; k++) {
    const double t = 2 * kPi * k / 3, cs = std::cos(t), sn = std::sin(t);
    for (int i = 0; i < 3; i++) base[k][i] = B[i] + r * (cs * u[i] + sn * w[i]);
  }
}

namespace {

// Head outline and shaft: start, tip, around the base through the tip,
// and the one base edge the strip leaves out.
void headOutline(const double* from, const double* q, double b[3][3]) {
  glBegin(GL_LINE_STRIP);
  vertex(from);
  vertex(q);
  vertex(b[0]);
  vertex(b[1]);
  vertex(q);
  vertex(b[2]);
  vertex(b[0]);
  glEnd();
  glBegin(GL_LINES);
  vertex(b[1]);
  vertex(b[2]);
  glEnd();
}

// The shaft as a hollow prism of the head's cross-section from p to the
// head base, then the head.
void hollowArrow(const double* p, const double* q, double b[3][3]) {
  double B[3], s[3][3];
  for (int i = 0; i < 3; i++) B[i] = (b[0][i] + b[1][i] + b[2][i]) / 3;
  for (int k = 0; k < 3; k++)
    for (int i = 0; i < 3; i++) s[k][i] = p[i] + b[k][i] - B[i];
  glBegin(GL_LINE_STRIP);
  for (int k = 0; k <= 3; k++) vertex(s[k % 3]);
  glEnd();
  for (int k = 0; k < 3; k++) {
    glBegin(GL_LINE_STRIP);
    vertex(s[k]);
    vertex(b[k]);
    glEnd();
  }
  headOutline(B, q, b);
}

}  // namespace

void gf_3darrow(const char* mode, int colour, const double* p, const double* q, double head) {
  const char letter = mode ? mode[0] : 0;
  if (letter == 'i') {
    if (glIsList(kArrowList)) glDeleteLists(kArrowList, 1);
    glNewList(kArrowList, GL_COMPILE);
    return;
  }
  if (letter == 'c' || letter == 'k') {
    GLint open = 0;
    glGetIntegerv(GL_LIST_INDEX, &open);
    if (open == static_cast<GLint>(kArrowList)) glEndList();
    if (letter == 'k' && glIsList(kArrowList)) glDeleteLists(kArrowList, 1);
    vkRedraw(1);
    return;
  }
  if (!p || !q) return;
  if (colour >= 0 && nkr > 0)
    if (const S_KRCD* c = fukrna(colour)) glColor4f(c->r, c->g, c->b, c->a);
  if (letter == 'p') {
    drawTetra(q[0], q[1], q[2], 0.1);
    return;
  }
  double b[3][3];
  gfArrowHead(p, q, head, b);
  if (letter == 'H')
    hollowArrow(p, q, b);
  else
    headOutline(p, q, b);
}
