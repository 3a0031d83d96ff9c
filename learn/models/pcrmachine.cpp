// Principal-component regression and analysis: the power iteration for one
// component, the deflating component loop, the regression on the unit
// scores and the static analyses of a matrix and of a vector set.
#include "learn/models/pcrmachine.h"

#include <cmath>

#include "base/io/ustream.h"
#include "learn/models/labelset.h"

namespace SVM {

namespace {

// Successive unit scores closer than this end the iteration: 1e-10 * 1e-10.
const double kPowerTolerance = 1.0000000000000001e-20;

// The power iteration through the cross-product matrix G = x'x, for a
// matrix of no more columns than rows. Its steps are those of
// calcLatentVector (t unit scores, p = t'x, z = x.p), written in the
// column space: with t = x.a for a column vector a, p = G.a, |x.p|^2 =
// p'G.p and the distance of successive scores |x.(a' - a)|^2 = b'G.b
// for b = a' - a, so a step costs two products with G instead of two
// passes over x. Only the first step and the final scores touch x.
struct Gram {
  UMatrix<double> g;
  bool used = false;

  Gram(const UMatrix<double>& x) {
    const int n = x.rows(), d = x.cols();
    if (d <= 0 || d > n) return;
    g = UMatrix<double>(d, d, 0.0);
    for (int r = 0; r < n; ++r) {
      const double* xr = &x(r, 0);
      for (int i = 0; i < d; ++i) {
        const double v = xr[i];
        if (v == 0) continue;
        double* gi = g.refRowData(i);
        for (int j = i; j < d; ++j) gi[j] += v * xr[j];
      }
    }
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < i; ++j) g.q(i, j) = g(j, i);
    used = true;
  }

  NumVector<double> times(const NumVector<double>& a) const {
    const int d = g.rows();
    NumVector<double> r(d, 0.0);
    for (int i = 0; i < d; ++i) {
      const double* gi = &g(i, 0);
      double s = 0;
      for (int j = 0; j < d; ++j) s += gi[j] * a[j];
      r.r(i) = s;
    }
    return r;
  }

  static NumVector<double> over(const NumVector<double>& a, double f) {
    NumVector<double> r(a.size(), 0.0);
    for (int i = 0; i < a.size(); ++i) r.r(i) = a[i] / f;
    return r;
  }

