// The statistics the fitting leaves in the shell's model: the experiments
// of the fit and of its validation, and the mean, deviation and
// correlation with the response of every input dimension.
#include <cmath>

#include "base/values/kivvariant.h"
#include "engine/util/rdots.h"
#include "learn/data/vectorset.h"
#include "learn/models/labelset.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/vekpredmodel.h"

namespace modelstats {

// The correlation of x with y over x's length, 0 without variance.
double correlation(const NumVector<double>& x, const NumVector<double>& y) {
  int n = x.size() < y.size() ? x.size() : y.size();
  if (n == 0) return 0;
  double a = 1.0 / x.size(), sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
  for (int i = 0; i < n; ++i) {
    sx += a * x[i];
    sy += a * y[i];
    sxx += x[i] * x[i] * a;
    sxy += x[i] * y[i] * a;
    syy += y[i] * y[i] * a;
  }
  double v = (sxx - sx * sx) * (syy - sy * sy);
  if (std::fabs(v) < 1e-100) return 0;
  return (sxy - sx * sy) / std::sqrt(v);
}

}  // namespace modelstats

void VekPredModel::setStats(const URefPointer<SVM::LabelSet>& training, const URefPointer<SVM::LabelSet>& validation) {
  KivStringVector names(0);
  KivVariantVector self;
  if (training.get()) self = KivVariantVector(training->getStatsVector(&names));
  statNames = names;
  addExperiment(KivString("self:"), self);
  KivVariantVector test;
  if (validation.get()) test = KivVariantVector(validation->getStatsVector());
  addExperiment(KivString("test:"), test);
}

void VekPredModel::addExperiment(const KivString& name, const KivVariantVector& values) {
  if (values.size() != statNames.size()) return;
  if (expNames.isNull()) expNames = KivStringVector(0);
  expNames.append(name);
  expValues.append(values);
}

bool VekPredModel::setColumnStats(const KivString& yName, const KivStringVector& descriptors, VectorSet* vectors,
                                  const NumVector<double>& y) {
  yNames = KivStringVector(0);
  yNames.append(yName);
  columns = descriptors;
  if (!vectors) return true;
  int d = vectors->vectorDim();
  if (!model.get() || d != model->vectorDim()) return false;
  NumVector<double> means(d), devs(d), corr(d);
  for (int k = 0; k < d; ++k) {
    means.r(k) = 0;
    devs.r(k) = 1;
    corr.r(k) = 0;
  }
  bool withY = !y.isNull() && y.size() > 0;
  rdots("Calculating weight statistics", d);
  for (int k = 0; k < d; ++k) {
    NumVector<double> x = vectors->colAsRVector(k);
    rdots(".", k);
    int n = x.size();
    double mean = 0, sq = 0;
    if (n > 0) {
      double a = 1.0 / n;
      for (int i = 0; i < n; ++i) {
        mean += x[i] * a;
        sq += x[i] * x[i];
      }
    }
    double dev = 0;
    if (n > 1) {
      double s = sq / (n - 1) - mean * mean * n / (n - 1);
      dev = s < 0 ? 0 : std::sqrt(s);
    }
    means.r(k) = mean;
    devs.r(k) = dev;
    if (withY) corr.r(k) = modelstats::correlation(x, y);
  }
  colStats = GVector<NumVector<double> >(0);
  colStats.append(means);
  colStats.append(devs);
  // Three entries, as every reader makes them, so that a stored model
  // reads and writes back to the same bytes.
  colStats.append(withY ? corr : NumVector<double>());
  rdots("\n", -1);
  return true;
}
