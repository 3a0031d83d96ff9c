// Score statistics of pairwise alignments: the calibration row of a
// comparison matrix and its gap penalties, the extreme-value significance
// of an alignment score and the distribution functions around it.
#include "engine/functions/objects/scorestat.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace scorestat {

// Probabilities at or below this (10^8 times the smallest normal double)
// are taken as 0.
constexpr double kTinyProbability = 2.2250738585072014e-300;
constexpr double kScale = 1.618;
constexpr double kSqrt2 = 1.4142135623730951;

// The row fnStat found last, with the table it lies in: a shortcut for
// the repeated lookups of one alignment session.
const S_CMMTPA* lastRow = nullptr;
const S_CMMTPA* lastTable = nullptr;

bool remembered(const char* matrix, double open, double extension) {
  if (!lastRow || lastTable != sh->cmmtpa || !sh->cmmtpa) return false;
  if (lastRow < sh->cmmtpa || lastRow >= sh->cmmtpa + sh->ncmmtpa) return false;
  return !std::strcmp(lastRow->name, matrix) && lastRow->open == open && lastRow->extend == extension;
}

// The gap penalties of the current alignment settings.
void penalties(double* open, double* extension) {
  *open = *extension = 0;
  int type = 0;
  const S_VADBAY* g = static_cast<const S_VADBAY*>(fnimnaValue("gapFunction", &type));
  if (!g || type != WD_RARRAY || !g->pt) return;
  if (g->size > 0) *open = g->pt[0];
  if (g->size > 1) *extension = g->pt[1];
}

}  // namespace scorestat

const S_CMMTPA* fnStat(int quiet, const char* matrix, double gapOpen, double gapExtension) {
  using namespace scorestat;
  if (!matrix) matrix = "";
  bool silent = (quiet & 0xFF) != 0;
  // The default rows stand until a comparison-matrix file adds to them.
  gapStatisticsTable();
  if (remembered(matrix, gapOpen, gapExtension)) return lastRow;
  lastRow = nullptr;
  const S_CMMTPA* best = nullptr;
  double distance = DBL_MAX;
  for (int i = 0; sh->cmmtpa && i < sh->ncmmtpa; i++) {
    const S_CMMTPA& row = sh->cmmtpa[i];
    if (std::strcmp(row.name, matrix)) continue;
    double d = (row.open - gapOpen) * (row.open - gapOpen) + (row.extend - gapExtension) * (row.extend - gapExtension);
    // Only a strictly nearer row replaces the first of equal ones.
    if (!best || d < distance) best = &row, distance = d;
  }
  if (!best) {
    if (!silent) wrer("[1369] no pP statistics available for the comp_matrix \"%s\"", matrix);
    return nullptr;
  }
  lastRow = best;
  lastTable = sh->cmmtpa;
  if (distance > 1e-6) {
    if (silent) return nullptr;
    if (settingOn("l_warn"))
      wrwarn(" Warning> [153] using statistics for %s gapOpen=%.2f gapExtension=%.2f , not %.2f/%.2f\n", matrix,
             best->open, best->extend, gapOpen, gapExtension);
  }
  return best;
}

double Xval(double z) {
  double b = scorestat::kScale * z;
  // expm1 keeps the precision of small probabilities.
  return b > -4 || std::isnan(b) ? -std::expm1(-std::exp(-b)) : 1;
}

double pXval(double z) {
  double b = scorestat::kScale * z;
  if (!(b > -4)) return 0;
  // Past the range of exp the probability rounds to 0: its asymptote
  // b / ln 10 keeps very high scores finite.
  double p = -std::expm1(-std::exp(-b));
  return p > 0 ? -std::log10(p) : b / std::log(10.0);
}

double ivXval(double p) {
  using scorestat::kTinyProbability;
  if (p <= kTinyProbability) return 1000;
  if (1 - p <= kTinyProbability) return -1000;
  // ln(1 - p) through log1p: small probabilities keep their digits.
  return -0.6180469715698392 * std::log(-std::log1p(-p));
}

double Nval(double x) { return 0.5 * std::erfc(x / scorestat::kSqrt2); }

double ivNval(double p) { return ivErfc(2 * p) * scorestat::kSqrt2; }

double ivErfc(double a) {
  using scorestat::kTinyProbability;
  if (a == 1) return 0;
  bool below = a < 1;
  double y = below ? a : 2 - a;
  if (y < kTinyProbability) return below ? 1000 : -1000;
  double L = std::log(y);
  double x = (std::sqrt(1 - 3.44 * L) - 1) / 1.72;
  bool trace = settingOn("l_bug");
  for (int n = 0;; n++) {
    double g = std::erfc(x);
    if (trace) wrou(" inverseErfc> niter=%d : %.12g %.12g %.12g\n", n, x, g, y);
    if (g < kTinyProbability || y > 1e6 * std::fabs(g - y)) break;
    // A Newton step on ln(erfc(x)) = ln(y), the difference of the
    // logarithms taken through their geometric mean.
    double lg = std::log(g);
    x += (std::sqrt(L * lg) + lg) * 1.77245385090552 * std::exp(x * x + lg);
    if (n == 9) break;
  }
  return below ? x : -x;
}

int pP(S_VAAL* a) {
  if (!a) return 0;
  if (a->nseq >= 2 && a->se && a->se[0] && a->se[1])
    a->Lmin = a->se[0]->length < a->se[1]->length ? a->se[0]->length : a->se[1]->length;
  if (a->nseq != 2) {
    a->pP = 0;
    return 0;
  }
  double open = 0, extension = 0;
  scorestat::penalties(&open, &extension);
  const S_CMMTPA* row = fnStat(0, sh->cmmtName, open, extension);
  if (!row) {
    a->pP = 0;
    return 0;
  }
  double L = a->Lmin;
  // stat[8] ... stat[11] are c9 ... c12: mean c9 + c10 L, spread c11 + c12 L.
  double z = (a->score - (row->stat[9] * L + row->stat[8])) / (row->stat[11] * L + row->stat[10]);
  a->pP = pXval(z);
  return 1;
}
