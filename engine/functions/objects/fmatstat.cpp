// Matrix, statistics and volume functions computed inline by the
// dispatcher: Det, Trace, Transpose, Tensor, Eigen, Disgeo, Corr,
// Distribution and Volume. Matrices hold floats; sums are formed in double
// and results stored as floats again.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/nbtypes.h"   // S_HDTY
#include "engine/forcefield/energy/surface.h"   // sfType
#include "engine/forcefield/surface/eigen.h"    // vkeive, vkdige
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/functions/objects/fusw.h"
#include "engine/objects/model/grobmeasure.h"   // grobVolume
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/varcounts.h"      // issymt, isdimt
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/ludet.h"                  // mt_det
#include "engine/util/matrix.h"                 // clMatrixTrace
#include "tables/shell/sarraytable.h"             // transposeTable

namespace fmatstat {

const char* const kDetHelp = "Determinant of a square matrix. Syntax:\n  Det(<M_NxN>)=> <r_det>\n";
const char* const kTraceHelp = "Syntax:\n  Trace(<M_nxn>)=><r_sum_of_diagonal_elements>\n";
const char* const kTransposeHelp =
    "matrix operation. Syntax:\n  Transpose(<M_nxm>)=> <M_mxn>\n  Transpose(<R_n>  )=> <M_nx1>\n  "
    "Transpose(<T_nxm>)=> <T_mxn>\n";
const char* const kTensorHelp = "matrix tensor (sapienti sat est). Syntax:\n  Tensor(M_rxc)=>M_cxc\n";
const char* const kEigenHelp =
    "Eigen vectors/directions. Syntax:\n  Eigen(<M_3x3>) => <M_AX1_AX2_AX3_columns> #. e.g Eigen(Tensor(M_xyz)). "
    "R_out contains e.v.\n";
const char* const kDisgeoHelp =
    "From distances to coordinates. Syntax:\n  Disgeo(<M_dist>) => <M_xyz..V>\n  # each ROW contains N-1 "
    "coordinates\n  # the LAST column contains eigen values. R_4out : total negavies, and three largest positive "
    "e.v.\n";
const char* const kCorrHelp =
    " Syntax:\n  Corr( <R1_n> <R2_n> ) => <r_corr> ([-1:1] # r_out for probability of no correlation\n  Corr( "
    "<M1_nxm> <M2_kxm> [simple] ) => <M_corr_nxk>  # row-vectors with m>3, all to all. simple - unnormalized by "
    "length\n";
const char* const kVolumeHelp =
    "Syntax:\n  Volume(<r_sphereRadius>) => <r_sphereVolume>\n  Volume(<R_abc_alpha_beta_gamma> ) => "
    "<r_cellVolume>\n  Volume(<R_6boxCorners> box ) => <r_boxVolume>\n  Volume(box) => <r_VolumeOfGraphBox> # see "
    "purple box\n  Volume(<grob>) => <r_volume>\n  Volume(<s_seq>) => <r_volumeOfAminoAcids>\n";

const double kDegToRad = 0.017453292519943;
// Multiplied by the cubed radius: a radius of 2 gives 8 * 4.18879, about 33.51.
const double kSphere = 4.1887902047863905;  // 4 pi / 3

// Residue volumes of the letters A to Z.
const float kCpkVolume[26] = {67,  100, 86,  91,  109, 135, 48,  118, 124, 100, 135, 124, 124,
                              96,  100, 90,  114, 148, 73,  93,  100, 105, 163, 100, 141, 100};

// On entry the result word carries the function's name in value, the same field that later
// receives a matrix or table. Handlers therefore fetch the name first and use it in their error
// messages.
const char* nameOf(const S_CMWD* w) { return static_cast<const char*>(w->value); }

// Unlike the helper of the same name in fmass, this one sets code to 0 instead of a truncated copy
// of the value.
int realResult(S_CMWD* w, double v) {
  w->code = 0;
  w->real = v;
  return 1;
}

// Accepts the null of a failed allocation and turns it into the failure status 0, leaving w
// untouched.
int matrixResult(S_CMWD* w, S_VAMT* m) {
  if (!m) return 0;
  w->value = m;
  return 1;
}

// ---- Det, Trace, Transpose

int det(S_CMWD* w) {
  const char* name = nameOf(w);
  S_VAMT* m = nullptr;
  if (!gefuar(1, "d(M)", &m)) return fnWrongArguments(name, kDetHelp);
  // Squareness is checked here because mt_det receives a single dimension.
  if (m->rows != m->cols) return wrer("[1715] non-square matrix");
  float d = 0;
  if (!mt_det(m->mt, m->rows, &d)) return fnWrongArguments(name, kDetHelp);
  return realResult(w, d);
}

// The sum of the diagonal is formed in float by clMatrixTrace, which also takes one dimension,
// hence the test for a square matrix before it.
int trace(S_CMWD* w) {
  const char* name = nameOf(w);
  S_VAMT* m = nullptr;
  if (!gefuar(0, "d(M)", &m)) return fnWrongArguments(name, kTraceHelp);
  if (m->rows != m->cols) return wrer("[1747] non-square matrix in function Trace(M)");
  float t = 0;
  clMatrixTrace(m->mt, m->rows, &t);
  return realResult(w, t);
}

// Handles a matrix, a number array and a table in turn. Matrices and arrays are copied into a new
// float matrix; tables go through transposeTable.
int transpose(S_CMWD* w) {
  const char* name = nameOf(w);
  S_VAMT* m = nullptr;
  S_VADBAY* a = nullptr;
  if (gefuar(0, "M(M)", &m)) {
    // Rows and columns change places: a 2 x 3 matrix needs a 3 x 2 result, and element [0][2]
    // moves to [2][0].
    S_VAMT* r = mkbfmt(m->cols, m->rows);
    if (!r) return fnWrongArguments(name, kTransposeHelp);
    // The engine's transposer is for integers: floats are moved here rather
    // than read through another type.
    for (int i = 0; i < m->rows; i++)
      for (int k = 0; k < m->cols; k++) r->mt[k][i] = m->mt[i][k];
    return matrixResult(w, r);
  }
  if (gefuar(0, "M(D)", &a)) {
    // An array counts as a row, so its transpose is a single column with one row per element.
    S_VAMT* r = mkbfmt(a->size, 1);
    if (!r) return fnWrongArguments(name, kTransposeHelp);
    for (int i = 0; i < a->size; i++) r->mt[i][0] = static_cast<float>(a->pt[i]);
    return matrixResult(w, r);
  }
  S_VATB* t = nullptr;
  int column = 0;
  S_VATB* r = nullptr;
  if (gefuar(0, "T(T)", &t)) {
    r = transposeTable(t, -1);
  } else if (gefuar(0, "T(Ti)", &t, &column)) {
    // The 1-based name column; any other number names none.
    r = transposeTable(t, column >= 1 ? column - 1 : -1);
  } else {
    return fnWrongArguments(name, kTransposeHelp);
  }
  if (!r) return fnWrongArguments(name, kTransposeHelp);
  w->value = r;
  w->code = 0;  // every row
  return 1;
}

// ---- Tensor, Eigen, Disgeo

int tensor(S_CMWD* w) {
  // Computes the covariance of the columns, divided by the number of rows and not by one less. For
  // rows (1, 2) and (3, 6) the means are 2 and 4, and the off-diagonal entry is (2 + 18) / 2 - 2 *
  // 4 = 2; the diagonal is 1 and 4.
  const char* name = nameOf(w);
  S_VAMT* m = nullptr;
  if (!gefuar(0, "M(M)", &m)) return fnWrongArguments(name, kTensorHelp);
  const int c = m->cols > 0 ? m->cols : 0, r = m->rows;
  S_VAMT* t = mkbfmt(c, c);
  if (!t) return 0;
  // A matrix without columns yields an empty result before the row count is looked at; without
  // this return &c, missing rows would be reported instead.
  if (c == 0) return matrixResult(w, t);
  if (r <= 0) return fnWrongArguments(name, kTensorHelp);
  std::vector<double> mean(static_cast<size_t>(c), 0.0);
  for (int k = 0; k < r; k++)
    for (int i = 0; i < c; i++) mean[i] += m->mt[k][i];
  // The means must be complete before the next loop, which subtracts their products.
  for (int i = 0; i < c; i++) mean[i] /= r;
  for (int i = 0; i < c; i++)
    for (int j = i; j < c; j++) {
      double s = 0;
      for (int k = 0; k < r; k++) s += m->mt[k][i] * m->mt[k][j];  // float products
      const float v = static_cast<float>(s / r - mean[i] * mean[j]);
      // Only pairs with j >= i are computed; writing both cells at once makes the result exactly
      // symmetric, as eigen() requires of its input.
      t->mt[i][j] = t->mt[j][i] = v;
    }
  return matrixResult(w, t);
}

// A double copy of an n x n float matrix and a zeroed one, freed together.
struct WorkPair {
  // The flat vectors own the numbers; ra and rb hold row pointers into them for routines that take
  // double**. A copied WorkPair would still point into the original's storage, so keep it as a
  // local and pass the pointers on.
  std::vector<double> a, b;
  std::vector<double*> ra, rb;
  // The size is multiplied as size_t so that n * n does not overflow an int for large matrices.
  explicit WorkPair(int n) : a(static_cast<size_t>(n) * n), b(static_cast<size_t>(n) * n), ra(n), rb(n) {
    for (int i = 0; i < n; i++) ra[i] = &a[static_cast<size_t>(i) * n], rb[i] = &b[static_cast<size_t>(i) * n];
  }
};

// Solves in double on a private copy, so the argument matrix is not changed, and converts the
// eigenvectors back to float.
int eigen(S_CMWD* w) {
  const char* name = nameOf(w);
  S_VAMT* m = nullptr;
  if (!gefuar(0, "M(M)", &m)) return fnWrongArguments(name, kEigenHelp);
  // A matrix that fails the symmetry test ends the call before any work space is set up.
  if (!issymt(m->mt, m->rows, m->cols)) return 0;
  const int n = m->rows;
  WorkPair work(n);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) work.ra[i][j] = m->mt[i][j];
  // work.ra goes in as the matrix and work.rb comes back with the eigenvectors, which are copied
  // into the result cell by cell.
  if (!vkeive(work.ra.data(), work.rb.data(), n)) return 0;
  S_VAMT* r = mkbfmt(n, n);
  if (!r) return 0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) r->mt[i][j] = static_cast<float>(work.rb[i][j]);
  return matrixResult(w, r);
}

