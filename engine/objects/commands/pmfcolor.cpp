// Graphics-object colouring by potential-of-mean-force scores: per vertex
// the sum over nearby source atoms of the Catmull-Rom interpolated profile
// of the pair (atom type, chosen type), found through a 9 A cube grid;
// or the prediction of a model from the closeness and weight of the
// protein atom types around each vertex.
#include "engine/objects/commands/pmfcolor.h"

#include <cmath>

#include "engine/forcefield/energy/cube.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/grobnormal.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"
#include "learn/models/vekpredmodel.h"  // predictor_num_predict
#include "tables/shell/pitem.h"

namespace pmfcolor {

const float kCubeEdge = 9;

// The profile of the pair at distance d, or 0 beyond the range.
double profileAt(const float* row, double d) {
  const int n = sh->npmfpt + 1;
  const double d0 = sh->pmfd0, dmax = d0 + sh->npmfpt * sh->pmfdd;
  if (d > dmax || !(dmax > d0)) return 0;
  const double x = (d - d0) * (n - 1) / (dmax - d0);
  const long long y = static_cast<long long>(std::floor(x));
  const double t = x - static_cast<double>(y);
  auto at = [&](long long k) { return static_cast<double>(row[k < 0 ? 0 : k > n - 1 ? n - 1 : k]); };
  const double s1 = at(y), s2 = at(y + 1), s3 = at(y + 2);
  // At zero start distance the profile is mirrored there.
  const double s0 = y <= 0 && d0 == 0 ? s2 : at(y - 1);
  const double a = (s2 - s0) / 2, b = (2 * s0 - 5 * s1 + 4 * s2 - s3) / 2;
  return s1 + t * a + t * t * b + t * t * t * (s2 - b - a - s1);
}

// White at 0, red (1, 0, 0) at -1, blue (0, 0, 1) at +1.
void scoreColour(double g, float* rgb) {
  const double h = g * (3 - g * g) / 2;
  if (h > 0) {
    rgb[0] = rgb[1] = static_cast<float>(1 - h);
    rgb[2] = 1;
  } else {
    rgb[0] = 1;
    rgb[1] = rgb[2] = static_cast<float>(1 + h);
  }
}

// The atoms of the 3 x 3 x 3 cells around the cell of q that count for
// the score: marked in mask, not virtual; f(atom, distance) for each.
template <class F>
void eachNearAtom(const S_CUBE& g, const double* q, unsigned mask, F f) {
  int c[3];
  cubeCell(g, q, c);
  for (int k = c[2] - 1; k <= c[2] + 1; k++)
    for (int j = c[1] - 1; j <= c[1] + 1; j++)
      for (int i = c[0] - 1; i <= c[0] + 1; i++) {
        if (i < 0 || j < 0 || k < 0 || i >= g.n[0] || j >= g.n[1] || k >= g.n[2]) continue;
        void* const* cell = g.cells + (i + static_cast<long long>(g.n[0]) * (j + static_cast<long long>(g.n[1]) * k)) * g.natcb;
        const long long count = cubeCount(cell);
        for (long long m = 1; m <= count; m++) {
          const S_AT* a = static_cast<const S_AT*>(cell[m]);
          if ((a->selMask & mask) != mask || !a->code) continue;
          const long long code = a->code - sh->atomCodes;
          if (code >= VK_FIRST_VIRTUAL && code <= VK_LAST_VIRTUAL) continue;
          f(a, code, std::sqrt((a->x - q[0]) * (a->x - q[0]) + (a->y - q[1]) * (a->y - q[1]) +
                               (a->z - q[2]) * (a->z - q[2])));
        }
      }
}

// The PMF score of point q against the atoms around it, for type p.
double scoreAt(const S_CUBE& g, const double* q, int p, unsigned mask) {
  const int t = sh->npmfty;
  double score = 0;
  eachNearAtom(g, q, mask, [&](const S_AT* a, long long, double d) {
    const int type = a->code->pmfType;
    if (type >= 0 && type < t) score += profileAt(sh->pmf[type + static_cast<long long>(t) * p], d);
  });
  return score;
}

const int kProteinTypes = 13, kHoloDescriptors = 2 * kProteinTypes;

// The protein type (1-13) of the atom code; 0 for none.
int proteinType(const S_VAIIAY* types, long long code) {
  const int t = code >= 0 && code < types->size ? types->pt[code] : 0;
  return t >= 1 && t <= kProteinTypes ? t : 0;
}

// The model's score at q from the 26 descriptors of the protein types
// around it: per type the closeness 10/d of its nearest atom, then per
// type the summed weight of its atoms within reach of that closeness.
double modelScoreAt(const S_CUBE& g, const double* q, unsigned mask, const S_VAPTAY* models,
                    const S_VAIIAY* types) {
  double x[kHoloDescriptors] = {};
  eachNearAtom(g, q, mask, [&](const S_AT*, long long code, double d) {
    const int t = proteinType(types, code);
    if (t && d > 0) x[t - 1] = std::fmax(x[t - 1], 10 / d);
  });
  eachNearAtom(g, q, mask, [&](const S_AT*, long long code, double d) {
    const int t = proteinType(types, code);
    const double w = t ? x[t - 1] : 0;
    if (w != 0 && d < 10 / w + 1) x[kProteinTypes - 1 + t] += 0.3 * w;
  });
  unsigned char ok = 0;
  const double score = predictor_num_predict(models, kHoloDescriptors, x, &ok);
  if (settingOn("l_bug")) {
    wrou(" HOLO:");
    for (double v : x) wrou(" %f", v);
    wrou("\n Decision: %f\n", score);
  }
  return ok ? score : 0;
}

}  // namespace pmfcolor

