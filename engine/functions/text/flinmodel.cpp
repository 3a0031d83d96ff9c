// LinearModel: a weight table made a linear regression model that the
// prediction functions apply; and quantileRel, the quickselect of a
// relative position that robust fitting uses for its thresholds.
#include "engine/functions/text/flinmodel.h"

#include <cmath>
#include <utility>
#include <vector>

#include "base/values/umatrix.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/vekpredmodel.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"  // mkbfptay
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"  // PT_MODEL
#include "tables/shell/shellarrays.h"
#include "tables/shell/vektable.h"

namespace flinmodel {

const char* const kSyntax = "Syntax:\n LinearModel( <T_weights> ) => <model>\n";

// Coefficient k and input column k must describe the same variable, so w and names have to run in
// the same order; both come from columns of one table. The model has one output, hence a single
// row of coefficients and a single bias.
VekPredModel* modelOf(const NumVector<double>& w, double b, const KivStringVector& names) {
  UMatrix<double> coefficients(1, w.size(), 0.0);
  for (int k = 0; k < w.size(); k++) coefficients.q(0, k) = w[k];
  NumVector<double> bias(1, b);
  SVM::RegressionModel* r = new SVM::RegressionModel(SVM::LinearRegression, coefficients, bias, 0);
  VekPredModel* m = new VekPredModel(URefPointer<SVM::PredictionModel>(r), KivString(""));
  m->yNames.append(KivString("Y"));
  for (int k = 0; k < names.size(); k++) m->columns.append(makeNumColName(names[k]));
  return m;
}

}  // namespace flinmodel

int f_lINEARmODEL(S_CMWD* w) {
  namespace fl = flinmodel;
  S_VATB* t = nullptr;
  if (!gefuar(0, "F(T)", &t)) return wrer("wrong arguments. %s", fl::kSyntax);
  VekTable table(t);
  const S_VADB* b = table.findRHeaderByName("b");
  const S_VADBAY* weights = table.findRarrayColumnByName("w");
  const S_VASTAY* names = table.findSarrayColumnByName("name");
  if (!weights || !names)
    return wrer("regression table is required to have rarray '%s', sarray '%s' and real header '%s'", "w", "name",
                "b");
  S_VAPTAY* a = mkbfptay(1, PT_MODEL);
  if (!a) return 0;
  a->pt[0] = fl::modelOf(rarrayAsVec(weights), b ? b->value : 0, sarrayAsVec(names));
  w->type = WD_PARRAYCONST;
  w->code = PT_MODEL;
  w->value = a;
  return 1;
}

double quantileRel(int n, const double* values, double q) {
  if (n <= 0 || !values) return 0;
  // Written as a negation so that a NaN q also becomes 0.
  if (!(q >= 0)) q = 0;
  if (q > 1) q = 1;
  std::vector<double> v(values, values + n);
  // Rounds to the nearest index: n = 4 and q = 0.5 give floor(2.0) = 2, the upper of the two
  // middle values.
  const int k = static_cast<int>(std::floor((n - 1) * q + 0.5));
  int lo = 0, hi = n - 1;
  // Position k stays within lo..hi, with nothing larger to the left and nothing smaller to the
  // right, so a pass needs to keep just the side holding k.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    // The median of the first, middle and last goes first as the pivot.
    if (v[mid] < v[lo]) std::swap(v[mid], v[lo]);
    if (v[hi] < v[lo]) std::swap(v[hi], v[lo]);
    if (v[hi] < v[mid]) std::swap(v[hi], v[mid]);
    std::swap(v[lo], v[mid]);
    const double pivot = v[lo];
    int i = lo, j = hi + 1;
    for (;;) {
      // The bound matters when i and j meet at hi: {1, 2, 2} is partitioned as {2, 1, 2}, both
      // stop at index 2, and the next step takes i to 3, past the range. j needs no bound, as the
      // pivot at lo stops it.
      do i++;
      while (i <= hi && v[i] < pivot);
      do j--;
      while (v[j] > pivot);
      if (j < i) break;
      std::swap(v[i], v[j]);
    }
    std::swap(v[lo], v[j]);
    if (j == k) return v[k];
    if (k < j) hi = j - 1;
    else lo = j + 1;
  }
  // Two remaining items are not partitioned by the loop and are put in order here; for n = 2 this
  // is the whole sort.
  if (hi == lo + 1 && v[hi] < v[lo]) std::swap(v[lo], v[hi]);
  return v[k];
}
