// The decomposition solver of the kernel machines: preparation, working
// pairs of maximal violation, the two-variable solution, bias, automatic C,
// statistics, the trace, and the subset runs over a reordered cache.
#include "learn/models/svmachine.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "base/io/ustream.h"
#include "base/values/kivbitset.h"
#include "engine/shell/interp/pagebudget.h"  // pageOutOfTime
#include "learn/models/validation.h"

namespace SVM {

namespace {

double seconds(clock_t from) { return static_cast<double>(clock() - from) / CLOCKS_PER_SEC; }

void traceTime(const char* what, clock_t from) {
  Ucout << what << seconds(from) << "sec\n";
}

}  // namespace

SVMachine::~SVMachine() {
  deleteCache();
  delete stats;
}

// Nulling the pointer makes a second call harmless, and the rest of the solver takes a null cache
// as a sign that no kernel rows can be had.
void SVMachine::deleteCache() {
  delete cache;
  cache = nullptr;
}

// A given C ends automatic choice: calcAutoC leaves C alone from here on.
bool SVMachine::setC(double c) {
  C = c;
  autoC = false;
  return true;
}

bool SVMachine::calcAutoC() {
  if (autoC) C = calcC();
  return true;
}

bool SVMachine::setTerminationError(double e) {
  if (e < 0) return false;
  terminationError = e;
  return true;
}

bool SVMachine::setMaxNofIterations(int m) {
  if (m < 0) return false;
  maxNofIterations = m;
  return true;
}

bool SVMachine::setKernel(const URefPointer<Kernel>& k) {
  kernel = k;
  return true;
}

bool SVMachine::prepareLearn(PredictionData* d) {
  data = d;
  nofItems = d ? d->size : 0;
  preSVM();
  return true;
}

// Releases what a run leaves behind. The statistics come first because they read the gradient and
// the record, both dropped just after.
bool SVMachine::finishedLearn(PredictionData*) {
  // The statistics belong to a run over the record now held.
  if (data && data->size == nofItems && gradient.size() == nofVariables && alpha.size() == nofVariables) postSVM();
  gradient = NumVector<double>();
  data = nullptr;
  deleteCache();
  return true;
}

bool SVMachine::createCache(uint64_t budget) {
  deleteCache();
  cache = KernelCache<float>::create(budget, data ? data->size : 0);
  return true;
}

// Needs data set beforehand, since the cache is sized from it. C is chosen last: calcC reads
// nofVariables, p_i and Q_ij, so the kernel, the cache and initSVM must have done their part.
void SVMachine::preSVM() {
  createCache(cacheMegabytes);
  if (!data || !data->vectors) return;
  if (kernel) kernel->setDataDim(data->vectors->vectorDim());
  data->vectors->calculateNormSquares(kernel && kernel->needsNormSquares());
  // A store the page's budget refused leaves no cache: no model is made.
  if (!cache->init(data->vectors, kernel)) {
    deleteCache();
    return;
  }
  if (initSVM()) calcAutoC();
}

// The gradient is kept as Q.alpha + p, which at alpha = 0 is just p. initAlphas runs last so that
// a machine can start from other alphas; nothing here recomputes gradient or alphaStatus after it,
// so such a hook has to keep both in step itself.
void SVMachine::initAlphaData() {
  alpha = NumVector<double>(nofVariables, 0.0);
  alphaStatus = NumVector<int>(nofVariables, 0);
  NumVector<double> g(nofVariables);
  for (int t = 0; t < nofVariables; ++t) g.r(t) = p_i(t);
  gradient = g;
  // The signs stay for the run: the working-set scans, one per solver
  // step over every variable, read them without a call each.
  NumVector<int> u(nofVariables);
  for (int t = 0; t < nofVariables; ++t) u.r(t) = u_i(t);
  signs = u;
  initAlphas();
}

// Runs the decomposition loop: pick a pair, solve it, update the gradient, until no pair violates
// enough. With complete set, the run prepares its own cache and drops its data at the end;
// otherwise it works on the cache already held, reordered for a subset record. Null means that no
// model was made.
URefPointer<PredictionModel> SVMachine::learnI(const URefPointer<PredictionData>& d, bool complete) {
  clock_t start = clock();
  if (!d) return URefPointer<PredictionModel>();
  // Without its own preparation a run needs the cache of the record, or of
  // the parent of a subset record: rows of another set would not fit.
  if (!complete) {
    int items = d->parent ? d->parent->size : d->size;
    if (!cache || cache->size != items) return URefPointer<PredictionModel>();
  }
  startIterationWithData(d.get());
  if (!initSVM()) return URefPointer<PredictionModel>();
  if (complete) preSVM();
  if (!cache || !kernel) return URefPointer<PredictionModel>();
  initAlphaData();
  if (verbosity > 39) {
    double au = 0;
    for (int t = 0; t < nofVariables; ++t) au += alpha[t] * u_i(t);
    Ucout << "    ---> (a, u) = " << au << "\n";
  }
  iteration = 0;
  kernelEvaluations = 0;
  if (verbosity > 9) traceTime("D------> initialization ", start);
  int i = -1, j = -1;
  bool timeUp = false;
  while (selectWorkingSet(i, j)) {
    // An iteration costs one or two kernel rows, each up to a product per
    // item: a web page's time is asked every 16 of them.
    if (iteration % 16 == 15 && pageOutOfTime()) {
      timeUp = true;
      break;
    }
    // The processor clock is a system call: read only when traced.
    clock_t step = verbosity > 9 ? clock() : 0;
    if (verbosity > 9) Ucout << "D------> iteration # " << iteration << "\n";
    if (verbosity > 29) {
      Ucout << "\nI------> Iteration # " << iteration + 1 << "\n";
      Ucout << "    ---> ws: " << i << " " << j << "\n";
    }
    double ai = 0, aj = 0;
    solvePair(i, j, ai, aj);
    if (verbosity > 9) {
      traceTime("D------> QP, init & solve ", step);
      step = clock();
    }
    updateAlphaData(i, j, ai, aj);
    if (verbosity > 9) traceTime("D------> update data ", step);
    if (verbosity > 29) {
      double au = 0;
      for (int t = 0; t < nofVariables; ++t) au += alpha[t] * u_i(t);
      Ucout << "    ---> (a, u) = " << au << "\n";
      Ucout << "    ---> b = " << bias << "\n";
      Ucout << "    ---> maxViolation = " << maxViolation << "\n";
    }
    ++iteration;
  }
  // A run cut short gives no model, but finishIteration must still put a subset run's cache back
  // into the parent's order for the next run.
  if (timeUp) {
    finishIteration();
    if (complete) {
      gradient = NumVector<double>();
      data = nullptr;
    }
    return URefPointer<PredictionModel>();
  }
  // The order matters: createModel follows the bias, and the statistics need the gradient and the
  // run's own record, which finishIteration may exchange for its parent.
  calcBias();
  if (complete) postSVM();
  URefPointer<PredictionModel> model = createModel();
  finishIteration();
  if (complete) {
    gradient = NumVector<double>();
    data = nullptr;
  }
  if (verbosity > 9) traceTime("D------> TOTAL LEARNING ", start);
  return model;
}

bool SVMachine::selectWorkingSet(int& i, int& j) {
  if (iteration >= maxNofIterations) return false;
  if (hasNuConditions()) return selectWorkingSetNu(i, j);
  const double inf = std::numeric_limits<double>::infinity();
  double up = -inf, low = -inf;
  int bi = -1, bj = -1;
  const double* g = gradient.data();
  const int* s = alphaStatus.data();
  const int* u = signs.data();
  for (int t = 0; t < nofVariables; ++t) {
    int y = u[t];
    double yg = y * g[t];
    bool canUp = y == 1 ? s[t] != 2 : s[t] != 0;
    bool canLow = y == 1 ? s[t] != 0 : s[t] != 2;
    if (canUp && -yg > up) {
      up = -yg;
      bi = t;
    }
    if (canLow && yg > low) {
      low = yg;
      bj = t;
    }
  }
  maxViolation = up + low;
  // Written as a negated comparison so that a NaN violation also ends the run.
  if (!(maxViolation >= terminationError) || bi < 0 || bj < 0) return false;
  i = bi;
  j = bj;
  return true;
}

bool SVMachine::selectWorkingSetNu(int& i, int& j) {
  const double inf = std::numeric_limits<double>::infinity();
  double up[2] = {-inf, -inf}, low[2] = {-inf, -inf};
  int bi[2] = {-1, -1}, bj[2] = {-1, -1};
  const double* g = gradient.data();
  const int* s = alphaStatus.data();
  const int* u = signs.data();
  for (int t = 0; t < nofVariables; ++t) {
    int y = u[t], c = y == 1 ? 1 : 0;
    double yg = y * g[t];
    bool canUp = y == 1 ? s[t] != 2 : s[t] != 0;
    bool canLow = y == 1 ? s[t] != 0 : s[t] != 2;
    if (canUp && -yg > up[c]) {
      up[c] = -yg;
      bi[c] = t;
    }
    if (canLow && yg > low[c]) {
      low[c] = yg;
      bj[c] = t;
    }
  }
  double gapPos = up[1] + low[1], gapNeg = up[0] + low[0];
  int c = gapPos > gapNeg ? 1 : 0;
  maxViolation = c ? gapPos : gapNeg;
  if (!(maxViolation >= terminationError) || bi[c] < 0 || bj[c] < 0) return false;
  i = bi[c];
  j = bj[c];
  return true;
}

void SVMachine::solvePair(int i, int j, double& ai2, double& aj2) {
  double ai = alpha[i], aj = alpha[j];
  double Ci = C_i(i), Cj = C_i(j);
  double qii = Q_ij(i, i), qij = Q_ij(i, j), qjj = Q_ij(j, j);
  double gi = gradient[i], gj = gradient[j];
  // With unlike signs both alphas move by the same delta, keeping ai - aj. With both bounds 1,
  // start 0.2 and 0.5 and delta 0.7, the step gives 0.9 and 1.2; aj is cut to 1 and ai follows to
  // 0.7, the difference still -0.3.
  if (u_i(i) != u_i(j)) {
    double quad = qii + qjj + 2 * qij;
    // Without usable curvature the step is made huge in the downhill direction, and the clipping
    // below decides where it ends.
    double delta = quad > 1e-100 ? (-gi - gj) / quad : (-gi - gj) * 1e100;
    ai2 = ai + delta;
    aj2 = aj + delta;
    double diff = ai - aj;
    // The larger alpha cannot reach zero first, so the sign of the difference tells which one to
    // test.
    if (diff > 0) {
      if (aj2 < 0) {
        aj2 = 0;
        ai2 = diff;
      }
    } else if (ai2 < 0) {
      ai2 = 0;
      aj2 = -diff;
    }
    if (diff > Ci - Cj) {
      if (ai2 > Ci) {
        ai2 = Ci;
        aj2 = Ci - diff;
      }
    } else if (aj2 > Cj) {
      aj2 = Cj;
      ai2 = Cj + diff;
    }
  } else {
    // With like signs the sum is kept instead. With bounds 1, start 0.6 and 0.8 and delta 0.5, the
    // step gives 0.1 and 1.3; aj is cut to 1 and ai becomes 0.4, the sum still 1.4.
    double quad = qii + qjj - 2 * qij;
    double delta = quad > 1e-100 ? (gi - gj) / quad : (gi - gj) * 1e100;
    ai2 = ai - delta;
    aj2 = aj + delta;
    double sum = ai + aj;
    if (sum > Ci) {
      if (ai2 > Ci) {
        ai2 = Ci;
        aj2 = sum - Ci;
      }
    } else if (aj2 < 0) {
      aj2 = 0;
      ai2 = sum;
    }
    if (sum > Cj) {
      if (aj2 > Cj) {
        aj2 = Cj;
        ai2 = sum - Cj;
      }
    } else if (ai2 < 0) {
      ai2 = 0;
      aj2 = sum;
    }
  }
}

void SVMachine::updateAlphaData(int i, int j, double ai, double aj) {
  if (verbosity > 39) Ucout << "    ---> new alphas : " << ai << " " << aj << "\n";
  // The gradient hook takes the changes, so it must run before the old alphas are overwritten; the
  // statuses are read from the new ones and come after.
  updateGradW(i, j, ai - alpha[i], aj - alpha[j]);
  double* a = alpha.refData();
  a[i] = ai;
  a[j] = aj;
  updateAlphaPos(i);
  updateAlphaPos(j);
  if (verbosity >= 30) Ucout << "    ---> W(a) = " << calcObjective() << "\n";
}

// Values within 1e-10 of a bound count as being on it, so rounding does not leave them free for
// the working-set scans and the bias. The alpha itself is not changed.
void SVMachine::updateAlphaPos(int t) {
  double a = alpha[t];
  int s = a <= 1e-10 ? 0 : (a >= C_i(t) - 1e-10 ? 2 : 1);
  alphaStatus.r(t) = s;
}

// At the optimum u.g is the same for all free variables; averaging evens out what the tolerance
// leaves. Values 0.30 and 0.32 give a bias of -0.31. With no free variable the bias is 0.
void SVMachine::calcBias() {
  double sum = 0;
  int n = 0;
  for (int t = 0; t < nofVariables; ++t)
    if (alphaStatus[t] == 1) {
      sum += u_i(t) * gradient[t];
      ++n;
    }
  bias = n > 0 ? -sum / n : 0.0;
}

double SVMachine::calcObjective() const {
  double s = 0;
  SVMachine* self = const_cast<SVMachine*>(this);
  for (int t = 0; t < nofVariables; ++t) s += alpha[t] * (gradient[t] + self->p_i(t));
  return 0.5 * s;
}

// Mean |p| over the mean diagonal of Q: all p = -1 and a diagonal of 4 give 0.25. No variables or
// a zero diagonal mean no upper bound; the result is never below 1e-8.
double SVMachine::calcC() {
  int n = nofVariables;
  if (n < 1) return std::numeric_limits<double>::infinity();
  double mp = 0, mq = 0;
  for (int t = 0; t < n; ++t) {
    mp += std::fabs(p_i(t)) / n;
    mq += Q_ij(t, t) / n;
  }
  if (mq == 0) return std::numeric_limits<double>::infinity();
  double c = mp / mq;
  return c < 1e-8 ? 1e-8 : c;
}

// A null target means the machine's own record, allocated on first use and freed by the
// destructor.
void SVMachine::calcStatistics(SVMStats* into) {
  SVMStats* s = into;
  if (!s) {
    if (!stats) stats = new SVMStats;
    s = stats;
  }
  *s = SVMStats();
  s->objective = calcObjective();
  if (data && data->vectors && kernel) {
    double mx = 0.0;
    for (int t = 0; t < nofItems && t < data->vectors->nofVectors; ++t) {
      double k = kernel->kProduct(data->vectors, t, t);
      if (k > mx) mx = k;
    }
    s->maxKernelDiagonal = mx;
  }
  for (int t = 0; t < nofVariables; ++t) {
    // Variables at the upper bound are counted here too, so the bound count is part of this one.
    if (alphaStatus[t] != 0) ++s->nofSupportVectors;
    if (alphaStatus[t] == 2) ++s->nofBoundSupportVectors;
    s->alphaQAlpha += alpha[t] * (gradient[t] - p_i(t));
  }
  s->nofItems = nofItems;
  s->terminationError = terminationError;
  s->maxViolation = maxViolation;
  s->maxNofIterations = maxNofIterations;
  s->nofIterations = iteration;
  if (cache) {
    s->cacheHits = cache->hits;
    s->cacheRows = cache->rowCapacity;
    s->cacheMegabytes = cache->megabytes;
  }
  calcSpecStatistics();
}

// For a subset record, reorders the parent's cache by pairwise swaps instead of computing a new
// one. A record without a parent is used as it stands.
void SVMachine::startIterationWithData(PredictionData* d) {
  data = d;
  nofItems = d ? d->size : 0;
  if (!d || !d->parent || !cache) return;
  NumVector<int> from, to;
  makeSwapOutLists(d->subset, from, to);
  int total = d->parent->size;
  SubSet order;
  // The same swaps applied to the identity order: 5 items with the pair 1 and 4 give 0 4 2 3 1.
  // The view handed to the cache must follow this order, or its rows would belong to other
  // vectors.
  order.indexes = NumVector<int>::arProgression(0, total, 1);
  int* o = order.indexes.refData();
  for (int k = 0; k < from.size(); ++k) {
    int t = o[from[k]];
    o[from[k]] = o[to[k]];
    o[to[k]] = t;
  }
  order.bits = KivBitSet(total, 1);
  URefPointer<VectorSet> view = d->parent->vectors->makeSubSet(order, VectorSet::View);
  cache->swapIndexGroups(view, from, to);
}

// Undoes startIterationWithData by applying the cache's recorded swaps again, now with the
// parent's own vectors, then clears the lists. The special statistics come first, while data is
// still the subset; afterwards data is the parent.
void SVMachine::finishIteration() {
  if (!data || !data->parent) return;
  calcSpecStatistics();
  if (cache) {
    NumVector<int> from = cache->swapFrom, to = cache->swapTo;
    cache->swapIndexGroups(data->parent->vectors, from, to);
    cache->swapFrom = NumVector<int>();
    cache->swapTo = NumVector<int>();
  }
  data = data->parent;
}

}  // namespace SVM