int krGrobPMF(S_VAGROB* grob, int offset) {
  using namespace pmfcolor;
  S_OB* ob = sh->cuob;
  if (!ob || !grob) return wrer("object not found. Command skipped");
  const S_VAPTAY* models = gecmptay(PT_MODEL);
  const S_VAIIAY* types = nullptr;
  int p = 0;
  if (models) {
    if (!(types = gecmiiay())) return wroug(" Error> need array of protein types");
    if (!gecmdbay()) return wroug(" Error> need array of normalization constants");
  } else {
    p = gecmii(0);
    if (!sh->pmf || p < 1 || p > sh->npmfty - 1)
      return wroug(" Error> PMF atom type in the range 1:%d must be specified", sh->npmfty - 1);
  }
  const int n = grob->npoints;
  if (!grob->kr && n > 0 && !(grob->kr = NNEW0(float, 3LL * n))) return 0;
  if (offset && !grob->norm && n > 0 && !mkGrobNormal(grob)) return 0;
  S_CUBE g;
  if (!cubeGrid(ob, kCubeEdge, &g)) return 0;
  const bool progress = settingOn("l_warn") && n > 0;
  if (progress) cdots(" Calculating color", n);
  const double rw = settingReal("waterRadius", 1.4);
  const unsigned mask = slotBit(sh->slat1) | 1u;
  double* score = NNEW(double, n > 0 ? n : 1);
  if (!score) return bfree(g.cells), 0;
  double m = 0;
  for (int v = 0; v < n; v++) {
    double q[3];
    for (int i = 0; i < 3; i++)
      q[i] = grob->points[3 * v + i] - (offset ? offset * grob->norm[3 * v + i] * rw : 0);
    score[v] = models ? modelScoreAt(g, q, mask, models, types) : scoreAt(g, q, p, mask);
    m = std::fmax(m, std::fabs(score[v]));
    if (progress) cdots(".", n);
  }
  bfree(g.cells);
  if (progress) done("!\n");
  if (settingOn("l_info")) wrou(" Info> color_grob> potential range is %f:%f\n", -m, m);
  sh->potentialRange[0] = -m;
  sh->potentialRange[1] = m;
  sh->pmfColoured = 1;
  // With every score 0 the vertices take the scale's colour for 0, white.
  for (int v = 0; v < n; v++) scoreColour(m > 0 ? score[v] / m : 0, grob->kr + 3 * v);
  free(score);
  return 1;
}
