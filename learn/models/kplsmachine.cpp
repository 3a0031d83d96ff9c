// Kernel PLS: the kernel matrix centred in feature space, score vectors
// from it by the NIPALS iteration with two-sided deflation, the dual
// coefficients, prediction from kernel values against the training items,
// and the model's text and binary bodies.
#include "learn/models/kplsmachine.h"

#include <cmath>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "engine/shell/interp/pagebudget.h"  // pageMayAllocate, pageOutOfTime
#include "learn/models/labelset.h"
#include "learn/models/svmmodels.h"

namespace SVM {

namespace {

// Successive unit response scores closer than this end the iteration.
const double kKplsTolerance = 1.0000000000000001e-20;

// Stops at the end of the shorter vector, so vectors of unequal length are multiplied over their
// common part.
double dot(const NumVector<double>& a, const NumVector<double>& b) {
  double s = 0;
  for (int i = 0; i < a.size() && i < b.size(); ++i) s += a[i] * b[i];
  return s;
}

}  // namespace

// ---- the machine ----

URefPointer<PredictionModel> KPLSRMachine::bareLearn(const URefPointer<PredictionData>& data, bool setPredictions) {
  // The responses as a matrix with one row per item; the row count is checked against the record
  // before training.
  UMatrix<double> y = makeY(data->labels);
  const VectorSet* v = data->vectors.get();
  // The kernel is asked about items 0..n-1 of the set: a record whose
  // labels and vectors disagree in number trains on nothing.
  int n = v && kernel && v->nofVectors == data->size && y.rows() == data->size ? data->size : 0;
  // The n x n matrix of a web page's set is asked of its memory budget.
  if (!pageMayAllocate(static_cast<size_t>(n) * static_cast<size_t>(n) * sizeof(double)))
    return URefPointer<PredictionModel>();
  kernelMatrix = UMatrix<double>(n, n, 0.0);
  // Kernels are symmetric: each pair once; a row is at most n products,
  // and a web page's time is asked every 16 of them.
  for (int i = 0; i < n; ++i) {
    if (i % 16 == 15 && pageOutOfTime()) {
      kernelMatrix = UMatrix<double>();
      return URefPointer<PredictionModel>();
    }
    for (int j = 0; j <= i; ++j) {
      double k = kernel->kProduct(v, i, j);
      kernelMatrix.q(i, j) = k;
      kernelMatrix.q(j, i) = k;
    }
  }
  // Latent vectors of an earlier run must go, because process counts the existing ones against its
  // limits.
  reset();
  if (verbosity > 39) {
    Ucout << "K matrix : \n";
    kernelMatrix.printTo(&Ucout, 3, kModelMatrixBrackets, " ", "\n");
    Ucout << "\n";
  }
  NumVector<double> kernelMeans(n, 0.0);
  double total = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) kernelMeans.r(j) += kernelMatrix(i, j);
  for (int j = 0; j < n; ++j) total += kernelMeans[j];
  // Turns column sums into column means minus the grand mean, the form predict subtracts. For K =
  // {{2, 0}, {0, 4}} the sums are 2 and 4 and the total 6, giving -0.5 and 0.5.
  for (int j = 0; j < n; ++j) kernelMeans.r(j) = (kernelMeans[j] - total / n) * (1.0 / n);
  if (verbosity > 49) {
    Ucout << " (modelc) : ";
    writeRealsText(&Ucout, kernelMeans);
    Ucout << "\n";
  }
  // An empty response matrix makes process return before it extracts anything.
  if (n == 0) y = UMatrix<double>();
  // Deflating on both sides by the vector of ones, scaled by 1/n, takes row and column means out
  // of the matrix. The means above must be taken first, since they vanish here.
  biDeflate(kernelMatrix, NumVector<double>(n, 1.0), 1.0 / n);
  NumVector<double> yMeans;
  // The column means removed here are kept in yMeans, which shifts fitted values back and becomes
  // the model's bias.
  centerMatrixColumns(y, yMeans, true);
  if (verbosity > 49) {
    Ucout << "centralized K :\n";
    kernelMatrix.printTo(&Ucout, 3, kModelMatrixBrackets, " ", "\n");
    Ucout << "\ncentralized Y :\n";
    y.printTo(&Ucout, 3, kModelMatrixBrackets, " ", "\n");
    Ucout << "\n";
  }
  // Both matrices are deflated in place, so afterwards they hold residuals and the fit has to be
  // rebuilt from the latent vectors.
  process(kernelMatrix, y, tradeoff);
  // Latent vectors cut short by a web page's time make no model.
  if (pageOutOfTime()) {
    kernelMatrix = UMatrix<double>();
    return URefPointer<PredictionModel>();
  }
  if (setPredictions && y.notNull()) {
    UMatrix<double> f(y.rows(), y.cols(), 0.0);
    // The score vectors t are orthonormal and c holds the loadings of the responses on them, so
    // the sum of t * c products is the fitted centred response.
    for (int l = 0; l < nofLatentVectors(); ++l) {
      const LatentVector& lv = latentVectors[l];
      for (int i = 0; i < f.rows(); ++i)
        for (int r = 0; r < f.cols(); ++r) f.q(i, r) += lv.t[i] * lv.c[r];
    }
    if (verbosity > 49) {
      Ucout << "Y_est(c): \n";
      f.printTo(&Ucout, 3, kModelMatrixBrackets, " ", "\n");
      Ucout << "\n";
    }
    shiftMatrixColumns(f, yMeans);
    if (verbosity > 49) {
      Ucout << "Y_est: \n";
      f.printTo(&Ucout, 3, kModelMatrixBrackets, " ", "\n");
      Ucout << "\n";
    }
    makeLabelSet(f, data->labels);
  }
  URefPointer<PredictionModel> m = createModel(data->vectors, yMeans, kernelMeans);
  // The matrix takes 8 n^2 bytes and the model does not use it, so it is released once the
  // coefficients are made.
  kernelMatrix = UMatrix<double>();
  return m;
}