  static double dot(const NumVector<double>& a, const NumVector<double>& b) {
    double s = 0;
    for (int i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
  }

  // The leading component: t, p as calcLatentVector gives them, and q =
  // x't of the final scores for the deflation. The iteration count, or -1.
  int component(const UMatrix<double>& x, NumVector<double>& t, NumVector<double>& p, NumVector<double>& q) const {
    NumVector<double> t0(x.rows(), 0.0);
    PCRMachine::randomizeNormalize(t0);
    p = UMatrix<double>::mul(t0, x);
    NumVector<double> z = UMatrix<double>::mul(x, p);
    t = z.normalized();
    int it = 1;
    if (t.isEmpty()) return it;
    double s = 0;
    for (int i = 0; i < t.size(); ++i) s += (t0[i] - t[i]) * (t0[i] - t[i]);
    if (!std::isfinite(s)) return -1;
    double nz = std::sqrt(dot(p, times(p)));
    if (s <= kPowerTolerance) {
      q = over(times(p), nz);
      return it;
    }
    // t = x.a with a = p / |x.p|.
    NumVector<double> a = over(p, nz);
    NumVector<double> ga = times(a);
    for (;;) {
      if (++it > kMaxLatentIterations) return -1;
      p = ga;
      const NumVector<double> gp = times(p);
      const double zz = dot(p, gp);
      if (!(zz > 0)) {
        t = NumVector<double>();
        return it;
      }
      nz = std::sqrt(zz);
      NumVector<double> next = over(p, nz);
      NumVector<double> b = next - a;
      const double step = dot(b, times(b));
      if (!std::isfinite(step)) return -1;
      a = next;
      ga = over(gp, nz);
      if (step <= kPowerTolerance) break;
    }
    t = UMatrix<double>::mul(x, a).normalized();
    q = ga;
    return it;
  }

  // G of the deflated matrix x - t.q' (t unit, q = x't): G - q.q'.
  void deflate(const NumVector<double>& q) {
    const int d = g.rows();
    for (int i = 0; i < d; ++i) {
      double* gi = g.refRowData(i);
      for (int j = 0; j < d; ++j) gi[j] -= q[i] * q[j];
    }
  }
};

}  // namespace

void PCRMachine::reset() {
  for (int i = 0; i < latentVectors.size(); ++i) delete latentVectors[i];
  latentVectors = GVector<LatentVector*>();
}

int PCRMachine::calcLatentVector(const UMatrix<double>& x, NumVector<double>& t, NumVector<double>& p,
                                 NumVector<double>* xp) {
  t = NumVector<double>(x.rows(), 0.0);
  randomizeNormalize(t);
  NumVector<double> z;
  int it = 0;
  for (;;) {
    if (++it > kMaxLatentIterations) return -1;
    p = UMatrix<double>::mul(t, x);
    NumVector<double> prev = t;
    z = UMatrix<double>::mul(x, p);
    t = z.normalized();
    if (prev.size() != t.size() || t.isEmpty()) break;
    double s = 0;
    for (int i = 0; i < t.size(); ++i) s += (prev[i] - t[i]) * (prev[i] - t[i]);
    if (!std::isfinite(s)) return -1;
    if (s <= kPowerTolerance) break;
  }
  if (xp) *xp = z;
  return it;
}

bool PCRMachine::calcLatentVector(const UMatrix<double>& x) {
  LatentVector* lv = new LatentVector(x.rows(), x.cols());
  int it = calcLatentVector(x, lv->t, lv->p, nullptr);
  if (it < 0) {
    delete lv;
    return false;
  }
  latentVectors.append(lv);
  if (verbosity > 39) {
    Ucout << "p = ";
    writeRealsText(&Ucout, lv->p);
    Ucout << "\nt = ";
    writeRealsText(&Ucout, lv->t);
    Ucout << "\nNof iter: " << it << "\n";
  }
  return true;
}

void PCRMachine::process(UMatrix<double>& x, double tradeoff) {
  ssX = x.isEmpty() ? 0.0 : x.sumOfSquares();
  if (x.isEmpty() || std::fabs(ssX) <= kNoVariance) return;
  double explained = 0;
  // Past the rank of x every further component is rounding noise.
  int rank = x.maxRank();
  Gram gram(x);
  while (nofLatentVectors() < rank && countAllowed(nofLatentVectors()) && tradeoff < 1 - explained / ssX) {
    if (gram.used) {
      LatentVector* lv = new LatentVector(x.rows(), x.cols());
      NumVector<double> q;
      if (gram.component(x, lv->t, lv->p, q) < 0) {
        delete lv;
        break;
      }
      latentVectors.append(lv);
      if (!q.isEmpty()) gram.deflate(q);
    } else if (!calcLatentVector(x)) {
      break;
    }
    LatentVector* lv = latentVectors[latentVectors.size() - 1];
    x.deflateBy(lv->t);
    lv->ssP = squaredLength(lv->p);
    explained += lv->ssP;
    if (verbosity > 39) Ucout << "Latent vector #" << nofLatentVectors() << ". ssP/ssX: " << explained / ssX << "\n";
  }
}

URefPointer<PredictionModel> PCRMachine::bareLearn(const URefPointer<PredictionData>& data, bool) {
  UMatrix<double> x = makeX(data->vectors), y = makeY(data->labels);
  reset();
  NumVector<double> xMeans, yMeans;
  centerMatrixColumns(x, xMeans, learnFlags & 2);
  centerMatrixColumns(y, yMeans, learnFlags & 4);
  if (verbosity > 49) {
    Ucout << "centralized:\n";
    x.printTo(&Ucout, 3, kModelMatrixBrackets, " ", "\n");
    Ucout << "\n";
    y.printTo(&Ucout, 3, kModelMatrixBrackets, " ", "\n");
    Ucout << "\n";
  }
  int n = y.rows(), dX = xMeans.size(), dY = yMeans.size();
  prepareWeightStats(dX, dY);
  process(x, tradeoff);
  ssY = y.sumOfSquares();
  int nl = nofLatentVectors();
  UMatrix<double> q(nl, dY, 0.0);
  for (int i = 0; i < nl; ++i)
    for (int l = 0; l < n && l < latentVectors[i]->t.size(); ++l)
      for (int k = 0; k < dY; ++k) q.q(i, k) += latentVectors[i]->t[l] * y(l, k);
  UMatrix<double> f(n, dY, 0.0);
  for (int i = 0; i < nl; ++i)
    for (int k = 0; k < n && k < latentVectors[i]->t.size(); ++k)
      for (int r = 0; r < dY; ++r) f.q(k, r) += latentVectors[i]->t[k] * q(i, r);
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
  UMatrix<double> b(dY, dX, 0.0);
  for (int i = 0; i < nl; ++i) {
    const LatentVector* lv = latentVectors[i];
    if (lv->ssP == 0) continue;
    for (int r = 0; r < dY; ++r)
      for (int c = 0; c < dX && c < lv->p.size(); ++c) b.q(r, c) += lv->p[c] * (1 / lv->ssP) * q(i, r);
  }
  NumVector<double> z(yMeans.makeCopy());
  for (int r = 0; r < dY; ++r) {
    double s = 0;
    for (int c = 0; c < dX; ++c) s += b(r, c) * xMeans[c];
    z.r(r) -= s;
  }
  addWeightStats(b);
  return new RegressionModel(PcRegression, b, z, nl);
}

NumVector<double> PCRMachine::getExplainedVarXRatios() const {
  if (ssX == 0) return NumVector<double>();
  NumVector<double> r(nofLatentVectors(), 0.0);
  for (int i = 0; i < r.size(); ++i) r.r(i) = latentVectors[i]->ssP / ssX;
  return r;
}

NumVector<double> PCRMachine::getCumulExplainedVarXRatios() const {
  NumVector<double> r = getExplainedVarXRatios();
  r.makeCumulative();
  return r;
}

GVector<NumVector<double> > PCRMachine::calcPC(UMatrix<double>& x, int maxComponents, double tradeoff,
                                               NumVector<double>* ratios, ProgressCallback callback,
                                               GVector<NumVector<double> >* loadings) {
  typedef GVector<NumVector<double> > List;
  NumVector<double> means;
  centerMatrixColumns(x, means, true);
  if (!(tradeoff >= 0 && tradeoff <= 1) || x.isEmpty()) return List();
  double ss = x.sumOfSquares();
  if (std::fabs(ss) <= kNoVariance || !std::isfinite(ss)) return List();
  bool bounded = maxComponents < x.cols();
  if (callback) callback("PCA", bounded ? maxComponents : 100);
  if (ratios) *ratios = NumVector<double>(0);
  List result, ps;
  double cumulative = 0;
  int rank = x.maxRank();
  if (maxComponents > 0 && 1 - 0 / ss > tradeoff) {
    Gram gram(x);
    for (int k = 0;;) {
      NumVector<double> t, p, z, q;
      // A component that does not settle ends the analysis as if none were left.
      if ((gram.used ? gram.component(x, t, p, q) : calcLatentVector(x, t, p, &z)) < 0) break;
      if (gram.used && !q.isEmpty()) gram.deflate(q);
      result.append(t);
      x.deflateBy(t);
      double e = squaredLength(p);
      if (ratios) ratios->append(e / ss);
      cumulative += e;
      if (callback) {
        double f = cumulative / ss;
        callback(".", bounded ? k : static_cast<int>(std::floor(100 * f * f)));
      }
      if (loadings) ps.append(p);
      ++k;
      if (!(k < maxComponents && k < rank && 1 - cumulative / ss > tradeoff)) break;
    }
  }
  if (callback) callback("\n", -1);
  if (loadings) *loadings = ps;
  return result;
}

GVector<NumVector<double> > PCRMachine::calcPC(const VectorSet* set, int maxComponents, double tradeoff,
                                               NumVector<double>* ratios, ProgressCallback callback,
                                               GVector<NumVector<double> >* loadings) {
  typedef GVector<NumVector<double> > List;
  if (!set || set->nofVectors <= 0) return List();
  int n = set->nofVectors, d = set->vectorDim();
  UMatrix<double> x(n, d, 0.0);
  if (callback) callback("Preparing data matrix", n);
  for (int i = 0; i < n; ++i) {
    if (!set->asRVector(i, x.refRowData(i), d)) return List();
    if (callback) callback(".", i);
  }
  if (callback) callback("\n", -1);
  return calcPC(x, maxComponents, tradeoff, ratios, callback, loadings);
}

}  // namespace SVM
