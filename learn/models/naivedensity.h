// The kernel density model: one-dimensional kernel density estimates per
// dimension over the training values (each dimension's values kept sorted
// with their multiplicities), the density of a vector being the product of
// its dimensions' densities; the seven window kernels and the binary body.
#ifndef VKB_LEARN_MODELS_NAIVEDENSITY_H
#define VKB_LEARN_MODELS_NAIVEDENSITY_H

#include <memory>
#include <vector>

#include "base/values/kivmap.h"
#include "learn/models/predictionmodel.h"

class KivBitSet;

// The training values of one dimension: value -> multiplicity, and the
// number of values added. Window queries walk a flat sorted copy of the
// map, built on first use after a change and shared between copies.
class PointSearch {
public:
  KivMap<double, int> points;
  int nofPoints = 0;

  void addPoints(const GVector<double>& values);
  // Every value repeated by its multiplicity, ascending; the number written.
  int listAllPoints(NumVector<double>& out) const;
  // The values v with a <= v <= b, ascending, repeated by multiplicity.
  void findPointsInSegment(double a, double b, NumVector<double>& out) const;
  // sum over the values v in [x - h, x + h] of K((x - v) / h), multiplicity
  // counted; the window search of the densities without a list.
  double kernelSum(double x, double h, double (*k)(double)) const;

  bool writeBinary(OBinStream* out) const;
  bool readBinary(IBinStream* in);

private:
  struct Flat {
    std::vector<double> values;
    std::vector<int> counts;
  };
  mutable std::shared_ptr<const Flat> flat;
  const Flat& sorted() const;
};

void listPointSearch(const KivMap<double, int>& points, NumVector<double>& out);
bool writeBinary(OBinStream* out, const PointSearch& p);
bool readBinary(IBinStream* in, PointSearch& p);

namespace SVM {

typedef double (*Kernel1f)(double u);
double KernelUniform_1f(double u);
double KernelTriangle_1f(double u);
double KernelEpanechnikov_1f(double u);
double KernelQuartic_1f(double u);
double KernelTriweight_1f(double u);
double KernelGaussian_1f(double u);
double KernelCosinus_1f(double u);
extern const Kernel1f kernel_list[7];
extern const char* const kernel_names[7];

class NaiveDensity : public PredictionModel {
public:
  GVector<PointSearch> dims;
  int kernelKind = 2;
  NumVector<double> bandWidths;

  NaiveDensity() : PredictionModel(KernelDensity), dims(0) {}

  // Learns the values of x; bandwidths of one entry per dimension are
  // taken, null or others computed. False, no bandwidths, when a vector
  // cannot be read as reals or holds a value that is not finite.
  bool learn(const VectorSet* x, const NumVector<double>& widths);
  NumVector<double> calcBandWidths() const;
  bool predictDimensions(const KivBitSet& selected, const VectorSet* x, RegressionLabelSet* labels) const;
  double random(int) { return 0.0; }
  // Triangular kernel density of every row of an n x n distance matrix
  // among all rows (itself included): sum of max(0, 1 - D[i][k] / h) / (n h).
  static NumVector<double> calcPointDensityByDistanceMatrix(int n, float* const* D, double h);

  bool predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const override;
  bool writeBinaryBody(OBinStream* out) const override;
  bool initFromBinary(IBinStream* in) override;
  LabelSet::Type labelType() const override { return LabelSet::Regression; }
  int vectorDim() const override { return dims.size(); }
};

}  // namespace SVM

#endif