void KPLSRMachine::process(UMatrix<double>& k, UMatrix<double>& y, double t) {
  trK = 0;
  // The trace measures the total variation of the centred items in feature space; the stop rule
  // and the explained ratios are fractions of it.
  for (int i = 0; i < k.maxRank(); ++i) trK += k(i, i);
  ssY = y.sumOfSquares();
  if (trK == 0 || y.isEmpty()) return;
  if (verbosity > 39) Ucout << "trK: " << trK << ", ssY: " << ssY << "\n";
  double trSum = 0, ssSum = 0;
  // The centred kernel matrix has rank below n; further vectors are noise.
  int rank = k.rows();
  // Extraction goes on while the unexplained share of the trace exceeds t. With trK = 10 and t =
  // 0.1, a sum of 8 leaves 0.2 and continues, while 9.2 leaves 0.08 and stops.
  while (nofLatentVectors() < rank && countAllowed(nofLatentVectors()) && t < 1 - trSum / trK) {
    // A failed iteration ends extraction but keeps the vectors found so far.
    if (!calcLatentVector(k, y)) break;
    LatentVector& lv = latentVectors.r(latentVectors.size() - 1);
    // This product needs the matrix as it stands before deflation by this vector; createModel uses
    // it later, when that state is gone.
    lv.tK = UMatrix<double>::mul(lv.t, k);
    // As t has unit length, t'Kt is exactly what the deflation below takes from the trace, and the
    // squared length of c is what it takes from the responses' sum of squares.
    lv.trR = dot(lv.tK, lv.t);
    lv.ssC = squaredLength(lv.c);
    trSum += lv.trR;
    ssSum += lv.ssC;
    if (verbosity > 39) {
      Ucout << "Latent vector #" << nofLatentVectors() << "\n";
      Ucout << "trR: " << lv.trR << ", ssC: " << lv.ssC << "\n";
      Ucout << "Cumulative. trR: " << trSum << ", ssC: " << ssSum << "\n";
      Ucout << "Cumulative. trR/trK: " << trSum / trK << ", ssC/ssY: " << ssSum / ssY << "\n";
    }
    NumVector<double> tv = lv.t;
    biDeflate(k, tv, 1.0);
    y.deflateBy(tv);
  }
}

