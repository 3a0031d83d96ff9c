// Cross-validated choice of the PLS latent-vector count in one pass: an
// incremental PLS on all items and one per fold, each grown by one latent
// vector per step with its coefficients updated in place, the fold
// matrices moved to a private temporary file when they outgrow the
// machine's memory budget.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/io/kivdir.h"
#include "base/values/kivstring.h"
#include "engine/shell/interp/pagegate.h"  // pageInput, pagePrivateDir, pageMayWrite
#include "learn/data/setsplit.h"
#include "learn/models/labelset.h"
#include "learn/models/regressionmachine.h"

namespace SVM {

namespace {


// One incremental PLS: the latent vectors so far and B, b for them.
class IncPLS {
public:
  // Row k has k + 1 entries, so the rows form a triangle. calcMatrices adds exactly one row per
  // latent vector and reads the earlier ones, so a row must never change once it is written.
  std::vector<std::vector<double> > pwMatrix;  // row k: p_i.w_k for i <= k
  // The four lists grow together in addLV, so entry i of each belongs to the same latent vector
  // and count() can ask any one of them.
  GVector<NumVector<double> > wVectors, pVectors, qVectors, tVectors;
  UMatrix<double> coefficients;
  NumVector<double> bias, xMeans, yMeans;
  // What is left of the centred data after the latent vectors so far. In dump mode both are empty
  // between steps and their contents sit in the file.
  UMatrix<double> x, y;
  PLSRMachine::LatentVector lv;
  bool dumped = false;
  // dumpWrite notes the row count before it empties x. The column counts need no such note,
  // because addLV takes them from the shape of coefficients.
  int dumpRows = 0;

  void init(const NumVector<double>& xm, const NumVector<double>& ym, const UMatrix<double>& x0,
            const UMatrix<double>& y0) {
    xMeans = xm;
    yMeans = ym;
    x = x0;
    y = y0;
    // With zero coefficients and the Y means as bias, a model without latent vectors predicts the
    // mean. The copy is separate because calcMatrices changes bias in place, while buildModel
    // starts again from yMeans.
    bias = ym.makeCopy();
    coefficients = UMatrix<double>(ym.size(), xm.size(), 0.0);
  }

  int count() const { return wVectors.size(); }

  void addLV(const PLSRMachine::LatentVector& v) {
    wVectors.append(v.w);
    qVectors.append(v.q);
    pVectors.append(v.p);
    tVectors.append(v.t);
    calcMatrices(count(), pwMatrix, coefficients, bias);
  }

  static double dot(const NumVector<double>& a, const NumVector<double>& b) {
    if (a.isNull() || b.isNull()) return 0;
    double s = 0;
    for (int i = 0; i < a.size() && i < b.size(); ++i) s += a[i] * b[i];
    return s;
  }

  // Adds the share of latent vector a to b and z. With M[i][k] = p_i.w_k upper triangular, B =
  // W.inverse(M).Q', and a further vector adds a column to the inverse without changing the
  // earlier ones, so an update in place is enough. The same m, b and z must therefore be passed
  // for a = 1, 2, 3 and so on, with no step left out.
  void calcMatrices(int a, std::vector<std::vector<double> >& m, UMatrix<double>& b, NumVector<double>& z) const {
    m.resize(a);
    m[a - 1].assign(a, 0.0);
    for (int i = 0; i < a; ++i) m[a - 1][i] = dot(pVectors[i], wVectors[a - 1]);
    std::vector<double> v(a);
    double d = m[a - 1][a - 1];
    // A divisor below 1e-100, zero included, is replaced by a huge finite factor, while a NaN is
    // passed on and stays visible in the coefficients.
    v[a - 1] = (d >= 1e-100 || std::isnan(d)) ? 1 / d : 1e100;
    // Back substitution for the last column of the inverse. With a = 2, p_0.w_0 = 1, p_0.w_1 = 0.5
    // and p_1.w_1 = 2, v[1] is 1 / 2 = 0.5 and v[0] is -(0.5 * 0.5) / 1 = -0.25.
    for (int i = a - 2; i >= 0; --i) {
      double s = 0;
      for (int k = i + 1; k < a; ++k) s += m[k][i] * v[k];
      v[i] = -s / m[i][i];
    }
    int dY = b.rows(), dX = b.cols();
    const NumVector<double>& q = qVectors[a - 1];
    std::vector<double> wv(dX, 0.0);
    for (int l = 0; l < a; ++l)
      for (int c = 0; c < dX && c < wVectors[l].size(); ++c) wv[c] += v[l] * wVectors[l][c];
    for (int r = 0; r < dY && r < q.size(); ++r) {
      double* br = b.refRowData(r);
      for (int c = 0; c < dX; ++c) {
        double s = wv[c] * q[r];
        br[c] += s;
        // Moves the centring into the bias, so that the model takes raw rows. With one column, a Y
        // mean of 10, an X mean of 2 and s = 3, the bias becomes 4, and a raw value of 5 gives 4 +
        // 15 = 19, the same as 10 + 3 * (5 - 2).
        z.r(r) -= s * xMeans[c];
      }
    }
  }

