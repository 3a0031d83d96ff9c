// The atomic density model: the element table of two-Gaussian scattering
// factors, the cut-off radius with its cached exponent limits, the
// exponent table, the submap frame of a map header, and the model map of
// the current object's atoms.
#include "engine/maps/densitymodel.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>  // strcasecmp

#include "engine/maps/densitywalk.h"
#include "engine/maps/spacegroups.h"
#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // isVirtual
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/mapheader.h"

double densVex[DENS_EXP];
double densTex[DENS_EXP];

namespace densitymodel {

// One element row: widths b (A^2) and heights a (electrons) of the two
// Gaussians, the cached exponent limit d (-1: not computed) and Z.
struct Row {
  const char* code;
  double b[2];
  double a[2];
  double d;
  int z;
};
Row rows[DENS_ROWS] = {
    {"h", {34.13, 8.9}, {0.49, 0.51}, -1, 1},     {"o", {20.04, 3.12}, {3.29, 4.7}, -1, 8},
    {"c", {29.91, 2.87}, {3.01, 2.97}, -1, 6},    {"n", {25.04, 3.41}, {3.05, 3.94}, -1, 7},
    {"s", {33.04, 1.82}, {5.64, 10.31}, -1, 16},  {"Fe", {9.04, 0.57}, {11.66, 12.31}, -1, 24},
    {"Cu", {11.28, 1.74}, {6.59, 20.41}, -1, 27}, {"Zn", {11.71, 1.82}, {5.78, 22.22}, -1, 28},
    {"Ba", {21.71, 1.41}, {12.14, 41.84}, -1, 54}};
enum { ROW_BA = 8 };

bool tableReady = false;
bool cutoffSeen = false;
double lastCutoff = 0;

// Header words (from 0) read and written here.
enum {
  W_NC = 0, W_NCSTART = 4, W_NX = 7, W_CELL = 10, W_ANGLES = 13, W_MAPC = 16, W_ISPG = 22
};

// The exponent limit d of a row for the current densityCutoff: the root of
// sqrt(d) exp(-d) = 1/l by two Newton steps (logarithms in single
// precision), l lifted to 4 with [3031] when the cut-off is beyond what
// the row can resolve (a cut-off of 0 or below included).
double exponentLimit(Row& r) {
  const double cutoff = settingReal("densityCutoff", 0.1);
  double l = cutoff > 0 ? 1.128 * r.a[0] / (cutoff * r.z) : 0;
  if (!(l >= 2.7) || !std::isfinite(l)) {
    const double corrected = 1.128 * r.a[0] / (4 * r.z);
    setSettingReal("densityCutoff", corrected);
    wrer("[3031] value of densityCutoff corrected to %.4f(=max reliable)", corrected);
    l = 4;
  }
  const double o = static_cast<float>(std::log(l));
  const double u = (0.5 * static_cast<float>(std::log(o)) + o - 0.5) * o / (o - 0.5);
  const double d = (0.5 * static_cast<float>(std::log(u)) + o - 0.5) * u / (u - 0.5);
  if (settingOn("l_bug")) wrou(" defrad> d(\"%2s\")=%.3f  (1=%f)\n", r.code, d, std::sqrt(d) * std::exp(o - d));
  return d;
}

// The row of an element symbol (either case: "c" and "C", "Fe" and "FE"),
// -2 for one outside the table.
int rowOf(const char* element) {
  for (int i = 0; i < DENS_ROWS; i++)
    if (!strcasecmp(element, rows[i].code)) return i;
  return -2;
}

// The element text of the atom's type, at most three characters.
void elementOf(const S_AT* a, char* out) {
  std::memset(out, 0, 4);
  if (a->code) std::memcpy(out, a->code->element, 3);
}

}  // namespace densitymodel

void initTableExp() {
  if (densitymodel::tableReady) return;
  for (int i = 0; i < DENS_EXP; i++) {
    const double e0 = std::exp(-i / 1024.0), e1 = std::exp(-(i + 1) / 1024.0);
    densVex[i] = e0 - e1;
    densTex[i] = i * densVex[i] + e0;
  }
  densitymodel::tableReady = true;
  if (settingOn("l_bug")) wrou(" Info> exponent table initialized\n");
}