bool KPLSRMachine::calcLatentVector(const UMatrix<double>& k, const UMatrix<double>& y) {
  NumVector<double> u(k.rows(), 0.0), t, c;
  // The iteration starts from a random unit vector, so the last digits of a result can differ
  // between runs.
  randomizeNormalize(u);
  int it = 0;
  for (;;) {
    // Each round multiplies by the n x n matrix.
    if (++it > kMaxLatentIterations || pageOutOfTime()) return false;
    // One round goes from response scores u to item scores t, then to loadings c, and back to u.
    // Scaling t and u to unit length keeps the values from growing and makes successive u
    // comparable.
    t = UMatrix<double>::mul(k, u);
    t.normalize();
    c = UMatrix<double>::mul(t, y);
    NumVector<double> prev = u;
    u = UMatrix<double>::mul(y, c);
    u.normalize();
    if (prev.size() != u.size() || u.isEmpty()) break;
    double s = 0;
    for (int i = 0; i < u.size(); ++i) s += (prev[i] - u[i]) * (prev[i] - u[i]);
    // A NaN distance would fail the comparison below forever and use up all remaining rounds.
    if (!std::isfinite(s)) return false;
    // s is a squared distance, so the tolerance of 1e-20 means that u moved by at most 1e-10.
    if (s <= kKplsTolerance) break;
  }
  if (verbosity > 39) {
    Ucout << "u = ";
    writeRealsText(&Ucout, u);
    Ucout << "\nt = ";
    writeRealsText(&Ucout, t);
    Ucout << "\nc = ";
    writeRealsText(&Ucout, c);
    Ucout << "\nNof iter: " << it << "\n";
  }
  LatentVector lv;
  lv.t = t;
  lv.c = c;
  lv.u = u;
  latentVectors.append(lv);
  return true;
}

URefPointer<PredictionModel> KPLSRMachine::createModel(const URefPointer<VectorSet>& vectors,
                                                       const NumVector<double>& yMeans,
                                                       const NumVector<double>& kernelMeans) {
  int nl = nofLatentVectors(), n = kernelMeans.size(), dY = yMeans.size();
  UMatrix<double> m(nl, nl, 0.0);
  // Only the upper triangle is filled: u of a later vector comes from responses already deflated
  // by the earlier t, which makes the products below the diagonal irrelevant to the inverse.
  for (int i = 0; i < nl; ++i)
    for (int l = i; l < nl; ++l) m.q(i, l) = dot(latentVectors[i].tK, latentVectors[l].u);
  invertUT(m);
  UMatrix<double> a(nl, dY, 0.0);
  // The coefficients are U * inverse(T'KU) * C'. This loop forms the last two factors, skipping
  // the zero half of the triangular inverse; the next one multiplies by U.
  for (int i = nl - 1; i >= 0; --i)
    for (int k = 0; k <= i; ++k)
      for (int r = 0; r < dY && r < latentVectors[i].c.size(); ++r) a.q(k, r) += m(k, i) * latentVectors[i].c[r];
  UMatrix<double> b(n, dY, 0.0);
  for (int i = 0; i < nl; ++i)
    for (int k = 0; k < n && k < latentVectors[i].u.size(); ++k)
      for (int r = 0; r < dY; ++r) b.q(k, r) += latentVectors[i].u[k] * a(i, r);
  // The model receives a copy of the training vectors, since prediction evaluates the kernel
  // against them long after the training record is done with.
  return new KPLSRModel(kernel, vectors ? vectors->makeCopy() : nullptr, b, kernelMeans, yMeans);
}

NumVector<double> KPLSRMachine::getExplainedVarXRatios() const {
  // Without a run, or with a zero trace, there is nothing to divide by and the result is empty.
  // With trK = 10 and trR of 6 and 3 the ratios are 0.6 and 0.3, cumulatively 0.6 and 0.9.
  if (trK == 0) return NumVector<double>();
  NumVector<double> r(nofLatentVectors(), 0.0);
  for (int i = 0; i < r.size(); ++i) r.r(i) = latentVectors[i].trR / trK;
  return r;
}

NumVector<double> KPLSRMachine::getCumulExplainedVarXRatios() const {
  NumVector<double> r = getExplainedVarXRatios();
  r.makeCumulative();
  return r;
}

NumVector<double> KPLSRMachine::getExplainedVarYRatios() const {
  if (ssY == 0) return NumVector<double>();
  NumVector<double> r(nofLatentVectors(), 0.0);
  for (int i = 0; i < r.size(); ++i) r.r(i) = latentVectors[i].ssC / ssY;
  return r;
}

NumVector<double> KPLSRMachine::getCumulExplainedVarYRatios() const {
  NumVector<double> r = getExplainedVarYRatios();
  r.makeCumulative();
  return r;
}

// ---- the model ----

VectorSet::PatternType KPLSRModel::patternType() const {
  return vectors ? vectors->type() : VectorSet::Unknown;
}

double KPLSRModel::linearBias() const { return coefficients.rows() > 0 && yMeans.size() > 0 ? yMeans[0] : 0.0; }

// predict indexes coefficients, kernelMeans and yMeans[0] with no further checks, so it runs this
// first, and both readers finish with it.
bool KPLSRModel::consistent() const {
  if (!kernel || !vectors || yMeans.size() == 0) return false;
  int n = vectors->nofVectors;
  return coefficients.rows() == n && coefficients.cols() >= 1 && kernelMeans.size() == n;
}

