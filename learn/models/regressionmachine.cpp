// The latent-vector regression base, the linear regression model with its
// text and binary bodies, and the PLS machine: NIPALS latent vectors until
// the explained part of X reaches the trade-off, then B = (W (P'W)^-1 Q')'.
#include "learn/models/regressionmachine.h"

#include <cmath>
#include <cstdio>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/kivctools.h"
#include "learn/models/labelset.h"
#include "learn/models/svmmodels.h"

namespace SVM {

using bodytext::skipTo;

namespace {

// NIPALS compares successive unit response scores: 1e-10 + 1e-20.
const double kPlsTolerance = 1.0000000001000001e-10;

void printMatrix(UOStream* out, const UMatrix<double>& m) { m.printTo(out, 3, kModelMatrixBrackets, " ", "\n"); }

bool finite(double x) { return std::isfinite(x); }

}  // namespace

double squaredLength(const NumVector<double>& v) {
  double s = 0;
  for (int i = 0; i < v.size(); ++i) s += v[i] * v[i];
  return s;
}

void deflateWith(UMatrix<double>& x, const NumVector<double>& t, const NumVector<double>& p) {
  // Subtracts t p' in place. Vectors that do not fit the matrix leave it unchanged.
  if (x.isEmpty() || t.size() != x.rows() || p.size() != x.cols()) return;
  const double* pp = p.data();
  for (int i = 0; i < x.rows(); ++i) {
    double* row = x.refRowData(i);
    const double ti = t[i];
    for (int j = 0; j < x.cols(); ++j) row[j] -= ti * pp[j];
  }
}

void writeRealsText(UOStream* out, const NumVector<double>& v) {
  out->write("(");
  for (int k = 0; k < v.size(); ++k) {
    // A space follows each number, the last one too, so the closing bracket comes after a space.
    out->write(v[k]);
    out->write(" ");
  }
  out->write(")");
}

// ---- the machine base ----

bool RegressionMachine::setTradeoff(double t) {
  // The negated form also refuses NaN, for which both comparisons are false.
  if (!(t >= 0 && t <= 1)) return false;
  tradeoff = t;
  return true;
}

bool RegressionMachine::setMaxNofLatVecs(int n) {
  if (n <= 0) return false;
  // Bit 1 records that a limit was set. The same word carries bits 2 and 4, which bareLearn reads
  // for centring X and Y, so it must be or-ed and not assigned.
  learnFlags |= 1;
  maxNofLatVecs = n;
  return true;
}

void RegressionMachine::startWeightStats() {
  weightStatsOn = true;
  // The sums are not sized here because the dimensions are known only at the first learn. The zero
  // count is what makes prepareWeightStats allocate them.
  nofWeightModels = 0;
}

int RegressionMachine::retrieveWeightStats(UMatrix<double>& sum, UMatrix<double>& sumSq) {
  // The sums are handed out before the members are cleared. With the returned count n, sum / n is
  // the mean weight, and sumSq / n less its square is the variance. The count itself stays until
  // the next start.
  sum = weightSum;
  sumSq = weightSumSq;
  weightStatsOn = false;
  weightSum = UMatrix<double>();
  weightSumSq = UMatrix<double>();
  return nofWeightModels;
}

void RegressionMachine::prepareWeightStats(int dX, int dY) {
  // Once a model has been counted, later learns must add to the same sums, so they are zeroed only
  // while the count is 0.
  if (!weightStatsOn || nofWeightModels != 0) return;
  weightSum = UMatrix<double>(dX, dY, 0.0);
  weightSumSq = UMatrix<double>(dX, dY, 0.0);
}

void RegressionMachine::addWeightStats(const UMatrix<double>& b) {
  if (!weightStatsOn) return;
  int n = b.elements();
  // The two layouts hold the same count unless a learn changed the shapes.
  if (n != weightSum.elements() || n != weightSumSq.elements()) return;
  double* s = weightSum.refData();
  double* q = weightSumSq.refData();
  for (int e = 0; e < n; ++e) {
    s[e] += b.el(e);
    q[e] += b.el(e) * b.el(e);
  }
  ++nofWeightModels;
}

UMatrix<double> RegressionMachine::makeX(const URefPointer<VectorSet>& set) {
  if (!set || set->nofVectors <= 0) return UMatrix<double>();
  int n = set->nofVectors, d = set->vectorDim();
  UMatrix<double> x(n, d, 0.0);
  // One row that cannot be read as a real vector makes the whole result empty, so no partly filled
  // matrix reaches a learner.
  for (int i = 0; i < n; ++i)
    if (!set->asRVector(i, x.refRowData(i), d)) return UMatrix<double>();
  return x;
}

UMatrix<double> RegressionMachine::makeY(const URefPointer<LabelSet>& labels) {
  if (!labels) return UMatrix<double>();
  if (labels->type == LabelSet::Regression)
    return UMatrix<double>::oneColumn(static_cast<const RegressionLabelSet*>(labels.get())->observed);
  if (labels->type == LabelSet::MultipleRegression)
    return static_cast<const MultiRegressionLabelSet*>(labels.get())->observed;
  return UMatrix<double>();
}

void RegressionMachine::makeLabelSet(const UMatrix<double>& f, const URefPointer<LabelSet>& labels) {
  if (!labels) return;
  if (labels->type == LabelSet::Regression) {
    RegressionLabelSet* l = static_cast<RegressionLabelSet*>(labels.get());
    // Predictions are stored only when the shape fits the label set, but the statistics are
    // recalculated in either case.
    if (f.rows() == l->size && f.cols() > 0) l->predicted = f.getCol(0);
    l->calcStatistics();
  } else if (labels->type == LabelSet::MultipleRegression) {
    MultiRegressionLabelSet* l = static_cast<MultiRegressionLabelSet*>(labels.get());
    if (f.rows() == l->size && f.cols() == l->dimension) l->predicted = f;
    l->calcStatistics();
  }
}

void RegressionMachine::centerMatrixColumns(UMatrix<double>& m, NumVector<double>& means, bool centre) {
  int n = m.rows(), c = m.cols();
  if (n <= 0) return;
  // Without centring the means are still set, to zeros. The later shift of the fit and the bias
  // formula can then use them without asking whether centring took place.
  if (!centre) {
    means = NumVector<double>(c, 0.0);
    return;
  }
  means = NumVector<double>(c, 0.0);
  double* mu = means.refData();
  double f = 1.0 / n;
  for (int i = 0; i < n; ++i) {
    const double* r = m[i];
    for (int j = 0; j < c; ++j) mu[j] += r[j] * f;
  }
  for (int i = 0; i < n; ++i) {
    double* r = m.refRowData(i);
    for (int j = 0; j < c; ++j) r[j] -= mu[j];
  }
}

bool RegressionMachine::shiftMatrixColumns(UMatrix<double>& m, const NumVector<double>& shift) {
  // Undoes centerMatrixColumns when given its means. A shift of the wrong size changes nothing and
  // returns false.
  if (m.cols() != shift.size()) return false;
  for (int i = 0; i < m.rows(); ++i) {
    double* r = m.refRowData(i);
    for (int j = 0; j < m.cols(); ++j) r[j] += shift[j];
  }
  return true;
}

void RegressionMachine::randomizeNormalize(NumVector<double>& v) {
  if (v.isNull()) return;
  for (int i = 0; i < v.size(); ++i) v.r(i) = dbrnnu_(0, 1);
  v.normalize();
}

void RegressionMachine::invertUT(UMatrix<double>& m) {
  int n = m.rows();
  if (m.isNull() || n != m.cols()) return;
  // Inverts in place from the last row up and, within a row, from right to left. Rows below k
  // already hold the inverse, while the entries of row k up to l are still the original ones the
  // sum needs. [[2, 1], [0, 4]] first gets 0.25 at the lower right, then -(1 * 0.25) / 2 = -0.125,
  // then 0.5. The diagonal must be non-zero, and entries below it are neither read nor written.
  for (int k = n - 1; k >= 0; --k) {
    double d = m(k, k);
    for (int l = n - 1; l > k; --l) {
      double s = 0;
      for (int a = k + 1; a <= l; ++a) s += m(k, a) * m(a, l);
      m.q(k, l) = -s / d;
    }
    m.q(k, k) = 1.0 / d;
  }
}

void RegressionMachine::biDeflate(UMatrix<double>& m, const NumVector<double>& v, double a) {
  int n = v.size();
  if (m.rows() != n || m.cols() != n || n == 0) return;
  // Computes (I - a v v') M (I - a v v') in expanded form. Both products and s are taken before
  // the loop because M is overwritten row by row. With a = 1 and v = (1, 0), [[2, 1], [1, 3]]
  // becomes [[0, 0], [0, 3]]: the direction v is gone from both sides.
  NumVector<double> mv = UMatrix<double>::mul(m, v);
  NumVector<double> vm = UMatrix<double>::mul(v, m);
  double s = 0;
  for (int i = 0; i < n; ++i) s += v[i] * mv[i];
  double as = a * s;
  for (int i = 0; i < n; ++i) {
    double* r = m.refRowData(i);
    double vi = v[i], mvi = mv[i];
    for (int j = 0; j < n; ++j) {
      double c = mvi * v[j] + vi * vm[j] - as * vi * v[j];
      r[j] -= a == 1.0 ? c : a * c;
    }
  }
}

// ---- the linear model ----

bool RegressionModel::predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const {
  if (!labels) return false;
  if (labels->type == LabelSet::MultipleRegression) return true;
  if (labels->type != LabelSet::Regression || !x || bias.size() == 0) return false;
  int d = coefficients.cols();
  // A model without coefficient rows has no weights, so each prediction is then just the bias.
  // Only the first row and the first bias are used.
  const double* w = coefficients.rows() > 0 ? coefficients[0] : nullptr;
  NumVector<double> buf(d, 0.0), y(x->nofVectors, 0.0);
  for (int i = 0; i < x->nofVectors; ++i) {
    if (!x->asRVector(i, buf.refData(), d)) return false;
    double s = bias[0];
    for (int c = 0; w && c < d; ++c) s += w[c] * buf[c];
    y.r(i) = s;
  }
  if (y.size() == labels->size) static_cast<RegressionLabelSet*>(labels.get())->predicted = y;
  return true;
}

bool RegressionModel::write(UOStream* out) const {
  const char* word = modelType == PlsRegression ? "pls" : modelType == PcRegression ? "pc" : "unknown";
  // The header is followed by tagged blocks, B for the coefficients and z for the biases. These
  // are the tags initFrom looks for, so the two must change together.
  out->write("{t|");
  out->write(word);
  out->write("|");
  out->write(LabelSet::LabelTypeName[labelType()]);
  out->write("|Unknown}\n{B|\n");
  printMatrix(out, coefficients);
  out->write("}\n{z|");
  writeRealsText(out, bias);
  out->write("}\n");
  return out->good();
}

bool RegressionModel::initFrom(UIStream* in, VectorSet::PatternType) {
  in->eatWhite();
  for (;;) {
    int c = in->get();
    // The body ends at the first character that does not open a block, and that character is
    // consumed.
    if (c != '{') break;
    int tag = in->get();
    bool ok = true;
    if (tag == 'B') {
      UMatrix<double> b;
      ok = skipTo(in, '|') && b.readFrom(in, kModelMatrixBrackets) && in->good();
      // Weights written as a single column are turned into the one row that predict works with: 5
      // by 1 becomes 1 by 5.
      if (ok && b.cols() == 1) b = b.transposed();
      if (ok) coefficients = b;
      ok = ok && skipTo(in, '}');
    } else if (tag == 'z') {
      ok = skipTo(in, '|') && readDense(in, bias) && in->good() && skipTo(in, '}');
    } else {
      // Blocks with other tags are skipped up to their closing brace. End of input in place of a
      // tag is a failure.
      ok = tag >= 0 && skipTo(in, '}');
    }
    if (!ok) return false;
    in->eatWhite();
  }
  // Prediction starts from the first bias; a body without one predicts nothing.
  return bias.size() > 0;
}

bool RegressionModel::writeBinaryBody(OBinStream* out) const {
  int c = coefficients.cols();
  // Only the first coefficient row is stored, behind its length and a constant 1. Three weights
  // and one bias take 4 + 4 + 24 + 4 + 8 = 44 bytes.
  if (!out->write4(c) || !out->write4(1)) return false;
  for (int k = 0; k < c; ++k)
    if (!out->write8(coefficients.rows() > 0 ? coefficients(0, k) : 0.0)) return false;
  if (!out->write4(static_cast<unsigned int>(bias.size()))) return false;
  for (int k = 0; k < bias.size(); ++k)
    if (!out->write8(bias[k])) return false;
  return true;
}

bool RegressionModel::initFromBinary(IBinStream* in) {
  int c = 0, one = 0;
  // The product is taken in double because 8 * c can exceed an int: a count of 2^29 would need
  // 2^32 bytes. The count is thus held against the bytes left before the matrix is allocated.
  if (!in->read4(c) || c < 0 || 8.0 * c > static_cast<double>(in->bytesLeft())) return false;
  if (!in->read4(one) || one != 1) return false;
  UMatrix<double> b(1, c, 0.0);
  for (int k = 0; k < c; ++k)
    if (!in->read8(b.q(0, k))) return false;
  unsigned int n = 0;
  // A body without a bias is refused, since predict starts from bias[0].
  if (!in->read4(n) || n == 0 || 8.0 * n > static_cast<double>(in->bytesLeft())) return false;
  NumVector<double> z(static_cast<int>(n), 0.0);
  for (int k = 0; k < static_cast<int>(n); ++k)
    if (!in->read8(z.r(k))) return false;
  // The members are set only after everything was read, so a truncated body leaves the model as it
  // was.
  coefficients = b;
  bias = z;
  return true;
}

NumVector<double> RegressionModel::linearWeights() const {
  if (coefficients.rows() == 0) return NumVector<double>();
  return coefficients.getRow(0);
}

double RegressionModel::linearBias() const {
  // Without coefficient rows the bias is reported as 0, even if one is stored.
  return coefficients.rows() > 0 && bias.size() > 0 ? bias[0] : 0.0;
}

// ---- PLS ----

void PLSRMachine::LatentVector::print() const {
  std::printf("\nLatent vector:\n");
  std::printf("w: %s\n", w.join("{", ",", "}").c_str());
  std::printf("t: %s\n", t.join("{", ",", "}").c_str());
  std::printf("p: %s\n", p.join("{", ",", "}").c_str());
}

bool PLSRMachine::notDone(double explained, int count) const {
  if (!countAllowed(count)) return false;
  // Goes on while the unexplained share of X exceeds the trade-off. With ssX = 200 and a trade-off
  // of 0.1, an explained sum of 150 leaves 0.25 and continues, and 185 leaves 0.075 and stops.
  return 1.0 - explained / ssX > tradeoff;
}

bool PLSRMachine::calcLatentVector(LatentVector& lv, const UMatrix<double>& x, const UMatrix<double>& y) {
  NumVector<double> u(x.rows(), 0.0);
  // With one response the first step takes every start to +-y/|y|; starting
  // there saves that step (two passes over x) and changes no coefficient,
  // since B and the fit do not depend on the signs of the latent vectors.
  if (y.cols() == 1 && y.rows() == x.rows() && y.notNull()) {
    u = y.getCol(0);
    u.normalize();
    // A response of all zeros cannot be scaled to unit length, so a random start replaces it.
    if (std::fabs(squaredLength(u) - 1) > 1e-6) randomizeNormalize(u);
  } else {
    randomizeNormalize(u);
  }
  NumVector<double> w, t, q;
  for (int it = 0;; ++it) {
    // Without convergence within the limit the caller gets false and keeps the latent vectors
    // found so far.
    if (it >= kMaxLatentIterations) return false;
    // One round goes from response scores u to weights w, X scores t, response loadings q and back
    // to u. Only t and u are scaled to unit length; w keeps its length, which createModel evens
    // out through the inverse of P'W.
    w = UMatrix<double>::mul(u, x);
    t = UMatrix<double>::mul(x, w);
    t.normalize();
    q = UMatrix<double>::mul(t, y);
    NumVector<double> prev = u;
    u = UMatrix<double>::mul(y, q);
    u.normalize();
    if (prev.size() != u.size() || u.isEmpty()) break;
    double s = 0;
    for (int i = 0; i < u.size(); ++i) s += (prev[i] - u[i]) * (prev[i] - u[i]);
    // A NaN would never pass the tolerance test, so it ends the search here as a failure.
    if (!finite(s)) return false;
    if (s <= kPlsTolerance) break;
  }
  lv.w = w;
  lv.t = t;
  lv.q = q;
  // Because t has unit length, p needs no division by t't, and taking t p' out of X lowers its sum
  // of squares by exactly ssP. That is why bareLearn can add up ssP as the explained part.
  lv.p = UMatrix<double>::mul(t, x);
  lv.ssP = squaredLength(lv.p);
  lv.ssQ = squaredLength(q);
  return finite(lv.ssP) && finite(lv.ssQ);
}

URefPointer<PredictionModel> PLSRMachine::bareLearn(const URefPointer<PredictionData>& data, bool setPredictions) {
  UMatrix<double> x = makeX(data->vectors), y = makeY(data->labels);
  reset();
  NumVector<double> xMeans, yMeans;
  centerMatrixColumns(x, xMeans, learnFlags & 2);
  centerMatrixColumns(y, yMeans, learnFlags & 4);
  if (verbosity > 49) {
    Ucout << "centralized:\n";
    printMatrix(&Ucout, x);
    Ucout << "\n";
    printMatrix(&Ucout, y);
    Ucout << "\n";
  }
  prepareWeightStats(x.cols(), y.cols());
  ssX = x.sumOfSquares();
  ssY = y.sumOfSquares();
  double pr = ssX * ssY;
  // Without variance in X or Y no latent vector is sought. NaN is let through on purpose of the
  // test, but then notDone or calcLatentVector returns false, so no vector is stored for it
  // either.
  if (std::fabs(pr) > kNoVariance || std::isnan(pr)) {
    double explained = 0;
    // Past the rank of X every further vector explains rounding noise only.
    int rank = x.maxRank();
    while (nofLatentVectors() < rank && notDone(explained, nofLatentVectors())) {
      LatentVector lv;
      if (!calcLatentVector(lv, x, y)) break;
      latentVectors.append(lv);
      // Both matrices must lose the part along t before the next round, or the same latent vector
      // would be found again.
      deflateWith(x, lv.t, lv.p);
      y.deflateBy(lv.t);
      explained += lv.ssP;
    }
  }
  if (setPredictions && y.notNull()) {
    // By now y holds residuals, so the fit is rebuilt as the sum of t q' over the latent vectors.
    // The response means are added afterwards, because the vectors describe centred data.
    UMatrix<double> f(y.rows(), y.cols(), 0.0);
    for (int l = 0; l < nofLatentVectors(); ++l) {
      const LatentVector& lv = latentVectors[l];
      for (int i = 0; i < f.rows(); ++i)
        for (int k = 0; k < f.cols(); ++k) f.q(i, k) += lv.t[i] * lv.q[k];
    }
    shiftMatrixColumns(f, yMeans);
    makeLabelSet(f, data->labels);
  }
  return createModel(xMeans, yMeans);
}

URefPointer<PredictionModel> PLSRMachine::createModel(const NumVector<double>& xMeans,
                                                      const NumVector<double>& yMeans) {
  int nl = nofLatentVectors(), dX = xMeans.size(), dY = yMeans.size();
  UMatrix<double> m(nl, nl, 0.0);
  for (int k = 0; k < nl; ++k)
    for (int l = k; l < nl; ++l) {
      const NumVector<double>& p = latentVectors[k].p;
      const NumVector<double>& w = latentVectors[l].w;
      double s = 0;
      for (int c = 0; c < p.size() && c < w.size(); ++c) s += p[c] * w[c];
      m.q(k, l) = s;
    }
  invertUT(m);
  UMatrix<double> a(nl, dY, 0.0);
  // Multiplies the inverse by Q'. The inner loop stops at i, as the inverse is zero below its
  // diagonal.
  for (int i = nl - 1; i >= 0; --i)
    for (int k = 0; k <= i; ++k)
      for (int r = 0; r < dY && r < latentVectors[i].q.size(); ++r) a.q(k, r) += m(k, i) * latentVectors[i].q[r];
  // One row per response and one column per input, the layout predict expects. With no latent
  // vectors it stays zero, and the model predicts the response means.
  UMatrix<double> b(dY, dX, 0.0);
  for (int i = 0; i < nl; ++i)
    for (int r = 0; r < dY; ++r)
      for (int c = 0; c < dX && c < latentVectors[i].w.size(); ++c) b.q(r, c) += latentVectors[i].w[c] * a(i, r);
  NumVector<double> z(yMeans.makeCopy());
  for (int r = 0; r < dY; ++r) {
    double s = 0;
    for (int c = 0; c < dX; ++c) s += b(r, c) * xMeans[c];
    // Moves the centring into the bias, so predict can take raw inputs. A weight of 2 with an x
    // mean of 3 and a y mean of 10 gives the bias 10 - 2 * 3 = 4.
    z.r(r) -= s;
  }
  addWeightStats(b);
  return new RegressionModel(PlsRegression, b, z, nl);
}

namespace {

NumVector<double> ratios(const GVector<PLSRMachine::LatentVector>& lvs, bool ofX, double divisor, bool cumulative) {
  NumVector<double> r(lvs.size(), 0.0);
  double s = 0;
  for (int i = 0; i < lvs.size(); ++i) {
    double e = ofX ? lvs[i].ssP : lvs[i].ssQ;
    // Values of 6 and 3 with divisor 12 give 0.5 and 0.25, or 0.5 and 0.75 when cumulative.
    s = cumulative ? s + e : e;
    r.r(i) = s / divisor;
  }
  return r;
}

}  // namespace

NumVector<double> PLSRMachine::getExplainedVarXRatios() const {
  // This and the three methods below return an empty vector where the total is too small to divide
  // by, so callers must check the size before indexing.
  return ssX == 0 ? NumVector<double>() : ratios(latentVectors, true, ssX, false);
}

NumVector<double> PLSRMachine::getCumulExplainedVarXRatios() const {
  return std::fabs(ssX) <= kNoVariance ? NumVector<double>() : ratios(latentVectors, true, ssX, true);
}

NumVector<double> PLSRMachine::getExplainedVarYRatios() const {
  return std::fabs(ssY) <= kNoVariance ? NumVector<double>() : ratios(latentVectors, false, ssY, false);
}

NumVector<double> PLSRMachine::getCumulExplainedVarYRatios() const {
  return ssY == 0 ? NumVector<double>() : ratios(latentVectors, false, ssY, true);
}

}  // namespace SVM