double densityRadius(int row, double B) {
  using densitymodel::rows;
  if (row < 0 || row >= DENS_ROWS) row = densitymodel::ROW_BA;
  const double cutoff = settingReal("densityCutoff", 0.1);
  if (!densitymodel::cutoffSeen || cutoff != densitymodel::lastCutoff) {
    for (auto& r : rows) r.d = -1;
    densitymodel::lastCutoff = cutoff;
    densitymodel::cutoffSeen = true;
  }
  if (rows[row].d < 0) rows[row].d = densitymodel::exponentLimit(rows[row]);
  const double w = B + settingReal("addBfactor", 0) + rows[row].b[0];
  return w > 0 ? std::sqrt(w * rows[row].d) / (2 * M_PI) : 0;
}

int defrad(const S_AT* a, int* row, double* R) {
  char element[4];
  densitymodel::elementOf(a, element);
  // Virtual atoms carry the type "v" and no element.
  if (isVirtual(a) || (a->code && !std::strcmp(a->code->name, "v"))) {
    *row = -1;
    *R = -1;
    return -1;
  }
  int r = densitymodel::rowOf(element);
  if (r == -2) {
    wrer("[3030] unknown atom type  %s", atst(a));
    r = densitymodel::ROW_BA;
  }
  *row = r;
  *R = densityRadius(r, a->bfac);
  return r;
}

void densityProfile(int row, double Bw, double occ, double R, S_DPROF* p) {
  if (row < 0 || row >= DENS_ROWS) row = densitymodel::ROW_BA;
  const densitymodel::Row& r = densitymodel::rows[row];
  const double q = occ > 0 ? occ : 1;
  double rho2 = 0;
  for (int i = 0; i < 2; i++) {
    // A width that is not positive (a B factor of a file below -b_i) gives
    // a Gaussian without height or reach rather than NaN or infinite terms.
    if (!(r.b[i] + Bw > 0)) {
      p->A[i] = p->k[i] = p->T[i] = p->tail[i] = 0;
      p->rho2[i] = rho2 = 0;
      continue;
    }
    const double w = 4 * M_PI / (r.b[i] + Bw);
    p->A[i] = q * r.a[i] * w * std::sqrt(w);
    p->k[i] = M_PI * w;
    // One unit of exponent beyond d for the wider Gaussian, at most 10 for
    // each, the narrower never beyond the wider.
    const double cap = 10 / p->k[i];
    rho2 = i == 0 ? std::fmin(R * R + 1 / p->k[0], cap) : std::fmin(rho2, cap);
    p->rho2[i] = rho2;
    // T stays within the table: t below T - 2048 indexes at most 8191.
    p->T[i] = std::fmin(1024 * p->k[i] * rho2, 10240.0);
    p->tail[i] = std::exp(-(p->T[i] - 2048) / 1024);
  }
  p->reach = std::sqrt(p->rho2[0]);
}

int mapSpaceGroup(void* header) {
  int g = mapHeaderWord(header, densitymodel::W_ISPG);
  if (g) {
    setSettingInteger("defSymGroup", g);
  } else {
    g = static_cast<int>(settingInteger("defSymGroup", 1));
    std::memcpy(static_cast<char*>(header) + 4 * densitymodel::W_ISPG, &g, 4);
  }
  return g;
}

