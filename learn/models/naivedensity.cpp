// The kernel density model: sorted training values per dimension, the
// window kernels, bandwidths, densities over selected dimensions and the
// binary body.
#include "learn/models/naivedensity.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/io/ubinstream.h"
#include "base/values/kivbitset.h"

// ---- sorted training values ----

void PointSearch::addPoints(const GVector<double>& values) {
  for (int k = 0; k < values.size(); ++k) {
    int& c = points[values[k]];
    if (c < INT_MAX) ++c;
    if (nofPoints < INT_MAX) ++nofPoints;
  }
  flat.reset();
}

const PointSearch::Flat& PointSearch::sorted() const {
  if (!flat) {
    std::shared_ptr<Flat> f = std::make_shared<Flat>();
    f->values.reserve(static_cast<size_t>(points.count()));
    f->counts.reserve(static_cast<size_t>(points.count()));
    for (KivMap<double, int>::ConstIterator it = points.begin(); it != points.end(); ++it) {
      f->values.push_back(it.key());
      f->counts.push_back(it.value());
    }
    flat = f;
  }
  return *flat;
}

void listPointSearch(const KivMap<double, int>& points, NumVector<double>& out) {
  int n = 0;
  for (KivMap<double, int>::ConstIterator it = points.begin(); it != points.end(); ++it)
    for (int c = 0; c < it.value() && n < out.size(); ++c) out.r(n++) = it.key();
}

int PointSearch::listAllPoints(NumVector<double>& out) const {
  out = NumVector<double>(nofPoints);
  listPointSearch(points, out);
  return nofPoints;
}

void PointSearch::findPointsInSegment(double a, double b, NumVector<double>& out) const {
  out = NumVector<double>(0);
  if (!(a <= b)) return;
  const Flat& f = sorted();
  size_t k = static_cast<size_t>(std::lower_bound(f.values.begin(), f.values.end(), a) - f.values.begin());
  for (; k < f.values.size() && f.values[k] <= b; ++k)
    for (int c = 0; c < f.counts[k]; ++c) out.append(f.values[k]);
}

double PointSearch::kernelSum(double x, double h, double (*kern)(double)) const {
  const Flat& f = sorted();
  double a = x - h, b = x + h, s = 0.0;
  if (!(a <= b)) return 0.0;
  size_t k = static_cast<size_t>(std::lower_bound(f.values.begin(), f.values.end(), a) - f.values.begin());
  for (; k < f.values.size() && f.values[k] <= b; ++k) s += f.counts[k] * kern((x - f.values[k]) / h);
  return s;
}

bool PointSearch::writeBinary(OBinStream* out) const {
  NumVector<double> all;
  listAllPoints(all);
  if (!out->write4(1u) || !out->writePackedLength(all.size())) return false;
  for (int k = 0; k < all.size(); ++k)
    if (!out->write8(all[k])) return false;
  return true;
}

bool PointSearch::readBinary(IBinStream* in) {
  unsigned int version = 0;
  int n = 0;
  bool isNull = false;
  if (!in->read4(version) || version != 1 || !in->readPackedLength(n, &isNull)) return false;
  points.clear();
  nofPoints = 0;
  flat.reset();
  if (isNull) return true;
  if (n < 0 || 8.0 * n > static_cast<double>(in->bytesLeft())) return false;
  GVector<double> v(n);
  for (int k = 0; k < n; ++k) {
    // A value that is not a number has no place in the order.
    if (!in->read8(v.r(k)) || !std::isfinite(v[k])) return false;
  }
  addPoints(v);
  return true;
}

bool writeBinary(OBinStream* out, const PointSearch& p) { return p.writeBinary(out); }
bool readBinary(IBinStream* in, PointSearch& p) { return p.readBinary(in); }