// Checks that the argument is a distance matrix, then lets vkdige write coordinates and
// eigenvalues straight into the new N x N matrix.
int disgeo(S_CMWD* w) {
  const char* name = nameOf(w);
  S_VAMT* m = nullptr;
  if (!gefuar(0, "M(M)", &m)) return fnWrongArguments(name, kDisgeoHelp);
  if (!isdimt(m->mt, m->rows, m->cols)) return 0;
  S_VAMT* r = mkbfmt(m->rows, m->rows);
  if (!r) return 0;
  if (!vkdige(m->mt, r->mt, m->rows)) return 0;
  return matrixResult(w, r);
}

// ---- Corr

int corrArrays(S_CMWD* w, const S_VADBAY* x, const S_VADBAY* y) {
  // Pearson correlation pairs elements by index, so lengths must agree.
  if (x->size != y->size) return wrer("[1712] different number of elements in two arrays: %d != %d", x->size, y->size);
  const int n = x->size;
  if (n < 3) return wrer("[1713] number of elements too small: n=%d ", n);
  double mx = 0, my = 0;
  for (int i = 0; i < n; i++) mx += x->pt[i], my += y->pt[i];
  mx /= n, my /= n;
  double sxy = 0, sxx = 0, syy = 0;
  for (int i = 0; i < n; i++) {
    const double dx = x->pt[i] - mx, dy = y->pt[i] - my;
    sxy += dx * dy, sxx += dx * dx, syy += dy * dy;
  }
  // A constant array has no spread, and the quotient below would divide by zero.
  if (sxx * syy == 0) return wrer("[1714] X or Y arrays contain identical values");
  const double r = sxy / std::sqrt(sxx * syy);
  // Fisher's transform of r. The two 0.00001 terms keep the logarithm finite at r = 1 and r = -1:
  // for r = 1 it gives 0.5 * ln(200001), about 6.1.
  const double z = 0.5 * std::log((r + 1 + 0.00001) / (1 - r + 0.00001));
  // Turns z, scaled by the square root of n - 1, into a two-sided tail probability of the normal
  // distribution. With r = 0 the argument is 0 and r_out is 1, meaning no sign of correlation.
  setSettingReal("r_out", std::erfc(std::fabs(z * std::sqrt(n - 1.0)) / 1.4142135623730951));
  return realResult(w, r);
}