  // Replays the updates for the first n vectors only, since coefficients already holds all count()
  // of them and the best count is often smaller. n = 0 gives zero coefficients and the Y means; a
  // count not yet reached gives false.
  bool buildModel(int n, UMatrix<double>& b, NumVector<double>& z) const {
    if (n > count()) return false;
    z = yMeans.makeCopy();
    b = UMatrix<double>(yMeans.size(), xMeans.size(), 0.0);
    std::vector<std::vector<double> > m;
    for (int i = 1; i <= n; ++i) calcMatrices(i, m, b, z);
    return true;
  }

  // Takes a raw, uncentred row of coefficients.cols() values and predicts the first response only.
  double predict1(const double* v) const {
    double s = bias[0];
    const double* w = coefficients[0];
    for (int c = 0; c < coefficients.cols(); ++c) s += w[c] * v[c];
    return s;
  }

  // The doubles of this model's state for the memory estimate, with L
  // latent vectors.
  double estimate(int L) const {
    // For one response, 100 columns and L = 3 this is (1 + 200 + 3) * 3 + 100 + 1000 = 1712
    // doubles plus the elements of x and y. Dumped matrices are empty and drop out of the sum.
    double r = coefficients.rows(), c = coefficients.cols();
    return (r + 2 * c + L) * L + r * c + 10 * c + x.elements() + y.elements();
  }

  bool dumpWrite(FILE* f) {
    dumpRows = x.rows();
    size_t nx = static_cast<size_t>(x.elements()), ny = static_cast<size_t>(y.elements());
    if (nx && std::fwrite(x.getData(), sizeof(double), nx, f) != nx) return false;
    if (ny && std::fwrite(y.getData(), sizeof(double), ny, f) != ny) return false;
    // Giving up the matrices is what saves the memory. It happens only after both writes
    // succeeded.
    x = UMatrix<double>();
    y = UMatrix<double>();
    return true;
  }

  // The folds are dumped one after another without gaps, and learnCV must later visit them in the
  // same order, because no fold remembers its offset.
  bool initDump(FILE* f) {
    dumped = true;
    return dumpWrite(f);
  }