int densityFrame(const void* header, int group, S_DFRAME* f, int orderMsg, int cellMsg) {
  f->nops = Nsym(group, &f->ops);
  if (f->nops < 1) return 0;
  const int mapc = mapHeaderWord(header, densitymodel::W_MAPC), mapr = mapHeaderWord(header, densitymodel::W_MAPC + 1),
            maps = mapHeaderWord(header, densitymodel::W_MAPC + 2);
  const int code = maps * 100 + mapr * 10 + mapc;
  if (code != 321 && code != 312 && code != 231 && code != 213 && code != 132 && code != 123)
    return wrer("[%d] strange sectioning order (supposed to be like ZYX or YXZ )", orderMsg);
  const long long nc = mapHeaderWord(header, 0), nr = mapHeaderWord(header, 1);
  const int axis[3] = {mapc - 1, mapr - 1, maps - 1};  // cell axis of columns, rows, sections
  const long long strides[3] = {1, nc, nc * nr};
  for (int s = 0; s < 3; s++) {
    const int i = axis[s];
    f->count[i] = mapHeaderWord(header, densitymodel::W_NC + s);
    f->start[i] = mapHeaderWord(header, densitymodel::W_NCSTART + s);
    f->stride[i] = strides[s];
  }
  const double a = mapHeaderReal(header, densitymodel::W_CELL), b = mapHeaderReal(header, densitymodel::W_CELL + 1),
               c = mapHeaderReal(header, densitymodel::W_CELL + 2);
  const double ca = std::cos(mapHeaderReal(header, densitymodel::W_ANGLES)),
               cb = std::cos(mapHeaderReal(header, densitymodel::W_ANGLES + 1)),
               cg = std::cos(mapHeaderReal(header, densitymodel::W_ANGLES + 2)),
               sg = std::sin(mapHeaderReal(header, densitymodel::W_ANGLES + 2));
  const double v2 = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  if (!(v2 > 0) || !(sg != 0) || !(a > 0) || !(b > 0) || !(c > 0))
    return wrer("[%d] 3 crystallographic axes in plane", cellMsg);
  const double v = std::sqrt(v2);
  for (int i = 0; i < 3; i++) {
    f->N[i] = mapHeaderWord(header, densitymodel::W_NX + i);
    // A grid without intervals has no points to fill.
    if (f->N[i] < 1 || f->count[i] < 0) f->count[i] = 0;
    f->lo[i] = f->N[i] >= 1 ? static_cast<double>(f->start[i]) / f->N[i] : 0;
    f->hi[i] = f->N[i] >= 1 ? static_cast<double>(f->start[i] + f->count[i] - 1) / f->N[i] : 0;
  }
  const double G[3][3] = {{a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}};
  const double F[3][3] = {{1 / a, -cg / (a * sg), (ca * cg - cb) / (a * v * sg)},
                          {0, 1 / (b * sg), (cb * cg - ca) / (b * v * sg)},
                          {0, 0, sg / (c * v)}};
  std::memcpy(f->G, G, sizeof G);
  std::memcpy(f->F, F, sizeof F);
  f->half[0] = 1 / (a * sg);
  f->half[1] = 1 / (b * sg);
  f->half[2] = sg / (c * v);
  const double zf = settingReal("mapResolutionFactorZ", 1.0);
  f->zfactor2 = zf * zf;
  return 1;
}

namespace densitymodel {

// Adds one atom's density over all operators and whole-cell images.
void addAtom(const S_DFRAME& f, const S_AT* a, int row, double R, float* grid) {
  S_DPROF p;
  double x[3];
  densityAtomProfile(f, a, row, R, &p, x);
  for (int o = 0; o < f.nops; o++)
    densityImages(f, f.ops + 12 * o, x, p, 0, [&](long long index, double r2, double, double, double) {
      double E[2];
      densityTerms(p, r2, E, nullptr);
      grid[index] += static_cast<float>(p.A[0] * E[0]);
      grid[index] += static_cast<float>(p.A[1] * E[1]);
    });
}

}  // namespace densitymodel

bool densityAtom(const S_AT* a, unsigned bit, bool hydrogens) {
  if (!(a->selMask & bit) || isVirtual(a)) return false;
  if (hydrogens) return true;
  char element[4];
  densitymodel::elementOf(a, element);
  return densitymodel::rowOf(element) != 0;
}

void densityAtomProfile(const S_DFRAME& f, const S_AT* a, int row, double R, S_DPROF* p, double* x) {
  densityProfile(row, a->bfac + settingReal("addBfactor", 0), a->occ, R, p);
  const double c[3] = {a->x, a->y, a->z};
  for (int i = 0; i < 3; i++) x[i] = f.F[i][0] * c[0] + f.F[i][1] * c[1] + f.F[i][2] * c[2];
}

int clMap(void* header, int slot, float* grid) {
  if (vknoob()) return 0;
  S_OB* ob = sh->cuob;
  if (!ob) return wrer("[2764] object not found. Command skipped");
  if (!header || !grid) return wrer("[3037] no map");
  const int group = mapSpaceGroup(header);
  S_DFRAME f;
  if (!densityFrame(header, group, &f, 3039, 3040)) return 0;
  initTableExp();
  const long long n = static_cast<long long>(f.count[0]) * f.count[1] * f.count[2];
  std::memset(grid, 0, static_cast<size_t>(n) * sizeof(float));
  const uint32_t bit = slot >= 0 && slot < VK_SLOTS ? 1u << slot : 0;
  const bool hydrogens = settingOn("l_xrUseHydrogen");
  int counted = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      if (sh->userInterrupt || pageOutOfTime()) return 0;
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) {
        if (!densityAtom(a, bit, hydrogens)) continue;
        counted++;
        int row;
        double R;
        if (defrad(a, &row, &R) < 0) {
          wrou(" ...skipping %s\n", atst(a));
          continue;
        }
        densitymodel::addAtom(f, a, row, R, grid);
      }
    }
  if (!counted && settingOn("l_warn")) wrwarn(" Warning> [365] empty map (current object had no atoms selected)\n");
  return 1;
}