// Correlates each row of a with each row of b, so the result has a->rows rows and b->rows columns;
// the row length has to be the same in both.
int corrMatrices(S_CMWD* w, const S_VAMT* a, const S_VAMT* b, bool simple) {
  if (a->cols != b->cols)
    return wrer("[1461] row-vectors in two matrices have different dimensions (%d %d) in function %s", a->cols, b->cols,
                "Corr");
  const int m = a->cols;
  if (m < 3) return wrer("[1713] number of elements too small: n=%d ", m);
  S_VAMT* r = mkbfmt(a->rows, b->rows);
  if (!r) return 0;
  const bool warn = settingOn("l_warn");
  for (int i = 0; i < a->rows; i++)
    for (int j = 0; j < b->rows; j++) {
      const float* x = a->mt[i];
      const float* y = b->mt[j];
      double mx = 0, my = 0;
      for (int k = 0; k < m; k++) mx += x[k], my += y[k];
      mx /= m, my /= m;
      double sxy = 0, sxx = 0, syy = 0;
      for (int k = 0; k < m; k++) {
        const double dx = x[k] - mx, dy = y[k] - my;
        sxy += dx * dy, sxx += dx * dx, syy += dy * dy;
      }
      // With simple the sum of centred products is kept as it is. Rows 1, 2, 3 and 2, 4, 6 give 4
      // in that mode, and 4 / sqrt(2 * 8) = 1 when normalized.
      double v = sxy;
      if (!simple) {
        // A constant row costs only its own cells, which become 0 with a warning; the array
        // version gives up with an error instead.
        if (sxx * syy == 0) {
          v = 0;
          if (warn) wrwarn(" Warning> X or Y arrays contain identical values\n");
        } else {
          v = sxy / std::sqrt(sxx * syy);
        }
      }
      r->mt[i][j] = static_cast<float>(v);
    }
  return matrixResult(w, r);
}