namespace SVM {

// ---- kernels, called for |u| <= 1 ----

double KernelUniform_1f(double) { return 0.5; }
double KernelTriangle_1f(double u) { return 1.0 - std::fabs(u); }
double KernelEpanechnikov_1f(double u) { return 0.75 * (1.0 - u * u); }
double KernelQuartic_1f(double u) {
  double t = 1.0 - u * u;
  return 0.9375 * t * t;
}
double KernelTriweight_1f(double u) {
  double t = 1.0 - u * u;
  return 1.09375 * t * t * t;
}
double KernelGaussian_1f(double u) { return 0.7978845608028654 * std::exp(-u * u / 2.0); }
double KernelCosinus_1f(double u) { return 0.7853981633974483 * std::cos(1.5707963267948966 * u); }

const Kernel1f kernel_list[7] = {KernelUniform_1f,  KernelTriangle_1f, KernelEpanechnikov_1f, KernelQuartic_1f,
                                 KernelTriweight_1f, KernelGaussian_1f, KernelCosinus_1f};
const char* const kernel_names[7] = {"uniform",   "triangle", "epanechnikov", "quartic",
                                     "triweight", "gaussian", "cosinus"};

// ---- learning ----

bool NaiveDensity::learn(const VectorSet* x, const NumVector<double>& widths) {
  bandWidths = NumVector<double>();
  int d = x ? x->vectorDim() : 0;
  int n = x ? x->nofVectors : 0;
  dims = GVector<PointSearch>(d > 0 ? d : 0);
  if (!x) return false;
  GVector<GVector<double> > columns(dims.size());
  for (int j = 0; j < dims.size(); ++j) columns.r(j) = GVector<double>(n);
  std::vector<double> row(static_cast<size_t>(d > 0 ? d : 1));
  for (int i = 0; i < n; ++i) {
    if (!x->asRVector(i, row.data(), d)) return false;
    for (int j = 0; j < d; ++j) {
      if (!std::isfinite(row[static_cast<size_t>(j)])) return false;
      columns.r(j).r(i) = row[static_cast<size_t>(j)];
    }
  }
  for (int j = 0; j < d; ++j) dims.r(j).addPoints(columns[j]);
  bandWidths = (!widths.isNull() && widths.size() == d) ? widths : calcBandWidths();
  return true;
}

NumVector<double> NaiveDensity::calcBandWidths() const {
  int d = dims.size();
  NumVector<double> h(d);
  NumVector<double> pts;
  for (int j = 0; j < d; ++j) {
    int m = dims[j].listAllPoints(pts);
    double s = 0.1;
    if (m > 2) {
      double sum = 0.0, sq = 0.0;
      for (int k = 0; k < m; ++k) {
        sum += pts[k];
        sq += pts[k] * pts[k];
      }
      double mean = sum / m;
      double var = sq / (m - 1) - mean * mean * m / (m - 1);
      s = var > 0.0 ? std::sqrt(var) : 0.0;
    }
    double w = s * std::pow(static_cast<double>(m), -0.2);
    h.r(j) = w < 1e-100 ? 0.1 : w;
  }
  return h;
}

// ---- densities ----

bool NaiveDensity::predictDimensions(const KivBitSet& selected, const VectorSet* x, RegressionLabelSet* labels) const {
  int d = dims.size();
  if (!x || !labels || labels->size != x->nofVectors || x->nofVectors == 0) return false;
  if (selected.size() != d || x->vectorDim() != d) return false;
  if (bandWidths.size() != d || kernelKind < 0 || kernelKind > 6) return false;
  Kernel1f kern = kernel_list[kernelKind];
  int n = x->nofVectors;
  NumVector<double> out(n);
  std::vector<double> row(static_cast<size_t>(d > 0 ? d : 1));
  for (int i = 0; i < n; ++i) {
    if (!x->asRVector(i, row.data(), d)) return false;
    double p = 1.0;
    for (int j = 0; j < d; ++j) {
      const PointSearch& ps = dims[j];
      if (!selected[j] || ps.nofPoints == 0) continue;
      double h = bandWidths[j];
      if (!(h > 1e-100)) return false;
      p *= ps.kernelSum(row[static_cast<size_t>(j)], h, kern) / (static_cast<double>(ps.nofPoints) * h);
    }
    out.r(i) = p;
    if (progress && progress(".", i)) return false;
  }
  labels->predicted = out;
  return true;
}

bool NaiveDensity::predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const {
  if (!labels || labels->type != LabelSet::Regression) return false;
  return predictDimensions(KivBitSet(dims.size(), 1), x.get(), static_cast<RegressionLabelSet*>(labels.get()));
}

// ---- binary body ----

bool NaiveDensity::writeBinaryBody(OBinStream* out) const {
  if (!out->write4(1u)) return false;
  long at = out->length();
  if (!out->write8(0UL) || !out->write4(static_cast<unsigned int>(dims.size()))) return false;
  for (int j = 0; j < dims.size(); ++j)
    if (!dims[j].writeBinary(out)) return false;
  if (!out->write4(static_cast<unsigned int>(kernelKind))) return false;
  if (bandWidths.isNull()) {
    if (!out->writePackedNull()) return false;
  } else {
    if (!out->writePackedLength(bandWidths.size())) return false;
    for (int k = 0; k < bandWidths.size(); ++k)
      if (!out->write8(bandWidths[k])) return false;
  }
  return out->modify8(at, static_cast<unsigned long>(out->length() - at - 8));
}

bool NaiveDensity::initFromBinary(IBinStream* in) {
  unsigned int version = 0, d = 0, kind = 0;
  long size = 0;
  if (!in->read4(version) || version != 1 || !in->read8(size)) return false;
  int64_t start = in->position();
  if (size < 0 || size > in->bytesLeft()) return false;
  // Each dimension's record takes at least five bytes.
  if (!in->read4(d) || 5.0 * d > static_cast<double>(in->bytesLeft())) return false;
  GVector<PointSearch> ds(static_cast<int>(d));
  for (unsigned j = 0; j < d; ++j)
    if (!ds.r(static_cast<int>(j)).readBinary(in)) return false;
  if (!in->read4(kind) || kind > 6) return false;
  int n = 0;
  bool isNull = false;
  if (!in->readPackedLength(n, &isNull)) return false;
  NumVector<double> h;
  if (!isNull) {
    if (n != static_cast<int>(d) || 8.0 * n > static_cast<double>(in->bytesLeft())) return false;
    h = NumVector<double>(n);
    for (int k = 0; k < n; ++k)
      if (!in->read8(h.r(k))) return false;
  }
  if (in->position() - start > size) return false;
  in->next = in->first + start + size;
  dims = ds;
  kernelKind = static_cast<int>(kind);
  bandWidths = h;
  return true;
}

NumVector<double> NaiveDensity::calcPointDensityByDistanceMatrix(int n, float* const* D, double h) {
  if (n <= 0 || !D) return NumVector<double>(0);
  NumVector<double> w(n);
  const double scale = 1.0 / (static_cast<double>(n) * h);
  for (int i = 0; i < n; i++) {
    const float* row = D[i];
    double sum = 0;
    for (int k = 0; k < n; k++) {
      double v = 1.0 - static_cast<double>(row[k]) / h;
      sum += v > 0 ? v : 0.0;
    }
    w.r(i) = sum * scale;
  }
  return w;
}

}  // namespace SVM