  // 1: one more latent vector; 0: a file failure; -1: the iteration failed.
  int addLV(FILE* f) {
    if (dumped) {
      // A stream open for update needs a flush between writing and reading; the previous fold has
      // just written its block.
      if (!f || std::fflush(f) != 0) return 0;
      x = UMatrix<double>(dumpRows, coefficients.cols(), 0.0);
      y = UMatrix<double>(dumpRows, coefficients.rows(), 0.0);
      size_t nx = static_cast<size_t>(x.elements()), ny = static_cast<size_t>(y.elements());
      if (nx && std::fread(x.refData(), sizeof(double), nx, f) != nx) return 0;
      if (ny && std::fread(y.refData(), sizeof(double), ny, f) != ny) return 0;
      off_t back = static_cast<off_t>((nx + ny) * sizeof(double));
      // Goes back to the start of this fold's block, so that the deflated matrices overwrite it.
      // Deflation keeps the shape, so the block keeps its length: 40 rows with 10 columns and one
      // response take (400 + 40) * 8 = 3520 bytes. The seek is also required between a read and a
      // write.
      if (fseeko(f, -back, SEEK_CUR) != 0) return 0;
    }
    if (!PLSRMachine::calcLatentVector(lv, x, y)) return -1;
    // The vector is recorded first and then removed from x and y, so the next calcLatentVector
    // call sees only what this one left unexplained.
    addLV(lv);
    deflateWith(x, lv.t, lv.p);
    y.deflateBy(lv.t);
    if (dumped) return dumpWrite(f) ? 1 : 0;
    return 1;
  }
};

// Lets unique_ptr close the dump file on every way out of learnCV. As the file is already
// unlinked, closing it also frees its disk space.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};

// A new, private, already unlinked file in the temporary directory (O_EXCL,
// mode 0600 through mkstemp): nothing stays behind however the run ends.
FILE* openDumpFile(KivString& name) {
  // A web page's script writes only into its private directory, and the
  // file grows only by the room the directory has left.
  const bool page = pageInput() != 0;
  std::string path = page ? std::string(pagePrivateDir()) : std::string(KivDir::temporary().c_str());
  // Without a private directory a page gets no file at all, rather than one in the shared
  // temporary directory.
  if (page && path.empty()) return nullptr;
  if (path.empty() || path.back() != '/') path += '/';
  path += "tmpXXXXXX";
  // mkstemp replaces the six X in place, so it needs a writable, null-terminated buffer.
  std::vector<char> buf(path.begin(), path.end());
  buf.push_back(0);
  int fd = mkstemp(buf.data());
  if (fd < 0) return nullptr;
  // The check needs the final name, which exists only after mkstemp, so a refused file has to be
  // removed again here.
  if (page && !pageMayWrite(buf.data())) {
    unlink(buf.data());
    close(fd);
    return nullptr;
  }
  name = KivString(buf.data());
  // The open descriptor keeps the data reachable after the name is gone. The name returned to the
  // caller serves only for the report.
  unlink(buf.data());
  FILE* f = fdopen(fd, "w+b");
  // fdopen takes over the descriptor only when it succeeds; after a failure it still has to be
  // closed here.
  if (!f) close(fd);
  return f;
}

// The counts to consider: ascending, positive, each once.
std::vector<int> countList(const NumVector<int>& lvCounts) {
  std::vector<int> c;
  for (int i = 0; i < lvCounts.size(); ++i)
    if (lvCounts[i] > 0) c.push_back(lvCounts[i]);
  // unique drops only neighbouring duplicates, so the sort must come first: 5, 0, 3, 5, -1 gives
  // 3, 5.
  std::sort(c.begin(), c.end());
  c.erase(std::unique(c.begin(), c.end()), c.end());
  return c;
}

void sendReport(const PredictionMachine* m, const KivString& text) {
  if (m->report) m->report(text.c_str());
}

}  // namespace

URefPointer<PredictionModel> PLSRMachine::learnCV(const URefPointer<PredictionData>& data,
                                                  const URefPointer<LabelSet>& cvLabels, const SetSplit& split,
                                                  const NumVector<int>& lvCounts, UMatrix<double>* foldWeights) {
  typedef RegressionLabelSet RL;
  URefPointer<PredictionModel> none;
  UMatrix<double> x = makeX(data->vectors), y = makeY(data->labels);
  int n = x.rows();
  // Both label sets take one prediction per item, and every item needs the
  // fold model that did not see it.
  if (!data->labels || data->labels->type != LabelSet::Regression || !cvLabels ||
      cvLabels->type != LabelSet::Regression || n == 0 || y.rows() != n || data->labels->size != n ||
      cvLabels->size != n || split.nItems() != n || split.nGroups() == 0)
    return none;
  // groupOf is used below as an index into folds, so each entry is checked before any work starts.
  for (int k = 0; k < n; ++k)
    if (split.groupOf[k] < 0 || split.groupOf[k] >= split.nGroups()) return none;
  // The uncentred rows are kept because predict1 expects raw values, the centring being part of
  // each model's bias.
  const UMatrix<double> xRaw = x;
  NumVector<double> yObs = y.getCol(0);
  NumVector<double> xMeans, yMeans;
  centerMatrixColumns(x, xMeans, learnFlags & 2);
  centerMatrixColumns(y, yMeans, learnFlags & 4);

  IncPLS full;
  full.init(xMeans, yMeans, x, y);
  int nFolds = split.nGroups();
  std::vector<IncPLS> folds(nFolds);
  for (int g = 0; g < nFolds; ++g) {
    // The row count comes from groups and the rows themselves are picked through groupOf, so the
    // two must agree for fx and fy to be filled exactly.
    int m = n - split.groups[g].size();
    UMatrix<double> fx(m, x.cols(), 0.0), fy(m, y.cols(), 0.0);
    for (int k = 0, r = 0; k < n; ++k) {
      if (split.groupOf[k] == g) continue;
      for (int c = 0; c < x.cols(); ++c) fx.q(r, c) = x(k, c);
      for (int c = 0; c < y.cols(); ++c) fy.q(r, c) = y(k, c);
      ++r;
    }
    // Every fold gets the means of all items, matching its rows, which are cut from the already
    // centred x and y.
    folds[g].init(xMeans, yMeans, fx, fy);
  }
  UMatrix<double> work;
  if (foldWeights) work = UMatrix<double>(nFolds, x.cols(), 0.0);
  // Fold 0 stands for all folds, at 8 bytes per double. allAt asks for the full model at L vectors
  // too, otherwise it is counted at its present size.
  auto bytes = [&](int L, bool allAt) {
    return 8.0 * (nFolds * folds[0].estimate(L) + full.estimate(allAt ? L : full.count()));
  };
  int rank = x.maxRank();
  sendReport(this, KivString::printf("Max memory requirement (rank=%d): %d MB.", rank,
                                 static_cast<int>(static_cast<long long>(bytes(rank, true)) >> 20)));
  if (progress) progress("Learning", -2);
  ssX = x.sumOfSquares();
  ssY = y.sumOfSquares();

  NumVector<double> bestFit, bestCv;
  UMatrix<double> bestWork;
  int chosen = 0;
  std::unique_ptr<FILE, FileCloser> file;
  double pr = ssX * ssY;
  // The product vanishes when either X or Y has no variance. A NaN goes into the search and is not
  // reported as constant data.
  if (std::fabs(pr) > kNoVariance || std::isnan(pr)) {
    std::vector<int> counts = countList(lvCounts);
    // A null list means an open search; a list without a positive count is still a list and ends
    // the search before the first vector.
    bool listedOnly = !lvCounts.isNull();
    size_t i = 0;
    int j = 0, s = 0;
    double best = 0, explained = 0;
    NumVector<double> fit(n, 0.0), cv(n, 0.0);
    for (;;) {
      // With a list the search runs until its largest count was scored. Without one it stops when
      // notDone says so or after ten steps in a row without improvement.
      if (listedOnly ? i >= counts.size() : (!notDone(explained, full.count()) || j >= 10)) break;
      // Past the rank of X further vectors only fit rounding noise.
      if (full.count() >= rank) break;
      std::clock_t start = std::clock();
      // Tested before each vector, since the models grow with every step. The switch happens at
      // most once and is never undone.
      if (!file && bytes(full.count(), false) > static_cast<double>(cacheMegabytes) * 1048576.0) {
        KivString name;
        file.reset(openDumpFile(name));
        if (!file) return none;
        sendReport(this, KivString::printf("Memory requirement exceeds the %d MB limit, switching to the file-dump "
                                       "mode using '%s'",
                                       static_cast<int>(cacheMegabytes), name.c_str()));
        for (int g = 0; g < nFolds; ++g)
          if (!folds[g].initDump(file.get())) return none;
      }
      if (!calcLatentVector(full.lv, full.x, full.y)) break;
      full.addLV(full.lv);
      deflateWith(full.x, full.lv.t, full.lv.p);
      full.y.deflateBy(full.lv.t);
      double step = full.lv.ssP;
      // Fold 0 has its block at the start of the file, and each addLV leaves the position at the
      // start of the next fold's block.
      if (file) std::rewind(file.get());
      bool failed = false;
      for (int g = 0; g < nFolds; ++g) {
        int r = folds[g].addLV(file.get());
        if (r == 0) return none;
        if (r < 0) failed = true;
        if (foldWeights && !failed) work.setRow(g, folds[g].coefficients.getRow(0));
      }
      // A fold without a further latent vector ends the search as exhausted data.
      if (failed) break;
      for (int k = 0; k < n; ++k) {
        fit.r(k) = full.predict1(xRaw[k]);
        // Each item is predicted by the one fold model that was built without it.
        cv.r(k) = folds[split.groupOf[k]].predict1(xRaw[k]);
      }
      double score = RL::exponentialAverage(yObs, cv);
      ++s;
      bool listed = false, improved = false;
      if (!listedOnly || counts[i] == full.count()) {
        listed = listedOnly;
        // A gain must exceed 0.001, so near ties keep the smaller count: after 0.500 a score of
        // 0.5008 is ignored and 0.502 is taken. best starts at 0, so chosen stays 0 if no score
        // gets above 0.001.
        if (score > best + 0.001) {
          best = score;
          chosen = s;
          j = 0;
          improved = true;
          // fit and cv are overwritten in the next pass, so the best values need copies of their
          // own.
          bestFit = fit.makeCopy();
          bestCv = cv.makeCopy();
          if (foldWeights) bestWork = UMatrix<double>::copy(work.rows(), work.cols(), work.getVectors());
        } else {
          ++j;
        }
        if (listed) ++i;
      }
      // Tested here as well as in sendReport, to spare the six statistics when nobody listens.
      if (this->report) {
        double secs = static_cast<double>(std::clock() - start) / 1000000.0;
        sendReport(this, KivString::printf("%d: R2(%.4f,%.4f) RMSE(%.4g,%.4g) MAE(%.4g,%.4g) in %.2fs (mem: %dMB)%s%s",
                                       full.count(), RL::correlationCoefSqr(yObs, fit),
                                       RL::correlationCoefSqr(yObs, cv), RL::rootMeanSquareError(yObs, fit, true),
                                       RL::rootMeanSquareError(yObs, cv, true), RL::meanAbsoluteError(yObs, fit, true),
                                       RL::meanAbsoluteError(yObs, cv, true), secs,
                                       static_cast<int>(static_cast<long long>(bytes(full.count(), false)) >> 20),
                                       listed ? " *" : "", improved ? " +" : ""));
      }
      // A stop request ends only the search; the model is still built from the best count so far.
      if (progress && progress(".", 1) != 0) break;
      explained += step;
    }
  } else {
    bool constantY = std::fabs(ssY) <= kNoVariance;
    double mean = 0;
    for (int k = 0; k < n; ++k) mean += yObs[k];
    mean /= n;
    // Constant responses are returned as they are, and identical rows all get the mean response.
    // chosen stays 0, so the model consists of the bias alone.
    bestFit = constantY ? yObs.makeCopy() : NumVector<double>(n, mean);
    bestCv = bestFit.makeCopy();
    sendReport(this, KivString(constantY ? "Identical observations. No prediction possible"
                                     : "Identical data rows. No prediction possible"));
  }
  if (progress) progress("\n", -1);
  RL* fitLabels = static_cast<RL*>(data->labels.get());
  RL* cvl = static_cast<RL*>(cvLabels.get());
  // If no step improved, bestFit and bestCv are still empty, and the size tests leave the label
  // sets' predictions alone.
  if (bestFit.size() == fitLabels->size) fitLabels->predicted = bestFit;
  if (bestCv.size() == cvl->size) cvl->predicted = bestCv;
  fitLabels->calcStatistics();
  cvl->calcStatistics();
  if (foldWeights) *foldWeights = bestWork;
  UMatrix<double> b;
  NumVector<double> z;
  // full may hold more vectors than chosen, because the search goes on past the best count, so the
  // model is rebuilt from the first chosen ones.
  if (!full.buildModel(chosen, b, z)) return none;
  sendReport(this, KivString::printf("Optimal number of latent vectors: %d", chosen));
  setMaxNofLatVecs(chosen);
  RegressionModel* model = new RegressionModel(PlsRegression, b, z, chosen);
  for (int k = 0; k < chosen; ++k) model->scores.append(full.tVectors[k]);
  return model;
}

}  // namespace SVM