bool KPLSRModel::predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const {
  if (!labels || !x || !consistent() || !sameDimensions(vectors.get(), x.get())) return false;
  if (labels->type == LabelSet::MultipleRegression) return true;
  if (labels->type != LabelSet::Regression) return false;
  // Norm squares must be prepared on both sets before kProduct pairs an item of one with an item
  // of the other.
  bool norms = kernel->needsNormSquares();
  vectors->calculateNormSquares(norms);
  x->calculateNormSquares(norms);
  int n = coefficients.rows();
  NumVector<double> k(n, 0.0), y(x->nofVectors, 0.0);
  for (int i = 0; i < x->nofVectors; ++i) {
    double s = 0;
    for (int j = 0; j < n; ++j) {
      k.r(j) = kernel->kProduct(vectors.get(), j, x.get(), i);
      s += k[j];
    }
    double m = s / n, f = yMeans[0];
    // Centres the new kernel row as the training matrix was centred. With means {-0.5, 0.5} and k
    // = {2, 0}, m is 1 and the centred values are 1.5 and -1.5. Only the first response column is
    // used.
    for (int j = 0; j < n; ++j) f += coefficients(j, 0) * (k[j] - kernelMeans[j] - m);
    y.r(i) = f;
  }
  if (y.size() == labels->size) static_cast<RegressionLabelSet*>(labels.get())->predicted = y;
  return true;
}

bool KPLSRModel::write(UOStream* out) const {
  VectorSet::PatternType kind = patternType();
  // Float vectors have no pattern name, so no text form.
  if (!consistent() || kind < 0 || kind > VectorSet::MixedVector) return false;
  out->write("{t|kpls|");
  out->write(LabelSet::LabelTypeName[labelType()]);
  out->write("|");
  out->write(PatternTypeName[kind]);
  out->write("}\n{k|");
  out->write(kernel->asString(KivString(",")));
  out->write("}\n{n|");
  // The count is written ahead of the vectors because the reader needs it to read the x group.
  out->write(vectors->nofVectors);
  out->write("}\n{x\n");
  if (!vectors->write(out)) return false;
  out->write("}\n{B|\n");
  coefficients.printTo(out, 3, kModelMatrixBrackets, " ", "\n");
  out->write("}\n{c|");
  writeRealsText(out, kernelMeans);
  out->write("}\n{z|");
  writeRealsText(out, yMeans);
  out->write("}\n");
  return out->good();
}

bool KPLSRModel::initFrom(UIStream* in, VectorSet::PatternType kind) {
  using namespace bodytext;
  int n = 0;
  in->eatWhite();
  for (;;) {
    int c = in->get();
    // The first character that does not open a group ends the body, and it has been consumed by
    // then.
    if (c != '{') break;
    int tag = in->get();
    bool ok = true;
    switch (tag) {
      case 'B': ok = skipTo(in, '|') && coefficients.readFrom(in, kModelMatrixBrackets) && skipTo(in, '}'); break;
      case 'c': ok = skipTo(in, '|') && readDense(in, kernelMeans) && skipTo(in, '}'); break;
      case 'z': ok = skipTo(in, '|') && readDense(in, yMeans) && skipTo(in, '}'); break;
      case 'k': ok = readKernel(in, kernel); break;
      case 'n': ok = readCount(in, n); break;
      case 'x': ok = readVectors(in, kind, n, vectors); break;
      case -1: ok = false; break;
      // Groups with other tags, such as the t group that write puts first, are skipped up to their
      // closing brace.
      default: ok = skipTo(in, '}'); break;
    }
    if (!ok) return false;
    in->eatWhite();
  }
  return consistent();
}

bool KPLSRModel::writeBinaryBody(OBinStream* out) const {
  if (!kernel || !vectors) return false;
  // Parts carry no tags here, so initFromBinary has to read them in this same order.
  return kernel->writeBinary(out) && vectors->writeBinary(out) && coefficients.writeBinary(out) &&
         kernelMeans.writeBinary(out) && yMeans.writeBinary(out);
}

bool KPLSRModel::initFromBinary(IBinStream* in) {
  kernel = Kernel::createFromBinary(in);
  if (!kernel) return false;
  vectors = VectorSet::createFromBinary(in);
  if (!vectors) return false;
  if (!coefficients.readBinary(in) || !kernelMeans.readBinary(in) || !yMeans.readBinary(in)) return false;
  return consistent();
}

}  // namespace SVM