// The word simple is matched by the pattern itself, so k is filled but needs no check.
int corr(S_CMWD* w) {
  const char* name = nameOf(w);
  S_VADBAY* x = nullptr;
  S_VADBAY* y = nullptr;
  S_VAMT* a = nullptr;
  S_VAMT* b = nullptr;
  S_CMWD* k = nullptr;
  if (gefuar(0, "d(DD)", &x, &y)) return corrArrays(w, x, y);
  if (gefuar(0, "M(MM)", &a, &b)) return corrMatrices(w, a, b, false);
  if (gefuar(0, "M(MM{simple})", &a, &b, &k)) return corrMatrices(w, a, b, true);
  return fnWrongArguments(name, kCorrHelp);
}

// ---- Distribution

int distribution(S_CMWD* w) {
  // Adds x to a running set of power sums and returns how many standard deviations x lies from the
  // mean so far. Element 0 counts the samples and element k sums the k-th powers.
  const char* name = nameOf(w);
  double x = 0;
  S_VADBAY* acc = nullptr;
  if (!gefuar(0, "d(dD)", &x, &acc)) return fnWrongArguments(name, "");
  // The mean and variance read the first and second powers: a shorter
  // accumulator is refused before anything is added to it.
  if (acc->size < 3) return fnWrongArguments(name, "");
  double* r = acc->pt;
  r[0] += 1;
  // Written as a negated comparison so that a NaN count is refused along with zero and negative
  // ones.
  if (!(r[0] > 0)) return fnWrongArguments(name, "");
  double p = 1;
  for (int k = 1; k < acc->size; k++) {
    p *= x;
    r[k] += p;
  }
  const double mean = r[1] / r[0];
  const double variance = r[2] / r[0] - mean * mean;
  // With no spread yet, 1 replaces the zero deviation. Starting from 0, 0, 0, x = 2 gives sums 1,
  // 2, 4 and result 0; then x = 4 gives 2, 6, 20, mean 3, variance 1 and result 1.
  const double deviation = variance > 0 ? std::sqrt(variance) : 1;
  return realResult(w, (x - mean) / deviation);
}

// ---- Volume

double cellVolume(const double* v) {
  // Negative lengths suggest that box corners were passed without the word box. The warning does
  // not stop the calculation.
  if ((v[0] < 0 || v[1] < 0 || v[2] < 0) && settingOn("l_warn"))
    wrwarn(" Warning> unexpected params in Box({a,b,c,alpha,beta,gamma}). Do you mean: Volume(R6,box)?\n");
  const double ca = std::cos(v[3] * kDegToRad), cb = std::cos(v[4] * kDegToRad), cg = std::cos(v[5] * kDegToRad);
  // The squared volume of a cell with unit edges. With three right angles it is 1 and the volume
  // is a * b * c. Angles that cannot close a cell make it negative, as 150, 150, 90 do with 1 -
  // 0.75 - 0.75 = -0.5, and the volume is then 0.
  const double q = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  return q < 0 ? 0 : v[0] * v[1] * v[2] * std::sqrt(q);
}

double sequenceVolume(const char* s) {
  // Adds table volumes for capital letters and passes over everything else, lower case included.
  // "AG" gives 67 + 48 = 115, and a null text gives 0.
  double v = 0;
  for (; s && *s; s++)
    if (*s >= 'A' && *s <= 'Z') v += kCpkVolume[*s - 'A'];
  return v;
}

double atomsVolume(int slot) {
  // Walks the selection by handing the previous atom back to fnNextAtom, starting from null. Atoms
  // whose surface type is 0 add nothing; the others look up their volume by that type.
  double v = 0;
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) {
    const int t = sfType(a);
    if (t) v += sh->hdty[t].volume;
  }
  return v;
}

// The argument's type selects the measure: a radius, a residue text, the graphics box, an array, a
// grob or an atom selection.
int volume(S_CMWD* w) {
  const char* name = nameOf(w);
  double r = 0;
  const char* s = nullptr;
  S_CMWD* k = nullptr;
  S_VADBAY* v = nullptr;
  S_VAGROB* g = nullptr;
  S_VASLAT* a = nullptr;
  if (gefuar(0, "d(d)", &r)) return realResult(w, r * r * r * kSphere);
  if (gefuar(0, "d(s)", &s)) return realResult(w, sequenceVolume(s));
  if (gefuar(0, "d(c)", &k)) {
    if (k->code != cm_box || !sh->ext) return fnWrongArguments(name, kVolumeHelp);
    const double* b = sh->ext->gbox;
    return realResult(w, 8 * (b[3] - b[0]) * (b[4] - b[1]) * (b[5] - b[2]));
  }
  if (gefuar(0, "d(D)", &v)) {
    // The length of the array decides its meaning: three numbers are edges, six are cell edges
    // followed by angles in degrees.
    if (v->size == 3) return realResult(w, v->pt[0] * v->pt[1] * v->pt[2]);
    if (v->size == 6) return realResult(w, cellVolume(v->pt));
    return fnWrongArguments(name, kVolumeHelp);
  }
  // The word box changes the reading of six numbers to two opposite corners: 0, 0, 0, 2, 3, 4
  // gives 2 * 3 * 4 = 24.
  if (gefuar(0, "d(D{box})", &v, &k)) {
    if (v->size != 6) return fnWrongArguments(name, kVolumeHelp);
    const double* b = v->pt;
    return realResult(w, (b[3] - b[0]) * (b[4] - b[1]) * (b[5] - b[2]));
  }
  // grobVolume delivers a second number besides the volume, which is published in r_2out.
  if (gefuar(0, "d(g)", &g)) {
    double vol = 0, ratio = 0;
    if (!grobVolume(g, &vol, &ratio)) return 0;
    setSettingReal("r_2out", ratio);
    return realResult(w, vol);
  }
  if (gefuar(0, "d(a)", &a)) {
    const double vol = atomsVolume(fnSlotOf(a));
    setSettingReal("r_out", vol);
    return realResult(w, vol);
  }
  return fnWrongArguments(name, kVolumeHelp);
}

}  // namespace fmatstat

// These thin wrappers give the handlers external names for the dispatcher and pass the status
// through unchanged.
int fnDet(S_CMWD* w) { return fmatstat::det(w); }
int fnTrace(S_CMWD* w) { return fmatstat::trace(w); }
int fnTranspose(S_CMWD* w) { return fmatstat::transpose(w); }
int fnTensor(S_CMWD* w) { return fmatstat::tensor(w); }
int fnEigen(S_CMWD* w) { return fmatstat::eigen(w); }
int fnDisgeo(S_CMWD* w) { return fmatstat::disgeo(w); }
int fnCorr(S_CMWD* w) { return fmatstat::corr(w); }
int fnDistribution(S_CMWD* w) { return fmatstat::distribution(w); }
int fnVolume(S_CMWD* w) { return fmatstat::volume(w); }
